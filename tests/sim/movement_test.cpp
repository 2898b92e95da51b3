#include "sim/movement.h"

#include "data/building_def.h"
#include "data/unit_def.h"
#include "data/weapon_def.h"
#include "sim/group_move.h"
#include "sim/match_world.h"
#include "sim_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace bkn {
namespace {

constexpr float kMoveTestDt = 1.0f / 30.0f;

// A small world with hand-made units, stepped by the movement phase alone.
struct MoveTestWorld {
    test::SimWorld sim{32, 32};  // 64 m a side; the outer two cells are blocked
    uint64_t       tick = 0;

    MatchWorld& world() { return *sim.world; }
    Registry&   registry() { return sim.world->registry; }
    UnitDef&    def(const std::string& id) { return test::addUnit(sim.rules, id); }

    Entity spawn(const UnitDef& def, glm::vec2 at, float heading = 0.0f) {
        return createUnitEntity(registry(), world().terrain, def, 0, at, heading);
    }
    Entity marker(glm::vec2 at) {
        const Entity e = registry().create();
        registry().emplace<Transform>(e, at.x, 1.0f, at.y, 0.0f);
        return e;
    }
    // A move along a path of one point, as if its search had been made.
    void order(Entity e, glm::vec2 goal, bool attackMove = false) {
        const Transform& t = registry().get<Transform>(e);
        MoveOrder        o;
        o.goal          = goal;
        o.attackMove    = attackMove ? 1 : 0;
        o.bestRemaining = glm::distance(glm::vec2(t.x, t.z), goal);  // no progress from here on
        registry().emplace<MoveOrder>(e, o);
        Path path;
        path.points = {goal};
        path.goal   = goal;
        registry().emplace<Path>(e, path);
    }
    void step(int32_t ticks = 1) {
        for (int32_t i = 0; i < ticks; ++i) {
            ++tick;
            world().navGrid.expandedNodes = 0;
            updateMovement(registry(), world().terrain, world().navGrid, sim.rules, kMoveTestDt, tick);
        }
    }
    Transform& pose(Entity e) { return registry().get<Transform>(e); }
    Unit&      unit(Entity e) { return registry().get<Unit>(e); }

