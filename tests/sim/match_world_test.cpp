/*
 * Puts a match world through small hand-set cases: its defaults, its start spots and alliances,
 * the seats of map units, and what a tick does to an immobile unit. Tests that need no units build
 * a bare MatchWorld from empty Rules, while those that spawn units take a SimWorld, which holds
 * rules and world together. Many cases use counts and seats far outside the eight there are,
 * because such numbers must be brought into range before they index a seat. Each case makes a
 * fresh world, so no state carries over to the next.
 */
#include "sim/match_world.h"

#include "sim_fixture.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace bkn {
namespace {

using test::SimWorld;

TEST(MatchWorld, FreshWorldHoldsItsDefaults) {
    Rules            rules;
    const MatchWorld w(rules);
    EXPECT_EQ(w.tickCount, 0u);
    EXPECT_EQ(w.playerCount, 2);
    // Each seat begins as a team of its own, and alliances() already agrees before
    // updateAlliances() has been called.
    EXPECT_EQ(w.fog.teamOf, (std::array<int8_t, 8>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(w.alliances(), (std::array<uint8_t, 8>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(w.starts[0], glm::vec2(60.0f, 60.0f));
    EXPECT_EQ(w.starts[1], glm::vec2(196.0f, 196.0f));
    // Only the first two starts have a default place, as many as the default player count.
    for (size_t i = 2; i < 8; ++i) EXPECT_EQ(w.starts[i], glm::vec2(0.0f)) << i;
    EXPECT_EQ(w.seatStart, (std::array<int32_t, 8>{-1, -1, -1, -1, -1, -1, -1, -1}));
    EXPECT_TRUE(w.events.empty());
    EXPECT_TRUE(w.pendingCommands.empty());
    EXPECT_TRUE(w.pings.empty());
    EXPECT_TRUE(w.levelsGround);
    EXPECT_TRUE(w.fogEnabled);
    EXPECT_TRUE(w.fog.enabled);
    EXPECT_TRUE(w.superweaponsAllowed);
    EXPECT_EQ(w.profiler, nullptr);
    EXPECT_EQ(w.recorder, nullptr);
    for (const SeatState& s : w.seats) {
        EXPECT_EQ(s.faction, nullptr);
        EXPECT_EQ(s.money, 0);
        EXPECT_EQ(s.incomeScale, 1.0f);
        EXPECT_EQ(s.team, -1);
        EXPECT_EQ(s.earned, 0);
    }
}

// The count comes from outside; it never reaches past the eight seats.
TEST(MatchWorld, StartSpotsGivePlayerCountSpotsWithinOneToEight) {
    struct Case {
        int32_t playerCount;
        size_t  spots;
    };
    // The count is clamped rather than refused: 0, -3 and INT_MIN give one spot, 9 and INT_MAX
    // give eight.
    const Case cases[] = {{2, 2}, {5, 5}, {8, 8}, {1, 1}, {0, 1}, {-3, 1}, {9, 8}, {INT_MAX, 8}, {INT_MIN, 1}};
    for (const Case& c : cases) {
        Rules      rules;
        MatchWorld w(rules);
        // A different x for each seat shows that the spots come back in seat order, starting with
        // seat 0.
        for (size_t i = 0; i < 8; ++i) w.starts[i] = glm::vec2(static_cast<float>(i), 1.0f);
        w.playerCount = c.playerCount;
        const auto spots = w.startSpots();
        ASSERT_EQ(spots.size(), c.spots) << c.playerCount;
        for (size_t i = 0; i < spots.size(); ++i) EXPECT_EQ(spots[i], glm::vec2(static_cast<float>(i), 1.0f));
        // The alliances and the tick read the count too.
        for (auto& seat : w.seats) seat.team = 4;
        // With all eight seats on team 4, those inside the count fold into group 0 and those past
        // it keep their own index. A count of 5 gives 0, 0, 0, 0, 0, 5, 6, 7.
        w.updateAlliances();
        w.tick(kTickSeconds);
        const auto groups = w.alliances();
        for (size_t i = 0; i < 8; ++i)
            EXPECT_EQ(groups[i], i < c.spots ? 0 : i) << "count " << c.playerCount << " seat " << i;
    }
}

TEST(MatchWorld, MapUnitsOfHostileAndOutOfRangePlayersLandOnSeatSeven) {
    struct Case {
        int32_t player;
        int32_t seat;
    };
    // Players 0 and 6 keep their seat; 7 itself and the numbers outside 0 to 7 share seat 7.
    const Case cases[] = {{-3, 7}, {-1, 7}, {7, 7}, {8, 7}, {INT_MAX, 7}, {0, 0}, {6, 6}};
    for (const Case& c : cases) {
        SimWorld s;
        test::addUnit(s.rules, "Tank");
        FactionDef& first = s.rules.factions.findOrAdd("First");
        FactionDef& last  = s.rules.factions.findOrAdd("Last");
        s.rules.factionOrder = {&first, &last};
        MatchWorld&  w = *s.world;
        // The line names the unit in lower case while the rules hold it as "Tank"; the entity must
        // still come out valid.
        const Entity e = w.spawnMapObjects(test::mapLine(c.player, "tank", true, 40.0f, 40.0f));
        ASSERT_TRUE(w.registry.valid(e)) << c.player;
        EXPECT_EQ(w.registry.get<Owner>(e).seat, c.seat) << c.player;
        // A unit landing on seat 7 also gives that seat the last faction of factionOrder; units of
        // other seats leave it without one.
        EXPECT_EQ(w.seats[7].faction, c.seat == 7 ? &last : nullptr) << c.player;
    }
}

TEST(MatchWorld, ImmobileMapUnitIsBackAtItsPoseAfterATick) {
    SimWorld s;
    test::addUnit(s.rules, "Tank");
    MatchWorld&  w = *s.world;
    MapUnit line     = test::mapLine(1, "Tank", true, 30.5f, 41.25f, 0.5f);
    line.immobile    = true;
    const Entity e   = w.spawnMapObjects(line);
    // A copy, not a reference: the component itself is overwritten below and the checks need the
    // pose as it was.
    const Transform placed = w.registry.get<Transform>(e);
    EXPECT_EQ(placed.x, 30.5f);
    EXPECT_EQ(placed.z, 41.25f);
    EXPECT_EQ(placed.yaw, 0.5f);
    // Position, height, turn, speed and orders are all upset first, so a check below fails if the
    // tick leaves its part alone.
    w.registry.get<Transform>(e) = Transform{50.0f, 9.0f, 12.0f, 2.0f};
    w.registry.get<Unit>(e).speed = 6.0f;
    w.registry.emplace<MoveOrder>(e);
    w.registry.emplace<Path>(e);
    w.tick(kTickSeconds);
    const Transform& t = w.registry.get<Transform>(e);
    EXPECT_EQ(t.x, placed.x);
    EXPECT_EQ(t.y, placed.y);
    EXPECT_EQ(t.z, placed.z);
    EXPECT_EQ(t.yaw, placed.yaw);
    EXPECT_EQ(w.registry.get<Unit>(e).speed, 0.0f);
    EXPECT_FALSE((w.registry.anyOf<MoveOrder, Path>(e)));
}

// Road lines leave their model among the props and a keep-clear square at its centre;
// the model is told from decor by standing on such a centre.
TEST(MatchWorld, APropIsARoadTilesModelWithinAHundredthOfAMetreOfATileCentre) {
    struct Case {
        const char* name;
        float       dx, dz;  // from the second tile's centre
        bool        roadTile;
    };
    // The distance is measured straight, not per axis: 0.008 m on both axes is out although each
    // alone is under 0.01 m.
    const Case cases[] = {
        {"on the centre", 0.0f, 0.0f, true},
        {"0.009 m along x", 0.009f, 0.0f, true},
        {"0.006 m along both axes: 0.0085 m", -0.006f, 0.006f, true},
        {"0.008 m along both axes: 0.0113 m", 0.008f, -0.008f, false},
        {"0.01 m along z", 0.0f, 0.01f, false},
        {"a metre off", 1.0f, 0.0f, false},
    };
    for (const Case& c : cases) {
        Rules      rules;
        MatchWorld w(rules);
        // The prop is offset from the second tile, so a search that stopped at the first would
        // miss it.
        w.decorClearances = {{60.0f, 64.0f, 6.0f, 6.0f}, {100.0f, 64.0f, 6.0f, 6.0f}};
        const MapObject prop{.id = "RoadTileStraight", .x = 100.0f + c.dx, .z = 64.0f + c.dz};
        EXPECT_EQ(w.isRoadTileProp(prop), c.roadTile) << c.name;
        // The prop keeps its id, so the answer must change with the clearances and not with the
        // name.
        w.decorClearances.clear();
        EXPECT_FALSE(w.isRoadTileProp(prop)) << c.name << ", without road tiles";
    }
}

}  // namespace
}  // namespace bkn
