// Building fronts: plinth skirts, fascia, doors with steps, porches and
// canopies, bay windows, balconies and the civic signs and tower, read back
// from the packed vertices the fronts write.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include <glm/gtc/packing.hpp>

#include "town/building_fronts.h"
#include "town/town_building.h"
#include "town_mesh_fixture.h"

namespace bkn {
namespace {

using test::TownMeshRig;

// One written vertex in the building's frame (the rig's buildings stand unturned).
struct FrontsVertex {
    // Metres from the building's own base point: x runs along the front, y up, and z is positive
    // towards the front. With the rig's default size the front wall stands at z = 4 and the back
    // wall at z = -4, which most position checks below rely on.
    glm::vec3 local;
    glm::vec3 normal;
    int32_t   layer = -1;  // -1: plain colour
    uint8_t   red = 0;
    glm::vec2 uv;
    // True when the rig's detail index list refers to this vertex, so tests can tell detail
    // geometry from the rest even where both share one material.
    bool      detail = false;
};

// Rounds a colour level the way the tests expect it in the vertex, so that reds can be compared as
// exact bytes: 0.62 gives 158.1 and so 158.
uint8_t frontsByte(float v) { return uint8_t(std::lround(v * 255.0f)); }

// Decodes each packed vertex of the rig's tile back into floats. The rig keeps world positions in
// a parallel array, so index i must mean the same vertex in both arrays and in the detail indices.
std::vector<FrontsVertex> frontsVertices(const TownMeshRig& rig) {
    std::vector<bool> inDetail(rig.tile.vertices.size(), false);
    for (const uint32_t i : rig.detailIndices) inDetail[i] = true;
    std::vector<FrontsVertex> out;
    for (size_t i = 0; i < rig.tile.vertices.size(); ++i) {
        const TownVertex& v = rig.tile.vertices[i];
        FrontsVertex      f;
        f.local = rig.positions[i] - glm::vec3(rig.building.x, rig.building.base, rig.building.z);
        const auto field = [&](int shift) {
            // Each normal component is a signed 10-bit field. Values from 512 up stand for
            // negatives: 513 becomes 513 - 1024 = -511, which divides to -1.0, while 511 gives
            // 1.0.
            int32_t raw = int32_t((v.normal >> shift) & 0x3FFu);
            if (raw >= 512) raw -= 1024;
            return float(raw) / 511.0f;
        };
        f.normal = {field(0), field(10), field(20)};
        const uint32_t alpha = v.color >> 24;
        // The top byte of the colour doubles as the material: 255 marks plain colour, and other
        // values are the texture layer, which the tests compare with the facade indices from the
        // setup.
        f.layer = alpha == 255 ? -1 : int32_t(alpha);
        f.red = uint8_t(v.color & 0xFFu);
        f.uv = {glm::unpackHalf1x16(v.uv[0]), glm::unpackHalf1x16(v.uv[1])};
        f.detail = inDetail[i];
        out.push_back(f);
    }
    return out;
}

// The vertices of one material (layer and grey or red level).
std::vector<FrontsVertex> frontsOf(const std::vector<FrontsVertex>& all, int32_t layer, float red) {
    std::vector<FrontsVertex> out;
    for (const FrontsVertex& v : all)
        if (v.layer == layer && v.red == frontsByte(red)) out.push_back(v);
    return out;
}

// The distinct heights (to the centimetre) of the upward faces among vertices.
std::set<int32_t> frontsTopHeights(const std::vector<FrontsVertex>& vs, float above) {
    // Whole centimetres in a set make the heights comparable with == and fold the four corners of
    // a face, and faces at the same level, into one entry. Heights are measured from the level
    // passed in, so -0.5 as that level turns a face at y = 0 into 50.
    std::set<int32_t> out;
    for (const FrontsVertex& v : vs)
        if (v.normal.y > 0.99f) out.insert(int32_t(std::lround((v.local.y - above) * 100.0f)));
    return out;
}

struct FrontsBox {
    // The box starts inside out, so the first vertex sets both corners. With no vertices it stays
    // that way, and a bounds check on an empty selection then fails instead of passing by chance.
    glm::vec3 lo{1e30f}, hi{-1e30f};
};
FrontsBox frontsBounds(const std::vector<FrontsVertex>& vs) {
    FrontsBox b;
    for (const FrontsVertex& v : vs) {
        b.lo = glm::min(b.lo, v.local);
        b.hi = glm::max(b.hi, v.local);
    }
    return b;
}

// A house on a garden plot in brick (with a plain companion), a kit with trim,
// concrete and a sign sheet, and the facades a test may hand its ground floor.
struct FrontsSetup {
    TownMeshRig rig;
    int32_t     trim = -1, concrete = -1, signs = -1, brick = -1, brickPlain = -1, shop = -1, roofTiles = -1;

