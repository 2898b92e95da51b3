/*
 * Checks the loading screen in two stages. The first tests feed its helper functions tables of
 * inputs and compare the returned numbers or text, with no game and no loaded rules. The later
 * ones draw a whole frame on a game without a window: the shipped rules must be loaded first, then
 * loadingGame sets the size and the map pictures, and drawLoading hands back what the frame
 * queued. The renderer's overlay layers and its textLog pointer carry that result, so the layers
 * are emptied before the draw and the pointer is cleared after it.
 */
#include "game/loading_screen.h"

#include "data/faction_def.h"
#include "data/rules.h"
#include "defs/map_def.h"
#include "document_load.h"
#include "frontend/widget_kit.h"
#include "game/game.h"
#include "multiplayer_stand_in.h"
#include "render/font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace bkn {
namespace {

TEST(LoadingScreen, LayoutFollowsTheWindow) {
    struct Case {
        int32_t width, height;
        float   margin, panel, panelX, panelY, textWidth, barWidth;
    };
    // The values hang together: panelX is width - margin - panel (1280 - 90 - 470 = 720), and the
    // text column is panelX - margin - 60 (720 - 90 - 60 = 570). At 640 that would leave 320 - 90
    // - 60 = 170, so the 260 minimum holds and the column ends at 350, past the panel's left edge
    // at 320. The bar is as wide as the text, but 620 at most, which only the 1920 row reaches.
    const Case cases[] = {
        {1920, 1080, 134.4f, 806.4f, 979.2f, 146.8f, 784.8f, 620.0f},
        {1280, 720, 90.0f, 470.0f, 720.0f, 135.0f, 570.0f, 570.0f},
        // Narrow: the text column keeps 260 px even where the panel overlaps it.
        {640, 480, 90.0f, 230.0f, 320.0f, 135.0f, 260.0f, 260.0f},
    };
    for (const Case& c : cases) {
        const LoadingLayout l = loadingLayout(c.width, c.height);
        EXPECT_NEAR(l.margin, c.margin, 1e-3f) << c.width;
        EXPECT_NEAR(l.panel, c.panel, 1e-3f) << c.width;
        EXPECT_NEAR(l.panelX, c.panelX, 1e-3f) << c.width;
        EXPECT_NEAR(l.panelY, c.panelY, 1e-3f) << c.width;
        EXPECT_NEAR(l.textWidth, c.textWidth, 1e-3f) << c.width;
        EXPECT_NEAR(l.barWidth, c.barWidth, 1e-3f) << c.width;
    }
}

TEST(LoadingScreen, PercentRoundsHalvesUpAndHoldsTheRange) {
    struct Case {
        float   progress;
        int32_t percent;
    };
    // 0.625 is exact in binary, so 62.5 is a true half and must give 63; progress outside 0..1 is
    // held to 0 or 100.
    const Case cases[] = {{0.625f, 63}, {0.624f, 62}, {1.4f, 100}, {-0.2f, 0}, {0.0f, 0}, {1.0f, 100}};
    for (const Case& c : cases) EXPECT_EQ(loadingPercent(c.progress), c.percent) << c.progress;
}

TEST(LoadingScreen, TitleShrinksByQuartersDownToThree) {
    const std::string title = "HILL FORT";
    // With ample room the title keeps its largest size, 7. Quarter steps are exact in binary,
    // which is why sizes can be compared with EXPECT_EQ.
    EXPECT_EQ(loadingTitleSize(title, 1.0e6f), 7.0f);
    // Exactly as wide as it is at size 5: the first size that fits.
    EXPECT_EQ(loadingTitleSize(title, spacedTextWidth(title, 5.0f, 5.0f)), 5.0f);
    // A hundredth of a pixel too little costs one whole step, from 5 to 4.75.
    EXPECT_EQ(loadingTitleSize(title, spacedTextWidth(title, 5.0f, 5.0f) - 0.01f), 4.75f);
    // Too wide even at 3: drawn at 3.
    EXPECT_EQ(loadingTitleSize(std::string(200, 'W'), 260.0f), 3.0f);
}

TEST(LoadingScreen, FactsLineNamesSizeShapeAndStarts) {
    struct Case {
        int32_t     widthCells, depthCells, players;
        std::string line;
    };
    // A cell counts as 2 m: 384 cells read 768 M and 1024 cells (2048 m) read 2 KM. Depth 0 means
    // as deep as wide, so the first two rows must give the same line.
    const Case cases[] = {
        {1024, 0, 4, "2 KM SQUARE  .  4 START POSITIONS"},
        {1024, 1024, 4, "2 KM SQUARE  .  4 START POSITIONS"},
        {384, 0, 2, "768 M SQUARE  .  2 START POSITIONS"},
        {1024, 512, 3, "2.0 X 1.0 KM  .  3 START POSITIONS"},
        {384, 256, 8, "768 X 512 M  .  8 START POSITIONS"},
    };
    for (const Case& c : cases) {
        MapDef map;
        map.widthCells = c.widthCells;
        map.depthCells = c.depthCells;
        map.players = c.players;
        EXPECT_EQ(loadingFactsLine(map), c.line);
    }
}

}  // namespace
}  // namespace bkn

