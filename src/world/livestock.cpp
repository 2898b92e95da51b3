// The farm animals, empty until built.

#include "world/livestock.h"

namespace bkn {

void LivestockHerds::setUp(std::vector<ClutterInstance>&, const std::deque<LivestockDef>&, FieldTest, uint32_t) {
    animals.clear();
}
void LivestockHerds::adoptAnimals(std::vector<ClutterInstance>&, const std::deque<LivestockDef>&) {}
void LivestockHerds::update(float, std::span<const LivestockMover>, const GroundHeight&, const HitCallback&) {}
void LivestockHerds::scareFrom(glm::vec2, float) {}
void LivestockHerds::emitInstances(glm::vec2, float, const AnimalInstanceCallback&) const {}

}  // namespace bkn
