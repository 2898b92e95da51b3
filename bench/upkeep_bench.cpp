// The world's upkeep on one core: the grass mask, the town tiles, the labels.

#include <cstdio>

#include "upkeep_bench.h"

int main() {
    std::printf("town labels, 200 towns: %.3f ms a call\n", bkn::bench::townLabelsMilliseconds());
    return 0;
}
