// The church body.

#include "town/church_body.h"

namespace bkn {

void buildChurch(TownBuildContext&, uint32_t&, int32_t, glm::vec3, glm::vec3) {}

}  // namespace bkn
