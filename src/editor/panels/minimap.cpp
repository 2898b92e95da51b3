// The Minimap: the whole map as a plan, with the camera and the pick on it.

#include "editor/app/editor_app.h"

#include <imgui.h>

namespace bkn {

void MapEditorApp::drawMinimap() {
    ImGui::Begin("Minimap");
    ImGui::End();
}

}  // namespace bkn
