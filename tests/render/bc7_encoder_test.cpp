/*
 * Tests the BC7 encoder by passing its blocks through the independent decoder. Helpers build
 * parameter sets for colour and for data, pack texels into words, encode and decode one block or a
 * whole picture, and restate the error metric and the one-colour encodings so that exact
 * expectations can be computed. The tests go from single-colour blocks, whose result is fully
 * predicted, through the rules for alpha, modes and partitions, to recorded picture quality and
 * pseudo-random blocks. Both parameter helpers initialise the encoder's tables first, so each test
 * can run by itself.
 */
#include "render/bc7_encoder.h"

#include "render/bc7_decode.h"
#include "render/bc7_pictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>

namespace bkn {
namespace {

// The default parameters are the perceptual set, for textures holding colour.
Bc7Params bc7TestColourParams() {
    initBc7Tables();
    return Bc7Params{};
}

// For textures holding data rather than colour: with perceptual weighting off and unit weights, an
// error in one channel counts as much as in another.
Bc7Params bc7TestDataParams() {
    initBc7Tables();
    Bc7Params params;
    params.perceptual = false;
    for (uint32_t& w : params.weights) w = 1;
    return params;
}

// Red goes to the low byte, the same layout the decoder writes. Channels must be 0 to 255, as
// nothing is masked. Casting before the shift keeps an alpha of 255 out of the sign bit of an int.
uint32_t bc7TestWord(int32_t r, int32_t g, int32_t b, int32_t a) {
    return static_cast<uint32_t>(r) | (static_cast<uint32_t>(g) << 8) | (static_cast<uint32_t>(b) << 16) |
           (static_cast<uint32_t>(a) << 24);
}

int32_t bc7TestChannel(uint32_t word, int32_t c) {
    return static_cast<int32_t>((word >> (8 * c)) & 0xFFu);
}

// The result of one block's round trip: what the encoder reported, the bytes it wrote and what the
// decoder made of them.
struct Bc7TestEncoded {
    // The encoder's return value; the tests expect it to be true exactly when some texel has alpha
    // below 255.
    bool alphaPath = false;
    bool decodes = false;
    uint8_t bytes[16] = {};
    Bc7TestDecoded decoded;
};

// A block that the decoder refuses leaves decodes false and the texels at 0, so callers check
// decodes before looking at the texels.
Bc7TestEncoded bc7TestEncode(const std::array<uint32_t, 16>& texels, const Bc7Params& params) {
    Bc7TestEncoded e;
    e.alphaPath = encodeBc7Block(e.bytes, texels.data(), params);
    e.decodes = bc7TestDecode(e.bytes, e.decoded);
    return e;
}

// The encoder's error metric at its default weights: luma and colour differences
// (512, 103, 18) for colour textures, plain squares for data.
uint64_t bc7TestMetric(uint32_t p, uint32_t x, bool perceptual) {
    // Alpha enters neither form of the metric. An opaque block that decodes with alpha 254
    // therefore costs nothing extra.
    if (!perceptual) {
        uint64_t e = 0;
        for (int32_t c = 0; c < 3; ++c) {
            const int64_t d = bc7TestChannel(p, c) - bc7TestChannel(x, c);
            e += static_cast<uint64_t>(d * d);
        }
        return e;
    }
    auto terms = [](uint32_t w, int32_t out[3]) {
        // The weights add up to 512, so a grey of level v has luma 512 v and both colour
        // differences 0.
        const int32_t l = 109 * bc7TestChannel(w, 0) + 366 * bc7TestChannel(w, 1) + 37 * bc7TestChannel(w, 2);
        out[0] = l;
        out[1] = 512 * bc7TestChannel(w, 0) - l;
        out[2] = 512 * bc7TestChannel(w, 2) - l;
    };
    int32_t tp[3];
    int32_t tx[3];
    terms(p, tp);
    terms(x, tx);
    // The shift rounds down, so errors of opposite sign do not cost the same and p must stay the
    // first operand. Blue one too high gives differences 0, -1 and 1, costing 103 + 18 = 121; one
    // too low gives -1, 0 and -2, costing 512 + 72 = 584.
    const int64_t dy = (tp[0] - tx[0]) >> 8;
    const int64_t dcr = (tp[1] - tx[1]) >> 8;
    const int64_t dcb = (tp[2] - tx[2]) >> 8;
    return static_cast<uint64_t>(512 * dy * dy + 103 * dcr * dcr + 18 * dcb * dcb);
}

// A whole picture through the encoder and the decoder.
struct Bc7TestPictureRun {
    std::vector<uint8_t> decoded;
    std::vector<int32_t> blockModes;  // -1 where the decoder refused the block
    // Holds the blocks in row order, with the same index as blockModes, including those that were
    // refused.
    std::vector<std::array<uint8_t, 16>> blocks;
    int32_t modeCounts[8] = {};
    int32_t refused = 0;
    // This and the next count disagreements between the encoder's report and the texels; the
    // picture test expects both to be 0.
    int32_t opaqueBlocksOnAlphaPath = 0;
    int32_t alphaBlocksOffAlphaPath = 0;
};

// Width and height must be multiples of 4, because all 16 texels of each block are read without a
// bounds check.
Bc7TestPictureRun bc7TestRunPicture(const Bc7TestPicture& picture, const Bc7Params& params) {
    Bc7TestPictureRun run;
    // Texels of a refused block stay 0 in the decoded picture.
    run.decoded.assign(picture.rgba.size(), 0);
    for (int32_t by = 0; by < picture.height; by += 4) {
        for (int32_t bx = 0; bx < picture.width; bx += 4) {
            std::array<uint32_t, 16> texels;
            bool opaque = true;
            for (int32_t i = 0; i < 16; ++i) {
                // Texel i lies in row i / 4 and column i % 4 of the block: for the block at (8,
                // 4), i = 6 is the picture's column 10, row 5. The final 4 is the bytes per texel.
                const uint8_t* t = &picture.rgba[static_cast<size_t>((by + i / 4) * picture.width + bx + i % 4) * 4];
                texels[static_cast<size_t>(i)] = bc7TestWord(t[0], t[1], t[2], t[3]);
                opaque = opaque && t[3] == 255;
            }
            const Bc7TestEncoded e = bc7TestEncode(texels, params);
            run.opaqueBlocksOnAlphaPath += opaque && e.alphaPath ? 1 : 0;
            run.alphaBlocksOffAlphaPath += !opaque && !e.alphaPath ? 1 : 0;
            std::array<uint8_t, 16> bytes;
            std::copy(e.bytes, e.bytes + 16, bytes.begin());
            run.blocks.push_back(bytes);
            if (!e.decodes) {
                ++run.refused;
                // The -1 keeps the modes aligned with the blocks, which tests walk with a common
                // index.
                run.blockModes.push_back(-1);
                continue;
            }
            run.blockModes.push_back(e.decoded.mode);
            ++run.modeCounts[e.decoded.mode];
            for (int32_t i = 0; i < 16; ++i) {
                uint8_t* t = &run.decoded[static_cast<size_t>((by + i / 4) * picture.width + bx + i % 4) * 4];
                for (int32_t c = 0; c < 4; ++c) t[c] = static_cast<uint8_t>(bc7TestChannel(e.decoded.texels[i], c));
            }
        }
    }
    return run;
}

std::array<uint32_t, 16> bc7TestFlat(uint32_t word) {
    std::array<uint32_t, 16> texels;
    texels.fill(word);
    return texels;
}

// Mode 6 with both endpoints on one colour v = c / 255: per p-bit each channel
// rounds to that parity, p + 2 trunc((255 v - p) / 2 + 1 / 2) in floats as the
// encoder reckons, and the p-bit with the smaller squared error wins, 0 on ties.
uint32_t bc7TestMode6Flat(int32_t r, int32_t g, int32_t b) {
    const int32_t in[3] = {r, g, b};
    int32_t out[2][3];
    float error[2] = {0.0f, 0.0f};
    for (int32_t p = 0; p < 2; ++p) {
        for (int32_t c = 0; c < 3; ++c) {
            // Dividing by 255 and multiplying back can leave a float slightly off the integer. It
            // is done here on purpose, so that the rounding below sees the same kind of value as
            // the encoder's.
            const float v = 255.0f * (static_cast<float>(in[c]) / 255.0f);
            // With both endpoints equal, a channel is a 7-bit code plus the p-bit, so its parity
            // is p. The clamp keeps that parity inside a byte: 255 with p = 0 rounds to 2 * 128 =
            // 256 and is brought down to 254.
            out[p][c] = std::clamp(p + 2 * static_cast<int32_t>((v - static_cast<float>(p)) * 0.5f + 0.5f), p, 254 + p);
            error[p] += (static_cast<float>(out[p][c]) - v) * (static_cast<float>(out[p][c]) - v);
        }
    }
    // One p-bit serves red, green and blue together, so a colour that mixes odd and even channels
    // cannot be exact. For (1, 2, 3), p = 0 misses two channels by one level and p = 1 misses one,
    // so 1 wins.
    const int32_t p = error[1] < error[0] ? 1 : 0;
    return bc7TestWord(out[p][0], out[p][1], out[p][2], 255);
}

// Mode 1's one-colour encoding: every texel on index 2 of 8 (weight 18), the
// nearest pair of 6-bit codes per channel, one p-bit for all channels.
uint32_t bc7TestMode1Flat(int32_t r, int32_t g, int32_t b) {
    const int32_t in[3] = {r, g, b};
    int32_t out[2][3];
    int32_t error[2] = {0, 0};
    for (int32_t p = 0; p < 2; ++p) {
        for (int32_t c = 0; c < 3; ++c) {
            int32_t best = -1;
            // Trying all 64 * 64 code pairs replaces any lookup table the encoder may use with a
            // plain definition of the nearest value.
            for (int32_t low = 0; low < 64; ++low) {
                for (int32_t high = 0; high < 64; ++high) {
                    const int32_t l = (low << 1) | p;
                    const int32_t h = (high << 1) | p;
                    // Each 7-bit value, code and p-bit together, is widened to 8 bits by repeating
                    // its top bit, then blended with weights 46 and 18 out of 64. Codes 0 and 1
                    // with p-bit 0 widen to 0 and 4 and give (18 * 4 + 32) >> 6 = 1.
                    const int32_t value = (46 * ((l << 1) | (l >> 6)) + 18 * ((h << 1) | (h >> 6)) + 32) >> 6;
                    if (best < 0 || std::abs(value - in[c]) < std::abs(best - in[c])) best = value;
                }
            }
            out[p][c] = best;
            // The p-bit is chosen by plain squares whichever metric is in use; the metric matters
            // only later, when mode 1 is weighed against mode 6.
            error[p] += (best - in[c]) * (best - in[c]);
        }
    }
    const int32_t p = error[0] != 0 && error[1] < error[0] ? 1 : 0;
    return bc7TestWord(out[p][0], out[p][1], out[p][2], 255);
}

TEST(Bc7Encoder, OneColourOpaqueBlockIsExactMode6OrTheBetterOfMode6AndMode1) {
    struct Case {
        int32_t r, g, b;
    };
    // The first three colours have channels of one parity, which mode 6 can hold exactly. The
    // other seven mix odd and even, so a mode 6 block must miss somewhere.
    const Case cases[] = {
        {10, 20, 30}, {255, 255, 255}, {0, 0, 0}, {1, 2, 3}, {200, 17, 90}, {127, 128, 5}, {64, 65, 66}, {250, 3, 128},
        {33, 34, 35}, {97, 160, 222},
    };
    const Bc7Params paramSets[2] = {bc7TestColourParams(), bc7TestDataParams()};
    int32_t mode1Wins = 0;
    int32_t mode6Inexact = 0;
    for (const Bc7Params& params : paramSets) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.r << "," << c.g << "," << c.b << " perceptual " << params.perceptual);
            const uint32_t colour = bc7TestWord(c.r, c.g, c.b, 255);
            const Bc7TestEncoded e = bc7TestEncode(bc7TestFlat(colour), params);
            ASSERT_TRUE(e.decodes);
            EXPECT_FALSE(e.alphaPath);
            // Alpha is masked off because an opaque mode 6 block may decode with 254.
            for (uint32_t t : e.decoded.texels) EXPECT_EQ(t & 0xFFFFFFu, e.decoded.texels[0] & 0xFFFFFFu);

