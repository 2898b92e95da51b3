// Order paths as the overlay receives them: which order of a selected unit
// draws, where its route runs and ends, how its legs are cut and how the
// lines fade as the selection grows.

#include "fx/world_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "data/unit_def.h"
#include "render/camera.h"
#include "render/renderer.h"
#include "sim/components.h"
#include "sim/sim_fixture.h"

namespace bkn {
namespace {

// The side in pixels of the square test screen, used for its width, its height and barTop. The
// pixel sizes checked below belong to this height: the end square is 5 pixels wide here and 10 at
// a screen height of 1800.
constexpr float     kPathsScreen = 900.0f;
constexpr float     kPathsNaN = std::numeric_limits<float>::quiet_NaN();
// The expected colours carry no alpha, because alpha holds the fade and is checked on its own.
constexpr glm::vec3 kPathsAttack{1.0f, 0.3f, 0.25f};
constexpr glm::vec3 kPathsBoard{0.35f, 0.78f, 1.0f};
constexpr glm::vec3 kPathsBuild{1.0f, 0.86f, 0.3f};
constexpr glm::vec3 kPathsGreen{0.4f, 1.0f, 0.4f};
constexpr glm::vec3 kPathsAttackMove{1.0f, 0.7f, 0.2f};
constexpr glm::vec3 kPathsReturning{0.6f, 0.72f, 0.88f};

// What was queued: lines (six vertices each) and, last, the end marker.
struct PathsQueued {
    // The three lists run in step: entry i of each describes the same line. A start or end is the
    // middle of the line's short side, so it does not depend on the line's width.
    std::vector<glm::vec2> starts, ends;  // screen pixels of each line
    std::vector<glm::vec4> colours;
    bool                   marker = false;
    glm::vec2              markerMin{0.0f}, markerMax{0.0f};
    glm::vec4              markerColour{0.0f};
};

// A flat world at 0 m seen from straight above, `across` metres over the
// screen's 900 pixels; pixel = metres x pixelsPerMetre.
struct PathsScene {
    test::SimWorld sim;
    // Bound from `sim`, so it has to stay declared after it: members are built in the order of
    // their declaration.
    Registry&      reg = sim.world->registry;
    Renderer       renderer;
    Camera         camera;
    // Holds plain pointers to the renderer, camera and world of this same scene, so a scene must
    // stay where it was built while its view is in use.
    OverlayView    view;
    // unit() stores this member's address in the Unit component, so it has to outlive the use of
    // those units.
    UnitDef        tank;
    float          pixelsPerMetre;

    // The default of 128 m gives 900 / 128 = 7.03125 pixels a metre. A test with long legs passes
    // a larger width: 400 m gives 2.25 pixels a metre.
    explicit PathsScene(float across = 128.0f) : pixelsPerMetre(kPathsScreen / across) {
        Terrain& t = sim.world->terrain;
        std::fill(t.heights.begin(), t.heights.end(), 0.0f);
        t.surfaceHeights.clear();
        camera.viewportWidth = camera.viewportHeight = int32_t(kPathsScreen);
        // glm indexes the column first. Clip x is 2kx / 900 - 1, so at the default scale x = 64 m
        // gives 0, the middle of the screen, which is pixel 450. Column 1 stays zero, so a point's
        // height does not shift it on the screen.
        glm::mat4 m(0.0f);  // pixel x = k x, pixel y = k z
        m[0][0] = 2.0f * pixelsPerMetre / kPathsScreen;
        // Negative because clip y points up while pixel y grows downwards: z = 0 lies on the top
        // edge.
        m[2][1] = -2.0f * pixelsPerMetre / kPathsScreen;
        m[3][0] = -1.0f;
        m[3][1] = 1.0f;
        // Makes w equal 1 for all positions, so the perspective divide changes nothing.
        m[3][3] = 1.0f;
        camera.viewProj = m;
        view.renderer = &renderer;
        view.camera = &camera;
        view.world = sim.world.get();
        view.screenWidth = view.screenHeight = view.barTop = kPathsScreen;
    }

