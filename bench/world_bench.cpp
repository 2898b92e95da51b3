// Builds the match world of every shipped map and of a generated 4096 m map
// (towns painted along its roads, a river that the roads cross on bridges) and
// prints, per map, the time of each build stage (ground; roads, decks, bridges
// and cache levelling; the navigation grid; a second grid when caches moved,
// fence blocks, fog and cache entities; towns and placed things; districts and
// railway), the whole build beside the
// bare ground build of the same map (the baseline, run in the same process) and
// the peak resident memory of the run. A second table opens each map as the
// editor does (world, scenery, no window) and gives the longest gap between two
// heartbeats of the watchdog, the caption of the loading step that ended it.
//
//   bkn_world_bench [data folder]     one core (the run is pinned to one CPU)
//   bkn_world_bench --all-cores ...   every core
//
// Each map runs in a child process of its own, so that its peak (VmHWM) covers
// that map's build and nothing of the others.

#include "benches.h"
#include "bench_support.h"
#include "generated_map.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "data/rules.h"
#include "game/game.h"
#include "game/heartbeat.h"
#include "sim/match_world.h"
#include "world/world_build.h"

namespace world_bench {

using Clock = std::chrono::steady_clock;

constexpr int kStages = 6;
const char* const kStageNames[kStages] = {"ground", "roads+caches", "navigation", "caches+fog", "towns",
                                          "districts+rail"};
const char* const kCaptions[kStages - 1] = {"Ground", "Where units can go", "Supply caches", "Towns",
                                            "Town districts"};

struct RunResult {
    double  stage[kStages] = {};
    double  whole          = 0.0;
    double  baseline       = 0.0;  // the bare ground of the same map
    double  peakMiB        = 0.0;
    int32_t towns          = 0;
    int32_t buildings      = 0;
    int32_t bridges        = 0;
    bool    ok             = false;
    // The open in the editor
    double  openSeconds    = 0.0;
    double  longestGap     = 0.0;  // seconds between two heartbeats, or from the start or to the end
    int32_t beats          = 0;
    char    gapEndedBy[48] = {};  // the caption of the step that ended the longest gap
};

double secondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

RunResult runOnce(const bkn::Rules& rules, const bkn::MapDef& map) {
    RunResult out;
    // The bare ground twice, the faster run counting: the first pays for the
    // process's first touch of its memory.
    out.baseline = 1e30;
    for (int run = 0; run < 2; ++run) {
        const Clock::time_point start = Clock::now();
        bkn::Terrain            bare;
        bkn::buildTerrainFromMap(bare, map);
        out.baseline = std::min(out.baseline, secondsSince(start));
    }
    bkn::MatchWorld world(rules);
    world.playerCount     = std::max(2, std::min(map.players, 8));
    world.levelsGround    = false;
    Clock::time_point mark = Clock::now();
    const Clock::time_point start = mark;
    int                     stage = 0;
    world.stageCallback           = [&](const char* caption) {
        if (stage < kStages - 1 && std::strcmp(caption, kCaptions[stage]) == 0) {
            out.stage[stage++] = secondsSince(mark);
            mark               = Clock::now();
        }
    };
    bkn::buildMatchWorld(world, map.seed, false, map.widthCells, &map);
    out.stage[kStages - 1] = secondsSince(mark);
    out.whole              = secondsSince(start);
    out.peakMiB            = bkn::bench::peakMiB();
    out.towns              = static_cast<int32_t>(world.towns.size());
    out.buildings          = static_cast<int32_t>(world.townBuildings.size());
    if (const bkn::BridgeState* b = world.registry.ctx().find<bkn::BridgeState>())
        out.bridges = static_cast<int32_t>(b->bridges.size());
    out.ok = stage == kStages - 1;
    return out;
}

// Heartbeats of the open, noted by the watchdog's observer hook.
struct BeatWatch {
    Clock::time_point last;
    double            longest = 0.0;
    int32_t           beats   = 0;
    std::string       endedBy;
    const bkn::Game*  game    = nullptr;
};
BeatWatch gWatch;

void noteBeat() {
    const Clock::time_point now = Clock::now();
    const double            gap = std::chrono::duration<double>(now - gWatch.last).count();
    if (gap > gWatch.longest) {
        gWatch.longest = gap;
        gWatch.endedBy = gWatch.game ? gWatch.game->loadingCaption : "";
    }
    gWatch.last = now;
    ++gWatch.beats;
}

void openInEditor(const bkn::MapDef& map, RunResult& out) {
    bkn::Game game;
    gWatch                        = {};
    gWatch.game                   = &game;
    gWatch.last                   = Clock::now();
    const Clock::time_point start = gWatch.last;
    bkn::setHeartbeatObserver(noteBeat);
    game.openEditor(&map, 0);
    bkn::setHeartbeatObserver(nullptr);
    gWatch.game = nullptr;
    noteBeat();  // the end of the open closes the last gap
    if (gWatch.endedBy.empty()) gWatch.endedBy = "(the end of the open)";
    out.openSeconds = secondsSince(start);
    out.longestGap  = gWatch.longest;
    out.beats       = gWatch.beats - 1;
    std::snprintf(out.gapEndedBy, sizeof(out.gapEndedBy), "%s", gWatch.endedBy.c_str());
}

bool runInChild(const bkn::Rules& rules, const bkn::MapDef& map, bool oneCore, RunResult& result) {
    return bkn::bench::runInChildProcess(
        [&] {
            if (oneCore) bkn::bench::pinToCores(1);
            RunResult r = runOnce(rules, map);
            openInEditor(map, r);
            return r;
        },
        result);
}

}  // namespace world_bench

