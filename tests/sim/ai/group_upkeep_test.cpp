// Task group upkeep: the dead and emptied groups, town groups finishing,
// raids turning home and razing, withdrawal and retreat, helicopters pulled
// out, focus fire and stand-off, the wait at the gathering point, the advance,
// arrival and stragglers.

#include "sim/ai/army_state.h"

#include "data/building_def.h"
#include "data/town_defs.h"
#include "data/unit_def.h"
#include "data/weapon_def.h"
#include "sim/ai/ai_stage.h"
#include "sim/ai/computer_player.h"
#include "sim/command.h"
#include "sim/components.h"
#include "sim/match_world.h"
#include "sim/sim_fixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace bkn::group_upkeep_test {

constexpr int32_t  kSeat  = 2;
constexpr int32_t  kAlly  = 3;
constexpr int32_t  kEnemy = 0;
// Expiries and arrival deadlines set to kNow - 1 have passed, while those set to kNow have not;
// the gathering and focus fire timers are already up when they equal the current tick. Shifting
// either comparison by one tick makes a case here fail.
constexpr uint64_t kNow   = 20000;

// A 256 m world seen whole by every seat: seat 2 starts at (20, 20) with its
// ally seat 3, the enemy seat 0 at (236, 20). Tanks are worth 500 at 200 hp.
struct Stage : test::AiStage {
    // Members are initialised in the order they are declared, so the weapons have to stand above
    // the units that take their addresses.
    WeaponDef&   cannon    = weapon("Cannon", {.Range = 40.0f});
    WeaponDef&   flak      = weapon("Flak", {.hitsGround = false, .hitsHelicopters = true});
    WeaponDef&   howitzer  = weapon("Howitzer", {.Range = 100.0f, .MinRange = 10.0f});
    UnitDef&     tank      = unitDef("Tank", {.Cost = 500, .MaxHealth = 200.0f, .weapon = &cannon});
    UnitDef&     gunship   = unitDef("Gunship", {.Cost = 800, .MaxHealth = 100.0f, .weapon = &cannon, .Air = true});
    UnitDef&     aa        = unitDef("AA", {.Cost = 700, .weapon = &flak});
    UnitDef&     artillery = unitDef("Artillery", {.Cost = 600, .weapon = &howitzer});
    UnitDef&     jet       = unitDef("Jet", {.Cost = 900, .weapon = &cannon, .Jet = true});
    BuildingDef& bunker    = buildingDef("Bunker", 6.0f, 6.0f, 400);
    BuildingDef& depot     = buildingDef("Depot", 8.0f, 8.0f);

    Stage() : AiStage(128, kSeat, kEnemy) {
        howitzer.Arc  = true;
        // The bunker becomes the armed structure of these tests and the depot stays without a
        // weapon; stand-off prefers the one to the other.
        bunker.Weapon = &cannon;
        teams(4, {{kSeat, 1}, {kAlly, 1}});
        starts({20.0f, 20.0f}, {236.0f, 20.0f});
        now(kNow);
        fog(false);
    }

    Entity unit(const UnitDef& def, glm::vec2 at, int32_t seat = kSeat) {
        return world.createUnit(def, seat, at, 0.0f);
    }
    // Places the tanks 4 m apart along z. Three of them from (100, 100) stand at z = 100, 104 and
    // 108, so their centroid is (100, 104), the point several tests use as a waypoint or measure
    // threats from.
    std::vector<Entity> tanks(int32_t count, glm::vec2 from) {
        std::vector<Entity> out;
        for (int32_t i = 0; i < count; ++i) out.push_back(unit(tank, from + glm::vec2(0.0f, 4.0f * float(i))));
        return out;
    }
    // A unit on its way to a far point: not arrived anywhere but there.
    void moving(Entity e, glm::vec2 goal = {250.0f, 250.0f}) {
        // A unit without an order counts as arrived wherever it stands, so a test that wants a
        // group still under way has to give its members one.
        MoveOrder order;
        order.goal = goal;
        world.registry.emplace<MoveOrder>(e, order);
    }
    // A group as formGroup leaves it, without the order.
    TaskGroup& group(GroupKind kind, std::vector<Entity> members, std::vector<glm::vec2> waypoints) {
        // groupOf is filled along with the member list, as the army keeps both and they have to
        // agree. Finish the setup through the returned reference before another group is added or
        // the upkeep runs, since either can move the group in the list; the tests read the list
        // anew afterwards.
        TaskGroup g;
        g.id              = army.nextGroupId++;
        g.kind            = kind;
        g.members         = std::move(members);
        g.waypoints       = std::move(waypoints);
        g.arrivalDeadline = kNow + 1000;
        // Taken at the members' present health. A test that wants a weakened group must lower the
        // health after this call, or the losses would be part of the starting strength. It reads
        // g.members because the parameter has been moved from.
        g.strengthAtStart = world.groupStrength(g.members);
        for (const Entity m : g.members) army.groupOf[m] = g.id;
        army.groups.push_back(g);
        return army.groups.back();
    }
    // Enemy strength remembered at the point, in tanks of 500.
    void threat(glm::vec2 at, int32_t tanksSeen, const UnitDef* def = nullptr) {
        // The entities get no components, just an entry in the memory, so they weigh in judgements
        // of strength but are not there to be shot at. They share one point and are seen at kNow,
        // so none is out of date.
        for (int32_t i = 0; i < tanksSeen; ++i) {
            const Entity e       = world.registry.create();
            perception.memory[e] = Sighting{def ? def : &tank, at.x, at.y, kNow, 1.0f};
        }
    }
    void setHealth(Entity e, float hp) { world.registry.get<Health>(e).hp = hp; }
    std::vector<Command> commandsOf(CommandKind kind) const {
        std::vector<Command> out;
        for (const Command& c : world.pendingCommands)
            if (c.kind == kind) out.push_back(c);
        return out;
    }
};

// ---------------------------------------------------------------------------
// The pass
// ---------------------------------------------------------------------------

