// Gathering a match's statistics and writing its summary.
//
// Index
// [SECTION] Gathering
// [SECTION] Text pieces
// [SECTION] Summary

#include "records/match_stats.h"

#include "data/ai_settings.h"
#include "data/building_def.h"
#include "data/faction_def.h"
#include "data/rules.h"
#include "data/unit_def.h"
#include "sim/ai/computer_player.h"
#include "sim/components.h"
#include "sim/match_world.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <system_error>

namespace bkn {

// ---------------------------------------------------------------------------
// [SECTION] Gathering
// ---------------------------------------------------------------------------

void MatchStats::begin(const MatchWorld& world, const MatchSpec& spec) {
    *this  = MatchStats{};
    // Must follow the reset above, which sets the flag back to false and empties the lists of any
    // earlier match.
    active = true;

    // A set-up without a map id is named by its terrain seed, so seed 42 gives "seed-42".
    map          = spec.map.empty() ? "seed-" + std::to_string(spec.terrainSeed) : spec.map;
    mission      = spec.mission;
    fog          = spec.fog;
    superweapons = spec.superweapons;

    // Seats past this count keep their defaults, where -1 means none; the summary leaves them out
    // because it runs over the same count.
    const int32_t count = world.seatsInPlay();
    for (int32_t i = 0; i < count; ++i) {
        const size_t    s    = static_cast<size_t>(i);
        const SeatSpec& seat = spec.seats[s];
        StatsPlayer&    p    = players[s];
        p.team               = seat.team;
        p.ai                 = seat.ai;
        p.difficulty         = seat.difficulty;
        // The start the world actually gave the seat wins over the one asked for in the set-up, so
        // the world must have its starts assigned before this call.
        p.start              = world.seatStart[s] >= 0 ? world.seatStart[s] : seat.start;
        p.startMoney         = seat.startMoney;
    }
    // No sample is taken at the start: a match begun at tick 0 gets its first at tick 1800.
    nextSampleTick = world.tickCount + kStatsSampleTicks;
}

// Events are copied on each call but the economy only when a sample is due. Calling it twice over
// the same events records them twice, as nothing here filters repeats.
void MatchStats::sample(const MatchWorld& world) {
    if (!active) return;
    const uint64_t tick = world.tickCount;

    for (const MatchEvent& event : world.events) {
        // The owner indexes the fixed arrays of eight below, so an event without a valid seat must
        // be dropped first.
        if (!seatInRange(event.owner)) continue;
        const size_t seat = static_cast<size_t>(event.owner);
        if (event.kind == EventUnitReady && event.unitDef != nullptr) {
            // The id is copied as text, so the summary written later does not depend on the event
            // or its definition.
            builds[seat].push_back({tick, event.unitDef->id});
        } else if (event.kind == EventStructureComplete && event.buildingDef != nullptr) {
            builds[seat].push_back({tick, event.buildingDef->id});
        } else if (event.kind == EventDeath && (event.unitDef != nullptr || event.buildingDef != nullptr)) {
            // The condition above ensures that one of the two definitions is set; the unit's wins
            // if both are.
            const std::string& id = event.unitDef != nullptr ? event.unitDef->id : event.buildingDef->id;
            losses[seat].push_back({tick, id, event.position.x, event.position.z});
        }
    }
    // Returning here leaves the events above recorded on ticks without a sample. It also
    // guarantees tick >= nextSampleTick, without which the unsigned subtraction further down would
    // wrap.
    if (tick < nextSampleTick) return;

    const int32_t count = world.seatsInPlay();
    StatsSample   taken;
    taken.tick = tick;
    taken.players.resize(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        const SeatState& seat = world.seats[static_cast<size_t>(i)];
        StatsValues&     v    = taken.players[static_cast<size_t>(i)];
        v.money               = seat.money;
        v.powerMade           = seat.powerMade;
        v.powerUsed           = seat.powerUsed;
        v.earned              = seat.earned;
    }
    // One walk over all units adds each to its owner's entry, instead of one walk per seat. Units
    // whose owner is outside the seats in play are skipped, as the list has only count entries.
    world.registry.view<Unit, Owner>().each([&](Entity, const Unit& unit, const Owner& owner) {
        if (owner.seat < 0 || owner.seat >= count) return;
        StatsValues& v = taken.players[static_cast<size_t>(owner.seat)];
        ++v.units;
        // A unit without a definition still counts as a unit but adds nothing to the army's value.
        if (unit.def != nullptr) v.armyValue += unit.def->Cost;
    });
    world.registry.view<Building, Owner>().each([&](Entity, const Building&, const Owner& owner) {
        if (owner.seat < 0 || owner.seat >= count) return;
        ++taken.players[static_cast<size_t>(owner.seat)].structures;
    });
    samples.push_back(std::move(taken));

    // Straight to the first step past the tick: a long gap between calls yields one sample,
    // and a tick near the counter's end cannot wrap the next one round to the start.
    const uint64_t steps = (tick - nextSampleTick) / kStatsSampleTicks + 1;
    // With a sample due at 1800 and a tick of 5500, steps is 3700 / 1800 + 1 = 3 and the next
    // falls at 1800 + 5400 = 7200. Dividing room, rather than multiplying steps, keeps the check
    // itself from overflowing.
    const uint64_t room  = std::numeric_limits<uint64_t>::max() - nextSampleTick;
    nextSampleTick = steps > room / kStatsSampleTicks ? std::numeric_limits<uint64_t>::max()
                                                       : nextSampleTick + steps * kStatsSampleTicks;
}

// ---------------------------------------------------------------------------
// [SECTION] Text pieces
// ---------------------------------------------------------------------------

namespace {

// Copies runs of ordinary bytes in one go and breaks a run only at a quote, a backslash or a
// control byte, the three things a JSON string cannot hold as they are.
void appendEscaped(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    size_t plain = 0;  // start of the run of bytes copied as they are
    for (size_t i = 0; i < text.size(); ++i) {
        // Unsigned, so that UTF-8 bytes of 0x80 and above do not turn negative and pass for
        // control bytes.
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c != '"' && c != '\\') continue;
        out.append(text, plain, i - plain);
        plain = i + 1;
        switch (c) {
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        default: {
            const char code[] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 15]};
            out.append(code, sizeof code);
        }
        }
    }
    // The run after the last escaped byte, or the whole text when nothing needed escaping.
    out.append(text, plain, text.size() - plain);
    out += '"';
}

