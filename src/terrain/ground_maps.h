#pragma once
// The ground shader's per-vertex textures: look shares, landform (ledge,
// wetness, channel, hollow) and painted cover, four bytes per vertex each.

#include <cstdint>
#include <vector>

#include "terrain/terrain.h"

namespace bkn {

struct CoverWeights;

struct GroundMaps {
    std::vector<uint8_t> splat;     // grass, dirt, rock, mud
    std::vector<uint8_t> landform;  // ledge, wetness, channel, hollow (128 flat)
    std::vector<uint8_t> cover;     // woods/thicket paint, 0, 0, 0
};

// All three maps of the whole map, with the drainage; all zero when the relief
// or the cover list does not have one entry per vertex.
GroundMaps bakeGroundMoisture(const Terrain& terrain, const std::vector<float>& relief,
                              const std::vector<CoverWeights>& cover, const BakeSpec& bake = {});

// Refreshes a rectangle after an edit; wetness and channel keep their values.
void updateGroundMoisture(const Terrain& terrain, const std::vector<float>& relief,
                          const std::vector<CoverWeights>& cover, VertexCoord first, VertexCoord last,
                          GroundMaps& maps);

}  // namespace bkn
