// Textures by name, uploads compressed and uncompressed, and texture arrays.

#include "bc4_decode.h"
#include "bc7_decode.h"
#include "bc7_pictures.h"
#include "gl_fixture.h"

#include "render/bc5_encoder.h"
#include "render/bc7_encoder.h"
#include "render/renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace bkn::texture_loading_gl_test {

using test::GlTest;

// Queries level 0 of whatever texture is bound to the target, so the caller has to bind the right
// one first. The entry point is looked up on the first call and kept in a static, which means a GL
// context must already exist by then. The value starts at 0, so a query that GL rejects reads as
// 0.
GLint levelParameter(GLenum target, GLenum parameter) {
    static auto get = reinterpret_cast<PFNGLGETTEXLEVELPARAMETERIVPROC>(SDL_GL_GetProcAddress("glGetTexLevelParameteriv"));
    GLint value = 0;
    get(target, 0, parameter, &value);
    return value;
}

// Works as levelParameter does, but for a chosen level. A level that was never stored reports
// width 0, and the tests use that to find where a mip chain ends.
GLint levelSize(GLenum target, GLint level, GLenum parameter) {
    static auto get = reinterpret_cast<PFNGLGETTEXLEVELPARAMETERIVPROC>(SDL_GL_GetProcAddress("glGetTexLevelParameteriv"));
    GLint value = 0;
    get(target, level, parameter, &value);
    return value;
}

// The uploads without block compression, as with BKN_NOTEXCOMPRESS set.
class TextureLoading : public GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        // Set before init, because the tests expect the renderer to come out of init with
        // compression already off.
        setenv("BKN_NOTEXCOMPRESS", "1", 1);
        ASSERT_TRUE(renderer.init());
        // The log has to be searched before it is emptied below. Emptying it lets the tests count
        // only the lines their own loads produce.
        uncompressedLogged = logged("Model textures: uncompressed (RGBA8)");
        test::logLines().clear();
    }
    void TearDown() override {
        renderer.releaseWorld();
        // The environment belongs to the whole process, so the variable is removed again for the
        // tests that run afterwards.
        unsetenv("BKN_NOTEXCOMPRESS");
    }
    Renderer renderer;
    // Starts at the value the test does not want, so only the reading taken in SetUp can make the
    // check pass. The compressed fixture starts its flag at true for the same reason.
    bool uncompressedLogged = false;
};

// The default: block-compressed, where the driver offers BPTC (Mesa's does).
class CompressedTextureLoading : public GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        // Clears a value that may have come in from the surrounding shell, which would otherwise
        // turn these tests into uncompressed ones.
        unsetenv("BKN_NOTEXCOMPRESS");
        // A driver without BPTC makes these tests fail here instead of skipping them, since the
        // formats they check could not appear.
        ASSERT_TRUE(SDL_GL_ExtensionSupported("GL_ARB_texture_compression_bptc"));
        ASSERT_TRUE(renderer.init());
        uncompressedLogged = logged("Model textures: uncompressed (RGBA8)");
        test::logLines().clear();
    }
    void TearDown() override { renderer.releaseWorld(); }
    Renderer renderer;
    bool uncompressedLogged = true;
};

