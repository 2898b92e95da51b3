/*
 * Checks three decisions of a computer player without running a match: who answers intruders near
 * the base, when and how a scout travels, and where superweapons are aimed. The table-driven tests
 * build a fresh Stage for each case, so cool-downs, groups and routes from one case cannot colour
 * the next. A test places entities, sets the tick, timers or sightings by hand, then calls
 * defendBase, runScout or fireSuperweapons once. No test steps the world afterwards, so the
 * results are read from pendingCommands and from the fields of army and perception that carry
 * state between calls.
 */
#include "sim/ai/army_state.h"

#include "data/building_def.h"
#include "data/unit_def.h"
#include "data/weapon_def.h"
#include "sim/ai/ai_stage.h"
#include "sim/ai/computer_player.h"
#include "sim/components.h"
#include "sim/match_world.h"
#include "sim/sim_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace bkn::base_defence_test {

constexpr int32_t kSeat  = 0;
constexpr int32_t kEnemy = 1;
constexpr int32_t kAlly  = 2;

// A 256 m world with the computer seat 0 at the west, its enemy 1 at the east
// and seat 2 on seat 0's team; fog off unless a test darkens it.
struct Stage : test::AiStage {
    // Members are initialised in declaration order, so the weapons must stay above the units that
    // take their addresses. The constructor body runs last and adds what the unit specs leave out.
    WeaponDef&   cannon     = weapon("Cannon", {.hitsGround = true, .hitsHelicopters = false});
    WeaponDef&   flak       = weapon("Flak", {.hitsGround = false, .hitsHelicopters = true});
    WeaponDef&   torpedo    = weapon("Torpedo", {.hitsGround = true});  // as the reader sets it for a ships-only weapon
    UnitDef&     tank       = unitDef("Tank", armed(&cannon));
    UnitDef&     flakTrack  = unitDef("FlakTrack", armed(&flak));
    UnitDef&     mixed      = unitDef("Mixed", armed(&cannon));
    UnitDef&     torpedoCar = unitDef("TorpedoCar", armed(&torpedo));
    // Helicopter and jet carry the same cannon as the tank, so a difference in how they are
    // treated comes from the Air and Jet flags and not from their weapon. The jet's cost of 900
    // sets it apart in the attack value summed further down.
    UnitDef&     helicopter = unitDef("Helicopter", {.Cost = 700, .MaxHealth = 200.0f, .weapon = &cannon, .Air = true});
    UnitDef&     jet        = unitDef("Jet", {.Cost = 900, .MaxHealth = 200.0f, .weapon = &cannon, .Jet = true});
    UnitDef&     truck      = unitDef("Truck", armed(&cannon));
    UnitDef&     engineer   = unitDef("Engineer", armed(&cannon));
    BuildingDef& hq         = buildingDef("HQ", 8.0f, 8.0f, 2000);

    // Every unit here costs 500 and has 200 hp unless it says otherwise.
    static test::UnitSpec armed(WeaponDef* gun) { return {.Cost = 500, .MaxHealth = 200.0f, .weapon = gun}; }

    // Seats 0 and 2 share team 1 while seat 1 is left out of the list, which makes it hostile to
    // both. The two starts lie on the line y = 128, 176 m apart, which keeps the expected scout
    // route easy to work out.
    Stage() : AiStage(128, kSeat, kEnemy) {
        torpedo.shipsOnly  = true;
        mixed.extraWeapons = {&flak};
        // Truck and engineer are armed like the tank, so when they are passed over as defenders or
        // scouts the reason is their harvesting or building role, not a missing gun.
        truck.HarvestLoad  = 100;
        engineer.Builder   = true;
        starts({40.0f, 128.0f}, {216.0f, 128.0f});
        teams(3, {{kSeat, 1}, {kAlly, 1}});
        fog(false);
    }

    Entity unit(const UnitDef& def, int32_t seat, glm::vec2 at) { return world.createUnit(def, seat, at, 0.0f); }
    Entity structure(const BuildingDef& def, int32_t seat, glm::vec2 at) {
        return world.createStructure(seat, def, at, true, 0);
    }
    void darken() { fog(true); }
};

// Takes a copy, so the caller's list keeps its order. Comparing sorted lists lets a test demand
// the right set of units without fixing the order in which the AI gathered them.
std::vector<Entity> sorted(std::vector<Entity> units) {
    std::sort(units.begin(), units.end());
    return units;
}

// ---------------------------------------------------------------------------
// Base defence
// ---------------------------------------------------------------------------

