#pragma once
// The lots that are not gardens: kerbside cars, courtyards, car parks with a
// petrol forecourt, working yards, school grounds and churchyards.
//
// All take the building's local frame (x along the frontage, +z towards the
// street) and continue the building's random state; a draw is made only where
// its condition is reached.

#include "data/town_defs.h"
#include "town/civic_buildings.h"
#include "town/town_build_context.h"

#include <cstdint>
#include <span>

namespace bkn {

// Cars every 5 m along the street in front of a lot on a street, each with the share's chance.
void parkKerbCars(TownBuildContext& context, const LotClearance& lot, uint32_t& state, float share);
// A pavement, the park with its props, cars, lamps and kerbs (a lawn with Parking = No), a
// forecourt at its right end when asked for and room allows.
void buildCarPark(TownBuildContext& context, const LotClearance& lot, uint32_t& state, bool forecourt);
// A petrol forecourt over a local rectangle: asphalt, canopy, pillars, pump islands and cars.
void buildForecourt(TownBuildContext& context, float x0, float z0, float x1, float z1, uint32_t& state);
// Door paths, front and optioned edges, side and back car rows or trees and kerb cars, a bin store.
void buildCourtyard(TownBuildContext& context, const LotClearance& lot, uint32_t& state, std::span<const float> doors,
                    float share);
// A paved yard; a petrol yard is a forecourt beside it, a fire station's yard is the front only.
void buildYard(TownBuildContext& context, const LotClearance& lot, uint32_t& state, bool fireStation, bool petrol);
// The playing field behind the school or beside it, the front asphalt and the sign.
void buildSchoolGrounds(TownBuildContext& context, const LotClearance& lot, uint32_t& state);
// A two-faced sign board on posts, centred on a local point, showing a cell of the sign sheet.
void buildSchoolSign(TownBuildContext& context, float x, float z, SignCell cell);
// The path to the door, the low front walls, gravestones and trees.
void buildChurchyard(TownBuildContext& context, const LotClearance& lot, uint32_t& state);
// A box from 0.3 m below the lowest ground of its corners to height above the
// highest; faces is a mask of BoxFace bits.
void addGroundBox(TownBuildContext& context, float x0, float z0, float x1, float z1, float height,
                  const TownMaterial& material, uint32_t faces);

}  // namespace bkn
