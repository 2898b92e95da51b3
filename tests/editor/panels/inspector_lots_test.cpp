// The Inspector's lot area, boundary and building lot sections, drawn and
// clicked in real UI frames over the editor's test data.

#include "editor/panels/lot_sections.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>

#include "panel_frame.h"
#include "sim/match_world.h"

namespace bkn {
namespace {

// What the window under test draws.
enum class LotPanelShows { Area, Boundary, Building, Checks, Labels };

// A 40 m square: 40 x 40 gives the 1600 m2 and each side the 40 m that the tests read back. Side i
// runs from corner i to the next corner, and side 3 closes the ring back to corner 0.
const std::vector<MapPoint> kLotSectionsSquare = {{40.0f, 40.0f}, {80.0f, 40.0f}, {80.0f, 80.0f}, {40.0f, 80.0f}};

// In these tests a lot number from 0 up is an index into the town buildings, and a negative one is
// an area counted down from -1: -1 is area 0, -2 is area 1.
BarrierSegment lotPanelSegment(int32_t lot, glm::vec2 from, glm::vec2 to) {
    return {lot, 0, 1.2f, from.x, from.y, to.x, to.y};
}

// Draws one section a frame in a window of its own. A test sets panel and index (or the checks and
// labels inputs), calls frame(), then reads the logged text, the world or the fields that
// drawPanel() fills.
class LotSections : public PanelFrameTest {
protected:
    // A first frame makes the window, whose id the item ids start from.
    void SetUp() override {
        PanelFrameTest::SetUp();
        frame();
    }
    void drawPanel() override {
        ImGui::Begin("Inspector");
        ImGui::PushItemWidth(-90);
        switch (panel) {
            case LotPanelShows::Area: app->inspectLotArea(index); break;
            case LotPanelShows::Boundary: app->inspectBoundary(index); break;
            case LotPanelShows::Building: app->inspectBuildingLot(index); break;
            case LotPanelShows::Checks: checksChanged = drawPropKindChecks(checksMask, checksGardens, checksCarParks); break;
            case LotPanelShows::Labels: {
                // The background list may already hold vertices, so its size is noted before the
                // call and only what the labels append is copied out.
                ImDrawList* list = ImGui::GetBackgroundDrawList();
                const int   first = list->VtxBuffer.Size;
                drawLotSideLabels(app->game.camera, world().terrain, labelCorners, labelTexts, labelHighlighted);
                labelVertices.assign(list->VtxBuffer.begin() + first, list->VtxBuffer.end());
                break;
            }
        }
        ImGui::PopItemWidth();
        ImGui::End();
    }

    // The folder where undoRestoresBytes saves the map. It lies inside the test's own data folder,
    // apart from the data files.
    std::filesystem::path scratch() { return data.dir.path() / "undo"; }

    // Each area gets the same square, so tests with two areas can tell them apart by index and
    // owner number only. Edges may hold fewer entries than the four sides; several tests depend on
    // that.
    void addArea(AreaKind kind, std::vector<EdgeKind> edges, int32_t gate = 0) {
        world().areas.push_back({.kind = kind,
                                 .points = kLotSectionsSquare,
                                 .edges = std::move(edges),
                                 .gate = gate,
                                 .gateWidth = 1.2f,
                                 .props = 1,
                                 .without = 0});
    }
    // The building stands at (100, 100), and a lot record set by hand carries the same x and z.
    // That is why the MapLot values expected below start with 100, 100.
    void addBuilding() {
        world().townBuildings.push_back({.x = 100.0f, .z = 100.0f, .width = 10.0f, .depth = 8.0f, .yaw = 0.0f});
    }

