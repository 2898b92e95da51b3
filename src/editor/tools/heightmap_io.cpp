// The ground written out as a 16-bit height picture, and read back in.

#include "game/game.h"

namespace bkn {

std::string Game::exportHeightmap() { return {}; }
bool Game::importHeightmap(const std::string& /*path*/, float /*black*/, float /*white*/) { return false; }

}  // namespace bkn