            // The predicted texel stands for the whole block, hence the factor 16, which makes the
            // sum comparable with the decoded error.
            const uint64_t mode6Error = 16 * bc7TestMetric(bc7TestMode6Flat(c.r, c.g, c.b), colour, params.perceptual);
            const uint64_t mode1Error = 16 * bc7TestMetric(bc7TestMode1Flat(c.r, c.g, c.b), colour, params.perceptual);
            uint64_t decodedError = 0;
            for (uint32_t t : e.decoded.texels) decodedError += bc7TestMetric(t, colour, params.perceptual);
            // An exact mode 6 is expected to be kept without regard to mode 1, even if mode 1 were
            // exact as well.
            if (mode6Error == 0) {
                EXPECT_EQ(e.decoded.mode, 6);
                EXPECT_EQ(decodedError, 0u);
                continue;
            }
            ++mode6Inexact;
            mode1Wins += mode1Error < mode6Error ? 1 : 0;
            // A tie goes to mode 6, as only a strictly smaller error lets mode 1 win.
            EXPECT_EQ(e.decoded.mode, mode1Error < mode6Error ? 1 : 6) << mode1Error << " " << mode6Error;
            EXPECT_EQ(decodedError, std::min(mode1Error, mode6Error));
        }
    }
    // Both outcomes occur: mode 1's interpolated single colour mends what mode 6's parity cannot.
    EXPECT_GT(mode1Wins, 0);
    // Together with the check before it, this ensures that the cases reach the comparison branch
    // and that mode 1 wins there at least once.
    EXPECT_GT(mode6Inexact, 0);
}

