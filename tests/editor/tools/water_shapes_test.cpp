/*
 * Runs the editor's lake, river, water level, harbour wall and ramp commands on ground given by a
 * formula, so that the expected heights, levels and messages can be worked out by hand. The base
 * fixture flattens the ground to 5 m; the river, harbour and ramp fixtures call its set-up first
 * and then lay their own profile over it. A test edits through the game object, directly or by way
 * of finish(), then reads back the terrain, the world's lists, the toast and the undo list. Water
 * levels are derived from the heights and the listed rivers and lakes, so they must be rebuilt
 * after either changes by hand. The sea stands at -1.2 m in the expected numbers.
 */
#include "editor_fixture.h"
#include "sim/match_world.h"
#include "terrain/lakes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace bkn {
namespace {

// A new 256 m map whose ground the test shapes itself: no water, decks, roads,
// rivers or lakes until a test puts them there.
class WaterShapes : public test::EditorMapTest {
protected:
    // The lines go before the ground is shaped, because shaping rebuilds the water levels from
    // whatever the world still lists.
    void SetUp() override {
        clearLines();
        shapeGround([](float, float) { return 5.0f; });
    }
    // The ground as the function gives it, water levels rebuilt.
    void shapeGround(const std::function<float(float, float)>& height) {
        // The qualified name matters: this method hides the base's of the same name, and a plain
        // call would recurse without end.
        EditorMapTest::shapeGround(height);
        // Comes after the new heights are in, since the levels depend on them.
        terrain().rebuildWaterLevels(world().rivers, world().lakes);
    }
    // Ground at 5 m with a round hollow of the given depth at its middle (128, 128), 20 m across its rim.
    void hollow(float depth) {
        // A cone, not a bowl: with a depth of 4 the middle is at 1 m, 10 m out it is 5 - 4 x 0.5 =
        // 3 m, and from 20 m on the max() holds it at the 5 m plateau.
        shapeGround([depth](float x, float z) {
            const float r = std::hypot(x - 128.0f, z - 128.0f);
            return 5.0f - depth * std::max(0.0f, 1.0f - r / 20.0f);
        });
    }
    // Reads one vertex without interpolating or checking bounds. The division is cut down to a
    // whole column and row, so with 2 m cells x = 121 would read the vertex at 120; pass
    // coordinates that lie on vertices.
    float height(float x, float z) {
        const Terrain& t = terrain();
        return t.heights[size_t(t.vertexIndex(int32_t(x / t.cellSize), int32_t(z / t.cellSize)))];
    }
    // Only lists the path, crossing x = 128 where the rivers run. The ground under it stays as it
    // was until a test carves the road.
    void addRoad(float z) {
        RoadPath road;
        road.points = {{60.0f, z}, {196.0f, z}};
        world().roads.push_back(road);
    }
    // Takes the place of drawing with the mouse: the tool and its points are put in the editor
    // state first, because finishDrawing() is given no arguments and works from there.
    void finish(EditorTool tool, std::vector<glm::vec2> points) {
        st().tool = tool;
        st().drawPoints = std::move(points);
        game->finishDrawing();
    }
    // A reference to the live text, so compare it before the next edit writes another message.
    const std::string& toast() { return game->toastText; }
};

// Both numbers are always passed on, but the format may use just one: printf-style functions
// ignore surplus arguments. Text beyond 159 characters would be cut off.
std::string waterText(const char* format, double a, double b) {
    char text[160];
    std::snprintf(text, sizeof(text), format, a, b);
    return text;
}

//-----------------------------------------------------------------------------
// Lakes
//-----------------------------------------------------------------------------

TEST_F(WaterShapes, LakeFillsTheHollowBelowItsRim) {
    hollow(4.0f);
    // Checks the level at which the hollow would spill over, on its own, before the tool is used:
    // the lake expected below is this 5 m less 0.5 m, and 3.5 m deep over the bottom at 1 m.
    const float rim = fillLake(terrain(), {128.0f, 128.0f});
    ASSERT_FLOAT_EQ(rim, 5.0f);
    // The second argument chooses between laying a lake (false) and taking one away (true).
    game->editLake({128.0f, 128.0f}, false);
    ASSERT_EQ(world().lakes.size(), 1u);
    EXPECT_FLOAT_EQ(world().lakes[0].level, 4.5f);
    EXPECT_EQ(toast(), "Lake at 4.5 m, 3.5 m deep there (Ctrl+Z takes it away)");
    EXPECT_NEAR(terrain().waterLevelAt(128.0f, 128.0f), 4.5f, 1e-4f) << "the water levels follow the new lake";
    // The lake and everything that goes with it make a single undo step.
    EXPECT_EQ(st().undoList.size(), 1u);
}

// Each case ends in a refusal, so the undo list has to stay empty through the whole loop, not just
// within one case.
TEST_F(WaterShapes, LakeRefusalsChangeNothingAndTakeNoSnapshot) {
    struct Case {
        const char*          name;
        float                hollowDepth;  // 0: flat ground
        std::vector<MapLake> lakes;        // already there
        bool                 remove;
        glm::vec2            point;
        const char*          toast;
    };
    const char* hollowText =
        "Not in a hollow deep enough to hold water there: dig one first (Raise with Shift), or lower Below the rim";
    const Case cases[] = {
        {"Shift on dry ground far from the lake", 4.0f, {{128.0f, 128.0f, 4.0f}}, true, {30.0f, 30.0f},
         "No lake there"},
        {"flat ground", 0.0f, {}, false, {128.0f, 128.0f}, hollowText},
        // Rim 5 m, 0.5 m below it: the water would stand 0.1 m over the bottom.
        {"a hollow too shallow", 0.6f, {}, false, {128.0f, 128.0f}, hollowText},
        {"a lake already in the hollow", 4.0f, {{128.0f, 128.0f, 4.0f}}, false, {128.0f, 128.0f}, hollowText},
    };
    for (const Case& c : cases) {
        // Set before the ground is shaped, so that the rebuild inside shapeGround() floods the
        // lakes of this case and not those of the one before.
        world().lakes = c.lakes;
        if (c.hollowDepth > 0.0f) hollow(c.hollowDepth);
        else shapeGround([](float, float) { return 5.0f; });
        // Taken after shaping: it is the edit that must leave the heights alone, not the set-up.
        const std::vector<float> heights = terrain().heights;
        game->editLake(c.point, c.remove);
        EXPECT_EQ(toast(), c.toast) << c.name;
        EXPECT_EQ(world().lakes, c.lakes) << c.name;
        EXPECT_EQ(terrain().heights, heights) << c.name;
        EXPECT_TRUE(st().undoList.empty()) << c.name;
    }
}

// The water at the click is what the tool compares with, not the hollow's: a
// click 0.4 of a cell from a vertex whose water stands above the hollow's rim
// (a pool perched on a 6 m wall that the hollow never spills over).
TEST_F(WaterShapes, LakeIsRefusedWhereTheWaterStandsNearlyAsHigh) {
    struct Case {
        const char* name;
        float       spikeWater;  // the water at the click: 0.6 x -1.2 + 0.4 x this
        bool        refused;
    };
    // With 12.975 the water at the click is 0.4 x 12.975 - 0.72 = 4.47 m, and with 12.9 it is 4.44
    // m. The two cases close in on the least gain the tool accepts, which lies between 0.03 m and
    // 0.06 m.
    const Case cases[] = {
        {"0.03 m below the new level", 12.975f, true},
        {"above the new level", 20.0f, true},
        {"0.06 m below the new level", 12.9f, false},
    };
    // Column 68.4 with 2 m cells: 0.6 of the vertex at 2.6 m (8 m from the middle) and 0.4 of the
    // wall at 6 m give 1.56 + 2.4 = 3.96 m. A lake at 4.5 m is then 0.54 m deep there, shown as
    // 0.5.
    const glm::vec2 click{136.8f, 128.0f};  // ground 3.96 m; the new level 4.5 m
    for (const Case& c : cases) {
        world().lakes.clear();
        hollow(4.0f);
        Terrain& t = terrain();
        // A wall out to the plateau, so that no pocket lies behind it.
        for (int32_t col = 69; col <= 80; ++col) t.heights[size_t(t.vertexIndex(col, 64))] = 6.0f;
        // The wall was written straight into the heights, past shapeGround(), so the surface copy
        // has to be brought level with them by hand.
        t.surfaceHeights = t.heights;
        const size_t spike = size_t(t.vertexIndex(69, 64));
        // Replaces the levels the rebuild gave with a single wet vertex. Nothing may rebuild them
        // between here and the edit, or the perched pool would be gone.
        t.waterLevels.assign(size_t(t.vertexCount()), kNoWaterLevel);
        t.waterLevels[spike] = c.spikeWater;
        // Counted anew for each case, so a refusal is measured against the list as it stood just
        // before the click.
        const size_t undos = st().undoList.size();
        game->editLake(click, false);
        if (c.refused) {
            EXPECT_EQ(toast(), "That would stand no higher than the water already there") << c.name;
            EXPECT_TRUE(world().lakes.empty()) << c.name;
            EXPECT_EQ(st().undoList.size(), undos) << c.name;
        } else {
            EXPECT_EQ(toast(), "Lake at 4.5 m, 0.5 m deep there (Ctrl+Z takes it away)") << c.name;
            EXPECT_EQ(world().lakes.size(), 1u) << c.name;
        }
    }
}

// Both lakes cover the click: in this cone, water at 3 m reaches 10 m from the middle and water at
// 4 m reaches 15 m. The order in the list decides, not the level, and the water left at the click
// is the second lake's 4 m.
TEST_F(WaterShapes, ShiftClickTakesTheFirstListedLakeNearTheClick) {
    hollow(4.0f);
    const MapLake first{126.0f, 128.0f, 3.0f};
    const MapLake second{130.0f, 128.0f, 4.0f};
    world().lakes = {first, second};
    // The lakes were listed by hand, so the levels do not know of them until this call.
    terrain().rebuildWaterLevels(world().rivers, world().lakes);
    game->editLake({128.0f, 128.0f}, true);
    EXPECT_EQ(toast(), "Lake taken away (Ctrl+Z puts it back)");
    ASSERT_EQ(world().lakes.size(), 1u);
    EXPECT_EQ(world().lakes[0], second);
    EXPECT_NEAR(terrain().waterLevelAt(128.0f, 128.0f), 4.0f, 1e-4f);

    // One vertex away from the flooded ones still counts; two do not.
    world().lakes = {{128.0f, 128.0f, 1.2f}};  // floods only round the bottom
    const std::vector<VertexCoord> flooded = lakeVertices(terrain(), world().lakes[0]);
    ASSERT_FALSE(flooded.empty());
    // The edge is looked up from the flooded vertices, not written in as a number. Only the bottom
    // vertex, at 1 m, lies under 1.2 m; its neighbours 2 m out are at 1.4 m.
    int32_t farthest = 0;
    for (const VertexCoord& v : flooded) farthest = std::max(farthest, v.col);
    const float cell = terrain().cellSize;
    // The miss is tried before the hit, because the hit takes the lake away and would leave
    // nothing to miss.
    game->editLake({float(farthest + 2) * cell, 128.0f}, true);
    EXPECT_EQ(toast(), "No lake there");
    game->editLake({float(farthest + 1) * cell, 128.0f}, true);
    EXPECT_TRUE(world().lakes.empty());
}

TEST_F(WaterShapes, LakeEditsUndoByteForByte) {
    hollow(4.0f);
    const std::filesystem::path scratch = data.dir.path() / "lake";
    EXPECT_TRUE(test::undoRestoresBytes(*game, scratch, [&] { game->editLake({128.0f, 128.0f}, false); }));
    EXPECT_TRUE(test::undoRestoresBytes(*game, scratch, [&] { game->editLake({128.0f, 128.0f}, true); }));
}

//-----------------------------------------------------------------------------
// Rivers
//-----------------------------------------------------------------------------

// Ground falling 3 m in every 100 m southward; the river runs north to south down x = 128.
class WaterRivers : public WaterShapes {
protected:
    // The base set-up runs first to clear the map, then the slope replaces its flat ground. At the
    // ends of the rivers drawn below, z = 10 and z = 246, the ground is at 9.7 m and 2.62 m.
    void SetUp() override {
        WaterShapes::SetUp();
        shapeGround([](float, float z) { return 10.0f - z * 0.03f; });
    }
};

TEST_F(WaterRivers, RiverOverTwoRoadsBridgesThem) {
    addRoad(80.0f);
    addRoad(170.0f);
    // Its z lies within the river's run but it ends at x = 50, 78 m short of it, so it shows that
    // only roads actually crossed are bridged and counted.
    RoadPath away;  // away from the river
    away.points = {{10.0f, 120.0f}, {50.0f, 120.0f}};
    world().roads.push_back(away);
    // The roads are carved before the river is laid, as on a map where they already stand.
    for (RoadPath& road : world().roads) terrain().carveRoad(road, true);
    // No span beforehand, so one found later must come from the river.
    ASSERT_TRUE(world().roads[0].spans.empty());
    finish(EditorTool::River, {{128.0f, 10.0f}, {128.0f, 246.0f}});
    ASSERT_EQ(world().rivers.size(), 1u);
    const RiverDef& river = world().rivers[0];
    EXPECT_FLOAT_EQ(river.width, 14.0f);
    const std::string suffix = ", 2 roads bridged (Ctrl+Z takes it away)";
    ASSERT_GE(toast().size(), suffix.size()) << toast();
    // Only the end and the start of the message are compared; the fall between them depends on the
    // ground the roads were carved into.
    EXPECT_EQ(toast().substr(toast().size() - suffix.size()), suffix) << toast();
    EXPECT_EQ(toast().rfind("River laid, falling ", 0), 0u) << toast();
    EXPECT_FALSE(world().roads[0].spans.empty());
    EXPECT_FALSE(world().roads[1].spans.empty());
    EXPECT_TRUE(world().roads[2].spans.empty());
    // River and bridges share one snapshot, so one Ctrl+Z takes back both.
    EXPECT_EQ(st().undoList.size(), 1u);
}

TEST_F(WaterRivers, RiverWithoutFallsOrBridgesReportsOnlyItsFall) {
    // Drawn uphill: it still runs from the higher end.
    finish(EditorTool::River, {{128.0f, 246.0f}, {128.0f, 10.0f}});
    ASSERT_EQ(world().rivers.size(), 1u);
    const RiverDef& river = world().rivers[0];
    // The points were given from z = 246 to z = 10, so a smaller z in front shows that the order
    // was turned round.
    EXPECT_LT(river.points.front().z, river.points.back().z);
    const double fall = river.points.front().level - river.points.back().level;
    EXPECT_GT(fall, 0.0);
    // The whole text is compared, so any added clause about falls or bridges would fail here. The
    // format has one number; the 0.0 is ignored.
    EXPECT_EQ(toast(), waterText("River laid, falling %.1f m (Ctrl+Z takes it away)", fall, 0.0));
}

TEST_F(WaterRivers, RiverUndoesByteForByte) {
    addRoad(80.0f);
    terrain().carveRoad(world().roads[0], true);
    const std::filesystem::path scratch = data.dir.path() / "river";
    EXPECT_TRUE(test::undoRestoresBytes(*game, scratch, [&] {
        finish(EditorTool::River, {{128.0f, 10.0f}, {128.0f, 246.0f}});
    }));
}

//-----------------------------------------------------------------------------
// Water level
//-----------------------------------------------------------------------------

TEST_F(WaterShapes, RaisingAndLoweringTheWaterMovesEverythingElse) {
    RoadPath road;
    road.points = {{20.0f, 60.0f}, {236.0f, 60.0f}};
    road.spans = {{.from = 60.0f, .to = 120.0f, .deckFrom = 9.0f, .deckTo = 11.0f}};
    world().roads.push_back(road);
    // River points are given as x, level, z, while the lakes below are x, z, level.
    world().rivers.push_back({.width = 10.0f, .points = {{30.0f, 3.0f, 200.0f}, {220.0f, -0.5f, 200.0f}}});
    world().lakes = {{60.0f, 160.0f, -0.5f}, {180.0f, 160.0f, 4.0f}};
    game->camera.focus = {70.0f, 90.0f};
    // Only the distance is set, yet the target is checked after the shift as well: the two must
    // agree, or the camera would go on zooming.
    game->camera.distance = 321.0f;

    const MapDef before = game->captureEditorDoc();
    game->shiftWaterLevel(1.0f);
    EXPECT_EQ(toast(), "Water raised 1.0 m (Ctrl+Z puts it back)");
    EXPECT_TRUE(st().changed);
    const MapDef raised = game->captureEditorDoc();
    ASSERT_EQ(raised.heights.size(), before.heights.size());
    size_t wrong = 0;
    // Raising the water lowers the ground, since the sea itself keeps its level. The ground is
    // flat at 5 m here, and 5 - 1 is exact in float, so no tolerance is needed.
    for (size_t i = 0; i < before.heights.size(); ++i) wrong += raised.heights[i] != before.heights[i] - 1.0f;
    EXPECT_EQ(wrong, 0u) << "ground heights not lowered by 1 m";
    ASSERT_EQ(raised.roadPaths.size(), 1u);
    ASSERT_EQ(raised.roadPaths[0].spans.size(), 1u);
    EXPECT_FLOAT_EQ(raised.roadPaths[0].spans[0].deckFrom, 8.0f);
    EXPECT_FLOAT_EQ(raised.roadPaths[0].spans[0].deckTo, 10.0f);
    ASSERT_EQ(raised.rivers.size(), 1u);
    EXPECT_FLOAT_EQ(raised.rivers[0].points[0].level, 2.0f);
    // -0.5 - 1 would be -1.5 m, below the sea, so the level is held at -1.2 m.
    EXPECT_FLOAT_EQ(raised.rivers[0].points[1].level, -1.2f) << "no river level below the sea";
    ASSERT_EQ(raised.lakes.size(), 1u) << "the lake at -0.5 m drowned";
    EXPECT_FLOAT_EQ(raised.lakes[0].level, 3.0f);
    EXPECT_EQ(game->camera.focus, glm::vec2(70.0f, 90.0f));
    EXPECT_EQ(game->camera.distance, 321.0f);
    EXPECT_EQ(game->camera.distanceTarget, 321.0f);

    // Lowering is not the exact reverse of raising: the held river level comes back as -1.2 + 1 =
    // -0.2 m, not -0.5 m, and the drowned lake is gone from the list. Only undo restores them.
    game->shiftWaterLevel(-1.0f);
    EXPECT_EQ(toast(), "Water lowered 1.0 m (Ctrl+Z puts it back)");
    const MapDef lowered = game->captureEditorDoc();
    EXPECT_EQ(lowered.heights, before.heights);
    EXPECT_FLOAT_EQ(lowered.roadPaths[0].spans[0].deckFrom, 9.0f);
    EXPECT_FLOAT_EQ(lowered.rivers[0].points[1].level, -0.2f);
    ASSERT_EQ(lowered.lakes.size(), 1u) << "a drowned lake does not come back";
    EXPECT_FLOAT_EQ(lowered.lakes[0].level, 4.0f);

    // One undo for each of the two shifts.
    game->undoOrRedo(false);
    game->undoOrRedo(false);
    EXPECT_EQ(world().lakes, before.lakes) << "Ctrl+Z brings the drowned lake back";
    EXPECT_EQ(st().undoList.size(), 0u);
}

TEST_F(WaterShapes, WaterLevelMessageGivesTheStepAsAPositiveNumber) {
    struct Case {
        float       step;
        const char* toast;
    };
    const Case cases[] = {
        {0.5f, "Water raised 0.5 m (Ctrl+Z puts it back)"},
        {-2.5f, "Water lowered 2.5 m (Ctrl+Z puts it back)"},
    };
    // The steps add up from case to case, which does no harm as the message gives the step alone.
    for (const Case& c : cases) {
        game->shiftWaterLevel(c.step);
        EXPECT_EQ(toast(), c.toast);
    }
    // A step that is not a number changes nothing at all.
    const size_t undos = st().undoList.size();
    const std::vector<float> heights = terrain().heights;
    game->shiftWaterLevel(NAN);
    game->shiftWaterLevel(INFINITY);
    EXPECT_EQ(st().undoList.size(), undos);
    // NaN is not equal even to itself, so heights spoilt by the NaN step would fail this
    // comparison too.
    EXPECT_EQ(terrain().heights, heights);
}

TEST_F(WaterShapes, WaterLevelUndoesByteForByte) {
    // Stands high enough to outlast the shift: 6 - 1.5 = 4.5 m, well above the sea.
    world().lakes = {{60.0f, 160.0f, 6.0f}};
    const std::filesystem::path scratch = data.dir.path() / "level";
    EXPECT_TRUE(test::undoRestoresBytes(*game, scratch, [&] { game->shiftWaterLevel(1.5f); }));
}

//-----------------------------------------------------------------------------
// Harbour walls
//-----------------------------------------------------------------------------

// Land at 0.5 m north of z = 100, sea 4 m deep (-4 m) from there south.
class WaterHarbour : public WaterShapes {
protected:
    // The step falls between two rows of vertices: z = 98 is the last on land and z = 100, where
    // the walls are drawn, is already at -4 m.
    void SetUp() override {
        WaterShapes::SetUp();
        shapeGround([](float, float z) { return z < 100.0f ? 0.5f : -4.0f; });
    }
};

TEST_F(WaterHarbour, SeaWallRaisesTheLandwardSideOnly) {
    st().harbourStyle = 1;
    const std::vector<float> heights = terrain().heights;
    finish(EditorTool::HarbourWall, {{40.0f, 100.0f}, {200.0f, 100.0f}});
    EXPECT_EQ(toast(), "Harbour wall built (Ctrl+Z takes it away)");
    const Terrain& t = terrain();
    size_t seaChanged = 0;
    for (int32_t row = 0; row <= t.depth; ++row)
        for (int32_t col = 0; col <= t.width; ++col) {
            const size_t i = size_t(t.vertexIndex(col, row));
            // The row right on the drawn line counts as sea side here and must not move either.
            if (float(row) * t.cellSize >= 100.0f) seaChanged += t.heights[i] != heights[i];
        }
    EXPECT_EQ(seaChanged, 0u) << "the sea side is left as it is";
    // -1.2 + 2.5 = 1.3 m. The deck runs from the line back to z = 88, and the vertex at 86 keeps
    // its 0.5 m.
    EXPECT_FLOAT_EQ(height(120.0f, 90.0f), 1.3f) << "promenade at 2.5 m over the sea";
    EXPECT_FLOAT_EQ(height(120.0f, 88.0f), 1.3f) << "12 m deep";
    EXPECT_FLOAT_EQ(height(120.0f, 86.0f), 0.5f);
    EXPECT_EQ(t.paintAt(60, 45, 6), 255) << "rock on the deck";
    ASSERT_EQ(world().boundaries.size(), 1u);
    const MapBoundary& wall = world().boundaries[0];
    EXPECT_EQ(wall.kind, BoundaryKind::SeaWall);
    EXPECT_FLOAT_EQ(wall.height, 0.9f);
    ASSERT_EQ(wall.points.size(), 2u);
    EXPECT_NEAR(wall.points[0].z, 99.4f, 1e-4f) << "0.6 m to the landward side";
    EXPECT_NEAR(wall.points[1].x, 200.0f, 1e-4f);
}

TEST_F(WaterHarbour, MoleTwelveMetresWideStandsOnStraightSides) {
    shapeGround([](float, float) { return -4.0f; });
    st().harbourStyle = 0;
    st().harbourWidth = 12.0f;
    st().harbourParapet = false;
    finish(EditorTool::HarbourWall, {{40.0f, 128.0f}, {200.0f, 128.0f}});
    const Terrain& t = terrain();
    size_t low = 0, raisedBeyond = 0;
    for (int32_t row = 0; row <= t.depth; ++row)
        for (int32_t col = 0; col <= t.width; ++col) {
            const float x = float(col) * t.cellSize, z = float(row) * t.cellSize;
            // Distance to the drawn segment, not to its endless line, so the mole has round ends.
            // The vertex (36, 124) is 5.66 m from the end at (40, 128) and belongs to the deck;
            // (34, 126) is 6.32 m away and must stay at -4 m.
            const float d = x < 40.0f ? std::hypot(x - 40.0f, z - 128.0f)
                          : x > 200.0f ? std::hypot(x - 200.0f, z - 128.0f) : std::fabs(z - 128.0f);
            const float h = t.heights[size_t(t.vertexIndex(col, row))];
            if (d <= 6.0f) low += h < 1.3f;
            else raisedBeyond += h != -4.0f;
        }
    EXPECT_EQ(low, 0u) << "every vertex within 6 m at the deck";
    EXPECT_EQ(raisedBeyond, 0u) << "straight sides: nothing beyond 6 m touched";
    ASSERT_EQ(world().boundaries.size(), 2u);
    // Half the width less the 0.6 m inset: 6 - 0.6 = 5.4 m to either side of the centre line.
    EXPECT_NEAR(world().boundaries[0].points[0].z, 128.0f - 5.4f, 1e-4f);
    EXPECT_NEAR(world().boundaries[1].points[1].z, 128.0f + 5.4f, 1e-4f);
    EXPECT_FLOAT_EQ(world().boundaries[0].height, 0.2f);
}

TEST_F(WaterHarbour, DredgingDeepensOnlyWaterAndNeverRaisesTheBed) {
    // Deeper than the berth west of x = 120, shallower east of it, a dry islet at x 60..70.
    shapeGround([](float x, float z) {
        // Order matters: the land comes first, then the islet, which lies west of x = 120 and
        // would otherwise get the deep bed.
        if (z < 100.0f) return 0.5f;
        if (x >= 60.0f && x <= 70.0f && z >= 110.0f && z <= 120.0f) return 1.0f;
        return x < 120.0f ? -8.0f : -2.0f;
    });
    st().harbourStyle = 1;
    st().harbourDredge = true;
    st().harbourBerth = 30.0f;
    st().harbourBerthDepth = 5.0f;
    const std::vector<float> heights = terrain().heights;
    finish(EditorTool::HarbourWall, {{40.0f, 100.0f}, {200.0f, 100.0f}});
    const Terrain& t = terrain();
    size_t raised = 0, dryDug = 0;
    for (int32_t row = 0; row <= t.depth; ++row)
        for (int32_t col = 0; col <= t.width; ++col) {
            const size_t i = size_t(t.vertexIndex(col, row));
            const float  z = float(row) * t.cellSize;
            // Skips the land and the row at z = 100, where the wall itself may raise the ground;
            // the counts begin with the row at 102.
            if (z <= 100.0f + 1.5f) continue;  // the wall's face
            raised += t.heights[i] > heights[i];
            // Ground at or above the sea's -1.2 m counts as dry, which takes in the islet at 1 m.
            dryDug += heights[i] >= -1.2f && t.heights[i] != heights[i];
        }
    EXPECT_EQ(raised, 0u);
    EXPECT_EQ(dryDug, 0u);
    // -1.2 - 5 = -6.2 m, dug from a bed at -2 m. The berth reaches 30 m out to z = 130, so the
    // vertex at 134 is past it.
    EXPECT_FLOAT_EQ(height(150.0f, 120.0f), -6.2f) << "a 5 m berth below the sea";
    EXPECT_FLOAT_EQ(height(100.0f, 120.0f), -8.0f) << "deeper water stays";
    EXPECT_FLOAT_EQ(height(150.0f, 134.0f), -2.0f) << "beyond the berth";
    EXPECT_FLOAT_EQ(height(150.0f, 100.0f), 1.3f) << "the face starts at the deck";
}

TEST_F(WaterHarbour, HarbourWallUndoesByteForByte) {
    st().harbourDredge = true;
    const std::filesystem::path scratch = data.dir.path() / "harbour";
    EXPECT_TRUE(test::undoRestoresBytes(*game, scratch, [&] {
        // A bent line with dredging on, so that undo has to restore raised deck, dug bed and
        // boundaries round a corner.
        finish(EditorTool::HarbourWall, {{40.0f, 100.0f}, {120.0f, 100.0f}, {200.0f, 110.0f}});
    }));
}

//-----------------------------------------------------------------------------
// Ramps
//-----------------------------------------------------------------------------

// Flat at 0 west of x = 110, a 6 m step up from there.
class WaterRamp : public WaterShapes {
protected:
    void SetUp() override {
        WaterShapes::SetUp();
        shapeGround([](float x, float) { return x >= 110.0f ? 6.0f : 0.0f; });
    }
};

TEST_F(WaterRamp, ReportsLengthRiseAndWhetherTanksClimbIt) {
    struct Case {
        const char* name;
        glm::vec2   from, to;
        const char* toast;
    };
    // The rise is 6 m throughout. Over 10 m that is 60 %, the steepest still allowed, and over 8 m
    // it is 75 %. Drawn downhill, the sign shows in the rise but the slope is judged by its size.
    const Case cases[] = {
        {"exactly 0.6", {100.0f, 128.0f}, {110.0f, 128.0f}, "Ramp 10 m long, +6.0 m: 60 % (31 degrees), tanks can climb it"},
        {"steeper", {102.0f, 128.0f}, {110.0f, 128.0f},
         "Ramp 8 m long, +6.0 m: 75 % (37 degrees), too steep for tanks: make it longer"},
        {"downhill", {110.0f, 128.0f}, {100.0f, 128.0f}, "Ramp 10 m long, -6.0 m: 60 % (31 degrees), tanks can climb it"},
    };
    for (const Case& c : cases) {
        // Puts the step back by hand: the framework runs this once per test, not per case, and the
        // last ramp would change the heights at the ends of the next.
        SetUp();
        finish(EditorTool::Ramp, {c.from, c.to});
        EXPECT_EQ(toast(), c.toast) << c.name;
    }
}

TEST_F(WaterRamp, EvenSlopeBlendingBackOverTheSides) {
    st().rampWidth = 12.0f;
    st().rampSides = 8.0f;
    // Full height reaches 6 m from the centre line and the blend another 8 m, so the old ground
    // returns at 14 m. At z = 138, 10 m out, half of the blend is done: 3.6 m goes half way to 0,
    // giving 1.8 m.
    game->buildRamp({100.0f, 128.0f}, {110.0f, 128.0f});
    struct Case {
        float x, z, expected;
    };
    const Case cases[] = {
        {106.0f, 128.0f, 3.6f},  // on the centre line, 0.6 of the way
        {106.0f, 134.0f, 3.6f},  // at half the width
        {106.0f, 138.0f, 1.8f},  // half way over the sides
        {106.0f, 142.0f, 0.0f},  // at the reach: the old ground
        {90.0f, 128.0f, 0.0f},   // beyond the foot by more than the sides
    };
    for (const Case& c : cases) EXPECT_NEAR(height(c.x, c.z), c.expected, 1e-4f) << c.x << ", " << c.z;
}

TEST_F(WaterRamp, RampAtOrBeyondTheMapCornerStaysOnTheGrid) {
    const float side = float(terrain().width) * terrain().cellSize;
    struct Case {
        glm::vec2 from, to;
    };
    // In turn: from outside onto the near corner, from 4 m inside the far corner outward, wholly
    // off the map, and a huge line through the corner at (0, 0). 3e9 does not fit an int32_t, and
    // converting such a float to one is undefined, so the range has to be limited before that.
    const Case cases[] = {
        {{-50.0f, -50.0f}, {10.0f, 10.0f}},
        {{side - 4.0f, side - 4.0f}, {side + 60.0f, side + 60.0f}},
        {{side + 100.0f, -300.0f}, {side + 500.0f, -900.0f}},
        {{-3e9f, 1e9f}, {3e9f, -1e9f}},
    };
    for (const Case& c : cases) {
        game->buildRamp(c.from, c.to);
        EXPECT_EQ(terrain().heights.size(), size_t(terrain().vertexCount()));
        // Even a ramp that misses the map is reported as a ramp, not refused.
        EXPECT_EQ(toast().rfind("Ramp ", 0), 0u) << toast();
    }
}

TEST_F(WaterRamp, RampUndoesByteForByte) {
    const std::filesystem::path scratch = data.dir.path() / "ramp";
    EXPECT_TRUE(test::undoRestoresBytes(*game, scratch, [&] {
        // Runs slantwise over the grid and across the step at x = 110, so both cut and filled
        // ground must come back.
        finish(EditorTool::Ramp, {{96.0f, 120.0f}, {120.0f, 132.0f}});
    }));
}

}  // namespace
}  // namespace bkn
