#pragma once
// What each seat of a match built and lost, and a minute-by-minute sample of
// its economy and forces; at the end all of it as the match summary's one line
// of JSON, written key by key.

#include "sim/match_record.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace bkn {

class MatchWorld;

// Ticks between samples: a minute of play.
constexpr uint64_t kStatsSampleTicks = 1800;

struct StatsPlayer {
    int32_t     team       = -1;  // -1: none
    int32_t     start      = -1;  // -1: none
    int32_t     startMoney = -1;  // -1: the data's default
    bool        ai         = false;
    std::string difficulty;
};

// A unit or structure finished.
struct StatsBuild {
    uint64_t    tick = 0;
    std::string id;
};

// A unit or structure lost, where it was lost (metres).
struct StatsLoss {
    uint64_t    tick = 0;
    std::string id;
    float       x = 0.0f, z = 0.0f;
};

struct StatsValues {
    int32_t  money       = 0;
    int32_t  powerMade   = 0;
    int32_t  powerUsed   = 0;
    int32_t  units       = 0;
    int32_t  structures  = 0;
    int64_t  earned      = 0;
    int64_t  armyValue   = 0;  // the units' Cost summed
};

struct StatsSample {
    uint64_t                 tick = 0;
    std::vector<StatsValues> players;  // in seat order
};

// What the summary says of the match besides its statistics.
struct MatchSummaryInfo {
    std::string installId;          // 16 lower-case hex digits
    std::string version;            // the build label
    int32_t     localSeat   = 0;
    bool        multiplayer = false;
    int32_t     winnerGroup = -1;   // the winning alliance group; -1 none
    std::string outcome;            // "won", "lost" or "left"
    std::string replay;             // the whole replay text; empty: left out
};

struct MatchStats {
    bool                                   active = false;  // gathering; false until begin
    std::string                            map;             // the map id, or "seed-<terrain seed>"
    std::string                            mission;         // empty: none
    bool                                   fog = true;
    bool                                   superweapons = true;
    std::array<StatsPlayer, 8>             players;
    std::array<std::vector<StatsBuild>, 8> builds;
    std::array<std::vector<StatsLoss>, 8>  losses;
    std::vector<StatsSample>               samples;
    uint64_t                               nextSampleTick = 0;

    // Resets everything and starts gathering for the world's match.
    void        begin(const MatchWorld& world, const MatchSpec& spec);
    // The tick's events into builds and losses, and a sample once a minute; nothing while inactive.
    void        sample(const MatchWorld& world);
    // The summary as one line of JSON, keys in their fixed order.
    std::string toSummaryJson(const MatchWorld& world, const MatchSummaryInfo& info) const;
};

// The bytes as a JSON string literal, quotes included; bytes of 0x7f and
// above (UTF-8 included) pass unchanged.
std::string jsonEscape(std::string_view text);
// "%.1f" of the value.
std::string oneDecimalText(float value);
// Whole seconds of a tick count, in decimal.
std::string tickSecondsText(uint64_t tick);

}  // namespace bkn
