// Map preview textures and the loading screen on a real window: the cache,
// its drop, the loading picture's single load, and whole loading frames, drawn
// as a frame of the 2-D layer alone or over the world's targets.

#include "game/game.h"

#include "defs/map_def.h"
#include "render/gl_api.h"
#include "render/gl_fixture.h"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace bkn {
namespace {

constexpr int32_t kWidth = 320;
constexpr int32_t kHeight = 200;

class MapPreviewGl : public ::testing::Test {
protected:
    // Order matters here: the renderer needs the context that the window creates, and a failed
    // ASSERT in SetUp keeps the test body from running. The ledger goes in after init(), as one
    // test expects it to be empty while the renderer is still alive. Log lines are cleared last,
    // so loggedStart() cannot match a line left by an earlier test.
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
        // 32 cells have 33 vertices a side; depthCells stays unset, so the map counts as square.
        map.heights.assign(33 * 33, 2.0f);
    }

    void beginFrame() { game.renderer.beginFrame(kWidth, kHeight, glm::mat4(1.0f), glm::vec3(0.0f)); }

    Game   game;
    MapDef map;
};

// glIsTexture straight from the driver: the renderer does not load it.
bool isTexture(uint32_t name) {
    using IsTexture = GLboolean(APIENTRY*)(GLuint);
    // Looked up once, at the first call, which must therefore come while a context is current. A
    // failed lookup reads as "no texture", so the tests expect true for a live name before they
    // expect false for the same name.
    static const auto entry = reinterpret_cast<IsTexture>(SDL_GL_GetProcAddress("glIsTexture"));
    return entry != nullptr && entry(name) == GL_TRUE;
}

// rfind with position 0 tries only the beginning of the line, so this is a prefix test and not a
// search.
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
    // Counted after the first picture exists, so the next request for the same record must leave
    // the number unchanged.
    const int made = test::createdCount();
    // An edited record keeps its first picture.
    map.heights.assign(map.heights.size(), -20.0f);
    EXPECT_EQ(game.mapPreviewTexture(&map), first);
    EXPECT_EQ(test::createdCount(), made);
    // The earlier request with a null map must not have added an entry either.
    EXPECT_EQ(game.mapPreviews.size(), 1u);

    game.dropMapPreviews();
    EXPECT_FALSE(isTexture(first));
    EXPECT_TRUE(game.mapPreviews.empty());
    EXPECT_TRUE(test::liveObjects().empty());
}

// The two files differ in width, 8 against 6 pixels, so the width shows which one is loaded. All
// the draws share one frame, and the texture is checked after each of them.
TEST_F(MapPreviewGl, LoadingPictureIsLoadedOncePerPathAndDeletedOnASwitch) {
    const std::string firstPath = test::writePng("loading_a.png", 8, 4, 4);
    const std::string secondPath = test::writePng("loading_b.png", 6, 6, 3);
    map.picture = firstPath;
    MapDef other = map;
    other.picture = secondPath;

    beginFrame();
    game.drawLoadingScreen(&map, 0.3f, "Ground");
    const uint32_t first = game.loadingPicture.texture;
    ASSERT_NE(first, 0u);
    EXPECT_EQ(game.loadingPicture.width, 8.0f);
    EXPECT_EQ(game.loadingPicture.height, 4.0f);
    // Gone from the disk: the same path is not read again.
    std::filesystem::remove(firstPath);
    // With the file gone, a second read would fail and lose the texture; the unchanged name shows
    // that the path alone decides.
    game.drawLoadingScreen(&map, 0.4f, "Ground");
    EXPECT_EQ(game.loadingPicture.texture, first);
    EXPECT_TRUE(isTexture(first));

    game.drawLoadingScreen(&other, 0.5f, "Towns");
    EXPECT_FALSE(isTexture(first));
    EXPECT_NE(game.loadingPicture.texture, 0u);
    EXPECT_EQ(game.loadingPicture.width, 6.0f);

    // A picture that does not load leaves none; no map wants none.
    MapDef broken = map;
    // firstPath was removed above, so this is a path that is set but cannot be loaded. The second
    // picture must go too, not stay on screen for the wrong map.
    broken.picture = firstPath;
    game.drawLoadingScreen(&broken, 0.6f, "Towns");
    EXPECT_EQ(game.loadingPicture.texture, 0u);
    game.drawLoadingScreen(nullptr, 0.7f, "Towns");
    EXPECT_EQ(game.loadingPicture.texture, 0u);
    EXPECT_EQ(game.loadingPicture.path, "");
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
    // glGetError hands out one recorded error per call, so it is drained until empty; otherwise an
    // error from the setup would be blamed on the first case.
    while (glGetError() != GL_NO_ERROR) {}
    for (const Case& c : cases) {
        game.options.editorHost = c.editorHost;
        beginFrame();
        game.drawLoadingScreen(c.map, 0.625f, "Streets and buildings");
        game.renderer.endFrame();
        game.window.swapBuffers();
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << c.name;
    }
    // Two of the three frames show the same record and share its entry; the frame without a map
    // adds none.
    EXPECT_EQ(game.mapPreviews.size(), 1u);
}

