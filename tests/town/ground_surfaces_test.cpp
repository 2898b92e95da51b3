// Ground surfaces: the simplified height grid, the surface draped over a drawn
// lot polygon, their vertices (heights, normals, uvs) and the polygon routines.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/gtc/packing.hpp>

#include "town/ground_surfaces.h"
#include "town/town_build_context.h"
#include "town_mesh_fixture.h"

namespace bkn {
namespace {

using test::TownMeshRig;

glm::vec3 surfaceNormalOf(const TownVertex& v) {
    const auto field = [&](int shift) {
        int32_t raw = int32_t((v.normal >> shift) & 0x3FFu);
        if (raw >= 512) raw -= 1024;
        return float(raw) / 511.0f;
    };
    return {field(0), field(10), field(20)};
}

float triangleAreaOf(const std::array<MapPoint, 3>& t) {
    return 0.5f * ((t[1].x - t[0].x) * (t[2].z - t[0].z) - (t[2].x - t[0].x) * (t[1].z - t[0].z));
}

float polygonAreaOf(const std::vector<MapPoint>& polygon) {
    float sum = 0.0f;
    for (size_t i = 0; i < polygon.size(); ++i) {
        const MapPoint& a = polygon[i];
        const MapPoint& b = polygon[(i + 1) % polygon.size()];
        sum += a.x * b.z - a.z * b.x;
    }
    return 0.5f * sum;
}

// Distinct values, rounded to a millimetre.
std::vector<float> surfaceDistinct(std::vector<float> values) {
    for (float& v : values) v = std::round(v * 1000.0f) / 1000.0f;
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
    return values;
}

// The local x of every vertex.
std::vector<float> surfaceLocalXs(const TownMeshRig& rig) {
    std::vector<float> xs;
    for (const glm::vec3& p : rig.positions) xs.push_back(rig.builder.toLocal(p.x, p.z).x);
    return xs;
}

// A rig at (64, 64) on ground the test shapes; heights are set per terrain vertex.
struct SurfaceGround : TownMeshRig {
    void shape(float (*height)(float worldX, float worldZ)) {
        for (int32_t row = 0; row < 65; ++row)
            for (int32_t column = 0; column < 65; ++column)
                heights[size_t(row) * 65u + size_t(column)] = height(float(column) * 2.0f, float(row) * 2.0f);
    }
    void lay(float x0, float z0, float x1, float z1, float lift = 0.05f) {
        layGroundSurface(context, x0, z0, x1, z1, lift, {}, {0.0f, 0.0f}, false, false, false);
    }
};

// ---------------------------------------------------------------------------
// Polygon routines
// ---------------------------------------------------------------------------

TEST(GroundSurfaceGrid, GridStepsEndAtTheCount) {
    struct Case {
        int32_t              n, s;
        std::vector<int32_t> expected;
    };
    const Case cases[] = {
        {3, 2, {0, 2, 3}},       {16, 8, {0, 8, 16}}, {17, 8, {0, 8, 16, 17}}, {1, 8, {0, 1}},
        {3, 1, {0, 1, 2, 3}},    {0, 8, {0}},         {4, 0, {0, 1, 2, 3, 4}},  // a step of 0 still ends
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.n << " by " << c.s);
        EXPECT_EQ(gridSteps(c.n, c.s), c.expected);
    }
}

TEST(GroundSurfacePolygons, ClipToRectKeepsTheInsideAndPutsCrossingsOnTheEdges) {
    const std::vector<MapPoint> square = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
    EXPECT_EQ(clipToRect(square, {-1, -1}, {5, 5}), square) << "wholly inside: unchanged";
    EXPECT_TRUE(clipToRect(square, {5, 5}, {6, 6}).empty());
    EXPECT_TRUE(clipToRect({}, {0, 0}, {1, 1}).empty());

    const std::vector<MapPoint> half = clipToRect(square, {2, -1}, {5, 5});
    EXPECT_FLOAT_EQ(polygonAreaOf(half), 8.0f);

    // A slanted triangle through a 2 m cell: every point within the cell, crossings on its sides.
    const std::vector<MapPoint> slanted = {{-1.3f, 0.7f}, {5.1f, -0.9f}, {1.9f, 4.3f}};
    const std::vector<MapPoint> cell = clipToRect(slanted, {0, 0}, {2, 2});
    ASSERT_GE(cell.size(), 3u);
    for (const MapPoint& p : cell) {
        EXPECT_TRUE(p.x >= 0.0f && p.x <= 2.0f && p.z >= 0.0f && p.z <= 2.0f) << p.x << " " << p.z;
        EXPECT_TRUE(p.x == 0.0f || p.x == 2.0f || p.z == 0.0f || p.z == 2.0f || p == slanted[2] || p == slanted[0] ||
                    p == slanted[1])
            << "a crossing lies on the cell's side exactly: " << p.x << " " << p.z;
    }
}

TEST(GroundSurfacePolygons, AClockwisePolygonTriangulatesLikeItsTwin) {
    // An L with a diagonal side: not convex, so the ear test matters.
    const std::vector<MapPoint> ccw = {{0, 0}, {6, 0}, {6, 2}, {2, 3}, {2, 6}, {0, 6}};
    std::vector<MapPoint>       cw(ccw.rbegin(), ccw.rend());
    const auto                  a = triangulatePolygon(ccw);
    const auto                  b = triangulatePolygon(cw);
    ASSERT_EQ(a.size(), ccw.size() - 2);
    ASSERT_EQ(a.size(), b.size());
    float area = 0.0f;
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i], b[i]) << "triangle " << i;
        EXPECT_GT(triangleAreaOf(a[i]), 0.0f) << "counter-clockwise";
        area += triangleAreaOf(a[i]);
    }
    EXPECT_FLOAT_EQ(area, polygonAreaOf(ccw));
}

