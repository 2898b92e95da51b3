// The instance queue, model drawing with its fallback shapes, and a model
// file's fit into its definition's space.
//
// Index
//   [SECTION] Instance queue
//   [SECTION] Model drawing
//   [SECTION] Fit and footprint

#include "render/renderer.h"

#include <glm/gtc/type_ptr.hpp>

#include <cstring>

#include "data/model_def.h"

namespace bkn {

//-----------------------------------------------------------------------------
// [SECTION] Instance queue
//-----------------------------------------------------------------------------

namespace {

MeshInstance makeInstance(const glm::mat4& matrix, const glm::vec4& colour, const glm::vec4& params) {
    MeshInstance instance;
    std::memcpy(instance.model, glm::value_ptr(matrix), sizeof(instance.model));
    std::memcpy(instance.color, glm::value_ptr(colour), sizeof(instance.color));
    std::memcpy(instance.extra, glm::value_ptr(params), sizeof(instance.extra));
    return instance;
}

CapturedInstance makeCaptured(GpuPrimitive* part, int32_t primitive, int32_t category, const glm::mat4& matrix,
                              const glm::vec4& colour, const glm::vec4& params) {
    CapturedInstance captured;
    captured.part = part;
    captured.primitive = primitive;
    captured.category = category;
    std::memcpy(captured.matrix, glm::value_ptr(matrix), sizeof(captured.matrix));
    std::memcpy(captured.colour, glm::value_ptr(colour), sizeof(captured.colour));
    std::memcpy(captured.params, glm::value_ptr(params), sizeof(captured.params));
    return captured;
}

}  // namespace

void Renderer::queueInstance(int32_t primitive, int32_t category, const glm::mat4& matrix, const glm::vec4& colour) {
    if (primitive < 0 || primitive > 2 || category < 0 || category > 2) return;
    if (captureList != nullptr) {
        captureList->push_back(makeCaptured(nullptr, primitive, category, matrix, colour, glm::vec4(0.0f)));
        return;
    }
    primitiveInstances[primitive][category].push_back(makeInstance(matrix, colour, glm::vec4(0.0f)));
}

void Renderer::queueTransform(const glm::mat4& matrix, const glm::vec4& colour) {
    queueInstance(kPrimitiveBox, kCategoryOpaque, matrix, colour);
}

void Renderer::queueInstanceWithParams(GpuPrimitive* part, int32_t category, const glm::mat4& matrix,
                                       const glm::vec4& colour, const glm::vec4& params) {
    if (part == nullptr || category < 0 || category > 2) return;
    if (captureList != nullptr) {
        captureList->push_back(makeCaptured(part, 0, category, matrix, colour, params));
        return;
    }
    meshInstances[category][part].push_back(makeInstance(matrix, colour, params));
}

//-----------------------------------------------------------------------------
// [SECTION] Model drawing
//-----------------------------------------------------------------------------

void Renderer::drawModel(const ModelDef&, const glm::mat4&, const glm::vec4&, const ModelPose&, int32_t,
                         const glm::vec4&) {}

void Renderer::drawUnit(const UnitDef*, const BuildingDef*, const glm::vec3&, const glm::vec4&, float,
                        const glm::vec4*, float, float) {}

//-----------------------------------------------------------------------------
// [SECTION] Fit and footprint
//-----------------------------------------------------------------------------

glm::mat4 modelFitTransform(const ModelDef&, const GpuModel&, float& scale) {
    scale = 1.0f;
    return glm::mat4(1.0f);
}

ModelFootprint modelFootprint(Renderer&, const ModelDef&) { return {}; }

}  // namespace bkn
