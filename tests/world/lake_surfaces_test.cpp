/*
 * Checks the water meshes that buildLakeSurfaces makes from lakes and rivers. Each test runs it on
 * the same flat ground with one hollow, then compares list sizes, and in two tests single vertices
 * and indices, with values worked out by hand. Lakes come out as separate quads of four vertices,
 * rivers as ribbons whose segments share rows of seven. Each call replaces the output lists, which
 * some tests show by passing in lists that already hold entries.
 */
#include "world/lake_surfaces.h"

#include "terrain/terrain.h"

#include <gtest/gtest.h>

namespace bkn {
namespace {

// 40 m of flat ground 1 m high with one hollow vertex at column 5, row 5.
Terrain groundWithHollow() {
    Terrain t;
    t.width = 20;
    t.depth = 20;
    t.cellSize = 2.0f;
    t.heights.assign(size_t(t.vertexCount()), 1.0f);
    // Vertex (5, 5) lies at (10, 10) in metres, the point most lakes below are given.
    t.heights[size_t(t.vertexIndex(5, 5))] = -2.0f;
    return t;
}

TEST(LakeSurfaces, ALakeCoversTheCellsAroundEveryFloodedVertex) {
    struct Case {
        MapLake lake;
        size_t  vertices;
    };
    // A flooded vertex takes in its four cells of four vertices: 16. With all 21 x 21 vertices
    // flooded, the cells reach one past each edge: 22 x 22. The hollow lies below both -1.17 and
    // -1.18, so the change from 16 to 0 between them is a limit on the level itself.
    const Case cases[] = {
        {{.x = 10.0f, .z = 10.0f, .level = 0.0f}, 16},
        {{.x = 10.0f, .z = 10.0f, .level = -1.17f}, 16},
        {{.x = 10.0f, .z = 10.0f, .level = -1.18f}, 0},
        {{.x = 10.0f, .z = 10.0f, .level = -1.19f}, 0},
        // Its point on dry ground floods nothing.
        {{.x = 30.0f, .z = 30.0f, .level = 0.0f}, 0},
        // Above the ground everywhere: every cell of the map.
        {{.x = 30.0f, .z = 30.0f, .level = 2.0f}, 4 * 22 * 22},
    };
    const Terrain t = groundWithHollow();
    for (const Case& c : cases) {
        std::vector<Vertex> vertices(3);
        std::vector<uint32_t> indices(5);
        buildLakeSurfaces(t, {}, {c.lake}, vertices, indices);
        EXPECT_EQ(vertices.size(), c.vertices) << c.lake.level;
        EXPECT_EQ(indices.size(), c.vertices / 4 * 6) << c.lake.level;
    }
}

TEST(LakeSurfaces, OneFloodedVertexGivesATwoByTwoBlockOfFlatQuads) {
    const Terrain t = groundWithHollow();
    std::vector<Vertex> v;
    std::vector<uint32_t> i;
    buildLakeSurfaces(t, {}, {{.x = 10.0f, .z = 10.0f, .level = 0.5f}}, v, i);
    ASSERT_EQ(v.size(), 16u);
    // Rows first, then columns: cells (4, 4), (5, 4), (4, 5), (5, 5).
    const float corners[4][2] = {{8, 8}, {10, 8}, {8, 10}, {10, 10}};
    for (size_t quad = 0; quad < 4; ++quad) {
        const float x = corners[quad][0], z = corners[quad][1];
        const float expected[4][2] = {{x, z}, {x + 2, z}, {x + 2, z + 2}, {x, z + 2}};
        for (size_t k = 0; k < 4; ++k) {
            const Vertex& m = v[quad * 4 + k];
            EXPECT_EQ(m.pos[0], expected[k][0]);
            EXPECT_EQ(m.pos[1], 0.5f);
            EXPECT_EQ(m.pos[2], expected[k][1]);
            EXPECT_EQ(m.normal[1], 1.0f);
            // color[0] and color[2] stay 0 for a lake; ribbons put 1 and the fall there.
            EXPECT_EQ(m.color[0], 0.0f);
            EXPECT_EQ(m.color[2], 0.0f);
            EXPECT_EQ(m.color[3], 1.0f);
        }
        const uint32_t b = uint32_t(quad * 4);
        EXPECT_EQ(std::vector<uint32_t>(i.begin() + long(quad * 6), i.begin() + long(quad * 6 + 6)),
                  (std::vector<uint32_t>{b, b + 1, b + 2, b, b + 2, b + 3}));
    }
}

TEST(LakeSurfaces, RiversBecomeRibbonsSevenVerticesWide) {
    struct Case {
        const char* name;
        RiverDef    river;
        size_t      rows;
        size_t      segmentsDrawn;
    };
    // Each row has 7 vertices, so a drawn segment has 6 quads of 6 indices, 36. A head row is
    // added before the source, and long stretches are split: 10 m gives 5 rows plus the head. In
    // the dry case all 4 rows are kept, but the segment whose two ends are both at -1.19 is left
    // out.
    const Case cases[] = {
        {"one point", {.width = 2.0f, .points = {{10, 1, 10}}}, 0, 0},
        {"two points 3 m apart", {.width = 2.0f, .points = {{10, 1, 10}, {13, 0.5f, 10}}}, 3, 2},
        {"10 m in four steps", {.width = 2.0f, .points = {{10, 1, 10}, {20, 0.5f, 10}}}, 6, 5},
        {"a dry stretch draws nothing",
         {.width = 2.0f, .points = {{10, 1, 10}, {13, -1.19f, 10}, {16, -1.19f, 10}}}, 4, 2},
        {"one spot twice has no head", {.width = 2.0f, .points = {{10, 1, 10}, {10, 1, 10}}}, 2, 1},
    };
    const Terrain t = groundWithHollow();
    for (const Case& c : cases) {
        std::vector<Vertex> v;
        std::vector<uint32_t> i;
        buildLakeSurfaces(t, {c.river}, {}, v, i);
        EXPECT_EQ(v.size(), c.rows * 7) << c.name;
        EXPECT_EQ(i.size(), c.segmentsDrawn * 36) << c.name;
    }
}

TEST(LakeSurfaces, ARibbonCarriesItsFlowAcrossItsWidth) {
    const Terrain t = groundWithHollow();
    std::vector<Vertex> v;
    std::vector<uint32_t> i;
    // Width 2 m: the ribbon reaches 5 m each side of the line.
    buildLakeSurfaces(t, {{.width = 2.0f, .points = {{10, 1, 10}, {13, 0.5f, 10}}}}, {{.level = -1.19f}}, v, i);
    ASSERT_EQ(v.size(), 21u);
    struct Case {
        size_t vertex;
        float  x, y, z;
        float  fall;
    };
    // Rows follow each other, seven vertices apiece: 0 to 6 the head, 7 to 13 the source, 14 to 20
    // the mouth. Vertices 3 and 10 are on the centre line.
    const Case cases[] = {
        {0, 5, 1, 5, 0.0f},        // the head, 5 m before the source
        {3, 5, 1, 10, 0.0f},
        {7, 10, 1, 5, 0.0625f},    // the source: 0.5 m over the 8 m from the head to the mouth
        {10, 10, 1, 10, 0.0625f},
        {13, 10, 1, 15, 0.0625f},
        {20, 13, 0.5f, 15, 0.5f / 3.0f},  // the mouth: 0.5 m over the 3 m from the source
    };
    for (const Case& c : cases) {
        const Vertex& m = v[c.vertex];
        EXPECT_FLOAT_EQ(m.pos[0], c.x) << c.vertex;
        EXPECT_FLOAT_EQ(m.pos[1], c.y) << c.vertex;
        EXPECT_FLOAT_EQ(m.pos[2], c.z) << c.vertex;
        EXPECT_EQ(m.color[0], 1.0f) << c.vertex;
        EXPECT_EQ(m.color[1], 0.0f) << c.vertex;
        EXPECT_FLOAT_EQ(m.color[2], c.fall) << c.vertex;
    }
    EXPECT_EQ(std::vector<uint32_t>(i.begin(), i.begin() + 6), (std::vector<uint32_t>{0, 7, 1, 1, 7, 8}));
}

TEST(LakeSurfaces, NoWaterEmptiesTheLists) {
    std::vector<Vertex> v(4);
    std::vector<uint32_t> i(6);
    buildLakeSurfaces(groundWithHollow(), {}, {}, v, i);
    EXPECT_TRUE(v.empty());
    EXPECT_TRUE(i.empty());
}

}  // namespace
}  // namespace bkn