TEST(GroundSurfacePolygons, DegeneratePolygonsEndAndReturnWhatTheyHave) {
    // A zero-length side (a doubled corner) still covers the whole square.
    const auto doubled = triangulatePolygon({{0, 0}, {4, 0}, {4, 0}, {4, 4}, {0, 4}});
    float      area = 0.0f;
    for (const auto& t : doubled) area += triangleAreaOf(t);
    EXPECT_FLOAT_EQ(area, 16.0f);

    // Two lobes meeting at a repeated corner: the scan runs out of ears with
    // four corners left and returns the two lobes it found.
    const std::vector<MapPoint> lobes = {{0, 0}, {4, 0}, {2, 2}, {4, 4}, {0, 4}, {2, 2}};
    const auto                  found = triangulatePolygon(lobes);
    ASSERT_EQ(found.size(), 2u) << "fewer than the " << lobes.size() - 2 << " a simple polygon gives";
    area = 0.0f;
    for (const auto& t : found) {
        EXPECT_GT(triangleAreaOf(t), 0.0f);
        area += triangleAreaOf(t);
    }
    EXPECT_FLOAT_EQ(area, 8.0f);

    EXPECT_TRUE(triangulatePolygon({{1, 1}, {1, 1}, {1, 1}, {1, 1}}).empty()) << "all corners in one place";
    EXPECT_TRUE(triangulatePolygon({{0, 0}, {1, 0}}).empty());
    EXPECT_TRUE(triangulatePolygon({}).empty());
}

TEST(GroundSurfacePolygons, EarClippingStopsAfterItsStepBound) {
    // A circle of 5000 corners: every corner is an ear, the bound ends it.
    std::vector<MapPoint> circle;
    for (int32_t i = 0; i < 5000; ++i) {
        const double angle = 6.283185307179586 * double(i) / 5000.0;
        circle.push_back({float(100.0 * std::cos(angle)), float(100.0 * std::sin(angle))});
    }
    EXPECT_EQ(triangulatePolygon(circle).size(), 4096u);
}

// ---------------------------------------------------------------------------
// Simplified height grid
// ---------------------------------------------------------------------------

float surfaceRidge(float x, float) { return 2.0f - 0.5f * std::abs(x - 66.0f); }

