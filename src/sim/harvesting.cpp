// Harvesters carry supplies from caches to their seat's depots and earn money.

#include "sim/match_world.h"

namespace bkn {

void updateHarvesters(MatchWorld&, float) {}

Entity choosePile(const MatchWorld&, Entity, const Harvester&, int32_t, glm::vec2) { return kNullEntity; }

std::vector<glm::vec2> dockSpots(const MatchWorld&, Entity, const UnitDef&) { return {}; }

glm::vec2 dockSpot(MatchWorld&, Entity, Harvester&, Entity, glm::vec2 position) { return position; }

}  // namespace bkn
