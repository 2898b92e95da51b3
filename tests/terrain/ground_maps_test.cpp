/*
 * Bakes ground maps for small terrains and checks single bytes of them against values worked out
 * by hand or against a second bake. Apart from the drainage test, the path is the same: the cover
 * is baked from terrain and relief, then both go into the moisture bake, which returns splat,
 * landform and cover layers with four bytes per vertex. The drainage is compared bit for bit with
 * a plain walk from high to low ground. The last test follows the finished layers into a recording
 * sink and looks only at the sizes handed over.
 */
#include "nav_test_terrain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <numeric>

#include "data/scenery_defs.h"
#include "terrain/ground_cover.h"
#include "terrain/ground_maps.h"
#include "terrain/ground_maps_local.h"
#include "terrain/ground_textures.h"
#include "terrain/terrain.h"

namespace bkn {
namespace {

// Cover and moisture are derived from the one relief argument, so the two can't disagree about the
// ground. The relief needs one height per vertex; a test below shows that a shorter one yields
// layers of zeros.
GroundMaps bake(const Terrain& t, const std::vector<float>& relief) {
    return bakeGroundMoisture(t, relief, bakeGroundCover(t, relief, CliffSettings{}));
}

// Vertex index i starts at byte 4 * i. The tests below read byte 1 as wetness, byte 2 as the
// drainage channel and byte 3 as hollowness around a middle of 128. Column and row are not range
// checked here.
uint8_t landform(const Terrain& t, const GroundMaps& m, int32_t col, int32_t row, int32_t byte) {
    return m.landform[4 * size_t(t.vertexIndex(col, row)) + size_t(byte)];
}

TEST(GroundMaps, FlatDryGround) {
    struct Case {
        float height;
        uint8_t wetness;
    };
    // Without water the level is -1.2 m: 1 m ground is 2.2 m above it and a
    // little wet; 5 m ground is dry.
    const float t = (2.2f - 2.5f) / (0.2f - 2.5f);
    // A smoothstep that is 0 at 2.5 m above the water level and full at 0.2 m, scaled by 0.6. At
    // 2.2 m, t is about 0.130, the curve gives 0.047 and the product is 0.028, so the byte is 7.13
    // + 0.5, cut down to 7.
    const float lowWet = 0.6f * (t * t * (3.0f - 2.0f * t));
    for (const Case c : {Case{1.0f, uint8_t(lowWet * 255.0f + 0.5f)}, Case{5.0f, 0}}) {
        const Terrain ground = test::builtFlatTerrain(20, 20, c.height);
        const GroundMaps maps = bake(ground, ground.heights);
        // The maps store vertices, not cells: 20 cells have 21 vertices along a side.
        ASSERT_EQ(maps.splat.size(), 4u * 21u * 21u);
        for (int32_t row = 0; row <= 20; ++row)
            for (int32_t col = 0; col <= 20; ++col) {
                EXPECT_EQ(landform(ground, maps, col, row, 0), 0);
                EXPECT_EQ(landform(ground, maps, col, row, 1), c.wetness) << c.height;
                EXPECT_EQ(landform(ground, maps, col, row, 2), 0);
                // 128 stands for level ground, with hollows above it, as the cone in the next test
                // shows.
                EXPECT_EQ(landform(ground, maps, col, row, 3), 128);
            }
    }
}

TEST(GroundMaps, WaterPitsAndValleys) {
    // A cone draining to its centre, with a pond in one corner.
    Terrain t = test::builtFlatTerrain(40, 40, 0.0f);
    // Heights rise by 0.2 m per vertex of distance, from 10 m at (20, 20) to about 15.7 m in the
    // corners, so all dry ground has a lower neighbour towards the centre.
    for (int32_t row = 0; row <= 40; ++row)
        for (int32_t col = 0; col <= 40; ++col)
            t.heights[size_t(t.vertexIndex(col, row))] =
                10.0f + 0.2f * std::sqrt(float((col - 20) * (col - 20) + (row - 20) * (row - 20)));
    // 30 m is far above the cone's highest corner, so these 25 vertices are submerged whatever
    // their exact ground height.
    for (int32_t row = 36; row <= 40; ++row)
        for (int32_t col = 36; col <= 40; ++col) t.setVertexWaterLevel(col, row, 30.0f);
    const GroundMaps maps = bake(t, t.heights);
    EXPECT_EQ(landform(t, maps, 20, 20, 2), 255) << "the pit collects the whole cone: a full channel";
    EXPECT_GT(landform(t, maps, 20, 20, 3), 128) << "a hollow";
    EXPECT_EQ(landform(t, maps, 38, 38, 2), 0) << "under water: no channel";
    EXPECT_GE(landform(t, maps, 38, 38, 1), uint8_t(0.7225f * 255.0f + 0.5f)) << "under water: wet";
    EXPECT_LT(landform(t, maps, 0, 20, 2), 255) << "the rim sheds, it does not collect";

    // A long valley sloping along x: its floor gathers the sides.
    Terrain v = test::builtFlatTerrain(80, 40, 0.0f);
    // The sides fall 0.5 m per row towards row 20 while the floor falls only 0.1 m per column, so
    // water reaches the floor first and then runs along +x. By column 75 the floor has gathered a
    // long catchment, while row 2 has just two rows above it.
    for (int32_t row = 0; row <= 40; ++row)
        for (int32_t col = 0; col <= 80; ++col)
            v.heights[size_t(v.vertexIndex(col, row))] = 20.0f - 0.1f * float(col) + 0.5f * float(std::abs(row - 20));
    const GroundMaps valley = bake(v, v.heights);
    EXPECT_EQ(landform(v, valley, 75, 20, 2), 255);
    EXPECT_EQ(landform(v, valley, 75, 2, 2), 0);
}

TEST(GroundMaps, SizesAndCoverPaint) {
    Terrain t = test::builtFlatTerrain(10, 10, 3.0f);
    t.setPaint(4, 4, 2, 90);
    t.setPaint(4, 4, 5, 140);
    t.setPaint(5, 4, 2, 200);
    const std::vector<CoverWeights> cover = bakeGroundCover(t, t.heights, CliffSettings{});
    const GroundMaps maps = bakeGroundMoisture(t, t.heights, cover);
    // Two paints meet at (4, 4), 90 and 140. The byte holds the larger one, not their sum of 230.
    EXPECT_EQ(maps.cover[4 * size_t(t.vertexIndex(4, 4))], 140);
    EXPECT_EQ(maps.cover[4 * size_t(t.vertexIndex(5, 4))], 200);
    EXPECT_EQ(maps.cover[4 * size_t(t.vertexIndex(5, 4)) + 1], 0);
    const CoverWeights& w = cover[size_t(t.vertexIndex(5, 4))];
    EXPECT_EQ(maps.splat[4 * size_t(t.vertexIndex(5, 4)) + 1], uint8_t(w.dirt * 255.0f + 0.5f));

    // One entry short is enough to refuse the bake. The result still has full-sized layers, 4
    // bytes for each of 11 * 11 vertices, filled with zeros.
    const std::vector<float> shortRelief(t.heights.begin(), t.heights.end() - 1);
    const std::vector<CoverWeights> shortCover(cover.begin(), cover.end() - 1);
    for (const GroundMaps& m : {bakeGroundMoisture(t, shortRelief, cover), bakeGroundMoisture(t, t.heights, shortCover)}) {
        EXPECT_EQ(m.splat, std::vector<uint8_t>(4u * 121u, 0));
        EXPECT_EQ(m.landform, std::vector<uint8_t>(4u * 121u, 0));
        EXPECT_EQ(m.cover, std::vector<uint8_t>(4u * 121u, 0));
    }
}

TEST(GroundMaps, RectangleUpdateMatchesTheWholeBakeAndKeepsTheDrainage) {
    Terrain t;
    t.build({.widthCells = 60, .depthCells = 50, .seed = 3u, .border = true});
    for (int32_t col = 0; col <= 60; ++col) t.setPaint(col, 25, 2, uint8_t(col * 4));
    const CliffSettings cliffs;
    // The relief is a separate copy, so the mound added later leaves the terrain's own heights
    // untouched.
    std::vector<float> relief = t.heights;
    GroundMaps maps = bake(t, relief);
    const GroundMaps before = maps;

    // An edit: a mound in the rectangle; the cover is re-baked there first.
    const VertexCoord first{18, 14}, last{37, 33};
    // The mound stays at least seven vertices away from each side of the rectangle.
    for (int32_t row = 22; row <= 26; ++row)
        for (int32_t col = 25; col <= 30; ++col) relief[size_t(t.vertexIndex(col, row))] += 6.0f;
    std::vector<CoverWeights> cover = bakeGroundCover(t, relief, cliffs);
    updateGroundMoisture(t, relief, cover, first, last, maps);
    const GroundMaps fresh = bakeGroundMoisture(t, relief, cover);
    int32_t changed = 0;
    for (int32_t row = 0; row <= t.depth; ++row)
        for (int32_t col = 0; col <= t.width; ++col) {
            const size_t i = 4 * size_t(t.vertexIndex(col, row));
            const bool inside = col >= first.col && col <= last.col && row >= first.row && row <= last.row;
            // Inside the rectangle the update has to equal a whole new bake; outside it, the old
            // bytes must survive although the cover passed in was re-baked everywhere.
            const GroundMaps& want = inside ? fresh : before;
            for (size_t b = 0; b < 4; ++b) EXPECT_EQ(maps.splat[i + b], want.splat[i + b]);
            EXPECT_EQ(maps.landform[i], want.landform[i]);
            EXPECT_EQ(maps.landform[i + 3], want.landform[i + 3]) << col << "," << row;
            EXPECT_EQ(maps.cover[i], want.cover[i]);
            // Flow at a vertex depends on all the ground uphill of it, which can lie outside the
            // rectangle, so bytes 1 and 2 are compared with the old maps on both sides of the
            // border.
            EXPECT_EQ(maps.landform[i + 1], before.landform[i + 1]) << "wetness waits for the next full bake";
            EXPECT_EQ(maps.landform[i + 2], before.landform[i + 2]) << "so does the channel";
            if (maps.landform[i + 3] != before.landform[i + 3]) ++changed;
        }
    // Shows that the mound really alters byte 3; otherwise the comparisons above would also hold
    // for an edit without effect.
    EXPECT_GT(changed, 0);
    // A relief with a hole in it (NaN) still bakes: the sort must not trip over it.
    std::vector<float> holed = relief;
    holed[size_t(t.vertexIndex(30, 30))] = std::nanf("");
    const GroundMaps odd = bakeGroundMoisture(t, holed, cover);
    EXPECT_EQ(odd.splat.size(), maps.splat.size());
    // Maps of the wrong size are left alone.
    GroundMaps empty;
    updateGroundMoisture(t, relief, cover, first, last, empty);
    EXPECT_TRUE(empty.splat.empty());
}

// The drainage as a plain walk: vertices highest first (equal heights by
// index, holes last), each pushing its flow to its lower neighbours.
std::vector<float> heightWalkFlow(const Terrain& t, const std::vector<float>& relief) {
    // Vertices are numbered row by row, so v % stride is the column and v / stride the row.
    const size_t n = relief.size(), stride = size_t(t.width) + 1;
    std::vector<uint32_t> order(n);
    std::iota(order.begin(), order.end(), 0u);
    // NaN compares false with everything, which would break the strict ordering a sort requires,
    // so holes are ranked last explicitly. Two holes count as equal, and the stable sort keeps
    // equals in index order.
    std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
        if (std::isnan(relief[a]) || std::isnan(relief[b])) return !std::isnan(relief[a]) && std::isnan(relief[b]);
        return relief[a] > relief[b];
    });
    // Each vertex starts with its own share of 1. Donors are strictly higher and so come earlier
    // in the walk, which means flow[v] is complete by the time v hands it on.
    std::vector<float> flow(n, 1.0f);
    const float cs = t.cellSize, diagonal = 1.4142f * cs;
    for (const uint32_t v : order) {
        const float h = relief[v];
        // Submerged ground keeps what it receives and passes nothing on.
        if (t.vertexWaterLevel(int32_t(v % stride), int32_t(v / stride)) > h) continue;
        float weight[9] = {};
        float total = 0.0f;
        for (int32_t dr = -1; dr <= 1; ++dr)
            for (int32_t dc = -1; dc <= 1; ++dc) {
                const int32_t c = int32_t(v % stride) + dc, r = int32_t(v / stride) + dr;
                if ((dc == 0 && dr == 0) || c < 0 || r < 0 || c > t.width || r > t.depth) continue;
                const float drop = h - relief[size_t(t.vertexIndex(c, r))];
                // Written as a negation so that a NaN drop is skipped as well as a level or rising
                // one. Holes therefore neither give nor receive.
                if (!(drop > 0.0f)) continue;
                float& w = weight[(dr + 1) * 3 + dc + 1];
                // With 2 m cells and a drop of 1 m, a side neighbour weighs 0.5 and a corner 0.7 /
                // 2.83, about 0.25.
                w = (dc != 0 && dr != 0) ? 0.7f * drop / diagonal : drop / cs;
                total += w;
            }
        if (!(total > 0.0f)) continue;
        // Slot k unpacks to column step k % 3 - 1 and row step k / 3 - 1; slot 2 is one right and
        // one row up. Negative steps wrap as size_t, and the unsigned sum wraps back to the right
        // index. Multiplying before dividing matters, since another order could round to other
        // bits.
        for (int32_t k = 0; k < 9; ++k)
            if (weight[k] > 0.0f) flow[v + size_t(k % 3 - 1) + size_t(k / 3 - 1) * stride] += weight[k] * flow[v] / total;
    }
    return flow;
}

