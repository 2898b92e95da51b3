#pragma once
// Small helpers the benchmark programs share.

#include <malloc.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace bkn::bench {

// The arguments of a timed match: "--all-cores", a tick count, else the data folder.
struct MatchRunArgs {
    bool        oneCore = true;
    int         ticks   = 0;
    std::string folder;
};

inline MatchRunArgs parseMatchRunArgs(int argc, char** argv, int defaultTicks, std::string defaultFolder) {
    MatchRunArgs args{true, defaultTicks, std::move(defaultFolder)};
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--all-cores")
            args.oneCore = false;
        else if (std::atoi(argv[i]) > 0)
            args.ticks = std::atoi(argv[i]);
        else
            args.folder = argv[i];
    }
    return args;
}

inline const char* goalText(bool met) { return met ? "met" : "MISSED"; }

// Milliseconds from start to now.
inline double msSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The fastest of `runs` calls of work(run), in milliseconds.
template <class Work>
double fastestMs(int runs, Work&& work) {
    double best = 1e30;
    for (int run = 0; run < runs; ++run) {
        const auto start = std::chrono::steady_clock::now();
        work(run);
        best = std::min(best, msSince(start));
    }
    return best;
}

// CPU time of the whole process (every thread of it), in seconds: on a shared machine
// it moves less than the wall clock, which also runs while others hold the core.
inline double processCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// CPU time of the calling thread, in seconds.
inline double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// A share of a sorted list, 0 the least, 1 the greatest, the nearest element below.
inline double sortedShare(const std::vector<double>& sorted, double share) {
    if (sorted.empty()) return 0.0;
    return sorted[static_cast<size_t>(share * static_cast<double>(sorted.size() - 1))];
}

// Figures of two pieces of work timed side by side over many rounds: the median time of each,
// and the median and quartiles of their ratio round by round (first over second), so that a
// stretch in which a neighbour held the core moves both sides of one round together.
struct PairedFigures {
    int    rounds      = 0;
    double first       = 0.0;  // median seconds
    double second      = 0.0;
    double ratio       = 0.0;  // median of first / second
    double ratioLow    = 0.0;  // lower quartile
    double ratioHigh   = 0.0;  // upper quartile
};

inline PairedFigures pairedFigures(std::vector<double> first, std::vector<double> second) {
    PairedFigures f;
    f.rounds = static_cast<int>(std::min(first.size(), second.size()));
    std::vector<double> ratios;
    for (int i = 0; i < f.rounds; ++i)
        if (second[static_cast<size_t>(i)] > 0.0) ratios.push_back(first[static_cast<size_t>(i)] / second[static_cast<size_t>(i)]);
    std::sort(first.begin(), first.end());
    std::sort(second.begin(), second.end());
    std::sort(ratios.begin(), ratios.end());
    f.first     = sortedShare(first, 0.5);
    f.second    = sortedShare(second, 0.5);
    f.ratio     = sortedShare(ratios, 0.5);
    f.ratioLow  = sortedShare(ratios, 0.25);
    f.ratioHigh = sortedShare(ratios, 0.75);
    return f;
}

// Runs first() and second() `rounds` times each in the calling thread's CPU time, taking turns
// and swapping which goes first every round, so neither always meets the caches the other left.
template <class First, class Second>
PairedFigures pairedRuns(int rounds, First&& first, Second&& second) {
    std::vector<double> a, b;
    for (int round = 0; round < rounds; ++round)
        for (int side = 0; side < 2; ++side) {
            const bool   firstNow = (side == 0) == (round % 2 == 0);
            const double start    = threadCpuSeconds();
            if (firstNow) first();
            else second();
            (firstNow ? a : b).push_back(threadCpuSeconds() - start);
        }
    return pairedFigures(std::move(a), std::move(b));
}

// One moment on both clocks.
struct ClockReading {
    std::chrono::steady_clock::time_point wall = std::chrono::steady_clock::now();
    double                                cpu  = processCpuSeconds();
};

// Seconds by the wall clock and of the process's CPU time, summed over stretches.
struct WallAndCpu {
    double wall = 0.0;
    double cpu  = 0.0;

    // Adds the stretch from `start` to now; returns it.
    WallAndCpu addSince(const ClockReading& start) {
        const ClockReading now;
        const WallAndCpu   stretch{std::chrono::duration<double>(now.wall - start.wall).count(), now.cpu - start.cpu};
        wall += stretch.wall;
        cpu += stretch.cpu;
        return stretch;
    }
    void add(const WallAndCpu& other) {
        wall += other.wall;
        cpu += other.cpu;
    }
};

// Peak resident set of this process since it started, in MiB.
inline double peakMiB() {
    std::ifstream status("/proc/self/status");
    std::string   line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
    return 0.0;
}

// Resident memory now, in MiB.
inline double residentMiB() {
    std::ifstream status("/proc/self/status");
    std::string   line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
    return 0.0;
}

// Hands freed memory back to the system and starts the peak resident count
// (peakMiB) again from what is resident now.
inline void resetPeakResident() {
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
}

// The system's load averages over 1, 5 and 15 minutes, as "/proc/loadavg" gives them.
inline std::string loadAverageText() {
    std::ifstream file("/proc/loadavg");
    std::string   one, five, fifteen;
    file >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

// Keeps the calling process on the first `cores` CPUs it may use.
inline void pinToCores(int cores) {
    cpu_set_t allowed, pinned;
    CPU_ZERO(&pinned);
    if (sched_getaffinity(0, sizeof(allowed), &allowed) != 0) return;
    for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < cores; ++cpu)
        if (CPU_ISSET(cpu, &allowed)) {
            CPU_SET(cpu, &pinned);
            ++taken;
        }
    sched_setaffinity(0, sizeof(pinned), &pinned);
}

// Runs work() in a child process of its own, so that its peak memory and its
// state are its own, and copies the plain record it returns back through a
// pipe; false when the child failed or died.
template <class Result, class Work>
bool runInChildProcess(Work&& work, Result& result) {
    static_assert(std::is_trivially_copyable_v<Result>, "the result crosses a pipe byte for byte");
    int fds[2];
    if (pipe(fds) != 0) return false;
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return false;
    }
    if (pid == 0) {
        close(fds[0]);
        const Result  r       = work();
        const ssize_t written = write(fds[1], &r, sizeof(r));
        _exit(written == static_cast<ssize_t>(sizeof(r)) ? 0 : 1);
    }
    close(fds[1]);
    size_t got = 0;
    char*  dst = reinterpret_cast<char*>(&result);
    while (got < sizeof(result)) {
        const ssize_t n = read(fds[0], dst + got, sizeof(result) - got);
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return got == sizeof(result) && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace bkn::bench