// Aircraft draw only what hits helicopters, ground units only what hits the
// ground, a mix either; a jet is no intruder.
TEST(BaseDefence, TheIntrudersChooseTheWeapons) {
    // The responders are indices into the list of own units built below, so the order of that list
    // and the numbers here must change together. An empty list means that no order may be given at
    // all.
    struct Case {
        const char*      name;
        bool             helicopter, tank, jet;
        std::vector<int> responders;  // 0 tank, 1 flak track, 2 mixed, 3 ships-only gun
        glm::vec2        point;
    };
    // The point is the mean position of the intruders that count. Helicopter at x 120 and tank at
    // x 126 give 123; the jet at x 123 beside the helicopter must leave the point at 120, which
    // shows that it is not averaged in. The ships-only gun, index 3, appears in no row although
    // its hitsGround flag is set.
    const Case cases[] = {
        {"a helicopter alone", true, false, false, {1, 2}, {120.0f, 150.0f}},
        {"a tank alone", false, true, false, {0, 2}, {126.0f, 150.0f}},
        {"a helicopter and a tank", true, true, false, {0, 1, 2}, {123.0f, 150.0f}},
        {"a jet alone", false, false, true, {}, {}},
        {"a jet beside a helicopter", true, false, true, {1, 2}, {120.0f, 150.0f}},
    };
    for (const Case& c : cases) {
        Stage st;
        // The HQ makes this a base to defend: the intruders stand 22 to 24 m from it, while the
        // own units wait more than 60 m away from them.
        st.structure(st.hq, kSeat, {128.0f, 128.0f});
        const std::vector<Entity> own = {st.unit(st.tank, kSeat, {60.0f, 100.0f}),
                                         st.unit(st.flakTrack, kSeat, {64.0f, 100.0f}),
                                         st.unit(st.mixed, kSeat, {68.0f, 100.0f}),
                                         st.unit(st.torpedoCar, kSeat, {72.0f, 100.0f})};
        if (c.helicopter) st.unit(st.helicopter, kEnemy, {120.0f, 150.0f});
        if (c.tank) st.unit(st.tank, kEnemy, {126.0f, 150.0f});
        if (c.jet) st.unit(st.jet, kEnemy, {123.0f, 150.0f});

        st.army.defendBase(st.context, st.perception);
        // When nobody is called, the timer must stay at 0 and no attack may be noted. Otherwise a
        // lone jet would use up the cool-down and delay the answer to a real intruder.
        if (c.responders.empty()) {
            EXPECT_TRUE(st.world.pendingCommands.empty()) << c.name;
            EXPECT_EQ(st.army.armyTimer, 0.0f) << c.name;
            EXPECT_EQ(st.perception.lastAttackTick, -1) << c.name;
            continue;
        }
        std::vector<Entity> expected;
        for (const int i : c.responders) expected.push_back(own[size_t(i)]);
        // ASSERT rather than EXPECT, because the next line indexes the list and would read past
        // its end if it were empty. A failure here ends the whole test, so the cases after it are
        // not run.
        ASSERT_EQ(st.world.pendingCommands.size(), 1u) << c.name;
        const Command& order = st.world.pendingCommands[0];
        EXPECT_EQ(order.kind, CommandKind::AttackMove) << c.name;
        EXPECT_EQ(order.seat, kSeat) << c.name;
        EXPECT_EQ(sorted(order.units), sorted(expected)) << c.name;
        EXPECT_EQ(order.point, c.point) << c.name;
        // The order goes to a place and not to one enemy: target, city and ping must keep their
        // unset values, a null entity and -1.
        EXPECT_EQ(order.target, kNullEntity) << c.name;
        EXPECT_EQ(order.city, -1) << c.name;
        EXPECT_EQ(order.ping, -1) << c.name;
        // An answer starts the cool-down at 5; while the timer is above zero, further calls do
        // nothing.
        EXPECT_EQ(st.army.armyTimer, 5.0f) << c.name;
    }
}

