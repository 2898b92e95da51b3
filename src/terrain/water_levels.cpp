/*
 * Rebuilds the terrain's water levels from scratch: the old ones are cleared, lakes write theirs
 * first, and rivers follow, so river levels are set over a map that already holds the lakes.
 */
#include <cstddef>

#include "terrain/lakes.h"
#include "terrain/rivers.h"
#include "terrain/terrain.h"

namespace bkn {

void Terrain::rebuildWaterLevels(const std::vector<RiverDef>& rivers, const std::vector<MapLake>& lakes) {
    waterLevels.clear();
    for (const MapLake& lake : lakes) {
        // One vertex beyond the flooded ground, so the water covers the shoreline.
        for (const VertexCoord& v : lakeVertices(*this, lake)) {
            for (int32_t dr = -1; dr <= 1; ++dr) {
                for (int32_t dc = -1; dc <= 1; ++dc) {
                    const int32_t col = v.col + dc;
                    const int32_t row = v.row + dr;
                    // Vertices run from 0 to width and depth inclusive.
                    if (col < 0 || row < 0 || col > width || row > depth) continue;
                    // Levels are only raised here, so where two lakes' borders overlap the higher
                    // one stays.
                    if (vertexWaterLevel(col, row) < lake.level) setVertexWaterLevel(col, row, lake.level);
                }
            }
        }
    }
    for (const RiverDef& river : rivers) setRiverWaterLevels(*this, river, river.width * 0.5f + 4.0f);
}

}  // namespace bkn
