// Posing a loaded model's nodes and queueing its mesh parts.

#include "render/renderer.h"

namespace bkn {

void poseModelNodes(Renderer&, const ModelDef&, const GpuModel&, const glm::mat4&, const glm::vec4&,
                    const ModelPose&, int32_t, const glm::vec4&) {}

}  // namespace bkn
