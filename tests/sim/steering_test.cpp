#include "data/game_rules_settings.h"
#include "data/unit_def.h"
#include "ecs/registry.h"
#include "sim/components.h"
#include "sim/movement.h"
#include "terrain/nav_grid.h"
#include "terrain/terrain.h"

#include "sim_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace bkn {
namespace {

constexpr float kSteerPi = 3.14159265f;

UnitDef steerDef(float maxSpeed, float acceleration, float turnRate, bool naval = false) {
    UnitDef def;
    def.MaxSpeed     = maxSpeed;
    def.Acceleration = acceleration;
    def.TurnRate     = turnRate;
    def.Naval        = naval;
    return def;
}

// ---------------------------------------------------------------------------
// Turning and speed

TEST(SteerTowards, SpeedFollowsBrakingCruiseAndTurningCircle) {
    struct Case {
        const char* name;
        UnitDef     def;
        glm::vec2   point;     // the unit stands at the origin facing +z
        float       distance;  // to the goal
        float       speed;
    };
    const Case cases[] = {
        // sqrt(2 * 2 * max(0, 0.4 - 0.5)) = 0
        {"at the goal", steerDef(8.0f, 2.0f, 2.0f), {0.0f, 0.4f}, 0.4f, 0.0f},
        // braking sqrt(2 * 0.5 * 1) = 1 under the cruise cap 8 * 0.2
        {"braking", steerDef(8.0f, 0.5f, 2.0f), {0.0f, 1.5f}, 1.5f, 1.0f},
        // cruise 8 * clamp(4.5 / 20.8, 0.2, 1) under braking sqrt(2 * 2 * 4) = 4
        {"cruise near the goal", steerDef(8.0f, 2.0f, 2.0f), {0.0f, 4.5f}, 4.5f, 8.0f * 4.5f / 20.8f},
        {"cruise", steerDef(8.0f, 6.0f, 2.0f), {0.0f, 50.0f}, 100.0f, 8.0f},
        // cos 45 degrees squared
        {"misaligned", steerDef(8.0f, 6.0f, 2.0f), {10.0f, 10.0f}, 100.0f, 4.0f},
        {"point abeam", steerDef(8.0f, 6.0f, 2.0f), {10.0f, 0.0f}, 100.0f, 0.0f},
        {"point behind", steerDef(8.0f, 6.0f, 2.0f), {0.0f, -10.0f}, 100.0f, 0.0f},
        // a ship keeps 0.3 of its speed, but turns through the point: max(1, 10 * 0.2 / 2)
        {"ship abeam", steerDef(8.0f, 6.0f, 0.2f, true), {10.0f, 0.0f}, 100.0f, 1.0f},
        {"ship abeam, fast turn", steerDef(8.0f, 6.0f, 2.0f, true), {10.0f, 0.0f}, 100.0f, 8.0f * 0.3f},
        // at 45 degrees: the turning circle max(1, 20 * 0.2 / (2 sin 45)) under 8 cos^2 45 = 4
        {"ship at 45 degrees", steerDef(8.0f, 6.0f, 0.2f, true), {14.142136f, 14.142136f}, 100.0f, 2.828427f},
        {"ship dead ahead", steerDef(8.0f, 6.0f, 0.2f, true), {0.0f, 10.0f}, 100.0f, 8.0f},
    };
    for (const Case& c : cases) {
        Transform t;
        EXPECT_NEAR(steerTowards(t, c.def, c.point, c.distance, 1.0f / 30.0f), c.speed, 1e-4f) << c.name;
    }
}

TEST(SteerTowards, TurnsByAtMostTurnRateAndWraps) {
    struct Case {
        float     yaw;
        glm::vec2 point;
        float     turnRate;
        float     dt;
        float     yawAfter;
    };
    const Case cases[] = {
        {0.0f, {10.0f, 0.0f}, 2.0f, 0.1f, 0.2f},           // right, clamped
        {0.0f, {-10.0f, 0.0f}, 2.0f, 0.1f, -0.2f},         // left, clamped
        {0.0f, {1.0f, 10.0f}, 2.0f, 0.1f, 0.0996687f},     // atan2(1, 10) is within reach
        {3.1f, {-3.0f, -10.0f}, 2.0f, 0.1f, -2.9831853f},  // across the wrap: 3.1 + 0.2 - 2 pi
        {1.0f, {0.0f, 10.0f}, 0.0f, 0.1f, 1.0f},           // no turn rate
    };
    for (const Case& c : cases) {
        Transform t;
        t.yaw = c.yaw;
        steerTowards(t, steerDef(8.0f, 6.0f, c.turnRate), c.point, 50.0f, c.dt);
        EXPECT_NEAR(t.yaw, c.yawAfter, 1e-4f) << c.yaw << " to " << c.point.x << "," << c.point.y;
    }
}

TEST(SteerTowards, NegativeRatesReadAsZero) {
    // The loader accepts Acceleration and TurnRate below 0.
    struct Case {
        bool      naval;
        glm::vec2 point;
        float     distance;
    };
    const Case cases[] = {
        {false, {0.0f, 20.0f}, 20.0f},
        {false, {10.0f, 0.0f}, 20.0f},
        {true, {10.0f, 0.0f}, 20.0f},
        {true, {-3.0f, 4.0f}, 0.2f},
        {false, {std::numeric_limits<float>::quiet_NaN(), 4.0f}, 5.0f},
    };
    for (const Case& c : cases) {
        Transform   t;
        t.yaw             = 0.5f;
        const float speed = steerTowards(t, steerDef(8.0f, -1.0f, -1.0f, c.naval), c.point, c.distance, 0.1f);
        EXPECT_EQ(speed, 0.0f) << c.point.x << "," << c.point.y;  // no acceleration: no braking speed
        EXPECT_EQ(t.yaw, 0.5f);                                   // no turn
    }
}

// ---------------------------------------------------------------------------
// Path following

TEST(NextPathPoint, SkipsReachedAndVisibleWaypoints) {
    Terrain terrain = test::buildFlatTerrain(32, 32);
    NavGrid grid;
    grid.build(terrain, {});
    grid.addOccupancyRect({20.0f, 20.0f}, {10.0f, 2.0f}, 1);  // a wall across x 15..25 at z 20
    ASSERT_FALSE(grid.straightLineClear({20.0f, 10.0f}, {20.0f, 28.0f}, MoveGround));

    const std::vector<glm::vec2> points = {{20.0f, 12.0f}, {20.0f, 28.0f}, {20.0f, 44.0f}};
    struct Case {
        const char* name;
        glm::vec2   position;
        uint64_t    next;
        uint64_t    nextAfter;
    };
    const Case cases[] = {
        {"2 m from the waypoint, wall ahead", {20.0f, 10.0f}, 0, 1},
        {"waypoint out of reach, wall ahead", {20.0f, 5.0f}, 0, 0},
        {"clear lines all the way", {40.0f, 12.0f}, 0, 2},
        {"on the last waypoint", {20.0f, 44.0f}, 2, 2},
    };
    for (const Case& c : cases) {
        Path path;
        path.points    = points;
        path.next      = c.next;
        path.moveClass = MoveGround;
        const glm::vec2 at = nextPathPoint(grid, c.position, path);
        EXPECT_EQ(path.next, c.nextAfter) << c.name;
        EXPECT_EQ(at, points[c.nextAfter]) << c.name;
    }
}

TEST(PathNeedsReplan, OnlyPartialPathsNearTheirEnd) {
    struct Case {
        bool      partial;
        uint64_t  next;
        glm::vec2 position;
        bool      replan;
    };
    const Case cases[] = {
        {true, 1, {25.0f, 0.0f}, true},
        {true, 1, {31.0f, 0.0f}, false},
        {false, 1, {25.0f, 0.0f}, false},  // a whole path is followed to its end
        {true, 0, {25.0f, 0.0f}, false},   // the last waypoint is not yet next
    };
    for (const Case& c : cases) {
        Path path;
        path.points  = {{50.0f, 0.0f}, {0.0f, 0.0f}};
        path.next    = c.next;
        path.partial = c.partial ? 1 : 0;
        EXPECT_EQ(pathNeedsReplan(path, c.position), c.replan) << c.partial << " " << c.next << " " << c.position.x;
    }
}

// ---------------------------------------------------------------------------
// Avoidance: records built by hand

// A tank-sized capsule (half segment 1, radius 1) facing along yaw.
MovementRecord steerRecord(float x, float z, float yaw = 0.0f) {
    MovementRecord r;
    r.x           = x;
    r.z           = z;
    r.sin         = std::sin(yaw);
    r.cos         = std::cos(yaw);
    r.halfSegment = 1.0f;
    r.radius      = 1.0f;
    return r;
}

MovementRecord steerParked(float x, float z, float yaw = 0.0f) {
    MovementRecord r = steerRecord(x, z, yaw);
    r.parked         = 1;
    return r;
}

MovementRecord steerMoving(float x, float z, glm::vec2 velocity, glm::vec2 desired) {
    MovementRecord r = steerRecord(x, z, std::atan2(velocity.x, velocity.y));
    r.vx             = velocity.x;
    r.vz             = velocity.y;
    r.dx             = desired.x;
    r.dz             = desired.y;
    return r;
}

MovementRecord steerCache(float x, float z, float radius) {
    MovementRecord r;
    r.x      = x;
    r.z      = z;
    r.radius = radius;
    r.parked = 1;
    return r;
}

// The unit under test is record 0: a tank facing +z at kSteerOrigin, MaxSpeed 8.
// Tests place the others relative to it; the origin keeps everyone well inside the map.
const glm::vec2 kSteerOrigin(100.0f, 100.0f);

struct SteerAvoidance : ::testing::Test {
    UnitDef           def = steerDef(8.0f, 6.0f, 2.0f);
    GameRulesSettings settings;  // GiveWayTime 1, FollowGap 1.5
    MovementScratch   scratch;
    Registry          registry;
    Terrain           terrain;
    NavGrid           navGrid;

