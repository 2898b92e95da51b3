#pragma once
// A computer player: one seat of a match played inside the tick, acting only
// through commands appended to the world's pending list.

#include "sim/ai/army_state.h"
#include "sim/ai/economy_planner.h"
#include "sim/ai/perception.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace bkn {

class MatchWorld;
class Rules;
struct AIPersonaDef;
struct BuildingDef;
struct DifficultyDef;
struct FactionDef;
struct UnitDef;

// Structure roles; the names are those of persona Opening lines.
enum class BuildingRole : int32_t {
    HQ = 0, Power = 1, Depot = 2, Barracks = 3, VehicleWorks = 4, Helipad = 5, Airfield = 6, Dockyard = 7,
    Shipyard = 8, Hospital = 9, Defence = 10, Superweapon = 11, Other = 12,
    AA = 100,  // an anti-air structure; Opening lines only
};

// Unit roles; the names are those of persona Mix lines.
enum class UnitRole : int32_t {
    Infantry = 0, InfantryAA = 1, Tank = 2, Fighting = 3, Artillery = 4, AA = 5, Gunship = 6, Transport = 7,
    Fighter = 8, Striker = 9, Boat = 10, Ship = 11, Support = 12,
};
constexpr int32_t kRoleCount = 13;

// A difficulty's values, copied at set-up.
struct DifficultyValues {
    float   thinkPeriod  = 1.0f;  // s
    bool    retreat      = true;
    bool    focusFire    = true;
    bool    standOff     = true;
    bool    scout        = true;
    float   counterBuild = 1.0f;
    int32_t trucks       = 0;  // 0: [AI] HarvestersPerDepot
    int32_t builders     = 0;  // below 1: [AI] Builders
};

// A persona's values, copied at set-up.
struct PersonaValues {
    float                attackRatio = 1.5f;
    float                homeGuard   = 0.2f;
    float                raidEvery   = 180.0f;  // s
    int32_t              prongs      = 1;
    float                towns       = 1.0f;
    float                economy     = 2.5f;
    float                air         = 1.0f;
    float                airmobile   = 1.0f;
    float                navy        = 1.0f;  // 0: no navy
    float                defences    = 1.0f;
    int32_t              maxDefences = -1;  // -1: [AI] MaxDefences
    int32_t              powerMargin = -1;  // -1: [AI] PowerMargin
    float                expand      = 1.0f;
    float                raze        = 0.0f;
    std::vector<int32_t> openingRoles;  // BuildingRole values, 100 for anti-air
    std::vector<float>   mix;           // by UnitRole; 13 values with a persona
};

// What every stage of one think is given.
struct AiContext {
    MatchWorld&             world;
    int32_t                 seat;
    int32_t                 enemy;
    const DifficultyValues& difficulty;
    const PersonaValues&    persona;
};

struct ComputerPlayer {
    int32_t              seat       = -1;
    int32_t              enemy      = 0;
    float                thinkTimer = 0.0f;   // s to the next think
    float                waveTimer  = -1.0f;  // s to the next periodic wave check
    float                townTimer  = 0.0f;   // s to the next town stage
    float                aiDelay    = 0.0f;   // s added before the first attack wave
    uint32_t             seed       = 1;
    std::string          difficultyId;        // a [Difficulty] id; empty: none
    std::string          personaId;           // an [AIPersona] id; empty: the seat chooses
    const DifficultyDef* difficulty = nullptr;
    const AIPersonaDef*  persona    = nullptr;
    bool                 setUpDone  = false;
    DifficultyValues     difficultyValues;
    PersonaValues        personaValues;
    Perception           perception;
    EconomyPlanner       economy;
    ArmyState            army;
    AirWing              airWing;
    AllyState            allies;

    ComputerPlayer(int32_t seat_, float aiDelay_ = 0.0f, uint32_t seed_ = 1, std::string difficultyId_ = {},
                   std::string personaId_ = {})
        : seat(seat_), aiDelay(aiDelay_), seed(seed_), difficultyId(std::move(difficultyId_)),
          personaId(std::move(personaId_)) {}

    // One step: sets up on first use, thinks when its timer runs out, then the
    // town stage and the periodic wave check. A seat outside 0..7 does nothing.
    void tick(MatchWorld& world, float dt);
    void setUp(MatchWorld& world);
    void pickNearestEnemy(const MatchWorld& world);
};

// The role of a structure definition for a faction (may be null).
BuildingRole buildingRoleFor(const Rules& rules, const BuildingDef& def, const FactionDef* faction);
UnitRole     unitRoleFor(const UnitDef& def);

}  // namespace bkn
