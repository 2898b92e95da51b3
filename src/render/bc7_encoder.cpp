// BC7 block encoder.

#include "render/bc7_encoder.h"

#include <cstring>

namespace bkn {

void initBc7Tables() {}

bool encodeBc7Block(uint8_t out[16], const uint32_t texels[16], const Bc7Params& params) {
    (void)texels;
    (void)params;
    std::memset(out, 0, 16);
    return false;
}

}  // namespace bkn
