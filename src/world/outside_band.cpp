#include "world/outside_band.h"

#include "terrain/terrain.h"

#include <algorithm>
#include <cmath>

namespace bkn {

namespace {

// How far in from the edge unreachable ground counts as the band, metres.
constexpr float kBandReach = 40.0f;
// The band takes its height from ground this far inside the map, metres.
constexpr float kInnerInset = 30.0f;
// Spacing of the five height taps along the edge, metres.
constexpr float kTapSpacing = 8.0f;
// Inner ground below this is deep water, and the band stays water.
constexpr float kDeepWater = -1.5f;
// The band's lowest drawn height otherwise: just under the no-water level.
constexpr float kBandFloor = -0.6f;
// Each blur keeps this share of a vertex's value, so the band stays clear.
constexpr float kBlurKeep = 0.6f;

// lo wins over hi on maps too small for both.
float clampLow(float v, float lo, float hi) { return std::max(lo, std::min(v, hi)); }

}  // namespace

std::vector<float> markOutsideBand(const Terrain& terrain, const std::vector<uint8_t>& reachable,
                                   std::vector<float>& relief) {
    const int32_t cols = terrain.width, rows = terrain.depth;
    std::vector<float> mask(size_t(std::max(0, terrain.vertexCount())), 0.0f);
    if (cols <= 0 || rows <= 0 || reachable.size() != size_t(cols) * size_t(rows) ||
        relief.size() != mask.size())
        return mask;
    const float cell = terrain.cellSize;

    const auto reached = [&](int32_t j, int32_t i) {
        return reachable[size_t(std::clamp(j, 0, cols - 1)) + size_t(std::clamp(i, 0, rows - 1)) * size_t(cols)] != 0;
    };
    // Free: none of the four cells round the vertex is reachable.
    const auto candidate = [&](int32_t j, int32_t i) {
        if (j < 0 || i < 0 || j > cols || i > rows) return false;
        if (cell * float(std::min({j, cols - j, i, rows - i})) > kBandReach) return false;
        return !reached(j - 1, i - 1) && !reached(j, i - 1) && !reached(j - 1, i) && !reached(j, i);
    };

    std::vector<uint8_t> visited(mask.size(), 0);
    std::vector<int32_t> stack;
    const auto visit = [&](int32_t j, int32_t i) {
        if (!candidate(j, i)) return;
        uint8_t& seen = visited[size_t(terrain.vertexIndex(j, i))];
        if (seen) return;
        seen = 1;
        stack.push_back(terrain.vertexIndex(j, i));
    };
    for (int32_t t = 0; t <= std::max(cols, rows); ++t) {
        visit(t, 0);
        visit(t, rows);
        visit(0, t);
        visit(cols, t);
    }
    std::vector<int32_t> band;
    while (!stack.empty()) {
        const int32_t v = stack.back();
        stack.pop_back();
        band.push_back(v);
        const int32_t j = v % (cols + 1), i = v / (cols + 1);
        visit(j + 1, i);
        visit(j - 1, i);
        visit(j, i + 1);
        visit(j, i - 1);
    }

    // Level each band vertex to the ground a little inside the map, along the edge it faces.
    const float width = float(cols) * cell, depth = float(rows) * cell;
    for (const int32_t v : band) {
        const float x = float(v % (cols + 1)) * cell, z = float(v / (cols + 1)) * cell;
        const float ix = clampLow(x, kInnerInset, width - kInnerInset);
        const float iz = clampLow(z, kInnerInset, depth - kInnerInset);
        const bool alongZ = std::fabs(ix - x) > std::fabs(iz - z);
        float sum = 0.0f;
        for (int32_t k = -2; k <= 2; ++k) {
            const float step = kTapSpacing * float(k);
            sum += alongZ ? terrain.groundHeightAt(ix, clampLow(iz + step, 0.0f, depth))
                          : terrain.groundHeightAt(clampLow(ix + step, 0.0f, width), iz);
        }
        const float inner = terrain.groundHeightAt(ix, iz);
        relief[size_t(v)] = inner < kDeepWater ? inner : std::max(kBandFloor, sum / 5.0f);
        mask[size_t(v)] = 1.0f;
    }

    for (int pass = 0; pass < 2; ++pass) {
        const std::vector<float> before = mask;
        for (int32_t i = 0; i <= rows; ++i)
            for (int32_t j = 0; j <= cols; ++j) {
                float sum = 0.0f;
                for (int32_t di = -1; di <= 1; ++di)
                    for (int32_t dj = -1; dj <= 1; ++dj)
                        sum += before[size_t(terrain.vertexIndex(std::clamp(j + dj, 0, cols),
                                                                 std::clamp(i + di, 0, rows)))];
                const size_t at = size_t(terrain.vertexIndex(j, i));
                mask[at] = std::max(sum / 9.0f, kBlurKeep * before[at]);
            }
    }
    return mask;
}

}  // namespace bkn
