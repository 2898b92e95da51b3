#pragma once
// [Railway], [StreetLight], [PowerLine], [Prefab] and [Palette].

#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace bkn {

struct ModelDef;

// One car of a train: a [Model] id and its length.
struct RailCar {
    std::string model;
    float       length = 1.0f;  // m, at least 1
};

struct RailwaySettings {
    std::vector<RailCar> cars;  // the trains on the map's railways
    float       Coupling      = 0.6f;   // gap between cars, m
    float       Speed         = 14.0f;  // at least 0.5
    float       Accel         = 0.7f;   // at least 0.05
    float       Stop          = 20.0f;  // seconds at a station, at least 0
    float       EndGap        = 6.0f;
    int32_t     Delivery      = 150;    // money of a stop when the station sets none
    float       StationRadius = 45.0f;
    float       StationReach  = 80.0f;
    float       MinLine       = 250.0f;
    std::string StationModel  = "Station";
    float       PlatformEdge  = 1.6f;
    float       StationDepth  = 12.0f;
    RailCar     MissionLoco   = {"TrainLoco", 17.5f};  // the cars of trains that missions send
    RailCar     MissionCoach  = {"TrainCoach", 24.6f};
    RailCar     MissionFlat   = {"TrainFlat", 19.5f};
    int32_t     CoachSeats    = 40;  // at least 0
    float       FlatDeck      = 1.3f;
    float       BoardReach    = 9.0f;  // at least 2
};

enum StreetLightSides : int32_t { SidesOne = 0, SidesBoth = 1, SidesStaggered = 2 };

struct StreetLightDef {
    std::string id;
    std::string Name;
    ModelDef*   model   = nullptr;
    float       Spacing = 30.0f;  // m, at least 6
    float       Inset   = 0.8f;
    float       Verge   = 1.2f;
    int32_t     sides   = SidesStaggered;
};

struct PowerLineDef {
    std::string            id;
    std::string            Name;
    ModelDef*              model = nullptr;
    float                  Scale = 1.0f;
    std::vector<glm::vec3> wires;  // attachment points in model metres
    float                  Sag       = 0.03f;  // 0..0.2
    float                  Thickness = 0.08f;
    glm::vec4              Color     = glm::vec4(0.18f, 0.18f, 0.18f, 1.0f);
    float                  Span      = 0.0f;  // usual distance between poles; 0 unknown
};

struct PrefabPiece {
    ModelDef* model = nullptr;
    float     x     = 0.0f;
    float     z     = 0.0f;
    float     yaw   = 0.0f;  // radians
    float     lift  = 0.0f;
};

// Models placed together as one prop.
struct PrefabDef {
    std::string              id;
    std::string              Name;
    std::vector<PrefabPiece> pieces;
};

}  // namespace bkn
