#pragma once
// BC7 block encoder: modes 6 and 1 for opaque blocks; 6, 5 (no rotation) and 7
// for blocks with alpha.

#include <cstdint>

namespace bkn {

// The settings of one texture level, read-only for every thread.
struct Bc7Params {
    uint32_t modeMask = 0xFFFFFFFFu;           // bit n allows mode n (1, 5, 6 and 7 are looked at)
    uint32_t maxPartitions = 64;               // 2-subset partitions the search may visit
    uint32_t weights[4] = {128, 64, 16, 32};   // 1, 1, 1, 1 for data textures
    bool     perceptual = true;                // off for data textures
    bool     leastSquares = true;
    bool     partitionFilter = true;
    float    pbitOneFactor = 1.0f;
    float    mode1Factor = 1.0f;
    float    mode5Factor = 1.0f;
    float    mode6Factor = 1.0f;
    float    mode7Factor = 1.0f;
    float    lowPartitionFactor = 1.0f;        // estimated error of partitions 0 to 15
};

// Builds the rounding and single-colour tables; returns at once once built.
// Not thread-safe: call it (under a once-only guard) before the first block.
void initBc7Tables();

// One block: 16 texels in row order as RGBA8 words (red in the low byte) to 16
// bytes. Returns whether the block took the alpha path.
bool encodeBc7Block(uint8_t out[16], const uint32_t texels[16], const Bc7Params& params);

}  // namespace bkn
