#pragma once
// The entries of the benchmarks bench_list.h lists, each called as the program's main.

#define BKN_BENCH(name)                                                                                         \
    namespace name##_bench {                                                                                    \
    int run(int argc, char** argv);                                                                             \
    }
#include "bench_list.h"
#undef BKN_BENCH
