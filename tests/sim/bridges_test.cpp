/*
 * Checks how road spans become bridges and what happens to them afterwards: distances to the deck,
 * damage, proxies to aim at, falls, reopenings and events. buildBridges turns the roads' spans
 * into the Bridge list of the BridgeState; damage lowers the hit points there and queues a bridge
 * that reaches 0 in fallen. updateBridges then works through fallen and reopened and brings the
 * bridge, its road span, the terrain, nearby paths, the proxy and the events into line. Tests of
 * geometry and damage fill a Bridge by hand, while those of proxies and falls use BridgeScene,
 * which lays the terrain and grid before the bridges.
 */
#include "sim_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace bkn {
namespace {

// The road runs from x = 0 to 120, so a distance along it equals x and a span's from and to can be
// read as x positions.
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

// The point counts fit steps of at most 4 m: a 10 m span has three steps and four points, a 6 m
// span two steps, a 3 m span one. Ends A and B lie 6 m before and after the deck but are held to
// the road, so a deck from 20 to 30 has them at 14 and 36, and one starting at 0 has endA at 0.
TEST(Bridges, EachRaisedSpanBecomesABridgeWithItsDeckLineAndEnds) {
    struct Case {
        const char*    name;
        RoadKind       kind;
        BridgeMaterial material;
        bool           fixed;
        float          from, to;
        // The steps are counted before the span is held to the road: -20 to 10 is 30 m and gives
        // nine points, though the deck covers only 10 m.
        size_t         deckPoints;
        float          firstX, lastX, endAX, endBX;
        // Follows the material: timber 500, steel 1000, concrete 1200, stone 1500. Bridges that
        // cannot be destroyed have hit points as well.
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
        // These two checks end the test on failure, since the lines after them read through the
        // pointer and index the list.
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
        // The deck reaches 1.4 m past the road on either side.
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
        // False where the deck may hold points that are no finite numbers; then only its size and
        // the two ends are checked.
        bool        finiteDeck;
    };
    // A NaN at either end gives the shortest deck, of two points. The very long spans are finite,
    // yet their step count would not fit an integer, and C++ leaves such a conversion from float
    // undefined.
    const Case cases[] = {
        {"a NaN end", 20.0f, kNaN, 2, false},
        {"a NaN start", kNaN, 30.0f, 2, false},
        {"an end 1e30 m along", 20.0f, 1e30f, 0, true},
        {"the largest float as its end", 20.0f, kHuge, 0, true},
        {"a start 1e30 m before the road", -1e30f, 30.0f, 0, true},
        {"an infinite end", 20.0f, kInf, 0, false},
    };
    // Comparisons with NaN are false, so this also rejects a point that is no number.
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
        // 1 MiB holds about 87,000 points of three floats; it is a bound on memory, not an
        // expected size.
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

// Commands, jobs and proxies name a bridge by its index in this list, so the order must be fixed.
// Road 0 has no span and gets no bridge, which is why the list starts with road 1.
TEST(Bridges, RoadOrderThenSpanOrderAndTheArmourOfTheRules) {
    test::SimWorld sw;
    // Added before buildBridges, which sets the state's armor from the rules.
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

// The distance is measured in x and z alone, and the height is read off the segment at the nearest
// point. From (12, 2) the second segment is 2 m away and the first about 2.8 m; the nearest point
// lies a fifth along the second, so the height is 4 + 0.2 * 2 = 4.4.
TEST(Bridges, DeckDistanceTakesTheNearestSegmentOfTheDeckLine) {
    struct Case {
        const char*            name;
        std::vector<glm::vec3> deck;
        float                  x, z;
        float                  distance, height;
    };
    const std::vector<glm::vec3> bent = {{0.0f, 2.0f, 0.0f}, {10.0f, 4.0f, 0.0f}, {10.0f, 6.0f, 10.0f}};
    // Where the deck doubles back, both segments are 3 m away and the first gives the height 3,
    // not 6. A segment of no length acts as a point, so its length must not be divided by. With
    // fewer than two points there is no segment, and the distance of 1e30 reads as out of reach.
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
        // With -1 the state has no armour. 0 picks the multiplier 0.5, and 1 lies past the list of
        // one entry and leaves the damage whole.
        int32_t     damageType;
        bool        down, indestructible;
        int32_t     impacts;
        float       hitPoints;
        size_t      fallen;
    };
    // A superweapon of radius 0 on the deck does full damage, where a share of 0 / 0 would be NaN.
    // Five hits of 100 use up the 500 hit points and queue the bridge; a sixth must not queue it
    // again. An impact at NaN leaves the hit points as they were.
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
        // The list holds a copy, so results have to be read from state.bridges and not from the
        // local bridge.
        state.bridges         = {bridge};
        state.armor           = c.damageType >= 0 ? &armour : nullptr;
        // The impacts lie at the deck's height and within its length, so z alone sets their
        // distance from the slab.
        for (int32_t i = 0; i < c.impacts; ++i)
            state.applyDamage(10.0f, 5.0f, c.z, c.radius, 100.0f, c.damageType, c.superweapon);
        EXPECT_FLOAT_EQ(state.bridges[0].hitPoints, c.hitPoints) << c.name;
        EXPECT_EQ(state.fallen.size(), c.fallen) << c.name;
    }
}

// ---------------------------------------------------------------------------
// Proxies and the nearest bridge
// ---------------------------------------------------------------------------

// A 40 m bridge at 3 m over flat ground 1 m high, along z = 64 from x = 40 to 80,
// its deck laid in the terrain and the navigation grid built over it.
struct BridgeScene {
    // Declared before w and r, which are bound through it.
    test::SimWorld sw;
    MatchWorld&    w = *sw.world;
    Registry&      r = w.registry;

