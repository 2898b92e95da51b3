/*
 * Checks the BC4 and BC5 encoder against a plain exhaustive search and against blocks worked out
 * by hand. Sixteen-value blocks come from short patterns or a seeded corpus; they are encoded, and
 * the bytes, the returned squared error and an error recomputed with the encoder's truncating
 * palette are compared. Rounded decoding is used for values that both palettes share and for
 * testing the decoder itself. Because bytes are compared as well as errors, a change of candidate
 * order or tie-breaking fails here even where the quality is equal.
 */
#include "render/bc5_encoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "render/bc4_decode.h"

namespace bkn {
namespace {

using Bc5TestValues = std::array<uint8_t, 16>;
using Bc5TestBlock = std::array<uint8_t, 8>;

constexpr uint32_t kBc5TestBothModes = kBc4EightValues | kBc4SixValues;

// Squared error of a block read back with the encoder's palette.
uint32_t bc5TestBlockError(const Bc5TestBlock& block, const Bc5TestValues& values) {
    // The truncating palette is needed here: with rounded entries the sum could differ from the
    // error the encoder returns. For endpoints 20 and 7, index 6 is 75 / 7, which truncates to 10
    // and rounds to 11.
    uint8_t palette[8];
    uint8_t indices[16];
    test::bc4EncoderPalette(block[0], block[1], palette);
    test::bc4BlockIndices(block.data(), indices);
    uint32_t total = 0;
    for (int32_t i = 0; i < 16; ++i) {
        const int32_t d = int32_t(values[i]) - int32_t(palette[indices[i]]);
        // The worst sum is 16 * 255 * 255 = 1040400, so 32 bits are ample.
        total += uint32_t(d * d);
    }
    return total;
}

// Repeats the list over the 16 texels, so five values put the first one again at texels 5, 10 and
// 15. The list must not be empty, as its size is the divisor of the index.
Bc5TestValues bc5TestPattern(std::initializer_list<uint8_t> cycle) {
    Bc5TestValues values{};
    const std::vector<uint8_t> v(cycle);
    for (size_t i = 0; i < 16; ++i) values[i] = v[i % v.size()];
    return values;
}

// The defaults, radius 3 with both modes, must stay equal to what encodeBc5Block searches with,
// since a later test compares its halves with blocks made here.
uint32_t bc5TestEncode(Bc5TestBlock& out, const Bc5TestValues& values, int32_t radius = 3,
                       uint32_t modeMask = kBc5TestBothModes) {
    return encodeBc4Block(out.data(), values.data(), 1, radius, modeMask);
}

// Blocks of every shape the search meets: noise over the whole range and over
// narrow ranges anywhere (the ends included), few distinct values, ramps.
std::vector<Bc5TestValues> bc5TestCorpus() {
    // The fixed seed makes the corpus the same on each run, so a block number in a failure trace
    // can be found again. It holds 300 noise blocks, 60 blocks of few values and 32 ramps, 392 in
    // all.
    std::mt19937 random(49);
    std::vector<Bc5TestValues> corpus;
    for (int32_t n = 0; n < 300; ++n) {
        Bc5TestValues v{};
        const int32_t width = std::array<int32_t, 6>{1, 2, 5, 12, 40, 255}[n % 6];
        // Every seventh block is moved down by 2, so a base of 0 becomes -2 and the clamp below
        // piles values up at 0. As 6 and 7 share no factor, the shift meets each of the six widths
        // in turn.
        const int32_t base = int32_t(random() % uint32_t(256 - width + 1)) - (n % 7 == 0 ? 2 : 0);
        // The upper clamp is needed too: base can be 256 - width, and adding the full width gives
        // 256.
        for (auto& x : v) x = uint8_t(std::clamp(base + int32_t(random() % uint32_t(width + 1)), 0, 255));
        corpus.push_back(v);
    }
    for (int32_t n = 0; n < 60; ++n) {
        const uint8_t a = uint8_t(random());
        const uint8_t b = uint8_t(random());
        const uint8_t c = uint8_t(random());
        Bc5TestValues v{};
        // The two draws give a, b and c about a third of the texels each. The three may coincide,
        // so a block can hold fewer than three distinct values.
        for (size_t i = 0; i < 16; ++i) v[i] = (random() % 3 == 0) ? a : (random() % 2 == 0 ? b : c);
        corpus.push_back(v);
    }
    // The steepest rise ends at 15 * 16 = 240, and its mirror runs from 255 down to 15.
    for (int32_t step = 1; step <= 16; ++step) {
        Bc5TestValues up{};
        Bc5TestValues down{};
        for (size_t i = 0; i < 16; ++i) {
            up[i] = uint8_t(std::min<int32_t>(int32_t(i) * step, 255));
            down[i] = uint8_t(255 - up[i]);
        }
        corpus.push_back(up);
        corpus.push_back(down);
    }
    return corpus;
}

TEST(Bc5Encoder, OneValueGivesThatValueTwiceAndZeroIndices) {
    // The values near 0 and 255 lie within the default radius of 3 of the range's ends, where a
    // search around them would step outside a byte.
    for (const int32_t v : {0, 1, 2, 3, 127, 128, 252, 253, 254, 255}) {
        SCOPED_TRACE("value " + std::to_string(v));
        Bc5TestBlock block{};
        // Filling with a nonzero byte first reveals any output byte that the encoder leaves
        // unwritten, the six index bytes above all.
        block.fill(0xAB);
        EXPECT_EQ(bc5TestEncode(block, bc5TestPattern({uint8_t(v)})), 0u);
        EXPECT_EQ(block, (Bc5TestBlock{uint8_t(v), uint8_t(v), 0, 0, 0, 0, 0, 0}));

        std::array<uint8_t, 64> texels{};
        for (size_t i = 0; i < 16; ++i) {
            texels[4 * i] = uint8_t(v);
            texels[4 * i + 1] = uint8_t(255 - v);
            // Blue and alpha change from texel to texel while red and green are constant, so a
            // channel mix-up would break the one-value result.
            texels[4 * i + 2] = uint8_t(i * 16);
            texels[4 * i + 3] = uint8_t(i);
        }
        std::array<uint8_t, 16> bc5{};
        encodeBc5Block(bc5.data(), texels.data());
        const std::array<uint8_t, 16> expected{uint8_t(v),       uint8_t(v),       0, 0, 0, 0, 0, 0,
                                               uint8_t(255 - v), uint8_t(255 - v), 0, 0, 0, 0, 0, 0};
        EXPECT_EQ(bc5, expected);
    }
}

TEST(Bc5Encoder, ExactBlocksComeBackExactWithTheFirstExactPair) {
    struct Case {
        const char*   name;
        Bc5TestValues values;
        int32_t       e0;
        int32_t       e1;
    };
    const Case cases[] = {
        // The first exact pair is (0, 255) in the eight-value mode.
        {"0 and 255 alternating", bc5TestPattern({0, 255}), 255, 0},
        {"mostly 255 with a 0", bc5TestPattern({255, 255, 255, 0, 255}), 255, 0},
        // (7, 20) holds 10 as its sixth entry; later exact pairs are not better.
        {"10 and 20", bc5TestPattern({10, 20, 20, 10, 10}), 20, 7},
        {"20 and 10 the other way round", bc5TestPattern({20, 10}), 20, 7},
        // No pair before (lo, hi) itself holds both values.
        {"two values far apart", bc5TestPattern({40, 200}), 200, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bc5TestBlock block{};
        EXPECT_EQ(bc5TestEncode(block, c.values), 0u);
        // Several pairs can reach error 0, and the one expected is the first in search order:
        // eight-value mode first, then offsets from -radius upwards, replaced only by a smaller
        // error. For 10 and 20 the low end starts at 7, and the high end must reach 20 before 20
        // is an entry.
        EXPECT_EQ(block[0], c.e0);
        EXPECT_EQ(block[1], c.e1);
        EXPECT_EQ(bc5TestBlockError(block, c.values), 0u);
    }

    // Only 0 and 255 are entries of both palettes: a decoder gives them back too.
    Bc5TestBlock block{};
    const Bc5TestValues ends = bc5TestPattern({0, 255, 255, 0, 0, 0, 255});
    bc5TestEncode(block, ends);
    Bc5TestValues decoded{};
    test::bc4DecodeBlock(block.data(), decoded.data());
    EXPECT_EQ(decoded, ends);
}

TEST(Bc5Encoder, MatchesThePlainSearchForEveryRadiusAndModeMask) {
    struct Setting {
        int32_t  radius;
        uint32_t modeMask;
    };
    const Setting settings[] = {
        {3, kBc5TestBothModes}, {0, kBc5TestBothModes}, {1, kBc4EightValues},
        {2, kBc4SixValues},     {5, kBc5TestBothModes}, {3, kBc4EightValues},
    };
    const std::vector<Bc5TestValues> corpus = bc5TestCorpus();
    for (const Setting& s : settings) {
        for (size_t n = 0; n < corpus.size(); ++n) {
            const Bc5TestValues& values = corpus[n];
            SCOPED_TRACE("radius " + std::to_string(s.radius) + " mask " + std::to_string(s.modeMask) +
                         " block " + std::to_string(n));
            Bc5TestBlock plain{};
            Bc5TestBlock fast{};
            // The reference keeps the first of equal candidates, so equal bytes below also require
            // the encoder to visit candidates in the same order or to break ties to the same
            // effect.
            const uint32_t plainError = test::bc4PlainSearch(plain.data(), values.data(), s.radius, s.modeMask);
            const uint32_t fastError = bc5TestEncode(fast, values, s.radius, s.modeMask);
            ASSERT_EQ(fast, plain);
            ASSERT_EQ(fastError, plainError);
            // The returned error is the block's as written.
            ASSERT_EQ(fastError, bc5TestBlockError(fast, values));

            // A one-value block is written with equal endpoints whatever the mask, so the strict
            // orderings below cannot hold for it.
            const bool oneValue = std::all_of(values.begin(), values.end(), [&](uint8_t x) { return x == values[0]; });
            if (oneValue) continue;
            // The order of the endpoints is what selects the mode for a decoder: first greater
            // than second means eight interpolated values, otherwise six plus 0 and 255. A
            // single-mode mask must therefore fix the order.
            if (s.modeMask == kBc4EightValues) {
                EXPECT_GT(fast[0], fast[1]);
            }
            if (s.modeMask == kBc4SixValues) {
                EXPECT_LT(fast[0], fast[1]);
            }
        }
    }
}

TEST(Bc5Encoder, EndpointsStayWithinTheByteRangeAtTheEnds) {
    struct Case {
        const char*   name;
        Bc5TestValues values;
    };
    const Case cases[] = {
        {"0 to 255 ramp", bc5TestPattern({0, 17, 34, 51, 68, 85, 102, 119, 136, 153, 170, 187, 204, 221, 238, 255})},
        {"1 to 254", bc5TestPattern({1, 60, 130, 254, 200})},
        {"low 2, high 100", bc5TestPattern({2, 30, 100, 57})},
        {"low 150, high 253", bc5TestPattern({150, 253, 199, 222})},
        {"0, 1 and 2", bc5TestPattern({0, 1, 2, 1})},
        {"253, 254 and 255", bc5TestPattern({253, 255, 254})},
        {"0 and 1", bc5TestPattern({1, 0})},
        {"254 and 255", bc5TestPattern({254, 255})},
        {"0 and 4", bc5TestPattern({0, 4, 4})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t lo = *std::min_element(c.values.begin(), c.values.end());
        const int32_t hi = *std::max_element(c.values.begin(), c.values.end());
        Bc5TestBlock block{};
        const uint32_t error = bc5TestEncode(block, c.values);
        // One endpoint within 3 of lo, the other within 3 of hi, neither wrapped.
        const int32_t e0 = block[0];
        const int32_t e1 = block[1];
        // Without clamping, a low value of 2 with offset -3 would give -1, which wraps to 255 in a
        // byte and falls outside this range.
        const auto nearLo = [&](int32_t e) { return e >= std::max(lo - 3, 0) && e <= lo + 3; };
        const auto nearHi = [&](int32_t e) { return e <= std::min(hi + 3, 255) && e >= hi - 3; };
        // Both orders are accepted because the winning mode decides which end is stored first: the
        // high end for eight values, the low end for six.
        EXPECT_TRUE((nearLo(e0) && nearHi(e1)) || (nearLo(e1) && nearHi(e0))) << e0 << ", " << e1;
        EXPECT_EQ(error, bc5TestBlockError(block, c.values));
        Bc5TestBlock plain{};
        EXPECT_EQ(error, test::bc4PlainSearch(plain.data(), c.values.data(), 3, kBc5TestBothModes));
        EXPECT_EQ(block, plain);
    }
}

TEST(Bc5Encoder, BlueAndAlphaHaveNoEffectAndRedAndGreenAreTheirOwnBlocks) {
    std::mt19937 random(7);
    for (int32_t n = 0; n < 40; ++n) {
        SCOPED_TRACE("block " + std::to_string(n));
        std::array<uint8_t, 64> texels{};
        Bc5TestValues red{};
        Bc5TestValues green{};
        for (size_t i = 0; i < 16; ++i) {
            // The spread grows with n: block 0 has red 100 throughout and takes the one-value
            // case, block 1 has 100 to 104.
            red[i] = uint8_t(100 + random() % uint32_t(1 + n * 4));
            green[i] = uint8_t(random());
            texels[4 * i] = red[i];
            texels[4 * i + 1] = green[i];
        }
        std::array<uint8_t, 16> first{};
        encodeBc5Block(first.data(), texels.data());

        Bc5TestBlock redBlock{};
        Bc5TestBlock greenBlock{};
        bc5TestEncode(redBlock, red);
        bc5TestEncode(greenBlock, green);
        // Red fills bytes 0 to 7 and green bytes 8 to 15, each exactly as if encoded alone.
        EXPECT_TRUE(std::equal(redBlock.begin(), redBlock.end(), first.begin()));
        EXPECT_TRUE(std::equal(greenBlock.begin(), greenBlock.end(), first.begin() + 8));

        // Blue and alpha as 0, 255, noise, and copies of red and green.
        for (int32_t fill = 0; fill < 4; ++fill) {
            std::array<uint8_t, 64> other = texels;
            for (size_t i = 0; i < 16; ++i) {
                // The noise is drawn for each fill, used or not. Fill 2 puts it in blue and its
                // complement in alpha; fill 3 copies red and green.
                const uint8_t noise = uint8_t(random());
                other[4 * i + 2] = fill == 0 ? 0 : fill == 1 ? 255 : fill == 2 ? noise : red[i];
                other[4 * i + 3] = fill == 0 ? 255 : fill == 1 ? 0 : fill == 2 ? uint8_t(~noise) : green[i];
            }
            std::array<uint8_t, 16> again{};
            encodeBc5Block(again.data(), other.data());
            EXPECT_EQ(again, first) << "fill " << fill;
        }
    }
}

TEST(Bc5Decoder, ReadsIndicesLowBitsFirstAndRoundsTheSteps) {
    // Indices 0..7 twice: 0x88 0xC6 0xFA per eight texels.
    struct Case {
        Bc5TestBlock  block;
        Bc5TestValues expected;
    };
    // The first case tells rounding from truncation: entry 5 of (20, 7) is (3 * 20 + 4 * 7) / 7 =
    // 88 / 7, which rounds to 13 and truncates to 12. The second has the endpoints swapped and so
    // takes fifths, then 0 and 255. The third shows that equal endpoints also take the six-value
    // form.
    const Case cases[] = {
        {{20, 7, 0x88, 0xC6, 0xFA, 0x88, 0xC6, 0xFA}, bc5TestPattern({20, 7, 18, 16, 14, 13, 11, 9})},
        {{7, 20, 0x88, 0xC6, 0xFA, 0x88, 0xC6, 0xFA}, bc5TestPattern({7, 20, 10, 12, 15, 17, 0, 255})},
        {{9, 9, 0x88, 0xC6, 0xFA, 0x88, 0xC6, 0xFA}, bc5TestPattern({9, 9, 9, 9, 9, 9, 0, 255})},
    };
    for (const Case& c : cases) {
        Bc5TestValues decoded{};
        test::bc4DecodeBlock(c.block.data(), decoded.data());
        EXPECT_EQ(decoded, c.expected);
    }
    std::array<uint8_t, 16> bc5{};
    // Two blocks with different modes in the two halves show that red and green are decoded
    // independently, each with its own endpoint order.
    std::copy(cases[0].block.begin(), cases[0].block.end(), bc5.begin());
    std::copy(cases[1].block.begin(), cases[1].block.end(), bc5.begin() + 8);
    std::array<uint8_t, 64> texels{};
    test::bc5DecodeBlock(bc5.data(), texels.data());
    for (size_t i = 0; i < 16; ++i) {
        EXPECT_EQ(texels[4 * i], cases[0].expected[i]);
        EXPECT_EQ(texels[4 * i + 1], cases[1].expected[i]);
        EXPECT_EQ(texels[4 * i + 2], 0);
        EXPECT_EQ(texels[4 * i + 3], 255);
    }
}

}  // namespace
}  // namespace bkn
