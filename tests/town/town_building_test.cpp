// The town building generator: storeys, walls, colours and facades with the
// civic overrides, the roof decision, the order of its draws, and buildings
// whose sizes are out of reach.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <vector>

#include <glm/gtc/packing.hpp>

#include "data/model_def.h"
#include "town/town_building.h"
#include "town_mesh_fixture.h"

namespace bkn {
namespace {

using test::TownMeshRig;

// The civic plan of a one-building tile.
CivicPlan genPlan(CivicKind kind, LotClearance clearance = {}) {
    // The kinds and clearances lists have one entry each, for building 0, the index that the calls
    // to buildTownBuilding in these tests pass.
    CivicPlan plan;
    plan.kinds = {uint8_t(kind)};
    plan.clearances = {clearance};
    plan.lotLine = {-1};
    return plan;
}

// Places the rig and then builds building 0. The tests finish setting up the building, plot and
// kit before they call this, because what they read afterwards is the finished tile.
void genBuild(TownMeshRig& rig, CivicKind kind = kCivicOrdinary, bool standing = true) {
    rig.place();
    buildTownBuilding(rig.context, 0, genPlan(kind), standing);
}

// The facade layer sits in the top byte of the packed colour. 255 stands for no facade and comes
// back as -1, the value BuildingLook uses for the same thing, so 0xFF996633 gives -1 and
// 0x02996633 gives 2.
int32_t genLayer(const TownVertex& v) {
    const uint32_t alpha = v.color >> 24;
    return alpha == 255 ? -1 : int32_t(alpha);
}

// Texture coordinates are stored as half floats, so a value such as 5/6 comes back slightly
// rounded. Comparisons on them allow 1e-3, except where the expected value is exactly 0.
glm::vec2 genUv(const TownVertex& v) { return {glm::unpackHalf1x16(v.uv[0]), glm::unpackHalf1x16(v.uv[1])}; }

// Compares raw bytes rather than values, so two vertices that differ only in the sign of a zero
// count as different.
bool genSameVertex(const TownVertex& a, const TownVertex& b) { return std::memcmp(&a, &b, sizeof(TownVertex)) == 0; }

// The parts and look of the rig's building as the generator would pick them.
BuildingParts genParts(TownMeshRig& rig, CivicKind kind) {
    // roofPlan takes these parts as its input, so gathering them by hand lets a test look at the
    // roof decision without drawing the building. The look needs the hash first, since the hash
    // picks its facades and colours.
    rig.place();
    BuildingParts parts;
    parts.hash = townBuildingHash(rig.building);
    parts.kind = kind;
    parts.storeys = storeyPlan(rig.building.eaves);
    parts.look = buildingLook(rig.context, parts.hash, kind);
    return parts;
}

// ---------------------------------------------------------------------------

TEST(TownBuildingStoreys, EavesDivideIntoStoreysThatStretchTheTexture) {
    struct Case {
        float   eaves;
        int32_t count;
        float   ground;
        float   scale;
        float   vBottom, vTop;  // of the front's ground band, stored from the polygon's whole-number uv origin
    };
    // v changes by 0.5 over one storey of 3 m times the scale. A 2 m band at scale 1 covers 2/6 =
    // 1/3, from 5/6 to 1/2; a 4 m band covers 2/3, from 1/6 to -1/2; a 2.5 m band at scale 2.5/3
    // covers a full 0.5.
    const Case cases[] = {
        {7.5f, 3, 2.5f, 2.5f / 3.0f, 0.0f, -0.5f},  // storeys of 2.5 m: the texture's fill the ground storey
        {4.0f, 1, 4.0f, 1.0f, 1.0f / 6.0f, -0.5f},  // 4 m is no storey height: its texture repeats below its top 3 m
        {2.0f, 1, 2.0f, 1.0f, 5.0f / 6.0f, 0.5f},
        {6.0f, 2, 3.0f, 1.0f, 0.0f, -0.5f},
        {10.0f, 3, 10.0f / 3.0f, 10.0f / 9.0f, 0.0f, -0.5f},
        {13.0f, 4, 3.25f, 3.25f / 3.0f, 0.0f, -0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.eaves);
        const StoreyPlan plan = storeyPlan(c.eaves);
        EXPECT_EQ(plan.count, c.count);
        EXPECT_NEAR(plan.ground, c.ground, 1e-5f);
        EXPECT_NEAR(plan.scale, c.scale, 1e-5f);

        TownMeshRig rig;
        rig.building.eaves = c.eaves;
        rig.context.furnishLots = false;
        genBuild(rig);
        // Read after genBuild, because the value wanted here is the one in the context once this
        // building has been generated.
        EXPECT_NEAR(rig.context.L, c.scale, 1e-5f) << "the bodies see the storey scale";
        ASSERT_GE(rig.tile.vertices.size(), 4u);
        // The first polygon is the front's ground band, from the ground to G.
        EXPECT_NEAR(rig.positions[0].y, 0.0f, 1e-5f);
        // Corners 0 and 1 lie along the foot of the wall and 2 and 3 along its top, so this height
        // and the v of vertex 3 below both belong to the upper edge.
        EXPECT_NEAR(rig.positions[2].y, c.ground, 1e-5f);
        EXPECT_NEAR(genUv(rig.tile.vertices[0]).y, c.vBottom, 1e-3f);
        EXPECT_NEAR(genUv(rig.tile.vertices[3]).y, c.vTop, 1e-3f);
    }
    // Storeys of 2.4 m fall in; 2.35 m do not.
    EXPECT_NEAR(storeyPlan(4.8f).scale, 0.8f, 1e-5f);
    // Two storeys in 4.7 m would be 2.35 m each, so the texture is not stretched and the scale is
    // exactly 1. With 4.8 m they are 2.4 m each, and 2.4 / 3 gives 0.8.
    EXPECT_EQ(storeyPlan(4.7f).scale, 1.0f);
    // Converting a NaN to an integer is undefined in C++, so the storey count has to be settled
    // without such a cast. One storey is the answer for eaves that are not a number.
    EXPECT_EQ(storeyPlan(std::nanf("")).count, 1);
}

TEST(TownBuildingWalls, WallsSnapToWholeBays) {
    struct Case {
        float width;
        float uEnd;
    };
    // A bay is 3 m wide and takes a quarter of the texture. 4.4 / 3 = 1.47 rounds to one bay and u
    // = 0.25, while 4.6 / 3 = 1.53 rounds to two and u = 0.5. A 2 m wall also gets one whole bay.
    for (const Case c : {Case{4.4f, 0.25f}, Case{4.6f, 0.5f}, Case{7.4f, 0.5f}, Case{7.6f, 0.75f}, Case{2.0f, 0.25f}}) {
        SCOPED_TRACE(c.width);
        TownMeshRig rig;
        rig.building.width = c.width;
        rig.context.furnishLots = false;
        genBuild(rig);
        ASSERT_GE(rig.tile.vertices.size(), 4u);
        EXPECT_EQ(genUv(rig.tile.vertices[0]).x, 0.0f);
        EXPECT_NEAR(genUv(rig.tile.vertices[1]).x, c.uEnd, 1e-3f);
        // Only the texture snaps to bays. The wall itself keeps the building's exact width, so the
        // bays are stretched or squeezed to fit.
        EXPECT_NEAR(rig.positions[1].x - rig.positions[0].x, c.width, 1e-4f);
    }
}

TEST(TownBuildingLook, PlotWithoutFacadePairsDrawsPlainColours) {
    for (const float roof : {0.0f, 3.0f}) {
        SCOPED_TRACE(roof);
        TownMeshRig rig;
        rig.builder.layered = true;
        // A flat roof facade is available here, so the roof layer of -1 expected below shows that
        // a plot without facade pairs does not use it, even when the roof is flat.
        rig.settings.flatRoof = rig.addFacade("flat");
        // Whole multiples of 1/255 survive packing into bytes unchanged: 51 is 0x33, 102 is 0x66
        // and 153 is 0x99.
        const glm::vec3 colour(51.0f / 255.0f, 102.0f / 255.0f, 153.0f / 255.0f);
        rig.plot.colours = {glm::vec3(0.1f, 0.2f, 0.3f), colour};
        rig.plot.roofs = {RoofGable};
        // Picks the second of the plot's two colours, so a generator that took the first one, or
        // ignored the index, would fail the colour checks.
        rig.building.colour = 1;
        rig.building.roof = roof;
        rig.context.furnishLots = false;
        const BuildingParts parts = genParts(rig, kCivicOrdinary);
        EXPECT_EQ(parts.look.upper, -1);
        EXPECT_EQ(parts.look.ground, -1);
        EXPECT_EQ(parts.look.roof, -1) << "no roof facade, flat or not";
        EXPECT_EQ(parts.look.wallColour, colour);
        EXPECT_EQ(parts.look.roofColour, glm::vec3(0.35f)) << "a plot without RoofColors";

        // The starting value does not matter, since nothing checked on this plan depends on a
        // draw.
        uint32_t       state = 1u;
        const RoofPlan plan = roofPlan(rig.context, parts, state);
        EXPECT_EQ(plan.pitched, roof > 0.0f);
        EXPECT_EQ(plan.pitched ? plan.pitchedRoof.roof.layer : plan.flatRoof.roof.layer, -1);

        genBuild(rig);
        ASSERT_FALSE(rig.tile.vertices.empty());
        for (const TownVertex& v : rig.tile.vertices) EXPECT_EQ(genLayer(v), -1);
        // Red is in the lowest byte, so (0x33, 0x66, 0x99) reads as 0x996633. The mask removes the
        // layer byte.
        EXPECT_EQ(rig.tile.vertices[0].color & 0xFFFFFFu, 0x996633u) << "the plot's colour at the building's index";
    }
}

TEST(TownBuildingLook, CivicOverrides) {
    TownMeshRig  rig;
    // Each facade gets its own red value, and green tells the two entries of its list apart. A
    // colour in a look therefore shows both which facade it came from and which entry was picked.
    const auto   two = [](float r) {
        return std::vector<glm::vec3>{glm::vec3(r, 0.0f, 0.0f), glm::vec3(r, 1.0f, 0.0f)};
    };
    const int32_t upper = rig.addFacade("upper", two(0.1f));
    const int32_t ground = rig.addFacade("ground", two(0.2f));
    const int32_t flat = rig.addFacade("flat", two(0.3f));
    const int32_t church = rig.addFacade("church", two(0.4f));
    const int32_t churchRoof = rig.addFacade("church roof", two(0.5f));
    const int32_t school = rig.addFacade("school", two(0.6f));
    const int32_t civic = rig.addFacade("civic", two(0.7f));
    const int32_t fireDoors = rig.addFacade("fire doors", two(0.8f));
    const int32_t wall = rig.addFacade("wall", two(0.9f));
    rig.settings.flatRoof = flat;
    rig.plot.facades = {{upper, ground}};
    rig.kit.Church = church;
    rig.kit.ChurchRoof = churchRoof;
    rig.kit.SchoolWall = school;
    rig.kit.CivicWall = civic;
    rig.kit.FireDoors = fireDoors;
    rig.kit.Wall = wall;
    rig.place();
    // h >> 8 picks each list's second colour, h >> 12 and h >> 20 the first.
    const uint32_t  h = 0x100u;
    // White is expected where a civic kind sets its walls or ground aside from the facade's colour
    // list, as a hospital does although it shares the CivicWall facade with the police station.
    const glm::vec3 white(1.0f);
    const auto      second = [](float r) { return glm::vec3(r, 1.0f, 0.0f); };
    const auto      first = [](float r) { return glm::vec3(r, 0.0f, 0.0f); };

    struct Case {
        CivicKind kind;
        uint8_t   lot;
        int32_t   upper, ground, roof;
        glm::vec3 wallColour, groundColour, roofColour;
    };
    // A church and a school lose the ground facade but keep the ground colour picked from the
    // plot's pair. A fire station takes the kit's Wall only on the row without a lot; on LotGarden
    // it keeps the plot's upper facade and colour, yet still gets its doors. A petrol station
    // looks like an ordinary building.
    const Case cases[] = {
        {kCivicOrdinary, LotNone, upper, ground, flat, second(0.1f), first(0.2f), first(0.3f)},
        {kCivicChurch, LotNone, church, -1, churchRoof, second(0.4f), first(0.2f), first(0.5f)},
        {kCivicSchool, LotNone, school, -1, flat, second(0.6f), first(0.2f), first(0.3f)},
        {kCivicHospital, LotNone, civic, ground, flat, white, first(0.2f), first(0.3f)},
        {kCivicFireStation, LotNone, wall, fireDoors, flat, white, white, first(0.3f)},
        {kCivicFireStation, LotGarden, upper, fireDoors, flat, second(0.1f), white, first(0.3f)},
        {kCivicPoliceStation, LotNone, civic, ground, flat, second(0.7f), first(0.2f), first(0.3f)},
        {kCivicPetrolStation, LotNone, upper, ground, flat, second(0.1f), first(0.2f), first(0.3f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.kind) << " lot " << int(c.lot));
        // The look reads the plot's lot at the time of the call, so changing it between cases
        // needs no new place().
        rig.plot.lot = c.lot;
        const BuildingLook look = buildingLook(rig.context, h, c.kind);
        EXPECT_EQ(look.upper, c.upper);
        EXPECT_EQ(look.ground, c.ground);
        EXPECT_EQ(look.roof, c.roof);
        EXPECT_EQ(look.wallColour, c.wallColour);
        EXPECT_EQ(look.groundColour, c.groundColour);
        EXPECT_EQ(look.roofColour, c.roofColour);
    }

    // Kit slots left unset keep the plot's look, except a church's walls.
    TownKitDef bare;
    // The context keeps a pointer to the kit, so bare has to outlive the calls below. From here on
    // the slots filled in above have no effect.
    rig.context.kit = &bare;
    // Makes the checks below independent of whichever lot the last row of the table left behind.
    rig.plot.lot = LotNone;
    for (const CivicKind kind : {kCivicSchool, kCivicHospital, kCivicPoliceStation}) {
        const BuildingLook look = buildingLook(rig.context, h, kind);
        EXPECT_EQ(look.upper, upper);
        EXPECT_EQ(look.ground, ground);
    }
    // A church drops the plot's upper facade even when the kit has no Church, which leaves -1 and
    // white walls. Its roof does fall back, to the flat roof facade.
    const BuildingLook churchLook = buildingLook(rig.context, h, kCivicChurch);
    EXPECT_EQ(churchLook.upper, -1);
    EXPECT_EQ(churchLook.wallColour, white);
    EXPECT_EQ(churchLook.roof, flat);
    // Without FireDoors the plot's ground facade stays, but the walls still turn white as they do
    // with a full kit.
    const BuildingLook fire = buildingLook(rig.context, h, kCivicFireStation);
    EXPECT_EQ(fire.ground, ground);
    EXPECT_EQ(fire.wallColour, white);
}

TEST(TownBuildingLook, GroundColourFollowsTheWallsWhenTheColoursMatch) {
    TownMeshRig   rig;
    const int32_t upper = rig.addFacade("upper", {glm::vec3(0.1f), glm::vec3(0.2f)});
    const int32_t same = rig.addFacade("same", {glm::vec3(0.1f), glm::vec3(0.2f)});
    const int32_t other = rig.addFacade("other", {glm::vec3(0.5f), glm::vec3(0.6f)});
    for (const int32_t ground : {-1, same, other}) {
        rig.plot.facades = {{upper, ground}};
        rig.place();
        // The hash 0x100 picks the second wall colour, 0.2, and the first ground colour. With no
        // ground facade, or with one whose list equals the upper one's, the ground takes the
        // wall's 0.2 rather than 0.1. The lists are compared by value, since "same" is a separate
        // facade. Only "other" keeps its own pick, 0.5.
        const BuildingLook look = buildingLook(rig.context, 0x100u, kCivicOrdinary);
        EXPECT_EQ(look.groundColour, ground == other ? glm::vec3(0.5f) : glm::vec3(0.2f));
    }
}

// A school with a roof height stays flat unless its kind is RoofShallow and the kit has a
// MetalRoof. It then gets the low metal gable, which counts as pitched in the plan.
TEST(TownBuildingRoof, SchoolsNeverGetAPitchedRoof) {
    struct Case {
        CivicKind            kind;
        float                roof;
        std::vector<uint8_t> roofs;
        bool                 metalKit;
        bool                 pitched, metal;
        PlotRoof             shape;
        int32_t              draws;
    };
    // An empty roof list takes no kind draw, and a metal roof takes no chimney draw, so a hip roof
    // uses three draws and a metal one two. A roof height above zero rules metal out for an
    // ordinary building: RoofShallow with a metal kit and a height of 3 becomes a normal gable,
    // while the same list at height 0 becomes metal.
    const Case cases[] = {
        {kCivicOrdinary, 3.0f, {RoofHip}, false, true, false, RoofHip, 3},
        {kCivicOrdinary, 3.0f, {RoofShallow}, true, true, false, RoofGable, 3},
        {kCivicOrdinary, 3.0f, {}, false, true, false, RoofGable, 2},
        {kCivicSchool, 3.0f, {RoofGable}, true, false, false, RoofGable, 2},
        {kCivicSchool, 3.0f, {RoofHip}, true, false, false, RoofGable, 2},
        {kCivicSchool, 3.0f, {RoofShallow}, false, false, false, RoofGable, 2},
        {kCivicSchool, 3.0f, {RoofShallow}, true, true, true, RoofGable, 2},
        {kCivicOrdinary, 0.0f, {RoofShallow}, true, true, true, RoofGable, 2},
        {kCivicOrdinary, 0.0f, {RoofHip}, true, false, false, RoofGable, 2},
        {kCivicHospital, 0.0f, {}, true, false, false, RoofGable, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.kind) << " roof " << c.roof << " metal " << c.metalKit);
        TownMeshRig   rig;
        const int32_t brick = rig.addFacade("brick");
        const int32_t plain = rig.addFacade("plain");
        // The plain companion is expected below on the gables and the parapet, where the brick
        // facade itself would be wrong.
        rig.settings.facades[size_t(brick)].plain = plain;
        const int32_t tiles = rig.addFacade("tiles", {glm::vec3(0.4f, 0.2f, 0.1f)});
        rig.settings.flatRoof = rig.addFacade("flat", {glm::vec3(0.7f)});
        if (c.metalKit) rig.kit.MetalRoof = rig.addFacade("metal", {glm::vec3(0.3f)});
        rig.plot.facades = {{brick, -1}};
        rig.plot.roofFacades = {tiles};
        rig.plot.roofs = c.roofs;
        rig.plot.Pitch = 1.5f;
        rig.plot.Parapet = {0.2f, 0.8f};
        rig.plot.Plant = 0.4f;
        rig.building.roof = c.roof;
        const BuildingParts parts = genParts(rig, c.kind);
        const uint32_t      start = 99u;
        uint32_t            state = start;
        const RoofPlan      plan = roofPlan(rig.context, parts, state);
        EXPECT_EQ(plan.pitched, c.pitched);
        EXPECT_EQ(plan.metal, c.metal);
        // Repeats the draws from the same start. The d draw follows the kind draw, so it is number
        // 1, or number 0 when the empty roof list means that no kind is drawn.
        uint32_t replay = start;
        float    d = 0.0f;
        for (int32_t i = 0; i < c.draws; ++i) {
            const float r = nextDraw(replay);
            if (i == (c.roofs.empty() ? 0 : 1)) d = r;
        }
        // roofPlan advances the caller's state, so whatever is drawn from it afterwards depends on
        // how many draws were used here. Equal states show that the count is right for this case.
        EXPECT_EQ(state, replay) << "the kind, the d draw, and the chimney draw of a pitched roof";
        if (c.metal) {
            EXPECT_EQ(plan.pitchedRoof.kind, RoofGable);
            EXPECT_EQ(plan.pitchedRoof.height, 0.6f) << "7% of 8 m, held to at least 0.6 m";
            EXPECT_EQ(plan.pitchedRoof.roof.layer, rig.kit.MetalRoof);
            EXPECT_EQ(plan.pitchedRoof.trimColour, glm::vec3(0.45f));
            EXPECT_FALSE(plan.pitchedRoof.chimney);
            EXPECT_FALSE(plan.pitchedRoof.dormers);
        } else if (c.pitched) {
            EXPECT_EQ(plan.pitchedRoof.kind, c.shape);
            EXPECT_NEAR(plan.pitchedRoof.height, 4.5f, 1e-5f) << "the roof height by the plot's Pitch";
            EXPECT_EQ(plan.pitchedRoof.roof.layer, tiles);
            EXPECT_EQ(plan.pitchedRoof.gable.layer, plain);
            EXPECT_EQ(plan.pitchedRoof.storeyBase, parts.storeys.ground);
        } else if (c.kind == kCivicSchool) {
            // A school's flat roof ignores the plot's Parapet and Plant and uses fixed values, yet
            // the d draw is still taken, as the count above shows.
            EXPECT_EQ(plan.flatRoof.roof.layer, rig.settings.flatRoof);
            EXPECT_EQ(plan.flatRoof.roof.colour, glm::vec3(0.7f));
            EXPECT_EQ(plan.flatRoof.parapet, 0.6f);
            EXPECT_EQ(plan.flatRoof.plantShare, 0.3f);
            EXPECT_FALSE(plan.flatRoof.landingPad);
        } else {
            EXPECT_EQ(plan.flatRoof.roof.layer, parts.look.roof);
            EXPECT_EQ(plan.flatRoof.parapetFacade, plain);
            // d moves the parapet between the plot's two limits: 0.2 at d = 0, 0.5 at d = 0.5 and
            // 0.8 at d = 1.
            EXPECT_NEAR(plan.flatRoof.parapet, 0.2f + d * 0.6f, 1e-6f);
            EXPECT_EQ(plan.flatRoof.plantShare, 0.4f);
            EXPECT_EQ(plan.flatRoof.landingPad, c.kind == kCivicHospital);
        }
    }
}

TEST(TownBuildingRoof, MetalRoofRiseAndTheChimneyAndDormerChoices) {
    struct Rise {
        float width, depth, rise;
    };
    // The rise is 7% of the shorter side, held between 0.6 and 2.5 m. For 10 x 8 that is 0.56,
    // raised to 0.6; for 20 x 30 it is 1.4; for 50 x 40 it is 2.8, cut to 2.5.
    for (const Rise c : {Rise{10.0f, 8.0f, 0.6f}, Rise{20.0f, 30.0f, 1.4f}, Rise{50.0f, 40.0f, 2.5f}}) {
        TownMeshRig rig;
        rig.kit.MetalRoof = rig.addFacade("metal");
        rig.plot.roofs = {RoofShallow};
        rig.building.width = c.width;
        rig.building.depth = c.depth;
        uint32_t state = 5u;
        EXPECT_NEAR(roofPlan(rig.context, genParts(rig, kCivicOrdinary), state).pitchedRoof.height, c.rise, 1e-5f);
    }
    // Shares of 1: a chimney in the walls' plain companion and dormers in the
    // upper facade, both with the wall colour; no chimney facade, no chimney.
    for (const bool facades : {true, false}) {
        TownMeshRig rig;
        if (facades) {
            const int32_t brick = rig.addFacade("brick", {glm::vec3(0.5f)});
            const int32_t plain = rig.addFacade("plain");
            rig.settings.facades[size_t(brick)].plain = plain;
            rig.plot.facades = {{brick, -1}};
        }
        rig.plot.Chimneys = 1.0f;
        rig.plot.Dormers = 1.0f;
        rig.building.roof = 4.0f;
        const BuildingParts parts = genParts(rig, kCivicOrdinary);
        uint32_t            state = 5u;
        const PitchedRoof   roof = roofPlan(rig.context, parts, state).pitchedRoof;
        EXPECT_EQ(roof.chimney, facades);
        // Facades are numbered in the order they are added, so brick is 0 and its plain companion
        // is 1.
        EXPECT_EQ(roof.chimneyMaterial.layer, facades ? 1 : -1);
        // Dormers do not depend on a facade as the chimney does. Without one they are still built,
        // with layer -1 and the wall colour.
        EXPECT_TRUE(roof.dormers);
        EXPECT_EQ(roof.dormer.layer, parts.look.upper);
        EXPECT_EQ(roof.dormer.colour, parts.look.wallColour);
        EXPECT_EQ(roof.trimColour, parts.look.trim);
    }
}

TEST(TownBuildingHash, StyleSeedZeroHashesThePosition) {
    // Eight facade pairs tell the picks apart; the front's ground band shows the pick.
    const auto pick = [](float x, float z, float width, int32_t style) {
        TownMeshRig rig;
        rig.builder.layered = true;
        for (int32_t i = 0; i < 8; ++i) {
            const int32_t facade = rig.addFacade("f" + std::to_string(i));
            // With no ground facade in the pair, the ground band is drawn in the upper one, so the
            // first vertex reveals which pair was picked.
            rig.plot.facades.push_back({facade, -1});
        }
        rig.building.x = x;
        rig.building.z = z;
        rig.building.width = width;
        rig.building.style = style;
        rig.context.furnishLots = false;
        genBuild(rig);
        // at() throws if nothing was drawn, which fails the test instead of reading past the end
        // of an empty list.
        return genLayer(rig.tile.vertices.at(0));
    };
    EXPECT_EQ(pick(64.0f, 64.0f, 10.0f, 0), pick(64.0f, 64.0f, 14.0f, 0)) << "one position, one look";
    std::set<int32_t> byPosition, bySeed;
    for (int32_t i = 0; i < 8; ++i) {
        const float x = 30.0f + 7.25f * float(i), z = 90.0f - 5.5f * float(i);
        byPosition.insert(pick(x, z, 10.0f, 0));
        bySeed.insert(pick(x, z, 10.0f, 4711));
    }
    // Eight positions may share a pick by chance, so the test asks only that they are not all
    // alike. With the seed 4711 the position must have no influence, hence exactly one result.
    EXPECT_GT(byPosition.size(), 1u) << "unseeded buildings look different from place to place";
    EXPECT_EQ(bySeed.size(), 1u) << "a seeded building looks the same wherever it stands";
}

// A house with everything the generator draws: facades with doors, balconies
// and a fascia, bays, porches, a pitched roof with chimneys and dormers.
void genFurnishedHouse(TownMeshRig& rig, float porches) {
    // Callers overwrite the style or the sizes after this call and before genBuild, since the
    // function sets its own width, depth, eaves and roof.
    rig.builder.layered = true;
    const int32_t plain = rig.addFacade("plain", {glm::vec3(0.7f, 0.6f, 0.5f)});
    const int32_t brick = rig.addFacade("brick", {glm::vec3(0.7f, 0.6f, 0.5f), glm::vec3(0.5f, 0.4f, 0.3f)});
    const int32_t shop = rig.addFacade("shop", {glm::vec3(0.2f, 0.3f, 0.4f)});
    rig.settings.facades[size_t(brick)].plain = plain;
    rig.settings.facades[size_t(brick)].Balconies = {4.0f};
    rig.settings.facades[size_t(shop)].Doors = {1.5f, 7.5f};
    rig.settings.facades[size_t(shop)].Fascia = {2.0f, 2.5f};
    rig.kit.Trim = rig.addFacade("trim");
    rig.kit.Concrete = rig.addFacade("concrete");
    rig.settings.flatRoof = rig.addFacade("flat");
    rig.plot.facades = {{brick, shop}};
    rig.plot.roofFacades = {rig.addFacade("tiles")};
    rig.plot.lot = LotGarden;
    rig.plot.Porches = porches;
    rig.plot.Bays = {0.5f, 0.5f};
    rig.plot.roofs = {RoofGable, RoofHip};
    // Shares of a half, together with two bay shares and two roof kinds, leave these choices to
    // the draws, so different styles can lead to different parts being built.
    rig.plot.Chimneys = 0.5f;
    rig.plot.Dormers = 0.5f;
    rig.building.width = 12.0f;
    rig.building.depth = 9.0f;
    rig.building.eaves = 7.5f;
    rig.building.roof = 3.0f;
}

TEST(TownBuildingOrder, TheSameBuildingTwiceGivesTheSameBytes) {
    // Starts at 1 because style 0 means no seed and takes the hash from the position instead.
    for (int32_t style = 1; style <= 12; ++style) {
        SCOPED_TRACE(style);
        TownMeshRig a, b;
        for (TownMeshRig* rig : {&a, &b}) {
            genFurnishedHouse(*rig, 0.5f);
            rig->building.style = style;
            genBuild(*rig);
        }
        // The byte comparison below reads the length of a's list from both, so the sizes must
        // match before it runs.
        ASSERT_EQ(a.tile.vertices.size(), b.tile.vertices.size());
        EXPECT_EQ(std::memcmp(a.tile.vertices.data(), b.tile.vertices.data(),
                              a.tile.vertices.size() * sizeof(TownVertex)),
                  0);
        EXPECT_EQ(a.positions, b.positions);
        EXPECT_EQ(a.mainIndices, b.mainIndices);
        EXPECT_EQ(a.detailIndices, b.detailIndices);
        EXPECT_EQ(a.props.size(), b.props.size());
    }
}

TEST(TownBuildingOrder, PorchShareChangesOnlyThePorch) {
    // A garden house with one door and a flat roof whose parapet and plant the
    // later draws cannot change: a porch is the only difference.
    const auto house = [](TownMeshRig& rig, float porches) {
        // The two rigs differ only in the porch share. The facade has no door list of its own and
        // lot furnishing is off, which keeps other additions out of the comparison.
        rig.builder.layered = true;
        const int32_t brick = rig.addFacade("brick");
        rig.kit.Trim = rig.addFacade("trim");
        rig.settings.flatRoof = rig.addFacade("flat");
        rig.plot.facades = {{brick, -1}};
        rig.plot.lot = LotGarden;
        rig.plot.Porches = porches;
        rig.context.furnishLots = false;
        genBuild(rig);
    };
    TownMeshRig without, with;
    house(without, 0.0f);
    house(with, 1.0f);
    const std::vector<TownVertex>& a = without.tile.vertices;
    const std::vector<TownVertex>& b = with.tile.vertices;
    ASSERT_GT(b.size(), a.size());
    // Becomes the index of the first vertex that differs, which is where the porch starts in the
    // longer list.
    size_t first = 0;
    while (first < a.size() && genSameVertex(a[first], b[first])) ++first;
    const size_t added = b.size() - a.size();
    // The porch has to be one unbroken run: every vertex after it must equal, byte for byte, the
    // one that stands "added" places earlier in the house without a porch.
    for (size_t i = first; i < a.size(); ++i) ASSERT_TRUE(genSameVertex(a[i], b[i + added])) << i;
    for (size_t i = first; i < first + added; ++i) {
        // Taking off the building's position gives coordinates about its centre. The front wall is
        // at z = 4, half of the 8 m depth, so the porch reaches at most 1 m out and 0.95 m to
        // either side.
        const glm::vec3 local = with.positions[i] - glm::vec3(64.0f, 0.0f, 64.0f);
        EXPECT_LE(std::fabs(local.x), 0.95f + 1e-4f);
        EXPECT_GE(local.z, 4.0f - 1e-4f);
        EXPECT_LE(local.z, 5.0f + 1e-4f);
    }
    // Its triangles are the detail range's only additions; the rest index past it.
    const auto shifted = [&](std::vector<uint32_t> list) {
        // Renumbers a copy of the list as if the porch vertices had been inserted. With first =
        // 100 and added = 40, index 99 stays and 100 becomes 140.
        for (uint32_t& i : list)
            if (i >= first) i += uint32_t(added);
        return list;
    };
    // The whole main list matches after renumbering, so the porch adds no triangles to it.
    EXPECT_EQ(shifted(without.mainIndices), with.mainIndices);
    std::vector<uint32_t> detail;
    // Leaves out the indices that point into the porch. What remains must match the other house in
    // both order and content.
    for (const uint32_t i : with.detailIndices)
        if (i < first || i >= first + added) detail.push_back(i);
    EXPECT_EQ(shifted(without.detailIndices), detail);
}

TEST(TownBuildingLot, PoliceStationParksThreeCarsBeforeIt) {
    struct Case {
        bool  furnish;
        float front;
        float carZ;  // local
    };
    // The distance is measured from the building's centre: 4 m to the front wall, then 4 m more
    // for a clearance of 8 m, or 2.5 m for one of 2 m. The carZ of the last row is never read,
    // because that case ends before the cars are compared.
    for (const Case c : {Case{true, 8.0f, 4.0f + 4.0f}, Case{true, 2.0f, 4.0f + 2.5f}, Case{false, 8.0f, 0.0f}}) {
        SCOPED_TRACE(testing::Message() << c.furnish << " " << c.front);
        TownMeshRig rig;
        ModelDef    car;
        rig.kit.PoliceCar = &car;
        rig.context.furnishLots = c.furnish;
        rig.place();
        LotClearance clearance;
        clearance.front = c.front;
        buildTownBuilding(rig.context, 0, genPlan(kCivicPoliceStation, clearance), true);
        // Checked before the early exit below, so it covers the unfurnished case too: the builder
        // must not be left with this switch on once a building is done.
        EXPECT_FALSE(rig.builder.polygonSwitch);
        if (!c.furnish) {
            EXPECT_TRUE(rig.props.empty());
            continue;
        }
        ASSERT_EQ(rig.props.size(), 3u);
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(rig.props[i].model, &car);
            // The cars stand 3.2 m apart in a row along the front, at x = 61, 64.2 and 67.4 for
            // the building at 64.
            EXPECT_NEAR(rig.props[i].x, 64.0f + 2.0f - 5.0f + 3.2f * float(i), 1e-4f);
            EXPECT_NEAR(rig.props[i].z, 64.0f + c.carZ, 1e-4f);
            EXPECT_EQ(rig.props[i].scale, 1.25f);
            EXPECT_EQ(rig.props[i].range, rig.kit.PropRange);
            // propOwners runs parallel to props and holds the index of the building that placed
            // each one, here building 0.
            EXPECT_EQ(rig.propOwners[i], 0);
        }
    }
}