TEST(GroundSurfaceGrid, FlatGroundTakesEightCellStepsAndARidgeTheFullGrid) {
    struct Case {
        const char* name;
        float (*height)(float, float);
        size_t vertices;
        size_t triangles;
    };
    // 32 m square: 16 cells a side.
    const Case cases[] = {
        {"flat", [](float, float) { return 3.0f; }, 3u * 3u, 2u * 2u * 2u},
        {"even slope", [](float x, float z) { return 0.1f * x + 0.2f * z; }, 3u * 3u, 2u * 2u * 2u},
        // The crest lies on an odd grid column: no coarser step fits it, and
        // the one step chosen holds for the whole rectangle.
        {"ridge", surfaceRidge, 17u * 17u, 16u * 16u * 2u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SurfaceGround rig;
        rig.shape(c.height);
        rig.lay(-16.0f, -16.0f, 16.0f, 16.0f);
        EXPECT_EQ(rig.tile.vertices.size(), c.vertices);
        EXPECT_EQ(rig.triangles(), c.triangles);
    }
}

TEST(GroundSurfaceGrid, NearAnExclusionTheFullGridStays) {
    // A flat 32 m square; a footprint to its right at the given gap (world).
    struct Case {
        float  gap;
        size_t vertices;
    };
    const Case cases[] = {{0.9f, 17u * 17u}, {1.1f, 3u * 3u}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gap);
        SurfaceGround                rig;
        const std::vector<WorldRect> footprints = {{80.0f + c.gap, 50.0f, 90.0f, 70.0f}};
        rig.builder.exclusionRects = footprints;
        rig.lay(-16.0f, -16.0f, 16.0f, 16.0f);
        EXPECT_EQ(rig.tile.vertices.size(), c.vertices);
    }
}

TEST(GroundSurfaceGrid, AFiveMetreSurfaceKeepsColumnsZeroTwoAndThree) {
    // Columns of 5 / 3 m from local -10/3; the ground bends at world x = 64,
    // on column 2: a single cell across does not fit, steps of two do.
    SurfaceGround rig;
    rig.shape([](float x, float) { return x > 64.0f ? 0.5f * (x - 64.0f) : 0.0f; });
    const float x0 = -10.0f / 3.0f;
    rig.lay(x0, 0.0f, x0 + 5.0f, 4.0f);
    const std::vector<float> xs = surfaceDistinct(surfaceLocalXs(rig));
    ASSERT_EQ(xs.size(), 3u);
    EXPECT_NEAR(xs[0], x0, 1e-3f);
    EXPECT_NEAR(xs[1], x0 + 2.0f * 5.0f / 3.0f, 1e-3f);
    EXPECT_NEAR(xs[2], x0 + 5.0f, 1e-3f);
    EXPECT_EQ(rig.tile.vertices.size(), 3u * 2u);

    // On a ridge every column stays, 5 / 3 m apart.
    SurfaceGround ridge;
    ridge.shape([](float x, float) { return std::abs(x - 63.0f); });
    ridge.lay(x0, 0.0f, x0 + 5.0f, 4.0f);
    const std::vector<float> all = surfaceDistinct(surfaceLocalXs(ridge));
    ASSERT_EQ(all.size(), 4u);
    for (size_t i = 1; i < all.size(); ++i) EXPECT_NEAR(all[i] - all[i - 1], 5.0f / 3.0f, 1e-3f);
}

TEST(GroundSurfaceGrid, ASurfaceUnderFiveCentimetresBuildsNothing) {
    struct Case {
        float width, depth;
        bool  built;
    };
    const Case cases[] = {{10.0f, 0.04f, false}, {0.04f, 10.0f, false}, {10.0f, 0.05f, true}, {-3.0f, 5.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.depth);
        SurfaceGround rig;
        rig.lay(0.0f, 0.0f, c.width, c.depth);
        EXPECT_EQ(!rig.tile.vertices.empty(), c.built);
        EXPECT_EQ(rig.triangles() > 0, c.built);
    }
}

TEST(GroundSurfaceGrid, AThousandMetreSurfaceOnFlatGroundIsSixtyFourColumnsSquare) {
    // 500 cells a side: columns 0, 8, ..., 496 and 500.
    SurfaceGround rig;
    rig.building.x = rig.building.z = 0.0f;
    rig.place();
    rig.lay(0.0f, 0.0f, 1000.0f, 1000.0f);
    EXPECT_EQ(rig.tile.vertices.size(), 64u * 64u);
    EXPECT_EQ(rig.triangles(), 63u * 63u * 2u);
}

// ---------------------------------------------------------------------------
// Vertices: heights, normals, uvs, switches
// ---------------------------------------------------------------------------

