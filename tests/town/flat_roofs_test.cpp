// Flat roofs and rubble read back from the tile lists: parapets, the landing
// pad, the housing and plant units with their draws, and the rubble's height,
// materials and sameness from build to build.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <tuple>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/gtc/packing.hpp>

#include "town/flat_roofs.h"
#include "town_mesh_fixture.h"

namespace bkn::flat_roof_checks {

using test::TownMeshRig;

// These values are the order of the addFacade calls in FlatRig, counted from 0. Adding or moving a
// facade there means renumbering here, or faces() will look for the wrong layer.
constexpr int32_t kSlabLayer = 0, kParapetLayer = 1, kConcreteLayer = 2, kSignsLayer = 3, kPlantLayer = 4,
                  kTilesLayer = 5, kUpperLayer = 6;

// The tests tell surfaces apart by colour and layer alone, so these colours and the scaled shades
// derived from them must stay distinct within a layer after packing to 8 bits.
const glm::vec3 kSlabColour(0.4f, 0.4f, 0.42f);
const glm::vec3 kWallColour(0.8f, 0.7f, 0.6f);
const glm::vec3 kTilesColour(0.5f, 0.2f, 0.1f);

// Eight plant colours, so that each unit shows which one it is.
std::vector<glm::vec3> plantColours() {
    std::vector<glm::vec3> colours;
    // Red runs from 0.1 to 0.8 in steps wide enough to survive packing. The eight colours match
    // the largest number of units a roof gets, so no two units share one.
    for (int i = 0; i < 8; ++i) colours.push_back({0.1f + 0.1f * float(i), 0.3f, 0.35f});
    return colours;
}

// One triangle, with its corners relative to the building's foot, and whether it came from the
// detail list or the main one.
struct Face {
    std::array<glm::vec3, 3> p;
    bool                     detail = false;
};

struct Bounds {
    // The box starts inside out, so the first corner sets both ends. For an empty list it stays
    // inside out, which is why callers check the face count before they trust the bounds.
    glm::vec3 lo{std::numeric_limits<float>::max()};
    glm::vec3 hi{-std::numeric_limits<float>::max()};
    glm::vec3 centre() const { return (lo + hi) / 2.0f; }
};

Bounds boundsOf(const std::vector<Face>& faces) {
    Bounds b;
    for (const Face& f : faces)
        for (const glm::vec3& p : f.p) {
            b.lo = glm::min(b.lo, p);
            b.hi = glm::max(b.hi, p);
        }
    return b;
}

// Sets up a building of a given size with a known set of facade layers, then reads the built
// triangles back by colour and layer. A fresh rig is made for each build, so the lists hold the
// output of a single call.
struct FlatRig : TownMeshRig {
    FlatRig(float width, float depth, float eaves) {
        addFacade("Slab");
        addFacade("Parapet");
        addFacade("Concrete");
        addFacade("Signs");
        addFacade("Plant", plantColours());
        addFacade("Tiles");
        addFacade("Upper");
        kit.Concrete = kConcreteLayer;
        kit.Signs = kSignsLayer;
        kit.Plant = kPlantLayer;
        building.width = width;
        building.depth = depth;
        building.eaves = eaves;
        place();
        builder.layered = true;
    }

    // Slab and parapet get different layers and colours so that faces() can separate them. Only
    // the three values that the tests vary are parameters.
    FlatRoof roof(float parapet, float plantShare, bool landingPad) const {
        FlatRoof r;
        r.roof = {kSlabLayer, kSlabColour};
        r.parapetFacade = kParapetLayer;
        r.wallColour = kWallColour;
        r.parapet = parapet;
        r.plantShare = plantShare;
        r.landingPad = landingPad;
        return r;
    }

