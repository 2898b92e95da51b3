// Pitched roofs read back from the tile lists: the hipped ridge and its
// cappings, terraced overhangs, dormers, the chimney's draws, the detail range
// and the gables' storey pattern.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/gtc/packing.hpp>

#include "town/pitched_roofs.h"
#include "town_mesh_fixture.h"

namespace bkn::pitched_roof_checks {

using test::TownMeshRig;

// Facade layers of the rig.
constexpr int32_t kRoofLayer = 0, kWallLayer = 1, kTrimLayer = 2, kConcreteLayer = 3, kChimneyLayer = 4,
                  kDormerLayer = 5, kDormerPlainLayer = 6;

// The tests pick parts out by colour and facade layer together, so parts that share a layer need
// different colours. Shades made by a factor, such as 0.72 for the cappings, count as colours of
// their own.
const glm::vec3 kRoofColour(0.5f, 0.2f, 0.1f);
const glm::vec3 kGableColour(0.8f, 0.7f, 0.6f);
const glm::vec3 kTrimColour(0.95f, 0.94f, 0.9f);
const glm::vec3 kChimneyColour(0.6f, 0.5f, 0.4f);
const glm::vec3 kDormerColour(0.9f, 0.85f, 0.7f);

// A triangle read back in the building's frame.
using Face = test::MeshFace;
using test::boundsOf;
using Bounds = test::FaceBounds;

// A rig of one building at (64, 64) on flat ground, yaw 0, with the roof facades.
struct RoofRig : TownMeshRig {
    RoofRig(float width, float depth, float eaves) {
        // Facades are numbered in the order they are added, so this list has to follow the layer
        // constants: "Roof" is 0 and "DormerPlain" is 6. Adding one in the middle shifts the
        // layers after it, and the next line indexes settings.facades by such a constant.
        for (const char* id : {"Roof", "Wall", "Trim", "Concrete", "Chimney", "Dormer", "DormerPlain"}) addFacade(id);
        settings.facades[kDormerLayer].plain = kDormerPlainLayer;
        kit.Trim = kTrimLayer;
        kit.Concrete = kConcreteLayer;
        building.width = width;
        building.depth = depth;
        building.eaves = eaves;
        place();
        builder.layered = true;
    }

