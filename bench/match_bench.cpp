// A scripted match of eight seats in two teams on a generated 2048 m map with a
// river, two bridges, a railway with two stations, three towns and supply
// caches, playing a generated mission of 200 triggers whose When and Do lines
// take every condition kind and every action kind in turn, with attack waves.
// The seats start with their bases and a stress army each (a few hundred units
// a seat, in rows at the two ends of the map, sent across it); every 15 s the
// idle units of a seat are sent at the other side, every 30 s its factories get
// more to build. Prints ticks per second of the whole tick, of each phase and of
// the mission phase (from the hook before it to its own), the mission phase's
// share of the tick against its goal (under 5 %), and what the mission did.
//
// Then, on a second world of the same map with 10,000 units (a crowd of 2,000
// tanks packed 6 m apart among them), on one core:
//   - one stateDigest beside a plain byte-wise FNV-1a over the same bytes,
//     gathered once into one buffer by stateDigestBytes (goal: within 2x); the
//     two values must be equal;
//   - a Spawn of 2,000 tanks onto the crowd (spawnGroup) beside the same
//     placement written plainly, walking a list of every unit for every
//     candidate point (goal: the Spawn at least 10x the walk); both must place
//     the same points.
//     The spawned units are removed after each run, so every run starts from
//     the same world.
//
//   bkn_match_bench [--ticks N] [--army N] [--all-cores] [data folder]
//     --ticks N: ticks of the match (10,000: 333 s of play)
//     --army N:  stress army units per seat (300)
//   one core (pinned after the world build) unless --all-cores.
//
// Index:
// [SECTION] Arguments and phase timing
// [SECTION] The map
// [SECTION] The mission and the staging
// [SECTION] The seats' orders
// [SECTION] The match
// [SECTION] The digest
// [SECTION] The Spawn
// [SECTION] Main

#include "benches.h"
#include "bench_support.h"
#include "generated_mission.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/det_math.h"
#include "base/fnv.h"
#include "base/ini.h"
#include "base/numbers.h"
#include "data/building_def.h"
#include "data/rules.h"
#include "data/unit_def.h"
#include "defs/map_def.h"
#include "defs/mission_def.h"
#include "mission/mission_reader.h"
#include "sim/match_world.h"
#include "sim/mission_runtime.h"
#include "sim/state_digest.h"
#include "terrain/rivers.h"
#include "terrain/terrain.h"
#include "terrain/terrain_build.h"
#include "world/world_build.h"

namespace match_bench {

using namespace bkn;
using bench::MatchMissionPlaces;
using bench::MatchPlace;
using Clock = std::chrono::steady_clock;

constexpr int32_t  kSeats         = 8;
constexpr int32_t  kDefaultTicks  = 10000;  // 333 s of play
constexpr int32_t  kDefaultArmy   = 300;    // stress army units a seat
constexpr float    kRealTimeTicks = 30.0f;
constexpr double   kMissionGoal   = 0.05;   // the mission phase's most share of the whole tick
constexpr float    kMapSide       = 2048.0f;
constexpr float    kRiverZ        = 1024.0f;
constexpr uint32_t kMatchSeed     = 20250101u;
constexpr int32_t  kWorldUnits    = 10000;  // the digest's and the Spawn's world
constexpr int32_t  kCrowdUnits    = 2000;
constexpr int32_t  kCrowdColumns  = 45;
constexpr float    kCrowdSpacing  = 6.0f;   // metres: closer than two tanks may stand, so every point is taken
constexpr int32_t  kSpawnUnits    = 2000;
constexpr int      kDigestRuns    = 15;     // the fastest counts
constexpr int      kSpawnRuns     = 3;
constexpr int32_t  kSettleTicks   = 30;     // the digest world moves a second before it is measured

double secondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// ---------------------------------------------------------------------------
// [SECTION] Arguments and phase timing
// ---------------------------------------------------------------------------

struct BenchArgs {
    bool        oneCore = true;
    int32_t     ticks   = kDefaultTicks;
    int32_t     army    = kDefaultArmy;
    std::string folder  = BKN_DATA_DIR;
};

bool parseArgs(int argc, char** argv, BenchArgs& args) {
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (word == "--all-cores") {
            args.oneCore = false;
        } else if ((word == "--ticks" || word == "--army") && i + 1 < argc) {
            const int value = std::atoi(argv[++i]);
            if (value < 1) return false;
            (word == "--ticks" ? args.ticks : args.army) = value;
        } else if (word.rfind("--", 0) == 0) {
            return false;
        } else {
            args.folder = word;
        }
    }
    return true;
}

// The tick's hooks in their order; the computer players' hooks ("ai p1" ...) count as one.
const char* const kPhaseNames[] = {"start",    "computer players", "mission",     "commands", "economy",
                                   "movement", "visibility",       "turrets",     "projectiles", "deaths"};
constexpr size_t  kPhases       = std::size(kPhaseNames);
constexpr size_t  kMissionPhase = 2;

// Seconds from the call of the tick (or the hook before) to each hook, by the wall
// clock and in the process's CPU time.
class MatchPhaseClock final : public PhaseProfiler {
public:
    std::array<double, kPhases> seconds     = {};
    std::array<double, kPhases> cpuSeconds  = {};
    double                      lastMission = 0.0;  // of the latest tick

    void begin() { last_ = Clock::now(); lastCpu_ = bench::processCpuSeconds(); }
    void phase(const char* name) override {
        const Clock::time_point now = Clock::now();
        const double            cpu = bench::processCpuSeconds();
        const double            s   = std::chrono::duration<double>(now - last_).count();
        const size_t            i   = indexOf(name);
        if (i < kPhases) {
            seconds[i] += s;
            cpuSeconds[i] += cpu - lastCpu_;
        }
        if (i == kMissionPhase) lastMission = s;
        last_    = now;
        lastCpu_ = cpu;
    }

private:
    static size_t indexOf(const char* name) {
        if (std::strncmp(name, "ai ", 3) == 0) return 1;
        for (size_t i = 0; i < kPhases; ++i)
            if (std::strcmp(name, kPhaseNames[i]) == 0) return i;
        return kPhases;
    }

