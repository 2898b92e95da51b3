// The Map panel: the map's name, capture points, look, water and loading picture.

#include "editor/app/editor_app.h"

namespace bkn {

void MapEditorApp::drawMapPanel() {}

void onLoadingPicturePicked(void* /*app*/, const char* const* /*paths*/, int /*filter*/) {}

}  // namespace bkn
