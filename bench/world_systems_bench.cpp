// The world systems of a match on the generated 4096 m map (its towns, the
// bridges of its roads over the river, its railway) with 10,000 units of four
// seats on a grid over the whole map, on one core, each beside a fair baseline
// run in the same process:
//   - the town check (updateTowns on a check tick) beside a plain loop over a
//     std::vector of the same unit and structure positions and town circles,
//     counting per seat, the leading seat and the alliance groups (goal: within 2x);
//   - the fence-block refresh with nothing changed beside a forced redraw of the
//     same fences, with chain-link fences laid round plots over the map (goal: below 1/50);
//   - a bridge falling (updateBridges) beside the same fall followed by
//     re-classifying the whole navigation grid (goal: below 1/4);
//   - the train motion (updateTrains) with 200 trains over a minute of play beside
//     a plain loop driving the same trains by the speed control alone, toward the
//     ends of their lines.
//
//   bkn_world_systems_bench [data folder]

#include "benches.h"
#include "bench_support.h"
#include "generated_map.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "data/railway_defs.h"
#include "data/rules.h"
#include "data/unit_def.h"
#include "sim/bridges.h"
#include "sim/match_world.h"
#include "sim/railway.h"
#include "terrain/nav_grid.h"
#include "world/world_build.h"

