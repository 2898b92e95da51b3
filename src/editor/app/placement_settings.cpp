// The Tool settings sections of the placing tools: owner, lists, Scatter and
// the Unit group's formation.

#include "editor/app/placement_settings.h"

#include "editor/app/editor_app.h"

namespace bkn {

void drawOwnerBlock(MapEditorApp&) {}
void drawPlacingList(MapEditorApp&) {}
void drawScatterSettings(MapEditorApp&) {}

void MapEditorApp::drawFormationSettings() {}

}  // namespace bkn
