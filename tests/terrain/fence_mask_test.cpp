/*
 * Checks how boundary lines given in metres become a per-cell blocking mask, how such a line is
 * cut into panels, and how an oriented rectangle is sampled. The mask tests share a flat grid of
 * 32 x 24 cells, 2 m a side, so a point at x = 10, z = 11 falls in column 5, row 5. They turn the
 * mask into a set of (column, row) pairs and compare it with cells worked out by hand. One test
 * hands the mask to the grid as dynamic blocks and asks for reachability by movement class.
 */
#include "terrain/fence_mask.h"

#include "defs/map_def.h"
#include "nav_test_terrain.h"
#include "terrain/nav_grid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace bkn {
namespace {

using test::flatTerrain;
using CellSet = std::set<std::pair<int32_t, int32_t>>;

// Leaves the skip flags unset, so the whole line stands unless a test assigns them.
MapBoundary chainLink(std::vector<MapPoint> points, float height = 1.2f) {
    MapBoundary b;
    b.kind   = BoundaryKind::ChainLink;
    b.height = height;
    b.points = std::move(points);
    return b;
}

// The mask is row-major: with width 32, index 165 is column 5 of row 5.
CellSet cellsOf(const std::vector<uint8_t>& mask, int32_t width) {
    CellSet cells;
    for (size_t i = 0; i < mask.size(); ++i)
        if (mask[i]) cells.insert({static_cast<int32_t>(i % width), static_cast<int32_t>(i / width)});
    return cells;
}

// Cells (c0..c1, row).
CellSet rowCells(int32_t c0, int32_t c1, int32_t row) {
    CellSet cells;
    for (int32_t c = c0; c <= c1; ++c) cells.insert({c, row});
    return cells;
}

class FenceMask : public ::testing::Test {
protected:
    void SetUp() override { grid.build(flatTerrain(32, 24), {}); }
    NavGrid grid;
};

// An empty mask means that no boundary qualified, which differs from a full-sized mask with no
// cell set. The height limit is inclusive: 1.0 m draws and 0.9 m does not. A single point makes no
// segment, so it counts as nothing to draw.
TEST_F(FenceMask, DrawsOnlyChainLinkAtLeastOneMetreHigh) {
    MapBoundary hedge = chainLink({{10.0f, 11.0f}, {30.0f, 11.0f}});
    hedge.kind        = BoundaryKind::Fence;
    struct Case {
        const char*              name;
        std::vector<MapBoundary> boundaries;
        CellSet                  cells;
        bool                     empty;
    };
    const Case cases[] = {
        {"none", {}, {}, true},
        {"hedge kind", {hedge}, {}, true},
        {"0.9 m high", {chainLink({{10.0f, 11.0f}, {30.0f, 11.0f}}, 0.9f)}, {}, true},
        {"one point", {chainLink({{10.0f, 11.0f}})}, {}, true},
        {"1.0 m high", {chainLink({{10.0f, 11.0f}, {30.0f, 11.0f}}, 1.0f)}, rowCells(5, 15, 5), false},
        {"two segments",
         {chainLink({{10.0f, 11.0f}, {20.0f, 11.0f}, {20.0f, 17.0f}})},
         [] {
             // The corner cell (10, 5) belongs to both segments; z = 17 ends the second one in row
             // 8.
             CellSet c = rowCells(5, 10, 5);
             c.insert({10, 6});
             c.insert({10, 7});
             c.insert({10, 8});
             return c;
         }(),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> mask = buildFenceMask(c.boundaries, grid);
        EXPECT_EQ(mask.empty(), c.empty);
        if (!c.empty) {
            ASSERT_EQ(mask.size(), 32u * 24u);
            EXPECT_EQ(cellsOf(mask, 32), c.cells);
        }
    }
}

// If two marked cells met only at a corner, a walker moving diagonally could slip between them.
// The line therefore has to step through a shared side each time, which the flood below proves by
// reaching the whole set.
TEST_F(FenceMask, DiagonalLinesAreFourConnected) {
    const std::vector<uint8_t> mask  = buildFenceMask({chainLink({{9.0f, 9.0f}, {41.0f, 37.0f}})}, grid);
    const CellSet              cells = cellsOf(mask, 32);
    ASSERT_TRUE(cells.count({4, 4}));
    ASSERT_TRUE(cells.count({20, 18}));
    // Flood over the four straight neighbours from one end reaches the other.
    CellSet                              seen{{4, 4}};
    std::vector<std::pair<int32_t, int32_t>> stack{{4, 4}};
    while (!stack.empty()) {
        const auto [c, r] = stack.back();
        stack.pop_back();
        const std::pair<int32_t, int32_t> next[4] = {{c + 1, r}, {c - 1, r}, {c, r + 1}, {c, r - 1}};
        for (const auto& n : next)
            if (cells.count(n) && seen.insert(n).second) stack.push_back(n);
    }
    EXPECT_EQ(seen, cells);
}

// A 7 m segment gives 7 / 3 = 2.33, so three panels, and 6.01 m gives three where 6 m gives two. A
// segment of zero length still counts as one panel, while a non-finite end gives zero. The count
// is compared as a double, up to two million panels for 6000 km.
TEST(FencePanels, ASegmentHasTheCeilingOfAThirdOfItsLengthAtLeastOne) {
    struct Case {
        MapPoint a, b;
        double   panels;
    };
    const Case cases[] = {
        {{0.0f, 0.0f}, {7.0f, 0.0f}, 3.0},   {{0.0f, 0.0f}, {2.0f, 0.0f}, 1.0},
        {{0.0f, 0.0f}, {6.0f, 0.0f}, 2.0},   {{0.0f, 0.0f}, {0.0f, 6.01f}, 3.0},
        {{0.0f, 0.0f}, {3.0f, 4.0f}, 2.0},   {{5.0f, 5.0f}, {5.0f, 5.0f}, 1.0},
        {{0.0f, 0.0f}, {INFINITY, 0.0f}, 0.0}, {{NAN, 0.0f}, {1.0f, 0.0f}, 0.0},
        {{-3.0e6f, 0.0f}, {3.0e6f, 0.0f}, 2.0e6},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fencePanelCount(c.a, c.b), c.panels) << c.a.x << "," << c.a.z << " " << c.b.x << "," << c.b.z;
}

TEST_F(FenceMask, SkipsFlattenedPanels) {
    // 24 m in eight 3 m panels; the third and fourth (x from 14 to 20) are down.
    MapBoundary fence   = chainLink({{8.0f, 11.0f}, {32.0f, 11.0f}});
    fence.skip          = {0, 0, 1, 1};
    const CellSet cells = cellsOf(buildFenceMask({fence}, grid), 32);
    // Only columns 8 and 9 open up. Columns 7 and 10 stay blocked because the standing panels end
    // at x = 14 and start again at x = 20, inside those cells.
    CellSet       expected = rowCells(4, 7, 5);
    const CellSet rest     = rowCells(10, 16, 5);
    expected.insert(rest.begin(), rest.end());
    EXPECT_EQ(cells, expected);
}

TEST_F(FenceMask, NumbersPanelsOnFromTheEarlierSegments) {
    // 7 m up x = 20 is three panels, so flags 3 to 5 take the first 9 m of the next segment.
    MapBoundary fence = chainLink({{20.0f, 4.0f}, {20.0f, 11.0f}, {50.0f, 11.0f}});
    fence.skip        = {0, 0, 0, 1, 1, 1};
    // The fallen stretch runs from x = 20 to 29, so the second segment starts again in column 14.
    // Panels past the end of the flag list stand. Cell (10, 5) stays set as the end of the first
    // segment.
    CellSet expected  = rowCells(14, 25, 5);
    for (int32_t row = 2; row <= 5; ++row) expected.insert({10, row});
    EXPECT_EQ(cellsOf(buildFenceMask({fence}, grid), 32), expected);
}

// A segment with an infinite end is dropped whole rather than clipped, so in the last case just
// the stretch between the two finite points is drawn. A line wholly off the map still gives a
// full-sized mask, with no cell set.
TEST_F(FenceMask, PointsFarOffTheMapAreClippedToIt) {
    struct Case {
        const char*           name;
        std::vector<MapPoint> points;
        CellSet               cells;
    };
    const Case cases[] = {
        {"far east", {{10.0f, 11.0f}, {1.0e30f, 11.0f}}, rowCells(5, 31, 5)},
        {"far west", {{1.0e12f, 11.0f}, {-1.0e12f, 11.0f}}, rowCells(0, 31, 5)},
        {"wholly off", {{-1.0e9f, -5.0f}, {1.0e9f, -5.0f}}, {}},
        {"infinite", {{10.0f, 11.0f}, {INFINITY, 11.0f}, {20.0f, 21.0f}, {30.0f, 21.0f}}, rowCells(10, 15, 10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> mask = buildFenceMask({chainLink(c.points)}, grid);
        ASSERT_EQ(mask.size(), 32u * 24u);
        EXPECT_EQ(cellsOf(mask, 32), c.cells);
    }
}

// The fence fills column 15 over the full 48 m depth of the map, so there is no way round it. The
// same mask must stop infantry and leave ground vehicles a path.
TEST_F(FenceMask, InfantryCannotCrossTheFenceVehiclesIgnore) {
    grid.setDynamicBlocks(buildFenceMask({chainLink({{30.0f, 0.0f}, {30.0f, 48.0f}})}, grid));
    ASSERT_TRUE(grid.class4Enabled);
    EXPECT_FALSE(grid.canReach({10.0f, 20.0f}, {50.0f, 20.0f}, 1.0f, MoveInfantry));
    EXPECT_TRUE(grid.canReach({10.0f, 20.0f}, {50.0f, 20.0f}, 1.0f, MoveGround));
}

// Samples include the edges: 2 x 2 m gives 3 by 3 points and 4 x 2 m gives 5 by 3. Tiny positive
// sides still give two points each, hence 4. A side that is zero, negative or absurdly large gives
// no points at all.
TEST(OrientedRect, SamplesAboutOneMetreApart) {
    struct Case {
        float  width, depth, yaw;
        size_t count;
    };
    const Case cases[] = {
        {2.0f, 2.0f, 0.0f, 9},  {4.0f, 2.0f, 0.5f, 15}, {1.0f, 1.0f, 0.0f, 9},  {0.0f, 2.0f, 0.0f, 0},
        {-1.0f, 2.0f, 0.0f, 0}, {1.0e-30f, 1.0e-30f, 0.0f, 4}, {1.0e30f, 2.0f, 0.0f, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sampleOrientedRect({5.0f, 5.0f}, c.width, c.depth, c.yaw).size(), c.count) << c.width;

    // Quarter turn: h runs along -z, u along -x.
    const std::vector<glm::vec2> points = sampleOrientedRect({10.0f, 20.0f}, 2.0f, 2.0f, 1.5707964f);
    ASSERT_EQ(points.size(), 9u);
    EXPECT_NEAR(points[0].x, 11.0f, 1e-5f);  // h = -1, u = -1
    EXPECT_NEAR(points[0].y, 21.0f, 1e-5f);
}

}  // namespace
}  // namespace bkn