TEST(GroundMaps, DrainageKeepsTheBitsOfTheHeightWalkOnAnyThreadCount) {
    // Heights from a few levels give flats and long runs of equal heights,
    // where the order in which a vertex's donors add up matters most.
    auto steps = [](int32_t w, int32_t d, uint32_t salt) {
        Terrain t = test::builtFlatTerrain(w, d, 0.0f);
        uint32_t k = salt;
        for (float& h : t.heights) {
            // The unsigned multiplication wraps by design, giving the same sequence for the same
            // salt. The 71 * 91 vertices of the first case share at most 15 distinct heights.
            k = k * 1664525u + 1013904223u;
            const float levels[6] = {0.0f, -0.0f, 0.1f, 0.35f, 0.7f, 1.3f};
            h = levels[(k >> 24) % 6] + float((k >> 8) % 3);
        }
        return t;
    };
    struct Case {
        const char* name;
        Terrain ground;
    };
    std::vector<Case> cases;
    cases.push_back({"steps", steps(70, 90, 7u)});
    cases.push_back({"steps with ponds and a hole", steps(90, 70, 11u)});
    // Ground below 1 m is submerged here and ground at 1 m or more stays dry, so the block becomes
    // a patchwork of ponds. The edit goes through cases.back() and so has to come before the next
    // push_back.
    for (int32_t row = 10; row < 30; ++row)
        for (int32_t col = 20; col < 45; ++col) cases.back().ground.setVertexWaterLevel(col, row, 1.0f);
    cases.back().ground.heights[size_t(cases.back().ground.vertexIndex(50, 50))] = std::nanf("");
    Terrain seeded;
    seeded.build({.widthCells = 80, .depthCells = 100, .seed = 5u, .border = true});
    for (int32_t row = 40; row < 55; ++row)
        for (int32_t col = 30; col < 50; ++col) seeded.setVertexWaterLevel(col, row, 2.0f);
    cases.push_back({"seeded with a lake", seeded});
    // One and two cells wide, where a corner neighbour lies as far along the
    // vertex order as a side one.
    cases.push_back({"one cell wide", steps(1, 80, 13u)});
    cases.push_back({"two cells wide", steps(2, 80, 17u)});
    for (const Case& c : cases) {
        const std::vector<float> want = heightWalkFlow(c.ground, c.ground.heights);
        for (const int threads : {1, 2, 3, 8}) {
            const Scratch<float> flow = drainageFlow(c.ground, c.ground.heights, threads);
            ASSERT_EQ(flow.size, want.size());
            size_t differing = 0;
            // Comparing bit patterns also catches differences that float equality hides or
            // invents, such as signed zeros and NaN. Counting them gives one message per run
            // instead of thousands.
            for (size_t i = 0; i < want.size(); ++i)
                if (std::bit_cast<uint32_t>(flow[i]) != std::bit_cast<uint32_t>(want[i])) ++differing;
            EXPECT_EQ(differing, 0u) << c.name << ", " << threads << " threads";
        }
    }
}