TEST(GroupUpkeepPass, TheDeadLeaveAndAnEmptiedGroupLeavesAtTheNextUpkeep) {
    Stage                     st;
    const std::vector<Entity> u = st.tanks(4, {100.0f, 100.0f});
    // Left idle, the tanks would count as arrived at their last waypoint and the wave would end
    // for that reason, hiding what the test looks at.
    for (const Entity e : u) st.moving(e);
    st.group(GroupKind::Wave, {u[0], u[1]}, {{240.0f, 240.0f}});
    st.group(GroupKind::Wave, {u[2]}, {{240.0f, 240.0f}});
    st.group(GroupKind::Wave, {u[3]}, {{240.0f, 240.0f}});
    const Entity reserved      = st.unit(st.tank, {50.0f, 50.0f});
    // A unit held back without a group. The expected map below no longer holds it, though the unit
    // is alive, so such a mark lasts until the next upkeep and has to be set again if still
    // needed.
    st.army.groupOf[reserved]  = -1;
    st.world.registry.destroy(u[0]);
    st.world.registry.destroy(u[2]);
    st.world.registry.remove<Unit>(u[3]);

    st.army.upkeepGroups(st.context, st.perception);
    ASSERT_EQ(st.army.groups.size(), 1u);
    EXPECT_EQ(st.army.groups[0].id, 1);
    EXPECT_EQ(st.army.groups[0].members, std::vector<Entity>{u[1]});
    EXPECT_EQ(st.army.groupOf, (std::map<Entity, int32_t>{{u[1], 1}}));

    // Disbanded during one upkeep, the group is gone at the end of it.
    st.world.registry.destroy(u[1]);
    st.army.upkeepGroups(st.context, st.perception);
    EXPECT_TRUE(st.army.groups.empty());
    EXPECT_TRUE(st.army.groupOf.empty());
}

// Arrived means near the point or without an order. The unit with an attack order counts at (100,
// 104), where it is 4 m off, but not at (250, 250); the idle one counts at both, even from 212 m
// away.
TEST(GroupUpkeepPass, CountArrived) {
    Stage                     st;
    const std::vector<Entity> u = st.tanks(4, {100.0f, 100.0f});
    st.moving(u[1]);  // 0 m from the point, moving
    st.world.registry.emplace<AttackOrder>(u[2], AttackOrder{u[0]});
    st.world.registry.get<Transform>(u[3]).x = 100.0f + 60.0f;  // 60 m off and moving
    st.world.registry.get<Transform>(u[3]).z = 104.0f + 8.0f;
    st.moving(u[3]);
    TaskGroup group;
    group.members = u;
    struct Case {
        glm::vec2 point;
        int32_t   arrived;
    };
    const Case cases[] = {
        {{100.0f, 104.0f}, 3},  // the idle one, the mover and the attacker near; not the one 60 m off
        {{250.0f, 250.0f}, 1},  // only the idle one
    };
    for (const Case& c : cases) EXPECT_EQ(countArrived(st.world, group, c.point), c.arrived) << c.point.x;
}

// ---------------------------------------------------------------------------
// Town groups
// ---------------------------------------------------------------------------

TEST(GroupUpkeepTowns, ACaptureGroupIsDoneWhenItsSideTakesTheTown) {
    // The tanks are about 140 m short of the town and moving, so the group cannot end by arriving.
    // What ends it is the town's owner, the expiry or a town index without a town.
    struct Case {
        const char* name;
        // The stage has seats 0 to 3, so 9 belongs to none of them. Such a value must not be used
        // to look up a team, and the group goes on as if the town were not taken.
        int32_t     owner, capturer;
        bool        expired;
        // One town exists, so index 0 is valid and 1 is past the end; the latter stands for a town
        // that has gone, and the group is dropped.
        int32_t     townIndex;
        bool        done;
    };
    const Case cases[] = {
        {"unowned", -1, -1, false, 0, false},
        {"taken by the seat", kSeat, -1, false, 0, true},
        {"taken by an ally", kAlly, -1, false, 0, true},
        {"taken by the enemy", kEnemy, -1, false, 0, false},
        {"an owner past the seats", 9, -1, false, 0, false},
        {"a capturer past the seats", -1, 9, false, 0, false},
        {"unowned but expired", -1, -1, true, 0, true},
        {"a town that is no more", -1, -1, false, 1, true},
    };
    for (const Case& c : cases) {
        Stage st;
        Town  town;
        town.centre   = {200.0f, 200.0f};
        town.radius   = 20.0f;
        town.owner    = c.owner;
        town.capturer = c.capturer;
        st.world.towns.push_back(town);
        const std::vector<Entity> u = st.tanks(3, {100.0f, 100.0f});
        for (const Entity e : u) st.moving(e);
        TaskGroup& g = st.group(GroupKind::Town, u, {{200.0f, 200.0f}});
        g.townIndex  = c.townIndex;
        g.expiry     = c.expired ? kNow - 1 : kNow;
        st.army.upkeepGroups(st.context, st.perception);
        EXPECT_EQ(st.army.groups.empty(), c.done) << c.name;
    }
}

// A defence group is done when it is in its town and no armed enemy in sight stands within the
// radius plus 40 m. With a radius of 20 that is 60 m from the centre: 59 m keeps the group, 61 m
// lets it go.
TEST(GroupUpkeepTowns, ADefendingGroupStaysWhileASeenArmedEnemyIsNear) {
    struct Case {
        const char* name;
        glm::vec2   at;        // where the defenders stand (the town: (200, 200), radius 20)
        int32_t     enemy;     // 0 none, 1 armed tank, 2 unarmed, 3 armed but unseen
        float       distance;  // of the enemy from the centre
        bool        done;
    };
    const Case cases[] = {
        {"in the town, clear", {205.0f, 200.0f}, 0, 0.0f, true},
        {"short of the town", {150.0f, 200.0f}, 0, 0.0f, false},
        {"an armed enemy at radius + 39 m", {205.0f, 200.0f}, 1, 59.0f, false},
        {"an armed enemy at radius + 41 m", {205.0f, 200.0f}, 1, 61.0f, true},
        {"an unarmed enemy", {205.0f, 200.0f}, 2, 10.0f, true},
        {"an armed enemy unseen", {205.0f, 200.0f}, 3, 10.0f, true},
    };
    for (const Case& c : cases) {
        Stage st;
        Town  town;
        town.centre = {200.0f, 200.0f};
        town.radius = 20.0f;
        town.owner  = kSeat;
        st.world.towns.push_back(town);
        const std::vector<Entity> u = {st.unit(st.tank, c.at), st.unit(st.tank, c.at)};
        // Moving, so that presence in the town is decided by distance: (205, 200) is 5 m from the
        // centre, (150, 200) is 50 m. An idle tank would count as there in both places.
        for (const Entity e : u) st.moving(e);
        if (c.enemy != 0) {
            UnitDef& truck = test::addUnit(st.s.rules, "Truck");
            st.unit(c.enemy == 2 ? truck : st.tank, {200.0f, 200.0f - c.distance}, kEnemy);
        }
        // Comes after the enemy has been placed, and nothing updates the fog before the upkeep, so
        // the tank exists in the world but is not seen.
        if (c.enemy == 3) st.world.fog.reset({256.0f, 256.0f}, true);
        st.difficulty.focusFire = false;
        TaskGroup& g = st.group(GroupKind::Town, u, {{200.0f, 200.0f}});
        g.townIndex  = 0;
        g.defend     = true;
        g.expiry     = kNow + 100;
        st.army.upkeepGroups(st.context, st.perception);
        EXPECT_EQ(st.army.groups.empty(), c.done) << c.name;
    }
}

