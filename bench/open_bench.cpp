// Opens every shipped map in the editor as a user's start does (data load,
// window and OpenGL, shader programs, ground looks, the editor's UI, the open
// with its loading screen, the first frame read back) and prints the time of
// each stage: the start-up's own steps and every loading caption, steps of one
// caption in a row counted together. Beside it, in the same process, the world
// build of the same map alone (the faster of two runs; the first pays for the
// process's first touch of its memory).
//
// Each map starts twice in a child process of its own, with one fresh
// preference and user folder for both: the first start finds no program cache
// and no ground cache, the second finds the ones the first left. The driver's
// own shader cache stays where the environment puts it; --cold-driver-cache
// gives each map a fresh one (a new user's first start). Needs an X server:
//
//   tests/with_xvfb.sh build/bench/bkn_open_bench [--cold-driver-cache] [--log] [map id ...]
//
// Goals, printed for every map and judged on Proving: the second open's lie of
// the land (the ground bakes) under a tenth of the first's, and the second open
// to its first frame within 5 times its world build plus its first frame's draw.
//
// Times run from the child's start after fork, so the program's exec and
// dynamic linking (a few tens of milliseconds) are not in them.

#include "benches.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench_support.h"
#include "base/parallel.h"
#include "base/stage_marks.h"
#include "data/folders.h"
#include "data/rules.h"
#include "editor/app/editor_app.h"
#include "game/user_folder.h"
#include "sim/match_world.h"
#include "world/world_build.h"

