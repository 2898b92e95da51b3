// The Map check: can every start reach the others, and is any start far behind?

#include "editor/app/editor_app.h"

namespace bkn {

void MapEditorApp::runMapCheck() {}
void MapEditorApp::drawMapCheck() {}

}  // namespace bkn
