/*
 * Tests how Perception turns a world into what the computer seat knows: enemies seen and
 * remembered, hits by hidden submarines, own and enemy strength, income, and the pressure of
 * attacks by direction. Tests of update build a Stage, set fog, components or counters by hand,
 * and run updates at chosen ticks, mostly through think. Perception carries state from one think
 * to the next, so ageing and losses show only when a first think has recorded something and a
 * later one finds it changed. noteAttack, threatDirection and threatAt are tested without a think,
 * on fields filled in by hand.
 */
#include "sim/ai/perception.h"

#include "data/building_def.h"
#include "data/unit_def.h"
#include "data/weapon_def.h"
#include "sim/ai/army_state.h"
#include "sim/components.h"
#include "sim/match_world.h"
#include "sim/sim_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace bkn::perception_test {

constexpr int32_t kSeat  = 0;
constexpr int32_t kEnemy = 1;

// A 128 m world with a tank, a harvester, a builder, a submarine and two
// structures; the computer seat is 0, its enemy 1. The fog starts dark.
struct Stage {
    // Members are initialised in declaration order, so s has to stay first: world and every
    // definition reference below are bound from it. Those references are held while further
    // definitions are added, which needs rules storage that does not move its entries.
    test::SimWorld s{64, 64};
    MatchWorld&    world = *s.world;
    WeaponDef&     cannon;
    WeaponDef&     flak;
    UnitDef&       tank;
    UnitDef&       truck;
    UnitDef&       engineer;
    UnitDef&       sub;
    BuildingDef&   depot;
    BuildingDef&   battery;
    Perception     p;

    Stage()
        : cannon(s.rules.weapons.findOrAdd("Cannon")), flak(s.rules.weapons.findOrAdd("Flak")),
          tank(test::addUnit(s.rules, "Tank")), truck(test::addUnit(s.rules, "Truck")),
          engineer(test::addUnit(s.rules, "Engineer")), sub(test::addUnit(s.rules, "Sub")),
          depot(test::addBuilding(s.rules, "Depot", 8.0f, 8.0f)),
          battery(test::addBuilding(s.rules, "Battery", 4.0f, 4.0f)) {
        cannon.hitsGround = true;
        cannon.hitsHelicopters = false;
        flak.hitsGround = false;
        flak.hitsHelicopters = true;
        flak.hitsJets = true;
        flak.Range = 20.0f;
        tank.Cost = 500;
        tank.MaxHealth = 200.0f;
        tank.primaryWeapon = &cannon;
        truck.Cost = 300;
        truck.HarvestLoad = 100;
        truck.primaryWeapon = &cannon;  // armed, yet a harvester
        engineer.Cost = 400;
        engineer.Builder = true;
        engineer.primaryWeapon = &cannon;
        sub.Cost = 800;
        sub.Naval = false;  // on flat dry ground; only the Submerged mark matters here
        sub.Submarine = true;
        sub.primaryWeapon = &cannon;
        depot.Cost = 1000;
        depot.SupplyDepot = true;
        battery.Cost = 600;
        battery.Weapon = &flak;
        world.starts[kSeat]  = {16.0f, 16.0f};
        world.starts[kEnemy] = {112.0f, 112.0f};
    }

    Entity unit(const UnitDef& def, int32_t seat, glm::vec2 at) { return world.createUnit(def, seat, at, 0.0f); }
    // A revealed disc stays in view until darken is called, since no test here steps the world:
    // the same cell still counts as seen at later thinks.
    void   reveal(glm::vec2 at, float radius = 6.0f) { world.fog.revealDisc(kSeat, at, radius); }
    // Clears the grids of what is in view now and touches nothing else in the fog. Called between
    // two thinks, it keeps the later one from refreshing a sighting made by the earlier one.
    void   darken() {
        for (auto& g : world.fog.visibleNow) std::fill(g.begin(), g.end(), uint8_t(0));
    }
    // Jumps the clock straight to the tick and runs one update. The ticks between are not
    // simulated, so units, health and fog differ from the last think only where the test changed
    // them.
    void think(uint64_t tick) {
        world.tickCount = tick;
        p.update(world, kSeat, kEnemy);
    }
};

// ---------------------------------------------------------------------------