namespace open_bench {

using Clock = std::chrono::steady_clock;

constexpr int kMostStages = 64;
constexpr const char* kOpenBegins = "Reading the map";    // the open's first caption
constexpr const char* kFrameRead = "Screenshot file";      // the first frame is read back
constexpr const char* kFirstFrame = "First frame";         // the editor's run up to that frame
constexpr const char* kGroundBakes = "The lie of the land";
constexpr double kGoalOpenRatio = 5.0;     // second open to first frame / (world build + first frame's draw)
constexpr double kGoalGroundShare = 0.1;   // second open's lie of the land / the first's

struct Stage {
    char    name[40] = {};
    double  seconds  = 0.0;
    int32_t steps    = 0;  // marks of this name in a row
};

struct StartResult {
    Stage   stages[kMostStages];
    int32_t stageCount       = 0;
    double  toFirstFrame     = 0.0;  // from the child's start to the first frame read back
    double  openToFirstFrame = 0.0;  // from the open's first caption to the same point
    double  worldBuild       = 0.0;  // the world of the same map alone
    char    renderer[96]     = {};
    bool    ok               = false;
};

double secondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// ---- the stage observer of one start

struct StageClock {
    StartResult*      out = nullptr;
    Clock::time_point start, stageStart, openStart, frameRead;
    bool              openSeen = false, frameSeen = false;
};
StageClock gClock;

void closeStage(Clock::time_point now) {
    StartResult& r = *gClock.out;
    if (r.stageCount > 0) r.stages[r.stageCount - 1].seconds += std::chrono::duration<double>(now - gClock.stageStart).count();
    gClock.stageStart = now;
}

void noteStage(const char* name) {
    const Clock::time_point now = Clock::now();
    StartResult& r = *gClock.out;
    closeStage(now);
    if (!gClock.openSeen && std::strcmp(name, kOpenBegins) == 0) {
        gClock.openSeen = true;
        gClock.openStart = now;
    }
    if (!gClock.frameSeen && std::strcmp(name, kFrameRead) == 0) {
        gClock.frameSeen = true;
        gClock.frameRead = now;
    }
    if (r.stageCount > 0 && std::strcmp(r.stages[r.stageCount - 1].name, name) == 0) {
        ++r.stages[r.stageCount - 1].steps;
        return;
    }
    if (r.stageCount == kMostStages) return;
    Stage& s = r.stages[r.stageCount++];
    std::snprintf(s.name, sizeof(s.name), "%s", name);
    s.steps = 1;
}

double worldBuildAlone(const bkn::Rules& rules, const bkn::MapDef& map) {
    double best = 1e30;
    for (int run = 0; run < 2; ++run) {
        bkn::MatchWorld world(rules);
        world.playerCount  = std::clamp(map.players, 2, 8);
        world.levelsGround = false;
        const Clock::time_point start = Clock::now();
        bkn::buildMatchWorld(world, map.seed, false, map.widthCells, &map);
        best = std::min(best, secondsSince(start));
    }
    return best;
}

// One start of the editor on the map, in this (child) process.
StartResult startEditor(const std::string& dataFolder, const std::string& mapId, const std::string& screenshot) {
    StartResult r;
    gClock       = {};
    gClock.out   = &r;
    gClock.start = gClock.stageStart = Clock::now();
    bkn::setStageObserver(noteStage);

    bkn::markStage("Data load");
    std::string error;
    bkn::setUserFolder(bkn::userFolder(dataFolder));
    if (!bkn::Rules::loadAll(bkn::rules(), dataFolder, error)) {
        std::fprintf(stderr, "Open bench: %s\n", error.c_str());
        return r;
    }
    const bkn::MapDef* map = bkn::rules().findMap(mapId);
    if (map == nullptr) {
        std::fprintf(stderr, "Open bench: no map '%s'\n", mapId.c_str());
        return r;
    }

    auto app = std::make_unique<bkn::MapEditorApp>();
    bkn::MapEditorApp::Options options;
    options.mapName         = map->id;
    options.windowWidth     = 1280;
    options.windowHeight    = 720;
    options.screenshotPath  = screenshot;
    options.screenshotAfter = 0.0f;  // one frame, then the picture
    if (!app->init(options)) return r;
    bkn::markStage("First frame");
    app->run();
    closeStage(Clock::now());
    bkn::setStageObserver(nullptr);
    std::snprintf(r.renderer, sizeof(r.renderer), "%s", app->game.gpuRenderer.c_str());
    const bool pictured = !app->scriptFailed && gClock.openSeen && gClock.frameSeen;
    app->shutdown();
    app.reset();

    r.toFirstFrame     = std::chrono::duration<double>(gClock.frameRead - gClock.start).count();
    r.openToFirstFrame = std::chrono::duration<double>(gClock.frameRead - gClock.openStart).count();
    r.worldBuild       = worldBuildAlone(bkn::rules(), *map);
    r.ok               = pictured;
    return r;
}

bool runInChild(const std::string& dataFolder, const std::string& mapId, const std::filesystem::path& root,
                bool coldDriverCache, bool showLog, StartResult& result) {
    const bool ran = bkn::bench::runInChildProcess(
        [&] {
            // The folders of a new user, kept between the two starts of a map.
            setenv("XDG_DATA_HOME", (root / "data-home").c_str(), 1);
            setenv("BKN_USERDIR", (root / "user").c_str(), 1);
            if (coldDriverCache) setenv("XDG_CACHE_HOME", (root / "cache-home").c_str(), 1);
            std::filesystem::create_directories(root / "user");
            if (!showLog) {
                std::FILE* quiet = std::freopen("/dev/null", "w", stderr);
                (void)quiet;
            }
            return startEditor(dataFolder, mapId, (root / "first-frame.png").string());
        },
        result);
    return ran && result.ok;
}

std::string stageLabel(const Stage& s) {
    return s.steps > 1 ? std::string(s.name) + " (" + std::to_string(s.steps) + ")" : std::string(s.name);
}

// The starts passed the same captions in the same order (their steps may differ:
// a cached ground bakes nothing).
bool sameStages(const StartResult& a, const StartResult& b) {
    if (a.stageCount != b.stageCount) return false;
    for (int32_t i = 0; i < a.stageCount; ++i)
        if (std::strcmp(a.stages[i].name, b.stages[i].name) != 0) return false;
    return true;
}

std::string pairedLabel(const Stage& a, const Stage& b) {
    if (a.steps == b.steps) return stageLabel(a);
    return std::string(a.name) + " (" + std::to_string(a.steps) + " / " + std::to_string(b.steps) + ")";
}

// Seconds of every stage of this name in the start.
double stageSeconds(const StartResult& r, const char* name) {
    double seconds = 0.0;
    for (int32_t i = 0; i < r.stageCount; ++i)
        if (std::strcmp(r.stages[i].name, name) == 0) seconds += r.stages[i].seconds;
    return seconds;
}

void printStages(const StartResult& first, const StartResult& second) {
    std::printf("  %-42s %12s %12s\n", "stage (steps in a row)", "first start", "second start");
    if (sameStages(first, second)) {
        for (int32_t i = 0; i < first.stageCount; ++i)
            std::printf("  %-42s %12.3f %12.3f\n", pairedLabel(first.stages[i], second.stages[i]).c_str(),
                        first.stages[i].seconds,
                        second.stages[i].seconds);
    } else {
        for (const StartResult* r : {&first, &second}) {
            std::printf("  (%s start)\n", r == &first ? "first" : "second");
            for (int32_t i = 0; i < r->stageCount; ++i)
                std::printf("  %-42s %12.3f\n", stageLabel(r->stages[i]).c_str(), r->stages[i].seconds);
        }
    }
    std::printf("  %-42s %12.3f %12.3f\n", "child start to first frame", first.toFirstFrame, second.toFirstFrame);
    std::printf("  %-42s %12.3f %12.3f\n", "open to first frame", first.openToFirstFrame, second.openToFirstFrame);
    std::printf("  %-42s %12.3f %12.3f\n", "world build alone", first.worldBuild, second.worldBuild);
    std::printf("  %-42s %11.1fx %11.1fx\n", "open to first frame / world build",
                first.openToFirstFrame / std::max(first.worldBuild, 1e-9),
                second.openToFirstFrame / std::max(second.worldBuild, 1e-9));
}

struct GoalResult {
    double groundShare = 0.0;  // second open's lie of the land / the first's
    double openRatio   = 0.0;  // second open to first frame / (world build + first frame's draw)
    bool   groundMet = false, openMet = false;
};

GoalResult printGoals(const StartResult& first, const StartResult& second) {
    GoalResult     g;
    const double   groundFirst = stageSeconds(first, kGroundBakes), groundSecond = stageSeconds(second, kGroundBakes);
    const double   frame = stageSeconds(second, kFirstFrame);
    const double   base = second.worldBuild + frame;
    g.groundShare = groundSecond / std::max(groundFirst, 1e-9);
    g.openRatio   = second.openToFirstFrame / std::max(base, 1e-9);
    g.groundMet   = g.groundShare < kGoalGroundShare;
    g.openMet     = g.openRatio < kGoalOpenRatio;
    std::printf("  %s: first open %.3f s, second open %.3f s: %.3f of the first (goal under %.2f): %s\n",
                kGroundBakes, groundFirst, groundSecond, g.groundShare, kGoalGroundShare,
                g.groundMet ? "met" : "not met");
    std::printf("  second open to first frame %.3f s; world build %.3f s + first frame's draw %.3f s = %.3f s: "
                "%.2fx (goal under %.0fx): %s\n",
                second.openToFirstFrame, second.worldBuild, frame, base, g.openRatio, kGoalOpenRatio,
                g.openMet ? "met" : "not met");
    return g;
}

}  // namespace open_bench

