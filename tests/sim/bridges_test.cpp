#include "sim_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace bkn {
namespace {

RoadPath straightRoad(RoadKind kind, SpanProfile span, BridgeMaterial material = BridgeMaterial::Stone,
                      bool fixed = false) {
    RoadPath road;
    road.kind     = kind;
    road.material = material;
    road.fixed    = fixed;
    road.points   = {{0.0f, 64.0f}, {120.0f, 64.0f}};
    road.spans    = {span};
    return road;
}

TEST(Bridges, EachRaisedSpanBecomesABridgeWithItsDeckLineAndEnds) {
    struct Case {
        const char*    name;
        RoadKind       kind;
        BridgeMaterial material;
        bool           fixed;
        float          from, to;
        size_t         deckPoints;
        float          firstX, lastX, endAX, endBX;
        float          hitPoints;
        bool           indestructible;
    };
    const Case cases[] = {
        {"10 m span: three steps", RoadKind::Country, BridgeMaterial::Timber, false, 20.0f, 30.0f, 4, 20.0f, 30.0f, 14.0f,
         36.0f, 500.0f, false},
        {"3 m span: its two ends", RoadKind::Country, BridgeMaterial::Steel, false, 40.0f, 43.0f, 2, 40.0f, 43.0f, 34.0f,
         49.0f, 1000.0f, false},
        {"6 m span: two steps", RoadKind::Country, BridgeMaterial::Stone, false, 20.0f, 26.0f, 3, 20.0f, 26.0f, 14.0f,
         32.0f, 1500.0f, false},
        {"a start before the road is held to its first point", RoadKind::Country, BridgeMaterial::Stone, false, -20.0f,
         10.0f, 9, 0.0f, 10.0f, 0.0f, 16.0f, 1500.0f, false},
        {"an end past the road is held to its last point", RoadKind::Street, BridgeMaterial::Concrete, false, 110.0f,
         140.0f, 9, 110.0f, 120.0f, 104.0f, 120.0f, 1200.0f, false},
        {"railway bridges cannot be destroyed", RoadKind::Rail, BridgeMaterial::Stone, false, 20.0f, 30.0f, 4, 20.0f,
         30.0f, 14.0f, 36.0f, 1500.0f, true},
        {"nor can those of Fixed roads", RoadKind::Country, BridgeMaterial::Stone, true, 20.0f, 30.0f, 4, 20.0f, 30.0f,
         14.0f, 36.0f, 1500.0f, true},
    };
    for (const Case& c : cases) {
        test::SimWorld sw;
        MatchWorld&    w = *sw.world;
        w.roads = {straightRoad(c.kind, {.from = c.from, .to = c.to, .deckFrom = 5.0f, .deckTo = 5.0f, .level = true},
                                c.material, c.fixed)};
        w.buildBridges();
        const BridgeState* state = w.registry.ctx().find<BridgeState>();
        ASSERT_NE(state, nullptr) << c.name;
        ASSERT_EQ(state->bridges.size(), 1u) << c.name;
        const Bridge& b = state->bridges[0];
        EXPECT_EQ(b.road, 0) << c.name;
        EXPECT_EQ(b.span, 0) << c.name;
        ASSERT_EQ(b.deck.size(), c.deckPoints) << c.name;
        EXPECT_NEAR(b.deck.front().x, c.firstX, 0.001f) << c.name;
        EXPECT_NEAR(b.deck.back().x, c.lastX, 0.001f) << c.name;
        for (const glm::vec3& p : b.deck) {
            EXPECT_NEAR(p.z, 64.0f, 0.001f) << c.name;
            EXPECT_NEAR(p.y, 5.0f, 0.001f) << c.name;
        }
        EXPECT_NEAR(b.endA.x, c.endAX, 0.001f) << c.name;
        EXPECT_NEAR(b.endB.x, c.endBX, 0.001f) << c.name;
        EXPECT_FLOAT_EQ(b.halfWidth, w.roads[0].halfWidth() + 1.4f) << c.name;
        EXPECT_EQ(b.hitPoints, c.hitPoints) << c.name;
        EXPECT_EQ(b.maxHitPoints, c.hitPoints) << c.name;
        EXPECT_EQ(b.indestructible, c.indestructible) << c.name;
        EXPECT_FALSE(b.down) << c.name;
    }
}

// Spans the map reader turns away, made in code: every length is checked as a
// float before it counts deck steps, and the deck stays on its road and small.
TEST(Bridges, ASpanOfNoSensibleLengthGivesASmallDeckOnItsRoad) {
    constexpr float kNaN  = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInf  = std::numeric_limits<float>::infinity();
    constexpr float kHuge = std::numeric_limits<float>::max();
    struct Case {
        const char* name;
        float       from, to;
        size_t      deckPoints;  // 0: any count that fits the bound
        bool        finiteDeck;
    };
    const Case cases[] = {
        {"a NaN end", 20.0f, kNaN, 2, false},
        {"a NaN start", kNaN, 30.0f, 2, false},
        {"an end 1e30 m along", 20.0f, 1e30f, 0, true},
        {"the largest float as its end", 20.0f, kHuge, 0, true},
        {"a start 1e30 m before the road", -1e30f, 30.0f, 0, true},
        {"an infinite end", 20.0f, kInf, 0, false},
    };
    const auto onRoad = [](glm::vec2 p) { return p.x >= 0.0f && p.x <= 120.0f && p.y == 64.0f; };
    for (const Case& c : cases) {
        test::SimWorld sw;
        MatchWorld&    w = *sw.world;
        w.roads = {straightRoad(RoadKind::Country, {.from = c.from, .to = c.to, .deckFrom = 5.0f, .deckTo = 5.0f,
                                                    .level = true})};
        w.buildBridges();
        const BridgeState& state = w.registry.ctx().get<BridgeState>();
        ASSERT_EQ(state.bridges.size(), 1u) << c.name;
        const Bridge& b = state.bridges[0];
        ASSERT_GE(b.deck.size(), 2u) << c.name;
        if (c.deckPoints > 0) {
            EXPECT_EQ(b.deck.size(), c.deckPoints) << c.name;
        }
        EXPECT_LE(b.deck.size() * sizeof(glm::vec3), size_t(1) << 20) << c.name;
        for (const glm::vec3& p : b.deck) {
            if (!c.finiteDeck) break;
            ASSERT_TRUE(onRoad({p.x, p.z})) << c.name << ": " << p.x << " " << p.z;
            ASSERT_NEAR(p.y, 5.0f, 0.001f) << c.name;
        }
        EXPECT_TRUE(onRoad(b.endA)) << c.name << ": " << b.endA.x << " " << b.endA.y;
        EXPECT_TRUE(onRoad(b.endB)) << c.name << ": " << b.endB.x << " " << b.endB.y;
    }
}

TEST(Bridges, RoadOrderThenSpanOrderAndTheArmourOfTheRules) {
    test::SimWorld sw;
    sw.rules.armors.findOrAdd("Bridge");
    MatchWorld& w = *sw.world;
    RoadPath    plain;
    plain.points = {{0.0f, 10.0f}, {120.0f, 10.0f}};
    RoadPath two = straightRoad(RoadKind::Country, {.from = 60.0f, .to = 70.0f});
    two.spans.insert(two.spans.begin(), SpanProfile{.from = 10.0f, .to = 20.0f});
    w.roads = {plain, two, straightRoad(RoadKind::Track, {.from = 5.0f, .to = 9.0f})};
    w.buildBridges();
    const BridgeState& state = w.registry.ctx().get<BridgeState>();
    ASSERT_EQ(state.bridges.size(), 3u);
    EXPECT_EQ(state.bridges[0].road, 1);
    EXPECT_EQ(state.bridges[0].span, 0);
    EXPECT_EQ(state.bridges[1].road, 1);
    EXPECT_EQ(state.bridges[1].span, 1);
    EXPECT_EQ(state.bridges[2].road, 2);
    EXPECT_EQ(state.armor, sw.rules.findArmor("Bridge"));
}

TEST(Bridges, DeckDistanceTakesTheNearestSegmentOfTheDeckLine) {
    struct Case {
        const char*            name;
        std::vector<glm::vec3> deck;
        float                  x, z;
        float                  distance, height;
    };
    const std::vector<glm::vec3> bent = {{0.0f, 2.0f, 0.0f}, {10.0f, 4.0f, 0.0f}, {10.0f, 6.0f, 10.0f}};
    const Case cases[] = {
        {"beside the middle of the first segment", bent, 5.0f, 3.0f, 3.0f, 3.0f},
        {"before the start: from the first point", bent, -4.0f, 3.0f, 5.0f, 2.0f},
        {"past the end: from the last point", bent, 13.0f, 14.0f, 5.0f, 6.0f},
        {"nearer the second segment", bent, 12.0f, 2.0f, 2.0f, 4.4f},
        {"a deck doubling back: the first of equals", {{0.0f, 2.0f, 0.0f}, {10.0f, 4.0f, 0.0f}, {0.0f, 8.0f, 0.0f}},
         5.0f, 3.0f, 3.0f, 3.0f},
        {"a segment of no length", {{5.0f, 3.0f, 5.0f}, {5.0f, 3.0f, 5.0f}}, 8.0f, 9.0f, 5.0f, 3.0f},
        {"one point: nowhere near, at its height", {{1.0f, 7.0f, 1.0f}}, 1.0f, 1.0f, 1e30f, 7.0f},
        {"no points", {}, 1.0f, 1.0f, 1e30f, 0.0f},
    };
    for (const Case& c : cases) {
        Bridge bridge;
        bridge.deck                      = c.deck;
        const Bridge::DeckDistance found = bridge.deckDistance(c.x, c.z);
        EXPECT_FLOAT_EQ(found.distance, c.distance) << c.name;
        EXPECT_FLOAT_EQ(found.height, c.height) << c.name;
    }
}

// A deck at 5 m along z = 0, 4 m either side of its line.
TEST(Bridges, DistanceToDeckTreatsItAsASlab1_5MUpAndDown) {
    struct Case {
        const char* name;
        float       x, y, z;
        float       distance;
    };
    const Case cases[] = {
        {"1.5 m above, within its width", 5.0f, 6.5f, 2.0f, 0.0f},
        {"1.5 m below its line", 5.0f, 3.5f, 0.0f, 0.0f},
        {"2 m above", 5.0f, 7.0f, 0.0f, 0.5f},
        {"3 m beside its edge", 5.0f, 5.0f, 7.0f, 3.0f},
        {"3 m beside and 2 m above the slab", 5.0f, 8.5f, 7.0f, std::sqrt(13.0f)},
    };
    Bridge bridge;
    bridge.deck      = {{0.0f, 5.0f, 0.0f}, {20.0f, 5.0f, 0.0f}};
    bridge.halfWidth = 4.0f;
    for (const Case& c : cases) EXPECT_FLOAT_EQ(bridge.distanceToDeck(c.x, c.y, c.z), c.distance) << c.name;
}

// A timber bridge of 500 hit points, its deck at 5 m along z = 0 with 4 m half
// width; impacts of Damage 100 at z beside its line.
TEST(Bridges, ApplyDamageSharesByDistanceThroughArmourAndFallsOnce) {
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        float       z;
        float       radius;
        bool        superweapon;
        int32_t     damageType;
        bool        down, indestructible;
        int32_t     impacts;
        float       hitPoints;
        size_t      fallen;
    };
    const Case cases[] = {
        {"0.2 m from the slab: full", 4.2f, 2.3f, false, -1, false, false, 1, 400.0f, 0},
        {"0.5 m from the slab: half", 4.5f, 2.3f, false, -1, false, false, 1, 450.0f, 0},
        {"0.5 m from the slab, beyond the radius", 4.5f, 0.4f, false, -1, false, false, 1, 500.0f, 0},
        {"superweapon at half its radius", 14.0f, 20.0f, true, -1, false, false, 1, 437.5f, 0},
        {"superweapon of radius 0 on the deck", 0.0f, 0.0f, true, -1, false, false, 1, 400.0f, 0},
        {"through armour of 0.5", 0.0f, 2.3f, false, 0, false, false, 1, 450.0f, 0},
        {"a damage type past the armour's list", 0.0f, 2.3f, false, 1, false, false, 1, 400.0f, 0},
        {"a bridge already down", 0.0f, 2.3f, false, -1, true, false, 1, 500.0f, 0},
        {"an indestructible bridge", 0.0f, 2.3f, false, -1, false, true, 1, 500.0f, 0},
        {"five hits bring it down", 0.0f, 2.3f, false, -1, false, false, 5, 0.0f, 1},
        {"a sixth finds it at 0", 0.0f, 2.3f, false, -1, false, false, 6, 0.0f, 1},
        {"an impact at no number", kNaN, 2.3f, false, -1, false, false, 1, 500.0f, 0},
    };
    ArmorDef armour;
    armour.multipliers = {0.5f};
    for (const Case& c : cases) {
        BridgeState state;
        Bridge      bridge;
        bridge.deck      = {{0.0f, 5.0f, 0.0f}, {20.0f, 5.0f, 0.0f}};
        bridge.halfWidth = 4.0f;
        bridge.hitPoints = bridge.maxHitPoints = 500.0f;
        bridge.down           = c.down;
        bridge.indestructible = c.indestructible;
        state.bridges         = {bridge};
        state.armor           = c.damageType >= 0 ? &armour : nullptr;
        for (int32_t i = 0; i < c.impacts; ++i)
            state.applyDamage(10.0f, 5.0f, c.z, c.radius, 100.0f, c.damageType, c.superweapon);
        EXPECT_FLOAT_EQ(state.bridges[0].hitPoints, c.hitPoints) << c.name;
        EXPECT_EQ(state.fallen.size(), c.fallen) << c.name;
    }
}

}  // namespace
}  // namespace bkn
