#pragma once
// What the herds and the wildlife hand the draw for one animal.

#include <functional>

#include <glm/mat4x4.hpp>

namespace bkn {

struct ModelDef;

// Receives one animal to draw: its model, its matrix, its gait and its stride phase.
using AnimalInstanceCallback = std::function<void(const ModelDef& model, const glm::mat4& matrix, float gait,
                                                  float cycle)>;

}  // namespace bkn
