// The town building generator.

#include "town/town_building.h"

namespace bkn {

StoreyPlan storeyPlan(float) { return {}; }

void wallCorners(WallSide, float, float, glm::vec2& first, glm::vec2& second) {
    first = second = glm::vec2(0.0f);
}

BuildingLook buildingLook(const TownBuildContext&, uint32_t, CivicKind) { return {}; }

void buildTownBuilding(TownBuildContext&, int32_t, const CivicPlan&, bool) {}

}  // namespace bkn
