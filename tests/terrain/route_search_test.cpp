#include "terrain/route_search.h"

#include "nav_test_terrain.h"
#include "terrain/nav_grid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

namespace bkn {
namespace {

using test::gridFromPicture;
using test::PictureKind;
using test::randomPicture;
using test::TestRandom;

// Passable points of the grid, a few per row band, in a fixed order.
std::vector<glm::vec2> routeEnds(const NavGrid& grid) {
    std::vector<glm::vec2> points;
    for (int32_t r = 1; r < grid.depth - 1; r += 7)
        for (int32_t c = 1 + (r % 5); c < grid.width - 1; c += 11)
            if (!grid.isBlocked({c, r}, MoveGround)) points.push_back(grid.cellCentre({c, r}));
    return points;
}

// What findPath gives, and the nodes it expands.
struct PlainRoute {
    std::vector<glm::vec2> waypoints;
    int32_t                nodes = 0;
};

PlainRoute plainRoute(NavGrid& grid, glm::vec2 a, glm::vec2 b) {
    PlainRoute out;
    grid.expandedNodes = 0;
    grid.findPath(out.waypoints, a, b, MoveGround, nullptr, 3.0f);
    out.nodes = grid.expandedNodes;
    return out;
}

TEST(RouteSearch, StepsGiveFindPathsRouteWhateverTheBudget) {
    // Budget 0 is a tick that has spent everything: the search waits without a node.
    const int32_t budgets[] = {0, 1, 7, 100, 2500, std::numeric_limits<int32_t>::max()};
    TestRandom    random{12345u};
    const PictureKind kinds[] = {PictureKind::Maze, PictureKind::Walls, PictureKind::Scattered};
    for (const PictureKind kind : kinds) {
        NavGrid                      grid   = gridFromPicture(randomPicture(kind, 72, 64, random, 2));
        const std::vector<glm::vec2> points = routeEnds(grid);
        ASSERT_GE(points.size(), 8u);
        for (size_t i = 0; i + 1 < points.size(); i += 3) {
            const glm::vec2 a = points[i], b = points[points.size() - 1 - i];
            const PlainRoute     plain = plainRoute(grid, a, b);
            for (const int32_t budget : budgets) {
                const std::string what = "kind " + std::to_string(static_cast<int>(kind)) + " query " +
                                         std::to_string(i) + " budget " + std::to_string(budget);
                RouteSearch search;
                grid.expandedNodes = 0;
                search.begin(grid, a, b, MoveGround, 3.0f);
                int64_t total = grid.expandedNodes;
                int32_t ticks = 0;
                // Every tick starts from zero, and another search runs between two steps.
                const int32_t tickBudget = std::max(budget, 1);
                for (bool done = search.done(); !done; ++ticks) {
                    ASSERT_LT(ticks, plain.nodes / tickBudget + 3) << what;
                    grid.expandedNodes = 0;
                    done = search.advance(grid, tickBudget);
                    EXPECT_LE(grid.expandedNodes, tickBudget) << what;
                    total += grid.expandedNodes;
                    std::vector<glm::vec2> other;
                    grid.findPath(other, b, a, MoveGround, nullptr, 3.0f);
                }
                EXPECT_EQ(search.waypoints(), plain.waypoints) << what;
                EXPECT_EQ(total, plain.nodes) << what;
                if (budget == 0) {
                    grid.expandedNodes = 0;
                    RouteSearch waiting;
                    waiting.begin(grid, a, b, MoveGround, 3.0f);
                    EXPECT_EQ(waiting.advance(grid, 0), plain.nodes == 0) << what;
                    EXPECT_EQ(grid.expandedNodes, 0) << what;
                }
            }
        }
    }
}

TEST(RouteSearch, StartsAgainWhenTheGridChangesBetweenSteps) {
    // A wall across the middle with one gap on the right; a block then fills the gap's
    // neighbourhood on the left half, which renumbers the regions.
    std::vector<std::string> picture = test::openPicture(64, 48);
    for (int32_t c = 0; c < 58; ++c) picture[24][c] = '#';
    NavGrid         grid = gridFromPicture(picture);
    const glm::vec2 a(10.0f, 10.0f), b(10.0f, 86.0f);

    RouteSearch search;
    grid.expandedNodes = 0;
    search.begin(grid, a, b, MoveGround, 3.0f);
    grid.expandedNodes = 0;
    ASSERT_FALSE(search.advance(grid, 20));
    const uint64_t searches = grid.pathSearches;
    grid.addOccupancyRect({40.0f, 30.0f}, {8.0f, 8.0f}, 1);
    while (!search.advance(grid, std::numeric_limits<int32_t>::max())) {
    }
    EXPECT_EQ(grid.pathSearches, searches);  // begun again, counted once
    const PlainRoute plain = plainRoute(grid, a, b);
    EXPECT_EQ(search.waypoints(), plain.waypoints);
}

}  // namespace
}  // namespace bkn
