#include "world/polygon.h"

#include <algorithm>
#include <cmath>

namespace bkn {

namespace {

// Whether the edge from a to b crosses the ray from p towards +x. A vertex at
// p's height counts as below it.
bool edgeCrosses(MapPoint a, MapPoint b, MapPoint p) {
    if ((b.z > p.z) == (a.z > p.z)) return false;
    return p.x < b.x + (a.x - b.x) * (p.z - b.z) / (a.z - b.z);
}

}  // namespace

bool Polygon::contains(MapPoint p) const {
    const size_t n = points.size();
    if (n < 3) return false;
    bool inside = false;
    for (size_t k = 0; k < n; ++k)
        if (edgeCrosses(points[(k + n - 1) % n], points[k], p)) inside = !inside;
    return inside;
}

float polygonSignedDistance(const std::vector<MapPoint>& points, MapPoint p) {
    const size_t n = points.size();
    float best = 1e30f;
    bool inside = false;
    for (size_t k = 0; k < n; ++k) {
        const MapPoint a = points[(k + n - 1) % n], b = points[k];
        if (edgeCrosses(a, b, p)) inside = !inside;
        const float ex = b.x - a.x, ez = b.z - a.z;
        // The floor keeps a one-point edge from dividing by zero.
        const float t = std::clamp(((p.x - a.x) * ex + (p.z - a.z) * ez) / std::max(0.000001f, ex * ex + ez * ez),
                                   0.0f, 1.0f);
        const float dx = a.x + t * ex - p.x, dz = a.z + t * ez - p.z;
        best = std::min(best, std::sqrt(dx * dx + dz * dz));
    }
    return inside ? -best : best;
}

float polygonArea(const std::vector<MapPoint>& points) {
    double twice = 0.0;  // shoelace sum
    for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++)
        twice += static_cast<double>(points[j].x) * points[i].z - static_cast<double>(points[i].x) * points[j].z;
    return static_cast<float>(std::abs(twice) * 0.5);
}

}  // namespace bkn