    Clock::time_point last_    = Clock::now();
    double            lastCpu_ = 0.0;
};

// ---------------------------------------------------------------------------
// [SECTION] The map
// ---------------------------------------------------------------------------

// Seats 0-3 on the south bank, 4-7 on the north bank, each row from west to east.
MatchPlace seatStart(int32_t seat) {
    const float xs[4] = {250.0f, 780.0f, 1270.0f, 1800.0f};
    return {xs[seat % 4], seat < 4 ? 250.0f : 1800.0f};
}

// The river's middle line wanders 60 m either way of the map's middle.
float riverZAt(float x) {
    const int32_t i = std::clamp(static_cast<int32_t>(x / 256.0f), 0, 7);
    const auto    z = [](int32_t k) { return kRiverZ + 60.0f * static_cast<float>((k % 4) - 1.5f); };
    const float   t = (x - 256.0f * static_cast<float>(i)) / 256.0f;
    return z(i) + (z(i + 1) - z(i)) * t;
}

constexpr float kRoadWestX = 600.0f, kRoadEastX = 1450.0f;  // the roads over the river
constexpr float kRailZ     = 760.0f;                        // the railway, on the south bank

MatchMissionPlaces missionPlaces() {
    MatchMissionPlaces at;
    at.map = "MatchBench";
    for (int32_t seat = 0; seat < kSeats; ++seat) at.starts[static_cast<size_t>(seat)] = seatStart(seat);
    at.fronts   = {MatchPlace{kMapSide * 0.5f, 150.0f}, MatchPlace{kMapSide * 0.5f, kMapSide - 150.0f}};
    at.bridges  = {MatchPlace{kRoadWestX, riverZAt(kRoadWestX)}, MatchPlace{kRoadEastX, riverZAt(kRoadEastX)}};
    at.stations = {MatchPlace{520.0f, kRailZ + 16.0f}, MatchPlace{1530.0f, kRailZ + 16.0f}};
    at.waveFrom = {MatchPlace{1024.0f, 2000.0f}, MatchPlace{2000.0f, 1500.0f}, MatchPlace{48.0f, 1500.0f}};
    at.towns     = {"Millford", "north ridge", "Eastwick"};  // the second in other letters: Holds ignores case
    at.townSeats = {1, 4, 7};
    at.ford     = {1024.0f, riverZAt(1024.0f) + 120.0f};
    at.airfield = {420.0f, 560.0f};
    at.silo     = {120.0f, 470.0f};
    at.refuge   = {1990.0f, 70.0f};
    at.shore    = {300.0f, riverZAt(300.0f) - 30.0f};
    at.fields   = {1024.0f, 600.0f};
    return at;
}

// 2048 m of gentle generated ground with the river across the middle, two country roads
// over it, a double railway with two stations on the south bank, three towns, a
// supply cache by every start and four sentries of seat 0 whose tag the mission
// knows (and one whose tag differs in letter case).
MapDef matchMap(const MatchMissionPlaces& at) {
    MapDef map;
    map.id         = at.map;
    map.name       = "Generated 2048 m";
    map.seed       = 77031u;
    map.widthCells = 1024;
    map.players    = kSeats;
    map.border     = true;
    for (int32_t seat = 0; seat < kSeats; ++seat) {
        const MatchPlace s = at.starts[static_cast<size_t>(seat)];
        map.starts.push_back({s.x, s.z});
        const float ahead = seat < 4 ? 1.0f : -1.0f;
        map.caches.push_back({s.x + 60.0f, s.z + 80.0f * ahead, 60000});
    }

    RiverDef river;
    river.width = 24.0f;
    for (int32_t i = 0; i <= 8; ++i) {
        const float x = 256.0f * static_cast<float>(i);
        river.points.push_back({x, 3.0f - 0.1f * static_cast<float>(i), riverZAt(x)});
    }
    // Gentle rolling ground, so that a mission's structures find room near their areas.
    const int32_t columns = map.gridColumns(), rows = map.gridRows();
    map.heights.resize(static_cast<size_t>(columns) * static_cast<size_t>(rows));
    for (int32_t row = 0; row < rows; ++row)
        for (int32_t col = 0; col < columns; ++col) {
            const float x = 2.0f * static_cast<float>(col), z = 2.0f * static_cast<float>(row);
            map.heights[static_cast<size_t>(row) * static_cast<size_t>(columns) + static_cast<size_t>(col)] =
                5.0f + 1.0f * std::sin(x / 97.0f) * std::cos(z / 131.0f) + std::sin((x + z) / 211.0f);
        }
    Terrain ground;
    buildTerrainFromMap(ground, map);
    carveRiverChannel(ground, river, 2.5f, 8.0f);
    map.rivers.push_back(river);

    // A map with starts keeps its roads as drawn, so they are carved here, as the
    // editor does: where a road crosses the river it gets a raised span, a bridge.
    const auto road = [](RoadKind kind, std::vector<MapPoint> points) {
        RoadPath r;
        r.kind   = kind;
        r.points = std::move(points);
        return r;
    };
    map.roadPaths.push_back(road(RoadKind::Country, {{kRoadWestX, 40.0f}, {kRoadWestX, 2008.0f}}));
    map.roadPaths.push_back(road(RoadKind::Country, {{kRoadEastX, 40.0f}, {kRoadEastX, 2008.0f}}));
    map.roadPaths.push_back(road(RoadKind::RailDouble, {{40.0f, kRailZ}, {2008.0f, kRailZ}}));
    ground.rebuildWaterLevels(map.rivers, map.lakes);
    for (RoadPath& r : map.roadPaths) ground.carveRoad(r, true);
    map.heights = ground.heights;
    map.stations.push_back({.name = "Westhalt", .x = at.stations[0].x, .z = at.stations[0].z});
    map.stations.push_back({.name = "Easthalt", .x = at.stations[1].x, .z = at.stations[1].z});
    // Each town 150 m ahead of a start, so that the seat's start units stand in it.
    for (size_t t = 0; t < at.towns.size(); ++t) {
        const MatchPlace s = at.starts[static_cast<size_t>(at.townSeats[t])];
        const char* const names[3] = {"Millford", "North Ridge", "Eastwick"};
        const float       ahead    = s.z < kRiverZ ? 150.0f : -150.0f;
        map.towns.push_back({.name = names[t], .x = s.x, .z = s.z + ahead, .radius = 150.0f, .income = 150});
    }
    for (int32_t k = 0; k < 5; ++k)
        map.units.push_back({.player = 0, .id = "RifleInfantry", .x = 330.0f + 6.0f * static_cast<float>(k),
                             .z = 420.0f, .tag = k < 4 ? "Sentry" : "SENTRY"});
    return map;
}

