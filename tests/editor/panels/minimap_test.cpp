// The Minimap in real UI frames without a display: what its draw list holds
// where, and how a press and hold on the plan moves the camera's target.

#include "panel_frame.h"

#include "base/polyline.h"
#include "render/team_colours.h"
#include "sim/components.h"
#include "sim/match_world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace bkn {
namespace {

// Each test sets up a world, lets frames run through the fixture and then reads the panel window's
// draw list, telling the kinds of mark apart by their exact vertex colour. Positions are not taken
// from the panel's code: measurePlan draws two caches at opposite map corners and derives the
// plan's origin and its pixels per metre from where they appear. The resulting MinimapTestPlan
// turns map points into the pixels that tests press or expect, and pixels back into map points.
// The fixture's windowSize and collapsed, and the world's terrain sides, are shared state, so a
// plan holds only until one of them changes and must then be measured again.
constexpr ImU32 kMinimapTestRail   = IM_COL32(60, 50, 45, 220);
constexpr ImU32 kMinimapTestRoad   = IM_COL32(230, 220, 200, 160);
constexpr ImU32 kMinimapTestCache  = IM_COL32(240, 190, 70, 255);
constexpr ImU32 kMinimapTestWhite  = IM_COL32(255, 255, 255, 230);  // start numbers and the camera target
// Differs from the white above in its alpha alone, 200 against 230, which is enough for an exact
// colour match to separate the view line from the target's ring.
constexpr ImU32 kMinimapTestView   = IM_COL32(255, 255, 255, 200);
constexpr ImU32 kMinimapTestPick   = IM_COL32(90, 235, 255, 255);

// Packs the float colour with ImGui's own conversion, so the result can be compared bit for bit
// with the colours stored in the vertices.
ImU32 minimapTestTeam(int32_t seat) {
    const glm::vec4 c = teamColour(seat);
    return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, c.a));
}

RoadPath minimapTestRoad(RoadKind kind, std::vector<MapPoint> points) {
    RoadPath road;
    road.kind = kind;
    road.points = std::move(points);
    return road;
}

// The square root is left out, so limits compared with this must be squared as well.
float minimapTestDistanceSq(ImVec2 a, ImVec2 b) { return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y); }

// Where the test measured the map on the screen.
struct MinimapTestPlan {
    // Screen position of the map point (0, 0), the plan's top left corner.
    ImVec2 origin;
    // Pixels per metre along x; scaleZ is the same for z, which runs down the screen.
    float  scaleX = 0.0f;
    float  scaleZ = 0.0f;
    ImVec2 at(float x, float z) const { return ImVec2(origin.x + scaleX * x, origin.y + scaleZ * z); }
    // The whole pixel a press lands on, and the map point under a pixel.
    ImVec2 pixel(float x, float z) const { return ImVec2(std::floor(at(x, z).x), std::floor(at(x, z).y)); }
    // Inverse of at(). After pixel() it gives the point really pressed, not the one asked for:
    // with origin 10 and scale 1.57, x = 64 lies at 110.48, is pressed at 110 and maps back to
    // about 63.7.
    float  mapX(float px) const { return (px - origin.x) / scaleX; }
    float  mapZ(float py) const { return (py - origin.y) / scaleZ; }
};

// Fixture that places the Minimap window from windowSize and collapsed, which tests set before
// asking for a frame. It also offers the world edits, draw list queries and mouse steps they
// share.
class MinimapPanel : public PanelFrameTest {
protected:
    void SetUp() override {
        // Has to run first, because the clean-up below already works on the world.
        PanelFrameTest::SetUp();
        // The test's own caches only: a new map brings some of its own.
        std::vector<Entity> caches;
        // Entities are gathered first and destroyed afterwards, so the view is not altered while
        // it is being walked.
        world().registry.view<SupplyPile>().each([&](const Entity e) { caches.push_back(e); });
        for (const Entity e : caches) world().registry.destroy(e);
    }
    const char* windowName() const override { return "Minimap"; }
    void        drawPanel() override { app->drawMinimap(); }
    void draw() override {
        // The SetNextWindow calls apply to the next window begun, so they must stand before
        // drawPanel. They carry no condition and therefore impose place, size and collapsed state
        // again in each frame.
        ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
        ImGui::SetNextWindowSize(windowSize);
        ImGui::SetNextWindowCollapsed(collapsed);
        drawPanel();
    }

