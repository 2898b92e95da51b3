// Properties of the navigation grid over a few hundred random grids (scattered
// cells, walls with gaps, mazes; clearance 0 to 2 cells), each checked against a
// brute-force reference written here: the derived layers, regions and components
// after random stamps, stamps undone, and the legs and ends of found paths.

#include "terrain/nav_grid.h"

#include "nav_test_terrain.h"
#include "terrain/terrain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <vector>

namespace bkn {
namespace {

using test::PictureKind;
using test::TestRandom;

// Each test below runs 3 * 80 = 240 grids; the kind follows from the grid's index.
constexpr int kGridsPerKind = 80;

// The grid of the i-th case: kind by turn, size 20..69, clearance 0, 1 or 2 cells.
NavGrid randomGrid(int32_t i, TestRandom& random) {
    // The clearance changes with every i and the kind with every third, so nine grids in a row
    // cover all nine pairings. For i = 7, 7 / 3 % 3 = 2 picks a maze and 7 % 3 = 1 a hull of 2 m.
    const PictureKind kinds[] = {PictureKind::Scattered, PictureKind::Walls, PictureKind::Maze};
    const int32_t     width = 20 + random.below(50), depth = 20 + random.below(50);
    const float       hull  = 2.0f * static_cast<float>(i % 3);  // 0, 2 or 4 m: 0, 1 or 2 cells
    return test::gridFromPicture(test::randomPicture(kinds[i / 3 % 3], width, depth, random, 1 + random.below(3)), hull);
}

bool openCell(const NavGrid& grid, const NavClassGrid& g, int32_t c, int32_t r) {
    // Cells off the map count as closed. The range tests come first so that the layer is not
    // indexed out of bounds.
    return c >= 0 && r >= 0 && c < grid.width && r < grid.depth && !g.clearanceBlocked[static_cast<size_t>(r) * grid.width + c];
}

// Flood labels over open cells, eight neighbours without cutting corners, optionally
// kept inside 16 x 16 sectors; -1 on closed cells. Labels number the floods from 0.
std::vector<int32_t> floodLabels(const NavGrid& grid, const NavClassGrid& g, bool perSector) {
    std::vector<int32_t> label(static_cast<size_t>(grid.width) * grid.depth, -1);
    int32_t              next = 0;
    std::vector<NavCell> stack;
    for (int32_t r = 0; r < grid.depth; ++r) {
        for (int32_t c = 0; c < grid.width; ++c) {
            // Each open cell without a label starts a new flood; cells reached by an earlier flood
            // are passed over.
            if (!openCell(grid, g, c, r) || label[static_cast<size_t>(r) * grid.width + c] >= 0) continue;
            // Cells are labelled when pushed, not when popped, so none goes on the stack twice.
            label[static_cast<size_t>(r) * grid.width + c] = next;
            stack.push_back({c, r});
            while (!stack.empty()) {
                const NavCell at = stack.back();
                stack.pop_back();
                for (int32_t dy = -1; dy <= 1; ++dy) {
                    for (int32_t dx = -1; dx <= 1; ++dx) {
                        const int32_t nc = at.col + dx, nr = at.row + dy;
                        if (!openCell(grid, g, nc, nr)) continue;
                        // A diagonal step needs both cells beside it open: going from (5, 5) to
                        // (6, 6) requires (6, 5) and (5, 6).
                        if (dx != 0 && dy != 0 && (!openCell(grid, g, nc, at.row) || !openCell(grid, g, at.col, nr))) continue;
                        // Columns 15 and 16 are neighbours but belong to sectors 0 and 1, so a
                        // flood kept per sector stops between them. The coordinates are not
                        // negative here, so the division rounds down as needed.
                        if (perSector && (nc / 16 != at.col / 16 || nr / 16 != at.row / 16)) continue;
                        int32_t& l = label[static_cast<size_t>(nr) * grid.width + nc];
                        if (l >= 0) continue;
                        l = next;
                        stack.push_back({nc, nr});
                    }
                }
            }
            ++next;
        }
    }
    return label;
}

// True when the two labellings split the cells alike (the same partition, -1 alike).
bool samePartition(const std::vector<int32_t>& a, const std::vector<int32_t>& b) {
    // Label numbers may differ between the two sides, so they are paired in both directions. One
    // map is not enough: for a = {0, 0, 1} and b = {5, 5, 5}, a to b is consistent, and only ba
    // finds that 5 stands for both 0 and 1.
    std::map<int32_t, int32_t> ab, ba;
    for (size_t i = 0; i < a.size(); ++i) {
        if ((a[i] < 0) != (b[i] < 0)) return false;
        if (a[i] < 0) continue;
        // emplace keeps an existing entry, so its result is the partner seen first, and any later
        // different partner ends the comparison.
        if (ab.emplace(a[i], b[i]).first->second != b[i] || ba.emplace(b[i], a[i]).first->second != a[i]) return false;
    }
    return true;
}

// Checks every derived layer of class 0 against its definition.
void expectLayersMatchReference(NavGrid& grid) {
    // Not const, because the component check further down has to call updateComponents on this
    // class.
    NavClassGrid& g = grid.classes[MoveGround];
    const int32_t radius = g.clearanceRadius;
    for (int32_t r = 0; r < grid.depth; ++r) {
        for (int32_t c = 0; c < grid.width; ++c) {
            const size_t i = static_cast<size_t>(r) * grid.width + c;
            // Must hold before the next check, which takes the blocked layer as its input.
            ASSERT_EQ(g.blocked[i], (g.terrainBlocked[i] || grid.occupancy[i] >= 1) ? 1 : 0) << c << "," << r;
            bool near = false;
            for (int32_t dy = -radius; dy <= radius; ++dy)
                for (int32_t dx = -radius; dx <= radius; ++dx) {
                    const int32_t nc = c + dx, nr = r + dy;
                    // The map's border does not count as an obstacle: cells beyond it are skipped,
                    // not treated as blocked.
                    if (nc < 0 || nr < 0 || nc >= grid.width || nr >= grid.depth) continue;
                    // The extra 1 widens the disc. Radius 1 accepts sums up to 2, the whole 3 x 3
                    // block; radius 2 accepts up to 5, the 5 x 5 block without its four corners,
                    // whose sum is 8. Radius 0 looks at the cell itself alone.
                    if (dx * dx + dy * dy <= radius * radius + 1 && g.blocked[static_cast<size_t>(nr) * grid.width + nc]) near = true;
                }
            ASSERT_EQ(g.clearanceBlocked[i], near ? 1 : 0) << c << "," << r;
        }
    }
    // Regions never cross a sector border, so they are compared with floods kept inside sectors,
    // by partition because the ids need not equal the flood labels.
    ASSERT_TRUE(samePartition(g.regionOfCell, floodLabels(grid, g, true)));
    // Has to run before componentOfFlat is read, since the stamps may have changed the regions
    // that it describes.
    grid.updateComponents(g);
    // Closed cells have no region and stay -1. An open cell goes from its region to the region's
    // flat index and from there to the component, which must match a flood over the whole map.
    std::vector<int32_t> components(g.regionOfCell.size(), -1);
    for (size_t i = 0; i < components.size(); ++i)
        if (g.regionOfCell[i] >= 0) components[i] = g.componentOfFlat[static_cast<size_t>(grid.flatOf(g, g.regionOfCell[i]))];
    ASSERT_TRUE(samePartition(components, floodLabels(grid, g, false)));
}

// Everything the occupancy operations may touch, for byte comparison.
std::vector<int64_t> layers(const NavGrid& grid) {
    // The layers hold different integer types; int64_t takes them all, so a single vector
    // comparison covers everything.
    std::vector<int64_t> out(grid.occupancy.begin(), grid.occupancy.end());
    for (const NavClassGrid& g : grid.classes) {
        out.insert(out.end(), g.blocked.begin(), g.blocked.end());
        out.insert(out.end(), g.clearanceBlocked.begin(), g.clearanceBlocked.end());
        out.insert(out.end(), g.regionOfCell.begin(), g.regionOfCell.end());
        for (const std::vector<NavRegion>& sector : g.sectorRegions)
            for (const NavRegion& region : sector) {
                // Packs column and row into one number, unique while rows stay below 100000; these
                // grids have at most 69.
                out.push_back(region.rep.col * 100000 + region.rep.row);
                out.insert(out.end(), region.neighbours.begin(), region.neighbours.end());
                // Marks the end of a region's neighbours, so that an entry moving from one
                // region's list to the next still changes the result.
                out.push_back(-2);
            }
    }
    return out;
}

TEST(NavProperties, LayersRegionsAndComponentsAfterRandomStampsMatchAFloodFill) {
    TestRandom random{1234567u};
    for (int32_t i = 0; i < 3 * kGridsPerKind; ++i) {
        SCOPED_TRACE(i);
        NavGrid     grid = randomGrid(i, random);
        const float w = static_cast<float>(grid.width) * grid.cellSize, d = static_cast<float>(grid.depth) * grid.cellSize;
        for (int32_t stamp = 0; stamp < 4; ++stamp) {
            const glm::vec2 at{random.unit() * w, random.unit() * d};
            // Even rounds stamp a rectangle with sides of 2 to 10 m, odd rounds release the single
            // cell at the point, which is often free already, so releases without effect are
            // covered too.
            if (stamp % 2 == 0)
                grid.addOccupancyRect(at, {2.0f + 2.0f * static_cast<float>(random.below(5)), 2.0f + 2.0f * static_cast<float>(random.below(5))}, 1);
            else
                grid.releaseCells({static_cast<int32_t>(grid.cellOf(at).row * grid.width + grid.cellOf(at).col)});
            expectLayersMatchReference(grid);
            // A failed ASSERT in the helper leaves only the helper; without this return the loop
            // would go on and repeat the failure for later grids.
            if (testing::Test::HasFatalFailure()) return;
        }
    }
}

TEST(NavProperties, StampThenReleaseLeavesEveryLayerAsItWas) {
    TestRandom random{7654321u};
    for (int32_t i = 0; i < 3 * kGridsPerKind; ++i) {
        SCOPED_TRACE(i);
        NavGrid grid = randomGrid(i, random);
        grid.updateComponents(grid.classes[MoveGround]);
        const std::vector<int64_t> before = layers(grid);
        const float     w = static_cast<float>(grid.width) * grid.cellSize, d = static_cast<float>(grid.depth) * grid.cellSize;
        const glm::vec2 at{random.unit() * w, random.unit() * d};
        const glm::vec2 size{2.0f + 2.0f * static_cast<float>(random.below(6)), 2.0f + 2.0f * static_cast<float>(random.below(6))};
        const float     heading = random.unit() * 3.0f;

        grid.addOccupancyRect(at, size, 1);
        // Position and size must equal those of the stamp, or the release would lower other cells
        // than the ones raised.
        grid.addOccupancyRect(at, size, -1);
        EXPECT_TRUE(layers(grid) == before) << "rectangle";
        grid.addOccupancyRotated(at, size, heading, 1, 0.5f);
        // Heading and the 0.5 m margin also decide which cells are covered, so both have to be the
        // same as in the stamp.
        grid.addOccupancyRotated(at, size, heading, -1, 0.5f);
        EXPECT_TRUE(layers(grid) == before) << "rotated";
        // A mask stamp and the release of exactly its cells.
        std::vector<uint8_t> mask(grid.occupancy.size(), 0);
        // Holds each stamped index once, because one entry in releaseCells takes back one count.
        std::vector<int32_t> cells;
        for (size_t c = 0; c < mask.size(); ++c)
            if (random.below(10) == 0) {
                mask[c] = 1;
                cells.push_back(static_cast<int32_t>(c));
            }
        grid.addOccupancyMask(mask);
        grid.releaseCells(cells);
        EXPECT_TRUE(layers(grid) == before) << "mask";
    }
}

TEST(NavProperties, PathsLegsAreClearAndUnreachableGoalsEndAtTheNearestReachableCell) {
    TestRandom random{99991u};
    for (int32_t i = 0; i < 3 * kGridsPerKind; ++i) {
        SCOPED_TRACE(i);
        NavGrid                    grid  = randomGrid(i, random);
        const NavClassGrid&        g     = grid.classes[MoveGround];
        // Computed once for all twelve queries of a grid, which is valid because nothing is
        // stamped in between.
        const std::vector<int32_t> flood = floodLabels(grid, g, false);
        const float w = static_cast<float>(grid.width) * grid.cellSize, d = static_cast<float>(grid.depth) * grid.cellSize;
        for (int32_t q = 0; q < 12; ++q) {
            const glm::vec2 start{random.unit() * w, random.unit() * d}, goal{random.unit() * w, random.unit() * d};
            // Random points may lie on closed cells. The test moves both ends to passable ground
            // itself, while findPath receives the raw points and has to arrive at the same ends.
            const glm::vec2 a = grid.nearestPassable(start, MoveGround), b = grid.nearestPassable(goal, MoveGround);
            const NavCell   ca = grid.cellOf(a), cb = grid.cellOf(b);
            const int32_t   from = flood[static_cast<size_t>(ca.row) * grid.width + ca.col];
            const int32_t   to   = flood[static_cast<size_t>(cb.row) * grid.width + cb.col];
            if (from < 0) continue;  // no open cell at all
            std::vector<glm::vec2> path;
            grid.findPath(path, start, goal, MoveGround, nullptr, 3.0f);
            ASSERT_FALSE(path.empty());
            // The first leg starts at the moved start, as the raw one may be inside an obstacle.
            glm::vec2 at = a;
            for (const glm::vec2& p : path) {
                EXPECT_TRUE(grid.straightLineClear(at, p, MoveGround)) << at.x << "," << at.y << " -> " << p.x << "," << p.y;
                at = p;
            }
            // With both ends in one component the path must finish on the exact goal point, not
            // merely in its cell.
            if (to == from) {
                EXPECT_EQ(path.back().x, b.x);
                EXPECT_EQ(path.back().y, b.y);
                continue;
            }
            // The nearest (octile) cell of the start's component to the goal cell.
            float best = 1e30f;
            // A plain scan of the start's component, which contains at least the start cell, so a
            // distance is always found.
            for (int32_t r = 0; r < grid.depth; ++r)
                for (int32_t c = 0; c < grid.width; ++c)
                    if (flood[static_cast<size_t>(r) * grid.width + c] == from) best = std::min(best, octileDistance({c, r}, cb));
            const NavCell end = grid.cellOf(path.back());
            EXPECT_EQ(flood[static_cast<size_t>(end.row) * grid.width + end.col], from);
            // Compares distances instead of cells, since several cells can be equally near. Exact
            // equality works because both values come from octileDistance to the same goal cell.
            EXPECT_EQ(octileDistance(end, cb), best);
            // An unreachable goal has no exact point to end on, so the path stops at the centre of
            // the chosen cell.
            EXPECT_EQ(path.back().x, grid.cellCentre(end).x);
            EXPECT_EQ(path.back().y, grid.cellCentre(end).y);
        }
    }
}

}  // namespace
}  // namespace bkn
