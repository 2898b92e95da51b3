#pragma once
// [Weapon] and [Armor] records; [DamageTypes] fills Rules::damageTypes.

#include <cstdint>
#include <string>
#include <vector>

namespace bkn {

struct SoundDef;
struct SectionLoad;

enum class ProjectileKind : uint8_t { Shell = 0, Bullet = 1, Rocket = 2, Artillery = 3 };

// Target classes asked of weapons: ground, helicopter, fixed-wing, missile, ship.
enum class TargetClass : uint8_t { Ground = 0, Helicopter = 1, Jet = 2, Missile = 3, Ship = 4 };

struct WeaponDef {
    std::string    id;
    std::string    Name;
    int32_t        DamageType      = 0;  // index into Rules::damageTypes
    float          Range           = 40.0f;
    float          MinRange        = 0.0f;
    float          Damage          = 10.0f;
    float          Reload          = 2.0f;
    int32_t        Salvo           = 1;
    float          SalvoInterval   = 0.3f;
    float          ProjectileSpeed = 80.0f;
    float          Splash          = 1.0f;
    float          TurretTurnRate  = 2.0f;
    float          Accuracy        = 0.9f;
    bool           Guided          = false;
    int32_t        Ammo            = 0;
    bool           Arc             = false;
    bool           hitsGround      = true;
    bool           hitsHelicopters = false;
    bool           hitsJets        = true;  // a default-built weapon hits jets; [Weapon] clears it
    bool           hitsMissiles    = false;
    bool           shipsOnly       = false;
    bool           hitsShips       = false;
    bool           Interceptable   = false;
    float          MissileHealth   = 10.0f;
    bool           SeaSkim         = false;
    float          RadarBonus      = 1.0f;
    float          Shockwave       = -1.0f;
    float          MuzzleShockwave = 0.0f;
    SoundDef*      FireSound       = nullptr;
    SoundDef*      ImpactSound     = nullptr;
    ProjectileKind Projectile      = ProjectileKind::Shell;

    bool canHit(TargetClass target) const;
    // Hits helicopters, not the ground, and gains range under radar: shown as anti-air cover.
    bool isAntiAir() const;
    // ProjectileSpeed as shots fly it: at least 1 m/s (a NaN flies at 1).
    float flightSpeed() const;
};

struct ArmorDef {
    std::string        id;
    std::vector<float> multipliers;  // one factor per damage type
};

// Index of a damage type name (first equalsNoCase match), or -1.
int32_t damageTypeIndex(const std::vector<std::string>& damageTypes, const std::string& name);

}  // namespace bkn
