/*
 * Covers drawing, finding, reshaping and baking lot areas and boundaries, plus the lot records
 * that override what a building generates. The fixture puts areas, boundaries and buildings
 * straight into the world, and the point tests feed mouse state frame by frame into the same edit
 * calls the Select tool uses. Baking tests fill the town build's generated segments or props by
 * hand, then check the drawn objects that result and that the lot they came from is switched off.
 * Generated items carry a lot id: a building's index from 0 up, or -1 minus the index of a lot
 * area.
 */
#include "editor/tools/lots_edit.h"

#include "editor_fixture.h"
#include "sim/match_world.h"

#include <gtest/gtest.h>

#include <SDL3/SDL_mouse.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

namespace bkn {
namespace {

// The minimal data with two prop models for baked lot props.
struct LotsData : test::EditorData {
    // The model list is written over the fixture's data and the rules are loaded again, because
    // findModel and the baked prop ids need the Shed and Car models to exist.
    LotsData() {
        dir.write("data/models.ini", "[Model HQ]\n[Model Shed]\n[Model Car]\n");
        EXPECT_TRUE(Rules::loadAll(rules(), data, error)) << error;
        rules().units.findOrAdd("Scout");
    }
};

// The data is declared before the game, so the rules are complete when the game is built. The undo
// scratch folder lies inside the data's own temporary folder and needs no clean-up of its own.
class Lots : public ::testing::Test {
protected:
    LotsData         data;
    test::EditorGame game;

    MatchWorld&           world() { return *game->world; }
    EditorState&          st() { return game->editor; }
    std::filesystem::path scratch() { return data.dir.path() / "undo"; }

    // How near a click must be to a point depends on the view, so the camera distance is fixed.
    // The distances in the point tests hold for this view only.
    void SetUp() override { game->camera.distance = 100.0f; }

