#pragma once
// Smooth curves through drawn polylines (roads, rivers).

#include <vector>

#include "map/map_def.h"

namespace bkn {

// Points of a centripetal Catmull-Rom curve through the path's points, from its
// first point to its last, consecutive points at most about `step` metres apart.
// A path of at least four points whose ends lie within 0.01 m is closed.
// Fewer than two points come back unchanged.
std::vector<MapPoint> resamplePolyline(const RoadPath& path, float step);

}  // namespace bkn
