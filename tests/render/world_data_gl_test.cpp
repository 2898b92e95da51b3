// The world-data setters on a real context: sizes checked before any upload,
// the aerial picture's bound read from its header.

#include <gtest/gtest.h>

#include <SDL3/SDL.h>

#include <string>
#include <vector>

#include <stb_image_write.h>

#include "render/gl_api.h"
#include "render/renderer.h"
#include "test_support.h"

namespace bkn::world_data_gl_test {

std::vector<std::string> gLog;

void keepLine(void*, int, SDL_LogPriority, const char* message) { gLog.emplace_back(message); }

class WorldDataGl : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(SDL_Init(SDL_INIT_VIDEO)) << SDL_GetError();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        window = SDL_CreateWindow("world data", 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        context = SDL_GL_CreateContext(window);
        ASSERT_NE(context, nullptr) << SDL_GetError();
        ASSERT_TRUE(loadGlFunctions(reinterpret_cast<GlGetter>(SDL_GL_GetProcAddress)));
    }
    static void TearDownTestSuite() {
        if (context) SDL_GL_DestroyContext(context);
        if (window) SDL_DestroyWindow(window);
        context = nullptr;
        window = nullptr;
        SDL_Quit();
    }
    void SetUp() override {
        ASSERT_TRUE(renderer.init());
        gLog.clear();
        SDL_SetLogOutputFunction(keepLine, nullptr);
    }
    void TearDown() override {
        SDL_SetLogOutputFunction(SDL_GetDefaultLogOutputFunction(), nullptr);
        renderer.releaseWorld();
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }

    static SDL_Window*   window;
    static SDL_GLContext context;
    Renderer renderer;
};

SDL_Window*   WorldDataGl::window = nullptr;
SDL_GLContext WorldDataGl::context = nullptr;

TEST_F(WorldDataGl, GroundMapsAllOrNothing) {
    const std::vector<uint8_t> full(4 * 3 * 4, 7), shortMap(4 * 3 * 4 - 4, 7);
    renderer.setGroundMaps(full, full, full, 4, 3);
    EXPECT_EQ(renderer.world.groundTexels[0], 4);
    EXPECT_EQ(renderer.world.groundTexels[1], 3);
    renderer.setGroundMaps(full, shortMap, full, 4, 3);
    EXPECT_EQ(renderer.world.groundTexels[0], 1);
    EXPECT_EQ(renderer.world.groundTexels[1], 1);
    EXPECT_NE(renderer.world.splat, 0u);
}

TEST_F(WorldDataGl, SizeChecksKeepOrFallBack) {
    // Heights that do not fill their size leave no height texture.
    renderer.setHeightTexture(std::vector<float>(12, 1.0f), 4, 3, 2.0f);
    EXPECT_NE(renderer.world.height, 0u);
    renderer.setHeightTexture(std::vector<float>(11, 1.0f), 4, 3, 2.0f);
    EXPECT_EQ(renderer.world.height, 0u);

    // A one-wide erosion map means no erosion.
    renderer.setErosionTexture(std::vector<float>(8, 0.5f), 1, 8, 100.0f, 100.0f);
    EXPECT_EQ(renderer.world.erosionMetres[0], 0.0f);
    renderer.setErosionTexture(std::vector<float>(16, 0.5f), 4, 4, 100.0f, 90.0f);
    EXPECT_EQ(renderer.world.erosionMetres[1], 90.0f);
    EXPECT_FLOAT_EQ(renderer.world.erosionStep[0], 1.0f / 3.0f);

    // Field cover a texel short: no fields anywhere rather than a read past its end.
    renderer.setFieldTextures(std::vector<uint8_t>(4 * 4 * 4, 1), std::vector<uint8_t>(15, 1), 4, 5.0f);
    EXPECT_EQ(renderer.world.fieldTexels, 1.0f);
    EXPECT_EQ(renderer.world.fieldMetres, 1000000.0f);
    renderer.setFieldTextures(std::vector<uint8_t>(4 * 4 * 4, 1), std::vector<uint8_t>(16, 1), 4, 5.0f);
    EXPECT_EQ(renderer.world.fieldTexels, 4.0f);
    EXPECT_EQ(renderer.world.fieldMetres, 5.0f);

    // The fog keeps its picture and size when the bytes do not fill the new size.
    renderer.setFogOfWarTexture(std::vector<uint8_t>(6, 255), 3, 2);
    const uint32_t fog = renderer.fogOfWarTexture;
    renderer.setFogOfWarTexture(std::vector<uint8_t>(5, 255), 4, 2);
    EXPECT_EQ(renderer.fogOfWarTexture, fog);
    EXPECT_EQ(renderer.world.fogTexels[0], 3);
    // A rectangle past the grid, or bytes short of it, uploads nothing.
    renderer.updateFogOfWarRect(std::vector<uint8_t>(6, 0), 3, 2, 2, 0, 2, 2);
    renderer.updateFogOfWarRect(std::vector<uint8_t>(4, 0), 3, 2, 0, 0, 1, 1);
    EXPECT_EQ(renderer.fogOfWarTexture, fog);

    // The grass mask and the minimap picture are made only from data that fill them.
    renderer.setGrassMaskTexture(std::vector<uint8_t>(5, 9), 3, 2);
    EXPECT_EQ(renderer.world.grassMask, 0u);
    renderer.setGrassMaskTexture(std::vector<uint8_t>(6, 9), 3, 2);
    EXPECT_NE(renderer.world.grassMask, 0u);
    const uint32_t minimap = renderer.minimapTerrainTexture;
    renderer.setMinimapTerrainTexture(std::vector<uint8_t>(4 * 6 - 1, 9), 3, 2);
    EXPECT_EQ(renderer.minimapTerrainTexture, minimap);

    // The water levels fall back to one dry texel.
    renderer.setWaterLevelTexture(std::vector<float>(5, 1.0f), 3, 2);
    EXPECT_EQ(renderer.world.waterLevelTexels[0], 1);

    // The wear texture keeps its size; an empty changed rectangle uploads nothing.
    renderer.updateWearTexture(4, 0.5f, std::vector<uint8_t>(32, 0), 0, 0, 4, 4);
    EXPECT_EQ(renderer.world.wearSize, 4);
    const uint32_t wear = renderer.world.wear;
    renderer.updateWearTexture(4, 0.5f, std::vector<uint8_t>(32, 3), 2, 2, 2, 3);
    EXPECT_EQ(renderer.world.wear, wear);
}

