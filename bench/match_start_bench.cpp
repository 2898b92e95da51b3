// A match's start beside the editor's open of the same map, and match staging
// beside the world build it wraps, on one core and without a window, for the
// shipped Kessel and Proving.
//
//   build/bench/bkn_match_start_bench [data folder]
//
// Goals: Game::startMatch within 1.2 times Game::openEditor of the same map;
// stageMatchWorld within 1.05 times buildMatchWorld alone. Each pair runs
// interleaved (one of each in turn) and the fastest of each is compared, so a
// busy moment of the machine falls on both alike; CPU time is printed beside.

#include "benches.h"

#include <cstdio>
#include <memory>
#include <string>

#include "bench_support.h"
#include "data/rules.h"
#include "game/game.h"
#include "records/match_staging.h"
#include "sim/match_world.h"
#include "world/world_build.h"

namespace match_start_bench {

constexpr int    kRuns = 3;
constexpr double kGoalStart = 1.2;     // startMatch / openEditor
constexpr double kGoalStaging = 1.05;  // stageMatchWorld / buildMatchWorld

struct Timing {
    double wallMs = 1e30;
    double cpuMs = 1e30;
};

// Runs work once, keeping the faster of this run and those before.
template <class Work>
void timeOnce(Timing& timing, Work&& work) {
    const bkn::bench::ClockReading start;
    work();
    timing.wallMs = std::min(timing.wallMs, bkn::bench::msSince(start.wall));
    timing.cpuMs = std::min(timing.cpuMs, 1000.0 * (bkn::bench::processCpuSeconds() - start.cpu));
}

// A skirmish on the map as a start outside the menus asks for it.
void startSkirmish(bkn::Game& game, const std::string& mapId) {
    game.options.mainMenuAtStart = false;
    game.options.editorHost = false;
    game.options.seed = 1;
    game.options.map = mapId;
    game.settings.skirmishMap = mapId;
    game.startMatch();
}

void printPair(const char* what, const char* first, const Timing& a, const char* second, const Timing& b,
               double goal) {
    const double ratio = a.wallMs / b.wallMs;
    std::printf("  %-26s %-16s %8.1f ms (cpu %8.1f)   %-16s %8.1f ms (cpu %8.1f)   ratio %.3f (cpu %.3f), goal %.2f: %s\n",
                what, first, a.wallMs, a.cpuMs, second, b.wallMs, b.cpuMs, ratio, a.cpuMs / b.cpuMs, goal,
                bkn::bench::goalText(ratio <= goal));
}

}  // namespace match_start_bench

int match_start_bench::run(int argc, char** argv) {
    std::string folder = argc > 1 ? argv[1] : BKN_DATA_DIR;
    std::string error;
    if (!bkn::Rules::loadAll(bkn::rules(), folder, error)) {
        std::fprintf(stderr, "data: %s\n", error.c_str());
        return 1;
    }
    bkn::bench::pinToCores(1);
    std::printf("Match start, one core, no window; fastest of %d interleaved runs each; load %s\n", kRuns,
                bkn::bench::loadAverageText().c_str());

    for (const char* id : {"Kessel", "Proving"}) {
        const bkn::MapDef* map = bkn::rules().findMap(id);
        if (!map) {
            std::printf("%s: not in the data\n", id);
            continue;
        }
        std::printf("%s (%d cells)\n", id, map->widthCells);

        Timing start, open;
        for (int run = 0; run < kRuns; ++run) {
            {
                auto game = std::make_unique<bkn::Game>();
                timeOnce(start, [&] { startSkirmish(*game, map->id); });
            }
            {
                auto game = std::make_unique<bkn::Game>();
                timeOnce(open, [&] { game->openEditor(map, 0); });
            }
        }
        printPair("whole start", "startMatch", start, "openEditor", open, kGoalStart);

        bkn::MatchSpec spec;
        spec.map = map->id;
        spec.players = 2;
        Timing staged, built;
        for (int run = 0; run < kRuns; ++run) {
            {
                auto world = std::make_unique<bkn::MatchWorld>(bkn::rules());
                timeOnce(staged, [&] { bkn::stageMatchWorld(*world, spec); });
            }
            {
                auto world = std::make_unique<bkn::MatchWorld>(bkn::rules());
                world->playerCount = 2;
                timeOnce(built, [&] { bkn::buildMatchWorld(*world, map->seed, false, map->widthCells, map); });
            }
        }
        printPair("world", "stageMatchWorld", staged, "buildMatchWorld", built, kGoalStaging);
    }
    return 0;
}
