// The front end on a real window. Map preview textures and the loading
// screen: the cache, its drop, the loading picture's single load, and whole
// loading frames, drawn as a frame of the 2-D layer alone or over the world's
// targets. The menus over the main menu's backdrop battle, at 1920 x 1080 and
// at 1280 x 720: the main menu, the skirmish set-up and the options each show
// the battle through their backdrop; the set-up's dark backdrop is darker
// across the middle than the main menu's light one; a filled button is the
// accent while it can be pressed and the disabled fill while it can't.

#include "game/game.h"

#include "defs/map_def.h"
#include "frontend/graphics_presets.h"
#include "frontend/widget_kit.h"
#include "render/gl_api.h"
#include "render/gl_fixture.h"
#include "shipped_prefs_test.h"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace bkn::front_end_gl_test {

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
    const uint32_t first = game.loadingPicture.texture;
    ASSERT_NE(first, 0u);
    EXPECT_EQ(game.loadingPicture.width, 8.0f);
    EXPECT_EQ(game.loadingPicture.height, 4.0f);
    // Gone from the disk: the same path is not read again.
    std::filesystem::remove(firstPath);
    game.drawLoadingScreen(&map, 0.4f, "Ground");
    EXPECT_EQ(game.loadingPicture.texture, first);
    EXPECT_TRUE(isTexture(first));

    game.drawLoadingScreen(&other, 0.5f, "Towns");
    EXPECT_FALSE(isTexture(first));
    EXPECT_NE(game.loadingPicture.texture, 0u);
    EXPECT_EQ(game.loadingPicture.width, 6.0f);

    // A picture that does not load leaves none; no map wants none.
    MapDef broken = map;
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

// The window's pixels of the frame just ended, before it is presented.
std::vector<uint8_t> windowPixels() {
    std::vector<uint8_t> pixels(static_cast<size_t>(kWidth) * kHeight * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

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
        r.renderScale = c.scale;
        r.msaaSamples = c.samples;
        r.taaAllowed = c.taa;
        r.bloomAmount = c.bloom;
        beginFrame();
        game.drawLoadingScreen(&map, 0.42f, "Where units can go");
        r.endFrame();
        const std::vector<uint8_t> world = windowPixels();
        game.window.swapBuffers();

        r.beginOverlayFrame(kWidth, kHeight);
        EXPECT_FALSE(r.aaTargetActive) << c.name;
        game.drawLoadingScreen(&map, 0.42f, "Where units can go");
        r.endFrame();
        const std::vector<uint8_t> overlay = windowPixels();
        game.window.swapBuffers();
        EXPECT_TRUE(world == overlay) << c.name;
        EXPECT_FALSE(r.historyValid) << c.name << ": a loading screen is no history for the world";
    }
}

struct Frame {
    int32_t                  width = 0, height = 0;
    std::vector<uint8_t>     pixels;  // RGB rows from the bottom
    std::vector<OverlayText> texts;

    glm::vec3 at(int32_t x, int32_t y) const {  // y from the top
        const size_t i = (size_t(height - 1 - y) * size_t(width) + size_t(x)) * 3;
        return glm::vec3(pixels[i], pixels[i + 1], pixels[i + 2]) / 255.0f;
    }
    // Mean and spread of the luminance over a box (pixels, y from the top).
    void luminance(glm::ivec2 from, glm::ivec2 to, float& mean, float& spread) const {
        double sum = 0.0, squares = 0.0;
        int64_t count = 0;
        for (int32_t y = from.y; y < to.y; ++y)
            for (int32_t x = from.x; x < to.x; ++x) {
                const glm::vec3 c = at(x, y);
                const double    l = 0.3 * c.r + 0.59 * c.g + 0.11 * c.b;
                sum += l;
                squares += l * l;
                ++count;
            }
        mean = float(sum / double(count));
        spread = float(std::sqrt(std::max(0.0, squares / double(count) - double(mean) * double(mean))));
    }
    bool has(const std::string& letters) const {
        std::string all;
        for (const OverlayText& t : texts) all += t.text;
        return all.find(letters) != std::string::npos;
    }
};

// One frame as the game draws it, read back; time stands still so two frames
// show the same battle.
Frame drawFrame(Game& game) {
    game.window.pumpEvents(game.input);
    game.input.mouseX = game.input.mouseY = -100.0f;
    Frame frame;
    game.window.pixelSize(frame.width, frame.height);
    game.renderer.textLog = &frame.texts;
    game.updateAndDraw(1.0f, 0.0f);
    game.renderer.textLog = nullptr;
    frame.pixels.resize(size_t(frame.width) * size_t(frame.height) * 3);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, frame.width, frame.height, GL_RGB, GL_UNSIGNED_BYTE, frame.pixels.data());
    game.window.swapBuffers();
    return frame;
}

class FrontEndGl : public test::ShippedPrefsTest {};

