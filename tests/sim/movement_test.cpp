// The movement phase over hand-made units: its records and the formation pace, move orders and attack orders.

#include "movement_fixture.h"

#include <gtest/gtest.h>

namespace bkn {
namespace {

using namespace test::movement;

// ---------------------------------------------------------------------------
// Records and the formation pace
// ---------------------------------------------------------------------------

TEST(MovementRecords, UnitsInViewOrderThenCachesWithTheirFlags) {
    // One world holds a unit for each state a record can describe, placed far enough apart to tell
    // their records apart by entity. Each unit's expected direction and flags stand in the table
    // below.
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
    // From (20, 20) the first point lies straight along +z, giving (0, 1), while the goal lies
    // along +x and would give (1, 0). The two directions differ, so the check shows which of them
    // was used.
    w.registry().get<Path>(moving).points = {{20.0f, 30.0f}, {50.0f, 20.0f}};  // heads for the first point
    const Entity arrived = w.spawn(tank, {30.0f, 20.0f});
    // The goal is 0.05 m away, so there is no direction left to take. The order still stands, and
    // with it the unit doesn't count as parked.
    w.registry().emplace<MoveOrder>(arrived, MoveOrder{.goal = {30.05f, 20.0f}});
    const Entity idle   = w.spawn(tank, {40.0f, 20.0f});
    // A crawl of 0.2 m/s without an order still counts as parked; the 3 m/s of the rolling tank
    // below doesn't.
    w.unit(idle).speed  = 0.2f;
    // A yaw of a quarter turn faces +x, since the heading is (sin yaw, cos yaw). At 3 m/s that
    // makes the velocity (3, 0) checked further down.
    const Entity rolling = w.spawn(tank, {40.0f, 30.0f}, 1.5707964f);
    w.unit(rolling).speed = 3.0f;
    const Entity fighting = w.spawn(tank, {40.0f, 40.0f});
    w.registry().emplace<AttackOrder>(fighting, AttackOrder{.target = moving});
    // Apart from its slow roll, the holding flag is what separates this tank from the chasing one:
    // both have the same attack order, but the chaser isn't parked.
    w.unit(fighting).holding = 1;
    w.unit(fighting).speed   = 0.3f;
    const Entity chasing     = w.spawn(tank, {40.0f, 50.0f});
    w.registry().emplace<AttackOrder>(chasing, AttackOrder{.target = moving});
    const Entity flying = w.spawn(heli, {20.0f, 40.0f});
    const Entity afloat = w.spawn(boat, {30.0f, 40.0f});
    const Entity swimmer = w.spawn(tank, {30.0f, 50.0f});
    w.unit(swimmer).swimming = 1;
    // A marker has a Transform but no Unit, so it stays out of the unit view and gets its record
    // from the SupplyPile instead.
    const Entity cache       = w.marker({50.0f, 50.0f});
    w.registry().emplace<SupplyPile>(cache);
    w.sim.rules.game.CacheRadius = 5.0f;

    // The scratch is reached without naming a world, so it may hold values from an earlier test.
    // The build has to overwrite whatever this test reads.
    MovementScratch& scratch = movementScratch();
    // The records are built directly instead of through step(), so no unit has moved when
    // directions and velocities are compared with the poses set above.
    MovementContext  context{.registry = w.registry(), .terrain = w.world().terrain, .navGrid = w.world().navGrid,
                             .settings = w.sim.rules.game, .scratch = scratch, .dt = kMoveTestDt, .tick = 1};
    // Set beforehand so that the false expected at the end can come from nothing but the build,
    // which must mark the look-ahead data as stale.
    scratch.lookAheadBuilt = true;
    buildMovementRecords(context);

    // Record i belongs to the i-th entity of this view. The view must name the same components as
    // the build, or the order compared here would be another one.
    const std::vector<Entity> order = w.registry().view<Transform, PrevTransform, Unit>().entities();
    // firstCache is both the number of unit records and the index of the first cache: nine units
    // take 0 to 8, and the pile takes 9.
    ASSERT_EQ(scratch.firstCache, order.size());
    ASSERT_EQ(scratch.records.size(), order.size() + 1);
    for (size_t i = 0; i < order.size(); ++i) EXPECT_EQ(scratch.records[i].entity, order[i]);
    const auto recordOf = [&](Entity e) -> const MovementRecord& {
        for (const MovementRecord& r : scratch.records)
            if (r.entity == e) return r;
        // An entity without a record falls back to the pile's, whose transform is null, so the
        // transform check in the loop below fails instead of passing unnoticed.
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
        // The record points at the live Transform in the registry and doesn't hold a copy of it.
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

// Formation 5 has the distances 4, 1, 3, 2 and formation 9 just 7. Formation 9 is created first,
// yet the paces come out by rising id, and the member with id 0 belongs to no formation and yields
// no entry.
TEST(MovementRecords, FormationPaceIsTheUpperMedianPerFormation) {
    MoveTestWorld w;
    struct Member {
        uint32_t formation;
        float    distance;
    };
    const Member members[] = {{9, 7.0f}, {5, 4.0f}, {5, 1.0f}, {0, 2.0f}, {5, 3.0f}, {5, 2.0f}};
    for (const Member& m : members) {
        const Entity e = w.marker({10.0f, 10.0f});
        // These markers have neither Unit nor Path, so the distance to the goal is simply the
        // offset along z.
        w.registry().emplace<MoveOrder>(e, MoveOrder{.goal = {10.0f, 10.0f + m.distance}, .formationId = m.formation});
    }
    // The paces remain in the scratch after the phase has run, which lets the test read them
    // afterwards.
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
    // Without acceleration the speed can neither rise nor fall, so the tank rolls 3 m/s / 30 = 0.1
    // m in the tick, along a heading of 0.5 rad.
    tank.Acceleration  = 0.0f;
    const Entity e     = w.spawn(tank, {20.0f, 20.0f}, 0.5f);
    w.unit(e).speed    = 3.0f;
    Path path;
    path.points = {{20.0f, 20.0f}};
    // The path ages by one per tick even though the unit has no order to follow it.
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
    // Ahead of a ground unit, half a metre ends the move and one metre doesn't. Behind it, a goal
    // within its Radius ends the move too, so it needn't turn round for a metre. A helicopter gets
    // no such allowance behind.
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
        // The order comes without a Path, so the move must be ended by the distance to the goal
        // alone.
        w.registry().emplace<MoveOrder>(e, MoveOrder{.goal = glm::vec2(30.0f, 30.0f) + c.offset});
        w.step();
        EXPECT_EQ(w.registry().allOf<MoveOrder>(e), !c.ends);
        if (!c.ends) continue;
        EXPECT_FALSE(w.registry().allOf<Path>(e));
        EXPECT_EQ(w.unit(e).speed, 0.0f);
        // The pose must be exactly the starting one: a short move ends before the unit takes a
        // step or turns toward the goal.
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
    // 90 ticks are 3 s. A half turn at 0.3 rad/s takes pi / 0.3 = 10.5 s, about 314 ticks, so the
    // slow ship must be given more than that or it would lose its order while still turning.
    const Case cases[] = {{"tank", false, 90}, {"ship turning at 0.3 rad/s", true, 344}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MoveTestWorld w;
        UnitDef&      def = w.def("Unit");
        glm::vec2     start(32.0f, 39.5f);
        if (c.naval) {
            // The grid has vertex rows 0 to 32, so a shore row of 40 puts all of them 5 m under
            // water. This rebuilds the navigation grid and therefore comes before the wall is
            // added to it.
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
        // The path is a single point beyond the wall, so following it drives the unit straight
        // into the blocked cells with no way round.
        w.order(e, {32.0f, 56.0f});
        const MoveClass moveClass = def.moveClass();
        // The position is checked after each tick, not just at the end, so a unit that slips into
        // the wall and out again would also fail.
        for (int32_t i = 0; i < c.patience; ++i) {
            w.step();
            ASSERT_FALSE(w.world().navGrid.blockedAt({w.pose(e).x, w.pose(e).z}, moveClass)) << "tick " << w.tick;
        }
        ASSERT_TRUE(w.registry().allOf<MoveOrder>(e));
        EXPECT_GT(w.unit(e).speed, 0.0f);  // still pressing on
        EXPECT_EQ(w.registry().get<MoveOrder>(e).stuckTicks, c.patience);
        // The count has reached the patience exactly and the order is still there; this one
        // further tick must remove both order and path.
        w.step();
        EXPECT_FALSE(w.registry().allOf<MoveOrder>(e));
        EXPECT_FALSE(w.registry().allOf<Path>(e));
    }
}

TEST(MovementMoveOrder, AGroupMoveArrivesAroundAWall) {
    MoveTestWorld w;
    // With the outer two cells blocked, the free ground spans 4 to 60 m, which leaves a gap of 8 m
    // at either end of the wall.
    w.wall({32.0f, 41.0f}, {40.0f, 2.0f});  // x 12 to 52 along z 40 to 42
    UnitDef&     tank = w.def("Tank");
    const Entity e    = w.spawn(tank, {30.0f, 30.0f});
    const Entity units[] = {e};
    // Unlike order(), this runs the path search, and the Path is expected on the unit before the
    // first tick.
    issueGroupMove(w.registry(), w.world().navGrid, units, {32.0f, 52.0f}, false, FormationKind::Block);
    ASSERT_TRUE(w.registry().allOf<Path>(e));
    int32_t ticks = 0;
    // The limit of 900 ticks, 30 s, ends the loop if the tank never arrives; the order still being
    // there then fails the test.
    while (w.registry().allOf<MoveOrder>(e) && ticks < 900) {
        w.step();
        ++ticks;
        ASSERT_FALSE(w.world().navGrid.blockedAt({w.pose(e).x, w.pose(e).z}, MoveGround)) << "tick " << ticks;
    }
    EXPECT_FALSE(w.registry().allOf<MoveOrder>(e));
    EXPECT_LT(glm::distance(glm::vec2(w.pose(e).x, w.pose(e).z), glm::vec2(32.0f, 52.0f)), tank.Radius);
    // The order may end while the tank is still rolling, so it gets 2 s to brake.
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
    // The distances to the goal are 24, 30 and 35 m, so the median is the middle tank's 30. The
    // front one slows to half of 6 m/s, and the last one ignores the group's speed and uses its
    // MaxSpeed of 10.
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
        // Starting at 50 makes both outcomes visible: a tick without progress gives 51, while
        // waiting for the group resets the count to 0.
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

TEST(MovementRecords, MembersTheFormationHoldsBackAreMarkedPaced) {
    MoveTestWorld w;
    UnitDef&      tank = w.def("Tank");
    struct Case {
        const char* name;
        float       behindMedian;  // metres farther from the goal than the median member
        uint8_t     paced;
    };
    // The distances are 24, 27.5, 28.5, 30, 35 and 38 m. With six members the upper median is the
    // element at index 3, the 30 m one. The limit for being held back lies between 1.5 and 2.5 m
    // ahead of it.
    const Case cases[] = {
        {"6 m ahead", -6.0f, 1},
        {"2.5 m ahead", -2.5f, 1},
        {"1.5 m ahead", -1.5f, 0},
        {"the median", 0.0f, 0},
        {"5 m behind", 5.0f, 0},
        {"8 m behind", 8.0f, 0},
    };
    std::vector<Entity> units;
    for (size_t i = 0; i < std::size(cases); ++i) {
        // Columns 9 m apart, from x 7 to 52, keep the tanks clear of each other and of the blocked
        // border.
        const float  x = 7.0f + 9.0f * static_cast<float>(i);
        const Entity e = w.spawn(tank, {x, 26.0f - cases[i].behindMedian});  // the median 30 m from the goals
        w.order(e, {x, 56.0f});
        w.registry().get<MoveOrder>(e).formationId = 7;
        w.registry().get<MoveOrder>(e).groupSpeed  = 6.0f;
        units.push_back(e);
    }
    const Entity alone = w.spawn(tank, {30.0f, 8.0f});  // in no formation
    w.order(alone, {30.0f, 56.0f});
    w.step();
    const std::vector<MovementRecord>& records = movementScratch().records;
    for (size_t i = 0; i < units.size(); ++i) {
        // Records follow the registry's view order, so they are looked up by entity and not by the
        // order of spawning.
        const auto record = std::find_if(records.begin(), records.end(),
                                         [&](const MovementRecord& r) { return r.entity == units[i]; });
        ASSERT_NE(record, records.end());
        EXPECT_EQ(record->paced, cases[i].paced) << cases[i].name;
    }
    const auto single = std::find_if(records.begin(), records.end(), [&](const MovementRecord& r) { return r.entity == alone; });
    ASSERT_NE(single, records.end());
    EXPECT_EQ(single->paced, 0);
}

TEST(MovementMoveOrder, AnAttackMoveStandsStillWhileItsTurretFights) {
    struct Case {
        const char* name;
        bool        attackMove;
        bool        primaryEngaged;
        float       targetDistance;
        bool        extraEngaged;
        bool        holds;
        int32_t     primaryRounds = -1;  // -1: unlimited
        int32_t     extraRounds   = -1;
    };
    // The primary weapon must be engaged, loaded and within its 50 m. A further weapon holds the
    // unit when engaged and loaded, even with the target at 80 m, beyond the Rocket's 60. In the
    // last case the primary is empty, so the further weapon's 3 rounds do the holding.
    const Case cases[] = {
        {"primary engaged within range", true, true, 20.0f, false, true},
        {"primary engaged out of range", true, true, 80.0f, false, false},
        {"a further weapon engaged", true, false, 80.0f, true, true},
        {"a plain move does not stop", false, true, 20.0f, false, false},
        {"an empty primary does not stop it", true, true, 20.0f, false, false, 0},
        {"an empty further weapon does not stop it", true, false, 80.0f, true, false, -1, 0},
        {"one weapon with rounds still stops it", true, true, 20.0f, true, true, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MoveTestWorld w;
        UnitDef&      def = w.def("Tank");
        def.primaryWeapon = &moveTestWeapon(w, "Gun", 50.0f);
        def.extraWeapons  = {&moveTestWeapon(w, "Rocket", 60.0f)};
        const Entity e    = w.spawn(def, {30.0f, 20.0f});
        w.order(e, {30.0f, 50.0f}, c.attackMove);
        // Holding to fight resets the count to 0, so a long fight can't use up the order's
        // patience; a tick without holding takes it to 41.
        w.registry().get<MoveOrder>(e).stuckTicks = 40;
        const Entity enemy = w.marker({30.0f + c.targetDistance, 20.0f});
        Turret&      turret = w.registry().get<Turret>(e);
        turret.target       = enemy;
        turret.engaged      = c.primaryEngaged ? 1 : 0;
        turret.extra[0]     = {.target = enemy, .engaged = uint8_t(c.extraEngaged ? 1 : 0)};
        // Slot 0 counts the primary weapon's rounds and slot 1 those of extra[0].
        turret.magazine     = {c.primaryRounds, c.extraRounds, -1, -1};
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
        // The handle starts out valid but without a Transform, which is case 1 as it stands. Case
        // 0 turns it into a handle to a dead entity, and case 2 swaps it for a marker with a
        // position.
        Entity       target = w.registry().create();
        if (c.target == 0) w.registry().destroy(target);
        if (c.target == 2) target = w.marker({30.0f, 20.0f});
        w.registry().emplace<AttackOrder>(e, AttackOrder{.target = target});
        // The path must go together with the attack order, or the unit would keep a route to a
        // target that no longer counts.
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
    // With a Range of 50 the reach is 0.9 * 50 = 45 m, so 44 holds and 46 doesn't. Inside
    // MinRange, and with no weapons at all, the unit holds without being engaged, since moving
    // closer would gain nothing.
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
        // The unarmed case is why the Turret is looked up with tryGet here and not with get.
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
    // At 40 m the gun's reach of 0.9 * 60 = 54 m is enough, but the launcher's 0.9 * 30 = 27 m
    // isn't. Using the primary's reach for both targets would wrongly stop the unit short of the
    // helicopter.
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
        // The target is a real unit and not a marker, because its class comes from its UnitDef.
        const Entity target     = w.spawn(targetDef, {10.0f, 50.0f});
        w.registry().emplace<AttackOrder>(e, AttackOrder{.target = target});
        Turret& turret  = w.registry().get<Turret>(e);
        turret.target   = target;
        turret.engaged  = 1;
        w.step();
        EXPECT_EQ(w.unit(e).holding, c.holds ? 1 : 0);
    }
}

}  // namespace
}  // namespace bkn
