#include "game/loading_screen.h"

#include "defs/map_def.h"
#include "frontend/widget_kit.h"

#include <gtest/gtest.h>

#include <string>

namespace bkn {
namespace {

TEST(LoadingScreen, LayoutFollowsTheWindow) {
    struct Case {
        int32_t width, height;
        float   margin, panel, panelX, panelY, textWidth, barWidth;
    };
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
    const Case cases[] = {{0.625f, 63}, {0.624f, 62}, {1.4f, 100}, {-0.2f, 0}, {0.0f, 0}, {1.0f, 100}};
    for (const Case& c : cases) EXPECT_EQ(loadingPercent(c.progress), c.percent) << c.progress;
}

TEST(LoadingScreen, TitleShrinksByQuartersDownToThree) {
    const std::string title = "HILL FORT";
    EXPECT_EQ(loadingTitleSize(title, 1.0e6f), 7.0f);
    // Exactly as wide as it is at size 5: the first size that fits.
    EXPECT_EQ(loadingTitleSize(title, spacedTextWidth(title, 5.0f, 5.0f)), 5.0f);
    EXPECT_EQ(loadingTitleSize(title, spacedTextWidth(title, 5.0f, 5.0f) - 0.01f), 4.75f);
    // Too wide even at 3: drawn at 3.
    EXPECT_EQ(loadingTitleSize(std::string(200, 'W'), 260.0f), 3.0f);
}

TEST(LoadingScreen, FactsLineNamesSizeShapeAndStarts) {
    struct Case {
        int32_t     widthCells, depthCells, players;
        std::string line;
    };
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
