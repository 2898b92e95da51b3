// The wear grid: sizing, the structure apron, vehicle tracks and the changed rectangle.

#include "fx/wear_map.h"

namespace bkn {

void WearMap::init(float /*worldSize*/, float /*minCellSize*/) {}

void WearMap::stampRect(glm::vec2 /*centre*/, glm::vec2 /*halfExtents*/, float /*yaw*/, float /*margin*/) {}

void WearMap::stampTrack(glm::vec2 /*from*/, glm::vec2 /*to*/, float /*halfSpan*/, float /*treadWidth*/,
                         bool /*tracked*/) {}

CellRect WearMap::takeDirtyRect() { return {}; }

}  // namespace bkn
