// Match statistics: what begin takes from the set-up, which events become
// builds and losses, the minute samples and their values, nothing gathered while
// inactive; the summary's whole text, its members that come and go, its keys in
// order through a JSON reader, the chosen persona of a staged computer seat; and
// the escaping and number texts it is written with.

#include "records/match_stats.h"

#include "data/ai_settings.h"
#include "data/building_def.h"
#include "data/faction_def.h"
#include "data/rules.h"
#include "data/unit_def.h"
#include "records/match_staging.h"
#include "sim/ai/computer_player.h"
#include "sim/components.h"
#include "sim/match_world.h"
#include "test_support.h"
#include "world/world_test_support.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace bkn::match_stats_test {
namespace {

using Json = nlohmann::ordered_json;

// Hand-made data: one faction, two units and a structure.
struct StatsRules {
    // Owns the definitions the pointers below refer to. A copied StatsRules would still point into
    // the original, so build one where it is needed and keep it alive as long as its worlds.
    Rules        rules;
    FactionDef*  reds  = nullptr;
    UnitDef*     tank  = nullptr;
    UnitDef*     rifle = nullptr;
    BuildingDef* depot = nullptr;

    StatsRules() {
        reds        = &rules.factions.findOrAdd("Reds");
        // The pointer is kept while Rifle is added next, so the tests count on findOrAdd leaving
        // earlier entries where they are.
        tank        = &rules.units.findOrAdd("Tank");
        tank->Cost  = 700;
        rifle       = &rules.units.findOrAdd("Rifle");
        rifle->Cost = 100;
        depot       = &rules.buildings.findOrAdd("Depot");
        // Shorter than 16 hex digits on purpose: the summary must pad it to 000000001234abcd.
        rules.dataFingerprint = 0x1234abcdull;
    }
};

// def may be null, for a unit that is counted but has no cost. Seat -1 makes a unit that belongs
// to nobody.
Entity addUnitOf(MatchWorld& world, const UnitDef* def, int32_t seat) {
    const Entity e = world.registry.create();
    world.registry.emplace<Unit>(e, Unit{.def = def});
    world.registry.emplace<Owner>(e, Owner{seat});
    return e;
}

// Like addUnitOf, takes a null definition; such a structure still counts in a sample.
Entity addStructureOf(MatchWorld& world, const BuildingDef* def, int32_t seat) {
    const Entity e = world.registry.create();
    world.registry.emplace<Building>(e, Building{.def = def});
    world.registry.emplace<Owner>(e, Owner{seat});
    return e;
}

MatchEvent eventOf(int32_t kind, int32_t owner, const UnitDef* unit, const BuildingDef* building, float x = 0.0f,
                   float z = 0.0f) {
    MatchEvent e;
    e.kind        = kind;
    e.owner       = owner;
    e.unitDef     = unit;
    e.buildingDef = building;
    // The height is a fixed 1, unlike the default x and z of 0, so a loss that took y for z would
    // show.
    e.position    = glm::vec3(x, 1.0f, z);
    return e;
}

// For team, start and startMoney -1 means not set, which is how the summary knows to leave the
// member out; 0 is a real value.
StatsPlayer statsPlayer(int32_t team, int32_t start, int32_t startMoney, bool ai, const char* difficulty) {
    StatsPlayer p;
    p.team       = team;
    p.start      = start;
    p.startMoney = startMoney;
    p.ai         = ai;
    p.difficulty = difficulty;
    return p;
}

// Works on ordered_json, which keeps the keys as they were read. The library's plain json sorts
// them and would hide a wrong order.
std::vector<std::string> keysOf(const Json& object) {
    std::vector<std::string> keys;
    for (auto it = object.begin(); it != object.end(); ++it) keys.push_back(it.key());
    return keys;
}

// Everything the statistics hold, for before-and-after comparisons; the world
// at tick 0 and without events, so that only the statistics tell.
std::string stateText(const MatchStats& stats, MatchWorld& world) {
    // Changes the world it is given, so a caller must set tick and events again before the next
    // sample().
    world.tickCount = 0;
    world.events.clear();
    // The flag, the next sample's tick and the players past the player count do not all appear in
    // the summary, so they are written out beside it.
    std::string text = std::to_string(stats.active) + " " + std::to_string(stats.nextSampleTick) + " ";
    for (const StatsPlayer& p : stats.players)
        text += std::to_string(p.team) + "/" + std::to_string(p.start) + "/" + std::to_string(p.startMoney) + "/" +
                std::to_string(p.ai) + "/" + p.difficulty + " ";
    MatchSummaryInfo info;
    info.replay = "r";
    return text + stats.toSummaryJson(world, info);
}


// ---------------------------------------------------------------------------
// begin
// ---------------------------------------------------------------------------

TEST(MatchStatsBegin, TakesTheMapOrSeedMissionAndSwitchesFromTheSetUp) {
    // The map's name wins when there is one, and the seed stands in when there is none. Seeds 0
    // and 4294967295 show that 0 is not taken for missing and that the number is written unsigned.
    const StatsRules data;
    struct Case {
        const char* map;
        uint32_t    seed;
        const char* mission;
        bool        fog;
        bool        superweapons;
        const char* expectedMap;
    };
    const Case cases[] = {
        {"", 1962u, "", true, true, "seed-1962"},
        {"", 0u, "", false, true, "seed-0"},
        {"", 4294967295u, "Siege", true, false, "seed-4294967295"},
        {"RiverCrossing", 1962u, "", false, false, "RiverCrossing"},
    };
    for (const Case& c : cases) {
        MatchWorld world(data.rules);
        MatchSpec  spec;
        spec.map          = c.map;
        spec.terrainSeed  = c.seed;
        spec.mission      = c.mission;
        spec.fog          = c.fog;
        spec.superweapons = c.superweapons;
        MatchStats stats;
        // The world is not staged here: these five values come from the set-up alone.
        stats.begin(world, spec);
        EXPECT_TRUE(stats.active) << c.expectedMap;
        EXPECT_EQ(stats.map, c.expectedMap);
        EXPECT_EQ(stats.mission, c.mission) << c.expectedMap;
        EXPECT_EQ(stats.fog, c.fog) << c.expectedMap;
        EXPECT_EQ(stats.superweapons, c.superweapons) << c.expectedMap;
    }
}

// Fills the statistics with leftovers first, then checks that begin() overwrites them and takes
// each start from the right source.
TEST(MatchStatsBegin, SeatsInPlayTakeTheSetUpAndTheWorldsStartsAndEverythingElseIsReset) {
    const StatsRules data;
    MatchWorld       world(data.rules);
    world.playerCount  = 3;
    // The first sample is due a minute after the tick begin() sees, not after 0: 500 + 1800 =
    // 2300.
    world.tickCount    = 500;
    world.seatStart[0] = 4;   // the world's start wins over the set-up's
    world.seatStart[1] = -1;  // none: the set-up's
    MatchSpec spec;
    spec.seats[0].team       = 1;
    spec.seats[0].start      = 6;
    spec.seats[1].start      = 2;
    spec.seats[2].team       = 0;
    spec.seats[2].ai         = true;
    spec.seats[2].difficulty = "Hard";
    spec.seats[2].startMoney = 5000;
    // Seat 3 is filled in completely though only three seats play, so anything copied from it
    // would show.
    spec.seats[3].team       = 2;
    spec.seats[3].ai         = true;
    spec.seats[3].difficulty = "Easy";
    spec.seats[3].startMoney = 10;
    spec.seats[3].start      = 3;

    MatchStats stats;
    // Leftovers of an earlier match, some at seats past the player count, where a reset that
    // covered only the seats in play would miss them.
    stats.builds[0].push_back({1, "Old"});
    stats.losses[5].push_back({1, "Old", 0.0f, 0.0f});
    stats.samples.push_back({});
    stats.players[3].team = 9;
    stats.begin(world, spec);

    struct Case {
        int32_t     seat;
        int32_t     team;
        int32_t     start;
        int32_t     startMoney;
        bool        ai;
        const char* difficulty;
    };
    // Seat 0 gets the world's 4 and not the set-up's 6; seat 1 has none in the world and falls
    // back to the set-up's 2; seat 2 has neither and stays at -1.
    const Case cases[] = {
        {0, 1, 4, -1, false, ""},
        {1, -1, 2, -1, false, ""},
        {2, 0, -1, 5000, true, "Hard"},
        {3, -1, -1, -1, false, ""},  // past the player count: left at the defaults
    };
    for (const Case& c : cases) {
        const StatsPlayer& p = stats.players[static_cast<size_t>(c.seat)];
        EXPECT_EQ(p.team, c.team) << c.seat;
        EXPECT_EQ(p.start, c.start) << c.seat;
        EXPECT_EQ(p.startMoney, c.startMoney) << c.seat;
        EXPECT_EQ(p.ai, c.ai) << c.seat;
        EXPECT_EQ(p.difficulty, c.difficulty) << c.seat;
    }
    // All eight lists are looked at, since events are also kept for seats past the player count.
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_TRUE(stats.builds[i].empty()) << i;
        EXPECT_TRUE(stats.losses[i].empty()) << i;
    }
    EXPECT_TRUE(stats.samples.empty());
    EXPECT_EQ(stats.nextSampleTick, 2300u);
}