namespace world_systems_bench {

using namespace bkn;
using Clock = std::chrono::steady_clock;

constexpr int32_t kSeats        = 4;
constexpr int32_t kGridSide     = 100;  // units per row and column: 10,000
constexpr float   kGridSpacing  = 40.0f;
constexpr int32_t kFencePlots   = 400;  // fenced plots, 20 per row
constexpr int32_t kTrains       = 200;
constexpr int     kRuns         = 7;    // the fastest counts
constexpr int     kTownCalls    = 20;   // per run
constexpr int     kRefreshCalls = 200;  // per run, nothing changed
constexpr int     kTrainTicks   = 1800; // per run: a minute of play

double secondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// ---------------------------------------------------------------------------
// [SECTION] The world
// ---------------------------------------------------------------------------

// Tanks, infantry, amphibious carriers and helicopters in turn on a jittered grid,
// the seats mixed so that towns see one side or several.
int32_t raiseUnits(MatchWorld& world, const Rules& data) {
    const char* const ids[] = {"T72B", "RifleInfantry", "M1A2", "RifleInfantry", "BMP2", "Gunship"};
    std::vector<const UnitDef*> defs;
    for (const char* id : ids) {
        const UnitDef* def = data.units.find(id);
        if (!def) {
            std::fprintf(stderr, "World systems bench: no unit %s\n", id);
            return -1;
        }
        defs.push_back(def);
    }
    for (int32_t seat = 0; seat < kSeats; ++seat) world.seats[static_cast<size_t>(seat)].team = seat % 2;
    world.updateAlliances();
    int32_t made = 0;
    for (int32_t row = 0; row < kGridSide; ++row) {
        for (int32_t col = 0; col < kGridSide; ++col) {
            const uint32_t hash = static_cast<uint32_t>(row * 7919 + col * 104729) * 2654435761u;
            const glm::vec2 jitter(static_cast<float>(hash % 17u) - 8.0f, static_cast<float>((hash >> 8) % 17u) - 8.0f);
            const glm::vec2 at = glm::vec2(20.0f + kGridSpacing * col, 20.0f + kGridSpacing * row) + jitter;
            const UnitDef&  def  = *defs[static_cast<size_t>(row + col) % defs.size()];
            const int32_t   seat = static_cast<int32_t>((hash >> 16) % kSeats);
            const glm::vec2 spot = def.Air ? at : world.navGrid.nearestPassable(at, def.moveClass());
            world.createUnit(def, seat, spot, 0.0f);
            ++made;
        }
    }
    return made;
}

// Every other unit plans a 300 m route, so that a fallen bridge has routes to drop.
std::vector<std::pair<Entity, Path>> planRoutes(MatchWorld& world) {
    std::vector<std::pair<Entity, Path>> routes;
    int32_t                              n = 0;
    world.registry.view<Transform, Unit>().each([&](Entity e, const Transform& t, const Unit& unit) {
        if (unit.def->Air || n++ % 2 != 0) return;
        Path path;
        const glm::vec2 from(t.x, t.z);
        path.goal   = from + glm::vec2(n % 3 == 0 ? 300.0f : -300.0f, n % 5 == 0 ? 150.0f : -150.0f);
        path.points = {from + 0.5f * (path.goal - from), path.goal};
        routes.push_back({e, path});
    });
    return routes;
}

void restoreRoutes(MatchWorld& world, const std::vector<std::pair<Entity, Path>>& routes) {
    for (const auto& [e, path] : routes)
        if (world.registry.valid(e) && !world.registry.allOf<Path>(e)) world.registry.emplace<Path>(e, path);
}

// Rectangular plots of 30 x 20 m closed by chain-link fences, 20 to a row over the map.
void layFencedPlots(MatchWorld& world) {
    const float side = world.terrain.longestSide();
    for (int32_t i = 0; i < kFencePlots; ++i) {
        const float x = side * (static_cast<float>(i % 20) + 0.3f) / 20.0f;
        const float z = side * (static_cast<float>(i / 20) + 0.6f) / 20.0f;
        MapBoundary fence;
        fence.kind   = BoundaryKind::ChainLink;
        fence.height = 2.0f;
        fence.points = {{x, z}, {x + 30.0f, z}, {x + 30.0f, z + 20.0f}, {x, z + 20.0f}, {x, z}};
        world.boundaries.push_back(std::move(fence));
    }
}

// ---------------------------------------------------------------------------
// [SECTION] Towns
// ---------------------------------------------------------------------------

struct PlainBody {
    float   x = 0.0f, z = 0.0f;
    int32_t seat   = 0;
    bool    air    = false;
    bool    afloat = false;  // a ship, or swimming
    bool    unit   = true;
};

struct PlainCircle {
    float x = 0.0f, z = 0.0f, radius = 0.0f;
    bool  atSea = false;
};

// The counting of a town check over plain records: per town the count of each
// seat inside, the leading seat and the number of alliance groups inside.
int64_t plainTownCheck(const std::vector<PlainBody>& bodies, const std::vector<PlainCircle>& circles,
                       const Alliances& alliances) {
    int64_t sink = 0;
    for (const PlainCircle& c : circles) {
        std::array<int32_t, 8> counts = {};
        const float            r2     = c.radius * c.radius;
        for (const PlainBody& b : bodies) {
            if (b.air || (c.atSea && (!b.unit || !b.afloat)) || b.seat < 0 || b.seat >= kSeats) continue;
            const float dx = b.x - c.x, dz = b.z - c.z;
            if (dx * dx + dz * dz < r2) ++counts[static_cast<size_t>(b.seat)];
        }
        int32_t                lead = -1, groups = 0;
        std::array<bool, 8>    seen = {};
        for (int32_t s = 0; s < kSeats; ++s) {
            if (counts[static_cast<size_t>(s)] == 0) continue;
            if (lead < 0 || counts[static_cast<size_t>(s)] > counts[static_cast<size_t>(lead)]) lead = s;
            const size_t g = alliances.group[static_cast<size_t>(s)];
            if (!seen[g]) ++groups;
            seen[g] = true;
        }
        sink += lead * 16 + groups;
    }
    return sink;
}

struct TownTimes {
    double  ms = 0.0, plainMs = 0.0;
    double  walkMs = 0.0;  // gathering the same records from the registry, for the reader
    int32_t towns = 0;
};

// The records of the plain loop gathered from the registry.
void gatherBodies(const Registry& registry, std::vector<PlainBody>& bodies) {
    bodies.clear();
    registry.view<Transform, Owner, Unit>().each([&](Entity, const Transform& t, const Owner& o, const Unit& u) {
        bodies.push_back({t.x, t.z, o.seat, u.def->Air, u.def->Naval || u.swimming != 0, true});
    });
    registry.view<Transform, Owner, Building>().each(
        [&](Entity, const Transform& t, const Owner& o, const Building&) {
            bodies.push_back({t.x, t.z, o.seat, false, false, false});
        });
}

TownTimes timeTowns(MatchWorld& world) {
    TownTimes r;
    r.towns = static_cast<int32_t>(world.towns.size());
    std::vector<PlainBody> bodies;
    gatherBodies(world.registry, bodies);
    std::vector<PlainCircle> circles;
    for (const Town& town : world.towns) circles.push_back({town.centre.x, town.centre.y, town.radius, town.atSea});
    const Alliances alliances = alliancesOf(world.registry);

    uint64_t check = world.tickCount / 30 + 1;
    r.ms = bench::fastestMs(kRuns, [&](int) {
               for (int i = 0; i < kTownCalls; ++i) {
                   world.tickCount = 30 * check++;
                   world.updateTowns();
               }
           }) / kTownCalls;
    volatile int64_t sink = 0;
    r.plainMs = bench::fastestMs(kRuns, [&](int) {
                    for (int i = 0; i < kTownCalls; ++i) sink = sink + plainTownCheck(bodies, circles, alliances);
                }) / kTownCalls;
    std::vector<PlainBody> walked;
    r.walkMs = bench::fastestMs(kRuns, [&](int) {
                   for (int i = 0; i < kTownCalls; ++i) gatherBodies(world.registry, walked);
               }) / kTownCalls;
    world.events.clear();
    return r;
}

// ---------------------------------------------------------------------------
// [SECTION] Fence blocks
// ---------------------------------------------------------------------------

struct RefreshTimes {
    double  ms = 0.0, forcedMs = 0.0;
    int64_t blockedCells = 0;
};

RefreshTimes timeRefresh(MatchWorld& world) {
    RefreshTimes r;
    world.refreshAreaBlocks();
    for (const uint8_t b : world.navGrid.dynamicMask) r.blockedCells += b;
    r.ms = bench::fastestMs(kRuns, [&](int) {
               for (int i = 0; i < kRefreshCalls; ++i) world.refreshAreaBlocks();
           }) / kRefreshCalls;
    // A stamp that no longer matches the grid's makes the refresh draw again.
    r.forcedMs = bench::fastestMs(kRuns, [&](int) {
        world.blockBoundariesStamp = ~static_cast<uint32_t>(world.navGrid.buildCount);
        world.refreshAreaBlocks();
    });
    return r;
}

// ---------------------------------------------------------------------------
// [SECTION] Bridges
// ---------------------------------------------------------------------------

struct BridgeTimes {
    double  ms = 0.0, wholeMs = 0.0;  // summed over the sampled bridges
    int32_t bridges = 0, sampled = 0, fell = 0;
};

BridgeTimes timeBridges(MatchWorld& world, const std::vector<std::pair<Entity, Path>>& routes) {
    BridgeTimes  r;
    BridgeState* state = world.registry.ctx().find<BridgeState>();
    if (!state) return r;
    r.bridges = static_cast<int32_t>(state->bridges.size());
    const NavCell last{world.navGrid.width - 1, world.navGrid.depth - 1};
    // One fall of the bridge, timed with or without the whole grid; then it is reopened untimed.
    const auto fall = [&](int32_t index, bool whole) {
        restoreRoutes(world, routes);
        state->fallen.push_back(index);
        const Clock::time_point start = Clock::now();
        world.updateBridges();
        if (whole) world.navGrid.rebuildRect(world.terrain, {0, 0}, last);
        const double ms = bench::msSince(start);
        const bool   down = state->bridges[static_cast<size_t>(index)].down;
        state->reopened.push_back(index);
        world.updateBridges();
        world.events.clear();
        return std::make_pair(ms, down);
    };
    const int32_t step = std::max(1, r.bridges / 10);
    for (int32_t index = 0; index < r.bridges; index += step) {
        // The fastest of three falls; the baseline once, as its whole-grid
        // re-classification outweighs the spread between runs.
        double best = 1e30;
        for (int run = 0; run < 3; ++run) {
            const auto [ms, down] = fall(index, false);
            best = std::min(best, ms);
            if (run == 0 && down) ++r.fell;
        }
        r.ms += best;
        r.wholeMs += fall(index, true).first;
        ++r.sampled;
    }
    return r;
}

// ---------------------------------------------------------------------------
// [SECTION] Trains
// ---------------------------------------------------------------------------

// Supply trains spread along every line, both ways, on both tracks of a double line.
bool layTrains(MatchWorld& world, const RailwaySettings& railway) {
    std::vector<int32_t> lines;
    for (size_t i = 0; i < world.railLines.size(); ++i)
        if (world.railLines[i].length() > 500.0f) lines.push_back(static_cast<int32_t>(i));
    if (lines.empty()) return false;
    world.trains.clear();
    for (int32_t k = 0; k < kTrains; ++k) {
        Train          t;
        t.line                = lines[static_cast<size_t>(k) % lines.size()];
        const RailLine& line  = world.railLines[static_cast<size_t>(t.line)];
        const float     half  = t.length(railway) * 0.5f + railway.EndGap;
        const float     usable = std::max(0.0f, line.length() - 2.0f * half);
        t.direction           = k % 2 == 0 ? 1 : -1;
        t.side                = line.doubleTrack ? (t.direction > 0 ? -2.0f : 2.0f) : 0.0f;
        t.position            = half + usable * static_cast<float>(k) / kTrains;
        t.previousPosition    = t.position;
        t.wait                = static_cast<float>(k % 7) * 0.5f;
        world.trains.push_back(std::move(t));
    }
    return true;
}

// The speed control alone: every train toward the turning point ahead, where it
// stands and reverses, as a supply train does without stations.
void plainTrains(std::vector<Train>& trains, const std::vector<RailLine>& lines, const RailwaySettings& railway,
                 float length, float dt) {
    const float half = length * 0.5f + railway.EndGap;
    for (Train& t : trains) {
        t.previousPosition = t.position;
        if (t.wait > 0.0f) {
            t.wait = std::max(0.0f, t.wait - dt);
            continue;
        }
        const float end = t.direction > 0 ? lines[static_cast<size_t>(t.line)].length() - half : half;
        if (driveTrain(t, std::max(0.0f, (end - t.position) * static_cast<float>(t.direction)), railway, dt, true)) {
            t.wait      = railway.Stop;
            t.direction = -t.direction;
        }
    }
}

struct TrainTimes {
    double  ms = 0.0, plainMs = 0.0;  // per tick
    int32_t trains = 0;
};

// A minute of play from the same start, the fastest of three: the trains run,
// brake and stand in turn, so a single second would catch one phase of that.
TrainTimes timeTrains(MatchWorld& world, const RailwaySettings& railway) {
    TrainTimes r;
    if (!layTrains(world, railway)) return r;
    r.trains                        = static_cast<int32_t>(world.trains.size());
    const std::vector<Train> laid   = world.trains;
    const float              length = Train{}.length(railway);
    r.ms = bench::fastestMs(3, [&](int) {
               world.trains = laid;
               for (int i = 0; i < kTrainTicks; ++i) world.updateTrains(kTickSeconds);
           }) / kTrainTicks;
    world.events.clear();
    std::vector<Train> plain;
    r.plainMs = bench::fastestMs(3, [&](int) {
                    plain = laid;
                    for (int i = 0; i < kTrainTicks; ++i) plainTrains(plain, world.railLines, railway, length, kTickSeconds);
                }) / kTrainTicks;
    return r;
}

}  // namespace world_systems_bench

