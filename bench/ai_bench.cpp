// Computer players on Proving: four computer seats (Normal, match seed 1, teams
// 1, 1, 2, 2) beside the same staged match without computer players, 20,000
// ticks each on one core. Prints both runs' ticks per second, the computer
// players' share of the tick (their "ai pN" phases and stages, timed by the
// phase hook) against its goal (under 20 %) with each stage's share, the
// slowest think and its slowest stage against its goal (under 10 ms), the
// navigation queries a think makes, and the players' bytes at tick 10,000
// and at the end (goal: flat), with per seat the largest memory of sightings
// and its site searches.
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
#include <map>
#include <memory>
#include <string>

#include "data/rules.h"
#include "records/match_staging.h"
#include "sim/ai/computer_player.h"
#include "sim/match_world.h"
#include "terrain/nav_grid.h"

namespace ai_bench {

using namespace bkn;
using Clock = std::chrono::steady_clock;

// Laps between phase and stage marks: the computer players' laps apart, by
// stage, with the navigation queries made in them.
class AiLaps final : public PhaseProfiler {
public:
    // The lap since the last mark is charged to the phase named here, so the name is known only
    // once the work is done. When stages were marked before an "ai p" phase, only the time after
    // the last of them is left for "(rest of the step)". Any other phase still takes its lap and
    // moves the query mark, which keeps its time and queries out of the computer players' figures.
    void phase(const char* name) override {
        const double ms = lap();
        if (std::strncmp(name, "ai p", 4) == 0) {
            aiMs += ms;
            stageMs["(rest of the step)"] += ms;
            takeNavQueries(true);
        } else {
            takeNavQueries(false);
        }
    }
    // Stage laps add up in thinkMs_ until a "think" mark closes the sum. Stages of 2, 5 and 1 ms
    // followed by "think" make a think of 8 ms whose slowest stage took 5 ms. The lap up to the
    // "think" mark itself goes into aiMs alone, so the printed stages can add up to slightly less
    // than the players' time.
    void aiStage(int32_t, const char* stage) override {
        const double ms = lap();
        takeNavQueries(true);
        aiMs += ms;
        if (std::strcmp(stage, "think") == 0) {
            ++thinks;
            // Strictly greater, so of two equally slow thinks the earlier one is kept.
            if (thinkMs_ > slowestThinkMs) {
                slowestThinkMs   = thinkMs_;
                slowestStage     = thinkSlowestStage_;
                slowestStageMs   = thinkSlowestStageMs_;
                slowestThinkTick = tick;
            }
            // The next think must start from zero. The stage name may stay, since the first stage
            // with a measurable lap replaces it.
            thinkMs_ = thinkSlowestStageMs_ = 0.0;
            return;
        }
        stageMs[stage] += ms;
        // These two count in aiMs and stageMs but return before thinkMs_, so a long town pass
        // cannot make a think look slow.
        if (std::strcmp(stage, "towns") == 0 || std::strcmp(stage, "wave check") == 0) {
            slowestOtherMs = std::max(slowestOtherMs, ms);
            return;
        }
        thinkMs_ += ms;
        if (ms > thinkSlowestStageMs_) {
            thinkSlowestStageMs_ = ms;
            thinkSlowestStage_   = stage;
        }
    }
    // Call this right before the world's tick. It restarts the lap and drops the queries made
    // since the last mark, so that staging and the bookkeeping between ticks are not charged to
    // the first phase.
    void beginTick(uint64_t tickNumber) {
        last_ = Clock::now();
        tick  = tickNumber;
        takeNavQueries(false);
    }

    double                        aiMs           = 0.0;
    double                        slowestThinkMs = 0.0;
    std::string                   slowestStage;
    double                        slowestStageMs   = 0.0;
    uint64_t                      slowestThinkTick = 0;
    double                        slowestOtherMs   = 0.0;  // a town pass or a wave check
    uint64_t                      thinks           = 0;
    // Keyed by stage name, plus "(rest of the step)" from phase(); the report prints it in name
    // order.
    std::map<std::string, double> stageMs;
    NavQueryCounts                aiNav;
    uint64_t                      tick = 0;

private:
    // One clock reading both ends this lap and starts the next, so no time falls between two laps.
    double lap() {
        const Clock::time_point now = Clock::now();
        const double            ms  = std::chrono::duration<double, std::milli>(now - last_).count();
        last_                       = now;
        return ms;
    }
    // The queries since the last mark count for the computer players when `ai`.
    void takeNavQueries(bool ai) {
        // The counts are running totals, so a lap's queries are the difference from the last mark.
        // With totals of 100 at the mark and 130 now, 30 are added.
        const NavQueryCounts now = navQueryCounts();
        if (ai) {
            aiNav.nearestPassable += now.nearestPassable - navMark_.nearestPassable;
            aiNav.canReach += now.canReach - navMark_.canReach;
        }
        // Moved in both cases: without this, queries from other phases would be added at the next
        // computer player's mark.
        navMark_ = now;
    }

