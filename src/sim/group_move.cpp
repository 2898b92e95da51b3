// Group moves, formation slots and path planning.
//
// [SECTION] Helpers
// [SECTION] Formation slots
// [SECTION] Group move
// [SECTION] Waiting routes
// [SECTION] Shared route
// [SECTION] Unit paths

#include "sim/group_move.h"

#include "base/det_math.h"
#include "data/unit_def.h"
#include "terrain/nav_grid.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include <glm/geometric.hpp>

namespace bkn {

// ---------------------------------------------------------------------------
// [SECTION] Helpers
// ---------------------------------------------------------------------------

namespace {

// The cell under a point, or false when the point lies off the grid (no clamping).
bool groupCellUnder(const NavGrid& navGrid, glm::vec2 point, NavCell& cell) {
    const float fx = point.x / navGrid.cellSize, fz = point.y / navGrid.cellSize;
    // Written as a negated test so that NaN fails it too. It has to come before the cast, which
    // truncates towards zero: an fx of -0.5 would otherwise land in column 0.
    if (!(fx >= 0.0f && fz >= 0.0f)) return false;
    // Compared as floats, so a point far off the map is turned away before its conversion to
    // int32_t could overflow.
    if (!(fx < static_cast<float>(navGrid.width) && fz < static_cast<float>(navGrid.depth))) return false;
    cell = {static_cast<int32_t>(fx), static_cast<int32_t>(fz)};
    return navGrid.inGrid(cell.col, cell.row);
}

// Off the grid counts as blocked, as NavGrid::isBlocked has it.
bool groupBlockedUnder(const NavGrid& navGrid, glm::vec2 point, MoveClass moveClass) {
    NavCell cell;
    return !groupCellUnder(navGrid, point, cell) || navGrid.isBlocked(cell, moveClass);
}

// A point off the grid reads as dry, so callers need no bounds test of their own.
uint8_t groupWaterUnder(const NavGrid& navGrid, glm::vec2 point) {
    NavCell cell;
    if (!groupCellUnder(navGrid, point, cell)) return 0;
    // Cells lie row by row. The factors are widened first, so the product is not formed in 32
    // bits.
    return navGrid.waterDepthClass[static_cast<size_t>(cell.row) * static_cast<size_t>(navGrid.width) + cell.col];
}

// Nodes the tick's searches may reach: the waiting routes' budget where there are any.
int32_t groupSearchBudget(const Registry& registry) {
    const GroupRoutes* routes = registry.ctx().find<GroupRoutes>();
    return routes ? routes->budget : kSearchBudget;
}

// Air and Naval outrank Swims: a unit with either flag takes the branches for that flag, not the
// choice between land and water.
bool groupAmphibious(const UnitDef& def) { return def.Swims && !def.Air && !def.Naval; }

// Classes that may follow a route searched for the ground class: ground, amphibious,
// and infantry while the map reads infantry as ground.
bool groupFollowsGroundRoute(const NavGrid& navGrid, const UnitDef& def) {
    if (def.Air) return false;
    const MoveClass moveClass = def.moveClass();
    return moveClass == MoveGround || moveClass == MoveAmphibious ||
           (moveClass == MoveInfantry && !navGrid.class4Enabled);
}

// Rounds half away from zero and wraps into 32 bits; far beyond any map the value
// saturates first, so the conversion stays defined.
uint32_t groupQuantize(float metres) {
    // Counts eighths of a metre: 10.3 gives 82.4 and so 82, while -0.5 gives -4, which wraps to
    // 4294967292. Targets that round to the same eighth get the same value.
    const double q = std::round(std::clamp(static_cast<double>(metres) * 8.0, -4.0e18, 4.0e18));
    return static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(q)));
}

// The first leg runs from `start`, which is not itself among the points. An empty path has length
// 0.
float groupPathLength(glm::vec2 start, const std::vector<glm::vec2>& points) {
    float     length = 0.0f;
    glm::vec2 p      = start;
    for (const glm::vec2 w : points) {
        length += glm::length(w - p);
        p = w;
    }
    return length;
}

