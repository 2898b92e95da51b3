// Installing a town layout: the world's building list, its navigation
// occupancy and the destructible-building state; the standing building at a point.

#include "sim_fixture.h"

#include <gtest/gtest.h>

namespace bkn {
namespace {

TownBuilding townBuilding(float x, float z, float width, float depth, float eaves, const PlotDef* plot) {
    TownBuilding b;
    b.x = x, b.z = z, b.width = width, b.depth = depth, b.eaves = eaves, b.roof = 2.0f, b.base = 1.0f;
    b.plot = plot;
    return b;
}

// Two buildings on a 64-cell map: the first owns cells 10 and 11, the second 11 and 12.
TownBuildings twoBuildings(const PlotDef* plot) {
    TownBuildings layout;
    layout.buildings = {townBuilding(21.0f, 1.0f, 10.0f, 8.0f, 12.0f, plot), townBuilding(25.0f, 1.0f, 10.0f, 8.0f, 3.0f, nullptr)};
    layout.footprint.assign(64 * 64, 0);
    layout.footprint[10] = layout.footprint[11] = layout.footprint[12] = 1;
    layout.cellStart = {0, 2, 4};
    layout.cells     = {10, 11, 11, 12};
    return layout;
}

TEST(TownBuildingStore, BuildingsHitPointsAndCells) {
    test::SimWorld sim;
    PlotDef&       plot = sim.rules.town.plots.add("Flats");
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
    EXPECT_EQ(city->cellBuilding[13], -1);
    EXPECT_TRUE(city->fallen.empty());
    EXPECT_FLOAT_EQ(city->boxes[0].halfLength, 5.0f);
    EXPECT_FLOAT_EQ(city->boxes[0].halfWidth, 4.0f);
    EXPECT_FLOAT_EQ(city->boxes[0].top, 1.0f + 12.0f + 1.0f);
    EXPECT_EQ(world.navGrid.occupancy[11], 1);
    EXPECT_EQ(world.navGrid.occupancy[13], 0);

    // Storing again replaces the state; without the flag the occupancy stays.
    world.storeTownBuildings(TownBuildings{}, true);
    EXPECT_TRUE(world.townBuildings.empty());
    EXPECT_TRUE(world.registry.ctx().find<CityState>()->hitPoints.empty());
    world.storeTownBuildings(twoBuildings(nullptr), false);
    EXPECT_EQ(world.navGrid.occupancy[11], 1);
}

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
    layout.footprint.assign(64 * 64, 0);
    layout.cellStart = {0, 1, 3, 4};
    layout.cells     = {64 + 10, 10, 11, 12};
    world.storeTownBuildings(layout, true);
    CityState& city = *world.registry.ctx().find<CityState>();

    struct Case {
        const char*          name;
        float                x, z, radius;
        float                fallenHitPoints;  // given to building 1 first
        std::vector<int32_t> expected;
    };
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
        EXPECT_NEAR(city.distanceToBuilding(0, c.p), c.distance, 1e-5f) << c.name;
    }
    EXPECT_EQ(city.distanceToBuilding(5, {21.0f, 5.0f, 1.0f}), 1e30f) << "no such building";
}

}  // namespace
}  // namespace bkn
