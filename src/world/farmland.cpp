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

// The four vertices around a point, point / cell size held to the vertex range
// and the lower vertex at most the last cell.
struct FarmVertexCorner {
    int32_t col = 0;
    int32_t row = 0;
    float   tx = 0.0f;
    float   tz = 0.0f;
};

FarmVertexCorner farmVertexCorner(const Terrain& terrain, float x, float z) {
    const float   fx = farmHold(x / terrain.cellSize, 0.0f, float(terrain.width));
    const float   fz = farmHold(z / terrain.cellSize, 0.0f, float(terrain.depth));
    const int32_t col = std::max(0, std::min(int32_t(fx), terrain.width - 1));
    const int32_t row = std::max(0, std::min(int32_t(fz), terrain.depth - 1));
    return {col, row, fx - float(col), fz - float(row)};
}

template <class Value>
float bilinearCorners(const FarmVertexCorner& at, const Value& value) {
    const float v00 = value(at.col, at.row), v10 = value(at.col + 1, at.row);
    const float v01 = value(at.col, at.row + 1), v11 = value(at.col + 1, at.row + 1);
    const float near = v00 + (v10 - v00) * at.tx, far = v01 + (v11 - v01) * at.tx;
    return near + (far - near) * at.tz;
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
    if (context.blocked[texel] != 0 && !context.fixedFields) return false;
    if (x < 6.0f || z < 6.0f || x > context.mapWidth - 6.0f || z > context.mapDepth - 6.0f) return false;
    const Terrain& t = context.terrain;
    const bool     painted = farmPaintLayersPresent(t);
    if (context.fixedFields) {
        if (!(t.heightAt(x, z) >= t.waterLevelAt(x, z) + 0.05f)) return false;
        return !painted ||
               t.paintAt(roundToInt(x / t.cellSize), roundToInt(z / t.cellSize), kRoadChannel) <= 140;
    }

    const FarmVertexCorner at = farmVertexCorner(t, x, z);
    if (painted) {
        // Bilinear values never exceed their corners: four low corners pass every channel.
        const auto peak = [&](int32_t col, int32_t row) { return context.paintPeak[size_t(t.vertexIndex(col, row))]; };
        const int32_t highest = std::max({peak(at.col, at.row), peak(at.col + 1, at.row), peak(at.col, at.row + 1),
                                          peak(at.col + 1, at.row + 1)});
        if (float(highest) > kMostAvoidedPaint)
            for (const int32_t channel : kAvoidedPaints)
                if (bilinearCorners(at, [&](int32_t c, int32_t r) { return float(t.paintAt(c, r, channel)); }) >
                    kMostAvoidedPaint)
                    return false;
    }
    if (!(t.heightAt(x, z) >= t.waterLevelAt(x, z) + 0.6f)) return false;
    if (!(1.0f - t.normalAt(x, z).y <= context.settings.MaxSlope)) return false;
    if (!context.rockAndMud.empty() &&
        !(bilinearCorners(at, [&](int32_t c, int32_t r) { return context.rockAndMud[size_t(t.vertexIndex(c, r))]; }) <=
          0.25f))
        return false;
    if (context.farmRegions && context.farmMask[texel] == 0) {
        const float fields =
            painted ? bilinearCorners(at, [&](int32_t c, int32_t r) { return float(t.paintAt(c, r, kFieldsChannel)); }) : 0.0f;
        if (!(fields >= 128.0f)) return false;
    }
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
            if (px > box.minX && px < box.maxX) grid[size_t(i) + size_t(j) * size_t(n)] = 1;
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
            if (dx * dx + dz * dz < radius * radius) grid[size_t(i) + size_t(j) * size_t(n)] = 1;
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
            if (farm.contains({float(i) + 0.5f, float(j) + 0.5f})) grid[size_t(i) + size_t(j) * size_t(n)] = 1;
}

// Per vertex: the highest avoided paint, and the rock and mud share.
void prepareVertexReads(FarmlandContext& context) {
    const Terrain& t = context.terrain;
    const size_t   vertices = size_t(std::max(t.vertexCount(), 0));
    if (farmPaintLayersPresent(t)) {
        context.paintPeak.assign(vertices, 0);
        for (int32_t row = 0; row <= t.depth; ++row)
            for (int32_t col = 0; col <= t.width; ++col) {
                uint8_t peak = 0;
                for (const int32_t channel : kAvoidedPaints) peak = std::max(peak, t.paintAt(col, row, channel));
                context.paintPeak[size_t(t.vertexIndex(col, row))] = peak;
            }
    }
    // Without cover weights for every vertex the ground counts as free of rock and mud.
    if (context.groundCover.size() == vertices) {
        context.rockAndMud.resize(vertices);
        for (size_t v = 0; v < vertices; ++v)
            context.rockAndMud[v] =
                coverClassShare(context.groundCover[v], 2) + coverClassShare(context.groundCover[v], 3);
    }
}

