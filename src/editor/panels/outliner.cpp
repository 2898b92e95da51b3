// The Outliner: everything placed on the map, by kind, behind one filter.

#include "editor/panels/outliner.h"

#include "editor/app/editor_app.h"

namespace bkn {

std::string unitRowLabel(const MatchWorld& /*world*/, Entity /*entity*/) { return {}; }

void MapEditorApp::drawOutliner() {}

}  // namespace bkn
