// The open mission's areas on the ground and the quick actions for a tagged
// thing; the mission editor draws them.

#include <imgui.h>

#include "editor/app/editor_app.h"

namespace bkn {

// Missions' areas come with the mission editor's overlay; nothing to draw yet.
void MapEditorApp::drawMissionAreasOverlay() {}

// Without an open mission there is nothing to write into: the line says where to get one.
void missionQuickActions(MapEditorApp& /*app*/, const std::string& /*tag*/, const std::string& /*name*/,
                         const std::function<bool()>& /*onUse*/) {
    ImGui::TextDisabled("Open or make a mission (Mission panel) to use it there");
}

}  // namespace bkn
