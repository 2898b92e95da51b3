#include "base/parallel.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace bkn {

int hardwareThreads() { return std::max(1, int(std::thread::hardware_concurrency())); }

void parallelForBands(int32_t begin, int32_t end, int32_t band, int threads,
                      const std::function<void(int32_t, int32_t)>& fn) {
    if (end <= begin) return;
    band = std::max<int32_t>(1, band);
    const int64_t bands = (int64_t(end) - begin + band - 1) / band;
    const int64_t wanted = threads > 0 ? threads : hardwareThreads();
    const int workers = int(std::clamp<int64_t>(wanted, 1, bands));
    std::atomic<int64_t> next{0};
    auto run = [&] {
        for (int64_t b = next++; b < bands; b = next++) {
            const int32_t first = int32_t(begin + b * band);
            fn(first, int32_t(std::min<int64_t>(int64_t(first) + band, end)));
        }
    };
    std::vector<std::thread> pool;
    pool.reserve(size_t(workers - 1));
    for (int i = 1; i < workers; ++i) pool.emplace_back(run);
    run();
    for (std::thread& t : pool) t.join();
}

}  // namespace bkn
