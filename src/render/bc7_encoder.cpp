// BC7 block encoder: modes 6 and 1 for opaque blocks, modes 6, 5 and 7 for
// blocks with alpha. The two-subset modes first pick one partition by a cheap
// estimate; every subset is fitted along its main axis, refined by least squares
// and packed in the published bit layout.
//
// Index
// [SECTION] Error metric
// [SECTION] Partition search
// [SECTION] Quantisation and evaluation
// [SECTION] Subset encoding
// [SECTION] Mode 5 alpha
// [SECTION] Block entry

#include "render/bc7_encoder.h"

#include "render/bc7_local.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace bkn {

using namespace bc7;

namespace {

// [SECTION] Error metric

// A colour with the integer terms of the perceptual metric made once.
struct Bc7Colour {
    // Red, green, blue and alpha in 0..255, in that order. The three terms below are stale after a
    // change to c until bc7SetPerceptual runs again.
    int32_t c[4] = {};
    // Scaled by 512, so white holds 130560. The signed difference terms below carry the same
    // scale.
    int32_t luma = 0;
    int32_t redDiff = 0;
    int32_t blueDiff = 0;
};

// The luma weights add up to 512, so a grey has red and blue differences of exactly 0: grey 100
// gives luma 51200 and 512 * 100 - 51200 = 0. Alpha has no part in these terms.
void bc7SetPerceptual(Bc7Colour& x) {
    x.luma = 109 * x.c[0] + 366 * x.c[1] + 37 * x.c[2];
    x.redDiff = 512 * x.c[0] - x.luma;
    x.blueDiff = 512 * x.c[2] - x.luma;
}

// Working weights: luma, red and blue difference, alpha when perceptual; else red, green, blue, alpha.
struct Bc7Metric {
    // The meaning of the first three weights depends on perceptual, so both fields have to be set
    // together, as encodeBc7Block does. Entry 3 weighs alpha in either case.
    uint64_t w[4] = {};
    bool perceptual = false;
};

// The metric choice is a template argument so that the inner loops carry no branch for it. Because
// of the shifts the perceptual error depends on the order of p and x: one step of blue is 37 in
// luma, which gives 37 >> 8 = 0 when the palette colour is higher but -37 >> 8 = -1 when it is
// lower. Callers here pass the palette colour first.
template <bool kPerceptual, bool kAlpha>
inline uint64_t bc7ErrorOf(const Bc7Metric& m, const Bc7Colour& p, const Bc7Colour& x) {
    uint64_t e;
    if constexpr (kPerceptual) {
        // Arithmetic shifts: differences round toward minus infinity.
        const int32_t dy = (p.luma - x.luma) >> 8;
        // The largest red difference is 2 * 403 * 255 = 205530, which is 802 after the shift, so
        // its square still fits 32 bits; the weight is applied in 64 bits.
        const int32_t dcr = (p.redDiff - x.redDiff) >> 8;
        const int32_t dcb = (p.blueDiff - x.blueDiff) >> 8;
        e = m.w[0] * static_cast<uint64_t>(dy * dy) + m.w[1] * static_cast<uint64_t>(dcr * dcr) +
            m.w[2] * static_cast<uint64_t>(dcb * dcb);
    } else {
        const int32_t dr = p.c[0] - x.c[0];
        const int32_t dg = p.c[1] - x.c[1];
        const int32_t db = p.c[2] - x.c[2];
        e = m.w[0] * static_cast<uint64_t>(dr * dr) + m.w[1] * static_cast<uint64_t>(dg * dg) +
            m.w[2] * static_cast<uint64_t>(db * db);
    }
    if constexpr (kAlpha) {
        const int32_t da = p.c[3] - x.c[3];
        e += m.w[3] * static_cast<uint64_t>(da * da);
    }
    return e;
}

inline uint64_t bc7Error(const Bc7Metric& m, const Bc7Colour& p, const Bc7Colour& x, bool alpha) {
    if (m.perceptual) return alpha ? bc7ErrorOf<true, true>(m, p, x) : bc7ErrorOf<true, false>(m, p, x);
    return alpha ? bc7ErrorOf<false, true>(m, p, x) : bc7ErrorOf<false, false>(m, p, x);
}

// Clamps to 0..1; NaN (from a nearly singular least-squares fit) goes to 0.
inline float bc7Unit(float v) {
    // The order of the tests matters: NaN fails v > 0 and takes the last branch, whereas
    // std::clamp would hand it on to an integer conversion and a table index in bc7Quantise.
    return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f;
}

inline uint64_t bc7AddSaturating(uint64_t a, uint64_t b) {
    // Comparing against kBc7NoError - b avoids forming a sum that wraps round. An operand equal to
    // kBc7NoError therefore keeps the result there, and a subset without a result can't look
    // cheap.
    return a > kBc7NoError - b ? kBc7NoError : a + b;
}

// An error made comparable across modes: float, times the mode's factor, rounded.
uint64_t bc7Score(uint64_t error, float factor) {
    // An error of 10 with factor 1.25 becomes 12.5 + 0.5 = 13. Float holds 24 significant bits, so
    // large errors that lie close together may end in the same score.
    const float scaled = static_cast<float>(error) * factor + 0.5f;
    // 2^64 and above (and NaN) would not convert.
    if (!(scaled < 18446744073709551616.0f)) return kBc7NoError;
    // A small factor can turn a non-zero error into score 0 (10 * 0.04 + 0.5 truncates to 0), and
    // the block functions treat score 0 as final.
    return scaled <= 0.0f ? 0 : static_cast<uint64_t>(scaled);
}

// [SECTION] Partition search

// Bounding-box endpoints, projection thresholds and the metric; stops once above the limit.
template <bool kAlpha, bool kPerceptual, int32_t kEntries>
uint64_t bc7EstimateSubset(const Bc7Colour block[16], uint32_t members, const uint8_t* weights, const Bc7Metric& metric,
                           uint64_t limit) {
    constexpr int32_t kChannels = kAlpha ? 4 : 3;
    // The seeds are inverted so that the first member sets both bounds. Without alpha, channel 3
    // keeps its seed, and the loops below stop before it.
    int32_t low[4] = {255, 255, 255, 255};
    int32_t high[4] = {0, 0, 0, 0};
    // rest & (rest - 1) clears the lowest set bit, so members are visited by rising texel number:
    // mask 0b1010 gives texel 1, then 3.
    for (uint32_t rest = members; rest != 0; rest &= rest - 1) {
        const Bc7Colour& x = block[std::countr_zero(rest)];
        for (int32_t c = 0; c < kChannels; ++c) {
            low[c] = std::min(low[c], x.c[c]);
            high[c] = std::max(high[c], x.c[c]);
        }
    }
    // The diagonal of the box, with no component below 0 for a subset that has members. It takes
    // every channel as rising together, which costs no axis search; the result serves to rank
    // partitions and is not the error of the encoded block.
    int32_t d[4] = {0, 0, 0, 0};
    for (int32_t c = 0; c < kChannels; ++c) d[c] = high[c] - low[c];

    Bc7Colour palette[kEntries];
    int32_t dots[kEntries];
    for (int32_t k = 0; k < kEntries; ++k) {
        const int32_t w = weights[k];
        Bc7Colour& p = palette[k];
        p.c[3] = 255;
        dots[k] = 0;
        for (int32_t c = 0; c < kChannels; ++c) {
            // The weights run on a scale of 64 and 32 rounds to nearest: low 10, high 20 and
            // weight 21 give (430 + 420 + 32) >> 6 = 13. bc7Evaluate interpolates the same way.
            p.c[c] = ((64 - w) * low[c] + w * high[c] + 32) >> 6;
            dots[k] += p.c[c] * d[c];
        }
        if constexpr (kPerceptual) bc7SetPerceptual(p);
    }
    // Midpoints between neighbouring entries along the diagonal. With one channel from 0 to 64 and
    // weights 0, 21, 43, 64 the dots are 0, 1344, 2752, 4096 and the thresholds 672, 2048, 3424. A
    // texel of 32 has dot 2048, passes two of them and takes entry 2.
    int32_t thresholds[kEntries - 1];
    for (int32_t k = 0; k + 1 < kEntries; ++k) thresholds[k] = (dots[k] + dots[k + 1] + 1) >> 1;

    uint64_t error = 0;
    for (uint32_t rest = members; rest != 0; rest &= rest - 1) {
        const Bc7Colour& x = block[std::countr_zero(rest)];
        int32_t dot = 0;
        for (int32_t c = 0; c < kChannels; ++c) dot += x.c[c] * d[c];
        // A texel on a threshold takes the upper entry.
        int32_t index = 0;
        // Counting the thresholds passed gives the index without a branch. In a flat subset every
        // dot and threshold is 0, so the last entry is taken; all entries are equal there and the
        // error is still 0.
        for (int32_t k = 0; k + 1 < kEntries; ++k) index += dot >= thresholds[k] ? 1 : 0;
        error += bc7ErrorOf<kPerceptual, kAlpha>(metric, palette[index], x);
        // The value returned here is a partial sum. It tells the caller that the limit was passed,
        // not what the subset's full error is.
        if (error > limit) return error;
    }
    return error;
}

using Bc7EstimateFn = uint64_t (*)(const Bc7Colour*, uint32_t, const uint8_t*, const Bc7Metric&, uint64_t);

// firstBest is the partition that led after the opening positions; its bit in the candidate's mask
// says whether the candidate is still worth an estimate.
bool bc7FilterAllows(uint32_t partition, uint32_t firstBest) {
    return (gBc7Tables.filterMasks[partition] >> firstBest) & 1u;
}

// The partition of modes 1 (RGB, 8 entries) and 7 (RGBA, 4 entries) by estimate.
uint32_t bc7FindPartition(const Bc7Colour block[16], bool alpha, const Bc7IndexSet& set, const Bc7Metric& metric,
                          const Bc7Params& params) {
    // With fewer than two candidates there is nothing to compare, so partition 0 is used without
    // an estimate.
    if (params.maxPartitions < 2) return 0;
    // The metric and channel count are settled once per block. The entry counts 4 and 8 must match
    // the index set passed in by bc7EncodeTwoSubsets, since the estimate reads that many weights.
    const Bc7EstimateFn estimate =
        alpha ? (metric.perceptual ? bc7EstimateSubset<true, true, 4> : bc7EstimateSubset<true, false, 4>)
              : (metric.perceptual ? bc7EstimateSubset<false, true, 8> : bc7EstimateSubset<false, false, 8>);
    const uint32_t positions = std::min<uint32_t>(params.maxPartitions, 64);
    uint32_t best = 0;
    uint64_t bestError = kBc7NoError;
    uint32_t firstBest = 0;
    // An estimate of 0 ends the search, as no later partition could be strictly lower. On equal
    // estimates the earlier position in the search order stays.
    for (uint32_t position = 0; position < positions && bestError != 0; ++position) {
        // Frozen when the filtered range begins, so that later leaders don't change which
        // candidates the filter lets through.
        if (position == kBc7FilterFirst) firstBest = best;
        const uint32_t partition = kBc7SearchOrder[position];
        if (params.partitionFilter && position >= kBc7FilterFirst && position <= kBc7FilterLast &&
            !bc7FilterAllows(partition, firstBest)) {
            // A partition the filter rejects can't be the leader, so the rule at the end of the
            // loop, which would stop here, has to be applied before the skip.
            if (position == kBc7FilterLast) break;
            continue;
        }
        const uint32_t mask = gBc7Tables.partitionMasks[partition];
        // Set bits of the mask belong to the second subset, clear bits to the first; the
        // complement is cut to the 16 texels. If the first subset alone reaches the best sum, the
        // second is not estimated.
        const uint64_t error0 = estimate(block, ~mask & 0xFFFFu, set.weights, metric, bestError);
        if (error0 < bestError) {
            const uint64_t error1 = estimate(block, mask, set.weights, metric, bestError);
            uint64_t sum = bc7AddSaturating(error0, error1);
            // The factor biases the choice towards or away from the first 16 partitions. The
            // product is made in double and checked against 2^64, because converting a larger
            // value to an integer is undefined.
            if (partition < 16) {
                const double scaled = static_cast<double>(sum) * static_cast<double>(params.lowPartitionFactor) + 0.5;
                sum = scaled < 18446744073709551616.0 ? static_cast<uint64_t>(std::max(scaled, 0.0)) : kBc7NoError;
            }
            if (sum < bestError) {
                best = partition;
                bestError = sum;
            }
        }
        // Past this position the search goes on only if the partition just tried has taken the
        // lead. This holds with the partition filter switched off as well.
        if (position == kBc7FilterLast && best != partition) break;
    }
    return best;
}

// [SECTION] Quantisation and evaluation

// How a subset's endpoints are stored: 6 bits and a shared p-bit (mode 1), 7 bits
// (mode 5 colour), 7 bits and a p-bit each (mode 6), 5 bits and a p-bit each (mode 7).
enum class Bc7Quantiser : uint8_t { Mode1, Mode5, Mode6, Mode7 };

// One subset to encode.
struct Bc7SubsetParams {
    // Only the first count texels are valid. bc7EncodeSubset divides by count, so it must be at
    // least 1.
    int32_t count = 0;
    Bc7Colour texels[16];
    // Not owned; bc7FillSubset points it at a table in gBc7Tables.
    const Bc7IndexSet* indices = nullptr;  // palette size and weights
    Bc7Quantiser quantiser = Bc7Quantiser::Mode6;
    bool alpha = false;                     // alpha is part of the subset
    bool leastSquares = true;
    // Multiplies the error of p-bit 1 before it is compared with that of p-bit 0: above 1 it
    // favours 0, below 1 it favours 1.
    float pbitOneFactor = 1.0f;
    Bc7Metric metric;
};

// Turns a stored code back into the 0..255 value used for the palette. The p-bit is the lowest bit
// below the code: in mode 6, code 100 with p-bit 1 is 201. Mode 5 ignores pbit. This has to agree
// with the rounding in bc7Quantise, or errors would be measured for other colours than those
// chosen.
inline int32_t bc7Decoded(Bc7Quantiser quantiser, int32_t code, int32_t pbit) {
    switch (quantiser) {
        case Bc7Quantiser::Mode1: return bc7Expand((code << 1) | pbit, 7);
        case Bc7Quantiser::Mode5: return bc7Expand(code, 7);
        case Bc7Quantiser::Mode6: return (code << 1) | pbit;
        case Bc7Quantiser::Mode7: return bc7Expand((code << 1) | pbit, 6);
    }
    return 0;
}

// The endpoints (in 0..1) as codes: each p-bit keeps the smaller error, 0 on ties.
Bc7Codes bc7Quantise(const Bc7SubsetParams& sp, const float lowIn[4], const float highIn[4]) {
    const Bc7Tables& t = gBc7Tables;
    const int32_t channels = sp.alpha ? 4 : 3;
    float v[2][4];
    // Clamping to 0..1 first is what keeps the truncated codes below within the threshold tables.
    // All four channels are quantised, but only the subset's own channels count in choosing a
    // p-bit.
    for (int32_t c = 0; c < 4; ++c) {
        v[0][c] = bc7Unit(lowIn[c]);
        v[1][c] = bc7Unit(highIn[c]);
    }
    Bc7Codes codes;
    switch (sp.quantiser) {
        case Bc7Quantiser::Mode1: {
            uint8_t q[2][2][4];
            float error[2] = {0.0f, 0.0f};
            for (int32_t p = 0; p < 2; ++p) {
                for (int32_t e = 0; e < 2; ++e) {
                    for (int32_t c = 0; c < 4; ++c) {
                        // Truncation gives the lower candidate and the threshold for that code and
                        // p-bit decides whether to step up. At 1.0 the code is 63; should it step
                        // to 64, the clamp brings 128 + p back to 126 + p, which is code 63 again.
                        int32_t code = static_cast<int32_t>(63.0f * v[e][c]);
                        if (v[e][c] > t.thresholds6[code][p]) ++code;
                        code = std::clamp(2 * code + p, p, 126 + p);
                        q[p][e][c] = static_cast<uint8_t>(code >> 1);
                        if (c < channels) {
                            const float d = static_cast<float>(bc7Expand(code, 7)) / 255.0f - v[e][c];
                            error[p] += d * d;
                        }
                    }
                }
            }
            // Mode 1 has one p-bit for both endpoints, so the errors of both are summed before
            // this comparison and the codes of the chosen p-bit are taken together.
            const int32_t p = error[1] * sp.pbitOneFactor < error[0] ? 1 : 0;
            std::memcpy(codes.low, q[p][0], 4);
            std::memcpy(codes.high, q[p][1], 4);
            codes.pbits[0] = codes.pbits[1] = static_cast<uint8_t>(p);
            // A channel whose endpoints differ keeps codes one apart, towards the middle of the range.
            for (int32_t c = 0; c < 3; ++c) {
                // Equal codes would give the same value in every palette entry and lose the
                // channel's variation. Codes 40 and 40 become 39 and 40; 20 and 20 become 20 and
                // 21. A channel that was really constant is left alone.
                if (codes.low[c] != codes.high[c] || v[0][c] == v[1][c]) continue;
                if (codes.low[c] > 31) --codes.low[c];
                else if (codes.high[c] < 63) ++codes.high[c];
                else if (codes.low[c] > 0) --codes.low[c];
            }
            break;
        }
        case Bc7Quantiser::Mode7:
        case Bc7Quantiser::Mode6: {
            const bool mode7 = sp.quantiser == Bc7Quantiser::Mode7;
            // Each endpoint has its own p-bit here, so the two are quantised independently and may
            // end with different p-bits.
            for (int32_t e = 0; e < 2; ++e) {
                uint8_t q[2][4];
                float error[2] = {0.0f, 0.0f};
                for (int32_t p = 0; p < 2; ++p) {
                    for (int32_t c = 0; c < 4; ++c) {
                        int32_t code;
                        int32_t value;
                        if (mode7) {
                            code = static_cast<int32_t>(31.0f * v[e][c]);
                            if (v[e][c] > t.thresholds5[code][p]) ++code;
                            code = std::clamp(2 * code + p, p, 62 + p);
                            value = bc7Expand(code, 6);
                        } else {
                            // Finds the nearest value whose lowest bit is p. For 100.3, p = 0
                            // gives 100 and p = 1 gives 101; the squared errors 0.09 and 0.49
                            // choose p = 0 at factor 1. At 255 with p = 0 the rounding reaches
                            // 256, which the clamp returns to 254.
                            code =
                                p + 2 * static_cast<int32_t>((255.0f * v[e][c] - static_cast<float>(p)) * 0.5f + 0.5f);
                            code = std::clamp(code, p, 254 + p);
                            value = code;
                        }
                        // The lowest bit is the p-bit and is kept apart in codes.pbits, so only
                        // the upper bits go into the code.
                        q[p][c] = static_cast<uint8_t>(code >> 1);
                        if (c < channels) {
                            const float d = static_cast<float>(value) - 255.0f * v[e][c];
                            error[p] += d * d;
                        }
                    }
                }
                const int32_t p = error[1] * sp.pbitOneFactor < error[0] ? 1 : 0;
                std::memcpy(e == 0 ? codes.low : codes.high, q[p], 4);
                codes.pbits[e] = static_cast<uint8_t>(p);
            }
            break;
        }
        case Bc7Quantiser::Mode5: {
            for (int32_t e = 0; e < 2; ++e) {
                for (int32_t c = 0; c < 4; ++c) {
                    // Without a p-bit there is one candidate per channel and no error to compare.
                    // A step past 127 at the top of the range is undone by the clamp.
                    int32_t code = static_cast<int32_t>(127.0f * v[e][c]);
                    if (v[e][c] > t.thresholds7[code]) ++code;
                    (e == 0 ? codes.low : codes.high)[c] = static_cast<uint8_t>(std::clamp(code, 0, 127));
                }
            }
            break;
        }
    }
    return codes;
}

// Alpha codes are left out for subsets without alpha, as they don't change the error there.
bool bc7SameCodes(const Bc7Codes& a, const Bc7Codes& b, int32_t channels) {
    for (int32_t c = 0; c < channels; ++c) {
        if (a.low[c] != b.low[c] || a.high[c] != b.high[c]) return false;
    }
    return a.pbits[0] == b.pbits[0] && a.pbits[1] == b.pbits[1];
}

// Gives every texel its palette entry; the result replaces the best when its error is lower.
void bc7Evaluate(const Bc7SubsetParams& sp, const Bc7Codes& codes, Bc7SubsetResult& best) {
    // best is both input and output: its error is the limit to beat and its codes allow a repeat
    // to be skipped. It must start as an empty result with error kBc7NoError, which
    // bc7EncodeSubset sees to.
    const int32_t channels = sp.alpha ? 4 : 3;
    // Endpoints already evaluated give the same error.
    if (best.error != kBc7NoError && bc7SameCodes(codes, best.codes, channels)) return;

    int32_t low[4];
    int32_t high[4];
    for (int32_t c = 0; c < 4; ++c) {
        low[c] = bc7Decoded(sp.quantiser, codes.low[c], codes.pbits[0]);
        high[c] = bc7Decoded(sp.quantiser, codes.high[c], codes.pbits[1]);
    }
    const Bc7IndexSet& set = *sp.indices;
    const int32_t n = set.count;
    Bc7Colour palette[16];
    for (int32_t k = 0; k < n; ++k) {
        const int32_t w = set.weights[k];
        for (int32_t c = 0; c < 4; ++c) palette[k].c[c] = ((64 - w) * low[c] + w * high[c] + 32) >> 6;
        bc7SetPerceptual(palette[k]);
    }

    uint8_t selectors[16];
    uint64_t total = 0;
    // The perceptual terms weigh directions differently from plain distance, so a projection could
    // miss the nearest entry; every entry is tried instead. The lowest index wins a tie, and an
    // exact match ends the scan.
    if (sp.metric.perceptual) {
        for (int32_t i = 0; i < sp.count; ++i) {
            const Bc7Colour& x = sp.texels[i];
            uint64_t bestTexel = bc7Error(sp.metric, palette[0], x, sp.alpha);
            int32_t bestIndex = 0;
            for (int32_t k = 1; k < n && bestTexel != 0; ++k) {
                const uint64_t e = bc7Error(sp.metric, palette[k], x, sp.alpha);
                if (e < bestTexel) {
                    bestTexel = e;
                    bestIndex = k;
                }
            }
            selectors[i] = static_cast<uint8_t>(bestIndex);
            total += bestTexel;
            // No longer able to replace the best.
            if (total >= best.error) return;
        }
    } else {
        // For the plain metric each texel is projected on the line from low to high, which leaves
        // two neighbouring entries to compare. With 16 entries from 0 to 150 in one channel, a
        // texel of 75 gives 11250 * 16 / 22500 = 8, so entries 8 and 7 are measured. A tie takes
        // the upper one.
        int32_t d[4] = {0, 0, 0, 0};
        int32_t length2 = 0;
        for (int32_t c = 0; c < channels; ++c) {
            d[c] = high[c] - low[c];
            length2 += d[c] * d[c];
        }
        // The small addend prevents 0 / 0 when both endpoints decode to the same colour; the index
        // then comes out as 0 and is clamped to 1.
        const float denominator = static_cast<float>(length2) + 0.00000125f;
        for (int32_t i = 0; i < sp.count; ++i) {
            const Bc7Colour& x = sp.texels[i];
            int32_t dot = 0;
            for (int32_t c = 0; c < channels; ++c) dot += (x.c[c] - low[c]) * d[c];
            int32_t index = static_cast<int32_t>(static_cast<float>(dot * n) / denominator + 0.5f);
            // Starting at 1 keeps index - 1 valid, and texels beyond either end still compare the
            // two outermost entries.
            index = std::clamp(index, 1, n - 1);
            const uint64_t upper = bc7Error(sp.metric, palette[index], x, sp.alpha);
            const uint64_t lower = bc7Error(sp.metric, palette[index - 1], x, sp.alpha);
            if (lower < upper) {
                selectors[i] = static_cast<uint8_t>(index - 1);
                total += lower;
            } else {
                selectors[i] = static_cast<uint8_t>(index);
                total += upper;
            }
            // Leaving here keeps best untouched, since the new selectors are still in a local
            // array.
            if (total >= best.error) return;
        }
    }
    best.error = total;
    best.codes = codes;
    std::memcpy(best.selectors, selectors, static_cast<size_t>(sp.count));
}

// [SECTION] Subset encoding

// Modes 1 and 7: one colour from the single-colour tables, every selector on one entry.
void bc7EncodeSingleColour(const Bc7SubsetParams& sp, const int32_t colour[4], Bc7SubsetResult& result) {
    // Used for flat subsets and, with the rounded mean, as a last attempt for others. The tables
    // give, per channel value, the endpoint codes and their error when every texel uses one fixed
    // entry, so each colour component must be in 0..255.
    const Bc7Tables& t = gBc7Tables;
    Bc7Colour decoded;
    decoded.c[3] = 255;
    result = Bc7SubsetResult{};
    uint8_t selector;
    if (sp.quantiser == Bc7Quantiser::Mode1) {
        uint32_t error[2] = {0, 0};
        for (int32_t p = 0; p < 2; ++p) {
            for (int32_t c = 0; c < 3; ++c) error[p] += t.single1[colour[c]][p].error;
        }
        // The p-bit is shared by the three channels, so their table errors are summed first. P-bit
        // 1 is taken only if it is strictly better.
        const int32_t p = error[0] != 0 && error[1] < error[0] ? 1 : 0;
        for (int32_t c = 0; c < 3; ++c) {
            const Bc7SingleEntry& entry = t.single1[colour[c]][p];
            result.codes.low[c] = entry.low;
            result.codes.high[c] = entry.high;
            // The factors 46 and 18 are the interpolation for entry 2 of the eight-entry palette,
            // so they must stay in step with the selector set below.
            decoded.c[c] =
                (46 * bc7Expand((entry.low << 1) | p, 7) + 18 * bc7Expand((entry.high << 1) | p, 7) + 32) >> 6;
        }
        result.codes.pbits[0] = result.codes.pbits[1] = static_cast<uint8_t>(p);
        selector = 2;
    } else {
        int32_t bestPair = 0;
        uint32_t bestError = std::numeric_limits<uint32_t>::max();
        // Bit 0 of pair is the p-bit of the low endpoint and bit 1 that of the high one: pair 2
        // means low 0, high 1. All four channels have to share the pair, so their errors are
        // summed before choosing.
        for (int32_t pair = 0; pair < 4; ++pair) {
            uint32_t error = 0;
            for (int32_t c = 0; c < 4; ++c) error += t.single7[colour[c]][pair].error;
            if (error < bestError) {
                bestError = error;
                bestPair = pair;
            }
        }
        const int32_t lowPbit = bestPair & 1;
        const int32_t highPbit = bestPair >> 1;
        for (int32_t c = 0; c < 4; ++c) {
            const Bc7SingleEntry& entry = t.single7[colour[c]][bestPair];
            result.codes.low[c] = entry.low;
            result.codes.high[c] = entry.high;
            decoded.c[c] = (43 * bc7Expand((entry.low << 1) | lowPbit, 6) +
                            21 * bc7Expand((entry.high << 1) | highPbit, 6) + 32) >> 6;
        }
        result.codes.pbits[0] = static_cast<uint8_t>(lowPbit);
        result.codes.pbits[1] = static_cast<uint8_t>(highPbit);
        // Entry 1 of the four-entry palette has weight 21, which matches the factors 43 and 21
        // above.
        selector = 1;
    }
    bc7SetPerceptual(decoded);
    // The error is measured against the real texels and not taken from the tables, because colour
    // may be a mean that no texel has.
    uint64_t error = 0;
    for (int32_t i = 0; i < sp.count; ++i) {
        error += bc7Error(sp.metric, decoded, sp.texels[i], sp.alpha);
        result.selectors[i] = selector;
    }
    result.error = error;
}

// Main axis of a subset without alpha: a few products with the RGB covariance.
void bc7AxisWithoutAlpha(const Bc7SubsetParams& sp, const float mean[4], float axis[4]) {
    float cov[6] = {};  // rr, rg, rb, gg, gb, bb
    for (int32_t i = 0; i < sp.count; ++i) {
        const float r = static_cast<float>(sp.texels[i].c[0]) - mean[0];
        const float g = static_cast<float>(sp.texels[i].c[1]) - mean[1];
        const float b = static_cast<float>(sp.texels[i].c[2]) - mean[2];
        cov[0] += r * r;
        cov[1] += r * g;
        cov[2] += r * b;
        cov[3] += g * g;
        cov[4] += g * b;
        cov[5] += b * b;
    }
    // Repeated multiplication by the covariance turns this start vector towards the direction of
    // greatest spread. Three passes give an approximate axis, which is enough as the endpoints are
    // refined later.
    float v[3] = {0.9f, 1.0f, 0.7f};
    for (int32_t iteration = 0; iteration < 3; ++iteration) {
        const float r = cov[0] * v[0] + cov[1] * v[1] + cov[2] * v[2];
        const float g = cov[1] * v[0] + cov[3] * v[1] + cov[4] * v[2];
        const float b = cov[2] * v[0] + cov[4] * v[1] + cov[5] * v[2];
        v[0] = r;
        v[1] = g;
        v[2] = b;
        // Dividing by the largest component stops the values from growing with each pass; a vector
        // near zero is left as it is to avoid dividing by almost nothing.
        const float largest = std::max({std::fabs(r), std::fabs(g), std::fabs(b)});
        if (largest > 0.0000000001f) {
            for (float& x : v) x /= largest;
        }
    }
    const float length2 = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
    if (length2 >= 0.0000000001f) {
        const float length = std::sqrt(length2);
        for (int32_t c = 0; c < 3; ++c) axis[c] = v[c] / length;
    } else {
        // A zero axis tells bc7EncodeSubset that no direction was found, and it then uses a fixed
        // one.
        axis[0] = axis[1] = axis[2] = 0.0f;
    }
    // Keeps alpha out of the projections, which run over four channels.
    axis[3] = 0.0f;
}

// Main axis with alpha: each texel's difference pulls the axis its way, one pass.
void bc7AxisWithAlpha(const Bc7SubsetParams& sp, const float mean[4], float axis[4]) {
    for (int32_t c = 0; c < 4; ++c) axis[c] = 0.0f;
    for (int32_t i = 0; i < sp.count; ++i) {
        float d[4];
        for (int32_t c = 0; c < 4; ++c) d[c] = static_cast<float>(sp.texels[i].c[c]) - mean[c];
        float u[4];
        // The first texel has no axis to compare with, so it uses its own difference.
        for (int32_t c = 0; c < 4; ++c) u[c] = i == 0 ? d[c] : axis[c];
        const float length = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2] + u[3] * u[3]);
        if (length != 0.0f) {
            for (float& x : u) x /= length;
        }
        // Multiplying the difference by its signed dot product lets texels on opposite sides of
        // the mean add up instead of cancelling: with the axis along +red, a difference of -3 has
        // dot -3 and adds +9.
        const float dot = d[0] * u[0] + d[1] * u[1] + d[2] * u[2] + d[3] * u[3];
        for (int32_t c = 0; c < 4; ++c) axis[c] += d[c] * dot;
    }
    const float length = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2] + axis[3] * axis[3]);
    // A zero sum is left at zero, for which the caller has a fixed axis.
    if (length != 0.0f) {
        for (int32_t c = 0; c < 4; ++c) axis[c] /= length;
    }
}

