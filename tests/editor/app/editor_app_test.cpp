/*
 * Checks the editor's text helpers, edit menu rules, shortcuts and status bar texts by calling
 * them directly, with no UI frame drawn. Most tests walk a table of inputs and expected results.
 * The shortcut tests write key presses into the app's input by hand, call handleShortcuts and read
 * the game state it changed. Where one app serves several rows, its state carries over, so such
 * tests either reset it before each row or depend on the order of the rows.
 */
#include "editor/app/editor_app.h"
#include "editor/app/panel_helpers.h"
#include "editor/app/status_bar.h"

#include <gtest/gtest.h>

#include <memory>

#include <SDL3/SDL_scancode.h>

#include "game/log_lines.h"
#include "terrain/terrain.h"

namespace bkn {
namespace {

TEST(PanelHelpers, ContainsNoCase) {
    struct Case {
        const char* text;
        const char* needle;
        bool        expected;
    };
    // The needle has to occur as one unbroken run of characters: "ZONE" is found in "Town zone",
    // but "Townzone" is not, because the space counts.
    const Case cases[] = {
        {"", "", true},         {"Town zone", "", true},     {"", "a", false},
        {"Town zone", "ZONE", true}, {"Town zone", "Townzone", false}, {"ab", "abc", false},
        {"caf\xc3\xa9", "\xc3\x89", false},  // only A..Z fold
        {"caf\xc3\xa9", "\xc3\xa9", true},
    };
    for (const Case& c : cases) EXPECT_EQ(containsNoCase(c.text, c.needle), c.expected) << c.text << " / " << c.needle;
}

TEST(PanelHelpers, DisplayNameOfId) {
    struct Case {
        const char* id;
        const char* shown;
    };
    // A leading "Civ" is dropped only when a capital follows it, so "CivX" gives "X" while "Civic"
    // and "Civ" stay whole. A space goes in only between a small letter and a capital: "TownHall2"
    // becomes "Town Hall2", but "BMP2Tank" stays as it is because a digit stands before the T. The
    // prefix must match in case, so "civHouse" keeps it and is merely split.
    const Case cases[] = {
        {"CivHouseSmall", "House Small"}, {"CivBusShelter", "Bus Shelter"}, {"TownHall2", "Town Hall2"},
        {"APC", "APC"},   {"T72B", "T72B"}, {"BMP2Tank", "BMP2Tank"}, {"Civ", "Civ"},
        {"CivX", "X"},    {"Civic", "Civic"}, {"civHouse", "civ House"}, {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(displayNameOfId(c.id), c.shown) << c.id;
}

TEST(PanelHelpers, EditMenuCapsByKind) {
    struct Case {
        PickKind kind;
        bool     turn, raise, resize, duplicate;
    };
    // Only structures and units can be duplicated, and only props and town buildings can be
    // raised. The value 99 stands for a kind outside the enum, which must allow nothing.
    const Case cases[] = {
        {PickKind::None, false, false, false, false},        {PickKind::Prop, true, true, true, false},
        {PickKind::Structure, true, false, false, true},     {PickKind::SupplyCache, false, false, false, false},
        {PickKind::Start, false, false, false, false},       {PickKind::TownZone, false, false, true, false},
        {PickKind::Road, false, false, false, false},        {PickKind::Farm, true, false, true, false},
        {PickKind::Field, true, false, true, false},         {PickKind::TownBuilding, true, true, true, false},
        {PickKind::LotArea, true, false, true, false},       {PickKind::Boundary, true, false, true, false},
        {PickKind::Unit, true, false, false, true},          {PickKind::Station, false, false, false, false},
        {PickKind::PowerLine, true, false, true, false},     {static_cast<PickKind>(99), false, false, false, false},
    };
    for (const Case& c : cases) {
        const EditMenuCaps caps = editMenuCapsFor(c.kind);
        EXPECT_EQ(caps.turn, c.turn) << static_cast<int>(c.kind);
        EXPECT_EQ(caps.raise, c.raise) << static_cast<int>(c.kind);
        EXPECT_EQ(caps.resize, c.resize) << static_cast<int>(c.kind);
        EXPECT_EQ(caps.duplicate, c.duplicate) << static_cast<int>(c.kind);
    }
}

TEST(MapEditorApp, SelectToolByName) {
    struct Case {
        const char* text;
        bool        found;
        EditorTool  expected;
    };
    // Case does not matter, and one word of a longer name is enough: "Lower" finds RaiseLower. A
    // word cut short, such as "Smoo", finds nothing.
    const Case cases[] = {
        {"unit", true, EditorTool::Unit},
        {"measure", true, EditorTool::Measure},
        {"Town", true, EditorTool::TownZone},
        {"Land", true, EditorTool::LandUse},
        {"Road", true, EditorTool::Road},
        {"Lower", true, EditorTool::RaiseLower},
        {"Smoo", false, EditorTool::Flatten},
        {"", false, EditorTool::Flatten},
    };
    auto app = std::make_unique<MapEditorApp>();
    for (const Case& c : cases) {
        // Set back before each row, so that a failed lookup is seen to leave the tool alone. No
        // row that succeeds expects Flatten, so a match that changed nothing would show.
        app->game.editor.tool = EditorTool::Flatten;
        EXPECT_EQ(app->selectToolByName(c.text), c.found) << c.text;
        EXPECT_EQ(app->game.editor.tool, c.expected) << c.text;
    }
}

TEST(MapEditorApp, NewObjectDefaults) {
    auto app = std::make_unique<MapEditorApp>();
    EXPECT_EQ(app->popupKind, 0);
    EXPECT_EQ(app->pendingSize, 512);
    EXPECT_EQ(app->newMapName, "Custom");
    for (bool shown : app->panelVisible) EXPECT_TRUE(shown);
    EXPECT_FALSE(app->layoutBuilt);
    EXPECT_FALSE(app->scriptFailed);
}

TEST(MapEditorApp, F2ShowsAndHidesThePassabilityOverlay) {
    struct Case {
        bool        shownAfter;
        const char* status;
    };
    // The second row depends on the first: the same key turns the overlay on and then off.
    const Case presses[] = {
        {true, "Passability shown round where you look (F2 hides it)"},
        {false, "Passability hidden"},
    };
    auto app = std::make_unique<MapEditorApp>();
    for (const Case& c : presses) {
        app->game.input.keysPressed[SDL_SCANCODE_F2] = 1;
        app->handleShortcuts();
        // The press is cleared by hand. Left set, it would switch the overlay on again in the F3
        // step below.
        app->game.input.keysPressed[SDL_SCANCODE_F2] = 0;
        EXPECT_EQ(app->game.showNavGrid, c.shownAfter);
        EXPECT_EQ(app->game.toastText, c.status);
    }
    // Another key leaves it alone.
    app->game.input.keysPressed[SDL_SCANCODE_F3] = 1;
    app->handleShortcuts();
    EXPECT_FALSE(app->game.showNavGrid);
}

TEST(MapEditorApp, F12PanelTakesTheDigitsForRenderFeatures) {
    struct Case {
        const char*  name;
        bool         panel;
        bool         shift;
        SDL_Scancode key;
        uint32_t     featureOff;  // after the press
        bool         keyLeft;     // the press still reaches the tools' number keys
    };
    // With the panel open, digit d stands for feature d - 1, 0 stands for feature 9, and Shift
    // adds 10: Shift+5 is 4 + 10 = 14. Shift+6 would be 15, which names no feature, yet the press
    // is still taken from the tools.
    const Case cases[] = {
        {"hidden: 2 chooses a tool", false, false, SDL_SCANCODE_2, 0u, true},
        {"1 is feature 0", true, false, SDL_SCANCODE_1, 1u << 0, false},
        {"8 is feature 7", true, false, SDL_SCANCODE_8, 1u << 7, false},
        {"0 is feature 9", true, false, SDL_SCANCODE_0, 1u << 9, false},
        {"Shift+1 is feature 10", true, true, SDL_SCANCODE_1, 1u << 10, false},
        {"Shift+5 is feature 14", true, true, SDL_SCANCODE_5, 1u << 14, false},
        {"Shift+6 names no feature", true, true, SDL_SCANCODE_6, 0u, false},
    };
    for (const Case& c : cases) {
        // A new app for each row, because a press toggles its bit and the bits of earlier rows
        // would otherwise remain.
        auto app = std::make_unique<MapEditorApp>();
        bool held[SDL_SCANCODE_COUNT] = {};
        held[SDL_SCANCODE_LSHIFT] = c.shift;
        app->game.input.keysHeld = held;
        app->game.showRenderPanel = c.panel;
        app->game.input.keysPressed[c.key] = 1;
        app->handleShortcuts();
        EXPECT_EQ(app->game.renderer.featureOff, c.featureOff) << c.name;
        EXPECT_EQ(app->game.input.keysPressed[c.key] != 0, c.keyLeft) << c.name;
        // The input holds a pointer to the local array, which is destroyed before the app is, so
        // the pointer is dropped first.
        app->game.input.keysHeld = nullptr;
    }

    // F12 shows the panel and hides it again; a second press of 8 turns feature 7 back on.
    auto app = std::make_unique<MapEditorApp>();
    app->game.input.keysPressed[SDL_SCANCODE_F12] = 1;
    app->handleShortcuts();
    // Cleared so that the calls in the loop below do not hide the panel again, which would send
    // the 8 to the tools.
    app->game.input.keysPressed[SDL_SCANCODE_F12] = 0;
    EXPECT_TRUE(app->game.showRenderPanel);
    for (int32_t press = 0; press < 2; ++press) {
        // Set anew in each round because the open panel uses up the press. The first round sets
        // bit 7 and the second clears it, leaving 0.
        app->game.input.keysPressed[SDL_SCANCODE_8] = 1;
        app->handleShortcuts();
    }
    EXPECT_EQ(app->game.renderer.featureOff, 0u);
    app->game.input.keysPressed[SDL_SCANCODE_F12] = 1;
    app->handleShortcuts();
    EXPECT_FALSE(app->game.showRenderPanel);
}

// A flat 4 x 4 cell ground of 2 m cells; the last column lies under the sea.
Terrain smallGround() {
    Terrain t;
    t.width = 4;
    t.depth = 4;
    // Four cells need five vertices a side, so there are 25 heights and the last column has index
    // 4, at x = 8 m.
    t.heights.assign(static_cast<size_t>(t.vertexCount()), 3.0f);
    for (int32_t row = 0; row <= 4; ++row) t.heights[static_cast<size_t>(t.vertexIndex(4, row))] = -5.0f;
    // The paint layers have to exist before setPaint writes into them.
    t.ensurePaintLayers();
    // For the ground layers the last argument is a strength out of 255: 255 reads as 100%, 128 as
    // 50%, and 10, about 4%, is left out of the summary. Layer 7 holds a zone number instead, so
    // its 9 reads as "zone 9".
    t.setPaint(1, 1, 1, 255);  // mud
    t.setPaint(1, 1, 6, 128);  // rock
    t.setPaint(2, 2, 0, 10);   // a trace of road, not worth naming
    t.setPaint(3, 3, 7, 9);    // a zone the data does not name
    t.setPaint(4, 4, 7, 2);
    return t;
}

TEST(StatusBar, SummaryOfThePointUnderTheMouse) {
    struct Case {
        float       x, z;
        const char* expected;
    };
    // Dividing by the 2 m cell size gives the vertex: (6, 6) is vertex (3, 3). The point at 50 is
    // clamped to vertex (4, 4), which has zone 2 and lies in the sunken column, so both parts
    // appear, joined by a comma.
    const Case cases[] = {
        {2.0f, 2.0f, "mud 100%, rock 50%"},
        {4.0f, 4.0f, ""},
        {6.0f, 6.0f, "zone 9"},
        {8.0f, 2.0f, "under water"},
        {50.0f, 50.0f, "zone 2, under water"},  // beyond the far edge: the last vertex
    };
    const Terrain t = smallGround();
    for (const Case& c : cases) EXPECT_EQ(statusSummaryText(t, c.x, c.z), c.expected) << c.x << ", " << c.z;
}

TEST(StatusBar, PointText) {
    const Terrain t = smallGround();
    // The point is vertex (1, 2). Its neighbours are all at 3 m too, since the ground first drops
    // between columns 3 and 4, so the slope is 0.
    EXPECT_EQ(statusPointText(t, 2.0f, 4.0f), "2.0, 4.0  height 3.0 m  slope 0%");
}

TEST(StatusBar, RightText) {
    EXPECT_EQ(statusRightText(0, 0.0f), "undo 0   0 fps");
    // The frame rate is rounded, not cut off: 59.6 gives 60.
    EXPECT_EQ(statusRightText(30, 59.6f), "undo 30   60 fps");
}

TEST(StatusBar, LeftOutUserFilesText) {
    struct Case {
        std::vector<std::string> leftOut;
        std::string              text;
    };
    // Only the first entry is written out and the rest are counted: seven entries give "a (and 6
    // more)", and a single entry gets no count.
    const Case cases[] = {
        {{}, ""},
        {{"/u/missions/a.ini: cannot open /u/missions/a.ini"},
         "Left out of your maps and missions: /u/missions/a.ini: cannot open /u/missions/a.ini"},
        {{"a", "b"}, "Left out of your maps and missions: a (and 1 more)"},
        {{"a", "b", "c", "d", "e", "f", "g"}, "Left out of your maps and missions: a (and 6 more)"},
        {{""}, "Left out of your maps and missions: "},
    };
    for (const Case& c : cases) EXPECT_EQ(leftOutUserFilesText(c.leftOut), c.text);
}

// The note goes up once for each set of left-out files the loads give: not
// again for a reload that leaves out the same files, nor for one that leaves out none.
TEST(MapEditorApp, SaysOnceWhichUserFilesWereLeftOut) {
    struct Step {
        std::vector<std::string> leftOut;  // of the load before the frame
        const char*              shown;    // the status line after it; "" none
    };
    // One app takes all the steps in order. The last step shows the note for x and y a second time
    // because loads that left out nothing came in between, and those make the app forget the
    // earlier set.
    const Step steps[] = {
        {{"/u/maps/a/map.ini: cannot open /u/maps/a/map.ini"},
         "Left out of your maps and missions: /u/maps/a/map.ini: cannot open /u/maps/a/map.ini"},
        {{"/u/maps/a/map.ini: cannot open /u/maps/a/map.ini"}, ""},
        {{"/u/maps/a/map.ini: cannot open /u/maps/a/map.ini"}, ""},
        {{"x", "y"}, "Left out of your maps and missions: x (and 1 more)"},
        {{}, ""},
        {{}, ""},
        {{"x", "y"}, "Left out of your maps and missions: x (and 1 more)"},
    };
    auto app = std::make_unique<MapEditorApp>();
    test::LogLines log("Map editor: Left out of your maps and missions: ");
    for (const Step& step : steps) {
        // The text and its time are cleared before each step, or the note of an earlier step would
        // still stand where none is expected.
        app->game.toastText.clear();
        app->game.toastSeconds = 0.0f;
        // Emptied as well, so the comparison below covers this step alone and would also catch a
        // line logged twice.
        log.lines.clear();
        app->noteLeftOutUserFiles(step.leftOut);
        EXPECT_EQ(app->game.toastText, step.shown);
        EXPECT_EQ(app->game.toastSeconds > 0.0f, *step.shown != '\0');
        // The log has what the status line shows.
        EXPECT_EQ(log.lines, *step.shown != '\0' ? std::vector<std::string>{"Map editor: " + std::string(step.shown)}
                                                  : std::vector<std::string>{});
    }
}

}  // namespace
}  // namespace bkn
