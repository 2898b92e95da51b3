// BC4 and BC5 block encoders.
//
// The search tries endpoint pairs round the block's lowest and highest value,
// in a fixed order, and keeps the first pair of least squared error. The
// candidates are scored all 16 values at once (SSE2), and pairs that cannot
// beat the best so far are passed over; both give the bytes of the plain
// search, value by value and entry by entry.
//
// Index
//   [SECTION] Palette
//   [SECTION] Candidate error
//   [SECTION] Search
//   [SECTION] Public functions

#include "render/bc5_encoder.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace bkn {
namespace {

//-----------------------------------------------------------------------------
// [SECTION] Palette
//-----------------------------------------------------------------------------

// The eight entries of a block with endpoints e0, e1; the interpolated ones
// truncate. e0 > e1 gives six steps between them, e0 <= e1 four and 0, 255.
void bc4EncoderPalette(uint8_t palette[8], int32_t e0, int32_t e1) {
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

//-----------------------------------------------------------------------------
// [SECTION] Candidate error
//-----------------------------------------------------------------------------

// Each value takes its nearest entry, the lowest index on ties; nearest by
// absolute difference is nearest by squared difference, with the same ties.
#if defined(__SSE2__)

struct Bc4Values {
    __m128i v;
};

Bc4Values bc4LoadValues(const uint8_t values[16]) {
    return {_mm_loadu_si128(reinterpret_cast<const __m128i*>(values))};
}

inline __m128i bc4AbsDiff(__m128i a, __m128i b) { return _mm_or_si128(_mm_subs_epu8(a, b), _mm_subs_epu8(b, a)); }

// Total squared error of the palette; the chosen indices go to indices.
inline uint32_t bc4CandidateError(const Bc4Values& values, const uint8_t palette[8], uint8_t indices[16]) {
    const __m128i zero = _mm_setzero_si128();
    __m128i best = bc4AbsDiff(values.v, _mm_set1_epi8(char(palette[0])));
    __m128i index = zero;
    for (int32_t k = 1; k < 8; ++k) {
        const __m128i d = bc4AbsDiff(values.v, _mm_set1_epi8(char(palette[k])));
        // Lanes where d is not strictly below the best keep their index.
        const __m128i keep = _mm_cmpeq_epi8(_mm_subs_epu8(best, d), zero);
        index = _mm_or_si128(_mm_and_si128(keep, index), _mm_andnot_si128(keep, _mm_set1_epi8(char(k))));
        best = _mm_min_epu8(best, d);
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(indices), index);
    const __m128i lo = _mm_unpacklo_epi8(best, zero);
    const __m128i hi = _mm_unpackhi_epi8(best, zero);
    __m128i sum = _mm_add_epi32(_mm_madd_epi16(lo, lo), _mm_madd_epi16(hi, hi));
    sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, _MM_SHUFFLE(1, 0, 3, 2)));
    sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, _MM_SHUFFLE(2, 3, 0, 1)));
    return uint32_t(_mm_cvtsi128_si32(sum));
}

#else

struct Bc4Values {
    uint8_t v[16];
};

Bc4Values bc4LoadValues(const uint8_t values[16]) {
    Bc4Values out;
    std::memcpy(out.v, values, 16);
    return out;
}

inline uint32_t bc4CandidateError(const Bc4Values& values, const uint8_t palette[8], uint8_t indices[16]) {
    uint32_t total = 0;
    for (int32_t i = 0; i < 16; ++i) {
        int32_t best = 256;
        uint8_t index = 0;
        for (int32_t k = 0; k < 8; ++k) {
            const int32_t d = values.v[i] > palette[k] ? values.v[i] - palette[k] : palette[k] - values.v[i];
            if (d < best) {
                best = d;
                index = uint8_t(k);
            }
        }
        indices[i] = index;
        total += uint32_t(best * best);
    }
    return total;
}

#endif

//-----------------------------------------------------------------------------
// [SECTION] Search
//-----------------------------------------------------------------------------

inline uint32_t bc4Square(int32_t d) { return uint32_t(d * d); }

