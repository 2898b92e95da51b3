// The lot furnishers, empty until the lots are built.

#include "town/lot_furnishing.h"

namespace bkn {

// Every furnisher has an empty body, so a call draws nothing and leaves the random state it gets
// by reference unchanged; draws made after it come out as if it had not been called.
void buildGarden(TownBuildContext&, const LotClearance&, uint32_t&, std::span<const float>, bool) {}
void parkKerbCars(TownBuildContext&, const LotClearance&, uint32_t&, float) {}
void buildCarPark(TownBuildContext&, const LotClearance&, uint32_t&, bool) {}
void buildCourtyard(TownBuildContext&, const LotClearance&, uint32_t&, std::span<const float>, float) {}
void buildYard(TownBuildContext&, const LotClearance&, uint32_t&, bool, bool) {}
void buildSchoolGrounds(TownBuildContext&, const LotClearance&, uint32_t&) {}
void buildChurchyard(TownBuildContext&, const LotClearance&, uint32_t&) {}

}  // namespace bkn
