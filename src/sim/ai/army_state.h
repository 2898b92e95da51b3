#pragma once
// A computer seat's army: task groups, waves, held units, the scout, sea
// landings, and the air wing and allied coordination beside it.

#include "ecs/registry.h"

#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include <glm/vec2.hpp>

namespace bkn {

struct AISettings;
struct BuildingDef;
struct FactionDef;
struct PersonaValues;
struct AiContext;
struct Perception;
class Rules;
class MatchWorld;
struct UnitDef;
struct WeaponDef;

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

    // ---- measures and the free army (army_measures.cpp)
    // The seat's armed units free for a new task, in the view order of units and owners.
    std::vector<Entity> freeArmyUnits(const AiContext& context) const;
    // Whether the enemy start has no ground route from the own start; worked out once.
    bool                enemyAcrossWater(AiContext& context);

    // ---- base defence and the scout (base_defence.cpp)
    void defendBase(AiContext& context, Perception& perception);
    void runScout(AiContext& context, Perception& perception);

    // ---- repair and service (repairs.cpp)
    void runRepairs(AiContext& context);
    // Drops the entries that no longer apply; returns how many it dropped.
    static int32_t pruneHeld(std::map<Entity, HeldEntry>& held, const MatchWorld& world);

    // ---- the army check (army_management.cpp)
    void manageArmy(AiContext& context, Perception& perception);
    void placeScouts(AiContext& context, Perception& perception);
    void placeCoastalBatteries(AiContext& context);
    void reinforceWave(AiContext& context);

    // ---- attack waves (army_waves.cpp)
    // The attack-wave check, periodic or as a counter-attack; the group formed (the
    // first of two prongs), or null.
    TaskGroup* considerWave(AiContext& context, Perception& perception, bool counterAttack);

    // ---- task group upkeep (group_upkeep.cpp)
    void upkeepGroups(AiContext& context, Perception& perception);
    void updateGroup(AiContext& context, Perception& perception, TaskGroup& group);
    void focusFire(AiContext& context, TaskGroup& group, glm::vec2 centroid);
    void standOff(AiContext& context, Perception& perception, TaskGroup& group);

    // ---- towns (army_towns.cpp)
    void       tendTowns(AiContext& context, Perception& perception);
    // A capturing Town group for the town; null when none was formed.
    TaskGroup* formTownGroup(AiContext& context, std::vector<Entity> members, int32_t town);

    // ---- joining an ally's attack (allied.cpp)
    bool joinAttack(AiContext& context, Perception& perception, glm::vec2 point, bool direct);

    // ---- raids and sweeps (raids.cpp)
    void considerRaid(AiContext& context, Perception& perception);
    void sweep(AiContext& context, Perception& perception);

    // ---- submarine hunt and fleet (fleet.cpp)
    void huntSubmarine(AiContext& context, Perception& perception);
    void runFleet(AiContext& context, Perception& perception);

    // ---- sea landings (sea_landing.cpp)
    void runSeaLanding(AiContext& context, Perception& perception);
    void endSeaLanding(AiContext& context);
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

    // ---- air_wing.cpp
    void think(AiContext& context, Perception& perception, ArmyState& army);
    void runJets(AiContext& context, Perception& perception, ArmyState& army);
    void runRadarPlanes(AiContext& context);
    void runAirAssault(AiContext& context, Perception& perception, ArmyState& army);
    // Sends the helicopter back to the staging point, resets the assault and waits `delay` ticks.
    void endAirAssault(AiContext& context, uint64_t delay);
};

// Coordination with allied seats.
struct AllyState {
    std::map<std::pair<int32_t, uint64_t>, bool> answered;  // (seat, ping tick): answered yes
    uint64_t                                     nextHelpCall    = 0;
    uint64_t                                     nextFollowCheck = 0;
    int32_t                                      wavesAnnounced  = 0;
    std::map<int32_t, uint64_t>                  followCooldowns;

    // ---- allied.cpp
    void update(AiContext& context, Perception& perception, ArmyState& army);
    bool answerPing(AiContext& context, Perception& perception, ArmyState& army, glm::vec2 point, bool help);
    // A Ping command of the seat at the point, no units.
    void sendPing(AiContext& context, glm::vec2 point, int32_t kind);
};

