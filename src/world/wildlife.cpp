// Wildlife, empty until built.

#include "world/wildlife.h"

namespace bkn {

void WildlifeGroups::build(WildlifeInputs, const std::deque<WildlifeDef>&, const WildlifeSettings&, uint32_t) {
    animals.clear();
    groups.clear();
}
void WildlifeGroups::forEachGroup(const GroupCallback&) const {}
bool WildlifeGroups::isDryLand(glm::vec2) const { return false; }
bool WildlifeGroups::isWater(glm::vec2) const { return false; }
void WildlifeGroups::update(float, glm::vec2, std::span<const WildlifeMover>, const HitCallback&) {}
void WildlifeGroups::scareFrom(glm::vec2, float, glm::vec2) {}
void WildlifeGroups::emitInstances(glm::vec2, const AnimalInstanceCallback&) const {}
void ringDistanceGrid(std::span<const uint8_t>, int32_t, std::span<uint8_t>, uint8_t) {}

}  // namespace bkn