    // The plan reads nothing of the ground but its sides.
    void mapSides(int32_t widthCells, int32_t depthCells) {
        // Sides are given in cells, not metres: 1024 cells of 2 m make a side of 2048 m.
        world().terrain.width = widthCells;
        world().terrain.depth = depthCells;
        world().terrain.cellSize = 2.0f;
    }
    // In metres, and read from the terrain on each call, so it follows mapSides.
    float mapWidth() { return static_cast<float>(world().terrain.width) * world().terrain.cellSize; }
    float mapDepth() { return static_cast<float>(world().terrain.depth) * world().terrain.cellSize; }

    // A ground position is a glm::vec2 of x and z, so at.y goes into the transform's third
    // coordinate and the height stays 0.
    Entity cache(glm::vec2 at) {
        Registry& registry = world().registry;
        const Entity e = registry.create();
        registry.emplace<Transform>(e, at.x, 0.0f, at.y, 0.0f);
        registry.emplace<SupplyPile>(e, 1000, 1000);
        return e;
    }

    // Vertices of the last frame in exactly this colour.
    std::vector<ImVec2> drawnIn(ImU32 colour) {
        std::vector<ImVec2> out;
        for (const ImDrawVert& v : panelWindow()->DrawList->VtxBuffer)
            if (v.col == colour) out.push_back(v.pos);
        return out;
    }
    // Keeps vertices inside a square reaching that many pixels to each side of the centre. Needed
    // where one colour serves several marks, as white does for the start numbers and the camera
    // target.
    std::vector<ImVec2> drawnNear(ImU32 colour, ImVec2 centre, float reach) {
        std::vector<ImVec2> out;
        for (const ImVec2& p : drawnIn(colour))
            if (std::abs(p.x - centre.x) <= reach && std::abs(p.y - centre.y) <= reach) out.push_back(p);
        return out;
    }
    static ImRect bounds(const std::vector<ImVec2>& points) {
        // Starts inside out so that the first point sets both corners. An empty list leaves it
        // that way, with Min above Max, so its size and centre mean nothing.
        ImRect r(FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX);
        for (const ImVec2& p : points) r.Add(p);
        return r;
    }

    // Measures the plan from two caches at the map's far corners, then takes them away.
    MinimapTestPlan measurePlan() {
        const Entity a = cache({0.0f, 0.0f});
        const Entity b = cache({mapWidth(), mapDepth()});
        frame();
        // Only this second frame is measured, which gives the window one frame to settle after a
        // change of size or map.
        frame();
        std::vector<ImVec2> centres;
        const std::vector<ImVec2> corners = drawnIn(kMinimapTestCache);
        // A plain filled square takes four vertices in a row, so vertices 0 to 3 give the first
        // centre and 4 to 7 the second. Testing i + 3 leaves out an incomplete group and also
        // copes with an empty list.
        for (size_t i = 0; i + 3 < corners.size(); i += 4)
            centres.push_back(bounds({corners.begin() + i, corners.begin() + i + 4}).GetCenter());
        world().registry.destroy(a);
        world().registry.destroy(b);
        // Draws once more without the two caches, so that the last draw list no longer holds them
        // when the test goes on.
        frame();
        if (centres.size() != 2) {
            ADD_FAILURE() << "caches drawn: " << centres.size();
            // The test is already marked as failed here; the plan returned has both scales at 0
            // and is of no use for positions.
            return {};
        }
        const ImRect r = bounds(centres);
        // The two centres are the map's opposite corners, so their distance in pixels divided by
        // the map's side in metres is the scale.
        return {r.Min, r.GetWidth() / mapWidth(), r.GetHeight() / mapDepth()};
    }

    void press(ImVec2 at) {
        // A frame with the button up brings the mouse to the spot first, so that the next one is a
        // fresh click there and not a drag arriving from elsewhere.
        frame(at, false);
        frame(at, true);
    }
    // The button stays down from the frame before, so this continues a press and never starts one
    // after press().
    void holdAt(ImVec2 at) { frame(at, true); }
    void release(ImVec2 at) { frame(at, false); }

