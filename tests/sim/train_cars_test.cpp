// The cars of a train, its length, where each car's middle stands along the
// line, and the ground point beside a train.

#include "sim_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bkn {
namespace {

// Every car has a different length, so a wrong car or a wrong order shows up in the lengths and
// positions expected below.
RailwaySettings carSettings() {
    RailwaySettings railway;
    railway.cars         = {{"Loco", 16.0f}, {"Wagon", 12.0f}, {"Tanker", 10.0f}};
    // Lies between neighbouring cars only: n cars have n - 1 couplings, so the three supply cars
    // make 16 + 12 + 10 + 2 x 0.5 = 39 m.
    railway.Coupling     = 0.5f;
    railway.MissionLoco  = {"MissionLoco", 17.5f};
    railway.MissionCoach = {"MissionCoach", 24.5f};
    railway.MissionFlat  = {"MissionFlat", 19.5f};
    return railway;
}

TEST(TrainCars, CarListsAndLengths) {
    struct Case {
        const char*              name;
        // -1 makes a supply train, which takes the cars of the settings; 0 or more makes a mission
        // train of locomotive, coach and flatcars.
        int32_t                  owner;
        // Ignored for a supply train: the first case asks for 3 flatcars and still gets just the
        // supply cars.
        int32_t                  flats;
        bool                     noSupplyCars;
        std::vector<std::string> cars;
        float                    length;
    };
    const Case cases[] = {
        {"a supply train: the [Railway] cars", -1, 3, false, {"Loco", "Wagon", "Tanker"}, 16.0f + 12.0f + 10.0f + 1.0f},
        {"a mission train with two flatcars", 2, 2, false,
         {"MissionLoco", "MissionCoach", "MissionFlat", "MissionFlat"}, 17.5f + 24.5f + 2.0f * 19.5f + 1.5f},
        {"no flatcars", 0, 0, false, {"MissionLoco", "MissionCoach"}, 42.5f},
        {"a negative flatcar count is none", 0, -3, false, {"MissionLoco", "MissionCoach"}, 42.5f},
        {"a supply train of no cars is still 1 m long", -1, 0, true, {}, 1.0f},
    };
    for (const Case& c : cases) {
        RailwaySettings railway = carSettings();
        if (c.noSupplyCars) railway.cars.clear();
        Train train;
        train.owner = c.owner;
        train.flats = c.flats;
        const std::vector<RailCar> cars = trainCarList(train, railway);
        // Has to stop the test on a mismatch, because the loop below indexes the expected names by
        // the actual car count.
        ASSERT_EQ(cars.size(), c.cars.size()) << c.name;
        for (size_t i = 0; i < cars.size(); ++i) EXPECT_EQ(cars[i].model, c.cars[i]) << c.name << " car " << i;
        EXPECT_NEAR(train.length(railway), c.length, 1e-4f) << c.name;
    }
}

// The train's position is its middle, so its front lies half a length further on. The coach's
// middle is 131.25 - 17.5 - 0.5 - 12.25 = 101. Direction -1 mirrors a mission train about 100,
// putting the locomotive at 77.5.
TEST(TrainCars, CarMiddlesCountFromTheFront) {
    // A mission train of 17.5 + 24.5 + 19.5 m with 0.5 m couplings: 62.5 m.
    const RailwaySettings railway = carSettings();
    struct Case {
        const char* name;
        int32_t     owner;
        int32_t     direction;
        int32_t     car;
        float       along;
    };
    // The supply train is 39 m long, and its first car stands at 100 + 19.5 - 8 = 111.5 even with
    // direction -1: unlike a mission train it is not turned round.
    const Case cases[] = {
        {"locomotive ahead", 1, 1, 0, 100.0f + 31.25f - 8.75f},
        {"coach behind it", 1, 1, 1, 100.0f + 31.25f - 18.0f - 12.25f},
        {"flatcar last", 1, 1, 2, 100.0f + 31.25f - 43.0f - 9.75f},
        {"running back: the locomotive leads the other way", 1, -1, 0, 100.0f - 22.5f},
        {"running back: the flatcar", 1, -1, 2, 100.0f + 21.5f},
        {"past the last car: the train's middle", 1, 1, 3, 100.0f},
        {"a negative index: the train's middle", 1, 1, -1, 100.0f},
        {"a supply train keeps its first car towards the line's end", -1, -1, 0, 100.0f + 19.5f - 8.0f},
    };
    for (const Case& c : cases) {
        Train train;
        train.owner     = c.owner;
        train.flats     = 1;
        train.position  = 100.0f;
        train.direction = c.direction;
        EXPECT_NEAR(train.carPosition(c.car, railway), c.along, 1e-4f) << c.name;
    }
}

// The line is 100 m long and runs along z at x = 100, so a distance of 50 gives z = 60 and a side
// offset moves only x. Distances beyond either end are held at that end.
TEST(TrainCars, PointBesideATrainTakesItsTrackAndTheGround) {
    test::SimWorld sw;
    MatchWorld&    w = *sw.world;
    RoadPath       rail;
    rail.kind   = RoadKind::Rail;
    rail.points = {{100.0f, 10.0f}, {100.0f, 110.0f}};
    w.roads     = {rail};
    w.buildRailways(nullptr);
    ASSERT_EQ(w.railLines.size(), 1u);
    // Sampled away from the track, so the expected heights hold only while the fixture's ground is
    // level.
    const float ground = w.terrain.heightAt(50.0f, 50.0f);

    struct Case {
        const char* name;
        int32_t     line;
        float       side;
        float       distance;
        glm::vec3   expected;
    };
    const Case cases[] = {
        {"a single track on the line", 0, 0.0f, 50.0f, {100.0f, ground, 60.0f}},
        // The line runs along +z: its right-hand side (z, -x) of the direction lies towards +x.
        {"the outer track of a double line", 0, 2.0f, 50.0f, {102.0f, ground, 60.0f}},
        {"the inner track", 0, -2.0f, 50.0f, {98.0f, ground, 60.0f}},
        {"past the line's end: its last point", 0, 0.0f, 400.0f, {100.0f, ground, 110.0f}},
        {"before its start: its first point", 0, 0.0f, -5.0f, {100.0f, ground, 10.0f}},
    };
    for (const Case& c : cases) {
        Train train;
        train.line      = c.line;
        train.side      = c.side;
        // The distance is passed in separately; the train supplies just its line and its side
        // offset.
        const glm::vec3 p = w.pointBesideTrain(train, c.distance);
        EXPECT_NEAR(p.x, c.expected.x, 1e-3f) << c.name;
        EXPECT_NEAR(p.y, c.expected.y, 1e-3f) << c.name;
        EXPECT_NEAR(p.z, c.expected.z, 1e-3f) << c.name;
    }
}

}  // namespace
}  // namespace bkn
