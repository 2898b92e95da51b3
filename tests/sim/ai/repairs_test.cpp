/*
 * Checks how a computer seat sends damaged or empty units to service structures, and builders to
 * damaged structures. A test builds a small world, writes health, rounds, orders and held entries
 * straight into the registry and the army state, and then calls runRepairs, pruneHeld or
 * nearestServiceStructure once. The world is not ticked here, so the tests read the queued
 * commands and the held map right after the call, before anything has moved. Apart from the test
 * of the service order, the tests walk a table of cases and make a fresh Stage for each, so no
 * entity or held entry carries over.
 */
#include "sim/ai/army_state.h"

#include "data/ai_settings.h"
#include "data/building_def.h"
#include "data/unit_def.h"
#include "data/weapon_def.h"
#include "sim/ai/ai_stage.h"
#include "sim/ai/computer_player.h"
#include "sim/components.h"
#include "sim/match_world.h"
#include "sim/sim_fixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace bkn::repairs_test {

constexpr int32_t  kSeat  = 0;
constexpr int32_t  kEnemy = 1;
constexpr int32_t  kAlly  = 2;
// A tick above zero leaves room for an expiry already past, such as kNow - 1 = 499 in the pruning
// cases; with an unsigned tick of 0 that would wrap round to a huge value.
constexpr uint64_t kNow   = 500;

// A 256 m world: seat 0 with a workshop for vehicles (two slots), tanks with
// four rounds in their first slot, jets, harvesters, builders and infantry;
// seat 2 on its team. Fog off unless a test darkens it.
struct Stage : test::AiStage {
    // Has to be declared before the units: members are initialised in order of declaration, and
    // armed() takes this weapon's address while the units below are being set up.
    WeaponDef&   cannon   = weapon("Cannon");
    UnitDef&     tank     = unitDef("Tank", armed(false));
    UnitDef&     jet      = unitDef("Jet", armed(true));
    UnitDef&     truck    = unitDef("Truck", armed(false));
    UnitDef&     engineer = unitDef("Engineer", armed(false));
    UnitDef&     rifleman = unitDef("Rifleman", armed(false));
    BuildingDef& workshop = buildingDef("Workshop", 8.0f, 8.0f);
    BuildingDef& hangar   = buildingDef("Hangar", 8.0f, 8.0f);
    BuildingDef& hospital = buildingDef("Hospital", 8.0f, 8.0f);
    BuildingDef& depot    = buildingDef("Depot", 8.0f, 8.0f);

    // Every unit here costs 500, has 200 hp and the cannon.
    test::UnitSpec armed(bool jetFlag) {
        return {.Cost = 500, .MaxHealth = 200.0f, .weapon = &cannon, .Jet = jetFlag};
    }

    Stage() : AiStage(128, kSeat, kEnemy) {
        // One magazine of four; the slots of size 0 do not count as empty ones. A tank with four
        // rounds in its first slot is therefore not out of rounds, as the case at exactly 0.6 of
        // its health shows by staying.
        tank.magazines       = {4, 0, 0, 0};
        truck.HarvestLoad    = 100;
        engineer.Builder     = true;
        rifleman.Infantry    = true;
        workshop.Repairs     = RepairsVehicles;
        // With two slots a structure still takes a third unit, because the rule is slots at least
        // occupied; SlotsAtLeastOccupied works this through.
        workshop.RepairSlots = 2;
        hangar.Repairs       = RepairsJets;
        hospital.Repairs     = RepairsInfantry;
        teams(3, {{kSeat, 1}, {kAlly, 1}});
        fog(false);
        world.tickCount = kNow;
    }

    Entity unit(const UnitDef& def, int32_t seat, glm::vec2 at) { return world.createUnit(def, seat, at, 0.0f); }
    Entity structure(const BuildingDef& def, int32_t seat, glm::vec2 at) {
        return world.createStructure(seat, def, at, true, 0);
    }
    // Sets the hit points outright instead of subtracting, so the same call also makes a unit
    // whole again, as hurt(e, 200) does in the pruning cases.
    void hurt(Entity e, float hp) { world.registry.get<Health>(e).hp = hp; }
    // Clears the first slot alone. That is the tank's whole supply, but a unit with a second
    // magazine may still have rounds afterwards.
    void empty(Entity e) { world.registry.get<Turret>(e).magazine[0] = 0; }
};

