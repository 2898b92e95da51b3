// The church body read back from the tile lists: nave and tower sizes, which
// end the tower stands at, the belfry's texture band, the spire's two draws,
// and faces that all look out of the church.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/gtc/packing.hpp>

#include "town/church_body.h"
#include "town_mesh_fixture.h"

namespace bkn::church_body_checks {

using test::TownMeshRig;

// Builds churches of various sizes into a test mesh, then picks parts out again by facade layer
// and colour and measures them. The expected sizes are worked out here a second time from width,
// depth and eaves, so a change to the church's proportions has to be made in these formulas as
// well. The random state goes in by reference, which lets a test check both the shape and how far
// the state has moved on.
constexpr int32_t kChurchLayer = 0, kPlainLayer = 1, kRoofLayer = 2, kConcreteLayer = 3;

// Colour and layer together are the key that finds a part in the mesh, so these must stay distinct
// from one another. Copper must equal the colour the builder gives a copper spire, or the spire
// lookups find nothing.
const glm::vec3 kWallColour(0.9f, 0.85f, 0.75f);
const glm::vec3 kRoofColour(0.3f, 0.3f, 0.35f);
const glm::vec3 kCopper(0.45f, 0.62f, 0.55f);

using Face = test::MeshFace;
using test::boundsOf;
using Bounds = test::FaceBounds;

// The facades must be added in the order of the layer constants above, since those constants index
// the facade list.
struct ChurchRig : TownMeshRig {
    ChurchRig(float width, float depth, float eaves, float copper) {
        addFacade("Church");
        addFacade("ChurchPlain");
        addFacade("Roof");
        addFacade("Concrete");
        settings.facades[kChurchLayer].plain = kPlainLayer;
        kit.Church = kChurchLayer;
        kit.Concrete = kConcreteLayer;
        kit.CopperSpires = copper;
        building.width = width;
        building.depth = depth;
        building.eaves = eaves;
        place();
        builder.layered = true;
    }