// Tries up to three sets of endpoints and keeps the best in best: the extremes along the main
// axis, a least-squares refit to the indices these gave, and, in modes 1 and 7, the single mean
// colour. The refit needs the selectors of the first attempt, so that order can't change. A flat
// subset in modes 1 and 7 skips all this and goes straight to the tables.
void bc7EncodeSubset(const Bc7SubsetParams& sp, Bc7SubsetResult& best) {
    best = Bc7SubsetResult{};
    const int32_t channels = sp.alpha ? 4 : 3;
    const bool singleColourMode = sp.quantiser == Bc7Quantiser::Mode1 || sp.quantiser == Bc7Quantiser::Mode7;

    int32_t lowest[4] = {255, 255, 255, 255};
    int32_t highest[4] = {0, 0, 0, 0};
    float sum[4] = {};
    for (int32_t i = 0; i < sp.count; ++i) {
        for (int32_t c = 0; c < 4; ++c) {
            const int32_t x = sp.texels[i].c[c];
            lowest[c] = std::min(lowest[c], x);
            highest[c] = std::max(highest[c], x);
            sum[c] += static_cast<float>(x);
        }
    }
    if (singleColourMode) {
        bool flat = true;
        for (int32_t c = 0; c < channels; ++c) flat = flat && lowest[c] == highest[c];
        if (flat) {
            bc7EncodeSingleColour(sp, sp.texels[0].c, best);
            return;
        }
    }

    float mean[4];
    float meanUnit[4];
    for (int32_t c = 0; c < 4; ++c) {
        mean[c] = sum[c] / static_cast<float>(sp.count);
        meanUnit[c] = std::clamp(mean[c] / 255.0f, 0.0f, 1.0f);
    }

    float axis[4];
    if (sp.alpha) bc7AxisWithAlpha(sp, mean, axis);
    else bc7AxisWithoutAlpha(sp, mean, axis);
    // The axis is of length 1 or 0 at this point, so 0.5 separates the two with room for rounding.
    if (axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2] + axis[3] * axis[3] < 0.5f) {
        if (sp.metric.perceptual) {
            // The same proportions as the integer luma weights: 109, 366 and 37 over 512.
            axis[0] = 0.213f;
            axis[1] = 0.715f;
            axis[2] = 0.072f;
            axis[3] = sp.alpha ? 0.715f : 0.0f;
        } else {
            axis[0] = axis[1] = axis[2] = 1.0f;
            axis[3] = sp.alpha ? 1.0f : 0.0f;
        }
        const float length = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2] + axis[3] * axis[3]);
        for (float& x : axis) x /= length;
    }

    float lowestProjection = 1e9f;
    float highestProjection = -1e9f;
    for (int32_t i = 0; i < sp.count; ++i) {
        float dot = 0.0f;
        // Distances along the axis from the mean, in steps of 0..255. They are divided by 255
        // below: mean 100, axis component 1 and lowest projection -20 give a low endpoint of 80 /
        // 255.
        for (int32_t c = 0; c < 4; ++c) dot += (static_cast<float>(sp.texels[i].c[c]) - mean[c]) * axis[c];
        lowestProjection = std::min(lowestProjection, dot);
        highestProjection = std::max(highestProjection, dot);
    }
    float low[4];
    float high[4];
    float lowSum = 0.0f;
    float highSum = 0.0f;
    for (int32_t c = 0; c < 4; ++c) {
        low[c] = std::clamp(meanUnit[c] + axis[c] * lowestProjection / 255.0f, 0.0f, 1.0f);
        high[c] = std::clamp(meanUnit[c] + axis[c] * highestProjection / 255.0f, 0.0f, 1.0f);
        lowSum += low[c];
        highSum += high[c];
    }
    // The sign of the axis is arbitrary; this makes the darker end by channel sum the low one.
    // Both arrays are swapped whole, so single channels may still fall from low to high.
    if (highSum < lowSum) std::swap(low, high);

    bc7Evaluate(sp, bc7Quantise(sp, low, high), best);
    if (best.error == 0) return;

    // With the indices held fixed, finds the two end colours A and B for which w * A + (1 - w) * B
    // comes closest to the texels, each channel on its own but with the same three sums. For s1 =
    // s2 = 1, s3 = 0, t = 300 and q = 200 this gives atOne = 200 and atZero = 100.
    if (sp.leastSquares) {
        const Bc7IndexSet& set = *sp.indices;
        float s1 = 0.0f;
        float s2 = 0.0f;
        float s3 = 0.0f;
        float t[4] = {};
        float q[4] = {};
        for (int32_t i = 0; i < sp.count; ++i) {
            const int32_t k = best.selectors[i];
            s1 += set.ww[k];
            s2 += set.mm[k];
            s3 += set.wm[k];
            for (int32_t c = 0; c < 4; ++c) {
                const float x = static_cast<float>(sp.texels[i].c[c]);
                t[c] += x;
                q[c] += set.w[k] * x;
            }
        }
        const float det = s2 * s1 - s3 * s3;
        // A determinant of exactly 0, as when the indices don't tell two ends apart, makes both
        // solutions 0. They are then evaluated like others and dropped unless better.
        const float inverse = det != 0.0f ? 1.0f / det : 0.0f;
        float atOne[4];
        float atZero[4];
        for (int32_t c = 0; c < 4; ++c) {
            atOne[c] = (s2 * q[c] - s3 * (t[c] - q[c])) * inverse;
            atZero[c] = (s1 * (t[c] - q[c]) - s3 * q[c]) * inverse;
        }
        // A subset without alpha is treated as opaque, so both ends are fixed at 255 whatever the
        // fit gave.
        if (!sp.alpha) atOne[3] = atZero[3] = 255.0f;
        for (int32_t c = 0; c < 4; ++c) {
            const bool outside = atOne[c] < 0.0f || atOne[c] > 255.0f || atZero[c] < 0.0f || atZero[c] > 255.0f;
            // A constant channel needs no fit: if the solution left 0..255, its known value is
            // used for both ends. Other values out of range are clamped in bc7Quantise.
            if (outside && lowest[c] == highest[c]) atOne[c] = atZero[c] = static_cast<float>(lowest[c]);
            atOne[c] /= 255.0f;
            atZero[c] /= 255.0f;
        }
        // The weight-1 solution goes in as palette entry 0; every texel is indexed afresh.
        bc7Evaluate(sp, bc7Quantise(sp, atOne, atZero), best);
        if (best.error == 0) return;
    }

    if (singleColourMode) {
        int32_t colour[4];
        // meanUnit is within 0..1, so the rounded components stay within 0..255 as the table
        // lookup requires.
        for (int32_t c = 0; c < 4; ++c) colour[c] = static_cast<int32_t>(meanUnit[c] * 255.0f + 0.5f);
        Bc7SubsetResult single;
        bc7EncodeSingleColour(sp, colour, single);
        // Strictly lower, so on a tie the fitted endpoints stay.
        if (single.error < best.error) best = single;
    }
}

