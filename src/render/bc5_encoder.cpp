// BC4 and BC5 block encoders.

#include "render/bc5_encoder.h"

#include <cstring>

namespace bkn {

uint32_t encodeBc4Block(uint8_t out[8], const uint8_t* first, int32_t stride, int32_t radius, uint32_t modeMask) {
    (void)first;
    (void)stride;
    (void)radius;
    (void)modeMask;
    std::memset(out, 0, 8);
    return 0;
}

void encodeBc5Block(uint8_t out[16], const uint8_t texels[64]) {
    encodeBc4Block(out, texels, 4, 3, kBc4EightValues | kBc4SixValues);
    encodeBc4Block(out + 8, texels + 1, 4, 3, kBc4EightValues | kBc4SixValues);
}

}  // namespace bkn
