/*
 * Draws the editor's placing sections in ImGui frames and checks what their text says and what
 * clicks and typing change in the editor's state. A test fills a small Rules through the add
 * helpers, sets the tool and owner, then calls frame(), whose text shows() and lines() read.
 * Clicks go by ImGui id: a helper hashes the label with the id of the window holding it, so that
 * window must have been drawn first. The world and the tool lists point into the Rules, which has
 * to outlive them. Popups and active text fields stay open between frames until a click elsewhere
 * ends them.
 */
#include "editor/app/placement_settings.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>

#include "data/building_def.h"
#include "data/faction_def.h"
#include "data/model_def.h"
#include "data/railway_defs.h"
#include "data/rules.h"
#include "data/unit_def.h"
#include "editor/app/editor_app.h"
#include "editor/app/editor_layout.h"
#include "sim/components.h"
#include "ui_test_frame.h"

namespace bkn {
namespace {

// The placing tools' sections in a "Tool settings" window of their own, in the
// order the window's switch draws them; a small data set of the test's own.
class PlacementPanel : public UiFrameTest {
protected:
    // The world is built from the data, so the data comes first. Three starts is the setting the
    // owner tests count on: the combo then offers Start 1 to Start 3 and, as seat 7 is no start,
    // Hostile to all.
    void SetUp() override {
        UiFrameTest::SetUp();
        data = std::make_unique<Rules>();
        app->game.world = std::make_unique<MatchWorld>(*data);
        app->game.world->playerCount = 3;
    }
    // The data is a member and goes with the fixture, after this has run, so the world is gone
    // before the definitions it reads. A test may have dropped the world already; a second reset
    // does nothing.
    void TearDown() override {
        app->game.world.reset();  // it reads the data
        UiFrameTest::TearDown();
    }

    void draw() override {
        // Position and size apply to the next Begin, so they come before it. The window covers x 0
        // to windowWidth and y 0 to 700, which leaves the point used by clickAway outside it.
        ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
        ImGui::SetNextWindowSize(ImVec2(windowWidth, 700.0f));
        ImGui::Begin("Tool settings");
        // A negative width leaves that many pixels free at the right edge, here 90 for the labels.
        // The value goes on ImGui's item width stack and has to be popped before End.
        ImGui::PushItemWidth(-90.0f);
        switch (editor().tool) {
            case EditorTool::Building:
            case EditorTool::Unit:
                drawOwnerBlock(*app);
                drawPlacingList(*app);
                break;
            case EditorTool::RoadTile:
            case EditorTool::Prop: drawPlacingList(*app); break;
            case EditorTool::UnitGroup:
                drawOwnerBlock(*app);
                app->drawFormationSettings();
                break;
            case EditorTool::Scatter: drawScatterSettings(*app); break;
            default: break;
        }
        ImGui::PopItemWidth();
        ImGui::End();
    }

    EditorState& editor() { return app->game.editor; }

    // The list takes a pointer to the record in the data, not a copy. The order of the calls sets
    // the indices that chosenItem and groupTicked use: the first unit added is 0.
    const UnitDef* addUnit(const char* id, const char* name, float length = 4.0f, float width = 4.0f,
                           float radius = 2.0f) {
        UnitDef& unit = data->units.findOrAdd(id);
        unit.Name = name;
        unit.Length = length;
        unit.Width = width;
        unit.Radius = radius;
        editor().toolLists.units.push_back(&unit);
        return &unit;
    }
    // A civilian building goes into both lists: the one shown for nobody and the one shown for an
    // owner. With a civilian Hut and a military Barracks, nobody sees one row and an owner sees
    // two.
    void addBuilding(const char* id, const char* name, bool civilian) {
        BuildingDef& building = data->buildings.findOrAdd(id);
        building.Name = name;
        building.Civilian = civilian;
        if (civilian) editor().toolLists.civilianBuildings.push_back(&building);
        editor().toolLists.ownedStructures.push_back(&building);
    }
    // An empty name makes the list build its label from the id, and an empty theme makes it sort
    // the prop by its id.
    void addProp(const char* id, const char* name = "", const char* theme = "") {
        ModelDef& model = data->models.findOrAdd(id);
        model.name = name;
        model.theme = theme;
        editor().toolLists.props.push_back(&model);
    }
    // Prefabs have no tool list; the panel reads them from the data. In the prop list they are
    // numbered after the props, so with two props the first prefab is 2. The pieces are default
    // ones, there for their count.
    void addPrefab(const char* id, const char* name, size_t pieces) {
        PrefabDef& prefab = data->prefabs.findOrAdd(id);
        prefab.Name = name;
        prefab.pieces.resize(pieces);
    }
    // A start's look is an index into factionOrder, so the order of the calls decides which
    // faction a look means.
    void addFaction(const char* id, const char* name) {
        FactionDef& faction = data->factions.findOrAdd(id);
        faction.Name = name;
        data->factionOrder.push_back(&faction);
    }

