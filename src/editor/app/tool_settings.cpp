// The "Tool settings" panel.

#include "editor/app/editor_app.h"

#include <imgui.h>

namespace bkn {

void MapEditorApp::drawToolSettings() {
    if (ImGui::Begin("Tool settings")) ImGui::TextDisabled("This panel comes later.");
    ImGui::End();
}

void MapEditorApp::drawFarmlandSettings() {}

void MapEditorApp::drawLandUseSettings() {}

}  // namespace bkn
