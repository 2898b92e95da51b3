// Raised spans from the editor's deck choices, and laying decks with ramps.

#include "nav_test_terrain.h"

#include "terrain/road_decks.h"

#include <gtest/gtest.h>

namespace bkn {
namespace {

// The path runs along x only, so an arc length on it is x minus x0: on a road from x = 10 m, arc
// 140 lies at x = 150 m.
RoadPath straightRoad(RoadKind kind, float x0, float x1, float z) {
    RoadPath r;
    r.kind   = kind;
    r.points = {{x0, z}, {x1, z}};
    return r;
}

// An overpass needs a ramp at both ends and 9 m of deck between them: 69 + 9 + 69 = 147 m for a
// road, 172.5 + 9 + 172.5 = 354 m for a railway. RampUp climbs once and ends on its deck, so 69 +
// 9 = 78 m is enough. Each of these limits is tried at its value and 2 m short of it.
// RaisedAllAlong has no ramps, so even 20 m fits.
TEST(RoadDecks, ClimbingNeedsLength) {
    struct Case {
        RoadKind kind;
        DeckMode mode;
        float    length;
        bool     fits;
        float    from, to;
    };
    // h = 6 m: a road ramps over 69 m, a railway over 172.5 m.
    const Case cases[] = {
        {RoadKind::Country, DeckMode::Overpass, 145.0f, false, 0.0f, 0.0f},
        {RoadKind::Country, DeckMode::Overpass, 147.0f, true, 69.0f, 78.0f},
        {RoadKind::Rail, DeckMode::Overpass, 352.0f, false, 0.0f, 0.0f},
        {RoadKind::Rail, DeckMode::Overpass, 354.0f, true, 172.5f, 181.5f},
        {RoadKind::Country, DeckMode::RampUp, 76.0f, false, 0.0f, 0.0f},
        {RoadKind::Country, DeckMode::RampUp, 78.0f, true, 69.0f, 78.0f},
        {RoadKind::Country, DeckMode::RaisedAllAlong, 20.0f, true, 0.0f, 20.0f},
    };
    const Terrain t = test::flatTerrain(250, 20, 1.0f);
    for (const Case& c : cases) {
        RoadPath road = straightRoad(c.kind, 10.0f, 10.0f + c.length, 20.0f);
        EXPECT_EQ(canClimbToDeck(t, road, c.mode, 6.0f, {}), c.fits) << c.length;
        // A refusal must leave the road without spans, and the checks on spans[0] below have to be
        // skipped because there is no such element.
        if (!c.fits) {
            EXPECT_TRUE(road.spans.empty()) << c.length;
            continue;
        }
        ASSERT_EQ(road.spans.size(), 1u) << c.length;
        EXPECT_NEAR(road.spans[0].from, c.from, 0.01f) << c.length;
        EXPECT_NEAR(road.spans[0].to, c.to, 0.01f) << c.length;
        // The ground lies at 1 m, so a deck 6 m above it is at 7 m.
        EXPECT_FLOAT_EQ(road.spans[0].deckTo, 7.0f) << c.length;
        EXPECT_EQ(road.spans[0].level, c.mode != DeckMode::Overpass) << c.length;
    }
    // A path without points is accepted for OnGround and gets no span, but an overpass on it is
    // refused.
    RoadPath empty;
    EXPECT_TRUE(canClimbToDeck(t, empty, DeckMode::OnGround, 6.0f, {}));
    EXPECT_TRUE(empty.spans.empty());
    EXPECT_FALSE(canClimbToDeck(t, empty, DeckMode::Overpass, 6.0f, {}));
}

TEST(RoadDecks, ARampEndsOnTheDeckItJoins) {
    const Terrain t        = test::flatTerrain(250, 100, 1.0f);
    RoadPath      flyover  = straightRoad(RoadKind::Country, 50.0f, 450.0f, 100.0f);
    SpanProfile   deck;
    deck.from = 0.0f, deck.to = 400.0f, deck.deckFrom = 9.0f, deck.deckTo = 9.0f, deck.level = true;
    flyover.spans = {deck};
    const std::vector<RoadPath> roads = {flyover};
    // A point 4 m beside the flyover's centre line still finds its deck, one 20 m away does not.
    // The answer is then a huge negative number, which cannot be mistaken for a height.
    EXPECT_FLOAT_EQ(deckHeightNear(roads, {200.0f, 104.0f}), 9.0f);
    EXPECT_LT(deckHeightNear(roads, {200.0f, 120.0f}), -1e29f);

    RoadPath ramp;
    ramp.points = {{200.0f, 10.0f}, {200.0f, 100.0f}};
    // The ramp's last point (200, 100) lies on the flyover. Ground at 1 m plus the 6 m asked for
    // would give 7 m, but the deck it meets is at 9 m, and that height is used at both ends of the
    // ramp's span.
    ASSERT_TRUE(canClimbToDeck(t, ramp, DeckMode::RampUp, 6.0f, roads));
    EXPECT_FLOAT_EQ(ramp.spans[0].deckFrom, 9.0f);
    EXPECT_FLOAT_EQ(ramp.spans[0].deckTo, 9.0f);
}

TEST(RoadDecks, ARingRaisedAllAlongClearsItsHighestGround) {
    Terrain t = test::flatTerrain(100, 100, 1.0f);
    // The high ground covers x 60 to 140 m and z 30 to 70 m, so the ring's corner at z = 80 m
    // stands on ground at 1 m. One level deck must clear the highest part: 4 + 5 = 9 m, not 1 + 5.
    test::setGround(t, 30, 15, 70, 35, 4.0f);
    RoadPath ring;
    ring.kind   = RoadKind::Roundabout;
    ring.points = {{60.0f, 50.0f}, {100.0f, 30.0f}, {140.0f, 50.0f}, {100.0f, 80.0f}, {60.0f, 50.0f}};
    ASSERT_TRUE(canClimbToDeck(t, ring, DeckMode::RaisedAllAlong, 5.0f, {}));
    EXPECT_FLOAT_EQ(ring.spans[0].deckFrom, 9.0f);
    EXPECT_FLOAT_EQ(ring.spans[0].deckTo, 9.0f);
    EXPECT_TRUE(ring.spans[0].level);
}

// A map 300 m by 80 m of ground at 1 m with a river 20 m wide and 4 m deep
// from x = 140 m to 160 m, and a road across it with a short span over it.
struct RiverCrossing {
    Terrain               terrain = test::flatTerrain(150, 40, 1.0f);
    std::vector<RoadPath> roads;