// Compares the order field by field. The target is the structure to go to for a damaged unit, or
// the structure to mend for a builder; the other ways to name a target, city, bridge and ping,
// must stay at -1.
void expectRepair(const Command& order, Entity unit, Entity target, const std::string& name) {
    EXPECT_EQ(order.kind, CommandKind::Repair) << name;
    EXPECT_EQ(order.seat, kSeat) << name;
    EXPECT_EQ(order.units, std::vector<Entity>{unit}) << name;
    EXPECT_EQ(order.target, target) << name;
    EXPECT_EQ(order.city, -1) << name;
    EXPECT_EQ(order.bridge, -1) << name;
    EXPECT_EQ(order.ping, -1) << name;
}

// ---------------------------------------------------------------------------
// Who is sent for service
// ---------------------------------------------------------------------------

// Out of rounds goes however far; damaged only within RepairRange and below
// RepairBelow; jets, harvesters, builders and busy or held units never.
TEST(Repairs, WhoIsSent) {
    enum Setting { Plain, Moving, Attacking, Boarding, Treated, AlreadyHeld, NoMaximum, SiteUnfinished, TwoSlotsOneEmpty };
    struct Case {
        const char* name;
        const char* def;
        float       distance;  // east of the workshop
        float       hp;        // of 200
        bool        noRounds;
        Setting     setting;
        bool        sent;
    };
    // The limits are pinned from both sides. A tank at 100 of 200 hp goes from 150 m but not from
    // 160 m, so the range ends between the two; 120 of 200 is exactly 0.6 and stays while 119
    // (0.595) goes, so the comparison is strict.
    const Case cases[] = {
        {"damaged at 100 m", "Tank", 100.0f, 100.0f, false, Plain, true},
        {"damaged at 150 m", "Tank", 150.0f, 100.0f, false, Plain, true},
        {"damaged at 160 m", "Tank", 160.0f, 100.0f, false, Plain, false},
        {"out of rounds at 200 m", "Tank", 200.0f, 200.0f, true, Plain, true},
        {"out of rounds and damaged at 200 m", "Tank", 200.0f, 100.0f, true, Plain, true},
        {"at 0.6 of its health", "Tank", 100.0f, 120.0f, false, Plain, false},
        {"just below 0.6", "Tank", 100.0f, 119.0f, false, Plain, true},
        {"one slot empty, another not", "Tank", 100.0f, 200.0f, true, TwoSlotsOneEmpty, false},
        {"a damaged jet", "Jet", 50.0f, 50.0f, false, Plain, false},
        {"a damaged armed harvester", "Truck", 50.0f, 50.0f, false, Plain, false},
        {"a damaged armed builder", "Engineer", 50.0f, 50.0f, false, Plain, false},
        {"an infantryman: no hospital", "Rifleman", 50.0f, 50.0f, false, Plain, false},
        {"moving", "Tank", 50.0f, 50.0f, false, Moving, false},
        {"attacking", "Tank", 50.0f, 50.0f, false, Attacking, false},
        {"boarding", "Tank", 50.0f, 50.0f, false, Boarding, false},
        {"a patient", "Tank", 50.0f, 50.0f, false, Treated, false},
        {"already held", "Tank", 50.0f, 50.0f, false, AlreadyHeld, false},
        {"no maximum hit points", "Tank", 50.0f, 0.0f, false, NoMaximum, false},
        {"the workshop unfinished", "Tank", 50.0f, 50.0f, false, SiteUnfinished, false},
    };
    for (const Case& c : cases) {
        Stage        st;
        Registry&    r  = st.world.registry;
        const Entity ws = st.structure(st.workshop, kSeat, {30.0f, 128.0f});
        // A hangar for jets stands ready, so the damaged jet stays behind because it is a jet and
        // not for want of a structure. No hospital is built, which is what keeps the rifleman.
        st.structure(st.hangar, kSeat, {30.0f, 60.0f});
        // x is 30 plus the distance, so the farthest case, 200 m, lies at 230 and still inside the
        // 256 m world.
        const Entity e = st.unit(*st.s.rules.findUnit(c.def), kSeat, {30.0f + c.distance, 128.0f});
        st.hurt(e, c.hp);
        if (c.noRounds) st.empty(e);
        switch (c.setting) {
        case Moving: r.emplace<MoveOrder>(e); break;
        // The case is about having an attack order at all, not about its target, so the workshop
        // will do.
        case Attacking: r.emplace<AttackOrder>(e, AttackOrder{ws}); break;
        case Boarding: r.emplace<BoardOrder>(e, BoardOrder{ws, 0}); break;
        case Treated: r.emplace<Patient>(e, Patient{ws, 0}); break;
        // The expiry lies 100 ticks ahead, so the entry is still in force and cannot have run out
        // before the unit is looked at.
        case AlreadyHeld: st.army.held[e] = HeldEntry{e, ws, kNow + 100}; break;
        // With both values at 0 the share of health would be 0 divided by 0; such a unit must not
        // be taken for a damaged one.
        case NoMaximum: r.get<Health>(e).maxHp = 0.0f; break;
        case SiteUnfinished: r.emplace<Construction>(ws); break;
        // Out of rounds means that no slot has any left. The twin has two magazines of four with 0
        // and 2 rounds in them, and at full health it is not sent.
        case TwoSlotsOneEmpty: {
            UnitDef& twin  = test::addUnit(st.s.rules, "Twin");
            twin           = st.tank;
            // The copy from the tank also overwrote the id, so it is put back.
            twin.id        = "Twin";
            twin.magazines = {4, 4, 0, 0};
            // The entity was created as a Tank, whose second slot holds nothing, so both its
            // definition and its second count are changed by hand.
            r.get<Unit>(e).def           = &twin;
            r.get<Turret>(e).magazine[1] = 2;
            break;
        }
        case Plain: break;
        }
        // Taken before the call, since the already held case starts with one entry: a unit that is
        // not sent must leave the count as it was, which is 1 there and 0 in the others.
        const std::map<Entity, HeldEntry> heldBefore = st.army.held;

        st.army.runRepairs(st.context);
        if (!c.sent) {
            EXPECT_TRUE(st.world.pendingCommands.empty()) << c.name;
            EXPECT_EQ(st.army.held.size(), heldBefore.size()) << c.name;
            continue;
        }
        ASSERT_EQ(st.world.pendingCommands.size(), 1u) << c.name;
        expectRepair(st.world.pendingCommands[0], e, ws, c.name);
        ASSERT_EQ(st.army.held.count(e), 1u) << c.name;
        EXPECT_EQ(st.army.held[e].unit, e) << c.name;
        EXPECT_EQ(st.army.held[e].structure, ws) << c.name;
        // The hold ends by itself after 2700 ticks, here at tick 3200, so a unit that never
        // arrives does not stay held for good.
        EXPECT_EQ(st.army.held[e].expiry, kNow + 2700) << c.name;
        EXPECT_TRUE(st.army.isHeld(st.world, e)) << c.name;
    }
}

