#pragma once
// The records the Game keeps of its scenery, roads, towns, units and HUD messages.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "render/model_draw.h"

namespace bkn {

struct GpuPrimitive;
struct ModelDef;

// A model placed once in the scenery: trees of the ring, roadside props.
struct SceneryProp {
    const ModelDef* model = nullptr;
    glm::mat4       matrix{1.0f};
};

// One chunk of one road mesh kind. The road build makes the primitive and
// frees it at its next run and when the Game releases its GPU objects.
struct RoadMesh {
    GpuPrimitive* mesh = nullptr;
    glm::vec3     boxMin{0.0f};
    glm::vec3     boxMax{0.0f};
    float         groundRibbon = 0.0f;  // material value: 0.5 on kinds laid on the ground, else 0
};

struct TownBuildingMesh {
    GpuPrimitive* mesh = nullptr;  // may be null
    glm::vec3     boxMin{0.0f};
    glm::vec3     boxMax{0.0f};
    int32_t       farIndexCount = 0;  // leading indices that form the far version; 0 none
    glm::mat4     matrix{1.0f};
};

// A soldier's walk, kept between world draws.
struct InfantryWalk {
    glm::vec3 lastPosition{0.0f};  // where the stride phase was last advanced
    float     stridePhase = 0.0f;  // radians, [0, 2 pi)
    float     prone = 0.0f;        // 0..1, 1 lying
    float     rest = 0.0f;         // 0..1, 1 idling
    float     idleClock = 0.0f;    // seconds
};

// Per-entity motion of wheeled and tracked units, kept by the unit-motion service.
struct MotionRecord {
    glm::vec3      lastPosition{0.0f};
    float          lastHeading = 0.0f;  // radians
    float          rolled = 0.0f;       // metres along the heading, signed
    float          turn = 0.0f;         // radians turned in total
    float          steer = 0.0f;        // radians, -0.6..0.6
    float          work = 0.0f;         // 0..1 before easing
    float          workClock = 0.0f;    // seconds
    glm::vec2      markFrom{0.0f};      // where the present track-mark segment starts
    ModelFootprint footprint;
};

// The parts a model queues at the identity, captured once and replayed per clutter item.
using CapturedParts = std::unordered_map<const ModelDef*, std::vector<CapturedInstance>>;

// One model of a drawn train: a car, or a vehicle riding on a flatcar.
struct TrainModelPlacement {
    const ModelDef* model = nullptr;
    glm::mat4       matrix{1.0f};
    glm::vec4       team{1.0f};
};

struct ClickMarker {
    float x = 0.0f, y = 0.0f, z = 0.0f;
    float age = 0.0f;  // seconds
};

struct HudMessage {
    std::string text;
    glm::vec4   colour{1.0f};
    float       age = 0.0f;  // seconds
};

// A whole erosion walk of a small map and the relief and grid it came from.
struct KeptErosion {
    std::vector<float> relief;
    std::vector<float> erosion;
    int32_t            width = 0, depth = 0, factor = 1;
    float              cellSize = 0.0f;
};

// What the full scenery build keeps in the editor for a partial rebuild.
struct SceneryBakeCache {
    std::vector<float>   erosion;    // (w * factor + 1) x (h * factor + 1)
    int32_t              erosionFactor = 1;
    // The last walks of a small map, the last used first, as many as an undo history
    // can go back to: an edit that leaves the relief as it was, and an undo or redo
    // back to it, take the walk from here.
    std::vector<KeptErosion> keptErosion;
    std::vector<float>   bandMask;   // per vertex, 0..1
    std::vector<uint8_t> splat;      // four bytes per vertex
    std::vector<uint8_t> landform;
    std::vector<uint8_t> cover;
};

}  // namespace bkn
