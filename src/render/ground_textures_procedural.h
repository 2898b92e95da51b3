#pragma once
// Ground pictures generated where a look names no file, and the renderer's
// noise textures.

#include <cstdint>
#include <vector>

namespace bkn {

struct GroundImage {
    int32_t              size = 0;  // pixels a side
    std::vector<uint8_t> pixels;    // RGBA8, rows from the top
    bool                 fromFile = false;
};

// The cloud noise the atmosphere samples: N x N, tiling.
GroundImage makeCloudNoise(int32_t size);

}  // namespace bkn