    std::vector<Face> faces(glm::vec3 colour, int32_t layer) const {
        // The layer travels in the alpha byte, so layer 4 is packed as 4/255. A search must use
        // the same colour expression as the roof code, since whole packed words are compared for
        // equality.
        const uint32_t    word = packRgba8(colour.r, colour.g, colour.b, float(layer) / 255.0f);
        const glm::vec3   origin(building.x, building.base, building.z);
        std::vector<Face> out;
        const auto        scan = [&](const std::vector<uint32_t>& list, bool detail) {
            // Every three indices form a triangle, and its first vertex speaks for its colour.
            // Triangles come out in list order, main list first, and the rubble tests rely on that
            // to single out the first heap.
            for (size_t t = 0; t + 2 < list.size(); t += 3)
                if (tile.vertices[list[t]].color == word)
                    out.push_back({{positions[list[t]] - origin, positions[list[t + 1]] - origin,
                                    positions[list[t + 2]] - origin},
                                   detail});
        };
        scan(mainIndices, false);
        scan(detailIndices, true);
        return out;
    }
};

// The state after n draws.
uint32_t afterDraws(uint32_t state, int n) {
    // nextDraw advances the state it is given. Comparing a builder's final state with this one
    // shows how many draws it took, without looking at what it built.
    for (int i = 0; i < n; ++i) nextDraw(state);
    return state;
}

// ---------------------------------------------------------------------------

TEST(FlatRoof, ParapetOnlyAboveFiveCentimetres) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float parapet;
        bool  built;
    };
    // NaN compares false with everything, so it must end up on the side without a parapet. The
    // values 0.05 and 0.06 enclose the limit, and 0.05 itself still builds nothing.
    for (const Case c : {Case{0.0f, false}, Case{0.05f, false}, Case{nan, false}, Case{0.06f, true},
                         Case{1.2f, true}}) {
        SCOPED_TRACE(c.parapet);
        FlatRig  rig(12.0f, 10.0f, 6.0f);
        uint32_t state = 3;
        buildFlatRoof(rig.context, rig.roof(c.parapet, 0.0f, false), state);

        const std::vector<Face> slab = rig.faces(kSlabColour, kSlabLayer);
        ASSERT_EQ(slab.size(), 2u);
        // The cross product of two edges gives the side a triangle faces by its winding; a
        // positive y means that the slab is seen from above.
        EXPECT_GT(glm::cross(slab[0].p[1] - slab[0].p[0], slab[0].p[2] - slab[0].p[0]).y, 0.0f);
        EXPECT_NEAR(boundsOf(slab).hi.x, 6.0f, 1e-5f);

        const std::vector<Face> outer = rig.faces(kWallColour, kParapetLayer);
        const std::vector<Face> inner = rig.faces(kWallColour * 0.85f, kParapetLayer);
        const std::vector<Face> coping = rig.faces(glm::vec3(0.78f), kConcreteLayer);
        const std::vector<Face> edge = rig.faces(glm::vec3(0.72f), kConcreteLayer);
        // Four sides of two triangles each make 8. All four parts appear together or not at all.
        EXPECT_EQ(outer.size(), c.built ? 8u : 0u);
        EXPECT_EQ(inner.size(), c.built ? 8u : 0u);
        EXPECT_EQ(coping.size(), c.built ? 8u : 0u);
        EXPECT_EQ(edge.size(), c.built ? 8u : 0u);
        // Without a parapet the lists are empty, and their bounds would be the inside-out starting
        // values.
        if (!c.built) continue;
        const float top = 6.0f + c.parapet;
        EXPECT_NEAR(boundsOf(outer).hi.y, top, 1e-4f);
        EXPECT_NEAR(boundsOf(outer).hi.x, 6.0f, 1e-5f);
        // Half the width is 6 m, less the parapet's thickness of 0.25 m.
        EXPECT_NEAR(boundsOf(inner).hi.x, 5.75f, 1e-5f) << "0.25 m in";
        EXPECT_NEAR(boundsOf(inner).hi.y, top - 0.02f, 1e-4f);
        EXPECT_NEAR(boundsOf(coping).lo.y, top + 0.06f, 1e-4f);
        EXPECT_NEAR(boundsOf(coping).hi.z, 5.05f, 1e-5f) << "0.05 m proud";
        EXPECT_TRUE(std::all_of(edge.begin(), edge.end(), [](const Face& f) { return f.detail; }));
        for (const Face& f : outer) {
            const glm::vec3 n = glm::cross(f.p[1] - f.p[0], f.p[2] - f.p[0]);
            const glm::vec3 c3 = (f.p[0] + f.p[1] + f.p[2]) / 3.0f;
            // The origin is the building's middle, so a face's centre also points outwards from
            // it. A positive product with the normal means facing out; height is left out because
            // it says nothing about the side.
            EXPECT_GT(n.x * c3.x + n.z * c3.z, 0.0f) << "outer faces face out";
        }
        for (const Face& f : inner) {
            const glm::vec3 n = glm::cross(f.p[1] - f.p[0], f.p[2] - f.p[0]);
            const glm::vec3 c3 = (f.p[0] + f.p[1] + f.p[2]) / 3.0f;
            EXPECT_LT(n.x * c3.x + n.z * c3.z, 0.0f) << "inner faces face in";
        }
    }
}