// ---------------------------------------------------------------------------
// Raids
// ---------------------------------------------------------------------------

// Town buildings of town 0 at the raid's target (150, 150), one of town 1 among them.
void layTown(Stage& st, const PlotDef& plot, bool standing) {
    struct Lot {
        glm::vec2      at;
        float          width, depth;
        const PlotDef* plot;
        int32_t        town;
    };
    // A lot is worth width x depth, times the plot's Worth where it has one: 10 x 10 x 3 = 300
    // beats 12 x 12 = 144. The two larger ones must be passed over, one for its town and one for
    // its distance. The layout keeps a pointer to the plot, so the caller's plot has to live
    // through the upkeep.
    const Lot lots[] = {
        {{140.0f, 150.0f}, 12.0f, 12.0f, nullptr, 0},  // 144
        {{160.0f, 150.0f}, 10.0f, 10.0f, &plot, 0},    // 3 x 100: the prize
        {{150.0f, 170.0f}, 20.0f, 20.0f, nullptr, 1},  // 400, but another town's
        {{150.0f, 240.0f}, 20.0f, 20.0f, &plot, 0},    // 1200, but 90 m off
    };
    TownBuildings layout;
    const int32_t width = st.world.navGrid.width;
    const float   cell  = st.world.navGrid.cellSize;
    for (const Lot& lot : lots) {
        TownBuilding b;
        b.x     = lot.at.x;
        b.z     = lot.at.y;
        b.width = lot.width;
        b.depth = lot.depth;
        b.plot  = lot.plot;
        layout.buildings.push_back(b);
        // cellStart[i] is where the cells of building i begin in the shared list. With the closing
        // entry added after the loop they end at cellStart[i + 1], for the last building too.
        layout.cellStart.push_back(static_cast<int32_t>(layout.cells.size()));
        // Walks the lot from its low edge in steps of one cell and stores each cell as x + z x
        // width, row by row. The far edge is left out, or the lot would take in a strip beyond its
        // own size.
        for (float z = lot.at.y - lot.depth / 2; z < lot.at.y + lot.depth / 2; z += cell)
            for (float x = lot.at.x - lot.width / 2; x < lot.at.x + lot.width / 2; x += cell)
                layout.cells.push_back(int32_t(x / cell) + int32_t(z / cell) * width);
        st.world.townOfBuilding.push_back(lot.town);
    }
    layout.cellStart.push_back(static_cast<int32_t>(layout.cells.size()));
    st.world.storeTownBuildings(std::move(layout), false);
    // Building 1 is the prize. Its hit points are kept in the CityState and not in the layout, so
    // they are cleared here once the layout has been handed over.
    if (!standing) st.world.registry.ctx().find<CityState>()->hitPoints[1] = 0.0f;
}

// The tanks at the target stand 2 to 10 m from (150, 150); those on their way start at x = 60,
// about 90 m off. With three members, two present are enough and one is not.
TEST(GroupUpkeepRaids, ARaidRazesOnlyOnceTwoThirdsAreNear) {
    struct Case {
        const char* name;
        int32_t     near;      // of three members at the target; the others are on their way
        bool        standing;  // the prize still stands
        bool        razes;
    };
    const Case cases[] = {
        {"all three near", 3, true, true},
        {"two of three near", 2, true, true},
        {"one of three near", 1, true, false},
        {"the prize has fallen: the next best", 3, false, true},
    };
    for (const Case& c : cases) {
        Stage   st;
        PlotDef plot;
        plot.Worth = 3.0f;
        layTown(st, plot, c.standing);
        st.difficulty.focusFire = false;
        std::vector<Entity> u   = st.tanks(3, {150.0f, 140.0f});
        for (int32_t i = c.near; i < 3; ++i) {
            st.world.registry.get<Transform>(u[size_t(i)]).x = 60.0f;
            st.moving(u[size_t(i)]);
        }
        TaskGroup& g = st.group(GroupKind::Raid, u, {{150.0f, 150.0f}, {20.0f, 20.0f}});
        g.townTarget = 0;
        g.expiry     = kNow + 100;
        st.army.upkeepGroups(st.context, st.perception);
        const std::vector<Command> attacks = st.commandsOf(CommandKind::Attack);
        if (!c.razes) {
            EXPECT_TRUE(attacks.empty()) << c.name;
            // The raid keeps its target town, so a later upkeep can try again when more have come.
            EXPECT_EQ(st.army.groups.at(0).townTarget, 0) << c.name;
            continue;
        }
        ASSERT_EQ(attacks.size(), 1u) << c.name;
        // city is the building's index: 1 is the prize, worth 300. Once that has fallen, building
        // 0 with 144 is next, though two lots of higher worth still stand.
        EXPECT_EQ(attacks[0].city, c.standing ? 1 : 0) << c.name;
        EXPECT_EQ(attacks[0].target, kNullEntity) << c.name;
        EXPECT_EQ(attacks[0].seat, kSeat) << c.name;
        // Members still on their way keep going; every member is sent.
        EXPECT_EQ(attacks[0].units, u) << c.name;
        EXPECT_EQ(st.world.pendingCommands.size(), 1u) << c.name;
    }
}

