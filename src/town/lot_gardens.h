#pragma once
// The gardens of houses and the yards of terraced plots: front paths and
// boundaries, garages and drives, patios, back fences, lawns, props and trees.

#include "town/civic_buildings.h"
#include "town/town_build_context.h"

#include <cstdint>
#include <span>

namespace bkn {

void buildGarden(TownBuildContext& context, const LotClearance& lot, uint32_t& state, std::span<const float> doors,
                 bool terraced);

}  // namespace bkn