    Clock::time_point last_ = Clock::now();
    NavQueryCounts    navMark_;
    double            thinkMs_             = 0.0;
    double            thinkSlowestStageMs_ = 0.0;
    std::string       thinkSlowestStage_;
};

template <class K, class V>
size_t mapBytes(const std::map<K, V>& m) {
    // An estimate: 100 entries with an 8-byte pair count as 100 * (8 + 32) = 4,000 bytes. Memory
    // that a key or value owns elsewhere is not included.
    return m.size() * (sizeof(std::pair<const K, V>) + 32);  // a tree node's links and colour
}
template <class T>
size_t vectorBytes(const std::vector<T>& v) {
    // Capacity, not size, so memory a vector keeps after its elements are gone still shows.
    return v.capacity() * sizeof(T);
}

// What one computer player holds beyond its own record.
size_t playerBytes(const ComputerPlayer& player) {
    const Perception& p = player.perception;
    const ArmyState&  a = player.army;
    size_t bytes = mapBytes(p.recent) + mapBytes(p.memory) + vectorBytes(p.knownStructures) +
                   mapBytes(p.ownCombatUnits) + mapBytes(p.hitCounts);
    bytes += mapBytes(player.economy.placementCooldowns) + vectorBytes(player.economy.fieldedArmyTypes);
    bytes += vectorBytes(a.groups) + mapBytes(a.groupOf) + mapBytes(a.held) + mapBytes(a.townCooldowns) +
             vectorBytes(a.scoutRoute) + vectorBytes(a.landing.units);
    // The sum above covers only the group records; the vectors inside each group have their own
    // storage and are added here.
    for (const TaskGroup& group : a.groups) bytes += vectorBytes(group.members) + vectorBytes(group.waypoints);
    bytes += mapBytes(player.allies.answered) + mapBytes(player.allies.followCooldowns);
    return bytes;
}

// The figures of one run. The world points at laps while it ticks, so this must outlive the run.
struct RunFigures {
    double                  tickMs = 0.0;  // the whole run's ticks
    AiLaps                  laps;
    size_t                  bytesAtHalf = 0;  // all players' bytes at tick 10,000 (or half the run)
    size_t                  bytesAtEnd  = 0;
    size_t                  bytesMost   = 0;  // the most after the halfway tick
    std::array<size_t, 8>   largestMemory  = {};
    std::array<uint64_t, 8> siteSearches   = {};
    // Stays false when staging fails; the other figures then mean nothing.
    bool                    staged         = false;
};

size_t allPlayersBytes(const MatchWorld& world) {
    size_t bytes = 0;
    for (const ComputerPlayer& player : world.computerPlayers) bytes += playerBytes(player);
    return bytes;
}

// Both runs use the same map, seed, teams and tick count and differ only in the seats' ai flag.
// Both also carry the profiler, so the hook's cost is in both rates.
void runMatch(RunFigures& figures, const Rules& rules, bool computers, int ticks) {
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
    auto world = std::make_unique<MatchWorld>(rules);
    if (!stageMatchWorld(*world, spec)) return;
    figures.staged     = true;
    world->profiler    = &figures.laps;
    // 20,000 ticks give 10,000 and 6,000 give 3,000. A run of one tick gives 0, which no tick
    // matches, so bytesAtHalf stays 0.
    const int halfTick = std::min(10000, ticks / 2);
    for (int t = 0; t < ticks; ++t) {
        const Clock::time_point start = Clock::now();
        figures.laps.beginTick(world->tickCount + 1);
        world->tick(kTickSeconds);
        // Taken before the events are cleared and the players measured, so neither is part of the
        // tick time.
        figures.tickMs += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        world->events.clear();
        for (const ComputerPlayer& player : world->computerPlayers) {
            if (!seatInRange(player.seat)) continue;
            const size_t seat = static_cast<size_t>(player.seat);
            figures.largestMemory[seat] = std::max(figures.largestMemory[seat], player.perception.memory.size());
            // Overwritten each tick, so the last reading remains, while the memory above keeps its
            // peak.
            figures.siteSearches[seat]  = player.economy.siteSearches;
        }
        if (t + 1 == halfTick) figures.bytesAtHalf = allPlayersBytes(*world);
        if (t + 1 > halfTick) figures.bytesMost = std::max(figures.bytesMost, allPlayersBytes(*world));
    }
    figures.bytesAtEnd = allPlayersBytes(*world);
    world->profiler    = nullptr;
}

}  // namespace ai_bench