// Seconds to travel a path: each leg in parts of about a cell, a part at SwimSpeed
// where water lies under its middle, else at MaxSpeed.
float groupTravelTime(const NavGrid& navGrid, const UnitDef& def, glm::vec2 start,
                      const std::vector<glm::vec2>& points, bool partial, glm::vec2 goal) {
    float     time = 0.0f;
    glm::vec2 p    = start;
    for (const glm::vec2 w : points) {
        const float   length = glm::length(w - p);
        // At least one part, so a leg shorter than a cell is still sampled once. A 7 m leg over 2
        // m cells gives 3 parts of about 2.33 m. The cap keeps the cast defined and the loop
        // bounded.
        const int32_t parts  = std::max(1, static_cast<int32_t>(std::min(std::floor(length / navGrid.cellSize), 1.0e6f)));
        const float   part   = length / static_cast<float>(parts);
        // A waypoint that repeats the previous one adds no time.
        if (part > 0.0f) {
            for (int32_t k = 0; k < parts; ++k) {
                // The middle of part k as a fraction of the leg: with 3 parts 1/6, 1/2 and 5/6.
                const float     t   = (static_cast<float>(k) + 0.5f) / static_cast<float>(parts);
                const glm::vec2 mid = p + (w - p) * t;
                time += part / (groupWaterUnder(navGrid, mid) != 0 ? def.SwimSpeed : def.MaxSpeed);
            }
        }
        p = w;
    }
    // A partial path ends short of the goal. The gap is added as a straight line at MaxSpeed,
    // whatever lies under it, so that a path which gives up early does not look quick.
    if (partial && !points.empty()) {
        const float rest = glm::length(goal - points.back());
        if (rest > 0.0f) time += rest / def.MaxSpeed;
    }
    return time;
}

}  // namespace

// Both conditions must hold: water that the ground class can cross gives false, and so does
// blocked dry land. Off the grid is false as well, unlike in groupBlockedUnder, which reports
// blocked there.
bool inImpassableWater(const NavGrid& navGrid, glm::vec2 point) {
    NavCell cell;
    if (!groupCellUnder(navGrid, point, cell)) return false;
    const size_t index = static_cast<size_t>(cell.row) * static_cast<size_t>(navGrid.width) + cell.col;
    return navGrid.waterDepthClass[index] != 0 && navGrid.isBlocked(cell, MoveGround);
}

// ---------------------------------------------------------------------------
// [SECTION] Formation slots
// ---------------------------------------------------------------------------

void layOutFormationRows(FormationRows& rows, int32_t count, int32_t width, float spacing, float rowGap) {
    // 64 bits keep r * w from overflowing, and a width below 1 counts as 1 so that the loop ends.
    // A count of 0 or less adds no row.
    const int64_t n = count, w = std::max(1, width);
    for (int64_t r = 0; r * w < n; ++r) {
        // The last row holds what is left and is centred on its own size. Five units, three wide
        // at spacing 2, stand at x -2, 0, 2 and then at -1, 1 one rowGap further back.
        const int64_t m = std::min(w, n - r * w);
        std::vector<glm::vec2>& row = rows.emplace_back();
        row.reserve(static_cast<size_t>(m));
        for (int64_t i = 0; i < m; ++i)
            row.emplace_back((static_cast<float>(i) - static_cast<float>(m - 1) * 0.5f) * spacing,
                             static_cast<float>(r) * rowGap);
    }
}

