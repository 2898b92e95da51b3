/*
 * Checks the measuring tool from the sight line up to the marks it draws. The first tests call
 * lineOfSight and measureReading on small terrains built from a height function. The rest drive a
 * Game: setMeasurePoint stores the points in the editor state, and drawMeasureMarks turns them
 * into ring instances for the renderer. Those marks come in a fixed order, five rings for the
 * chosen unit first and then the line or the reach dots, and the tests find them by index.
 */
#include "editor/tools/measure_tool.h"

#include "data/unit_def.h"
#include "data/weapon_def.h"
#include "pick_world.h"
#include "terrain/terrain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <functional>
#include <string>
#include <vector>

namespace bkn {
namespace {

// A 200 x 100 m terrain of 1 m cells; height(x, z) gives each vertex.
Terrain measureTerrain(const std::function<float(float, float)>& height) {
    // Cells are counted, vertices are filled: 200 x 100 cells have 201 x 101 vertices, hence the
    // inclusive loops below. With 1 m cells a column or row number is also its place in metres.
    Terrain t;
    t.width = 200;
    t.depth = 100;
    t.cellSize = 1.0f;
    t.heights.resize(size_t(t.vertexCount()));
    for (int32_t row = 0; row <= t.depth; ++row)
        for (int32_t col = 0; col <= t.width; ++col)
            t.heights[size_t(t.vertexIndex(col, row))] = height(float(col), float(row));
    return t;
}

// Flat ground at 0 with a ridge along x = 60 of the given height.
Terrain measureRidge(float top) {
    // Comparing floats exactly works because x comes from a whole column number. Only one column
    // of vertices is raised, so the ridge falls back to 0 within a cell on either side.
    return measureTerrain([top](float x, float) { return x == 60.0f ? top : 0.0f; });
}

TEST(MeasureSight, TheGroundMustStayAFifthOfAMetreUnderTheLine) {
    struct Case {
        float       ridge;  // m; the line passes 2.0 m up over it
        bool        clear;
        const char* name;
    };
    // The line needs 0.2 m of room. A ridge of 1.7 m leaves 0.3 m under the 2.0 m line and passes;
    // one of 1.9 m leaves 0.1 m and blocks although it never touches the line.
    const Case cases[] = {
        {0.0f, true, "flat"},
        {1.7f, true, "0.3 m under the line"},
        {1.9f, false, "0.1 m under the line"},
        {2.5f, false, "above the line"},
    };
    // The ridge at x = 60 is halfway between the two, where the line's height is the mean of the
    // ends: (2.5 + 1.5) / 2 = 2.0 m.
    const glm::vec2 gun{10.0f, 50.0f}, target{110.0f, 50.0f};
    for (const Case& c : cases) {
        const SightLine sight = lineOfSight(measureRidge(c.ridge), gun, 2.5f, target, 1.5f);
        EXPECT_EQ(sight.clear, c.clear) << c.name;
        // The reported point is the target when the shot is clear, otherwise the place of the
        // obstacle. Its y is the map's z.
        const glm::vec2 expected = c.clear ? target : glm::vec2(60.0f, 50.0f);
        EXPECT_NEAR(sight.point.x, expected.x, 1e-3f) << c.name;
        EXPECT_NEAR(sight.point.y, expected.y, 1e-3f) << c.name;
    }
    // Both ends at one spot: nothing lies between them.
    EXPECT_TRUE(lineOfSight(measureRidge(5.0f), gun, 0.0f, gun, 0.0f).clear);
}

TEST(MeasureSight, ReadingsOfAnEvenSlope) {
    // Rising 5 m over 100 m eastwards.
    const Terrain slope = measureTerrain([](float x, float) { return 0.05f * x; });
    struct Case {
        glm::vec2   first, far;
        const char* text;
    };
    // The rise is taken from the first point to the far one, so swapping them flips its sign: 0.05
    // x 100 m gives 5.0 m or 5 %. With both points at one spot the distance is 0, and the slope
    // must read 0 % rather than come from a division by zero.
    const Case cases[] = {
        {{50.0f, 50.0f}, {150.0f, 50.0f}, "100 m   +5.0 m (5 %)   clear shot"},
        {{150.0f, 50.0f}, {50.0f, 50.0f}, "100 m   -5.0 m (-5 %)   clear shot"},
        {{50.0f, 50.0f}, {50.0f, 50.0f}, "0 m   +0.0 m (0 %)   clear shot"},
    };
    for (const Case& c : cases) EXPECT_EQ(measureReadoutText(measureReading(slope, c.first, c.far, 2.5f)), c.text);

    const Terrain ridge = measureRidge(1.9f);
    // Height difference and slope come from the two ends alone: both stand at 0, so the reading
    // says +0.0 m although a ridge blocks the shot.
    EXPECT_EQ(measureReadoutText(measureReading(ridge, {10.0f, 50.0f}, {110.0f, 50.0f}, 2.5f)),
              "100 m   +0.0 m (0 %)   a hill is in the way");
}

TEST(MeasureSight, AGunLowerThanHalfAMetreIsHalfAMetreUp) {
    // Over a 0.7 m ridge midway the line runs 0.85 m up from a gun at 0.2 m, 1.0 m up from one at 0.5 m.
    const Terrain ridge = measureRidge(0.7f);
    const glm::vec2 gun{10.0f, 50.0f}, target{110.0f, 50.0f};
    // The ridge needs the line at 0.7 + 0.2 = 0.9 m. A gun at 0.2 m gives 0.85 m and fails; one at
    // 0.5 m gives 1.0 m and passes.
    EXPECT_FALSE(lineOfSight(ridge, gun, 0.2f, target, 1.5f).clear);
    EXPECT_TRUE(lineOfSight(ridge, gun, 0.5f, target, 1.5f).clear);
    // lineOfSight takes the gun height as given, while measureReading lifts 0.2 m to the half
    // metre, so the same gun now has a clear shot.
    EXPECT_TRUE(measureReading(ridge, gun, target, 0.2f).clear);
}

// ---- the tool on a Game

class MeasureTool : public ::testing::Test {
protected:
    // Must stay ahead of the reference below, which is bound to the game inside it.
    test::PickWorld w;
    Game&           game = w.game;
    // The unit types hold pointers to these, so they live in the fixture and not in SetUp.
    WeaponDef       gun, machineGun;

