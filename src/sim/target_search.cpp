// Target search, the engagement test and lines of fire.
//
// [SECTION] Grids
// [SECTION] Point tests
// [SECTION] Scores and validity
// [SECTION] Engagement
// [SECTION] Target search

#include "sim/target_search.h"

#include "base/det_math.h"
#include "base/numbers.h"
#include "data/building_def.h"
#include "data/unit_def.h"
#include "sim/air_picture.h"
#include "sim/components.h"
#include "sim/footprint.h"
#include "sim/match_world.h"
#include "sim/targets.h"
#include "sim/town_records.h"
#include "sim/visibility_grids.h"
#include "terrain/nav_grid.h"
#include "terrain/terrain.h"

#include <algorithm>
#include <cmath>

namespace bkn {

namespace {

// Structure boxes are drawn this much inside the footprint, so a shot grazing a
// wall's edge passes.
constexpr float kSolidInset = 0.3f;
// The narrowest an axis-aligned box may become.
constexpr float kSolidMinHalf = 0.1f;
// The last stretch of a line of fire, before the target, that no structure or town
// building blocks.
constexpr float kTargetEndFree = 1.5f;
// A line of fire must pass this far above the ground.
constexpr float kGroundClearance = 0.2f;
// Samples (metres) between the first tries along a line of fire.
constexpr int32_t kLineStride = 8;

float searchHorizontalDistance(float ax, float az, float bx, float bz) {
    const float dx = bx - ax, dz = bz - az;
    return std::sqrt(dx * dx + dz * dz);
}

// A disc of the seat or of an ally (a seat is its own) holds the point, measured
// as the air picture measures its own discs.
bool searchDiscsHold(const std::vector<CoverageDisc>& discs, const Alliances& alliances, int32_t seat, float x,
                     float z) {
    for (const CoverageDisc& disc : discs) {
        if (!alliances.allied(disc.owner, seat)) continue;
        const float dx = x - disc.x, dz = z - disc.z;
        if (dx * dx + dz * dz <= disc.radius * disc.radius) return true;
    }
    return false;
}

// A structure or a surface ship: what a surface picture can show in the fog.
bool searchSurfacePicturable(const Registry& registry, Entity e) {
    if (registry.allOf<Building>(e)) return true;
    const Unit* unit = registry.tryGet<Unit>(e);
    return unit && unit->def && unit->def->Naval && !unit->def->Submarine;
}

// The navigation cell under p when it lies on the grid and carries occupancy, else -1.
int64_t searchOccupiedNavCell(const NavGrid* nav, glm::vec3 p) {
    if (!nav || !(nav->cellSize > 0.0f)) return -1;
    // The floor of a quotient lies in [0, width) exactly when the quotient does, and there
    // truncation is the floor: no floor call, which without SSE4.1 is a call into libm.
    const float col = p.x / nav->cellSize;
    const float row = p.z / nav->cellSize;
    // NaN fails both tests, so a point nowhere is off the grid.
    if (!(col >= 0.0f && col < static_cast<float>(nav->width))) return -1;
    if (!(row >= 0.0f && row < static_cast<float>(nav->depth))) return -1;
    const int64_t cell = static_cast<int64_t>(row) * nav->width + static_cast<int64_t>(col);
    if (static_cast<size_t>(cell) >= nav->occupancy.size() || nav->occupancy[static_cast<size_t>(cell)] < 1) return -1;
    return cell;
}

// A standing town building other than the ignored one covers the cell and holds p.
bool searchTownBuildingHolds(const CityState& city, int64_t cell, glm::vec3 p, int32_t ignored) {
    if (static_cast<size_t>(cell) >= city.cellBuilding.size()) return false;
    const int32_t building = city.cellBuilding[static_cast<size_t>(cell)];
    if (building < 0 || building == ignored) return false;
    const size_t i = static_cast<size_t>(building);
    if (i >= city.hitPoints.size() || i >= city.boxes.size() || !(city.hitPoints[i] > 0.0f)) return false;
    return city.boxes[i].top > p.y && city.distanceToBuilding(i, p) <= 0.0f;
}

// The solid tests at p, once p is known to lie over an occupied navigation cell.
bool searchSolidAt(const SolidGrid& solids, int64_t cell, glm::vec3 p, Entity ignoreA, Entity ignoreB,
                   int32_t ignoredTownBuilding) {
    if (solids.city && searchTownBuildingHolds(*solids.city, cell, p, ignoredTownBuilding)) return true;
    return solids.boxContains(p, solids.queryRadius, ignoreA, ignoreB);
}

// armourFactor x g / (1 + 0.5 d / Range) at a known horizontal distance.
float searchScoreAt(const Registry& registry, const Rules& rules, const WeaponDef& weapon, float distance,
                    Entity target) {
    const float unarmed = registry.allOf<Building>(target) && !registry.allOf<Turret>(target) ? 0.3f : 1.0f;
    return armourFactor(registry, rules, weapon, target) * unarmed / (1.0f + 0.5f * distance / weapon.Range);
}

// Highest score first; equal scores keep their gathering order.
void searchSortByScore(std::vector<ScoredTarget>& list) {
    const auto higher = [](const ScoredTarget& a, const ScoredTarget& b) { return a.score > b.score; };
    // Most lists are short: an insertion sort is stable and needs no buffer.
    if (list.size() > 32) {
        std::stable_sort(list.begin(), list.end(), higher);
        return;
    }
    for (size_t i = 1; i < list.size(); ++i) {
        const ScoredTarget item = list[i];
        size_t             j    = i;
        for (; j > 0 && higher(item, list[j - 1]); --j) list[j] = list[j - 1];
        list[j] = item;
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] Grids
// ---------------------------------------------------------------------------

void buildTargetGrid(TargetGrid& grid, const Registry& registry, const Rules& rules, float mapSize) {
    grid.registry = &registry;
    grid.rules    = &rules;
    grid.entries.clear();
    grid.grid.reset(mapSize, kCombatCellSize);
    registry.view<Transform, Health, Owner>().each(
        [&](Entity e, const Transform& t, const Health& health, const Owner& owner) {
            if (health.hp <= 0.0f) return;
            grid.grid.insert({t.x, t.z}, static_cast<uint32_t>(grid.entries.size()));
            grid.entries.push_back({.entity = e, .x = t.x, .y = t.y, .z = t.z, .owner = owner.seat,
                                    .cls = targetClass(registry, e), .pictured = searchSurfacePicturable(registry, e)});
        });
    grid.grid.finalize();
}

void buildSolidGrid(SolidGrid& grid, const Registry& registry, const NavGrid& navGrid, float mapSize) {
    grid.navGrid          = &navGrid;
    const CityState* city = registry.ctx().find<CityState>();
    grid.city             = city && !city->boxes.empty() ? city : nullptr;
    grid.boxes.clear();
    grid.queryRadius = 0.0f;
    grid.grid.reset(mapSize, kCombatCellSize);
    registry.view<Transform, Health, Building>().each(
        [&](Entity e, const Transform& t, const Health& health, const Building& building) {
            if (!(health.hp > 0.0f) || !building.def) return;
            const BuildingDef& def   = *building.def;
            float              cover = def.Cover;
            // A site covers up to the share of it built so far.
            if (const Construction* site = registry.tryGet<Construction>(e))
                cover *= clampUnit(site->progress / std::max(0.1f, def.BuildTime));
            if (!(cover > 0.0f)) return;

            SolidBox box;
            box.entity           = e;
            box.centreX          = t.x;
            box.centreZ          = t.z;
            box.bottom           = t.y - building.groundRelief;
            box.top              = t.y + cover;
            const glm::vec2 size = footprintSizeAtHeading(def, t.yaw);
            const float     hx   = std::max(size.x * 0.5f - kSolidInset, kSolidMinHalf);
            const float     hz   = std::max(size.y * 0.5f - kSolidInset, kSolidMinHalf);
            glm::vec2       half(hx, hz);
            box.halfLength = hx;
            box.halfWidth  = hz;
            if (turnsOffGrid(def, t.yaw)) {
                box.halfLength = def.Size.x * 0.5f - kSolidInset;
                box.halfWidth  = def.Size.y * 0.5f - kSolidInset;
                box.cos        = detCos(t.yaw);
                box.sin        = detSin(t.yaw);
                box.rotated    = true;
                half           = footprintHalfExtents(def, t.yaw);
            }
            box.minX = t.x - half.x;
            box.maxX = t.x + half.x;
            box.minZ = t.z - half.y;
            box.maxZ = t.z + half.y;
            // A turned box lies within the diagonal of its unturned inset extents.
            grid.queryRadius = std::max(grid.queryRadius, std::sqrt(hx * hx + hz * hz));
            grid.grid.insert({t.x, t.z}, static_cast<uint32_t>(grid.boxes.size()));
            grid.boxes.push_back(box);
        });
    grid.grid.finalize();
}

void TargetGrid::gatherCandidates(std::vector<ScoredTarget>& out, glm::vec2 centre, float range,
                                  const WeaponMount& mount, int32_t owner, const VisibilityGrids* fog) const {
    out.clear();
    if (!mount.weapon || !registry || !rules) return;
    const WeaponDef& weapon    = *mount.weapon;
    const Alliances  alliances = alliancesOf(*registry);
    grid.forEachInDisc(centre, range, [&](uint32_t item) {
        const TargetEntry& entry = entries[item];
        if (!alliances.hostile(owner, entry.owner)) return;
        const float distance = searchHorizontalDistance(centre.x, centre.y, entry.x, entry.z);
        if (!(distance <= range) || !weapon.canHit(entry.cls)) return;
        // canEngage's own refusal, met before any lookup: the entry stands where the
        // target's aim point does, since nothing moves in the turrets phase.
        if (fog && entry.cls == TargetClass::Ground && !entry.pictured && !fog->isVisibleAt(owner, {entry.x, entry.z}))
            return;
        const float score = searchScoreAt(*registry, *rules, weapon, distance, entry.entity);
        if (score > 0.0f) out.push_back({.score = score, .entity = entry.entity});
    });
}

// ---------------------------------------------------------------------------
// [SECTION] Point tests
// ---------------------------------------------------------------------------

bool SolidGrid::boxContains(glm::vec3 p, float radius, Entity ignoreA, Entity ignoreB) const {
    bool found = false;
    grid.forEachInDisc({p.x, p.z}, radius, [&](uint32_t item) {
        if (found) return;
        const SolidBox& b = boxes[item];
        if (b.entity == ignoreA || b.entity == ignoreB) return;
        if (!(b.bottom <= p.y && p.y < b.top)) return;
        if (!(b.minX < p.x && p.x < b.maxX && b.minZ < p.z && p.z < b.maxZ)) return;
        if (b.rotated) {
            const float dx = p.x - b.centreX, dz = p.z - b.centreZ;
            if (!(std::fabs(dx * b.cos - dz * b.sin) < b.halfLength)) return;
            if (!(std::fabs(dz * b.cos + dx * b.sin) < b.halfWidth)) return;
        }
        found = true;
    });
    return found;
}

bool SolidGrid::isInside(glm::vec3 p, Entity ignoreA, Entity ignoreB, int32_t ignoredTownBuilding) const {
    const int64_t cell = searchOccupiedNavCell(navGrid, p);
    return cell >= 0 && searchSolidAt(*this, cell, p, ignoreA, ignoreB, ignoredTownBuilding);
}

glm::vec3 mountPoint(const Transform& t, const WeaponMount& mount, float yaw) {
    const float s = detSin(yaw), c = detCos(yaw);
    return {t.x + mount.forward * s + mount.side * c, t.y + mount.height, t.z + mount.forward * c - mount.side * s};
}

bool lineOfFireClear(const Terrain& terrain, const SolidGrid& solids, glm::vec3 from, glm::vec3 to, Entity shooter,
                     Entity target, int32_t ignoredTownBuilding) {
    const glm::vec3 d      = to - from;
    const float     length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // A line between points that are nowhere cannot be walked, so it is not clear.
    if (!std::isfinite(length)) return false;
    const int32_t n = truncateToInt(length);
    if (n <= 1) return true;
    // Sample i of the n - 1 between the ends is under the ground or in a structure.
    const auto blocked = [&](int32_t i) {
        const float     t = static_cast<float>(i) / static_cast<float>(n);
        const glm::vec3 p = from + d * t;
        if (terrain.heightAt(p.x, p.z) + kGroundClearance > p.y) return true;
        if (!((1.0f - t) * length > kTargetEndFree)) return false;
        const int64_t cell = searchOccupiedNavCell(solids.navGrid, p);
        return cell >= 0 && searchSolidAt(solids, cell, p, shooter, target, ignoredTownBuilding);
    };
    // A hill or a structure blocks a run of samples, so every kLineStride-th is tried first:
    // most blocked lines end there, and a clear one still tries every sample once.
    for (int32_t i = kLineStride; i < n; i += kLineStride)
        if (blocked(i)) return false;
    for (int32_t i = 1; i < n; ++i)
        if (i % kLineStride != 0 && blocked(i)) return false;
    return true;
}

// ---------------------------------------------------------------------------
// [SECTION] Scores and validity
// ---------------------------------------------------------------------------

float targetScore(const Registry& registry, const Rules& rules, const WeaponDef& weapon, glm::vec3 from,
                  Entity target) {
    const Transform* t = registry.tryGet<Transform>(target);
    if (!t) return 0.0f;
    return searchScoreAt(registry, rules, weapon, searchHorizontalDistance(from.x, from.z, t->x, t->z), target);
}

bool isValidAttackTarget(const Registry& registry, Entity target, int32_t seat) {
    if (!registry.valid(target)) return false;
    const Health* health = registry.tryGet<Health>(target);
    if (!health || !registry.allOf<Transform>(target) || !(health->hp > 0.0f)) return false;
    // Civilian buildings, town buildings and bridges may be attacked on order.
    if (registry.anyOf<Civilian, CityTarget, BridgeTarget>(target)) return true;
    const Owner* owner = registry.tryGet<Owner>(target);
    return owner && alliancesOf(registry).hostile(seat, owner->seat);
}

bool isValidAutoTarget(const Registry& registry, Entity target, int32_t seat) {
    if (!registry.valid(target) || !registry.allOf<Transform>(target)) return false;
    const Health* health = registry.tryGet<Health>(target);
    const Owner*  owner  = registry.tryGet<Owner>(target);
    return health && owner && alliancesOf(registry).hostile(seat, owner->seat) && health->hp > 0.0f;
}

// ---------------------------------------------------------------------------
// [SECTION] Engagement
// ---------------------------------------------------------------------------

bool surfacePictureSees(const Registry& registry, int32_t seat, Entity target, glm::vec3 aim) {
    const AirPicture* picture = registry.ctx().find<AirPicture>();
    if (!picture) return false;
    const Alliances alliances = alliancesOf(registry);
    if (registry.allOf<Building>(target)) return searchDiscsHold(picture->surfaceDiscs, alliances, seat, aim.x, aim.z);
    if (searchSurfacePicturable(registry, target)) return picture->teamSeesSea(alliances.group, seat, aim.x, aim.z);
    return false;
}

bool canEngage(const Registry& registry, const Terrain& terrain, const SolidGrid& solids, const VisibilityGrids& fog,
               int32_t owner, Entity shooter, const Transform& at, const WeaponMount& mount, Entity target) {
    if (!mount.weapon) return false;
    const WeaponDef&  weapon = *mount.weapon;
    const TargetClass cls    = targetClass(registry, target);
    if (!weapon.canHit(cls)) return false;
    if (weapon.shipsOnly) {
        const Unit* unit = registry.tryGet<Unit>(target);
        if (!unit || !((unit->def && unit->def->Naval) || unit->swimming)) return false;
    }

    const glm::vec3 aim = aimPoint(registry, target);
    // Beyond the fog, aircraft are seen by the air picture and structures and
    // ships by the surface picture; a submarine not at all.
    if (!fog.isVisibleAt(owner, {aim.x, aim.z})) {
        if (cls == TargetClass::Ship) return false;
        if (cls == TargetClass::Ground) {
            if (!surfacePictureSees(registry, owner, target, aim)) return false;
        } else {
            const AirPicture* picture = registry.ctx().find<AirPicture>();
            if (!picture || !picture->teamSeesAir(alliancesOf(registry).group, owner, aim.x, aim.z)) return false;
        }
    }
    if (!fog.isEntityVisibleTo(registry, owner, target)) return false;

    const float dx = aim.x - at.x, dz = aim.z - at.z;
    const float distance = std::sqrt(dx * dx + dz * dz);
    float       reach    = weapon.Range * mount.rangeFactor;
    // A rocket meets a sea-skimming missile only close in.
    if (weapon.Projectile == ProjectileKind::Rocket) {
        const Projectile* missile = registry.tryGet<Projectile>(target);
        if (missile && missile->weapon && missile->weapon->SeaSkim) reach *= 0.5f;
    }
    if (!(distance <= reach) || distance < weapon.MinRange) return false;
    if (weapon.Arc) return true;

    const float       yaw  = detAtan2(dx, dz);
    const CityTarget* town = registry.tryGet<CityTarget>(target);
    return lineOfFireClear(terrain, solids, mountPoint(at, mount, yaw), aim, shooter, target,
                           town ? town->building : -1);
}

// ---------------------------------------------------------------------------
// [SECTION] Target search
// ---------------------------------------------------------------------------

TargetChoice chooseTarget(const Registry& registry, const Terrain& terrain, const SolidGrid& solids,
                          const VisibilityGrids& fog, const TargetGrid& targets, Entity shooter, const Transform& at,
                          const WeaponMount& mount, int32_t owner) {
    if (!mount.weapon) return {};
    thread_local std::vector<ScoredTarget> candidates;
    const float reach = mount.rangeFactor * mount.weapon->Range;
    targets.gatherCandidates(candidates, {at.x, at.z}, reach, mount, owner, &fog);
    searchSortByScore(candidates);
    for (const ScoredTarget& c : candidates)
        if (canEngage(registry, terrain, solids, fog, owner, shooter, at, mount, c.entity))
            return {.entity = c.entity, .score = c.score};
    return {};
}

}  // namespace bkn
