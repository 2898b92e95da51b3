/*
 * Checks a river's path through the terrain code on small synthetic maps: a drawn line becomes
 * points with falling water levels, those points yield waterfalls and nearest positions, and they
 * then shape the ground and water around them. The tests make ground from a height function, run a
 * step and compare with limits or values worked out by hand. Point initialisers read x, level, z,
 * and laid points run downstream, so the level may not rise from one to the next. Carving and
 * water setting change the terrain in place and return a rectangle around the river.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "terrain/rivers.h"
#include "terrain/terrain.h"

namespace bkn {
namespace {

// Sets the fields directly instead of building a terrain, so paint layers, surface heights and
// deck mask keep their defaults unless a test fills them. The height function gets world
// positions, col * cellSize and row * cellSize.
Terrain groundOf(int32_t width, int32_t depth, float cellSize, const std::function<float(float, float)>& height) {
    Terrain t;
    t.width = width;
    t.depth = depth;
    t.cellSize = cellSize;
    t.heights.resize(static_cast<size_t>(t.vertexCount()));
    for (int32_t row = 0; row <= depth; ++row) {
        for (int32_t col = 0; col <= width; ++col) {
            t.heights[static_cast<size_t>(t.vertexIndex(col, row))] = height(col * cellSize, row * cellSize);
        }
    }
    return t;
}

RiverDef riverOf(float width, std::vector<RiverPoint> points) {
    RiverDef river;
    river.width = width;
    river.points = std::move(points);
    return river;
}

// ---------------------------------------------------------------------------
// Laying
// ---------------------------------------------------------------------------

TEST(LayRiver, DrawnEitherWayGivesTheSameRiver) {
    // Both ends have z = 50, so the wave adds the same there and the slope decides: about 18.7 at
    // x = 10 against 4.7 at x = 150. The river must start at x = 10 whichever way the line was
    // drawn.
    const Terrain ground = groundOf(100, 60, 2.0f, [](float x, float z) {
        return 20.0f - 0.1f * x + 0.5f * std::sin(z * 0.2f);
    });
    const std::vector<MapPoint> line = {{10.0f, 50.0f}, {60.0f, 62.0f}, {110.0f, 45.0f}, {150.0f, 50.0f}};
    const std::vector<MapPoint> back(line.rbegin(), line.rend());
    for (const bool falls : {false, true}) {
        SCOPED_TRACE(falls ? "waterfalls" : "rapids");
        RiverDef a, b;
        layRiver(a, ground, line, 10.0f, falls);
        layRiver(b, ground, back, 10.0f, falls);
        ASSERT_GE(a.points.size(), 2u);
        ASSERT_EQ(a.points.size(), b.points.size());
        EXPECT_EQ(a.points.front().x, 10.0f);  // the high end comes first
        for (size_t i = 0; i < a.points.size(); ++i) {
            EXPECT_NEAR(a.points[i].x, b.points[i].x, 1e-3f);
            EXPECT_NEAR(a.points[i].z, b.points[i].z, 1e-3f);
            EXPECT_NEAR(a.points[i].level, b.points[i].level, 1e-3f);
        }
        EXPECT_EQ(a.width, 10.0f);
    }
}

TEST(LayRiver, LevelsNeverRiseAndRapidsStayGentle) {
    // A ridge across a slope: the river cuts through it.
    const Terrain ground = groundOf(120, 50, 2.0f, [](float x, float) {
        // Near x = 90 the ground is at about 19.4, while the crest at x = 120 reaches 24.6. Water
        // that cannot rise has to pass the crest more than 5 m below it.
        const float ridge = (x - 120.0f) / 15.0f;
        return 30.0f - 0.12f * x + 9.0f * std::exp(-ridge * ridge);
    });
    const std::vector<MapPoint> line = {{4.0f, 50.0f}, {236.0f, 50.0f}};
    for (const bool falls : {false, true}) {
        SCOPED_TRACE(falls ? "waterfalls" : "rapids");
        RiverDef river;
        layRiver(river, ground, line, 8.0f, falls);
        ASSERT_GE(river.points.size(), 2u);
        for (size_t i = 1; i < river.points.size(); ++i) {
            const RiverPoint& up = river.points[i - 1];
            const RiverPoint& down = river.points[i];
            EXPECT_LE(down.level, up.level) << i;
            // Below the lowest bank so far, by the 0.8 m freeboard.
            EXPECT_LE(down.level, ground.groundHeightAt(down.x, down.z) - 0.8f + 1e-3f) << i;
            // Rapids may fall 0.15 m per metre of plan distance, so points 10 m apart may differ
            // by 1.5 m plus the tolerance. With waterfalls allowed the limit does not apply, as
            // the level may drop at once.
            if (!falls) {
                EXPECT_LE(up.level - down.level, 0.15f * std::hypot(down.x - up.x, down.z - up.z) + 0.02f);
            }
        }
        EXPECT_GT(river.points.size(), 2u);
        EXPECT_LT(river.points.size(), 117u);  // simplified from the 2 m resampling
    }
}

TEST(LayRiver, CliffGivesAWaterfallOnlyWhenAllowed) {
    // The ground goes from 24.02 at x = 98 to 7 at x = 100, a drop of 17 m within one cell.
    const Terrain ground = groundOf(100, 40, 2.0f, [](float x, float) {
        return x < 100.0f ? 25.0f - 0.01f * x : 8.0f - 0.01f * x;
    });
    const std::vector<MapPoint> line = {{10.0f, 40.0f}, {190.0f, 40.0f}};
    RiverDef withFalls, without;
    layRiver(withFalls, ground, line, 6.0f, true);
    layRiver(without, ground, line, 6.0f, false);
    const std::vector<Waterfall> falls = findWaterfalls(withFalls);
    ASSERT_EQ(falls.size(), 1u);
    EXPECT_GT(falls[0].upperLevel - falls[0].lowerLevel, 15.0f);
    EXPECT_NEAR(falls[0].upperX, 100.0f, 4.0f);
    EXPECT_EQ(falls[0].width, 6.0f);
    EXPECT_TRUE(findWaterfalls(without).empty());
}

TEST(LayRiver, EasesIntoTheSea) {
    // Land falls to the sea beyond x = 150, where the water stands at 0.
    Terrain ground = groundOf(120, 40, 2.0f, [](float x, float) { return 8.0f - 0.06f * x; });
    for (int32_t row = 0; row <= ground.depth; ++row) {
        // Column 75 is x = 150, where the ground is already at -1, below the water.
        for (int32_t col = 75; col <= ground.width; ++col) ground.setVertexWaterLevel(col, row, 0.0f);
    }
    RiverDef river;
    layRiver(river, ground, {{2.0f, 40.0f}, {230.0f, 40.0f}}, 8.0f, false);
    ASSERT_GE(river.points.size(), 2u);
    // Walk the kept points upstream from the first one at the sea's level.
    size_t mouth = river.points.size();
    for (size_t i = 0; i < river.points.size(); ++i) {
        EXPECT_GE(river.points[i].level, 0.0f);
        if (mouth == river.points.size() && river.points[i].level <= 0.001f) mouth = i;
    }
    ASSERT_LT(mouth, river.points.size());
    ASSERT_GT(mouth, 0u);
    for (size_t i = mouth; i-- > 0;) {
        const float d = river.points[mouth].x - river.points[i].x;
        if (d > 30.0f) break;
        // At 10 m from the mouth the river may stand at most 0.3 m above the sea, plus 0.02 of
        // tolerance.
        EXPECT_LE(river.points[i].level, 0.03f * d + 0.02f) << i;
    }
}

TEST(LayRiver, NeverBelowTheDryFloorAndShortLinesStayEmpty) {
    const Terrain deep = groundOf(60, 20, 2.0f, [](float x, float) { return -5.0f - 0.1f * x; });
    RiverDef river;
    layRiver(river, deep, {{2.0f, 20.0f}, {110.0f, 20.0f}}, 6.0f, false);
    ASSERT_GE(river.points.size(), 2u);
    for (const RiverPoint& p : river.points) EXPECT_GE(p.level, kNoWaterLevel);

    // A leftover point shows that layRiver clears the old list even when the new line is too short
    // to lay. The width is still set, raised from 1 to 2.
    river.points.push_back({1.0f, 2.0f, 3.0f});
    layRiver(river, deep, {{5.0f, 5.0f}}, 1.0f, false);
    EXPECT_TRUE(river.points.empty());
    EXPECT_EQ(river.width, 2.0f);  // the narrowest river the tool lays
}

TEST(LayRiver, LongLineIsBounded) {
    // Thousands of drawn points over a long map: laid in one pass, no deep recursion.
    const Terrain ground = groundOf(2000, 20, 2.0f, [](float x, float) { return 60.0f - 0.01f * x; });
    std::vector<MapPoint> line;
    for (int i = 0; i < 3000; ++i) line.push_back({2.0f + i * 1.3f, 20.0f + 4.0f * std::sin(i * 0.05f)});
    RiverDef river;
    layRiver(river, ground, line, 6.0f, false);
    ASSERT_GE(river.points.size(), 2u);
    EXPECT_NEAR(river.points.front().x, 2.0f, 1e-4f);
    for (size_t i = 1; i < river.points.size(); ++i) EXPECT_LE(river.points[i].level, river.points[i - 1].level);
}

TEST(SimplifyRiverPolyline, KeepsOnlyWhatTheShapeNeeds) {
    struct Case {
        std::string             name;
        std::vector<RiverPoint> points;
        std::vector<uint8_t>    kept;
    };
    // In "bend" the third point is about 3.6 m off the line between the ends and is kept; the
    // second is then only 0.21 m off the line to the third and goes. In "step in level" the second
    // point is 0.067 m above the even fall, which counts as 0.4 m and is enough to keep it.
    const Case cases[] = {
        {"straight", {{0, 5, 0}, {1, 5, 0}, {2, 5, 0}, {3, 5, 0}}, {1, 0, 0, 1}},
        {"bend", {{0, 5, 0}, {5, 5, 0.29f}, {10, 5, 1}, {20, 5, 10}}, {1, 0, 1, 1}},
        // 0.2 m of level counts as 1.2 m
        {"step in level", {{0, 5, 0}, {5, 5, 0}, {10, 4.8f, 0}, {15, 4.8f, 0}}, {1, 1, 1, 1}},
        {"small step in level", {{0, 5, 0}, {5, 4.99f, 0}, {10, 4.98f, 0}}, {1, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> keep(c.points.size(), 0);
        keep.front() = 1;
        keep.back() = 1;
        simplifyRiverPolyline(c.points, 0, static_cast<int32_t>(c.points.size()) - 1, keep);
        EXPECT_EQ(keep, c.kept);
    }
    // Indices past the flags are ignored rather than written.
    std::vector<uint8_t> tooShort(2, 0);
    simplifyRiverPolyline(cases[1].points, 0, 3, tooShort);
    EXPECT_EQ(tooShort, (std::vector<uint8_t>{0, 0}));
}

// ---------------------------------------------------------------------------
// Waterfalls and nearest point
// ---------------------------------------------------------------------------

TEST(FindWaterfalls, SteepDropsOnly) {
    struct Case {
        std::string             name;
        std::vector<RiverPoint> points;
        std::vector<Waterfall>  falls;
    };
    // A fall must be both steep and high: 2 m over 1.5 m is a gradient of 1.33 and passes, 0.8
    // does not, and 1.4 m is too low however sheer. Steep segments that touch merge into one fall,
    // here 10 to 6, while a gentle stretch keeps two apart.
    const Case cases[] = {
        {"2 m over 1.5 m", {{0, 10, 0}, {1.5f, 8, 0}}, {{0, 0, 1.5f, 0, 10, 8, 5}}},
        {"2 m over 2.5 m", {{0, 10, 0}, {2.5f, 8, 0}}, {}},
        {"1.4 m sheer", {{0, 10, 0}, {0.5f, 8.6f, 0}}, {}},
        {"two steps in a row", {{0, 10, 0}, {1, 8, 0}, {2, 6, 0}, {9, 5.9f, 0}}, {{0, 0, 2, 0, 10, 6, 5}}},
        {"two apart", {{0, 10, 0}, {1, 8, 0}, {9, 7.9f, 0}, {10, 5, 0}},
         {{0, 0, 1, 0, 10, 8, 5}, {9, 0, 10, 0, 7.9f, 5, 5}}},
        {"no segment", {{0, 10, 0}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Waterfall> got = findWaterfalls(riverOf(5.0f, c.points));
        ASSERT_EQ(got.size(), c.falls.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].upperX, c.falls[i].upperX);
            EXPECT_EQ(got[i].lowerX, c.falls[i].lowerX);
            EXPECT_EQ(got[i].upperLevel, c.falls[i].upperLevel);
            EXPECT_EQ(got[i].lowerLevel, c.falls[i].lowerLevel);
            EXPECT_EQ(got[i].width, 5.0f);
        }
    }
}

TEST(NearestOnRiver, FindsSegmentLevelAndDistanceAlong) {
    // The repeated point makes a segment of length 0, so projecting onto it must not divide by its
    // length. It adds nothing to the distance along, and the last segment starts at 10.
    const RiverDef river = riverOf(6.0f, {{0, 10, 0}, {10, 8, 0}, {10, 8, 0}, {10, 6, 10}});
    struct Case {
        MapPoint          point;
        NearestRiverPoint expected;
    };
    // (13, 5) is 3 m beside the middle of the last segment: level halfway between 8 and 6, along
    // 10 + 5. (-4, 3) lies before the source and is clamped to it, sqrt(16 + 9) = 5 away.
    const Case cases[] = {
        {{5, 3}, {3, 9, 5, 1, 0}},
        {{13, 5}, {3, 7, 15, 0, 1}},
        {{-4, 3}, {5, 10, 0, 1, 0}},
        {{10, 0}, {0, 8, 10, 1, 0}},  // the earlier segment keeps the tie
    };
    for (const Case& c : cases) {
        const NearestRiverPoint got = nearestOnRiver(river, c.point);
        EXPECT_NEAR(got.distance, c.expected.distance, 1e-5f);
        EXPECT_NEAR(got.level, c.expected.level, 1e-5f);
        EXPECT_NEAR(got.along, c.expected.along, 1e-5f);
        EXPECT_EQ(got.dirX, c.expected.dirX);
        EXPECT_EQ(got.dirZ, c.expected.dirZ);
    }
    const NearestRiverPoint none = nearestOnRiver(riverOf(6.0f, {{1, 2, 3}}), {0, 0});
    EXPECT_EQ(none.distance, 1e30f);
    EXPECT_EQ(none.level, 0.0f);
    EXPECT_EQ(none.along, 0.0f);
    EXPECT_EQ(none.dirX, 1.0f);
    EXPECT_EQ(none.dirZ, 0.0f);
}

// ---------------------------------------------------------------------------
// Carving
// ---------------------------------------------------------------------------

TEST(CarveRiverChannel, ProfileAcrossTheRiver) {
    // 14 m wide, 1.5 m deep, 6 m banks, water at 9; 1 m cells so every
    // distance across is a vertex.
    struct Case {
        float ground;
        float distance;
        float expected;
    };
    // Under water the depth is 1.5 - 1.15 * (d / 7)^2, which at 4 m gives 1.12449 and a bed at
    // 7.87551. A 3 m shelf climbs to 0.3 m above the water, then the bank blends over 6 m into the
    // land: at 13 m on high ground, (9.3 + 12) / 2 = 10.65. On low ground the bank ends at 9.6 and
    // a levee falls from there to the land at 22 m.
    const Case cases[] = {
        {10.0f, 0.0f, 7.5f},      // the full depth on the centre line
        {10.0f, 4.0f, 7.87551f},
        {10.0f, 7.0f, 8.65f},     // 0.35 m under the water at the edge
        {10.0f, 10.0f, 9.3f},     // top of the shelf
        {10.0f, 13.0f, 9.65f},    // half way up the bank
        {10.0f, 16.0f, 10.0f},    // the land
        {10.0f, 19.0f, 10.0f},    // high ground is left alone
        {9.0f, 13.0f, 9.45f},     // low ground is filled to 0.6 m above the water
        {9.0f, 16.0f, 9.6f},
        {9.0f, 19.0f, 9.3f},      // levee
        {9.0f, 22.0f, 9.0f},
        {9.0f, 23.0f, 9.0f},
        {12.0f, 16.0f, 12.0f},
        {12.0f, 13.0f, 10.65f},   // high ground is cut down to the bank
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "ground " << c.ground << " at " << c.distance << " m");
        Terrain t = groundOf(200, 60, 1.0f, [&](float, float) { return c.ground; });
        const RiverDef river = riverOf(14.0f, {{20, 9, 30}, {180, 9, 30}});
        const WorldRect rect = carveRiverChannel(t, river, 1.5f, 6.0f);
        EXPECT_NEAR(t.groundVertexHeight(100, static_cast<int32_t>(30 + c.distance)), c.expected, 1e-4f);
        EXPECT_NEAR(t.groundVertexHeight(100, static_cast<int32_t>(30 - c.distance)), c.expected, 1e-4f);
        // The margin is 22 m: half width 7, shelf 3, bank 6 and levee 6. The rectangle is not
        // clipped to the map, so -2 and 202 lie outside it.
        EXPECT_EQ(rect.minX, -2.0f);
        EXPECT_EQ(rect.maxX, 202.0f);
        EXPECT_EQ(rect.minZ, 8.0f);
        EXPECT_EQ(rect.maxZ, 52.0f);
    }
}

TEST(CarveRiverChannel, PaintsMudClearsWoodsAndSparesDecks) {
    Terrain t = groundOf(100, 60, 1.0f, [](float, float) { return 10.0f; });
    for (int32_t row = 0; row <= t.depth; ++row) t.setPaint(50, row, 2, 200);
    // Surface and ground start equal and differ at one deck vertex. Carving has to lower the
    // ground under the deck and leave its surface alone, while the neighbour's surface follows the
    // new ground.
    t.surfaceHeights = t.heights;
    t.deckMask.assign(t.heights.size(), 0);
    t.deckMask[static_cast<size_t>(t.vertexIndex(50, 30))] = 1;
    t.surfaceHeights[static_cast<size_t>(t.vertexIndex(50, 30))] = 14.0f;
    carveRiverChannel(t, riverOf(14.0f, {{10, 9, 30}, {90, 9, 30}}), 1.5f, 6.0f);

    struct Case {
        int32_t row;
        uint8_t mud;
        uint8_t woods;
    };
    // Mud is full up to 6 m from the line and fades to none at 10 m by a smoothstep, cut to a
    // whole number: at 7 m, 1 - (3 * 0.25^2 - 2 * 0.25^3) = 0.84375, and times 255 that is 215.
    // Woods are cleared up to 8 m and untouched from 9 m.
    const Case cases[] = {{30, 255, 0}, {36, 255, 0}, {37, 215, 0}, {38, 127, 0}, {39, 39, 200}, {40, 0, 200}};
    for (const Case& c : cases) {
        EXPECT_EQ(t.paintAt(50, c.row, 1), c.mud) << c.row;
        EXPECT_EQ(t.paintAt(50, c.row, 2), c.woods) << c.row;
    }
    EXPECT_EQ(t.surfaceVertexHeight(50, 30), 14.0f);
    EXPECT_NEAR(t.surfaceVertexHeight(51, 30), 7.5f, 1e-4f);
    EXPECT_NEAR(t.groundVertexHeight(50, 30), 7.5f, 1e-4f);
}

TEST(CarveRiverChannel, DigsAPlungePoolBelowAFall) {
    Terrain t = groundOf(120, 60, 1.0f, [](float x, float) { return x < 61.0f ? 16.0f : 11.0f; });
    const RiverDef river = riverOf(14.0f, {{10, 15, 30}, {60, 15, 30}, {61, 10, 30}, {110, 10, 30}});
    const WorldRect rect = carveRiverChannel(t, river, 1.5f, 6.0f);
    // Pool radius 7.7, depth 1.75, centre 2.31 m past the foot of the fall.
    const float r = 0.31f / 7.7f;
    // The pool's centre is at 61 + 2.31 = 63.31, so vertex 63 is 0.31 m from it. The pool is dug
    // below the normal bed at 8.5 and reaches about 6.75 here.
    EXPECT_NEAR(t.groundVertexHeight(63, 30), 10.0f - 1.5f - (1.0f - r * r) * 1.75f, 1e-4f);
    EXPECT_NEAR(t.groundVertexHeight(90, 30), 8.5f, 1e-4f);
    EXPECT_EQ(rect.minX, 10.0f - 22.0f);
    EXPECT_EQ(rect.maxZ, 30.0f + 22.0f);
}

TEST(CarveRiverChannel, NothingWithoutASegment) {
    Terrain t = groundOf(20, 20, 2.0f, [](float, float) { return 3.0f; });
    const Terrain before = t;
    const WorldRect rect = carveRiverChannel(t, riverOf(14.0f, {{10, 2, 10}}), 1.5f, 6.0f);
    EXPECT_TRUE(rect.empty());
    // The bounds are inverted, so joining this rectangle with another by minimum and maximum
    // leaves the other as it is.
    EXPECT_EQ(rect.minX, 1e30f);
    EXPECT_EQ(rect.maxZ, -1e30f);
    EXPECT_EQ(t.heights, before.heights);
    EXPECT_TRUE(t.paintLayers[0].empty());
}

TEST(CarveRiverChannel, RiverFarOffTheMapTouchesNothing) {
    Terrain t = groundOf(20, 20, 2.0f, [](float, float) { return 3.0f; });
    const Terrain before = t;
    // 1e20 is far beyond int32_t, and converting such a float to an index is undefined in C++, so
    // the vertex range has to be limited before the conversion. NaN needs its own care, since
    // ordered comparisons with it are false.
    carveRiverChannel(t, riverOf(14.0f, {{-1e20f, 2, 10}, {-1e19f, 2, 10}}), 1.5f, 6.0f);
    carveRiverChannel(t, riverOf(14.0f, {{1e20f, 2, 1e20f}, {std::nanf(""), 2, 10}}), 1.5f, 6.0f);
    EXPECT_EQ(t.heights, before.heights);
}

// ---------------------------------------------------------------------------
// Water levels
// ---------------------------------------------------------------------------

TEST(RiverWaterLevels, ReachAroundTheRiverOnlyRaises) {
    Terrain t = groundOf(50, 50, 2.0f, [](float, float) { return 0.0f; });
    t.setVertexWaterLevel(25, 25, 7.0f);
    // The level falls 2 m over 80 m, 0.025 per metre, so at x = 60 it is 6 - 50 * 0.025 = 4.75.
    const RiverDef river = riverOf(10.0f, {{10, 6, 50}, {90, 4, 50}});
    // The reach counts from the centre line, not from the bank: with the half width of 5 added,
    // the vertex 10 m off would get water too.
    const WorldRect rect = setRiverWaterLevels(t, river, 9.0f);
    EXPECT_EQ(rect.minX, 1.0f);
    EXPECT_EQ(rect.maxZ, 59.0f);
    EXPECT_NEAR(t.vertexWaterLevel(5, 25), 6.0f, 1e-5f);   // on the line, x = 10
    EXPECT_NEAR(t.vertexWaterLevel(30, 29), 4.75f, 1e-5f);  // 8 m off, x = 60
    EXPECT_EQ(t.vertexWaterLevel(30, 30), kNoWaterLevel);  // 10 m off
    EXPECT_EQ(t.vertexWaterLevel(25, 25), 7.0f);           // higher water stays
    EXPECT_EQ(t.vertexWaterLevel(0, 25), kNoWaterLevel);   // behind the source by 10 m
}

}  // namespace
}  // namespace bkn