    explicit BridgeScene(RoadKind kind = RoadKind::Country, bool fixed = false, SpanProfile span = {}) {
        // An end of 0 means that no span was passed, so the 40 m one is used.
        if (span.to == 0.0f) span = {.from = 40.0f, .to = 80.0f, .deckFrom = 3.0f, .deckTo = 3.0f, .level = true};
        w.roads = {straightRoad(kind, span, BridgeMaterial::Steel, fixed)};
        w.terrain.layRoadDecks(w.roads);
        w.navGrid.build(w.terrain, {});
        w.buildBridges();
    }
    BridgeState& state() { return r.ctx().get<BridgeState>(); }
    Bridge&      bridge() { return state().bridges[0]; }
    // Makes an entity with a place and 100 health but nothing that says what it is; the tests add
    // Unit, Building, Path or another component as they need.
    Entity       thing(glm::vec3 at) {
        const Entity e = r.create();
        r.emplace<Transform>(e, at.x, at.y, at.z, 0.0f);
        r.emplace<Health>(e, 100.0f, 100.0f);
        return e;
    }
};

// The proxy is an entity that attack orders can aim at in place of the bridge. bridgeTargetFor
// makes it on the first request and gives kNullEntity for an index outside the list and for a
// bridge that is down or cannot be destroyed.
TEST(Bridges, TheProxyStandsForAStandingDestructibleBridgeOnly) {
    struct Case {
        const char* name;
        RoadKind    kind;
        bool        fixed, down;
        int32_t     index;
        bool        proxy;
    };
    const Case cases[] = {
        {"a standing country bridge", RoadKind::Country, false, false, 0, true},
        {"a negative index", RoadKind::Country, false, false, -1, false},
        {"an index past the list", RoadKind::Country, false, false, 1, false},
        {"a fallen bridge", RoadKind::Country, false, true, 0, false},
        {"a railway bridge", RoadKind::Rail, false, false, 0, false},
        {"a bridge of a Fixed road", RoadKind::Country, true, false, 0, false},
    };
    for (const Case& c : cases) {
        BridgeScene sc(c.kind, c.fixed);
        sc.bridge().down      = c.down;
        // Differs from the 1000 of a steel bridge, so the checks below can tell current hit points
        // from the maximum.
        sc.bridge().hitPoints = 640.0f;
        const Entity proxy    = sc.w.bridgeTargetFor(c.index);
        ASSERT_EQ(proxy != kNullEntity, c.proxy) << c.name;
        if (!c.proxy) {
            // A refused request must not leave an entity behind.
            EXPECT_EQ(sc.r.view<BridgeTarget>().entities().size(), 0u) << c.name;
            continue;
        }
        const Bridge&    b      = sc.bridge();
        // The 40 m deck has 11 points, so this is index 5 at x = 60. The proxy sits 0.5 m below
        // it, at 2.5 m.
        const glm::vec3& middle = b.deck[b.deck.size() / 2];
        const Transform& t      = sc.r.get<Transform>(proxy);
        EXPECT_FLOAT_EQ(t.x, middle.x) << c.name;
        EXPECT_FLOAT_EQ(t.y, middle.y - 0.5f) << c.name;
        EXPECT_FLOAT_EQ(t.z, middle.z) << c.name;
        EXPECT_EQ(t.yaw, 0.0f) << c.name;
        EXPECT_EQ(sc.r.get<Health>(proxy).hp, 640.0f) << c.name;
        EXPECT_EQ(sc.r.get<Health>(proxy).maxHp, 1000.0f) << c.name;
        EXPECT_EQ(sc.r.get<Body>(proxy).radius, b.halfWidth) << c.name;
        EXPECT_EQ(sc.r.get<Body>(proxy).height, 2.0f) << c.name;
        EXPECT_EQ(sc.r.get<BridgeTarget>(proxy).bridge, 0) << c.name;
        EXPECT_FALSE(sc.r.allOf<Owner>(proxy)) << c.name;
        // A second request finds the first proxy, so attackers of one bridge share one target.
        EXPECT_EQ(sc.w.bridgeTargetFor(c.index), proxy) << c.name << ": made once";
        EXPECT_EQ(sc.r.view<BridgeTarget>().entities().size(), 1u) << c.name;
    }
}

// The bridge holds the real hit points and the proxy mirrors them: the update overwrites 999 with
// 250, and a NaN arrives as 0. Damage written to the proxy's health alone would therefore be lost
// at the next update.
TEST(Bridges, TheProxyFollowsItsBridgeAndGoesWithIt) {
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    BridgeScene     sc;
    const Entity    proxy = sc.w.bridgeTargetFor(0);
    ASSERT_NE(proxy, kNullEntity);
    // The proxy's own health is set back to the bridge's at each update.
    sc.r.get<Health>(proxy).hp = 999.0f;
    sc.bridge().hitPoints      = 250.0f;
    sc.w.updateBridges();
    EXPECT_EQ(sc.r.get<Health>(proxy).hp, 250.0f);
    sc.bridge().hitPoints = kNaN;
    sc.w.updateBridges();
    EXPECT_EQ(sc.r.get<Health>(proxy).hp, 0.0f) << "no NaN in a health";
    // A proxy naming no bridge is left as it is.
    const Entity stray = sc.thing({10.0f, 1.0f, 10.0f});
    // The scene has bridge 0 alone, so 7 is outside the list. Updates must neither write this
    // entity's health nor remove it when bridge 0 falls.
    sc.r.emplace<BridgeTarget>(stray, 7);
    sc.bridge().hitPoints = 250.0f;
    sc.w.updateBridges();
    EXPECT_EQ(sc.r.get<Health>(stray).hp, 100.0f);

    sc.state().fallen.push_back(0);
    sc.w.updateBridges();
    // The proxy is destroyed in the update that fells its bridge, so an entity handle kept from
    // before has to be checked with valid.
    EXPECT_FALSE(sc.r.valid(proxy));
    EXPECT_TRUE(sc.r.valid(stray));
    EXPECT_EQ(sc.w.bridgeTargetFor(0), kNullEntity);
}

// buildBridges has not run here, so the context holds no BridgeState. The calls must cope with
// that and must not create an empty one.
TEST(Bridges, WithoutBridgeStateThereIsNoProxyAndNothingToUpdate) {
    test::SimWorld sw;
    MatchWorld&    w = *sw.world;
    EXPECT_EQ(w.bridgeTargetFor(0), kNullEntity);
    w.updateBridges();
    w.updateBridgeWork(kTickSeconds);
    EXPECT_FALSE(w.registry.ctx().contains<BridgeState>());
    EXPECT_TRUE(w.events.empty());
}

// Two decks 10 m apart along x = 0..20: 4 m half width at z = 0, and a fallen
// one of 2 m half width at z = 10.
TEST(Bridges, NearestBridgeTakesTheNearestDeckWithinItsWidthAndTheMargin) {
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        float       x, z, margin;
        int32_t     expected;
    };
    // A NaN in the point or in the margin finds no bridge, even where the point lies on a deck's
    // line.
    const Case cases[] = {
        {"on the first deck's width", 10.0f, 1.0f, 0.0f, 0},
        {"on the fallen deck's width", 10.0f, 8.0f, 0.0f, 1},
        {"between them, beyond both widths", 10.0f, 6.0f, 0.0f, -1},
        {"a margin brings both in: the nearer wins", 10.0f, 6.0f, 2.5f, 1},
        {"equally near both: the first", 10.0f, 5.0f, 10.0f, 0},
        {"past the deck's end", 30.0f, 0.0f, 0.0f, -1},
        {"a negative margin narrows the width", 10.0f, 3.0f, -2.0f, -1},
        {"a point at no number", kNaN, 0.0f, 0.0f, -1},
        {"a margin of no number", 10.0f, 0.0f, kNaN, -1},
    };
    BridgeState state;
    Bridge      wide, fallen;
    wide.deck        = {{0.0f, 5.0f, 0.0f}, {20.0f, 5.0f, 0.0f}};
    wide.halfWidth   = 4.0f;
    fallen.deck      = {{0.0f, 5.0f, 10.0f}, {20.0f, 5.0f, 10.0f}};
    fallen.halfWidth = 2.0f;
    fallen.down      = true;
    state.bridges    = {wide, fallen};
    for (const Case& c : cases) EXPECT_EQ(state.nearestBridge(c.x, c.z, c.margin), c.expected) << c.name;
    EXPECT_EQ(BridgeState{}.nearestBridge(0.0f, 0.0f, 100.0f), -1) << "no bridges";
}

