// The Objectives, Triggers and Groups tabs of the Mission window.

#include "editor/app/editor_app.h"

namespace bkn {

std::string identifierFrom(std::string_view text) { return std::string(text); }

std::string MapEditorApp::uniqueTriggerName(const std::string& base) { return base; }

void MapEditorApp::drawMissionObjectivesTab() {}
void MapEditorApp::drawMissionTriggersTab() {}
void MapEditorApp::drawMissionGroupsTab() {}

}  // namespace bkn
