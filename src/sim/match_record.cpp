// The match record: its end mark, its replay text and its playback.
//
// [SECTION] Writing the text
// [SECTION] Reading the text
// [SECTION] Files
// [SECTION] Playback

#include "sim/match_record.h"

#include "base/file_read.h"
#include "base/file_write.h"
#include "sim/match_world.h"
#include "sim/replay_words.h"
#include "sim/state_digest.h"

#include <charconv>
#include <cstdio>
#include <cstring>

namespace bkn {

namespace {

using replay_words::WordReader;
using replay_words::wholeNumber;

// Appends a number in decimal, or in 16 lowercase hexadecimal digits.
template <class T>
void appendNumber(std::string& text, const T value) {
    char       digits[24];
    // std::to_chars writes no terminator, so result.ptr marks the end of the digits. The longest
    // 64-bit value takes 20 characters, sign included, which fits in the 24.
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    text.append(digits, result.ptr);
}

void appendHex16(std::string& text, const uint64_t value) {
    // The 17th place is for the terminator that snprintf writes; only the 16 digits are appended.
    // Leading zeros are kept, so 255 becomes 00000000000000ff.
    char digits[17];
    std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(value));
    text.append(digits, 16);
}

// A text field as one word: "-" stands for empty.
void appendWordOrDash(std::string& text, const std::string& word) { text += word.empty() ? std::string("-") : word; }

// The reverse of appendWordOrDash. A word that is missing altogether also gives an empty string,
// so a bare "version" or "map" line still reads.
std::string dashMeansEmpty(const std::string_view word) { return word == "-" ? std::string() : std::string(word); }

// A "fog" or "superweapons" value: a missing or unreadable number counts as on.
bool switchValue(const std::string_view word) {
    // Starting from 1 and ignoring a failed read leaves 0 as the one number that switches off:
    // "fog 0" is off, while "fog 2" and "fog x" are on.
    int64_t value = 1;
    return !wholeNumber(word, value) || value != 0;
}

// One seat line after its key; the message is empty when the line reads.
std::string readSeat(WordReader& words, std::array<SeatSpec, 8>& seats) {
    int32_t  index = 0;
    SeatSpec seat;
    int32_t  ai    = 0;
    // The index is checked against the eight places of the array, not against the player count, so
    // seat lines may stand before or after the players line.
    if (!wholeNumber(words.next(), index) || index < 0 || index > 7) return "bad seat";
    const std::string_view faction = words.next();
    // Each call to next takes one word, and || runs left to right, so this order must stay the
    // order in which toText writes the fields: faction, team, ai, delay, income, money.
    if (faction.empty() || !wholeNumber(words.next(), seat.team) || !wholeNumber(words.next(), ai) ||
        !parseFloatWord(words.next(), seat.aiDelay) || !parseFloatWord(words.next(), seat.income) ||
        !wholeNumber(words.next(), seat.startMoney))
        return "bad seat";
    seat.faction = dashMeansEmpty(faction);
    seat.ai      = ai != 0;
    // The rest of the line is name and value pairs in any order; a repeated name keeps its last
    // value. A name without a value falls through to the last branch: a line ending in "persona"
    // fails with "bad seat persona".
    for (std::string_view option = words.next(); !option.empty(); option = words.next()) {
        const std::string_view value = words.next();
        if (option == "difficulty" && !value.empty()) seat.difficulty = std::string(value);
        else if (option == "persona" && !value.empty()) seat.persona = std::string(value);
        else if (option != "start" || !wholeNumber(value, seat.start) || seat.start < 0 || seat.start > 7)
            return "bad seat " + std::string(option);
    }
    // Stored only once the whole line has read, so a bad line leaves the array as it was. A second
    // line for the same index replaces the first entirely.
    seats[size_t(index)] = std::move(seat);
    return {};
}

// Command lines in the text, so that the list is allocated once: a bound from
// the text itself, never from a number written in it.
size_t countCommandLines(const std::string_view text) {
    size_t count = 0;
    for (size_t at = 0; at < text.size();) {
        // Tested only at the start of a line, so "cmd " inside a meta value is not counted. A last
        // line without a line feed is counted before the loop breaks.
        if (text.compare(at, 4, "cmd ") == 0) ++count;
        const size_t end = text.find('\n', at);
        if (end == std::string_view::npos) break;
        at = end + 1;
    }
    return count;
}

}  // namespace

std::string MatchRecord::metaValue(const std::string& key) const {
    for (const auto& [name, value] : meta)
        if (name == key) return value;
    return {};
}

void MatchRecord::markEnd(const MatchWorld& world) {
    // Tick and digest are taken together from one unchanged world, so the digest belongs to
    // exactly this tick.
    endTick = world.tickCount;
    endDigest = stateDigest(world);
}

