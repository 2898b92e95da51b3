// Town streets of a drawn area, road ends trimmed back to the roads they end
// on, and strokes merged into one road.

#include "town/town_streets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace bkn {
namespace {

float streetSpan(const RoadPath& road) {
    return std::hypot(road.points.back().x - road.points.front().x, road.points.back().z - road.points.front().z);
}

RoadPath streetRoadOf(RoadKind kind, std::vector<MapPoint> points) {
    RoadPath road;
    road.kind = kind;
    road.points = std::move(points);
    return road;
}

void expectStreetPoint(MapPoint actual, MapPoint expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, 2e-3f) << what;
    EXPECT_NEAR(actual.z, expected.z, 2e-3f) << what;
}

const std::vector<MapPoint> kSquare = {{0.0f, 0.0f}, {100.0f, 0.0f}, {100.0f, 100.0f}, {0.0f, 100.0f}};

// A 100 m square with 40 m blocks: two lines along its first edge at 30 and
// 70 m, one across at 50 m; 6 m off each end without the ring street.
TEST(TownStreets, SquareAreaGridWithAndWithoutRing) {
    for (const bool ring : {false, true}) {
        SCOPED_TRACE(ring ? "ring" : "no ring");
        const std::vector<RoadPath> streets = layOutTownStreets(kSquare, 40.0f, ring);
        ASSERT_EQ(streets.size(), ring ? 4u : 3u);
        const float a = ring ? 0.0f : 6.0f, b = ring ? 100.0f : 94.0f;
        expectStreetPoint(streets[0].points.front(), {a, 30.0f}, "first line start");
        expectStreetPoint(streets[0].points.back(), {b, 30.0f}, "first line end");
        expectStreetPoint(streets[1].points.front(), {a, 70.0f}, "second line start");
        expectStreetPoint(streets[2].points.front(), {50.0f, a}, "cross line start");
        expectStreetPoint(streets[2].points.back(), {50.0f, b}, "cross line end");
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_NEAR(streetSpan(streets[i]), ring ? 100.0f : 88.0f, 2e-3f) << i;
            EXPECT_EQ(streets[i].points.size(), 2u);
        }
        for (const RoadPath& street : streets) {
            EXPECT_EQ(street.kind, RoadKind::Street);
            EXPECT_EQ(street.material, BridgeMaterial::Stone);
            EXPECT_EQ(street.lanes, 0);
            EXPECT_TRUE(street.spans.empty());
            EXPECT_TRUE(street.lights.empty());
            EXPECT_FALSE(street.fixed);
        }
        if (ring) {
            // Corners cut by 10 m (30 % of a 100 m edge is more), closed on itself.
            const std::vector<MapPoint>& r = streets[3].points;
            ASSERT_EQ(r.size(), 9u);
            expectStreetPoint(r[0], {0.0f, 10.0f}, "towards the previous corner");
            expectStreetPoint(r[1], {10.0f, 0.0f}, "towards the next corner");
            EXPECT_EQ(r.back(), r.front());
            EXPECT_TRUE(streets[3].isLoop());
        }
    }
}