// Keeps the sizes from each call and drops the texel data.
struct RecordingSink : GroundTextureSink {
    int32_t erosionX = 0, erosionZ = 0, mapsX = 0, mapsZ = 0;
    float worldW = 0.0f, worldD = 0.0f;
    size_t splatBytes = 0;
    void setErosionTexture(const std::vector<float>&, int32_t x, int32_t z, float w, float d) override {
        erosionX = x;
        erosionZ = z;
        worldW = w;
        worldD = d;
    }
    void setGroundMaps(const std::vector<uint8_t>& splat, const std::vector<uint8_t>&, const std::vector<uint8_t>&,
                       int32_t x, int32_t z) override {
        splatBytes = splat.size();
        mapsX = x;
        mapsZ = z;
    }
};

TEST(GroundMaps, HandedToTheRendererWithTheirSizes) {
    const Terrain t = test::builtFlatTerrain(12, 8, 1.0f);
    RecordingSink sink;
    // Two samples per cell make 12 * 2 + 1 = 25 by 8 * 2 + 1 = 17 values. The world size stays 24
    // by 16 m, because it follows the 2 m cells and not the sampling.
    sendErosionTexture(sink, t, std::vector<float>(25u * 17u), 2);
    sendGroundMaps(sink, t, bake(t, t.heights));
    EXPECT_EQ(sink.erosionX, 25);
    EXPECT_EQ(sink.erosionZ, 17);
    EXPECT_EQ(sink.worldW, 24.0f);
    EXPECT_EQ(sink.worldD, 16.0f);
    EXPECT_EQ(sink.mapsX, 13);
    EXPECT_EQ(sink.mapsZ, 9);
    EXPECT_EQ(sink.splatBytes, 4u * 13u * 9u);
}

}  // namespace
}  // namespace bkn
