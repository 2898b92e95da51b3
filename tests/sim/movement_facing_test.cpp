// The movement phase over hand-made units: facing, hovering and broadsides, water and speed, the final pass and its queries.

#include "movement_fixture.h"

#include <gtest/gtest.h>

namespace bkn {
namespace {

using namespace test::movement;

// ---------------------------------------------------------------------------
// Facing, hovering and broadsides
// ---------------------------------------------------------------------------

TEST(MovementFacing, IdleUnitsTurnToTheFormationsFacing) {
    // The unit spawns with yaw 0, so the yaw column is also the turn made in one tick. The kept
    // column tells whether FaceOnArrival is still on the unit afterwards: a dropped component
    // means the facing was reached or given up, a kept one that the turn can go on in a later
    // tick.
    struct Case {
        const char* name;
        float       turnRate;
        float       facing;
        int         extra;  // 0 none, 1 Naval, 2 Immobile, 3 a move order, 4 a busy deck
        float       yaw;    // after one tick
        bool        kept;
    };
    // At 1.5 rad/s and 30 ticks a second a unit turns 0.05 rad a tick. A facing of 0.015 is less
    // than one such step, so the yaw lands on it without overshooting and the component goes.
    // Ships and immobile units lose the component without turning, while a move order or a busy
    // deck only puts the turn off.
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
        // The goal lies straight ahead along +z, which is heading 0, so driving there needs no
        // turn. A yaw other than 0 would have to come from FaceOnArrival acting too early.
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
    // 19 ticks of 0.05 rad make 0.95, still short of 1.0, so the component must remain. The 20th
    // tick gets there on paper; the 21st leaves room for float rounding.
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
    // East is a positive yaw and west a negative one, so the sign of the first 0.05 rad shows
    // which target won. In the fourth row the primary aims west and the further weapon east, as in
    // the third, and only the attack order on the east target turns the result round.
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
        // Both targets stand 10 m away, well inside the range of 50 given to either weapon, so the
        // choice between them rests on the order of preference and not on reach.
        def.primaryWeapon = &moveTestWeapon(w, "Gun", 50.0f);
        def.extraWeapons  = {&moveTestWeapon(w, "Rocket", 50.0f)};
        const Entity e    = w.spawn(def, {30.0f, 30.0f});
        const Entity east = w.marker({40.0f, 30.0f});
        const Entity west = w.marker({20.0f, 30.0f});
        // Turns the codes of the table into entities: 0 gives the null entity, 1 east and 2 west.
        // The order of this array must match the coding in Case.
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
    // The target bears 0, so the beam headings are -1.5708 and 1.5708, and a ship at -1.0 or 1.0
    // turns to the closer one. In the third row the line points at -1.2 + 1.2 = 0, right on the
    // target. On the beam it would be 0.37 off, outside its arc of 0.3, so turning would lose it
    // and the ship stays.
    const Case cases[] = {
        {"toward the nearer beam", 1.5708f, 0.5f, false, -1.0f, -1.05f},
        {"from the other side", 1.5708f, 0.5f, false, 1.0f, 1.05f},
        {"keeps a heading where more guns bear", 1.2f, 0.3f, false, -1.2f, -1.2f},
        {"launchers alone do not turn it", 1.5708f, 0.5f, true, -1.0f, -1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MoveTestWorld w;
        // Rows are 2 m deep, so the sea reaches to about z 60, well past the ship at z 20. It has
        // to be afloat and clear of the shore, or the final pass could move it as a grounded ship.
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
    // Only the first two lines may count. The third belongs to weapon 1 and the fourth is no
    // turret line, and both have arcs so wide that they would bear at a relative bearing of 0.
    // Were either let in, the rows that expect 0 lines would fail.
    UnitDef   def;
    def.turrets = {moveTestLine(0, 1.5708f, 0.5f, true), moveTestLine(0, -1.5708f, 0.5f, true),
                   moveTestLine(1, 1.5708f, 3.0f, true), moveTestLine(0, 0.0f, 3.1416f, false)};
    struct Case {
        float   bearing, heading;
        int32_t lines;
    };
    // What counts is the bearing minus the heading, compared with each line's facing. For 3.0 and
    // 1.4292 that is 1.5708, right on the first line, so a target that is not due north works the
    // same way. Dead ahead and dead astern are both 1.57 off either beam, far outside the arc of
    // 0.5.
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
    // Speed lost in one tick: 25 m/s² takes off 0.833 m/s and the unit's own Acceleration of 6
    // takes off 0.2 m/s.
    const float brake = 25.0f / 30.0f, own = 6.0f / 30.0f;
    // Two seconds are enough for each row to settle. The tank needs 8 ticks to fall from 10 to 4
    // and 12 to stop, and the hovercraft stopping at 0.2 a tick needs 50 of the 60. A unit that
    // holds 10 m/s covers only 20 m of the 50 m to its goal, so arriving does not slow it.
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
        // Every cell is marked as a ford in the dry row too. There the water level of 0.5 lies
        // below the ground, so that row shows that the mark alone does not slow a tank.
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
        // The hovercraft has Swims set as well, yet 0.3 m of water does not make it swim.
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
    // The water level is 0, so a floating unit sits at minus its Draft, here -0.6. Over ground at
    // -0.3 the water is shallower than the draft and the unit stands on the bottom instead.
    // Without Swims the depth makes no difference to how it stands.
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
        // With no Acceleration the unit neither gains speed nor brakes by itself, so a change from
        // 5 m/s can only come from the swimming cap.
        def.Acceleration = 0.0f;
        const Entity e   = w.spawn(def, {30.0f, 30.0f});
        w.unit(e).speed  = 5.0f;
        w.step();
        EXPECT_EQ(w.unit(e).swimming, c.swimming);
        EXPECT_NEAR(w.pose(e).y, c.y, 1e-5f);
        w.step();  // swimming now: held to SwimSpeed, braking at 25
        // The first tick sets swimming but leaves the speed at 5, so exactly one tick of braking
        // shows here: 5 - 0.833 = 4.167. The speed comes down to SwimSpeed step by step and is not
        // cut to 3 at once.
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
    // Each unit below has a different reason to turn: a move order, a facing to take up, a
    // broadside to bring round and a target to hover towards. The negative rates therefore reach
    // each of those paths, where a step of negative size could turn a unit the wrong way or spoil
    // its pose.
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
    // Heading 1.5707964 points along +x. Rolling at 2 m/s for 60 ticks, which is 2 s, takes it 4 m
    // from x 20 to the 24 checked at the end.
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
    // Starting at 39.9, a step of 0.1414 ends at 40.04, just inside the blocked row or column. The
    // final pass then keeps the part of the move along the free axis and drops the other. In the
    // corner neither part is free, so the unit ends where it began.
    const Case cases[] = {
        {"along x below a wall", true, false, {20.5f, 39.9f}, {20.5f + d, 39.9f}},
        {"along z beside a wall", false, true, {39.9f, 20.5f}, {39.9f, 20.5f + d}},
        {"back to the start in a corner", true, true, {39.9f, 39.9f}, {39.9f, 39.9f}},
        {"free ground", false, false, {20.5f, 20.5f}, {20.5f + d, 20.5f + d}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MoveTestWorld w;
        // The wall is given by centre and size: x 8 to 56 and z 40 to 42, so it fills row 20 well
        // past both sides of the start. The column below is the same with the axes swapped.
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
    // The step is the larger of 2 m/s and MaxSpeed over one tick, cut to a 2 m cell: MaxSpeed 1
    // gives 0.067 m, 12 gives 0.4 m, and 90 would give 3 m but is held to 2 m. With the bow
    // aground, at 33.6 + 5 = 38.6, the ship goes astern and loses its speed. Turned round, its
    // stern is the end past z 38, so it steps ahead and keeps 3 m/s.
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
        // The cosine is 1 for heading 0 and -1 for the ship turned round, so it changes a distance
        // along the heading into one along z.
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
        // This is also FlyHeight above the ground, 1 + 14, so a helicopter that may not land is
        // already at its height and should stay at 15.
        w.pose(e).y       = 15.0f;  // hovering over ground at 1 m
        // Having a Cargo component is what makes the unit a transport here. Its unload flag is set
        // only for the last row, where it lets the helicopter sink although it still has a move
        // order.
        if (c.cargo) w.registry().emplace<Cargo>(e).unload = c.orders == 2;
        if (c.overStructure) w.wall({30.0f, 30.0f}, {8.0f, 8.0f});
        if (c.orders != 0) w.registry().emplace<MoveOrder>(e, MoveOrder{.goal = {30.0f, 58.0f}});
        w.step();
        EXPECT_NEAR(w.pose(e).y, c.sinks ? 15.0f - 6.0f / 30.0f : 15.0f, 1e-4f);
        // Rows with a move order check only the first tick, since later heights would depend on
        // the flight. The idle ones run on: sinking 14 m at 0.2 m a tick takes 70 ticks, so 100
        // are enough to show that the descent stops at the ground.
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
    // The helicopter has no Cargo, so it would not land as an idle transport does. Being the
    // patient of this structure is what brings it down, and it stops at 1 + 3 = 4 m, not at the
    // ground.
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
        bool        blockedBeyond = true;  // the ground west of the edge walled off
    };
    // A vehicle 4 m wide needs 2 m between its centre and the edge. At x 11 it has 1 m and is
    // pushed 1 m to 12. At 9.5 it is 2.5 m short, but one tick moves it no more than 1 m, to 10.5.
    // At 13 it has 3 m and stays.
    const Case cases[] = {
        {"half its width over the edge", 1.0f, false, 11.0f, 12.0f},
        {"by at most a metre", 1.0f, false, 9.5f, 10.5f},
        {"clear of the edge", 1.0f, false, 13.0f, 13.0f},
        {"no push where the distance field is too steep", 3.0f, false, 11.0f, 11.0f},
        {"ships are not pushed", 1.0f, true, 11.0f, 11.0f},
        // A low deck side the grid lets paths cross: a push would pin the unit there.
        {"no push where the ground beyond is open", 1.0f, false, 11.0f, 11.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MoveTestWorld w;
        Terrain&      terrain = w.world().terrain;
        terrain.deckEdge.assign(size_t(terrain.vertexCount()), 0.0f);
        // Vertices stand 2 m apart and there is one more of them than cells each way, hence the <=
        // in both loops. The value is 0 at column 5, which is x 10, positive over the deck to the
        // east and negative beyond the edge.
        for (int32_t r = 0; r <= terrain.depth; ++r)
            for (int32_t col = 0; col <= terrain.width; ++col)
                terrain.deckEdge[size_t(terrain.vertexIndex(col, r))] = c.slope * (float(col) * 2.0f - 10.0f);
        UnitDef& def   = w.def("Unit");
        def.Width      = 4.0f;
        def.Naval      = c.naval;
        if (c.blockedBeyond) w.wall({4.75f, 32.0f}, {9.5f, 64.0f});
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
    // The range limit is inclusive: 40 m away counts and 40.01 m does not. The other rows cover an
    // entity with no components, a handle to a destroyed entity, a unit without a weapon and the
    // null entity, each of which must give false.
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
    // The attack order goes before the move order comes, so each of the two is shown to be enough
    // by itself.
    w.registry().remove<AttackOrder>(shooter);
    w.registry().emplace<MoveOrder>(shooter);
    EXPECT_TRUE(hasMoveOrAttackOrder(w.registry(), shooter));
}

}  // namespace
}  // namespace bkn
