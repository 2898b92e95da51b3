// Repair and healing services: patients, treatment, magazine refills and builders' repairs.

#include "sim/match_world.h"

namespace bkn {

void MatchWorld::updateServices(float) {}
bool MatchWorld::canServiceUnit(Entity, Entity) const { return false; }
bool MatchWorld::isRepairCandidate(Entity, int32_t) const { return false; }

}  // namespace bkn
