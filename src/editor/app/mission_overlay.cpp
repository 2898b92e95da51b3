// The open mission's areas on the ground; the mission editor draws them.

#include "editor/app/editor_app.h"

namespace bkn {

// Missions' areas come with the mission editor's overlay; nothing to draw yet.
void MapEditorApp::drawMissionAreasOverlay() {}

}  // namespace bkn
