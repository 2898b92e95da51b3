#pragma once
// The town and road steps' own checks, apart from the run (selftest_town.cpp).

#include <cstddef>
#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>

#include "defs/map_def.h"
#include "terrain/nav_grid.h"

namespace bkn::selftest_town {

// The longest road that is not a railway, measured along its 2-m resampling;
// the first of equal lengths. False when no such road is longer than 0.
bool longestStreet(const std::vector<RoadPath>& roads, size_t& index, float& length);
// The number a moved town building's look is kept by: the hash of where it stood.
uint32_t positionStyleHash(glm::vec2 point);
// A moved building's cells: `now` not empty, not `was`, all occupied; each of
// `was` in `now` or free again.
bool cellsFollow(const NavGrid& nav, const std::vector<int32_t>& was, const std::vector<int32_t>& now);

}  // namespace bkn::selftest_town