// [SECTION] Mode 5 alpha

void bc7EvaluateAlpha(const Bc7Colour block[16], uint64_t weight, int32_t low, int32_t high, Bc7AlphaResult& best) {
    // With four entries and one channel, trying every entry is simple enough; a tie takes the
    // lowest index. The endpoints are used as whole bytes, without a quantiser.
    int32_t palette[4];
    for (int32_t k = 0; k < 4; ++k) palette[k] = ((64 - kBc7Weights2[k]) * low + kBc7Weights2[k] * high + 32) >> 6;
    Bc7AlphaResult result;
    uint64_t sum = 0;
    for (int32_t i = 0; i < 16; ++i) {
        const int32_t a = block[i].c[3];
        int32_t index = 0;
        for (int32_t k = 1; k < 4; ++k) {
            if (std::abs(palette[k] - a) < std::abs(palette[index] - a)) index = k;
        }
        const int32_t d = palette[index] - a;
        sum += static_cast<uint64_t>(d * d);
        result.selectors[i] = static_cast<uint8_t>(index);
    }
    // The weight is common to all texels, so it is applied once to the sum. The result is then on
    // the same scale as the alpha term of bc7ErrorOf and can be added to the colour error.
    result.error = weight * sum;
    result.low = low;
    result.high = high;
    if (result.error < best.error) best = result;
}

