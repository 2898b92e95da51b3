/*
 * Derives grid sizes from the terrain and passes them with the baked maps to the sink, without
 * checking map lengths.
 */
#include "terrain/ground_textures.h"

#include "terrain/ground_maps.h"
#include "terrain/terrain.h"

namespace bkn {

void sendErosionTexture(GroundTextureSink& sink, const Terrain& terrain, const std::vector<float>& erosion,
                        int32_t scale) {
    // Neighbouring cells share edge points, so 4 cells at scale 2 make 9 points; the world size
    // ignores the scale.
    sink.setErosionTexture(erosion, terrain.width * scale + 1, terrain.depth * scale + 1,
                           float(terrain.width) * terrain.cellSize, float(terrain.depth) * terrain.cellSize);
}

void sendGroundMaps(GroundTextureSink& sink, const Terrain& terrain, const GroundMaps& maps) {
    sink.setGroundMaps(maps.splat, maps.landform, maps.cover, terrain.width + 1, terrain.depth + 1);
}

}  // namespace bkn
