// The test staging of a match from its set-up: the player count held to 2..8,
// seats reset and set from the match set-up, start money kept or overridden, computer
// players only for seats in play, the base switch of a mission's Player lines,
// nothing touched for a map or mission the data lacks, and a generated ground's
// size held to the map reader's range.

#include "records/match_staging.h"

#include "data/building_def.h"
#include "data/faction_def.h"
#include "data/rules.h"
#include "sim/state_digest.h"
#include "world/world_test_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace bkn {
namespace {

// A set-up on a small generated terrain.
MatchSpec stagingGeneratedSpec(int32_t players) {
    // A size of 96 comes out as kFewestGeneratedCells, the smallest ground staged, which keeps
    // these tests quick.
    MatchSpec spec;
    spec.terrainSeed  = 5;
    spec.terrainCells = 96;
    spec.players      = players;
    return spec;
}

// Counts whatever has both a Building and an Owner, of any definition, so a seat with 0 has no
// base at all.
int32_t stagingStructuresOf(const MatchWorld& world, int32_t seat) {
    int32_t count = 0;
    world.registry.view<Building, Owner>().each([&](Entity, const Building&, const Owner& owner) {
        if (owner.seat == seat) ++count;
    });
    return count;
}

// Stages the same set-up with counts below, inside and above the range, then looks at all the
// seats, not just those in play, so that a seat staged by mistake shows.
TEST(MissionStaging, PlayerCountIsHeldToTwoToEightAndOnlySeatsInPlayAreStaged) {
    const Rules& rules = test::shippedRules();
    struct Case {
        int32_t players;
        int32_t staged;
    };
    // 0 and 1 are raised to 2, 3 is kept and 20 is lowered to 8.
    const Case cases[] = {{0, 2}, {1, 2}, {3, 3}, {20, 8}};
    for (const Case& c : cases) {
        MatchSpec spec = stagingGeneratedSpec(c.players);
        // Every seat asks for start 0, so a seat out of play that still took its set-up would read
        // 0 instead of the expected -1.
        for (SeatSpec& seat : spec.seats) seat.start = 0;
        auto world = std::make_unique<MatchWorld>(rules);
        world->seats[7].money = 99;  // reset even when not in play
        ASSERT_TRUE(stageMatchWorld(*world, spec)) << c.players;
        EXPECT_EQ(world->playerCount, c.staged) << c.players;
        for (int32_t i = 0; i < kSeatCount; ++i) {
            const bool inPlay = i < c.staged;
            EXPECT_EQ(world->seatStart[static_cast<size_t>(i)], inPlay ? 0 : -1) << c.players << " seat " << i;
            EXPECT_EQ(world->seats[static_cast<size_t>(i)].money, inPlay ? rules.game.StartMoney : 0)
                << c.players << " seat " << i;
            EXPECT_EQ(stagingStructuresOf(*world, i) > 0, inPlay) << c.players << " seat " << i;
        }
    }
}

// One three-seat match covers a fully set seat, a computer seat with an unknown faction, and a
// seat left mostly at its defaults.
TEST(MissionStaging, SeatsTakeTheSpecsFactionTeamIncomeMoneySwitchesAndComputerPlayers) {
    const Rules& rules = test::shippedRules();
    // With a single faction the turn index 1 % size would be 0, and the unknown-faction case could
    // not tell the second faction from the first.
    ASSERT_GE(rules.factionOrder.size(), 2u);
    MatchSpec spec    = stagingGeneratedSpec(3);
    spec.aiSeed       = 4242;
    spec.fog          = false;
    spec.superweapons = false;
    // The odd capitals show that the faction is found whatever the case of its name.
    spec.seats[0].faction    = "redDIRECTORATE";
    spec.seats[0].team       = 1;
    // Zero is an override like any other: the seat must begin with no money, not with the rules'
    // StartMoney.
    spec.seats[0].startMoney = 0;
    spec.seats[1].faction    = "Nobody";
    spec.seats[1].team       = 0;
    spec.seats[1].ai         = true;
    spec.seats[1].aiDelay    = 30.0f;
    spec.seats[1].difficulty = "Hard";
    spec.seats[1].persona    = "Rusher";
    spec.seats[1].income     = 1.3f;
    spec.seats[1].startMoney = 12345;
    // Team and start money are left alone here, so the seat should read team -1 and the rules'
    // StartMoney.
    spec.seats[2].faction    = "AtlanticCompact";
    spec.seats[5].ai         = true;  // beyond the player count
    MatchWorld world(rules);
    ASSERT_TRUE(stageMatchWorld(world, spec));

    EXPECT_FALSE(world.fogEnabled);
    EXPECT_FALSE(world.superweaponsAllowed);
    struct Case {
        int32_t           seat;
        const FactionDef* faction;
        int32_t           team;
        float             income;
        int32_t           money;
    };
    const Case cases[] = {
        {0, rules.findFaction("RedDirectorate"), 1, 1.0f, 0},
        // An unknown faction: the start bases give the seat one in turn.
        {1, rules.factionOrder[1 % rules.factionOrder.size()], 0, 1.3f, 12345},
        {2, rules.findFaction("AtlanticCompact"), -1, 1.0f, rules.game.StartMoney},
    };
    for (const Case& c : cases) {
        const SeatState& seat = world.seats[static_cast<size_t>(c.seat)];
        EXPECT_EQ(seat.faction, c.faction) << c.seat;
        EXPECT_EQ(seat.team, c.team) << c.seat;
        EXPECT_EQ(seat.incomeScale, c.income) << c.seat;
        EXPECT_EQ(seat.money, c.money) << c.seat;
    }
    // Two seats ask for a computer player, but seat 5 lies beyond the three in play, so only seat
    // 1 gets one.
    ASSERT_EQ(world.computerPlayers.size(), 1u);
    const ComputerPlayer& ai = world.computerPlayers[0];
    EXPECT_EQ(ai.seat, 1);
    EXPECT_EQ(ai.aiDelay, 30.0f);
    // The seat's seed is derived from the match's aiSeed and the seat number, not copied, so it is
    // compared with the same function's result.
    EXPECT_EQ(ai.seed, aiSeedForSeat(4242u, 1));
    EXPECT_EQ(ai.difficultyId, "Hard");
    EXPECT_EQ(ai.personaId, "Rusher");
    EXPECT_EQ(world.missionRuntime.mission, nullptr);
}

// Stages a shipped mission whose second Player line has its base switched off and checks that this
// takes away the structures but not the money.
TEST(MissionStaging, AMissionIsStagedOnItsMapWithoutTheBasesItsPlayerLinesSwitchOff) {
    const Rules&      rules   = test::shippedRules();
    const MissionDef* mission = rules.missions.find("LastStand");
    // These first checks pin what the test needs from the shipped mission. If one fails, the data
    // changed and another mission with a baseless player is needed.
    ASSERT_NE(mission, nullptr);
    ASSERT_EQ(mission->players.size(), 2u);
    ASSERT_FALSE(mission->players[1].base);
    const MapDef* map = rules.findMap(mission->map);
    ASSERT_NE(map, nullptr);
    // The set-up comes from the mission itself; 77 is passed as a seed and is looked for again in
    // the mission's runtime.
    const MatchSpec spec = missionMatchSetup(rules, *mission, 77u);
    MatchWorld      world(rules);
    ASSERT_TRUE(stageMatchWorld(world, spec));

    EXPECT_EQ(world.terrain.width, map->widthCells);
    EXPECT_EQ(world.missionRuntime.mission, mission);
    EXPECT_EQ(world.missionRuntime.seed, 77u);
    const BuildingDef* hq = rules.startBuildingFor(world.seats[0].faction);
    ASSERT_NE(hq, nullptr);
    // One start building for seat 0, by the definition its faction uses, against no structure of
    // any kind for seat 1.
    EXPECT_EQ(world.countStructuresOfDef(0, hq, true), 1);
    EXPECT_EQ(stagingStructuresOf(world, 1), 0);
    EXPECT_EQ(world.seats[0].money, mission->players[0].money);
    EXPECT_EQ(world.seats[1].money, rules.game.StartMoney);  // the money, though no base
}

// A refused set-up must change nothing, so each case records the world, tries to stage, and
// compares afterwards.
TEST(MissionStaging, AMapOrMissionTheDataLacksLeavesTheWorldUntouched) {
    const Rules& rules = test::shippedRules();
    struct Case {
        const char* map;
        const char* mission;
        bool        stagedBefore;  // a world already staged, or a fresh one
    };
    // Either name alone is enough to refuse, and a mission that exists does not make up for a
    // missing map. The last two cases repeat this on a world with a match in it, where a clean-up
    // done too early would lose something.
    const Case cases[] = {{"NoSuchMap", "", false},           {"", "NoSuchMission", false},
                          {"Proving", "NoSuchMission", false}, {"NoSuchMap", "LastStand", false},
                          {"NoSuchMap", "", true},            {"", "NoSuchMission", true}};
    for (const Case& c : cases) {
        auto world = std::make_unique<MatchWorld>(rules);
        if (c.stagedBefore) {
            MatchSpec first = stagingGeneratedSpec(3);
            // Gives the staged world a computer player, so that emptying the list before the
            // refusal would be noticed.
            first.seats[1].ai = true;
            ASSERT_TRUE(stageMatchWorld(*world, first));
        }
        // Set after the first staging, which writes the seats' money itself, and before the
        // digest, which has to describe this state.
        world->seats[0].money = 77;
        const uint64_t digest     = stateDigest(*world);
        // The single values are compared beside the digest so that a failure says which part was
        // touched.
        const size_t   alive      = world->registry.aliveCount();
        const int32_t  players    = world->playerCount;
        const size_t   computers  = world->computerPlayers.size();
        const size_t   heights    = world->terrain.heights.size();
        // Four players against the three staged before, so a player count written before the
        // refusal shows.
        MatchSpec spec = stagingGeneratedSpec(4);
        spec.map       = c.map;
        spec.mission   = c.mission;
        EXPECT_FALSE(stageMatchWorld(*world, spec)) << c.map << " " << c.mission;
        EXPECT_EQ(stateDigest(*world), digest) << c.map << " " << c.mission;
        EXPECT_EQ(world->seats[0].money, 77) << c.map << " " << c.mission;
        EXPECT_EQ(world->playerCount, players) << c.map << " " << c.mission;
        EXPECT_EQ(world->registry.aliveCount(), alive) << c.map << " " << c.mission;
        EXPECT_EQ(world->computerPlayers.size(), computers) << c.map << " " << c.mission;
        EXPECT_EQ(world->terrain.heights.size(), heights) << c.map << " " << c.mission;
        // Null on the staged worlds as well, since their first set-up named no mission.
        EXPECT_EQ(world->missionRuntime.mission, nullptr) << c.map << " " << c.mission;
    }
}

// A suite of its own: the largest ground takes seconds to build.
TEST(MissionStagingGround, AGeneratedGroundIsHeldToTheMapReadersSizes) {
    struct Case {
        int32_t cells;
        int32_t built;
        bool    large;  // 4000 x 4000 cells, some 0.7 GB: left to the plain build
    };
    // Sizes below the range are raised, 200 lies inside it and is kept, and the largest 32-bit
    // value is lowered to the limit.
    const Case cases[] = {
        {-5, kFewestGeneratedCells, false},
        {0, kFewestGeneratedCells, false},
        {96, kFewestGeneratedCells, false},
        {200, 200, false},
        {std::numeric_limits<int32_t>::max(), kMostGeneratedCells, true},
    };
    for (const Case& c : cases) {
        // Under the address sanitizer the 16 million cells would cost too much memory, so that
        // build leaves the upper limit untested.
        if (c.large && test::kAddressSanitized) continue;
        MatchSpec spec    = stagingGeneratedSpec(2);
        spec.terrainCells = c.cells;
        auto world        = std::make_unique<MatchWorld>(test::shippedRules());
        ASSERT_TRUE(stageMatchWorld(*world, spec)) << c.cells;
        // Width and depth are both checked because one terrainCells value sets the two sides.
        EXPECT_EQ(world->terrain.width, c.built) << c.cells;
        EXPECT_EQ(world->terrain.depth, c.built) << c.cells;
    }
}

}  // namespace
}  // namespace bkn
