#include "sim/ai/army_state.h"

#include "data/building_def.h"
#include "data/unit_def.h"
#include "data/weapon_def.h"
#include "sim/ai/computer_player.h"
#include "sim/components.h"
#include "sim/match_world.h"
#include "sim/sim_fixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

namespace bkn::air_wing_test {

constexpr int32_t kSeat  = 0;
constexpr int32_t kEnemy = 1;
constexpr int32_t kAlly  = 2;

// A 1024 m world: the seat starts at (100, 100), its enemy at (900, 900); seat 2
// is the seat's ally. Fighters, strikers, a radar plane, a transport helicopter
// and infantry for the seat; tanks, gunships and anti-air for the enemy. The fog starts dark.
struct Stage {
    test::SimWorld   s{512, 512};
    MatchWorld&      world = *s.world;
    WeaponDef&       missile;
    WeaponDef&       bomb;
    WeaponDef&       cannon;
    WeaponDef&       flak;
    UnitDef&         fighter;
    UnitDef&         striker;
    UnitDef&         radar;
    UnitDef&         lifter;
    UnitDef&         rifle;
    UnitDef&         tank;
    UnitDef&         gunship;
    UnitDef&         aa;
    UnitDef&         gunboat;
    BuildingDef&     yard;
    DifficultyValues difficulty;
    PersonaValues    persona;
    AiContext        context{world, kSeat, kEnemy, difficulty, persona};
    Perception       perception;
    ArmyState        army;
    AirWing          wing;

    Stage()
        : missile(s.rules.weapons.findOrAdd("Missile")), bomb(s.rules.weapons.findOrAdd("Bomb")),
          cannon(s.rules.weapons.findOrAdd("Cannon")), flak(s.rules.weapons.findOrAdd("Flak")),
          fighter(test::addUnit(s.rules, "Fighter")), striker(test::addUnit(s.rules, "Striker")),
          radar(test::addUnit(s.rules, "Radar")), lifter(test::addUnit(s.rules, "Lifter")),
          rifle(test::addUnit(s.rules, "Rifle")), tank(test::addUnit(s.rules, "Tank")),
          gunship(test::addUnit(s.rules, "Gunship")), aa(test::addUnit(s.rules, "AA")),
          gunboat(test::addUnit(s.rules, "Gunboat")), yard(test::addBuilding(s.rules, "Yard", 10.0f, 10.0f)) {
        missile.hitsGround      = false;
        missile.hitsHelicopters = true;
        missile.Ammo            = 2;
        bomb.hitsGround         = true;
        bomb.Damage             = 100.0f;
        bomb.DamageType         = 0;
        flak.hitsGround         = false;
        flak.hitsHelicopters    = true;
        flak.hitsJets           = true;
        flak.Range              = 20.0f;
        for (UnitDef* jet : {&fighter, &striker, &radar}) {
            jet->Jet       = true;
            jet->Air       = true;
            jet->MaxHealth = 100.0f;
        }
        fighter.primaryWeapon = &missile;
        fighter.Cost          = 700;
        striker.primaryWeapon = &bomb;
        striker.Cost          = 500;
        striker.Ammo          = 2;
        radar.RadarSight      = 200.0f;
        lifter.Air            = true;
        lifter.Capacity       = 6;
        lifter.Cost           = 1000;
        lifter.MaxHealth      = 100.0f;
        rifle.Infantry        = true;
        rifle.primaryWeapon   = &cannon;
        rifle.Cost            = 100;
        tank.primaryWeapon    = &cannon;
        tank.Cost             = 300;
        gunship.Air           = true;
        gunship.primaryWeapon = &cannon;
        gunship.Cost          = 800;
        aa.primaryWeapon      = &flak;
        gunboat.Naval         = true;
        gunboat.primaryWeapon = &cannon;
        world.playerCount     = 3;
        world.starts[kSeat]   = {100.0f, 100.0f};
        world.starts[kEnemy]  = {900.0f, 900.0f};
        world.starts[kAlly]   = {100.0f, 900.0f};
        world.seats[kSeat].team  = 1;
        world.seats[kAlly].team  = 1;
        world.seats[kEnemy].team = 2;
        world.updateAlliances();
        at(1000);
    }

