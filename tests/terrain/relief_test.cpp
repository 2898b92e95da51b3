/*
 * Checks how steep, blocked ground gets a noisy relief on top of its heights. The tests build a
 * small slope, mark its cells blocked and compare the baked heights with the noise formula written
 * out again, or with a second route to the same result. The bake gives one height per vertex;
 * erosion detail is then added to that array, and the height lookup reads it. Masks hold one entry
 * per cell, so a side has one more vertex than mask entries.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "data/scenery_defs.h"
#include "terrain/ground_math.h"
#include "terrain/relief.h"
#include "terrain/terrain.h"

namespace bkn {
namespace {

// A slope rising 4 m per 2 m cell along x: steep everywhere (steepness 1).
Terrain steepTerrain(int32_t w, int32_t d) {
    Terrain t;
    t.build({.widthCells = w, .depthCells = d, .seed = 1u, .flat = true});
    for (int32_t row = 0; row <= d; ++row)
        for (int32_t col = 0; col <= w; ++col) t.heights[size_t(t.vertexIndex(col, row))] = 10.0f + 4.0f * float(col);
    return t;
}

std::vector<uint8_t> allBlocked(const Terrain& t) { return std::vector<uint8_t>(size_t(t.width * t.depth), 1); }

TEST(Relief, LatticeNoiseOnTheLatticeIsTheHashOfItsKey) {
    // Vertex (6, 9) with period 3 is lattice point (2, 3), so the column factor is taken 2 times
    // and the row factor 3 times. Unsigned arithmetic wraps modulo 2^32, and the key relies on
    // that.
    const uint32_t key = 3u * 668265263u + 2u * 374761393u - 71u * 2048144777u;
    EXPECT_EQ(latticeNoise(6, 9, 3, 71u), latticeHash(key));
    // Halfway between lattice columns: the smoothed fraction of 1/2 is 1/2.
    const float mid = latticeNoise(1, 0, 2, 5u);
    // 1043026656 is the sum of the column and row factors, so it reaches the diagonal neighbour.
    // Row 0 lies on the lattice, hence weight 1 for its pair and 0 for the next row.
    const uint32_t k0 = 0u - 5u * 2048144777u;
    EXPECT_EQ(mid, (latticeHash(k0 + 374761393u) * 0.5f + latticeHash(k0) * 0.5f) * 1.0f +
                       (latticeHash(k0 + 1043026656u) * 0.5f + latticeHash(k0 + 668265263u) * 0.5f) * 0.0f);
    EXPECT_EQ(latticeNoise(4, 4, 0, 1u), latticeNoise(4, 4, 1, 1u)) << "a period below 1 counts as 1";
}

TEST(Relief, RoughVerticesFollowTheNoiseFormula) {
    const Terrain t = steepTerrain(12, 12);
    CliffSettings cliffs;
    const std::vector<float> relief = bakeReliefHeights(t, allBlocked(t), cliffs);
    const int32_t col = 5, row = 7;
    const float a = latticeNoise(col, row, 3, 71u);
    // The second term is noise per vertex with seed 72: 72 * 2048144777 wraps to 1437535880 in 32
    // bits.
    const float b = latticeHash(uint32_t(col) * 374761393u + uint32_t(row) * 668265263u - 1437535880u);
    const float ground = t.heights[size_t(t.vertexIndex(col, row))];
    EXPECT_EQ(relief[size_t(t.vertexIndex(col, row))], ground + ((a - 0.5f) * 1.4f + (b - 0.5f) * 0.6f) * 1.1f * 1.0f);

    cliffs.Roughness = 0.0f;
    EXPECT_EQ(bakeReliefHeights(t, allBlocked(t), cliffs), t.heights) << "no roughness: the ground itself";
}

TEST(Relief, WhatCountsAsRoughGround) {
    Terrain t = steepTerrain(12, 12);
    const CliffSettings cliffs;
    std::vector<uint8_t> blocked = allBlocked(t);
    blocked[size_t(3 * 12 + 3)] = 0;  // cell (3, 3): vertices (3..4, 3..4) lose one of their four cells
    t.setVertexWaterLevel(9, 2, t.heights[size_t(t.vertexIndex(9, 2))] - 0.9f);   // 0.9 m above its water
    t.setVertexWaterLevel(2, 10, t.heights[size_t(t.vertexIndex(2, 10))] + 1.0f);  // flooded
    const std::vector<float> relief = bakeReliefHeights(t, blocked, cliffs);
    struct Case {
        int32_t col, row;
        bool rough;
    };
    // Distance to the flooded vertex (2, 10) decides the last group: column 5 is 3 away and stays
    // smooth, column 6 is 4 away and is roughened.
    const Case cases[] = {
        {0, 6, false},  {12, 6, false}, {6, 0, false},  {6, 12, false},  // border vertices
        {3, 3, false},  {4, 4, false},  {5, 5, true},                    // one passable cell around
        {9, 2, false},  {10, 5, true},                                   // too close above its water
        {5, 10, false}, {5, 13, false}, {6, 10, true},                  // within 3 of the flooded vertex
    };
    for (const Case& c : cases) {
        if (c.col > 12 || c.row > 12) continue;
        const size_t i = size_t(t.vertexIndex(c.col, c.row));
        // A vertex counts as rough when its height moved at all, so a rough case needs a vertex
        // whose noise offset is not zero.
        EXPECT_EQ(relief[i] != t.heights[i], c.rough) << c.col << "," << c.row;
    }
    // A mask of the wrong size marks nothing rough instead of reading past it.
    EXPECT_EQ(bakeReliefHeights(t, std::vector<uint8_t>(10, 1), cliffs), t.heights);
}

TEST(Relief, RectangleRoughenMatchesTheWholeMap) {
    const Terrain t = steepTerrain(20, 16);
    const CliffSettings cliffs;
    const std::vector<float> whole = bakeReliefHeights(t, allBlocked(t), cliffs);
    // The slope starts at 10, so -7 marks the vertices that the call must not write.
    std::vector<float> part(whole.size(), -7.0f);
    // Both corners belong to the rectangle. The noise has to depend on map coordinates, not on the
    // rectangle's origin, or the part would not line up with the whole bake.
    t.roughenSteepGround(allBlocked(t), cliffs, {3, 4}, {11, 9}, part);
    for (int32_t row = 0; row <= t.depth; ++row)
        for (int32_t col = 0; col <= t.width; ++col) {
            const size_t i = size_t(t.vertexIndex(col, row));
            const bool inside = col >= 3 && col <= 11 && row >= 4 && row <= 9;
            EXPECT_EQ(part[i], inside ? whole[i] : -7.0f) << col << "," << row;
        }
}

TEST(Relief, ErosionDetailOnRoughGroundOnly) {
    Terrain t = steepTerrain(10, 10);
    const std::vector<uint8_t> blocked = allBlocked(t);
    const CliffSettings cliffs;
    const std::vector<float> base = bakeReliefHeights(t, blocked, cliffs);
    // Scale 2: 21 x 21 samples; the vertex (col, row) reads sample (2 col, 2 row).
    std::vector<float> erosion(21u * 21u);
    for (size_t i = 0; i < erosion.size(); ++i) erosion[i] = float(i) * 0.001f;
    std::vector<float> relief = base;
    // A last corner before the first, here column -1, stands for the whole map.
    t.applyReliefDetail(blocked, relief, erosion, 2, {0, 0}, {-1, 0});
    // Vertex (3, 4) reads sample (6, 8), index 6 + 8 * 21 = 174, which adds 0.174.
    EXPECT_EQ(relief[size_t(t.vertexIndex(3, 4))], base[size_t(t.vertexIndex(3, 4))] + erosion[6 + 8 * 21]);
    EXPECT_EQ(relief[size_t(t.vertexIndex(0, 4))], base[size_t(t.vertexIndex(0, 4))]) << "border vertex";
    // Twice over a rectangle adds twice; outside it nothing.
    std::vector<float> twice = base;
    t.applyReliefDetail(blocked, twice, erosion, 2, {2, 2}, {4, 4});
    t.applyReliefDetail(blocked, twice, erosion, 2, {2, 2}, {4, 4});
    EXPECT_EQ(twice[size_t(t.vertexIndex(3, 3))],
              base[size_t(t.vertexIndex(3, 3))] + erosion[6 + 6 * 21] + erosion[6 + 6 * 21]);
    EXPECT_EQ(twice[size_t(t.vertexIndex(5, 3))], base[size_t(t.vertexIndex(5, 3))]);
    // A rectangle adds exactly what the whole map adds inside it.
    std::vector<float> rect = base;
    t.applyReliefDetail(blocked, rect, erosion, 2, {2, 3}, {6, 8});
    for (int32_t row = 0; row <= 10; ++row)
        for (int32_t col = 0; col <= 10; ++col) {
            const size_t i = size_t(t.vertexIndex(col, row));
            const bool inside = col >= 2 && col <= 6 && row >= 3 && row <= 8;
            EXPECT_EQ(rect[i], inside ? relief[i] : base[i]) << col << "," << row;
        }
    // A map of the wrong size changes nothing.
    std::vector<float> same = base;
    // Scale 1 would need 11 x 11 = 121 samples, but the map holds 441.
    t.applyReliefDetail(blocked, same, erosion, 1, {0, 0}, {-1, 0});
    EXPECT_EQ(same, base);
}

TEST(Relief, ReliefHeightAt) {
    Terrain t = steepTerrain(10, 10);
    t.raiseDeck({{0.0f, 100.0f, 10.0f}, {20.0f, 100.0f, 10.0f}}, 3.0f, 3.0f);
    // Bare ground at x = 6 is 22, so 100 can only come from the deck.
    EXPECT_EQ(t.reliefHeightAt({}, 6.0f, 10.0f), 100.0f) << "no relief: the top surface, decks included";
    EXPECT_EQ(t.reliefHeightAt(std::vector<float>(5, 3.0f), 6.0f, 10.0f), 100.0f);
    std::vector<float> relief(size_t(t.vertexCount()), 0.0f);
    relief[size_t(t.vertexIndex(10, 10))] = 8.0f;
    EXPECT_EQ(t.reliefHeightAt(relief, 20.0f, 20.0f), 8.0f);
    // x = 19 is midway between column 9 (x = 18, height 0) and column 10 (x = 20, height 8).
    EXPECT_EQ(t.reliefHeightAt(relief, 19.0f, 20.0f), 4.0f);
}

}  // namespace
}  // namespace bkn
