#pragma once
// The whole-map erosion with a look at its worker threads, for tests that hold
// one of them back.

#include <cstdint>
#include <functional>
#include <vector>

#include "terrain/terrain.h"

namespace bkn {

// Called as each worker of the tiled droplet walk starts (with its number) and
// as it leaves, having found nothing left to run.
struct ErosionWorkerHooks {
    std::function<void(int)> started;
    std::function<void(int)> finished;
};

// computeErosionMap with the hooks called by the workers of the tiled walk.
std::vector<float> computeErosionMap(const std::vector<float>& heights, int32_t width, int32_t depth,
                                     float cellSize, int32_t scale, float floor, uint32_t seed,
                                     const BakeSpec& bake, const ErosionWorkerHooks& hooks);

}  // namespace bkn