TEST(TownBuildingLimits, SizesThatAreNoNumbersDrawNothing) {
    const float nan = std::nanf(""), inf = INFINITY;
    struct Case {
        float width, eaves, roof;
        bool  drawn;
    };
    // A NaN in any one of the three sizes, or infinite eaves, suppresses the whole building. Eaves
    // of 1e9 m are absurd but finite, so something must still be drawn.
    const Case cases[] = {
        {10.0f, 6.0f, 0.0f, true}, {nan, 6.0f, 0.0f, false}, {10.0f, nan, 0.0f, false},
        {10.0f, inf, 0.0f, false}, {10.0f, 6.0f, nan, false}, {10.0f, 1e9f, 3.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " " << c.eaves << " " << c.roof);
        TownMeshRig rig;
        genFurnishedHouse(rig, 1.0f);
        // Set after genFurnishedHouse, which would otherwise replace these values with its own
        // sizes.
        rig.building.width = c.width;
        rig.building.eaves = c.eaves;
        rig.building.roof = c.roof;
        genBuild(rig);
        EXPECT_EQ(!rig.tile.vertices.empty(), c.drawn);
        // A NaN in any coordinate makes the sum NaN, so one test covers all three. Where nothing
        // is drawn the loop has nothing to check.
        for (const glm::vec3& p : rig.positions) ASSERT_FALSE(std::isnan(p.x + p.y + p.z));
    }
}

}  // namespace
}  // namespace bkn
