// The saved games list: load, delete, back.

#include "game/game.h"

namespace bkn {

void Game::drawSavedGamesScreen() {}

}  // namespace bkn
