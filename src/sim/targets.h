#pragma once
// Who may shoot at what: the target class of an entity, and the attack order
// that players, missions and computer players give to units.

#include "data/weapon_def.h"
#include "ecs/registry.h"

#include <span>

namespace bkn {

// Projectile: Missile; no Unit: Ground; Submarine: Ship; not Air: Ground;
// Air without Jet: Helicopter; a jet in flight (modes 3 to 5): Jet, else Ground.
TargetClass targetClass(const Registry& registry, Entity e);

// Gives every listed live entity with a Turret (other than the target) that can
// hit the target an AttackOrder on it; they lose FaceOnArrival, Path and MoveOrder.
void orderAttack(Registry& registry, std::span<const Entity> units, Entity target);

}  // namespace bkn