TEST(TownStreets, BlockSizeShortStretchesAndConcaveAreas) {
    // Blocks below 30 m count as 30 m.
    const std::vector<RoadPath> small = layOutTownStreets(kSquare, 20.0f, false);
    EXPECT_EQ(small, layOutTownStreets(kSquare, 30.0f, false));
    EXPECT_EQ(small.size(), 3u + 2u);  // 30 m apart across, 45 m along

    // A 200 x 35 m strip: the cross streets are 35 m inside, 23 m after the trim.
    const std::vector<MapPoint> strip = {{0.0f, 0.0f}, {200.0f, 0.0f}, {200.0f, 35.0f}, {0.0f, 35.0f}};
    EXPECT_EQ(layOutTownStreets(strip, 30.0f, false).size(), 1u);
    EXPECT_EQ(layOutTownStreets(strip, 30.0f, true).size(), 1u + 4u + 1u);

    // A U: the lines through its arms get one street per arm.
    const std::vector<MapPoint> u = {{0.0f, 0.0f},    {200.0f, 0.0f},  {200.0f, 150.0f}, {140.0f, 150.0f},
                                     {140.0f, 50.0f}, {60.0f, 50.0f},  {60.0f, 150.0f},  {0.0f, 150.0f}};
    const std::vector<RoadPath> streets = layOutTownStreets(u, 40.0f, false);
    ASSERT_EQ(streets.size(), 1u + 2u + 2u + 3u);
    expectStreetPoint(streets[0].points.front(), {6.0f, 35.0f}, "through the base");
    expectStreetPoint(streets[0].points.back(), {194.0f, 35.0f}, "through the base");
    expectStreetPoint(streets[1].points.front(), {6.0f, 75.0f}, "left arm");
    expectStreetPoint(streets[1].points.back(), {54.0f, 75.0f}, "left arm");
    expectStreetPoint(streets[2].points.front(), {146.0f, 75.0f}, "right arm");
    expectStreetPoint(streets[2].points.back(), {194.0f, 75.0f}, "right arm");
    expectStreetPoint(streets[6].points.back(), {100.0f, 44.0f}, "the cross street between the arms stops at the base");

    // A triangle's ring street: two points a corner and the first again.
    const std::vector<RoadPath> triangle =
        layOutTownStreets({{0.0f, 0.0f}, {20.0f, 0.0f}, {0.0f, 20.0f}}, 40.0f, true);
    ASSERT_FALSE(triangle.empty());
    ASSERT_EQ(triangle.back().points.size(), 7u);
    EXPECT_EQ(triangle.back().points.back(), triangle.back().points.front());
    expectStreetPoint(triangle.back().points[1], {6.0f, 0.0f}, "30 % of a 20 m edge");

    EXPECT_TRUE(layOutTownStreets({{0.0f, 0.0f}, {100.0f, 0.0f}}, 40.0f, true).empty());
}

// A Street (half-width 6) along z = 100 from x = 0 to 200.
TEST(SnapRoadEnds, EndsOnACentrelineStopAtItsEdge) {
    const RoadPath street = streetRoadOf(RoadKind::Street, {{0.0f, 100.0f}, {200.0f, 100.0f}});
    struct Case {
        const char*           name;
        std::vector<MapPoint> points;
        MapPoint              first, last;
    };
    const Case cases[] = {
        {"end on the middle", {{100, 0}, {100, 100}}, {100, 0}, {100, 93.7f}},
        {"start on the middle", {{100, 100}, {100, 0}}, {100, 93.7f}, {100, 0}},
        {"half the last segment is shorter", {{100, 90}, {100, 100}}, {100, 90}, {100, 95}},
        {"end within 1 m of the street's end", {{200.5f, 0}, {200.5f, 100}}, {200.5f, 0}, {200.5f, 100}},
        {"end 2 m off the centreline", {{100, 0}, {100, 98}}, {100, 0}, {100, 98}},
    };
    for (const Case& c : cases) {
        RoadPath road = streetRoadOf(RoadKind::Country, c.points);
        snapRoadEnds(road, {street});
        expectStreetPoint(road.points.front(), c.first, c.name);
        expectStreetPoint(road.points.back(), c.last, c.name);
    }

    // The road itself in the list is passed over; a one-point road is left alone.
    std::vector<RoadPath> roads = {street, streetRoadOf(RoadKind::Country, {{100, 0}, {100, 100}})};
    snapRoadEnds(roads[1], roads);
    expectStreetPoint(roads[1].points.back(), {100, 93.7f}, "in the list");
    snapRoadEnds(roads[0], roads);
    EXPECT_EQ(roads[0], street);
    RoadPath dot = streetRoadOf(RoadKind::Country, {{100, 100}});
    snapRoadEnds(dot, {street});
    EXPECT_EQ(dot.points.size(), 1u);
}

