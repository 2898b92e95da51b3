// Game start-up, settings, the data reload and loading progress.

#include "game/game.h"

namespace bkn {

bool Game::init(const GameOptions& startOptions) {
    options = startOptions;
    return false;
}
void Game::applyGroundLooks() {}
bool Game::reloadDataKeepWorld(std::string& error) {
    error = "not built";
    return false;
}
const std::string& Game::installId() { return settings.installationId; }
void Game::drawLoadingProgress(float, const char*) {}
bool Game::loadSettings() { return false; }
bool Game::saveSettings() { return false; }
void Game::detectGpu() {}
void Game::applyDisplaySettings(bool) {}
void Game::applyGraphicsSettings() {}

}  // namespace bkn