// A structure takes units while its RepairSlots is at least the units it has:
// its patients and the held units on their way.
TEST(Repairs, SlotsAtLeastOccupied) {
    struct Case {
        const char* name;
        int32_t     patients, onTheWay;
        int32_t     taken;  // of two candidates, the worse first
    };
    // With two slots the check is 2 >= occupied before a unit is added, and a unit just sent
    // counts at once. From 1 occupied the first candidate passes (2 >= 1) and so does the second
    // (2 >= 2), which makes 3; from 2 occupied one passes and the next fails (2 >= 3).
    const Case cases[] = {
        {"two patients: one more", 2, 0, 1},
        {"one patient: both", 1, 0, 2},
        {"one patient, one on its way: one more", 1, 1, 1},
        {"two patients, one on its way: none", 2, 1, 0},
        {"three patients: none", 3, 0, 0},
        {"empty: both", 0, 0, 2},
    };
    for (const Case& c : cases) {
        Stage        st;
        Registry&    r  = st.world.registry;
        const Entity ws = st.structure(st.workshop, kSeat, {30.0f, 128.0f});
        // Patients are worse off than the candidates, 50 hp against 60 and 80, and would be first
        // in line if a unit under treatment could be sent again.
        for (int32_t i = 0; i < c.patients; ++i) {
            const Entity p = st.unit(st.tank, kSeat, {36.0f + 3.0f * float(i), 120.0f});
            st.hurt(p, 50.0f);
            r.emplace<Patient>(p, Patient{ws, 1});
        }
        for (int32_t i = 0; i < c.onTheWay; ++i) {
            const Entity w = st.unit(st.tank, kSeat, {90.0f, 100.0f + 3.0f * float(i)});
            st.hurt(w, 50.0f);
            // The move order and the entry in held together make this a unit on its way: it takes
            // up a place at the workshop but is no candidate itself.
            r.emplace<MoveOrder>(w);
            st.army.held[w] = HeldEntry{w, ws, kNow + 1000};
        }
        // Both stand a little over 70 m from the workshop, within range but too far for treatment
        // on the spot, so a unit that is taken also gets a command.
        const Entity worse  = st.unit(st.tank, kSeat, {100.0f, 140.0f});
        const Entity better = st.unit(st.tank, kSeat, {100.0f, 150.0f});
        st.hurt(worse, 60.0f);
        st.hurt(better, 80.0f);

        st.army.runRepairs(st.context);
        // Listed in the order in which they should be served, so the first c.taken of them are the
        // ones expected to be held and ordered.
        const std::vector<Entity> candidates = {worse, better};
        ASSERT_EQ(st.world.pendingCommands.size(), size_t(c.taken)) << c.name;
        for (int32_t i = 0; i < 2; ++i) {
            const Entity e = candidates[size_t(i)];
            EXPECT_EQ(st.army.held.count(e), i < c.taken ? 1u : 0u) << c.name << ", candidate " << i;
            if (i < c.taken) expectRepair(st.world.pendingCommands[size_t(i)], e, ws, c.name);
        }
    }
}

