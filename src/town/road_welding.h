#pragma once
// Free road ends pulled together before the road meshes are built: ends of
// different roads that nearly meet move to their common centroid, and a lone
// end near another road's line moves onto that line.

#include <span>
#include <vector>

#include "defs/map_def.h"

namespace bkn {

// A copy of every road, in order, with some first or last points moved; ends
// closer than `tolerance` metres are welded. The given list is not changed.
std::vector<RoadPath> weldRoadEnds(std::span<const RoadPath> roads, float tolerance);

}  // namespace bkn
