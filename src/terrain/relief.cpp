/*
 * Displaces a copy of the ground heights on steep blocked ground, leaving the terrain's own
 * heights untouched. The roughening pass first copies each vertex's ground height into the relief,
 * then adds noise scaled by slope where the vertex qualifies. Erosion is added afterwards, on
 * vertices passing the same test. That order matters: roughening again discards erosion in its
 * range, and adding erosion twice counts it twice. Both passes split the rows into bands that run
 * in parallel, each vertex writing its own relief slot alone.
 */
#include "terrain/relief.h"

#include <algorithm>

#include <glm/geometric.hpp>

#include "base/parallel.h"
#include "data/scenery_defs.h"
#include "terrain/ground_math.h"
#include "terrain/terrain.h"

// Index:
// [SECTION] Noise and settings of the world build
// [SECTION] Rough ground

namespace bkn {

// ---------------------------------------------------------------------------
// [SECTION] Noise and settings of the world build
// ---------------------------------------------------------------------------

float latticeNoise(int32_t col, int32_t row, int32_t period, uint32_t seed) {
    const int32_t p = std::max(1, period);
    // Unsigned arithmetic wraps, so large indices and seeds still give a defined key. Division
    // truncates toward zero, hence col and row should not be negative.
    const uint32_t key = uint32_t(row / p) * kRowKey + uint32_t(col / p) * kColumnKey - seed * 2048144777u;
    float fc = float(col % p) / float(p);
    float fr = float(row % p) / float(p);
    // Smoothing flattens the slope at lattice lines, so neighbouring lattice cells join without a
    // crease. With period 3, column 7 lies in lattice cell 2 at fraction 1/3, which becomes about
    // 0.26.
    fc = fc * fc * (3.0f - 2.0f * fc);
    fr = fr * fr * (3.0f - 2.0f * fr);
    const float c00 = latticeHash(key);
    const float c10 = latticeHash(key + kColumnKey);
    const float c01 = latticeHash(key + kRowKey);
    const float c11 = latticeHash(key + kDiagonalKey);
    return (c10 * fc + c00 * (1.0f - fc)) * (1.0f - fr) + (c11 * fc + c01 * (1.0f - fc)) * fr;
}

// The erosion map must be built at the same scale that applyReliefDetail receives, or its size
// check rejects the map.
int32_t erosionScaleFor(const Terrain& terrain) { return terrain.longestSide() <= 1100.0f ? 2 : 1; }

// Depth plays no part, so maps of equal width share a seed: width 512 gives 4054545.
uint32_t erosionSeedFor(const Terrain& terrain) { return uint32_t(terrain.width) * 7919u + 17u; }

// ---------------------------------------------------------------------------
// [SECTION] Rough ground
// ---------------------------------------------------------------------------

namespace {

// Steep impassable dry ground away from water, the only ground the drawn
// relief departs from. A mask of the wrong size marks nothing.
bool isRoughGround(const Terrain& t, const std::vector<uint8_t>& blocked, int32_t col, int32_t row) {
    // Border vertices are refused because the test below needs all four cells that meet at the
    // vertex.
    if (col <= 0 || row <= 0 || col >= t.width || row >= t.depth) return false;
    if (blocked.size() != size_t(t.width) * size_t(t.depth)) return false;
    const size_t w = size_t(t.width);
    const size_t above = size_t(row - 1) * w, here = size_t(row) * w;
    if (!blocked[above + size_t(col - 1)] || !blocked[above + size_t(col)] || !blocked[here + size_t(col - 1)] ||
        !blocked[here + size_t(col)])
        return false;
    // Negated so that a NaN height or water level counts as not rough.
    if (!(t.groundVertexHeight(col, row) >= t.vertexWaterLevel(col, row) + 1.0f)) return false;
    return !t.nearWater(col, row, 3);
}

// How steep the walked ground is at a vertex: none up to 0.15 of tilt, full from 0.45.
float steepness(const Terrain& t, int32_t col, int32_t row) {
    const glm::vec3 n = t.groundNormalAt(float(col) * t.cellSize, float(row) * t.cellSize);
    // Tilt is 1 - n.y, zero on level ground. A normal with y = 0.7 has tilt 0.3 and lands halfway,
    // at s = 0.5.
    const float s = clamp01((1.0f - n.y - 0.15f) / 0.29999998f);  // 0.45 - 0.15 in single precision
    return smoothstepUnit(s);
}

// Roughness pattern per metre, centred on zero: a 3-vertex lattice for broad
// lumps (1.4 across its range) and a per-vertex hash for grain (0.6).
float roughPattern(int32_t col, int32_t row) {
    const float a = latticeNoise(col, row, 3, 71u);
    const float b = latticeHash(uint32_t(col) * kColumnKey + uint32_t(row) * kRowKey - 1437535880u);
    // The two shares add up to a range of -1 to 1, so Roughness is the largest displacement in
    // metres.
    return (a - 0.5f) * 1.4f + (b - 0.5f) * 0.6f;
}

// Rows per band of the per-vertex passes.
constexpr int32_t kReliefBandRows = 16;

}  // namespace

std::vector<float> bakeReliefHeights(const Terrain& terrain, const std::vector<uint8_t>& blocked,
                                     const CliffSettings& settings, const BakeSpec& bake) {
    std::vector<float> relief(size_t(terrain.vertexCount()), 0.0f);
    // The last vertex is inclusive, so {width, depth} covers the far border too. If the height
    // layer has the wrong size, the relief stays all zero.
    terrain.roughenSteepGround(blocked, settings, {0, 0}, {terrain.width, terrain.depth}, relief, bake);
    return relief;
}

void Terrain::roughenSteepGround(const std::vector<uint8_t>& blocked, const CliffSettings& settings,
                                 VertexCoord first, VertexCoord last, std::vector<float>& relief,
                                 const BakeSpec& bake) const {
    if (relief.size() != size_t(vertexCount()) || heights.size() != relief.size()) return;
    const int32_t c0 = std::max(0, first.col), c1 = std::min(width, last.col);
    const int32_t r0 = std::max(0, first.row), r1 = std::min(depth, last.row);
    const float roughness = settings.Roughness;
    parallelForBands(r0, r1 + 1, kReliefBandRows, bake.threads, [&](int32_t rowBegin, int32_t rowEnd) {
        for (int32_t row = rowBegin; row < rowEnd; ++row)
            for (int32_t col = c0; col <= c1; ++col) {
                const size_t i = size_t(vertexIndex(col, row));
                const float ground = heights[i];
                // Written before the test so that vertices which are not rough, or no longer are,
                // return to plain ground. A zero, negative or NaN roughness leaves just this copy.
                relief[i] = ground;
                if (!(roughness > 0.0f) || !isRoughGround(*this, blocked, col, row)) continue;
                relief[i] = ground + roughPattern(col, row) * roughness * steepness(*this, col, row);
            }
    });
}

void Terrain::applyReliefDetail(const std::vector<uint8_t>& blocked, std::vector<float>& relief,
                                const std::vector<float>& erosion, int32_t scale, VertexCoord first,
                                VertexCoord last, const BakeSpec& bake) const {
    if (scale < 1 || relief.size() != size_t(vertexCount())) return;
    const size_t pointsX = size_t(width) * size_t(scale) + 1;
    const size_t pointsZ = size_t(depth) * size_t(scale) + 1;
    // The erosion grid has scale steps per cell plus a closing point on each axis; any other size
    // leaves the relief as it was.
    if (erosion.size() != pointsX * pointsZ) return;
    // A negative last column stands for the whole map.
    if (last.col < 0) {
        first = {0, 0};
        last = {width, depth};
    }
    // Half-open bounds that skip the border vertices, which isRoughGround would refuse anyway.
    const int32_t c0 = std::max(1, first.col), c1 = std::min(width, last.col + 1);
    const int32_t r0 = std::max(1, first.row), r1 = std::min(depth, last.row + 1);
    parallelForBands(r0, r1, kReliefBandRows, bake.threads, [&](int32_t rowBegin, int32_t rowEnd) {
        for (int32_t row = rowBegin; row < rowEnd; ++row)
            for (int32_t col = c0; col < c1; ++col) {
                if (!isRoughGround(*this, blocked, col, row)) continue;
                // Picks the erosion point lying exactly on the vertex. With width 4 and scale 2 a
                // row has 9 points, so vertex (3, 1) reads index 6 + 2 * 9 = 24.
                relief[size_t(vertexIndex(col, row))] +=
                    erosion[size_t(col) * size_t(scale) + size_t(row) * size_t(scale) * pointsX];
            }
    });
}

float Terrain::reliefHeightAt(const std::vector<float>& relief, float x, float z) const {
    // Without a relief of matching size, the terrain's own height is returned instead.
    if (relief.empty() || relief.size() != size_t(vertexCount())) return heightAt(x, z);
    return sampleVertexLayer(relief, x, z);
}

}  // namespace bkn
