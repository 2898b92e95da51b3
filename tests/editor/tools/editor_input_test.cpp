/*
 * Simulated keys, clicks and timed frames go through the editor's input handling here, and the
 * tests read the outcome from the editor state, the world and the toast text. The first tests call
 * plain rule functions with tables of values. The EditorInput tests share a small pick world and a
 * driver whose ground point stands in for the spot under the cursor; a gesture is a press, some
 * frames and a release. The brush tests open real editor maps instead, so they need rule data
 * loaded before a game is made.
 */
#include "editor/tools/editor_input.h"

#include "editor/tools/tools_table.h"
#include "editor_fixture.h"
#include "pick_world.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace bkn {
namespace {

using test::InputDriver;
using test::PickWorld;

// Radians in one degree, pi / 180. The heading functions work in radians, so tables in degrees are
// multiplied by this on the way in and results divided by it on the way out.
constexpr float kDegree = 0.0174532924f;

// The step depends on the tool: 15 degrees for buildings and unit groups, 45 for props, 90 for
// Select. Shift reverses a building's turn, so 0 - 15 = -15 comes back as 345. Going over a whole
// turn wraps as well: 350 + 90 = 440 gives 80.
TEST(EditorInputRules, SpaceTurnsThePlacingHeading) {
    struct Case {
        const char* name;
        EditorTool  tool;
        bool        shift;
        float       fromDegrees;
        float       toDegrees;
    };
    const Case cases[] = {
        {"Building", EditorTool::Building, false, 0.0f, 15.0f},
        {"Building with Shift wraps back", EditorTool::Building, true, 0.0f, 345.0f},
        {"Unit group", EditorTool::UnitGroup, false, 30.0f, 45.0f},
        {"Prop", EditorTool::Prop, false, 0.0f, 45.0f},
        {"Prop ignores Shift", EditorTool::Prop, true, 0.0f, 45.0f},
        {"any other tool, past a whole turn", EditorTool::Select, false, 350.0f, 80.0f},
    };
    for (const Case& c : cases) {
        const float turned = turnedPlaceHeading(c.fromDegrees * kDegree, c.tool, c.shift);
        EXPECT_NEAR(turned / kDegree, c.toDegrees, 0.01f) << c.name;
        EXPECT_GE(turned, 0.0f) << c.name;
    }
}

TEST(EditorInputRules, GridSnapping) {
    struct Case {
        float     spacing;
        glm::vec2 point;
        glm::vec2 snapped;
    };
    const Case cases[] = {
        {10.0f, {14.9f, 15.0f}, {10.0f, 20.0f}},
        {0.2f, {10.3f, 10.6f}, {10.5f, 10.5f}},   // used as at least 0.5 m
        {0.5f, {-0.25f, 0.26f}, {-0.5f, 0.5f}},   // halves away from zero
    };
    for (const Case& c : cases) {
        const glm::vec2 s = snappedToGrid(c.point, c.spacing);
        EXPECT_FLOAT_EQ(s.x, c.snapped.x);
        EXPECT_FLOAT_EQ(s.y, c.snapped.y);
    }
    // A larger map waits longer between quick rebuilds; the brush stroke test below relies on the
    // same two waits.
    EXPECT_FLOAT_EQ(quickRebuildSeconds(1000.0f), 0.2f);
    EXPECT_FLOAT_EQ(quickRebuildSeconds(600.0f), 0.1f);
    // The drag length that counts as a box grows with the argument but is no plain proportion of
    // it: 40 to 500 is 12.5 times as much, 1.5 to 10 less than 7 times.
    EXPECT_FLOAT_EQ(boxSelectDiagonal(40.0f), 1.5f);
    EXPECT_FLOAT_EQ(boxSelectDiagonal(500.0f), 10.0f);
}

// Holds or lets go of Shift across separate driver calls. Each call with true needs one with false
// after it, or later gestures would still run with Shift down.
void keysHeldShift(InputDriver& drive, bool held) { drive.keysHeld[SDL_SCANCODE_LSHIFT] = held; }

// GoogleTest builds a new fixture for each test, so tool, picks, drawn points and undo list start
// afresh and the counts in one test don't depend on another.
class EditorInput : public ::testing::Test {
protected:
    // The order of these members matters: game and st are references reaching into w, and drive is
    // built from game, so w has to be constructed first.
    PickWorld   w;
    Game&       game = w.game;
    EditorState& st = game.editor;
    InputDriver drive{game};
};

// Ctrl+2 must leave the starting tool, Select, alone; the same key without Ctrl then switches,
// which shows that the modifier made the difference.
TEST_F(EditorInput, NumberKeysChooseToolsOnlyWithoutCtrl) {
    drive.key(SDL_SCANCODE_2, {SDL_SCANCODE_LCTRL});
    EXPECT_EQ(st.tool, EditorTool::Select);
    drive.key(SDL_SCANCODE_2);
    EXPECT_EQ(st.tool, EditorTool::RaiseLower);
    drive.key(SDL_SCANCODE_0);
    EXPECT_EQ(st.tool, EditorTool::Measure);
}

// Points drawn for one shape must not turn up in another, even when the next tool draws too.
TEST_F(EditorInput, DrawnPointsLiveOnlyUnderDrawingTools) {
    chooseTool(st, EditorTool::Road);
    drive.click({10.0f, 10.0f});
    drive.click({30.0f, 10.0f});
    ASSERT_EQ(st.drawPoints.size(), 2u);
    drive.key(SDL_SCANCODE_7);  // River: another drawing tool
    EXPECT_EQ(st.tool, EditorTool::River);
    EXPECT_TRUE(st.drawPoints.empty());

    drive.click({10.0f, 10.0f});
    ASSERT_EQ(st.drawPoints.size(), 1u);
    // Writing the field directly goes round both the number keys and chooseTool, so the points can
    // only be dropped by the frame that follows. The check has to come after that frame.
    st.tool = EditorTool::Prop;  // as the palette sets it
    drive.frame();
    EXPECT_TRUE(st.drawPoints.empty());
}

// One Escape undoes one level. The pick outlives the tool change, both clicks and the first
// Escape, and goes only when no drawn points are left to clear.
TEST_F(EditorInput, EscapeClearsPointsFirstThenThePick) {
    st.pick = w.prop("Tree", {100.0f, 100.0f});
    chooseTool(st, EditorTool::Road);
    drive.click({10.0f, 10.0f});
    drive.click({30.0f, 10.0f});
    drive.key(SDL_SCANCODE_ESCAPE);
    EXPECT_TRUE(st.drawPoints.empty());
    EXPECT_EQ(st.pick.kind, PickKind::Prop);
    drive.key(SDL_SCANCODE_ESCAPE);
    EXPECT_EQ(st.pick.kind, PickKind::None);
}

TEST_F(EditorInput, BracketScalesThePickOrGrowsTheBrush) {
    st.pick = w.prop("Tree", {100.0f, 100.0f});
    chooseTool(st, EditorTool::Road);
    drive.key(SDL_SCANCODE_RIGHTBRACKET);
    // The pick took the key, so the brush keeps its 12 m while the prop goes to a scale of 1.1.
    EXPECT_FLOAT_EQ(st.brushRadius, 12.0f);
    EXPECT_FLOAT_EQ(w.world().decorProps[0].scale, 1.1f);
    drive.key(SDL_SCANCODE_COMMA, {SDL_SCANCODE_LSHIFT});
    EXPECT_NEAR(w.world().decorProps[0].yaw, 90.0f * kDegree, 1e-5f);
    // Scaling and turning are separate edits with a snapshot each, so they can be undone one at a
    // time.
    EXPECT_EQ(st.undoList.size(), 2u);

    chooseTool(st, EditorTool::RaiseLower);
    drive.key(SDL_SCANCODE_RIGHTBRACKET);
    EXPECT_FLOAT_EQ(st.brushRadius, 15.0f);
    drive.key(SDL_SCANCODE_PERIOD);
    EXPECT_FLOAT_EQ(st.brushStrength, 1.4f);
}

TEST_F(EditorInput, DeleteTakesThePickOrThePicks) {
    const Pick a = w.prop("Tree", {20.0f, 20.0f});
    w.prop("Rock", {60.0f, 20.0f});
    w.prop("Bush", {90.0f, 20.0f});
    st.pick = a;
    drive.key(SDL_SCANCODE_DELETE);
    EXPECT_EQ(w.world().decorProps.size(), 2u);
    // With the first prop gone, the two left sit at indices 0 and 1. Picks refer to props by
    // index, so removing several must not let the first removal make the second index stale.
    st.picks = {{PickKind::Prop, 0, kNullEntity}, {PickKind::Prop, 1, kNullEntity}};
    drive.key(SDL_SCANCODE_BACKSPACE);
    EXPECT_TRUE(w.world().decorProps.empty());
    EXPECT_EQ(game.toastText, "Removed 2");
    // One snapshot for each key press, not for each prop: the second press removed two props and
    // added a single entry.
    EXPECT_EQ(st.undoList.size(), 2u);
}

TEST_F(EditorInput, DrawingToolsFinishTheirShapes) {
    struct Case {
        const char*            name;
        EditorTool             tool;
        std::vector<glm::vec2> clicks;
        size_t                 points;  // drawn points left: none once the shape was finished
    };
    // Distances behind the rows: the road's third click is 3 m or 5 m from its second; the farm's
    // last click is 7, 2 off its first point, about 7.3 m and so under 8; the lot area's is 5 m or
    // 2 m off. A closing click needs three points drawn before it, so the farm with two just gains
    // a third.
    const Case cases[] = {
        {"road: a point within 4 m of the last finishes", EditorTool::Road, {{10, 10}, {40, 10}, {43, 10}}, 0},
        {"road: 5 m from the last goes on", EditorTool::Road, {{10, 10}, {40, 10}, {45, 10}}, 3},
        {"field finishes at its third point", EditorTool::Field, {{10, 10}, {40, 10}, {40, 30}}, 0},
        {"ramp finishes at its second point", EditorTool::Ramp, {{10, 10}, {40, 10}}, 0},
        {"farm closes within 8 m of its first point", EditorTool::Farm, {{10, 10}, {60, 10}, {60, 60}, {17, 12}}, 0},
        {"farm with two points does not close", EditorTool::Farm, {{10, 10}, {60, 10}, {17, 12}}, 3},
        {"lot area needs 3 m", EditorTool::LotArea, {{10, 10}, {60, 10}, {60, 60}, {15, 10}}, 4},
        {"lot area closes within 3 m", EditorTool::LotArea, {{10, 10}, {60, 10}, {60, 60}, {12, 10}}, 0},
    };
    for (const Case& c : cases) {
        chooseTool(st, c.tool);
        // The first lot area row leaves four points and the next row uses the same tool, so there
        // is no change of tool to clear them.
        st.drawPoints.clear();
        w.world().roads.clear();  // the last case's road would catch these clicks
        for (const glm::vec2 at : c.clicks) drive.click(at);
        EXPECT_EQ(st.drawPoints.size(), c.points) << c.name;
    }
}

TEST_F(EditorInput, RoadClicksLayARoadAndAShortOneIsDropped) {
    chooseTool(st, EditorTool::Road);
    // Two clicks 3 m apart: the second finishes a road of one point, which is dropped.
    drive.click({20.0f, 30.0f});
    drive.click({23.0f, 30.0f});
    EXPECT_TRUE(st.drawPoints.empty());
    EXPECT_TRUE(w.world().roads.empty());
    // A dropped shape leaves no undo entry either, so Ctrl+Z never has an empty step to go
    // through.
    EXPECT_TRUE(st.undoList.empty());
    drive.click({20.0f, 30.0f});
    drive.click({100.0f, 30.0f});
    // The second click was 80 m from the first and only added a point, so Enter has to finish this
    // road.
    drive.key(SDL_SCANCODE_RETURN);
    ASSERT_EQ(w.world().roads.size(), 1u);
    EXPECT_EQ(st.pick, (Pick{PickKind::Road, 0, kNullEntity}));
    // A click near the road's end lands on it.
    drive.click({104.0f, 36.0f});
    // The click is 4 m and 6 m off, about 7.2 m from the road's end, and the point takes the end's
    // exact coordinates so that the two roads join.
    ASSERT_EQ(st.drawPoints.size(), 1u);
    EXPECT_FLOAT_EQ(st.drawPoints[0].x, 100.0f);
    EXPECT_FLOAT_EQ(st.drawPoints[0].y, 30.0f);
}

TEST_F(EditorInput, BackspaceTakesAPointAndEnterFinishes) {
    chooseTool(st, EditorTool::Boundary);
    drive.click({10.0f, 10.0f});
    drive.click({30.0f, 10.0f});
    // While points are drawn, Backspace takes the last of them; with none drawn it deletes picks,
    // as the delete test shows.
    drive.key(SDL_SCANCODE_BACKSPACE);
    EXPECT_EQ(st.drawPoints.size(), 1u);
    drive.key(SDL_SCANCODE_RETURN);  // one point is too few: dropped quietly
    EXPECT_TRUE(st.drawPoints.empty());
    EXPECT_TRUE(w.world().boundaries.empty());
    drive.click({10.0f, 10.0f});
    drive.click({60.0f, 10.0f}, {SDL_SCANCODE_LSHIFT});  // Shift with points drawn adds a point
    EXPECT_EQ(st.drawPoints.size(), 2u);
    drive.key(SDL_SCANCODE_KP_ENTER);
    EXPECT_EQ(w.world().boundaries.size(), 1u);
    // Only the finished boundary took a snapshot; the dropped one left none.
    EXPECT_EQ(st.undoList.size(), 1u);
}

TEST_F(EditorInput, CopyPastePressStartsABoxQuietly) {
    chooseTool(st, EditorTool::CopyPaste);
    drive.ground = glm::vec2(20.0f, 20.0f);
    // The press is written straight into the game's input, as both newly pressed and held. The
    // ground point is set before it because the box starts from there.
    game.input.mousePressed[SDL_BUTTON_LEFT] = 1;
    game.input.mouseHeld[SDL_BUTTON_LEFT] = 1;
    drive.frame();
    EXPECT_TRUE(st.copyBoxDragging);
    EXPECT_EQ(st.copyBoxFrom, glm::vec2(20.0f, 20.0f));
    drive.frame();  // still held
    EXPECT_TRUE(st.copyBoxDragging);
    EXPECT_EQ(game.toastText, "");
}

TEST_F(EditorInput, ClicksReachTheirToolsOperations) {
    // A point tool places at the click; Shift+click takes it away.
    chooseTool(st, EditorTool::Prop);
    st.toolLists.props.clear();
    drive.click({40.0f, 40.0f});
    drive.frame();
    // Measure: first, second, a new first; Shift+click clears.
    chooseTool(st, EditorTool::Measure);
    drive.click({10.0f, 10.0f});
    drive.click({50.0f, 10.0f});
    EXPECT_TRUE(st.hasMeasureA && st.hasMeasureB);
    EXPECT_FLOAT_EQ(st.measureB.x, 50.0f);
    // With both ends set, a third click starts a new measurement, so the old second end has to be
    // forgotten.
    drive.click({30.0f, 30.0f});
    EXPECT_TRUE(st.hasMeasureA);
    EXPECT_FALSE(st.hasMeasureB);
    drive.click({30.0f, 30.0f}, {SDL_SCANCODE_LSHIFT});
    EXPECT_FALSE(st.hasMeasureA);
    // Ambience: a click without a known sound says so.
    chooseTool(st, EditorTool::Ambience);
    st.ambienceSound = "NoSuchSound";
    drive.click({30.0f, 30.0f});
    EXPECT_EQ(game.toastText, "Pick a sound first");
    // The toast must change from the earlier one, which shows that Shift led to removal and not to
    // placing again.
    drive.click({30.0f, 30.0f}, {SDL_SCANCODE_LSHIFT});
    EXPECT_EQ(game.toastText, "No ambience area there");
}

TEST_F(EditorInput, ScatterStrokeTakesOneSnapshotAndDabsWhileHeld) {
    chooseTool(st, EditorTool::Scatter);
    drive.press({30.0f, 30.0f});
    EXPECT_TRUE(st.stroking);
    EXPECT_EQ(st.undoList.size(), 1u);
    // Held: a dab now and then; the timer restarts at 0.12 s after each.
    drive.frame(0.05f);
    EXPECT_NEAR(st.scatterTimer, 0.12f - 0.05f, 1e-5f);
    drive.release({30.0f, 30.0f});
    EXPECT_FALSE(st.stroking);
    // The snapshot belongs to the press, so one undo takes back the whole stroke however many dabs
    // it made.
    EXPECT_EQ(st.undoList.size(), 1u);
}

TEST_F(EditorInput, UnitGroupDragEndsInItsOperation) {
    chooseTool(st, EditorTool::UnitGroup);
    drive.press({20.0f, 20.0f});
    EXPECT_TRUE(st.groupBoxDrag);
    drive.ground = glm::vec2(60.0f, 50.0f);
    drive.frame();
    EXPECT_EQ(st.groupDragTo, glm::vec2(60.0f, 50.0f));
    drive.release({60.0f, 50.0f});
    EXPECT_FALSE(st.groupBoxDrag);
    EXPECT_EQ(game.toastText, "Pick a unit type first");  // the world's data has no units
    // Shift: removing; nothing is there.
    drive.press({20.0f, 20.0f});
    // Shift goes down only after the press, so it is the state at release that chooses between
    // placing and removing.
    keysHeldShift(drive, true);
    drive.release({60.0f, 50.0f});
    keysHeldShift(drive, false);
    EXPECT_EQ(game.toastText, "No placed units there");
}

TEST_F(EditorInput, SnappingOnlyForPlacingTools) {
    st.snapToGrid = true;
    st.snapSpacing = 0.2f;
    chooseTool(st, EditorTool::Prop);
    drive.ground = glm::vec2(10.3f, 10.6f);
    drive.frame();
    EXPECT_FLOAT_EQ(st.cursorGround.x, 10.5f);
    EXPECT_FLOAT_EQ(st.cursorGround.y, 10.5f);
    EXPECT_TRUE(st.cursorOnGround);
    // The ground point has not changed; only the tool has, and the raw 10.3 comes through.
    chooseTool(st, EditorTool::Select);
    drive.frame();
    EXPECT_FLOAT_EQ(st.cursorGround.x, 10.3f);

    drive.ground.reset();
    drive.frame();
    EXPECT_FALSE(st.cursorOnGround);
    // The ground point is put back first, so that the panel alone accounts for the cursor being
    // off the ground.
    drive.ground = glm::vec2(10.3f, 10.6f);
    game.editor.uiHasMouse = true;  // over a panel
    drive.frame();
    EXPECT_FALSE(st.cursorOnGround);
}

TEST_F(EditorInput, GTogglesSnapping) {
    st.snapSpacing = 2.5f;
    drive.key(SDL_SCANCODE_G);
    EXPECT_TRUE(st.snapToGrid);
    EXPECT_EQ(game.toastText, "Snap to grid: 2.5 m (View menu sets the spacing)");
    drive.key(SDL_SCANCODE_G);
    EXPECT_FALSE(st.snapToGrid);
    EXPECT_EQ(game.toastText, "Snap to grid off");
    // Snapping is off at this point, so a Ctrl+G taken for a plain G would turn it on and be
    // noticed.
    drive.key(SDL_SCANCODE_G, {SDL_SCANCODE_RCTRL});
    EXPECT_FALSE(st.snapToGrid);
}

TEST_F(EditorInput, ClocksRun) {
    game.toastSeconds = 0.05f;
    game.elapsed = 1.0;
    drive.frame(0.1f);
    // The frame is longer than the time left: 0.05 - 0.1 would be negative, and the clock stops at
    // zero.
    EXPECT_FLOAT_EQ(game.toastSeconds, 0.0f);
    EXPECT_NEAR(game.elapsed, 1.1, 1e-6);
}

// ---- Select

TEST_F(EditorInput, SelectPicksAndClearsWithAClickOnEmptyGround) {
    const Pick tree = w.prop("Tree", {40.0f, 40.0f});
    drive.click({40.5f, 40.0f});
    EXPECT_EQ(st.pick, tree);
    // A short drag on empty ground is a click: it clears the pick.
    drive.press({80.0f, 80.0f});
    // This drag is 1 m long; the one below has a diagonal of about 14 m.
    drive.release({81.0f, 80.0f});
    EXPECT_EQ(st.pick.kind, PickKind::None);
    // A longer one selects with a box: the one prop inside becomes the pick.
    w.prop("Rock", {85.0f, 82.0f});
    drive.press({80.0f, 80.0f});
    drive.release({90.0f, 90.0f});
    // The tree at (40, 40) is outside the box. A single hit goes into pick and leaves picks empty,
    // the same form a plain click gives.
    EXPECT_EQ(st.pick, (Pick{PickKind::Prop, 1, kNullEntity}));
    EXPECT_TRUE(st.picks.empty());
}

TEST_F(EditorInput, SecondClickOnTheSameSpotLooksBehind) {
    // The farm's area covers the tree, so each click has two candidates. Repeated clicks step
    // through them and wrap: tree, farm, tree.
    const Pick farm = w.farm({20.0f, 20.0f}, {60.0f, 60.0f});
    const Pick tree = w.prop("Tree", {40.0f, 40.0f});
    drive.click({40.2f, 40.0f});
    EXPECT_EQ(st.pick, tree);
    drive.click({40.2f, 40.0f});
    EXPECT_EQ(st.pick, farm);
    EXPECT_EQ(game.toastText, "Behind it: Farm  (2 of 2)");
    drive.click({40.2f, 40.0f});
    EXPECT_EQ(st.pick, tree);
    EXPECT_EQ(game.toastText, "Behind it: Tree  (1 of 2)");
}

// A lone selection lives in pick and several in picks, with the other one empty. Taking the tree
// out of the pair therefore moves the rock from picks back to pick.
TEST_F(EditorInput, ShiftClicksBuildTheMultiSelection) {
    const Pick a = w.prop("Tree", {20.0f, 20.0f});
    const Pick b = w.prop("Rock", {60.0f, 20.0f});
    drive.click({20.0f, 20.0f});
    drive.click({60.0f, 20.0f}, {SDL_SCANCODE_LSHIFT});
    EXPECT_EQ(st.picks, (std::vector<Pick>{a, b}));
    EXPECT_EQ(st.pick.kind, PickKind::None);
    drive.click({20.0f, 20.0f}, {SDL_SCANCODE_LSHIFT});
    EXPECT_TRUE(st.picks.empty());
    EXPECT_EQ(st.pick, b);
    // A still click on a member of a multi-selection picks it alone.
    drive.click({20.0f, 20.0f}, {SDL_SCANCODE_LSHIFT});
    ASSERT_EQ(st.picks.size(), 2u);
    drive.click({20.0f, 20.0f});
    EXPECT_TRUE(st.picks.empty());
    EXPECT_EQ(st.pick, a);
}

TEST_F(EditorInput, DraggingAPickMovesItWithOneSnapshot) {
    const Pick tree = w.prop("Tree", {40.0f, 40.0f});
    drive.press({40.0f, 40.0f});
    EXPECT_TRUE(st.draggingPick);
    drive.ground = glm::vec2(40.5f, 40.0f);  // under 0.75 m: nothing moves, no snapshot
    drive.frame();
    EXPECT_TRUE(st.undoList.empty());
    EXPECT_FLOAT_EQ(w.world().decorProps[0].x, 40.0f);
    drive.ground = glm::vec2(45.0f, 40.0f);
    drive.frame();
    drive.ground = glm::vec2(47.0f, 40.0f);
    drive.frame();
    drive.release({47.0f, 40.0f});
    EXPECT_FALSE(st.draggingPick);
    EXPECT_EQ(st.pick, tree);
    EXPECT_FLOAT_EQ(w.world().decorProps[0].x, 47.0f);
    // The snapshot is taken once, when the drag first really moves; the later frame to 47 m adds
    // none, and a drag that never gets that far would leave none.
    EXPECT_EQ(st.undoList.size(), 1u);
    // The moved drag was no still click: the next click on the spot picks afresh, not behind.
    EXPECT_LT(st.lastClickPoint.x, -1e29f);
}

// Neither selection is valid any more: the cache's entity is destroyed, and prop 5 does not exist
// in a world without props. A frame with no input must drop both, before later code follows a dead
// entity or index.
TEST_F(EditorInput, SelectionUpkeepLetsGoOfWhatIsGone) {
    const Entity cache = w.cache({40.0f, 40.0f}, 100);
    st.pick = {PickKind::SupplyCache, 0, cache};
    w.registry().destroy(cache);
    st.picks = {{PickKind::Prop, 5, kNullEntity}};
    drive.frame();
    EXPECT_EQ(st.pick.kind, PickKind::None);
    EXPECT_TRUE(st.picks.empty());
}

// ---- Brush strokes on an open editor map

class BrushStroke : public ::testing::Test {
protected:
    // Loads the rules and sets the user folder before the test body opens a game, and outlives
    // that game, which is a local of the body.
    test::EditorData data;
};

// Two boxes track the changed ground: strokeBox[1] what changed since the last quick rebuild,
// strokeBox[0] the whole stroke. A quick rebuild empties only the first; the release empties the
// second.
TEST_F(BrushStroke, HeldBrushRebuildsQuicklyThenFullyOnRelease) {
    struct Case {
        int32_t metres;
        float   quickSeconds;
    };
    const Case cases[] = {{1000, 0.2f}, {512, 0.1f}};
    for (const Case& c : cases) {
        test::EditorGame game(c.metres);
        EditorState&     st = game->editor;
        InputDriver      drive(*game);
        chooseTool(st, EditorTool::RaiseLower);
        const glm::vec2 at{c.metres * 0.5f, c.metres * 0.5f};
        const Terrain&  terrain = game->world->terrain;
        const float     before = terrain.groundHeightAt(at.x, at.y);
        const uint64_t  edits = st.editCount;

        drive.press(at);  // the first held frame rebuilds at once
        EXPECT_TRUE(st.stroking) << c.metres;
        EXPECT_FLOAT_EQ(st.rebuildTimer, c.quickSeconds) << c.metres;
        EXPECT_TRUE(st.strokeBox[1].empty()) << c.metres;
        EXPECT_FALSE(st.strokeBox[0].empty()) << c.metres;

        // Halving a float is exact, so the two half waits add up to the full wait without a
        // rounding gap that could put off the rebuild.
        drive.frame(0.5f * c.quickSeconds);  // half the wait: no rebuild
        EXPECT_FALSE(st.strokeBox[1].empty()) << c.metres;
        drive.frame(0.5f * c.quickSeconds);  // the wait is over
        EXPECT_TRUE(st.strokeBox[1].empty()) << c.metres;
        EXPECT_FLOAT_EQ(st.rebuildTimer, c.quickSeconds) << c.metres;

        drive.release(at);
        EXPECT_FALSE(st.stroking) << c.metres;
        EXPECT_TRUE(st.strokeBox[0].empty()) << c.metres;  // the final rebuild took the stroke's box
        // However many frames brushed the ground, the stroke counts as one edit.
        EXPECT_EQ(st.editCount, edits + 1) << c.metres;
        EXPECT_GT(terrain.groundHeightAt(at.x, at.y), before) << c.metres;
    }
}

TEST_F(BrushStroke, CtrlClickBrushesALineFromTheLastDab) {
    test::EditorGame game(256);
    EditorState&     st = game->editor;
    InputDriver      drive(*game);
    chooseTool(st, EditorTool::RaiseLower);
    drive.click({60.0f, 128.0f});
    const uint64_t edits = st.editCount;
    const Terrain& terrain = game->world->terrain;
    // This point lies on the line between the clicks, 68 m from each, so it rises only if the
    // brush also works along the way.
    const float    middle = terrain.groundHeightAt(128.0f, 128.0f);
    drive.click({196.0f, 128.0f}, {SDL_SCANCODE_LCTRL});
    EXPECT_EQ(st.editCount, edits + 1);
    EXPECT_FALSE(st.stroking);
    // No stroke is left open and its box is already empty: the single click did the line and its
    // final rebuild together.
    EXPECT_TRUE(st.strokeBox[0].empty());
    EXPECT_GT(terrain.groundHeightAt(128.0f, 128.0f), middle);
    EXPECT_FLOAT_EQ(st.lastBrushed.x, 196.0f);
}

}  // namespace
}  // namespace bkn