    // Gives a plain roof with material and clearances filled in. The chimney, dormers, terraced
    // flag and storey base keep the struct's own defaults, and a test that needs them sets them on
    // the returned copy before building.
    PitchedRoof roof(PlotRoof kind, float height) const {
        PitchedRoof r;
        r.kind = kind;
        r.height = height;
        r.roof = {kRoofLayer, kRoofColour};
        r.gable = {kWallLayer, kGableColour};
        r.trimColour = kTrimColour;
        r.chimneyMaterial = {kChimneyLayer, kChimneyColour};
        r.dormer = {kDormerLayer, kDormerColour};
        r.clearance = {3.0f, 3.0f, 5.0f, 5.0f, 0};
        return r;
    }
};

// Counts triangles in the detail range. Compared with the size of the list it tells whether a part
// lies wholly in the detail range, wholly in the main one (0), or in both.
size_t detailCount(const std::vector<Face>& faces) {
    return size_t(std::count_if(faces.begin(), faces.end(), [](const Face& f) { return f.detail; }));
}

// ---------------------------------------------------------------------------

TEST(PitchedRoof, HippedRidgeRunsAlongTheLongerSideAndMeetsInAPointOnASquare) {
    struct Case {
        float     width, depth;
        glm::vec2 ridgeLo, ridgeHi;  // x z of the ridge's ends
        size_t    cappingQuads;      // four hips, and the ridge when it has a length
    };
    // The ridge's half length is the longer half side less the shorter one. For 12 x 8 that is 6 -
    // 4 = 2, so it runs from x = -2 to 2; for 8 x 16 it is 8 - 4 = 4 and runs along z. On the
    // square it is 0, which takes away the ridge's two quads and leaves two for each hip.
    const Case cases[] = {
        {10.0f, 10.0f, {0.0f, 0.0f}, {0.0f, 0.0f}, 8},
        {12.0f, 8.0f, {-2.0f, 0.0f}, {2.0f, 0.0f}, 10},
        {8.0f, 16.0f, {0.0f, -4.0f}, {0.0f, 4.0f}, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.depth);
        RoofRig  rig(c.width, c.depth, 6.0f);
        // The draw state goes in by reference, so a build that takes no draw must hand it back
        // unchanged. The starting value has no meaning of its own.
        uint32_t state = 7;
        buildPitchedRoof(rig.context, rig.roof(RoofHip, 3.0f), state);
        EXPECT_EQ(state, 7u) << "no chimney, no draw";

        const std::vector<Face> slopes = rig.faces(kRoofColour, kRoofLayer);
        ASSERT_FALSE(slopes.empty());
        EXPECT_EQ(detailCount(slopes), 0u);
        // The level distance from the wall to the ridge, which sets the slope's steepness as rise
        // over run. For 12 x 8 it is 4 m.
        const float run = std::min(c.width, c.depth) / 2.0f;
        // Gathers the corners that lie at ridge height, which is eaves 6 plus rise 3. As the ridge
        // follows one axis, the low and high corners of this box are its two ends, and on the
        // square they fall together.
        Bounds      ridge;
        for (const Face& f : slopes) {
            EXPECT_GT(f.normal().y, 0.0f) << "every slope faces up";
            for (const glm::vec3& p : f.p)
                if (std::fabs(p.y - 9.0f) < 1e-4f) {
                    ridge.lo = glm::min(ridge.lo, p);
                    ridge.hi = glm::max(ridge.hi, p);
                }
        }
        EXPECT_NEAR(ridge.lo.x, c.ridgeLo.x, 1e-4f);
        EXPECT_NEAR(ridge.lo.z, c.ridgeLo.y, 1e-4f);
        EXPECT_NEAR(ridge.hi.x, c.ridgeHi.x, 1e-4f);
        EXPECT_NEAR(ridge.hi.z, c.ridgeHi.y, 1e-4f);
        const Bounds all = boundsOf(slopes);
        // The slope keeps its pitch beyond the wall, so its low edge drops under the eaves. With a
        // run of 4 m the drop is 3 * 0.35 / 4 = 0.2625 m, which puts the edge at 5.7375 m.
        EXPECT_NEAR(all.lo.y, 6.0f - 3.0f * 0.35f / run, 1e-4f) << "the slopes run on 0.35 m past the walls";
        EXPECT_NEAR(all.hi.y, 9.0f, 1e-4f);
        EXPECT_NEAR(all.hi.x, c.width / 2.0f + 0.35f, 1e-4f);
        EXPECT_NEAR(all.hi.z, c.depth / 2.0f + 0.35f, 1e-4f);

        // Cappings use the roof's own layer and are told from the slopes by the darker shade
        // alone.
        const std::vector<Face> cappings = rig.faces(kRoofColour * 0.72f, kRoofLayer);
        // A quad reads back as two triangles, hence the doubling.
        EXPECT_EQ(cappings.size(), c.cappingQuads * 2);
        EXPECT_EQ(detailCount(cappings), cappings.size());
        EXPECT_NEAR(boundsOf(cappings).hi.y, 9.1f, 1e-4f) << "raised 0.1 m over the ridge";
    }
}

TEST(PitchedRoof, TerracedGableHasNoOverhangWhereTheNeighbourStandsClose) {
    struct Case {
        bool  terraced;
        float side1, side2;
        float left, right;  // overhangs
    };
    // Each end is decided by its own clearance: side1 for the end at -x, side2 for the one at +x.
    // The rows with 0.49 and 0.5 fix the limit, as 0.5 m still keeps the overhang and 0.49 m loses
    // it. The last row shows that a roof which is not terraced ignores both clearances.
    const Case cases[] = {
        {true, 0.3f, 2.0f, 0.0f, 0.25f},
        {true, 2.0f, 0.3f, 0.25f, 0.0f},
        {true, 0.5f, 0.49f, 0.25f, 0.0f},
        {true, 0.49f, 0.5f, 0.0f, 0.25f},
        {false, 0.3f, 0.0f, 0.25f, 0.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.terraced << " " << c.side1 << " " << c.side2);
        RoofRig     rig(10.0f, 8.0f, 6.0f);
        PitchedRoof roof = rig.roof(RoofGable, 3.0f);
        roof.terraced = c.terraced;
        roof.clearance.side1 = c.side1;
        roof.clearance.side2 = c.side2;
        uint32_t state = 7;
        buildPitchedRoof(rig.context, roof, state);

        const Bounds slopes = boundsOf(rig.faces(kRoofColour, kRoofLayer));
        EXPECT_NEAR(slopes.lo.x, -5.0f - c.left, 1e-5f);
        EXPECT_NEAR(slopes.hi.x, 5.0f + c.right, 1e-5f);

        // The verge's bargeboard: a trim quad standing wholly at the slope's end.
        const auto boards = [&](float x) {
            // Counts trim triangles with all three corners in the plane at x. Soffits and fascias
            // also use this colour and layer, but a triangle that merely touches the plane with a
            // corner or an edge does not count.
            size_t n = 0;
            for (const Face& f : rig.faces(kTrimColour, kTrimLayer))
                if (std::all_of(f.p.begin(), f.p.end(), [&](const glm::vec3& p) { return std::fabs(p.x - x) < 1e-5f; }))
                    ++n;
            return n;
        };
        // Four triangles are two quads. Without an overhang the plane looked at is the end wall
        // itself, and there no board may stand.
        EXPECT_EQ(boards(-5.0f - c.left), c.left > 0.0f ? 4u : 0u);
        EXPECT_EQ(boards(5.0f + c.right), c.right > 0.0f ? 4u : 0u);

        const Bounds gables = boundsOf(rig.faces(kGableColour, kWallLayer));
        EXPECT_NEAR(gables.lo.x, -5.0f, 1e-5f) << "the gable walls stand on the end walls";
        EXPECT_NEAR(gables.hi.x, 5.0f, 1e-5f);
    }
}

TEST(PitchedRoof, DormersNeedRoomUnderTheRidge) {
    struct Case {
        PlotRoof           kind;
        float              width, depth, height;
        bool               dormers;
        std::vector<float> centres;
    };
    // W and R in the row notes are half the width and half the depth. Between the dormer's base
    // level F and the main ridge lies 0.45 of the rise: 2.07 m for a rise of 4.6, which is too
    // little, and 2.25 m for a rise of 5, which is enough.
    const Case cases[] = {
        {RoofGable, 12.0f, 8.0f, 4.6f, true, {}},  // the dormer ridge would come within 0.25 m of the main one
        {RoofGable, 12.0f, 8.0f, 5.0f, true, {-2.7f, 2.7f}},
        {RoofGable, 8.0f, 8.0f, 5.0f, true, {0.0f}},     // W < 5: one
        {RoofGable, 12.0f, 7.8f, 5.0f, true, {}},        // R below 4
        {RoofGable, 12.0f, 8.0f, 5.0f, false, {}},       // not drawn
        {RoofHip, 12.0f, 8.0f, 5.0f, true, {-2.7f, 2.7f}},
        {RoofHip, 8.0f, 12.0f, 5.0f, true, {}},          // a turned hipped roof takes none
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.kind) << " " << c.width << " x " << c.depth << " rise " << c.height);
        RoofRig     rig(c.width, c.depth, 6.0f);
        PitchedRoof roof = rig.roof(c.kind, c.height);
        roof.dormers = c.dormers;
        uint32_t state = 7;
        buildPitchedRoof(rig.context, roof, state);

