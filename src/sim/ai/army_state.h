#pragma once
// A computer seat's army: task groups, waves, held units, the scout, sea
// landings, and the air wing and allied coordination beside it.

#include "ecs/registry.h"

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include <glm/vec2.hpp>

namespace bkn {

struct AISettings;
struct AiContext;
struct Perception;
class Rules;
class MatchWorld;
struct UnitDef;

enum class GroupKind : int32_t { Wave = 0, Town = 1, Raid = 2, Sweep = 3, Fleet = 4, Hunt = 5 };

struct TaskGroup {
    int32_t                id      = 0;
    GroupKind              kind    = GroupKind::Wave;
    int32_t                state   = 0;  // 0 advancing, 1 withdrawing
    std::vector<Entity>    members;
    std::vector<glm::vec2> waypoints;  // the first is the current goal, the last the final target
    uint64_t               arrivalDeadline = 0;
    uint64_t               expiry          = 0;  // town and raid groups give up then; 0 not set
    float                  strengthAtStart = 0.0f;
    int32_t                townIndex       = -1;
    bool                   defend          = false;
    int32_t                townTarget      = -1;
    bool                   naval           = false;
    glm::vec2              homePoint       = glm::vec2(0.0f);
    uint64_t               nextFocusFire   = 0;
    uint64_t               gatherUntil     = 0;  // 0: not started
};

// A unit kept by repair or a hospital.
struct HeldEntry {
    Entity   unit      = kNullEntity;
    Entity   structure = kNullEntity;
    uint64_t expiry    = 0;
};

// The sea-landing operation.
struct LandingOp {
    int32_t             phase   = 0;  // 0 idle, 1 loading, 2 crossing, 3 landed
    Entity              carrier = kNullEntity;
    std::vector<Entity> units;
    glm::vec2           landingPoint = glm::vec2(0.0f);
    uint64_t            deadline     = 0;
    uint64_t            nextAttempt  = 0;
};

struct ArmyState {
    float                       armyTimer = 0.0f;  // s; the base defence response's cool-down
    std::map<int32_t, uint64_t> townCooldowns;
    std::vector<TaskGroup>      groups;
    std::map<Entity, int32_t>   groupOf;  // -1: reserved for a sea landing
    int32_t                     nextGroupId       = 1;
    uint64_t                    nextArmyCheckTick = 0;
    uint64_t                    lastRaidTick      = 0;
    uint64_t                    firstWaveTick     = 0;
    int32_t                     wavesLaunched     = 0;
    int32_t                     targetRotation    = 0;
    int32_t                     waveChecksWaiting = 0;
    int32_t                     riskyHolds        = 0;
    float                       waveSizeFactor    = 1.0f;
    glm::vec2                   lastWaveTarget    = glm::vec2(0.0f);
    std::map<Entity, HeldEntry> held;
    Entity                      errandUnit = kNullEntity;
    std::vector<glm::vec2>      scoutRoute;
    uint64_t                    lastScoutTick = 0;
    glm::vec2                   batteryPark   = glm::vec2(-1.0f, -1.0f);
    LandingOp                   landing;
    int32_t                     noGroundRoute = -1;  // 1: the enemy start has no ground route

    // ---- shared routines (army_routines.cpp)
    // Armed units an attack wave needs: at least 2.
    int32_t    waveSize(const AISettings& ai) const;
    // A new group of the units toward the waypoints, ordered to the first as an
    // attack-move; null (nothing changed) without units or waypoints. The pointer
    // lives until `groups` next changes.
    TaskGroup* formGroup(AiContext& context, GroupKind kind, std::vector<Entity> units,
                         std::vector<glm::vec2> waypoints);
    // One Move or AttackMove for the members; an attack-move leaves out attacking members.
    void       orderGroup(AiContext& context, const TaskGroup& group, glm::vec2 point, bool attack) const;
    void       releaseUnit(Entity unit);
    bool       isHeld(const MatchWorld& world, Entity unit) const;  // a Patient or in `held`
    bool       isUnitAssigned(Entity unit) const;                   // in a group or the errand unit

    // ---- stages built later (ai_later_stages.cpp)
    void defendBase(AiContext& context, Perception& perception);
    void runScout(AiContext& context, Perception& perception);
    void runRepairs(AiContext& context);
    void upkeepGroups(AiContext& context, Perception& perception);
    void manageArmy(AiContext& context, Perception& perception);
    void tendTowns(AiContext& context, Perception& perception);
    // The attack-wave check, periodic or as a counter-attack.
    void considerWave(AiContext& context, Perception& perception, bool counterAttack);
};

// Aircraft and air transport.
struct AirWing {
    uint64_t  nextJetThink      = 0;
    uint64_t  nextCover         = 0;
    uint64_t  nextStrikePatrol  = 0;
    int32_t   assaultState      = 0;  // 0 idle, 1 boarding, 2 flying, 3 landed
    Entity    assaultHelicopter = kNullEntity;
    int32_t   assaultTown       = -1;
    glm::vec2 assaultPoint      = glm::vec2(0.0f);
    uint64_t  assaultDeadline   = 0;
    uint64_t  nextAssault       = 0;

    void think(AiContext& context, Perception& perception, ArmyState& army);  // built later
};

// Coordination with allied seats.
struct AllyState {
    std::map<std::pair<int32_t, uint64_t>, bool> answered;  // (seat, ping tick): answered yes
    uint64_t                                     nextHelpCall    = 0;
    uint64_t                                     nextFollowCheck = 0;
    int32_t                                      wavesAnnounced  = 0;
    std::map<int32_t, uint64_t>                  followCooldowns;

    void update(AiContext& context, Perception& perception, ArmyState& army);  // built later
};

// Cost times the factor (a health fraction) for a combat unit definition, else 0.
float combatValue(const UnitDef* def, float factor);
// Neither Naval nor Air, with an Interceptable Weapon of Range at least 100 x RangeScale.
bool  isLongRangeLauncher(const Rules& rules, const UnitDef& def);
// A unit definition with a Weapon, no HarvestLoad above 0 and not a Builder.
bool  isCombatUnitDef(const UnitDef* def);
// Hit points over the maximum; 1 when the maximum is 0 or less.
float healthFraction(float hp, float maxHp);

// Fires charged superweapons; built later (ai_later_stages.cpp).
void fireSuperweapons(AiContext& context);

}  // namespace bkn
