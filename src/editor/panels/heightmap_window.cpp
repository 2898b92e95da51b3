// The Heightmap and Map size windows.

#include "editor/app/editor_app.h"

namespace bkn {

void MapEditorApp::drawHeightmapWindow() {}

}  // namespace bkn