    void build(uint32_t& state) { buildChurch(context, state, kRoofLayer, kRoofColour, kWallColour); }

};

// ---------------------------------------------------------------------------

TEST(ChurchBody, NaveAndTowerFollowTheBuildingsShape) {
    struct Case {
        float     width, depth, eaves;
        float     tower;        // side T
        float     walls;        // nave walls' height
        glm::vec2 towerCentre;  // x z
    };
    // Walls are the eaves raised to at least 6 m. The tower centre lies half a tower side in from
    // the end of the longer axis: 30 / 2 - 7 / 2 = 11.5. A square plan counts as W >= D, so its
    // tower stands at +x.
    const Case cases[] = {
        {10.0f, 30.0f, 4.0f, 7.0f, 6.0f, {0.0f, 11.5f}},   // 2h = 10 held to 7; W < D: at +z
        {30.0f, 10.0f, 4.0f, 7.0f, 6.0f, {11.5f, 0.0f}},   // W >= D: at +x
        {3.0f, 20.0f, 8.0f, 3.5f, 8.0f, {0.0f, 8.25f}},    // h = 1.5: 3 held to 3.5
        {20.0f, 3.0f, 8.0f, 3.5f, 8.0f, {8.25f, 0.0f}},
        {12.0f, 12.0f, 7.0f, 7.0f, 7.0f, {2.5f, 0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.depth << " eaves " << c.eaves);
        ChurchRig rig(c.width, c.depth, c.eaves, 1.0f);  // copper: the spire stands apart from the nave roof
        uint32_t  state = 21;
        rig.build(state);
        EXPECT_TRUE(rig.detailIndices.empty());
        EXPECT_FALSE(rig.builder.detail);

        // For the 10 x 30 case h is 5, the ridge 6 + 1.15 * 5 = 11.75 and the tower top 0.9 * 7 +
        // 11.75 = 18.05.
        const float h = std::min(c.width, c.depth) / 2.0f;
        const float ridge = c.walls + 1.15f * h;
        const float top = 0.9f * c.tower + ridge;

        const Bounds roof = boundsOf(rig.faces(kRoofColour, kRoofLayer));
        EXPECT_NEAR(roof.hi.y, ridge, 1e-4f);
        // The roof falls 1.15 m per metre, so 0.3 m of overhang drops it 0.3 * 1.15 = 0.345 m
        // below the wall tops.
        EXPECT_NEAR(roof.lo.y, c.walls - 0.345f, 1e-4f) << "the slope runs on 0.3 m past the walls";

        // The nave's long walls: the church facade from the ground up.
        std::vector<Face> naveWalls;
        // Nave walls and belfry share colour and layer; only the lowest corner tells them apart,
        // exactly 0 for the walls and above it for the belfry. Two walls of two triangles give the
        // four faces.
        for (const Face& f : rig.faces(kWallColour, kChurchLayer))
            if (std::min({f.p[0].y, f.p[1].y, f.p[2].y}) == 0.0f) naveWalls.push_back(f);
        ASSERT_EQ(naveWalls.size(), 4u);
        EXPECT_NEAR(boundsOf(naveWalls).hi.y, c.walls, 1e-5f);
        EXPECT_GE(boundsOf(naveWalls).hi.y, 6.0f);

        // The cornice is found by its darkened wall colour. It juts out 0.15 m on each side of the
        // tower, hence side + 0.3, and its middle gives the tower's centre.
        const Bounds cornice = boundsOf(rig.faces(kWallColour * 0.85f, kPlainLayer));
        EXPECT_NEAR(cornice.hi.x - cornice.lo.x, c.tower + 0.3f, 1e-4f);
        EXPECT_NEAR(cornice.hi.z - cornice.lo.z, c.tower + 0.3f, 1e-4f);
        EXPECT_NEAR((cornice.lo.x + cornice.hi.x) / 2.0f, c.towerCentre.x, 1e-4f);
        EXPECT_NEAR((cornice.lo.z + cornice.hi.z) / 2.0f, c.towerCentre.y, 1e-4f);
        EXPECT_NEAR(cornice.hi.y, top, 1e-4f);
        EXPECT_NEAR(cornice.lo.y, top - 0.3f, 1e-4f);

        // The belfry: the top 4 m of the tower, showing the texture's upper storey.
        std::vector<Face> belfry;
        for (const Face& f : rig.faces(kWallColour, kChurchLayer))
            if (std::min({f.p[0].y, f.p[1].y, f.p[2].y}) > 0.0f) belfry.push_back(f);
        ASSERT_EQ(belfry.size(), 8u);
        EXPECT_NEAR(boundsOf(belfry).lo.y, top - 4.0f, 1e-4f);
        EXPECT_NEAR(boundsOf(belfry).hi.y, top, 1e-4f);
        for (const Face& f : belfry)
            for (size_t k = 0; k < 3; ++k) {
                const float v = glm::unpackHalf1x16(rig.tile.vertices[f.index[k]].uv[1]);
                // Belfry corners lie only at the band's top or bottom, so its mid-height, 2 m
                // below the top, sorts them. The tolerance leaves room for half-float rounding.
                EXPECT_NEAR(v, f.p[k].y > top - 2.0f ? 0.18333f : 0.85f, 1e-3f);
            }
    }
}

TEST(ChurchBody, EveryFaceLooksOutOfTheChurch) {
    for (const glm::vec2 size : {glm::vec2(10.0f, 30.0f), glm::vec2(30.0f, 10.0f), glm::vec2(3.0f, 20.0f)}) {
        SCOPED_TRACE(testing::Message() << size.x << " x " << size.y);
        ChurchRig rig(size.x, size.y, 5.0f, 1.0f);
        uint32_t  state = 21;
        rig.build(state);

        // The solid church in its own frame: the nave under its roof, and the tower.
        const float W = size.x / 2.0f, D = size.y / 2.0f;
        const float g = std::max(W, D), h = std::min(W, D);
        const float H = 6.0f, T = std::clamp(2.0f * h, 3.5f, 7.0f);
        // The tower starts at a on the long axis. When W < D that axis is -z, so a = -g puts the
        // tower at the +z end: for 10 x 30 it covers z from 8 to 15.
        const float a = W >= D ? g - T : -g;
        const float J = 0.9f * T + H + 1.15f * h;
        const auto  inside = [&](const glm::vec3& p) {
            const float along = W >= D ? p.x : -p.z, across = W >= D ? p.z : p.x;
            const bool  nave = std::fabs(along) < g && std::fabs(across) < h && p.y > 0.0f &&
                              p.y < H + 1.15f * (h - std::fabs(across));
            const bool tower = along > a && along < a + T && std::fabs(across) < T / 2.0f && p.y > 0.0f && p.y < J;
            return nave || tower;
        };
        const std::vector<Face> all = rig.faces();
        ASSERT_FALSE(all.empty());
        for (const Face& f : all) {
            const glm::vec3 n = f.normal(), c = f.centre();
            // Probes 2 cm to either side of the face. Only a front inside the solid with a back
            // outside it fails; faces buried in the tower or hanging outside, such as the eaves,
            // pass.
            EXPECT_FALSE(inside(c + 0.02f * n) && !inside(c - 0.02f * n))
                << "a face looking in at " << c.x << " " << c.y << " " << c.z;
        }
        // The spire rises above the solid modelled by inside(), so it needs its own check: normals
        // must point up and away from the tower's axis.
        for (const Face& f : rig.faces(kCopper, kRoofLayer)) {
            const glm::vec3 n = f.normal(), c = f.centre();
            const float     along = W >= D ? c.x : -c.z, across = W >= D ? c.z : c.x;
            const glm::vec2 out(along - (a + T / 2.0f), across);
            const float     nAlong = W >= D ? n.x : -n.z, nAcross = W >= D ? n.z : n.x;
            EXPECT_GT(n.y, 0.0f);
            EXPECT_GT(nAlong * out.x + nAcross * out.y, 0.0f) << "the spire faces out";
        }
    }
}

TEST(ChurchBody, SpireTakesBothDrawsWhateverTheCopperShare) {
    for (const float share : {0.0f, 0.5f, 1.0f})
        for (const uint32_t seed : {1u, 5u, 99u, 1000u, 0xDEADBEEFu, 31337u}) {
            SCOPED_TRACE(testing::Message() << "share " << share << " seed " << seed);
            ChurchRig rig(10.0f, 30.0f, 4.0f, share);
            uint32_t  state = seed;
            rig.build(state);

            // Repeats the draws in the builder's order, height first and then copper. Equal states
            // afterwards show that both are taken even at shares 0 and 1, where the copper result
            // is already settled.
            uint32_t    replica = seed;
            const float tall = nextDraw(replica);
            const float copper = nextDraw(replica);
            EXPECT_EQ(state, replica) << "two draws, no more";

            const float             J = 0.9f * 7.0f + 11.75f;
            const glm::vec3         colour = copper < share ? kCopper : kRoofColour;
            const std::vector<Face> spire = rig.faces(colour, kRoofLayer);
            ASSERT_FALSE(spire.empty());
            // With J at 18.05, a tall spire ends at 33.45 and a low one at 19.8. Both clear the
            // 11.75 ridge, so the highest point is the spire's even when it shares the nave roof's
            // colour.
            EXPECT_NEAR(boundsOf(spire).hi.y, tall < 0.6f ? J + 2.2f * 7.0f : J + 0.25f * 7.0f, 1e-4f);
            if (copper < share) {
                // Counted for copper only, because otherwise the list also holds the nave roof's
                // faces.
                EXPECT_EQ(spire.size(), 4u);
            }
        }
}

TEST(ChurchBody, AnyHeldSizeEnds) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const glm::vec3 size : {glm::vec3(500.0f, 500.0f, 500.0f), glm::vec3(2.0f, 2.0f, 1.0f),
                                 glm::vec3(10.0f, 30.0f, nan)}) {
        SCOPED_TRACE(testing::Message() << size.x << " " << size.y << " " << size.z);
        ChurchRig rig(size.x, size.y, size.z, 0.4f);
        uint32_t  state = 8;
        rig.build(state);
        // Without a triangle the loop below would pass with nothing checked.
        EXPECT_GT(rig.triangles(), 0u);
        for (const glm::vec3& p : rig.positions) EXPECT_TRUE(std::isfinite(p.y)) << "a NaN eaves stands at 6 m";
    }
}

}  // namespace bkn::church_body_checks
