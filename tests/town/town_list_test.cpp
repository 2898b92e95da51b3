// Town buildings from an explicit list: ground, cells and City lines.

#include "town_fixture.h"

#include "town/town_list.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace bkn {
namespace {

TownBuilding building(float x, float z, float width, float depth, float yaw = 0.0f, float eaves = 6.0f) {
    TownBuilding b;
    b.x = x, b.z = z, b.width = width, b.depth = depth, b.yaw = yaw, b.eaves = eaves;
    return b;
}

// Every cell owned once, the footprint exactly the owned cells, offsets in order.
void expectConsistent(const TownBuildings& t) {
    ASSERT_EQ(t.cellStart.size(), t.buildings.size() + 1);
    EXPECT_EQ(t.cellStart.front(), 0);
    EXPECT_EQ(t.cellStart.back(), static_cast<int32_t>(t.cells.size()));
    EXPECT_TRUE(std::is_sorted(t.cellStart.begin(), t.cellStart.end()));
    std::vector<uint8_t> seen(t.footprint.size(), 0);
    for (const int32_t cell : t.cells) {
        ASSERT_GE(cell, 0);
        ASSERT_LT(static_cast<size_t>(cell), seen.size());
        EXPECT_EQ(seen[cell], 0) << cell;
        seen[cell] = 1;
    }
    EXPECT_EQ(seen, t.footprint);
}

TEST(TownList, EmptyListGivesAnEmptyLayoutOfTheGroundsSize) {
    const TownBuildings t = townBuildingsFromList(test::townGround(20, 10), {});
    EXPECT_TRUE(t.buildings.empty());
    EXPECT_EQ(t.footprint, std::vector<uint8_t>(200, 0));
    EXPECT_EQ(t.cellStart, std::vector<int32_t>{0});
    EXPECT_TRUE(t.cells.empty());
}

TEST(TownList, CellsAreClaimedOnceAndClampedToTheMap) {
    const Terrain ground = test::townGround(20, 20);
    // A 4 x 4 m building at (10, 10) covers cells 4..5 by 4..5 and touches 6.
    const TownBuildings t = townBuildingsFromList(
        ground, {building(10.0f, 10.0f, 4.0f, 4.0f), building(13.0f, 13.0f, 4.0f, 4.0f), building(1.0f, 39.5f, 6.0f, 4.0f)});
    expectConsistent(t);
    ASSERT_EQ(t.buildings.size(), 3u);
    EXPECT_EQ(t.cellStart[1], 9);
    // The second overlaps the first and owns only the cells left over.
    EXPECT_EQ(t.cellStart[2] - t.cellStart[1], 5);
    // The third runs off the map's corner and owns the edge cells its samples clamp to.
    for (int32_t k = t.cellStart[2]; k < t.cellStart[3]; ++k) {
        EXPECT_LE(t.cells[k] % 20, 2);
        EXPECT_GE(t.cells[k] / 20, 18);
    }
}

TEST(TownList, ASlopeLowersTheBaseAndRaisesTheEaves) {
    Terrain ground = test::townGround(20, 20);
    for (int32_t row = 0; row <= 20; ++row)
        for (int32_t col = 0; col <= 20; ++col) ground.heights[ground.vertexIndex(col, row)] = 0.5f * col;
    // Turned a quarter: its 10 m width runs along z, its 4 m depth along x (8..12 m).
    const TownBuildings t = townBuildingsFromList(ground, {building(10.0f, 20.0f, 10.0f, 4.0f, 1.5707964f)});
    ASSERT_EQ(t.buildings.size(), 1u);
    EXPECT_NEAR(t.buildings[0].base, 2.0f, 1e-4f);
    EXPECT_NEAR(t.buildings[0].eaves, 6.0f + 1.0f, 1e-4f);
}

TEST(TownList, ALargeBuildingIsSampledInCountedSteps) {
    // 500 m by 500 m, the most a City line may give: 501 x 501 samples, and it ends.
    const TownBuildings t = townBuildingsFromList(test::townGround(300, 300), {building(300.0f, 300.0f, 500.0f, 500.0f)});
    expectConsistent(t);
    EXPECT_EQ(t.cells.size(), 251u * 251u);
}

TEST(TownList, CityLinesBecomeBuildings) {
    TownSettings settings;
    test::addZone(settings, "Houses", 1);
    PlotDef& plot    = test::addPlot(settings, "Terrace", 1);
    plot.roofColours = {{0.3f, 0.1f, 0.1f}};
    MapCity known;
    known.plot = "terrace", known.x = 40.0f, known.z = 30.0f, known.frontage = 12.0f, known.depth = 9.0f;
    known.heading = 0.5f, known.eaves = 7.0f, known.roof = 3.0f, known.color = 9, known.roofColor = 4, known.style = 2;
    MapCity unknown = known;
    unknown.plot    = "Castle";
    const std::vector<TownBuilding> list = townBuildingsOfCities({unknown, known}, settings);
    ASSERT_EQ(list.size(), 1u);
    const TownBuilding& b = list[0];
    EXPECT_EQ(b.plot, &plot);
    EXPECT_FLOAT_EQ(b.x, 40.0f);
    EXPECT_FLOAT_EQ(b.width, 12.0f);
    EXPECT_FLOAT_EQ(b.depth, 9.0f);
    EXPECT_FLOAT_EQ(b.yaw, 0.5f);
    EXPECT_FLOAT_EQ(b.eaves, 7.0f);
    EXPECT_FLOAT_EQ(b.roof, 3.0f);
    EXPECT_EQ(b.colour, 2);  // three colours
    EXPECT_EQ(b.roofColour, 0);
    EXPECT_EQ(b.style, 2);
}

}  // namespace
}  // namespace bkn