// ---------------------------------------------------------------------------
// sample
// ---------------------------------------------------------------------------

TEST(MatchStatsSample, EventsOfSeatsZeroToSevenWithADefinitionBecomeBuildsAndLosses) {
    // Sends one event per case through sample() and checks that it lands in one list of one seat,
    // or nowhere.
    const StatsRules data;
    const UnitDef*     tank  = data.tank;
    const BuildingDef* depot = data.depot;
    struct Case {
        const char* name;
        MatchEvent  event;
        int32_t     seat;  // where it lands; -1 nowhere
        bool        loss;
        const char* id;
    };
    // A finished unit needs its unit definition and a finished structure its building definition;
    // the other one does not stand in. A death takes either and prefers the unit's.
    const Case cases[] = {
        {"unit finished", eventOf(EventUnitReady, 0, tank, nullptr), 0, false, "Tank"},
        {"structure finished", eventOf(EventStructureComplete, 1, nullptr, depot), 1, false, "Depot"},
        {"unit destroyed", eventOf(EventDeath, 1, tank, nullptr, 12.5f, -3.25f), 1, true, "Tank"},
        {"structure destroyed", eventOf(EventDeath, 0, nullptr, depot, 7.0f, 8.0f), 0, true, "Depot"},
        {"destroyed with both: the unit's", eventOf(EventDeath, 0, tank, depot), 0, true, "Tank"},
        {"seat 7 beyond the player count", eventOf(EventUnitReady, 7, tank, nullptr), 7, false, "Tank"},
        {"destroyed without a definition", eventOf(EventDeath, 0, nullptr, nullptr), -1, false, ""},
        {"unit finished without its definition", eventOf(EventUnitReady, 0, nullptr, depot), -1, false, ""},
        {"structure finished without its definition", eventOf(EventStructureComplete, 0, tank, nullptr), -1, false,
         ""},
        {"no seat", eventOf(EventDeath, -1, tank, nullptr), -1, false, ""},
        {"seat 8", eventOf(EventUnitReady, 8, tank, nullptr), -1, false, ""},
        {"another kind", eventOf(EventShot, 0, tank, depot), -1, false, ""},
        {"a sale", eventOf(EventStructureSold, 0, nullptr, depot), -1, false, ""},
    };
    for (const Case& c : cases) {
        MatchWorld world(data.rules);
        MatchStats stats;
        stats.begin(world, {});
        // Before the first sample at 1800, so the call takes the event without adding a minute
        // sample.
        world.tickCount = 95;
        world.events.push_back(c.event);
        stats.sample(world);

        // Looks at both lists of every seat, so an entry filed twice or under the wrong seat fails
        // as well as a missing one.
        for (int32_t seat = 0; seat < 8; ++seat) {
            const auto&  builds = stats.builds[static_cast<size_t>(seat)];
            const auto&  losses = stats.losses[static_cast<size_t>(seat)];
            const size_t wanted = seat == c.seat ? 1u : 0u;
            ASSERT_EQ(builds.size(), c.loss ? 0u : wanted) << c.name << " seat " << seat;
            ASSERT_EQ(losses.size(), c.loss ? wanted : 0u) << c.name << " seat " << seat;
        }
        // Nothing was stored for these cases, so there is no entry to read.
        if (c.seat < 0) continue;
        if (c.loss) {
            const StatsLoss& l = stats.losses[static_cast<size_t>(c.seat)][0];
            EXPECT_EQ(l.tick, 95u) << c.name;
            EXPECT_EQ(l.id, c.id) << c.name;
            // Compared exactly: the statistics keep the full position, and rounding to one decimal
            // waits for the summary.
            EXPECT_EQ(l.x, c.event.position.x) << c.name;
            EXPECT_EQ(l.z, c.event.position.z) << c.name;
        } else {
            const StatsBuild& b = stats.builds[static_cast<size_t>(c.seat)][0];
            EXPECT_EQ(b.tick, 95u) << c.name;
            EXPECT_EQ(b.id, c.id) << c.name;
        }
        EXPECT_TRUE(stats.samples.empty()) << c.name;
    }
}

