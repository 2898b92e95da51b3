// The computer player's record: the enemy it picks, the difficulty and persona
// it takes with their values, the water its persona may need, the first-wave
// delay, the timers of its tick and the seats it refuses.

#include "sim/ai/computer_player.h"

#include "data/rules.h"
#include "sim/match_world.h"
#include "sim/sim_fixture.h"
#include "terrain/nav_test_terrain.h"
#include "world/world_test_support.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace bkn::computer_player_test {

using test::SimWorld;

// A complete structure of the seat at the point: the seat is not defeated.
Entity placePost(SimWorld& s, int32_t seat, glm::vec2 point) {
    // The definition goes into the rules before createStructure refers to it, so the rules behind
    // the world have to be the fixture's own editable ones, not the shipped set.
    BuildingDef& post = test::addBuilding(s.rules, "Post", 4.0f, 4.0f);
    return s.world->createStructure(seat, post, point, true, 0);
}

// Teams are written straight into the seats, so updateAlliances has to follow before anything asks
// who is hostile. The list may be no longer than the seats, since its size drives the loop.
void setTeams(MatchWorld& world, const std::vector<int32_t>& teams) {
    for (size_t i = 0; i < teams.size(); ++i) world.seats[i].team = teams[i];
    world.updateAlliances();
}

// A persona has to be both in the lookup by id and in personaOrder, because set-up finds a named
// one by id but draws an unnamed one by its place in the order. Add each id once: the push happens
// even when the id was already there. The returned reference lets the caller fill in fields before
// set-up reads them.
AIPersonaDef& addPersona(Rules& rules, const std::string& id) {
    AIPersonaDef& p = rules.personas.findOrAdd(id);
    rules.personaOrder.push_back(&p);
    return p;
}

// Registers the id in both places, as addPersona does; fields the caller leaves alone keep their
// defaults.
DifficultyDef& addDifficulty(Rules& rules, const std::string& id) {
    DifficultyDef& d = rules.difficulties.findOrAdd(id);
    rules.difficultyOrder.push_back(&d);
    return d;
}

// ---------------------------------------------------------------------------
// Enemy choice
// ---------------------------------------------------------------------------

TEST(ComputerPlayerEnemy, NearestUndefeatedHostileStartElseTheLastHostileSeatElseUnchanged) {
    // Each case builds its own match of three or four seats. Distances are between starts, while
    // the standing list alone decides who is defeated, so the two can be varied apart.
    struct Case {
        const char*            name;
        int32_t                players;
        std::vector<int32_t>   teams;     // -1: a team of its own
        std::vector<glm::vec2> starts;
        std::vector<int32_t>   standing;  // seats given a structure; the others are defeated
        int32_t                seat;
        int32_t                expected;
    };
    // In the first case seats 1 and 2 both lie 50 m from seat 0, and only a strictly smaller
    // distance replaces a pick, so seat 1 stays; at 40 m seat 2 wins. With two players, seat 2 is
    // ignored at 10 m and seat 1 is taken at about 141 m. When no undefeated hostile seat is left,
    // the highest hostile one is used: seat 0 on team 1 skips its ally, seat 3, and gets seat 2.
    const Case cases[] = {
        {"equally far: the lower seat", 3, {-1, -1, -1}, {{100, 100}, {100, 150}, {150, 100}}, {0, 1, 2}, 0, 1},
        {"equally far, below the own seat", 3, {-1, -1, -1}, {{100, 150}, {150, 100}, {100, 100}}, {0, 1, 2}, 2, 0},
        {"strictly nearer wins", 3, {-1, -1, -1}, {{100, 100}, {100, 150}, {140, 100}}, {0, 1, 2}, 0, 2},
        {"an ally is never the enemy", 3, {1, 1, 2}, {{100, 100}, {100, 110}, {200, 200}}, {0, 1, 2}, 0, 2},
        {"a defeated seat is passed over", 3, {-1, -1, -1}, {{100, 100}, {100, 110}, {200, 200}}, {0, 2}, 0, 2},
        {"seats out of play are not looked at", 2, {-1, -1, -1}, {{100, 100}, {200, 200}, {100, 110}}, {0, 1, 2}, 0,
         1},
        {"all defeated: the highest hostile seat", 4, {1, 2, 3, 1}, {{10, 10}, {20, 20}, {30, 30}, {40, 40}}, {0, 3}, 0,
         2},
        {"all defeated: the highest other seat", 4, {-1, -1, -1, -1}, {{10, 10}, {20, 20}, {30, 30}, {40, 40}}, {3}, 3,
         2},
        {"no hostile seat: unchanged", 3, {1, 1, 1}, {{10, 10}, {20, 20}, {30, 30}}, {0, 1, 2}, 1, 5},
    };
    for (const Case& c : cases) {
        SimWorld    s(128, 128);
        MatchWorld& w = *s.world;
        // Player count, teams and starts are all in place before the pick, which reads each of
        // them; the posts come last because they stand on the starts.
        w.playerCount = c.players;
        setTeams(w, c.teams);
        for (size_t i = 0; i < c.starts.size(); ++i) w.starts[i] = c.starts[i];
        for (const int32_t seat : c.standing) placePost(s, seat, w.starts[static_cast<size_t>(seat)]);

        ComputerPlayer player(c.seat);
        // No case has a seat 5, so this value can survive only if the pick leaves the enemy alone,
        // as the case without a hostile seat expects.
        player.enemy = 5;
        player.pickNearestEnemy(w);
        EXPECT_EQ(player.enemy, c.expected) << c.name;
    }
}

