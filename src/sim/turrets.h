#pragma once
// The turrets phase: every armed unit and structure finds its targets, turns
// its turret (or turret lines) and fires; the shots become projectiles after
// every owner has had its turn.

#include "ecs/registry.h"
#include "sim/air_picture.h"

#include <cstdint>
#include <vector>

#include <glm/vec3.hpp>

namespace bkn {

struct NavGrid;
class Rules;
struct Terrain;
struct Jet;
struct MatchEvent;
struct Transform;
struct UnitDef;
struct VisibilityGrids;
struct WeaponDef;

// A shot decided this tick, made into a projectile after the phase.
struct PendingShot {
    Entity           shooter    = kNullEntity;
    glm::vec3        muzzle     = glm::vec3(0.0f);
    glm::vec3        aim        = glm::vec3(0.0f);
    const WeaponDef* weapon     = nullptr;
    int32_t          owner      = -1;
    float            yaw        = 0.0f;  // firing yaw
    Entity           homing     = kNullEntity;  // set when a guided roll succeeded
    Entity           shotTarget = kNullEntity;
};

// The phase: turret owners in view order, then the shots in the order made.
void updateTurrets(Registry& registry, const Rules& rules, const Terrain& terrain, const NavGrid& navGrid,
                   const VisibilityGrids& fog, const LowPowerFlags& lowPower, float dt,
                   std::vector<MatchEvent>& events);

// A point of the body frame in the world (yaw 0 faces +z).
glm::vec3 localToWorld(const Transform& t, glm::vec3 local);

// A jet has rounds for the slot's weapon: its own rounds when the weapon has
// Ammo, else the shared stores when the unit has Ammo, else always.
bool hasRounds(const Jet& jet, const UnitDef& def, int32_t slot);

}  // namespace bkn
