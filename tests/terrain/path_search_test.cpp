#include "terrain/nav_grid.h"
#include "terrain/nav_grid_local.h"

#include "nav_test_terrain.h"
#include "terrain/terrain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace bkn {
namespace {

using test::flatTerrain;
using test::gridFromPicture;
using test::openPicture;
using test::setGround;
using test::setWater;

// Cells of the last cell search, goal first, read back through the parents.
std::vector<NavCell> lastCellPath(const NavGrid& grid, NavCell goal) {
    std::vector<NavCell> cells;
    const std::vector<SearchNode>& nodes = grid.searchScratch->cellSearch;
    if (nodes.empty()) return cells;
    for (int32_t i = goal.row * grid.width + goal.col; i != -1; i = nodes[i].parent)
        cells.push_back({i % grid.width, i / grid.width});
    return cells;
}

TEST(PathSearch, OpenFieldGivesTheGoal) {
    NavGrid                grid = gridFromPicture(openPicture(40, 40));
    std::vector<glm::vec2> path;
    bool                   partial = true;
    grid.findPath(path, {10.0f, 10.0f}, {60.3f, 51.1f}, MoveGround, &partial, 3.0f);
    ASSERT_EQ(path.size(), 1u);
    EXPECT_EQ(path[0].x, 60.3f);
    EXPECT_EQ(path[0].y, 51.1f);
    EXPECT_FALSE(partial);
    EXPECT_EQ(grid.expandedNodes, 0);
}

TEST(PathSearch, UnreachableGoalsEndAtTheNearestReachableCell) {
    // A walled box with open ground inside it, and a solid block.
    std::vector<std::string> picture = openPicture(64, 48);
    for (int32_t i = 20; i <= 30; ++i) {
        picture[i][30] = picture[i][40] = '#';
        picture[20][i + 10] = picture[30][i + 10] = '#';
    }
    for (int32_t r = 36; r <= 42; ++r)
        for (int32_t c = 10; c <= 20; ++c) picture[r][c] = '#';
    NavGrid grid = gridFromPicture(picture);

    struct Case {
        const char* name;
        glm::vec2   start;
        glm::vec2   goal;
        glm::vec2   last;
    };
    const Case cases[] = {
        {"island in the box", grid.cellCentre({5, 25}), grid.cellCentre({35, 25}), grid.cellCentre({29, 25})},
        {"inside the block", grid.cellCentre({5, 25}), grid.cellCentre({15, 41}), grid.cellCentre({15, 43})},
        // Already in the nearest reachable cell: the cell path has one point, and the
        // island's point beyond the wall must not come back.
        {"standing at the nearest cell", {58.3f, 51.7f}, grid.cellCentre({35, 25}), grid.cellCentre({29, 25})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<glm::vec2> path;
        grid.findPath(path, c.start, c.goal, MoveGround, nullptr, 3.0f);
        ASSERT_FALSE(path.empty());
        EXPECT_EQ(path.back().x, c.last.x);
        EXPECT_EQ(path.back().y, c.last.y);
    }
}

TEST(PathSearch, APathThatStopsShortOfItsGoalIsPartial) {
    // The walled box and the solid block of the test above, and a wall with a way round.
    std::vector<std::string> picture = openPicture(64, 48);
    for (int32_t i = 20; i <= 30; ++i) {
        picture[i][30] = picture[i][40] = '#';
        picture[20][i + 10] = picture[30][i + 10] = '#';
    }
    for (int32_t r = 36; r <= 42; ++r)
        for (int32_t c = 10; c <= 20; ++c) picture[r][c] = '#';
    for (int32_t r = 2; r <= 14; ++r) picture[r][50] = '#';
    NavGrid grid = gridFromPicture(picture);

    struct Case {
        const char* name;
        glm::vec2   start;
        glm::vec2   goal;
        bool        partial;
    };
    const Case cases[] = {
        {"in the open", grid.cellCentre({5, 5}), grid.cellCentre({20, 10}), false},
        {"round a wall", grid.cellCentre({45, 8}), grid.cellCentre({55, 8}), false},
        {"island in the box", grid.cellCentre({5, 25}), grid.cellCentre({35, 25}), true},
        {"inside the block", grid.cellCentre({5, 25}), grid.cellCentre({15, 41}), false},
        {"standing at the nearest cell", {58.3f, 51.7f}, grid.cellCentre({35, 25}), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<glm::vec2> path;
        bool                   partial = !c.partial;
        grid.findPath(path, c.start, c.goal, MoveGround, &partial, 3.0f);
        ASSERT_FALSE(path.empty());
        EXPECT_EQ(partial, c.partial);
        // Whole paths end at the goal, or at its nearest passable point.
        if (!c.partial) {
            const glm::vec2 end = grid.nearestPassable(c.goal, MoveGround);
            EXPECT_EQ(path.back().x, end.x);
            EXPECT_EQ(path.back().y, end.y);
        }
    }
}

TEST(PathSearch, CellSearchNeverCutsCorners) {
    // A wall in two parts that meet only at a corner, (20, 15) and (21, 16); the way
    // round is through the gap below row 36.
    std::vector<std::string> picture = openPicture(48, 40);
    for (int32_t r = 0; r <= 15; ++r) picture[r][20] = '#';
    for (int32_t r = 16; r <= 35; ++r) picture[r][21] = '#';
    NavGrid                grid = gridFromPicture(picture);
    std::vector<glm::vec2> path;
    grid.findPath(path, grid.cellCentre({17, 18}), grid.cellCentre({24, 13}), MoveGround, nullptr, 3.0f);
    const std::vector<NavCell> cells = lastCellPath(grid, {24, 13});
    EXPECT_EQ(cells.back().col, 17);
    EXPECT_EQ(cells.back().row, 18);
    int32_t lowest = 0;
    for (const NavCell& c : cells) lowest = std::max(lowest, c.row);
    EXPECT_GE(lowest, 36);
    for (size_t i = 1; i < cells.size(); ++i) {
        const NavCell a = cells[i], b = cells[i - 1];
        if (a.col != b.col && a.row != b.row) {
            EXPECT_FALSE(grid.isBlocked({b.col, a.row}, MoveGround));
            EXPECT_FALSE(grid.isBlocked({a.col, b.row}, MoveGround));
        }
    }
    // The straight line from start to goal runs exactly through the shared corner.
    EXPECT_FALSE(grid.straightLineClear(grid.cellCentre({17, 18}), grid.cellCentre({24, 13}), MoveGround));
    ASSERT_GE(path.size(), 2u);
    EXPECT_EQ(path.back().x, grid.cellCentre({24, 13}).x);
    EXPECT_EQ(path.back().y, grid.cellCentre({24, 13}).y);
}

TEST(PathSearch, CellSearchFollowsTheMapsOutermostCells) {
    // Classification keeps the outer rings blocked; with them opened by hand the only way
    // past a wall is its one-cell gap on the map's edge, so the cell search must take the
    // edge cells' neighbours, and only those inside the grid.
    struct Case {
        const char* name;
        bool        acrossColumns;  // wall down column 20, else along row 12
        int32_t     gap;            // the open cell of the wall: its row, else its column
        NavCell     start, goal;
    };
    const Case cases[] = {
        {"gap in the top row", true, 0, {10, 12}, {30, 12}},
        {"gap in the bottom row", true, 23, {10, 12}, {30, 12}},
        {"gap in the left column", false, 0, {20, 5}, {20, 18}},
        {"gap in the right column", false, 39, {20, 5}, {20, 18}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NavGrid grid;
        grid.build(test::flatTerrain(40, 24), {});
        std::fill(grid.classes[0].terrainBlocked.begin(), grid.classes[0].terrainBlocked.end(), uint8_t{0});
        grid.refreshRect({0, 0}, {39, 23}, false);
        std::vector<uint8_t> mask(40 * 24, 0);
        for (int32_t i = 0; i < (c.acrossColumns ? 24 : 40); ++i)
            if (i != c.gap) mask[c.acrossColumns ? i * 40 + 20 : 12 * 40 + i] = 1;
        grid.addOccupancyMask(mask);
        const NavCell gapCell = c.acrossColumns ? NavCell{20, c.gap} : NavCell{c.gap, 12};

        std::vector<glm::vec2> path;
        grid.findPath(path, grid.cellCentre(c.start), grid.cellCentre(c.goal), MoveGround, nullptr, 3.0f);
        const std::vector<NavCell> cells = lastCellPath(grid, c.goal);
        ASSERT_FALSE(cells.empty());
        EXPECT_EQ(cells.back().col, c.start.col);
        EXPECT_EQ(cells.back().row, c.start.row);
        EXPECT_NE(std::find_if(cells.begin(), cells.end(),
                               [&](NavCell x) { return x.col == gapCell.col && x.row == gapCell.row; }),
                  cells.end());
        for (size_t i = 1; i < cells.size(); ++i) {
            EXPECT_LE(std::abs(cells[i].col - cells[i - 1].col), 1);
            EXPECT_LE(std::abs(cells[i].row - cells[i - 1].row), 1);
            EXPECT_FALSE(grid.isBlocked(cells[i], MoveGround));
        }
        ASSERT_FALSE(path.empty());
        EXPECT_EQ(path.back().x, grid.cellCentre(c.goal).x);
        EXPECT_EQ(path.back().y, grid.cellCentre(c.goal).y);
        glm::vec2 from = grid.cellCentre(c.start);
        for (const glm::vec2& p : path) {
            EXPECT_TRUE(grid.straightLineClear(from, p, MoveGround));
            from = p;
        }
    }
}

TEST(PathSearch, ExpandedNodesCountEveryClosedRegionAndCell) {
    // A one-cell corridor: along row 5 from column 3 to 40, then down column 40 to row 30.
    std::vector<std::string> picture(36, std::string(48, '#'));
    for (int32_t c = 3; c <= 40; ++c) picture[5][c] = '.';
    for (int32_t r = 5; r <= 30; ++r) picture[r][40] = '.';
    NavGrid                grid = gridFromPicture(picture);
    std::vector<glm::vec2> path;
    grid.findPath(path, grid.cellCentre({3, 5}), grid.cellCentre({40, 30}), MoveGround, nullptr, 3.0f);
    // Regions: the corridor in sectors 0, 1, 2 and 5; cells: 38 + 25.
    EXPECT_EQ(grid.expandedNodes, 4 + 63);
    ASSERT_EQ(path.size(), 2u);
    EXPECT_EQ(path[0].x, grid.cellCentre({40, 5}).x);
    EXPECT_EQ(path[0].y, grid.cellCentre({40, 5}).y);
    grid.findPath(path, grid.cellCentre({3, 5}), grid.cellCentre({40, 30}), MoveGround, nullptr, 3.0f);
    EXPECT_EQ(grid.expandedNodes, 2 * 67);
}

TEST(PathSearch, LongPlansAreCutAtTwentyFourRegionsOnlyWhenAllowed) {
    // A long narrow map with a wall across its middle, so the straight line is blocked.
    std::vector<std::string> picture = openPicture(40, 900);
    for (int32_t c = 0; c <= 30; ++c) picture[450][c] = '#';
    NavGrid         grid  = gridFromPicture(picture);
    const glm::vec2 start = grid.cellCentre({10, 4});
    const glm::vec2 goal  = grid.cellCentre({10, 895});

    std::vector<glm::vec2> whole;
    grid.findPath(whole, start, goal, MoveGround, nullptr, 3.0f);
    EXPECT_EQ(whole.back().x, goal.x);
    EXPECT_EQ(whole.back().y, goal.y);

    bool                   partial = false;
    std::vector<glm::vec2> cut;
    grid.findPath(cut, start, goal, MoveGround, &partial, 3.0f);
    EXPECT_TRUE(partial);

    // The same region search again gives the corridor the cut was taken from.
    NavClassGrid&        g = grid.classes[0];
    std::vector<int32_t> regions;
    ++grid.searchGeneration;
    grid.searchRegions(regions, g, g.regionOfCell[4 * 40 + 10], g.regionOfCell[895 * 40 + 10], 3.0f);
    ASSERT_GT(regions.size(), 24u);
    const NavCell   rep = g.sectorRegions[static_cast<size_t>(regions[23] >> 8)][regions[23] & 0xFF].rep;
    const glm::vec2 end = grid.cellCentre(rep);
    EXPECT_EQ(cut.back().x, end.x);
    EXPECT_EQ(cut.back().y, end.y);
    // No leg of the straightened path spans more than 48 cell steps.
    glm::vec2 from = start;
    for (const glm::vec2& p : whole) {
        const NavCell a = grid.cellOf(from), b = grid.cellOf(p);
        EXPECT_LE(std::max(std::abs(a.col - b.col), std::abs(a.row - b.row)), 48);
        from = p;
    }
}

TEST(PathSearch, AmphibiousUnitsPayForWater) {
    // A lake across the middle with dry land round its lower end.
    Terrain terrain = flatTerrain(64, 64);
    setGround(terrain, 20, 2, 40, 30, -2.0f);
    setWater(terrain, 19, 0, 41, 31, 0.0f);
    NavGrid grid;
    grid.build(terrain, {});
    const glm::vec2 start = grid.cellCentre({14, 12});
    const glm::vec2 goal  = grid.cellCentre({46, 12});

    struct Case {
        float waterCost;
        bool  aroundTheLake;
    };
    const Case cases[] = {{3.0f, true}, {1.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.waterCost);
        std::vector<glm::vec2> path;
        grid.findPath(path, start, goal, MoveAmphibious, nullptr, c.waterCost);
        const std::vector<NavCell> cells = lastCellPath(grid, {46, 12});
        int32_t                    wet   = 0;
        for (const NavCell& cell : cells) wet += grid.waterDepthClass[cell.row * 64 + cell.col] != 0;
        EXPECT_EQ(wet == 0, c.aroundTheLake) << wet;
        EXPECT_GE(path.size(), 2u);
    }

    // Into the lake on open ground: never the straight line.
    std::vector<glm::vec2> path;
    grid.findPath(path, grid.cellCentre({14, 12}), grid.cellCentre({24, 12}), MoveAmphibious, nullptr, 3.0f);
    EXPECT_GE(path.size(), 2u);
    grid.findPath(path, grid.cellCentre({14, 12}), grid.cellCentre({14, 40}), MoveAmphibious, nullptr, 3.0f);
    EXPECT_EQ(path.size(), 1u);
}

TEST(PathSearch, FordsCostTwoAndAHalfForTheGroundClasses) {
    // A wall at column 25 with a gap below row 38 forces a search; a ford band over
    // vertex columns 35..38 reaches down to the given row.
    const auto fordGrid = [](int32_t bandEnd) {
        Terrain terrain = flatTerrain(64, 48);
        setWater(terrain, 35, 0, 38, bandEnd, 0.5f);
        for (int32_t r = 0; r <= bandEnd; ++r)
            for (int32_t c = 34; c <= 39; ++c) terrain.setPaint(c, r, 10, 255);
        NavGrid grid;
        grid.build(terrain, {});
        std::vector<uint8_t> wall(64 * 48, 0);
        for (int32_t r = 0; r <= 38; ++r) wall[r * 64 + 25] = 1;
        grid.addOccupancyMask(wall);
        return grid;
    };
    struct Case {
        int32_t bandEnd;
        bool    crossesFord;
    };
    const Case cases[] = {{30, false}, {47, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bandEnd);
        NavGrid grid = fordGrid(c.bandEnd);
        ASSERT_EQ(grid.ford[10 * 64 + 36], 1);
        ASSERT_FALSE(grid.isBlocked({36, 10}, MoveGround));
        std::vector<glm::vec2> path;
        grid.findPath(path, grid.cellCentre({10, 10}), grid.cellCentre({50, 10}), MoveGround, nullptr, 3.0f);
        int32_t fords = 0;
        for (const NavCell& cell : lastCellPath(grid, {50, 10})) fords += grid.ford[cell.row * 64 + cell.col];
        EXPECT_EQ(fords > 0, c.crossesFord) << fords;
    }
}

TEST(PathSearch, GenerationWrapClearsStampsAndKeepsResults) {
    std::vector<std::string> picture = openPicture(64, 48);
    for (int32_t r = 0; r <= 38; ++r) picture[r][30] = '#';
    NavGrid                fresh = gridFromPicture(picture);
    NavGrid                aged  = fresh;
    std::vector<glm::vec2> expected, got;
    fresh.findPath(expected, {10.0f, 10.0f}, {110.0f, 12.0f}, MoveGround, nullptr, 3.0f);
    aged.findPath(got, {110.0f, 12.0f}, {10.0f, 80.0f}, MoveGround, nullptr, 3.0f);  // leaves stamps behind
    aged.searchGeneration = 2147483391u;
    got.clear();
    aged.findPath(got, {10.0f, 10.0f}, {110.0f, 12.0f}, MoveGround, nullptr, 3.0f);
    EXPECT_EQ(aged.searchGeneration, 1u);
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].x, expected[i].x);
        EXPECT_EQ(got[i].y, expected[i].y);
    }
}

TEST(PathSearch, StraightLine) {
    NavGrid grid = gridFromPicture(openPicture(40, 40));
    grid.addOccupancyRect({40.0f, 40.0f}, {2.0f, 2.0f}, 1);  // cell (20, 20)
    struct Case {
        glm::vec2 a, b;
        bool      clear;
    };
    const Case cases[] = {
        {{10.0f, 41.0f}, {70.0f, 41.0f}, false},
        {{10.0f, 43.0f}, {70.0f, 43.0f}, true},
        {{10.0f, 10.0f}, {10.0f, 10.0f}, true},
        {{10.0f, 10.0f}, {1e30f, 10.0f}, false},  // runs off the map into the edge ring
        {{10.0f, 10.0f}, {std::nanf(""), 10.0f}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(grid.straightLineClear(c.a, c.b, MoveGround), c.clear) << c.a.y << " " << c.b.x;
}

TEST(PathSearch, StraightLineMeetsOneBlockedCellWhereverItFallsAmongTheSamples) {
    NavGrid grid = gridFromPicture(openPicture(40, 40));
    grid.addOccupancyRect({40.0f, 40.0f}, {2.0f, 2.0f}, 1);  // cell (20, 20)
    // Each start shifts the samples that land in the cell; the lines a row above pass.
    for (int32_t k = 0; k < 16; ++k) {
        const float x = 10.0f + 0.3f * static_cast<float>(k);
        EXPECT_FALSE(grid.straightLineClear({x, 41.0f}, {70.0f, 41.0f}, MoveGround)) << x;
        EXPECT_FALSE(grid.straightLineClear({70.0f, 41.0f}, {x, 41.0f}, MoveGround)) << x;
        EXPECT_TRUE(grid.straightLineClear({x, 43.0f}, {70.0f, 43.0f}, MoveGround)) << x;
    }
}

TEST(PathSearch, ARebuiltGridSearchesAsAFreshOne) {
    // Searches before the rebuild leave stamps behind; the counter starts again at the
    // rebuild, so those stamps must go with it or they read as closed regions.
    std::vector<std::string> picture = openPicture(120, 90);
    for (int32_t r = 0; r <= 70; ++r) picture[r][60] = '#';
    const glm::vec2 start{10.0f, 10.0f}, goal{230.0f, 12.0f};
    NavGrid         fresh = gridFromPicture(picture), rebuilt = gridFromPicture(picture);
    std::vector<glm::vec2> expected, got;
    rebuilt.findPath(got, start, goal, MoveGround, nullptr, 3.0f);
    rebuilt.build(test::flatTerrain(120, 90), {});
    std::vector<uint8_t> mask(120 * 90, 0);
    for (int32_t r = 0; r <= 70; ++r) mask[r * 120 + 60] = 1;
    rebuilt.addOccupancyMask(mask);
    fresh.expandedNodes = rebuilt.expandedNodes = 0;
    fresh.findPath(expected, start, goal, MoveGround, nullptr, 3.0f);
    rebuilt.findPath(got, start, goal, MoveGround, nullptr, 3.0f);
    ASSERT_GE(expected.size(), 2u);
    EXPECT_EQ(rebuilt.expandedNodes, fresh.expandedNodes);
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].x, expected[i].x);
        EXPECT_EQ(got[i].y, expected[i].y);
    }
}

}  // namespace
}  // namespace bkn
