// The outskirts ring as a whole: how far it reaches, its mesh grid and
// triangles, its ground texture, trees and road ribbons, its log line, and
// that the same map always gives the same ring.

#include "world/outer_context.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "game/log_lines.h"
#include "map/height_picture.h"
#include "terrain/terrain.h"
#include "test_support.h"
#include "shaped_terrain.h"

namespace bkn {
namespace {

// Builds whole outskirts rings with buildOuterRing from small synthetic terrains and checks the
// vertices, indices, trees, ground texels and log line that come out. Two height functions feed
// the terrains: this one stays between 2 and 6 m, so it is dry, and ringCoast puts a strip of sea
// along the south. Where a test needs a reference value, it makes an OuterContext from the same
// inputs as the ring and queries that for heights and distances. Grid vertices come first in a
// ring and road ribbons after them, an order that several tests rely on when they index.
float ringLand(float x, float z) { return 4.0f + 2.0f * std::sin(x / 37.0f) * std::cos(z / 53.0f); }

// Sea along the south edge, 30 m in.
float ringCoast(float x, float z) { return z <= 30.0f ? -4.0f : ringLand(x, z); }

// Holds the pointer to the roads and not a copy, so the caller's vector must outlive the setup and
// the ring build. A null pointer means no roads.
OuterSetup ringSetup(const std::vector<RoadPath>* roads = nullptr) {
    OuterSetup s;
    s.seed = 31;
    s.noHeightmap = false;
    s.roads = roads;
    return s;
}

// How deep inside the map a point lies (negative outside).
float insideDepth(const OuterVertex& v, float w, float d) {
    // The smallest distance to the four sides is the depth: on a 256 m square, x = 10, z = 100
    // gives min(10, 246, 100, 156) = 10, and x = -8 gives -8.
    return std::min({v.position[0], w - v.position[0], v.position[2], d - v.position[2]});
}

TEST(OuterRing, HowFarTheRingReaches) {
    struct Case {
        int32_t cells;
        float   cellSize;
        float   reach;
        float   extent;
        bool    empty;
    };
    // The extent is the side times the reach, held between 600 and 1500 m: 512 * 1.5 = 768 fits,
    // 4096 * 1.5 = 6144 is cut to 1500, and 128 * 1.5 = 192 is raised to 600. A reach of zero,
    // below zero or NaN gives no geometry, yet the extent still reads 600.
    const Case cases[] = {
        {32, 16.0f, 1.5f, 768.0f, false},    // 512 m
        {256, 16.0f, 1.5f, 1500.0f, false},  // 4096 m
        {16, 8.0f, 1.5f, 600.0f, false},     // 128 m
        {32, 16.0f, 0.0f, 600.0f, true},
        {32, 16.0f, -1.0f, 600.0f, true},
        {32, 16.0f, NAN, 600.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cells * c.cellSize << " m, reach " << c.reach);
        const Terrain            t = test::shapedTerrain(c.cells, c.cellSize, ringLand);
        OuterSetup               setup = ringSetup();
        setup.reach = c.reach;
        const OuterRing ring = buildOuterRing(t, t.heights, setup);
        EXPECT_EQ(ring.extent, c.extent);
        EXPECT_EQ(ring.vertices.empty(), c.empty);
        EXPECT_EQ(ring.indices.empty(), c.empty);
        EXPECT_EQ(ring.trees.empty(), c.empty);
        // An empty ring has no first or last vertex, and front() or back() on an empty vector is
        // undefined.
        if (c.empty) continue;
        const float side = float(c.cells) * c.cellSize;
        // The grid runs from the lowest x and z to the highest, so its first and last vertices are
        // opposite corners. The last vertex is a grid corner here because the setup has no roads,
        // whose ribbons would follow the grid.
        EXPECT_EQ(ring.vertices.front().position[0], -c.extent);
        EXPECT_EQ(ring.vertices.front().position[2], -c.extent);
        EXPECT_EQ(ring.vertices.back().position[0], side + c.extent);
        EXPECT_EQ(ring.vertices.back().position[2], side + c.extent);
    }
    // 1000 * 3 = 3000 is cut to 1500, 500 * 1.5 = 750 passes unchanged, and an infinite size must
    // end at the upper limit too.
    EXPECT_EQ(outerExtentFor(1000.0f, 3.0f), 1500.0f);
    EXPECT_EQ(outerExtentFor(500.0f, 1.5f), 750.0f);
    EXPECT_EQ(outerExtentFor(INFINITY, 1.5f), 1500.0f);
}

TEST(OuterRing, AxesCoarsenOutward) {
    struct Case {
        float  size, extent;
        size_t inside;  // coordinates from 0 to the size
    };
    // Inside the map the step is 8 m with both ends included: 512 / 8 + 1 = 65. A size that is no
    // multiple of 8 gets a short last step: 100 gives 0, 8, ... 96, which is 13 coordinates, and
    // then 100 itself as the 14th. A size of 4 leaves just 0 and 4.
    const Case cases[] = {{512.0f, 768.0f, 65u}, {1024.0f, 1500.0f, 129u}, {100.0f, 600.0f, 14u}, {4.0f, 600.0f, 2u}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        const std::vector<float> axis = ringAxis(c.size, c.extent);
        EXPECT_EQ(axis.front(), -c.extent);
        EXPECT_EQ(axis.back(), c.size + c.extent);
        // With greater_equal, adjacent_find stops at the first pair that repeats or falls, so
        // reaching the end proves that no cell has zero width.
        EXPECT_TRUE(std::adjacent_find(axis.begin(), axis.end(), std::greater_equal<float>()) == axis.end())
            << "strictly increasing";
        // The index of 0 is also the number of coordinates below the map. The exact comparison
        // needs 0 itself to be on the axis, and the assertion stops the test before a missing 0 is
        // used as an index.
        const size_t zero = size_t(std::find(axis.begin(), axis.end(), 0.0f) - axis.begin());
        ASSERT_LT(zero, axis.size());
        EXPECT_EQ(axis[zero + c.inside - 1], c.size);
        EXPECT_EQ(axis[zero - 1], -8.0f);
        EXPECT_EQ(axis[zero + c.inside], c.size + 8.0f);
        // Outward steps grow and never pass 90 m (the last one ends at the extent).
        for (size_t i = 1; i + 1 < zero; ++i) {
            const float outer = axis[i] - axis[i - 1], inner = axis[i + 1] - axis[i];
            // The outermost step, i = 1, is left out because it may be cut short to land on the
            // extent, and could then be smaller than the step after it. The 1e-3 allows for
            // rounding in the differences.
            if (i > 1) { EXPECT_GE(outer + 1e-3f, inner); }
            EXPECT_LE(outer, 90.0f);
        }
        // What is not inside splits evenly: as many coordinates lie beyond the size as below 0.
        EXPECT_EQ(axis.size() - c.inside, 2 * zero);
    }
}

// Under the map the grid lies 2 m below the relief, and the map's own
// terrain covers all but an 8 m band: no triangle lies deeper inside.
TEST(OuterRing, MeshUnderAndAroundTheMap) {
    const Terrain   t = test::shapedTerrain(64, 4.0f, ringLand);  // 256 m
    const OuterRing ring = buildOuterRing(t, t.heights, ringSetup());
    const float     side = 256.0f;
    size_t          under = 0;
    for (const OuterVertex& v : ring.vertices) {
        if (v.road != 0.0f) continue;
        const float x = v.position[0], z = v.position[2];
        // Strict comparisons leave out the vertices on the map's border, which are not held to the
        // 2 m drop. Of the 33 coordinates from 0 to 256 in 8 m steps, 31 remain on either axis,
        // hence the 31 * 31 below.
        if (x > 0.0f && x < side && z > 0.0f && z < side) {
            ++under;
            EXPECT_FLOAT_EQ(v.position[1], t.reliefHeightAt(t.heights, x, z) - 2.0f) << x << " " << z;
            EXPECT_EQ(v.distance, 0.0f);
            EXPECT_EQ(v.ground[3], 0.0f);
            EXPECT_EQ(v.fields, 0.0f);
        }
    }
    EXPECT_EQ(under, 31u * 31u);
    ASSERT_EQ(ring.indices.size() % 3, 0u);
    size_t outside = 0;
    for (size_t i = 0; i < ring.indices.size(); i += 3) {
        float shallowest = 1e9f;
        for (size_t k = 0; k < 3; ++k) {
            ASSERT_LT(ring.indices[i + k], ring.vertices.size());
            // A triangle counts by its shallowest corner. One in the border cells has corners at
            // depths 0 and 8, so it gives 0 and passes, while a triangle in the middle of the map
            // would give far more than 8.
            shallowest = std::min(shallowest, insideDepth(ring.vertices[ring.indices[i + k]], side, side));
        }
        EXPECT_LE(shallowest, 8.0f);
        // A negative depth means that at least one corner is beyond the map. The count makes sure
        // that the ring has triangles out there, since the depth check alone would also pass with
        // none.
        outside += shallowest < 0.0f ? 1 : 0;
    }
    EXPECT_GT(outside, 0u);
    // Normals point up and are unit length; weights stay within 0..1.
    for (const OuterVertex& v : ring.vertices) {
        EXPECT_GT(v.normal[1], 0.0f);
        EXPECT_NEAR(v.normal[0] * v.normal[0] + v.normal[1] * v.normal[1] + v.normal[2] * v.normal[2], 1.0f, 1e-4f);
        for (const float w : {v.ground[0], v.ground[1], v.ground[2], v.ground[3], v.fields, v.builtUp}) {
            EXPECT_GE(w, 0.0f);
            EXPECT_LE(w, 1.0f);
        }
    }
}

// The ground texture exists only when the ring holds water.
TEST(OuterRing, GroundTextureOnlyWithWater) {
    struct Case {
        const char* name;
        float (*height)(float, float);
        int32_t cells;  // along x; z is 64
        int32_t width, height_;
    };
    // The longer side gets 512 texels and the other its share: the wide coast spans 2048 by 1792
    // m, and 512 * 1792 / 2048 = 448. Its extent is 768, from the longer map side of 512 m times
    // 1.5.
    const Case cases[] = {
        {"dry land", ringLand, 64, 0, 0},
        {"a coast", ringCoast, 64, 512, 512},
        {"a wide coast", ringCoast, 128, 512, 448},  // 512 + 1536 by 256 + 1536
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Terrain t = test::shapedTerrain(64, 4.0f, c.height);
        // The helper makes square terrains, so the wide one is stretched here. The width changes
        // first, because the vertex count and indices that follow must belong to the new size. The
        // loops include the last row and column, as there is one more vertex than cells along a
        // side.
        if (c.cells != 64) {
            t.width = c.cells;
            t.heights.assign(size_t(t.vertexCount()), 0.0f);
            for (int32_t row = 0; row <= t.depth; ++row)
                for (int32_t col = 0; col <= t.width; ++col)
                    t.heights[size_t(t.vertexIndex(col, row))] = c.height(float(col) * 4.0f, float(row) * 4.0f);
        }
        const OuterRing ring = buildOuterRing(t, t.heights, ringSetup());
        EXPECT_EQ(ring.groundWidth, c.width);
        EXPECT_EQ(ring.groundHeight, c.height_);
        EXPECT_EQ(ring.ground.size(), size_t(c.width) * size_t(c.height_));
        if (c.width == 0) continue;
        EXPECT_EQ(ring.groundOriginX, -ring.extent);
        EXPECT_EQ(ring.groundOriginZ, -ring.extent);
        // The first and last texels sit on the ring's outer borders, so there is one gap fewer
        // than texels: for the 256 m coast, (256 + 1200) / 511 is about 2.85 m.
        EXPECT_FLOAT_EQ(ring.groundTexelX, (float(t.width) * 4.0f + 2.0f * ring.extent) / float(c.width - 1));
        // Beyond the coast the ground lies under water.
        EXPECT_LT(ring.ground[size_t(c.width) * 2 + size_t(c.width) / 2], -1.2f);
    }
}

// Texels and road vertices read the built mesh: at a grid vertex, its height.
TEST(OuterRing, MeshHeightReadsTheGrid) {
    const std::vector<RoadPath> roads = {[] {
        RoadPath r;
        r.points = {{128.0f, 200.0f}, {128.0f, 10.0f}};
        return r;
    }()};
    Terrain t = test::shapedTerrain(64, 4.0f, ringCoast);
    const OuterSetup setup = ringSetup(&roads);
    OuterContext     ctx = makeOuterContext(t, t.heights, setup);
    const OuterRing  ring = buildOuterRing(t, t.heights, setup);
    // ringMeshHeight reads the axes and heights from the context, so the test fills them from the
    // finished ring. Because grid vertices come first, with x running fastest, vertex i supplies
    // height i, and the road vertices behind them are left out by the size of meshHeights.
    ctx.xs = ringAxis(256.0f, ctx.extent);
    ctx.zs = ringAxis(256.0f, ctx.extent);
    const size_t nx = ctx.xs.size();
    ctx.meshHeights.resize(nx * ctx.zs.size());
    for (size_t i = 0; i < ctx.meshHeights.size(); ++i) ctx.meshHeights[i] = ring.vertices[i].position[1];
    for (size_t i = 0; i < ctx.meshHeights.size(); i += 37) {
        const OuterVertex& v = ring.vertices[i];
        EXPECT_NEAR(ringMeshHeight(ctx, v.position[0], v.position[2]), v.position[1], 1e-3f);
    }
    // Between vertices the height lies within the cell's corners.
    const float h = ringMeshHeight(ctx, -3.0f, -5.0f);
    const auto  corner = [&](size_t m, size_t l) { return ctx.meshHeights[l * nx + m]; };
    const size_t m = size_t(std::find(ctx.xs.begin(), ctx.xs.end(), -8.0f) - ctx.xs.begin());
    const float lo = std::min({corner(m, m), corner(m + 1, m), corner(m, m + 1), corner(m + 1, m + 1)});
    const float hi = std::max({corner(m, m), corner(m + 1, m), corner(m, m + 1), corner(m + 1, m + 1)});
    EXPECT_GE(h, lo);
    EXPECT_LE(h, hi);
    // A NaN or a coordinate far beyond the grid must still give a number.
    EXPECT_FALSE(std::isnan(ringMeshHeight(ctx, NAN, 1e30f)));
}

TEST(OuterRing, RoadRibbonsFollowTheRoadsThatRunOn) {
    const std::vector<RoadPath> roads = {[] {
        RoadPath r;
        r.kind = RoadKind::Track;
        r.points = {{128.0f, 200.0f}, {128.0f, 10.0f}};
        return r;
    }()};
    const Terrain   t = test::shapedTerrain(64, 4.0f, ringLand);
    const OuterRing ring = buildOuterRing(t, t.heights, ringSetup(&roads));
    // Starting at the vertex count marks "no ribbon found", which the assertion below catches.
    // From the first road vertex to the end, all vertices must belong to the ribbon, as the loop
    // then checks.
    size_t first = ring.vertices.size();
    for (size_t i = 0; i < ring.vertices.size(); ++i)
        if (ring.vertices[i].road == 1.0f) {
            first = i;
            break;
        }
    ASSERT_LT(first, ring.vertices.size());
    const size_t count = ring.vertices.size() - first;
    ASSERT_GE(count, 4u);
    EXPECT_EQ(count % 2, 0u);
    // Starts above the fades expected, so that the first vertex passes. The fade may then hold or
    // fall but not rise, a check that works because a single road runs on: a second ribbon would
    // begin its fade afresh.
    float lastFade = 2.0f;
    for (size_t i = first; i < ring.vertices.size(); ++i) {
        const OuterVertex& v = ring.vertices[i];
        EXPECT_EQ(v.road, 1.0f);
        // Vertices come in pairs, one for either side of the road, so even offsets carry -1 and
        // odd ones 1.
        EXPECT_EQ(v.across, (i - first) % 2 == 0 ? -1.0f : 1.0f);
        EXPECT_GT(v.roadFade, 0.0f);
        EXPECT_LE(v.roadFade, lastFade);
        lastFade = v.roadFade;
        EXPECT_EQ(v.ground[0], 0.2f);  // the track's colour
        EXPECT_GE(v.distance, 0.0f);
    }
    // Two triangles a section after the first, at the end of the index list.
    const size_t ribbonIndices = (count / 2 - 1) * 6;
    for (size_t i = ring.indices.size() - ribbonIndices; i < ring.indices.size(); ++i)
        EXPECT_GE(ring.indices[i], first);
}

TEST(OuterRing, TreesStandNearTheEdge) {
    struct Case {
        float  forest;
        size_t fewest, most;
    };
    const Case cases[] = {{1.0f, 500u, 100000u}, {0.002f, 1u, 400u}};
    size_t     counts[2] = {};
    for (size_t n = 0; n < 2; ++n) {
        const Case& c = cases[n];
        SCOPED_TRACE(c.forest);
        const Terrain t = test::shapedTerrain(64, 4.0f, ringLand);
        OuterSetup    setup = ringSetup();
        setup.forest = c.forest;
        // Made from the same terrain and setup as the ring, so that outerHeight gives the ground
        // each tree was placed on. Trees are sunk 0.4 m into it.
        const OuterContext ctx = makeOuterContext(t, t.heights, setup);
        const OuterRing    ring = buildOuterRing(t, t.heights, setup);
        counts[n] = ring.trees.size();
        EXPECT_GE(ring.trees.size(), c.fewest);
        EXPECT_LE(ring.trees.size(), c.most);
        for (const OuterTree& tree : ring.trees) {
            const float fromMap = distanceToMap(ctx, {tree.x, tree.z});
            EXPECT_GE(fromMap, 3.0f);
            EXPECT_LE(fromMap, setup.treeRange);
            EXPECT_FLOAT_EQ(tree.y, outerHeight(ctx, {tree.x, tree.z}, 0.0f) - 0.4f);
            EXPECT_GE(tree.variant, 0);
            EXPECT_LE(tree.variant, 999);
            EXPECT_GE(tree.scale, 0.8f);
            EXPECT_LE(tree.scale, 1.35f);
            EXPECT_GE(tree.yaw, 0.0f);
            EXPECT_LE(tree.yaw, 6.2832f);
        }
    }
    // Both shares run on the same land and seed, so the difference in count comes from the forest
    // share alone.
    EXPECT_GT(counts[0], counts[1] * 5);
}

// Far woods are a canopy 13 to 17 m up; near the edge woods are flat ground under trees.
TEST(OuterRing, FarWoodsAreRaised) {
    const Terrain t = test::shapedTerrain(64, 4.0f, ringLand);
    OuterSetup    setup = ringSetup();
    setup.forest = 1.0f;
    const OuterContext ctx = makeOuterContext(t, t.heights, setup);
    const OuterRing    ring = buildOuterRing(t, t.heights, setup);
    size_t raised = 0;
    for (const OuterVertex& v : ring.vertices) {
        // Vertices on or under the map have distance 0 and follow the map's relief instead of
        // outerHeight, so a lift measured there would mean nothing.
        if (v.road != 0.0f || v.distance <= 0.0f) continue;
        // Dry land: the vertex's tolerance for water makes no difference here.
        const float lift = v.position[1] - outerHeight(ctx, {v.position[0], v.position[2]}, 0.0f);
        if (v.distance <= setup.treeRange) {
            EXPECT_NEAR(lift, 0.0f, 1e-4f);
            continue;
        }
        // The 160 m past the tree range are not checked, as the canopy may still be rising there.
        // The weight above 0.99 keeps vertices that are almost wholly woods, since a partly wooded
        // one may be lifted less. The limits of 12 and 18 leave a metre of slack on both sides.
        if (v.distance >= setup.treeRange + 160.0f && v.ground[3] > 0.99f) {
            ++raised;
            EXPECT_GT(lift, 12.0f);
            EXPECT_LT(lift, 18.0f);
        }
    }
    // Guards against a pass in which no vertex met the conditions above.
    EXPECT_GT(raised, 100u);
}

// The same map and seed give the same ring, trees included; another seed another.
TEST(OuterRing, SameMapSameRing) {
    const std::vector<RoadPath> roads = {[] {
        RoadPath r;
        r.points = {{128.0f, 200.0f}, {128.0f, 10.0f}};
        return r;
    }()};
    const Terrain   t = test::shapedTerrain(64, 4.0f, ringCoast);
    const OuterRing a = buildOuterRing(t, t.heights, ringSetup(&roads));
    const OuterRing b = buildOuterRing(t, t.heights, ringSetup(&roads));
    ASSERT_EQ(a.vertices.size(), b.vertices.size());
    // Compares bytes, so the match must be exact to the last bit. The sizes are asserted equal
    // first, which keeps memcmp within both arrays.
    EXPECT_EQ(std::memcmp(a.vertices.data(), b.vertices.data(), a.vertices.size() * sizeof(OuterVertex)), 0);
    EXPECT_EQ(a.indices, b.indices);
    ASSERT_EQ(a.trees.size(), b.trees.size());
    EXPECT_EQ(std::memcmp(a.trees.data(), b.trees.data(), a.trees.size() * sizeof(OuterTree)), 0);
    EXPECT_EQ(a.ground, b.ground);
    OuterSetup other = ringSetup(&roads);
    other.seed = 32;
    const OuterRing c = buildOuterRing(t, t.heights, other);
    // Another seed may give another number of trees, so the comparison stops at the shorter list.
    EXPECT_NE(std::memcmp(a.trees.data(), c.trees.data(), std::min(a.trees.size(), c.trees.size()) * sizeof(OuterTree)),
              0);
}

// A file of absurd numbers builds a ring of bounded size with finite positions.
TEST(OuterRing, AHostileFileStaysBounded) {
    test::TempDir dir;
    ASSERT_TRUE(writeGrey16Png(dir.str() + "/h.png", 2, 2, {0, 65535, 0, 65535}));
    // The coordinates are finite as floats, but the span from -3e38 to 3e38 is not: 6e38 is above
    // the float maximum of about 3.4e38, so a plain subtraction would give infinity. The picture's
    // values 0 and 65535 bring in both ends of the height range.
    std::string text = "[Outer]\nExtent = 1e30\nHeightMin = -1e6\nHeightMax = 1e6\nHeightmap = h.png\n"
                       "Road = 100 -3e38 -3e38 3e38 3e38\nRoad = 50 0 0 1e30 1e30 -1e30 5\n";
    for (int32_t i = 0; i < 200; ++i) text += "Road = 8 0 " + std::to_string(i) + " -1e20 " + std::to_string(i) + "\n";
    OuterSetup setup = ringSetup();
    setup.countryFile = dir.write("outer.ini", text);
    const Terrain   t = test::shapedTerrain(32, 8.0f, ringLand);
    const OuterRing ring = buildOuterRing(t, t.heights, setup);
    // If the file were refused, the ring would be built without its numbers and the checks below
    // would prove nothing.
    ASSERT_TRUE(ring.realWorld);
    // The grid has one vertex for each pair of axis coordinates, and the map is square, so the
    // axis length squared is the ground's share. What lies above it is ribbons, at most 1,048,576
    // vertices.
    const size_t ground = ringAxis(256.0f, ring.extent).size() * ringAxis(256.0f, ring.extent).size();
    EXPECT_GT(ring.vertices.size(), ground);
    EXPECT_LE(ring.vertices.size(), ground + (size_t(1) << 20));
    for (const OuterVertex& v : ring.vertices)
        for (const float c : v.position) ASSERT_TRUE(std::isfinite(c));
}

// However many long roads a file lists, the ribbons stop at a million vertices.
TEST(OuterRing, RibbonsOfAnyFileAreBounded) {
    test::TempDir dir;
    ASSERT_TRUE(writeGrey16Png(dir.str() + "/h.png", 2, 2, {0, 0, 0, 0}));
    std::string text = "[Outer]\nExtent = 300\nHeightmap = h.png\n";
    // The remainder keeps the road starts along the 256 m west side of the map, however many roads
    // are written.
    for (int32_t i = 0; i < 4000; ++i) text += "Road = 8 0 " + std::to_string(i % 256) + " -1e20 0\n";
    OuterSetup setup = ringSetup();
    setup.countryFile = dir.write("outer.ini", text);
    const Terrain   t = test::shapedTerrain(32, 8.0f, ringLand);
    const OuterRing ring = buildOuterRing(t, t.heights, setup);
    const size_t ground = ringAxis(256.0f, ring.extent).size() * ringAxis(256.0f, ring.extent).size();
    EXPECT_LE(ring.vertices.size(), ground + (size_t(1) << 20));
    // The total must also come close to the limit. Otherwise the upper bound could pass simply
    // because the roads were too short to reach it.
    EXPECT_GT(ring.vertices.size(), ground + (size_t(1) << 20) - 400);
    // Stopping at the limit must not leave triangles that point to vertices which were never
    // added.
    for (size_t i = 0; i < ring.indices.size(); ++i) ASSERT_LT(ring.indices[i], ring.vertices.size());
}

TEST(OuterRing, LogLineCountsWhatRunsOn) {
    test::TempDir dir;
    ASSERT_TRUE(writeGrey16Png(dir.str() + "/h.png", 2, 2, {0, 0, 0, 0}));
    const std::string file = dir.write("outer.ini", "[Outer]\nExtent = 200\nHeightmap = h.png\nRoad = 5 0 0 -100 -100\n");
    // One road of the two runs on: an end 16 m from the edge is near enough, and one 40 m away is
    // not.
    const std::vector<RoadPath> roads = {[] {
        RoadPath r;
        r.points = {{128.0f, 200.0f}, {128.0f, 40.0f}};  // its end is 40 m from the south edge
        return r;
    }(), [] {
        RoadPath r;
        r.points = {{100.0f, 128.0f}, {240.0f, 128.0f}};  // its end 16 m from the east edge
        return r;
    }()};
    struct Case {
        const char* name;
        float (*height)(float, float);
        const char* countryFile;
        const char* line;
        bool        real;
    };
    const std::string fileName = file;
    // The coast counts as three seas because the strip up to z = 30 fills the south side and also
    // touches the southern ends of the west and east sides. With the country file loaded, the same
    // coast counts none.
    const Case cases[] = {
        {"dry land", ringLand, "", "Outskirts: 0 seas, 0 rivers and 1 roads run on", false},
        {"a coast", ringCoast, "", "Outskirts: 3 seas, 0 rivers and 1 roads run on", false},  // south, west, east
        {"the real world", ringCoast, fileName.c_str(),
         "Outskirts: 0 seas, 0 rivers and 1 roads run on (the real-world ring)", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Terrain t = test::shapedTerrain(64, 4.0f, c.height);
        OuterSetup    setup = ringSetup(&roads);
        setup.countryFile = c.countryFile;
        // Must exist before the ring is built, since the line is written during the build.
        test::LogLines  log("Outskirts:");
        const OuterRing ring = buildOuterRing(t, t.heights, setup);
        EXPECT_EQ(ring.realWorld, c.real);
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_EQ(log.lines[0], c.line);
    }
}

}  // namespace
}  // namespace bkn
