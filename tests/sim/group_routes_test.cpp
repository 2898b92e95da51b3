#include "sim/group_move.h"

#include "data/unit_def.h"
#include "sim/state_digest.h"
#include "sim_fixture.h"
#include "terrain/nav_grid.h"
#include "terrain/nav_test_terrain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <limits>
#include <string>
#include <vector>

namespace bkn {
namespace {

// ---------------------------------------------------------------------------
// Many group orders in one tick, on a navigation grid alone

constexpr int32_t kRouteGroups    = 50;
constexpr int32_t kRouteGroupSize = 8;  // the least group that shares a route

// Three walls across the ground, their gaps at alternate ends: every route from the
// west band to the east band winds through them.
std::vector<std::string> routesPicture() {
    std::vector<std::string> picture = test::openPicture(100, 60);
    const int32_t            walls[] = {25, 50, 75};
    for (const int32_t c : walls)
        for (int32_t r = 0; r < 60; ++r) picture[r][c] = '#';
    for (int32_t r = 2; r <= 5; ++r) picture[r][25] = picture[r][75] = '.';
    for (int32_t r = 54; r <= 57; ++r) picture[r][50] = '.';
    return picture;
}

NavGrid routesGrid() { return test::gridFromPicture(routesPicture()); }

// What each unit was given, in the order the units were made.
struct UnitOrder {
    glm::vec2              goal{0.0f};
    uint32_t               formationId = 0;
    std::vector<glm::vec2> points;
    uint8_t                partial = 0;
    bool operator==(const UnitOrder&) const = default;
};

struct RoutesRun {
    std::vector<int32_t>   nodesPerTick;
    int32_t                allOrderedTick = -1;  // the first tick after which every unit had its order
    uint64_t               searches       = 0;
    std::vector<UnitOrder> orders;
    bool                   heldInPlace = true;  // every waiting unit without order, path or move
};

// One tick of the searches, the budget afresh and the waiting routes first; in tick 1 every
// group is ordered to its spot in the east band. The tick's expanded nodes.
int32_t tickOfOrders(Registry& registry, NavGrid& grid, const std::vector<std::vector<Entity>>& groups, int32_t tick) {
    grid.expandedNodes = 0;
    advanceGroupRoutes(registry, grid);
    if (tick == 1)
        for (size_t g = 0; g < groups.size(); ++g)
            issueGroupMove(registry, grid, groups[g], {160.0f + 7.0f * float(g % 5), 6.0f + 10.0f * float(g / 5)},
                           true, FormationKind::Block);
    return grid.expandedNodes;
}

// 50 groups of 8 in the west band ordered in tick 1 to the east band; ticks run (each
// starting the budget afresh, the waiting routes first) until every route is found.
RoutesRun runManyOrders(int32_t budget) {
    Registry            registry;
    NavGrid             grid = routesGrid();
    std::deque<UnitDef> defs;
    UnitDef&            tank = defs.emplace_back();
    registry.ctx().emplace<GroupRoutes>().budget = budget;

    std::vector<std::vector<Entity>> groups(kRouteGroups);
    std::vector<Transform>           placed;
    for (int32_t g = 0; g < kRouteGroups; ++g)
        for (int32_t i = 0; i < kRouteGroupSize; ++i) {
            const Entity    e = registry.create();
            // Each group stands on one spot: every member sees the route as its searcher
            // did, so no member searches alone and the budget decides nothing but when.
            const Transform t{.x = 4.0f + 9.0f * float(g % 5), .z = 6.0f + 10.0f * float(g / 5)};
            registry.emplace<Transform>(e, t);
            registry.emplace<Unit>(e, Unit{.def = &tank});
            groups[static_cast<size_t>(g)].push_back(e);
            placed.push_back(t);
        }

    RoutesRun      run;
    const uint64_t searches = grid.pathSearches;
    for (int32_t tick = 1; tick <= 400 && run.allOrderedTick < 0; ++tick) {
        run.nodesPerTick.push_back(tickOfOrders(registry, grid, groups, tick));
        bool all = true;
        for (size_t g = 0; g < groups.size(); ++g) {
            const bool waiting = registry.allOf<RouteWait>(groups[g][0]);
            for (size_t i = 0; i < groups[g].size(); ++i) {
                const Entity e = groups[g][i];
                // A group is whole: all its members wait, or none does.
                EXPECT_EQ(registry.allOf<RouteWait>(e), waiting) << "group " << g << " tick " << tick;
                if (waiting) {
                    const Transform& t = registry.get<Transform>(e);
                    const Transform& p = placed[g * kRouteGroupSize + i];
                    run.heldInPlace = run.heldInPlace && !registry.allOf<MoveOrder>(e) &&
                                      !registry.allOf<Path>(e) && t.x == p.x && t.z == p.z;
                }
                all = all && registry.allOf<MoveOrder, Path>(e);
            }
        }
        if (all) run.allOrderedTick = tick;
    }
    run.searches = grid.pathSearches - searches;
    for (const std::vector<Entity>& group : groups)
        for (const Entity e : group) {
            UnitOrder order;
            if (const MoveOrder* m = registry.tryGet<MoveOrder>(e)) {
                order.goal        = m->goal;
                order.formationId = m->formationId;
            }
            if (const Path* p = registry.tryGet<Path>(e)) {
                order.points  = p->points;
                order.partial = p->partial;
            }
            run.orders.push_back(order);
        }
    return run;
}

TEST(GroupRoutes, ManyOrdersInOneTickKeepToTheBudget) {
    // All at once, as without a budget: the nodes every route together takes.
    const RoutesRun whole = runManyOrders(std::numeric_limits<int32_t>::max());
    ASSERT_EQ(whole.allOrderedTick, 1);
    ASSERT_EQ(whole.searches, static_cast<uint64_t>(kRouteGroups));  // one per group: no member searched alone
    const int32_t total = whole.nodesPerTick[0];
    ASSERT_GT(total, 2 * kSearchBudget) << "the routes must take searching";

    struct Case {
        int32_t budget;
        int32_t mostTicks;  // every group on its way by then
    };
    const Case cases[] = {
        {total / 7 + 1, 10},  // the budget split one way...
        {total / 9 + 1, 10},
        {total / 23 + 1, 26},  // ...and others: the same routes
        {4093, total / 4093 + 3},
    };
    for (const Case& c : cases) {
        const std::string what = "budget " + std::to_string(c.budget);
        const RoutesRun   run  = runManyOrders(c.budget);
        ASSERT_GT(run.allOrderedTick, 1) << what;
        EXPECT_LE(run.allOrderedTick, c.mostTicks) << what;
        for (size_t t = 0; t < run.nodesPerTick.size(); ++t) EXPECT_LE(run.nodesPerTick[t], c.budget) << what << " tick " << t + 1;
        EXPECT_EQ(run.searches, whole.searches) << what;
        EXPECT_TRUE(run.heldInPlace) << what;
        EXPECT_TRUE(run.orders == whole.orders) << what;
        // And again: the same ticks, nodes and orders.
        const RoutesRun again = runManyOrders(c.budget);
        EXPECT_EQ(again.nodesPerTick, run.nodesPerTick) << what;
        EXPECT_TRUE(again.orders == run.orders) << what;
    }
}

// ---------------------------------------------------------------------------
// Members cut off from their route's first point by a short wall

// The walled grid with a wall along row 30 from the west edge to column 21: each group
// stands across it, five members north (the searcher among them), three south.
namespace group_routes_split {

struct SplitRun {
    std::vector<int32_t>   nodesPerTick;
    int32_t                allOrderedTick = -1;  // the first tick after which every unit had its order
    int32_t                southJoined    = 0;   // southern members whose path runs through their searcher's spot
    int32_t                southAlone     = 0;   // southern members with a path of their own to the goal
    int32_t                withoutPath    = 0;   // ordered in a tick whose budget was spent: they plan later
    std::vector<UnitOrder> orders;
};

SplitRun runSplitGroups(int32_t budget) {
    constexpr int32_t        kGroups = 10;
    std::vector<std::string> picture = routesPicture();
    for (int32_t c = 0; c <= 21; ++c) picture[30][c] = '#';
    Registry            registry;
    NavGrid             grid = test::gridFromPicture(picture);
    std::deque<UnitDef> defs;
    UnitDef&            tank = defs.emplace_back();
    registry.ctx().emplace<GroupRoutes>().budget = budget;

    std::vector<std::vector<Entity>> groups(kGroups);
    std::vector<glm::vec2>           searchers;  // the member nearest each group's centroid
    for (int32_t g = 0; g < kGroups; ++g) {
        const float x0 = 4.0f + 8.0f * float(g % 5);
        for (int32_t i = 0; i < kRouteGroupSize; ++i) {
            const bool      north = i < 5;
            const Transform t{.x = x0 + 2.0f * float(north ? i : i - 5), .z = north ? 58.0f : 64.0f};
            const Entity    e = registry.create();
            registry.emplace<Transform>(e, t);
            registry.emplace<Unit>(e, Unit{.def = &tank});
            groups[static_cast<size_t>(g)].push_back(e);
        }
        searchers.emplace_back(x0 + 4.0f, 58.0f);
    }

    SplitRun run;
    for (int32_t tick = 1; tick <= 100 && run.allOrderedTick < 0; ++tick) {
        run.nodesPerTick.push_back(tickOfOrders(registry, grid, groups, tick));
        bool all = true;
        for (const std::vector<Entity>& group : groups)
            for (const Entity e : group) all = all && registry.allOf<MoveOrder>(e);
        if (all) run.allOrderedTick = tick;
    }
    for (const std::vector<Entity>& group : groups)
        for (const Entity e : group) run.withoutPath += registry.allOf<Path>(e) ? 0 : 1;

    for (size_t g = 0; g < groups.size(); ++g)
        for (size_t i = 0; i < groups[g].size(); ++i) {
            const Entity e = groups[g][i];
            UnitOrder    order;
            if (const MoveOrder* m = registry.tryGet<MoveOrder>(e)) order.goal = m->goal;
            if (const Path* p = registry.tryGet<Path>(e)) {
                order.points  = p->points;
                order.partial = p->partial;
                const bool joined = std::find(p->points.begin(), p->points.end(), searchers[g]) != p->points.end();
                if (i >= 5) ++(joined ? run.southJoined : run.southAlone);
            }
            run.orders.push_back(order);
        }
    return run;
}

}  // namespace group_routes_split

TEST(GroupRoutes, CutOffMembersJoinTheirRouteWhileOthersWait) {
    using group_routes_split::runSplitGroups;
    using group_routes_split::SplitRun;
    // Without a budget nothing waits, and the southern members search alone, as ever.
    const SplitRun whole = runSplitGroups(std::numeric_limits<int32_t>::max());
    ASSERT_EQ(whole.allOrderedTick, 1);
    EXPECT_EQ(whole.southJoined, 0);
    EXPECT_EQ(whole.withoutPath, 0);
    const int32_t alone = whole.nodesPerTick[0];

    const int32_t  budget = 3000;
    const SplitRun run    = runSplitGroups(budget);
    ASSERT_GT(run.allOrderedTick, 2);
    int32_t spent = 0;
    for (size_t t = 0; t < run.nodesPerTick.size(); ++t) {
        spent += run.nodesPerTick[t];
        // A route stops at the budget; a member's own search begun below it runs on.
        EXPECT_LT(run.nodesPerTick[t], 2 * budget + budget / 2) << "tick " << t + 1;
        // Every tick but the last spends the budget: nothing stands idle while routes wait.
        if (static_cast<int32_t>(t) + 1 < run.allOrderedTick) {
            EXPECT_GE(run.nodesPerTick[t], budget) << "tick " << t + 1;
        }
    }
    // The southern members of groups found while others waited go round the wall to their
    // searcher's spot and follow the route from there, or, where the tick's budget was gone,
    // have their orders and plan later; they do not search alone to the goal.
    EXPECT_EQ(whole.southAlone, 3 * 10);
    EXPECT_LE(run.southAlone, 3 * 2);  // the first and last groups, found while nothing else waited
    EXPECT_GE(run.southJoined, 3 * 6);
    EXPECT_LE(run.withoutPath, 3 * 4);
    EXPECT_LT(3 * spent, alone) << "joining costs far less than searching alone";

    const SplitRun again = runSplitGroups(budget);
    EXPECT_EQ(again.nodesPerTick, run.nodesPerTick);
    EXPECT_TRUE(again.orders == run.orders);
}

// ---------------------------------------------------------------------------
// In a match: held in place, taken over by a later order, replayed alike

// A world with a wall across most of it (x 60..64 m, z 0..100 m): the way east goes
// round its northern end. Eight tanks of seat 0 stand west of it.
struct WallWorld {
    test::SimWorld      sim{96, 64};
    std::vector<Entity> tanks;