// No town buildings are laid, so the search for something to raze finds nothing and townTarget
// drops to -1 in all cases. Whether the raid then leaves depends on enemies within 70 m of the
// target: 65 m holds it, 75 m does not.
TEST(GroupUpkeepRaids, AfterRazingARaidTurnsHomeOnceClearFor70Metres) {
    struct Case {
        const char* name;
        int32_t     enemy;     // 0 none, 1 a unit, 2 a structure
        float       distance;  // from the target
        bool        home;
    };
    const Case cases[] = {
        {"clear", 0, 0.0f, true},
        {"an enemy unit at 65 m", 1, 65.0f, false},
        {"an enemy structure at 65 m", 2, 65.0f, false},
        {"an enemy unit at 75 m", 1, 75.0f, true},
    };
    for (const Case& c : cases) {
        Stage st;
        // Nothing left to raze: the target town has no buildings.
        st.difficulty.focusFire     = false;
        const std::vector<Entity> u = st.tanks(3, {150.0f, 140.0f});
        if (c.enemy == 1) st.unit(st.jet, {150.0f + c.distance, 150.0f}, kEnemy);
        if (c.enemy == 2) st.world.createStructure(kEnemy, st.depot, {150.0f + c.distance, 150.0f}, true, 0);
        TaskGroup& g = st.group(GroupKind::Raid, u, {{150.0f, 150.0f}, {20.0f, 20.0f}});
        g.townTarget = 0;
        g.expiry     = kNow + 100;
        st.army.upkeepGroups(st.context, st.perception);
        ASSERT_EQ(st.army.groups.size(), 1u) << c.name;
        const TaskGroup& after = st.army.groups[0];
        EXPECT_EQ(after.townTarget, -1) << c.name;
        if (!c.home) {
            // A raid that is held back keeps both waypoints and gets no order, so the next upkeep
            // can judge again.
            EXPECT_EQ(after.state, 0) << c.name;
            EXPECT_EQ(after.waypoints.size(), 2u) << c.name;
            EXPECT_TRUE(st.world.pendingCommands.empty()) << c.name;
            continue;
        }
        EXPECT_EQ(after.state, 1) << c.name;
        EXPECT_EQ(after.waypoints, std::vector<glm::vec2>{glm::vec2(20.0f, 20.0f)}) << c.name;
        // 3600 ticks, two minutes at 30 ticks a second, are allowed for the way home; a retreat in
        // the tests below gets 2700.
        EXPECT_EQ(after.arrivalDeadline, kNow + 3600) << c.name;
        ASSERT_EQ(st.world.pendingCommands.size(), 1u) << c.name;
        EXPECT_EQ(st.world.pendingCommands[0].kind, CommandKind::Move) << c.name;
        EXPECT_EQ(st.world.pendingCommands[0].units, u) << c.name;
        EXPECT_EQ(st.world.pendingCommands[0].point, glm::vec2(20.0f, 20.0f)) << c.name;
    }
}

TEST(GroupUpkeepRaids, ARaidOutOfTimeTurnsHome) {
    struct Case {
        uint64_t expiry;
        bool     home;
    };
    // An expiry of zero means no limit; compared like the others it would lie far in the past and
    // send the raid home at once.
    const Case cases[] = {{kNow - 1, true}, {kNow, false}, {0, false}};
    for (const Case& c : cases) {
        Stage                     st;
        const std::vector<Entity> u = st.tanks(3, {100.0f, 100.0f});
        for (const Entity e : u) st.moving(e);
        // The middle waypoint is dropped along with the target: going home skips to the last one,
        // so three become one.
        TaskGroup& g = st.group(GroupKind::Raid, u, {{200.0f, 200.0f}, {150.0f, 200.0f}, {20.0f, 20.0f}});
        g.expiry     = c.expiry;
        st.army.upkeepGroups(st.context, st.perception);
        const TaskGroup& after = st.army.groups.at(0);
        EXPECT_EQ(after.state, c.home ? 1 : 0) << c.expiry;
        EXPECT_EQ(after.waypoints.size(), c.home ? 1u : 3u) << c.expiry;
        EXPECT_EQ(st.commandsOf(CommandKind::Move).size(), c.home ? 1u : 0u) << c.expiry;
        EXPECT_EQ(after.arrivalDeadline, c.home ? kNow + 3600 : kNow + 1000) << c.expiry;
    }
}

// ---------------------------------------------------------------------------
// Withdrawal and retreat
// ---------------------------------------------------------------------------

TEST(GroupUpkeepRetreat, AWithdrawingGroupEndsWhenTwoThirdsAreBackOrTimeIsUp) {
    // State 1 marks a group that has turned back; at its goal it is disbanded and not sent on. Two
    // of three there are enough, and the third is released with them even if it is still 170 m
    // away.
    struct Case {
        const char* name;
        int32_t     back;  // of three
        uint64_t    deadline;
        bool        ended;
    };
    const Case cases[] = {
        {"one back, time left", 1, kNow, false},
        {"two back", 2, kNow, true},
        {"one back, time up", 1, kNow - 1, true},
    };
    for (const Case& c : cases) {
        Stage                     st;
        const std::vector<Entity> u = st.tanks(3, {30.0f, 20.0f});
        // The first tanks stay idle within 8 m of the goal. The others must both be far away and
        // have an order, as either one missing would count them as back.
        for (int32_t i = c.back; i < 3; ++i) st.moving(u[size_t(i)]);
        for (int32_t i = c.back; i < 3; ++i) st.world.registry.get<Transform>(u[size_t(i)]).x = 200.0f;
        TaskGroup& g      = st.group(GroupKind::Wave, u, {{30.0f, 20.0f}});
        g.state           = 1;
        g.arrivalDeadline = c.deadline;
        st.army.upkeepGroups(st.context, st.perception);
        EXPECT_EQ(st.army.groups.empty(), c.ended) << c.name;
    }
}

