// The render debug panel: its texts, where they stand, their colours, and what
// the Game queues for it while the switch is on.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/debug_views.h"
#include "game/game.h"

namespace bkn {
namespace {

// Checks the debug panel at two levels. Two tests hand pass times, a bit mask of switched-off
// features and a camera distance straight to renderPanelLines, then pick lines out of the returned
// list by fixed index. The third goes through a Game: it sets showRenderPanel and featureOff,
// calls drawRenderDebug and reads the vertices queued in the renderer's current overlay layer. The
// on and off colours serve both levels, as the expected colour of a line and as the key by which
// vertices are counted.
const glm::vec4 kPanelTestOn(0.6f, 1.0f, 0.6f, 1.0f);
const glm::vec4 kPanelTestOff(1.0f, 0.45f, 0.4f, 1.0f);
const glm::vec4 kPanelTestTitle(1.0f, 0.85f, 0.4f, 1.0f);

// Lines of the panel in drawing order: [0] GPU total, [1..11] passes, [12] header, [13..27] features, [28] hint.
constexpr size_t kPanelTestTotal = 0;
constexpr size_t kPanelTestFirstPass = 1;
constexpr size_t kPanelTestHeader = 12;
constexpr size_t kPanelTestFirstFeature = 13;
// Also the last index, so adding one gives the size of the whole list: 13 + 15 features = 28,
// hence 29 lines.
constexpr size_t kPanelTestHint = 28;

TEST(RenderDebugPanel, FeatureLinesShowTheirKeyStateAndName) {
    // All times are zero and no bit is set in the mask, so each feature must read as on.
    const float passMs[kGpuPassCount] = {};
    const std::vector<RenderPanelLine> allOn = renderPanelLines(passMs, 0u, 100.0f);
    ASSERT_EQ(allOn.size(), kPanelTestHint + 1);
    int32_t onLines = 0;
    for (int32_t j = 0; j < kRenderFeatureCount; ++j) {
        const RenderPanelLine& line = allOn[kPanelTestFirstFeature + static_cast<size_t>(j)];
        SCOPED_TRACE(j);
        // The key fills a column of nine characters and the state the next four, so names line up
        // whether the key is "1" or "Shift+5".
        EXPECT_EQ(line.text.substr(9, 4), "ON  ");
        EXPECT_EQ(line.colour, kPanelTestOn);
        // Rows are 22 apart and start one row below the header at 120: feature 0 stands at 142,
        // feature 14 at 120 + 15 * 22 = 450.
        EXPECT_EQ(line.position, glm::vec2(20.0f, 120.0f + 22.0f * static_cast<float>(j + 1)));
        EXPECT_FLOAT_EQ(line.size, 1.5f);
        onLines += line.text.find("ON") != std::string::npos ? 1 : 0;
    }
    // The loop runs to kRenderFeatureCount, so this total pins that count to 15; a new feature
    // also moves the hint's index.
    EXPECT_EQ(onLines, 15);
    EXPECT_EQ(allOn[kPanelTestFirstFeature].position.y, 142.0f);
    EXPECT_EQ(allOn[kPanelTestFirstFeature + 14].position.y, 450.0f);

    struct Case {
        int32_t     feature;
        uint32_t    featureOff;
        std::string text;
        glm::vec4   colour;
    };
    // Bit n of the mask switches feature n off. Features 6 and 8 are read with bit 7 set to show
    // that neighbours stay on, and 0x7fff sets all fifteen bits.
    const Case cases[] = {
        {0, 0u, "1        ON  Anti-aliasing (TAA)", kPanelTestOn},
        {7, 1u << 7, "8        off Models (units, buildings, trees)", kPanelTestOff},
        {6, 1u << 7, "7        ON  Grass", kPanelTestOn},
        {8, 1u << 7, "9        ON  Decals", kPanelTestOn},
        {9, 0u, "0        ON  Water", kPanelTestOn},
        {10, 1u << 10, "Shift+1  off Effects (smoke, rain)", kPanelTestOff},
        {14, 0u, "Shift+5  ON  Shockwaves", kPanelTestOn},
        {14, 0x7fffu, "Shift+5  off Shockwaves", kPanelTestOff},
        {13, 1u << 14, "Shift+4  ON  Sharpening", kPanelTestOn},
    };
    for (const Case& c : cases) {
        // Copied, not bound by reference: the vector is a temporary and is gone at the end of this
        // statement.
        const RenderPanelLine line = renderPanelLines(passMs, c.featureOff, 100.0f)[kPanelTestFirstFeature + c.feature];
        EXPECT_EQ(line.text, c.text) << c.feature;
        EXPECT_EQ(line.colour, c.colour) << c.feature;
    }
}

TEST(RenderDebugPanel, PassTimesTotalHeaderAndHint) {
    float passMs[kGpuPassCount] = {};
    // The sum is 0.5 + 2.25 + 123.456 = 126.206, shown as 126.21. The last value fills the
    // six-character number column, the smaller ones are padded to it.
    passMs[0] = 0.5f;
    passMs[4] = 2.25f;
    passMs[10] = 123.456f;
    const std::vector<RenderPanelLine> lines = renderPanelLines(passMs, 0u, 30.4f);
    ASSERT_EQ(lines.size(), kPanelTestHint + 1);

    struct Case {
        size_t      index;
        std::string text;
        glm::vec2   position;
        float       size;
    };
    const Case cases[] = {
        {kPanelTestTotal, "GPU 126.21 ms", {470.0f, 120.0f}, 1.6f},
        {kPanelTestFirstPass + 0, "  0.50  Clear", {470.0f, 142.0f}, 1.5f},
        {kPanelTestFirstPass + 1, "  0.00  Shadows", {470.0f, 164.0f}, 1.5f},
        {kPanelTestFirstPass + 4, "  2.25  Terrain", {470.0f, 230.0f}, 1.5f},
        {kPanelTestFirstPass + 10, "123.46  HUD", {470.0f, 362.0f}, 1.5f},
        {kPanelTestHeader, "RENDER DEBUG (F12)   camera 30 m", {20.0f, 120.0f}, 1.6f},
        {kPanelTestHint, "Number keys switch a part (control groups paused)", {20.0f, 478.0f}, 1.3f},
    };
    for (const Case& c : cases) {
        const RenderPanelLine& line = lines[c.index];
        EXPECT_EQ(line.text, c.text) << c.index;
        EXPECT_EQ(line.position, c.position) << c.index;
        EXPECT_FLOAT_EQ(line.size, c.size) << c.index;
    }
    EXPECT_EQ(lines[kPanelTestTotal].colour, kPanelTestTitle);
    EXPECT_EQ(lines[kPanelTestHeader].colour, kPanelTestTitle);
    EXPECT_EQ(lines[kPanelTestFirstPass].colour, glm::vec4(0.85f, 0.85f, 0.85f, 1.0f));
    EXPECT_EQ(lines[kPanelTestHint].colour, glm::vec4(0.8f, 0.8f, 0.8f, 1.0f));
}

// The colour of the overlay's vertices, counted.
int32_t panelTestVerticesOf(const Game& game, const glm::vec4& colour) {
    // Compares the floats exactly, so a vertex counts only if the panel's colour reached it
    // unchanged. The result is a number of vertices, not of letters or lines.
    int32_t count = 0;
    for (const OverlayVertex& v : game.renderer.overlayLayers[game.renderer.overlayLayer].vertices)
        count += glm::vec4(v.r, v.g, v.b, v.a) == colour ? 1 : 0;
    return count;
}

TEST(RenderDebugPanel, DrawnOnlyWhileTheSwitchIsOn) {
    Game game;
    // A reference to the live list, so it shows what each later draw adds; it holds for this test
    // as long as the current overlay layer stays the same.
    const std::vector<OverlayVertex>& queued = game.renderer.overlayLayers[game.renderer.overlayLayer].vertices;
    game.drawRenderDebug();
    EXPECT_TRUE(queued.empty());

    game.showRenderPanel = true;
    game.renderer.featureOff = 1u << 7;
    game.drawRenderDebug();
    ASSERT_FALSE(queued.empty());
    // The dark box comes first, under the texts.
    EXPECT_EQ(glm::vec4(queued[0].r, queued[0].g, queued[0].b, queued[0].a), glm::vec4(0.0f, 0.0f, 0.0f, 0.7f));
    // Starts inside out so that the first vertex replaces all four bounds. They span box and texts
    // together, so a text reaching past the box would fail the checks too.
    float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
    for (const OverlayVertex& v : queued) {
        left = std::min(left, v.x);
        top = std::min(top, v.y);
        right = std::max(right, v.x);
        bottom = std::max(bottom, v.y);
    }
    EXPECT_FLOAT_EQ(left, 10.0f);
    EXPECT_FLOAT_EQ(top, 110.0f);
    EXPECT_FLOAT_EQ(right, 700.0f);
    EXPECT_FLOAT_EQ(bottom, 520.0f);
    const int32_t offWithOne = panelTestVerticesOf(game, kPanelTestOff);
    EXPECT_GT(offWithOne, 0);
    // One feature is off and fourteen are on, so the on colour must have more vertices.
    EXPECT_GT(panelTestVerticesOf(game, kPanelTestOn), offWithOne);

    // Emptied so that off-coloured vertices from the previous draw can't be counted in the next
    // check.
    game.renderer.overlayLayers[game.renderer.overlayLayer].vertices.clear();
    game.renderer.featureOff = 0u;
    game.drawRenderDebug();
    EXPECT_EQ(panelTestVerticesOf(game, kPanelTestOff), 0);
}

}  // namespace
}  // namespace bkn
