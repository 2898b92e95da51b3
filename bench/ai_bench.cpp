// Computer players on Proving: four computer seats (Normal, match seed 1, teams
// 1, 1, 2, 2) beside the same staged match without computer players, 6,000
// ticks each on one core. Prints both runs' ticks per second, the computer
// players' share of the tick (their "ai pN" phases, timed by the phase hook)
// against its goal (under 20 %), the slowest think against its goal (under
// 5 ms), and per seat the largest memory of sightings and its site searches.
//
//   bkn_ai_bench [ticks] [--all-cores] [data folder]

#include "benches.h"
#include "bench_support.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "data/rules.h"
#include "records/match_staging.h"
#include "sim/ai/computer_player.h"
#include "sim/match_world.h"

namespace ai_bench {

using namespace bkn;
using Clock = std::chrono::steady_clock;

// Laps between phase names: the computer players' "ai pN" laps apart.
class AiLaps final : public PhaseProfiler {
public:
    void phase(const char* name) override {
        const Clock::time_point now = Clock::now();
        if (std::strncmp(name, "ai p", 4) == 0) {
            const double ms = std::chrono::duration<double, std::milli>(now - last_).count();
            aiMs += ms;
            slowestMs = std::max(slowestMs, ms);
        }
        last_ = now;
    }
    void beginTick() { last_ = Clock::now(); }

    double aiMs      = 0.0;
    double slowestMs = 0.0;

private:
    Clock::time_point last_ = Clock::now();
};

struct RunFigures {
    double                  tickMs = 0.0;  // the whole run's ticks
    double                  aiMs   = 0.0;
    double                  slowestThinkMs = 0.0;
    std::array<size_t, 8>   largestMemory  = {};
    std::array<uint64_t, 8> siteSearches   = {};
    bool                    staged         = false;
};

RunFigures runMatch(const Rules& rules, bool computers, int ticks) {
    MatchSpec spec;
    spec.map     = "Proving";
    spec.aiSeed  = 1;
    spec.players = 4;
    const int32_t teams[] = {1, 1, 2, 2};
    for (size_t i = 0; i < 4; ++i) {
        spec.seats[i].ai         = computers;
        spec.seats[i].difficulty = "Normal";
        spec.seats[i].team       = teams[i];
    }
    RunFigures figures;
    auto       world = std::make_unique<MatchWorld>(rules);
    if (!stageMatchWorld(*world, spec)) return figures;
    figures.staged = true;
    AiLaps laps;
    world->profiler = &laps;
    for (int t = 0; t < ticks; ++t) {
        const Clock::time_point start = Clock::now();
        laps.beginTick();
        world->tick(kTickSeconds);
        figures.tickMs += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        world->events.clear();
        for (const ComputerPlayer& player : world->computerPlayers) {
            if (!seatInRange(player.seat)) continue;
            const size_t seat = static_cast<size_t>(player.seat);
            figures.largestMemory[seat] = std::max(figures.largestMemory[seat], player.perception.memory.size());
            figures.siteSearches[seat]  = player.economy.siteSearches;
        }
    }
    world->profiler        = nullptr;
    figures.aiMs           = laps.aiMs;
    figures.slowestThinkMs = laps.slowestMs;
    return figures;
}

}  // namespace ai_bench

int ai_bench::run(int argc, char** argv) {
    const bench::MatchRunArgs args = bench::parseMatchRunArgs(argc, argv, 6000, BKN_DATA_DIR);
    std::string               error;
    if (!Rules::loadAll(rules(), args.folder, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    if (args.oneCore) bench::pinToCores(1);
    std::printf("Proving, %d ticks a run, %s; load %s\n", args.ticks, args.oneCore ? "one core" : "all cores",
                bench::loadAverageText().c_str());

    const RunFigures without = runMatch(rules(), false, args.ticks);
    const RunFigures with    = runMatch(rules(), true, args.ticks);
    if (!without.staged || !with.staged) {
        std::fprintf(stderr, "Proving could not be staged\n");
        return 1;
    }
    const double withoutRate = 1000.0 * args.ticks / std::max(without.tickMs, 1e-9);
    const double withRate    = 1000.0 * args.ticks / std::max(with.tickMs, 1e-9);
    std::printf("without computer players: %8.1f ticks/s\n", withoutRate);
    std::printf("with four computer seats: %8.1f ticks/s (%.2f of the rate without)\n", withRate,
                withRate / std::max(withoutRate, 1e-9));
    const double share = 100.0 * with.aiMs / std::max(with.tickMs, 1e-9);
    std::printf("computer players' share of the tick: %5.1f %%  (goal under 20 %%: %s)\n", share,
                bench::goalText(share < 20.0));
    std::printf("slowest think (one seat's step): %7.3f ms  (goal under 5 ms: %s)\n", with.slowestThinkMs,
                bench::goalText(with.slowestThinkMs < 5.0));
    for (size_t seat = 0; seat < 4; ++seat)
        std::printf("  seat %zu: largest memory %zu sightings, %llu site searches\n", seat + 1,
                    with.largestMemory[seat], static_cast<unsigned long long>(with.siteSearches[seat]));
    return 0;
}