    FrontsSetup() {
        rig.builder.layered = true;
        trim = rig.addFacade("trim");
        concrete = rig.addFacade("concrete");
        signs = rig.addFacade("signs");
        // The plain companion is added before the brick because its index is stored in the brick's
        // settings just below. Balconies and the fire station tower are read back in this layer,
        // which keeps them apart from brick walls and bays.
        brickPlain = rig.addFacade("brick plain", {glm::vec3(0.6f, 0.3f, 0.2f)});
        brick = rig.addFacade("brick", {glm::vec3(0.6f, 0.3f, 0.2f)});
        rig.settings.facades[size_t(brick)].plain = brickPlain;
        shop = rig.addFacade("shop", {glm::vec3(0.2f, 0.3f, 0.4f)});
        roofTiles = rig.addFacade("tiles", {glm::vec3(0.5f, 0.2f, 0.1f)});
        rig.kit.Trim = trim;
        rig.kit.Concrete = concrete;
        rig.kit.Signs = signs;
        rig.plot.lot = LotGarden;
        // The second entry of the pair is the ground floor's facade; -1 leaves it without one.
        // Tests that need doors or a fascia put the shop facade there.
        rig.plot.facades = {{brick, -1}};
        rig.plot.roofFacades = {roofTiles};
    }

    // The parts the generator hands the fronts, for the building as it stands now.
    BuildingParts parts(CivicKind kind) {
        // Placing waits until here because tests alter the building, plot and ground after
        // construction. The order below matters too: the hash reads the placed building, and the
        // context needs its storey scale before it is handed on for the look.
        rig.place();
        BuildingParts p;
        p.hash = townBuildingHash(rig.building);
        p.kind = kind;
        p.storeys = storeyPlan(rig.building.eaves);
        rig.context.L = p.storeys.scale;
        p.look = buildingLook(rig.context, p.hash, kind);
        return p;
    }

