#include "terrain/terrain_build.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <utility>

#include "defs/map_def.h"
#include "terrain/ground_math.h"
#include "base/parallel.h"
#include "terrain/terrain.h"

// Index:
// [SECTION] Relief noise
// [SECTION] Build

namespace bkn {

// ---------------------------------------------------------------------------
// [SECTION] Relief noise
// ---------------------------------------------------------------------------

float reliefNoise(float a, float b, uint32_t seed) {
    float sum = 0.0f, total = 0.0f, amplitude = 0.5f;
    for (uint32_t o = 0; o < 5; ++o) {
        const float fla = std::floor(a), flb = std::floor(b);
        // Far beyond any map the lattice index saturates instead of overflowing.
        const int32_t ia = fla < -2.0e9f ? INT32_MIN : (fla > 2.0e9f ? INT32_MAX : int32_t(fla));
        const int32_t ib = flb < -2.0e9f ? INT32_MIN : (flb > 2.0e9f ? INT32_MAX : int32_t(flb));
        const float fa = a - float(ia), fb = b - float(ib);
        const float sa = fa * fa * (3.0f - 2.0f * fa);
        const float sb = fb * fb * (3.0f - 2.0f * fb);
        // Each octave and each seed shifts the lattice keys by a large odd constant,
        // so that no two octaves or seeds share values.
        const uint32_t g = uint32_t(ia) * kColumnKey + uint32_t(ib) * kRowKey - o * 704192269u - seed * 2048144777u;
        const float c00 = latticeHash(g);
        const float c10 = latticeHash(g + kColumnKey);
        const float c01 = latticeHash(g + kRowKey);
        const float c11 = latticeHash(g + kDiagonalKey);
        const float value = (c10 * sa + c00 * (1.0f - sa)) * (1.0f - sb) + (c11 * sa + c01 * (1.0f - sa)) * sb;
        sum += value * amplitude;
        total += amplitude;
        amplitude *= 0.5f;
        // Octaves a little more than twice as fine, so that their lattices never line up.
        a *= 2.03f;
        b *= 2.03f;
    }
    return sum / total;
}

// ---------------------------------------------------------------------------
// [SECTION] Build
// ---------------------------------------------------------------------------

namespace {

constexpr float kDiscBlend = 22.0f;                // metres over which a levelled disc meets the relief
constexpr float kImageDiscFloor = 0.39999998f;     // single-precision value just below 0.4 m
constexpr float kPlainDiscLevel = 1.0f;
constexpr float kFlatHeight = 1.0f;  // the height of a flat generated map
constexpr float kRimWidth = 24.0f;                 // metres from the edge the rim reaches in

struct Disc {
    float x, z, radius, divisor, level;
};

// Mean of the image values within the radius, rows then columns; only the
// rows and columns that can reach the disc are visited, in the same order.
float imageDiscLevel(std::span<const float> image, int32_t width, int32_t depth, float cell, float x, float z,
                     float radius) {
    float sum = 0.0f;
    int32_t count = 0;
    const float reachLo = (z - radius) / cell - 1.0f, reachHi = (z + radius) / cell + 1.0f;
    const float colLo = (x - radius) / cell - 1.0f, colHi = (x + radius) / cell + 1.0f;
    if (reachHi >= 0.0f && reachLo <= float(depth) && colHi >= 0.0f && colLo <= float(width)) {
        const int32_t r0 = std::max(0, int32_t(std::max(0.0f, reachLo)));
        const int32_t r1 = std::min(depth, int32_t(std::min(float(depth), reachHi)));
        const int32_t c0 = std::max(0, int32_t(std::max(0.0f, colLo)));
        const int32_t c1 = std::min(width, int32_t(std::min(float(width), colHi)));
        for (int32_t row = r0; row <= r1; ++row)
            for (int32_t col = c0; col <= c1; ++col) {
                const float dx = float(col) * cell - x, dz = float(row) * cell - z;
                if (std::sqrt(dx * dx + dz * dz) <= radius) {
                    sum += image[size_t(col + (width + 1) * row)];
                    ++count;
                }
            }
    }
    const float mean = count > 0 ? sum / float(count) : 1.0f;
    return std::max(kImageDiscFloor, mean);
}

// Blends h toward the disc level: all of it within the radius, none beyond
// the blend band.
inline float levelToward(const Disc& disc, float x, float z, float h) {
    const float dx = x - disc.x, dz = z - disc.z;
    const float d = std::sqrt(dx * dx + dz * dz);
    const float s = smoothstepUnit(rampFraction(d - disc.radius, disc.divisor));
    return disc.level * (1.0f - s) + h * s;
}

// Generated height of a vertex before any levelling: low hills with flat-topped rises.
float generatedHeight(float x, float z, uint32_t seed) {
    // Hills of about 60 m across, 22 m from trough to crest, the crests a little sharpened.
    const float p = reliefNoise(x / 60.0f, z / 60.0f, seed);
    const float hh = 22.0f * (p - 0.45f);
    const float base = hh > 0.0f ? hh * (1.0f + 0.05f * hh) : 0.85f * hh;
    // Rises of about 38 m: where the second noise passes 0.6 the ground steps up by 8 m
    // over a narrow band (0.035 of noise; written as its single-precision value).
    const float q0 = reliefNoise(x / 38.0f + 50.0f, z / 38.0f + 50.0f, seed + 3u);
    const float q = clamp01((q0 - 0.6f) / 0.0349999666f);
    return base + 8.0f * smoothstepUnit(q);
}

// Rim along the map's edge: 18 to 32 m high at the edge, nothing 24 m in.
float withRim(float x, float z, float mapW, float mapD, uint32_t seed, float h) {
    const float e = std::min(std::min(x, mapW - x), std::min(z, mapD - z));
    const float s = smoothstepUnit(clamp01(e / kRimWidth));
    // Adding zero changes nothing except a negative zero, so only that case
    // pays for the rim noise beyond the band.
    if (s < 1.0f || h == 0.0f) h += (18.0f + 14.0f * reliefNoise(x / 15.0f, z / 15.0f, seed + 7u)) * (1.0f - s);
    return h;
}

// Rows per band of the vertex loop: enough work per band to pay for handing it out.
constexpr int32_t kBuildBandRows = 16;

}  // namespace

void Terrain::build(const TerrainSpec& spec) {
    width = std::max(0, spec.widthCells);
    depth = std::max(0, spec.depthCells);
    cellSize = spec.cellSize;
    const size_t n = size_t(vertexCount());
    heights.assign(n, 0.0f);
    for (std::vector<uint32_t>& layer : paintLayers) layer.clear();
    surfaceHeights.clear();
    deckMask.clear();
    deckEdge.clear();
    waterLevels.clear();

    const float cell = cellSize;
    const float shorter = std::min(float(width) * cell, float(depth) * cell);
    // Larger maps get larger start plateaus.
    const float startRadius = shorter >= 400.0f ? 56.0f : 44.0f;
    const bool useImage = spec.heightImage.size() == n && !spec.flat;
    const std::span<const float> image = spec.heightImage;

    std::vector<Disc> discs;
    discs.reserve(spec.starts.size() + spec.levelDiscs.size());
    for (const MapPoint& s : spec.starts) {
        const float level = useImage ? imageDiscLevel(image, width, depth, cell, s.x, s.z, startRadius)
                                     : kPlainDiscLevel;
        discs.push_back({s.x, s.z, startRadius, kDiscBlend, level});
    }
    for (const LevelDisc& d : spec.levelDiscs) {
        const float level = useImage ? imageDiscLevel(image, width, depth, cell, d.x, d.z, d.radius)
                                     : kPlainDiscLevel;
        discs.push_back({d.x, d.z, d.radius, (kDiscBlend + d.radius) - d.radius, level});
    }

    const float mapW = float(width) * cell, mapD = float(depth) * cell;
    const int32_t w = width;
    const uint32_t seed = spec.seed;
    const bool flat = spec.flat, border = spec.border;
    float* const out = heights.data();
    parallelForBands(0, depth + 1, kBuildBandRows, spec.threads, [&](int32_t rowBegin, int32_t rowEnd) {
        for (int32_t row = rowBegin; row < rowEnd; ++row) {
            const float z = float(row) * cell;
            float* line = out + size_t(row) * size_t(w + 1);
            for (int32_t col = 0; col <= w; ++col) {
                const float x = float(col) * cell;
                float h = useImage ? image[size_t(col) + size_t(w + 1) * size_t(row)]
                                   : (flat ? kFlatHeight : generatedHeight(x, z, seed));
                for (const Disc& disc : discs) h = levelToward(disc, x, z, h);
                if (border) h = withRim(x, z, mapW, mapD, seed, h);
                line[col] = h;
            }
        }
    });
}

void buildTerrainFromMap(Terrain& terrain, const MapDef& map, const BakeSpec& bake) {
    std::vector<LevelDisc> discs;
    if (map.starts.empty())
        for (const MapTown& town : map.towns) discs.push_back({town.x, town.z, town.radius});
    terrain.build({.widthCells = map.widthCells,
                   .depthCells = map.depthCells > 0 ? map.depthCells : map.widthCells,
                   .cellSize = 2.0f,
                   .seed = map.seed,
                   .starts = map.starts,
                   .levelDiscs = std::move(discs),
                   .heightImage = map.heights,
                   .border = map.border,
                   .threads = bake.threads});
    terrain.setPaintLayers(map.paint1, map.paint2, map.paint3);
}

}  // namespace bkn