TEST(FlatRoof, LandingPadOnALargeHospitalRoofLeavesNoRoomForPlant) {
    struct Case {
        float width, depth;
        bool  pad, signs;
        float side;  // 0: no pad
        int   draws;
    };
    // The pad's side is the shorter roof side less 3 m, held to 15 m: 14 gives 11, 12 gives 9, and
    // 30 would give 27 but stops at 15. A depth of 11 would leave 8 m, which is too small for a
    // pad. The eaves of 6 m keep the roof housing out of the draw counts.
    const Case cases[] = {
        {20.0f, 14.0f, true, true, 11.0f, 0},
        {20.0f, 11.0f, true, true, 0.0f, 1 + 2 * 5},  // too narrow: plant, two units
        {20.0f, 14.0f, false, true, 0.0f, 1 + 2 * 5},
        {20.0f, 14.0f, true, false, 0.0f, 1 + 2 * 5},  // no sign sheet to paint it with
        {12.0f, 12.0f, true, true, 9.0f, 0},
        {40.0f, 30.0f, true, true, 15.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.depth << " pad " << c.pad << " signs " << c.signs);
        FlatRig rig(c.width, c.depth, 6.0f);
        if (!c.signs) rig.kit.Signs = -1;
        uint32_t state = 11;
        buildFlatRoof(rig.context, rig.roof(0.0f, 1.0f, c.pad), state);
        // With a pad, not even the chance for plant is drawn, so the state comes back untouched.
        // Otherwise there is one draw for the chance and five for each of the two units.
        EXPECT_EQ(state, afterDraws(11, c.draws));

        const std::vector<Face> pad = rig.faces(glm::vec3(1.0f), kSignsLayer);
        ASSERT_EQ(pad.size(), c.side > 0.0f ? 2u : 0u);
        size_t plant = 0;
        for (const glm::vec3& colour : plantColours()) plant += rig.faces(colour, kPlantLayer).size();
        // Pad and plant exclude each other. The plant share is 1, so a roof without a pad is sure
        // to get its units.
        EXPECT_EQ(plant > 0, c.side == 0.0f);
        if (pad.empty()) continue;
        const Bounds b = boundsOf(pad);
        EXPECT_NEAR(b.hi.x - b.lo.x, c.side, 1e-4f);
        EXPECT_NEAR(b.hi.z - b.lo.z, c.side, 1e-4f);
        EXPECT_NEAR(b.centre().x, 0.0f, 1e-4f);
        // The pad lies 0.05 m above the slab at 6 m, which keeps the two surfaces from sharing a
        // plane.
        EXPECT_NEAR(b.lo.y, 6.05f, 1e-5f);
        // The sheet's cell at column 2, row 0.
        for (const uint32_t i : {rig.mainIndices[rig.mainIndices.size() - 6], rig.mainIndices.back()}) {
            // The pad is expected as the last thing in the main list, so its corners are among the
            // final six indices. The cell spans u from 2/6 to 3/6 and v from 0 to 1/3. Texture
            // coordinates are stored as half floats, so thirds are only met to about 1e-3.
            const float u = glm::unpackHalf1x16(rig.tile.vertices[i].uv[0]);
            const float v = glm::unpackHalf1x16(rig.tile.vertices[i].uv[1]);
            EXPECT_TRUE(std::fabs(u - 1.0f / 3.0f) < 1e-3f || std::fabs(u - 0.5f) < 1e-3f) << u;
            EXPECT_TRUE(std::fabs(v) < 1e-3f || std::fabs(v - 1.0f / 3.0f) < 1e-3f) << v;
        }
    }
}

