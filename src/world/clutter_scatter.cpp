// Index of this file:
// [SECTION] Hashes and noise
// [SECTION] One candidate
// [SECTION] Scatter

#include "world/clutter_scatter.h"

#include "base/numbers.h"
#include "terrain/ground_cover.h"
#include "terrain/terrain.h"

#include <algorithm>
#include <cmath>

namespace bkn {

namespace {

// Paint channels of the third layer that keep clutter away: 8, 9 and 10 above
// this weight, 11 above kClearPaintLast; channel 0 (tracks) as 8.
constexpr float kClearPaint     = 0.2f;
constexpr float kClearPaintLast = 0.5f;
// Candidates this close to the map's edge are dropped, metres.
constexpr float kEdgeMargin = 4.0f;
// Ground this far above the water at least, unless the kind wants water.
constexpr float kDryAbove = 0.3f;
// A water-loving kind may stand this far below the water level, metres.
constexpr float kWadeDepth = 0.15f;

// ---------------------------------------------------------------------------
// [SECTION] Hashes and noise
// ---------------------------------------------------------------------------

uint32_t xorshift(uint32_t r) {
    // Zero stays zero here, and no other value ever becomes zero, so a chain that starts from a
    // nonzero value never gets stuck.
    r ^= r << 13;
    r ^= r >> 17;
    r ^= r << 5;
    return r;
}

// The low 24 bits as a share 0..1.
float frac(uint32_t r) { return float(r & 0xFFFFFFu) / 16777215.0f; }

float noiseCorner(uint32_t h) {
    // Mixes the high bits down before the low 16 are taken as a share from 0 to 1, both ends
    // included.
    const uint32_t g = (h ^ (h >> 13)) * 1274126177u;
    return float((g ^ (g >> 16)) & 0xFFFFu) / 65535.0f;
}

// The slope is 0 at t = 0 and t = 1, so the noise shows no crease along its cell lines.
float smooth(float t) { return t * t * (3.0f - 2.0f * t); }

// ---------------------------------------------------------------------------
// [SECTION] One candidate
// ---------------------------------------------------------------------------

// The share of the kind's ground class at a vertex's cover.
float coverShare(const CoverWeights& w, int32_t ground) {
    // The floor keeps the division defined where all four weights are 0. The ledge is not part of
    // the total: it only splits grass and dirt between cases 0 and 1 and the default case.
    const float total = std::max(0.0001f, w.grass + w.dirt + w.rock + w.mud);
    // With grass 0.6, dirt 0.2, rock 0.2 and ledge 0.5, case 0 gives 0.3, case 1 gives 0.1, case 2
    // gives 0.2 and the default 0.4, which again add up to 1.
    switch (ground) {
    case 0: return (1.0f - w.ledge) * w.grass / total;
    case 1: return (1.0f - w.ledge) * w.dirt / total;
    case 2: return w.rock / total;
    case 3: return w.mud / total;
    default: return (w.grass + w.dirt) / total * w.ledge;
    }
}

// Both ends of the range count as inside.
bool outside(float v, const std::pair<float, float>& range) { return v < range.first || v > range.second; }

// The landform test: wetness, dryness and drainage channel at the vertex.
bool landformSuits(const ClutterDef& kind, std::span<const uint8_t> landform, size_t vertex) {
    // Four bytes per vertex; the first is not used here.
    const uint8_t* texel = landform.data() + vertex * 4;
    const float wet = float(texel[1]) / 255.0f;
    // Only a fourth byte below the middle makes a vertex dry, and wetness scales that down. A byte
    // of 100 gives about 0.47, which a wetness of 0.2 lowers to about 0.38; from 69 down the
    // factor is capped at 1.
    const float dry = (1.0f - wet) * std::min(1.0f, std::max(0.0f, -2.2f * (float(texel[3]) / 127.5f - 1.0f)));
    return !outside(wet, kind.Wet) && !outside(dry, kind.Dry) && float(texel[2]) / 255.0f >= kind.Channel;
}

bool insideAny(std::span<const WorldRect> boxes, float x, float z) {
    return std::any_of(boxes.begin(), boxes.end(),
                       [x, z](const WorldRect& b) { return x > b.minX && x < b.maxX && z > b.minZ && z < b.maxZ; });
}

}  // namespace

// Blends hashed values at the four corners of a square cell of side scale, giving 0 to 1. The
// scale must not be 0.
float valueNoise(float x, float z, float scale, uint32_t seed) {
    const float fx = x / scale, fz = z / scale;
    const float floorX = std::floor(fx), floorZ = std::floor(fz);
    const uint32_t ix = uint32_t(truncateHeld(floorX)), iz = uint32_t(truncateHeld(floorZ));
    // Unsigned arithmetic wraps, so large or negative cell numbers still hash in a defined way.
    const uint32_t a = ix * 374761393u + iz * 668265263u - seed * 2048144777u;
    const float v00 = noiseCorner(a), v10 = noiseCorner(a + 374761393u);
    // 1043026656 is the sum of the x and z multipliers, which makes this the corner one step along
    // both axes. Neighbouring cells thus compute the same value for a shared corner, and the noise
    // is continuous.
    const float v01 = noiseCorner(a + 668265263u), v11 = noiseCorner(a + 1043026656u);
    const float tx = smooth(fx - floorX), tz = smooth(fz - floorZ);
    const float near = v00 + (v10 - v00) * tx, far = v01 + (v11 - v01) * tx;
    return near + (far - near) * tz;
}

// Folds 15 ground heights, taken along a diagonal between two opposite corners, into one number in
// steps of a hundredth. Changing the ground at a sampled vertex can reseed the whole scatter;
// changes elsewhere leave the seed alone.
int32_t scenerySeedOf(const Terrain& terrain) {
    const int32_t w = terrain.width, h = terrain.depth;
    uint32_t s = uint32_t(w);
    for (int32_t i = 1; i <= 15; ++i)
        s = s * 31u + uint32_t(roundToInt(100.0f * terrain.groundVertexHeight(i * w / 16, (16 - i) * h / 16)));
    return int32_t(s);
}

// ---------------------------------------------------------------------------
// [SECTION] Scatter
// ---------------------------------------------------------------------------

std::vector<ClutterInstance> scatterClutter(const Terrain& terrain, const std::vector<float>& relief,
                                            const std::vector<CoverWeights>& cover,
                                            const RecordList<ClutterDef>& kinds, const ClutterScatterSpec& spec) {
    std::vector<ClutterInstance> out;
    const int32_t w = terrain.width, h = terrain.depth;
    // The cover is read by vertex index below, so a list of any other size yields no clutter at
    // all.
    if (kinds.empty() || w <= 0 || h <= 0 || cover.size() != size_t(terrain.vertexCount())) return out;
    const float mapX = float(w) * terrain.cellSize, mapZ = float(h) * terrain.cellSize;
    const bool painted = !terrain.paintLayers[0].empty();
    // Without four bytes for each vertex, the landform test is dropped instead of rejecting
    // everything.
    const bool withLandform = spec.landform.size() == size_t(terrain.vertexCount()) * 4;
    const uint32_t seed = uint32_t(spec.scenerySeed);

    for (size_t k = 0; k < kinds.size(); ++k) {
        const ClutterDef& kind = kinds[k];
        // Written as a negated comparison so that a NaN density is skipped along with 0 and
        // negative ones, before the division below.
        if (kind.models.empty() || !(kind.Density > 0.0f)) continue;
        // A kind that follows paint grows nowhere on an unpainted map.
        if (kind.paint >= 0 && !painted) continue;
        // The kind's position feeds every hash, so reordering the kinds moves their clutter.
        const uint32_t kk = uint32_t(k);
        // Density is candidates per 1000 square metres, one to a grid cell: a density of 10 gives
        // cells of 100 square metres, 10 m a side. The tests below only thin this out.
        const float c = std::sqrt(1000.0f / kind.Density);
        // Rounding up includes the partial cell at the far edge: 1024 m in 10 m cells gives
        // columns 0 to 102.
        int32_t firstCol = 0, lastCol = truncateHeld(std::ceil(mapX / c)) - 1;
        int32_t firstRow = 0, lastRow = truncateHeld(std::ceil(mapZ / c)) - 1;
        if (spec.limit) {
            // One cell of slack each way: a cell's candidate may land anywhere inside it.
            firstCol = std::max(firstCol, truncateHeld(spec.limit->minX / c) - 1);
            lastCol = std::min(lastCol, truncateHeld(spec.limit->maxX / c) + 1);
            firstRow = std::max(firstRow, truncateHeld(spec.limit->minZ / c) - 1);
            lastRow = std::min(lastRow, truncateHeld(spec.limit->maxZ / c) + 1);
        }
        const uint32_t g = seed * 0x61C8864Fu;
        const uint32_t a = kk * 0x9E37u - g + 0x11u;
        // Two different seeds keep the noise layers unrelated, and as both derive from the kind,
        // each kind clumps in its own places.
        const uint32_t noise1 = a ^ 0x9E37u, noise2 = a ^ 0x51EDu;
        const uint32_t j = seed * 62244025u - kk * 1285419409u + 0x1B578E19u;
        const float clumpSize = kind.ClumpSize;
        const uint32_t modelCount = uint32_t(kind.models.size());

        for (int32_t r = firstRow; r <= lastRow; ++r)
            for (int32_t q = firstCol; q <= lastCol; ++q) {
                // The hash depends only on the scenery seed, the kind and the cell, so a scatter
                // under a limit finds the same candidates there as one over the whole map.
                uint32_t m = uint32_t(q) * 0x165667B1u - j + uint32_t(r) * 0x27D4EB2Fu;
                m ^= m >> 13;
                m *= 0x4BF19F61u;
                m ^= m >> 16;
                // xorshift would return 0 for ever from 0, so the start is forced odd.
                m |= 1u;
                const uint32_t r1 = xorshift(m);
                const float x = (frac(r1) + float(q)) * c;
                const uint32_t r2 = xorshift(r1);
                const float z = (frac(r2) + float(r)) * c;
                // The lower bounds belong to the limit and the upper ones do not, so rectangles
                // that adjoin never both yield the same candidate.
                if (spec.limit && (spec.limit->minX > x || spec.limit->minZ > z || x >= spec.limit->maxX ||
                                   z >= spec.limit->maxZ))
                    continue;
                if (x < kEdgeMargin || z < kEdgeMargin || x > mapX - kEdgeMargin || z > mapZ - kEdgeMargin) continue;

                // Each random value follows from the one before and has one use: r1 and r2 the
                // position, r3 clumping, r4 the model, r5 yaw, r6 scale, r7 paint. Inserting one
                // in the middle would change all that follow.
                const uint32_t r3 = xorshift(r2);
                // Broad patches carry three quarters of the noise; the finer layer, about a third
                // their size, roughens their edges.
                const float n = 0.75f * valueNoise(x, z, clumpSize, noise1) +
                                0.25f * valueNoise(x, z, 0.35f * clumpSize, noise2);
                // A Clump of 0 keeps every candidate, and 1 leaves nearly bare ground wherever the
                // noise is 0.6 or less. With Clump 0.5 and noise 0.7 the chance is 0.5 + 0.5 * 1.3
                // * 0.6 = 0.89. Values above 1 simply keep all.
                const float keep =
                    (1.0f - kind.Clump) + kind.Clump * 1.3f * std::min(1.0f, std::max(0.0f, (n - 0.6f) * 6.0f));
                if (frac(r3) > keep) continue;

                // Cover and landform are read at the nearest vertex, not blended between vertices.
                const size_t vertex = size_t(terrain.vertexIndex(roundToIndex(x / terrain.cellSize, w),
                                                                 roundToIndex(z / terrain.cellSize, h)));
                if (kind.MinShare > coverShare(cover[vertex], kind.ground)) continue;
                if (withLandform && !landformSuits(kind, spec.landform, vertex)) continue;
                if (terrain.isOnDeck(x, z)) continue;
                // MaxSlope is measured as 1 minus the upward part of the normal, not in degrees:
                // level ground gives 0, 45 degrees about 0.29 and 60 degrees 0.5.
                if (1.0f - terrain.groundNormalAt(x, z).y > kind.MaxSlope) continue;
                if (painted && (terrain.paintWeightAt(x, z, 0) > kClearPaint ||
                                terrain.paintWeightAt(x, z, 8) > kClearPaint ||
                                terrain.paintWeightAt(x, z, 9) > kClearPaint ||
                                terrain.paintWeightAt(x, z, 10) > kClearPaint ||
                                terrain.paintWeightAt(x, z, 11) > kClearPaintLast))
                    continue;

                const uint32_t r4 = xorshift(r3), r5 = xorshift(r4), r6 = xorshift(r5);
                if (kind.paint >= 0) {
                    const uint32_t r7 = xorshift(r6);
                    // Paint from a quarter to nine tenths thins to full density.
                    const float want =
                        std::min(1.0f, std::max(0.0f, (terrain.paintWeightAt(x, z, kind.paint) - 0.25f) / 0.65f));
                    if (frac(r7) > want) continue;
                }
                const float aboveWater = terrain.heightAt(x, z) - terrain.waterLevelAt(x, z);
                // A kind with NearWater set grows only in the band from just below the water level
                // to NearWater metres above it; the others must stand clear of the water.
                if (kind.NearWater > 0.0f) {
                    if (aboveWater < -kWadeDepth || aboveWater > kind.NearWater) continue;
                } else if (aboveWater < kDryAbove) {
                    continue;
                }
                if (insideAny(spec.keepOut, x, z)) continue;

                // frac can return exactly 1, which with 3 models would pick number 3, so the pick
                // is capped at the last model.
                const uint32_t pick = std::min(uint32_t(float(modelCount) * frac(r4)), modelCount - 1);
                const float s = frac(r6);
                // The height comes from the relief passed in, while the water test above used the
                // terrain's own height.
                out.push_back({.model = kind.models[pick],
                               .x = x,
                               .y = terrain.reliefHeightAt(relief, x, z),
                               .z = z,
                               .yaw = frac(r5) * kTwoPi,
                               .scale = (1.0f - s) * kind.Scale.first + s * kind.Scale.second,
                               .tilt = 0.0f,
                               .range = kind.Range,
                               .kind = uint16_t(k)});
            }
    }
    // The list is ordered by kind, then by row and column of the kind's own grid.
    return out;
}

}  // namespace bkn