    // Stores the area as given, with no snapshot and no check. Tests use this to make areas with
    // fewer edges than sides, or with only two points.
    void addArea(std::vector<MapPoint> points, std::vector<EdgeKind> edges, int32_t gate) {
        world().areas.push_back({.kind = AreaKind::FrontGarden,
                                 .points = std::move(points),
                                 .edges = std::move(edges),
                                 .gate = gate,
                                 .gateWidth = 1.2f,
                                 .props = 1,
                                 .without = 0});
    }
    void addBoundary(std::vector<MapPoint> points, BoundaryKind kind = BoundaryKind::Hedge) {
        world().boundaries.push_back({.kind = kind, .height = 1.2f, .points = std::move(points), .skip = {}});
    }
    // Positions are 2D vectors, so their y is the world's z.
    void addBuilding(glm::vec2 at, float width, float depth, float yaw) {
        world().townBuildings.push_back({.x = at.x, .z = at.y, .width = width, .depth = depth, .yaw = yaw});
    }
    // One frame of the Select tool's point editing of the picked lot area or boundary.
    bool pointFrame(bool area, glm::vec2 at, bool pressed, bool held, bool ctrl = false, bool alt = false) {
        // A press frame is pressed and held, a drag frame only held, and a frame with neither
        // counts as the release. The state stays in the input after the call, so a direct edit
        // call that follows still sees this frame's buttons.
        game->input.mousePressed[SDL_BUTTON_LEFT] = pressed;
        game->input.mouseHeld[SDL_BUTTON_LEFT] = held;
        game->input.mouseReleased[SDL_BUTTON_LEFT] = !held && !pressed;
        return area ? game->editLotAreaPoints(at, true, ctrl, alt) : game->editBoundaryPoints(at, true, ctrl, alt);
    }
    // Sets the pick without checking the index, which lets tests pick something past the end of a
    // list.
    void pick(PickKind kind, size_t index) { st().pick = {kind, index, kNullEntity}; }
};

// Side i runs from corner i to corner i + 1, and side 3 closes the square back to corner 0. The
// edges below follow the same numbering, so side 1 is the fence at x = 80.
const std::vector<MapPoint> kSquare = {{40.0f, 40.0f}, {80.0f, 40.0f}, {80.0f, 80.0f}, {40.0f, 80.0f}};
const std::vector<EdgeKind> kSquareEdges = {EdgeKind::Hedge, EdgeKind::Fence, EdgeKind::Wall, EdgeKind::Hedge};

// The order is the one in which the struct stores its fields: lot, kind, height, then the two
// ends. The kind is a bare number here: 0 hedge, 1 fence, 2 wall.
BarrierSegment lotSegment(int32_t lot, uint8_t kind, float height, glm::vec2 from, glm::vec2 to) {
    return {lot, kind, height, from.x, from.y, to.x, to.y};
}

//-----------------------------------------------------------------------------
// Drawing, finding and removing
//-----------------------------------------------------------------------------

TEST_F(Lots, DrawnLotAreaTakesTheToolsSettings) {
    struct Case {
        const char* name;
        int32_t     kind;
        int32_t     boundary;
        AreaKind    storedKind;
        EdgeKind    storedEdge;
        float       gateWidth;
    };
    // Settings outside the lists are held to the nearest end: kind 9 becomes the last kind,
    // Courtyard, and -3 the first, CarPark. Boundary 7 ends at None in the same way and -1 at
    // Hedge. The gate width follows the stored kind, 6 m for a car park.
    const Case cases[] = {
        {"car park", 0, 1, AreaKind::CarPark, EdgeKind::Fence, 6.0f},
        {"back garden", 2, 0, AreaKind::BackGarden, EdgeKind::Hedge, 1.2f},
        {"kinds past the lists", 9, 7, AreaKind::Courtyard, EdgeKind::None, 1.2f},
        {"kinds below the lists", -3, -1, AreaKind::CarPark, EdgeKind::Hedge, 6.0f},
    };
    for (const Case& c : cases) {
        st().lotKind = c.kind;
        st().lotBoundary = c.boundary;
        st().tool = EditorTool::LotArea;
        st().drawPoints = {{20.0f, 20.0f}, {60.0f, 20.0f}, {60.0f, 50.0f}, {20.0f, 50.0f}};
        // The areas pile up from case to case, so the undo count is compared with its value just
        // before, and the new area is read from the back of the list.
        const size_t undos = st().undoList.size();
        game->finishDrawing();
        ASSERT_FALSE(world().areas.empty()) << c.name;
        const MapArea& made = world().areas.back();
        EXPECT_EQ(made.kind, c.storedKind) << c.name;
        EXPECT_EQ(made.edges, std::vector<EdgeKind>(4, c.storedEdge)) << c.name;
        EXPECT_EQ(made.points.size(), 4u) << c.name;
        EXPECT_EQ(made.gate, 0) << c.name;
        EXPECT_EQ(made.gateWidth, c.gateWidth) << c.name;
        EXPECT_EQ(made.props, 1) << c.name;
        EXPECT_EQ(made.without, 0u) << c.name;
        EXPECT_EQ(st().pick, (Pick{PickKind::LotArea, world().areas.size() - 1, kNullEntity})) << c.name;
        EXPECT_EQ(st().undoList.size(), undos + 1) << c.name;
        EXPECT_TRUE(st().drawPoints.empty()) << c.name;
    }
}

TEST_F(Lots, LotAreaOfTwoCornersIsRefusedWithoutASnapshot) {
    st().tool = EditorTool::LotArea;
    st().drawPoints = {{20.0f, 20.0f}, {60.0f, 20.0f}};
    game->finishDrawing();
    EXPECT_EQ(game->toastText, "An area needs at least three corners");
    EXPECT_TRUE(world().areas.empty());
    EXPECT_TRUE(st().undoList.empty());
    // The refused drawing is discarded as well, so the next one does not start with these two
    // corners.
    EXPECT_TRUE(st().drawPoints.empty());
}

TEST_F(Lots, DrawingALotAreaIsOneUndoStep) {
    st().tool = EditorTool::LotArea;
    EXPECT_TRUE(test::undoRestoresBytes(*game, scratch(), [&] {
        st().drawPoints = {{20.0f, 20.0f}, {60.0f, 20.0f}, {60.0f, 50.0f}};
        game->finishDrawing();
    }));
    EXPECT_EQ(world().areas.size(), 1u);
}

// Areas are searched from the last to the first, so that a click takes the one drawn on top.
TEST_F(Lots, TheLastDrawnOfOverlappingAreasIsFound) {
    addArea(kSquare, kSquareEdges, 0);
    addArea({{60.0f, 60.0f}, {100.0f, 60.0f}, {100.0f, 100.0f}, {60.0f, 100.0f}}, {}, 0);
    addArea({{0.0f, 0.0f}, {200.0f, 0.0f}}, {}, 0);  // two points: holds nothing
    struct Case {
        glm::vec2 point;
        int32_t   found;
    };
    // (70, 70) lies in both squares, which gives the later one, 1. (100, 0.5) is only half a metre
    // from the two-point area's line but finds nothing, because an area is hit by its inside and
    // not by its outline.
    const Case cases[] = {{{70.0f, 70.0f}, 1}, {{50.0f, 50.0f}, 0}, {{90.0f, 90.0f}, 1}, {{30.0f, 30.0f}, -1},
                          {{100.0f, 0.5f}, -1}};
    for (const Case& c : cases) EXPECT_EQ(game->lotAreaAt(c.point), c.found) << c.point.x << " " << c.point.y;
}

TEST_F(Lots, TheEarlierOfTwoEquallyNearBoundariesIsFound) {
    addBoundary({{20.0f, 40.0f}, {100.0f, 40.0f}});
    addBoundary({{20.0f, 42.0f}, {100.0f, 42.0f}});
    struct Case {
        glm::vec2 point;
        int32_t   found;
    };
    // At z = 41 both lines are 1 m away and the tie goes to the first. At 41.5 the second is
    // nearer, 0.5 m against 1.5 m. At 43.5 and 38.5 the nearest line is 1.5 m away, which is
    // already out of reach.
    const Case cases[] = {{{50.0f, 41.0f}, 0}, {{50.0f, 41.5f}, 1}, {{50.0f, 40.5f}, 0},
                          {{50.0f, 43.5f}, -1}, {{50.0f, 38.5f}, -1}};
    for (const Case& c : cases) EXPECT_EQ(game->boundaryNear(c.point), c.found) << c.point.y;
}

TEST_F(Lots, PicksRankPowerLineThenBoundaryThenLotArea) {
    addArea(kSquare, kSquareEdges, 0);
    addBoundary({{40.0f, 60.0f}, {80.0f, 60.0f}});
    world().powerLines.push_back({.kind = "Any", .points = {{40.0f, 61.0f}, {80.0f, 61.0f}}});
    // Only the three lines and the area: the new map's starts may stand near.
    std::vector<Pick> ranked = game->pickCandidates({60.0f, 60.0f});
    std::erase_if(ranked, [](const Pick& p) {
        return p.kind != PickKind::PowerLine && p.kind != PickKind::Boundary && p.kind != PickKind::LotArea;
    });
    const std::vector<Pick> expected = {{PickKind::PowerLine, 0, kNullEntity},
                                        {PickKind::Boundary, 0, kNullEntity},
                                        {PickKind::LotArea, 0, kNullEntity}};
    EXPECT_EQ(ranked, expected);
    // Away from both lines but inside the square, the area can still be found.
    EXPECT_EQ(game->lotAreaAt({45.0f, 45.0f}), 0);
}

TEST_F(Lots, ShiftRemovalTakesTheAreaOrBoundaryUnderTheClick) {
    addArea(kSquare, kSquareEdges, 0);
    addBoundary({{100.0f, 40.0f}, {160.0f, 40.0f}});

    st().tool = EditorTool::LotArea;
    game->removeWithTool({20.0f, 20.0f});
    EXPECT_EQ(world().areas.size(), 1u);
    EXPECT_TRUE(st().undoList.empty()) << "nothing there: no snapshot";
    // The area is picked before it is removed, so the removal runs with a pick that points at the
    // very thing being deleted.
    pick(PickKind::LotArea, 0);
    EXPECT_TRUE(test::undoRestoresBytes(*game, scratch(), [&] { game->removeWithTool({50.0f, 50.0f}); }));
    EXPECT_TRUE(world().areas.empty());

    st().tool = EditorTool::Boundary;
    // 5 m from the line is too far to remove anything; the click at z = 41 further down is 1 m
    // away and takes it.
    game->removeWithTool({130.0f, 45.0f});
    EXPECT_EQ(world().boundaries.size(), 1u);
    pick(PickKind::Boundary, 0);
    EXPECT_TRUE(test::undoRestoresBytes(*game, scratch(), [&] {
        game->removeWithTool({130.0f, 41.0f});
        // Checked inside the edit, because the undo and redo that follow might clear the pick on
        // their own and hide a removal that left it behind.
        EXPECT_EQ(st().pick, Pick{});
    }));
    EXPECT_TRUE(world().boundaries.empty());
}

//-----------------------------------------------------------------------------
// Shape points
//-----------------------------------------------------------------------------

TEST_F(Lots, PointEditsNeedAValidPick) {
    addArea(kSquare, kSquareEdges, 0);
    addBoundary({{100.0f, 40.0f}, {160.0f, 40.0f}});
    st().pick = Pick{};
    EXPECT_FALSE(pointFrame(true, {40.0f, 40.0f}, true, true));
    EXPECT_FALSE(pointFrame(false, {100.0f, 40.0f}, true, true));
    // There is one area, so index 3 points past the list. The click is right on a corner, which
    // leaves the bad index as the only ground for refusing.
    pick(PickKind::LotArea, 3);
    EXPECT_FALSE(pointFrame(true, {40.0f, 40.0f}, true, true)) << "a pick past the list";
    pick(PickKind::Boundary, 0);
    EXPECT_FALSE(pointFrame(true, {100.0f, 40.0f}, true, true)) << "the area edit leaves a boundary alone";
    EXPECT_FALSE(game->editBoundaryPoints({100.0f, 40.0f}, false, false, false)) << "off the ground";
    EXPECT_TRUE(st().undoList.empty());
    EXPECT_EQ(st().dragPoint, -1);
}

TEST_F(Lots, AltKeepsATriangleAndTakesASquaresCornerWithItsSide) {
    addArea({{40.0f, 40.0f}, {80.0f, 40.0f}, {60.0f, 80.0f}}, {EdgeKind::Hedge, EdgeKind::Fence, EdgeKind::Wall}, 2);
    pick(PickKind::LotArea, 0);
    // The click is 1 m from corner 0, well within reach. The edit returns true even though it
    // refuses, so the press is used up and does not go on to the Select tool.
    EXPECT_TRUE(pointFrame(true, {41.0f, 40.0f}, true, true, false, true));
    EXPECT_EQ(game->toastText, "An area needs at least three points");
    EXPECT_EQ(world().areas[0].points.size(), 3u);
    EXPECT_TRUE(st().undoList.empty());

    // The gate on the last side moves to the first once that side is gone.
    addArea(kSquare, kSquareEdges, 3);
    pick(PickKind::LotArea, 1);
    EXPECT_TRUE(test::undoRestoresBytes(
        *game, scratch(), [&] { EXPECT_TRUE(pointFrame(true, {79.0f, 41.0f}, true, true, false, true)); }));
    // Corner 1 at (80, 40) goes and takes side 1, the fence, with it. Three sides leave the
    // indices 0 to 2, so the gate's 3 is past the end and becomes 0.
    const MapArea& area = world().areas[1];
    EXPECT_EQ(area.points, (std::vector<MapPoint>{{40.0f, 40.0f}, {80.0f, 80.0f}, {40.0f, 80.0f}}));
    EXPECT_EQ(area.edges, (std::vector<EdgeKind>{EdgeKind::Hedge, EdgeKind::Wall, EdgeKind::Hedge}));
    EXPECT_EQ(area.gate, 0);
    EXPECT_EQ(st().dragPoint, -1);
}

TEST_F(Lots, CtrlSplitsTheNearestSideAndBothHalvesKeepItsKind) {
    struct Case {
        const char*           name;
        glm::vec2             click;
        int32_t               gate;
        std::vector<MapPoint> points;
        std::vector<EdgeKind> edges;
        int32_t               gateAfter;
    };
    // The new corner goes in right after the start of the split side, at the clicked spot and not
    // on the line. A gate on a later side moves up by one: splitting side 1 turns gate 2 into 3.
    // Splitting the closing side 3 adds the corner at the end, so gate 0 keeps its index.
    const Case cases[] = {
        {"the second side, gate after it",
         {81.0f, 60.0f},
         2,
         {{40.0f, 40.0f}, {80.0f, 40.0f}, {81.0f, 60.0f}, {80.0f, 80.0f}, {40.0f, 80.0f}},
         {EdgeKind::Hedge, EdgeKind::Fence, EdgeKind::Fence, EdgeKind::Wall, EdgeKind::Hedge},
         3},
        {"the closing side, gate on the split side",
         {39.0f, 60.0f},
         0,
         {{40.0f, 40.0f}, {80.0f, 40.0f}, {80.0f, 80.0f}, {40.0f, 80.0f}, {39.0f, 60.0f}},
         {EdgeKind::Hedge, EdgeKind::Fence, EdgeKind::Wall, EdgeKind::Hedge, EdgeKind::Hedge},
         0},
        {"the first side, inside",
         {60.0f, 42.0f},
         1,
         {{40.0f, 40.0f}, {60.0f, 42.0f}, {80.0f, 40.0f}, {80.0f, 80.0f}, {40.0f, 80.0f}},
         {EdgeKind::Hedge, EdgeKind::Hedge, EdgeKind::Fence, EdgeKind::Wall, EdgeKind::Hedge},
         2},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh square, since the one before has left five corners and
        // perhaps a moved gate.
        world().areas.clear();
        addArea(kSquare, kSquareEdges, c.gate);
        pick(PickKind::LotArea, 0);
        EXPECT_TRUE(test::undoRestoresBytes(
            *game, scratch(), [&] { EXPECT_TRUE(pointFrame(true, c.click, true, true, true)) << c.name; }))
            << c.name;
        EXPECT_EQ(world().areas[0].points, c.points) << c.name;
        EXPECT_EQ(world().areas[0].edges, c.edges) << c.name;
        EXPECT_EQ(world().areas[0].gate, c.gateAfter) << c.name;
    }
}

TEST_F(Lots, CtrlFarFromTheOutlineOrWithoutCtrlLeavesTheArea) {
    addArea(kSquare, kSquareEdges, 0);
    pick(PickKind::LotArea, 0);
    // Reach 2.5 m at this view: a point goes in within 3.75 m of a side.
    EXPECT_FALSE(pointFrame(true, {60.0f, 42.0f}, true, true)) << "without Ctrl the press is the Select tool's";
    // The side lies at z = 40, so this click is 4 m inside it and the next one 4 m outside: both
    // just miss the 3.75 m.
    EXPECT_FALSE(pointFrame(true, {60.0f, 44.0f}, true, true, true)) << "beyond 1.5 times the reach";
    EXPECT_FALSE(pointFrame(true, {60.0f, 36.0f}, true, true, true)) << "outside, beyond the reach";
    // A point goes in on the press frame only. If a held button were enough, each frame of a drag
    // would add another one.
    EXPECT_FALSE(pointFrame(true, {60.0f, 42.0f}, false, true, true)) << "held, not pressed";
    EXPECT_EQ(world().areas[0].points, kSquare);
    EXPECT_TRUE(st().undoList.empty());
}

TEST_F(Lots, DraggedCornerFollowsTheCursorInOneSnapshot) {
    addArea(kSquare, kSquareEdges, 0);
    pick(PickKind::LotArea, 0);
    EXPECT_TRUE(test::undoRestoresBytes(*game, scratch(), [&] {
        // The press lands about 1.4 m from corner 2 and takes hold of it. Later frames set the
        // corner to the cursor itself and keep no offset from the press, so it ends at exactly
        // (95, 90).
        EXPECT_TRUE(pointFrame(true, {81.0f, 81.0f}, true, true));
        EXPECT_EQ(st().dragPoint, 2);
        EXPECT_TRUE(pointFrame(true, {90.0f, 85.0f}, false, true));
        // The position passed here is meaningless because the cursor is off the ground. The edit
        // still returns true: the drag goes on and keeps the mouse to itself.
        EXPECT_TRUE(game->editLotAreaPoints({0.0f, 0.0f}, false, false, false)) << "off the ground: held still";
        EXPECT_TRUE(pointFrame(true, {95.0f, 90.0f}, false, true));
        EXPECT_TRUE(pointFrame(true, {95.0f, 90.0f}, false, false));
    }));
    EXPECT_EQ(world().areas[0].points[2], (MapPoint{95.0f, 90.0f}));
    EXPECT_EQ(st().dragPoint, -1);
}

TEST_F(Lots, BoundaryPointsDragAddAndRemove) {
    addBoundary({{40.0f, 40.0f}, {100.0f, 40.0f}});
    pick(PickKind::Boundary, 0);
    // With Alt, the click half a metre from the end would remove that point and leave a line of
    // one, so the edit answers with a message and takes no snapshot.
    EXPECT_TRUE(pointFrame(false, {100.5f, 40.0f}, true, true, false, true));
    EXPECT_EQ(game->toastText, "A boundary needs at least two points");
    EXPECT_TRUE(st().undoList.empty());

    // Reach 2 m at this view: a point goes in within 3 m of the line.
    EXPECT_FALSE(pointFrame(false, {70.0f, 43.5f}, true, true, true));
    EXPECT_TRUE(test::undoRestoresBytes(
        *game, scratch(), [&] { EXPECT_TRUE(pointFrame(false, {70.0f, 42.5f}, true, true, true)); }));
    EXPECT_EQ(world().boundaries[0].points,
              (std::vector<MapPoint>{{40.0f, 40.0f}, {70.0f, 42.5f}, {100.0f, 40.0f}}));

    pick(PickKind::Boundary, 0);  // a step back or forward may clear the pick
    // The click is 1 m from the point just added and about 29 m from either end, so only the
    // middle point can be meant.
    EXPECT_TRUE(test::undoRestoresBytes(
        *game, scratch(), [&] { EXPECT_TRUE(pointFrame(false, {71.0f, 42.5f}, true, true, false, true)); }));
    EXPECT_EQ(world().boundaries[0].points, (std::vector<MapPoint>{{40.0f, 40.0f}, {100.0f, 40.0f}}));

    pick(PickKind::Boundary, 0);
    EXPECT_TRUE(test::undoRestoresBytes(*game, scratch(), [&] {
        EXPECT_TRUE(pointFrame(false, {40.5f, 40.0f}, true, true));
        EXPECT_TRUE(pointFrame(false, {30.0f, 35.0f}, false, true));
        EXPECT_TRUE(pointFrame(false, {30.0f, 35.0f}, false, false));
    }));
    EXPECT_EQ(world().boundaries[0].points[0], (MapPoint{30.0f, 35.0f}));
}

// A press takes its snapshot before it is known whether the point will move. If it does not, the
// release has to take that snapshot back, or each plain click would cost an undo step.
TEST_F(Lots, PointPressWithoutMovingLeavesBothUndoListsAsTheyWere) {
    addArea(kSquare, kSquareEdges, 0);
    addBoundary({{100.0f, 40.0f}, {160.0f, 40.0f}});
    // A full history with a redo entry: the press's push drops the oldest and
    // empties redo; giving it back must restore both.
    test::fillHistoryWithRedo(*game);
    const std::vector<std::string> undoBefore = test::snapshotDescriptions(st().undoList);
    const uint64_t                 dropped = st().droppedUndoCount;
    // 30 entries make a full list. Only then does the press push out the oldest entry, which is
    // the harder one to give back.
    ASSERT_EQ(undoBefore.size(), 30u);

    struct Case {
        const char* name;
        bool        area;
        PickKind    kind;
        glm::vec2   at;
    };
    const Case cases[] = {{"lot area corner", true, PickKind::LotArea, {40.5f, 40.0f}},
                          {"boundary point", false, PickKind::Boundary, {160.0f, 40.5f}}};
    for (const Case& c : cases) {
        pick(c.kind, 0);
        EXPECT_TRUE(pointFrame(c.area, c.at, true, true)) << c.name;
        // Shows that the press did change the history, so the comparison after the release tests a
        // real restoration.
        EXPECT_NE(test::snapshotDescriptions(st().undoList), undoBefore) << c.name;
        // Held with the cursor off the ground: the point stays.
        game->input.mousePressed[SDL_BUTTON_LEFT] = 0;
        EXPECT_TRUE(c.area ? game->editLotAreaPoints(c.at, false, false, false)
                           : game->editBoundaryPoints(c.at, false, false, false))
            << c.name;
        EXPECT_TRUE(pointFrame(c.area, c.at, false, false)) << c.name;

        EXPECT_EQ(test::snapshotDescriptions(st().undoList), undoBefore) << c.name;
        EXPECT_EQ(test::snapshotDescriptions(st().redoList), std::vector<std::string>{"redo"}) << c.name;
        // The counter of dropped snapshots went up when the oldest was pushed out and must come
        // down again with it. The second case relies on this too, since it starts from the history
        // the first one leaves.
        EXPECT_EQ(st().droppedUndoCount, dropped) << c.name;
        EXPECT_EQ(st().dragPoint, -1) << c.name;
    }
    EXPECT_EQ(world().areas[0].points, kSquare);
}

//-----------------------------------------------------------------------------
// Baking
//-----------------------------------------------------------------------------

TEST(LotsChaining, SegmentsChainIntoBoundaries) {
    using Points = std::vector<MapPoint>;
    struct Made {
        uint8_t kind;
        float   height;
        Points  points;
    };
    struct Case {
        const char*                 name;
        std::vector<BarrierSegment> segments;
        std::vector<Made>           made;
    };
    // A segment joins the chain if it starts where the last one ended and has the same kind and
    // nearly the same height. 1.205 m joins a 1.2 m chain, which keeps its first height; 1.5 m
    // starts a new one, and so does a gap of 0.1 m. A meeting point is dropped only when the line
    // runs straight on. In the turn back, dropping (10, 0) would leave 5 m of a hedge that reaches
    // 10 m.
    const Case cases[] = {
        {"collinear segments merge into one straight side",
         {lotSegment(0, 0, 1.2f, {0, 0}, {10, 0}), lotSegment(0, 0, 1.2f, {10, 0}, {20, 0}),
          lotSegment(0, 0, 1.2f, {20, 0}, {30, 0})},
         {{0, 1.2f, {{0, 0}, {30, 0}}}}},
        {"a bend keeps its corner",
         {lotSegment(0, 1, 1.5f, {0, 0}, {10, 0}), lotSegment(0, 1, 1.5f, {10, 0}, {10, 10}),
          lotSegment(0, 1, 1.5f, {10, 10}, {10, 20})},
         {{1, 1.5f, {{0, 0}, {10, 0}, {10, 20}}}}},
        {"a change of kind starts a new boundary",
         {lotSegment(0, 0, 1.2f, {0, 0}, {10, 0}), lotSegment(0, 2, 1.2f, {10, 0}, {20, 0})},
         {{0, 1.2f, {{0, 0}, {10, 0}}}, {2, 1.2f, {{10, 0}, {20, 0}}}}},
        {"a change of height starts a new boundary; 0.01 m is the same",
         {lotSegment(0, 0, 1.2f, {0, 0}, {10, 0}), lotSegment(0, 0, 1.205f, {10, 0}, {20, 0}),
          lotSegment(0, 0, 1.5f, {20, 0}, {30, 0})},
         {{0, 1.2f, {{0, 0}, {20, 0}}}, {0, 1.5f, {{20, 0}, {30, 0}}}}},
        {"a gap starts a new boundary",
         {lotSegment(0, 0, 1.2f, {0, 0}, {10, 0}), lotSegment(0, 0, 1.2f, {10.1f, 0}, {20, 0})},
         {{0, 1.2f, {{0, 0}, {10, 0}}}, {0, 1.2f, {{10.1f, 0}, {20, 0}}}}},
        {"a turn back is a corner", {lotSegment(0, 0, 1.2f, {0, 0}, {10, 0}), lotSegment(0, 0, 1.2f, {10, 0}, {5, 0})},
         {{0, 1.2f, {{0, 0}, {10, 0}, {5, 0}}}}},
        {"nothing", {}, {}},
    };
    for (const Case& c : cases) {
        const std::vector<MapBoundary> made = chainBoundarySegments(c.segments);
        // Stops the test on a wrong count, because the loop reads both lists by the same index.
        ASSERT_EQ(made.size(), c.made.size()) << c.name;
        for (size_t i = 0; i < made.size(); ++i) {
            EXPECT_EQ(static_cast<uint8_t>(made[i].kind), c.made[i].kind) << c.name;
            EXPECT_EQ(made[i].height, c.made[i].height) << c.name;
            EXPECT_EQ(made[i].points, c.made[i].points) << c.name;
        }
    }
}

TEST_F(Lots, BakingABuildingsBoundariesMakesItsLotRecordWithFourNoneSides) {
    addBuilding({100.0f, 100.0f}, 10.0f, 8.0f, 0.0f);
    // Building 1's segment comes first in the list, so taking building 0's must go by the lot id
    // and not by position. Its two segments meet at (110, 110) at a right angle and become one
    // boundary of three points.
    game->townBuild.lotBoundarySegments = {lotSegment(1, 0, 1.2f, {0, 0}, {5, 0}),
                                 lotSegment(0, 0, 1.2f, {90, 110}, {110, 110}),
                                 lotSegment(0, 0, 1.2f, {110, 110}, {110, 90})};
    EXPECT_EQ(game->countGeneratedBoundaries(0), 2u);
    EXPECT_EQ(game->countGeneratedBoundaries(1), 1u);
    EXPECT_EQ(game->countGeneratedBoundaries(-1), 0u);
    EXPECT_TRUE(test::undoRestoresBytes(*game, scratch(), [&] { EXPECT_EQ(game->bakeLotBoundaries(0, true), 1u); }));
    EXPECT_EQ(game->toastText, "1 boundaries are drawn ones now: the Select tool reshapes and deletes them");
    ASSERT_EQ(world().boundaries.size(), 1u);
    EXPECT_EQ(world().boundaries[0].points, (std::vector<MapPoint>{{90, 110}, {110, 110}, {110, 90}}));
    ASSERT_EQ(world().lots.size(), 1u);
    // The record is tied to the building by its centre. 3 on a side means None: the drawn boundary
    // now stands there, and without this the building would generate its own again beside it.
    const MapLot expected{.x = 100.0f, .z = 100.0f, .front = 3, .right = 3, .back = 3, .left = 3};
    EXPECT_EQ(world().lots[0], expected);

    // Back to as generated: the record says nothing and goes.
    MapLot& lot = world().lots[0];
    // -1 means as generated. The reference must not be used after the next call, which erases the
    // record it points to.
    lot.front = lot.right = lot.back = lot.left = -1;
    game->dropDefaultLotOverrides();
    EXPECT_TRUE(world().lots.empty());
}

TEST_F(Lots, BakingAnAreasBoundariesSwitchesItsSidesOff) {
    // Two edges for four sides: baking has to fill the list up to one a side before it switches
    // them off, or the sides without an entry would go on generating.
    addArea(kSquare, {EdgeKind::Hedge, EdgeKind::Fence}, 0);
    addArea(kSquare, kSquareEdges, 0);
    game->townBuild.lotBoundarySegments = {lotSegment(-2, 0, 1.2f, {40, 40}, {80, 40}),
                                 lotSegment(-1, 1, 1.5f, {40, 40}, {80, 40})};
    EXPECT_EQ(game->bakeLotBoundaries(-5, true), 0u) << "no segments: nothing";
    EXPECT_TRUE(st().undoList.empty());
    // The flag asks for the message and the snapshot. Without it the caller has to take the
    // snapshot, which lets a bake over several lots stay one undo step.
    EXPECT_EQ(game->bakeLotBoundaries(-1, false), 1u);
    EXPECT_TRUE(st().undoList.empty()) << "without a report it takes no snapshot";
    EXPECT_EQ(world().areas[0].edges, std::vector<EdgeKind>(4, EdgeKind::None)) << "one a side, all None";
    // The second area has the same outline and its own segment under -2, so only the lot id keeps
    // it out of this bake.
    EXPECT_EQ(world().areas[1].edges, kSquareEdges);
    ASSERT_EQ(world().boundaries.size(), 1u);
    EXPECT_EQ(world().boundaries[0].kind, BoundaryKind::Fence);
    EXPECT_EQ(world().boundaries[0].height, 1.5f);
}

TEST_F(Lots, DrawnBoundariesAreNeverBakedAsLotAreaZerosOwn) {
    // The town build lists drawn boundaries' segments under -1, lot area 0's id.
    addArea(kSquare, kSquareEdges, 0);
    addBoundary({{100.0f, 40.0f}, {160.0f, 40.0f}});
    game->townBuild.lotBoundarySegments = {lotSegment(-1, 0, 1.2f, {40, 40}, {80, 40}),
                                 lotSegment(-1, 0, 1.2f, {100, 40}, {130, 40})};
    EXPECT_EQ(game->countGeneratedBoundaries(-1), 1u);
    // The circle covers the drawn boundary's segment, which is left out because it is drawn
    // already. Area 0's own segment ends at (80, 40), 40 m away, and so is out of reach.
    EXPECT_EQ(game->bakeBoundariesAround({120.0f, 40.0f}, 30.0f), 0u);
    EXPECT_EQ(game->toastText, "No generated hedges, fences or walls there");
    EXPECT_EQ(world().boundaries.size(), 1u);
    EXPECT_EQ(world().areas[0].edges, kSquareEdges);
    EXPECT_TRUE(st().undoList.empty());
}

TEST_F(Lots, BakingRoundAPointTakesEveryLotWithAnEndInReach) {
    addBuilding({100.0f, 100.0f}, 10.0f, 8.0f, 0.0f);
    addBuilding({150.0f, 100.0f}, 10.0f, 8.0f, 0.0f);
    addArea(kSquare, kSquareEdges, 0);
    game->townBuild.lotBoundarySegments = {
        lotSegment(1, 0, 1.2f, {140, 110}, {160, 110}),  // building 1, 30 m away
        lotSegment(-1, 2, 1.8f, {80, 80}, {80, 95}),     // area 0, an end 20 m away
        lotSegment(-1, 2, 1.8f, {80, 95}, {80, 60}),     // a turn back: a corner
        lotSegment(0, 0, 1.2f, {90, 110}, {110, 110}),   // building 0
        lotSegment(0, 1, 1.2f, {110, 110}, {110, 90}),   // another kind: a second boundary
    };
    // The nearest end is (90, 110), about 14.1 m away.
    EXPECT_EQ(game->bakeBoundariesAround({100.0f, 100.0f}, 5.0f), 0u) << "no end within 5 m";
    EXPECT_EQ(game->toastText, "No generated hedges, fences or walls there");
    EXPECT_TRUE(st().undoList.empty());

    EXPECT_TRUE(test::undoRestoresBytes(*game, scratch(), [&] {
        // Within 25 m are an end of building 0 at 14.1 m and one of area 0 at (80, 95), about 20.6
        // m. Building 1's nearest end is 41.2 m away. One end in reach takes the whole lot, so
        // area 0's (80, 60) comes along from 44.7 m.
        EXPECT_EQ(game->bakeBoundariesAround({100.0f, 100.0f}, 25.0f), 3u);
    }));
    EXPECT_EQ(game->toastText, "3 boundaries from 2 lots are drawn ones now");
    // Buildings first, then the areas (their ids taken as unsigned).
    ASSERT_EQ(world().boundaries.size(), 3u);
    // As an unsigned number -1 is the largest there is, so area 0 sorts behind building 0.
    // Building 0 gives two boundaries because its hedge and fence do not chain, and area 0 gives
    // one.
    EXPECT_EQ(world().boundaries[0].kind, BoundaryKind::Hedge);
    EXPECT_EQ(world().boundaries[1].kind, BoundaryKind::Fence);
    EXPECT_EQ(world().boundaries[2].points, (std::vector<MapPoint>{{80, 80}, {80, 95}, {80, 60}}));
    ASSERT_EQ(world().lots.size(), 1u) << "building 1 is out of reach";
    EXPECT_EQ(world().lots[0].x, 100.0f);
    EXPECT_EQ(world().areas[0].edges, std::vector<EdgeKind>(4, EdgeKind::None));
}

TEST_F(Lots, BakingPropsPlacesThoseWithAModelAndSwitchesEveryKindOff) {
    const ModelDef* shed = rules().findModel("Shed");
    const ModelDef* car = rules().findModel("Car");
    ASSERT_NE(shed, nullptr);
    ASSERT_NE(car, nullptr);
    addBuilding({100.0f, 100.0f}, 10.0f, 8.0f, 0.0f);
    addArea(kSquare, kSquareEdges, 0);
    // Fills the generated props and their owners, two lists that run in parallel: the owner at
    // index i is the lot of the prop at index i. The second prop has no model on purpose.
    const auto craft = [&] {
        game->townProps = {{.model = shed, .x = 95.0f, .z = 110.0f, .yaw = 0.5f, .scale = 1.1f},
                           {.model = nullptr, .x = 96.0f, .z = 110.0f},
                           {.model = car, .x = 50.0f, .z = 50.0f, .yaw = 1.0f, .scale = 0.9f},
                           {.model = car, .x = 60.0f, .z = 50.0f}};
        game->townBuild.lotPropOwners = {0, 0, -1, -1};
    };
    craft();
    // The count includes the prop without a model, but baking it yields 1 and not 2, since a
    // placed prop is stored by its model's id.
    EXPECT_EQ(game->countGeneratedProps(0), 2u);
    EXPECT_EQ(game->countGeneratedProps(-1), 2u);
    EXPECT_EQ(game->bakeLotProps(1), 0u);
    EXPECT_TRUE(st().undoList.empty());

    EXPECT_TRUE(test::undoRestoresBytes(*game, scratch(), [&] { EXPECT_EQ(game->bakeLotProps(0), 1u); }));
    EXPECT_EQ(game->toastText, "1 props are placed ones now: the Select tool moves, turns and deletes them");
    ASSERT_EQ(world().decorProps.size(), 1u);
    EXPECT_EQ(world().decorProps[0], (MapObject{.id = "Shed", .x = 95.0f, .z = 110.0f, .yaw = 0.5f, .scale = 1.1f}));
    ASSERT_EQ(world().lots.size(), 1u);
    // All sixteen bits are set, one for each kind the lot could generate, so no prop grows back
    // beside the placed one, including kinds that are not there now.
    EXPECT_EQ(world().lots[0], (MapLot{.x = 100.0f, .z = 100.0f, .without = 0xFFFF}));

    // Filled again, so that the second bake does not depend on what the undo and redo left in the
    // generated lists.
    craft();
    EXPECT_EQ(game->bakeLotProps(-1), 2u);
    EXPECT_EQ(world().areas[0].without, 0xFFFFu);
    // The shed from building 0 is still there, so the two cars make three.
    EXPECT_EQ(world().decorProps.size(), 3u);
}

//-----------------------------------------------------------------------------
// Lot records and corners
//-----------------------------------------------------------------------------

TEST_F(Lots, LotRecordsMatchTheirBuildingWithinOneAndAHalfMetres) {
    addBuilding({100.0f, 100.0f}, 10.0f, 8.0f, 0.0f);
    // Asking for a record to be made does not help past the end of the list, since there is no
    // building whose centre it could take.
    EXPECT_EQ(game->lotOverrideFor(1, true), nullptr) << "past the buildings";
    EXPECT_EQ(game->lotOverrideFor(0, false), nullptr);
    world().lots.push_back({.x = 101.5f, .z = 100.0f, .garden = 1});  // 1.5 m: not its own
    world().lots.push_back({.x = 101.0f, .z = 101.0f, .garden = 2});
    world().lots.push_back({.x = 100.0f, .z = 100.0f, .garden = 0});
    // The limit leaves out exactly 1.5 m. (101, 101) is about 1.41 m away and is the first to
    // match; the record at the very centre comes later and is not preferred. As one was found,
    // none is added.
    MapLot* found = game->lotOverrideFor(0, true);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->garden, 2) << "the first within reach";
    EXPECT_EQ(world().lots.size(), 3u);