    static glm::vec2 at(glm::vec2 relative) { return kSteerOrigin + relative; }

    // Records: the unit, the other units, then the caches; E as the phase sets it.
    void setRecords(const std::vector<MovementRecord>& others, const std::vector<MovementRecord>& caches = {}) {
        scratch.records.clear();
        scratch.records.push_back(steerMoving(0.0f, 0.0f, {0.0f, 8.0f}, {0.0f, 1.0f}));
        scratch.records.insert(scratch.records.end(), others.begin(), others.end());
        scratch.firstCache = scratch.records.size();
        scratch.records.insert(scratch.records.end(), caches.begin(), caches.end());
        for (MovementRecord& r : scratch.records) {
            r.x += kSteerOrigin.x;
            r.z += kSteerOrigin.y;
        }
        scratch.lookAheadExtent = 0.0f;
        for (size_t i = 0; i < scratch.firstCache; ++i)
            if (!scratch.records[i].airborne)
                scratch.lookAheadExtent = std::max(
                    scratch.lookAheadExtent, scratch.records[i].radius + scratch.records[i].halfSegment);
        scratch.lookAheadBuilt = false;
    }

    struct Detour {
        glm::vec2 point;  // relative to the unit
        float     cap       = 0.0f;
        bool      giveUp    = false;
        bool      following = false;
    };
    Detour detour(glm::vec2 point, glm::vec2 goal) {
        buildLookAheadGrid(scratch, 256.0f);
        Detour d;
        d.point = avoidanceDetour(scratch.records, scratch.firstCache, scratch.lookAheadGrid,
                                  scratch.lookAheadExtent, 0, def, settings, at(point), at(goal), d.cap, d.giveUp,
                                  d.following) -
                  kSteerOrigin;
        return d;
    }

