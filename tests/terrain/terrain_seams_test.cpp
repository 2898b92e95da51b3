#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "data/rules.h"
#include "data/scenery_defs.h"
#include "terrain/erosion.h"
#include "terrain/ground_cover.h"
#include "terrain/nav_grid.h"
#include "terrain/relief.h"
#include "terrain/terrain_build.h"
#include "terrain/terrain_mesh.h"
#include "test_support.h"

namespace bkn {
namespace {

constexpr GroundColours kSeamColours = {glm::vec3(0.5f), glm::vec3(0.6f, 0.4f, 0.2f), glm::vec3(0.5f, 0.5f, 0.55f),
                                    glm::vec3(0.3f, 0.25f, 0.2f), glm::vec3(0.4f)};

// The drawn ground of a map as the world build makes it: heights, water, the
// ground class's mask, relief with erosion, then the mesh.
struct DrawnMap {
    Terrain                   terrain;
    std::vector<float>        relief;
    std::vector<CoverWeights> cover;
    TerrainMesh               mesh;
    std::vector<uint8_t>      minimap, grass;
};

void drawMap(const MapDef& map, DrawnMap& out) {
    Terrain& t = out.terrain;
    buildTerrainFromMap(t, map);
    t.rebuildWaterLevels(map.rivers, map.lakes);
    NavGrid grid;
    grid.build(t, {});
    const std::vector<uint8_t>& blocked = grid.classes[0].terrainBlocked;
    const CliffSettings cliffs;
    out.relief = bakeReliefHeights(t, blocked, cliffs);
    const int32_t scale = erosionScaleFor(t);
    const std::vector<float> erosion =
        computeErosionMap(out.relief, t.width, t.depth, t.cellSize, scale, kNoWaterLevel, erosionSeedFor(t),
                          {.threads = 1});
    t.applyReliefDetail(blocked, out.relief, erosion, scale, {0, 0}, {-1, -1});
    out.cover.assign(out.relief.size(), CoverWeights{});
    buildTerrainMesh(t, out.relief, cliffs, out.mesh, out.minimap, kSeamColours, &out.grass, &out.cover);
}

// One chunk's edge along a seam at one level, read back from its index list:
// the drawn top and the skirt's bottom at each vertex position of the seam.
struct DrawnEdge {
    std::vector<float> top, bottom;
    std::vector<uint8_t> covered;
};

struct SeamLine {
    bool alongX;    // the seam runs along x at grid row `fixed`
    int32_t fixed;  // its row (along x) or column (along z)
    int32_t first, cells;
};

DrawnEdge readEdge(const TerrainMesh& mesh, const std::vector<int32_t>& topOf, int32_t chunk, int32_t lod,
                   const SeamLine& seam) {
    const int32_t stride = mesh.gridSize[0] + 1;
    const size_t count = mesh.skirtOf.size();
    const std::vector<Vertex>& v = mesh.vertices;
    DrawnEdge e{std::vector<float>(size_t(seam.cells) + 1, 0.0f), std::vector<float>(size_t(seam.cells) + 1, 0.0f),
                std::vector<uint8_t>(size_t(seam.cells) + 1, 0)};
    // Position of a terrain vertex along the seam, or -1 off it.
    const auto along = [&](uint32_t vertex) {
        const int32_t col = int32_t(vertex) % stride, row = int32_t(vertex) / stride;
        const int32_t fixed = seam.alongX ? row : col, at = (seam.alongX ? col : row) - seam.first;
        return fixed == seam.fixed && at >= 0 && at <= seam.cells ? at : -1;
    };
    const TerrainChunk& c = mesh.chunks[size_t(chunk)];
    for (int32_t k = 0; k + 2 < c.indexCount[lod]; k += 3) {
        const uint32_t* tri = mesh.indices.data() + c.firstIndex[lod] + k;
        if (tri[0] < count && tri[1] < count && tri[2] < count) continue;
        // A skirt triangle: its corners are two edge vertices and their copies.
        uint32_t tops[3];
        for (int i = 0; i < 3; ++i) tops[i] = tri[i] < count ? tri[i] : uint32_t(topOf[tri[i] - count]);
        uint32_t p = tops[0], q = tops[0] != tops[1] ? tops[1] : tops[2];
        const int32_t ap = along(p), aq = along(q);
        if (ap < 0 || aq < 0 || ap == aq) continue;
        if (ap > aq) std::swap(p, q);
        const int32_t lo = std::min(ap, aq), hi = std::max(ap, aq);
        const Vertex& P = v[size_t(mesh.skirtOf[p])];
        const Vertex& Q = v[size_t(mesh.skirtOf[q])];
        for (int32_t i = lo; i <= hi; ++i) {
            const float f = float(i - lo) / float(hi - lo);
            e.top[size_t(i)] = v[p].pos[1] + (v[q].pos[1] - v[p].pos[1]) * f;
            e.bottom[size_t(i)] = P.pos[1] + (Q.pos[1] - P.pos[1]) * f;
            e.covered[size_t(i)] = 1;
        }
    }
    return e;
}

struct SeamCheck {
    int32_t holes = 0;         // places where the higher edge's skirt stops short of the lower edge
    float   widestGap = 0.0f;  // between the drawn edges of two levels, skirts aside
    std::string firstHole;
};

// Every seam between two chunks, at every pair of their levels.
SeamCheck checkSeams(const TerrainMesh& mesh) {
    SeamCheck out;
    const int32_t width = mesh.gridSize[0], depth = mesh.gridSize[1];
    const int32_t across = mesh.chunksAcross(), down = (depth + kTerrainChunkCells - 1) / kTerrainChunkCells;
    const size_t count = mesh.skirtOf.size();
    std::vector<int32_t> topOf(mesh.vertices.size() - count, -1);
    for (size_t vtx = 0; vtx < count; ++vtx)
        if (mesh.skirtOf[vtx] >= 0) topOf[size_t(mesh.skirtOf[vtx]) - count] = int32_t(vtx);
    struct Pair {
        int32_t a, b;
        SeamLine line;
    };
    std::vector<Pair> pairs;
    for (int32_t cz = 0; cz < down; ++cz)
        for (int32_t cx = 0; cx < across; ++cx) {
            const int32_t x0 = cx * kTerrainChunkCells, z0 = cz * kTerrainChunkCells;
            const int32_t cw = std::min(kTerrainChunkCells, width - x0), ch = std::min(kTerrainChunkCells, depth - z0);
            if (cx + 1 < across) pairs.push_back({cx + cz * across, cx + 1 + cz * across, {false, x0 + cw, z0, ch}});
            if (cz + 1 < down) pairs.push_back({cx + cz * across, cx + (cz + 1) * across, {true, z0 + ch, x0, cw}});
        }
    for (const Pair& pair : pairs) {
        std::vector<DrawnEdge> edgesA, edgesB;
        for (int32_t lod = 0; lod < kTerrainLods; ++lod) {
            edgesA.push_back(readEdge(mesh, topOf, pair.a, lod, pair.line));
            edgesB.push_back(readEdge(mesh, topOf, pair.b, lod, pair.line));
        }
        for (int32_t la = 0; la < kTerrainLods; ++la)
            for (int32_t lb = 0; lb < kTerrainLods; ++lb) {
                const DrawnEdge& a = edgesA[size_t(la)];
                const DrawnEdge& b = edgesB[size_t(lb)];
                for (size_t i = 0; i < a.top.size(); ++i) {
                    if (!a.covered[i] || !b.covered[i]) {
                        ++out.holes;  // an edge without a skirt
                        continue;
                    }
                    const bool aHigher = a.top[i] > b.top[i];
                    const float gap = std::fabs(a.top[i] - b.top[i]);
                    out.widestGap = std::max(out.widestGap, gap);
                    const float reach = aHigher ? a.bottom[i] - b.top[i] : b.bottom[i] - a.top[i];
                    if (reach > 1e-3f) {
                        if (out.holes++ == 0)
                            out.firstHole = "chunks " + std::to_string(pair.a) + " and " + std::to_string(pair.b) +
                                            " at levels " + std::to_string(la) + " and " + std::to_string(lb) +
                                            ", position " + std::to_string(i) + ": gap " + std::to_string(gap);
                    }
                }
            }
    }
    return out;
}

TEST(TerrainSeams, NoHoleBetweenLevelsOnAnyShippedMap) {
    std::string error;
    ASSERT_TRUE(Rules::loadAll(rules(), test::shippedDataDir(), error)) << error;
    float widest = 0.0f;
    for (const char* id : {"Proving", "Hamlet", "Kessel"}) {
        SCOPED_TRACE(id);
        const MapDef* map = rules().findMap(id);
        ASSERT_NE(map, nullptr);
        DrawnMap d;
        drawMap(*map, d);
        ASSERT_GT(d.mesh.chunks.size(), 1u);
        const SeamCheck built = checkSeams(d.mesh);
        EXPECT_EQ(built.holes, 0) << built.firstHole;
        widest = std::max(widest, built.widestGap);

        // A rewrite of rows across seams: a comb of spikes 20 m high, then the
        // same rows back down 15 m, and the seams checked after each.
        const int32_t c0 = 40, c1 = std::min(d.terrain.width, 150), r0 = 56, r1 = std::min(d.terrain.depth, 140);
        for (const float lift : {20.0f, -35.0f}) {
            for (int32_t row = r0; row <= r1; ++row)
                for (int32_t col = c0; col <= c1; ++col)
                    if ((col * 7 + row * 3) % 5 == 0) d.relief[size_t(d.terrain.vertexIndex(col, row))] += lift;
            rewriteTerrainVertices(d.terrain, d.relief, d.cover, {}, {c0, r0}, {c1, r1}, d.mesh, d.minimap, d.grass,
                                   kSeamColours);
            const SeamCheck edited = checkSeams(d.mesh);
            EXPECT_EQ(edited.holes, 0) << "after the rewrite by " << lift << ": " << edited.firstHole;
            EXPECT_GT(edited.widestGap, 6.0f) << "the comb opens gaps wider than the least skirt";
        }
    }
    // The shipped relief itself opens gaps the least skirt would not cover.
    EXPECT_GT(widest, kSkirtDrop);
}

// The skirt table: every skirt hangs at least the least depth, the deeper
// ones exactly as far as their widest gap needs, and the chunk bounds reach
// down to every skirt's bottom.
TEST(TerrainSeams, SkirtDepthsAndBoundsFollowTheGaps) {
    Terrain t;
    t.width = 128;
    t.depth = 64;
    t.cellSize = 2.0f;
    t.heights.assign(size_t(t.vertexCount()), 0.0f);
    // A 30 m spike on the seam between the two chunks, in the middle of a step-16 segment.
    t.heights[size_t(t.vertexIndex(64, 8))] = 30.0f;
    const std::vector<CoverWeights> cover(t.heights.size());
    TerrainMesh mesh;
    std::vector<uint8_t> minimap;
    buildTerrainMesh(t, t.heights, CliffSettings{}, mesh, minimap, kSeamColours, nullptr, &cover);
    ASSERT_EQ(mesh.skirtDepth.size(), mesh.vertices.size() - t.heights.size());
    struct Case {
        int32_t col, row;
        float depth;
    };
    // Each end of a segment gets the widest gap anywhere on it, since the skirt's
    // bottom runs straight between the two.
    const Case cases[] = {
        {64, 8, 30.0f},   // the spike hangs down to the flat coarse edge across
        {64, 7, 30.0f},   // a fine segment ending at the spike
        {64, 12, 30.0f},  // a step-4 segment from it
        {64, 0, 30.0f},   // step-8 segments from it, 30 m above the step-16 edge across
        {64, 16, 30.0f},
        {64, 5, 6.0f},    // no segment through the spike: the least depth
        {64, 32, 6.0f},
        {0, 0, 6.0f},     // the map's edge has no neighbour
        {128, 8, 6.0f},
    };
    for (const Case& c : cases) {
        const size_t v = size_t(t.vertexIndex(c.col, c.row));
        ASSERT_GE(mesh.skirtOf[v], 0) << c.col << "," << c.row;
        const size_t copy = size_t(mesh.skirtOf[v]);
        EXPECT_EQ(mesh.skirtDepth[copy - t.heights.size()], c.depth) << c.col << "," << c.row;
        EXPECT_EQ(mesh.vertices[copy].pos[1], mesh.vertices[v].pos[1] - c.depth) << c.col << "," << c.row;
    }
    for (const float depth : mesh.skirtDepth) EXPECT_GE(depth, kSkirtDrop);
    EXPECT_EQ(mesh.chunks[0].boundsMin[1], -30.0f);
    EXPECT_EQ(mesh.chunks[1].boundsMin[1], -30.0f);
}

}  // namespace
}  // namespace bkn
