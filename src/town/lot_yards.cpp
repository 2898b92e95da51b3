// Yards, courtyards, car parks and civic grounds, empty until built.

#include "town/lot_yards.h"

namespace bkn {

void parkKerbCars(TownBuildContext&, const LotClearance&, uint32_t&, float) {}
void buildCarPark(TownBuildContext&, const LotClearance&, uint32_t&, bool) {}
void buildForecourt(TownBuildContext&, float, float, float, float, uint32_t&) {}
void buildCourtyard(TownBuildContext&, const LotClearance&, uint32_t&, std::span<const float>, float) {}
void buildYard(TownBuildContext&, const LotClearance&, uint32_t&, bool, bool) {}
void buildSchoolGrounds(TownBuildContext&, const LotClearance&, uint32_t&) {}
void buildSchoolSign(TownBuildContext&, float, float, SignCell) {}
void buildChurchyard(TownBuildContext&, const LotClearance&, uint32_t&) {}
void addGroundBox(TownBuildContext&, float, float, float, float, float, const TownMaterial&, uint32_t) {}

}  // namespace bkn
