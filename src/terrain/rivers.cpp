// Rivers: laying a drawn line as a river whose level never rises downstream,
// carving its bed, banks and plunge pools, and the queries on a laid river.
//
// Index
// [SECTION] Geometry
// [SECTION] Steps of laying
// [SECTION] Laying
// [SECTION] Carving
// [SECTION] Queries

#include "terrain/rivers.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "terrain/terrain.h"
#include "base/polyline.h"

namespace bkn {

bool hasGrid(const Terrain& terrain) {
    return terrain.width >= 0 && terrain.depth >= 0 &&
           terrain.heights.size() == static_cast<size_t>(terrain.vertexCount());
}

void WorldRect::add(const WorldRect& other) {
    minX = std::min(minX, other.minX);
    minZ = std::min(minZ, other.minZ);
    maxX = std::max(maxX, other.maxX);
    maxZ = std::max(maxZ, other.maxZ);
}

namespace {

// ---------------------------------------------------------------------------
// [SECTION] Geometry
// ---------------------------------------------------------------------------

float smoothUnit(float u) {
    u = std::clamp(u, 0.0f, 1.0f);
    return (3.0f - 2.0f * u) * u * u;
}

// Vertex index from a real, safe for values far off the grid and for NaN.
int32_t toIndex(float value, int32_t lo, int32_t hi) {
    if (!(value >= static_cast<float>(lo))) return lo;
    if (!(value <= static_cast<float>(hi))) return hi;
    return static_cast<int32_t>(value);
}

struct VertexRange {
    int32_t col0 = 0, col1 = -1, row0 = 0, row1 = -1;
    bool    empty() const { return col0 > col1 || row0 > row1; }
};

// Vertices of a box grown by reach: floor of the low side, ceil of the high side.
VertexRange rangeOf(const Terrain& terrain, float minX, float minZ, float maxX, float maxZ, float reach) {
    const float cs = terrain.cellSize;
    VertexRange r;
    r.col0 = toIndex(std::floor((minX - reach) / cs), 0, terrain.width);
    r.col1 = toIndex(std::ceil((maxX + reach) / cs), 0, terrain.width);
    r.row0 = toIndex(std::floor((minZ - reach) / cs), 0, terrain.depth);
    r.row1 = toIndex(std::ceil((maxZ + reach) / cs), 0, terrain.depth);
    if (!(minX <= maxX) || !(minZ <= maxZ) || !(reach >= 0.0f)) r = VertexRange{};
    return r;
}

WorldRect boundsOf(const RiverDef& river) {
    WorldRect rect;
    for (const RiverPoint& p : river.points) {
        rect.minX = std::min(rect.minX, p.x);
        rect.minZ = std::min(rect.minZ, p.z);
        rect.maxX = std::max(rect.maxX, p.x);
        rect.maxZ = std::max(rect.maxZ, p.z);
    }
    return rect;
}

WorldRect grown(WorldRect rect, float by) {
    rect.minX -= by;
    rect.minZ -= by;
    rect.maxX += by;
    rect.maxZ += by;
    return rect;
}

// Distance of every vertex near a river to its nearest segment and the
// river's level there, over the river's box grown by the reach.
struct RiverField {
    VertexRange        range;
    int32_t            stride = 0;
    std::vector<float> distance;
    std::vector<float> level;

