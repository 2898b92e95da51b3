#include "terrain/ground_maps.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <utility>
#include <vector>

#include "base/det_math.h"
#include "base/parallel.h"
#include "terrain/bake_scratch_local.h"
#include "terrain/ground_cover.h"
#include "terrain/ground_maps_local.h"
#include "terrain/ground_math.h"

// Index:
// [SECTION] Shared helpers
// [SECTION] Drainage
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

// The height in fixed units, rounded half away from zero. The product is exact
// and below 2^41, so the cast and the remainder are exact too.
int64_t toFixed(float h) {
    const double v = std::clamp(double(h), -65536.0, 65536.0);
    if (!(v == v)) return 0;
    const double x = v * kFixedUnit;
    int64_t whole = int64_t(x);
    const double rest = x - double(whole);
    if (rest >= 0.5) ++whole;
    if (rest <= -0.5) --whole;
    return whole;
}

// The mean of a box from its sum in fixed units.
double boxMean(int64_t sum, int32_t cA, int32_t rA, int32_t cB, int32_t rB) {
    const double count = double(cB - cA + 1) * double(rB - rA + 1);
    return double(sum) / kFixedUnit / count;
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
        return boxMean(sum, cA, rA, cB, rB);
    }
};

// The same box sums over whole rows, one row at a time: the column sums over
// the box's rows slide down a row at each step, and a prefix over them gives
// any box of that row. A few rows of memory instead of a table per band.
struct SlidingBoxSums {
    int32_t W = 0, D = 0, r = 0;
    std::vector<int64_t> column;  // per column: the sum over the rows of the current box
    std::vector<int64_t> prefix;  // prefix[c]: the sum of column[0 .. c - 1]

    void addRow(const float* heights, int64_t sign) {
        for (int32_t c = 0; c <= W; ++c) column[size_t(c)] += sign * toFixed(heights[c]);
    }
    // Moves the box's rows to those around `row`: from scratch on the first
    // row, else by one row down from the previous one.
    void moveTo(const std::vector<float>& relief, int32_t row, bool first) {
        const size_t stride = size_t(W) + 1;
        if (first) {
            column.assign(stride, 0);
            prefix.assign(stride + 1, 0);
            for (int32_t rr = std::max(0, row - r); rr <= std::min(D, row + r); ++rr)
                addRow(relief.data() + size_t(rr) * stride, 1);
        } else {
            if (row + r <= D) addRow(relief.data() + size_t(row + r) * stride, 1);
            if (row - r - 1 >= 0) addRow(relief.data() + size_t(row - r - 1) * stride, -1);
        }
        for (size_t c = 0; c < stride; ++c) prefix[c + 1] = prefix[c] + column[c];
    }
    double mean(int32_t col, int32_t row) const {
        const int32_t cA = std::max(0, col - r), cB = std::min(W, col + r);
        return boxMean(prefix[size_t(cB) + 1] - prefix[size_t(cA)], cA, std::max(0, row - r), cB, std::min(D, row + r));
    }
};

float concavityOf(double mean, float h) { return float(detTanh((mean - double(h)) / 3.0)); }

float concavityAt(const Terrain& t, const BoxSums& sums, int32_t r, int32_t col, int32_t row, float h) {
    return concavityOf(sums.mean(std::max(0, col - r), std::max(0, row - r), std::min(t.width, col + r),
                                 std::min(t.depth, row + r)),
                       h);
}

// Order-preserving key of a height, highest first; both zeros share a key
// (adding +0 turns -0 into +0 and leaves every other height as it is).
uint32_t descendingKey(float h) {
    const uint32_t bits = std::bit_cast<uint32_t>(h + 0.0f);
    const uint32_t ascending = (bits & 0x80000000u) ? ~bits : (bits | 0x80000000u);
    return ~ascending;
}

// The woods and thicket paint (channels 2 and 5) read straight from their layers.
struct CoverPaint {
    const uint32_t* woods = nullptr;    // layer 0, channel 2 in byte 2
    const uint32_t* thicket = nullptr;  // layer 1, channel 5 in byte 1

    explicit CoverPaint(const Terrain& t) {
        const size_t n = size_t(t.vertexCount());
        if (t.paintLayer(0).size() == n) woods = t.paintLayer(0).data();
        if (t.paintLayer(1).size() == n) thicket = t.paintLayer(1).data();
    }
    uint8_t at(size_t vi) const {
        const uint8_t a = woods ? uint8_t(woods[vi] >> 16) : uint8_t(0);
        const uint8_t b = thicket ? uint8_t(thicket[vi] >> 8) : uint8_t(0);
        return std::max(a, b);
    }
};