    // The window's lines of the last frame, the title left out.
    std::vector<std::string> lines() const {
        std::vector<std::string> out;
        std::istringstream in(frameText);
        // Blank lines are dropped as well, so a comparison of the whole list does not depend on
        // the gaps between sections.
        for (std::string line; std::getline(in, line);)
            if (!line.empty() && line != "Tool settings") out.push_back(line);
        return out;
    }

    // ---- clicks on the settings window, its child regions and an open combo
    const ImGuiWindow* settingsWindow() const { return ImGui::FindWindowByName("Tool settings"); }
    // ImGui names a child window after its parent, a slash, its own label and an underscore with
    // its id in hex. Matching up to the underscore finds the child without knowing that id. Before
    // the child has first been drawn there is no such window and the result is null.
    const ImGuiWindow* childWindow(std::string_view name) const {
        const std::string prefix = "Tool settings/" + std::string(name) + "_";
        for (const ImGuiWindow* window : GImGui->Windows)
            if (std::string_view(window->Name).starts_with(prefix)) return window;
        return nullptr;
    }
    // A missing window gives false, so the test fails at its ASSERT instead of reading through a
    // null pointer.
    bool clickItem(const ImGuiWindow* window, ImGuiID item) {
        return window != nullptr && clickIn(window->Rect(), item);
    }
    // The frame drawn first makes sure that the window exists and that its layout follows the
    // state the test has just set. The label has to be the full one, with any part after ##,
    // because ImGui hashes that part too though it does not show it.
    bool clickSetting(const char* label) {
        frame();
        const ImGuiWindow* window = settingsWindow();
        return window != nullptr && clickItem(window, ImHashStr(label, 0, window->ID));
    }
    // A child region has an id of its own that seeds its items' ids, so a row of a list cannot be
    // found with the settings window's id as the seed.
    bool clickInChild(const char* child, const std::string& label) {
        frame();
        const ImGuiWindow* window = childWindow(child);
        return window != nullptr && clickItem(window, ImHashStr(label.c_str(), 0, window->ID));
    }
    // Opens the combo, then clicks the item of that label (pushed id: -1 none).
    bool chooseInCombo(const char* combo, const char* label, int pushedId = -1) {
        if (!clickSetting(combo)) return false;
        frame();
        frame();  // the popup takes its size
        // No popup on the stack means that the click did not open the combo.
        if (GImGui->OpenPopupStack.empty()) return false;
        const ImGuiWindow* popup = GImGui->OpenPopupStack.back().Window;
        // An item's id is the hash of its label seeded by what encloses it. For a row drawn under
        // PushID(int) the bytes of that number are hashed in between, so the order here has to be
        // window, number, label.
        ImGuiID seed = popup->ID;
        if (pushedId >= 0) seed = ImHashData(&pushedId, sizeof(pushedId), seed);
        const bool clicked = clickItem(popup, ImHashStr(label, 0, seed));
        // The panel is drawn once more with the choice made before the caller reads its text.
        frame();
        return clicked;
    }
    // The characters wait in ImGui's queue for the next frame and go to the field that is active
    // then, so the field has to be clicked first.
    void typeText(const char* text) {
        ImGui::GetIO().AddInputCharactersUTF8(text);
        frame();
    }
    // A click where nothing is, so that an active text field lets go.
    void clickAway() {
        // Press and release need a frame each, since ImGui finds a click by comparing the button
        // between frames.
        frame(ImVec2(1000.0f, 710.0f), true);
        frame(ImVec2(1000.0f, 710.0f), false);
    }

