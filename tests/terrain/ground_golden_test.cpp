#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "data/scenery_defs.h"
#include "terrain/erosion.h"
#include "terrain/ground_cover.h"
#include "terrain/ground_maps.h"
#include "terrain/relief.h"
#include "terrain/terrain.h"

namespace bkn {
namespace {

// FNV-1a over the exact bytes of a layer: any changed bit of any value shows.
template <typename T>
uint32_t fnv1a(const std::vector<T>& layer) {
    uint32_t h = 2166136261u;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(layer.data());
    for (size_t i = 0; i < layer.size() * sizeof(T); ++i) h = (h ^ p[i]) * 16777619u;
    return h;
}

// Cells whose corners differ by more than 1.5 m: a stand-in for the ground
// class's mask that depends on the heights alone.
std::vector<uint8_t> steepCells(const Terrain& t) {
    std::vector<uint8_t> mask(size_t(t.width) * size_t(t.depth));
    for (int32_t row = 0; row < t.depth; ++row)
        for (int32_t col = 0; col < t.width; ++col) {
            const float a = t.groundVertexHeight(col, row), b = t.groundVertexHeight(col + 1, row);
            const float c = t.groundVertexHeight(col, row + 1), d = t.groundVertexHeight(col + 1, row + 1);
            const float lo = std::fmin(std::fmin(a, b), std::fmin(c, d));
            const float hi = std::fmax(std::fmax(a, b), std::fmax(c, d));
            mask[size_t(row) * size_t(t.width) + size_t(col)] = hi - lo > 1.5f;
        }
    return mask;
}

// Paint of every channel the cover and the ground maps read, in bands and
// blocks that overlap slopes, shores and flat ground.
void paintPatterns(Terrain& t) {
    for (int32_t row = 0; row <= t.depth; ++row)
        for (int32_t col = 0; col <= t.width; ++col) {
            const uint32_t k = uint32_t(col * 31 + row * 17);
            if ((col / 9 + row / 7) % 5 == 0) t.setPaint(col, row, int32_t(k % 12u), uint8_t((k * 37u) & 0xFFu));
            if (row % 23 < 3) t.setPaint(col, row, 0, 255);  // a track
            if (col % 31 < 4) t.setPaint(col, row, 2, uint8_t(40 + (row * 5) % 200));  // woods
        }
}

struct GroundOutputs {
    uint32_t heights = 0, relief = 0, erosion = 0, detailed = 0, cover = 0, splat = 0, landform = 0, coverMap = 0;
    bool operator==(const GroundOutputs&) const = default;
};

GroundOutputs bakeAll(Terrain& t, int32_t scale, uint32_t erosionSeed, int threads) {
    GroundOutputs out;
    const CliffSettings cliffs;
    const BakeSpec bake{.threads = threads};
    const std::vector<uint8_t> blocked = steepCells(t);
    out.heights = fnv1a(t.heights);
    std::vector<float> relief = bakeReliefHeights(t, blocked, cliffs, bake);
    out.relief = fnv1a(relief);
    const std::vector<float> erosion =
        computeErosionMap(relief, t.width, t.depth, t.cellSize, scale, kNoWaterLevel, erosionSeed, bake);
    out.erosion = fnv1a(erosion);
    t.applyReliefDetail(blocked, relief, erosion, scale, {0, 0}, {-1, -1}, bake);
    out.detailed = fnv1a(relief);
    const std::vector<CoverWeights> cover = bakeGroundCover(t, relief, cliffs, bake);
    out.cover = fnv1a(cover);
    const GroundMaps maps = bakeGroundMoisture(t, relief, cover, bake);
    out.splat = fnv1a(maps.splat);
    out.landform = fnv1a(maps.landform);
    out.coverMap = fnv1a(maps.cover);
    return out;
}

// A generated map: hills, two start discs, the rim, two ponds and paint; the
// erosion on the fine grid the world build uses on small maps.
GroundOutputs seededMap(int threads) {
    Terrain t;
    t.build({.widthCells = 150,
             .depthCells = 130,
             .seed = 4242u,
             .starts = {{60.0f, 60.0f}, {230.0f, 200.0f}},
             .levelDiscs = {{150.0f, 90.0f, 20.0f}},
             .border = true,
             .threads = threads});
    for (int32_t row = 80; row <= 100; ++row)
        for (int32_t col = 40; col <= 70; ++col) t.setVertexWaterLevel(col, row, t.groundVertexHeight(55, 90) + 0.8f);
    // A pool on the flat start disc, so that the flat shore band round it shows.
    for (int32_t row = 27; row <= 33; ++row)
        for (int32_t col = 27; col <= 33; ++col) t.setVertexWaterLevel(col, row, 1.5f);
    paintPatterns(t);
    return bakeAll(t, erosionScaleFor(t), erosionSeedFor(t), threads);
}

// A map from a height picture: ridges, a cliff and a basin, levelled at two
// starts from the picture; the erosion on the vertex grid.
GroundOutputs pictureMap(int threads) {
    const int32_t w = 110, d = 96;
    std::vector<float> picture;
    for (int32_t row = 0; row <= d; ++row)
        for (int32_t col = 0; col <= w; ++col) {
            float h = 14.0f + 9.0f * std::sin(float(col) * 0.13f) * std::cos(float(row) * 0.09f) + 0.08f * float(row);
            if (col > 70) h += 12.0f;                        // a cliff
            if ((col - 30) * (col - 30) + (row - 60) * (row - 60) < 200) h -= 10.0f;  // a basin
            picture.push_back(h);
        }
    Terrain t;
    t.build({.widthCells = w,
             .depthCells = d,
             .seed = 77u,
             .starts = {{30.0f, 30.0f}, {180.0f, 150.0f}},
             .heightImage = picture,
             .threads = threads});
    for (int32_t row = 52; row <= 68; ++row)
        for (int32_t col = 22; col <= 38; ++col) t.setVertexWaterLevel(col, row, 9.0f);
    paintPatterns(t);
    return bakeAll(t, 1, erosionSeedFor(t), threads);
}

TEST(GroundGolden, EveryBakeOfTwoFixedMaps) {
    const GroundOutputs seeded = seededMap(1);
    const GroundOutputs picture = pictureMap(1);
    struct Case {
        const char* what;
        uint32_t actual;
        uint32_t expected;
    };
    const Case cases[] = {
        {"seeded heights", seeded.heights, 0x1fb5ad4eu},
        {"seeded relief", seeded.relief, 0xad4e9704u},
        {"seeded erosion", seeded.erosion, 0x0a4b54e1u},
        {"seeded relief with erosion", seeded.detailed, 0x05af2296u},
        {"seeded cover", seeded.cover, 0x1fe61e0du},
        {"seeded splat", seeded.splat, 0x8568a2a7u},
        {"seeded landform", seeded.landform, 0x5c9b7dcfu},
        {"seeded cover map", seeded.coverMap, 0x8e6b616bu},
        {"picture heights", picture.heights, 0x1024b7d8u},
        {"picture relief", picture.relief, 0x08e854b1u},
        {"picture erosion", picture.erosion, 0x273ad9c1u},
        {"picture relief with erosion", picture.detailed, 0xd612729du},
        {"picture cover", picture.cover, 0x863d5bc8u},
        {"picture splat", picture.splat, 0x6b843b0cu},
        {"picture landform", picture.landform, 0x6c55ae09u},
        {"picture cover map", picture.coverMap, 0xf514b2c6u},
    };
    for (const Case& c : cases) {
        char hex[16];
        std::snprintf(hex, sizeof(hex), "0x%08xu", c.actual);
        EXPECT_EQ(c.actual, c.expected) << c.what << ": " << hex;
    }
}

// Rows are cut into the same bands whatever the thread count, so every output
// keeps its bits with any number of threads.
TEST(GroundGolden, SameBitsOnAnyThreadCount) {
    const GroundOutputs seeded = seededMap(1);
    const GroundOutputs picture = pictureMap(1);
    for (const int threads : {2, 3, 8, 0}) {
        EXPECT_TRUE(seededMap(threads) == seeded) << threads << " threads";
        EXPECT_TRUE(pictureMap(threads) == picture) << threads << " threads";
    }
}

}  // namespace
}  // namespace bkn
