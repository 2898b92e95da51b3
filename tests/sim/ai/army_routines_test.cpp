/*
 * Checks how an army values its units, sizes its waves and keeps its task groups. Forming a group
 * ties several records together: the group list, the map from unit to group id, the id counter and
 * the world's queue of pending commands, so the group tests look at them side by side. Commands
 * are only read from the queue and the world is never advanced, which leaves units where they were
 * created. Cases that change an army start from a fresh stage, so nothing carries over between
 * them.
 */
#include "sim/ai/army_state.h"

#include "data/ai_settings.h"
#include "data/unit_def.h"
#include "data/weapon_def.h"
#include "sim/ai/ai_stage.h"
#include "sim/ai/computer_player.h"
#include "sim/components.h"
#include "sim/match_world.h"
#include "sim/sim_fixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace bkn::army_routines_test {

// Not seat 0, so an order issued for seat 0 by mistake fails the seat checks.
constexpr int32_t kSeat = 2;

// A 128 m world with armed tanks and jets of seat 2, and the context a stage gets.
struct Stage : test::AiStage {
    // Members are initialised in the order they are declared, and both units take the address of
    // cannon, so it has to stay above them. The base stage is built before all three, which lets
    // weapon() and unitDef() be called here.
    WeaponDef& cannon = weapon("Cannon");
    UnitDef&   tank   = unitDef("Tank", {.Cost = 500, .MaxHealth = 200.0f, .weapon = &cannon});
    UnitDef&   jet    = unitDef("Jet", {.Cost = 900, .MaxHealth = 100.0f, .weapon = &cannon, .Jet = true});

    Stage() : AiStage(64, kSeat, 0) {}

    Entity unit(const UnitDef& def, glm::vec2 at) { return world.createUnit(def, kSeat, at, 0.0f); }
};

// ---------------------------------------------------------------------------

TEST(ArmyRoutinesUnitValues, CombatValueAndHealth) {
    WeaponDef gun;
    UnitDef   tank, truck, engineer, unarmed;
    tank.Cost = truck.Cost = engineer.Cost = unarmed.Cost = 400;
    // The truck and the engineer are armed like the tank, so it is the harvest load and the
    // builder flag that rule them out, not a missing weapon.
    tank.primaryWeapon = truck.primaryWeapon = engineer.primaryWeapon = &gun;
    truck.HarvestLoad  = 50;
    engineer.Builder   = true;
    struct Case {
        const char*    name;
        const UnitDef* def;
        float          factor;
        bool           combat;
        float          value;
    };
    // The value is cost times factor, 400 x 0.5 = 200 at half health, and 0 for whatever is not a
    // combat unit. A null definition is valid input and counts as no combat unit.
    const Case cases[] = {
        {"an armed tank", &tank, 1.0f, true, 400.0f},
        {"an armed tank at half health", &tank, 0.5f, true, 200.0f},
        {"a harvester", &truck, 1.0f, false, 0.0f},
        {"a builder", &engineer, 1.0f, false, 0.0f},
        {"unarmed", &unarmed, 1.0f, false, 0.0f},
        {"no definition", nullptr, 1.0f, false, 0.0f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isCombatUnitDef(c.def), c.combat) << c.name;
        EXPECT_EQ(combatValue(c.def, c.factor), c.value) << c.name;
    }

    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct HealthCase {
        float hp, maxHp, fraction;
    };
    // A maximum that is zero, negative or NaN gives full health instead of a division. NaN fails
    // every ordered comparison, so a guard of the form maxHp <= 0 would let it through; the test
    // has to ask whether maxHp is above zero.
    const HealthCase healths[] = {{50.0f, 200.0f, 0.25f}, {200.0f, 200.0f, 1.0f}, {0.0f, 100.0f, 0.0f},
                                  {30.0f, 0.0f, 1.0f},    {30.0f, -5.0f, 1.0f},   {30.0f, nan, 1.0f}};
    for (const HealthCase& h : healths) EXPECT_EQ(healthFraction(h.hp, h.maxHp), h.fraction) << h.hp << "/" << h.maxHp;
}

