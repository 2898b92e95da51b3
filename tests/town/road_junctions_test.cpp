// Road junctions: tees on the through road's centre line, joins at ends,
// crossings clear of spans, roundabouts and entries, and roads that take no part.

#include "town/road_junctions.h"

#include "base/numbers.h"
#include "defs/road_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace bkn {
namespace {

RoadPath junctionTestRoad(RoadKind kind, std::vector<MapPoint> points, int32_t lanes = 0) {
    RoadPath r;
    r.kind = kind;
    r.points = std::move(points);
    r.lanes = lanes;
    return r;
}

RoadPath junctionTestCountry(std::vector<MapPoint> points) {
    return junctionTestRoad(RoadKind::Country, std::move(points));
}

float junctionTestAngle(const JunctionLeg& leg) { return std::atan2(leg.direction.y, leg.direction.x); }

// What every junction must hold whatever its kind.
void expectWellFormed(const RoadJunction& j) {
    ASSERT_GE(j.legs.size(), 2u);
    EXPECT_LT(j.majorA, j.majorB);
    EXPECT_GE(j.majorA, 0);
    EXPECT_LT(j.majorB, static_cast<int32_t>(j.legs.size()));
    for (size_t i = 0; i < j.legs.size(); ++i) {
        EXPECT_NEAR(glm::length(j.legs[i].direction), 1.0f, 1e-5f);
        if (i > 0) {
            EXPECT_LE(junctionTestAngle(j.legs[i - 1]), junctionTestAngle(j.legs[i]));
        }
    }
}

TEST(RoadJunctions, KindNames) {
    const std::pair<int32_t, std::string> cases[] = {{0, "join"},      {1, "tee"},   {2, "cross"},
                                                     {3, "roundabout"}, {4, "entry"}, {5, "?"}, {-1, "?"}};
    for (const auto& [kind, name] : cases) EXPECT_EQ(junctionKindName(static_cast<JunctionKind>(kind)), name);
}

TEST(RoadJunctions, RoadEndingOnAnothersMiddleIsATeeOnItsCentreLine) {
    // The side road stops 1 m short of the through road's centre line.
    const std::vector<RoadPath> roads = {junctionTestCountry({{0, 0}, {100, 0}}),
                                         junctionTestCountry({{50, 30}, {50, 1}})};
    const std::vector<RoadJunction> found = classifyJunctions(roads);
    ASSERT_EQ(found.size(), 1u);
    const RoadJunction& j = found[0];
    expectWellFormed(j);
    EXPECT_EQ(j.kind, JunctionKind::Tee);
    EXPECT_FLOAT_EQ(j.position.y, 0.0f);
    EXPECT_NEAR(j.position.x, 50.0f, 1e-3f);
    ASSERT_EQ(j.legs.size(), 3u);
    // East along the through road, north up the side road, west along the through road.
    EXPECT_EQ(j.legs[0].road, 0u);
    EXPECT_EQ(j.legs[0].end, -1);
    EXPECT_NEAR(j.legs[0].direction.x, 1.0f, 1e-5f);
    EXPECT_EQ(j.legs[1].road, 1u);
    EXPECT_EQ(j.legs[1].end, 1);
    EXPECT_NEAR(j.legs[1].arc, 29.0f, 1e-3f);
    EXPECT_NEAR(j.legs[1].direction.y, 1.0f, 1e-5f);
    EXPECT_EQ(j.legs[2].road, 0u);
    EXPECT_NEAR(j.legs[2].direction.x, -1.0f, 1e-5f);
    EXPECT_NEAR(j.legs[2].arc, 50.0f, 1e-3f);
    EXPECT_EQ(j.majorA, 0);
    EXPECT_EQ(j.majorB, 2);
    EXPECT_FALSE(j.seamless);
}

TEST(RoadJunctions, EndsMeetingEndToEndJoin) {
    struct Case {
        RoadKind kindA;
        int32_t  lanesA;
        RoadKind kindB;
        int32_t  lanesB;
        bool     seamless;
    };
    const Case cases[] = {
        {RoadKind::Country, 0, RoadKind::Country, 0, true},
        {RoadKind::Street, 0, RoadKind::Country, 0, false},
        {RoadKind::OneWay, 1, RoadKind::OneWay, 2, false},
        {RoadKind::OneWay, 2, RoadKind::OneWay, 2, true},
        {RoadKind::Dual, 0, RoadKind::Dual, 2, true},  // the default of a Dual is 2 lanes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kindA) * 100 + static_cast<int>(c.kindB));
        // 1.5 m apart, in a straight line.
        const std::vector<RoadPath> roads = {junctionTestRoad(c.kindA, {{0, 0}, {50, 0}}, c.lanesA),
                                             junctionTestRoad(c.kindB, {{51.5f, 0}, {100, 0}}, c.lanesB)};
        const std::vector<RoadJunction> found = classifyJunctions(roads);
        ASSERT_EQ(found.size(), 1u);
        const RoadJunction& j = found[0];
        expectWellFormed(j);
        EXPECT_EQ(j.kind, JunctionKind::Join);
        EXPECT_EQ(j.position, glm::vec2(50.0f, 0.0f));  // the first road's end point
        EXPECT_EQ(j.seamless, c.seamless);
        ASSERT_EQ(j.legs.size(), 2u);
        EXPECT_EQ(j.legs[0].road, 1u);  // east
        EXPECT_EQ(j.legs[0].end, 0);
        EXPECT_EQ(j.legs[0].arc, 0.0f);
        EXPECT_EQ(j.legs[1].road, 0u);  // west
        EXPECT_EQ(j.legs[1].end, 1);
        EXPECT_NEAR(j.legs[1].arc, 50.0f, 1e-3f);
    }
}

TEST(RoadJunctions, EndWithinThreeMetresOfArcOfAnotherEndJoinsThatEnd) {
    // 2.5 m along the line from road 0's end and 0.5 m off it: too far for the
    // ends to meet directly, but on the line within 3 m of its end.
    const std::vector<RoadPath> roads = {junctionTestCountry({{0, 0}, {50, 0}}),
                                         junctionTestCountry({{47.5f, 30}, {47.5f, 0.5f}})};
    const std::vector<RoadJunction> found = classifyJunctions(roads);
    ASSERT_EQ(found.size(), 1u);
    const RoadJunction& j = found[0];
    expectWellFormed(j);
    EXPECT_EQ(j.kind, JunctionKind::Join);
    EXPECT_EQ(j.position, glm::vec2(50.0f, 0.0f));  // road 0's end, the first end node
    ASSERT_EQ(j.legs.size(), 2u);
    for (const JunctionLeg& leg : j.legs) EXPECT_EQ(leg.end, 1);
}

TEST(RoadJunctions, CrossingRoadsGiveACrossClearOfSpans) {
    struct Case {
        float from, to;  // a span of road 0, arc lengths; to < from for none
        bool  cross;
    };
    const Case cases[] = {
        {0, -1, true},      // no span
        {45, 55, false},    // the crossing on a bridge
        {40, 49.2f, false}, // within 1 m after the span
        {50.8f, 60, false}, // within 1 m before the span
        {40, 48.5f, true},
        {51.5f, 60, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        std::vector<RoadPath> roads = {junctionTestCountry({{0, 0}, {100, 0}}),
                                       junctionTestCountry({{50, -50}, {50, 50}})};
        if (c.to > c.from) {
            SpanProfile span;
            span.from = c.from;
            span.to = c.to;
            roads[0].spans.push_back(span);
        }
        const std::vector<RoadJunction> found = classifyJunctions(roads);
        ASSERT_EQ(found.size(), c.cross ? 1u : 0u);
        if (!c.cross) continue;
        const RoadJunction& j = found[0];
        expectWellFormed(j);
        EXPECT_EQ(j.kind, JunctionKind::Cross);
        EXPECT_NEAR(j.position.x, 50.0f, 1e-3f);
        EXPECT_NEAR(j.position.y, 0.0f, 1e-3f);
        ASSERT_EQ(j.legs.size(), 4u);
        for (const JunctionLeg& leg : j.legs) EXPECT_EQ(leg.end, -1);
        // South, east, north, west: the major pair is the first road found straight through.
        EXPECT_EQ(j.legs[j.majorA].road, j.legs[j.majorB].road);
        EXPECT_NEAR(glm::dot(j.legs[j.majorA].direction, j.legs[j.majorB].direction), -1.0f, 1e-4f);
    }
}

TEST(RoadJunctions, CrossingNearAnOpenEndIsLeftToTheEndNode) {
    // Road 1 starts 2 m south of road 0 and crosses it 2 m in: no crossing
    // there, but its start makes a tee on road 0.
    const std::vector<RoadPath> roads = {junctionTestCountry({{0, 0}, {100, 0}}),
                                         junctionTestCountry({{50, -2}, {50, 50}})};
    const std::vector<RoadJunction> found = classifyJunctions(roads);
    ASSERT_EQ(found.size(), 1u);
    expectWellFormed(found[0]);
    EXPECT_EQ(found[0].kind, JunctionKind::Tee);
    EXPECT_FLOAT_EQ(found[0].position.y, 0.0f);
    ASSERT_EQ(found[0].legs.size(), 3u);
    EXPECT_EQ(found[0].legs[1].road, 1u);
    EXPECT_EQ(found[0].legs[1].end, 0);
}

TEST(RoadJunctions, FiveRoadsWithinFourMetresAreOneRoundabout) {
    for (const float radius : {0.0f, 1.5f}) {
        SCOPED_TRACE(radius);
        std::vector<RoadPath> roads;
        for (int32_t k = 0; k < 5; ++k) {
            const float a = kTwoPi * static_cast<float>(k) / 5.0f + 0.1f;
            roads.push_back(junctionTestCountry({{100 + radius * std::cos(a), 100 + radius * std::sin(a)},
                                                 {100 + 40 * std::cos(a), 100 + 40 * std::sin(a)}}));
        }
        const std::vector<RoadJunction> found = classifyJunctions(roads);
        ASSERT_EQ(found.size(), 1u);
        expectWellFormed(found[0]);
        EXPECT_EQ(found[0].kind, JunctionKind::Roundabout);
        EXPECT_EQ(found[0].legs.size(), 5u);
        EXPECT_LT(glm::distance(found[0].position, glm::vec2(100.0f, 100.0f)), 2.0f);
    }
}

TEST(RoadJunctions, RoadEndingOnARingIsAnEntryWhoseMajorPairIsTheRing) {
    RoadPath ring = junctionTestRoad(RoadKind::Roundabout, ringPolyline({0, 0}, {20, 0}), 1);
    // A wide road straight into the ring: its width alone must not win the major pair.
    const std::vector<RoadPath> roads = {junctionTestRoad(RoadKind::Dual, {{0, 60}, {0, 21}}, 3), ring};
    const std::vector<RoadJunction> found = classifyJunctions(roads);
    ASSERT_EQ(found.size(), 1u);
    const RoadJunction& j = found[0];
    expectWellFormed(j);
    EXPECT_EQ(j.kind, JunctionKind::Entry);
    ASSERT_EQ(j.legs.size(), 3u);
    EXPECT_EQ(j.legs[j.majorA].road, 1u);
    EXPECT_EQ(j.legs[j.majorB].road, 1u);
    EXPECT_EQ(j.legs[j.majorA].end, -1);
    // Moved onto the ring's line.
    EXPECT_NEAR(glm::length(j.position), 20.0f, 0.3f);
    EXPECT_FALSE(j.seamless);
}

TEST(RoadJunctions, RoadsThatTakeNoPart) {
    struct Case {
        const char*           what;
        std::vector<RoadPath> roads;
    };
    const RoadPath through = junctionTestCountry({{0, 0}, {100, 0}});
    const Case     cases[] = {
        {"empty list", {}},
        {"apart", {through, junctionTestCountry({{0, 50}, {100, 50}})}},
        {"rail ending on a road", {through, junctionTestRoad(RoadKind::Rail, {{50, 30}, {50, 1}})}},
        {"road ending on a rail", {junctionTestRoad(RoadKind::RailDouble, {{0, 0}, {100, 0}}),
                                   junctionTestCountry({{50, 30}, {50, 1}})}},
        {"rail crossing a road", {through, junctionTestRoad(RoadKind::RailElectric, {{50, -50}, {50, 50}})}},
        {"road under 0.5 m", {through, junctionTestCountry({{50, 0.2f}, {50, 0.6f}})}},
        {"a closed road's own ends", {junctionTestCountry({{0, 0}, {40, 0}, {40, 40}, {0, 40}, {0, 0}})}},
    };
    for (const Case& c : cases) EXPECT_TRUE(classifyJunctions(c.roads).empty()) << c.what;
}

TEST(RoadJunctions, ClosedRoadsArePassedThroughAndCrossed) {
    const RoadPath loop = junctionTestCountry({{0, 0}, {40, 0}, {40, 40}, {0, 40}, {0, 0}});
    // A road ending on the loop's own start point, where an open road would end.
    const std::vector<RoadPath> ending = {loop, junctionTestCountry({{-30, 0}, {-1, 0}})};
    const std::vector<RoadJunction> tee = classifyJunctions(ending);
    ASSERT_EQ(tee.size(), 1u);
    EXPECT_EQ(tee[0].kind, JunctionKind::Tee);
    EXPECT_EQ(tee[0].legs.size(), 3u);

    const std::vector<RoadPath> crossing = {loop, junctionTestCountry({{20, -30}, {20, 70}})};
    const std::vector<RoadJunction> crosses = classifyJunctions(crossing);
    ASSERT_EQ(crosses.size(), 2u);
    for (const RoadJunction& j : crosses) {
        expectWellFormed(j);
        EXPECT_EQ(j.kind, JunctionKind::Cross);
    }
}

TEST(RoadJunctions, InputIsNotChanged) {
    const std::vector<RoadPath> roads = {junctionTestCountry({{0, 0}, {100, 0}}),
                                         junctionTestCountry({{50, 30}, {50, 1}})};
    const std::vector<RoadPath> before = roads;
    (void)classifyJunctions(roads);
    EXPECT_EQ(roads, before);
}

}  // namespace
}  // namespace bkn
