// The wildlife of the scenery build.

#include "game/game.h"

namespace bkn {

void Game::buildWildlife() {}

}  // namespace bkn
