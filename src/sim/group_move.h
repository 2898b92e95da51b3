#pragma once
// Group moves: one call turns a list of units and a target point into each
// unit's MoveOrder, Path and formation facing, with slots laid out in one of five
// formations and, for a large ground group, paths derived from one shared route.
// All path searches of a tick share one budget of expanded nodes.

#include "ecs/registry.h"
#include "sim/components.h"

#include <cstdint>
#include <span>
#include <vector>

#include <glm/vec2.hpp>

namespace bkn {

struct NavGrid;

// Expanded search nodes a tick may spend on path searches.
constexpr int32_t kSearchBudget = 40000;

// Slots as rows of (x, z) offsets: x to the right of the facing, z behind the target.
using FormationRows = std::vector<std::vector<glm::vec2>>;

void issueGroupMove(Registry& registry, NavGrid& navGrid, std::span<const Entity> units, glm::vec2 target,
                    bool attackMove, FormationKind kind);
FormationRows formationSlots(FormationKind kind, int32_t count, float spacing, float rowGap);
// Appends rows of up to `width` slots until `count` slots are laid out.
void layOutFormationRows(FormationRows& rows, int32_t count, int32_t width, float spacing, float rowGap);
void followSharedRoute(Registry& registry, NavGrid& navGrid, Entity unit, const std::vector<glm::vec2>& route,
                       glm::vec2 goal, glm::vec2 offset, size_t limit);
void planUnitPath(Registry& registry, NavGrid& navGrid, Entity unit, glm::vec2 goal);
bool inImpassableWater(const NavGrid& navGrid, glm::vec2 point);

}  // namespace bkn