    // Ranges of 50 and 20 m and a sight of 40 m all differ, so a ring's size tells which value it
    // was drawn from.
    void SetUp() override {
        gun.Range = 50.0f;
        machineGun.Range = 20.0f;
        UnitDef& tank = w.rules.units.findOrAdd("T72B");
        tank.Sight = 40.0f;
        tank.primaryWeapon = &gun;
        tank.extraWeapons = {&machineGun};
        UnitDef& scout = w.rules.units.findOrAdd("Scout");
        scout.Sight = 70.0f;
        game.editor.tool = EditorTool::Measure;
        game.camera.distance = 100.0f;  // markers of 0.6 m
        // With the mouse off the ground and no second point there is no far end, so no line is
        // drawn until a test asks for one.
        game.editor.cursorOnGround = false;
        // Flat ground at 0, with the separate surface and water arrays emptied, lets each test
        // shape the ground through heights alone.
        Terrain& t = w.world().terrain;
        std::fill(t.heights.begin(), t.heights.end(), 0.0f);
        t.surfaceHeights.clear();
        t.waterLevels.clear();
    }
    // Drawing appends to this list, so a test that draws twice empties it in between.
    std::vector<MeshInstance>& marks() { return game.renderer.ringInstances; }
    glm::vec4 colourOf(const MeshInstance& m) { return {m.color[0], m.color[1], m.color[2], m.color[3]}; }
    // The matrix is stored column by column, so elements 12 and 14 are the x and z of its
    // translation.
    glm::vec2 placeOf(const MeshInstance& m) { return {m.model[12], m.model[14]}; }
};

TEST_F(MeasureTool, ClicksAlternateBetweenTheTwoPoints) {
    EditorState& st = game.editor;
    game.setMeasurePoint({10.0f, 10.0f}, false);
    EXPECT_TRUE(st.hasMeasureA);
    EXPECT_FALSE(st.hasMeasureB);
    game.setMeasurePoint({20.0f, 20.0f}, false);
    EXPECT_TRUE(st.hasMeasureB);
    EXPECT_EQ(st.measureB, glm::vec2(20.0f, 20.0f));
    // A click with both points set starts a new measurement: it becomes the first point and the
    // old second one is dropped.
    game.setMeasurePoint({30.0f, 30.0f}, false);
    EXPECT_EQ(st.measureA, glm::vec2(30.0f, 30.0f));
    EXPECT_TRUE(st.hasMeasureA);
    EXPECT_FALSE(st.hasMeasureB);
    game.setMeasurePoint({40.0f, 40.0f}, false);
    // With true the call clears both points instead of setting one.
    game.setMeasurePoint({0.0f, 0.0f}, true);
    EXPECT_FALSE(st.hasMeasureA);
    EXPECT_FALSE(st.hasMeasureB);
    // Measuring changes nothing in the map, so it must leave no undo step.
    EXPECT_TRUE(st.undoList.empty());
}

TEST_F(MeasureTool, TheUnitTypeIsFoundWhateverItsCase) {
    struct Case {
        const char* asked;
        const char* found;
    };
    // An unknown or empty name falls back to T72B instead of giving null.
    const Case cases[] = {{"t72b", "T72B"}, {"SCOUT", "Scout"}, {"Nothing", "T72B"}, {"", "T72B"}};
    for (const Case& c : cases) {
        game.editor.measureUnit = c.asked;
        ASSERT_NE(game.measureUnitDef(), nullptr) << c.asked;
        EXPECT_EQ(game.measureUnitDef()->id, c.found) << c.asked;
    }
    test::PickWorld bare;
    bare.game.editor.measureUnit = "Nothing";
    // With no unit types added there is nothing to fall back to, so callers have to expect null.
    EXPECT_EQ(bare.game.measureUnitDef(), nullptr);
}

TEST_F(MeasureTool, AMarkerStandsOverTheWaterOrTheGround) {
    Terrain& t = w.world().terrain;
    std::fill(t.heights.begin(), t.heights.end(), -3.0f);
    addMeasureMarker(game, {40.0f, 40.0f}, 2.0f, {0.1f, 0.2f, 0.3f, 0.4f});
    std::fill(t.heights.begin(), t.heights.end(), 2.0f);
    addMeasureMarker(game, {50.0f, 60.0f}, 3.0f, {1.0f, 1.0f, 1.0f, 1.0f});
    ASSERT_EQ(marks().size(), 2u);
    // Matrices column by column: the size on the diagonal, the place in the last four. A marker
    // floats 0.4 m over the higher of water and ground: over ground at -3 it stands on the water
    // at -1.2, over ground at 2 it stands at 2.4.
    const float expected[2][16] = {
        {2.0f, 0, 0, 0, 0, 2.0f, 0, 0, 0, 0, 2.0f, 0, 40.0f, -1.2f + 0.4f, 40.0f, 1.0f},
        {3.0f, 0, 0, 0, 0, 3.0f, 0, 0, 0, 0, 3.0f, 0, 50.0f, 2.4f, 60.0f, 1.0f},
    };
    for (size_t k = 0; k < 2; ++k)
        for (size_t i = 0; i < 16; ++i) EXPECT_NEAR(marks()[k].model[i], expected[k][i], 1e-5f) << k << ", " << i;
    EXPECT_EQ(colourOf(marks()[0]), glm::vec4(0.1f, 0.2f, 0.3f, 0.4f));
    for (const float extra : marks()[0].extra) EXPECT_EQ(extra, 0.0f);
}

TEST_F(MeasureTool, NothingIsMarkedWithoutTheToolAndAFirstPoint) {
    game.drawMeasureMarks();
    EXPECT_TRUE(marks().empty());
    // Now the point is there but another tool is active, the other half of the condition.
    game.setMeasurePoint({60.0f, 60.0f}, false);
    game.editor.tool = EditorTool::Select;
    game.drawMeasureMarks();
    EXPECT_TRUE(marks().empty());
}

TEST_F(MeasureTool, OffTheMapOnlyTheRingsAreMarked) {
    game.editor.measureShowReach = false;
    game.setMeasurePoint({60.0f, 60.0f}, false);
    game.drawMeasureMarks();
    struct Ring {
        float     size;
        glm::vec4 colour;
    };
    // The order is part of the check. The main gun shows up twice, once with its own ring and once
    // among all weapons, so the 50 m size is expected in two colours.
    const Ring rings[] = {
        {1.8f, {1.0f, 1.0f, 1.0f, 0.95f}},  // the point, 3 markers across
        {50.0f, {1.0f, 0.45f, 0.2f, 0.8f}},  // the main gun
        {50.0f, {1.0f, 0.65f, 0.3f, 0.5f}},  // each weapon
        {20.0f, {1.0f, 0.65f, 0.3f, 0.5f}},
        {40.0f, {0.4f, 0.8f, 1.0f, 0.6f}},  // sight
    };
    ASSERT_EQ(marks().size(), std::size(rings));
    for (size_t i = 0; i < std::size(rings); ++i) {
        EXPECT_NEAR(marks()[i].model[0], rings[i].size, 1e-4f) << i;
        EXPECT_EQ(colourOf(marks()[i]), rings[i].colour) << i;
        EXPECT_EQ(placeOf(marks()[i]), glm::vec2(60.0f, 60.0f)) << i;
    }

    // With the mouse on the ground the line runs to it: a dot a metre from 0 to 30 m, and the far point.
    marks().clear();
    game.editor.cursorOnGround = true;
    game.editor.cursorGround = {90.0f, 60.0f};
    game.drawMeasureMarks();
    // Both ends of the 30 m get a dot, which makes 31; the far point's own mark comes last.
    ASSERT_EQ(marks().size(), std::size(rings) + 31 + 1);
    for (size_t i = std::size(rings); i + 1 < marks().size(); ++i) {
        EXPECT_EQ(colourOf(marks()[i]), glm::vec4(0.4f, 1.0f, 0.4f, 0.9f)) << i;
        EXPECT_NEAR(marks()[i].model[0], 0.6f, 1e-5f);
    }
    EXPECT_EQ(placeOf(marks().back()), glm::vec2(90.0f, 60.0f));
    EXPECT_NEAR(marks().back().model[0], 1.8f, 1e-5f);
}

TEST_F(MeasureTool, TheLineTurnsRedBeyondAHill) {
    Terrain& t = w.world().terrain;
    // A 4 m wall across x = 80.
    for (int32_t row = 0; row <= t.depth; ++row)
        for (int32_t col = 0; col <= t.width; ++col)
            if (std::fabs(float(col) * t.cellSize - 80.0f) < 0.5f) t.heights[size_t(t.vertexIndex(col, row))] = 4.0f;
    // Without the reach dots, everything after the five rings belongs to the line.
    game.editor.measureShowReach = false;
    game.setMeasurePoint({60.0f, 60.0f}, false);
    game.setMeasurePoint({100.0f, 60.0f}, false);
    game.drawMeasureMarks();
    const glm::vec4 green{0.4f, 1.0f, 0.4f, 0.9f}, red{1.0f, 0.25f, 0.2f, 0.9f};
    size_t greens = 0, reds = 0;
    // Skips the five rings at the front and the far point's mark at the end, leaving the line's
    // dots.
    for (size_t i = 5; i + 1 < marks().size(); ++i) {
        const glm::vec2 at = placeOf(marks()[i]);
        const glm::vec4 colour = colourOf(marks()[i]);
        // The colour changes at the wall itself: a dot at x = 80 already counts as blocked.
        EXPECT_EQ(colour, at.x < 80.0f ? green : red) << at.x;
        (colour == green ? greens : reds) += 1;
    }
    // Guards against a line with few or no dots, for which the loop above would prove nothing.
    EXPECT_GT(greens, 10u);
    EXPECT_GT(reds, 10u);
}

TEST_F(MeasureTool, ReachDotsLieOnTheMapWithinGunRange) {
    const glm::vec2 first{20.0f, 64.0f};  // near the west edge: part of the circle is off the map
    game.setMeasurePoint(first, false);
    game.drawMeasureMarks();
    ASSERT_GT(marks().size(), 5u);
    const float step = 4.0f;  // the larger of 4 m and 50 / 22 m
    for (size_t i = 5; i < marks().size(); ++i) {
        const glm::vec2 at = placeOf(marks()[i]);
        EXPECT_LE(glm::distance(at, first), 50.0f + 1e-3f);
        EXPECT_GE(at.x, 0.0f);
        EXPECT_EQ(colourOf(marks()[i]), glm::vec4(0.4f, 1.0f, 0.4f, 0.6f));
        // For a 4 m step: 0.15 x 4 = 0.6 equals the marker size, and the cap of 0.4 x 4 = 1.6 is
        // not reached, so the dots are 0.6 m.
        EXPECT_NEAR(marks()[i].model[0], std::min(0.4f * step, std::max(0.6f, 0.15f * step)), 1e-5f);
    }
    // The dots form a grid from first - (50, 50) at 4 m: those off the map's west edge are missing.
    EXPECT_EQ(placeOf(marks()[5]).x, 2.0f);
}

}  // namespace
}  // namespace bkn