    // An item of a table's row (rows are drawn under PushID(row)).
    ImGuiID tableItem(const char* table, int32_t row, const char* label) {
        // Repeats ImGui's id stack: the window's id seeds the table name, that seeds the bytes of
        // the row number, and that seeds the label. PushID(int) hashes the raw bytes of the int,
        // so row must stay an int32_t; a wider type would give another id.
        return ImHashStr(label, 0, ImHashData(&row, sizeof(row), ImHashStr(table, 0, panelWindow()->ID)));
    }
    // An item inside an open tree node.
    ImGuiID treeItem(const char* node, const char* label) {
        // The same chain without a row: an open tree node puts its own id on the stack, so the
        // label is hashed from the node's id and not from the window's.
        return ImHashStr(label, 0, ImHashStr(node, 0, panelWindow()->ID));
    }
    // Moves the mouse over the window until the item is hovered.
    bool hoverOver(ImGuiID item) {
        // Sweeps the window in steps of 8 pixels across and 3 down, so an item must be at least
        // about that large to be found. On success the mouse stays on the item, and the caller can
        // read the highlight that this very frame set. False means the whole window was swept
        // without a hit.
        const ImRect rect = panelWindow()->Rect();
        for (float y = rect.Min.y + 1.0f; y < rect.Max.y; y += 3.0f)
            for (float x = rect.Min.x + 1.0f; x < rect.Max.x; x += 8.0f) {
                frame(ImVec2(x, y), false);
                if (GImGui->HoveredId == item) return true;
            }
        return false;
    }
    // A point outside the display hovers nothing, which lets a test see what the section does once
    // the mouse has left.
    void mouseAway() { frame(ImVec2(-100.0f, -100.0f), false); }
    // The extra frame lays the window out after whatever the test has just changed, so the
    // rectangle searched is the current one.
    bool clickId(ImGuiID item) {
        frame();
        return clickIn(panelWindow()->Rect(), item);
    }
    // Opens the combo and clicks its entry-th entry.
    bool chooseEntry(ImGuiID combo, int32_t entry, const char* label) {
        // Takes several frames: the click opens the popup, one more frame draws it, and only then
        // do its window and the ids of its entries exist. The popup has its own window, so the
        // entry's id starts from popup->ID and the search runs over the popup's rectangle.
        if (!clickId(combo)) return false;
        frame();
        if (GImGui->OpenPopupStack.empty()) return false;
        ImGuiWindow* popup = GImGui->OpenPopupStack.back().Window;
        const bool   clicked = popup != nullptr && clickIn(popup->Rect(), rowEntry(popup->ID, entry, label));
        // One more frame after the choice, so that frameText already shows the new state when the
        // caller checks it.
        frame();
        return clicked;
    }
    bool chooseEntry(const char* combo, int32_t entry, const char* label) {
        return chooseEntry(itemId(combo), entry, label);
    }
    // A drag field takes typing after a Ctrl+click.
    void typeIntoDrag(const char* label, const char* text) {
        // Long enough after the last click not to make a double click.
        for (int i = 0; i < 30; ++i) mouseAway();
        // Key events wait in a queue until a frame reads them, so Ctrl has to be pressed before
        // typeInto makes its click.
        ImGui::GetIO().AddKeyEvent(ImGuiMod_Ctrl, true);
        typeInto(label, text);
    }

    // Choose what drawPanel() draws from the next frame on. index goes into areas, boundaries or
    // town buildings, depending on panel; Checks and Labels ignore it.
    LotPanelShows panel = LotPanelShows::Area;
    size_t        index = 0;

    // A set bit means the kind is left out, so its box is drawn unticked. 0 ticks every box.
    uint32_t checksMask = 0;
    bool     checksGardens = false;
    bool     checksCarParks = false;
    // Overwritten in each frame that draws Checks, so it tells about the latest frame only and
    // must be read before the next one.
    bool     checksChanged = false;

