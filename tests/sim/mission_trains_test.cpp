/*
 * Drives mission trains along short straight railways and checks sending, car placement, the run
 * to the station and away, and the boarding of units. A fixture builds roads and stations into a
 * simulated world, spawnTrain adds a train to the world's list, and the tests move it with
 * stepMissionTrain alone or with the full tick. Cargo holds the records of units to set down on
 * arrival; aboard holds the records of units that entered while the train stood. Orders name a
 * train by its index in the list, so many checks depend on trains keeping their places there.
 */
#include "sim/match_world.h"

#include "data/unit_def.h"
#include "sim/mission_runtime.h"
#include "sim_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace bkn {
namespace {

// A straight line north along x = 100 from z = 10 to z = 500 (along = z - 10) on
// 512 m of flat ground, with stations placed beside it.
struct MissionRail : test::SimWorld {
    MatchWorld& w = *world;
    Registry&   r = world->registry;
    UnitDef&    rifle = test::addUnit(rules, "Rifle");
    UnitDef&    tank  = test::addUnit(rules, "Tank");
    UnitDef&    truck = test::addUnit(rules, "Truck");

    explicit MissionRail(RoadKind kind = RoadKind::Rail, std::vector<glm::vec2> sites = {{120.0f, 250.0f}},
                         std::vector<float> lineXs = {100.0f})
        : SimWorld(256, 256) {
        // Three seats are fewer than the four soldiers a boarding test sends, so one of them has
        // to stay behind.
        rules.railway.CoachSeats = 3;
        rifle.Infantry           = true;
        rifle.Radius             = 0.5f;
        rifle.MaxHealth          = 50.0f;
        tank.Radius              = 2.0f;
        tank.MaxHealth           = 400.0f;
        truck.Radius             = 2.0f;
        truck.MaxHealth          = 200.0f;
        truck.Capacity           = 2;
        for (const float x : lineXs) {
            RoadPath road;
            road.kind   = kind;
            road.points = {{x, 10.0f}, {x, 500.0f}};
            w.roads.push_back(road);
        }
        // The map lives only until the constructor returns, so the railways have to take what they
        // need from it during the call.
        MapDef map;
        for (const glm::vec2 site : sites) map.stations.push_back({.name = "Halt", .x = site.x, .z = site.y});
        w.buildRailways(&map);
    }