// Cost times the factor (a health fraction) for a combat unit definition, else 0.
float combatValue(const UnitDef* def, float factor);
// Neither Naval nor Air, with an Interceptable Weapon of Range at least 100 x RangeScale.
bool  isLongRangeLauncher(const Rules& rules, const UnitDef& def);
// A unit definition with a Weapon, no HarvestLoad above 0 and not a Builder.
bool  isCombatUnitDef(const UnitDef* def);
// Hit points over the maximum; 1 when the maximum is 0 or less.
float healthFraction(float hp, float maxHp);

// Fires charged superweapons (base_defence.cpp).
void fireSuperweapons(AiContext& context);
// An entity of the seat's alliance group (Building or Unit) closer than radius to the point.
bool friendlyNear(const AiContext& context, glm::vec2 point, float radius);

// The nearest complete structure of the seat that serves the unit; null for none (repairs.cpp).
Entity nearestServiceStructure(const AiContext& context, Entity unit);

// An Attack command of the seat with the units on the target (air_wing.cpp).
void orderAttackOn(AiContext& context, const std::vector<Entity>& units, Entity target);

// ---- measures (army_measures.cpp)
// A weapon that hits ground units: a ships-only weapon does not.
bool      hitsGroundUnits(const WeaponDef* weapon);
// The free-army tests a unit definition alone decides: armed, no harvester,
// builder, jet or ship, not ships-only, no scout, launcher or hovering carrier.
bool      isFreeArmyDef(const Rules& rules, const UnitDef& def);
// An entity's ground position (x, z); (0, 0) without a Transform.
glm::vec2 positionOf(const Registry& registry, Entity entity);
glm::vec2 positionOf(const MatchWorld& world, Entity entity);
// Enemy strength that could act at the point: remembered units seen within
// `seconds` and within radius x RangeScale, and known armed structures in reach.
float     threatNear(const MatchWorld& world, const Perception& perception, glm::vec2 point, float radius,
                     float seconds);
// Cost x 1.5 x the health fraction for an armed structure, else 0.
float     structureThreatValue(const BuildingDef* def, float healthFraction);
// StagingDistance from the own start toward the enemy start, on passable ground.
glm::vec2 stagingPoint(const AiContext& context);
// The mean of the units' positions; (0, 0) for none.
glm::vec2 centroidOf(const MatchWorld& world, const std::vector<Entity>& units);

// Orderings for the stable sorts of the army: nearer to a point first, or
// smaller projection on a direction first. Entities without a Transform count as at (0, 0).
struct ByDistanceTo {
    const MatchWorld* world = nullptr;
    glm::vec2         point = glm::vec2(0.0f);
    bool              operator()(Entity a, Entity b) const;
};
struct ByProjection {
    const MatchWorld* world     = nullptr;
    glm::vec2         origin    = glm::vec2(0.0f);
    glm::vec2         direction = glm::vec2(0.0f);
    bool              operator()(Entity a, Entity b) const;
};
ByDistanceTo byDistanceTo(const MatchWorld& world, glm::vec2 point);
ByProjection byProjection(const MatchWorld& world, glm::vec2 origin, glm::vec2 direction);

// ---- routes and targets (army_routes.cpp)
// Waypoints from `from` to `to`; side 0 chooses freely, -1 or +1 detours on that side only.
std::vector<glm::vec2>   planRoute(ArmyState& army, AiContext& context, const Perception& perception, glm::vec2 from,
                                   glm::vec2 to, int32_t side);
float                    routeCost(const MatchWorld& world, glm::vec2 from, float directDistance,
                                   const Perception& perception, const std::vector<glm::vec2>& waypoints);
// The best known enemy structure to attack from `from` with `strength`; none without one.
std::optional<glm::vec2> pickStructureTarget(ArmyState& army, AiContext& context, const Perception& perception,
                                             glm::vec2 from, float strength);
// The worth of an enemy structure as a target, by its role under the rules given
// (pass the world's). The short form reads the process-wide rules.
float                    structureTargetWeight(const Rules& rules, const BuildingDef& def,
                                               const FactionDef* ownerFaction, const PersonaValues& persona);
float                    structureTargetWeight(const BuildingDef& def, const FactionDef* ownerFaction,
                                               const PersonaValues& persona);

// Members without a move or attack order, or within 60 m of the point (group_upkeep.cpp).
int32_t countArrived(const MatchWorld& world, const TaskGroup& group, glm::vec2 point);

}  // namespace bkn
