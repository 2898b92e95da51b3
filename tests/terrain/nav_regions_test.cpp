/*
 * Builds small grids from text pictures and checks how passable cells are grouped into regions per
 * 16 x 16 sector, which regions become neighbours, and how the region graph is labelled into
 * components. Region ids are read per cell and then used to look up the stored region and its
 * neighbour list. Component labels are kept per flat region index and are read only after
 * updateComponents has run on the class.
 */
#include "terrain/nav_grid.h"

#include "nav_test_terrain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace bkn {
namespace {

using test::gridFromPicture;
using test::openPicture;

// Gives -1 for a blocked cell. Otherwise the id holds the sector in the bits above the low eight
// and the region's index within that sector in the low eight.
int32_t regionAt(const NavGrid& grid, int32_t col, int32_t row) {
    return grid.classes[0].regionOfCell[static_cast<size_t>(row) * grid.width + col];
}

// The id must come from a passable cell: -1 would shift to a negative sector and index far out of
// range.
const std::vector<int32_t>& neighboursOf(const NavGrid& grid, int32_t id) {
    return grid.classes[0].sectorRegions[static_cast<size_t>(id >> 8)][id & 0xFF].neighbours;
}

TEST(NavRegions, BlockedSectorHasNoRegions) {
    std::vector<std::string> picture = openPicture(48, 32);
    // Columns 16..31 of rows 0..15 are exactly sector 1, so no passable cell is left in it.
    for (int32_t r = 0; r < 16; ++r)
        for (int32_t c = 16; c < 32; ++c) picture[r][c] = '#';
    const NavGrid grid = gridFromPicture(picture);
    EXPECT_TRUE(grid.classes[0].sectorRegions[1].empty());
    for (int32_t r = 0; r < 16; ++r)
        for (int32_t c = 16; c < 32; ++c) EXPECT_EQ(regionAt(grid, c, r), -1);
    // Sector 0 holds one region: cells 2..15 of rows 2..15; its representative is nearest the mean (8.5, 8.5).
    ASSERT_EQ(grid.classes[0].sectorRegions[0].size(), 1u);
    // Cells (8, 8), (9, 8), (8, 9) and (9, 9) are equally near the mean; the expected one has the
    // lowest row and column.
    EXPECT_EQ(grid.classes[0].sectorRegions[0][0].rep.col, 8);
    EXPECT_EQ(grid.classes[0].sectorRegions[0][0].rep.row, 8);
    EXPECT_EQ(regionAt(grid, 5, 5), 0);
    // The map is 3 sectors wide, so cell (5, 20) lies in sector 1 * 3 + 0 = 3, and its first
    // region has id 768.
    EXPECT_EQ(regionAt(grid, 5, 20), (3 << 8) | 0);
}

TEST(NavRegions, CornerTouchingCellsStaySeparate) {
    // Inside sector 0, (5, 5) and (6, 6) touch only at a corner; across the border
    // of sectors 0 and 1, (15, 9) and (16, 10) do too.
    std::vector<std::string> picture(32, std::string(48, '#'));
    picture[5][5]   = '.';
    picture[6][6]   = '.';
    picture[9][15]  = '.';
    picture[10][16] = '.';
    const NavGrid grid = gridFromPicture(picture);
    EXPECT_NE(regionAt(grid, 5, 5), regionAt(grid, 6, 6));
    // The third region is the lone cell (15, 9), which is also in sector 0.
    EXPECT_EQ(grid.classes[0].sectorRegions[0].size(), 3u);
    const int32_t left = regionAt(grid, 15, 9), right = regionAt(grid, 16, 10);
    EXPECT_EQ(left >> 8, 0);
    EXPECT_EQ(right >> 8, 1);
    EXPECT_TRUE(neighboursOf(grid, left).empty());
    EXPECT_TRUE(neighboursOf(grid, right).empty());

    // Open one side cell and both become neighbours, each listing the other once.
    picture[9][16]      = '.';
    const NavGrid open  = gridFromPicture(picture);
    const int32_t a = regionAt(open, 15, 9), b = regionAt(open, 16, 10);
    EXPECT_EQ(regionAt(open, 16, 9), b);
    // Comparing the whole list also catches a duplicate entry. Cell (16, 9) shares a side with
    // (15, 9) across the border and with (16, 10) inside sector 1.
    EXPECT_EQ(neighboursOf(open, a), std::vector<int32_t>{b});
    EXPECT_EQ(neighboursOf(open, b), std::vector<int32_t>{a});
}

TEST(NavRegions, NarrowEdgeSectorsLinkToTheirLeftNeighbour) {
    const NavGrid grid = gridFromPicture(openPicture(40, 20));  // sectors 16, 16 and 8 wide
    ASSERT_EQ(grid.sectorsX, 3);
    const int32_t narrow = regionAt(grid, 33, 5);
    const int32_t middle = regionAt(grid, 20, 5);
    EXPECT_EQ(narrow >> 8, 2);
    const std::vector<int32_t>& links = neighboursOf(grid, narrow);
    // Many cell pairs touch along this border, yet the link must be listed once. Counting is used
    // because the lists may also hold the sectors below.
    EXPECT_EQ(std::count(links.begin(), links.end(), middle), 1);
    const std::vector<int32_t>& back = neighboursOf(grid, middle);
    EXPECT_EQ(std::count(back.begin(), back.end(), narrow), 1);
}

TEST(NavRegions, ComponentLabelIsTheSmallestFlatIndex) {
    // Three walled-off areas: left, right top and right bottom.
    std::vector<std::string> picture = openPicture(64, 48);
    for (int32_t r = 0; r < 48; ++r) picture[r][30] = '#';
    for (int32_t c = 30; c < 64; ++c) picture[20][c] = '#';
    NavGrid grid = gridFromPicture(picture);
    grid.updateComponents(grid.classes[0]);
    const NavClassGrid& g = grid.classes[0];
    EXPECT_FALSE(g.componentsDirty);
    // One entry more than there are sectors: 64 x 48 cells make 4 x 3 sectors, so 13 entries.
    ASSERT_EQ(g.sectorFirstFlat.size(), g.sectorRegions.size() + 1);

    // Brute force: flood the region graph from every flat index.
    const size_t count = g.regionOfFlat.size();
    for (size_t i = 0; i < count; ++i) {
        std::vector<char>    seen(count, 0);
        std::vector<int32_t> stack{static_cast<int32_t>(i)};
        seen[i]          = 1;
        int32_t smallest = static_cast<int32_t>(i);
        while (!stack.empty()) {
            const int32_t f = stack.back();
            stack.pop_back();
            smallest = std::min(smallest, f);
            // Neighbour lists hold region ids, so each step maps flat index to id and back.
            for (const int32_t id : neighboursOf(grid, g.regionOfFlat[f])) {
                const int32_t n = grid.flatOf(g, id);
                if (!seen[n]) {
                    seen[n] = 1;
                    stack.push_back(n);
                }
            }
        }
        EXPECT_EQ(g.componentOfFlat[i], smallest) << i;
    }
    // Looks everything up at each call through the reference g, so it also sees the labels of the
    // later update.
    const auto label = [&](int32_t c, int32_t r) { return g.componentOfFlat[grid.flatOf(g, regionAt(grid, c, r))]; };
    EXPECT_EQ(label(5, 5), label(20, 40));
    EXPECT_NE(label(5, 5), label(40, 5));
    EXPECT_NE(label(40, 5), label(40, 40));
    EXPECT_EQ(label(40, 5), label(60, 15));

    // A refresh marks them dirty; the next update sees the opened wall.
    std::vector<int32_t> gap{20 * 64 + 45};
    grid.releaseCells(gap);
    EXPECT_TRUE(grid.classes[0].componentsDirty);
    grid.updateComponents(grid.classes[0]);
    EXPECT_EQ(label(40, 5), label(40, 40));
    EXPECT_NE(label(5, 5), label(40, 5));
}

}  // namespace
}  // namespace bkn