    // Builds the fronts; returns how many draws they took from a fresh state.
    int32_t build(CivicKind kind, BuildingParts* out = nullptr) {
        // The draw count is found by replaying the random sequence: a second state starts from the
        // same seed and is stepped until it equals the state the fronts left behind. No step means
        // no draw; if 63 steps do not reach it, the result is -1, which no test expects.
        BuildingParts  p = parts(kind);
        const uint32_t start = 12345u;
        uint32_t       state = start;
        buildFronts(rig.context, p, state);
        // Copied only after the fronts are built, because the door positions that the tests read
        // are filled in by that call and not by parts().
        if (out) *out = p;
        uint32_t reference = start;
        for (int32_t n = 0; n < 64; ++n) {
            if (reference == state) return n;
            nextDraw(reference);
        }
        return -1;
    }
};

// ---------------------------------------------------------------------------

TEST(BuildingFronts, PlinthSkirtsStandOnFlatGroundAndLeaveAHumpedWall) {
    {
        FrontsSetup s;
        s.build(kCivicOrdinary);
        const std::vector<FrontsVertex> all = frontsVertices(s.rig);
        std::vector<FrontsVertex>       skirts;
        // Skirts and the ledges on top of them share one material, so the detail flag is what
        // separates them. Sixteen vertices make four quads, one for each wall.
        for (const FrontsVertex& v : frontsOf(all, s.concrete, 0.62f))
            if (!v.detail) skirts.push_back(v);
        ASSERT_EQ(skirts.size(), 16u) << "four skirts";
        const FrontsBox b = frontsBounds(skirts);
        EXPECT_NEAR(b.hi.y, 0.45f, 1e-5f);
        EXPECT_NEAR(b.lo.y, 0.0f, 1e-5f);
        // 0.05 m outside the walls (W 5, D 4) and 0.05 m past each corner.
        EXPECT_NEAR(b.lo.x, -5.05f, 1e-5f);
        EXPECT_NEAR(b.hi.x, 5.05f, 1e-5f);
        EXPECT_NEAR(b.lo.z, -4.05f, 1e-5f);
        EXPECT_NEAR(b.hi.z, 4.05f, 1e-5f);
        size_t ledges = 0;
        for (const FrontsVertex& v : frontsOf(all, s.concrete, 0.62f))
            if (v.detail) {
                ++ledges;
                EXPECT_NEAR(v.local.y, 0.45f, 1e-5f);
                EXPECT_GT(v.normal.y, 0.99f);
            }
        EXPECT_EQ(ledges, 16u);
    }
    {
        // A 3 m hump under the middle of the back wall: P = 3.45 > G - 0.3.
        FrontsSetup s;
        // Row 30, column 32 of a ground grid 65 samples wide. The skirt top would be the 3 m hump
        // plus 0.45 m, too high for the ground storey, so that wall is left bare and three skirts
        // of four vertices remain.
        s.rig.heights[30u * 65u + 32u] = 3.0f;
        s.build(kCivicOrdinary);
        std::vector<FrontsVertex> skirts;
        for (const FrontsVertex& v : frontsOf(frontsVertices(s.rig), s.concrete, 0.62f))
            if (!v.detail) skirts.push_back(v);
        EXPECT_EQ(skirts.size(), 12u);
        for (const FrontsVertex& v : skirts)
            EXPECT_TRUE(std::fabs(v.local.x) > 5.0f || v.local.z > 0.0f) << "no skirt along the back wall";
    }
    {
        // Only front-furnished buildings get skirts.
        FrontsSetup s;
        s.rig.plot.lot = LotNone;
        s.build(kCivicOrdinary);
        EXPECT_TRUE(frontsOf(frontsVertices(s.rig), s.concrete, 0.62f).empty());
    }
}

TEST(BuildingFronts, EntranceStepsBridgeADropOfAFifthToOneAndAThirdMetres) {
    struct Case {
        float              drop;  // ground this far below the base
        std::set<int32_t> tops;  // step tops above the ground, cm
    };
    // Steps descend 18 cm at a time from the base level for as long as a top is still above the
    // ground: a 0.5 m drop gives 50, 32 and 14, and the next would be at -4. The first and last
    // cases lie just outside the range that gets steps at all.
    const Case cases[] = {
        {0.1f, {}},
        {0.5f, {50, 32, 14}},
        {1.2f, {120, 102, 84, 66, 48, 30, 12}},
        {1.4f, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.drop);
        FrontsSetup s;
        // The whole ground is lowered instead of the building raised, so the base stays at y = 0
        // in local terms and the ground is at -drop. That is why the tops are measured from -drop.
        std::fill(s.rig.heights.begin(), s.rig.heights.end(), -c.drop);
        BuildingParts parts;
        s.build(kCivicOrdinary, &parts);
        ASSERT_EQ(parts.doors, std::vector<float>{0.0f}) << "a garden house without door facade gets one door";
        const std::vector<FrontsVertex> steps = frontsOf(frontsVertices(s.rig), s.concrete, 0.7f);
        EXPECT_EQ(frontsTopHeights(steps, -c.drop), c.tops);
        for (const FrontsVertex& v : steps) {
            EXPECT_TRUE(v.detail);
            // The single door is at x = 0 and the steps are 1.4 m wide, so every vertex sits on
            // one of the two side edges, none in between.
            EXPECT_NEAR(std::fabs(v.local.x), 0.7f, 1e-5f);
            EXPECT_GE(v.local.z, 4.0f - 1e-5f);
        }
    }
}

TEST(BuildingFronts, OneDoorFacadeGivesWideDoorsUnderCanopiesNeverPorches) {
    FrontsSetup s;
    // Door positions are metres along the facade's texture, which repeats every 12 m. On this 24 m
    // front the door at 6 m appears at 6 and 18, which become -6 and 6 once half the width is
    // taken off.
    s.rig.settings.facades[size_t(s.shop)].Doors = {6.0f};
    s.rig.plot.facades = {{s.brick, s.shop}};
    s.rig.plot.Porches = 1.0f;
    s.rig.building.width = 24.0f;
    s.rig.building.eaves = 6.0f;  // F = 0, L = 1
    BuildingParts parts;
    // The porch share is 1, so a porch would be certain if one were considered. Zero draws show
    // that the choice is not even made for these doors.
    EXPECT_EQ(s.build(kCivicOrdinary, &parts), 0) << "no porch draw";
    ASSERT_EQ(parts.doors, (std::vector<float>{-6.0f, 6.0f}));

    const std::vector<FrontsVertex> all = frontsVertices(s.rig);
    std::vector<FrontsVertex>       canopies = frontsOf(all, s.trim, 0.85f);
    ASSERT_EQ(canopies.size(), 2u * 20u) << "two five-faced canopy boxes";
    for (const float door : parts.doors) {
        std::vector<FrontsVertex> over;
        // The doors are 12 m apart and each canopy reaches 2.4 m to either side, so a 3 m window
        // picks out exactly one canopy per door.
        for (const FrontsVertex& v : canopies)
            if (std::fabs(v.local.x - door) < 3.0f) over.push_back(v);
        const FrontsBox b = frontsBounds(over);
        EXPECT_NEAR(b.lo.x, door - 2.4f, 1e-5f);
        EXPECT_NEAR(b.hi.x, door + 2.4f, 1e-5f);
        EXPECT_NEAR(b.lo.y, 2.7f, 1e-5f);
        EXPECT_NEAR(b.hi.y, 3.0f, 1e-5f);
        EXPECT_NEAR(b.hi.z, 4.0f + 2.2f, 1e-5f);
    }
    EXPECT_EQ(frontsOf(all, s.trim, 0.8f).size(), 4u * 16u) << "two posts under each canopy";
    for (const FrontsVertex& v : all) {
        EXPECT_NE(v.layer, s.roofTiles) << "no gabled porch";
        EXPECT_FALSE(v.layer == s.trim && v.red == frontsByte(parts.look.trim.r)) << "no flat porch";
    }
}

TEST(BuildingFronts, CivicCanopyOnlyOverTheMainDoor) {
    struct Case {
        CivicKind kind;
        float     depth;
    };
    for (const Case c : {Case{kCivicSchool, 2.2f}, Case{kCivicHospital, 4.0f}, Case{kCivicPoliceStation, 2.2f}}) {
        SCOPED_TRACE(int(c.kind));
        FrontsSetup s;
        // Four doors in one 12 m texture width are narrow doors, so the canopy here is 3.6 m wide
        // instead of the 4.8 m given to a facade with a single door. Their positions less 6 m give
        // -4.5, -1.5, 1.5 and 4.5.
        s.rig.settings.facades[size_t(s.shop)].Doors = {1.5f, 4.5f, 7.5f, 10.5f};
        s.rig.plot.facades = {{s.brick, s.shop}};
        s.rig.plot.Porches = 1.0f;
        s.rig.building.width = 12.0f;
        BuildingParts parts;
        EXPECT_EQ(s.build(c.kind, &parts), 0);
        ASSERT_EQ(parts.doors, (std::vector<float>{-4.5f, -1.5f, 1.5f, 4.5f}));
        const std::vector<FrontsVertex> all = frontsVertices(s.rig);
        const std::vector<FrontsVertex> canopy = frontsOf(all, s.trim, 0.85f);
        ASSERT_EQ(canopy.size(), 20u) << "one canopy";
        const FrontsBox b = frontsBounds(canopy);
        // Doors at -1.5 and 1.5 are equally near the middle; the tie goes to the one that comes
        // first in the list.
        EXPECT_NEAR(b.lo.x, -1.5f - 1.8f, 1e-5f) << "over the first door nearest the middle";
        EXPECT_NEAR(b.hi.x, -1.5f + 1.8f, 1e-5f);
        EXPECT_NEAR(b.hi.z, 4.0f + c.depth, 1e-5f);
        for (const FrontsVertex& v : all) EXPECT_NE(v.layer, s.roofTiles);
        EXPECT_EQ(!frontsOf(all, s.signs, 1.0f).empty(), c.kind == kCivicPoliceStation) << "the police sign";
    }
}

TEST(BuildingFronts, PorchOrNoneByTheShareOnOrdinaryGardenHouses) {
    for (const float share : {0.0f, 1.0f}) {
        FrontsSetup s;
        s.rig.plot.Porches = share;
        s.rig.building.roof = 3.0f;
        BuildingParts parts;
        const int32_t draws = s.build(kCivicOrdinary, &parts);
        // The porch draw is taken even when the share is 0. Draw counts matter because later
        // choices read the same random sequence, so an extra or missing draw would change
        // everything built after it.
        EXPECT_EQ(draws, share > 0.0f ? 2 : 1) << "the porch draw, and its style draw only for a porch";
        const std::vector<FrontsVertex> all = frontsVertices(s.rig);
        size_t porch = 0;
        for (const FrontsVertex& v : all)
            if ((v.layer == s.roofTiles || (v.layer == s.trim && v.red == frontsByte(parts.look.trim.r)))) {
                ++porch;
                EXPECT_TRUE(v.detail);
                EXPECT_LE(std::fabs(v.local.x), 0.95f + 1e-5f);
                EXPECT_GE(v.local.z, 4.0f - 1e-5f);
                EXPECT_LE(v.local.z, 5.0f + 1e-5f);
                // Clamping to 2.45 from above makes this a one-sided check: a vertex at 2.9
                // passes, while one at 2.3 fails.
                EXPECT_NEAR(std::min(v.local.y, 2.45f), 2.45f, 1e-5f) << "from F + 2.45 L up";
            }
        EXPECT_EQ(porch > 0, share > 0.0f);
    }
}

TEST(BuildingFronts, BayWindowCentreKeepsMoreThanTwoMetresFromEveryDoor) {
    struct Case {
        float                halfWidth;
        std::vector<float>   doors;
        std::optional<float> centre;
    };
    // The expected centres fit candidates 3 m apart, starting 1.5 m in from the left corner and
    // staying within W - 1.35. For W = 6 these are -4.5, -1.5, 1.5 and 4.5. The one farthest from
    // its nearest door wins, and the leftmost wins a tie: with doors at -4.5 and 0.5 the distances
    // are 0, 2, 1 and 4, so 4.5 is chosen.
    const Case cases[] = {
        {6.0f, {-4.5f, 4.5f}, -1.5f},       // the clearer of two equals, first
        {6.0f, {-1.5f, 1.5f}, -4.5f},       // 4.5 is within W - 1.35
        {6.0f, {}, -4.5f},                  // no doors: the first allowed centre
        {4.5f, {-1.5f, 1.5f}, std::nullopt},  // every centre 1.5 m from a door
        {4.5f, {0.0f}, -3.0f},
        {6.0f, {-4.5f, 0.5f}, 4.5f},        // 4 m from the door at 0.5
        {1.2f, {}, std::nullopt},           // a 2.4 m front has no room
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.halfWidth);
        const std::optional<float> got = bayWindowCentre(c.halfWidth, c.doors);
        ASSERT_EQ(got.has_value(), c.centre.has_value());
        if (got) {
            EXPECT_NEAR(*got, *c.centre, 1e-5f);
        }
    }