// ---------------------------------------------------------------------------
// Difficulty and persona
// ---------------------------------------------------------------------------

// Personas A B C D in data order; the difficulty Level lists C, a missing name and B.
struct PersonaData {
    // Built afresh for each case. The order A, B, C, D gives the indices 0 to 3 that the seeded
    // draw uses when it falls back to every persona.
    SimWorld s;
    PersonaData() {
        for (const char* id : {"A", "B", "C", "D"}) addPersona(s.rules, id);
        // The missing name is dropped before the draw, which leaves two candidates in the list's
        // own order: C at 0 and B at 1. Data order would have put B first.
        addDifficulty(s.rules, "Level").Personas = {"C", "Missing", "B"};
        addDifficulty(s.rules, "Ghostly").Personas = {"Missing", "Gone"};
    }
};

// The draw is (seed >> 3) modulo the number of candidates. With C and B, seed 8 gives 1 and so B,
// while seed 17 gives 2, wraps to 0 and gives C. Over all four personas seed 27 gives 3, which is
// D. Seed 0 skips the draw and the difficulty's list, and takes A.
TEST(ComputerPlayerSetUp, PersonaIsTheNamedOneElseTheSeedsCandidate) {
    struct Case {
        const char* name;
        const char* difficultyId;
        const char* personaId;
        uint32_t    seed;
        const char* expectedDifficulty;  // empty: none
        const char* expectedPersona;
    };
    const Case cases[] = {
        {"named, not in the difficulty's list", "Level", "D", 1, "Level", "D"},
        {"named in another case", "level", "d", 1, "Level", "D"},
        {"a missing name: the candidates", "Level", "Nobody", 8, "Level", "B"},
        {"seed >> 3 is 0", "Level", "", 1, "Level", "C"},
        {"seed >> 3 is 1", "Level", "", 15, "Level", "B"},
        {"seed >> 3 is 2: modulo two", "Level", "", 17, "Level", "C"},
        {"seed 0: the data's first", "Level", "", 0, "Level", "A"},
        {"no difficulty: every persona", "", "", 27, "", "D"},
        {"an unknown difficulty: every persona", "Brutal", "", 16, "", "C"},
        {"no listed persona exists: every persona", "Ghostly", "", 9, "Ghostly", "B"},
    };
    for (const Case& c : cases) {
        PersonaData    data;
        ComputerPlayer player(0, 0.0f, c.seed, c.difficultyId, c.personaId);
        player.setUp(*data.s.world);
        ASSERT_TRUE(player.setUpDone) << c.name;
        // A difficulty that is not found leaves the pointer null, which the table writes as an
        // empty name.
        const std::string difficulty = player.difficulty ? player.difficulty->id : "";
        EXPECT_EQ(difficulty, c.expectedDifficulty) << c.name;
        ASSERT_NE(player.persona, nullptr) << c.name;
        EXPECT_EQ(player.persona->id, c.expectedPersona) << c.name;
    }
}