        // Each dormer's window is one quad; its corners give its centre.
        const std::vector<Face> windows = rig.faces(kDormerColour, kDormerLayer);
        // Two triangles for each window. This has to stop the test on a mismatch, since the loop
        // below indexes the list in pairs and expects the dormers in order of rising x.
        ASSERT_EQ(windows.size(), 2 * c.centres.size());
        // F is the level the dormer is measured from, 55% of the way up the rise. With a rise of 5
        // it is 6 + 2.75 = 8.75 m, so the window reaches from 8.65 to 10.05 m. With R = 4 it
        // stands at z = 1.8.
        const float R = c.depth / 2.0f, F = 6.0f + 0.55f * c.height;
        for (size_t i = 0; i < c.centres.size(); ++i) {
            const Bounds b = boundsOf({windows[2 * i], windows[2 * i + 1]});
            EXPECT_NEAR((b.lo.x + b.hi.x) / 2.0f, c.centres[i], 1e-4f);
            EXPECT_NEAR(b.hi.x - b.lo.x, 1.7f, 1e-4f);
            // Low and high z are both held to the same value, so the window is upright and
            // parallel to the front wall.
            EXPECT_NEAR(b.lo.z, 0.45f * R, 1e-4f);
            EXPECT_NEAR(b.hi.z, 0.45f * R, 1e-4f);
            EXPECT_NEAR(b.lo.y, F - 0.1f, 1e-4f);
            EXPECT_NEAR(b.hi.y, F + 1.3f, 1e-4f);
            EXPECT_GT(windows[2 * i].normal().z, 0.99f) << "the window faces the street";
        }
        // A cheek is a single triangle, so a dormer gives two. They land on the plain layer
        // because the rig names it as the dormer facade's plain companion.
        EXPECT_EQ(rig.faces(kDormerColour, kDormerPlainLayer).size(), 2 * c.centres.size())
            << "two cheeks in the plain companion";
    }
}