// Bytes that the rectangle update rewrites, shared with the full bake.
void writeLookBytes(const CoverWeights& w, float concavity, uint8_t coverByte, size_t vi, GroundMaps& maps) {
    uint8_t* splat = maps.splat.data() + 4 * vi;
    splat[0] = toByte(w.grass);
    splat[1] = toByte(w.dirt);
    splat[2] = toByte(w.rock);
    splat[3] = toByte(w.mud);
    uint8_t* land = maps.landform.data() + 4 * vi;
    land[0] = toByte(w.ledge);
    land[3] = toByte(0.5f + 0.5f * concavity);
    maps.cover[4 * vi] = coverByte;
}

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] Drainage
// ---------------------------------------------------------------------------

namespace {

// Rows per band of the drainage passes and the blur.
constexpr int32_t kMapsBandRows = 16;

// Neighbours in the order a vertex sums its weights; the opposite of d is 7 - d.
constexpr int32_t kDc[8] = {-1, 0, 1, -1, 1, -1, 0, 1};
constexpr int32_t kDr[8] = {-1, -1, -1, 0, 0, 1, 1, 1};
constexpr bool kCorner[8] = {true, false, true, false, false, true, false, true};
// The count of donors to wait for of a vertex nothing drains into.
constexpr uint8_t kSource = 0x80;

// Every vertex sheds its flow to its lower neighbours, highest first, in
// proportion to the drop (corner neighbours at 0.7 of their slope); water keeps
// what reaches it. Pushing in height order is serial and jumps about the map;
// instead each vertex pulls from the higher neighbours that shed into it once
// they are all settled, adding their shares in the order the height walk would
// have pushed them (higher first, equal heights by index), so every flow keeps
// its bits. Any thread may settle a vertex: its last donor to settle hands it on.
struct Drainage {
    const float* relief = nullptr;
    const float* water = nullptr;  // null: no water anywhere
    int32_t W = 0, D = 0;
    float cellSize = 0.0f, diagonal = 0.0f;
    ptrdiff_t offset[8] = {};
    Scratch<float> total;      // sum of the weights toward the lower neighbours
    Scratch<uint8_t> sheds;    // bit d: the vertex sheds into neighbour d
    Scratch<uint8_t> gets;     // bit d: neighbour d sheds into the vertex
    Scratch<uint8_t> waiting;  // donors not yet settled, kSource when there are none
    Scratch<float> flow;

    // The neighbours inside the grid, as bits of d.
    uint8_t insideMask(int32_t col, int32_t row) const {
        uint32_t m = 0xFF;
        if (row == 0) m &= ~0x07u;
        if (row == D) m &= ~0xE0u;
        if (col == 0) m &= ~0x29u;
        if (col == W) m &= ~0x94u;
        return uint8_t(m);
    }

    // Weights toward the lower neighbours, the neighbours shed into, the
    // higher neighbours that shed into this vertex, and how many they are. A
    // higher neighbour's weight toward this vertex is the negated weight of the
    // (negative) drop: rounding is symmetric, so the bits are the same.
    template <bool Border, bool Water>
    void weigh(size_t v, uint32_t inside) {
        const float h = relief[v];
        float sum = 0.0f;
        uint32_t out = 0, in = 0;
        const auto step = [&]<int32_t d>() {
            if (Border && !(inside & (1u << d))) return;
            const size_t u = size_t(ptrdiff_t(v) + offset[d]);
            const float hu = relief[u];
            const float drop = h - hu;
            const float w = kCorner[d] ? 0.7f * drop / diagonal : drop / cellSize;
            // Adding +0 leaves the sum of positive weights as it is.
            sum += drop > 0.0f ? w : 0.0f;
            out |= uint32_t(drop > 0.0f && w > 0.0f) << d;
            const bool upperDry = !((Water ? water[u] : kNoWaterLevel) > hu);
            in |= uint32_t(w < 0.0f && upperDry) << d;
        };
        [&]<int32_t... d>(std::integer_sequence<int32_t, d...>) {
            (step.template operator()<d>(), ...);
        }(std::make_integer_sequence<int32_t, 8>{});
        total[v] = sum;
        sheds[v] = (Water ? water[v] : kNoWaterLevel) > h ? uint8_t(0) : uint8_t(out);
        gets[v] = uint8_t(in);
        waiting[v] = in ? uint8_t(__builtin_popcount(in)) : kSource;
    }

