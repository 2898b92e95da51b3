#pragma once
// The outlines and colours the editor's overlay draws with.

#include <array>
#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "defs/map_def.h"

namespace bkn {

// The four corners of a field's rectangle, round from centre - L u - W v.
std::array<glm::vec2, 4> fieldRectCorners(const MapField& field);
// Its shape points when it has three or more, else its rectangle's corners.
std::vector<glm::vec2>   fieldOutline(const MapField& field);
// The colour of a boundary kind (Hedge, Fence, Wall, None); above 3 white with alpha.
glm::vec4                boundaryKindColour(int32_t kind, float alpha = 0.7f);

}  // namespace bkn