    // The road starts at x = 10 m, so the river covers arcs 130 to 150, and the span from 120 to
    // 160 reaches 10 m past each bank. The water stands level with the banks at 1 m.
    explicit RiverCrossing(float deck) {
        test::setGround(terrain, 70, 0, 80, 40, -3.0f);
        test::setWater(terrain, 70, 0, 80, 40, 1.0f);
        RoadPath    road = straightRoad(RoadKind::Country, 10.0f, 290.0f, 40.0f);
        SpanProfile span;
        span.from = 120.0f, span.to = 160.0f, span.deckFrom = deck, span.deckTo = deck;
        road.spans = {span};
        roads      = {road};
    }
};

TEST(RoadDecks, ABridgeOverDeepWaterIsWidenedForItsRamps) {
    RiverCrossing c(2.0f);
    c.terrain.layRoadDecks(c.roads);
    const SpanProfile& span = c.roads[0].spans[0];
    // Clearance 14 m: the ramps want 175 m, so the span grows to 10 m from each end.
    EXPECT_TRUE(span.extended);
    // The drawn ends are kept beside the widened ones, so they are still known after from and to
    // have moved.
    EXPECT_FLOAT_EQ(span.authoredFrom, 120.0f);
    EXPECT_FLOAT_EQ(span.authoredTo, 160.0f);
    EXPECT_FLOAT_EQ(span.from, 10.0f);
    EXPECT_NEAR(span.to, 270.0f, 0.01f);
    // The span is 260 m long, and two ramps of 122 m leave 16 m between them. They are shorter
    // than the 175 m wanted, yet the raise keeps its full 14 m.
    EXPECT_NEAR(span.boatRaiseLength, 122.0f, 0.01f);
    EXPECT_FLOAT_EQ(span.boatRaise, 14.0f);
    // World x = 150 m is arc 140. The terrain's surface there must agree with the height the span
    // itself computes.
    EXPECT_NEAR(c.terrain.heightAt(150.0f, 40.0f), span.heightAt(140.0f), 0.01f);
    EXPECT_TRUE(c.terrain.isOnDeck(150.0f, 40.0f));
}

TEST(RoadDecks, LayingTwiceEqualsLayingOnce) {
    // Deck 2 m is the case that gets widened and raised, deck 30 m the one that is left as drawn.
    for (const float deck : {2.0f, 30.0f}) {
        RiverCrossing once(deck);
        once.terrain.layRoadDecks(once.roads);
        RiverCrossing twice(deck);
        twice.terrain.layRoadDecks(twice.roads);
        // The second laying gets the spans the first one already changed, not fresh ones. If it
        // took the widened ends or the raise as its input, the values below would drift, so they
        // are compared exactly.
        twice.terrain.clearDecks();
        twice.terrain.layRoadDecks(twice.roads);
        const SpanProfile& a = once.roads[0].spans[0];
        const SpanProfile& b = twice.roads[0].spans[0];
        EXPECT_EQ(a.from, b.from) << deck;
        EXPECT_EQ(a.to, b.to) << deck;
        EXPECT_EQ(a.deckFrom, b.deckFrom) << deck;
        EXPECT_EQ(a.deckTo, b.deckTo) << deck;
        EXPECT_EQ(a.boatRaise, b.boatRaise) << deck;
        EXPECT_EQ(a.boatRaiseLength, b.boatRaiseLength) << deck;
        EXPECT_EQ(a.extended, b.extended) << deck;
        EXPECT_EQ(once.terrain.surfaceHeights, twice.terrain.surfaceHeights) << deck;
        EXPECT_EQ(once.terrain.deckMask, twice.terrain.deckMask) << deck;
        EXPECT_EQ(once.terrain.deckEdge, twice.terrain.deckEdge) << deck;
    }
}

TEST(RoadDecks, HighBridgesDrySpansAndFallenSpans) {
    RiverCrossing high(30.0f);  // already far above the water: no ramps, not widened
    high.terrain.layRoadDecks(high.roads);
    EXPECT_FALSE(high.roads[0].spans[0].extended);
    // Over water a span that needs no raise has length 1 and raise 0, while a dry span has length
    // 0. The length alone therefore tells the two apart.
    EXPECT_FLOAT_EQ(high.roads[0].spans[0].boatRaiseLength, 1.0f);
    EXPECT_FLOAT_EQ(high.roads[0].spans[0].boatRaise, 0.0f);

    RiverCrossing dry(5.0f);
    // Arcs 20 to 100 are x = 30 m to 110 m, which ends 30 m short of the river.
    dry.roads[0].spans[0].from = 20.0f, dry.roads[0].spans[0].to = 100.0f;
    dry.terrain.layRoadDecks(dry.roads);
    EXPECT_FALSE(dry.roads[0].spans[0].extended);
    EXPECT_FLOAT_EQ(dry.roads[0].spans[0].boatRaiseLength, 0.0f);
    EXPECT_TRUE(dry.terrain.isOnDeck(70.0f, 40.0f));

    RiverCrossing fallen(2.0f);
    // The river span is marked while it is still at index 0. The insertion below moves it to index
    // 1 and keeps the spans in order along the road.
    fallen.roads[0].spans[0].down = true;
    SpanProfile other;
    other.from = 20.0f, other.to = 60.0f, other.deckFrom = 5.0f, other.deckTo = 5.0f;
    fallen.roads[0].spans.insert(fallen.roads[0].spans.begin(), other);
    fallen.terrain.layRoadDecks(fallen.roads);
    EXPECT_FALSE(fallen.terrain.isOnDeck(150.0f, 40.0f));
    EXPECT_TRUE(fallen.terrain.isOnDeck(50.0f, 40.0f));
}

}  // namespace
}  // namespace bkn
