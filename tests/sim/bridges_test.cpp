#include "sim_fixture.h"

#include <gtest/gtest.h>

#include <limits>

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

}  // namespace
}  // namespace bkn