// ---------------------------------------------------------------------------
// Drawn on a windowless game: the start markers' colours and the ticker
// ---------------------------------------------------------------------------

namespace bkn::loading_screen_test {
namespace {

// A windowless game of the window size whose map pictures are made already.
std::unique_ptr<Game> loadingGame(int32_t width, int32_t height) {
    auto game = std::make_unique<Game>();
    game->input.pixelWidth = width;
    game->input.pixelHeight = height;
    // Reads the loaded rules, so a test must load them before calling this.
    for (const MapDef* map : rules().mapOrder) game->mapPreviews[map] = 11u;
    return game;
}

// Every vertex one loading-screen frame queued, with its texts.
std::vector<OverlayVertex> drawLoading(Game& game, const MapDef* map, std::vector<OverlayText>& texts) {
    // Vertices left from an earlier draw would otherwise be counted as part of this frame.
    for (OverlayLayer& layer : game.renderer.overlayLayers) layer.vertices.clear();
    game.renderer.textLog = &texts;
    game.drawLoadingScreen(map, 0.5f, "Ground");
    // The log belongs to the caller; the renderer must not keep a pointer to it past this call.
    game.renderer.textLog = nullptr;
    std::vector<OverlayVertex> vertices;
    for (const OverlayLayer& layer : game.renderer.overlayLayers)
        vertices.insert(vertices.end(), layer.vertices.begin(), layer.vertices.end());
    return vertices;
}

bool hasColour(const std::vector<OverlayVertex>& vertices, const glm::vec4& colour) {
    // Compared exactly, alpha included, so a tinted or faded vertex does not count as a match.
    for (const OverlayVertex& v : vertices)
        if (v.r == colour.r && v.g == colour.g && v.b == colour.b && v.a == colour.a) return true;
    return false;
}

TEST(LoadingScreen, StartColoursOnlyForThisMachinesSetUp) {
    ASSERT_TRUE(test::loadShippedRules());
    const MapDef* kessel = rules().findMap("Kessel");
    ASSERT_NE(kessel, nullptr);
    ASSERT_TRUE(kessel->picture.empty());
    const glm::vec3 red = rules().findFaction("RedDirectorate")->Color;
    const glm::vec3 atlantic = rules().findFaction("AtlanticCompact")->Color;
    // The colour expected on the start markers when the seats' own colours must not show.
    const glm::vec4 uncoloured = {0.1f, 0.1f, 0.1f, 0.6f};
    struct Case {
        const char*                name;
        std::function<void(Game&)> set;
        bool                       coloured;
    };
    // Each row changes one thing on an otherwise identical fresh game, so a lost colour can be put
    // down to that one thing.
    const Case cases[] = {
        {"a game", [](Game&) {}, true},
        {"the editor", [](Game& g) { g.options.editorHost = true; }, false},
        {"the backdrop battle", [](Game& g) { g.menuBackdrop = true; }, false},
        {"a multiplayer game", [](Game& g) { g.session = test::idleSession(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto game = loadingGame(1280, 720);
        game->settings.slots[0] = {.seatKind = kSlotHuman, .faction = "RedDirectorate"};
        game->settings.slots[1] = {.seatKind = kSlotAI, .faction = "AtlanticCompact"};
        // Checked before the case is applied: both colours are there to be drawn, so their absence
        // below is not caused by the seats.
        ASSERT_EQ(game->seatColours(kessel),
                  (std::vector<glm::vec4>{glm::vec4(red, 1.0f), glm::vec4(atlantic, 1.0f)}));
        c.set(*game);
        std::vector<OverlayText>         texts;
        const std::vector<OverlayVertex> vertices = drawLoading(*game, kessel, texts);
        EXPECT_EQ(hasColour(vertices, glm::vec4(red, 1.0f)), c.coloured);
        EXPECT_EQ(hasColour(vertices, glm::vec4(atlantic, 1.0f)), c.coloured);
        // Shows that the markers are still drawn, only without faction colours, when the set-up is
        // not this machine's.
        EXPECT_EQ(hasColour(vertices, uncoloured), !c.coloured);
    }
}

TEST(LoadingScreen, SitrepTickerUnderTheBar) {
    ASSERT_TRUE(test::loadShippedRules());
    const std::vector<std::string>& lines = rules().menu.Sitrep;
    ASSERT_GE(lines.size(), 2u);
    struct Case {
        int32_t width, height;
        float   x, y;
        double  clock;
        size_t  line;
    };
    // X is the layout's margin and y is height - 54 (720 - 54 = 666). The clock picks the line: 3
    // s still shows the first, 10 s the second.
    const Case cases[] = {{1280, 720, 90.0f, 666.0f, 3.0, 0}, {1920, 1080, 134.4f, 1026.0f, 10.0, 1}};
    for (const Case& c : cases) {
        // The ticker must be the same with no map at all. The casts give both entries one type,
        // which the braced list needs.
        for (const MapDef* map : {static_cast<const MapDef*>(rules().findMap("Kessel")), static_cast<const MapDef*>(nullptr)}) {
            auto game = loadingGame(c.width, c.height);
            game->elapsed = c.clock;
            std::vector<OverlayText> texts;
            drawLoading(*game, map, texts);
            // "SITREP" letter by letter from (X, H - 54), then the line 16 px on and 2 px up.
            const auto first = std::find_if(texts.begin(), texts.end(), [&](const OverlayText& t) {
                // Size and height together tell the label's S from a lone S elsewhere on the
                // screen.
                return t.text == "S" && t.size == 1.5f && std::abs(t.position.y - c.y) < 1e-3f;
            });
            ASSERT_NE(first, texts.end()) << c.width;
            EXPECT_NEAR(first->position.x, c.x, 1e-3f) << c.width;
            // Measured with the label's own size and letter spacing, since the line's start is
            // counted from the label's end.
            const float label = spacedTextWidth("SITREP", 1.5f, 2.5f);
            const auto  line = std::find_if(texts.begin(), texts.end(),
                                            [&](const OverlayText& t) { return t.text == lines[c.line]; });
            ASSERT_NE(line, texts.end()) << c.width;
            EXPECT_NEAR(line->position.x, c.x + label + 16.0f, 1e-3f);
            EXPECT_NEAR(line->position.y, c.y - 2.0f, 1e-3f);
            EXPECT_EQ(line->size, 1.7f);
        }
    }
}

}  // namespace
}  // namespace bkn::loading_screen_test
