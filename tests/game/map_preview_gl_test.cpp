// Map preview textures and the loading screen on a real window: the cache,
// its drop, the loading picture's single load, and whole loading frames.

#include "game/game.h"

#include "defs/map_def.h"
#include "render/gl_api.h"
#include "render/gl_fixture.h"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace bkn {
namespace {

constexpr int32_t kWidth = 320;
constexpr int32_t kHeight = 200;

class MapPreviewGl : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(game.window.open("preview test", kWidth, kHeight));
        ASSERT_TRUE(game.renderer.init());
        SDL_SetLogOutputFunction(test::captureLog, nullptr);
        test::installLedger();
        test::logLines().clear();
        game.input.pixelWidth = kWidth;
        game.input.pixelHeight = kHeight;
        map.id = "Hill";
        map.name = "Hill Fort";
        map.widthCells = 32;
        map.heights.assign(33 * 33, 2.0f);
    }

    void beginFrame() { game.renderer.beginFrame(kWidth, kHeight, glm::mat4(1.0f), glm::vec3(0.0f)); }

    Game   game;
    MapDef map;
};

// glIsTexture straight from the driver: the renderer does not load it.
bool isTexture(uint32_t name) {
    using IsTexture = GLboolean(APIENTRY*)(GLuint);
    static const auto entry = reinterpret_cast<IsTexture>(SDL_GL_GetProcAddress("glIsTexture"));
    return entry != nullptr && entry(name) == GL_TRUE;
}

bool loggedStart(const std::string& start) {
    for (const std::string& line : test::logLines())
        if (line.rfind(start, 0) == 0) return true;
    return false;
}

TEST_F(MapPreviewGl, OneTexturePerRecordUntilDropped) {
    EXPECT_EQ(game.mapPreviewTexture(nullptr), 0u);
    const uint32_t first = game.mapPreviewTexture(&map);
    ASSERT_NE(first, 0u);
    EXPECT_TRUE(isTexture(first));
    EXPECT_TRUE(loggedStart("Map preview Hill: "));
    const int made = test::createdCount();
    // An edited record keeps its first picture.
    map.heights.assign(map.heights.size(), -20.0f);
    EXPECT_EQ(game.mapPreviewTexture(&map), first);
    EXPECT_EQ(test::createdCount(), made);
    EXPECT_EQ(game.mapPreviews.size(), 1u);

    game.dropMapPreviews();
    EXPECT_FALSE(isTexture(first));
    EXPECT_TRUE(game.mapPreviews.empty());
    EXPECT_TRUE(test::liveObjects().empty());
}

TEST_F(MapPreviewGl, LoadingPictureIsLoadedOncePerPathAndDeletedOnASwitch) {
    const std::string firstPath = test::writePng("loading_a.png", 8, 4, 4);
    const std::string secondPath = test::writePng("loading_b.png", 6, 6, 3);
    map.picture = firstPath;
    MapDef other = map;
    other.picture = secondPath;

    beginFrame();
    game.drawLoadingScreen(&map, 0.3f, "Ground");
    const uint32_t first = game.loadingPicture;
    ASSERT_NE(first, 0u);
    EXPECT_EQ(game.loadingPictureWidth, 8.0f);
    EXPECT_EQ(game.loadingPictureHeight, 4.0f);
    // Gone from the disk: the same path is not read again.
    std::filesystem::remove(firstPath);
    game.drawLoadingScreen(&map, 0.4f, "Ground");
    EXPECT_EQ(game.loadingPicture, first);
    EXPECT_TRUE(isTexture(first));

    game.drawLoadingScreen(&other, 0.5f, "Towns");
    EXPECT_FALSE(isTexture(first));
    EXPECT_NE(game.loadingPicture, 0u);
    EXPECT_EQ(game.loadingPictureWidth, 6.0f);

    // A picture that does not load leaves none; no map wants none.
    MapDef broken = map;
    broken.picture = firstPath;
    game.drawLoadingScreen(&broken, 0.6f, "Towns");
    EXPECT_EQ(game.loadingPicture, 0u);
    game.drawLoadingScreen(nullptr, 0.7f, "Towns");
    EXPECT_EQ(game.loadingPicture, 0u);
    EXPECT_EQ(game.loadingPicturePath, "");
    game.renderer.endFrame();
}

TEST_F(MapPreviewGl, LoadingFramesDrawWithoutAGlError) {
    map.description = "one two three four five six seven eight nine ten eleven twelve thirteen fourteen";
    map.players = 3;
    map.caches.push_back({.x = 20.0f, .z = 30.0f, .amount = 5000});
    struct Case {
        const char*   name;
        const MapDef* map;
        bool          editorHost;
    };
    const Case cases[] = {
        {"editor opening a map", &map, true},
        {"match start", &map, false},
        {"no map", nullptr, false},
    };
    while (glGetError() != GL_NO_ERROR) {}
    for (const Case& c : cases) {
        game.options.editorHost = c.editorHost;
        beginFrame();
        game.drawLoadingScreen(c.map, 0.625f, "Streets and buildings");
        game.renderer.endFrame();
        game.window.swapBuffers();
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << c.name;
    }
    EXPECT_EQ(game.mapPreviews.size(), 1u);
}

}  // namespace
}  // namespace bkn
