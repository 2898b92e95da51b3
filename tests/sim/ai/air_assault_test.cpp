/*
 * Drives the air wing's helicopter assault through runAirAssault, call by call, and checks the
 * commands it queues and the fields it leaves behind. An assault goes from idle (0) through
 * boarding (1) and flight (2) to unloading (3) and back to idle. The later phases are not played
 * through: a test writes the phase straight into the wing, shapes the cargo, orders, clock or
 * remembered enemies, and calls once. The world is not advanced between calls, so queued commands
 * have no effect on it. Unless a test sets the clock, it stands at the stage's tick 1000.
 */
#include "sim/ai/army_state.h"

#include "sim/ai/air_wing_stage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <vector>

#include <glm/geometric.hpp>

namespace bkn::air_assault_test {

using air_wing_test::expectPlain;
using air_wing_test::kAlly;
using air_wing_test::kEnemy;
using air_wing_test::kSeat;
using air_wing_test::Stage;

// A transport helicopter by the seat's start, riders beside it and a town 447 m off.
struct Assault : Stage {
    Entity              helicopter = kNullEntity;
    std::vector<Entity> riders;
    const glm::vec2     centre{500.0f, 300.0f};

    // Four riders stand at x 130 to 139, at most 22 m from the helicopter. Tests that begin with
    // troops already aboard pass 0 or 1, too few on the ground to start a new assault.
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
        // A phase reads these five fields as one set, so they are written together. The wing's
        // nextAssault and the town's rest stay untouched, and what a test finds there later was
        // set by the call under test.
        wing.assaultState      = state;
        wing.assaultHelicopter = helicopter;
        wing.assaultTown       = 0;
        wing.assaultPoint      = point;
        wing.assaultDeadline   = deadline;
    }
    void load(int32_t count) {
        // Riders aboard are entries in Cargo and no entities here, so the number aboard does not
        // depend on the infantry standing beside the helicopter.
        for (int32_t i = 0; i < count; ++i) world.registry.get<Cargo>(helicopter).items.push_back({&rifle, 100.0f});
    }
    void run() { wing.runAirAssault(context, perception, army); }
    // Ended: the helicopter sent to the staging point, the fields reset, the next one `delay` on.
    void expectEnded(uint64_t delay, const char* name) {
        std::vector<Command> own;
        // Landed infantry formed into a group may get commands in the same call, so only those
        // naming the helicopter alone are collected.
        for (const Command& c : world.pendingCommands)
            if (c.units == std::vector<Entity>{helicopter}) own.push_back(c);
        // A fatal failure returns from this helper alone: the index below stays in range, the
        // field checks are skipped and the calling test goes on.
        ASSERT_EQ(own.size(), 1u) << name;
        const Command& c = own[0];
        EXPECT_EQ(c.kind, CommandKind::Move) << name;
        EXPECT_EQ(c.units, std::vector<Entity>{helicopter}) << name;
        EXPECT_EQ(c.point, stagingPoint(context)) << name;
        expectPlain(c, false);
        // The delay counts from the clock at the time of the call: an assault ended at tick 2001
        // with a delay of 1800 gives 3801.
        expectIdle(world.tickCount + delay, name);
    }
    // Kept apart from expectEnded because a lost helicopter leaves the same empty fields but gets
    // no command. An idle wing has town -1, since 0 is a valid index.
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
    // Three infantry are the fewest that start an assault. The number sent is the smallest of the
    // infantry near, the seats and six: eight with eight seats give 6, eight with four seats give
    // 4.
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
        // Made last, this rifle comes first in view order. If distance did not count it would be
        // the third rider and an assault would start.
        if (c.farRider) st.unit(st.rifle, kSeat, {320.0f, 100.0f});
        st.run();
        // The next look is set 600 ticks on whether or not this one started an assault.
        EXPECT_EQ(st.wing.nextAssault, 1600u) << c.name;
        if (c.boarding == 0) {
            EXPECT_TRUE(st.world.pendingCommands.empty()) << c.name;
            EXPECT_EQ(st.wing.assaultState, 0) << c.name;
            // Only a chosen town is put to rest; a look that finds too few infantry leaves it open
            // to the next.
            EXPECT_TRUE(st.army.townCooldowns.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(st.world.pendingCommands.size(), 1u) << c.name;
        const Command& board = st.world.pendingCommands[0];
        EXPECT_EQ(board.kind, CommandKind::Board) << c.name;
        EXPECT_EQ(board.target, st.helicopter) << c.name;
        // The free army in view order, the later made first.
        const std::vector<Entity> boarding(st.riders.rbegin(), st.riders.rbegin() + long(c.boarding));
        // With eight riders and six places, riders 7 down to 2 board, while 1 and 0, the first
        // made, stay behind.
        EXPECT_EQ(board.units, boarding) << c.name;
        expectPlain(board, true);
        EXPECT_EQ(st.wing.assaultState, 1) << c.name;
        EXPECT_EQ(st.wing.assaultHelicopter, st.helicopter) << c.name;
        EXPECT_EQ(st.wing.assaultTown, 0) << c.name;
        // While boarding, the point is still the town's centre; at take-off the landing point
        // replaces it.
        EXPECT_EQ(st.wing.assaultPoint, st.centre) << c.name;
        EXPECT_EQ(st.wing.assaultDeadline, 1000u + 1350u) << c.name;
        // The rest is set when boarding starts, not when the assault ends, and here runs to tick
        // 5500.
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
    // A refused row differs from a town that would be chosen in one respect, so the refusal has
    // one cause. The town at (240, 100) is refused for being only 140 m from the start at (100,
    // 100).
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
        // The clock stands at 1000, so the town still rests by a single tick.
        if (c.resting) st.army.townCooldowns[0] = 1001;
        // 60 m from the centre lies outside the town's radius of 30 m, yet a remembered enemy
        // there still rules the town out.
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
    // The score is income over distance plus 300 m: 200 / 1160 is 0.172 and 100 / 747 is 0.134.
    // The richer town is the farther one and second in the list, so neither the nearest nor the
    // first found gives index 1.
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
    // Four aboard are enough to fly, but while someone is still on the way the helicopter waits,
    // at most until the deadline. After it, four leave without the straggler and three give up.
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
        // The deadline tick itself, 2000, is still in time; lateness begins at 2001.
        st.now(c.late ? 2001 : 2000);
        st.run();
        if (c.outcome == 0) {
            EXPECT_TRUE(st.world.pendingCommands.empty()) << c.name;
            EXPECT_EQ(st.wing.assaultState, 1) << c.name;
        } else if (c.outcome == 2) {
            st.expectEnded(1800, c.name);
        } else {
            // The expected point comes from the grid's own search for ground movement, as the
            // infantry have to walk from where they are set down. It need not equal the town's
            // centre.
            const glm::vec2 landing = st.world.navGrid.nearestPassable(st.centre, MoveGround);
            ASSERT_EQ(st.world.pendingCommands.size(), 1u) << c.name;
            const Command& move = st.world.pendingCommands[0];
            EXPECT_EQ(move.kind, CommandKind::Move) << c.name;
            EXPECT_EQ(move.units, std::vector<Entity>{st.helicopter}) << c.name;
            EXPECT_EQ(move.point, landing) << c.name;
            EXPECT_EQ(st.wing.assaultPoint, landing) << c.name;
            EXPECT_EQ(st.wing.assaultState, 2) << c.name;
            // The flight gets a fresh deadline counted from take-off: 4700 when it leaves at 2000,
            // 4701 when it leaves late.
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
    // The helicopter costs 1000, so the limit is 500 and must be exceeded: 501 turns it back, 500
    // does not. At (400, 250) it is 112 m short of the landing point, at (520, 300) it is 20 m
    // away.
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
        // A helicopter without a MoveOrder counts as stopped and unloads where it stands, even 112
        // m short of the town.
        if (c.moving) st.world.registry.emplace<MoveOrder>(st.helicopter, MoveOrder{.goal = st.centre});
        if (c.antiAir > 0) {
            st.aa.Cost = c.antiAir;
            // Recorded at tick 1000 and judged at 2000, so a sighting 1000 ticks old still counts.
            // It lies 50 m from the helicopter.
            st.sight(st.aa, c.at + glm::vec2(0.0f, 50.0f));
        }
        st.now(c.late ? 2001 : 2000);
        st.run();
        if (c.outcome == 0) {
            EXPECT_TRUE(st.world.pendingCommands.empty()) << c.name;
            EXPECT_EQ(st.wing.assaultState, 2) << c.name;
        } else if (c.outcome >= 2) {
            // Being driven off by anti-air costs twice the wait of merely running late.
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
    // 900 is above the limit of 500. The helicopter also has no MoveOrder, so it would unload here
    // if the danger were not judged before the stop.
    st.aa.Cost = 900;
    st.sight(st.aa, {130.0f, 100.0f});  // over the base, where the helicopter still stands
    st.run();
    ASSERT_EQ(st.wing.nextAssault, 1000u + 3600u);
    // With the sighting gone, and no rest on the town because inPhase sets none, nextAssault alone
    // decides the steps below.
    st.perception.memory.clear();

    struct Step {
        uint64_t tick;
        bool     boards;
    };
    // 1600 would be the usual look 600 ticks on; 4599 is the last tick of the long wait and 4600
    // the first after it.
    const Step steps[] = {{1600, false}, {4599, false}, {4600, true}};
    for (const Step& step : steps) {
        st.world.pendingCommands.clear();
        st.now(step.tick);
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
    // Only infantry idle near the landing point are handed on; those 100 m off or under a move
    // order are left out. Units still aboard hold the helicopter until the deadline, after which
    // it leaves with them and the landed four still form their group.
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
        st.now(c.late ? 2001 : 2000);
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
        // The deadline of 5000 is far off, so only the loss can end the assault.
        st.inPhase(c.state, 5000, st.centre);
        if (c.destroyed)
            st.world.registry.destroy(st.helicopter);
        else
            st.world.registry.remove<Cargo>(st.helicopter);
        st.run();
        // The helicopter that lost its hold still exists, yet it gets no order home either.
        EXPECT_TRUE(st.world.pendingCommands.empty()) << c.name;
        st.expectIdle(1000u + 3600u, c.name);
    }
}

// A given-up assault brings its riders home aboard; the idle step lets them out
// there, or the helicopter could never be chosen again.
TEST(AirWingAssault, AnIdleHelicopterHomeWithRidersLetsThemOut) {
    struct Case {
        const char* name;
        glm::vec2   at;
        bool        moving, unloading, early;
        bool        unloads;
    };
    // Home is measured from the start at (100, 100): 20 m away counts, 300 m does not. A
    // helicopter that is moving or already unloading gets no second order.
    const Case cases[] = {
        {"home and idle", {120.0f, 100.0f}, false, false, false, true},
        {"still flying home", {120.0f, 100.0f}, true, false, false, false},
        {"300 m from the start", {400.0f, 100.0f}, false, false, false, false},
        {"already unloading", {120.0f, 100.0f}, false, true, false, false},
        {"before the next look", {120.0f, 100.0f}, false, false, true, false},
    };
    for (const Case& c : cases) {
        Assault st(0);
        st.load(3);
        Transform& t = st.world.registry.get<Transform>(st.helicopter);
        t.x          = c.at.x;
        t.z          = c.at.y;
        if (c.moving) st.world.registry.emplace<MoveOrder>(st.helicopter, MoveOrder{.goal = {100.0f, 100.0f}});
        st.world.registry.get<Cargo>(st.helicopter).unload = c.unloading;
        // Letting riders out waits for nextAssault just as the search for a new assault does, so
        // nothing happens at tick 1000.
        if (c.early) st.wing.nextAssault = 1001;
        st.run();
        if (!c.unloads) {
            EXPECT_TRUE(st.world.pendingCommands.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(st.world.pendingCommands.size(), 1u) << c.name;
        EXPECT_EQ(st.world.pendingCommands[0].kind, CommandKind::Unload) << c.name;
        EXPECT_EQ(st.world.pendingCommands[0].units, std::vector<Entity>{st.helicopter}) << c.name;
        expectPlain(st.world.pendingCommands[0], false);
        // Letting the riders out is no phase of an assault, so the state stays 0.
        EXPECT_EQ(st.wing.assaultState, 0) << c.name;
    }
}

}  // namespace bkn::air_assault_test