// The seeds cover both ways of choosing: 0 asks for the first persona, the others for a remainder
// over the candidates. With no personas there is neither a first nor a count to divide by, yet
// set-up still has to finish.
TEST(ComputerPlayerSetUp, WithoutPersonasInTheDataTheStartValuesStay) {
    SimWorld s;
    addDifficulty(s.rules, "Level").Personas = {"Missing"};
    for (const uint32_t seed : {0u, 1u, 99u}) {
        ComputerPlayer player(0, 0.0f, seed, "Level", "Missing");
        player.setUp(*s.world);
        EXPECT_TRUE(player.setUpDone);
        EXPECT_EQ(player.persona, nullptr) << seed;
        // Compared with a default-constructed record, not with literals, so changing a start value
        // does not break the test.
        const PersonaValues start;
        EXPECT_EQ(player.personaValues.attackRatio, start.attackRatio);
        EXPECT_EQ(player.personaValues.maxDefences, start.maxDefences);
        EXPECT_EQ(player.personaValues.economy, start.economy);
        EXPECT_TRUE(player.personaValues.openingRoles.empty());
        EXPECT_TRUE(player.personaValues.mix.empty());
        // The difficulty was found but sets no Waves, and no persona adds a factor, so the product
        // stays at 1.
        EXPECT_EQ(player.army.waveSizeFactor, 1.0f);
    }
}

TEST(ComputerPlayerSetUp, ShippedDifficultiesAndPersonasAreCopied) {
    MatchWorld world(test::shippedRules());
    test::layFlatGround(world, 64, 64);
    struct Case {
        const char*          difficulty;
        const char*          persona;
        float                thinkPeriod;
        bool                 retreat, focusFire, standOff, scout;
        float                counterBuild;
        int32_t              trucks, builders;
        std::vector<int32_t> opening;
        std::array<float, 13> mix;
        float                attackRatio, homeGuard, raidEvery;
        int32_t              prongs, maxDefences, powerMargin;
        float                defences, expand, waveSizeFactor;
    };
    const Case cases[] = {
        {"Easy", "Turtle", 2.0f, true, false, false, true, 0.3f, 0, 0, {1, 2, 10, 3, 100},
         {1, 1, 1, 1, 2, 1.5f, 1, 1, 1, 1, 1, 1, 1}, 2.5f, 0.6f, 0.0f, 1, 14, 8, 3.0f, 0.5f, 0.7f * 0.6f},
        {"Hard", "Rusher", 0.5f, true, true, true, true, 1.0f, 1, 1, {1, 3, 4, 2},
         {1.5f, 1, 2, 1.5f, 1, 1, 1, 1, 1, 1, 1, 1, 1}, 1.1f, 0.1f, 180.0f, 2, -1, -1, 0.5f, 1.0f, 1.3f * 0.5f},
        {"Passive", "Airman", 1.0f, false, true, true, false, 1.0f, 0, 0, {1, 2, 3, 5, 6},
         {1, 1, 1, 1, 1, 1, 2, 1, 1.5f, 1.5f, 1, 1, 1}, 1.5f, 0.2f, 180.0f, 1, -1, -1, 1.0f, 1.0f, 1.0f},
    };
    for (const Case& c : cases) {
        ComputerPlayer player(0, 0.0f, 1, c.difficulty, c.persona);
        player.setUp(world);
        ASSERT_NE(player.persona, nullptr) << c.persona;
        // Set-up may swap a persona for its fallback, so the id is checked before the values;
        // otherwise a swap would show up as a row of unrelated mismatches.
        ASSERT_EQ(player.persona->id, c.persona);
        const DifficultyValues& d = player.difficultyValues;
        EXPECT_EQ(d.thinkPeriod, c.thinkPeriod) << c.difficulty;
        EXPECT_EQ(d.retreat, c.retreat) << c.difficulty;
        EXPECT_EQ(d.focusFire, c.focusFire) << c.difficulty;
        EXPECT_EQ(d.standOff, c.standOff) << c.difficulty;
        EXPECT_EQ(d.scout, c.scout) << c.difficulty;
        EXPECT_FLOAT_EQ(d.counterBuild, c.counterBuild) << c.difficulty;
        EXPECT_EQ(d.trucks, c.trucks) << c.difficulty;
        EXPECT_EQ(d.builders, c.builders) << c.difficulty;
        const PersonaValues& p = player.personaValues;
        EXPECT_EQ(p.openingRoles, c.opening) << c.persona;
        EXPECT_EQ(p.mix, std::vector<float>(c.mix.begin(), c.mix.end())) << c.persona;
        EXPECT_FLOAT_EQ(p.attackRatio, c.attackRatio) << c.persona;
        EXPECT_FLOAT_EQ(p.homeGuard, c.homeGuard) << c.persona;
        EXPECT_EQ(p.raidEvery, c.raidEvery) << c.persona;
        EXPECT_EQ(p.prongs, c.prongs) << c.persona;
        EXPECT_EQ(p.maxDefences, c.maxDefences) << c.persona;
        EXPECT_EQ(p.powerMargin, c.powerMargin) << c.persona;
        EXPECT_EQ(p.defences, c.defences) << c.persona;
        EXPECT_EQ(p.expand, c.expand) << c.persona;
        // This factor is a product of two floats, so it is compared with a rounding tolerance.
        EXPECT_FLOAT_EQ(player.army.waveSizeFactor, c.waveSizeFactor) << c.difficulty << " " << c.persona;
    }
}