// Who answers a call: free armed units of the seat, including one in a group
// (which leaves it), but none busy, held, kept for errands or chasing far away.
TEST(BaseDefence, WhoResponds) {
    // The settings stand for the ways a unit can be spoken for. They live in different places:
    // orders and Patient are components in the registry, while held units, the errand unit and
    // groups are kept in the army state.
    enum Setting { Free, Attacking, Treated, Held, Errand, Grouped, AttackMoveFar, AttackMoveNear, MoveFar };
    struct Case {
        const char* name;
        Setting     setting;
        const char* def;  // a unit definition id
        int32_t     seat;
        glm::vec2   at;
        bool        responds;
    };
    // Home in these names is the HQ at x 200, not the seat's start at x 40: a tank at x 60 is 140
    // m from the HQ and one at x 80 is 120 m. The limit applies to attack-moves alone, since a
    // plain move from the same 140 m is still called back.
    const Case cases[] = {
        {"a free tank", Free, "Tank", kSeat, {150.0f, 60.0f}, true},
        {"an attacking tank", Attacking, "Tank", kSeat, {150.0f, 60.0f}, false},
        {"a patient", Treated, "Tank", kSeat, {150.0f, 60.0f}, false},
        {"a tank held for repair", Held, "Tank", kSeat, {150.0f, 60.0f}, false},
        {"the scout", Errand, "Tank", kSeat, {150.0f, 60.0f}, false},
        {"a tank in a group", Grouped, "Tank", kSeat, {150.0f, 60.0f}, true},
        {"attack-moving 140 m from home", AttackMoveFar, "Tank", kSeat, {60.0f, 128.0f}, false},
        {"attack-moving 120 m from home", AttackMoveNear, "Tank", kSeat, {80.0f, 128.0f}, true},
        {"moving 140 m from home", MoveFar, "Tank", kSeat, {60.0f, 128.0f}, true},
        {"an armed harvester", Free, "Truck", kSeat, {150.0f, 60.0f}, false},
        {"an armed builder", Free, "Engineer", kSeat, {150.0f, 60.0f}, false},
        {"an ally's tank", Free, "Tank", kAlly, {150.0f, 60.0f}, false},
    };
    for (const Case& c : cases) {
        Stage st;
        st.structure(st.hq, kSeat, {200.0f, 128.0f});
        // The intruder stands 32 m from the HQ, inside the defended radius, so a case without an
        // order comes from the candidate unit and not from a missing threat.
        st.unit(st.tank, kEnemy, {200.0f, 160.0f});
        Registry&    r = st.world.registry;
        const Entity e = st.unit(*st.s.rules.findUnit(c.def), c.seat, c.at);
        // This truck also serves as the other entity that the attack order and the held entry
        // need. Being a harvester it is an asset to defend, so it sits in the far corner where the
        // intruder is not near it.
        const Entity other = st.unit(st.truck, kSeat, {10.0f, 10.0f});  // an asset far off, never a responder
        switch (c.setting) {
        case Attacking: r.emplace<AttackOrder>(e, AttackOrder{other}); break;
        case Treated: r.emplace<Patient>(e); break;
        case Held: st.army.held[e] = HeldEntry{e, other, 5000}; break;
        case Errand: st.army.errandUnit = e; break;
        // The group is formed through the army state's own method, so that both groups and groupOf
        // are filled and the checks at the end can see the unit leave both. The null check stops
        // the test if no group came about.
        case Grouped: ASSERT_NE(st.army.formGroup(st.context, GroupKind::Wave, {e}, {{30.0f, 30.0f}}), nullptr); break;
        case AttackMoveFar:
        case AttackMoveNear: r.emplace<MoveOrder>(e).attackMove = 1; break;
        case MoveFar: r.emplace<MoveOrder>(e); break;
        case Free: break;
        }
        // Drops whatever the setup queued, the forming of a group included, so that the count
        // below covers the defence order alone.
        st.world.pendingCommands.clear();

        st.army.defendBase(st.context, st.perception);
        if (!c.responds) {
            EXPECT_TRUE(st.world.pendingCommands.empty()) << c.name;
            EXPECT_EQ(st.army.armyTimer, 0.0f) << c.name;
            continue;
        }
        ASSERT_EQ(st.world.pendingCommands.size(), 1u) << c.name;
        EXPECT_EQ(st.world.pendingCommands[0].units, std::vector<Entity>{e}) << c.name;
        EXPECT_EQ(st.world.pendingCommands[0].point, glm::vec2(200.0f, 160.0f)) << c.name;
        // A called unit must vanish from the lookup and from the member lists alike; if the two
        // disagreed, its old group could go on steering it. The loop accepts a group that was
        // removed as well as one that remains without members.
        EXPECT_TRUE(st.army.groupOf.empty()) << c.name;
        for (const TaskGroup& g : st.army.groups) EXPECT_TRUE(g.members.empty()) << c.name;
    }
}

// An intruder is an enemy unit the seat sees now, closer than DefendRadius to a
// structure, builder or harvester of the seat; nothing answers while the
// cool-down runs.
TEST(BaseDefence, WhatCountsAsAnIntruder) {
    struct Case {
        const char* name;
        int32_t     seat;
        glm::vec2   at;
        bool        dark;     // fog on, nothing revealed
        bool        revealed; // fog on, the intruder's spot revealed
        float       timer;
        bool        answered;
    };
    // With the HQ at x 128, a tank at x 168 is 40 m away and counts, one at x 178 is 50 m away and
    // does not. The tanks beside harvester and builder are 20 m from them but more than 130 m from
    // the HQ, so only those units can make them intruders. A timer of 0 or below lets the seat
    // answer, 0.5 does not.
    const Case cases[] = {
        {"an enemy tank 40 m from the HQ", kEnemy, {168.0f, 128.0f}, false, false, 0.0f, true},
        {"an enemy tank 50 m from the HQ", kEnemy, {178.0f, 128.0f}, false, false, 0.0f, false},
        {"an enemy tank beside the harvester", kEnemy, {40.0f, 230.0f}, false, false, 0.0f, true},
        {"an enemy tank beside the builder", kEnemy, {230.0f, 30.0f}, false, false, 0.0f, true},
        {"an ally's tank", kAlly, {168.0f, 128.0f}, false, false, 0.0f, false},
        {"a tank of seat 9", 9, {168.0f, 128.0f}, false, false, 0.0f, false},
        {"an enemy tank in the dark", kEnemy, {168.0f, 128.0f}, true, false, 0.0f, false},
        {"an enemy tank in view", kEnemy, {168.0f, 128.0f}, true, true, 0.0f, true},
        {"during the cool-down", kEnemy, {168.0f, 128.0f}, false, false, 0.5f, false},
        {"the cool-down spent", kEnemy, {168.0f, 128.0f}, false, false, -0.1f, true},
    };
    for (const Case& c : cases) {
        Stage st;
        st.structure(st.hq, kSeat, {128.0f, 128.0f});
        st.unit(st.truck, kSeat, {40.0f, 250.0f});
        st.unit(st.engineer, kSeat, {250.0f, 30.0f});
        // The only unit free to respond: truck and engineer are armed but do not answer, so the
        // order must hold this tank alone.
        const Entity guard = st.unit(st.tank, kSeat, {100.0f, 100.0f});
        if (c.dark) st.darken();
        // Reveals a 6 m disc around the intruder's spot for seat 0 only. It has to come after the
        // fog is turned on, as the two cases with fog differ in nothing but this call.
        if (c.revealed) st.world.fog.revealDisc(kSeat, c.at, 6.0f);
        st.unit(st.tank, c.seat, c.at);
        st.army.armyTimer = c.timer;

        st.army.defendBase(st.context, st.perception);
        if (!c.answered) {
            EXPECT_TRUE(st.world.pendingCommands.empty()) << c.name;
            // An unanswered call must not be remembered as an attack either; -1 stands for none so
            // far.
            EXPECT_EQ(st.perception.lastAttackTick, -1) << c.name;
            continue;
        }
        ASSERT_EQ(st.world.pendingCommands.size(), 1u) << c.name;
        EXPECT_EQ(st.world.pendingCommands[0].units, std::vector<Entity>{guard}) << c.name;
        EXPECT_EQ(st.world.pendingCommands[0].point, c.at) << c.name;
    }
}

