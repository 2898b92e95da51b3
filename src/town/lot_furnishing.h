#pragma once
// The lots round the town buildings: gardens, courtyards, yards, car parks,
// school grounds, churchyards and kerbside cars. Each is called where the
// town build furnishes a lot and draws nothing until the lots are built.

#include "defs/map_def.h"
#include "town/civic_buildings.h"
#include "town/town_build_context.h"

#include <cstdint>
#include <span>

namespace bkn {

void buildGarden(TownBuildContext& context, const LotClearance& lot, uint32_t& state, std::span<const float> doors,
                 bool terraced);
void parkKerbCars(TownBuildContext& context, const LotClearance& lot, uint32_t& state, float share);
void buildCarPark(TownBuildContext& context, const LotClearance& lot, uint32_t& state, bool forecourt);
void buildCourtyard(TownBuildContext& context, const LotClearance& lot, uint32_t& state, std::span<const float> doors,
                    float share);
void buildYard(TownBuildContext& context, const LotClearance& lot, uint32_t& state, bool fireStation, bool petrol);
void buildSchoolGrounds(TownBuildContext& context, const LotClearance& lot, uint32_t& state);
void buildChurchyard(TownBuildContext& context, const LotClearance& lot, uint32_t& state);

}  // namespace bkn