TEST(GroundSurfaceVertices, StandLiftAboveTheGroundWithItsNormal) {
    // A slope rising 0.25 per metre towards world +x under a building turned
    // by 90 degrees: local +x is world -z, so the normal must be turned back.
    for (const bool drawn : {false, true}) {
        SCOPED_TRACE(drawn ? "draped" : "grid");
        SurfaceGround rig;
        rig.shape([](float x, float) { return 0.25f * x; });
        rig.building.yaw = 1.5707964f;
        rig.building.base = 5.0f;
        rig.place();
        const std::vector<MapPoint> polygon = {{-6, -6}, {6, -6}, {6, 6}, {-6, 6}};
        if (drawn) rig.context.setLotPolygon(&polygon);
        rig.lay(-6.0f, -6.0f, 6.0f, 6.0f, 0.08f);
        ASSERT_FALSE(rig.tile.vertices.empty());
        const glm::vec3 expected = glm::normalize(glm::vec3(-0.25f, 1.0f, 0.0f));
        for (size_t i = 0; i < rig.positions.size(); ++i) {
            const glm::vec3& p = rig.positions[i];
            EXPECT_NEAR(p.y, 0.25f * p.x + 0.08f, 1e-4f);
            EXPECT_LT(glm::length(surfaceNormalOf(rig.tile.vertices[i]) - expected), 4e-3f);
        }
    }
}

TEST(GroundSurfaceVertices, UvsFollowTheOffsetSwapAndFlipAndTheOriginIsRestored) {
    struct Case {
        glm::vec2 offset;
        bool      swap, flip;
    };
    const Case cases[] = {{{0, 0}, false, false}, {{3.5f, -2.0f}, false, false}, {{0, 0}, true, false},
                          {{1.0f, 7.0f}, true, true}, {{0, 0}, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset.x << " " << c.offset.y << " swap " << c.swap << " flip " << c.flip);
        SurfaceGround rig;
        rig.shape([](float x, float z) { return std::abs(x - 63.0f) + 0.1f * z; });
        rig.builder.uvOrigin = {7.0f, 9.0f};
        const float x0 = 30.5f - 64.0f, z0 = 13.25f - 64.0f, x1 = x0 + 9.0f, z1 = z0 + 7.0f;
        layGroundSurface(rig.context, x0, z0, x1, z1, 0.05f, {}, c.offset, c.swap, c.flip, false);
        EXPECT_EQ(rig.builder.uvOrigin, glm::vec2(7.0f, 9.0f));
        const auto uvOf = [&](float x, float z) {
            const float primary = c.swap ? z : x, secondary = c.swap ? x : z;
            const float v = (secondary - c.offset.y) / 6.0f;
            return glm::vec2((primary - c.offset.x) / 12.0f, c.flip ? -v : v);
        };
        const glm::vec2 origin = glm::floor(uvOf(x0, z0));
        ASSERT_FALSE(rig.tile.vertices.empty());
        for (size_t i = 0; i < rig.positions.size(); ++i) {
            const glm::vec2 local = rig.builder.toLocal(rig.positions[i].x, rig.positions[i].z);
            const glm::vec2 stored{glm::unpackHalf1x16(rig.tile.vertices[i].uv[0]),
                                   glm::unpackHalf1x16(rig.tile.vertices[i].uv[1])};
            EXPECT_LT(glm::length(stored + origin - uvOf(local.x, local.y)), 2e-3f);
        }
    }
}

TEST(GroundSurfaceVertices, MaskAndDetailSwitches) {
    for (const bool masked : {false, true}) {
        SCOPED_TRACE(masked);
        SurfaceGround        rig;
        std::vector<uint8_t> mask(65u * 65u, 0);
        rig.context.mask = &mask;
        rig.context.maskColumns = 64;
        rig.context.maskRows = 64;
        rig.builder.detail = true;
        layGroundSurface(rig.context, -4.0f, -4.0f, 4.0f, 4.0f, 0.05f, {}, {0, 0}, false, false, masked);
        // World 60..68: grid points 30..34 each way.
        EXPECT_EQ(size_t(std::count(mask.begin(), mask.end(), uint8_t(1))), masked ? 25u : 0u);
        EXPECT_TRUE(rig.mainIndices.empty());
        EXPECT_FALSE(rig.detailIndices.empty()) << "the triangles follow the detail switch";
    }
}

