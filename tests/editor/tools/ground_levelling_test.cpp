/*
 * Checks that ground under placed buildings, road tiles and prefabs is levelled to the right
 * height, and that terrain further out stays as it was. The tests shape the terrain by a formula,
 * level it through an editor click or a direct call, then compare vertices with worked heights or
 * with a copy taken beforehand. Vertices lie 2 m apart, so column 50 is at x = 100 m. One test
 * looks at the navigation grid instead, where a turned footprint must count only the cells it
 * covers.
 */
#include "editor/tools/ground_levelling.h"

#include "point_tools_data.h"

#include "data/building_def.h"
#include "data/railway_defs.h"
#include "sim/footprint.h"
#include "sim/match_world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace bkn {
namespace {

using test::PointToolGame;

class GroundLevelling : public ::testing::Test {
protected:
    PointToolGame g;

    Terrain& terrain() { return g.terrain(); }
    // Takes vertex numbers, not metres: height(50, 40) reads the ground at x = 100 m, z = 80 m.
    float    height(int32_t col, int32_t row) {
        return terrain().heights[static_cast<size_t>(terrain().vertexIndex(col, row))];
    }
    // The vector's y holds the world z, as it does in the points and boxes given to the levelling
    // calls.
    glm::vec2 vertexAt(int32_t col, int32_t row) {
        return {static_cast<float>(col) * terrain().cellSize, static_cast<float>(row) * terrain().cellSize};
    }
    // On a plane the mean of a symmetric box of samples is the height at its centre, which makes
    // expected means easy to work out: 0.1 x 100 + 0.05 x 100 = 15 m at (100, 100).
    void slope() {
        test::shapeGround(terrain(), [](float x, float z) { return 0.1f * x + 0.05f * z; });
    }
};

// Distance from a point to an axis-aligned box given by its centre and half sides.
float levellingDistanceToBox(glm::vec2 p, glm::vec2 centre, glm::vec2 half) {
    // Each axis is cut off at 0, so a point inside or on the edge gives exactly 0 and can be
    // compared with ==. Past a corner both axes count: 3 m out in x and 4 m in z gives 5 m.
    const glm::vec2 out(std::max(0.0f, std::fabs(p.x - centre.x) - half.x),
                        std::max(0.0f, std::fabs(p.y - centre.y) - half.y));
    return std::sqrt(out.x * out.x + out.y * out.y);
}

TEST_F(GroundLevelling, MeanHeightSamplesEveryTwoMetresAndStaysOutOfTheSea) {
    struct Case {
        const char* name;
        float       seaFloor;  // 0: the slope
        glm::vec2   point;
        glm::vec2   half;
        float       mean;
    };
    // The samples are x = 97, 99, 101, 103 with mean 100; x = 100, 102, 104 with mean 102, so 10.2
    // + 5 = 15.2 m; and a single one, 5.1 + 1 = 6.1 m. Negative half sides hold no sample and must
    // give 0. A floor at -3 m comes back as -0.4 m.
    const Case cases[] = {
        {"x 97..103 by z 97..103", 0.0f, {100.0f, 100.0f}, {3.0f, 3.0f}, 15.0f},
        {"x 100..104, z 100 alone", 0.0f, {102.0f, 100.0f}, {2.0f, 0.0f}, 15.2f},
        {"the point alone", 0.0f, {51.0f, 20.0f}, {0.0f, 0.0f}, 6.1f},
        {"nothing sampled", 0.0f, {100.0f, 100.0f}, {-1.0f, -1.0f}, 0.0f},
        {"the sea floor", -3.0f, {100.0f, 100.0f}, {3.0f, 3.0f}, -0.4f},
    };
    for (const Case& c : cases) {
        if (c.seaFloor != 0.0f)
            test::shapeGround(terrain(), [&](float, float) { return c.seaFloor; });
        else
            slope();
        EXPECT_NEAR(meanHeightOverBox(terrain(), c.point, c.half), c.mean, 1e-4f) << c.name;
    }
}

TEST_F(GroundLevelling, PlacedBuildingStandsFlatAndMeetsTheOldGroundFourMetresOut) {
    struct Case {
        const char* id;
        int32_t     owner;
        float       heading;
        glm::vec2   click;
        glm::vec2   centre;  // snapped
        glm::vec2   half;    // the footprint's
    };
    // The snapped centres put the footprint's edges on vertex lines: 98 and 104 for the Barn in x,
    // 56 and 64 for the HQ. A quarter turn leaves the HQ's square footprint unchanged.
    const Case cases[] = {
        {"Barn", -1, 0.0f, {100.2f, 101.3f}, {101.0f, 101.0f}, {3.0f, 3.0f}},
        {"HQ", 0, 1.5707964f, {60.0f, 151.0f}, {60.0f, 152.0f}, {4.0f, 4.0f}},
    };
    for (const Case& c : cases) {
        PointToolGame fresh;
        test::shapeGround(fresh.terrain(), [](float x, float z) { return 0.1f * x + 0.05f * z; });
        const std::vector<float> before = fresh.terrain().heights;
        // Has to be taken before the click, which levels the very ground being averaged.
        const float mean = meanHeightOverBox(fresh.terrain(), c.centre, c.half);
        fresh->editor.chosenOwner  = c.owner;
        fresh->editor.placeHeading = c.heading;
        fresh.choose(EditorTool::Building, c.id);
        fresh.click(c.click);
        ASSERT_EQ(fresh->editor.pick.kind, PickKind::Structure) << c.id;
        const Terrain& t = fresh.terrain();
        for (int32_t row = 0; row <= t.depth; ++row)
            for (int32_t col = 0; col <= t.width; ++col) {
                const size_t    i = static_cast<size_t>(t.vertexIndex(col, row));
                const glm::vec2 p(static_cast<float>(col) * 2.0f, static_cast<float>(row) * 2.0f);
                // The flat part reaches 1 m past the footprint, and distances count from that
                // wider edge: for the Barn it ends at x = 97, so the vertex at x = 96 is already 1
                // m out.
                const float     d = levellingDistanceToBox(p, c.centre, c.half + glm::vec2(1.0f));
                if (d == 0.0f) {
                    EXPECT_NEAR(t.heights[i], mean, 1e-4f) << c.id << " " << col << " " << row;
                }
                // Compared exactly: from 4 m on the heights must not be written at all, not even
                // with a rounding error.
                if (d >= 4.0f) {
                    EXPECT_EQ(t.heights[i], before[i]) << c.id << " " << col << " " << row;
                }
                // The blend may not overshoot. At (94, 100), 3 m from the Barn's flat part, the
                // old ground is 14.4 m and the mean 15.15 m, so the result must lie between them.
                if (d > 0.0f && d < 4.0f) {
                    EXPECT_GE(t.heights[i], std::min(mean, before[i]) - 1e-4f) << c.id;
                    EXPECT_LE(t.heights[i], std::max(mean, before[i]) + 1e-4f) << c.id;
                }
            }
    }
}

TEST_F(GroundLevelling, FootprintInTheSeaStandsOnAFloorAtMinusPointFour) {
    test::shapeGround(terrain(), [](float, float) { return -3.0f; });
    g->editor.chosenOwner = -1;
    g.choose(EditorTool::Building, "Barn");
    g.click({101.0f, 101.0f});
    // Columns and rows 49..52 are 98..104 m, the Barn's footprint with its edges.
    for (int32_t row = 49; row <= 52; ++row)
        for (int32_t col = 49; col <= 52; ++col) EXPECT_FLOAT_EQ(height(col, row), -0.4f) << col << " " << row;
    EXPECT_FLOAT_EQ(height(40, 40), -3.0f);
}

TEST_F(GroundLevelling, WithoutAMarginOnlyTheBoxChanges) {
    struct Case {
        const char* name;
        float       a, b;
        glm::vec2   direction;
    };
    const Case cases[] = {
        {"flat", 7.0f, 7.0f, {1.0f, 0.0f}},
        {"a ramp eastwards", 2.0f, 5.0f, {1.0f, 0.0f}},
        {"a ramp northwards", 2.0f, 5.0f, {0.0f, -1.0f}},
    };
    const glm::vec2 centre(101.0f, 99.0f), half(5.0f, 3.0f);  // x 96..106, z 96..102
    for (const Case& c : cases) {
        // Each case starts from the slope again, since the one before left its box levelled.
        slope();
        const std::vector<float> before = terrain().heights;
        g->levelGroundBox(centre, half, 0.0f, c.a, c.b, c.direction);
        for (int32_t row = 0; row <= terrain().depth; ++row)
            for (int32_t col = 0; col <= terrain().width; ++col) {
                const glm::vec2 p = vertexAt(col, row);
                const size_t    i = static_cast<size_t>(terrain().vertexIndex(col, row));
                // Vertices on the box's edge have distance 0 and are levelled; with no margin the
                // next ones, 2 m out, must keep their exact height.
                if (levellingDistanceToBox(p, centre, half) > 0.0f) {
                    EXPECT_EQ(terrain().heights[i], before[i]) << c.name << " " << col << " " << row;
                    continue;
                }
                // 0 at the end against the direction, 1 at the other.
                const float f = c.direction.x != 0.0f ? (p.x - 96.0f) / 10.0f : (102.0f - p.y) / 6.0f;
                // For the ramp eastwards, x = 100 gives f = 0.4 and 2 + 0.4 x 3 = 3.2 m.
                // Northwards the low end is z = 102 and the high end z = 96.
                EXPECT_NEAR(terrain().heights[i], c.a + f * (c.b - c.a), 1e-4f) << c.name << " " << col << " " << row;
            }
    }
}

TEST_F(GroundLevelling, RampRisesEvenlyAlongARoadTile) {
    slope();
    // A tile turned a quarter: its axis runs east, 2 m at x = 54 and 5 m at x = 66.
    g->levelGroundBox({60.0f, 60.0f}, {6.0f, 6.0f}, 6.0f, 2.0f, 5.0f, {1.0f, 0.0f});
    // 3 m over 12 m is 0.5 m for each 2 m column. Rows 27, 30 and 33 are both sides and the
    // middle, so no cross slope may be left.
    for (int32_t k = 0; k <= 6; ++k)
        for (const int32_t row : {27, 30, 33})
            EXPECT_NEAR(height(27 + k, row), 2.0f + 0.5f * static_cast<float>(k), 1e-4f) << k << " " << row;
}

TEST_F(GroundLevelling, DecksKeepTheirSurfaceWhileTheGroundIsLevelled) {
    slope();
    Terrain& t = terrain();
    // The surface starts equal to the ground and the mask is cleared, so the one vertex set below
    // is the only deck. Both vertices lie inside the box.
    t.surfaceHeights = t.heights;
    t.deckMask.assign(static_cast<size_t>(t.vertexCount()), 0);
    const size_t deck = static_cast<size_t>(t.vertexIndex(50, 50)), open = static_cast<size_t>(t.vertexIndex(52, 50));
    t.deckMask[deck]       = 1;
    t.surfaceHeights[deck] = 30.0f;
    g->levelGroundBox({102.0f, 100.0f}, {4.0f, 4.0f}, 2.0f, 1.0f, 1.0f, {1.0f, 0.0f});
    EXPECT_EQ(t.heights[deck], 1.0f);
    EXPECT_EQ(t.surfaceHeights[deck], 30.0f);
    EXPECT_EQ(t.heights[open], 1.0f);
    EXPECT_EQ(t.surfaceHeights[open], 1.0f);
}

TEST_F(GroundLevelling, TurnedFootprintIgnoresOccupiedCellsOutsideItself) {
    const BuildingDef& barn = *rules().findBuilding("Barn");  // civilian, 6 x 6 m
    NavGrid&           grid = g.world().navGrid;
    const glm::vec2    centre(101.0f, 101.0f);
    const float        turned = 0.7853982f;
    const auto cell = [&](int32_t col, int32_t row) -> int16_t& {
        return grid.occupancy[static_cast<size_t>(col) + static_cast<size_t>(row) * static_cast<size_t>(grid.width)];
    };
    ASSERT_TRUE(grid.isFootprintFree(barn, centre, turned));
    // (97.76, 97.76) lies in the turned footprint's bounds, not in the footprint.
    cell(48, 48) = 1;
    // The corner is 3.24 m from the centre on both axes, within the bounds' 4.24 m. Turned back by
    // 45 degrees it is 4.58 m along one axis, past the 3 m half side.
    EXPECT_TRUE(grid.isFootprintFree(barn, centre, turned));
    cell(48, 48) = 0;
    cell(50, 50) = 1;
    EXPECT_FALSE(grid.isFootprintFree(barn, centre, turned));
    cell(50, 50) = 0;
    // Samples off the grid count for nothing, not for a cell at the far side.
    cell(grid.width - 1, 0) = 1;
    cell(grid.width - 2, 0) = 1;
    cell(grid.width - 1, 1) = 1;
    // Column -1 of row 1 would give index width - 1, the last cell of row 0. The three marked
    // cells are where such unchecked samples would land.
    EXPECT_TRUE(grid.isFootprintFree(barn, {0.0f, 4.0f}, turned));
}

TEST_F(GroundLevelling, PrefabGroundIsFlatOverItsBoxAndBlendsOverTwentyMetres) {
    test::shapeGround(terrain(), [](float x, float) { return 0.05f * x; });
    const std::vector<float> before = terrain().heights;
    const PrefabDef& camp = *rules().prefabs.find("Camp");  // pieces over 0..4 m east, 0..6 m south
    // The returned box includes the 20 m blend: 114 - 20 = 94 and 146 + 20 = 166.
    const WorldRect  box  = g->levelUnderPrefab(camp, {128.0f, 128.0f}, 0.0f);
    // Flat over 114..146 by 114..148; samples every 4 m from -14 m: the mean is 2 m east of the point.
    EXPECT_FLOAT_EQ(box.minX, 94.0f);
    EXPECT_FLOAT_EQ(box.minZ, 94.0f);
    EXPECT_FLOAT_EQ(box.maxX, 166.0f);
    EXPECT_FLOAT_EQ(box.maxZ, 168.0f);
    // The two opposite corners of the flat part, (114, 114) and (146, 148). The mean is 0.05 x 130
    // = 6.5 m.
    EXPECT_NEAR(height(57, 57), 6.5f, 1e-4f);
    EXPECT_NEAR(height(73, 74), 6.5f, 1e-4f);
    EXPECT_EQ(height(47, 65), before[static_cast<size_t>(terrain().vertexIndex(47, 65))]) << "20 m out";
    EXPECT_EQ(height(40, 65), before[static_cast<size_t>(terrain().vertexIndex(40, 65))]);
    const float blended = height(52, 65);  // 10 m out
    EXPECT_GT(blended, before[static_cast<size_t>(terrain().vertexIndex(52, 65))]);
    EXPECT_LT(blended, 6.5f);
}

TEST_F(GroundLevelling, PrefabAtAMapCornerStaysOnTheGrid) {
    struct Case {
        glm::vec2 point;
        float     heading;
    };
    const Case cases[] = {{{0.0f, 0.0f}, 0.7f}, {{256.0f, 256.0f}, 2.0f}, {{0.0f, 256.0f}, 4.0f}, {{256.0f, 0.0f}, 5.5f}};
    const PrefabDef& camp = *rules().prefabs.find("Camp");
    for (const Case& c : cases) {
        test::shapeGround(terrain(), [](float, float) { return -5.0f; });
        const WorldRect box = g->levelUnderPrefab(camp, c.point, c.heading);
        // The box is not cut to the map: at x = 0 its west side is negative, and at x = 256 its
        // east side lies past the edge.
        EXPECT_LT(box.minX, c.point.x);
        EXPECT_GT(box.maxX, c.point.x);
        const int32_t col = static_cast<int32_t>(c.point.x / 2.0f), row = static_cast<int32_t>(c.point.y / 2.0f);
        EXPECT_FLOAT_EQ(height(col, row), -0.4f) << "the sea floor at the corner " << col << " " << row;
        EXPECT_EQ(height(64, 64), -5.0f);
    }
}

TEST_F(GroundLevelling, EmptyPrefabChangesNothing) {
    slope();
    const std::vector<float> before = terrain().heights;
    const PrefabDef          empty;
    const WorldRect          box = g->levelUnderPrefab(empty, {40.0f, 50.0f}, 1.0f);
    // With no pieces the box shrinks to the point itself, without the blend margin.
    EXPECT_EQ(box.minX, 40.0f);
    EXPECT_EQ(box.maxX, 40.0f);
    EXPECT_EQ(box.minZ, 50.0f);
    EXPECT_EQ(box.maxZ, 50.0f);
    EXPECT_EQ(terrain().heights, before);
}

}  // namespace
}  // namespace bkn