template <class Integer>
void appendInteger(std::string& out, Integer value) {
    // Enough for any 64-bit value, at most 20 characters with its sign, so the result's error code
    // needs no check.
    char digits[24];
    const std::to_chars_result r = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, r.ptr);
}

// Whatever the C locale's decimal mark: the summary is JSON, which takes only a point.
void appendOneDecimal(std::string& out, float value) {
    // NaN and infinity have no JSON number; a lost thing's place falls back to the origin.
    if (!std::isfinite(value)) {
        out += "0.0";
        return;
    }
    // The largest float has 39 digits before the point; with sign, point and one decimal that is
    // 42 characters.
    char                         digits[64];
    const std::to_chars_result   r = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, 1);
    if (r.ec == std::errc{}) out.append(digits, r.ptr);
    else out += "0.0";
}

// A seat number as a member name: seats are 0..7, one digit.
std::string_view seatName(int32_t seat) {
    // The seat is not checked here: the caller must pass 0 to 7. The view points into static
    // storage and so stays valid.
    static constexpr char kDigits[] = "01234567";
    return std::string_view(kDigits + seat, 1);
}

// Thirty ticks make a second and the remainder is dropped: tick 59 gives 1, and a sample step of
// 1800 ticks gives 60.
void appendSeconds(std::string& out, uint64_t tick) { appendInteger(out, tick / 30); }

void appendBool(std::string& out, bool value) { out += value ? "true" : "false"; }

// ,"key": with the key written as it is: the summary's keys need no escaping.
void appendKey(std::string& out, std::string_view key) {
    // The last character decides the comma: straight after an opening brace the key is the first
    // member, after anything else it follows a finished value. The text must therefore not be
    // empty.
    if (out.back() != '{') out += ',';
    out += '"';
    out += key;
    out += "\":";
}

}  // namespace