// Returns 1 when the data cannot be loaded or a match cannot be staged. A missed goal is only
// printed and still returns 0.
int ai_bench::run(int argc, char** argv) {
    const bench::MatchRunArgs args = bench::parseMatchRunArgs(argc, argv, 20000, BKN_DATA_DIR);
    std::string               error;
    if (!Rules::loadAll(rules(), args.folder, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    if (args.oneCore) bench::pinToCores(1);
    std::printf("Proving, %d ticks a run, %s; load %s\n", args.ticks, args.oneCore ? "one core" : "all cores",
                bench::loadAverageText().c_str());

    auto without = std::make_unique<RunFigures>();
    auto with    = std::make_unique<RunFigures>();
    runMatch(*without, rules(), false, args.ticks);
    runMatch(*with, rules(), true, args.ticks);
    if (!without->staged || !with->staged) {
        std::fprintf(stderr, "Proving could not be staged\n");
        return 1;
    }
    const AiLaps& laps        = with->laps;
    // 20,000 ticks in 10,000 ms make 2,000 ticks a second. The small floor avoids a division by
    // zero.
    const double  withoutRate = 1000.0 * args.ticks / std::max(without->tickMs, 1e-9);
    const double  withRate    = 1000.0 * args.ticks / std::max(with->tickMs, 1e-9);
    std::printf("without computer players: %8.1f ticks/s\n", withoutRate);
    std::printf("with four computer seats: %8.1f ticks/s (%.2f of the rate without)\n", withRate,
                withRate / std::max(withoutRate, 1e-9));
    // Both times come from the run with computer players: 1,500 ms of 10,000 ms is 15 %, which
    // meets the goal.
    const double share = 100.0 * laps.aiMs / std::max(with->tickMs, 1e-9);
    std::printf("computer players' share of the tick (\"ai p\"): %5.1f %%  (goal under 20 %%: %s)\n", share,
                bench::goalText(share < 20.0));
    for (const auto& [stage, ms] : laps.stageMs)
        std::printf("  %-20s %5.1f %% of the tick, %5.1f %% of the players' time\n", stage.c_str(),
                    100.0 * ms / std::max(with->tickMs, 1e-9), 100.0 * ms / std::max(laps.aiMs, 1e-9));
    std::printf("slowest think: %7.3f ms at tick %llu, its slowest stage %s (%.3f ms)  (goal under 10 ms: %s)\n",
                laps.slowestThinkMs, static_cast<unsigned long long>(laps.slowestThinkTick),
                laps.slowestStage.c_str(), laps.slowestStageMs, bench::goalText(laps.slowestThinkMs < 10.0));
    std::printf("slowest town pass or wave check: %7.3f ms\n", laps.slowestOtherMs);
    // At least 1, so a run too short for a think does not divide by zero. The queries divided by
    // it include those of town passes, wave checks and the rest of the step.
    const double thinks = static_cast<double>(std::max<uint64_t>(laps.thinks, 1));
    std::printf("%llu thinks; per think %.1f nearestPassable and %.2f canReach calls\n",
                static_cast<unsigned long long>(laps.thinks), laps.aiNav.nearestPassable / thinks,
                laps.aiNav.canReach / thinks);
    // Only growth fails: from 50,000 bytes at the halfway tick the limit is 55,000, and shrinking
    // passes. It tests the peak after that tick, not just the final figure.
    const bool flat = with->bytesMost <= with->bytesAtHalf + with->bytesAtHalf / 10;
    std::printf("players' bytes: %zu at tick %d, at most %zu after it, %zu at the end  (goal flat, within 10 %%: %s)\n",
                with->bytesAtHalf, std::min(10000, args.ticks / 2), with->bytesMost, with->bytesAtEnd,
                bench::goalText(flat));
    for (size_t seat = 0; seat < 4; ++seat)
        std::printf("  seat %zu: largest memory %zu sightings, %llu site searches\n", seat + 1,
                    with->largestMemory[seat], static_cast<unsigned long long>(with->siteSearches[seat]));
    return 0;
}
