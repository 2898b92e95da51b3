#pragma once
// The lots that are not gardens: kerbside cars, courtyards, car parks with a
// petrol forecourt, working yards, school grounds and churchyards.

#include "data/town_defs.h"
#include "town/civic_buildings.h"
#include "town/town_build_context.h"

#include <cstdint>
#include <span>

namespace bkn {

void parkKerbCars(TownBuildContext& context, const LotClearance& lot, uint32_t& state, float share);
void buildCarPark(TownBuildContext& context, const LotClearance& lot, uint32_t& state, bool forecourt);
void buildForecourt(TownBuildContext& context, float x0, float z0, float x1, float z1, uint32_t& state);
void buildCourtyard(TownBuildContext& context, const LotClearance& lot, uint32_t& state, std::span<const float> doors,
                    float share);
void buildYard(TownBuildContext& context, const LotClearance& lot, uint32_t& state, bool fireStation, bool petrol);
void buildSchoolGrounds(TownBuildContext& context, const LotClearance& lot, uint32_t& state);
void buildSchoolSign(TownBuildContext& context, float x, float z, SignCell cell);
void buildChurchyard(TownBuildContext& context, const LotClearance& lot, uint32_t& state);
// A box from 0.3 m below the lowest ground of its corners to height above the
// highest; faces is a mask of BoxFace bits.
void addGroundBox(TownBuildContext& context, float x0, float z0, float x1, float z1, float height,
                  const TownMaterial& material, uint32_t faces);

}  // namespace bkn