// Slots are in the formation's own frame: x runs to the right, y counts backwards from the front
// row. The rows together hold exactly `count` slots, which moveGroup relies on when it pairs slot
// s with unit s.
FormationRows formationSlots(FormationKind kind, int32_t count, float spacing, float rowGap) {
    FormationRows rows;
    if (count <= 0) return rows;
    const int32_t n = count;
    switch (kind) {
    case FormationKind::Line: {
        // As few ranks as keep each within 16, then evened out: 17 units make 2 ranks of 9 and 8
        // rather than 16 and 1.
        const int32_t ranks = (n + 15) / 16;
        layOutFormationRows(rows, n, (n + ranks - 1) / ranks, 1.25f * spacing, rowGap);
        break;
    }
    // Single file up to 8 units, two abreast from 9.
    case FormationKind::Column: layOutFormationRows(rows, n, n < 9 ? 1 : 2, spacing, rowGap); break;
    case FormationKind::Wedge:
        // The point leads; each rank is one wider.
        for (int32_t k = 1, left = n; left > 0; ++k) {
            // The last rank may come out narrower than the one before it: 8 units stand 1, 2, 3,
            // 2.
            const int32_t           m   = std::min(k, left);
            std::vector<glm::vec2>& row = rows.emplace_back();
            for (int32_t i = 0; i < m; ++i)
                row.emplace_back((static_cast<float>(i) - static_cast<float>(m - 1) * 0.5f) * 1.5f * spacing,
                                 static_cast<float>(k - 1) * 0.85f * rowGap);
            left -= m;
        }
        break;
    case FormationKind::Spread:
        // The width is the square root rounded up, so 10 units stand 4, 4, 2. Rows are spread by
        // the larger of the two gaps, so they are at least as far apart as neighbours in a row.
        layOutFormationRows(rows, n, static_cast<int32_t>(std::ceil(std::sqrt(static_cast<double>(n)))),
                            2.6f * spacing, 2.6f * std::max(spacing, rowGap));
        break;
    default:  // Block, and any unknown kind, so that every unit gets a slot
        // About one and a half times as wide as deep: 24 units give the root of 36, so 4 rows of
        // 6.
        layOutFormationRows(rows, n, static_cast<int32_t>(std::ceil(std::sqrt(1.5 * static_cast<double>(n)))), spacing,
                            rowGap);
        break;
    }
    return rows;
}

// ---------------------------------------------------------------------------
// [SECTION] Group move
// ---------------------------------------------------------------------------