    template <bool Water>
    void weighRow(int32_t row) {
        const size_t first = size_t(row) * (size_t(W) + 1);
        if (row == 0 || row == D) {
            for (int32_t col = 0; col <= W; ++col) weigh<true, Water>(first + size_t(col), insideMask(col, row));
            return;
        }
        weigh<true, Water>(first, insideMask(0, row));
        for (int32_t col = 1; col < W; ++col) weigh<false, Water>(first + size_t(col), 0xFF);
        weigh<true, Water>(first + size_t(W), insideMask(W, row));
    }

    // The flow of v from its donors, all settled: their shares added in the
    // order of the height walk. The order key holds the height's descending key
    // over the index; the direction goes along, since on a grid one or two cells
    // wide a corner neighbour can lie as far along the vertex order as a side one.
    void pull(size_t v) {
        struct Donor {
            uint64_t key;
            int32_t d;
        };
        Donor donors[8];
        int32_t count = 0;
        for (uint32_t mask = gets[v]; mask; mask &= mask - 1) {
            const int32_t d = __builtin_ctz(mask);
            const uint32_t i = uint32_t(ptrdiff_t(v) + offset[d]);
            const Donor next{(uint64_t(descendingKey(relief[i])) << 32) | i, d};
            int32_t k = count++;
            for (; k > 0 && next.key < donors[k - 1].key; --k) donors[k] = donors[k - 1];
            donors[k] = next;
        }
        const float h = relief[v];
        float f = 1.0f;
        for (int32_t k = 0; k < count; ++k) {
            const uint32_t i = uint32_t(donors[k].key);
            const float drop = relief[i] - h;
            const float w = kCorner[donors[k].d] ? 0.7f * drop / diagonal : drop / cellSize;
            f += w * flow[i] / total[i];
        }
        flow[v] = f;
    }

    // Settles `start` and every vertex that it and its followers complete,
    // depth first. Shared: other threads count down the same vertices.
    template <bool Shared>
    void settleFrom(uint32_t start, std::vector<uint32_t>& stack) {
        stack.push_back(start);
        while (!stack.empty()) {
            const uint32_t v = stack.back();
            stack.pop_back();
            pull(v);
            for (uint32_t mask = sheds[v]; mask; mask &= mask - 1) {
                const uint32_t to = uint32_t(ptrdiff_t(v) + offset[__builtin_ctz(mask)]);
                uint8_t left;
                if constexpr (Shared)
                    left = uint8_t(std::atomic_ref<uint8_t>(waiting[to]).fetch_sub(1, std::memory_order_acq_rel) - 1);
                else
                    left = --waiting[to];
                if (left == 0) stack.push_back(to);
            }
        }
    }

    template <bool Shared>
    void settleSourcesOfRows(int32_t rowBegin, int32_t rowEnd) {
        std::vector<uint32_t> stack;
        stack.reserve(1024);
        const size_t begin = size_t(rowBegin) * (size_t(W) + 1), end = size_t(rowEnd) * (size_t(W) + 1);
        for (size_t v = begin; v < end; ++v) {
            // A source's mark never changes, so a relaxed look is enough while others count down.
            const uint8_t mark =
                Shared ? std::atomic_ref<uint8_t>(waiting[v]).load(std::memory_order_relaxed) : waiting[v];
            if (mark == kSource) settleFrom<Shared>(uint32_t(v), stack);
        }
    }
};

}  // namespace

Scratch<float> drainageFlow(const Terrain& terrain, const std::vector<float>& relief, int threads) {
    const size_t n = relief.size();
    Drainage g;
    g.relief = relief.data();
    g.water = terrain.waterLevels.size() == n ? terrain.waterLevels.data() : nullptr;
    g.W = terrain.width;
    g.D = terrain.depth;
    g.cellSize = terrain.cellSize;
    g.diagonal = 1.4142f * terrain.cellSize;
    for (int32_t d = 0; d < 8; ++d) g.offset[d] = ptrdiff_t(kDc[d]) + ptrdiff_t(kDr[d]) * (ptrdiff_t(g.W) + 1);
    g.total = Scratch<float>(n);
    g.sheds = Scratch<uint8_t>(n);
    g.gets = Scratch<uint8_t>(n);
    g.waiting = Scratch<uint8_t>(n);
    g.flow = Scratch<float>(n);
    parallelForBands(0, g.D + 1, kMapsBandRows, threads, [&](int32_t rowBegin, int32_t rowEnd) {
        for (int32_t row = rowBegin; row < rowEnd; ++row) g.water ? g.weighRow<true>(row) : g.weighRow<false>(row);
    });
    // Every vertex is a source or lies below one, so settling from every
    // source settles the whole map.
    const bool shared = (threads > 0 ? threads : hardwareThreads()) > 1;
    parallelForBands(0, g.D + 1, kMapsBandRows, threads, [&](int32_t rowBegin, int32_t rowEnd) {
        if (shared)
            g.settleSourcesOfRows<true>(rowBegin, rowEnd);
        else
            g.settleSourcesOfRows<false>(rowBegin, rowEnd);
    });
    return std::move(g.flow);
}

