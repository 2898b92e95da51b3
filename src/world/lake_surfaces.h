#pragma once
// The water surfaces of a world as one mesh: lakes as flat quads over the
// cells they flood, rivers as ribbons that carry their flow for the shader.

#include <cstdint>
#include <vector>

#include "defs/map_def.h"
#include "terrain/gpu_mesh.h"

namespace bkn {

struct Terrain;

// A lake at or below this level is no lake (no water is -1.2 m).
constexpr float kLakeLevelFloor = -1.18f;

// Empties both lists, then fills them with every lake, then every river. A
// vertex's weights hold the flow: direction x, direction z, fall per metre, 1.
void buildLakeSurfaces(const Terrain& terrain, const std::vector<RiverDef>& rivers,
                       const std::vector<MapLake>& lakes, std::vector<Vertex>& vertices,
                       std::vector<uint32_t>& indices);

}  // namespace bkn