TEST(PerceptionSightings, EnemySeenAndDestroyedSoonAddsItsCostOnce) {
    struct Case {
        const char* name;
        bool        harvester;  // a non-combat definition
        uint64_t    deathAfter; // ticks after the sighting
        float       loss;       // enemyLosses after the think that misses it
    };
    // The limit of 300 ticks is exclusive: a tank found missing 299 ticks after its sighting
    // counts, one found missing after 300 does not. The cost of 500 has already been multiplied by
    // 0.98 when that think ends, so the first value to be seen is 490.
    const Case cases[] = {
        {"one tick later", false, 1, 500.0f * 0.98f},
        {"299 ticks later", false, 299, 500.0f * 0.98f},
        {"300 ticks later", false, 300, 0.0f},
        {"much later", false, 2000, 0.0f},
        {"a harvester is no army", true, 1, 0.0f},
    };
    for (const Case& c : cases) {
        Stage        st;
        const Entity e = st.unit(c.harvester ? st.truck : st.tank, kEnemy, {60.0f, 60.0f});
        st.reveal({60.0f, 60.0f});
        st.think(100);
        ASSERT_EQ(st.p.recent.count(e), 1u) << c.name;
        EXPECT_EQ(st.p.enemyLosses, 0.0f) << c.name;
        // The entity vanishes while its cell is still revealed, so the next think has to notice
        // that it is gone, not merely out of sight. The entry must then leave both maps, whether
        // it counted as a loss or not.
        st.world.registry.destroy(e);
        st.think(100 + c.deathAfter);
        EXPECT_FLOAT_EQ(st.p.enemyLosses, c.loss) << c.name;
        EXPECT_EQ(st.p.recent.count(e), 0u) << c.name;
        EXPECT_EQ(st.p.memory.count(e), 0u) << c.name;
        // One more think with nothing new to find: 490 becomes 480.2 by decay alone. Adding the
        // loss a second time would give (490 + 500) x 0.98 = 970.2.
        st.think(101 + c.deathAfter);
        EXPECT_FLOAT_EQ(st.p.enemyLosses, c.loss * 0.98f) << c.name << ": counted once";
    }
}

TEST(PerceptionSightings, OnlyTheSeatsOwnFogShowsEnemies) {
    struct Case {
        const char* name;
        int32_t     owner;
        bool        submarine;
        bool        detected;  // the submarine's mark holds the seat's team
        bool        revealed;  // the seat sees the cell
        bool        sighted;
    };
    // A sighting needs an owner outside the seat's alliance, a cell in the seat's own view and,
    // for a submerged unit, the seat's team in its mark. Each row without a sighting fails just
    // one of these, so it tests that condition alone.
    const Case cases[] = {
        {"an enemy in the fog", kEnemy, false, false, false, false},
        {"an enemy in view", kEnemy, false, false, true, true},
        {"an ally in view", 2, false, false, true, false},
        {"an own unit in view", kSeat, false, false, true, false},
        {"a submerged enemy in view, undetected", kEnemy, true, false, true, false},
        {"a submerged enemy in view, detected", kEnemy, true, true, true, true},
        {"a detected submarine in the fog", kEnemy, true, true, false, false},
    };
    for (const Case& c : cases) {
        Stage st;
        st.world.seats[kSeat].team = 1;
        st.world.seats[2].team     = 1;
        st.world.playerCount       = 3;
        st.world.updateAlliances();
        const Entity e = st.unit(c.submarine ? st.sub : st.tank, c.owner, {60.0f, 60.0f});
        // seenBy is a bit mask by fog team, not by seat, so the bit is taken from teamOfSeat.
        // Teams and alliances are settled above, before the mark is written.
        if (c.detected) st.world.registry.get<Submerged>(e).seenBy = uint8_t(1u << st.world.fog.teamOfSeat(kSeat));
        if (c.revealed) st.reveal({60.0f, 60.0f});
        // Nothing changes between the three thinks: a sighting must survive repeated updates, and
        // a hidden unit must not slip in at a later one.
        for (uint64_t tick : {30u, 60u, 90u}) {
            st.think(tick);
            EXPECT_EQ(st.p.recent.count(e), c.sighted ? 1u : 0u) << c.name << " at " << tick;
            EXPECT_EQ(st.p.memory.count(e), c.sighted ? 1u : 0u) << c.name << " at " << tick;
        }
    }
}

