#pragma once
// A seat's order for one tick, as the tick executes it and the replay text
// carries it.

#include "sim/components.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

namespace bkn {

struct BuildingDef;
class Rules;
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

// The kind's word in replay text ("Move" .. "Hold"); "?" outside the 21 kinds.
const char* commandKindWord(CommandKind kind);

// One command as a "cmd" line carries it after the tick: kind, seat, x, z,
// target, building, unit, the unit count and ids, then the options that are set.
std::string commandToText(const Command& command);

// Reads commandToText's form back (definitions by id, any letter case); false
// with the reason ("short command: ", "bad command: ", "no [Unit X]", ...).
bool parseCommand(const Rules& data, std::string_view text, Command& command, std::string& message);

// "-" for the null entity (its low 20 bits all set), else the id in decimal.
std::string entityToText(Entity entity);

// The float widened to double in "%a" form: exact, and read back bit for bit.
std::string floatToHexText(float value);

// A decimal or hexadecimal float taking the whole non-empty word; false for
// anything else, and for NaN and the infinities.
bool parseFloatWord(std::string_view word, float& value);

}  // namespace bkn