    // Much taller than wide, so a square map is limited by the width and leaves free window below
    // the plan, where some tests press.
    ImVec2 windowSize{420.0f, 720.0f};
    bool   collapsed = false;
};

// ---- the plan's size and place

TEST_F(MinimapPanel, PlanKeepsTheMapsShapeAtTheTopCentredAcross) {
    struct Case {
        const char* what;
        ImVec2      window;
        int32_t     widthCells, depthCells;
        float       longestPixels;  // 0: as large as the window allows
    };
    // The style's least window size is 32 px a side, so 24 x 24 leaves far less than 32 px inside.
    const Case cases[] = {
        {"2 km x 1 km in a square window", {400.0f, 400.0f}, 1024, 512, 0.0f},
        {"2 km x 1 km in a wide, low window", {900.0f, 260.0f}, 1024, 512, 0.0f},
        {"1 km x 2 km in a square window", {400.0f, 400.0f}, 512, 1024, 0.0f},
        {"square map in a tiny window", {24.0f, 24.0f}, 128, 128, 32.0f},
        {"2 km x 1 km in a tiny window", {24.0f, 24.0f}, 1024, 512, 32.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        windowSize = c.window;
        mapSides(c.widthCells, c.depthCells);
        const MinimapTestPlan plan = measurePlan();
        // The plan's size in pixels, recovered from scale and map sides.
        const float w = plan.scaleX * mapWidth(), h = plan.scaleZ * mapDepth();
        EXPECT_NEAR(plan.scaleX, plan.scaleZ, 1e-4f);
        EXPECT_NEAR(w / h, mapWidth() / mapDepth(), 1e-3f);

        const ImGuiWindow& window = *panelWindow();
        const ImVec2 start = window.DC.CursorStartPos;
        const ImVec2 avail(window.ContentRegionRect.Max.x - start.x, window.ContentRegionRect.Max.y - start.y);
        EXPECT_NEAR(plan.origin.y, start.y, 0.01f);
        // The gap on the left equals the gap on the right. This also holds for a plan wider than
        // its room: with 16 px available and 32 px drawn, both gaps are -8.
        EXPECT_NEAR(plan.origin.x - start.x, start.x + avail.x - (plan.origin.x + w), 0.01f);
        if (c.longestPixels > 0.0f) {
            // The minimum applies to the longer side, so a 2:1 map comes out at 32 x 16 px.
            EXPECT_NEAR(std::max(w, h), c.longestPixels, 0.01f);
            EXPECT_GT(std::max(w, h), std::max(avail.x, avail.y));  // overflows rather than shrinks
        } else {
            // As large as fits: one side fills the room, the other stays within it.
            EXPECT_TRUE(std::abs(w - avail.x) < 0.01f || std::abs(h - avail.y) < 0.01f) << w << " x " << h;
            EXPECT_LE(w, avail.x + 0.01f);
            EXPECT_LE(h, avail.y + 0.01f);
        }
    }
    EXPECT_TRUE(noImGuiError());
}

TEST_F(MinimapPanel, CollapsedWindowDrawsNothingAndIsClosed) {
    cache({64.0f, 64.0f});
    world().roads.push_back(minimapTestRoad(RoadKind::Country, {{10.0f, 10.0f}, {200.0f, 10.0f}}));
    collapsed = true;
    frame();
    frame();
    EXPECT_TRUE(drawnIn(kMinimapTestCache).empty());
    EXPECT_TRUE(drawnIn(kMinimapTestRoad).empty());
    // ImGui wants End called even when Begin returns false for a collapsed window, so leaving the
    // panel early must still close it.
    EXPECT_TRUE(noImGuiError());
}

// ---- moving the view

TEST_F(MinimapPanel, PressAndHoldMovesTheTargetAndDraggingOffStops) {
    const MinimapTestPlan plan = measurePlan();
    const size_t undoBefore = editor().undoList.size();

    // The UI hands the mouse over in whole pixels.
    const ImVec2 first = plan.pixel(64.0f, 32.0f);
    press(first);
    // Compared with the map point under the whole pixel, since rounding down moves the press by up
    // to a pixel; the looser check against 64 m ties the result to the point asked for.
    EXPECT_NEAR(app->game.camera.focus.x, plan.mapX(first.x), 0.001f);
    // The camera's focus is a ground position, so its y is the map's z.
    EXPECT_NEAR(app->game.camera.focus.y, plan.mapZ(first.y), 0.001f);
    EXPECT_NEAR(app->game.camera.focus.x, 64.0f, 1.0f);

    const ImVec2 second = plan.pixel(200.0f, 150.0f);
    holdAt(second);  // the view follows the drag every frame
    EXPECT_NEAR(app->game.camera.focus.x, plan.mapX(second.x), 0.001f);
    EXPECT_NEAR(app->game.camera.focus.y, plan.mapZ(second.y), 0.001f);
    const glm::vec2 lastOnPlan = app->game.camera.focus;

    // Below the plan, still inside the window.
    const ImVec2 below = plan.pixel(128.0f, 256.0f + 40.0f / plan.scaleZ);
    ASSERT_LT(below.y, panelWindow()->Rect().Max.y);
    holdAt(below);
    // A second frame off the plan shows that the target stays put while the drag goes on.
    holdAt(ImVec2(below.x, below.y + 20.0f));
    EXPECT_EQ(app->game.camera.focus, lastOnPlan);
    release(below);

    // Looking is not editing: no snapshot, nothing changed.
    EXPECT_EQ(editor().undoList.size(), undoBefore);
    EXPECT_FALSE(editor().changed);
}

TEST_F(MinimapPanel, PressAtThePlansEdgePutsTheTargetOnTheMapsEdge) {
    struct Case {
        const char* what;
        float       dx, dy;  // pixels from the plan's top left corner; w or h: that far side
        float       x, z;    // the target expected, metres of the 2 km x 1 km map
    };
    // A touch padding lets the UI count a press a little beside the plan as on it.
    // The plan's edges stand clear of the window's resize borders.
    ImGui::GetStyle().TouchExtraPadding = ImVec2(2.0f, 2.0f);
    mapSides(1024, 512);
    const MinimapTestPlan plan = measurePlan();
    const float w = plan.scaleX * 2048.0f, h = plan.scaleZ * 1024.0f;
    // Distance from the origin to the first whole pixel beyond the edge. With the origin at 8 and
    // w = 404 the edge is at 412, the press at 413 and the result 405. It lies at most 1 px
    // outside, within the 2 px of touch padding.
    const float right = std::floor(plan.origin.x + w) + 1.0f - plan.origin.x;
    const float below = std::floor(plan.origin.y + h) + 1.0f - plan.origin.y;
    const Case cases[] = {
        {"top left corner", 0.0f, 0.0f, 0.0f, 0.0f},
        {"beside the top left corner", -1.0f, -1.0f, 0.0f, 0.0f},
        {"beside the right edge", right, std::floor(0.5f * h), 2048.0f, -1.0f},
        {"below the bottom edge", std::floor(0.25f * w), below, -1.0f, 1024.0f},
        {"beside the bottom right corner", right, below, 2048.0f, 1024.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An inland starting point, so a press that was ignored cannot pass for one that reached
        // the edge.
        app->game.camera.focus = {1000.0f, 500.0f};
        const ImVec2 at(plan.origin.x + c.dx, plan.origin.y + c.dy);
        press(at);
        release(at);
        const glm::vec2 focus = app->game.camera.focus;
        EXPECT_NE(focus, glm::vec2(1000.0f, 500.0f));
        // A negative expected value means that this coordinate is not compared, only held to the
        // map's range below.
        if (c.x >= 0.0f) {
            // Exact on purpose: a target even slightly past the side or short of it fails.
            EXPECT_EQ(focus.x, c.x);
        }
        if (c.z >= 0.0f) {
            EXPECT_EQ(focus.y, c.z);
        }
        EXPECT_TRUE(focus.x >= 0.0f && focus.x <= 2048.0f && focus.y >= 0.0f && focus.y <= 1024.0f);
    }
}

TEST_F(MinimapPanel, PressOutsideThePlanDoesNothingEvenWhenDraggedOntoIt) {
    const MinimapTestPlan plan = measurePlan();
    const ImVec2 onPlan = plan.pixel(128.0f, 128.0f);
    struct Case {
        const char* what;
        ImVec2      pressed;
    };
    const Case cases[] = {
        {"window below the plan", plan.pixel(128.0f, 256.0f + 40.0f / plan.scaleZ)},
        {"beside the window", ImVec2(900.0f, 300.0f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        app->game.camera.focus = {30.0f, 40.0f};
        press(c.pressed);
        EXPECT_EQ(app->game.camera.focus, glm::vec2(30.0f, 40.0f));
        // The button went down elsewhere, so reaching the plan with it still held must not start
        // moving the view.
        holdAt(onPlan);
        holdAt(ImVec2(onPlan.x + 5.0f, onPlan.y + 5.0f));
        EXPECT_EQ(app->game.camera.focus, glm::vec2(30.0f, 40.0f));
        release(onPlan);
        frame();
    }
}

// ---- roads

TEST_F(MinimapPanel, RoadsByKindTracksAndStreetsNever) {
    struct Case {
        RoadKind kind;
        ImU32    colour;  // 0: not drawn
    };
    const Case cases[] = {
        {RoadKind::Country, kMinimapTestRoad},     {RoadKind::Track, 0},
        {RoadKind::Rail, kMinimapTestRail},        {RoadKind::RailDouble, kMinimapTestRail},
        {RoadKind::RailElectric, kMinimapTestRail}, {RoadKind::Street, 0},
        {RoadKind::OneWay, kMinimapTestRoad},      {RoadKind::Dual, kMinimapTestRoad},
        {RoadKind::Roundabout, kMinimapTestRoad},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        world().roads = {minimapTestRoad(c.kind, {{20.0f, 20.0f}, {120.0f, 60.0f}, {220.0f, 30.0f}})};
        frame();
        const size_t rail = drawnIn(kMinimapTestRail).size(), road = drawnIn(kMinimapTestRoad).size();
        // Compares presence with expectation both ways: the right colour must appear and the other
        // must not. For kinds with colour 0 both must be missing.
        EXPECT_EQ(rail > 0, c.colour == kMinimapTestRail);
        EXPECT_EQ(road > 0, c.colour == kMinimapTestRoad);
    }

    world().roads.clear();
    // Sixty at once, 4 m apart from z = 0 to 236, so tracks and streets stay hidden in numbers
    // too.
    for (int32_t i = 0; i < 60; ++i) {
        const float z = 4.0f * static_cast<float>(i);
        const RoadKind kind = i % 2 == 0 ? RoadKind::Track : RoadKind::Street;
        world().roads.push_back(minimapTestRoad(kind, {{10.0f, z}, {240.0f, z}}));
    }
    frame();
    EXPECT_TRUE(drawnIn(kMinimapTestRail).empty());
    EXPECT_TRUE(drawnIn(kMinimapTestRoad).empty());
}

TEST_F(MinimapPanel, RoadsAreCutAtAStepThatGrowsWithTheMap) {
    struct Case {
        int32_t widthCells, depthCells;
        float   step;  // the larger of the longer side / 200 and 8 m
    };
    // The longer side decides: 256 m / 200 is 1.28 and gives way to 8, 2048 m / 200 is 10.24, and
    // 4096 m / 200 is 20.48.
    const Case cases[] = {{128, 128, 8.0f}, {1024, 512, 10.24f}, {512, 2048, 20.48f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        mapSides(c.widthCells, c.depthCells);
        const MinimapTestPlan plan = measurePlan();
        // One short piece: how many vertices one line takes.
        world().roads = {minimapTestRoad(RoadKind::Country, {{100.0f, 100.0f}, {103.0f, 100.0f}})};
        frame();
        // The 3 m piece is shorter than the smallest step, so it must stay a single line for
        // perLine to be a valid unit.
        ASSERT_EQ(resamplePolyline(world().roads[0].points, c.step).size(), 2u);
        const size_t perLine = drawnIn(kMinimapTestRoad).size();
        ASSERT_GT(perLine, 0u);

        const std::vector<MapPoint> points = {{10.0f, 10.0f}, {150.0f, 90.0f}, {240.0f, 240.0f}};
        world().roads = {minimapTestRoad(RoadKind::Country, points)};
        frame();
        // A polyline of n points is drawn as n - 1 lines.
        const size_t lines = resamplePolyline(points, c.step).size() - 1;
        EXPECT_EQ(drawnIn(kMinimapTestRoad).size(), perLine * lines);
        if (c.step > 8.0f) {
            // Guards the test itself: the road is about 336 m long, roughly 42 steps of 8 m but
            // only about 16 of 20.48 m. Were the counts equal, a fixed 8 m step would pass
            // unnoticed.
            EXPECT_NE(lines, resamplePolyline(points, 8.0f).size() - 1);
        }
        // From the first point to the last.
        const ImRect drawn = bounds(drawnIn(kMinimapTestRoad));
        // The tolerance leaves room for the line's thickness around its end points.
        EXPECT_NEAR(drawn.Min.x, plan.at(10.0f, 10.0f).x, 2.5f);
        EXPECT_NEAR(drawn.Min.y, plan.at(10.0f, 10.0f).y, 2.5f);
        EXPECT_NEAR(drawn.Max.x, plan.at(240.0f, 240.0f).x, 2.5f);
        EXPECT_NEAR(drawn.Max.y, plan.at(240.0f, 240.0f).y, 2.5f);
    }
}

// ---- marks

TEST_F(MinimapPanel, CachesAndStartsStandWhereTheWorldHasThem) {
    const MinimapTestPlan plan = measurePlan();
    app->game.camera.focus = {128.0f, 250.0f};  // the target's white circle away from the numbers
    world().playerCount = 2;
    world().starts[0] = {40.0f, 60.0f};
    world().starts[1] = {200.0f, 180.0f};
    world().starts[2] = {128.0f, 128.0f};  // not in play
    cache({64.0f, 128.0f});
    frame();

    // SetUp removed the map's own caches, so all vertices of this colour belong to the one placed
    // here.
    const ImRect square = bounds(drawnIn(kMinimapTestCache));
    EXPECT_NEAR(square.GetCenter().x, plan.at(64.0f, 128.0f).x, 0.01f);
    EXPECT_NEAR(square.GetCenter().y, plan.at(64.0f, 128.0f).y, 0.01f);
    EXPECT_NEAR(square.GetWidth(), 4.0f, 0.01f);
    EXPECT_NEAR(square.GetHeight(), 4.0f, 0.01f);

    for (int32_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const glm::vec2 start = world().starts[static_cast<size_t>(i)];
        const ImVec2    centre = plan.at(start.x, start.y);
        // A reach of 8 px takes in the whole disc, which is about 5 px in radius, and little
        // around it.
        const ImRect disc = bounds(drawnNear(minimapTestTeam(i), centre, 8.0f));
        EXPECT_NEAR(disc.GetCenter().x, centre.x, 0.5f);
        EXPECT_NEAR(disc.GetCenter().y, centre.y, 0.5f);
        EXPECT_NEAR(disc.GetWidth(), 10.0f, 1.5f);
        // The number starts 6 px right of and 8 px above the centre.
        const std::vector<ImVec2> number = drawnNear(kMinimapTestWhite, centre, 24.0f);
        ASSERT_FALSE(number.empty());
        const ImRect text = bounds(number);
        EXPECT_GE(text.Min.x, centre.x + 6.0f - 0.01f);
        // A glyph may begin a little right of its text position, hence up to 4 px of slack.
        EXPECT_LE(text.Min.x, centre.x + 6.0f + 4.0f);
        EXPECT_GE(text.Min.y, centre.y - 8.0f - 0.01f);
        EXPECT_LE(text.Max.y, centre.y - 8.0f + ImGui::GetFontSize() + 0.01f);
    }
    // Seats may share a colour, and then the third start's absence could not be told from the draw
    // list.
    if (minimapTestTeam(2) != minimapTestTeam(0) && minimapTestTeam(2) != minimapTestTeam(1)) {
        EXPECT_TRUE(drawnIn(minimapTestTeam(2)).empty());
    }
}

TEST_F(MinimapPanel, CameraTargetAndItsLineOfView) {
    struct Case {
        float yaw, distance;
        float toX, toZ;  // the far end: target minus (sin yaw, cos yaw) x distance
    };
    const float halfPi = 1.5707964f;
    // For yaw 0 and distance 40 the end is (128 - 0, 100 - 40) = (128, 60). At a quarter turn the
    // sine is 1, giving (128 - 40, 100) = (88, 100); the negative turn with distance 20 gives
    // (148, 100).
    const Case cases[] = {
        {0.0f, 40.0f, 128.0f, 60.0f}, {halfPi, 40.0f, 88.0f, 100.0f}, {-halfPi, 20.0f, 148.0f, 100.0f}};
    world().playerCount = 2;
    // Both starts lie far from the target, so their white numbers stay out of the box searched for
    // its ring.
    world().starts[0] = {20.0f, 230.0f};
    world().starts[1] = {230.0f, 230.0f};
    const MinimapTestPlan plan = measurePlan();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.yaw);
        app->game.camera.focus = {128.0f, 100.0f};
        app->game.camera.yaw = c.yaw;
        app->game.camera.distance = c.distance;
        frame();
        const ImVec2 target = plan.at(128.0f, 100.0f);
        const ImRect ring = bounds(drawnNear(kMinimapTestWhite, target, 8.0f));
        EXPECT_NEAR(ring.GetCenter().x, target.x, 0.5f);
        EXPECT_NEAR(ring.GetCenter().y, target.y, 0.5f);

        const std::vector<ImVec2> line = drawnIn(kMinimapTestView);
        ASSERT_FALSE(line.empty());
        // The line starts near the target, so its vertex farthest from there marks the other end,
        // to within the line's thickness.
        const ImVec2 far = *std::max_element(line.begin(), line.end(), [&](const ImVec2& a, const ImVec2& b) {
            return minimapTestDistanceSq(a, target) < minimapTestDistanceSq(b, target);
        });
        const ImVec2 expected = plan.at(c.toX, c.toZ);
        EXPECT_LT(minimapTestDistanceSq(far, expected), 2.0f * 2.0f) << far.x << ", " << far.y;
    }
}

TEST_F(MinimapPanel, PickCircleOnlyForAValidPick) {
    const MinimapTestPlan plan = measurePlan();
    const Entity gone = cache({90.0f, 30.0f});
    // Created before the other is destroyed, so it cannot take over the freed slot, and the handle
    // in gone really refers to a removed entity.
    const Entity kept = cache({150.0f, 70.0f});
    world().registry.destroy(gone);
    struct Case {
        const char* what;
        Pick        pick;
        bool        drawn;
        glm::vec2   at;
    };
    const Case cases[] = {
        {"no pick", Pick{}, false, {}},
        {"second start", Pick{PickKind::Start, 1, kNullEntity}, true, world().starts[1]},
        {"start not in play", Pick{PickKind::Start, 5, kNullEntity}, false, {}},
        {"a cache", Pick{PickKind::SupplyCache, 0, kept}, true, {150.0f, 70.0f}},
        {"a deleted cache", Pick{PickKind::SupplyCache, 0, gone}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pick(c.pick.kind, c.pick.index, c.pick.entity);
        const std::vector<ImVec2> circle = drawnIn(kMinimapTestPick);
        // An assertion rather than an expectation, because the bounds of an empty circle would
        // mean nothing below.
        ASSERT_EQ(!circle.empty(), c.drawn);
        if (!c.drawn) continue;
        const ImRect r = bounds(circle);
        EXPECT_NEAR(r.GetCenter().x, plan.at(c.at.x, c.at.y).x, 0.5f);
        EXPECT_NEAR(r.GetCenter().y, plan.at(c.at.x, c.at.y).y, 0.5f);
        // A 6 px circle drawn 2 px thick, smoothed at its edges.
        EXPECT_GT(r.GetWidth(), 12.0f);
        EXPECT_LT(r.GetWidth(), 16.0f);
    }
}

}  // namespace
}  // namespace bkn
