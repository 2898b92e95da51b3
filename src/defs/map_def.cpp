/*
 * Measures and compares the parts of a map on the x/z plane. A MapField holds both an outline and
 * a turned box around it, and two methods keep them in step: setBox carries the outline along to a
 * new box, while fitToCorners works the box out from the outline. The equality methods compare
 * value by value, with the corners of an area matched after rounding.
 */
#include "defs/map_def.h"

#include <algorithm>
#include <cmath>

namespace bkn {

std::pair<float, float> MapDef::extent() const {
    const float width = static_cast<float>(widthCells) * 2.0f;
    // A cell is 2 units wide, and a depth of 0 or less means a square map: 100 by 0 cells gives
    // 200 by 200.
    const float depth = depthCells > 0 ? static_cast<float>(depthCells) * 2.0f : width;
    return {width, depth};
}

bool RoadPath::isRail() const {
    return kind == RoadKind::Rail || kind == RoadKind::RailDouble || kind == RoadKind::RailElectric;
}

bool RoadPath::allowsLanes() const {
    return kind == RoadKind::OneWay || kind == RoadKind::Dual || kind == RoadKind::Roundabout;
}

bool RoadPath::isLoop() const { return isClosedPolyline(points); }

float RoadPath::length() const {
    float total = 0.0f;
    // Fewer than two points give 0. No stretch is added from the last point back to the first, so
    // a loop must contain its closing point to be measured whole.
    for (size_t i = 1; i < points.size(); ++i)
        total += std::sqrt((points[i].x - points[i - 1].x) * (points[i].x - points[i - 1].x) +
                           (points[i].z - points[i - 1].z) * (points[i].z - points[i - 1].z));
    return total;
}

void MapField::setBox(const MapPoint centre, const float newHalfLength, const float newHalfWidth,
                      const float newAngle) {
    // A field shrunk to nothing still has a box to stretch from.
    constexpr float kSmallestHalf = 0.01f;
    const float scaleU = newHalfLength / std::max(kSmallestHalf, halfLength);
    const float scaleV = newHalfWidth / std::max(kSmallestHalf, halfWidth);
    const float c0 = std::cos(angle), s0 = std::sin(angle);
    const float c1 = std::cos(newAngle), s1 = std::sin(newAngle);
    // Each corner is turned into the old box's axes, scaled and turned out along the new ones:
    // with halfLength going from 10 to 15, a corner at u = 4 moves to 6. This needs the old centre
    // and angle, so the fields are overwritten after the loop.
    for (MapPoint& p : shape) {
        const float dx = p.x - x, dz = p.z - z;
        const float u = (dx * c0 + dz * s0) * scaleU;
        const float v = (-dx * s0 + dz * c0) * scaleV;
        p = {centre.x + u * c1 - v * s1, centre.z + u * s1 + v * c1};
    }
    x = centre.x;
    z = centre.z;
    halfLength = newHalfLength;
    halfWidth = newHalfWidth;
    angle = newAngle;
}

void MapField::fitToCorners() {
    if (shape.size() < 3) return;
    // A sliver of an outline still leaves a field that can be picked and drawn.
    constexpr float kSmallestHalf = 1.0f;
    const float c = std::cos(angle), s = std::sin(angle);
    float minU = 1e30f, maxU = -1e30f, minV = 1e30f, maxV = -1e30f;
    for (const MapPoint& p : shape) {
        const float u = p.x * c + p.z * s;
        const float v = -p.x * s + p.z * c;
        minU = std::min(minU, u);
        maxU = std::max(maxU, u);
        minV = std::min(minV, v);
        maxV = std::max(maxV, v);
    }
    // The extremes were measured from the map origin along the field's axes, so their midpoint has
    // to be turned back to give x and z. The angle itself is kept.
    const float cu = (maxU + minU) * 0.5f, cv = (maxV + minV) * 0.5f;
    x = cu * c - cv * s;
    z = cu * s + cv * c;
    halfLength = std::max(kSmallestHalf, (maxU - minU) * 0.5f);
    halfWidth = std::max(kSmallestHalf, (maxV - minV) * 0.5f);
}

bool MapLot::equals(const MapLot& o) const {
    return x == o.x && z == o.z && garden == o.garden && front == o.front && right == o.right && back == o.back &&
           left == o.left && parking == o.parking && props == o.props && without == o.without;
}

namespace {

// Equal as the map file keeps them: to the centimetre.
bool sameToTheCentimetre(float a, float b) {
    // This compares rounded values and is no tolerance: 1.226 and 1.234 both round to 123 and
    // match, while 1.234 and 1.236 do not.
    return a == b || std::nearbyint(double(a) * 100.0) == std::nearbyint(double(b) * 100.0);
}

}  // namespace

bool MapArea::equals(const MapArea& o) const {
    if (kind != o.kind || points.size() != o.points.size() || edges != o.edges || gate != o.gate ||
        gateWidth != o.gateWidth || props != o.props || without != o.without)
        return false;
    // Corners are compared in order, so the same outline started from another corner counts as
    // different.
    for (size_t i = 0; i < points.size(); ++i)
        if (!sameToTheCentimetre(points[i].x, o.points[i].x) || !sameToTheCentimetre(points[i].z, o.points[i].z))
            return false;
    return true;
}

}  // namespace bkn