// The least error a candidate can have from the block's lowest and highest
// value alone: the palette spans [low, high], plus 0 and 255 in the six-value
// mode. lo and hi are different texels since the block is not of one value.
inline uint32_t bc4BoundError(int32_t lo, int32_t hi, int32_t low, int32_t high, bool sixValues) {
    uint32_t bound = 0;
    if (lo < low) bound += sixValues ? std::min(bc4Square(low - lo), bc4Square(lo)) : bc4Square(low - lo);
    if (hi > high) bound += sixValues ? std::min(bc4Square(hi - high), bc4Square(255 - hi)) : bc4Square(hi - high);
    return bound;
}

void bc4WriteBlock(uint8_t out[8], int32_t e0, int32_t e1, const uint8_t indices[16]) {
    uint64_t bits = 0;
    for (int32_t i = 0; i < 16; ++i) bits |= uint64_t(indices[i]) << (3 * i);
    out[0] = uint8_t(e0);
    out[1] = uint8_t(e1);
    for (int32_t b = 0; b < 6; ++b) out[2 + b] = uint8_t(bits >> (8 * b));
}

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Public functions
//-----------------------------------------------------------------------------

uint32_t encodeBc4Block(uint8_t out[8], const uint8_t* first, int32_t stride, int32_t radius, uint32_t modeMask) {
    uint8_t values[16];
    for (int32_t i = 0; i < 16; ++i) values[i] = first[std::ptrdiff_t(i) * stride];
    int32_t lo = values[0];
    int32_t hi = values[0];
    for (int32_t i = 1; i < 16; ++i) {
        lo = std::min<int32_t>(lo, values[i]);
        hi = std::max<int32_t>(hi, values[i]);
    }
    if (lo == hi) {
        // e0 = e1 reads back as e0 through index 0.
        std::memset(out, 0, 8);
        out[0] = uint8_t(lo);
        out[1] = uint8_t(lo);
        return 0;
    }
    // A block is always written: a negative radius still tries (lo, hi), and
    // a mask without either mode bit allows both.
    radius = std::max(radius, 0);
    if ((modeMask & (kBc4EightValues | kBc4SixValues)) == 0) modeMask = kBc4EightValues | kBc4SixValues;

    const Bc4Values packed = bc4LoadValues(values);
    uint32_t best = 0xFFFFFFFFu;
    uint8_t palette[8];
    uint8_t indices[16];
    for (int32_t mode = 0; mode < 2; ++mode) {
        if ((modeMask & (mode == 0 ? kBc4EightValues : kBc4SixValues)) == 0) continue;
        const bool sixValues = mode == 1;
        int32_t lastA = -1;
        for (int32_t d1 = -radius; d1 <= radius; ++d1) {
            const int32_t a = std::clamp(lo + d1, 0, 255);
            // A clamped repeat of the row before scores the same, never better.
            if (a == lastA) continue;
            lastA = a;
            int32_t lastB = -1;
            for (int32_t d2 = -radius; d2 <= radius; ++d2) {
                const int32_t b = std::clamp(hi + d2, 0, 255);
                if (b == lastB) continue;
                lastB = b;
                if (a == b) continue;
                const int32_t low = std::min(a, b);
                const int32_t high = std::max(a, b);
                if (bc4BoundError(lo, hi, low, high, sixValues) >= best) continue;
                const int32_t e0 = sixValues ? low : high;
                const int32_t e1 = sixValues ? high : low;
                bc4EncoderPalette(palette, e0, e1);
                const uint32_t error = bc4CandidateError(packed, palette, indices);
                if (error < best) {
                    best = error;
                    bc4WriteBlock(out, e0, e1, indices);
                    // Nothing later is strictly below 0.
                    if (best == 0) return 0;
                }
            }
        }
    }
    return best;
}

void encodeBc5Block(uint8_t out[16], const uint8_t texels[64]) {
    encodeBc4Block(out, texels, 4, 3, kBc4EightValues | kBc4SixValues);
    encodeBc4Block(out + 8, texels + 1, 4, 3, kBc4EightValues | kBc4SixValues);
}

}  // namespace bkn
