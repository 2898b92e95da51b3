/*
 * Turns a 16-byte BC7 block into 16 RGBA8 words, so that encoder output can be judged
 * independently. Unpacking finds the mode, then reads the remaining fields with widths from the
 * mode table; decoding then picks each texel's subset, widens that subset's endpoints to 8 bits,
 * blends them by the texel's index and undoes the channel rotation. The raw fields are available
 * separately for tests that look at codes, p-bits or partitions. Nothing is kept between calls:
 * the tables are constants and both output structures are reset on entry.
 */
#pragma once
// A BC7 block decoder for tests and benchmarks, written from the published block
// format: all eight modes, 2- and 3-subset partitions, anchor indices, channel
// rotation and index selection. It shares nothing with the encoder.

#include <cstdint>

namespace bkn {

// One row of the published mode table.
struct Bc7TestModeInfo {
    uint32_t subsets;
    // Four bits reach only the first 16 rows of a partition table, six bits reach all 64.
    uint32_t partitionBits;
    uint32_t rotationBits;
    uint32_t indexSelectionBits;
    uint32_t colourBits;
    // Zero means that the mode stores no alpha, and the channel then decodes as 255.
    uint32_t alphaBits;
    // Used as a flag: nonzero means one p-bit for each endpoint of each subset.
    uint32_t endpointPbits;
    // Also a flag: nonzero means one p-bit for each subset, used by both of its endpoints.
    uint32_t sharedPbits;
    uint32_t indexBits;
    // Zero where colour and alpha share a single index set.
    uint32_t secondaryIndexBits;
};

// Indexed by mode number, with values in the order of the members above. A row must make the block
// come to 128 bits. For mode 6 that is 7 mode bits, 4 * 2 * 7 = 56 endpoint bits, 2 p-bits and 16
// * 4 - 1 = 63 index bits.
inline constexpr Bc7TestModeInfo kBc7TestModes[8] = {
    {3, 4, 0, 0, 4, 0, 1, 0, 3, 0}, {2, 6, 0, 0, 6, 0, 0, 1, 3, 0}, {3, 6, 0, 0, 5, 0, 0, 0, 2, 0},
    {2, 6, 0, 0, 7, 0, 1, 0, 2, 0}, {1, 0, 2, 1, 5, 6, 0, 0, 2, 3}, {1, 0, 2, 0, 7, 8, 0, 0, 2, 2},
    {1, 0, 0, 0, 7, 7, 1, 0, 4, 0}, {2, 6, 0, 0, 5, 5, 1, 0, 2, 0},
};

// Subset of each texel, two bits a texel with texel 0 lowest.
inline constexpr uint32_t kBc7TestPartitions2[64] = {
    0x50505050u, 0x40404040u, 0x54545454u, 0x54505040u,
    0x50404000u, 0x55545450u, 0x55545040u, 0x54504000u,
    0x50400000u, 0x55555450u, 0x55544000u, 0x54400000u,
    0x55555440u, 0x55550000u, 0x55555500u, 0x55000000u,
    0x55150100u, 0x00004054u, 0x15010000u, 0x00405054u,
    0x00004050u, 0x15050100u, 0x05010000u, 0x40505054u,
    0x00404050u, 0x05010100u, 0x14141414u, 0x05141450u,
    0x01155440u, 0x00555500u, 0x15014054u, 0x05414150u,
    0x44444444u, 0x55005500u, 0x11441144u, 0x05055050u,
    0x05500550u, 0x11114444u, 0x41144114u, 0x44111144u,
    0x15055054u, 0x01055040u, 0x05041050u, 0x05455150u,
    0x14414114u, 0x50050550u, 0x41411414u, 0x00141400u,
    0x00041504u, 0x00105410u, 0x10541000u, 0x04150400u,
    0x50410514u, 0x41051450u, 0x05415014u, 0x14054150u,
    0x41050514u, 0x41505014u, 0x40011554u, 0x54150140u,
    0x50505500u, 0x00555050u, 0x15151010u, 0x54540404u,
};

// Same packing as the two-subset table, with subset numbers 0 to 2. The row number is the
// partition field of the block.
inline constexpr uint32_t kBc7TestPartitions3[64] = {
    0xAA685050u, 0x6A5A5040u, 0x5A5A4200u, 0x5450A0A8u,
    0xA5A50000u, 0xA0A05050u, 0x5555A0A0u, 0x5A5A5050u,
    0xAA550000u, 0xAA555500u, 0xAAAA5500u, 0x90909090u,
    0x94949494u, 0xA4A4A4A4u, 0xA9A59450u, 0x2A0A4250u,
    0xA5945040u, 0x0A425054u, 0xA5A5A500u, 0x55A0A0A0u,
    0xA8A85454u, 0x6A6A4040u, 0xA4A45000u, 0x1A1A0500u,
    0x0050A4A4u, 0xAAA59090u, 0x14696914u, 0x69691400u,
    0xA08585A0u, 0xAA821414u, 0x50A4A450u, 0x6A5A0200u,
    0xA9A58000u, 0x5090A0A8u, 0xA8A09050u, 0x24242424u,
    0x00AA5500u, 0x24924924u, 0x24499224u, 0x50A50A50u,
    0x500AA550u, 0xAAAA4444u, 0x66660000u, 0xA5A0A5A0u,
    0x50A050A0u, 0x69286928u, 0x44AAAA44u, 0x66666600u,
    0xAA444444u, 0x54A854A8u, 0x95809580u, 0x96969600u,
    0xA85454A8u, 0x80959580u, 0xAA141414u, 0x96960000u,
    0xAAAA1414u, 0xA05050A0u, 0xA0A5A5A0u, 0x96000000u,
    0x40804080u, 0xA9A8A9A8u, 0xAAAAAA44u, 0x2A4A5254u,
};

// Anchor texels: of the second subset of two, and of the second and third of three.
inline constexpr uint8_t kBc7TestAnchors2[64] = {
    15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 2, 8, 2, 2, 8, 8, 15, 2, 8, 2, 2, 8, 8, 2, 2,
    15, 15, 6, 8, 2, 8, 15, 15, 2, 8, 2, 2, 2, 15, 15, 6, 6, 2, 6, 8, 15, 15, 2, 2, 15, 15, 15, 15, 15, 2, 2, 15,
};
// This table and the next are indexed by the same partition number and must stay in step with the
// three-subset table. Texel 0 anchors the first subset, so it needs no table.
inline constexpr uint8_t kBc7TestAnchors3Second[64] = {
    3, 3, 15, 15, 8, 3, 15, 15, 8, 8, 6, 6, 6, 5, 3, 3, 3, 3, 8, 15, 3, 3, 6, 10, 5, 8, 8, 6, 8, 5, 15, 15,
    8, 15, 3, 5, 6, 10, 8, 15, 15, 3, 15, 5, 15, 15, 15, 15, 3, 15, 5, 5, 5, 8, 5, 10, 5, 10, 8, 13, 15, 12, 3, 3,
};
inline constexpr uint8_t kBc7TestAnchors3Third[64] = {
    15, 8, 8, 3, 15, 15, 3, 8, 15, 15, 15, 15, 15, 15, 15, 8, 15, 8, 15, 3, 15, 8, 15, 8, 3, 15, 6, 10, 15, 15, 10, 8,
    15, 3, 15, 10, 10, 8, 9, 10, 6, 15, 8, 15, 3, 6, 6, 8, 15, 3, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 3, 15, 15, 8,
};

// Weights are in 64ths of the second endpoint. Each table is symmetric, entry i and its mirror
// adding up to 64, so swapping the endpoints and mirroring the indices describes the same colours.
// That is how an encoder can keep the top bit of an anchor index at 0.
inline constexpr uint8_t kBc7TestWeights2[4] = {0, 21, 43, 64};
inline constexpr uint8_t kBc7TestWeights3[8] = {0, 9, 18, 27, 37, 46, 55, 64};
inline constexpr uint8_t kBc7TestWeights4[16] = {0, 4, 9, 13, 17, 21, 26, 30, 34, 38, 43, 47, 51, 55, 60, 64};

// The raw fields of one block, as stored.
struct Bc7TestFields {
    int32_t mode = -1;  // -1: the reserved mode (low byte 0)
    uint32_t partition = 0;
    uint32_t rotation = 0;
    uint32_t indexSelection = 0;
    uint32_t codes[3][2][4] = {};  // [subset][endpoint][r, g, b, a], without p-bits
    uint32_t pbits[3][2] = {};     // a shared p-bit is given to both endpoints
    // Anchor indices are stored one bit short, their missing top bit reading as 0.
    uint32_t indices[16] = {};
    uint32_t secondaryIndices[16] = {};
};

// One decoded block: texels in row order as RGBA8 words (red in the low byte).
struct Bc7TestDecoded {
    int32_t mode = -1;
    uint32_t texels[16] = {};
};

// The partition must be below 64, which a field of at most six bits ensures. With one subset the
// partition is ignored.
inline uint32_t bc7TestSubsetOf(uint32_t subsets, uint32_t partition, uint32_t texel) {
    if (subsets == 2) return (kBc7TestPartitions2[partition] >> (2 * texel)) & 3u;
    if (subsets == 3) return (kBc7TestPartitions3[partition] >> (2 * texel)) & 3u;
    return 0;
}

// A wrong answer here would shift every later field by a bit, since an anchor's index is one bit
// shorter than the others.
inline bool bc7TestIsAnchor(uint32_t subsets, uint32_t partition, uint32_t texel) {
    if (texel == 0) return true;
    if (subsets == 2) return texel == kBc7TestAnchors2[partition];
    if (subsets == 3) return texel == kBc7TestAnchors3Second[partition] || texel == kBc7TestAnchors3Third[partition];
    return false;
}

// Reads the fields in the published order: mode, partition, rotation, index
// selection, colour, alpha, p-bits, indices, secondary indices.
inline bool bc7TestUnpack(const uint8_t block[16], Bc7TestFields& fields) {
    // Fields that a mode does not store must read as 0, whatever an earlier call left in the
    // structure.
    fields = Bc7TestFields{};
    uint32_t position = 0;
    // Takes bits from the lowest of each byte upwards and moves the shared position on. A width of
    // 0 returns 0 and consumes nothing, so absent fields need no special case.
    auto read = [&](uint32_t bits) {
        uint32_t value = 0;
        for (uint32_t b = 0; b < bits; ++b, ++position) value |= ((block[position >> 3] >> (position & 7u)) & 1u) << b;
        return value;
    };
    // The mode is the number of 0 bits before the first 1: a low byte of 0x40 has six, giving mode
    // 6 and leaving the position at bit 7. The bound is tested before reading, so at most eight
    // bits are used up.
    int32_t mode = 0;
    while (mode < 8 && read(1) == 0) ++mode;
    if (mode == 8) return false;
    const Bc7TestModeInfo& m = kBc7TestModes[mode];
    fields.mode = mode;
    fields.partition = read(m.partitionBits);
    fields.rotation = read(m.rotationBits);
    fields.indexSelection = read(m.indexSelectionBits);
    // Endpoints are stored channel by channel: red of every subset and endpoint, then green, blue
    // and alpha. The channel loop must stay outermost.
    for (uint32_t c = 0; c < 4; ++c) {
        const uint32_t bits = c < 3 ? m.colourBits : m.alphaBits;
        for (uint32_t s = 0; s < m.subsets; ++s) {
            for (uint32_t e = 0; e < 2; ++e) fields.codes[s][e][c] = read(bits);
        }
    }
    for (uint32_t s = 0; s < m.subsets && m.endpointPbits != 0; ++s) {
        for (uint32_t e = 0; e < 2; ++e) fields.pbits[s][e] = read(1);
    }
    for (uint32_t s = 0; s < m.subsets && m.sharedPbits != 0; ++s) fields.pbits[s][0] = fields.pbits[s][1] = read(1);
    for (uint32_t i = 0; i < 16; ++i) {
        const bool anchor = bc7TestIsAnchor(m.subsets, fields.partition, i);
        fields.indices[i] = read(anchor ? m.indexBits - 1 : m.indexBits);
    }
    // The modes with a second index set have a single subset, so texel 0 is its only anchor.
    if (m.secondaryIndexBits != 0) {
        for (uint32_t i = 0; i < 16; ++i)
            fields.secondaryIndices[i] = read(i == 0 ? m.secondaryIndexBits - 1 : m.secondaryIndexBits);
    }
    // A wrong width in the mode table, or a wrong anchor count, would leave the position somewhere
    // other than at the block's end.
    return position == 128;
}

// Any width other than 2 or 3 selects the 16-entry table; the mode table's index widths are 2, 3
// and 4.
inline const uint8_t* bc7TestWeightsFor(uint32_t bits) {
    return bits == 2 ? kBc7TestWeights2 : bits == 3 ? kBc7TestWeights3 : kBc7TestWeights4;
}

// An endpoint channel to 8 bits: the p-bit below the code, then the top bits repeated.
inline uint32_t bc7TestUnquantise(uint32_t code, uint32_t bits, bool hasPbit, uint32_t pbit) {
    if (bits == 0) return 255;
    uint32_t value = code;
    if (hasPbit) {
        value = (value << 1) | pbit;
        ++bits;
    }
    // Code 36 of 6 bits with p-bit 1 becomes 73 of 7 bits, shifts to 146 and gains 146 >> 7 = 1,
    // giving 147. A full 8-bit value passes through unchanged.
    value <<= 8 - bits;
    return value | (value >> bits);
}

// Decodes a block; false for the reserved mode.
inline bool bc7TestDecode(const uint8_t block[16], Bc7TestDecoded& decoded) {
    decoded = Bc7TestDecoded{};
    Bc7TestFields f;
    if (!bc7TestUnpack(block, f)) return false;
    const Bc7TestModeInfo& m = kBc7TestModes[f.mode];
    // Unpacking copies a shared p-bit to both endpoints, so the two kinds need no distinction from
    // here on.
    const bool hasPbit = m.endpointPbits != 0 || m.sharedPbits != 0;
    decoded.mode = f.mode;
    for (uint32_t i = 0; i < 16; ++i) {
        const uint32_t s = bc7TestSubsetOf(m.subsets, f.partition, i);
        // Colour and alpha indices: the secondary set serves alpha, unless the selection bit swaps them.
        uint32_t colourIndex = f.indices[i];
        uint32_t colourBits = m.indexBits;
        uint32_t alphaIndex = f.indices[i];
        uint32_t alphaBits = m.indexBits;
        if (m.secondaryIndexBits != 0) {
            // Swapping the index sets swaps their widths too, so index and bit count must change
            // together. In mode 4 this gives colour the 3-bit set and alpha the 2-bit one.
            if (f.indexSelection == 1) {
                colourIndex = f.secondaryIndices[i];
                colourBits = m.secondaryIndexBits;
            } else {
                alphaIndex = f.secondaryIndices[i];
                alphaBits = m.secondaryIndexBits;
            }
        }
        uint32_t out[4];
        for (uint32_t c = 0; c < 4; ++c) {
            const uint32_t bits = c < 3 ? m.colourBits : m.alphaBits;
            const uint32_t e0 = bc7TestUnquantise(f.codes[s][0][c], bits, hasPbit, f.pbits[s][0]);
            const uint32_t e1 = bc7TestUnquantise(f.codes[s][1][c], bits, hasPbit, f.pbits[s][1]);
            const uint32_t w =
                c < 3 ? bc7TestWeightsFor(colourBits)[colourIndex] : bc7TestWeightsFor(alphaBits)[alphaIndex];
            // Adding 32 rounds to the nearest. Endpoints 10 and 200 at weight 21 give (43 * 10 +
            // 21 * 200 + 32) >> 6 = 72. Two endpoints of 255 give 255 at any weight, so absent
            // alpha stays opaque.
            out[c] = ((64 - w) * e0 + w * e1 + 32) >> 6;
        }
        // Rotation 1, 2 or 3 exchanges red, green or blue with alpha. It must follow the blend,
        // because the channel stored in the alpha slot was coded with alpha's precision and
        // indices.
        if (f.rotation != 0) {
            const uint32_t swapped = out[f.rotation - 1];
            out[f.rotation - 1] = out[3];
            out[3] = swapped;
        }
        decoded.texels[i] = out[0] | (out[1] << 8) | (out[2] << 16) | (out[3] << 24);
    }
    return true;
}

}  // namespace bkn
