/*
 * Checks what the editor's menu bar offers and what its entries do. The first half calls the
 * functions that work out enabled entries, labels, limits and slider ranges, with tables of inputs
 * and expected results and no UI at all. The second half draws the real menu bar in UI frames,
 * chooses entries by their path of labels and reads the flags they switch in Game. Those flags
 * keep their values between choices within a test, so the order of the clicks matters there.
 */
#include "editor/app/editor_menu.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>

#include "ui_test_frame.h"

namespace bkn {
namespace {

// Undo and redo follow the history counts alone, whatever is picked. A pick counts only while it
// is valid, but a list of two enables delete and deselect without one, though not focus. The
// duplicate tooltip shows for a valid pick that can't be duplicated, such as a road, and stays off
// both for a unit, which can be, and when nothing is picked.
TEST(MainMenu, EditMenuEnabledRules) {
    struct Case {
        const char*     name;
        EditMenuContext context;
        // The rows fill these by position and all are bool, so a swapped pair would still compile
        // and check the wrong entry.
        bool            undo, redo, deleteSelection, duplicate, duplicateTooltip, changeSelection, deselect, focus;
        EditMenuCaps    caps;
    };
    const Case cases[] = {
        {"nothing picked", {}, false, false, false, false, false, false, false, false, {}},
        {"nothing picked, history", {.undoCount = 3, .redoCount = 1},
         true, true, false, false, false, false, false, false, {}},
        {"a pick no longer valid", {.pickValid = false, .pickKind = PickKind::Unit},
         false, false, false, false, false, false, false, false, {}},
        {"a supply cache", {.pickValid = true, .pickKind = PickKind::SupplyCache},
         false, false, true, false, true, false, true, true, {}},
        {"a road", {.pickValid = true, .pickKind = PickKind::Road},
         false, false, true, false, true, false, true, true, {}},
        {"a prop", {.pickValid = true, .pickKind = PickKind::Prop},
         false, false, true, false, true, true, true, true, {.turn = true, .raise = true, .resize = true}},
        {"a unit", {.pickValid = true, .pickKind = PickKind::Unit},
         false, false, true, true, false, true, true, true, {.turn = true, .duplicate = true}},
        {"a multi-selection", {.pickListSize = 2}, false, false, true, false, false, false, true, false, {}},
    };
    for (const Case& c : cases) {
        const EditMenuEnabled e = editMenuEnabled(c.context);
        EXPECT_EQ(e.undo, c.undo) << c.name;
        EXPECT_EQ(e.redo, c.redo) << c.name;
        EXPECT_EQ(e.deleteSelection, c.deleteSelection) << c.name;
        EXPECT_EQ(e.duplicate, c.duplicate) << c.name;
        EXPECT_EQ(e.duplicateTooltip, c.duplicateTooltip) << c.name;
        EXPECT_EQ(e.changeSelection, c.changeSelection) << c.name;
        EXPECT_EQ(e.deselect, c.deselect) << c.name;
        EXPECT_EQ(e.focus, c.focus) << c.name;
        EXPECT_EQ(e.caps.turn, c.caps.turn) << c.name;
        EXPECT_EQ(e.caps.raise, c.caps.raise) << c.name;
        EXPECT_EQ(e.caps.resize, c.caps.resize) << c.name;
        EXPECT_EQ(e.caps.duplicate, c.caps.duplicate) << c.name;
    }
}

// The folder comes from the id when there is one, else from the name, in lower case and without
// spaces: "Hill Fort" gives hillfort, while the id "Proving" beats the name "Proving Ground". With
// both empty it is custom.
TEST(MainMenu, MapLabel) {
    struct Case {
        const char* name;
        const char* id;
        bool        unsaved;
        const char* expected;
    };
    const Case cases[] = {
        {"Hill Fort", "", false, "Hill Fort  (maps/hillfort)"},
        {"Hill Fort", "", true, "Hill Fort  (maps/hillfort)  * unsaved"},
        {"Proving Ground", "Proving", false, "Proving Ground  (maps/proving)"},
        {"", "", true, "  (maps/custom)  * unsaved"},
    };
    for (const Case& c : cases) EXPECT_EQ(mapLabelText(c.name, c.id, c.unsaved), c.expected) << c.expected;
}

// Both limits, 0.5 and 1000, are themselves allowed. NaN compares false with everything, so a
// plain range check would not catch it, and it needs its own rule.
TEST(MainMenu, GridSpacingClamp) {
    struct Case {
        float typed;
        float expected;
    };
    const Case cases[] = {
        {0.1f, 0.5f},      {5000.0f, 1000.0f}, {0.5f, 0.5f},   {1000.0f, 1000.0f}, {7.5f, 7.5f},
        {-3.0f, 0.5f},     {std::numeric_limits<float>::infinity(), 1000.0f},
        {std::numeric_limits<float>::quiet_NaN(), 25.0f},  // not a number: the spacing stays
    };
    // The current spacing of 25 differs from both limits, so the NaN row can't pass by being
    // clamped to one of them.
    for (const Case& c : cases) EXPECT_EQ(clampGridSpacing(c.typed, 25.0f), c.expected) << c.typed;
}

// A quarter turn lays the width along the depth, so mode 4 needs the two equal. Modes 0 to 3 stay
// enabled on a 1024 x 512 map.
TEST(MainMenu, QuarterTurnMirrorNeedsASquareMap) {
    struct Case {
        int32_t mode, width, depth;
        bool    enabled;
    };
    const Case cases[] = {
        {4, 512, 512, true}, {4, 1024, 512, false}, {4, 512, 1024, false},  // 2048 x 1024 m is 1024 x 512 cells
        {0, 1024, 512, true}, {1, 1024, 512, true}, {2, 1024, 512, true}, {3, 1024, 512, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mirrorModeEnabled(c.mode, c.width, c.depth), c.enabled) << c.mode << " " << c.width << "x" << c.depth;
}

// A choice of 0 players means none was made, and the slider then shows the world's count: 3
// players and choice 0 give 3, choice 2 gives 2. The upper end never drops below the lower end of
// 2, so a world of one player gives the range 2 to 2 while the value stays 1.
TEST(MainMenu, TestPlayStartAndPlayers) {
    struct Case {
        int32_t                  worldPlayers;
        int32_t                  chosenPlayers;
        std::vector<std::string> starts;
        PlayersSlider            slider;
    };
    const Case cases[] = {
        {3, 0, {"Start 1", "Start 2", "Start 3"}, {.low = 2, .high = 3, .value = 3}},
        {3, 2, {"Start 1", "Start 2", "Start 3"}, {.low = 2, .high = 3, .value = 2}},
        {1, 0, {"Start 1"}, {.low = 2, .high = 2, .value = 1}},
        {0, 0, {}, {.low = 2, .high = 2, .value = 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(testPlayStartItems(c.worldPlayers), c.starts) << c.worldPlayers;
        // The chosen count goes first and the world's second. Both are int32_t, so the compiler
        // won't notice a swap.
        const PlayersSlider slider = testPlayPlayersSlider(c.chosenPlayers, c.worldPlayers);
        EXPECT_EQ(slider.low, c.slider.low) << c.worldPlayers;
        EXPECT_EQ(slider.high, c.slider.high) << c.worldPlayers;
        EXPECT_EQ(slider.value, c.slider.value) << c.worldPlayers;
    }
}

// Starts count from 1, and anything lower, 0 or negative, reads as the first.
TEST(MainMenu, TestPlayStartPreview) {
    struct Case {
        int32_t     start;
        const char* expected;
    };
    const Case cases[] = {{0, "Start 1"}, {-4, "Start 1"}, {1, "Start 1"}, {3, "Start 3"}};
    for (const Case& c : cases) EXPECT_EQ(testPlayStartPreview(c.start), c.expected) << c.start;
}

// ---- the menu bar clicked through

class MenuClicks : public UiFrameTest {
protected:
    void draw() override { app->drawMainMenu(); }

};

// Every row of View > Layers switches its layer of the world draw, off and on again.
TEST_F(MenuClicks, EveryLayerRowSwitchesItsLayer) {
    struct Case {
        const char* label;
        // Returns a reference because the flags live in two places, the grass in the settings and
        // the others in the editor state. The lambdas capture nothing, so they convert to this
        // plain function pointer.
        bool& (*layer)(Game&);
    };
    const Case cases[] = {
        {"Trees, props and road tiles", [](Game& g) -> bool& { return g.editor.showSceneryProps; }},
        {"Woods and bushes painted", [](Game& g) -> bool& { return g.editor.showClutter; }},
        {"Roads and railways", [](Game& g) -> bool& { return g.editor.showRoads; }},
        {"Town buildings", [](Game& g) -> bool& { return g.editor.showTownBuildings; }},
        {"Units and structures", [](Game& g) -> bool& { return g.editor.showUnits; }},
        {"Grass blades", [](Game& g) -> bool& { return g.settings.grassOn; }},
    };
    for (const Case& c : cases) {
        Game& game = app->game;
        // Cleared for each row, so that an empty toast below speaks for this choice and not for an
        // earlier one.
        game.toastText.clear();
        ASSERT_TRUE(choose({"View", "Layers", c.label})) << c.label;
        EXPECT_FALSE(c.layer(game)) << c.label;
        EXPECT_EQ(game.toastText, "") << c.label;
        // Choosing the row again also puts the layer back on, so the next row starts with every
        // layer shown.
        ASSERT_TRUE(choose({"View", "Layers", c.label})) << c.label;
        EXPECT_TRUE(c.layer(game)) << c.label;
    }
    EXPECT_TRUE(noImGuiError());
}

TEST_F(MenuClicks, BareGroundAndEverythingSwitchEveryLayer) {
    Game& game = app->game;
    ASSERT_TRUE(choose({"View", "Layers", "Bare ground (all off)"}));
    // One layer left on fails this check, and one left off fails the check after "Everything". A
    // new layer has to be added to both, and to the table of rows above.
    EXPECT_FALSE(game.editor.showRoads || game.editor.showTownBuildings || game.settings.grassOn || game.editor.showSceneryProps ||
                 game.editor.showClutter || game.editor.showUnits);
    ASSERT_TRUE(choose({"View", "Layers", "Everything"}));
    EXPECT_TRUE(game.editor.showRoads && game.editor.showTownBuildings && game.settings.grassOn && game.editor.showSceneryProps &&
                game.editor.showClutter && game.editor.showUnits);
}

TEST_F(MenuClicks, PassabilityOverlayToggles) {
    // Unlike the layers, this overlay starts hidden, so the first choice shows it.
    ASSERT_TRUE(choose({"View", "Passability (nav grid)"}));
    EXPECT_TRUE(app->game.showNavGrid);
    ASSERT_TRUE(choose({"View", "Passability (nav grid)"}));
    EXPECT_FALSE(app->game.showNavGrid);
}

}  // namespace
}  // namespace bkn