TEST(PitchedRoof, ChimneyDrawsItsPlaceThenItsPots) {
    struct Case {
        PlotRoof kind;
        float    width, depth;
        bool     terraced;
    };
    const Case cases[] = {
        {RoofHip, 12.0f, 8.0f, false},
        {RoofHip, 8.0f, 12.0f, false},
        {RoofGable, 10.0f, 8.0f, false},
        {RoofGable, 10.0f, 8.0f, true},
    };
    for (const Case& c : cases)
        for (const uint32_t seed : {1u, 77u, 4242u, 0x9E3779B9u, 123456789u}) {
            SCOPED_TRACE(testing::Message() << int(c.kind) << " " << c.width << " x " << c.depth << " terraced "
                                            << c.terraced << " seed " << seed);
            RoofRig     rig(c.width, c.depth, 6.0f);
            PitchedRoof roof = rig.roof(c.kind, 3.0f);
            roof.chimney = true;
            roof.terraced = c.terraced;
            // The build advances this state while the replica further down starts from the same
            // seed. Any change in the number or order of draws in the builder has to be made in
            // the replica too.
            uint32_t state = seed;
            buildPitchedRoof(rig.context, roof, state);

            // The same draws taken by hand, in their order: where, then how many pots.
            uint32_t  replica = seed;
            glm::vec2 at(0.0f);  // x z in the building
            float     top = 0.0f;
            const float W = c.width / 2.0f, D = c.depth / 2.0f, Y = 9.0f;
            if (c.kind == RoofHip) {
                const float half = std::max(W, D), run = std::min(W, D);
                // Maps a draw from 0..1 onto the ridge's length. For 12 x 8 half is 6 and run is
                // 4, so the chimney lies within 2 m of the middle. This draw comes before the one
                // for the side, and swapping them would move the chimney.
                const float along = (2.0f * nextDraw(replica) - 1.0f) * (half - run);
                const float across = nextDraw(replica) < 0.5f ? 0.7f : -0.7f;
                // On a roof deeper than wide the ridge runs along z, so the pair is turned by a
                // quarter: across becomes x and along becomes -z. The sign matters, because
                // without it the chimney would be looked for at the mirrored place.
                at = D > W ? glm::vec2(across, -along) : glm::vec2(along, across);
                top = Y + 0.5f;
            } else {
                // A terraced gable has its chimney centred on the end wall at +x and takes no draw
                // for the place, so the pots get the first draw. Otherwise one draw picks the end,
                // and the stack's centre stays 0.7 m inside the wall.
                at.x = c.terraced ? W : (nextDraw(replica) < 0.5f ? W - 0.7f : -(W - 0.7f));
                top = Y + 0.9f;
            }
            // Cutting off the fraction gives one pot for draws under 0.4, two from 0.4 up to 0.8
            // and three above that, so three pots come half as often as one or two.
            const int32_t pots = 1 + int32_t(2.5f * nextDraw(replica));
            // Equal states show that the builder took as many draws as the replica, with none left
            // over for later users of the state.
            EXPECT_EQ(state, replica);

            const std::vector<Face> stack = rig.faces(kChimneyColour * 0.92f, kChimneyLayer);
            ASSERT_EQ(stack.size(), 8u) << "four sides";
            EXPECT_EQ(detailCount(stack), 0u);
            const Bounds s = boundsOf(stack);
            EXPECT_NEAR((s.lo.x + s.hi.x) / 2.0f, at.x, 1e-4f);
            EXPECT_NEAR((s.lo.z + s.hi.z) / 2.0f, at.y, 1e-4f);
            // The stack starts 0.5 m under the eaves, so its open foot is hidden inside the
            // building.
            EXPECT_NEAR(s.lo.y, 5.5f, 1e-4f);
            EXPECT_NEAR(s.hi.y, top, 1e-4f);
            // 0.9 m along the ridge, 0.64 m across it.
            const bool alongZ = c.kind == RoofHip && D > W;
            EXPECT_NEAR(s.hi.x - s.lo.x, alongZ ? 0.64f : 0.9f, 1e-4f);

            const std::vector<Face> cap = rig.faces(glm::vec3(0.6f), kConcreteLayer);
            // Twelve triangles are the six faces of a box. The cap sits on the stack, which has no
            // top face of its own.
            EXPECT_EQ(cap.size(), 12u);
            EXPECT_NEAR(boundsOf(cap).hi.y, top + 0.12f, 1e-4f);

            const std::vector<Face> potFaces = rig.faces({0.62f, 0.33f, 0.2f}, kTrimLayer);
            EXPECT_EQ(potFaces.size(), size_t(pots) * 10u) << "four sides and a top each";
            EXPECT_EQ(detailCount(potFaces), potFaces.size());
            // Pots are measured from the top of the stack, not of the cap, so they show 0.55 -
            // 0.12 = 0.43 m above the concrete.
            EXPECT_NEAR(boundsOf(potFaces).hi.y, top + 0.55f, 1e-4f);
        }

    // A chimney drawn without a facade to build it in makes no draw.
    RoofRig     rig(10.0f, 8.0f, 6.0f);
    PitchedRoof roof = rig.roof(RoofGable, 3.0f);
    roof.chimney = true;
    // A negative layer means there is no facade. The gable would otherwise take two draws, one for
    // the end and one for the pots.
    roof.chimneyMaterial.layer = -1;
    uint32_t state = 99;
    buildPitchedRoof(rig.context, roof, state);
    EXPECT_EQ(state, 99u);
}

