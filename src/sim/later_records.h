#pragma once
// Records of the world whose contents and systems come later: they exist now
// so that the world has its whole shape, and are filled with their own jobs.

#include "sim/components.h"
#include "sim/town_records.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

namespace bkn {

struct BuildingDef;
struct UnitDef;

// What a command does; the names are the words of the replay text. A command
// may carry any value (it comes from replays and peers): 21 and above do nothing.
enum class CommandKind : int32_t {
    Move = 0, AttackMove = 1, Attack = 2, PlaceBuilding = 3, QueueUnit = 4, CancelUnit = 5, Build = 6, Board = 7,
    Unload = 8, FireSuperweapon = 9, Harvest = 10, Repair = 11, Ping = 12, Sell = 13, Rebase = 14, Leave = 15,
    Entrain = 16, Formation = 17, Guard = 18, Patrol = 19, Hold = 20,
};
constexpr int32_t kCommandKindCount = 21;

// One order of one seat for one tick, executed in the tick's commands phase.
// -1 or null: not given.
struct Command {
    CommandKind         kind      = CommandKind::Move;
    int32_t             seat      = -1;
    std::vector<Entity> units;                       // the units (or structures) the order is for
    glm::vec2           point     = glm::vec2(0.0f);  // metres
    Entity              target    = kNullEntity;
    const BuildingDef*  building  = nullptr;         // PlaceBuilding
    const UnitDef*      unit      = nullptr;         // QueueUnit, CancelUnit
    int32_t             facing    = 0;   // quarter turns 0..3, or degrees with FreeTurn; 0: the placement chooses
    int32_t             city      = -1;  // a town building to attack
    int32_t             bridge    = -1;
    int32_t             ping      = -1;  // ping kind 0..2
    int32_t             formation = -1;  // formation kind 0..4
    uint8_t             queued    = 0;   // add to the current orders (Patrol)
};

// The running mission of a match; no mission while `mission` is null.
struct MissionDef;
struct MissionRuntime {
    const MissionDef* mission = nullptr;
    float             clock   = 0.0f;  // s of mission time; the runtime advances it
    std::string       light;    // the mission's Light text; empty: not set
    std::string       weather;  // the mission's Weather name; empty: not set
    std::array<uint8_t, 8>                  restricted = {};  // per seat: may build only what `allowed` names
    std::array<std::vector<std::string>, 8> allowed;          // per seat: unit and structure ids
};

// A computer seat; it sets itself up on its first tick.
struct ComputerPlayer {
    int32_t seat = -1;
};

// A command with the tick it was executed in.
struct RecordedCommand {
    uint64_t tick = 0;
    Command  command;
};

// What a replay records of a match.
struct MatchRecord {
    std::vector<RecordedCommand> commands;
};

}  // namespace bkn
