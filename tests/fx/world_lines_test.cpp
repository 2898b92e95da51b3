// Ground lines and rings as the overlay receives them: clipped to the screen
// above the HUD's bar, dashed rings that follow the ground, weapon, radar and
// coverage rings, and which selections get rings at all.

#include "fx/world_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "data/building_def.h"
#include "data/unit_def.h"
#include "data/weapon_def.h"
#include "render/camera.h"
#include "render/font.h"
#include "render/renderer.h"
#include "sim/air_picture.h"
#include "sim/components.h"
#include "sim/sim_fixture.h"

namespace bkn {
namespace {

// Checks the overlay's ground rings and lines by drawing them into a real renderer's queue and
// reading the queued vertices back. A RingScene gives a flat world and a projection whose pixels
// are a plain multiple of metres, so a queued quad can be turned back into a line on the ground
// and compared in metres. The tests start with step counts and clipping, go on to single rings and
// lines, and end with whole calls that choose rings from weapons, selections, hover and placement.
// Ring tests keep their rings wholly on the screen wherever they count lines, because clipped
// pieces would change the count.
constexpr float kRingScreen = 900.0f;  // pixels a side
constexpr float kRingNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kRingInf = std::numeric_limits<float>::infinity();

// A projection where pixel x = px . (x, y, z, 1) and pixel y = py . (x, y, z, 1).
glm::mat4 ringPixelMatrix(glm::vec4 px, glm::vec4 py) {
    glm::mat4 m(0.0f);
    // glm indexes by column first, so m[c][0] and m[c][1] fill the rows that produce clip x and
    // clip y. The y row is negated because pixel y grows downward.
    for (int32_t c = 0; c < 4; ++c) {
        m[c][0] = 2.0f * px[c] / kRingScreen;
        m[c][1] = -2.0f * py[c] / kRingScreen;
    }
    // Moves the origin from the screen's middle to its top left corner: a dot product of 0 must
    // give ndc (-1, 1), and 900 must give (1, -1).
    m[3][0] -= 1.0f;
    m[3][1] += 1.0f;
    m[3][3] = 1.0f;
    return m;
}

// One line as queued: its ends (the middle of the quad's short sides), width and colour.
struct RingLine {
    glm::vec2 a, b;
    float     width;
    glm::vec4 colour;
};

// A flat world of 128 m seen from straight above, `across` metres over the
// screen's width, with the ground at 0 m.
struct RingScene {
    test::SimWorld sim;
    // Refers into sim, so sim has to be declared, and thereby constructed, before it.
    Registry&      reg = sim.world->registry;
    Renderer       renderer;
    Camera         camera;
    OverlayView    view;
    float          pixelsPerMetre;

    // At the default 128 m a metre is 900 / 128 = 7.03 pixels; at 1000 m it is 0.9. The view keeps
    // pointers to this scene's own renderer and camera, so a scene must stay where it was built: a
    // copy's view would still draw into the first one.
    explicit RingScene(float across = 128.0f) : pixelsPerMetre(kRingScreen / across) {
        Terrain& t = sim.world->terrain;
        std::fill(t.heights.begin(), t.heights.end(), 0.0f);
        // The terrain's second height array is emptied so that the heights filled above, or
        // refilled later by a test, are what the overlay stands on.
        t.surfaceHeights.clear();
        camera.viewportWidth = camera.viewportHeight = int32_t(kRingScreen);
        // World x becomes pixel x and world z becomes pixel y. Height is ignored, so the lift of
        // the lines above the ground doesn't shift them on the screen.
        camera.viewProj = ringPixelMatrix({pixelsPerMetre, 0, 0, 0}, {0, 0, pixelsPerMetre, 0});
        camera.eye = {64.0f, 200.0f, 300.0f};  // far to +z of the map's middle
        view.renderer = &renderer;
        view.camera = &camera;
        view.world = sim.world.get();
        view.screenWidth = view.screenHeight = view.barTop = kRingScreen;
    }

    // Hands out the live vertices of the renderer's current overlay layer, so tests can also clear
    // or shorten the queue between steps.
    std::vector<OverlayVertex>& queued() { return renderer.overlayLayers[renderer.overlayLayer].vertices; }

    // Rebuilds lines from the queue, taking six vertices (two triangles) as one quad. Vertices 0
    // and 5 are the two corners at the start, 1 and 2 the two at the end; averaging each pair
    // gives the ends, and the distance from 0 to 5 is the width. Text glyphs in the queue would be
    // read as lines too, so they have to be removed first.
    std::vector<RingLine> lines() {
        const std::vector<OverlayVertex>& v = queued();
        std::vector<RingLine>             out;
        for (size_t i = 0; i + 6 <= v.size(); i += 6) {
            const glm::vec2 a0{v[i].x, v[i].y}, b0{v[i + 1].x, v[i + 1].y}, b1{v[i + 2].x, v[i + 2].y},
                a1{v[i + 5].x, v[i + 5].y};
            out.push_back({(a0 + a1) * 0.5f, (b0 + b1) * 0.5f, glm::length(a1 - a0),
                           {v[i].r, v[i].g, v[i].b, v[i].a}});
        }
        return out;
    }

