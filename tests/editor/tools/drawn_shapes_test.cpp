/*
 * Checks what becomes of the points drawn with the editor's shape tools: roads, railways,
 * boundaries, power lines, farms and the like. The plain geometry helpers come first; the later
 * tests drive a real Game through the Shapes fixture. The fixture sets the tool and points and
 * calls finishDrawing, calls removeWithTool for a Shift removal, or feeds mouse states to the pole
 * editing. Results are read from the world's lists, the ground paint, the pick, the toast and the
 * undo list. A recurring rule is that a refused action takes no snapshot, while a successful one
 * takes exactly one and undoes to the same bytes.
 */
#include "editor/tools/drawn_shapes.h"

#include "editor_fixture.h"
#include "sim/match_world.h"

#include <gtest/gtest.h>

#include <SDL3/SDL_mouse.h>

#include <string>
#include <vector>

namespace bkn {
namespace {

// The minimal data with two power line kinds.
struct ShapesData : test::EditorData {
    // Writes the two files over the base fixture's data and loads the rules again so that they
    // count. The order in prefabs.ini matters: WoodPole stands first, and the tests expect the
    // first kind as the fallback.
    ShapesData() {
        dir.write("data/models.ini", "[Model HQ]\n[Model PoleWood]\n[Model PylonLattice]\n");
        dir.write("data/prefabs.ini",
                  "[PowerLine WoodPole]\nModel = PoleWood\nSpan = 40\n"
                  "[PowerLine Lattice]\nModel = PylonLattice\nSpan = 120\n");
        EXPECT_TRUE(Rules::loadAll(rules(), data, error)) << error;
        rules().units.findOrAdd("Scout");
    }
};

class Shapes : public ::testing::Test {
protected:
    // The data is declared before the game, so the rules are loaded when the Game is made and the
    // Game is destroyed first.
    ShapesData       data;
    test::EditorGame game;

    MatchWorld&  world() { return *game->world; }
    EditorState& st() { return game->editor; }

    // The reach for grabbing lines and poles depends on the camera's distance. Fixing it at 100
    // gives the tests a reach of 3 m for a power line and 2 m for a pole.
    void SetUp() override { game->camera.distance = 100.0f; }

