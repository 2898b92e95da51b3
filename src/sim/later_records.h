#pragma once
// Records of the world whose contents and systems come later: they exist now
// so that the world has its whole shape, and are filled with their own jobs.

#include "sim/components.h"
#include "sim/town_records.h"

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <glm/vec2.hpp>

namespace bkn {

class MatchWorld;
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

// A command with the tick it was executed in.
struct RecordedCommand {
    uint64_t tick = 0;
    Command  command;
};

// One seat of a match set-up.
struct SeatSpec {
    std::string faction;             // a [Faction] id; empty: the staging gives one
    int32_t     team       = -1;     // -1: no team
    bool        ai         = false;  // played by a computer player
    float       aiDelay    = 0.0f;   // s added before the computer player's first wave
    std::string difficulty;          // a [Difficulty] id; empty: the default
    std::string persona;             // an [AIPersona] id; empty: the computer player chooses
    float       income     = 1.0f;
    int32_t     startMoney = -1;     // -1: the data's default
    int32_t     start      = -1;     // start position 0..7; -1: the seat's own

    bool operator==(const SeatSpec&) const = default;
};

// What a match is started with.
struct MatchSpec {
    std::string             map;                  // empty: a generated terrain
    std::string             mission;              // empty: none
    uint32_t                terrainSeed  = 1962;
    uint32_t                aiSeed       = 1;     // the match seed
    int32_t                 terrainCells = 128;   // 2 m cells of a generated terrain
    bool                    fog          = true;
    bool                    superweapons = true;
    int32_t                 players      = 2;
    std::array<SeatSpec, 8> seats;

    bool operator==(const MatchSpec&) const = default;
};

// A computer seat's random seed from the match seed: always odd.
uint32_t aiSeedForSeat(uint32_t matchSeed, int32_t seat);

// What a replay records of a match. Its text and writer come later.
struct MatchRecord {
    MatchSpec                    spec;
    std::string                  version;       // the build label of the build that recorded it
    uint64_t                     dataHash = 0;  // the data fingerprint of the build that recorded it
    std::vector<RecordedCommand> commands;
    uint64_t                     endTick   = 0;  // the world's tick counter at markEnd
    uint64_t                     endDigest = 0;  // stateDigest of the world at markEnd

    std::vector<std::pair<std::string, std::string>> meta;  // annotations in insertion order; keys may repeat

    // The value of the first meta pair of exactly this key; empty without one.
    std::string metaValue(const std::string& key) const;
    // Keeps the world's present tick and state digest as the match's end.
    void        markEnd(const MatchWorld& world);
    // Writes the replay text to path; false with the reason when it is not written.
    bool        save(const std::string& path, std::string& error) const;
    // The whole replay text; empty until the replay text exists.
    std::string toText() const;
};

}  // namespace bkn