// Mode 1 stores no alpha and would decode as opaque, so a block with alpha 0 needs mode 5, 6 or 7.
// Colour must also survive to within one level, although the texels are fully transparent.
TEST(Bc7Encoder, TransparentOneColourBlockTakesAnAlphaModeNeverMode1) {
    const uint32_t colours[] = {
        bc7TestWord(0, 0, 0, 0),     bc7TestWord(255, 255, 255, 0), bc7TestWord(37, 200, 90, 0),
        bc7TestWord(128, 129, 7, 0), bc7TestWord(1, 254, 63, 0),
    };
    for (const Bc7Params& params : {bc7TestColourParams(), bc7TestDataParams()}) {
        for (uint32_t colour : colours) {
            SCOPED_TRACE(testing::Message() << std::hex << colour << " perceptual " << params.perceptual);
            const Bc7TestEncoded e = bc7TestEncode(bc7TestFlat(colour), params);
            ASSERT_TRUE(e.decodes);
            EXPECT_TRUE(e.alphaPath);
            EXPECT_TRUE(e.decoded.mode == 5 || e.decoded.mode == 6 || e.decoded.mode == 7) << e.decoded.mode;
            for (uint32_t t : e.decoded.texels) {
                // Whole words are compared here, alpha included, unlike in the opaque test.
                EXPECT_EQ(t, e.decoded.texels[0]);
                for (int32_t c = 0; c < 4; ++c)
                    EXPECT_LE(std::abs(bc7TestChannel(t, c) - bc7TestChannel(colour, c)), 1);
            }
        }
    }
}

