// A mission's match set-up, the computer seats' seeds, and the Produce orders
// served as factories finish units.

#include "data/rules.h"
#include "defs/mission_def.h"
#include "sim/match_world.h"

namespace bkn {

uint32_t aiSeedForSeat(uint32_t matchSeed, int32_t) { return matchSeed | 1u; }
MatchSpec missionMatchSetup(const Rules&, const MissionDef&, uint32_t) { return {}; }
void MatchWorld::applyProduceOrders(Entity) {}

}  // namespace bkn
