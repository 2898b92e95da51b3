// The options screen and the pause menu.

#include "game/game.h"

namespace bkn {

void Game::drawOptionsScreen() {}
void Game::drawPauseScreen() {}

}  // namespace bkn