namespace {

// Position and definition as they were when the order was taken up. The later steps work from this
// copy while they add and remove components on the same entities.
struct GroupMember {
    Entity         entity;
    glm::vec2      position;
    const UnitDef* def;
};

// The members stop where they stand until their route is found.
void holdForRoute(Registry& registry, std::span<const GroupMember> live, uint32_t ticket) {
    for (const GroupMember& m : live) {
        // The ticket ties the unit to one waiting order. advanceGroupRoutes drops units whose
        // ticket no longer matches, so a newer order wins without a search through the queue.
        registry.emplaceOrReplace<RouteWait>(m.entity, ticket);
        registry.remove<MoveOrder, Path, AttackOrder, FaceOnArrival>(m.entity);
    }
}

// The group order; `givenRoute`, when set, is the shared route found for it while it waited.
void moveGroup(Registry& registry, NavGrid& navGrid, std::span<const Entity> units, glm::vec2 target, bool attackMove,
               FormationKind kind, const std::vector<glm::vec2>* givenRoute, glm::vec2 givenStart) {
    // A target that is not finite leaves the units entirely as they were, including any wait for
    // an earlier route.
    if (!std::isfinite(target.x) || !std::isfinite(target.y)) return;

    // Kept per thread to reuse its capacity between calls, hence the clear before use.
    thread_local std::vector<GroupMember> live;
    live.clear();
    for (const Entity e : units) {
        if (!registry.valid(e) || !registry.allOf<Unit, Transform>(e)) continue;
        const Unit& unit = registry.get<Unit>(e);
        if (!unit.def) continue;
        const Transform& t = registry.get<Transform>(e);
        live.push_back({e, {t.x, t.z}, unit.def});
        // This order is the unit's latest: it no longer waits for an earlier one.
        registry.remove<RouteWait>(e);
    }
    if (live.empty()) return;
    const size_t n = live.size();

    glm::vec2 centroid(0.0f);
    for (const GroupMember& m : live) centroid += m.position;
    centroid /= static_cast<float>(n);
    const glm::vec2 toTarget = target - centroid;
    const float     distance = glm::length(toTarget);
    // Within a metre of the target the direction would be arbitrary, or a division by zero, so the
    // group faces along +z instead.
    const glm::vec2 d        = distance > 1.0f ? toTarget / distance : glm::vec2(0.0f, 1.0f);
    // The right-hand side of the heading: d = (0, 1) gives (1, 0).
    const glm::vec2 right(d.y, -d.x);

    float radius = 0.0f, length = 0.0f;
    for (const GroupMember& m : live) {
        radius = std::max(radius, m.def->Radius);
        length = std::max(length, m.def->Length);
    }
    // The largest member sets the gaps for all. With a radius of 1.5 and a length of 5, neighbours
    // stand 4.3 apart and rows 6.5.
    const float         spacing = 2.0f * radius + 1.3f;
    const float         rowGap  = std::max(spacing, length + 1.5f);
    const FormationRows rows    = formationSlots(kind, static_cast<int32_t>(n), spacing, rowGap);

    thread_local std::vector<glm::vec2> slots;
    slots.clear();
    // Turns each slot into the world as target + right * x - d * y, so the front row lies on the
    // target and later rows trail behind it. With d = (0, 1), slot (2, 5) ends up at target + (2,
    // -5). The order of rows is kept, since units are assigned by index below.
    for (const std::vector<glm::vec2>& row : rows)
        for (const glm::vec2 s : row)
            slots.emplace_back(target.x + d.y * s.x - d.x * s.y, target.y - d.x * s.x - d.y * s.y);

    // One route for a large ground group, searched from the member nearest the centroid.
    int32_t candidates = 0;
    size_t  pick       = 0;
    float   pickDist   = 0.0f;
    for (size_t i = 0; i < n; ++i) {
        if (!groupFollowsGroundRoute(navGrid, *live[i].def)) continue;
        const float dist = glm::length(live[i].position - centroid);
        // The strict comparison keeps the earlier member on a tie, so the choice depends only on
        // positions and the order of the list.
        if (candidates == 0 || dist < pickDist) {
            pick     = i;
            pickDist = dist;
        }
        ++candidates;
    }
    thread_local std::vector<glm::vec2> route;
    route.clear();
    // Counts only units that can use a ground route. Below eight, each such unit plans a path of
    // its own in the last loop.
    const bool shared = candidates >= 8;
    glm::vec2  routeStart(0.0f);  // where the route's search began, on passable ground
    // A group that shrank below eight candidates while it waited does not come here: its found
    // route goes unused and its members plan for themselves.
    if (shared && givenRoute) {
        route      = *givenRoute;
        // Waiting orders store the raw position, so it is moved to passable ground here, just as
        // in the direct case below.
        routeStart = navGrid.nearestPassable(givenStart, MoveGround);
    } else if (shared) {
        // The route is searched at once unless earlier orders wait; one that does not
        // fit in the tick's budget holds the group until its search is done.
        GroupRoutes&    routes    = registry.ctx().emplace<GroupRoutes>();
        const glm::vec2 routeGoal = navGrid.nearestPassable(target, MoveGround);
        // There is one search object for all orders. While the queue holds anything, the search
        // belongs to its front, and beginning a new one here would destroy that progress.
        const bool      first     = routes.waiting.empty();
        if (first) {
            const int32_t before = navGrid.expandedNodes;
            routes.search.begin(navGrid, live[pick].position, routeGoal, MoveGround, 3.0f);
            if (routes.search.advance(navGrid, routes.budget)) route = routes.search.waypoints();
            // The grid's counter covers all searches, so this route's share is the difference
            // across the call.
            routes.routeNodes += navGrid.expandedNodes - before;
            routeStart = navGrid.nearestPassable(live[pick].position, MoveGround);
        }
        // The order of the tests matters: when this order is not first, done() would speak of
        // another order's search.
        if (!first || !routes.search.done()) {
            const uint32_t ticket = routes.nextTicket++;
            // Keeps a wrapped counter from handing out ticket 0.
            if (routes.nextTicket == 0) routes.nextTicket = 1;
            WaitingGroupMove& wait = routes.waiting.emplace_back();
            wait.ticket            = ticket;
            wait.target            = target;
            wait.attackMove        = attackMove;
            wait.kind              = kind;
            wait.routeStart        = live[pick].position;
            wait.routeGoal         = routeGoal;
            // Tells advanceGroupRoutes whether to carry on with the running search or to begin one
            // for this order.
            wait.begun             = first;
            for (const GroupMember& m : live) wait.units.push_back(m.entity);
            holdForRoute(registry, live, ticket);
            // No move orders are given yet. Once the route is found, moveGroup runs again and lays
            // out centroid, heading and slots anew from the members that are left.
            return;
        }
    }

    // A Block, or a lone unit, gets no formation id, common speed or final facing.
    const bool keeping  = kind != FormationKind::Block && n >= 2;
    const bool airGroup = std::all_of(live.begin(), live.end(), [](const GroupMember& m) { return m.def->Air; });
    // Jets stay out of the formation. In a mixed group the other aircraft do too, so they neither
    // slow the surface units nor get slowed by them.
    const auto isMember = [&](const GroupMember& m) { return keeping && !m.def->Jet && m.def->Air == airGroup; };
    uint32_t   hash       = 0;
    float      groupSpeed = 1e30f;
    for (const GroupMember& m : live) {
        if (!isMember(m)) continue;
        // Depends on the order of the members as well as on who they are.
        hash       = hash * 31u + 1u + entityBits(m.entity);
        groupSpeed = std::min(groupSpeed, m.def->MaxSpeed);
    }
    // Repeating an order with the same members in the same order and the same target gives the
    // same id. 0 is kept for units outside a formation, so a hash of 0 becomes 1.
    uint32_t formationId = (groupQuantize(target.x) * 2654435761u) ^ (groupQuantize(target.y) * 40503u) ^ hash;
    if (formationId == 0) formationId = 1;
    const float facing = detAtan2(d.x, d.y);

    // The units furthest ahead take the front row, keeping their left-to-right order.
    thread_local std::vector<size_t> order;
    // The sort lambdas reach these without a capture, which works only because they have thread
    // storage. Plain locals would have to be captured.
    thread_local std::vector<float>  ahead, across;
    order.resize(n);
    ahead.resize(n);
    across.resize(n);
    std::iota(order.begin(), order.end(), size_t(0));
    for (size_t i = 0; i < n; ++i) {
        const glm::vec2 rel = live[i].position - centroid;
        ahead[i]            = glm::dot(rel, d);
        across[i]           = glm::dot(rel, right);
    }
    // A stable sort leaves equally advanced units in list order, so the assignment is repeatable.
    std::stable_sort(order.begin(), order.end(), [](size_t a, size_t b) { return ahead[a] > ahead[b]; });
    size_t first = 0;
    for (const std::vector<glm::vec2>& row : rows) {
        const size_t last = std::min(n, first + row.size());
        // Sorts again within the units that fill this row, from left to right, as the slots run,
        // so that neighbours do not cross. Each row takes the next row.size() entries of the first
        // sort.
        std::stable_sort(order.begin() + static_cast<std::ptrdiff_t>(first),
                         order.begin() + static_cast<std::ptrdiff_t>(last),
                         [](size_t a, size_t b) { return across[a] < across[b]; });
        first = last;
    }

    for (size_t s = 0; s < n; ++s) {
        const GroupMember& m    = live[order[s]];
        const UnitDef&     def  = *m.def;
        const glm::vec2    slot = slots[s];

        glm::vec2 goal;
        // Aircraft take their slot even above blocked ground. The surface units get a goal their
        // class can stand on.
        if (def.Air) {
            goal = slot;
        } else if (def.Naval) {
            goal = navGrid.nearestPassable(slot, def.moveClass());
        } else if (groupAmphibious(def) && groupWaterUnder(navGrid, slot) != 0 &&
                   !groupBlockedUnder(navGrid, slot, MoveAmphibious)) {
            // Keeps a swimmer's slot in the water. Without this case the search for passable
            // ground below could pull it ashore.
            goal = slot;
        } else {
            goal = navGrid.nearestPassable(slot, def.Infantry ? MoveInfantry : MoveGround);
        }

        const bool member = isMember(m);
        // Units outside the formation carry id 0 and speed 0. Members carry the speed of the
        // slowest among them.
        registry.emplaceOrReplace<MoveOrder>(m.entity, goal, static_cast<uint8_t>(attackMove ? 1 : 0), 1e30f, 0,
                                             member ? formationId : 0u, member ? groupSpeed : 0.0f);
        registry.remove<AttackOrder>(m.entity);

        // Wider than membership: aircraft in a mixed group also turn to the common facing, though
        // they have no formation id.
        if (keeping && !def.Jet)
            registry.emplaceOrReplace<FaceOnArrival>(m.entity, facing);
        else
            registry.remove<FaceOnArrival>(m.entity);

        // Aircraft need no path. Surface units follow the shared route if they can, or else search
        // while the tick's budget lasts. After that a unit keeps its MoveOrder but loses any old
        // Path, which led to an earlier goal. A formation stays offset along the whole route, a
        // Block only for the first 6 waypoints.
        if (def.Air)
            registry.remove<Path>(m.entity);
        else if (shared && groupFollowsGroundRoute(navGrid, def))
            followSharedRoute(registry, navGrid, m.entity, route, goal, slot - target, keeping ? route.size() : 6,
                              &routeStart);
        else if (navGrid.expandedNodes < groupSearchBudget(registry))
            planUnitPath(registry, navGrid, m.entity, goal);
        else
            registry.remove<Path>(m.entity);
    }
}

}  // namespace