// A unit the structure can treat where it stands is held, but needs no order.
TEST(Repairs, InReachHeldWithoutACommand) {
    struct Case {
        const char* name;
        float       hp;
        bool        noRounds;
        bool        command;
    };
    const Case cases[] = {
        {"damaged beside the workshop", 60.0f, false, false},
        {"out of rounds beside it, whole", 200.0f, true, true},  // only the damaged are treated there
    };
    for (const Case& c : cases) {
        Stage        st;
        const Entity ws = st.structure(st.workshop, kSeat, {30.0f, 128.0f});
        // 10 m from the workshop's centre, near enough for canServiceUnit to accept a damaged unit
        // without a move.
        const Entity e  = st.unit(st.tank, kSeat, {40.0f, 128.0f});
        st.hurt(e, c.hp);
        if (c.noRounds) st.empty(e);
        // Makes sure the setting is what the case claims: the world would treat the damaged tank
        // here but refuses the whole one, although that one has no rounds.
        ASSERT_EQ(st.world.canServiceUnit(ws, e), !c.noRounds) << c.name;

        st.army.runRepairs(st.context);
        EXPECT_EQ(st.army.held.count(e), 1u) << c.name;
        EXPECT_EQ(st.world.pendingCommands.size(), c.command ? 1u : 0u) << c.name;
    }
}

