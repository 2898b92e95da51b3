// Transports: room aboard, boarding and unloading.

#include "sim/match_world.h"

namespace bkn {

int32_t MatchWorld::freeSeats(Entity) const { return 0; }
int32_t MatchWorld::freeDeckSpace(Entity) const { return 0; }
bool    MatchWorld::canCarry(Entity, const UnitDef&) const { return false; }
bool    MatchWorld::canTransferCargo(Entity) const { return false; }

void updateBoarding(MatchWorld&) {}

}  // namespace bkn