// The densest knot of intruders is met; the attack noted is worth every enemy
// unit near it at full health, jets included.
TEST(BaseDefence, TheDensestKnotIsMetAndNoted) {
    Stage st;
    st.structure(st.hq, kSeat, {128.0f, 128.0f});
    const Entity guard = st.unit(st.tank, kSeat, {100.0f, 100.0f});
    // World tick and think tick are set to the same value, so the tick noted for the attack can be
    // checked against 3000.
    st.world.tickCount      = 3000;
    st.perception.thinkTick = 3000;
    // The knot is three tanks and a truck within a few metres. The lone tank at (100, 150) is 36 m
    // from the HQ, so it is an intruder too, but it lies over 50 m from the knot and must not pull
    // the point towards itself.
    const Entity hurt       = st.unit(st.tank, kEnemy, {150.0f, 120.0f});
    st.unit(st.tank, kEnemy, {156.0f, 120.0f});
    st.unit(st.tank, kEnemy, {150.0f, 126.0f});
    st.unit(st.tank, kEnemy, {100.0f, 150.0f});     // a knot of one
    st.unit(st.jet, kEnemy, {152.0f, 122.0f});      // no intruder, yet a threat
    st.unit(st.truck, kEnemy, {154.0f, 124.0f});    // an intruder of no combat value
    st.world.registry.get<Health>(hurt).hp = 50.0f;  // valued at full health

    st.army.defendBase(st.context, st.perception);
    // The truck is averaged in and the jet left out: 610 / 4 = 152.5 and 490 / 4 = 122.5. Both
    // values are exact in a float, so plain equality is fine.
    const glm::vec2 centroid((150.0f + 156.0f + 150.0f + 154.0f) / 4.0f, (120.0f + 120.0f + 126.0f + 124.0f) / 4.0f);
    ASSERT_EQ(st.world.pendingCommands.size(), 1u);
    EXPECT_EQ(st.world.pendingCommands[0].units, std::vector<Entity>{guard});
    EXPECT_EQ(st.world.pendingCommands[0].point, centroid);
    EXPECT_EQ(st.perception.lastAttackTick, 3000);
    EXPECT_EQ(st.perception.lastAttackPos, centroid);
    // Three tanks at 500 and the jet at 900 make 2400. The truck adds nothing despite its cost of
    // 500, and the tank with 50 of 200 hp still counts for the full 500 rather than 125.
    EXPECT_EQ(st.perception.lastAttackValue, 3.0f * 500.0f + 900.0f);
    EXPECT_EQ(st.army.armyTimer, 5.0f);
}

// ---------------------------------------------------------------------------
// The scout
// ---------------------------------------------------------------------------