TEST(FlatRoof, HousingAndPlantUnitsByRoofSize) {
    struct Case {
        float width, depth, eaves;
        bool  housing;
        int   units;  // drawn for; those near the housing are left out
    };
    const Case cases[] = {
        {20.0f, 10.0f, 8.0f, false, 1},   // 200 m2, eaves not above 9 m
        {20.0f, 10.0f, 10.0f, true, 1},
        {10.0f, 10.0f, 12.0f, false, 1},  // 100 m2: not above 150, still one unit
        {50.0f, 40.0f, 12.0f, true, 8},   // 2000 m2: 18 held to 8
        {500.0f, 500.0f, 500.0f, true, 8},
    };
    for (const Case& c : cases) {
        // Counts the seeds at which the housing pushed out at least one unit.
        int fewer = 0;
        for (uint32_t seed = 1; seed <= 40; ++seed) {
            SCOPED_TRACE(testing::Message() << c.width << " x " << c.depth << " eaves " << c.eaves << " seed " << seed);
            FlatRig  rig(c.width, c.depth, c.eaves);
            uint32_t state = seed;
            buildFlatRoof(rig.context, rig.roof(1.0f, 1.0f, false), state);
            // A unit left out beside the housing still takes its five draws. If it did not, the
            // units after it would move, and so would whatever reads this state next.
            EXPECT_EQ(state, afterDraws(seed, 1 + (c.housing ? 4 : 0) + 5 * c.units));

            const std::vector<Face> housing = rig.faces(kWallColour * 0.95f, kParapetLayer);
            // Four sides and a top of two triangles each; there is no underside.
            EXPECT_EQ(housing.size(), c.housing ? 10u : 0u);
            const Bounds h = boundsOf(housing);
            if (c.housing) {
                EXPECT_NEAR(h.lo.y, c.eaves, 1e-4f);
                EXPECT_NEAR(h.hi.y, c.eaves + 2.7f, 1e-4f);
            }

            // Where each unit drew to stand: the chance, the housing's four, then five a unit.
            int             built = 0;
            const float     W = c.width / 2.0f, D = c.depth / 2.0f;
            // Without housing the centre is put so far away that no unit can count as near it, and
            // the checks below need no second form.
            const glm::vec3 centre = c.housing ? h.centre() : glm::vec3(1e9f);
            // A second copy of the stream, moved past the chance and the housing's draws, replays
            // the units' draws beside the builder's result.
            uint32_t        replica = afterDraws(seed, 1 + (c.housing ? 4 : 0));
            const std::vector<glm::vec3> colours = plantColours();
            for (size_t i = 0; i < colours.size(); ++i) {
                const std::vector<Face> unit = rig.faces(colours[i], kPlantLayer);
                if (int(i) < c.units) {
                    // Half sizes: a unit is 1.0 to 2.4 m wide and 0.8 to 1.5 m deep. Each draw has
                    // its own statement, because the order of the draws decides which number goes
                    // where.
                    const float hx = (1.0f + 1.4f * nextDraw(replica)) / 2.0f;
                    const float hz = (0.8f + 0.7f * nextDraw(replica)) / 2.0f;
                    // The third draw has no bearing on where the unit stands, but it has to be
                    // taken so that x and z get the fourth and fifth.
                    nextDraw(replica);
                    // Spreads the draw over the places that keep the whole unit 0.9 m from the
                    // roof's edge. With W = 10 and hx = 0.5, x runs from -8.6 to 8.6, and a draw
                    // of 0.5 gives 0.
                    const float x = 0.9f - W + hx + (2.0f * (W - 0.9f - hx)) * nextDraw(replica);
                    const float z = 0.9f - D + hz + (2.0f * (D - 0.9f - hz)) * nextDraw(replica);
                    // Both distances must be short for a unit to be dropped. One that is close in
                    // x but 3 m or more away in z stays.
                    const bool  byHousing = std::fabs(x - centre.x) < 2.6f && std::fabs(z - centre.z) < 3.0f;
                    EXPECT_EQ(unit.empty(), byHousing) << "unit " << i;
                    if (!unit.empty()) {
                        EXPECT_NEAR(boundsOf(unit).centre().x, x, 1e-3f);
                        EXPECT_NEAR(boundsOf(unit).centre().z, z, 1e-3f);
                    }
                }
                // Colours from c.units upwards should have no faces. If one does, it gets past
                // this line and the index check below reports it.
                if (unit.empty()) continue;
                ++built;
                EXPECT_LT(int(i), c.units);
                EXPECT_EQ(unit.size(), 10u) << "four sides and a top";
                EXPECT_TRUE(std::all_of(unit.begin(), unit.end(), [](const Face& f) { return f.detail; }));
                const Bounds b = boundsOf(unit);
                EXPECT_NEAR(b.lo.y, c.eaves, 1e-4f);
                EXPECT_GE(b.lo.x, -W + 0.9f - 1e-4f);
                EXPECT_LE(b.hi.x, W - 0.9f + 1e-4f);
                EXPECT_GE(b.lo.z, -D + 0.9f - 1e-4f);
                EXPECT_LE(b.hi.z, D - 0.9f + 1e-4f);
                EXPECT_FALSE(std::fabs(b.centre().x - centre.x) < 2.6f && std::fabs(b.centre().z - centre.z) < 3.0f)
                    << "clear of the housing";
            }
            EXPECT_LE(built, c.units);
            if (!c.housing) {
                EXPECT_EQ(built, c.units);
            }
            if (built < c.units) ++fewer;
        }
        // Of the cases, only the 50 x 40 m roof qualifies. On the 500 m roof a unit meets the
        // housing so rarely that 40 seeds need not show it.
        if (c.units == 8 && c.width < 100.0f) {
            EXPECT_GT(fewer, 0) << "some units fall by the housing";
        }
    }
}

