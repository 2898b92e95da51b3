#pragma once
// The small geometry of the drawing tools.

#include <cstddef>
#include <vector>

#include <glm/vec2.hpp>

#include "defs/map_def.h"
#include "terrain/rivers.h"

namespace bkn {

// Shortest distance from the point to the polyline's segments; 1e30 for fewer than two points.
float     distanceToPolyline(const std::vector<MapPoint>& points, glm::vec2 point);
// The points' bounds grown by margin on every side; no points give the empty box.
WorldRect polylineBounds(const std::vector<MapPoint>& points, float margin);
// Index of the first point of the segment nearest to the point (the first of
// equals); 0 for fewer than two points.
size_t    nearestSegment(const std::vector<MapPoint>& points, glm::vec2 point);

}  // namespace bkn