void issueGroupMove(Registry& registry, NavGrid& navGrid, std::span<const Entity> units, glm::vec2 target,
                    bool attackMove, FormationKind kind) {
    moveGroup(registry, navGrid, units, target, attackMove, kind, nullptr, glm::vec2(0.0f));
}

// ---------------------------------------------------------------------------
// [SECTION] Waiting routes
// ---------------------------------------------------------------------------

void advanceGroupRoutes(Registry& registry, NavGrid& navGrid) {
    GroupRoutes* routes = registry.ctx().find<GroupRoutes>();
    if (!routes) return;
    thread_local std::vector<Entity> members;
    // Orders are served first come, first served. Several short routes may finish in one call, and
    // the first that does not finish ends it with its search state kept for the next call.
    while (!routes->waiting.empty()) {
        WaitingGroupMove& head = routes->waiting.front();
        // The members still waiting for this order: not dead, not ordered elsewhere since.
        members.clear();
        for (const Entity e : head.units)
            if (registry.valid(e))
                if (const RouteWait* wait = registry.tryGet<RouteWait>(e); wait && wait->ticket == head.ticket)
                    members.push_back(e);
        // Nobody is left to move, so the order is dropped. The search is cleared only if it was
        // begun for this order.
        if (members.empty()) {
            if (head.begun) routes->search.clear();
            routes->waiting.pop_front();
            continue;
        }
        if (!head.begun) {
            routes->search.begin(navGrid, head.routeStart, head.routeGoal, MoveGround, 3.0f);
            head.begun = true;
        }
        const int32_t before = navGrid.expandedNodes;
        const bool    found  = routes->search.advance(navGrid, routes->budget);
        routes->routeNodes += navGrid.expandedNodes - before;
        if (!found) return;
        // Moved out first because pop_front destroys what `head` refers to. The pop must also
        // precede moveGroup: followSharedRoute asks whether orders are waiting, and this one must
        // no longer count.
        const WaitingGroupMove move = std::move(head);
        routes->waiting.pop_front();
        moveGroup(registry, navGrid, members, move.target, move.attackMove, move.kind, &routes->search.waypoints(),
                  move.routeStart);
    }
}