    std::unique_ptr<Rules> data;
    float                  windowWidth = 360.0f;
};

// ---- owner block

TEST_F(PlacementPanel, OwnerSignChangeStartsTheBuildingListAgain) {
    addBuilding("Hut", "Hut", true);
    addBuilding("Barracks", "Barracks", false);
    editor().tool = EditorTool::Building;
    struct Step {
        const char* choice;
        size_t      chosenBefore;
        int32_t     owner;
        size_t      chosenAfter;
    };
    // The row starts again when the owner passes between nobody and a seat, because the two lists
    // differ. From -1 to 0, row 3 becomes 0; from 0 to 2 and from 2 to 7, row 1 stays; from 7 to
    // -1, row 2 becomes 0.
    const Step steps[] = {
        {"Start 1", 3, 0, 0},            // from nobody: another list
        {"Start 3", 1, 2, 1},            // another start: the same list
        {"Hostile to all", 1, 7, 1},
        {"Nobody (civilian)", 2, -1, 0},
        {"Hostile to all", 4, 7, 0},
    };
    editor().chosenOwner = -1;
    for (const Step& step : steps) {
        // The row is set afresh for each step, but the owner is the one the step before left, so
        // the order of the table matters.
        editor().chosenItem = step.chosenBefore;
        ASSERT_TRUE(chooseInCombo("Owner", step.choice)) << step.choice;
        EXPECT_EQ(editor().chosenOwner, step.owner) << step.choice;
        EXPECT_EQ(editor().chosenItem, step.chosenAfter) << step.choice;
    }
    EXPECT_TRUE(noImGuiError());
}

// Units are treated differently from buildings on the way to nobody: from owner 1 to -1, row 1
// stays chosen. On the way back, from -1 to 1, the list starts again at row 0.
TEST_F(PlacementPanel, NobodyKeepsTheUnitList) {
    addUnit("Tank", "Tank");
    addUnit("Jeep", "Jeep");
    editor().tool = EditorTool::Unit;
    editor().chosenOwner = 1;
    editor().chosenItem = 1;
    ASSERT_TRUE(chooseInCombo("Owner", "Nobody (scenery)"));
    EXPECT_EQ(editor().chosenOwner, -1);
    EXPECT_EQ(editor().chosenItem, 1u);
    ASSERT_TRUE(chooseInCombo("Owner", "Start 2"));
    EXPECT_EQ(editor().chosenOwner, 1);
    EXPECT_EQ(editor().chosenItem, 0u);
}

TEST_F(PlacementPanel, OwnerPreviewAndItems) {
    struct Case {
        EditorTool  tool;
        int32_t     starts;
        int32_t     owner;
        const char* preview;
        bool        hostileOffered;
    };
    // Owner -4 stands for any negative owner: it reads as nobody, just as -1 does. Seat 7 reads as
    // hostile with three starts, and the hostile entry is gone once that seat is a start.
    const Case cases[] = {
        {EditorTool::Building, 3, -1, "Nobody (civilian)", true},
        {EditorTool::Unit, 3, -1, "Nobody (scenery)", true},
        {EditorTool::UnitGroup, 3, -4, "Nobody (scenery)", true},
        {EditorTool::Unit, 3, 7, "Hostile to all", true},
        {EditorTool::Unit, 3, 1, "Start 2", true},
        // With eight starts seat 7 is the eighth start.
        {EditorTool::Unit, 8, 7, "Start 8", false},
        {EditorTool::Building, 8, 7, "Start 8", false},
    };
    for (const Case& c : cases) {
        app->game.world->playerCount = c.starts;
        editor().tool = c.tool;
        editor().chosenOwner = c.owner;
        frame();
        EXPECT_TRUE(shows(std::string("{ ") + c.preview + " } Owner")) << c.preview << ": " << frameText;
        ASSERT_TRUE(clickSetting("Owner"));
        frame();
        EXPECT_TRUE(shows("Start " + std::to_string(c.starts))) << frameText;
        EXPECT_FALSE(shows("Start " + std::to_string(c.starts + 1))) << frameText;
        // The line break in front keeps the closed combo out of the match: its preview reads "{
        // Hostile to all }", with a brace and a blank before the words.
        EXPECT_EQ(shows("\nHostile to all"), c.hostileOffered) << c.starts << ": " << frameText;
        // Closes the combo's popup, so the next case finds it shut and its click opens it again.
        clickAway();
    }
    EXPECT_TRUE(noImGuiError());
}

TEST_F(PlacementPanel, OwnerBlockOfASide) {
    addFaction("West", "Western");
    addFaction("East", "Eastern");
    struct Case {
        EditorTool               tool;
        int32_t                  owner;
        std::vector<std::string> lines;  // of the owner block
    };
    const Case cases[] = {
        {EditorTool::Building, 0,
         {"{ Start 1 } Owner", "{ Western } Drawn as", "{ 90 deg } Facing", "[ ] Needs no power", "{ none } Tag"}},
        {EditorTool::Unit, 1,
         {"{ Start 2 } Owner", "{ Eastern } Drawn as", "{ 90 deg } Facing", "[ ] Immobile", "[ ] Ignore water depth",
          "{ none } Tag"}},
        {EditorTool::Unit, -1, {"{ Nobody (scenery) } Owner"}},
    };
    // The heading is kept in radians and shown in degrees: half of pi gives the 90 deg in the
    // lines above.
    editor().placeHeading = 1.5707964f;
    for (const Case& c : cases) {
        editor().tool = c.tool;
        editor().chosenOwner = c.owner;
        frame();
        const std::vector<std::string> shown = lines();
        // Stops the test before the range below could run past the end. The block is compared as
        // the first lines of the window, because the placing list is drawn under it.
        ASSERT_GE(shown.size(), c.lines.size());
        EXPECT_EQ(std::vector<std::string>(shown.begin(), shown.begin() + static_cast<long>(c.lines.size())), c.lines);
    }
}

TEST_F(PlacementPanel, DrawnAsSetsTheStartsLook) {
    addFaction("West", "Western");
    addFaction("East", "Eastern");
    addFaction("North", "Northern");
    editor().tool = EditorTool::Unit;
    editor().chosenOwner = 2;
    editor().startLooks[2] = -2;  // taken round the three factions: the second
    frame();
    // The look wraps round the number of factions: -2 + 3 = 1, and index 1 is East.
    EXPECT_TRUE(shows("{ Eastern } Drawn as")) << frameText;
    // Each faction's row is drawn under its index as a pushed id, so Northern, added third, needs
    // the 2. The choice is stored as that index, without any wrapping.
    ASSERT_TRUE(chooseInCombo("Drawn as", "Northern", 2));
    EXPECT_EQ(editor().startLooks[2], 2);
    EXPECT_EQ(editor().startLooks[3], 1);  // the other starts keep theirs
}

TEST_F(PlacementPanel, TagStaysOneWord) {
    editor().tool = EditorTool::Building;
    editor().chosenOwner = 0;
    ASSERT_TRUE(clickSetting("Tag"));
    // The blank is taken out while the field is still being edited. The next text needs no new
    // click, because the field stays active, and it loses its blank, #, comma and semicolon:
    // "Garrison2" is what gets added.
    typeText("Dead HQ");
    EXPECT_EQ(editor().placeTag, "DeadHQ");
    typeText(" #Garrison,2;");
    EXPECT_EQ(editor().placeTag, "DeadHQGarrison2");
    // Letting go of the field must not bring back the text as it was typed.
    clickAway();
    frame();
    EXPECT_EQ(editor().placeTag, "DeadHQGarrison2");
    EXPECT_TRUE(shows("{ DeadHQGarrison2 } Tag")) << frameText;
}

// ---- lists

TEST_F(PlacementPanel, PropListPrefabsFirstThenThemeByTheme) {
    addProp("CivBench");                     // street furniture
    addProp("OakTree", "Oak");               // nature
    addProp("CivCarSmall");                  // vehicles
    addProp("RockLarge");                    // nature
    addProp("CivSwingSet", "", "Parks");     // parks by its theme text
    addPrefab("Runway", "Runway", 5);  // no S in its label or its id
    addPrefab("Yard", "Goods yard", 2);
    editor().tool = EditorTool::Prop;
    frame();
    // A label made from an id loses a leading "Civ" and gets a blank between its words:
    // CivCarSmall reads "Car Small". A name replaces it, as "Oak" does for OakTree. The themes
    // come in an order of their own, not that of the calls: Vehicles stands after Street
    // furniture. Within Nature, the oak and the rock keep the order they were added in.
    const std::vector<std::string> expected = {
        "{ All themes }", "{ Filter }", "--- Prefabs",  "[Prefab] Runway", "[Prefab] Goods yard",
        "--- Nature",     "Oak",        "Rock Large",   "--- Street furniture",  "Bench",
        "--- Vehicles",   "Car Small",  "--- Parks",    "Swing Set",       "Facing 0 deg  (Space turns)",
    };
    EXPECT_EQ(lines(), expected);

    // Themes filter the props only; the filter box both.
    app->propThemeMask = (1u << 0) | (1u << 5);
    // Bit 0 is Nature and bit 5 Vehicles, so the bench and the swing set go while both prefabs
    // stay.
    frame();
    EXPECT_TRUE(shows("[Prefab] Goods yard"));
    EXPECT_TRUE(shows("Oak"));
    EXPECT_TRUE(shows("Car Small"));
    EXPECT_FALSE(shows("Bench"));
    EXPECT_FALSE(shows("Swing Set"));
    app->listFilter = "S";
    // The filter works on top of the themes and ignores case: "S" finds the small s in "Goods
    // yard". The oak and the rock have no s in their label or id, so they go although their theme
    // is still on.
    frame();
    EXPECT_TRUE(shows("Car Small"));
    EXPECT_TRUE(shows("[Prefab] Goods yard"));
    EXPECT_FALSE(shows("[Prefab] Runway"));
    EXPECT_FALSE(shows("Oak"));
    EXPECT_FALSE(shows("Rock Large"));
    EXPECT_TRUE(noImGuiError());
}

TEST_F(PlacementPanel, BuildingLabelsFollowTheOwner) {
    addBuilding("Hut", "Hut", true);
    addBuilding("Barracks", "Barracks", false);
    editor().tool = EditorTool::Building;
    editor().chosenOwner = -1;
    frame();
    // With a line break on both sides the whole line has to be "Hut", so "Hut (civilian)" would
    // not pass.
    EXPECT_TRUE(shows("\nHut\n")) << frameText;
    EXPECT_FALSE(shows("Barracks"));
    editor().chosenOwner = 0;
    frame();
    EXPECT_TRUE(shows("\nBarracks\n")) << frameText;
    EXPECT_TRUE(shows("\nHut (civilian)\n"));
}

TEST_F(PlacementPanel, AClickChoosesAndRemembersTheRecentNineNewestFirst) {
    const char* ids[] = {"PropA", "PropB", "PropC", "PropD", "PropE", "PropF", "PropG", "PropH", "PropI", "PropJ"};
    for (const char* id : ids) addProp(id);
    editor().tool = EditorTool::Prop;
    for (size_t i = 0; i < 10; ++i) {
        // The row's label is the id with a blank put in at position 4, and its index follows the
        // ##: PropA becomes "Prop A##0".
        ASSERT_TRUE(clickInChild("palette", std::string(ids[i]).insert(4, " ") + "##" + std::to_string(i))) << i;
        EXPECT_EQ(editor().chosenItem, i);
    }
    // The tenth drops the first.
    EXPECT_EQ(app->recentProps, (std::vector<size_t>{9, 8, 7, 6, 5, 4, 3, 2, 1}));
    frame();
    // The buttons stand three to a row at this window's width, and J, chosen last, comes first.
    EXPECT_TRUE(shows("Recent\n[ Prop J ] [ Prop I ] [ Prop H ]\n[ Prop G ] [ Prop F ] [ Prop E ]\n")) << frameText;

    // Chosen again: to the front, no longer.
    ASSERT_TRUE(clickInChild("palette", "Prop E##4"));
    // PropE is index 4. It moves from sixth place to the front and the entries before it shift
    // back by one, so the list still holds nine.
    EXPECT_EQ(app->recentProps, (std::vector<size_t>{4, 9, 8, 7, 6, 5, 3, 2, 1}));
    // A recent button chooses without reordering.
    ASSERT_TRUE(clickSetting("Prop B##r1"));
    // The number after ##r is the item's index in the list, not its place among the recent ones:
    // PropB is r1 although it stands last.
    EXPECT_EQ(editor().chosenItem, 1u);
    EXPECT_EQ(app->recentProps, (std::vector<size_t>{4, 9, 8, 7, 6, 5, 3, 2, 1}));
    EXPECT_TRUE(noImGuiError());
}

TEST_F(PlacementPanel, RecentEntriesPastTheListsDisappear) {
    addProp("Barrel");
    addProp("Crate");
    addPrefab("Yard", "Goods yard", 2);
    addPrefab("Strip", "Runway", 5);
    editor().tool = EditorTool::Prop;
    // Two props and two prefabs make the indices 0 to 3. So 7 and 4 have to go, and 3, 0 and 2
    // keep their order.
    app->recentProps = {3, 7, 0, 2, 4};
    frame();
    EXPECT_EQ(app->recentProps, (std::vector<size_t>{3, 0, 2}));
    EXPECT_TRUE(shows("[ Runway ] [ Barrel ] [ Goods yard ]")) << frameText;

    // A reload without the runway: its index now lies past the lists.
    data->prefabs.beginLoad();
    // With the one prefab added again, the indices end at 2: the goods yard keeps its place and
    // entry 3 is dropped.
    data->prefabs.findOrAdd("Yard");
    frame();
    EXPECT_EQ(app->recentProps, (std::vector<size_t>{0, 2}));
    EXPECT_FALSE(shows("Runway"));

    // Without props or prefabs there is no Recent row.
    editor().toolLists.props.clear();
    data->prefabs.beginLoad();
    // Nothing is added after this beginLoad, so the prefabs count as none and no recent index can
    // be kept.
    frame();
    EXPECT_TRUE(app->recentProps.empty());
    EXPECT_FALSE(shows("Recent"));
}

TEST_F(PlacementPanel, OneFilterForEveryPlacingList) {
    addUnit("T72", "Tank T72");
    addUnit("Jeep", "Jeep");
    addBuilding("TankWorks", "Tank works", false);
    addBuilding("Barracks", "Barracks", false);
    addProp("TankWreck");
    addProp("OakTree");
    editor().tool = EditorTool::Unit;
    // An owner is needed for the building case: neither building is civilian, so the list for
    // nobody would be empty.
    editor().chosenOwner = 0;
    ASSERT_TRUE(clickSetting("##find"));
    // Capitals on purpose: the lists have "Tank", so the match has to ignore case.
    typeText("TANK");
    clickAway();
    EXPECT_EQ(app->listFilter, "TANK");
    struct Case {
        EditorTool  tool;
        const char* shown;
        const char* hidden;
    };
    // The text is typed once, under the Unit tool. The other tools read the same listFilter, so
    // changing the tool is enough to see it at work in each list and in each Filter box.
    const Case cases[] = {
        {EditorTool::Unit, "Tank T72", "Jeep"},       {EditorTool::Building, "Tank works", "Barracks"},
        {EditorTool::Prop, "Tank Wreck", "Oak Tree"}, {EditorTool::Scatter, "Tank Wreck", "Oak Tree"},
        {EditorTool::UnitGroup, "Tank T72", "Jeep"},
    };
    for (const Case& c : cases) {
        editor().tool = c.tool;
        frame();
        EXPECT_TRUE(shows(c.shown)) << c.shown << ": " << frameText;
        EXPECT_FALSE(shows(c.hidden)) << c.hidden;
        EXPECT_TRUE(shows("{ TANK }")) << frameText;
    }
}

// The filter finds a row by its data id as well as by its label: "t72" finds
// the T-72B, whose label has a hyphen, and "t-7" finds it by the label.
TEST_F(PlacementPanel, FilterFindsTheIdOrTheLabel) {
    addUnit("T72B", "T-72B");
    addUnit("BTR80", "BTR-80");
    addBuilding("HQ", "Headquarters", false);
    addBuilding("Depot", "Supply depot", false);
    addProp("StoneWallEnd");
    addProp("OakTree");
    editor().chosenOwner = 0;
    struct Case {
        const char* filter;
        EditorTool  tool;
        const char* shown;
        const char* hidden;
    };
    // "hq" is in the id HQ but not in "Headquarters", and "wallend" is in StoneWallEnd but not in
    // "Stone Wall End", so these rows can be found by the id alone. For the group the "[ ] " is
    // part of the text looked for, because the line about the chosen unit may name a unit that the
    // filter hides.
    const Case cases[] = {
        {"t72", EditorTool::Unit, "T-72B", "BTR-80"},          {"t-7", EditorTool::Unit, "T-72B", "BTR-80"},
        {"btr80", EditorTool::UnitGroup, "[ ] BTR-80", "[ ] T-72B"},    {"hq", EditorTool::Building, "Headquarters", "depot"},
        {"wallend", EditorTool::Prop, "Stone Wall End", "Oak"}, {"wallend", EditorTool::Scatter, "Stone Wall End", "Oak"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        app->listFilter = c.filter;
        editor().tool = c.tool;
        frame();
        EXPECT_TRUE(shows(c.shown)) << frameText;
        EXPECT_FALSE(shows(c.hidden)) << frameText;
    }
}

// ---- Scatter

TEST_F(PlacementPanel, ScatterTickButtonsGoByTheId) {
    addProp("OakTree");
    addProp("Boulder", "Big tree");   // a tree only by its label
    addProp("HazelBush");
    addProp("FernPatch");
    addProp("StoneWallEnd");
    addProp("PineTREE");
    editor().tool = EditorTool::Scatter;
    struct Case {
        const char*       button;
        std::vector<bool> ticked;
        const char*       count;
    };
    // A button replaces the ticks instead of adding to them: after Bushes the two trees are no
    // longer ticked. PineTREE shows that case is ignored, FernPatch counts as a bush, and Boulder
    // and StoneWallEnd count as rocks.
    const Case cases[] = {
        {"Trees", {true, false, false, false, false, true}, "2 ticked"},
        {"Bushes", {false, false, true, true, false, false}, "2 ticked"},
        {"Rocks", {false, true, false, false, true, false}, "2 ticked"},
        {"None", {false, false, false, false, false, false}, "0 ticked"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(clickSetting(c.button)) << c.button;
        EXPECT_EQ(editor().scatterTicked, c.ticked) << c.button;
        // The ticks change in the frame of the click, but the count is read from the text, so it
        // takes a frame drawn afterwards.
        frame();
        EXPECT_TRUE(shows(c.count)) << c.button;
    }
}

TEST_F(PlacementPanel, ScatterListFollowsFilterAndThemes) {
    addProp("OakTree");
    addProp("CivBench");
    addProp("CivLampPost");
    editor().tool = EditorTool::Scatter;
    // Ticks left from a longer list: drawing cuts them to the three props, and the two set ones at
    // the end are lost with the rest.
    editor().scatterTicked = {false, false, false, true, true};  // longer than the list
    frame();
    ASSERT_EQ(editor().scatterTicked.size(), 3u);
    EXPECT_TRUE(shows("[ ] Oak Tree\n[ ] Bench\n[ ] Lamp Post")) << frameText;
    // Bit 3 has to let the lamp post through, and "la" then hides the bench, whose label and id do
    // not have it.
    app->scatterThemeMask = 1u << 3;
    app->listFilter = "la";
    frame();
    EXPECT_FALSE(shows("Oak Tree"));
    EXPECT_FALSE(shows("Bench"));
    EXPECT_TRUE(shows("[ ] Lamp Post"));
    // The number after ##s is the index in the whole prop list. The lamp post is the one row on
    // show, yet its tick has to land on entry 2.
    ASSERT_TRUE(clickInChild("scatter", "Lamp Post##s2"));
    EXPECT_EQ(editor().scatterTicked, (std::vector<bool>{false, false, true}));
}

// ---- Unit group

TEST_F(PlacementPanel, FitSpacing) {
    struct Case {
        std::vector<std::vector<float>> units;  // length, width, radius
        std::vector<bool>               ticked;
        size_t                          chosen;
        float                           spacing;
    };
    // The results follow from the larger of the length and twice the radius, plus a gap that
    // depends on size: 2.9 gives 2.9 + 1.5 = 4.4, while 3.0 gives 3.0 + 3.0 = 6.0. With several
    // ticked the largest result counts: the third unit has 2 * 3.0 + 3.0 = 9.0, and the unticked 8
    // m unit is left out although it is the chosen one. In the last case 3 counted round two units
    // is 1, so 8.0 + 3.0 = 11.0.
    const Case cases[] = {
        {{{1.0f, 0.8f, 0.6f}}, {true}, 0, 2.7f},                      // twice the radius, plus 1.5
        {{{8.0f, 3.0f, 2.0f}}, {true}, 0, 11.0f},
        {{}, {}, 0, 2.0f},                                            // no type at all
        {{{0.3f, 0.3f, 0.1f}}, {true}, 0, 2.0f},                      // never under 2
        {{{2.9f, 1.0f, 1.0f}}, {true}, 0, 4.4f},
        {{{3.0f, 1.0f, 1.0f}}, {true}, 0, 6.0f},
        {{{1.0f, 1.0f, 0.5f}, {8.0f, 3.0f, 2.0f}, {4.0f, 4.0f, 3.0f}}, {true, false, true}, 1, 9.0f},
        // None ticked: the chosen one, counted round the list.
        {{{1.0f, 1.0f, 0.5f}, {8.0f, 3.0f, 2.0f}}, {false, false}, 3, 11.0f},
    };
    editor().tool = EditorTool::UnitGroup;
    int number = 0;
    for (const Case& c : cases) {
        editor().toolLists.units.clear();
        for (const std::vector<float>& u : c.units) {
            // The number runs on through all cases, so each unit gets a new id and a new record;
            // clearing the list above leaves the old records in the data.
            const std::string id = "Unit" + std::to_string(number++);
            addUnit(id.c_str(), id.c_str(), u[0], u[1], u[2]);
        }
        editor().groupTicked = c.ticked;
        editor().chosenItem = c.chosen;
        // No case expects 30, so a button that did nothing would be noticed.
        editor().groupSpacing = 30.0f;
        ASSERT_TRUE(clickSetting("Fit spacing"));
        EXPECT_FLOAT_EQ(editor().groupSpacing, c.spacing) << number;
    }
}

TEST_F(PlacementPanel, GroupTicksAndTheChosenUnit) {
    addUnit("Tank", "Tank");
    addUnit("Jeep", "Jeep");
    addUnit("Rifles", "Rifles");
    editor().tool = EditorTool::UnitGroup;
    // Past the end of three units: counted round the list, 4 becomes 1, which is the Jeep.
    editor().chosenItem = 4;
    frame();
    EXPECT_EQ(editor().groupTicked.size(), 3u);
    EXPECT_TRUE(shows("none ticked: Jeep")) << frameText;
    EXPECT_TRUE(shows("{ 0 deg } Facing")) << frameText;  // no owner: the facing comes here
    // Each row has two things to click: the tick box, ##g with the index, and the name, ##u with
    // the index. The first changes groupTicked and the second chosenItem.
    ASSERT_TRUE(clickInChild("groupUnits", "##g2"));
    ASSERT_TRUE(clickInChild("groupUnits", "##g0"));
    EXPECT_EQ(editor().groupTicked, (std::vector<bool>{true, false, true}));
    frame();
    EXPECT_TRUE(shows("2 ticked")) << frameText;
    ASSERT_TRUE(clickInChild("groupUnits", "Rifles##u2"));
    EXPECT_EQ(editor().chosenItem, 2u);
    ASSERT_TRUE(clickSetting("Untick all"));
    EXPECT_EQ(editor().groupTicked, (std::vector<bool>{false, false, false}));
}

TEST_F(PlacementPanel, PickedUnitsCountedAndUnpicked) {
    addUnit("Tank", "Tank");
    editor().tool = EditorTool::UnitGroup;
    Registry& registry = app->game.world->registry;
    const Entity fixed = registry.create();
    registry.emplace<Immobile>(fixed);
    const Entity moving = registry.create();
    // An entity that no longer exists while the pick still holds its handle: three handles have to
    // count as two units.
    const Entity gone = registry.create();
    registry.destroy(gone);
    editor().groupPicked = {fixed, moving, gone};
    frame();
    EXPECT_TRUE(shows("2 units picked, 1 immobile")) << frameText;
    EXPECT_TRUE(shows("[ Tag them ] [ Delete (Del) ] [ Unpick (Esc) ]")) << frameText;
    // The line about turning gives way to the picked units' buttons and returns once the pick is
    // empty.
    EXPECT_FALSE(shows("Facing 0 deg  (Space turns)"));
    ASSERT_TRUE(clickSetting("Unpick (Esc)"));
    EXPECT_TRUE(editor().groupPicked.empty());
    frame();
    EXPECT_TRUE(shows("Facing 0 deg  (Space turns)"));
    EXPECT_TRUE(noImGuiError());
}

// Needs Game::changePickedUnits, which is still empty here.
TEST_F(PlacementPanel, TagThemWithAnEmptyTagTakesTheTagsOff) {
    addUnit("Tank", "Tank");
    editor().tool = EditorTool::UnitGroup;
    MatchWorld& world = *app->game.world;
    world.tagNames = {"Garrison"};
    std::vector<Entity> units;
    for (int i = 0; i < 2; ++i) {
        const Entity unit = world.registry.create();
        world.registry.emplace<Transform>(unit);
        world.registry.emplace<Unit>(unit);
        // The tag is an index into the world's tagNames: 0 means Garrison here, and -1 means no
        // tag.
        world.registry.emplace<FromMap>(unit, FromMap{.tag = 0});
        units.push_back(unit);
    }
    editor().groupPicked = units;
    editor().placeTag.clear();
    ASSERT_TRUE(clickSetting("Tag them"));
    for (const Entity unit : units) EXPECT_EQ(world.registry.get<FromMap>(unit).tag, -1);
    editor().groupPicked = units;
    editor().placeTag = "Dead HQ";  // as typed before the field took the blank out
    ASSERT_TRUE(clickSetting("Tag them"));
    ASSERT_EQ(world.tagNames.size(), 2u);
    EXPECT_EQ(world.tagNames[1], "DeadHQ");
}

TEST_F(PlacementPanel, SectionsFitTheToolSettingsColumn) {
    // The width comes from the editor's own dock layout for a window of 1280 x 720 with 19 px
    // taken at the top, so the test follows the column if the layout changes.
    windowWidth =
        editorDockLayout({0.0f, 19.0f, 1280.0f, 701.0f}).panels[static_cast<int>(EditorPanel::ToolSettings)].width;
    addFaction("West", "Western");
    addUnit("Tank", "Tank");
    addBuilding("Hut", "Hut", true);
    addProp("OakTree");
    app->recentProps = {0};
    const EditorTool tools[] = {EditorTool::Building, EditorTool::RoadTile, EditorTool::Prop,
                                EditorTool::Unit,     EditorTool::UnitGroup, EditorTool::Scatter};
    for (const bool picked : {false, true}) {
        editor().groupPicked.clear();
        // A bare entity is enough to make the pick non-empty, which brings the picked units'
        // buttons into the Unit group section.
        if (picked) editor().groupPicked.push_back(app->game.world->registry.create());
        for (const EditorTool tool : tools)
            for (const int32_t owner : {-1, 0}) {
                editor().tool = tool;
                editor().chosenOwner = owner;
                frame();
                const ImGuiWindow* window = settingsWindow();
                ASSERT_NE(window, nullptr);
                // CursorMaxPos is the farthest point the window's items reached in the frame just
                // drawn, and WorkRect ends where its content should. Half a pixel is left for
                // rounding.
                EXPECT_LE(window->DC.CursorMaxPos.x, window->WorkRect.Max.x + 0.5f)
                    << static_cast<int>(tool) << " / " << owner << " / " << picked;
            }
    }
}

TEST_F(PlacementPanel, EveryPlacingSectionDrawsWithoutAnImGuiError) {
    const EditorTool tools[] = {EditorTool::Building, EditorTool::RoadTile, EditorTool::Prop,
                                EditorTool::Unit,     EditorTool::UnitGroup, EditorTool::Scatter};
    // The round with the world has to come first, because the reset drops it for the rest of the
    // test. The second round covers the sections drawn with no world at all.
    for (const bool withWorld : {true, false}) {
        if (!withWorld) app->game.world.reset();
        for (const EditorTool tool : tools)
            for (const int32_t owner : {-1, 0, 7, 12}) {
                // Besides nobody and the first start, the owners include 7, the hostile seat, and
                // 12, which is neither a start nor that seat.
                editor().tool = tool;
                editor().chosenOwner = owner;
                frame();
                EXPECT_TRUE(noImGuiError()) << static_cast<int>(tool);
            }
    }
}

}  // namespace
}  // namespace bkn
