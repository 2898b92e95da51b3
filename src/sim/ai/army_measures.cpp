// Measures the army stages share: the free army, threat and strength, the
// staging point, centroids, orderings, and where water and routes lie.
//
// [SECTION] The free army
// [SECTION] Strength and threat
// [SECTION] Points and orderings
// [SECTION] Water and ground routes

#include "sim/ai/computer_player.h"

#include "data/ai_settings.h"
#include "data/building_def.h"
#include "data/rules.h"
#include "data/unit_def.h"
#include "data/weapon_def.h"
#include "sim/components.h"
#include "sim/match_world.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

namespace bkn {

// A null weapon answers false. threatNear leans on this: it reads the weapon's Range right after
// this test, with no null check of its own.
bool hitsGroundUnits(const WeaponDef* weapon) {
    return weapon != nullptr && weapon->hitsGround && !weapon->shipsOnly;
}

// Decides by definition alone whether a unit may join the free army. Harvesters, builders, jets,
// ships and units without a primary weapon drop out first, then the weapon slots are looked at.
bool isFreeArmyDef(const Rules& rules, const UnitDef& def) {
    if (def.primaryWeapon == nullptr || def.HarvestLoad > 0 || def.Builder || def.Jet || def.Naval) return false;
    bool anyWeapon = false, allShipsOnly = true;
    for (int32_t slot = 0; slot < 4; ++slot) {
        const WeaponDef* weapon = def.weapon(slot);
        if (weapon == nullptr) continue;
        anyWeapon = true;
        if (!weapon->shipsOnly) allShipsOnly = false;
    }
    // A unit whose weapons can hit only ships is no use in a land attack. allShipsOnly starts
    // true, so anyWeapon is needed to keep four empty slots from reading as ships only.
    if (anyWeapon && allShipsOnly) return false;
    // Scouts and long-range launchers are left out because placeScouts and placeCoastalBatteries
    // give them their own orders. Counting them here would let a wave and those stages pull at the
    // same unit.
    return !def.Scout && !isLongRangeLauncher(rules, def) && !(def.Hover && def.VehicleCapacity > 0);
}

// Positions are on the ground plane, so the vector's y holds the world z. An entity without a
// Transform reads as the origin, and such an entity still counts in centroidOf's average.
glm::vec2 positionOf(const Registry& registry, Entity entity) {
    const Transform* t = registry.tryGet<Transform>(entity);
    return t ? glm::vec2(t->x, t->z) : glm::vec2(0.0f);
}

glm::vec2 positionOf(const MatchWorld& world, Entity entity) { return positionOf(world.registry, entity); }

// ---------------------------------------------------------------------------
// [SECTION] The free army
// ---------------------------------------------------------------------------

std::vector<Entity> ArmyState::freeArmyUnits(const AiContext& context) const {
    const MatchWorld&   world = context.world;
    const Registry&     registry = world.registry;
    std::vector<Entity> units;
    registry.view<Unit, Owner>().each([&](Entity entity, const Unit& unit, const Owner& owner) {
        if (owner.seat != context.seat || unit.def == nullptr) return;
        if (!isFreeArmyDef(world.rules, *unit.def)) return;
        // A unit in a group, on the errand or held already has a job. The null check keeps an
        // unset errandUnit from matching.
        if (groupOf.count(entity) != 0 || (entity != kNullEntity && entity == errandUnit) || isHeld(world, entity))
            return;
        if (registry.allOf<AttackOrder>(entity)) return;
        const MoveOrder* move = registry.tryGet<MoveOrder>(entity);
        // A plain move leaves a unit free, so one walking to the staging point is still listed;
        // only an attack-move makes it busy. reinforceWave, which wants units already standing
        // there, drops the moving ones itself.
        if (move != nullptr && move->attackMove != 0) return;
        units.push_back(entity);
    });
    return units;
}

// ---------------------------------------------------------------------------
// [SECTION] Strength and threat
// ---------------------------------------------------------------------------

float MatchWorld::groupStrength(const std::vector<Entity>& units) const {
    float sum = 0.0f;
    for (const Entity entity : units) {
        const Unit* unit = registry.tryGet<Unit>(entity);
        if (unit == nullptr) continue;
        const Health* health = registry.tryGet<Health>(entity);
        // Cost scaled by health: a combat unit costing 800 with 50 of 100 hp adds 400. One without
        // a Health component counts as whole, and harvesters, builders and unarmed units add
        // nothing.
        sum += combatValue(unit->def, health ? healthFraction(health->hp, health->maxHp) : 1.0f);
    }
    return sum;
}

// Any weapon counts here, whatever it can hit, so a caller interested in ground threat must filter
// first, as groundDefenceValue does. A structure costing 1000 at half health is worth 750.
float structureThreatValue(const BuildingDef* def, float healthFraction) {
    if (def == nullptr || def->Weapon == nullptr) return 0.0f;
    return static_cast<float>(def->Cost) * 1.5f * healthFraction;
}

// Sums what is remembered near the point: units seen within the last given seconds, and known
// structures able to hit ground units, which do not age out.
float threatNear(const MatchWorld& world, const Perception& perception, glm::vec2 point, float radius,
                 float seconds) {
    const float    reach  = radius * world.rules.game.RangeScale;
    // The simulation runs 30 ticks a second, so 120 seconds make a window of 3600 ticks.
    const double   window = static_cast<double>(seconds) * 30.0;
    float          sum    = 0.0f;
    for (const auto& [entity, sighting] : perception.memory) {
        if (sighting.def == nullptr || sighting.def->Jet) continue;
        // A sighting stamped after the think (a test's, or a replay's) counts as fresh.
        const double age = sighting.tick > perception.thinkTick
                               ? 0.0
                               : static_cast<double>(perception.thinkTick - sighting.tick);
        if (age > window) continue;
        if (glm::length(glm::vec2(sighting.x, sighting.z) - point) > reach) continue;
        sum += combatValue(sighting.def, sighting.health);
    }
    for (const KnownStructure& known : perception.knownStructures) {
        if (known.def == nullptr || !hitsGroundUnits(known.def->Weapon)) continue;
        // The structure's own range is added to the reach, so a gun standing outside the circle
        // counts when its fire can touch it. Written as a negated test, it also skips a structure
        // whose distance is NaN.
        if (!(glm::length(glm::vec2(known.x, known.z) - point) < reach + known.def->Weapon->Range)) continue;
        sum += static_cast<float>(known.def->Cost) * 1.5f * known.health;
    }
    return sum;
}

// ---------------------------------------------------------------------------
// [SECTION] Points and orderings
// ---------------------------------------------------------------------------

glm::vec2 stagingPoint(const AiContext& context) {
    const MatchWorld& world    = context.world;
    const glm::vec2   ownStart = seatInRange(context.seat) ? world.starts[static_cast<size_t>(context.seat)]
                                                           : glm::vec2(0.0f);
    const glm::vec2   enemyStart = seatInRange(context.enemy) ? world.starts[static_cast<size_t>(context.enemy)]
                                                              : ownStart;
    // The nudge keeps the length above zero when both starts coincide, as they do when the enemy
    // seat is out of range and falls back to the own start. Without it the division below would
    // give NaN.
    const glm::vec2   d          = enemyStart - ownStart + glm::vec2(0.01f);
    const glm::vec2   point      = ownStart + d / glm::length(d) * world.rules.ai.StagingDistance;
    // The computed point may fall on blocked ground, so it is moved to a cell ground units can
    // stand on.
    return world.navGrid.nearestPassable(point, MoveGround);
}

glm::vec2 centroidOf(const MatchWorld& world, const std::vector<Entity>& units) {
    if (units.empty()) return glm::vec2(0.0f);
    glm::vec2 sum(0.0f);
    for (const Entity entity : units) sum += positionOf(world, entity);
    return sum / static_cast<float>(units.size());
}

// Equal distances put neither unit first, which keeps this a valid strict ordering for the
// standard sorts.
bool ByDistanceTo::operator()(Entity a, Entity b) const {
    return glm::length(positionOf(*world, a) - point) <
           glm::length(positionOf(*world, b) - point);
}

// Orders units by how far they lie along the direction, the rearmost first. Only the sign of the
// difference matters, so the direction need not be a unit vector.
bool ByProjection::operator()(Entity a, Entity b) const {
    return glm::dot(positionOf(*world, a) - origin, direction) <
           glm::dot(positionOf(*world, b) - origin, direction);
}

// The ordering keeps a pointer to the world, not a copy, so it must not outlive it.
ByDistanceTo byDistanceTo(const MatchWorld& world, glm::vec2 point) { return ByDistanceTo{&world, point}; }

ByProjection byProjection(const MatchWorld& world, glm::vec2 origin, glm::vec2 direction) {
    return ByProjection{&world, origin, direction};
}

// ---------------------------------------------------------------------------
// [SECTION] Water and ground routes
// ---------------------------------------------------------------------------

bool MatchWorld::hasShipWaterNear(glm::vec2 point, float radius) const {
    // A NaN or huge radius would walk forever: none is looked at past the map's size.
    if (!(radius >= 0.0f)) return false;
    radius = std::min(radius, 4096.0f);
    const float limit = radius * radius;
    for (float dx = -radius; dx <= radius; dx += 4.0f) {
        for (float dz = -radius; dz <= radius; dz += 4.0f) {
            // Cuts the square walk down to a disc. With a radius of 20 the sample at (20, 0) is
            // kept, as 400 is not above 400, while (20, 4) gives 416 and is skipped.
            if (dx * dx + dz * dz > limit) continue;
            const glm::vec2 at = point + glm::vec2(dx, dz);
            if (!navGrid.isBlocked(navGrid.cellOf(at), MoveShip)) return true;
        }
    }
    return false;
}

bool ArmyState::enemyAcrossWater(AiContext& context) {
    // The answer is kept in noGroundRoute: -1 is not asked yet, 0 is a land route, 1 is none. The
    // path search therefore runs once, and later changes on the ground are not noticed while the
    // value stands.
    if (noGroundRoute == -1) {
        MatchWorld& world = context.world;
        // An unusable seat answers false without storing it, so the question is asked again on the
        // next call.
        if (!seatInRange(context.seat) || !seatInRange(context.enemy)) return false;
        const glm::vec2 ownStart   = world.starts[static_cast<size_t>(context.seat)];
        const glm::vec2 enemyStart = world.starts[static_cast<size_t>(context.enemy)];
        // The enemy's structures on its start can push the nearest passable cell past the
        // snap; they do not part the land, so the bare terrain is asked before giving up.
        const bool reached = world.navGrid.canReach(ownStart, enemyStart, 30.0f, MoveGround) ||
                             world.navGrid.canReachOverTerrain(ownStart, enemyStart, 30.0f, MoveGround);
        noGroundRoute      = reached ? 0 : 1;
    }
    return noGroundRoute == 1;
}

}  // namespace bkn