TEST(Bc7Encoder, AnyAlphaBelow255TakesTheAlphaPath) {
    struct Case {
        const char* name;
        int32_t texel;  // -1: none
        int32_t alpha;
        bool alphaPath;
    };
    // A single texel is enough to change the path, whether first, last or in the middle, and even
    // when it is just one level below opaque.
    const Case cases[] = {
        {"opaque", -1, 255, false},
        {"first at 254", 0, 254, true},
        {"last at 254", 15, 254, true},
        {"middle at 254", 6, 254, true},
        {"one at 0", 9, 0, true},
    };
    // Red rises from 20 to 215, green falls from 200 to 65 and blue jumps about, so the block has
    // many colours and does not fall under the one-colour case.
    std::array<uint32_t, 16> base;
    for (int32_t i = 0; i < 16; ++i)
        base[static_cast<size_t>(i)] = bc7TestWord(20 + 13 * i, 200 - 9 * i, (i * 37) % 256, 255);
    for (const Bc7Params& params : {bc7TestColourParams(), bc7TestDataParams()}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            std::array<uint32_t, 16> texels = base;
            if (c.texel >= 0)
                texels[static_cast<size_t>(c.texel)] =
                    (texels[static_cast<size_t>(c.texel)] & 0xFFFFFFu) | (static_cast<uint32_t>(c.alpha) << 24);
            const Bc7TestEncoded e = bc7TestEncode(texels, params);
            ASSERT_TRUE(e.decodes);
            // Mode 6 is allowed on both paths, so the mode alone cannot tell them apart and the
            // reported flag is checked separately.
            EXPECT_EQ(e.alphaPath, c.alphaPath);
            if (c.alphaPath)
                EXPECT_TRUE(e.decoded.mode == 5 || e.decoded.mode == 6 || e.decoded.mode == 7) << e.decoded.mode;
            else EXPECT_TRUE(e.decoded.mode == 1 || e.decoded.mode == 6) << e.decoded.mode;
        }
    }
}