TEST(ArmyRoutinesUnitValues, LongRangeLaunchers) {
    Rules rules;
    rules.game.RangeScale = 2.0f;
    struct Case {
        const char* name;
        bool        naval, air, armed, interceptable;
        float       range;
        bool        launcher;
    };
    // At this RangeScale a Range of 200 is just enough and 199 is not. The ship, the aircraft, the
    // gun and the unarmed unit all have 300, so range cannot be what rejects them; each fails by a
    // single trait.
    const Case cases[] = {
        {"a rocket launcher at 200 m", false, false, true, true, 200.0f, true},
        {"a rocket launcher at 199 m", false, false, true, true, 199.0f, false},
        {"a gun at 300 m", false, false, true, false, 300.0f, false},
        {"a ship", true, false, true, true, 300.0f, false},
        {"an aircraft", false, true, true, true, 300.0f, false},
        {"unarmed", false, false, false, true, 300.0f, false},
    };
    for (const Case& c : cases) {
        WeaponDef w;
        w.Interceptable = c.interceptable;
        w.Range         = c.range;
        UnitDef def;
        def.Naval         = c.naval;
        def.Air           = c.air;
        // The weapon is filled in even for the unarmed case; only the null pointer makes the unit
        // unarmed, and it must be accepted without being followed.
        def.primaryWeapon = c.armed ? &w : nullptr;
        EXPECT_EQ(isLongRangeLauncher(rules, def), c.launcher) << c.name;
    }
}

// ---------------------------------------------------------------------------

TEST(ArmyRoutinesWaves, WaveSize) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        int32_t base, growth, max, launched;
        float   factor;
        int32_t size;
    };
    // The size is base + growth x launched, capped at max, then multiplied by the factor, rounded
    // and raised to at least 2. Three launched give 5 + 2 x 3 = 11; five give 15, capped to 13.
    // The cap comes before the factor, so 13 x 2.0 = 26 may exceed max. A NaN factor must be
    // caught before the conversion to an integer, which is undefined for NaN. Growth times the
    // largest launch count does not fit in 32 bits, so it needs a wider type.
    const Case cases[] = {
        {5, 2, 13, 3, 1.0f, 11},
        {5, 2, 13, 5, 1.0f, 13},
        {5, 2, 13, 0, 0.2f, 2},  // 1 rounds up to the least wave
        {5, 2, 13, 0, 1.0f, 5},
        {5, 2, 13, 0, 0.5f, 3},  // 2.5: halves away from zero
        {5, 2, 13, 2, 0.3f, 3},  // 2.7
        {5, 2, 13, 0, nan, 2},
        {5, 2, 13, std::numeric_limits<int32_t>::max(), 1.0f, 13},  // growth does not wrap
        {5, 2, 13, 4, 2.0f, 26},
    };
    for (const Case& c : cases) {
        AISettings ai;
        ai.WaveBase   = c.base;
        ai.WaveGrowth = c.growth;
        ai.WaveMax    = c.max;
        ArmyState army;
        army.wavesLaunched  = c.launched;
        army.waveSizeFactor = c.factor;
        EXPECT_EQ(army.waveSize(ai), c.size) << c.launched << " launched, factor " << c.factor;
    }
}

// ---------------------------------------------------------------------------

