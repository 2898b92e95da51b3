#pragma once
// The fog of war as the Game draws it: one entry per fog cell (column + row x
// width), eased toward what the local player sees and uploaded as a texture.

#include <cstdint>
#include <vector>

namespace bkn {

struct FogTexture {
    std::vector<float>    levels;       // 0..1
    std::vector<uint8_t>  bytes;        // the levels as the texture's bytes
    std::vector<uint8_t>  revealMarks;  // forced visible this frame round revealed enemies
    std::vector<uint32_t> revealList;   // the cells marked, cleared next frame
    int32_t               width = 0;
    int32_t               height = 0;
    int32_t               bandCursor = 0;  // first row of the rolling band of a large map
};

}  // namespace bkn