int world_bench::run(int argc, char** argv) {
    bool        oneCore = true;
    std::string folder  = BKN_DATA_DIR;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--all-cores") == 0)
            oneCore = false;
        else
            folder = argv[i];
    }
    std::string             error;
    const Clock::time_point loadStart = Clock::now();
    if (!bkn::Rules::loadAll(bkn::rules(), folder, error)) {
        std::fprintf(stderr, "World bench: %s\n", error.c_str());
        return 1;
    }
    // The data load runs between two loading steps: its time is a gap of the watchdog's.
    std::printf("Data load: %.3f s\n\n", secondsSince(loadStart));
    const bkn::Rules& rules = bkn::rules();
    std::vector<const bkn::MapDef*> maps(rules.mapOrder.begin(), rules.mapOrder.end());
    const bkn::MapDef generated = bkn::bench::generatedMap();
    maps.push_back(&generated);

    std::vector<RunResult> results;
    std::printf("World build, %s; seconds per stage, the whole build, and its ratio to the bare ground build\n",
                oneCore ? "one core" : "every core");
    std::printf("%-12s %10s", "map", "size m");
    for (const char* name : kStageNames) std::printf(" %14s", name);
    std::printf(" %8s %8s %7s %9s %6s %9s %7s\n", "whole", "ground", "ratio", "peak MiB", "towns", "buildings", "bridges");
    int failures = 0;
    for (const bkn::MapDef* map : maps) {
        RunResult r;
        if (!runInChild(rules, *map, oneCore, r) || !r.ok) {
            std::printf("%-12s failed\n", map->id.c_str());
            ++failures;
            continue;
        }
        const auto [w, d] = map->extent();
        char size[32];
        std::snprintf(size, sizeof(size), "%.0fx%.0f", w, d);
        std::printf("%-12s %10s", map->id.c_str(), size);
        for (double s : r.stage) std::printf(" %14.3f", s);
        std::printf(" %8.3f %8.3f %7.2f %9.1f %6d %9d %7d\n", r.whole, r.baseline, r.whole / std::max(r.baseline, 1e-9),
                    r.peakMiB, r.towns, r.buildings, r.bridges);
        results.push_back(r);
    }
    std::printf("\nOpen in the editor (world and scenery, no window), %s: seconds, heartbeats, and the longest gap "
                "between two (the watchdog's limit is 20 s)\n",
                oneCore ? "one core" : "every core");
    std::printf("%-12s %8s %7s %12s  %s\n", "map", "open s", "beats", "longest gap", "gap ended by");
    size_t next = 0;
    for (const bkn::MapDef* map : maps) {
        if (next >= results.size()) break;
        const RunResult& r = results[next++];
        std::printf("%-12s %8.3f %7d %12.3f  %s\n", map->id.c_str(), r.openSeconds, r.beats, r.longestGap, r.gapEndedBy);
    }
    return failures == 0 ? 0 : 1;
}