    // Stands in for the clicks of a drawing: the points are set as if already placed, and only the
    // finishing step runs.
    void finish(EditorTool tool, const std::vector<glm::vec2>& points) {
        st().tool = tool;
        st().drawPoints = points;
        game->finishDrawing();
    }
    void removeAt(EditorTool tool, glm::vec2 point) {
        st().tool = tool;
        game->removeWithTool(point);
    }
    // Puts a road into the world without the tool, so there is no snapshot and no pick. The
    // terrain is carved as well, because the removal tests read the paint that track returns.
    void addRoad(RoadKind kind, std::vector<MapPoint> points) {
        RoadPath road;
        road.kind = kind;
        road.points = std::move(points);
        world().terrain.carveRoad(road, true);
        world().roads.push_back(road);
    }
    // Goes straight into the list like addRoad, which leaves the undo list empty for tests that
    // count snapshots.
    void addPowerLine(std::vector<MapPoint> points) {
        world().powerLines.push_back({.kind = "WoodPole", .points = std::move(points)});
    }
    // Reads the first paint value at the grid point on the low side of the position, as the
    // division is cut to a whole number. The tests take more than 200 as a laid road and 0 as bare
    // ground.
    uint8_t track(float x, float z) {
        const Terrain& t = world().terrain;
        return t.paintAt(int32_t(x / t.cellSize), int32_t(z / t.cellSize), 0);
    }
    // One frame of the Select tool's pole editing with the left button as given.
    bool poleFrame(glm::vec2 at, bool pressed, bool held, bool ctrl = false, bool alt = false) {
        // Three states are used: pressed and held is the press, held alone is a drag, and neither
        // is the release. The release flag follows from the other two, so a call with both false
        // always means letting go.
        game->input.mousePressed[SDL_BUTTON_LEFT] = pressed;
        game->input.mouseHeld[SDL_BUTTON_LEFT] = held;
        game->input.mouseReleased[SDL_BUTTON_LEFT] = !held && !pressed;
        return game->editPowerLinePoints(at, true, ctrl, alt);
    }
    void pickPowerLine(size_t index) { st().pick = {PickKind::PowerLine, index, kNullEntity}; }
};

//-----------------------------------------------------------------------------
// Geometry
//-----------------------------------------------------------------------------

TEST(ShapesGeometry, DistanceToPolyline) {
    // Fewer than two points have no segment, and the huge distance keeps them outside any reach.
    // Past an end the distance is to the end point: (13, 4) is 3 and 4 m from (10, 0), so 5 m. A
    // segment of no length must not divide by zero: (2, 2) to (5, 6) is again 5 m.
    struct Case {
        const char*           name;
        std::vector<MapPoint> points;
        glm::vec2             point;
        float                 distance;
    };
    const Case cases[] = {
        {"no points", {}, {0.0f, 0.0f}, 1e30f},
        {"one point", {{5.0f, 5.0f}}, {5.0f, 5.0f}, 1e30f},
        {"beside a segment", {{0.0f, 0.0f}, {10.0f, 0.0f}}, {4.0f, 3.0f}, 3.0f},
        {"beyond an end", {{0.0f, 0.0f}, {10.0f, 0.0f}}, {13.0f, 4.0f}, 5.0f},
        {"nearest of two segments", {{0.0f, 0.0f}, {10.0f, 0.0f}, {10.0f, 10.0f}}, {8.0f, 6.0f}, 2.0f},
        {"a segment of one point", {{2.0f, 2.0f}, {2.0f, 2.0f}}, {5.0f, 6.0f}, 5.0f},
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(distanceToPolyline(c.points, c.point), c.distance) << c.name;
}

TEST(ShapesGeometry, BoundsAndNearestSegment) {
    // The margin must not turn an empty shape into a box of its own.
    EXPECT_TRUE(polylineBounds({}, 30.0f).empty());
    // The points span x 10 to 20 and z 5 to 40, given in falling z here. Growing by 3 m on every
    // side makes 7 to 23 and 2 to 43.
    const WorldRect box = polylineBounds({{10.0f, 40.0f}, {20.0f, 5.0f}}, 3.0f);
    EXPECT_EQ(box.minX, 7.0f);
    EXPECT_EQ(box.minZ, 2.0f);
    EXPECT_EQ(box.maxX, 23.0f);
    EXPECT_EQ(box.maxZ, 43.0f);

    // Three sides of a square, so (9, 5) is 1 m from the second segment and 5 m from the others,
    // while (5, 5) is 5 m from all three. A single point has no segment and still answers 0.
    const std::vector<MapPoint> zigzag = {{0.0f, 0.0f}, {10.0f, 0.0f}, {10.0f, 10.0f}, {0.0f, 10.0f}};
    EXPECT_EQ(nearestSegment(zigzag, {5.0f, 1.0f}), 0u);
    EXPECT_EQ(nearestSegment(zigzag, {9.0f, 5.0f}), 1u);
    EXPECT_EQ(nearestSegment(zigzag, {5.0f, 5.0f}), 0u) << "three at 5 m: the first wins";
    EXPECT_EQ(nearestSegment({{1.0f, 1.0f}}, {5.0f, 5.0f}), 0u);
}

//-----------------------------------------------------------------------------
// Finishing shapes
//-----------------------------------------------------------------------------

TEST_F(Shapes, BoundaryKindAndHeightAreHeldToWhatTheTownBuildDraws) {
    // The setting is a plain number and the stored kind an enum, so the values are held on the way
    // in. Height is kept from 0.2 to 6 m: 10 becomes 6 and 0.05 becomes 0.2. Kind 9 falls back to
    // the last one, ChainLink.
    struct Case {
        const char*  name;
        int32_t      kind;
        float        height;
        BoundaryKind storedKind;
        float        storedHeight;
    };
    const Case cases[] = {
        {"hedge", 0, 1.2f, BoundaryKind::Hedge, 1.2f},
        {"sea wall is a wall", 3, 10.0f, BoundaryKind::Wall, 6.0f},
        {"chain link", 4, 0.05f, BoundaryKind::ChainLink, 0.2f},
        {"a kind past the list", 9, 2.0f, BoundaryKind::ChainLink, 2.0f},
    };
    for (const Case& c : cases) {
        st().boundaryKind = c.kind;
        st().boundaryHeight = c.height;
        // The boundaries and snapshots of earlier cases remain, so each case compares with the
        // count just before it and looks at the last boundary.
        const size_t undos = st().undoList.size();
        finish(EditorTool::Boundary, {{20.0f, 20.0f}, {60.0f, 20.0f}, {60.0f, 50.0f}});
        ASSERT_FALSE(world().boundaries.empty()) << c.name;
        const MapBoundary& made = world().boundaries.back();
        EXPECT_EQ(made.kind, c.storedKind) << c.name;
        EXPECT_EQ(made.height, c.storedHeight) << c.name;
        EXPECT_EQ(made.points.size(), 3u) << c.name;
        // The new shape becomes the pick, by its index in the list, so it can be edited straight
        // away.
        EXPECT_EQ(st().pick, (Pick{PickKind::Boundary, world().boundaries.size() - 1, kNullEntity})) << c.name;
        EXPECT_EQ(st().undoList.size(), undos + 1) << c.name;
        EXPECT_TRUE(st().drawPoints.empty()) << c.name;
    }
}

TEST_F(Shapes, PowerLineTakesTheChosenKindOrTheFirst) {
    struct Case {
        const char* setting;
        const char* kind;
    };
    // The id matches in any case, so "lattice" finds Lattice. An empty or unknown setting gives
    // the first kind in the rules instead of failing.
    const Case cases[] = {{"lattice", "Lattice"}, {"", "WoodPole"}, {"NoSuchLine", "WoodPole"}};
    for (const Case& c : cases) {
        st().powerLineKind = c.setting;
        ASSERT_NE(game->chosenPowerLineKind(), nullptr) << c.setting;
        EXPECT_EQ(game->chosenPowerLineKind()->id, c.kind) << c.setting;
        finish(EditorTool::PowerLine, {{20.0f, 20.0f}, {80.0f, 20.0f}});
        ASSERT_FALSE(world().powerLines.empty());
        EXPECT_EQ(world().powerLines.back().kind, c.kind) << c.setting;
        EXPECT_EQ(world().powerLines.back().points.size(), 2u);
        EXPECT_EQ(st().pick, (Pick{PickKind::PowerLine, world().powerLines.size() - 1, kNullEntity}));
    }
}

TEST_F(Shapes, TooFewPointsOrNoKindChangeNothingAndSayNothing) {
    // Lines need two points and a field three. The points are dropped even when nothing is made,
    // so the next drawing starts afresh.
    struct Case {
        const char*            name;
        EditorTool             tool;
        std::vector<glm::vec2> points;
    };
    const Case cases[] = {
        {"road of one point", EditorTool::Road, {{30.0f, 30.0f}}},
        {"railway of none", EditorTool::Railway, {}},
        {"boundary of one point", EditorTool::Boundary, {{30.0f, 30.0f}}},
        {"power line of one pole", EditorTool::PowerLine, {{30.0f, 30.0f}}},
        {"harbour wall of one point", EditorTool::HarbourWall, {{30.0f, 30.0f}}},
        {"river of one point", EditorTool::River, {{30.0f, 30.0f}}},
        {"ramp of one point", EditorTool::Ramp, {{30.0f, 30.0f}}},
        {"field of two points", EditorTool::Field, {{30.0f, 30.0f}, {60.0f, 30.0f}}},
    };
    for (const Case& c : cases) {
        game->toastText.clear();
        finish(c.tool, c.points);
        EXPECT_TRUE(st().drawPoints.empty()) << c.name;
        // The undo list is never cleared in this loop, so finding it empty after the last case
        // shows that none of them took a snapshot.
        EXPECT_TRUE(st().undoList.empty()) << c.name;
        EXPECT_EQ(game->toastText, "") << c.name;
        EXPECT_TRUE(world().roads.empty() && world().boundaries.empty() && world().powerLines.empty()) << c.name;
    }
}

// Uses the plain editor data, because the Shapes fixture would bring its two kinds. Two points
// would be enough for a line, so only the lack of a kind stops it, and the points are still
// dropped.
TEST(ShapesWithoutPowerLines, PowerLineIsNotDrawnWithoutAKind) {
    test::EditorData data;
    test::EditorGame game;
    EXPECT_EQ(game->chosenPowerLineKind(), nullptr);
    game->editor.tool = EditorTool::PowerLine;
    game->editor.drawPoints = {{20.0f, 20.0f}, {80.0f, 20.0f}};
    game->finishDrawing();
    EXPECT_TRUE(game->world->powerLines.empty());
    EXPECT_TRUE(game->editor.undoList.empty());
    EXPECT_TRUE(game->editor.drawPoints.empty());
    EXPECT_EQ(game->toastText.find("not available"), std::string::npos);
}

// Lot areas and farms differ from the shapes above in that too few corners leave a message.
// Otherwise the rule is the same: the points go, and no snapshot is taken.
TEST_F(Shapes, ShapesOfLaterToolsSayTheyAreNotAvailableAndChangeNothing) {
    struct Case {
        EditorTool             tool;
        std::vector<glm::vec2> points;
        const char*            toast;
    };
    const std::vector<glm::vec2> square = {{20.0f, 20.0f}, {60.0f, 20.0f}, {60.0f, 60.0f}, {20.0f, 60.0f}};
    const Case cases[] = {
        {EditorTool::LotArea, {{20.0f, 20.0f}}, "An area needs at least three corners"},
        {EditorTool::Farm, {{20.0f, 20.0f}, {60.0f, 20.0f}}, "A farm needs at least three corners"},
    };
    for (const Case& c : cases) {
        finish(c.tool, c.points);
        EXPECT_EQ(game->toastText, c.toast);
        EXPECT_TRUE(st().drawPoints.empty()) << c.toast;
        EXPECT_TRUE(st().undoList.empty()) << c.toast;
    }
    EXPECT_TRUE(world().farms.empty());
    EXPECT_TRUE(world().areas.empty());
    EXPECT_TRUE(world().rivers.empty());
}

TEST_F(Shapes, FinishedRoadTakesTheSettings) {
    // The variant becomes the lane count for the one-way and dual kinds only: 2 gives two lanes
    // and 3 gives three, while the country road with variant 2 keeps 0. A railway drops the chosen
    // lamps.
    struct Case {
        const char* name;
        int32_t     kind;
        int32_t     variant;
        const char* lights;
        int32_t     lanes;
        const char* storedLights;
    };
    const Case cases[] = {
        {"country road with lamps", 0, 2, "Town", 0, "Town"},
        {"one-way of two lanes", 6, 2, "", 2, ""},
        {"dual of three lanes", 7, 3, "Lantern", 3, "Lantern"},
        {"railway: no lamps", 2, 1, "Town", 0, ""},
    };
    // Each road is laid 50 m from the last, at z = 30, 80, 130 and 180. They stay apart, and the
    // paint read for one is not another's.
    float z = 30.0f;
    for (const Case& c : cases) {
        st().roadKind = c.kind;
        st().roadVariant = c.variant;
        st().streetLights = c.lights;
        st().bridgeKind = 2;
        finish(c.kind == 2 ? EditorTool::Railway : EditorTool::Road, {{30.0f, z}, {130.0f, z}});
        ASSERT_FALSE(world().roads.empty()) << c.name;
        const RoadPath& road = world().roads.back();
        EXPECT_EQ(static_cast<int32_t>(road.kind), c.kind) << c.name;
        EXPECT_EQ(road.lanes, c.lanes) << c.name;
        EXPECT_EQ(road.lights, c.storedLights) << c.name;
        EXPECT_EQ(road.material, BridgeMaterial::Concrete) << c.name;
        EXPECT_FALSE(road.fixed) << c.name;
        EXPECT_EQ(st().pick, (Pick{PickKind::Road, world().roads.size() - 1, kNullEntity})) << c.name;
        // Read 2 m beside the centre line and halfway along, from x = 30 to 130, so the paint must
        // have some width and not only mark the points.
        EXPECT_GT(track(80.0f, z + 2.0f), 200) << c.name << ": laid into the ground";
        z += 50.0f;
    }
    EXPECT_EQ(st().undoList.size(), 4u);
}

TEST_F(Shapes, RoundaboutIsARingThroughTheSecondPoint) {
    // For this kind the first point is the centre and the second lies on the ring: (128, 128) to
    // (148, 128) gives a radius of 20 m. The ring starts at that second point and repeats it at
    // the end, which is what closes the loop.
    st().roadKind = 8;
    st().roadVariant = 1;
    finish(EditorTool::Road, {{128.0f, 128.0f}, {148.0f, 128.0f}});
    ASSERT_EQ(world().roads.size(), 1u);
    const RoadPath& ring = world().roads[0];
    EXPECT_TRUE(ring.isLoop());
    EXPECT_EQ(ring.points.size(), 17u) << "radius 20 m: 16 points and the first again";
    EXPECT_FLOAT_EQ(ring.points[0].x, 148.0f);
    EXPECT_FLOAT_EQ(ring.points[0].z, 128.0f);
}

TEST_F(Shapes, RoadDrawnOnFromAnEndJoinsIt) {
    st().roadKind = 0;
    finish(EditorTool::Road, {{30.0f, 100.0f}, {100.0f, 100.0f}});
    // Starts exactly on the first road's end, so the two become one. The shared point is kept
    // once: 2 + 2 points make 3, and the pick is the joined road at index 0.
    finish(EditorTool::Road, {{100.0f, 100.0f}, {180.0f, 110.0f}});
    ASSERT_EQ(world().roads.size(), 1u);
    EXPECT_EQ(world().roads[0].points.size(), 3u);
    EXPECT_EQ(st().pick, (Pick{PickKind::Road, 0, kNullEntity}));
    // A raised road keeps to itself.
    st().roadHeight = 2;
    st().deckHeight = 5.0f;
    // This one also starts on the end of the joined road, so only its height setting keeps it
    // apart as a second entry.
    finish(EditorTool::Road, {{180.0f, 110.0f}, {240.0f, 200.0f}});
    EXPECT_EQ(world().roads.size(), 2u);
    EXPECT_EQ(st().pick, (Pick{PickKind::Road, 1, kNullEntity}));
}

// A deck of 30 m on a road 10 m long is too steep. The check has to come before the snapshot, or a
// refused road would leave an undo step that changes nothing.
TEST_F(Shapes, RoadTooShortToClimbIsRefusedWithoutASnapshot) {
    st().roadKind = 0;
    st().roadHeight = 3;  // ramp up
    st().deckHeight = 30.0f;
    finish(EditorTool::Road, {{100.0f, 100.0f}, {110.0f, 100.0f}});
    EXPECT_EQ(game->toastText, "Too short to climb that high: draw it longer, or a lower deck");
    EXPECT_TRUE(world().roads.empty());
    EXPECT_TRUE(st().undoList.empty());
    EXPECT_TRUE(st().drawPoints.empty());
}

TEST_F(Shapes, FinishedShapesUndoByteForByte) {
    const std::filesystem::path scratch = data.dir.path() / "undo";
    st().roadKind = 0;
    // The helper ends with the edit done again, so each later shape is undone in a world that
    // already holds the earlier ones.
    EXPECT_TRUE(test::undoRestoresBytes(*game, scratch, [&] {
        finish(EditorTool::Road, {{30.0f, 60.0f}, {120.0f, 90.0f}, {200.0f, 60.0f}});
    })) << "road";
    EXPECT_TRUE(test::undoRestoresBytes(*game, scratch, [&] {
        finish(EditorTool::Boundary, {{30.0f, 150.0f}, {120.0f, 150.0f}});
    })) << "boundary";
    EXPECT_TRUE(test::undoRestoresBytes(*game, scratch, [&] {
        finish(EditorTool::PowerLine, {{30.0f, 200.0f}, {120.0f, 200.0f}, {200.0f, 220.0f}});
    })) << "power line";
}

//-----------------------------------------------------------------------------
// Shift removal
//-----------------------------------------------------------------------------

TEST_F(Shapes, ShiftTakesARoadWithinTwoMetresOfItsEdge) {
    struct Case {
        const char* name;
        EditorTool  tool;
        RoadKind    kind;
        float       beyondEdge;
        bool        removed;
    };
    const Case cases[] = {
        {"road, 1 m beyond", EditorTool::Road, RoadKind::Country, 1.0f, true},
        {"road, 3 m beyond", EditorTool::Road, RoadKind::Country, 3.0f, false},
        {"street, 1.9 m beyond", EditorTool::Road, RoadKind::Street, 1.9f, true},
        {"railway, 1 m beyond", EditorTool::Railway, RoadKind::Rail, 1.0f, true},
    };
    for (const Case& c : cases) {
        world().roads.clear();
        addRoad(c.kind, {{40.0f, 128.0f}, {200.0f, 128.0f}});
        // The half width comes from the road itself, so the cases test the 2 m margin and not the
        // width of a kind. For a country road, 1 m past the edge is a hit and 3 m is not.
        const float half = world().roads[0].halfWidth();
        const size_t undos = st().undoList.size();
        st().pick = {PickKind::Road, 0, kNullEntity};
        removeAt(c.tool, {120.0f, 128.0f + half + c.beyondEdge});
        EXPECT_EQ(world().roads.empty(), c.removed) << c.name;
        EXPECT_EQ(st().undoList.size(), undos + (c.removed ? 1 : 0)) << c.name;
        // A road removal leaves the pick alone even when it names the removed road, unlike a power
        // line removal, which clears it.
        EXPECT_EQ(st().pick, (Pick{PickKind::Road, 0, kNullEntity})) << c.name << ": the pick stays";
        if (c.removed) {
            EXPECT_EQ(track(120.0f, 128.0f), 0) << c.name << ": its track is gone";
        }
    }
}

TEST_F(Shapes, RemovedRoadLeavesACrossingRoadPainted) {
    addRoad(RoadKind::Country, {{40.0f, 128.0f}, {200.0f, 128.0f}});
    addRoad(RoadKind::Country, {{120.0f, 40.0f}, {120.0f, 220.0f}});
    // The point is 1 m from the first road's centre line and 40 m from the second's, so there is
    // no doubt which one goes. The survivor is known by its x of 120.
    removeAt(EditorTool::Road, {80.0f, 129.0f});
    ASSERT_EQ(world().roads.size(), 1u);
    EXPECT_EQ(world().roads[0].points[0].x, 120.0f);
    EXPECT_EQ(track(80.0f, 128.0f), 0);
    // Taking a road's paint away also wipes the ground it shares with others. The remaining roads
    // must be laid again afterwards, or the crossing would show a gap.
    EXPECT_GT(track(120.0f, 128.0f), 200) << "the crossing is painted again";
}

TEST_F(Shapes, ShiftWithTheRiverTool) {
    removeAt(EditorTool::River, {100.0f, 100.0f});
    EXPECT_EQ(game->toastText, "No river there");

    RiverDef river;
    river.width = 10.0f;
    river.points = {{40.0f, 2.0f, 128.0f}, {220.0f, 1.0f, 128.0f}};
    world().rivers.push_back(river);
    // The river is pushed into the list by hand, so the terrain's water levels must be worked out
    // again before anything reads them.
    world().terrain.rebuildWaterLevels(world().rivers, world().lakes);
    // The reach is 5 m of half width plus 10 m, so 15 m from the line: 15.5 m misses here and 14.5
    // m hits below. The miss takes no snapshot.
    removeAt(EditorTool::River, {100.0f, 128.0f + 15.5f});
    EXPECT_EQ(game->toastText, "No river there") << "half its width + 10 m, and no farther";
    EXPECT_TRUE(st().undoList.empty());

    const std::filesystem::path scratch = data.dir.path() / "undo";
    EXPECT_TRUE(
        test::undoRestoresBytes(*game, scratch, [&] { removeAt(EditorTool::River, {100.0f, 128.0f + 14.5f}); }));
    // The helper left the river removed, so one undo brings it back for the removal that checks
    // the message.
    game->undoOrRedo(false);
    ASSERT_EQ(world().rivers.size(), 1u);
    removeAt(EditorTool::River, {100.0f, 130.0f});
    EXPECT_TRUE(world().rivers.empty());
    EXPECT_EQ(game->toastText,
              "River taken away: its channel stays (fill it with Raise or Smooth; Ctrl+Z puts the river back)");
    const Terrain& t = world().terrain;
    // Removing the river must also take its water out of the terrain. The point lies on the old
    // centre line, where there would be a level if the old values were kept.
    EXPECT_EQ(t.waterLevelAt(100.0f, 128.0f), kNoWaterLevel);
}

TEST_F(Shapes, ShiftWithTheOtherTools) {
    // Power line: the nearest within the reach, the pick let go.
    addPowerLine({{40.0f, 40.0f}, {200.0f, 40.0f}});
    addPowerLine({{40.0f, 50.0f}, {200.0f, 50.0f}});
    pickPowerLine(1);
    // The point is 7.5 m from the first line and 2.5 m from the second, so only the second is
    // within the 3 m reach. It was also the picked one, and its index would no longer be valid, so
    // the pick is cleared.
    removeAt(EditorTool::PowerLine, {100.0f, 47.5f});
    ASSERT_EQ(world().powerLines.size(), 1u);
    EXPECT_EQ(world().powerLines[0].points[0].z, 40.0f);
    EXPECT_EQ(st().pick, Pick{});
    removeAt(EditorTool::PowerLine, {100.0f, 44.0f});
    EXPECT_EQ(world().powerLines.size(), 1u) << "4 m off is beyond the reach";

    // Farm (and any tool without a removal of its own): the farm holding the point.
    world().farms.push_back({.outline = {{20.0f, 150.0f}, {80.0f, 150.0f}, {80.0f, 210.0f}, {20.0f, 210.0f}}});
    // The farm runs from x = 20 to 80, so x = 90 is outside and there is no margin as with roads.
    // At x = 50 the point is inside and the farm goes.
    removeAt(EditorTool::Farm, {90.0f, 180.0f});
    EXPECT_EQ(world().farms.size(), 1u);
    removeAt(EditorTool::Farm, {50.0f, 180.0f});
    EXPECT_TRUE(world().farms.empty());

    // Land use: a hint.
    struct Case {
        EditorTool  tool;
        const char* toast;
    };
    const Case cases[] = {
        {EditorTool::LandUseArea, "Draw an area with Clear chosen to take land use (and its town buildings) off"},
    };
    // Counted after the real removals above, so the hint and the tools that find nothing must add
    // no snapshot.
    const size_t undos = st().undoList.size();
    for (const Case& c : cases) {
        removeAt(c.tool, {50.0f, 180.0f});
        EXPECT_EQ(game->toastText, c.toast);
    }
    // Fields, lot areas and boundaries: nothing there, nothing said.
    game->toastText.clear();
    for (const EditorTool tool : {EditorTool::Field, EditorTool::LotArea, EditorTool::Boundary})
        removeAt(tool, {50.0f, 180.0f});
    EXPECT_EQ(game->toastText, "");
    EXPECT_EQ(st().undoList.size(), undos);
}

TEST_F(Shapes, ShiftRemovalsUndoByteForByte) {
    const std::filesystem::path scratch = data.dir.path() / "undo";
    st().roadKind = 0;
    finish(EditorTool::Road, {{30.0f, 60.0f}, {200.0f, 60.0f}});
    finish(EditorTool::PowerLine, {{30.0f, 200.0f}, {200.0f, 200.0f}});
    world().farms.push_back({.outline = {{20.0f, 100.0f}, {80.0f, 100.0f}, {80.0f, 160.0f}, {20.0f, 160.0f}}});
    // Drops the snapshots made while drawing, so the history starts with the first removal.
    st().undoList.clear();
    // Each point is 1 m from its line or inside the farm. The three removals follow each other in
    // one world, so the road is already gone when the power line goes.
    EXPECT_TRUE(test::undoRestoresBytes(*game, scratch, [&] { removeAt(EditorTool::Road, {100.0f, 61.0f}); }));
    EXPECT_TRUE(test::undoRestoresBytes(*game, scratch, [&] { removeAt(EditorTool::PowerLine, {100.0f, 201.0f}); }));
    EXPECT_TRUE(test::undoRestoresBytes(*game, scratch, [&] { removeAt(EditorTool::Farm, {50.0f, 130.0f}); }));
}

//-----------------------------------------------------------------------------
// Power lines
//-----------------------------------------------------------------------------

TEST_F(Shapes, PowerLineNearReachGrowsWithTheView) {
    addPowerLine({{40.0f, 40.0f}, {200.0f, 40.0f}});
    addPowerLine({{40.0f, 48.0f}, {200.0f, 48.0f}});
    struct Case {
        float     cameraDistance;
        glm::vec2 point;
        int32_t   found;
    };
    // Expected is the index of the line, or -1 for none. At distance 100 the point at 42.9 is 2.9
    // m away and found, while 36.5 is 3.5 m away and not. At 400, 5.5 m is found and 6.1 m is not.
    // At 44.5 the second line is nearer, 3.5 m against 4.5 m.
    const Case cases[] = {
        {100.0f, {100.0f, 42.9f}, 0},   // reach 3 m
        {100.0f, {100.0f, 36.5f}, -1},
        {400.0f, {100.0f, 34.5f}, 0},   // reach 6 m
        {400.0f, {100.0f, 33.9f}, -1},
        {400.0f, {100.0f, 44.0f}, 0},   // 4 m from both: the first
        {400.0f, {100.0f, 44.5f}, 1},
    };
    for (const Case& c : cases) {
        game->camera.distance = c.cameraDistance;
        EXPECT_EQ(game->powerLineNear(c.point), c.found) << c.cameraDistance << " " << c.point.y;
    }
}

TEST_F(Shapes, PoleEditsNeedAPickedPowerLine) {
    addPowerLine({{40.0f, 40.0f}, {100.0f, 40.0f}});
    st().pick = Pick{};
    // False means the press was not used and is left to the rest of the Select tool.
    EXPECT_FALSE(poleFrame({40.0f, 40.0f}, true, true));
    // There is one line, so index 3 is out of range. It must be checked before the list is read,
    // because a pick can outlast the line it named.
    st().pick = {PickKind::PowerLine, 3, kNullEntity};
    EXPECT_FALSE(poleFrame({40.0f, 40.0f}, true, true)) << "a pick past the list";
    EXPECT_TRUE(st().undoList.empty());
    EXPECT_EQ(st().dragPoint, -1);
}

TEST_F(Shapes, AltTakesAPoleAwayButLeavesTwo) {
    addPowerLine({{40.0f, 40.0f}, {100.0f, 40.0f}});
    pickPowerLine(0);
    // The press is 1 m from the first pole, so it counts as used although the pole stays.
    // Returning false would let the same press act as an ordinary selection.
    EXPECT_TRUE(poleFrame({41.0f, 40.0f}, true, true, false, true));
    EXPECT_EQ(game->toastText, "A power line needs at least two poles");
    EXPECT_EQ(world().powerLines[0].points.size(), 2u);
    EXPECT_TRUE(st().undoList.empty());

    world().powerLines[0].points.push_back({160.0f, 40.0f});
    // With a third pole the removal is allowed. The press is about 1.4 m from the middle pole,
    // within the 2 m reach, and the pole from x = 160 moves up to index 1. No drag starts, so the
    // next frame does not move a neighbour.
    EXPECT_TRUE(poleFrame({101.0f, 41.0f}, true, true, false, true));
    ASSERT_EQ(world().powerLines[0].points.size(), 2u);
    EXPECT_EQ(world().powerLines[0].points[1].x, 160.0f);
    EXPECT_EQ(st().undoList.size(), 1u);
    EXPECT_EQ(st().dragPoint, -1);
}

TEST_F(Shapes, DraggedPoleFollowsTheCursorInOneSnapshot) {
    addPowerLine({{40.0f, 40.0f}, {100.0f, 40.0f}, {160.0f, 40.0f}});
    pickPowerLine(0);
    const std::filesystem::path scratch = data.dir.path() / "undo";
    // The press, the moves and the release must make a single undo step, so the snapshot belongs
    // to the press and the later frames add none.
    EXPECT_TRUE(test::undoRestoresBytes(*game, scratch, [&] {
        EXPECT_TRUE(poleFrame({101.5f, 40.0f}, true, true));
        EXPECT_EQ(st().dragPoint, 1);
        EXPECT_TRUE(poleFrame({105.0f, 60.0f}, false, true));
        // Without a ground point the position passed in means nothing. The drag goes on, as the
        // true shows, but the pole must not jump to (0, 0).
        EXPECT_TRUE(game->editPowerLinePoints({0.0f, 0.0f}, false, false, false)) << "off the ground: held still";
        EXPECT_TRUE(poleFrame({110.0f, 70.0f}, false, true));
        EXPECT_TRUE(poleFrame({110.0f, 70.0f}, false, false));
    }));
    // The redo brought the dragged line back.
    EXPECT_EQ(world().powerLines[0].points[1], (MapPoint{110.0f, 70.0f}));
    EXPECT_EQ(st().dragPoint, -1);
}

TEST_F(Shapes, PolePressWithoutMovingLeavesTheUndoListAsItWas) {
    addPowerLine({{40.0f, 40.0f}, {100.0f, 40.0f}});
    pickPowerLine(0);
    // A full history with a redo entry: the press's push drops the oldest and
    // empties redo; giving it back must restore both.
    test::fillHistoryWithRedo(*game);
    // The history is at its limit of 30 steps, the oldest being "step 10". The press pushes one
    // more, which drops that step, empties the redo list and raises the dropped count.
    const std::vector<std::string> undoBefore = test::snapshotDescriptions(st().undoList);
    const uint64_t                 dropped = st().droppedUndoCount;
    ASSERT_EQ(undoBefore.size(), 30u);
    ASSERT_EQ(undoBefore.front(), "step 10");

    EXPECT_TRUE(poleFrame({40.5f, 40.0f}, true, true));
    // Shows that the snapshot is really taken at the press, so the equality after the release
    // comes from giving it back.
    EXPECT_NE(test::snapshotDescriptions(st().undoList), undoBefore);
    EXPECT_TRUE(poleFrame({40.5f, 40.0f}, false, false));

    EXPECT_EQ(test::snapshotDescriptions(st().undoList), undoBefore);
    EXPECT_EQ(test::snapshotDescriptions(st().redoList), std::vector<std::string>{"redo"});
    // The count has to go back too, or it would claim a step as lost that is in the list again.
    EXPECT_EQ(st().droppedUndoCount, dropped);
    // The press was half a metre off the pole, and a click alone must not pull the pole to the
    // cursor.
    EXPECT_EQ(world().powerLines[0].points[0], (MapPoint{40.0f, 40.0f}));
    EXPECT_EQ(st().dragPoint, -1);
}

TEST_F(Shapes, CtrlPutsAPoleIntoTheNearestSpan) {
    addPowerLine({{40.0f, 40.0f}, {100.0f, 40.0f}, {100.0f, 100.0f}});
    pickPowerLine(0);
    // Grab reach 2 m at this view: a pole goes in within 3 m of the line.
    EXPECT_FALSE(poleFrame({70.0f, 42.0f}, true, true)) << "without Ctrl the press is the Select tool's";
    EXPECT_FALSE(poleFrame({70.0f, 43.5f}, true, true, true)) << "beyond 1.5 times the reach";
    EXPECT_TRUE(st().undoList.empty());
    // The point is 2 m from the second span, which runs along x = 100, and 30 m from the first.
    // The pole goes in between the ends of that span, at index 2, and stands at the cursor, not on
    // the old line.
    EXPECT_TRUE(poleFrame({98.0f, 70.0f}, true, true, true));
    const std::vector<MapPoint> expected = {{40.0f, 40.0f}, {100.0f, 40.0f}, {98.0f, 70.0f}, {100.0f, 100.0f}};
    EXPECT_EQ(world().powerLines[0].points, expected);
    EXPECT_EQ(st().undoList.size(), 1u);
    // The new pole is not grabbed: moving it takes a press of its own, which then has its own
    // snapshot.
    EXPECT_EQ(st().dragPoint, -1);
}

}  // namespace
}  // namespace bkn