// ---------------------------------------------------------------------------
// [SECTION] The mission and the staging
// ---------------------------------------------------------------------------

bool readMission(const Rules& data, const std::string& text, const std::string& map, MissionDef& mission,
                 std::string& error) {
    std::istringstream      in(text);
    std::vector<IniSection> sections;
    if (!parseIni(in, "generated match mission", sections, error)) return false;
    return readMissionDoc(data, sections, mission, error, map);
}

const char* const kConditionNames[19] = {"Time",   "After",   "Inside",  "Empty",  "Dead",     "Built", "Has",
                                         "Defeated", "Holds", "Done",   "Failed",  "Money",    "TrainIn", "Departed",
                                         "Aboard", "Earned",  "BridgeDown", "Wave", "Using"};
const char* const kActionNames[41] = {
    "Spawn",  "Build",    "Move",      "AttackMove", "Message",   "Show",   "Complete", "Fail",    "Win",
    "Lose",   "Money",    "Ping",      "Enable",     "Disable",   "StartAI", "Camera",  "Train",   "Barrage",
    "Timer",  "Track",    "Untrack",   "Convoy",     "Reveal",    "Conceal", "Flare",   "Unflare", "Mark",
    "Unmark", "Reinforce", "Produce",  "Construct",  "Attack",    "Patrol",  "Guard",   "Escort",  "Hold",
    "BlowBridge", "RebuildBridge", "Allow", "Launch", "Drain"};

// Which of the 19 condition kinds and 41 action kinds the mission's lines use.
void countKinds(const MissionDef& mission, int32_t& conditions, int32_t& actions) {
    std::array<bool, 19> c = {};
    std::array<bool, 41> a = {};
    const auto           act = [&](const MissionAction& x) { a[static_cast<size_t>(x.kind) % a.size()] = true; };
    for (const MissionAction& x : mission.startActions) act(x);
    for (const MissionTrigger& t : mission.triggers) {
        for (const MissionCondition& x : t.conditions) c[static_cast<size_t>(x.kind) % c.size()] = true;
        for (const MissionAction& x : t.actions) act(x);
    }
    conditions = static_cast<int32_t>(std::count(c.begin(), c.end(), true));
    actions    = static_cast<int32_t>(std::count(a.begin(), a.end(), true));
}

// The match set-up staged as a match start does: seats from the set-up, the
// world built from the map, start bases for the seats whose Player line has a
// base, money and computer players, then the mission's runtime.
void stageMatch(MatchWorld& world, const MapDef& map, const MissionDef& mission, const MatchSpec& spec) {
    const Rules& data = world.rules;
    for (SeatState& seat : world.seats) seat = SeatState{};
    world.playerCount         = std::clamp(spec.players, 2, kSeats);
    world.fogEnabled          = spec.fog;
    world.superweaponsAllowed = spec.superweapons;
    for (int32_t i = 0; i < world.playerCount; ++i) {
        const SeatSpec& s = spec.seats[static_cast<size_t>(i)];
        world.seats[static_cast<size_t>(i)].faction = s.faction.empty() ? nullptr : data.findFaction(s.faction);
        world.seats[static_cast<size_t>(i)].team    = s.team;
    }
    for (int32_t i = 0; i < kSeats; ++i)
        world.seatStart[static_cast<size_t>(i)] = i < world.playerCount ? spec.seats[static_cast<size_t>(i)].start : -1;
    buildMatchWorld(world, map.seed, false, map.widthCells, &map);

    uint32_t mask = 0xFFFFFFFFu;
    for (size_t k = 0; k < mission.players.size() && k < 32; ++k)
        if (!mission.players[k].base) mask &= ~(1u << k);
    world.placeStartBases(mask);
    for (int32_t i = 0; i < world.playerCount; ++i) {
        const SeatSpec& s    = spec.seats[static_cast<size_t>(i)];
        SeatState&      seat = world.seats[static_cast<size_t>(i)];
        seat.incomeScale     = s.income;
        if (s.startMoney >= 0) seat.money = s.startMoney;
        if (s.ai)
            world.computerPlayers.emplace_back(i, s.aiDelay, aiSeedForSeat(spec.aiSeed, i), s.difficulty, s.persona);
    }
    startMissionRuntime(world, mission, spec);
}

// ---------------------------------------------------------------------------
// [SECTION] The seats' orders
// ---------------------------------------------------------------------------

constexpr uint64_t kSendPeriod  = 450;  // idle units go at the other side
constexpr uint64_t kQueuePeriod = 900;  // the factories get more to build
constexpr size_t   kMostSent    = 150;  // units in one order

struct SeatOrders {
    const UnitDef* tank[2]   = {};  // by faction: even seats the first
    const UnitDef* infantry  = nullptr;
    int64_t        sent      = 0;  // orders given
    int64_t        queued    = 0;
};