// ---------------------------------------------------------------------------
// [SECTION] Shared route
// ---------------------------------------------------------------------------

namespace group_route_walk {

// Follows the route from `p` as far as the legs are clear, appending the points; true
// when a leg was blocked.
bool walkRoute(const NavGrid& navGrid, const std::vector<glm::vec2>& route, glm::vec2 offset, size_t limit,
               glm::vec2& p, std::vector<glm::vec2>& points) {
    const size_t count = route.size();
    // Stops before the last waypoint, since followSharedRoute picks the ending itself, preferring
    // the unit's own goal. A route of fewer than two points adds nothing and counts as unbroken.
    for (size_t i = 0; i + 1 < count; ++i) {
        const glm::vec2 w = route[i];
        glm::vec2       next;
        // With a limit of 6 and 10 waypoints, 0 to 5 are shifted by the unit's offset where that
        // is clear, 6 leads back onto the raw route, 7 and 8 follow it and 9 is left to the
        // caller.
        if (i < limit) {
            const glm::vec2 shifted = w + offset;
            if (!groupBlockedUnder(navGrid, shifted, MoveGround) && navGrid.straightLineClear(p, shifted, MoveGround))
                next = shifted;
            else if (navGrid.straightLineClear(p, w, MoveGround))
                next = w;
            else
                return true;
        } else if (i == limit) {
            // The previous point may be a shifted one, so this leg is not part of the searched
            // route and needs its own test.
            if (!navGrid.straightLineClear(p, w, MoveGround)) return true;
            next = w;
        } else if (p == route[i - 1] || navGrid.straightLineClear(p, w, MoveGround)) {
            // Already on the raw route: its next leg needs no test.
            next = w;
        } else {
            return true;
        }
        // Points found before a blocked leg stay in the list, so the caller can still send the
        // unit that far.
        points.push_back(next);
        p = next;
    }
    return false;
}

// A member's own search would take nodes that waiting routes need, or that the tick has not got.
bool joinRatherThanSearch(const Registry& registry, const NavGrid& navGrid) {
    const GroupRoutes* routes = registry.ctx().find<GroupRoutes>();
    return (routes && !routes->waiting.empty()) || navGrid.expandedNodes >= groupSearchBudget(registry);
}

}  // namespace group_route_walk

