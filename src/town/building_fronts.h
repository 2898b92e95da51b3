#pragma once
// The details between a building's walls and its roof: plinth skirts, the
// fascia band, doors with steps, porches and canopies, a bay window,
// balconies; and the signs and hose tower of civic buildings.

#include "town/town_building.h"

#include <cstdint>
#include <optional>
#include <span>

namespace bkn {

// The front details in order; fills parts.doors with the door positions.
void buildFronts(TownBuildContext& context, BuildingParts& parts, uint32_t& state);
// The hospital's signs and the fire station's tower.
void buildCivicDetails(TownBuildContext& context, const BuildingParts& parts);

// Whole 3 m bays along a front of half width W (at least one).
int32_t frontBays(float halfWidth);
// The bay window's centre: of the front's bay centres at least 1.35 m in from
// the corners, the one farthest from every door, more than 2.2 m; none when no
// centre qualifies.
std::optional<float> bayWindowCentre(float halfWidth, std::span<const float> doors);

}  // namespace bkn