// The other side's front line.
glm::vec2 enemyFront(int32_t seat, const MatchMissionPlaces& at) {
    const MatchPlace p = at.fronts[seat < 4 ? 1 : 0];
    return {p.x, p.z};
}

// The seat's units that stand idle and belong to no mission group: armies sent
// off earlier that won their fight, and what the factories made.
void sendIdleUnits(MatchWorld& world, int32_t seat, glm::vec2 target, SeatOrders& orders) {
    Registry& r = world.registry;
    Command   c = missionCommand(CommandKind::AttackMove, seat);
    c.point     = target;
    r.view<Unit, Owner, Health>().each([&](Entity e, Unit& u, Owner& o, Health& h) {
        if (o.seat != seat || h.hp <= 0.0f || !u.def || c.units.size() >= kMostSent) return;
        if (u.def->HarvestLoad > 0 || u.def->Builder || u.def->Jet) return;
        if (r.anyOf<MoveOrder, AttackOrder, Immobile, ConvoyRun, ScriptTag>(e)) return;
        c.units.push_back(e);
    });
    if (c.units.empty()) return;
    std::sort(c.units.begin(), c.units.end());
    world.pendingCommands.push_back(std::move(c));
    ++orders.sent;
}

void giveOrders(MatchWorld& world, const MatchMissionPlaces& at, SeatOrders& orders) {
    const uint64_t next = world.tickCount + 1;
    for (int32_t seat = 0; seat < kSeats; ++seat) {
        const uint64_t offset = static_cast<uint64_t>(seat);
        if ((next + offset * 37) % kSendPeriod == 0) sendIdleUnits(world, seat, enemyFront(seat, at), orders);
        if ((next + offset * 53) % kQueuePeriod == 0) {
            for (const UnitDef* def : {orders.tank[seat % 2], orders.tank[seat % 2], orders.infantry}) {
                Command c = missionCommand(CommandKind::QueueUnit, seat);
                c.unit    = def;
                world.pendingCommands.push_back(std::move(c));
                ++orders.queued;
            }
        }
    }
}

// Seat 0's missile silo starts nine tenths charged, so that the mission's
// Launch lines find it ready within the match.
void chargeSilos(MatchWorld& world) {
    world.registry.view<SuperCharge, Building, Owner>().each([&](Entity, SuperCharge& c, Building& b, Owner& o) {
        if (o.seat == 0 && b.def && b.def->Superweapon) c.charge = b.def->Superweapon->ChargeTime * 0.9f;
    });
}

// ---------------------------------------------------------------------------
// [SECTION] The match
// ---------------------------------------------------------------------------

struct MatchCensus {
    int64_t units = 0, structures = 0, tagged = 0, aboard = 0;
};

MatchCensus census(MatchWorld& world) {
    MatchCensus c;
    Registry&   r = world.registry;
    r.view<Unit>().each([&](Entity, Unit&) { ++c.units; });
    r.view<Building, Owner>().each([&](Entity, Building&, Owner&) { ++c.structures; });
    r.view<ScriptTag>().each([&](Entity, ScriptTag&) { ++c.tagged; });
    r.view<Cargo>().each([&](Entity, Cargo& cargo) { c.aboard += static_cast<int64_t>(cargo.items.size()); });
    return c;
}

struct MatchTally {
    int64_t  messages = 0, objectives = 0, waves = 0, deaths = 0, made = 0, superweapons = 0, bridgesDown = 0;
    uint64_t overTick = 0;  // the tick the mission ended in; 0 still running
};

struct MatchTimes {
    std::array<double, kPhases> phases          = {};
    std::array<double, kPhases> phasesCpu       = {};  // the same in the process's CPU time
    double                      whole           = 0.0;
    double                      wholeCpu        = 0.0;
    double                      firstMission    = 0.0;  // the Start actions
    double                      slowestMission  = 0.0;  // after the first tick
    uint64_t                    slowestTick     = 0;
    int32_t                     ticks           = 0;
};

MatchTimes playMatch(MatchWorld& world, const MatchMissionPlaces& at, SeatOrders& orders, MatchTally& tally,
                     int32_t ticks) {
    MatchTimes      times;
    MatchPhaseClock clock;
    world.profiler  = &clock;
    const int32_t   report = std::max(1, ticks / 10);
    const Clock::time_point start = Clock::now();
    for (int32_t t = 0; t < ticks; ++t) {
        giveOrders(world, at, orders);
        const bench::ClockReading t0;
        clock.begin();
        world.tick(kTickSeconds);
        const bench::WallAndCpu tick = bench::WallAndCpu{}.addSince(t0);
        times.whole += tick.wall;
        times.wholeCpu += tick.cpu;
        if (world.tickCount == 1) {
            times.firstMission = clock.lastMission;
        } else if (clock.lastMission > times.slowestMission) {
            times.slowestMission = clock.lastMission;
            times.slowestTick    = world.tickCount;
        }
        if (world.tickCount == 1) chargeSilos(world);
        for (const MatchEvent& e : world.events) {
            tally.messages += e.kind == EventMissionMessage;
            tally.objectives += e.kind == EventObjectiveChanged;
            tally.waves += e.kind == EventWave;
            tally.deaths += e.kind == EventDeath;
            tally.made += e.kind == EventUnitReady;
            tally.superweapons += e.kind == EventSuperweaponLaunched;
            tally.bridgesDown += e.kind == EventBridgeDown;
            if (e.kind == EventMissionOver && tally.overTick == 0) tally.overTick = world.tickCount;
        }
        world.events.clear();
        if ((t + 1) % report == 0 || t + 1 == ticks) {
            const MatchCensus      c  = census(world);
            const MissionRuntime&  mr = world.missionRuntime;
            const int64_t          fired = std::count_if(mr.triggerStates.begin(), mr.triggerStates.end(),
                                                         [](const TriggerState& s) { return s.fired > 0; });
            std::printf("  tick %6llu  %7.1f s  %6lld units  mission clock %6.1f s, %3lld triggers fired, wave %d, "
                        "%zu messages; %.3f ms a tick so far, mission %.3f ms\n",
                        static_cast<unsigned long long>(world.tickCount), secondsSince(start),
                        static_cast<long long>(c.units), static_cast<double>(mr.clock), static_cast<long long>(fired),
                        mr.wave, mr.messages.size(), times.whole * 1e3 / (t + 1),
                        clock.seconds[kMissionPhase] * 1e3 / (t + 1));
            std::fflush(stdout);
        }
    }
    world.profiler = nullptr;
    times.phases    = clock.seconds;
    times.phasesCpu = clock.cpuSeconds;
    times.ticks     = ticks;
    return times;
}