void followSharedRoute(Registry& registry, NavGrid& navGrid, Entity unit, const std::vector<glm::vec2>& route,
                       glm::vec2 goal, glm::vec2 offset, size_t limit, const glm::vec2* joinAt) {
    if (!registry.valid(unit) || !registry.allOf<Transform>(unit)) return;
    const Transform& t = registry.get<Transform>(unit);
    glm::vec2        p(t.x, t.z);
    std::vector<glm::vec2> points;
    const size_t           count  = route.size();
    bool                   broken = group_route_walk::walkRoute(navGrid, route, offset, limit, p, points);

    // The route's first leg starts where its search did: a member goes there first, in a
    // line when it sees the spot, else by a short search of its own while the budget lasts,
    // and follows the route on from it.
    if (points.empty() && count >= 2 && joinAt && p != *joinAt &&
        group_route_walk::joinRatherThanSearch(registry, navGrid)) {
        if (navGrid.straightLineClear(p, *joinAt, MoveGround)) {
            points.push_back(*joinAt);
        } else if (navGrid.expandedNodes < groupSearchBudget(registry) &&
                   navGrid.canReach(p, *joinAt, 3.0f, MoveGround)) {
            bool joinPartial = false;
            navGrid.findPath(points, p, *joinAt, MoveGround, &joinPartial, 3.0f);
            // The route can be picked up only from its exact start. A search that ends elsewhere
            // is thrown away, and the unit falls through to the case below.
            if (joinPartial || points.empty() || points.back() != *joinAt) points.clear();
        }
        if (!points.empty()) {
            p      = points.back();
            // Walks the route afresh from the joining point. The earlier result came from the
            // unit's own position and no longer applies.
            broken = group_route_walk::walkRoute(navGrid, route, offset, limit, p, points);
        }
    }

    // Not even the first leg was clear, so the route is of no use to this unit. It searches for
    // itself, or goes without a Path when the budget is spent.
    if (points.empty() && count >= 2) {
        if (navGrid.expandedNodes < groupSearchBudget(registry))
            planUnitPath(registry, navGrid, unit, goal);
        else
            registry.remove<Path>(unit);
        return;
    }

    // Stays true unless the unit's own goal is reached. A broken walk ends at its last clear
    // point, and one that can only see the route's end stops there.
    bool partial = true;
    if (!broken && count > 0) {
        if (navGrid.straightLineClear(p, goal, MoveGround)) {
            points.push_back(goal);
            partial = false;
        } else if (navGrid.straightLineClear(p, route.back(), MoveGround)) {
            points.push_back(route.back());
        }
    }
    // Reached only with a route of fewer than two points and no clear line to the goal. The path
    // then holds the unit's own position, so it is not empty.
    if (points.empty()) points.emplace_back(t.x, t.z);
    // Stores the unit's own goal even when the path is partial. The class is MoveGround for
    // amphibious units too, since the legs were tested for that class.
    registry.emplaceOrReplace<Path>(unit, std::move(points), uint64_t(0), goal, 0, MoveGround,
                                    static_cast<uint8_t>(partial ? 1 : 0));
}

