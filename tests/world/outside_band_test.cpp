/*
 * Checks how unreachable ground along the map's edge is turned into a levelled band. Each test
 * builds a flat or shaped square of terrain and a grid of reachable cells, then passes both to
 * markOutsideBand with a relief array. The call answers in two ways: it returns a mask with one
 * value per vertex and writes the band's heights into the relief it was given. Reachability is
 * stored per cell but mask and relief per vertex, so the arrays differ in size, 50 x 50 against 51
 * x 51.
 */
#include "world/outside_band.h"

#include "terrain/terrain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace bkn {
namespace {

constexpr int32_t kCells = 50;  // a 100 m square of 2 m cells

// The height function takes metres, not indices. The loops include kCells because a row of 50
// cells has 51 vertices, the last one at 100 m.
Terrain squareTerrain(const std::function<float(float x, float z)>& height) {
    Terrain t;
    t.width = kCells;
    t.depth = kCells;
    t.cellSize = 2.0f;
    t.heights.resize(size_t(t.vertexCount()));
    for (int32_t i = 0; i <= kCells; ++i)
        for (int32_t j = 0; j <= kCells; ++j)
            t.heights[size_t(t.vertexIndex(j, i))] = height(float(j) * 2.0f, float(i) * 2.0f);
    return t;
}

// Cells reachable everywhere but where cut returns true.
std::vector<uint8_t> reachableBut(const std::function<bool(int32_t col, int32_t row)>& cut) {
    // One byte per cell, row by row, so a cell's index is col + row * 50. This is not the
    // terrain's vertex index, which counts 51 to a row.
    std::vector<uint8_t> reachable(size_t(kCells) * kCells, 1);
    for (int32_t row = 0; row < kCells; ++row)
        for (int32_t col = 0; col < kCells; ++col)
            if (cut(col, row)) reachable[size_t(col + row * kCells)] = 0;
    return reachable;
}

TEST(OutsideBand, OnlyUnreachableGroundTouchingTheEdgeWithin40MetresIsMarked) {
    struct Case {
        const char*                                  name;
        std::function<bool(int32_t col, int32_t row)> cut;
        // The size the grid is cut to before the call. One byte short is enough for the whole grid
        // to be ignored, even though that case cuts off every cell.
        size_t                                       reachableSize;
        bool                                         marked;
    };
    const Case cases[] = {
        {"all reachable", [](int32_t, int32_t) { return false; }, size_t(kCells) * kCells, false},
        {"a strip along the left edge", [](int32_t col, int32_t) { return col < 10; }, size_t(kCells) * kCells, true},
        {"a pocket 50 m in", [](int32_t col, int32_t row) { return col >= 25 && col < 30 && row >= 25 && row < 30; },
         size_t(kCells) * kCells, false},
        {"a pocket cut off from the edge", [](int32_t col, int32_t row) {
             // These cells begin 10 m from the edge, well within 40 m, but reachable ground
             // surrounds them. Being near is not enough; the unreachable ground has to touch the
             // edge.
             return col >= 5 && col <= 10 && row >= 5 && row <= 10; }, size_t(kCells) * kCells, false},
        {"a grid of the wrong size", [](int32_t, int32_t) { return true; }, size_t(kCells) * kCells - 1, false},
    };
    const Terrain t = squareTerrain([](float, float) { return 5.0f; });
    for (const Case& c : cases) {
        std::vector<uint8_t> reachable = reachableBut(c.cut);
        reachable.resize(c.reachableSize);
        // Relief starts at 0 while the ground lies at 5 m, so a height written by the call shows
        // up as a nonzero value.
        std::vector<float> relief(size_t(t.vertexCount()), 0.0f);
        const std::vector<float> mask = markOutsideBand(t, reachable, relief);
        // The mask has its full size even when nothing is marked, and the loop below relies on
        // that to index both arrays.
        ASSERT_EQ(mask.size(), size_t(t.vertexCount())) << c.name;
        bool anyMask = false, anyRelief = false;
        for (size_t v = 0; v < mask.size(); ++v) {
            anyMask |= mask[v] != 0.0f;
            anyRelief |= relief[v] != 0.0f;
        }
        EXPECT_EQ(anyMask, c.marked) << c.name;
        EXPECT_EQ(anyRelief, c.marked) << c.name;
    }
}

TEST(OutsideBand, TheBandIsLevelledAndItsMaskSoftenedOutward) {
    const Terrain t = squareTerrain([](float, float) { return 5.0f; });
    std::vector<float> relief(size_t(t.vertexCount()), 0.0f);
    const std::vector<float> mask = markOutsideBand(t, reachableBut([](int32_t col, int32_t) { return col < 10; }),
                                                    relief);
    for (int32_t row = 0; row <= kCells; ++row) {
        for (int32_t col = 0; col <= 9; ++col) {
            const size_t v = size_t(t.vertexIndex(col, row));
            EXPECT_EQ(relief[v], 5.0f) << col << " " << row;
            // Two blurs each keep 0.6 of a band vertex's value at least.
            EXPECT_GE(mask[v], 0.36f) << col << " " << row;
        }
        const size_t rim = size_t(t.vertexIndex(10, row)), far = size_t(t.vertexIndex(30, row));
        // Vertex 10 lies on the line between the cut cells and the reachable ones. It gets no band
        // height, and its mask is above 0 only because the blur spreads outward from the band.
        EXPECT_EQ(relief[rim], 0.0f);
        EXPECT_GT(mask[rim], 0.0f);
        EXPECT_LT(mask[rim], 1.0f);
        EXPECT_EQ(mask[far], 0.0f);
    }
    // Far enough from the rim for the softening not to reach it, so the mask keeps its full value.
    EXPECT_EQ(mask[size_t(t.vertexIndex(4, 25))], 1.0f);
}

TEST(OutsideBand, UnreachableGroundReachingFarInIsMarkedOnlyWithin40Metres) {
    const Terrain t = squareTerrain([](float, float) { return 5.0f; });
    std::vector<float> relief(size_t(t.vertexCount()), 0.0f);
    // The cut covers rows 0 to 39, 80 m deep, so here the distance limit ends the band and not the
    // reachable ground.
    const std::vector<float> mask = markOutsideBand(t, reachableBut([](int32_t, int32_t row) { return row < 40; }),
                                                    relief);
    // Columns more than 40 m from the side edges: only the bottom edge is near.
    for (int32_t col = 22; col <= 28; ++col) {
        EXPECT_EQ(relief[size_t(t.vertexIndex(col, 20))], 5.0f) << col;  // 40 m from the edge
        // Row 21 is 42 m from the bottom edge. Columns 22 to 28 lie at least 44 m from the left
        // and right edges, so those cannot bring it into the band.
        EXPECT_EQ(relief[size_t(t.vertexIndex(col, 21))], 0.0f) << col;
    }
    EXPECT_EQ(mask[size_t(t.vertexIndex(25, 18))], 1.0f);
    // Row 25 is just as unreachable as row 18, but it lies five vertices past the band's last row
    // and beyond the reach of the blur.
    EXPECT_EQ(mask[size_t(t.vertexIndex(25, 25))], 0.0f);
}

TEST(OutsideBand, BandHeightComesFromGroundInsideTheMap) {
    struct Case {
        const char*                          name;
        std::function<float(float, float)>   height;
        float                                expected;  // at the left edge's middle vertex
    };
    // Ground at -1 m is raised to -0.6 m, but ground at -3 m keeps its depth, so the floor applies
    // to low land and not to deep water. In the last case the taps are at z = 34, 42, 50, 58 and
    // 66 m and average 0.96 m.
    const Case cases[] = {
        {"land", [](float, float) { return 5.0f; }, 5.0f},
        {"low land stops at -0.6 m", [](float, float) { return -1.0f; }, -0.6f},
        {"deep water stays water", [](float, float) { return -3.0f; }, -3.0f},
        // Five taps 8 m apart along the edge, 30 m in: 1.6, 0.8, 0, 0.8 and 1.6 m.
        {"taps along the edge", [](float, float z) { return 0.1f * std::fabs(z - 50.0f); },
         (1.6f + 0.8f + 0.0f + 0.8f + 1.6f) / 5.0f},
    };
    for (const Case& c : cases) {
        const Terrain t = squareTerrain(c.height);
        std::vector<float> relief(size_t(t.vertexCount()), 0.0f);
        markOutsideBand(t, reachableBut([](int32_t col, int32_t) { return col < 10; }), relief);
        // The vertex is at x = 0, z = 50, where the sloped case has a ground height of 0. A result
        // of 0.96 can therefore only come from averaging the taps.
        EXPECT_NEAR(relief[size_t(t.vertexIndex(0, 25))], c.expected, 1e-5f) << c.name;
    }
}

}  // namespace
}  // namespace bkn
