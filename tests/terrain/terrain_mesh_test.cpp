/*
 * Builds terrain meshes from small grounds and checks the vertices, index lists, bounds, minimap
 * and grass mask that come out. The vertex array holds the grid first, row by row, then lowered
 * copies of the chunk edges as skirts, with skirtOf leading from a grid vertex to its copy. Each
 * chunk owns one index range per level; chooseLods picks a level and visibility for each chunk,
 * and gatherDrawRanges turns them into draw lists, so it has to run second. Later tests edit the
 * relief and rewrite part of a built mesh, where the skirt copies, chunk bounds and pending upload
 * range must follow the grid.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>

#include "data/scenery_defs.h"
#include "terrain/ground_cover.h"
#include "terrain/terrain_mesh.h"

namespace bkn {
namespace {

// The order matters to the minimap test: its expected colours use the first entry for grass, the
// second for dirt and the fifth for ledge.
constexpr GroundColours kColours = {glm::vec3(0.5f, 0.5f, 0.5f), glm::vec3(0.6f, 0.4f, 0.2f),
                                    glm::vec3(0.5f, 0.5f, 0.55f), glm::vec3(0.3f, 0.25f, 0.2f),
                                    glm::vec3(0.4f, 0.4f, 0.4f)};

// Fills the fields by hand instead of calling build, so the ground has no relief, paint, water or
// decks. Width and depth are set before vertexCount is asked for the array's size.
Terrain flatGround(int32_t width, int32_t depth, float height) {
    Terrain t;
    t.width = width;
    t.depth = depth;
    t.cellSize = 2.0f;
    t.heights.assign(static_cast<size_t>(t.vertexCount()), height);
    return t;
}

// A relief that differs at every vertex, so any misread shows.
std::vector<float> bumpyRelief(const Terrain& t) {
    std::vector<float> relief(t.heights.size());
    // The heights run from 5 to 8 m in quarter steps, which floats hold exactly: 5.0, 5.5, 6.0 for
    // the first three vertices.
    for (size_t i = 0; i < relief.size(); ++i) relief[i] = 5.0f + static_cast<float>((i * 7919u) % 13u) * 0.25f;
    return relief;
}

// Keeps the mesh together with the inputs it was built from, because the rewrite tests change the
// relief and pass the same arrays in again.
struct Built {
    Terrain                   terrain;
    std::vector<float>        relief;
    std::vector<CoverWeights> cover;
    TerrainMesh               mesh;
    std::vector<uint8_t>      minimap;
    std::vector<uint8_t>      grass;
};

Built buildFlat(int32_t width, int32_t depth) {
    Built b;
    b.terrain = flatGround(width, depth, 5.0f);
    // Relief equals the ground here. The two are separate arrays, so a test can change the drawn
    // height and leave the terrain's own heights alone.
    b.relief = b.terrain.heights;
    b.cover.assign(b.terrain.heights.size(), CoverWeights{});
    buildTerrainMesh(b.terrain, b.relief, CliffSettings{}, b.mesh, b.minimap, kColours, &b.grass, &b.cover);
    return b;
}

// ---------------------------------------------------------------------------
// Build
// ---------------------------------------------------------------------------

TEST(TerrainMesh, VertexLayoutMatchesTheShaders) {
    // The offsets leave no gaps: three floats of position, three of normal, four of colour and two
    // of uv come before wheel. Reordering or inserting a member shifts everything after it.
    EXPECT_EQ(offsetof(Vertex, pos), 0u);
    EXPECT_EQ(offsetof(Vertex, normal), 12u);
    EXPECT_EQ(offsetof(Vertex, color), 24u);
    EXPECT_EQ(offsetof(Vertex, uv), 40u);
    EXPECT_EQ(offsetof(Vertex, wheel), 48u);
}

// Chunks are 64 cells wide, so 100 cells split into 64 + 36 each way. A count is six indices per
// quad plus twelve per skirt edge: at step 1 a full chunk has 4096 * 6 + 256 * 12 = 27648. A step
// must divide the chunk's size, and 36 is not divisible by 8, so the three coarsest levels of
// those chunks all use step 4: 9 * 16 * 6 + 50 * 12 = 1464.
TEST(TerrainMesh, HundredCellMapHasFourChunksWithTheirLevels) {
    const Built b = buildFlat(100, 100);
    ASSERT_EQ(b.mesh.chunks.size(), 4u);
    EXPECT_EQ(b.mesh.gridSize[0], 100);
    EXPECT_EQ(b.mesh.gridSize[1], 100);
    struct Case {
        float   minX, minZ, maxX, maxZ;
        int32_t counts[kTerrainLods];
    };
    // Two triangles per quad and four double-sided skirt edges per level.
    const Case cases[] = {
        {0, 0, 128, 128, {27648, 7680, 2304, 768, 288}},    // 64 x 64: steps 1, 2, 4, 8, 16
        {128, 0, 200, 128, {16224, 4656, 1464, 1464, 1464}},  // 36 x 64: at most step 4
        {0, 128, 128, 200, {16224, 4656, 1464, 1464, 1464}},
        {128, 128, 200, 200, {9504, 2808, 918, 918, 918}},  // 36 x 36
    };
    // The ranges must lie end to end, chunk by chunk and level by level. Levels with equal counts
    // still have lists of their own, so next moves on for them as well.
    int32_t next = 0;
    for (size_t c = 0; c < 4; ++c) {
        SCOPED_TRACE(c);
        const TerrainChunk& chunk = b.mesh.chunks[c];
        EXPECT_EQ(chunk.boundsMin[0], cases[c].minX);
        EXPECT_EQ(chunk.boundsMin[2], cases[c].minZ);
        EXPECT_EQ(chunk.boundsMax[0], cases[c].maxX);
        EXPECT_EQ(chunk.boundsMax[2], cases[c].maxZ);
        EXPECT_EQ(chunk.boundsMin[1], -1.0f);  // 6 m of skirt below the ground at 5
        EXPECT_EQ(chunk.boundsMax[1], 5.0f);
        for (int32_t lod = 0; lod < kTerrainLods; ++lod) {
            EXPECT_EQ(chunk.firstIndex[lod], next);
            EXPECT_EQ(chunk.indexCount[lod], cases[c].counts[lod]) << "level " << lod;
            next += chunk.indexCount[lod];
        }
    }
    EXPECT_EQ(b.mesh.indices.size(), static_cast<size_t>(next));
    // Before chooseLods has run, a new mesh is ready to be drawn whole: each chunk visible at the
    // finest level.
    EXPECT_EQ(b.mesh.chunkLod, std::vector<uint8_t>(4, 0));
    EXPECT_EQ(b.mesh.chunkVisible, std::vector<uint8_t>(4, 1));
}

TEST(TerrainMesh, SkirtCopiesAreSharedAndHangSixMetres) {
    const Built b = buildFlat(100, 100);
    // Three edge rows and three edge columns of 101 vertices cross at nine points, so there are
    // 303 + 303 - 9 = 597 copies. Neighbouring chunks share the copies on their seam.
    const std::vector<Vertex>& v = b.mesh.vertices;
    // Every vertex on a chunk edge (columns and rows 0, 64 and 100) has exactly one copy.
    EXPECT_EQ(v.size(), 101u * 101u + 597u);
    for (int32_t row = 0; row <= 100; ++row) {
        for (int32_t col = 0; col <= 100; ++col) {
            const size_t i = static_cast<size_t>(b.terrain.vertexIndex(col, row));
            const bool   edge = col % 64 == 0 || col == 100 || row % 64 == 0 || row == 100;
            // A negative entry in skirtOf means that the vertex has no copy, so it must be tested
            // before it is used as an index.
            ASSERT_EQ(b.mesh.skirtOf[i] >= 0, edge) << col << ", " << row;
            if (!edge) continue;
            const Vertex& copy = v[static_cast<size_t>(b.mesh.skirtOf[i])];
            EXPECT_EQ(copy.pos[0], v[i].pos[0]);
            EXPECT_EQ(copy.pos[1], v[i].pos[1] - 6.0f);
        }
    }
    // Each level's own list carries skirts, both faces of each.
    for (int32_t lod = 0; lod < kTerrainLods; ++lod) {
        const TerrainChunk& chunk = b.mesh.chunks[0];
        size_t skirtIndices = 0;
        for (int32_t k = 0; k < chunk.indexCount[lod]; ++k) {
            const uint32_t index = b.mesh.indices[static_cast<size_t>(chunk.firstIndex[lod] + k)];
            ASSERT_LT(index, v.size());
            // The copies follow the 101 * 101 grid vertices, so the index alone tells a skirt
            // vertex from a ground vertex.
            if (index >= 101u * 101u) ++skirtIndices;
        }
        // The step doubles with each level, so a side of 64 cells has 64 >> lod edges. Level 0
        // gives 256 edges and 1536 skirt indices, level 4 gives 16 and 96.
        const size_t edges = 4u * (64u >> lod);
        EXPECT_EQ(skirtIndices, edges * 6u) << "level " << lod;  // P, Q in each of four triangles
    }
}

TEST(TerrainMesh, VerticesCarryReliefCoverAndOutside) {
    Terrain t = flatGround(8, 8, 1.0f);
    const std::vector<float> relief = bumpyRelief(t);
    std::vector<CoverWeights> cover(t.heights.size());
    // With nine vertices in a row, index 10 is column 1 of row 1, which lies at (2, 2) m.
    cover[10] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, -0.25f};
    std::vector<float> outside(t.heights.size(), 0.0f);
    outside[10] = 0.75f;
    TerrainMesh mesh;
    std::vector<uint8_t> minimap;
    buildTerrainMesh(t, relief, CliffSettings{}, mesh, minimap, kColours, nullptr, &cover, &outside);
    const Vertex& v = mesh.vertices[10];  // (1, 1)
    const glm::vec3   n = gridVertexNormal(relief, 8, 8, 2.0f, 1, 1);
    // In memory order: position, normal, the first four cover weights as colour, the last two as
    // uv, then the outside factor in wheel[0]. Comparing all 64 bytes also proves that the rest of
    // wheel is zero.
    const float expected[16] = {2.0f, relief[10], 2.0f, n.x, n.y, n.z, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, -0.25f,
                                0.75f, 0.0f, 0.0f, 0.0f};
    EXPECT_EQ(std::memcmp(&v, expected, sizeof(expected)), 0);

    // Outside factors of the wrong length count as absent.
    outside.pop_back();
    buildTerrainMesh(t, relief, CliffSettings{}, mesh, minimap, kColours, nullptr, &cover, &outside);
    // Index 10 still exists in the shortened array, so a zero here shows that the whole array was
    // dropped and not just its missing end.
    EXPECT_EQ(mesh.vertices[10].wheel[0], 0.0f);
}

TEST(TerrainMesh, MinimapColoursAndGrassMask) {
    Terrain t = flatGround(4, 4, 2.0f);
    // Only water above the ground counts. At vertex 1 it stands 1 m over the ground at 2 m; at
    // vertex 2 it merely touches it.
    t.setVertexWaterLevel(1, 0, 3.0f);  // under water
    t.setVertexWaterLevel(2, 0, 2.0f);  // level with the ground: dry
    std::vector<CoverWeights> cover(t.heights.size());
    cover[3] = {0.8f, 0.2f, 0.0f, 0.0f, 0.5f, 0.0f};
    TerrainMesh mesh;
    std::vector<uint8_t> minimap, grass;
    buildTerrainMesh(t, t.heights, CliffSettings{}, mesh, minimap, kColours, &grass, &cover);
    // Both pictures have one entry per vertex, 5 * 5, not one per cell. A minimap pixel takes four
    // bytes, a grass entry one.
    ASSERT_EQ(minimap.size(), 25u * 4u);
    ASSERT_EQ(grass.size(), 25u);
    struct Case {
        size_t  vertex;
        uint8_t rgba[4];
        uint8_t grass;
    };
    // Flat ground is lit by 0.75 + 0.35 * 0.81438 = 1.0350.
    const Case cases[] = {
        {0, {131, 131, 131, 255}, 255},
        {1, {51, 84, 107, 255}, 255},  // water shows blue-grey whatever the light
        {2, {131, 131, 131, 255}, 255},
        // half of 0.8 grass and 0.2 dirt, and (0.8 + 0.2) * 0.5 ledge: 1.035 * (0.46, 0.44, 0.42)
        {3, {121, 116, 110, 255}, 102},
    };
    // Colours are cut off, not rounded: 0.5 * 1.035 * 255 = 131.96 gives 131. The ledge weight
    // also thins the grass, so vertex 3 has 0.8 * (1 - 0.5) * 255 = 102. Water changes the colour
    // but leaves the grass mask at 255.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vertex);
        for (int k = 0; k < 4; ++k) EXPECT_EQ(minimap[c.vertex * 4 + k], c.rgba[k]) << k;
        EXPECT_EQ(grass[c.vertex], c.grass);
    }
}

TEST(TerrainMesh, BuildWithoutUsableInputs) {
    // No cover records: they are baked, one per vertex.
    Terrain t = flatGround(10, 6, 1.0f);
    TerrainMesh mesh;
    std::vector<uint8_t> minimap;
    std::vector<CoverWeights> shortCover(3);
    buildTerrainMesh(t, t.heights, CliffSettings{}, mesh, minimap, kColours, nullptr, &shortCover);
    // Ten by six cells fit in one chunk. Its 11 * 7 = 77 vertices have 2 * (10 + 6) = 32 on the
    // border, each with a skirt copy.
    EXPECT_EQ(mesh.chunks.size(), 1u);
    EXPECT_EQ(mesh.vertices.size(), 77u + 32u);
    // A relief of the wrong length: the bare ground is drawn, nothing is read past its end.
    buildTerrainMesh(t, std::vector<float>(5, 9.0f), CliffSettings{}, mesh, minimap, kColours);
    EXPECT_EQ(mesh.vertices[40].pos[1], 1.0f);
    // A terrain without heights: no mesh at all.
    buildTerrainMesh(Terrain{}, {}, CliffSettings{}, mesh, minimap, kColours);
    // The same mesh and minimap held the previous build, so the call has to empty them and not
    // just return early.
    EXPECT_TRUE(mesh.chunks.empty());
    EXPECT_TRUE(mesh.vertices.empty());
    EXPECT_TRUE(minimap.empty());
}

// ---------------------------------------------------------------------------
// Drawn height and levels
// ---------------------------------------------------------------------------

TEST(TerrainMesh, DrawnHeightFollowsTheChosenLevel) {
    // The mesh itself was built flat at 5 m. drawnHeightAt takes its heights from the relief
    // passed in, and the mesh supplies the grid size, the chunks and their current levels.
    Built b = buildFlat(100, 100);
    std::vector<float> relief = bumpyRelief(b.terrain);
    relief[static_cast<size_t>(b.terrain.vertexIndex(6, 6))] = 40.0f;  // a spike the coarse levels skip
    const auto h = [&](int32_t col, int32_t row) { return relief[static_cast<size_t>(b.terrain.vertexIndex(col, row))]; };

    // Level 0: triangles of the fine grid, split along the (00)-(11) diagonal.
    EXPECT_FLOAT_EQ(b.mesh.drawnHeightAt(relief, 10.25f, 20.75f),
                    h(10, 20) + (h(10, 21) - h(10, 20)) * 0.75f + (h(11, 21) - h(10, 21)) * 0.25f);
    // Positions are in cells, not metres. Here the fraction along the columns is the larger one,
    // so the point lies in the triangle through (11, 20); with the fractions swapped it is the one
    // through (10, 21).
    EXPECT_FLOAT_EQ(b.mesh.drawnHeightAt(relief, 10.75f, 20.25f),
                    h(10, 20) + (h(11, 20) - h(10, 20)) * 0.75f + (h(11, 21) - h(11, 20)) * 0.25f);
    EXPECT_FLOAT_EQ(b.mesh.drawnHeightAt(relief, 6.0f, 6.0f), 40.0f);

    struct Case {
        std::string name;
        uint8_t     lod;
        float       u, v;
        float       expected;
    };
    // At level 2 the corners are multiples of 4, so (6, 6) is the middle of the diagonal from (4,
    // 4) to (8, 8), and the 40 m spike has no effect. A position past the far edge is pulled back
    // to just inside the last cell, which is where the 0.999 comes from.
    const Case cases[] = {
        {"level 2 reads the 4 x 4 triangle", 2, 6.0f, 6.0f, (h(4, 4) + h(8, 8)) * 0.5f},
        {"level 2 lower triangle", 2, 7.0f, 5.0f, h(4, 4) + (h(8, 4) - h(4, 4)) * 0.75f + (h(8, 8) - h(8, 4)) * 0.25f},
        {"level 4 on a 64-cell chunk", 4, 8.0f, 8.0f, h(0, 0) + (h(16, 16) - h(0, 0)) * 0.5f},
        {"36-cell chunk goes no coarser than 4", 4, 66.0f, 2.0f, (h(64, 0) + h(68, 4)) * 0.5f},
        {"far edge is clamped inside", 0, 500.0f, 100.0f,
         h(99, 99) + (h(99, 100) - h(99, 99)) * 0.999f + (h(100, 100) - h(99, 100)) * 0.999f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The level is set by hand on all chunks, so the result depends on neither a camera nor
        // the chunk the point falls in.
        std::fill(b.mesh.chunkLod.begin(), b.mesh.chunkLod.end(), c.lod);
        EXPECT_NEAR(b.mesh.drawnHeightAt(relief, c.u, c.v), c.expected, 1e-3f);
    }

    std::fill(b.mesh.chunkLod.begin(), b.mesh.chunkLod.end(), 0);
    // Not-a-number and negative positions both end up at the first vertex, so neither can turn
    // into an index outside the grid.
    EXPECT_EQ(b.mesh.drawnHeightAt(relief, std::nanf(""), -3.0f), h(0, 0));
    relief.pop_back();
    // With one value missing the relief no longer matches the grid. The answer is then 0, even
    // though the vertex asked for is still there.
    EXPECT_EQ(b.mesh.drawnHeightAt(relief, 6.0f, 6.0f), 0.0f);
    EXPECT_EQ(TerrainMesh{}.drawnHeightAt({1.0f}, 0.0f, 0.0f), 0.0f);
}

TEST(TerrainMesh, ChooseLodsByDistanceAndFrustum) {
    // Looking north (-z) from 10 m up at the origin.
    const glm::vec3 eye(0.0f, 10.0f, 0.0f);
    const glm::mat4 viewProjection = glm::perspective(glm::radians(60.0f), 1.0f, 1.0f, 20000.0f) *
                                     glm::lookAt(eye, eye + glm::vec3(0.0f, 0.0f, -1.0f), glm::vec3(0.0f, 1.0f, 0.0f));
    TerrainMesh mesh;
    // From the eye these boxes are about 250, 700 and 5000 m away, which gives levels 0, 2 and 4.
    const float nearEdge[] = {250.0f, 700.0f, 5000.0f};
    for (int k = 0; k < 3; ++k) {
        TerrainChunk chunk;
        // Only levels 0, 2 and 4 get an index range, with a different first index per chunk. A
        // wrong level or a mixed-up chunk therefore shows in the draw lists below.
        chunk = {{-64.0f, -1.0f, -nearEdge[k] - 128.0f}, {64.0f, 5.0f, -nearEdge[k]}, {k * 10, 0, 0, 0, 0}, {6, 0, 0, 0, 0}};
        chunk.firstIndex[2] = 100 + k;
        chunk.indexCount[2] = 12;
        chunk.firstIndex[4] = 200 + k;
        chunk.indexCount[4] = 24;
        mesh.chunks.push_back(chunk);
    }
    // This box lies behind the camera. It still gets a level from its distance, but it is not
    // visible and must not add a draw range.
    mesh.chunks.push_back({{-64.0f, -1.0f, 250.0f}, {64.0f, 5.0f, 378.0f}, {0, 0, 0, 0, 0}, {6, 6, 6, 6, 6}});
    mesh.chooseLods(viewProjection, eye);
    EXPECT_EQ(mesh.chunkLod, (std::vector<uint8_t>{0, 2, 4, 0}));
    EXPECT_EQ(mesh.chunkVisible, (std::vector<uint8_t>{1, 1, 1, 0}));

    mesh.gatherDrawRanges();
    EXPECT_EQ(mesh.drawCount, 3);
    EXPECT_EQ(mesh.drawCounts, (std::vector<int32_t>{6, 12, 24}));
    // Offsets are in bytes, four per index: the first indices 0, 101 and 202 become 0, 404 and
    // 808.
    EXPECT_EQ(mesh.drawOffsets, (std::vector<uint64_t>{0, 404, 808}));
}

// ---------------------------------------------------------------------------
// Rewrites after edits
// ---------------------------------------------------------------------------

TEST(TerrainMesh, RewriteChangesOnlyTheEditedRowAndGrowsBounds) {
    Built b = buildFlat(100, 100);
    const std::vector<Vertex> before = b.mesh.vertices;
    const std::vector<uint8_t>    minimapBefore = b.minimap;

    // Raise a run of the seam row 64, which four chunks share.
    for (int32_t col = 60; col <= 70; ++col) b.relief[static_cast<size_t>(b.terrain.vertexIndex(col, 64))] = 8.0f;
    // Both corners belong to the rectangle, so this rewrites eleven vertices of one row. The empty
    // list stands for no outside factors.
    rewriteTerrainVertices(b.terrain, b.relief, b.cover, {}, {60, 64}, {70, 64}, b.mesh, b.minimap, b.grass, kColours);

    const std::vector<Vertex>& after = b.mesh.vertices;
    ASSERT_EQ(after.size(), before.size());
    std::vector<uint8_t> expectChange(after.size(), 0);
    for (int32_t col = 60; col <= 70; ++col) {
        const size_t i = static_cast<size_t>(b.terrain.vertexIndex(col, 64));
        expectChange[i] = 1;
        // The skirt copy has to move with its vertex, or the skirt would no longer hang from the
        // edge it closes.
        expectChange[static_cast<size_t>(b.mesh.skirtOf[i])] = 1;
    }
    // Rows 63 and 65 must keep all their bytes, normals included, although the ground beside them
    // rose. A caller who wants those normals renewed has to pass a wider rectangle.
    for (size_t i = 0; i < after.size(); ++i) {
        const bool changed = std::memcmp(&after[i], &before[i], sizeof(Vertex)) != 0;
        ASSERT_EQ(changed, expectChange[i] != 0) << i;
    }
    const size_t seam = static_cast<size_t>(b.terrain.vertexIndex(64, 64));
    EXPECT_EQ(after[seam].pos[1], 8.0f);
    EXPECT_EQ(after[static_cast<size_t>(b.mesh.skirtOf[seam])].pos[1], 2.0f);
    // A radius of -1 marks the mesh's bounds as no longer known, since the positions they were
    // computed from have changed.
    EXPECT_EQ(b.mesh.gpu.radius, -1.0f);
    // One range covers the edited row and its skirt copies, so it also spans unchanged vertices in
    // between.
    EXPECT_EQ(b.mesh.pendingFirst, static_cast<size_t>(b.terrain.vertexIndex(60, 64)));
    EXPECT_GT(b.mesh.pendingEnd, 101u * 101u);  // the skirt copies lie past the grid
    // The minimap's other pixels stay as they were.
    for (size_t i = 0; i < b.minimap.size(); ++i) {
        if (!expectChange[i / 4]) {
            ASSERT_EQ(b.minimap[i], minimapBefore[i]) << i;
        }
    }

    struct Case {
        std::string name;
        int32_t     col, row;
        float       height;
        float       min[4];
        float       max[4];
    };
    // The first entry makes no edit and checks the bounds the seam row left behind: row 64 touches
    // all four chunks, and their minimum stays at -1 because the new skirts end at 2. The minimum
    // allows for 6 m of skirt even under an inner vertex, so -3 gives -9. Lowering to 0 reaches
    // only -6 and changes nothing.
    const Case cases[] = {
        {"raised seam row", -1, -1, 0.0f, {-1, -1, -1, -1}, {8, 8, 8, 8}},
        {"sunk inside chunk 3", 80, 80, -3.0f, {-1, -1, -1, -9}, {8, 8, 8, 8}},
        {"lowered, skirt still above the minimum", 90, 90, 0.0f, {-1, -1, -1, -9}, {8, 8, 8, 8}},
        {"back to flat: nothing shrinks", 80, 80, 5.0f, {-1, -1, -1, -9}, {8, 8, 8, 8}},
        {"corner of the map", 100, 0, 12.0f, {-1, -1, -1, -9}, {8, 12, 8, 8}},
    };
    // The cases build on each other, since bounds only grow and the mesh is not rebuilt between
    // them. Changing their order changes the expected values.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.col >= 0) {
            b.relief[static_cast<size_t>(b.terrain.vertexIndex(c.col, c.row))] = c.height;
            rewriteTerrainVertices(b.terrain, b.relief, b.cover, {}, {c.col, c.row}, {c.col, c.row}, b.mesh,
                                   b.minimap, b.grass, kColours);
        }
        for (size_t k = 0; k < 4; ++k) {
            EXPECT_EQ(b.mesh.chunks[k].boundsMin[1], c.min[k]) << k;
            EXPECT_EQ(b.mesh.chunks[k].boundsMax[1], c.max[k]) << k;
        }
    }
}

TEST(TerrainMesh, RewriteRowGuards) {
    Built b = buildFlat(10, 10);
    std::vector<Vertex> run(5);
    for (Vertex& v : run) v.pos[1] = 7.0f;
    // A run hanging over both ends of the row writes only the part on it.
    b.mesh.rewriteRow(-2, 3, run);
    // The run starts at column -2, so its first two vertices are dropped and the others land on
    // columns 0 to 2. Column 3 is past its end.
    EXPECT_EQ(b.mesh.vertices[static_cast<size_t>(b.terrain.vertexIndex(2, 3))].pos[1], 7.0f);
    EXPECT_EQ(b.mesh.vertices[static_cast<size_t>(b.terrain.vertexIndex(3, 3))].pos[1], 5.0f);
    b.mesh.rewriteRow(8, 4, run);
    EXPECT_EQ(b.mesh.vertices[static_cast<size_t>(b.terrain.vertexIndex(10, 4))].pos[1], 7.0f);
    // In memory, column 0 of row 5 comes right after column 10 of row 4. It must not receive the
    // part of the run that hangs over the end.
    EXPECT_EQ(b.mesh.vertices[static_cast<size_t>(b.terrain.vertexIndex(0, 5))].pos[1], 5.0f);
    // Rows off the grid and cleared meshes take nothing.
    const std::vector<Vertex> before = b.mesh.vertices;
    b.mesh.rewriteRow(0, 11, run);
    b.mesh.rewriteRow(0, -1, run);
    b.mesh.rewriteRow(20, 2, run);
    // A terrain of another size than the mesh was built from leaves the mesh alone.
    Terrain bigger = flatGround(12, 10, 9.0f);
    std::vector<uint8_t> minimap(13u * 11u * 4u), grass(13u * 11u);
    rewriteTerrainVertices(bigger, bigger.heights, std::vector<CoverWeights>(bigger.heights.size()), {}, {0, 0},
                           {12, 10}, b.mesh, minimap, grass, kColours);
    // Covers the three calls off the grid and the one with the larger terrain in one go: not a
    // byte of the mesh may differ.
    EXPECT_EQ(std::memcmp(before.data(), b.mesh.vertices.data(), before.size() * sizeof(Vertex)), 0);
    b.mesh.clear();
    // After clear there is no grid left, so a row that was valid before must now be ignored.
    b.mesh.rewriteRow(0, 2, run);
    EXPECT_TRUE(b.mesh.vertices.empty());
    EXPECT_TRUE(b.mesh.chunks.empty());
    EXPECT_EQ(b.mesh.gpu.radius, -1.0f);
}

TEST(TerrainMesh, UpdateRectReturnsSplatWordsOfTheCutRectangle) {
    Built b = buildFlat(20, 20);
    // The mask has one entry per cell, 20 * 20, while the relief has one per vertex, 21 * 21.
    const std::vector<uint8_t> noMask(400, 0);
    const std::vector<uint32_t> splat =
        updateTerrainMeshRect(b.terrain, noMask, b.relief, CliffSettings{}, {-5, -5}, {3, 2}, b.mesh, &b.grass, kColours);
    // The rectangle is cut to columns 0 to 3 and rows 0 to 2, so 4 * 3 = 12 words come back.
    ASSERT_EQ(splat.size(), 12u);
    for (int32_t row = 0; row <= 2; ++row) {
        for (int32_t col = 0; col <= 3; ++col) {
            const Vertex& v = b.mesh.vertices[static_cast<size_t>(b.terrain.vertexIndex(col, row))];
            // The words are packed by the width of the cut rectangle, four to a row, and not by
            // the grid's 21.
            const uint32_t word = splat[static_cast<size_t>(col + row * 4)];
            for (int k = 0; k < 4; ++k) {
                // A word holds the four colour weights of its vertex, the first in the lowest
                // byte, each rounded to the nearest of 0 to 255.
                EXPECT_EQ((word >> (8 * k)) & 0xFFu, static_cast<uint32_t>(v.color[k] * 255.0f + 0.5f));
            }
            EXPECT_EQ(v.wheel[0], 0.0f);
        }
    }
    // The first corner lies to the right of the second, so the rectangle holds no vertices and
    // nothing is returned. A relief of the wrong length gets the same answer.
    EXPECT_TRUE(updateTerrainMeshRect(b.terrain, noMask, b.relief, CliffSettings{}, {5, 5}, {4, 9}, b.mesh, nullptr,
                                      kColours).empty());
    std::vector<float> shortRelief(10, 0.0f);
    EXPECT_TRUE(updateTerrainMeshRect(b.terrain, noMask, shortRelief, CliffSettings{}, {0, 0}, {3, 3}, b.mesh,
                                      nullptr, kColours).empty());
}

TEST(TerrainMeshVertices, BoundsOfThePositionsAndRunsThatDoNotFit) {
    std::vector<Vertex> vertices(2);
    vertices[0].pos[0] = -2.0f;
    vertices[1].pos[0] = 4.0f;
    vertices[1].pos[1] = 8.0f;
    float center[3] = {};
    float radius = 0.0f;
    // The box runs from (-2, 0, 0) to (4, 8, 0). Its centre is (1, 4, 0) and the radius is half
    // its diagonal, the square root of 9 + 16.
    computeMeshBounds(vertices[0].pos, sizeof(Vertex), vertices.size(), center, radius);
    EXPECT_EQ(center[0], 1.0f);
    EXPECT_EQ(center[1], 4.0f);
    EXPECT_EQ(radius, 5.0f);
    // Without vertices the data pointer may be null. The centre is reset to zero and the radius
    // becomes -1, so old values do not linger.
    computeMeshBounds(nullptr, sizeof(Vertex), 0, center, radius);
    EXPECT_EQ(radius, -1.0f);
    EXPECT_EQ(center[0], 0.0f);

    TerrainMesh mesh;
    mesh.vertices = vertices;
    // A valid radius is put in first, so that the test can see whether a write resets it.
    mesh.gpu.radius = 5.0f;
    // A run that does not fit is refused whole.
    mesh.writeVertices(1, vertices.data(), 2);
    EXPECT_EQ(mesh.gpu.radius, 5.0f);
    EXPECT_EQ(mesh.vertices[1].pos[0], 4.0f);
    EXPECT_EQ(mesh.pendingEnd, 0u);
    // One vertex fits in the last slot. The pending range is half open, so writing slot 1 gives 1
    // to 2.
    mesh.writeVertices(1, vertices.data(), 1);
    EXPECT_EQ(mesh.gpu.radius, -1.0f);
    EXPECT_EQ(mesh.vertices[1].pos[0], -2.0f);
    EXPECT_EQ(mesh.pendingFirst, 1u);
    EXPECT_EQ(mesh.pendingEnd, 2u);
}

}  // namespace
}  // namespace bkn
