/*
 * Checks that parallelForBands visits each item exactly once and cuts the same bands for thread
 * arguments 1, 3 and 0. The ranges include negative starts, a band wider than the range, and empty
 * and reversed ranges.
 */
#include "base/parallel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <vector>

namespace bkn {
namespace {

TEST(ParallelForBands, EveryItemOnceInTheSameBandsForAnyThreadCount) {
    struct Case {
        int32_t begin, end, band;
    };
    const Case cases[] = {{0, 100, 7}, {5, 6, 16}, {-10, 10, 3}, {0, 1000, 1000}, {0, 0, 4}, {3, 1, 4}};
    for (const Case& c : cases) {
        std::vector<std::vector<int32_t>> seen;
        for (int threads : {1, 3, 0}) {
            constexpr int32_t kNone = INT32_MIN;
            std::vector<int32_t> bandOf(size_t(std::max(0, c.end - c.begin)), kNone);
            std::atomic<int> calls{0};
            parallelForBands(c.begin, c.end, c.band, threads, [&](int32_t b, int32_t e) {
                ++calls;
                // Bands write to separate elements, so no lock is needed; an item handed out twice
                // would already hold a band start.
                for (int32_t i = b; i < e; ++i) {
                    EXPECT_EQ(bandOf[size_t(i - c.begin)], kNone);
                    bandOf[size_t(i - c.begin)] = b;
                }
            });
            for (int32_t v : bandOf) EXPECT_NE(v, kNone);
            seen.push_back(bandOf);
        }
        // Each element holds the first item of its band, so equal vectors mean equal band borders.
        EXPECT_EQ(seen[0], seen[1]);
        EXPECT_EQ(seen[0], seen[2]);
    }
}

}  // namespace
}  // namespace bkn
