// The projectiles phase and the damage of an impact.

#include "sim/projectiles.h"

#include "sim/components.h"
#include "sim/match_event.h"
#include "sim/target_search.h"

namespace bkn {

void updateProjectiles(Registry&, const Rules&, const Terrain&, const NavGrid&, float, std::vector<MatchEvent>&) {}

bool projectileInsideSolid(const SolidGrid&, const Projectile&) { return false; }

}  // namespace bkn
