// Trains drawn as rows of car models along their rails, with the vehicles
// they carry on their flatcars.

#include "game/game.h"

#include <glm/geometric.hpp>

#include "data/rules.h"
#include "data/unit_def.h"
#include "render/team_colours.h"
#include "sim/railway.h"

namespace bkn {

namespace {

// A train that has left the match.
constexpr uint8_t kTrainGone = 3;
// The two rail points a car is set on lie this share of its length either side of its middle.
constexpr float kCarAxleShare = 0.35f;
// Keeps a car's forward axis defined when its two rail points coincide.
constexpr float kForwardNudge = 0.00001f;

const UnitDef* vehicleOf(const TrainPassenger& passenger) {
    return passenger.def != nullptr && !passenger.def->Infantry ? passenger.def : nullptr;
}

}  // namespace

void Game::placeTrainModels(float alpha, std::vector<TrainModelPlacement>& placements) const {
    placements.clear();
    if (world == nullptr) return;
    const MatchWorld&      w = *world;
    const RailwaySettings& railway = w.rules.railway;
    for (const Train& running : w.trains) {
        if (running.state == kTrainGone) continue;
        if (running.line < 0 || static_cast<size_t>(running.line) >= w.railLines.size()) continue;
        Train train = running;
        train.position = (1.0f - alpha) * running.previousPosition + alpha * running.position;
        const std::vector<RailCar> cars = trainCarList(train, railway);
        const float lineLength = w.railLines[static_cast<size_t>(train.line)].length();

        // Soldiers ride unseen and take no flatcar.
        std::vector<const UnitDef*> vehicles;
        for (const TrainPassenger& passenger : train.cargo)
            if (const UnitDef* vehicle = vehicleOf(passenger)) vehicles.push_back(vehicle);
        const bool        owned = train.owner >= 0;
        const FactionDef* faction =
            owned && train.owner < kSeatCount ? w.seats[static_cast<size_t>(train.owner)].faction : nullptr;
        const float direction = owned ? static_cast<float>(train.direction) : 1.0f;

        for (size_t i = 0; i < cars.size(); ++i) {
            const ModelDef* model = w.rules.findModel(cars[i].model);
            if (model == nullptr) continue;
            const float along = train.carPosition(static_cast<int32_t>(i), railway);
            if (along < 0.0f || along > lineLength) continue;  // not yet on the line, or past its end
            const float     reach = direction * cars[i].length * kCarAxleShare;
            const glm::vec3 front = w.pointBesideTrain(train, along + reach);
            const glm::vec3 back = w.pointBesideTrain(train, along - reach);
            const glm::vec3 centre = (front + back) * 0.5f;
            if (!revealAll && !w.fog.isVisibleAt(localSeat, {centre.x, centre.z})) continue;

            const glm::vec3 forward = glm::normalize(front - back + glm::vec3(0.0f, 0.0f, kForwardNudge));
            const glm::vec3 right = glm::normalize(glm::vec3(forward.z, 0.0f, -forward.x));
            const glm::vec3 up = glm::cross(forward, right);
            glm::mat4       matrix(1.0f);
            matrix[0] = glm::vec4(right, 0.0f);
            matrix[1] = glm::vec4(up, 0.0f);
            matrix[2] = glm::vec4(forward, 0.0f);
            matrix[3] = glm::vec4(centre, 1.0f);
            placements.push_back({model, matrix, glm::vec4(1.0f)});

            // Flatcars follow the locomotive and the coach, one vehicle each.
            if (i < 2 || i - 2 >= vehicles.size()) continue;
            const ModelDef* carried = modelForFaction(*vehicles[i - 2], faction);
            if (carried == nullptr) continue;
            glm::mat4 onDeck = matrix;
            onDeck[3] = glm::vec4(centre + up * railway.FlatDeck, 1.0f);
            placements.push_back({carried, onDeck, teamColour(train.owner)});
        }
    }
}

void Game::drawTrains(float alpha) {
    std::vector<TrainModelPlacement> placements;
    placeTrainModels(alpha, placements);
    const glm::vec4 white(1.0f);
    for (const TrainModelPlacement& placement : placements) {
        ModelPose pose;
        pose.reset();
        renderer.drawModel(*placement.model, placement.matrix, placement.team, pose, kDrawNormal, white);
    }
}

}  // namespace bkn