    // What drawLotSideLabels is given: a ring of corners, one text for each side, and the side to
    // mark, where -1 marks none.
    std::vector<MapPoint>    labelCorners;
    std::vector<const char*> labelTexts;
    int32_t                  labelHighlighted = -1;
    // Filled only by a frame drawn with Labels, and replaced by the next such frame.
    std::vector<ImDrawVert>  labelVertices;
};

//-----------------------------------------------------------------------------
// Out of range
//-----------------------------------------------------------------------------

TEST_F(LotSections, IndexesPastTheirListsDrawNothing) {
    // One area makes 1 the first index past the end of that list. The boundaries and town
    // buildings stay empty, so 0 is already past the end of theirs.
    addArea(AreaKind::FrontGarden, {});
    struct Case {
        LotPanelShows panel;
        size_t        index;
    };
    const Case cases[] = {{LotPanelShows::Area, 1}, {LotPanelShows::Boundary, 0}, {LotPanelShows::Building, 0}};
    for (const Case& c : cases) {
        panel = c.panel;
        index = c.index;
        // No side of the square has the number 5, so a section that wrote a side or reset the
        // highlight to -1 would be noticed.
        editor().highlightedLotSide = 5;
        frame();
        // The furthest point the layout reached is still its starting point, so not even an empty
        // line was laid out.
        EXPECT_EQ(panelWindow()->DC.CursorMaxPos.y, panelWindow()->DC.CursorStartPos.y) << c.index;
        EXPECT_EQ(editor().highlightedLotSide, 5) << "untouched";
        EXPECT_FALSE(shows("Kind")) << c.index;
        EXPECT_TRUE(noImGuiError());
    }
}

//-----------------------------------------------------------------------------
// Lot area
//-----------------------------------------------------------------------------

TEST_F(LotSections, AreaKindPropsAndCornersLine) {
    addArea(AreaKind::FrontGarden, std::vector<EdgeKind>(4, EdgeKind::Hedge));
    frame();
    // ImGui logs a combo as its preview in braces followed by its label, which is the form looked
    // for below. Sides are shown counted from 1, though their row ids and the gate count from 0.
    EXPECT_TRUE(shows("4 corners, 1600 m2"));
    EXPECT_TRUE(shows("{ Front garden } Kind"));
    EXPECT_TRUE(shows("1  40 m")) << "side number and length";
    // undoRestoresBytes ends with a redo, so the edit is in force again afterwards and the next
    // line can check its result. The same holds wherever a test reads the world after it.
    EXPECT_TRUE(test::undoRestoresBytes(app->game, scratch(), [&] { ASSERT_TRUE(chooseEntry("Kind", 0, "Car park")); }));
    EXPECT_EQ(world().areas[0].kind, AreaKind::CarPark);
    EXPECT_TRUE(test::undoRestoresBytes(app->game, scratch(), [&] { ASSERT_TRUE(chooseEntry("Props", 2, "Many")); }));
    EXPECT_EQ(world().areas[0].props, 2);

    world().areas[0].props = 9;  // out of the list: shown as its end
    frame();
    EXPECT_TRUE(shows("{ Many } Props"));
    EXPECT_TRUE(noImGuiError());
}

// Sides without an entry count as None before they are compared. A list holding only Hedge
// therefore reads Hedge, None, None, None and shows "Mixed", while an empty list shows "None" and
// not "Mixed".
TEST_F(LotSections, AllSidesShowsTheCommonKindOrMixed) {
    struct Case {
        const char*           name;
        std::vector<EdgeKind> edges;
        const char*           preview;
    };
    const Case cases[] = {
        {"all walls", std::vector<EdgeKind>(4, EdgeKind::Wall), "Wall"},
        {"one fence among hedges", {EdgeKind::Hedge, EdgeKind::Fence, EdgeKind::Hedge, EdgeKind::Hedge}, "Mixed"},
        {"no entries count as None", {}, "None"},
        {"missing entries count as None", {EdgeKind::None, EdgeKind::None}, "None"},
        {"a hedge then missing entries", {EdgeKind::Hedge}, "Mixed"},
    };
    for (const Case& c : cases) {
        world().areas.clear();
        addArea(AreaKind::BackGarden, c.edges);
        frame();
        EXPECT_TRUE(shows(std::string("{ ") + c.preview + " } All sides")) << c.name << "\n" << frameText;
    }
    // Choosing one gives every side an entry of it.
    EXPECT_TRUE(test::undoRestoresBytes(app->game, scratch(), [&] { ASSERT_TRUE(chooseEntry("All sides", 1, "Fence")); }));
    // The area left by the last case has a single entry, so four fences show that the list was
    // filled up to the number of sides and not just overwritten where it had entries.
    EXPECT_EQ(world().areas[0].edges, std::vector<EdgeKind>(4, EdgeKind::Fence));
    frame();
    EXPECT_TRUE(shows("{ Fence } All sides"));
}

// Starts with one entry and sets side 2. Side 1 must be filled with None first, or Wall would land
// on the wrong side; side 3 gets None as well, so that the list matches the four corners.
TEST_F(LotSections, SideEdgeFillsMissingEntriesWithNoneAndHoverHighlights) {
    addArea(AreaKind::FrontGarden, {EdgeKind::Hedge});
    EXPECT_TRUE(test::undoRestoresBytes(app->game, scratch(), [&] {
        ASSERT_TRUE(chooseEntry(tableItem("##sides", 2, "##edge"), 2, "Wall"));
    }));
    EXPECT_EQ(world().areas[0].edges,
              (std::vector<EdgeKind>{EdgeKind::Hedge, EdgeKind::None, EdgeKind::Wall, EdgeKind::None}));

    // Both items of a row light up its side. Moving away between the two matters: the highlight
    // has to fall back to -1, and without that step the second item could pass on the value left
    // by the first.
    for (int32_t side = 0; side < 4; ++side)
        for (const char* item : {"##edge", "##gate"}) {
            ASSERT_TRUE(hoverOver(tableItem("##sides", side, item))) << side << item;
            EXPECT_EQ(editor().highlightedLotSide, side) << item;
            mouseAway();
            EXPECT_EQ(editor().highlightedLotSide, -1) << item;
        }
}

TEST_F(LotSections, GateButtonMovesTheGateAndAClickAgainTakesItAway) {
    addArea(AreaKind::FrontGarden, std::vector<EdgeKind>(4, EdgeKind::Hedge), 0);
    struct Case {
        int32_t row;
        int32_t gate;
    };
    // The cases run one after another on the same area, which starts with its gate on side 0. The
    // click on row 2 moves the gate to 2, the second click there finds it in place and gives -1
    // for no gate, and the click on row 0 puts it back on side 0.
    const Case cases[] = {{2, 2}, {2, -1}, {0, 0}};
    for (const Case& c : cases) {
        EXPECT_TRUE(test::undoRestoresBytes(app->game, scratch(), [&] {
            ASSERT_TRUE(clickId(tableItem("##sides", c.row, "##gate")));
        })) << c.row;
        EXPECT_EQ(world().areas[0].gate, c.gate) << c.row;
    }
}

TEST_F(LotSections, TypedGateWidthIsHeldInRangeAndNotFiniteKeepsTheOld) {
    addArea(AreaKind::CarPark, std::vector<EdgeKind>(4, EdgeKind::Fence));
    struct Case {
        const char* typed;
        float       width;
    };
    // Each case starts from the width the one before left, and the range is 0.5 to 20. "nan"
    // follows "0", so it must keep 0.5. "inf" and "-inf" follow "7", so 7 shows that they are
    // refused, since clamping them would give 20 or 0.5.
    const Case cases[] = {{"3.5", 3.5f}, {"100", 20.0f}, {"0", 0.5f},  {"nan", 0.5f},
                          {"7", 7.0f},   {"inf", 7.0f},  {"-inf", 7.0f}, {"-5", 0.5f}};
    for (const Case& c : cases) {
        typeIntoDrag("Gate width", c.typed);
        EXPECT_EQ(world().areas[0].gateWidth, c.width) << c.typed;
    }
    EXPECT_TRUE(test::undoRestoresBytes(app->game, scratch(), [&] { typeIntoDrag("Gate width", "12.5"); }));
    EXPECT_EQ(world().areas[0].gateWidth, 12.5f);
}

TEST_F(LotSections, PropKindBoxesFollowTheKindOfLot) {
    struct Case {
        const char*   name;
        LotPanelShows panel;
        AreaKind      kind;
        const char*   node;
        bool          gardens;
        bool          carParks;
    };
    // The kind of an area picks one group of boxes, and a building's lot gets both. In the last
    // case index 0 means the building, so the CarPark area added beside it has no say. Its node
    // label also differs by the "##lot" part, which ImGui hashes but does not show.
    const Case cases[] = {
        {"front garden", LotPanelShows::Area, AreaKind::FrontGarden, "Prop kinds", true, false},
        {"courtyard", LotPanelShows::Area, AreaKind::Courtyard, "Prop kinds", true, false},
        {"car park", LotPanelShows::Area, AreaKind::CarPark, "Prop kinds", false, true},
        {"building lot", LotPanelShows::Building, AreaKind::CarPark, "Prop kinds##lot", true, true},
    };
    const char* gardenKinds[] = {"Shed",  "Swing", "Washing line", "Greenhouse", "Bench",
                                 "Bins",  "Planters", "Trees",     "Gate"};
    const char* carParkKinds[] = {"Barrier", "Signs", "Trolley shelter", "Ticket machine",
                                  "Bollards", "Lamps", "Parked cars"};
    addBuilding();
    for (const Case& c : cases) {
        world().areas.clear();
        // Nothing is left out of a new area, so each box that is drawn is ticked and looking for
        // "[x]" is enough to tell whether it is there.
        addArea(c.kind, {});
        panel = c.panel;
        frame();
        ASSERT_TRUE(clickItem(c.node)) << c.name;
        frame();
        for (const char* kind : gardenKinds)
            EXPECT_EQ(shows(std::string("[x] ") + kind), c.gardens) << c.name << " " << kind;
        for (const char* kind : carParkKinds)
            EXPECT_EQ(shows(std::string("[x] ") + kind), c.carParks) << c.name << " " << kind;
        // ImGui remembers open nodes by id and the three area cases share one id, so a node left
        // open would be closed by the next case's click instead of opened.
        ASSERT_TRUE(clickItem(c.node)) << "closed again";
    }
}

TEST_F(LotSections, PropKindBoxClearsAndSetsItsBit) {
    addArea(AreaKind::CarPark, {});
    frame();
    ASSERT_TRUE(clickItem("Prop kinds"));
    EXPECT_TRUE(test::undoRestoresBytes(app->game, scratch(), [&] {
        ASSERT_TRUE(clickId(treeItem("Prop kinds", "Parked cars")));
    }));
    // Bits follow the order of the boxes: nine garden kinds take bits 0 to 8 and seven car park
    // kinds bits 9 to 15. Parked cars is the last of the seven, 9 + 6 = 15. Unticking sets the
    // bit, because the mask lists what is left out.
    EXPECT_EQ(world().areas[0].without, 1u << 15);
    frame();
    EXPECT_TRUE(shows("[ ] Parked cars"));
    ASSERT_TRUE(clickId(treeItem("Prop kinds", "Parked cars")));
    EXPECT_EQ(world().areas[0].without, 0u);
}

TEST_F(LotSections, PropKindChecksDrawTheAskedGroupsTwoALine) {
    panel = LotPanelShows::Checks;
    struct Case {
        bool   gardens;
        bool   carParks;
        size_t boxes;
    };
    const Case cases[] = {{true, false, 9}, {false, true, 7}, {true, true, 16}, {false, false, 0}};
    for (const Case& c : cases) {
        checksGardens = c.gardens;
        checksCarParks = c.carParks;
        // 0x5 sets bits 0 and 2, both garden kinds. With only the car park group drawn those bits
        // have no box, so no unticked box is expected there.
        checksMask = 0x5;  // Shed and Washing line left out
        frame();
        size_t ticked = 0, unticked = 0;
        // find() starts at the position it is given, so the loop's ++at steps past the last hit;
        // without it the same box would be found for ever.
        for (size_t at = 0; (at = frameText.find("[x]", at)) != std::string::npos; ++at) ++ticked;
        for (size_t at = 0; (at = frameText.find("[ ]", at)) != std::string::npos; ++at) ++unticked;
        EXPECT_EQ(ticked + unticked, c.boxes) << c.gardens << c.carParks;
        EXPECT_EQ(unticked, c.gardens ? 2u : 0u) << c.gardens << c.carParks;
        // Two boxes a line: the lines of the log hold them in pairs.
        const size_t lines = static_cast<size_t>(std::count(frameText.begin(), frameText.end(), '\n'));
        // The bound rounds pairs up and leaves one line to spare: 9 boxes may take 6 lines, 16 may
        // take 9 and none may take 1. One box a line would exceed it for all three cases that draw
        // boxes.
        EXPECT_LE(lines, (c.boxes + 1) / 2 + 1) << frameText;
    }
    checksGardens = checksCarParks = true;
    checksMask = 0;
    frame();
    // No box was clicked in this frame, so the return value must be false even though the mask was
    // changed from outside just before.
    EXPECT_FALSE(checksChanged);
    ASSERT_TRUE(clickItem("Ticket machine"));
    EXPECT_TRUE(checksChanged) << "in the frame of the click";
    // Ticket machine is the fourth car park kind, after the nine garden kinds: 9 + 3 = 12.
    EXPECT_EQ(checksMask, 1u << 12);
    frame();
    EXPECT_FALSE(checksChanged);
}

// Both areas cover the same square, so position cannot tell whose a record is. Only the owner
// numbers decide which buttons an area shows.
TEST_F(LotSections, BakeButtonsShowOnlyForGeneratedRecordsOfTheArea) {
    addArea(AreaKind::FrontGarden, std::vector<EdgeKind>(4, EdgeKind::Hedge));
    addArea(AreaKind::FrontGarden, std::vector<EdgeKind>(4, EdgeKind::Hedge));
    // Area 0 owns two joined segments and two props, area 1 a single segment, and building 0 the
    // third prop. lotPropOwners runs parallel to townProps, one owner for each prop in the same
    // order, so the two lists must keep the same length.
    const auto generate = [&] {
        app->game.townBuild.lotBoundarySegments = {lotPanelSegment(-1, {40, 40}, {80, 40}),
                                         lotPanelSegment(-1, {80, 40}, {80, 80}),
                                         lotPanelSegment(-2, {0, 0}, {5, 0})};
        app->game.townProps = {{.x = 50.0f, .z = 50.0f}, {.x = 60.0f, .z = 60.0f}, {.x = 1.0f, .z = 1.0f}};
        app->game.townBuild.lotPropOwners = {-1, -1, 0};
    };
    frame();
    EXPECT_FALSE(shows("Bake its"));

    generate();
    frame();
    EXPECT_TRUE(shows("Bake its 2 props"));
    EXPECT_TRUE(shows("Bake its boundaries"));
    index = 1;
    // Cuts off the one segment with owner -2. Area 1 then owns neither a segment nor a prop, and
    // both of its buttons have to go although area 0 still has records.
    app->game.townBuild.lotBoundarySegments.resize(2);
    frame();
    EXPECT_FALSE(shows("Bake its")) << "the second area owns none";

    index = 0;
    EXPECT_TRUE(test::undoRestoresBytes(app->game, scratch(), [&] {
        // The generated lists are filled right before the click, so the button is there whatever
        // earlier saves and undos did to them.
        generate();
        ASSERT_TRUE(clickItem("Bake its boundaries"));
    }));
    ASSERT_EQ(world().boundaries.size(), 1u);
    // The two segments meet at (80, 40) and become one line of three points, not two boundaries
    // that share a corner.
    EXPECT_EQ(world().boundaries[0].points, (std::vector<MapPoint>{{40, 40}, {80, 40}, {80, 80}}));
    EXPECT_EQ(world().areas[0].edges, std::vector<EdgeKind>(4, EdgeKind::None));

    EXPECT_TRUE(test::undoRestoresBytes(app->game, scratch(), [&] {
        generate();
        ASSERT_TRUE(clickItem("Bake its 2 props"));
    }));
    // All 16 kind bits are set, not only those of the two baked props. The second area's mask must
    // stay 0, although its outline is the same.
    EXPECT_EQ(world().areas[0].without, 0xFFFFu) << "no kind is generated any more";
    EXPECT_EQ(world().areas[1].without, 0u);
}

//-----------------------------------------------------------------------------
// Boundary
//-----------------------------------------------------------------------------

TEST_F(LotSections, BoundaryKindAndLengthLine) {
    panel = LotPanelShows::Boundary;
    // The cast makes a kind with no row in the list, as a map file with a bad number could. The
    // length adds up the stretches between the points, 30 + 40 = 70 m, without closing the line
    // back to its start.
    world().boundaries.push_back(
        {.kind = static_cast<BoundaryKind>(7), .height = 1.2f, .points = {{10, 10}, {40, 10}, {40, 50}}, .skip = {}});
    frame();
    EXPECT_TRUE(shows("3 points, 70.0 m"));
    EXPECT_TRUE(shows("{ Chain link } Kind")) << "a kind past the list shows as the last";
    EXPECT_TRUE(test::undoRestoresBytes(app->game, scratch(), [&] { ASSERT_TRUE(chooseEntry("Kind", 2, "Wall")); }));
    EXPECT_EQ(world().boundaries[0].kind, BoundaryKind::Wall);
}

TEST_F(LotSections, TypedBoundaryHeightIsHeldInRangeAndNotFiniteKeepsTheOld) {
    panel = LotPanelShows::Boundary;
    world().boundaries.push_back(
        {.kind = BoundaryKind::Fence, .height = 1.2f, .points = {{10, 10}, {40, 10}}, .skip = {}});
    struct Case {
        const char* typed;
        float       height;
    };
    // The range is 0.2 to 6, and each case starts from the height the one before left: "9" is
    // clamped to 6, "0" to 0.2, and the first "nan" keeps the 1.2 the boundary was made with.
    const Case cases[] = {{"nan", 1.2f}, {"2.5", 2.5f}, {"9", 6.0f},    {"inf", 6.0f},
                          {"0", 0.2f},   {"-inf", 0.2f}, {"-nan", 0.2f}, {"1.5", 1.5f}};
    for (const Case& c : cases) {
        typeIntoDrag("Height", c.typed);
        EXPECT_EQ(world().boundaries[0].height, c.height) << c.typed;
    }
    EXPECT_TRUE(test::undoRestoresBytes(app->game, scratch(), [&] { typeIntoDrag("Height", "3"); }));
    EXPECT_EQ(world().boundaries[0].height, 3.0f);
}

//-----------------------------------------------------------------------------
// Building lot
//-----------------------------------------------------------------------------

TEST_F(LotSections, BuildingOptionsMakeTheRecordAndAsGeneratedDropsIt) {
    panel = LotPanelShows::Building;
    addBuilding();
    frame();
    EXPECT_TRUE(shows("As generated (seeded from where it stands)"));
    EXPECT_FALSE(shows("Back to as generated"));

    EXPECT_TRUE(test::undoRestoresBytes(app->game, scratch(), [&] { ASSERT_TRUE(chooseEntry("Garden", 2, "Lawn")); }));
    ASSERT_EQ(world().lots.size(), 1u);
    // Entry 0 of these combos is "As generated", so the stored value is the entry less one: Lawn
    // is entry 2 and is stored as 1. The fields not named here must still have their defaults,
    // which stand for not set.
    EXPECT_EQ(world().lots[0], (MapLot{.x = 100.0f, .z = 100.0f, .garden = 1}));
    EXPECT_TRUE(shows("Set by hand"));

    EXPECT_TRUE(test::undoRestoresBytes(app->game, scratch(), [&] {
        ASSERT_TRUE(chooseEntry("Parking", 2, "Drive / parking"));
    }));
    EXPECT_TRUE(test::undoRestoresBytes(app->game, scratch(), [&] { ASSERT_TRUE(chooseEntry("Props", 1, "None")); }));
    // Props "None" is entry 1 and is stored as 0. That is a choice made by hand and not the same
    // as leaving props unset, so the record has to keep it. Garden and parking stay as set before:
    // each choice changes its own field only.
    EXPECT_EQ(world().lots[0], (MapLot{.x = 100.0f, .z = 100.0f, .garden = 1, .parking = 1, .props = 0}));

    EXPECT_TRUE(test::undoRestoresBytes(app->game, scratch(), [&] { ASSERT_TRUE(clickItem("Back to as generated")); }));
    EXPECT_TRUE(world().lots.empty()) << "a record that sets nothing goes";
    frame();
    EXPECT_TRUE(shows("As generated (seeded from where it stands)"));

    // Choosing "As generated" where nothing was set writes nothing.
    const size_t undos = editor().undoList.size();
    // The record is gone at this point. Choosing the unset value must neither make an empty one
    // nor add an undo step that would undo nothing.
    ASSERT_TRUE(chooseEntry("Garden", 0, "As generated"));
    EXPECT_TRUE(world().lots.empty());
    EXPECT_EQ(editor().undoList.size(), undos);
}

TEST_F(LotSections, BuildingSidesOneByOneOrAllAndHoverHighlights) {
    panel = LotPanelShows::Building;
    addBuilding();
    // Rows by side number: front 0, right 1, back 2, left 3.
    EXPECT_TRUE(test::undoRestoresBytes(app->game, scratch(), [&] {
        ASSERT_TRUE(chooseEntry(tableItem("##lotsides", 3, "##edge"), 3, "Wall"));
    }));
    ASSERT_EQ(world().lots.size(), 1u);
    // Wall is entry 3 behind "As generated" and is stored as 2. Only the left side is set; the
    // other three stay as generated.
    EXPECT_EQ(world().lots[0], (MapLot{.x = 100.0f, .z = 100.0f, .left = 2}));

    EXPECT_TRUE(test::undoRestoresBytes(app->game, scratch(), [&] { ASSERT_TRUE(chooseEntry("All sides", 2, "Fence")); }));
    // "All sides" writes over the left side's Wall too, so no single choice outlives it.
    EXPECT_EQ(world().lots[0], (MapLot{.x = 100.0f, .z = 100.0f, .front = 1, .right = 1, .back = 1, .left = 1}));
    EXPECT_TRUE(shows("{ Fence } All sides")) << "the front's value";
}

TEST_F(LotSections, BuildingSidesAreListedFrontRightLeftBackAndHoverMarksTheirSide) {
    panel = LotPanelShows::Building;
    addBuilding();
    frame();
    const size_t front = frameText.find("| Front |"), right = frameText.find("| Right |"),
                 left = frameText.find("| Left |"), back = frameText.find("| Back |");
    // Checking only the last name is enough. npos is the largest size_t, so once back is found,
    // the chain front < right < left < back fails if one of the others is missing.
    ASSERT_NE(back, std::string::npos) << frameText;
    EXPECT_LT(front, right);
    EXPECT_LT(right, left);
    EXPECT_LT(left, back);
    // Each row's combo stands under its side's number: front 0, right 1, back 2, left 3.
    for (int32_t side = 0; side < 4; ++side) {
        ASSERT_TRUE(hoverOver(tableItem("##lotsides", side, "##edge"))) << side;
        EXPECT_EQ(editor().highlightedLotSide, side);
        mouseAway();
        EXPECT_EQ(editor().highlightedLotSide, -1);
    }
    // Hovering is only a look: it must make no lot record and take no undo snapshot.
    EXPECT_TRUE(world().lots.empty());
    EXPECT_TRUE(editor().undoList.empty());
}

TEST_F(LotSections, BuildingBakesMakeItsRecordAndEndTheSection) {
    panel = LotPanelShows::Building;
    addBuilding();
    // Owner 0 is the first town building. Its two segments meet at (110, 110), which is why a
    // single boundary is expected after the bake.
    const auto generate = [&] {
        app->game.townBuild.lotBoundarySegments = {lotPanelSegment(0, {90, 110}, {110, 110}),
                                         lotPanelSegment(0, {110, 110}, {110, 90})};
        app->game.townProps = {{.x = 95.0f, .z = 110.0f}};
        app->game.townBuild.lotPropOwners = {0};
    };
    frame();
    EXPECT_FALSE(shows("Bake its"));
    EXPECT_TRUE(test::undoRestoresBytes(app->game, scratch(), [&] {
        generate();
        ASSERT_TRUE(clickItem("Bake its boundaries"));
    }));
    ASSERT_EQ(world().lots.size(), 1u);
    // 3 is the edge value for None, written to all four sides although only two had segments.
    // Garden, parking and props keep their defaults, so a bake of the boundaries does not freeze
    // the rest of the lot.
    EXPECT_EQ(world().lots[0], (MapLot{.x = 100.0f, .z = 100.0f, .front = 3, .right = 3, .back = 3, .left = 3}))
        << "only the four sides set";
    ASSERT_EQ(world().boundaries.size(), 1u);

    EXPECT_TRUE(test::undoRestoresBytes(app->game, scratch(), [&] {
        generate();
        frame();
        EXPECT_TRUE(shows("Back to as generated"));
        ASSERT_TRUE(clickItem("Bake its 1 prop"));
    }));
    // The mask goes into the record that the first bake made; the building does not get a second
    // one. "Back to as generated" then drops the sides and the mask together.
    EXPECT_EQ(world().lots[0].without, 0xFFFFu);

    EXPECT_TRUE(test::undoRestoresBytes(app->game, scratch(), [&] { ASSERT_TRUE(clickItem("Back to as generated")); }));
    EXPECT_TRUE(world().lots.empty());
}

//-----------------------------------------------------------------------------
// Side labels
//-----------------------------------------------------------------------------

TEST_F(LotSections, SideLabelsStandAtTheMiddlesWithTheHighlightedOneMarked) {
    panel = LotPanelShows::Labels;
    // Straight down: x 0..256 across the display, z 0..256 down it; height ignored.
    glm::mat4& m = app->game.camera.viewProj;
    m = glm::mat4(0.0f);
    // glm indexes by column, then row, so clip x = x / 128 - 1 and clip y = 1 - z / 128, with w
    // fixed at 1. The corner (60, 80) gives -0.53125 and 0.375, which on a display of 1280 by 720
    // is pixel (300, 225).
    m[0][0] = 1.0f / 128.0f;
    m[3][0] = -1.0f;
    m[2][1] = -1.0f / 128.0f;
    m[3][1] = 1.0f;
    m[3][3] = 1.0f;
    app->game.camera.viewportWidth = 1280;
    app->game.camera.viewportHeight = 720;
    const ImU32 marked = IM_COL32(40, 120, 150, 230);
    const ImU32 plain = IM_COL32(0, 0, 0, 160);
    const auto count = [&](ImU32 col) {
        return std::count_if(labelVertices.begin(), labelVertices.end(), [&](const ImDrawVert& v) { return v.col == col; });
    };

    labelCorners = kLotSectionsSquare;
    labelTexts = {"1", "2", "3", "4"};
    labelHighlighted = 2;
    frame();
    // How many vertices a filled box takes is up to ImGui, so it is measured on the one marked
    // label. Later counts are given as multiples of it, which turns vertices into labels.
    const auto perLabel = count(marked);
    ASSERT_GT(perLabel, 0);
    EXPECT_EQ(count(plain), 3 * perLabel);
    // Side 3 runs from (80, 80) to (40, 80): its middle at (60, 80) is pixel (300, 225).
    ImVec2 lo(1e9f, 1e9f), hi(-1e9f, -1e9f);
    // The box starts inside out, so the first marked vertex sets both corners. Its centre is then
    // compared with the projected middle of side 3, whose index is 2.
    for (const ImDrawVert& v : labelVertices)
        if (v.col == marked) {
            lo = ImMin(lo, v.pos);
            hi = ImMax(hi, v.pos);
        }
    EXPECT_NEAR((lo.x + hi.x) * 0.5f, 300.0f, 1.0f);
    EXPECT_NEAR((lo.y + hi.y) * 0.5f, 225.0f, 1.0f);
    const ImVec2 text = ImGui::CalcTextSize("3");
    // The solid part of the fill stands half a pixel inside its edge all round.
    EXPECT_NEAR(hi.x - lo.x, text.x + 8.0f, 1.5f) << "4 pixels wider each side";
    EXPECT_NEAR(hi.y - lo.y, text.y + 4.0f, 1.5f) << "2 higher each side";

    struct Case {
        const char*              name;
        std::vector<MapPoint>    corners;
        std::vector<const char*> labels;
        long                     plainLabels;
    };
    // Labels and sides are paired until either runs out, and two corners make two sides, there and
    // back. In the last case two middles lie at x = 270, past the 256 that the display covers, so
    // only the side from (40, 80) to (40, 40) keeps its label.
    const Case cases[] = {
        {"fewer labels than sides", kLotSectionsSquare, {"Front", "Right"}, 2},
        {"fewer corners than labels", {{40, 40}, {80, 40}}, {"a", "b", "c"}, 2},
        {"a side off the screen", {{40, 40}, {500, 40}, {40, 80}}, {"a", "b", "c"}, 1},
    };
    labelHighlighted = -1;
    for (const Case& c : cases) {
        labelCorners = c.corners;
        labelTexts = c.labels;
        frame();
        EXPECT_EQ(count(marked), 0) << c.name;
        EXPECT_EQ(count(plain), c.plainLabels * perLabel) << c.name;
    }
}

}  // namespace
}  // namespace bkn