TEST(PerceptionSightings, ASightingRecordsWhatWasSeen) {
    Stage        st;
    // x and z differ on purpose of the check below: swapped coordinates would show.
    const Entity e = st.unit(st.tank, kEnemy, {60.0f, 50.0f});
    st.world.registry.get<Health>(e).hp = 50.0f;
    st.reveal({60.0f, 50.0f});
    st.think(77);
    ASSERT_EQ(st.p.recent.count(e), 1u);
    const Sighting& s = st.p.recent.at(e);
    EXPECT_EQ(s.def, &st.tank);
    EXPECT_EQ(s.x, 60.0f);
    EXPECT_EQ(s.z, 50.0f);
    EXPECT_EQ(s.tick, 77u);
    // Health is stored as a share of the full health, 50 / 200. The quotient 0.25 is exact in
    // binary, so plain equality is enough.
    EXPECT_EQ(s.health, 0.25f);
    EXPECT_EQ(st.p.thinkTick, 77u);
}

// recent forgets after [AI] Memory seconds, memory after 9000 ticks.
TEST(PerceptionSightings, SightingsAgeOut) {
    struct Case {
        uint64_t age;
        bool     inRecent;
        bool     inMemory;
    };
    // At 30 ticks a second, recent keeps 120 s and memory 300 s. Both limits are inclusive: an
    // entry exactly as old as the limit stays, and one tick more drops it. From 3601 to 9000 ticks
    // a unit is therefore in memory alone.
    const Case cases[] = {
        {1, true, true}, {3600, true, true}, {3601, false, true}, {9000, false, true}, {9001, false, false},
    };
    for (const Case& c : cases) {
        Stage        st;
        const Entity e = st.unit(st.tank, kEnemy, {60.0f, 60.0f});
        st.reveal({60.0f, 60.0f});
        st.think(100);
        // The tank is alive and still standing there. With the cell in view, the second think
        // would sight it again and restart its age, and no row could expire.
        st.darken();
        st.think(100 + c.age);
        EXPECT_EQ(st.p.recent.count(e), c.inRecent ? 1u : 0u) << c.age;
        EXPECT_EQ(st.p.memory.count(e), c.inMemory ? 1u : 0u) << c.age;
    }
}

// ---------------------------------------------------------------------------

TEST(PerceptionHiddenHits, OnlyAnUnseenSubmarineMarksTheHit) {
    struct Case {
        const char* name;
        int32_t     attacker;  // 0 submerged, 1 submerged but detected, 2 surfaced in view, 3 gone, 4 none
        bool        marked;
    };
    // What marks a hit is that the attacker is still submerged or cannot be found. Detection makes
    // no difference: the detected row is marked too. A null attacker is treated like one that is
    // gone, and only the surfaced submarine in view leaves hiddenHitTick at -1.
    const Case cases[] = {
        {"a submerged submarine", 0, true},
        {"a submerged submarine, detected", 1, true},
        {"a surfaced submarine in view", 2, false},
        {"an attacker gone since", 3, true},
        {"no attacker", 4, true},
    };
    for (const Case& c : cases) {
        Stage        st;
        const Entity victim = st.unit(st.tank, kSeat, {30.0f, 40.0f});
        Entity       attacker = kNullEntity;
        if (c.attacker != 4) attacker = st.unit(st.sub, kEnemy, {50.0f, 40.0f});
        if (c.attacker == 1) st.world.registry.get<Submerged>(attacker).seenBy = 0xFF;
        if (c.attacker == 2) st.world.registry.remove<Submerged>(attacker);
        if (c.attacker == 3) st.world.registry.destroy(attacker);
        // The disc covers the attacker's place in every row, so fog cannot be the reason why a hit
        // is marked.
        st.reveal({50.0f, 40.0f}, 30.0f);
        // No shot is fired; the component is written by hand, with a hit count and the attacker.
        st.world.registry.emplace<SubmarineHit>(victim, SubmarineHit{.hits = 1, .attacker = attacker});
        st.think(120);
        EXPECT_EQ(st.p.hiddenHitTick, c.marked ? 120 : -1) << c.name;
        // The recorded place is the victim's, 20 m away from the attacker. The count below is
        // stored in every row, marked or not, so that a hit already judged is not taken for a new
        // one later.
        EXPECT_EQ(st.p.hiddenHitPos, c.marked ? glm::vec2(30.0f, 40.0f) : glm::vec2(0.0f)) << c.name;
        EXPECT_EQ(st.p.hitCounts.at(victim), 1) << c.name;
    }
}

