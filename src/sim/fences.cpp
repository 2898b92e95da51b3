// Vehicles flatten the chain-link fence panels they drive into.

#include "sim/match_world.h"

#include "data/unit_def.h"
#include "terrain/fence_mask.h"

#include <algorithm>
#include <cmath>

namespace bkn {

namespace {

// A vehicle breaks the panels this far beyond its half width, metres.
constexpr double kFenceReachBeyondHalfWidth = 2.5;
// Shorter panels are measured as if this long, so that the projection never divides by 0.
constexpr double kFenceShortestPanel = 0.001;

struct FencePoint {
    double x, z;
};

FencePoint fenceLerp(FencePoint a, FencePoint b, double t) { return {a.x + (b.x - a.x) * t, a.z + (b.z - a.z) * t}; }

// Ground distance from p to the segment a -> b, the projection clamped to its ends.
double fencePanelDistance(FencePoint p, FencePoint a, FencePoint b) {
    const double dx = b.x - a.x, dz = b.z - a.z;
    const double length = std::max(std::sqrt(dx * dx + dz * dz), kFenceShortestPanel);
    const double t      = std::clamp(((p.x - a.x) * dx + (p.z - a.z) * dz) / (length * length), 0.0, 1.0);
    const FencePoint c  = fenceLerp(a, b, t);
    return std::sqrt((p.x - c.x) * (p.x - c.x) + (p.z - c.z) * (p.z - c.z));
}

// The panels of a segment of `panels` panels that may lie within reach of p,
// found from the chord of the reach circle on the segment's line (one panel
// more at each end against rounding); false when none can. Only these are
// measured, so that a segment of millions of panels costs no more than a short one.
bool fencePanelsNear(FencePoint p, FencePoint a, FencePoint b, double panels, double reach, double& first,
                     double& last) {
    const double dx = b.x - a.x, dz = b.z - a.z;
    const double lengthSq = dx * dx + dz * dz;
    first = 0.0;
    last  = panels - 1.0;
    if (lengthSq < kFenceShortestPanel * kFenceShortestPanel) return true;
    const double along = ((p.x - a.x) * dx + (p.z - a.z) * dz) / lengthSq;  // projection, in segment lengths
    const FencePoint c = fenceLerp(a, b, along);
    const double across = std::sqrt((p.x - c.x) * (p.x - c.x) + (p.z - c.z) * (p.z - c.z));
    if (!(across <= reach)) return false;
    const double half = std::sqrt(reach * reach - across * across) / std::sqrt(lengthSq);
    first = std::max(first, std::floor((along - half) * panels) - 1.0);
    last  = std::min(last, std::floor((along + half) * panels) + 1.0);
    return first <= last;
}

// Flattens the fence's standing panels within reach of p; true when any broke.
bool breakFencePanels(MapBoundary& fence, FencePoint p, double reach) {
    bool   broke     = false;
    double panelBase = 0.0;  // number of the segment's first panel along the whole line
    for (size_t i = 0; i + 1 < fence.points.size() && panelBase < kMaxFencePanels; ++i) {
        const double panels = fencePanelCount(fence.points[i], fence.points[i + 1]);
        if (panels == 0.0) continue;  // an end that is not a number: no panels
        const double base = panelBase;
        panelBase += panels;

        const FencePoint a{fence.points[i].x, fence.points[i].z};
        const FencePoint b{fence.points[i + 1].x, fence.points[i + 1].z};
        double           first = 0.0, last = 0.0;
        if (!fencePanelsNear(p, a, b, panels, reach, first, last)) continue;
        last = std::min(last, kMaxFencePanels - base - 1.0);  // numbered panels only
        for (double k = first; k <= last; k += 1.0) {
            const double index = base + k;
            if (fencePanelBroken(fence, index)) continue;
            if (!(fencePanelDistance(p, fenceLerp(a, b, k / panels), fenceLerp(a, b, (k + 1.0) / panels)) <= reach))
                continue;
            const size_t at = static_cast<size_t>(index);
            if (fence.skip.size() <= at) fence.skip.resize(at + 1, 0);
            fence.skip[at] = 1;
            broke          = true;
        }
    }
    return broke;
}

}  // namespace

void MatchWorld::flattenFences() {
    const size_t cells = static_cast<size_t>(std::max(navGrid.width, 0)) * static_cast<size_t>(std::max(navGrid.depth, 0));
    if (!navGrid.class4Enabled || cells == 0 || navGrid.dynamicMask.size() != cells) return;
    const double sideX = static_cast<double>(navGrid.width) * navGrid.cellSize;
    const double sideZ = static_cast<double>(navGrid.depth) * navGrid.cellSize;

    bool anyBroke = false;
    registry.view<Unit, Transform>().each([&](Entity, const Unit& unit, const Transform& t) {
        const UnitDef* def = unit.def;
        if (def == nullptr || def->Air || def->Naval || def->Infantry) return;
        // Off the map (or not a number) is on no cell at all.
        if (!(t.x >= 0.0f && t.x < sideX && t.z >= 0.0f && t.z < sideZ)) return;
        const NavCell cell = navGrid.cellOf({t.x, t.z});
        if (navGrid.dynamicMask[static_cast<size_t>(cell.row) * navGrid.width + cell.col] == 0) return;
        const double reach = static_cast<double>(def->Width) * 0.5 + kFenceReachBeyondHalfWidth;
        if (!(reach >= 0.0)) return;
        for (size_t i = 0; i < boundaries.size(); ++i) {
            if (!isBlockingFence(boundaries[i]) || !breakFencePanels(boundaries[i], {t.x, t.z}, reach)) continue;
            anyBroke = true;
            MatchEvent event;
            event.kind     = EventFenceFlattened;
            event.position = {t.x, t.y, t.z};
            event.index    = static_cast<int32_t>(i);
            event.value    = -1;
            events.push_back(event);
        }
    });
    if (anyBroke) refreshAreaBlocks();
}

}  // namespace bkn
