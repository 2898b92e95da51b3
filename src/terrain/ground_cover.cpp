#include "terrain/ground_cover.h"
#include "terrain/ground_cover_local.h"

#include "base/det_math.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <utility>
#include <vector>

#include <glm/geometric.hpp>

#include "base/parallel.h"
#include "terrain/bake_scratch_local.h"
#include "data/scenery_defs.h"
#include "terrain/ground_math.h"
#include "terrain/relief.h"
#include "terrain/terrain.h"
#include "terrain/terrain_lookup_local.h"

// Index:
// [SECTION] Steps of the cover
// [SECTION] Water distance
// [SECTION] Rows of the cover
// [SECTION] Normals and the whole map
// [SECTION] Rectangle

namespace bkn {

// ---------------------------------------------------------------------------
// [SECTION] Steps of the cover
// ---------------------------------------------------------------------------

namespace {

// Rows per band of the per-vertex passes.
constexpr int32_t kCoverBandRows = 16;

struct Shares {
    float w[4] = {1.0f, 0.0f, 0.0f, 0.0f};  // grass, dirt, rock, mud
    void toward(float a, float g, float d, float r, float m) {
        w[0] = w[0] * (1.0f - a) + a * g;
        w[1] = w[1] * (1.0f - a) + a * d;
        w[2] = w[2] * (1.0f - a) + a * r;
        w[3] = w[3] * (1.0f - a) + a * m;
    }
};

struct LedgeTap {
    int32_t dc, dr;
    float falloff;  // 1 - f / R
    bool ring;
};

// The scratch window of one call: the rectangle grown by the water reach and
// the ledge reach, cut to the grid.
struct CoverWindow {
    int32_t c0, c1, r0, r1;      // the rectangle
    int32_t wc0, wc1, wr0, wr1;  // the window
    int32_t ww, wd;
    int32_t R;                   // ledge reach in vertices
    size_t at(int32_t col, int32_t row) const { return size_t(col - wc0) + size_t(row - wr0) * size_t(ww); }
};

CoverWindow coverWindow(const Terrain& t, const CliffSettings& settings, int32_t c0, int32_t c1, int32_t r0,
                        int32_t r1) {
    CoverWindow w{c0, c1, r0, r1, 0, 0, 0, 0, 0, 0, 0};
    const float reachCells = std::clamp(settings.LedgeReach / t.cellSize, 0.0f, 1000.0f);
    w.R = std::max(1, int32_t(std::round(reachCells)));
    // 20 m: the farthest the shore band reaches from water (reach below tops out at 14 m),
    // plus the ledge reach and one for the normals.
    const int32_t M = int32_t(std::ceil(20.0f / t.cellSize)) + w.R + 1;
    w.wc0 = std::max(0, c0 - M);
    w.wc1 = std::min(t.width, c1 + M);
    w.wr0 = std::max(0, r0 - M);
    w.wr1 = std::min(t.depth, r1 + M);
    w.ww = w.wc1 - w.wc0 + 1;
    w.wd = w.wr1 - w.wr0 + 1;
    return w;
}

// Step 1: steepness of the walked ground over the window; rock ledges grow from
// ground tilted more than 0.16 (full at 0.30).
Scratch<float> steepnessGrid(const Terrain& t, const CoverWindow& w, int threads) {
    Scratch<float> steep(size_t(w.ww) * size_t(w.wd));
    // groundNormalAt at each vertex, from the ground heights a cell away on each side,
    // with the lookups of each column and row worked out once.
    struct Axes {
        LookupAxis before, at, after;
    };
    const float cs = t.cellSize;
    const auto axes = [&](int32_t index, int32_t cells) {
        const float p = float(index) * cs;
        return Axes{lookupAxis(p - cs, cs, cells), lookupAxis(p, cs, cells), lookupAxis(p + cs, cs, cells)};
    };
    std::vector<Axes> columns(size_t(w.ww));
    for (int32_t col = w.wc0; col <= w.wc1; ++col) columns[size_t(col - w.wc0)] = axes(col, t.width);
    const float* const h = t.heights.data();
    const auto ground = [&](LookupAxis ax, LookupAxis az) {
        return t.width < 1 || t.depth < 1 ? h[0] : bilinearAt(h, t.width, ax, az);
    };
    parallelForBands(w.wr0, w.wr1 + 1, kCoverBandRows, threads, [&](int32_t rowBegin, int32_t rowEnd) {
        for (int32_t row = rowBegin; row < rowEnd; ++row) {
            const Axes az = axes(row, t.depth);
            for (int32_t col = w.wc0; col <= w.wc1; ++col) {
                const Axes& ax = columns[size_t(col - w.wc0)];
                const glm::vec3 nrm = glm::normalize(glm::vec3(ground(ax.before, az.at) - ground(ax.after, az.at),
                                                               2.0f * cs,
                                                               ground(ax.at, az.before) - ground(ax.at, az.after)));
                steep[w.at(col, row)] = smoothstepEdges(0.16f, 0.30f, 1.0f - nrm.y);
            }
        }
    });
    return steep;
}

// Step 3: the ledge taps, the disc of radius R, with the square ring at R / 2 + 1
// whose mean height tells a hollow from a crest.
std::vector<LedgeTap> ledgeTaps(int32_t R) {
    std::vector<LedgeTap> taps;
    const int32_t ringAt = R / 2 + 1;
    for (int32_t dr = -R; dr <= R; ++dr)
        for (int32_t dc = -R; dc <= R; ++dc) {
            const float f = std::sqrt(float(dc * dc + dr * dr));
            if (f / float(R) > 1.0f) continue;
            taps.push_back({dc, dr, 1.0f - f / float(R), std::abs(dc) == ringAt || std::abs(dr) == ringAt});
        }
    return taps;
}

// What one vertex's shares are made from.
struct VertexLooks {
    float slope;       // 1 - n.y of the relief
    float streak;      // broad dirt streaks, 0..1
    float height;      // relief
    float water;       // water level
    float waterDist;   // metres to water
    float paint[12];   // channel bytes / 255
};

// Step 4: the four look shares, each layer moving them toward its target.
Shares lookShares(const VertexLooks& v, int32_t col, int32_t row) {
    const float s = v.slope, h = v.height, L = v.water;
    const float* c = v.paint;
    // Slopes from 0.1 show dirt; streaks add up to 0.3 of it.
    const float a1 = clamp01(smoothstepEdges(0.1f, 0.2f, s) + 0.3f * v.streak);
    // Mud from 1 m above the water (h - L - 1.2 = -0.2) to 0.3 m below it (-1.5).
    const float a2 = smoothstepEdges(-0.2f, -1.5f, h - L - 1.2f);
    // Flat shores within a reach of 4 to 14 m of water, low over it (below 1.6 m, full at 0.6 m).
    const uint32_t cKey = uint32_t(col) * kColumnKey + uint32_t(row) * kRowKey;
    const float reach = 8.0f * latticeNoise(col, row, 9, 77u) + 4.0f + 2.0f * latticeHash(cKey - 841502654u);
    const float a3 = 0.9f * clamp01(smoothstepEdges(1.6f, 0.6f, h - L) *
                                    smoothstepEdges(reach, 0.4f * reach, v.waterDist) *
                                    (1.0f - smoothstepEdges(0.05f, 0.14f, s)));
    // Rock from a tilt of 0.2, full at 0.36 (slopes of about 40 degrees).
    const float a4 = smoothstepEdges(0.2f, 0.36f, s);
    // Paint: rock, mud, track, channel 3, woods and thicket, then paved ground.
    const float a5 = c[6];
    const float a6 = 0.9f * smoothstepEdges(0.15f, 0.7f, c[1]);
    const float a7 = 0.95f * smoothstepEdges(0.55f, 0.85f, c[0]);
    const float a8 = 0.3f * c[3];
    const float a9 = 0.9f * smoothstepEdges(0.2f, 0.8f, std::max(c[2], c[5]));
    const float a10 = smoothstepEdges(0.2f, 0.5f, std::max(std::max(c[8], c[9]), std::max(c[10], c[11])));

    Shares w;
    w.toward(a1, 0.0f, 1.0f, 0.0f, 0.0f);
    w.toward(a2, 0.0f, 0.0f, 0.0f, 1.0f);
    w.toward(a3, 0.2f, 0.15f, 0.0f, 0.65f);
    w.toward(a4, 0.0f, 0.0f, 1.0f, 0.0f);
    w.toward(a5, 0.0f, 0.0f, 1.0f, 0.0f);
    w.toward(a6, 0.0f, 0.0f, 0.0f, 1.0f);
    w.toward(a7, 0.0f, 1.0f, 0.0f, 0.0f);
    w.toward(a8, 0.0f, 1.0f, 0.0f, 0.0f);
    w.toward(a9, 0.12f, 0.88f, 0.0f, 0.0f);  // a forest floor is mostly bare
    w.toward(a10, 0.0f, 1.0f, 0.0f, 0.0f);
    return w;
}

// Step 5: the ledge strength E (steep ground nearby, fading with distance) and
// the ring's summed height around a vertex.
struct LedgeReach {
    float E = 0.0f;
    float ringSum = 0.0f;
    int32_t ringCount = 0;
};

// The taps as offsets in the steepness grid and the relief, for vertices whose whole
// disc lies inside the grid: the ring's taps apart, in the same order.
struct LedgeOffsets {
    std::vector<float>     falloff;
    std::vector<ptrdiff_t> steep;
    std::vector<ptrdiff_t> ring;  // relief offsets of the ring taps
};

LedgeOffsets ledgeOffsets(const std::vector<LedgeTap>& taps, int32_t windowWidth, int32_t width) {
    LedgeOffsets out;
    for (const LedgeTap& tap : taps) {
        out.falloff.push_back(tap.falloff);
        out.steep.push_back(ptrdiff_t(tap.dc) + ptrdiff_t(tap.dr) * ptrdiff_t(windowWidth));
        if (tap.ring) out.ring.push_back(ptrdiff_t(tap.dc) + ptrdiff_t(tap.dr) * ptrdiff_t(width + 1));
    }
    return out;
}

LedgeReach ledgeReach(const Terrain& t, const std::vector<float>& relief, const Scratch<float>& steep,
                      const CoverWindow& w, const std::vector<LedgeTap>& taps, const LedgeOffsets& offsets,
                      int32_t col, int32_t row) {
    LedgeReach out;
    if (row - w.R >= 0 && row + w.R <= t.depth && col - w.R >= 0 && col + w.R <= t.width) {
        // The largest is the same whatever the order; the ring sums in tap order.
        const float* const s = &steep[w.at(col, row)];
        for (size_t k = 0; k < offsets.steep.size(); ++k)
            out.E = std::max(out.E, offsets.falloff[k] * s[offsets.steep[k]]);
        const float* const h = &relief[size_t(t.vertexIndex(col, row))];
        for (const ptrdiff_t at : offsets.ring) out.ringSum += h[at];
        out.ringCount = int32_t(offsets.ring.size());
        return out;
    }
    for (const LedgeTap& tap : taps) {
        const int32_t nc = std::clamp(col + tap.dc, 0, t.width), nr = std::clamp(row + tap.dr, 0, t.depth);
        out.E = std::max(out.E, tap.falloff * steep[w.at(nc, nr)]);
        if (tap.ring) {
            out.ringSum += relief[size_t(t.vertexIndex(nc, nr))];
            ++out.ringCount;
        }
    }
    return out;
}

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] Water distance
// ---------------------------------------------------------------------------
//
// Step 2: distance to the nearest water over the window, by a two-pass chamfer
// (1.4142: the diagonal step). Water beyond the window is not seen.
//
// The forward pass leaves each value at the least of its own and its left, above-left,
// above and above-right neighbours' final values plus a step; the backward pass is the
// same seen from the opposite corner. A value is fixed by those four neighbours alone,
// so any order that finishes them first gives the same bits as the plain row sweep.
// The passes run in tiles: kChamferRows rows of one column chunk, each row of a tile one
// column left of the row above it. A tile then reads only the tile on its left and the
// tiles above it of its own chunk and the next, and waits until those are done.

namespace {

constexpr int32_t kChamferRows = 16;
// Least columns of a chunk: wider than a tile is tall, so that a tile's slant never
// reaches past the next chunk.
constexpr int32_t kChamferChunk = 128;

// One row of a pass over the columns [lo, hi), counted from the pass's own corner:
// the forward pass walks rows down and columns right, the backward pass the reverse.
template <bool Backward>
void chamferRow(float* dist, int32_t ww, int32_t wd, float side, float diag, int32_t j, int32_t lo, int32_t hi) {
    const int32_t row = Backward ? wd - 1 - j : j;
    float* const line = dist + size_t(row) * size_t(ww);
    const float* const prev = j > 0 ? (Backward ? line + ww : line - ww) : nullptr;
    for (int32_t k = lo; k < hi; ++k) {
        const int32_t i = Backward ? ww - 1 - k : k;
        constexpr int32_t back = Backward ? 1 : -1;  // towards the column visited before
        float d = line[i];
        if (k > 0) d = std::min(d, line[i + back] + side);
        if (prev) {
            d = std::min(d, prev[i] + side);
            if (k > 0) d = std::min(d, prev[i + back] + diag);
            if (k + 1 < ww) d = std::min(d, prev[i - back] + diag);
        }
        line[i] = d;
    }
}

template <bool Backward>
void chamferPass(float* dist, int32_t ww, int32_t wd, float side, float diag, int threads) {
    const int32_t chunks = std::max(1, ww / kChamferChunk);
    const int32_t bands = (wd + kChamferRows - 1) / kChamferRows;
    const int32_t tiles = chunks * bands;
    const auto chunkStart = [&](int32_t c) { return int32_t(int64_t(c) * ww / chunks); };
    const auto runTile = [&](int32_t tile) {
        const int32_t c = tile % chunks, m = tile / chunks;
        const int32_t firstRow = m * kChamferRows, endRow = std::min(wd, firstRow + kChamferRows);
        for (int32_t j = firstRow; j < endRow; ++j) {
            const int32_t slant = j - firstRow;
            const int32_t lo = c == 0 ? 0 : chunkStart(c) - slant;
            const int32_t hi = c == chunks - 1 ? ww : chunkStart(c + 1) - slant;
            chamferRow<Backward>(dist, ww, wd, side, diag, j, lo, hi);
        }
    };
    const int workers = std::min(threads > 0 ? threads : hardwareThreads(), std::min(chunks, hardwareThreads()));
    if (workers <= 1) {
        for (int32_t tile = 0; tile < tiles; ++tile) runTile(tile);
        return;
    }

    // Tile (chunk c, band m) waits for (c - 1, m), (c, m - 1) and (c + 1, m - 1). Each
    // tile counts those still to do; whoever finishes the last of them makes it
    // ready, and any thread takes the ready tile of the earliest wave c + 2m. A
    // thread waits only while no tile at all is ready, never for a given tile.
    std::vector<int32_t> waiting(static_cast<size_t>(tiles));
    for (int32_t tile = 0; tile < tiles; ++tile) {
        const int32_t c = tile % chunks, m = tile / chunks;
        waiting[size_t(tile)] = int32_t(c > 0) + int32_t(m > 0) + int32_t(m > 0 && c + 1 < chunks);
    }
    const auto wave = [&](int32_t tile) { return tile % chunks + 2 * (tile / chunks); };
    const auto later = [&](int32_t a, int32_t b) { return wave(a) > wave(b) || (wave(a) == wave(b) && a > b); };
    std::vector<int32_t> ready{0};  // a heap by wave, under the lock
    int32_t finished = 0;           // under the lock
    std::mutex lock;
    std::condition_variable changed;
    parallelForBands(0, workers, 1, workers, [&](int32_t, int32_t) {
        std::unique_lock held(lock);
        for (;;) {
            changed.wait(held, [&] { return !ready.empty() || finished == tiles; });
            if (ready.empty()) return;
            std::pop_heap(ready.begin(), ready.end(), later);
            const int32_t tile = ready.back();
            ready.pop_back();
            held.unlock();
            runTile(tile);
            held.lock();
            ++finished;
            const int32_t c = tile % chunks, m = tile / chunks;
            int32_t woken = 0;
            for (const auto& [dc, dm] : {std::pair{1, 0}, std::pair{0, 1}, std::pair{-1, 1}}) {
                const int32_t nc = c + dc, nm = m + dm;
                if (nc < 0 || nc >= chunks || nm >= bands) continue;
                if (--waiting[size_t(nc + nm * chunks)] > 0) continue;
                ready.push_back(nc + nm * chunks);
                std::push_heap(ready.begin(), ready.end(), later);
                ++woken;
            }
            // This thread takes one of the new tiles itself; the others go to sleepers.
            if (finished == tiles)
                changed.notify_all();
            else
                for (int32_t k = 1; k < woken; ++k) changed.notify_one();
        }
    });
}

}  // namespace

void chamferDistances(float* dist, int32_t ww, int32_t wd, float side, float diag, int threads) {
    if (ww < 1 || wd < 1) return;
    chamferPass<false>(dist, ww, wd, side, diag, threads);
    chamferPass<true>(dist, ww, wd, side, diag, threads);
}

namespace {

Scratch<float> waterDistanceGrid(const Terrain& t, const std::vector<float>& relief, const CoverWindow& w,
                                 int threads) {
    Scratch<float> dist(size_t(w.ww) * size_t(w.wd));
    parallelForBands(w.wr0, w.wr1 + 1, kCoverBandRows, threads, [&](int32_t rowBegin, int32_t rowEnd) {
        for (int32_t row = rowBegin; row < rowEnd; ++row)
            for (int32_t col = w.wc0; col <= w.wc1; ++col)
                dist[w.at(col, row)] =
                    relief[size_t(t.vertexIndex(col, row))] < t.vertexWaterLevel(col, row) ? 0.0f : 1.0e9f;
    });
    const float side = t.cellSize, diag = 1.4142f * t.cellSize;
    chamferDistances(dist.get(), w.ww, w.wd, side, diag, threads);
    return dist;
}

// ---------------------------------------------------------------------------
// [SECTION] Rows of the cover
// ---------------------------------------------------------------------------

// What one call works from: the rectangle, its window and the window's grids.
struct CoverPlan {
    CoverWindow w{};
    Scratch<float> steep;
    Scratch<float> dist;
    std::vector<LedgeTap> taps;
    LedgeOffsets offsets;
    std::vector<float> sinX;  // streak term of each column of the rectangle
};

// The rectangle cut to the grid; false when there is nothing to do.
bool coverRect(const Terrain& t, const std::vector<float>& relief, VertexCoord first, VertexCoord last,
               int32_t& c0, int32_t& c1, int32_t& r0, int32_t& r1) {
    const size_t n = size_t(t.vertexCount());
    if (relief.size() != n || t.heights.size() != n || !(t.cellSize > 0.0f)) return false;
    c0 = std::max(0, first.col), c1 = std::min(t.width, last.col);
    r0 = std::max(0, first.row), r1 = std::min(t.depth, last.row);
    return c0 <= c1 && r0 <= r1;
}

CoverPlan planCover(const Terrain& t, const std::vector<float>& relief, const CliffSettings& settings, int32_t c0,
                    int32_t c1, int32_t r0, int32_t r1, int threads) {
    CoverPlan plan;
    plan.w = coverWindow(t, settings, c0, c1, r0, r1);
    plan.steep = steepnessGrid(t, plan.w, threads);
    plan.dist = waterDistanceGrid(t, relief, plan.w, threads);
    plan.taps = ledgeTaps(plan.w.R);
    plan.offsets = ledgeOffsets(plan.taps, plan.w.ww, t.width);
    plan.sinX.resize(size_t(c1 - c0 + 1));
    for (int32_t col = c0; col <= c1; ++col) plan.sinX[size_t(col - c0)] = detSin(0.041f * (float(col) * t.cellSize));
    return plan;
}

void coverRows(const Terrain& t, const std::vector<float>& relief, const CliffSettings& settings,
               const CoverPlan& plan, std::vector<CoverWeights>& out, VertexCoord origin, int32_t stride,
               int threads) {
    const CoverWindow& w = plan.w;
    const int32_t c0 = w.c0, c1 = w.c1;
    const size_t n = size_t(t.vertexCount());
    const float cs = t.cellSize;
    const float ledgeAmount = settings.LedgeAmount;
    const bool painted = t.paintLayers[0].size() == n && t.paintLayers[1].size() == n && t.paintLayers[2].size() == n;
    parallelForBands(w.r0, w.r1 + 1, kCoverBandRows, threads, [&](int32_t rowBegin, int32_t rowEnd) {
        for (int32_t row = rowBegin; row < rowEnd; ++row) {
            const float z = float(row) * cs;
            const float sinZ = detSin(0.053f * z);
            for (int32_t col = c0; col <= c1; ++col) {
                const float x = float(col) * cs;
                const size_t vi = size_t(t.vertexIndex(col, row));
                VertexLooks v{};
                v.height = relief[vi];
                v.water = t.vertexWaterLevel(col, row);
                v.slope = 1.0f - gridVertexNormal(relief, t.width, t.depth, cs, col, row).y;
                // Broad wavy bands of about 100 m, bent by a cross wave.
                const float wave =
                    detCos(0.067f * z - 1.7f * plan.sinX[size_t(col - c0)]) * detSin(2.3f * sinZ + 0.071f * x);
                v.streak = smoothstepEdges(0.45f, 0.85f, wave);
                v.waterDist = plan.dist[w.at(col, row)];
                if (painted)
                    for (int32_t k = 0; k < 12; ++k)
                        v.paint[k] =
                            float((t.paintLayers[size_t(k / 4)][vi] >> (uint32_t(k % 4) * 8u)) & 0xFFu) / 255.0f;
                const Shares shares = lookShares(v, col, row);
                const LedgeReach lr = ledgeReach(t, relief, plan.steep, w, plan.taps, plan.offsets, col, row);

                // Ledges: a 4-vertex lattice with grain picks where rock shows, raised
                // by 0.35 so that a strong reach always shows some.
                const uint32_t cKey = uint32_t(col) * kColumnKey + uint32_t(row) * kRowKey;
                const float pattern =
                    (0.7f * latticeNoise(col, row, 4, 91u) + 0.3f * latticeHash(cKey + 549241540u)) * 1.1f + 0.35f;
                CoverWeights cw;
                cw.grass = shares.w[0];
                cw.dirt = shares.w[1];
                cw.rock = shares.w[2];
                cw.mud = shares.w[3];
                // 1.6 E - 0.25: ledges start a little way into the reach of steep ground.
                cw.ledge = (1.0f - cw.mud) * clamp01((1.6f * lr.E - 0.25f) * pattern) * ledgeAmount;
                // A hollow or crest of 3 m against the ring reads as about 0.76.
                cw.cavity = lr.ringCount > 0 ? detTanh((lr.ringSum / float(lr.ringCount) - v.height) / 3.0f) : 0.0f;

                if (stride >= 1 && (col < origin.col || row < origin.row)) continue;
                const size_t at = stride < 1 ? vi
                                             : size_t(int64_t(col - origin.col) + int64_t(row - origin.row) * stride);
                if (at < out.size()) out[at] = cw;
            }
        }
    });
}

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] Normals and the whole map
// ---------------------------------------------------------------------------

glm::vec3 gridVertexNormal(const std::vector<float>& grid, int32_t width, int32_t depth, float cellSize,
                           int32_t col, int32_t row) {
    if (width < 0 || depth < 0 || grid.size() != size_t(width + 1) * size_t(depth + 1)) return {0.0f, 1.0f, 0.0f};
    const auto h = [&](int32_t c, int32_t r) {
        return grid[size_t(std::clamp(c, 0, width)) + size_t(std::clamp(r, 0, depth)) * size_t(width + 1)];
    };
    return glm::normalize(glm::vec3(h(col - 1, row) - h(col + 1, row), 2.0f * cellSize,
                                    h(col, row - 1) - h(col, row + 1)));
}

std::vector<CoverWeights> bakeGroundCover(const Terrain& terrain, const std::vector<float>& relief,
                                          const CliffSettings& settings, const BakeSpec& bake) {
    std::vector<CoverWeights> out;
    const size_t n = size_t(terrain.vertexCount());
    int32_t c0 = 0, c1 = 0, r0 = 0, r1 = 0;
    if (!coverRect(terrain, relief, {0, 0}, {terrain.width, terrain.depth}, c0, c1, r0, r1)) {
        out.resize(n);
        return out;
    }
    // The list is hundreds of megabytes written on one thread: it fills beside the
    // window's grids instead of before them.
    CoverPlan plan;
    parallelForBands(0, 2, 1, bake.threads == 1 ? 1 : 2, [&](int32_t job, int32_t) {
        if (job == 0)
            out.resize(n);
        else
            plan = planCover(terrain, relief, settings, c0, c1, r0, r1, bake.threads);
    });
    coverRows(terrain, relief, settings, plan, out, {0, 0}, 0, bake.threads);
    return out;
}

// ---------------------------------------------------------------------------
// [SECTION] Rectangle
// ---------------------------------------------------------------------------

void Terrain::groundCoverWeights(const std::vector<float>& relief, const CliffSettings& settings, VertexCoord first,
                                 VertexCoord last, std::vector<CoverWeights>& out, VertexCoord origin,
                                 int32_t stride, const BakeSpec& bake) const {
    int32_t c0 = 0, c1 = 0, r0 = 0, r1 = 0;
    if (!coverRect(*this, relief, first, last, c0, c1, r0, r1)) return;
    // Rows of a list narrower than the rectangle overlap, and the later row must win.
    const int threads = stride >= 1 && stride < c1 - c0 + 1 ? 1 : bake.threads;
    const CoverPlan plan = planCover(*this, relief, settings, c0, c1, r0, r1, threads);
    coverRows(*this, relief, settings, plan, out, origin, stride, threads);
}

}  // namespace bkn