TEST(ArmyRoutinesGroups, TwoTanksAndAJetAllOrderedTwoKept) {
    Stage        st;
    const Entity a = st.unit(st.tank, {10.0f, 10.0f});
    const Entity b = st.unit(st.tank, {30.0f, 10.0f});
    const Entity j = st.unit(st.jet, {20.0f, 40.0f});
    // Half of the tank's 200 health, set before the group forms because the start strength is
    // taken at that moment: 500 x 0.5 = 250.
    st.world.registry.get<Health>(b).hp = 100.0f;
    st.world.tickCount                  = 1000;
    // Starts the counter away from its usual 1, so the id must really come from it.
    st.army.nextGroupId                 = 7;

    // The jet is passed between the tanks on purpose: it takes part in the strength, the centroid
    // and the order, and is dropped from the members only after that. Without it the centroid
    // would be (20, 10), 110 m from the first waypoint, and the deadline (27.5 + 20) x 30 = 1425
    // ticks instead of 1350.
    TaskGroup* g = st.army.formGroup(st.context, GroupKind::Raid, {a, j, b}, {{20.0f, 120.0f}, {90.0f, 120.0f}});
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(st.army.groups.size(), 1u);
    // The result points into the vector of groups, so it is good only until that vector grows or
    // shrinks. Callers should not keep it across another formGroup.
    EXPECT_EQ(g, &st.army.groups.back());
    EXPECT_EQ(g->id, 7);
    EXPECT_EQ(st.army.nextGroupId, 8);
    EXPECT_EQ(g->kind, GroupKind::Raid);
    EXPECT_EQ(g->state, 0);
    EXPECT_EQ(g->members, (std::vector<Entity>{a, b}));
    EXPECT_EQ(g->waypoints, (std::vector<glm::vec2>{{20.0f, 120.0f}, {90.0f, 120.0f}}));
    EXPECT_EQ(st.army.groupOf, (std::map<Entity, int32_t>{{a, 7}, {b, 7}}));
    // The jet's value counts toward the start strength: it was a member when the group formed.
    EXPECT_FLOAT_EQ(g->strengthAtStart, 500.0f + 900.0f + 250.0f);
    // Centroid (20, 20), 100 m to the first waypoint: (25 + 20) x 30 ticks.
    EXPECT_EQ(g->arrivalDeadline, 1000u + 1350u);
    EXPECT_EQ(g->townIndex, -1);
    EXPECT_EQ(g->townTarget, -1);
    EXPECT_EQ(g->expiry, 0u);
    EXPECT_FALSE(g->defend);
    EXPECT_FALSE(g->naval);
    EXPECT_EQ(g->nextFocusFire, 0u);
    EXPECT_EQ(g->gatherUntil, 0u);

    ASSERT_EQ(st.world.pendingCommands.size(), 1u);
    const Command& order = st.world.pendingCommands[0];
    EXPECT_EQ(order.kind, CommandKind::AttackMove);
    EXPECT_EQ(order.seat, kSeat);
    // The jet is still ordered although it is no member, and the units keep the order in which
    // they were passed.
    EXPECT_EQ(order.units, (std::vector<Entity>{a, j, b}));
    EXPECT_EQ(order.point, glm::vec2(20.0f, 120.0f));
}

// Nothing to average and nowhere to go: no group, no change, no command.
TEST(ArmyRoutinesGroups, NoUnitsOrNoWaypointsFormNoGroup) {
    struct Case {
        const char* name;
        bool        units;
        bool        waypoints;
    };
    const Case cases[] = {
        {"no units", false, true},
        {"no waypoints", true, false},
        {"neither", false, false},
    };
    for (const Case& c : cases) {
        Stage        st;
        const Entity a = st.unit(st.tank, {10.0f, 10.0f});
        const Entity b = st.unit(st.tank, {20.0f, 10.0f});
        // Unit a already belongs to a group, so a rejected call that released units before
        // checking its input would show up as a missing member.
        ASSERT_NE(st.army.formGroup(st.context, GroupKind::Wave, {a}, {{50.0f, 50.0f}}), nullptr);
        // Drops the order of the first group, so that any command found later comes from the
        // rejected call.
        st.world.pendingCommands.clear();
        std::vector<Entity>    units;
        std::vector<glm::vec2> waypoints;
        if (c.units) units = {a, b};
        if (c.waypoints) waypoints = {{60.0f, 60.0f}};

        EXPECT_EQ(st.army.formGroup(st.context, GroupKind::Sweep, units, waypoints), nullptr) << c.name;
        EXPECT_EQ(st.army.groups.size(), 1u) << c.name;
        EXPECT_EQ(st.army.groups[0].members, std::vector<Entity>{a}) << c.name;
        EXPECT_EQ(st.army.groupOf, (std::map<Entity, int32_t>{{a, 1}})) << c.name;
        // The first group took id 1; a rejected call must not use up an id.
        EXPECT_EQ(st.army.nextGroupId, 2) << c.name;
        EXPECT_TRUE(st.world.pendingCommands.empty()) << c.name;
    }
}