// hits is a running total, and hitCounts holds the total last read for each unit; a higher total
// means a new hit. Traced through the thinks: 2 with nothing stored marks tick 100, 2 against 2
// leaves that mark alone at tick 200, and 3 against 2 marks tick 300.
TEST(PerceptionHiddenHits, OnlyNewHitsCountAndGoneUnitsAreDropped) {
    Stage        st;
    const Entity victim   = st.unit(st.tank, kSeat, {30.0f, 40.0f});
    const Entity attacker = st.unit(st.sub, kEnemy, {50.0f, 40.0f});
    st.world.registry.emplace<SubmarineHit>(victim, SubmarineHit{.hits = 2, .attacker = attacker});
    st.think(100);
    EXPECT_EQ(st.p.hiddenHitTick, 100);
    st.think(200);  // no hit since
    EXPECT_EQ(st.p.hiddenHitTick, 100);
    st.world.registry.get<SubmarineHit>(victim).hits = 3;
    st.think(300);
    EXPECT_EQ(st.p.hiddenHitTick, 300);
    EXPECT_EQ(st.p.hitCounts.at(victim), 3);
    // Entries of units that no longer exist must go, or hitCounts would keep growing during a
    // match. The time of the last hidden hit is not tied to the victim and outlives it.
    st.world.registry.destroy(victim);
    st.think(400);
    EXPECT_TRUE(st.p.hitCounts.empty());
    EXPECT_EQ(st.p.hiddenHitTick, 300);
}

// ---------------------------------------------------------------------------

TEST(PerceptionStrength, OwnArmyAndItsLosses) {
    Stage        st;
    const Entity a = st.unit(st.tank, kSeat, {20.0f, 20.0f});
    const Entity b = st.unit(st.tank, kSeat, {24.0f, 20.0f});
    st.unit(st.truck, kSeat, {28.0f, 20.0f});
    st.unit(st.engineer, kSeat, {32.0f, 20.0f});
    st.unit(st.tank, kEnemy, {100.0f, 100.0f});
    st.world.registry.get<Health>(b).hp = 100.0f;
    st.think(30);
    // Strength weighs cost by health: 500 x 200/200 + 500 x 100/200 = 750. The truck and the
    // engineer are armed but add nothing, being a harvester and a builder.
    EXPECT_FLOAT_EQ(st.p.ownStrength, 750.0f);
    // The map keeps the full cost whatever the health, so the damaged tank also stands at 500. It
    // gives a later think both the units to look for and the cost to add when one is missing.
    EXPECT_EQ(st.p.ownCombatUnits, (std::map<Entity, float>{{a, 500.0f}, {b, 500.0f}}));
    EXPECT_EQ(st.p.ownLosses, 0.0f);
    st.world.registry.destroy(a);
    st.think(60);
    // The order of steps differs from enemyLosses, which is already reduced in the think that
    // notices the loss. Here the full 500 shows first, and 500 x 0.98 = 490 only one think later.
    EXPECT_FLOAT_EQ(st.p.ownLosses, 500.0f);
    EXPECT_FLOAT_EQ(st.p.ownStrength, 250.0f);
    st.think(90);
    EXPECT_FLOAT_EQ(st.p.ownLosses, 490.0f);
}

