// The town mesh emitters, the tile quantisation and the build context's
// services: packing, winding, exclusions, hashes, doors and props.

#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/packing.hpp>

#include "data/model_def.h"
#include "town/town_build_context.h"
#include "town/town_mesh_builder.h"
#include "town_mesh_fixture.h"

namespace bkn {
namespace {

using test::TownMeshRig;

// The unpacked normal of a vertex.
glm::vec3 normalOf(const TownVertex& v) {
    // A component is a 10-bit two's complement field. Values from 512 up are negative, so 1024
    // comes off: 513 becomes -511, and dividing by 511 gives -1.0.
    const auto field = [&](int shift) {
        int32_t raw = int32_t((v.normal >> shift) & 0x3FFu);
        if (raw >= 512) raw -= 1024;
        return float(raw) / 511.0f;
    };
    // x sits in the low bits, y from bit 10, z from bit 20; the top two bits are ignored.
    return {field(0), field(10), field(20)};
}

// `first` is an offset into the main index list, not a triangle number, so callers step by 3. The
// cross product shows the winding, whatever normal the vertices store. Detail triangles are not
// seen here, and a triangle without area would give NaN.
glm::vec3 triangleNormal(const TownMeshRig& rig, size_t first) {
    const std::vector<uint32_t>& idx = rig.mainIndices;
    const glm::vec3 a = rig.positions[idx[first]], b = rig.positions[idx[first + 1]], c = rig.positions[idx[first + 2]];
    return glm::normalize(glm::cross(b - a, c - a));
}

const std::array<glm::vec2, 4> kQuadUvs = {glm::vec2(0, 0), glm::vec2(1, 0), glm::vec2(1, 1), glm::vec2(0, 1)};

TEST(TownMeshBuilder, PolygonNormalTakesTheFourthCornerWhenTheFirstThreeAreCollinear) {
    TownMeshRig rig;
    rig.building.x = rig.building.z = 0.0f;
    // place() copies position, base and yaw into the builder, so a change to rig.building has no
    // effect until it runs. At the origin, local and world coordinates agree; the rig would
    // otherwise stand at (64, 64).
    rig.place();
    // The first three corners span no area, so their cross product is zero. With the fourth, (2,
    // 0, 0) x (2, 0, -1) = (0, 2, 0), which points up.
    const std::array<glm::vec3, 4> corners = {glm::vec3(0, 0, 0), glm::vec3(1, 0, 0), glm::vec3(2, 0, 0),
                                              glm::vec3(2, 0, -1)};
    rig.builder.addPolygon(corners, kQuadUvs, {});
    ASSERT_EQ(rig.tile.vertices.size(), 4u);
    EXPECT_NEAR(normalOf(rig.tile.vertices[0]).y, 1.0f, 1e-3f);
    EXPECT_EQ(rig.mainIndices.size(), 6u);

    // Here no further corner can supply a normal. The vertex count must stay at the 4 left by the
    // quad above.
    const std::array<glm::vec3, 3> line = {glm::vec3(0, 0, 0), glm::vec3(1, 0, 0), glm::vec3(2, 0, 0)};
    rig.builder.addPolygon(line, kQuadUvs, {});
    EXPECT_EQ(rig.tile.vertices.size(), 4u) << "a degenerate polygon emits nothing";
}

TEST(TownMeshBuilder, PolygonFacingReversesAQuadThatFacesAway) {
    // Counter-clockwise seen from above: its normal is up.
    const std::array<glm::vec3, 4> up = {glm::vec3(0, 0, 0), glm::vec3(0, 0, 1), glm::vec3(1, 0, 1),
                                         glm::vec3(1, 0, 0)};
    // With +1 the quad keeps its order; with -1 it must be reversed.
    for (const float wanted : {1.0f, -1.0f}) {
        SCOPED_TRACE(wanted);
        TownMeshRig rig;
        rig.building.x = rig.building.z = 0.0f;
        rig.place();
        rig.builder.addPolygonFacing({0, wanted, 0}, up, kQuadUvs, {});
        ASSERT_EQ(rig.mainIndices.size(), 6u);
        // The stored normal and the index winding are checked apart, as one could flip without the
        // other. The normal's tolerance is wider because a 10-bit step is about 0.002, so rounding
        // alone can cost nearly 0.001.
        EXPECT_NEAR(normalOf(rig.tile.vertices[0]).y, wanted, 1e-3f);
        EXPECT_NEAR(triangleNormal(rig, 0).y, wanted, 1e-5f) << "the winding faces the same way";
        EXPECT_NEAR(triangleNormal(rig, 3).y, wanted, 1e-5f);
    }
}

TEST(TownMeshBuilder, TrianglesNearAStructureAreDropped) {
    // A footprint from x = 10 to 20; triangles whose centroid lies 0.2 m and
    // 0.4 m to its left, their corners all outside.
    const WorldRect structure{10.0f, 0.0f, 20.0f, 10.0f};
    struct Case {
        float centroidX;
        bool  kept;
    };
    // The two cases bracket the margin: a centroid 0.2 m from the footprint is too near, one 0.4 m
    // away is far enough.
    for (const Case c : {Case{9.8f, false}, Case{9.6f, true}}) {
        SCOPED_TRACE(c.centroidX);
        TownMeshRig rig;
        rig.building.x = rig.building.z = 0.0f;
        rig.place();
        rig.builder.exclusionRects = {&structure, 1};
        const float                    x = c.centroidX;
        // The x offsets -0.1, 0.05 and 0.05 add up to zero, so the centroid lies at x exactly. For
        // 9.8 the corners reach 9.85, still left of the footprint, so the centroid must be what
        // drops the triangle.
        const std::array<glm::vec3, 3> tri = {glm::vec3(x - 0.1f, 0, 4), glm::vec3(x + 0.05f, 0, 6),
                                              glm::vec3(x + 0.05f, 0, 5)};
        rig.builder.addPolygonFacing({0, 1, 0}, tri, kQuadUvs, {});
        EXPECT_EQ(rig.mainIndices.size(), c.kept ? 3u : 0u);
        EXPECT_EQ(rig.tile.vertices.size(), 3u) << "a dropped triangle's vertices stay";
    }
    // A corner inside drops the triangle whatever its centroid.
    TownMeshRig rig;
    rig.building.x = rig.building.z = 0.0f;
    rig.place();
    rig.builder.exclusionRects = {&structure, 1};
    // The centroid is at x = 3.5, far outside the margin; the corner at (10.5, 5) is what lies in
    // the footprint.
    const std::array<glm::vec3, 3> reaching = {glm::vec3(0, 0, 4), glm::vec3(10.5f, 0, 5), glm::vec3(0, 0, 6)};
    rig.builder.addPolygonFacing({0, 1, 0}, reaching, kQuadUvs, {});
    EXPECT_TRUE(rig.mainIndices.empty());
}

TEST(TownMeshBuilder, LotAreasExcludeOnlyWithThePolygonSwitch) {
    MapArea area;
    area.points = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    for (const bool on : {false, true}) {
        TownMeshRig rig;
        rig.building.x = rig.building.z = 0.0f;
        rig.place();
        rig.builder.exclusionPolygons = {&area, 1};
        rig.builder.polygonSwitch = on;
        // All three corners lie well within the 10 m area, so the switch alone decides the
        // outcome.
        const std::array<glm::vec3, 3> tri = {glm::vec3(4, 0, 4), glm::vec3(5, 0, 6), glm::vec3(6, 0, 4)};
        rig.builder.addPolygonFacing({0, 1, 0}, tri, kQuadUvs, {});
        EXPECT_EQ(rig.mainIndices.size(), on ? 0u : 3u);
        EXPECT_EQ(rig.builder.nearExclusion(20, 20, 21, 21), false);
        // The box starts 0.5 m beyond the area's edge at x = 10 and still counts as near, so this
        // test reaches further than the area itself.
        EXPECT_EQ(rig.builder.nearExclusion(10.5f, 2, 12, 3), on);
    }
}

TEST(TownMeshBuilder, PackedColourUvAndDetailRange) {
    struct Case {
        bool    layered;
        int32_t layer;
        uint8_t alpha;
    };
    // Alpha carries the layer number only for a layered builder and a layer of 0 or more; the
    // other two cases give 255.
    for (const Case c : {Case{false, 3, 255}, Case{true, 3, 3}, Case{true, -1, 255}}) {
        TownMeshRig rig;
        rig.builder.layered = c.layered;
        rig.builder.addVertex({0, 0, 0}, {0, 1, 0}, {0, 0}, {c.layer, glm::vec3(1.0f, 0.5f, 0.0f)});
        const uint32_t colour = rig.tile.vertices[0].color;
        EXPECT_EQ(colour >> 24, c.alpha);
        EXPECT_EQ(colour & 0xFFu, 255u);
        // 0.5 x 255 = 127.5 rounds up to 128. Red is in the lowest byte, green in the next.
        EXPECT_EQ((colour >> 8) & 0xFFu, 128u);
    }
    TownMeshRig rig;
    const std::array<glm::vec3, 4> corners = {glm::vec3(0, 0, 0), glm::vec3(0, 0, 1), glm::vec3(1, 0, 1),
                                              glm::vec3(1, 0, 0)};
    // Between 512 and 1024 a half float moves in steps of 0.5, so 1000.25 cannot be stored. Taking
    // off the whole number 1000 first leaves 0.25 and 0.75, which are exact.
    const std::array<glm::vec2, 4> far = {glm::vec2(1000.25f, 1000.25f), glm::vec2(1000.75f, 1000.25f),
                                          glm::vec2(1000.75f, 1000.75f), glm::vec2(1000.25f, 1000.75f)};
    rig.builder.detail = true;
    rig.builder.addPolygon(corners, far, {});
    EXPECT_EQ(glm::unpackHalf1x16(rig.tile.vertices[0].uv[0]), 0.25f);
    EXPECT_EQ(glm::unpackHalf1x16(rig.tile.vertices[1].uv[0]), 0.75f);
    EXPECT_EQ(glm::unpackHalf1x16(rig.tile.vertices[2].uv[1]), 0.75f);
    // An origin left behind would shift the UVs of whatever is emitted next.
    EXPECT_EQ(rig.builder.uvOrigin, glm::vec2(0.0f)) << "the origin is the polygon's only";
    // The detail flag picks the index list; the vertices still go into the tile's one vertex list.
    EXPECT_TRUE(rig.mainIndices.empty());
    EXPECT_EQ(rig.detailIndices.size(), 6u);
}

TEST(TownMeshBuilder, HeadingTurnsTheLocalFrame) {
    TownMeshRig rig;
    rig.building.x = 100.0f;
    rig.building.z = 50.0f;
    rig.building.base = 3.0f;
    rig.building.yaw = 1.5707964f;  // 90 degrees
    rig.place();
    // At 90 degrees cos is 0 and sin is 1, so local (1, 2, 0) lands one metre towards -z from
    // (100, 50) and 2 m above the base of 3: (100, 5, 49).
    const glm::vec3 p = rig.builder.toWorld({1, 2, 0});
    EXPECT_NEAR(p.x, 100.0f, 1e-5f);
    EXPECT_NEAR(p.y, 5.0f, 1e-6f);
    EXPECT_NEAR(p.z, 49.0f, 1e-5f) << "local +x at world -z";
    const glm::vec3 front = rig.builder.toWorld({0, 0, 1});
    EXPECT_NEAR(front.x, 101.0f, 1e-5f) << "the front faces (sin yaw, cos yaw)";
    // toLocal works in plan: the result's y holds the local z, not a height. It must undo
    // toWorld's turn and shift.
    const glm::vec2 back = rig.builder.toLocal(p.x, p.z);
    EXPECT_NEAR(back.x, 1.0f, 1e-5f);
    EXPECT_NEAR(back.y, 0.0f, 1e-5f);
}

TEST(TownMeshBuilder, BoxFacesFaceOutwardsWithBoxUvs) {
    TownMeshRig rig;
    rig.building.x = rig.building.z = 0.0f;
    rig.place();
    rig.builder.addBox({0, 0, 0}, {2, 3, 4}, {}, kAllFaces);
    // Six faces of two triangles, three indices each.
    ASSERT_EQ(rig.mainIndices.size(), 36u);
    const glm::vec3 centre(1, 1.5f, 2);
    for (size_t t = 0; t < 36; t += 3) {
        const glm::vec3 n = triangleNormal(rig, t);
        const glm::vec3 mid = (rig.positions[rig.mainIndices[t]] + rig.positions[rig.mainIndices[t + 1]] +
                               rig.positions[rig.mainIndices[t + 2]]) / 3.0f;
        // A box is convex, so a face points outwards when its normal agrees with the direction
        // from the box's centre to the face.
        EXPECT_GT(glm::dot(n, mid - centre), 0.0f) << "triangle " << t / 3;
    }
    // Only the top: u = x / 12, v = z / 6 (less the polygon's whole-number origin).
    TownMeshRig top;
    top.building.x = top.building.z = 0.0f;
    top.place();
    top.builder.addBox({0, 0, 0}, {6, 1, 3}, {}, kFaceTop);
    ASSERT_EQ(top.tile.vertices.size(), 4u);
    // The third corner has the largest u and v: 6 / 12 and 3 / 6. The whole-number origin is 0
    // here.
    EXPECT_EQ(glm::unpackHalf1x16(top.tile.vertices[2].uv[0]), 0.5f);
    EXPECT_EQ(glm::unpackHalf1x16(top.tile.vertices[2].uv[1]), 0.5f);
}

TEST(TownMeshBuilder, WallBandCountsVDownFromTheStoreyTop) {
    TownMeshRig rig;
    rig.building.x = rig.building.z = 0.0f;
    rig.place();
    rig.builder.addWallBand({-5, 4}, {5, 4}, 0.0f, 3.0f, 0.0f, 0.75f, 0.0f, 1.0f, {});
    ASSERT_EQ(rig.tile.vertices.size(), 4u);
    // The band runs from x = -5 to 5 at z = 4, so (dx, dz) = (10, 0) and the normal is along +z.
    // Swapping the two ends would turn the wall round.
    EXPECT_NEAR(normalOf(rig.tile.vertices[0]).z, 1.0f, 1e-3f) << "(-dz, 0, dx): the front faces +z";
    EXPECT_EQ(glm::unpackHalf1x16(rig.tile.vertices[0].uv[1]), 0.0f) << "v 1 at the bottom, less the origin 1";
    // v falls from 1 to 0.5 over the 3 m rise, so less the origin 1 the top is at -0.5.
    EXPECT_EQ(glm::unpackHalf1x16(rig.tile.vertices[3].uv[1]), -0.5f);
}

TEST(TownMeshBuilder, TileQuantisation) {
    TownTileMesh empty;
    finishTownTile(empty, {}, {}, {});
    // The bounds are inverted, minimum above maximum, so joining them with a real point yields
    // that point.
    EXPECT_EQ(empty.boundsMin, glm::vec3(1e30f));
    EXPECT_EQ(empty.boundsMax, glm::vec3(-1e30f));
    EXPECT_EQ(empty.centre, glm::vec3(0.0f));
    EXPECT_EQ(empty.scale, 1.0f);
    EXPECT_TRUE(empty.indices.empty());

    TownMeshRig rig;
    rig.building.x = 300.5f;
    rig.building.z = 20.0f;
    rig.place();
    rig.builder.addVertex({-10, 0, 0}, {0, 1, 0}, {0, 0}, {});
    rig.builder.addVertex({10, 7.25f, 0}, {0, 1, 0}, {0, 0}, {});
    // Neither triangle has area; they serve to show which list their indices land in and in what
    // order.
    rig.builder.addTriangle(0, 1, 0);
    rig.builder.detail = true;
    rig.builder.addTriangle(1, 0, 1);
    // Quantising waits until all positions are known, since the centre and the step come from
    // their bounds.
    finishTownTile(rig.tile, rig.positions, rig.mainIndices, rig.detailIndices);
    // The middle of the bounds is (300.5, 3.625, 20) and loses its fractions. 3.625 becoming 3
    // shows that it is not rounded to the nearest metre.
    EXPECT_EQ(rig.tile.centre, glm::vec3(300.0f, 3.0f, 20.0f));
    EXPECT_EQ(rig.tile.scale, 1.0f / 128.0f) << "half extents under 250 m keep the finest step";
    EXPECT_EQ(rig.tile.vertices[0].pos[0], -1216);  // (290.5 - 300) x 128
    EXPECT_EQ(rig.tile.vertices[1].pos[1], 544);    // (7.25 - 3) x 128
    // mainCount counts indices, not triangles, and marks where the detail indices begin in the
    // joined list.
    EXPECT_EQ(rig.tile.mainCount, 3);
    EXPECT_EQ(rig.tile.indices, (std::vector<uint32_t>{0, 1, 0, 1, 0, 1}));

    // A tile 1000 m across: its step grows so that 16 bits still reach.
    TownMeshRig wide;
    wide.building.x = wide.building.z = 0.0f;
    wide.place();
    wide.builder.addVertex({0, 0, 0}, {0, 1, 0}, {0, 0}, {});
    wide.builder.addVertex({1000, 0, 0}, {0, 1, 0}, {0, 0}, {});
    finishTownTile(wide.tile, wide.positions, wide.mainIndices, wide.detailIndices);
    // At 1/128 m the half extent of 500 m would need 64000 steps, more than a signed 16-bit value
    // holds. 500 / 32000 = 1/64 m puts the far vertex at 32000.
    EXPECT_FLOAT_EQ(wide.tile.scale, 500.0f / 32000.0f);
    EXPECT_EQ(wide.tile.vertices[1].pos[0], 32000);
}

TEST(TownBuildServices, HashDrawsAndDoors) {
    TownBuilding a;
    a.x = 12.3f;
    a.z = -4.6f;  // in the map's margin: int(4 z) is negative
    TownBuilding b = a;
    b.yaw = 1.0f;
    EXPECT_EQ(townBuildingHash(a), townBuildingHash(b)) << "the same position hashes alike";
    // The position counts in quarter metres cut towards zero: 49.2 gives 49 and -18.4 gives -18.
    // Going through int32_t makes the negative value wrap in a defined way; converting a negative
    // float straight to unsigned would not.
    const uint32_t p = uint32_t(int32_t(-18)) * 19349663u, q = uint32_t(49) * 73856093u;
    const uint32_t h = ((p ^ q) ^ ((p ^ q) >> 13)) * 0x5BD1E995u;
    EXPECT_EQ(townBuildingHash(a), h ^ (h >> 15));
    b.style = 7;
    EXPECT_NE(townBuildingHash(b), townBuildingHash(a)) << "a style seed replaces the position";
    TownBuilding c = b;
    c.x = 900.0f;
    EXPECT_EQ(townBuildingHash(c), townBuildingHash(b));

    // A xorshift by 13, 17 and 5 takes 1 to 8193, leaves it unchanged on the right shift, then
    // gives 8193 ^ 262176 = 270369. The draw is the low 24 bits over 2^24, so it stays below 1 and
    // fits a float exactly.
    uint32_t state = 1;
    EXPECT_FLOAT_EQ(nextDraw(state), float(270369u & 0xFFFFFFu) / 16777216.0f);
    EXPECT_EQ(state, 270369u);

    TownSettings settings;
    FacadeDef&   facade = settings.facades.add("Doors");
    // The list measures from the wall's end, while doorPositions takes half the wall's length and
    // answers from its middle: 1.5 - 6 = -4.5 and 7.5 - 6 = 1.5.
    facade.Doors = {1.5f, 7.5f};
    // A wall of 4 bays (12 m): doors at 1.5 and 7.5 m; one of 9.9 m snaps to 9 m and stretches.
    EXPECT_EQ(doorPositions(settings, 0, 6.0f), (std::vector<float>{-4.5f, 1.5f}));
    // The stretch is 9.9 / 9 = 1.1, so the doors stand at 1.65 and 8.25 m along the wall, or -3.3
    // and 3.3 m from its middle.
    const std::vector<float> stretched = doorPositions(settings, 0, 4.95f);
    ASSERT_EQ(stretched.size(), 2u);
    EXPECT_FLOAT_EQ(stretched[0], 1.5f * 9.9f / 9.0f - 4.95f);
    EXPECT_FLOAT_EQ(stretched[1], 7.5f * 9.9f / 9.0f - 4.95f);
    // Doors fall at 1.5, 7.5, 13.5, 19.5 and 25.5 m; the next, at 31.5 m, is past the end.
    EXPECT_EQ(doorPositions(settings, 0, 15.0f).size(), 5u) << "the list repeats every 12 m (30 m wall)";
    EXPECT_TRUE(doorPositions(settings, -1, 6.0f).empty());
}

TEST(TownBuildServices, PropsKeepOutOfWithoutKindsAndStructures) {
    // The models are left empty because a prop's kind is told by which kit entry its pointer
    // matches.
    ModelDef tree, car, bench, other;
    TownMeshRig rig;
    rig.kit.Trees = {&tree};
    rig.kit.Cars = {&car};
    rig.kit.Bench = &bench;
    rig.kit.PropRange = 300.0f;
    rig.building.yaw = 0.0f;
    rig.place();
    // Set after place(), which resets the index to 0.
    rig.context.index = 42;

    rig.context.without = (1u << 7) | (1u << 4);  // trees and benches
    rig.context.addProp(&tree, 1, 1, 0, 1, 100);
    rig.context.addProp(&bench, 1, 1, 0, 1, 100);
    rig.context.addProp(&car, 1, 1, 0, 1, 100);
    // `other` is in none of the kit's lists, so no bit bars it, and the null model is passed over.
    // With tree and bench barred, two props remain.
    rig.context.addProp(&other, 1, 1, 0, 1, 100);
    rig.context.addProp(nullptr, 1, 1, 0, 1, 100);
    ASSERT_EQ(rig.props.size(), 2u);
    EXPECT_EQ(rig.props[0].model, &car);
    EXPECT_EQ(rig.props[1].model, &other);
    // Owners run parallel to props, one building index for each prop.
    EXPECT_EQ(rig.propOwners, (std::vector<int32_t>{42, 42}));
    EXPECT_EQ(rig.props[0].x, 65.0f);
    EXPECT_EQ(rig.props[0].z, 65.0f);

    const WorldRect structure{70.0f, 60.0f, 80.0f, 70.0f};
    rig.builder.exclusionRects = {&structure, 1};
    // With the kinds allowed again, only the structure can keep the tree out.
    rig.context.without = 0;
    rig.context.addProp(&tree, 10, 0, 0, 1, 100);  // world (74, 64): inside
    uint32_t carState = 5u;
    // The kit has a single car, so the draw cannot change which model is parked. It stands at
    // world (54, 64), clear of the structure.
    rig.context.parkVehicle(-10, 0, 0.5f, carState, false);
    ASSERT_EQ(rig.props.size(), 3u);
    EXPECT_EQ(rig.props[2].model, &car);
    EXPECT_EQ(rig.props[2].scale, 1.25f);
    EXPECT_EQ(rig.props[2].range, 300.0f);
    EXPECT_FLOAT_EQ(rig.props[2].yaw, 0.5f);
}

TEST(TownBuildServices, MaskCoversTheGridPointsOfARectangle) {
    TownMeshRig          rig;
    // 64 cells a side have 65 grid points, so a row of the mask is 65 entries long, one more than
    // maskColumns.
    std::vector<uint8_t> mask(65u * 65u, 0);
    rig.context.mask = &mask;
    rig.context.maskColumns = 64;
    rig.context.maskRows = 64;
    rig.context.maskCoveredCells(-2.0f, -2.0f, 2.0f, 2.0f);  // round (64, 64): grid points 31..33 with the margin
    size_t covered = 0;
    // The sum equals the number of covered points because a mark is 1. World 62 to 66 at 2 m
    // spacing is points 31 to 33, so 3 x 3 = 9.
    for (const uint8_t m : mask) covered += m;
    EXPECT_EQ(covered, 9u);
    EXPECT_EQ(mask[65u * 32u + 32u], 1);
    EXPECT_EQ(mask[65u * 30u + 32u], 0);
}

TEST(TownBuildServices, GroundSamplerIsBilinearAndHeld) {
    TownMeshRig rig;
    // These four samples are the corners of the first 2 m cell; index 65 starts the second row.
    // The sampler was set up in the rig's constructor and must still see these later writes. At
    // (1, 1) all four weigh the same: 24 / 4 = 6.
    rig.heights[0] = 0.0f;
    rig.heights[1] = 4.0f;
    rig.heights[65] = 8.0f;
    rig.heights[66] = 12.0f;
    EXPECT_FLOAT_EQ(rig.sampler.heightAt(1.0f, 1.0f), 6.0f);
    // Outside the grid the nearest edge sample holds; here that is heights[0].
    EXPECT_FLOAT_EQ(rig.sampler.heightAt(-50.0f, 0.0f), 0.0f);
    EXPECT_EQ(rig.sampler.heightAt(1e9f, 1e9f), 0.0f);
    // NaN fails ordinary range comparisons and converting it to an integer is undefined, so it has
    // to be caught before it can become an index.
    EXPECT_EQ(rig.sampler.heightAt(NAN, NAN), 0.0f);
    // A sampler without samples must answer 0 rather than read from an empty list.
    EXPECT_EQ(TownHeightSampler{}.heightAt(1.0f, 1.0f), 0.0f);
}

}  // namespace
}  // namespace bkn