// Two clusters (a ramp in one channel on the left, in another on the right) make mode 1
// win; the narrow channel holds only v and v + 1, which round to one code.
TEST(Bc7Encoder, Mode1ChannelWhoseEndpointsRoundToOneCodeGetsCodesOneApart) {
    struct Case {
        int32_t narrowChannel;
        int32_t value;
    };
    // The cases put the narrow channel in red, green and blue in turn, with values on both sides
    // of 128, because the expected direction of the extra code depends on the half.
    const Case cases[] = {{0, 100}, {0, 200}, {2, 60}, {1, 8}, {2, 240}};
    for (const Bc7Params& params : {bc7TestColourParams(), bc7TestDataParams()}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "channel " << c.narrowChannel << " value " << c.value << " perceptual "
                                            << params.perceptual);
            std::array<uint32_t, 16> texels;
            for (int32_t i = 0; i < 16; ++i) {
                const int32_t x = i % 4;
                const int32_t y = i / 4;
                const int32_t step = (x % 2) * 4 + y;  // 0..7 within each half
                int32_t rgba[4] = {0, 0, 0, 255};
                const int32_t first = (c.narrowChannel + 1) % 3;
                const int32_t second = (c.narrowChannel + 2) % 3;
                // The ramp runs from 10 to 234 in steps of 32. For narrow channel 0 and value 100,
                // texel x = 3, y = 1 has step 5: blue 10 + 160 = 170, green 210 and red 101.
                rgba[x < 2 ? first : second] = 10 + 32 * step;
                rgba[x < 2 ? second : first] = x < 2 ? 40 : 210;
                // Even columns hold the value and odd columns the value plus 1, so the left and
                // right halves each contain both.
                rgba[c.narrowChannel] = c.value + (step >= 4 ? 1 : 0);
                texels[static_cast<size_t>(i)] = bc7TestWord(rgba[0], rgba[1], rgba[2], rgba[3]);
            }
            const Bc7TestEncoded e = bc7TestEncode(texels, params);
            ASSERT_TRUE(e.decodes);
            ASSERT_EQ(e.decoded.mode, 1);
            // The raw fields are needed because decoded texels do not show which codes the
            // endpoints were given.
            Bc7TestFields fields;
            ASSERT_TRUE(bc7TestUnpack(e.bytes, fields));
            int32_t checked = 0;
            for (uint32_t s = 0; s < 2; ++s) {
                bool low = false;
                bool high = false;
                for (uint32_t i = 0; i < 16; ++i) {
                    if (bc7TestSubsetOf(2, fields.partition, i) != s) continue;
                    const int32_t v = bc7TestChannel(texels[i], c.narrowChannel);
                    low = low || v == c.value;
                    high = high || v == c.value + 1;
                }
                // The encoder chooses the partition, so a subset may hold just one of the two
                // values. The rule is tested only where both occur, and the count makes sure that
                // some subset was tested.
                if (!low || !high) continue;
                ++checked;
                const int32_t a = static_cast<int32_t>(fields.codes[s][0][c.narrowChannel]);
                const int32_t b = static_cast<int32_t>(fields.codes[s][1][c.narrowChannel]);
                // Equal codes would give the channel no range to interpolate over; codes one apart
                // leave room for values between them.
                EXPECT_EQ(std::abs(a - b), 1) << "subset " << s << " codes " << a << " " << b;
                // The extra code lies towards the middle of the range: below the values in the
                // upper half, above them in the lower half.
                const int32_t pbit = static_cast<int32_t>(fields.pbits[s][0]);
                // Mode 1 has 6-bit codes and one p-bit for each subset, so the p-bit of the first
                // endpoint serves both. Neighbouring codes lie about four levels apart: 49 and 50
                // with p-bit 0 widen to 197 and 201.
                const int32_t lower = static_cast<int32_t>(
                    bc7TestUnquantise(static_cast<uint32_t>(std::min(a, b)), 6, true, static_cast<uint32_t>(pbit)));
                const int32_t upper = static_cast<int32_t>(
                    bc7TestUnquantise(static_cast<uint32_t>(std::max(a, b)), 6, true, static_cast<uint32_t>(pbit)));
                // The endpoints may be stored in either order, so the smaller and larger codes are
                // compared, not the first and second.
                if (c.value >= 128) {
                    EXPECT_LT(lower, c.value) << "subset " << s;
                } else {
                    EXPECT_GT(upper, c.value + 1) << "subset " << s;
                }
            }
            EXPECT_GT(checked, 0);
        }
    }
}

