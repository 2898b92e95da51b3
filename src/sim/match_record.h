#pragma once
// What a match is started with and what it was played with: the set-up, the
// build and data that recorded it and every command by tick. Its one text
// form, the replay text, is what last.replay, saved games and the multiplayer
// start carry.

#include "sim/command.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace bkn {

class MatchWorld;
class Rules;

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

// Longest replay or save file read: a day of play with every seat busy stays far below it.
constexpr size_t kMaxReplayBytes = size_t(256) << 20;

// The header word of replay text and the one format this build reads and writes.
inline constexpr std::string_view kReplayMagic = "Quillmoor-Replay";
constexpr int32_t kReplayFormat = 1;

// A match's set-up and its commands by tick. A plain value: copied, and replaced whole by parse.
struct MatchRecord {
    MatchSpec                    spec;
    std::string                  version;       // the build label of the build that recorded it
    uint64_t                     dataHash = 0;  // the data fingerprint of the build that recorded it
    std::vector<RecordedCommand> commands;      // in execution order; ticks never decrease
    uint64_t                     endTick   = 0;  // the world's tick counter at markEnd
    uint64_t                     endDigest = 0;  // stateDigest of the world at markEnd; 0: none

    std::vector<std::pair<std::string, std::string>> meta;  // annotations in insertion order; keys may repeat

    // The value of the first meta pair of exactly this key; empty without one.
    std::string metaValue(const std::string& key) const;
    // Keeps the world's present tick and state digest as the match's end.
    void        markEnd(const MatchWorld& world);
    // The whole replay text, lines ending in a line feed.
    std::string toText() const;
    // Resets the record, then reads the text; false with "replay line N: ..." in
    // error, the record holding what was read before the failing line.
    bool        parse(const Rules& data, std::string_view text, std::string& error);
    // Reads a regular file of at most kMaxReplayBytes and parses it.
    bool        load(const Rules& data, const std::string& path, std::string& error);
    // Writes the text to path + ".part", then puts it in place of path; on
    // failure the old file stands as it was and error is "cannot write <path>".
    bool        save(const std::string& path, std::string& error) const;
    // Appends to the world's pending commands those recorded for the coming tick
    // (its tick counter + 1), passing over older ones; cursor indexes commands.
    void        feedCommands(MatchWorld& world, size_t& cursor) const;
};

}  // namespace bkn
