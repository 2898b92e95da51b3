/*
 * Exercises a NavGrid's occupancy counters on flat ground: stamping and releasing rectangles,
 * building footprints and masks, and giving infantry layers of its own. Each test builds a fresh
 * grid through openGrid, edits it, and reads the outcome through occupiedCells, extentOf, the
 * blocking queries or the grid's raw layers. Cells are 2 m wide here, so world coordinate 41 is
 * the centre of cell 20, and raw layers are indexed by row * width + col. Stamps are counted, so a
 * cell stamped twice needs two releases before it is free.
 */
#include "terrain/nav_grid.h"

#include "data/building_def.h"
#include "nav_test_terrain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace bkn {
namespace {

using test::flatTerrain;

// Radians in one degree, pi / 180: the tables below list degrees, stampFootprint takes radians.
constexpr float kDegrees = 0.017453292f;

NavGrid openGrid(int32_t width = 40, int32_t depth = 40) {
    NavGrid grid;
    grid.build(flatTerrain(width, depth), {});
    return grid;
}

// The occupied cells as (col, row) pairs.
std::set<std::pair<int32_t, int32_t>> occupiedCells(const NavGrid& grid) {
    std::set<std::pair<int32_t, int32_t>> cells;
    for (int32_t r = 0; r < grid.depth; ++r)
        for (int32_t c = 0; c < grid.width; ++c)
            if (grid.isCellOccupied({c, r})) cells.insert({c, r});
    return cells;
}

// Column and row extents of the occupied cells.
struct Extent {
    int32_t minCol, maxCol, minRow, maxRow;
};
Extent extentOf(const NavGrid& grid) {
    // The starting values lie outside the grid on purpose: with no occupied cell the result keeps
    // a minimum of 1 << 30 and a maximum of -1, which matches no expected extent.
    Extent e{1 << 30, -1, 1 << 30, -1};
    for (const auto& [c, r] : occupiedCells(grid)) {
        e.minCol = std::min(e.minCol, c);
        e.maxCol = std::max(e.maxCol, c);
        e.minRow = std::min(e.minRow, r);
        e.maxRow = std::max(e.maxRow, r);
    }
    return e;
}

TEST(NavOccupancy, AxisAlignedRectanglesStayOffTheNeighbours) {
    struct Case {
        glm::vec2 centre, size;
        Extent    cells;
    };
    // The first two rectangles end exactly on cell lines. The first spans x 38 to 42, so it owns
    // columns 19 and 20, while 18 and 21 merely touch its edges and must stay free.
    const Case cases[] = {
        {{40.0f, 41.0f}, {4.0f, 2.0f}, {19, 20, 20, 20}},  // 4 m on a cell line: 2 cells
        {{41.0f, 41.0f}, {6.0f, 6.0f}, {19, 21, 19, 21}},  // 6 m on a cell centre: 3 cells
        {{-100.0f, 41.0f}, {4.0f, 2.0f}, {0, 0, 20, 20}},  // off the map: the edge cell
    };
    for (const Case& c : cases) {
        NavGrid grid = openGrid();
        grid.addOccupancyRect(c.centre, c.size, 1);
        const Extent e = extentOf(grid);
        EXPECT_EQ(e.minCol, c.cells.minCol);
        EXPECT_EQ(e.maxCol, c.cells.maxCol);
        EXPECT_EQ(e.minRow, c.cells.minRow);
        EXPECT_EQ(e.maxRow, c.cells.maxRow);
    }
}

TEST(NavOccupancy, FootprintsSwapWidthAndDepthPastThirtyDegrees) {
    BuildingDef depot;
    depot.Size = {4.0f, 6.0f};
    // A 4 m side covers 2 cells when centred on a cell line, a 6 m side 3 when centred on a cell centre.
    const glm::vec2 upright{40.0f, 41.0f}, turned{41.0f, 40.0f};
    struct Case {
        float     degrees;
        glm::vec2 centre;
        int32_t   across, deep;  // cells
    };
    // Once turned, the 6 m side lies across: centred on x = 41 it spans 38 to 44, columns 19 to
    // 21, and the 4 m side centred on z = 40 spans 38 to 42, rows 19 and 20. A half turn counts as
    // upright again.
    const Case cases[] = {{0.0f, upright, 2, 3},
                          {30.0f, upright, 2, 3},
                          {60.0f, turned, 3, 2},
                          {90.0f, turned, 3, 2},
                          {180.0f, upright, 2, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degrees);
        NavGrid grid = openGrid();
        grid.stampFootprint(depot, c.centre, c.degrees * kDegrees, 1);
        const Extent e = extentOf(grid);
        EXPECT_EQ(e.maxCol - e.minCol + 1, c.across);
        EXPECT_EQ(e.maxRow - e.minRow + 1, c.deep);
        // Extents alone would accept a footprint with holes, so the cells are counted too: 2 * 3 =
        // 6 in every case.
        EXPECT_EQ(occupiedCells(grid).size(), static_cast<size_t>(c.across * c.deep));
        grid.stampFootprint(depot, c.centre, c.degrees * kDegrees, -1);
        EXPECT_TRUE(occupiedCells(grid).empty());
        // Every case covers cell (20, 20), so this shows that the blocked state follows the
        // counters back down.
        EXPECT_FALSE(grid.isBlocked({20, 20}, MoveGround));
    }
}

TEST(NavOccupancy, TurnedFreeTurnFootprintCoversOnlyCellsInsideItsRectangle) {
    BuildingDef yard;
    yard.Size     = {8.0f, 4.0f};
    // With this flag the footprint keeps its real angle instead of becoming an upright or swapped
    // rectangle.
    yard.FreeTurn = true;
    NavGrid grid  = openGrid();
    grid.stampFootprint(yard, {41.0f, 41.0f}, 45.0f * kDegrees, 1);
    // Cell centres are at offsets that are multiples of 2 m from the centre (41, 41);
    // covered: |c·dx - s·dz| <= 4.5 and |c·dz + s·dx| <= 2.5.
    const float c = std::cos(45.0f * kDegrees), s = std::sin(45.0f * kDegrees);
    size_t      expected = 0;
    for (int32_t dy = -4; dy <= 4; ++dy) {
        for (int32_t dx = -4; dx <= 4; ++dx) {
            const float ox = 2.0f * dx, oz = 2.0f * dy;
            // Turns the offset into the rectangle's own axes and compares it with the half sizes 4
            // and 2 plus a 0.5 m margin. At 45 degrees this comes down to |dx - dy| <= 3 and |dx +
            // dy| <= 1, which holds for 11 cells.
            const bool  in = std::fabs(c * ox - s * oz) <= 4.5f && std::fabs(c * oz + s * ox) <= 2.5f;
            expected += in;
            EXPECT_EQ(grid.isCellOccupied({20 + dx, 20 + dy}), in) << dx << "," << dy;
        }
    }
    // The loop looks only 4 cells each way; an equal total shows that nothing further out was
    // marked.
    EXPECT_EQ(occupiedCells(grid).size(), expected);
    // The bounding box's corners are left free.
    EXPECT_FALSE(grid.isCellOccupied({17, 17}));
    EXPECT_TRUE(grid.isCellOccupied({20, 20}));
    // One step along the long side: offset (2, -2) gives 2.83 along it and 0 across.
    EXPECT_TRUE(grid.isCellOccupied({21, 19}));
    grid.stampFootprint(yard, {41.0f, 41.0f}, 45.0f * kDegrees, -1);
    EXPECT_TRUE(occupiedCells(grid).empty());
}

TEST(NavOccupancy, CountersAddUpAndNeverGoBelowZeroOnRelease) {
    BuildingDef hut;
    hut.Size     = {2.0f, 2.0f};
    NavGrid grid = openGrid();
    // The hut spans 20 to 22 m both ways, which is cell (10, 10) alone. Two stamps raise its
    // counter to 2 and one release leaves 1, which still blocks.
    grid.stampFootprint(hut, {21.0f, 21.0f}, 0.0f, 1);
    grid.stampFootprint(hut, {21.0f, 21.0f}, 0.0f, 1);
    grid.stampFootprint(hut, {21.0f, 21.0f}, 0.0f, -1);
    EXPECT_TRUE(grid.isBlocked({10, 10}, MoveGround));
    grid.stampFootprint(hut, {21.0f, 21.0f}, 0.0f, -1);
    EXPECT_FALSE(grid.isBlocked({10, 10}, MoveGround));

    // Releasing a free cell lowers nothing and refreshes nothing: a planted mark survives.
    grid.classes[0].clearanceBlocked[10 * 40 + 10] = 1;
    // Index 410 has a counter of 0, and -5 and 1600 lie outside the valid range 0 to 1599, so none
    // of the three may change anything.
    grid.releaseCells({10 * 40 + 10, -5, 40 * 40});
    EXPECT_EQ(grid.occupancy[10 * 40 + 10], 0);
    EXPECT_EQ(grid.classes[0].clearanceBlocked[10 * 40 + 10], 1);

    grid.addOccupancyRect({21.0f, 21.0f}, {2.0f, 2.0f}, 1);
    // The same index twice: the first entry lowers the counter from 1 to 0, the second must leave
    // it there.
    grid.releaseCells({10 * 40 + 10, 10 * 40 + 10});
    EXPECT_EQ(grid.occupancy[10 * 40 + 10], 0);
    EXPECT_FALSE(grid.isBlocked({10, 10}, MoveGround));

    EXPECT_FALSE(grid.isCellOccupied({-1, 3}));
    EXPECT_FALSE(grid.isCellOccupied({3, 40}));
}

TEST(NavOccupancy, MasksAddAndSwapOneLayer) {
    NavGrid              grid = openGrid();
    std::vector<uint8_t> first(40 * 40, 0), second(40 * 40, 0);
    first[10 * 40 + 10]  = 1;
    first[10 * 40 + 11]  = 1;
    second[10 * 40 + 11] = 1;
    second[30 * 40 + 30] = 1;

    grid.addOccupancyMask(std::vector<uint8_t>(7, 1));  // wrong size: ignored
    EXPECT_TRUE(occupiedCells(grid).empty());
    grid.addOccupancyMask(first);
    EXPECT_EQ(occupiedCells(grid), (std::set<std::pair<int32_t, int32_t>>{{10, 10}, {11, 10}}));

    // Cell (11, 10) is in both masks and has to stay occupied, while (10, 10) is given up and (30,
    // 30) gained.
    grid.swapBlockMask(first, second);
    EXPECT_EQ(occupiedCells(grid), (std::set<std::pair<int32_t, int32_t>>{{11, 10}, {30, 30}}));
    EXPECT_TRUE(grid.isBlocked({30, 30}, MoveGround));
    EXPECT_FALSE(grid.isBlocked({10, 10}, MoveGround));

    grid.swapBlockMask(second, {});  // an empty mask is all clear
    EXPECT_TRUE(occupiedCells(grid).empty());
    grid.swapBlockMask(second, {});  // never below zero
    EXPECT_EQ(grid.occupancy[30 * 40 + 30], 0);
    grid.swapBlockMask({}, std::vector<uint8_t>(5, 1));  // wrong size: ignored
    EXPECT_TRUE(occupiedCells(grid).empty());
}

TEST(NavOccupancy, DynamicBlocksGiveInfantryTheirOwnLayers) {
    NavGrid              grid = openGrid();
    std::vector<uint8_t> fence(40 * 40, 0);
    // A full column without a gap, x 40 to 42, which cuts the map in two for whoever it blocks.
    for (int32_t r = 0; r < 40; ++r) fence[r * 40 + 20] = 1;

    grid.setDynamicBlocks(std::vector<uint8_t>(40 * 40, 0));  // all zero while disabled: nothing
    EXPECT_FALSE(grid.class4Enabled);

    grid.setDynamicBlocks(fence);
    ASSERT_TRUE(grid.class4Enabled);
    EXPECT_TRUE(grid.isBlocked({20, 10}, MoveInfantry));
    EXPECT_FALSE(grid.isBlocked({20, 10}, MoveGround));
    EXPECT_FALSE(grid.canReach({10.0f, 20.0f}, {70.0f, 20.0f}, 1.0f, MoveInfantry));
    EXPECT_TRUE(grid.canReach({10.0f, 20.0f}, {70.0f, 20.0f}, 1.0f, MoveGround));
    // The fence closes cells to infantry without lowering passableCount, so that count does not
    // tell how many cells infantry can enter now.
    EXPECT_EQ(grid.classes[4].passableCount, grid.classes[0].passableCount);

    // The same mask again refreshes nothing: a planted mark survives.
    grid.classes[4].clearanceBlocked[5 * 40 + 5] = 1;
    grid.setDynamicBlocks(fence);
    EXPECT_EQ(grid.classes[4].clearanceBlocked[5 * 40 + 5], 1);
    // Taken out by hand, because the next change refreshes only its own sectors and would not
    // clear a mark at (5, 5).
    grid.classes[4].clearanceBlocked[5 * 40 + 5] = 0;

    // A changed mask refreshes the changed sectors only.
    fence[12 * 40 + 20] = 0;
    grid.setDynamicBlocks(fence);
    EXPECT_FALSE(grid.isBlocked({20, 12}, MoveInfantry));
    EXPECT_TRUE(grid.canReach({10.0f, 20.0f}, {70.0f, 20.0f}, 1.0f, MoveInfantry));

    // Footprints block infantry too, and ground edits reach its terrain layer.
    grid.addOccupancyRect({61.0f, 61.0f}, {2.0f, 2.0f}, 1);
    EXPECT_TRUE(grid.isBlocked({30, 30}, MoveInfantry));

    // An all-zero mask turns infantry back into the ground class.
    grid.setDynamicBlocks(std::vector<uint8_t>(40 * 40, 0));
    EXPECT_FALSE(grid.class4Enabled);
    EXPECT_TRUE(grid.dynamicMask.empty());
    // The entry keeps its class number even while its own layers are switched off.
    EXPECT_EQ(grid.classes[4].moveClass, 4);
    for (int32_t r = 0; r < 40; ++r)
        for (int32_t c = 0; c < 40; ++c)
            EXPECT_EQ(grid.isBlocked({c, r}, MoveInfantry), grid.isBlocked({c, r}, MoveGround));
    EXPECT_TRUE(grid.canReach({10.0f, 20.0f}, {70.0f, 20.0f}, 1.0f, MoveInfantry));
}

TEST(NavOccupancy, CountersSaturateInsteadOfWrapping) {
    NavGrid grid = openGrid(16, 16);
    // The sum would be 60000; the counter has to stop at 32767, since a wrapped 16-bit value would
    // turn negative and the cell would look free.
    for (int i = 0; i < 3; ++i) grid.addOccupancyRect({17.0f, 17.0f}, {2.0f, 2.0f}, 20000);
    EXPECT_EQ(grid.occupancy[8 * 16 + 8], 32767);
    EXPECT_TRUE(grid.isCellOccupied({8, 8}));
    grid.addOccupancyRect({std::nanf(""), 17.0f}, {2.0f, 2.0f}, 1);  // ignored
    grid.addOccupancyRotated({17.0f, 17.0f}, {2.0f, 2.0f}, std::nanf(""), 1, 0.5f);
    EXPECT_EQ(occupiedCells(grid).size(), 1u);
}

}  // namespace
}  // namespace bkn