    size_t slot(int32_t col, int32_t row) const {
        return static_cast<size_t>(col - range.col0) + static_cast<size_t>(row - range.row0) * stride;
    }
};

RiverField riverField(const Terrain& terrain, const RiverDef& river, float reach) {
    RiverField field;
    const WorldRect box = boundsOf(river);
    field.range = rangeOf(terrain, box.minX, box.minZ, box.maxX, box.maxZ, reach);
    if (river.points.size() < 2 || field.range.empty() || !hasGrid(terrain)) {
        field.range = VertexRange{};
        return field;
    }
    field.stride = field.range.col1 - field.range.col0 + 1;
    const size_t count = static_cast<size_t>(field.stride) * (field.range.row1 - field.range.row0 + 1);
    field.distance.assign(count, 1e30f);
    field.level.assign(count, 0.0f);

    const float cs = terrain.cellSize;
    for (size_t k = 0; k + 1 < river.points.size(); ++k) {
        const RiverPoint& a = river.points[k];
        const RiverPoint& b = river.points[k + 1];
        const VertexRange seg = rangeOf(terrain, std::min(a.x, b.x), std::min(a.z, b.z), std::max(a.x, b.x),
                                        std::max(a.z, b.z), reach);
        if (seg.empty()) continue;
        const float dx = b.x - a.x;
        const float dz = b.z - a.z;
        const float len2 = std::max(1e-6f, dx * dx + dz * dz);
        for (int32_t row = seg.row0; row <= seg.row1; ++row) {
            for (int32_t col = seg.col0; col <= seg.col1; ++col) {
                const float vx = static_cast<float>(col) * cs;
                const float vz = static_cast<float>(row) * cs;
                const float t = std::clamp(((vx - a.x) * dx + (vz - a.z) * dz) / len2, 0.0f, 1.0f);
                const float ex = vx - (a.x + dx * t);
                const float ez = vz - (a.z + dz * t);
                const float d = std::sqrt(ex * ex + ez * ez);
                const size_t s = field.slot(col, row);
                // The earlier segment keeps a tie.
                if (d < field.distance[s]) {
                    field.distance[s] = d;
                    field.level[s] = a.level + (b.level - a.level) * t;
                }
            }
        }
    }
    return field;
}

bool onDeck(const Terrain& terrain, size_t index) {
    return index < terrain.deckMask.size() && terrain.deckMask[index] != 0;
}

// Writes a carved height to the ground and, off the decks, to the surface.
void writeGround(Terrain& terrain, int32_t col, int32_t row, float height) {
    const size_t i = static_cast<size_t>(terrain.vertexIndex(col, row));
    terrain.heights[i] = height;
    if (i < terrain.surfaceHeights.size() && !onDeck(terrain, i)) terrain.surfaceHeights[i] = height;
}

float horizontalLength(const RiverPoint& a, const RiverPoint& b) {
    const float dx = b.x - a.x;
    const float dz = b.z - a.z;
    return std::sqrt(dx * dx + dz * dz);
}

constexpr int32_t kMudChannel = 1;
constexpr int32_t kWoodsChannel = 2;
constexpr int32_t kFieldChannel = 4;
constexpr int32_t kThicketChannel = 5;

// ---------------------------------------------------------------------------
// [SECTION] Steps of laying
// ---------------------------------------------------------------------------

// Drawn lines are resampled this often (metres): one point per cell of 2 m.
constexpr float kRiverSpacing = 2.0f;
// The water sits this far below the lowest bank met so far, so it stays in its bed.
constexpr float kBelowBank = 0.8f;
// Slopes in metres of level per metre of river: the ease into the mouth, over at
// most kMouthEase metres, and the steepest rapids when there are no waterfalls.
constexpr float kMouthSlope = 0.03f;
constexpr float kMouthEase  = 30.0f;
constexpr float kRapidSlope = 0.15f;
// Smoothing of the levels: passes of a moving mean over 2 * kSmoothReach + 1 points.
constexpr int   kSmoothPasses = 3;
constexpr long  kSmoothReach  = 4;
// Simplifying counts a metre of level as this many metres of distance (levels matter
// more than the line's wiggles), and drops points nearer than kSimplifyTolerance.
constexpr float kLevelWeight       = 6.0f;
constexpr float kSimplifyTolerance = 0.3f;

// Bank height of each point: the lowest ground at the point and a quarter of the width
// to either side across the line's direction there.
std::vector<float> bankHeights(const Terrain& terrain, const std::vector<MapPoint>& pts, float width) {
    const size_t       n = pts.size(), last = n - 1;
    std::vector<float> bank(n);
    for (size_t i = 0; i < n; ++i) {
        const MapPoint& p = pts[i > 0 ? i - 1 : 0];
        const MapPoint& q = pts[std::min(i + 1, last)];
        float tx = q.x - p.x;
        float tz = q.z - p.z;
        const float len = std::sqrt(tx * tx + tz * tz);
        if (len < 0.0001f) {  // no direction: any will do
            tx = 1.0f;
            tz = 0.0f;
        } else {
            tx /= len;
            tz /= len;
        }
        const float ox = -tz * width / 4.0f;
        const float oz = tx * width / 4.0f;
        const MapPoint& c = pts[i];
        bank[i] = std::min({terrain.groundHeightAt(c.x, c.z), terrain.groundHeightAt(c.x + ox, c.z + oz),
                            terrain.groundHeightAt(c.x - ox, c.z - oz)});
    }
    return bank;
}

// seg[i]: length from point i to i + 1 (0 for the last point).
std::vector<float> segmentLengths(const std::vector<MapPoint>& pts) {
    std::vector<float> seg(pts.size(), 0.0f);
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
        const float dx = pts[i + 1].x - pts[i].x;
        const float dz = pts[i + 1].z - pts[i].z;
        seg[i] = std::sqrt(dx * dx + dz * dz);
    }
    return seg;
}

// Each level lies below the lowest bank met so far, never below the end water: the
// level never rises downstream, and the river cuts through any rise it crosses.
std::vector<float> levelsUnderBanks(const std::vector<float>& bank, float endWater) {
    std::vector<float> level(bank.size());
    float lowestBank = 1e30f;
    for (size_t i = 0; i < bank.size(); ++i) {
        lowestBank = std::min(lowestBank, bank[i]);
        level[i] = std::max(lowestBank - kBelowBank, endWater);
    }
    return level;
}

// Ease into the mouth instead of dropping onto the end water: upstream of the first
// point at the end water, the level rises at most kMouthSlope per metre for kMouthEase m.
void easeIntoMouth(std::vector<float>& level, const std::vector<float>& seg, float endWater) {
    const size_t n = level.size();
    size_t mouth = n;
    for (size_t i = 0; i < n; ++i) {
        if (level[i] <= endWater + 0.001f) {  // a millimetre: "at the end water" despite rounding
            mouth = i;
            break;
        }
    }
    if (mouth == n || mouth == 0) return;
    float d = 0.0f;
    for (size_t i = mouth; i-- > 0;) {
        d += seg[i];
        level[i] = std::min(level[i], endWater + kMouthSlope * d);
        if (d >= kMouthEase) break;
    }
}

// Without waterfalls the river falls at most kRapidSlope: rapids cut back into the high ground.
void limitFall(std::vector<float>& level, const std::vector<float>& seg) {
    for (size_t i = level.size() - 1; i-- > 0;) level[i] = std::min(level[i], level[i + 1] + kRapidSlope * seg[i]);
}

// Moving means over the levels, the indices clamped to the ends.
std::vector<float> smoothedLevels(const std::vector<float>& level) {
    const size_t       n = level.size(), last = n - 1;
    std::vector<float> smooth = level, next(n);
    for (int pass = 0; pass < kSmoothPasses; ++pass) {
        for (size_t i = 0; i < n; ++i) {
            float sum = 0.0f;
            for (long k = -kSmoothReach; k <= kSmoothReach; ++k) {
                const long j = std::clamp(static_cast<long>(i) + k, 0L, static_cast<long>(last));
                sum += smooth[static_cast<size_t>(j)];
            }
            next[i] = sum / 9.0f;
        }
        smooth.swap(next);
    }
    return smooth;
}

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] Laying
// ---------------------------------------------------------------------------

