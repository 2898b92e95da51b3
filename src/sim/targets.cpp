// Target classes and attack orders.

#include "sim/targets.h"

#include "data/unit_def.h"
#include "sim/components.h"

namespace bkn {

TargetClass targetClass(const Registry& registry, const Entity e) {
    if (registry.allOf<Projectile>(e)) return TargetClass::Missile;
    const Unit* unit = registry.tryGet<Unit>(e);
    if (!unit || !unit->def) return TargetClass::Ground;
    if (unit->def->Submarine) return TargetClass::Ship;
    if (!unit->def->Air) return TargetClass::Ground;
    const Jet* jet = registry.tryGet<Jet>(e);
    if (!jet) return TargetClass::Helicopter;
    const bool airborne = jet->mode == JetAirborne || jet->mode == JetReturning || jet->mode == JetFinalApproach;
    return airborne ? TargetClass::Jet : TargetClass::Ground;
}

namespace {

// The class an attack order is tested against: from the target's definition
// alone, so a parked jet asks for a weapon that hits jets.
TargetClass attackOrderClass(const Registry& registry, const Entity target) {
    const Unit* unit = registry.tryGet<Unit>(target);
    if (!unit || !unit->def) return TargetClass::Ground;
    if (unit->def->Submarine) return TargetClass::Ship;
    if (unit->def->Air) return unit->def->Jet ? TargetClass::Jet : TargetClass::Helicopter;
    return TargetClass::Ground;
}

}  // namespace

glm::vec3 aimPoint(const Registry& registry, const Entity e) {
    const Transform* t = registry.tryGet<Transform>(e);
    return t ? glm::vec3(t->x, t->y, t->z) : glm::vec3(0.0f);
}

float armourFactor(const Registry&, const Rules&, const WeaponDef&, Entity) { return 1.0f; }

void orderAttack(Registry& registry, const std::span<const Entity> units, const Entity target) {
    if (!registry.valid(target)) return;
    const TargetClass cls = attackOrderClass(registry, target);
    for (const Entity e : units) {
        if (e == target || !registry.valid(e) || !registry.allOf<Turret>(e)) continue;
        // A structure always takes the order; whether it fires is the turret's business.
        if (const Unit* unit = registry.tryGet<Unit>(e); unit && (!unit->def || !unit->def->weaponFor(cls)))
            continue;
        registry.emplaceOrReplace<AttackOrder>(e, target);
        registry.remove<FaceOnArrival>(e);
        registry.remove<Path>(e);
        registry.remove<MoveOrder>(e);
    }
}

}  // namespace bkn
