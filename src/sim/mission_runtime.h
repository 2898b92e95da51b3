#pragma once
// The running state of a mission inside a match, and the free functions of the
// mission's joints with the match: its start, spawn groups, the entry of
// reinforcements and the match set-up a mission asks for. The mission phase
// itself and the queries it shares are MatchWorld members (match_world.h).

#include "ecs/registry.h"
#include "sim/match_record.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

namespace bkn {

class MatchWorld;
class Rules;
struct DifficultyDef;
struct MissionAction;
struct MissionArea;
struct MissionDef;
struct UnitDef;
struct WeaponDef;

// One firing of an action or a wave row makes at most this many units,
// passengers, cargo records or rounds.
constexpr int32_t kMaxMissionBatch = 10000;
// A seat holds at most this many live units the mission made (spawns, waves,
// convoys, reinforcements, train cargo, and those aboard transports): a wave of
// thousands a second would otherwise fill the registry and slow every tick.
constexpr int32_t kMaxMissionUnitsPerSeat = 2000;

enum class ObjectiveState : uint8_t { Hidden = 0, Shown = 1, Done = 2, Failed = 3 };

struct TriggerState {
    bool    enabled   = true;
    int32_t fired     = 0;      // times fired
    float   lastFired = -1.0f;  // clock at the last firing; -1 before the first
};

// Units a Produce action queued, waiting to be tagged and sent as they come out.
struct ProduceOrder {
    int32_t        player     = 0;
    const UnitDef* unit       = nullptr;
    int32_t        tag        = -1;  // -1 none
    int32_t        attackArea = -1;  // -1 none
    int32_t        remaining  = 0;   // units still to be matched
};

// One queued artillery round of a Barrage.
struct BarrageRound {
    float            dueAt   = 0.0f;  // s of mission clock
    float            originX = 0.0f;  // m: where it comes from
    float            originZ = 0.0f;
    float            aimX    = 0.0f;  // m: where it falls
    float            aimZ    = 0.0f;
    const WeaponDef* weapon  = nullptr;
    int32_t          owner   = 0;
};

struct AreaFlare {
    int32_t     area = -1;
    std::string label;
};

struct TagMark {
    int32_t     tag = -1;
    std::string label;
};

// The running mission of a match; no mission while `mission` is null.
struct MissionRuntime {
    const MissionDef*                       mission = nullptr;
    float                                   clock   = 0.0f;  // s of mission time
    bool                                    started = false;  // the Start actions have run
    int8_t                                  outcome = 0;      // 0 running, 1 won, 2 lost
    std::vector<ObjectiveState>             objectiveStates;  // one per objective
    std::vector<TriggerState>               triggerStates;    // one per trigger
    std::vector<int32_t>                    tagCounts;        // per mission tag: units that ever carried it
    std::vector<std::string>                messages;         // every message posted, in order
    std::array<uint8_t, 8>                  baseFlags  = {};  // per seat: its Player line's base flag
    std::array<uint8_t, 8>                  restricted = {};  // per seat: may build only what `allowed` names
    std::array<std::vector<std::string>, 8> allowed;          // per seat: unit and structure ids
    uint32_t                                seed = 1;         // the match seed
    std::array<int64_t, 8>                  earnedAtStart = {};
    std::vector<ProduceOrder>               produceOrders;
    std::vector<BarrageRound>               barrageRounds;
    int32_t                                 barrageCount = 0;     // Barrage actions run so far
    float                                   timerEnd     = -1.0f;  // clock at which the countdown ends; -1 none
    std::string                             timerText;
    std::vector<uint8_t>                    tracked;               // per mission tag: the HUD counts its units
    std::vector<AreaFlare>                  flares;
    std::vector<TagMark>                    marks;
    int32_t                                 wave          = 0;      // the last wave launched
    float                                   waveStartedAt = -1.0f;
    float                                   nextWaveAt    = -1.0f;  // below 0: not yet set
    bool                                    waveBeaten    = false;
    int32_t                                 waveUnitsLeft = 0;
    std::string                             light;    // the mission's Light text; empty: not set
    std::string                             weather;  // the mission's Weather name; empty: not set
    std::array<uint8_t, 8>                  unitCeilingLogged = {};  // per seat: the ceiling was logged
};

// Sets the runtime up for the mission once the world's map things exist.
void startMissionRuntime(MatchWorld& world, const MissionDef& mission, const MatchSpec& spec);

// A command of the mission: no building, unit or target, facing, city, bridge,
// ping and formation -1, not queued.
Command missionCommand(CommandKind kind, int32_t seat);

// A count from a mission file held to one firing's batch.
inline int32_t missionBatch(int32_t count) { return std::clamp(count, 0, kMaxMissionBatch); }

// The mission's area of that index; null outside its areas.
const MissionArea* missionArea(const MissionDef& mission, int32_t area);

// The tag when the mission names it, else -1: an index from a changed or
// hostile mission never reaches the tag lists.
int32_t missionTagOrNone(const MissionDef* mission, int32_t tag);

// The area's point, or (0, 0) for an index outside the mission's areas.
glm::vec2 missionAreaPoint(const MissionDef& mission, int32_t area);

// The [Difficulty] of that id (any case), else the first marked Default, else
// the first; null when there is none.
const DifficultyDef* findDifficultyOrDefault(const Rules& rules, std::string_view id);

// The action's units as a block at the centre, facing `facing` radians; the new
// entities in creation order (none when they are made aboard transports).
std::vector<Entity> spawnGroup(MatchWorld& world, const MissionAction& action, glm::vec2 centre, float facing);

struct ReinforcementEntry {
    glm::vec2 point  = glm::vec2(0.0f);
    float     facing = 0.0f;  // radians, into the map
};
// Where a group coming from `from` enters: at the nearest map edge.
ReinforcementEntry reinforcementEntry(const MatchWorld& world, const MissionAction& action, glm::vec2 from);

// The actions that act on the world at once, one each.
// Build (complete) and Construct: the first place found in rings round the area.
void placeMissionStructure(MatchWorld& world, const MissionAction& action, bool complete);
void startMissionAI(MatchWorld& world, const MissionAction& action);
void sendMissionTrain(MatchWorld& world, const MissionAction& action);
void queueBarrage(MatchWorld& world, const MissionAction& action);
// BlowBridge (blow) and RebuildBridge: the bridges whose middle lies in the area.
void changeMissionBridges(MatchWorld& world, const MissionAction& action, bool blow);
void launchMissionSuperweapons(MatchWorld& world, const MissionAction& action);
void drainMissionSupplies(MatchWorld& world, const MissionAction& action);

// The match set-up that plays the mission.
MatchSpec missionMatchSetup(const Rules& rules, const MissionDef& mission, uint32_t matchSeed);

}  // namespace bkn
