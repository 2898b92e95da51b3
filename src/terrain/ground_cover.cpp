#include "terrain/ground_cover.h"

#include "base/det_math.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "base/parallel.h"
#include "terrain/bake_scratch_local.h"
#include "data/scenery_defs.h"
#include "terrain/ground_math.h"
#include "terrain/relief.h"
#include "terrain/terrain.h"

// Index:
// [SECTION] Normals and the whole map
// [SECTION] Steps of the cover
// [SECTION] Rectangle

namespace bkn {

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
    std::vector<CoverWeights> out(size_t(terrain.vertexCount()));
    terrain.groundCoverWeights(relief, settings, {0, 0}, {terrain.width, terrain.depth}, out, {0, 0}, 0, bake);
    return out;
}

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
    parallelForBands(w.wr0, w.wr1 + 1, kCoverBandRows, threads, [&](int32_t rowBegin, int32_t rowEnd) {
        for (int32_t row = rowBegin; row < rowEnd; ++row)
            for (int32_t col = w.wc0; col <= w.wc1; ++col) {
                const glm::vec3 nrm = t.groundNormalAt(float(col) * t.cellSize, float(row) * t.cellSize);
                steep[w.at(col, row)] = smoothstepEdges(0.16f, 0.30f, 1.0f - nrm.y);
            }
    });
    return steep;
}

// Step 2: distance to the nearest water over the window, by a two-pass chamfer
// (1.4142: the diagonal step). Water beyond the window is not seen.
Scratch<float> waterDistanceGrid(const Terrain& t, const std::vector<float>& relief, const CoverWindow& w,
                                 int threads) {
    const int32_t ww = w.ww, wd = w.wd;
    Scratch<float> dist(size_t(ww) * size_t(wd));
    parallelForBands(w.wr0, w.wr1 + 1, kCoverBandRows, threads, [&](int32_t rowBegin, int32_t rowEnd) {
        for (int32_t row = rowBegin; row < rowEnd; ++row)
            for (int32_t col = w.wc0; col <= w.wc1; ++col)
                dist[w.at(col, row)] =
                    relief[size_t(t.vertexIndex(col, row))] < t.vertexWaterLevel(col, row) ? 0.0f : 1.0e9f;
    });
    const float side = t.cellSize, diag = 1.4142f * t.cellSize;
    for (int32_t j = 0; j < wd; ++j)
        for (int32_t i = 0; i < ww; ++i) {
            float* d = &dist[size_t(i) + size_t(j) * size_t(ww)];
            if (i > 0) *d = std::min(*d, d[-1] + side);
            if (j > 0) {
                const float* up = d - ww;
                *d = std::min(*d, up[0] + side);
                if (i > 0) *d = std::min(*d, up[-1] + diag);
                if (i + 1 < ww) *d = std::min(*d, up[1] + diag);
            }
        }
    for (int32_t j = wd - 1; j >= 0; --j)
        for (int32_t i = ww - 1; i >= 0; --i) {
            float* d = &dist[size_t(i) + size_t(j) * size_t(ww)];
            if (i + 1 < ww) *d = std::min(*d, d[1] + side);
            if (j + 1 < wd) {
                const float* down = d + ww;
                *d = std::min(*d, down[0] + side);
                if (i + 1 < ww) *d = std::min(*d, down[1] + diag);
                if (i > 0) *d = std::min(*d, down[-1] + diag);
            }
        }
    return dist;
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

LedgeReach ledgeReach(const Terrain& t, const std::vector<float>& relief, const Scratch<float>& steep,
                      const CoverWindow& w, const std::vector<LedgeTap>& taps, int32_t col, int32_t row) {
    LedgeReach out;
    if (row - w.R >= 0 && row + w.R <= t.depth && col - w.R >= 0 && col + w.R <= t.width) {
        for (const LedgeTap& tap : taps) {
            out.E = std::max(out.E, tap.falloff * steep[w.at(col + tap.dc, row + tap.dr)]);
            if (tap.ring) {
                out.ringSum += relief[size_t(t.vertexIndex(col + tap.dc, row + tap.dr))];
                ++out.ringCount;
            }
        }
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
// [SECTION] Rectangle
// ---------------------------------------------------------------------------

void Terrain::groundCoverWeights(const std::vector<float>& relief, const CliffSettings& settings, VertexCoord first,
                                 VertexCoord last, std::vector<CoverWeights>& out, VertexCoord origin,
                                 int32_t stride, const BakeSpec& bake) const {
    const size_t n = size_t(vertexCount());
    if (relief.size() != n || heights.size() != n || !(cellSize > 0.0f)) return;
    const int32_t c0 = std::max(0, first.col), c1 = std::min(width, last.col);
    const int32_t r0 = std::max(0, first.row), r1 = std::min(depth, last.row);
    if (c0 > c1 || r0 > r1) return;
    // Rows of a list narrower than the rectangle overlap, and the later row must win.
    const int threads = stride >= 1 && stride < c1 - c0 + 1 ? 1 : bake.threads;

    const CoverWindow w = coverWindow(*this, settings, c0, c1, r0, r1);
    const Scratch<float> steep = steepnessGrid(*this, w, threads);
    const Scratch<float> dist = waterDistanceGrid(*this, relief, w, threads);
    const std::vector<LedgeTap> taps = ledgeTaps(w.R);

    // Streak terms that depend on one axis only.
    const float cs = cellSize;
    std::vector<float> sinX(size_t(c1 - c0 + 1));
    for (int32_t col = c0; col <= c1; ++col) sinX[size_t(col - c0)] = detSin(0.041f * (float(col) * cs));

    const float ledgeAmount = settings.LedgeAmount;
    const bool painted = paintLayers[0].size() == n && paintLayers[1].size() == n && paintLayers[2].size() == n;
    parallelForBands(r0, r1 + 1, kCoverBandRows, threads, [&](int32_t rowBegin, int32_t rowEnd) {
        for (int32_t row = rowBegin; row < rowEnd; ++row) {
            const float z = float(row) * cs;
            const float sinZ = detSin(0.053f * z);
            for (int32_t col = c0; col <= c1; ++col) {
                const float x = float(col) * cs;
                const size_t vi = size_t(vertexIndex(col, row));
                VertexLooks v{};
                v.height = relief[vi];
                v.water = vertexWaterLevel(col, row);
                v.slope = 1.0f - gridVertexNormal(relief, width, depth, cs, col, row).y;
                // Broad wavy bands of about 100 m, bent by a cross wave.
                const float wave = detCos(0.067f * z - 1.7f * sinX[size_t(col - c0)]) * detSin(2.3f * sinZ + 0.071f * x);
                v.streak = smoothstepEdges(0.45f, 0.85f, wave);
                v.waterDist = dist[w.at(col, row)];
                if (painted)
                    for (int32_t k = 0; k < 12; ++k)
                        v.paint[k] = float((paintLayers[size_t(k / 4)][vi] >> (uint32_t(k % 4) * 8u)) & 0xFFu) / 255.0f;
                const Shares shares = lookShares(v, col, row);
                const LedgeReach lr = ledgeReach(*this, relief, steep, w, taps, col, row);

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

}  // namespace bkn
