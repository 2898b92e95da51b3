// The scripted test options: a freshly started match put into a prepared
// state, with orders handed to the world's next tick.

#include "game/game.h"

namespace bkn {

void Game::applyTestOptions() {}

void Game::startShotsPath() {}

void Game::issueTestCommand(const std::vector<Entity>&, CommandKind, glm::vec2, Entity, bool) {}

}  // namespace bkn
