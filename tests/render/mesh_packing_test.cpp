/*
 * Holds the renderer's mesh data to exact values: field offsets, packed colours, normals and half
 * floats, the built-in shapes, mesh bounds, and the names shown for passes and features. Packed
 * words are compared bit for bit, so a change of rounding or bit order fails here. The shapes are
 * built on the CPU and checked from their vertex and index lists alone, with no GL context.
 */
#include "render/gpu_timers.h"
#include "render/primitive_meshes.h"
#include "render/renderer.h"
#include "terrain/gpu_mesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <limits>

namespace bkn {
namespace {

// A field added or widened shifts those after it, so this fails before a vertex attribute set up
// with the old offset could read the wrong bytes. In Vertex, three floats of position put normal
// at 12, three more put color at 24, and four of colour put uv at 40.
TEST(VertexFormats, OffsetsAndStrides) {
    EXPECT_EQ(offsetof(Vertex, pos), 0u);
    EXPECT_EQ(offsetof(Vertex, normal), 12u);
    EXPECT_EQ(offsetof(Vertex, color), 24u);
    EXPECT_EQ(offsetof(Vertex, uv), 40u);
    EXPECT_EQ(offsetof(Vertex, wheel), 48u);
    EXPECT_EQ(offsetof(PackedVertex, normal), 8u);
    EXPECT_EQ(offsetof(PackedVertex, color), 12u);
    EXPECT_EQ(offsetof(PackedVertex, uv), 16u);
    EXPECT_EQ(offsetof(MeshInstance, color), 64u);
    EXPECT_EQ(offsetof(MeshInstance, extra), 80u);
}

// Red is the lowest byte and alpha the highest. Each channel is clamped to 0..1 and scaled by 255:
// 0.25 gives 63.75, so 64 (0x40), and 0.75 gives 191.25, so 191 (0xBF). NaN packs as 0.
TEST(VertexPacking, Rgba8ClampsAndRoundsHalfAway) {
    struct Case {
        float r, g, b, a;
        uint32_t expected;
    };
    const Case cases[] = {
        {1.2f, 0.5f, -3.0f, 1.0f, 0xFF0080FFu},  // 255, 128, 0, 255 from red up
        {0.0f, 0.0f, 0.0f, 0.0f, 0u},
        {1.0f / 255.0f, 0.25f, 0.75f, 0.5f, 0x80BF4001u},
        {std::numeric_limits<float>::quiet_NaN(), 1.0f, 1.0f, 1.0f, 0xFFFFFF00u},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(packRgba8(c.r, c.g, c.b, c.a), c.expected) << c.r << " " << c.g << " " << c.b << " " << c.a;
    }
}

// x takes the low ten bits, then y, then z. The scale is 511, so -1 becomes -511, which is 1024 -
// 511 = 0x201 in ten bits; inputs beyond -1..1 are clamped to the same ends.
TEST(VertexPacking, Snorm10x3TwoComplement) {
    struct Case {
        float x, y, z;
        uint32_t expected;
    };
    const Case cases[] = {
        {1.0f, -1.0f, 0.0f, 0x1FFu | (0x201u << 10)},
        {2.0f, -2.0f, 0.5f, 0x1FFu | (0x201u << 10) | (256u << 20)},  // 0.5 x 511 = 255.5 rounds to 256
        {0.0f, 0.0f, -1.0f, 0x201u << 20},
    };
    for (const Case& c : cases) {
        const uint32_t word = packSnorm10x3(c.x, c.y, c.z);
        EXPECT_EQ(word, c.expected) << c.x << " " << c.y << " " << c.z;
        // The two bits left over after three tens stay clear.
        EXPECT_EQ(word >> 30, 0u);
    }
}

TEST(VertexPacking, FloatToHalf) {
    struct Case {
        float value;
        uint16_t expected;
    };
    // 65504 is the largest finite half, and the next step would be 65536. 65519 is still nearer to
    // 65504, while 65520 lies halfway and goes to infinity.
    const Case cases[] = {
        {1.0f, 0x3C00},
        {-2.0f, 0xC000},
        {65504.0f, 0x7BFF},
        {65519.0f, 0x7BFF},
        {65520.0f, 0x7C00},
        {1.0e6f, 0x7C00},
        {-65520.0f, 0xFC00},
        {std::numeric_limits<float>::infinity(), 0x7C00},
        {std::ldexp(1.0f, -24), 0x0001},  // the smallest subnormal
        {std::ldexp(1.0f, -26), 0x0000},  // below 2^-25: zero
        {-std::ldexp(1.0f, -26), 0x8000},  // with its sign
        {0.0f, 0x0000},
        {-0.0f, 0x8000},
    };
    // Compared as bits, since -0.0f == 0.0f would hide a lost sign.
    for (const Case& c : cases) EXPECT_EQ(floatToHalf(c.value), c.expected) << c.value;
    // A NaN has no single bit pattern, so only its form is checked: all exponent bits set and a
    // mantissa that is not zero. A zero mantissa would make it infinity.
    const uint16_t nan = floatToHalf(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(nan & 0x7C00, 0x7C00);
    EXPECT_NE(nan & 0x03FF, 0);
}

TEST(PrimitiveMeshes, CountsAndOutwardFaces) {
    struct Case {
        const char* name;
        size_t vertices;
        size_t indices;
    };
    std::vector<Vertex> box, cylinder, ring, wedge;
    std::vector<uint32_t> boxIndices, cylinderIndices, ringIndices, wedgeIndices;
    buildBoxMesh(box, boxIndices);
    buildCylinderMesh(cylinder, cylinderIndices, 20);
    buildRingMesh(ring, ringIndices, 0.88f, 1.0f, 40);
    buildWedgeMesh(wedge, wedgeIndices);
    // Corners are not shared between faces: the box has 6 * 4 vertices, the wedge three quads and
    // two triangles. The cylinder's 20 segments take 21 columns around the side, as the seam
    // column is doubled.
    const Case cases[] = {
        {"box", 24, 36},
        {"cylinder", 2 * 21 + 2 * 22, 20 * 6 + 2 * 20 * 3},
        {"ring", 2 * 41, 40 * 6},
        {"wedge", 4 + 4 + 4 + 3 + 3, 6 + 6 + 6 + 3 + 3},
    };
    // cases, lists, indexLists and inside are all read by the same number, so their order of box,
    // cylinder, ring, wedge must stay the same.
    const std::vector<Vertex>* lists[] = {&box, &cylinder, &ring, &wedge};
    const std::vector<uint32_t>* indexLists[] = {&boxIndices, &cylinderIndices, &ringIndices, &wedgeIndices};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(lists[i]->size(), cases[i].vertices) << cases[i].name;
        EXPECT_EQ(indexLists[i]->size(), cases[i].indices) << cases[i].name;
        // An assertion that ends the test, because the winding checks below use these indices
        // without a bounds check.
        for (const uint32_t index : *indexLists[i]) ASSERT_LT(index, lists[i]->size()) << cases[i].name;
        for (const Vertex& v : *lists[i]) EXPECT_EQ(v.color[3], 1.0f);
    }
    // Every triangle of the closed shapes winds counter-clockwise seen from
    // outside: its normal points away from a point inside the shape.
    const float inside[4][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, -0.25f, 0}};
    // The ring, number 2, is left out: it is a flat, open surface with no inside, and has its own
    // check below.
    for (size_t s : {size_t(0), size_t(1), size_t(3)}) {
        const std::vector<Vertex>& v = *lists[s];
        const std::vector<uint32_t>& idx = *indexLists[s];
        // Written with t + 2 because size() is unsigned, and size() - 2 would wrap on an empty
        // list.
        for (size_t t = 0; t + 2 < idx.size(); t += 3) {
            const float* a = v[idx[t]].pos;
            const float* b = v[idx[t + 1]].pos;
            const float* c = v[idx[t + 2]].pos;
            const float e1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
            const float e2[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
            // The cross product of two edges follows the right-hand rule. Corners 0, 1 and 2 of
            // the box's +x face give e1 = (0, 1, 0) and e2 = (0, 1, 1), so n = (1, 0, 0); its
            // product with the centre is 0.5, which is outward.
            const float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                                e1[0] * e2[1] - e1[1] * e2[0]};
            const float centre[3] = {(a[0] + b[0] + c[0]) / 3 - inside[s][0], (a[1] + b[1] + c[1]) / 3 - inside[s][1],
                                     (a[2] + b[2] + c[2]) / 3 - inside[s][2]};
            const float area2 = n[0] * n[0] + n[1] * n[1] + n[2] * n[2];
            // A triangle without area has a zero normal, whose product of 0 would fail the strict
            // comparison below.
            if (area2 < 1e-12f) continue;  // the cylinder's seam column
            EXPECT_GT(n[0] * centre[0] + n[1] * centre[1] + n[2] * centre[2], 0.0f) << cases[s].name << " " << t;
        }
    }
    // The ring faces up.
    for (size_t t = 0; t < ringIndices.size(); t += 3) {
        const float* a = ring[ringIndices[t]].pos;
        const float* b = ring[ringIndices[t + 1]].pos;
        const float* c = ring[ringIndices[t + 2]].pos;
        // Only the y component of the same cross product, whose sign tells up from down.
        const float ny = (b[2] - a[2]) * (c[0] - a[0]) - (b[0] - a[0]) * (c[2] - a[2]);
        EXPECT_GT(ny, 0.0f);
    }
}

TEST(PrimitiveMeshes, BoxFaceCornersFollowTheAxes) {
    std::vector<Vertex> box;
    std::vector<uint32_t> indices;
    buildBoxMesh(box, indices);
    // +x face: u = y, v = z, corners 0.5(n - u - v) onwards.
    const float expected[4][3] = {{0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, {0.5f, -0.5f, 0.5f}};
    // With four vertices to a face, 0 to 3 are the first face and 20 = 5 * 4 starts the sixth.
    for (int i = 0; i < 4; ++i) {
        for (int k = 0; k < 3; ++k) EXPECT_EQ(box[i].pos[k], expected[i][k]);
        EXPECT_EQ(box[i].normal[0], 1.0f);
    }
    // -z face last, normal (0, 0, -1).
    EXPECT_EQ(box[20].normal[2], -1.0f);
}

TEST(MeshBounds, CentreOfTheBoxAndFarthestPoint) {
    struct Case {
        std::vector<float> positions;
        float center[3];
        float radius;
    };
    // The centre is that of the bounding box, not the mean of the points: x spans 0..2 and y 0..4,
    // giving (1, 2, 0), with each point sqrt(1 + 4) away. No points give a radius of -1, which
    // tells an empty mesh from a single point's 0.
    const Case cases[] = {
        {{}, {0, 0, 0}, -1.0f},
        {{1, 2, 3}, {1, 2, 3}, 0.0f},
        {{0, 0, 0, 2, 0, 0, 2, 4, 0}, {1, 2, 0}, std::sqrt(5.0f)},
    };
    for (const Case& c : cases) {
        float center[3];
        float radius = 0.0f;
        // The stride is in bytes and the count in points, not floats.
        computeMeshBounds(c.positions.empty() ? nullptr : c.positions.data(), 3 * sizeof(float),
                          c.positions.size() / 3, center, radius);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(center[k], c.center[k]);
        EXPECT_FLOAT_EQ(radius, c.radius);
    }
}

TEST(DisplayNames, PassesAndFeatures) {
    EXPECT_STREQ(gpuPassName(0), "Clear");
    EXPECT_STREQ(gpuPassName(7), "Decals, water");
    EXPECT_STREQ(gpuPassName(9), "Post (AA, bloom)");
    EXPECT_STREQ(gpuPassName(10), "HUD");
    EXPECT_STREQ(gpuPassName(11), "");
    // The largest index there is, as -1 wraps to 0xFFFFFFFF. Past the last name the answer is an
    // empty string, not null, which EXPECT_STREQ would tell apart.
    EXPECT_STREQ(gpuPassName(static_cast<uint32_t>(-1)), "");
    EXPECT_STREQ(renderFeatureName(0), "Anti-aliasing (TAA)");
    EXPECT_STREQ(renderFeatureName(7), "Models (units, buildings, trees)");
    EXPECT_STREQ(renderFeatureName(14), "Shockwaves");
    EXPECT_STREQ(renderFeatureName(15), "");
}

}  // namespace
}  // namespace bkn
