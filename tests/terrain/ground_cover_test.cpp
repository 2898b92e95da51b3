/*
 * Checks the ground cover bake, which gives each terrain vertex weights for grass, dirt, rock,
 * mud, ledge and cavity. The inputs are the terrain with its paint and water levels, a separate
 * relief height list and the cliff settings. The tests start with the water distance pass,
 * compared bit for bit with a plain reference sweep, then take the layers one at a time on flat
 * ground. The last ones compare a partial bake with the whole map and check the normal taken from
 * a bare height grid. Vertices are 2 m apart in the terrain tests.
 */
#include "nav_test_terrain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include <glm/geometric.hpp>

#include "data/scenery_defs.h"
#include "terrain/ground_cover.h"
#include "terrain/ground_cover_local.h"
#include "terrain/terrain.h"

namespace bkn {
namespace {

// Reads a whole-map bake, which holds one record per terrain vertex in vertexIndex order.
CoverWeights at(const Terrain& t, const std::vector<CoverWeights>& cover, int32_t col, int32_t row) {
    return cover[size_t(t.vertexIndex(col, row))];
}

// The chamfer as a plain sweep: forward over rows and columns, then backward.
void sweepChamfer(std::vector<float>& dist, int32_t ww, int32_t wd, float side, float diag) {
    // Works in place: each vertex takes the least of its own value and its finished neighbours
    // plus a step. Going forward these are the left one and the three above, so a distance found
    // early in a row carries on along it. The backward pass mirrors this for water lying to the
    // right or below.
    for (int32_t j = 0; j < wd; ++j)
        for (int32_t i = 0; i < ww; ++i) {
            float* d = &dist[size_t(i) + size_t(j) * size_t(ww)];
            if (i > 0) *d = std::min(*d, d[-1] + side);
            if (j > 0) {
                const float* up = d - ww;
                *d = std::min(*d, up[0] + side);
                if (i > 0) *d = std::min(*d, up[-1] + diag);
                // The last column has no neighbour up and to the right; without this test the read
                // would wrap round to the first vertex of the current row.
                if (i + 1 < ww) *d = std::min(*d, up[1] + diag);
            }
        }
    for (int32_t j = wd - 1; j >= 0; --j)
        for (int32_t i = ww - 1; i >= 0; --i) {
            float* d = &dist[size_t(i) + size_t(j) * size_t(ww)];
            if (i + 1 < ww) *d = std::min(*d, d[1] + side);
            if (j + 1 < wd) {
                const float* down = d + ww;
                *d = std::min(*d, down[0] + side);
                if (i + 1 < ww) *d = std::min(*d, down[1] + diag);
                if (i > 0) *d = std::min(*d, down[-1] + diag);
            }
        }
}

// The tiled passes must give the sweep's bits whatever the grid's shape (one column
// chunk or many, short last bands) and the thread count. Sparse water makes long
// chains of sums, whose rounding shows any change in the order of the steps.
TEST(GroundCover, WaterDistanceTilesMatchThePlainSweep) {
    struct Case {
        int32_t ww, wd;
        float   cellSize;
        int32_t waterEvery;  // about one water vertex in this many
    };
    // The shapes cover a single vertex, a single column, a single row, and sizes just beside
    // powers of two such as 127 and 257. In the last case water is so rare that distances build up
    // over very long chains.
    const Case cases[] = {
        {1, 1, 2.0f, 1},        {1, 40, 2.0f, 7},     {300, 1, 2.0f, 50},   {127, 33, 2.0f, 90},
        {256, 16, 2.0f, 400},   {257, 47, 0.7f, 300}, {1000, 70, 2.0f, 2000}, {613, 129, 1.3f, 5000},
        {2050, 40, 2.0f, 100000},
    };
    for (const Case& c : cases) {
        std::vector<float> start(size_t(c.ww) * size_t(c.wd));
        // The seed depends on the grid size, so each case gets its own water pattern and repeats
        // it on every run. It must not be zero, since the shifts and xors below would then yield
        // zero forever.
        uint32_t state = 2463534242u ^ uint32_t(c.ww * 7919 + c.wd);
        for (float& v : start) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            // Water starts at distance 0 and dry ground at a value far above any real distance.
            // Adding a 2 m step to 1.0e9f rounds back to 1.0e9f, as floats there lie 64 apart, so
            // vertices no water reaches keep it exactly.
            v = state % uint32_t(c.waterEvery) == 0 ? 0.0f : 1.0e9f;
        }
        const float side = c.cellSize, diag = 1.4142f * c.cellSize;
        std::vector<float> expected = start;
        sweepChamfer(expected, c.ww, c.wd, side, diag);
        for (const int threads : {1, 3, 8}) {
            std::vector<float> got = start;
            chamferDistances(got.data(), c.ww, c.wd, side, diag, threads);
            // Compares raw bytes, because a tolerance would hide a changed order of additions.
            EXPECT_EQ(0, std::memcmp(got.data(), expected.data(), got.size() * sizeof(float)))
                << c.ww << " x " << c.wd << " on " << threads << " threads";
        }
    }
}

// With no slope, water or paint, dirt is the sole rival to grass. Streaks may take up to 0.3 of a
// vertex, and grass gives up exactly that share. Both counters must end above zero, so the streaks
// neither vanish nor cover the whole map.
TEST(GroundCover, FlatDryGroundIsGrassExceptTheStreaks) {
    const Terrain t = test::builtFlatTerrain(60, 60, 1.0f);
    const std::vector<CoverWeights> cover = bakeGroundCover(t, t.heights, CliffSettings{});
    ASSERT_EQ(cover.size(), size_t(t.vertexCount()));
    int32_t pureGrass = 0, streaked = 0;
    for (const CoverWeights& w : cover) {
        EXPECT_EQ(w.rock, 0.0f);
        EXPECT_EQ(w.mud, 0.0f);
        EXPECT_EQ(w.ledge, 0.0f);
        EXPECT_EQ(w.cavity, 0.0f);
        EXPECT_LE(w.dirt, 0.3f);
        EXPECT_NEAR(w.grass + w.dirt, 1.0f, 1e-6f);
        if (w.dirt == 0.0f && w.grass == 1.0f) ++pureGrass;
        if (w.dirt > 0.0f) ++streaked;
    }
    EXPECT_GT(pureGrass, 0);
    EXPECT_GT(streaked, 0);
}

TEST(GroundCover, PaintLayers) {
    Terrain t = test::builtFlatTerrain(60, 60, 1.0f);
    const std::vector<CoverWeights> plain = bakeGroundCover(t, t.heights, CliffSettings{});
    int32_t col = 0, row = 30;
    while (plain[size_t(t.vertexIndex(col, row))].dirt != 0.0f) ++col;  // a vertex off the streaks
    // Starts from a vertex with no dirt, so that the dirt measured below comes from the paint
    // alone.
    t.setPaint(col, row, 0, 255);  // track
    t.setPaint(col + 1, row, 8, 255);  // concrete
    t.setPaint(col + 1, row, 6, 255);  // rock under it
    t.setPaint(col, row + 1, 6, 255);  // rock alone
    const std::vector<CoverWeights> cover = bakeGroundCover(t, t.heights, CliffSettings{});
    const CoverWeights track = at(t, cover, col, row);
    EXPECT_FLOAT_EQ(track.dirt, 0.95f);
    EXPECT_FLOAT_EQ(track.grass, 0.05f);
    // Rock was painted after concrete on this vertex, yet none of it shows: the layer decides
    // which one wins, not the order of the setPaint calls.
    const CoverWeights paved = at(t, cover, col + 1, row);
    EXPECT_EQ(paved.dirt, 1.0f);
    EXPECT_EQ(paved.grass + paved.rock + paved.mud, 0.0f);
    EXPECT_EQ(at(t, cover, col, row + 1).rock, 1.0f);
}

TEST(GroundCover, UnderWaterIsMostlyMud) {
    // Ground 1 m west of column 21, 2 m from there on; water at 1.5 m over a square.
    Terrain t = test::builtFlatTerrain(40, 40, 1.0f);
    for (int32_t row = 0; row <= 40; ++row)
        for (int32_t col = 21; col <= 40; ++col) t.heights[size_t(t.vertexIndex(col, row))] = 2.0f;
    // The level is set on columns 15 to 25, but the ground rises above it at column 21, so only
    // columns 15 to 20 are wet.
    for (int32_t row = 15; row <= 25; ++row)
        for (int32_t col = 15; col <= 25; ++col) t.setVertexWaterLevel(col, row, 1.5f);
    const std::vector<CoverWeights> cover = bakeGroundCover(t, t.heights, CliffSettings{});
    const CoverWeights wet = at(t, cover, 18, 20);  // 0.5 m under water, flat
    // A tenth of the weight is pure mud and the other nine tenths are a mix with 0.65 mud and 0.2
    // grass: 0.1 + 0.585 = 0.685 mud and 0.18 grass.
    EXPECT_NEAR(wet.mud, 0.1f * 1.0f + 0.9f * 0.65f, 1e-6f);
    EXPECT_NEAR(wet.grass, 0.9f * 0.2f, 1e-6f);
    EXPECT_GT(at(t, cover, 22, 20).mud, 0.3f) << "the shore band, 0.5 m above the water and 4 m from it";
    EXPECT_EQ(at(t, cover, 30, 20).mud, 0.0f) << "dry and far from the water";
}

TEST(GroundCover, LedgeRingFollowsTheReach) {
    // A crest: the eight vertices at ring offset 1 (R = 1) or the sixteen at
    // ring offset 2 (R = 3) stand 3 m above the centre.
    struct Case {
        float reach;
        int32_t ring;
    };
    // A reach of 0 or 1 m still uses the smallest ring, R = 1, while 6 m spans three cells of 2 m,
    // so R = 3.
    for (const Case c : {Case{1.0f, 1}, Case{0.0f, 1}, Case{6.0f, 2}}) {
        Terrain t = test::builtFlatTerrain(30, 30, 5.0f);
        // Only the relief copy gets the crest. The terrain's own heights stay flat, so the cavity
        // can come from nowhere but the relief passed in.
        std::vector<float> relief = t.heights;
        for (int32_t dr = -c.ring; dr <= c.ring; ++dr)
            for (int32_t dc = -c.ring; dc <= c.ring; ++dc)
                if (std::max(std::abs(dc), std::abs(dr)) == c.ring) relief[size_t(t.vertexIndex(15 + dc, 15 + dr))] = 8.0f;
        CliffSettings cliffs;
        cliffs.LedgeReach = c.reach;
        const std::vector<CoverWeights> cover = bakeGroundCover(t, relief, cliffs);
        // A ring standing 3 m above the centre gives tanh(1), about 0.76, for both ring sizes.
        EXPECT_FLOAT_EQ(at(t, cover, 15, 15).cavity, std::tanh(1.0f)) << c.reach;
        if (c.ring == 2) {
            CliffSettings near = cliffs;
            near.LedgeReach = 2.0f;  // R = 1: ring at offset 1, on the flat
            EXPECT_EQ(at(t, bakeGroundCover(t, relief, near), 15, 15).cavity, 0.0f);
        }
    }
}

TEST(GroundCover, RectangleMatchesTheWholeMap) {
    // Hills, a lake, steep ground and paint: every layer has work to do.
    Terrain t;
    t.build({.widthCells = 70, .depthCells = 60, .seed = 5u, .starts = {{60.0f, 60.0f}}, .border = true});
    // The level follows the ground at 0.5 m above it, so each vertex of the square is under water
    // whatever the hills do. The lake reaches past the rectangle baked below, which therefore has
    // to take account of water outside itself.
    for (int32_t row = 35; row <= 45; ++row)
        for (int32_t col = 40; col <= 50; ++col)
            t.setVertexWaterLevel(col, row, t.heights[size_t(t.vertexIndex(col, row))] + 0.5f);
    // The layer index cycles from 0 to 11. The strength runs from 50 up to 255 at column 51, then
    // wraps in the byte: column 52 gives 260 - 256 = 4.
    for (int32_t col = 10; col < 60; ++col) t.setPaint(col, 20, col % 12, uint8_t(col * 5));
    std::vector<float> relief = t.heights;
    // Makes the relief differ from the heights, so mixing up the two lists would change the
    // result.
    for (size_t i = 0; i < relief.size(); i += 7) relief[i] += 0.4f;
    const CliffSettings cliffs;
    const std::vector<CoverWeights> whole = bakeGroundCover(t, relief, cliffs);

    const VertexCoord first{22, 18}, last{47, 41};
    // Both corners are inclusive: 47 - 22 + 1 = 26 columns and 24 rows, 624 records.
    const int32_t stride = last.col - first.col + 1;
    std::vector<CoverWeights> rect(size_t(stride * (last.row - first.row + 1)));
    // The output list can be laid out in two ways. With an origin and a stride it holds just the
    // rectangle, its first record being the first corner; with origin {0, 0} and stride 0 it is
    // indexed like the whole map.
    t.groundCoverWeights(relief, cliffs, first, last, rect, first, stride);
    std::vector<CoverWeights> byVertex(whole.size());
    t.groundCoverWeights(relief, cliffs, first, last, byVertex, {0, 0}, 0);
    for (int32_t row = first.row; row <= last.row; ++row)
        for (int32_t col = first.col; col <= last.col; ++col) {
            const CoverWeights& w = whole[size_t(t.vertexIndex(col, row))];
            for (const CoverWeights* got :
                 {&rect[size_t((col - first.col) + (row - first.row) * stride)], &byVertex[size_t(t.vertexIndex(col, row))]}) {
                // Equality is exact, so a partial bake can replace part of a full one without
                // leaving a seam.
                EXPECT_EQ(got->grass, w.grass);
                EXPECT_EQ(got->dirt, w.dirt);
                EXPECT_EQ(got->rock, w.rock);
                EXPECT_EQ(got->mud, w.mud);
                EXPECT_EQ(got->ledge, w.ledge);
                EXPECT_EQ(got->cavity, w.cavity);
            }
        }
    EXPECT_EQ(byVertex[0].grass, 1.0f) << "outside the rectangle: untouched";
    // A rectangle-sized list one row short gets the rows that fit, nothing past its end.
    std::vector<CoverWeights> shortList(size_t(stride * (last.row - first.row)));
    // The list holds 26 x 23 = 598 records, so its last one is column 47 of row 40, the row before
    // the last.
    t.groundCoverWeights(relief, cliffs, first, last, shortList, first, stride);
    EXPECT_EQ(shortList.back().grass, rect[shortList.size() - 1].grass);
    // A relief of the wrong size leaves the records alone.
    std::vector<CoverWeights> untouched(whole.size());
    t.groundCoverWeights(std::vector<float>(3, 0.0f), cliffs, first, last, untouched, {0, 0}, 0);
    EXPECT_EQ(untouched[size_t(t.vertexIndex(30, 30))].grass, 1.0f);
}

// At column 0 the missing left neighbour is replaced by the vertex itself, so the x part is 0 - 2
// = -2. The y part stays at twice the 2 m cell size, and equal rows give z = 0. A 5 x 5 grid would
// need 36 heights; with six, the result is straight up.
TEST(GroundCover, GridVertexNormalClampsAtTheEdge) {
    const std::vector<float> grid = {0.0f, 2.0f, 4.0f, 0.0f, 2.0f, 4.0f};  // 3 x 2 vertices
    const glm::vec3 edge = gridVertexNormal(grid, 2, 1, 2.0f, 0, 0);
    const glm::vec3 expected = glm::normalize(glm::vec3(0.0f - 2.0f, 4.0f, 0.0f));
    EXPECT_EQ(edge, expected);
    EXPECT_EQ(gridVertexNormal(grid, 5, 5, 2.0f, 0, 0), glm::vec3(0.0f, 1.0f, 0.0f)) << "wrong size";
}

}  // namespace
}  // namespace bkn
