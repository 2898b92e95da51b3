/*
 * Checks the editor's tool table, the small helpers that read it or keep the editor state
 * consistent, the values of a fresh state, and the sorting of game data into placing lists. Tools
 * appear mainly as plain numbers cast to EditorTool, so the numbering itself is under test: moving
 * a tool within the enum breaks several case tables at once. Each table row holds an input beside
 * its expected result. The tests share nothing, since each one builds the EditorState or Rules it
 * needs.
 */
#include "editor/tools/tools_table.h"

#include "data/building_def.h"
#include "data/model_def.h"
#include "data/rules.h"
#include "data/unit_def.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace bkn {
namespace {

int32_t idOf(EditorTool tool) { return static_cast<int32_t>(tool); }

// Having 46 rows, 46 distinct ids, a lowest id of 0 and a highest of 45 together leave no room for
// a gap or a duplicate. A new tool must raise both counts and the last id.
TEST(ToolsTable, HoldsEachIdOnceInFourGroups) {
    ASSERT_EQ(kToolTable.size(), 46u);
    std::set<int32_t> ids;
    for (const ToolEntry& entry : kToolTable) {
        ids.insert(idOf(entry.id));
        const std::string group = entry.group;
        EXPECT_TRUE(group == "Ground" || group == "Paint" || group == "Build" || group == "Place") << entry.name;
        EXPECT_FALSE(std::string(entry.help).empty()) << entry.name;
    }
    ASSERT_EQ(ids.size(), 46u);
    EXPECT_EQ(*ids.begin(), 0);
    EXPECT_EQ(*ids.rbegin(), 45);
}

// The order is that of the rows, not of the ids: Ramp has id 42 yet stands in Ground before Lake.
// The four lists hold 11, 10, 10 and 15 names, which add up to the 46 rows, so a tool moved to
// another group fails in two of them.
TEST(ToolsTable, ListsEachGroupInTableOrder) {
    struct Case {
        const char*              group;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"Ground",
         {"Raise / Lower", "Smooth", "Flatten", "Water", "Shore", "Ford", "Roughen", "Erode", "River", "Ramp",
          "Lake"}},
        {"Paint",
         {"Woods", "Thicket", "Rock", "Track", "Mud", "Concrete", "Tarmac", "Land use", "Battle damage",
          "Unpaint"}},
        {"Build",
         {"Road", "Railway", "Farm", "Field", "Crop", "Lot area", "Boundary", "Harbour wall", "Land use area",
          "Power line"}},
        {"Place",
         {"Select", "Start", "Supply cache", "Building", "Unit", "Unit group", "Road tile", "Prop", "Scatter",
          "Town zone", "Town building", "Station", "Measure", "Copy / paste", "Ambience"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> names;
        for (const ToolEntry& entry : kToolTable)
            if (std::string(entry.group) == c.group) names.emplace_back(entry.name);
        EXPECT_EQ(names, c.names) << c.group;
    }
}

// Ids 46 and -1 lie just past either end of the table. Both must give the first row, Raise /
// Lower, rather than Select, which is only the tool a fresh state starts with.
TEST(ToolsTable, LookupFindsTheRowOrFallsBackToTheFirst) {
    struct Case {
        int32_t     id;
        const char* name;
        const char* help;
    };
    const Case cases[] = {
        {27, "Road tile", "LMB lays a 12 m road tile, Space turns it, Shift+LMB removes one"},
        {23, "Select", "Click to pick anything placed, drag to move it"},
        {44, "Copy / paste",
         "Drag a box to copy the ground there and everything on it; click to paste it (Space turns it). Save it "
         "as a stamp to use in any map"},
        {17, "Unpaint", "LMB clears every kind of paint"},
        {46, "Raise / Lower", "LMB raises or lowers the ground (pick which below); Shift+LMB does the other"},
        {-1, "Raise / Lower", "LMB raises or lowers the ground (pick which below); Shift+LMB does the other"},
    };
    for (const Case& c : cases) {
        const ToolEntry& entry = toolEntry(static_cast<EditorTool>(c.id));
        EXPECT_EQ(std::string(entry.name), c.name) << c.id;
        EXPECT_EQ(std::string(entry.help), c.help) << c.id;
    }
}

TEST(ToolsTable, NumberKeysChooseTheirTools) {
    struct Case {
        char    key;
        bool    found;
        int32_t tool;
    };
    const Case cases[] = {
        {'1', true, 23}, {'2', true, 0},  {'3', true, 1},  {'4', true, 2},  {'5', true, 8},  {'6', true, 18},
        {'7', true, 39}, {'8', true, 28}, {'9', true, 35}, {'0', true, 41}, {'a', false, 5}, {'[', false, 5},
    };
    for (const Case& c : cases) {
        // Ford is id 5, which no number key in the table chooses. A key that is not found must
        // leave the tool untouched, so 'a' and '[' return false and the 5 is still there.
        EditorTool tool = EditorTool::Ford;
        EXPECT_EQ(toolForNumberKey(c.key, tool), c.found) << c.key;
        EXPECT_EQ(idOf(tool), c.tool) << c.key;
    }
}

// The smallest drawing id is 18 and the brushes end at 17, so no tool is both. Some are neither,
// such as Select at 23. Ramp, 42, draws points although it is listed with the Ground tools.
TEST(ToolsTable, BrushesAreTheFirstEighteenAndDrawingToolsKeepTheirPoints) {
    const std::set<int32_t> drawing = {18, 19, 20, 21, 32, 33, 34, 36, 39, 40, 42};
    for (int32_t id = 0; id < 46; ++id) {
        EXPECT_EQ(isBrushTool(static_cast<EditorTool>(id)), id <= 17) << id;
        EXPECT_EQ(isDrawingTool(static_cast<EditorTool>(id)), drawing.count(id) == 1) << id;
    }
}

// A fresh state has Select, no pick, empty histories and no unsaved change. Changing a default on
// purpose means changing it here too.
TEST(EditorStateDefaults, AFreshStateSelectsWithTheDefaultBrush) {
    const EditorState state;
    EXPECT_EQ(state.tool, EditorTool::Select);
    EXPECT_EQ(state.brushRadius, 12.0f);
    EXPECT_EQ(state.brushStrength, 1.0f);
    EXPECT_EQ(state.pick, Pick{});
    EXPECT_EQ(state.pick.entity, kNullEntity);
    EXPECT_TRUE(state.picks.empty());
    EXPECT_TRUE(state.undoList.empty());
    EXPECT_TRUE(state.redoList.empty());
    EXPECT_TRUE(state.drawPoints.empty());
    EXPECT_FALSE(state.changed);
    EXPECT_EQ(state.editCount, 0u);
    EXPECT_EQ(state.lastBrushed, glm::vec2(-1.0f, -1.0f));
    EXPECT_TRUE(state.strokeBox[0].empty());
    EXPECT_TRUE(state.strokeBox[1].empty());
    EXPECT_EQ(state.lastClickPoint, glm::vec2(-1e30f, -1e30f));
    EXPECT_EQ(state.startLooks, (std::array<int32_t, 8>{0, 1, 0, 1, 0, 1, 0, 1}));
    EXPECT_EQ(state.stampName, "My stamp");
    EXPECT_EQ(state.ambienceSound, "AmbienceStream");
    EXPECT_EQ(state.measureUnit, "T72B");
    EXPECT_EQ(state.damageRandom, 1u);
    EXPECT_EQ(state.landUseKind, 1);
    // Compared with a default MapDef instead of a number, so a new default map size does not break
    // this test.
    EXPECT_EQ(state.doc.widthCells, MapDef{}.widthCells);
}

// A step up and a step down undo each other, as 12 to 15 and 15 to 12 show. The rows at the ends
// stop at the range: a radius of 100 grows to 120 and one of 2 stays 2, while strength stays
// between 0.1 and 5.
TEST(EditorStateKeys, BrushStepsStayInTheirRanges) {
    struct Case {
        bool  radius;  // else strength
        float from;
        bool  grow;
        float expected;
    };
    const Case cases[] = {
        {true, 2.0f, false, 2.0f},     {true, 100.0f, true, 120.0f}, {true, 12.0f, true, 15.0f},
        {true, 15.0f, false, 12.0f},   {false, 4.0f, true, 5.0f},    {false, 0.1f, false, 0.1f},
        {false, 1.4f, false, 1.0f},
    };
    for (const Case& c : cases) {
        EditorState state;
        if (c.radius) {
            state.brushRadius = c.from;
            stepBrushRadius(state, c.grow);
            EXPECT_FLOAT_EQ(state.brushRadius, c.expected) << c.from;
        } else {
            state.brushStrength = c.from;
            stepBrushStrength(state, c.grow);
            EXPECT_FLOAT_EQ(state.brushStrength, c.expected) << c.from;
        }
    }
}

// Index 7 in a list of 3 wraps to 1, as 7 = 2 * 3 + 1. An empty list gives 0 instead of dividing
// by zero, so a caller must still check for an empty list before using the index.
TEST(EditorStateKeys, ChosenItemWrapsRoundItsList) {
    struct Case {
        size_t chosen, length, expected;
    };
    const Case cases[] = {{0, 3, 0}, {2, 3, 2}, {7, 3, 1}, {5, 0, 0}};
    for (const Case& c : cases) EXPECT_EQ(chosenListIndex(c.chosen, c.length), c.expected) << c.chosen;
}

// The kind changes only when it does not suit the chosen tool, and the variant then returns to 0
// with it: Railway turns kind 7, variant 3 into kind 2, variant 0. A kind that suits keeps its
// variant, as 6 and 2 do under Road.
TEST(EditorStateKeys, RoadAndRailwayToolsKeepTheirOwnKinds) {
    struct Case {
        int32_t tool;
        int32_t kind, variant;
        int32_t expectKind, expectVariant;
    };
    const Case cases[] = {
        {18, 3, 0, 0, 0},  // Road with a railway kind: a country road
        {18, 6, 2, 6, 2},  // Road with a road kind keeps it
        {19, 7, 3, 2, 0},  // Railway with a road kind: single track
        {19, 4, 0, 4, 0},  // Railway with a railway kind keeps it
        {23, 3, 0, 3, 0},  // other tools leave the kind alone
    };
    for (const Case& c : cases) {
        EditorState state;
        state.roadKind = c.kind;
        state.roadVariant = c.variant;
        chooseTool(state, static_cast<EditorTool>(c.tool));
        EXPECT_EQ(idOf(state.tool), c.tool);
        EXPECT_EQ(state.roadKind, c.expectKind) << c.tool << " " << c.kind;
        EXPECT_EQ(state.roadVariant, c.expectVariant) << c.tool << " " << c.kind;
    }
    EXPECT_EQ(kRoadKindTable.size(), 12u);
    // The railway kinds fill the last three rows, 9 to 11, although the cases above use 3 and 4
    // for them. A row number is therefore not a kind number.
    for (size_t i = 0; i < kRoadKindTable.size(); ++i)
        EXPECT_EQ(isRailwayKind(kRoadKindTable[i].roadKind), i >= 9) << kRoadKindTable[i].label;
}

TEST(EditorStateRules, EachFrameDropsWhatTheCurrentToolCannotHold) {
    struct Case {
        const char* name;
        int32_t     tool;
        bool        picked;  // a current pick
        size_t      points, picks;
        bool        boxSelecting, groupDrag;
    };
    const Case cases[] = {
        {"Road keeps its points", 18, false, 2, 0, false, false},
        {"Ramp keeps its points", 42, false, 2, 0, false, false},
        {"Prop drops the points and the selection", 28, false, 0, 0, false, false},
        {"Select keeps its selection and box", 23, false, 0, 2, true, false},
        {"Select with a current pick drops the selection", 23, true, 0, 0, true, false},
        {"Unit group keeps its drag", 37, false, 0, 0, false, true},
    };
    for (const Case& c : cases) {
        EditorState state;
        state.tool = static_cast<EditorTool>(c.tool);
        // Every case starts with two points, two picks and all three drag flags set, so whatever
        // is missing afterwards was dropped by keepToolStateRules.
        state.drawPoints = {{1.0f, 2.0f}, {3.0f, 4.0f}};
        state.picks = {{PickKind::Prop, 0, kNullEntity}, {PickKind::Prop, 1, kNullEntity}};
        // A single current pick and a selection of several exclude each other: the pick empties
        // picks, but the box drag goes on.
        if (c.picked) state.pick = {PickKind::Road, 3, kNullEntity};
        state.boxSelecting = true;
        state.draggingPicks = true;
        state.groupBoxDrag = true;
        keepToolStateRules(state);
        EXPECT_EQ(state.drawPoints.size(), c.points) << c.name;
        EXPECT_EQ(state.picks.size(), c.picks) << c.name;
        EXPECT_EQ(state.boxSelecting, c.boxSelecting) << c.name;
        EXPECT_EQ(state.draggingPicks, c.boxSelecting) << c.name;
        EXPECT_EQ(state.groupBoxDrag, c.groupDrag) << c.name;
    }
}

// Each list keeps the order in which the definitions were added. Farmhouse lands in both building
// lists, while CivChurch, civilian as well, lands in neither.
TEST(ToolLists, SortTheGameDataIntoThePlacingLists) {
    Rules rules;
    for (const char* id : {"T72B", "FieldHQ", "FieldHQSoviet", "RoadStraight", "FarmTrackEnd", "TreeOak",
                           "SupplyCache", "TestCube", "CarRed"})
        rules.models.findOrAdd(id);
    BuildingDef& hq = rules.buildings.findOrAdd("FieldHQ");
    hq.Model = rules.findModel("FieldHQ");
    // A model used only by a faction must be kept out of the props just like the main one, so
    // FieldHQSoviet may not show up there.
    hq.FactionModel.push_back({nullptr, rules.findModel("FieldHQSoviet")});
    rules.buildings.findOrAdd("Farmhouse").Civilian = true;
    rules.buildings.findOrAdd("CivChurch").Civilian = true;
    rules.units.findOrAdd("T72B").Model = rules.findModel("T72B");
    rules.units.findOrAdd("BMP2");

    ToolLists lists;
    buildToolLists(rules, lists);
    // The lists hold pointers to different definition types, so the lambda is generic and relies
    // only on their shared id.
    auto ids = [](const auto& list) {
        std::vector<std::string> out;
        for (const auto* def : list) out.push_back(def->id);
        return out;
    };
    EXPECT_EQ(ids(lists.civilianBuildings), (std::vector<std::string>{"Farmhouse"}));
    EXPECT_EQ(ids(lists.ownedStructures), (std::vector<std::string>{"FieldHQ", "Farmhouse"}));
    EXPECT_EQ(ids(lists.units), (std::vector<std::string>{"T72B", "BMP2"}));
    EXPECT_EQ(ids(lists.roadTiles), (std::vector<std::string>{"RoadStraight", "FarmTrackEnd"}));
    // Of nine models two remain. Unit and building models, road tiles, SupplyCache and TestCube
    // are all left out.
    EXPECT_EQ(ids(lists.props), (std::vector<std::string>{"TreeOak", "CarRed"}));
}

}  // namespace
}  // namespace bkn
