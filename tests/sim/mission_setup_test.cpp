/*
 * Checks how a mission definition becomes a running match: the seed each computer seat gets, the
 * MatchSpec filled from the mission's map, switches and player lines, and the produce orders
 * served to new units. The seed tests call aiSeedForSeat alone, while the set-up tests hand a
 * small rule set and a mission to missionMatchSetup and read the spec it returns. The produce
 * tests need a simulated world: a scene points the mission runtime at its own mission, the test
 * fills in the orders, and each unit made is then offered to applyProduceOrders. Tags, remaining
 * orders and pending commands are read back from that world.
 */
#include "sim/match_world.h"

#include "data/ai_settings.h"
#include "data/faction_def.h"
#include "data/unit_def.h"
#include "defs/map_def.h"
#include "defs/mission_def.h"
#include "sim_fixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace bkn {
namespace {

// ---------------------------------------------------------------------------
// Computer seats' seeds
// ---------------------------------------------------------------------------

TEST(MissionSetupSeeds, AreOddStableAndDifferPerSeat) {
    struct Case {
        uint32_t matchSeed;
        int32_t  seat;
        uint32_t expected;
    };
    // The finaliser's published value for 1, and 0 staying 0 (made odd).
    const Case cases[] = {{1u, -1, 0x514E28B7u}, {0x61C88647u, 0, 1u}};
    for (const Case& c : cases) EXPECT_EQ(aiSeedForSeat(c.matchSeed, c.seat), c.expected) << c.matchSeed;

    for (const uint32_t seed : {0u, 1u, 1962u, 0xFFFFFFFFu, 0x9E3779B9u}) {
        for (int32_t seat = 0; seat < 8; ++seat) {
            // The low bit must be set for every seat, which is why a mixed value of 0 is expected
            // as 1 in the table above.
            EXPECT_EQ(aiSeedForSeat(seed, seat) & 1u, 1u) << seed << " seat " << seat;
            // Two calls with the same arguments must agree, so the seed may depend on nothing but
            // the match seed and the seat.
            EXPECT_EQ(aiSeedForSeat(seed, seat), aiSeedForSeat(seed, seat));
            // Comparing only with lower seats covers each pair once, 28 pairs for the eight seats
            // of one match seed.
            for (int32_t other = 0; other < seat; ++other)
                EXPECT_NE(aiSeedForSeat(seed, seat), aiSeedForSeat(seed, other)) << seed << " seats " << other << seat;
        }
        // Neighbouring match seeds must not share a seed for seat 0. For 0xFFFFFFFF the unsigned
        // sum wraps, so that value is compared with match seed 0.
        EXPECT_NE(aiSeedForSeat(seed, 0), aiSeedForSeat(seed + 1u, 0));
    }
}

// ---------------------------------------------------------------------------
// The match set-up of a mission
// ---------------------------------------------------------------------------

// Data with the map "Valley", two factions and three difficulties of which
// "Normal" is the default.
struct SetupData {
    // Must stay above north and south: members are initialised in the order they are declared, and
    // both references are taken from rules.factions.
    Rules       rules;
    FactionDef& north = rules.factions.findOrAdd("North");
    FactionDef& south = rules.factions.findOrAdd("South");