// A wave turns back on two conditions: it has fallen below about 70 % of its starting strength,
// and the remembered enemy outweighs it by the odds. At 138 of 200 hp three tanks are worth 1035:
// against 2000 they go, against 1500 they stay. A raid skips the first condition and gives way
// sooner: 1500 against 2000, odds of 1.33, turn it back, though the wave stands 1.45.
TEST(GroupUpkeepRetreat, OnlyALosingGroupRetreatsAndRaidsWheneverOutmatched) {
    struct Case {
        const char* name;
        GroupKind   kind;
        float       hp;      // of each of the three 200 hp tanks
        int32_t     threat;  // enemy tanks of 500 remembered at the group
        bool        flag;    // the difficulty's Retreat
        bool        naval;
        bool        retreats;
    };
    const Case cases[] = {
        {"a wave at full strength, far outmatched", GroupKind::Wave, 200.0f, 20, true, false, false},
        {"a wave at 71 %", GroupKind::Wave, 142.0f, 20, true, false, false},
        {"a wave at 69 %, outmatched past the odds", GroupKind::Wave, 138.0f, 4, true, false, true},
        {"a wave at 69 %, outmatched within the odds", GroupKind::Wave, 138.0f, 3, true, false, false},
        {"a town group at 50 %, outmatched", GroupKind::Town, 100.0f, 4, true, false, true},
        {"a raid at full strength, outmatched", GroupKind::Raid, 200.0f, 4, true, false, true},
        {"a raid at full strength, matched", GroupKind::Raid, 200.0f, 3, true, false, false},
        {"without Retreat", GroupKind::Wave, 50.0f, 20, false, false, false},
        {"a naval group goes to its home point", GroupKind::Fleet, 50.0f, 20, true, true, true},
    };
    for (const Case& c : cases) {
        Stage st;
        st.difficulty.retreat   = c.flag;
        st.difficulty.focusFire = false;
        const std::vector<Entity> u = st.tanks(3, {100.0f, 100.0f});
        for (const Entity e : u) st.moving(e);
        TaskGroup& g = st.group(c.kind, u, {{200.0f, 200.0f}, {230.0f, 230.0f}});
        g.expiry     = kNow + 100;
        g.naval      = c.naval;
        g.homePoint  = {10.0f, 240.0f};
        if (c.kind == GroupKind::Town) {
            // A town group whose index leads to no town is ended on the spot, which would leave
            // nothing to retreat.
            st.world.towns.push_back(Town{});
            g.townIndex = 0;
        }
        for (const Entity e : u) st.setHealth(e, c.hp);
        // Seen within 90 m of the centroid (100, 104) in the last 20 s.
        st.threat({150.0f, 104.0f}, c.threat);
        st.army.upkeepGroups(st.context, st.perception);
        ASSERT_EQ(st.army.groups.size(), 1u) << c.name;
        const TaskGroup& after = st.army.groups[0];
        EXPECT_EQ(after.state, c.retreats ? 1 : 0) << c.name;
        if (!c.retreats) {
            EXPECT_TRUE(st.world.pendingCommands.empty()) << c.name;
            continue;
        }
        // A naval group goes back to its own home point, a land group to the staging point of the
        // seat.
        const glm::vec2 goal = c.naval ? glm::vec2(10.0f, 240.0f) : stagingPoint(st.context);
        EXPECT_EQ(after.waypoints, std::vector<glm::vec2>{goal}) << c.name;
        EXPECT_EQ(after.arrivalDeadline, kNow + 2700) << c.name;
        ASSERT_EQ(st.world.pendingCommands.size(), 1u) << c.name;
        EXPECT_EQ(st.world.pendingCommands[0].kind, CommandKind::Move) << c.name;
        EXPECT_EQ(st.world.pendingCommands[0].point, goal) << c.name;
    }
}

// Pulling out helicopters is separate from the group's retreat and works with Retreat off. Two
// gunships are worth 1600; 640 is 40 % of that, and a single anti-air unit of 700 exceeds it.
TEST(GroupUpkeepRetreat, ThreatenedHelicoptersGoBackToTheStagingPoint) {
    struct Case {
        const char* name;
        int32_t     aaSeen;  // anti-air units of 700 near the gunships (worth 800 each)
        bool        alone;   // the gunships are the whole group
        bool        out;
    };
    const Case cases[] = {
        {"no anti-air", 0, false, false},
        {"anti-air worth 700 against 640", 1, false, true},
        {"every member out", 1, true, true},
    };
    for (const Case& c : cases) {
        Stage st;
        st.difficulty.retreat   = false;
        st.difficulty.focusFire = false;
        std::vector<Entity> u;
        if (!c.alone) u = st.tanks(2, {100.0f, 100.0f});
        const Entity h1 = st.unit(st.gunship, {110.0f, 100.0f});
        const Entity h2 = st.unit(st.gunship, {110.0f, 104.0f});
        u.push_back(h1);
        u.push_back(h2);
        for (const Entity e : u) st.moving(e);
        st.group(GroupKind::Wave, u, {{200.0f, 200.0f}, {230.0f, 230.0f}});
        st.threat({140.0f, 100.0f}, c.aaSeen, &st.aa);
        st.army.upkeepGroups(st.context, st.perception);
        const std::vector<Command> moves = st.commandsOf(CommandKind::Move);
        if (!c.out) {
            EXPECT_TRUE(moves.empty()) << c.name;
            EXPECT_EQ(st.army.groups.at(0).members.size(), u.size()) << c.name;
            continue;
        }
        ASSERT_EQ(moves.size(), 1u) << c.name;
        EXPECT_EQ(moves[0].units, (std::vector<Entity>{h1, h2})) << c.name;
        EXPECT_EQ(moves[0].point, stagingPoint(st.context)) << c.name;
        // No longer mapped to a group, the gunships can be taken into another.
        EXPECT_EQ(st.army.groupOf.count(h1), 0u) << c.name;
        // A group with no member left is gone in the same upkeep, not in the next.
        if (c.alone) {
            EXPECT_TRUE(st.army.groups.empty()) << c.name;
            continue;
        }
        EXPECT_EQ(st.army.groups.at(0).members, (std::vector<Entity>{u[0], u[1]})) << c.name;
    }
}

// ---------------------------------------------------------------------------
// Fire control
// ---------------------------------------------------------------------------

