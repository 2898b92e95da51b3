// Road end welding: near ends meet at their centroid within each road's
// reach, lone ends move onto a nearby road, railways and spans stay put.

#include "town/road_welding.h"

#include "defs/road_geometry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace bkn {
namespace {

constexpr float kWeldTestTolerance = 8.0f;

RoadPath weldTestRoad(RoadKind kind, std::vector<MapPoint> points) {
    RoadPath r;
    r.kind = kind;
    r.points = std::move(points);
    return r;
}

RoadPath weldTestCountry(std::vector<MapPoint> points) { return weldTestRoad(RoadKind::Country, std::move(points)); }

SpanProfile weldTestSpan(float from, float to) {
    SpanProfile span;
    span.from = from;
    span.to = to;
    span.deckFrom = 3.0f;
    span.deckTo = 3.0f;
    return span;
}

void expectPoint(MapPoint got, MapPoint want) {
    EXPECT_NEAR(got.x, want.x, 1e-4f);
    EXPECT_NEAR(got.z, want.z, 1e-4f);
}

TEST(RoadWelding, NearEndsMeetAtTheirMidpoint) {
    struct Case {
        float gap;       // between road 0's end and road 1's start, metres
        float lengthA;   // of road 0
        bool  moveA, moveB;
    };
    const Case cases[] = {
        {6, 20, true, true},    // both meet at the midpoint
        {9, 20, false, false},  // beyond the tolerance
        {6, 6, false, true},    // 3 m is more than 0.33 x 6 = 1.98 m: the short road stays
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gap * 100 + c.lengthA);
        const float                 startB = c.lengthA + c.gap;
        const std::vector<RoadPath> roads = {weldTestCountry({{0, 0}, {c.lengthA, 0}}),
                                             weldTestCountry({{startB, 0}, {startB + 30, 0}})};
        const std::vector<RoadPath> welded = weldRoadEnds(roads, kWeldTestTolerance);
        ASSERT_EQ(welded.size(), 2u);
        const MapPoint middle{c.lengthA + c.gap / 2, 0};
        expectPoint(welded[0].points.back(), c.moveA ? middle : roads[0].points.back());
        expectPoint(welded[1].points.front(), c.moveB ? middle : roads[1].points.front());
        // The far ends have nothing near them.
        EXPECT_EQ(welded[0].points.front(), roads[0].points.front());
        EXPECT_EQ(welded[1].points.back(), roads[1].points.back());
    }
}

TEST(RoadWelding, LoneEndsMoveOntoANearbyRoad) {
    struct Case {
        const char* what;
        MapPoint    end;        // of road 1, which runs 40 m from the north
        float       spanFrom;   // a span of road 0; to < from for none
        float       spanTo;
        MapPoint    expected;
    };
    const Case cases[] = {
        {"5 m short of a country road", {50, 5}, 0, -1, {50, 0}},
        {"already on the centre line", {50, 0.03f}, 0, -1, {50, 0.03f}},
        {"within 3 m of arc of its end", {99, 10}, 0, -1, {99, 10}},
        {"4 m of arc from its end", {96, 10}, 0, -1, {96, 0}},
        {"above its bridge", {50, 5}, 40, 60, {50, 5}},
        {"just past its bridge", {50, 5}, 40, 48.5f, {50, 0}},
        {"out of reach", {50, 11.5f}, 0, -1, {50, 11.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<RoadPath> roads = {weldTestCountry({{0, 0}, {100, 0}}),
                                       weldTestCountry({{c.end.x, c.end.z + 40}, c.end})};
        if (c.spanTo > c.spanFrom) roads[0].spans.push_back(weldTestSpan(c.spanFrom, c.spanTo));
        const std::vector<RoadPath> welded = weldRoadEnds(roads, kWeldTestTolerance);
        expectPoint(welded[1].points.back(), c.expected);
        EXPECT_EQ(welded[1].points.front(), roads[1].points.front());
        EXPECT_EQ(welded[0], roads[0]);
    }
}

TEST(RoadWelding, EndsOnSpansAreNeverWelded) {
    // Road 0 ends on its bridge; with the same ends off the bridge both move.
    for (const bool bridge : {false, true}) {
        SCOPED_TRACE(bridge);
        std::vector<RoadPath> roads = {weldTestCountry({{0, 0}, {20, 0}}), weldTestCountry({{26, 0}, {56, 0}})};
        if (bridge) roads[0].spans.push_back(weldTestSpan(12, 20));
        const std::vector<RoadPath> welded = weldRoadEnds(roads, kWeldTestTolerance);
        expectPoint(welded[0].points.back(), bridge ? MapPoint{20, 0} : MapPoint{23, 0});
        expectPoint(welded[1].points.front(), bridge ? MapPoint{26, 0} : MapPoint{23, 0});
    }
}

TEST(RoadWelding, RailwaysAndClosedRoadsAreCopiedUnchanged) {
    RoadPath rail = weldTestRoad(RoadKind::Rail, {{0, 0}, {100, 0}});
    rail.spans.push_back(weldTestSpan(30, 40));
    rail.lights = "Lamp";
    const RoadPath loop = weldTestCountry({{200, 0}, {240, 0}, {240, 40}, {200, 40}, {200, 0}});
    const std::vector<RoadPath> roads = {
        rail,
        weldTestRoad(RoadKind::RailDouble, {{106, 0}, {150, 0}}),  // a railway end 6 m from another
        weldTestCountry({{50, 25}, {50, 5}}),                      // 5 m short of the railway
        loop,
        weldTestCountry({{201, -30}, {201, -5}}),  // 5 m short of the loop, 1 m from its start
    };
    const std::vector<RoadPath> welded = weldRoadEnds(roads, kWeldTestTolerance);
    ASSERT_EQ(welded.size(), roads.size());
    EXPECT_EQ(welded[0], roads[0]);
    EXPECT_EQ(welded[1], roads[1]);
    EXPECT_EQ(welded[2], roads[2]);  // railways are no target
    EXPECT_EQ(welded[3], roads[3]);  // a closed road has no free ends
    // A closed road is a target however near its first point.
    const MapPoint moved = welded[4].points.back();
    EXPECT_NE(moved, roads[4].points.back());
    EXPECT_LT(makeRoadLine(loop, 1.0f, true).nearestPoint(moved).distance, 1e-3f);
    EXPECT_LT(std::hypot(moved.x - 201.0f, moved.z + 5.0f), 5.5f);
}

TEST(RoadWelding, InputIsNotChangedAndEmptyStaysEmpty) {
    const std::vector<RoadPath> roads = {weldTestCountry({{0, 0}, {20, 0}}), weldTestCountry({{26, 0}, {56, 0}})};
    const std::vector<RoadPath> before = roads;
    const std::vector<RoadPath> welded = weldRoadEnds(roads, kWeldTestTolerance);
    EXPECT_EQ(roads, before);
    EXPECT_NE(welded, before);
    EXPECT_TRUE(weldRoadEnds({}, kWeldTestTolerance).empty());
}

}  // namespace
}  // namespace bkn