void simplifyRiverPolyline(const std::vector<RiverPoint>& points, int32_t first, int32_t last,
                           std::vector<uint8_t>& keep) {
    const int32_t n = static_cast<int32_t>(std::min(points.size(), keep.size()));
    first = std::max(first, 0);
    last = std::min(last, n - 1);
    // An explicit stack: a river of many thousand points must not exhaust the call stack.
    std::vector<std::pair<int32_t, int32_t>> spans;
    if (last - first >= 2) spans.emplace_back(first, last);
    while (!spans.empty()) {
        const auto [lo, hi] = spans.back();
        spans.pop_back();
        const RiverPoint& a = points[lo];
        const RiverPoint& b = points[hi];
        const float dx = b.x - a.x;
        const float dy = (b.level - a.level) * kLevelWeight;
        const float dz = b.z - a.z;
        const float len2 = std::max(1e-6f, dx * dx + dy * dy + dz * dz);
        float   best = -1.0f;
        int32_t bestIndex = -1;
        for (int32_t i = lo + 1; i < hi; ++i) {
            const RiverPoint& p = points[i];
            const float px = p.x - a.x;
            const float py = (p.level - a.level) * kLevelWeight;
            const float pz = p.z - a.z;
            const float t = std::clamp((px * dx + py * dy + pz * dz) / len2, 0.0f, 1.0f);
            const float ex = px - dx * t;
            const float ey = py - dy * t;
            const float ez = pz - dz * t;
            const float d = std::sqrt(ex * ex + ey * ey + ez * ez);
            if (d > best) {
                best = d;
                bestIndex = i;
            }
        }
        if (bestIndex < 0 || !(best >= kSimplifyTolerance)) continue;
        keep[static_cast<size_t>(bestIndex)] = 1;
        // Second half pushed first so the first half is treated first.
        if (hi - bestIndex >= 2) spans.emplace_back(bestIndex, hi);
        if (bestIndex - lo >= 2) spans.emplace_back(lo, bestIndex);
    }
}

