// The farmland layout: which ground may carry fields, the candidate zones of
// the zone grid and the drawn farms, the map's own fields, and the grids.
//
// Index
//   [SECTION] Grid reads
//   [SECTION] Farmable ground
//   [SECTION] Blocked ground, farm mask and suitability
//   [SECTION] Layout

#include "world/farmland.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "base/det_math.h"
#include "base/numbers.h"
#include "data/wildlife_defs.h"
#include "terrain/ground_cover.h"
#include "terrain/rivers.h"
#include "terrain/terrain.h"
#include "world/field_grids.h"
#include "world/field_strips.h"

namespace bkn {

namespace {

// Paint channels.
constexpr int32_t kRoadChannel = 0;
constexpr int32_t kFieldsChannel = 4;
// The paints a generated field keeps off: Road, Stream, Woods, Town, Thicket and Rock.
constexpr int32_t kAvoidedPaints[6] = {0, 1, 2, 3, 5, 6};
// Paint values are 0..255: a fifth of full paint already keeps fields off.
constexpr float kMostAvoidedPaint = 51.0f;

// A map is at most 8000 m a side; a larger ground gets no farmland rather than grids of gigabytes.
constexpr int32_t kLargestFarmGrid = 9000;
// A field is at most 9000 m long, so a hand-placed field's half sides stop at 4500 m.
constexpr float kLargestHalfSide = 4500.0f;
// Fields, zones and gaps held to sizes that bound the strip loops: fields from
// 8 m (the data's own floor) to 9000 m, zones no larger than they need be to
// cover the map or hold two of the longest fields, gaps not negative.
constexpr float kShortestFieldSide = 8.0f;
constexpr float kLongestFieldSide = 9000.0f;
constexpr float kSmallestFarmZone = 16.0f;
constexpr float kWidestFieldMargin = 1000.0f;

float farmHold(float v, float lo, float hi) { return v >= lo ? (v <= hi ? v : hi) : lo; }

FarmlandSettings boundedSettings(const FarmlandSettings& given, float mapSide) {
    FarmlandSettings s = given;
    s.FieldWidth.min = farmHold(s.FieldWidth.min, kShortestFieldSide, kLongestFieldSide);
    s.FieldWidth.max = farmHold(s.FieldWidth.max, s.FieldWidth.min, kLongestFieldSide);
    s.FieldLength.min = farmHold(s.FieldLength.min, kShortestFieldSide, kLongestFieldSide);
    s.FieldLength.max = farmHold(s.FieldLength.max, s.FieldLength.min, kLongestFieldSide);
    s.ZoneSize = farmHold(s.ZoneSize, kSmallestFarmZone, std::max(2.0f * s.FieldLength.max, 2.0f * mapSide));
    s.Margin = farmHold(s.Margin, 0.0f, kWidestFieldMargin);
    return s;
}

bool farmPaintLayersPresent(const Terrain& terrain) {
    return !terrain.paintLayers[0].empty() && terrain.paintLayers[0].size() == size_t(terrain.vertexCount());
}

// Where a coordinate falls between the vertices: point / cell size held to the
// vertex range (NaN reads the first), the lower vertex at most the last cell.
// The terrain's own point queries place a point so too.
struct AxisRead {
    int32_t cell = 0;
    float   frac = 0.0f;
};

AxisRead axisRead(float x, float cellSize, int32_t cells) {
    float       u = x / cellSize;
    const float w = float(cells);
    u = u > w ? w : (u < 0.0f ? 0.0f : u);
    if (u != u) u = 0.0f;
    const int32_t i = std::max(0, std::min(cells - 1, int32_t(u)));
    return {i, u - float(i)};
}

// A per-vertex value between the four vertices around a point, mixed along x then z.
template <class Value>
float bilinearCorners(AxisRead ax, AxisRead az, const Value& value) {
    const float v00 = value(ax.cell, az.cell), v10 = value(ax.cell + 1, az.cell);
    const float v01 = value(ax.cell, az.cell + 1), v11 = value(ax.cell + 1, az.cell + 1);
    const float near = v00 + (v10 - v00) * ax.frac, far = v01 + (v11 - v01) * ax.frac;
    return near + (far - near) * az.frac;
}

// A per-vertex float layer read as Terrain::heightAt reads its heights.
float terrainLayerRead(const float* layer, size_t stride, AxisRead ax, AxisRead az) {
    const float* row0 = layer + size_t(az.cell) * stride + size_t(ax.cell);
    const float* row1 = row0 + stride;
    const float  fu = ax.frac, fv = az.frac;
    return ((1.0f - fu) * row0[0] + fu * row0[1]) * (1.0f - fv) + ((1.0f - fu) * row1[0] + fu * row1[1]) * fv;
}

// Class 0 grass, 1 dirt, 2 rock, 3 mud, 4 ledge: its share of the vertex's ground.
float coverClassShare(const CoverWeights& w, int32_t kind) {
    const float f = w.ledge, sum = std::max(0.0001f, w.grass + w.dirt + w.rock + w.mud);
    switch (kind) {
        case 0: return (1.0f - f) * w.grass / sum;
        case 1: return (1.0f - f) * w.dirt / sum;
        case 2: return w.rock / sum;
        case 3: return w.mud / sum;
        case 4: return f * (w.grass + w.dirt) / sum;
        default: return 0.0f;
    }
}

float rockAndMudShare(const CoverWeights& w) { return coverClassShare(w, 2) + coverClassShare(w, 3); }

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Grid reads
//-----------------------------------------------------------------------------

namespace {

// The texel holding (x, z), or none (the grid's size) outside it.
size_t texelOf(const FarmlandLayout& layout, float x, float z) {
    const int32_t n = layout.texels;
    const size_t  none = size_t(std::max(n, 0)) * size_t(std::max(n, 0));
    if (n <= 0 || !(x >= 0.0f && z >= 0.0f && x < float(n) && z < float(n))) return none;
    return size_t(int32_t(x)) + size_t(int32_t(z)) * size_t(n);
}

}  // namespace

float FarmlandLayout::coverAt(float x, float z) const {
    const size_t t = texelOf(*this, x, z);
    return t < cover.size() ? float(cover[t]) / 255.0f : 0.0f;
}

bool FarmlandLayout::isTrackAt(float x, float z) const {
    const size_t t = texelOf(*this, x, z);
    return t * 4 + 3 < ids.size() && t < size_t(std::max(texels, 0)) * size_t(std::max(texels, 0)) &&
           ids[t * 4 + 3] != 0;
}

//-----------------------------------------------------------------------------
// [SECTION] Farmable ground
//-----------------------------------------------------------------------------

bool isFarmableTexel(const FarmlandContext& context, float x, float z, size_t texel) {
    if ((context.texelMarks[texel] & kBlockedTexel) != 0 && !context.fixedFields) return false;
    if (x < 6.0f || z < 6.0f || x > context.mapWidth - 6.0f || z > context.mapDepth - 6.0f) return false;
    const Terrain& t = context.terrain;
    const bool     painted = farmPaintLayersPresent(t);
    if (context.fixedFields) {
        if (!(t.heightAt(x, z) >= t.waterLevelAt(x, z) + 0.05f)) return false;
        return !painted ||
               t.paintAt(roundToInt(x / t.cellSize), roundToInt(z / t.cellSize), kRoadChannel) <= 140;
    }

    const AxisRead ax = axisRead(x, t.cellSize, t.width), az = axisRead(z, t.cellSize, t.depth);
    const auto     paintValue = [&](int32_t channel) {
        return bilinearCorners(ax, az, [&](int32_t c, int32_t r) { return float(t.paintAt(c, r, channel)); });
    };
    if (painted) {
        // Bilinear values never exceed their corners: four low corners pass every channel.
        const auto peak = [&](int32_t c, int32_t r) { return float(context.paintPeak[size_t(t.vertexIndex(c, r))]); };
        const float highest = std::max({peak(ax.cell, az.cell), peak(ax.cell + 1, az.cell), peak(ax.cell, az.cell + 1),
                                        peak(ax.cell + 1, az.cell + 1)});
        if (highest > kMostAvoidedPaint)
            for (const int32_t channel : kAvoidedPaints)
                if (paintValue(channel) > kMostAvoidedPaint) return false;
    }
    if (!(t.heightAt(x, z) >= t.waterLevelAt(x, z) + 0.6f)) return false;
    if (!(1.0f - t.normalAt(x, z).y <= context.settings.MaxSlope)) return false;
    if (context.groundCover.size() == size_t(t.vertexCount()) &&
        !(bilinearCorners(ax, az, [&](int32_t c, int32_t r) {
              return rockAndMudShare(context.groundCover[size_t(t.vertexIndex(c, r))]);
          }) <= 0.25f))
        return false;
    if (context.farmRegions && (context.texelMarks[texel] & kFarmMaskTexel) == 0 &&
        !(painted && paintValue(kFieldsChannel) >= 128.0f))
        return false;
    return true;
}

//-----------------------------------------------------------------------------
// [SECTION] Blocked ground, farm mask and suitability
//-----------------------------------------------------------------------------

namespace {

struct FarmTexelBox {
    int32_t i0 = 0, i1 = -1, j0 = 0, j1 = -1;
};

// Texels whose centres may lie within lo..hi on one axis, held to the grid.
void farmTexelSpan(float lo, float hi, int32_t n, int32_t& first, int32_t& last) {
    first = std::max(0, truncateHeld(lo - 1.0f));
    last = std::min(n - 1, truncateHeld(hi + 1.0f));
}

// The texels whose centres lie strictly inside the box.
void rasterizeBox(std::vector<uint8_t>& grid, int32_t n, const WorldRect& box) {
    FarmTexelBox b;
    farmTexelSpan(box.minX, box.maxX, n, b.i0, b.i1);
    farmTexelSpan(box.minZ, box.maxZ, n, b.j0, b.j1);
    for (int32_t j = b.j0; j <= b.j1; ++j) {
        const float pz = float(j) + 0.5f;
        if (!(pz > box.minZ && pz < box.maxZ)) continue;
        for (int32_t i = b.i0; i <= b.i1; ++i) {
            const float px = float(i) + 0.5f;
            if (px > box.minX && px < box.maxX) grid[size_t(i) + size_t(j) * size_t(n)] |= kBlockedTexel;
        }
    }
}

// The texels whose centres lie closer than radius to the point.
void rasterizeDisc(std::vector<uint8_t>& grid, int32_t n, MapPoint centre, float radius) {
    FarmTexelBox b;
    farmTexelSpan(centre.x - radius, centre.x + radius, n, b.i0, b.i1);
    farmTexelSpan(centre.z - radius, centre.z + radius, n, b.j0, b.j1);
    for (int32_t j = b.j0; j <= b.j1; ++j) {
        const float dz = float(j) + 0.5f - centre.z;
        for (int32_t i = b.i0; i <= b.i1; ++i) {
            const float dx = float(i) + 0.5f - centre.x;
            if (dx * dx + dz * dz < radius * radius) grid[size_t(i) + size_t(j) * size_t(n)] |= kBlockedTexel;
        }
    }
}

void markFarm(std::vector<uint8_t>& grid, int32_t n, const Polygon& farm) {
    WorldRect bounds;
    for (const MapPoint& p : farm.points) bounds.add({p.x, p.z, p.x, p.z});
    FarmTexelBox b;
    farmTexelSpan(bounds.minX, bounds.maxX, n, b.i0, b.i1);
    farmTexelSpan(bounds.minZ, bounds.maxZ, n, b.j0, b.j1);
    for (int32_t j = b.j0; j <= b.j1; ++j)
        for (int32_t i = b.i0; i <= b.i1; ++i)
            if (farm.contains({float(i) + 0.5f, float(j) + 0.5f})) grid[size_t(i) + size_t(j) * size_t(n)] |= kFarmMaskTexel;
}

}  // namespace

void prepareFarmableReads(FarmlandContext& context) {
    const Terrain& t = context.terrain;
    const size_t   vertices = size_t(std::max(t.vertexCount(), 0));
    context.paintPeak.clear();
    if (farmPaintLayersPresent(t)) {
        // Road, Stream, Woods and Town are the first layer's bytes; Thicket and Rock
        // the second layer's second and third.
        const std::vector<uint32_t>& first = t.paintLayers[0];
        const std::vector<uint32_t>& second = t.paintLayers[1];
        const bool                   hasSecond = second.size() == vertices;
        context.paintPeak.assign(vertices, 0);
        for (size_t v = 0; v < vertices; ++v) {
            uint32_t peak = 0;
            for (uint32_t shift = 0; shift < 32; shift += 8) peak = std::max(peak, (first[v] >> shift) & 0xFFu);
            if (hasSecond) peak = std::max({peak, (second[v] >> 8) & 0xFFu, (second[v] >> 16) & 0xFFu});
            context.paintPeak[v] = uint8_t(peak);
        }
    }
}

namespace {

// Three rows of a pass over the grid while the next pass walks down it: row j
// sits in slot j % 3 and is made on its first read.
struct FarmRowRing {
    std::vector<uint8_t> rows;
    size_t               width = 0;
    int32_t              made[3] = {-1, -1, -1};

