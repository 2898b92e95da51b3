#pragma once
// Shapes drawn onto the navigation cells: the infantry barrier mask of the
// map's chain-link fences, and the point sampling of an oriented rectangle.

#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>

namespace bkn {

struct MapBoundary;
struct NavGrid;

// One byte per navigation cell, 1 on the 4-connected line of every ChainLink
// boundary at least 1 m high (flagged stretches left out); empty when there is none.
std::vector<uint8_t> buildFenceMask(const std::vector<MapBoundary>& boundaries, const NavGrid& grid);

// Points about 1 m apart over a rectangle (centre, width, depth, yaw in radians);
// empty unless width and depth are above 0 and no larger than any map.
std::vector<glm::vec2> sampleOrientedRect(glm::vec2 centre, float width, float depth, float yaw);

}  // namespace bkn