TEST(ArmyRoutinesGroups, FormingTakesUnitsFromTheirOldGroups) {
    Stage        st;
    const Entity a = st.unit(st.tank, {10.0f, 10.0f});
    const Entity b = st.unit(st.tank, {20.0f, 10.0f});
    const Entity c = st.unit(st.tank, {30.0f, 10.0f});
    st.army.formGroup(st.context, GroupKind::Wave, {a, b, c}, {{50.0f, 50.0f}});
    // A unit belongs to one group at a time. Forming the second group takes b out of the first,
    // leaves a and c in their order and points b's map entry to the new id.
    st.army.formGroup(st.context, GroupKind::Town, {b}, {{80.0f, 50.0f}});
    ASSERT_EQ(st.army.groups.size(), 2u);
    EXPECT_EQ(st.army.groups[0].members, (std::vector<Entity>{a, c}));
    EXPECT_EQ(st.army.groups[1].members, (std::vector<Entity>{b}));
    EXPECT_EQ(st.army.groupOf, (std::map<Entity, int32_t>{{a, 1}, {b, 2}, {c, 1}}));
}

TEST(ArmyRoutinesGroups, AttackMovesSkipAttackingMembers) {
    struct Case {
        const char*       name;
        std::vector<bool> attacking;  // per member a, b, c
        bool              attack;
        std::vector<int>  ordered;    // member indices in the command; empty: no command
    };
    const Case cases[] = {
        {"none attacking, attack-move", {false, false, false}, true, {0, 1, 2}},
        {"one attacking, attack-move", {false, true, false}, true, {0, 2}},
        {"all attacking, attack-move", {true, true, true}, true, {}},
        {"all attacking, move", {true, true, true}, false, {0, 1, 2}},
        {"one attacking, move", {false, true, false}, false, {0, 1, 2}},
    };
    for (const Case& c : cases) {
        Stage                     st;
        const std::vector<Entity> members = {st.unit(st.tank, {10.0f, 10.0f}), st.unit(st.tank, {20.0f, 10.0f}),
                                             st.unit(st.tank, {30.0f, 10.0f})};
        for (size_t i = 0; i < members.size(); ++i)
            if (c.attacking[i]) st.world.registry.emplace<AttackOrder>(members[i], AttackOrder{members[0]});
        // This group is never added to the army, so orderGroup has to work from the group it is
        // given and not look it up by id.
        TaskGroup group;
        group.members = members;
        st.army.orderGroup(st.context, group, {70.0f, 80.0f}, c.attack);
        // With every member skipped no command may be queued at all, not one with an empty unit
        // list. A plain move skips nobody and so also pulls attacking units away.
        if (c.ordered.empty()) {
            EXPECT_TRUE(st.world.pendingCommands.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(st.world.pendingCommands.size(), 1u) << c.name;
        const Command& order = st.world.pendingCommands[0];
        std::vector<Entity> expected;
        for (const int i : c.ordered) expected.push_back(members[size_t(i)]);
        EXPECT_EQ(order.kind, c.attack ? CommandKind::AttackMove : CommandKind::Move) << c.name;
        EXPECT_EQ(order.seat, kSeat) << c.name;
        EXPECT_EQ(order.units, expected) << c.name;
        EXPECT_EQ(order.point, glm::vec2(70.0f, 80.0f)) << c.name;
    }
}

TEST(ArmyRoutinesGroups, AGroupOfAllAttackingMembersGetsNoCommand) {
    Stage        st;
    const Entity a = st.unit(st.tank, {10.0f, 10.0f});
    const Entity b = st.unit(st.tank, {20.0f, 10.0f});
    st.world.registry.emplace<AttackOrder>(a, AttackOrder{b});
    st.world.registry.emplace<AttackOrder>(b, AttackOrder{a});
    // formGroup sends its first order under the same rule as orderGroup, so units already
    // attacking are left to it. The group exists all the same, and a caller cannot take an empty
    // queue as a sign that forming failed.
    TaskGroup* g = st.army.formGroup(st.context, GroupKind::Wave, {a, b}, {{50.0f, 50.0f}});
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->members.size(), 2u);
    EXPECT_TRUE(st.world.pendingCommands.empty());
}

TEST(ArmyRoutinesGroups, ReleaseUnit) {
    struct Case {
        const char*                 name;
        int                         released;  // 0..2 grouped a, b, c; 3 the reserved d; 4 the loose e
        std::vector<int>            firstMembers;
        std::map<int, int32_t>      groupOf;   // by unit index
    };
    const Case cases[] = {
        {"a loose unit changes nothing", 4, {0, 1, 2}, {{0, 1}, {1, 1}, {2, 1}, {3, -1}}},
        {"a middle member", 1, {0, 2}, {{0, 1}, {2, 1}, {3, -1}}},
        {"the first member", 0, {1, 2}, {{1, 1}, {2, 1}, {3, -1}}},
        {"a unit reserved for a landing", 3, {0, 1, 2}, {{0, 1}, {1, 1}, {2, 1}}},
    };
    for (const Case& c : cases) {
        Stage               st;
        std::vector<Entity> u;
        for (int i = 0; i < 5; ++i) u.push_back(st.unit(st.tank, {10.0f + 5.0f * float(i), 10.0f}));
        st.army.formGroup(st.context, GroupKind::Wave, {u[0], u[1], u[2]}, {{50.0f, 50.0f}});
        st.army.formGroup(st.context, GroupKind::Wave, {u[4]}, {{50.0f, 50.0f}});
        // Releasing the last member leaves the emptied group in the list, so releaseUnit does not
        // shift the positions of other groups. Removing empty groups is not its job.
        st.army.releaseUnit(u[4]);  // leaves group 2 empty, and e loose
        // A map entry of -1 marks a reserved unit that is in no group. Releasing it must erase the
        // entry even though no group has that id.
        st.army.groupOf[u[3]] = -1;
        const std::vector<TaskGroup> before = st.army.groups;

        st.army.releaseUnit(u[size_t(c.released)]);
        std::vector<Entity> first;
        for (const int i : c.firstMembers) first.push_back(u[size_t(i)]);
        // Translates the unit indices of the table into the entities of this stage, which exist
        // only once the units are created.
        std::map<Entity, int32_t> groupOf;
        for (const auto& [i, id] : c.groupOf) groupOf[u[size_t(i)]] = id;
        ASSERT_EQ(st.army.groups.size(), 2u) << c.name;
        EXPECT_EQ(st.army.groups[0].members, first) << c.name;
        EXPECT_TRUE(st.army.groups[1].members.empty()) << c.name;
        EXPECT_EQ(st.army.groups[0].id, before[0].id) << c.name;
        EXPECT_EQ(st.army.groupOf, groupOf) << c.name;
    }
}

TEST(ArmyRoutinesGroups, HeldAndAssignedUnits) {
    struct Case {
        const char* name;
        bool        patient, inHeld, grouped, errand;
        bool        isHeld, isAssigned;
    };
    // Held and assigned are separate questions: being a patient or kept for repair makes a unit
    // held, being in a group or on the errand makes it assigned, and neither implies the other.
    const Case cases[] = {
        {"a free unit", false, false, false, false, false, false},
        {"a patient", true, false, false, false, true, false},
        {"kept for repair", false, true, false, false, true, false},
        {"in a group", false, false, true, false, false, true},
        {"the errand unit", false, false, false, true, false, true},
    };
    for (const Case& c : cases) {
        Stage        st;
        const Entity e = st.unit(st.tank, {10.0f, 10.0f});
        if (c.patient) st.world.registry.emplace<Patient>(e);
        if (c.inHeld) st.army.held[e] = HeldEntry{e, kNullEntity, 100};
        if (c.grouped) st.army.formGroup(st.context, GroupKind::Wave, {e}, {{50.0f, 50.0f}});
        if (c.errand) st.army.errandUnit = e;
        EXPECT_EQ(st.army.isHeld(st.world, e), c.isHeld) << c.name;
        EXPECT_EQ(st.army.isUnitAssigned(e), c.isAssigned) << c.name;
    }
    // A new army has no errand unit. Comparing the argument with the errand unit alone could match
    // null with null, so the null entity must be ruled out.
    ArmyState none;
    EXPECT_FALSE(none.isUnitAssigned(kNullEntity)) << "no errand unit is no unit";
}

}  // namespace bkn::army_routines_test
