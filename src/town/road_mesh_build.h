#pragma once
// The meshes of the road network from the roads as they are meshed, and the
// cut of a stretch out of a road.

#include "base/geometry.h"
#include "defs/map_def.h"
#include "town/road_mesh_set.h"

#include <vector>

namespace bkn {

struct Terrain;

// A road as it is meshed: a whole road, or a stretch cut out of one.
using RoadPiece = RoadPath;

// Empties the set and fills it with the meshes of the pieces; the relief is the
// per-vertex drawn ground, town points the (x, z) centres of the town buildings.
void buildRoadMeshes(RoadMeshSet& set, const Terrain& terrain, const std::vector<float>& relief,
                     const std::vector<RoadPiece>& roads, const std::vector<MapPoint>& townPoints);

// The stretch of the road between two distances along it (measured on its
// 1 m resampling), with the spans that overlap it moved to the new start.
RoadPath cutRoadPiece(const RoadPath& road, float from, float to);

}  // namespace bkn
