// The BC7 encoder's built tables: quantiser thresholds, the best code pairs for a
// single colour, partition masks and filters, and the index sets' weights.

#include "render/bc7_encoder.h"

#include "render/bc7_local.h"

#include <limits>

namespace bkn {

namespace bc7 {

Bc7Tables gBc7Tables;

namespace {

void bc7BuildIndexSet(Bc7IndexSet& set, const uint8_t* weights, int32_t count) {
    set.count = count;
    set.weights = weights;
    for (int32_t k = 0; k < count; ++k) {
        const float w = static_cast<float>(weights[k]) / 64.0f;
        set.ww[k] = w * w;
        set.wm[k] = w * (1.0f - w);
        set.mm[k] = (1.0f - w) * (1.0f - w);
        set.w[k] = w;
    }
}

// Nearest pair of codes whose value at the given weights is c, the first pair on ties.
Bc7SingleEntry bc7BestSinglePair(int32_t c, int32_t codes, int32_t bits, int32_t lowPbit, int32_t highPbit,
                                 int32_t lowWeight, int32_t highWeight) {
    Bc7SingleEntry best{0xFFFFu, 0, 0};
    int32_t bestError = std::numeric_limits<int32_t>::max();
    for (int32_t low = 0; low < codes; ++low) {
        const int32_t lowValue = bc7Expand((low << 1) | lowPbit, bits);
        for (int32_t high = 0; high < codes; ++high) {
            const int32_t highValue = bc7Expand((high << 1) | highPbit, bits);
            const int32_t d = ((lowWeight * lowValue + highWeight * highValue + 32) >> 6) - c;
            if (d * d < bestError) {
                bestError = d * d;
                best = {static_cast<uint16_t>(bestError), static_cast<uint8_t>(low), static_cast<uint8_t>(high)};
            }
        }
    }
    return best;
}

}  // namespace

}  // namespace bc7

void initBc7Tables() {
    using namespace bc7;
    Bc7Tables& t = gBc7Tables;
    if (t.built) return;
    for (int32_t p = 0; p < 2; ++p) {
        for (int32_t q = 0; q < 32; ++q) {
            t.thresholds5[q][p] = q == 31 ? 1.0f
                                          : (static_cast<float>(bc7Expand((q << 1) | p, 6)) / 255.0f +
                                             static_cast<float>(bc7Expand(((q + 1) << 1) | p, 6)) / 255.0f) * 0.5f;
        }
        for (int32_t q = 0; q < 64; ++q) {
            t.thresholds6[q][p] = q == 63 ? 1.0f
                                          : (static_cast<float>(bc7Expand((q << 1) | p, 7)) / 255.0f +
                                             static_cast<float>(bc7Expand(((q + 1) << 1) | p, 7)) / 255.0f) * 0.5f;
        }
    }
    for (int32_t q = 0; q < 128; ++q) {
        t.thresholds7[q] = q == 127 ? 1.0f
                                    : (static_cast<float>(bc7Expand(q, 7)) / 255.0f +
                                       static_cast<float>(bc7Expand(q + 1, 7)) / 255.0f) * 0.5f;
    }
    for (int32_t c = 0; c < 256; ++c) {
        for (int32_t p = 0; p < 2; ++p) t.single1[c][p] = bc7BestSinglePair(c, 64, 7, p, p, 46, 18);
        // Pairs in the order (0, 0), (1, 0), (0, 1), (1, 1): index low p-bit + 2 x high p-bit.
        for (int32_t pair = 0; pair < 4; ++pair)
            t.single7[c][pair] = bc7BestSinglePair(c, 32, 6, pair & 1, pair >> 1, 43, 21);
    }
    for (int32_t partition = 0; partition < 64; ++partition) {
        uint16_t mask = 0;
        for (int32_t i = 0; i < 16; ++i) mask = static_cast<uint16_t>(mask | (kBc7Partitions2[partition][i] << i));
        t.partitionMasks[partition] = mask;
        t.filterMasks[partition] = ~uint64_t{0};
    }
    for (const Bc7FilterRule& rule : kBc7FilterRules) {
        uint64_t allowed = 0;
        for (int32_t k = 0; k < rule.count; ++k) allowed |= uint64_t{1} << rule.firstBest[k];
        t.filterMasks[rule.partition] = allowed;
    }
    bc7BuildIndexSet(t.indices2, kBc7Weights2, 4);
    bc7BuildIndexSet(t.indices3, kBc7Weights3, 8);
    bc7BuildIndexSet(t.indices4, kBc7Weights4, 16);
    t.built = true;
}

}  // namespace bkn
