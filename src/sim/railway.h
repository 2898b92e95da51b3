#pragma once
// The railway of a match: rail lines along the railway roads, the stations
// beside them with their towns, and the trains that run on the lines.

#include <cstdint>
#include <utility>
#include <vector>

#include <glm/vec2.hpp>

namespace bkn {

struct RailCar;
struct RailwaySettings;

// One car of a train: its model id and length.
using TrainCar = RailCar;
struct UnitDef;

struct RailLine {
    int32_t                road        = 0;  // index in the world's roads
    std::vector<glm::vec2> points;           // the road resampled every 2 m
    std::vector<float>     lengths;          // cumulative, the first 0
    bool                   doubleTrack = false;

    float length() const { return lengths.empty() ? 0.0f : lengths.back(); }
    // The point at a distance (clamped to the line) and the unit direction there.
    std::pair<glm::vec2, glm::vec2> pointAt(float distance) const;
};

struct RailStation {
    uint64_t  town        = 0;   // index in the world's towns
    int32_t   line        = -1;  // -1: no line within reach
    float     along       = 0.0f;
    glm::vec2 site        = glm::vec2(0.0f);  // as placed on the map
    glm::vec2 platform    = glm::vec2(0.0f);
    float     platformYaw = 0.0f;
    int32_t   delivery    = -1;  // -1: the [Railway] Delivery
};

struct TrainPassenger {
    const UnitDef* def    = nullptr;
    float          health = 0.0f;
    int32_t        tag    = -1;
};

struct Train {
    int32_t                     line             = 0;
    float                       side             = 0.0f;  // track offset from the line: 0, -2 or +2
    float                       position         = 0.0f;  // distance along the line of the middle
    float                       previousPosition = 0.0f;
    int32_t                     direction        = 1;
    float                       speed            = 0.0f;
    float                       wait             = 0.0f;
    int32_t                     lastStation      = -1;
    int32_t                     owner            = -1;  // -1: a supply train
    int32_t                     flats            = 0;
    int32_t                     targetStation    = -1;
    float                       standTime        = 0.0f;
    uint8_t                     state            = 0;  // mission trains: running, standing, leaving, gone
    std::vector<TrainPassenger> aboard;
    std::vector<TrainPassenger> cargo;

    // The sum of the car lengths and the couplings between them, at least 1 m
    // (the game data's [Railway] cars, or the given ones).
    float length() const;
    float length(const RailwaySettings& railway) const;
    // Distance along the line of car i's middle; past the last car, position.
    float carPosition(int32_t car) const;
    float carPosition(int32_t car, const RailwaySettings& railway) const;
};

// A mission train carries at most this many flatcars.
constexpr int32_t kMaxTrainFlats = 10000;

// One tick of a train's speed control towards a stop `remaining` metres ahead:
// accelerate, hold the top speed and (when braking) slow so as to stop there,
// never creeping below 0.5 m/s; moves the train and says whether it arrived
// (less than 0.05 m left; its speed is then 0).
bool driveTrain(Train& train, float remaining, const RailwaySettings& railway, float dt, bool brake);

// The cars from the front: a supply train's [Railway] cars, or a mission
// train's locomotive, coach and flatcars (the game data's, or the given ones).
std::vector<TrainCar> trainCarList(const Train& train);
std::vector<TrainCar> trainCarList(const Train& train, const RailwaySettings& railway);

}  // namespace bkn