// Adds 0.5, floors and clamps to 0..255; a huge or NaN value never reaches the conversion.
int32_t bc7RoundByte(float v) {
    const float r = std::floor(v + 0.5f);
    return r > 0.0f ? (r < 255.0f ? static_cast<int32_t>(r) : 255) : 0;
}

void bc7EncodeMode5Alpha(const Bc7Colour block[16], uint64_t weight, Bc7AlphaResult& best) {
    best = Bc7AlphaResult{};
    int32_t low = 255;
    int32_t high = 0;
    for (int32_t i = 0; i < 16; ++i) {
        low = std::min(low, block[i].c[3]);
        high = std::max(high, block[i].c[3]);
    }
    // Both ends equal means that all four entries are that value, so the error is 0 whichever
    // selectors are stored.
    if (low == high) {
        best.error = 0;
        best.low = best.high = low;
        return;
    }
    bc7EvaluateAlpha(block, weight, low, high, best);

    // The same equations as in bc7EncodeSubset, for one channel and all 16 texels, using the
    // selectors that the extremes have just produced.
    const Bc7IndexSet& set = gBc7Tables.indices2;
    float s1 = 0.0f;
    float s2 = 0.0f;
    float s3 = 0.0f;
    float t = 0.0f;
    float q = 0.0f;
    for (int32_t i = 0; i < 16; ++i) {
        const int32_t k = best.selectors[i];
        const float a = static_cast<float>(block[i].c[3]);
        s1 += set.ww[k];
        s2 += set.mm[k];
        s3 += set.wm[k];
        t += a;
        q += set.w[k] * a;
    }
    const float det = s2 * s1 - s3 * s3;
    const float inverse = det != 0.0f ? 1.0f / det : 0.0f;
    const float atOne = (s2 * q - s3 * (t - q)) * inverse;
    const float atZero = (s1 * (t - q) - s3 * q) * inverse;
    const int32_t a0 = bc7RoundByte(atOne);
    const int32_t a1 = bc7RoundByte(atZero);
    // The fit may return its ends in either order; sorting them allows the comparison with the
    // pair already tried, and bc7EvaluateAlpha assigns the selectors anew to suit.
    const int32_t fitLow = std::min(a0, a1);
    const int32_t fitHigh = std::max(a0, a1);
    if (fitLow == low && fitHigh == high) return;
    bc7EvaluateAlpha(block, weight, fitLow, fitHigh, best);
}