// incomeRate stays at 600 (10 earned a think); the own army is one tank (500).
TEST(PerceptionStrength, UnseenAllowanceGrowsButNeverPassesOwnStrength) {
    struct Case {
        const char* name;
        uint64_t    now;
        int64_t     seenAt;      // -1: the enemy start never in view
        bool        depotKnown;  // a known, unseen enemy depot
        bool        enemyTank;   // one enemy tank remembered at full health
        float       strength;
    };
    // The expected allowance fits half the income since the base was last seen: 600 a minute over
    // 900 ticks (half a minute) gives 300, halved 150. At 3600 ticks it would be 600 and is held
    // to the own 500. Once the base has been seen and no depot is known, three tenths remain: 300
    // x 0.3 = 90. The limit applies to the allowance alone, so a remembered tank comes on top: 500
    // + 300 = 800.
    const Case cases[] = {
        {"never seen, 900 ticks", 900, -1, false, false, 150.0f},
        {"never seen, 1800 ticks", 1800, -1, false, false, 300.0f},
        {"never seen, 3600 ticks: held to the own army", 3600, -1, false, false, 500.0f},
        {"never seen, 36000 ticks", 36000, -1, false, false, 500.0f},
        {"never seen, with a remembered tank", 1800, -1, false, true, 800.0f},
        {"in view now", 3600, 3600, false, false, 0.0f},
        {"seen 1800 ticks ago", 3600, 1800, false, false, 90.0f},
        {"seen 1800 ticks ago, a depot known", 3600, 1800, true, false, 300.0f},
    };
    for (const Case& c : cases) {
        Stage st;
        st.unit(st.tank, kSeat, {20.0f, 20.0f});
        if (c.enemyTank) {
            st.unit(st.tank, kEnemy, {60.0f, 60.0f});
            st.reveal({60.0f, 60.0f});
        }
        if (c.depotKnown) {
            const Entity d = st.world.createStructure(kEnemy, st.depot, {100.0f, 60.0f}, true, 0);
            st.world.registry.get<Building>(d).seenBy[kSeat] = 1;
        }
        // From its starting value of -1 the first think would only record the earnings. At 0 it
        // counts the 10 earned, which is just what keeps the rate level: 600 x 44/45 + 10 x 60/45
        // = 600.
        st.p.lastEarned = 0;
        st.p.incomeRate = 600.0f;
        int64_t earned  = 0;
        if (c.seenAt >= 0) {
            st.reveal(st.world.starts[kEnemy]);
            // earned is a running total, raised by 10 ahead of each think, so rows with two thinks
            // end at the same rate as rows with one.
            st.world.seats[kSeat].earned = earned += 10;
            st.think(static_cast<uint64_t>(c.seenAt));
            // When seenAt equals now, both thinks run on the same tick with the base still in
            // view. In the other rows the darkness freezes baseSeenTick at seenAt.
            if (static_cast<uint64_t>(c.seenAt) != c.now) st.darken();
        }
        if (c.enemyTank) st.reveal({60.0f, 60.0f});
        st.world.seats[kSeat].earned = earned + 10;
        st.think(c.now);
        EXPECT_FLOAT_EQ(st.p.incomeRate, 600.0f) << c.name;
        EXPECT_FLOAT_EQ(st.p.ownStrength, 500.0f) << c.name;
        EXPECT_FLOAT_EQ(st.p.enemyStrength, c.strength) << c.name;
        EXPECT_EQ(st.p.baseSeenTick, c.seenAt) << c.name;
        // A base never seen counts as unseen since tick 0, so the whole clock is expected and the
        // -1 must not enter the subtraction.
        EXPECT_EQ(st.p.ticksSinceBaseSeen(st.world), c.seenAt < 0 ? c.now : c.now - uint64_t(c.seenAt)) << c.name;
    }
}

TEST(PerceptionStrength, KnownStructuresAreThoseOfOtherGroupsTheSeatHasSeen) {
    struct Case {
        const char* name;
        int32_t     owner;
        bool        flagged;
        bool        known;
    };
    // The test reveals nothing, so the structure's own flag for the seat is what makes it known.
    // The owner is checked as well: own and allied structures are left out even when flagged, and
    // owner 8 has to be turned away before it serves as an index.
    const Case cases[] = {
        {"an enemy's, seen", kEnemy, true, true},
        {"an enemy's, never seen", kEnemy, false, false},
        {"an ally's, seen", 2, true, false},
        {"the seat's own", kSeat, true, false},
        {"a seat past the last", 8, true, false},
    };
    for (const Case& c : cases) {
        Stage st;
        st.world.seats[kSeat].team = 4;
        st.world.seats[2].team     = 4;
        st.world.playerCount       = 3;
        st.world.updateAlliances();
        const Entity d = st.world.createStructure(c.owner, st.depot, {100.0f, 60.0f}, true, 0);
        st.world.registry.get<Building>(d).seenBy[kSeat] = c.flagged ? 1 : 0;
        // The share of 0.25 expected below rests on a full health of 1000 for the depot, which
        // Stage does not set itself.
        st.world.registry.get<Health>(d).hp              = 250.0f;
        st.think(30);
        ASSERT_EQ(st.p.knownStructures.size(), c.known ? 1u : 0u) << c.name;
        if (!c.known) continue;
        const KnownStructure& k = st.p.knownStructures[0];
        EXPECT_EQ(k.entity, d);
        EXPECT_EQ(k.def, &st.depot);
        EXPECT_EQ(glm::vec2(k.x, k.z), glm::vec2(100.0f, 60.0f));
        EXPECT_EQ(k.owner, kEnemy);
        EXPECT_FLOAT_EQ(k.health, 0.25f);
    }
}

