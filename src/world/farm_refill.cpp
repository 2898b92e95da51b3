// Index of this file:
// [SECTION] Polygon cuts
// [SECTION] Farm fill

#include "world/farm_refill.h"

#include "base/det_math.h"
#include "base/numbers.h"
#include "data/wildlife_defs.h"

#include <algorithm>
#include <cmath>

namespace bkn {

namespace {

// No map is wider than this with its margins: an outline reaching farther
// comes from a broken file, and filling it would make millions of cells.
constexpr float kRefillWidestFarm = 9000.0f;
// An inset outline narrower than this either way holds no field, metres.
constexpr float kRefillNarrowestFarm = 4.0f;

// Twice the signed area; positive when the outline runs counter-clockwise in (x, z).
float refillShoelace(const std::vector<MapPoint>& points) {
    float sum = 0.0f;
    for (size_t i = 0; i < points.size(); ++i) {
        const MapPoint& a = points[i];
        const MapPoint& b = points[(i + 1) % points.size()];
        sum += a.x * b.z - a.z * b.x;
    }
    return sum;
}

glm::vec2 refillUnit(glm::vec2 v) {
    // The nudge keeps a repeated corner from dividing by zero.
    v += glm::vec2(0.000001f);
    return v / std::sqrt(v.x * v.x + v.y * v.y);
}

// Bounds of a set of points along two axes. They start inside out so that the first point replaces
// all four; with no points the extent stays hugely negative and fails the caller's width test.
struct RefillExtent {
    float alongMin = 1e30f, alongMax = -1e30f, acrossMin = 1e30f, acrossMax = -1e30f;
};

RefillExtent refillExtentIn(const std::vector<MapPoint>& points, glm::vec2 along, glm::vec2 across) {
    RefillExtent e;
    for (const MapPoint& p : points) {
        // Dot products with the axes; the caller's are unit vectors at right angles, so
        // differences between these bounds are metres in the farm's turned frame.
        const float g = along.x * p.x + along.y * p.z, h = across.x * p.x + across.y * p.z;
        e.alongMin = std::min(e.alongMin, g);
        e.alongMax = std::max(e.alongMax, g);
        e.acrossMin = std::min(e.acrossMin, h);
        e.acrossMax = std::max(e.acrossMax, h);
    }
    return e;
}

// The 32-bit mix of the layout hashes, made odd so that xorshift never sticks at zero.
uint32_t refillState(uint32_t h) {
    h ^= h >> 13;
    h *= 1274126177u;
    return (h ^ (h >> 16)) | 1u;
}

// One xorshift step, then the low 24 bits over 2^24 - 1, numbers a float holds exactly. Both 0 and
// 1 can come out, so a caller must cope with a draw of exactly 1.
float refillDraw(uint32_t& state) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return float(state & 0xFFFFFFu) / 16777215.0f;
}

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] Polygon cuts
// ---------------------------------------------------------------------------

std::vector<MapPoint> insetPolygon(const std::vector<MapPoint>& points, float distance) {
    std::vector<MapPoint> ring = points;
    // Left of an edge is inwards only on a counter-clockwise ring, so a clockwise outline is
    // turned round first and its corners come out in reversed order.
    if (refillShoelace(ring) < 0.0f) std::reverse(ring.begin(), ring.end());
    const size_t n = ring.size();
    std::vector<MapPoint> out;
    out.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        const MapPoint& p = ring[(i + n - 1) % n];
        const MapPoint& e = ring[i];
        const MapPoint& q = ring[(i + 1) % n];
        const glm::vec2 a = refillUnit({e.x - p.x, e.z - p.z});
        const glm::vec2 b = refillUnit({q.x - e.x, q.z - e.z});
        const glm::vec2 left(-a.y, a.x);  // inwards on a counter-clockwise ring
        // The sum of both edges' left normals, pointing midway between them; it vanishes when the
        // edges run in opposite directions.
        glm::vec2 bisector(-(a.y + b.y), a.x + b.x);
        const float length = std::sqrt(bisector.x * bisector.x + bisector.y * bisector.y);
        if (length < 0.0001f) {
            // A corner that doubles back: move straight off the incoming edge.
            out.push_back({e.x + distance * left.x, e.z + distance * left.y});
            continue;
        }
        // Going distance / cos(half the turn) along the bisector shifts both edges by distance. At
        // the corner (10, 0) of a counter-clockwise square with distance 3, the bisector is
        // (-0.707, 0.707) and k is 4.24, so the corner lands on (7, 3).
        bisector /= length;
        // A sharp corner would shoot far out along its bisector; three times the distance is enough.
        const float k = std::min(distance / std::max(0.001f, bisector.x * left.x + bisector.y * left.y),
                                 3.0f * distance);
        out.push_back({e.x + bisector.x * k, e.z + bisector.y * k});
    }
    return out;
}