// The four cases switch the two sources of the wave size factor on and off. A missing source
// counts as 1, so the difficulty alone gives 1.5, the persona alone 0.4, and both together 0.6.
TEST(ComputerPlayerSetUp, EveryPersonaValueIsCopiedAndTheWaveSizeFactorMultiplies) {
    struct Case {
        bool  difficulty, persona;
        float expectedFactor;
    };
    const Case cases[] = {{true, true, 1.5f * 0.4f}, {true, false, 1.5f}, {false, true, 0.4f}, {false, false, 1.0f}};
    for (const Case& c : cases) {
        SimWorld      s;
        AIPersonaDef& p = addPersona(s.rules, "Every");
        // Role names are matched without regard to case, and their order is kept: these four
        // become 0, 11, 12 and 100.
        p.Opening       = {"hq", "Superweapon", "Other", "aa"};
        p.AttackRatio   = 2.0f;
        p.HomeGuard     = 0.3f;
        p.RaidEvery     = 60.0f;
        p.Prongs        = 2;
        p.Towns         = 1.5f;
        p.Economy       = 3.0f;
        p.Air           = 0.25f;
        p.Airmobile     = 0.75f;
        // Zero is a real setting here and has to arrive as 0, not be taken for a field left unset.
        p.Navy          = 0.0f;
        p.Defences      = 2.0f;
        p.MaxDefences   = 4;
        p.PowerMargin   = 6;
        p.Expand        = 0.4f;
        p.Raze          = 2.5f;
        p.Waves         = 0.4f;
        // Support is given twice in different case to show that both spellings reach the same
        // slot: 0.5 is written first, then 0.25 replaces it. Roles not named keep the factor 1.
        p.Mix           = {{"support", 0.5f}, {"Infantry", 3.0f}, {"Support", 0.25f}};
        addDifficulty(s.rules, "Level").Waves = 1.5f;

        ComputerPlayer player(0, 0.0f, 1, c.difficulty ? "Level" : "", c.persona ? "Every" : "");
        // An empty persona name alone would not leave the player without one: seed 1 draws index
        // 0, which is Every. Emptying the order removes the candidates, and it is early enough
        // here because the rules are read in setUp, not in the constructor.
        if (!c.persona) s.rules.personaOrder.clear();
        player.setUp(*s.world);
        EXPECT_FLOAT_EQ(player.army.waveSizeFactor, c.expectedFactor) << c.difficulty << c.persona;
        // Without a persona the values are the start values, so the comparisons below would not
        // apply.
        if (!c.persona) continue;
        const PersonaValues& v = player.personaValues;
        EXPECT_EQ(v.attackRatio, 2.0f);
        EXPECT_EQ(v.homeGuard, 0.3f);
        EXPECT_EQ(v.raidEvery, 60.0f);
        EXPECT_EQ(v.prongs, 2);
        EXPECT_EQ(v.towns, 1.5f);
        EXPECT_EQ(v.economy, 3.0f);
        EXPECT_EQ(v.air, 0.25f);
        EXPECT_EQ(v.airmobile, 0.75f);
        EXPECT_EQ(v.navy, 0.0f);
        EXPECT_EQ(v.defences, 2.0f);
        EXPECT_EQ(v.maxDefences, 4);
        EXPECT_EQ(v.powerMargin, 6);
        EXPECT_EQ(v.expand, 0.4f);
        EXPECT_EQ(v.raze, 2.5f);
        EXPECT_EQ(v.openingRoles, (std::vector<int32_t>{0, 11, 12, 100}));
        // A role named twice keeps its last factor.
        EXPECT_EQ(v.mix, (std::vector<float>{3.0f, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0.25f}));
    }
}