    void   at(uint64_t tick) { world.tickCount = perception.thinkTick = tick; }
    Entity unit(const UnitDef& def, int32_t seat, glm::vec2 p) { return world.createUnit(def, seat, p, 0.0f); }
    Entity parked(const UnitDef& def, glm::vec2 p) {
        const Entity e                       = unit(def, kSeat, p);
        world.registry.get<Jet>(e).mode = JetParked;
        return e;
    }
    void reveal(glm::vec2 p, float radius = 20.0f) { world.fog.revealDisc(kSeat, p, radius); }
    // A remembered enemy at the point, seen now at full health.
    void sight(const UnitDef& def, glm::vec2 p) {
        const Entity e = unit(def, kEnemy, p);
        perception.memory[e] = Sighting{&def, p.x, p.y, world.tickCount, 1.0f};
    }
    std::vector<Command> commandsOf(CommandKind kind) const {
        std::vector<Command> found;
        for (const Command& c : world.pendingCommands)
            if (c.kind == kind) found.push_back(c);
        return found;
    }
};

// Every field a command does not name is left empty.
void expectPlain(const Command& c, bool target) {
    EXPECT_EQ(c.seat, kSeat);
    if (!target) {
        EXPECT_EQ(c.target, kNullEntity);
    }
    EXPECT_EQ(c.building, nullptr);
    EXPECT_EQ(c.unit, nullptr);
    EXPECT_EQ(c.city, -1);
    EXPECT_EQ(c.ping, -1);
    EXPECT_EQ(c.formation, -1);
    EXPECT_EQ(c.queued, 0);
}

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
    EXPECT_EQ(c.units, (std::vector<Entity>{a, b}));
    EXPECT_EQ(c.target, t);
    expectPlain(c, true);
}

