#pragma once
// The projectiles phase: shots fly, are decoyed or shot down, hit the ground,
// structures or their aim, and deal damage around the impact to units,
// structures, missiles, town buildings and bridges.

#include "ecs/registry.h"

#include <vector>

namespace bkn {

struct NavGrid;
class Rules;
class SolidGrid;
struct Terrain;
struct MatchEvent;
struct Projectile;

// Moves every projectile once, in reverse storage order; impacts and shot-down
// missiles leave with a kind-1 event and are destroyed here.
void updateProjectiles(Registry& registry, const Rules& rules, const Terrain& terrain, const NavGrid& navGrid,
                       float dt, std::vector<MatchEvent>& events);

// A flat, ordinary projectile inside a structure box or town building (its
// shooter ignored); never for an arc or a superweapon.
bool projectileInsideSolid(const SolidGrid& solids, const Projectile& projectile);

}  // namespace bkn
