// The turrets phase.

#include "sim/turrets.h"

#include "sim/components.h"
#include "sim/match_event.h"

namespace bkn {

void updateTurrets(Registry&, const Rules&, const Terrain&, const NavGrid&, const VisibilityGrids&,
                   const LowPowerFlags&, float, std::vector<MatchEvent>&) {}

glm::vec3 localToWorld(const Transform& t, glm::vec3) { return {t.x, t.y, t.z}; }

bool hasRounds(const Jet&, const UnitDef&, int32_t) { return false; }

}  // namespace bkn