TEST(AirWingOrders, JetsAreLookedAtEvery90TicksAndTheAssaultNeedsAirmobile) {
    Stage        st;
    const Entity plane = st.parked(st.radar, {100.0f, 110.0f});
    struct Step {
        uint64_t tick;
        size_t   radarOrders;
    };
    const Step steps[] = {{1000, 1}, {1045, 0}, {1089, 0}, {1090, 1}, {1100, 0}, {1180, 1}};
    for (const Step& step : steps) {
        st.world.pendingCommands.clear();
        st.at(step.tick);
        st.wing.think(st.context, st.perception, st.army);
        const std::vector<Command> orders = st.commandsOf(CommandKind::AttackMove);
        ASSERT_EQ(orders.size(), step.radarOrders) << "tick " << step.tick;
        if (step.radarOrders == 1) {
            EXPECT_EQ(orders[0].units, std::vector<Entity>{plane}) << "tick " << step.tick;
        }
    }
    EXPECT_EQ(st.wing.nextJetThink, 1270u);
    EXPECT_EQ(st.wing.nextAssault, 1600u) << "the idle assault looks again 600 ticks on";

    Stage quiet;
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
        st.army.formGroup(st.context, GroupKind::Wave, {member}, {{800.0f, 800.0f}});
        const Entity f1 = st.parked(st.fighter, {90.0f, 100.0f});
        const Entity f2 = st.parked(st.fighter, {95.0f, 100.0f});
        st.unit(st.fighter, kSeat, {100.0f, 100.0f});  // airborne: not ready
        std::vector<Entity> intruders;
        for (const glm::vec2 p : c.intruders) {
            intruders.push_back(st.unit(st.gunship, kEnemy, p));
            if (c.revealed) st.reveal(p);
        }
        st.world.pendingCommands.clear();

        st.wing.runJets(st.context, st.perception, st.army);
        const std::vector<Command> attacks = st.commandsOf(CommandKind::Attack);
        if (c.target < 0) {
            EXPECT_TRUE(st.world.pendingCommands.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(attacks.size(), 1u) << c.name;
        EXPECT_EQ(attacks[0].units, (std::vector<Entity>{f2, f1})) << c.name;  // view order: the later made first
        EXPECT_EQ(attacks[0].target, intruders[size_t(c.target)]) << c.name;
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
        st.fighter.Ammo        = 2;
        st.fighter.SkiJumpAmmo = 1;
        UnitDef& deck          = test::addUnit(st.s.rules, "Deck");
        deck.JetSlot           = {{0.0f, 0.0f}};
        deck.SkiJump           = 5.0f;
        st.world.createStructure(kSeat, st.yard, {120.0f, 120.0f}, true, 0);
        const Entity f   = st.parked(st.fighter, {90.0f, 100.0f});
        Jet&         jet = st.world.registry.get<Jet>(f);
        jet.mode         = c.mode;
        jet.stores       = c.stores;
        jet.rounds[0]    = c.rounds;
        if (c.skiJump) jet.home = st.unit(deck, kSeat, {60.0f, 60.0f});
        st.world.registry.get<Health>(f).hp = c.hp;
        if (c.moving) st.world.registry.emplace<MoveOrder>(f, MoveOrder{.goal = {300.0f, 300.0f}});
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
    st.army.formGroup(st.context, GroupKind::Town, {town}, {{800.0f, 800.0f}});
    const Entity f1 = st.parked(st.fighter, {90.0f, 100.0f});
    st.army.firstWaveTick = 1000;

    struct Step {
        uint64_t tick;
        bool     cover;
    };
    const Step steps[] = {{1000, true}, {1090, false}, {2799, false}, {2800, true}};
    for (const Step& step : steps) {
        st.world.pendingCommands.clear();
        st.at(step.tick);
        st.wing.runJets(st.context, st.perception, st.army);
        if (!step.cover) {
            EXPECT_TRUE(st.world.pendingCommands.empty()) << "tick " << step.tick;
            continue;
        }
        ASSERT_EQ(st.world.pendingCommands.size(), 1u) << "tick " << step.tick;
        const Command& c = st.world.pendingCommands[0];
        EXPECT_EQ(c.kind, CommandKind::Move);
        EXPECT_EQ(c.units, std::vector<Entity>{f1});
        EXPECT_EQ(c.point, glm::vec2(100.0f, 700.0f));
        expectPlain(c, false);
        EXPECT_EQ(st.wing.nextCover, step.tick + 1800u);
    }

    Stage early;
    early.army.firstWaveTick = 1001;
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
        plate.multipliers = {c.armour};
        st.tank.Cost        = c.cost;
        st.tank.HarvestLoad = c.harvestLoad;
        if (c.armour > 0.0f) st.tank.Armor = &plate;
        st.aa.Cost = c.antiAir;
        const Entity s1 = st.parked(st.striker, {90.0f, 100.0f});
        const Entity s2 = st.parked(st.striker, {95.0f, 100.0f});
        std::vector<Entity> targets;
        for (int32_t i = 0; i < c.count; ++i)
            targets.push_back(st.unit(st.tank, kEnemy, {500.0f + 10.0f * float(i), 500.0f}));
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
        st.yard.Cost       = 1000;  // Power 0: weight 1, worth 500
        st.yard.MaxHealth  = c.maxHealth;
        st.yard.Armor      = c.armour > 0.0f ? &plate : nullptr;
        st.yard.Superweapon = c.superweapon ? &launcher : nullptr;
        st.parked(st.striker, {90.0f, 100.0f});
        st.parked(st.striker, {95.0f, 100.0f});
        const Entity site = st.world.createStructure(kEnemy, st.yard, {600.0f, 600.0f}, true, 0);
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
    depot.MaxHealth    = 100.0f;
    const Entity s1    = st.parked(st.striker, {90.0f, 100.0f});
    st.unit(st.tank, kEnemy, {500.0f, 500.0f});  // worth 300
    st.reveal({500.0f, 500.0f});
    const Entity far  = st.world.createStructure(kEnemy, depot, {850.0f, 850.0f}, true, 0);
    const Entity near = st.world.createStructure(kEnemy, depot, {600.0f, 650.0f}, true, 0);
    st.perception.knownStructures.push_back({far, &depot, 850.0f, 850.0f, kEnemy, 1.0f});
    st.perception.knownStructures.push_back({near, &depot, 600.0f, 650.0f, kEnemy, 1.0f});

    struct Step {
        uint64_t tick;
        bool     patrol;
    };
    const Step steps[] = {{1000, true}, {1090, false}, {3699, false}, {3700, true}};
    for (const Step& step : steps) {
        st.world.pendingCommands.clear();
        st.at(step.tick);
        st.wing.runJets(st.context, st.perception, st.army);
        if (!step.patrol) {
            EXPECT_TRUE(st.world.pendingCommands.empty()) << "tick " << step.tick;
            continue;
        }
        ASSERT_EQ(st.world.pendingCommands.size(), 1u) << "tick " << step.tick;
        const Command& c = st.world.pendingCommands[0];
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
    const Case cases[] = {
        {"a pile by the enemy start", {850.0f, 880.0f}, 500, true},
        {"an empty pile by the enemy start", {850.0f, 880.0f}, 0, false},
        {"a pile 300 m from the enemy start", {600.0f, 900.0f}, 500, false},
    };
    for (const Case& c : cases) {
        Stage        st;
        const Entity s1   = st.parked(st.striker, {90.0f, 100.0f});
        const Entity pile = st.world.registry.create();
        st.world.registry.emplace<Transform>(pile, Transform{c.pile.x, 0.0f, c.pile.y, 0.0f});
        st.world.registry.emplace<SupplyPile>(pile, SupplyPile{c.amount, 500});
        st.wing.runJets(st.context, st.perception, st.army);
        if (!c.patrol) {
            EXPECT_TRUE(st.world.pendingCommands.empty()) << c.name;
            EXPECT_EQ(st.wing.nextStrikePatrol, 0u) << c.name;
            continue;
        }
        ASSERT_EQ(st.world.pendingCommands.size(), 1u) << c.name;
        EXPECT_EQ(st.world.pendingCommands[0].kind, CommandKind::AttackMove) << c.name;
        EXPECT_EQ(st.world.pendingCommands[0].units, std::vector<Entity>{s1}) << c.name;
        EXPECT_EQ(st.world.pendingCommands[0].point, c.pile) << c.name;
    }

    Stage calm;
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
    const glm::vec2 d = glm::normalize(glm::vec2(800.001f, 800.001f));
    struct Case {
        const char*            name;
        std::vector<glm::vec2> armedShips;
        bool                   unarmedShip;
        bool                   ready;
        bool                   ordered;
        glm::vec2              point;
    };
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
            st.gunboat.primaryWeapon = nullptr;
            st.unit(st.gunboat, kSeat, {300.0f, 100.0f});
        }
        const Entity plane = c.ready ? st.parked(st.radar, {100.0f, 110.0f}) : st.unit(st.radar, kSeat, {100.0f, 110.0f});
        st.wing.runRadarPlanes(st.context);
        if (!c.ordered) {
            EXPECT_TRUE(st.world.pendingCommands.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(st.world.pendingCommands.size(), 1u) << c.name;
        const Command& order = st.world.pendingCommands[0];
        EXPECT_EQ(order.kind, CommandKind::AttackMove) << c.name;
        EXPECT_EQ(order.units, std::vector<Entity>{plane}) << c.name;
        EXPECT_NEAR(order.point.x, c.point.x, 1e-3f) << c.name;
        EXPECT_NEAR(order.point.y, c.point.y, 1e-3f) << c.name;
    }
}

// ---------------------------------------------------------------------------
// Air assault
// ---------------------------------------------------------------------------

// A transport helicopter by the seat's start, riders beside it and a town 447 m off.
struct Assault : Stage {
    Entity              helicopter = kNullEntity;
    std::vector<Entity> riders;
    const glm::vec2     centre{500.0f, 300.0f};

    explicit Assault(int32_t riderCount = 4) {
        helicopter = unit(lifter, kSeat, {120.0f, 100.0f});
        for (int32_t i = 0; i < riderCount; ++i)
            riders.push_back(unit(rifle, kSeat, {130.0f + 3.0f * float(i), 110.0f}));
        Town town;
        town.centre = centre;
        town.radius = 30.0f;
        town.income = 100;
        world.towns.push_back(town);
    }
    // The wing in a phase of an assault on town 0.
    void inPhase(int32_t state, uint64_t deadline, glm::vec2 point) {
        wing.assaultState      = state;
        wing.assaultHelicopter = helicopter;
        wing.assaultTown       = 0;
        wing.assaultPoint      = point;
        wing.assaultDeadline   = deadline;
    }
    void load(int32_t count) {
        for (int32_t i = 0; i < count; ++i) world.registry.get<Cargo>(helicopter).items.push_back({&rifle, 100.0f});
    }
    void run() { wing.runAirAssault(context, perception, army); }
    // Ended: the helicopter sent to the staging point, the fields reset, the next one `delay` on.
    void expectEnded(uint64_t delay, const char* name) {
        std::vector<Command> own;
        for (const Command& c : world.pendingCommands)
            if (c.units == std::vector<Entity>{helicopter}) own.push_back(c);
        ASSERT_EQ(own.size(), 1u) << name;
        const Command& c = own[0];
        EXPECT_EQ(c.kind, CommandKind::Move) << name;
        EXPECT_EQ(c.units, std::vector<Entity>{helicopter}) << name;
        EXPECT_EQ(c.point, stagingPoint(context)) << name;
        expectPlain(c, false);
        expectIdle(world.tickCount + delay, name);
    }
    void expectIdle(uint64_t nextAssault, const char* name) const {
        EXPECT_EQ(wing.assaultState, 0) << name;
        EXPECT_EQ(wing.assaultHelicopter, kNullEntity) << name;
        EXPECT_EQ(wing.assaultTown, -1) << name;
        EXPECT_EQ(wing.assaultPoint, glm::vec2(0.0f)) << name;
        EXPECT_EQ(wing.assaultDeadline, 0u) << name;
        EXPECT_EQ(wing.nextAssault, nextAssault) << name;
    }
};

TEST(AirWingAssault, TwoInfantryStartNoAssault) {
    struct Case {
        const char* name;
        int32_t     riders;
        int32_t     capacity;
        bool        farRider;  // one more, 200 m from the helicopter
        size_t      boarding;  // 0: no assault
    };
    const Case cases[] = {
        {"two infantry", 2, 6, false, 0},
        {"two near and one far", 2, 6, true, 0},
        {"three infantry", 3, 6, false, 3},
        {"eight infantry, eight seats: six go", 8, 8, false, 6},
        {"eight infantry, four seats", 8, 4, false, 4},
    };
    for (const Case& c : cases) {
        Assault st(c.riders);
        st.lifter.Capacity = c.capacity;
        if (c.farRider) st.unit(st.rifle, kSeat, {320.0f, 100.0f});
        st.run();
        EXPECT_EQ(st.wing.nextAssault, 1600u) << c.name;
        if (c.boarding == 0) {
            EXPECT_TRUE(st.world.pendingCommands.empty()) << c.name;
            EXPECT_EQ(st.wing.assaultState, 0) << c.name;
            EXPECT_TRUE(st.army.townCooldowns.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(st.world.pendingCommands.size(), 1u) << c.name;
        const Command& board = st.world.pendingCommands[0];
        EXPECT_EQ(board.kind, CommandKind::Board) << c.name;
        EXPECT_EQ(board.target, st.helicopter) << c.name;
        // The free army in view order, the later made first.
        EXPECT_EQ(board.units, std::vector<Entity>(st.riders.rbegin(), st.riders.rbegin() + long(c.boarding))) << c.name;
        expectPlain(board, true);
        EXPECT_EQ(st.wing.assaultState, 1) << c.name;
        EXPECT_EQ(st.wing.assaultHelicopter, st.helicopter) << c.name;
        EXPECT_EQ(st.wing.assaultTown, 0) << c.name;
        EXPECT_EQ(st.wing.assaultPoint, st.centre) << c.name;
        EXPECT_EQ(st.wing.assaultDeadline, 1000u + 1350u) << c.name;
        EXPECT_EQ(st.army.townCooldowns, (std::map<int32_t, uint64_t>{{0, 1000u + 4500u}})) << c.name;
    }
}

// Seats outside 0..7 and -1 for none are asked about only through sameSide.
TEST(AirWingAssault, TheTownIsOneThatNoFriendHoldsOrTakes) {
    struct Case {
        const char* name;
        int32_t     owner, capturer;
        bool        atSea;
        int32_t     income;
        glm::vec2   centre;
        bool        resting, guarded;
        bool        chosen;
    };
    const glm::vec2 c0{500.0f, 300.0f};
    const Case      cases[] = {
        {"an unowned town", -1, -1, false, 100, c0, false, false, true},
        {"a town of seat 9", 9, -1, false, 100, c0, false, false, true},
        {"a town taken by seat -5", -1, -5, false, 100, c0, false, false, true},
        {"an enemy's town", kEnemy, -1, false, 100, c0, false, false, true},
        {"the seat's own town", kSeat, -1, false, 100, c0, false, false, false},
        {"the seat's own capture", -1, kSeat, false, 100, c0, false, false, false},
        {"an ally's town", kAlly, -1, false, 100, c0, false, false, false},
        {"an ally's capture is left alone", kEnemy, kAlly, false, 100, c0, false, false, false},
        {"a town taken from the water", -1, -1, true, 100, c0, false, false, false},
        {"a town without income", -1, -1, false, 0, c0, false, false, false},
        {"a town 140 m from the start", -1, -1, false, 100, {240.0f, 100.0f}, false, false, false},
        {"a town resting after an assault", -1, -1, false, 100, c0, true, false, false},
        {"a town with a remembered enemy", -1, -1, false, 100, c0, false, true, false},
    };
    for (const Case& c : cases) {
        Assault st;
        Town&   town = st.world.towns[0];
        town.owner    = c.owner;
        town.capturer = c.capturer;
        town.atSea    = c.atSea;
        town.income   = c.income;
        town.centre   = c.centre;
        if (c.resting) st.army.townCooldowns[0] = 1001;
        if (c.guarded) st.sight(st.tank, c.centre + glm::vec2(60.0f, 0.0f));
        st.run();
        EXPECT_EQ(st.wing.assaultState, c.chosen ? 1 : 0) << c.name;
        EXPECT_EQ(st.world.pendingCommands.size(), c.chosen ? 1u : 0u) << c.name;
    }
}

TEST(AirWingAssault, TheBestIncomeForTheDistanceWins) {
    Assault st;
    Town    rich;
    rich.centre = {800.0f, 600.0f};  // 860 m: 200 / 1160 beats 100 / 747
    rich.radius = 30.0f;
    rich.income = 200;
    st.world.towns.push_back(rich);
    st.run();
    EXPECT_EQ(st.wing.assaultTown, 1);
    EXPECT_EQ(st.wing.assaultPoint, rich.centre);
}

TEST(AirWingAssault, BoardingWaitsForFourThenFlies) {
    struct Case {
        const char* name;
        int32_t     aboard;
        bool        stillBoarding;
        bool        late;
        int         outcome;  // 0 waits, 1 flies, 2 ends
    };
    const Case cases[] = {
        {"four aboard", 4, false, false, 1},
        {"four aboard, one on the way", 4, true, false, 0},
        {"four aboard, one on the way, late", 4, true, true, 1},
        {"three aboard", 3, false, false, 0},
        {"three aboard, late", 3, false, true, 2},
    };
    for (const Case& c : cases) {
        Assault st(1);
        st.inPhase(1, 2000, st.centre);
        st.load(c.aboard);
        if (c.stillBoarding) st.world.registry.emplace<BoardOrder>(st.riders[0], BoardOrder{st.helicopter, 0});
        st.at(c.late ? 2001 : 2000);
        st.run();
        if (c.outcome == 0) {
            EXPECT_TRUE(st.world.pendingCommands.empty()) << c.name;
            EXPECT_EQ(st.wing.assaultState, 1) << c.name;
        } else if (c.outcome == 2) {
            st.expectEnded(1800, c.name);
        } else {
            const glm::vec2 landing = st.world.navGrid.nearestPassable(st.centre, MoveGround);
            ASSERT_EQ(st.world.pendingCommands.size(), 1u) << c.name;
            const Command& move = st.world.pendingCommands[0];
            EXPECT_EQ(move.kind, CommandKind::Move) << c.name;
            EXPECT_EQ(move.units, std::vector<Entity>{st.helicopter}) << c.name;
            EXPECT_EQ(move.point, landing) << c.name;
            EXPECT_EQ(st.wing.assaultPoint, landing) << c.name;
            EXPECT_EQ(st.wing.assaultState, 2) << c.name;
            EXPECT_EQ(st.wing.assaultDeadline, st.world.tickCount + 2700u) << c.name;
        }
    }
}

TEST(AirWingAssault, InFlightAntiAirAboveHalfItsCostTurnsItBack) {
    struct Case {
        const char* name;
        int32_t     antiAir;  // Cost of remembered anti-air under the helicopter; 0 none
        glm::vec2   at;
        bool        moving;
        bool        late;
        int         outcome;  // 0 flies on, 1 unloads, 2 ends after 1800, 3 ends after 3600
    };
    const glm::vec2 away{400.0f, 250.0f};
    const Case      cases[] = {
        {"anti-air above half its Cost", 501, away, true, false, 3},
        {"anti-air at half its Cost", 500, away, true, false, 0},
        {"late", 0, away, true, true, 2},
        {"within 25 m of the landing point", 0, {520.0f, 300.0f}, true, false, 1},
        {"stopped short", 0, away, false, false, 1},
    };
    for (const Case& c : cases) {
        Assault st(0);
        st.inPhase(2, 2000, st.centre);
        st.load(4);
        Transform& t = st.world.registry.get<Transform>(st.helicopter);
        t.x          = c.at.x;
        t.z          = c.at.y;
        if (c.moving) st.world.registry.emplace<MoveOrder>(st.helicopter, MoveOrder{.goal = st.centre});
        if (c.antiAir > 0) {
            st.aa.Cost = c.antiAir;
            st.sight(st.aa, c.at + glm::vec2(0.0f, 50.0f));
        }
        st.at(c.late ? 2001 : 2000);
        st.run();
        if (c.outcome == 0) {
            EXPECT_TRUE(st.world.pendingCommands.empty()) << c.name;
            EXPECT_EQ(st.wing.assaultState, 2) << c.name;
        } else if (c.outcome >= 2) {
            st.expectEnded(c.outcome == 2 ? 1800u : 3600u, c.name);
        } else {
            ASSERT_EQ(st.world.pendingCommands.size(), 1u) << c.name;
            const Command& unload = st.world.pendingCommands[0];
            EXPECT_EQ(unload.kind, CommandKind::Unload) << c.name;
            EXPECT_EQ(unload.units, std::vector<Entity>{st.helicopter}) << c.name;
            expectPlain(unload, false);
            EXPECT_EQ(st.wing.assaultState, 3) << c.name;
            EXPECT_EQ(st.wing.assaultDeadline, 2000u + 900u) << c.name;
        }
    }
}

TEST(AirWingAssault, AfterTurningBackNoAssaultFor3600Ticks) {
    Assault st;
    st.inPhase(2, 2000, st.centre);
    st.aa.Cost = 900;
    st.sight(st.aa, {130.0f, 100.0f});  // over the base, where the helicopter still stands
    st.run();
    ASSERT_EQ(st.wing.nextAssault, 1000u + 3600u);
    st.perception.memory.clear();

    struct Step {
        uint64_t tick;
        bool     boards;
    };
    const Step steps[] = {{1600, false}, {4599, false}, {4600, true}};
    for (const Step& step : steps) {
        st.world.pendingCommands.clear();
        st.at(step.tick);
        st.run();
        EXPECT_EQ(st.commandsOf(CommandKind::Board).size(), step.boards ? 1u : 0u) << "tick " << step.tick;
    }
}

TEST(AirWingAssault, LandedInfantryAreHandedOnAndNoneMeansNoGroup) {
    struct Case {
        const char* name;
        int32_t     aboard;
        bool        late;
        glm::vec2   moveOff;  // where the test moves the landed infantry
        bool        ordered;  // the landed infantry were given a move
        bool        waits;
        bool        group;  // the four form a capturing group for the town
    };
    const Case cases[] = {
        {"units still aboard", 2, false, {0.0f, 0.0f}, false, true, false},
        {"units still aboard, late", 2, true, {0.0f, 0.0f}, false, false, true},
        {"the infantry landed idle", 0, false, {0.0f, 0.0f}, false, false, true},
        {"the infantry moved off by 100 m", 0, false, {100.0f, 0.0f}, false, false, false},
        {"the infantry given a move", 0, false, {0.0f, 0.0f}, true, false, false},
    };
    for (const Case& c : cases) {
        Assault st(0);
        st.inPhase(3, 2000, st.centre);
        st.load(c.aboard);
        std::vector<Entity> landed;
        for (int32_t i = 0; i < 4; ++i) {
            const Entity e = st.unit(st.rifle, kSeat, st.centre + glm::vec2(3.0f * float(i), 0.0f));
            landed.insert(landed.begin(), e);  // view order: the later made first
            Transform&   t = st.world.registry.get<Transform>(e);
            t.x += c.moveOff.x;
            t.z += c.moveOff.y;
            if (c.ordered) st.world.registry.emplace<MoveOrder>(e, MoveOrder{.goal = st.centre});
        }
        st.at(c.late ? 2001 : 2000);
        st.run();
        if (c.waits) {
            EXPECT_TRUE(st.world.pendingCommands.empty()) << c.name;
            EXPECT_EQ(st.wing.assaultState, 3) << c.name;
            continue;
        }
        // No infantry idle at the point: no group is formed, the assault ends all the same.
        ASSERT_EQ(st.army.groups.size(), c.group ? 1u : 0u) << c.name;
        if (c.group) {
            EXPECT_EQ(st.army.groups[0].kind, GroupKind::Town) << c.name;
            EXPECT_EQ(st.army.groups[0].townIndex, 0) << c.name;
            EXPECT_FALSE(st.army.groups[0].defend) << c.name;
            EXPECT_EQ(st.army.groups[0].members, landed) << c.name;
        }
        st.expectEnded(1800, c.name);
    }
}

TEST(AirWingAssault, ALostHelicopterDropsTheAssault) {
    struct Case {
        const char* name;
        bool        destroyed;  // else its Cargo is gone
        int32_t     state;
    };
    const Case cases[] = {
        {"shot down while boarding", true, 1},
        {"shot down in flight", true, 2},
        {"no cargo hold after landing", false, 3},
    };
    for (const Case& c : cases) {
        Assault st;
        st.inPhase(c.state, 5000, st.centre);
        if (c.destroyed)
            st.world.registry.destroy(st.helicopter);
        else
            st.world.registry.remove<Cargo>(st.helicopter);
        st.run();
        EXPECT_TRUE(st.world.pendingCommands.empty()) << c.name;
        st.expectIdle(1000u + 3600u, c.name);
    }
}

}  // namespace bkn::air_wing_test
