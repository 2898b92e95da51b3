/*
 * Checks how MatchWorld::refreshAreaBlocks draws fences that stop infantry into the navigation
 * grid's dynamicMask, and when it leaves the mask alone. A test sets the boundaries, refreshes and
 * reads the grid. To find out whether a redraw took place, it plants a 1 in cell 0, away from the
 * fence: the mark survives only if nothing was redrawn.
 */
#include "sim_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

namespace bkn {
namespace {

// A single straight stretch, 80 m long, with nothing flattened.
MapBoundary fence(BoundaryKind kind, float height) {
    MapBoundary b;
    b.kind   = kind;
    b.height = height;
    b.points = {{20.0f, 40.0f}, {100.0f, 40.0f}};
    return b;
}

size_t blockedCells(const NavGrid& grid) {
    return static_cast<size_t>(std::count(grid.dynamicMask.begin(), grid.dynamicMask.end(), uint8_t{1}));
}

// The limit is inclusive: 1.0 m blocks, 0.9 m does not. The other kinds stand 2 m high, so only
// their kind can keep them from blocking.
TEST(AreaBlocks, OnlyStandingChainLinkOfAMetreOrMoreBlocksInfantry) {
    struct Case {
        const char*  name;
        BoundaryKind kind;
        float        height;
        bool         blocks;
    };
    const Case cases[] = {
        {"chain link 1 m", BoundaryKind::ChainLink, 1.0f, true},
        {"chain link 0.9 m", BoundaryKind::ChainLink, 0.9f, false},
        {"hedge", BoundaryKind::Hedge, 2.0f, false},
        {"wall", BoundaryKind::Wall, 2.0f, false},
        {"fence", BoundaryKind::Fence, 2.0f, false},
    };
    for (const Case& c : cases) {
        test::SimWorld sw;
        MatchWorld&    w = *sw.world;
        w.boundaries     = {fence(c.kind, c.height)};
        w.refreshAreaBlocks();
        EXPECT_EQ(w.navGrid.class4Enabled, c.blocks) << c.name;
        EXPECT_EQ(blockedCells(w.navGrid) > 0, c.blocks) << c.name;
    }
}

TEST(AreaBlocks, RedrawsOnlyWhenTheFencesOrTheGridChanged) {
    test::SimWorld sw;
    MatchWorld&    w = *sw.world;
    w.boundaries     = {fence(BoundaryKind::ChainLink, 2.4f), fence(BoundaryKind::Hedge, 1.0f)};
    w.refreshAreaBlocks();
    // A copy, since later refreshes change the mask itself.
    const std::vector<uint8_t> drawn = w.navGrid.dynamicMask;
    ASSERT_GT(blockedCells(w.navGrid), 0u);

    // A mark the refresh would wipe out if it redrew: it stays while nothing changed.
    w.navGrid.dynamicMask[0] = 1;
    w.boundaries[1].points.push_back({5.0f, 5.0f});  // not a blocking fence
    w.refreshAreaBlocks();
    EXPECT_EQ(w.navGrid.dynamicMask[0], 1);

    // A 1 marks a flattened stretch.
    w.boundaries[0].skip = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    w.refreshAreaBlocks();
    EXPECT_EQ(w.navGrid.dynamicMask, std::vector<uint8_t>());  // every stretch flattened: no blocks at all
    EXPECT_FALSE(w.navGrid.class4Enabled);

    w.boundaries[0].skip.clear();
    w.refreshAreaBlocks();
    EXPECT_EQ(w.navGrid.dynamicMask, drawn);

    w.navGrid.dynamicMask[0] = 1;
    // The fences are unchanged here, so the refresh has to notice the rebuilt grid by itself.
    w.navGrid.build(w.terrain, {});
    w.refreshAreaBlocks();
    EXPECT_EQ(w.navGrid.dynamicMask, drawn);

    w.boundaries.clear();
    w.refreshAreaBlocks();
    EXPECT_FALSE(w.navGrid.class4Enabled);
}

// The editor refreshes every frame: a point that is not a number must not read
// as a change each time.
TEST(AreaBlocks, APointNotANumberDoesNotForceARedrawEveryCall) {
    test::SimWorld sw;
    MatchWorld&    w = *sw.world;
    w.boundaries     = {fence(BoundaryKind::ChainLink, 2.0f)};
    // NaN is unequal even to itself, so comparing points with == would report a change on every
    // call.
    w.boundaries[0].points.push_back({std::numeric_limits<float>::quiet_NaN(), 60.0f});
    w.refreshAreaBlocks();
    ASSERT_GT(blockedCells(w.navGrid), 0u);
    w.navGrid.dynamicMask[0] = 1;
    w.refreshAreaBlocks();
    EXPECT_EQ(w.navGrid.dynamicMask[0], 1);
}

}  // namespace
}  // namespace bkn
