#pragma once
// Test-side BC4 and BC5 decoding from the published block layout: e0, e1,
// then sixteen 3-bit indices in a little-endian 48-bit number. The in-between
// entries are (w0 e0 + w1 e1) / 7 or / 5 rounded to the nearest byte, as a
// decoder of the unsigned-normalized format gives them; the encoder scores
// with truncated entries instead, so the two can differ by one.

#include <cstdint>

namespace bkn::test {

// The 16 indices of a BC4 block, texel i from bits 3i to 3i + 2.
inline void bc4BlockIndices(const uint8_t block[8], uint8_t indices[16]) {
    uint64_t bits = 0;
    for (int32_t b = 0; b < 6; ++b) bits |= uint64_t(block[2 + b]) << (8 * b);
    for (int32_t i = 0; i < 16; ++i) indices[i] = uint8_t((bits >> (3 * i)) & 7u);
}

// The decoded palette: e0 > e1 has six rounded steps between them, e0 <= e1
// four and then 0 and 255.
inline void bc4DecodedPalette(uint8_t e0, uint8_t e1, uint8_t palette[8]) {
    palette[0] = e0;
    palette[1] = e1;
    if (e0 > e1) {
        for (int32_t k = 1; k <= 6; ++k) palette[k + 1] = uint8_t(((7 - k) * e0 + k * e1 + 3) / 7);
    } else {
        for (int32_t k = 1; k <= 4; ++k) palette[k + 1] = uint8_t(((5 - k) * e0 + k * e1 + 2) / 5);
        palette[6] = 0;
        palette[7] = 255;
    }
}

// The 16 values of a BC4 block in texel order.
inline void bc4DecodeBlock(const uint8_t block[8], uint8_t values[16]) {
    uint8_t palette[8];
    uint8_t indices[16];
    bc4DecodedPalette(block[0], block[1], palette);
    bc4BlockIndices(block, indices);
    for (int32_t i = 0; i < 16; ++i) values[i] = palette[indices[i]];
}

// A BC5 block as 16 RGBA8 texels: red, green, blue 0 and alpha 255, as a
// two-channel texture reads back.
inline void bc5DecodeBlock(const uint8_t block[16], uint8_t texels[64]) {
    uint8_t red[16];
    uint8_t green[16];
    bc4DecodeBlock(block, red);
    bc4DecodeBlock(block + 8, green);
    for (int32_t i = 0; i < 16; ++i) {
        texels[4 * i + 0] = red[i];
        texels[4 * i + 1] = green[i];
        texels[4 * i + 2] = 0;
        texels[4 * i + 3] = 255;
    }
}

}  // namespace bkn::test
