// Raids and sweeps: which units raid, what they go for, and how sweeps spread
// over a beaten enemy.

#include "sim/ai/computer_player.h"

#include "sim/ai/sea_stage.h"
#include "sim/components.h"
#include "sim/match_world.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace bkn::raids_test {

using sea_stage::kEnemy;
using sea_stage::kSeat;
using sea_stage::Stage;

// Far enough into the match that ages can be subtracted without the unsigned tick wrapping below
// 0; the oldest sighting used here is 2700 ticks old.
constexpr uint64_t kNow = 12000;

// Commands of the kind, in order.
std::vector<Command> commandsOf(const MatchWorld& world, CommandKind kind) {
    std::vector<Command> found;
    for (const Command& command : world.pendingCommands)
        if (command.kind == kind) found.push_back(command);
    return found;
}

// No perception update runs in these tests. The world's clock and the tick of the last think are
// set together, so an age comes out the same whichever of the two it is measured against.
void at(Stage& st, uint64_t tick) {
    st.world.tickCount      = tick;
    st.perception.thinkTick = tick;
}

// ---------------------------------------------------------------------------
// Raiders
// ---------------------------------------------------------------------------

TEST(RaidRaiders, FastUnitsNearHomeRaidFiveAtMost) {
    struct Case {
        const char*          name;
        std::vector<float>   fastSpeeds;  // raiders near home, in creation order
        int32_t              slow;        // tanks at 8 m/s near home
        int32_t              flakTrucks;  // fast, but anti-air
        int32_t              guns;        // fast, but artillery
        int32_t              farFast;     // fast, over 200 m from home
        std::vector<float>   raidSpeeds;  // the raid's members by speed; empty: no raid
    };
    // A raid needs three raiders of at least 9 m/s. The rows that leave units out pair two good
    // raiders with enough of the others to reach three, so a raid would set out if the exclusion
    // were lost. Of eight raiders, those at 9, 10 and 11 m/s stay behind.
    const Case cases[] = {
        {"two fast units make no raid", {12, 13}, 0, 0, 0, 0, {}},
        {"eight fast units send the five fastest", {9, 14, 10, 16, 11, 15, 12, 13}, 0, 0, 0, 0,
         {16, 15, 14, 13, 12}},
        {"three fast units among slow ones raid alone", {9, 12, 10}, 4, 0, 0, 0, {12, 10, 9}},
        {"anti-air and artillery do not count", {12, 13}, 0, 2, 2, 0, {}},
        {"units away from home do not count", {12, 13}, 0, 0, 0, 3, {}},
        {"just under 9 m/s is too slow", {12, 13, 8.99f}, 0, 0, 0, 0, {}},
    };
    for (const Case& c : cases) {
        Stage st;
        at(st, kNow);
        std::deque<UnitDef> speeds;  // one definition per speed, at fixed addresses
        std::vector<std::pair<Entity, float>> fast;
        for (size_t i = 0; i < c.fastSpeeds.size(); ++i) {
            // Each raider's definition is a copy of the buggy that differs only in speed, so speed
            // alone decides who goes. A deque leaves earlier elements where they are as it grows,
            // while a growing vector would break every reference to them.
            UnitDef& def = speeds.emplace_back(st.buggy);
            def.MaxSpeed = c.fastSpeeds[i];
            fast.emplace_back(st.unit(def, {50.0f + 6.0f * float(i), 60.0f}), c.fastSpeeds[i]);
        }
        st.units(st.tank, c.slow, {50.0f, 70.0f}, {6.0f, 0.0f});
        st.units(st.flakTruck, c.flakTrucks, {50.0f, 80.0f}, {6.0f, 0.0f});
        st.units(st.gun, c.guns, {50.0f, 90.0f}, {6.0f, 0.0f});
        st.units(st.buggy, c.farFast, {40.0f, 241.0f}, {6.0f, 0.0f});  // over 200 m from (40, 40)
        // A fresh, unguarded harvester gives every row a target, so where no raid sets out it is
        // for want of raiders.
        st.see(st.harvester, {150.0f, 150.0f}, kNow);

        st.army.considerRaid(st.context, st.perception);
        if (c.raidSpeeds.empty()) {
            EXPECT_TRUE(st.army.groups.empty()) << c.name;
            EXPECT_TRUE(st.world.pendingCommands.empty()) << c.name;
            // lastRaidTick keeps its starting value: only a raid that sets out counts as the last
            // one.
            EXPECT_EQ(st.army.lastRaidTick, 0u) << c.name;
            continue;
        }
        // Members are expected fastest first. Comparing floats exactly works because the speeds
        // are the table's own values, and no row uses the same speed twice.
        std::vector<Entity> expected;
        for (const float speed : c.raidSpeeds)
            for (const auto& [e, s] : fast)
                if (s == speed) expected.push_back(e);
        ASSERT_EQ(st.army.groups.size(), 1u) << c.name;
        EXPECT_EQ(st.army.groups[0].kind, GroupKind::Raid) << c.name;
        EXPECT_EQ(st.army.groups[0].members, expected) << c.name;
        EXPECT_EQ(st.army.lastRaidTick, kNow) << c.name;
    }
}

