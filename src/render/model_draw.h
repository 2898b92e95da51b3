#pragma once
// What the model drawing queues and poses: the per-instance pose, the
// captured instance records, and the placement of a model file in its
// definition's space.

#include <array>
#include <cstdint>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace bkn {

struct GpuModel;
struct GpuPrimitive;
struct ModelDef;
class Renderer;

// Primitives and draw categories of the instance queue.
enum ModelPrimitive : int32_t { kPrimitiveBox = 0, kPrimitiveCylinder = 1, kPrimitiveWedge = 2 };
enum DrawCategory : int32_t { kCategoryOpaque = 0, kCategoryBlended = 1, kCategoryAdditive = 2 };
// Modes of Renderer::drawModel.
enum ModelDrawMode : int32_t { kDrawNormal = 0, kDrawFlat = 1, kDrawCharred = 2 };

struct TurretPose {
    const char* nodeName = nullptr;  // owned by the unit definition
    float       yaw = 0.0f;          // radians
    float       recoil = 0.0f;       // 0..1
};

inline constexpr int32_t kMaxTurretPoses = 16;

// The state of one drawn model; callers reset it, fill it and pass it to
// Renderer::drawModel.
struct ModelPose {
    float                                   yaw = 0.0f;
    float                                   recoil = 0.0f;
    std::array<TurretPose, kMaxTurretPoses> turrets{};
    int32_t                                 turretCount = 0;
    bool                                    loaded = false;
    bool                                    gearUp = false;
    bool                                    complete = true;
    float                                   stock = 1.0f;
    float                                   raise = 0.0f;
    float                                   clock = 0.0f;
    float                                   work = 0.0f;
    float                                   workClock = 0.0f;
    float                                   rotor = 0.0f;
    float                                   walkPhase = 0.0f;
    float                                   walk = 0.0f;
    float                                   prone = 0.0f;
    float                                   idleClock = 0.0f;
    float                                   rest = 0.0f;
    uint32_t                                variantSeed = 0;
    bool                                    far = false;
    float                                   rolled = 0.0f;
    float                                   turn = 0.0f;
    float                                   steer = 0.0f;

    // Every field 0, except complete and a full stock.
    void reset() { *this = ModelPose{}; }
};

// An instance as a queue operation would have appended it, kept by a capture.
struct CapturedInstance {
    GpuPrimitive* part = nullptr;  // null for a primitive
    int32_t       primitive = 0;   // 0 for a mesh part
    int32_t       category = 0;
    float         matrix[16] = {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f,
                                0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};
    float         colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float         params[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};

// Where a vehicle's treads or wheels touch the ground.
struct ModelFootprint {
    bool  tracked = false;
    bool  wheeled = false;
    float halfGauge = 0.0f;  // metres
    float width = 0.0f;      // metres
};

// The matrix that takes the model file's space into the definition's space,
// and the uniform scale it uses.
glm::mat4 modelFitTransform(const ModelDef& def, const GpuModel& model, float& scale);
// The footprint of the definition's main file; all zero when it does not load.
ModelFootprint modelFootprint(Renderer& renderer, const ModelDef& def);

// Poses a loaded model's nodes for the pose and queues its mesh parts.
void poseModelNodes(Renderer& renderer, const ModelDef& def, const GpuModel& model, const glm::mat4& matrix,
                    const glm::vec4& team, const ModelPose& pose, int32_t mode, const glm::vec4& flat);

// Model matrix of a thing standing on a surface: yaw 0 faces +z.
glm::mat4 frameFromYawAndUp(glm::vec3 point, float yaw, glm::vec3 up);

}  // namespace bkn
