#pragma once
// The [AI] group, [Difficulty] and [AIPersona] records.

#include "data/unit_def.h"

#include <cstdint>
#include <string>
#include <vector>

namespace bkn {

struct BuildingDef;

// Settings shared by every computer player.
struct AISettings {
    std::vector<BuildingDef*> BuildPlan;
    UnitDef*               Harvester          = nullptr;  // required in an [AI] section
    int32_t                WantedHarvesters   = 4;
    UnitDef*               Builder            = nullptr;  // required; a unit with Builder = yes
    std::vector<UnitShare> ArmyUnit;                      // fallback army of every faction
    float                  FirstWave          = 90.0f;
    float                  WaveInterval       = 30.0f;
    int32_t                WaveBase           = 5;
    int32_t                WaveGrowth         = 2;
    int32_t                WaveMax            = 13;
    float                  DefendRadius       = 50.0f;  // metres; scaled by RangeScale
    float                  StagingDistance    = 30.0f;
    float                  Memory             = 120.0f;
    int32_t                MinSightings       = 4;
    float                  SubHuntMemory      = 180.0f;
    float                  SubHuntBoost       = 3.0f;
    int32_t                ExpandBelow        = 3000;
    float                  ExpandNear         = 110.0f;
    float                  RepairBelow        = 0.6f;
    int32_t                HospitalWounded    = 3;
    float                  RepairRange        = 150.0f;
    float                  CounterAttack      = 3000.0f;
    float                  GatherBeyond       = 450.0f;
    float                  GatherShort        = 220.0f;
    int32_t                HarvestersPerDepot = 3;     // at least 1
    int32_t                MaxHarvesters      = 12;    // at least WantedHarvesters
    int32_t                PowerMargin        = 4;
    int32_t                Builders           = 2;     // at least 1
    float                  BuilderIncome      = 1500.0f;
    float                  DefenceEvery       = 240.0f;  // at least 10
    int32_t                MaxDefences        = 8;
    float                  FactoryIncome      = 2000.0f;  // at least 100
    int32_t                MaxVehicleWorks    = 3;        // at least 1
    float                  AttackOdds         = 1.3f;     // at least 0.5
    float                  RetreatOdds        = 1.6f;     // at least 0.5
};

// A difficulty level a player can choose.
struct DifficultyDef {
    std::string              id;
    std::string              Name;  // the id when not given
    float                    Income       = 1.0f;
    float                    WaveDelay    = 0.0f;
    bool                     Default      = false;
    float                    Think        = 1.0f;  // 0.2..10
    bool                     Retreat      = true;
    bool                     FocusFire    = true;
    bool                     StandOff     = true;
    bool                     Scout        = true;
    float                    CounterBuild = 1.0f;  // 0..1
    float                    Waves        = 1.0f;  // at least 0.2
    int32_t                  Trucks       = 0;     // at least 0
    int32_t                  Builders     = 0;     // at least 0
    std::vector<std::string> Personas;  // [AIPersona] ids as written, unchecked
};

// A unit role with how strongly a persona favours it.
struct RoleFactor {
    std::string role;
    float       factor = 1.0f;
};

// A computer player's personality.
struct AIPersonaDef {
    std::string              id;
    std::string              Name;     // the id when not given
    std::vector<std::string> Opening;  // structure role names
    float                    FirstWave   = -1.0f;
    float                    AttackRatio = 1.5f;   // at least 0.5
    float                    HomeGuard   = 0.2f;   // 0..0.8
    float                    RaidEvery   = 180.0f; // at least 0
    int32_t                  Prongs      = 1;      // 1..2
    float                    Towns       = 1.0f;   // at least 0
    float                    Economy     = 2.5f;   // at least 0.5
    float                    Air         = 1.0f;   // at least 0
    float                    Airmobile   = 1.0f;   // at least 0
    float                    Navy        = 1.0f;   // at least 0
    float                    Defences    = 1.0f;   // at least 0
    int32_t                  MaxDefences = -1;
    int32_t                  PowerMargin = -1;
    float                    Expand      = 1.0f;   // at least 0.2
    float                    Waves       = 1.0f;   // at least 0.2
    float                    Raze        = 0.0f;   // at least 0
    bool                     NeedsWater  = false;
    std::string              Fallback;  // a persona id as written
    std::vector<RoleFactor>  Mix;       // unit role names with factors
};

}  // namespace bkn