// A seat past the last sees nothing and indexes nothing.
TEST(PerceptionStrength, ASeatPastTheLastLearnsNothing) {
    Stage st;
    st.unit(st.tank, kEnemy, {60.0f, 60.0f});
    const Entity d = st.world.createStructure(kEnemy, st.depot, {100.0f, 60.0f}, true, 0);
    // Every flag is set, so a list that stays empty is due to the seat number and not to an unseen
    // structure.
    st.world.registry.get<Building>(d).seenBy.fill(1);
    st.world.fog.reset({128.0f, 128.0f}, false);
    // -1 and 8 lie just outside the valid seats on either side. Each gets a fresh Perception, and
    // lastEarned still at -1 shows that no earnings were recorded for it.
    for (const int32_t seat : {-1, 8}) {
        Perception p;
        st.world.tickCount = 30;
        p.update(st.world, seat, kEnemy);
        EXPECT_TRUE(p.recent.empty()) << seat;
        EXPECT_TRUE(p.knownStructures.empty()) << seat;
        EXPECT_EQ(p.lastEarned, -1) << seat;
    }
}

// ---------------------------------------------------------------------------

TEST(PerceptionIncome, FirstThinkRecordsEarningsAndSpendingNeverLowersTheRate) {
    struct Case {
        const char*          name;
        std::vector<int64_t> earnedEachThink;
        std::vector<int32_t> spentEachThink;
        float                rate;
    };
    // The rates fit a smoothed income a minute that moves 1/45 of the way towards 60 x the new
    // earnings at each think. From 0, 450 earned gives 450 x 60 / 45 = 600; a think without
    // earnings then takes off 600 / 45 and leaves about 586.67. Each row with spending expects the
    // same rate as the row before it.
    const Case cases[] = {
        {"the first think only records", {1000}, {0}, 0.0f},
        {"the first think only records, money spent", {1000}, {5000}, 0.0f},
        {"450 earned", {1000, 1450}, {0, 0}, 600.0f},
        {"450 earned, money spent", {1000, 1450}, {0, 4000}, 600.0f},
        {"nothing earned", {1000, 1000}, {0, 0}, 0.0f},
        {"nothing earned, money spent", {1000, 1000}, {3000, 3000}, 0.0f},
        {"then nothing", {1000, 1450, 1450}, {0, 0, 0}, 600.0f - 600.0f / 45.0f},
        {"then nothing, money spent", {1000, 1450, 1450}, {0, 2000, 2000}, 600.0f - 600.0f / 45.0f},
    };
    for (const Case& c : cases) {
        Stage st;
        st.world.seats[kSeat].money = 20000;
        for (size_t i = 0; i < c.earnedEachThink.size(); ++i) {
            st.world.seats[kSeat].earned = c.earnedEachThink[i];
            // Spending lowers money but not the earned total. A rate worked out from the change in
            // money would take the 4000 spent for a loss.
            st.world.seats[kSeat].addMoney(-c.spentEachThink[i]);
            st.think(30 * (i + 1));
        }
        EXPECT_FLOAT_EQ(st.p.incomeRate, c.rate) << c.name;
        EXPECT_EQ(st.p.lastEarned, c.earnedEachThink.back()) << c.name;
    }
}

// ---------------------------------------------------------------------------