// ---------------------------------------------------------------------------
// Targets
// ---------------------------------------------------------------------------

struct TargetCase {
    const char* name;
    // Runs after the raiders are made and before considerRaid. The lambdas in the table capture
    // nothing, which is what lets them convert to a plain function pointer.
    void (*setUp)(Stage&);
    bool        raids;
    glm::vec2   target;
    // Index into world.towns, or -1 when the raid goes for something else or there is none.
    int32_t     townTarget;
};

// With the enemy as owner, this town meets every condition for a raid except the persona's raze.
// The rows that refuse a town change one thing at a time, so each refusal has a single cause.
Town enemyTown(int32_t owner) {
    Town town;
    town.centre         = {150.0f, 150.0f};
    town.radius         = 20.0f;
    town.income         = 200;
    town.owner          = owner;
    town.fromDistrict   = true;
    town.remainingWorth = 10.0f;
    return town;
}

// Town buildings shrug off the damage type of the cannon.
void hardTownBuildings(Stage& st) {
    // The armour lives in the rules, so the pointer stored in the city state stays valid after
    // this function returns.
    ArmorDef& armor     = st.s.rules.armors.findOrAdd("TownWalls");
    armor.multipliers   = {0.4f, 1.0f};
    CityState city;
    city.armor = &armor;
    // The armour reaches the raid's choice through the world's context, so it has to be there
    // before considerRaid runs. A multiplier of 0.4 is low enough for the town to be refused.
    st.world.registry.ctx().insertOrAssign(std::move(city));
}

