/*
 * Checks which parked jets the air wing sends, where to and how often, by calling think, runJets
 * or runRadarPlanes on a staged world and reading the queued commands. Fighters answer intruders
 * and otherwise cover the leading group; strikers look for a worthwhile target and otherwise
 * patrol; radar planes fly ahead of the fleet or towards the enemy. What the wing can know is set
 * by hand through the fog, the sightings and the known structures. The world is not advanced, so a
 * jet that got an order stays parked and ready, and the step tables test the wing's timers alone.
 */
#include "sim/ai/army_state.h"

#include "sim/ai/air_wing_stage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <vector>

#include <glm/geometric.hpp>

namespace bkn::air_wing_test {

// ---------------------------------------------------------------------------
// Orders and the stage
// ---------------------------------------------------------------------------

TEST(AirWingOrders, AttackOnNamesTheTargetAndNothingElse) {
    Stage        st;
    const Entity a = st.unit(st.tank, kSeat, {100.0f, 120.0f});
    const Entity b = st.unit(st.tank, kSeat, {110.0f, 120.0f});
    const Entity t = st.unit(st.tank, kEnemy, {300.0f, 300.0f});
    orderAttackOn(st.context, {}, t);
    EXPECT_TRUE(st.world.pendingCommands.empty()) << "no units, no command";
    orderAttackOn(st.context, {a, b}, t);
    ASSERT_EQ(st.world.pendingCommands.size(), 1u);
    const Command& c = st.world.pendingCommands[0];
    EXPECT_EQ(c.kind, CommandKind::Attack);
    // Both units travel in one command and keep the order in which they were passed.
    EXPECT_EQ(c.units, (std::vector<Entity>{a, b}));
    EXPECT_EQ(c.target, t);
    expectPlain(c, true);
}

TEST(AirWingOrders, JetsAreLookedAtEvery90TicksAndTheAssaultNeedsAirmobile) {
    Stage        st;
    // The radar plane serves as a probe: it gets an AttackMove at each look at the jets, so
    // counting those orders counts the looks.
    const Entity plane = st.parked(st.radar, {100.0f, 110.0f});
    struct Step {
        uint64_t tick;
        size_t   radarOrders;
    };
    // A look at 1000 sets the next to 1090, so 1045 and 1089 pass without one. The look at 1090
    // moves it to 1180, and the one at 1180 to 1270, the value checked after the loop.
    const Step steps[] = {{1000, 1}, {1045, 0}, {1089, 0}, {1090, 1}, {1100, 0}, {1180, 1}};
    for (const Step& step : steps) {
        st.world.pendingCommands.clear();
        st.now(step.tick);
        st.wing.think(st.context, st.perception, st.army);
        const std::vector<Command> orders = st.commandsOf(CommandKind::AttackMove);
        ASSERT_EQ(orders.size(), step.radarOrders) << "tick " << step.tick;
        if (step.radarOrders == 1) {
            EXPECT_EQ(orders[0].units, std::vector<Entity>{plane}) << "tick " << step.tick;
        }
    }
    EXPECT_EQ(st.wing.nextJetThink, 1270u);
    // Set by the first step at tick 1000 and left alone by the later ones, since 1180 still lies
    // before 1600.
    EXPECT_EQ(st.wing.nextAssault, 1600u) << "the idle assault looks again 600 ticks on";

    Stage quiet;
    // The weight is cleared before the first think, so nextAssault keeps its 0 where the stage
    // above reached 1600.
    quiet.persona.airmobile = 0.0f;
    quiet.wing.think(quiet.context, quiet.perception, quiet.army);
    EXPECT_EQ(quiet.wing.nextAssault, 0u) << "without airmobile weight the assault is never looked at";
}

// ---------------------------------------------------------------------------
// Fighters
// ---------------------------------------------------------------------------

TEST(AirWingFighters, AnIntruderOverTheBaseOrArmyDrawsEveryReadyFighter) {
    struct Case {
        const char*            name;
        std::vector<glm::vec2> intruders;  // enemy gunships
        bool                   revealed;
        int                    target;  // index into intruders; -1 none
    };
    // The intruder at (650, 350) is 71 m from the wave member at (600, 300), and the one at (200,
    // 150) is 85 m from the yard. In the last row the distances from the start are 134 m and 58 m,
    // so the second intruder is the target.
    const Case cases[] = {
        {"over the base", {{200.0f, 150.0f}}, true, 0},
        {"near a wave member far from the base", {{650.0f, 350.0f}}, true, 0},
        {"far from the base and the army", {{900.0f, 150.0f}}, true, -1},
        {"over the base in the fog", {{200.0f, 150.0f}}, false, -1},
        {"two over the base: the one nearer the start", {{220.0f, 160.0f}, {150.0f, 130.0f}}, true, 1},
    };
    for (const Case& c : cases) {
        Stage st;
        st.army.firstWaveTick = 5000;  // no cover, no strikes: only interception
        st.world.createStructure(kSeat, st.yard, {120.0f, 120.0f}, true, 0);
        const Entity member = st.unit(st.tank, kSeat, {600.0f, 300.0f});
        // The wave makes its member part of the army that fighters protect, though it stands far
        // from the yard and the start.
        st.army.formGroup(st.context, GroupKind::Wave, {member}, {{800.0f, 800.0f}});
        const Entity f1 = st.parked(st.fighter, {90.0f, 100.0f});
        const Entity f2 = st.parked(st.fighter, {95.0f, 100.0f});
        st.unit(st.fighter, kSeat, {100.0f, 100.0f});  // airborne: not ready
        std::vector<Entity> intruders;
        for (const glm::vec2 p : c.intruders) {
            intruders.push_back(st.unit(st.gunship, kEnemy, p));
            // The fog starts dark, and an intruder the seat cannot see draws nobody, even over the
            // base.
            if (c.revealed) st.reveal(p);
        }
        // Forming the wave may queue orders for its member. Dropping whatever the setup queued
        // lets the checks below count runJets alone.
        st.world.pendingCommands.clear();

        st.wing.runJets(st.context, st.perception, st.army);
        const std::vector<Command> attacks = st.commandsOf(CommandKind::Attack);
        if (c.target < 0) {
            // The whole queue must be empty, not just free of attacks: with the first wave at tick
            // 5000 the wave gets no cover either.
            EXPECT_TRUE(st.world.pendingCommands.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(attacks.size(), 1u) << c.name;
        EXPECT_EQ(attacks[0].units, (std::vector<Entity>{f2, f1})) << c.name;  // view order: the later made first
        EXPECT_EQ(attacks[0].target, intruders[size_t(c.target)]) << c.name;
        // Even with two intruders over the base there is one command: the fighters go together
        // against one target.
        EXPECT_EQ(st.world.pendingCommands.size(), 1u) << c.name;
    }
}

// A fighter of Ammo 2 (1 from a ski-jump carrier) with a missile of 2 rounds.
TEST(AirWingFighters, OnlyReadyJetsAreSent) {
    struct Case {
        const char* name;
        int32_t     mode, stores, rounds;
        float       hp;
        bool        moving, skiJump;
        bool        ready;
    };
    // A row that is not ready spoils a single condition of the first row. Hit points are out of
    // 100, so 60 is exactly 0.6 and passes, while 59 does not.
    const Case cases[] = {
        {"parked, full and sound", JetParked, 2, 2, 100.0f, false, false, true},
        {"at 0.6 of its hit points", JetParked, 2, 2, 60.0f, false, false, true},
        {"below 0.6 of its hit points", JetParked, 2, 2, 59.0f, false, false, false},
        {"in the air", JetAirborne, 2, 2, 100.0f, false, false, false},
        {"short of stores", JetParked, 1, 2, 100.0f, false, false, false},
        {"short of rounds", JetParked, 2, 1, 100.0f, false, false, false},
        {"with a move order", JetParked, 2, 2, 100.0f, true, false, false},
        {"full at a ski-jump carrier", JetParked, 1, 2, 100.0f, false, true, true},
    };
    for (const Case& c : cases) {
        Stage st;
        // What counts as full depends on where the jet is based: 2 stores at an ordinary base, 1
        // at a ski-jump carrier. One store therefore fails in the fifth row and passes in the
        // last.
        st.fighter.Ammo        = 2;
        st.fighter.SkiJumpAmmo = 1;
        UnitDef& deck          = test::addUnit(st.s.rules, "Deck");
        deck.JetSlot           = {{0.0f, 0.0f}};
        deck.SkiJump           = 5.0f;
        st.world.createStructure(kSeat, st.yard, {120.0f, 120.0f}, true, 0);
        const Entity f   = st.parked(st.fighter, {90.0f, 100.0f});
        Jet&         jet = st.world.registry.get<Jet>(f);
        // The parked jet's state is overwritten after it is made, so a row controls mode, stores
        // and rounds whatever a new jet starts with.
        jet.mode         = c.mode;
        jet.stores       = c.stores;
        jet.rounds[0]    = c.rounds;
        // Only the last row gives the jet this home; in the others the deck is a definition
        // without a unit.
        if (c.skiJump) jet.home = st.unit(deck, kSeat, {60.0f, 60.0f});
        st.world.registry.get<Health>(f).hp = c.hp;
        if (c.moving) st.world.registry.emplace<MoveOrder>(f, MoveOrder{.goal = {300.0f, 300.0f}});
        // A visible intruder near the base is present in each row, so a missing attack means that
        // the jet was not ready.
        const Entity intruder = st.unit(st.gunship, kEnemy, {200.0f, 150.0f});
        st.reveal({200.0f, 150.0f});
        st.wing.runJets(st.context, st.perception, st.army);
        const std::vector<Command> attacks = st.commandsOf(CommandKind::Attack);
        ASSERT_EQ(attacks.size(), c.ready ? 1u : 0u) << c.name;
        if (c.ready) {
            EXPECT_EQ(attacks[0].units, std::vector<Entity>{f}) << c.name;
            EXPECT_EQ(attacks[0].target, intruder) << c.name;
        }
    }
}

TEST(AirWingFighters, WithoutIntrudersTheyCoverTheLeadingGroupAtMostEvery1800Ticks) {
    Stage        st;
    const Entity wave  = st.unit(st.tank, kSeat, {400.0f, 100.0f});   // 300 m out
    const Entity sweep = st.unit(st.tank, kSeat, {100.0f, 700.0f});   // 600 m out
    const Entity town  = st.unit(st.tank, kSeat, {900.0f, 100.0f});   // 800 m out, not a wave
    st.army.formGroup(st.context, GroupKind::Wave, {wave}, {{800.0f, 800.0f}});
    st.army.formGroup(st.context, GroupKind::Sweep, {sweep}, {{800.0f, 800.0f}});
    // The town group is the farthest out and would win if its kind counted. Between the other two
    // the sweep leads, with 600 m against 300 m.
    st.army.formGroup(st.context, GroupKind::Town, {town}, {{800.0f, 800.0f}});
    const Entity f1 = st.parked(st.fighter, {90.0f, 100.0f});
    // A first wave due exactly now already allows cover; the stage named early below sets it one
    // tick later.
    st.army.firstWaveTick = 1000;

    struct Step {
        uint64_t tick;
        bool     cover;
    };
    // Cover sent at 1000 sets nextCover to 2800, so 2799 is the last tick without it. The look at
    // 1090 shows that the wait is longer than the usual 90 ticks between looks.
    const Step steps[] = {{1000, true}, {1090, false}, {2799, false}, {2800, true}};
    for (const Step& step : steps) {
        st.world.pendingCommands.clear();
        st.now(step.tick);
        st.wing.runJets(st.context, st.perception, st.army);
        if (!step.cover) {
            EXPECT_TRUE(st.world.pendingCommands.empty()) << "tick " << step.tick;
            continue;
        }
        ASSERT_EQ(st.world.pendingCommands.size(), 1u) << "tick " << step.tick;
        const Command& c = st.world.pendingCommands[0];
        EXPECT_EQ(c.kind, CommandKind::Move);
        EXPECT_EQ(c.units, std::vector<Entity>{f1});
        // The sweep has a single member, so the point to cover is that unit's own position.
        EXPECT_EQ(c.point, glm::vec2(100.0f, 700.0f));
        expectPlain(c, false);
        EXPECT_EQ(st.wing.nextCover, step.tick + 1800u);
    }

    Stage early;
    early.army.firstWaveTick = 1001;
    // This wave is 500 m out and would earn cover by its distance, so only the first wave tick
    // holds the fighter back.
    early.army.formGroup(early.context, GroupKind::Wave, {early.unit(early.tank, kSeat, {600.0f, 100.0f})},
                         {{800.0f, 800.0f}});
    early.parked(early.fighter, {90.0f, 100.0f});
    early.world.pendingCommands.clear();
    early.wing.runJets(early.context, early.perception, early.army);
    EXPECT_TRUE(early.world.pendingCommands.empty()) << "no cover before the first wave";

    Stage home;
    home.army.formGroup(home.context, GroupKind::Wave, {home.unit(home.tank, kSeat, {300.0f, 100.0f})},
                        {{800.0f, 800.0f}});
    home.parked(home.fighter, {90.0f, 100.0f});
    home.world.pendingCommands.clear();
    home.wing.runJets(home.context, home.perception, home.army);
    EXPECT_TRUE(home.world.pendingCommands.empty()) << "a wave 200 m out needs no cover";
    // A look that sends no cover starts no wait, so a wave that marches on can be covered at the
    // next look.
    EXPECT_EQ(home.wing.nextCover, 0u);
}

// ---------------------------------------------------------------------------
// Strikers
// ---------------------------------------------------------------------------

// Two strikers of Cost 500: a strike power of 600 and a salvo of 2 x 2 x 100 = 400.
TEST(AirWingStrikers, UnitTargetsWorthLessThan400AreSkipped) {
    struct Case {
        const char* name;
        int32_t     cost;
        int32_t     harvestLoad;
        int32_t     count;     // side by side, 10 m apart
        float       armour;    // the bomb's factor against them; 0: no armour
        bool        revealed;
        int32_t     antiAir;   // Cost of remembered anti-air at the target; 0 none
        bool        attacked;
    };
    // A target's worth adds up what one salvo catches around it: two tanks of 300 make 600, and a
    // factor of 2 from the armour lifts one tank of 300 to 600. 400 is just enough. Anti-air must
    // exceed the strike power to protect the target, so 601 does and 600 does not.
    const Case cases[] = {
        {"a tank worth 300", 300, 0, 1, 0.0f, true, 0, false},
        {"a tank worth 400", 400, 0, 1, 0.0f, true, 0, true},
        {"a harvester of 200 counts double", 200, 50, 1, 0.0f, true, 0, true},
        {"two tanks of 300 side by side", 300, 0, 2, 0.0f, true, 0, true},
        {"a tank of 300 whose armour doubles the bomb", 300, 0, 1, 2.0f, true, 0, true},
        {"a tank of 800 in the fog", 800, 0, 1, 0.0f, false, 0, false},
        {"a tank of 800 under anti-air above the strike power", 800, 0, 1, 0.0f, true, 601, false},
        {"a tank of 800 under anti-air at the strike power", 800, 0, 1, 0.0f, true, 600, true},
    };
    for (const Case& c : cases) {
        Stage   st;
        ArmorDef plate;
        // The multipliers are indexed by the weapon's damage type. The stage gives the bomb type
        // 0, so one entry is enough.
        plate.multipliers = {c.armour};
        st.tank.Cost        = c.cost;
        st.tank.HarvestLoad = c.harvestLoad;
        // Without armour in the row the pointer is left alone; pointing it at a plate with factor
        // 0 would make the bomb worthless instead of plain.
        if (c.armour > 0.0f) st.tank.Armor = &plate;
        st.aa.Cost = c.antiAir;
        const Entity s1 = st.parked(st.striker, {90.0f, 100.0f});
        const Entity s2 = st.parked(st.striker, {95.0f, 100.0f});
        std::vector<Entity> targets;
        for (int32_t i = 0; i < c.count; ++i)
            targets.push_back(st.unit(st.tank, kEnemy, {500.0f + 10.0f * float(i), 500.0f}));
        // One disc of 40 m around (505, 500) uncovers the single tank as well as the pair at x 500
        // and 510.
        if (c.revealed) st.reveal({505.0f, 500.0f}, 40.0f);
        if (c.antiAir > 0) st.sight(st.aa, {500.0f, 528.0f});  // within the 30 m threat radius, outside the 25 m worth
        st.world.pendingCommands.clear();

        st.wing.runJets(st.context, st.perception, st.army);
        if (!c.attacked) {
            EXPECT_TRUE(st.world.pendingCommands.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(st.world.pendingCommands.size(), 1u) << c.name;
        const Command& a = st.world.pendingCommands[0];
        EXPECT_EQ(a.kind, CommandKind::Attack) << c.name;
        EXPECT_EQ(a.units, (std::vector<Entity>{s2, s1})) << c.name;  // view order: the later made first
        EXPECT_EQ(a.target, targets.back()) << c.name;                  // the first met of equals
    }
}

TEST(AirWingStrikers, AStructureTooStrongForOneSalvoIsNoTarget) {
    SuperweaponDef launcher;
    struct Case {
        const char* name;
        float       maxHealth;
        float       health;
        float       armour;  // 0: none
        bool        superweapon;
        bool        attacked;
    };
    // A salvo of 400 has to cover half of the health that is left: 800 needs 400, 801 needs 400.5.
    // At half health 1600 has 800 left and again needs 400. Armour with factor 2 raises the salvo
    // to 800, which is half of 1600.
    const Case cases[] = {
        {"half of 800 falls to a salvo of 400", 800.0f, 1.0f, 0.0f, false, true},
        {"half of 801 does not", 801.0f, 1.0f, 0.0f, false, false},
        {"half of 1600 at half health does", 1600.0f, 0.5f, 0.0f, false, true},
        {"half of 1600 under armour that doubles the bomb does", 1600.0f, 1.0f, 2.0f, false, true},
        {"a superweapon whatever its strength", 100000.0f, 1.0f, 0.0f, true, true},
    };
    for (const Case& c : cases) {
        Stage    st;
        ArmorDef plate;
        plate.multipliers  = {c.armour};
        // A worth of 500 passes the limit of 400 in each row, so the structure's strength alone
        // decides, except for the superweapon.
        st.yard.Cost       = 1000;  // Power 0: weight 1, worth 500
        st.yard.MaxHealth  = c.maxHealth;
        st.yard.Armor      = c.armour > 0.0f ? &plate : nullptr;
        st.yard.Superweapon = c.superweapon ? &launcher : nullptr;
        st.parked(st.striker, {90.0f, 100.0f});
        st.parked(st.striker, {95.0f, 100.0f});
        const Entity site = st.world.createStructure(kEnemy, st.yard, {600.0f, 600.0f}, true, 0);
        // The fog over the site is never lifted: the wing finds structures through this list. The
        // last value is the share of health left, which scales the yard's MaxHealth.
        st.perception.knownStructures.push_back({site, &st.yard, 600.0f, 600.0f, kEnemy, c.health});
        st.world.pendingCommands.clear();

        st.wing.runJets(st.context, st.perception, st.army);
        const std::vector<Command> attacks = st.commandsOf(CommandKind::Attack);
        if (!c.attacked) {
            EXPECT_TRUE(attacks.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(attacks.size(), 1u) << c.name;
        EXPECT_EQ(attacks[0].target, site) << c.name;
    }
}

TEST(AirWingStrikers, WithNothingWorthItTheyPatrolTheEnemyDepotAtMostEvery2700Ticks) {
    Stage       st;
    BuildingDef& depot = test::addBuilding(st.s.rules, "Depot", 8.0f, 8.0f);
    depot.SupplyDepot  = true;
    depot.Cost         = 300;  // worth 300 as a target: too little
    // Weak enough for one striker's salvo of 2 x 100 = 200, so it is the depot's worth and not its
    // strength that rules out an attack.
    depot.MaxHealth    = 100.0f;
    const Entity s1    = st.parked(st.striker, {90.0f, 100.0f});
    st.unit(st.tank, kEnemy, {500.0f, 500.0f});  // worth 300
    // The tank has to be visible, so that it is passed over for its worth of 300 and not because
    // of the fog.
    st.reveal({500.0f, 500.0f});
    const Entity far  = st.world.createStructure(kEnemy, depot, {850.0f, 850.0f}, true, 0);
    const Entity near = st.world.createStructure(kEnemy, depot, {600.0f, 650.0f}, true, 0);
    // The farther depot goes into the list first, so taking the first entry would give the wrong
    // point. From the striker at (90, 100) the two are about 1068 m and 750 m away.
    st.perception.knownStructures.push_back({far, &depot, 850.0f, 850.0f, kEnemy, 1.0f});
    st.perception.knownStructures.push_back({near, &depot, 600.0f, 650.0f, kEnemy, 1.0f});

    struct Step {
        uint64_t tick;
        bool     patrol;
    };
    // The patrol sent at 1000 sets the next to 3700, so 3699 is the last tick without one.
    const Step steps[] = {{1000, true}, {1090, false}, {3699, false}, {3700, true}};
    for (const Step& step : steps) {
        st.world.pendingCommands.clear();
        st.now(step.tick);
        st.wing.runJets(st.context, st.perception, st.army);
        if (!step.patrol) {
            EXPECT_TRUE(st.world.pendingCommands.empty()) << "tick " << step.tick;
            continue;
        }
        ASSERT_EQ(st.world.pendingCommands.size(), 1u) << "tick " << step.tick;
        const Command& c = st.world.pendingCommands[0];
        // The patrol goes to a point with an AttackMove and names no target, unlike the Attack
        // sent against something worth a strike.
        EXPECT_EQ(c.kind, CommandKind::AttackMove);
        EXPECT_EQ(c.units, std::vector<Entity>{s1});
        EXPECT_EQ(c.point, glm::vec2(600.0f, 650.0f)) << "the depot nearer the strikers";
        expectPlain(c, false);
        EXPECT_EQ(st.wing.nextStrikePatrol, step.tick + 2700u);
    }
}

TEST(AirWingStrikers, WithoutAKnownDepotTheyPatrolSuppliesByTheEnemyStart) {
    struct Case {
        const char* name;
        glm::vec2   pile;
        int32_t     amount;
        bool        patrol;
    };
    // The enemy starts at (900, 900), so the pile at (850, 880) is 54 m from it. The other rows
    // spoil the amount or the distance.
    const Case cases[] = {
        {"a pile by the enemy start", {850.0f, 880.0f}, 500, true},
        {"an empty pile by the enemy start", {850.0f, 880.0f}, 0, false},
        {"a pile 300 m from the enemy start", {600.0f, 900.0f}, 500, false},
    };
    for (const Case& c : cases) {
        Stage        st;
        const Entity s1   = st.parked(st.striker, {90.0f, 100.0f});
        const Entity pile = st.world.registry.create();
        // Map points have x and y, while a Transform keeps the second one in z, so the pile's y
        // goes third. The pile lies in the dark, and the patrol is sent there all the same.
        st.world.registry.emplace<Transform>(pile, Transform{c.pile.x, 0.0f, c.pile.y, 0.0f});
        st.world.registry.emplace<SupplyPile>(pile, SupplyPile{c.amount, 500});
        st.wing.runJets(st.context, st.perception, st.army);
        if (!c.patrol) {
            EXPECT_TRUE(st.world.pendingCommands.empty()) << c.name;
            // Finding no place to patrol starts no wait, so strikers can leave as soon as a later
            // look finds one.
            EXPECT_EQ(st.wing.nextStrikePatrol, 0u) << c.name;
            continue;
        }
        ASSERT_EQ(st.world.pendingCommands.size(), 1u) << c.name;
        EXPECT_EQ(st.world.pendingCommands[0].kind, CommandKind::AttackMove) << c.name;
        EXPECT_EQ(st.world.pendingCommands[0].units, std::vector<Entity>{s1}) << c.name;
        EXPECT_EQ(st.world.pendingCommands[0].point, c.pile) << c.name;
    }

    Stage calm;
    // The same pile as in the first row above would draw a patrol, so the missing air weight alone
    // keeps the striker parked.
    calm.persona.air = 0.0f;
    calm.parked(calm.striker, {90.0f, 100.0f});
    const Entity pile = calm.world.registry.create();
    calm.world.registry.emplace<Transform>(pile, Transform{850.0f, 0.0f, 880.0f, 0.0f});
    calm.world.registry.emplace<SupplyPile>(pile, SupplyPile{500, 500});
    calm.wing.runJets(calm.context, calm.perception, calm.army);
    EXPECT_TRUE(calm.world.pendingCommands.empty()) << "no air weight: strikers stay";
}

// ---------------------------------------------------------------------------
// Radar planes
// ---------------------------------------------------------------------------

TEST(AirWingRadar, ARadarPlaneFliesAheadOfTheFleetOr35PercentOfTheWay) {
    // The direction from the seat's start to the enemy's. Both parts are equal, so each comes out
    // at about 0.7071 whatever the small addition.
    const glm::vec2 d = glm::normalize(glm::vec2(800.001f, 800.001f));
    struct Case {
        const char*            name;
        std::vector<glm::vec2> armedShips;
        bool                   unarmedShip;
        bool                   ready;
        bool                   ordered;
        glm::vec2              point;
    };
    // The starts lie 800 m apart on each axis, so 35 percent of the way is 100 + 0.35 x 800 = 380.
    // The two ships have their mean at (400, 100), and 100 m towards the enemy from there is about
    // (470.7, 170.7).
    const Case cases[] = {
        {"no ships: 35 % of the way", {}, false, true, true, {380.0f, 380.0f}},
        {"an unarmed ship is no fleet", {}, true, true, true, {380.0f, 380.0f}},
        {"two armed ships: ahead of their mean", {{300.0f, 100.0f}, {500.0f, 100.0f}}, false, true, true,
         glm::vec2(400.0f, 100.0f) + d * 100.0f},
        {"a plane in the air is not ready", {}, false, false, false, {0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        Stage st;
        for (const glm::vec2 p : c.armedShips) st.unit(st.gunboat, kSeat, p);
        if (c.unarmedShip) {
            // The weapon is taken from the shared definition. That is harmless to other rows,
            // because each builds its own Stage, and this row has no armed ships.
            st.gunboat.primaryWeapon = nullptr;
            st.unit(st.gunboat, kSeat, {300.0f, 100.0f});
        }
        const glm::vec2 at{100.0f, 110.0f};
        // Both planes stand at the same spot and differ only in being parked or airborne.
        const Entity    plane = c.ready ? st.parked(st.radar, at) : st.unit(st.radar, kSeat, at);
        // Called directly and not through think, so the 90 ticks between looks play no part.
        st.wing.runRadarPlanes(st.context);
        if (!c.ordered) {
            EXPECT_TRUE(st.world.pendingCommands.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(st.world.pendingCommands.size(), 1u) << c.name;
        const Command& order = st.world.pendingCommands[0];
        EXPECT_EQ(order.kind, CommandKind::AttackMove) << c.name;
        EXPECT_EQ(order.units, std::vector<Entity>{plane}) << c.name;
        // The expected point is worked out separately in floats, so a millimetre of difference is
        // allowed.
        EXPECT_NEAR(order.point.x, c.point.x, 1e-3f) << c.name;
        EXPECT_NEAR(order.point.y, c.point.y, 1e-3f) << c.name;
    }
}

}  // namespace bkn::air_wing_test