TEST(PerceptionAttacks, NoteAttackRaisesTheSectorOfItsDirection) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        glm::vec2   from;
        glm::vec2   at;
        int32_t     sector;  // -1: nothing changes
    };
    // Sectors step by 45 degrees, counted from -x: (angle + 180) / 45, modulo 8. For +z the angle
    // is 90, so 270 / 45 = 6. For -x it is 180, and 360 / 45 = 8 would index past the end without
    // the wrap.
    const Case cases[] = {
        {"toward +x", {10.0f, 10.0f}, {30.0f, 10.0f}, 4},
        {"toward -x wraps to 0", {10.0f, 10.0f}, {-5.0f, 10.0f}, 0},
        {"toward +z", {10.0f, 10.0f}, {10.0f, 40.0f}, 6},
        {"toward -z", {10.0f, 10.0f}, {10.0f, -40.0f}, 2},
        {"toward +x +z", {0.0f, 0.0f}, {5.0f, 5.0f}, 5},
        {"toward -x -z", {0.0f, 0.0f}, {-5.0f, -5.0f}, 1},
        {"exactly 1 m away", {0.0f, 0.0f}, {1.0f, 0.0f}, 4},
        {"under 1 m away", {10.0f, 10.0f}, {10.6f, 10.6f}, -1},
        {"the same point", {10.0f, 10.0f}, {10.0f, 10.0f}, -1},
        {"a NaN point", {10.0f, 10.0f}, {nan, 10.0f}, -1},
    };
    for (const Case& c : cases) {
        Perception p;
        // noteAttack is given no world, so it stamps an attack with the tick of the last think.
        p.thinkTick = 450;
        p.noteAttack(c.from, c.at, 800.0f);
        // An attack worth 800 adds 800 / 1000 = 0.8 to one sector and leaves the other seven at 0.
        for (int32_t i = 0; i < 8; ++i)
            EXPECT_EQ(p.pressure[size_t(i)], i == c.sector ? 0.8f : 0.0f) << c.name << ", sector " << i;
        // A rejected attack must leave every field alone. Below 1 m there is too little distance
        // to give a direction (0.6 m on both axes is 0.85 m), and a NaN has no sector at all.
        if (c.sector < 0) {
            EXPECT_EQ(p.lastAttackTick, -1) << c.name;
            EXPECT_EQ(p.lastAttackValue, 0.0f) << c.name;
            EXPECT_EQ(p.lastAttackPos, glm::vec2(0.0f)) << c.name;
        } else {
            EXPECT_EQ(p.lastAttackTick, 450) << c.name;
            EXPECT_EQ(p.lastAttackValue, 800.0f) << c.name;
            EXPECT_EQ(p.lastAttackPos, c.at) << c.name;
        }
    }
}

TEST(PerceptionAttacks, ThreatDirectionPointsToTheStrongestSector) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char*              name;
        std::array<float, 8>     pressure;
        std::optional<glm::vec2> direction;
    };
    // The threshold of 0.5 is inclusive, and a sector must be strictly stronger to replace an
    // earlier one. NaN sits in sector 0 because a maximum started from it would never be replaced:
    // no number compares greater than NaN. Sector 3 lies at 3 x 45 - 180 = -45 degrees, which
    // gives (0.707, -0.707).
    const Case cases[] = {
        {"all quiet", {}, std::nullopt},
        {"all below 0.5", {0.49f, 0.2f, 0.3f, 0.1f, 0.49f, 0.0f, 0.4f, 0.3f}, std::nullopt},
        {"sector 4 at 0.5", {0, 0, 0, 0, 0.5f, 0, 0, 0}, glm::vec2(1.0f, 0.0f)},
        {"sector 0", {0.9f, 0, 0, 0, 0.6f, 0, 0, 0}, glm::vec2(-1.0f, 0.0f)},
        {"a tie: the lower sector", {0, 0, 0.7f, 0, 0, 0, 0.7f, 0}, glm::vec2(0.0f, -1.0f)},
        {"sector 6", {0, 0, 0, 0, 0, 0, 2.0f, 0}, glm::vec2(0.0f, 1.0f)},
        {"a NaN never wins", {nan, 0, 0, 0.6f, 0, 0, 0, 0}, glm::vec2(std::sqrt(0.5f), -std::sqrt(0.5f))},
    };
    for (const Case& c : cases) {
        Perception p;
        p.pressure     = c.pressure;
        const auto got = p.threatDirection();
        ASSERT_EQ(got.has_value(), c.direction.has_value()) << c.name;
        if (!got) continue;
        EXPECT_NEAR(got->x, c.direction->x, 1e-6f) << c.name;
        // The y of the result is the world's z axis.
        EXPECT_NEAR(got->y, c.direction->y, 1e-6f) << c.name;
    }
}