    explicit FarmRowRing(size_t w) : rows(w * 3), width(w) {}
    template <class Make>
    const uint8_t* get(int32_t j, const Make& make) {
        const size_t slot = size_t(j % 3);
        uint8_t*     row = rows.data() + slot * width;
        if (made[slot] != j) {
            make(j, row);
            made[slot] = j;
        }
        return row;
    }
};

// The rock and mud shares of the two vertex rows around a row of texels, each
// vertex row worked out once while the texel rows walk down.
struct RockRows {
    const float*       rows[2] = {nullptr, nullptr};
    std::vector<float> kept[2];
    int32_t            keptRow[2] = {-1, -1};

    void place(const FarmlandContext& context, int32_t row) {
        const Terrain& t = context.terrain;
        if (context.groundCover.size() != size_t(t.vertexCount())) return;
        for (int32_t k = 0; k < 2; ++k) {
            const int32_t r = row + k, slot = r % 2;
            if (keptRow[slot] != r) {
                kept[slot].resize(size_t(t.width) + 1);
                for (int32_t c = 0; c <= t.width; ++c)
                    kept[slot][size_t(c)] = rockAndMudShare(context.groundCover[size_t(t.vertexIndex(c, r))]);
                keptRow[slot] = r;
            }
            rows[k] = kept[slot].data();
        }
    }
};

// isFarmableTexel for a run of texels of one row of generated farmland, with
// the terrain's reads placed once per column and row: the same answers, texel
// for texel.
void farmableRow(FarmlandContext& context, int32_t j, int32_t firstColumn, int32_t lastColumn,
                 const std::vector<AxisRead>& columns, RockRows& rock) {
    const Terrain& t = context.terrain;
    const size_t   stride = size_t(t.width) + 1, vertices = size_t(t.vertexCount());
    const float*   surface = t.surfaceHeights.size() == vertices ? t.surfaceHeights.data() : t.heights.data();
    const float*   water = t.waterLevels.size() == vertices ? t.waterLevels.data() : nullptr;
    const bool     painted = farmPaintLayersPresent(t);
    const float    c = t.cellSize, z = float(j) + 0.5f;
    const AxisRead az = axisRead(z, c, t.depth), below = axisRead(z - c, c, t.depth), above = axisRead(z + c, c, t.depth);
    rock.place(context, az.cell);
    const size_t   n = size_t(context.n);
    const float    edgeX = context.mapWidth - 6.0f;
    const bool     rowInside = !(z < 6.0f || z > context.mapDepth - 6.0f);
    for (int32_t i = firstColumn; i <= lastColumn; ++i) {
        const size_t texel = size_t(i) + size_t(j) * n;
        uint8_t&     raw = context.suitability[texel];
        raw = 0;
        const float x = float(i) + 0.5f;
        if ((context.texelMarks[texel] & kBlockedTexel) != 0 || !rowInside || x < 6.0f || x > edgeX) continue;
        const AxisRead ax = columns[size_t(i) * 3];
        const size_t   corner = size_t(az.cell) * stride + size_t(ax.cell);
        // Terrain::paintAt's byte, read from the layer's words at the four corners.
        const auto paintRead = [&](int32_t channel) {
            const std::vector<uint32_t>& layer = t.paintLayers[size_t(channel / 4)];
            if (layer.size() != vertices) return 0.0f;
            const uint32_t shift = uint32_t(channel % 4) * 8u;
            const uint32_t* w = layer.data() + corner;
            const float v00 = float((w[0] >> shift) & 0xFFu), v10 = float((w[1] >> shift) & 0xFFu);
            const float v01 = float((w[stride] >> shift) & 0xFFu), v11 = float((w[stride + 1] >> shift) & 0xFFu);
            const float near = v00 + (v10 - v00) * ax.frac, far = v01 + (v11 - v01) * ax.frac;
            return near + (far - near) * az.frac;
        };
        if (painted) {
            const uint8_t* peak = context.paintPeak.data();
            if (std::max({peak[corner], peak[corner + 1], peak[corner + stride], peak[corner + stride + 1]}) >
                kMostAvoidedPaint) {
                bool avoided = false;
                for (const int32_t channel : kAvoidedPaints)
                    avoided = avoided || paintRead(channel) > kMostAvoidedPaint;
                if (avoided) continue;
            }
        }
        const float height = terrainLayerRead(surface, stride, ax, az);
        const float level = water != nullptr ? terrainLayerRead(water, stride, ax, az) : kNoWaterLevel;
        if (!(height >= level + 0.6f)) continue;
        const float west = terrainLayerRead(surface, stride, columns[size_t(i) * 3 + 1], az);
        const float east = terrainLayerRead(surface, stride, columns[size_t(i) * 3 + 2], az);
        const float north = terrainLayerRead(surface, stride, ax, below);
        const float south = terrainLayerRead(surface, stride, ax, above);
        if (!(1.0f - glm::normalize(glm::vec3(west - east, 2.0f * c, north - south)).y <= context.settings.MaxSlope))
            continue;
        if (rock.rows[0] != nullptr &&
            !(bilinearCorners(ax, az, [&](int32_t cc, int32_t r) { return rock.rows[r - az.cell][cc]; }) <= 0.25f))
            continue;
        if (context.farmRegions && (context.texelMarks[texel] & kFarmMaskTexel) == 0 &&
            !(painted && paintRead(kFieldsChannel) >= 128.0f))
            continue;
        raw = 1;
    }
}

}  // namespace

void computeSuitability(FarmlandContext& context, int32_t firstColumn, int32_t lastColumn, int32_t firstRow,
                        int32_t lastRow) {
    const int32_t  n = context.n;
    const size_t   side = size_t(n);
    const Terrain& t = context.terrain;
    const bool     rowWise = !context.fixedFields && t.width >= 1 && t.depth >= 1 &&
                         t.heights.size() == size_t(t.vertexCount());
    if (rowWise) {
        // Per column: where x, x - cell and x + cell fall between the vertices.
        std::vector<AxisRead> columns(side * 3);
        for (int32_t i = firstColumn; i <= lastColumn; ++i) {
            const float x = float(i) + 0.5f;
            columns[size_t(i) * 3] = axisRead(x, t.cellSize, t.width);
            columns[size_t(i) * 3 + 1] = axisRead(x - t.cellSize, t.cellSize, t.width);
            columns[size_t(i) * 3 + 2] = axisRead(x + t.cellSize, t.cellSize, t.width);
        }
        RockRows rock;
        for (int32_t j = firstRow; j <= lastRow; ++j) farmableRow(context, j, firstColumn, lastColumn, columns, rock);
    } else {
        for (int32_t j = firstRow; j <= lastRow; ++j)
            for (int32_t i = firstColumn; i <= lastColumn; ++i) {
                const size_t texel = size_t(i) + size_t(j) * side;
                context.suitability[texel] = isFarmableTexel(context, float(i) + 0.5f, float(j) + 0.5f, texel) ? 1 : 0;
            }
    }

    // The erosion (the 3 x 3 minimum) runs over the box grown by two texels,
    // reading the raw grid with indices held to the grid; the cover weight is the
    // mean of the eroded 3 x 3 around, read with indices held to that window.
    // Both go as a pass along the rows, then one down the columns.
    const int32_t wi0 = std::max(0, firstColumn - 2), wi1 = std::min(n - 1, lastColumn + 2);
    const int32_t wj0 = std::max(0, firstRow - 2), wj1 = std::min(n - 1, lastRow + 2);
    // Raw values are 0 or 1, so a minimum of three is their AND. Each pass runs
    // its edge texels with held indices and the rest straight through.
    const auto three = [](const uint8_t* row, int32_t lo, int32_t hi, int32_t first, int32_t last, uint8_t* out,
                          bool sum) {
        for (int32_t i = first; i <= last; ++i) {
            if (i > lo && i < hi) continue;
            const uint8_t a = row[std::max(lo, i - 1)], b = row[i], c = row[std::min(hi, i + 1)];
            out[i] = sum ? uint8_t(a + b + c) : uint8_t(a & b & c);
        }
        const int32_t from = std::max(first, lo + 1), to = std::min(last, hi - 1);
        if (sum)
            for (int32_t i = from; i <= to; ++i) out[i] = uint8_t(row[i - 1] + row[i] + row[i + 1]);
        else
            for (int32_t i = from; i <= to; ++i) out[i] = uint8_t(row[i - 1] & row[i] & row[i + 1]);
    };
    // Each pass keeps three rows while the next walks down, so the erosion needs
    // no grid of its own: the minima along the raw rows, one eroded row, and the
    // eroded rows' sums along them.
    FarmRowRing          across(side), sums(side);
    std::vector<uint8_t> eroded(side);
    const auto           makeAcross = [&](int32_t j, uint8_t* out) {
        three(&context.suitability[size_t(j) * side], 0, n - 1, wi0, wi1, out, false);
    };
    const auto makeSum = [&](int32_t j, uint8_t* out) {
        const uint8_t* up = across.get(std::max(0, j - 1), makeAcross);
        const uint8_t* mid = across.get(j, makeAcross);
        const uint8_t* down = across.get(std::min(n - 1, j + 1), makeAcross);
        for (int32_t i = wi0; i <= wi1; ++i) eroded[size_t(i)] = uint8_t(up[i] & mid[i] & down[i]);
        three(eroded.data(), wi0, wi1, firstColumn, lastColumn, out, true);
    };
    for (int32_t j = firstRow; j <= lastRow; ++j) {
        const uint8_t* up = sums.get(std::max(wj0, j - 1), makeSum);
        const uint8_t* mid = sums.get(j, makeSum);
        const uint8_t* down = sums.get(std::min(wj1, j + 1), makeSum);
        const uint8_t* raw = &context.suitability[size_t(j) * side];
        uint8_t*       out = &context.coverNinths[size_t(j) * side];
        for (int32_t i = firstColumn; i <= lastColumn; ++i) out[i] = uint8_t((up[i] + mid[i] + down[i]) * raw[i]);
    }
}

//-----------------------------------------------------------------------------
// [SECTION] Layout
//-----------------------------------------------------------------------------

namespace {

// FNV-1a over what the suitability reads besides the ground under it: a cache
// made with other farms, keep-out boxes, starts or limits is stale everywhere.
uint64_t suitabilityInputsHash(const FarmlandContext& context, const FarmlandInputs& inputs) {
    uint64_t   h = 14695981039346656037ull;
    const auto bytes = [&h](const void* data, size_t size) {
        const auto* b = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i) h = (h ^ b[i]) * 1099511628211ull;
    };
    const auto number = [&bytes](float v) { bytes(&v, sizeof v); };
    const uint8_t flags[2] = {uint8_t(context.farmRegions), uint8_t(context.fixedFields)};
    bytes(flags, sizeof flags);
    number(context.settings.Margin);
    number(context.settings.MaxSlope);
    number(context.settings.BaseClearance);
    for (const WorldRect& box : inputs.keepOut) {
        number(box.minX);
        number(box.minZ);
        number(box.maxX);
        number(box.maxZ);
    }
    number(-1.0f);
    for (const MapPoint& p : inputs.starts) {
        number(p.x);
        number(p.z);
    }
    for (const MapFarm& farm : inputs.farms) {
        number(-1.0f);
        for (const MapPoint& p : farm.outline) {
            number(p.x);
            number(p.z);
        }
    }
    return h;
}

// The suitability and cover weights: from the editor's cache where it fits,
// recomputed around its dirty box; the cache then keeps the new grids.
void suitabilityWithCache(FarmlandContext& context, FarmlandCache* cache, uint64_t madeFrom) {
    const int32_t n = context.n;
    const size_t  texels = size_t(n) * size_t(n);
    bool          same = false;
    if (cache != nullptr && cache->valid && cache->gridsKept == context.fixedFields && cache->madeFrom == madeFrom &&
        cache->suitability.size() == texels && cache->coverNinths.size() == texels) {
        context.suitability = cache->suitability;
        context.coverNinths = cache->coverNinths;
        if (cache->dirtyMinX <= cache->dirtyMaxX && cache->dirtyMinZ <= cache->dirtyMaxZ) {
            const FarmTexelBox box{floorToIndex(std::floor(cache->dirtyMinX) - 3.0f, n - 1),
                               floorToIndex(std::ceil(cache->dirtyMaxX) + 3.0f, n - 1),
                               floorToIndex(std::floor(cache->dirtyMinZ) - 3.0f, n - 1),
                               floorToIndex(std::ceil(cache->dirtyMaxZ) + 3.0f, n - 1)};
            computeSuitability(context, box.i0, box.i1, box.j0, box.j1);
        }
        same = context.suitability == cache->suitability && context.coverNinths == cache->coverNinths;
    } else {
        context.suitability.assign(texels, 0);
        context.coverNinths.assign(texels, 0);
        computeSuitability(context, 0, n - 1, 0, n - 1);
    }
    if (cache != nullptr) {
        cache->unchanged = cache->groundOnly && same;
        cache->valid = true;
        cache->gridsKept = context.fixedFields;
        cache->madeFrom = madeFrom;
        cache->suitability = context.suitability;
        cache->coverNinths = context.coverNinths;
        const FarmlandCache emptyBox;
        cache->dirtyMinX = emptyBox.dirtyMinX;
        cache->dirtyMinZ = emptyBox.dirtyMinZ;
        cache->dirtyMaxX = emptyBox.dirtyMaxX;
        cache->dirtyMaxZ = emptyBox.dirtyMaxZ;
    }
}

void layOutFixedFields(FarmlandContext& context, const std::vector<FarmlandField>& fixed) {
    const size_t last = std::min<size_t>(context.fieldTypes.size(), 255) - 1;
    for (const FarmlandField& given : fixed) {
        FarmlandField field = given;
        field.crop = uint8_t(std::min<size_t>(field.crop, last));
        field.halfLength = farmHold(field.halfLength, 1.0f, kLargestHalfSide);
        field.halfWidth = farmHold(field.halfWidth, 1.0f, kLargestHalfSide);
        const FieldRaster raster = rasterizeFixedField(context, field);
        addLaidOutField(context, field, raster);
        ++context.layout.candidates;
    }
}

void layOutZoneGrid(FarmlandContext& context) {
    const float   size = context.settings.ZoneSize, margin = context.settings.Margin;
    const int32_t columns = truncateToInt(std::ceil(context.mapWidth / size));
    const int32_t rows = truncateToInt(std::ceil(context.mapDepth / size));
    for (int32_t j = 0; j < rows; ++j)
        for (int32_t k = 0; k < columns; ++k) {
            uint32_t  state = zoneGridState(j, k, context.seed ^ 0xFA4Du);
            FieldZone zone;
            zone.angle = drawZoneAngle(state);
            zone.x = (float(k) + 0.5f) * size;
            zone.z = (float(j) + 0.5f) * size;
            zone.halfLength = zone.halfWidth = 0.75f * size;
            zone.clipMinX = float(k) * size + margin * 0.5f;
            zone.clipMinZ = float(j) * size + margin * 0.5f;
            zone.clipMaxX = float(k + 1) * size - margin * 0.5f;
            zone.clipMaxZ = float(j + 1) * size - margin * 0.5f;
            zone.id = j + 64 * k;
            zone.generated = 1;
            splitZoneIntoFields(context, zone, state);
        }
}

void layOutDrawnFarms(FarmlandContext& context, const std::vector<MapFarm>& farms) {
    for (size_t j = 0; j < farms.size(); ++j) {
        const std::vector<MapPoint>& outline = farms[j].outline;
        if (outline.size() < 3) continue;
        uint32_t state =
            farmHashMix(uint32_t(j) * 374761393u - (context.seed ^ 0xFA4Du) * 2048144777u + 825912049u) | 1u;
        // The fields run along the longest edge (the first of equal ones).
        float longest = -1.0f, angle = 0.0f;
        for (size_t i = 0; i < outline.size(); ++i) {
            const MapPoint a = outline[i], b = outline[(i + 1) % outline.size()];
            const float    dx = b.x - a.x, dz = b.z - a.z, length = std::sqrt(dx * dx + dz * dz);
            if (length > longest) {
                longest = length;
                angle = detAtan2(dz, dx);
            }
        }
        const float c = detCos(angle), s = detSin(angle);
        float       uMin = 1e30f, uMax = -1e30f, vMin = 1e30f, vMax = -1e30f;
        WorldRect   bounds;
        for (const MapPoint& p : outline) {
            const float u = p.x * c + p.z * s, v = p.z * c - p.x * s;
            uMin = std::min(uMin, u);
            uMax = std::max(uMax, u);
            vMin = std::min(vMin, v);
            vMax = std::max(vMax, v);
            bounds.add({p.x, p.z, p.x, p.z});
        }
        FieldZone zone;
        zone.halfLength = (uMax - uMin) * 0.5f;
        zone.halfWidth = (vMax - vMin) * 0.5f;
        // An outline of NaN or beyond any map is no farm to cut up.
        if (!(zone.halfLength <= kLongestFieldSide && zone.halfWidth <= kLongestFieldSide)) continue;
        const float uc = (uMin + uMax) * 0.5f, vc = (vMin + vMax) * 0.5f;
        zone.x = c * uc - s * vc;
        zone.z = s * uc + c * vc;
        zone.angle = angle;
        zone.clipMinX = bounds.minX;
        zone.clipMinZ = bounds.minZ;
        zone.clipMaxX = bounds.maxX;
        zone.clipMaxZ = bounds.maxZ;
        zone.outline = &outline;
        zone.id = int32_t(j) + 100000;
        zone.generated = 0;
        splitZoneIntoFields(context, zone, state);
    }
}

}  // namespace

FarmlandLayout layOutFarmland(const FarmlandInputs& inputs) {
    FarmlandLayout  layout;
    const Terrain&  terrain = inputs.terrain;
    const float     mapWidth = float(terrain.width) * terrain.cellSize;
    const float     mapDepth = float(terrain.depth) * terrain.cellSize;
    const float     side = std::ceil(std::max(mapWidth, mapDepth));
    if (!(side >= 1.0f && side <= float(kLargestFarmGrid))) return layout;

    float weightSum = 0.0f;
    for (const FieldTypeDef& type : inputs.fieldTypes) weightSum += std::max(0.0f, type.Weight);
    if (inputs.fieldTypes.size() == 0 || !(weightSum > 0.0f) || !(inputs.settings.Coverage > 0.0f)) return layout;

    const int32_t n = int32_t(side);
    const size_t  texels = size_t(n) * size_t(n);
    layout.texels = n;

    FarmlandContext context(terrain, inputs.groundCover, inputs.fieldTypes, layout);
    context.settings = boundedSettings(inputs.settings, side);
    context.seed = uint32_t(inputs.seed);
    context.n = n;
    context.mapWidth = mapWidth;
    context.mapDepth = mapDepth;
    context.weightSum = weightSum;
    context.fixedFields = !inputs.fixedFields.empty();
    context.farmRegions = terrain.hasPaint(kFieldsChannel) || !inputs.farms.empty();
    for (const MapFarm& farm : inputs.farms) context.farms.push_back(Polygon{farm.outline});

    context.texelMarks.assign(texels, 0);
    const float margin = context.settings.Margin;
    for (const WorldRect& box : inputs.keepOut)
        rasterizeBox(context.texelMarks, n,
                     {.minX = box.minX - margin, .minZ = box.minZ - margin, .maxX = box.maxX + margin,
                      .maxZ = box.maxZ + margin});
    for (const MapPoint& start : inputs.starts) rasterizeDisc(context.texelMarks, n, start, context.settings.BaseClearance);
    for (const Polygon& farm : context.farms)
        if (farm.points.size() >= 3) markFarm(context.texelMarks, n, farm);

    prepareFarmableReads(context);
    suitabilityWithCache(context, inputs.cache, suitabilityInputsHash(context, inputs));
    // Ground that changed nowhere the fields read: the last layout stands.
    if (inputs.cache != nullptr && inputs.cache->unchanged) return layout;
    // Only the layout's own reads remain: the masks go before the grids the fields
    // paint are made, which keeps the peak of a large map down.
    context.texelMarks = std::vector<uint8_t>();
    context.paintPeak = std::vector<uint8_t>();
    layout.ids.assign(texels * 4, 0);
    layout.cover.assign(texels, 0);

    if (context.fixedFields) {
        layOutFixedFields(context, inputs.fixedFields);
    } else {
        layOutZoneGrid(context);
        layOutDrawnFarms(context, inputs.farms);
        if (context.farmRegions && inputs.farms.empty()) infillFarmland(context);
    }
    dilateFieldIds(layout);
    layFarmTracks(layout, context.suitability, margin, context.settings.TrackWidth);
    return layout;
}

}  // namespace bkn
