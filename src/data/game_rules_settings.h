/*
 * Holds the match-wide settings together with their defaults. readGameRulesSection assigns a fresh
 * GameRulesSettings and uses its values as fallbacks, so an initialiser here is what the game gets
 * when a key is absent. The ranges noted beside some fields are applied by that reader and not by
 * this type, so code that sets a field directly has to keep to them itself.
 */
#pragma once
// The [Rules] group of match-wide settings.

#include "data/unit_def.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace bkn {

struct BuildingDef;

struct GameRulesSettings {
    float                    BuildRadius        = 60.0f;
    float                    BuildingGap        = 2.0f;
    float                    ApronDepth         = 8.0f;
    float                    BuildReach         = 8.0f;
    float                    LowPowerRate       = 0.5f;
    float                    FordDepth          = 1.0f;   // at least 0
    float                    FordSpeed          = 0.4f;   // 0.05..1
    // The order is fixed, as the reader fills it by word position. Each value read is raised to at
    // least 1, and these defaults hold only until a load gives its own.
    std::array<float, 4>     BridgeHealth       = {1500.0f, 1000.0f, 1200.0f, 500.0f};  // Stone Steel Concrete Timber
    // Kept as text, unlike StartBuilding, which becomes a pointer during the load.
    std::string              BridgeArmor        = "Bridge";  // an [Armor] id, not checked
    float                    BridgeRepairTime   = 45.0f;  // at least 1
    float                    BridgeWireTime     = 12.0f;  // at least 1
    float                    FactoryAssist      = 0.5f;
    float                    SupplyReach        = 30.0f;
    float                    NewBaseGap         = 80.0f;
    float                    CacheRadius        = 4.0f;
    float                    GiveWayTime        = 1.0f;
    float                    FollowGap          = 1.5f;
    float                    RepairTime         = 60.0f;  // at least 1
    float                    ChaffRecharge      = 8.0f;
    float                    ChaffRange         = 45.0f;
    float                    RangeScale         = 1.0f;   // 0.25..10
    float                    MagazineReload     = 3.0f;   // at least 0.1
    float                    SubmarineExposure  = 4.0f;
    float                    AutoRepairRadius   = 40.0f;  // at least 0
    float                    RadarBonus         = 0.5f;   // at least 0
    float                    SellRefund         = 0.5f;   // 0..1
    float                    ShockwaveMinSplash = 3.0f;
    float                    ShockwavePerSplash = 6.0f;   // at least 0
    bool                     FogOfWar           = true;
    int32_t                  StartMoney         = 3000;
    int32_t                  HomeCache          = 30000;
    int32_t                  ForwardCache       = 25000;
    int32_t                  MiddleCache        = 50000;
    int32_t                  VillageIncome      = 120;
    float                    CaptureTime        = 10.0f;
    // The words of all TownNames lines in file order; empty when the key is absent.
    std::vector<std::string> TownNames;
    // Points to a record this struct does not own; null when the key is absent or its id is
    // unknown.
    BuildingDef*             StartBuilding      = nullptr;  // fallback start structure of every faction
    std::vector<UnitCount>   StartUnit;
};

}  // namespace bkn