TEST(RaidTargets, HarvestersDepotsAndTowns) {
    // Five buggies at 300 make the raid of 1500, and a tank counts 500. Two guards (1000) are
    // accepted and three (1500) are not, so an even match is refused. The age limit is exclusive
    // as well: at 30 ticks a second 2670 ticks are 89 s and pass, 2700 are 90 s and do not. Worth
    // is weighed against distance: the harvester wins at about the same distance, but a depot 71 m
    // from home beats a harvester 255 m away.
    const TargetCase cases[] = {
        {"a harvester seen 89 s ago",
         [](Stage& st) { st.see(st.harvester, {150, 150}, kNow - 2670); }, true, {150, 150}, -1},
        {"a harvester seen 90 s ago is not chased",
         [](Stage& st) { st.see(st.harvester, {150, 150}, kNow - 2700); }, false, {}, -1},
        {"a harvester guarded by 1000 against a raid of 1500",
         [](Stage& st) {
             st.see(st.harvester, {150, 150}, kNow);
             st.see(st.tank, {160, 150}, kNow);
             st.see(st.tank, {160, 160}, kNow);
         },
         true, {150, 150}, -1},
        {"a harvester guarded by 1500 against a raid of 1500",
         [](Stage& st) {
             st.see(st.harvester, {150, 150}, kNow);
             for (int i = 0; i < 3; ++i) st.see(st.tank, {160.0f, 150.0f + 5.0f * float(i)}, kNow);
         },
         false, {}, -1},
        {"the enemy's start structure is never raided, depot or not",
         [](Stage& st) { st.know(st.hq, {150, 150}); }, false, {}, -1},
        {"a depot", [](Stage& st) { st.know(st.depot, {150, 150}); }, true, {150, 150}, -1},
        {"a harvester is worth more than a depot nearly as far away",
         [](Stage& st) {
             st.know(st.depot, {150, 150});
             st.see(st.harvester, {60, 196}, kNow);  // also 155.6 m from home
         },
         true, {60, 196}, -1},
        {"a nearer depot beats a far harvester",
         [](Stage& st) {
             st.know(st.depot, {90, 90});
             st.see(st.harvester, {220, 220}, kNow);
         },
         true, {90, 90}, -1},
        {"Raze 0: no town", [](Stage& st) { st.world.towns.push_back(enemyTown(kEnemy)); }, false, {}, -1},
        {"Raze 1: the town",
         [](Stage& st) {
             st.persona.raze = 1.0f;
             st.world.towns.push_back(enemyTown(kEnemy));
         },
         true, {150, 150}, 0},
        {"Raze 1: not by raiders whose weapons barely scratch town buildings",
         [](Stage& st) {
             st.persona.raze = 1.0f;
             st.world.towns.push_back(enemyTown(kEnemy));
             hardTownBuildings(st);
         },
         false, {}, -1},
        {"Raze 1: not a town without an owner",
         [](Stage& st) {
             st.persona.raze = 1.0f;
             st.world.towns.push_back(enemyTown(-1));
         },
         false, {}, -1},
        {"Raze 1: not a town owned by a seat outside 0..7",
         [](Stage& st) {
             st.persona.raze = 1.0f;
             st.world.towns.push_back(enemyTown(9));
         },
         false, {}, -1},
        {"Raze 1: not a town with nothing left standing",
         [](Stage& st) {
             st.persona.raze   = 1.0f;
             Town town         = enemyTown(kEnemy);
             town.remainingWorth = 0.0f;
             st.world.towns.push_back(town);
         },
         false, {}, -1},
        {"Raze 1: not a town that is no built-up district",
         [](Stage& st) {
             st.persona.raze   = 1.0f;
             Town town         = enemyTown(kEnemy);
             town.fromDistrict = false;
             st.world.towns.push_back(town);
         },
         false, {}, -1},
        {"the second town of the list when it pays more",
         [](Stage& st) {
             // Both towns qualify and lie about equally far from home, so the income of 400
             // against 200 decides. townTarget must then be the town's place in the list, 1.
             st.persona.raze = 1.0f;
             st.world.towns.push_back(enemyTown(kEnemy));
             Town rich   = enemyTown(kEnemy);
             rich.centre = {60, 196};
             rich.income = 400;
             st.world.towns.push_back(rich);
         },
         true, {60, 196}, 1},
        {"no raid while the enemy lies across water",
         [](Stage& st) {
             // The harvester alone would draw a raid, as in the first row, so the refusal comes
             // from noGroundRoute.
             st.see(st.harvester, {150, 150}, kNow);
             st.army.noGroundRoute = 1;
         },
         false, {}, -1},
    };
    for (const TargetCase& c : cases) {
        Stage st;
        at(st, kNow);
        // Five is also the most a raid takes, so all of them go and the member list can be
        // compared as a whole.
        const std::vector<Entity> made = st.units(st.buggy, 5, {50.0f, 60.0f}, {6.0f, 0.0f});
        // Equally fast, they keep the unit view's order: the last made first.
        const std::vector<Entity> raiders(made.rbegin(), made.rend());
        c.setUp(st);

        st.army.considerRaid(st.context, st.perception);
        if (!c.raids) {
            EXPECT_TRUE(st.army.groups.empty()) << c.name;
            EXPECT_TRUE(st.world.pendingCommands.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(st.army.groups.size(), 1u) << c.name;
        const TaskGroup& raid = st.army.groups[0];
        EXPECT_EQ(raid.kind, GroupKind::Raid) << c.name;
        EXPECT_EQ(raid.members, raiders) << c.name;
        // No threat on the way and under 450 m: straight there, then home by the staging point.
        EXPECT_EQ(raid.waypoints, (std::vector<glm::vec2>{c.target, stagingPoint(st.context)})) << c.name;
        // The raid expires after 4500 ticks, 150 s at 30 ticks a second.
        EXPECT_EQ(raid.expiry, kNow + 4500) << c.name;
        EXPECT_EQ(raid.townTarget, c.townTarget) << c.name;
        EXPECT_EQ(st.army.lastRaidTick, kNow) << c.name;
        // The raid has two waypoints but gets one command: only the first leg is ordered when it
        // sets out, and the staging point is kept for later.
        const std::vector<Command> orders = commandsOf(st.world, CommandKind::AttackMove);
        ASSERT_EQ(orders.size(), 1u) << c.name;
        EXPECT_EQ(orders[0].units, raiders) << c.name;
        EXPECT_EQ(orders[0].point, c.target) << c.name;
    }
}

TEST(RaidTargets, OneRaidAtATime) {
    Stage st;
    at(st, kNow);
    st.units(st.buggy, 8, {50.0f, 60.0f}, {6.0f, 0.0f});
    st.see(st.harvester, {150, 150}, kNow);
    st.army.considerRaid(st.context, st.perception);
    ASSERT_EQ(st.army.groups.size(), 1u);
    // A second target with no guards near it, so the second call does not come to nothing for lack
    // of something to raid.
    st.see(st.harvester, {100, 200}, kNow);
    st.army.considerRaid(st.context, st.perception);
    EXPECT_EQ(st.army.groups.size(), 1u) << "three free raiders are left, but a raid is out";
}

// ---------------------------------------------------------------------------
// Sweeps
// ---------------------------------------------------------------------------

// Known enemy structures, in the order of their distance from home (40, 40).
const glm::vec2 kStructures[] = {{90, 190}, {200, 100}, {10, 240}, {200, 200}};

// At most four sweeps are out at once, and a group starts with three units. Points are served in
// order until the slots or the units run out, and units left over join the last new group: 14
// units make 3, 3, 3 and 5. With three sweeps already out, the one free slot takes all nine.
TEST(Sweeps, SpreadOverTheKnownStructures) {
    struct Case {
        const char*            name;
        int32_t                sweepsOut;
        bool                   waveAtFirst;  // a wave heads within 80 m of the first structure
        int32_t                freeUnits;
        int32_t                threatened;   // structure index with 4 tanks beside it; -1 none
        bool                   acrossWater;
        std::vector<size_t>    sizes;        // of the new sweep groups, in order
        std::vector<glm::vec2> goals;
    };
    // Four tanks at 500 weigh 2000. Nine buggies at 300 (2700) are sent against them, as eight
    // (2400) do not count as enough. With nine free units and the second point guarded, the first
    // takes three; the other six (1800) are too weak for the second, so the pass ends and they
    // join the first group. The first point is served regardless: five units (1500) go against
    // 2000.
    const Case cases[] = {
        {"none out: four groups of three", 0, false, 12, -1, false, {3, 3, 3, 3},
         {kStructures[0], kStructures[1], kStructures[2], kStructures[3]}},
        {"the rest join the last group", 0, false, 14, -1, false, {3, 3, 3, 5},
         {kStructures[0], kStructures[1], kStructures[2], kStructures[3]}},
        {"three out: one more, with every free unit", 3, false, 9, -1, false, {9}, {kStructures[0]}},
        {"four out: none", 4, false, 12, -1, false, {}, {}},
        {"two free units: none", 0, false, 2, -1, false, {}, {}},
        {"a wave's target is not swept again", 3, true, 9, -1, false, {9}, {kStructures[1]}},
        {"a threat takes units until they outweigh it", 2, false, 12, 0, false, {9, 3},
         {kStructures[0], kStructures[1]}},
        {"a later point too strong for the rest ends the pass", 2, false, 9, 1, false, {9}, {kStructures[0]}},
        {"the first point takes all there is", 3, false, 5, 0, false, {5}, {kStructures[0]}},
        {"none while the enemy lies across water", 0, false, 12, -1, true, {}, {}},
    };
    for (const Case& c : cases) {
        Stage st;
        at(st, kNow);
        for (int32_t i = 0; i < c.sweepsOut; ++i) {
            TaskGroup out;
            out.id        = st.army.nextGroupId++;
            out.kind      = GroupKind::Sweep;
            // These goals are over 80 m from every known structure, so the groups fill sweep slots
            // without claiming any point.
            out.waypoints = {{250.0f, 10.0f + 2.0f * float(i)}};
            st.army.groups.push_back(out);
        }
        if (c.waveAtFirst) {
            TaskGroup wave;
            wave.id        = st.army.nextGroupId++;
            wave.kind      = GroupKind::Wave;
            // The last waypoint is the wave's target, and (60, 60) is only on the way. The target
            // (130, 250) is 86 m from (200, 200), the next nearest structure, so within 80 m it
            // claims the first one alone.
            wave.waypoints = {{60.0f, 60.0f}, kStructures[0] + glm::vec2(40.0f, 60.0f)};  // 72 m off
            st.army.groups.push_back(wave);
        }
        st.army.noGroundRoute = c.acrossWater ? 1 : -1;
        for (const glm::vec2 p : kStructures) st.know(st.depot, p);
        if (c.threatened >= 0)
            for (int i = 0; i < 4; ++i)
                st.see(st.tank, kStructures[c.threatened] + glm::vec2(2.0f * float(i), 8.0f), kNow);
        const std::vector<Entity> free = st.units(st.buggy, c.freeUnits, {50.0f, 60.0f}, {4.0f, 0.0f});
        const size_t              before = st.army.groups.size();

        st.army.sweep(st.context, st.perception);
        std::vector<size_t>    sizes;
        std::vector<glm::vec2> goals;
        // New groups are appended, so everything from before onwards was made by this pass, in the
        // order in which the points were served.
        for (size_t i = before; i < st.army.groups.size(); ++i) {
            const TaskGroup& g = st.army.groups[i];
            EXPECT_EQ(g.kind, GroupKind::Sweep) << c.name;
            ASSERT_EQ(g.waypoints.size(), 1u) << c.name;
            sizes.push_back(g.members.size());
            goals.push_back(g.waypoints[0]);
            // groupOf leads from a unit back to its group and has to agree with the member lists;
            // at() throws if a member was never entered.
            for (const Entity m : g.members) EXPECT_EQ(st.army.groupOf.at(m), g.id) << c.name;
        }
        // The depots stand on the points: the goals are the nearest open ground.
        std::vector<glm::vec2> expectedGoals;
        for (const glm::vec2 p : c.goals) expectedGoals.push_back(st.world.navGrid.nearestPassable(p, MoveGround));
        EXPECT_EQ(sizes, c.sizes) << c.name;
        EXPECT_EQ(goals, expectedGoals) << c.name;
        if (c.sizes.empty()) {
            EXPECT_TRUE(st.world.pendingCommands.empty()) << c.name;
            continue;
        }
        // Every free unit went somewhere, each by one attack-move.
        size_t ordered = 0;
        for (const Command& command : st.world.pendingCommands) {
            EXPECT_EQ(command.kind, CommandKind::AttackMove) << c.name;
            ordered += command.units.size();
        }
        EXPECT_EQ(ordered, free.size()) << c.name;
        // The rotation moves one step for the whole pass, however many groups it made. Rows
        // without a new group have already left the loop body.
        EXPECT_EQ(st.army.targetRotation, 1) << c.name;
    }
}

TEST(Sweeps, TheRotationStartsFromADifferentCandidateEachPass) {
    // No structure is known and the enemy is beaten: only its units seen lately are candidates.
    const glm::vec2 seen[] = {{100, 200}, {200, 100}, {220, 30}};
    // The start is taken modulo the three candidates: 3 begins again at 0, and 7 gives 7 mod 3 =
    // 1. The first two are equally far from home, 170.9 m, and are expected in their listed order.
    struct Case {
        int32_t   rotation;
        glm::vec2 goal;
    };
    const Case cases[] = {{0, seen[0]}, {1, seen[1]}, {2, seen[2]}, {3, seen[0]}, {7, seen[1]}};
    for (const Case& c : cases) {
        Stage st;
        at(st, kNow);
        // Three sweeps out leave a single slot, so the pass makes one group and its goal shows
        // where the rotation began. Their own goal is over 100 m from each candidate and claims
        // none.
        for (int32_t i = 0; i < 3; ++i) {
            TaskGroup out;
            out.id        = st.army.nextGroupId++;
            out.kind      = GroupKind::Sweep;
            out.waypoints = {{10.0f, 250.0f}};
            st.army.groups.push_back(out);
        }
        for (const glm::vec2 p : seen) st.see(st.buggy, p, kNow);
        // If the stage left the enemy undefeated, the sightings would not be the candidates this
        // test is built on, so the assertion stops it before the goals are compared.
        ASSERT_TRUE(st.world.isPlayerDefeated(kEnemy));
        // Three is the least that makes a sweep group.
        st.units(st.buggy, 3, {50.0f, 60.0f}, {4.0f, 0.0f});
        st.army.targetRotation = c.rotation;

        st.army.sweep(st.context, st.perception);
        ASSERT_EQ(st.countOfKind(GroupKind::Sweep), 4u) << c.rotation;
        EXPECT_EQ(st.army.groups.back().waypoints,
                  std::vector<glm::vec2>{st.world.navGrid.nearestPassable(c.goal, MoveGround)})
            << c.rotation;
        // The stored value keeps rising without being wrapped, from 7 to 8 in the last row; the
        // modulo belongs to its use.
        EXPECT_EQ(st.army.targetRotation, c.rotation + 1);
    }
}

}  // namespace bkn::raids_test