    world().lots.clear();
    // With no record left one is made at the building's centre, all defaults. The pointer leads
    // into the list, so it holds only until the list changes.
    MapLot* made = game->lotOverrideFor(0, true);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(*made, (MapLot{.x = 100.0f, .z = 100.0f}));

    world().lots = {{.x = 100.0f, .z = 100.0f, .garden = 1}, {.x = 101.0f, .z = 100.0f},
                    {.x = 101.5f, .z = 100.0f, .props = 2}, {.x = 300.0f, .z = 0.0f, .without = 4}};
    // Every record within reach of the old centre is set to the new one, not shifted by the
    // difference: the one at x = 101 ends at 200 and not at 201.
    game->moveLotOverrides({100.0f, 100.0f}, {200.0f, 50.0f});
    EXPECT_EQ(world().lots[0].x, 200.0f);
    EXPECT_EQ(world().lots[0].z, 50.0f);
    EXPECT_EQ(world().lots[1].x, 200.0f);
    EXPECT_EQ(world().lots[2].x, 101.5f) << "1.5 m away stays";
    // Only the second record says nothing, so it goes and the later ones move up by one. The third
    // then answers at index 1 and the fourth at index 2.
    game->dropDefaultLotOverrides();
    ASSERT_EQ(world().lots.size(), 3u);
    EXPECT_EQ(world().lots[0].garden, 1);
    EXPECT_EQ(world().lots[1].props, 2);
    EXPECT_EQ(world().lots[2].without, 4u);
}

TEST_F(Lots, LotCornersRunFrontRightBackLeft) {
    // Buildings hold a plain pointer to their plot, and the fixture's game outlives the locals of
    // the test body. Static plots are still there when it is torn down.
    static PlotDef garden;
    garden.lot = LotGarden;
    static PlotDef shop;
    shop.lot = LotCarPark;
    addBuilding({100.0f, 100.0f}, 10.0f, 8.0f, 0.0f);
    std::array<glm::vec2, 4> corners{};
    EXPECT_FALSE(game->townBuildingLotCorners(0, corners)) << "no lot margins yet";
    // The clearances run parallel to the buildings, and there is one entry. They count from the
    // walls outwards, not from the centre.
    game->townBuild.civicPlan.clearances = {{.side1 = 30.0f, .side2 = 2.0f, .front = 25.0f, .back = 30.0f}};
    EXPECT_FALSE(game->townBuildingLotCorners(1, corners));

    struct Case {
        const char*              name;
        const PlotDef*           plot;
        float                    yaw;
        std::array<glm::vec2, 4> corners;
    };
    const float half = 1.57079633f;
    // With no turn the front is at z = 100 + 4 + 25 = 129 and the back at 100 - 4 - 20 = 76, the
    // 30 m being cut to 20. The sides are at x = 100 - 5 - 18 = 77 and 100 + 5 + 2 = 107. A garden
    // cuts further: 100 - 5 - 6 = 89 and 100 - 4 - 14 = 82.
    const Case cases[] = {
        // Limits 18 m aside and 20 m back; the front is never limited.
        {"no plot", nullptr, 0.0f, {{{77, 129}, {107, 129}, {107, 76}, {77, 76}}}},
        {"a garden keeps 6 m aside and 14 m back", &garden, 0.0f, {{{89, 129}, {107, 129}, {107, 82}, {89, 82}}}},
        {"a car park plot", &shop, 0.0f, {{{77, 129}, {107, 129}, {107, 76}, {77, 76}}}},
        // Facing +x: forward (1, 0), across (0, -1).
        {"turned a quarter", &garden, half, {{{129, 111}, {129, 93}, {82, 93}, {82, 111}}}},
    };
    for (const Case& c : cases) {
        // Plot and yaw are changed on the same building, so its size and clearances stay put and
        // only the limits and the direction differ between cases.
        world().townBuildings[0].plot = c.plot;
        world().townBuildings[0].yaw = c.yaw;
        ASSERT_TRUE(game->townBuildingLotCorners(0, corners)) << c.name;
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_NEAR(corners[i].x, c.corners[i].x, 1e-3f) << c.name << " corner " << i;
            EXPECT_NEAR(corners[i].y, c.corners[i].y, 1e-3f) << c.name << " corner " << i;
        }
    }
}

}  // namespace
}  // namespace bkn
