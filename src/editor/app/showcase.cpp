// The showcase batch mode's script.

#include "editor/app/showcase.h"

#include "editor/app/editor_app.h"

namespace bkn {

void showcaseStepLine(ShowcaseRun& run, const std::string& text) { (void)run, (void)text; }

bool buildShowcaseMap(MapEditorApp& app) {
    (void)app;
    return false;
}

}  // namespace bkn