// Two events in one call and a third in a later one must end up in a single list in the order they
// happened.
TEST(MatchStatsSample, EntriesKeepEventOrderAcrossCalls) {
    const StatsRules data;
    MatchWorld       world(data.rules);
    MatchStats       stats;
    stats.begin(world, {});
    world.tickCount = 10;
    world.events    = {eventOf(EventUnitReady, 2, data.rifle, nullptr), eventOf(EventUnitReady, 2, data.tank, nullptr)};
    stats.sample(world);
    world.tickCount = 40;
    // Assigning replaces the events of the first call. Left in, they would be recorded a second
    // time, because sample() takes whatever the world holds.
    world.events    = {eventOf(EventStructureComplete, 2, nullptr, data.depot)};
    stats.sample(world);
    const std::vector<StatsBuild>& builds = stats.builds[2];
    ASSERT_EQ(builds.size(), 3u);
    EXPECT_EQ(builds[0].id, "Rifle");
    EXPECT_EQ(builds[1].id, "Tank");
    EXPECT_EQ(builds[2].id, "Depot");
    EXPECT_EQ(builds[2].tick, 40u);
}

// Walks one match through rising ticks to show when samples are due, what a long gap does, and
// what happens at the end of the tick range.
TEST(MatchStatsSample, SamplesFallEveryMinuteFromTheStartAndALongGapTakesOne) {
    const StatsRules data;
    MatchWorld       world(data.rules);
    MatchStats       stats;
    stats.begin(world, {});
    ASSERT_EQ(stats.nextSampleTick, 1800u);
    constexpr uint64_t kLast = std::numeric_limits<uint64_t>::max();
    struct Case {
        uint64_t tick;
        size_t   samples;   // after the call
        uint64_t lastTick;  // of the newest sample
        uint64_t next;
    };
    // After the gap the next sample is due at 10800, the next whole minute from the start, not at
    // 10600 + 1800 = 12400. Near the top of the range the next minute mark would pass the largest
    // tick, so it is held at that tick.
    const Case cases[] = {
        {1, 0, 0, 1800},
        {1799, 0, 0, 1800},
        {1800, 1, 1800, 3600},
        {1801, 1, 1800, 3600},
        {3599, 1, 1800, 3600},
        {3600, 2, 3600, 5400},
        {3600 + 7000, 3, 10600, 10800},  // several thousand ticks unsampled: one sample
        {10800, 4, 10800, 12600},
        {kLast - 5, 5, kLast - 5, kLast},  // the next tick cannot wrap round to the start
    };
    // The cases share one world and one MatchStats and build on each other, so their order matters
    // and a new one must fit the ticks around it.
    for (const Case& c : cases) {
        world.tickCount = c.tick;
        stats.sample(world);
        ASSERT_EQ(stats.samples.size(), c.samples) << c.tick;
        // back() on an empty vector is undefined, and the first two cases have no sample yet.
        if (c.samples > 0) {
            EXPECT_EQ(stats.samples.back().tick, c.lastTick) << c.tick;
        }
        EXPECT_EQ(stats.nextSampleTick, c.next) << c.tick;
    }
}

