/*
 * Checks the geometry derived from road records: widths by kind and lane count, running lengths,
 * ring outlines, distances, deck heights along a span, and searches on a measured line. Most tests
 * walk a table of inputs and expected numbers. A RoadLine needs its running lengths filled from
 * its points before it is searched, because arcs are measured against them.
 */
#include "defs/road_geometry.h"

#include "base/polyline.h"

#include <gtest/gtest.h>

namespace bkn {
namespace {

// A lane count of 0 leaves the choice to the kind, for example two lanes for a dual road and one
// for the others.
RoadPath road(RoadKind kind, std::vector<MapPoint> points, int32_t lanes = 0) {
    RoadPath r;
    r.kind   = kind;
    r.points = std::move(points);
    r.lanes  = lanes;
    return r;
}

TEST(RoadGeometry, WidthsByKindAndLanes) {
    struct Case {
        RoadKind kind;
        int32_t  lanes;
        int32_t  laneCount;
        float    halfWidth;
    };
    // Lane counts out of range are corrected: 5 becomes 3, and -1 falls back to the default. Each
    // one-way lane adds 1.7 to the half width, so 1 lane gives 2.1 and 3 give 2.1 + 3.4 = 5.5. An
    // unknown kind measures as a country road.
    const Case cases[] = {
        {RoadKind::Country, 0, 1, 3.4f},      {RoadKind::Track, 0, 1, 1.9f},
        {RoadKind::Rail, 0, 1, 2.4f},         {RoadKind::RailDouble, 0, 1, 4.4f},
        {RoadKind::RailElectric, 0, 1, 4.4f}, {RoadKind::Street, 0, 1, 6.0f},
        {RoadKind::OneWay, 0, 1, 2.1f},       {RoadKind::OneWay, 5, 3, 5.5f},
        {RoadKind::Dual, 0, 2, 8.6f},         {RoadKind::Dual, -1, 2, 8.6f},
        {RoadKind::Roundabout, 2, 2, 3.8f},   {static_cast<RoadKind>(42), 0, 1, 3.4f},
    };
    for (const Case& c : cases) {
        const RoadPath r = road(c.kind, {}, c.lanes);
        EXPECT_EQ(r.laneCount(), c.laneCount) << static_cast<int>(c.kind);
        EXPECT_FLOAT_EQ(r.halfWidth(), c.halfWidth) << static_cast<int>(c.kind) << " lanes " << c.lanes;
    }
    EXPECT_FLOAT_EQ(road(RoadKind::Dual, {}).lanesWidth(), 7.6f);
}

TEST(RoadGeometry, KerbHalfWidthsByKind) {
    struct Case {
        RoadKind kind;
        int32_t  lanes;
        float    kerbHalfWidth;
    };
    // A third lane widens a dual road by 3.4 on each side (8.2 to 11.6), twice the 1.7 it adds to
    // a one-way road.
    const Case cases[] = {
        {RoadKind::Country, 0, 3.3f},    {RoadKind::Track, 0, 1.9f},         {RoadKind::Rail, 0, 3.3f},
        {RoadKind::RailDouble, 0, 3.3f}, {RoadKind::Street, 0, 3.7f},        {RoadKind::OneWay, 0, 1.7f},
        {RoadKind::OneWay, 3, 5.1f},     {RoadKind::Roundabout, 1, 1.7f},    {RoadKind::Roundabout, 2, 3.4f},
        {RoadKind::Dual, 0, 8.2f},       {RoadKind::Dual, 3, 11.6f},         {static_cast<RoadKind>(42), 0, 3.3f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(road(c.kind, {}, c.lanes).kerbHalfWidth(), c.kerbHalfWidth, 1e-5f)
            << static_cast<int>(c.kind) << " lanes " << c.lanes;
}

TEST(RoadGeometry, LengthsAndRings) {
    EXPECT_EQ(cumulativeLengths({}), std::vector<float>{});
    EXPECT_EQ(cumulativeLengths({{3.0f, 4.0f}}), std::vector<float>{0.0f});
    EXPECT_EQ(cumulativeLengths({{0.0f, 0.0f}, {3.0f, 4.0f}, {3.0f, 10.0f}}), (std::vector<float>{0.0f, 5.0f, 11.0f}));

    struct Case {
        MapPoint rim;
        float    radius;
        size_t   points;
    };
    // The ring's radius is the distance to the rim point, held between 8 and 45: 3 is raised to 8
    // and 100 cut to 45. Larger rings get more points, and the count includes the repeated closing
    // point.
    const Case cases[] = {{{3.0f, 0.0f}, 8.0f, 13}, {{100.0f, 0.0f}, 45.0f, 33}, {{0.0f, 20.0f}, 20.0f, 17}};
    for (const Case& c : cases) {
        const std::vector<MapPoint> ring = ringPolyline({0.0f, 0.0f}, c.rim);
        ASSERT_EQ(ring.size(), c.points);
        EXPECT_FLOAT_EQ(ring.front().x, ring.back().x);
        EXPECT_FLOAT_EQ(ring.front().z, ring.back().z);
        // The ring starts on the +x side of its centre, even for the rim point that lies on the z
        // axis.
        EXPECT_NEAR(ring[0].x, c.radius, 1e-4f);
        EXPECT_TRUE(isClosedPolyline(ring));
    }
}

TEST(RoadGeometry, DistanceToARoad) {
    // With no points there is nothing to measure, so a huge distance comes back and loses any
    // nearest-road comparison.
    EXPECT_FLOAT_EQ(road(RoadKind::Country, {}).distanceTo({1.0f, 1.0f}), 1e30f);
    EXPECT_FLOAT_EQ(road(RoadKind::Country, {{0.0f, 0.0f}}).distanceTo({3.0f, 4.0f}), 5.0f);
    const RoadPath straight = road(RoadKind::Country, {{0.0f, 0.0f}, {100.0f, 0.0f}});
    EXPECT_NEAR(straight.distanceTo({50.0f, 7.0f}), 7.0f, 1e-4f);
    // The foot of the perpendicular would fall before the start, so the distance is taken to the
    // end point: 3-4-5.
    EXPECT_NEAR(straight.distanceTo({-3.0f, 4.0f}), 5.0f, 1e-4f);
}

TEST(RoadGeometry, SpanHeights) {
    struct Case {
        SpanProfile span;
        float       arc;
        float       height;
    };
    SpanProfile level;
    level.from = 0.0f, level.to = 200.0f, level.deckFrom = 5.0f, level.deckTo = 5.0f, level.level = true;
    SpanProfile arched = level;
    arched.level = false;
    SpanProfile sloped;
    sloped.from = 10.0f, sloped.to = 20.0f, sloped.deckFrom = 2.0f, sloped.deckTo = 4.0f, sloped.level = true;
    SpanProfile ramped = level;
    ramped.boatRaise = 6.0f, ramped.boatRaiseLength = 50.0f;
    // Between its ends the deck is interpolated, and beyond them it holds the end height: the
    // sloped span gives 3 at arc 15, 2 at 0 and 4 at 30. The boat raise reaches its full 6 once 50
    // from an end, and half of it at 25.
    const Case cases[] = {
        {level, 100.0f, 5.0f},  {arched, 100.0f, 6.2f},  // 0.015 x 200 = 3 is capped at 1.2
        {arched, 0.0f, 5.0f},   {sloped, 15.0f, 3.0f},   {sloped, 0.0f, 2.0f}, {sloped, 30.0f, 4.0f},
        {ramped, 100.0f, 11.0f}, {ramped, 25.0f, 5.0f + 6.0f * 0.5f},
    };
    for (const Case& c : cases) EXPECT_NEAR(c.span.heightAt(c.arc), c.height, 1e-4f) << c.arc;
}

TEST(RoadGeometry, RoadLineSearches) {
    const RoadLine empty;
    EXPECT_FLOAT_EQ(empty.nearestPoint({1.0f, 1.0f}).distance, 1e30f);
    EXPECT_FLOAT_EQ(empty.length(), 0.0f);

    RoadLine line;
    line.points  = {{0.0f, 0.0f}, {10.0f, 0.0f}, {10.0f, 10.0f}};
    line.lengths = cumulativeLengths(line.points);
    const RoadLineHit hit = line.nearestPoint({12.0f, 4.0f});
    EXPECT_FLOAT_EQ(hit.distance, 2.0f);
    // The nearest point is 4 along the second segment, which starts at arc 10.
    EXPECT_FLOAT_EQ(hit.arc, 14.0f);
    EXPECT_FLOAT_EQ(hit.point.x, 10.0f);
    EXPECT_FLOAT_EQ(hit.point.z, 4.0f);

    struct Case {
        bool     closed;
        float    arc;
        MapPoint point;
    };
    // An open line stops at its ends, while a closed one wraps by its total length of 20: 25
    // becomes 5 and -5 becomes 15.
    const Case cases[] = {{false, 5.0f, {5.0f, 0.0f}},  {false, 15.0f, {10.0f, 5.0f}}, {false, 99.0f, {10.0f, 10.0f}},
                          {false, -3.0f, {0.0f, 0.0f}}, {true, 25.0f, {5.0f, 0.0f}},    {true, -5.0f, {10.0f, 5.0f}}};
    for (const Case& c : cases) {
        line.closed      = c.closed;
        const MapPoint p = line.pointAt(c.arc);
        EXPECT_NEAR(p.x, c.point.x, 1e-4f) << c.arc;
        EXPECT_NEAR(p.z, c.point.z, 1e-4f) << c.arc;
    }
}

}  // namespace
}  // namespace bkn
