// Builds and bakes the ground of generated maps and prints, per stage, the
// time with one thread beside the time with more, the checksums of both
// results (they must be equal) and the peak resident memory of each whole run.
//
//   bkn_terrain_bench                  1024 m, 4096 m and 8000 m
//   bkn_terrain_bench 2048 ...         the given sizes in metres
//   bkn_terrain_bench --busy 8 ...     with 8 busy loops running beside it
//   bkn_terrain_bench --threads 2,6    these thread counts against one (default: every core)
//   bkn_terrain_bench --repeat 3       each run 3 times, in turn with the run it is set against,
//                                      and the least time of each stage kept (for a noisy machine)
//
// Each run goes in a child process of its own, so that its peak (VmHWM, never
// reset) covers every stage of that run and nothing of the other. A second
// table runs 2 and 8 threads on two cores (the first two this process may use),
// as on a small or busy machine: more threads than cores must not be slower.
// The goal lines: no stage slower with N threads than with one, 8 threads on two
// cores within 5 % of 2 threads, and the 8000 m total under 5 s on 8 quiet cores.

#include "benches.h"
#include "bench_support.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <csignal>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "base/parallel.h"
#include "data/scenery_defs.h"
#include "defs/map_def.h"
#include "terrain/erosion.h"
#include "terrain/ground_cover.h"
#include "terrain/ground_maps.h"
#include "terrain/nav_grid.h"
#include "terrain/relief.h"
#include "terrain/terrain.h"