void printMatch(const MatchWorld& world, const MatchTimes& times, const MatchTally& tally, const SeatOrders& orders,
                const MatchCensus& end) {
    const double perTick = 1.0 / std::max(times.ticks, 1);
    std::printf("\nTick phases: ms per tick by the wall clock and in the process's CPU time, ticks per second, times "
                "real time (%.0f ticks a second) and share of the whole tick by the wall clock; load %s\n",
                kRealTimeTicks, bench::loadAverageText().c_str());
    std::printf("%-17s %10s %10s %12s %12s %8s\n", "phase", "ms/tick", "cpu ms", "ticks/s", "x real time", "share");
    const auto row = [&](const char* name, double s, double cpu) {
        if (s <= 0.0) {  // the computer players' hooks while their tick does nothing yet
            std::printf("%-17s %10.4f %10.4f %12s %12s %7.2f%%\n", name, 0.0, 0.0, "-", "-", 0.0);
            return;
        }
        std::printf("%-17s %10.4f %10.4f %12.0f %12.1f %7.2f%%\n", name, s * 1e3 * perTick, cpu * 1e3 * perTick,
                    times.ticks / s, times.ticks / s / kRealTimeTicks, 100.0 * s / std::max(times.whole, 1e-12));
    };
    for (size_t i = 0; i < kPhases; ++i) row(kPhaseNames[i], times.phases[i], times.phasesCpu[i]);
    row("whole tick", times.whole, times.wholeCpu);

    const double mission = times.phases[kMissionPhase];
    const double share   = mission / std::max(times.whole, 1e-12);
    std::printf("\nMission phase: %.4f ms per tick, %.0f ticks per second, %.2f %% of the whole tick (%.4f ms, %.0f "
                "ticks per second)   goal: under %.0f %% of the tick: %s\n",
                mission * 1e3 * perTick, times.ticks / std::max(mission, 1e-12), share * 100.0,
                times.whole * 1e3 * perTick, times.ticks / std::max(times.whole, 1e-12), kMissionGoal * 100.0,
                bench::goalText(share < kMissionGoal));
    const double later = (mission - times.firstMission) / std::max(times.ticks - 1, 1);
    std::printf("The first mission phase (the Start actions) %.3f ms; the later ones %.4f ms per tick, the slowest "
                "%.3f ms (tick %llu); the mission phase is %.2f %% of the %.1f ms a tick has in real time\n",
                times.firstMission * 1e3, later * 1e3, times.slowestMission * 1e3,
                static_cast<unsigned long long>(times.slowestTick),
                mission * 1e3 * perTick / (1000.0 / kRealTimeTicks) * 100.0, 1000.0 / kRealTimeTicks);

    const MissionRuntime& mr = world.missionRuntime;
    int64_t fired = 0, firings = 0, given = 0;
    for (const TriggerState& s : mr.triggerStates) {
        fired += s.fired > 0;
        firings += s.fired;
    }
    for (const int32_t n : mr.tagCounts) given += n;
    // The kinds that took effect: the Start actions, and the lines of every trigger that fired.
    std::array<bool, 19> passed = {};
    std::array<bool, 41> ran    = {};
    if (mr.started)
        for (const MissionAction& a : mr.mission->startActions) ran[static_cast<size_t>(a.kind) % ran.size()] = true;
    for (size_t i = 0; i < mr.triggerStates.size() && i < mr.mission->triggers.size(); ++i) {
        if (mr.triggerStates[i].fired <= 0) continue;
        for (const MissionCondition& c : mr.mission->triggers[i].conditions)
            passed[static_cast<size_t>(c.kind) % passed.size()] = true;
        for (const MissionAction& a : mr.mission->triggers[i].actions)
            ran[static_cast<size_t>(a.kind) % ran.size()] = true;
    }
    const auto listMissing = [](const auto& seen, const char* const* names) {
        std::string text;
        for (size_t k = 0; k < seen.size(); ++k)
            if (!seen[k]) text += std::string(text.empty() ? "" : ", ") + names[k];
        return text.empty() ? std::string("none") : text;
    };
    std::array<int32_t, 4> objectives = {};
    for (const ObjectiveState s : mr.objectiveStates) ++objectives[static_cast<size_t>(s) % 4];
    std::printf("\nThe mission: %lld of %zu triggers fired, %lld firings; %zu messages, %lld objective changes "
                "(hidden %d, shown %d, done %d, failed %d); %d waves; %d barrages; %lld units given a tag; %s",
                static_cast<long long>(fired), mr.triggerStates.size(), static_cast<long long>(firings),
                mr.messages.size(), static_cast<long long>(tally.objectives), objectives[0], objectives[1],
                objectives[2], objectives[3], mr.wave, mr.barrageCount, static_cast<long long>(given),
                mr.outcome == 1 ? "won" : mr.outcome == 2 ? "LOST" : "still running");
    if (tally.overTick != 0) std::printf(" in tick %llu", static_cast<unsigned long long>(tally.overTick));
    std::printf("\nCondition kinds in triggers that fired: %d of 19 (not: %s); action kinds run: %d of 41 (not: %s)",
                static_cast<int>(std::count(passed.begin(), passed.end(), true)),
                listMissing(passed, kConditionNames).c_str(),
                static_cast<int>(std::count(ran.begin(), ran.end(), true)), listMissing(ran, kActionNames).c_str());
    std::printf("\nThe match: %lld deaths, %lld units made by factories, %lld superweapon launches, %lld bridges down, "
                "%zu computer players, %lld orders and %lld queued units from the script; at the end %lld units "
                "(%lld tagged), %lld structures, %lld riding\n",
                static_cast<long long>(tally.deaths), static_cast<long long>(tally.made),
                static_cast<long long>(tally.superweapons), static_cast<long long>(tally.bridgesDown),
                world.computerPlayers.size(), static_cast<long long>(orders.sent),
                static_cast<long long>(orders.queued), static_cast<long long>(end.units),
                static_cast<long long>(end.tagged), static_cast<long long>(end.structures),
                static_cast<long long>(end.aboard));
    std::printf("Towns at the end:");
    for (const Town& town : world.towns) std::printf(" %s held by %d;", town.name.c_str(), town.owner);
    std::printf(" %zu trains\n", world.trains.size());
}

