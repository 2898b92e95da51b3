// The banner over a decided match, the names of its outcome, and the last
// stand's best.

#include "game/game.h"

namespace bkn {

void Game::drawMatchEndScreen() {}
bool Game::localSideWon() const { return false; }
std::string Game::groupLabel(int32_t) const { return {}; }
void Game::recordLastStandBest() {}

}  // namespace bkn
