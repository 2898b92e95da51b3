/*
 * Checks the heights that Terrain::build generates, bit for bit, against a second implementation
 * of the relief and against a few fixed bit patterns. The ref functions stack up: a hash feeds the
 * noise, the noise feeds the heights, and these come out row by row in the order of
 * Terrain::heights. The later tests vary one input of the spec at a time, such as flat ground, a
 * height image, the border, start discs and level discs, and look at single vertices whose height
 * can be worked out by hand. The last one goes through buildTerrainFromMap and builds twice into
 * one terrain, so leftovers of the first build would show.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "defs/map_def.h"
#include "terrain/terrain.h"
#include "terrain/terrain_build.h"

namespace bkn {
namespace {

// ---------------------------------------------------------------------------
// A plain second reading of the generated relief, kept apart from the
// library's code so that a slip in either shows as a mismatch.
// ---------------------------------------------------------------------------

float refHash(uint32_t k) {
    uint32_t w = k ^ (k >> 13);
    w = w * 1274126177u;
    // The mask keeps 24 bits, which a float holds exactly, so the division by the largest 24-bit
    // number gives a value from 0 to 1 with both ends possible.
    w = (w ^ (w >> 16)) & 0xFFFFFFu;
    return float(w) / 16777215.0f;
}

// Sums five octaves of value noise, each with half the weight of the one before and 2.03 times as
// fine. Dividing by the sum of the weights keeps the result between 0 and 1.
float refNoise(float a, float b, uint32_t seed) {
    float sum = 0.0f;
    float total = 0.0f;
    float amp = 0.5f;
    for (int o = 0; o < 5; ++o) {
        // Floor, unlike a plain cast, would keep the fraction in [0, 1) for negative coordinates
        // too.
        const int ia = int(std::floor(a));
        const int ib = int(std::floor(b));
        const float fa = a - float(ia);
        const float fb = b - float(ib);
        const float sa = fa * fa * (3.0f - 2.0f * fa);
        const float sb = fb * fb * (3.0f - 2.0f * fb);
        // The lattice corner, octave and seed are mixed in unsigned arithmetic, which wraps by
        // definition. A step of one in a or b adds that axis's factor, and the corner one step
        // along both adds their sum, 1043026656.
        uint32_t g = uint32_t(ia) * 374761393u;
        g += uint32_t(ib) * 668265263u;
        g -= uint32_t(o) * 704192269u;
        g -= seed * 2048144777u;
        const float c00 = refHash(g);
        const float c10 = refHash(g + 374761393u);
        const float c01 = refHash(g + 668265263u);
        const float c11 = refHash(g + 1043026656u);
        // The order of these operations matters. Another form of the same blend, such as c00 +
        // (c10 - c00) * sa, can round differently and would break the comparison by bits.
        const float value = (c10 * sa + c00 * (1.0f - sa)) * (1.0f - sb) + (c11 * sa + c01 * (1.0f - sa)) * sb;
        sum += value * amp;
        total += amp;
        amp *= 0.5f;
        a *= 2.03f;
        b *= 2.03f;
    }
    return sum / total;
}

float refSmooth(float t) {
    t = std::fmin(1.0f, std::fmax(0.0f, t));
    return t * t * (3.0f - 2.0f * t);
}

// Heights of a generated map without starts or discs.
std::vector<float> refHeights(int32_t w, int32_t d, uint32_t seed, bool border) {
    // Rows are the outer loop, so vertex (col, row) lands at row * (w + 1) + col. A map of w by d
    // cells has one more vertex than cells each way.
    std::vector<float> out;
    for (int32_t row = 0; row <= d; ++row)
        for (int32_t col = 0; col <= w; ++col) {
            const float x = float(col) * 2.0f, z = float(row) * 2.0f;
            const float p = refNoise(x / 60.0f, z / 60.0f, seed);
            const float H = 22.0f * (p - 0.45f);
            // Ground above zero is steepened and ground below it flattened: H = 10 becomes 10 *
            // 1.5 = 15, H = -4 becomes -3.4.
            const float base = H > 0.0f ? H * (1.0f + 0.05f * H) : 0.85f * H;
            const float Q = refNoise(x / 38.0f + 50.0f, z / 38.0f + 50.0f, seed + 3u);
            // Noise up to 0.6 adds nothing, and from about 0.635 on the full 8 m step is added.
            // The divisor is a different float from 0.035, and the low bits of the heights depend
            // on it.
            const float q = refSmooth((Q - 0.6f) / 0.0349999666f);
            float h = base + 8.0f * q;
            if (border) {
                // The rim adds 18 to 32 m on the outermost vertices and fades to nothing 24 m
                // inside the map. At e = 12 m, refSmooth(0.5) = 0.5 leaves half of it.
                const float e = std::fmin(std::fmin(x, float(w) * 2.0f - x), std::fmin(z, float(d) * 2.0f - z));
                const float s = refSmooth(e / 24.0f);
                h += (18.0f + 14.0f * refNoise(x / 15.0f, z / 15.0f, seed + 7u)) * (1.0f - s);
            }
            out.push_back(h);
        }
    return out;
}

// Comparing bit patterns is stricter than ==, which takes 0.0 and -0.0 as equal. The copy through
// memcpy is the well-defined way to read a float's bits.
uint32_t bits(float f) {
    uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}

Terrain built(const TerrainSpec& terrainSpec) {
    Terrain t;
    t.build(terrainSpec);
    return t;
}

TEST(TerrainBuild, GoldenHeightsOfSeed1962) {
    const Terrain t = built({.widthCells = 64, .depthCells = 64, .seed = 1962u, .border = true});
    const std::vector<float> ref = refHeights(64, 64, 1962u, true);
    // The sizes must match before the loop indexes both arrays, so a mismatch ends the test here.
    ASSERT_EQ(t.heights.size(), ref.size());
    for (size_t i = 0; i < ref.size(); ++i) ASSERT_EQ(bits(t.heights[i]), bits(ref[i])) << "vertex " << i;
    // Values worked out separately in single-precision arithmetic, step by step,
    // so that the library and the reading above cannot drift together.
    struct Case {
        int32_t col, row;
        uint32_t expected;
    };
    const Case golden[] = {
        {0, 0, 0x41cb80acu}, {64, 64, 0x41bfcdf2u}, {32, 32, 0x40de8d3cu}, {10, 50, 0x40830878u}, {17, 3, 0x41a7ff4du},
    };
    for (const Case& c : golden)
        EXPECT_EQ(bits(t.heights[size_t(t.vertexIndex(c.col, c.row))]), c.expected)
            << c.col << "," << c.row << " = " << t.heights[size_t(t.vertexIndex(c.col, c.row))];
}

TEST(TerrainBuild, SeedsSizesAndClearedLayers) {
    const Terrain a = built({.widthCells = 40, .depthCells = 24, .seed = 7u, .starts = {{20.0f, 20.0f}}, .border = true});
    const Terrain b = built({.widthCells = 40, .depthCells = 24, .seed = 7u, .starts = {{20.0f, 20.0f}}, .border = true});
    const Terrain c = built({.widthCells = 40, .depthCells = 24, .seed = 8u, .starts = {{20.0f, 20.0f}}, .border = true});
    ASSERT_EQ(a.heights.size(), 41u * 25u);
    EXPECT_EQ(std::memcmp(a.heights.data(), b.heights.data(), a.heights.size() * 4), 0);
    EXPECT_NE(a.heights, c.heights);

    // The copy gets paint, water and a deck sized for 41 by 25 vertices. Rebuilding it at 4 by 6
    // cells has to drop them all, since their indices would no longer fit the new grid of 5 * 7 =
    // 35 vertices.
    Terrain t = a;
    t.setPaint(1, 1, 0, 9);
    t.setVertexWaterLevel(1, 1, 3.0f);
    t.raiseDeck({{0.0f, 50.0f, 0.0f}, {10.0f, 50.0f, 0.0f}}, 3.0f, 3.0f);
    t.build({.widthCells = 4, .depthCells = 6, .seed = 1u, .flat = true});
    EXPECT_EQ(t.width, 4);
    EXPECT_EQ(t.depth, 6);
    EXPECT_EQ(t.heights, std::vector<float>(35, 1.0f));
    EXPECT_TRUE(t.paintLayers[0].empty() && t.surfaceHeights.empty() && t.deckMask.empty() &&
                t.deckEdge.empty() && t.waterLevels.empty());
}

TEST(TerrainBuild, FlatGroundImagesAndTheRim) {
    const size_t n = 33u * 33u;
    const std::vector<float> image(n, 5.0f);
    const Terrain flat = built({.widthCells = 32, .depthCells = 32, .seed = 1962u, .flat = true, .heightImage = image});
    EXPECT_EQ(flat.heights, std::vector<float>(n, 1.0f)) << "flat ignores even a matching image";

    const Terrain rim = built({.widthCells = 32, .depthCells = 32, .seed = 1962u, .flat = true, .border = true});
    for (int32_t row = 0; row <= 32; ++row)
        for (int32_t col = 0; col <= 32; ++col) {
            const float h = rim.heights[size_t(rim.vertexIndex(col, row))];
            const bool edge = col == 0 || row == 0 || col == 32 || row == 32;
            // Vertices 12 to 20 are at least 12 cells, or 24 m, from each side, where the rim's
            // share is exactly zero. On the edge the flat 1 m plus 18 to 32 m gives the range 19
            // to 33.
            const bool inner = col >= 12 && row >= 12 && col <= 20 && row <= 20;  // 24 m in
            if (edge) {
                EXPECT_GE(h, 19.0f);
                EXPECT_LE(h, 33.0f);
            }
            if (inner) {
                EXPECT_EQ(h, 1.0f) << col << "," << row;
            }
        }

    const Terrain pictured = built({.widthCells = 32, .depthCells = 32, .seed = 1962u, .heightImage = image});
    EXPECT_EQ(pictured.heights, image);
    const std::vector<float> shortImage(n - 1, 5.0f);
    const Terrain generated = built({.widthCells = 32, .depthCells = 32, .seed = 1962u, .heightImage = shortImage});
    EXPECT_EQ(generated.heights, built({.widthCells = 32, .depthCells = 32, .seed = 1962u}).heights)
        << "an image one value short is ignored";
}

TEST(TerrainBuild, StartDiscsAndLevelDiscs) {
    // Shorter side 396 m: 44 m discs; 400 m: 56 m. A vertex 50 m from the start
    // sits on the level only with the larger disc.
    struct Case {
        int32_t width;
        bool levelAt50;
    };
    for (const Case c : {Case{198, false}, Case{200, true}}) {
        const Terrain t = built({.widthCells = c.width, .depthCells = 200, .seed = 1962u, .starts = {{100.0f, 100.0f}}});
        // The start at (100, 100) m is vertex (50, 50). Vertex (75, 50) is 25 cells, so 50 m, away
        // from it.
        EXPECT_EQ(t.heights[size_t(t.vertexIndex(50, 50))], 1.0f) << "at the start";
        EXPECT_EQ(t.heights[size_t(t.vertexIndex(75, 50))] == 1.0f, c.levelAt50) << c.width;
    }

    // Image in use: the level is the mean within the radius, at least 0.39999998.
    const size_t n = 101u * 101u;
    const Terrain low = built({.widthCells = 100, .depthCells = 100, .seed = 1u, .starts = {{100.0f, 100.0f}}, .heightImage = std::vector<float>(n, 0.1f)});
    EXPECT_EQ(low.heights[size_t(low.vertexIndex(50, 50))], 0.39999998f);
    // Vertex (0, 0) is about 141 m from the start, so the image's 0.1 is kept there without the
    // lower limit.
    EXPECT_EQ(low.heights[size_t(low.vertexIndex(0, 0))], 0.1f);
    std::vector<float> ramp(n);
    // Each column is 0.25 m higher than the last, so columns at equal distance on either side of
    // column 50 average to its own 12.5 m.
    for (size_t i = 0; i < n; ++i) ramp[i] = float(i % 101) * 0.25f;
    const Terrain mean = built({.widthCells = 100, .depthCells = 100, .seed = 1u, .starts = {{100.0f, 100.0f}}, .heightImage = ramp});
    EXPECT_NEAR(mean.heights[size_t(mean.vertexIndex(50, 50))], 12.5f, 1e-4f) << "symmetric around the centre";

    // A disc with no image vertex inside levels to 1.0 and still blends the edge.
    const Terrain outside = built({.widthCells = 100, .depthCells = 100, .seed = 1u, .levelDiscs = {{-30.0f, 50.0f, 20.0f}}, .heightImage = std::vector<float>(n, 6.0f)});
    // Vertex (0, 25) is at (0, 50) m, 30 m from the disc's centre and 10 m beyond its radius. The
    // blend is 22 m wide, so s = 10 / 22 and blend is about 0.432, which gives a height of about
    // 3.16 m. Vertex (30, 25) is 90 m away and keeps the image's 6 m.
    const float s = 10.0f / ((22.0f + 20.0f) - 20.0f);
    const float blend = s * s * (3.0f - 2.0f * s);
    EXPECT_EQ(outside.heights[size_t(outside.vertexIndex(0, 25))], 1.0f * (1.0f - blend) + 6.0f * blend);
    EXPECT_EQ(outside.heights[size_t(outside.vertexIndex(30, 25))], 6.0f);
}

TEST(TerrainBuild, FromMapUsesTownsWithoutStarts) {
    MapDef map;
    map.widthCells = 128;
    map.border = false;
    map.towns.push_back({});
    map.towns.back().x = 128.0f;
    map.towns.back().z = 128.0f;
    map.towns.back().radius = 30.0f;
    Terrain t;
    buildTerrainFromMap(t, map);
    EXPECT_EQ(t.width, 128);
    // The map sets no depth, and the terrain comes out as deep as it is wide.
    EXPECT_EQ(t.depth, 128);
    EXPECT_EQ(t.cellSize, 2.0f);
    EXPECT_EQ(t.heights[size_t(t.vertexIndex(64, 64))], 1.0f);
    EXPECT_EQ(t.heights[size_t(t.vertexIndex(64 + 14, 64))], 1.0f) << "28 m in, inside the town's 30 m";

    EXPECT_TRUE(t.paintLayers[0].empty()) << "no paint pictures";

    // The picture needs one word per vertex, 129 by 65, which fits the depth of 64 cells set below
    // and not the first build's 128.
    map.paint2.assign(129u * 65u, 0x00FF0000u);  // channel 6 (rock) everywhere
    map.starts.push_back({40.0f, 40.0f});
    map.depthCells = 64;
    buildTerrainFromMap(t, map);
    EXPECT_EQ(t.depth, 64);
    EXPECT_EQ(t.heights[size_t(t.vertexIndex(20, 20))], 1.0f);
    EXPECT_NE(t.heights[size_t(t.vertexIndex(64 + 14, 64))], 1.0f) << "towns level only without starts";
    EXPECT_EQ(t.paintAt(7, 9, 6), 255);
    EXPECT_EQ(t.paintAt(7, 9, 0), 0) << "layers without a picture are zero-filled";
}

}  // namespace
}  // namespace bkn
