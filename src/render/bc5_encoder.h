#pragma once
// BC4 and BC5 block encoders (normal maps keep their red and green channels).

#include <cstdint>

namespace bkn {

// Mode mask bits of encodeBc4Block.
constexpr uint32_t kBc4EightValues = 1;  // e0 > e1
constexpr uint32_t kBc4SixValues = 2;    // e0 <= e1, with 0 and 255

// One BC4 block of the 16 bytes at first, first + stride, ...; returns its
// squared error (0 for a block of equal values).
uint32_t encodeBc4Block(uint8_t out[8], const uint8_t* first, int32_t stride, int32_t radius, uint32_t modeMask);

// One BC5 block from 16 RGBA8 texels (64 bytes in row order): red, then green.
void encodeBc5Block(uint8_t out[16], const uint8_t texels[64]);

}  // namespace bkn