// [SECTION] Block entry

struct Bc7Block {
    Bc7Colour texels[16];
    Bc7Metric metric;
    // Borrowed from the caller of encodeBc7Block and used during that call only.
    const Bc7Params* params = nullptr;
};

// Packs the chosen texels together in rising order, so selector j of the result belongs to the
// j-th set bit of members and not to texel j of the block.
void bc7FillSubset(Bc7SubsetParams& sp, const Bc7Block& block, uint32_t members, Bc7Quantiser quantiser,
                   const Bc7IndexSet& indices, bool alpha) {
    // The reset matters because bc7EncodeTwoSubsets fills the same object twice.
    sp.count = 0;
    for (uint32_t rest = members; rest != 0; rest &= rest - 1)
        sp.texels[sp.count++] = block.texels[std::countr_zero(rest)];
    sp.indices = &indices;
    sp.quantiser = quantiser;
    sp.alpha = alpha;
    sp.leastSquares = block.params->leastSquares;
    sp.pbitOneFactor = block.params->pbitOneFactor;
    sp.metric = block.metric;
}

void bc7EncodeMode6(const Bc7Block& block, bool alpha, Bc7SubsetResult& result) {
    Bc7SubsetParams sp;
    bc7FillSubset(sp, block, 0xFFFFu, Bc7Quantiser::Mode6, gBc7Tables.indices4, alpha);
    bc7EncodeSubset(sp, result);
}

