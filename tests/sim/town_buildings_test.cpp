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

}  // namespace
}  // namespace bkn
