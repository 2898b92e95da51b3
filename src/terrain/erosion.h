#pragma once
// Droplet erosion over a height grid: the change of height at every point of
// a grid `scale` times finer than the vertex grid. Deterministic per seed.

#include <cstdint>
#include <vector>

#include "terrain/terrain.h"

namespace bkn {

// Droplets of a whole-map run: one per 6 points of the grid at scale 1, one
// per 3 on the finer grid of scale 2 (its detail needs the denser rain).
int32_t erosionDropletCount(int32_t width, int32_t depth, int32_t scale);

// Height change per point of the (W * s + 1) x (D * s + 1) grid; all zero when
// the heights do not have (W + 1) x (D + 1) values.
std::vector<float> computeErosionMap(const std::vector<float>& heights, int32_t width, int32_t depth,
                                     float cellSize, int32_t scale, float floor, uint32_t seed,
                                     const BakeSpec& bake = {});

// Recomputes a square window around [first, last] of a scale-1 map and blends
// it in over `blend` points from the window's edge.
void erodeRegion(const std::vector<float>& heights, int32_t width, int32_t depth, float cellSize, float floor,
                 uint32_t seed, VertexCoord first, VertexCoord last, int32_t blend, std::vector<float>& erosion);

}  // namespace bkn
