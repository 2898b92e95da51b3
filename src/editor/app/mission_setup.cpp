// The Setup tab: the mission's name, map, camera, switches, briefing,
// players and survival waves.

#include "editor/app/editor_app.h"

namespace bkn {

void MapEditorApp::drawMissionSetupTab() {}

bool MapEditorApp::drawSurvivalWaves(MissionSection& section) {
    (void)section;
    return false;
}

}  // namespace bkn
