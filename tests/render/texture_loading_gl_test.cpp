// Textures by name, uncompressed uploads and texture arrays.

#include "gl_fixture.h"

#include "render/renderer.h"

#include <gtest/gtest.h>

#include <string>

namespace bkn {
namespace {

using test::GlTest;

GLint levelParameter(GLenum target, GLenum parameter) {
    static auto get = reinterpret_cast<PFNGLGETTEXLEVELPARAMETERIVPROC>(SDL_GL_GetProcAddress("glGetTexLevelParameteriv"));
    GLint value = 0;
    get(target, 0, parameter, &value);
    return value;
}

class TextureLoading : public GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        ASSERT_TRUE(renderer.init());
        test::logLines().clear();
    }
    void TearDown() override { renderer.releaseWorld(); }
    Renderer renderer;
};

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
    const std::string path = test::writePng("kinds.png", 4, 2, 4);
    for (const Case& c : cases) {
        std::string error;
        const uint32_t texture = renderer.loadTexture(path, c.kind, error);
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
    EXPECT_EQ(texels[4 * 3 + 0], 3);
    EXPECT_EQ(texels[4 * 3 + 1], 6);
    EXPECT_EQ(texels[4 * 3 + 2], 9);
    EXPECT_EQ(texels[4 * 3 + 3], 255);
    deleteTexture(normal);
}

TEST_F(TextureLoading, ByNameLoadsOnceAndRemembersFailures) {
    const std::string good = test::writePng("named.png", 2, 2, 3);
    const uint32_t first = renderer.textureByName(good);
    EXPECT_NE(first, 0u);
    EXPECT_EQ(renderer.textureByName(good), first);
    glBindTexture(GL_TEXTURE_2D, first);
    EXPECT_EQ(levelParameter(GL_TEXTURE_2D, GL_TEXTURE_INTERNAL_FORMAT), GL_SRGB8_ALPHA8);

    const std::string missing = good + ".missing.png";
    EXPECT_EQ(renderer.textureByName(missing), 0u);
    EXPECT_EQ(renderer.textureByName(missing), 0u);
    ASSERT_EQ(test::logLines().size(), 1u);
    EXPECT_EQ(test::logLines()[0], "Texture " + missing + ": could not decode texture " + missing + ": can't fopen");
    ASSERT_EQ(renderer.texturesByName.count(missing), 1u);
    EXPECT_EQ(renderer.texturesByName.at(missing), 0u);
}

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
    const Case cases[] = {
        {{a}, 1, ""},
        {{a, b, a}, 3, ""},
        {{a, big, missing}, 0, big + " is not the same size as " + a},
        {{a, missing}, 0, "could not decode texture " + missing + ": can't fopen"},
        {{}, 0, "untouched"},
    };
    for (const Case& c : cases) {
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
        ASSERT_EQ(image.pixels.size(), 12u);
        EXPECT_EQ(image.path, path);
        EXPECT_EQ(image.pixels[4], 1);  // pixel 1: red 1 (grey for one channel)
        EXPECT_EQ(image.pixels[7], c.channels == 2 ? 2 : 255);  // grey-alpha keeps its alpha
    }
    RgbaImage kept;
    kept.width = 7;
    std::string error;
    EXPECT_FALSE(decodeImage("/nonexistent/picture.png", kept, error));
    EXPECT_EQ(error, "could not decode texture /nonexistent/picture.png: can't fopen");
    EXPECT_EQ(kept.width, 7);
    EXPECT_TRUE(kept.path.empty());
}

}  // namespace
}  // namespace bkn