// Modes 1 and 7: the partition by estimate, then both subsets unless the first already
// scores above the limit. Returns the mode's score.
uint64_t bc7EncodeTwoSubsets(const Bc7Block& block, bool mode7, float factor, uint64_t limit, uint32_t& partition,
                             Bc7SubsetResult results[2]) {
    // Mode 7 has four palette entries and mode 1 has eight. The choice here must match the entry
    // counts in bc7FindPartition and the fixed selectors in bc7EncodeSingleColour.
    const Bc7IndexSet& indices = mode7 ? gBc7Tables.indices2 : gBc7Tables.indices3;
    const Bc7Quantiser quantiser = mode7 ? Bc7Quantiser::Mode7 : Bc7Quantiser::Mode1;
    partition = bc7FindPartition(block.texels, mode7, indices, block.metric, *block.params);
    const uint32_t mask = gBc7Tables.partitionMasks[partition];
    Bc7SubsetParams sp;
    bc7FillSubset(sp, block, ~mask & 0xFFFFu, quantiser, indices, mode7);
    bc7EncodeSubset(sp, results[0]);
    const uint64_t firstScore = bc7Score(results[0].error, factor);
    // results[1] is not filled on this path. The score returned is above limit, and a caller must
    // not pack the subsets then.
    if (firstScore > limit) return firstScore;
    bc7FillSubset(sp, block, mask, quantiser, indices, mode7);
    bc7EncodeSubset(sp, results[1]);
    return bc7Score(bc7AddSaturating(results[0].error, results[1].error), factor);
}

