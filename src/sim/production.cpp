// Factories build their queues; finished units leave by the door for the rally point.

#include "sim/match_world.h"

namespace bkn {

void updateProduction(MatchWorld&, float) {}

// Jet slots come with the jet bases.
int32_t MatchWorld::freeJetSlots(Entity) const { return 0; }

// The mission's produce orders come with the mission set-up.
void MatchWorld::applyProduceOrders(Entity) {}

}  // namespace bkn
