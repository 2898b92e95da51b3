#include "terrain/ground_maps.h"

#include "base/det_math.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "base/parallel.h"
#include "terrain/bake_scratch_local.h"
#include "terrain/ground_cover.h"
#include "terrain/ground_math.h"

// Index:
// [SECTION] Shared helpers
// [SECTION] Full bake
// [SECTION] Rectangle update

namespace bkn {

// ---------------------------------------------------------------------------
// [SECTION] Shared helpers
// ---------------------------------------------------------------------------

namespace {

// A NaN (a ratio of nothing to nothing) is 0, the byte it always came out as, without
// an undefined float-to-integer cast.
uint8_t toByte(float x) {
    const float v = clamp01(x);
    return uint8_t(int32_t((v > 0.0f ? v : 0.0f) * 255.0f + 0.5f));
}

// Hollows and crests are judged against the mean of the ground 24 m around:
// broad landforms, not single bumps; at least two vertices on coarse grids.
int32_t boxRadius(float cellSize) { return std::max(2, int32_t(std::round(24.0f / cellSize))); }

// Box sums of the relief, kept in fixed point (2^-24 m) so that they are exact
// and a table over any part of the map gives the same sums as the whole map's.
constexpr double kFixedUnit = 16777216.0;

int64_t toFixed(float h) {
    const double v = std::clamp(double(h), -65536.0, 65536.0);
    return v == v ? int64_t(std::llround(v * kFixedUnit)) : 0;
}

struct BoxSums {
    int32_t col0 = 0, row0 = 0, cols = 0, rows = 0;  // area covered, in vertices
    std::vector<int64_t> table;                      // (cols + 1) x (rows + 1), zero row and column in front