// ---------------------------------------------------------------------------
// [SECTION] Unit paths
// ---------------------------------------------------------------------------

void planUnitPath(Registry& registry, NavGrid& navGrid, Entity unit, glm::vec2 goal) {
    if (!registry.valid(unit) || !registry.allOf<Unit, Transform>(unit) || !registry.get<Unit>(unit).def) return;
    const Transform& t     = registry.get<Transform>(unit);
    const UnitDef&   def   = *registry.get<Unit>(unit).def;
    const glm::vec2  start(t.x, t.z);
    const bool       amphibious = groupAmphibious(def);
    // With either end in water that ground units cannot enter, a land path is pointless, so the
    // amphibious class is used at once and the comparison below is skipped.
    const bool       water = amphibious && (inImpassableWater(navGrid, start) || inImpassableWater(navGrid, goal));

    MoveClass moveClass = MoveGround;
    if (def.Air)
        moveClass = MoveGround;
    else if (def.Naval)
        moveClass = def.moveClass();
    else if (amphibious)
        moveClass = water ? MoveAmphibious : MoveGround;
    else if (def.Infantry)
        moveClass = MoveInfantry;
    // The weight of water in the searches below: Hover units pay 1 for it, others 3.
    const float waterCost = def.Hover ? 1.0f : 3.0f;

    std::vector<glm::vec2> points;
    bool                   partial = false;
    navGrid.findPath(points, start, goal, moveClass, &partial, waterCost);

    // A unit that could drive around water swims across when the detour is long and
    // swimming is faster, or when it cannot get there by land at all.
    if (amphibious && !water) {
        float landLength = groupPathLength(start, points);
        // Counts the gap a partial path leaves, so that a short path which gives up early still
        // shows as a long detour.
        if (partial && !points.empty()) landLength += glm::length(goal - points.back());
        const bool reachable = navGrid.canReach(start, goal, 3.0f, MoveGround);
        // Spares the second search when the land path is reasonably direct: with the goal 100 m
        // away, it runs only if the land path exceeds 130 m or the goal cannot be reached by land.
        if (!reachable || landLength > 1.2f * glm::length(goal - start) + 10.0f) {
            std::vector<glm::vec2> swim;
            bool                   swimPartial = false;
            navGrid.findPath(swim, start, goal, MoveAmphibious, &swimPartial, waterCost);
            // Without a way by land the times are not compared. Otherwise swimming must be
            // strictly faster, so a tie stays on land.
            const bool takeWater =
                !reachable || groupTravelTime(navGrid, def, start, swim, swimPartial, goal) <
                                  groupTravelTime(navGrid, def, start, points, partial, goal);
            if (takeWater) {
                // Points, partial flag and class change together, because the Path stores the
                // class beside the points and these cross water that the ground class may not
                // enter.
                points    = std::move(swim);
                partial   = swimPartial;
                moveClass = MoveAmphibious;
            }
        }
    }

    registry.emplaceOrReplace<Path>(unit, std::move(points), uint64_t(0), goal, 0, moveClass,
                                    static_cast<uint8_t>(partial ? 1 : 0));
}

}  // namespace bkn