// Walks the edges once, keeping corners on the wanted side and adding a point where an edge
// crosses the line. A sign of 1 keeps the side at or above offset along axis, -1 the side at or
// below it. A corner exactly on the line counts as kept and may come out twice.
std::vector<MapPoint> clipPolygonHalfPlane(const std::vector<MapPoint>& points, glm::vec2 axis, float offset,
                                           float sign) {
    std::vector<MapPoint> out;
    const size_t n = points.size();
    for (size_t i = 0; i < n; ++i) {
        const MapPoint& a = points[i];
        const MapPoint& b = points[(i + 1) % n];
        const float f = (axis.x * a.x + axis.y * a.z - offset) * sign;
        const float g = (axis.x * b.x + axis.y * b.z - offset) * sign;
        if (f >= 0.0f) out.push_back(a);
        if ((f >= 0.0f) != (g >= 0.0f)) {
            // The ends lie on different sides, so f - g cannot be zero. With f = 3 and g = -1 the
            // cut is at 0.75 of the way from a to b.
            const float t = f / (f - g);
            out.push_back({a.x + (b.x - a.x) * t, a.z + (b.z - a.z) * t});
        }
    }
    return out;
}

// Fewer than three corners left after either cut comes back as an empty list, so callers need only
// test for empty.
std::vector<MapPoint> clipPolygonSlab(const std::vector<MapPoint>& points, glm::vec2 axis, float low, float high) {
    std::vector<MapPoint> above = clipPolygonHalfPlane(points, axis, low, 1.0f);
    if (above.size() < 3) return {};
    std::vector<MapPoint> slab = clipPolygonHalfPlane(above, axis, high, -1.0f);
    if (slab.size() < 3) return {};
    return slab;
}

// ---------------------------------------------------------------------------
// [SECTION] Farm fill
// ---------------------------------------------------------------------------