TEST(FlatRoof, NoPlantUnlessDrawnAndRoomy) {
    struct Case {
        float width, depth, share;
    };
    // A side of 5.8 m is too narrow for plant in either direction, and a share of NaN must act
    // like a share of 0.
    for (const Case c : {Case{20.0f, 10.0f, 0.0f}, Case{5.8f, 20.0f, 1.0f}, Case{20.0f, 5.8f, 1.0f},
                         Case{20.0f, 10.0f, std::numeric_limits<float>::quiet_NaN()}}) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.depth << " share " << c.share);
        FlatRig  rig(c.width, c.depth, 12.0f);
        uint32_t state = 5;
        buildFlatRoof(rig.context, rig.roof(1.0f, c.share, false), state);
        // The 20 x 10 m roof with eaves of 12 m is large and high enough for housing, so a single
        // draw also shows that the housing hangs on the same chance as the units.
        EXPECT_EQ(state, afterDraws(5, 1)) << "the chance is drawn all the same";
        // The 1 m parapet leaves 8 triangles of coping edge in the detail list, and units would
        // add to them.
        EXPECT_TRUE(rig.detailIndices.size() == 8u * 3u) << "only the coping edges";
    }
}

// ---------------------------------------------------------------------------

struct RubbleLook {
    int32_t flatRoof, roofFacade;
    int32_t dust;                 // the layer of the base and the dust heaps
    // The two counts add up to the seven heaps of each rubble pile.
    size_t  tileHeaps, dustHeaps;
};

