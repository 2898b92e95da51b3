// Civic buildings, lot clearances and Lot lines.

#include "town/civic_buildings.h"

#include "data/town_defs.h"
#include "town/town_build_context.h"

namespace bkn {

BuildingGrid::BuildingGrid(std::span<const TownBuilding> list, float) : buildings(list) {}

NearestBuilding nearestTownBuilding(const BuildingGrid&, glm::vec2) { return {}; }

LotSide measureLotSide(const Terrain&, const TownHeightSampler&, const BuildingGrid&, int32_t, glm::vec2, float, float,
                       float) {
    return {};
}

CivicPlan placeCivicBuildings(const Terrain&, const TownHeightSampler&, std::span<const TownBuilding> buildings,
                              const TownSettings&, std::span<const MapLot>) {
    CivicPlan plan;
    plan.clearances.resize(buildings.size());
    plan.kinds.assign(buildings.size(), kCivicOrdinary);
    plan.lotLine.assign(buildings.size(), -1);
    return plan;
}

}  // namespace bkn
