#pragma once
// The details between a building's walls and its roof: plinth skirts, the
// fascia band, doors with steps, porches and canopies, a bay window,
// balconies; and the signs and hose tower of civic buildings.

#include "town/town_building.h"

#include <cstdint>

namespace bkn {

// The front details in order; fills parts.doors with the door positions.
void buildFronts(TownBuildContext& context, BuildingParts& parts, uint32_t& state);
// The hospital's signs and the fire station's tower.
void buildCivicDetails(TownBuildContext& context, const BuildingParts& parts);

}  // namespace bkn
