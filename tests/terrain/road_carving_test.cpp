// Carving roads into the ground: spans over water and valleys, drawn spans on
// dry ground, cut and fill, and paint.

#include "nav_test_terrain.h"

#include "defs/road_geometry.h"

#include <gtest/gtest.h>

namespace bkn {
namespace {

RoadPath straightRoad(RoadKind kind, float x0, float x1, float z) {
    RoadPath r;
    r.kind   = kind;
    r.points = {{x0, z}, {x1, z}};
    return r;
}

// A map 400 m by 60 m of ground at `high`, with a valley floor at `low` from
// x = 180 m to 220 m, flooded to `water` when it is above the floor.
Terrain valleyTerrain(float high, float low, float water) {
    Terrain t = test::flatTerrain(200, 30, high);
    test::setGround(t, 90, 0, 110, 30, low);
    if (water > low) test::setWater(t, 90, 0, 110, 30, water);
    return t;
}

TEST(RoadCarving, AValleyGetsOneSpan) {
    struct Case {
        const char* name;
        float       high, low, water;
    };
    const Case cases[] = {
        {"river", 3.0f, -2.0f, 0.5f},
        {"dry valley 30 m deep", 40.0f, 10.0f, -100.0f},
    };
    for (const Case& c : cases) {
        Terrain  t    = valleyTerrain(c.high, c.low, c.water);
        RoadPath road = straightRoad(RoadKind::Country, 20.0f, 380.0f, 30.0f);
        t.carveRoad(road, true);
        ASSERT_EQ(road.spans.size(), 1u) << c.name;
        // Arc lengths count from x = 20 m: the valley runs from arc 160 to 200.
        EXPECT_LT(road.spans[0].from, 162.0f) << c.name;
        EXPECT_GT(road.spans[0].to, 198.0f) << c.name;
        EXPECT_GE(road.spans[0].deckFrom, c.high - 1.5f) << c.name;
        // The ground under the deck keeps its shape; the road away from it lies on the ground.
        EXPECT_FLOAT_EQ(t.groundVertexHeight(100, 15), c.low) << c.name;
        EXPECT_NEAR(t.groundVertexHeight(30, 15), c.high, 0.01f) << c.name;
        EXPECT_EQ(t.paintAt(30, 15, 0), 255) << c.name;
    }
}

TEST(RoadCarving, OverWaterTheDeckClearsTheRiver) {
    Terrain  t    = valleyTerrain(3.0f, -2.0f, 0.5f);
    RoadPath road = straightRoad(RoadKind::Rail, 20.0f, 380.0f, 30.0f);
    t.carveRoad(road, true);
    ASSERT_EQ(road.spans.size(), 1u);
    for (float arc = 166.0f; arc <= 194.0f; arc += 2.0f) EXPECT_GE(road.spans[0].heightAt(arc), 0.5f + 1.5f) << arc;
}

TEST(RoadCarving, RaisedRunsCloseTogetherShareASpan) {
    struct Case {
        int32_t secondRiverCol;  // the first river covers columns 90..92 (x 180..184 m)
        size_t  spans;
    };
    // Each run's span reaches two samples (4 m) past it: runs 18 m apart leave spans 10 m apart.
    const Case cases[] = {{101, 1u}, {103, 2u}};
    for (const Case& c : cases) {
        Terrain t = test::flatTerrain(200, 30, 3.0f);
        test::setGround(t, 90, 0, 92, 30, -2.0f);
        test::setWater(t, 90, 0, 92, 30, 0.5f);
        test::setGround(t, c.secondRiverCol, 0, c.secondRiverCol + 2, 30, -2.0f);
        test::setWater(t, c.secondRiverCol, 0, c.secondRiverCol + 2, 30, 0.5f);
        RoadPath road = straightRoad(RoadKind::Country, 20.0f, 380.0f, 30.0f);
        t.carveRoad(road, true);
        EXPECT_EQ(road.spans.size(), c.spans) << c.secondRiverCol;
    }
}

TEST(RoadCarving, ADrawnSpanOnDryGroundSurvives) {
    Terrain     t    = test::flatTerrain(200, 30, 2.0f);
    RoadPath    road = straightRoad(RoadKind::Country, 20.0f, 380.0f, 30.0f);
    SpanProfile overpass;
    overpass.from = 150.0f, overpass.to = 210.0f, overpass.deckFrom = 8.0f, overpass.deckTo = 8.5f;
    road.spans = {overpass};
    t.carveRoad(road, true);
    ASSERT_EQ(road.spans.size(), 1u);
    EXPECT_FLOAT_EQ(road.spans[0].from, 150.0f);
    EXPECT_FLOAT_EQ(road.spans[0].to, 210.0f);
    EXPECT_FLOAT_EQ(road.spans[0].deckFrom, 8.0f);
    EXPECT_FLOAT_EQ(road.spans[0].deckTo, 8.5f);
    EXPECT_TRUE(road.spans[0].level);
    // The ramps climb at the grade out of the span's ends.
    EXPECT_NEAR(t.groundVertexHeight(85, 15), 8.0f, 0.05f);
    // Samples within 7.4 m of the span hold its end height; the grade runs back from there.
    EXPECT_NEAR(t.groundVertexHeight(70, 15), 8.0f - 0.1f * 24.0f, 0.05f);
}

TEST(RoadCarving, PaintOnlyAndTooShortRoads) {
    const Terrain before = valleyTerrain(3.0f, -2.0f, 0.5f);

    Terrain  t     = before;
    RoadPath point = straightRoad(RoadKind::Country, 50.0f, 50.0f, 30.0f);
    point.points.pop_back();
    t.carveRoad(point, true);
    EXPECT_EQ(t.heights, before.heights);
    EXPECT_TRUE(t.paintLayer(0).empty());

    RoadPath road = straightRoad(RoadKind::Country, 20.0f, 380.0f, 30.0f);
    t.carveRoad(road, false);
    EXPECT_EQ(t.heights, before.heights);
    EXPECT_TRUE(road.spans.empty());
    EXPECT_EQ(t.paintAt(100, 15, 0), 255);
}

TEST(RoadCarving, PaintNeverDecreases) {
    // A vertex 4.4 m from a country road's centre gets 66 from it.
    struct Case {
        uint8_t before;
        uint8_t after;
    };
    const Case cases[] = {{0, 66}, {10, 66}, {200, 200}};
    for (const Case& c : cases) {
        Terrain t = test::flatTerrain(50, 30, 1.0f);
        t.setPaint(25, 13, 0, c.before);
        RoadPath road = straightRoad(RoadKind::Country, 10.0f, 90.0f, 30.4f);
        t.carveRoad(road, false);
        EXPECT_EQ(t.paintAt(25, 13, 0), c.after) << int(c.before);
    }
}

}  // namespace
}  // namespace bkn
