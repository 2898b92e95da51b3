// The multiplayer menu: hosting, the two lists of open games and joining by address.

#include "game/game.h"

namespace bkn {

void Game::drawMultiplayerMenu() {}
void Game::typeJoinAddress() {}

}  // namespace bkn