std::string jsonEscape(std::string_view text) {
    std::string out;
    // Room for the text and its two quotes; escapes make the string grow further.
    out.reserve(text.size() + 2);
    appendEscaped(out, text);
    return out;
}

std::string oneDecimalText(float value) {
    std::string out;
    appendOneDecimal(out, value);
    return out;
}

std::string tickSecondsText(uint64_t tick) {
    std::string out;
    appendSeconds(out, tick);
    return out;
}

// ---------------------------------------------------------------------------
// [SECTION] Summary
// ---------------------------------------------------------------------------

namespace {

const ComputerPlayer* computerPlayerOf(const MatchWorld& world, int32_t seat) {
    for (const ComputerPlayer& p : world.computerPlayers)
        if (p.seat == seat) return &p;
    return nullptr;
}

// Mixes two moments: team, difficulty, start and money come from the copy made by begin, while
// faction, persona, alliance and defeat are read from the world as it stands now.
void appendPlayer(std::string& out, const MatchWorld& world, const StatsPlayer& player, int32_t seat,
                  const std::array<uint8_t, 8>& groups) {
    const size_t s = static_cast<size_t>(seat);
    out += '{';
    appendKey(out, "seat");
    appendInteger(out, seat);
    appendKey(out, "faction");
    const FactionDef* faction = world.seats[s].faction;
    appendEscaped(out, faction != nullptr ? std::string_view(faction->id) : std::string_view("none"));
    // A value of -1 leaves the whole key out, here and for start and startMoney below, so a reader
    // must treat these keys as optional.
    if (player.team >= 0) {
        appendKey(out, "team");
        appendInteger(out, player.team);
    }
    appendKey(out, "ai");
    appendBool(out, player.ai);
    if (player.ai) {
        const ComputerPlayer* computer = computerPlayerOf(world, seat);
        // The set-up's own difficulty comes first. An empty one is written as "default" if the
        // world has a computer player for the seat, and otherwise the key is missing.
        if (!player.difficulty.empty()) {
            appendKey(out, "difficulty");
            appendEscaped(out, player.difficulty);
        } else if (computer != nullptr) {
            appendKey(out, "difficulty");
            out += "\"default\"";
        }
        if (computer != nullptr && computer->persona != nullptr) {
            appendKey(out, "persona");
            appendEscaped(out, computer->persona->id);
        }
    }
    if (player.start >= 0) {
        appendKey(out, "start");
        appendInteger(out, player.start);
    }
    if (player.startMoney >= 0) {
        appendKey(out, "startMoney");
        appendInteger(out, player.startMoney);
    }
    appendKey(out, "alliance");
    appendInteger(out, groups[s]);
    appendKey(out, "defeated");
    appendBool(out, world.isPlayerDefeated(seat));
    out += '}';
}

void appendValues(std::string& out, const StatsValues& v) {
    out += '{';
    appendKey(out, "money");
    appendInteger(out, v.money);
    appendKey(out, "earned");
    appendInteger(out, v.earned);
    appendKey(out, "powerMade");
    appendInteger(out, v.powerMade);
    appendKey(out, "powerUsed");
    appendInteger(out, v.powerUsed);
    appendKey(out, "units");
    appendInteger(out, v.units);
    appendKey(out, "armyValue");
    appendInteger(out, v.armyValue);
    appendKey(out, "structures");
    appendInteger(out, v.structures);
    out += '}';
}

// An entry's share of the text, for the reserve: ids are short, a sample is its values.
constexpr size_t kBytesPerEntry  = 48;
constexpr size_t kBytesPerValues = 128;

}  // namespace

