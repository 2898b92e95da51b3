#include "terrain/erosion.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace bkn {

namespace {

constexpr int32_t kMaxSteps = 60;

struct BrushTap {
    int32_t dx, dz;
    float weight;
};

// The 13 offsets within two points, weighted by closeness and normalised.
std::array<BrushTap, 13> makeBrush() {
    std::array<BrushTap, 13> taps{};
    size_t n = 0;
    float sum = 0.0f;
    for (int32_t dz = -2; dz <= 2; ++dz)
        for (int32_t dx = -2; dx <= 2; ++dx) {
            if (dx * dx + dz * dz > 4) continue;
            const float w = 2.5f - std::sqrt(float(dx * dx + dz * dz));
            taps[n++] = {dx, dz, w};
            sum += w;
        }
    for (BrushTap& t : taps) t.weight /= sum;
    return taps;
}

// xorshift32; the low 24 bits give a value in [0, 1].
struct DropletRandom {
    uint32_t x;
    float next() {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        return float(x & 0xFFFFFFu) / 16777215.0f;
    }
};

}  // namespace

int32_t erosionDropletCount(int32_t width, int32_t depth, int32_t scale) {
    const int32_t s = std::max(1, scale);
    const size_t points = (size_t(std::max(0, width)) * size_t(s) + 1) * (size_t(std::max(0, depth)) * size_t(s) + 1);
    return int32_t(points / (s == 1 ? 6u : 3u));
}

std::vector<float> computeErosionMap(const std::vector<float>& heights, int32_t width, int32_t depth,
                                     float cellSize, int32_t scale, float floor, uint32_t seed) {
    const int32_t s = std::max(1, scale);
    const int32_t W = std::max(0, width), D = std::max(0, depth);
    const int32_t gw = W * s, gd = D * s;   // grid cells
    const size_t stride = size_t(gw) + 1;
    const size_t points = stride * (size_t(gd) + 1);
    std::vector<float> grid(points, 0.0f);
    if (W < 1 || D < 1 || heights.size() != size_t(W + 1) * size_t(D + 1)) return grid;

    // ---- heights resampled onto the finer grid (the terrain's cell rule)
    const size_t hs = size_t(W) + 1;
    for (int32_t j = 0; j <= gd; ++j) {
        const float v = float(j) / float(s);
        const int32_t cj = std::min(D - 1, int32_t(v));
        const float fv = v - float(cj);
        for (int32_t k = 0; k <= gw; ++k) {
            const float u = float(k) / float(s);
            const int32_t ci = std::min(W - 1, int32_t(u));
            const float fu = u - float(ci);
            const float* r0 = heights.data() + size_t(cj) * hs;
            const float* r1 = r0 + hs;
            grid[size_t(k) + size_t(j) * stride] = ((1.0f - fu) * r0[ci] + fu * r0[ci + 1]) * (1.0f - fv) +
                                                   ((1.0f - fu) * r1[ci] + fu * r1[ci + 1]) * fv;
        }
    }
    const std::vector<float> before = grid;

    // ---- droplets
    static const std::array<BrushTap, 13> brush = makeBrush();
    DropletRandom random{1u - seed * 1640531535u};
    const int32_t droplets = erosionDropletCount(W, D, s);
    const float spacing = cellSize / float(s);
    const float maxCol = float(gw - 1), maxRow = float(gd - 1);
    float* g = grid.data();
    std::array<ptrdiff_t, 13> tapOffset{};
    for (size_t k = 0; k < brush.size(); ++k) tapOffset[k] = ptrdiff_t(brush[k].dx) + ptrdiff_t(brush[k].dz) * ptrdiff_t(stride);
    const auto heightAt = [g, stride, gw, gd](float p, float o) {
        const int32_t i = std::clamp(int32_t(p), 0, gw - 1);
        const int32_t j = std::clamp(int32_t(o), 0, gd - 1);
        const float fx = p - float(i), fz = o - float(j);
        const float* a = g + size_t(i) + size_t(j) * stride;
        return a[0] * (1.0f - fx) * (1.0f - fz) + a[1] * fx * (1.0f - fz) + a[stride] * (1.0f - fx) * fz +
               a[stride + 1] * fx * fz;
    };
    for (int32_t d = 0; d < droplets; ++d) {
        float p = random.next() * maxCol;
        float o = random.next() * maxRow;
        float speed = 1.0f, water = 1.0f, sediment = 0.0f, dirX = 0.0f, dirZ = 0.0f;
        for (int32_t step = 0; step < kMaxSteps; ++step) {
            const int32_t i = std::clamp(int32_t(p), 0, gw - 1);
            const int32_t j = std::clamp(int32_t(o), 0, gd - 1);
            const float fx = p - float(i), fz = o - float(j);
            float* a = g + size_t(i) + size_t(j) * stride;
            const float h00 = a[0], h10 = a[1], h01 = a[stride], h11 = a[stride + 1];
            const float h = h00 * (1.0f - fx) * (1.0f - fz) + h10 * fx * (1.0f - fz) + h01 * (1.0f - fx) * fz +
                            h11 * fx * fz;
            if (h < floor) break;
            const float gx = (h10 - h00) * (1.0f - fz) + (h11 - h01) * fz;
            const float gz = (h01 - h00) * (1.0f - fx) + (h11 - h10) * fx;
            dirX = 0.1f * dirX - 0.9f * gx;
            dirZ = 0.1f * dirZ - 0.9f * gz;
            const float len = std::sqrt(dirX * dirX + dirZ * dirZ);
            if (!(len >= 0.000001f)) break;
            dirX /= len;
            dirZ /= len;
            const float np = p + dirX, no = o + dirZ;
            if (np < 0.0f || no < 0.0f || np >= maxCol || no >= maxRow) break;
            const float delta = heightAt(np, no) - h;
            const float slope = -delta / spacing;
            const float capacity = std::max(slope, 0.01f) * speed * water * 2.0f;
            if (delta > 0.0f || sediment > capacity) {
                const float deposit = delta > 0.0f ? std::min(sediment, delta) : (sediment - capacity) * 0.3f;
                a[0] += deposit * (1.0f - fx) * (1.0f - fz);
                a[1] += deposit * fx * (1.0f - fz);
                a[stride] += deposit * (1.0f - fx) * fz;
                a[stride + 1] += deposit * fx * fz;
                sediment -= deposit;
            } else {
                const float amount = std::min((capacity - sediment) * 0.25f, std::min(-delta, 0.04f));
                if (i >= 2 && j >= 2 && i + 2 <= gw && j + 2 <= gd) {
                    // The whole brush lies inside: no bounds to test.
                    for (size_t k = 0; k < brush.size(); ++k) {
                        const float taken = amount * brush[k].weight;
                        a[tapOffset[k]] -= taken;
                        sediment += taken;
                    }
                } else {
                    for (const BrushTap& tap : brush) {
                        const int32_t c = i + tap.dx, r = j + tap.dz;
                        if (c < 0 || r < 0 || c > gw || r > gd) continue;
                        const float taken = amount * tap.weight;
                        g[size_t(c) + size_t(r) * stride] -= taken;
                        sediment += taken;
                    }
                }
            }
            speed = std::sqrt(std::max(0.0f, speed * speed - 9.0f * delta));
            water *= 0.98f;
            p = np;
            o = no;
        }
    }

    for (size_t k = 0; k < points; ++k) grid[k] -= before[k];
    return grid;
}