void layRiver(RiverDef& out, const Terrain& terrain, const std::vector<MapPoint>& drawn, float width,
              bool waterfalls) {
    out.width = std::max(2.0f, width);  // also replaces a NaN
    out.points.clear();
    std::vector<MapPoint> pts = resamplePolyline(drawn, kRiverSpacing);
    if (pts.size() < 2) return;
    const size_t n = pts.size();
    const size_t last = n - 1;

    std::vector<float> bank = bankHeights(terrain, pts, out.width);
    // The river runs from its higher end, whichever way it was drawn.
    if (bank[0] < bank[last]) {
        std::reverse(pts.begin(), pts.end());
        std::reverse(bank.begin(), bank.end());
    }
    const std::vector<float> seg = segmentLengths(pts);
    // The sea, a lake or another river at the mouth.
    const float endWater = std::max(kNoWaterLevel, terrain.waterLevelAt(pts[last].x, pts[last].z));
    std::vector<float> level = levelsUnderBanks(bank, endWater);
    easeIntoMouth(level, seg, endWater);
    if (!waterfalls) limitFall(level, seg);
    // Smoothing never raises the water; waterfalls keep their steps unsmoothed.
    const std::vector<float> smooth = waterfalls ? level : smoothedLevels(level);

    std::vector<RiverPoint> points(n);
    for (size_t i = 0; i < n; ++i) points[i] = {pts[i].x, std::min(level[i], smooth[i]), pts[i].z};
    std::vector<uint8_t> keep(n, 0);
    keep[0] = 1;
    keep[last] = 1;
    simplifyRiverPolyline(points, 0, static_cast<int32_t>(last), keep);
    for (size_t i = 0; i < n; ++i) {
        if (keep[i]) out.points.push_back(points[i]);
    }
}

// ---------------------------------------------------------------------------
// [SECTION] Carving
// ---------------------------------------------------------------------------