    // Ground at `ground` below row `shoreRow` of vertices and 2 m above the water at or beyond it; water at 0.
    void floodBelow(int32_t shoreRow, float ground) {
        Terrain& t = world().terrain;
        for (int32_t r = 0; r <= t.depth; ++r)
            for (int32_t c = 0; c <= t.width; ++c) t.heights[size_t(t.vertexIndex(c, r))] = r < shoreRow ? ground : 2.0f;
        t.surfaceHeights.clear();
        t.waterLevels.assign(size_t(t.vertexCount()), 0.0f);
        world().navGrid.build(t, {});
    }
    // Blocks the cells under the rectangle for every class.
    void wall(glm::vec2 centre, glm::vec2 size) { world().navGrid.addOccupancyRect(centre, size, 1); }
};

WeaponDef& moveTestWeapon(MoveTestWorld& w, const std::string& id, float range) {
    WeaponDef& weapon = w.sim.rules.weapons.findOrAdd(id);
    weapon.Range      = range;
    return weapon;
}

TurretDef moveTestLine(int32_t weapon, float facing, float arc, bool turret) {
    TurretDef line;
    line.weapon   = weapon;
    line.facing   = facing;
    line.arc      = arc;
    line.isTurret = turret;
    return line;
}

bool moveTestFinite(const Transform& t) {
    return std::isfinite(t.x) && std::isfinite(t.y) && std::isfinite(t.z) && std::isfinite(t.yaw);
}

// ---------------------------------------------------------------------------
// Records and the formation pace
// ---------------------------------------------------------------------------

TEST(MovementRecords, UnitsInViewOrderThenCachesWithTheirFlags) {
    MoveTestWorld w;
    UnitDef&      tank = w.def("Tank");
    tank.Length        = 6.0f;  // a capsule: half segment 1, radius 2
    tank.Width         = 4.0f;
    UnitDef& heli      = w.def("Heli");
    heli.Air           = true;
    heli.Length        = 16.0f;  // larger, but airborne: not in the look-ahead extent
    UnitDef& boat      = w.def("Boat");
    boat.Naval         = true;

    const Entity moving = w.spawn(tank, {20.0f, 20.0f});
    w.order(moving, {50.0f, 20.0f});
    w.registry().get<Path>(moving).points = {{20.0f, 30.0f}, {50.0f, 20.0f}};  // heads for the first point
    const Entity arrived = w.spawn(tank, {30.0f, 20.0f});
    w.registry().emplace<MoveOrder>(arrived, MoveOrder{.goal = {30.05f, 20.0f}});
    const Entity idle   = w.spawn(tank, {40.0f, 20.0f});
    w.unit(idle).speed  = 0.2f;
    const Entity rolling = w.spawn(tank, {40.0f, 30.0f}, 1.5707964f);
    w.unit(rolling).speed = 3.0f;
    const Entity fighting = w.spawn(tank, {40.0f, 40.0f});
    w.registry().emplace<AttackOrder>(fighting, AttackOrder{.target = moving});
    w.unit(fighting).holding = 1;
    w.unit(fighting).speed   = 0.3f;
    const Entity chasing     = w.spawn(tank, {40.0f, 50.0f});
    w.registry().emplace<AttackOrder>(chasing, AttackOrder{.target = moving});
    const Entity flying = w.spawn(heli, {20.0f, 40.0f});
    const Entity afloat = w.spawn(boat, {30.0f, 40.0f});
    const Entity swimmer = w.spawn(tank, {30.0f, 50.0f});
    w.unit(swimmer).swimming = 1;
    const Entity cache       = w.marker({50.0f, 50.0f});
    w.registry().emplace<SupplyPile>(cache);
    w.sim.rules.game.CacheRadius = 5.0f;

    MovementScratch& scratch = movementScratch();
    MovementContext  context{.registry = w.registry(), .terrain = w.world().terrain, .navGrid = w.world().navGrid,
                             .settings = w.sim.rules.game, .scratch = scratch, .dt = kMoveTestDt, .tick = 1};
    scratch.lookAheadBuilt = true;
    buildMovementRecords(context);

    const std::vector<Entity> order = w.registry().view<Transform, PrevTransform, Unit>().entities();
    ASSERT_EQ(scratch.firstCache, order.size());
    ASSERT_EQ(scratch.records.size(), order.size() + 1);
    for (size_t i = 0; i < order.size(); ++i) EXPECT_EQ(scratch.records[i].entity, order[i]);
    const auto recordOf = [&](Entity e) -> const MovementRecord& {
        for (const MovementRecord& r : scratch.records)
            if (r.entity == e) return r;
        return scratch.records.back();
    };

    struct Case {
        Entity    entity;
        glm::vec2 desired;
        uint8_t   parked, airborne, afloat;
    };
    const Case cases[] = {
        {moving, {0.0f, 1.0f}, 0, 0, 0},   // toward the path's next point, not the goal
        {arrived, {0.0f, 0.0f}, 0, 0, 0},  // goal within 0.1 m
        {idle, {0.0f, 0.0f}, 1, 0, 0},
        {rolling, {1.0f, 0.0f}, 0, 0, 0},  // no order: along its velocity
        {fighting, {0.0f, 0.0f}, 1, 0, 0}, // holding to fight counts as parked
        {chasing, {0.0f, 0.0f}, 0, 0, 0},
        {flying, {0.0f, 0.0f}, 1, 1, 0},
        {afloat, {0.0f, 0.0f}, 1, 0, 1},
        {swimmer, {0.0f, 0.0f}, 1, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(entityIndex(c.entity));
        const MovementRecord& r = recordOf(c.entity);
        EXPECT_NEAR(r.dx, c.desired.x, 1e-5f);
        EXPECT_NEAR(r.dz, c.desired.y, 1e-5f);
        EXPECT_EQ(r.parked, c.parked);
        EXPECT_EQ(r.airborne, c.airborne);
        EXPECT_EQ(r.afloat, c.afloat);
        EXPECT_EQ(r.transform, &w.pose(c.entity));
    }
    EXPECT_NEAR(recordOf(rolling).vx, 3.0f, 1e-5f);
    EXPECT_NEAR(recordOf(rolling).vz, 0.0f, 1e-5f);

    const MovementRecord& pile = scratch.records.back();
    EXPECT_EQ(pile.entity, cache);
    EXPECT_EQ(pile.transform, nullptr);
    EXPECT_EQ(pile.radius, 5.0f);
    EXPECT_EQ(pile.parked, 1);
    EXPECT_EQ(pile.cos, 1.0f);
    EXPECT_FLOAT_EQ(scratch.lookAheadExtent, 3.0f);  // the tanks' 1 + 2; the helicopter flies
    EXPECT_FALSE(scratch.lookAheadBuilt);
}

TEST(MovementRecords, FormationPaceIsTheUpperMedianPerFormation) {
    MoveTestWorld w;
    struct Member {
        uint32_t formation;
        float    distance;
    };
    const Member members[] = {{9, 7.0f}, {5, 4.0f}, {5, 1.0f}, {0, 2.0f}, {5, 3.0f}, {5, 2.0f}};
    for (const Member& m : members) {
        const Entity e = w.marker({10.0f, 10.0f});
        w.registry().emplace<MoveOrder>(e, MoveOrder{.goal = {10.0f, 10.0f + m.distance}, .formationId = m.formation});
    }
    w.step();
    const std::vector<FormationPace>& paces = movementScratch().paces;
    ASSERT_EQ(paces.size(), 2u);
    EXPECT_EQ(paces[0].formationId, 5u);
    EXPECT_FLOAT_EQ(paces[0].median, 3.0f);  // of 1, 2, 3, 4 the element at index 2
    EXPECT_EQ(paces[1].formationId, 9u);
    EXPECT_FLOAT_EQ(paces[1].median, 7.0f);
}

TEST(MovementStep, KeepsTheStartPoseAndAgesThePath) {
    MoveTestWorld w;
    UnitDef&      tank = w.def("Tank");
    tank.Acceleration  = 0.0f;
    const Entity e     = w.spawn(tank, {20.0f, 20.0f}, 0.5f);
    w.unit(e).speed    = 3.0f;
    Path path;
    path.points = {{20.0f, 20.0f}};
    path.age    = 4;
    w.registry().emplace<Path>(e, path);
    w.step();
    const PrevTransform& prev = w.registry().get<PrevTransform>(e);
    EXPECT_EQ(prev.x, 20.0f);
    EXPECT_EQ(prev.z, 20.0f);
    EXPECT_EQ(prev.yaw, 0.5f);
    EXPECT_EQ(w.registry().get<Path>(e).age, 5);
    EXPECT_NEAR(w.pose(e).x, 20.0f + std::sin(0.5f) * 0.1f, 1e-4f);
    EXPECT_NEAR(w.pose(e).z, 20.0f + std::cos(0.5f) * 0.1f, 1e-4f);
}

// ---------------------------------------------------------------------------
// Move orders
// ---------------------------------------------------------------------------

TEST(MovementMoveOrder, ShortMovesEndAtOnce) {
    struct Case {
        const char* name;
        bool        air;
        glm::vec2   offset;  // from the unit, which faces +z
        bool        ends;
    };
    const Case cases[] = {
        {"half a metre ahead", false, {0.0f, 0.5f}, true},
        {"a metre behind, Radius 2", false, {0.0f, -1.0f}, true},
        {"a metre ahead, Radius 2", false, {0.0f, 1.0f}, false},
        {"three metres behind", false, {0.0f, -3.0f}, false},
        {"a helicopter a metre behind", true, {0.0f, -1.0f}, false},
        {"a helicopter 0.6 m away", true, {0.6f, 0.0f}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MoveTestWorld w;
        UnitDef&      def = w.def("Unit");
        def.Radius        = 2.0f;
        def.Air           = c.air;
        const Entity e    = w.spawn(def, {30.0f, 30.0f});
        w.registry().emplace<MoveOrder>(e, MoveOrder{.goal = glm::vec2(30.0f, 30.0f) + c.offset});
        w.step();
        EXPECT_EQ(w.registry().allOf<MoveOrder>(e), !c.ends);
        if (!c.ends) continue;
        EXPECT_FALSE(w.registry().allOf<Path>(e));
        EXPECT_EQ(w.unit(e).speed, 0.0f);
        EXPECT_EQ(w.pose(e).x, 30.0f);
        EXPECT_EQ(w.pose(e).z, 30.0f);
    }
}

TEST(MovementMoveOrder, AWallEndsTheMoveWhenPatienceRunsOut) {
    struct Case {
        const char* name;
        bool        naval;
        int32_t     patience;  // ticks without progress that still keep the order
    };
    const Case cases[] = {{"tank", false, 90}, {"ship turning at 0.3 rad/s", true, 344}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MoveTestWorld w;
        UnitDef&      def = w.def("Unit");
        glm::vec2     start(32.0f, 39.5f);
        if (c.naval) {
            w.floodBelow(40, -5.0f);  // the whole map is sea
            def.Naval    = true;
            def.TurnRate = 0.3f;
            def.MaxSpeed = 6.0f;
            def.Length   = 20.0f;
            def.Width    = 6.0f;
            start        = {32.0f, 29.8f};  // its bow 0.2 m short of the wall
        }
        w.wall({32.0f, 41.0f}, {40.0f, 2.0f});  // cells of row 20: z from 40 to 42
        const Entity e = w.spawn(def, start);
        w.order(e, {32.0f, 56.0f});
        const MoveClass moveClass = def.moveClass();
        for (int32_t i = 0; i < c.patience; ++i) {
            w.step();
            ASSERT_FALSE(w.world().navGrid.blockedAt({w.pose(e).x, w.pose(e).z}, moveClass)) << "tick " << w.tick;
        }
        ASSERT_TRUE(w.registry().allOf<MoveOrder>(e));
        EXPECT_GT(w.unit(e).speed, 0.0f);  // still pressing on
        EXPECT_EQ(w.registry().get<MoveOrder>(e).stuckTicks, c.patience);
        w.step();
        EXPECT_FALSE(w.registry().allOf<MoveOrder>(e));
        EXPECT_FALSE(w.registry().allOf<Path>(e));
    }
}

TEST(MovementMoveOrder, AGroupMoveArrivesAroundAWall) {
    MoveTestWorld w;
    w.wall({32.0f, 41.0f}, {40.0f, 2.0f});  // x 12 to 52 along z 40 to 42
    UnitDef&     tank = w.def("Tank");
    const Entity e    = w.spawn(tank, {30.0f, 30.0f});
    const Entity units[] = {e};
    issueGroupMove(w.registry(), w.world().navGrid, units, {32.0f, 52.0f}, false, FormationKind::Block);
    ASSERT_TRUE(w.registry().allOf<Path>(e));
    int32_t ticks = 0;
    while (w.registry().allOf<MoveOrder>(e) && ticks < 900) {
        w.step();
        ++ticks;
        ASSERT_FALSE(w.world().navGrid.blockedAt({w.pose(e).x, w.pose(e).z}, MoveGround)) << "tick " << ticks;
    }
    EXPECT_FALSE(w.registry().allOf<MoveOrder>(e));
    EXPECT_LT(glm::distance(glm::vec2(w.pose(e).x, w.pose(e).z), glm::vec2(32.0f, 52.0f)), tank.Radius);
    w.step(60);
    EXPECT_EQ(w.unit(e).speed, 0.0f);  // stopped once the move ended
}

TEST(MovementMoveOrder, FormationPaceHoldsTheFrontAndLetsStragglersRun) {
    MoveTestWorld w;
    UnitDef&      tank = w.def("Tank");
    tank.MaxSpeed      = 10.0f;
    tank.Acceleration  = 1000.0f;  // reaches the speed it wants in one tick
    struct Case {
        const char* name;
        float       x;
        float       behindMedian;  // metres farther from the goal than the median member
        float       speed;
        int32_t     stuckTicks;
    };
    const Case cases[] = {
        {"6 m ahead: half the group's speed, waiting is not being stuck", 12.0f, -6.0f, 3.0f, 0},
        {"the median: the group's speed", 32.0f, 0.0f, 6.0f, 51},
        {"5 m behind: its own top speed", 52.0f, 5.0f, 10.0f, 51},
    };
    std::vector<Entity> units;
    for (const Case& c : cases) {
        const Entity e = w.spawn(tank, {c.x, 26.0f - c.behindMedian});  // the median 30 m from the goals
        w.order(e, {c.x, 56.0f});
        MoveOrder& o  = w.registry().get<MoveOrder>(e);
        o.formationId = 7;
        o.groupSpeed  = 6.0f;
        o.stuckTicks  = 50;
        units.push_back(e);
    }
    w.step();
    for (size_t i = 0; i < units.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_NEAR(w.unit(units[i]).speed, cases[i].speed, 1e-3f);
        EXPECT_EQ(w.registry().get<MoveOrder>(units[i]).stuckTicks, cases[i].stuckTicks);
    }
}

TEST(MovementMoveOrder, AnAttackMoveStandsStillWhileItsTurretFights) {
    struct Case {
        const char* name;
        bool        attackMove;
        bool        primaryEngaged;
        float       targetDistance;
        bool        extraEngaged;
        bool        holds;
    };
    const Case cases[] = {
        {"primary engaged within range", true, true, 20.0f, false, true},
        {"primary engaged out of range", true, true, 80.0f, false, false},
        {"a further weapon engaged", true, false, 80.0f, true, true},
        {"a plain move does not stop", false, true, 20.0f, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MoveTestWorld w;
        UnitDef&      def = w.def("Tank");
        def.primaryWeapon = &moveTestWeapon(w, "Gun", 50.0f);
        def.extraWeapons  = {&moveTestWeapon(w, "Rocket", 60.0f)};
        const Entity e    = w.spawn(def, {30.0f, 20.0f});
        w.order(e, {30.0f, 50.0f}, c.attackMove);
        w.registry().get<MoveOrder>(e).stuckTicks = 40;
        const Entity enemy = w.marker({30.0f + c.targetDistance, 20.0f});
        Turret&      turret = w.registry().get<Turret>(e);
        turret.target       = enemy;
        turret.engaged      = c.primaryEngaged ? 1 : 0;
        turret.extra[0]     = {.target = enemy, .engaged = uint8_t(c.extraEngaged ? 1 : 0)};
        w.step();
        EXPECT_EQ(w.unit(e).holding, c.holds ? 1 : 0);
        EXPECT_EQ(w.registry().get<MoveOrder>(e).stuckTicks, c.holds ? 0 : 41);
        if (!c.holds) continue;
        EXPECT_EQ(w.unit(e).speed, 0.0f);
        EXPECT_EQ(w.pose(e).z, 20.0f);
    }
}

// ---------------------------------------------------------------------------
// Attack orders
// ---------------------------------------------------------------------------

TEST(MovementAttackOrder, ATargetGoneOrWithoutPositionEndsTheAttack) {
    struct Case {
        const char* name;
        int         target;  // 0 destroyed, 1 without Transform, 2 standing
        bool        kept;
    };
    const Case cases[] = {{"destroyed", 0, false}, {"no Transform", 1, false}, {"standing", 2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MoveTestWorld w;
        UnitDef&      def = w.def("Tank");
        def.primaryWeapon = &moveTestWeapon(w, "Gun", 50.0f);
        const Entity e    = w.spawn(def, {20.0f, 20.0f});
        Entity       target = w.registry().create();
        if (c.target == 0) w.registry().destroy(target);
        if (c.target == 2) target = w.marker({30.0f, 20.0f});
        w.registry().emplace<AttackOrder>(e, AttackOrder{.target = target});
        w.registry().emplace<Path>(e, Path{.points = {{30.0f, 20.0f}}, .goal = {30.0f, 20.0f}});
        w.step();
        EXPECT_EQ(w.registry().allOf<AttackOrder>(e), c.kept);
        EXPECT_EQ(w.registry().allOf<Path>(e), c.kept);
        EXPECT_TRUE(moveTestFinite(w.pose(e)));
    }
}

TEST(MovementAttackOrder, HoldsWithinReachAndApproachesOtherwise) {
    struct Case {
        const char* name;
        bool        armed;
        float       minRange;
        bool        engaged;
        float       distance;
        bool        holds;
    };
    const Case cases[] = {
        {"engaged within 0.9 of Range", true, 0.0f, true, 44.0f, true},
        {"engaged beyond 0.9 of Range", true, 0.0f, true, 46.0f, false},
        {"not engaged yet", true, 0.0f, false, 44.0f, false},
        {"not engaged, inside MinRange", true, 45.0f, false, 44.0f, true},
        {"no weapons", false, 0.0f, false, 44.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MoveTestWorld w;
        UnitDef&      def = w.def("Tank");
        if (c.armed) {
            WeaponDef& gun    = moveTestWeapon(w, "Gun", 50.0f);
            gun.MinRange      = c.minRange;
            def.primaryWeapon = &gun;
        }
        const Entity e      = w.spawn(def, {10.0f, 10.0f});
        const Entity target = w.marker({10.0f, 10.0f + c.distance});
        w.registry().emplace<AttackOrder>(e, AttackOrder{.target = target});
        if (Turret* turret = w.registry().tryGet<Turret>(e)) {
            turret->target  = target;
            turret->engaged = c.engaged ? 1 : 0;
        }
        w.step();
        EXPECT_EQ(w.unit(e).holding, c.holds ? 1 : 0);
        EXPECT_TRUE(w.registry().allOf<AttackOrder>(e));
    }
}

TEST(MovementAttackOrder, ReachIsThatOfTheWeaponForTheTargetsClass) {
    // A long gun for the ground, a short launcher for helicopters; engaged at 40 m.
    struct Case {
        const char* name;
        bool        helicopter;
        bool        holds;
    };
    const Case cases[] = {{"tank target: the gun reaches", false, true},
                          {"helicopter target: the launcher must close in", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MoveTestWorld w;
        WeaponDef&    gun      = moveTestWeapon(w, "Gun", 60.0f);
        WeaponDef&    launcher = moveTestWeapon(w, "Launcher", 30.0f);
        launcher.hitsHelicopters = true;
        UnitDef& def            = w.def("Tank");
        def.primaryWeapon       = &gun;
        def.extraWeapons        = {&launcher};
        UnitDef& targetDef      = w.def("Target");
        targetDef.Air           = c.helicopter;
        const Entity e          = w.spawn(def, {10.0f, 10.0f});
        const Entity target     = w.spawn(targetDef, {10.0f, 50.0f});
        w.registry().emplace<AttackOrder>(e, AttackOrder{.target = target});
        Turret& turret  = w.registry().get<Turret>(e);
        turret.target   = target;
        turret.engaged  = 1;
        w.step();
        EXPECT_EQ(w.unit(e).holding, c.holds ? 1 : 0);
    }
}

// ---------------------------------------------------------------------------
// Facing, hovering and broadsides
// ---------------------------------------------------------------------------

TEST(MovementFacing, IdleUnitsTurnToTheFormationsFacing) {
    struct Case {
        const char* name;
        float       turnRate;
        float       facing;
        int         extra;  // 0 none, 1 Naval, 2 Immobile, 3 a move order, 4 a busy deck
        float       yaw;    // after one tick
        bool        kept;
    };
    const Case cases[] = {
        {"turns by TurnRate dt", 1.5f, 1.0f, 0, 0.05f, true},
        {"turns the other way", 1.5f, -1.0f, 0, -0.05f, true},
        {"reaches a facing near by and drops it", 1.5f, 0.015f, 0, 0.015f, false},
        {"a ship drops it at once", 1.5f, 1.0f, 1, 0.0f, false},
        {"an immobile unit drops it at once", 1.5f, 1.0f, 2, 0.0f, false},
        {"not while it moves", 1.5f, 1.0f, 3, 0.0f, true},
        {"a busy carrier deck keeps the heading", 1.5f, 1.0f, 4, 0.0f, true},
        {"a negative TurnRate does not turn", -1.0f, 1.0f, 0, 0.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MoveTestWorld w;
        UnitDef&      def = w.def("Unit");
        def.TurnRate      = c.turnRate;
        def.Naval         = c.extra == 1;
        const Entity e    = w.spawn(def, {30.0f, 30.0f});
        w.registry().emplace<FaceOnArrival>(e, FaceOnArrival{.heading = c.facing});
        if (c.extra == 2) w.registry().emplace<Immobile>(e, Immobile{30.0f, 1.0f, 30.0f, 0.0f});
        if (c.extra == 3) w.order(e, {30.0f, 50.0f});
        if (c.extra == 4) w.registry().emplace<Carrier>(e, Carrier{.deckBusy = true});
        w.step();
        EXPECT_NEAR(w.pose(e).yaw, c.yaw, 1e-5f);
        EXPECT_EQ(w.registry().allOf<FaceOnArrival>(e), c.kept);
    }

    // Turned all the way, the component goes.
    MoveTestWorld w;
    UnitDef&      def = w.def("Unit");
    def.TurnRate      = 1.5f;
    const Entity e    = w.spawn(def, {30.0f, 30.0f});
    w.registry().emplace<FaceOnArrival>(e, FaceOnArrival{.heading = 1.0f});
    w.step(19);
    EXPECT_TRUE(w.registry().allOf<FaceOnArrival>(e));
    w.step(2);
    EXPECT_FALSE(w.registry().allOf<FaceOnArrival>(e));
    EXPECT_NEAR(w.pose(e).yaw, 1.0f, 0.02f);
}

TEST(MovementFacing, HoveringHelicoptersFaceWhatTheirGunsAimAt) {
    // Targets east and west; TurnRate 1.5 turns 0.05 rad a tick.
    struct Case {
        const char* name;
        int         primary;    // 0 none, 1 east, 2 west
        int         extra;      // target of the first further weapon, same coding
        bool        attackEast; // an attack order on the east target (engaged: the helicopter holds)
        float       yaw;
    };
    const Case cases[] = {
        {"the primary target", 1, 0, false, 0.05f},
        {"a further weapon's target when the primary has none", 0, 2, false, -0.05f},
        {"the primary before a further weapon", 2, 1, false, -0.05f},
        {"the attack target when a further weapon aims at it", 2, 1, true, 0.05f},
        {"nothing to face", 0, 0, false, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MoveTestWorld w;
        UnitDef&      def = w.def("Heli");
        def.Air           = true;
        def.TurnRate      = 1.5f;
        def.primaryWeapon = &moveTestWeapon(w, "Gun", 50.0f);
        def.extraWeapons  = {&moveTestWeapon(w, "Rocket", 50.0f)};
        const Entity e    = w.spawn(def, {30.0f, 30.0f});
        const Entity east = w.marker({40.0f, 30.0f});
        const Entity west = w.marker({20.0f, 30.0f});
        const Entity pick[] = {kNullEntity, east, west};
        Turret&      turret = w.registry().get<Turret>(e);
        turret.target       = pick[c.primary];
        turret.extra[0]     = {.target = pick[c.extra], .engaged = 1};
        if (c.attackEast) w.registry().emplace<AttackOrder>(e, AttackOrder{.target = east});
        w.step();
        EXPECT_NEAR(w.pose(e).yaw, c.yaw, 1e-5f);
    }
}

TEST(MovementFacing, StoppedShipsTurnTheirSideToTheTarget) {
    // The target lies due north (+z); starboard guns at 90 degrees unless the case says otherwise.
    struct Case {
        const char* name;
        float       lineFacing;
        float       lineArc;
        bool        launcher;
        float       heading;
        float       yaw;  // after one tick at 0.05 rad a tick
    };
    const Case cases[] = {
        {"toward the nearer beam", 1.5708f, 0.5f, false, -1.0f, -1.05f},
        {"from the other side", 1.5708f, 0.5f, false, 1.0f, 1.05f},
        {"keeps a heading where more guns bear", 1.2f, 0.3f, false, -1.2f, -1.2f},
        {"launchers alone do not turn it", 1.5708f, 0.5f, true, -1.0f, -1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MoveTestWorld w;
        w.floodBelow(30, -5.0f);
        UnitDef& def      = w.def("Ship");
        def.Naval         = true;
        def.TurnRate      = 1.5f;
        def.primaryWeapon = &moveTestWeapon(w, "Gun", 80.0f);
        def.turrets       = {moveTestLine(0, c.lineFacing, c.lineArc, !c.launcher)};
        const Entity e      = w.spawn(def, {30.0f, 20.0f}, c.heading);
        const Entity target = w.marker({30.0f, 50.0f});
        w.registry().get<Turret>(e).target = target;
        w.step();
        EXPECT_NEAR(w.pose(e).yaw, c.yaw, 1e-5f);
    }
}

TEST(MovementFacing, BroadsideLinesCountOnlyPrimaryTurretLinesThatBear) {
    UnitDef   def;
    def.turrets = {moveTestLine(0, 1.5708f, 0.5f, true), moveTestLine(0, -1.5708f, 0.5f, true),
                   moveTestLine(1, 1.5708f, 3.0f, true), moveTestLine(0, 0.0f, 3.1416f, false)};
    struct Case {
        float   bearing, heading;
        int32_t lines;
    };
    const Case cases[] = {
        {0.0f, -1.5708f, 1}, {0.0f, 1.5708f, 1}, {0.0f, 0.0f, 0}, {0.0f, 3.1416f, 0}, {3.0f, 1.4292f, 1},
        {0.0f, -1.0f, 0},  // 0.57 off the beam, outside the arc of 0.5
    };
    for (const Case& c : cases)
        EXPECT_EQ(broadsideLinesBearing(def, c.bearing, c.heading), c.lines) << c.bearing << " " << c.heading;
}

// ---------------------------------------------------------------------------
// Water and speed
// ---------------------------------------------------------------------------

TEST(MovementWater, FordsHoldGroundVehiclesButNotHovercraft) {
    struct Case {
        const char* name;
        bool        hover;
        bool        wet;      // water 0.3 m over the ford; else the ford is dry
        bool        ordered;  // driving on toward a far goal; else stopping
        float       firstTick;
        float       settled;  // after two seconds
    };
    const float brake = 25.0f / 30.0f, own = 6.0f / 30.0f;
    const Case  cases[] = {
        {"a tank slows to 0.4 of MaxSpeed, braking at 25", false, true, true, 10.0f - brake, 4.0f},
        {"a hovercraft keeps its speed", true, true, true, 10.0f, 10.0f},
        {"a dry ford does not slow", false, false, true, 10.0f, 10.0f},
        {"a tank stopping in a ford brakes at 25", false, true, false, 10.0f - brake, 0.0f},
        {"a hovercraft stopping brakes at its own rate", true, true, false, 10.0f - own, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MoveTestWorld w;
        Terrain&      terrain = w.world().terrain;
        terrain.waterLevels.assign(size_t(terrain.vertexCount()), c.wet ? 1.3f : 0.5f);  // the ground lies at 1
        std::fill(w.world().navGrid.ford.begin(), w.world().navGrid.ford.end(), uint8_t{1});
        UnitDef& def     = w.def("Unit");
        def.MaxSpeed     = 10.0f;
        def.Acceleration = 6.0f;
        def.Hover        = c.hover;
        def.Swims        = c.hover;
        const Entity e   = w.spawn(def, {30.0f, 8.0f});
        w.unit(e).speed  = 10.0f;
        if (c.ordered) w.order(e, {30.0f, 58.0f});
        w.step();
        EXPECT_NEAR(w.unit(e).speed, c.firstTick, 1e-4f);
        w.step(59);
        EXPECT_NEAR(w.unit(e).speed, c.settled, 1e-3f);
        EXPECT_EQ(w.unit(e).swimming, 0);
    }
}

TEST(MovementWater, SwimmersFloatAndAreCappedAtSwimSpeed) {
    struct Case {
        const char* name;
        bool        swims;
        float       ground;
        uint8_t     swimming;
        float       y;
    };
    const Case cases[] = {
        {"a swimmer in deep water floats at its draft", true, -5.0f, 1, -0.6f},
        {"a swimmer in 0.3 m of water wades", true, -0.3f, 0, -0.3f},
        {"a tank stands on the bottom", false, -5.0f, 0, -5.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MoveTestWorld w;
        w.floodBelow(30, c.ground);
        UnitDef& def     = w.def("Unit");
        def.Swims        = c.swims;
        def.Draft        = 0.6f;
        def.SwimSpeed    = 3.0f;
        def.Acceleration = 0.0f;
        const Entity e   = w.spawn(def, {30.0f, 30.0f});
        w.unit(e).speed  = 5.0f;
        w.step();
        EXPECT_EQ(w.unit(e).swimming, c.swimming);
        EXPECT_NEAR(w.pose(e).y, c.y, 1e-5f);
        w.step();  // swimming now: held to SwimSpeed, braking at 25
        EXPECT_NEAR(w.unit(e).speed, c.swimming ? 5.0f - 25.0f / 30.0f : 5.0f, 1e-4f);
    }
}

TEST(MovementWater, NegativeAccelerationAndTurnRateKeepPosesFinite) {
    MoveTestWorld w;
    w.floodBelow(16, -5.0f);  // sea south of z 32, land north of it
    UnitDef& tank     = w.def("Tank");
    UnitDef& ship     = w.def("Ship");
    ship.Naval        = true;
    UnitDef& heli     = w.def("Heli");
    heli.Air          = true;
    WeaponDef& gun    = moveTestWeapon(w, "Gun", 80.0f);
    ship.primaryWeapon = &gun;
    heli.primaryWeapon = &gun;
    ship.turrets       = {moveTestLine(0, 1.5708f, 0.5f, true)};
    for (UnitDef* def : {&tank, &ship, &heli}) {
        def->Acceleration = -1.0f;
        def->TurnRate     = -1.0f;
    }
    const Entity target  = w.marker({30.0f, 58.0f});
    const Entity mover   = w.spawn(tank, {20.0f, 40.0f}, 0.3f);
    w.order(mover, {40.0f, 56.0f});
    const Entity facer   = w.spawn(tank, {40.0f, 40.0f}, 0.3f);
    w.registry().emplace<FaceOnArrival>(facer, FaceOnArrival{.heading = 2.0f});
    const Entity gunship = w.spawn(ship, {30.0f, 12.0f}, 0.3f);
    w.registry().get<Turret>(gunship).target = target;
    const Entity hover = w.spawn(heli, {30.0f, 45.0f}, 0.3f);
    w.registry().get<Turret>(hover).target = target;
    const Entity runner = w.spawn(tank, {20.0f, 50.0f}, 1.5707964f);
    w.unit(runner).speed = 2.0f;  // keeps rolling: there is nothing to brake with

    w.step(60);
    for (const Entity e : {mover, facer, gunship, hover, runner}) {
        SCOPED_TRACE(entityIndex(e));
        EXPECT_TRUE(moveTestFinite(w.pose(e)));
        EXPECT_TRUE(std::isfinite(w.unit(e).speed));
        EXPECT_NEAR(w.pose(e).yaw, e == runner ? 1.5707964f : 0.3f, 1e-5f);  // no turning
    }
    EXPECT_EQ(w.unit(mover).speed, 0.0f);  // nothing to speed up with either
    EXPECT_NEAR(w.pose(runner).x, 24.0f, 1e-3f);
}

// ---------------------------------------------------------------------------
// Final pass
// ---------------------------------------------------------------------------

TEST(MovementFinalPass, UnitsPushedOntoBlockedCellsSlideAlongTheFreeAxis) {
    // Moving north-east at 6 m/s: 0.1414 m along each axis in a tick.
    const float d = 6.0f * std::sqrt(0.5f) / 30.0f;
    struct Case {
        const char* name;
        bool        row;     // the cells of row 20 (z 40..42) are blocked
        bool        column;  // the cells of column 20 (x 40..42) are blocked
        glm::vec2   start;
        glm::vec2   end;
    };
    const Case cases[] = {
        {"along x below a wall", true, false, {20.5f, 39.9f}, {20.5f + d, 39.9f}},
        {"along z beside a wall", false, true, {39.9f, 20.5f}, {39.9f, 20.5f + d}},
        {"back to the start in a corner", true, true, {39.9f, 39.9f}, {39.9f, 39.9f}},
        {"free ground", false, false, {20.5f, 20.5f}, {20.5f + d, 20.5f + d}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MoveTestWorld w;
        if (c.row) w.wall({32.0f, 41.0f}, {48.0f, 2.0f});
        if (c.column) w.wall({41.0f, 32.0f}, {2.0f, 48.0f});
        UnitDef& def     = w.def("Tank");
        def.Acceleration = 0.0f;
        const Entity e   = w.spawn(def, c.start, 0.7853982f);
        w.unit(e).speed  = 6.0f;
        w.step();
        EXPECT_NEAR(w.pose(e).x, c.end.x, 1e-4f);
        EXPECT_NEAR(w.pose(e).z, c.end.y, 1e-4f);
    }
}

TEST(MovementFinalPass, AGroundedShipBacksOffAlongItsHeading) {
    // The sea ends at z 38 for ships; hull 10 m long, so the probes lie 5 m fore and aft.
    struct Case {
        const char* name;
        float       maxSpeed;
        float       acceleration;
        float       heading;
        glm::vec2   start;
        float       backOff;  // along the heading, negative astern
        float       speed;
    };
    const float dt      = kMoveTestDt;
    const Case  cases[] = {
        {"slow ship: 2 m/s worth", 1.0f, 0.0f, 0.0f, {30.0f, 33.5f}, -2.0f * dt, 0.0f},
        {"its own top speed", 12.0f, 0.0f, 0.0f, {30.0f, 33.5f}, -12.0f * dt, 0.0f},
        {"at most one navigation cell", 90.0f, 0.0f, 0.0f, {30.0f, 33.5f}, -2.0f, 0.0f},
        {"a negative Acceleration reads as 0", 12.0f, -1.0f, 0.0f, {30.0f, 33.5f}, -12.0f * dt, 0.0f},
        {"stern aground: steps ahead, speed kept", 12.0f, 0.0f, 3.1415927f, {30.0f, 33.5f}, 12.0f * dt, 3.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MoveTestWorld w;
        w.floodBelow(20, -5.0f);
        UnitDef& def     = w.def("Ship");
        def.Naval        = true;
        def.Length       = 10.0f;
        def.Width        = 4.0f;
        def.MaxSpeed     = c.maxSpeed;
        def.Acceleration = c.acceleration;
        const Entity e   = w.spawn(def, c.start, c.heading);
        w.unit(e).speed  = 3.0f;
        w.step();
        const float forward = std::cos(c.heading);
        const float moved   = 3.0f * dt + c.backOff;  // its own move, then the step off the shore
        EXPECT_NEAR(w.pose(e).z, c.start.y + forward * moved, 1e-4f);
        EXPECT_NEAR(w.pose(e).x, c.start.x, 1e-4f);
        EXPECT_EQ(w.unit(e).speed, c.speed);
        EXPECT_EQ(w.pose(e).y, 0.0f);  // at the water level
    }
}

TEST(MovementFinalPass, TransportsLandOnlyOnOpenGroundWhenIdle) {
    struct Case {
        const char* name;
        bool        cargo;
        bool        overStructure;
        int         orders;  // 0 none, 1 a move, 2 a move with an unload ordered
        bool        sinks;
    };
    const Case cases[] = {
        {"idle over open ground", true, false, 0, true},
        {"idle over a structure", true, true, 0, false},
        {"not a transport", false, false, 0, false},
        {"moving", true, false, 1, false},
        {"moving to unload", true, false, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MoveTestWorld w;
        UnitDef&      def = w.def("Heli");
        def.Air           = true;
        def.FlyHeight     = 14.0f;
        const Entity e    = w.spawn(def, {30.0f, 30.0f});
        w.pose(e).y       = 15.0f;  // hovering over ground at 1 m
        if (c.cargo) w.registry().emplace<Cargo>(e).unload = c.orders == 2;
        if (c.overStructure) w.wall({30.0f, 30.0f}, {8.0f, 8.0f});
        if (c.orders != 0) w.registry().emplace<MoveOrder>(e, MoveOrder{.goal = {30.0f, 58.0f}});
        w.step();
        EXPECT_NEAR(w.pose(e).y, c.sinks ? 15.0f - 6.0f / 30.0f : 15.0f, 1e-4f);
        if (c.orders != 0) continue;
        w.step(100);
        EXPECT_NEAR(w.pose(e).y, c.sinks ? 1.0f : 15.0f, 1e-4f);  // never below the ground
    }
}

TEST(MovementFinalPass, AHelicopterOnItsServicePadSettlesOnTheSpot) {
    MoveTestWorld w;
    BuildingDef&  pad = test::addBuilding(w.sim.rules, "Helipad", 8.0f, 8.0f);
    pad.RepairSpot    = {2.0f, 3.0f, 0.0f};  // 2 m to the structure's right, 3 m up
    const Entity site = w.marker({30.0f, 30.0f});
    w.registry().emplace<Building>(site, Building{.def = &pad});
    w.pose(site).yaw = 1.5707964f;  // turned: the spot lies 2 m toward -z
    UnitDef& def     = w.def("Heli");
    def.Air          = true;
    def.FlyHeight    = 14.0f;
    const Entity e   = w.spawn(def, {30.0f, 29.0f});  // 1 m from the spot at (30, 28)
    w.pose(e).y      = 15.0f;
    w.registry().emplace<Patient>(e, Patient{.structure = site});
    w.step();
    EXPECT_NEAR(w.pose(e).y, 15.0f - 6.0f / 30.0f, 1e-4f);
    w.step(100);
    EXPECT_NEAR(w.pose(e).y, 4.0f, 1e-4f);  // the spot's height over the structure
}

TEST(MovementFinalPass, VehiclesOverADecksEdgeArePushedBackOn) {
    struct Case {
        const char* name;
        float       slope;  // of the distance to the deck's edge along x; the edge at x 10
        bool        naval;
        float       x;
        float       end;
    };
    const Case cases[] = {
        {"half its width over the edge", 1.0f, false, 11.0f, 12.0f},
        {"by at most a metre", 1.0f, false, 9.5f, 10.5f},
        {"clear of the edge", 1.0f, false, 13.0f, 13.0f},
        {"no push where the distance field is too steep", 3.0f, false, 11.0f, 11.0f},
        {"ships are not pushed", 1.0f, true, 11.0f, 11.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MoveTestWorld w;
        Terrain&      terrain = w.world().terrain;
        terrain.deckEdge.assign(size_t(terrain.vertexCount()), 0.0f);
        for (int32_t r = 0; r <= terrain.depth; ++r)
            for (int32_t col = 0; col <= terrain.width; ++col)
                terrain.deckEdge[size_t(terrain.vertexIndex(col, r))] = c.slope * (float(col) * 2.0f - 10.0f);
        UnitDef& def   = w.def("Unit");
        def.Width      = 4.0f;
        def.Naval      = c.naval;
        const Entity e = w.spawn(def, {c.x, 30.0f});
        w.step();
        EXPECT_NEAR(w.pose(e).x, c.end, 1e-4f);
        EXPECT_NEAR(w.pose(e).z, 30.0f, 1e-4f);
    }
}

// ---------------------------------------------------------------------------
// Queries
// ---------------------------------------------------------------------------

TEST(MovementQueries, TurretTargetInRangeAndBusyUnits) {
    MoveTestWorld w;
    UnitDef&      armed = w.def("Armed");
    armed.primaryWeapon = &moveTestWeapon(w, "Gun", 40.0f);
    UnitDef&     unarmed = w.def("Unarmed");
    const Entity shooter = w.spawn(armed, {10.0f, 10.0f});
    const Entity at40    = w.marker({10.0f, 50.0f});
    const Entity beyond  = w.marker({10.0f, 50.01f});
    const Entity bare    = w.registry().create();
    const Entity gone    = w.marker({10.0f, 20.0f});
    w.registry().destroy(gone);
    struct Case {
        const UnitDef* def;
        Entity         target;
        bool           inRange;
    };
    const Case cases[] = {{&armed, at40, true},     {&armed, beyond, false}, {&armed, bare, false},
                          {&armed, gone, false},    {&unarmed, at40, false}, {&armed, kNullEntity, false}};
    for (const Case& c : cases) {
        const Unit unit{.def = c.def};
        EXPECT_EQ(turretTargetInRange(w.registry(), {10.0f, 10.0f}, unit, c.target), c.inRange)
            << entityIndex(c.target);
    }

    EXPECT_FALSE(hasMoveOrAttackOrder(w.registry(), shooter));
    w.registry().emplace<AttackOrder>(shooter, AttackOrder{.target = at40});
    EXPECT_TRUE(hasMoveOrAttackOrder(w.registry(), shooter));
    w.registry().remove<AttackOrder>(shooter);
    w.registry().emplace<MoveOrder>(shooter);
    EXPECT_TRUE(hasMoveOrAttackOrder(w.registry(), shooter));
}

}  // namespace
}  // namespace bkn