TEST_F(FrontEndGl, MenusOverTheBackdropBattleAtTwoSizes) {
    GameOptions options;  // the main menu at start
    options.seed = 1;
    options.windowWidth = 1920;
    options.windowHeight = 1080;
    Game game;
    ASSERT_TRUE(game.init(options));
    ASSERT_TRUE(game.world);
    ASSERT_TRUE(game.menuBackdrop);
    ASSERT_EQ(game.screen, 1);
    game.settings.shareNoticeSeen = true;
    applyPreset(game.settings, kPresetLowest);  // the fewest passes: the test is of the menus
    game.settings.temporalAA = false;
    game.renderer.precipKind = 0;

    struct Size {
        int32_t width, height;
    };
    for (const Size size : {Size{1920, 1080}, Size{1280, 720}}) {
        SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
        SDL_SetWindowSize(game.window.sdlWindow, size.width, size.height);
        SDL_SyncWindow(game.window.sdlWindow);
        drawFrame(game);  // the renderer takes the new size
        const int32_t W = size.width, H = size.height;

        game.screen = 1;
        const Frame menu = drawFrame(game);
        ASSERT_EQ(menu.width, W);
        ASSERT_EQ(menu.height, H);
        EXPECT_TRUE(menu.has("SKIRMISH"));
        game.screen = 2;
        const Frame setup = drawFrame(game);
        EXPECT_TRUE(setup.has("START SKIRMISH"));
        game.frontEnd.optionsReturnScreen = 1;
        game.screen = 3;
        const Frame optionsFrame = drawFrame(game);
        EXPECT_TRUE(optionsFrame.has("OPTIONS"));

        // The battle shows through each: a picture of many tones, not a flat fill, where no widget
        // stands (the main menu's and the options' right side, the set-up's strip under its buttons).
        float mean = 0.0f, spread = 0.0f;
        menu.luminance({int32_t(0.62f * W), int32_t(0.35f * H)}, {int32_t(0.9f * W), int32_t(0.65f * H)}, mean,
                       spread);
        EXPECT_GT(spread, 0.02f) << "main menu";
        EXPECT_GT(mean, 0.03f) << "main menu";
        setup.luminance({int32_t(0.3f * W), H - 38}, {int32_t(0.6f * W), H - 26}, mean, spread);
        EXPECT_GT(spread, 0.01f) << "set-up";
        EXPECT_GT(mean, 0.01f) << "set-up";
        optionsFrame.luminance({int32_t(0.3f * W), H - 38}, {int32_t(0.6f * W), H - 26}, mean, spread);
        EXPECT_GT(spread, 0.01f) << "options";

        // Across the middle the dark form darkens what the light form leaves almost as it is.
        float light = 0.0f, dark = 0.0f;
        menu.luminance({int32_t(0.3f * W), H - 38}, {int32_t(0.6f * W), H - 26}, light, spread);
        setup.luminance({int32_t(0.3f * W), H - 38}, {int32_t(0.6f * W), H - 26}, dark, spread);
        EXPECT_LT(dark, 0.75f * light) << dark << " against " << light;

        // "Start skirmish", filled: the accent while the seats make a match, the disabled fill
        // (at alpha 0.7 over the dark backdrop) with one open seat.
        const float R = float(W) - game.menuMargin(), B = float(H) - 92.0f;
        const glm::ivec2 inside(int32_t(R - 290.0f), int32_t(B + 6.0f));
        const glm::vec3  accent = setup.at(inside.x, inside.y);
        EXPECT_NEAR(accent.r, menu_palette::kAccent.r, 3.0f / 255.0f);
        EXPECT_NEAR(accent.g, menu_palette::kAccent.g, 3.0f / 255.0f);
        EXPECT_NEAR(accent.b, menu_palette::kAccent.b, 3.0f / 255.0f);
        const SettingsSlot second = game.settings.slots[1];
        game.settings.slots[1].seatKind = kSlotClosed;
        game.screen = 2;
        const Frame lone = drawFrame(game);
        game.settings.slots[1] = second;
        EXPECT_TRUE(lone.has("Needs at least two players"));
        const glm::vec3 disabled = lone.at(inside.x, inside.y);
        const glm::vec3 fill(0.3f, 0.26f, 0.16f);
        for (int32_t k = 0; k < 3; ++k) {
            // 0.7 of the fill over 0.3 of what lies beneath: the dark form leaves at most 0.48
            // of the world there (its dimming; its band has faded out that far right).
            EXPECT_GE(disabled[k], 0.7f * fill[k] - 3.0f / 255.0f) << k;
            EXPECT_LE(disabled[k], 0.7f * fill[k] + 0.3f * 0.48f + 3.0f / 255.0f) << k;
        }
        EXPECT_GT(disabled.r, disabled.b);
    }
}

}  // namespace bkn::front_end_gl_test