void bc7EncodeOpaque(uint8_t out[16], const Bc7Block& block) {
    const Bc7Params& params = *block.params;
    const bool useMode1 = (params.modeMask >> 1) & 1u;
    // Mode 6 also steps in when the mask allows neither mode of an opaque block, so a block is
    // always written.
    const bool useMode6 = ((params.modeMask >> 6) & 1u) || !useMode1;
    Bc7SubsetResult mode6;
    uint64_t mode6Score = kBc7NoError;
    if (useMode6) {
        bc7EncodeMode6(block, false, mode6);
        mode6Score = bc7Score(mode6.error, params.mode6Factor);
        if (mode6Score == 0) {
            bc7PackMode6(out, mode6);
            return;
        }
    }
    if (useMode1) {
        uint32_t partition = 0;
        Bc7SubsetResult subsets[2];
        const uint64_t score = bc7EncodeTwoSubsets(block, false, params.mode1Factor, mode6Score, partition, subsets);
        // Mode 6 wins a tie. The second condition lets mode 1 be taken at kBc7NoError when mode 6
        // was not tried, as nothing is strictly below that score.
        if (score < mode6Score || (!useMode6 && score <= mode6Score)) {
            bc7PackTwoSubsets(out, 1, partition, subsets);
            return;
        }
    }
    if (!useMode6) bc7EncodeMode6(block, false, mode6);
    bc7PackMode6(out, mode6);
}