TEST(GroupUpkeepFireControl, WithoutTheirFlagsFocusFireAndStandOffAreSkipped) {
    // One setup serves both orders: the enemy is 30 m from the tank, within the cannon's 40, and
    // the depot 80 m from the gun, between 10 + 5 and 0.95 x 100. Either flag must work without
    // the other, and with both set the focus fire order comes first.
    struct Case {
        bool focusFire, standOff;
    };
    const Case cases[] = {{true, true}, {true, false}, {false, true}, {false, false}};
    for (const Case& c : cases) {
        Stage st;
        st.difficulty.focusFire = c.focusFire;
        st.difficulty.standOff  = c.standOff;
        st.difficulty.retreat   = false;
        const Entity tank       = st.unit(st.tank, {100.0f, 100.0f});
        const Entity gun        = st.unit(st.artillery, {100.0f, 96.0f});
        st.moving(tank);
        st.moving(gun);
        const Entity foe  = st.unit(st.tank, {130.0f, 100.0f}, kEnemy);
        const Entity site = st.world.registry.create();
        st.perception.knownStructures.push_back(KnownStructure{site, &st.depot, 100.0f, 176.0f, kEnemy, 1.0f});
        st.group(GroupKind::Wave, {tank, gun}, {{200.0f, 200.0f}, {230.0f, 230.0f}});
        st.army.upkeepGroups(st.context, st.perception);
        std::vector<Command> expected;
        if (c.focusFire) {
            Command focus;
            focus.kind   = CommandKind::Attack;
            focus.seat   = kSeat;
            focus.units  = {tank};
            focus.target = foe;
            expected.push_back(focus);
        }
        if (c.standOff) {
            Command shell;
            shell.kind   = CommandKind::Attack;
            shell.seat   = kSeat;
            shell.units  = {gun};
            shell.target = site;
            expected.push_back(shell);
        }
        ASSERT_EQ(st.world.pendingCommands.size(), expected.size()) << c.focusFire << c.standOff;
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ(commandToText(st.world.pendingCommands[i]), commandToText(expected[i]));
    }
}

// focusFire is called directly and its orders are never carried out, so neither tank gets an
// AttackOrder and only the timer can hold a choice back.
TEST(GroupUpkeepFireControl, FocusFireIsChosenAtMostEvery90Ticks) {
    Stage        st;
    const Entity a = st.unit(st.tank, {100.0f, 100.0f});
    const Entity b = st.unit(st.tank, {100.0f, 104.0f});
    st.unit(st.tank, {130.0f, 100.0f}, kEnemy);
    TaskGroup& g = st.group(GroupKind::Wave, {a, b}, {{200.0f, 200.0f}});
    struct Step {
        uint64_t tick;
        bool     chosen;
        uint64_t next;
    };
    // The timer runs from the tick of the choice and its end is included: chosen at kNow, not at
    // kNow + 89, again at kNow + 90.
    const Step steps[] = {{kNow, true, kNow + 90},       {kNow + 1, false, kNow + 90},
                          {kNow + 89, false, kNow + 90}, {kNow + 90, true, kNow + 180},
                          {kNow + 179, false, kNow + 180}};
    for (const Step& step : steps) {
        st.world.tickCount = step.tick;
        st.world.pendingCommands.clear();
        st.army.focusFire(st.context, g, centroidOf(st.world, g.members));
        EXPECT_EQ(st.world.pendingCommands.size(), step.chosen ? 1u : 0u) << step.tick;
        EXPECT_EQ(g.nextFocusFire, step.next) << step.tick;
    }
}

TEST(GroupUpkeepFireControl, FocusFireTakesTheCostliestTargetForItsHealthThatTheGroupHarms) {
    struct Case {
        const char* name;
        float       hpA, hpB;    // two enemy tanks of 500
        float       armourB;     // B's factor against the cannon
        bool        jetB;        // B is a jet
        // -2 marks a tie, where either target will do.
        int32_t     expected;    // 0 A, 1 B, -1 none
    };
    const Case cases[] = {
        {"the weaker target", 200.0f, 100.0f, 1.0f, false, 1},
        {"equal scores: the first found", 100.0f, 100.0f, 1.0f, false, -2},
        {"armour that halves the score", 150.0f, 100.0f, 0.5f, false, 0},
        {"armour the cannon cannot hurt", 200.0f, 1.0f, 0.0f, false, 0},
        {"a jet is never a target", 200.0f, 1.0f, 1.0f, true, 0},
    };
    for (const Case& c : cases) {
        Stage    st;
        ArmorDef plate;
        plate.multipliers = {c.armourB};
        UnitDef& other    = test::addUnit(st.s.rules, "Other");
        // The copy takes over the id and the cost of its model, so both are set again below: equal
        // costs leave health, armour and the class of the unit to decide.
        other             = c.jetB ? st.jet : st.tank;
        other.id          = "Other";
        other.Cost        = 500;
        other.Armor       = &plate;
        const Entity a    = st.unit(st.tank, {100.0f, 100.0f});
        const Entity fa   = st.unit(st.tank, {130.0f, 100.0f}, kEnemy);
        const Entity fb   = st.unit(other, {130.0f, 110.0f}, kEnemy);
        st.setHealth(fa, c.hpA);
        st.setHealth(fb, c.hpB);
        TaskGroup& g = st.group(GroupKind::Wave, {a}, {{200.0f, 200.0f}});
        st.army.focusFire(st.context, g, centroidOf(st.world, g.members));
        ASSERT_EQ(st.world.pendingCommands.size(), 1u) << c.name;
        const Entity target = st.world.pendingCommands[0].target;
        if (c.expected == -2) {
            // Ties go to the registry view's first: the same on every run.
            EXPECT_TRUE(target == fa || target == fb) << c.name;
            continue;
        }
        EXPECT_EQ(target, c.expected == 0 ? fa : fb) << c.name;
    }
}

