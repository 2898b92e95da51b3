// The build identity and the player's name.

#include "game/multiplayer.h"

namespace bkn {

std::string buildId() { return buildIdOf(""); }
std::string buildIdOf(const std::string&) { return std::string(kBuildLabel) + "+00000000"; }
std::string cachedBuildId() { return buildId(); }
std::string playerName() { return "Player"; }

}  // namespace bkn