// Raw suitability over the box, then the cover weight there: the raw value eroded
// by one texel and averaged over the 3 x 3 around, so fields fade in from their
// edges. The erosion runs over the box grown by two texels.
void computeSuitability(FarmlandContext& context, const FarmTexelBox& box) {
    const int32_t n = context.n;
    const size_t  side = size_t(n);
    for (int32_t j = box.j0; j <= box.j1; ++j)
        for (int32_t i = box.i0; i <= box.i1; ++i) {
            const size_t t = size_t(i) + size_t(j) * side;
            context.suitability[t] =
                isFarmableTexel(context, float(i) + 0.5f, float(j) + 0.5f, t) ? 1.0f : 0.0f;
        }

    const FarmTexelBox window{std::max(0, box.i0 - 2), std::min(n - 1, box.i1 + 2), std::max(0, box.j0 - 2),
                          std::min(n - 1, box.j1 + 2)};
    const int32_t        ww = window.i1 - window.i0 + 1, wh = window.j1 - window.j0 + 1;
    std::vector<uint8_t> eroded(size_t(ww) * size_t(wh), 0);
    for (int32_t j = window.j0; j <= window.j1; ++j)
        for (int32_t i = window.i0; i <= window.i1; ++i) {
            bool all = true;
            for (int32_t dj = -1; dj <= 1 && all; ++dj)
                for (int32_t di = -1; di <= 1 && all; ++di) {
                    const int32_t ni = std::clamp(i + di, 0, n - 1), nj = std::clamp(j + dj, 0, n - 1);
                    all = context.suitability[size_t(ni) + size_t(nj) * side] > 0.0f;
                }
            eroded[size_t(i - window.i0) + size_t(j - window.j0) * size_t(ww)] = all ? 1 : 0;
        }
    for (int32_t j = box.j0; j <= box.j1; ++j)
        for (int32_t i = box.i0; i <= box.i1; ++i) {
            int32_t sum = 0;
            for (int32_t dj = -1; dj <= 1; ++dj)
                for (int32_t di = -1; di <= 1; ++di) {
                    const int32_t ni = std::clamp(i + di, window.i0, window.i1) - window.i0;
                    const int32_t nj = std::clamp(j + dj, window.j0, window.j1) - window.j0;
                    sum += eroded[size_t(ni) + size_t(nj) * size_t(ww)];
                }
            const size_t t = size_t(i) + size_t(j) * side;
            context.coverWeights[t] = float(sum) / 9.0f * context.suitability[t];
        }
}

}  // namespace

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
    const FarmTexelBox whole{0, n - 1, 0, n - 1};
    if (cache != nullptr && cache->valid && cache->gridsKept == context.fixedFields && cache->madeFrom == madeFrom &&
        cache->suitability.size() == texels && cache->coverWeights.size() == texels) {
        context.suitability = cache->suitability;
        context.coverWeights = cache->coverWeights;
        if (cache->dirtyMinX <= cache->dirtyMaxX && cache->dirtyMinZ <= cache->dirtyMaxZ) {
            const FarmTexelBox box{floorToIndex(std::floor(cache->dirtyMinX) - 3.0f, n - 1),
                               floorToIndex(std::ceil(cache->dirtyMaxX) + 3.0f, n - 1),
                               floorToIndex(std::floor(cache->dirtyMinZ) - 3.0f, n - 1),
                               floorToIndex(std::ceil(cache->dirtyMaxZ) + 3.0f, n - 1)};
            computeSuitability(context, box);
        }
    } else {
        context.suitability.assign(texels, 0.0f);
        context.coverWeights.assign(texels, 0.0f);
        computeSuitability(context, whole);
    }
    if (cache != nullptr) {
        cache->valid = true;
        cache->gridsKept = context.fixedFields;
        cache->madeFrom = madeFrom;
        cache->suitability = context.suitability;
        cache->coverWeights = context.coverWeights;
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
    layout.ids.assign(texels * 4, 0);
    layout.cover.assign(texels, 0);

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

    context.blocked.assign(texels, 0);
    const float margin = context.settings.Margin;
    for (const WorldRect& box : inputs.keepOut)
        rasterizeBox(context.blocked, n,
                     {.minX = box.minX - margin, .minZ = box.minZ - margin, .maxX = box.maxX + margin,
                      .maxZ = box.maxZ + margin});
    for (const MapPoint& start : inputs.starts) rasterizeDisc(context.blocked, n, start, context.settings.BaseClearance);
    context.farmMask.assign(texels, 0);
    for (const Polygon& farm : context.farms)
        if (farm.points.size() >= 3) markFarm(context.farmMask, n, farm);

    prepareVertexReads(context);
    suitabilityWithCache(context, inputs.cache, suitabilityInputsHash(context, inputs));
    // Only the layout's own reads remain: the per-texel masks go before the fields come.
    context.blocked = {};
    context.farmMask = {};
    context.paintPeak = {};
    context.rockAndMud = {};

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
