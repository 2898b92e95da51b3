// Quick actions: a tagged thing made into mission content in one click.

#include <imgui.h>

#include "editor/app/editor_app.h"

namespace bkn {

// Without an open mission there is nothing to write into: the line says where to get one.
void missionQuickActions(MapEditorApp& /*app*/, const std::string& /*tag*/, const std::string& /*name*/,
                         const std::function<bool()>& /*onUse*/) {
    ImGui::TextDisabled("Open or make a mission (Mission panel) to use it there");
}

void MapEditorApp::addMissionTrigger(const std::string& base, const std::vector<std::string>& whenLines,
                                     const std::vector<std::string>& doLines) {
    (void)base, (void)whenLines, (void)doLines;
}

}  // namespace bkn
