#pragma once
// Smooth curves through drawn polylines (roads, rivers).

#include "base/geometry.h"

#include <vector>

namespace bkn {

// Points of a centripetal Catmull-Rom curve through the points, from the first
// to the last, consecutive points at most about `step` metres apart; a closed
// polyline (isClosedPolyline) gives a closed curve. Fewer than two points come back unchanged.
std::vector<MapPoint> resamplePolyline(const std::vector<MapPoint>& points, float step);

}  // namespace bkn
