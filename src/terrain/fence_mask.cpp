// Chain-link fences drawn onto the navigation cells, and the point sampling of
// an oriented rectangle.

#include "terrain/fence_mask.h"

#include "base/det_math.h"

#include "defs/map_def.h"
#include "terrain/nav_grid.h"

#include <algorithm>
#include <cmath>

namespace bkn {

namespace {

constexpr double kStretchLength  = 3.0;
constexpr float  kMinFenceHeight = 1.0f;
// Beyond this many stretches on one segment the stretch numbers are past any skip list.
constexpr double kMaxCountedStretches = 2147483647.0;
// Larger than any map side: a rectangle beyond it is not a building.
constexpr float kMaxRectSide = 16000.0f;
constexpr float kMinRectStep = 0.01f;

struct DPoint {
    double x, z;
};

// Cuts the segment a + t (b - a), t in [0, 1], to the box; false when nothing is left.
bool clipToBox(DPoint a, DPoint b, double maxX, double maxZ, double& t0, double& t1) {
    t0 = 0.0;
    t1 = 1.0;
    const double d[2]  = {b.x - a.x, b.z - a.z};
    const double lo[2] = {0.0 - a.x, 0.0 - a.z};
    const double hi[2] = {maxX - a.x, maxZ - a.z};
    for (int axis = 0; axis < 2; ++axis) {
        if (d[axis] == 0.0) {
            if (lo[axis] > 0.0 || hi[axis] < 0.0) return false;
            continue;
        }
        double enter = lo[axis] / d[axis], leave = hi[axis] / d[axis];
        if (enter > leave) std::swap(enter, leave);
        t0 = std::max(t0, enter);
        t1 = std::min(t1, leave);
        if (t0 > t1) return false;
    }
    return true;
}

// Sets the cells along a -> b every quarter cell, adding the side cell of every
// diagonal step so that the line stays 4-connected.
void drawLine(std::vector<uint8_t>& mask, const NavGrid& grid, DPoint a, DPoint b) {
    const double cell    = grid.cellSize;
    const double length  = std::sqrt((b.x - a.x) * (b.x - a.x) + (b.z - a.z) * (b.z - a.z));
    const int64_t steps  = std::max<int64_t>(1, static_cast<int64_t>(std::ceil(length / (cell * 0.25))));
    const auto    cellOf = [&grid, cell](double v, int32_t count) {
        const double f = std::floor(v / cell);
        return f <= 0.0 ? 0 : (f >= count - 1 ? count - 1 : static_cast<int32_t>(f));
    };
    int32_t prevCol = -1, prevRow = -1;
    for (int64_t i = 0; i <= steps; ++i) {
        const double  t   = static_cast<double>(i) / static_cast<double>(steps);
        const int32_t col = cellOf(a.x + (b.x - a.x) * t, grid.width);
        const int32_t row = cellOf(a.z + (b.z - a.z) * t, grid.depth);
        mask[static_cast<size_t>(row) * grid.width + col] = 1;
        if (prevCol >= 0 && col != prevCol && row != prevRow) mask[static_cast<size_t>(prevRow) * grid.width + col] = 1;
        prevCol = col;
        prevRow = row;
    }
}

}  // namespace

std::vector<uint8_t> buildFenceMask(const std::vector<MapBoundary>& boundaries, const NavGrid& grid) {
    std::vector<uint8_t> mask;
    if (grid.width <= 0 || grid.depth <= 0 || !(grid.cellSize > 0.0f)) return mask;
    const double maxX = static_cast<double>(grid.width) * grid.cellSize;
    const double maxZ = static_cast<double>(grid.depth) * grid.cellSize;

    for (const MapBoundary& boundary : boundaries) {
        if (boundary.kind != BoundaryKind::ChainLink || !(boundary.height >= kMinFenceHeight) ||
            boundary.points.size() < 2)
            continue;
        if (mask.empty()) mask.assign(static_cast<size_t>(grid.width) * grid.depth, 0);

        double stretchBase = 0.0;  // number of the segment's first stretch along the whole line
        for (size_t p = 0; p + 1 < boundary.points.size(); ++p) {
            const DPoint a{boundary.points[p].x, boundary.points[p].z};
            const DPoint b{boundary.points[p + 1].x, boundary.points[p + 1].z};
            if (!std::isfinite(a.x) || !std::isfinite(a.z) || !std::isfinite(b.x) || !std::isfinite(b.z)) continue;
            const double length    = std::sqrt((b.x - a.x) * (b.x - a.x) + (b.z - a.z) * (b.z - a.z));
            const double stretches = std::max(1.0, std::round(length / kStretchLength));
            const double base      = stretchBase;
            stretchBase += stretches;

            // Only the part over the map is sampled: a point far off the map must not
            // make the walk any longer than the map itself.
            double t0 = 0.0, t1 = 1.0;
            if (!clipToBox(a, b, maxX, maxZ, t0, t1)) continue;
            const auto at = [&a, &b](double t) { return DPoint{a.x + (b.x - a.x) * t, a.z + (b.z - a.z) * t}; };
            if (base + stretches > kMaxCountedStretches) {
                drawLine(mask, grid, at(t0), at(t1));
                continue;
            }
            const double first = std::min(stretches - 1.0, std::floor(t0 * stretches));
            const double last  = std::min(stretches - 1.0, std::floor(t1 * stretches));
            for (double k = first; k <= last; k += 1.0) {
                const double index = base + k;
                if (index < static_cast<double>(boundary.skip.size()) && boundary.skip[static_cast<size_t>(index)])
                    continue;
                const double ta = std::max(t0, k / stretches);
                const double tb = std::min(t1, (k + 1.0) / stretches);
                if (ta > tb) continue;
                drawLine(mask, grid, at(ta), at(tb));
            }
        }
    }
    return mask;
}

std::vector<glm::vec2> sampleOrientedRect(glm::vec2 centre, float width, float depth, float yaw) {
    std::vector<glm::vec2> points;
    if (!(width > 0.0f) || !(depth > 0.0f) || !(width <= kMaxRectSide) || !(depth <= kMaxRectSide) ||
        !std::isfinite(centre.x) || !std::isfinite(centre.y) || !std::isfinite(yaw))
        return points;
    const float c     = detCos(yaw), s = detSin(yaw);
    // A step under 1 cm against the 0.01 m end tolerance would make millions of points.
    const float stepH = std::max(std::min(width * 0.5f, 1.0f), kMinRectStep);
    const float stepU = std::max(std::min(depth * 0.5f, 1.0f), kMinRectStep);
    for (float h = -width * 0.5f; h <= width * 0.5f + 0.01f; h += stepH)
        for (float u = -depth * 0.5f; u <= depth * 0.5f + 0.01f; u += stepU)
            points.push_back({centre.x + c * h - s * u, centre.y - s * h - c * u});
    return points;
}

}  // namespace bkn