// Loads one 4 x 2 file under each kind, so a difference in the internal format can only come from
// the kind. Colour is expected in an sRGB format, while Data and Normal stay linear.
TEST_F(TextureLoading, KindsGiveTheirUncompressedFormats) {
    struct Case {
        TextureKind kind;
        GLint format;
    };
    const Case cases[] = {
        {TextureKind::Colour, GL_SRGB8_ALPHA8},
        {TextureKind::Data, GL_RGBA8},
        {TextureKind::Normal, GL_RGBA8},
    };
    EXPECT_FALSE(renderer.textureCompression);
    EXPECT_TRUE(uncompressedLogged) << "the switch is logged even where BPTC exists";
    const std::string path = test::writePng("kinds.png", 4, 2, 4);
    for (const Case& c : cases) {
        std::string error;
        const uint32_t texture = renderer.loadTexture(path, c.kind, error);
        // Stops the test on failure, because the queries below would otherwise run with texture 0
        // bound and say nothing about the load.
        ASSERT_NE(texture, 0u) << error;
        glBindTexture(GL_TEXTURE_2D, texture);
        EXPECT_EQ(levelParameter(GL_TEXTURE_2D, GL_TEXTURE_INTERNAL_FORMAT), c.format);
        EXPECT_EQ(levelParameter(GL_TEXTURE_2D, GL_TEXTURE_WIDTH), 4);
        EXPECT_EQ(levelParameter(GL_TEXTURE_2D, GL_TEXTURE_HEIGHT), 2);
        GLint minFilter = 0;
        static auto getParameter =
            reinterpret_cast<PFNGLGETTEXPARAMETERIVPROC>(SDL_GL_GetProcAddress("glGetTexParameteriv"));
        getParameter(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
        EXPECT_EQ(minFilter, GL_LINEAR_MIPMAP_LINEAR);
        deleteTexture(texture);
    }
    // A Normal texture keeps all four channels.
    std::string error;
    const uint32_t normal = renderer.loadTexture(path, TextureKind::Normal, error);
    static auto getImage = reinterpret_cast<PFNGLGETTEXIMAGEPROC>(SDL_GL_GetProcAddress("glGetTexImage"));
    uint8_t texels[4 * 2 * 4] = {};
    glBindTexture(GL_TEXTURE_2D, normal);
    getImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    // Offset 4 * 3 is pixel 3 of the first row, expected to hold 3, 6, 9 and 255. Blue is the
    // telling channel: a two-channel format would read back as 0 there.
    EXPECT_EQ(texels[4 * 3 + 0], 3);
    EXPECT_EQ(texels[4 * 3 + 1], 6);
    EXPECT_EQ(texels[4 * 3 + 2], 9);
    EXPECT_EQ(texels[4 * 3 + 3], 255);
    deleteTexture(normal);
}

// Asks for each name twice. A good name must give the same texture both times, and a bad one must
// give 0 both times while logging only once.
TEST_F(TextureLoading, ByNameLoadsOnceAndRemembersFailures) {
    const std::string good = test::writePng("named.png", 2, 2, 3);
    const uint32_t first = renderer.textureByName(good);
    EXPECT_NE(first, 0u);
    EXPECT_EQ(renderer.textureByName(good), first);
    glBindTexture(GL_TEXTURE_2D, first);
    // No kind is passed to textureByName, and the sRGB format shows that it loads as Colour.
    EXPECT_EQ(levelParameter(GL_TEXTURE_2D, GL_TEXTURE_INTERNAL_FORMAT), GL_SRGB8_ALPHA8);

    const std::string missing = good + ".missing.png";
    EXPECT_EQ(renderer.textureByName(missing), 0u);
    EXPECT_EQ(renderer.textureByName(missing), 0u);
    // Two failed calls and one line: the second was answered from the remembered failure. The
    // exact count works because SetUp emptied the log and the good load above adds nothing to it.
    ASSERT_EQ(test::logLines().size(), 1u);
    EXPECT_EQ(test::logLines()[0], "Texture " + missing + ": could not decode texture " + missing + ": cannot open " + missing);
    // Checks that the entry exists before at() reads it, since at() throws for a missing key. A
    // stored 0 is what marks a name as tried and failed.
    ASSERT_EQ(renderer.texturesByName.count(missing), 1u);
    EXPECT_EQ(renderer.texturesByName.at(missing), 0u);
}

// The kind decides between sRGB and linear sampling, so one texture shared by path alone would
// give one of the two users wrong values.
TEST_F(TextureLoading, SamePathAsTwoKindsGivesTwoTextures) {
    const std::string path = test::writePng("twice.png", 2, 2, 4);
    std::string error;
    const uint32_t colour = renderer.loadTexture(path, TextureKind::Colour, error);
    const uint32_t data = renderer.loadTexture(path, TextureKind::Data, error);
    EXPECT_NE(colour, 0u);
    EXPECT_NE(data, 0u);
    EXPECT_NE(colour, data);
    deleteTexture(colour);
    deleteTexture(data);
}

TEST_F(TextureLoading, ArraysOfEqualSizesAndTheirFailures) {
    const std::string a = test::writePng("layer_a.png", 4, 4, 4);
    const std::string b = test::writePng("layer_b.png", 4, 4, 3);
    const std::string big = test::writePng("layer_big.png", 8, 4, 4);
    const std::string missing = a + ".missing.png";
    struct Case {
        std::vector<std::string> paths;
        int32_t layers;  // 0: fails
        std::string error;
    };
    // A repeated path still takes a layer of its own, so a, b, a makes three, and the
    // three-channel b fits beside the four-channel a. In the third case the size mismatch is
    // reported and not the missing file after it, so the first problem in path order wins. An
    // empty list fails without touching the error string.
    const Case cases[] = {
        {{a}, 1, ""},
        {{a, b, a}, 3, ""},
        {{a, big, missing}, 0, big + " is not the same size as " + a},
        {{a, missing}, 0, "could not decode texture " + missing + ": cannot open " + missing},
        {{}, 0, "untouched"},
    };
    for (const Case& c : cases) {
        // Installed again for every case, because the failing cases expect a count of 0 although
        // earlier cases did create textures.
        test::installLedger();
        std::string error = "untouched";
        const uint32_t array = renderer.loadTextureArray(c.paths, error, TextureKind::Colour);
        if (c.layers == 0) {
            EXPECT_EQ(array, 0u);
            EXPECT_EQ(error, c.error);
            EXPECT_EQ(test::createdCount(), 0) << "no texture is made for a failed array";
            continue;
        }
        ASSERT_NE(array, 0u) << error;
        glBindTexture(GL_TEXTURE_2D_ARRAY, array);
        EXPECT_EQ(levelParameter(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_DEPTH), c.layers);
        EXPECT_EQ(levelParameter(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_INTERNAL_FORMAT), GL_SRGB8_ALPHA8);
        glBindTexture(GL_TEXTURE_2D_ARRAY, 0);
        deleteTexture(array);
    }
}

// Each level halves the one before, rounding down but never below 1: 5 x 3 gives 2 x 1, then 1 x
// 1. Sizes that are not multiples of four must still report their true width and height, not the
// padded block size.
TEST_F(CompressedTextureLoading, LevelsRunDownToOneByOneInTheKindsFormat) {
    EXPECT_TRUE(renderer.textureCompression);
    EXPECT_FALSE(uncompressedLogged);
    struct Case {
        int32_t width, height;
        TextureKind kind;
        GLint format;
        std::vector<std::pair<GLint, GLint>> levels;
    };
    const Case cases[] = {
        {1, 1, TextureKind::Colour, GL_COMPRESSED_SRGB_ALPHA_BPTC_UNORM, {{1, 1}}},
        {5, 3, TextureKind::Data, GL_COMPRESSED_RGBA_BPTC_UNORM, {{5, 3}, {2, 1}, {1, 1}}},
        {5, 3, TextureKind::Normal, GL_COMPRESSED_RG_RGTC2, {{5, 3}, {2, 1}, {1, 1}}},
    };
    for (const Case& c : cases) {
        const std::string name = "levels" + std::to_string(c.width) + "x" + std::to_string(c.height) + ".png";
        const std::string path = test::writePng(name, c.width, c.height, 4);
        std::string error;
        const uint32_t texture = renderer.loadTexture(path, c.kind, error);
        ASSERT_NE(texture, 0u) << error;
        glBindTexture(GL_TEXTURE_2D, texture);
        EXPECT_EQ(levelSize(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT), c.format) << name;
        EXPECT_EQ(levelSize(GL_TEXTURE_2D, 0, GL_TEXTURE_COMPRESSED), GL_TRUE) << name;
        for (size_t level = 0; level < c.levels.size(); ++level) {
            EXPECT_EQ(levelSize(GL_TEXTURE_2D, GLint(level), GL_TEXTURE_WIDTH), c.levels[level].first) << name;
            EXPECT_EQ(levelSize(GL_TEXTURE_2D, GLint(level), GL_TEXTURE_HEIGHT), c.levels[level].second) << name;
        }
        // Nothing past the stored chain.
        EXPECT_EQ(levelSize(GL_TEXTURE_2D, GLint(c.levels.size()), GL_TEXTURE_WIDTH), 0) << name;
        // This covers the query past the chain as well: it should give width 0 without raising a
        // GL error.
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << name;
        deleteTexture(texture);
    }
    // Without a write folder every load compresses again and says so.
    EXPECT_EQ(loggedCount("Texture "), 3);
}

TEST_F(CompressedTextureLoading, TwoKindsOfOnePathAndEmbeddedPictures) {
    const std::string path = test::writePng("kinds_compressed.png", 6, 6, 4);
    std::string error;
    const uint32_t colour = renderer.loadTexture(path, TextureKind::Colour, error);
    const uint32_t data = renderer.loadTexture(path, TextureKind::Data, error);
    ASSERT_NE(colour, 0u);
    ASSERT_NE(data, 0u);
    EXPECT_NE(colour, data);
    glBindTexture(GL_TEXTURE_2D, data);
    EXPECT_EQ(levelSize(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT), GL_COMPRESSED_RGBA_BPTC_UNORM);
    deleteTexture(colour);
    deleteTexture(data);

    // Drops the lines logged by the two file loads above, so that the check for no "Texture " line
    // concerns the in-memory picture alone.
    test::logLines().clear();
    RgbaImage embedded;
    embedded.width = 9;
    embedded.height = 2;
    embedded.pixels.assign(9 * 2 * 4, 200);
    const uint32_t fromMemory = renderer.textureFromImage(embedded, TextureKind::Normal);
    ASSERT_NE(fromMemory, 0u);
    // Nothing is bound here by the test, so these queries rely on textureFromImage leaving its new
    // texture bound to GL_TEXTURE_2D.
    EXPECT_EQ(levelSize(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT), GL_COMPRESSED_RG_RGTC2);
    // The width runs 9, 4, 2, 1, so level 3 is the last and level 4 must not exist.
    EXPECT_EQ(levelSize(GL_TEXTURE_2D, 3, GL_TEXTURE_WIDTH), 1);
    EXPECT_EQ(levelSize(GL_TEXTURE_2D, 4, GL_TEXTURE_WIDTH), 0);
    EXPECT_FALSE(logged("Texture ")) << "pictures in memory compress without a line";
    deleteTexture(fromMemory);

    // A file that is not there: the loader's own message, once.
    const std::string missing = path + ".missing.png";
    EXPECT_EQ(renderer.textureByName(missing), 0u);
    EXPECT_EQ(renderer.textureByName(missing), 0u);
    // The wording differs from the uncompressed path, which reports "could not decode texture" for
    // a missing file. A count of 1 after two calls shows that the failure is remembered here too.
    EXPECT_EQ(loggedCount("Texture " + missing + ": could not read " + missing), 1);
}

TEST_F(CompressedTextureLoading, ArraysOfCompressedLayers) {
    const std::string a = test::writePng("clayer_a.png", 8, 4, 4);
    const std::string b = test::writePng("clayer_b.png", 8, 4, 3);
    const std::string big = test::writePng("clayer_big.png", 16, 4, 4);
    struct Case {
        std::vector<std::string> paths;
        int32_t layers;  // 0: fails
        std::string error;
    };
    // As in the uncompressed test, the size mismatch is expected to win over the missing file that
    // follows it.
    const Case cases[] = {
        {{a}, 1, ""},
        {{a, b}, 2, ""},
        {{a, big, a + ".missing.png"}, 0, big + " is not the same size as " + a},
        {{a, a + ".missing.png"}, 0, "could not read " + a + ".missing.png"},
    };
    for (const Case& c : cases) {
        test::installLedger();
        std::string error;
        const uint32_t array = renderer.loadTextureArray(c.paths, error, TextureKind::Data);
        if (c.layers == 0) {
            EXPECT_EQ(array, 0u);
            EXPECT_EQ(error, c.error);
            EXPECT_EQ(test::createdCount(), 0) << "no texture is made for a failed array";
            continue;
        }
        ASSERT_NE(array, 0u) << error;
        glBindTexture(GL_TEXTURE_2D_ARRAY, array);
        EXPECT_EQ(levelSize(GL_TEXTURE_2D_ARRAY, 0, GL_TEXTURE_DEPTH), c.layers);
        EXPECT_EQ(levelSize(GL_TEXTURE_2D_ARRAY, 0, GL_TEXTURE_INTERNAL_FORMAT), GL_COMPRESSED_RGBA_BPTC_UNORM);
        // The width runs 8, 4, 2, 1, so level 3 is the smallest. Only width and height shrink from
        // level to level; the depth stays at the number of layers.
        EXPECT_EQ(levelSize(GL_TEXTURE_2D_ARRAY, 3, GL_TEXTURE_WIDTH), 1);
        EXPECT_EQ(levelSize(GL_TEXTURE_2D_ARRAY, 3, GL_TEXTURE_DEPTH), c.layers);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        glBindTexture(GL_TEXTURE_2D_ARRAY, 0);
        deleteTexture(array);
    }
}

// The 4 x 4 texels of block (bx, by) of an RGBA8 picture, out of it or into it.
void copyBlock(const uint8_t* from, uint8_t* to, int32_t width, int32_t bx, int32_t by, bool outOfPicture) {
    // Here i walks the block row by row, with i / 4 as the row and i % 4 as the column. For width
    // 8, block (1, 0) and i = 5, that is picture row 1, column 5, byte (8 + 5) * 4 = 52, against
    // byte 20 in the block. The picture's sides must be multiples of four, or edge blocks would
    // reach outside it.
    for (int32_t i = 0; i < 16; ++i) {
        const size_t at = (size_t(by * 4 + i / 4) * size_t(width) + size_t(bx * 4 + i % 4)) * 4;
        // Only the picture side uses the computed offset; the block side is 16 texels packed end
        // to end. The flag picks which pointer is which.
        std::memcpy(outOfPicture ? to + i * 4 : to + at, outOfPicture ? from + at : from + i * 4, 4);
    }
}

// Blocks of a picture encoded here, uploaded as one level and read back.
std::vector<uint8_t> readBackBlocks(const std::vector<uint8_t>& blocks, GLenum format, int32_t width, int32_t height) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Both formats used here take 16 bytes for a 4 x 4 block, so the size passed must equal (width
    // / 4) * (height / 4) * 16, or GL refuses the upload.
    glCompressedTexImage2D(GL_TEXTURE_2D, 0, format, width, height, 0, GLsizei(blocks.size()), blocks.data());
    // Only level 0 is supplied, and this tells GL that the chain ends there, so the texture counts
    // as complete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    static auto getImage = reinterpret_cast<PFNGLGETTEXIMAGEPROC>(SDL_GL_GetProcAddress("glGetTexImage"));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    std::vector<uint8_t> texels(size_t(width) * size_t(height) * 4);
    // Asking for plain RGBA bytes makes the driver decompress the blocks, and that result is what
    // the callers compare.
    getImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    deleteTexture(texture);
    return texels;
}

// Encodes every picture block by block, decodes each block with the test decoder to build the
// expected picture, then has the driver decode the same blocks. Any loss from encoding is in both
// results, so a difference points at the decoding or the block layout.
TEST_F(CompressedTextureLoading, DriverDecodesBc7BlocksAsTheTestDecoderDoes) {
    initBc7Tables();
    for (const Bc7TestPicture& picture : bc7TestPictures()) {
        for (const bool data : {false, true}) {
            Bc7Params params;
            // The default parameters stand for colour. For data the perceptual measure is switched
            // off and all channels weigh the same.
            if (data) {
                params.perceptual = false;
                for (uint32_t& w : params.weights) w = 1;
            }
            const int32_t bw = picture.width / 4;
            const int32_t bh = picture.height / 4;
            std::vector<uint8_t> blocks(size_t(bw) * size_t(bh) * 16);
            std::vector<uint8_t> expected(picture.rgba.size());
            for (int32_t by = 0; by < bh; ++by) {
                for (int32_t bx = 0; bx < bw; ++bx) {
                    uint32_t texels[16];
                    copyBlock(picture.rgba.data(), reinterpret_cast<uint8_t*>(texels), picture.width, bx, by, true);
                    // Blocks are stored row by row, 16 bytes each: with bw = 4, block (1, 2)
                    // starts at (2 * 4 + 1) * 16 = 144.
                    uint8_t* block = &blocks[(size_t(by) * size_t(bw) + size_t(bx)) * 16];
                    encodeBc7Block(block, texels, params);
                    Bc7TestDecoded decoded;
                    ASSERT_TRUE(bc7TestDecode(block, decoded));
                    copyBlock(reinterpret_cast<const uint8_t*>(decoded.texels), expected.data(), picture.width, bx, by,
                              false);
                }
            }
            const std::vector<uint8_t> read =
                readBackBlocks(blocks, GL_COMPRESSED_RGBA_BPTC_UNORM, picture.width, picture.height);
            // BC7 decoding is defined to the bit, so the two results must be equal without any
            // tolerance.
            EXPECT_EQ(read, expected) << picture.name << (data ? " as data" : " as colour");
        }
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// Follows the same steps as the BC7 test, but with a format that holds only red and green, and
// with a small tolerance in the comparison.
TEST_F(CompressedTextureLoading, DriverDecodesBc5BlocksAsTheTestDecoderDoes) {
    for (const Bc7TestPicture& picture : bc7TestPictures()) {
        const int32_t bw = picture.width / 4;
        const int32_t bh = picture.height / 4;
        std::vector<uint8_t> blocks(size_t(bw) * size_t(bh) * 16);
        std::vector<uint8_t> expected(picture.rgba.size());
        for (int32_t by = 0; by < bh; ++by) {
            for (int32_t bx = 0; bx < bw; ++bx) {
                uint8_t texels[64];
                copyBlock(picture.rgba.data(), texels, picture.width, bx, by, true);
                uint8_t* block = &blocks[(size_t(by) * size_t(bw) + size_t(bx)) * 16];
                encodeBc5Block(block, texels);
                uint8_t decoded[64];
                test::bc5DecodeBlock(block, decoded);
                copyBlock(decoded, expected.data(), picture.width, bx, by, false);
            }
        }
        const std::vector<uint8_t> read = readBackBlocks(blocks, GL_COMPRESSED_RG_RGTC2, picture.width, picture.height);
        // The published palette leaves the in-between values' rounding to the
        // decoder: Mesa's may land one below the rounded value.
        ASSERT_EQ(read.size(), expected.size());
        // The bytes are interleaved RGBA, so i % 4 is the channel and each one keeps its own
        // largest difference. Checking the sizes first keeps the indexing of expected in range.
        int worst[4] = {};
        for (size_t i = 0; i < read.size(); ++i)
            worst[i % 4] = std::max(worst[i % 4], std::abs(int(read[i]) - int(expected[i])));
        EXPECT_LE(worst[0], 1) << picture.name;
        EXPECT_LE(worst[1], 1) << picture.name;
        // Blue and alpha are not stored in this format; they read back as the constants 0 and 255,
        // so no rounding can excuse a difference.
        EXPECT_EQ(worst[2], 0) << picture.name;
        EXPECT_EQ(worst[3], 0) << picture.name;
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// A plain TEST without the fixture, since decoding a file into memory needs no GL context.
TEST(ImageDecoding, ChannelsExpandToRgbaAndFailuresKeepTheImage) {
    struct Case {
        int32_t channels;
    };
    for (const Case c : {Case{1}, Case{2}, Case{3}, Case{4}}) {
        const std::string path = test::writePng("decode" + std::to_string(c.channels) + ".png", 3, 1, c.channels);
        RgbaImage image;
        std::string error;
        ASSERT_TRUE(decodeImage(path, image, error)) << error;
        EXPECT_EQ(image.width, 3);
        EXPECT_EQ(image.height, 1);
        // Three pixels of four bytes, whatever number of channels the file had.
        ASSERT_EQ(image.pixels.size(), 12u);
        EXPECT_EQ(image.path, path);
        EXPECT_EQ(image.pixels[4], 1);  // pixel 1: red 1 (grey for one channel)
        // Byte 7 is the alpha of pixel 1. With two channels it comes from the file's second
        // channel, which holds 2 there; in the other cases it is 255.
        EXPECT_EQ(image.pixels[7], c.channels == 2 ? 2 : 255);  // grey-alpha keeps its alpha
    }
    RgbaImage kept;
    // A marker value: if it is still 7 after the failed decode, the caller's image was not
    // overwritten.
    kept.width = 7;
    std::string error;
    EXPECT_FALSE(decodeImage("/nonexistent/picture.png", kept, error));
    EXPECT_EQ(error, "could not decode texture /nonexistent/picture.png: cannot open /nonexistent/picture.png");
    EXPECT_EQ(kept.width, 7);
    EXPECT_TRUE(kept.path.empty());
}

}  // namespace bkn::texture_loading_gl_test
