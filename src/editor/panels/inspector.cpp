// The Inspector: what is picked, field by field.

#include "editor/app/editor_app.h"

#include <imgui.h>

namespace bkn {

void MapEditorApp::drawInspector() {
    if (ImGui::Begin("Inspector")) ImGui::TextDisabled("Nothing selected.");
    ImGui::End();
}

}  // namespace bkn