// ---------------------------------------------------------------------------
// [SECTION] The digest
// ---------------------------------------------------------------------------

// Tanks, soldiers, carriers, scout cars and gunships of all seats on a grid over
// the map round the crowd, then the crowd: count units in all.
bool fillWorld(MatchWorld& world, const Rules& data, glm::vec2 crowd, int32_t count) {
    const char* const           ids[] = {"T72B", "RifleInfantry", "M1A2", "BMP2", "ScoutCar", "RifleInfantry",
                                         "Gunship"};
    std::vector<const UnitDef*> defs;
    for (const char* id : ids) defs.push_back(data.findUnit(id));
    const UnitDef* tank = data.findUnit("T72B");
    if (std::find(defs.begin(), defs.end(), nullptr) != defs.end() || !tank) return false;

    int32_t have = 0;
    world.registry.view<Unit>().each([&](Entity, Unit&) { ++have; });
    const int32_t grid = count - kCrowdUnits - have;
    const float   half = 0.5f * kCrowdSpacing * static_cast<float>(kCrowdColumns) + 20.0f;
    // A side of the grid with room for the crowd's square left out.
    int32_t side = static_cast<int32_t>(std::ceil(std::sqrt(static_cast<double>(std::max(grid, 1)) * 1.05)));
    const float spacing = (kMapSide - 80.0f) / static_cast<float>(side);
    int32_t     placed  = 0;
    for (int32_t k = 0; placed < grid && k < side * side * 2; ++k) {
        const int32_t   col = k % side, row = (k / side) % side;
        const glm::vec2 at(40.0f + spacing * (static_cast<float>(col) + 0.5f),
                           40.0f + spacing * (static_cast<float>(row) + 0.5f));
        if (std::fabs(at.x - crowd.x) < half && std::fabs(at.y - crowd.y) < half) continue;
        const UnitDef&  def  = *defs[static_cast<size_t>(k) % defs.size()];
        const glm::vec2 spot = def.Air ? at : world.navGrid.nearestPassable(at, def.moveClass());
        world.createUnit(def, (col + row) % kSeats, spot, 0.0f);
        ++placed;
    }
    for (int32_t k = 0; k < kCrowdUnits; ++k) {
        const int32_t   col = k % kCrowdColumns - kCrowdColumns / 2, row = k / kCrowdColumns - kCrowdColumns / 2;
        const glm::vec2 at  = crowd + kCrowdSpacing * glm::vec2(static_cast<float>(col), static_cast<float>(row));
        world.createUnit(*tank, 3, world.navGrid.nearestPassable(at, tank->moveClass()), 0.0f);
    }
    return placed == grid;
}

// Every fourth unit outside the crowd is sent to the far side of the map, so
// that moves, routes, formations and turrets hold state when the digest is taken.
void sendQuarter(MatchWorld& world, glm::vec2 crowd) {
    std::array<Command, kSeats> orders;
    for (int32_t seat = 0; seat < kSeats; ++seat) {
        orders[static_cast<size_t>(seat)]       = missionCommand(CommandKind::AttackMove, seat);
        orders[static_cast<size_t>(seat)].point = glm::vec2(kMapSide * (seat % 2 == 0 ? 0.25f : 0.75f),
                                                            seat < 4 ? kMapSide - 200.0f : 200.0f);
    }
    int32_t n = 0;
    world.registry.view<Unit, Owner, Transform>().each([&](Entity e, Unit&, Owner& o, Transform& t) {
        if (n++ % 4 != 0 || o.seat < 0 || o.seat >= kSeats) return;
        if (std::fabs(t.x - crowd.x) < 200.0f && std::fabs(t.z - crowd.y) < 200.0f) return;
        orders[static_cast<size_t>(o.seat)].units.push_back(e);
    });
    for (Command& c : orders) {
        std::sort(c.units.begin(), c.units.end());
        if (!c.units.empty()) world.pendingCommands.push_back(std::move(c));
    }
}

uint64_t plainFnv(const std::vector<uint8_t>& bytes) {
    uint64_t h = kHashStart;
    for (const uint8_t b : bytes) h = (h ^ b) * kFnvPrime;
    return h;
}

struct DigestTimes {
    double   ms = 0.0, plainMs = 0.0, gatherMs = 0.0;
    size_t   bytes  = 0;
    uint64_t digest = 0, plain = 0;
};

// Runs in turn, so that both meet the same state of the caches and the core.
DigestTimes timeDigest(const MatchWorld& world) {
    DigestTimes          r;
    std::vector<uint8_t> bytes;
    r.gatherMs = bench::fastestMs(1, [&](int) { stateDigestBytes(world, bytes); });
    r.bytes    = bytes.size();
    r.ms       = 1e30;
    r.plainMs  = 1e30;
    for (int run = 0; run < kDigestRuns; ++run) {
        r.ms      = std::min(r.ms, bench::fastestMs(1, [&](int) { r.digest = stateDigest(world); }));
        r.plainMs = std::min(r.plainMs, bench::fastestMs(1, [&](int) { r.plain = plainFnv(bytes); }));
    }
    return r;
}

