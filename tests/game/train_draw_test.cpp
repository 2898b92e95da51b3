// Trains drawn along their rails: which cars show, where each stands and how
// it is turned, and the vehicles on the flatcars.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "data/faction_def.h"
#include "data/unit_def.h"
#include "drawn_world.h"
#include "render/team_colours.h"

namespace bkn {
namespace {

// A 400 m line along +z at x = 100 from z = 10, on a 512 m map.
RailLine straightLine() {
    RailLine line;
    for (int32_t i = 0; i <= 200; ++i) {
        line.points.emplace_back(100.0f, 10.0f + 2.0f * static_cast<float>(i));
        line.lengths.push_back(2.0f * static_cast<float>(i));
    }
    return line;
}

// A mission train of seat 0 (locomotive 17.5 m, coach 24.6 m, two flatcars of
// 19.5 m, 0.6 m couplings: 82.9 m) bringing a soldier and two trucks.
struct RailWorld {
    Rules       data;
    Game        game;
    FactionDef* faction = nullptr;
    ModelDef*   loco = nullptr;
    ModelDef*   coach = nullptr;
    ModelDef*   flat = nullptr;
    ModelDef    truckModel, jeepModel, jeepOfFaction;
    UnitDef     soldier, truck, jeep;

    RailWorld() {
        faction = &data.factions.findOrAdd("North");
        loco = &data.models.findOrAdd("TrainLoco");
        coach = &data.models.findOrAdd("TrainCoach");
        flat = &data.models.findOrAdd("TrainFlat");
        data.railway.MissionLoco = {"TrainLoco", 17.5f};
        data.railway.MissionCoach = {"trainCOACH", 24.6f};  // ids match whatever their case
        data.railway.MissionFlat = {"TrainFlat", 19.5f};
        data.railway.Coupling = 0.6f;
        data.railway.FlatDeck = 1.3f;
        soldier.Infantry = true;
        soldier.Model = &truckModel;
        truck.Model = &truckModel;
        jeep.Model = &jeepModel;
        jeep.FactionModel = {{faction, &jeepOfFaction}};

        test::layDrawnWorld(game, data, 256);
        MatchWorld& w = *game.world;
        w.seats[0].faction = faction;
        w.railLines = {straightLine()};
        Train train;
        train.owner = 0;
        train.flats = 2;
        train.position = train.previousPosition = 200.0f;
        train.state = 1;
        train.cargo = {{&soldier, 100.0f, -1}, {&truck, 100.0f, -1}, {&jeep, 100.0f, -1}};
        w.trains = {train};
    }

    Train& train() { return game.world->trains[0]; }

