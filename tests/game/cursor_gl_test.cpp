// The software cursor in a Game with a window: nothing while the switch is
// off; with it on, one textured square whose hot spot lies on the mouse, its
// texture made on the first draw and reused afterwards, and the picture as it
// reaches the window.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fx/cursors.h"
#include "game/game.h"
#include "render/gl_api.h"

namespace bkn::cursor_gl_test {

// The size leaves room round the 32-pixel picture of the last test: the mouse at (41, 45) less the
// flag's hot spot (9, 29) puts its corner at (32, 16), and the black points probed around it reach
// x 66 and y 50.
constexpr int32_t kCursorWindowWidth = 96;
constexpr int32_t kCursorWindowHeight = 80;

// One Game, and so one window and one set of cursor textures, serves the whole suite, and SetUp
// resets the switch, the kind and the queue but not the textures. The tests therefore lean on
// their order: the first expects no texture yet for the arrow and the coin, and the second counts
// which kinds have one.
class CursorGl : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        game = new Game;
        // A failed ASSERT returns from this function at once, so ready stays false and SetUp then
        // fails each test before its body touches a half-made Game.
        ASSERT_TRUE(game->window.open("cursor test", kCursorWindowWidth, kCursorWindowHeight));
        ASSERT_TRUE(game->renderer.init());
        ready = true;
    }
    static void TearDownTestSuite() {
        delete game;
        game = nullptr;
        ready = false;
    }
    void SetUp() override {
        ASSERT_TRUE(ready);
        game->cursor.on = false;
        game->cursor.kind = CursorArrow;
        clearLayer();
    }
    static OverlayLayer& layer() { return game->renderer.overlayLayers[game->renderer.overlayLayer]; }
    static void          clearLayer() {
        layer().vertices.clear();
        layer().runs.clear();
    }
    // The mouse position is written straight into the input state, so no window events are needed;
    // drawCursor then queues vertices, which reach the window when drawOverlay runs.
    static void drawAt(float x, float y) {
        game->input.mouseX = x;
        game->input.mouseY = y;
        game->drawCursor();
    }

    static inline Game* game = nullptr;
    static inline bool  ready = false;
};

// The queued quad's corners and texture coordinates (images mark theirs by 2 added).
void expectCursorQuad(const OverlayLayer& l, glm::vec2 topLeft, const std::string& name) {
    // Six vertices are the two triangles of one square. The ASSERT leaves this helper but not the
    // calling test, which goes on to its own checks.
    ASSERT_EQ(l.vertices.size(), 6u) << name;
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (const OverlayVertex& v : l.vertices) {
        x0 = std::min(x0, v.x), y0 = std::min(y0, v.y), x1 = std::max(x1, v.x), y1 = std::max(y1, v.y);
        // Left corners must carry u = 2 and right ones 3, and likewise v from top to bottom, so a
        // mirrored or turned picture fails even when the square's outline is right.
        EXPECT_EQ(v.u, v.x == topLeft.x ? 2.0f : 3.0f) << name;
        EXPECT_EQ(v.v, v.y == topLeft.y ? 2.0f : 3.0f) << name;
        EXPECT_EQ(v.r, 1.0f) << name;
        EXPECT_EQ(v.g, 1.0f) << name;
        EXPECT_EQ(v.b, 1.0f) << name;
        EXPECT_EQ(v.a, 1.0f) << name;
    }
    EXPECT_EQ(x0, topLeft.x) << name;
    EXPECT_EQ(y0, topLeft.y) << name;
    EXPECT_EQ(x1, topLeft.x + 32.0f) << name;
    EXPECT_EQ(y1, topLeft.y + 32.0f) << name;
}

TEST_F(CursorGl, NothingIsDrawnWithTheSwitchOff) {
    for (const int32_t kind : {int32_t(CursorArrow), int32_t(CursorCoin)}) {
        game->cursor.kind = kind;
        drawAt(40.0f, 30.0f);
        EXPECT_TRUE(layer().vertices.empty()) << kind;
        EXPECT_EQ(game->cursor.textures[size_t(kind)], 0u) << kind;
    }
}

