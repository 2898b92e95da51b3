// The outskirts ring, empty until built.

#include "world/outer_ring.h"

namespace bkn {

OuterCountry readOuterCountry(const std::string&, glm::vec2) { return {}; }
OuterRing    buildOuterRing(const Terrain&, const std::vector<float>&, const OuterSetup&) { return {}; }

}  // namespace bkn