TEST(Bc7Encoder, PicturesUseModes1567AndEveryBlockDecodes) {
    // Counts are gathered over all pictures, as one picture by itself need not use all four modes.
    int32_t counts[8] = {};
    for (const Bc7TestPicture& picture : bc7TestPictures()) {
        SCOPED_TRACE(picture.name);
        const Bc7TestPictureRun run = bc7TestRunPicture(picture, bc7TestColourParams());
        EXPECT_EQ(run.refused, 0);
        EXPECT_EQ(run.opaqueBlocksOnAlphaPath, 0);
        EXPECT_EQ(run.alphaBlocksOffAlphaPath, 0);
        for (int32_t m = 0; m < 8; ++m) counts[m] += run.modeCounts[m];
    }
    // These are the modes the encoder is expected to produce: 1 and 6 for opaque blocks, 5, 6 and
    // 7 for blocks with alpha. A count above 0 for another mode means that the search has changed.
    for (int32_t m : {1, 5, 6, 7}) EXPECT_GT(counts[m], 0) << "mode " << m;
    for (int32_t m : {0, 2, 3, 4}) EXPECT_EQ(counts[m], 0) << "mode " << m;
}

TEST(Bc7Encoder, OpaqueMode6BlocksDecodeWithAlpha254Or255) {
    for (const Bc7Params& params : {bc7TestColourParams(), bc7TestDataParams()}) {
        int32_t mode6Blocks = 0;
        bool seen254 = false;
        for (const Bc7TestPicture& picture : bc7TestPictures()) {
            // Pictures with alpha are left out because their mode 6 blocks may carry real alpha
            // values.
            if (picture.hasAlpha) continue;
            const Bc7TestPictureRun run = bc7TestRunPicture(picture, params);
            for (size_t b = 0; b < run.blocks.size(); ++b) {
                if (run.blockModes[b] != 6) continue;
                ++mode6Blocks;
                Bc7TestDecoded decoded;
                ASSERT_TRUE(bc7TestDecode(run.blocks[b].data(), decoded));
                for (uint32_t t : decoded.texels) {
                    const int32_t alpha = bc7TestChannel(t, 3);
                    // Alpha code 127 with p-bit 0 is 254 and with p-bit 1 is 255, and blending the
                    // two cannot leave that range.
                    EXPECT_TRUE(alpha == 254 || alpha == 255) << alpha;
                    seen254 = seen254 || alpha == 254;
                }
            }
        }
        // Without this the alpha checks could pass by never meeting a mode 6 block.
        EXPECT_GT(mode6Blocks, 0);
        // The p-bit follows the colour alone, so 254 does occur.
        EXPECT_TRUE(seen254);
    }
}

TEST(Bc7Encoder, SomeBlocksTakeAnotherModeAsDataThanAsColour) {
    int32_t differing = 0;
    for (const Bc7TestPicture& picture : bc7TestPictures()) {
        const Bc7TestPictureRun colour = bc7TestRunPicture(picture, bc7TestColourParams());
        const Bc7TestPictureRun data = bc7TestRunPicture(picture, bc7TestDataParams());
        // Equal sizes make index b name the same block of the picture in both runs.
        ASSERT_EQ(colour.blockModes.size(), data.blockModes.size());
        for (size_t b = 0; b < colour.blockModes.size(); ++b)
            differing += colour.blockModes[b] != data.blockModes[b] ? 1 : 0;
    }
    // If the two parameter sets led to the same choices everywhere, the perceptual flag and
    // weights would have no visible effect on the mode.
    EXPECT_GT(differing, 0);
}