TEST(GroundSurfaceVertices, GridTrianglesFaceUp) {
    SurfaceGround rig;
    rig.shape(surfaceRidge);
    rig.lay(-16.0f, -16.0f, 16.0f, 16.0f);
    ASSERT_FALSE(rig.mainIndices.empty());
    for (size_t t = 0; t < rig.mainIndices.size(); t += 3) {
        const glm::vec3 a = rig.positions[rig.mainIndices[t]], b = rig.positions[rig.mainIndices[t + 1]],
                        c = rig.positions[rig.mainIndices[t + 2]];
        EXPECT_GT(glm::cross(b - a, c - a).y, 0.0f);
    }
}

// ---------------------------------------------------------------------------
// Draped over a drawn lot polygon
// ---------------------------------------------------------------------------

TEST(GroundSurfaceDraped, StaysInsideThePolygonAndMeetsItsEdges) {
    // Not convex, with slanted sides and corners off the 2 m grid.
    const std::vector<MapPoint> polygon = {{-9.3f, -7.1f}, {8.7f, -5.2f}, {6.1f, 2.3f},
                                           {-1.4f, 1.1f},  {3.3f, 8.9f},  {-8.2f, 6.6f}};
    struct Case {
        const char* name;
        MapPoint    lo, hi;
        bool        whole;  // the rectangle holds the whole polygon
    };
    const Case cases[] = {{"around it", {-12, -12}, {12, 12}, true}, {"cutting it", {-5, -20}, {20, 20}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SurfaceGround rig;
        rig.shape([](float x, float z) { return 0.05f * x + 0.3f * std::sin(z * 0.4f); });
        rig.context.setLotPolygon(&polygon);
        rig.lay(c.lo.x, c.lo.z, c.hi.x, c.hi.z);
        ASSERT_FALSE(rig.mainIndices.empty());

        float expected = 0.0f;
        for (const auto& t : triangulatePolygon(polygon))
            expected += polygonAreaOf(clipToRect({t.begin(), t.end()}, c.lo, c.hi));
        if (c.whole) {
            EXPECT_NEAR(expected, polygonAreaOf(polygon), 1e-2f);
        }

        float covered = 0.0f;
        for (size_t t = 0; t < rig.mainIndices.size(); t += 3) {
            std::array<glm::vec2, 3> local;
            for (size_t k = 0; k < 3; ++k) {
                const glm::vec3& p = rig.positions[rig.mainIndices[t + k]];
                local[k] = rig.builder.toLocal(p.x, p.z);
                EXPECT_GE(local[k].x, c.lo.x - 1e-4f);
            }
            const glm::vec2 centroid = (local[0] + local[1] + local[2]) / 3.0f;
            EXPECT_TRUE(pointInPolygon(centroid, polygon)) << centroid.x << " " << centroid.y;
            // Within one 2 m cell of the local grid.
            const glm::vec2 cell = glm::floor(centroid / 2.0f) * 2.0f;
            for (const glm::vec2& q : local) {
                EXPECT_TRUE(q.x >= cell.x - 1e-4f && q.x <= cell.x + 2.0f + 1e-4f && q.y >= cell.y - 1e-4f &&
                            q.y <= cell.y + 2.0f + 1e-4f);
            }
            // Counter-clockwise in local x z is facing up.
            const float twice = (local[2].x - local[0].x) * (local[1].y - local[0].y) -
                                (local[1].x - local[0].x) * (local[2].y - local[0].y);
            EXPECT_GE(twice, -1e-5f);
            covered += 0.5f * std::abs(twice);
        }
        // Covered exactly: the cells reach the polygon's edges, and overlap nowhere.
        EXPECT_NEAR(covered, expected, 2e-3f * expected);
    }
}

TEST(GroundSurfaceDraped, ADegenerateLotPolygonLaysNothing) {
    // Its corners on one line: no triangles, and no rectangle in its place.
    const std::vector<MapPoint> line = {{-5, 0}, {0, 0}, {5, 0}, {2, 0}};
    SurfaceGround               rig;
    rig.context.setLotPolygon(&line);
    rig.lay(-5.0f, -5.0f, 5.0f, 5.0f);
    EXPECT_TRUE(rig.tile.vertices.empty());
}

}  // namespace
}  // namespace bkn
