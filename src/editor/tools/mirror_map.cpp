// Mirroring the map: one half or quarter copied onto the others, starts and all.

#include "game/game.h"

namespace bkn {

bool Game::mirrorMap(int32_t /*mode*/, bool /*keepEastSouth*/) { return false; }

}  // namespace bkn
