// Boundary strips (hedges, fences, walls) and sea walls: the simplified ground
// profile, widths and taper, faces, tops and caps, and the sea wall's sides.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/gtc/packing.hpp>

#include "town/boundary_strips.h"
#include "town/town_build_context.h"
#include "town_mesh_fixture.h"

namespace bkn {
namespace {

using test::TownMeshRig;

glm::vec3 stripNormalOf(const TownVertex& v) {
    const auto field = [&](int shift) {
        int32_t raw = int32_t((v.normal >> shift) & 0x3FFu);
        if (raw >= 512) raw -= 1024;
        return float(raw) / 511.0f;
    };
    return {field(0), field(10), field(20)};
}

// Distinct values, rounded to a millimetre.
std::vector<float> stripDistinct(std::vector<float> values) {
    for (float& v : values) v = std::round(v * 1000.0f) / 1000.0f;
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
    return values;
}

// A rig at (64, 64), heading 0: local x, z are world x - 64, z - 64.
struct StripRig : TownMeshRig {
    TownMaterial faces{-1, glm::vec3(0.4f)};
    TownMaterial top{-1, glm::vec3(0.7f)};

    // A wall along local x from x0 to x1 at z = 0.
    void wall(float x0, float x1, float height = 2.0f, float width = 0.24f, float taper = 0.0f) {
        buildBoundaryStrip(context, x0, 0.0f, x1, 0.0f, height, width, faces, top, taper);
    }
    // The local x of the vertices whose normal points straight up.
    std::vector<float> topSamples() const {
        std::vector<float> xs;
        for (size_t i = 0; i < tile.vertices.size(); ++i)
            if (stripNormalOf(tile.vertices[i]).y > 0.999f) xs.push_back(positions[i].x - 64.0f);
        return stripDistinct(xs);
    }
    // Every triangle wound to face where its vertices' normal points.
    void expectTrianglesFaceTheirNormals() const {
        for (const std::vector<uint32_t>* list : {&mainIndices, &detailIndices})
            for (size_t t = 0; t < list->size(); t += 3) {
                const uint32_t  a = (*list)[t], b = (*list)[t + 1], c = (*list)[t + 2];
                const glm::vec3 facing = glm::cross(positions[b] - positions[a], positions[c] - positions[a]);
                EXPECT_GT(glm::dot(facing, stripNormalOf(tile.vertices[a])), 0.0f) << "triangle " << t / 3;
            }
    }
};

// ---------------------------------------------------------------------------
// Boundary strips
// ---------------------------------------------------------------------------

TEST(BoundaryStrip, TooShortIsNotBuiltAndJustLongEnoughHasOneSection) {
    struct Case {
        float  length;
        size_t vertices;  // faces 2 x 2 per sample, top 2 per sample, two caps of 4
    };
    const Case cases[] = {{0.25f, 0u}, {0.29f, 0u}, {0.3f, 8u + 4u + 8u}, {2.5f, 8u + 4u + 8u}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        StripRig rig;
        rig.wall(0.0f, c.length);
        EXPECT_EQ(rig.tile.vertices.size(), c.vertices);
        if (c.vertices > 0) {
            const std::vector<float> samples = rig.topSamples();
            ASSERT_EQ(samples.size(), 2u) << "one section, two profile samples";
            EXPECT_NEAR(samples[1] - samples[0], c.length, 1e-3f);
        }
    }
}

TEST(BoundaryStrip, TheProfileKeepsOnlyTheSamplesTheGroundNeeds) {
    // A 20 m wall from world x = 44 to 64 at z = 64: samples every 2.5 m.
    struct Case {
        const char*        name;
        bool               bump;       // 1 m up at world x = 54, the middle sample
        float              footprint;  // gap to a footprint beside the wall, 0 for none
        std::vector<float> samples;    // local x kept
    };
    const Case cases[] = {
        {"flat", false, 0.0f, {-20.0f, 0.0f}},
        {"bump", true, 0.0f, {-20.0f, -12.5f, -10.0f, -7.5f, 0.0f}},
        {"footprint", false, 0.5f, {-20.0f, -17.5f, -15.0f, -12.5f, -10.0f, -7.5f, -5.0f, -2.5f, 0.0f}},
        {"footprint far", false, 1.5f, {-20.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StripRig rig;
        if (c.bump) rig.heights[32u * 65u + 27u] = 1.0f;
        std::vector<WorldRect> footprints;
        if (c.footprint > 0.0f) footprints.push_back({50.0f, 64.12f + c.footprint, 58.0f, 72.0f});
        rig.builder.exclusionRects = footprints;
        rig.wall(-20.0f, 0.0f);
        EXPECT_EQ(rig.topSamples(), c.samples);
        // Each face is one quad per kept section, all of it kept beside the footprint.
        EXPECT_EQ(rig.triangles(), (c.samples.size() - 1) * 2u * 3u + 4u);
        rig.expectTrianglesFaceTheirNormals();
    }
}

TEST(BoundaryStrip, AFenceHasTwoFacesAndNoTopOrEnds) {
    StripRig rig;
    rig.wall(-3.0f, 3.0f, 1.2f, 0.06f, 0.0f);
    ASSERT_EQ(rig.tile.vertices.size(), 2u * 2u * 2u);
    EXPECT_EQ(rig.triangles(), 4u);
    for (const TownVertex& v : rig.tile.vertices) {
        const glm::vec3 n = stripNormalOf(v);
        EXPECT_NEAR(std::abs(n.z), 1.0f, 2e-3f) << "faces only, across the line";
    }
    rig.expectTrianglesFaceTheirNormals();
    EXPECT_NEAR(rig.positions[0].z - 64.0f, 0.03f, 1e-5f);
    EXPECT_NEAR(rig.positions[4].z - 64.0f, -0.03f, 1e-5f);
}

TEST(BoundaryStrip, AHedgeTapersFromItsBaseToItsTop) {
    // 1.5 m high, 0.8 m wide, 0.12 m narrower on each side at the top; along world z.
    StripRig rig;
    buildBoundaryStrip(rig.context, 0.0f, -4.0f, 0.0f, 4.0f, 1.5f, 0.8f, rig.faces, rig.faces, 0.12f);
    std::vector<float> bottom, high;
    for (const glm::vec3& p : rig.positions) (p.y < 0.0f ? bottom : high).push_back(p.x - 64.0f);
    const std::vector<float> base = stripDistinct(bottom), crown = stripDistinct(high);
    ASSERT_EQ(base.size(), 2u);
    ASSERT_EQ(crown.size(), 2u);
    EXPECT_NEAR(base[1] - base[0], 0.8f, 1e-4f);
    EXPECT_NEAR(crown[1] - crown[0], 0.56f, 1e-4f);
    for (const glm::vec3& p : rig.positions) EXPECT_TRUE(std::abs(p.y + 0.3f) < 1e-5f || std::abs(p.y - 1.5f) < 1e-5f);

    // The faces lean in with the taper: (H + 0.3) out, 0.12 up.
    const glm::vec3 lean = glm::normalize(glm::vec3(1.8f, 0.12f, 0.0f));
    const glm::vec3 n = stripNormalOf(rig.tile.vertices[0]);
    EXPECT_NEAR(std::abs(n.x), lean.x, 3e-3f);
    EXPECT_NEAR(n.y, lean.y, 3e-3f);
    rig.expectTrianglesFaceTheirNormals();
}

TEST(BoundaryStrip, FacesTopAndCapsWithTheirUvs) {
    StripRig rig;
    rig.builder.uvOrigin = {3.0f, 4.0f};
    rig.wall(-5.0f, 5.0f, 2.0f, 0.24f);
    EXPECT_EQ(rig.builder.uvOrigin, glm::vec2(3.0f, 4.0f)) << "restored";
    // Faces: side +z first, then -z; u = side x distance / 12; v 2.5 / 6 at the foot, 0.2 / 6 at the head.
    struct Case {
        size_t index;
        float  u, v, y, z;
    };
    const Case cases[] = {{0, 0.0f, 2.5f / 6.0f, -0.3f, 0.12f},
                          {1, 0.0f, 0.2f / 6.0f, 2.0f, 0.12f},
                          {2, 10.0f / 12.0f, 2.5f / 6.0f, -0.3f, 0.12f},
                          {6, -10.0f / 12.0f, 2.5f / 6.0f, -0.3f, -0.12f},
                          // Top: the +z edge at v 0, the -z edge at v = width / 6.
                          {8, 0.0f, 0.0f, 2.0f, 0.12f},
                          {9, 0.0f, 0.24f / 6.0f, 2.0f, -0.12f},
                          {10, 10.0f / 12.0f, 0.0f, 2.0f, 0.12f}};
    ASSERT_EQ(rig.tile.vertices.size(), 20u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        const TownVertex& v = rig.tile.vertices[c.index];
        EXPECT_NEAR(glm::unpackHalf1x16(v.uv[0]), c.u, 1e-3f);
        EXPECT_NEAR(glm::unpackHalf1x16(v.uv[1]), c.v, 1e-3f);
        EXPECT_NEAR(rig.positions[c.index].y, c.y, 1e-5f);
        EXPECT_NEAR(rig.positions[c.index].z - 64.0f, c.z, 1e-5f);
    }
    // The caps face out of the two ends.
    EXPECT_NEAR(stripNormalOf(rig.tile.vertices[12]).x, -1.0f, 2e-3f);
    EXPECT_NEAR(stripNormalOf(rig.tile.vertices[16]).x, 1.0f, 2e-3f);
    rig.expectTrianglesFaceTheirNormals();
}

TEST(BoundaryStrip, TrianglesFollowTheDetailSwitch) {
    StripRig rig;
    rig.builder.detail = true;
    rig.wall(-5.0f, 5.0f);
    EXPECT_TRUE(rig.mainIndices.empty());
    EXPECT_EQ(rig.detailIndices.size(), 10u * 3u);
}

// ---------------------------------------------------------------------------
// Sea walls
// ---------------------------------------------------------------------------

TEST(SeaWall, PutsItsThickSideTowardsTheLowerGround) {
    // A 10 m wall along local x at z = 0 on ground falling 0.5 per metre
    // towards one side; 2.6 m and 0.15 m of coping on the low side, 0.75 m on the other.
    struct Case {
        float slope;  // rise per metre towards world +z
        float lowZ, highZ;
    };
    const Case cases[] = {{0.5f, -2.75f, 0.75f}, {-0.5f, 2.75f, -0.75f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slope);
        StripRig rig;
        rig.kit.Concrete = rig.addFacade("Concrete");
        for (int32_t row = 0; row < 65; ++row)
            for (int32_t column = 0; column < 65; ++column)
                rig.heights[size_t(row) * 65u + size_t(column)] = 20.0f + c.slope * float(row * 2 - 64);
        buildSeaWall(rig.context, -5.0f, 0.0f, 5.0f, 0.0f, 1.5f);
        ASSERT_FALSE(rig.positions.empty());
        float minZ = 1e30f, maxZ = -1e30f, minX = 1e30f, maxX = -1e30f, lowest = 1e30f, highest = -1e30f;
        for (const glm::vec3& p : rig.positions) {
            minZ = std::min(minZ, p.z - 64.0f);
            maxZ = std::max(maxZ, p.z - 64.0f);
            minX = std::min(minX, p.x - 64.0f);
            maxX = std::max(maxX, p.x - 64.0f);
            lowest = std::min(lowest, p.y);
            highest = std::max(highest, p.y);
        }
        EXPECT_NEAR(c.lowZ < 0.0f ? minZ : maxZ, c.lowZ, 1e-4f);
        EXPECT_NEAR(c.lowZ < 0.0f ? maxZ : minZ, c.highZ, 1e-4f);
        EXPECT_NEAR(minX, -6.0f, 1e-4f) << "a metre past each end";
        EXPECT_NEAR(maxX, 6.0f, 1e-4f);
        // Top: the highest ground within 3 m (20 + 1.5) plus 1.5, walkway 0.25 above;
        // bottom: the lowest of the nine samples (20 - 2) less 0.6.
        EXPECT_NEAR(highest, 20.0f + 1.5f + 1.5f + 0.25f, 1e-4f);
        EXPECT_NEAR(lowest, 20.0f - 2.0f - 0.6f, 1e-4f);
        rig.expectTrianglesFaceTheirNormals();
    }
}

TEST(SeaWall, SectionsMaterialsAndTheDetailSwitch) {
    struct Case {
        float  length;
        size_t sections;
    };
    // Sections of at most 2.5 m over the length and a metre past each end.
    const Case cases[] = {{0.25f, 0u}, {0.3f, 1u}, {0.5f, 1u}, {0.6f, 2u}, {10.0f, 5u}, {10.6f, 6u}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        StripRig rig;
        const int32_t church = rig.addFacade("Church");
        const int32_t plain = rig.addFacade("ChurchPlain");
        rig.settings.facades[size_t(church)].plain = plain;
        rig.kit.Church = church;
        rig.kit.Concrete = rig.addFacade("Concrete");
        rig.builder.layered = true;
        rig.builder.detail = true;
        buildSeaWall(rig.context, 0.0f, 0.0f, c.length, 0.0f, 1.0f);
        EXPECT_TRUE(rig.builder.detail) << "kept";
        EXPECT_TRUE(rig.detailIndices.empty()) << "the main range throughout";
        // Per section: two faces, two coping strips, two undersides and the walkway; two end caps.
        const size_t quads = c.sections == 0 ? 0u : c.sections * 7u + 2u;
        EXPECT_EQ(rig.tile.vertices.size(), quads * 4u);
        EXPECT_EQ(rig.mainIndices.size(), quads * 6u);
        if (c.sections == 0) continue;
        // The first face is stone of the plain companion, the walkway concrete of colour 0.78.
        const uint32_t stone = rig.tile.vertices[0].color;
        EXPECT_EQ(stone >> 24, uint32_t(plain));
        EXPECT_EQ(stone & 0xFFu, 242u);
        const uint32_t walk = rig.tile.vertices[6u * 4u].color;
        EXPECT_EQ(walk >> 24, uint32_t(rig.kit.Concrete));
        EXPECT_EQ(walk & 0xFFu, 199u);
        EXPECT_NEAR(stripNormalOf(rig.tile.vertices[6u * 4u]).y, 1.0f, 2e-3f);
    }
}

}  // namespace
}  // namespace bkn
