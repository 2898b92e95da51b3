// The "Tools" panel.

#include "editor/app/editor_app.h"

#include <imgui.h>

namespace bkn {

void MapEditorApp::drawToolsPalette() {
    if (ImGui::Begin("Tools")) ImGui::TextDisabled("This panel comes later.");
    ImGui::End();
}

}  // namespace bkn