TEST(Rubble, DebrisHeightFollowsTheEavesWithinItsBounds) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float eaves, height;
    };
    // Eaves of 10 m give 1.2 m of debris. Eaves of 3 m rest on the lower bound of 0.6, eaves of 30
    // m and more on the upper bound of 2.2, and NaN falls to the lower one.
    for (const Case c : {Case{3.0f, 0.6f}, Case{10.0f, 1.2f}, Case{30.0f, 2.2f}, Case{500.0f, 2.2f},
                         Case{nan, 0.6f}}) {
        SCOPED_TRACE(c.eaves);
        FlatRig rig(12.0f, 10.0f, c.eaves);
        buildRubble(rig.context, 0xABCDu, {kUpperLayer, -1}, kTilesLayer, kWallColour, kTilesColour);
        const Bounds base = boundsOf(rig.faces({0.78f, 0.72f, 0.64f}, kUpperLayer));
        // The base is a low slab at 0.3 of the debris height, 0.36 m for eaves of 10 m, and
        // reaches 5% beyond the walls on each side.
        EXPECT_NEAR(base.hi.y, 0.3f * c.height, 1e-5f);
        EXPECT_NEAR(base.hi.x, 1.05f * 6.0f, 1e-5f);
        EXPECT_NEAR(base.lo.z, -1.05f * 5.0f, 1e-5f);
        // Heaps reach at most 1.05 Q, stubs 2.6 Q; nothing leaves the base's footprint.
        const Bounds heaps = boundsOf(rig.faces(kTilesColour * 0.5f, kTilesLayer));
        EXPECT_LE(heaps.hi.y, 1.05f * c.height + 1e-5f);
        const Bounds stubs = boundsOf(rig.faces(kWallColour * 0.5f, kUpperLayer));
        // At least one wall stub has to stand as high as the debris height, or the heap would show
        // no trace of the walls.
        EXPECT_GE(stubs.hi.y, c.height - 1e-5f);
        EXPECT_LE(stubs.hi.y, 2.6f * c.height + 1e-5f);
        for (const glm::vec3& p : rig.positions) {
            // These are world positions, unlike those from faces(), so the building's place at 64,
            // 64 is taken off. The limits are 1.05 times the half sizes 6 and 5.
            EXPECT_LE(std::fabs(p.x - 64.0f), 6.3f + 1e-4f);
            EXPECT_LE(std::fabs(p.z - 64.0f), 5.25f + 1e-4f);
            EXPECT_GE(p.y, 0.0f);
        }
        EXPECT_TRUE(rig.detailIndices.empty());
    }
}

TEST(Rubble, HeapMaterialsFollowTheFacadesThereAre) {
    // The dust is 0.6 of the average of the wall colour and the base colour, whose halves are the
    // 0.39, 0.36 and 0.32 here. Red comes to 0.6 x (0.4 + 0.39) = 0.474.
    const glm::vec3 dust = 0.6f * (kWallColour * 0.5f + glm::vec3(0.39f, 0.36f, 0.32f));
    // With heaps numbered from 0 to 6, the even ones are four and the odd ones three. Without a
    // roof facade the four turn to dust as well, making seven.
    const RubbleLook looks[] = {
        {kSlabLayer, kTilesLayer, kSlabLayer, 4, 3},  // even heaps in the roof's tiles
        {kSlabLayer, -1, kSlabLayer, 0, 7},
        {-1, kTilesLayer, kUpperLayer, 4, 3},          // no flat-roof facade: the upper facade
    };
    for (const RubbleLook& look : looks) {
        SCOPED_TRACE(testing::Message() << look.flatRoof << " " << look.roofFacade);
        FlatRig rig(12.0f, 10.0f, 9.0f);
        rig.settings.flatRoof = look.flatRoof;
        buildRubble(rig.context, 77u, {kUpperLayer, -1}, look.roofFacade, kWallColour, kTilesColour);
        EXPECT_EQ(rig.faces({0.78f, 0.72f, 0.64f}, look.dust).size(), 10u);
        EXPECT_EQ(rig.faces(kTilesColour * 0.5f, look.roofFacade).size(), 10u * look.tileHeaps);
        EXPECT_EQ(rig.faces(dust, look.dust).size(), 10u * look.dustHeaps);
        EXPECT_EQ(rig.faces(kWallColour * 0.5f, kUpperLayer).size(), 3u * 10u) << "three wall stubs";
    }
}