TEST_F(WorldDataGl, AerialPictures) {
    const test::TempDir dir;
    struct Case {
        const char* name;
        int32_t     width, height;
        float       metres[2];
        std::string line;  // after the path
        float       kept[2];
    };
    const std::vector<Case> cases = {
        {"within the bound", 4000, 2000, {8000.0f, 4000.0f}, ": 4000x2000 over 8000 x 4000 m", {8000.0f, 4000.0f}},
        {"wider than the bound", 8193, 4, {100.0f, 100.0f}, ": picture of 8193x4 pixels is larger than 8192x8192",
         {0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = (dir.path() / (std::string(c.name) + ".png")).string();
        std::vector<uint8_t> rgba(size_t(c.width) * size_t(c.height) * 4, 200);
        ASSERT_NE(stbi_write_png(path.c_str(), c.width, c.height, 4, rgba.data(), c.width * 4), 0);
        gLog.clear();
        renderer.loadAerialImage(path, c.metres[0], c.metres[1]);
        ASSERT_EQ(gLog.size(), 1u);
        EXPECT_EQ(gLog[0], "Aerial " + path + c.line);
        EXPECT_EQ(renderer.world.aerialMetres[0], c.kept[0]);
        EXPECT_EQ(renderer.world.aerialMetres[1], c.kept[1]);
    }
    // A file that does not decode leaves the ground without a picture.
    gLog.clear();
    renderer.loadAerialImage(dir.write("broken.png", "not a picture"), 10.0f, 10.0f);
    EXPECT_EQ(renderer.world.aerialMetres[0], 0.0f);
    ASSERT_EQ(gLog.size(), 1u);
    EXPECT_EQ(gLog[0].rfind("Aerial ", 0), 0u);
}

// The levels a load keeps are the driver's own, the base the picture's bytes:
// loaded again they make the very texture, and the ground the same picture.
TEST_F(WorldDataGl, AerialLevelsLoadTheTextureTheyCameFrom) {
    const test::TempDir  dir;
    const std::string    path = (dir.path() / "aerial.png").string();
    constexpr int32_t    kWidth = 37, kHeight = 20;  // levels 37 x 20 down to 1 x 1
    std::vector<uint8_t> rgba(size_t(kWidth) * size_t(kHeight) * 4);
    for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = uint8_t(i * 29u + 7u);
    ASSERT_NE(stbi_write_png(path.c_str(), kWidth, kHeight, 4, rgba.data(), kWidth * 4), 0);

    AerialLevels kept;
    renderer.loadAerialImage(path, 300.0f, 200.0f, &kept);
    const glm::vec3 mean = renderer.world.aerialMean;
    ASSERT_EQ(kept.width, kWidth);
    ASSERT_EQ(kept.height, kHeight);
    ASSERT_EQ(kept.levels.size(), 6u);
    EXPECT_EQ(kept.levels[0], rgba);
    EXPECT_EQ(kept.levels[5].size(), 4u);

    renderer.releaseWorld();
    ASSERT_TRUE(renderer.loadAerialLevels(path, kept, 300.0f, 200.0f));
    ASSERT_EQ(gLog.size(), 2u);
    EXPECT_EQ(gLog[1], gLog[0]);
    EXPECT_EQ(renderer.world.aerialMetres[0], 300.0f);
    EXPECT_EQ(renderer.world.aerialMetres[1], 200.0f);
    EXPECT_EQ(renderer.world.aerialMean, mean);
    glBindTexture(GL_TEXTURE_2D, renderer.world.aerial);
    for (size_t level = 0; level < kept.levels.size(); ++level) {
        std::vector<uint8_t> texels(kept.levels[level].size());
        glGetTexImage(GL_TEXTURE_2D, GLint(level), GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        EXPECT_EQ(texels, kept.levels[level]) << level;
    }

    // A chain short of a level is refused and leaves the ground without a picture.
    AerialLevels shortChain = kept;
    shortChain.levels.pop_back();
    EXPECT_FALSE(renderer.loadAerialLevels(path, shortChain, 300.0f, 200.0f));
    EXPECT_EQ(renderer.world.aerialMetres[0], 0.0f);
}

}  // namespace bkn::world_data_gl_test
