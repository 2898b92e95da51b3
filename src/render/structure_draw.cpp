// Structures with their ghost, plinth, growth and scaffold; supply caches; rubble.

#include "render/renderer.h"

namespace bkn {

void Renderer::drawStructure(const BuildingDef&, const glm::vec3&, const glm::vec4&, float, const glm::vec4*, float,
                             const ModelPose*, float, const FactionDef*) {}

void Renderer::drawModelAt(const ModelDef*, const glm::vec3&, float) {}

void Renderer::drawRubble(const glm::vec3&, glm::vec2, uint32_t, float) {}

}  // namespace bkn