// A first scout from tick 1200; another only 4500 ticks after the last and
// while the enemy base has been out of view for 5400 ticks.
TEST(Scout, WhenAScoutLeaves) {
    struct Case {
        const char* name;
        bool        scoutOn;
        uint64_t    tick, lastScout;
        int64_t     baseSeen;
        bool        leaves;
    };
    // Each limit is tried on both sides: 9000 - 4500 = 4500 ticks since the last scout passes and
    // 9000 - 4501 = 4499 fails; 9000 - 3600 = 5400 ticks unseen passes and 5399 fails. A last
    // scout tick of 0 means none was sent, so tick 1200 is enough even though 1200 is less than
    // 4500. A base seen tick of -1 counts as out of view long enough.
    const Case cases[] = {
        {"tick 1199", true, 1199, 0, -1, false},
        {"tick 1200", true, 1200, 0, -1, true},
        {"scouting switched off", false, 1200, 0, -1, false},
        {"4500 ticks on, base unseen 5400", true, 9000, 4500, 3600, true},
        {"4499 ticks on", true, 9000, 4501, 3600, false},
        {"base unseen 5399", true, 9000, 4500, 3601, false},
        {"base never seen", true, 9000, 4500, -1, true},
    };
    for (const Case& c : cases) {
        Stage st;
        const Entity scout          = st.unit(st.tank, kSeat, {40.0f, 140.0f});
        st.difficulty.scout         = c.scoutOn;
        st.world.tickCount          = c.tick;
        st.army.lastScoutTick       = c.lastScout;
        st.perception.baseSeenTick  = c.baseSeen;

        st.army.runScout(st.context, st.perception);
        if (!c.leaves) {
            EXPECT_EQ(st.army.errandUnit, kNullEntity) << c.name;
            EXPECT_TRUE(st.army.scoutRoute.empty()) << c.name;
            // The departure tick may change only when a scout really leaves; moving it on a
            // refusal would put off the next attempt by another 4500 ticks.
            EXPECT_EQ(st.army.lastScoutTick, c.lastScout) << c.name;
            EXPECT_TRUE(st.world.pendingCommands.empty()) << c.name;
            continue;
        }
        EXPECT_EQ(st.army.errandUnit, scout) << c.name;
        EXPECT_EQ(st.army.lastScoutTick, c.tick) << c.name;
        ASSERT_EQ(st.army.scoutRoute.size(), 3u) << c.name;
        ASSERT_EQ(st.world.pendingCommands.size(), 1u) << c.name;
        const Command& order = st.world.pendingCommands[0];
        EXPECT_EQ(order.kind, CommandKind::Move) << c.name;
        EXPECT_EQ(order.seat, kSeat) << c.name;
        EXPECT_EQ(order.units, std::vector<Entity>{scout}) << c.name;
        // Only the first leg is ordered at departure. The route keeps all three points, and later
        // calls send the scout on from one to the next.
        EXPECT_EQ(order.point, st.army.scoutRoute.front()) << c.name;
    }
}

// The fastest cheap armed unit per root of its cost; aircraft count half again.
TEST(Scout, WhoScouts) {
    enum Setting { Free, Moving, Attacking, Held, Grouped };
    struct Case {
        const char* name;
        const char* def;
        float       speed;
        int32_t     cost;
        Setting     setting;
        int         chosen;  // 1 over the slow reference tank, 0 not, -1 the first in view order
    };
    // The reference scores 8 / sqrt(500) = 0.36. The helicopter gets 7 * 1.5 / sqrt(500) = 0.47
    // and wins although it is slower. At a cost of 1600 the fast tank scores 16 / 40 = 0.40 and
    // wins; at 1601 the score is nearly the same, so it is the price limit that rules it out.
    const Case cases[] = {
        {"a faster tank", "Tank", 12.0f, 500, Free, 1},
        {"as fast per cost: the first in view order", "Tank", 8.0f, 500, Free, -1},
        {"a helicopter, slower but flying", "Helicopter", 7.0f, 500, Free, 1},
        {"a dear fast tank", "Tank", 16.0f, 1601, Free, 0},
        {"a fast tank at 1600", "Tank", 16.0f, 1600, Free, 1},
        {"a fast harvester", "Truck", 16.0f, 500, Free, 0},
        {"a fast builder", "Engineer", 16.0f, 500, Free, 0},
        {"a fast jet", "Jet", 16.0f, 500, Free, 0},
        {"a fast moving tank", "Tank", 16.0f, 500, Moving, 0},
        {"a fast attacking tank", "Tank", 16.0f, 500, Attacking, 0},
        {"a fast held tank", "Tank", 16.0f, 500, Held, 0},
        {"a fast tank in a group", "Tank", 16.0f, 500, Grouped, 0},
    };
    for (const Case& c : cases) {
        Stage    st;
        UnitDef& slow = test::addUnit(st.s.rules, "SlowTank");
        // Assigning the whole definition copies the id as well, so the id has to be set again
        // afterwards. The same holds for the fast unit, which takes its role, weapon and flags
        // from the definition named in the case.
        slow          = st.tank;
        slow.id       = "SlowTank";
        slow.MaxSpeed = 8.0f;
        UnitDef& fast = test::addUnit(st.s.rules, "Fast");
        fast          = *st.s.rules.findUnit(c.def);
        fast.id       = "Fast";
        fast.MaxSpeed = c.speed;
        fast.Cost     = c.cost;
        const Entity reference = st.unit(slow, kSeat, {40.0f, 140.0f});
        const Entity e         = st.unit(fast, kSeat, {40.0f, 150.0f});
        Registry&    r         = st.world.registry;
        switch (c.setting) {
        case Moving: r.emplace<MoveOrder>(e); break;
        case Attacking: r.emplace<AttackOrder>(e, AttackOrder{reference}); break;
        case Held: st.army.held[e] = HeldEntry{e, reference, 5000}; break;
        // Only the lookup entry is set, without a real group behind it: being listed in groupOf is
        // enough to keep a unit from scouting.
        case Grouped: st.army.groupOf[e] = 3; break;
        case Free: break;
        }
        st.world.tickCount = 1200;

        // Equal scores go to whichever unit the view yields first. That order belongs to the
        // registry, so it is read here instead of being assumed to follow creation.
        const Entity first = r.view<Transform, Unit, Owner>().entities().front();

        st.army.runScout(st.context, st.perception);
        EXPECT_EQ(st.army.errandUnit, c.chosen < 0 ? first : c.chosen > 0 ? e : reference) << c.name;
    }

    // The tick is late enough for a first scout and the unit is the only one of its seat, so the
    // missing weapon alone must keep it at home, with no departure recorded.
    Stage st;
    UnitDef unarmed = st.tank;
    unarmed.primaryWeapon = nullptr;
    st.unit(unarmed, kSeat, {40.0f, 140.0f});
    st.world.tickCount = 1200;
    st.army.runScout(st.context, st.perception);
    EXPECT_EQ(st.army.errandUnit, kNullEntity) << "an unarmed unit never scouts";
    EXPECT_EQ(st.army.lastScoutTick, 0u);
}

