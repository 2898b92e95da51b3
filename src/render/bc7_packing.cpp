// BC7 blocks written bit by bit: modes 1, 5, 6 and 7 from their encoded subsets.

#include "render/bc7_local.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

namespace bkn::bc7 {

namespace {

struct Bc7BitWriter {
    uint8_t* out;
    uint32_t position = 0;

    void put(uint32_t value, uint32_t bits) {
        for (uint32_t b = 0; b < bits; ++b, ++position) {
            if ((value >> b) & 1u) out[position >> 3] |= static_cast<uint8_t>(1u << (position & 7u));
        }
    }
};

// Exchanges a subset's endpoints when its anchor index has the top bit set, so that bit need not be stored.
void bc7FixAnchor(uint8_t indices[16], uint32_t members, uint32_t anchor, uint32_t top, Bc7Codes& codes,
                  bool pbitPerEndpoint) {
    if ((indices[anchor] & ((top + 1) / 2)) == 0) return;
    std::swap(codes.low, codes.high);
    if (pbitPerEndpoint) std::swap(codes.pbits[0], codes.pbits[1]);
    for (uint32_t rest = members; rest != 0; rest &= rest - 1) {
        const uint32_t i = static_cast<uint32_t>(std::countr_zero(rest));
        indices[i] = static_cast<uint8_t>(top - indices[i]);
    }
}

}  // namespace

void bc7PackMode6(uint8_t out[16], const Bc7SubsetResult& result) {
    Bc7Codes codes = result.codes;
    uint8_t indices[16];
    std::memcpy(indices, result.selectors, 16);
    bc7FixAnchor(indices, 0xFFFFu, 0, 15, codes, true);
    Bc7BitWriter w{out};
    w.put(1u << 6, 7);
    for (int32_t c = 0; c < 4; ++c) {
        w.put(codes.low[c], 7);
        w.put(codes.high[c], 7);
    }
    w.put(codes.pbits[0], 1);
    w.put(codes.pbits[1], 1);
    for (int32_t i = 0; i < 16; ++i) w.put(indices[i], i == 0 ? 3 : 4);
}

void bc7PackTwoSubsets(uint8_t out[16], int32_t mode, uint32_t partition, const Bc7SubsetResult results[2]) {
    const uint32_t mask = gBc7Tables.partitionMasks[partition];
    const uint32_t members[2] = {~mask & 0xFFFFu, mask};
    uint8_t indices[16];
    int32_t next[2] = {0, 0};
    for (int32_t i = 0; i < 16; ++i) {
        const int32_t s = (mask >> i) & 1u;
        indices[i] = results[s].selectors[next[s]++];
    }
    const bool mode1 = mode == 1;
    const uint32_t top = mode1 ? 7 : 3;
    const uint32_t anchor1 = kBc7Anchors2[partition];
    Bc7Codes codes[2] = {results[0].codes, results[1].codes};
    bc7FixAnchor(indices, members[0], 0, top, codes[0], !mode1);
    bc7FixAnchor(indices, members[1], anchor1, top, codes[1], !mode1);

    Bc7BitWriter w{out};
    w.put(1u << mode, static_cast<uint32_t>(mode + 1));
    w.put(partition, 6);
    const uint32_t bits = mode1 ? 6 : 5;
    const int32_t channels = mode1 ? 3 : 4;
    for (int32_t c = 0; c < channels; ++c) {
        for (int32_t s = 0; s < 2; ++s) {
            w.put(codes[s].low[c], bits);
            w.put(codes[s].high[c], bits);
        }
    }
    if (mode1) {
        w.put(codes[0].pbits[0], 1);
        w.put(codes[1].pbits[0], 1);
    } else {
        for (int32_t s = 0; s < 2; ++s) {
            w.put(codes[s].pbits[0], 1);
            w.put(codes[s].pbits[1], 1);
        }
    }
    const uint32_t indexBits = mode1 ? 3 : 2;
    for (uint32_t i = 0; i < 16; ++i) w.put(indices[i], i == 0 || i == anchor1 ? indexBits - 1 : indexBits);
}

void bc7PackMode5(uint8_t out[16], const Bc7SubsetResult& colour, const Bc7AlphaResult& alpha) {
    Bc7Codes codes = colour.codes;
    uint8_t colourIndices[16];
    std::memcpy(colourIndices, colour.selectors, 16);
    bc7FixAnchor(colourIndices, 0xFFFFu, 0, 3, codes, false);
    Bc7Codes alphaCodes;
    alphaCodes.low[0] = static_cast<uint8_t>(alpha.low);
    alphaCodes.high[0] = static_cast<uint8_t>(alpha.high);
    uint8_t alphaIndices[16];
    std::memcpy(alphaIndices, alpha.selectors, 16);
    bc7FixAnchor(alphaIndices, 0xFFFFu, 0, 3, alphaCodes, false);

    Bc7BitWriter w{out};
    w.put(1u << 5, 6);
    w.put(0, 2);  // no channel rotation
    for (int32_t c = 0; c < 3; ++c) {
        w.put(codes.low[c], 7);
        w.put(codes.high[c], 7);
    }
    w.put(alphaCodes.low[0], 8);
    w.put(alphaCodes.high[0], 8);
    for (int32_t i = 0; i < 16; ++i) w.put(colourIndices[i], i == 0 ? 1 : 2);
    for (int32_t i = 0; i < 16; ++i) w.put(alphaIndices[i], i == 0 ? 1 : 2);
}

}  // namespace bkn::bc7