TEST_F(CursorGl, HotSpotLiesOnTheMouseAndTheTextureIsMadeOnce) {
    struct Case {
        const char* name;
        int32_t     kind;
        glm::vec2   mouse;
        glm::ivec2  hot;
    };
    // The coin's mouse position has fractions, so a corner rounded to whole pixels would fail:
    // 20.5 - 16 gives 4.5. The sight's square starts at (-16, -16), which shows that it is not
    // pushed back inside the window.
    const Case cases[] = {
        {"arrow", CursorArrow, {40.0f, 30.0f}, {2, 2}},
        {"flag", CursorFlag, {50.0f, 60.0f}, {9, 29}},
        {"coin", CursorCoin, {20.5f, 30.25f}, {16, 16}},
        {"sight at the window's corner", CursorSight, {0.0f, 0.0f}, {16, 16}},
    };
    game->cursor.on = true;
    for (const Case& c : cases) {
        game->cursor.kind = c.kind;
        const size_t k = size_t(c.kind);
        clearLayer();
        drawAt(c.mouse.x, c.mouse.y);
        const uint32_t texture = game->cursor.textures[k];
        EXPECT_NE(texture, 0u) << c.name;
        EXPECT_EQ(game->cursor.hotSpots[k], c.hot) << c.name;
        expectCursorQuad(layer(), c.mouse - glm::vec2(c.hot), c.name);
        ASSERT_EQ(layer().runs.size(), 1u) << c.name;
        EXPECT_EQ(layer().runs[0].texture, texture) << c.name;

        // The next frame, elsewhere: the same texture.
        clearLayer();
        const glm::vec2 moved = c.mouse + glm::vec2(7.0f, 3.0f);
        drawAt(moved.x, moved.y);
        EXPECT_EQ(game->cursor.textures[k], texture) << c.name;
        expectCursorQuad(layer(), moved - glm::vec2(c.hot), std::string(c.name) + ", moved");
        ASSERT_EQ(layer().runs.size(), 1u) << c.name;
        EXPECT_EQ(layer().runs[0].texture, texture) << c.name;
    }
    // Kinds drawn so far have textures of their own; the others none yet.
    for (int32_t kind = 0; kind < kCursorKindCount; ++kind) {
        // Textures outlive a test, so this also covers what earlier tests drew; a new test that
        // draws another kind must come after this one.
        const bool drawn = kind == CursorArrow || kind == CursorFlag || kind == CursorCoin || kind == CursorSight;
        EXPECT_EQ(game->cursor.textures[size_t(kind)] != 0, drawn) << kind;
    }
}

TEST_F(CursorGl, KindOutsideTheTableDrawsNothing) {
    game->cursor.on = true;
    // One below the table, the first index past it, and one far beyond.
    for (const int32_t kind : {-1, kCursorKindCount, 1000}) {
        game->cursor.kind = kind;
        drawAt(40.0f, 30.0f);
        EXPECT_TRUE(layer().vertices.empty()) << kind;
    }
}

// The flag is not symmetric top to bottom or left to right: a turned or
// shifted picture shows. Over black, each window pixel is the picture's
// colour times its alpha.
TEST_F(CursorGl, PictureReachesTheWindowUnderTheMouse) {
    constexpr glm::ivec2 kMouse{41, 45};
    game->cursor.on = true;
    game->cursor.kind = CursorFlag;
    drawAt(float(kMouse.x), float(kMouse.y));
    ASSERT_EQ(layer().vertices.size(), 6u);

    Renderer& r = game->renderer;
    // drawOverlay is called on its own here, so the test sets the screen size, target, viewport
    // and blending itself.
    r.screenWidth = kCursorWindowWidth;
    r.screenHeight = kCursorWindowHeight;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, kCursorWindowWidth, kCursorWindowHeight);
    glDisable(GL_DEPTH_TEST);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    r.drawOverlay(r.overlayLayer);
    glDisable(GL_BLEND);
    std::vector<uint8_t> window(size_t(kCursorWindowWidth) * kCursorWindowHeight * 4);
    // The back buffer is read before any swap, since its contents are undefined after one.
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kCursorWindowWidth, kCursorWindowHeight, GL_RGBA, GL_UNSIGNED_BYTE, window.data());

    const CursorImage image = rasteriseCursor(CursorFlag, 32);
    const glm::ivec2  origin = kMouse - glm::ivec2(image.hotX, image.hotY);
    int32_t           wrong = 0, lit = 0;
    for (int32_t i = 0; i < 32; ++i)
        for (int32_t j = 0; j < 32; ++j) {
            const size_t   src = (size_t(i) * 32 + size_t(j)) * 4;
            // Picture row 0 lies at y = 16 from the top, which is row 80 - 1 - 16 = 63 of the
            // pixels read back.
            const int32_t  windowRow = kCursorWindowHeight - 1 - (origin.y + i);  // read back from the bottom
            const size_t   dst = (size_t(windowRow) * kCursorWindowWidth + size_t(origin.x + j)) * 4;
            const uint32_t alpha = image.pixels[src + 3];
            for (int32_t c = 0; c < 3; ++c) {
                // Adding 127 rounds to the nearest level: colour 200 at alpha 128 gives 25727 /
                // 255 = 100. The comparison below still allows three levels either way.
                const int32_t expected = int32_t((image.pixels[src + size_t(c)] * alpha + 127) / 255);
                if (std::abs(int32_t(window[dst + size_t(c)]) - expected) > 3) ++wrong;
            }
            // Counting bright green values keeps a wholly black window from passing on the
            // strength of the picture's transparent pixels.
            if (window[dst + 1] > 200) ++lit;
        }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(lit, 50);  // the green cloth and the white pole
    // Outside the picture the window stays black.
    for (const glm::ivec2 p : {origin - glm::ivec2(2), origin + glm::ivec2(34, 0), origin + glm::ivec2(0, 34)}) {
        const size_t dst = (size_t(kCursorWindowHeight - 1 - p.y) * kCursorWindowWidth + size_t(p.x)) * 4;
        EXPECT_EQ(window[dst] + window[dst + 1] + window[dst + 2], 0) << p.x << ", " << p.y;
    }
}

}  // namespace bkn::cursor_gl_test