// ---------------------------------------------------------------------------
// The water a persona needs
// ---------------------------------------------------------------------------

TEST(ComputerPlayerSetUp, ShippedAdmiralWithoutSeaBecomesBalanced) {
    MatchWorld world(test::shippedRules());
    test::layFlatGround(world, 64, 64);
    // Confirms the premise: with no cell a ship can pass, the Admiral cannot keep its place.
    ASSERT_EQ(world.navGrid.classGrid(MoveShip).passableCount, 0);
    ComputerPlayer player(0, 0.0f, 1, "Normal", "Admiral");
    player.setUp(world);
    ASSERT_NE(player.persona, nullptr);
    EXPECT_EQ(player.persona->id, "Balanced");
    EXPECT_EQ(player.personaValues.navy, 1.0f);  // the Balanced values, not the Admiral's 3
}

// Land 2 m high on 256 m square, with water 4 m deep where asked.
enum class Water { None, Sea, TwoLakes };

// Cells are 2 m wide, so the sea covers the full width and roughly the first 30 m of depth. The
// two lakes end near x = 80 m and begin again near x = 160 m; the land between them leaves each
// start close to water but no way by ship from one to the other. The ground is lowered before the
// water is laid at height 0, which gives the 4 m of depth.
Terrain waterTerrain(Water water) {
    Terrain t = test::flatTerrain(128, 128, 2.0f);
    if (water == Water::Sea) {
        test::setGround(t, 0, 0, 128, 15, -4.0f);
        test::setWater(t, 0, 0, 128, 15, 0.0f);
    } else if (water == Water::TwoLakes) {
        test::setGround(t, 0, 0, 40, 15, -4.0f);
        test::setWater(t, 0, 0, 40, 15, 0.0f);
        test::setGround(t, 80, 0, 128, 15, -4.0f);
        test::setWater(t, 80, 0, 128, 15, 0.0f);
    }
    return t;
}

// A persona that needs water keeps its place only if the own start is within 200 m of ship water,
// the enemy start within 250 m, and both waters are connected. Otherwise its fallback is taken
// once, without checking the fallback's own need: Sailor ends at Harbour on dry land although
// Harbour needs water too. A fallback name that matches nothing gives the first persona in the
// order.
TEST(ComputerPlayerSetUp, APersonaNeedingWaterKeepsItOnlyWithASeaBetweenTheStarts) {
    struct Case {
        const char* name;
        Water       water;
        glm::vec2   ownStart, enemyStart;
        const char* personaId;
        const char* expected;
    };
    const Case cases[] = {
        {"dry: the fallback", Water::None, {40, 60}, {200, 60}, "Sailor", "Harbour"},
        {"dry: the fallback's own need is not checked", Water::None, {40, 60}, {200, 60}, "Harbour", "First"},
        {"dry: a fallback that does not exist gives the first", Water::None, {40, 60}, {200, 60}, "Stranded", "First"},
        {"dry: a persona without the need stays", Water::None, {40, 60}, {200, 60}, "Landsman", "Landsman"},
        {"one sea: stays", Water::Sea, {40, 60}, {200, 60}, "Sailor", "Sailor"},
        {"two lakes: the fallback", Water::TwoLakes, {40, 60}, {200, 60}, "Sailor", "Harbour"},
        {"own start over 200 m from water", Water::Sea, {40, 240}, {200, 60}, "Sailor", "Harbour"},
        {"enemy start under 250 m from water", Water::Sea, {40, 60}, {200, 240}, "Sailor", "Sailor"},
    };
    for (const Case& c : cases) {
        SimWorld s(128, 128);
        for (const char* id : {"First", "Sailor", "Harbour", "Stranded", "Landsman"}) addPersona(s.rules, id);
        AIPersonaDef* sailor   = s.rules.findPersona("Sailor");
        AIPersonaDef* harbour  = s.rules.findPersona("Harbour");
        AIPersonaDef* stranded = s.rules.findPersona("Stranded");
        sailor->NeedsWater = harbour->NeedsWater = stranded->NeedsWater = true;
        // Written in lower case on purpose: the fallback is looked up without regard to case, like
        // a persona named directly.
        sailor->Fallback   = "harbour";
        harbour->Fallback  = "First";
        stranded->Fallback = "Nobody";
        // Sets Sailor apart from the others, so values copied before the swap to the fallback
        // would not match the final persona's Navy.
        sailor->Navy       = 3.0f;

        MatchWorld& w = *s.world;
        w.terrain     = waterTerrain(c.water);
        // The ship cells come from the terrain, so the grid has to be rebuilt after the terrain is
        // replaced and before the distances below or setUp read it.
        w.navGrid.build(w.terrain, {});
        w.starts[0] = c.ownStart;
        w.starts[1] = c.enemyStart;
        // The far starts lie between the two limits, so each limit is what decides.
        if (c.ownStart.y > 200.0f) {
            // The sea ends near 30 m and the far starts lie at 240 m, so the distance is about 210
            // m: too far for the own start, near enough for the enemy's.
            const float d = glm::length(w.navGrid.nearestPassable(c.ownStart, MoveShip) - c.ownStart);
            ASSERT_GT(d, 200.0f);
            ASSERT_LT(d, 250.0f);
        }
        if (c.enemyStart.y > 200.0f) {
            const float d = glm::length(w.navGrid.nearestPassable(c.enemyStart, MoveShip) - c.enemyStart);
            ASSERT_GT(d, 200.0f);
            ASSERT_LT(d, 250.0f);
        }
        ComputerPlayer player(0, 0.0f, 1, "", c.personaId);
        player.setUp(w);
        // The water cases hold only if seat 1 is the enemy, because starts[1] is the other end
        // that is measured.
        EXPECT_EQ(player.enemy, 1) << c.name;
        ASSERT_NE(player.persona, nullptr) << c.name;
        EXPECT_EQ(player.persona->id, c.expected) << c.name;
        // Read through the persona finally chosen, so the record and its copied values have to
        // agree after a swap.
        EXPECT_EQ(player.personaValues.navy, player.persona->Navy) << c.name;
    }
}