void erodeRegion(const std::vector<float>& heights, int32_t width, int32_t depth, float cellSize, float floor,
                 uint32_t seed, VertexCoord first, VertexCoord last, int32_t blend, std::vector<float>& erosion) {
    if (width < 1 || depth < 1) return;
    const size_t stride = size_t(width) + 1;
    const size_t count = stride * (size_t(depth) + 1);
    if (erosion.size() != count || heights.size() != count) return;
    const int32_t n = std::min(std::max(last.col - first.col, last.row - first.row), std::min(width, depth));
    if (n < 4) return;
    const int32_t col0 = std::clamp((first.col + last.col - n) / 2, 0, width - n);
    const int32_t row0 = std::clamp((first.row + last.row - n) / 2, 0, depth - n);

    const size_t ws = size_t(n) + 1;
    std::vector<float> window(ws * ws);
    for (size_t j = 0; j < ws; ++j)
        std::copy_n(heights.begin() + ptrdiff_t(size_t(col0) + (size_t(row0) + j) * stride), ws,
                    window.begin() + ptrdiff_t(j * ws));
    const uint32_t windowSeed = seed ^ (uint32_t(col0) * 7919u + uint32_t(row0) * 104729u);
    const std::vector<float> fresh = computeErosionMap(window, n, n, cellSize, 1, floor, windowSeed);

    for (int32_t j = 0; j <= n; ++j)
        for (int32_t k = 0; k <= n; ++k) {
            const int32_t e = std::min(std::min(j, n - j), std::min(k, n - k));
            const float t = blend >= 1 ? std::clamp(float(e) / float(blend), 0.0f, 1.0f) : 1.0f;
            float& value = erosion[size_t(col0 + k) + size_t(row0 + j) * stride];
            value = value + (fresh[size_t(k) + size_t(j) * ws] - value) * (t * t * (3.0f - 2.0f * t));
        }
}

}  // namespace bkn