// ---------------------------------------------------------------------------
// [SECTION] Full bake
// ---------------------------------------------------------------------------

namespace {

// Rows per band of the moisture pass: each band first sums the box rows around
// its first row, so taller bands sum fewer rows twice.
constexpr int32_t kMoistureBandRows = 64;
// A flow this small has log2 below 2.32, under both flow edges (2.5 and 5.5).
constexpr float kFlowWithoutEffect = 5.0f;

// Concavity, channels and wetness of every vertex, and the bytes of the look
// shares. Channels run from 2^5.5 to 2^9.5 units of flow; wetness comes from
// flow (2^2.5 to 2^8), hollows and the last 2.5 m above the water. The wetness
// takes the place of the flow it is made from. The box sums are integers, so
// a band's means equal those of one table over the whole map.
void moistureAndLooks(const Terrain& terrain, const std::vector<float>& relief,
                      const std::vector<CoverWeights>& cover, Scratch<float>& flowThenWet, GroundMaps& maps,
                      int threads) {
    const int32_t W = terrain.width, D = terrain.depth;
    const size_t stride = size_t(W) + 1;
    const int32_t r = boxRadius(terrain.cellSize);
    const float* water = terrain.waterLevels.size() == relief.size() ? terrain.waterLevels.data() : nullptr;
    const CoverPaint paint(terrain);
    parallelForBands(0, D + 1, kMoistureBandRows, threads, [&](int32_t rowBegin, int32_t rowEnd) {
        SlidingBoxSums sums;
        sums.W = W;
        sums.D = D;
        sums.r = r;
        for (int32_t row = rowBegin; row < rowEnd; ++row) {
            sums.moveTo(relief, row, row == rowBegin);
            for (int32_t col = 0; col <= W; ++col) {
                const size_t vi = size_t(col) + size_t(row) * stride;
                const float h = relief[vi];
                const float concavity = concavityOf(sums.mean(col, row), h);
                const float above = h - (water ? water[vi] : kNoWaterLevel);
                float channel, wetness;
                if (above < 0.0f) {
                    channel = 0.0f;
                    wetness = 1.0f;
                } else {
                    // Below 2^2.5 the flow adds neither channel nor wetness, so most
                    // vertices need no logarithm: any F under 2.5 gives the same bits.
                    const float flow = flowThenWet[vi];
                    const float F = flow > 0.0f && flow <= kFlowWithoutEffect ? 0.0f : detLog2(flow);
                    channel = smoothstepEdges(5.5f, 9.5f, F);
                    wetness = clamp01(0.5f * smoothstepEdges(2.5f, 8.0f, F) + 0.45f * std::max(0.0f, concavity) +
                                      0.6f * smoothstepEdges(2.5f, 0.2f, above));
                }
                flowThenWet[vi] = wetness;
                maps.landform[4 * vi + 2] = toByte(channel);
                writeLookBytes(cover[vi], concavity, paint.at(vi), vi, maps);
            }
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

// Two blur passes over the wetness, the first in place (each band keeps the
// unblurred rows around it), the second straight into the landform bytes.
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
    // The maps are sized only after the drainage, whose scratch is the largest;
    // each of the three is zero-filled on a thread of its own.
    Scratch<float> flow = fits ? drainageFlow(terrain, relief, bake.threads) : Scratch<float>();
    std::vector<uint8_t>* const arrays[3] = {&maps.splat, &maps.landform, &maps.cover};
    parallelForBands(0, 3, 1, bake.threads, [&](int32_t begin, int32_t end) {
        for (int32_t k = begin; k < end; ++k) arrays[k]->assign(4 * n, 0);
    });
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
    const CoverPaint paint(terrain);
    BoxSums sums;
    sums.build(terrain, relief, std::max(0, c0 - r), std::max(0, r0 - r), std::min(terrain.width, c1 + r),
               std::min(terrain.depth, r1 + r));
    for (int32_t row = r0; row <= r1; ++row)
        for (int32_t col = c0; col <= c1; ++col) {
            const size_t vi = size_t(terrain.vertexIndex(col, row));
            const float concavity = concavityAt(terrain, sums, r, col, row, relief[vi]);
            writeLookBytes(cover[vi], concavity, paint.at(vi), vi, maps);
        }
}

}  // namespace bkn
