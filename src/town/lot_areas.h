#pragma once
// The map's drawn lot areas: car parks, gardens and courtyards with their
// surfaces, edges and props. The car parks themselves are the build context's
// layCarPark and placeCarParkProps, which the lots of buildings use too.

#include "defs/map_def.h"
#include "town/town_build_context.h"

namespace bkn {

// Leaves the context's lot polygon cleared and its building unset.
void buildLotArea(TownBuildContext& context, const MapArea& area);

}  // namespace bkn
