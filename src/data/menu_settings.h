#pragma once
// The [Menu], [MenuBattle] and [Audio] groups.

#include <cstdint>
#include <string>
#include <vector>

namespace bkn {

struct BuildingDef;
struct UnitDef;
struct SoundDef;

struct MenuSettings {
    std::vector<std::string> Sitrep;  // one per Sitrep line, whole values
};

// A structure placed for the battle behind the main menu.
struct MenuBattleStructure {
    BuildingDef* building = nullptr;
    float        forward  = 0.0f;
    float        side     = 0.0f;
};

// A group of units placed for the menu battle.
struct MenuBattleArmy {
    int32_t               count   = 1;
    float                 forward = 0.0f;
    float                 side    = 0.0f;
    std::vector<UnitDef*> units;
};

struct MenuBattleSettings {
    std::string                      Map;  // id of a [Map]; empty: none
    bool                             Mirror  = true;
    int32_t                          Money   = 20000;  // at least 0
    float                            Income  = 1.0f;   // 0..20
    float                            Charge  = 0.7f;   // 0..1
    float                            Restage = 420.0f; // at least 30
    float                            Orbit   = 170.0f; // 40..600
    float                            Tilt    = 0.0f;   // -60..30
    std::vector<MenuBattleStructure> Structure;
    std::vector<MenuBattleArmy>      Army;
};

// Sounds of the interface and of common events; null plays nothing.
struct AudioSettings {
    SoundDef* Click              = nullptr;
    SoundDef* Error              = nullptr;
    SoundDef* UnitReady          = nullptr;
    SoundDef* StructureReady     = nullptr;
    SoundDef* VehicleDestroyed   = nullptr;
    SoundDef* InfantryDestroyed  = nullptr;
    SoundDef* StructureDestroyed = nullptr;
    SoundDef* StructureSold      = nullptr;
    SoundDef* EngineLoop         = nullptr;
    SoundDef* MenuMusic          = nullptr;
    SoundDef* SuperweaponWarning = nullptr;
    SoundDef* LivestockRunOver   = nullptr;
    float     MasterVolume       = 0.8f;  // 0..1
};

}  // namespace bkn
