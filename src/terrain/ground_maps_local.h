#pragma once
// Working parts of the ground maps bake that the tests reach into.

#include <vector>

#include "terrain/bake_scratch_local.h"
#include "terrain/terrain.h"

namespace bkn {

// Flow of every vertex after the drainage (1 unit each, shed downhill), in
// vertex order; the relief must have one entry per vertex.
Scratch<float> drainageFlow(const Terrain& terrain, const std::vector<float>& relief, int threads);

}  // namespace bkn
