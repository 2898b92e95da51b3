// Taking a road's mark off the ground: its track paint along it and a little beyond.

#include "terrain/terrain.h"

#include <algorithm>
#include <vector>

#include "base/numbers.h"
#include "base/polyline.h"

namespace bkn {

namespace {

// The road paint fades out this far beyond the half width.
constexpr float kTrackReach = 2.0f;
constexpr float kTrackStep  = 2.0f;
constexpr int32_t kTrackChannel = 0;

}  // namespace

void Terrain::clearRoadTrack(const RoadPath& road) {
    const float r = road.halfWidth() + kTrackReach;
    const float c = cellSize;
    // Unpainted ground has no track to take off.
    if (!(c > 0.0f) || paintLayers[0].size() != static_cast<size_t>(vertexCount())) return;
    for (const MapPoint& p : resamplePolyline(road.points, kTrackStep)) {
        // Vertices off the map would be left alone anyway: the loops keep to the grid.
        const int32_t c0 = std::max(0, truncateHeld((p.x - r) / c));
        const int32_t c1 = std::min(width, truncateHeld((p.x + r) / c) + 1);
        const int32_t r0 = std::max(0, truncateHeld((p.z - r) / c));
        const int32_t r1 = std::min(depth, truncateHeld((p.z + r) / c) + 1);
        for (int32_t row = r0; row <= r1; ++row)
            for (int32_t col = c0; col <= c1; ++col) {
                const float dx = static_cast<float>(col) * c - p.x, dz = static_cast<float>(row) * c - p.z;
                if (dx * dx + dz * dz < r * r) setPaint(col, row, kTrackChannel, 0);
            }
    }
}

}  // namespace bkn