// Past the enemy start's flank, beyond it by three quarters of the scout's
// sight, then home; a flank past the map's edge ends on the map.
TEST(Scout, TheRoute) {
    struct Case {
        const char* name;
        glm::vec2   enemyStart;
        glm::vec2   first, second;
    };
    // Going east from (40, 128) to (216, 128), the flank point is 90 m to the side, y 128 + 90 =
    // 218, and the second point 30 m beyond the start, x 216 + 30 = 246. In the other row the same
    // 90 m from (200, 200) would reach y 282, outside the 256 m world. Its zero points mean that
    // no exact position is expected.
    const Case cases[] = {
        {"due east", {216.0f, 128.0f}, {216.0f, 218.0f}, {246.0f, 128.0f}},
        {"east by the north edge", {200.0f, 200.0f}, {0.0f, 0.0f}, {0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        Stage st;
        st.world.starts[kEnemy] = c.enemyStart;
        const Entity scout      = st.unit(st.tank, kSeat, {40.0f, 140.0f});
        st.world.tickCount      = 1200;
        st.army.runScout(st.context, st.perception);
        ASSERT_EQ(st.army.errandUnit, scout) << c.name;
        ASSERT_EQ(st.army.scoutRoute.size(), 3u) << c.name;
        const std::vector<glm::vec2>& route = st.army.scoutRoute;
        EXPECT_EQ(route[2], st.world.starts[kSeat]) << c.name;
        if (c.first != glm::vec2(0.0f)) {
            EXPECT_NEAR(route[0].x, c.first.x, 0.01f) << c.name;
            EXPECT_NEAR(route[0].y, c.first.y, 0.01f) << c.name;
            EXPECT_NEAR(route[1].x, c.second.x, 0.01f) << c.name;
            EXPECT_NEAR(route[1].y, c.second.y, 0.01f) << c.name;
            continue;
        }
        // Off the exact case the waypoints need only stay 4 m inside each edge, from 4 to 252.
        for (const glm::vec2 point : {route[0], route[1]}) {
            EXPECT_GE(point.x, 4.0f) << c.name;
            EXPECT_LE(point.x, 252.0f) << c.name;
            EXPECT_GE(point.y, 4.0f) << c.name;
            EXPECT_LE(point.y, 252.0f) << c.name;
        }
        // Being on the map is not enough: the flank leg must still run up to the edge and not be
        // dropped or cut far short.
        EXPECT_GE(route[0].y, 248.0f) << c.name << ": the flank leg ends at the edge";
    }
}

// A scout on its way: on at each waypoint, home when hurt below half or when
// the base came into view since it left, and forgotten at the end or when lost.
TEST(Scout, OnItsWay) {
    const glm::vec2 first(200.0f, 200.0f), second(240.0f, 128.0f), home(40.0f, 128.0f);
    struct Case {
        const char*            name;
        size_t                 waypointsLeft;  // the last ones of first, second, home
        glm::vec2              at;
        bool                   moving;
        float                  health;  // of 200
        int64_t                baseSeen;
        bool                   destroyed;
        std::vector<glm::vec2> route;     // after
        bool                   ordered;   // a Move to the route's first point
        bool                   stillOut;  // the errand unit kept
    };
    // The scout left at tick 1200, so a base seen at 1500 sends it home and one seen at 1100 does
    // not. Half of 200 hp is 100, and exactly 100 still goes on. From (195, 195) the waypoint at
    // (200, 200) is 7.1 m away, which counts as reached. A scout without a move order has its
    // waypoint skipped, so it cannot stand waiting for ever.
    const Case cases[] = {
        {"on its way", 3, {100.0f, 150.0f}, true, 200.0f, -1, false, {first, second, home}, false, true},
        {"below half health", 3, {100.0f, 150.0f}, true, 99.0f, -1, false, {home}, true, true},
        {"at half health exactly", 3, {100.0f, 150.0f}, true, 100.0f, -1, false, {first, second, home}, false, true},
        {"hurt on the last leg", 1, {100.0f, 150.0f}, true, 50.0f, -1, false, {home}, false, true},
        {"the base seen since it left", 2, {100.0f, 150.0f}, true, 200.0f, 1500, false, {home}, true, true},
        {"the base seen before it left", 2, {100.0f, 150.0f}, true, 200.0f, 1100, false, {second, home}, false,
         true},
        {"within 8 m of its waypoint", 3, {195.0f, 195.0f}, true, 200.0f, -1, false, {second, home}, true, true},
        {"stopped short of its waypoint", 3, {100.0f, 150.0f}, false, 200.0f, -1, false, {second, home}, true,
         true},
        {"home", 1, {41.0f, 128.0f}, false, 200.0f, -1, false, {}, false, false},
        {"destroyed", 3, {100.0f, 150.0f}, true, 200.0f, -1, true, {}, false, false},
    };
    for (const Case& c : cases) {
        Stage                  st;
        const Entity           scout = st.unit(st.tank, kSeat, c.at);
        Registry&              r     = st.world.registry;
        std::vector<glm::vec2> route = {first, second, home};
        // Drops waypoints from the front and keeps the last waypointsLeft: with 2 left, the route
        // is second, then home.
        route.erase(route.begin(), route.end() - static_cast<std::ptrdiff_t>(c.waypointsLeft));
        st.army.errandUnit         = scout;
        st.army.scoutRoute         = route;
        st.army.lastScoutTick      = 1200;
        st.world.tickCount         = 2000;
        st.perception.baseSeenTick = c.baseSeen;
        r.get<Health>(scout).hp    = c.health;
        if (c.moving) r.emplace<MoveOrder>(scout).goal = route.front();
        // Destroyed only after its components were set, since they can't be reached afterwards.
        // The army state still holds the old handle, and runScout has to notice that it no longer
        // names a living unit.
        if (c.destroyed) r.destroy(scout);

        st.army.runScout(st.context, st.perception);
        EXPECT_EQ(st.army.scoutRoute, c.route) << c.name;
        EXPECT_EQ(st.army.errandUnit, c.stillOut ? scout : kNullEntity) << c.name;
        // The tick of departure must survive the end or loss of a scout, because the wait for the
        // next one is counted from it. At tick 2000 only 800 ticks have passed, so no replacement
        // leaves in the same call.
        EXPECT_EQ(st.army.lastScoutTick, 1200u) << c.name;
        if (!c.ordered) {
            EXPECT_TRUE(st.world.pendingCommands.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(st.world.pendingCommands.size(), 1u) << c.name;
        const Command& order = st.world.pendingCommands[0];
        EXPECT_EQ(order.kind, CommandKind::Move) << c.name;
        EXPECT_EQ(order.units, std::vector<Entity>{scout}) << c.name;
        EXPECT_EQ(order.point, c.route.front()) << c.name;
    }
}

// ---------------------------------------------------------------------------
// Superweapons
// ---------------------------------------------------------------------------

TEST(Superweapons, FriendlyNear) {
    struct Case {
        const char* name;
        int32_t     seat;
        bool        isStructure;
        float       distance;
        bool        near;
    };
    const Case cases[] = {
        {"an own tank inside", kSeat, false, 29.0f, true},
        {"an own tank at the radius", kSeat, false, 30.0f, false},
        {"an ally's structure inside", kAlly, true, 20.0f, true},
        {"an enemy tank inside", kEnemy, false, 10.0f, false},
        {"a tank of seat 9 inside", 9, false, 10.0f, false},
    };
    for (const Case& c : cases) {
        Stage st;
        const glm::vec2 point(128.0f, 128.0f);
        const glm::vec2 at = point + glm::vec2(c.distance, 0.0f);
        if (c.isStructure)
            st.structure(st.hq, c.seat, at);
        else
            st.unit(st.tank, c.seat, at);
        EXPECT_EQ(friendlyNear(st.context, point, 30.0f), c.near) << c.name;
    }
}

// The most valuable known group of enemy structures within the blast's reach,
// passed over where own or allied things stand; the enemy start when none is known.
TEST(Superweapons, Targets) {
    enum Layout { NoneKnown, OwnTankAtEnemyStart, EnemyTankAtEnemyStart, Groups, GroupsUnknown, OwnTankInBest,
                  OnlyBestOwnTank, OnlyBestAllyStructure, NotCharged, AllyStructuresOnly, TwoSites };
    struct Case {
        const char* name;
        Layout      layout;
        int32_t     shots;
        glm::vec2   point;
    };
    const glm::vec2 enemyStart(216.0f, 128.0f), knot(200.0f, 60.0f), lone(60.0f, 200.0f);
    // Three huts counted at 500 each make 1500 and beat the fort's 1200; at their real cost of 300
    // they would make 900 and lose. When the only known group is blocked by friends, the shot is
    // held and not sent to the enemy start, which is used only when no enemy structure is known.
    const Case      cases[] = {
        {"nothing known: the enemy start", NoneKnown, 1, enemyStart},
        {"nothing known, an own tank there", OwnTankAtEnemyStart, 0, {}},
        {"nothing known, an enemy tank there", EnemyTankAtEnemyStart, 1, enemyStart},
        {"three cheap structures outweigh one dear one", Groups, 1, knot},
        {"structures not known count for nothing", GroupsUnknown, 1, lone},
        {"an own tank in the best knot: the next", OwnTankInBest, 1, lone},
        {"an own tank in the only knot: held", OnlyBestOwnTank, 0, {}},
        {"an ally's structure in the only knot: held", OnlyBestAllyStructure, 0, {}},
        {"not charged", NotCharged, 0, {}},
        {"allied structures are no targets", AllyStructuresOnly, 1, enemyStart},
        {"two charged sites", TwoSites, 2, knot},
    };
    for (const Case& c : cases) {
        Stage           st;
        SuperweaponDef& missile = st.s.rules.superweapons.findOrAdd("Missile");
        missile.Spread          = 20.0f;  // reach 10 + 15 + 6 = 31 m
        missile.Radius          = 15.0f;
        missile.ChargeTime      = 60.0f;
        BuildingDef& silo       = test::addBuilding(st.s.rules, "Silo", 8.0f, 8.0f);
        silo.Superweapon        = &missile;
        BuildingDef& hut        = test::addBuilding(st.s.rules, "Hut", 4.0f, 4.0f);
        hut.Cost                = 300;  // counts as 500
        BuildingDef& fort       = test::addBuilding(st.s.rules, "Fort", 8.0f, 8.0f);
        fort.Cost               = 1200;
        Registry& r             = st.world.registry;

        const Entity site = st.structure(silo, kSeat, {30.0f, 30.0f});
        // A site may fire once its charge has reached the ChargeTime of 60. The uncharged case
        // keeps the same targets on the map, so the charge alone explains why nothing is fired.
        if (c.layout != NotCharged) r.get<SuperCharge>(site).charge = 60.0f;
        Entity second = kNullEntity;
        if (c.layout == TwoSites) {
            second                            = st.structure(silo, kSeat, {30.0f, 60.0f});
            r.get<SuperCharge>(second).charge = 60.0f;
        }
        // Knowledge is a flag per seat on the building itself. Setting it by hand decides what
        // seat 0 knows, whatever the fog shows.
        const auto known = [&](const BuildingDef& def, int32_t seat, glm::vec2 at, bool seen) {
            r.get<Building>(st.structure(def, seat, at)).seenBy[kSeat] = seen ? 1 : 0;
        };
        switch (c.layout) {
        case NoneKnown: known(st.hq, kEnemy, enemyStart, false); break;
        case OwnTankAtEnemyStart: st.unit(st.tank, kSeat, enemyStart + glm::vec2(10.0f, 0.0f)); break;
        case EnemyTankAtEnemyStart: st.unit(st.tank, kEnemy, enemyStart); break;
        case AllyStructuresOnly: known(fort, kAlly, lone, true); break;
        default: {
            const bool seen = c.layout != GroupsUnknown;
            // The middle hut reaches both others (25 m); they are 50 m apart.
            known(hut, kEnemy, knot, seen);
            known(hut, kEnemy, knot + glm::vec2(25.0f, 0.0f), seen);
            known(hut, kEnemy, knot - glm::vec2(25.0f, 0.0f), seen);
            if (c.layout != OnlyBestOwnTank && c.layout != OnlyBestAllyStructure) known(fort, kEnemy, lone, true);
            // The tank stands 15 m from the middle hut and about 29 m from the outer ones, all
            // inside the 31 m reach, so moving the aim to another hut of the knot does not free
            // the shot.
            if (c.layout == OwnTankInBest || c.layout == OnlyBestOwnTank)
                st.unit(st.tank, kSeat, knot + glm::vec2(0.0f, 15.0f));
            if (c.layout == OnlyBestAllyStructure) st.structure(st.hq, kAlly, knot + glm::vec2(0.0f, 15.0f));
        }
        }

        fireSuperweapons(st.context);
        ASSERT_EQ(st.world.pendingCommands.size(), size_t(c.shots)) << c.name;
        for (int32_t i = 0; i < c.shots; ++i) {
            // Both sites are expected to fire at the same point: the second does not look for
            // another target because the first has already chosen the knot.
            const Command& order = st.world.pendingCommands[size_t(i)];
            EXPECT_EQ(order.kind, CommandKind::FireSuperweapon) << c.name;
            EXPECT_EQ(order.seat, kSeat) << c.name;
            EXPECT_TRUE(order.units.empty()) << c.name;
            EXPECT_EQ(order.point, c.point) << c.name;
        }
        if (c.shots == 1) {
            // The firing site travels in the order's target field and the place to hit in its
            // point, while the unit list stays empty.
            EXPECT_EQ(st.world.pendingCommands[0].target, site) << c.name;
        }
        if (c.shots == 2) {
            // Which site fires first is left open, but each must appear once; one site ordered
            // twice would fail here.
            EXPECT_EQ(sorted({st.world.pendingCommands[0].target, st.world.pendingCommands[1].target}),
                      sorted({site, second}))
                << c.name;
        }
    }
}

}  // namespace bkn::base_defence_test