namespace terrain_bench {

using Clock = std::chrono::steady_clock;

constexpr int kStages = 7;
const char* const kStageNames[kStages] = {"build", "nav grid", "relief", "erosion", "cover", "ground maps",
                                          "edit 128 m"};

// What one run sends back to the parent.
struct RunResult {
    double   seconds[kStages] = {};
    uint32_t checksum[kStages] = {};
    double   peakMiB = 0.0;
    int32_t  vertices = 0;
    int32_t  scale = 0;
    int32_t  threadsMade = 0;  // threads of the process at the end: the caller and the pool
};

// Threads of this process now.
int32_t threadCount() {
    std::ifstream status("/proc/self/status");
    std::string   line;
    while (std::getline(status, line))
        if (line.rfind("Threads:", 0) == 0) return std::atoi(line.c_str() + 8);
    return 0;
}

// FNV-1a over the bytes of a stage's result: a change of any output value shows.
template <typename T>
uint32_t checksum(const std::vector<T>& v) {
    uint32_t h = 2166136261u;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(v.data());
    for (size_t i = 0; i < v.size() * sizeof(T); ++i) h = (h ^ p[i]) * 16777619u;
    return h;
}

template <typename F>
double timed(F&& f) {
    const Clock::time_point start = Clock::now();
    f();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The grid's thread count, where its settings have one.
template <typename S>
void setGridThreads(S& settings, int threads) {
    if constexpr (requires { settings.threads = threads; }) settings.threads = threads;
}

RunResult runOnce(int32_t metres, int threads) {
    RunResult out;
    const int32_t cells = metres / 2;
    const float side = float(cells) * 2.0f;
    const bkn::BakeSpec bake{.threads = threads};
    const bkn::CliffSettings cliffs;
    bkn::Terrain terrain;
    bkn::NavGrid grid;
    std::vector<float> relief, erosion;
    std::vector<bkn::CoverWeights> cover;
    bkn::GroundMaps maps;
    int32_t scale = 1;

    out.seconds[0] = timed([&] {
        terrain.build({.widthCells = cells,
                       .depthCells = cells,
                       .seed = 1962u,
                       .starts = {{side * 0.2f, side * 0.2f},
                                  {side * 0.8f, side * 0.2f},
                                  {side * 0.2f, side * 0.8f},
                                  {side * 0.8f, side * 0.8f}},
                       .border = true,
                       .threads = threads});
        // A lake in one corner so the water paths run too.
        for (int32_t row = cells / 3; row < cells / 3 + cells / 10; ++row)
            for (int32_t col = cells / 2; col < cells / 2 + cells / 10; ++col)
                terrain.setVertexWaterLevel(col, row, 0.5f);
    });
    out.checksum[0] = checksum(terrain.heights);
    out.seconds[1] = timed([&] {
        bkn::NavBuildSettings settings{.groundClearance = 2.0f, .deepWaterClearance = 6.0f};
        setGridThreads(settings, threads);
        grid.build(terrain, settings);
    });
    const std::vector<uint8_t>& blocked = grid.classes[0].terrainBlocked;
    out.checksum[1] = checksum(blocked) ^ checksum(grid.classes[0].clearanceBlocked) ^ checksum(grid.classes[0].regionOfCell);
    out.seconds[2] = timed([&] { relief = bkn::bakeReliefHeights(terrain, blocked, cliffs, bake); });
    out.checksum[2] = checksum(relief);
    out.seconds[3] = timed([&] {
        scale = bkn::erosionScaleFor(terrain);
        erosion = bkn::computeErosionMap(relief, terrain.width, terrain.depth, terrain.cellSize, scale,
                                         bkn::kNoWaterLevel, bkn::erosionSeedFor(terrain), bake);
        terrain.applyReliefDetail(blocked, relief, erosion, scale, {0, 0}, {-1, -1}, bake);
    });
    out.checksum[3] = checksum(erosion) ^ checksum(relief);
    out.seconds[4] = timed([&] { cover = bkn::bakeGroundCover(terrain, relief, cliffs, bake); });
    out.checksum[4] = checksum(cover);
    out.seconds[5] = timed([&] { maps = bkn::bakeGroundMoisture(terrain, relief, cover, bake); });
    out.checksum[5] = checksum(maps.splat) ^ checksum(maps.landform) ^ checksum(maps.cover);

    // An editor edit of a 128 m square in the middle (scale-1 maps only).
    if (scale == 1) {
        const bkn::VertexCoord first{cells / 2 - 32, cells / 2 - 32}, last{cells / 2 + 32, cells / 2 + 32};
        out.seconds[6] = timed([&] {
            terrain.roughenSteepGround(blocked, cliffs, first, last, relief, bake);
            bkn::erodeRegion(relief, terrain.width, terrain.depth, terrain.cellSize, bkn::kNoWaterLevel,
                             bkn::erosionSeedFor(terrain), first, last, 12, erosion);
            terrain.applyReliefDetail(blocked, relief, erosion, 1, first, last, bake);
            const int32_t stride = last.col - first.col + 1;
            std::vector<bkn::CoverWeights> rect(size_t(stride) * size_t(stride));
            terrain.groundCoverWeights(relief, cliffs, first, last, rect, first, stride, bake);
            terrain.groundCoverWeights(relief, cliffs, first, last, cover, {0, 0}, 0, bake);
            bkn::updateGroundMoisture(terrain, relief, cover, first, last, maps);
        });
        out.checksum[6] = checksum(relief) ^ checksum(erosion) ^ checksum(cover) ^ checksum(maps.splat) ^
                          checksum(maps.landform);
    }
    out.vertices = terrain.vertexCount();
    out.scale = scale;
    out.peakMiB = bkn::bench::peakMiB();
    out.threadsMade = threadCount();
    return out;
}

// One run in a child process, on the first `cores` CPUs when cores > 0; false
// when the child failed.
bool runInChild(int32_t metres, int threads, RunResult& result, int cores = 0) {
    return bkn::bench::runInChildProcess(
        [&] {
            if (cores > 0) bkn::bench::pinToCores(cores);
            return runOnce(metres, threads);
        },
        result);
}

// Keeps the least time of each stage of `run` in `best` (the checksums are the same).
void keepFastest(RunResult& best, const RunResult& run, bool first) {
    if (first) {
        best = run;
        return;
    }
    for (int s = 0; s < kStages; ++s) best.seconds[s] = std::fmin(best.seconds[s], run.seconds[s]);
}

// Runs of `threadsA` and `threadsB` in turn, `repeat` times, the least time of
// each stage kept; false when a run failed.
bool runPair(int32_t metres, int threadsA, int threadsB, int cores, int repeat, RunResult& a, RunResult& b) {
    for (int k = 0; k < repeat; ++k) {
        RunResult ra, rb;
        if (!runInChild(metres, threadsA, ra, cores) || !runInChild(metres, threadsB, rb, cores)) return false;
        keepFastest(a, ra, k == 0);
        keepFastest(b, rb, k == 0);
    }
    return true;
}

// Busy loops in processes of their own, on every core this process may use:
// a busy machine on demand. Ended by their ids at exit.
std::vector<pid_t> startBusyLoops(int count) {
    std::vector<pid_t> pids;
    for (int i = 0; i < count; ++i) {
        const pid_t pid = fork();
        if (pid == 0) {
            volatile uint64_t spin = 0;
            for (;;) spin = spin + 1;
        }
        if (pid > 0) pids.push_back(pid);
    }
    return pids;
}

void stopBusyLoops(const std::vector<pid_t>& pids) {
    for (const pid_t pid : pids) kill(pid, SIGKILL);
    for (const pid_t pid : pids) waitpid(pid, nullptr, 0);
}

// The worst ratio of a stage's time with `many` to its time with `base`.
struct Worst {
    double ratio = 0.0;
    int    stage = 0;
};

void benchSize(int32_t metres, const std::vector<int>& threadCounts, int repeat) {
    std::printf("\n%d m map (load average %s)\n", metres, bkn::bench::loadAverageText().c_str());
    double totalLargest = 0.0;
    RunResult one;
    for (const int threads : threadCounts) {
        RunResult many;
        if (!runPair(metres, 1, threads, 0, repeat, one, many)) {
            std::printf("  the runs on 1 and %d threads failed\n", threads);
            continue;
        }
        std::printf("  %d x %d cells, %d vertices, erosion scale %d\n", metres / 2, metres / 2, one.vertices,
                    one.scale);
        std::printf("  %-12s %10s %10s %8s  %-9s %-9s %s   (load average %s)\n", "stage", "1 thread", "threads",
                    "N / 1", "checksum", "checksum", "same", bkn::bench::loadAverageText().c_str());
        std::printf("  %-12s %10s %10d\n", "", "s", threads);
        double totalOne = 0.0, totalMany = 0.0;
        bool allSame = true;
        Worst worst;
        for (int s = 0; s < kStages; ++s) {
            if (s == kStages - 1 && one.scale != 1) continue;
            const bool same = one.checksum[s] == many.checksum[s];
            allSame = allSame && same;
            if (s < kStages - 1) {
                totalOne += one.seconds[s];
                totalMany += many.seconds[s];
            }
            const double ratio = many.seconds[s] / std::fmax(1e-9, one.seconds[s]);
            if (ratio > worst.ratio) worst = {ratio, s};
            std::printf("  %-12s %10.3f %10.3f %7.2fx  %08x  %08x  %s\n", kStageNames[s], one.seconds[s],
                        many.seconds[s], ratio, one.checksum[s], many.checksum[s], same ? "yes" : "NO");
            if (s == kStages - 2)
                std::printf("  %-12s %10.3f %10.3f %7.2fx\n", "total", totalOne, totalMany,
                            totalMany / std::fmax(1e-9, totalOne));
        }
        totalLargest = totalMany;
        std::printf("  peak RSS of the whole run (VmHWM): %.1f MiB with 1 thread, %.1f MiB with %d\n", one.peakMiB,
                    many.peakMiB, threads);
        std::printf("  results %s\n", allSame ? "bit-identical" : "DIFFER");
        std::printf("  goal: no stage slower with %d threads than with 1: %s (worst %s, %.2fx)\n", threads,
                    bkn::bench::goalText(worst.ratio <= 1.0), kStageNames[worst.stage], worst.ratio);
    }

    // More threads than cores: waiting threads must leave the cores to the work.
    RunResult two, crowded;
    if (!runPair(metres, 2, 8, 2, repeat, two, crowded)) {
        std::printf("  on two cores: a run failed\n");
        return;
    }
    std::printf("  on two cores %12s %10s %8s  %s   (load average %s)\n", "2 threads", "8 threads", "8 / 2", "same",
                bkn::bench::loadAverageText().c_str());
    double totalTwo = 0.0, totalCrowded = 0.0;
    Worst worst;
    for (int s = 0; s < kStages - 1; ++s) {
        totalTwo += two.seconds[s];
        totalCrowded += crowded.seconds[s];
        const double ratio = crowded.seconds[s] / std::fmax(1e-9, two.seconds[s]);
        if (ratio > worst.ratio) worst = {ratio, s};
        std::printf("  %-12s %12.3f %10.3f %7.2fx  %s\n", kStageNames[s], two.seconds[s], crowded.seconds[s], ratio,
                    two.checksum[s] == crowded.checksum[s] && two.checksum[s] == one.checksum[s] ? "yes" : "NO");
    }
    std::printf("  %-12s %12.3f %10.3f %7.2fx\n", "total", totalTwo, totalCrowded,
                totalCrowded / std::fmax(1e-9, totalTwo));
    std::printf("  threads made on two cores: %d with 2 threads asked, %d with 8\n", two.threadsMade,
                crowded.threadsMade);
    std::printf("  goal: no stage more than 5 %% slower with 8 threads than with 2 on two cores: %s (worst %s, %.2fx)\n",
                bkn::bench::goalText(worst.ratio <= 1.05), kStageNames[worst.stage], worst.ratio);
    if (metres == 8000 && totalLargest > 0.0)
        std::printf("  goal: 8000 m in under 5 s on 8 quiet cores: %.3f s with %d threads on %d cores (%s here)\n",
                    totalLargest, threadCounts.back(), bkn::hardwareThreads(),
                    bkn::bench::goalText(totalLargest < 5.0));
}

}  // namespace terrain_bench

int terrain_bench::run(int argc, char** argv) {
    std::vector<int32_t> sizes;
    std::vector<int> threadCounts;
    int busy = 0, repeat = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--busy" && i + 1 < argc) {
            busy = std::atoi(argv[++i]);
        } else if (arg == "--repeat" && i + 1 < argc) {
            repeat = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--threads" && i + 1 < argc) {
            for (const char* p = argv[++i]; *p != 0;) {
                if (std::atoi(p) > 0) threadCounts.push_back(std::atoi(p));
                p = std::strchr(p, ',') != nullptr ? std::strchr(p, ',') + 1 : p + std::strlen(p);
            }
        } else {
            sizes.push_back(std::atoi(argv[i]));
        }
    }
    if (sizes.empty()) sizes = {1024, 4096, 8000};
    if (threadCounts.empty()) threadCounts = {bkn::hardwareThreads()};
    const std::vector<pid_t> loops = startBusyLoops(busy);
    std::printf("terrain bench: %d cores, %d busy loops beside it, least of %d runs\n", bkn::hardwareThreads(), busy,
                repeat);
    std::fflush(stdout);
    for (const int32_t m : sizes) {
        benchSize(m, threadCounts, repeat);
        std::fflush(stdout);
    }
    stopBusyLoops(loops);
    return 0;
}