// ---------------------------------------------------------------------------
// Falls and reopenings
// ---------------------------------------------------------------------------

// The deck at 3 m, the ground at 1 m: what stands on the slab and more than
// 1 m above the ground falls with it.
TEST(Bridges, AFallKillsWhatStandsOnTheDeckButNotWhatIsUnderItOrBuilt) {
    enum class Kind { Unit, Structure, Shot, Proxy };
    struct Case {
        const char* name;
        Kind        kind;
        float       y, z;  // at x = 60, the deck's middle
        bool        dies;
    };
    BridgeScene sc;
    const float edge    = 64.0f + sc.bridge().halfWidth;
    const Case  cases[] = {
        {"a unit on the deck", Kind::Unit, 3.0f, 64.0f, true},
        {"a unit 1.1 m above the ground under it", Kind::Unit, 2.1f, 64.0f, true},
        {"a unit 0.5 m above the ground under it", Kind::Unit, 1.5f, 64.0f, false},
        {"a unit 0.4 m past the deck's edge", Kind::Unit, 3.0f, edge + 0.4f, true},
        {"a unit 1 m past the deck's edge", Kind::Unit, 3.0f, edge + 1.0f, false},
        {"a helicopter 2.2 m above the deck", Kind::Unit, 5.2f, 64.0f, false},
        {"a structure on the deck", Kind::Structure, 3.0f, 64.0f, false},
        {"a shell over the deck", Kind::Shot, 3.0f, 64.0f, false},
    };
    // Kept in the order of cases, so that results are matched by index after the one fall they
    // share.
    std::vector<Entity> things;
    for (const Case& c : cases) {
        const Entity e = sc.thing({60.0f, c.y, c.z});
        // The component decides the outcome: of things at the same spot on the deck the unit dies,
        // while the building and the projectile are spared.
        switch (c.kind) {
        case Kind::Unit: sc.r.emplace<Unit>(e); break;
        case Kind::Structure: sc.r.emplace<Building>(e); break;
        case Kind::Shot: sc.r.emplace<Projectile>(e); break;
        case Kind::Proxy: break;
        }
        things.push_back(e);
    }
    sc.state().fallen.push_back(0);
    sc.w.updateBridges();
    // The fall sets a unit's health to 0 and leaves the entity in place, so its Health can still
    // be read here.
    for (size_t i = 0; i < things.size(); ++i)
        EXPECT_EQ(sc.r.get<Health>(things[i]).hp, cases[i].dies ? 0.0f : 100.0f) << cases[i].name;
    EXPECT_TRUE(sc.bridge().down);
    EXPECT_EQ(sc.bridge().hitPoints, 0.0f);
}