// With the 0.5 threshold of threatDirection, this factor decides how long an attack keeps pointing
// the way: one worth 800 starts at 0.8 and drops below 0.5 after 94 thinks, as 0.8 x 0.995^94 is
// about 0.499.
TEST(PerceptionAttacks, PressureDecaysEachThink) {
    Stage st;
    st.p.pressure[3] = 1.0f;
    st.think(30);
    EXPECT_FLOAT_EQ(st.p.pressure[3], 0.995f);
    st.think(60);
    EXPECT_FLOAT_EQ(st.p.pressure[3], 0.995f * 0.995f);
}

// Remembered units by what they can hit, and anti-air structures for every class.
TEST(PerceptionAttacks, ThreatAtCountsWhatCanHitTheClass) {
    struct Case {
        const char* name;
        glm::vec2   point;
        float       radius;
        int32_t     targetClass;
        float       threat;
    };
    // A tank (cannon: ground) at (50, 50), half health: 250. A flak tank
    // (flak second: helicopters and jets) at (50, 80): 500. A battery (flak, range 20)
    // at (100, 50), full health: 600 x 1.5 = 900. RangeScale 2.
    const Case cases[] = {
        {"ground near the tank", {50.0f, 40.0f}, 5.0f, ThreatGround, 250.0f},
        {"ground, just out of reach", {50.0f, 39.9f}, 5.0f, ThreatGround, 0.0f},
        {"helicopters near both tanks", {50.0f, 65.0f}, 8.0f, ThreatHelicopter, 500.0f},
        {"ground near both tanks", {50.0f, 65.0f}, 8.0f, ThreatGround, 250.0f},
        {"jets near the battery", {70.0f, 50.0f}, 5.0f, ThreatJet, 900.0f},
        {"ground near the battery: its flak still counts", {70.0f, 50.0f}, 5.0f, ThreatGround, 900.0f},
        {"beyond the battery's range", {69.0f, 50.0f}, 5.0f, ThreatGround, 0.0f},
        {"submarines", {50.0f, 65.0f}, 8.0f, ThreatSubmarine, 0.0f},
        {"missiles", {50.0f, 65.0f}, 8.0f, ThreatMissile, 0.0f},
        {"a class past the last", {50.0f, 65.0f}, 8.0f, 9, 0.0f},
    };
    // One stage serves all rows, so threatAt must not change what it reads. No think runs either,
    // and the entries placed by hand stay as they are.
    Stage      st;
    UnitDef&   flakTank = test::addUnit(st.s.rules, "FlakTank");
    flakTank.Cost        = 500;
    flakTank.primaryWeapon = &st.cannon;
    // The flak is not the primary weapon, so the 500 expected for helicopters shows that the extra
    // weapons are looked at too.
    flakTank.extraWeapons  = {&st.flak};
    st.cannon.hitsGround   = false;  // the flak tank's cannon hits nothing but its flak
    st.s.rules.game.RangeScale = 2.0f;
    WeaponDef& gun = st.s.rules.weapons.findOrAdd("Gun");
    gun.hitsGround = true;
    gun.hitsHelicopters = false;
    // The tank shared the cannon that was just switched off. Without a gun of its own it would
    // threaten nothing on the ground, and the rows expecting 250 would get 0.
    st.tank.primaryWeapon = &gun;
    const Entity a = st.world.registry.create();
    const Entity b = st.world.registry.create();
    // The entities are bare keys without components, so definition, place and health must come
    // from the sighting. With radius 5 a unit 10 m away counts and one at 10.1 m does not; with
    // radius 8 the point (50, 65), 15 m from both tanks, is still in reach.
    st.p.memory[a] = Sighting{&st.tank, 50.0f, 50.0f, 0, 0.5f};
    st.p.memory[b] = Sighting{&flakTank, 50.0f, 80.0f, 0, 1.0f};
    // With radius 5 the battery counts for a point 30 m away and no longer for one at 31 m.
    st.p.knownStructures.push_back({kNullEntity, &st.battery, 100.0f, 50.0f, kEnemy, 1.0f});
    // Stage gives the depot no weapon, so it must add nothing, even at (69, 50), only 9 m away,
    // where 0 is expected.
    st.p.knownStructures.push_back({kNullEntity, &st.depot, 60.0f, 50.0f, kEnemy, 1.0f});
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(st.p.threatAt(st.world, c.point, c.radius, c.targetClass), c.threat) << c.name;
}

}  // namespace bkn::perception_test
