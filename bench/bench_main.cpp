// One program for every benchmark, so that the libraries are linked once rather than once a
// benchmark. It runs the benchmark named by the name it was started under
// (build/bench/bkn_nav_bench, a link to bkn_bench) or else by its first word
// (`bkn_bench nav 2048`), which the benchmark then sees as its program name.

#include "benches.h"

#include <cstdio>
#include <string_view>

namespace bench_main {

struct BenchEntry {
    std::string_view name;  // "nav" for bkn_nav_bench
    int (*run)(int argc, char** argv);
};

#define BKN_BENCH(name) {#name, name##_bench::run},
constexpr BenchEntry kBenches[] = {
#include "bench_list.h"
};
#undef BKN_BENCH

// The benchmark a word names: "nav", "bkn_nav_bench" or a path ending in the latter.
const BenchEntry* findBench(std::string_view word) {
    if (const size_t slash = word.rfind('/'); slash != std::string_view::npos) word.remove_prefix(slash + 1);
    constexpr std::string_view kPrefix = "bkn_", kSuffix = "_bench";
    if (word.size() > kPrefix.size() + kSuffix.size() && word.starts_with(kPrefix) && word.ends_with(kSuffix))
        word = word.substr(kPrefix.size(), word.size() - kPrefix.size() - kSuffix.size());
    for (const BenchEntry& entry : kBenches)
        if (word == entry.name) return &entry;
    return nullptr;
}

}  // namespace bench_main

int main(int argc, char** argv) {
    using bench_main::findBench;
    if (argc > 0)
        if (const bench_main::BenchEntry* entry = findBench(argv[0])) return entry->run(argc, argv);
    if (argc > 1)
        if (const bench_main::BenchEntry* entry = findBench(argv[1])) return entry->run(argc - 1, argv + 1);
    std::fprintf(stderr, "usage: bkn_bench <benchmark> [its arguments], or start it as bkn_<benchmark>_bench\n"
                         "benchmarks:");
    for (const bench_main::BenchEntry& entry : bench_main::kBenches)
        std::fprintf(stderr, " %.*s", static_cast<int>(entry.name.size()), entry.name.data());
    std::fprintf(stderr, "\n");
    return 2;
}
