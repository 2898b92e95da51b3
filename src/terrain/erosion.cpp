#include "terrain/erosion.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <memory>


#include "base/parallel.h"
#include "terrain/bake_scratch_local.h"
#include "terrain/erosion_local.h"

// Index:
// [SECTION] Droplet model
// [SECTION] Whole map
// [SECTION] Region

namespace bkn {

// ---------------------------------------------------------------------------
// [SECTION] Droplet model
// ---------------------------------------------------------------------------

namespace {

// Constants of the droplet model.
constexpr int32_t kMaxSteps = 60;              // a droplet runs at most this many cells
constexpr float   kInertia = 0.1f;             // share of the old direction kept per step ...
constexpr float   kDownhill = 0.9f;            // ... and of the downhill pull
constexpr float   kMinDirection = 0.000001f;   // a droplet this close to still has stopped
constexpr float   kMinSlope = 0.01f;           // flat ground still carries a little
constexpr float   kCapacityFactor = 2.0f;      // load a droplet carries per unit of slope, speed and water
constexpr float   kDepositRate = 0.3f;         // share of the excess load dropped per step
constexpr float   kErodeRate = 0.25f;          // share of the spare capacity taken per step
constexpr float   kMaxErodePerStep = 0.04f;    // metres: keeps single steps from digging pits
constexpr float   kGravity = 9.0f;             // speed gained per metre of fall (squared speed units)
constexpr float   kEvaporation = 0.98f;        // water kept per step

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

// ---------------------------------------------------------------------------
// [SECTION] Whole map
// ---------------------------------------------------------------------------

int32_t erosionDropletCount(int32_t width, int32_t depth, int32_t scale) {
    const int32_t s = std::max(1, scale);
    const size_t points = (size_t(std::max(0, width)) * size_t(s) + 1) * (size_t(std::max(0, depth)) * size_t(s) + 1);
    return int32_t(points / (s == 1 ? 6u : 3u));
}

namespace {

// Rows per band of the per-point passes.
constexpr int32_t kErosionBandRows = 32;

// The height grid of one run: `points` values, (cols + 1) per row.
struct ErosionGrid {
    float*  g;
    size_t  stride;   // points per row
    int32_t cols;     // cells along x
    int32_t rows;     // cells along z
    float   spacing;  // metres between points
    float   floor;    // droplets stop on ground below it
};

// Step 1: the heights resampled onto the finer grid by the terrain's cell rule.
void resampleHeights(const std::vector<float>& heights, int32_t W, int32_t D, int32_t s, std::vector<float>& grid,
                     int threads) {
    const int32_t gw = W * s, gd = D * s;
    const size_t stride = size_t(gw) + 1;
    const size_t hs = size_t(W) + 1;
    parallelForBands(0, gd + 1, kErosionBandRows, threads, [&](int32_t rowBegin, int32_t rowEnd) {
        for (int32_t j = rowBegin; j < rowEnd; ++j) {
            const float v = float(j) / float(s);
            const int32_t cj = std::min(D - 1, int32_t(v));
            const float fv = v - float(cj);
            const float* r0 = heights.data() + size_t(cj) * hs;
            const float* r1 = r0 + hs;
            for (int32_t k = 0; k <= gw; ++k) {
                const float u = float(k) / float(s);
                const int32_t ci = std::min(W - 1, int32_t(u));
                const float fu = u - float(ci);
                grid[size_t(k) + size_t(j) * stride] = ((1.0f - fu) * r0[ci] + fu * r0[ci + 1]) * (1.0f - fv) +
                                                       ((1.0f - fu) * r1[ci] + fu * r1[ci + 1]) * fv;
            }
        }
    });
}

// Bilinear height of the grid at (p, o) in point units, by the cell that holds it.
inline float gridHeightAt(const ErosionGrid& e, float p, float o) {
    const int32_t i = std::clamp(int32_t(p), 0, e.cols - 1);
    const int32_t j = std::clamp(int32_t(o), 0, e.rows - 1);
    const float fx = p - float(i), fz = o - float(j);
    const float* a = e.g + size_t(i) + size_t(j) * e.stride;
    return a[0] * (1.0f - fx) * (1.0f - fz) + a[1] * fx * (1.0f - fz) + a[e.stride] * (1.0f - fx) * fz +
           a[e.stride + 1] * fx * fz;
}

// Takes `amount` from the brush around point (i, j) and returns what was taken.
inline float takeWithBrush(const ErosionGrid& e, const std::array<BrushTap, 13>& brush,
                           const std::array<ptrdiff_t, 13>& tapOffset, int32_t i, int32_t j, float amount,
                           float sediment) {
    if (i >= 2 && j >= 2 && i + 2 <= e.cols && j + 2 <= e.rows) {
        // The whole brush lies inside: no bounds to test.
        float* a = e.g + size_t(i) + size_t(j) * e.stride;
        for (size_t k = 0; k < brush.size(); ++k) {
            const float taken = amount * brush[k].weight;
            a[tapOffset[k]] -= taken;
            sediment += taken;
        }
        return sediment;
    }
    for (const BrushTap& tap : brush) {
        const int32_t c = i + tap.dx, r = j + tap.dz;
        if (c < 0 || r < 0 || c > e.cols || r > e.rows) continue;
        const float taken = amount * tap.weight;
        e.g[size_t(c) + size_t(r) * e.stride] -= taken;
        sediment += taken;
    }
    return sediment;
}

// One droplet from (p, o): runs downhill for at most kMaxSteps, carving where it
// speeds up and dropping its load where it slows down.
void runDroplet(const ErosionGrid& e, const std::array<BrushTap, 13>& brush,
                const std::array<ptrdiff_t, 13>& tapOffset, float p, float o) {
    const float maxCol = float(e.cols - 1), maxRow = float(e.rows - 1);
    const size_t stride = e.stride;
    float speed = 1.0f, water = 1.0f, sediment = 0.0f, dirX = 0.0f, dirZ = 0.0f;
    for (int32_t step = 0; step < kMaxSteps; ++step) {
        const int32_t i = std::clamp(int32_t(p), 0, e.cols - 1);
        const int32_t j = std::clamp(int32_t(o), 0, e.rows - 1);
        const float fx = p - float(i), fz = o - float(j);
        float* a = e.g + size_t(i) + size_t(j) * stride;
        const float h00 = a[0], h10 = a[1], h01 = a[stride], h11 = a[stride + 1];
        const float h = h00 * (1.0f - fx) * (1.0f - fz) + h10 * fx * (1.0f - fz) + h01 * (1.0f - fx) * fz +
                        h11 * fx * fz;
        if (h < e.floor) break;
        const float gx = (h10 - h00) * (1.0f - fz) + (h11 - h01) * fz;
        const float gz = (h01 - h00) * (1.0f - fx) + (h11 - h10) * fx;
        dirX = kInertia * dirX - kDownhill * gx;
        dirZ = kInertia * dirZ - kDownhill * gz;
        const float len = std::sqrt(dirX * dirX + dirZ * dirZ);
        if (!(len >= kMinDirection)) break;
        dirX /= len;
        dirZ /= len;
        const float np = p + dirX, no = o + dirZ;
        if (np < 0.0f || no < 0.0f || np >= maxCol || no >= maxRow) break;
        const float delta = gridHeightAt(e, np, no) - h;
        const float slope = -delta / e.spacing;
        const float capacity = std::max(slope, kMinSlope) * speed * water * kCapacityFactor;
        if (delta > 0.0f || sediment > capacity) {
            const float deposit = delta > 0.0f ? std::min(sediment, delta) : (sediment - capacity) * kDepositRate;
            a[0] += deposit * (1.0f - fx) * (1.0f - fz);
            a[1] += deposit * fx * (1.0f - fz);
            a[stride] += deposit * (1.0f - fx) * fz;
            a[stride + 1] += deposit * fx * fz;
            sediment -= deposit;
        } else {
            const float amount = std::min((capacity - sediment) * kErodeRate, std::min(-delta, kMaxErodePerStep));
            sediment = takeWithBrush(e, brush, tapOffset, i, j, amount, sediment);
        }
        speed = std::sqrt(std::max(0.0f, speed * speed - kGravity * delta));
        water *= kEvaporation;
        p = np;
        o = no;
    }
}

// Droplets whose start cells are fetched ahead of the walk: the starts come from the
// random stream alone, so they can be drawn early without changing any value.
constexpr int32_t kPrefetchAhead = 8;

// Step 2: every droplet in the order of the random stream.
void runDroplets(const ErosionGrid& e, int32_t droplets, uint32_t seed) {
    static const std::array<BrushTap, 13> brush = makeBrush();
    std::array<ptrdiff_t, 13> tapOffset{};
    for (size_t k = 0; k < brush.size(); ++k)
        tapOffset[k] = ptrdiff_t(brush[k].dx) + ptrdiff_t(brush[k].dz) * ptrdiff_t(e.stride);
    DropletRandom random{1u - seed * 1640531535u};
    const float maxCol = float(e.cols - 1), maxRow = float(e.rows - 1);
    std::array<float, 2 * kPrefetchAhead> ring{};
    const auto draw = [&](int32_t d) {
        float* slot = &ring[size_t(2 * (d % kPrefetchAhead))];
        slot[0] = random.next() * maxCol;
        slot[1] = random.next() * maxRow;
        const int32_t i = std::clamp(int32_t(slot[0]), 0, e.cols - 1);
        const int32_t j = std::clamp(int32_t(slot[1]), 0, e.rows - 1);
        const float* a = e.g + size_t(i) + size_t(j) * e.stride;
        __builtin_prefetch(a);
        __builtin_prefetch(a + e.stride);
    };
    for (int32_t d = 0; d < std::min(droplets, kPrefetchAhead); ++d) draw(d);
    for (int32_t d = 0; d < droplets; ++d) {
        const float* slot = &ring[size_t(2 * (d % kPrefetchAhead))];
        const float p = slot[0], o = slot[1];
        if (d + kPrefetchAhead < droplets) draw(d + kPrefetchAhead);
        runDroplet(e, brush, tapOffset, p, o);
    }
}

// A droplet touches only points within this many of its start: 60 moves of one
// point, then the brush (2) and the bilinear corner (1) beyond them.
constexpr int32_t kDropletReach = 64;
// Tiles twice the reach across: a droplet touches only its start tile and the eight
// around it, so droplets two tiles apart never touch the same point.
constexpr int32_t kTilePoints = 2 * kDropletReach;

// The droplet walk spread over threads without changing a value. Each droplet runs
// once every earlier droplet that starts in its tile or the eight around it has
// run; droplets farther apart touch disjoint points, so every point sees the same
// sequence of changes as in the plain walk, whoever runs which tile.
//
// No thread owns a tile: whoever claims a tile runs its droplets while none
// around it waits with an earlier one, then lets it go. Each thread sweeps a
// home share of the rows first and, finding nothing there, takes any ready tile
// of the map, so the tiles of a thread that lost its core go to the others and
// a wait is only ever for the droplets themselves. A thread that finds nothing
// ready anywhere sleeps until some tile moves.
void runDropletsInTiles(const ErosionGrid& e, int32_t droplets, uint32_t seed, int threads,
                        const ErosionWorkerHooks& hooks) {
    static const std::array<BrushTap, 13> brush = makeBrush();
    std::array<ptrdiff_t, 13> tapOffset{};
    for (size_t k = 0; k < brush.size(); ++k)
        tapOffset[k] = ptrdiff_t(brush[k].dx) + ptrdiff_t(brush[k].dz) * ptrdiff_t(e.stride);

    // Every start first, in the order of the random stream, then grouped by tile in
    // that order; each tile's starts lie together, read in turn by whoever holds it.
    DropletRandom random{1u - seed * 1640531535u};
    const float maxCol = float(e.cols - 1), maxRow = float(e.rows - 1);
    const int32_t tilesX = e.cols / kTilePoints + 1, tilesZ = e.rows / kTilePoints + 1;
    const int32_t tiles = tilesX * tilesZ;
    std::vector<float> starts(2 * size_t(droplets));
    std::vector<int32_t> tileOf(static_cast<size_t>(droplets)), first(static_cast<size_t>(tiles) + 1, 0);
    for (int32_t d = 0; d < droplets; ++d) {
        const float p = random.next() * maxCol, o = random.next() * maxRow;
        starts[2 * size_t(d)] = p;
        starts[2 * size_t(d) + 1] = o;
        const int32_t i = std::clamp(int32_t(p), 0, e.cols - 1), j = std::clamp(int32_t(o), 0, e.rows - 1);
        tileOf[size_t(d)] = i / kTilePoints + (j / kTilePoints) * tilesX;
        ++first[size_t(tileOf[size_t(d)]) + 1];
    }
    for (int32_t t = 0; t < tiles; ++t) first[size_t(t) + 1] += first[size_t(t)];
    struct Start {
        int32_t droplet;
        float p, o;
    };
    std::vector<Start> byTile(static_cast<size_t>(droplets) + 1);
    {
        std::vector<int32_t> fill(first.begin(), first.end() - 1);
        for (int32_t d = 0; d < droplets; ++d)
            byTile[size_t(fill[size_t(tileOf[size_t(d)])]++)] = {d, starts[2 * size_t(d)], starts[2 * size_t(d) + 1]};
    }
    starts = {};
    tileOf = {};

    // Per tile, a cache line each so that moving one does not disturb the threads
    // reading the others: the next droplet to run (`droplets` when none is left),
    // the place of that droplet among the tile's starts, and the claim.
    struct alignas(64) TileState {
        std::atomic<int32_t> next{0};
        int32_t              at = 0;  // read and written only by the holder of the claim
        std::atomic<bool>    held{false};
    };
    std::unique_ptr<TileState[]> tile(new TileState[size_t(tiles)]);
    for (int32_t t = 0; t < tiles; ++t) {
        tile[size_t(t)].at = first[size_t(t)];
        tile[size_t(t)].next.store(first[size_t(t)] < first[size_t(t) + 1] ? byTile[size_t(first[size_t(t)])].droplet
                                                                            : droplets,
                                   std::memory_order_relaxed);
    }

    // The tiles around each tile, as indices.
    struct Around {
        int32_t count = 0;
        int32_t index[8] = {};
    };
    std::vector<Around> around(static_cast<size_t>(tiles));
    for (int32_t t = 0; t < tiles; ++t) {
        const int32_t tx = t % tilesX, tz = t / tilesX;
        for (int32_t z = std::max(0, tz - 1); z <= std::min(tilesZ - 1, tz + 1); ++z)
            for (int32_t x = std::max(0, tx - 1); x <= std::min(tilesX - 1, tx + 1); ++x)
                if (x + z * tilesX != t) around[size_t(t)].index[around[size_t(t)].count++] = x + z * tilesX;
    }

    // True when no tile around `t` waits with a droplet earlier than `d`; heads
    // only move on, so a yes stays true.
    const auto clearAround = [&](int32_t t, int32_t d) {
        const Around& a = around[size_t(t)];
        for (int32_t n = 0; n < a.count; ++n)
            if (tile[size_t(a.index[n])].next.load(std::memory_order_acquire) < d) return false;
        return true;
    };
    const auto ready = [&](int32_t t) {
        const int32_t d = tile[size_t(t)].next.load(std::memory_order_acquire);
        return d < droplets && !tile[size_t(t)].held.load(std::memory_order_relaxed) && clearAround(t, d);
    };

    // Sleepers wait on one word that every move bumps while anyone sleeps. The
    // fences pair a sleeper's count with its last look at the tiles: a move is
    // either seen by that look, or its mover sees the sleeper and wakes one (any
    // will do: each looks at the whole map). The mover itself looks again before
    // it sleeps, so ready work never waits for a sleeper.
    std::atomic<int32_t>  sleepers{0};
    std::atomic<uint32_t> moves{0};
    const auto wakeSleepers = [&](bool all) {
        std::atomic_thread_fence(std::memory_order_seq_cst);
        if (sleepers.load(std::memory_order_relaxed) == 0) return;
        moves.fetch_add(1, std::memory_order_release);
        if (all)
            moves.notify_all();
        else
            moves.notify_one();
    };

    // A move wakes a sleeper only when it made a tile around it ready: a tile
    // that still waits on another is woken by that one's move, a held tile by
    // its holder letting it go.
    const auto wakeForMove = [&](int32_t t) {
        std::atomic_thread_fence(std::memory_order_seq_cst);
        if (sleepers.load(std::memory_order_relaxed) == 0) return;
        const Around& a = around[size_t(t)];
        for (int32_t n = 0; n < a.count; ++n)
            if (ready(a.index[n])) {
                moves.fetch_add(1, std::memory_order_release);
                moves.notify_one();
                return;
            }
    };

    // Claims tile `t` and runs its droplets while they may run; false when it was
    // taken, done or not ready after all.
    const auto runTile = [&](int32_t t) {
        TileState& state = tile[size_t(t)];
        if (state.held.exchange(true, std::memory_order_acquire)) return false;
        const int32_t end = first[size_t(t) + 1];
        int32_t at = state.at;
        int32_t d = state.next.load(std::memory_order_relaxed);
        bool ran = false;
        while (d < droplets && clearAround(t, d)) {
            const Start& s = byTile[size_t(at)];
            runDroplet(e, brush, tapOffset, s.p, s.o);
            ++at;
            d = at < end ? byTile[size_t(at)].droplet : droplets;
            state.next.store(d, std::memory_order_release);
            wakeForMove(t);
            ran = true;
        }
        state.at = at;
        state.held.store(false, std::memory_order_release);
        // A sleeper that found the tile held may have missed it ready.
        if (!ran || d < droplets) wakeSleepers(false);
        return ran;
    };

    const int workers = std::clamp(threads > 0 ? threads : hardwareThreads(), 1, std::min(tilesZ, hardwareThreads()));
    parallelForBands(0, workers, 1, workers, [&](int32_t w, int32_t) {
        if (hooks.started) hooks.started(w);
        // Home tiles: every workers-th row, so that land and sea share out evenly
        // whatever the map; the rest of the map is swept from a place of its own.
        std::vector<int32_t> home;
        for (int32_t row = w; row < tilesZ; row += workers)
            for (int32_t t = row * tilesX; t < (row + 1) * tilesX; ++t)
                if (first[size_t(t)] < first[size_t(t) + 1]) home.push_back(t);
        int32_t cursor = int32_t(int64_t(tiles) * w / workers);
        for (;;) {
            bool ran = false;
            for (const int32_t t : home)
                if (ready(t)) ran = runTile(t) || ran;
            if (ran) continue;
            // Nothing at home: the first ready tile elsewhere, else sleep or stop.
            bool left = false;
            for (int32_t n = 0; n < tiles && !ran; ++n) {
                const int32_t t = cursor;
                cursor = cursor + 1 < tiles ? cursor + 1 : 0;
                if (tile[size_t(t)].next.load(std::memory_order_relaxed) >= droplets) continue;
                left = true;
                if (ready(t)) ran = runTile(t);
            }
            if (ran) continue;
            if (!left) break;
            sleepers.fetch_add(1, std::memory_order_seq_cst);
            std::atomic_thread_fence(std::memory_order_seq_cst);
            const uint32_t seen = moves.load(std::memory_order_acquire);
            bool any = false, unfinished = false;
            for (int32_t t = 0; t < tiles && !any; ++t) {
                unfinished = unfinished || tile[size_t(t)].next.load(std::memory_order_acquire) < droplets;
                any = ready(t);
            }
            if (!any && unfinished) moves.wait(seen, std::memory_order_acquire);
            sleepers.fetch_sub(1, std::memory_order_relaxed);
            if (!any && !unfinished) break;
        }
        // The last droplets are run: whoever still sleeps is done too.
        wakeSleepers(true);
        if (hooks.finished) hooks.finished(w);
    });
}

}  // namespace

std::vector<float> computeErosionMap(const std::vector<float>& heights, int32_t width, int32_t depth,
                                     float cellSize, int32_t scale, float floor, uint32_t seed,
                                     const BakeSpec& bake) {
    return computeErosionMap(heights, width, depth, cellSize, scale, floor, seed, bake, {});
}

std::vector<float> computeErosionMap(const std::vector<float>& heights, int32_t width, int32_t depth,
                                     float cellSize, int32_t scale, float floor, uint32_t seed,
                                     const BakeSpec& bake, const ErosionWorkerHooks& hooks) {
    const int32_t s = std::max(1, scale);
    const int32_t W = std::max(0, width), D = std::max(0, depth);
    const int32_t gw = W * s, gd = D * s;  // grid cells
    const size_t stride = size_t(gw) + 1;
    const size_t points = stride * (size_t(gd) + 1);
    std::vector<float> grid(points, 0.0f);
    if (W < 1 || D < 1 || heights.size() != size_t(W + 1) * size_t(D + 1)) return grid;

    resampleHeights(heights, W, D, s, grid, bake.threads);
    Scratch<float> before(points);
    parallelForBands(0, gd + 1, kErosionBandRows, bake.threads, [&](int32_t rowBegin, int32_t rowEnd) {
        std::copy(grid.begin() + ptrdiff_t(size_t(rowBegin) * stride), grid.begin() + ptrdiff_t(size_t(rowEnd) * stride),
                  before.get() + size_t(rowBegin) * stride);
    });
    const ErosionGrid e{grid.data(), stride, gw, gd, cellSize / float(s), floor};
    const int threads = bake.threads > 0 ? bake.threads : hardwareThreads();
    // Grids of fewer than three tiles a side leave no two droplets apart: one walk.
    if (threads > 1 && gw / kTilePoints >= 2 && gd / kTilePoints >= 2)
        runDropletsInTiles(e, erosionDropletCount(W, D, s), seed, threads, hooks);
    else
        runDroplets(e, erosionDropletCount(W, D, s), seed);

    // Step 3: what remains is the change of height at every point.
    parallelForBands(0, gd + 1, kErosionBandRows, bake.threads, [&](int32_t rowBegin, int32_t rowEnd) {
        for (size_t k = size_t(rowBegin) * stride; k < size_t(rowEnd) * stride; ++k) grid[k] -= before[k];
    });
    return grid;
}

// ---------------------------------------------------------------------------
// [SECTION] Region
// ---------------------------------------------------------------------------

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
