#pragma once
// Who may shoot at what: the target class of an entity, and the attack order
// that players, missions and computer players give to units.

#include "data/weapon_def.h"
#include "ecs/registry.h"

#include <span>

#include <glm/vec3.hpp>

namespace bkn {

class Rules;

// Projectile: Missile; no Unit: Ground; Submarine: Ship; not Air: Ground;
// Air without Jet: Helicopter; a jet in flight (modes 3 to 5): Jet, else Ground.
TargetClass targetClass(const Registry& registry, Entity e);

// The point weapons aim at: the position raised 1.0 m for infantry, 0.9 m for
// other units, 0.4 x the Body height for anything else (0.9 m without a Body).
glm::vec3 aimPoint(const Registry& registry, Entity e);

// The weapon's damage factor against the entity's armour: the rules' "Missile"
// armour for a projectile, else the unit's or structure's Armor; 1 without
// armour or for a damage type past the armour's list.
float armourFactor(const Registry& registry, const Rules& rules, const WeaponDef& weapon, Entity e);

// Gives every listed live entity with a Turret (other than the target) that can
// hit the target an AttackOrder on it; they lose FaceOnArrival, Path and MoveOrder.
void orderAttack(Registry& registry, std::span<const Entity> units, Entity target);

}  // namespace bkn
