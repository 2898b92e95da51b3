#pragma once
// Lakes: the ground a lake floods and the level a hollow fills to.

#include <vector>

#include "defs/map_def.h"
#include "terrain/terrain.h"

namespace bkn {

// Vertices under the lake in flood order; empty when its point is on dry ground.
std::vector<VertexCoord> lakeVertices(const Terrain& terrain, const MapLake& lake);

// The level at which a lake in the hollow under the point would start to overflow.
float fillLake(const Terrain& terrain, MapPoint point);

}  // namespace bkn
