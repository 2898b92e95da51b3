/*
 * Checks the terrain's queries and edits on small grids whose heights are set by formula, so that
 * each expected number can be worked out by hand. Each test starts from a flat terrain made by one
 * shared helper, then reads it directly or edits decks, heights, water or paint and reads the
 * result back. Deck, water and paint data are optional layers: reads fall back to defaults while a
 * layer is empty, and the tests check both states. World positions are in metres with 2 m cells,
 * so x = 20 is column 10. Within a test the order of calls matters, since later expectations build
 * on earlier edits.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "defs/map_def.h"
#include "terrain/terrain.h"

namespace bkn {
namespace {

// A terrain of w x d cells whose height is a + b * col + c * row.
Terrain planeTerrain(int32_t w, int32_t d, float a, float b, float c) {
    Terrain t;
    t.build({.widthCells = w, .depthCells = d, .seed = 1962u, .flat = true});
    // The loops include d and w because a grid of w x d cells has (w + 1) x (d + 1) vertices.
    // Slopes are per vertex, so b = 1 rises 1 m over one 2 m cell.
    for (int32_t row = 0; row <= d; ++row)
        for (int32_t col = 0; col <= w; ++col)
            t.heights[size_t(t.vertexIndex(col, row))] = a + b * float(col) + c * float(row);
    return t;
}

TEST(TerrainQueries, BilinearLookupClampsAndLetsTheLastCellServeTheFarEdge) {
    Terrain t = planeTerrain(4, 3, 0.0f, 0.0f, 0.0f);
    // The pattern gives small whole numbers that differ between neighbours, so a mixed-up corner
    // tends to show, and halves and quarters of them are exact in floating point. That is why the
    // results can be compared with EXPECT_EQ.
    for (size_t i = 0; i < t.heights.size(); ++i) t.heights[i] = float(i * i % 7);
    const auto v = [&](int32_t c, int32_t r) { return t.heights[size_t(t.vertexIndex(c, r))]; };
    struct Case {
        float x, z, expected;
    };
    // Dividing by the 2 m cell gives the grid position: (3, 2) is column 1.5, row 1, halfway
    // between two vertices, and (3, 3) is the mean of a cell's four corners. Points off the map
    // take the nearest corner's height.
    const Case cases[] = {
        {-5.0f, -5.0f, v(0, 0)},
        {8.0f, 2.0f, v(4, 1)},   // x = width * cellSize: fu = 1 in the last cell
        {50.0f, 50.0f, v(4, 3)},
        {3.0f, 2.0f, 0.5f * v(1, 1) + 0.5f * v(2, 1)},
        {2.0f, 5.0f, 0.5f * v(1, 2) + 0.5f * v(1, 3)},
        {3.0f, 3.0f, (0.5f * v(1, 1) + 0.5f * v(2, 1)) * 0.5f + (0.5f * v(1, 2) + 0.5f * v(2, 2)) * 0.5f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(t.groundHeightAt(c.x, c.z), c.expected) << c.x << "," << c.z;
        EXPECT_EQ(t.heightAt(c.x, c.z), c.expected) << "no deck: the top surface is the ground";
    }
}

TEST(TerrainQueries, DefaultsOfMissingLayersAndEmptyTerrain) {
    const Terrain t = planeTerrain(4, 4, 1.0f, 0.0f, 0.0f);
    EXPECT_EQ(t.waterLevelAt(3.0f, 3.0f), -1.2f);
    EXPECT_EQ(t.vertexWaterLevel(1, 1), -1.2f);
    EXPECT_EQ(t.deckEdgeDistanceAt(3.0f, 3.0f), 1000.0f);
    EXPECT_FALSE(t.isOnDeck(3.0f, 3.0f));
    EXPECT_EQ(t.paintAt(1, 1, 3), 0);
    EXPECT_EQ(t.paintWeightAt(1.0f, 1.0f, 0), 0.0f);
    EXPECT_FALSE(t.hasPaint(0));
    EXPECT_FALSE(t.nearWater(2, 2, 3));
    EXPECT_EQ(t.longestSide(), 8.0f);

    // A default-constructed terrain answers without reading outside its layers.
    const Terrain empty;
    EXPECT_EQ(empty.heightAt(3.0f, 4.0f), 0.0f);
    EXPECT_EQ(empty.groundVertexHeight(2, 2), 0.0f);
    EXPECT_EQ(empty.paintAt(0, 0, 2), 0);
    glm::vec3 hit{7.0f};
    // Missing ground counts as height 0, so an origin at y = -1 is already below it and the ray
    // hits at once.
    EXPECT_TRUE(empty.raycast({0.0f, -1.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, hit));
}

TEST(TerrainQueries, ClampToMapAndNormals) {
    const Terrain t = planeTerrain(10, 10, 0.0f, 1.0f, 0.0f);  // rises 1 m per 2 m along x
    // The map is 20 m wide, so a margin of 2 m leaves the range 2 to 18 on both axes.
    EXPECT_EQ(t.clampToMap(-3.0f, 30.0f, 2.0f), glm::vec2(2.0f, 18.0f));
    const glm::vec3 n = t.groundNormalAt(10.0f, 10.0f);
    // The heights one vertex to either side differ by 2 m over a 4 m span, which gives (-2, 4, 0)
    // before normalising; its length is the square root of 20.
    const glm::vec3 expected = glm::vec3(-2.0f, 4.0f, 0.0f) / std::sqrt(20.0f);
    EXPECT_NEAR(n.x, expected.x, 1e-6f);
    EXPECT_NEAR(n.y, expected.y, 1e-6f);
    EXPECT_EQ(n.z, 0.0f);
    EXPECT_EQ(t.normalAt(10.0f, 10.0f), n);
}

TEST(TerrainQueries, Raycast) {
    const Terrain t = planeTerrain(50, 50, 2.0f, 0.0f, 0.0f);
    glm::vec3 hit{0.0f};
    // Straight down from 10 m: the bisection closes in on the 2 m ground.
    ASSERT_TRUE(t.raycast({20.0f, 10.0f, 20.0f}, {0.0f, -1.0f, 0.0f}, hit));
    EXPECT_NEAR(hit.y, 2.0f, 1e-4f);
    EXPECT_LT(t.heightAt(hit.x, hit.z), hit.y + 1e-4f);
    // From below the surface: the origin itself.
    const glm::vec3 below{20.0f, 1.0f, 20.0f};
    ASSERT_TRUE(t.raycast(below, {1.0f, 0.0f, 0.0f}, hit));
    EXPECT_EQ(hit, below);
    // Level above the ground: no hit, out point untouched.
    glm::vec3 untouched{-9.0f, -9.0f, -9.0f};
    EXPECT_FALSE(t.raycast({20.0f, 10.0f, 20.0f}, {1.0f, 0.0f, 0.0f}, untouched));
    EXPECT_EQ(untouched, glm::vec3(-9.0f));
    // Short direction: 1499.5 units of 0.001 never reach ground 8 m below.
    EXPECT_FALSE(t.raycast({20.0f, 10.0f, 20.0f}, {0.0f, -0.001f, 0.0f}, untouched));
}

TEST(TerrainDecks, RaiseDeckMarksAndKeepsTheHigherDeck) {
    Terrain t = planeTerrain(20, 20, 1.0f, 0.0f, 0.0f);
    // A deck along z = 20 at 0.5 m above ground: marked, no edge distance.
    t.raiseDeck({{4.0f, 1.5f, 20.0f}, {36.0f, 1.5f, 20.0f}}, 3.0f, 4.0f);
    const size_t on = size_t(t.vertexIndex(10, 10));
    ASSERT_EQ(t.surfaceHeights.size(), t.heights.size());
    EXPECT_EQ(t.deckMask[on], 1);
    // The deck's height goes into a separate layer: heightAt sees 1.5 while groundHeightAt still
    // returns the untouched 1.0.
    EXPECT_EQ(t.surfaceHeights[on], 1.5f);
    EXPECT_EQ(t.deckEdge[on], 1000.0f);
    EXPECT_EQ(t.deckMask[size_t(t.vertexIndex(10, 12))], 0) << "4 m from the line, beyond the 3 m reach";
    EXPECT_TRUE(t.isOnDeck(20.9f, 19.1f));
    EXPECT_EQ(t.heightAt(20.0f, 20.0f), 1.5f);
    EXPECT_EQ(t.groundHeightAt(20.0f, 20.0f), 1.0f);

    // A deck below the ground marks nothing.
    Terrain low = planeTerrain(20, 20, 1.0f, 0.0f, 0.0f);
    // The line climbs from 0.5 m to exactly ground level at its far end, so a deck merely level
    // with the ground is not marked either.
    low.raiseDeck({{4.0f, 0.5f, 20.0f}, {36.0f, 1.0f, 20.0f}}, 3.0f, 4.0f);
    for (const uint8_t m : low.deckMask) EXPECT_EQ(m, 0);

    // Two high decks over one vertex: the higher level and the larger edge distance.
    t.raiseDeck({{4.0f, 5.0f, 20.0f}, {36.0f, 5.0f, 20.0f}}, 3.0f, 4.0f);
    // This deck stands 4 m above the ground and so gets an edge distance: the last argument less
    // the distance from the line, here 4 - 0.
    EXPECT_EQ(t.surfaceHeights[on], 5.0f);
    EXPECT_EQ(t.deckEdge[on], 4.0f);
    // The crossing deck is lower but has the larger edge value. Level and edge distance are each
    // maximised on their own, so the vertex keeps 5 m from one deck and takes 6 from the other.
    t.raiseDeck({{20.0f, 3.0f, 4.0f}, {20.0f, 3.0f, 36.0f}}, 3.0f, 6.0f);
    EXPECT_EQ(t.surfaceHeights[on], 5.0f);
    EXPECT_EQ(t.deckEdge[on], 6.0f);
    const size_t side = size_t(t.vertexIndex(11, 10));  // 2 m from the first deck's line
    EXPECT_EQ(t.deckEdge[side], 4.0f) << "max(4 - 2, 6 - 2)";

    t.raiseDeck({{1.0f, 9.0f, 1.0f}}, 3.0f, 4.0f);  // one point: nothing
    t.clearDecks();
    EXPECT_TRUE(t.surfaceHeights.empty() && t.deckMask.empty() && t.deckEdge.empty());
    EXPECT_EQ(t.deckEdgeDistanceAt(20.0f, 20.0f), 1000.0f);
}

TEST(TerrainEdits, FlattenDiscLevelsToTheMeanAndBlends) {
    Terrain t = planeTerrain(30, 30, 0.0f, 0.0f, 0.0f);
    for (int32_t row = 0; row <= 30; ++row)
        for (int32_t col = 0; col <= 30; ++col) t.heights[size_t(t.vertexIndex(col, row))] = col < 15 ? 2.0f : 4.0f;
    // The disc is centred on vertex (15, 15), right at the step between 2 m and 4 m, so its mean
    // must lie strictly between them. The blend ends 12 m out; vertex (22, 15) is 14 m away and
    // keeps its height.
    t.flattenDisc(30.0f, 30.0f, 6.0f, 6.0f);
    const float centre = t.groundVertexHeight(15, 15);
    EXPECT_GT(centre, 2.0f);
    EXPECT_LT(centre, 4.0f);
    EXPECT_EQ(t.groundVertexHeight(14, 15), centre) << "inside the radius: the level itself";
    EXPECT_EQ(t.groundVertexHeight(0, 0), 2.0f) << "outside the blend: untouched";
    EXPECT_EQ(t.groundVertexHeight(22, 15), 4.0f);

    // No blend band: a hard edge, never a division by zero.
    Terrain hard = planeTerrain(30, 30, 3.0f, 0.0f, 0.0f);
    hard.flattenDisc(30.0f, 30.0f, 6.0f, 0.0f);
    // Vertices exactly 6 m out would give 0 / 0 in a blend of zero width. A NaN compares unequal
    // to 3, so it would fail here.
    for (const float h : hard.heights) EXPECT_EQ(h, 3.0f);
    // Negative radius: no sample, nothing changes.
    hard.flattenDisc(30.0f, 30.0f, -1.0f, 4.0f);
    for (const float h : hard.heights) EXPECT_EQ(h, 3.0f);
}

TEST(TerrainWater, SetVertexWaterLevelAndNearWater) {
    Terrain t = planeTerrain(10, 10, 1.0f, 0.0f, 0.0f);
    // Ten cells have vertex columns 0 to 10, so column 11 is the first one outside.
    t.setVertexWaterLevel(11, 0, 5.0f);
    EXPECT_TRUE(t.waterLevels.empty()) << "outside the grid: ignored";
    t.setVertexWaterLevel(5, 5, 2.0f);
    // The first valid write creates the whole layer, with the default level of -1.2 at the other
    // vertices.
    ASSERT_EQ(t.waterLevels.size(), t.heights.size());
    EXPECT_EQ(t.vertexWaterLevel(4, 4), -1.2f);
    EXPECT_EQ(t.vertexWaterLevel(5, 5), 2.0f);
    // x = 11 lies midway between columns 5 and 6, so the wet vertex and its default neighbour
    // count half each.
    EXPECT_EQ(t.waterLevelAt(11.0f, 10.0f), 0.5f * 2.0f + 0.5f * -1.2f);
    // The reach is a square counted in vertices: (5, 5) is 3 away on both axes and still counts,
    // though the diagonal is about 4.2. From column 9 it is 4 away.
    EXPECT_TRUE(t.nearWater(8, 8, 3));
    EXPECT_FALSE(t.nearWater(9, 8, 3));
    t.setVertexWaterLevel(5, 5, 1.0f);  // level with the ground: not water above it
    EXPECT_FALSE(t.nearWater(5, 5, 1));
}

TEST(TerrainPaint, ChannelsLayersAndWeights) {
    Terrain t = planeTerrain(4, 4, 0.0f, 0.0f, 0.0f);
    // Channels run from 0 to 11, four to each of three layers, so 12 is the first invalid one.
    t.setPaint(1, 1, 12, 200);
    t.setPaint(5, 1, 0, 200);
    t.setPaint(-1, 1, 0, 200);
    EXPECT_TRUE(t.paintLayers[0].empty()) << "invalid writes change nothing";
    t.setPaint(1, 1, 6, 200);
    for (const auto& layer : t.paintLayers) EXPECT_EQ(layer.size(), 25u);
    EXPECT_EQ(t.paintAt(1, 1, 6), 200);
    // Channel 6 is the third byte of the second layer, hence the shift by 16; channel 3 below is
    // the top byte of the first, shifted by 24.
    EXPECT_EQ(t.paint2RgbaAt(1, 1), 200u << 16);
    t.setPaint(1, 1, 0, 255);
    t.setPaint(1, 1, 3, 17);
    EXPECT_EQ(t.paintRgbaAt(1, 1), 255u | (17u << 24));
    EXPECT_EQ(t.paintAt(-3, 9, 0), t.paintAt(0, 4, 0)) << "reads clamp";
    EXPECT_EQ(t.paintWeightAt(2.0f, 2.0f, 0), 1.0f);
    // Halfway between a vertex painted 255 and an unpainted one the weight is 0.5.
    EXPECT_EQ(t.paintWeightAt(3.0f, 2.0f, 0), 0.5f);
    EXPECT_TRUE(t.hasPaint(0));
    EXPECT_FALSE(t.hasPaint(3)) << "17 is below 128";
    EXPECT_FALSE(t.hasPaintLayer3());
    t.setPaint(4, 4, 11, 1);
    // A value of 1 is enough here, unlike hasPaint, which does not count the 17 above.
    EXPECT_TRUE(t.hasPaintLayer3());
    EXPECT_EQ(&t.paintLayer(5), &t.paintLayers[1]);
    // An index outside the three layers falls back to the second layer instead of reading past the
    // array.
    EXPECT_EQ(&t.paintLayer(-1), &t.paintLayers[1]);
    EXPECT_EQ(&t.paintLayer(2), &t.paintLayers[2]);
    t.ensurePaintLayers();
    EXPECT_EQ(t.paintAt(1, 1, 0), 0) << "ensurePaintLayers clears existing paint";
}

TEST(TerrainPaint, SetPaintLayers) {
    Terrain t = planeTerrain(2, 2, 0.0f, 0.0f, 0.0f);
    const std::vector<uint32_t> right(9, 0x01020304u), shorter(8, 5u);
    struct Case {
        const std::vector<uint32_t>*a, *b, *c;
        size_t size;
        uint32_t first[3];
    };
    // A grid of 2 x 2 cells needs 9 values per layer. An input of the wrong length is replaced by
    // zeros as long as another one fits; if none fits, all three layers stay empty.
    const Case cases[] = {
        {&shorter, &right, &shorter, 9, {0u, 0x01020304u, 0u}},
        {&right, &shorter, &right, 9, {0x01020304u, 0u, 0x01020304u}},
        {&shorter, &shorter, &shorter, 0, {}},
    };
    for (const Case& c : cases) {
        t.setPaintLayers(*c.a, *c.b, *c.c);
        for (size_t k = 0; k < 3; ++k) {
            ASSERT_EQ(t.paintLayers[k].size(), c.size);
            // Empty layers have no element 8, the last vertex, so the read must be skipped for
            // them.
            if (c.size) {
                EXPECT_EQ(t.paintLayers[k][8], c.first[k]);
            }
        }
    }
}

}  // namespace
}  // namespace bkn