// A member joins when the target is within the range of its longest weapon plus 15 m: the cannon
// reaches 40 + 15 = 55 m, so 55 m is in and 56 m is out. The rifle among the extra weapons gives
// the sniper 105 m.
TEST(GroupUpkeepFireControl, WhoJoinsTheFocusFire) {
    Stage         st;
    UnitDef&      sniper = test::addUnit(st.s.rules, "Sniper");
    WeaponDef&    rifle  = st.s.rules.weapons.findOrAdd("Rifle");
    rifle.Range          = 90.0f;
    sniper               = st.tank;
    sniper.id            = "Sniper";
    sniper.extraWeapons  = {&rifle};
    const Entity foe     = st.unit(st.tank, {140.0f, 100.0f}, kEnemy);
    const Entity near    = st.unit(st.tank, {100.0f, 100.0f});      // 40 m: cannon 40 + 15
    const Entity edge    = st.unit(st.tank, {85.0f, 100.0f});       // 55 m: just in reach
    const Entity far     = st.unit(st.tank, {84.0f, 100.0f});       // 56 m: out of reach
    const Entity longGun = st.unit(sniper, {60.0f, 100.0f});        // 80 m: the rifle reaches
    const Entity gun     = st.unit(st.artillery, {100.0f, 104.0f}); // artillery keeps to stand-off
    const Entity busy    = st.unit(st.tank, {100.0f, 108.0f});
    st.world.registry.emplace<AttackOrder>(busy, AttackOrder{foe});
    const Entity other = st.unit(st.tank, {100.0f, 112.0f});
    // Busy with something else, so it is turned onto the common target, while the tank above
    // already attacks that target and gets no second order.
    st.world.registry.emplace<AttackOrder>(other, AttackOrder{near});
    TaskGroup& g = st.group(GroupKind::Wave, {near, edge, far, longGun, gun, busy, other}, {{200.0f, 200.0f}});
    st.army.focusFire(st.context, g, centroidOf(st.world, g.members));
    ASSERT_EQ(st.world.pendingCommands.size(), 1u);
    EXPECT_EQ(st.world.pendingCommands[0].target, foe);
    EXPECT_EQ(st.world.pendingCommands[0].units, (std::vector<Entity>{near, edge, longGun, other}));
}