    MovementContext context(uint64_t tick) {
        return MovementContext{registry, terrain, navGrid, settings, scratch, 1.0f / 30.0f, tick, 256.0f, 0};
    }

    // The unit's own components, standing on its record.
    Transform unitTransform() const {
        Transform t;
        t.x = kSteerOrigin.x;
        t.z = kSteerOrigin.y;
        return t;
    }
};

TEST_F(SteerAvoidance, FollowerTakesLeaderSpeedPlusGap) {
    // Leader moving +z at 2 m/s: gap = ahead - (2 + 2), speed 2 + 1.5 * (gap - 1.5).
    struct Case {
        float ahead;
        float cap;
        bool  following;
    };
    const Case cases[] = {
        {6.0f, 2.75f, true},
        {8.0f, 5.75f, true},
        {5.0f, 1.25f, true},
        {3.5f, 0.0f, true},    // closer than FollowGap: stop
        {14.0f, 8.0f, false},  // past the look-ahead of 1 * 8 + 2 + 1.5
    };
    for (const Case& c : cases) {
        setRecords({steerMoving(0.0f, c.ahead, {0.0f, 2.0f}, {0.0f, 1.0f})});
        const Detour d = detour({0.0f, 100.0f}, {0.0f, 100.0f});
        EXPECT_EQ(d.point, glm::vec2(0.0f, 100.0f)) << c.ahead;  // a leader is no obstacle
        EXPECT_NEAR(d.cap, c.cap, 1e-4f) << c.ahead;
        EXPECT_EQ(d.following, c.following) << c.ahead;
        EXPECT_FALSE(d.giveUp);
    }

    // Through the cached steering: the unit is held to the leader's pace and says it follows.
    setRecords({steerMoving(0.0f, 6.0f, {0.0f, 2.0f}, {0.0f, 1.0f})});
    MovementContext ctx = context(7);
    Transform       t = unitTransform();
    Unit            unit;
    unit.def           = &def;
    bool        giveUp = true;
    const float speed  = steerWithAvoidance(ctx, t, unit, at({0.0f, 100.0f}), 100.0f, at({0.0f, 100.0f}), giveUp);
    EXPECT_NEAR(speed, 2.75f, 1e-4f);
    EXPECT_EQ(unit.followingLeader, 1);
    EXPECT_EQ(unit.detouring, 0);
    EXPECT_FALSE(giveUp);
}

TEST_F(SteerAvoidance, ALeaderHeldByItsFormationsPaceSetsNoPace) {
    // Leader 6 m ahead moving +z at 2 m/s: followed at 2.75 m/s unless its formation
    // holds it back, when the unit keeps its own cap; parked, it is an obstacle either way.
    struct Case {
        const char* name;
        bool        paced;
        bool        parked;
        float       cap;
        bool        following;
        bool        detour;
    };
    const Case cases[] = {
        {"a leader at its own pace", false, false, 2.75f, true, false},
        {"a leader held by the pace", true, false, 8.0f, false, false},
        {"held and parked", true, true, 2.0f, false, true},
    };
    for (const Case& c : cases) {
        MovementRecord leader = steerMoving(0.0f, 6.0f, {0.0f, c.parked ? 0.0f : 2.0f}, {0.0f, 1.0f});
        leader.paced          = c.paced ? 1 : 0;
        leader.parked         = c.parked ? 1 : 0;
        setRecords({leader});
        const Detour d = detour({0.0f, 100.0f}, {0.0f, 100.0f});
        EXPECT_NEAR(d.cap, c.cap, 1e-4f) << c.name;
        EXPECT_EQ(d.following, c.following) << c.name;
        EXPECT_EQ(d.point != glm::vec2(0.0f, 100.0f), c.detour) << c.name;
    }
}

TEST_F(SteerAvoidance, ParkedUnitOnTheGoalGivesUp) {
    struct Case {
        const char*    name;
        MovementRecord other;
        glm::vec2      goal;
        bool           giveUp;
    };
    const Case cases[] = {
        {"parked on the goal", steerParked(0.0f, 5.0f), {0.0f, 5.0f}, true},
        // the segment's end (0, 6) is 2.4 m from the goal, within 1 + 1 + 0.5
        {"goal by its end", steerParked(0.0f, 5.0f), {0.0f, 8.4f}, true},
        {"goal past its reach", steerParked(0.0f, 5.0f), {0.0f, 8.6f}, false},
        {"more than 2 m away", steerParked(0.0f, 9.0f), {0.0f, 9.0f}, false},
        {"moving across", steerMoving(0.0f, 5.0f, {2.0f, 0.0f}, {1.0f, 0.0f}), {0.0f, 5.0f}, false},
    };
    for (const Case& c : cases) {
        setRecords({c.other});
        EXPECT_EQ(detour({0.0f, 20.0f}, c.goal).giveUp, c.giveUp) << c.name;
    }

    setRecords({steerParked(0.0f, 5.0f)});
    MovementContext ctx = context(3);
    Transform       t = unitTransform();
    Unit            unit;
    unit.def    = &def;
    bool giveUp = false;
    steerWithAvoidance(ctx, t, unit, at({0.0f, 5.0f}), 5.0f, at({0.0f, 5.0f}), giveUp);
    EXPECT_TRUE(giveUp);
    EXPECT_EQ(unit.giveUp, 1);
}

TEST_F(SteerAvoidance, ObstacleTurnsTheUnitAsideAndSlowsIt) {
    // Steering at (0, 30); the detour is 30 m out, turned by `turn` (positive: right).
    const float reach26 = std::sqrt(104.0f);  // |(2, 10)|
    struct Case {
        const char*    name;
        MovementRecord other;
        bool           cache;
        float          turn;
        float          cap;
    };
    const Case cases[] = {
        // sw = 2.6: asin(2.6 / 10); slow 8 * 6 / 9 under follow 1.5 * (6 - 1.5)
        {"dead ahead", steerParked(0.0f, 10.0f), false, std::asin(0.26f), 6.75f},
        {"slightly right", steerParked(0.3f, 10.0f), false,
         std::atan2(0.3f, 10.0f) + std::asin(2.6f / std::sqrt(100.09f)), 6.75f},
        // no follow speed: 8 * clamp(0.5 / 9, 0.25, 1)
        {"close ahead", steerParked(0.0f, 4.5f), false, std::asin(2.6f / 4.5f), 2.0f},
        {"to the left", steerParked(-2.0f, 10.0f), false,
         std::atan2(-2.0f, 10.0f) + std::asin(2.6f / reach26), 8.0f},
        {"to the right", steerParked(2.0f, 10.0f), false,
         std::atan2(2.0f, 10.0f) - std::asin(2.6f / reach26), 8.0f},
        // broadside at 3 m: sw = 3.6 exceeds the distance, asin(1) is held to 1.4
        {"broadside, close", steerParked(0.0f, 3.0f, kSteerPi / 2.0f), false, 1.4f, 2.0f},
        // oncoming, not moving the unit's way
        {"oncoming", steerMoving(0.0f, 10.0f, {0.0f, -3.0f}, {0.0f, -1.0f}), false, std::asin(0.26f), 6.75f},
        // a supply cache of radius 4: sw = 5.6, slow 8 * 0.25 under follow 1.5 * (3 - 1.5)
        {"supply cache", steerCache(0.0f, 9.0f, 4.0f), true, std::asin(5.6f / 9.0f), 2.25f},
    };
    for (const Case& c : cases) {
        if (c.cache) setRecords({}, {c.other});
        else setRecords({c.other});
        const Detour d = detour({0.0f, 30.0f}, {0.0f, 30.0f});
        EXPECT_NEAR(d.point.x, 30.0f * std::sin(c.turn), 1e-3f) << c.name;
        EXPECT_NEAR(d.point.y, 30.0f * std::cos(c.turn), 1e-3f) << c.name;
        EXPECT_LE(std::atan2(d.point.x, d.point.y), 1.4f + 1e-5f) << c.name;
        EXPECT_NEAR(d.cap, c.cap, 1e-3f) << c.name;
        EXPECT_FALSE(d.giveUp) << c.name;
        EXPECT_FALSE(d.following) << c.name;
    }
}

TEST_F(SteerAvoidance, NeighboursThatDoNotCount) {
    MovementRecord afloat  = steerParked(0.0f, 10.0f);
    afloat.afloat          = 1;
    MovementRecord above   = steerParked(0.0f, 10.0f);
    above.height           = 4.0f;
    MovementRecord flying  = steerParked(0.0f, 10.0f);
    flying.airborne        = 1;
    struct Case {
        const char*    name;
        MovementRecord other;
        glm::vec2      point;
    };
    const Case cases[] = {
        {"afloat", afloat, {0.0f, 30.0f}},
        {"4 m above", above, {0.0f, 30.0f}},
        {"airborne", flying, {0.0f, 30.0f}},
        {"behind", steerParked(0.0f, -5.0f), {0.0f, 30.0f}},
        {"beyond the look-ahead", steerParked(0.0f, 14.0f), {0.0f, 30.0f}},  // 11.5 + 2
        {"out to the side", steerParked(3.7f, 8.0f), {0.0f, 30.0f}},           // sw = 3.6
        {"point reached first", steerParked(0.0f, 10.0f), {0.0f, 0.05f}},      // L < 0.1
    };
    for (const Case& c : cases) {
        setRecords({c.other});
        const Detour d = detour(c.point, c.point);
        EXPECT_NEAR(d.point.x, c.point.x, 1e-4f) << c.name;
        EXPECT_NEAR(d.point.y, c.point.y, 1e-4f) << c.name;
        EXPECT_EQ(d.cap, 8.0f) << c.name;
        EXPECT_FALSE(d.giveUp) << c.name;
    }

    // Beyond the point steered at, a parked unit slows the unit but does not turn it.
    setRecords({steerParked(0.0f, 10.0f)});
    const Detour d = detour({0.0f, 5.0f}, {0.0f, 5.0f});
    EXPECT_EQ(d.point, glm::vec2(0.0f, 5.0f));
    EXPECT_NEAR(d.cap, 6.75f, 1e-4f);
}

TEST_F(SteerAvoidance, ResultServesTwoTicks) {
    setRecords({steerParked(0.0f, 10.0f)});
    Transform t = unitTransform();
    Unit      unit;
    unit.def    = &def;
    bool giveUp = false;

    MovementContext first = context(10);
    steerWithAvoidance(first, t, unit, at({0.0f, 30.0f}), 30.0f, at({0.0f, 30.0f}), giveUp);
    EXPECT_TRUE(scratch.lookAheadBuilt);
    EXPECT_EQ(unit.avoidTick, 11);
    EXPECT_EQ(unit.detouring, 1);
    EXPECT_GT(t.yaw, 0.0f);  // turning right, toward the detour
    const glm::vec2 weighed = unit.detour;

    // The next tick: the obstacle has gone, but the unit keeps the weighed result.
    scratch.records[1].x  += 100.0f;
    scratch.lookAheadBuilt = false;
    MovementContext second = context(11);
    const float     held   = steerWithAvoidance(second, t, unit, at({0.0f, 30.0f}), 30.0f, at({0.0f, 30.0f}), giveUp);
    EXPECT_FALSE(scratch.lookAheadBuilt);
    EXPECT_EQ(unit.detour, weighed);
    EXPECT_EQ(unit.detouring, 1);
    EXPECT_NEAR(unit.avoidCap, 6.75f, 1e-4f);
    EXPECT_LE(held, 6.75f);

    // The tick after weighs again.
    MovementContext third = context(12);
    steerWithAvoidance(third, t, unit, at({0.0f, 30.0f}), 30.0f, at({0.0f, 30.0f}), giveUp);
    EXPECT_TRUE(scratch.lookAheadBuilt);
    EXPECT_EQ(unit.avoidTick, 13);
    EXPECT_EQ(unit.detouring, 0);
    EXPECT_EQ(unit.avoidCap, 8.0f);
}

TEST_F(SteerAvoidance, LookAheadGridHoldsUnitsOnTheGround) {
    MovementRecord flying = steerRecord(20.0f, 20.0f);
    flying.airborne       = 1;
    MovementRecord big    = steerRecord(30.0f, 30.0f);
    big.halfSegment       = 2.0f;
    big.radius            = 1.5f;
    setRecords({flying, big}, {steerCache(40.0f, 40.0f, 4.0f)});
    buildLookAheadGrid(scratch, 256.0f);
    EXPECT_TRUE(scratch.lookAheadBuilt);
    EXPECT_EQ(scratch.lookAheadGrid.cellSize, 7.0f);  // twice the largest extent 3.5
    std::vector<uint32_t> found;
    scratch.lookAheadGrid.forEachInDisc({128.0f, 128.0f}, 256.0f, [&](uint32_t i) { found.push_back(i); });
    EXPECT_EQ(found, (std::vector<uint32_t>{0, 2}));

    // Small units still get 1 m cells.
    setRecords({});
    scratch.lookAheadExtent = 0.2f;
    buildLookAheadGrid(scratch, 256.0f);
    EXPECT_EQ(scratch.lookAheadGrid.cellSize, 1.0f);
}

}  // namespace
}  // namespace bkn
