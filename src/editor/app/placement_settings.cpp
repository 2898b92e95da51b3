// The Tool settings sections of the placing tools: owner, lists, Scatter and
// the Unit group's formation.

#include "editor/app/editor_app.h"

namespace bkn {

void MapEditorApp::drawFormationSettings() {}

}  // namespace bkn
