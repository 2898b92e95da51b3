// Road measures: widths by kind and lanes, arc lengths, the roundabout ring,
// distances to a road, a span's deck height and the road line's searches.
//
// Index of this file:
// [SECTION] Widths and lanes
// [SECTION] Lengths, rings and distances
// [SECTION] Span heights
// [SECTION] Road lines

#include "defs/road_geometry.h"

#include "base/det_math.h"
#include "base/numbers.h"
#include "base/polyline.h"

#include <algorithm>
#include <cmath>

namespace bkn {

namespace {

// Width of one lane, and the kerbs that a lanes width adds, metres.
constexpr float kLaneWidth  = 3.4f;
// Both sides together: kerbHalfWidth takes half of it, 0.4 m, off again, which leaves 1.7 m per
// lane on a OneWay road.
constexpr float kLaneKerbs  = 0.8f;
// Step of the resampling that distance tests measure on, metres.
constexpr float kDistanceStep = 4.0f;

// Eases 0..1 onto 0..1 with no slope at either end; u isn't clamped here, so the caller must do
// it.
float smoothstep(float u) { return (3.0f - 2.0f * u) * u * u; }

float distanceBetween(MapPoint a, MapPoint b) {
    const float dx = b.x - a.x;
    const float dz = b.z - a.z;
    return std::sqrt(dx * dx + dz * dz);
}

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] Widths and lanes
// ---------------------------------------------------------------------------

int32_t RoadPath::laneCount() const {
    // Zero or a negative count means the kind's own: two for Dual, one for the others. A larger
    // count such as 5 ends as 3.
    const int32_t stored = lanes >= 1 ? lanes : (kind == RoadKind::Dual ? 2 : 1);
    return std::clamp(stored, 1, 3);
}

float RoadPath::lanesWidth() const { return static_cast<float>(laneCount()) * kLaneWidth + kLaneKerbs; }

float RoadPath::halfWidth() const {
    switch (kind) {
        case RoadKind::Country:      return 3.4f;
        case RoadKind::Track:        return 1.9f;
        case RoadKind::Rail:         return 2.4f;
        case RoadKind::RailDouble:   return 4.4f;
        case RoadKind::RailElectric: return 4.4f;
        case RoadKind::Street:       return 6.0f;
        case RoadKind::OneWay:       return lanesWidth() * 0.5f;
        // Lanes count per direction, so half of a dual road holds one whole lanesWidth plus 1 m:
        // 7.6 + 1 = 8.6 m with two lanes.
        case RoadKind::Dual:         return lanesWidth() + 1.0f;
        case RoadKind::Roundabout:   return lanesWidth() * 0.5f;
    }
    return 3.4f;  // a kind this program does not know measures like a country road
}

float RoadPath::kerbHalfWidth() const {
    // The lane roads keep 0.4 m of their width outside the kerb line.
    switch (kind) {
        case RoadKind::Track:      return 1.9f;
        case RoadKind::Street:     return 3.7f;
        case RoadKind::OneWay:     return lanesWidth() * 0.5f - 0.4f;
        case RoadKind::Roundabout: return lanesWidth() * 0.5f - 0.4f;
        case RoadKind::Dual:       return halfWidth() - 0.4f;
        default:                   break;
    }
    return 3.3f;
}

// ---------------------------------------------------------------------------
// [SECTION] Lengths, rings and distances
// ---------------------------------------------------------------------------

std::vector<float> cumulativeLengths(const std::vector<MapPoint>& points) {
    // Entry i is the distance from the first point to point i, so the result is as long as points:
    // (0,0), (3,4), (3,10) give 0, 5, 11.
    std::vector<float> lengths(points.size(), 0.0f);
    if (points.size() < 2) return lengths;
    for (size_t i = 1; i < points.size(); ++i) lengths[i] = lengths[i - 1] + distanceBetween(points[i - 1], points[i]);
    return lengths;
}

float roadLength(const RoadPath& road) {
    const std::vector<float> lengths = cumulativeLengths(resamplePolyline(road.points, kRoadSampleStep));
    return lengths.empty() ? 0.0f : lengths.back();
}

std::vector<MapPoint> ringPolyline(MapPoint centre, MapPoint rim) {
    // The rim point sets only the radius, held to 8..45 m; its direction is ignored and the ring
    // starts on the +x side of the centre.
    const float   r = std::clamp(distanceBetween(centre, rim), 8.0f, 45.0f);
    // The side count grows with the radius: 22 m gives 17.6, cut to 17, while 8 m is raised to 12
    // and 45 m lowered to 32.
    const int32_t n = std::clamp(truncateToInt(r * 0.8f), 12, 32);
    std::vector<MapPoint> ring;
    ring.reserve(static_cast<size_t>(n) + 1);
    for (int32_t k = 0; k < n; ++k) {
        const float a = 2.0f * kPi * static_cast<float>(k) / static_cast<float>(n);
        ring.push_back({centre.x + r * detCos(a), centre.z + r * detSin(a)});
    }
    // Repeating the first point, rather than computing the angle of a full turn, closes the ring
    // without a rounding gap.
    ring.push_back(ring.front());
    return ring;
}

float RoadPath::distanceTo(MapPoint point) const {
    const std::vector<MapPoint> samples = resamplePolyline(points, kDistanceStep);
    if (samples.empty()) return 1e30f;
    if (samples.size() == 1) return distanceBetween(samples[0], point);
    float best = 1e30f;
    for (size_t i = 0; i + 1 < samples.size(); ++i) {
        const MapPoint a = samples[i];
        const MapPoint b = samples[i + 1];
        const float    ex = b.x - a.x, ez = b.z - a.z;
        // Projects the point onto the segment and holds it between the ends. From (0,0) to (4,0),
        // the point (6,3) gives t = 1.5, held to 1. The floor under the squared length keeps
        // coinciding samples from dividing by zero.
        const float    t = std::clamp(((point.x - a.x) * ex + (point.z - a.z) * ez) / std::max(0.0001f, ex * ex + ez * ez),
                                      0.0f, 1.0f);
        best = std::min(best, distanceBetween({a.x + t * ex, a.z + t * ez}, point));
    }
    return best;
}

// ---------------------------------------------------------------------------
// [SECTION] Span heights
// ---------------------------------------------------------------------------

float SpanProfile::heightAt(float d) const {
    const float length = std::max(0.01f, to - from);
    // Clamping e gives positions before or past the span the height of the nearer end.
    const float e      = std::clamp((d - from) / length, 0.0f, 1.0f);
    // Bows up by 1.5 % of the length at mid-span, never more than 1.2 m.
    const float arch   = level ? 0.0f : detSin(kPi * e) * std::min(0.015f * length, 1.2f);
    // Rises from both ends by the distance to the nearer one, and stays at the full boatRaise
    // where both are at least boatRaiseLength away.
    const float ramp   = boatRaiseLength > 0.0f
                             ? smoothstep(std::clamp(std::min(to - d, d - from) / boatRaiseLength, 0.0f, 1.0f)) * boatRaise
                             : 0.0f;
    // The higher of the two rises counts, not their sum. A 40 m span with decks at 5 and 7 m, a
    // boatRaise of 2 m and a boatRaiseLength of 10 m stands at 6 + max(2, 0.6) = 8 m in the
    // middle.
    return (1.0f - e) * deckFrom + e * deckTo + std::max(ramp, arch);
}

// ---------------------------------------------------------------------------
// [SECTION] Road lines
// ---------------------------------------------------------------------------

RoadLine makeRoadLine(const RoadPath& road, float step, bool closed) {
    RoadLine line;
    // Points and lengths share their indices, which nearestPoint and pointAt rely on, so replace
    // them together. No closing segment is added for a closed line.
    line.points  = resamplePolyline(road.points, step);
    line.lengths = cumulativeLengths(line.points);
    line.closed  = closed;
    return line;
}

RoadLineHit RoadLine::nearestPoint(MapPoint point) const {
    RoadLineHit hit;
    if (points.size() < 2) return hit;
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        const MapPoint a = points[i];
        const MapPoint b = points[i + 1];
        const float    ex = b.x - a.x, ez = b.z - a.z;
        const float    t = std::clamp(((point.x - a.x) * ex + (point.z - a.z) * ez) / std::max(0.000001f, ex * ex + ez * ez),
                                      0.0f, 1.0f);
        const MapPoint q{a.x + t * ex, a.z + t * ez};
        const float    d = distanceBetween(q, point);
        // The strict comparison lets the earlier segment win an exact tie.
        if (d < hit.distance) {
            hit.distance = d;
            // Interpolates between the lengths at the segment's ends: 8 and 12 m with t = 0.25
            // give 9 m.
            hit.arc      = lengths[i] + t * (lengths[i + 1] - lengths[i]);
            hit.point    = q;
        }
    }
    return hit;
}

float RoadLine::length() const { return lengths.empty() ? 0.0f : lengths.back(); }

MapPoint RoadLine::pointAt(float arc) const {
    if (points.empty()) return {};
    if (points.size() == 1) return points[0];
    const float total = length();
    // fmod keeps the sign of arc, so the total is added before the second one: on a 100 m loop,
    // -30 becomes 70 and 250 becomes 50. A zero total would give NaN, hence the test.
    if (closed && total > 0.0f) arc = std::fmod(total + std::fmod(arc, total), total);
    arc = std::clamp(arc, 0.0f, total);
    // Walks to the segment that holds arc and stops at the last one, so that i + 1 stays a valid
    // index.
    size_t i = 0;
    while (i + 2 < points.size() && lengths[i + 1] < arc) ++i;
    const float u = std::clamp((arc - lengths[i]) / std::max(0.0001f, lengths[i + 1] - lengths[i]), 0.0f, 1.0f);
    return {points[i].x + u * (points[i + 1].x - points[i].x), points[i].z + u * (points[i + 1].z - points[i].z)};
}

}  // namespace bkn
