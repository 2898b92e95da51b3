// Target classes and attack orders.

#include "sim/targets.h"

#include "data/building_def.h"
#include "data/rules.h"
#include "data/unit_def.h"
#include "sim/components.h"

namespace bkn {

// The first check that matches decides, so a Projectile wins over any Unit data and Submarine over
// Air. This is the class at this moment: a jet changes class with its mode, where attackOrderClass
// gives it one fixed class.
TargetClass targetClass(const Registry& registry, const Entity e) {
    if (registry.allOf<Projectile>(e)) return TargetClass::Missile;
    const Unit* unit = registry.tryGet<Unit>(e);
    if (!unit || !unit->def) return TargetClass::Ground;
    if (unit->def->Submarine) return TargetClass::Ship;
    if (!unit->def->Air) return TargetClass::Ground;
    const Jet* jet = registry.tryGet<Jet>(e);
    // Decided by the component, not the definition's Jet flag that attackOrderClass reads.
    if (!jet) return TargetClass::Helicopter;
    const bool airborne = jet->mode == JetAirborne || jet->mode == JetReturning || jet->mode == JetFinalApproach;
    return airborne ? TargetClass::Jet : TargetClass::Ground;
}

namespace {

// The class an attack order is tested against: from the target's definition
// alone, so a parked jet asks for a weapon that hits jets.
TargetClass attackOrderClass(const Registry& registry, const Entity target) {
    // Town building proxies carry no Unit, so orders on them ask for a weapon against Ground.
    const Unit* unit = registry.tryGet<Unit>(target);
    if (!unit || !unit->def) return TargetClass::Ground;
    if (unit->def->Submarine) return TargetClass::Ship;
    if (unit->def->Air) return unit->def->Jet ? TargetClass::Jet : TargetClass::Helicopter;
    return TargetClass::Ground;
}

}  // namespace

glm::vec3 aimPoint(const Registry& registry, const Entity e) {
    float raise = 0.9f;
    if (const Unit* unit = registry.tryGet<Unit>(e)) {
        if (unit->def && unit->def->Infantry) raise = 1.0f;
    } else if (const Body* body = registry.tryGet<Body>(e)) {
        // A town building proxy stands at its box's base, so with base 2 and top 12 the height is
        // 10 and the aim point lies at y = 2 + 4 = 6.
        raise = 0.4f * body->height;
    }
    const Transform* t = registry.tryGet<Transform>(e);
    // Without a Transform the result is a point above the world origin, not an error.
    return t ? glm::vec3(t->x, t->y + raise, t->z) : glm::vec3(0.0f, raise, 0.0f);
}

float armourFactor(const Registry& registry, const Rules& rules, const WeaponDef& weapon, const Entity e) {
    const ArmorDef* armor = nullptr;
    if (registry.allOf<Projectile>(e)) {
        armor = rules.missileArmor;
    } else if (const Unit* unit = registry.tryGet<Unit>(e)) {
        armor = unit->def ? unit->def->Armor : nullptr;
    } else if (const Building* building = registry.tryGet<Building>(e)) {
        armor = building->def ? building->def->Armor : nullptr;
    }
    // With three multipliers, types 0 to 2 are looked up, while -1 and 3 both give 1.
    if (!armor || weapon.DamageType < 0 || static_cast<size_t>(weapon.DamageType) >= armor->multipliers.size())
        return 1.0f;
    return armor->multipliers[static_cast<size_t>(weapon.DamageType)];
}

void orderAttack(Registry& registry, const std::span<const Entity> units, const Entity target) {
    if (!registry.valid(target)) return;
    // Depends on the target alone, so one lookup serves the whole list.
    const TargetClass cls = attackOrderClass(registry, target);
    for (const Entity e : units) {
        if (e == target || !registry.valid(e) || !registry.allOf<Turret>(e)) continue;
        // A structure always takes the order; whether it fires is the turret's business.
        if (const Unit* unit = registry.tryGet<Unit>(e); unit && (!unit->def || !unit->def->weaponFor(cls)))
            continue;
        // Replaces an earlier attack order; units skipped above keep their old orders and path.
        registry.emplaceOrReplace<AttackOrder>(e, target);
        registry.remove<FaceOnArrival>(e);
        registry.remove<Path>(e);
        registry.remove<MoveOrder>(e);
    }
}

}  // namespace bkn