// ---------------------------------------------------------------------------
// [SECTION] Writing the text
// ---------------------------------------------------------------------------

std::string MatchRecord::toText() const {
    std::string text;
    // Only an estimate to spare reallocations: 1000 commands reserve 64512 bytes, and a longer
    // text simply grows.
    text.reserve(512 + commands.size() * 64);
    // This must stay the first thing written, since parse accepts no other line before the header.
    text += kReplayMagic;
    text += ' ';
    appendNumber(text, kReplayFormat);
    text += "\nversion ";
    appendWordOrDash(text, version);
    text += "\ndata ";
    appendHex16(text, dataHash);
    text += '\n';
    // Pairs are written without escaping: a key has to be a single word and a value a single line.
    // Spaces inside a value survive, because parse takes the whole remainder of the line.
    for (const auto& [key, value] : meta) {
        text += "meta ";
        text += key;
        text += ' ';
        text += value;
        text += '\n';
    }
    text += "map ";
    appendWordOrDash(text, spec.map);
    text += '\n';
    // Left out when empty because parse refuses a mission line without a word; the reset record
    // already has an empty mission.
    if (!spec.mission.empty()) {
        text += "mission ";
        text += spec.mission;
        text += '\n';
    }
    text += "terrain ";
    appendNumber(text, spec.terrainSeed);
    text += ' ';
    appendNumber(text, spec.terrainCells);
    text += "\naiseed ";
    appendNumber(text, spec.aiSeed);
    text += spec.fog ? "\nfog 1\n" : "\nfog 0\n";
    // Written only when off, as a record without this line reads back with the default, on.
    if (!spec.superweapons) text += "superweapons 0\n";
    text += "players ";
    appendNumber(text, spec.players);
    text += '\n';
    // The second bound keeps the index inside the array whatever the player count says. Seats
    // beyond the count are not written and read back as defaults.
    for (int32_t i = 0; i < spec.players && i < 8; ++i) {
        const SeatSpec& seat = spec.seats[size_t(i)];
        text += "seat ";
        appendNumber(text, i);
        text += ' ';
        appendWordOrDash(text, seat.faction);
        text += ' ';
        appendNumber(text, seat.team);
        text += seat.ai ? " 1 " : " 0 ";
        text += floatToHexText(seat.aiDelay);
        text += ' ';
        text += floatToHexText(seat.income);
        text += ' ';
        appendNumber(text, seat.startMoney);
        if (!seat.difficulty.empty()) text += " difficulty " + seat.difficulty;
        if (!seat.persona.empty()) text += " persona " + seat.persona;
        // A negative start means the seat's own position and is left out, which reads back as -1.
        // readSeat would refuse a negative number here.
        if (seat.start >= 0) {
            text += " start ";
            appendNumber(text, seat.start);
        }
        text += '\n';
    }
    for (const RecordedCommand& recorded : commands) {
        text += "cmd ";
        appendNumber(text, recorded.tick);
        text += ' ';
        text += commandToText(recorded.command);
        text += '\n';
    }
    // Written even when markEnd was never called; both numbers are then 0.
    text += "end ";
    appendNumber(text, endTick);
    text += ' ';
    appendHex16(text, endDigest);
    text += '\n';
    return text;
}

// ---------------------------------------------------------------------------
// [SECTION] Reading the text
// ---------------------------------------------------------------------------