    // Passing false leaves both the difficulties and their order empty, which is the only way to
    // test a computer seat that has no default to fall back on.
    explicit SetupData(bool withDifficulties = true) {
        MapDef& valley    = rules.maps.findOrAdd("Valley");
        valley.seed       = 77u;
        valley.widthCells = 512;
        if (!withDifficulties) return;
        addDifficulty("Easy", false, 300.0f, 0.5f);
        addDifficulty("Normal", true, 120.0f, 1.5f);
        addDifficulty("Hard", false, 0.0f, 2.0f);
    }
    void addDifficulty(const char* id, bool isDefault, float waveDelay, float income) {
        DifficultyDef& d = rules.difficulties.findOrAdd(id);
        d.Default        = isDefault;
        d.WaveDelay      = waveDelay;
        d.Income         = income;
        // Keeps a pointer to the entry, so the setup relies on entries staying where they are
        // while further difficulties are added.
        rules.difficultyOrder.push_back(&d);
    }
};

// Builds a player line with only the kind, difficulty and income set. Faction, team, money, start
// and persona keep their defaults unless the test fills them in.
MissionPlayer setupLine(MissionPlayerKind kind, const std::string& difficulty = {}, float income = 1.0f) {
    MissionPlayer p;
    p.kind       = kind;
    p.difficulty = difficulty;
    p.income     = income;
    return p;
}

// The map name goes into the spec as the mission wrote it, even when it matches nothing, while
// seed and size come from the map found. "VALLEY" therefore stays in capitals but yields Valley's
// 77 and 512; an unknown or empty name yields 1962 and 128.
TEST(MissionSetupMatch, TakesTheMapTheSwitchesAndTheSeed) {
    struct Case {
        const char* name;
        std::string map;
        uint32_t    terrainSeed;
        int32_t     cells;
    };
    const Case cases[] = {{"a known map in any case", "VALLEY", 77u, 512},
                          {"an unknown map", "Nowhere", 1962u, 128},
                          {"no map", "", 1962u, 128}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetupData  data;
        MissionDef mission;
        mission.id           = "Crossing";
        mission.map          = c.map;
        // The two switches get opposite values, so mixing them up would fail the checks below.
        mission.fog          = false;
        mission.superweapons = true;
        mission.players      = {setupLine(MissionPlayerKind::Human), setupLine(MissionPlayerKind::AI),
                                setupLine(MissionPlayerKind::AI)};
        const MatchSpec spec = missionMatchSetup(data.rules, mission, 4242u);
        EXPECT_EQ(spec.map, c.map);
        EXPECT_EQ(spec.mission, "Crossing");
        EXPECT_EQ(spec.terrainSeed, c.terrainSeed);
        EXPECT_EQ(spec.terrainCells, c.cells);
        EXPECT_EQ(spec.aiSeed, 4242u);
        EXPECT_FALSE(spec.fog);
        EXPECT_TRUE(spec.superweapons);
        EXPECT_EQ(spec.players, 3);
        // Three player lines fill seats 0 to 2, and every later seat must still equal a default
        // SeatSpec.
        for (size_t i = 3; i < spec.seats.size(); ++i) EXPECT_EQ(spec.seats[i], SeatSpec{}) << "seat " << i;
    }
}

// One seat per Player line; the difficulty's delay and income reach computer
// seats only. (The difficulty look-up is the actions' findDifficultyOrDefault.)
TEST(MissionSetupMatch, FillsOneSeatPerPlayerLine) {
    struct Case {
        const char*   name;
        MissionPlayer line;
        bool          withDifficulties;
        bool          ai;
        const char*   difficulty;
        float         aiDelay;
        float         income;
    };
    // A computer seat's income is the line's own times the difficulty's: "easy" gives 2.0 * 0.5 =
    // 1.0, the default Normal gives 2.0 * 1.5 = 3.0. Human and script lines keep their own income,
    // no delay and an empty difficulty name. Without any difficulty the computer seat keeps 0.5
    // unscaled.
    const Case cases[] = {
        {"human with a difficulty", setupLine(MissionPlayerKind::Human, "Hard", 2.0f), true, false, "", 0.0f, 2.0f},
        {"script line", setupLine(MissionPlayerKind::Script, "Hard", 1.0f), true, false, "", 0.0f, 1.0f},
        {"ai, known in any case", setupLine(MissionPlayerKind::AI, "easy", 2.0f), true, true, "Easy", 300.0f, 1.0f},
        {"ai, unknown: the default", setupLine(MissionPlayerKind::AI, "Brutal", 2.0f), true, true, "Normal", 120.0f,
         3.0f},
        {"ai, none given: the default", setupLine(MissionPlayerKind::AI, "", 1.0f), true, true, "Normal", 120.0f, 1.5f},
        {"ai without any difficulty", setupLine(MissionPlayerKind::AI, "Hard", 0.5f), false, true, "", 0.0f, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetupData data(c.withDifficulties);
        MissionDef mission;
        MissionPlayer line = c.line;
        line.faction       = &data.south;
        line.team          = 2;
        line.money         = 7500;
        line.start         = 3;
        line.persona       = "Turtle";
        // The line under test comes second, behind a bare human line, so its values must land in
        // seat 1 and must not leak into seat 0.
        mission.players    = {setupLine(MissionPlayerKind::Human), line};
        const MatchSpec spec = missionMatchSetup(data.rules, mission, 1u);
        const SeatSpec& seat = spec.seats[1];
        EXPECT_EQ(seat.faction, "South");
        EXPECT_EQ(seat.team, 2);
        EXPECT_EQ(seat.ai, c.ai);
        EXPECT_EQ(seat.difficulty, c.difficulty);
        // Exact comparison works here because the delays and incomes used, and their products, are
        // exactly representable as floats.
        EXPECT_EQ(seat.aiDelay, c.aiDelay);
        EXPECT_EQ(seat.persona, "Turtle");
        EXPECT_EQ(seat.income, c.income);
        EXPECT_EQ(seat.startMoney, 7500);
        EXPECT_EQ(seat.start, 3);
        EXPECT_EQ(spec.seats[0].faction, "");  // a line without a faction
    }
}

// The ninth line gets no seat but is still counted, so spec.players can be larger than the number
// of seats and is no bound for indexing them.
TEST(MissionSetupMatch, NineLinesFillTheEightSeats) {
    SetupData  data;
    MissionDef mission;
    for (int32_t i = 0; i < 9; ++i) {
        mission.players.push_back(setupLine(MissionPlayerKind::Human));
        mission.players.back().team = i;
    }
    const MatchSpec spec = missionMatchSetup(data.rules, mission, 1u);
    EXPECT_EQ(spec.players, 9);
    for (int32_t i = 0; i < 8; ++i) EXPECT_EQ(spec.seats[static_cast<size_t>(i)].team, i);
}

// ---------------------------------------------------------------------------
// Produce orders
// ---------------------------------------------------------------------------

// A mission with the tags "First" and "Second" and the area "Hill" at (100, 40).
struct ProduceScene : test::SimWorld {
    MatchWorld&     w     = *world;
    Registry&       r     = world->registry;
    MissionRuntime& rt    = world->missionRuntime;
    UnitDef&        tank  = test::addUnit(rules, "Tank");
    UnitDef&        jet   = test::addUnit(rules, "Jet");
    MissionDef      mission;

    ProduceScene() {
        jet.Jet       = true;
        jet.Air       = true;
        mission.tags  = {"First", "Second"};
        MissionArea hill;
        hill.name     = "Hill";
        hill.centreX  = 100.0f;
        hill.centreZ  = 40.0f;
        hill.radius   = 10.0f;
        mission.areas = {hill};
        // The runtime only points at the mission held in this scene, so the scene has to live as
        // long as the runtime is used. Tests clear this pointer to get a world outside missions.
        rt.mission    = &mission;
        // One counter per mission tag, in the same order as mission.tags, so a produce order's tag
        // is an index into both.
        rt.tagCounts  = {0, 0};
    }
    // Creates the unit and offers it to the produce orders at once, without running a tick.
    // Commands that result therefore stay in pendingCommands, where the tests can read them.
    Entity produce(const UnitDef& def, int32_t seat) {
        const Entity e = w.createUnit(def, seat, {60.0f, 60.0f}, 0.0f);
        w.applyProduceOrders(e);
        return e;
    }
    // Returns -1 for a unit without a ScriptTag, since 0 is a valid tag, "First".
    int32_t tagOf(Entity e) const {
        const ScriptTag* t = r.tryGet<ScriptTag>(e);
        return t != nullptr ? t->tag : -1;
    }
};

// Four tanks for seat 1 pass over the first two orders. The third order serves a and b with tag 0
// until its count of 2 is spent, the fourth serves c with tag 1, and d finds nothing left.
TEST(MissionProduceOrders, ServeTheFirstMatchingOrderInTurn) {
    ProduceScene s;
    s.rt.produceOrders = {
        {.player = 2, .unit = &s.tank, .tag = 1, .attackArea = -1, .remaining = 5},  // another seat
        {.player = 1, .unit = &s.jet, .tag = 1, .attackArea = 0, .remaining = 5},    // another unit
        {.player = 1, .unit = &s.tank, .tag = 0, .attackArea = 0, .remaining = 2},
        {.player = 1, .unit = &s.tank, .tag = 1, .attackArea = -1, .remaining = 1},
    };
    const Entity a = s.produce(s.tank, 1);
    const Entity b = s.produce(s.tank, 1);
    const Entity c = s.produce(s.tank, 1);
    const Entity d = s.produce(s.tank, 1);
    EXPECT_EQ(s.tagOf(a), 0);
    EXPECT_EQ(s.tagOf(b), 0);
    EXPECT_EQ(s.tagOf(c), 1);
    EXPECT_EQ(s.tagOf(d), -1);  // every order for it used up
    EXPECT_EQ(s.rt.tagCounts, (std::vector<int32_t>{2, 1}));

    // One AttackMove each for the two units of the order with an area.
    ASSERT_EQ(s.w.pendingCommands.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        const Command& command = s.w.pendingCommands[i];
        EXPECT_EQ(command.kind, CommandKind::AttackMove);
        EXPECT_EQ(command.seat, 1);
        EXPECT_EQ(command.units, std::vector<Entity>{i == 0 ? a : b});
        EXPECT_EQ(command.point, glm::vec2(100.0f, 40.0f));
        EXPECT_EQ(command.target, kNullEntity);
        EXPECT_EQ(command.facing, -1);
        EXPECT_EQ(command.formation, -1);
        EXPECT_EQ(command.queued, 0);
    }
    // Orders that reach zero are removed from the list, and the two that never matched keep their
    // relative order.
    ASSERT_EQ(s.rt.produceOrders.size(), 2u);
    EXPECT_EQ(s.rt.produceOrders[0].player, 2);
    EXPECT_EQ(s.rt.produceOrders[1].unit, &s.jet);
}

// The order counts as served, going from 2 to 1 remaining, even though its valid area produces no
// command for a jet.
TEST(MissionProduceOrders, AJetIsTaggedButGetsNoOrder) {
    ProduceScene s;
    s.rt.produceOrders = {{.player = 1, .unit = &s.jet, .tag = 1, .attackArea = 0, .remaining = 2}};
    const Entity jet   = s.produce(s.jet, 1);
    EXPECT_EQ(s.tagOf(jet), 1);
    EXPECT_TRUE(s.w.pendingCommands.empty());
    ASSERT_EQ(s.rt.produceOrders.size(), 1u);
    EXPECT_EQ(s.rt.produceOrders[0].remaining, 1);
}

TEST(MissionProduceOrders, UnitsNoOrderNamesAreLeftAlone) {
    struct Case {
        const char* name;
        bool        mission;
        int32_t     seat;
        bool        jet;
    };
    // Each case breaks one condition of a match: the seat, the unit definition, or the presence of
    // a mission. In the last one seat and unit do fit the order, so only the null mission holds it
    // back.
    const Case cases[] = {{"another seat", true, 2, false},
                          {"another definition", true, 1, true},
                          {"outside missions", false, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProduceScene s;
        s.rt.produceOrders = {{.player = 1, .unit = &s.tank, .tag = 0, .attackArea = 0, .remaining = 1}};
        if (!c.mission) s.rt.mission = nullptr;
        const Entity e = s.produce(c.jet ? s.jet : s.tank, c.seat);
        EXPECT_EQ(s.tagOf(e), -1);
        EXPECT_TRUE(s.w.pendingCommands.empty());
        ASSERT_EQ(s.rt.produceOrders.size(), 1u);
        // An order that is passed over must not lose a count, nor may any tag counter move.
        EXPECT_EQ(s.rt.produceOrders[0].remaining, 1);
        EXPECT_EQ(s.rt.tagCounts, (std::vector<int32_t>{0, 0}));
    }
}

// Orders whose tag or area the mission no longer has (changed mid-match) are
// served without them.
TEST(MissionProduceOrders, IndicesOutsideTheMissionAreIgnored) {
    ProduceScene s;
    // The mission has two tags and one area, so tag 5 and area 3 both lie outside. The order is
    // still used up and removed, and no counter is touched.
    s.rt.produceOrders = {{.player = 1, .unit = &s.tank, .tag = 5, .attackArea = 3, .remaining = 1}};
    const Entity e     = s.produce(s.tank, 1);
    EXPECT_EQ(s.tagOf(e), -1);
    EXPECT_TRUE(s.w.pendingCommands.empty());
    EXPECT_TRUE(s.rt.produceOrders.empty());
    EXPECT_EQ(s.rt.tagCounts, (std::vector<int32_t>{0, 0}));
}

}  // namespace
}  // namespace bkn