TEST(Rubble, FirstHeapStandsWhereTheHashsStreamPutsIt) {
    // The odd word whose stream seed comes out 0, which must start from 1 instead.
    uint32_t inverse = 0x9E3779B1u;
    // Newton's step for an inverse modulo 2^32 doubles the number of correct low bits. An odd
    // number is its own inverse in the lowest 3 bits, so the steps give 6, 12, 24 and then all 32;
    // the fifth changes nothing.
    for (int i = 0; i < 5; ++i) inverse *= 2u - 0x9E3779B1u * inverse;
    // The two multipliers 0x9E3779B1 and 0x61C8864F add up to 2^32, so subtracting a multiple of
    // one equals adding the same multiple of the other. Solving for a sum of 0 gives this word. It
    // is a product of odd numbers and so odd itself, which means that setting the lowest bit below
    // leaves it alone.
    const uint32_t zeroSeed = (0u - 0x9E3779B9u) * inverse;
    ASSERT_EQ(0x9E3779B9u - zeroSeed * 0x61C8864Fu, 0u);

    for (const uint32_t hash : {0x1234u, 0u, zeroSeed}) {
        SCOPED_TRACE(hash);
        FlatRig rig(12.0f, 10.0f, 10.0f);
        buildRubble(rig.context, hash, {kUpperLayer, -1}, kTilesLayer, kWallColour, kTilesColour);

        // Setting the lowest bit makes hash 0 act as 1. The unsigned arithmetic wraps on purpose:
        // 0 leads to 0x9E3779B9 - 0x61C8864F = 0x3C6EF36A.
        uint32_t stream = 0x9E3779B9u - (hash | 1u) * 0x61C8864Fu;
        if (stream == 0) stream = 1;
        // Declarators in one declaration are evaluated from left to right, so r1 to r5 are the
        // first five draws in order.
        const float r1 = nextDraw(stream), r2 = nextDraw(stream), r3 = nextDraw(stream), r4 = nextDraw(stream),
                    r5 = nextDraw(stream);
        // The heap's middle stays within half of each half size, here 3 m in x and 2.5 m in z.
        const float x = (2.0f * r1 - 1.0f) * 3.0f, z = (2.0f * r2 - 1.0f) * 2.5f;
        // Distance from the centre in units of the half sizes, at most about 0.71. It lowers the
        // heap by half its value, so heaps get flatter towards the walls.
        const float d = std::sqrt((x / 6.0f) * (x / 6.0f) + (z / 5.0f) * (z / 5.0f));

        const std::vector<Face> heaps = rig.faces(kTilesColour * 0.5f, kTilesLayer);
        ASSERT_EQ(heaps.size(), 40u);
        // Forty triangles are four tiled heaps of ten, and faces() keeps the build order, so the
        // first ten belong to the first heap.
        const Bounds first = boundsOf({heaps.begin(), heaps.begin() + 10});
        EXPECT_NEAR(first.centre().x, x, 1e-4f);
        EXPECT_NEAR(first.centre().z, z, 1e-4f);
        EXPECT_NEAR(first.hi.x - first.lo.x, 2.0f * (0.3f + 0.35f * r3) * 6.0f, 1e-4f);
        EXPECT_NEAR(first.hi.z - first.lo.z, 2.0f * (0.3f + 0.35f * r4) * 5.0f, 1e-4f);
        // The last factor is the debris height for eaves of 10 m. A heap at the very centre with
        // r5 = 0 would be 0.45 x 1.2 = 0.54 m high.
        EXPECT_NEAR(first.hi.y, (1.0f - d / 2.0f) * (0.45f + 0.6f * r5) * 1.2f, 1e-4f);
    }
}

TEST(Rubble, AFallenBuildingLooksTheSameAtEveryRebuild) {
    // Each call uses a new rig, so two results can agree only through the hash and the fixed
    // inputs, not through anything left over from an earlier build.
    const auto build = [](uint32_t hash) {
        FlatRig rig(12.0f, 10.0f, 9.0f);
        buildRubble(rig.context, hash, {kUpperLayer, -1}, kTilesLayer, kWallColour, kTilesColour);
        return std::make_tuple(rig.tile.vertices, rig.positions, rig.mainIndices);
    };
    const auto first = build(0x1234u);
    const auto again = build(0x1234u);
    const auto& [vertices, positions, indices] = first;
    // This has to stop the test on failure: the byte comparison below takes its length from the
    // first list and would read past the end of a shorter second one.
    ASSERT_EQ(std::get<0>(again).size(), vertices.size());
    EXPECT_EQ(std::memcmp(std::get<0>(again).data(), vertices.data(), vertices.size() * sizeof(TownVertex)), 0);
    EXPECT_EQ(std::get<1>(again), positions);
    EXPECT_EQ(std::get<2>(again), indices);
    EXPECT_NE(std::get<1>(build(0x2234u)), positions) << "another building, another heap";
}

}  // namespace bkn::flat_roof_checks
