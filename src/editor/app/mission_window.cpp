// The Mission window: the open mission, its list, new missions, save and
// revert, the check after every change, the mission's own undo, test play.

#include "editor/app/editor_app.h"

namespace bkn {

void MapEditorApp::drawMissionWindow() {}
void MapEditorApp::openMission(const MissionListEntry& entry) { (void)entry; }
void MapEditorApp::checkMission() {}
void MapEditorApp::noteMissionEdit() {}
void MapEditorApp::undoMission(bool redo) { (void)redo; }
void MapEditorApp::testPlayMission() {}
bool MapEditorApp::saveMission(bool force) {
    (void)force;
    return true;
}

}  // namespace bkn
