// The label beside the pointer telling what a click would do: with the
// selection (bridges, healing, repair) and in sell mode.

#include "game/game.h"

namespace bkn {

void Game::drawWorkHint() {}

void Game::drawSellHint() {}

}  // namespace bkn
