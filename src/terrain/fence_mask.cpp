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

constexpr float kMinFenceHeight = 1.0f;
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

// Sets the cells of 1 + trunc(4 length / cell) steps along a -> b, adding the side
// cell of every diagonal step so that the line stays 4-connected. The ends lie on
// the map, so the count stays within a few per cell of its side.
void drawLine(std::vector<uint8_t>& mask, const NavGrid& grid, DPoint a, DPoint b) {
    const double cell    = grid.cellSize;
    const double length  = std::sqrt((b.x - a.x) * (b.x - a.x) + (b.z - a.z) * (b.z - a.z));
    const int64_t steps  = 1 + static_cast<int64_t>(4.0 * length / cell);
    const auto    cellOf = [cell](double v, int32_t count) {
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

bool isBlockingFence(const MapBoundary& boundary) {
    return boundary.kind == BoundaryKind::ChainLink && boundary.height >= kMinFenceHeight &&
           boundary.points.size() >= 2;
}

double fencePanelCount(const MapPoint& a, const MapPoint& b) {
    const double dx = static_cast<double>(b.x) - a.x, dz = static_cast<double>(b.z) - a.z;
    const double length = std::sqrt(dx * dx + dz * dz);
    if (!std::isfinite(length)) return 0.0;
    return std::max(1.0, std::ceil(length / kFencePanelLength));
}

bool fencePanelBroken(const MapBoundary& boundary, double index) {
    return index >= 0.0 && index < kMaxFencePanels && index < static_cast<double>(boundary.skip.size()) &&
           boundary.skip[static_cast<size_t>(index)] != 0;
}

std::vector<uint8_t> buildFenceMask(const std::vector<MapBoundary>& boundaries, const NavGrid& grid) {
    std::vector<uint8_t> mask;
    if (grid.width <= 0 || grid.depth <= 0 || !(grid.cellSize > 0.0f)) return mask;
    const double maxX = static_cast<double>(grid.width) * grid.cellSize;
    const double maxZ = static_cast<double>(grid.depth) * grid.cellSize;

    for (const MapBoundary& boundary : boundaries) {
        if (!isBlockingFence(boundary)) continue;
        if (mask.empty()) mask.assign(static_cast<size_t>(grid.width) * grid.depth, 0);

        double panelBase = 0.0;  // number of the segment's first panel along the whole line
        for (size_t p = 0; p + 1 < boundary.points.size(); ++p) {
            const double panels = fencePanelCount(boundary.points[p], boundary.points[p + 1]);
            if (panels == 0.0) continue;  // an end that is not a number: nothing to draw or number
            const double base = panelBase;
            panelBase += panels;

            // Only the part over the map is sampled: a point far off the map must not
            // make the walk any longer than the map itself.
            const DPoint a{boundary.points[p].x, boundary.points[p].z};
            const DPoint b{boundary.points[p + 1].x, boundary.points[p + 1].z};
            double       t0 = 0.0, t1 = 1.0;
            if (!clipToBox(a, b, maxX, maxZ, t0, t1)) continue;
            const auto at = [&a, &b](double t) { return DPoint{a.x + (b.x - a.x) * t, a.z + (b.z - a.z) * t}; };

            // Panels past the numbered limit always stand: they are drawn as one line.
            const double numbered = std::clamp(kMaxFencePanels - base, 0.0, panels);
            const double first    = std::min(panels - 1.0, std::floor(t0 * panels));
            const double last     = std::min(panels - 1.0, std::floor(t1 * panels));
            for (double k = first; k <= std::min(last, numbered - 1.0); k += 1.0) {
                if (fencePanelBroken(boundary, base + k)) continue;
                const double ta = std::max(t0, k / panels);
                const double tb = std::min(t1, (k + 1.0) / panels);
                if (ta > tb) continue;
                drawLine(mask, grid, at(ta), at(tb));
            }
            if (last >= numbered) drawLine(mask, grid, at(std::max(t0, numbered / panels)), at(t1));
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
