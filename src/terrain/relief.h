#pragma once
// The drawn relief: the ground heights roughened on steep impassable ground,
// with the erosion map added there. One float per terrain vertex.

#include <cstdint>
#include <vector>

#include "terrain/terrain.h"

namespace bkn {

struct CliffSettings;

// Value noise on whole vertex indices with a lattice every `period` vertices, in [0, 1].
float latticeNoise(int32_t col, int32_t row, int32_t period, uint32_t seed);

// The relief of the whole map; blocked is the ground class's per-cell mask.
std::vector<float> bakeReliefHeights(const Terrain& terrain, const std::vector<uint8_t>& blocked,
                                     const CliffSettings& settings, const BakeSpec& bake = {});

// Erosion grid scale the world build uses: 2 up to 1100 m on the longer side, else 1.
int32_t erosionScaleFor(const Terrain& terrain);
// Erosion seed the world build uses: width in cells * 7919 + 17.
uint32_t erosionSeedFor(const Terrain& terrain);

}  // namespace bkn
