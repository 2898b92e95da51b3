// The controls help card: where it stands over the bar and the superweapon
// rows, its size and its rows, read from what it queues.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "hud_bar_queue.h"

namespace bkn {
namespace {

using test::HudBarWorld;

TEST(HudHelp, StandsTwelveUnitsAboveTheBarOrTheUpperRowAndIs352Tall) {
    struct Case {
        const char* name;
        int32_t     width;
        int32_t     rows;
        float       left, right, bottom;
    };
    // 1080 high: s 1.08, the bar's top 900.72, rows' tops 855.36 and 812.16.
    const Case cases[] = {
        {"no superweapon", 1920, 0, 1403.76f, 1911.36f, 900.72f - 12.96f},
        {"two superweapon rows", 1920, 2, 1403.76f, 1911.36f, 812.16f - 12.96f},
        // Narrower than 470 s + 20: W - 20 wide, its left edge 20 - 8 s from the screen's.
        {"a narrow screen", 400, 0, 11.36f, 391.36f, 900.72f - 12.96f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HudBarWorld w(c.width, 1080);
        BuildingDef    silo;
        SuperweaponDef strike;
        silo.Superweapon = &strike;
        for (int32_t i = 0; i < c.rows; ++i) w.superweapon(silo, 0, 0.0f);
        w.game.drawControlsHelp();
        const Game& g = w.game;
        constexpr float s = 1.08f;
        const float     top = c.bottom - 352.0f * s;
        EXPECT_TRUE(test::hudHasBox(g, {c.left, top}, {c.right, c.bottom}, {0.02f, 0.025f, 0.02f, 0.92f},
                                    hudAmber(0.2f)));
        EXPECT_TRUE(test::hudHasSpacedText(g, {c.left + 16.0f * s, top + 14.0f * s}, "CONTROLS", 1.35f * s, 2.8f * s,
                                           hudAmber()));
        EXPECT_TRUE(test::hudHasTextRight(g, c.right - 16.0f * s, top + 14.0f * s, "F1 close", 1.2f * s,
                                          hud_palette::kGrey));
        EXPECT_TRUE(test::hudHasRect(g, {c.left + 16.0f * s, top + 38.0f * s}, {c.right - 16.0f * s, top + 39.0f * s},
                                     hudAmber(0.22f)));
        // The first and the last of the 14 rows, keys in amber, descriptions in a 112-unit column after them.
        const float first = top + 48.0f * s, last = first + 13.0f * 21.0f * s;
        EXPECT_TRUE(test::hudHasText(g, {c.left + 16.0f * s, first}, "RMB", 1.3f * s, hudAmber()));
        EXPECT_TRUE(test::hudHasText(g, {c.left + 16.0f * s, last}, "ESC", 1.3f * s, hudAmber()));
        // Descriptions are cut to the panel less its key column and margins.
        const float       room = (c.right - c.left) - 144.0f * s;
        const std::string cancel = fitTextWithEllipsis("cancel, then the pause menu", 1.3f * s, room);
        const std::string group = fitTextWithEllipsis("set a group;  1-9 select, twice to jump", 1.3f * s, room);
        const bool        narrow = c.width < 470.0f * s + 20.0f;
        EXPECT_EQ(group.size() >= 3 && group.compare(group.size() - 3, 3, "...") == 0, narrow) << group;
        EXPECT_TRUE(test::hudHasText(g, {c.left + 128.0f * s, last}, cancel, 1.3f * s, hud_palette::kTextWhite));
        EXPECT_TRUE(test::hudHasText(g, {c.left + 16.0f * s, first + 4.0f * 21.0f * s}, "CTRL+1-9", 1.3f * s,
                                     hudAmber()));
        EXPECT_TRUE(test::hudHasText(g, {c.left + 128.0f * s, first + 4.0f * 21.0f * s}, group, 1.3f * s,
                                     hud_palette::kTextWhite));
    }
}

TEST(HudHelp, DrawnByTheBarOnlyWhileShown) {
    for (const bool shown : {false, true}) {
        HudBarWorld w;
        w.game.hud.helpShown = shown;
        w.game.drawCommandBar();
        EXPECT_EQ(test::hudHasText(w.game, {1403.76f + 16.0f * 1.08f, 887.76f - 352.0f * 1.08f + 48.0f * 1.08f},
                                   "RMB", 1.3f * 1.08f, hudAmber()),
                  shown);
    }
}

}  // namespace
}  // namespace bkn