// ---------------------------------------------------------------------------
// [SECTION] The Spawn
// ---------------------------------------------------------------------------

// Spawn's block and free-spot search written plainly: the units of the group's
// Air flag gathered once into a list (the group's own joining it as they are
// made), and every candidate point tested by a walk over the whole list that
// stops at the first unit standing too close.
// `searched` counts the units whose slot point was taken and `tried` the candidate points tested.
std::vector<Entity> plainSpawn(MatchWorld& world, const UnitDef& d, int32_t seat, int32_t n, glm::vec2 centre,
                               float facing, int64_t& searched, int64_t& tried) {
    struct Body {
        float x = 0.0f, z = 0.0f, radius = 0.0f;
    };
    std::vector<Body> bodies;
    Registry&         registry = world.registry;
    registry.view<Transform, Unit>().each([&](Entity, const Transform& t, const Unit& u) {
        if (u.def && u.def->Air == d.Air) bodies.push_back({t.x, t.z, u.def->Radius});
    });
    const auto taken = [&](glm::vec2 p) {
        ++tried;
        for (const Body& b : bodies) {
            const float reach = (d.Radius + b.radius) * 1.3f + 0.5f;
            const float dx = b.x - p.x, dz = b.z - p.y;
            if (dx * dx + dz * dz < reach * reach) return true;
        }
        return false;
    };

    std::vector<Entity> made;
    const float         s = d.Infantry ? 2.5f : std::max(d.Length, d.Width) + 3.0f;
    int32_t             c = 1;
    while (static_cast<int64_t>(c) * c < n) ++c;
    const float cosB = detCos(facing), sinB = detSin(facing);
    for (int32_t k = 0; k < n; ++k) {
        const float     across = (static_cast<float>(k % c) - static_cast<float>(c - 1) * 0.5f) * s;
        const float     back   = (static_cast<float>(k / c) - static_cast<float>((n - 1) / c) * 0.5f) * s;
        const glm::vec2 p0     = world.terrain.clampToMap(centre.x + across * cosB - back * sinB,
                                                          centre.y - across * sinB - back * cosB, 4.0f);
        glm::vec2       point  = p0;
        if (taken(p0)) {
            ++searched;
            bool found = false;
            for (int32_t ring = 1; ring < 12 && !found; ++ring) {
                const float radius = static_cast<float>(ring) * s;
                for (int32_t i = 0;; ++i) {
                    const float angle = static_cast<float>(i) * (s / radius);
                    if (!(angle < kTwoPi)) break;
                    point = glm::vec2(p0.x + radius * detCos(angle), p0.y + radius * detSin(angle));
                    if (!taken(point)) {
                        found = true;
                        break;
                    }
                }
            }
        }
        if (!d.Air) point = world.navGrid.nearestPassable(point, d.moveClass());
        const Entity     e = world.createUnit(d, seat, point, facing);
        const Transform& t = registry.get<Transform>(e);
        bodies.push_back({t.x, t.z, d.Radius});
        made.push_back(e);
    }
    return made;
}

struct SpawnTimes {
    double ms = 1e30, plainMs = 1e30;
    bool    same = true;
    int32_t made = 0;
    int64_t searched = 0, tried = 0;  // of the plain walk's first run
};

std::vector<glm::vec2> pointsOf(const Registry& registry, const std::vector<Entity>& units) {
    std::vector<glm::vec2> points;
    for (const Entity e : units) {
        const Transform& t = registry.get<Transform>(e);
        points.push_back({t.x, t.z});
    }
    return points;
}

// Removes what a run made, the newest first, so that every pool is as it was.
void removeUnits(Registry& registry, std::vector<Entity>& units) {
    for (auto e = units.rbegin(); e != units.rend(); ++e) registry.destroy(*e);
    units.clear();
}

SpawnTimes timeSpawn(MatchWorld& world, const UnitDef& tank, glm::vec2 crowd) {
    SpawnTimes    r;
    MissionAction spawn;
    spawn.kind   = ActionKind::Spawn;
    spawn.player = 3;
    spawn.unit   = &tank;
    spawn.count  = kSpawnUnits;
    std::vector<glm::vec2> reference;
    for (int run = 0; run < kSpawnRuns; ++run) {
        std::vector<Entity> made;
        r.ms = std::min(r.ms, bench::fastestMs(1, [&](int) { made = spawnGroup(world, spawn, crowd, 0.0f); }));
        const std::vector<glm::vec2> points = pointsOf(world.registry, made);
        removeUnits(world.registry, made);
        int64_t searched = 0, tried = 0;
        r.plainMs = std::min(r.plainMs, bench::fastestMs(1, [&](int) {
                                 made = plainSpawn(world, tank, spawn.player, kSpawnUnits, crowd, 0.0f, searched,
                                                   tried);
                             }));
        if (run == 0) {
            r.searched = searched;
            r.tried    = tried;
        }
        const std::vector<glm::vec2> plain = pointsOf(world.registry, made);
        removeUnits(world.registry, made);
        if (run == 0) reference = points;
        r.same = r.same && points == reference && plain == reference;
        r.made = static_cast<int32_t>(points.size());
        std::printf("  run %d: spawnGroup %.2f ms, plain walk %.1f ms\n", run + 1, r.ms, r.plainMs);
        std::fflush(stdout);
    }
    return r;
}

}  // namespace match_bench

// ---------------------------------------------------------------------------
// [SECTION] Main
// ---------------------------------------------------------------------------

