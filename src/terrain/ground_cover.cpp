#include "terrain/ground_cover.h"

#include "base/det_math.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "data/scenery_defs.h"
#include "terrain/ground_math.h"
#include "terrain/relief.h"
#include "terrain/terrain.h"

namespace bkn {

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
                                          const CliffSettings& settings) {
    std::vector<CoverWeights> out(size_t(terrain.vertexCount()));
    terrain.groundCoverWeights(relief, settings, {0, 0}, {terrain.width, terrain.depth}, out, {0, 0}, 0);
    return out;
}

namespace {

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

}  // namespace

void Terrain::groundCoverWeights(const std::vector<float>& relief, const CliffSettings& settings, VertexCoord first,
                                 VertexCoord last, std::vector<CoverWeights>& out, VertexCoord origin,
                                 int32_t stride) const {
    const size_t n = size_t(vertexCount());
    if (relief.size() != n || heights.size() != n || !(cellSize > 0.0f)) return;
    const int32_t c0 = std::max(0, first.col), c1 = std::min(width, last.col);
    const int32_t r0 = std::max(0, first.row), r1 = std::min(depth, last.row);
    if (c0 > c1 || r0 > r1) return;

    const float cs = cellSize;
    const float reachCells = std::clamp(settings.LedgeReach / cs, 0.0f, 1000.0f);
    const int32_t R = std::max(1, int32_t(std::round(reachCells)));
    const int32_t M = int32_t(std::ceil(20.0f / cs)) + R + 1;
    const int32_t wc0 = std::max(0, c0 - M), wc1 = std::min(width, c1 + M);
    const int32_t wr0 = std::max(0, r0 - M), wr1 = std::min(depth, r1 + M);
    const int32_t ww = wc1 - wc0 + 1, wd = wr1 - wr0 + 1;
    const auto win = [&](int32_t col, int32_t row) { return size_t(col - wc0) + size_t(row - wr0) * size_t(ww); };

    // ---- steepness of the walked ground over the window
    std::vector<float> steep(size_t(ww) * size_t(wd));
    for (int32_t row = wr0; row <= wr1; ++row)
        for (int32_t col = wc0; col <= wc1; ++col) {
            const glm::vec3 nrm = groundNormalAt(float(col) * cs, float(row) * cs);
            steep[win(col, row)] = smoothstepEdges(0.16f, 0.30f, 1.0f - nrm.y);
        }

    // ---- distance to water over the window (two-pass chamfer)
    std::vector<float> dist(size_t(ww) * size_t(wd), 1.0e9f);
    for (int32_t row = wr0; row <= wr1; ++row)
        for (int32_t col = wc0; col <= wc1; ++col)
            if (relief[size_t(vertexIndex(col, row))] < vertexWaterLevel(col, row)) dist[win(col, row)] = 0.0f;
    const float side = cs, diag = 1.4142f * cs;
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

    // ---- ledge taps: the disc of radius R, with the square ring at R / 2 + 1
    std::vector<LedgeTap> taps;
    const int32_t ringAt = R / 2 + 1;
    for (int32_t dr = -R; dr <= R; ++dr)
        for (int32_t dc = -R; dc <= R; ++dc) {
            const float f = std::sqrt(float(dc * dc + dr * dr));
            if (f / float(R) > 1.0f) continue;
            taps.push_back({dc, dr, 1.0f - f / float(R), std::abs(dc) == ringAt || std::abs(dr) == ringAt});
        }

    // Streak terms that depend on one axis only.
    std::vector<float> sinX(size_t(c1 - c0 + 1));
    for (int32_t col = c0; col <= c1; ++col) sinX[size_t(col - c0)] = detSin(0.041f * (float(col) * cs));

    const float ledgeAmount = settings.LedgeAmount;
    const bool painted = paintLayers[0].size() == n && paintLayers[1].size() == n && paintLayers[2].size() == n;
    for (int32_t row = r0; row <= r1; ++row) {
        const float z = float(row) * cs;
        const float sinZ = detSin(0.053f * z);
        const bool rowInside = row - R >= 0 && row + R <= depth;
        for (int32_t col = c0; col <= c1; ++col) {
            const float x = float(col) * cs;
            const size_t vi = size_t(vertexIndex(col, row));
            const float h = relief[vi];
            const float L = vertexWaterLevel(col, row);
            const float s = 1.0f - gridVertexNormal(relief, width, depth, cs, col, row).y;
            const float wave = detCos(0.067f * z - 1.7f * sinX[size_t(col - c0)]) * detSin(2.3f * sinZ + 0.071f * x);
            const float streak = smoothstepEdges(0.45f, 0.85f, wave);
            const float a1 = clamp01(smoothstepEdges(0.1f, 0.2f, s) + 0.3f * streak);
            const float a2 = smoothstepEdges(-0.2f, -1.5f, h - L - 1.2f);
            const uint32_t cKey = uint32_t(col) * kColumnKey + uint32_t(row) * kRowKey;
            const float reach = 8.0f * latticeNoise(col, row, 9, 77u) + 4.0f + 2.0f * latticeHash(cKey - 841502654u);
            const float a3 = 0.9f * clamp01(smoothstepEdges(1.6f, 0.6f, h - L) *
                                            smoothstepEdges(reach, 0.4f * reach, dist[win(col, row)]) *
                                            (1.0f - smoothstepEdges(0.05f, 0.14f, s)));
            const float a4 = smoothstepEdges(0.2f, 0.36f, s);
            float c[12] = {};
            if (painted)
                for (int32_t k = 0; k < 12; ++k)
                    c[k] = float((paintLayers[size_t(k / 4)][vi] >> (uint32_t(k % 4) * 8u)) & 0xFFu) / 255.0f;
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
            w.toward(a9, 0.12f, 0.88f, 0.0f, 0.0f);
            w.toward(a10, 0.0f, 1.0f, 0.0f, 0.0f);

            float E = 0.0f, ringSum = 0.0f;
            int32_t ringCount = 0;
            if (rowInside && col - R >= 0 && col + R <= width) {
                for (const LedgeTap& t : taps) {
                    E = std::max(E, t.falloff * steep[win(col + t.dc, row + t.dr)]);
                    if (t.ring) {
                        ringSum += relief[size_t(vertexIndex(col + t.dc, row + t.dr))];
                        ++ringCount;
                    }
                }
            } else {
                for (const LedgeTap& t : taps) {
                    const int32_t nc = std::clamp(col + t.dc, 0, width), nr = std::clamp(row + t.dr, 0, depth);
                    E = std::max(E, t.falloff * steep[win(nc, nr)]);
                    if (t.ring) {
                        ringSum += relief[size_t(vertexIndex(nc, nr))];
                        ++ringCount;
                    }
                }
            }
            const float pattern = (0.7f * latticeNoise(col, row, 4, 91u) + 0.3f * latticeHash(cKey + 549241540u)) * 1.1f + 0.35f;
            CoverWeights cw;
            cw.grass = w.w[0];
            cw.dirt = w.w[1];
            cw.rock = w.w[2];
            cw.mud = w.w[3];
            cw.ledge = (1.0f - cw.mud) * clamp01((1.6f * E - 0.25f) * pattern) * ledgeAmount;
            cw.cavity = ringCount > 0 ? detTanh((ringSum / float(ringCount) - h) / 3.0f) : 0.0f;

            const size_t at = stride < 1 ? vi
                                         : size_t(int64_t(col - origin.col) + int64_t(row - origin.row) * stride);
            if (stride >= 1 && (col < origin.col || row < origin.row)) continue;
            if (at < out.size()) out[at] = cw;
        }
    }
}

}  // namespace bkn
