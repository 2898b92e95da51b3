/*
 * Tests the editor's tool palette and tool settings in two layers. The first part calls the plain
 * rules behind them: column counts, search matches, labels and the limits put on typed values. The
 * second part draws the real windows in ImGui frames without a display and compares the text that
 * ImGui's log collects, so a changed label or help sentence shows up as a changed line. The last
 * part feeds mouse events into the same frames, finds a button by its hovered id, clicks it and
 * reads the result from the editor state or the logged lines.
 */
#include "editor/app/editor_app.h"
#include "editor/app/tool_settings.h"
#include "editor/app/tools_palette.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>

#include "data/rules.h"
#include "ui_test_frame.h"

namespace bkn {
namespace {

// ---- the palette's rules

TEST(ToolsPalette, ColumnsForTheWidth) {
    struct Case {
        float   width;
        int32_t columns;
    };
    // Buttons of 110 pixels and spacing 6: each column needs 116 less one spacing.
    const Case cases[] = {
        {-40.0f, 1}, {0.0f, 1}, {60.0f, 1}, {110.0f, 1}, {225.0f, 1}, {226.0f, 2},
        {341.0f, 2}, {342.0f, 3}, {458.0f, 4}, {5000.0f, 4}, {1.0e30f, 4}, {std::nanf(""), 1},
    };
    // The count is the whole part of (width + 6) / 116, held to 1 to 4. A width of 225 gives 231 /
    // 116, just under 2, so one column; 226 gives exactly 2 and 458 exactly 4. Negative and NaN
    // widths still give one column, so a caller never divides by zero columns.
    for (const Case& c : cases) EXPECT_EQ(paletteColumnCount(c.width, 6.0f), c.columns) << c.width;
    // Two columns share what the one gap leaves: (232 - 6) / 2 = 113. A single column takes the
    // full width, even when that is less than the 110 pixels the count is based on.
    EXPECT_FLOAT_EQ(paletteButtonWidth(232.0f, 6.0f, 2), 113.0f);
    EXPECT_FLOAT_EQ(paletteButtonWidth(100.0f, 6.0f, 1), 100.0f);
}

// Names come out in the order the rows are returned, so the cases check the order of the buttons
// as well as which ones there are.
std::vector<std::string> shownNames(const char* group, const char* search) {
    std::vector<std::string> names;
    for (const ToolEntry* row : paletteRows(group, search)) names.emplace_back(row->name);
    return names;
}

TEST(ToolsPalette, RowsASearchShows) {
    using Names = std::vector<std::string>;
    struct Case {
        const char* group;
        const char* search;
        Names       names;
    };
    // A search stays inside its group, ignores case and looks at the name and the help text. That
    // is why "road" finds Town building, whose name doesn't contain the word. An empty search
    // gives the whole group, and an unknown group gives no rows.
    const Case cases[] = {
        {"Place", "",
         {"Select", "Start", "Supply cache", "Building", "Unit", "Unit group", "Prop", "Scatter", "Town zone",
          "Town building", "Station", "Measure", "Copy / paste", "Ambience"}},
        // Only the Boundary tool's help names hedges.
        {"Build", "hedge", {"Boundary"}},
        {"Build", "HEDGE", {"Boundary"}},
        {"Ground", "hedge", {}},
        {"Paint", "hedge", {}},
        {"Place", "hedge", {}},
        {"Build", "no tool says this", {}},
        // Road tile matches by name and help but never has a button.
        {"Place", "road", {"Town building"}},
        {"Place", "Road tile", {}},
        {"Ground", "ground", {"Raise / Lower", "Roughen", "Erode"}},
        {"Nowhere", "", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(shownNames(c.group, c.search), c.names) << c.group << " / " << c.search;
}

TEST(ToolsPalette, ButtonLabels) {
    struct Case {
        EditorTool  tool;
        const char* label;
    };
    // A tool with a number key has the digit and two spaces before its name; the others show the
    // name alone. The click tests below look buttons up by this exact text, so a change in the
    // spacing breaks them as well.
    const Case cases[] = {
        {EditorTool::Select, "1  Select"},     {EditorTool::RaiseLower, "2  Raise / Lower"},
        {EditorTool::Smooth, "3  Smooth"},     {EditorTool::Flatten, "4  Flatten"},
        {EditorTool::Woods, "5  Woods"},       {EditorTool::Road, "6  Road"},
        {EditorTool::River, "7  River"},       {EditorTool::Prop, "8  Prop"},
        {EditorTool::Unit, "9  Unit"},         {EditorTool::Measure, "0  Measure"},
        {EditorTool::Railway, "Railway"},      {EditorTool::CopyPaste, "Copy / paste"},
        {EditorTool::UnitGroup, "Unit group"}, {EditorTool::Unpaint, "Unpaint"},
    };
    for (const Case& c : cases) EXPECT_EQ(paletteButtonLabel(toolEntry(c.tool)), c.label);
}

TEST(ToolsPalette, AClickDropsTheDrawnPointsEvenForTheSameTool) {
    struct Case {
        EditorTool before;
        EditorTool clicked;
        int32_t    roadKind;  // after the click, from Country road
    };
    // Railway shares its road kind with the Road tool's state, so choosing it moves the kind from
    // 0 to 2, the single track. The other two clicks leave the kind alone.
    const Case cases[] = {
        {EditorTool::Road, EditorTool::Road, 0},
        {EditorTool::Road, EditorTool::Smooth, 0},
        {EditorTool::Road, EditorTool::Railway, 2},
    };
    for (const Case& c : cases) {
        EditorState state;
        // The fields are set directly, so the half-drawn line is there before the click and only
        // the click can remove it.
        state.tool = c.before;
        state.drawPoints = {{1.0f, 2.0f}, {3.0f, 4.0f}};
        choosePaletteTool(state, c.clicked);
        EXPECT_EQ(state.tool, c.clicked);
        EXPECT_TRUE(state.drawPoints.empty());
        EXPECT_EQ(state.roadKind, c.roadKind);
    }
}

// ---- the settings' rules

TEST(ToolSettings, FordSliderTop) {
    struct Case {
        float rules;
        float top;
    };
    // The slider ends 0.05 below the depth in the rules, but not lower than 0.1: a rule of 1.0
    // gives 0.95, while 0.15 gives 0.1 and 0.0 is raised to 0.1.
    const Case cases[] = {{0.1f, 0.1f}, {0.0f, 0.1f}, {1.0f, 0.95f}, {0.15f, 0.1f}, {2.0f, 1.95f}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(fordDepthSliderMax(c.rules), c.top) << c.rules;
}

TEST(ToolSettings, StartChoiceHeldAndOffered) {
    struct Case {
        int32_t                  starts;
        int32_t                  chosen;
        int32_t                  held;
        const char*              preview;  // of the held choice
        std::vector<std::string> items;
    };
    // Starts are counted from 0, and an index equal to the number of starts means a new one. With
    // 3 starts the choice is held to 0 to 3, and 3 reads as "New start 4". With 8 starts there is
    // no room for another, so the choice stops at 7 and the list has no add row.
    const Case cases[] = {
        {8, 12, 7, "Start 8",
         {"Start 1", "Start 2", "Start 3", "Start 4", "Start 5", "Start 6", "Start 7", "Start 8"}},
        {3, 3, 3, "New start 4", {"Start 1", "Start 2", "Start 3", "Add start 4"}},
        {3, -2, 0, "Start 1", {"Start 1", "Start 2", "Start 3", "Add start 4"}},
        {7, 9, 7, "New start 8",
         {"Start 1", "Start 2", "Start 3", "Start 4", "Start 5", "Start 6", "Start 7", "Add start 8"}},
        {1, 5, 1, "New start 2", {"Start 1", "Add start 2"}},
        {0, 1, 0, "New start 1", {"Add start 1"}},
    };
    for (const Case& c : cases) {
        // The raw choice is brought into range first, and the preview is asked only for the held
        // value.
        const int32_t held = heldChosenStart(c.chosen, c.starts);
        EXPECT_EQ(held, c.held) << c.starts << " / " << c.chosen;
        EXPECT_EQ(startComboPreview(held, c.starts), c.preview) << c.starts;
        std::vector<std::string> items;
        // The list has one row more than there are starts until the map has 8: 0 starts give one
        // row, 3 give four and 8 give eight.
        for (int32_t i = 0; i < startComboItemCount(c.starts); ++i) items.push_back(startComboItem(i, c.starts));
        EXPECT_EQ(items, c.items) << c.starts;
    }
}

TEST(ToolSettings, SuppliesHeld) {
    struct Case {
        int32_t typed;
        int32_t held;
    };
    // Typed amounts are held to 500 to 200000, both ends included, and values in between are kept
    // as typed.
    const Case cases[] = {{150, 500}, {999999, 200000}, {500, 500}, {10000, 10000}, {-5, 500}, {INT_MAX, 200000}};
    for (const Case& c : cases) EXPECT_EQ(heldCacheSupplies(c.typed), c.held) << c.typed;
}

TEST(ToolSettings, PasteTurnsShown) {
    struct Case {
        int32_t turns;
        int32_t shown;
    };
    // Turns are shown as the remainder by 4, always from 0 to 3. C++ gives -7 % 4 = -3, so a
    // negative remainder needs 4 added, which makes 1. INT_MIN divides evenly and gives 0; it has
    // no positive counterpart, so negating the input first would overflow.
    const Case cases[] = {{-1, 3}, {5, 1}, {0, 0}, {4, 0}, {-4, 0}, {-7, 1}, {INT_MIN, 0}, {INT_MAX, 3}};
    for (const Case& c : cases) EXPECT_EQ(pasteTurnsShown(c.turns), c.shown) << c.turns;
}

TEST(ToolSettings, BoundaryHeightFollowsOnlyAChangeOfKind) {
    struct Case {
        int32_t kind;
        float   height;
    };
    // A kind outside 0 to 4 takes the height of the nearest end: -3 gives that of kind 0, and 9
    // that of kind 4.
    const Case heights[] = {{0, 1.2f}, {1, 1.8f}, {2, 0.9f}, {3, 0.9f}, {4, 2.4f}, {-3, 1.2f}, {9, 2.4f}};
    for (const Case& c : heights) EXPECT_FLOAT_EQ(boundaryDefaultHeight(c.kind), c.height) << c.kind;

    EditorState state;  // a fence
    // A height the user has set must outlast choosing the kind that is already set. The state
    // starts as kind 1, so choosing 1 keeps 3.0; kind 4 is a change and sets 2.4; choosing 4 again
    // keeps the 1.0 set by hand.
    state.boundaryHeight = 3.0f;
    chooseBoundaryKind(state, 1);
    EXPECT_FLOAT_EQ(state.boundaryHeight, 3.0f);
    chooseBoundaryKind(state, 4);
    EXPECT_EQ(state.boundaryKind, 4);
    EXPECT_FLOAT_EQ(state.boundaryHeight, 2.4f);
    state.boundaryHeight = 1.0f;
    chooseBoundaryKind(state, 4);
    EXPECT_FLOAT_EQ(state.boundaryHeight, 1.0f);
}

TEST(ToolSettings, RoadKindPreview) {
    struct Case {
        int32_t     kind, lanes;
        int32_t     row;
        const char* preview;
    };
    // A row is found by kind and lane count together, so a known kind with a lane count it doesn't
    // offer, such as kind 0 with 3 lanes, has no row. That gives -1, and the preview shows "?"
    // instead of reading a row that isn't there.
    const Case cases[] = {
        {0, 0, 0, "Country road"}, {6, 2, 4, "One-way, 2 lanes"}, {8, 1, 8, "Roundabout (centre, then edge)"},
        {2, 0, 9, "Single track"}, {4, 0, 11, "Electrified double track"},
        {6, 4, -1, "?"},           {0, 3, -1, "?"}, {9, 0, -1, "?"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(roadKindRow(c.kind, c.lanes), c.row) << c.kind << ", " << c.lanes;
        // The preview is a C string, so its text is compared; EXPECT_EQ would compare two
        // addresses.
        EXPECT_STREQ(roadKindPreview(c.kind, c.lanes), c.preview);
    }
}

TEST(ToolSettings, DrawnPointsText) {
    // Only a count of exactly 1 takes the singular, and 0 is written as a plural.
    EXPECT_EQ(drawnPointsText(1), "1 point placed");
    EXPECT_EQ(drawnPointsText(0), "0 points placed");
    EXPECT_EQ(drawnPointsText(12), "12 points placed");
}

// ---- the two windows drawn for a frame without a display

class PanelFrame : public UiFrameTest {
protected:
    void draw() override {}  // each frame here draws the window it is given

    // The lines of text one frame of a window draws (its ImGui log).
    std::vector<std::string> frameLines(void (MapEditorApp::*draw)(), float width = 360.0f) {
        ImGui::NewFrame();
        // Position and size are set again before each frame. With the window's corner at (0, 0),
        // screen and window coordinates are the same, and the mouse sweep in click() depends on
        // that.
        ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
        ImGui::SetNextWindowSize(ImVec2(width, 700.0f));
        // Logging has to start inside the frame and before the window is drawn. Depth 0 matters:
        // by default ImGui opens collapsed headers down to a few levels while it logs, and a
        // closed group would then look open.
        ImGui::LogToBuffer(0);  // headers as the user left them
        (app.get()->*draw)();
        // The text is copied out before LogFinish, which clears the buffer.
        const std::string text = GImGui->LogBuffer.c_str();
        ImGui::LogFinish();
        // Render ends the frame; without it the next NewFrame would be an error.
        ImGui::Render();
        std::vector<std::string> lines;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);)
            if (!line.empty()) lines.push_back(line);
        return lines;
    }
};

TEST_F(PanelFrame, EveryToolDrawsItsSettingsWithoutAnImGuiError) {
    // The ids are plain numbers cast to the tool type, starting at -1 so that a negative id is
    // drawn too.
    for (int32_t id = -1; id <= 46; ++id) {
        app->game.editor.tool = static_cast<EditorTool>(id);
        // Points are set again for each id, so that tools drawing a line also show their block of
        // point buttons.
        app->game.editor.drawPoints = {{1.0f, 1.0f}, {5.0f, 5.0f}};
        frameLines(&MapEditorApp::drawToolSettings);
        frameLines(&MapEditorApp::drawToolsPalette);
        // Checked inside the loop, so a failure names the id that caused it.
        EXPECT_TRUE(noImGuiError()) << id;
    }
}

TEST_F(PanelFrame, EveryToolsSettingsFitTheColumnOfA1280By720Window) {
    // The area starts 19 pixels down and is 701 high, which together make the 720 of the window.
    // The column's width comes from the editor's own layout, so the test follows when the layout
    // changes.
    const float column =
        editorDockLayout({0.0f, 19.0f, 1280.0f, 701.0f}).panels[static_cast<int>(EditorPanel::ToolSettings)].width;
    app->game.world = std::make_unique<MatchWorld>(rules());
    for (int32_t id = -1; id <= 46; ++id) {
        app->game.editor.tool = static_cast<EditorTool>(id);
        app->game.editor.drawPoints = {{1.0f, 1.0f}, {5.0f, 5.0f}};
        frameLines(&MapEditorApp::drawToolSettings, column);
        // The window is looked up after its frame has ended, and its layout values are still those
        // of that frame. CursorMaxPos is the furthest point the items reached, and WorkRect is the
        // room they had; the half pixel allows for rounding.
        const ImGuiWindow* window = ImGui::FindWindowByName("Tool settings");
        ASSERT_NE(window, nullptr);
        // Nothing reaches past the right edge of the window's content.
        EXPECT_LE(window->DC.CursorMaxPos.x, window->WorkRect.Max.x + 0.5f) << toolEntry(app->game.editor.tool).name;
    }
    EXPECT_TRUE(noImGuiError());
}

TEST_F(PanelFrame, SettingsOfCopyPasteWithNothingCopied) {
    app->game.editor.tool = EditorTool::CopyPaste;
    // In ImGui's log, braces mark a field with its value, square brackets a button, and three
    // dashes a separator with text. The window's title, the tool's name and its help come first,
    // an order the later tests count on.
    const std::vector<std::string> expected = {
        "Tool settings",
        "Copy / paste",
        "Drag a box to copy the ground there and everything on it; click to paste it (Space turns it). Save it "
        "as a stamp to use in any map",
        "Nothing copied yet: drag a box on the map",
        "Turned 0 x 90 degrees (Space)",
        "--- Stamps",
        "{ My stamp } Name",
        "[ Save the copy as a stamp ] (?)",
    };
    EXPECT_EQ(frameLines(&MapEditorApp::drawToolSettings), expected);
}

TEST_F(PanelFrame, AnUnknownToolShowsTheFirstRowsHeaderOnly) {
    // No tool has the id 99, so the lookup falls back to the first row of the tool table and the
    // header shows that row's name.
    app->game.editor.tool = static_cast<EditorTool>(99);
    const std::vector<std::string> lines = frameLines(&MapEditorApp::drawToolSettings);
    // At least two lines are needed before the second one is read.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[1], "Raise / Lower");
    for (const std::string& line : lines) {
        EXPECT_EQ(line.find("Raise  Lower"), std::string::npos) << line;  // no radio buttons
        EXPECT_EQ(line.find("later version"), std::string::npos) << line;
    }
}

TEST_F(PanelFrame, PaletteWithASearchShowsOnlyMatchingButtonsAndNoHeaders) {
    struct Case {
        const char*              search;
        std::vector<std::string> lines;
    };
    // The search box is logged as the first line below the title, with the search text in braces.
    // When nothing matches, that box is the only line left. Matches from different groups run on
    // in one grid, which is why Measure follows the two unit tools.
    const Case cases[] = {
        {"hedge", {"{ hedge }", "[ Boundary ]"}},
        {"nothing is called this", {"{ nothing is called this }"}},
        // Three buttons at two a line: the keyed Unit, Unit group, and Measure by its help.
        {"unit", {"{ unit }", "[ 9  Unit ] [ Unit group ]", "[ 0  Measure ]"}},
    };
    for (const Case& c : cases) {
        // The search text lives in the application and not in the frame, so each case has to
        // replace the one before.
        app->toolSearch = c.search;
        std::vector<std::string> lines = frameLines(&MapEditorApp::drawToolsPalette);
        EXPECT_TRUE(noImGuiError());
        // The first line is the window's title.
        ASSERT_FALSE(lines.empty()) << c.search;
        EXPECT_EQ(lines.front(), "Tools");
        lines.erase(lines.begin());
        EXPECT_EQ(lines, c.lines) << c.search;
    }
}

TEST_F(PanelFrame, SettingsOfTheBuiltTools) {
    using Lines = std::vector<std::string>;
    struct Case {
        EditorTool tool;
        float      density;
        // Only what belongs to the tool itself is listed here; the name is checked against the
        // tool table, and the help line is left out.
        Lines      lines;  // below the title, the name and the help
    };
    // These lines are common to the tools that paint with the full brush. Land use and Town zone
    // show only some of them, so their cases spell out their own.
    const Lines brush = {"{ 12 m } Size", "{ 1.0 } Strength", "[ ] size   , . strength", "[ ] Hard edge [ ] Square",
                         "Ctrl+click: a straight line from the last place brushed",
                         "Paint lies on the map's 2 m grid"};
    // The shared lines are copied before the tool's own are added, so one case can't add to the
    // next.
    const auto withBrush = [&](const Lines& section) {
        Lines lines = brush;
        lines.insert(lines.end(), section.begin(), section.end());
        return lines;
    };
    // The cases run on one application with its default settings, apart from the density.
    // Thicket's 0.5 is shown as 50 %. Station expects no lines at all, which means its window ends
    // after the help text.
    const Case cases[] = {
        {EditorTool::RaiseLower, 1.0f, withBrush({"(x) Raise ( ) Lower (Shift: the other)"})},
        {EditorTool::Smooth, 1.0f, withBrush({})},
        {EditorTool::Ford, 1.0f, withBrush({"{ 0.6 m of water left } Depth (?)"})},
        {EditorTool::Roughen, 1.0f, withBrush({"{ 6.0 m lumps } Grain"})},
        {EditorTool::Thicket, 0.5f, withBrush({"{ 50 % } Density (?)"})},
        {EditorTool::BattleDamage, 1.0f, withBrush({"{ 4 a second } Shell holes", "{ 5.0 m across } Biggest"})},
        {EditorTool::LandUse, 1.0f,
         {"{ 12 m } Size", "[ ] size", "[ ] Square", "Ctrl+click: a straight line from the last place brushed",
          "Paint lies on the map's 2 m grid", "{ ? } Land use", "Dots show the land use round the cursor",
          "--- Town buildings", "0, laid out along the roads from the land use (zoning.ini).",
          "[ Bake: make every building editable ]"}},
        {EditorTool::Select, 1.0f,
         {"Nothing selected: click anything placed.", "Drag a box on open ground to pick many",
          "(Shift: add to them; Shift+click: one in or out).", "Click the same spot again: the next thing under it",
          "(a town zone or field under a building, road or prop)."}},
        // A town zone's radius is the brush's; a station has no settings.
        {EditorTool::TownZone, 1.0f, {"{ 12 m } Radius", "[ ] size"}},
        {EditorTool::Station, 1.0f, {}},
        {EditorTool::Start, 1.0f, {"{ Start 1 } Start", "The map has 2 starts (2 to 8)"}},
        {EditorTool::SupplyCache, 1.0f,
         {"{ 10000 } [ - ] [ + ] Supplies", "[ 5k ] [ 10k ] [ 15k ] [ 25k ] [ 30k ] [ 50k ]"}},
        {EditorTool::Boundary, 1.0f,
         {"{ Fence } Kind", "{ 1.80 m } Height",
          "Follows the ground; the Select tool reshapes it like a lot area (drag a point, Ctrl+click the line adds "
          "one, Alt+click a point removes it).",
          "Drawing only: units pass through. (Chain link stops infantry.)", "--- Generated ones", "{ 60 m } Radius",
          "[ Bake them round the view centre ]"}},
        {EditorTool::Ambience, 1.0f, {"{ AmbienceStream } Sound", "{ 40 m } Radius (?)"}},
        {EditorTool::LotArea, 1.0f,
         {"{ Car park } Kind", "{ Hedge } Boundary",
          "Filled from its outline (bays, lawn or paving) with props; each side's boundary, the gate and the props "
          "are set in the inspector. Drawing only: nothing blocks units."}},
    };
    app->game.world = std::make_unique<MatchWorld>(rules());
    for (const Case& c : cases) {
        app->game.editor.tool = c.tool;
        // Set for each case, because the 0.5 of the Thicket case would otherwise stay for the
        // tools after it.
        app->game.editor.paintDensity = c.density;
        Lines lines = frameLines(&MapEditorApp::drawToolSettings);
        // Three lines are cut off below, so fewer than three would make the erase run past the
        // end. Exactly three is fine and leaves an empty list.
        ASSERT_GE(lines.size(), 3u);
        EXPECT_EQ(lines[1], toolEntry(c.tool).name);
        lines.erase(lines.begin(), lines.begin() + 3);
        EXPECT_EQ(lines, c.lines) << toolEntry(c.tool).name;
    }
}

TEST_F(PanelFrame, DrawnPointsBlock) {
    app->game.editor.tool = EditorTool::River;
    // Two points bring up the block at the end: the count and the three buttons, drawn after the
    // river's own settings and help.
    app->game.editor.drawPoints = {{1.0f, 1.0f}, {5.0f, 5.0f}};
    const std::vector<std::string> expected = {
        "Tool settings",
        "River",
        "Click points along its course; Enter, or the last point again, finishes: water running downhill from the "
        "higher end, in a channel shaped under it",
        "{ 14 m of water } Width",
        "{ 2.5 m in the middle } Depth",
        "{ 10 m back to the land } Banks",
        "[x] Waterfalls (?)",
        "Draw it along its course: the line is smoothed into a curve and the water runs down it from the higher end, "
        "whichever way you drew it, never uphill (it cuts through a rise; rapids where it falls fast), easing into "
        "the sea, a lake or another river at its end. A channel is shaped under it: the bed Depth below the water, "
        "banks sloping back up to the land, mud along the edge. Roads it crosses get bridges. Tanks can't cross deep "
        "water: the Ford brush makes a crossing. Boats need 1.5 m, ships 3 m. Ctrl+Z takes it away.",
        "2 points placed",
        "[ Finish (Enter) ] [ Undo point ] [ Cancel (Esc) ]",
    };
    EXPECT_EQ(frameLines(&MapEditorApp::drawToolSettings), expected);
}

TEST_F(PanelFrame, PaletteWithoutASearchHasGroupHeadersAndNoRoadTile) {
    // Each group starts on a fresh line under its header, and an odd count leaves the last button
    // alone, as with Lake, the eleventh in Ground. Keyed tools stay in their group's order and are
    // not sorted by their digit.
    const std::vector<std::string> expected = {
        "Tools",
        "{ Find a tool }",
        "### Ground ###",
        "[ 2  Raise / Lower ] [ 3  Smooth ]",
        "[ 4  Flatten ] [ Water ]",
        "[ Shore ] [ Ford ]",
        "[ Roughen ] [ Erode ]",
        "[ 7  River ] [ Ramp ]",
        "[ Lake ]",
        "### Paint ###",
        "[ 5  Woods ] [ Thicket ]",
        "[ Rock ] [ Track ]",
        "[ Mud ] [ Concrete ]",
        "[ Tarmac ] [ Land use ]",
        "[ Battle damage ] [ Unpaint ]",
        "### Build ###",
        "[ 6  Road ] [ Railway ]",
        "[ Farm ] [ Field ]",
        "[ Crop ] [ Lot area ]",
        "[ Boundary ] [ Harbour wall ]",
        "[ Land use area ] [ Power line ]",
        "### Place ###",
        "[ 1  Select ] [ Start ]",
        "[ Supply cache ] [ Building ]",
        "[ 9  Unit ] [ Unit group ]",
        "[ 8  Prop ] [ Scatter ]",
        "[ Town zone ] [ Town building ]",
        "[ Station ] [ 0  Measure ]",
        "[ Copy / paste ] [ Ambience ]",
    };
    // At the usual width of 360 the content holds two columns. At 700 it passes the 458 needed for
    // four, even after the window's padding.
    EXPECT_EQ(frameLines(&MapEditorApp::drawToolsPalette), expected);
    // Wide enough for four a line.
    const std::vector<std::string> wide = frameLines(&MapEditorApp::drawToolsPalette, 700.0f);
    // Title, search box and the Ground header come first, so the first row of buttons is the
    // fourth line.
    ASSERT_GE(wide.size(), 4u);
    EXPECT_EQ(wide[3], "[ 2  Raise / Lower ] [ 3  Smooth ] [ 4  Flatten ] [ Water ]");
}

// Clicks through the UI's own input: the item is found by moving the mouse over
// the window until the UI says it is hovered.
class PanelClicks : public PanelFrame {
protected:
    using Draw = void (MapEditorApp::*)();

    void frameWithMouse(Draw draw, ImVec2 at, bool down) {
        ImGuiIO& io = ImGui::GetIO();
        // The events are only queued here; the NewFrame inside frameLines takes them up, so they
        // have to be added before the window is drawn.
        io.AddMousePosEvent(at.x, at.y);
        io.AddMouseButtonEvent(ImGuiMouseButton_Left, down);
        // Each frame replaces the stored lines, so after a click they show the frame in which the
        // button was released.
        lines = frameLines(draw);
    }
    // False when no point of the window hovers the item.
    bool click(Draw draw, const char* window, const char* label) {
        // One frame is drawn first because the window, and with it the id used below, doesn't
        // exist until it has been drawn once.
        frameLines(draw);
        const ImGuiWindow* shown = ImGui::FindWindowByName(window);
        if (shown == nullptr) return false;
        // ImGui makes an item's id by hashing its label with the id of what holds it. Seeding with
        // the window's id finds items placed directly in the window; one drawn inside a pushed id
        // or a child window would have a different id, and the sweep would not find it.
        const ImGuiID id = ImHashStr(label, 0, shown->ID);
        // Steps smaller than the smallest button: 4 pixels down, 16 across.
        for (float y = 2.0f; y < 700.0f; y += 4.0f)
            for (float x = 2.0f; x < 360.0f; x += 16.0f) {
                // The first frame only hovers, with the button up. HoveredId belongs to the frame
                // just drawn, so it can be read straight afterwards.
                frameWithMouse(draw, ImVec2(x, y), false);
                if (GImGui->HoveredId != id) continue;
                // An ImGui button reacts when the mouse is released over it, so a click takes two
                // frames at the same point, one with the button down and one with it up.
                frameWithMouse(draw, ImVec2(x, y), true);
                frameWithMouse(draw, ImVec2(x, y), false);
                return true;
            }
        // Callers assert on this result, so a renamed or hidden button stops the test here instead
        // of failing later on some unchanged state.
        return false;
    }

    std::vector<std::string> lines;  // of the last frame
};

TEST_F(PanelClicks, AClosedHeaderStaysClosedWhileAnotherGroupsToolIsChosen) {
    const Draw palette = &MapEditorApp::drawToolsPalette;
    // The groups start open, so this first click closes Ground.
    ASSERT_TRUE(click(palette, "Tools", "Ground"));
    ASSERT_TRUE(click(palette, "Tools", "5  Woods"));
    EXPECT_EQ(app->game.editor.tool, EditorTool::Woods);
    ASSERT_GE(lines.size(), 4u);
    // With Ground closed, the Paint header follows it directly, with no button lines in between.
    // Choosing Woods, from another group, must not open it again.
    EXPECT_EQ(lines[2], "### Ground ###");
    EXPECT_EQ(lines[3], "### Paint ###");
    // The header opens in the same frame as the release, so the lines of that frame already show
    // the group's first row.
    ASSERT_TRUE(click(palette, "Tools", "Ground"));  // open again
    EXPECT_EQ(lines[3], "[ 2  Raise / Lower ] [ 3  Smooth ]");
    EXPECT_TRUE(noImGuiError());
}

TEST_F(PanelClicks, DrawnPointsButtons) {
    const Draw settings = &MapEditorApp::drawToolSettings;
    // A reference, so the checks below see what the clicks did to the application's own state.
    EditorState& editor = app->game.editor;
    editor.tool = EditorTool::Road;
    editor.drawPoints = {{1.0f, 1.0f}, {5.0f, 5.0f}, {9.0f, 1.0f}};
    // Undo takes away only the newest point: of the three, (9, 1) goes and (5, 5) becomes the
    // last. Cancel then drops the remaining two at once.
    ASSERT_TRUE(click(settings, "Tool settings", "Undo point"));
    ASSERT_EQ(editor.drawPoints.size(), 2u);
    EXPECT_EQ(editor.drawPoints.back(), glm::vec2(5.0f, 5.0f));
    ASSERT_TRUE(click(settings, "Tool settings", "Cancel (Esc)"));
    EXPECT_TRUE(editor.drawPoints.empty());
    EXPECT_TRUE(noImGuiError());
}

}  // namespace
}  // namespace bkn