namespace {

// The channel's profile, in metres: its edge lies kEdgeDepth below the water, a shelf
// kShelfWidth wide rises to kShelfTop above it, and the bank reaches at least
// kBankTop above the water before it meets the land.
constexpr float kEdgeDepth  = 0.35f;
constexpr float kShelfWidth = 3.0f;
constexpr float kShelfTop   = 0.3f;
constexpr float kBankTop    = 0.6f;
// Mud is full up to a metre inside the channel's edge and fades out over 4 m beyond.
constexpr float kMudInside = 1.0f;
constexpr float kMudFade   = 4.0f;
// Woods, thickets and fields stop a metre beyond the edge.
constexpr float kClearBeyond = 1.0f;

// New ground height at distance g from a river of level L over ground H, and whether
// it is written: bed, shelf and bank always; the levee only where it raises low ground.
float channelHeight(float g, float L, float H, const RiverChannel& channel, bool& write) {
    const float hw = channel.halfWidth;
    const float depth = channel.depth;
    const float c = channel.banks;
    write = true;
    if (g <= hw) {
        const float r = g / hw;
        return L - kEdgeDepth - (1.0f - r * r) * (depth - kEdgeDepth);
    }
    if (g <= hw + kShelfWidth) {
        const float k = (g - hw) / kShelfWidth;
        return (1.0f - k) * (L - kEdgeDepth) + k * (L + kShelfTop);
    }
    if (g <= hw + kShelfWidth + c) {
        const float k = smoothUnit((g - hw - kShelfWidth) / c);
        return (1.0f - k) * (L + kShelfTop) + k * std::max(L + kBankTop, H);
    }
    const float k = smoothUnit((g - hw - kShelfWidth - c) / c);
    const float h = (1.0f - k) * (L + kBankTop) + k * H;
    write = h > H;
    return h;
}

// Mud along the channel; woods, thickets and fields cleared from the water's edge.
void paintChannel(Terrain& terrain, int32_t col, int32_t row, float g, float hw) {
    if (g <= hw + kShelfWidth) {
        const float mud = (1.0f - smoothUnit((g - (hw - kMudInside)) / kMudFade)) * 255.0f;
        const uint8_t value = static_cast<uint8_t>(std::clamp(mud, 0.0f, 255.0f));
        terrain.setPaint(col, row, kMudChannel, std::max(terrain.paintAt(col, row, kMudChannel), value));
    }
    if (g <= hw + kClearBeyond) {
        terrain.setPaint(col, row, kWoodsChannel, 0);
        terrain.setPaint(col, row, kThicketChannel, 0);
        terrain.setPaint(col, row, kFieldChannel, 0);
    }
}

// Plunge pools: a bowl below each waterfall's foot. Its radius is at least 3 m or 1.1
// half widths, its depth 0.35 of the fall up to 4 m, its centre 0.3 radii past the foot.
constexpr float kPoolMinRadius  = 3.0f;
constexpr float kPoolWidthShare = 1.1f;
constexpr float kPoolFallShare  = 0.35f;
constexpr float kPoolMaxDepth   = 4.0f;
constexpr float kPoolOffset     = 0.3f;

WorldRect digPlungePool(Terrain& terrain, const Waterfall& fall, const RiverChannel& channel) {
    const float cs = terrain.cellSize;
    const float l = std::max(kPoolMinRadius, kPoolWidthShare * channel.halfWidth);
    const float o = std::min(kPoolMaxDepth, kPoolFallShare * (fall.upperLevel - fall.lowerLevel));
    float dx = fall.lowerX - fall.upperX;
    float dz = fall.lowerZ - fall.upperZ;
    const float len = std::sqrt(dx * dx + dz * dz);
    if (len < 0.001f) {  // no direction: any will do
        dx = 1.0f;
        dz = 0.0f;
    } else {
        dx /= len;
        dz /= len;
    }
    const float cx = fall.lowerX + dx * kPoolOffset * l;
    const float cz = fall.lowerZ + dz * kPoolOffset * l;
    const int32_t row0 = toIndex(std::trunc((cz - l) / cs), 0, terrain.depth);
    const int32_t row1 = toIndex(std::trunc((cz + l) / cs) + 1.0f, 0, terrain.depth);
    const int32_t col0 = toIndex(std::trunc((cx - l) / cs), 0, terrain.width);
    const int32_t col1 = toIndex(std::trunc((cx + l) / cs) + 1.0f, 0, terrain.width);
    for (int32_t row = row0; row <= row1; ++row) {
        for (int32_t col = col0; col <= col1; ++col) {
            const float ex = static_cast<float>(col) * cs - cx;
            const float ez = static_cast<float>(row) * cs - cz;
            const float r = std::sqrt(ex * ex + ez * ez) / l;
            if (!(r < 1.0f)) continue;
            const float bed = fall.lowerLevel - channel.depth - (1.0f - r * r) * o;
            if (bed < terrain.groundVertexHeight(col, row)) writeGround(terrain, col, row, bed);
        }
    }
    return WorldRect{cx - l, cz - l, cx + l, cz + l};
}

}  // namespace

WorldRect shapeRiverBed(Terrain& terrain, const RiverDef& river, float reach, const RiverChannel& channel) {
    if (river.points.size() < 2) return WorldRect{};
    const RiverField field = riverField(terrain, river, reach);
    for (int32_t row = field.range.row0; row <= field.range.row1; ++row) {
        for (int32_t col = field.range.col0; col <= field.range.col1; ++col) {
            const size_t s = field.slot(col, row);
            const float g = field.distance[s];
            if (!(g <= reach)) continue;
            bool        write = true;
            const float h = channelHeight(g, field.level[s], terrain.groundVertexHeight(col, row), channel, write);
            if (write) writeGround(terrain, col, row, h);
            paintChannel(terrain, col, row, g, channel.halfWidth);
        }
    }
    return grown(boundsOf(river), reach);
}