TEST(MergeRoadChains, StrokesEndToEndBecomeOneRoad) {
    // Three strokes of one make, the middle one drawn last, the last reversed.
    SpanProfile span;
    span.from = 10.0f;
    span.to = 30.0f;
    RoadPath first = streetRoadOf(RoadKind::Street, {{0, 0}, {50, 0}});
    first.lights = "Town";
    std::vector<RoadPath> roads = {first, streetRoadOf(RoadKind::Street, {{150, 0}, {100, 0}}),
                                   streetRoadOf(RoadKind::Street, {{50.5f, 0}, {100, 0}})};
    roads[2].lights = "Lantern";
    roads[2].spans = {span};
    const int32_t merged = mergeRoadChains(roads, 2);
    ASSERT_EQ(roads.size(), 1u);
    EXPECT_EQ(merged, 0);
    const std::vector<MapPoint> expected = {{0, 0}, {50, 0}, {100, 0}, {150, 0}};
    EXPECT_EQ(roads[0].points, expected);
    EXPECT_TRUE(roads[0].spans.empty());
    EXPECT_EQ(roads[0].lights, "Lantern");  // the drawn road keeps its own fields

    // Each way two roads can meet, and ones that may not merge, with the road (0, 0)-(10, 0).
    struct Case {
        const char*           name;
        RoadKind              kind;  // of the road (0, 0)-(10, 0)
        RoadPath              other;
        std::vector<MapPoint> joined;  // empty: not merged
    };
    RoadPath twoLanes = streetRoadOf(RoadKind::OneWay, {{11, 0}, {20, 0}});
    twoLanes.lanes = 2;
    RoadPath steel = streetRoadOf(RoadKind::Country, {{11, 0}, {20, 0}});
    steel.material = BridgeMaterial::Steel;
    const RoadKind country = RoadKind::Country;
    const Case cases[] = {
        {"last to first", country, streetRoadOf(country, {{11, 0}, {20, 0}}), {{0, 0}, {10, 0}, {20, 0}}},
        {"last to last", country, streetRoadOf(country, {{20, 0}, {11, 0}}), {{0, 0}, {10, 0}, {20, 0}}},
        {"first to last", country, streetRoadOf(country, {{-20, 0}, {-1, 0}}), {{-20, 0}, {-1, 0}, {10, 0}}},
        {"first to first", country, streetRoadOf(country, {{-1, 0}, {-20, 0}}), {{10, 0}, {0, 0}, {-20, 0}}},
        {"OneWay of one lane each", RoadKind::OneWay, streetRoadOf(RoadKind::OneWay, {{11, 0}, {20, 0}}),
         {{0, 0}, {10, 0}, {20, 0}}},
        {"3 m apart", country, streetRoadOf(country, {{13, 0}, {20, 0}}), {}},
        {"another kind", country, streetRoadOf(RoadKind::Dual, {{11, 0}, {20, 0}}), {}},
        {"other lanes", RoadKind::OneWay, twoLanes, {}},
        {"other material", country, steel, {}},
        {"railways", RoadKind::Rail, streetRoadOf(RoadKind::Rail, {{11, 0}, {20, 0}}), {}},
        {"a closed road", country, streetRoadOf(country, {{10, 1}, {20, 0}, {20, 10}, {10, 1}}), {}},
        {"one point", country, streetRoadOf(country, {{10, 0}}), {}},
    };
    for (const Case& c : cases) {
        std::vector<RoadPath> list = {streetRoadOf(c.kind, {{0, 0}, {10, 0}}), c.other};
        const int32_t index = mergeRoadChains(list, 0);
        EXPECT_EQ(index, 0) << c.name;
        if (c.joined.empty()) {
            EXPECT_EQ(list.size(), 2u) << c.name;
        } else {
            ASSERT_EQ(list.size(), 1u) << c.name;
            EXPECT_EQ(list[0].points, c.joined) << c.name;
        }
    }

    // A Dual stroke never joins a Street stroke.
    std::vector<RoadPath> mixed = {streetRoadOf(RoadKind::Street, {{0, 0}, {50, 0}}),
                                   streetRoadOf(RoadKind::Dual, {{50, 0}, {100, 0}})};
    EXPECT_EQ(mergeRoadChains(mixed, 1), 1);
    EXPECT_EQ(mixed.size(), 2u);
}

}  // namespace
}  // namespace bkn
