// Building fronts and civic details.

#include "town/building_fronts.h"

namespace bkn {

void buildFronts(TownBuildContext&, BuildingParts&, uint32_t&) {}
void buildCivicDetails(TownBuildContext&, const BuildingParts&) {}

void TownBuildContext::buildBayWindow(float, bool, float, float, const TownMaterial&, const TownMaterial&,
                                      const TownMaterial&, glm::vec3) {}

}  // namespace bkn
