/*
 * Pins two kinds of lighting to small cases with answers worked by hand. Effect lights are scored
 * by their importance to the camera, and chooseLights empties the queue it is given into a choice
 * of at most eight. Night lights are baked into a grid of texels over the map, with light in the
 * colour channels and lamp height in alpha.
 */
#include "render/lights.h"

#include <gtest/gtest.h>

#include <vector>

namespace bkn {
namespace {

TEST(EffectLights, ImportanceFallsWithDistanceFromTheCamera) {
    struct Case {
        EffectLight light;
        float       importance;
    };
    const glm::vec3 camera(10.0f, 20.0f, 30.0f);
    // The expectations fit strongest channel * radius / (1 + distance / 80): 2 * 10 / 1 = 20 at
    // the camera, 20 / 2 = 10 at 80 m, and 3 * 4 / 3 = 4 at 160 m, where green is the strongest.
    const Case cases[] = {
        {{.x = 10, .y = 20, .z = 30, .red = 2, .green = 1, .blue = 1, .radius = 10}, 20.0f},
        {{.x = 90, .y = 20, .z = 30, .red = 2, .green = 1, .blue = 1, .radius = 10}, 10.0f},
        {{.x = 10, .y = 20, .z = 190, .red = 0.5f, .green = 3, .blue = 1, .radius = 4}, 4.0f},
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(lightImportance(camera, c.light), c.importance);
}

TEST(EffectLights, TheEightMostImportantInDescendingOrderElseAllInQueuedOrder) {
    struct Case {
        int count;
        int chosen;
    };
    // 7 shares no factor with 20, 3 or 8, so the radii are 1 to count, each once. With 20 lights
    // the choice is 20 down to 13; with 8 the queue runs 1, 8, 7, ... 2 and must stay so, which
    // shows that a full choice is not sorted.
    const Case cases[] = {{20, 8}, {3, 3}, {8, 8}, {0, 0}};
    for (const Case& c : cases) {
        std::vector<EffectLight> pending;
        // Light i has radius (i * 7) % count + 1 at the camera: importance is its radius.
        for (int i = 0; i < c.count; ++i)
            pending.push_back({.red = 1, .green = 1, .blue = 1, .radius = float((i * 7) % c.count + 1)});
        // Copied first, because chooseLights leaves pending empty.
        const std::vector<EffectLight> queued = pending;
        ChosenLights chosen;
        chooseLights(pending, glm::vec3(0.0f), chosen);
        EXPECT_TRUE(pending.empty());
        // Stops the test on a wrong count, since the loop below indexes queued by chosen.count.
        ASSERT_EQ(chosen.count, c.chosen) << c.count;
        for (int i = 0; i < chosen.count; ++i) {
            const float want = c.count > 8 ? float(c.count - i) : queued[size_t(i)].radius;
            EXPECT_EQ(chosen.positions[i].w, want) << c.count << " #" << i;
            EXPECT_EQ(chosen.colours[i], glm::vec3(1.0f));
        }
    }
}

TEST(NightLights, MapSizeFollowsTheMap) {
    struct Case {
        float   width, depth;
        int32_t columns, rows;
    };
    // Texels are 2 m until the longer side would pass 1024 of them, then grow for both sides
    // alike: 8192 / 1024 = 8 m, so 1000 m of depth gives 125 rows. No side goes below 16.
    const Case cases[] = {{512, 256, 256, 128}, {8192, 8192, 1024, 1024}, {8192, 1000, 1024, 125},
                          {10, 10, 16, 16}, {2048, 2048, 1024, 1024}};
    const std::vector<NightLight> one = {{.x = 5, .y = 2, .z = 5, .radius = 4, .red = 1}};
    for (const Case& c : cases) {
        const NightLightMap map = bakeNightLights(one, c.width, c.depth);
        EXPECT_EQ(map.columns, c.columns) << c.width;
        EXPECT_EQ(map.rows, c.rows) << c.width;
        EXPECT_EQ(map.texels.size(), size_t(c.columns) * size_t(c.rows));
    }
    EXPECT_TRUE(bakeNightLights({}, 512, 512).texels.empty());
}

TEST(NightLights, LightFallsOffAndLampHeightsSpread) {
    // 64 m map: 32 texels of 2 m. A lamp 5 m up at (21, 21) reaching 3 m.
    const std::vector<NightLight> lamps = {{.x = 21, .y = 5, .z = 21, .radius = 3, .red = 2, .green = 1, .blue = 0.5f}};
    const NightLightMap map = bakeNightLights(lamps, 64, 64);
    // The lambda below has a row length of 32 built in, so another width must end the test here.
    ASSERT_EQ(map.columns, 32);
    const auto at = [&map](int c, int r) { return map.texels[size_t(r) * 32 + size_t(c)]; };
    // Texel (10, 10) has its centre at (21, 21): full light.
    EXPECT_FLOAT_EQ(at(10, 10).r, 2.0f);
    // The lamp hangs 5 m up and reaches only 3 m, yet gives full light here: distance is measured
    // along the ground.
    EXPECT_FLOAT_EQ(at(10, 10).g, 1.0f);
    // Texel (11, 10) is 2 m away: k = (1 - 4/9)^2.
    EXPECT_FLOAT_EQ(at(11, 10).r, 2.0f * (5.0f / 9.0f) * (5.0f / 9.0f));
    EXPECT_EQ(at(12, 10).r, 0.0f);  // 4 m: out of reach
    struct Case {
        int   column;
        float height;
    };
    // Lit texels are columns 9..11 of row 10; spread three texels.
    const Case cases[] = {{11, 5.0f}, {13, 5.0f}, {14, 5.0f}, {15, kNoLampHeight}};
    for (const Case& c : cases) EXPECT_EQ(at(c.column, 10).a, c.height) << c.column;
}

TEST(NightLights, LampsAcrossTheEdgeLightOnlyTheMap) {
    // The reach runs to x = -5.5 and z = 69.5, past two sides of the map.
    const std::vector<NightLight> lamps = {{.x = 0.5f, .y = 3, .z = 63.5f, .radius = 6, .red = 1}};
    const NightLightMap map = bakeNightLights(lamps, 64, 64);
    // Column 0 of the last row has its centre at (1, 63), about 0.7 m from the lamp.
    EXPECT_GT(map.texels[size_t(31) * 32].r, 0.0f);
    float total = 0.0f;
    for (const glm::vec4& t : map.texels) total += t.r;
    EXPECT_GT(total, 0.0f);
}

}  // namespace
}  // namespace bkn
