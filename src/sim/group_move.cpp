// Group moves, formation slots and path planning.

#include "sim/group_move.h"

#include "terrain/nav_grid.h"

namespace bkn {

void issueGroupMove(Registry&, NavGrid&, std::span<const Entity>, glm::vec2, bool, FormationKind) {}

FormationRows formationSlots(FormationKind, int32_t, float, float) { return {}; }

void layOutFormationRows(FormationRows&, int32_t, int32_t, float, float) {}

void followSharedRoute(Registry&, NavGrid&, Entity, const std::vector<glm::vec2>&, glm::vec2, glm::vec2, size_t) {}

void planUnitPath(Registry&, NavGrid&, Entity, glm::vec2) {}

bool inImpassableWater(const NavGrid&, glm::vec2) { return false; }

}  // namespace bkn
