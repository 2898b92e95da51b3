// Engineers at a bridge: rebuilding a fallen one or wiring a standing one to blow.

#include "sim/match_world.h"

namespace bkn {

void MatchWorld::updateBridgeWork(float) {}

}  // namespace bkn