    // The ground point (metres) under a pixel.
    glm::vec2 ground(glm::vec2 pixel) const { return pixel / pixelsPerMetre; }

    // The second coordinate of the position is world z. Previous and current transforms are equal,
    // so the unit is drawn in the same place at any point between ticks until a test changes one.
    // The component keeps the address of the def, which must outlive the scene.
    Entity selectedUnit(const UnitDef& def, int32_t seat, glm::vec2 at) {
        const Entity e = reg.create();
        reg.emplace<Transform>(e, Transform{.x = at.x, .z = at.y});
        reg.emplace<PrevTransform>(e, PrevTransform{.x = at.x, .z = at.y});
        reg.emplace<Unit>(e, Unit{.def = &def});
        reg.emplace<Owner>(e, Owner{seat});
        reg.emplace<Selected>(e);
        return e;
    }

    Entity building(const BuildingDef& def, int32_t seat, glm::vec2 at, bool selected) {
        const Entity e = reg.create();
        reg.emplace<Transform>(e, Transform{.x = at.x, .z = at.y});
        reg.emplace<Building>(e, Building{.def = &def});
        reg.emplace<Owner>(e, Owner{seat});
        if (selected) reg.emplace<Selected>(e);
        return e;
    }
};

// What one ring looks like from its lines.
struct RingSeen {
    float     radius;  // metres
    float     width;   // pixels
    glm::vec4 colour;
    int32_t   lines;
};

// Compares with a small tolerance, since the faded and scaled alphas come out of float arithmetic.
bool ringSameColour(const glm::vec4& a, const glm::vec4& b) {
    for (int32_t k = 0; k < 4; ++k)
        if (std::abs(a[k] - b[k]) > 1e-5f) return false;
    return true;
}

// The lines grouped into rings about a centre by width and colour, in order of first line.
std::vector<RingSeen> ringsAbout(RingScene& scene, glm::vec2 centre) {
    std::vector<RingSeen> rings;
    for (const RingLine& line : scene.lines()) {
        const float r = glm::length(scene.ground(line.a) - centre);
        auto        it = std::find_if(rings.begin(), rings.end(), [&](const RingSeen& s) {
            return std::abs(s.width - line.width) < 1e-3f && ringSameColour(s.colour, line.colour) &&
                   std::abs(s.radius - r) < 0.05f;
        });
        if (it == rings.end()) rings.push_back({r, line.width, line.colour, 1});
        else ++it->lines;
    }
    return rings;
}

bool ringAllFinite(const std::vector<OverlayVertex>& vertices) {
    return std::all_of(vertices.begin(), vertices.end(), [](const OverlayVertex& v) {
        return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.r) && std::isfinite(v.a);
    });
}

// Leaves the target flags at their defaults; the tests below expect such a weapon to get the
// ground colour.
WeaponDef ringGroundWeapon(float range, float minRange = 0.0f) {
    WeaponDef w;
    w.Range = range;
    w.MinRange = minRange;
    return w;
}

// Hits aircraft only and gains range under the seat's radar.
WeaponDef ringAntiAir(float range, float bonus = 1.0f) {
    WeaponDef w = ringGroundWeapon(range);
    w.hitsGround = false;
    w.hitsHelicopters = w.hitsJets = true;
    w.RadarBonus = bonus;
    return w;
}

glm::vec4 ringFaded(glm::vec4 c, float k) { return {c.r, c.g, c.b, c.a * k}; }

//-----------------------------------------------------------------------------

TEST(WorldLines, RingStepsAndPiecesFollowTheStepLength) {
    struct Case {
        float   radius, share;
        int32_t steps, pieces;
    };
    const Case cases[] = {
        {40.0f, 0.6f, 101, 1},    // 2.5 m steps: round(251.3 / 2.5)
        {10.0f, 0.6f, 25, 1},
        {1.0f, 0.6f, 12, 1},      // never fewer than 12
        {100.0f, 0.6f, 126, 1},   // 5 m steps
        {200.0f, 0.6f, 126, 2},   // 10 m steps
        {400.0f, 0.6f, 126, 3},   // 20 m steps
        {400.0f, 0.2f, 126, 1},
        {2000.0f, 1.0f, 628, 5},
        {2000.0f, 7.0f, 628, 5},  // a share above 1 draws the whole step
        {1e7f, 0.6f, kRingMaxSteps, 3},
        {1e30f, 0.6f, kRingMaxSteps, 3},
        {kRingInf, 0.6f, kRingMaxSteps, 3},
        {kRingNaN, kRingNaN, 12, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ringSteps(c.radius), c.steps) << "radius " << c.radius;
        EXPECT_EQ(ringPieces(c.radius, c.share), c.pieces) << "radius " << c.radius << " share " << c.share;
    }
}

// Draws one ring per case around the middle of the map and checks every queued line's ends,
// length, width and colour. Width grows with the screen height from 900 pixels up, so 1800 turns 2
// into 4, but it doesn't shrink below that.
TEST(WorldLines, RingIsDashedOnTheGroundAtItsRadius) {
    struct Case {
        float   across, radius, share, screenHeight;
        int32_t lines;
        float   width;  // pixels of a width-2 ring
    };
    const Case cases[] = {
        {128.0f, 40.0f, 0.6f, 900.0f, 101, 2.0f},
        {128.0f, 10.0f, 0.2f, 900.0f, 25, 2.0f},
        {128.0f, 1.0f, 0.6f, 450.0f, 12, 2.0f},  // a small screen keeps the width
        {128.0f, 40.0f, 0.6f, 1800.0f, 101, 4.0f},
        {1000.0f, 400.0f, 0.6f, 900.0f, 126 * 3, 2.0f},
    };
    for (const Case& c : cases) {
        RingScene       scene(c.across);
        const glm::vec2 centre{c.across * 0.5f, c.across * 0.5f};
        // Only the height used for scaling widths changes; the camera and the clip limits stay at
        // 900, so the ring remains complete.
        scene.view.screenHeight = c.screenHeight;
        drawTerrainRing(scene.view, centre, c.radius, kRingGround, 2.0f, c.share);
        const std::vector<RingLine> lines = scene.lines();
        ASSERT_EQ(int32_t(lines.size()), c.lines) << "radius " << c.radius;
        // The 400 m ring has 126 steps of 3 pieces, hence its 378 lines.
        const int32_t n = ringSteps(c.radius), k = ringPieces(c.radius, c.share);
        // Each step covers 2 pi / n, the dash takes its share of that, and the pieces split the
        // dash evenly. For the 40 m ring it is 6.283 / 101 * 0.6 = 0.0373 radians.
        const float   piece = 6.2831853f / float(n) * c.share / float(k);  // radians
        for (const RingLine& line : lines) {
            ASSERT_NEAR(glm::length(scene.ground(line.a) - centre), c.radius, 0.01f + c.radius * 1e-4f);
            ASSERT_NEAR(glm::length(scene.ground(line.b) - centre), c.radius, 0.01f + c.radius * 1e-4f);
            // A straight piece is a chord, 2 r sin(angle / 2), or about 1.49 m for the 40 m ring.
            // Converting the difference of two pixels works because ground() only scales. The
            // tolerance grows with the radius, as float error does.
            ASSERT_NEAR(glm::length(scene.ground(line.b - line.a)), 2.0f * c.radius * std::sin(piece * 0.5f),
                        0.01f + c.radius * 1e-4f);
            ASSERT_NEAR(line.width, c.width, 1e-4f);
            ASSERT_TRUE(ringSameColour(line.colour, kRingGround));
        }
        // The first dash starts at angle 0, on the +x side.
        EXPECT_NEAR(scene.ground(lines[0].a).x, centre.x + c.radius, 0.01f);
        EXPECT_NEAR(scene.ground(lines[0].a).y, centre.y, 0.01f);
    }
}

// Feeds NaN, infinite, negative and enormous values into each numeric argument. The calls must
// return, and whatever they queue must be finite, because one bad vertex would spoil its triangle
// on the screen.
TEST(WorldLines, HostileRingsEndAndQueueOnlyFiniteVertices) {
    struct Case {
        glm::vec2 centre;
        float     radius, width, share;
        bool      drawn;
    };
    const Case cases[] = {
        {{64, 64}, 0.5f, 2.0f, 0.6f, false},  // 0.5 m and less draw nothing
        {{64, 64}, -3.0f, 2.0f, 0.6f, false},
        {{64, 64}, kRingNaN, 2.0f, 0.6f, false},
        {{64, 64}, kRingInf, 2.0f, 0.6f, false},
        {{64, 64}, -kRingInf, 2.0f, 0.6f, false},
        {{kRingNaN, 64}, 20.0f, 2.0f, 0.6f, false},
        {{64, kRingInf}, 20.0f, 2.0f, 0.6f, false},
        {{64, 64}, 20.0f, kRingNaN, 0.6f, false},
        {{64, 64}, 20.0f, kRingInf, 0.6f, false},
        {{64, 64}, 20.0f, 2.0f, kRingNaN, false},
        {{64, 64}, 0.6f, 2.0f, 0.6f, true},
        {{64, 64}, 1e6f, 2.0f, 0.6f, false},   // thousands of steps, all off the screen
        {{64, 64}, 1e30f, 2.0f, 0.6f, false},
    };
    for (const Case& c : cases) {
        RingScene scene;
        drawTerrainRing(scene.view, c.centre, c.radius, kRingGround, c.width, c.share);
        EXPECT_EQ(!scene.queued().empty(), c.drawn) << "radius " << c.radius << " width " << c.width;
        // Six vertices a line, with room for six lines a step, bounds the queue whatever the
        // radius.
        EXPECT_LE(scene.queued().size(), size_t(kRingMaxSteps) * 6u * 6u);
        EXPECT_TRUE(ringAllFinite(scene.queued())) << "radius " << c.radius;
    }
}

// The visible area here is 900 wide and ends at the bar's top, 800. Points exactly on an edge
// count as inside, and the direction from a to b survives the clipping.
TEST(WorldLines, SegmentsAreClippedToTheScreenAboveTheBar) {
    struct Case {
        const char* what;
        glm::vec2   a, b;
        bool        kept;
        glm::vec2   clippedA, clippedB;
    };
    // "From under the bar" crosses y = 800 halfway, so x is 200. "Corner to corner" ends at (800,
    // 800) because the bar cuts it before the right edge does. "Past the corner" has no single
    // edge with both ends outside it, yet at y = 0 it is already at x = 950, so it must be dropped
    // as well.
    const Case cases[] = {
        {"inside", {10, 10}, {200, 300}, true, {10, 10}, {200, 300}},
        {"both left", {-10, 100}, {-5, 200}, false, {}, {}},
        {"vertical left", {-1, 100}, {-1, 200}, false, {}, {}},
        {"below the bar", {100, 850}, {300, 890}, false, {}, {}},
        {"crossing the bar top", {100, 700}, {100, 900}, true, {100, 700}, {100, 800}},
        {"from under the bar", {300, 900}, {100, 700}, true, {200, 800}, {100, 700}},
        {"crossing the left edge", {-100, 100}, {100, 100}, true, {0, 100}, {100, 100}},
        {"across the screen", {-100, 50}, {1000, 50}, true, {0, 50}, {900, 50}},
        {"corner to corner", {-10, -10}, {910, 910}, true, {0, 0}, {800, 800}},
        {"past the corner", {850, -100}, {1000, 50}, false, {}, {}},
        {"along the bar top", {100, 800}, {200, 800}, true, {100, 800}, {200, 800}},
        {"a NaN end", {kRingNaN, 10}, {200, 300}, false, {}, {}},
        {"an infinite end", {10, 10}, {kRingInf, 300}, false, {}, {}},
    };
    for (const Case& c : cases) {
        // The call shortens its arguments in place, so it works on copies of the case's ends.
        glm::vec2  a = c.a, b = c.b;
        const bool kept = clipScreenSegment(a, b, 900.0f, 800.0f);
        ASSERT_EQ(kept, c.kept) << c.what;
        // The ends are compared only for a kept segment; a dropped one promises nothing about
        // them.
        if (!kept) continue;
        EXPECT_NEAR(a.x, c.clippedA.x, 1e-3f) << c.what;
        EXPECT_NEAR(a.y, c.clippedA.y, 1e-3f) << c.what;
        EXPECT_NEAR(b.x, c.clippedB.x, 1e-3f) << c.what;
        EXPECT_NEAR(b.y, c.clippedB.y, 1e-3f) << c.what;
    }
}

// Goes through the whole path from world points to the queue: projection, the test for points
// behind the eye, clipping at barTop and the quad itself.
TEST(WorldLines, WorldLineDropsWhatIsBehindTheCameraAndCutsAtTheBar) {
    RingScene scene;  // 900 / 128 pixels a metre
    scene.view.barTop = 450.0f;
    // Metres per pixel, so the points below can be written as the pixels they land on.
    const float m = 128.0f / 900.0f;
    // A line from pixel y 400 down across the bar at 450.
    drawWorldLine(scene.view, {300 * m, 0.4f, 400 * m}, {300 * m, 0.4f, 600 * m}, 2.0f, kRingEnemy);
    std::vector<RingLine> lines = scene.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NEAR(lines[0].a.y, 400.0f, 1e-2f);
    EXPECT_NEAR(lines[0].b.y, 450.0f, 1e-2f);
    EXPECT_NEAR(lines[0].width, 2.0f, 1e-4f);
    EXPECT_TRUE(ringSameColour(lines[0].colour, kRingEnemy));

    // Left of the screen: nothing.
    scene.queued().clear();
    drawWorldLine(scene.view, {-10.0f, 0.4f, 20.0f}, {-2.0f, 0.4f, 40.0f}, 2.0f, kRingEnemy);
    EXPECT_TRUE(scene.queued().empty());

    // w = 1 - y: a point 2 m up is behind the eye.
    scene.camera.viewProj[1][3] = -1.0f;
    drawWorldLine(scene.view, {10.0f, 0.0f, 10.0f}, {20.0f, 2.0f, 20.0f}, 2.0f, kRingEnemy);
    drawWorldLine(scene.view, {10.0f, 2.0f, 10.0f}, {20.0f, 0.0f, 20.0f}, 2.0f, kRingEnemy);
    EXPECT_TRUE(scene.queued().empty());
    // Height 0.5 gives w = 0.5, which is still in front. The far end then lands at about pixel
    // (-169, -169), so the line from (70, 70) is clipped at the corner and still queued as one.
    drawWorldLine(scene.view, {10.0f, 0.0f, 10.0f}, {20.0f, 0.5f, 20.0f}, 2.0f, kRingEnemy);
    EXPECT_EQ(scene.lines().size(), 1u);
}

// The overlay's height is the ground or -1.2 m, whichever is higher, plus a lift of 0.4 m: -5
// gives -1.2 + 0.4 = -0.8, and 3 gives 3.4.
TEST(WorldLines, RingPointsStandOnTheGroundOrOnTheNoWaterLevel) {
    struct Case {
        float ground, expected;
    };
    const Case cases[] = {
        {-5.0f, -0.8f},  // under -1.2 m the overlay stands on -1.2 m
        {-1.2f, -0.8f},
        {-1.0f, -0.6f},
        {0.0f, 0.4f},
        {3.0f, 3.4f},
    };
    for (const Case& c : cases) {
        RingScene scene;
        std::fill(scene.sim.world->terrain.heights.begin(), scene.sim.world->terrain.heights.end(), c.ground);
        EXPECT_NEAR(overlayGroundHeight(scene.view, {30.0f, 40.0f}), c.expected, 1e-5f) << c.ground;
        // Seen from the side: pixel y = 450 - 100 x height.
        scene.camera.viewProj = ringPixelMatrix({5, 0, 0, 0}, {0, -100, 0, 450});
        drawTerrainRing(scene.view, {64.0f, 64.0f}, 20.0f, kRingGround, 2.0f, 0.6f);
        const std::vector<RingLine> lines = scene.lines();
        ASSERT_FALSE(lines.empty());
        for (const RingLine& line : lines) {
            ASSERT_NEAR(line.a.y, 450.0f - 100.0f * c.expected, 1e-3f) << c.ground;
            ASSERT_NEAR(line.b.y, 450.0f - 100.0f * c.expected, 1e-3f) << c.ground;
        }
    }
    // A view without a world counts as ground at 0, leaving just the lift.
    OverlayView none;
    EXPECT_NEAR(overlayGroundHeight(none, {1.0f, 1.0f}), 0.4f, 1e-6f);
}

//-----------------------------------------------------------------------------

TEST(WorldLines, RadarGainLabelSaysThePerCent) {
    struct Case {
        float       factor;
        const char* text;
    };
    const Case cases[] = {
        {1.25f, "RADAR +25%"},
        {1.5f, "RADAR +50%"},
        {2.0f, "RADAR +100%"},
        {1.125f, "RADAR +13%"},  // halves away from zero
    };
    for (const Case& c : cases) EXPECT_EQ(radarGainText(c.factor), c.text);
}

// A boost needs an air picture, a disc of the same seat over the position, an air-only weapon and
// a usable bonus. The boosted range is range * (1 + seat bonus * weapon bonus): 40 * (1 + 0.25 *
// 1) = 50, and with a weapon bonus of 2 it is 60. The plain range is then drawn first, thinner
// (0.6 of the width) and at 0.4 of the alpha. If one condition fails, there is just the plain ring
// at full strength.
TEST(WorldLines, RangeRingsGrowUnderTheSeatsRadar) {
    struct Case {
        const char*           what;
        WeaponDef             weapon;
        bool                  picture;
        int32_t               discOwner;
        std::vector<RingSeen> rings;  // lines counted; none when 0
        bool                  label;
    };
    const glm::vec4 c = kRingAirOnly;
    const Case      cases[] = {
        {"boosted by a quarter", ringAntiAir(40.0f), true, 0,
         {{40.0f, 1.2f, ringFaded(c, 0.4f), 101}, {50.0f, 2.0f, c, 126}}, true},
        {"twice the bonus", ringAntiAir(40.0f, 2.0f), true, 0,
         {{40.0f, 1.2f, ringFaded(c, 0.4f), 101}, {60.0f, 2.0f, c, 126}}, true},
        {"another seat's radar", ringAntiAir(40.0f), true, 1, {{40.0f, 2.0f, c, 101}}, false},
        {"no air picture", ringAntiAir(40.0f), false, 0, {{40.0f, 2.0f, c, 101}}, false},
        {"no radar bonus", ringAntiAir(40.0f, 0.0f), true, 0, {{40.0f, 2.0f, c, 101}}, false},
        {"hits the ground too", [] { WeaponDef w = ringAntiAir(40.0f); w.hitsGround = true; return w; }(), true, 0,
         {{40.0f, 2.0f, c, 101}}, false},
        {"a NaN bonus", ringAntiAir(40.0f, kRingNaN), true, 0, {{40.0f, 2.0f, c, 101}}, false},
        {"minimum range", ringGroundWeapon(40.0f, 10.0f), true, 0,
         {{40.0f, 2.0f, c, 101}, {10.0f, 1.6f, {1.0f, 0.35f, 0.3f, 0.75f * c.a}, 25}}, false},
    };
    for (const Case& k : cases) {
        for (const bool overHud : {false, true}) {
            RingScene  scene;
            AirPicture picture;
            picture.radarBonus = 0.25f;
            // The disc's middle is about 7 m from the weapon at (64, 64), well inside the 30 m
            // radius, so only the owner decides whether it counts.
            picture.radarDiscs.push_back({.x = 70.0f, .z = 60.0f, .radius = 30.0f, .owner = k.discOwner});
            if (k.picture) scene.view.airPicture = &picture;
            // Claims every pixel for the HUD, which must suppress the label but leave the rings
            // alone.
            if (overHud) scene.view.overHud = [](glm::vec2) { return true; };
            const glm::vec2 at{64.0f, 64.0f};
            drawRangeRings(scene.view, k.weapon, at, 0, c, 2.0f);

            // The rings come first; the label's glyphs follow them.
            int32_t ringLines = 0;
            for (const RingSeen& r : k.rings) ringLines += r.lines;
            ASSERT_GE(scene.queued().size(), size_t(ringLines) * 6u) << k.what;
            // Splits the queue by the expected number of ring lines. The glyphs have to be cut off
            // before ringsAbout runs, or it would take their quads for lines.
            std::vector<OverlayVertex> label(scene.queued().begin() + ringLines * 6, scene.queued().end());
            scene.queued().resize(size_t(ringLines) * 6u);
            const std::vector<RingSeen> rings = ringsAbout(scene, at);
            ASSERT_EQ(rings.size(), k.rings.size()) << k.what;
            for (size_t i = 0; i < rings.size(); ++i) {
                EXPECT_NEAR(rings[i].radius, k.rings[i].radius, 0.02f) << k.what << " ring " << i;
                EXPECT_NEAR(rings[i].width, k.rings[i].width, 1e-4f) << k.what << " ring " << i;
                EXPECT_TRUE(ringSameColour(rings[i].colour, k.rings[i].colour)) << k.what << " ring " << i;
                EXPECT_EQ(rings[i].lines, k.rings[i].lines) << k.what << " ring " << i;
            }
            EXPECT_EQ(!label.empty(), k.label && !overHud) << k.what;
            if (label.empty()) continue;
            // Toward the eye (+z) on the boosted ring, centred on it and 6 pixels below it: the
            // same glyphs as the text written there.
            const float       px = scene.pixelsPerMetre;
            // Drawn range over plain range gives the factor back: 50 / 40 = 1.25 reads "RADAR
            // +25%".
            const std::string text = radarGainText(k.rings[1].radius / 40.0f);
            const glm::vec2   pen{64.0f * px - textWidth(text.c_str(), 1.5f) * 0.5f,
                                  (64.0f + k.rings[1].radius) * px + 6.0f};
            const float       rgba[4] = {c.r, c.g, c.b, c.a};
            OverlayLayer      expected;
            // Writes the same text at the expected pen position into a separate layer, so the
            // label is compared glyph corner by glyph corner without knowing the font's shapes.
            appendText(expected, loadFont(), false, pen, text.c_str(), 1.5f, rgba);
            ASSERT_EQ(label.size(), expected.vertices.size()) << k.what << ": " << text;
            for (size_t i = 0; i < label.size(); ++i) {
                ASSERT_NEAR(label[i].x, expected.vertices[i].x, 1e-3f) << k.what;
                ASSERT_NEAR(label[i].y, expected.vertices[i].y, 1e-3f) << k.what;
                ASSERT_TRUE(ringSameColour({label[i].r, label[i].g, label[i].b, label[i].a}, c)) << k.what;
            }
        }
    }
}

// For the viewer's own side the colour tells ground weapon, air-only weapon and radar apart; for
// another side all three use the enemy colour. The seat passed is 0 in every case, so the own flag
// alone makes the difference. Weapon rings are 2.6 wide and radar rings 2.
TEST(WorldLines, StructureRingsTellOwnAndOtherSides) {
    WeaponDef   ground = ringGroundWeapon(30.0f), air = ringAntiAir(30.0f);
    BuildingDef gun, flak, radar;
    gun.Weapon = &ground;
    flak.Weapon = &air;
    radar.Radar = 50.0f;
    struct Case {
        const char*        what;
        const BuildingDef* def;
        bool               own;
        RingSeen           ring;
    };
    const Case cases[] = {
        {"own gun", &gun, true, {30.0f, 2.6f, kRingGround, 75}},
        {"own flak", &flak, true, {30.0f, 2.6f, kRingAirOnly, 75}},
        {"their gun", &gun, false, {30.0f, 2.6f, kRingEnemy, 75}},
        {"their flak", &flak, false, {30.0f, 2.6f, kRingEnemy, 75}},
        {"own radar", &radar, true, {50.0f, 2.0f, kRingRadar, 126}},
        {"their radar", &radar, false, {50.0f, 2.0f, kRingEnemy, 126}},
    };
    for (const Case& c : cases) {
        RingScene scene;
        drawBuildingRings(scene.view, *c.def, {64.0f, 64.0f}, 0, c.own);
        const std::vector<RingSeen> rings = ringsAbout(scene, {64.0f, 64.0f});
        ASSERT_EQ(rings.size(), 1u) << c.what;
        EXPECT_NEAR(rings[0].radius, c.ring.radius, 0.02f) << c.what;
        EXPECT_NEAR(rings[0].width, c.ring.width, 1e-4f) << c.what;
        EXPECT_TRUE(ringSameColour(rings[0].colour, c.ring.colour)) << c.what;
        EXPECT_EQ(rings[0].lines, c.ring.lines) << c.what;
    }
}

//-----------------------------------------------------------------------------

TEST(WorldLines, OnlySmallArmedSelectionsShowUnitRings) {
    WeaponDef gun = ringGroundWeapon(10.0f), flak = ringAntiAir(10.0f);
    UnitDef   soldier, gunner, jet, unarmed;
    soldier.primaryWeapon = &gun;
    gunner.primaryWeapon = &flak;
    jet.primaryWeapon = &gun;
    jet.Jet = true;
    struct Case {
        const char* what;
        int32_t     soldiers, jets, unarmed, theirs;
        int32_t     rings;
    };
    const Case cases[] = {
        {"one", 1, 0, 0, 0, 1},
        {"six", 6, 0, 0, 0, 6},
        {"seven", 7, 0, 0, 0, 0},
        {"six and jets and unarmed ones", 6, 3, 3, 0, 6},
        {"a jet alone", 0, 1, 0, 0, 0},
        {"one and another side's seven", 1, 0, 0, 7, 1},
    };
    for (const Case& c : cases) {
        RingScene scene;
        // Units stand 14 m apart, so their 10 m rings overlap but the seventh, at x = 104, still
        // fits on the 128 m map. The check counts lines in total, which overlap doesn't disturb.
        for (int32_t i = 0; i < c.soldiers; ++i) scene.selectedUnit(soldier, 0, {20.0f + 14.0f * i, 30.0f});
        for (int32_t i = 0; i < c.jets; ++i) scene.selectedUnit(jet, 0, {20.0f + 14.0f * i, 60.0f});
        for (int32_t i = 0; i < c.unarmed; ++i) scene.selectedUnit(unarmed, 0, {20.0f + 14.0f * i, 90.0f});
        for (int32_t i = 0; i < c.theirs; ++i) scene.selectedUnit(soldier, 1, {20.0f + 14.0f * i, 110.0f});
        drawAirPicture(scene.view, 1.0f);
        // A 10 m ring has 25 steps of one piece.
        EXPECT_EQ(scene.lines().size(), size_t(c.rings) * 25u) << c.what;
    }

    // One alone, between two ticks: at its drawn position, faded to 0.7.
    for (const UnitDef* def : {&soldier, &gunner}) {
        RingScene    scene;
        const Entity e = scene.selectedUnit(*def, 0, {70.0f, 64.0f});
        // Moving only the previous position puts the unit between two ticks: a quarter of the way
        // from 60 to 70 is 62.5, where the ring must be centred.
        scene.reg.get<PrevTransform>(e).x = 60.0f;
        drawAirPicture(scene.view, 0.25f);
        const std::vector<RingSeen> rings = ringsAbout(scene, {62.5f, 64.0f});
        ASSERT_EQ(rings.size(), 1u);
        EXPECT_NEAR(rings[0].radius, 10.0f, 0.02f);
        EXPECT_NEAR(rings[0].width, 2.0f, 1e-4f);
        EXPECT_TRUE(ringSameColour(rings[0].colour, ringFaded(def == &soldier ? kRingGround : kRingAirOnly, 0.7f)));
    }
}

// A structure of the viewer's side shows its ring when selected or hovered. Another side's needs
// hovering and being seen; a Selected mark on it changes nothing.
TEST(WorldLines, StructureRingsShowWhenSelectedOrHoveredAndSeen) {
    WeaponDef   gun = ringGroundWeapon(10.0f);
    BuildingDef tower;
    tower.Weapon = &gun;
    struct Case {
        const char* what;
        int32_t     seat;
        bool        selected, hovered, seen;
        glm::vec4   colour;  // alpha 0: no ring
    };
    const Case cases[] = {
        {"own, selected", 0, true, false, true, kRingGround},
        {"own, neither", 0, false, false, true, {}},
        {"own, hovered", 0, false, true, true, kRingGround},
        {"theirs, selected by them", 1, true, false, true, {}},
        {"theirs, hovered and seen", 1, false, true, true, kRingEnemy},
        {"theirs, hovered in the fog", 1, false, true, false, {}},
    };
    for (const Case& c : cases) {
        RingScene    scene;
        const Entity e = scene.building(tower, c.seat, {64.0f, 64.0f}, c.selected);
        if (c.hovered) scene.view.hover = e;
        const bool seen = c.seen;
        // Gives the same answer for every entity, so the case alone decides whether the tower is
        // in sight.
        scene.view.seen = [seen](Entity) { return seen; };
        drawAirPicture(scene.view, 1.0f);
        const std::vector<RingSeen> rings = ringsAbout(scene, {64.0f, 64.0f});
        if (c.colour.a == 0.0f) {
            EXPECT_TRUE(rings.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(rings.size(), 1u) << c.what;
        EXPECT_TRUE(ringSameColour(rings[0].colour, c.colour)) << c.what;
        EXPECT_NEAR(rings[0].width, 2.6f, 1e-4f) << c.what;
    }
}

// Placing an air-only weapon also outlines the radar discs of the placing side, so the player can
// see where it would gain range. A ground weapon gets only its own ring, and without a ground
// point nothing is drawn around the site.
TEST(WorldLines, PlacingFlakShowsTheSidesRadarCoverage) {
    WeaponDef   flak = ringAntiAir(10.0f), gun = ringGroundWeapon(10.0f);
    BuildingDef flakSite, gunSite;
    flakSite.Weapon = &flak;
    gunSite.Weapon = &gun;
    AirPicture picture;
    picture.radarBonus = 0.5f;
    picture.radarDiscs = {{.x = 30.0f, .z = 30.0f, .radius = 20.0f, .owner = 0},
                          {.x = 100.0f, .z = 100.0f, .radius = 20.0f, .owner = 1}};
    struct Case {
        const char*        what;
        const BuildingDef* placing;
        bool               groundPoint;
        bool               coverage;
    };
    const Case cases[] = {
        {"flak", &flakSite, true, true},
        {"a gun", &gunSite, true, false},
        {"flak off the ground", &flakSite, false, false},
    };
    for (const Case& c : cases) {
        RingScene scene;
        scene.view.airPicture = &picture;
        scene.view.placing = c.placing;
        scene.view.hasGroundPoint = c.groundPoint;
        // About 61 m from either disc's middle and so outside both 20 m radii; the site's ring
        // therefore stays at the plain 10 m and isn't boosted to 15.
        scene.view.groundPoint = {90.0f, 40.0f};
        drawAirPicture(scene.view, 1.0f);
        const std::vector<RingSeen> own = ringsAbout(scene, {30.0f, 30.0f});
        const std::vector<RingSeen> theirs = ringsAbout(scene, {100.0f, 100.0f});
        const std::vector<RingSeen> site = ringsAbout(scene, {90.0f, 40.0f});
        // Looks for one ring by radius, colour and width, since each list also holds stray groups
        // made from the rings around the other centres.
        const auto has = [](const std::vector<RingSeen>& rings, float radius, const glm::vec4& colour, float width) {
            return std::any_of(rings.begin(), rings.end(), [&](const RingSeen& r) {
                return std::abs(r.radius - radius) < 0.02f && ringSameColour(r.colour, colour) &&
                       std::abs(r.width - width) < 1e-4f;
            });
        };
        EXPECT_EQ(has(own, 20.0f, kRingCoverage, 1.4f), c.coverage) << c.what;
        EXPECT_FALSE(has(theirs, 20.0f, kRingCoverage, 1.4f)) << c.what;
        const glm::vec4 colour = c.placing == &flakSite ? kRingAirOnly : kRingGround;
        EXPECT_EQ(has(site, 10.0f, colour, 2.6f), c.groundPoint) << c.what;
    }
}

}  // namespace
}  // namespace bkn
