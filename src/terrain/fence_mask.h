#pragma once
// Shapes drawn onto the navigation cells: the infantry barrier mask of the
// map's chain-link fences, and the point sampling of an oriented rectangle.

#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>

namespace bkn {

struct MapBoundary;
struct MapPoint;
struct NavGrid;

// Chain-link panels: each segment of a fence's line is cut into equal panels of
// at most 3 m (at least one), numbered from 0 across the segments in order; a
// panel's byte in the boundary's skip list is 1 once it is flattened.
constexpr double kFencePanelLength = 3.0;
// Panels numbered from here on always stand, so that no skip list grows past 1 MiB.
constexpr double kMaxFencePanels = 1048576.0;

// ChainLink, at least 1 m high, at least two points: a fence infantry cannot cross.
bool   isBlockingFence(const MapBoundary& boundary);
// Panels of the segment a -> b: ceil(length / 3 m), at least 1; 0 when an end is not a finite number.
double fencePanelCount(const MapPoint& a, const MapPoint& b);
// Panel `index` of the line is flattened: flagged in the skip list below the numbered limit.
bool   fencePanelBroken(const MapBoundary& boundary, double index);

// One byte per navigation cell, 1 on the 4-connected line of every standing panel
// of the blocking fences, clipped to the map; empty when there is no blocking fence.
std::vector<uint8_t> buildFenceMask(const std::vector<MapBoundary>& boundaries, const NavGrid& grid);

// Points about 1 m apart over a rectangle (centre, width, depth, yaw in radians);
// empty unless width and depth are above 0 and no larger than any map.
std::vector<glm::vec2> sampleOrientedRect(glm::vec2 centre, float width, float depth, float yaw);

}  // namespace bkn
