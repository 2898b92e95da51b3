// Installing a town layout: the world's building list, its navigation
// occupancy and the destructible-building state; the standing building at a
// point; attack proxies; what a fallen building frees, reports and lowers.

#include "sim_fixture.h"

#include "data/town_defs.h"
#include "sim/group_move.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace bkn {
namespace {

// The fixed roof of 2 m and base of 1 m feed later expectations: with eaves of 12 m the box top
// comes to 1 + 12 + 2/2 = 14, and a proxy stands at y = 1. Yaw is left at its default, so a test
// that needs a heading sets it itself.
TownBuilding townBuilding(float x, float z, float width, float depth, float eaves, const PlotDef* plot) {
    TownBuilding b;
    b.x = x, b.z = z, b.width = width, b.depth = depth, b.eaves = eaves, b.roof = 2.0f, b.base = 1.0f;
    b.plot = plot;
    return b;
}

// Two buildings on a 64-cell map: the first owns cells 10 and 11, the second 11 and 12.
TownBuildings twoBuildings(const PlotDef* plot) {
    TownBuildings layout;
    // The boxes overlap, x 16..26 and 20..30, and are wider than the cells listed below. The cell
    // lists are written by hand, so lookups by cell and distances to a box can be tested apart
    // from each other.
    layout.buildings = {townBuilding(21.0f, 1.0f, 10.0f, 8.0f, 12.0f, plot), townBuilding(25.0f, 1.0f, 10.0f, 8.0f, 3.0f, nullptr)};
    // One entry per cell, row by row, so cell index = row * 64 + column. The shared cell 11 is
    // marked once here although two buildings list it, which is why its occupancy later reads 1
    // and not 2.
    layout.footprint.assign(64 * 64, 0);
    layout.footprint[10] = layout.footprint[11] = layout.footprint[12] = 1;
    // Offsets into cells, one more than there are buildings: building i owns cells[cellStart[i]]
    // up to, but not including, cells[cellStart[i + 1]]. Building 1 therefore owns entries 2 and
    // 3, cells 11 and 12.
    layout.cellStart = {0, 2, 4};
    layout.cells     = {10, 11, 11, 12};
    return layout;
}

TEST(TownBuildingStore, BuildingsHitPointsAndCells) {
    test::SimWorld sim;
    PlotDef&       plot = sim.rules.town.plots.add("Flats");
    // Health counts per 100 square metres of ground and per 6 m of height. A building without a
    // plot is reckoned with the same 200, so the second one gets 200 x 80 / 100 x 6 / 6 = 160.
    plot.Health         = 200.0f;
    MatchWorld&    world = *sim.world;
    world.storeTownBuildings(twoBuildings(&plot), true);

    ASSERT_EQ(world.townBuildings.size(), 2u);
    const CityState* city = world.registry.ctx().find<CityState>();
    ASSERT_NE(city, nullptr);
    // 200 x 80 / 100 x 12 / 6; a low building counts as 6 m tall.
    EXPECT_EQ(city->hitPoints, (std::vector<float>{320.0f, 160.0f}));
    EXPECT_EQ(city->maxHitPoints, city->hitPoints);
    EXPECT_EQ(city->cellStart, (std::vector<uint32_t>{0, 2, 4}));
    EXPECT_EQ(city->cells, (std::vector<uint32_t>{10, 11, 11, 12}));
    EXPECT_EQ(city->gridWidth, 64);
    EXPECT_EQ(city->gridHeight, 64);
    EXPECT_EQ(city->cellBuilding[10], 0);
    EXPECT_EQ(city->cellBuilding[11], 1);  // the later building takes a shared cell
    EXPECT_EQ(city->cellBuilding[12], 1);
    // -1 marks a cell that no building owns; 0 cannot serve, since it is the first building's
    // index.
    EXPECT_EQ(city->cellBuilding[13], -1);
    EXPECT_TRUE(city->fallen.empty());
    EXPECT_FLOAT_EQ(city->boxes[0].halfLength, 5.0f);
    EXPECT_FLOAT_EQ(city->boxes[0].halfWidth, 4.0f);
    // Base plus eaves plus half of the 2 m roof.
    EXPECT_FLOAT_EQ(city->boxes[0].top, 1.0f + 12.0f + 1.0f);
    EXPECT_EQ(world.navGrid.occupancy[11], 1);
    EXPECT_EQ(world.navGrid.occupancy[13], 0);

    // Storing again replaces the state; without the flag the occupancy stays.
    world.storeTownBuildings(TownBuildings{}, true);
    EXPECT_TRUE(world.townBuildings.empty());
    EXPECT_TRUE(world.registry.ctx().find<CityState>()->hitPoints.empty());
    world.storeTownBuildings(twoBuildings(nullptr), false);
    // The 1 is left from the first store: the empty layout, having no footprint, took nothing
    // away, and this store was told not to add its own. Had it added, the count would be 2.
    EXPECT_EQ(world.navGrid.occupancy[11], 1);
}

// The 10 x 8 m ground plan is 0.8 of 100 square metres. That is the worth itself when no plot
// scales it, and 200 x 0.8 = 160 hit points, the 3 m eaves again counting as 6 m.
TEST(TownBuildingStore, WorthAndHitPointsWithoutAPlot) {
    const TownBuilding b = townBuilding(0.0f, 0.0f, 10.0f, 8.0f, 3.0f, nullptr);
    EXPECT_FLOAT_EQ(townBuildingHitPoints(b), 160.0f);
    EXPECT_FLOAT_EQ(townBuildingWorth(b), 0.8f);
}

TEST(TownBuildingStore, StandingBuildingAtAPoint) {
    // 2 m cells: the first building owns cell 10 (x 20..22, z 0..2), the second cells 11 and 12.
    test::SimWorld sim;
    MatchWorld&    world = *sim.world;
    world.storeTownBuildings(twoBuildings(nullptr), true);
    CityState& city = *world.registry.ctx().find<CityState>();
    // The expected index follows from cell ownership, not from the building's box: (27, 1) lies
    // inside the second box, x 20..30, yet is open ground because cell 13 has no owner.
    struct Case {
        const char* name;
        float       x, z;
        int32_t     building;
    };
    const Case standing[] = {
        {"inside the first building's cell", 21.0f, 1.0f, 0},
        {"on its cell's lower edge", 20.0f, 0.0f, 0},
        {"a cell taken by the later building", 22.0f, 1.9f, 1},
        {"the later building's own cell", 25.9f, 0.5f, 1},
        {"open ground", 27.0f, 1.0f, -1},
        {"the row above", 21.0f, 2.0f, -1},
        {"left of the map", -0.5f, 1.0f, -1},
        {"below the map", 21.0f, -0.5f, -1},
        {"right of the map", 128.5f, 1.0f, -1},
        {"past the map's far side", 1.0f, 128.0f, -1},
    };
    for (const Case& c : standing) EXPECT_EQ(city.buildingAt(c.x, c.z), c.building) << c.name;

    // A building that has fallen stands nowhere.
    city.hitPoints[1] = 0.0f;
    EXPECT_EQ(city.buildingAt(25.0f, 1.0f), -1);
    EXPECT_EQ(city.buildingAt(21.0f, 1.0f), 0);
    city.hitPoints.pop_back();  // a cell naming a building past the list
    EXPECT_EQ(city.buildingAt(25.0f, 1.0f), -1);

    // Cell (0, 0) belongs to a building: a point just off the map beside it is outside.
    TownBuildings corner = twoBuildings(nullptr);
    // Building 0 now owns cell 0 in place of cell 10. Without an owner there, a coordinate of -0.1
    // that was divided by 2 and truncated to cell 0 would still give -1, and the mistake would not
    // show.
    corner.cells[0]      = 0;
    world.storeTownBuildings(corner, false);
    // Fetched again because the store above replaced the state that the earlier reference was
    // taken from.
    const CityState& edge = *world.registry.ctx().find<CityState>();
    const Case edgeCases[] = {
        {"the corner cell", 0.1f, 1.0f, 0},
        {"x = -0.1 beside it", -0.1f, 1.0f, -1},
        {"z = -0.1 beside it", 1.0f, -0.1f, -1},
        {"NaN", std::numeric_limits<float>::quiet_NaN(), 1.0f, -1},
    };
    for (const Case& c : edgeCases) EXPECT_EQ(edge.buildingAt(c.x, c.z), c.building) << c.name;
}

TEST(TownBuildingStore, BuildingsNearListEachStandingBuildingOnceInOrder) {
    // Building 1 owns cells (10, 0) and (11, 0), building 2 cell (12, 0), building 0 cell (10, 1):
    // a row-by-row walk meets 1 before 0.
    test::SimWorld sim;
    MatchWorld&    world = *sim.world;
    TownBuildings  layout;
    layout.buildings = {townBuilding(21.0f, 3.0f, 2.0f, 2.0f, 3.0f, nullptr),
                        townBuilding(22.0f, 1.0f, 4.0f, 2.0f, 3.0f, nullptr),
                        townBuilding(25.0f, 1.0f, 2.0f, 2.0f, 3.0f, nullptr)};
    // The footprint stays clear because the search reads the cell lists, not the navigation
    // occupancy.
    layout.footprint.assign(64 * 64, 0);
    // Building 0 has one cell, building 1 two and building 2 one. The first entry, 64 + 10, is
    // column 10 of row 1.
    layout.cellStart = {0, 1, 3, 4};
    layout.cells     = {64 + 10, 10, 11, 12};
    world.storeTownBuildings(layout, true);
    CityState& city = *world.registry.ctx().find<CityState>();

    // The search covers the square of cells touched by x and z plus or minus the radius. Around
    // (25, 1) a radius of 1.5 spans x 23.5..26.5, columns 11 to 13, and so misses building 0 in
    // column 10; a radius of 5.5 starts at column 9 and finds it.
    struct Case {
        const char*          name;
        float                x, z, radius;
        float                fallenHitPoints;  // given to building 1 first
        std::vector<int32_t> expected;
    };
    // Copied before the loop, since the cases share one city state: each case writes building 1's
    // hit points anew, so a fall in one does not carry over to the next.
    const float hp = city.hitPoints[1];
    const Case  cases[] = {
        {"all three, each once, ascending", 23.0f, 1.0f, 3.0f, hp, {0, 1, 2}},
        {"one cell's building", 25.0f, 1.0f, 0.5f, hp, {2}},
        {"a square of columns 11..13, rows 0..1", 25.0f, 1.0f, 1.5f, hp, {1, 2}},
        {"a wider square", 25.0f, 1.0f, 5.5f, hp, {0, 1, 2}},
        {"open ground", 60.0f, 60.0f, 4.0f, hp, {}},
        {"held to the grid's first cells", -30.0f, -30.0f, 1.0f, hp, {}},
        {"a fallen building is left out", 23.0f, 1.0f, 3.0f, 0.0f, {0, 2}},
    };
    for (const Case& c : cases) {
        city.hitPoints[1] = c.fallenHitPoints;
        std::vector<int32_t> out = {7};  // emptied first
        city.buildingsNear(c.x, c.z, c.radius, out);
        EXPECT_EQ(out, c.expected) << c.name;
    }

    std::vector<int32_t> out = {7};
    CityState{}.buildingsNear(1.0f, 1.0f, 100.0f, out);
    EXPECT_TRUE(out.empty()) << "an empty grid";
}

TEST(TownBuildingStore, DistanceToABuildingsBox) {
    // Box centred (21, 1), half length 5 along x, half width 4 along z, 1 .. 14 m high.
    test::SimWorld sim;
    MatchWorld&    world = *sim.world;
    world.storeTownBuildings(twoBuildings(nullptr), true);
    CityState& city = *world.registry.ctx().find<CityState>();

    // Distance runs to the nearest point of the turned box and is 0 inside it. For (21, 16, 8) the
    // top at 14 is 2 m below and the side at z = 5 is 3 m away, giving sqrt(4 + 9). After a
    // quarter turn the half width of 4 lies along x, so x = 28 is 7 - 4 = 3 m outside.
    struct Case {
        const char* name;
        float       yaw;
        glm::vec3   p;
        float       distance;
    };
    const Case cases[] = {
        {"inside", 0.0f, {21.0f, 5.0f, 1.0f}, 0.0f},
        {"inside, near a corner", 0.0f, {25.9f, 13.9f, 4.9f}, 0.0f},
        {"on a face", 0.0f, {26.0f, 5.0f, 1.0f}, 0.0f},
        {"2 m beyond an end", 0.0f, {28.0f, 5.0f, 1.0f}, 2.0f},
        {"2 m above the top, 3 m beside the long side", 0.0f, {21.0f, 16.0f, 8.0f}, std::sqrt(13.0f)},
        {"1 m below the base", 0.0f, {21.0f, 0.0f, 1.0f}, 1.0f},
        {"turned a quarter, 3 m beside the long side", 1.5707964f, {28.0f, 16.0f, 1.0f}, std::sqrt(13.0f)},
    };
    for (const Case& c : cases) {
        city.boxes[0].yaw = c.yaw;
        // A tolerance is needed because the yaw of a quarter turn is a rounded float, so its sine
        // and cosine are not exactly 1 and 0.
        EXPECT_NEAR(city.distanceToBuilding(0, c.p), c.distance, 1e-5f) << c.name;
    }
    // An index past the list reads as very far away. A result of 0 would look like a point inside
    // a building and pass a range check.
    EXPECT_EQ(city.distanceToBuilding(5, {21.0f, 5.0f, 1.0f}), 1e30f) << "no such building";
}

// ---------------------------------------------------------------------------
// Attack proxies

int32_t townProxyCount(MatchWorld& world) {
    int32_t n = 0;
    // Counts entities that carry a CityTarget, whichever building they stand for, so a second
    // proxy for the same building would show up.
    world.registry.view<CityTarget>().each([&](Entity) { ++n; });
    return n;
}

TEST(TownBuildingProxy, AttackCommandsShareOneProxyOfAStandingBuilding) {
    struct Case {
        std::string name;
        int32_t     city;
        bool        fallenFirst;
        int32_t     proxies;
    };
    // The layout has two buildings, so 2 is the first index past the list. The largest int32_t
    // would overflow in a check that adds 1 to the index before comparing it with the size.
    const std::vector<Case> cases = {
        {"two attacks on a standing building", 1, false, 1},
        {"two attacks on a fallen building", 1, true, 0},
        {"a building past the list", 2, false, 0},
        {"a building far past the list", std::numeric_limits<int32_t>::max(), false, 0},
    };
    for (const Case& c : cases) {
        test::SimWorld sim;
        MatchWorld&    world = *sim.world;
        world.storeTownBuildings(twoBuildings(nullptr), true);
        CityState& city = *world.registry.ctx().find<CityState>();
        // The fallen list is left empty on purpose: hit points alone must be enough to refuse a
        // proxy.
        if (c.fallenFirst) city.hitPoints[1] = 0.0f;
        Command attack;
        attack.kind = CommandKind::Attack;
        attack.seat = 0;
        attack.city = c.city;
        // Both commands run in one batch, so the second has to find the proxy that the first has
        // just made.
        world.pendingCommands = {attack, attack};
        world.executeCommands();
        EXPECT_EQ(townProxyCount(world), c.proxies) << c.name;
    }

    // The proxy stands for building 1: its box centre at the base, its yaw and hit points.
    test::SimWorld sim;
    MatchWorld&    world = *sim.world;
    world.storeTownBuildings(twoBuildings(nullptr), true);
    CityState& city    = *world.registry.ctx().find<CityState>();
    // Yaw and hit points are changed before the proxy is made, which shows that it takes the
    // current city state and not the stored layout. The maximum stays at 160.
    city.boxes[1].yaw  = 0.5f;
    city.hitPoints[1]  = 100.0f;
    const Entity proxy = world.cityTargetFor(1);
    ASSERT_NE(proxy, kNullEntity);
    EXPECT_EQ(world.cityTargetFor(1), proxy);
    EXPECT_EQ(townProxyCount(world), 1);
    const Transform& t = world.registry.get<Transform>(proxy);
    EXPECT_EQ(t.x, 25.0f);
    EXPECT_EQ(t.y, 1.0f);
    EXPECT_EQ(t.z, 1.0f);
    EXPECT_EQ(t.yaw, 0.5f);
    EXPECT_EQ(world.registry.get<Health>(proxy).hp, 100.0f);
    EXPECT_EQ(world.registry.get<Health>(proxy).maxHp, 160.0f);
    // The radius is 0.8 of the box's half diagonal, sqrt(5 x 5 + 4 x 4) = sqrt(41). The height
    // below is the top, 1 + 3 + 1 = 5, less the base of 1.
    EXPECT_FLOAT_EQ(world.registry.get<Body>(proxy).radius, 0.8f * std::sqrt(41.0f));
    EXPECT_FLOAT_EQ(world.registry.get<Body>(proxy).height, 4.0f);
    EXPECT_EQ(world.registry.get<CityTarget>(proxy).building, 1);
    EXPECT_FALSE(world.registry.allOf<Owner>(proxy)) << "it belongs to no seat";
    EXPECT_EQ(world.cityTargetFor(-1), kNullEntity);

    // A box that is not a number gives no proxy rather than a NaN position.
    city.boxes[0].x = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(world.cityTargetFor(0), kNullEntity);
    // Without the city state there is nothing to attack.
    world.registry.ctx().erase<CityState>();
    EXPECT_EQ(world.cityTargetFor(1), kNullEntity);
}

TEST(TownBuildingProxy, TheProxyAlwaysShowsItsBuildingsHitPoints) {
    test::SimWorld sim;
    MatchWorld&    world = *sim.world;
    world.storeTownBuildings(twoBuildings(nullptr), true);
    CityState&   city  = *world.registry.ctx().find<CityState>();
    const Entity proxy = world.cityTargetFor(0);
    ASSERT_NE(proxy, kNullEntity);

    // The city state is the authority on hit points and the proxy's Health is a copy.
    // updateTownBuildings overwrites it, so damage written straight to the proxy is lost; lasting
    // damage has to go into city.hitPoints.
    world.registry.get<Health>(proxy).hp = 1.0f;  // shot at directly
    world.updateTownBuildings();
    EXPECT_EQ(world.registry.get<Health>(proxy).hp, 320.0f);

    city.hitPoints[0] = 42.0f;  // shot through the city state
    world.updateTownBuildings();
    EXPECT_EQ(world.registry.get<Health>(proxy).hp, 42.0f);

    city.hitPoints[0] = std::numeric_limits<float>::quiet_NaN();
    world.updateTownBuildings();
    EXPECT_EQ(world.registry.get<Health>(proxy).hp, 0.0f) << "no NaN reaches a health";
}

// ---------------------------------------------------------------------------
// Fallen buildings

// A building across the whole of row 20 (z 40 .. 42 m) of a 64-cell map.
TownBuildings townWallAcross() {
    TownBuildings layout;
    TownBuilding  wall = townBuilding(64.0f, 41.0f, 128.0f, 2.0f, 6.0f, nullptr);
    // The yaw is there to be recognised in the fall event's heading. The cells below still form
    // one straight row, because they are listed by hand and not derived from the box.
    wall.yaw           = 0.25f;
    layout.buildings   = {wall};
    layout.footprint.assign(64 * 64, 0);
    // The single building owns entries 0 to 63, which the loop fills with cells 1280 to 1343.
    // Covering every column leaves no gap at either edge for a unit to go round.
    layout.cellStart = {0, 64};
    for (int32_t c = 0; c < 64; ++c) {
        layout.cells.push_back(20 * 64 + c);
        layout.footprint[static_cast<size_t>(20 * 64 + c)] = 1;
    }
    return layout;
}

TEST(TownBuildingFall, AFallenBuildingFreesItsGroundReportsOnceAndLosesItsProxies) {
    test::SimWorld sim;
    MatchWorld&    world   = *sim.world;
    UnitDef&       tankDef = test::addUnit(sim.rules, "Tank");
    world.storeTownBuildings(townWallAcross(), true);
    CityState&   city  = *world.registry.ctx().find<CityState>();
    const Entity proxy = world.cityTargetFor(0);
    const Entity tank  = world.registry.create();
    world.registry.emplace<Transform>(tank, Transform{.x = 20.0f, .z = 20.0f});
    world.registry.emplace<Unit>(tank, Unit{.def = &tankDef});
    world.registry.emplace<Owner>(tank, Owner{.seat = 0});
    const glm::vec2 goal(20.0f, 80.0f);

    // Start and goal share x = 20 and lie on either side of the wall at z 40..42. The path's
    // points are 2D, so their y is the world's z: a last point below 40 means the path stops on
    // the tank's side.
    planUnitPath(world.registry, world.navGrid, tank, goal);
    ASSERT_TRUE(world.registry.allOf<Path>(tank));
    ASSERT_FALSE(world.registry.get<Path>(tank).points.empty());
    EXPECT_LT(world.registry.get<Path>(tank).points.back().y, 40.0f) << "the wall stands in the way";
    EXPECT_FALSE(world.navGrid.canReach({20.0f, 20.0f}, goal, 3.0f, MoveGround));

    // A fall takes two marks: hit points at or below 0 and the index in city.fallen. The update
    // consumes the list and checks the hit points. The value goes below 0 here because damage may
    // overshoot.
    city.hitPoints[0] = -5.0f;
    city.fallen       = {0};
    world.updateTownBuildings();

    EXPECT_TRUE(city.fallen.empty());
    EXPECT_FALSE(world.registry.valid(proxy));
    EXPECT_EQ(townProxyCount(world), 0);
    EXPECT_EQ(world.navGrid.occupancy[20 * 64 + 10], 0);
    // One event although the building owned 64 cells. It carries what is needed to draw the fall
    // without looking the building up: centre at base height, heading and width by depth, with the
    // index as subject and owner -1 for no seat.
    ASSERT_EQ(world.events.size(), 1u);
    const MatchEvent& e = world.events[0];
    EXPECT_EQ(e.kind, EventTownBuildingFell);
    EXPECT_EQ(e.position, glm::vec3(64.0f, 1.0f, 41.0f));
    EXPECT_EQ(e.heading, 0.25f);
    EXPECT_EQ(e.owner, -1);
    EXPECT_EQ(e.size, glm::vec2(128.0f, 2.0f));
    EXPECT_EQ(e.subject, 0);

    // The old path is removed so that the check for a Path below can only be met by the new plan.
    world.registry.remove<Path>(tank);
    planUnitPath(world.registry, world.navGrid, tank, goal);
    ASSERT_TRUE(world.registry.allOf<Path>(tank));
    const Path& path = world.registry.get<Path>(tank);
    ASSERT_FALSE(path.points.empty());
    // The path may end up to 2 m, one cell's side, from the goal.
    EXPECT_LT(glm::length(path.points.back() - goal), 2.0f) << "the rubble is open ground";
    EXPECT_TRUE(world.navGrid.canReach({20.0f, 20.0f}, goal, 3.0f, MoveGround));

    // Nothing more happens on later updates, and no new proxy is made for rubble.
    world.updateTownBuildings();
    // The update does not clear the events, so the count staying at 1 shows that the same fall was
    // not reported again.
    EXPECT_EQ(world.events.size(), 1u);
    EXPECT_EQ(world.cityTargetFor(0), kNullEntity);
}

// Income is the base income scaled by remaining over starting worth: 101 x 1 / 2 = 50.5 becomes
// 51, and 100 x 1 / 4 = 25. Remaining worth is held at 0, so 2 - 3 gives no negative income, and a
// starting worth of 0 gives income 0 in place of a division by zero.
TEST(TownBuildingFall, TheTownLosesTheFallenBuildingsWorthAndIncome) {
    // Four 10 x 10 m buildings of worth 1 each; building 3 has a plot of Worth 3.
    struct Case {
        std::string          name;
        // The town index of each building, with -1 for a building of no town. Such a building
        // still falls and is reported, but no town loses worth.
        std::vector<int32_t> townOf;
        int32_t              baseIncome;
        float                startWorth, remainingWorth;
        std::vector<int32_t> fallen;
        float                remaining;  // town 0's, afterwards
        int32_t              income;
    };
    const std::vector<Case> cases = {
        {"half its worth gone: 101 becomes 51", {0, 0, 1, -1}, 101, 2.0f, 2.0f, {0}, 1.0f, 51},
        {"its last building gone", {0, 0, 1, -1}, 101, 2.0f, 2.0f, {0, 1}, 0.0f, 0},
        {"a building of worth 3 out of 4", {0, 1, 1, 0}, 100, 4.0f, 4.0f, {3}, 1.0f, 25},
        {"worth never drops below 0", {0, 1, 1, 0}, 100, 4.0f, 2.0f, {3}, 0.0f, 0},
        {"no starting worth", {0, 0, 1, -1}, 101, 0.0f, 2.0f, {0}, 1.0f, 0},
        {"another town's building", {0, 0, 1, -1}, 101, 2.0f, 2.0f, {2}, 2.0f, 101},
        {"a building of no town", {0, 0, 1, -1}, 101, 2.0f, 2.0f, {3}, 2.0f, 101},
    };
    for (const Case& c : cases) {
        test::SimWorld sim;
        MatchWorld&    world = *sim.world;
        PlotDef&       plot  = sim.rules.town.plots.add("Mill");
        plot.Worth           = 3.0f;
        TownBuildings layout;
        for (int32_t i = 0; i < 4; ++i)
            layout.buildings.push_back(townBuilding(10.0f + 12.0f * i, 20.0f, 10.0f, 10.0f, 3.0f, i == 3 ? &plot : nullptr));
        // The layout has neither a footprint nor cell lists, so a fall here frees no ground and
        // only the town's accounts and the events are in play.
        world.storeTownBuildings(layout, false);
        world.townOfBuilding = c.townOf;
        world.towns          = {Town{.name = "Ashby", .income = c.baseIncome, .baseIncome = c.baseIncome,
                                     .remainingWorth = c.remainingWorth, .startWorth = c.startWorth},
                                Town{.name = "Brent", .income = 70, .baseIncome = 70, .remainingWorth = 5.0f,
                                     .startWorth = 5.0f}};
        CityState& city = *world.registry.ctx().find<CityState>();
        // Hit points go to 0 for the same buildings that are listed, since a listed building that
        // still has hit points is passed over.
        for (const int32_t i : c.fallen) city.hitPoints[static_cast<size_t>(i)] = 0.0f;
        city.fallen = c.fallen;
        world.updateTownBuildings();
        EXPECT_FLOAT_EQ(world.towns[0].remainingWorth, c.remaining) << c.name;
        EXPECT_EQ(world.towns[0].income, c.income) << c.name;
        EXPECT_EQ(world.events.size(), c.fallen.size()) << c.name;
    }
}

TEST(TownBuildingFall, AHostileListOrLayoutChangesOnlyWhatFell) {
    // Three buildings owning cells {100, 101}, {200} and {300, 301}, all of Ashby;
    // each case may craft the lists before the layout is stored.
    constexpr int32_t kMaxInt = std::numeric_limits<int32_t>::max();
    constexpr int32_t kMinInt = std::numeric_limits<int32_t>::min();
    // Each building is worth 10 x 10 / 100 = 1, so Ashby's 3 drops by 1 per fall charged to it. A
    // bad cell range costs only the freeing of ground: the fall is still reported and, if the town
    // index is valid, still charged.
    struct Case {
        std::string          name;
        std::vector<int32_t> cellStart;
        std::vector<int32_t> cells;
        std::vector<int32_t> townOf;
        std::vector<int32_t> down;       // hit points set to 0
        std::vector<int32_t> raised;     // cells that something else also stands on
        std::vector<int32_t> fallen;
        std::vector<int32_t> occupancy;  // of cells 100, 101, 200, 300, 301 afterwards
        std::vector<int32_t> subjects;   // of the events
        float                remaining;  // Ashby's worth afterwards (3 at the start)
    };
    const std::vector<int32_t> starts = {0, 2, 3, 5};
    const std::vector<int32_t> owned  = {100, 101, 200, 300, 301};
    const std::vector<int32_t> all    = {0, 0, 0};
    // Ranges are cut to what exists: a last offset of 9 over five cells still frees 300 and 301,
    // while with four cells building 2 frees only 300. A range that runs backwards, or has a
    // negative or absent offset, frees nothing. Where building 1 also lists cell 101, building 0's
    // fall leaves that cell occupied.
    const std::vector<Case>    cases  = {
        {"a sound fall", starts, owned, all, {1}, {}, {1}, {1, 1, 0, 1, 1}, {1}, 2.0f},
        {"indices outside the list", starts, owned, all, {}, {}, {-1, 3, kMaxInt, kMinInt}, {1, 1, 1, 1, 1}, {},
         3.0f},
        {"a building named twice", starts, owned, all, {0}, {100}, {0, 0}, {1, 0, 1, 1, 1}, {0}, 2.0f},
        {"a standing building named", starts, owned, all, {}, {}, {1}, {1, 1, 1, 1, 1}, {}, 3.0f},
        {"the last offset past the cells", {0, 2, 3, 9}, owned, all, {2}, {}, {2}, {1, 1, 1, 0, 0}, {2}, 2.0f},
        {"a short cell list", starts, {100, 101, 200, 300}, all, {2}, {}, {2}, {1, 1, 1, 0, 1}, {2}, 2.0f},
        {"offsets running backwards", {0, 2, 1, 5}, owned, all, {1}, {}, {1}, {1, 1, 1, 1, 1}, {1}, 2.0f},
        {"a negative offset", {0, 2, -3, 5}, owned, all, {1}, {}, {1}, {1, 1, 1, 1, 1}, {1}, 2.0f},
        {"too few offsets", {0, 2}, owned, all, {0, 2}, {}, {0, 2}, {0, 0, 1, 1, 1}, {0, 2}, 1.0f},
        {"no offsets", {}, owned, all, {0}, {}, {0}, {1, 1, 1, 1, 1}, {0}, 2.0f},
        {"a cell past the grid", starts, {100, 101, -7, 300, 301}, all, {1}, {}, {1}, {1, 1, 1, 1, 1}, {1}, 2.0f},
        {"a cell listed twice", {0, 3, 4, 6}, {100, 100, 101, 200, 300, 301}, all, {0}, {100}, {0},
         {1, 0, 1, 1, 1}, {0}, 2.0f},
        {"a cell that a standing building holds", {0, 2, 4, 6}, {100, 101, 101, 200, 300, 301}, all, {0}, {}, {0},
         {0, 1, 1, 1, 1}, {0}, 2.0f},
        {"a town past the list", starts, owned, {0, 1, 0}, {1}, {}, {1}, {1, 1, 0, 1, 1}, {1}, 3.0f},
        {"a town far past the list", starts, owned, {0, kMaxInt, 0}, {1}, {}, {1}, {1, 1, 0, 1, 1}, {1}, 3.0f},
        {"a town list shorter than the buildings", starts, owned, {0}, {2}, {}, {2}, {1, 1, 1, 0, 0}, {2}, 3.0f},
    };
    for (const Case& c : cases) {
        test::SimWorld sim;
        MatchWorld&    world = *sim.world;
        TownBuildings  layout;
        for (int32_t i = 0; i < 3; ++i)
            layout.buildings.push_back(townBuilding(10.0f + 12.0f * i, 20.0f, 10.0f, 10.0f, 3.0f, nullptr));
        layout.footprint.assign(64 * 64, 0);
        for (const int32_t cell : owned) layout.footprint[static_cast<size_t>(cell)] = 1;
        layout.cellStart = c.cellStart;
        layout.cells     = c.cells;
        world.storeTownBuildings(layout, true);
        std::vector<uint8_t> other(64 * 64, 0);
        // A second mask raises the chosen cells to 2. Freeing one must bring it down to 1; a
        // building handled twice, or a cell listed twice and lowered twice, would bring it to 0
        // and open ground that something else still holds.
        for (const int32_t cell : c.raised) other[static_cast<size_t>(cell)] = 1;
        world.navGrid.addOccupancyMask(other);
        world.townOfBuilding = c.townOf;
        world.towns          = {Town{.name = "Ashby", .income = 90, .baseIncome = 90, .remainingWorth = 3.0f,
                                     .startWorth = 3.0f}};
        CityState& city = *world.registry.ctx().find<CityState>();
        for (const int32_t i : c.down) city.hitPoints[static_cast<size_t>(i)] = 0.0f;

        // The whole grid is copied before the update and only the five owned cells are replaced by
        // the case's values, so a stray write to another cell fails the comparison too.
        std::vector<int16_t> expected = world.navGrid.occupancy;
        for (size_t k = 0; k < owned.size(); ++k)
            expected[static_cast<size_t>(owned[k])] = static_cast<int16_t>(c.occupancy[k]);
        city.fallen = c.fallen;
        world.updateTownBuildings();

        EXPECT_EQ(world.navGrid.occupancy, expected) << c.name;
        std::vector<int32_t> subjects;
        for (const MatchEvent& e : world.events) subjects.push_back(e.subject);
        EXPECT_EQ(subjects, c.subjects) << c.name;
        EXPECT_FLOAT_EQ(world.towns[0].remainingWorth, c.remaining) << c.name;
        // The list is emptied even when its entries were out of range or named a standing
        // building, so bad entries are not tried again on the next update.
        EXPECT_TRUE(city.fallen.empty()) << c.name;
    }
}

}  // namespace
}  // namespace bkn
