// Jet flight: the take-off, sortie, approach and landing cycle at airfields,
// the layout of a jet's home, the height a unit stands at, and runway conflicts.

#include "sim/jets.h"

namespace bkn {

bool airfieldLayoutOf(const Registry&, const Jet&, AirfieldLayout&) { return false; }

float standingHeight(const Registry&, const Terrain&, Entity, glm::vec2) { return 0.0f; }

void moveJet(Registry&, const Terrain&, Entity, Transform&, Unit&, Jet&, float) {}

bool inboundJetNear(const Registry&, Entity, Entity) { return false; }

}  // namespace bkn
