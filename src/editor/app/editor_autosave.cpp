// Recovery copies of a map with unsaved changes.

#include "editor/app/editor_app.h"

namespace bkn {

void MapEditorApp::autosaveTick(float frameSeconds) { (void)frameSeconds; }

std::filesystem::path MapEditorApp::autosavePathFor(const std::string& mapId) const {
    (void)mapId;
    return {};
}

void MapEditorApp::dropAutosave(const std::string& mapId) { (void)mapId; }

void MapEditorApp::offerAutosaveRecovery() {}

void autosaveTask(MapDef doc, std::filesystem::path root) {
    (void)doc;
    (void)root;
}

}  // namespace bkn