// An armed structure is treated as if it were 60 m nearer: at 95 m it counts as 35 and beats an
// unarmed one at 50, at 91 m it counts as 31 and loses to one at 30. Reach runs from MinRange + 5
// = 15 m to 0.95 x 100 = 95 m, both ends included.
TEST(GroupUpkeepFireControl, StandOffShellsTheNearestStructureInReachArmedOnesFirst) {
    struct Case {
        const char*         name;
        std::vector<float>  distances;  // of known structures east of the gun
        std::vector<bool>   armed;
        int32_t             expected;   // index, -1 none
    };
    const Case cases[] = {
        {"the nearest", {50.0f, 80.0f}, {false, false}, 0},
        {"armed ones 60 m nearer", {50.0f, 95.0f}, {false, true}, 1},
        {"an armed one 61 m farther", {30.0f, 91.0f}, {false, true}, 0},
        {"at 0.95 x Range", {95.0f}, {false}, 0},
        {"beyond 0.95 x Range", {96.0f}, {false}, -1},
        {"at MinRange + 5", {15.0f}, {false}, 0},
        {"inside MinRange + 5", {14.0f}, {false}, -1},
    };
    for (const Case& c : cases) {
        Stage        st;
        const Entity gun = st.unit(st.artillery, {100.0f, 100.0f});
        std::vector<Entity> targets;
        for (size_t i = 0; i < c.distances.size(); ++i) {
            targets.push_back(st.world.registry.create());
            st.perception.knownStructures.push_back(KnownStructure{targets.back(), c.armed[i] ? &st.bunker : &st.depot,
                                                                   100.0f + c.distances[i], 100.0f, kEnemy, 1.0f});
        }
        TaskGroup& g = st.group(GroupKind::Wave, {gun}, {{200.0f, 200.0f}});
        st.army.standOff(st.context, st.perception, g);
        if (c.expected < 0) {
            EXPECT_TRUE(st.world.pendingCommands.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(st.world.pendingCommands.size(), 1u) << c.name;
        EXPECT_EQ(st.world.pendingCommands[0].kind, CommandKind::Attack) << c.name;
        EXPECT_EQ(st.world.pendingCommands[0].units, std::vector<Entity>{gun}) << c.name;
        EXPECT_EQ(st.world.pendingCommands[0].target, targets[size_t(c.expected)]) << c.name;
    }
    // A gun already firing is left to it.
    Stage        st;
    const Entity gun = st.unit(st.artillery, {100.0f, 100.0f});
    // The depot is 50 m away and would be shelled if the gun were idle, so the order alone keeps
    // it out. What the gun attacks does not matter here.
    st.world.registry.emplace<AttackOrder>(gun, AttackOrder{gun});
    st.perception.knownStructures.push_back(KnownStructure{gun, &st.depot, 150.0f, 100.0f, kEnemy, 1.0f});
    TaskGroup& g = st.group(GroupKind::Wave, {gun}, {{200.0f, 200.0f}});
    st.army.standOff(st.context, st.perception, g);
    EXPECT_TRUE(st.world.pendingCommands.empty());
}

// ---------------------------------------------------------------------------
// Advance, arrival and stragglers
// ---------------------------------------------------------------------------

TEST(GroupUpkeepAdvance, AGatheredWaveWaitsAtMost5400Ticks) {
    // The tanks stand around (100, 104), both their centroid and the first waypoint, so the group
    // has arrived and the comparison of strength is what can hold it. It goes on when its 1500 are
    // at least 1.3 times the enemy's: three tanks ask for 1950, two for 1300.
    struct Case {
        const char* name;
        GroupKind   kind;
        int32_t     threat;       // enemy tanks of 500 at the target; the group is 3 tanks (1500)
        // At gatherUntil == kNow the wait is over; one tick more and it still holds. A group that
        // is strong enough has its timer set as well, though it leaves in the same upkeep. A fleet
        // leaves it at zero.
        uint64_t    gatherUntil;  // 0: first time at the gathering point
        bool        advances;
        uint64_t    gatherAfter;
    };
    const Case cases[] = {
        {"first at the gathering point, outmatched", GroupKind::Wave, 3, 0, false, kNow + 5400},
        {"still waiting", GroupKind::Wave, 3, kNow + 1, false, kNow + 1},
        {"the wait is over", GroupKind::Wave, 3, kNow, true, kNow},
        {"strong enough: no wait", GroupKind::Wave, 2, 0, true, kNow + 5400},  // 1500 >= 1000 x 1.3
        {"a sweep waits too", GroupKind::Sweep, 3, 0, false, kNow + 5400},
        {"a fleet does not wait", GroupKind::Fleet, 3, 0, true, 0},
    };
    for (const Case& c : cases) {
        Stage st;
        st.difficulty.focusFire     = false;
        st.difficulty.retreat       = false;
        const std::vector<Entity> u = st.tanks(3, {100.0f, 100.0f});
        TaskGroup& g   = st.group(c.kind, u, {{100.0f, 104.0f}, {200.0f, 104.0f}});
        g.gatherUntil  = c.gatherUntil;
        st.threat({200.0f, 104.0f}, c.threat);
        st.army.upkeepGroups(st.context, st.perception);
        ASSERT_EQ(st.army.groups.size(), 1u) << c.name;
        const TaskGroup& after = st.army.groups[0];
        EXPECT_EQ(after.gatherUntil, c.gatherAfter) << c.name;
        if (!c.advances) {
            EXPECT_EQ(after.waypoints.size(), 2u) << c.name;
            EXPECT_TRUE(st.world.pendingCommands.empty()) << c.name;
            continue;
        }
        EXPECT_EQ(after.waypoints, std::vector<glm::vec2>{glm::vec2(200.0f, 104.0f)}) << c.name;
        // 100 m from the centroid: (25 + 20) x 30 ticks.
        EXPECT_EQ(after.arrivalDeadline, kNow + 1350) << c.name;
        ASSERT_EQ(st.world.pendingCommands.size(), 1u) << c.name;
        EXPECT_EQ(st.world.pendingCommands[0].kind, CommandKind::AttackMove) << c.name;
        EXPECT_EQ(st.world.pendingCommands[0].units, u) << c.name;
        EXPECT_EQ(st.world.pendingCommands[0].point, glm::vec2(200.0f, 104.0f)) << c.name;
    }
}

// Two of three at the waypoint are enough to go on without the third; with one there the group
// waits until the deadline has passed. No enemy strength is remembered, so there is no gathering
// wait on top.
TEST(GroupUpkeepAdvance, AGroupMovesOnWhenMostHaveArrivedOrTimeIsUp) {
    struct Case {
        const char* name;
        int32_t     arrived;  // of three
        uint64_t    deadline;
        bool        advances;
    };
    const Case cases[] = {
        {"two of three", 2, kNow + 10, true},
        {"one of three", 1, kNow + 10, false},
        {"one of three, time up", 1, kNow - 1, true},
        {"one of three, at the deadline", 1, kNow, false},
    };
    for (const Case& c : cases) {
        Stage st;
        st.difficulty.focusFire     = false;
        const std::vector<Entity> u = st.tanks(3, {100.0f, 100.0f});
        for (int32_t i = c.arrived; i < 3; ++i) {
            // About 80 m from the waypoint and under an order, so it counts as missing; without
            // the order it would count as arrived even from here.
            st.world.registry.get<Transform>(u[size_t(i)]).x = 20.0f;
            st.moving(u[size_t(i)]);
        }
        TaskGroup& g      = st.group(GroupKind::Wave, u, {{100.0f, 104.0f}, {180.0f, 180.0f}, {230.0f, 230.0f}});
        g.arrivalDeadline = c.deadline;
        st.army.upkeepGroups(st.context, st.perception);
        EXPECT_EQ(st.army.groups.at(0).waypoints.size(), c.advances ? 2u : 3u) << c.name;
        EXPECT_EQ(st.commandsOf(CommandKind::AttackMove).size(), c.advances ? 1u : 0u) << c.name;
    }
}

// At its last waypoint a wave ends once its members are there, while a town group stays and keeps
// its members together. One that is idle 60 m or more from the goal is called back; 59 m is still
// near enough.
TEST(GroupUpkeepAdvance, ArrivalEndsAGroupAndStragglersAreCalledBack) {
    struct Case {
        const char*         name;
        GroupKind           kind;
        std::vector<float>  offsets;  // each member's distance east of the goal
        std::vector<bool>   ordered;  // the member is still moving
        bool                ended;
        std::vector<int>    called;   // members sent back to the goal
    };
    const Case cases[] = {
        {"all there", GroupKind::Wave, {0.0f, 10.0f}, {false, true}, true, {}},
        {"one still on its way", GroupKind::Wave, {0.0f, 100.0f}, {false, true}, false, {}},
        {"a town group stays", GroupKind::Town, {0.0f, 10.0f}, {false, false}, false, {}},
        {"an idle town member far off", GroupKind::Town, {59.0f, 60.0f}, {false, false}, false, {1}},
        {"a moving member is no straggler", GroupKind::Town, {100.0f, 100.0f}, {false, true}, false, {0}},
    };
    for (const Case& c : cases) {
        Stage st;
        st.difficulty.focusFire = false;
        Town town;
        town.centre = {100.0f, 100.0f};
        st.world.towns.push_back(town);
        std::vector<Entity> u;
        for (size_t i = 0; i < c.offsets.size(); ++i) {
            u.push_back(st.unit(st.tank, {100.0f + c.offsets[i], 100.0f}));
            if (c.ordered[i]) st.moving(u.back());
        }
        TaskGroup& g = st.group(c.kind, u, {{100.0f, 100.0f}});
        g.townIndex  = 0;
        // Set on the waves as well, which end or go on by arrival alone.
        g.defend     = true;
        g.expiry     = kNow + 100;
        // A defence group stays while an armed enemy is seen in the town.
        st.unit(st.tank, {100.0f, 140.0f}, kEnemy);
        st.army.upkeepGroups(st.context, st.perception);
        EXPECT_EQ(st.army.groups.empty(), c.ended) << c.name;
        std::vector<Entity> called;
        for (const int i : c.called) called.push_back(u[size_t(i)]);
        const std::vector<Command> calls = st.commandsOf(CommandKind::AttackMove);
        if (called.empty()) {
            EXPECT_TRUE(calls.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(calls.size(), 1u) << c.name;
        EXPECT_EQ(calls[0].units, called) << c.name;
        EXPECT_EQ(calls[0].point, glm::vec2(100.0f, 100.0f)) << c.name;
    }
}

}  // namespace bkn::group_upkeep_test
