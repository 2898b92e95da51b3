// The software cursor: the current kind's picture at the mouse.

#include "game/game.h"

namespace bkn {

void Game::drawCursor() {}

}  // namespace bkn
