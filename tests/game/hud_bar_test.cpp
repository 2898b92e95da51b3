// The command bar: the HUD's scale and layout, what counts as HUD under the
// pointer, the money text, and the right panel with its faction, money,
// power, buttons and frame rate, read from what the bar queues.

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "hud_bar_queue.h"
#include "multiplayer_stand_in.h"

namespace bkn {
namespace {

using test::HudBarWorld;

//-----------------------------------------------------------------------------
// Layout and hit-testing
//-----------------------------------------------------------------------------

TEST(HudBarLayout, ScaleBarTopRowsAndWhatIsHud) {
    // Each case takes at most one special state. Editor and EditorPanels set the same host and
    // active flags and differ in uiHasMouse alone.
    enum Flag { None, Shots, Editor, EditorPanels, Backdrop };
    // Points on an edge are taken from the layout itself, to the last bit.
    constexpr glm::vec2 kOnBarTop{960.0f, -1.0f}, kOnRowCorner{-1.0f, -1.0f}, kOnRadarCorner{-2.0f, -2.0f};
    // rows is the number of superweapon rows expected, which can be lower than superweapons: a
    // hidden HUD lists none, as in the shots, backdrop and editor cases with two finished weapons.
    struct Case {
        const char* name;
        int32_t     height;
        Flag        flag;
        int32_t     superweapons;  // finished ones of the local player
        glm::vec2   point;
        // The expected values fit a scale of height / 1000 held between 0.85 and 1.6, and a bar
        // 166 units tall. At 720 the raw 0.72 becomes 0.85, so the top is 720 - 166 * 0.85 =
        // 578.9. Where the HUD is hidden the top is the screen's height, 1080.
        float       scale, barTop;
        size_t      rows;
        bool        over;
    };
    // 1920 wide; at 1080 the bar is 179.28 tall, the right panel begins at 1596,
    // the radar square rises to 853.2 and the first superweapon row spans
    // x 1604.64..1911.36, y 855.36..892.08.
    const Case cases[] = {
        {"720 high: the scale is held at 0.85", 720, None, 0, {960.0f, 700.0f}, 0.85f, 578.9f, 0, true},
        {"1080 high", 1080, None, 0, {960.0f, 1000.0f}, 1.08f, 900.72f, 0, true},
        {"2160 high: the scale is held at 1.6", 2160, None, 0, {960.0f, 1800.0f}, 1.6f, 1894.4f, 0, false},
        {"shots: no HUD, not even the bottom row", 1080, Shots, 2, {960.0f, 1079.0f}, 1.08f, 1080.0f, 0, false},
        {"backdrop: no HUD", 1080, Backdrop, 2, {100.0f, 1000.0f}, 1.08f, 1080.0f, 0, false},
        {"editor, panels free: nothing is HUD", 1080, Editor, 2, {960.0f, 1079.0f}, 1.08f, 1080.0f, 0, false},
        {"editor, panels hold the mouse: anywhere", 1080, EditorPanels, 2, {10.0f, 10.0f}, 1.08f, 1080.0f, 0, true},
        {"on the bar's top edge", 1080, None, 0, kOnBarTop, 1.08f, 900.72f, 0, true},
        {"just above the bar", 1080, None, 0, {960.0f, 900.7f}, 1.08f, 900.72f, 0, false},
        {"above the bar at the right edge, no row", 1080, None, 0, {1910.0f, 870.0f}, 1.08f, 900.72f, 0, false},
        {"above the bar at the right edge, on a row", 1080, None, 1, {1910.0f, 870.0f}, 1.08f, 900.72f, 1, true},
        {"on the row's corner", 1080, None, 1, kOnRowCorner, 1.08f, 900.72f, 1, true},
        {"between two rows", 1080, None, 2, {1700.0f, 853.0f}, 1.08f, 900.72f, 2, false},
        {"on the second row", 1080, None, 2, {1700.0f, 830.0f}, 1.08f, 900.72f, 2, true},
        {"above the rows", 1080, None, 2, {1910.0f, 800.0f}, 1.08f, 900.72f, 2, false},
        {"left of the right panel at a row's height", 1080, None, 1, {1590.0f, 870.0f}, 1.08f, 900.72f, 1, false},
        {"the radar square above the bar", 1080, None, 0, {100.0f, 870.0f}, 1.08f, 900.72f, 0, true},
        {"the radar square's top corner", 1080, None, 0, kOnRadarCorner, 1.08f, 900.72f, 0, true},
        {"above the radar square", 1080, None, 0, {100.0f, 853.0f}, 1.08f, 900.72f, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HudBarWorld w(1920, c.height);
        BuildingDef silo;
        SuperweaponDef strike;
        silo.Superweapon = &strike;
        for (int32_t i = 0; i < c.superweapons; ++i) w.superweapon(silo, 0, 10.0f);
        // Neither this weapon nor the next may produce a row. They exist in every case, so a case
        // with no finished weapon of seat 0 still expects an empty list.
        w.superweapon(silo, 1, 10.0f);        // another seat's
        w.superweapon(silo, 0, 10.0f, true);  // still being built
        w.game.options.cinematic = c.flag == Shots;
        w.game.options.editorHost = c.flag == Editor || c.flag == EditorPanels;
        // Here active follows editorHost, so both editor cases run with the two flags set
        // together.
        w.game.editor.active = w.game.options.editorHost;
        w.game.editor.uiHasMouse = c.flag == EditorPanels;
        w.game.menuBackdrop = c.flag == Backdrop;

        EXPECT_NEAR(w.game.hudScale(), c.scale, 1e-6f);
        EXPECT_NEAR(w.game.hudBarTop(), c.barTop, 1e-3f);
        const std::vector<SuperweaponRow> rows = w.game.superweaponRows();
        // An assertion and not an expectation, because rows[0] is read further down for the corner
        // case and would be out of range on an empty list.
        ASSERT_EQ(rows.size(), c.rows);
        for (size_t i = 0; i < rows.size(); ++i) {
            EXPECT_NEAR(rows[i].left, 1604.64f, 1e-3f);
            EXPECT_NEAR(rows[i].right, 1911.36f, 1e-3f);
            // One step up is 40 units, 43.2 pixels: a row of 34 units and a gap of 6. The second
            // row therefore spans 812.16..848.88, and the point at y 853 falls in the gap below it
            // and above 855.36.
            EXPECT_NEAR(rows[i].bottom, 892.08f - 43.2f * float(i), 1e-3f) << i;
            EXPECT_NEAR(rows[i].top, 855.36f - 43.2f * float(i), 1e-3f) << i;
        }
        // The table is const, so the point is copied before a marker in it is replaced by a real
        // edge.
        glm::vec2 point = c.point;
        const float s = w.game.hudScale();
        // The markers are compared exactly, which works because they are copied and never
        // computed. Their coordinates are negative, and no other case uses a negative point, so an
        // ordinary point is not replaced by mistake.
        if (point == kOnBarTop) point.y = w.game.hudBarTop();
        if (point == kOnRowCorner) point = {rows[0].left, rows[0].top};
        // The radar square is 210 units wide and tall, 226.8 pixels here, so the corner is (226.8,
        // 853.2). The literal 1080 is right because this marker appears only in a case of that
        // height. An edge point counts as inside.
        if (point == kOnRadarCorner) point = {210.0f * s, 1080.0f - 210.0f * s};
        EXPECT_EQ(w.game.mouseOverHud(point), c.over);
    }
}

// The expected numbers are offsets from the panel's corner times 1.08. A change to the panel's
// width or the bar's height moves every rectangle below.
TEST(HudBarLayout, ButtonRectanglesFollowThePanelCorner) {
    HudBarWorld w(1920, 1080);  // s 1.08, bar top 900.72, panel from 1596
    glm::vec2 corner(0.0f), screen(0.0f);
    // Fills both arguments: the panel's top-left corner, and the screen's size, which is also the
    // panel's bottom-right corner.
    w.game.hudRightPanel(corner, screen);
    EXPECT_NEAR(corner.x, 1596.0f, 1e-3f);
    EXPECT_NEAR(corner.y, 900.72f, 1e-3f);
    EXPECT_EQ(screen, glm::vec2(1920.0f, 1080.0f));
    struct Case {
        const char* name;
        // Chooses the function under test, since the index counts separately within the speed
        // buttons and within the SELL and HELP pair.
        bool        speed;
        int32_t     index;
        glm::vec2   lo, hi;
    };
    // SELL starts 14 units into the panel, 1596 + 15.12 = 1611.12, and is 130 units wide. The
    // speed buttons begin at 82 units, each 47.25 wide with 5 between them, a step of 52.25 units
    // or 56.43 pixels. The fourth thus ends at 1904.88, 14 units... from the panel's 300-unit
    // right edge, level with the right end of the text column.
    const Case cases[] = {
        {"SELL", false, 0, {1611.12f, 1006.56f}, {1751.52f, 1036.8f}},
        {"HELP", false, 1, {1764.48f, 1006.56f}, {1911.36f, 1036.8f}},
        {"1X", true, 0, {1684.56f, 1044.36f}, {1735.59f, 1068.12f}},
        {"16X", true, 3, {1684.56f + 3.0f * 56.43f, 1044.36f}, {1684.56f + 3.0f * 56.43f + 51.03f, 1068.12f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        glm::vec2 lo(0.0f), hi(0.0f);
        if (c.speed)
            w.game.speedButtonRect(c.index, lo, hi);
        else
            w.game.sellHelpButtonRect(c.index, lo, hi);
        // The tolerance is a hundredth of a pixel, well above float rounding at coordinates near
        // 1900 and far below anything visible.
        EXPECT_NEAR(lo.x, c.lo.x, 1e-2f);
        EXPECT_NEAR(lo.y, c.lo.y, 1e-2f);
        EXPECT_NEAR(hi.x, c.hi.x, 1e-2f);
        EXPECT_NEAR(hi.y, c.hi.y, 1e-2f);
    }
}

//-----------------------------------------------------------------------------
// Money text
//-----------------------------------------------------------------------------

TEST(HudBarMoney, DigitsInGroupsOfThreeWithTheSignBeforeTheDollar) {
    struct Case {
        int32_t     amount;
        const char* text;
    };
    // 999 and 1000 sit on either side of the first comma. For -1500 the sign comes off first, 1500
    // is grouped as 1,500, and the sign then goes before the dollar. The group of -950 must not
    // gain a comma from its sign.
    const Case cases[] = {
        {0, "$0"},
        {999, "$999"},
        {1000, "$1,000"},
        {-950, "-$950"},
        {-1500, "-$1,500"},
        {1234567, "$1,234,567"},
        {INT32_MAX, "$2,147,483,647"},
        // No 32-bit opposite: widened before the sign is taken off.
        {INT32_MIN, "-$2,147,483,648"},
    };
    for (const Case& c : cases) EXPECT_EQ(formatMoney(c.amount), c.text) << c.amount;
}

//-----------------------------------------------------------------------------
// The bar's frame
//-----------------------------------------------------------------------------

// 1920 x 1080: s 1.08, bar top T 900.72, panel x0 1596, text column 1611.12..1904.88.
constexpr float kS = 1.08f;
// 1080 - 166 * 1.08. These constants hold for a 1920 x 1080 screen only, so the tests that use
// them leave the world at its default size.
constexpr float kT = 900.72f;
constexpr float kX0 = 1596.0f;
// The text column is inset 14 units, 15.12 pixels, from the panel's left edge, and kXr is inset as
// much from the screen's right edge.
constexpr float kXl = 1611.12f;
constexpr float kXr = 1904.88f;

TEST(HudBarFrame, BackgroundsBelowTheRadarEdgesAndMarksAbove) {
    HudBarWorld w;
    w.game.drawCommandBar();
    const Game& g = w.game;
    // The lower layer holds the two dark panels and nothing else.
    EXPECT_EQ(test::hudQueued(g, 0).size(), 12u);
    // The bar's panel starts at x 226.8, where the radar's square ends. The two translucent fills
    // meet without overlapping, as an overlap would show as a darker patch.
    EXPECT_TRUE(test::hudHasRect(g, {226.8f, kT}, {1920.0f, 1080.0f}, hudPanelDark(0.92f), 0));
    EXPECT_TRUE(test::hudHasRect(g, {0.0f, 853.2f}, {226.8f, 1080.0f}, hudPanelDark(0.92f), 0));
    // The bar's and the radar square's edges, the panel's separator, scan lines three pixels apart.
    EXPECT_TRUE(test::hudHasRect(g, {226.8f, kT}, {1920.0f, kT + 1.0f}, hudAmber(0.45f)));
    // Edge lines are one pixel thick whatever the scale; their positions scale, their thickness
    // does not.
    EXPECT_TRUE(test::hudHasRect(g, {0.0f, 853.2f}, {226.8f, 854.2f}, hudAmber(0.45f)));
    EXPECT_TRUE(test::hudHasRect(g, {225.8f, 853.2f}, {226.8f, 1080.0f}, hudAmber(0.45f)));
    // The separator stops 10 units, 10.8 pixels, short of the bar's top and of the screen's
    // bottom.
    EXPECT_TRUE(test::hudHasRect(g, {kX0, kT + 10.8f}, {kX0 + 1.0f, 1080.0f - 10.8f}, hudAmber(0.22f)));
    EXPECT_TRUE(test::hudHasRect(g, {226.8f, kT + 2.0f}, {1920.0f, kT + 3.0f}, {0.0f, 0.0f, 0.0f, 0.1f}));
    // The last of the scan lines: the first lies 2 pixels down and the 60th at 2 + 59 * 3 = 179.
    EXPECT_TRUE(test::hudHasRect(g, {226.8f, kT + 179.0f}, {1920.0f, kT + 180.0f}, {0.0f, 0.0f, 0.0f, 0.1f}));
    // The count is of vertices, six to a quad, so 60 lines give 360.
    EXPECT_EQ(test::hudCountColour(g, {0.0f, 0.0f, 0.0f, 0.1f}), 60 * 6);  // (179.28 - 2) / 3, rounded up
    // Position and size carry no kS here: this text stays at x 1910, y 8 and size 1.3 and does not
    // grow with the bar.
    EXPECT_TRUE(test::hudHasTextRight(g, 1910.0f, 8.0f, "Pre-release alpha 0.22a", 1.3f, {0.9f, 0.88f, 0.8f, 0.45f}));
    EXPECT_TRUE(test::hudAllFinite(g));
}

TEST(HudBarFrame, HiddenBarDrawsNothing) {
    // Each pass sets exactly one of the three flags, so each must hide the bar by itself. The
    // editor flag does so without editor.active being touched.
    for (int32_t flag = 0; flag < 3; ++flag) {
        HudBarWorld w;
        w.game.options.cinematic = flag == 0;
        w.game.options.editorHost = flag == 1;
        w.game.menuBackdrop = flag == 2;
        w.game.drawCommandBar();
        // Both layers are checked, since the panels' fills go to layer 0 and could be left behind
        // by a check of the upper one alone.
        EXPECT_TRUE(test::hudQueued(w.game, 0).empty()) << flag;
        EXPECT_TRUE(test::hudQueued(w.game, 1).empty()) << flag;
    }
}

TEST(HudBarFrame, PowerMoneyAndTownIncome) {
    const glm::vec4 amber85(0.95f, 0.7f, 0.25f, 0.85f);
    const glm::vec4 red85(1.0f, 0.45f, 0.35f, 0.85f);
    struct Case {
        const char* name;
        int32_t     made, used, money, income;
        bool        low;
        // The filled share of the power bar, used / made held at 1. With nothing made it is 1 as
        // well, so 0 / 0 must not reach the division.
        float       load;
        const char* figures;
        // The trailing underscore keeps the expected text apart from the amount in money.
        const char* money_;
        const char* towns;  // null: no line
    };
    // Low means that more is used than made, so 0 of 0 is full but not low, while 10 of 0 is both.
    // The town line needs a positive income: 120 shows it, 0 and -40 do not.
    const Case cases[] = {
        {"nothing made, nothing used: full", 0, 0, 0, 0, false, 1.0f, "0 / 0", "$0", nullptr},
        {"10 used of 0: low and full", 0, 10, -1500, 0, true, 1.0f, "10 / 0", "-$1,500", nullptr},
        {"50 used of 100: half", 100, 50, 1234567, 120, false, 0.5f, "50 / 100", "$1,234,567", "TOWNS +$120/MIN"},
        {"150 used of 100: low and full", 100, 150, 5, -40, true, 1.0f, "150 / 100", "$5", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HudBarWorld w;
        SeatState& seat = w.game.world->seats[0];
        seat.powerMade = c.made;
        seat.powerUsed = c.used;
        seat.money = c.money;
        // There is a town of seat 0 in every case, so a missing line comes from its income and not
        // from the lack of a town.
        Town town;
        town.owner = 0;
        town.income = c.income;
        w.game.world->towns.push_back(town);
        w.game.drawCommandBar();
        const Game& g = w.game;

        EXPECT_TRUE(test::hudHasText(g, {kXl, kT + 30.0f * kS}, c.money_, 3.1f * kS, hud_palette::kGreen));
        if (c.towns != nullptr) {
            EXPECT_TRUE(test::hudHasTextRight(g, kXr, kT + 41.0f * kS, c.towns, 1.2f * kS, hud_palette::kGreen));
        } else {
            // Nothing green but the money.
            const auto money = test::hudShapes([&](Renderer& r) {
                // The money text is drawn by itself to learn how many vertices it takes. The bar
                // must then hold exactly that many green ones; a green town line would raise the
                // count. The position does not matter for a count.
                r.drawText({0.0f, 0.0f}, c.money_, 3.1f * kS, glm::value_ptr(hud_palette::kGreen));
            });
            EXPECT_EQ(test::hudCountColour(g, hud_palette::kGreen), int32_t(money.size()));
        }
        const glm::vec4 labelColour = c.low ? hud_palette::kRed : hud_palette::kGrey;
        EXPECT_TRUE(test::hudHasSpacedText(g, {kXl, kT + 63.0f * kS}, c.low ? "LOW POWER" : "POWER", 1.2f * kS,
                                           2.2f * kS, labelColour));
        EXPECT_TRUE(test::hudHasTextRight(g, kXr, kT + 61.0f * kS, c.figures, 1.4f * kS,
                                          c.low ? hud_palette::kRed : hud_palette::kTextWhite));
        const float top = kT + 79.0f * kS, bottom = kT + 86.0f * kS;
        EXPECT_TRUE(test::hudHasBox(g, {kXl, top}, {kXr, bottom}, {0.0f, 0.0f, 0.0f, 0.6f}, hudAmber(0.25f)));
        // The fill lies one pixel inside the border on every side. The room is 293.76 - 2 = 291.76
        // pixels, so a load of 0.5 fills 145.88 and ends at x 1758.
        EXPECT_TRUE(test::hudHasRect(g, {kXl + 1.0f, top + 1.0f},
                                     {kXl + 1.0f + (kXr - kXl - 2.0f) * c.load, bottom - 1.0f},
                                     c.low ? red85 : amber85));
        // Nine ticks, at 0.1 to 0.9 and none at the ends, of six vertices each. Alpha 0.5 sets
        // them apart from the bar's own black at 0.6 and the scan lines at 0.1.
        EXPECT_EQ(test::hudCountColour(g, {0.0f, 0.0f, 0.0f, 0.5f}), 9 * 6);  // the ticks at tenths
    }
}

TEST(HudBarFrame, FactionLineOnlyWithAFaction) {
    FactionDef faction;
    // The name is shown in capitals, and the sharp s has to become SS, so the drawn text is one
    // letter longer than the name.
    faction.Name = "Atlantic Straße";
    faction.Color = {0.2f, 0.4f, 0.6f};
    // Each channel goes 45% of the way to white: 0.2 + 0.8 * 0.45 = 0.56, 0.4 + 0.6 * 0.45 = 0.67,
    // 0.6 + 0.4 * 0.45 = 0.78.
    const glm::vec4 tint(0.56f, 0.67f, 0.78f, 1.0f);  // towards white
    struct Case {
        const char* name;
        bool        faction, revealed;
        const char* right;  // null: none
    };
    const Case cases[] = {
        {"a faction", true, false, "F7 SWITCH"},
        {"a faction, all revealed", true, true, "REVEALED"},
        {"no faction", false, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HudBarWorld w;
        // The seat holds a pointer, and faction is declared outside the loop so that it outlives
        // each world.
        w.game.world->seats[0].faction = c.faction ? &faction : nullptr;
        w.game.revealAll = c.revealed;
        w.game.drawCommandBar();
        const Game& g = w.game;
        EXPECT_EQ(test::hudHasSpacedText(g, {kXl, kT + 11.0f * kS}, "ATLANTIC STRASSE", 1.25f * kS, 2.2f * kS, tint),
                  c.faction);
        // Both texts are looked for in every case, so the wrong one appearing fails as well as the
        // right one missing. The null check comes before the string comparison, which must not be
        // given a null pointer.
        for (const char* right : {"F7 SWITCH", "REVEALED"})
            EXPECT_EQ(test::hudHasTextRight(g, kXr, kT + 11.0f * kS, right, 1.15f * kS, hud_palette::kGrey),
                      c.right != nullptr && std::string(right) == c.right)
                << right;
        // Money and power whatever the faction.
        EXPECT_TRUE(test::hudHasText(g, {kXl, kT + 30.0f * kS}, "$0", 3.1f * kS, hud_palette::kGreen));
        EXPECT_TRUE(test::hudHasSpacedText(g, {kXl, kT + 63.0f * kS}, "POWER", 1.2f * kS, 2.2f * kS,
                                           hud_palette::kGrey));
    }
}

TEST(HudBarFrame, FrameRateRoundedAndRedBelowThirty) {
    struct Case {
        float       fps;
        const char* text;  // null: none
        glm::vec4   colour;
    };
    // The colour goes by the unrounded rate and the text by the rounded one: 29.6 reads 30 FPS yet
    // is red, while 30.0 reads the same in grey. A rate of 0 draws no text.
    const Case cases[] = {
        {0.0f, nullptr, {}},
        {29.6f, "30 FPS", hud_palette::kRed},
        {30.0f, "30 FPS", hud_palette::kGrey},
        {144.4f, "144 FPS", hud_palette::kGrey},
    };
    // Centred on the speed buttons: (T + 133 s + T + 155 s - 8.4 s) / 2.
    const float y = kT + 139.8f * kS;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fps);
        HudBarWorld w;
        w.game.hud.framesPerSecond = c.fps;
        w.game.drawCommandBar();
        // All four pairs of text and colour are tried, and only the expected pair may be found.
        for (const char* text : {"30 FPS", "144 FPS"})
            for (const glm::vec4& colour : {hud_palette::kRed, hud_palette::kGrey})
                EXPECT_EQ(test::hudHasTextRight(w.game, kX0 - 14.0f * kS, y, text, 1.2f * kS, colour),
                          c.text != nullptr && std::string(text) == c.text && colour == c.colour)
                    << text;
        EXPECT_TRUE(test::hudHasSpacedText(w.game, {kXl, y}, "SPEED", 1.2f * kS, 2.2f * kS, hud_palette::kGrey));
    }
}

TEST(HudBarFrame, SellHelpAndSpeedButtons) {
    const glm::vec4 idle(0.0f, 0.0f, 0.0f, 0.42f), hover(0.0f, 0.0f, 0.0f, 0.6f);
    // Modes exclude one another. Watching and Replay both disable SELL, but HELP must keep working
    // in a replay.
    enum Mode { Playing, Watching, Replay, Multiplayer, SellMode, HelpShown };
    struct Case {
        const char* name;
        Mode        mode;
        bool        speed;   // the pointer on a speed button, else on SELL or HELP
        int32_t     index;
        glm::vec4   fill;
        float       border;  // amber alpha
        bool        strip;   // the 3-pixel accent along the left edge
        bool        tooltip;
    };
    const Case cases[] = {
        {"SELL hovered", Playing, false, 0, hover, 1.0f, true, true},
        {"watching: SELL disabled, no tooltip", Watching, false, 0, idle, 0.15f, false, false},
        {"replay: SELL disabled", Replay, false, 0, idle, 0.15f, false, false},
        {"replay: HELP still highlights", Replay, false, 1, hover, 1.0f, true, false},
        {"sell mode: SELL on and hovered", SellMode, false, 0, hudAmber(0.22f), 1.0f, true, true},
        {"help shown: HELP on", HelpShown, false, 1, hudAmber(0.22f), 1.0f, true, false},
        {"8X hovered", Playing, true, 2, hover, 1.0f, false, false},
        {"the current 1X does not hover", Playing, true, 0, hudAmber(0.22f), 1.0f, false, false},
        {"multiplayer: 8X does not hover", Multiplayer, true, 2, idle, 0.15f, false, false},
        {"multiplayer: the current 1X", Multiplayer, true, 0, hudAmber(0.22f), 0.15f, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HudBarWorld w;
        w.game.spectating = c.mode == Watching;
        w.game.replayPlayback = c.mode == Replay;
        w.game.sellMode = c.mode == SellMode;
        w.game.hud.helpShown = c.mode == HelpShown;
        // The presence of a lockstep object is what makes the game multiplayer for the bar;
        // nothing else is set for that mode.
        if (c.mode == Multiplayer) w.game.lockstep = test::silentLockstep(*w.game.world);
        glm::vec2 lo(0.0f), hi(0.0f);
        if (c.speed)
            w.game.speedButtonRect(c.index, lo, hi);
        else
            w.game.sellHelpButtonRect(c.index, lo, hi);
        // The pointer goes to the button's centre, so the result does not hang on how edges are
        // treated.
        w.pointAt((lo + hi) * 0.5f);
        w.game.drawCommandBar();
        const Game& g = w.game;
        EXPECT_TRUE(test::hudHasBox(g, lo, hi, c.fill, hudAmber(c.border)));
        // The strip is 3 pixels wide whatever the scale. It belongs to SELL and HELP; a speed
        // button that is lit or hovered has none.
        EXPECT_EQ(test::hudHasRect(g, lo, {lo.x + 3.0f, hi.y}, hudAmber()), c.strip);
        const std::string tip = "Sell a structure: 50% of its cost back, less if damaged";
        const float tipWidth = textWidth(tip.c_str(), 1.3f * kS);
        glm::vec2 sellLo(0.0f), sellHi(0.0f);
        g.sellHelpButtonRect(0, sellLo, sellHi);
        // Kept on the screen: it would reach past the right edge from the button.
        const float bx = 1920.0f - tipWidth - 24.0f * kS;
        // Confirms that the tooltip really had to move left. The box is the text plus 16 units
        // wide and keeps 8 from the screen's edge, which makes the 24. If the text were short
        // enough to fit at the button, the expected position would be wrong.
        ASSERT_LT(bx, sellLo.x);
        EXPECT_EQ(test::hudHasText(g, {bx + 8.0f * kS, kT - 27.0f * kS}, tip, 1.3f * kS, hud_palette::kTextWhite),
                  c.tooltip);
        EXPECT_EQ(test::hudHasBox(g, {bx, kT - 34.0f * kS}, {bx + tipWidth + 16.0f * kS, kT - 8.0f * kS},
                                  {0.02f, 0.025f, 0.02f, 0.9f}, hudAmber(0.22f)),
                  c.tooltip);
    }
}

TEST(HudBarFrame, SpeedLabelsGreyedInMultiplayer) {
    struct Case {
        const char* name;
        bool        multiplayer;
        int32_t     speed;
        glm::vec4   colours[4];  // 1X, 4X, 8X, 16X
    };
    const glm::vec4 white = hud_palette::kTextWhite, grey = hud_palette::kGrey, dim = hud_palette::kDim;
    const Case cases[] = {
        {"single player at 4X", false, 4, {white, hudAmber(), white, white}},
        {"multiplayer at 1X", true, 1, {grey, dim, dim, dim}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HudBarWorld w;
        // gameSpeed holds the multiplier itself, 4 for 4X, and not the button's index.
        w.game.gameSpeed = c.speed;
        if (c.multiplayer) w.game.lockstep = test::silentLockstep(*w.game.world);
        w.game.drawCommandBar();
        const char* labels[4] = {"1X", "4X", "8X", "16X"};
        for (int32_t k = 0; k < 4; ++k) {
            glm::vec2 lo(0.0f), hi(0.0f);
            w.game.speedButtonRect(k, lo, hi);
            const float size = 1.35f * kS;
            // Centres the label in its button. Letters are 7 times the text size tall, so half of
            // what is left goes above and half below.
            const glm::vec2 at((lo.x + hi.x - textWidth(labels[k], size)) / 2.0f, (lo.y + hi.y - 7.0f * size) / 2.0f);
            EXPECT_TRUE(test::hudHasText(w.game, at, labels[k], size, c.colours[k])) << labels[k];
        }
    }
}

}  // namespace
}  // namespace bkn