// ---------------------------------------------------------------------------
// The first-wave delay
// ---------------------------------------------------------------------------

TEST(ComputerPlayerSetUp, WaveTimerIsAtLeastThirtySecondsAndSetsTheFirstWaveTick) {
    // The cap on the delay in ticks. Converting an infinite or huge float to an integer is
    // undefined in C++, so the delay is held at 2^62, which also leaves room to add the current
    // tick without wrapping round.
    constexpr float    kInf      = std::numeric_limits<float>::infinity();
    constexpr uint64_t kMostTick = uint64_t{1} << 62;
    struct Case {
        const char* name;
        float       personaFirstWave;  // NaN: no persona
        float       aiDelay;
        uint64_t    tick;
        float       expectedTimer;
        uint64_t    expectedFirstWaveTick;
    };
    // A NaN can stand for "no persona" because no case needs it as a real FirstWave. It has to be
    // tested with isnan, since NaN never compares equal, not even to itself.
    const float kNoPersona = std::nanf("");
    // The timer is the larger of 30 s and first wave plus delay; the tick is the current one plus
    // the timer at 30 ticks a second, less 30. So 10 + 5 = 15 is raised to 30 s, and 30 * 30 - 30
    // = 870. With no persona, 90 + 100.5 = 190.5 s is 5715 ticks, and from tick 10 that gives
    // 5695. A negative FirstWave means the general value of 90, but 0 counts as given.
    const Case  cases[] = {
        {"FirstWave 10 and 5: 30 s", 10.0f, 5.0f, 0, 30.0f, 870},
        {"the same later in the match", 10.0f, 5.0f, 1000, 30.0f, 1870},
        {"FirstWave -1: the [AI] one", -1.0f, 0.0f, 0, 90.0f, 2670},
        {"FirstWave 0 is the persona's", 0.0f, 45.0f, 0, 45.0f, 1320},
        {"no persona: the [AI] one", kNoPersona, 100.5f, 10, 190.5f, 10 + 5715 - 30},
        {"a NaN delay adds nothing", 10.0f, std::nanf(""), 0, 30.0f, 870},
        {"a NaN delay, the [AI] wave", kNoPersona, std::nanf(""), 0, 90.0f, 2670},
        {"minus infinity: 30 s", 10.0f, -kInf, 0, 30.0f, 870},
        {"infinity: held", 10.0f, kInf, 5, kInf, 5 + kMostTick - 30},
        {"1e30: held", 10.0f, 1e30f, 5, 1e30f, 5 + kMostTick - 30},
    };
    for (const Case& c : cases) {
        SimWorld s;
        if (!std::isnan(c.personaFirstWave)) addPersona(s.rules, "Waver").FirstWave = c.personaFirstWave;
        // Set before setUp, because the first wave tick is absolute and counts from the world's
        // current tick.
        s.world->tickCount = c.tick;
        ComputerPlayer player(0, c.aiDelay, 1);
        player.setUp(*s.world);
        EXPECT_EQ(player.waveTimer, c.expectedTimer) << c.name;
        EXPECT_EQ(player.army.firstWaveTick, c.expectedFirstWaveTick) << c.name;
    }
}