bool MatchRecord::parse(const Rules& data, const std::string_view text, std::string& error) {
    *this = MatchRecord{};
    commands.reserve(countCommandLines(text));
    // Blank lines count too, so the number in an error matches the line in a text editor.
    size_t lineNumber = 0;
    bool   headerRead = false;
    const auto fail = [&](const std::string& message) {
        error = "replay line " + std::to_string(lineNumber) + ": " + message;
        return false;
    };

    for (size_t at = 0; at < text.size();) {
        size_t end  = text.find('\n', at);
        end         = end == std::string_view::npos ? text.size() : end;
        std::string_view line = text.substr(at, end - at);
        // For a last line without a line feed, end is the text's size, so this steps past it and
        // ends the loop.
        at = end + 1;
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty()) continue;

        WordReader             words{line};
        const std::string_view key = words.next();
        // The header comes first: a text that starts with anything else is not ours.
        if (!headerRead) {
            int32_t format = 0;
            // A missing or unreadable format number counts as a wrong header; a readable but
            // different one gets its own message, such as "replay format 2, this build reads 1".
            if (key != kReplayMagic || !wholeNumber(words.next(), format)) return fail("not a replay file");
            if (format != kReplayFormat)
                return fail("replay format " + std::to_string(format) + ", this build reads " +
                            std::to_string(kReplayFormat));
            headerRead = true;
            continue;
        }

        if (key == "version") {
            version = dashMeansEmpty(words.next());
        } else if (key == "data") {
            // The hash is only kept here; parse does not compare it with the data it is given.
            if (!wholeNumber(words.next(), dataHash, 16)) return fail("bad data hash");
        } else if (key == "meta") {
            const std::string_view name = words.next();
            if (name.empty()) return fail("bad meta");
            // A value never ends in a carriage return: written out, it would be taken for a line end.
            std::string_view value = words.remainder();
            while (!value.empty() && value.back() == '\r') value.remove_suffix(1);
            // Appended even when the key is already there, which keeps repeated keys and their
            // order for metaValue, where the first one wins.
            meta.emplace_back(std::string(name), std::string(value));
        } else if (key == "map") {
            spec.map = dashMeansEmpty(words.next());
        } else if (key == "mission") {
            const std::string_view mission = words.next();
            if (mission.empty()) return fail("bad mission");
            spec.mission = std::string(mission);
        } else if (key == "terrain") {
            // Both numbers go through locals, so a line with a good seed and a bad cell count
            // changes neither field.
            uint32_t seed  = 0;
            int32_t  cells = 0;
            if (!wholeNumber(words.next(), seed) || !wholeNumber(words.next(), cells)) return fail("bad terrain");
            spec.terrainSeed  = seed;
            spec.terrainCells = cells;
        } else if (key == "aiseed") {
            if (!wholeNumber(words.next(), spec.aiSeed)) return fail("bad aiseed");
        } else if (key == "fog") {
            spec.fog = switchValue(words.next());
        } else if (key == "superweapons") {
            spec.superweapons = switchValue(words.next());
        } else if (key == "players") {
            int32_t players = 0;
            if (!wholeNumber(words.next(), players) || players < 2 || players > 8) return fail("bad player count");
            spec.players = players;
        } else if (key == "seat") {
            const std::string message = readSeat(words, spec.seats);
            if (!message.empty()) return fail(message);
        } else if (key == "cmd") {
            RecordedCommand recorded;
            if (!wholeNumber(words.next(), recorded.tick)) return fail("bad tick");
            std::string message;
            // parseCommand gets everything after the tick, the part that commandToText wrote. The
            // command joins the list only when it has read completely.
            if (!parseCommand(data, words.remainder(), recorded.command, message)) return fail(message);
            commands.push_back(std::move(recorded));
        } else if (key == "end") {
            // This line does not stop the loop: lines after it are still read, and a later end
            // line replaces this one.
            uint64_t tick = 0;
            if (!wholeNumber(words.next(), tick) || !wholeNumber(words.next(), endDigest, 16)) return fail("bad end");
            endTick = tick;
        } else {
            // Unknown keys fail instead of being skipped, so a key added to toText needs its
            // branch here or the saved text will not load.
            return fail("unknown key " + std::string(key));
        }
    }
    // Only a text of zero bytes gets here with no line counted; one of blank lines alone fails the
    // next check instead.
    if (lineNumber == 0) return fail("empty file");
    if (!headerRead) return fail("not a replay file");
    // No line but the header is required. Without an end line endTick and endDigest stay 0, and
    // other absent lines leave their defaults.
    return true;
}

// ---------------------------------------------------------------------------
// [SECTION] Files
// ---------------------------------------------------------------------------

bool MatchRecord::load(const Rules& data, const std::string& path, std::string& error) {
    std::string bytes;
    // A failed read returns before parse resets anything, so the record keeps its old contents; a
    // failed parse does not.
    if (!readRegularFile(path, bytes, error, kMaxReplayBytes)) return false;
    return parse(data, bytes, error);
}

bool MatchRecord::save(const std::string& path, std::string& error) const {
    // The text goes to a file of its own first: a failed write leaves the old file as it was.
    std::string reason;
    // The detailed reason stays local, and the caller's error is touched only on failure.
    if (replaceFileBytes(path, toText(), {.suffix = ".part"}, reason)) return true;
    error = "cannot write " + path;
    return false;
}

// ---------------------------------------------------------------------------
// [SECTION] Playback
// ---------------------------------------------------------------------------

void MatchRecord::feedCommands(MatchWorld& world, size_t& cursor) const {
    // Call this before the world runs its next tick. With the counter at 41 and commands at 40,
    // 42, 42 and 43, it skips the first, appends both for 42 and stops with the cursor at 3.
    const uint64_t next = world.tickCount + 1;
    for (; cursor < commands.size(); ++cursor) {
        const RecordedCommand& recorded = commands[cursor];
        // Stopping at the first later command relies on ticks never decreasing. The cursor stays
        // on that command for the next call, and a repeated call at the same tick appends nothing
        // twice. It belongs to the caller and starts at 0 for a playback from the beginning.
        if (recorded.tick > next) break;
        if (recorded.tick == next) world.pendingCommands.push_back(recorded.command);
    }
}

}  // namespace bkn