TEST(Bridges, TheDeckLeavesTheGroundWhenItFallsAndComesBackTheSame) {
    BridgeScene                  sc;
    // A copy taken before the fall. The reopened deck must bring back exactly these heights, so
    // that falls and reopenings do not make the surface drift.
    const std::vector<float>     surface = sc.w.terrain.surfaceHeights;
    const std::vector<glm::vec3> deck    = sc.bridge().deck;
    for (const glm::vec3& p : deck) ASSERT_NEAR(sc.w.terrain.heightAt(p.x, p.z), 3.0f, 0.01f) << p.x;
    // Work on an unfinished job must not count toward the next one, so the fall and, further down,
    // the reopening both reset it.
    sc.bridge().workProgress = 0.5f;

    sc.state().fallen.push_back(0);
    sc.w.updateBridges();
    // The road's span has a down flag of its own, which must follow the bridge's.
    EXPECT_TRUE(sc.w.roads[0].spans[0].down);
    EXPECT_EQ(sc.bridge().workProgress, 0.0f);
    for (const glm::vec3& p : deck)
        EXPECT_FLOAT_EQ(sc.w.terrain.heightAt(p.x, p.z), sc.w.terrain.groundHeightAt(p.x, p.z)) << p.x;

    sc.bridge().workProgress = 0.5f;
    sc.state().reopened.push_back(0);
    sc.w.updateBridges();
    EXPECT_FALSE(sc.bridge().down);
    EXPECT_FALSE(sc.w.roads[0].spans[0].down);
    EXPECT_EQ(sc.bridge().hitPoints, sc.bridge().maxHitPoints);
    EXPECT_EQ(sc.bridge().workProgress, 0.0f);
    EXPECT_EQ(sc.w.terrain.surfaceHeights, surface);
}