// ---------------------------------------------------------------------------
// The tick
// ---------------------------------------------------------------------------

TEST(ComputerPlayerTick, TheFirstTickSetsUpThinksAndRunsTheTownStage) {
    // The think and town timers start at 0, so the first tick already brings them due and they
    // restart at 2 s and 20 s. The wave timer is filled by set-up on the same tick and then loses
    // one step. The army timer is counted down from 0 and not restarted here.
    SimWorld s;
    addDifficulty(s.rules, "Slow").Think = 2.0f;
    ComputerPlayer player(0, 0.0f, 1, "Slow");
    player.tick(*s.world, kTickSeconds);
    EXPECT_TRUE(player.setUpDone);
    EXPECT_EQ(player.thinkTimer, 2.0f);
    EXPECT_EQ(player.townTimer, 20.0f);
    EXPECT_EQ(player.waveTimer, 90.0f - kTickSeconds);
    EXPECT_EQ(player.army.armyTimer, -kTickSeconds);
    EXPECT_EQ(player.enemy, 1);
}

TEST(ComputerPlayerTick, AThinkRestartsItsTimerAtTheFullPeriod) {
    struct Case {
        float think;  // the difficulty's period
        float before;
        float expected;
    };
    // A timer is due at 0 or below. In the first case 0.01 less a thirtieth of a second is about
    // -0.023, and the restart sets the full 2 s instead of 1.977. Three seconds overdue still
    // leads to one think, not several to catch up.
    const Case cases[] = {
        {2.0f, 0.01f, 2.0f},                        // ran 0.023 s below 0: not carried over
        {2.0f, kTickSeconds, 2.0f},                 // exactly 0
        {0.5f, -3.0f, 0.5f},                        // long overdue
        {2.0f, 0.5f, 0.5f - kTickSeconds},          // no think
        {10.0f, 1.0f, 1.0f - kTickSeconds},         // no think
    };
    for (const Case& c : cases) {
        SimWorld s;
        addDifficulty(s.rules, "Level").Think = c.think;
        ComputerPlayer player(0, 0.0f, 1, "Level");
        // The first tick does the set-up and restarts the timer, so the value under test can only
        // be put in afterwards.
        player.tick(*s.world, kTickSeconds);
        player.thinkTimer = c.before;
        player.tick(*s.world, kTickSeconds);
        EXPECT_EQ(player.thinkTimer, c.expected) << c.think << " " << c.before;
    }
}

// Seat 1 starts 20 m away and seat 2 about 226 m, so seat 1 is the pick while it stands. Once its
// only post is gone, tick 2 still keeps it as the enemy, because the timer stands at 0.5; tick 3
// brings the timer to 0, and the think moves to seat 2.
TEST(ComputerPlayerTick, EnemyIsChosenAgainOnlyAtAThink) {
    SimWorld    s(128, 128);
    MatchWorld& w = *s.world;
    w.playerCount = 3;
    w.starts[0]   = {40, 40};
    w.starts[1]   = {60, 40};
    w.starts[2]   = {200, 200};
    placePost(s, 0, w.starts[0]);
    const Entity near = placePost(s, 1, w.starts[1]);
    placePost(s, 2, w.starts[2]);
    addDifficulty(s.rules, "Level").Think = 1.0f;

    // Steps of half a second, exact in binary: thinks on ticks 1, 3, 5.
    ComputerPlayer player(0, 0.0f, 1, "Level");
    player.tick(w, 0.5f);
    ASSERT_EQ(player.enemy, 1);
    w.registry.destroy(near);  // seat 1 is now defeated
    struct Case {
        int32_t ticks;  // run so far
        int32_t enemy;
    };
    const Case cases[] = {{2, 1}, {3, 2}, {4, 2}};
    int32_t    ticked  = 1;
    for (const Case& c : cases) {
        // Ticks run on from the previous case, so the cases have to be listed in rising order.
        for (; ticked < c.ticks; ++ticked) player.tick(w, 0.5f);
        EXPECT_EQ(player.enemy, c.enemy) << c.ticks;
    }
}