int match_bench::run(int argc, char** argv) {
    BenchArgs args;
    if (!parseArgs(argc, argv, args)) {
        std::fprintf(stderr, "usage: bkn_match_bench [--ticks N] [--army N] [--all-cores] [data folder]\n");
        return 2;
    }
    std::string error;
    if (!Rules::loadAll(rules(), args.folder, error)) {
        std::fprintf(stderr, "Match bench: %s\n", error.c_str());
        return 1;
    }
    const Rules&             data    = rules();
    const MatchMissionPlaces places  = missionPlaces();
    const float              seconds = static_cast<float>(args.ticks) / kRealTimeTicks;
    MissionDef               mission;
    if (!readMission(data, bench::generatedMatchMission(places, seconds), places.map, mission, error)) {
        std::fprintf(stderr, "Match bench: the generated mission does not read: %s\n", error.c_str());
        return 1;
    }
    SeatOrders orders;
    orders.tank[0]  = data.findUnit("M1A2");
    orders.tank[1]  = data.findUnit("T72B");
    orders.infantry = data.findUnit("RifleInfantry");
    if (!orders.tank[0] || !orders.tank[1] || !orders.infantry) {
        std::fprintf(stderr, "Match bench: no M1A2, T72B or RifleInfantry\n");
        return 1;
    }
    int32_t conditionKinds = 0, actionKinds = 0;
    countKinds(mission, conditionKinds, actionKinds);

    const MapDef            map   = matchMap(places);
    const MatchSpec         spec  = missionMatchSetup(data, mission, kMatchSeed);
    const Clock::time_point built = Clock::now();
    auto                    world = std::make_unique<MatchWorld>(data);
    stageMatch(*world, map, mission, spec);
    world->stageStressArmies(args.army);
    const double       buildSeconds = secondsSince(built);
    const MatchCensus  start        = census(*world);
    const BridgeState* bridges      = world->registry.ctx().find<BridgeState>();
    if (args.oneCore) bench::pinToCores(1);

    std::printf("Match bench: the generated 2048 m map built and %d seats staged in %.1f s: %lld units, %lld "
                "structures, %zu towns, %zu bridges, %zu rail lines, %zu stations; the mission: %zu triggers, %zu "
                "areas, %zu tags, %d of 19 condition kinds and %d of 41 action kinds, waves from %zu areas; %d ticks "
                "(%.0f s of play) on %s (load %s)\n",
                world->playerCount, buildSeconds, static_cast<long long>(start.units),
                static_cast<long long>(start.structures), world->towns.size(), bridges ? bridges->bridges.size() : 0,
                world->railLines.size(), world->stations.size(), mission.triggers.size(), mission.areas.size(),
                mission.tags.size(), conditionKinds, actionKinds, mission.waves.fromAreas.size(), args.ticks,
                seconds, args.oneCore ? "one core" : "every core", bench::loadAverageText().c_str());
    std::fflush(stdout);

    MatchTally       tally;
    const MatchTimes times = playMatch(*world, places, orders, tally, args.ticks);
    printMatch(*world, times, tally, orders, census(*world));
    int failures = times.phases[kMissionPhase] < kMissionGoal * times.whole ? 0 : 1;
    failures += conditionKinds == 19 && actionKinds == 41 ? 0 : 1;
    world.reset();

    // The second world: the same map and mission, 10,000 units of allied seats.
    const glm::vec2 crowd(1500.0f, 450.0f);
    world = std::make_unique<MatchWorld>(data);
    stageMatch(*world, map, mission, spec);
    for (SeatState& seat : world->seats) seat.team = 0;
    world->updateAlliances();
    world->tick(kTickSeconds);  // the Start actions
    world->events.clear();
    if (!fillWorld(*world, data, crowd, kWorldUnits)) {
        std::fprintf(stderr, "Match bench: the 10,000 units do not fit\n");
        return 1;
    }
    sendQuarter(*world, crowd);
    for (int32_t t = 0; t < kSettleTicks; ++t) {
        world->tick(kTickSeconds);
        world->events.clear();
    }
    const MatchCensus at = census(*world);
    std::printf("\nThe digest and the Spawn on the same map: %lld units (a crowd of %d tanks %.0f m apart at (%.0f, "
                "%.0f)), %lld structures, after %d ticks\n",
                static_cast<long long>(at.units), kCrowdUnits, kCrowdSpacing, crowd.x, crowd.y,
                static_cast<long long>(at.structures), kSettleTicks + 1);
    std::fflush(stdout);

    const DigestTimes digest = timeDigest(*world);
    const double      digestRatio = digest.ms / std::max(digest.plainMs, 1e-9);
    std::printf("digest:  stateDigest %8.3f ms; plain FNV-1a over the same %zu bytes in one buffer %8.3f ms: %.2fx "
                "(goal within 2x) %s; equal values: %s (%016llx); gathering the bytes %.3f ms\n",
                digest.ms, digest.bytes, digest.plainMs, digestRatio, bench::goalText(digestRatio <= 2.0),
                digest.digest == digest.plain ? "yes" : "NO", static_cast<unsigned long long>(digest.digest),
                digest.gatherMs);
    failures += digestRatio <= 2.0 && digest.digest == digest.plain ? 0 : 1;

    const UnitDef*   tank  = data.findUnit("T72B");
    const SpawnTimes spawn = timeSpawn(*world, *tank, crowd);
    const double     speed = spawn.plainMs / std::max(spawn.ms, 1e-9);
    std::printf("Spawn:   %d T72B onto the crowd, spawnGroup %8.2f ms; the same placement walking a list of every "
                "unit for every candidate %8.1f ms: %.1fx (goal at least 10x) %s; the same points every run: %s; %lld "
                "slots taken, %lld candidate points tested\n",
                spawn.made, spawn.ms, spawn.plainMs, speed, bench::goalText(speed >= 10.0), spawn.same ? "yes" : "NO",
                static_cast<long long>(spawn.searched), static_cast<long long>(spawn.tried));
    failures += speed >= 10.0 && spawn.same ? 0 : 1;
    std::printf("Memory: peak resident %.1f MiB\n", bench::peakMiB());
    return failures == 0 ? 0 : 1;
}