// A guard against changes of the search: the values were measured once, when the
// encoder was first written.
TEST(Bc7Encoder, PicturePsnrStaysAtTheRecordedValues) {
    struct Case {
        const char* name;
        double colourRgb, colourAlpha, dataRgb, dataAlpha;  // alpha only where the picture has alpha
    };
    const Case cases[] = {
        {"noise-coarse", 45.8185, 0.0, 47.3707, 0.0},
        {"noise-fine", 39.0210, 0.0, 40.3924, 0.0},
        {"gradients", 52.1379, 0.0, 52.5202, 0.0},
        {"cutout-soft", 44.1127, 36.5129, 43.4767, 38.7303},
        {"cutout-hard", 46.9003, 52.6648, 48.0078, 55.6751},
    };
    const std::vector<Bc7TestPicture> pictures = bc7TestPictures();
    // Rows are matched to pictures by position and then checked by name, so adding, removing or
    // reordering pictures requires the same change in this table.
    ASSERT_EQ(pictures.size(), std::size(cases));
    for (size_t i = 0; i < pictures.size(); ++i) {
        const Bc7TestPicture& picture = pictures[i];
        const Case& c = cases[i];
        ASSERT_EQ(picture.name, c.name);
        const Bc7TestPsnr colour =
            bc7TestMeasurePsnr(picture.rgba, bc7TestRunPicture(picture, bc7TestColourParams()).decoded);
        const Bc7TestPsnr data =
            bc7TestMeasurePsnr(picture.rgba, bc7TestRunPicture(picture, bc7TestDataParams()).decoded);
        // Only a drop fails, beyond a tolerance of 0.01 for small arithmetic differences. A better
        // search passes without touching the table: 45.8085 is the least accepted for noise-coarse
        // as colour.
        EXPECT_GE(colour.rgb, c.colourRgb - 0.01) << c.name;
        EXPECT_GE(data.rgb, c.dataRgb - 0.01) << c.name;
        // The 0.0 entries of opaque pictures are placeholders and are not compared.
        if (picture.hasAlpha) {
            EXPECT_GE(colour.alpha, c.colourAlpha - 0.01) << c.name;
            EXPECT_GE(data.alpha, c.dataAlpha - 0.01) << c.name;
        }
    }
}

