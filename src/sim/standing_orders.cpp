// Guard, patrol and hold: orders that last until another replaces them.

#include "sim/match_world.h"

namespace bkn {

void MatchWorld::applyStandingOrderCommand(const Command&, const std::vector<Entity>&) {}

void MatchWorld::updateStandingOrders() {}

Entity MatchWorld::findGuardTarget(int32_t, const UnitDef&, glm::vec2, float, Entity, float) const {
    return kNullEntity;
}

void MatchWorld::patrolJet(Entity, PatrolOrder&) {}

void MatchWorld::flattenFences() {}

}  // namespace bkn
