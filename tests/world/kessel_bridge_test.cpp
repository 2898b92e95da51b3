// Kessel's bridges in the match: the Steel bridge of its country road falls,
// takes what drives on it, leaves the terrain and the navigation grid, drops
// the paths that crossed it and comes back as it was; engineers wire and
// rebuild it in the rules' times; the railway's bridge stands whatever happens.

#include "sim/match_world.h"
#include "world/world_build.h"

#include "data/rules.h"
#include "data/unit_def.h"
#include "sim/group_move.h"
#include "world_test_support.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace bkn {
namespace {

// These are matched against Bridge::road and are not positions in the list of bridges; bridgeOf
// turns one into such an index.
constexpr int32_t kKesselRoad = 0;  // Country Steel, over the river
constexpr int32_t kKesselRail = 1;  // Rail, its bridge level at 6 m

// Builds a whole two-player match on the shipped Kessel map and hands out the world, its registry
// and its bridge state by reference, so tests write to the same lists the world reads.
class KesselMatch {
public:
    // A missing map ends the constructor early with both unit pointers still null, so ready()
    // reports false. It uses EXPECT because the ASSERT macros return from the function and cannot
    // be used in a constructor.
    KesselMatch() : world_(std::make_unique<MatchWorld>(test::shippedRules())) {
        const MapDef* map = test::shippedRules().findMap("Kessel");
        EXPECT_NE(map, nullptr);
        if (!map) return;
        world_->playerCount = 2;
        buildMatchWorld(*world_, map->seed, false, map->widthCells, map);
        tank_     = test::shippedRules().units.find("T72B");
        engineer_ = test::shippedRules().units.find("EngineerTruck");
    }

    // Every test asserts this first: tank() and engineer() dereference their pointers unchecked,
    // and roadBridge() would otherwise pass -1 to bridgeAt.
    bool ready() const {
        return tank_ && engineer_ && world_->registry.ctx().contains<BridgeState>() && bridgeOf(kKesselRoad) >= 0;
    }
    MatchWorld&    world() { return *world_; }
    Registry&      registry() { return world_->registry; }
    BridgeState&   state() { return world_->registry.ctx().get<BridgeState>(); }
    const UnitDef& tank() const { return *tank_; }
    const UnitDef& engineer() const { return *engineer_; }

    // The first bridge of the road, -1 none.
    int32_t bridgeOf(int32_t road) const {
        const BridgeState* s = world_->registry.ctx().find<BridgeState>();
        if (!s) return -1;
        for (size_t i = 0; i < s->bridges.size(); ++i)
            if (s->bridges[i].road == road) return static_cast<int32_t>(i);
        return -1;
    }
    Bridge& roadBridge() { return state().bridgeAt(bridgeOf(kKesselRoad)); }

