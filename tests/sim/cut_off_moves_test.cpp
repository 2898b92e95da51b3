// Moves whose goal cannot be reached: a unit's path stops short of the goal, the
// unit drives to where it stops, and there the move ends.

#include "movement_fixture.h"

#include "terrain/nav_grid.h"
#include "terrain/terrain.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bkn {
namespace {

using test::movement::kMoveTestDt;
using test::movement::MoveTestWorld;

constexpr int32_t kCutOffCells = 80;  // 160 m a side
constexpr int32_t kLakeFrom    = 30;  // vertex rows of the lake: z 60 to 100 m
constexpr int32_t kLakeTo      = 50;
const glm::vec2   kBeyondLake(80.0f, 130.0f);

// Dry ground 2 m up on both sides of a lake 6 m deep that runs from edge to edge.
struct CutOffWorld {
    test::SimWorld sim{kCutOffCells, kCutOffCells};
    uint64_t       tick = 0;

    CutOffWorld() {
        Terrain& t = sim.world->terrain;
        for (int32_t r = 0; r <= t.depth; ++r)
            for (int32_t c = 0; c <= t.width; ++c)
                t.heights[size_t(t.vertexIndex(c, r))] = r >= kLakeFrom && r <= kLakeTo ? -6.0f : 2.0f;
        t.surfaceHeights.clear();
        t.waterLevels.assign(size_t(t.vertexCount()), 0.0f);
        sim.world->navGrid.build(t, {});
    }
    Registry& registry() { return sim.world->registry; }
    NavGrid&  navGrid() { return sim.world->navGrid; }
    // A self-propelled gun's size and pace.
    UnitDef& gun() {
        UnitDef& def = test::addUnit(sim.rules, "Gun");
        def.MaxSpeed = 8.0f;
        def.TurnRate = 1.0f;
        def.Radius   = 2.5f;
        def.Length   = 7.2f;
        def.Width    = 3.4f;
        return def;
    }
    Entity spawn(const UnitDef& def, glm::vec2 at) {
        return createUnitEntity(registry(), sim.world->terrain, def, 0, at, 0.0f);
    }
    void step(bool budgetSpent = false) {
        ++tick;
        navGrid().expandedNodes = budgetSpent ? kSearchBudget : 0;
        updateMovement(registry(), sim.world->terrain, navGrid(), sim.rules, kMoveTestDt, tick);
    }
};

TEST(CutOffMoves, AGroupAcrossALakeEndsEveryMoveAtTheShore) {
    // About 35 m to the shore at 8 m/s: 600 ticks leave room for the crowding there.
    constexpr int32_t kTickLimit = 600;
    struct Case {
        const char* name;
        int32_t     units;
    };
    const Case cases[] = {
        {"nine: one shared route", 9},
        {"five: a search each", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CutOffWorld    w;
        const UnitDef& gun = w.gun();
        std::vector<Entity> guns;
        for (int32_t i = 0; i < c.units; ++i)
            guns.push_back(w.spawn(gun, {50.0f + 12.0f * float(i % 5), 20.0f + 12.0f * float(i / 5)}));
        issueGroupMove(w.registry(), w.navGrid(), guns, kBeyondLake, false, FormationKind::Spread);
        for (const Entity e : guns) {
            ASSERT_TRUE(w.registry().allOf<Path>(e));
            EXPECT_EQ(w.registry().get<Path>(e).partial, 1);
        }
        const auto moving = [&] {
            return std::any_of(guns.begin(), guns.end(), [&](Entity e) { return w.registry().allOf<MoveOrder>(e); });
        };
        int32_t ticks = 0;
        for (; moving() && ticks < kTickLimit; ++ticks) w.step();
        EXPECT_FALSE(moving()) << "moves left after " << kTickLimit << " ticks";
        for (int32_t i = 0; i < 90; ++i) w.step();  // time to stop
        for (const Entity e : guns) {
            const Transform& t = w.registry().get<Transform>(e);
            EXPECT_FALSE((w.registry().anyOf<MoveOrder, Path>(e)));
            EXPECT_EQ(w.registry().get<Unit>(e).speed, 0.0f);
            EXPECT_FALSE(w.navGrid().blockedAt({t.x, t.z}, MoveGround)) << t.x << " " << t.z;
            EXPECT_GT(t.z, 40.0f) << "stopped short of the shore at " << t.x << " " << t.z;
        }
    }
}

TEST(CutOffMoves, AtTheEndOfAPathShortOfItsGoalTheMoveEnds) {
    CutOffWorld            w;
    std::vector<glm::vec2> plan;
    bool                   partial = false;
    const glm::vec2        from(80.0f, 30.0f);
    w.navGrid().findPath(plan, from, kBeyondLake, MoveGround, &partial, 3.0f);
    ASSERT_TRUE(partial);
    const glm::vec2 end = plan.back();  // on this shore, facing the goal

    struct Case {
        const char* name;
        glm::vec2   at;  // from the path's end; the unit faces +z, toward the goal
        bool        budgetSpent;
        bool        ends;
    };
    const Case cases[] = {
        {"on the end", {0.0f, -0.5f}, false, true},
        {"within Radius, the end behind", {0.0f, 1.5f}, false, true},
        {"on the end, no search left this tick", {0.0f, -0.5f}, true, false},
        {"10 m short of the end", {0.0f, -10.0f}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CutOffWorld  world;
        const Entity e = world.spawn(world.gun(), end + c.at);
        world.registry().emplace<MoveOrder>(e, MoveOrder{.goal = kBeyondLake});
        planUnitPath(world.registry(), world.navGrid(), e, kBeyondLake);
        ASSERT_EQ(world.registry().get<Path>(e).partial, 1);
        world.step(c.budgetSpent);
        EXPECT_EQ(!world.registry().allOf<MoveOrder>(e), c.ends);
        EXPECT_EQ(!world.registry().allOf<Path>(e), c.ends);
    }
}

TEST(CutOffMoves, ThePaceLetsPatienceRunOnTheLastLegOfAPathShortOfItsGoal) {
    // Three members with goals at z 56: the median 38 m away, the first 32 m away and
    // so held at half the group's speed; its path ends 31 m ahead, 1 m short of its goal.
    struct Case {
        const char* name;
        uint8_t     partial;
        int32_t     stuckTicks;
    };
    const Case cases[] = {
        {"a whole path: waiting for the formation is not being stuck", 0, 0},
        {"a path short of its goal: no nearer by waiting", 1, 51},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MoveTestWorld w;
        UnitDef&      tank = w.def("Tank");
        tank.MaxSpeed      = 10.0f;
        tank.Acceleration  = 1000.0f;
        const float   distances[] = {32.0f, 38.0f, 40.0f};
        std::vector<Entity> units;
        for (size_t i = 0; i < std::size(distances); ++i) {
            const float  x = 12.0f + 20.0f * static_cast<float>(i);
            const Entity e = w.spawn(tank, {x, 56.0f - distances[i]});
            w.order(e, {x, 56.0f});
            MoveOrder& o  = w.registry().get<MoveOrder>(e);
            o.formationId = 7;
            o.groupSpeed  = 6.0f;
            o.stuckTicks  = 50;
            units.push_back(e);
        }
        Path& path   = w.registry().get<Path>(units[0]);
        path.points  = {{12.0f, 55.0f}};
        path.partial = c.partial;
        w.step();
        EXPECT_NEAR(w.unit(units[0]).speed, 3.0f, 1e-3f);
        EXPECT_EQ(w.registry().get<MoveOrder>(units[0]).stuckTicks, c.stuckTicks);
    }
}

}  // namespace
}  // namespace bkn
