#include "sim/match_world.h"

namespace bkn {

void MatchWorld::eraseTown(size_t) {}

}  // namespace bkn
