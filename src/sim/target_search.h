#pragma once
// Sensing and geometry of the turrets and projectiles: the grid of candidate
// targets and the grid of solid structure boxes (both rebuilt every tick), the
// target search of one weapon, the engagement test (class, sight, reach, line
// of fire) and the point tests against structures and town buildings. Read-only
// on the registry; cells, candidates and boxes are visited in fixed orders.

#include "data/weapon_def.h"
#include "ecs/registry.h"
#include "sim/uniform_grid.h"

#include <cstdint>
#include <vector>

#include <glm/vec3.hpp>

namespace bkn {

struct NavGrid;
class Rules;
struct Terrain;
struct CityState;
struct Transform;
struct VisibilityGrids;

// Targets and solid boxes are bucketed in cells of this size.
constexpr float kCombatCellSize = 16.0f;

// One weapon of one owner in one tick.
struct WeaponMount {
    const WeaponDef* weapon      = nullptr;
    float            height      = 0.0f;  // muzzle, in the owner's frame
    float            forward     = 0.0f;
    float            side        = 0.0f;
    bool             aircraft    = false;  // the owner is an Air unit
    float            rangeFactor = 1.0f;   // multiplies Range
};

// A live owned entity as the turrets phase sees it this tick.
struct TargetEntry {
    Entity      entity = kNullEntity;
    float       x = 0.0f, y = 0.0f, z = 0.0f;
    int32_t     owner  = -1;
    TargetClass cls    = TargetClass::Ground;
    bool        pictured = false;  // a structure or surface ship: a surface picture may show it in the fog
};

struct ScoredTarget {
    float  score  = 0.0f;
    Entity entity = kNullEntity;
};

struct TargetChoice {
    Entity entity = kNullEntity;
    float  score  = 0.0f;
};

// Every entity with Transform, Health above 0 and Owner, in view order, in 16 m cells.
class TargetGrid {
public:
    UniformGrid              grid;
    std::vector<TargetEntry> entries;  // grid items index this list
    const Registry*          registry = nullptr;
    const Rules*             rules    = nullptr;

    // The hostile entries within range of the centre that the mount's weapon can
    // hit and that score above 0, in cell order (rows, then columns, then insertion).
    // Given the fog, ground entries hidden in it and shown by no picture are left out.
    void gatherCandidates(std::vector<ScoredTarget>& out, glm::vec2 centre, float range, const WeaponMount& mount,
                          int32_t owner, const VisibilityGrids* fog = nullptr) const;
};

// A standing structure's cover: its box up to its (built share of) Cover.
struct SolidBox {
    Entity entity = kNullEntity;
    float  minX = 0.0f, minZ = 0.0f, maxX = 0.0f, maxZ = 0.0f;
    float  bottom = 0.0f, top = 0.0f;
    float  centreX = 0.0f, centreZ = 0.0f;
    float  halfLength = 0.0f, halfWidth = 0.0f;  // of the rotated test
    float  cos = 1.0f, sin = 0.0f;
    bool   rotated = false;
};

class SolidGrid {
public:
    UniformGrid           grid;
    std::vector<SolidBox> boxes;  // grid items index this list
    float                 queryRadius = 0.0f;  // the largest half diagonal of a box
    const NavGrid*        navGrid     = nullptr;
    const CityState*      city        = nullptr;  // null unless it holds a town building

    // The first box near p (not of ignoreA or ignoreB) that holds p.
    bool boxContains(glm::vec3 p, float radius, Entity ignoreA, Entity ignoreB) const;
    // p lies in a standing town building (not the ignored one) or a structure box;
    // only over navigation cells that carry occupancy.
    bool isInside(glm::vec3 p, Entity ignoreA, Entity ignoreB, int32_t ignoredTownBuilding) const;
};

// mapSize: the longer side of the terrain in metres. Buffers are reused.
void buildTargetGrid(TargetGrid& grid, const Registry& registry, const Rules& rules, float mapSize);
void buildSolidGrid(SolidGrid& grid, const Registry& registry, const NavGrid& navGrid, float mapSize);

// armourFactor x g / (1 + 0.5 d / Range); g is 0.3 for a structure without a Turret.
float targetScore(const Registry& registry, const Rules& rules, const WeaponDef& weapon, glm::vec3 from,
                  Entity target);
// Live with Health above 0 and a Transform: civilian buildings, town buildings and
// bridges always; else an owned entity of a hostile seat.
bool isValidAttackTarget(const Registry& registry, Entity target, int32_t seat);
// Live, owned by a hostile seat, with Health above 0 and a Transform.
bool isValidAutoTarget(const Registry& registry, Entity target, int32_t seat);

// The muzzle of a mount on the owner when it faces the yaw.
glm::vec3 mountPoint(const Transform& t, const WeaponMount& mount, float yaw);

// The seat's (or an ally's) surface picture sees the target: surface discs for a
// structure, sea discs for a surface ship.
bool surfacePictureSees(const Registry& registry, int32_t seat, Entity target, glm::vec3 aim);

// Samples about a metre apart between the ends: terrain, town buildings and
// structure boxes (the last 1.5 m before `to` only against the terrain).
bool lineOfFireClear(const Terrain& terrain, const SolidGrid& solids, glm::vec3 from, glm::vec3 to, Entity shooter,
                     Entity target, int32_t ignoredTownBuilding);

// The weapon may fire at the target now: class, sight, range band, line of fire.
bool canEngage(const Registry& registry, const Terrain& terrain, const SolidGrid& solids,
               const VisibilityGrids& fog, int32_t owner, Entity shooter, const Transform& at,
               const WeaponMount& mount, Entity target);

// The best-scoring candidate that canEngage passes, or null with score 0.
TargetChoice chooseTarget(const Registry& registry, const Terrain& terrain, const SolidGrid& solids,
                          const VisibilityGrids& fog, const TargetGrid& targets, Entity shooter,
                          const Transform& at, const WeaponMount& mount, int32_t owner);

}  // namespace bkn
