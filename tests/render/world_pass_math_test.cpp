/*
 * Checks the arithmetic behind the world passes without a window or context: haze and weather
 * values, the shadow square and its light matrix, the grass grid, the precipitation box, texture
 * slots and size checks. Most tests run a table of inputs against values worked out by hand. The
 * shadow focus is the one piece of state carried between calls, as updateShadowFocus changes it in
 * place and may keep what it held. The grass runs are checked against the grid they were made
 * from, by counting how often every cell is drawn.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>

#include "render/world_pass_math.h"

namespace bkn {
namespace {

TEST(Atmosphere, UniformValues) {
    struct Case {
        const char*      name;
        AtmosphereInputs in;
        AtmosphereValues expected;
    };
    // 1.1225 is 1 + 0.35 * 0.35, so the drift runs along (1, 0.35) scaled to length one, at 8 per
    // second for 10 seconds: about 75.5 in x and 26.4 in z.
    const float drift = 8.0f * 10.0f / std::sqrt(1.1225f);
    // The haze pair is start plus lift, then ln 10 over the distance from start to end. At
    // 2.302585 / 1280, exp(-density * 1280) is a tenth. The distance counts as at least 1, so
    // equal start and end do not divide by zero. The weather values are wetness, snow cover, rain
    // amount and time.
    const Case cases[] = {
        {"defaults at ten seconds", {.time = 10.0f},
         {{120.0f, 2.302585f / 1280.0f}, {0.0f, 0.0f, 0.0f, 10.0f}, {0.4f, 1400.0f, 0.35f, 1500.0f},
          {drift, drift * 0.35f}}},
        {"haze end at its start: ln 10 per metre", {.hazeStart = 200.0f, .hazeEnd = 200.0f, .hazeLift = 40.0f},
         {{240.0f, 2.302585f}, {0.0f, 0.0f, 0.0f, 0.0f}, {0.4f, 1400.0f, 0.35f, 1500.0f}, {0.0f, 0.0f}}},
        {"haze off", {.hazeOn = false},
         {{120.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 0.0f}, {0.4f, 1400.0f, 0.35f, 1500.0f}, {0.0f, 0.0f}}},
        {"rain gives its amount", {.precipKind = 1, .precipAmount = 0.6f, .wetness = 0.5f},
         {{120.0f, 2.302585f / 1280.0f}, {0.5f, 0.0f, 0.6f, 0.0f}, {0.4f, 1400.0f, 0.35f, 1500.0f}, {0.0f, 0.0f}}},
        {"snow gives no ripples", {.precipKind = 2, .precipAmount = 0.6f, .snowCover = 0.7f},
         {{120.0f, 2.302585f / 1280.0f}, {0.0f, 0.7f, 0.0f, 0.0f}, {0.4f, 1400.0f, 0.35f, 1500.0f}, {0.0f, 0.0f}}},
        {"cloud shadows off", {.cloudShadowsOn = false},
         {{120.0f, 2.302585f / 1280.0f}, {0.0f, 0.0f, 0.0f, 0.0f}, {0.4f, 1400.0f, 0.0f, 1500.0f}, {0.0f, 0.0f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const AtmosphereValues v = atmosphereValues(c.in);
        // The density is near 0.0018, so its tolerance has to be far smaller than the one for the
        // drift, which is a distance.
        for (int i = 0; i < 2; ++i) EXPECT_NEAR(v.haze[i], c.expected.haze[i], 1e-6f);
        for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(v.weather[i], c.expected.weather[i]);
        for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(v.clouds[i], c.expected.clouds[i]);
        for (int i = 0; i < 2; ++i) EXPECT_NEAR(v.cloudDrift[i], c.expected.cloudDrift[i], 1e-3f);
    }
}

glm::mat4 cameraAt(const glm::vec3& eye, const glm::vec3& target) {
    return glm::perspective(glm::radians(45.0f), 16.0f / 9.0f, 1.0f, 5000.0f) *
           glm::lookAt(eye, target, glm::vec3(0.0f, 1.0f, 0.0f));
}

TEST(ShadowSquare, WholeSmallMapOrAFollowingSquare) {
    struct Case {
        const char* name;
        glm::vec2   map;
        glm::vec3   eye, target;
        glm::vec2   centre;
        float       halfExtent;
    };
    // On the small map the square stays centred whatever the camera does: 750 exceeds the half
    // diagonal, 500 * sqrt(2) = 707, so the corners fit under any turn of the sun. On the large
    // map it lies ahead of the camera, 400 m in front of the eye when the view is level.
    const Case cases[] = {
        {"1000 m map, any camera", {1000.0f, 1000.0f}, {50.0f, 300.0f, 50.0f}, {900.0f, 0.0f, 100.0f},
         {500.0f, 500.0f}, 750.0f},
        {"4000 m map seen level", {4000.0f, 4000.0f}, {2000.0f, 50.0f, 2000.0f}, {2000.0f, 50.0f, 1000.0f},
         {2000.0f, 1600.0f}, 960.0f},
        // Looking down 45 degrees from 100 m: 141 m to the ground, wanted 432 m, kept 448 m.
        {"4000 m map looking down", {4000.0f, 4000.0f}, {2000.0f, 100.0f, 2000.0f}, {2100.0f, 0.0f, 2000.0f},
         {2100.0f, 2000.0f}, 448.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new focus for every case, since one already filled could be kept instead of worked
        // out.
        ShadowFocus focus;
        updateShadowFocus(focus, c.map, cameraAt(c.eye, c.target), c.eye);
        EXPECT_NEAR(focus.centre.x, c.centre.x, 0.5f);
        EXPECT_NEAR(focus.centre.y, c.centre.y, 0.5f);
        // The extent settles on fixed sizes and is compared exactly; the centre comes through the
        // camera matrix and gets half a metre of rounding.
        EXPECT_EQ(focus.halfExtent, c.halfExtent);
    }
}

TEST(ShadowSquare, KeptUntilTheCameraMovesFarEnough) {
    const glm::vec2 map(4000.0f, 4000.0f);
    ShadowFocus focus;
    const glm::vec3 eye(2000.0f, 50.0f, 2000.0f);
    updateShadowFocus(focus, map, cameraAt(eye, eye + glm::vec3(0.0f, 0.0f, -1.0f)), eye);
    // A copy, because the next call works on the same focus and may overwrite it.
    const ShadowFocus first = focus;
    // 90 m is less than a tenth of 960 m: the square stays.
    const glm::vec3 moved = eye + glm::vec3(90.0f, 0.0f, 0.0f);
    updateShadowFocus(focus, map, cameraAt(moved, moved + glm::vec3(0.0f, 0.0f, -1.0f)), moved);
    // Exact equality shows that the square was left alone, not recomputed to nearly the same
    // place.
    EXPECT_EQ(focus.centre, first.centre);
    // 100 m more moves it.
    const glm::vec3 far = eye + glm::vec3(190.0f, 0.0f, 0.0f);
    updateShadowFocus(focus, map, cameraAt(far, far + glm::vec3(0.0f, 0.0f, -1.0f)), far);
    // 190 m from the first camera is past the limit of 96 m, so the centre follows in x from 2000
    // to 2190 while the size stays.
    EXPECT_NEAR(focus.centre.x, 2190.0f, 0.5f);
    EXPECT_EQ(focus.halfExtent, 960.0f);
}

TEST(ShadowSquare, LightMatrixHoldsTheSquareAndSnapsTheOrigin) {
    ShadowFocus focus;
    focus.centre = {500.0f, 500.0f};
    focus.halfExtent = 750.0f;
    const glm::vec3 sun = glm::normalize(glm::vec3(-0.45f, 0.8f, -0.35f));
    const glm::mat4 m = shadowViewProjection(focus, sun, 4096);
    // The middle and three corners of a 1000 m map, at heights from -10 to 60, must all land
    // inside the shadow map; a point outside would get no shadow.
    for (const glm::vec3 p : {glm::vec3(500.0f, 0.0f, 500.0f), glm::vec3(0.0f, 60.0f, 0.0f),
                              glm::vec3(1000.0f, -10.0f, 1000.0f), glm::vec3(0.0f, 0.0f, 1000.0f)}) {
        // Compared without dividing by w: sunlight is parallel, so the projection is orthographic
        // and w stays 1.
        const glm::vec4 clip = m * glm::vec4(p, 1.0f);
        EXPECT_LE(std::fabs(clip.x), 1.0f);
        EXPECT_LE(std::fabs(clip.y), 1.0f);
        EXPECT_LE(std::fabs(clip.z), 1.0f);
    }
    const glm::vec4 origin = m * glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
    // Clip space is 2 wide over 4096 texels, so one unit is 2048 texels. The world origin must
    // fall on a whole texel; otherwise shadow edges would shimmer as the square moves.
    EXPECT_NEAR(origin.x * 2048.0f, std::round(origin.x * 2048.0f), 1e-2f);
    EXPECT_NEAR(origin.y * 2048.0f, std::round(origin.y * 2048.0f), 1e-2f);
}

TEST(ShadowSquare, StillChecksum) {
    glm::mat4 a(1.0f);
    a[3] = glm::vec4(10.0f, 2.0f, 20.0f, 1.0f);
    glm::mat4 b(2.0f);
    b[3] = glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
    // With no matrices the first argument comes back unchanged.
    EXPECT_DOUBLE_EQ(stillShadowChecksum(3, {}), 3.0);
    // Matrix a adds 31.5 and b, which stands at the origin, still adds 2.0, so 3 becomes 36.5. A
    // still object thus counts even without an offset.
    EXPECT_NEAR(stillShadowChecksum(3, {a, b}), 3.0 + (13.1 + 15.4 + 2.0 + 1.0) + 2.0, 1e-9);
}

TEST(Grass, GridByRadius) {
    struct Case {
        float   radius;
        bool    detail;
        int32_t cells;
        float   widen;
    };
    // With detail, 60 m gives 460 cells of 0.26 m. A larger radius keeps that spacing up to 690
    // cells, reached at 90 m. At 120 m it would need 920, so the cells grow and the blades are
    // widened by 920 / 690 = 4 / 3. A smaller radius keeps 460 cells and packs them closer.
    const Case cases[] = {
        {60.0f, true, 460, 1.0f}, {120.0f, true, 690, 4.0f / 3.0f}, {60.0f, false, 300, 1.0f},
        {30.0f, true, 460, 1.0f}, {90.0f, true, 690, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.radius);
        const GrassGrid g = grassGrid(c.radius, c.detail);
        EXPECT_EQ(g.cells, c.cells);
        EXPECT_FLOAT_EQ(g.spacing, 2.0f * c.radius / static_cast<float>(c.cells));
        EXPECT_FLOAT_EQ(g.widen, c.widen);
    }
    EXPECT_EQ(grassGrid(60.0f, true).cells * grassGrid(60.0f, true).cells, 211600);
}

// Every cell a tuft of which may stand within the radius is drawn, once; the
// square's corners, which fade to nothing, are not.
TEST(Grass, RunsCoverTheCircleAndLeaveTheCorners) {
    struct Case {
        const char* name;
        glm::vec2   centre;
        float       radius;
        bool        detail;
    };
    const Case cases[] = {
        {"middle of a map", {512.0f, 512.0f}, 60.0f, false},
        {"detail", {512.0f, 512.0f}, 60.0f, true},
        {"off the cell lines", {101.37f, 733.91f}, 60.0f, false},
        {"wide radius", {300.5f, 40.25f}, 90.0f, true},
        {"near the origin", {3.0f, -7.5f}, 60.0f, false},
    };
    for (const Case& c : cases) {
        const GrassGrid             g = grassGrid(c.radius, c.detail);
        const std::vector<GrassRun> runs = grassRuns(g, c.centre, c.radius);
        const int32_t               n = g.cells;
        // Counts the draws of every cell, which shows gaps and overlaps alike.
        std::vector<int> drawn(size_t(n) * size_t(n), 0);
        for (const GrassRun& run : runs) {
            ASSERT_GT(run.count, 0) << c.name;
            ASSERT_GE(run.first, 0) << c.name;
            // With 300 cells a row, a run of 20 from 290 would end at 309, in the next row on the
            // far side of the square.
            ASSERT_EQ(run.first / n, (run.first + run.count - 1) / n) << c.name << ": a run stays in its row";
            for (int32_t k = run.first; k < run.first + run.count; ++k) ++drawn[size_t(k)];
        }
        // The program's numbering: instance k is cell (k % n, k / n) from the grid's corner.
        const float baseX = std::floor(c.centre.x / g.spacing) - float(n / 2);
        // floor rather than a cast, for negative positions: z = -7.5 at spacing 0.4 gives -18.75
        // and must go to -19, where a cast would give -18 and shift the grid by a cell.
        const float baseZ = std::floor(c.centre.y / g.spacing) - float(n / 2);
        int missed = 0, twice = 0, total = 0;
        for (int32_t k = 0; k < n * n; ++k) {
            const float x0 = (baseX + float(k % n)) * g.spacing, z0 = (baseZ + float(k / n)) * g.spacing;
            // Distance from the centre to the nearest point of the cell along x, zero when the
            // centre lies within its span. A tuft may stand anywhere in its cell, so the nearest
            // point decides.
            const float dx = std::max({x0 - c.centre.x, c.centre.x - (x0 + g.spacing), 0.0f});
            const float dz = std::max({z0 - c.centre.y, c.centre.y - (z0 + g.spacing), 0.0f});
            if (dx * dx + dz * dz <= c.radius * c.radius && drawn[size_t(k)] == 0) ++missed;
            if (drawn[size_t(k)] > 1) ++twice;
            total += drawn[size_t(k)];
        }
        EXPECT_EQ(missed, 0) << c.name;
        EXPECT_EQ(twice, 0) << c.name;
        // A disc is pi / 4 of its square; the margin adds a little.
        EXPECT_LT(double(total), 0.82 * double(n) * double(n)) << c.name;
        // Pi / 4 is 0.785, so fewer cells than this could not cover the disc. For 300 x 300 cells
        // the total must lie between 70200 and 73800.
        EXPECT_GT(double(total), 0.78 * double(n) * double(n)) << c.name;
    }
    // A default-made grid gives no runs at all.
    EXPECT_TRUE(grassRuns(GrassGrid{}, {0.0f, 0.0f}, 60.0f).empty());
}

TEST(Grass, TuftOfFiveBlades) {
    const std::vector<float> v = buildGrassTuft();
    // Five blades of three corners with three coordinates each.
    ASSERT_EQ(v.size(), 45u);
    // Blade 0: angle 0.3, no lean, tip offset 0.08, tip height 1.
    const float c = std::cos(0.3f), s = std::sin(0.3f);
    // Two base corners lie 0.032 to either side along the blade's angle; the tip is pushed out at
    // right angles to it.
    const float expected[9] = {-0.032f * c, 0.0f, -0.032f * s, 0.032f * c, 0.0f, 0.032f * s, -0.08f * s, 1.0f, 0.08f * c};
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(v[static_cast<size_t>(i)], expected[i], 1e-6f);
    const float tips[5] = {1.0f, 0.72f, 0.86f, 0.6f, 0.93f};
    // Each blade takes 9 floats and its tip is the third corner, so offset 7 is the tip's height.
    for (int b = 0; b < 5; ++b) EXPECT_EQ(v[static_cast<size_t>(b * 9 + 7)], tips[b]);
    // Blade 1 leans 0.04 and reaches 0.13 out.
    const float a1 = 0.3f + 2.5133f;
    // The lean adds to the tip's reach, 0.17 in all, which gives x of about -0.055.
    EXPECT_NEAR(v[9 + 6], -(0.13f + 0.04f) * std::sin(a1), 1e-6f);
}

TEST(Precipitation, BoxFallAndCount) {
    struct Case {
        const char* name;
        int32_t     kind;
        float       amount;
        glm::vec3   focus, eye;
        float       distance;
        glm::vec3   centre, size, fall;
        int32_t     count;
    };
    // The sides are 60 plus the distance, which is capped at 200. The box runs from 15 below the
    // focus to 10 above the eye, or at least 40 above the focus: with the eye at 100 that is -15
    // to 110, so 125 high around 47.5. Across the ground the centre moves 0.3 of the way to the
    // eye, here 15 of 50.
    const Case cases[] = {
        {"camera 100 m over a focus at 0", 1, 0.5f, {0.0f, 0.0f, 0.0f}, {0.0f, 100.0f, 50.0f}, 100.0f,
         {0.0f, 47.5f, 15.0f}, {160.0f, 125.0f, 160.0f}, {0.0f, -9.0f, 0.0f}, 32000},
        {"snow, thin", 2, 0.01f, {10.0f, 5.0f, 0.0f}, {10.0f, 20.0f, 0.0f}, 10.0f,
         {10.0f, 17.5f, 0.0f}, {70.0f, 55.0f, 70.0f}, {0.0f, -1.4f, 0.0f}, 32},
        {"rain capped", 1, 1.0f, {0.0f, 0.0f, 0.0f}, {0.0f, 200.0f, 0.0f}, 200.0f,
         {0.0f, 97.5f, 0.0f}, {260.0f, 225.0f, 260.0f}, {0.0f, -9.0f, 0.0f}, 60000},
        {"any other kind is rain", 3, 0.01f, {0.0f, 0.0f, 0.0f}, {0.0f, 20.0f, 0.0f}, 1000.0f,
         {0.0f, 12.5f, 0.0f}, {260.0f, 55.0f, 260.0f}, {0.0f, -9.0f, 0.0f}, 743},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PrecipitationBox b = precipitationBox(c.kind, c.amount, 0.0f, c.focus, c.distance, c.eye);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(b.centre[i], c.centre[i], 1e-4f);
            EXPECT_NEAR(b.size[i], c.size[i], 1e-4f);
            EXPECT_NEAR(b.fall[i], c.fall[i], 1e-6f);
        }
        // Rain has 0.02 drops per cubic metre at full amount: 260 * 260 * 55 * 0.01 * 0.02 is
        // 743.6, cut to 743. Snow is thinner, and the count stops at 60000.
        EXPECT_EQ(b.count, c.count);
        EXPECT_EQ(b.snow, c.kind == 2);
    }
    // The table runs without wind. A wind of 10 pushes the fall sideways by 9.4 and 3.4, together
    // about 10.
    const glm::vec3 windy = precipitationBox(1, 1.0f, 10.0f, {}, 80.0f, {}).fall;
    EXPECT_NEAR(windy.x, 9.4f, 1e-5f);
    EXPECT_NEAR(windy.z, 3.4f, 1e-5f);
}

TEST(GroundLooks, LayerSizeAndVariantSlots) {
    // Layer sizes are held between 256 and 2048.
    EXPECT_EQ(groundLayerSize(4096), 2048);
    EXPECT_EQ(groundLayerSize(128), 256);
    EXPECT_EQ(groundLayerSize(512), 512);
    // A fourth variant of grass and a variant of ground 7 are skipped.
    EXPECT_EQ(groundVariantSlots({0, 2, 0, 0, 0, 7, -1, 4}), (std::vector<int32_t>{0, 6, 1, 2, -1, -1, -1, 12}));
    EXPECT_TRUE(groundVariantSlots({}).empty());
}

TEST(WorldData, SizeChecks) {
    struct Case {
        const char* name;
        int32_t     w, h;
        size_t      count;
        bool        match;
    };
    // Sizes must be positive even where the product fits: 0 * 3 equals a count of 0, and -2 * -3
    // equals 6. 65536 * 65536 is 2^32, which in 32 bits would wrap to 0 and match an empty array.
    const Case cases[] = {
        {"exact", 4, 3, 12, true}, {"a texel short", 4, 3, 11, false}, {"a texel over", 4, 3, 13, false},
        {"zero width", 0, 3, 0, false}, {"negative", -2, -3, 6, false},
        {"huge sizes do not wrap", 65536, 65536, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(texelsMatch(c.w, c.h, c.count), c.match);
    }
}

TEST(WorldData, RectangleInside) {
    struct Case {
        const char* name;
        int32_t     x, y, w, h;
        bool        inside;
    };
    // The grid is 10 x 8 and a rectangle may touch its far edges: 8 + 3 passes 10, 7 + 2 passes 8.
    // An empty one is refused. Adding 5 to 2147483647 in 32 bits would overflow, so the sum cannot
    // be trusted to show that the width is too large.
    const Case cases[] = {
        {"whole", 0, 0, 10, 8, true},       {"inner", 3, 2, 4, 4, true},    {"past the right", 8, 0, 3, 1, false},
        {"past the bottom", 0, 7, 1, 2, false}, {"negative origin", -1, 0, 2, 2, false}, {"empty", 2, 2, 0, 3, false},
        {"overflowing width", 5, 0, 2147483647, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rectInside(c.x, c.y, c.w, c.h, 10, 8), c.inside);
    }
}

TEST(WorldData, AerialBoundAndMean) {
    // The bound applies to each side by itself and includes 8192; a side of zero is refused.
    EXPECT_TRUE(aerialSizeAllowed(8192, 8192));
    EXPECT_TRUE(aerialSizeAllowed(4000, 2000));
    EXPECT_FALSE(aerialSizeAllowed(8193, 16));
    EXPECT_FALSE(aerialSizeAllowed(16, 8193));
    EXPECT_FALSE(aerialSizeAllowed(0, 16));

    // Eight pixels: samples are pixels 0 and 7 (ceil(32 / 28) = 2).
    std::vector<uint8_t> rgba(32, 0);
    rgba[0] = 255;        // pixel 0 red
    rgba[28 + 1] = 255;   // pixel 7 green
    rgba[4 + 2] = 255;    // pixel 1 blue: not sampled
    // Two samples share each channel's sum: 255 / (2 * 255) is 0.5 for red and green. Blue would
    // be above zero if pixel 1 were read.
    const glm::vec3 mean = aerialMeanColour(rgba);
    EXPECT_FLOAT_EQ(mean.r, 0.5f);
    EXPECT_FLOAT_EQ(mean.g, 0.5f);
    EXPECT_FLOAT_EQ(mean.b, 0.0f);
}

}  // namespace
}  // namespace bkn
