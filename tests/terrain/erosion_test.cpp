#include <gtest/gtest.h>

#include <atomic>
#include <cmath>

#include "terrain/erosion.h"
#include "terrain/erosion_local.h"

namespace bkn {
namespace {

// Rolling hills over a w x d grid of vertices.
std::vector<float> hills(int32_t w, int32_t d) {
    std::vector<float> h;
    for (int32_t row = 0; row <= d; ++row)
        for (int32_t col = 0; col <= w; ++col)
            h.push_back(20.0f + 6.0f * std::sin(float(col) * 0.21f) * std::cos(float(row) * 0.17f) + 0.3f * float(col));
    return h;
}

TEST(Erosion, DeterministicAndShapedByTheScale) {
    const std::vector<float> h = hills(40, 30);
    const std::vector<float> a = computeErosionMap(h, 40, 30, 2.0f, 1, -1.2f, 17u);
    const std::vector<float> b = computeErosionMap(h, 40, 30, 2.0f, 1, -1.2f, 17u);
    const std::vector<float> c = computeErosionMap(h, 40, 30, 2.0f, 1, -1.2f, 18u);
    ASSERT_EQ(a.size(), 41u * 31u);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    float lowest = 0.0f, highest = 0.0f;
    for (const float v : a) {
        lowest = std::min(lowest, v);
        highest = std::max(highest, v);
    }
    EXPECT_LT(lowest, 0.0f) << "carved somewhere";
    EXPECT_GT(highest, 0.0f) << "deposited somewhere";
    EXPECT_EQ(computeErosionMap(h, 40, 30, 2.0f, 2, -1.2f, 17u).size(), 81u * 61u);
}

TEST(Erosion, NothingToErode) {
    struct Case {
        const char* what;
        std::vector<float> heights;
        int32_t scale;
    };
    const Case cases[] = {
        {"flat ground", std::vector<float>(21u * 21u, 5.0f), 1},
        {"flat ground, fine grid", std::vector<float>(21u * 21u, 5.0f), 2},
        {"below the floor (the sea)", [] {
             std::vector<float> h = hills(20, 20);
             for (float& v : h) v -= 40.0f;
             return h;
         }(), 1},
        {"one value short", std::vector<float>(21u * 21u - 1u, 5.0f), 2},
    };
    for (const Case& c : cases) {
        const std::vector<float> map = computeErosionMap(c.heights, 20, 20, 2.0f, c.scale, -1.2f, 99u);
        const size_t side = size_t(20 * c.scale + 1);
        EXPECT_EQ(map, std::vector<float>(side * side, 0.0f)) << c.what;
    }
    EXPECT_EQ(computeErosionMap({}, 0, 0, 2.0f, 1, -1.2f, 1u).size(), 1u) << "an empty grid: one zero point";
}

TEST(Erosion, RegionWindowAndBlend) {
    const int32_t W = 60, D = 50;
    const std::vector<float> h = hills(W, D);
    const std::vector<float> old = computeErosionMap(h, W, D, 2.0f, 1, -1.2f, 477u);

    // Too small a window, or maps of the wrong size: nothing changes.
    for (const VertexCoord last : {VertexCoord{20, 20}, VertexCoord{23, 22}}) {
        std::vector<float> map = old;
        erodeRegion(h, W, D, 2.0f, -1.2f, 477u, {20, 20}, last, 12, map);
        EXPECT_EQ(map, old);
    }
    std::vector<float> shortMap(old.begin(), old.end() - 1);
    erodeRegion(h, W, D, 2.0f, -1.2f, 477u, {10, 10}, {40, 30}, 12, shortMap);
    EXPECT_EQ(shortMap.size(), old.size() - 1);
    std::vector<float> map = old;
    erodeRegion(std::vector<float>(10, 1.0f), W, D, 2.0f, -1.2f, 477u, {10, 10}, {40, 30}, 12, map);
    EXPECT_EQ(map, old) << "heights of the wrong size";

    // A 30 x 20 rectangle gives a 30-cell window centred on it.
    erodeRegion(h, W, D, 2.0f, -1.2f, 477u, {10, 10}, {40, 30}, 12, map);
    const int32_t n = 30, col0 = 10, row0 = 5;
    std::vector<float> window;
    for (int32_t row = row0; row <= row0 + n; ++row)
        for (int32_t col = col0; col <= col0 + n; ++col) window.push_back(h[size_t(col + (W + 1) * row)]);
    const std::vector<float> fresh =
        computeErosionMap(window, n, n, 2.0f, 1, -1.2f, 477u ^ (uint32_t(col0) * 7919u + uint32_t(row0) * 104729u));
    for (int32_t row = 0; row <= D; ++row)
        for (int32_t col = 0; col <= W; ++col) {
            const size_t i = size_t(col + (W + 1) * row);
            const int32_t k = col - col0, j = row - row0;
            const bool inWindow = k >= 0 && j >= 0 && k <= n && j <= n;
            const int32_t e = inWindow ? std::min(std::min(j, n - j), std::min(k, n - k)) : -1;
            if (e <= 0) {
                EXPECT_EQ(map[i], old[i]) << "outside the window and on its edge: the old map";
            } else if (e >= 12) {
                EXPECT_EQ(map[i], old[i] + (fresh[size_t(k + (n + 1) * j)] - old[i]) * 1.0f) << col << "," << row;
            }
        }
    EXPECT_NE(map, old);
}

}  // namespace
}  // namespace bkn

