// Match records on one core. The replay text of an eight-seat record of
// 200,000 commands: toText beside a plain std::ostringstream writer and parse
// beside a plain std::istringstream reader of the same text, in MB/s, with
// parse's peak memory against the text's size. The summary of two hours of
// statistics beside the same object built and written with nlohmann-json. The
// catch-up of the scripted RiverCrossing match beside the bare ticks.
//
//   bkn_records_bench [data folder]

#include "benches.h"
#include "bench_support.h"

#include <algorithm>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "data/building_def.h"
#include "data/faction_def.h"
#include "data/rules.h"
#include "data/unit_def.h"
#include "records/match_staging.h"
#include "records/match_stats.h"
#include "records_bench_catch_up.h"
#include "sim/match_record.h"
#include "sim/match_world.h"

namespace records_bench {

using namespace bkn;

constexpr size_t kCommands = 200000;

// A small deterministic generator.
struct Lcg {
    // The fixed seed makes each run draw the same sequence. bigRecord and twoHours each start a
    // generator of their own, so changing the draws in one leaves the other's data as it was.
    uint64_t state = 0x2545F4914F6CDD1Dull;
    uint32_t next() {
        // The product wraps modulo 2^64, which is defined for unsigned integers and is part of the
        // generator.
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        // Dropping 33 bits leaves 31, so a result is at most 2147483647 and a cast to int32_t
        // stays non-negative. The dropped low bits are the weak ones in a generator with a
        // power-of-two modulus, which matters because callers take small remainders.
        return uint32_t(state >> 33);
    }
    // 24 bits fit a float's significand exactly, so the quotient isn't rounded and stays below 1:
    // the largest draw gives 0xFFFFFF / 0x1000000, about 0.99999994.
    float unit() { return float(next() & 0xFFFFFF) / float(0x1000000); }
};

// Eight seats, commands of every kind with up to a dozen units, points off the
// grid (long "%a" texts), the data's own structures and units.
MatchRecord bigRecord(const Rules& data) {
    MatchRecord record;
    record.spec.map = "Proving";
    record.spec.players = 8;
    std::vector<std::string> factions;
    for (const FactionDef& f : data.factions)
        if (data.factions.loaded(f)) factions.push_back(f.id);
    for (size_t i = 0; i < 8; ++i) {
        SeatSpec& seat = record.spec.seats[i];
        // The list wraps when there are fewer than eight factions: three give seats 0 to 7 the
        // entries 0, 1, 2, 0, 1, 2, 0, 1. The empty test must come first, because a remainder by
        // zero is undefined.
        seat.faction = factions.empty() ? std::string() : factions[i % factions.size()];
        // Even seats form team 1 and odd seats team 2, so both teams hold two seats with ai set
        // and two without.
        seat.team = int32_t(i % 2) + 1;
        seat.ai = i >= 4;
        seat.aiDelay = 12.5f;
        seat.income = 1.25f;
        seat.startMoney = 10000;
        seat.start = int32_t(i);
        if (seat.ai) seat.difficulty = "Normal";
    }
    record.version = "0.22a";
    record.dataHash = data.dataFingerprint;
    // Two of the values contain a space, so a reader has to take the rest of the line as the value
    // and not just one word.
    record.meta = {{"title", "Proving skirmish"}, {"when", "2026-12-17 08:00"}, {"kind", "manual"}};
    std::vector<const BuildingDef*> buildings;
    for (const BuildingDef& b : data.buildings)
        if (data.buildings.loaded(b)) buildings.push_back(&b);
    std::vector<const UnitDef*> units;
    for (const UnitDef& u : data.units)
        if (data.units.loaded(u)) units.push_back(&u);
    Lcg      lcg;
    uint64_t tick = 1;
    record.commands.reserve(kCommands);
    for (size_t i = 0; i < kCommands; ++i) {
        // Steps of 0, 1 or 2 keep the ticks in ascending order and let neighbouring commands share
        // a tick.
        tick += lcg.next() % 3;
        Command c;
        c.kind = CommandKind(lcg.next() % kCommandKindCount);
        c.seat = int32_t(lcg.next() % 8);
        // Scaling by a power of two changes only the exponent, so the full random significand
        // stays and its hex text stays long.
        c.point = {lcg.unit() * 2048.0f, lcg.unit() * 2048.0f};
        const uint32_t count = lcg.next() % 13;
        for (uint32_t u = 0; u < count; ++u) c.units.push_back(Entity{lcg.next() & 0x00FFFFFFu});
        // About one command in four gets a target; the others keep the default of Command.
        if (lcg.next() % 4 == 0) c.target = Entity{lcg.next() & 0x00FFFFFFu};
        // The structure and facing are drawn only for this kind, and the size test guards the
        // remainder. Skipped draws shift the sequence, so a change to these conditions changes the
        // commands that follow as well.
        if (c.kind == CommandKind::PlaceBuilding && !buildings.empty()) {
            c.building = buildings[lcg.next() % buildings.size()];
            c.facing = int32_t(lcg.next() % 4);
        }
        if ((c.kind == CommandKind::QueueUnit || c.kind == CommandKind::CancelUnit) && !units.empty())
            c.unit = units[lcg.next() % units.size()];
        if (c.kind == CommandKind::Formation) c.formation = int32_t(lcg.next() % 5);
        if (c.kind == CommandKind::Patrol) c.queued = 1;
        record.commands.push_back({tick, std::move(c)});
    }
    // The end falls on the tick of the last command, since tick still holds its value.
    record.endTick = tick;
    // A fixed pattern, not a digest worked out from a match. Its first hex digit is zero, so a
    // writer has to pad to 16 digits to show it in full.
    record.endDigest = 0x0123456789abcdefull;
    return record;
}

// ---------------------------------------------------------------------------
// The plain stream peers
// ---------------------------------------------------------------------------

std::string streamEntity(Entity e) {
    // Only the low 20 bits decide: 0x5FFFFF is written as "-" just like 0xFFFFF. streamId turns
    // "-" into kNullEntity, so the upper bits of such a value don't come back.
    return (uint32_t(e) & 0xFFFFFu) == 0xFFFFFu ? std::string("-") : std::to_string(uint32_t(e));
}

// The same lines through an ostringstream with hexfloat output.
std::string streamWrite(const MatchRecord& r) {
    std::ostringstream out;
    // The flag stays set for the whole stream and affects floating-point output only; the integers
    // below remain decimal. Hex digits carry a float exactly, so reading it back needs no decimal
    // rounding: 12.5 becomes 0x1.9p+3.
    out << std::hexfloat;
    out << kReplayMagic << " 1\n";
    // The reader splits lines at blanks, so an empty field would vanish and the next word would
    // take its place. "-" holds the position and is turned back into an empty string on reading.
    out << "version " << (r.version.empty() ? "-" : r.version) << '\n';
    char hash[32];
    // Formatting apart from the stream gives 16 zero-padded digits without switching the stream to
    // hex, which would also change the integers written after it.
    std::snprintf(hash, sizeof hash, "%016" PRIx64, r.dataHash);
    out << "data " << hash << '\n';
    // The key must be a single word, because the reader ends it at the first blank; the value may
    // hold blanks but no line break.
    for (const auto& [key, value] : r.meta) out << "meta " << key << ' ' << value << '\n';
    out << "map " << (r.spec.map.empty() ? "-" : r.spec.map) << '\n';
    out << "terrain " << r.spec.terrainSeed << ' ' << r.spec.terrainCells << '\n';
    out << "aiseed " << r.spec.aiSeed << '\n' << "fog " << (r.spec.fog ? 1 : 0) << '\n';
    out << "players " << r.spec.players << '\n';
    // The second bound stops at seat 7 even for a larger player count; streamRead accepts no index
    // beyond it.
    for (int32_t i = 0; i < r.spec.players && i < 8; ++i) {
        const SeatSpec& s = r.spec.seats[size_t(i)];
        out << "seat " << i << ' ' << (s.faction.empty() ? "-" : s.faction) << ' ' << s.team << ' ' << (s.ai ? 1 : 0)
            << ' ' << double(s.aiDelay) << ' ' << double(s.income) << ' ' << s.startMoney;
        // Optional fields follow the fixed ones as name and value, and are left out when empty or
        // negative. The reader can thus take them in any order and keep its defaults for the rest.
        if (!s.difficulty.empty()) out << " difficulty " << s.difficulty;
        if (!s.persona.empty()) out << " persona " << s.persona;
        if (s.start >= 0) out << " start " << s.start;
        out << '\n';
    }
    for (const RecordedCommand& rc : r.commands) {
        const Command& c = rc.command;
        // The unit count is written before the units, so the reader knows where the list ends and
        // the optional name and value pairs begin.
        out << "cmd " << rc.tick << ' ' << commandKindWord(c.kind) << ' ' << c.seat << ' ' << double(c.point.x) << ' '
            << double(c.point.y) << ' ' << streamEntity(c.target) << ' ' << (c.building ? c.building->id : "-") << ' '
            << (c.unit ? c.unit->id : "-") << ' ' << c.units.size();
        for (Entity e : c.units) out << ' ' << streamEntity(e);
        if (c.facing >= 0) out << " facing " << c.facing;
        if (c.city >= 0) out << " city " << c.city;
        if (c.bridge >= 0) out << " bridge " << c.bridge;
        if (c.ping >= 0) out << " ping " << c.ping;
        if (c.formation >= 0) out << " formation " << c.formation;
        // The word alone carries the meaning: streamRead sets queued to 1 whatever number follows
        // it.
        if (c.queued) out << " queued 1";
        out << '\n';
    }
    std::snprintf(hash, sizeof hash, "%016" PRIx64, r.endDigest);
    out << "end " << r.endTick << ' ' << hash << '\n';
    return out.str();
}

// Floats arrive as words and go through strtof, because stream extraction of hex floats isn't
// dependable across standard libraries. The word must be used up entirely, so "1.5x" fails. The
// empty test is needed as well: with no characters, the end pointer equals the end of the word.
// value is written even when the result is false.
bool streamFloat(const std::string& word, float& value) {
    char* end = nullptr;
    value = std::strtof(word.c_str(), &end);
    return !word.empty() && end == word.c_str() + word.size();
}

// "-" stands for no entity; anything else must be a number up to its last character. An empty word
// fails, and e is overwritten in that case too.
bool streamId(const std::string& word, Entity& e) {
    if (word == "-") {
        e = kNullEntity;
        return true;
    }
    char* end = nullptr;
    const unsigned long long v = std::strtoull(word.c_str(), &end, 10);
    e = Entity{uint32_t(v)};
    return !word.empty() && end == word.c_str() + word.size();
}

// A line reader with one istringstream per line and the words read by >>.
bool streamRead(const Rules& data, const std::string& text, MatchRecord& r) {
    // The benchmark passes the same record to each repeat. Without this reset the commands would
    // pile up and the count check in run would fail.
    r = MatchRecord{};
    std::istringstream in(text);
    std::string        line, key, word;
    int32_t            format = 0;
    if (!std::getline(in, line)) return false;
    {
        std::istringstream header(line);
        if (!(header >> key >> format) || key != kReplayMagic || format != 1) return false;
    }
    while (std::getline(in, line)) {
        // A new stream for each line also discards the old one's state: the end-of-line failure
        // that stops the pair loops and a std::hex set for one line can't reach the next.
        std::istringstream words(line);
        // A blank line yields no key and is skipped.
        if (!(words >> key)) continue;
        if (key == "cmd") {
            RecordedCommand rc;
            Command&        c = rc.command;
            std::string     kind, x, z, target, building, unit;
            size_t          count = 0;
            if (!(words >> rc.tick >> kind >> c.seat >> x >> z >> target >> building >> unit >> count)) return false;
            // The kind is found by comparing with each command word in turn; reaching
            // kCommandKindCount means that no word matched.
            int32_t k = 0;
            while (k < kCommandKindCount && kind != commandKindWord(CommandKind(k))) ++k;
            if (k == kCommandKindCount) return false;
            c.kind = CommandKind(k);
            if (!streamFloat(x, c.point.x) || !streamFloat(z, c.point.y) || !streamId(target, c.target)) return false;
            // "-" is a valid absence, while a name the data doesn't know rejects the whole text.
            // The test below tells the two apart, since both leave a null pointer.
            c.building = building == "-" ? nullptr : data.findBuilding(building);
            c.unit = unit == "-" ? nullptr : data.findUnit(unit);
            if ((building != "-" && !c.building) || (unit != "-" && !c.unit)) return false;
            c.facing = -1;
            // The list grows word by word and nothing is reserved from count, so a count larger
            // than the line holds fails at the first missing word.
            for (size_t i = 0; i < count; ++i) {
                Entity e;
                if (!(words >> word) || !streamId(word, e)) return false;
                c.units.push_back(e);
            }
            int32_t value = 0;
            // Running out of words ends the loop, which is the normal way out; an unknown name
            // fails the read.
            while (words >> word >> value) {
                if (word == "facing") c.facing = value;
                else if (word == "city") c.city = value;
                else if (word == "bridge") c.bridge = value;
                else if (word == "ping") c.ping = value;
                else if (word == "formation") c.formation = value;
                else if (word == "queued") c.queued = 1;
                else return false;
            }
            r.commands.push_back(std::move(rc));
        } else if (key == "seat") {
            int32_t     index = 0;
            SeatSpec    s;
            int32_t     ai = 0;
            std::string delay, income;
            if (!(words >> index >> s.faction >> s.team >> ai >> delay >> income >> s.startMoney)) return false;
            // The index is checked before it's used to address the seats below. Delay and income
            // were read as words because they are hex floats.
            if (index < 0 || index > 7 || !streamFloat(delay, s.aiDelay) || !streamFloat(income, s.income)) return false;
            s.ai = ai != 0;
            if (s.faction == "-") s.faction.clear();
            // The name is read alone here, unlike in the command loop, because the type of the
            // value depends on it: difficulty and persona are text, start is a number.
            while (words >> word) {
                if (word == "difficulty") words >> s.difficulty;
                else if (word == "persona") words >> s.persona;
                else if (word == "start") words >> s.start;
                else return false;
            }
            // Seats are stored by their written index, so their lines may come in any order, and a
            // repeated index replaces the earlier seat.
            r.spec.seats[size_t(index)] = s;
        } else if (key == "version") {
            words >> r.version;
            if (r.version == "-") r.version.clear();
        } else if (key == "data") {
            words >> std::hex >> r.dataHash;
        } else if (key == "meta") {
            std::string name, value;
            // std::ws removes the separating blank, and getline then takes the rest: "meta title
            // Proving skirmish" gives the name "title" and the value "Proving skirmish". Entries
            // keep their order, duplicates included.
            words >> name >> std::ws;
            std::getline(words, value);
            r.meta.emplace_back(name, value);
        } else if (key == "map") {
            words >> r.spec.map;
            if (r.spec.map == "-") r.spec.map.clear();
        } else if (key == "terrain") {
            words >> r.spec.terrainSeed >> r.spec.terrainCells;
        } else if (key == "aiseed") {
            words >> r.spec.aiSeed;
        } else if (key == "fog") {
            // A bare "fog" line leaves the stream at its end, so v keeps this 1 and fog stays on.
            int32_t v = 1;
            words >> v;
            r.spec.fog = v != 0;
        } else if (key == "players") {
            words >> r.spec.players;
        } else if (key == "end") {
            // The tick has to be read before std::hex takes effect; after it, the text 200000
            // would be read as 2097152.
            words >> r.endTick >> std::hex >> r.endDigest;
        } else {
            return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// Two hours of statistics
// ---------------------------------------------------------------------------

MatchStats twoHours(const Rules& data) {
    MatchStats stats;
    stats.active = true;
    stats.map = "Proving";
    Lcg lcg;
    // Units and structures share one list. The draws below take remainders by its size, so the
    // data must have at least one of them loaded.
    std::vector<std::string> ids;
    for (const UnitDef& u : data.units)
        if (data.units.loaded(u)) ids.push_back(u.id);
    for (const BuildingDef& b : data.buildings)
        if (data.buildings.loaded(b)) ids.push_back(b.id);
    for (size_t seat = 0; seat < 8; ++seat) {
        stats.players[seat] = {int32_t(seat % 2) + 1, int32_t(seat), 10000, seat >= 4, seat >= 4 ? "Normal" : ""};
        // Each build falls in its own window of 240 ticks, which keeps the list in time order. 900
        // windows make 216,000 ticks, or 7,200 seconds at the 30 ticks per second the summary
        // divides by. The losses cover the same span with 600 windows of 360.
        for (int i = 0; i < 900; ++i)
            stats.builds[seat].push_back({uint64_t(i) * 240 + lcg.next() % 240, ids[lcg.next() % ids.size()]});
        for (int i = 0; i < 600; ++i)
            stats.losses[seat].push_back({uint64_t(i) * 360 + lcg.next() % 360, ids[lcg.next() % ids.size()],
                                          lcg.unit() * 2048.0f, lcg.unit() * 2048.0f});
    }
    for (uint64_t minute = 1; minute <= 120; ++minute) {
        StatsSample sample;
        sample.tick = minute * kStatsSampleTicks;
        // The sixth value is widened to 64 bits before it's tripled: a draw can reach 2147483647,
        // and three times that doesn't fit in 32 bits.
        for (size_t seat = 0; seat < 8; ++seat)
            sample.players.push_back({int32_t(lcg.next() % 50000), int32_t(lcg.next() % 900),
                                      int32_t(lcg.next() % 900), int32_t(lcg.next() % 200), int32_t(lcg.next() % 60),
                                      int64_t(lcg.next()) * 3, int64_t(lcg.next() % 4000000)});
        stats.samples.push_back(std::move(sample));
    }
    // One interval after the last sample, as if recording were to go on.
    stats.nextSampleTick = 121 * kStatsSampleTicks;
    return stats;
}

// The same object, key by key, through nlohmann-json's ordered object and dump.
std::string nlohmannSummary(const MatchStats& s, const MatchWorld& world, const MatchSummaryInfo& info) {
    using Json = nlohmann::ordered_json;
    // An ordered object keeps its keys in the order of assignment. That order matters beyond
    // looks: the comparison in run goes through the members of ordered objects in sequence, so
    // moving a line here makes the two summaries differ.
    Json  root;
    char  hash[32];
    std::snprintf(hash, sizeof hash, "%016" PRIx64, world.rules.dataFingerprint);
    root["format"] = "bkn-match-1";
    root["installId"] = info.installId;
    root["version"] = info.version;
    root["dataHash"] = hash;
    root["map"] = s.map;
    // No mission is written as null and not as an empty string.
    root["mission"] = s.mission.empty() ? Json(nullptr) : Json(s.mission);
    root["fog"] = s.fog;
    root["superweapons"] = s.superweapons;
    root["multiplayer"] = info.multiplayer;
    root["localSeat"] = info.localSeat;
    // Whole seconds at 30 ticks each, with the remainder dropped: tick 59 is second 1.
    root["seconds"] = world.tickCount / 30;
    root["outcome"] = info.outcome;
    root["winnerGroup"] = info.winnerGroup;
    // The seat count comes from the world and not from the statistics, so the world has to be
    // staged with the seats whose statistics are to be written.
    const int32_t players = world.seatsInPlay();
    const std::array<uint8_t, 8> groups = world.alliances();
    Json list = Json::array();
    for (int32_t i = 0; i < players; ++i) {
        const StatsPlayer& p = s.players[size_t(i)];
        Json               o;
        o["seat"] = i;
        const FactionDef* faction = world.seats[size_t(i)].faction;
        o["faction"] = faction ? faction->id : std::string("none");
        // Negative numbers mean not set, and their keys are left out; the same goes for start and
        // startMoney.
        if (p.team >= 0) o["team"] = p.team;
        o["ai"] = p.ai;
        if (p.ai && !p.difficulty.empty()) o["difficulty"] = p.difficulty;
        if (p.start >= 0) o["start"] = p.start;
        if (p.startMoney >= 0) o["startMoney"] = p.startMoney;
        o["alliance"] = groups[size_t(i)];
        o["defeated"] = world.isPlayerDefeated(i);
        list.push_back(std::move(o));
    }
    root["players"] = std::move(list);
    Json builds = Json::object(), losses = Json::object();
    for (int32_t i = 0; i < players; ++i) {
        Json b = Json::array(), l = Json::array();
        for (const StatsBuild& e : s.builds[size_t(i)]) b.push_back(Json::array({e.tick / 30, e.id}));
        for (const StatsLoss& e : s.losses[size_t(i)]) {
            char x[32], z[32];
            // Printing with one decimal and reading it back gives the double nearest to that
            // decimal, which dump then writes briefly: 1023.4567 becomes 1023.5. A float converted
            // directly would show many more digits.
            std::snprintf(x, sizeof x, "%.1f", double(e.x));
            std::snprintf(z, sizeof z, "%.1f", double(e.z));
            l.push_back(Json::array({e.tick / 30, e.id, std::strtod(x, nullptr), std::strtod(z, nullptr)}));
        }
        // JSON object keys are strings, so the seat number is converted; an integer index would
        // address an array.
        builds[std::to_string(i)] = std::move(b);
        losses[std::to_string(i)] = std::move(l);
    }
    root["builds"] = std::move(builds);
    root["losses"] = std::move(losses);
    Json samples = Json::array();
    for (const StatsSample& sample : s.samples) {
        Json values = Json::array();
        // A braced list whose elements are all pairs starting with a string becomes a JSON object,
        // so each seat's values form one object, in seat order.
        for (const StatsValues& v : sample.players)
            values.push_back(Json{{"money", v.money}, {"earned", v.earned}, {"powerMade", v.powerMade},
                                  {"powerUsed", v.powerUsed}, {"units", v.units}, {"armyValue", v.armyValue},
                                  {"structures", v.structures}});
        samples.push_back(Json{{"t", sample.tick / 30}, {"players", std::move(values)}});
    }
    root["samples"] = std::move(samples);
    if (!info.replay.empty()) root["replay"] = info.replay;
    return root.dump();
}

// Megabytes are 10^6 bytes here: 20,000,000 bytes in 50 ms give 400 MB/s. The lower bound keeps a
// time of zero from dividing by zero.
double mbPerSecond(size_t bytes, double ms) { return double(bytes) / 1.0e6 / std::max(ms / 1000.0, 1e-9); }

}  // namespace records_bench

// Returns 1 at the first step that fails: loading the data, reading the texts back, staging the
// world, comparing the summaries or the catch-up report. A missed speed or memory goal in the
// parts below changes only the printed text, not the result.
int records_bench::run(int argc, char** argv) {
    const std::string folder = argc > 1 ? argv[1] : BKN_DATA_DIR;
    std::string       error;
    if (!Rules::loadAll(rules(), folder, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    const Rules& data = rules();
    // Pinning comes before the first timing, so that all measurements below run under the same
    // restriction.
    bench::pinToCores(1);
    std::printf("Match records, one core; load %s\n", bench::loadAverageText().c_str());

    // Replay text.
    const MatchRecord record = bigRecord(data);
    std::string       text, streamText;
    const double      writeMs = bench::fastestMs(5, [&](int) { text = record.toText(); });
    // Both writers work from the same constant record. The ratio printed below divides the
    // stream's time by toText's, so a value above 1 means that toText is faster.
    const double      streamWriteMs = bench::fastestMs(5, [&](int) { streamText = streamWrite(record); });
    std::printf("replay text: %zu commands, %.1f MB\n", record.commands.size(), double(text.size()) / 1.0e6);
    std::printf("  toText           %8.1f MB/s   ostringstream writer %8.1f MB/s   (%.2fx)\n",
                mbPerSecond(text.size(), writeMs), mbPerSecond(streamText.size(), streamWriteMs),
                streamWriteMs / std::max(writeMs, 1e-9));

    MatchRecord parsed, streamParsed;
    bool        parsedOk = false, streamOk = false;
    const double parseMs = bench::fastestMs(5, [&](int) { parsedOk = parsed.parse(data, text, error); });
    const double streamReadMs = bench::fastestMs(5, [&](int) { streamOk = streamRead(data, text, streamParsed); });
    // Speeds of the readers are reported only after this check. parse must give a record that
    // writes the identical text again, while the stream reader is held to success and the right
    // number of commands.
    if (!parsedOk || !streamOk || parsed.commands.size() != record.commands.size() ||
        streamParsed.commands.size() != record.commands.size() || parsed.toText() != text) {
        std::fprintf(stderr, "the texts did not read back (%s)\n", error.c_str());
        return 1;
    }
    const double parseRatio = streamReadMs / std::max(parseMs, 1e-9);
    std::printf("  parse            %8.1f MB/s   istringstream reader %8.1f MB/s   (%.2fx, goal 2x: %s)\n",
                mbPerSecond(text.size(), parseMs), mbPerSecond(text.size(), streamReadMs), parseRatio,
                bench::goalText(parseRatio >= 2.0));
    // The memory a parse adds to a process that holds only the text: its peak resident set
    // beyond what was resident before, in a child of its own.
    parsed = MatchRecord{};
    streamParsed = MatchRecord{};
    double addedMiB = 0.0;
    const bool measured = bench::runInChildProcess(
        [&] {
            // The reset comes before the baseline is taken; otherwise a peak reached earlier could
            // be counted as the parse's own.
            bench::resetPeakResident();
            const double before = bench::residentMiB();
            // The record lives until the peak has been read. Using the peak and not the current
            // size also counts memory that parse needs only for a while.
            MatchRecord fresh;
            std::string message;
            // The result isn't checked here, because the same text and data already parsed
            // successfully above.
            fresh.parse(data, text, message);
            return bench::peakMiB() - before;
        },
        addedMiB);
    // MiB are turned into bytes before dividing: 60 MiB for a text of 30,000,000 bytes is
    // 62,914,560 / 30,000,000, about 2.1 times. The printed figure is converted to decimal
    // megabytes to match the text size above.
    const double peakRatio = addedMiB * 1048576.0 / double(std::max<size_t>(text.size(), 1));
    // A failed measurement costs only this line of output; the benchmark goes on.
    if (measured)
        std::printf("  parse's peak memory %.1f MB, %.2fx the text (goal under 3x: %s)\n", addedMiB * 1.048576,
                    peakRatio, bench::goalText(peakRatio < 3.0));
    else
        std::printf("  parse's peak memory: not measured (the child process failed)\n");

    // Summary JSON.
    MatchSpec spec;
    // Eight players match the eight seats that twoHours fills, so the summary covers all of them.
    spec.players = 8;
    spec.terrainCells = 128;
    auto world = std::make_unique<MatchWorld>(data);
    if (!stageMatchWorld(*world, spec)) {
        std::fprintf(stderr, "the generated ground could not be staged\n");
        return 1;
    }
    // The clock is set by hand and no tick is simulated. It equals the tick of the last sample in
    // twoHours, so the summary's length agrees with its statistics.
    world->tickCount = 120 * kStatsSampleTicks;
    const MatchStats stats = twoHours(data);
    MatchSummaryInfo info;
    info.installId = "0123456789abcdef";
    info.version = "0.22a";
    info.outcome = "won";
    std::string ours, theirs;
    const double oursMs = bench::fastestMs(7, [&](int) { ours = stats.toSummaryJson(*world, info); });
    const double theirsMs = bench::fastestMs(7, [&](int) { theirs = nlohmannSummary(stats, *world, info); });
    // Comparing parsed values ignores differences in spacing or number formatting but not in
    // content or key order. It runs before the ratio is printed, so a faster writer can't score by
    // leaving something out.
    if (nlohmann::ordered_json::parse(ours) != nlohmann::ordered_json::parse(theirs)) {
        std::fprintf(stderr, "the two summaries differ\n");
        return 1;
    }
    const double summaryRatio = theirsMs / std::max(oursMs, 1e-9);
    std::printf("summary of two hours, %.1f KB: toSummaryJson %.2f ms, nlohmann-json %.2f ms (%.2fx, goal 3x: %s)\n",
                double(ours.size()) / 1000.0, oursMs, theirsMs, summaryRatio, bench::goalText(summaryRatio >= 3.0));

    // Catch-up.
    return reportCatchUp(data) ? 0 : 1;
}