// The window's pixels of the frame just ended, before it is presented.
std::vector<uint8_t> windowPixels() {
    std::vector<uint8_t> pixels(static_cast<size_t>(kWidth) * kHeight * 4);
    // Alignment 1 rules out padding between rows, so the read fills exactly 320 * 200 * 4 = 256000
    // bytes.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

// Draws the same map, progress and text twice, first in a world frame and then in an overlay
// frame, and compares the window byte for byte with no tolerance. Any input that differs between
// the two draws would break the comparison.
TEST_F(MapPreviewGl, AnOverlayFrameShowsTheLoadingScreenOfAWorldFrameExactly) {
    map.picture = test::writePng("loading_backdrop.png", 16, 9, 3);
    map.description = "Rolling fields with a ford in the south.";
    struct Case {
        const char* name;
        float       scale;
        int32_t     samples;
        bool        taa;
        float       bloom;
    };
    // The world's targets in each of their forms, and none.
    const Case cases[] = {
        {"bloom over four samples", 1.0f, 4, false, 0.35f},
        {"half scale without samples", 0.5f, 0, false, 0.35f},
        {"temporal anti-aliasing", 1.0f, 2, true, 0.35f},
        {"straight into the window", 1.0f, 4, false, 0.0f},
    };
    for (const Case& c : cases) {
        Renderer& r = game.renderer;
        // The renderer lives on from case to case, so each case sets all four values, and does so
        // before its frame begins.
        r.renderScale = c.scale;
        r.msaaSamples = c.samples;
        r.taaAllowed = c.taa;
        r.bloomAmount = c.bloom;
        beginFrame();
        game.drawLoadingScreen(&map, 0.42f, "Where units can go");
        r.endFrame();
        // Read before the swap, since the back buffer's contents are undefined afterwards.
        const std::vector<uint8_t> world = windowPixels();
        game.window.swapBuffers();

        r.beginOverlayFrame(kWidth, kHeight);
        // The world frame just before may have used an off-screen target; the overlay frame must
        // not carry it over.
        EXPECT_FALSE(r.aaTargetActive) << c.name;
        game.drawLoadingScreen(&map, 0.42f, "Where units can go");
        r.endFrame();
        const std::vector<uint8_t> overlay = windowPixels();
        game.window.swapBuffers();
        // Compared inside EXPECT_TRUE so that a failure names the case instead of printing pixel
        // vectors.
        EXPECT_TRUE(world == overlay) << c.name;
        EXPECT_FALSE(r.historyValid) << c.name << ": a loading screen is no history for the world";
    }
}

}  // namespace
}  // namespace bkn
