// A new map size: the ground grows or is cropped round an anchor.

#include "game/game.h"

namespace bkn {

bool Game::resizeMap(int32_t /*widthMetres*/, int32_t /*depthMetres*/, int32_t /*anchorColumn*/,
                     int32_t /*anchorRow*/) {
    return false;
}

}  // namespace bkn