// The changed box is the deck from x = 40 to 80 at z = 64, grown by its half
// width; a path with a waypoint strictly within 20 m of it, or whose route ahead
// passes that near, is dropped.
TEST(Bridges, PathsNearAFallenDeckArePlannedAgainAndOthersKept) {
    struct Case {
        const char*            name;
        glm::vec2              at;
        std::vector<glm::vec2> points;
        // Index of the waypoint headed for. One already passed still drops the path if it lies
        // near the deck, but a stretch already travelled does not: in the last case the way from
        // (60, 20) to (4, 110) crossed the box and the path is kept.
        uint64_t               next;
        bool                   dropped;
    };
    BridgeScene sc;
    // 4.8 m for a country road, so the box runs from x = 35.2 to 84.8 and from z = 59.2 to 68.8. A
    // waypoint at end + 19.5 = 104.3 is inside the 20 m, a start at 105.3 is outside.
    const float hw      = sc.bridge().halfWidth;
    const float end     = 80.0f + hw;
    const float side    = 64.0f - hw;
    const Case  cases[] = {
        {"a waypoint on the deck", {4.0f, 4.0f}, {{60.0f, 64.0f}, {4.0f, 120.0f}}, 0, true},
        {"a waypoint 19.5 m past the deck's end", {124.0f, 64.0f}, {{end + 19.5f, 64.0f}}, 0, true},
        {"heading away from 20.5 m past its end", {end + 20.5f, 64.0f}, {{124.0f, 64.0f}}, 0, false},
        {"straight over the deck to a far waypoint", {60.0f, 20.0f}, {{60.0f, 120.0f}}, 0, true},
        {"over the deck between far waypoints", {4.0f, 4.0f}, {{60.0f, 20.0f}, {60.0f, 120.0f}}, 0, true},
        {"a waypoint passed near it", {4.0f, 120.0f}, {{60.0f, 64.0f}, {10.0f, 120.0f}}, 1, true},
        {"running along it 19.5 m beside", {4.0f, side - 19.5f}, {{124.0f, side - 19.5f}}, 0, true},
        {"running along it 20.5 m beside", {4.0f, side - 20.5f}, {{124.0f, side - 20.5f}}, 0, false},
        {"far from it", {4.0f, 4.0f}, {{10.0f, 10.0f}, {4.0f, 120.0f}}, 0, false},
        {"its route passed the deck already", {4.0f, 120.0f}, {{60.0f, 20.0f}, {4.0f, 110.0f}}, 1, false},
    };
    std::vector<Entity> movers;
    for (const Case& c : cases) {
        // Points on the map are pairs of x and z, so at.y becomes the third coordinate.
        const Entity e = sc.thing({c.at.x, 1.0f, c.at.y});
        sc.r.emplace<Path>(e, Path{.points = c.points, .next = c.next});
        movers.push_back(e);
    }
    // Nothing changed: every path stays.
    sc.w.updateBridges();
    for (size_t i = 0; i < movers.size(); ++i) EXPECT_TRUE(sc.r.allOf<Path>(movers[i])) << cases[i].name;
    // Indices naming no bridge change nothing either.
    sc.state().fallen   = {-1, 1};
    sc.state().reopened = {5};
    sc.w.updateBridges();
    for (size_t i = 0; i < movers.size(); ++i) EXPECT_TRUE(sc.r.allOf<Path>(movers[i])) << cases[i].name;
    // Indices that name no bridge are removed from the lists as well, so they do not come up again
    // at the next update.
    EXPECT_TRUE(sc.state().fallen.empty());
    EXPECT_TRUE(sc.state().reopened.empty());

    sc.state().fallen = {0};
    sc.w.updateBridges();
    for (size_t i = 0; i < movers.size(); ++i)
        EXPECT_EQ(sc.r.allOf<Path>(movers[i]), !cases[i].dropped) << cases[i].name;
}

