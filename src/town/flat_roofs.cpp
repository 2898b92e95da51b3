// Flat roofs and rubble.

#include "town/flat_roofs.h"

namespace bkn {

void buildFlatRoof(TownBuildContext&, const FlatRoof&, uint32_t&) {}
void buildRubble(TownBuildContext&, uint32_t, FacadePair, int32_t, glm::vec3, glm::vec3) {}

}  // namespace bkn