// Out of rounds first, then the most damaged; equal health by entity id.
TEST(Repairs, OrderOfService) {
    Stage st;
    // Enough slots for all four; with the usual two the workshop would stop after three units and
    // the last place in the order would go unchecked.
    st.workshop.RepairSlots = 10;
    const Entity ws     = st.structure(st.workshop, kSeat, {30.0f, 128.0f});
    const Entity mild   = st.unit(st.tank, kSeat, {80.0f, 100.0f});
    const Entity bad    = st.unit(st.tank, kSeat, {80.0f, 110.0f});
    // Full health but no rounds, so it comes first although its health alone would not send it at
    // all.
    const Entity dry    = st.unit(st.tank, kSeat, {80.0f, 120.0f});
    const Entity badToo = st.unit(st.tank, kSeat, {80.0f, 130.0f});
    st.hurt(mild, 100.0f);
    st.hurt(bad, 40.0f);
    st.hurt(badToo, 40.0f);
    st.empty(dry);

    st.army.runRepairs(st.context);
    // Differs from the order of creation, so serving units as the registry lists them would not
    // pass by luck. The two at 40 hp tie, and the one created earlier comes first.
    const std::vector<Entity> expected = {dry, bad, badToo, mild};
    ASSERT_EQ(st.world.pendingCommands.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        expectRepair(st.world.pendingCommands[i], expected[i], ws, "unit " + std::to_string(i));
}

// ---------------------------------------------------------------------------
// Held units
// ---------------------------------------------------------------------------

TEST(Repairs, PruneHeld) {
    enum Setting { Nothing, UnitGone, StructureGone, Attacking, AttackingAsPatient, AttackMoving, Moving, Whole,
                   WholeShortOfRounds };
    struct Case {
        const char* name;
        Setting     setting;
        uint64_t    expiry;
        bool        kept;
    };
    // An entry lasts through its expiry tick: at tick 500 an expiry of 500 is kept and one of 499
    // is dropped. A plain move keeps the unit held because that is how it gets to the workshop,
    // whereas an attack or attack-move means it has been given other work.
    const Case cases[] = {
        {"damaged, on its way", Moving, kNow + 10, true},
        {"expires this tick", Nothing, kNow, true},
        {"expired", Nothing, kNow - 1, false},
        {"the unit gone", UnitGone, kNow + 10, false},
        {"the structure gone", StructureGone, kNow + 10, false},
        {"given an attack", Attacking, kNow + 10, false},
        {"attacking while a patient", AttackingAsPatient, kNow + 10, true},
        {"given an attack-move", AttackMoving, kNow + 10, false},
        {"whole and rearmed", Whole, kNow + 10, false},
        {"whole, a round short", WholeShortOfRounds, kNow + 10, true},
    };
    for (const Case& c : cases) {
        Stage        st;
        Registry&    r     = st.world.registry;
        const Entity ws    = st.structure(st.workshop, kSeat, {30.0f, 128.0f});
        const Entity e     = st.unit(st.tank, kSeat, {80.0f, 128.0f});
        // A second held unit, damaged and idle, that the settings leave alone. It shows that
        // dropping one entry does not disturb its neighbour in the map.
        const Entity other = st.unit(st.tank, kSeat, {90.0f, 128.0f});
        st.hurt(e, 100.0f);
        st.hurt(other, 100.0f);
        st.army.held[e]     = HeldEntry{e, ws, c.expiry};
        st.army.held[other] = HeldEntry{other, ws, kNow + 10};
        switch (c.setting) {
        case UnitGone: r.destroy(e); break;
        case StructureGone: r.destroy(ws); break;
        case Attacking: r.emplace<AttackOrder>(e, AttackOrder{other}); break;
        // A patient may have a target while it is being treated, so here the attack order does not
        // end the hold.
        case AttackingAsPatient:
            r.emplace<AttackOrder>(e, AttackOrder{other});
            r.emplace<Patient>(e, Patient{ws, 1});
            break;
        case AttackMoving: r.emplace<MoveOrder>(e).attackMove = 1; break;
        case Moving: r.emplace<MoveOrder>(e); break;
        // The magazine is still full from creation, so health and rounds are both complete and the
        // service is done.
        case Whole: st.hurt(e, 200.0f); break;
        case WholeShortOfRounds:
            st.hurt(e, 200.0f);
            // Three rounds of four: a single missing round keeps the unit held, though at full
            // health it takes an empty magazine to send it in the first place.
            r.get<Turret>(e).magazine[0] = 3;
            break;
        case Nothing: break;
        }
        const int32_t dropped = ArmyState::pruneHeld(st.army.held, st.world);
        const bool    bothGone = c.setting == StructureGone;  // the other unit's structure too
        // With the workshop gone both entries fall, 1 + 1 = 2; in the other cases the count is 1
        // or 0 by the tested unit alone.
        EXPECT_EQ(dropped, (c.kept ? 0 : 1) + (bothGone ? 1 : 0)) << c.name;
        EXPECT_EQ(st.army.held.count(e), c.kept ? 1u : 0u) << c.name;
        EXPECT_EQ(st.army.held.count(other), bothGone ? 0u : 1u) << c.name;
    }
}

// ---------------------------------------------------------------------------
// Service structures
// ---------------------------------------------------------------------------

TEST(Repairs, NearestServiceStructure) {
    enum Layout { TwoWorkshops, EqualDistance, NearerUnfinished, NearerEnemy, NearerHospital, None, NoTransform };
    struct Case {
        const char* name;
        Layout      layout;
        int         expected;  // 0 the nearer, 1 the farther, 2 none, 3 the first in view order
    };
    const Case cases[] = {
        {"the nearer of two", TwoWorkshops, 0},
        {"equally far: the first in view order", EqualDistance, 3},
        {"the nearer unfinished", NearerUnfinished, 1},
        {"the nearer an enemy's", NearerEnemy, 1},
        {"the nearer serves infantry only", NearerHospital, 1},
        {"none", None, 2},
        {"a unit without a place", NoTransform, 2},
    };
    for (const Case& c : cases) {
        Stage        st;
        Registry&    r    = st.world.registry;
        const Entity unit = st.unit(st.tank, kSeat, {128.0f, 128.0f});
        // Both stay null in the layouts that build neither, so the expected answer there is null
        // as well.
        Entity       nearer = kNullEntity, farther = kNullEntity;
        if (c.layout != None && c.layout != NoTransform) {
            const BuildingDef& kind = c.layout == NearerHospital ? st.hospital : st.workshop;
            const int32_t      seat = c.layout == NearerEnemy ? kEnemy : kSeat;
            // The unit stands at x 128, so this one is 40 m off. The other is 68 m off at x 60, or
            // for the tie at x 88, exactly 40 m off on the opposite side.
            nearer  = st.structure(kind, seat, {168.0f, 128.0f});
            farther = st.structure(st.workshop, kSeat, c.layout == EqualDistance ? glm::vec2(88.0f, 128.0f)
                                                                                 : glm::vec2(60.0f, 128.0f));
            if (c.layout == NearerUnfinished) r.emplace<Construction>(nearer);
        }
        // The workshop is there and would serve the tank, so a null answer comes from the unit
        // having no position to measure from.
        if (c.layout == NoTransform) {
            st.structure(st.workshop, kSeat, {168.0f, 128.0f});
            r.remove<Transform>(unit);
        }
        Entity expected = kNullEntity;
        if (c.expected == 0) expected = nearer;
        if (c.expected == 1) expected = farther;
        // A tie goes to whichever structure the registry view lists first. The test walks the view
        // to find it instead of taking creation order for granted.
        if (c.expected == 3) {
            for (const Entity e : r.view<Building, Owner, Transform>().entities()) {
                if (e == nearer || e == farther) {
                    expected = e;
                    break;
                }
            }
        }
        EXPECT_EQ(nearestServiceStructure(st.context, unit), expected) << c.name;
    }
}

// ---------------------------------------------------------------------------
// Structure repair
// ---------------------------------------------------------------------------

// The first idle builder goes to the most damaged structure below RepairBelow
// that no seen enemy stands within DefendRadius of; one order a think.
TEST(Repairs, OneBuilderToTheWorstStructure) {
    enum Setting { Plain, EnemyByWorst, EnemyByWorstUnseen, EnemyFarOff, AllyByWorst, Constructing, Repairing, Moving,
                   TwoBuilders, NoneLow, WorstUnfinished, EnemyBuilder };
    struct Case {
        const char* name;
        Setting     setting;
        int         target;  // 0 the worst depot, 1 the next, -1 no order
    };
    // DefendRadius is pinned between two enemy positions: a seen enemy 30 m from the worst depot
    // rules that depot out, one 60 m away does not.
    const Case cases[] = {
        {"the worst", Plain, 0},
        {"a seen enemy by the worst: the next", EnemyByWorst, 1},
        {"an unseen enemy by the worst", EnemyByWorstUnseen, 0},
        {"an enemy 60 m off", EnemyFarOff, 0},
        {"an ally by the worst", AllyByWorst, 0},
        {"the builder is building", Constructing, -1},
        {"the builder is repairing", Repairing, -1},
        {"the builder is moving", Moving, -1},
        {"two idle builders: one order", TwoBuilders, 0},
        {"nothing below RepairBelow", NoneLow, -1},
        {"the worst unfinished: the next", WorstUnfinished, 1},
        {"only an enemy's builder", EnemyBuilder, -1},
    };
    for (const Case& c : cases) {
        Stage        st;
        Registry&    r     = st.world.registry;
        const Entity worst = st.structure(st.depot, kSeat, {60.0f, 60.0f});
        const Entity next  = st.structure(st.depot, kSeat, {200.0f, 200.0f});
        // At 700 of 1000 it is not low enough to be a target. It gives the builder something to
        // build or mend in the busy cases.
        const Entity hq    = st.structure(st.workshop, kSeat, {128.0f, 60.0f});
        st.hurt(worst, 300.0f);  // of 1000
        st.hurt(next, 500.0f);
        st.hurt(hq, 700.0f);
        const Entity builder =
            st.unit(st.engineer, c.setting == EnemyBuilder ? kEnemy : kSeat, {128.0f, 100.0f});
        Entity second = kNullEntity;
        switch (c.setting) {
        case EnemyByWorst: st.unit(st.tank, kEnemy, {60.0f, 90.0f}); break;
        case EnemyByWorstUnseen:
            // Darkens the map after the structures are placed; no tick follows to light it again,
            // so the tank placed next is not seen and must not influence the choice.
            st.world.fog.reset({256.0f, 256.0f}, true);
            st.unit(st.tank, kEnemy, {60.0f, 90.0f});
            break;
        case EnemyFarOff: st.unit(st.tank, kEnemy, {60.0f, 120.0f}); break;
        case AllyByWorst: st.unit(st.tank, kAlly, {60.0f, 90.0f}); break;
        // The builder has no move order here, so the site alone has to mark it as busy; the repair
        // target does the same in the next case.
        case Constructing: r.get<Builder>(builder).site = hq; break;
        case Repairing: r.get<Builder>(builder).repairTarget = hq; break;
        case Moving: r.emplace<MoveOrder>(builder); break;
        case TwoBuilders: second = st.unit(st.engineer, kSeat, {128.0f, 110.0f}); break;
        // 600 of 1000 is exactly 0.6, which does not count as below the limit, so neither depot is
        // a target.
        case NoneLow:
            st.hurt(worst, 900.0f);
            st.hurt(next, 600.0f);
            break;
        case WorstUnfinished: r.emplace<Construction>(worst); break;
        default: break;
        }

        st.army.runRepairs(st.context);
        if (c.target < 0) {
            EXPECT_TRUE(st.world.pendingCommands.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(st.world.pendingCommands.size(), 1u) << c.name;
        Entity first = builder;
        // With two idle builders the one order goes to the first in view order, so the test looks
        // that up and assumes neither nearness nor creation order.
        if (second != kNullEntity) {
            for (const Entity e : r.view<Builder, Owner>().entities()) {
                if (e == builder || e == second) {
                    first = e;
                    break;
                }
            }
        }
        expectRepair(st.world.pendingCommands[0], first, c.target == 0 ? worst : next, c.name);
    }
}

}  // namespace bkn::repairs_test
