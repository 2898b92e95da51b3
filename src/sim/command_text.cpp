// A command's words in replay text, and the number words they are made of.
//
// [SECTION] Number words
// [SECTION] Writing a command
// [SECTION] Reading a command

#include "sim/command.h"

#include "base/numbers.h"
#include "data/rules.h"
#include "sim/replay_words.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>

namespace bkn {

namespace {

using replay_words::WordReader;
using replay_words::wholeNumber;

// Indexed by CommandKind.
constexpr std::array<const char*, kCommandKindCount> kKindWords = {
    "Move",   "AttackMove", "Attack",          "PlaceBuilding", "QueueUnit", "CancelUnit", "Build",
    "Board",  "Unload",     "FireSuperweapon", "Harvest",       "Repair",    "Ping",       "Sell",
    "Rebase", "Leave",      "Entrain",         "Formation",     "Guard",     "Patrol",     "Hold",
};

// "-" is the null entity; a number is any whole decimal of 64 bits, of which
// the entity keeps the low 32.
bool readEntity(std::string_view word, Entity& entity) {
    // The same word entityToText writes, so an unset target survives the round trip.
    if (word == "-") {
        entity = kNullEntity;
        return true;
    }
    uint64_t value = 0;
    if (!wholeNumber(word, value)) return false;
    // The cast drops the upper half without an error: 4294967301, which is 2^32 + 5, reads as the
    // entity with bits 5.
    entity = Entity{static_cast<uint32_t>(value)};
    return true;
}

// A whole decimal within lo..hi.
bool readIntIn(std::string_view word, int64_t lo, int64_t hi, int32_t& value) {
    int64_t read = 0;
    // The range is tested in 64 bits before narrowing, so 4294967296 is refused instead of
    // wrapping to 0. On failure value keeps what it held.
    if (!wholeNumber(word, read) || read < lo || read > hi) return false;
    value = static_cast<int32_t>(read);
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] Number words
// ---------------------------------------------------------------------------

std::string entityToText(const Entity entity) {
    // Only the index bits are tested, so a handle with a full index is written as "-" whatever its
    // upper bits hold, and readEntity turns it into kNullEntity.
    if (entityIndex(entity) == kEntityIndexMask) return "-";
    return std::to_string(entityBits(entity));
}

// Sign, prefix and digits are put together separately, because the "0x" has to stand between the
// sign and the digits: -1.5 gives the digits "1.8p+0" and the word "-0x1.8p+0". Taking the sign
// from signbit keeps negative zero apart from zero.
std::string floatToHexText(const float value) {
    // to_chars leaves out the "0x" that "%a" writes and, unlike it, never looks at the locale.
    const double wide = value;
    // The longest finite word of a widened float has 13 characters, such as 1.fffffep+127, so the
    // conversion cannot run out of room and its error code is not consulted.
    char         digits[48];
    const auto   result = std::to_chars(digits, digits + sizeof digits, std::fabs(wide), std::chars_format::hex);
    std::string  text   = std::signbit(wide) ? "-" : "";
    if (std::isfinite(wide)) text += "0x";
    text.append(digits, result.ptr);
    return text;
}

bool parseFloatWord(const std::string_view word, float& value) {
    const std::string text(word);
    size_t            used = 0;
    const float       read = leadingFloat(text, used);
    // The length test refuses trailing characters. The empty word needs its own test, since zero
    // characters used would equal its size.
    if (text.empty() || used != text.size() || !std::isfinite(read)) return false;
    value = read;
    return true;
}

// ---------------------------------------------------------------------------
// [SECTION] Writing a command
// ---------------------------------------------------------------------------

const char* commandKindWord(const CommandKind kind) {
    const auto index = static_cast<int32_t>(kind);
    // Both bounds are tested because the enum may hold any int32. No entry of the table is "?", so
    // parseCommand refuses a command written with it.
    return index >= 0 && index < kCommandKindCount ? kKindWords[size_t(index)] : "?";
}

// The first eight words have fixed places that parseCommand relies on. A default Command with its
// point at (1.5, 0) and seat 0 becomes "Move 0 0x1.8p+0 0x0p+0 - - - 0 facing 0".
std::string commandToText(const Command& command) {
    std::string text = commandKindWord(command.kind);
    text += ' ';
    text += std::to_string(command.seat);
    text += ' ';
    text += floatToHexText(command.point.x);
    text += ' ';
    text += floatToHexText(command.point.y);
    text += ' ';
    text += entityToText(command.target);
    text += ' ';
    text += command.building ? command.building->id : std::string("-");
    text += ' ';
    text += command.unit ? command.unit->id : std::string("-");
    text += ' ';
    // The count comes before the ids so that the reader knows where the ids end and the options
    // start.
    text += std::to_string(command.units.size());
    for (const Entity unit : command.units) {
        text += ' ';
        text += entityToText(unit);
    }
    const std::pair<const char*, int32_t> options[] = {{" facing ", command.facing},
                                                       {" city ", command.city},
                                                       {" bridge ", command.bridge},
                                                       {" ping ", command.ping},
                                                       {" formation ", command.formation}};
    for (const auto& [name, value] : options) {
        // Negative means not given. Facing defaults to 0 in Command, so it is written even when
        // nobody chose a turn.
        if (value < 0) continue;
        text += name;
        text += std::to_string(value);
    }
    if (command.queued) text += " queued 1";
    return text;
}

// ---------------------------------------------------------------------------
// [SECTION] Reading a command
// ---------------------------------------------------------------------------

bool parseCommand(const Rules& data, const std::string_view text, Command& command, std::string& message) {
    WordReader                       reader{text};
    std::array<std::string_view, 8> words;
    for (std::string_view& word : words) {
        word = reader.next();
        if (word.empty()) {
            message = "short command: " + std::string(text);
            return false;
        }
    }
    const auto [kindWord, seatWord, xWord, zWord, targetWord, buildingWord, unitWord, countWord] = words;

    // From here on the caller's command is overwritten, so a later failure leaves it partly
    // filled; it is meaningful only when the result is true.
    command = Command{};
    command.seat      = 0;
    // Unlike the struct's default of 0, -1 records that the text had no facing, and commandToText
    // then writes none. commandPlacementRotation treats both alike.
    command.facing    = -1;
    command.city      = -1;
    command.bridge    = -1;
    command.ping      = -1;
    command.formation = -1;

    // The position in the table is the enum value: "Harvest" matches at 10. Letter case counts
    // here.
    int32_t kind = 0;
    while (kind < kCommandKindCount && kindWord != kKindWords[size_t(kind)]) ++kind;
    if (kind == kCommandKindCount) {
        message = "unknown command type " + std::string(kindWord);
        return false;
    }
    command.kind = static_cast<CommandKind>(kind);

    uint64_t count = 0;
    if (!readIntIn(seatWord, 0, 7, command.seat) || !parseFloatWord(xWord, command.point.x) ||
        !parseFloatWord(zWord, command.point.y) || !readEntity(targetWord, command.target) ||
        !wholeNumber(countWord, count)) {
        message = "bad command: " + std::string(text);
        return false;
    }

    if (buildingWord != "-") {
        command.building = data.findBuilding(buildingWord);
        if (!command.building) {
            message = "no [Building " + std::string(buildingWord) + "]";
            return false;
        }
    }
    if (unitWord != "-") {
        command.unit = data.findUnit(unitWord);
        if (!command.unit) {
            message = "no [Unit " + std::string(unitWord) + "]";
            return false;
        }
    }

    // The count is the text's word, not a size to trust: ids are added as they are read.
    for (uint64_t i = 0; i < count; ++i) {
        Entity unit = kNullEntity;
        // A count of 3 before two ids takes an option name such as "facing" for the third id and
        // fails. A count of 1 leaves the second id to be read as an option name, which fails
        // below.
        if (!readEntity(reader.next(), unit)) {
            message = "bad unit list: " + std::string(text);
            return false;
        }
        // Dead or foreign units are accepted here; commandOwnUnits drops them when the command is
        // executed.
        command.units.push_back(unit);
    }

    // Options are name and value pairs in any order; a repeated name overwrites the earlier value.
    // An unknown name leaves good false and fails the whole command.
    for (std::string_view word = reader.next(); !word.empty(); word = reader.next()) {
        const std::string_view value = reader.next();
        bool                   good  = false;
        // The range covers degrees and quarter turns alike, as FreeTurn is not looked at: 90 for a
        // building without it passes here, and commandPlacementRotation then lets the placement
        // choose.
        if (word == "facing") good = readIntIn(value, 0, 359, command.facing);
        else if (word == "city") good = readIntIn(value, 0, std::numeric_limits<int32_t>::max(), command.city);
        else if (word == "bridge") good = readIntIn(value, 0, std::numeric_limits<int32_t>::max(), command.bridge);
        else if (word == "ping") good = readIntIn(value, 0, std::numeric_limits<int32_t>::max(), command.ping);
        else if (word == "formation") good = readIntIn(value, 0, 4, command.formation);
        else if (word == "queued") {
            good = value == "1";
            if (good) command.queued = 1;
        }
        if (!good) {
            message = "bad " + std::string(word) + ": " + std::string(text);
            return false;
        }
    }
    return true;
}

}  // namespace bkn
