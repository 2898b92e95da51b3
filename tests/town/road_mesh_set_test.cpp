// The road mesh set's primitives: quads face their normal, ribbons, boxes,
// beams and sagging wires.

#include "town/road_mesh_set.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

namespace bkn {
namespace {

// Exercises the building blocks of the road mesh set by calling each emitter on an empty set and
// reading back the vertices and indices it appended under one mesh kind. Expected numbers are
// worked out by hand from small inputs, so a changed constant, corner order or uv rule shows up as
// a wrong count or coordinate. Facing is checked by rebuilding triangles from the index list and
// comparing their winding with a wanted normal, which ties index order and vertex order together.
glm::vec3 positionOf(const MeshVertex& v) { return {v.pos[0], v.pos[1], v.pos[2]}; }

// The facing of every triangle of a kind: the dot of its winding's normal with n.
std::vector<float> facings(const RoadMeshSet& set, int32_t kind, const glm::vec3& n) {
    // The dots are not normalised: the cross product's length is twice the triangle's area, so
    // callers may rely on the sign only. A degenerate triangle gives 0 and fails a check for
    // greater than 0.
    std::vector<float> out;
    const auto& v = set.vertices[size_t(kind)];
    const auto& i = set.indices[size_t(kind)];
    // Writing the bound as t + 2 < size keeps an empty list from wrapping the unsigned size below
    // zero.
    for (size_t t = 0; t + 2 < i.size(); t += 3) {
        const glm::vec3 a = positionOf(v[i[t]]), b = positionOf(v[i[t + 1]]), c = positionOf(v[i[t + 2]]);
        out.push_back(glm::dot(glm::cross(b - a, c - a), n));
    }
    return out;
}

TEST(RoadMeshSet, KindsTexturesAndGround) {
    EXPECT_EQ(roadTextureFile(0), "textures/road_country.png");
    EXPECT_EQ(roadTextureFile(12), "textures/road_paint.png");
    // Kind 3 lies inside the range 0 to 12 yet has no texture file, while 13 and -1 lie just
    // outside it. The three cases give the same empty string, so a caller cannot tell an
    // untextured kind from an invalid one.
    EXPECT_EQ(roadTextureFile(3), "");
    EXPECT_EQ(roadTextureFile(13), "");
    EXPECT_EQ(roadTextureFile(-1), "");
    EXPECT_FALSE(isGroundRibbonKind(3));
    EXPECT_FALSE(isGroundRibbonKind(5));
    EXPECT_TRUE(isGroundRibbonKind(2));
    EXPECT_TRUE(isGroundRibbonKind(12));
    EXPECT_FALSE(isGroundRibbonKind(13));
}

TEST(RoadMeshSet, QuadsFaceTheirNormalInEitherCornerOrder) {
    const glm::vec3 up(0.0f, 1.0f, 0.0f);
    const std::array<glm::vec3, 4> anticlockwise = {glm::vec3(0, 0, 0), glm::vec3(0, 0, 1), glm::vec3(1, 0, 1),
                                                    glm::vec3(1, 0, 0)};
    // The same corners backwards wind the other way: the first three of the anticlockwise list
    // give a normal of (0, 1, 0), these give (0, -1, 0). emitQuad therefore has to pick its index
    // order from the normal it is handed.
    const std::array<glm::vec3, 4> clockwise = {anticlockwise[3], anticlockwise[2], anticlockwise[1],
                                                anticlockwise[0]};
    for (const auto& corners : {anticlockwise, clockwise}) {
        RoadMeshSet set;
        emitQuad(set, kRoadPlain, corners, up, {0.0f, 0.0f}, {1.0f, 2.0f}, glm::vec4(1.0f));
        ASSERT_EQ(set.vertices[kRoadPlain].size(), 4u);
        ASSERT_EQ(set.indices[kRoadPlain].size(), 6u);
        for (const float facing : facings(set, kRoadPlain, up)) EXPECT_GT(facing, 0.0f);
        // uvs run (uA, vA), (uB, vA), (uB, vB), (uA, vB)
        EXPECT_EQ(set.vertices[kRoadPlain][1].uv[0], 1.0f);
        // The uvs follow the corner's place in the list, not its position in space, so vertex 1
        // gets (1, 0) and vertex 3 gets (0, 2) in both corner orders.
        EXPECT_EQ(set.vertices[kRoadPlain][1].uv[1], 0.0f);
        EXPECT_EQ(set.vertices[kRoadPlain][3].uv[0], 0.0f);
        EXPECT_EQ(set.vertices[kRoadPlain][3].uv[1], 2.0f);
    }
}

TEST(RoadMeshSet, RibbonsAlongTheirPoints) {
    RoadMeshSet set;
    const std::vector<glm::vec2> one = {{5.0f, 5.0f}};
    const std::vector<float>     h = {1.0f}, d = {0.0f};
    // A single point still appends its left and right vertices but has no segment to join, hence
    // two vertices and no indices. The empty slope list is accepted here as well.
    emitRibbon(set, kRoadCountry, one, h, d, 0.0f, 3.0f, 10.0f, 0.0f, 1.0f, {});
    EXPECT_EQ(set.vertices[kRoadCountry].size(), 2u);
    EXPECT_TRUE(set.indices[kRoadCountry].empty());

    // Along +x the side direction is (0, -1): the left edge lies at z - half width.
    RoadMeshSet                  strip;
    const std::vector<glm::vec2> line = {{0.0f, 0.0f}, {10.0f, 0.0f}, {20.0f, 0.0f}};
    const std::vector<float>     heights = {1.0f, 2.0f, 3.0f}, distances = {0.0f, 10.0f, 20.0f};
    const std::vector<float>     slopes = {0.1f, 0.1f, 0.1f};
    // Offset 1 with half width 2 puts the edges at offsets -1 and +3. The slope of 0.1 lifts the
    // +3 edge by 0.3, and the repeat of 5 m turns the last distance, 20, into v = 4.
    emitRibbon(strip, kRoadStreet, line, heights, distances, 1.0f, 2.0f, 5.0f, 0.0f, 1.0f, slopes);
    const auto& v = strip.vertices[kRoadStreet];
    ASSERT_EQ(v.size(), 6u);
    EXPECT_EQ(strip.indices[kRoadStreet].size(), 12u);
    EXPECT_NEAR(v[0].pos[2], 1.0f, 1e-3f);   // offset -1 towards (0, -1)
    EXPECT_NEAR(v[1].pos[2], -3.0f, 1e-3f);  // offset +3
    EXPECT_NEAR(v[1].pos[1], 1.0f + 0.3f, 1e-4f);
    EXPECT_NEAR(v[5].uv[1], 4.0f, 1e-6f);
    EXPECT_EQ(v[4].uv[0], 0.0f);
    EXPECT_EQ(v[5].uv[0], 1.0f);
    for (const float facing : facings(strip, kRoadStreet, {0.0f, 1.0f, 0.0f})) EXPECT_GT(facing, 0.0f);

    // The y of these points is the map's z. A positive offset moves the line towards +z here,
    // whereas a positive ribbon offset moves towards -z, so the two signs must not be mixed.
    const std::vector<glm::vec2> moved = offsetPolyline(line, 2.0f);
    EXPECT_NEAR(moved[1].y, 2.0f, 1e-3f);  // opposite to the side direction
}

TEST(RoadMeshSet, BoxesTileTheirFacesEveryFourMetres) {
    RoadMeshSet set;
    // The sizes are half extents: this box measures 8 by 2 by 4 m. Six faces with four vertices of
    // their own give 24 vertices and 36 indices.
    emitBox(set, kRoadStone, {0.0f, 0.0f, 0.0f}, {glm::vec3(1, 0, 0), glm::vec3(0, 1, 0), glm::vec3(0, 0, 1)},
            {4.0f, 1.0f, 2.0f}, glm::vec4(1.0f));
    ASSERT_EQ(set.vertices[kRoadStone].size(), 24u);
    ASSERT_EQ(set.indices[kRoadStone].size(), 36u);
    // Every face turns away from the centre.
    const auto& v = set.vertices[kRoadStone];
    const auto& idx = set.indices[kRoadStone];
    for (size_t t = 0; t < idx.size(); t += 3) {
        const glm::vec3 a = positionOf(v[idx[t]]), b = positionOf(v[idx[t + 1]]), c = positionOf(v[idx[t + 2]]);
        // The box is centred on the origin, so a triangle's centroid doubles as its outward
        // direction.
        EXPECT_GT(glm::dot(glm::cross(b - a, c - a), (a + b + c) / 3.0f), 0.0f);
    }
    // The +x face spans y (2 m) and z (4 m): uv to (0.5, 1).
    EXPECT_FLOAT_EQ(v[2].uv[0], 0.5f);
    EXPECT_FLOAT_EQ(v[2].uv[1], 1.0f);
}

TEST(RoadMeshSet, BeamsAndWires) {
    RoadMeshSet none;
    emitBeam(none, kRoadColourOnly, {1.0f, 2.0f, 3.0f}, {1.0f, 2.0f, 3.0f}, 0.1f, glm::vec4(1.0f));
    // The ends are only 0.5 mm apart, too short to give a usable direction, so this beam is
    // dropped just like the one of zero length.
    emitBeam(none, kRoadColourOnly, {1.0f, 2.0f, 3.0f}, {1.0f, 2.0f, 3.0005f}, 0.1f, glm::vec4(1.0f));
    EXPECT_TRUE(none.vertices[kRoadColourOnly].empty());

    struct Case {
        const char* name;
        glm::vec3   from, to;
        size_t      segments;
    };
    // The counts fit one segment per 6 m, held between 4 and 24: 60 m gives 10, 3 m is raised to 4
    // and 300 m is cut to 24. Each segment is a box of 24 vertices.
    const Case cases[] = {
        {"3 m", {0, 10, 0}, {3, 10, 0}, 4},
        {"60 m", {0, 10, 0}, {60, 10, 0}, 10},
        {"300 m", {0, 10, 0}, {300, 10, 0}, 24},
        {"vertical", {5, 2, 5}, {5, 12, 5}, 4},
    };
    for (const Case& c : cases) {
        RoadMeshSet        set;
        const OverheadWire wire{c.from, c.to, 0.5f, 0.04f, glm::vec4(0.1f, 0.1f, 0.1f, 1.0f)};
        addOverheadWires(set, std::span<const OverheadWire>(&wire, 1));
        EXPECT_EQ(set.vertices[kRoadColourOnly].size(), 24u * c.segments) << c.name;
        EXPECT_EQ(set.vertices[kRoadColourOnly][0].color[0], 0.1f) << c.name;
    }

    // A vertical wire's section uses the x reference: its side faces are normal to (0, 0, +-1) and (+-1, 0, 0).
    RoadMeshSet        set;
    const OverheadWire vertical{{5, 2, 5}, {5, 12, 5}, 0.0f, 0.04f, glm::vec4(1.0f)};
    addOverheadWires(set, std::span<const OverheadWire>(&vertical, 1));
    // A vertical wire is parallel to the up axis, so a cross product with up would be zero and
    // give no section. Finding a side normal along z shows that the other reference was used.
    bool sideAlongZ = false;
    for (const MeshVertex& v : set.vertices[kRoadColourOnly]) sideAlongZ |= std::abs(v.normal[2]) > 0.99f;
    EXPECT_TRUE(sideAlongZ);

    // The middle of a sagging wire hangs by its sag.
    RoadMeshSet        sag;
    const OverheadWire span{{0, 10, 0}, {48, 10, 0}, 1.0f, 0.02f, glm::vec4(1.0f)};
    addOverheadWires(sag, std::span<const OverheadWire>(&span, 1));
    // Starts above the whole wire, so an empty mesh fails the check too. The lowest vertex is the
    // sagged centre line at 9 m less half the 0.02 m thickness, which is 8.99.
    float lowest = 100.0f;
    for (const MeshVertex& v : sag.vertices[kRoadColourOnly]) lowest = std::min(lowest, v.pos[1]);
    EXPECT_NEAR(lowest, 10.0f - 1.0f - 0.01f, 0.02f);
}

}  // namespace
}  // namespace bkn