std::string MatchStats::toSummaryJson(const MatchWorld& world, const MatchSummaryInfo& info) const {
    const int32_t count = world.seatsInPlay();

    // The extra eighth of the replay allows for bytes that escaping doubles, such as line breaks:
    // 8000 bytes reserve 9000. A wrong guess costs only a reallocation.
    size_t guess = 1024 + info.replay.size() + info.replay.size() / 8;
    for (int32_t i = 0; i < count; ++i)
        guess += (builds[static_cast<size_t>(i)].size() + losses[static_cast<size_t>(i)].size()) * kBytesPerEntry;
    for (const StatsSample& s : samples) guess += 32 + s.players.size() * kBytesPerValues;
    std::string out;
    out.reserve(guess);

    out += '{';
    appendKey(out, "format");
    out += "\"bkn-match-1\"";
    appendKey(out, "installId");
    appendEscaped(out, info.installId);
    appendKey(out, "version");
    appendEscaped(out, info.version);
    appendKey(out, "dataHash");
    // Sixteen hex digits and the terminating zero. Leading zeros are kept, and as a string the
    // value survives readers that hold JSON numbers as doubles, which are exact only to 53 bits.
    char hash[17];
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(world.rules.dataFingerprint));
    appendEscaped(out, hash);
    appendKey(out, "map");
    appendEscaped(out, map);
    appendKey(out, "mission");
    // No mission is the bare word null, not an empty string.
    if (mission.empty()) out += "null";
    else appendEscaped(out, mission);
    appendKey(out, "fog");
    appendBool(out, fog);
    appendKey(out, "superweapons");
    appendBool(out, superweapons);
    appendKey(out, "multiplayer");
    appendBool(out, info.multiplayer);
    appendKey(out, "localSeat");
    appendInteger(out, info.localSeat);
    appendKey(out, "seconds");
    appendSeconds(out, world.tickCount);
    appendKey(out, "outcome");
    appendEscaped(out, info.outcome);
    appendKey(out, "winnerGroup");
    appendInteger(out, info.winnerGroup);

    appendKey(out, "players");
    out += '[';
    // Fetched once for all players; each seat's entry is its alliance group.
    const std::array<uint8_t, 8> groups = world.alliances();
    for (int32_t i = 0; i < count; ++i) {
        if (i > 0) out += ',';
        appendPlayer(out, world, players[static_cast<size_t>(i)], i, groups);
    }
    out += ']';

    appendKey(out, "builds");
    out += '{';
    // Each seat in play gets a member, even with nothing built, as in "3":[]. An entry is a pair
    // of seconds and id, so a unit finished at tick 370 starts with 12.
    for (int32_t i = 0; i < count; ++i) {
        appendKey(out, seatName(i));
        out += '[';
        bool first = true;
        for (const StatsBuild& b : builds[static_cast<size_t>(i)]) {
            out += first ? "[" : ",[";
            first = false;
            appendSeconds(out, b.tick);
            out += ',';
            appendEscaped(out, b.id);
            out += ']';
        }
        out += ']';
    }
    out += '}';

    appendKey(out, "losses");
    out += '{';
    // Same shape as the builds with the place added: a loss at tick 900 at x 12.34, z -5 ends up
    // as 30, the id, 12.3, -5.0.
    for (int32_t i = 0; i < count; ++i) {
        appendKey(out, seatName(i));
        out += '[';
        bool first = true;
        for (const StatsLoss& l : losses[static_cast<size_t>(i)]) {
            out += first ? "[" : ",[";
            first = false;
            appendSeconds(out, l.tick);
            out += ',';
            appendEscaped(out, l.id);
            out += ',';
            appendOneDecimal(out, l.x);
            out += ',';
            appendOneDecimal(out, l.z);
            out += ']';
        }
        out += ']';
    }
    out += '}';

    appendKey(out, "samples");
    out += '[';
    for (size_t k = 0; k < samples.size(); ++k) {
        const StatsSample& s = samples[k];
        if (k > 0) out += ',';
        out += '{';
        appendKey(out, "t");
        appendSeconds(out, s.tick);
        appendKey(out, "players");
        out += '[';
        // Players carry no seat number here; their position in the array is the seat. The length
        // is that of the sample itself, fixed when it was taken.
        for (size_t p = 0; p < s.players.size(); ++p) {
            if (p > 0) out += ',';
            appendValues(out, s.players[p]);
        }
        out += "]}";
    }
    out += ']';

    // The replay goes in as one escaped string, so its line breaks do not split the summary's
    // single line.
    if (!info.replay.empty()) {
        appendKey(out, "replay");
        appendEscaped(out, info.replay);
    }
    out += '}';
    return out;
}

}  // namespace bkn