// Mixes ordinary units, entries without a definition and owners out of play, so each rule of the
// counting shows in some number.
TEST(MatchStatsSample, ASampleHoldsEachSeatsRecordAndItsUnitsStructuresAndArmyValue) {
    const StatsRules data;
    MatchWorld       world(data.rules);
    world.playerCount = 3;
    MatchStats stats;
    stats.begin(world, {});
    // 5000000000 does not fit in 32 bits, so earned must stay 64 bits wide all the way into the
    // sample.
    world.seats[0] = {.money = 900, .powerMade = 10, .powerUsed = 4, .earned = 5000000000};
    // Negative money must come through as it is, not held at 0.
    world.seats[1] = {.money = -5, .powerMade = 0, .powerUsed = 7, .earned = 0};
    addUnitOf(world, data.tank, 0);
    addUnitOf(world, data.tank, 0);
    addUnitOf(world, data.rifle, 0);
    addStructureOf(world, data.depot, 0);
    addUnitOf(world, nullptr, 1);  // counted, worth nothing
    addStructureOf(world, data.depot, 1);
    addStructureOf(world, nullptr, 1);
    addUnitOf(world, data.tank, 3);  // seats out of play and no seat are not counted
    addStructureOf(world, data.depot, 7);
    addUnitOf(world, data.tank, -1);
    // The tick the first sample is due after begin() at 0.
    world.tickCount = 1800;
    stats.sample(world);

    ASSERT_EQ(stats.samples.size(), 1u);
    const StatsSample& s = stats.samples[0];
    EXPECT_EQ(s.tick, 1800u);
    // One record for each seat in play, even for seat 2, which owns nothing and reads as zeros.
    ASSERT_EQ(s.players.size(), 3u);
    struct Case {
        int32_t seat;
        int32_t money, powerMade, powerUsed, units, structures;
        int64_t earned, armyValue;
    };
    // Seat 0's army is 2 x 700 + 100 = 1500 from three units; its depot counts as a structure but
    // adds nothing. Seat 1 counts one unit worth 0 and two structures, one of them without a
    // definition.
    const Case cases[] = {
        {0, 900, 10, 4, 3, 1, 5000000000, 1500},
        {1, -5, 0, 7, 1, 2, 0, 0},
        {2, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const StatsValues& v = s.players[static_cast<size_t>(c.seat)];
        EXPECT_EQ(v.money, c.money) << c.seat;
        EXPECT_EQ(v.powerMade, c.powerMade) << c.seat;
        EXPECT_EQ(v.powerUsed, c.powerUsed) << c.seat;
        EXPECT_EQ(v.units, c.units) << c.seat;
        EXPECT_EQ(v.structures, c.structures) << c.seat;
        EXPECT_EQ(v.earned, c.earned) << c.seat;
        EXPECT_EQ(v.armyValue, c.armyValue) << c.seat;
    }
}

// Compares the whole state before and after busy ticks, once for statistics that were never begun
// and once for some that were switched off.
TEST(MatchStatsSample, NothingChangesBeforeBeginOrAfterTheSummary) {
    const StatsRules data;
    MatchWorld       world(data.rules);
    addUnitOf(world, data.tank, 0);
    // Gives each call something to record, a build for seat 0 and a loss for seat 1, so that an
    // unchanged state proves the call was ignored. It also refills what stateText() clears.
    const auto busyTick = [&](uint64_t tick) {
        world.tickCount = tick;
        world.events    = {eventOf(EventUnitReady, 0, data.tank, nullptr), eventOf(EventDeath, 1, data.tank, nullptr)};
    };

    MatchStats fresh;
    const std::string before = stateText(fresh, world);
    busyTick(1800);
    fresh.sample(world);
    busyTick(90000);
    fresh.sample(world);
    EXPECT_EQ(stateText(fresh, world), before);

    MatchStats played;
    // Puts the world back at tick 0, so that the sample at 1800 below is the first one due.
    busyTick(0);
    played.begin(world, {});
    busyTick(1800);
    played.sample(world);
    // Makes sure the match did gather something; without that the comparison after it would prove
    // little.
    ASSERT_EQ(played.samples.size(), 1u);
    // Writing the summary does not itself end the gathering as far as this test assumes, so the
    // flag is cleared by hand on the next line.
    ASSERT_FALSE(played.toSummaryJson(world, {}).empty());
    played.active = false;  // as the game does once the summary is queued
    const std::string after = stateText(played, world);
    // A second sample would be due at 3600, so this tick tempts the events and the sampling alike.
    busyTick(3600);
    played.sample(world);
    EXPECT_EQ(stateText(played, world), after);
}

// ---------------------------------------------------------------------------
// The summary
// ---------------------------------------------------------------------------

// A two-seat match of a minute and a bit: a build, a loss and one sample.
struct SmallMatch {
    // Declared before world because members are built in this order and the world is made from
    // these rules.
    StatsRules data;
    MatchWorld world{data.rules};
    MatchStats stats;

    SmallMatch() {
        MatchSpec spec;
        spec.terrainSeed  = 7;
        spec.fog          = false;
        spec.seats[0].team       = 0;
        spec.seats[1].ai         = true;
        spec.seats[1].difficulty = "Hard";
        spec.seats[1].startMoney = 2500;
        // The set-up names no start, so the 1 in the summary can come only from the world.
        world.seatStart[0] = 1;
        world.seats[0].faction = data.reds;
        // Only seat 0 gets something standing. The summary therefore shows it undefeated with one
        // unit, one structure and an army value of 700, and seat 1 as defeated.
        addStructureOf(world, data.depot, 0);
        addUnitOf(world, data.tank, 0);
        stats.begin(world, spec);

        // 45 ticks at 30 a second are 1.5 seconds, so both entries are written with second 1.
        world.tickCount = 45;
        world.events    = {eventOf(EventUnitReady, 0, data.tank, nullptr),
                           eventOf(EventDeath, 1, nullptr, data.depot, 12.25f, -3.5f)};
        stats.sample(world);
        // Without this the sample at 1800 would record the same build and loss again.
        world.events.clear();
        world.tickCount = 1800;
        // Replaces the whole seat record, so the faction has to be given a second time.
        world.seats[0]  = {.faction = data.reds, .money = 900, .powerMade = 10, .powerUsed = 4, .earned = 1200};
        world.seats[1].money = -5;
        stats.sample(world);
        // Past the sample and one tick short of 62 seconds: 1859 / 30 is 61.97, which is written
        // as 61.
        world.tickCount = 1859;
    }
};

MatchSummaryInfo smallInfo() {
    MatchSummaryInfo info;
    info.installId   = "00112233aabbccdd";
    info.version     = "0.22a";
    info.localSeat   = 0;
    info.winnerGroup = 0;
    info.outcome     = "won";
    // The tab and the line break have to be escaped in the summary.
    info.replay      = "a\tb\n";
    return info;
}

// Pins every character, so a changed key, order or number format fails here first. Change the
// expected text only together with what reads the format.
TEST(MatchSummaryJson, ASmallMatchIsWrittenWhole) {
    const SmallMatch match;
    // Raw strings: the \t and \n in the replay are a backslash and a letter, as JSON wants them.
    // The sample's 60 is 1800 / 30, and the loss at 12.25 reads 12.2 because an exact half goes to
    // the even digit.
    const std::string expected =
        R"({"format":"bkn-match-1","installId":"00112233aabbccdd","version":"0.22a","dataHash":"000000001234abcd",)"
        R"("map":"seed-7","mission":null,"fog":false,"superweapons":true,"multiplayer":false,"localSeat":0,)"
        R"("seconds":61,"outcome":"won","winnerGroup":0,"players":[)"
        R"({"seat":0,"faction":"Reds","team":0,"ai":false,"start":1,"alliance":0,"defeated":false},)"
        R"({"seat":1,"faction":"none","ai":true,"difficulty":"Hard","startMoney":2500,"alliance":1,"defeated":true}],)"
        R"("builds":{"0":[[1,"Tank"]],"1":[]},"losses":{"0":[],"1":[[1,"Depot",12.2,-3.5]]},)"
        R"("samples":[{"t":60,"players":[)"
        R"({"money":900,"earned":1200,"powerMade":10,"powerUsed":4,"units":1,"armyValue":700,"structures":1},)"
        R"({"money":-5,"earned":0,"powerMade":0,"powerUsed":0,"units":0,"armyValue":0,"structures":0}]}],)"
        R"("replay":"a\tb\n"})";
    EXPECT_EQ(match.stats.toSummaryJson(match.world, smallInfo()), expected);
}

// Checks the same match through a JSON parser instead of by text, so that escaping and structure
// are judged by a second implementation.
TEST(MatchSummaryJson, AReaderFindsTheKeysInTheirOrder) {
    const SmallMatch match;
    MatchSummaryInfo info = smallInfo();
    // Holds the characters that need escaping: line breaks, quotes, a backslash and a control
    // byte.
    info.replay           = "Quillmoor-Replay 1\nmeta \"q\" \\ \x01\n";
    const std::string text = match.stats.toSummaryJson(match.world, info);
    // The replay's own line breaks must have become escapes, so the summary stays on one line.
    EXPECT_EQ(text.find('\n'), std::string::npos) << "one line";

    const Json summary = Json::parse(text);
    const std::vector<std::string> top = {"format", "installId", "version", "dataHash", "map", "mission", "fog",
                                          "superweapons", "multiplayer", "localSeat", "seconds", "outcome",
                                          "winnerGroup", "players", "builds", "losses", "samples", "replay"};
    EXPECT_EQ(keysOf(summary), top);
    EXPECT_EQ(summary["replay"].get<std::string>(), info.replay);
    // Seat 0 has a team and a start but no computer player; seat 1 below is the other way round.
    // Together they show which members are left out.
    EXPECT_EQ(keysOf(summary["players"][0]),
              (std::vector<std::string>{"seat", "faction", "team", "ai", "start", "alliance", "defeated"}));
    EXPECT_EQ(keysOf(summary["players"][1]),
              (std::vector<std::string>{"seat", "faction", "ai", "difficulty", "startMoney", "alliance", "defeated"}));
    EXPECT_EQ(keysOf(summary["builds"]), (std::vector<std::string>{"0", "1"}));
    EXPECT_EQ(keysOf(summary["losses"]), (std::vector<std::string>{"0", "1"}));
    EXPECT_EQ(keysOf(summary["samples"][0]), (std::vector<std::string>{"t", "players"}));
    EXPECT_EQ(keysOf(summary["samples"][0]["players"][1]),
              (std::vector<std::string>{"money", "earned", "powerMade", "powerUsed", "units", "armyValue",
                                        "structures"}));
}

// Each case changes a few values of the small match and looks for a piece of the text that must be
// there and, for some, one that must not.
TEST(MatchSummaryJson, MembersThatComeAndGo) {
    struct Case {
        const char* name;
        const char* mission;
        const char* replay;
        uint64_t    fingerprint;
        uint64_t    tick;
        const char* wantedPiece;   // in the text
        const char* missingPiece;  // not in it; empty: none
    };
    // A missing mission is still written, as null, while a missing replay loses its key. The piece
    // "]}]}" shows that the text then ends right after the samples. A tick of 29 is under a second
    // and gives 0.
    const Case cases[] = {
        {"no mission: null", "", "x", 1, 1859, R"("mission":null,)", ""},
        {"a mission", "Siege \"2\"", "x", 1, 1859, R"("mission":"Siege \"2\"",)", ""},
        {"no replay: left out", "", "", 1, 1859, R"(]}]})", R"("replay")"},
        {"a replay", "", "r", 1, 1859, R"(]}],"replay":"r"})", ""},
        {"data hash in 16 digits", "", "", 0xabcull, 1859, R"("dataHash":"0000000000000abc",)", ""},
        {"data hash all set", "", "", 0xffffffffffffffffull, 1859, R"("dataHash":"ffffffffffffffff",)", ""},
        {"seconds of the world's tick", "", "", 1, 29, R"("seconds":0,)", ""},
        {"seat without builds", "", "", 1, 1859, R"("builds":{"0":[[1,"Tank"]],"1":[]},)", ""},
    };
    for (const Case& c : cases) {
        SmallMatch match;
        // Hash, mission and tick are changed after begin() and the samples, so the summary has to
        // read them at the moment it is written.
        match.data.rules.dataFingerprint = c.fingerprint;
        match.stats.mission              = c.mission;
        match.world.tickCount            = c.tick;
        MatchSummaryInfo info            = smallInfo();
        info.replay                      = c.replay;
        const std::string text           = match.stats.toSummaryJson(match.world, info);
        EXPECT_NE(text.find(c.wantedPiece), std::string::npos) << c.name << ": " << text;
        // Searching for an empty text succeeds at position 0, so the cases without a missing piece
        // must be passed over.
        if (*c.missingPiece != '\0') {
            EXPECT_EQ(text.find(c.missingPiece), std::string::npos) << c.name;
        }
        EXPECT_EQ(text.back(), '}') << c.name;
        // accept() tests whether the text is valid JSON without throwing, so the failure message
        // can show the text.
        EXPECT_TRUE(Json::accept(text)) << c.name << ": " << text;
    }
}

// Covers the optional members of one player entry: which appear, in what order, and what the
// computer player adds to the recorded set-up.
TEST(MatchSummaryJson, PlayerMembersFollowTheSeatAndItsComputerPlayer) {
    StatsRules    data;
    AIPersonaDef& turtle = data.rules.personas.findOrAdd("Turtle");
    struct Case {
        const char* name;
        StatsPlayer player;
        int         computer;  // 0 none, 1 without a persona, 2 with one
        const char* expected;
    };
    // A -1 leaves its member out and a 0 is written. Without a recorded difficulty a computer seat
    // says "default", but only if the world has a computer player for it. On a person's seat,
    // difficulty and persona are ignored even when both are there.
    const Case cases[] = {
        {"no team, start or money", statsPlayer(-1, -1, -1, false, ""), 0, R"({"seat":1,"faction":"none","ai":false,"alliance":1,"defeated":true})"},
        {"team, start and money zero count",
         statsPlayer(0, 0, 0, false, ""),
         0,
         R"({"seat":1,"faction":"none","team":0,"ai":false,"start":0,"startMoney":0,"alliance":1,"defeated":true})"},
        {"computer seat, no difficulty, no computer player",
         statsPlayer(-1, -1, -1, true, ""),
         0,
         R"({"seat":1,"faction":"none","ai":true,"alliance":1,"defeated":true})"},
        {"computer seat, no difficulty, a computer player",
         statsPlayer(-1, -1, -1, true, ""),
         1,
         R"({"seat":1,"faction":"none","ai":true,"difficulty":"default","alliance":1,"defeated":true})"},
        {"computer seat with a difficulty and a persona",
         statsPlayer(-1, -1, -1, true, "Easy"),
         2,
         R"({"seat":1,"faction":"none","ai":true,"difficulty":"Easy","persona":"Turtle","alliance":1,"defeated":true})"},
        {"computer seat with a difficulty, no computer player",
         statsPlayer(-1, -1, -1, true, "Hard"),
         0,
         R"({"seat":1,"faction":"none","ai":true,"difficulty":"Hard","alliance":1,"defeated":true})"},
        {"a person's seat says nothing of a computer player",
         statsPlayer(-1, -1, -1, false, "Hard"),
         2,
         R"({"seat":1,"faction":"none","ai":false,"alliance":1,"defeated":true})"},
    };
    for (const Case& c : cases) {
        MatchWorld world(data.rules);
        MatchStats stats;
        stats.begin(world, {});
        // Set after begin(), which would otherwise overwrite it from the empty set-up.
        stats.players[1] = c.player;
        if (c.computer > 0) {
            // The computer player is made for seat 1, the seat whose entry is compared below.
            world.computerPlayers.emplace_back(1);
            if (c.computer == 2) world.computerPlayers.back().persona = &turtle;
        }
        const Json summary = Json::parse(stats.toSummaryJson(world, {}));
        // dump() writes the ordered object without spaces, so the comparison covers the order of
        // the keys as well as their values.
        EXPECT_EQ(summary["players"][1].dump(), c.expected) << c.name;
    }
}

// JSON has no way to write infinity or a missing number, so one such value would make the whole
// summary unreadable.
TEST(MatchSummaryJson, ANonFiniteLossPositionIsWrittenAsZero) {
    SmallMatch  match;
    const float inf = std::numeric_limits<float>::infinity();
    // Each coordinate is judged on its own: the second loss has x replaced by 0.0 but keeps its z
    // of 2.0. Ticks 30 and 60 give seconds 1 and 2.
    match.stats.losses[0] = {{30, "A", std::nanf(""), -inf}, {60, "B", inf, 2.0f}};
    const std::string text = match.stats.toSummaryJson(match.world, smallInfo());
    EXPECT_NE(text.find(R"("losses":{"0":[[1,"A",0.0,0.0],[2,"B",0.0,2.0]],)"), std::string::npos) << text;
    EXPECT_TRUE(Json::accept(text)) << text;
}

// Runs a really staged match for a few ticks, because the persona is not in the set-up and is
// chosen by the computer player.
TEST(MatchSummaryJson, AStagedComputerSeatReportsItsChosenPersona) {
    const Rules& rules = test::shippedRules();
    MatchSpec    spec;  // a generated 128-cell ground, seed 1962
    spec.players          = 2;
    spec.seats[0].team    = 0;
    spec.seats[1].ai      = true;
    spec.seats[1].team    = 1;
    auto world            = std::make_unique<MatchWorld>(rules);
    ASSERT_TRUE(stageMatchWorld(*world, spec));
    ASSERT_EQ(world->computerPlayers.size(), 1u);

    MatchStats stats;
    stats.begin(*world, spec);
    EXPECT_EQ(stats.map, "seed-1962");
    // sample() comes after the tick that raises the events and before they are cleared; any other
    // order would lose them or record them twice.
    for (int i = 0; i < 3; ++i) {
        world->tick(kTickSeconds);
        stats.sample(*world);
        world->events.clear();
    }
    const ComputerPlayer& computer = world->computerPlayers[0];
    // These stop the test if the choice has not been made yet; the checks below read through the
    // persona pointer.
    ASSERT_TRUE(computer.setUpDone);
    ASSERT_NE(computer.persona, nullptr);

    MatchSummaryInfo info;
    info.outcome = "left";
    const Json summary = Json::parse(stats.toSummaryJson(*world, info));
    EXPECT_EQ(summary["map"], "seed-1962");
    // Three ticks of a thirtieth of a second are less than one second.
    EXPECT_EQ(summary["seconds"], 0);
    // The shipped data's fingerprint changes whenever the data does, so only its fixed width of 16
    // digits is checked.
    EXPECT_EQ(summary["dataHash"].get<std::string>().size(), 16u);
    ASSERT_EQ(summary["players"].size(), 2u);
    const Json& seat = summary["players"][1];
    EXPECT_EQ(keysOf(seat), (std::vector<std::string>{"seat", "faction", "team", "ai", "difficulty", "persona",
                                                      "alliance", "defeated"}));
    EXPECT_EQ(seat["persona"], computer.persona->id);
    // The set-up gave no difficulty, and the seat has a computer player, so the summary says
    // "default".
    EXPECT_EQ(seat["difficulty"], "default");
    ASSERT_NE(world->seats[1].faction, nullptr);
    EXPECT_EQ(seat["faction"], world->seats[1].faction->id);
    EXPECT_EQ(seat["defeated"], false);
    EXPECT_EQ(summary["players"][0]["ai"], false);
    EXPECT_FALSE(summary["players"][0].contains("persona"));
}

// ---------------------------------------------------------------------------
// Text pieces
// ---------------------------------------------------------------------------

TEST(MatchStatsText, JsonEscapeWritesControlsQuotesAndBackslashesAndPassesTheRest) {
    // std::string and not const char*, because one case holds a zero byte in the middle; that is
    // also why its length is passed.
    struct Case {
        std::string text;
        std::string expected;
    };
    const Case cases[] = {
        {"", R"("")"},
        {"plain", R"("plain")"},
        {std::string("\t\"\x01", 3), R"("\t\"\u0001")"},
        {"\xc3\xa9", "\"\xc3\xa9\""},  // an accented letter's two bytes
        {"\n", R"("\n")"},
        {"\r", R"("\r")"},
        {"\\", R"("\\")"},
        {"\x7f", "\"\x7f\""},
        {std::string("a\0b", 3), R"("a\u0000b")"},
        {"\x1f\x08\x0c", R"("\u001f\u0008\u000c")"},
        {"\xff\x80 /", "\"\xff\x80 /\""},
        {"say \"hi\"\\\n", R"("say \"hi\"\\\n")"},
    };
    for (const Case& c : cases) EXPECT_EQ(jsonEscape(c.text), c.expected) << c.expected;

    // Every byte below 0x80 goes through a reader and comes back.
    std::string all;
    for (int b = 0; b < 0x80; ++b) all += static_cast<char>(b);
    // A lone byte from 0x80 up is not valid UTF-8 and the reader would refuse it, so a complete
    // two-byte letter stands for that range.
    all += "\xc3\xa9";
    EXPECT_EQ(Json::parse(jsonEscape(all)).get<std::string>(), all);
}

TEST(MatchStatsText, OneDecimalTextIsPrintfsOneDecimalWhateverTheLocale) {
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float       value;
        const char* expected;
    };
    // 1.25 and 12.25 are exact halves and go to the even digit, 1.2 and 12.2. The floats nearest
    // to 1.35 and 0.05 lie slightly above them and go up. A small negative keeps its sign as -0.0,
    // and values that are not finite become 0.0.
    const Case cases[] = {
        {0.0f, "0.0"},       {1.25f, "1.2"},      {1.35f, "1.4"},        {12.25f, "12.2"},
        {-3.5f, "-3.5"},     {-0.04f, "-0.0"},    {0.05f, "0.1"},        {123456.7f, "123456.7"},
        {1e30f, "1000000015047466219876688855040.0"}, {std::nanf(""), "0.0"}, {inf, "0.0"}, {-inf, "0.0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(oneDecimalText(c.value), c.expected) << c.expected;
        // printf writes words such as nan and inf for the others, where oneDecimalText writes 0.0,
        // so only finite values are compared.
        if (std::isfinite(c.value)) {
            // The longest value tried, 1e30, needs 33 characters, so 64 leave room.
            char printed[64];
            std::snprintf(printed, sizeof printed, "%.1f", static_cast<double>(c.value));
            EXPECT_EQ(oneDecimalText(c.value), printed) << c.expected;
        }
    }
    // Comes after the printf comparison, since printf follows the locale and would write a comma
    // here. oneDecimalText must keep the point, or the summary would no longer be valid JSON.
    const test::LocaleScope german("de_DE.UTF-8");
    // Skips only what is left of the test; the checks above have already run.
    if (!german.active) GTEST_SKIP() << "the de_DE.UTF-8 locale is not installed (scripts/install-deps.sh makes it)";
    EXPECT_EQ(oneDecimalText(-3.5f), "-3.5");
    EXPECT_EQ(oneDecimalText(12.25f), "12.2");
}

TEST(MatchStatsText, TickSecondsTextIsWholeSeconds) {
    struct Case {
        uint64_t    tick;
        const char* expected;
    };
    // Thirty ticks make a second and the rest is dropped, so 29 gives 0 and 1859 gives 61. The
    // largest tick divides to a number of 18 digits, more than a double can hold exactly, so the
    // division has to stay in integers.
    const Case cases[] = {
        {0, "0"}, {29, "0"}, {30, "1"}, {1859, "61"}, {216000, "7200"},
        {std::numeric_limits<uint64_t>::max(), "614891469123651720"},
    };
    for (const Case& c : cases) EXPECT_EQ(tickSecondsText(c.tick), c.expected) << c.tick;
}

}  // namespace
}  // namespace bkn::match_stats_test
