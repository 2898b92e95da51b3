/*
 * Builds navigation grids over small synthetic terrains and checks which cells each movement class
 * may enter. Terrain flags come first, clearance then widens them, and the regions of each 16-cell
 * sector are derived from the result; the tests look at all three stages. Later tests change a
 * built grid through occupancy, a dynamic mask or a partial rebuild and compare it with a full
 * build. The last two flatten whole grids into number lists, to compare thread counts and to match
 * recorded checksums.
 */
#include "terrain/nav_grid.h"

#include "nav_test_terrain.h"
#include "terrain/terrain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

namespace bkn {
namespace {

using test::flatTerrain;
using test::setGround;
using test::setWater;

TEST(NavGrid, FlatDryMapBlocksOnlyTheEdgeRingAndAllWater) {
    const Terrain terrain = flatTerrain(40, 36);
    NavGrid       grid;
    grid.build(terrain, {.groundClearance = 2.0f, .deepWaterClearance = 0.0f});  // radius 1 cell for the land classes
    ASSERT_EQ(grid.width, 40);
    ASSERT_EQ(grid.depth, 36);
    // Sectors are 16 cells wide and a partial one counts: 40 and 36 cells both need three.
    EXPECT_EQ(grid.sectorsX, 3);
    EXPECT_EQ(grid.sectorsY, 3);
    EXPECT_EQ(grid.buildCount, 1);
    for (int32_t r = 0; r < 36; ++r) {
        for (int32_t c = 0; c < 40; ++c) {
            const size_t i    = static_cast<size_t>(r) * 40 + c;
            // The outer two cells on each side are blocked for the land classes even on open
            // ground.
            const bool   edge = c < 2 || r < 2 || c >= 38 || r >= 34;
            EXPECT_EQ(grid.classes[0].terrainBlocked[i], edge ? 1 : 0) << c << "," << r;
            EXPECT_EQ(grid.classes[1].terrainBlocked[i], edge ? 1 : 0) << c << "," << r;
            // Classes 2 and 3 need water, so a dry map blocks them everywhere.
            EXPECT_EQ(grid.classes[2].terrainBlocked[i], 1);
            EXPECT_EQ(grid.classes[3].terrainBlocked[i], 1);
            EXPECT_EQ(grid.waterDepthClass[i], 0);
            // Clearance radius 1 widens the two-cell edge ring to three.
            const bool margin = c < 3 || r < 3 || c >= 37 || r >= 33;
            EXPECT_EQ(grid.classes[0].clearanceBlocked[i], margin ? 1 : 0) << c << "," << r;
            EXPECT_EQ(grid.isBlocked({c, r}, MoveInfantry), grid.isBlocked({c, r}, MoveGround));
        }
    }
    // The count follows the terrain flags, not the wider clearance: two cells off each side leave
    // 36 by 32.
    EXPECT_EQ(grid.classes[0].passableCount, 36 * 32);
    EXPECT_EQ(grid.classes[2].passableCount, 0);
    EXPECT_FALSE(grid.class4Enabled);
}

// A 40 x 40 map with a sunken square [10..30] of vertices, water at level 0 over it.
Terrain lakeTerrain(float bottom) {
    Terrain t = flatTerrain(40, 40);
    setGround(t, 10, 10, 30, 30, bottom);
    // The water reaches one vertex past the sunken square, where it is level with the bank and has
    // no depth. Inside, the depth is simply -bottom.
    setWater(t, 9, 9, 31, 31, 0.0f);
    return t;
}

Terrain deckOverLake(float deckLevel) {
    Terrain t        = lakeTerrain(-6.0f);
    // The deck lives in surfaceHeights alone, and heights keeps the lake bed at -6. With the water
    // at level 0, deckLevel is also the headroom under the deck. Vertices 14 to 26 surround cell
    // (20, 20) with a wide margin.
    t.surfaceHeights = t.heights;
    t.deckMask.assign(t.heights.size(), 0);
    for (int32_t r = 14; r <= 26; ++r) {
        for (int32_t c = 14; c <= 26; ++c) {
            t.surfaceHeights[t.vertexIndex(c, r)] = deckLevel;
            t.deckMask[t.vertexIndex(c, r)]       = 1;
        }
    }
    return t;
}

// Flat ground at 0 with water 0.5 (or the given level) at vertex (20, 20) only.
Terrain fordTerrain(float level, bool painted) {
    Terrain t = flatTerrain(40, 40);
    // The wet vertex and the painted one are opposite corners of cell (20, 20), so the cell has to
    // combine its corners to see both.
    t.setVertexWaterLevel(20, 20, level);
    if (painted) t.setPaint(21, 21, 10, 200);
    return t;
}

Terrain rampTerrain(float slope) {
    Terrain t = flatTerrain(40, 40);
    for (int32_t r = 0; r <= 40; ++r)
        for (int32_t c = 0; c <= 40; ++c) t.heights[t.vertexIndex(c, r)] = slope * 2.0f * static_cast<float>(c);
    return t;
}

// Deep water whose surface falls by the given amount between vertex columns 20 and 21.
Terrain stepTerrain(float fall) {
    Terrain t = flatTerrain(40, 40);
    // A bed at -8 m leaves at least 6.5 m of water on both sides of the step, so only the fall can
    // block the cell, never the depth.
    setGround(t, 5, 5, 35, 35, -8.0f);
    setWater(t, 4, 4, 20, 36, 0.0f);
    setWater(t, 21, 4, 36, 36, -fall);
    return t;
}

TEST(NavGrid, ClassifiesWaterDecksFordsSlopesAndSteps) {
    struct Case {
        std::string              name;
        std::function<Terrain()> terrain;
        float                    fordDepth;
        uint8_t                  depthClass;
        uint8_t                  ford;
        // Stored as int so that a failure prints numbers; a uint8_t would print as a character.
        int                      blocked[4];  // terrainBlocked of classes 0..3 at cell (20, 20)
    };
    // Rows come in pairs on either side of a limit. Depth class 2 starts at exactly 3.0 m; class 2
    // passes under a deck from 5.0 m and class 3 from 14.0 m. A ford needs both paint and a depth
    // within fordDepth, and opens the cell to class 0 only. Cells under a deck report depth class
    // 0, yet the swimmers may still pass there.
    const Case cases[] = {
        {"water 2.9 m", [] { return lakeTerrain(-2.9f); }, 1.0f, 1, 0, {1, 0, 0, 1}},
        {"water 3.0 m", [] { return lakeTerrain(-3.0f); }, 1.0f, 2, 0, {1, 0, 0, 0}},
        {"deck 4.9 m", [] { return deckOverLake(4.9f); }, 1.0f, 0, 0, {0, 0, 1, 1}},
        {"deck 5.0 m", [] { return deckOverLake(5.0f); }, 1.0f, 0, 0, {0, 0, 0, 1}},
        {"deck 13.9 m", [] { return deckOverLake(13.9f); }, 1.0f, 0, 0, {0, 0, 0, 1}},
        {"deck 14.0 m", [] { return deckOverLake(14.0f); }, 1.0f, 0, 0, {0, 0, 0, 0}},
        // The dry corners read -1.2, so the lone wet corner is also a water step for the swimmers.
        {"ford", [] { return fordTerrain(0.5f, true); }, 1.0f, 1, 1, {0, 1, 1, 1}},
        {"ford unpainted", [] { return fordTerrain(0.5f, false); }, 1.0f, 1, 0, {1, 1, 1, 1}},
        {"ford too deep", [] { return fordTerrain(1.5f, true); }, 1.0f, 1, 0, {1, 1, 1, 1}},
        {"ford deeper limit", [] { return fordTerrain(1.5f, true); }, 2.0f, 1, 1, {0, 1, 1, 1}},
        {"slope 0.6", [] { return rampTerrain(0.6f); }, 1.0f, 0, 0, {0, 0, 1, 1}},
        {"slope 0.65", [] { return rampTerrain(0.65f); }, 1.0f, 0, 0, {1, 1, 1, 1}},
        {"water fall 0.9 m", [] { return stepTerrain(0.9f); }, 1.0f, 2, 0, {1, 0, 0, 0}},
        {"water fall 1.5 m", [] { return stepTerrain(1.5f); }, 1.0f, 2, 0, {1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NavGrid     grid;
        // The clearances keep their defaults, and with those the query has to agree with the bare
        // terrain flag at this cell.
        grid.build(c.terrain(), {.fordDepth = c.fordDepth});
        const size_t i = 20 * 40 + 20;
        EXPECT_EQ(grid.waterDepthClass[i], c.depthClass);
        EXPECT_EQ(grid.ford[i], c.ford);
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(grid.classes[k].terrainBlocked[i], c.blocked[k]) << "class " << k;
            EXPECT_EQ(grid.isBlocked({20, 20}, static_cast<MoveClass>(k)), c.blocked[k] != 0) << "class " << k;
        }
        EXPECT_EQ(grid.isBlocked({20, 20}, MoveInfantry), c.blocked[0] != 0);
    }
}

TEST(NavGrid, ClearanceRadiiPerClass) {
    struct Case {
        float   ground, deep;
        int32_t radius[5];
    };
    // The radii fit (clearance - 1) / 2 rounded up, on 2 m cells: 3.0 gives 1, 3.01 gives 2. Class
    // 3 uses the deep-water value where it is larger, so 20 gives 9.5 and then 10. Class 4 stops
    // at 1 however large the clearance.
    const Case cases[] = {
        {1.0f, 0.0f, {0, 0, 0, 0, 0}},  {1.01f, 0.0f, {1, 1, 1, 1, 1}}, {3.0f, 0.0f, {1, 1, 1, 1, 1}},
        {3.01f, 0.0f, {2, 2, 2, 2, 1}}, {5.0f, 6.5f, {2, 2, 2, 3, 1}},  {7.0f, 20.0f, {3, 3, 3, 10, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ground);
        NavGrid grid;
        grid.build(flatTerrain(32, 32), {.groundClearance = c.ground, .deepWaterClearance = c.deep});
        int32_t largest = 0;
        for (int k = 0; k < 5; ++k) {
            EXPECT_EQ(grid.classes[k].clearanceRadius, c.radius[k]) << "class " << k;
            largest = std::max(largest, c.radius[k]);
        }
        // A partial rebuild has to reach as far as the widest class, which is why the grid's
        // maximum is checked against all five radii.
        EXPECT_EQ(grid.maxClearance, largest);
    }
}

TEST(NavGrid, ClearanceDiscOfRadiusTwoLeavesOutItsCorners) {
    NavGrid grid;
    grid.build(flatTerrain(40, 40), {.groundClearance = 4.0f, .deepWaterClearance = 0.0f});  // radius 2
    ASSERT_EQ(grid.classes[0].clearanceRadius, 2);
    // The rectangle occupies a single cell, so the blocked cells around it trace the clearance
    // disc itself.
    grid.addOccupancyRect(grid.cellCentre({20, 20}), {2.0f, 2.0f}, 1);
    for (int32_t dy = -3; dy <= 3; ++dy) {
        for (int32_t dx = -3; dx <= 3; ++dx) {
            // The limit of 5 keeps (2, 1), where 4 + 1 = 5, and drops (2, 2), where the sum is 8.
            // That leaves 21 of the 25 cells. The loops run to 3 so that the ring just outside is
            // seen to be free.
            const bool inDisc = std::abs(dx) <= 2 && std::abs(dy) <= 2 && dx * dx + dy * dy <= 5;
            EXPECT_EQ(grid.isBlocked({20 + dx, 20 + dy}, MoveGround), inDisc) << dx << "," << dy;
        }
    }
}

TEST(NavGrid, CellQueriesClampAndRefuseOutsideTheGrid) {
    NavGrid grid;
    grid.build(flatTerrain(32, 32), {});
    struct Case {
        NavCell cell;
        bool    blocked;
    };
    // Cell queries outside the grid answer blocked instead of clamping; 32 is the first index past
    // the end.
    const Case cases[] = {{{-1, 10}, true}, {{10, -1}, true}, {{32, 10}, true}, {{10, 32}, true}, {{10, 10}, false}};
    for (const Case& c : cases) EXPECT_EQ(grid.isBlocked(c.cell, MoveGround), c.blocked) << c.cell.col << "," << c.cell.row;

    // Positions, unlike cells, are clamped: huge values land on the border cell and NaN becomes 0.
    // Each axis is handled by itself, so the valid 5.0 still gives row 5 / 2 = 2.
    const NavCell far = grid.cellOf({1e30f, -1e30f});
    EXPECT_EQ(far.col, 31);
    EXPECT_EQ(far.row, 0);
    const NavCell nan = grid.cellOf({std::nanf(""), 5.0f});
    EXPECT_EQ(nan.col, 0);
    EXPECT_EQ(nan.row, 2);
    // An off-map point is judged by the border cell it clamps to, which the edge ring blocks.
    EXPECT_TRUE(grid.blockedAt({-50.0f, 30.0f}, MoveGround));   // edge cell (0, 15)
    EXPECT_FALSE(grid.blockedAt({30.0f, 30.0f}, MoveGround));
    // Centres lie half a cell in: 3 * 2 + 1 = 7 and 4 * 2 + 1 = 9.
    const glm::vec2 centre = grid.cellCentre({3, 4});
    EXPECT_EQ(centre.x, 7.0f);
    EXPECT_EQ(centre.y, 9.0f);
}

// Everything derived from the cells, for comparing two grids.
void expectSameLayers(const NavGrid& a, const NavGrid& b) {
    EXPECT_EQ(a.waterDepthClass, b.waterDepthClass);
    EXPECT_EQ(a.ford, b.ford);
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(a.classes[k].terrainBlocked, b.classes[k].terrainBlocked);
        EXPECT_EQ(a.classes[k].blocked, b.classes[k].blocked);
        EXPECT_EQ(a.classes[k].clearanceBlocked, b.classes[k].clearanceBlocked);
        EXPECT_EQ(a.classes[k].passableCount, b.classes[k].passableCount);
        // Region numbers are compared as they stand, so two grids with the same areas but another
        // numbering count as different.
        EXPECT_EQ(a.classes[k].regionOfCell, b.classes[k].regionOfCell);
        // The size checks protect the indexing below. A failed ASSERT leaves only this helper, and
        // the calling test goes on.
        ASSERT_EQ(a.classes[k].sectorRegions.size(), b.classes[k].sectorRegions.size());
        for (size_t s = 0; s < a.classes[k].sectorRegions.size(); ++s) {
            ASSERT_EQ(a.classes[k].sectorRegions[s].size(), b.classes[k].sectorRegions[s].size()) << s;
            for (size_t j = 0; j < a.classes[k].sectorRegions[s].size(); ++j) {
                EXPECT_EQ(a.classes[k].sectorRegions[s][j].rep.col, b.classes[k].sectorRegions[s][j].rep.col);
                EXPECT_EQ(a.classes[k].sectorRegions[s][j].rep.row, b.classes[k].sectorRegions[s][j].rep.row);
                EXPECT_EQ(a.classes[k].sectorRegions[s][j].neighbours, b.classes[k].sectorRegions[s][j].neighbours);
            }
        }
    }
}

TEST(NavGrid, RebuildRectMatchesAFullBuildAndLeavesFarSectorsAlone) {
    Terrain terrain = flatTerrain(96, 80);
    setGround(terrain, 20, 20, 40, 30, -4.0f);
    setWater(terrain, 19, 19, 41, 31, 0.0f);
    NavGrid grid;
    grid.build(terrain, {.groundClearance = 2.0f, .deepWaterClearance = 0.0f});
    const NavGrid before = grid;

    // Dig a pond near (70, 60) and re-classify only there.
    setGround(terrain, 66, 56, 74, 64, -4.0f);
    setWater(terrain, 65, 55, 75, 65, 0.0f);
    // A vertex is a corner of the cells before and after it, so water on vertices 65 to 75 touches
    // cells 64 to 75, and rows 55 to 65 touch 54 to 65. A rectangle that left out the first of
    // these would keep stale flags there.
    grid.rebuildRect(terrain, {64, 54}, {75, 65});

    NavGrid full;
    full.build(terrain, {.groundClearance = 2.0f, .deepWaterClearance = 0.0f});
    expectSameLayers(grid, full);

    // Sectors more than one sector away from the touched ones keep every region as it was.
    const int32_t grow = grid.maxClearance + 1;
    // With a largest radius of 1, grow is 2. Columns then give (64 - 2) / 16 - 1 = 2 to (75 + 2) /
    // 16 + 1 = 5, and rows give 2 to 5 as well. Of the 6 by 5 sectors, 18 lie outside that block.
    const int32_t s0x = (64 - grow) / 16 - 1, s1x = (75 + grow) / 16 + 1;
    const int32_t s0y = (54 - grow) / 16 - 1, s1y = (65 + grow) / 16 + 1;
    int           untouched = 0;
    for (int32_t sy = 0; sy < grid.sectorsY; ++sy) {
        for (int32_t sx = 0; sx < grid.sectorsX; ++sx) {
            if (sx >= s0x && sx <= s1x && sy >= s0y && sy <= s1y) continue;
            const size_t s = static_cast<size_t>(sy) * grid.sectorsX + sx;
            ++untouched;
            for (int k = 0; k < 4; ++k) {
                ASSERT_EQ(grid.classes[k].sectorRegions[s].size(), before.classes[k].sectorRegions[s].size());
                for (size_t j = 0; j < grid.classes[k].sectorRegions[s].size(); ++j)
                    EXPECT_EQ(grid.classes[k].sectorRegions[s][j].neighbours,
                              before.classes[k].sectorRegions[s][j].neighbours);
            }
        }
    }
    // Makes sure the loop above compared something and did not skip every sector.
    EXPECT_GT(untouched, 0);
    // Cell region numbers in the top 40 rows must also survive, since paths and neighbour lists
    // refer to regions by number.
    for (int32_t r = 0; r < 40; ++r)
        for (int32_t c = 0; c < 96; ++c)
            EXPECT_EQ(grid.classes[0].regionOfCell[r * 96 + c], before.classes[0].regionOfCell[r * 96 + c]);

    // An empty or off-map rectangle changes nothing.
    const NavGrid same = grid;
    // The first rectangle ends left of where it begins; the second lies wholly beyond the 96 by 80
    // cells.
    grid.rebuildRect(terrain, {50, 50}, {40, 60});
    grid.rebuildRect(terrain, {200, 200}, {300, 300});
    expectSameLayers(grid, same);
}

TEST(NavGrid, RebuildDiscardsOccupancyAndTheDynamicMask) {
    const Terrain terrain = flatTerrain(32, 32);
    NavGrid       grid;
    grid.build(terrain, {});
    grid.addOccupancyRect({32.0f, 32.0f}, {4.0f, 4.0f}, 1);
    std::vector<uint8_t> mask(32 * 32, 0);
    // The mask holds one byte per cell, row by row: row 10, column 10 is entry 330.
    mask[10 * 32 + 10] = 1;
    grid.setDynamicBlocks(mask);
    ASSERT_TRUE(grid.class4Enabled);
    // Set by hand to show that a rebuild keeps this counter, while occupancy and the dynamic mask
    // are dropped.
    grid.expandedNodes = 7;
    grid.build(terrain, {});
    EXPECT_EQ(grid.buildCount, 2);
    EXPECT_FALSE(grid.class4Enabled);
    EXPECT_TRUE(grid.dynamicMask.empty());
    EXPECT_FALSE(grid.isCellOccupied({16, 16}));
    EXPECT_EQ(grid.expandedNodes, 7);
    EXPECT_EQ(grid.searchGeneration, 0u);
}

// Every layer the build and a full class-4 refresh write, in one comparable list.
std::vector<int64_t> gridLayers(const NavGrid& grid) {
    std::vector<int64_t> out;
    const auto layer = [&out](const auto& values) {
        // Each layer is preceded by its length, so values moving from one layer to the next can't
        // produce the same list.
        out.push_back(static_cast<int64_t>(values.size()));
        out.insert(out.end(), values.begin(), values.end());
    };
    layer(grid.waterDepthClass);
    layer(grid.ford);
    // Runs over every class, including class 4, which expectSameLayers leaves out.
    for (const NavClassGrid& g : grid.classes) {
        out.push_back(g.passableCount);
        out.push_back(g.clearanceRadius);
        layer(g.terrainBlocked);
        layer(g.blocked);
        layer(g.clearanceBlocked);
        layer(g.regionOfCell);
        for (const std::vector<NavRegion>& sector : g.sectorRegions) {
            out.push_back(static_cast<int64_t>(sector.size()));
            for (const NavRegion& region : sector) {
                out.push_back(region.rep.col);
                out.push_back(region.rep.row);
                layer(region.neighbours);
            }
        }
    }
    return out;
}

TEST(NavGrid, BuildGivesTheSameGridOnAnyThreadCount) {
    // Hills steep enough to block, lakes and fords, and a size that is no multiple of the
    // bands, so that every pass runs over many bands with a short last one.
    test::TestRandom random{77u};
    Terrain          terrain = test::randomWaterTerrain(301, 277, random);
    // The generator is shared with the terrain call above, so the order of draws decides the map.
    // A height offset is drawn only for vertices that pass the first draw, about one in nine.
    for (int32_t r = 0; r <= terrain.depth; ++r)
        for (int32_t c = 0; c <= terrain.width; ++c)
            if (random.below(9) == 0) terrain.heights[terrain.vertexIndex(c, r)] += 3.0f * random.unit();
    std::vector<uint8_t> fences(static_cast<size_t>(terrain.width) * terrain.depth, 0);
    // The fence fills column 150 but stops short of the top and bottom, so the two halves stay
    // joined around its ends.
    for (int32_t r = 10; r < 260; ++r) fences[static_cast<size_t>(r) * terrain.width + 150] = 1;

    const auto built = [&](int threads) {
        NavGrid grid;
        grid.build(terrain, {.groundClearance = 4.0f, .deepWaterClearance = 6.0f, .threads = threads});
        grid.setDynamicBlocks(fences);
        return gridLayers(grid);
    };
    // A single thread gives the reference that the other counts have to reproduce exactly.
    const std::vector<int64_t> one = built(1);
    const int                  counts[] = {2, 3, 8, 0};
    for (const int threads : counts) EXPECT_TRUE(built(threads) == one) << threads << " threads";
}

// The classification reads the terrain's layers itself; its answers are pinned here
// on ground with everything it looks at: hills, lakes, fords, decks over water at
// several heights, and a cell size whose lookups round differently from 2 m.
TEST(NavGrid, BuildGivesTheRecordedLayers) {
    struct Case {
        float    cellSize;
        uint32_t checksum;
    };
    const Case cases[] = {{2.0f, 705262973u}, {1.5f, 1529393198u}};
    for (const Case& c : cases) {
        // Seeding again for each case gives both the same ground, and the cell size set afterwards
        // is the only difference.
        test::TestRandom random{91u};
        Terrain          terrain = test::randomWaterTerrain(203, 171, random);
        terrain.cellSize         = c.cellSize;
        for (int32_t r = 0; r <= terrain.depth; ++r)
            for (int32_t col = 0; col <= terrain.width; ++col)
                if (random.below(7) == 0) terrain.heights[terrain.vertexIndex(col, r)] += 4.0f * random.unit();
        // Decks: strips raised above the ground, some over water and some low.
        terrain.surfaceHeights = terrain.heights;
        for (int32_t strip = 0; strip < 12; ++strip) {
            // The two draws are separate declarators, so their order is fixed by the language,
            // which the recorded checksum relies on.
            const int32_t r0 = random.below(160), c0 = random.below(190);
            // Lifts start at 1 m and go up towards 16 m, spanning the 5 m and 14 m headroom
            // limits.
            const float   lift = 1.0f + 15.0f * random.unit();
            for (int32_t r = r0; r <= std::min(terrain.depth, r0 + 3); ++r)
                for (int32_t col = c0; col <= std::min(terrain.width, c0 + 40); ++col)
                    terrain.surfaceHeights[terrain.vertexIndex(col, r)] =
                        std::max(terrain.heights[terrain.vertexIndex(col, r)], terrain.vertexWaterLevel(col, r)) + lift;
        }
        NavGrid grid;
        grid.build(terrain, {.groundClearance = 2.5f, .deepWaterClearance = 6.0f, .fordDepth = 0.8f});
        // FNV-1a over the eight bytes of every value, lowest byte first, so the result does not
        // depend on the machine's byte order. Any change to the random draws, to gridLayers or to
        // the classification alters it, and the recorded numbers then no longer match.
        uint32_t hash = 2166136261u;
        for (const int64_t v : gridLayers(grid))
            for (int b = 0; b < 8; ++b) hash = (hash ^ static_cast<uint32_t>((v >> (8 * b)) & 0xFF)) * 16777619u;
        EXPECT_EQ(hash, c.checksum) << "cell size " << c.cellSize;
    }
}

}  // namespace
}  // namespace bkn
