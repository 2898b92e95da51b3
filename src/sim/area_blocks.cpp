// The infantry block mask of the standing chain-link fences, redrawn only when
// the fences or the navigation grid changed since the last refresh.

#include "sim/match_world.h"

#include "terrain/fence_mask.h"

#include <cmath>

namespace bkn {

namespace {

// A point that is not a number equals itself here, so that it forces no redraw.
bool sameCoordinate(float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); }

bool sameFence(const MapBoundary& a, const MapBoundary& b) {
    if (a.kind != b.kind || !sameCoordinate(a.height, b.height) || a.skip != b.skip ||
        a.points.size() != b.points.size())
        return false;
    for (size_t i = 0; i < a.points.size(); ++i)
        if (!sameCoordinate(a.points[i].x, b.points[i].x) || !sameCoordinate(a.points[i].z, b.points[i].z))
            return false;
    return true;
}

// The blocking fences of the list equal the kept copy, in order.
bool sameBlockingFences(const std::vector<MapBoundary>& boundaries, const std::vector<MapBoundary>& kept) {
    size_t next = 0;
    for (const MapBoundary& b : boundaries) {
        if (!isBlockingFence(b)) continue;
        if (next == kept.size() || !sameFence(b, kept[next])) return false;
        ++next;
    }
    return next == kept.size();
}

}  // namespace

void MatchWorld::refreshAreaBlocks() {
    // Compared in place: the editor calls this every frame, and nothing is copied unless it changed.
    if (static_cast<uint32_t>(navGrid.buildCount) == blockBoundariesStamp &&
        sameBlockingFences(boundaries, blockBoundaries))
        return;
    blockBoundaries.clear();
    for (const MapBoundary& b : boundaries)
        if (isBlockingFence(b)) blockBoundaries.push_back(b);
    blockBoundariesStamp = static_cast<uint32_t>(navGrid.buildCount);
    if (navGrid.width <= 0) return;
    navGrid.setDynamicBlocks(buildFenceMask(blockBoundaries, navGrid));
}

}  // namespace bkn