    // PrevTransform starts equal to Transform, so the unit is drawn at `at` whether the frame is
    // taken at its start or its end. The y of `at` becomes world z.
    Entity unit(int32_t seat, glm::vec2 at, bool selected = true) {
        const Entity e = reg.create();
        reg.emplace<Transform>(e, Transform{.x = at.x, .z = at.y});
        reg.emplace<PrevTransform>(e, PrevTransform{.x = at.x, .z = at.y});
        reg.emplace<Unit>(e, Unit{.def = &tank});
        reg.emplace<Owner>(e, Owner{seat});
        if (selected) reg.emplace<Selected>(e);
        return e;
    }

    // Only a position, with no Unit or Owner: that is all an order's target needs for a line to
    // end at it.
    Entity thing(glm::vec2 at) {
        const Entity e = reg.create();
        reg.emplace<Transform>(e, Transform{.x = at.x, .z = at.y});
        return e;
    }

    // Adds a Path only when there are waypoints or a nonzero index, so a plain call tests a unit
    // that has no Path component at all. `next` is the index of the first waypoint still ahead.
    void move(Entity e, glm::vec2 goal, std::vector<glm::vec2> waypoints = {}, uint64_t next = 0,
              bool attack = false) {
        reg.emplace<MoveOrder>(e, MoveOrder{.goal = goal, .attackMove = uint8_t(attack ? 1 : 0)});
        if (!waypoints.empty() || next > 0) reg.emplace<Path>(e, Path{.points = std::move(waypoints), .next = next});
    }

    // Returned by reference, so that a test can clear the list between two draws and read only the
    // second one's vertices.
    std::vector<OverlayVertex>& vertices() { return renderer.overlayLayers[renderer.overlayLayer].vertices; }

    // Lines and a last axis-aligned square, as drawn for one unit.
    PathsQueued queued() {
        const std::vector<OverlayVertex>& v = vertices();
        PathsQueued                       out;
        size_t                            lineVertices = v.size();
        if (v.size() >= 6) {
            // queueRect's order: (x0,y0), (x1,y0), (x1,y1), (x0,y0), (x1,y1), (x0,y1).
            const OverlayVertex* q = &v[v.size() - 6];
            // Lines and the square are both six vertices, so only the shape tells them apart: the
            // sides must follow the axes and the corners run from upper left to lower right. A
            // line straight down the screen fails the first comparison, as its first two vertices
            // lie at opposite ends.
            if (q[0].y == q[1].y && q[1].x == q[2].x && q[5].x == q[0].x && q[5].y == q[2].y && q[1].x > q[0].x &&
                q[2].y > q[1].y) {
                out.marker = true;
                out.markerMin = {q[0].x, q[0].y};
                out.markerMax = {q[2].x, q[2].y};
                out.markerColour = {q[0].r, q[0].g, q[0].b, q[0].a};
                lineVertices -= 6;
            }
        }
        // Written as `i + 6 <=` because subtracting 6 from an unsigned count of 0 would wrap
        // round. Vertices 0 and 5 are the corners at a line's start, 1 and 2 those at its end, so
        // each mean lies on the centre line.
        for (size_t i = 0; i + 6 <= lineVertices; i += 6) {
            out.starts.push_back((glm::vec2(v[i].x, v[i].y) + glm::vec2(v[i + 5].x, v[i + 5].y)) * 0.5f);
            out.ends.push_back((glm::vec2(v[i + 1].x, v[i + 1].y) + glm::vec2(v[i + 2].x, v[i + 2].y)) * 0.5f);
            out.colours.push_back({v[i].r, v[i].g, v[i].b, v[i].a});
        }
        return out;
    }

