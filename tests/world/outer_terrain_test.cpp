// The ground and land use beyond the map: sides and distances, the edge
// profiles, the noise thresholds, the height at and beyond the edge, and
// what the outskirts file's data switch off where they reach.

#include "world/outer_context.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "map/height_picture.h"
#include "terrain/terrain.h"
#include "test_support.h"
#include "shaped_terrain.h"

namespace bkn {
namespace {

// The terrain, its relief and the setup that the context points at, kept together.
struct LandFixture {
    Terrain            terrain;
    std::vector<float> relief;
    OuterSetup         setup;
    OuterContext       ctx;

    LandFixture(Terrain t, OuterSetup s) : terrain(std::move(t)), relief(terrain.heights), setup(std::move(s)) {
        ctx = makeOuterContext(terrain, relief, setup);
    }
};

OuterSetup landSetup() {
    OuterSetup s;
    s.seed = 77;
    s.noHeightmap = false;
    return s;
}

TEST(OuterTerrain, SidesAndDistances) {
    const LandFixture f(test::shapedTerrain(64, 4.0f, [](float, float) { return 3.0f; }), landSetup());  // 256 m
    struct Case {
        glm::vec2 p;
        int32_t   side;
        float     along;
        float     distance;
    };
    const Case cases[] = {
        {{100.0f, -5.0f}, 0, 100.0f, 5.0f},
        {{100.0f, 300.0f}, 1, 100.0f, 44.0f},
        {{-7.0f, 30.0f}, 2, 30.0f, 7.0f},
        {{260.0f, 200.0f}, 3, 200.0f, 4.0f},
        {{-10.0f, -20.0f}, 0, 0.0f, 22.36068f},   // beyond a corner: the larger overshoot
        {{-20.0f, -10.0f}, 2, 0.0f, 22.36068f},
        {{-10.0f, -10.0f}, 0, 0.0f, 14.142136f},  // equal overshoots: a z side
        {{300.0f, 300.0f}, 1, 256.0f, 62.225395f},
        {{300.0f, -44.0f}, 0, 256.0f, 62.225395f},
        {{100.0f, 200.0f}, 1, 100.0f, 0.0f},      // inside: a z side by the half it lies in
        {{100.0f, 20.0f}, 0, 100.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.p.x << " " << c.p.y);
        const MapSide s = nearestMapSide(f.ctx, c.p);
        EXPECT_EQ(s.side, c.side);
        EXPECT_EQ(s.along, c.along);
        EXPECT_FLOAT_EQ(distanceToMap(f.ctx, c.p), c.distance);
    }
}

// Profiles every 4 m along each side, averaged from running sums.
TEST(OuterTerrain, EdgeProfilesAverageTheirWindow) {
    const LandFixture f(test::shapedTerrain(64, 4.0f, [](float x, float) { return x / 10.0f; }), landSetup());
    const EdgeProfile& south = f.ctx.edges[0];
    ASSERT_EQ(south.count, 65);
    struct Case {
        float a, b, mean;
    };
    const Case cases[] = {
        {100.0f, 0.0f, 10.0f},            // one sample
        {0.0f, 8.0f, 0.4f},               // samples 0..2, the window cut at the side's start
        {256.0f, 100.0f, 20.6f},          // samples 39..64
        {500.0f, 10.0f, 25.6f},           // beyond the end: the last sample
        {100.0f, 2.0f, 9.8f},             // 98 / 4 and 102 / 4 truncate to samples 24 and 25
    };
    for (const Case& c : cases)
        EXPECT_NEAR(south.average(EdgeChannel::Height, c.a, c.b), c.mean, 1e-3f) << c.a << " " << c.b;
    // Side 2 runs along z at x = 0, where the height is 0 (1 m in: 0.1).
    EXPECT_NEAR(f.ctx.edges[2].average(EdgeChannel::Height, 128.0f, 50.0f), 0.1f, 1e-4f);
    EXPECT_EQ(f.ctx.edges[2].average(EdgeChannel::Water, 128.0f, 50.0f), 0.0f);
}

TEST(OuterTerrain, QuantilesAndThresholds) {
    const std::vector<float> table = noiseQuantiles(190.0f, 98u, 512.0f, 512.0f, 768.0f);
    ASSERT_EQ(table.size(), 4096u);
    EXPECT_TRUE(std::is_sorted(table.begin(), table.end()));
    EXPECT_GE(table.front(), 0.0f);
    EXPECT_LE(table.back(), 1.0f);
    EXPECT_LT(table.front(), table.back());
    EXPECT_EQ(noiseQuantiles(190.0f, 98u, 512.0f, 512.0f, 768.0f), table) << "the same seed, the same table";
    struct Case {
        float share;
        float threshold;
    };
    const Case cases[] = {
        {0.0f, 2.0f}, {0.002f, 2.0f}, {-1.0f, 2.0f},  // above every sample
        {1.0f, table[0]},
        {2.0f, table[0]},
        {0.5f, table[2047]},
        {0.0021f, table[size_t(4095.0f * (1.0f - 0.0021f))]},
    };
    for (const Case& c : cases) EXPECT_EQ(quantileFor(table, c.share), c.threshold) << c.share;
}

// At the edge the ring starts at the map's relief; from 40 m out it is its own ground.
TEST(OuterTerrain, HeightMeetsTheReliefAtTheEdge) {
    const LandFixture f(
        test::shapedTerrain(64, 4.0f, [](float x, float z) { return 4.0f + 3.0f * std::sin(x / 23.0f) + z / 40.0f; }),
        landSetup());
    for (int32_t i = 0; i <= 32; ++i) {
        const float a = float(i) * 8.0f;
        for (const glm::vec2 p : {glm::vec2(a, 0.0f), glm::vec2(a, 256.0f), glm::vec2(0.0f, a), glm::vec2(256.0f, a)}) {
            SCOPED_TRACE(testing::Message() << p.x << " " << p.y);
            EXPECT_EQ(outerHeight(f.ctx, p, 1.0f), f.terrain.reliefHeightAt(f.relief, p.x, p.y));
        }
        for (const glm::vec2 p : {glm::vec2(a, -40.0f), glm::vec2(a, 296.0f), glm::vec2(-40.0f, a),
                                  glm::vec2(296.0f, a), glm::vec2(-40.0f - a, -300.0f)}) {
            SCOPED_TRACE(testing::Message() << p.x << " " << p.y);
            EXPECT_FLOAT_EQ(outerHeight(f.ctx, p, 1.0f), ringOwnHeight(f.ctx, p, 1.0f));
        }
    }
    // Halfway there, something of both.
    int32_t between = 0;
    for (int32_t i = 0; i <= 32; ++i) {
        const glm::vec2 p(float(i) * 8.0f, -20.0f);
        const float     h = outerHeight(f.ctx, p, 1.0f), own = ringOwnHeight(f.ctx, p, 1.0f);
        const float     relief = f.terrain.reliefHeightAt(f.relief, p.x, 0.0f);
        if (std::fabs(own - relief) > 0.1f) {
            ++between;
            EXPECT_GT(std::fabs(h - relief), 0.0f);
            EXPECT_GT(std::fabs(h - own), 0.0f);
        }
    }
    EXPECT_GT(between, 0);
}

// With a heightmap the far country tends to the map's mean height; near the
// edge it keeps the edge's height.
TEST(OuterTerrain, FarCountryTendsToTheMeanHeight) {
    OuterSetup setup = landSetup();
    setup.farHills = 0.0f;
    // A bowl: 30 m at the edges, 0 inside.
    const LandFixture f(test::shapedTerrain(64, 4.0f,
                                    [](float x, float z) {
                                        const float inset = std::min({x, z, 256.0f - x, 256.0f - z});
                                        return inset < 20.0f ? 30.0f : 0.0f;
                                    }),
                        setup);
    EXPECT_LT(f.ctx.meanHeight, 15.0f);
    float near = 0.0f, far = 0.0f;
    for (int32_t i = 0; i < 64; ++i) {
        const float a = float(i) * 4.0f;
        near += ringOwnHeight(f.ctx, {a, -60.0f}, 1.0f);
        far += ringOwnHeight(f.ctx, {a, -1300.0f}, 1.0f);
    }
    near /= 64.0f;
    far /= 64.0f;
    EXPECT_GT(near, 22.0f);
    EXPECT_NEAR(far, f.ctx.meanHeight, 4.0f);
}

// Without a heightmap the far country is low hills of at most 8 m plus noise.
TEST(OuterTerrain, MadeUpHillsWithoutAHeightmap) {
    OuterSetup setup = landSetup();
    setup.noHeightmap = true;
    setup.farHills = 0.0f;
    const LandFixture f(test::shapedTerrain(64, 4.0f, [](float, float) { return 5.0f; }), setup);
    float low = 1e9f, high = -1e9f;
    for (int32_t i = 0; i < 400; ++i) {
        const glm::vec2 p(float(i % 20) * 37.0f - 300.0f, -300.0f - float(i / 20) * 29.0f);
        const float     h = ringOwnHeight(f.ctx, p, 1.0f);
        low = std::min(low, h);
        high = std::max(high, h);
    }
    EXPECT_GE(low, -0.6f) << "the soft floor";
    EXPECT_LE(high, 8.0f + 12.1f * (0.05f * 12.1f + 1.0f));
    EXPECT_GT(high - low, 4.0f);
}

// A woods share of 0.002 or less gives no woods at all; a share of 1 woods nearly everywhere.
TEST(OuterTerrain, WoodsShareSetsTheWoods) {
    struct Case {
        float forest;
        float woodedAtLeast;  // fraction of points with woods above 0.5
        float woodedAtMost;
    };
    const Case cases[] = {{0.002f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {1.0f, 0.95f, 1.0f}, {0.35f, 0.1f, 0.7f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.forest);
        OuterSetup setup = landSetup();
        setup.forest = c.forest;
        const LandFixture f(test::shapedTerrain(64, 4.0f, [](float, float) { return 5.0f; }), setup);
        ASSERT_FALSE(f.ctx.landUse);
        int32_t wooded = 0, total = 0;
        float   most = 0.0f;
        for (int32_t i = 0; i < 30; ++i)
            for (int32_t j = 0; j < 30; ++j)
                for (const float slope : {0.0f, 0.3f}) {
                    const glm::vec2    p(float(i) * 31.0f - 400.0f, -20.0f - float(j) * 27.0f);
                    const OuterLandUse use = outerLandUse(f.ctx, p, slope, 5.0f);
                    most = std::max(most, use.woods);
                    wooded += use.woods > 0.5f ? 1 : 0;
                    ++total;
                }
        if (c.woodedAtMost == 0.0f) { EXPECT_EQ(most, 0.0f); }
        EXPECT_GE(float(wooded), c.woodedAtLeast * float(total));
        EXPECT_LE(float(wooded), c.woodedAtMost * float(total));
    }
}

TEST(OuterTerrain, WaterAndSteepGroundHoldNoFieldsOrTowns) {
    OuterSetup setup = landSetup();
    setup.fields = 1.0f;
    setup.forest = 0.0f;
    const LandFixture f(test::shapedTerrain(64, 4.0f, [](float, float) { return 5.0f; }), setup);
    for (int32_t i = 0; i < 50; ++i) {
        const glm::vec2 p(float(i) * 13.0f - 300.0f, -400.0f);
        const OuterLandUse wet = outerLandUse(f.ctx, p, 0.0f, -1.0f);
        EXPECT_EQ(wet.fields, 0.0f);
        EXPECT_EQ(wet.builtUp, 0.0f);
        EXPECT_EQ(wet.woods, 0.0f);
        EXPECT_EQ(outerLandUse(f.ctx, p, 0.2f, 5.0f).fields, 0.0f) << "too steep";
    }
}

// Where the outskirts file covers a point fully, its heights and paint rule:
// no far hills and no made-up woods, fields or towns.
TEST(OuterTerrain, RealDataSwitchesTheMadeUpCountryOff) {
    test::TempDir dir;
    ASSERT_TRUE(writeGrey16Png(dir.str() + "/h.png", 2, 2, {65535, 65535, 65535, 65535}));
    const std::string file =
        dir.write("outer.ini", "[Outer]\nExtent = 600\nHeightMin = 0\nHeightMax = 7\nHeightmap = h.png\n");
    OuterSetup setup = landSetup();
    setup.forest = 1.0f;
    setup.farHills = 200.0f;
    setup.countryFile = file;
    const LandFixture real(test::shapedTerrain(64, 4.0f, [](float, float) { return 5.0f; }), setup);
    ASSERT_TRUE(real.ctx.country.loaded);
    setup.countryFile.clear();
    const LandFixture madeUp(test::shapedTerrain(64, 4.0f, [](float, float) { return 5.0f; }), setup);
    int32_t wooded = 0;
    for (int32_t i = 0; i < 40; ++i) {
        // 40 to 450 m out: 150 m and more inside the file's reach.
        const glm::vec2 p(float(i) * 11.0f - 100.0f, -40.0f - float(i) * 10.0f);
        EXPECT_NEAR(outerHeight(real.ctx, p, 1.0f), 7.0f, 1e-4f) << p.x << " " << p.y;
        const OuterLandUse use = outerLandUse(real.ctx, p, 0.0f, 7.0f);
        EXPECT_EQ(use.woods, 0.0f);
        EXPECT_EQ(use.fields, 0.0f);
        EXPECT_EQ(use.builtUp, 0.0f);
        wooded += outerLandUse(madeUp.ctx, p, 0.0f, 7.0f).woods > 0.5f ? 1 : 0;
    }
    EXPECT_GT(wooded, 20) << "without the file the same points are woods";
    // Beyond the file's reach the made-up country and its far hills come back.
    EXPECT_NE(outerHeight(real.ctx, {100.0f, -900.0f}, 1.0f), 7.0f);
}

TEST(OuterTerrain, CountryPaintSamplesItsChannels) {
    OuterCountry country;
    country.extent = 10.0f;
    country.width = 2;
    country.height = 2;
    country.texelX = 20.0f;
    country.texelZ = 20.0f;
    country.paint = {0x00000000u, 0xFF0000FFu, 0x0000FF00u, 0x00FF0000u};  // R G B A bytes from the low end
    struct Case {
        glm::vec2 p;
        int32_t   channel;
        float     value;
    };
    const Case cases[] = {
        {{-10.0f, -10.0f}, 0, 0.0f}, {{10.0f, -10.0f}, 0, 1.0f}, {{10.0f, -10.0f}, 3, 1.0f},
        {{0.0f, -10.0f}, 0, 0.5f},   {{-10.0f, 10.0f}, 1, 1.0f}, {{10.0f, 10.0f}, 2, 1.0f},
        {{0.0f, 0.0f}, 1, 0.25f},    {{-500.0f, -500.0f}, 0, 0.0f}, {{500.0f, -500.0f}, 3, 1.0f},
        {{0.0f, 0.0f}, 4, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(sampleCountryPaint(country, c.p, c.channel), c.value)
            << c.p.x << " " << c.p.y << " channel " << c.channel;
    country.paint.clear();
    EXPECT_EQ(sampleCountryPaint(country, {0.0f, 0.0f}, 0), 0.0f) << "no picture, no paint";
}

}  // namespace
}  // namespace bkn
