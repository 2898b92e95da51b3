/*
 * Checks how engineers rebuild a fallen bridge or wire a standing one, how long that takes, and
 * how commands hand out these jobs. A fresh scene with one bridge serves each case; the job is
 * written straight into a Builder or given by a command, and the steps are then run by hand. The
 * work step adds to the bridge's workProgress and, when a job completes, queues the bridge's index
 * in fallen or reopened. updateBridges later empties these queues and changes the bridge itself,
 * so the tests can look at the state between the two steps.
 */
#include "sim/match_world.h"

#include "data/unit_def.h"
#include "data/weapon_def.h"
#include "sim_fixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <vector>

#include <glm/geometric.hpp>

namespace bkn {
namespace {

// A 40 m bridge at 3 m on flat ground, along z = 64 from x = 40 to 80: its
// engineers' ends lie at (34, 64) and (86, 64). Engineers and a tank of seat 0.
struct WorkScene {
    // Must stay the first member: the references below are bound through it, in the order of
    // declaration.
    test::SimWorld sw;
    MatchWorld&    w = *sw.world;
    Registry&      r = w.registry;
    UnitDef&       engineer = test::addUnit(sw.rules, "Engineer");
    UnitDef&       tank     = test::addUnit(sw.rules, "Tank");

    explicit WorkScene(RoadKind kind = RoadKind::Country, bool fixed = false) {
        engineer.Builder = true;
        WeaponDef& gun   = sw.rules.weapons.findOrAdd("Cannon");
        gun.hitsJets     = false;
        tank.primaryWeapon = &gun;
        RoadPath road;
        road.kind   = kind;
        road.fixed  = fixed;
        road.points = {{0.0f, 64.0f}, {120.0f, 64.0f}};
        road.spans  = {{.from = 40.0f, .to = 80.0f, .deckFrom = 3.0f, .deckTo = 3.0f, .level = true}};
        w.roads     = {road};
        // The decks go into the terrain first, since the navigation grid is built from it.
        // buildBridges also makes the BridgeState, so state() and bridge() can be called only
        // after it.
        w.terrain.layRoadDecks(w.roads);
        w.navGrid.build(w.terrain, {});
        w.buildBridges();
    }
    BridgeState& state() { return r.ctx().get<BridgeState>(); }
    Bridge&      bridge() { return state().bridges[0]; }
    // Drops the bridge through the queue, as a finished wiring job would, so that updateBridges
    // also leaves fallen empty. ticksToFinish relies on that: an index still in the queue would
    // make it return 1 at once.
    void         bringDown() {
        state().fallen.push_back(0);
        w.updateBridges();
    }
    // Writes the job without a command and without checking the index, so a case can also give one
    // that names no bridge.
    Entity engineerAt(glm::vec2 at, int32_t bridgeIndex, bool wire) {
        const Entity e              = w.createUnit(engineer, 0, at, 0.0f);
        r.get<Builder>(e).bridge     = bridgeIndex;
        r.get<Builder>(e).wireBridge = wire ? 1 : 0;
        return e;
    }
    // Work steps of one tick until the job completes; -1 when it has not after `limit`.
    int32_t ticksToFinish(int32_t limit) {
        for (int32_t tick = 1; tick <= limit; ++tick) {
            w.updateBridgeWork(kTickSeconds);
            // updateBridges does not run in this loop, so the finished index stays in its queue
            // for the caller to check.
            if (!state().fallen.empty() || !state().reopened.empty()) return tick;
        }
        return -1;
    }
};

// The times rest on 30 ticks a second: 45 s are 1350 ticks and 12 s are 360. Engineers add equal
// shares, so two rebuild in 675 ticks and three in 450. The one tick of slack allows for rounding
// where these small float shares are summed up.
TEST(BridgeWork, EngineersRebuildAndWireInTheRulesTimesAndAddUp) {
    struct Case {
        const char* name;
        int32_t     engineers;
        bool        wire;
        int32_t     ticks;  // to within one
    };
    const Case cases[] = {
        {"one engineer rebuilds in 45 s", 1, false, 1350},
        {"two rebuild in half that", 2, false, 675},
        {"three in a third", 3, false, 450},
        {"one engineer wires in 12 s", 1, true, 360},
        {"two wire in 6 s", 2, true, 180},
    };
    for (const Case& c : cases) {
        WorkScene sc;
        // Rebuilding needs a fallen bridge, wiring a standing one; with the wrong state the job
        // would be dropped at the first step.
        if (!c.wire) sc.bringDown();
        std::vector<Entity> crew;
        // The crew stands at z = 60, 63 and 66, at most 4.5 m from the end at (34, 64), so it
        // works from the first tick without walking.
        for (int32_t i = 0; i < c.engineers; ++i)
            crew.push_back(sc.engineerAt({36.0f, 60.0f + 3.0f * static_cast<float>(i)}, 0, c.wire));
        const int32_t ticks = sc.ticksToFinish(2000);
        EXPECT_LE(std::abs(ticks - c.ticks), 1) << c.name << ": " << ticks;
        // The index is queued once, although several engineers finish the job on the same tick.
        EXPECT_EQ(sc.state().fallen, c.wire ? std::vector<int32_t>{0} : std::vector<int32_t>{}) << c.name;
        EXPECT_EQ(sc.state().reopened, c.wire ? std::vector<int32_t>{} : std::vector<int32_t>{0}) << c.name;
        EXPECT_EQ(sc.bridge().workProgress, 0.0f) << c.name;
        if (c.wire) {
            // Wiring takes the hit points to 0 in the work step itself, before updateBridges has
            // run.
            EXPECT_EQ(sc.bridge().hitPoints, 0.0f) << c.name;
        }
        for (const Entity e : crew) {
            // The finished job is cleared for the whole crew, but working still reads 1 for the
            // tick in which the last of it was done.
            EXPECT_EQ(sc.r.get<Builder>(e).bridge, -1) << c.name;
            EXPECT_EQ(sc.r.get<Builder>(e).working, 1) << c.name;
        }
        // The bridge update carries out what the engineers finished.
        sc.w.updateBridges();
        EXPECT_EQ(sc.bridge().down, c.wire) << c.name;
    }
}

// From (10, 10) the ends are about 59 m and 93 m away, so the goal is (34, 64). From (60, 110)
// both are equally far and the first wins. At (90, 70) the second end is about 7 m away, so the
// engineer works at once and loses its move order and path.
TEST(BridgeWork, AnEngineerFarFromTheNearerEndIsSentThereAndWorksOnlyWithin14M) {
    struct Case {
        const char* name;
        glm::vec2   at;
        bool        ordered;  // already has a move order elsewhere
        bool        works;
        glm::vec2   goal;     // of its move order
    };
    const Case cases[] = {
        {"far before the bridge: to its first end", {10.0f, 10.0f}, false, false, {34.0f, 64.0f}},
        {"far past it: to its second end", {120.0f, 60.0f}, false, false, {86.0f, 64.0f}},
        {"as far from both ends: to the first", {60.0f, 110.0f}, false, false, {34.0f, 64.0f}},
        {"on its way elsewhere: the order is kept", {10.0f, 10.0f}, true, false, {4.0f, 120.0f}},
        {"13 m from an end: at work", {34.0f, 77.0f}, false, true, {}},
        {"at work with an order: the order ends", {90.0f, 70.0f}, true, true, {}},
    };
    for (const Case& c : cases) {
        WorkScene    sc;
        const Entity e = sc.engineerAt(c.at, 0, true);
        if (c.ordered) {
            sc.r.emplace<MoveOrder>(e, MoveOrder{.goal = {4.0f, 120.0f}});
            sc.r.emplace<Path>(e, Path{.points = {{4.0f, 120.0f}}, .goal = {4.0f, 120.0f}});
        }
        sc.w.updateBridgeWork(kTickSeconds);
        EXPECT_EQ(sc.r.get<Builder>(e).bridge, 0) << c.name;
        EXPECT_EQ(sc.r.get<Builder>(e).working, c.works ? 1 : 0) << c.name;
        // An engineer out of reach keeps its job but adds nothing to the bridge.
        EXPECT_EQ(sc.bridge().workProgress > 0.0f, c.works) << c.name;
        const MoveOrder* move = sc.r.tryGet<MoveOrder>(e);
        ASSERT_EQ(move != nullptr, !c.works) << c.name;
        if (c.works) {
            EXPECT_FALSE(sc.r.allOf<Path>(e)) << c.name;
            continue;
        }
        EXPECT_LT(glm::distance(move->goal, c.goal), 2.0f) << c.name << ": " << move->goal.x << " " << move->goal.y;
    }
}

// A rebuild is kept while the bridge is down; wiring is kept while it stands and can be destroyed,
// which rules out railways and Fixed roads. A job that does not fit, or an index outside the list,
// sets the Builder's bridge to -1 within one step.
TEST(BridgeWork, AJobThatNoLongerFitsItsBridgeIsDropped) {
    struct Case {
        const char* name;
        RoadKind    kind;
        bool        fixed;
        bool        down;
        int32_t     index;
        bool        wire;
        bool        kept;
    };
    const Case cases[] = {
        {"rebuilding a fallen bridge", RoadKind::Country, false, true, 0, false, true},
        {"wiring a standing bridge", RoadKind::Country, false, false, 0, true, true},
        {"rebuilding a standing bridge", RoadKind::Country, false, false, 0, false, false},
        {"wiring a fallen bridge", RoadKind::Country, false, true, 0, true, false},
        {"wiring a railway bridge", RoadKind::Rail, false, false, 0, true, false},
        {"wiring a Fixed road's bridge", RoadKind::Country, true, false, 0, true, false},
        {"an index past the list", RoadKind::Country, false, true, 1, false, false},
        {"an index far past it", RoadKind::Country, false, true, 1 << 30, true, false},
    };
    for (const Case& c : cases) {
        WorkScene sc(c.kind, c.fixed);
        if (c.down) sc.bringDown();
        // One engineer would be sent walking and the other, 2 m from its end, would start work. A
        // dropped job must cause neither.
        const Entity far  = sc.engineerAt({10.0f, 10.0f}, c.index, c.wire);
        const Entity near = sc.engineerAt({36.0f, 64.0f}, c.index, c.wire);
        sc.w.updateBridgeWork(kTickSeconds);
        for (const Entity e : {far, near}) EXPECT_EQ(sc.r.get<Builder>(e).bridge, c.kept ? c.index : -1) << c.name;
        EXPECT_EQ(sc.r.allOf<MoveOrder>(far), c.kept) << c.name;
        EXPECT_EQ(sc.r.get<Builder>(near).working, c.kept ? 1 : 0) << c.name;
        EXPECT_EQ(sc.bridge().workProgress > 0.0f, c.kept) << c.name;
    }
}

TEST(BridgeWork, ABridgeReopenedFirstEndsTheRebuildAtTheNextStep) {
    WorkScene sc;
    sc.bringDown();
    const Entity a = sc.engineerAt({36.0f, 62.0f}, 0, false);
    const Entity b = sc.engineerAt({84.0f, 66.0f}, 0, false);
    for (int32_t i = 0; i < 300; ++i) sc.w.updateBridgeWork(kTickSeconds);
    // Two engineers for 300 ticks give 600 of the 1350 engineer ticks a rebuild takes, about 0.44:
    // well under way but not finished.
    ASSERT_GT(sc.bridge().workProgress, 0.4f);
    sc.state().reopened.push_back(0);
    sc.w.updateBridges();
    ASSERT_FALSE(sc.bridge().down);
    EXPECT_EQ(sc.bridge().workProgress, 0.0f);
    EXPECT_EQ(sc.r.get<Builder>(a).bridge, 0) << "cleared by the work step, not the update";

    sc.w.updateBridgeWork(kTickSeconds);
    EXPECT_EQ(sc.r.get<Builder>(a).bridge, -1);
    EXPECT_EQ(sc.r.get<Builder>(b).bridge, -1);
    EXPECT_EQ(sc.bridge().workProgress, 0.0f);
    // The work step ends the outdated job without queueing the bridge a second time.
    EXPECT_TRUE(sc.state().reopened.empty());
    EXPECT_TRUE(sc.state().fallen.empty());
}

// Progress adds up over many steps, so a single NaN would stay in it and an infinite step would
// finish the job at once. Such steps add nothing, and the engineer keeps its job for the next
// proper one.
TEST(BridgeWork, AStepOfNoSensibleLengthDoesNoWork) {
    struct Case {
        const char* name;
        float       dt;
    };
    const Case cases[] = {
        {"NaN", std::numeric_limits<float>::quiet_NaN()},
        {"infinite", std::numeric_limits<float>::infinity()},
        {"backwards", -1.0f},
    };
    for (const Case& c : cases) {
        WorkScene    sc;
        const Entity e = sc.engineerAt({36.0f, 64.0f}, 0, true);
        sc.w.updateBridgeWork(c.dt);
        EXPECT_EQ(sc.bridge().workProgress, 0.0f) << c.name;
        EXPECT_EQ(sc.r.get<Builder>(e).bridge, 0) << c.name;
        EXPECT_TRUE(sc.state().fallen.empty()) << c.name;
    }
}

// ---------------------------------------------------------------------------
// Commands naming a bridge
// ---------------------------------------------------------------------------

TEST(BridgeWork, AttackAndRepairOnABridgeGiveItsEngineersTheirJobs) {
    struct Case {
        const char* name;
        RoadKind    kind;
        bool        fixed;
        CommandKind command;
        bool        down;
        bool        proxy;     // the tank attacks the bridge's proxy
        bool        jobLasts;  // past the next work step
        bool        wire;
    };
    const Case cases[] = {
        {"Attack on a country bridge: wiring", RoadKind::Country, false, CommandKind::Attack, false, true, true, true},
        {"Repair on a fallen bridge: rebuilding", RoadKind::Country, false, CommandKind::Repair, true, false, true,
         false},
        {"Attack on a railway bridge", RoadKind::Rail, false, CommandKind::Attack, false, false, false, true},
        {"Attack on a Fixed road's bridge", RoadKind::Country, true, CommandKind::Attack, false, false, false, true},
        {"Repair on a standing bridge", RoadKind::Country, false, CommandKind::Repair, false, false, false, false},
    };
    for (const Case& c : cases) {
        WorkScene sc(c.kind, c.fixed);
        if (c.down) sc.bringDown();
        const Entity engineer = sc.w.createUnit(sc.engineer, 0, {10.0f, 10.0f}, 0.0f);
        const Entity tank     = sc.w.createUnit(sc.tank, 0, {14.0f, 10.0f}, 0.0f);
        Command      cmd;
        cmd.kind   = c.command;
        cmd.seat   = 0;
        cmd.units  = {engineer, tank};
        cmd.bridge = 0;
        sc.w.pendingCommands.push_back(cmd);
        sc.w.executeCommands();

        const Builder& job = sc.r.get<Builder>(engineer);
        EXPECT_EQ(job.bridge, 0) << c.name;
        EXPECT_EQ(job.wireBridge, c.wire ? 1 : 0) << c.name;
        const AttackOrder* attack = sc.r.tryGet<AttackOrder>(tank);
        EXPECT_EQ(attack != nullptr, c.proxy) << c.name;
        if (attack) {
            EXPECT_TRUE(sc.r.allOf<BridgeTarget>(attack->target)) << c.name;
        }
        // A refused attack must not leave a proxy behind.
        EXPECT_EQ(sc.r.view<BridgeTarget>().entities().size(), c.proxy ? 1u : 0u) << c.name;

        sc.w.updateBridgeWork(kTickSeconds);
        EXPECT_EQ(sc.r.get<Builder>(engineer).bridge, c.jobLasts ? 0 : -1) << c.name;
        // The engineer is about 59 m from the nearer end and cannot work yet, so a job that lasts
        // shows as a move order.
        EXPECT_EQ(sc.r.allOf<MoveOrder>(engineer), c.jobLasts) << c.name << ": sent to the bridge";
    }
}

}  // namespace
}  // namespace bkn
