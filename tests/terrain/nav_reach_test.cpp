#include "terrain/nav_grid.h"

#include "data/building_def.h"
#include "nav_test_terrain.h"
#include "terrain/terrain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

namespace bkn {
namespace {

using test::flatTerrain;
using test::gridFromPicture;
using test::openPicture;
using test::setGround;
using test::setWater;

// A diagonal line of blocked cells from (4, 20) up to (20, 4) that touch only at corners.
std::vector<std::string> diagonalWall() {
    std::vector<std::string> picture = openPicture(32, 32);
    for (int32_t i = 0; i <= 16; ++i) picture[20 - i][4 + i] = '#';
    // Close the ends against the edge ring.
    for (int32_t c = 2; c <= 4; ++c) picture[20][c] = '#';
    for (int32_t r = 2; r <= 4; ++r) picture[r][20] = '#';
    return picture;
}

TEST(NavReach, NearestPassablePoint) {
    NavGrid grid;
    grid.build(flatTerrain(32, 32), {.groundClearance = 2.0f, .deepWaterClearance = 0.0f});  // clearance 1 cell
    BuildingDef hut;
    hut.Size = {6.0f, 6.0f};
    grid.stampFootprint(hut, {33.0f, 33.0f}, 0.0f, 1);  // cells 15..17, clearance margin 14..18

    struct Case {
        glm::vec2 point;
        glm::vec2 expected;
    };
    const Case cases[] = {
        {{21.3f, 40.7f}, {21.3f, 40.7f}},  // passable: unchanged, not moved to the centre
        {{33.0f, 33.0f}, {33.0f, 27.0f}},  // cell (16, 16): of the ring-3 ties the first met, (16, 13), wins
        {{29.5f, 33.0f}, {27.0f, 33.0f}},  // cell (14, 16) in the margin: (13, 16) is nearest
        {{-40.0f, 33.0f}, {7.0f, 33.0f}},  // off the map: from edge cell (0, 16) to (3, 16)
    };
    for (const Case& c : cases) {
        const glm::vec2 p = grid.nearestPassable(c.point, MoveGround);
        EXPECT_EQ(p.x, c.expected.x) << c.point.x << "," << c.point.y;
        EXPECT_EQ(p.y, c.expected.y) << c.point.x << "," << c.point.y;
    }
    // A class without any passable cell gets the point back.
    const glm::vec2 ship = grid.nearestPassable({33.0f, 33.0f}, MoveShip);
    EXPECT_EQ(ship.x, 33.0f);
    EXPECT_EQ(ship.y, 33.0f);
}

TEST(NavReach, CanReachNeedsTheGoalWithinTheSnapDistance) {
    Terrain terrain = flatTerrain(48, 48);
    setGround(terrain, 16, 16, 32, 32, -4.0f);
    setWater(terrain, 15, 15, 33, 33, 0.0f);
    NavGrid grid;
    grid.build(terrain, {});
    const glm::vec2 lakeMiddle{48.0f, 48.0f};  // about 19 m from the nearest dry cell centre
    struct Case {
        glm::vec2 from, to;
        float     snap;
        MoveClass moveClass;
        bool      expected;
    };
    const Case cases[] = {
        {{10.0f, 10.0f}, lakeMiddle, 10.0f, MoveGround, false},
        {{10.0f, 10.0f}, lakeMiddle, 20.0f, MoveGround, true},
        {{10.0f, 10.0f}, {80.0f, 80.0f}, 0.1f, MoveGround, true},
        {{40.0f, 40.0f}, lakeMiddle, 0.1f, MoveShip, true},
        {{10.0f, 10.0f}, lakeMiddle, 1.0f, MoveAmphibious, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(grid.canReach(c.from, c.to, c.snap, c.moveClass), c.expected) << c.snap << " class " << int{c.moveClass};
}

// Structures round a point push its nearest passable cell away but do not part the land;
// water does, and so does a point too far out in it.
TEST(NavReach, OverTheBareTerrainOnlyWaterParts) {
    struct Case {
        const char* name;
        bool        channel;     // deep water right across x = 60..68 m
        glm::vec2   to;
        float       snap;
        bool        canReach;    // with the structures
        bool        overTerrain;
    };
    const float     nan    = std::numeric_limits<float>::quiet_NaN();
    const glm::vec2 ringed = {100.0f, 100.0f};  // in a 64 m square of footprints
    const Case      cases[] = {
        {"open ground", false, {100.0f, 20.0f}, 30.0f, true, true},
        {"ringed by structures", false, ringed, 30.0f, false, true},
        {"ringed, beyond the water", true, ringed, 30.0f, false, false},
        {"open, beyond the water", true, {100.0f, 20.0f}, 30.0f, false, false},
        {"a snap of nothing", false, ringed, nan, false, false},
        {"a snap of zero", false, {100.0f, 20.0f}, 0.0f, false, false},
        {"off the map, within the snap", false, {-10.0f, 20.0f}, 30.0f, true, true},
    };
    for (const Case& c : cases) {
        Terrain terrain = flatTerrain(64, 64);
        if (c.channel) {
            setGround(terrain, 30, 0, 34, 64, -4.0f);
            setWater(terrain, 29, 0, 35, 64, 0.0f);
        }
        NavGrid grid;
        grid.build(terrain, {});
        grid.addOccupancyRect(ringed, {64.0f, 64.0f}, 1);
        const glm::vec2 from{20.0f, 20.0f};
        EXPECT_EQ(grid.canReach(from, c.to, c.snap, MoveGround), c.canReach) << c.name;
        EXPECT_EQ(grid.canReachOverTerrain(from, c.to, c.snap, MoveGround), c.overTerrain) << c.name;
        EXPECT_EQ(grid.canReachOverTerrain(c.to, from, c.snap, MoveGround), c.overTerrain) << c.name << ", reversed";
    }
}

TEST(NavReach, NoCornerCuttingInMasksCostsAndComponents) {
    NavGrid         grid = gridFromPicture(diagonalWall());
    const glm::vec2 inside  = grid.cellCentre({6, 6});
    const glm::vec2 outside = grid.cellCentre({25, 25});
    EXPECT_FALSE(grid.canReach(inside, outside, 1.0f, MoveGround));

    std::vector<uint8_t> mask;
    grid.reachableMask(mask, {inside}, MoveGround);
    EXPECT_EQ(mask[6 * 32 + 6], 1);
    EXPECT_EQ(mask[25 * 32 + 25], 0);
    EXPECT_EQ(mask[12 * 32 + 13], 0);  // just past the wall

    std::vector<int32_t> costs;
    grid.travelCostsFrom(costs, inside, MoveGround);
    EXPECT_EQ(costs[6 * 32 + 6], 0);
    EXPECT_EQ(costs[25 * 32 + 25], -1);
    EXPECT_EQ(costs[12 * 32 + 13], -1);

    // Both sides together.
    grid.reachableMask(mask, {inside, outside}, MoveGround);
    EXPECT_EQ(mask[25 * 32 + 25], 1);
    EXPECT_EQ(mask[0], 0);
}

TEST(NavReach, TravelCostsAreTenStraightAndFourteenDiagonal) {
    const NavGrid        grid = gridFromPicture(openPicture(24, 24));
    std::vector<int32_t> costs;
    grid.travelCostsFrom(costs, grid.cellCentre({10, 10}), MoveGround);
    struct Case {
        int32_t col, row, cost;
    };
    const Case cases[] = {{10, 10, 0},  {11, 10, 10}, {10, 9, 10}, {11, 11, 14}, {9, 9, 14},
                          {12, 10, 20}, {12, 11, 24}, {13, 13, 42}, {0, 0, -1},  {21, 10, 110}};
    for (const Case& c : cases) EXPECT_EQ(costs[c.row * 24 + c.col], c.cost) << c.col << "," << c.row;

    // A blocked source: every cost is -1.
    NavGrid water;
    water.build(flatTerrain(24, 24), {});
    water.travelCostsFrom(costs, {20.0f, 20.0f}, MoveShip);
    EXPECT_EQ(std::count(costs.begin(), costs.end(), -1), 24 * 24);
}

TEST(NavReach, CutOffPocketsAddTheWaterShipsReachFromTheLand) {
    // Land everywhere; one lake at the start, another walled off by a ridge of steep ground
    // from the land the start reaches.
    Terrain terrain = flatTerrain(64, 48);
    setGround(terrain, 10, 10, 20, 20, -4.0f);
    setWater(terrain, 9, 9, 21, 21, 0.0f);
    setGround(terrain, 44, 10, 54, 20, -4.0f);
    setWater(terrain, 43, 9, 55, 21, 0.0f);
    setGround(terrain, 36, 0, 37, 48, 40.0f);  // a cliff wall across the map
    NavGrid grid;
    grid.build(terrain, {});
    ASSERT_FALSE(grid.isBlocked({15, 15}, MoveShip));
    ASSERT_FALSE(grid.isBlocked({49, 15}, MoveShip));

    std::vector<uint8_t> mask;
    grid.findCutOffPockets(mask, {{10.0f, 60.0f}});
    EXPECT_EQ(mask[30 * 64 + 5], 1);   // land of the start
    EXPECT_EQ(mask[15 * 64 + 15], 1);  // the near lake's water
    EXPECT_EQ(mask[15 * 64 + 49], 0);  // the far lake
    EXPECT_EQ(mask[30 * 64 + 50], 0);  // land beyond the wall
}

}  // namespace
}  // namespace bkn