    // Hands out a reference into the world's list. Adding a train may move the elements, so fetch
    // it again after a spawn.
    Train& train(size_t index = 0) { return w.trains[index]; }
    // One step of a mission train as the train motion makes it.
    void step(size_t index) {
        Train& t           = w.trains[index];
        // The old position is stored before the train moves, because it has to hold where the step
        // began.
        t.previousPosition = t.position;
        w.stepMissionTrain(t, kTickSeconds);
    }
    // Steps until the train reaches the state; false when it does not within the steps.
    bool stepUntil(size_t index, uint8_t state, int32_t steps = 6000) {
        for (int32_t i = 0; i < steps && w.trains[index].state != state; ++i) step(index);
        return w.trains[index].state == state;
    }
    Entity unit(const UnitDef& def, glm::vec2 at, int32_t seat = 0) { return w.createUnit(def, seat, at, 0.0f); }
    // Writes the order straight onto the unit, bypassing the Entrain command and its checks, so
    // tests can also name a train that doesn't exist.
    void   entrain(Entity e, int32_t train) { r.emplaceOrReplace<EntrainOrder>(e, EntrainOrder{.train = train}); }
    // Every unit in the order it was made.
    std::vector<Entity> units() {
        std::vector<Entity> out = r.view<Unit>().entities();
        // The view promises no order of creation, so the units are sorted by entity index. That
        // matches the order they were made as long as no freed index has been used again.
        std::sort(out.begin(), out.end(), [](Entity a, Entity b) { return entityIndex(a) < entityIndex(b); });
        return out;
    }
    size_t aboardOf(size_t index, bool infantry) {
        // A record without a definition counts neither as infantry nor as a vehicle.
        return static_cast<size_t>(std::count_if(w.trains[index].aboard.begin(), w.trains[index].aboard.end(),
                                                 [&](const TrainPassenger& p) { return p.def && p.def->Infantry == infantry; }));
    }
};

// Ground positions are two-dimensional here: the result's y is the world's z.
glm::vec2 missionAt(const Registry& r, Entity e) {
    const Transform& t = r.get<Transform>(e);
    return {t.x, t.z};
}

// The loco (17.5 m), coach (24.6 m) and flats (19.5 m) with 0.6 m couplings:
// with two flats the train is 82.9 m, the coach's middle 11.05 m ahead of the
// train's and the flats' 11.6 m and 31.7 m behind it.
constexpr float kCoachAhead  = 11.05f;
constexpr float kFlat0Behind = 11.6f;
constexpr float kFlat1Behind = 31.7f;

// ---------------------------------------------------------------------------
// Sending
// ---------------------------------------------------------------------------

TEST(MissionTrainSpawn, TakesTheStationNearestTheGoalAndHoldsItsInputs) {
    struct Case {
        const char*            name;
        RoadKind               kind;
        std::vector<glm::vec2> sites;
        int32_t                seat;
        glm::vec2              from, to;
        int32_t                flats;
        float                  standTime;
        // When this is false nothing may be added to the list, and the columns after it are not
        // looked at.
        bool                   sent;
        int32_t                target;
        float                  position;  // along the line
        int32_t                direction;
        // Sideways shift of the track from the line's middle: 0 on a single track, 2 m east for a
        // backward train on a double one and 2 m west for a forward one.
        float                  side;
        int32_t                keptFlats;
        float                  keptStand;
    };
    constexpr float kNaN    = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInf    = std::numeric_limits<float>::infinity();
    // Positions are the start's z less 10. The first start lies 20.6 m along yet 20.0 is expected,
    // so a train starts at a point of the line near the given place and not at its exact
    // projection. Direction follows from where the chosen station lies: from 300 back to the
    // station at 100 gives -1. Flats are held between 0 and kMaxTrainFlats; negative and NaN times
    // become 0, while infinity is kept.
    const Case      cases[] = {
        {"forward on a single track", RoadKind::Rail, {{120.0f, 250.0f}}, 0, {130.0f, 30.6f}, {110.0f, 250.0f}, 2, 12.5f,
         true, 0, 20.0f, 1, 0.0f, 2, 12.5f},
        {"backward on a double track", RoadKind::RailDouble, {{120.0f, 250.0f}}, 3, {90.0f, 480.0f},
         {110.0f, 250.0f}, 1, 0.0f, true, 0, 470.0f, -1, 2.0f, 1, 0.0f},
        {"forward on a double track", RoadKind::RailElectric, {{80.0f, 250.0f}}, 7, {100.0f, 10.0f},
         {110.0f, 250.0f}, 0, 5.0f, true, 0, 0.0f, 1, -2.0f, 0, 5.0f},
        {"the platform nearest the goal wins", RoadKind::Rail, {{120.0f, 100.0f}, {120.0f, 400.0f}}, 0,
         {100.0f, 250.0f}, {150.0f, 380.0f}, 2, 1.0f, true, 1, 240.0f, 1, 0.0f, 2, 1.0f},
        {"past the last station: runs back to it", RoadKind::Rail, {{120.0f, 100.0f}}, 0, {100.0f, 300.0f},
         {100.0f, 90.0f}, 2, 1.0f, true, 0, 290.0f, -1, 0.0f, 2, 1.0f},
        {"no flats below one, no time below zero", RoadKind::Rail, {{120.0f, 250.0f}}, 0, {100.0f, 30.0f},
         {110.0f, 250.0f}, -5, -3.0f, true, 0, 20.0f, 1, 0.0f, 0, 0.0f},
        {"NaN stands for no time", RoadKind::Rail, {{120.0f, 250.0f}}, 0, {100.0f, 30.0f}, {110.0f, 250.0f}, 10001,
         kNaN, true, 0, 20.0f, 1, 0.0f, kMaxTrainFlats, 0.0f},
        {"the most flats any train pulls", RoadKind::Rail, {{120.0f, 250.0f}}, 0, {100.0f, 30.0f}, {110.0f, 250.0f},
         std::numeric_limits<int32_t>::max(), kInf, true, 0, 20.0f, 1, 0.0f, kMaxTrainFlats, kInf},
        {"a station 90 m from the rail has no line", RoadKind::Rail, {{190.0f, 250.0f}}, 0, {100.0f, 30.0f},
         {190.0f, 250.0f}, 2, 1.0f, false, -1, 0.0f, 0, 0.0f, 0, 0.0f},
        {"no station at all", RoadKind::Rail, {}, 0, {100.0f, 30.0f}, {110.0f, 250.0f}, 2, 1.0f, false, -1, 0.0f, 0,
         0.0f, 0, 0.0f},
        {"no seat", RoadKind::Rail, {{120.0f, 250.0f}}, -1, {100.0f, 30.0f}, {110.0f, 250.0f}, 2, 1.0f, false, -1,
         0.0f, 0, 0.0f, 0, 0.0f},
        {"a seat past the eighth", RoadKind::Rail, {{120.0f, 250.0f}}, 8, {100.0f, 30.0f}, {110.0f, 250.0f}, 2, 1.0f,
         false, -1, 0.0f, 0, 0.0f, 0, 0.0f},
    };
    for (const Case& c : cases) {
        MissionRail s(c.kind, c.sites);
        const std::vector<TrainPassenger> cargo = {{&s.tank, 300.0f, 2}, {&s.rifle, 40.0f, -1}};
        const bool sent = s.w.spawnTrain(c.seat, c.from, c.to, c.flats, c.standTime, cargo);
        ASSERT_EQ(sent, c.sent) << c.name;
        // A refused train must leave the list empty, not merely be reported as not sent.
        if (!sent) {
            EXPECT_TRUE(s.w.trains.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(s.w.trains.size(), 1u) << c.name;
        const Train& t = s.train();
        EXPECT_EQ(t.line, 0) << c.name;
        EXPECT_EQ(t.targetStation, c.target) << c.name;
        EXPECT_NEAR(t.position, c.position, 0.001f) << c.name;
        // Both positions must agree at the start, so the train has no movement before its first
        // step.
        EXPECT_EQ(t.previousPosition, t.position) << c.name;
        EXPECT_EQ(t.direction, c.direction) << c.name;
        EXPECT_EQ(t.side, c.side) << c.name;
        EXPECT_EQ(t.owner, c.seat) << c.name;
        EXPECT_EQ(t.flats, c.keptFlats) << c.name;
        EXPECT_EQ(t.standTime, c.keptStand) << c.name;
        EXPECT_EQ(t.speed, 0.0f) << c.name;
        EXPECT_EQ(t.wait, 0.0f) << c.name;
        EXPECT_EQ(t.state, 0) << c.name;
        EXPECT_TRUE(t.aboard.empty()) << c.name;
        // Before arrival the records wait in cargo, and aboard stays reserved for units that board
        // at the station.
        ASSERT_EQ(t.cargo.size(), 2u) << c.name;
        EXPECT_EQ(t.cargo[0].def, &s.tank) << c.name;
        EXPECT_EQ(t.cargo[0].tag, 2) << c.name;
    }
}

TEST(MissionTrainSpawn, RetiresTheSupplyTrainsOfItsLineForGood) {
    // A double line with two supply trains and a single one with one.
    MissionRail s(RoadKind::RailDouble, {{120.0f, 250.0f}}, {100.0f, 300.0f});
    // The fixture has already built the railways once. The cars and the second road's kind set
    // here only take effect because buildRailways is run again below.
    s.rules.railway.cars = {{"Loco", 17.4f}, {"Wagon", 12.0f}};
    s.w.roads[1].kind    = RoadKind::Rail;
    const MapDef map     = [] {
        MapDef m;
        m.stations = {{.name = "Halt", .x = 120.0f, .z = 250.0f}};
        return m;
    }();
    s.w.buildRailways(&map);
    ASSERT_EQ(s.w.trains.size(), 3u);
    ASSERT_EQ(s.w.trains[2].line, 1);

    ASSERT_TRUE(s.w.spawnTrain(1, {100.0f, 30.0f}, {110.0f, 250.0f}, 1, 5.0f, {}));
    ASSERT_EQ(s.w.trains.size(), 4u);
    // Retired trains are marked gone but stay in the list, so the new train is appended at index 3
    // and no earlier index shifts.
    EXPECT_EQ(s.w.trains[0].state, 3);
    EXPECT_EQ(s.w.trains[1].state, 3);
    EXPECT_EQ(s.w.trains[2].state, 0);  // another line's
    EXPECT_EQ(s.w.trains[3].owner, 1);
    EXPECT_EQ(s.w.trains[3].line, 0);
    EXPECT_EQ(s.w.trains[3].state, 0);

    // A second mission train on the line leaves the first alone.
    ASSERT_TRUE(s.w.spawnTrain(2, {100.0f, 480.0f}, {110.0f, 250.0f}, 1, 5.0f, {}));
    EXPECT_EQ(s.w.trains[3].state, 0);
    EXPECT_EQ(s.w.trains[2].state, 0);
}

TEST(MissionTrainSpawn, TheMostFlatsMakeATrainOfBoundedLength) {
    MissionRail s;
    ASSERT_TRUE(s.w.spawnTrain(0, {100.0f, 30.0f}, {110.0f, 250.0f}, std::numeric_limits<int32_t>::max(), 1.0f, {}));
    const Train& t = s.train();
    EXPECT_EQ(t.flats, kMaxTrainFlats);
    // Locomotive and coach are the two cars on top of the flats.
    EXPECT_EQ(trainCarList(t, s.rules.railway).size(), static_cast<size_t>(kMaxTrainFlats) + 2u);
    // By hand this is 17.5 + 24.6 + 195000 + 6000.6 = 201042.7 m. A ratio is compared, within 0.1
    // per cent, because summing this many floats cannot be held to a fixed distance.
    EXPECT_NEAR(t.length(s.rules.railway) / (17.5f + 24.6f + 10000.0f * 19.5f + 10001.0f * 0.6f), 1.0f, 0.001f);
    // It runs to its station like any other.
    ASSERT_TRUE(s.stepUntil(0, 1));
    // The train's middle stops at the platform: the station's z of 250 less the line's start at
    // 10.
    EXPECT_NEAR(s.train().position, 240.0f, 0.05f);
}

// ---------------------------------------------------------------------------
// Placement beside a car
// ---------------------------------------------------------------------------

TEST(MissionTrainPlacement, PointsBesideACarLieOnThePlatformSide) {
    struct Case {
        const char* name;
        RoadKind    kind;
        glm::vec2   site;
        glm::vec2   from;
        int32_t     car;
        float       offset;
        glm::vec2   expected;
    };
    // Forward trains start with their middle at z = 30, backward ones at z = 480.
    const Case cases[] = {
        {"east platform, single track, coach", RoadKind::Rail, {120.0f, 250.0f}, {100.0f, 30.0f}, 1, 4.0f,
         {104.0f, 30.0f + kCoachAhead}},
        {"west platform, single track, coach", RoadKind::Rail, {80.0f, 250.0f}, {100.0f, 30.0f}, 1, 4.0f,
         {96.0f, 30.0f + kCoachAhead}},
        {"east platform, forward on the west track", RoadKind::RailDouble, {120.0f, 250.0f}, {100.0f, 30.0f}, 2, 7.0f,
         {105.0f, 30.0f - kFlat0Behind}},
        {"east platform, backward on the east track", RoadKind::RailDouble, {120.0f, 250.0f}, {100.0f, 480.0f}, 1,
         4.0f, {106.0f, 480.0f - kCoachAhead}},
        {"west platform, backward on the east track", RoadKind::RailDouble, {80.0f, 250.0f}, {100.0f, 480.0f}, 2,
         20.0f, {82.0f, 480.0f + kFlat0Behind}},
        {"past the last car: the train's middle", RoadKind::Rail, {120.0f, 250.0f}, {100.0f, 30.0f}, 4, 4.0f,
         {104.0f, 30.0f}},
        {"the locomotive leads", RoadKind::Rail, {120.0f, 250.0f}, {100.0f, 480.0f}, 0, 0.0f,
         {100.0f, 480.0f - 41.45f + 8.75f}},
    };
    for (const Case& c : cases) {
        MissionRail s(c.kind, {c.site});
        ASSERT_TRUE(s.w.spawnTrain(0, c.from, {110.0f, 250.0f}, 2, 1.0f, {})) << c.name;
        // The train has not been stepped since the spawn, so its middle is still at the start
        // point.
        const glm::vec2 p = s.w.pointBesideCar(s.train(), c.car, c.offset);
        EXPECT_NEAR(p.x, c.expected.x, 0.01f) << c.name;
        EXPECT_NEAR(p.y, c.expected.y, 0.01f) << c.name;
    }
}

TEST(MissionTrainPlacement, ATrainOffTheRailwayGivesTheOrigin) {
    MissionRail s;
    // This train is never put in the world's list; pointBesideCar works from the train passed in,
    // and its line index may be anything.
    Train       stray;
    stray.line  = 3;
    stray.owner = 0;
    EXPECT_EQ(s.w.pointBesideCar(stray, 1, 4.0f), glm::vec2(0.0f));
    stray.line = -1;
    EXPECT_EQ(s.w.pointBesideCar(stray, 1, 4.0f), glm::vec2(0.0f));
    // A target station past the list leaves the default side.
    stray.line          = 0;
    stray.position      = 100.0f;
    stray.targetStation = 9;
    // Car 9 doesn't exist either, so the point is beside the train's middle, 4 m to the east.
    EXPECT_NEAR(s.w.pointBesideCar(stray, 9, 4.0f).x, 104.0f, 0.001f);
}

// ---------------------------------------------------------------------------
// The run: arrival, set-down, departure
// ---------------------------------------------------------------------------

TEST(MissionTrainRun, StopsAtItsStationAndSetsTheCargoDownBesideTheCoachAndFlats) {
    MissionRail s;
    // Fixed here because the braking check below uses 0.7 as well; the two must change together.
    s.rules.railway.Accel = 0.7f;
    // Infantry by the coach, vehicles by the flats in turn, the third on the last
    // flat; a passenger of no definition is skipped but keeps its place.
    const std::vector<TrainPassenger> cargo = {
        {&s.rifle, 30.0f, 4}, {&s.tank, 300.0f, -1}, {nullptr, 10.0f, 1},
        {&s.rifle, 50.0f, -1}, {&s.tank, 400.0f, 6}, {&s.truck, 150.0f, -1},
    };
    ASSERT_TRUE(s.w.spawnTrain(2, {100.0f, 30.0f}, {110.0f, 250.0f}, 2, 15.0f, cargo));

    // Speed control all the way: never above the braking curve nor the top speed.
    int32_t steps = 0;
    while (s.train().state == 0 && steps < 6000) {
        // Taken before the step, because the speed chosen in a step depends on the distance left
        // when it begins. The curve is v = sqrt(2 * 0.7 * left): at 140 m left it gives just 14,
        // so from there on it is lower than the top speed. Close to the stop the bound is held at
        // 0.5, or the train would creep ever slower and not arrive.
        const float left = 240.0f - s.train().position;
        s.step(0);
        ++steps;
        const Train& t = s.train();
        // On the arriving step the train has stopped and set its cargo down, so the checks for a
        // running train no longer apply.
        if (t.state != 0) break;
        ASSERT_LE(t.speed, 14.0f);
        ASSERT_LE(t.speed, std::max(0.5f, std::sqrt(2.0f * 0.7f * left)) + 0.001f) << "step " << steps;
        ASSERT_TRUE(s.r.view<Unit>().entities().empty());
    }
    const Train& t = s.train();
    ASSERT_EQ(t.state, 1);
    EXPECT_NEAR(t.position, 240.0f, 0.05f);
    EXPECT_EQ(t.speed, 0.0f);
    // The stand time is loaded into the countdown on arrival, not when the train is sent.
    EXPECT_EQ(t.wait, 15.0f);
    EXPECT_TRUE(t.cargo.empty());

    struct Made {
        const UnitDef* def;
        int32_t        car;
        float          offset;
        float          hp;
        int32_t        tag;
        float          alongZ;  // the car's middle, by hand
    };
    // The offset follows the record's place in the cargo: 7 m plus 2.5 m times the place modulo 3.
    // The second rifle is at place 3 and so gets 7.0 again; if the empty record at place 2 were
    // not counted, it would get 12.0. Vehicles take cars 2 and 3 in turn, and the truck, third of
    // them, shares car 3.
    const Made made[] = {
        {&s.rifle, 1, 7.0f, 30.0f, 4, 250.0f + kCoachAhead},
        {&s.tank, 2, 9.5f, 300.0f, -1, 250.0f - kFlat0Behind},
        {&s.rifle, 1, 7.0f, 50.0f, -1, 250.0f + kCoachAhead},
        {&s.tank, 3, 9.5f, 400.0f, 6, 250.0f - kFlat1Behind},
        {&s.truck, 3, 12.0f, 150.0f, -1, 250.0f - kFlat1Behind},
    };
    const std::vector<Entity> units = s.units();
    ASSERT_EQ(units.size(), std::size(made));
    for (size_t i = 0; i < units.size(); ++i) {
        const Entity e = units[i];
        const Made&  m = made[i];
        EXPECT_EQ(s.r.get<Unit>(e).def, m.def) << i;
        EXPECT_EQ(s.r.get<Owner>(e).seat, 2) << i;
        const glm::vec2 at      = missionAt(s.r, e);
        // The place is checked twice, against pointBesideCar and against numbers worked out by
        // hand, so a mistake in that method can't hide. This has to happen while the train still
        // stands where it unloaded.
        const glm::vec2 beside  = s.w.pointBesideCar(t, m.car, m.offset);
        EXPECT_NEAR(at.x, beside.x, 0.001f) << i;
        EXPECT_NEAR(at.y, beside.y, 0.001f) << i;
        EXPECT_NEAR(at.x, 100.0f + m.offset, 0.01f) << i;
        EXPECT_NEAR(at.y, m.alongZ, 0.05f) << i;
        EXPECT_NEAR(s.r.get<Transform>(e).yaw, 1.5707964f, 0.001f) << i;  // facing away, east
        EXPECT_EQ(s.r.get<Health>(e).hp, m.hp) << i;
        const ScriptTag* tag = s.r.tryGet<ScriptTag>(e);
        // A record with tag -1 must leave the unit without a ScriptTag.
        EXPECT_EQ(tag ? tag->tag : -1, m.tag) << i;
    }

    // It stands its time out, then runs off the line's far end.
    const size_t standSteps = [&] {
        // The limit of 1000 steps keeps a train that never leaves from hanging the test.
        size_t n = 0;
        while (s.train().state == 1 && n < 1000) {
            s.step(0);
            ++n;
        }
        return n;
    }();
    // One step either way is allowed, since counting 15 s down in float ticks can end slightly
    // early or late.
    EXPECT_NEAR(static_cast<double>(standSteps), 450.0, 1.0);  // 15 s of ticks
    EXPECT_EQ(s.train().state, 2);
    EXPECT_NEAR(s.train().position, 240.0f, 0.05f);
    ASSERT_TRUE(s.stepUntil(0, 3));
    // The line is 490 m long, and the middle must go half a train and 5 m further, to 536.45, so
    // that the last car has left the line too.
    EXPECT_NEAR(s.train().position, 490.0f + 82.9f / 2.0f + 5.0f, 0.05f);
    const float gone = s.train().position;
    for (int32_t i = 0; i < 30; ++i) s.step(0);
    // Once gone, a train ignores further steps.
    EXPECT_EQ(s.train().position, gone);
    EXPECT_EQ(s.units().size(), std::size(made));
}

TEST(MissionTrainRun, ALeavingTrainKeepsItsFullSpeedToTheEnd) {
    MissionRail s;
    ASSERT_TRUE(s.w.spawnTrain(0, {100.0f, 30.0f}, {110.0f, 250.0f}, 0, 0.0f, {}));
    ASSERT_TRUE(s.stepUntil(0, 2));
    float top = 0.0f;
    while (s.train().state == 2) {
        const float before = s.train().position;
        s.step(0);
        // The last step is left out, because by then the state is 3 and the train is no longer
        // running.
        if (s.train().state == 2) {
            top = std::max(top, s.train().speed);
            ASSERT_GT(s.train().position, before);
        }
    }
    EXPECT_EQ(top, 14.0f);  // reached, and never slowed before the end
    EXPECT_EQ(s.train().state, 3);
}

TEST(MissionTrainRun, NoUnitIsMadeWhileTheRegistryIsFull) {
    struct Case {
        const char* name;
        size_t      bareEntities;
        size_t      made;
    };
    // Cargo is set down in its own order, so with room for one only the tank is made. Records that
    // find no room are dropped and not kept for later, which is why the cargo must be empty in all
    // three cases.
    const Case cases[] = {
        {"room for one", kMaxLiveEntities - 1, 1},
        {"at the bound", kMaxLiveEntities, 0},
        {"well below", 10, 2},
    };
    for (const Case& c : cases) {
        MissionRail s;
        while (s.r.aliveCount() < c.bareEntities) s.r.create();
        const std::vector<TrainPassenger> cargo = {{&s.tank, 300.0f, -1}, {&s.rifle, 40.0f, -1}};
        ASSERT_TRUE(s.w.spawnTrain(0, {100.0f, 200.0f}, {110.0f, 250.0f}, 2, 1.0f, cargo)) << c.name;
        ASSERT_TRUE(s.stepUntil(0, 1)) << c.name;
        EXPECT_EQ(s.units().size(), c.made) << c.name;
        // The larger of the two bounds is used, so the check also covers a registry that was
        // filled to the limit before the train came.
        EXPECT_LE(s.r.aliveCount(), std::max(kMaxLiveEntities, c.bareEntities)) << c.name;
        EXPECT_TRUE(s.train().cargo.empty()) << c.name;
    }
}

// The cargo is the mission's units: set down only while its seat has room under the ceiling.
TEST(MissionTrainRun, CargoKeepsToTheSeatsCeilingOfMissionUnits) {
    // Leaves exactly one free place under the ceiling. The tank is first in the cargo and takes
    // it; the rifle is dropped. The rifles stand in rows of 100, one metre apart, far from the
    // railway.
    MissionRail s;
    for (int32_t i = 0; i < kMaxMissionUnitsPerSeat - 1; ++i)
        s.w.markMissionMade(s.unit(s.rifle, {300.0f + float(i % 100), 100.0f + float(i / 100)}));
    const std::vector<TrainPassenger> cargo = {{&s.tank, 300.0f, -1}, {&s.rifle, 40.0f, -1}};
    ASSERT_TRUE(s.w.spawnTrain(0, {100.0f, 200.0f}, {110.0f, 250.0f}, 2, 1.0f, cargo));
    ASSERT_TRUE(s.stepUntil(0, 1));
    EXPECT_EQ(s.units().size(), static_cast<size_t>(kMaxMissionUnitsPerSeat));
    // The tank was made last, so it has the highest index and is last in the sorted list.
    EXPECT_EQ(s.r.get<Unit>(s.units().back()).def, &s.tank);
    // Units set down count as mission units as well, otherwise later cargo could pass the ceiling.
    EXPECT_EQ(s.w.missionUnitsHeld(0), kMaxMissionUnitsPerSeat);
    EXPECT_TRUE(s.train().cargo.empty());
}

TEST(MissionTrainRun, ATrainWithoutAStationOrLineStandsStill) {
    MissionRail s;
    ASSERT_TRUE(s.w.spawnTrain(0, {100.0f, 30.0f}, {110.0f, 250.0f}, 2, 1.0f, {{&s.tank, 300.0f, -1}}));
    // A copy and not a reference, because the push_backs below may move the trains in memory.
    Train bad = s.train();
    s.w.trains.push_back(bad);
    s.w.trains.push_back(bad);
    // The railway has one station and one line, so 5 and 7 both point past the end. Such a train
    // must neither move nor unload, and its cargo must remain.
    s.w.trains[1].targetStation = 5;
    s.w.trains[2].line          = 7;
    for (int32_t i = 0; i < 100; ++i) {
        s.step(1);
        s.step(2);
    }
    for (size_t i = 1; i < 3; ++i) {
        EXPECT_EQ(s.train(i).state, 0) << i;
        EXPECT_EQ(s.train(i).position, 20.0f) << i;
        EXPECT_EQ(s.train(i).cargo.size(), 1u) << i;
    }
    EXPECT_TRUE(s.units().empty());
}

// ---------------------------------------------------------------------------
// Boarding
// ---------------------------------------------------------------------------

// A standing mission train of seat 0 with two flats, 120 s at the station.
struct StandingTrain : MissionRail {
    StandingTrain() {
        w.spawnTrain(0, {100.0f, 200.0f}, {110.0f, 250.0f}, 2, 120.0f, {});
        stepUntil(0, 1);
    }
    glm::vec2 coachPoint() { return w.pointBesideCar(train(), 1, 4.0f); }
    // Cars 0 and 1 are the locomotive and the coach, so flat 0 is car 2.
    glm::vec2 flatPoint(int32_t flat) { return w.pointBesideCar(train(), 2 + flat, 4.0f); }
};

// Room is for two vehicles, one per flat, and three soldiers. Of the three tanks and four riflemen
// sent, five board and one of each stays behind.
TEST(MissionTrainBoarding, TakesTwoVehiclesAndTheCoachSeatsThenLeavesWithThem) {
    StandingTrain s;
    ASSERT_EQ(s.train().state, 1);
    // Three vehicles and four soldiers walk in from 40 m east of the track.
    std::vector<Entity> vehicles, soldiers;
    for (int32_t i = 0; i < 3; ++i) vehicles.push_back(s.unit(s.tank, {140.0f, 215.0f + 8.0f * float(i)}));
    for (int32_t i = 0; i < 4; ++i) soldiers.push_back(s.unit(s.rifle, {140.0f, 255.0f + 3.0f * float(i)}));
    // An unusual health and a tag mark two units, so their records can be found again after the
    // entities are gone.
    s.r.get<Health>(vehicles[0]).hp = 250.0f;
    s.r.emplace<ScriptTag>(soldiers[0], 9);
    s.r.emplace<Selected>(soldiers[0]);
    for (const Entity e : vehicles) s.entrain(e, 0);
    for (const Entity e : soldiers) s.entrain(e, 0);

    int32_t ticks = 0;
    for (; ticks < 1500 && s.train().aboard.size() < 5; ++ticks) s.w.tick(kTickSeconds);
    EXPECT_GT(ticks, 60);  // they walked there
    const Train& t = s.train();
    ASSERT_EQ(t.aboard.size(), 5u);
    EXPECT_EQ(s.aboardOf(0, false), 2u);
    EXPECT_EQ(s.aboardOf(0, true), 3u);
    const auto tagged = std::find_if(t.aboard.begin(), t.aboard.end(), [](const TrainPassenger& p) { return p.tag == 9; });
    ASSERT_NE(tagged, t.aboard.end());
    EXPECT_EQ(tagged->def, &s.rifle);
    // The soldier was never hurt, so the record carries his full health of 50.
    EXPECT_EQ(tagged->health, 50.0f);
    EXPECT_NE(std::find_if(t.aboard.begin(), t.aboard.end(), [](const TrainPassenger& p) { return p.health == 250.0f; }),
              t.aboard.end());
    // Boarding destroys the entity, selected or not; only its record in aboard remains.
    EXPECT_FALSE(s.r.valid(soldiers[0]));
    // One vehicle and one soldier are left, still ordered and waiting for room.
    const std::vector<Entity> left = s.units();
    ASSERT_EQ(left.size(), 2u);
    for (const Entity e : left) EXPECT_TRUE(s.r.allOf<EntrainOrder>(e));
    // With the train full, further ticks must neither squeeze anyone in nor lose the waiting pair.
    for (int32_t tick = 0; tick < 200; ++tick) s.w.tick(kTickSeconds);
    EXPECT_EQ(s.train().aboard.size(), 5u);
    EXPECT_EQ(s.units().size(), 2u);

    // Its time over, it leaves with them aboard; the waiting pair lose their orders.
    ASSERT_TRUE(s.stepUntil(0, 2, 4000));
    s.w.tick(kTickSeconds);
    for (const Entity e : left) EXPECT_FALSE(s.r.allOf<EntrainOrder>(e));
    ASSERT_TRUE(s.stepUntil(0, 3));
    EXPECT_EQ(s.train().aboard.size(), 5u);
    EXPECT_EQ(s.aboardOf(0, false), 2u);
}

TEST(MissionTrainBoarding, ACarrierBoardsWithItsPassengersAsRecords) {
    StandingTrain s;
    const Entity truck = s.unit(s.truck, s.flatPoint(0));
    // The passengers differ in health and tag, so the test shows that each one's own values are
    // carried over.
    s.r.get<Cargo>(truck).items = {{&s.rifle, 20.0f, 3}, {&s.rifle, 45.0f, -1}};
    s.r.emplace<Selected>(truck);
    s.entrain(truck, 0);
    // The truck stands right at its boarding point, so a single call is enough to take it aboard.
    s.w.updateEntraining();
    EXPECT_FALSE(s.r.valid(truck));
    const std::vector<TrainPassenger>& aboard = s.train().aboard;
    // The carrier's record comes first and its passengers follow in their order, so three records
    // stand for one boarded unit.
    ASSERT_EQ(aboard.size(), 3u);
    EXPECT_EQ(aboard[0].def, &s.truck);
    EXPECT_EQ(aboard[0].health, 200.0f);
    EXPECT_EQ(aboard[0].tag, -1);
    EXPECT_EQ(aboard[1].def, &s.rifle);
    EXPECT_EQ(aboard[1].health, 20.0f);
    EXPECT_EQ(aboard[1].tag, 3);
    EXPECT_EQ(aboard[2].health, 45.0f);
    EXPECT_EQ(s.r.view<Selected>().entities().size(), 0u);
}

TEST(MissionTrainBoarding, BoardsWithinReachOfTheNextFreeCar) {
    struct Case {
        const char* name;
        bool        infantry;
        int32_t     vehiclesAboard;
        glm::vec2   fromPoint;  // beside the car's boarding point
        bool        boards;
    };
    // The reach lies between 8.9 m and 9.1 m from the boarding point. The offset is measured in
    // both directions: (-3, 3) is about 4.2 m away.
    const Case cases[] = {
        {"soldier at the coach", true, 0, {8.9f, 0.0f}, true},
        {"soldier just out of reach", true, 0, {9.1f, 0.0f}, false},
        {"vehicle at the first flat", false, 0, {0.0f, 8.0f}, true},
        {"vehicle at the second flat once one is aboard", false, 1, {-3.0f, 3.0f}, true},
    };
    for (const Case& c : cases) {
        StandingTrain s;
        // Filling aboard by hand takes up flats without walking any vehicle there, so the next
        // vehicle belongs to the flat after them.
        for (int32_t i = 0; i < c.vehiclesAboard; ++i) s.train().aboard.push_back({&s.tank, 400.0f, -1});
        const glm::vec2 at = (c.infantry ? s.coachPoint() : s.flatPoint(c.vehiclesAboard)) + c.fromPoint;
        const Entity    e  = s.unit(c.infantry ? s.rifle : s.tank, at);
        s.entrain(e, 0);
        s.w.updateEntraining();
        EXPECT_EQ(!s.r.valid(e), c.boards) << c.name;
        EXPECT_EQ(s.train().aboard.size(), static_cast<size_t>(c.vehiclesAboard) + (c.boards ? 1u : 0u)) << c.name;
    }
    // A vehicle beside the first flat while one is aboard walks on to the second.
    StandingTrain s;
    s.train().aboard.push_back({&s.tank, 400.0f, -1});
    // The two flats' middles are 31.7 - 11.6 = 20.1 m apart, so a tank at the first one is out of
    // reach of the second and has to walk.
    const Entity e = s.unit(s.tank, s.flatPoint(0));
    s.entrain(e, 0);
    s.w.updateEntraining();
    ASSERT_TRUE(s.r.valid(e));
    ASSERT_TRUE(s.r.allOf<MoveOrder>(e));
    // The 2 m allowed here leave room for a goal moved to a nearby passable spot.
    EXPECT_NEAR(s.r.get<MoveOrder>(e).goal.x, s.flatPoint(1).x, 2.0f);
    EXPECT_NEAR(s.r.get<MoveOrder>(e).goal.y, s.flatPoint(1).y, 2.0f);
}

TEST(MissionTrainBoarding, AWalkingUnitIsSentAgainEveryFortyFiveTicks) {
    StandingTrain   s;
    const Entity    e    = s.unit(s.tank, {200.0f, 230.0f});
    // The boarding point itself need not be passable, so the expected goal is the nearest passable
    // point to it.
    const glm::vec2 goal = s.w.navGrid.nearestPassable(s.flatPoint(0), MoveGround);
    s.entrain(e, 0);
    s.w.updateEntraining();
    ASSERT_TRUE(s.r.allOf<MoveOrder>(e));
    EXPECT_NEAR(s.r.get<MoveOrder>(e).goal.x, goal.x, 2.0f);
    EXPECT_NEAR(s.r.get<MoveOrder>(e).goal.y, goal.y, 2.0f);
    EXPECT_EQ(s.r.get<EntrainOrder>(e).ticks, 0);

    // Under a move of its own it is left alone until the count reaches 45.
    const glm::vec2 elsewhere(200.0f, 400.0f);
    s.r.get<MoveOrder>(e).goal = elsewhere;
    // updateEntraining is called without a tick, so the unit doesn't move and only the counter
    // changes. Calls 1 to 44 leave the other goal in place; the 45th sends the unit to the flat
    // again and sets the counter back to 0. At 30 ticks a second that is every 1.5 s.
    for (int32_t i = 1; i < 45; ++i) {
        s.w.updateEntraining();
        ASSERT_EQ(s.r.get<EntrainOrder>(e).ticks, i);
        ASSERT_EQ(s.r.get<MoveOrder>(e).goal, elsewhere);
    }
    s.w.updateEntraining();
    EXPECT_EQ(s.r.get<EntrainOrder>(e).ticks, 0);
    EXPECT_NEAR(s.r.get<MoveOrder>(e).goal.y, goal.y, 2.0f);

    // Without a move order it is sent at once.
    s.r.remove<MoveOrder, Path>(e);
    s.r.get<EntrainOrder>(e).ticks = 30;
    s.w.updateEntraining();
    EXPECT_TRUE(s.r.allOf<MoveOrder>(e));
    EXPECT_EQ(s.r.get<EntrainOrder>(e).ticks, 0);
}

TEST(MissionTrainBoarding, AnOrderForATrainNotStandingForTheSeatIsGoneNextTick) {
    struct Case {
        const char* name;
        int32_t     train;     // index ordered
        uint8_t     state;     // of train 0
        int32_t     trainSeat; // owner of train 0
        bool        kept;
    };
    // Every order but the first must be dropped: the train has to exist, stand, and belong to the
    // unit's seat. Indices on both sides of the list are tried, up to the largest int32_t, so the
    // range check must hold without overflowing.
    const Case cases[] = {
        {"standing: kept", 0, 1, 0, true},
        {"running to the station", 0, 0, 0, false},
        {"leaving", 0, 2, 0, false},
        {"gone", 0, 3, 0, false},
        {"another seat's train", 0, 1, 1, false},
        {"no train", -1, 1, 0, false},
        {"past the list", 1, 1, 0, false},
        {"far past the list", std::numeric_limits<int32_t>::max(), 1, 0, false},
    };
    for (const Case& c : cases) {
        StandingTrain s;
        s.train().state = c.state;
        s.train().owner = c.trainSeat;
        // From 80 m away the soldier cannot board within one tick, so only the order's removal is
        // seen.
        const Entity e  = s.unit(s.rifle, {180.0f, 250.0f});
        s.entrain(e, c.train);
        s.w.tick(kTickSeconds);
        ASSERT_TRUE(s.r.valid(e)) << c.name;
        EXPECT_EQ(s.r.allOf<EntrainOrder>(e), c.kept) << c.name;
    }
}

TEST(MissionTrainBoarding, TheEntrainCommandOnlyTakesAStandingTrainAndItsOrderEndsWhenItLeaves) {
    MissionRail s;
    // Half a second of standing is about 15 ticks, enough for the command to be handled but not
    // for an 80 m walk.
    ASSERT_TRUE(s.w.spawnTrain(0, {100.0f, 200.0f}, {110.0f, 250.0f}, 1, 0.5f, {}));
    const Entity soldier = s.unit(s.rifle, {180.0f, 250.0f});
    UnitDef&     heli    = test::addUnit(s.rules, "Heli");
    heli.Air             = true;
    const Entity flier   = s.unit(heli, {180.0f, 240.0f});
    // The flier is in the same command as the soldier, so the command must sort out units that
    // cannot board and still order the rest.
    const Command entrain{.kind = CommandKind::Entrain, .seat = 0, .units = {soldier, flier}, .point = {110.0f, 250.0f}};

    // While it runs to the station nobody is ordered onto it.
    s.w.pendingCommands.push_back(entrain);
    s.w.tick(kTickSeconds);
    // A command that finds no standing train is used up without effect; it isn't kept until the
    // train arrives.
    EXPECT_FALSE(s.r.allOf<EntrainOrder>(soldier));

    ASSERT_TRUE(s.stepUntil(0, 1));
    s.w.pendingCommands.push_back(entrain);
    s.w.tick(kTickSeconds);
    ASSERT_TRUE(s.r.allOf<EntrainOrder>(soldier));
    EXPECT_EQ(s.r.get<EntrainOrder>(soldier).train, 0);
    EXPECT_TRUE(s.r.allOf<MoveOrder>(soldier));  // walking to the coach
    EXPECT_FALSE(s.r.allOf<EntrainOrder>(flier));

    // The train is moved on its own until it leaves, so the tick after this is the first in which
    // the soldier's order can find it gone from the station.
    ASSERT_TRUE(s.stepUntil(0, 2));
    s.w.tick(kTickSeconds);
    EXPECT_FALSE(s.r.allOf<EntrainOrder>(soldier));
    EXPECT_TRUE(s.r.valid(soldier));
    EXPECT_TRUE(s.train().aboard.empty());
}

// Runs the whole course through the world's own tick instead of single steps, so train motion,
// set-down, commands, walking and boarding have to work together in their real order.
TEST(MissionTrainBoarding, ThroughTheTickItSetsDownTakesItsCargoBackAndLeaves) {
    MissionRail s;
    ASSERT_TRUE(s.w.spawnTrain(0, {100.0f, 30.0f}, {110.0f, 250.0f}, 1, 20.0f,
                               {{&s.rifle, 40.0f, 2}, {&s.tank, 300.0f, -1}}));
    int32_t ticks = 0;
    for (; ticks < 3000 && s.train().state == 0; ++ticks) {
        s.w.tick(kTickSeconds);
        // The train runs forward, so the stored old position may never be ahead of the current
        // one.
        ASSERT_LE(s.train().previousPosition, s.train().position);
    }
    ASSERT_EQ(s.train().state, 1);
    const std::vector<Entity> setDown = s.units();
    ASSERT_EQ(setDown.size(), 2u);

    s.w.pendingCommands.push_back(
        Command{.kind = CommandKind::Entrain, .seat = 0, .units = setDown, .point = {110.0f, 250.0f}});
    // The units have the 20 s of standing, about 600 ticks, to get back aboard. The limit of 3000
    // ticks covers that and the run off the line.
    for (ticks = 0; ticks < 3000 && s.train().state != 3; ++ticks) s.w.tick(kTickSeconds);
    ASSERT_EQ(s.train().state, 3);
    EXPECT_TRUE(s.units().empty());
    // The records stay with the train after it is gone, so who left with it can still be counted.
    ASSERT_EQ(s.train().aboard.size(), 2u);
    EXPECT_EQ(s.aboardOf(0, true), 1u);
    EXPECT_EQ(s.aboardOf(0, false), 1u);
}

}  // namespace
}  // namespace bkn