    void build(const Terrain& t, const std::vector<float>& relief, int32_t c0, int32_t r0, int32_t c1, int32_t r1) {
        col0 = c0;
        row0 = r0;
        cols = c1 - c0 + 1;
        rows = r1 - r0 + 1;
        const size_t stride = size_t(cols) + 1;
        table.assign(stride * (size_t(rows) + 1), 0);
        for (int32_t r = 0; r < rows; ++r) {
            int64_t line = 0;
            const float* src = relief.data() + size_t(t.vertexIndex(c0, r0 + r));
            int64_t* above = table.data() + size_t(r) * stride;
            int64_t* here = above + stride;
            for (int32_t c = 0; c < cols; ++c) {
                line += toFixed(src[c]);
                here[c + 1] = above[c + 1] + line;
            }
        }
    }
    // Mean over [cA, cB] x [rA, rB], in map vertices inside the covered area.
    double mean(int32_t cA, int32_t rA, int32_t cB, int32_t rB) const {
        const size_t stride = size_t(cols) + 1;
        const size_t a0 = size_t(cA - col0), a1 = size_t(cB - col0 + 1);
        const size_t b0 = size_t(rA - row0), b1 = size_t(rB - row0 + 1);
        const int64_t sum = table[b1 * stride + a1] - table[b0 * stride + a1] - table[b1 * stride + a0] +
                            table[b0 * stride + a0];
        const double count = double(cB - cA + 1) * double(rB - rA + 1);
        return double(sum) / kFixedUnit / count;
    }
};

float concavityAt(const Terrain& t, const BoxSums& sums, int32_t r, int32_t col, int32_t row, float h) {
    const double mean = sums.mean(std::max(0, col - r), std::max(0, row - r), std::min(t.width, col + r),
                                  std::min(t.depth, row + r));
    return float(detTanh((mean - double(h)) / 3.0));
}

// Bytes that the rectangle update rewrites, shared with the full bake.
void writeLookBytes(const Terrain& t, const CoverWeights& w, float concavity, int32_t col, int32_t row, size_t vi,
                    GroundMaps& maps) {
    uint8_t* splat = maps.splat.data() + 4 * vi;
    splat[0] = toByte(w.grass);
    splat[1] = toByte(w.dirt);
    splat[2] = toByte(w.rock);
    splat[3] = toByte(w.mud);
    uint8_t* land = maps.landform.data() + 4 * vi;
    land[0] = toByte(w.ledge);
    land[3] = toByte(0.5f + 0.5f * concavity);
    maps.cover[4 * vi] = std::max(t.paintAt(col, row, 2), t.paintAt(col, row, 5));
}

// Order-preserving key of a height, highest first; NaN sorts last.
uint32_t descendingKey(float h) {
    if (h != h) return 0xFFFFFFFFu;
    if (h == 0.0f) h = 0.0f;  // one key for both zeros
    uint32_t bits;
    std::memcpy(&bits, &h, 4);
    const uint32_t ascending = (bits & 0x80000000u) ? ~bits : (bits | 0x80000000u);
    return ~ascending;
}

// Vertex indices by relief height, highest first, equal heights in index
// order (a stable radix sort on the key).
Scratch<uint32_t> sortByHeight(const std::vector<float>& relief, int threads) {
    const size_t n = relief.size();
    Scratch<uint64_t> a(n), b(n);
    parallelForBands(0, int32_t(n), kScratchBand, threads, [&](int32_t begin, int32_t end) {
        for (size_t i = size_t(begin); i < size_t(end); ++i) a[i] = (uint64_t(descendingKey(relief[i])) << 32) | uint64_t(i);
    });
    fillScratch(b, uint64_t(0), threads);
    constexpr int32_t kShifts[3] = {32, 43, 54};
    constexpr uint32_t kMasks[3] = {0x7FF, 0x7FF, 0x3FF};
    constexpr size_t kDigits = 2048;
    // Each pass counts and scatters in bands: a band's keys go, in order, after those of
    // the same digit in earlier bands, so the order is that of one stable pass.
    const int32_t band = std::max<int32_t>(kScratchBand, int32_t((n + 63) / 64));
    const size_t bands = (n + size_t(band) - 1) / size_t(band);
    std::vector<uint32_t> offsets(bands * kDigits);
    for (int32_t pass = 0; pass < 3; ++pass) {
        const int32_t shift = kShifts[pass];
        const uint64_t mask = kMasks[pass];
        parallelForBands(0, int32_t(n), band, threads, [&](int32_t begin, int32_t end) {
            uint32_t* counts = offsets.data() + size_t(begin / band) * kDigits;
            std::fill_n(counts, kDigits, 0u);
            for (size_t i = size_t(begin); i < size_t(end); ++i) ++counts[size_t((a[i] >> shift) & mask)];
        });
        uint32_t next = 0;
        for (size_t digit = 0; digit < kDigits; ++digit)
            for (size_t k = 0; k < bands; ++k) {
                uint32_t& at = offsets[k * kDigits + digit];
                const uint32_t count = at;
                at = next;
                next += count;
            }
        parallelForBands(0, int32_t(n), band, threads, [&](int32_t begin, int32_t end) {
            uint32_t* at = offsets.data() + size_t(begin / band) * kDigits;
            for (size_t i = size_t(begin); i < size_t(end); ++i) b[at[size_t((a[i] >> shift) & mask)]++] = a[i];
        });
        std::swap(a, b);
    }
    b = Scratch<uint64_t>();
    Scratch<uint32_t> order(n);
    parallelForBands(0, int32_t(n), kScratchBand, threads, [&](int32_t begin, int32_t end) {
        for (size_t i = size_t(begin); i < size_t(end); ++i) order[i] = uint32_t(a[i]);
    });
    return order;
}

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] Full bake
// ---------------------------------------------------------------------------

namespace {

// Rows per band of the per-vertex passes.
constexpr int32_t kMapsBandRows = 16;
// Vertices of the sorted order whose neighbourhoods are fetched ahead of the drainage.
constexpr size_t kDrainPrefetch = 12;

// Step 2: every vertex sheds its flow to its lower neighbours, highest first,
// in proportion to the drop (corner neighbours at 0.7 of their slope); water
// keeps what reaches it.
Scratch<float> drainFlow(const Terrain& terrain, const std::vector<float>& relief, const Scratch<uint32_t>& order,
                         int threads) {
    const size_t n = relief.size();
    const int32_t W = terrain.width, D = terrain.depth;
    const size_t stride = size_t(W) + 1;
    const float cs = terrain.cellSize;
    Scratch<float> flow(n);
    fillScratch(flow, 1.0f, threads);
    const bool hasWater = terrain.waterLevels.size() == n;
    const float diagonal = 1.4142f * cs;
    constexpr int32_t kDc[8] = {-1, 0, 1, -1, 1, -1, 0, 1};
    constexpr int32_t kDr[8] = {-1, -1, -1, 0, 0, 1, 1, 1};
    for (size_t k = 0; k < n; ++k) {
        if (k + kDrainPrefetch < n) {
            // The walk jumps about the map: fetch a later vertex's three rows early.
            const size_t ahead = order[k + kDrainPrefetch];
            const size_t up = ahead >= stride ? ahead - stride : ahead, down = ahead + stride < n ? ahead + stride : ahead;
            __builtin_prefetch(&relief[up]);
            __builtin_prefetch(&relief[ahead]);
            __builtin_prefetch(&relief[down]);
            __builtin_prefetch(&flow[up], 1);
            __builtin_prefetch(&flow[ahead], 1);
            __builtin_prefetch(&flow[down], 1);
            if (hasWater) __builtin_prefetch(&terrain.waterLevels[ahead]);
        }
        const uint32_t v = order[k];
        const float h = relief[v];
        if (hasWater && terrain.waterLevels[v] > h) continue;
        if (!hasWater && kNoWaterLevel > h) continue;
        const int32_t col = int32_t(v % stride), row = int32_t(v / stride);
        float weight[8];
        float total = 0.0f;
        for (int32_t d = 0; d < 8; ++d) {
            weight[d] = 0.0f;
            const int32_t c = col + kDc[d], r = row + kDr[d];
            if (c < 0 || r < 0 || c > W || r > D) continue;
            const float drop = h - relief[size_t(c) + size_t(r) * stride];
            if (!(drop > 0.0f)) continue;
            weight[d] = (kDc[d] != 0 && kDr[d] != 0) ? 0.7f * drop / diagonal : drop / cs;
            total += weight[d];
        }
        if (!(total > 0.0f)) continue;
        const float f = flow[v];
        for (int32_t d = 0; d < 8; ++d)
            if (weight[d] > 0.0f) flow[size_t(col + kDc[d]) + size_t(row + kDr[d]) * stride] += weight[d] * f / total;
    }
    return flow;
}

// Step 3: concavity, channels and wetness of every vertex, and the bytes of
// the look shares. Channels run from 2^5.5 to 2^9.5 units of flow; wetness
// comes from flow (2^2.5 to 2^8), hollows and the last 2.5 m above the water.
// The wetness takes the place of the flow it is made from. Each band sums the
// relief of its own rows and the box radius around them: integer sums, so the
// means equal those of one table over the whole map.
void moistureAndLooks(const Terrain& terrain, const std::vector<float>& relief,
                      const std::vector<CoverWeights>& cover, Scratch<float>& flowThenWet, GroundMaps& maps,
                      int threads) {
    const int32_t W = terrain.width, D = terrain.depth;
    const size_t stride = size_t(W) + 1;
    const int32_t r = boxRadius(terrain.cellSize);
    parallelForBands(0, D + 1, kMapsBandRows, threads, [&](int32_t rowBegin, int32_t rowEnd) {
        BoxSums sums;
        sums.build(terrain, relief, 0, std::max(0, rowBegin - r), W, std::min(D, rowEnd - 1 + r));
        for (int32_t row = rowBegin; row < rowEnd; ++row)
            for (int32_t col = 0; col <= W; ++col) {
                const size_t vi = size_t(col) + size_t(row) * stride;
                const float h = relief[vi];
                const float concavity = concavityAt(terrain, sums, r, col, row, h);
                const float above = h - terrain.vertexWaterLevel(col, row);
                const float F = detLog2(flowThenWet[vi]);
                float channel, wetness;
                if (above < 0.0f) {
                    channel = 0.0f;
                    wetness = 1.0f;
                } else {
                    channel = smoothstepEdges(5.5f, 9.5f, F);
                    wetness = clamp01(0.5f * smoothstepEdges(2.5f, 8.0f, F) + 0.45f * std::max(0.0f, concavity) +
                                      0.6f * smoothstepEdges(2.5f, 0.2f, above));
                }
                flowThenWet[vi] = wetness;
                maps.landform[4 * vi + 2] = toByte(channel);
                writeLookBytes(terrain, cover[vi], concavity, col, row, vi, maps);
            }
    });
}

// One blurred wetness: the mean of the 3 x 3 around a vertex (edges clamped),
// but a wet vertex keeps at least 0.85 of its own wetness.
inline float blurred(const float* up, const float* here, const float* down, int32_t W, int32_t col) {
    const size_t l = size_t(std::max(0, col - 1)), c = size_t(col), rr = size_t(std::min(W, col + 1));
    const float sum = up[l] + up[c] + up[rr] + here[l] + here[c] + here[rr] + down[l] + down[c] + down[rr];
    return std::max(0.85f * here[c], sum / 9.0f);
}

// Step 4: two blur passes over the wetness, the first in place (each band keeps
// the unblurred rows around it), the second straight into the landform bytes.
void blurWetness(int32_t W, int32_t D, Scratch<float>& wet, GroundMaps& maps, int threads) {
    const size_t stride = size_t(W) + 1;
    const int32_t bands = (D + 1 + kMapsBandRows - 1) / kMapsBandRows;
    // The unblurred row above each band and the one below it.
    std::vector<float> rims(size_t(bands) * 2 * stride);
    for (int32_t k = 0; k < bands; ++k) {
        const int32_t b0 = k * kMapsBandRows, b1 = std::min(D + 1, b0 + kMapsBandRows);
        std::copy_n(wet.get() + ptrdiff_t(size_t(std::max(0, b0 - 1)) * stride), stride,
                    rims.begin() + ptrdiff_t(size_t(2 * k) * stride));
        std::copy_n(wet.get() + ptrdiff_t(size_t(std::min(D, b1)) * stride), stride,
                    rims.begin() + ptrdiff_t(size_t(2 * k + 1) * stride));
    }
    parallelForBands(0, D + 1, kMapsBandRows, threads, [&](int32_t rowBegin, int32_t rowEnd) {
        const size_t k = size_t(rowBegin / kMapsBandRows);
        const float* rimAbove = rims.data() + 2 * k * stride;
        const float* rimBelow = rimAbove + stride;
        std::vector<float> prev(stride), here(stride), out(stride);
        for (int32_t row = rowBegin; row < rowEnd; ++row) {
            float* line = wet.get() + size_t(row) * stride;
            std::copy_n(line, stride, here.begin());
            const float* up = row == rowBegin ? rimAbove : prev.data();
            if (row == 0) up = here.data();
            const float* down = row + 1 < rowEnd ? line + stride : rimBelow;
            if (row == D) down = here.data();
            for (int32_t col = 0; col <= W; ++col) out[size_t(col)] = blurred(up, here.data(), down, W, col);
            prev.swap(here);
            std::copy_n(out.begin(), stride, line);
        }
    });
    parallelForBands(0, D + 1, kMapsBandRows, threads, [&](int32_t rowBegin, int32_t rowEnd) {
        for (int32_t row = rowBegin; row < rowEnd; ++row) {
            const float* here = wet.get() + size_t(row) * stride;
            const float* up = row > 0 ? here - stride : here;
            const float* down = row < D ? here + stride : here;
            uint8_t* bytes = maps.landform.data() + 4 * size_t(row) * stride;
            for (int32_t col = 0; col <= W; ++col) bytes[4 * size_t(col) + 1] = toByte(blurred(up, here, down, W, col));
        }
    });
}

}  // namespace

GroundMaps bakeGroundMoisture(const Terrain& terrain, const std::vector<float>& relief,
                              const std::vector<CoverWeights>& cover, const BakeSpec& bake) {
    const size_t n = size_t(terrain.vertexCount());
    GroundMaps maps;
    const bool fits = relief.size() == n && cover.size() == n && terrain.width >= 1 && terrain.depth >= 1 &&
                      terrain.cellSize > 0.0f;
    // Step 1: the vertices by relief height, highest first; the maps are sized
    // only after the sort and the drainage, whose scratch is the largest.
    Scratch<float> flow = fits ? drainFlow(terrain, relief, sortByHeight(relief, bake.threads), bake.threads)
                               : Scratch<float>();
    maps.splat.assign(4 * n, 0);
    maps.landform.assign(4 * n, 0);
    maps.cover.assign(4 * n, 0);
    if (!fits) return maps;
    moistureAndLooks(terrain, relief, cover, flow, maps, bake.threads);
    blurWetness(terrain.width, terrain.depth, flow, maps, bake.threads);
    return maps;
}

// ---------------------------------------------------------------------------
// [SECTION] Rectangle update
// ---------------------------------------------------------------------------

void updateGroundMoisture(const Terrain& terrain, const std::vector<float>& relief,
                          const std::vector<CoverWeights>& cover, VertexCoord first, VertexCoord last,
                          GroundMaps& maps) {
    const size_t n = size_t(terrain.vertexCount());
    if (relief.size() != n || cover.size() != n || maps.splat.size() != 4 * n || maps.landform.size() != 4 * n ||
        maps.cover.size() != 4 * n || terrain.width < 1 || terrain.depth < 1 || !(terrain.cellSize > 0.0f))
        return;
    const int32_t c0 = std::max(0, first.col), c1 = std::min(terrain.width, last.col);
    const int32_t r0 = std::max(0, first.row), r1 = std::min(terrain.depth, last.row);
    if (c0 > c1 || r0 > r1) return;
    const int32_t r = boxRadius(terrain.cellSize);
    BoxSums sums;
    sums.build(terrain, relief, std::max(0, c0 - r), std::max(0, r0 - r), std::min(terrain.width, c1 + r),
               std::min(terrain.depth, r1 + r));
    for (int32_t row = r0; row <= r1; ++row)
        for (int32_t col = c0; col <= c1; ++col) {
            const size_t vi = size_t(terrain.vertexIndex(col, row));
            const float concavity = concavityAt(terrain, sums, r, col, row, relief[vi]);
            writeLookBytes(terrain, cover[vi], concavity, col, row, vi, maps);
        }
}

}  // namespace bkn
