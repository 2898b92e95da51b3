// Starting a match: seats, map, mission, world, scenery and camera.

#include "game/game.h"

namespace bkn {

void Game::startMatch() {}

int64_t Game::matchSeed() const { return 0; }

}  // namespace bkn
