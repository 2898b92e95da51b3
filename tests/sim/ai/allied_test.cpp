/*
 * Checks how the computer seat works with an ally: answering pings, announcing waves, calling for
 * help, following a human ally's attack and sending units to a point. Most tests build a fresh
 * stage for a table row, set up the world, perception and army, run one update, then read the
 * pending commands, the army's groups and the ally bookkeeping. The join test instead calls the
 * army's joinAttack directly, to tell a new group from a redirected wave. Many rows come in pairs
 * on either side of a limit, so moving a threshold means moving both rows.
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

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <glm/geometric.hpp>

namespace bkn::allied_test {

constexpr int32_t  kSeat  = 0;
constexpr int32_t  kEnemy = 1;
constexpr int32_t  kAlly  = 2;
// Ages of up to 1800 ticks are subtracted from this unsigned value, so it must stay larger than
// any age in the tables or the result would wrap to a huge tick.
constexpr uint64_t kNow   = 10000;

using Answered = std::map<std::pair<int32_t, uint64_t>, bool>;

// A 1024 m world of three seats: the computer seat 0 starts at (100, 100), its
// enemy 1 at (900, 900), and its human ally 2 at (100, 900) with a yard. The
// seat's first wave is due at tick 5000; it is now tick 10000.
struct Stage : test::AiStage {
    WeaponDef&   cannon = weapon("Cannon");
    UnitDef&     tank   = unitDef("Tank", {.Cost = 500, .MaxHealth = 100.0f, .weapon = &cannon});
    BuildingDef& yard   = buildingDef("Yard", 10.0f, 10.0f);
    AllyState    allies;

    // With allied false, seat 2 gets team 3 to itself. With allyStanding false it keeps its team
    // but owns no yard, which the first ping test expects to count as a defeated ally.
    explicit Stage(bool allied = true, bool allyStanding = true) : AiStage(512, kSeat, kEnemy) {
        starts({100.0f, 100.0f}, {900.0f, 900.0f});
        world.starts[kAlly] = {100.0f, 900.0f};
        teams(3, {{kSeat, 1}, {kEnemy, 2}, {kAlly, allied ? 1 : 3}});
        world.createStructure(kEnemy, yard, {900.0f, 900.0f}, true, 0);
        if (allyStanding) world.createStructure(kAlly, yard, {100.0f, 900.0f}, true, 0);
        // Already past at kNow, so waves are allowed by default; rows that need the time before
        // the first wave set this to kNow + 1.
        army.firstWaveTick = 5000;
        now(kNow);
    }

    Entity unit(int32_t seat, glm::vec2 p) { return world.createUnit(tank, seat, p, 0.0f); }
    // Free tanks of the seat, 10 m apart eastward from (150, 150).
    std::vector<Entity> freeTanks(int32_t count) {
        std::vector<Entity> made;
        // Index i stands at x = 150 + 10 * i, so of four tanks index 3 is at (180, 150). The join
        // test relies on this order to name who goes and who stays.
        for (int32_t i = 0; i < count; ++i) made.push_back(unit(kSeat, {150.0f + 10.0f * float(i), 150.0f}));
        return made;
    }
    // Ages count back from kNow, not from the stage's current tick, so this fits only a stage
    // still at kNow. The default value of 0 keeps an attack from causing a help call of its own:
    // the row attacked 100 ticks ago is recent enough for one, yet expects no ping.
    void attackedAgo(uint64_t ticks, glm::vec2 where = {700.0f, 100.0f}, float value = 0.0f) {
        perception.lastAttackTick  = static_cast<int64_t>(kNow - ticks);
        perception.lastAttackPos   = where;
        perception.lastAttackValue = value;
    }
    void update() { allies.update(context, perception, army); }
    // Forming or redirecting a group can queue orders in the same list, so pings are filtered out
    // before they are counted. Their order is kept, and the first test depends on it.
    std::vector<Command> pingsSent() const {
        std::vector<Command> found;
        for (const Command& c : world.pendingCommands)
            if (c.kind == CommandKind::Ping) found.push_back(c);
        return found;
    }
    // Group waypoints are moved to passable ground, so expected waypoints must go through the same
    // lookup before an exact comparison.
    glm::vec2 snapped(glm::vec2 p) const { return world.navGrid.nearestPassable(p, MoveGround); }
};

// A Ping of the seat: kind and point, no units, every other field empty.
void expectPing(const Command& c, int32_t kind, glm::vec2 point, const char* name) {
    EXPECT_EQ(c.kind, CommandKind::Ping) << name;
    EXPECT_EQ(c.seat, kSeat) << name;
    EXPECT_EQ(c.ping, kind) << name;
    // Compared exactly with the point as given, without the snapping that a group's waypoints get.
    EXPECT_EQ(c.point, point) << name;
    EXPECT_TRUE(c.units.empty()) << name;
    EXPECT_EQ(c.target, kNullEntity) << name;
    EXPECT_EQ(c.building, nullptr) << name;
    EXPECT_EQ(c.unit, nullptr) << name;
    EXPECT_EQ(c.city, -1) << name;
    EXPECT_EQ(c.formation, -1) << name;
}

// ---------------------------------------------------------------------------
// Pings
// ---------------------------------------------------------------------------

TEST(AlliedPings, WithoutALivingAllyNothingIsSentOrAnswered) {
    struct Case {
        const char* name;
        bool        allied, allyStanding;
        bool        acts;
    };
    const Case cases[] = {
        {"no ally", false, true, false},
        {"a defeated ally", true, false, false},
        {"a living ally", true, true, true},
    };
    for (const Case& c : cases) {
        Stage st(c.allied, c.allyStanding);
        st.freeTanks(5);
        st.world.pings.push_back({.seat = kAlly, .point = {500.0f, 500.0f}, .kind = 1, .tick = kNow - 10});
        // One wave launched and none announced yet, so an announcement is owed. The target is far
        // beyond 250 m from home, which leaves the ally's state as the only thing that can hold it
        // back.
        st.army.wavesLaunched  = 1;
        st.army.lastWaveTarget = {800.0f, 800.0f};
        st.update();
        // Without a living ally the update must leave its bookkeeping alone too: the wave count
        // does not catch up and the follow timer stays at 0.
        if (!c.acts) {
            EXPECT_TRUE(st.world.pendingCommands.empty()) << c.name;
            EXPECT_TRUE(st.allies.answered.empty()) << c.name;
            EXPECT_EQ(st.allies.wavesAnnounced, 0) << c.name;
            EXPECT_EQ(st.allies.nextFollowCheck, 0u) << c.name;
            continue;
        }
        // Two pings in a fixed order: first the answer of kind 2 at the ally's point, then the
        // announcement of kind 0 at the wave's target. Swapping those steps in the update would
        // fail here.
        const std::vector<Command> pings = st.pingsSent();
        ASSERT_EQ(pings.size(), 2u) << c.name;
        expectPing(pings[0], 2, {500.0f, 500.0f}, c.name);
        expectPing(pings[1], 0, {800.0f, 800.0f}, c.name);
        EXPECT_EQ(st.allies.answered, (Answered{{{kAlly, kNow - 10}, true}})) << c.name;
    }
}

// Seats outside the match's (9, -1) are asked about only through sameSide: passed over.
TEST(AlliedPings, WhichPingsAreAnswered) {
    // Ignored leaves no record at all. Refused records the ping as considered with the value false
    // and sends nothing. Answers records true, sends a ping of kind 2 and forms a group.
    enum Outcome { Ignored, Refused, Answers };
    struct Case {
        const char* name;
        int32_t     seat, kind;
        uint64_t    age;
        bool        beforeFirstWave;
        int64_t     attackedAgo;  // -1: never attacked
        Outcome     outcome;
    };
    const Case cases[] = {
        {"an ally's help call", kAlly, 1, 10, false, -1, Answers},
        {"an ally's help call before the first wave", kAlly, 1, 10, true, -1, Answers},
        {"an ally's attack call", kAlly, 0, 10, false, -1, Answers},
        {"an ally's attack call before the first wave", kAlly, 0, 10, true, -1, Refused},
        {"an ally's on my way", kAlly, 2, 10, false, -1, Ignored},
        {"a ping of an unknown kind", kAlly, 7, 10, false, -1, Ignored},
        {"a ping 600 ticks old", kAlly, 1, 600, false, -1, Answers},
        {"a ping 601 ticks old", kAlly, 1, 601, false, -1, Ignored},
        {"the seat's own ping", kSeat, 1, 10, false, -1, Ignored},
        {"an enemy's ping", kEnemy, 1, 10, false, -1, Ignored},
        {"a ping of seat 9", 9, 1, 10, false, -1, Ignored},
        {"a ping of seat -1", -1, 1, 10, false, -1, Ignored},
        {"help while attacked 1799 ticks ago", kAlly, 1, 10, false, 1799, Refused},
        {"help while attacked 1800 ticks ago", kAlly, 1, 10, false, 1800, Answers},
        {"an attack call while attacked 100 ticks ago", kAlly, 0, 10, false, 100, Refused},
    };
    for (const Case& c : cases) {
        Stage st;
        st.freeTanks(5);
        // One tick short of the first wave. A help call is still answered then, while an attack
        // call is refused.
        if (c.beforeFirstWave) st.army.firstWaveTick = kNow + 1;
        if (c.attackedAgo >= 0) st.attackedAgo(static_cast<uint64_t>(c.attackedAgo));
        const glm::vec2 point{500.0f, 500.0f};
        st.world.pings.push_back({.seat = c.seat, .point = point, .kind = c.kind, .tick = kNow - c.age});
        st.update();
        if (c.outcome == Ignored) {
            EXPECT_TRUE(st.allies.answered.empty()) << c.name;
            EXPECT_TRUE(st.world.pendingCommands.empty()) << c.name;
            continue;
        }
        const bool yes = c.outcome == Answers;
        // A record is keyed by the sender's seat and the tick of the ping, not by the tick at
        // which it was considered.
        EXPECT_EQ(st.allies.answered, (Answered{{{c.seat, kNow - c.age}, yes}})) << c.name;
        const std::vector<Command> pings = st.pingsSent();
        ASSERT_EQ(pings.size(), yes ? 1u : 0u) << c.name;
        if (yes) expectPing(pings[0], 2, point, c.name);
        EXPECT_EQ(st.army.groups.size(), yes ? 1u : 0u) << c.name;
    }
}

TEST(AlliedPings, APingIsConsideredOnceAndForgottenAfter900Ticks) {
    Stage st;
    st.freeTanks(3);  // too few to send, and no wave to redirect: refused
    st.world.pings.push_back({.seat = kAlly, .point = {500.0f, 500.0f}, .kind = 1, .tick = kNow});
    st.update();
    EXPECT_EQ(st.allies.answered, (Answered{{{kAlly, kNow}, false}}));
    EXPECT_TRUE(st.world.pendingCommands.empty());

    st.freeTanks(2);  // five free now; the ping was considered already
    // At 100 ticks old the ping is still within the 600 tick limit and five tanks are now free, so
    // only the earlier record keeps it from being answered.
    st.now(kNow + 100);
    st.update();
    EXPECT_EQ(st.allies.answered, (Answered{{{kAlly, kNow}, false}}));
    EXPECT_TRUE(st.army.groups.empty());

    st.now(kNow + 900);
    st.update();
    EXPECT_EQ(st.allies.answered.size(), 1u) << "900 ticks old is kept";
    // The record goes at 901 ticks, well after the ping itself expires at 601. Keeping records
    // longer than pings stay answerable is what prevents a second answer; with a shorter memory,
    // the five free tanks would be sent here.
    st.now(kNow + 901);
    st.update();
    EXPECT_TRUE(st.allies.answered.empty());
    EXPECT_TRUE(st.army.groups.empty()) << "by then the ping is too old to answer";
}

// ---------------------------------------------------------------------------
// Announcements and calls for help
// ---------------------------------------------------------------------------

TEST(AlliedAnnouncements, NoAnnouncementWithin250MetresOfHome) {
    struct Case {
        const char* name;
        int32_t     launched;
        glm::vec2   target;
        bool        pinged;
    };
    // Home is (100, 100), so a target at (350, 100) is exactly 250 m out and stays silent: the
    // distance must be greater than 250.
    const Case cases[] = {
        {"a wave 300 m out", 1, {400.0f, 100.0f}, true},
        {"a wave 250 m out", 1, {350.0f, 100.0f}, false},
        {"a wave 200 m out", 1, {300.0f, 100.0f}, false},
        {"no wave launched", 0, {800.0f, 800.0f}, false},
    };
    for (const Case& c : cases) {
        Stage st;
        st.army.wavesLaunched  = c.launched;
        st.army.lastWaveTarget = c.target;
        st.update();
        EXPECT_EQ(st.allies.wavesAnnounced, c.launched) << c.name << ": the count catches up all the same";
        const std::vector<Command> pings = st.pingsSent();
        ASSERT_EQ(pings.size(), c.pinged ? 1u : 0u) << c.name;
        if (c.pinged) expectPing(pings[0], 0, c.target, c.name);
        // The first ping would otherwise still be in the list and be counted again after the
        // second update.
        st.world.pendingCommands.clear();
        st.update();
        EXPECT_TRUE(st.pingsSent().empty()) << c.name << ": announced once";
    }
}

// One own tank of Cost 500 stands at the attack: more than 600 calls for help.
TEST(AlliedHelp, TheSeatCallsForHelpWhenOverrunAtMostEvery1800Ticks) {
    struct Case {
        const char* name;
        uint64_t    ago;
        float       value;
        float       tankOffset;  // metres from the attack
        bool        calls;
    };
    // With the 500 tank counted, 600 is not enough and 601 is. Once the tank stands 201 m away it
    // no longer counts, and the same 600 does call. The radius includes 200 m, and the attack must
    // be less than 150 ticks old.
    const Case cases[] = {
        {"an attack worth 601", 10, 601.0f, 0.0f, true},
        {"an attack worth 600", 10, 600.0f, 0.0f, false},
        {"an attack 149 ticks ago", 149, 601.0f, 0.0f, true},
        {"an attack 150 ticks ago", 150, 601.0f, 0.0f, false},
        {"the tank 201 m off does not count", 10, 600.0f, 201.0f, true},
        {"the tank 200 m off counts", 10, 600.0f, 200.0f, false},
    };
    const glm::vec2 where{300.0f, 300.0f};
    for (const Case& c : cases) {
        Stage st;
        st.unit(kSeat, where + glm::vec2(c.tankOffset, 0.0f));
        st.attackedAgo(c.ago, where, c.value);
        st.update();
        const std::vector<Command> pings = st.pingsSent();
        ASSERT_EQ(pings.size(), c.calls ? 1u : 0u) << c.name;
        if (!c.calls) {
            // A call that is not made must not start the 1800 tick wait, or a real emergency soon
            // after would go unreported.
            EXPECT_EQ(st.allies.nextHelpCall, 0u) << c.name;
            continue;
        }
        expectPing(pings[0], 1, where, c.name);
        EXPECT_EQ(st.allies.nextHelpCall, kNow + 1800u) << c.name;
    }

    Stage st;
    struct Step {
        uint64_t tick;
        bool     calls;
    };
    // One stage is kept across the steps so that the timer carries over. The first call at 10000
    // sets the next to 11800, so 11799 is silent and 11800 calls again.
    const Step steps[] = {{kNow, true}, {kNow + 900, false}, {kNow + 1799, false}, {kNow + 1800, true}};
    for (const Step& step : steps) {
        st.world.pendingCommands.clear();
        st.now(step.tick);
        // Each step gets an attack only 5 ticks old, since an old one would not call anyway. That
        // leaves the waiting time as the only thing that changes.
        st.perception.lastAttackTick  = static_cast<int64_t>(step.tick - 5);
        st.perception.lastAttackPos   = where;
        st.perception.lastAttackValue = 5000.0f;
        st.update();
        EXPECT_EQ(st.pingsSent().size(), step.calls ? 1u : 0u) << "tick " << step.tick;
    }
}

// ---------------------------------------------------------------------------
// Following human allies
// ---------------------------------------------------------------------------

TEST(AlliedFollow, OnlyAHumanAllysStrongAttackIsFollowed) {
    struct Case {
        const char*          name;
        std::vector<int32_t> costs;  // the ally's attack-moving units
        float                reach;  // their goals' distance from the ally's start
        bool                 attackMove;
        bool                 computerAlly;
        bool                 beforeFirstWave;
        int64_t              attackedAgo;  // -1 never
        bool                 resting;
        bool                 follows;
    };
    const std::vector<int32_t> five = {700, 700, 700, 700, 700};
    // A follow needs at least five units, worth at least 3000, bound at least 250 m out. Four
    // units at 900 are worth 3600 and still fail on number, while 600 * 4 + 599 = 2999 fails on
    // worth alone.
    const Case                 cases[] = {
        {"five worth 3500, 400 m out", five, 400.0f, true, false, false, -1, false, true},
        {"five worth 3000, 250 m out", {600, 600, 600, 600, 600}, 250.0f, true, false, false, -1, false, true},
        {"a computer ally", five, 400.0f, true, true, false, -1, false, false},
        {"four units", {900, 900, 900, 900}, 400.0f, true, false, false, -1, false, false},
        {"five worth 2999", {600, 600, 600, 600, 599}, 400.0f, true, false, false, -1, false, false},
        {"five 249 m out", five, 249.0f, true, false, false, -1, false, false},
        {"plain moves", five, 400.0f, false, false, false, -1, false, false},
        {"before the first wave", five, 400.0f, true, false, true, -1, false, false},
        {"attacked 1799 ticks ago", five, 400.0f, true, false, false, 1799, false, false},
        {"attacked 1800 ticks ago", five, 400.0f, true, false, false, 1800, false, true},
        {"resting after following", five, 400.0f, true, false, false, -1, true, false},
    };
    for (const Case& c : cases) {
        Stage st;
        st.freeTanks(5);
        if (c.computerAlly) st.world.computerPlayers.emplace_back(kAlly);
        if (c.beforeFirstWave) st.army.firstWaveTick = kNow + 1;
        if (c.attackedAgo >= 0) st.attackedAgo(static_cast<uint64_t>(c.attackedAgo));
        // The rest ends one tick after the update, so the ally is still resting when its moves are
        // looked at.
        if (c.resting) st.allies.followCooldowns[kAlly] = kNow + 1;
        // One goal `reach` east of the ally's start for them all.
        const glm::vec2 goal = st.world.starts[kAlly] + glm::vec2(c.reach, 0.0f);
        for (size_t i = 0; i < c.costs.size(); ++i) {
            // Each unit gets a definition of its own because worth is summed from Cost, and one
            // row mixes 600 with 599.
            UnitDef& def      = test::addUnit(st.s.rules, "Ally" + std::to_string(i));
            def.primaryWeapon = &st.cannon;
            def.Cost          = c.costs[i];
            // The units stand close to their own start, so the distance that decides is that of
            // their goals, not of where they are now.
            const Entity e    = st.world.createUnit(def, kAlly, {100.0f + 10.0f * float(i), 880.0f}, 0.0f);
            st.world.registry.emplace<MoveOrder>(e, MoveOrder{.goal = goal, .attackMove = uint8_t(c.attackMove)});
        }
        st.update();
        // The timer moves on whether or not an attack is followed, so a rejected one is not looked
        // at again on the next update.
        EXPECT_EQ(st.allies.nextFollowCheck, kNow + 450u) << c.name;
        const std::vector<Command> pings = st.pingsSent();
        if (!c.follows) {
            EXPECT_TRUE(pings.empty()) << c.name;
            EXPECT_TRUE(st.army.groups.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(pings.size(), 1u) << c.name;
        expectPing(pings[0], 2, goal, c.name);
        ASSERT_EQ(st.army.groups.size(), 1u) << c.name;
        // Five tanks are free but four go: one stays home, as when four free tanks send three in
        // the join test.
        EXPECT_EQ(st.army.groups[0].members.size(), 4u) << c.name;
        EXPECT_EQ(st.allies.followCooldowns, (std::map<int32_t, uint64_t>{{kAlly, kNow + 3600u}})) << c.name;
    }
}

TEST(AlliedFollow, TheAlliesMovesAreLookedAtEvery450Ticks) {
    Stage st;
    struct Step {
        uint64_t tick;
        uint64_t next;
    };
    // The timer starts at 0, so the first update looks at once. At kNow + 449 it is left as it
    // was; at kNow + 450 it moves on by another 450.
    const Step steps[] = {{kNow, kNow + 450}, {kNow + 449, kNow + 450}, {kNow + 450, kNow + 900}};
    for (const Step& step : steps) {
        st.now(step.tick);
        st.update();
        EXPECT_EQ(st.allies.nextFollowCheck, step.next) << "tick " << step.tick;
    }
}

// ---------------------------------------------------------------------------
// Joining an attack
// ---------------------------------------------------------------------------

TEST(AlliedJoin, FourFreeUnitsSendThreeAndThreeRedirectAWave) {
    // AlreadyBound returns true like the two that act, but changes nothing; No returns false and
    // changes nothing either.
    enum Outcome { NewGroup, Redirected, AlreadyBound, No };
    struct Case {
        const char* name;
        int32_t     free;
        bool        wave;       // a wave of one tank at (300, 300)
        glm::vec2   waveGoal;   // its last waypoint
        int32_t     waveState;
        glm::vec2   point;
        Outcome     outcome;
    };
    const glm::vec2 far{700.0f, 700.0f};
    // In the detour row the wave at (300, 300) is about 71 m from its own goal but about 632 m
    // from the new point. In the last row the goal is 50 m from the point, so the five free tanks
    // are left at home as well.
    const Case      cases[] = {
        {"four free: three go, the farthest stays", 4, false, far, 0, {400.0f, 400.0f}, NewGroup},
        {"four free beside a wave: a new group", 4, true, far, 0, {400.0f, 400.0f}, NewGroup},
        {"three free redirect a wave", 3, true, far, 0, {400.0f, 400.0f}, Redirected},
        {"three free and a withdrawing wave", 3, true, far, 1, {400.0f, 400.0f}, No},
        {"three free and a wave the detour would take too far", 3, true, {350.0f, 350.0f}, 0, {100.0f, 900.0f}, No},
        {"three free and no wave", 3, false, far, 0, {400.0f, 400.0f}, No},
        {"a wave bound within 150 m already", 5, true, far, 0, {650.0f, 700.0f}, AlreadyBound},
    };
    for (const Case& c : cases) {
        Stage               st;
        std::vector<Entity> free = st.freeTanks(c.free);
        if (c.wave) {
            TaskGroup* wave = st.army.formGroup(st.context, GroupKind::Wave, {st.unit(kSeat, {300.0f, 300.0f})},
                                                {c.waveGoal});
            wave->state     = c.waveState;
        }
        // Drops whatever forming the wave queued, so that the orders checked below come from
        // joinAttack alone.
        st.world.pendingCommands.clear();
        // A copy, not a reference, so the waypoints and deadlines from before the call remain for
        // comparison.
        const std::vector<TaskGroup> before = st.army.groups;
        const glm::vec2              g      = st.snapped(c.point);

        const bool joined = st.army.joinAttack(st.context, st.perception, c.point, true);
        EXPECT_EQ(joined, c.outcome != No) << c.name;
        switch (c.outcome) {
        case NewGroup: {
            // An ASSERT leaves the whole test, not just this row; it guards the access to the last
            // group below.
            ASSERT_EQ(st.army.groups.size(), before.size() + 1) << c.name;
            const TaskGroup& group = st.army.groups.back();
            EXPECT_EQ(group.kind, GroupKind::Wave) << c.name;
            // Nearest the point first; the farthest, made first at (150, 150), stays home.
            EXPECT_EQ(group.members, (std::vector<Entity>{free[3], free[2], free[1]})) << c.name;
            EXPECT_EQ(group.waypoints, std::vector<glm::vec2>{g}) << c.name;
            EXPECT_EQ(st.army.groupOf.count(free[0]), 0u) << c.name;
            break;
        }
        case Redirected: {
            ASSERT_EQ(st.army.groups.size(), 1u) << c.name;
            const TaskGroup& wave      = st.army.groups[0];
            const double     distance  = double(glm::length(g - glm::vec2(300.0f, 300.0f)));
            // Repeats the deadline formula, including the cut to whole ticks: for 141.4 m it gives
            // (35.36 + 20) * 30, which is 1660 ticks after kNow. It must change together with the
            // army's own calculation.
            const uint64_t   allowance = static_cast<uint64_t>((0.25 * distance + 20.0) * 30.0);
            EXPECT_EQ(wave.waypoints, std::vector<glm::vec2>{g}) << c.name;
            EXPECT_EQ(wave.arrivalDeadline, kNow + allowance) << c.name;
            ASSERT_EQ(st.world.pendingCommands.size(), 1u) << c.name;
            const Command& order = st.world.pendingCommands[0];
            EXPECT_EQ(order.kind, CommandKind::AttackMove) << c.name;
            EXPECT_EQ(order.units, wave.members) << c.name;
            EXPECT_EQ(order.point, g) << c.name;
            break;
        }
        case AlreadyBound:
        case No:
            EXPECT_TRUE(st.world.pendingCommands.empty()) << c.name;
            ASSERT_EQ(st.army.groups.size(), before.size()) << c.name;
            // A refused or needless join must not touch running groups; a shifted deadline would
            // change a wave's behaviour even with its waypoints intact.
            for (size_t i = 0; i < before.size(); ++i) {
                EXPECT_EQ(st.army.groups[i].waypoints, before[i].waypoints) << c.name;
                EXPECT_EQ(st.army.groups[i].arrivalDeadline, before[i].arrivalDeadline) << c.name;
            }
            break;
        }
    }
}

TEST(AlliedJoin, AnAttackCallIsJoinedByARoute) {
    Stage st;
    st.freeTanks(5);
    st.world.pings.push_back({.seat = kAlly, .point = {600.0f, 500.0f}, .kind = 0, .tick = kNow});
    st.update();
    ASSERT_EQ(st.army.groups.size(), 1u);
    const TaskGroup& group = st.army.groups[0];
    EXPECT_EQ(group.members.size(), 4u);
    ASSERT_FALSE(group.waypoints.empty());
    // Only the last waypoint is fixed, because a route may pass through other points first. The
    // direct joins above expect the target as the single waypoint.
    EXPECT_EQ(group.waypoints.back(), st.snapped({600.0f, 500.0f}));
}

}  // namespace bkn::allied_test