std::vector<FarmlandField> layOutFarmFields(const std::vector<MapPoint>& outline,
                                            const RecordList<FieldTypeDef>& fieldTypes,
                                            const FarmlandSettings& settings, uint32_t seed) {
    std::vector<FarmlandField> fields;
    const size_t count = outline.size();
    if (count < 3 || fieldTypes.empty()) return fields;

    // The farm runs along its longest edge, the first of equal ones.
    size_t longest = 0;
    float longestLength = -1.0f;
    for (size_t i = 0; i < count; ++i) {
        const MapPoint& a = outline[i];
        const MapPoint& b = outline[(i + 1) % count];
        const float l = std::sqrt((b.x - a.x) * (b.x - a.x) + (b.z - a.z) * (b.z - a.z));
        if (l > longestLength) {
            longestLength = l;
            longest = i;
        }
    }
    const MapPoint& from = outline[longest];
    const MapPoint& to = outline[(longest + 1) % count];
    const float angle = detAtan2(to.z - from.z, to.x - from.x);
    const glm::vec2 along(detCos(angle), detSin(angle));
    const glm::vec2 across(-along.y, along.x);

    const float margin = settings.Margin;
    // The half sides of each field grow by half a metre below, which is taken from the extra metre
    // here.
    const std::vector<MapPoint> inner = insetPolygon(outline, margin + 1.0f);
    const RefillExtent whole = refillExtentIn(inner, along, across);
    const float acrossExtent = whole.acrossMax - whole.acrossMin;
    const float alongExtent = whole.alongMax - whole.alongMin;
    // Written so that NaN refuses too.
    if (!(acrossExtent >= kRefillNarrowestFarm) || !(alongExtent >= kRefillNarrowestFarm)) return fields;
    if (!(acrossExtent <= kRefillWidestFarm) || !(alongExtent <= kRefillWidestFarm)) return fields;

    // Counts are held as floats first: settings of zero or NaN must not reach the integer conversion.
    const float rowWidthWanted = (settings.FieldWidth.min + settings.FieldWidth.max) / 2.0f * 1.4f;
    // With widths of 40 to 60 the wanted row is 70 m, so 300 m across gives 4 rows; with a margin
    // of 6 each is (300 - 18) / 4 = 70.5 m wide. Margins that use up the whole extent turn the
    // width negative, and such rows yield no fields.
    const int32_t rows = std::max(1, roundToInt(std::clamp(acrossExtent / rowWidthWanted, 1.0f, kRefillWidestFarm)));
    const float rowWidth = (acrossExtent - float(rows - 1) * margin) / float(rows);
    const float longestColumn = settings.FieldLength.max * 1.6f;
    // Smaller cells are dropped as slivers: minimum sides of 40 and 60 give 16 * 15 = 240 square
    // metres.
    const float smallestArea =
        std::max(9.0f, settings.FieldWidth.min * 0.4f) * std::max(14.0f, settings.FieldLength.min * 0.25f);
    float weightSum = 0.0f;
    // Negative weights count as zero here and in the crop pick below; the two must agree or the
    // pick is skewed.
    for (const FieldTypeDef& type : fieldTypes) weightSum += std::max(0.0f, type.Weight);
    const uint32_t seedTerm = (seed ^ 0xFA12u) * 2048144777u;

    for (int32_t j = 0; j < rows; ++j) {
        const float low = whole.acrossMin + float(j) * (rowWidth + margin);
        const std::vector<MapPoint> strip = clipPolygonSlab(inner, across, low, low + rowWidth);
        if (strip.empty()) continue;
        // Measured again for each strip, since a slanting outline makes rows of different lengths.
        const RefillExtent stripExtent = refillExtentIn(strip, along, across);
        const float stripLength = stripExtent.alongMax - stripExtent.alongMin;
        // Rounded up so that columns stay within the longest length: a 500 m strip with a limit of
        // 320 m gets 2 columns, each 247 m at a margin of 6.
        const float columnsWanted = std::ceil(stripLength / longestColumn);
        const int32_t columns = std::max(1, truncateToInt(std::clamp(columnsWanted, 1.0f, kRefillWidestFarm)));
        const float columnLength = (stripLength - float(columns - 1) * margin) / float(columns);

        for (int32_t c = 0; c < columns; ++c) {
            const float start = stripExtent.alongMin + float(c) * (columnLength + margin);
            const std::vector<MapPoint> cell = clipPolygonSlab(strip, along, start, start + columnLength);
            if (cell.empty() || std::fabs(refillShoelace(cell)) / 2.0f < smallestArea) continue;

            const RefillExtent e = refillExtentIn(cell, along, across);
            const float midAlong = (e.alongMin + e.alongMax) / 2.0f, midAcross = (e.acrossMin + e.acrossMax) / 2.0f;
            FarmlandField field;
            // The middle of the cell's box, turned back from the farm's axes into map x and z.
            field.x = along.x * midAlong + across.x * midAcross;
            field.z = along.y * midAlong + across.y * midAcross;
            field.halfLength = (e.alongMax - e.alongMin) / 2.0f + 0.5f;
            field.halfWidth = (e.acrossMax - e.acrossMin) / 2.0f + 0.5f;
            field.angle = angle;
            if (field.halfLength < field.halfWidth) {
                // A field runs along its longer side.
                std::swap(field.halfLength, field.halfWidth);
                // A quarter turn makes up for the swapped sides, so the box covers the same
                // ground.
                field.angle = angle + 1.5707963f;
            }
            field.shape = cell;

            // The number of fields kept so far is part of the hash, so dropping one cell changes
            // the draws of those after it. The unsigned arithmetic wraps on purpose.
            uint32_t state = refillState(uint32_t(fields.size()) * 374761393u + uint32_t(c) * 668265263u - seedTerm -
                                         uint32_t(j) * 758613327u);
            // Weights 3 and 1 with a draw of 0.8 give 3.2: past the first type's 3 but under 4, so
            // the second is taken. A draw of 1, or weights that are all zero, never gets below the
            // running sum and leaves the last type.
            const float pick = refillDraw(state) * weightSum;
            size_t crop = fieldTypes.size() - 1;
            float running = 0.0f;
            for (size_t t = 0; t < fieldTypes.size(); ++t) {
                running += std::max(0.0f, fieldTypes[t].Weight);
                if (pick - running < 0.0f) {
                    crop = t;
                    break;
                }
            }
            field.crop = uint8_t(crop);
            field.variation = uint8_t(refillDraw(state) * 255.0f);
            fields.push_back(std::move(field));
        }
    }
    return fields;
}

}  // namespace bkn
