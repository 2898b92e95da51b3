#pragma once
// Group moves: one call turns a list of units and a target point into each
// unit's MoveOrder, Path and formation facing, with slots laid out in one of five
// formations and, for a large ground group, paths derived from one shared route.
// All path searches of a tick share one budget of expanded nodes; a shared route
// that does not fit waits, with its group held in place, and its search goes on in
// the next ticks, the waiting groups taken in the order their orders came.

#include "ecs/registry.h"
#include "sim/components.h"
#include "terrain/route_search.h"

#include <cstdint>
#include <deque>
#include <span>
#include <vector>

#include <glm/vec2.hpp>

namespace bkn {

struct NavGrid;

// Expanded search nodes a tick may spend on path searches.
constexpr int32_t kSearchBudget = 40000;

// On a unit of a group order waiting for its route; a later order of the unit takes it off.
struct RouteWait {
    uint32_t ticket = 0;
};

// A group order waiting for its shared route, as it was given.
struct WaitingGroupMove {
    uint32_t            ticket = 0;
    std::vector<Entity> units;
    glm::vec2           target{0.0f};
    bool                attackMove = false;
    FormationKind       kind       = FormationKind::Block;
    glm::vec2           routeStart{0.0f};  // the route's ends as the order had them
    glm::vec2           routeGoal{0.0f};
    bool                begun = false;  // its search is the one under way
};

// The group orders waiting for their routes; kept in the registry's context.
struct GroupRoutes {
    int32_t                      budget     = kSearchBudget;  // the tick's nodes these searches may bring it to
    uint32_t                     nextTicket = 1;
    std::deque<WaitingGroupMove> waiting;  // in the order the orders came
    RouteSearch                  search;   // the first waiting order's, kept from tick to tick
    int64_t                      routeNodes = 0;  // expanded by the shared routes' searches, all told
};

// Slots as rows of (x, z) offsets: x to the right of the facing, z behind the target.
using FormationRows = std::vector<std::vector<glm::vec2>>;

void issueGroupMove(Registry& registry, NavGrid& navGrid, std::span<const Entity> units, glm::vec2 target,
                    bool attackMove, FormationKind kind);
// Goes on with the waiting routes, first come first, until the tick's budget is spent;
// each group whose route is found gets its order. Runs once a tick, before the commands.
void advanceGroupRoutes(Registry& registry, NavGrid& navGrid);
FormationRows formationSlots(FormationKind kind, int32_t count, float spacing, float rowGap);
// Appends rows of up to `width` slots until `count` slots are laid out.
void layOutFormationRows(FormationRows& rows, int32_t count, int32_t width, float spacing, float rowGap);
// `joinAt`, when given, is the route's start: while other groups wait for their routes
// (or the budget is spent), a member that cannot see the route's first point joins it there
// instead of searching a path of its own.
void followSharedRoute(Registry& registry, NavGrid& navGrid, Entity unit, const std::vector<glm::vec2>& route,
                       glm::vec2 goal, glm::vec2 offset, size_t limit, const glm::vec2* joinAt = nullptr);
void planUnitPath(Registry& registry, NavGrid& navGrid, Entity unit, glm::vec2 goal);
bool inImpassableWater(const NavGrid& navGrid, glm::vec2 point);

}  // namespace bkn
