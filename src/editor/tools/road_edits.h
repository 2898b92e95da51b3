#pragma once
// The road edits' search for roads that lie on top of others.

#include <vector>

#include "defs/map_def.h"

namespace bkn {

// Per road, whether it lies on roads kept before it: 60 % or more of its 4 m
// samples near a wider (or as wide and longer) road's samples. Railways never.
std::vector<bool> findStackedRoads(const std::vector<RoadPath>& roads);

}  // namespace bkn
