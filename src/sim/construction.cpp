// Construction sites and builders: sites grow while a builder of their seat is
// in reach, idle builders find sites and damaged structures, and units are
// sent to a structure's door.

#include "sim/match_world.h"

namespace bkn {

void   MatchWorld::updateConstruction(float) {}
void   MatchWorld::updateBuilders() {}
void   MatchWorld::assignBuilder(Entity, Entity) {}
Entity MatchWorld::findRepairTarget(Entity, int32_t, glm::vec2) const { return kNullEntity; }
void   MatchWorld::sendUnitTo(Entity, glm::vec2) {}

glm::vec2 doorPoint(const Transform& t, const BuildingDef&, float) { return {t.x, t.z}; }

}  // namespace bkn