int open_bench::run(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);  // each map's table shows as it is measured
    const std::string dataFolder = BKN_DATA_DIR;
    bool coldDriverCache = false, showLog = false;
    std::vector<std::string> ids;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--cold-driver-cache") == 0)
            coldDriverCache = true;
        else if (std::strcmp(argv[i], "--log") == 0)
            showLog = true;
        else
            ids.push_back(argv[i]);
    }
    if (std::getenv("DISPLAY") == nullptr) {
        std::fprintf(stderr, "Open bench: no X server (run it under tests/with_xvfb.sh)\n");
        return 1;
    }
    std::string error;
    if (!bkn::Rules::loadAll(bkn::rules(), dataFolder, error)) {
        std::fprintf(stderr, "Open bench: %s\n", error.c_str());
        return 1;
    }
    if (ids.empty())
        for (const bkn::MapDef* map : bkn::rules().mapOrder) ids.push_back(map->id);

    std::printf("Opening each map in the editor at 1280 x 720, one frame, on %d cores (load %s); driver cache %s\n",
                bkn::hardwareThreads(), bkn::bench::loadAverageText().c_str(), coldDriverCache ? "fresh per map" : "as the environment has it");
    int        failures = 0;
    bool       goalSeen = false;
    GoalResult proving;
    for (const std::string& id : ids) {
        char pattern[] = "/tmp/bkn_open_bench.XXXXXX";
        if (mkdtemp(pattern) == nullptr) return 1;
        const std::filesystem::path root = pattern;
        StartResult first, second;
        const bool ok = runInChild(dataFolder, id, root, coldDriverCache, showLog, first) &&
                        runInChild(dataFolder, id, root, coldDriverCache, showLog, second);
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
        if (!ok) {
            std::printf("\n%s: failed (run with --log to see the editor's log)\n", id.c_str());
            ++failures;
            continue;
        }
        const bkn::MapDef* map = bkn::rules().findMap(id);
        const auto [w, d] = map->extent();
        std::printf("\n%s, %.0f x %.0f m, OpenGL on %s\n", map->id.c_str(), w, d, first.renderer);
        printStages(first, second);
        const GoalResult goals = printGoals(first, second);
        if (map->id == "Proving") {
            goalSeen = true;
            proving  = goals;
        }
    }
    if (goalSeen) {
        std::printf("\nGoal: Proving's second lie of the land under %.2f of its first (%.3f; load %s): %s\n",
                    kGoalGroundShare, proving.groundShare, bkn::bench::loadAverageText().c_str(),
                    proving.groundMet ? "met" : "not met");
        std::printf("Goal: Proving's second open to its first frame within %.0fx its world build plus its first "
                    "frame's draw (%.2fx): %s\n",
                    kGoalOpenRatio, proving.openRatio, proving.openMet ? "met" : "not met");
    }
    return failures == 0 ? 0 : 1;
}
