// The Measure tool's readout over the 3-D view.

#include "editor/app/editor_app.h"

namespace bkn {

void MapEditorApp::drawMeasureReadout() {}

}  // namespace bkn