TEST(PitchedRoof, TrimsGoToTheDetailRangeAndDownpipesReachUnderTheGround) {
    for (const PlotRoof kind : {RoofHip, RoofGable}) {
        SCOPED_TRACE(int(kind));
        RoofRig rig(10.0f, 8.0f, 6.0f);
        // With the ground at 1.5 m the downpipes' foot must come out at 1.3 m, which shows that it
        // follows the ground's height.
        std::fill(rig.heights.begin(), rig.heights.end(), 1.5f);
        rig.builder.detail = true;  // left on by someone before: the slopes still go to the main range
        PitchedRoof roof = rig.roof(kind, 3.0f);
        roof.chimney = true;
        uint32_t state = 5;
        buildPitchedRoof(rig.context, roof, state);
        // The build also has to leave the switch off, or whatever the caller adds next would land
        // in the detail range.
        EXPECT_FALSE(rig.builder.detail);

        // The two flags tell in which ranges the part must have faces. Both are set for the trim
        // colour, because soffits and fascias share it but go to different ranges.
        struct Part {
            glm::vec3 colour;
            int32_t   layer;
            bool      main, detail;
        };
        const Part parts[] = {
            {kRoofColour, kRoofLayer, true, false},                  // slopes
            {kRoofColour * 0.72f, kRoofLayer, false, true},          // cappings
            {kTrimColour, kTrimLayer, true, true},                   // soffits; fascias, verges
            {kTrimColour * 0.85f, kTrimLayer, false, true},          // gutters and downpipes
            {kChimneyColour * 0.92f, kChimneyLayer, true, false},    // stack
            {{0.62f, 0.33f, 0.2f}, kTrimLayer, false, true},         // pots
        };
        for (const Part& p : parts) {
            const std::vector<Face> faces = rig.faces(p.colour, p.layer);
            const size_t            detail = detailCount(faces);
            // More faces than detail faces means that at least one lies in the main range. The
            // printed red value tells which part failed.
            EXPECT_EQ(faces.size() > detail, p.main) << p.colour.r;
            EXPECT_EQ(detail > 0, p.detail) << p.colour.r;
        }

        // Two gutters of three faces, four downpipes of three.
        const std::vector<Face> gutters = rig.faces(kTrimColour * 0.85f, kTrimLayer);
        // Three faces of two triangles make 6 for each gutter and each downpipe, so 12 + 24 = 36
        // in all.
        EXPECT_EQ(gutters.size(), 2u * 6u + 4u * 6u);
        // Both roof kinds have a run of 4 m here, half the depth of 8, so one value does for both:
        // 6 - 0.2625 = 5.7375 m. The gutters' top edge hangs 0.1 m under it.
        const float lowEaves = 6.0f - 3.0f * 0.35f / 4.0f;
        const Bounds b = boundsOf(gutters);
        EXPECT_NEAR(b.lo.y, 1.3f, 1e-4f) << "0.2 m under the ground";
        EXPECT_NEAR(b.hi.y, lowEaves - 0.1f, 1e-4f);
        EXPECT_NEAR(b.hi.z, 4.0f + 0.35f + 0.13f, 1e-4f);
    }
}

