#pragma once
// [Unit] records.

#include "data/move_class.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace bkn {

struct ArmorDef;
struct BuildTabDef;
struct BuildingDef;
struct FactionDef;
struct ModelDef;
struct SoundDef;
struct VoiceSetDef;
struct WeaponDef;
enum class TargetClass : uint8_t;

// A model used instead of the unit's own for one faction.
struct FactionModelRef {
    FactionDef* faction = nullptr;
    ModelDef*   model   = nullptr;
};

// A voice set used instead of the unit's own for one faction.
struct FactionVoiceRef {
    FactionDef*  faction  = nullptr;
    VoiceSetDef* voiceSet = nullptr;
};

// One Turret or Launcher line.
struct TurretDef {
    int32_t     weapon   = 0;  // slot: 0 primary, 1..3 extra
    std::string node;          // a node of the unit's model
    glm::vec3   position = glm::vec3(0.0f);
    float       facing   = 0.0f;     // radians
    float       arc      = 3.1416f;  // radians; a launcher's covers every direction
    int32_t     barrels  = 1;
    float       spacing  = 0.0f;
    float       reach    = 0.0f;
    float       height   = 0.0f;
    bool        isTurret = false;
};

// A deck run from start to end (x, z).
struct DeckRun {
    glm::vec2 start = glm::vec2(0.0f);
    glm::vec2 end   = glm::vec2(0.0f);
};

struct UnitDef {
    std::vector<FactionDef*>   Faction;  // empty: every faction may build it
    ModelDef*                  Model = nullptr;
    std::vector<FactionModelRef> FactionModel;
    std::string                id;
    std::string                Name;
    float                      MaxSpeed     = 8.0f;
    float                      Acceleration = 6.0f;
    float                      TurnRate     = 2.0f;  // radians per second
    float                      Radius       = 2.0f;
    float                      Length       = 4.0f;
    float                      Width        = 4.0f;  // at most Length
    float                      MaxHealth    = 100.0f;
    float                      Sight        = 40.0f;
    WeaponDef*                 primaryWeapon = nullptr;  // slot 0
    std::vector<WeaponDef*>    extraWeapons;             // slots 1..3
    std::vector<TurretDef>     turrets;                  // Turret lines, then Launcher lines
    std::vector<glm::vec3>     pylonMuzzles;             // height, forward, side
    glm::vec2                  Muzzle = glm::vec2(1.4f, 3.0f);  // height, forward
    ArmorDef*                  Armor  = nullptr;
    bool                       Infantry        = false;
    bool                       Air             = false;  // also set by Jet
    bool                       Swims           = false;  // also set by Hover
    bool                       Hover           = false;
    int32_t                    VehicleCapacity = 0;
    int32_t                    CargoSize       = 1;
    bool                       Submarine       = false;
    float                      Dive            = 0.0f;
    float                      Sonar           = 0.0f;
    float                      RadarSight      = 0.0f;
    float                      SurfaceSight    = 0.0f;
    bool                       Scout           = false;
    std::array<int32_t, 4>     magazines       = {0, 0, 0, 0};  // rounds per slot; 0 none
    float                      Noise           = 1.0f;
    bool                       Naval           = false;
    bool                       deepWater       = false;  // DepthClass Deep
    float                      SwimSpeed       = 3.0f;
    float                      Draft           = 0.6f;
    float                      FlyHeight       = 14.0f;
    int32_t                    Capacity        = 0;
    bool                       Jet             = false;
    int32_t                    Ammo            = 0;
    float                      RearmTime       = 4.0f;
    float                      CruiseSpeed     = 0.0f;
    float                      FuelTime        = 60.0f;
    bool                       CarrierJet      = false;
    int32_t                    SkiJumpAmmo     = 0;
    std::vector<glm::vec2>     JetSlot;      // x, z
    std::vector<float>         jetSlotYaws;  // radians, parallel to JetSlot
    std::vector<DeckRun>       DeckLaunch;
    DeckRun                    DeckLand;
    float                      DeckHeight  = 0.0f;
    float                      SkiJump     = 0.0f;
    float                      Clearance   = 2.0f;
    int32_t                    Limit       = 0;
    float                      Chaff       = 0.0f;  // 0..1
    BuildTabDef*               SidebarTab  = nullptr;
    std::string                Description;
    SoundDef*                  DeathSound  = nullptr;
    int32_t                    Cost        = 0;
    float                      BuildTime   = 10.0f;
    BuildingDef*               BuiltAt     = nullptr;
    bool                       MissionOnly = false;
    std::vector<UnitDef*>      carriers;  // carrier units that launch this jet
    bool                       producesUnits = false;
    int32_t                    HarvestLoad = 0;
    float                      LoadTime    = 2.0f;
    float                      UnloadTime  = 1.0f;
    bool                       Builder     = false;
    VoiceSetDef*               Voice       = nullptr;
    std::vector<FactionVoiceRef> FactionVoice;

    MoveClass  moveClass() const;
    WeaponDef* weapon(int32_t slot) const;  // slot 0..3, or null
    // Among the weapons in slot order, the one that hits the class with the longest range.
    WeaponDef* weaponFor(TargetClass target) const;
};

// A unit with its share of an army mix.
struct UnitShare {
    UnitDef* unit  = nullptr;
    float    share = 0.0f;
};

// A unit with how many of it a side starts with.
struct UnitCount {
    UnitDef* unit  = nullptr;
    int32_t  count = 0;
};

}  // namespace bkn