WorldRect carveRiverChannel(Terrain& terrain, const RiverDef& river, float depth, float banks) {
    RiverChannel channel;
    channel.halfWidth = std::max(1.0f, river.width / 2.0f);
    channel.depth = std::max(0.5f, depth);
    channel.banks = std::max(1.0f, banks);
    // Bed, shelf, bank and levee: the bank and the levee take the banks setting each.
    const float reach = channel.halfWidth + kShelfWidth + 2.0f * channel.banks;
    WorldRect changed = shapeRiverBed(terrain, river, reach, channel);
    if (!hasGrid(terrain)) return changed;
    for (const Waterfall& fall : findWaterfalls(river)) changed.add(digPlungePool(terrain, fall, channel));
    return changed;
}

// ---------------------------------------------------------------------------
// [SECTION] Queries
// ---------------------------------------------------------------------------

namespace {

// A fall drops at least this much (metres) and more steeply than 45 degrees; falls
// whose ends meet within kFallJoin metres are one.
constexpr float kFallMinDrop = 1.5f;
constexpr float kFallJoin    = 0.5f;

}  // namespace

std::vector<Waterfall> findWaterfalls(const RiverDef& river) {
    std::vector<Waterfall> falls;
    for (size_t i = 0; i + 1 < river.points.size(); ++i) {
        const RiverPoint& a = river.points[i];
        const RiverPoint& b = river.points[i + 1];
        const float drop = a.level - b.level;
        if (!(drop >= kFallMinDrop) || !(horizontalLength(a, b) <= drop)) continue;
        if (!falls.empty()) {
            Waterfall& prev = falls.back();
            const float ex = a.x - prev.lowerX;
            const float ez = a.z - prev.lowerZ;
            if (std::sqrt(ex * ex + ez * ez) <= kFallJoin) {
                prev.lowerX = b.x;
                prev.lowerZ = b.z;
                prev.lowerLevel = b.level;
                continue;
            }
        }
        falls.push_back({a.x, a.z, b.x, b.z, a.level, b.level, river.width});
    }
    return falls;
}

NearestRiverPoint nearestOnRiver(const RiverDef& river, MapPoint point) {
    NearestRiverPoint best;
    float before = 0.0f;  // length of the segments already passed
    for (size_t i = 0; i + 1 < river.points.size(); ++i) {
        const RiverPoint& a = river.points[i];
        const RiverPoint& b = river.points[i + 1];
        const float dx = b.x - a.x;
        const float dz = b.z - a.z;
        const float len2 = std::max(1e-6f, dx * dx + dz * dz);
        const float len = std::sqrt(dx * dx + dz * dz);
        const float t = std::clamp(((point.x - a.x) * dx + (point.z - a.z) * dz) / len2, 0.0f, 1.0f);
        const float ex = point.x - (a.x + dx * t);
        const float ez = point.z - (a.z + dz * t);
        const float d = std::sqrt(ex * ex + ez * ez);
        if (d < best.distance) {
            best.distance = d;
            best.level = a.level + (b.level - a.level) * t;
            best.along = before + t * len;
            if (len >= 0.0001f) {
                best.dirX = dx / len;
                best.dirZ = dz / len;
            }
        }
        before += len;
    }
    return best;
}

WorldRect setRiverWaterLevels(Terrain& terrain, const RiverDef& river, float reach) {
    if (river.points.size() < 2) return WorldRect{};
    const RiverField field = riverField(terrain, river, reach);
    for (int32_t row = field.range.row0; row <= field.range.row1; ++row) {
        for (int32_t col = field.range.col0; col <= field.range.col1; ++col) {
            const size_t s = field.slot(col, row);
            if (!(field.distance[s] <= reach)) continue;
            const float level = field.level[s];
            if (level > terrain.vertexWaterLevel(col, row)) terrain.setVertexWaterLevel(col, row, level);
        }
    }
    return grown(boundsOf(river), reach);
}

}  // namespace bkn
