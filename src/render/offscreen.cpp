// Offscreen pictures drawn by the world renderer in the middle of a frame.

#include "render/renderer.h"

namespace bkn {

void Renderer::beginOffscreen(int32_t, int32_t, const glm::mat4&, const glm::vec3&, const glm::vec3&) {}
void Renderer::readOffscreen(std::vector<uint8_t>& pixels) { pixels.clear(); }
void Renderer::releaseOffscreenTarget() {}

}  // namespace bkn