    glm::vec2 pixel(glm::vec2 metres) const { return metres * pixelsPerMetre; }
};

// The tolerance is in pixels. A NaN coordinate makes the comparison false, so it counts as a
// mismatch.
bool pathsNear(glm::vec2 a, glm::vec2 b, float tolerance = 0.01f) { return glm::length(a - b) <= tolerance; }

bool pathsSameRgb(const glm::vec4& a, const glm::vec3& b) {
    return std::abs(a.r - b.r) < 1e-5f && std::abs(a.g - b.g) < 1e-5f && std::abs(a.b - b.b) < 1e-5f;
}

//-----------------------------------------------------------------------------

TEST(OrderPaths, FadeAndLegPiecesFollowTheirRules) {
    struct FadeCase {
        int32_t selected;
        float   fade;
    };
    // The values fit 0.75 x sqrt(12 / n), held at 0.75 up to 12 units and at 0.2625 from below.
    // For 27 units, sqrt(12 / 27) is 2/3, which gives 0.5. At 98 the formula would give 0.2624, so
    // the lower limit has just taken over.
    const FadeCase fades[] = {{1, 0.75f}, {12, 0.75f}, {27, 0.5f}, {48, 0.375f}, {98, 0.2625f}, {500, 0.2625f}};
    for (const FadeCase& c : fades) EXPECT_NEAR(orderPathFade(c.selected), c.fade, 1e-5f) << c.selected;

    struct LegCase {
        float   length;
        int32_t pieces;
    };
    // The count is the whole number of 6 m stretches in the length, kept within 1 to 24: 11.9 m
    // gives 1, 143.9 m gives 23. The infinite and NaN rows matter because converting such a float
    // to an integer is undefined in C++, so they need an answer before any conversion.
    const LegCase legs[] = {
        {5.0f, 1},     {0.0f, 1},  {11.9f, 1}, {12.0f, 2}, {60.0f, 10}, {143.9f, 23},
        {144.0f, 24},  {300.0f, 24}, {1e30f, 24}, {std::numeric_limits<float>::infinity(), 24},
        {kPathsNaN, 1}, {-8.0f, 1},
    };
    for (const LegCase& c : legs) EXPECT_EQ(orderLegPieces(c.length), c.pieces) << c.length;
}

TEST(OrderPaths, LinesFadeWithTheSizeOfTheOwnSelection) {
    struct Case {
        int32_t own, theirs;
        float   alpha;
    };
    // The last row shows that the other side's selection does not count: 61 units together would
    // fade the line to about 0.33, yet it stays at 0.75.
    const Case cases[] = {{1, 0, 0.75f}, {12, 0, 0.75f}, {48, 0, 0.375f}, {98, 0, 0.2625f}, {1, 60, 0.75f}};
    for (const Case& c : cases) {
        PathsScene scene;
        // Ten units to a row, 12 m apart: 98 units and their goals reach no further than x = 117 m
        // and z = 112 m, inside the 128 m screen. A 5 m move is one piece, which gives the 6 + 6
        // vertices a unit counted below.
        for (int32_t i = 0; i < c.own; ++i) {
            const glm::vec2 at{4.0f + float(i % 10) * 12.0f, 4.0f + float(i / 10) * 12.0f};
            scene.move(scene.unit(0, at), at + glm::vec2(5.0f, 0.0f));
        }
        for (int32_t i = 0; i < c.theirs; ++i) scene.move(scene.unit(1, {60.0f, 60.0f}), {70.0f, 70.0f});
        drawOrderPaths(scene.view, 1.0f);
        // Each own unit: one line and its end square, nothing for the other side's.
        ASSERT_EQ(scene.vertices().size(), size_t(c.own) * 12u) << c.own;
        for (const OverlayVertex& v : scene.vertices()) {
            ASSERT_NEAR(v.a, c.alpha, 1e-5f) << c.own;
            ASSERT_TRUE(pathsSameRgb({v.r, v.g, v.b, v.a}, kPathsGreen));
        }
    }
}

TEST(OrderPaths, LegsAreCutIntoPiecesOfAtLeastSixMetres) {
    struct Case {
        float   length;
        int32_t pieces;
    };
    const Case cases[] = {{5.0f, 1}, {60.0f, 10}, {300.0f, 24}};
    for (const Case& c : cases) {
        // The widest leg runs from x = 20 m to 320 m, so it needs the 400 m view to fit on the
        // screen.
        PathsScene      scene(400.0f);
        const glm::vec2 from{20.0f, 200.0f}, to{20.0f + c.length, 200.0f};
        scene.move(scene.unit(0, from), to);
        drawOrderPaths(scene.view, 1.0f);
        const PathsQueued q = scene.queued();
        // An assertion rather than an expectation, because the loop below indexes both lists up to
        // this count.
        ASSERT_EQ(int32_t(q.starts.size()), c.pieces) << c.length;
        for (int32_t j = 0; j < c.pieces; ++j) {
            // Piece j ends at the same fraction at which piece j + 1 starts, so the pieces must
            // join without gaps. For 60 m they are 6 m or 13.5 pixels each, for 300 m 12.5 m each.
            const glm::vec2 a = from + (to - from) * (float(j) / float(c.pieces));
            const glm::vec2 b = from + (to - from) * (float(j + 1) / float(c.pieces));
            EXPECT_TRUE(pathsNear(q.starts[size_t(j)], scene.pixel(a))) << c.length << " piece " << j;
            EXPECT_TRUE(pathsNear(q.ends[size_t(j)], scene.pixel(b))) << c.length << " piece " << j;
        }
        ASSERT_TRUE(q.marker) << c.length;
        EXPECT_TRUE(pathsNear((q.markerMin + q.markerMax) * 0.5f, scene.pixel(to))) << c.length;
        EXPECT_NEAR(q.markerMax.x - q.markerMin.x, 5.0f, 1e-3f);  // half side 2.5 pixels
    }
}

TEST(OrderPaths, MoveRunsThroughTheRemainingWaypoints) {
    struct Case {
        const char*            what;
        std::vector<glm::vec2> waypoints;
        uint64_t               next;
        glm::vec2              goal;
        std::vector<glm::vec2> route;  // after the unit's own position; empty: nothing drawn
    };
    const glm::vec2 at{10.0f, 10.0f};
    // The goal is added as a last corner only when it lies more than 1 m from the point before it:
    // (30.6, 30.6) is 0.85 m from (30, 30) and is dropped, (31, 30.2) is 1.02 m away and is kept.
    // With no waypoints left, that point is the unit itself, so a goal 0.71 m away draws nothing.
    const Case      cases[] = {
        {"straight to the goal", {}, 0, {40.0f, 10.0f}, {{40.0f, 10.0f}}},
        {"past the used waypoints", {{5.0f, 50.0f}, {20.0f, 10.0f}, {30.0f, 30.0f}}, 1, {50.0f, 30.0f},
              {{20.0f, 10.0f}, {30.0f, 30.0f}, {50.0f, 30.0f}}},
        {"the goal within 1 m of the last waypoint", {{20.0f, 10.0f}, {30.0f, 30.0f}}, 0, {30.6f, 30.6f},
              {{20.0f, 10.0f}, {30.0f, 30.0f}}},
        {"the goal just over 1 m away", {{30.0f, 30.0f}}, 0, {31.0f, 30.2f}, {{30.0f, 30.0f}, {31.0f, 30.2f}}},
        {"no waypoints left, standing on the goal", {{20.0f, 10.0f}}, 1, {10.5f, 10.5f}, {}},
        {"an index past the waypoints", {{20.0f, 10.0f}}, 7, {40.0f, 10.0f}, {{40.0f, 10.0f}}},
    };
    for (const Case& c : cases) {
        PathsScene   scene;
        const Entity e = scene.unit(0, at);
        scene.move(e, c.goal, c.waypoints, c.next);
        drawOrderPaths(scene.view, 1.0f);
        const PathsQueued q = scene.queued();
        if (c.route.empty()) {
            EXPECT_TRUE(scene.vertices().empty()) << c.what;
            continue;
        }
        // Legs start at the unit and at each waypoint; the line ends at the route's end.
        std::vector<glm::vec2> corners{at};
        corners.insert(corners.end(), c.route.begin(), c.route.end());
        for (size_t i = 0; i + 1 < corners.size(); ++i) {
            // A corner is looked up among all the starts, since a leg cut into pieces puts further
            // starts between two corners.
            const bool starts = std::any_of(q.starts.begin(), q.starts.end(),
                                            [&](glm::vec2 s) { return pathsNear(s, scene.pixel(corners[i])); });
            EXPECT_TRUE(starts) << c.what << " corner " << i;
        }
        ASSERT_FALSE(q.ends.empty()) << c.what;
        EXPECT_TRUE(pathsNear(q.ends.back(), scene.pixel(corners.back()))) << c.what;
        ASSERT_TRUE(q.marker) << c.what;
        EXPECT_TRUE(pathsNear((q.markerMin + q.markerMax) * 0.5f, scene.pixel(corners.back()))) << c.what;
        // Each leg is cut on its own, not the route as a whole. In the second case legs of 10,
        // 22.4 and 20 m give 1 + 3 + 3 = 7 pieces, while 52.4 m in one go would give 8.
        int32_t pieces = 0;
        for (size_t i = 0; i + 1 < corners.size(); ++i)
            pieces += orderLegPieces(glm::length(corners[i + 1] - corners[i]));
        EXPECT_EQ(int32_t(q.starts.size()), pieces) << c.what;
    }
}

TEST(OrderPaths, FirstOrderWithALiveTargetWins) {
    // Targets: 0 alive, 1 destroyed, 2 without a position.
    enum Tie { Alive = 0, Destroyed = 1, NoPosition = 2, None = 3 };
    struct Case {
        const char* what;
        Tie         attack, board, build, repair, healer;
        bool        autoRepair;
        int32_t     jetMode;  // -1: no Jet
        Tie         home;
        bool        move, attackMove;
        glm::vec3   colour;
        int32_t     target;  // index into the scene's targets; -1 the move goal, -2 nothing drawn
    };
    const glm::vec3 none{0.0f};
    // Together the rows fix the order of the search: attack, boarding, build and ordered repair,
    // with the healer and the move after the orders that fail, and the jet's way home last. A
    // target that is destroyed or has no position does not stop the search. A repair with
    // autoRepair set is passed over, so that row ends at the healer.
    const Case      cases[] = {
        {"attack", Alive, Alive, Alive, None, None, false, -1, None, true, false, kPathsAttack, 0},
        {"attack on a destroyed target, then the move", Destroyed, None, None, None, None, false, -1, None, true,
              false, kPathsGreen, -1},
        {"attack on a destroyed target, nothing else", Destroyed, None, None, None, None, false, -1, None, false,
              false, none, -2},
        {"attack on a target without a position", NoPosition, Alive, None, None, None, false, -1, None, false, false,
              kPathsBoard, 1},
        {"boarding", None, Alive, Alive, None, None, false, -1, None, true, false, kPathsBoard, 1},
        {"build wins over repair", None, None, Alive, Alive, None, false, -1, None, true, false, kPathsBuild, 2},
        {"ordered repair", None, None, Destroyed, Alive, None, false, -1, None, true, false, kPathsGreen, 3},
        {"repair taken up alone", None, None, None, Alive, Alive, true, -1, None, false, false, kPathsGreen, 4},
        {"repair taken up alone, nothing else", None, None, None, Alive, None, true, -1, None, false, false, none, -2},
        {"being healed", None, None, None, None, Alive, false, -1, None, true, false, kPathsGreen, 4},
        {"attack-move", None, None, None, None, None, false, -1, None, true, true, kPathsAttackMove, -1},
        {"a move ends the search", None, None, None, None, None, false, JetReturning, Alive, true, false, kPathsGreen,
              -1},
        {"jet returning", None, None, None, None, None, false, JetReturning, Alive, false, false, kPathsReturning, 5},
        {"jet on final approach", None, None, None, None, None, false, JetFinalApproach, Alive, false, false,
              kPathsReturning, 5},
        {"jet in the air", None, None, None, None, None, false, JetAirborne, Alive, false, false, none, -2},
        {"jet with its base gone", None, None, None, None, None, false, JetReturning, Destroyed, false, false, none,
              -2},
    };
    // Indexed by the same number that is given to tie(). All positions differ from each other and
    // from the goal, so the point where the line ends tells which order was chosen.
    const glm::vec2 targets[6] = {{40.0f, 20.0f}, {20.0f, 40.0f}, {50.0f, 50.0f}, {60.0f, 30.0f},
                                  {30.0f, 60.0f}, {70.0f, 70.0f}};
    const glm::vec2 at{10.0f, 10.0f}, goal{10.0f, 80.0f};
    for (const Case& c : cases) {
        PathsScene scene;
        // Returns the id even after destroying its entity, so the order component holds a
        // reference that is set but no longer valid.
        const auto tie = [&](Tie kind, int32_t index) {
            if (kind == None) return kNullEntity;
            const Entity e = kind == NoPosition ? scene.reg.create() : scene.thing(targets[index]);
            if (kind == Destroyed) scene.reg.destroy(e);
            return e;
        };
        const Entity e = scene.unit(0, at);
        if (c.attack != None) scene.reg.emplace<AttackOrder>(e, AttackOrder{tie(c.attack, 0)});
        if (c.board != None) scene.reg.emplace<BoardOrder>(e, BoardOrder{.transport = tie(c.board, 1)});
        if (c.build != None || c.repair != None) {
            // Site and repair target share one component, so both are filled in a single call,
            // with the null entity for the one not wanted. Braced initialisers run left to right:
            // the site is made, and if need be destroyed, before the repair target exists.
            scene.reg.emplace<Builder>(e, Builder{.site = tie(c.build, 2), .repairTarget = tie(c.repair, 3),
                                                  .autoRepair = uint8_t(c.autoRepair ? 1 : 0)});
        }
        if (c.healer != None) scene.reg.emplace<Patient>(e, Patient{.structure = tie(c.healer, 4)});
        if (c.jetMode >= 0) scene.reg.emplace<Jet>(e, Jet{.mode = c.jetMode, .home = tie(c.home, 5)});
        if (c.move) scene.move(e, goal, {}, 0, c.attackMove);
        drawOrderPaths(scene.view, 1.0f);
        const PathsQueued q = scene.queued();
        // The whole list must be empty here, so a lone end square without a line would fail too.
        if (c.target == -2) {
            EXPECT_TRUE(scene.vertices().empty()) << c.what;
            continue;
        }
        const glm::vec2 end = c.target == -1 ? goal : targets[c.target];
        ASSERT_FALSE(q.ends.empty()) << c.what;
        EXPECT_TRUE(pathsNear(q.starts.front(), scene.pixel(at))) << c.what;
        EXPECT_TRUE(pathsNear(q.ends.back(), scene.pixel(end))) << c.what;
        for (const glm::vec4& colour : q.colours) ASSERT_TRUE(pathsSameRgb(colour, c.colour)) << c.what;
        ASSERT_TRUE(q.marker) << c.what;
        EXPECT_TRUE(pathsSameRgb(q.markerColour, c.colour)) << c.what;
        EXPECT_NEAR(q.markerColour.a, 0.75f, 1e-5f) << c.what;
    }
}

TEST(OrderPaths, OnlyTheLocalSidesSelectedUnitsDraw) {
    struct Case {
        const char* what;
        int32_t     seat;
        bool        selected;
        int32_t     localSeat;
        bool        drawn;
    };
    // The last two rows differ only in localSeat, so it is the viewer's seat that decides, not a
    // fixed side.
    const Case cases[] = {
        {"own, selected", 0, true, 0, true},
        {"own, not selected", 0, false, 0, false},
        {"another side's selection", 1, true, 0, false},
        {"seen from that side", 1, true, 1, true},
    };
    for (const Case& c : cases) {
        PathsScene scene;
        scene.view.localSeat = c.localSeat;
        scene.move(scene.unit(c.seat, {10.0f, 10.0f}, c.selected), {40.0f, 10.0f});
        drawOrderPaths(scene.view, 1.0f);
        EXPECT_EQ(!scene.vertices().empty(), c.drawn) << c.what;
    }
}

// Draws one unit three times: between two ticks, on a taller screen and with its goal under the
// HUD. The second argument of drawOrderPaths blends the positions: 10 + 0.25 x (20 - 10) = 12.5 m.
TEST(OrderPaths, RouteStartsAtTheDrawnPositionAndTheMarkerKeepsOffTheHud) {
    PathsScene   scene;
    const Entity e = scene.unit(0, {20.0f, 20.0f});
    scene.reg.get<PrevTransform>(e).x = 10.0f;
    scene.move(e, {20.0f, 50.0f});
    drawOrderPaths(scene.view, 0.25f);
    PathsQueued q = scene.queued();
    ASSERT_FALSE(q.starts.empty());
    EXPECT_TRUE(pathsNear(q.starts.front(), scene.pixel({12.5f, 20.0f})));
    EXPECT_TRUE(q.marker);

    // A taller screen scales the line and the square.
    scene.vertices().clear();
    scene.view.screenHeight = 1800.0f;
    drawOrderPaths(scene.view, 1.0f);
    q = scene.queued();
    ASSERT_TRUE(q.marker);
    EXPECT_NEAR(q.markerMax.x - q.markerMin.x, 10.0f, 1e-3f);
    const std::vector<OverlayVertex>& v = scene.vertices();
    // Vertices 0 and 5 are the two corners at the start of the first line, so their distance is
    // the line's width.
    EXPECT_NEAR(glm::length(glm::vec2(v[5].x - v[0].x, v[5].y - v[0].y)), 3.2f, 1e-3f);  // 1.6 x 2

    // Over the HUD: the lines stay, the square goes.
    scene.vertices().clear();
    const glm::vec2 end = scene.pixel({20.0f, 50.0f});
    // True only within 1 pixel of the route's end, so it covers the square's centre and leaves the
    // rest of the route free.
    scene.view.overHud = [end](glm::vec2 p) { return glm::length(p - end) < 1.0f; };
    drawOrderPaths(scene.view, 1.0f);
    q = scene.queued();
    // The route runs straight down the screen, so queued() cannot take its last piece for the
    // square.
    EXPECT_FALSE(q.marker);
    EXPECT_EQ(q.starts.size(), size_t(orderLegPieces(30.0f)));
}

TEST(OrderPaths, HostileRoutesQueueOnlyFiniteVertices) {
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char*            what;
        std::vector<glm::vec2> waypoints;
        glm::vec2              goal;
    };
    // 1e30 is finite, but its square is beyond the float range, so a length computed from it
    // becomes infinite. That row therefore tests more than a check of the coordinates alone.
    const Case cases[] = {
        {"a NaN waypoint", {{20.0f, 20.0f}, {kPathsNaN, 30.0f}, {40.0f, 40.0f}}, {50.0f, 50.0f}},
        {"an infinite goal", {{20.0f, 20.0f}}, {inf, 10.0f}},
        {"a NaN goal", {}, {kPathsNaN, kPathsNaN}},
        {"a far waypoint", {{1e30f, -1e30f}}, {20.0f, 20.0f}},
    };
    for (const Case& c : cases) {
        PathsScene scene;
        scene.move(scene.unit(0, {10.0f, 10.0f}), c.goal, c.waypoints);
        // The blend factor is NaN as well, so it must not reach the unit's start position.
        drawOrderPaths(scene.view, kPathsNaN);
        const std::vector<OverlayVertex>& v = scene.vertices();
        // An upper bound: at most 24 pieces for each leg, with one more quad a leg to leave room
        // for the end square. What is drawn of such a route is left open.
        EXPECT_LE(v.size(), (c.waypoints.size() + 1) * 25u * 6u) << c.what;
        for (const OverlayVertex& p : v) ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << c.what;
    }
}

}  // namespace
}  // namespace bkn