// An event comes from a change of state, not from a list entry: the second 0 finds the bridge
// already down and does nothing. Falls are handled before reopenings, so a bridge in both lists
// gives both events in that order and ends up standing.
TEST(Bridges, EachFallAndReopeningGivesOneEvent) {
    struct Case {
        const char*          name;
        bool                 downBefore;
        std::vector<int32_t> fallen, reopened;
        std::vector<int32_t> kinds;
        bool                 downAfter;
    };
    const Case cases[] = {
        {"an index twice in fallen", false, {0, 0}, {}, {EventBridgeDown}, true},
        {"an index twice in reopened", true, {}, {0, 0}, {EventBridgeOpen}, false},
        {"down and up in one update", false, {0}, {0}, {EventBridgeDown, EventBridgeOpen}, false},
        {"a fallen bridge listed as fallen", true, {0}, {}, {}, true},
        {"a standing bridge listed as reopened", false, {}, {0}, {}, false},
        {"indices naming no bridge", false, {-1, 1, 1 << 30}, {-5, 2}, {}, false},
    };
    for (const Case& c : cases) {
        BridgeScene sc;
        // Set on the bridge and on its span, so that the two agree before the update as they must
        // after it.
        sc.bridge().down                 = c.downBefore;
        sc.w.roads[0].spans[0].down      = c.downBefore;
        sc.state().fallen                = c.fallen;
        sc.state().reopened              = c.reopened;
        sc.w.updateBridges();
        std::vector<int32_t> kinds;
        for (const MatchEvent& e : sc.w.events) kinds.push_back(e.kind);
        EXPECT_EQ(kinds, c.kinds) << c.name;
        EXPECT_EQ(sc.bridge().down, c.downAfter) << c.name;
        EXPECT_EQ(sc.w.roads[0].spans[0].down, c.downAfter) << c.name;
        EXPECT_TRUE(sc.state().fallen.empty()) << c.name;
        EXPECT_TRUE(sc.state().reopened.empty()) << c.name;
    }
}