    explicit WallWorld(int32_t budget) {
        MatchWorld& w = *sim.world;
        w.navGrid.addOccupancyRect({62.0f, 50.0f}, {4.0f, 100.0f}, 1);
        w.registry.ctx().emplace<GroupRoutes>().budget = budget;
        const UnitDef& tank = test::addUnit(sim.rules, "Tank");
        for (int32_t i = 0; i < 8; ++i)
            tanks.push_back(w.createUnit(tank, 0, {16.0f + 6.0f * float(i % 4), 16.0f + 6.0f * float(i / 4)}, 0.0f));
    }
    MatchWorld& world() { return *sim.world; }
    Command move(std::vector<Entity> units, glm::vec2 point, CommandKind kind = CommandKind::AttackMove) const {
        Command c;
        c.kind  = kind;
        c.seat  = 0;
        c.units = std::move(units);
        c.point = point;
        return c;
    }
};

TEST(GroupRoutes, WaitingGroupStandsStillThenSetsOffWhole) {
    WallWorld              s(5);
    MatchWorld&            w = s.world();
    std::vector<Transform> before;
    for (const Entity e : s.tanks) before.push_back(w.registry.get<Transform>(e));
    w.pendingCommands.push_back(s.move(s.tanks, {110.0f, 20.0f}));
    int32_t setOff = -1;
    for (int32_t tick = 1; tick <= 400 && setOff < 0; ++tick) {
        w.tick(kTickSeconds);
        EXPECT_LE(w.navGrid.expandedNodes, 5) << "tick " << tick;
        size_t ordered = 0;
        for (size_t i = 0; i < s.tanks.size(); ++i) {
            const Entity e = s.tanks[i];
            if (w.registry.allOf<MoveOrder>(e)) {
                ++ordered;
                continue;
            }
            EXPECT_TRUE(w.registry.allOf<RouteWait>(e)) << "tick " << tick;
            EXPECT_FALSE(w.registry.allOf<Path>(e)) << "tick " << tick;
            const Transform& t = w.registry.get<Transform>(e);
            EXPECT_EQ(t.x, before[i].x) << "tick " << tick;
            EXPECT_EQ(t.z, before[i].z) << "tick " << tick;
            EXPECT_EQ(t.yaw, before[i].yaw) << "tick " << tick;
        }
        ASSERT_TRUE(ordered == 0 || ordered == s.tanks.size()) << "tick " << tick;
        if (ordered > 0) setOff = tick;
    }
    ASSERT_GT(setOff, 2);
    for (const Entity e : s.tanks) {
        EXPECT_FALSE(w.registry.allOf<RouteWait>(e));
        EXPECT_TRUE(w.registry.allOf<Path>(e));
    }
    for (int32_t tick = 0; tick < 60; ++tick) w.tick(kTickSeconds);
    float moved = 0.0f;
    for (size_t i = 0; i < s.tanks.size(); ++i) {
        const Transform& t = w.registry.get<Transform>(s.tanks[i]);
        moved              = std::max(moved, std::abs(t.x - before[i].x) + std::abs(t.z - before[i].z));
    }
    EXPECT_GT(moved, 5.0f);
}

TEST(GroupRoutes, LaterOrderTakesAUnitOutOfTheWait) {
    WallWorld   s(5);
    MatchWorld& w = s.world();
    w.pendingCommands.push_back(s.move(s.tanks, {110.0f, 20.0f}));
    w.tick(kTickSeconds);
    w.tick(kTickSeconds);
    ASSERT_TRUE(w.registry.allOf<RouteWait>(s.tanks[0]));
    // The first tank alone is sent south; a Hold takes the second out of the wait.
    w.pendingCommands.push_back(s.move({s.tanks[0]}, {20.0f, 60.0f}, CommandKind::Move));
    w.pendingCommands.push_back(s.move({s.tanks[1]}, {}, CommandKind::Hold));
    w.tick(kTickSeconds);
    EXPECT_FALSE(w.registry.allOf<RouteWait>(s.tanks[0]));
    EXPECT_FALSE(w.registry.allOf<RouteWait>(s.tanks[1]));
    ASSERT_TRUE(w.registry.allOf<MoveOrder>(s.tanks[0]));
    const glm::vec2 ownGoal = w.registry.get<MoveOrder>(s.tanks[0]).goal;
    for (int32_t tick = 0; tick < 400 && w.registry.allOf<RouteWait>(s.tanks[2]); ++tick) w.tick(kTickSeconds);
    ASSERT_TRUE(w.registry.allOf<MoveOrder>(s.tanks[2]));
    EXPECT_EQ(w.registry.get<MoveOrder>(s.tanks[0]).goal, ownGoal);
    EXPECT_FALSE(w.registry.allOf<MoveOrder>(s.tanks[1]) &&
                 w.registry.get<MoveOrder>(s.tanks[1]).formationId == w.registry.get<MoveOrder>(s.tanks[2]).formationId);
    EXPECT_TRUE(w.registry.ctx().get<GroupRoutes>().waiting.empty());
}

TEST(GroupRoutes, ReplayedCommandsGiveEqualDigests) {
    // A second order in the same tick takes the group from the first one's wait; a third
    // sends one tank elsewhere mid-way.
    const auto play = [](std::vector<uint64_t>& digests) {
        WallWorld   s(7);
        MatchWorld& w     = s.world();
        const std::vector<Entity> west(s.tanks.begin(), s.tanks.end());
        for (int32_t tick = 1; tick <= 160; ++tick) {
            if (tick == 1) {
                w.pendingCommands.push_back(s.move(west, {110.0f, 20.0f}));
                w.pendingCommands.push_back(s.move(west, {120.0f, 40.0f}, CommandKind::Move));
            }
            if (tick == 40) w.pendingCommands.push_back(s.move({west[3]}, {30.0f, 30.0f}, CommandKind::Move));
            w.tick(kTickSeconds);
            digests.push_back(stateDigest(w));
        }
    };
    std::vector<uint64_t> first, second;
    play(first);
    play(second);
    EXPECT_EQ(first, second);
    EXPECT_NE(first.front(), first.back());
}

}  // namespace
}  // namespace bkn
