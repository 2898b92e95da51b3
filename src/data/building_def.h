#pragma once
// [Building] and [Superweapon] records.

#include "data/unit_def.h"
#include "data/weapon_def.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace bkn {

struct SuperweaponDef;

// What a structure's repair service serves.
enum RepairService : int32_t {
    RepairsNothing = 0, RepairsVehicles = 1, RepairsInfantry = 2, RepairsHelicopters = 3,
    RepairsJets = 4, RepairsBoats = 5, RepairsShips = 6,
};

struct BuildingDef {
    std::vector<FactionDef*>     Faction;
    ModelDef*                    Model = nullptr;
    std::vector<FactionModelRef> FactionModel;
    std::string                  id;
    std::string                  Name;
    glm::vec2                    Size        = glm::vec2(8.0f, 8.0f);  // metres along x and z, multiples of 2
    float                        Height      = 6.0f;
    float                        Cover       = 6.0f;
    float                        MaxHealth   = 1000.0f;
    float                        Sight       = 30.0f;
    ArmorDef*                    Armor       = nullptr;
    int32_t                      Cost        = 0;  // 1 or more: buildable
    BuildTabDef*                 SidebarTab  = nullptr;
    SoundDef*                    DeathSound  = nullptr;
    float                        BuildTime   = 10.0f;
    int32_t                      Power       = 0;
    bool                         SupplyDepot = false;
    bool                         NewBase     = false;
    bool                         BuildNearSupplies = false;
    UnitDef*                     FreeUnit    = nullptr;
    WeaponDef*                   Weapon      = nullptr;
    SuperweaponDef*              Superweapon = nullptr;
    bool                         AtSea       = false;
    float                        AirSight    = 0.0f;
    float                        Radar       = 0.0f;
    bool                         Civilian    = false;
    bool                         Shore       = false;
    float                        ShoreLand   = 0.0f;
    bool                         ShoreDeep   = false;
    std::vector<glm::vec2>       JetSlot;      // x, z
    std::vector<float>           jetSlotYaws;  // radians, parallel to JetSlot
    glm::vec4                    Runway      = glm::vec4(0.0f);  // x0 z0 x1 z1
    glm::vec4                    Taxiway     = glm::vec4(0.0f);  // x0 z0 x1 z1
    bool                         FreeTurn    = false;
    float                        Uneven      = 3.0f;
    glm::vec2                    Muzzle      = glm::vec2(1.5f, 1.0f);  // height, forward
    bool                         producesUnits = false;
    bool                         hasDoor       = false;
    int32_t                      Repairs       = RepairsNothing;
    float                        RepairRadius  = 16.0f;
    int32_t                      RepairSlots   = 1;
    float                        RepairTime    = 0.0f;
    glm::vec3                    RepairSpot    = glm::vec3(0.0f);  // x, height, z

    // The Repairs kind serves units of that definition.
    bool servesUnit(const UnitDef& unit) const;
    std::string                  Description;
};

// A salvo of missiles fired by a structure.
// A superweapon missile's own defaults: a weapon's, but for 500 damage.
WeaponDef superweaponMissile();

struct SuperweaponDef {
    std::string id;
    std::string Name;
    float       ChargeTime = 300.0f;
    int32_t     Missiles   = 1;
    float       Spread     = 0.0f;
    float       Radius     = 15.0f;
    float       FlightTime = 6.0f;
    WeaponDef   missileWeapon = superweaponMissile();  // what each missile hits with; not in the Weapon table
};

}  // namespace bkn
