// The projectiles phase and the damage of an impact.
//
// [SECTION] Shares and armour
// [SECTION] Damage at an impact
// [SECTION] Decoys
// [SECTION] Flight
// [SECTION] The phase

#include "sim/projectiles.h"

#include "data/building_def.h"
#include "data/rules.h"
#include "data/unit_def.h"
#include "data/weapon_def.h"
#include "sim/bridges.h"
#include "sim/components.h"
#include "sim/footprint.h"
#include "sim/match_event.h"
#include "sim/match_world.h"
#include "sim/target_search.h"
#include "sim/targets.h"
#include "sim/town_records.h"
#include "terrain/terrain.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <glm/geometric.hpp>

namespace bkn {

namespace {

// ---------------------------------------------------------------------------
// [SECTION] Shares and armour
// ---------------------------------------------------------------------------

// Within this of a body, box or deck a shot counts as a direct hit; it is also
// the blast radius of a weapon without Splash.
constexpr float kDirectHitReach = 0.3f;
// Everything else inside an ordinary blast takes this share.
constexpr float kSplashShare = 0.5f;
// A superweapon's share falls linearly to a quarter at its rim.
constexpr float kBlastFalloff = 0.75f;
// Keeps a blast of radius 0 from dividing by zero.
constexpr float kMinBlastRadius = 0.01f;
// Missiles are taken as spheres of this radius.
constexpr float kMissileRadius = 1.5f;
// A structure's box reaches this far below its position (its foundation).
constexpr float kStructureFooting = 2.0f;
// A decoyed missile's new aim lies this far beside the old one.
constexpr float kDecoyOffset = 30.0f;
// The travel direction of an impact leans down this much, so a shot that did not
// move still points somewhere.
constexpr float kImpactLean = 0.0001f;

float projOrdinaryShare(const float distance) { return distance <= kDirectHitReach ? 1.0f : kSplashShare; }

float projBlastShare(const float distance, const float radius) {
    return 1.0f - kBlastFalloff * distance / std::max(radius, kMinBlastRadius);
}

// The armour's factor for a damage type; 1 without armour or past its list.
float projArmourFactor(const ArmorDef* armor, const int32_t damageType) {
    if (!armor || damageType < 0 || static_cast<size_t>(damageType) >= armor->multipliers.size()) return 1.0f;
    return armor->multipliers[static_cast<size_t>(damageType)];
}

// ---------------------------------------------------------------------------
// [SECTION] Damage at an impact
// ---------------------------------------------------------------------------

// What every impact of one phase reads.
struct ImpactScene {
    Registry&    registry;
    const Rules& rules;
    Alliances    alliances;
};

void damageTownBuildings(CityState& city, const glm::vec3 at, const float radius, const WeaponDef& weapon,
                         const bool superweapon) {
    thread_local std::vector<int32_t> nearby;
    city.buildingsNear(at.x, at.z, radius + city.cellSize, nearby);
    const float armour = projArmourFactor(city.armor, weapon.DamageType);
    for (const int32_t index : nearby) {
        const size_t i = static_cast<size_t>(index);
        if (index < 0 || i >= city.hitPoints.size()) continue;
        const float d = city.distanceToBuilding(i, at);
        if (!(d <= radius)) continue;
        const float share = superweapon ? projBlastShare(d, radius) : projOrdinaryShare(d);
        const float loss  = share * weapon.Damage * armour;
        if (city.hitPoints[i] <= 0.0f || !(loss > 0.0f)) continue;
        city.hitPoints[i] -= loss;
        if (city.hitPoints[i] <= 0.0f) city.fallen.push_back(index);
    }
}

// Every body in the radius, whatever its owner; the share falls toward the rim.
void blastEveryone(const ImpactScene& scene, const glm::vec3 at, const float radius, const WeaponDef& weapon) {
    Registry& registry = scene.registry;
    registry.view<Transform, Health, Body>().each([&](const Entity e, const Transform& t, Health& health,
                                                      const Body& body) {
        if (registry.anyOf<CityTarget, BridgeTarget>(e)) return;
        float l = 0.0f;
        const Building* building = registry.tryGet<Building>(e);
        if (building && building->def) {
            l = footprintDistance(t, *building->def, {at.x, at.z});
        } else {
            const float dx = t.x - at.x, dz = t.z - at.z;
            l = std::max(0.0f, std::sqrt(dx * dx + dz * dz) - body.radius);
        }
        if (!(l <= radius)) return;
        health.hp -= projBlastShare(l, radius) * weapon.Damage * armourFactor(registry, scene.rules, weapon, e);
    });
}

// Other seats' missiles near the impact: anti-missile weapons only.
void damageMissiles(const ImpactScene& scene, const Entity self, const Projectile& shot, const glm::vec3 at,
                    const float radius) {
    Registry&        registry = scene.registry;
    const WeaponDef& weapon   = *shot.weapon;
    registry.view<Projectile, Health, Transform>().each([&](const Entity e, const Projectile& other, Health& health,
                                                            const Transform& t) {
        if (e == self || !(health.hp > 0.0f)) return;
        if (other.owner == shot.owner || scene.alliances.allied(other.owner, shot.owner)) return;
        const float d = std::max(0.0f, glm::length(glm::vec3(t.x, t.y, t.z) - at) - kMissileRadius);
        if (!(d <= radius)) return;
        health.hp -= projOrdinaryShare(d) * weapon.Damage * armourFactor(registry, scene.rules, weapon, e);
    });
}

// The distance of an ordinary blast: to a structure's box, from the foundation up
// to its Body height, else to the sphere round the aim point.
float blastDistance(const Registry& registry, const Entity e, const Transform& t, const Body& body,
                    const glm::vec3 at) {
    const Building* building = registry.tryGet<Building>(e);
    if (building && building->def) {
        const glm::vec2 out = FootprintBox(*building->def, {t.x, t.z}, t.yaw, 0.0f).outsideDistance({at.x, at.z});
        const float     up  = std::max({0.0f, at.y - (t.y + body.height), (t.y - kStructureFooting) - at.y});
        return std::sqrt(out.x * out.x + out.y * out.y + up * up);
    }
    return std::max(0.0f, glm::length(aimPoint(registry, e) - at) - body.radius);
}

// Units and structures of other, unallied seats (and of no seat): damage, the
// mark of a submarine's hit and the order to shoot back.
void damageBodies(const ImpactScene& scene, const Projectile& shot, const glm::vec3 at, const float radius) {
    Registry&        registry = scene.registry;
    const WeaponDef& weapon   = *shot.weapon;
    const bool       shooterLive = registry.valid(shot.shooter);
    const bool       fromSubmarine = shooterLive && registry.allOf<Submerged>(shot.shooter);
    const TargetClass shooterClass = shooterLive ? targetClass(registry, shot.shooter) : TargetClass::Ground;
    registry.view<Transform, Health, Body>().each([&](const Entity e, const Transform& t, Health& health,
                                                      const Body& body) {
        if (const Owner* owner = registry.tryGet<Owner>(e);
            owner && (owner->seat == shot.owner || scene.alliances.allied(owner->seat, shot.owner)))
            return;
        if (registry.anyOf<CityTarget, BridgeTarget>(e)) return;
        const float d = blastDistance(registry, e, t, body, at);
        if (!(d <= radius)) return;
        health.hp -= projOrdinaryShare(d) * weapon.Damage * armourFactor(registry, scene.rules, weapon, e);

        const Unit* unit = registry.tryGet<Unit>(e);
        if (!unit || !shooterLive || e == shot.shooter) return;
        if (fromSubmarine) {
            SubmarineHit* mark = registry.tryGet<SubmarineHit>(e);
            if (!mark) mark = &registry.emplace<SubmarineHit>(e);
            ++mark->hits;
            mark->attacker = shot.shooter;
        }
        if (registry.allOf<Turret>(e) && !registry.anyOf<MoveOrder, AttackOrder, HoldOrder>(e) && unit->def &&
            unit->def->weaponFor(shooterClass))
            registry.emplace<AttackOrder>(e, shot.shooter);
    });
}

// Town buildings, bridges, then either the superweapon's blast or the missiles
// and bodies of an ordinary shot.
void applyImpactDamage(const ImpactScene& scene, const Entity self, const Projectile& shot, const glm::vec3 at) {
    if (!shot.weapon) return;
    const WeaponDef& weapon      = *shot.weapon;
    const bool       superweapon = shot.superweapon != nullptr;
    const float      radius      = superweapon ? shot.superweapon->Radius : weapon.Splash + kDirectHitReach;
    if (CityState* city = scene.registry.ctx().find<CityState>(); city && !city->hitPoints.empty())
        damageTownBuildings(*city, at, radius, weapon, superweapon);
    if (BridgeState* bridges = scene.registry.ctx().find<BridgeState>())
        bridges->applyDamage(at.x, at.y, at.z, radius, weapon.Damage, weapon.DamageType, superweapon);
    if (superweapon) {
        blastEveryone(scene, at, radius, weapon);
        return;
    }
    if (weapon.hitsMissiles) damageMissiles(scene, self, shot, at, radius);
    damageBodies(scene, shot, at, radius);
}

// ---------------------------------------------------------------------------
// [SECTION] Decoys
// ---------------------------------------------------------------------------

// The roll of a decoy, from the missile and the unit it was fired at.
uint32_t decoyRoll(const Entity missile, const Entity target) {
    uint32_t h = (entityBits(missile) * 0x9E3779B1u) ^ (entityBits(target) * 0x85EBCA77u);
    h ^= h >> 15;
    h *= 0x85EBCA77u;
    h ^= h >> 13;
    return h;
}

// The first time a missile comes within ChaffRange of the unit it was fired at,
// that unit's chaff (when ready) may send it 30 m aside on a new, blind leg.
void tryDecoy(Registry& registry, const Rules& rules, const Entity e, Projectile& p) {
    if (!registry.valid(p.shotTarget)) return;
    Chaff* const           chaff = registry.tryGet<Chaff>(p.shotTarget);
    const Transform* const t     = registry.tryGet<Transform>(p.shotTarget);
    const Unit* const      unit  = registry.tryGet<Unit>(p.shotTarget);
    if (!chaff || !t || !unit) return;
    if (!(glm::length(glm::vec3(t->x, t->y, t->z) - p.pos) < rules.game.ChaffRange)) return;
    p.decoyChecked = 1;
    if (chaff->cooldown > 0.0f) return;
    chaff->cooldown    = rules.game.ChaffRecharge;
    const uint32_t h   = decoyRoll(e, p.shotTarget);
    const float    u   = static_cast<float>(h >> 16) / 65535.0f;
    if (!(unit->def && unit->def->Chaff > u)) return;

    // Square to the leg; the nudge on z turns a zero leg to +x, and a leg that
    // cancels the nudge exactly falls back to the same.
    glm::vec3   n(p.aim.z - p.origin.z + 0.0001f, 0.0f, -(p.aim.x - p.origin.x));
    const float length = glm::length(n);
    n = length > 1e-6f ? n / length : glm::vec3(1.0f, 0.0f, 0.0f);
    const float side = (h & 1u) ? kDecoyOffset : -kDecoyOffset;
    p.flightTime = std::max(p.flightTime - p.elapsed, 0.1f);
    p.origin     = p.pos;
    p.aim += n * side;
    p.elapsed    = 0.0f;
    p.arcHeight  = 0.0f;
    p.homing     = 0;
    p.target     = kNullEntity;
    p.shotTarget = kNullEntity;
}

// ---------------------------------------------------------------------------
// [SECTION] Flight
// ---------------------------------------------------------------------------

// Moves a homing projectile toward its target's aim point (or the last one);
// true when it impacts.
bool flyHoming(const Registry& registry, const Terrain& terrain, const SolidGrid& solids, Projectile& p,
               const float dt) {
    const Health* health = registry.valid(p.target) ? registry.tryGet<Health>(p.target) : nullptr;
    if (health && health->hp > 0.0f && registry.allOf<Transform>(p.target))
        p.aim = aimPoint(registry, p.target);
    else
        p.target = kNullEntity;
    const float     speed = p.weapon ? p.weapon->flightSpeed() : 1.0f;
    const float     step  = dt * speed;
    const glm::vec3 leg   = p.aim - p.pos;
    const float     d     = glm::length(leg);
    if (!(d > step)) {
        p.pos = p.aim;
        return true;
    }
    p.pos += leg * (step / d);
    return p.elapsed >= p.flightTime || terrain.heightAt(p.pos.x, p.pos.z) > p.pos.y ||
           projectileInsideSolid(solids, p);
}

// Moves a ballistic or flat projectile along its leg; true when it impacts.
bool flyLeg(const Terrain& terrain, const SolidGrid& solids, Projectile& p) {
    // A leg of no length in time is over at once.
    const float s = p.flightTime > 0.0f ? std::min(p.elapsed / p.flightTime, 1.0f) : 1.0f;
    p.pos = p.origin * (1.0f - s) + p.aim * s;
    p.pos.y += 4.0f * p.arcHeight * s * (1.0f - s);
    if (s >= 1.0f) return true;
    if (p.arcHeight == 0.0f && terrain.heightAt(p.pos.x, p.pos.z) > p.pos.y) return true;
    return projectileInsideSolid(solids, p);
}

bool finitePoint(const glm::vec3 p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] The phase
// ---------------------------------------------------------------------------

bool projectileInsideSolid(const SolidGrid& solids, const Projectile& projectile) {
    if (projectile.superweapon || projectile.arcHeight != 0.0f) return false;
    return solids.isInside(projectile.pos, projectile.shooter, kNullEntity, -1);
}

void updateProjectiles(Registry& registry, const Rules& rules, const Terrain& terrain, const NavGrid& navGrid,
                       const float dt, std::vector<MatchEvent>& events) {
    thread_local SolidGrid solids;
    buildSolidGrid(solids, registry, navGrid, terrain.longestSide());

    registry.view<Chaff>().each([&](Entity, Chaff& c) { c.cooldown = std::max(0.0f, c.cooldown - dt); });

    const ImpactScene scene{registry, rules, alliancesOf(registry)};
    // Destroyed after the walk, so that the storage keeps its order while it runs.
    thread_local std::vector<Entity> spent;
    spent.clear();
    // The view walks the storage from its last projectile to its first.
    registry.view<Projectile>().each([&](const Entity e, Projectile& p) {
        if (const Health* health = registry.tryGet<Health>(e); health && health->hp <= 0.0f) {
            spent.push_back(e);
            MatchEvent shotDown;
            shotDown.kind      = EventImpact;
            shotDown.position  = p.pos;
            shotDown.direction = glm::vec3(0.0f, -1.0f, 0.0f);
            shotDown.owner     = p.owner;
            shotDown.weapon    = p.weapon;
            shotDown.airborne  = 1;
            events.push_back(shotDown);
            return;
        }
        p.prevPos = p.pos;
        p.elapsed += dt;
        if (p.weapon && p.weapon->Interceptable && !p.decoyChecked) tryDecoy(registry, rules, e, p);

        bool impacts = p.homing ? flyHoming(registry, terrain, solids, p, dt) : flyLeg(terrain, solids, p);
        if (!finitePoint(p.pos)) {
            // A leg that reads as no number ends where the projectile last was.
            p.pos   = p.prevPos;
            impacts = true;
            if (!finitePoint(p.pos)) {
                spent.push_back(e);
                return;
            }
        }
        if (!impacts) {
            if (Transform* t = registry.tryGet<Transform>(e)) {
                t->x = p.pos.x;
                t->y = p.pos.y;
                t->z = p.pos.z;
            }
            return;
        }

        spent.push_back(e);
        const glm::vec3 travel = p.pos - p.prevPos + glm::vec3(0.0f, -kImpactLean, 0.0f);
        const float     length = glm::length(travel);
        MatchEvent      impact;
        impact.kind        = EventImpact;
        impact.position    = p.pos;
        impact.direction   = length > 0.0f ? travel / length : glm::vec3(0.0f, -1.0f, 0.0f);
        impact.owner       = p.owner;
        impact.weapon      = p.weapon;
        impact.superweapon = p.superweapon;
        events.push_back(impact);
        applyImpactDamage(scene, e, p, p.pos);
    });
    for (const Entity e : spent) registry.destroy(e);
}

}  // namespace bkn