namespace bkn {
namespace {

TEST(Erosion, DropletCountOfTheGrid) {
    struct Case {
        int32_t width, depth, scale;
        int32_t droplets;
    };
    const Case cases[] = {
        {60, 50, 1, 61 * 51 / 6},    // 518: one per 6 points
        {60, 50, 2, 121 * 101 / 3},  // 4073: one per 3 points of the finer grid
        {5, 0, 1, 1},                // 6 points: exactly one
        {4, 0, 1, 0},                // 5 points: none, the division truncates
        {1, 0, 2, 1},                // 3 points of the finer grid: one
        {4000, 4000, 1, 4001 * 4001 / 6},
        {550, 500, 2, 1101 * 1001 / 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(erosionDropletCount(c.width, c.depth, c.scale), c.droplets)
            << c.width << " x " << c.depth << " at scale " << c.scale;
}

TEST(Erosion, RampCarvedNearItsTopAndDepositedAtItsFoot) {
    // A slope falling 0.6 m per cell along x for 40 cells onto a flat apron.
    const int32_t W = 64, D = 24, top = 40;
    std::vector<float> h;
    for (int32_t row = 0; row <= D; ++row)
        for (int32_t col = 0; col <= W; ++col) h.push_back(col < top ? 30.0f - 0.6f * float(col) : 30.0f - 0.6f * float(top));
    struct Band {
        const char* what;
        int32_t col0, col1;
        bool carved;
    };
    const Band bands[] = {
        {"upper slope", 2, 14, true},
        {"foot of the slope", top, top + 8, false},
    };
    for (const int32_t scale : {1, 2}) {
        const std::vector<float> map = computeErosionMap(h, W, D, 2.0f, scale, -1.2f, 5u);
        const size_t stride = size_t(W * scale + 1);
        for (const Band& b : bands) {
            double sum = 0.0;
            for (int32_t row = 2 * scale; row <= (D - 2) * scale; ++row)
                for (int32_t col = b.col0 * scale; col <= b.col1 * scale; ++col) sum += map[size_t(col) + size_t(row) * stride];
            if (b.carved) {
                EXPECT_LT(sum, 0.0) << b.what << " at scale " << scale;
            } else {
                EXPECT_GT(sum, 0.0) << b.what << " at scale " << scale;
            }
        }
    }
}

}  // namespace
}  // namespace bkn

namespace bkn {
namespace {

// Large grids spread the droplets over threads by tiles; the map keeps its bits
// with any count, on both grid scales.
TEST(Erosion, SameMapOnAnyThreadCount) {
    struct Case {
        int32_t width, depth, scale;
    };
    const Case cases[] = {{520, 400, 1}, {260, 200, 2}};  // at least 3 tiles of 128 points a side
    for (const Case& c : cases) {
        std::vector<float> h;
        for (int32_t row = 0; row <= c.depth; ++row)
            for (int32_t col = 0; col <= c.width; ++col)
                h.push_back(30.0f + 12.0f * std::sin(float(col) * 0.037f) * std::cos(float(row) * 0.029f) +
                            4.0f * std::sin(float(col + 3 * row) * 0.11f));
        const std::vector<float> one =
            computeErosionMap(h, c.width, c.depth, 2.0f, c.scale, -1.2f, 31u, {.threads = 1});
        for (const int threads : {2, 3, 5, 8}) {
            const std::vector<float> many =
                computeErosionMap(h, c.width, c.depth, 2.0f, c.scale, -1.2f, 31u, {.threads = threads});
            EXPECT_TRUE(many == one) << c.width << " x " << c.depth << " at scale " << c.scale << ", " << threads
                                     << " threads";
        }
    }
}

}  // namespace
}  // namespace bkn

namespace bkn {
namespace {

// A worker that gets no core for the whole walk holds nothing up: the others
// take its tiles and run every droplet, with the same bits as one thread.
TEST(Erosion, WalkEndsWhileOneWorkerIsHeldBack) {
    const int32_t W = 300, D = 260;  // three tiles of 128 points a side: the tiled walk
    std::vector<float> h;
    for (int32_t row = 0; row <= D; ++row)
        for (int32_t col = 0; col <= W; ++col)
            h.push_back(30.0f + 12.0f * std::sin(float(col) * 0.037f) * std::cos(float(row) * 0.029f));
    const std::vector<float> one = computeErosionMap(h, W, D, 2.0f, 1, -1.2f, 31u, {.threads = 1});
    for (const int threads : {2, 3}) {
        // The second worker starts only once the first has found nothing left to run.
        std::atomic<bool> firstDone{false};
        const ErosionWorkerHooks hooks{
            .started =
                [&](int worker) {
                    if (worker == 1) firstDone.wait(false);
                },
            .finished =
                [&](int worker) {
                    if (worker != 0) return;
                    firstDone.store(true);
                    firstDone.notify_all();
                },
        };
        const std::vector<float> held = computeErosionMap(h, W, D, 2.0f, 1, -1.2f, 31u, {.threads = threads}, hooks);
        EXPECT_TRUE(held == one) << threads << " threads";
    }
}

}  // namespace
}  // namespace bkn