// Deterministic pseudo-random blocks: texels near a line between two colours
// come back within a few levels; texels at random still beat the block's mean.
TEST(Bc7Encoder, RandomBlocksRoundTripClosely) {
    // The fixed start value gives the same blocks on each run. The state runs on through both
    // parameter sets, so the second set sees other blocks than the first.
    uint32_t state = 12345u;
    auto next = [&state](int32_t range) {
        // The multiplication wraps modulo 2^32, which is well defined for unsigned values. The
        // shift drops the low bits, which repeat after short periods in a generator of this kind.
        state = state * 1664525u + 1013904223u;
        return static_cast<int32_t>((state >> 8) % static_cast<uint32_t>(range));
    };
    for (const Bc7Params& params : {bc7TestColourParams(), bc7TestDataParams()}) {
        for (int32_t round = 0; round < 200; ++round) {
            // The two flags give four kinds in rotation, 50 blocks of each: on a line opaque, on a
            // line with alpha, random opaque, random with alpha.
            const bool withAlpha = round % 2 == 1;
            const bool onLine = round % 4 < 2;
            int32_t ends[2][4];
            for (auto& end : ends) {
                for (int32_t c = 0; c < 4; ++c) end[c] = next(256);
            }
            std::array<uint32_t, 16> texels;
            for (int32_t i = 0; i < 16; ++i) {
                int32_t rgba[4];
                const int32_t t = next(65);
                for (int32_t c = 0; c < 4; ++c) {
                    // t places the texel in 64ths between the two ends, then noise of -2 to 2 is
                    // added to each channel. The clamp matters when an end lies close to 0 or 255.
                    rgba[c] = onLine ? std::clamp((ends[0][c] * (64 - t) + ends[1][c] * t) / 64 + next(5) - 2, 0, 255)
                                     : next(256);
                }
                // Alpha is overwritten after it was drawn, so opaque and alpha rounds of the same
                // kind use up equally many draws.
                if (!withAlpha) rgba[3] = 255;
                texels[static_cast<size_t>(i)] = bc7TestWord(rgba[0], rgba[1], rgba[2], rgba[3]);
            }
            SCOPED_TRACE(testing::Message() << "round " << round << " perceptual " << params.perceptual);
            const Bc7TestEncoded e = bc7TestEncode(texels, params);
            ASSERT_TRUE(e.decodes);
            int64_t squares = 0;
            int32_t worst = 0;
            for (int32_t i = 0; i < 16; ++i) {
                for (int32_t c = 0; c < 4; ++c) {
                    const int32_t d =
                        bc7TestChannel(e.decoded.texels[i], c) - bc7TestChannel(texels[static_cast<size_t>(i)], c);
                    // All four channels count, so an opaque block that decodes with alpha 254 adds
                    // 1 for each such texel.
                    squares += d * d;
                    worst = std::max(worst, std::abs(d));
                }
            }
            if (onLine) {
                // The noise leaves texels slightly off the line, and codes and weights are
                // quantised as well, so a small error remains; no channel of any texel may be off
                // by more than 12.
                EXPECT_LE(worst, 12);
                continue;
            }
            // Random texels have no line to follow, so no fixed bound is set. The yardstick is a
            // block filled with each channel's rounded mean, and the encoder must have a strictly
            // smaller sum of squares.
            int64_t flatSquares = 0;
            for (int32_t c = 0; c < 4; ++c) {
                int32_t sum = 0;
                for (uint32_t t : texels) sum += bc7TestChannel(t, c);
                const int32_t mean = (sum + 8) / 16;
                for (uint32_t t : texels) flatSquares += (bc7TestChannel(t, c) - mean) * (bc7TestChannel(t, c) - mean);
            }
            EXPECT_LT(squares, flatSquares);
        }
    }
}

TEST(Bc7Encoder, ModeMaskAndPartitionLimitBindTheSearch) {
    struct Case {
        const char* name;
        uint32_t modeMask;
        uint32_t maxPartitions;
        uint32_t allowedModes;   // bit n: mode n may occur
        bool onlyPartitionZero;
    };
    // Mode 6 can serve blocks with and without alpha, so it works alone. The last case pairs mode
    // 1 for opaque blocks with mode 7 for alpha. The middle case leaves the mask open and limits
    // only the partitions.
    const Case cases[] = {
        {"mode 6 only", 1u << 6, 64, 1u << 6, false},
        {"one partition", 0xFFFFFFFFu, 1, (1u << 1) | (1u << 5) | (1u << 6) | (1u << 7), true},
        {"modes 1 and 7", (1u << 1) | (1u << 7), 64, (1u << 1) | (1u << 7), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts from the colour defaults, so the mask and the partition limit are the only
        // differences from an ordinary run.
        Bc7Params params = bc7TestColourParams();
        params.modeMask = c.modeMask;
        params.maxPartitions = c.maxPartitions;
        int32_t twoSubsetBlocks = 0;
        for (const Bc7TestPicture& picture : bc7TestPictures()) {
            const Bc7TestPictureRun run = bc7TestRunPicture(picture, params);
            EXPECT_EQ(run.refused, 0);
            for (size_t b = 0; b < run.blocks.size(); ++b) {
                ASSERT_TRUE((c.allowedModes >> run.blockModes[b]) & 1u) << run.blockModes[b];
                Bc7TestFields fields;
                ASSERT_TRUE(bc7TestUnpack(run.blocks[b].data(), fields));
                // Modes 5 and 6 have one subset and store no partition, so their field reads 0 and
                // would prove nothing.
                if (fields.mode != 1 && fields.mode != 7) continue;
                ++twoSubsetBlocks;
                if (c.onlyPartitionZero) {
                    EXPECT_EQ(fields.partition, 0u);
                }
            }
        }
        // Where two-subset modes are allowed, at least one such block must occur, or the partition
        // check would have passed without testing anything.
        if (c.allowedModes & ((1u << 1) | (1u << 7))) {
            EXPECT_GT(twoSubsetBlocks, 0);
        }
    }
}

}  // namespace
}  // namespace bkn