TEST(ComputerPlayerTick, TownStageEveryTwentySecondsAndWaveChecksAtTheInterval) {
    SimWorld s;
    s.rules.ai.WaveInterval = 12.0f;
    // With no delay a FirstWave of 0 is raised to the 30 s minimum, which is the 60 half-second
    // steps before the first check.
    addPersona(s.rules, "Quick").FirstWave = 0.0f;
    ComputerPlayer player(0, 0.0f, 1);
    // Steps of half a second, exact in binary. The town stage on ticks 1, 41,
    // 81; the first wave check after 30 s (tick 60), then every 12 s (tick 84).
    struct Case {
        int32_t ticks;  // run so far
        float   town;
        float   wave;
    };
    // The cases sit on both sides of each restart. The town timer restarts at 20 on tick 1 and, 40
    // steps later, on tick 41. The wave timer runs from 30 to 0 on tick 60, restarts at 12, and
    // needs 24 more steps to tick 84. At tick 83 the town timer shows 19, one second after its
    // restart on tick 81.
    const Case cases[] = {
        {1, 20.0f, 29.5f}, {40, 0.5f, 10.0f}, {41, 20.0f, 9.5f}, {59, 11.0f, 0.5f},
        {60, 10.5f, 12.0f}, {61, 10.0f, 11.5f}, {83, 19.0f, 0.5f}, {84, 18.5f, 12.0f},
    };
    int32_t ticked = 0;
    for (const Case& c : cases) {
        for (; ticked < c.ticks; ++ticked) player.tick(*s.world, 0.5f);
        EXPECT_EQ(player.townTimer, c.town) << c.ticks;
        EXPECT_EQ(player.waveTimer, c.wave) << c.ticks;
    }
}

TEST(ComputerPlayerTick, ASeatOutsideTheEightSetsNothingUpAndSendsNothing) {
    SimWorld    s;
    MatchWorld& w = *s.world;
    addPersona(s.rules, "Any");
    // Valid seats run from 0 to 7, so -1 and 8 are the nearest refused ones on either side; seat 0
    // between them shows that the same arguments work for a valid seat.
    for (const int32_t seat : {-1, 0, 8}) w.computerPlayers.emplace_back(seat, 5.0f, 9u);
    for (int32_t i = 0; i < 3; ++i) {
        for (ComputerPlayer& player : w.computerPlayers) {
            player.tick(w, kTickSeconds);
            // Checked after each player, so a failure names the seat that sent the command.
            EXPECT_TRUE(w.pendingCommands.empty()) << player.seat;
        }
        w.tick(kTickSeconds);
    }
    struct Case {
        int32_t seat;
        bool    setUp;
    };
    // In the order the players were added, since the loop pairs them by index; the seat check
    // below guards that pairing.
    const Case cases[] = {{-1, false}, {0, true}, {8, false}};
    for (size_t i = 0; i < 3; ++i) {
        const Case&           c      = cases[i];
        ComputerPlayer&       player = w.computerPlayers[i];
        ASSERT_EQ(player.seat, c.seat);
        EXPECT_EQ(player.setUpDone, c.setUp) << c.seat;
        EXPECT_EQ(player.persona != nullptr, c.setUp) << c.seat;
        EXPECT_EQ(player.townTimer != 0.0f, c.setUp) << c.seat;
        EXPECT_EQ(player.thinkTimer != 0.0f, c.setUp) << c.seat;
        // The rest applies to refused seats only: their wave timer, first wave tick and army timer
        // must still hold the values they were constructed with.
        if (c.setUp) continue;
        EXPECT_EQ(player.waveTimer, -1.0f) << c.seat;
        EXPECT_EQ(player.army.firstWaveTick, 0u) << c.seat;
        EXPECT_EQ(player.army.armyTimer, 0.0f) << c.seat;
        // Called directly, too: nothing changes.
        player.enemy = 3;
        // The refusal has to sit in these methods as well as in tick, since a direct call does not
        // pass through tick. The enemy set to 3 just before shows whether either of them wrote to
        // the record.
        player.setUp(w);
        player.pickNearestEnemy(w);
        EXPECT_FALSE(player.setUpDone) << c.seat;
        EXPECT_EQ(player.enemy, 3) << c.seat;
    }
}

}  // namespace bkn::computer_player_test
