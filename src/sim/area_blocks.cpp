// The infantry block mask of the standing chain-link fences, redrawn only when
// the fences or the navigation grid changed since the last refresh.

#include "sim/match_world.h"

#include "terrain/fence_mask.h"

namespace bkn {

namespace {

// Lower fences are stepped over.
constexpr float kMinBlockingHeight = 1.0f;

bool blocksInfantry(const MapBoundary& b) {
    return b.kind == BoundaryKind::ChainLink && b.height >= kMinBlockingHeight && b.points.size() >= 2;
}

bool sameFence(const MapBoundary& a, const MapBoundary& b) {
    if (a.kind != b.kind || a.height != b.height || a.skip != b.skip || a.points.size() != b.points.size())
        return false;
    for (size_t i = 0; i < a.points.size(); ++i)
        if (a.points[i].x != b.points[i].x || a.points[i].z != b.points[i].z) return false;
    return true;
}

}  // namespace

void MatchWorld::refreshAreaBlocks() {
    std::vector<MapBoundary> fences;
    for (const MapBoundary& b : boundaries)
        if (blocksInfantry(b)) fences.push_back(b);
    const bool unchanged = fences.size() == blockBoundaries.size() &&
                           std::equal(fences.begin(), fences.end(), blockBoundaries.begin(), sameFence) &&
                           static_cast<uint32_t>(navGrid.buildCount) == blockBoundariesStamp;
    if (unchanged) return;
    blockBoundaries      = std::move(fences);
    blockBoundariesStamp = static_cast<uint32_t>(navGrid.buildCount);
    if (navGrid.width <= 0) return;
    navGrid.setDynamicBlocks(buildFenceMask(blockBoundaries, navGrid));
}

}  // namespace bkn