    // A terrace house whose bay centres all lie within 2.2 m of a door gets no bay.
    for (const bool roomy : {false, true}) {
        FrontsSetup s;
        s.rig.plot.lot = LotTerrace;
        s.rig.plot.Bays = {1.0f, 0.0f};
        // With two doors, at -4.5 and 4.5, the centre at -1.5 has 3 m of clearance. With four
        // doors every candidate centre falls exactly on a door.
        s.rig.settings.facades[size_t(s.shop)].Doors = roomy ? std::vector<float>{1.5f, 10.5f}
                                                             : std::vector<float>{1.5f, 4.5f, 7.5f, 10.5f};
        s.rig.plot.facades = {{s.brick, s.shop}};
        s.rig.building.width = 12.0f;
        s.rig.building.roof = 3.0f;
        s.build(kCivicOrdinary);
        std::vector<FrontsVertex> bay;
        for (const FrontsVertex& v : frontsVertices(s.rig))
            if (v.layer == s.shop) bay.push_back(v);  // the walls are not built here: only a bay is in shop front
        EXPECT_EQ(!bay.empty(), roomy);
        if (!roomy) continue;
        const FrontsBox b = frontsBounds(bay);
        EXPECT_NEAR(b.lo.x, -1.5f - 1.2f, 1e-5f);
        EXPECT_NEAR(b.hi.x, -1.5f + 1.2f, 1e-5f);
        EXPECT_NEAR(b.hi.z, 4.75f, 1e-5f);
    }
}

TEST(BuildingFronts, TwoStoreyBayOnlyWithRoomAboveTheGroundStorey) {
    struct Case {
        float   eaves;
        int32_t draws;  // two porch draws, the bay draw, and the two-storey draw only with room
        float   top;    // of the bay's walls
    };
    // Eaves 4 m: one 4 m storey, E - G = 0; eaves 6 m: G = 3, E - G = 3.
    for (const Case c : {Case{4.0f, 3, 1.0f + 2.75f}, Case{6.0f, 4, 6.0f - 0.3f}}) {
        SCOPED_TRACE(c.eaves);
        FrontsSetup s;
        s.rig.plot.Bays = {1.0f, 1.0f};
        s.rig.settings.facades[size_t(s.shop)].Doors = {1.5f, 10.5f};
        s.rig.plot.facades = {{s.brick, s.shop}};
        s.rig.building.width = 12.0f;
        s.rig.building.eaves = c.eaves;
        s.rig.building.roof = 3.0f;
        EXPECT_EQ(s.build(kCivicOrdinary), c.draws);
        float top = -1.0f;
        // Nothing nearer than 0.5 m to the front wall counts, which leaves the bay's outer parts,
        // whose front is 0.75 m out.
        for (const FrontsVertex& v : frontsVertices(s.rig))
            if ((v.layer == s.shop || v.layer == s.brick) && v.local.z > 4.5f) top = std::max(top, v.local.y);
        EXPECT_NEAR(top, c.top, 1e-5f);
    }
}

TEST(BuildingFronts, BalconiesStayWithinTheSnappedWall) {
    struct Case {
        float             width;
        float             eaves;
        std::set<int32_t> levels;  // slab tops, cm
    };
    // Width 13 m still snaps to 12 m of texture, stretched by 13 / 12.
    for (const Case& c : {Case{12.0f, 6.0f, {300}}, Case{12.0f, 12.0f, {300, 600, 900}}, Case{13.0f, 6.0f, {300}}}) {
        SCOPED_TRACE(c.width);
        FrontsSetup s;
        s.rig.settings.facades[size_t(s.brick)].Balconies = {4.0f, 11.0f};
        s.rig.building.width = c.width;
        s.rig.building.eaves = c.eaves;
        BuildingParts parts;
        s.build(kCivicOrdinary, &parts);
        // Texture metres become local x by stretching with k and taking off half the width. At 13
        // m the balcony's left edge is (4 - 1.35) * 13 / 12 - 6.5, about -3.63.
        const float               k = c.width / 12.0f, W = c.width / 2.0f;
        std::vector<FrontsVertex> balconies;
        // Balconies take the brick's red of 0.6 darkened by 5 percent, but are drawn in the plain
        // companion's layer.
        for (const FrontsVertex& v : frontsVertices(s.rig))
            if (v.layer == s.brickPlain && v.red == frontsByte(0.6f * 0.95f)) balconies.push_back(v);
        ASSERT_FALSE(balconies.empty());
        const FrontsBox b = frontsBounds(balconies);
        EXPECT_NEAR(b.lo.x, (4.0f - 1.35f) * k - W, 1e-4f) << "the entry at 4 m";
        EXPECT_NEAR(b.hi.x, (4.0f + 1.35f) * k - W, 1e-4f) << "and not the one at 11 m (11 + 1.35 > 12)";
        EXPECT_NEAR(b.lo.z, -4.0f - 1.15f, 1e-5f) << "at the back";
        EXPECT_NEAR(b.hi.z, 4.0f + 1.15f, 1e-5f) << "and the front";
        std::vector<FrontsVertex> slabs;
        for (const FrontsVertex& v : balconies)
            if (std::fabs(v.local.z) < 4.0f + 1.03f - 1e-3f) slabs.push_back(v);
        EXPECT_EQ(frontsTopHeights(slabs, 0.0f), c.levels);
        EXPECT_EQ(balconies.size(), c.levels.size() * 4u * 20u) << "slab and railing, front and back, five faces";
    }
}

TEST(BuildingFronts, LoopsEndWhateverTheEaves) {
    // Eaves from a broken data file: far beyond the 500 m the map holds to, or no number.
    struct Case {
        float  eaves;
        size_t maxBalconyVertices;
    };
    // A level takes 80 vertices: slab and railing, front and back, at 20 each. The limit therefore
    // allows 256 levels. Near 1e9 neighbouring floats are 64 apart, so a loop that added 3 m to a
    // height would stop advancing; and comparisons with a NaN are false, so that case must give no
    // balconies at all.
    for (const Case c : {Case{500.0f, 256u * 80u}, Case{1e9f, 256u * 80u}, Case{1e30f, 256u * 80u},
                         Case{std::nanf(""), 0u}}) {
        SCOPED_TRACE(c.eaves);
        FrontsSetup s;
        s.rig.settings.facades[size_t(s.brick)].Balconies = {4.0f};
        // Doors, bays and a roof are set along with the balconies so that the other fronts also
        // meet the extreme eaves, not just the balcony loop.
        s.rig.settings.facades[size_t(s.shop)].Doors = {1.5f, 10.5f};
        s.rig.plot.facades = {{s.brick, s.shop}};
        s.rig.plot.Bays = {1.0f, 1.0f};
        s.rig.building.width = 12.0f;
        s.rig.building.roof = 3.0f;
        s.rig.building.eaves = c.eaves;
        s.build(kCivicOrdinary);
        size_t balcony = 0;
        for (const FrontsVertex& v : frontsVertices(s.rig))
            if (v.layer == s.brickPlain) ++balcony;
        EXPECT_LE(balcony, c.maxBalconyVertices);
    }
    // 500 m eaves: 167 storeys of 2.994 m, balconies on all but the top one.
    FrontsSetup s;
    s.rig.settings.facades[size_t(s.brick)].Balconies = {4.0f};
    s.rig.building.width = 12.0f;
    s.rig.building.eaves = 500.0f;
    s.build(kCivicOrdinary);
    size_t balcony = 0;
    for (const FrontsVertex& v : frontsVertices(s.rig))
        if (v.layer == s.brickPlain) ++balcony;
    EXPECT_EQ(balcony, 166u * 80u);
}

TEST(BuildingFronts, FasciaBandAcrossTheShopFront) {
    FrontsSetup s;
    s.rig.settings.facades[size_t(s.shop)].Fascia = {2.0f, 2.6f};
    s.rig.plot.facades = {{s.brick, s.shop}};
    s.rig.plot.lot = LotNone;
    // Three storeys of 2.5 m squeeze the 3 m storey texture by 0.8333, so the fascia's 2.0 to 2.6
    // m in the texture lands at about 1.667 to 2.167 m on the wall.
    s.rig.building.eaves = 7.5f;  // G 2.5, L 0.8333, F 0
    s.build(kCivicOrdinary);
    const std::vector<FrontsVertex> all = frontsVertices(s.rig);
    std::vector<FrontsVertex>       band;
    for (const FrontsVertex& v : all)
        if (v.layer == s.shop && std::fabs(v.local.z - 4.14f) < 1e-4f) band.push_back(v);
    ASSERT_EQ(band.size(), 4u);
    const FrontsBox b = frontsBounds(band);
    EXPECT_NEAR(b.lo.y, 2.0f * 2.5f / 3.0f, 1e-5f);
    EXPECT_NEAR(b.hi.y, 2.6f * 2.5f / 3.0f, 1e-5f);
    EXPECT_NEAR(b.lo.x, -5.0f, 1e-5f);
    EXPECT_NEAR(b.hi.x, 5.0f, 1e-5f);
    const std::vector<FrontsVertex> ends = frontsOf(all, s.trim, 0.95f * 0.6f);
    EXPECT_EQ(ends.size(), 16u) << "both ends, top and bottom";
    for (const FrontsVertex& v : ends) EXPECT_TRUE(v.detail);
}

TEST(BuildingFronts, HospitalSignsAndFireStationTower) {
    {
        FrontsSetup s;
        s.rig.building.eaves = 9.0f;
        // Only the parts are prepared here and the fronts are not built, so every vertex read back
        // comes from the civic details.
        const BuildingParts parts = s.parts(kCivicHospital);
        buildCivicDetails(s.rig.context, parts);
        const std::vector<FrontsVertex> signs = frontsOf(frontsVertices(s.rig), s.signs, 1.0f);
        ASSERT_EQ(signs.size(), 12u) << "front and both ends";
        const FrontsBox b = frontsBounds(signs);
        EXPECT_NEAR(b.lo.y, 6.4f, 1e-5f);
        EXPECT_NEAR(b.hi.y, 8.4f, 1e-5f);
        EXPECT_NEAR(b.lo.x, -5.04f, 1e-5f);
        EXPECT_NEAR(b.hi.x, 5.04f, 1e-5f);
        EXPECT_NEAR(b.hi.z, 4.04f, 1e-5f);
        for (const FrontsVertex& v : signs) {
            // The sign sheet has six columns and three rows. The margin of 1e-3 allows for texture
            // coordinates stored as half floats.
            EXPECT_LE(v.uv.x, 1.0f / 6.0f + 1e-3f) << "the sheet's first cell";
            EXPECT_LE(v.uv.y, 1.0f / 3.0f + 1e-3f);
            // Each sign faces out of its wall.
            EXPECT_NEAR(glm::dot(v.normal, glm::normalize(glm::vec3(v.local.x, 0.0f, v.local.z))), 1.0f, 0.1f);
        }
    }
    struct Case {
        int32_t row;
        float   halfWidth;  // of the sign
        float   height;
    };
    // The row of the sign sheet decides the shape: row 0 is a long strip reaching 60 percent of
    // the half width, 3 m, and 0.6 m tall, while row 2 is a 3 m by 1.2 m board.
    for (const Case c : {Case{0, 0.6f * 5.0f, 0.6f}, Case{2, 1.5f, 1.2f}}) {
        SCOPED_TRACE(c.row);
        FrontsSetup s;
        s.rig.kit.FireSign = {3, c.row};
        s.rig.building.eaves = 6.0f;
        const BuildingParts parts = s.parts(kCivicFireStation);
        buildCivicDetails(s.rig.context, parts);
        const std::vector<FrontsVertex> all = frontsVertices(s.rig);
        // The tower is in the plain brick at full brightness. Its lowest x of 1.8 and lowest z of
        // -3.8 place it at the right-hand end, starting 0.2 m in from the back wall.
        const FrontsBox tower = frontsBounds(frontsOf(all, s.brickPlain, 1.0f));
        EXPECT_NEAR(tower.hi.y, 12.0f, 1e-5f);
        EXPECT_NEAR(tower.lo.x, 5.0f - 3.2f, 1e-5f);
        EXPECT_NEAR(tower.lo.z, 0.2f - 4.0f, 1e-5f);
        EXPECT_NEAR(frontsBounds(frontsOf(all, s.concrete, 0.7f)).hi.y, 12.3f, 1e-5f) << "the cap";
        const std::vector<FrontsVertex> sign = frontsOf(all, s.signs, 1.0f);
        ASSERT_EQ(sign.size(), 4u);
        const FrontsBox b = frontsBounds(sign);
        EXPECT_NEAR(b.hi.x, c.halfWidth, 1e-5f);
        // With 6 m eaves the ground storey is 3 m high, so the sign starts 5 cm above it, whatever
        // its shape, and stands 5 cm off the front wall.
        EXPECT_NEAR(b.lo.y, 3.05f, 1e-5f);
        EXPECT_NEAR(b.hi.y - b.lo.y, c.height, 1e-5f);
        EXPECT_NEAR(b.hi.z, 4.05f, 1e-5f);
    }
}

}  // namespace
}  // namespace bkn