// ---------------------------------------------------------------------------
// [SECTION] Main
// ---------------------------------------------------------------------------

int world_systems_bench::run(int argc, char** argv) {
    const std::string folder = argc > 1 ? argv[1] : BKN_DATA_DIR;
    std::string       error;
    if (!Rules::loadAll(rules(), folder, error)) {
        std::fprintf(stderr, "World systems bench: %s\n", error.c_str());
        return 1;
    }
    const Rules&            data  = rules();
    const MapDef            map   = bench::generatedMap();
    const Clock::time_point start = Clock::now();
    auto                    world = std::make_unique<MatchWorld>(data);
    world->playerCount            = kSeats;
    world->levelsGround           = false;
    buildMatchWorld(*world, map.seed, false, map.widthCells, &map);
    const int32_t units = raiseUnits(*world, data);
    if (units < 0) return 1;
    const std::vector<std::pair<Entity, Path>> routes = planRoutes(*world);
    layFencedPlots(*world);
    const double buildSeconds = secondsSince(start);
    bench::pinToCores(1);

    std::printf("World systems on the generated 4096 m map: %d units of %d seats, %zu routes; built in %.1f s; "
                "one core, fastest of %d runs (load %s)\n\n",
                units, kSeats, routes.size(), buildSeconds, kRuns, bench::loadAverageText().c_str());
    int failures = 0;

    const TownTimes towns = timeTowns(*world);
    const double    townRatio = towns.ms / std::max(towns.plainMs, 1e-9);
    std::printf("towns:   updateTowns on a check tick, %d towns  %9.4f ms; plain loop %9.4f ms: %6.2fx (goal within "
                "2x) %s; a registry walk gathering the loop's records %9.4f ms\n",
                towns.towns, towns.ms, towns.plainMs, townRatio, bench::goalText(townRatio <= 2.0), towns.walkMs);
    failures += townRatio <= 2.0 ? 0 : 1;

    const RefreshTimes refresh = timeRefresh(*world);
    const double       refreshRatio = refresh.ms / std::max(refresh.forcedMs, 1e-9);
    std::printf("fences:  refreshAreaBlocks unchanged, %d fences   %9.4f ms; forced redraw %9.4f ms: 1/%.0f (goal "
                "below 1/50) %s; %lld cells blocked\n",
                kFencePlots, refresh.ms, refresh.forcedMs, 1.0 / std::max(refreshRatio, 1e-12),
                bench::goalText(refreshRatio < 1.0 / 50.0), static_cast<long long>(refresh.blockedCells));
    failures += refreshRatio < 1.0 / 50.0 ? 0 : 1;

    const BridgeTimes bridges = timeBridges(*world, routes);
    if (bridges.sampled == 0) {
        std::printf("bridges: no bridge state\n");
        ++failures;
    } else {
        const double ratio = bridges.ms / std::max(bridges.wholeMs, 1e-9);
        std::printf("bridges: updateBridges, a fall (%d of %d bridges) %9.4f ms; with the whole grid re-classified "
                    "%9.4f ms: %.3f (goal below 1/4) %s; %d of %d fell\n",
                    bridges.sampled, bridges.bridges, bridges.ms / bridges.sampled, bridges.wholeMs / bridges.sampled,
                    ratio, bench::goalText(ratio < 0.25), bridges.fell, bridges.sampled);
        failures += ratio < 0.25 && bridges.fell == bridges.sampled ? 0 : 1;
    }

    const TrainTimes trains = timeTrains(*world, data.railway);
    if (trains.trains == 0) {
        std::printf("trains:  no rail line\n");
        ++failures;
    } else {
        std::printf("trains:  updateTrains, %d trains            %9.4f ms per tick over a minute; speed control "
                    "alone %9.4f ms: %.2fx\n",
                    trains.trains, trains.ms, trains.plainMs, trains.ms / std::max(trains.plainMs, 1e-9));
    }
    return failures == 0 ? 0 : 1;
}
