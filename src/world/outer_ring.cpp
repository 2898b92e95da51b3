// The outskirts ring, empty until built.

#include "world/outer_ring.h"

namespace bkn {

OuterRing buildOuterRing(const Terrain&, const std::vector<float>&, const OuterSetup&) { return {}; }

}  // namespace bkn
