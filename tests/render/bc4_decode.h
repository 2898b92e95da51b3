#pragma once
// Test-side BC4 and BC5 decoding from the published block layout: e0, e1,
// then sixteen 3-bit indices in a little-endian 48-bit number. The in-between
// entries are (w0 e0 + w1 e1) / 7 or / 5 rounded to the nearest byte, as a
// decoder of the unsigned-normalized format gives them; the encoder scores
// with truncated entries instead, so the two can differ by one.

#include "render/bc5_encoder.h"

#include <algorithm>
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

// The encoder's own palette: in-between entries truncate.
inline void bc4EncoderPalette(int32_t e0, int32_t e1, uint8_t palette[8]) {
    palette[0] = uint8_t(e0);
    palette[1] = uint8_t(e1);
    if (e0 > e1) {
        for (int32_t k = 1; k <= 6; ++k) palette[k + 1] = uint8_t(((7 - k) * e0 + k * e1) / 7);
    } else {
        for (int32_t k = 1; k <= 4; ++k) palette[k + 1] = uint8_t(((5 - k) * e0 + k * e1) / 5);
        palette[6] = 0;
        palette[7] = 255;
    }
}

// The encoder's search done plainly: every candidate in order, every value
// against every entry, no early way out.
inline uint32_t bc4PlainSearch(uint8_t out[8], const uint8_t values[16], int32_t radius, uint32_t modeMask) {
    const int32_t lo = *std::min_element(values, values + 16);
    const int32_t hi = *std::max_element(values, values + 16);
    if (lo == hi) {
        out[0] = out[1] = uint8_t(lo);
        for (int32_t k = 2; k < 8; ++k) out[k] = 0;
        return 0;
    }
    uint32_t best = 0xFFFFFFFFu;
    for (int32_t mode = 0; mode < 2; ++mode) {
        if ((modeMask & (mode == 0 ? kBc4EightValues : kBc4SixValues)) == 0) continue;
        for (int32_t d1 = -radius; d1 <= radius; ++d1)
            for (int32_t d2 = -radius; d2 <= radius; ++d2) {
                const int32_t a = std::clamp(lo + d1, 0, 255);
                const int32_t b = std::clamp(hi + d2, 0, 255);
                if (a == b) continue;
                const int32_t e0 = mode == 0 ? std::max(a, b) : std::min(a, b);
                const int32_t e1 = mode == 0 ? std::min(a, b) : std::max(a, b);
                uint8_t palette[8];
                bc4EncoderPalette(e0, e1, palette);
                uint32_t total = 0;
                uint64_t bits = 0;
                for (int32_t i = 0; i < 16; ++i) {
                    uint32_t nearest = 0xFFFFFFFFu;
                    uint64_t index = 0;
                    for (int32_t k = 0; k < 8; ++k) {
                        const int32_t d = int32_t(values[i]) - int32_t(palette[k]);
                        if (uint32_t(d * d) < nearest) {
                            nearest = uint32_t(d * d);
                            index = uint64_t(k);
                        }
                    }
                    total += nearest;
                    bits |= index << (3 * i);
                }
                if (total < best) {
                    best = total;
                    out[0] = uint8_t(e0);
                    out[1] = uint8_t(e1);
                    for (int32_t k = 0; k < 6; ++k) out[2 + k] = uint8_t(bits >> (8 * k));
                }
            }
    }
    return best;
}

}  // namespace bkn::test
