// The Mission guide: the guide document beside the data folder and every
// condition and action of the catalogue.

#include "editor/app/editor_app.h"

namespace bkn {

std::string markdownToPlainText(std::string_view text) { return std::string(text); }

void MapEditorApp::drawMissionGuide() {}

}  // namespace bkn
