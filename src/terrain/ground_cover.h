#pragma once
// Per-vertex shares of the four ground looks plus ledge and cavity strength,
// from the relief's slope, the water and the paint.

#include <cstdint>
#include <vector>

#include <glm/vec3.hpp>

#include "terrain/terrain.h"

namespace bkn {

struct CliffSettings;

struct CoverWeights {
    float grass = 1.0f;
    float dirt = 0.0f;
    float rock = 0.0f;
    float mud = 0.0f;
    float ledge = 0.0f;   // 0..LedgeAmount
    float cavity = 0.0f;  // hollow (+) or crest (-), -1..1
};

// Cover of every vertex of the map.
std::vector<CoverWeights> bakeGroundCover(const Terrain& terrain, const std::vector<float>& relief,
                                          const CliffSettings& settings, const BakeSpec& bake = {});

// Normal at a vertex of any per-vertex height grid, indices clamped.
glm::vec3 gridVertexNormal(const std::vector<float>& grid, int32_t width, int32_t depth, float cellSize,
                           int32_t col, int32_t row);

}  // namespace bkn
