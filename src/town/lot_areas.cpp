// Lot areas and car parks.

#include "town/lot_areas.h"

namespace bkn {

void buildLotArea(TownBuildContext&, const MapArea&) {}

void TownBuildContext::layCarPark(float, float, float, float, uint32_t&, float, bool, bool) {}
void TownBuildContext::placeCarParkProps(float, float, float, float, int32_t, uint32_t, bool) {}

}  // namespace bkn