TEST(PitchedRoof, GablesCarryOnTheWallsStoreyPattern) {
    // Eaves at 7.5 m: three storeys of 2.5 m, storey scale 2.5 / 3.
    RoofRig rig(10.0f, 8.0f, 7.5f);
    // The storey scale shrinks the texture's 3 m storey to the building's 2.5 m.
    rig.context.L = 2.5f / 3.0f;
    PitchedRoof roof = rig.roof(RoofGable, 3.0f);
    roof.storeyBase = 2.5f;
    uint32_t state = 1;
    buildPitchedRoof(rig.context, roof, state);

    const std::vector<Face> gables = rig.faces(kGableColour, kWallLayer);
    // Each gable wall is one triangle.
    ASSERT_EQ(gables.size(), 2u);
    for (const Face& f : gables) {
        EXPECT_GT(std::fabs(f.normal().x), 0.99f);
        // The building is centred on x = 0, so a normal pointing away from the middle has the same
        // sign as the corner's x. One check thus does for both ends.
        EXPECT_GT(f.normal().x * f.p[0].x, 0.0f) << "each gable faces out";
        // v counts down the storeys: one 3 m texture storey is 2.5 m here.
        const auto v = [&](int k) { return glm::unpackHalf1x16(rig.tile.vertices[f.index[size_t(k)]].uv[1]); };
        const auto u = [&](int k) { return glm::unpackHalf1x16(rig.tile.vertices[f.index[size_t(k)]].uv[0]); };
        for (int k = 1; k < 3; ++k) {
            // v moves by 1 over 5 m, which is two storeys of 2.5 m; a corner 3 m higher has a v
            // lower by 0.6. Only differences between corners are compared, so the pattern's
            // starting point is not tested here.
            EXPECT_NEAR(v(k) - v(0), -(f.p[size_t(k)].y - f.p[0].y) / 5.0f, 2e-3f);
            // u moves by 1 over 12 m of z, so 8 m of wall covers about 0.667 of the texture.
            EXPECT_NEAR(u(k) - u(0), (f.p[size_t(k)].z - f.p[0].z) / 12.0f, 2e-3f);
        }
    }
}

TEST(PitchedRoof, AnyHeldSizeEndsAndAMissingRiseBuildsNothing) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float    width, depth, eaves, rise;
        bool     built;
    };
    // A rise of zero, NaN or infinity builds nothing at all, while a NaN eaves height with a good
    // rise must still give triangles. The large and small sizes check that the build comes to an
    // end.
    const Case cases[] = {
        {500.0f, 500.0f, 500.0f, 1000.0f, true},
        {2.0f, 2.0f, 1.0f, 0.6f, true},
        {10.0f, 8.0f, 6.0f, 0.0f, false},
        {10.0f, 8.0f, 6.0f, nan, false},
        {10.0f, 8.0f, 6.0f, std::numeric_limits<float>::infinity(), false},
        {10.0f, 8.0f, nan, 3.0f, true},
    };
    for (const PlotRoof kind : {RoofHip, RoofGable})
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << int(kind) << " " << c.width << " " << c.eaves << " " << c.rise);
            RoofRig     rig(c.width, c.depth, c.eaves);
            PitchedRoof roof = rig.roof(kind, c.rise);
            // Both extras are switched on so that their placing also meets the extreme sizes and
            // the bad numbers.
            roof.chimney = roof.dormers = true;
            uint32_t state = 3;
            buildPitchedRoof(rig.context, roof, state);
            EXPECT_EQ(rig.triangles() > 0, c.built);
            // This must hold on the path that builds nothing as well.
            EXPECT_FALSE(rig.builder.detail);
        }
}

}  // namespace bkn::pitched_roof_checks