    // One tick with the command queued before it.
    void tickWith(const Command& command) {
        world_->pendingCommands.push_back(command);
        world_->tick(kTickSeconds);
    }

private:
    std::unique_ptr<MatchWorld> world_;
    const UnitDef*              tank_     = nullptr;
    const UnitDef*              engineer_ = nullptr;
};

// What re-classifying the cells under a deck changes.
std::vector<uint8_t> kesselBlocked(const NavGrid& grid) {
    // Flattens both masks of every movement class in a fixed order, so two snapshots of one grid
    // compare with a single ==. terrainBlocked is not included; the fall test compares that field
    // by itself.
    std::vector<uint8_t> all;
    for (const NavClassGrid& g : grid.classes) {
        all.insert(all.end(), g.blocked.begin(), g.blocked.end());
        all.insert(all.end(), g.clearanceBlocked.begin(), g.clearanceBlocked.end());
    }
    return all;
}

TEST(KesselBridge, TheCountryRoadsSteelBridgeCanFallAndTheRailwaysCannot) {
    KesselMatch k;
    ASSERT_TRUE(k.ready());
    struct Case {
        const char* name;
        int32_t     road;
        float       hitPoints;
        bool        indestructible;
    };
    const Case cases[] = {
        {"the country road's Steel bridge", kKesselRoad, 1000.0f, false},
        {"the railway's bridge", kKesselRail, 1000.0f, true},
    };
    for (const Case& c : cases) {
        const int32_t index = k.bridgeOf(c.road);
        ASSERT_GE(index, 0) << c.name;
        const Bridge& b = k.state().bridgeAt(index);
        EXPECT_EQ(b.maxHitPoints, c.hitPoints) << c.name;
        EXPECT_EQ(b.indestructible, c.indestructible) << c.name;
        EXPECT_EQ(k.world().bridgeTargetFor(index) != kNullEntity, !c.indestructible) << c.name;
    }
}

// Puts the index in the state's lists and calls updateBridges directly, without a tick, so each
// change seen afterwards comes from that one step and not from movement or combat.
TEST(KesselBridge, AFallKillsTheTankOnTheDeckAndLeavesTheTerrainAndGrid) {
    KesselMatch k;
    ASSERT_TRUE(k.ready());
    MatchWorld&                  w     = k.world();
    Registry&                    r     = k.registry();
    const int32_t                index = k.bridgeOf(kKesselRoad);
    const std::vector<glm::vec3> deck  = k.roadBridge().deck;
    const glm::vec3              mid   = deck[deck.size() / 2];

    // A deck point over the river, where the ground lies deepest.
    glm::vec3 wet = deck.front();
    for (const glm::vec3& p : deck)
        if (w.terrain.groundHeightAt(p.x, p.z) < w.terrain.groundHeightAt(wet.x, wet.z)) wet = p;
    // These two conditions give the later checks their meaning: the ground here is under water,
    // yet ground units may pass because of the deck. Once the deck goes, the same spot must turn
    // blocked.
    ASSERT_GT(w.terrain.waterLevelAt(wet.x, wet.z), w.terrain.groundHeightAt(wet.x, wet.z));
    ASSERT_FALSE(w.navGrid.blockedAt({wet.x, wet.z}, MoveGround));

    const Entity onDeck = w.createUnit(k.tank(), 0, {mid.x, mid.z}, 0.0f);
    // The tank has to stand at deck height; at ground height it would be under the bridge, and the
    // fall is expected to spare whatever is there.
    ASSERT_NEAR(r.get<Transform>(onDeck).y, mid.y, 0.5f);
    const Entity atHome = w.createUnit(k.tank(), 0, {384.0f, 160.0f}, 0.0f);
    // A unit wading under the deck and a structure on it, as a mission might place them.
    const Entity wading = r.create();
    // Placed by hand half a metre above the river bed beside the wet point, so it lies under the
    // deck in plan but not at its height, and must keep its 100 hit points.
    r.emplace<Transform>(wading, wet.x + 1.0f, w.terrain.groundHeightAt(wet.x + 1.0f, wet.z) + 0.5f, wet.z, 0.0f);
    r.emplace<Health>(wading, 100.0f, 100.0f);
    r.emplace<Unit>(wading);
    const Entity built = r.create();
    // At deck height but tagged Building and not Unit: standing on the deck alone must not cost it
    // health.
    r.emplace<Transform>(built, mid.x, mid.y, mid.z - 4.0f, 0.0f);
    r.emplace<Health>(built, 100.0f, 100.0f);
    r.emplace<Building>(built);

    // Snapshots of the standing bridge, taken before the fall, against which the reopened state is
    // compared for exact equality.
    const std::vector<float>   surface = w.terrain.surfaceHeights;
    const std::vector<uint8_t> blocked = kesselBlocked(w.navGrid);
    // The same bridge is listed twice, and the single event expected below shows that a repeated
    // entry brings it down only once.
    k.state().fallen = {index, index};
    w.updateBridges();

    EXPECT_EQ(r.get<Health>(onDeck).hp, 0.0f);
    EXPECT_GT(r.get<Health>(atHome).hp, 0.0f);
    EXPECT_EQ(r.get<Health>(wading).hp, 100.0f);
    EXPECT_EQ(r.get<Health>(built).hp, 100.0f);
    ASSERT_EQ(w.events.size(), 1u);
    EXPECT_EQ(w.events[0].kind, EventBridgeDown);
    EXPECT_EQ(w.events[0].subject, index);
    EXPECT_EQ(w.events[0].position, mid);

    for (const glm::vec3& p : deck)
        EXPECT_FLOAT_EQ(w.terrain.heightAt(p.x, p.z), w.terrain.groundHeightAt(p.x, p.z)) << p.z;
    EXPECT_TRUE(w.navGrid.blockedAt({wet.x, wet.z}, MoveGround));
    // The cells re-classified round the deck are those a whole new grid would give.
    NavGrid fresh;
    fresh.build(w.terrain, w.navGrid.settings);
    // The window reaches 30 m past both deck ends. The loops count upwards from front to back, so
    // they depend on the deck's points not running towards smaller x or z.
    const NavCell lo = w.navGrid.cellOf({deck.front().x - 30.0f, deck.front().z - 30.0f});
    const NavCell hi = w.navGrid.cellOf({deck.back().x + 30.0f, deck.back().z + 30.0f});
    int32_t       differing = 0;
    for (int32_t row = lo.row; row <= hi.row; ++row)
        for (int32_t col = lo.col; col <= hi.col; ++col)
            for (int32_t m = 0; m < kMoveClassCount; ++m) {
                const std::vector<uint8_t>& now  = w.navGrid.classes[m].terrainBlocked;
                const std::vector<uint8_t>& anew = fresh.classes[m].terrainBlocked;
                const size_t i = static_cast<size_t>(row) * static_cast<size_t>(w.navGrid.width) +
                                 static_cast<size_t>(col);
                ASSERT_EQ(now.size(), anew.size());
                // Adds 1 for each cell where the two grids disagree; an index past the end of the
                // grid is skipped. The size check just above lets one bound serve both vectors.
                if (i < now.size()) differing += now[i] != anew[i];
            }
    EXPECT_EQ(differing, 0);

    k.state().reopened = {index};
    w.updateBridges();
    // Exact equality over the whole map: neither a rounding error left from taking the deck away
    // and restoring it nor a change elsewhere is tolerated.
    EXPECT_EQ(w.terrain.surfaceHeights, surface);
    EXPECT_EQ(kesselBlocked(w.navGrid), blocked);
    EXPECT_FALSE(w.navGrid.blockedAt({wet.x, wet.z}, MoveGround));
    ASSERT_EQ(w.events.size(), 2u);
    EXPECT_EQ(w.events[1].kind, EventBridgeOpen);
}

// Tanks moving on their own when the bridge falls: a path over the deck has
// its one waypoint far beyond it.
TEST(KesselBridge, TanksWhosePathsCrossedTheFallenBridgePlanAgainAndOthersKeepTheirs) {
    struct Case {
        const char* name;
        glm::vec2   from, to;
        bool        dropped;
    };
    // The first two trips cross the deck or end at its south end; the last two stay on one bank
    // and act as the controls.
    const Case cases[] = {
        {"over the bridge to the north base", {384.0f, 400.0f}, {384.0f, 760.0f}, true},
        {"up the road to its south end", {384.0f, 300.0f}, {384.0f, 415.0f}, true},
        {"across the south base", {384.0f, 160.0f}, {300.0f, 160.0f}, false},
        {"across the north bank", {384.0f, 720.0f}, {300.0f, 720.0f}, false},
    };
    KesselMatch k;
    ASSERT_TRUE(k.ready());
    MatchWorld&         w = k.world();
    Registry&           r = k.registry();
    std::vector<Entity> tanks;
    for (const Case& c : cases) {
        const Entity tank    = w.createUnit(k.tank(), 0, c.from, 0.0f);
        const Entity alone[] = {tank};
        issueGroupMove(r, w.navGrid, alone, c.to, false, FormationKind::Block);
        ASSERT_TRUE(r.allOf<Path>(tank)) << c.name;
        tanks.push_back(tank);
    }
    std::vector<std::vector<glm::vec2>> before;
    for (const Entity e : tanks) before.push_back(r.get<Path>(e).points);

    k.state().fallen.push_back(k.bridgeOf(kKesselRoad));
    w.updateBridges();
    for (size_t i = 0; i < tanks.size(); ++i) {
        // Checked before any tick, since the next movement phase plans again and would hide the
        // drop. The MoveOrder must survive, so that the tank is still under orders.
        EXPECT_EQ(r.allOf<Path>(tanks[i]), !cases[i].dropped) << cases[i].name;
        EXPECT_TRUE(r.allOf<MoveOrder>(tanks[i])) << cases[i].name;
        if (!cases[i].dropped && r.allOf<Path>(tanks[i])) {
            EXPECT_EQ(r.get<Path>(tanks[i]).points, before[i]) << cases[i].name;
        }
    }
    // The next movement phase plans the dropped ones again.
    w.tick(kTickSeconds);
    for (size_t i = 0; i < tanks.size(); ++i) EXPECT_TRUE(r.allOf<Path>(tanks[i])) << cases[i].name;
}

// Engineers put to work by commands near the south end, counted in ticks from
// the command's tick until the bridge update carries out their work.
TEST(KesselBridge, EngineersWireAndRebuildTheBridgeInTheRulesTimes) {
    struct Case {
        const char* name;
        CommandKind command;
        int32_t     engineers;
        int32_t     ticks;  // to within one
    };
    // At 30 ticks a second, 12 s is 360 ticks and 45 s is 1350; two engineers share the work, so
    // 1350 / 2 = 675.
    const Case cases[] = {
        {"one engineer wires it in 12 s", CommandKind::Attack, 1, 360},
        {"one engineer rebuilds it in 45 s", CommandKind::Repair, 1, 1350},
        {"two rebuild it in half that", CommandKind::Repair, 2, 675},
    };
    for (const Case& c : cases) {
        KesselMatch k;
        ASSERT_TRUE(k.ready()) << c.name;
        MatchWorld&   w      = k.world();
        const int32_t index  = k.bridgeOf(kKesselRoad);
        const bool    rebuild = c.command == CommandKind::Repair;
        // Rebuilding starts from a fallen bridge, wiring from a standing one. In both cases down
        // equals rebuild at the start and flips when the work is done, which is what the loop
        // waits for.
        if (rebuild) {
            k.state().fallen.push_back(index);
            w.updateBridges();
        }
        Command cmd;
        cmd.kind   = c.command;
        cmd.seat   = 0;
        cmd.bridge = index;
        // endA is a plan point, so its y is the world's z. The engineers start 6 m below it in z,
        // at x - 4 for the first and x + 4 for the second.
        const glm::vec2 end = k.roadBridge().endA;
        for (int32_t i = 0; i < c.engineers; ++i)
            cmd.units.push_back(
                w.createUnit(k.engineer(), 0, {end.x - 4.0f + 8.0f * static_cast<float>(i), end.y - 6.0f}, 0.0f));
        k.tickWith(cmd);
        for (const Entity e : cmd.units) {
            EXPECT_EQ(k.registry().get<Builder>(e).bridge, index) << c.name;
            EXPECT_EQ(k.registry().get<Builder>(e).wireBridge, rebuild ? 0 : 1) << c.name;
        }
        // Starts at one for the tick tickWith has run. The cap of 2000 lies above the longest
        // case, 1350, so work that never finishes ends the loop and fails the tolerance check.
        int32_t ticks = 1;
        while (k.roadBridge().down == rebuild && ticks < 2000) {
            w.tick(kTickSeconds);
            ++ticks;
        }
        EXPECT_LE(std::abs(ticks - c.ticks), 1) << c.name << ": " << ticks;
        EXPECT_NE(k.roadBridge().down, rebuild) << c.name;
        for (const Entity e : cmd.units) EXPECT_EQ(k.registry().get<Builder>(e).bridge, -1) << c.name;
    }
}

TEST(KesselBridge, EngineersSentToTheRailwaysBridgeDropTheJob) {
    KesselMatch k;
    ASSERT_TRUE(k.ready());
    MatchWorld&   w     = k.world();
    const int32_t index = k.bridgeOf(kKesselRail);
    ASSERT_GE(index, 0);
    const glm::vec2 end = k.state().bridgeAt(index).endA;
    Command         cmd;
    cmd.kind   = CommandKind::Attack;
    cmd.seat   = 0;
    cmd.bridge = index;
    cmd.units  = {w.createUnit(k.engineer(), 0, {end.x - 6.0f, end.y}, 0.0f),
                  w.createUnit(k.tank(), 0, {end.x - 10.0f, end.y}, 0.0f)};
    k.tickWith(cmd);
    EXPECT_EQ(k.registry().get<Builder>(cmd.units[0]).bridge, -1);
    EXPECT_FALSE(k.registry().allOf<AttackOrder>(cmd.units[1]));
    EXPECT_EQ(k.registry().view<BridgeTarget>().entities().size(), 0u);
    EXPECT_EQ(k.state().bridgeAt(index).workProgress, 0.0f);
    EXPECT_FALSE(k.state().bridgeAt(index).down);
}

}  // namespace
}  // namespace bkn
