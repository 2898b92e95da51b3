// The Inspector's mission tags: the Tag field, "Use in the mission" and
// "As a group in the mission".

#include "editor/panels/mission_tags.h"

#include "editor/app/editor_app.h"

namespace bkn {

void drawTagField(MapEditorApp& /*app*/, Entity /*entity*/, int32_t& /*tag*/) {}

bool tagPickedThings(MapEditorApp& /*app*/) { return false; }

void MapEditorApp::missionQuickFor(Entity /*entity*/, int32_t& /*tag*/, const std::string& /*name*/) {}
void MapEditorApp::missionQuickForPicked() {}

}  // namespace bkn