void bc7EncodeWithAlpha(uint8_t out[16], const Bc7Block& block) {
    const Bc7Params& params = *block.params;
    const bool useMode5 = (params.modeMask >> 5) & 1u;
    const bool useMode7 = (params.modeMask >> 7) & 1u;
    // Mode 6 is the fallback when the mask allows none of the alpha modes.
    const bool useMode6 = ((params.modeMask >> 6) & 1u) || (!useMode5 && !useMode7);
    Bc7SubsetResult mode6;
    Bc7SubsetResult mode5Colour;
    Bc7AlphaResult mode5Alpha;
    // -1 means that no mode has been tried; the first one tried is then accepted whatever its
    // score.
    int32_t bestMode = -1;
    uint64_t bestScore = kBc7NoError;
    if (useMode6) {
        bc7EncodeMode6(block, true, mode6);
        bestScore = bc7Score(mode6.error, params.mode6Factor);
        bestMode = 6;
        if (bestScore == 0) {
            bc7PackMode6(out, mode6);
            return;
        }
    }
    if (useMode5) {
        Bc7SubsetParams sp;
        // Mode 5 codes colour and alpha apart, each with its own indices, so the colour subset is
        // fitted without alpha and bc7EncodeMode5Alpha does the rest. The two errors can be added
        // because the metric's alpha term is a separate summand.
        bc7FillSubset(sp, block, 0xFFFFu, Bc7Quantiser::Mode5, gBc7Tables.indices2, false);
        bc7EncodeSubset(sp, mode5Colour);
        bc7EncodeMode5Alpha(block.texels, block.metric.w[3], mode5Alpha);
        const uint64_t score = bc7Score(bc7AddSaturating(mode5Colour.error, mode5Alpha.error), params.mode5Factor);
        if (score < bestScore || bestMode < 0) {
            bestScore = score;
            bestMode = 5;
        }
    }
    // Mode 7 is tried last, as its partition search is wasted once a score of 0 is found. Its
    // subsets live in this scope, so a win is packed at once.
    if (bestScore != 0 && useMode7) {
        uint32_t partition = 0;
        Bc7SubsetResult subsets[2];
        const uint64_t score = bc7EncodeTwoSubsets(block, true, params.mode7Factor, bestScore, partition, subsets);
        if (score < bestScore || bestMode < 0) {
            bc7PackTwoSubsets(out, 7, partition, subsets);
            return;
        }
    }
    if (bestMode == 5) bc7PackMode5(out, mode5Colour, mode5Alpha);
    else bc7PackMode6(out, mode6);
}

}  // namespace

// Writes one 16-byte block in any case and returns true if a texel has alpha below 255, which is
// also what selects the alpha modes.
bool encodeBc7Block(uint8_t out[16], const uint32_t texels[16], const Bc7Params& params) {
    Bc7Block block;
    block.params = &params;
    bool opaque = true;
    for (int32_t i = 0; i < 16; ++i) {
        Bc7Colour& x = block.texels[i];
        // Red is in the lowest byte and alpha in the highest: 0xFF0000FF is opaque red.
        for (int32_t c = 0; c < 4; ++c) x.c[c] = static_cast<int32_t>((texels[i] >> (8 * c)) & 0xFFu);
        bc7SetPerceptual(x);
        opaque = opaque && x.c[3] == 255;
    }
    Bc7Metric& metric = block.metric;
    metric.perceptual = params.perceptual;
    if (params.perceptual) {
        // Luma, red-difference and blue-difference weights from the colour weights.
        metric.w[0] = static_cast<uint64_t>(4.0f * static_cast<float>(params.weights[0]));
        // The factor 4 keeps some of the fraction that the conversion cuts off: a weight of 128
        // gives 206 here and 148 for blue difference, next to 512 for luma.
        metric.w[1] = static_cast<uint64_t>(4.0f * static_cast<float>(params.weights[1]) * 0.40322658f);
        metric.w[2] = static_cast<uint64_t>(4.0f * static_cast<float>(params.weights[2]) * 0.29042318f);
        metric.w[3] = 4 * static_cast<uint64_t>(params.weights[3]);
    } else {
        for (int32_t c = 0; c < 4; ++c) metric.w[c] = params.weights[c];
    }
    std::memset(out, 0, 16);
    if (opaque) bc7EncodeOpaque(out, block);
    else bc7EncodeWithAlpha(out, block);
    return !opaque;
}

}  // namespace bkn