// A deck climbing from 2 m to 6 m over 40 m along x and bowing 0.6 m at its middle.
TEST(Bridges, ABridgeEventLiesAtTheDeckMiddleAlongItsLine) {
    BridgeScene sc(RoadKind::Country, false, {.from = 40.0f, .to = 80.0f, .deckFrom = 2.0f, .deckTo = 6.0f});
    // The middle point is index 5 of these 11, at x = 60. Its height is halfway from 2 to 6 plus
    // the bow, 4 + 0.6 = 4.6 m.
    ASSERT_EQ(sc.bridge().deck.size(), 11u);
    sc.state().fallen = {0, 0};
    sc.w.updateBridges();
    sc.state().reopened = {0};
    sc.w.updateBridges();
    ASSERT_EQ(sc.w.events.size(), 2u);
    // Length of the line from the first deck point to the last, about 40.2 m. Dividing (40, 4, 0)
    // by it gives the event's direction, which climbs with the deck.
    const float length = std::sqrt(40.0f * 40.0f + 4.0f * 4.0f);
    for (const MatchEvent& e : sc.w.events) {
        EXPECT_NEAR(e.position.x, 60.0f, 0.001f);
        EXPECT_NEAR(e.position.y, 4.6f, 0.001f);
        EXPECT_NEAR(e.position.z, 64.0f, 0.001f);
        EXPECT_NEAR(e.direction.x, 40.0f / length, 0.0001f);
        EXPECT_NEAR(e.direction.y, 4.0f / length, 0.0001f);
        EXPECT_NEAR(e.direction.z, 0.0f, 0.0001f);
        EXPECT_EQ(e.owner, -1);
        // The length is measured on the ground, 40 m, and not along the slope. size.y below is the
        // whole width, twice the half width of 4.8 m.
        EXPECT_NEAR(e.size.x, 40.0f, 0.001f);
        EXPECT_FLOAT_EQ(e.size.y, 2.0f * (3.4f + 1.4f));
        EXPECT_EQ(e.subject, 0);
    }
    EXPECT_EQ(sc.w.events[0].kind, EventBridgeDown);
    EXPECT_EQ(sc.w.events[1].kind, EventBridgeOpen);
}

// Scaling a vector of almost no length to 1 would give a random direction or NaN, so the event
// points along +x instead. The position is the point at index size / 2: the second of two, the
// first of one, and the origin when there is none.
TEST(Bridges, ABridgeEventOfADeckWithoutLengthPointsAlongX) {
    struct Case {
        const char*            name;
        std::vector<glm::vec3> deck;
        glm::vec3              position;
        float                  length;
    };
    const Case cases[] = {
        {"ends 0.0005 m apart", {{5.0f, 2.0f, 5.0f}, {5.0005f, 2.0f, 5.0f}}, {5.0005f, 2.0f, 5.0f}, 0.0005f},
        {"one point", {{5.0f, 2.0f, 5.0f}}, {5.0f, 2.0f, 5.0f}, 0.0f},
        {"no points", {}, {0.0f, 0.0f, 0.0f}, 0.0f},
    };
    for (const Case& c : cases) {
        test::SimWorld sw;
        Bridge         bridge;
        bridge.deck      = c.deck;
        bridge.halfWidth = 3.0f;
        // The bridge is in no list and the world has no BridgeState; the index 4 is merely passed
        // on as the event's subject.
        sw.world->pushBridgeEvent(bridge, 4, EventBridgeOpen);
        ASSERT_EQ(sw.world->events.size(), 1u) << c.name;
        const MatchEvent& e = sw.world->events[0];
        EXPECT_EQ(e.kind, EventBridgeOpen) << c.name;
        EXPECT_EQ(e.position, c.position) << c.name;
        EXPECT_EQ(e.direction, glm::vec3(1.0f, 0.0f, 0.0f)) << c.name;
        // The true length is reported even where the direction is the fallback.
        EXPECT_NEAR(e.size.x, c.length, 0.00001f) << c.name;
        EXPECT_EQ(e.size.y, 6.0f) << c.name;
        EXPECT_EQ(e.subject, 4) << c.name;
    }
}

}  // namespace
}  // namespace bkn
