// Test play: the map in the game executable beside the editor.

#include "editor/app/editor_app.h"

namespace bkn {

std::string findGameExecutable() { return {}; }

std::string MapEditorApp::testPlayArguments() const { return {}; }

void MapEditorApp::testPlay(const std::string& extra) {
    (void)extra;
    game.showToast("Test play is not available yet", {0.9f, 0.88f, 0.8f}, 2.5f);
}

void MapEditorApp::saveMission(bool overChangedFile) { (void)overChangedFile; }

}  // namespace bkn