    std::vector<TrainModelPlacement> placed(float alpha) {
        std::vector<TrainModelPlacement> placements;
        game.placeTrainModels(alpha, placements);
        return placements;
    }
};

// Distance along the line of each car's middle, for a train whose middle is at position.
constexpr float kCarOffsets[] = {41.45f - 8.75f, 41.45f - 18.1f - 12.3f, 41.45f - 43.3f - 9.75f,
                                 41.45f - 63.4f - 9.75f};

TEST(TrainDraw, CarsAndTheirVehiclesInOrder) {
    RailWorld world;
    const std::vector<TrainModelPlacement> placements = world.placed(1.0f);
    // Locomotive, coach, flatcar and its truck, flatcar and its jeep; the soldier rides unseen.
    ASSERT_EQ(placements.size(), 6u);
    const ModelDef* expected[] = {world.loco, world.coach, world.flat, &world.truckModel, world.flat,
                                  &world.jeepOfFaction};
    for (size_t i = 0; i < placements.size(); ++i) EXPECT_EQ(placements[i].model, expected[i]) << i;

    const size_t cars[] = {0, 1, 2, 4};
    for (size_t k = 0; k < 4; ++k) {
        const TrainModelPlacement& car = placements[cars[k]];
        EXPECT_NEAR(car.matrix[3].x, 100.0f, 1e-3f) << k;
        EXPECT_NEAR(car.matrix[3].y, 1.0f, 1e-4f) << k;
        EXPECT_NEAR(car.matrix[3].z, 10.0f + 200.0f + kCarOffsets[k], 1e-3f) << k;
        // Facing along the line: right x, up y, forward z.
        EXPECT_NEAR(car.matrix[0].x, 1.0f, 1e-4f) << k;
        EXPECT_NEAR(car.matrix[1].y, 1.0f, 1e-4f) << k;
        EXPECT_NEAR(car.matrix[2].z, 1.0f, 1e-4f) << k;
        EXPECT_EQ(car.team, glm::vec4(1.0f)) << k;
    }
    for (const size_t vehicle : {size_t{3}, size_t{5}}) {
        const TrainModelPlacement& onDeck = placements[vehicle];
        const TrainModelPlacement& car = placements[vehicle - 1];
        EXPECT_NEAR(onDeck.matrix[3].y, car.matrix[3].y + 1.3f, 1e-4f);
        EXPECT_NEAR(onDeck.matrix[3].z, car.matrix[3].z, 1e-4f);
        EXPECT_EQ(onDeck.matrix[2], car.matrix[2]);
        EXPECT_EQ(onDeck.team, teamColour(0));
    }

    // Running the other way the locomotive leads towards the line's start.
    world.train().direction = -1;
    const std::vector<TrainModelPlacement> back = world.placed(1.0f);
    ASSERT_EQ(back.size(), 6u);
    EXPECT_NEAR(back[0].matrix[3].z, 10.0f + 200.0f - kCarOffsets[0], 1e-3f);
    EXPECT_NEAR(back[0].matrix[2].z, -1.0f, 1e-4f);
}

TEST(TrainDraw, BetweenTicksAndAtTheEndsOfTheLine) {
    struct Case {
        const char* name;
        float       previous, position, alpha;
        int32_t     firstCar;  // the first car shown
        size_t      shown;     // models drawn
    };
    const Case cases[] = {
        {"halfway between two ticks", 190.0f, 210.0f, 0.5f, 0, 6},
        {"entering: the last flatcar is not on the line yet", 20.0f, 20.0f, 1.0f, 0, 4},
        {"leaving: the locomotive is past the end", 380.0f, 380.0f, 1.0f, 1, 5},
    };
    for (const Case& c : cases) {
        RailWorld world;
        world.train().previousPosition = c.previous;
        world.train().position = c.position;
        const std::vector<TrainModelPlacement> placements = world.placed(c.alpha);
        ASSERT_EQ(placements.size(), c.shown) << c.name;
        const float middle = (1.0f - c.alpha) * c.previous + c.alpha * c.position;
        EXPECT_NEAR(placements[0].matrix[3].z, 10.0f + middle + kCarOffsets[c.firstCar], 1e-3f) << c.name;
        EXPECT_EQ(world.train().position, c.position) << c.name;  // the world's train is left alone
    }

    RailWorld gone;
    gone.train().state = 3;
    EXPECT_TRUE(gone.placed(1.0f).empty());
}

TEST(TrainDraw, OnlyTheCarsTheLocalPlayerSees) {
    RailWorld   world;
    MatchWorld& w = *world.game.world;
    w.fog.reset({512.0f, 512.0f}, true);
    w.fog.revealDisc(0, {100.0f, 150.0f}, 80.0f);  // the line from z = 70 to 230
    // The locomotive's middle is at 242.7 m, the others at 221, 198 and 178 m.
    const std::vector<TrainModelPlacement> seen = world.placed(1.0f);
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen[0].model, world.coach);
    world.game.revealAll = true;
    EXPECT_EQ(world.placed(1.0f).size(), 6u);
    world.game.localSeat = 1;  // sees nothing of it
    world.game.revealAll = false;
    EXPECT_TRUE(world.placed(1.0f).empty());
}

TEST(TrainDraw, SupplyTrainsAndMissingModels) {
    RailWorld world;
    world.data.railway.cars = {{"trainloco", 16.0f}, {"NoSuchCar", 10.0f}, {"TrainFlat", 12.0f}};
    Train& train = world.train();
    train.owner = -1;
    train.direction = -1;  // a supply train keeps its car order towards the line's end
    train.cargo.clear();
    const std::vector<TrainModelPlacement> placements = world.placed(1.0f);
    ASSERT_EQ(placements.size(), 2u);
    EXPECT_EQ(placements[0].model, world.loco);
    EXPECT_EQ(placements[1].model, world.flat);
    // 16 + 10 + 12 m with two couplings: 39.2 m.
    EXPECT_NEAR(placements[0].matrix[3].z, 10.0f + 200.0f + 19.6f - 8.0f, 1e-3f);
    EXPECT_NEAR(placements[1].matrix[3].z, 10.0f + 200.0f + 19.6f - 27.2f - 6.0f, 1e-3f);
    EXPECT_NEAR(placements[0].matrix[2].z, 1.0f, 1e-4f);
}

TEST(TrainDraw, CarsTiltOnAGrade) {
    RailWorld world;
    Terrain&  terrain = world.game.world->terrain;
    // The ground rises 0.1 m per metre of z.
    for (int32_t row = 0; row <= terrain.depth; ++row)
        for (int32_t col = 0; col <= terrain.width; ++col)
            terrain.heights[static_cast<size_t>(terrain.vertexIndex(col, row))] = 0.2f * static_cast<float>(row);
    const std::vector<TrainModelPlacement> placements = world.placed(1.0f);
    ASSERT_FALSE(placements.empty());
    const glm::mat4& car = placements[0].matrix;
    const float      grade = std::atan(0.1f);
    EXPECT_NEAR(car[2].y, std::sin(grade), 1e-4f);
    EXPECT_NEAR(car[2].z, std::cos(grade), 1e-4f);
    EXPECT_NEAR(car[1].y, std::cos(grade), 1e-4f);
    EXPECT_NEAR(car[1].z, -std::sin(grade), 1e-4f);
    EXPECT_NEAR(car[3].y, 0.1f * (car[3].z), 1e-3f);
}

}  // namespace
}  // namespace bkn
