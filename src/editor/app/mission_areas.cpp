// Mission areas: the Areas tab, their editing with the mouse in the 3-D view,
// their markers on the ground and their names over the view.

#include "editor/app/editor_app.h"

namespace bkn {

void MapEditorApp::drawMissionAreasTab() {}
bool MapEditorApp::editAreasInView() { return false; }
void MapEditorApp::drawMissionAreasOverlay() {}
void MapEditorApp::drawAreaLabels() {}

}  // namespace bkn
