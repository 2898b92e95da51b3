#pragma once
// The small rules of the Unit group tool.

#include <glm/vec2.hpp>

namespace bkn {

// min(a, b) <= p <= max(a, b) on both axes, edges included.
bool pointInBox(glm::vec2 p, glm::vec2 a, glm::vec2 b);

}  // namespace bkn
