// Mission marks and flares with their edge arrows, pings and the flares'
// fires: what they queue over a small flat world seen from the south, and the
// lights the fires leave in the effects.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include "data/building_def.h"
#include "data/faction_def.h"
#include "data/rules.h"
#include "data/unit_def.h"
#include "defs/mission_def.h"
#include "drawn_world.h"
#include "hud_bar_queue.h"

namespace bkn::mission_marks_test {

// Checks what drawMissionMarks, drawEdgePointer and drawPings queue in the overlay, and the lights
// updateFlareFires leaves in the effects. The drawing tests build a MarksWorld, put marks, flares
// or pings straight into its world and make one drawing call. They then compare the queued
// vertices and the logged texts with shapes worked out here from ring angles, the camera's
// projection and the HUD's limits. Elapsed time starts at 0, so the turn of the rings and the
// pulse of the arrows are known numbers unless a test moves the clock.
constexpr glm::vec4 kMarker{1.0f, 0.35f, 0.25f, 0.9f};
constexpr float     kTau = 6.2831855f;

// One queued line: its two end points and width, read back from its quad.
struct QueuedLine {
    // Centre points of the quad's two short ends, so they match the a and b given to drawLine and
    // not its corners.
    glm::vec2 a{0.0f}, b{0.0f};
    float     width = 0.0f;
};

// Compares with a small tolerance because expected alphas are products such as 0.9 * 0.75, which
// need not round to the same float as the drawing code's own sum.
bool sameColour(const OverlayVertex& v, const glm::vec4& c) {
    return std::fabs(v.r - c.r) < 1e-5f && std::fabs(v.g - c.g) < 1e-5f && std::fabs(v.b - c.b) < 1e-5f &&
           std::fabs(v.a - c.a) < 1e-5f;
}

// Every quad of the colour taken as a line (a0 b0 b1 a0 b1 a1).
std::vector<QueuedLine> linesOf(const Game& game, const glm::vec4& colour) {
    // Steps through the queue six vertices at a time, so it relies on everything queued being
    // whole quads. Only the first vertex's colour is looked at. Glyphs and plates are not told
    // apart from lines: a label in the same colour adds its glyph quads to the result, and callers
    // filter by width or use a lower bound.
    const std::vector<OverlayVertex>& v = test::hudQueued(game);
    std::vector<QueuedLine>           lines;
    for (size_t i = 0; i + 6 <= v.size(); i += 6) {
        if (!sameColour(v[i], colour)) continue;
        // In the order a0 b0 b1 a0 b1 a1 the fourth and fifth vertices repeat earlier corners, so
        // a1 has to be read from index 5. The distance from a0 to a1 is the line's width.
        const glm::vec2 a0(v[i].x, v[i].y), b0(v[i + 1].x, v[i + 1].y), b1(v[i + 2].x, v[i + 2].y);
        const glm::vec2 a1(v[i + 5].x, v[i + 5].y);
        lines.push_back({(a0 + a1) * 0.5f, (b0 + b1) * 0.5f, glm::distance(a0, a1)});
    }
    return lines;
}

bool hasLine(const Game& game, glm::vec2 a, glm::vec2 b, float width, const glm::vec4& colour) {
    // The expected quad comes from the renderer's own drawLine, so the tests need not repeat how a
    // line is turned into corners. It is then searched for in what the game queued.
    const auto wanted = test::hudShapes([&](Renderer& r) { r.drawLine(a, b, width, glm::value_ptr(colour)); });
    return test::hudFind(test::hudQueued(game), wanted) >= 0;
}

// A flat 128 m world (ground 1 m high) of three seats, 0 and 2 allied, seat 0
// the local player's, seen by a 1600 x 900 screen from 60 m up south of the middle.
struct MarksWorld {
    // The rules, mission and definitions stand before the game because the game's world keeps
    // pointers to them. Members are destroyed in reverse order, so the game goes first and these
    // outlive it.
    Rules                    data;
    MissionDef               mission;
    BuildingDef              depot;
    UnitDef                  tank;
    FactionDef               pact;
    std::vector<OverlayText> texts;
    Game                     game;

    MarksWorld() {
        depot.Size = {20.0f, 4.0f};
        depot.Height = 6.0f;
        tank.Radius = 2.0f;
        pact.Name = "Northern Pact";
        // The world must be laid before the seats are set, and both before a test reaches through
        // game.world. The list gives each seat's team: seats 0 and 2 share team 0, seat 1 is alone
        // in team 1.
        test::layDrawnWorld(game, data);
        test::seatDrawnWorld(game, {0, 1, 0});
        // At 0 the rings are not turned and the arrow's pulse factor is 0.75 + 0.25 * |sin 0| =
        // 0.75, which gives the marker's alpha of 0.9 as 0.675 in the arrow tests.
        game.elapsed = 0.0;
        game.renderer.textLog = &texts;
    }
    // The log is a raw pointer to this object's texts, so it is taken away before the members are
    // destroyed.
    ~MarksWorld() { game.renderer.textLog = nullptr; }

    // Resizes the window and the camera's viewport together, since the HUD's layout and the
    // projection each read their own copy. The view-projection matrix stays as it was, and its
    // inverse is taken again from it.
    void screen(int32_t width, int32_t height) {
        game.input.pixelWidth = game.camera.viewportWidth = width;
        game.input.pixelHeight = game.camera.viewportHeight = height;
        game.camera.invViewProj = glm::inverse(game.camera.viewProj);
    }
    Registry& registry() { return game.world->registry; }
    void      runMission() { game.world->missionRuntime.mission = &mission; }
    // Returns the new area's index, which is what an AreaFlare stores. An index stays right when
    // the vector grows, where a pointer would not.
    int32_t   area(float x, float z, float radius) {
        MissionArea a;
        a.centreX = x, a.centreZ = z, a.radius = radius;
        mission.areas.push_back(a);
        return static_cast<int32_t>(mission.areas.size()) - 1;
    }
    // Makes a bare entity with only a place and a tag. Tests add a Building, Unit or Health
    // afterwards to choose how the drawing code sees it.
    Entity thing(int32_t tag, glm::vec3 at) {
        const Entity e = registry().create();
        registry().emplace<Transform>(e, Transform{at.x, at.y, at.z, 0.0f});
        registry().emplace<ScriptTag>(e, ScriptTag{tag});
        return e;
    }
    glm::vec2 project(glm::vec3 p) const {
        glm::vec2 s(0.0f);
        // A point that does not project fails the test but does not stop it; the caller then goes
        // on with whatever is in s. Use it only for points meant to be in view.
        EXPECT_TRUE(game.camera.worldToScreen(p, s)) << p.x << " " << p.y << " " << p.z;
        return s;
    }
    void clear() {
        // Vertices and runs are emptied together, because runs left without their vertices would
        // describe a queue that is gone.
        for (OverlayLayer& layer : game.renderer.overlayLayers) layer.vertices.clear(), layer.runs.clear();
        texts.clear();
    }
    // Looks at both records, since a text can show up in the log as well as in the queued shapes.
    bool nothingQueued() const { return test::hudQueued(game).empty() && texts.empty(); }
    // The drawText call of that text, or null.
    const OverlayText* text(const std::string& wanted) const {
        // The whole text must match, and the first match wins. The pointer leads into the log, so
        // it is good only until the next text is logged or the log is cleared.
        for (const OverlayText& t : texts)
            if (t.text == wanted) return &t;
        return nullptr;
    }
};

void expectTextAt(const OverlayText* t, glm::vec2 at, float size, const glm::vec4& colour) {
    // A fatal assertion leaves only this helper, which keeps the lines below from reading through
    // null; the calling test carries on.
    ASSERT_NE(t, nullptr);
    EXPECT_NEAR(t->position.x, at.x, 1e-3f);
    EXPECT_NEAR(t->position.y, at.y, 1e-3f);
    EXPECT_FLOAT_EQ(t->size, size);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(t->colour[i], colour[i], 1e-5f) << "colour " << i;
}

// A label of size 1.8 centred over the screen point, on its plate.
void expectPlateLabel(const MarksWorld& w, const std::string& label, glm::vec2 s, const glm::vec4& colour,
                      float plateAlpha) {
    // The plate reaches 5 px past the text at each side and 3 px above it. Its lower edge fits a
    // text height of 7 px per unit of size plus 3 px: 1.8 * 7 + 3 = 15.6. The arrow's label at
    // size 1.5 follows the same sum, 1.5 * 7 + 3 = 13.5.
    const float half = textWidth(label.c_str(), 1.8f) / 2.0f;
    expectTextAt(w.text(label), {s.x - half, s.y}, 1.8f, colour);
    EXPECT_TRUE(test::hudHasRect(w.game, {s.x - half - 5.0f, s.y - 3.0f}, {s.x + half + 5.0f, s.y + 15.6f},
                                 {0.0f, 0.0f, 0.0f, plateAlpha}))
        << label;
}

//-----------------------------------------------------------------------------
// Marks
//-----------------------------------------------------------------------------

TEST(MissionMarks, AMarkWithoutALivingTaggedThingDrawsNothing) {
    struct Case {
        const char* name;
        bool        mission, tagged, dead;
        bool        drawn;
    };
    const Case cases[] = {
        {"living tagged thing", true, true, false, true},
        {"no mission running", false, true, false, false},
        {"no thing carries the tag", true, false, false, false},
        {"the tagged thing is dead", true, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MarksWorld w;
        if (c.mission) w.runMission();
        w.game.world->missionRuntime.marks.push_back(TagMark{4, "Target"});
        // In the untagged case the thing carries tag 5 while the mark asks for 4, so the world
        // still holds a tagged thing and only the comparison of tags can hide it.
        const Entity e = w.thing(c.tagged ? 4 : 5, {64.0f, 1.0f, 70.0f});
        // Only the dead case has a Health at all. The living case has none and must still be
        // drawn, so a thing without health counts as living.
        if (c.dead) w.registry().emplace<Health>(e, Health{0.0f, 100.0f});
        w.game.drawMissionMarks();
        EXPECT_EQ(!w.nothingQueued(), c.drawn);
        EXPECT_EQ(w.text("Target") != nullptr, c.drawn);
    }
}

TEST(MissionMarks, RingsTurnWithTheClockInDashesOfEightSizedByTheThing) {
    struct Case {
        const char* name;
        int32_t     kind;  // 0 structure, 1 unit of radius 2, 2 unit of radius 4, 3 anything else
        float       radius;
    };
    const Case cases[] = {
        {"structure 20 x 4", 0, 19.0f}, {"small unit", 1, 4.0f}, {"large unit", 2, 6.0f}, {"plain thing", 3, 6.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MarksWorld w;
        w.runMission();
        // The ring turns 0.6 rad per second: 2 seconds give the 1.2 rad added to every angle
        // below.
        w.game.elapsed = 2.0;
        UnitDef big;
        big.Radius = 4.0f;
        w.game.world->missionRuntime.marks.push_back(TagMark{2, ""});
        const glm::vec3 at(64.0f, 1.0f, 75.0f);
        const Entity    e = w.thing(2, at);
        if (c.kind == 0) w.registry().emplace<Building>(e, Building{.def = &w.depot});
        if (c.kind == 1) w.registry().emplace<Unit>(e, Unit{.def = &w.tank});
        if (c.kind == 2) w.registry().emplace<Unit>(e, Unit{.def = &big});
        w.game.drawMissionMarks();

        std::vector<glm::vec2> points;
        // Forty segments need 41 points, the last falling on the first again. They lie at height
        // 1.5, half a metre over the 1 m ground.
        for (int32_t i = 0; i <= 40; ++i) {
            const float a = static_cast<float>(i) * kTau / 40.0f + 1.2f;
            points.push_back(w.project({at.x + c.radius * std::cos(a), 1.5f, at.z + c.radius * std::sin(a)}));
        }
        int32_t wanted = 0;
        for (int32_t i = 1; i <= 40; ++i) {
            // Segments 8 and 9 of every ten are the gap. Segments 10 to 17 make one dash of eight,
            // and segment 40 joins 1 to 7 across the start to make another, so four dashes of
            // eight give the 32 lines checked below.
            const bool dash = i % 10 < 8;
            wanted += dash;
            EXPECT_EQ(hasLine(w.game, points[size_t(i - 1)], points[size_t(i)], 3.0f, kMarker), dash) << i;
        }
        EXPECT_EQ(wanted, 32);
        // The loop only looks where a line is expected or ruled out by name; the total also
        // catches lines queued anywhere else in this colour.
        EXPECT_EQ(linesOf(w.game, kMarker).size(), size_t(wanted));
        EXPECT_TRUE(w.texts.empty());  // no label
    }
}

TEST(MissionMarks, ARingPointOverTheHudBreaksTheDashAndTheRingGoesOnAfterIt) {
    MarksWorld w;
    w.runMission();
    w.game.world->missionRuntime.marks.push_back(TagMark{1, ""});
    w.game.elapsed = 2.5;  // turned 1.5 rad: the ring starts and ends clear of the bar
    const glm::vec3 at(64.0f, 1.0f, 38.0f);  // the ring's near half lies under the bar
    w.registry().emplace<Building>(w.thing(1, at), Building{.def = &w.depot});
    w.game.drawMissionMarks();

    std::vector<glm::vec2> points;
    std::vector<bool>      counts;
    for (int32_t i = 0; i <= 40; ++i) {
        const float a = static_cast<float>(i) * kTau / 40.0f + 1.5f;
        glm::vec2   s(0.0f);
        const glm::vec3 point(at.x + 19.0f * std::cos(a), 1.5f, at.z + 19.0f * std::sin(a));
        // A point counts only if it projects and lies clear of the HUD. A segment needs both its
        // ends to count, so one hidden point removes the two segments that meet there.
        const bool      projects = w.game.camera.worldToScreen(point, s);
        points.push_back(s);
        counts.push_back(projects && !w.game.mouseOverHud(s));
    }
    // Makes sure the scene really tests the break: some points must be hidden and more than 20 in
    // view, or the loop below could pass without showing anything.
    ASSERT_GT(std::count(counts.begin(), counts.end(), false), 0);
    ASSERT_GT(std::count(counts.begin(), counts.end(), true), 20);
    int32_t broken = 0, afterBreak = 0;
    for (int32_t i = 1; i <= 40; ++i) {
        const bool dash = i % 10 < 8;
        const bool wanted = dash && counts[size_t(i - 1)] && counts[size_t(i)];
        // Counts only segments the dash pattern would have drawn and the HUD took away. The next
        // line counts segments drawn after the first such loss, which shows that the ring does not
        // stop at the break.
        broken += dash && !wanted;
        afterBreak += wanted && broken > 0;
        EXPECT_EQ(hasLine(w.game, points[size_t(i - 1)], points[size_t(i)], 3.0f, kMarker), wanted) << i;
    }
    EXPECT_GT(broken, 0);
    EXPECT_GT(afterBreak, 0);
}

TEST(MissionMarks, TheLabelStandsOverEveryTaggedThingUnlessOverTheHud) {
    MarksWorld w;
    w.runMission();
    w.game.world->missionRuntime.marks.push_back(TagMark{3, "Convoy"});
    const glm::vec3 first(50.0f, 1.0f, 70.0f), second(80.0f, 1.0f, 75.0f);
    w.registry().emplace<Unit>(w.thing(3, first), Unit{.def = &w.tank});
    w.registry().emplace<Unit>(w.thing(3, second), Unit{.def = &w.tank});
    w.game.drawMissionMarks();
    ASSERT_EQ(w.texts.size(), 2u);
    const float half = textWidth("Convoy", 1.8f) / 2.0f;
    for (const glm::vec3 at : {first, second}) {
        // The label's anchor is 30 m above the ring's height of 1.5, at the thing's own x and z.
        const glm::vec2 s = w.project({at.x, 31.5f, at.z});
        // Registry order: either text may be the first.
        const OverlayText& t = glm::distance(w.texts[0].position, glm::vec2(s.x - half, s.y)) < 1e-3f ? w.texts[0]
                                                                                                       : w.texts[1];
        expectTextAt(&t, {s.x - half, s.y}, 1.8f, kMarker);
        EXPECT_TRUE(test::hudHasRect(w.game, {s.x - half - 5.0f, s.y - 3.0f}, {s.x + half + 5.0f, s.y + 15.6f},
                                     {0.0f, 0.0f, 0.0f, 0.5f}));
    }

    // With the editor's panels holding the pointer everything counts as over the HUD.
    w.clear();
    // The first frame's output is cleared above, so anything found now comes from this second
    // call. These two flags make mouseOverHud true for every point, which drops both rings and
    // labels.
    w.game.options.editorHost = true;
    w.game.editor.uiHasMouse = true;
    w.game.drawMissionMarks();
    EXPECT_TRUE(w.nothingQueued());
}

//-----------------------------------------------------------------------------
// Flares
//-----------------------------------------------------------------------------

TEST(MissionFlares, AFlareOnScreenGetsADashedRingAndItsLabelNoArrow) {
    MarksWorld w;
    w.runMission();
    const int32_t index = w.area(64.0f, 80.0f, 10.0f);
    w.game.world->missionRuntime.flares.push_back(AreaFlare{index, "Bridge"});
    w.game.drawMissionMarks();
    int32_t drawn = 0;
    for (int32_t i = 1; i <= 48; ++i) {
        const auto at = [&](int32_t k) {
            const float a = static_cast<float>(k) * kTau / 48.0f;
            return w.project({64.0f + 10.0f * std::cos(a), 1.5f, 80.0f + 10.0f * std::sin(a)});
        };
        // Points 3, 7, 11, ... are left out: two segments, then a gap of two.
        const bool wanted = i % 4 == 1 || i % 4 == 2;
        drawn += wanted;
        EXPECT_EQ(hasLine(w.game, at(i - 1), at(i), 2.5f, kMarker), wanted) << i;
    }
    EXPECT_EQ(drawn, 24);
    const std::vector<QueuedLine> ring = linesOf(w.game, kMarker);
    // The label's glyphs have the ring's colour and come back from linesOf too, so the ring's own
    // lines are picked out by their width of 2.5.
    const auto narrow = [](const QueuedLine& l) { return std::fabs(l.width - 2.5f) < 1e-3f; };
    EXPECT_EQ(std::count_if(ring.begin(), ring.end(), narrow), 24);  // the label's glyphs aside
    expectPlateLabel(w, "Bridge", w.project({64.0f, 26.5f, 80.0f}), kMarker, 0.5f);
    EXPECT_EQ(w.texts.size(), 1u);  // no distance label
}

TEST(MissionFlares, ACentreBehindTheBarGetsTheArrowOneNearTheFocusNeither) {
    struct Case {
        const char* name;
        glm::vec2   centre, focus;
        bool        arrow;
        const char* distance;  // the arrow's label
    };
    // The distance runs from the camera's focus to the centre in kilometres with one decimal: 34 m
    // reads 0.0 and 144 m reads 0.1. In the last case the offset is 0.6 by 0.3 m, about 0.67 m,
    // which is under the 1 m limit.
    const Case cases[] = {
        {"behind the bar", {64.0f, 30.0f}, {64.0f, 64.0f}, true, "Ford  0.0 km"},
        {"behind the camera", {64.0f, -80.0f}, {64.0f, 64.0f}, true, "Ford  0.1 km"},
        {"behind the camera within 1 m of the focus", {64.0f, -80.0f}, {64.6f, -80.3f}, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MarksWorld w;
        w.runMission();
        // Moves the focus alone and leaves the camera's matrices, so the centre stays behind the
        // camera while its distance from the focus changes.
        w.game.camera.focus = c.focus;
        w.game.world->missionRuntime.flares.push_back(AreaFlare{w.area(c.centre.x, c.centre.y, 3.0f), "Ford"});
        glm::vec2 s(0.0f);
        // If the centre does project, it has to lie below the bar's top edge, y growing downwards.
        // This shows that the bar is what hides it.
        if (w.game.camera.worldToScreen({c.centre.x, 1.5f, c.centre.y}, s)) {
            ASSERT_GT(s.y, w.game.hudBarTop());
        }
        w.game.drawMissionMarks();
        EXPECT_EQ(w.text("Ford"), nullptr);  // the label over the centre
        // The arrow's lines carry the pulsed alpha, 0.9 * 0.75 at time 0, while its label keeps
        // the full 0.9. Searching for the pulsed colour therefore finds the four lines without the
        // label's glyphs.
        const glm::vec4 pulsed(glm::vec3(kMarker), kMarker.a * 0.75f);
        EXPECT_EQ(linesOf(w.game, pulsed).size(), c.arrow ? 4u : 0u);
        EXPECT_EQ(w.text(c.distance) != nullptr, c.arrow);
        if (!c.arrow) {
            EXPECT_TRUE(w.nothingQueued());
        }
    }
}

TEST(MissionFlares, AFlareOutsideTheMissionsAreasIsSkipped) {
    struct Case {
        const char* name;
        int32_t     area;
        bool        shown;
    };
    // The mission has one area, so index 1 is the first one past the end. The drawing and the
    // fires each have to refuse a bad index before using it, so both are called below.
    const Case cases[] = {{"area 0", 0, true}, {"below 0", -1, false}, {"past the areas", 1, false},
                          {"far past", 1 << 30, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MarksWorld w;
        w.runMission();
        w.area(64.0f, 80.0f, 10.0f);
        w.game.world->missionRuntime.flares.push_back(AreaFlare{c.area, "Here"});
        w.game.drawMissionMarks();
        EXPECT_EQ(!w.nothingQueued(), c.shown);
        w.game.updateFlareFires(0.1f);
        EXPECT_EQ(w.game.effects.lights.size(), c.shown ? 1u : 0u);
    }
}

TEST(MissionFlares, AFireBurnsAtEveryFlareOnTheSurfaceWhileAMissionRuns) {
    MarksWorld w;
    Terrain& terrain = w.game.world->terrain;
    // A lake 3 m deep over the whole map: the fire floats.
    for (int32_t row = 0; row <= terrain.depth; ++row)
        for (int32_t col = 0; col <= terrain.width; ++col) terrain.setVertexWaterLevel(col, row, 4.0f);
    w.game.world->missionRuntime.flares.push_back(AreaFlare{w.area(30.0f, 40.0f, 5.0f), ""});
    w.game.world->missionRuntime.flares.push_back(AreaFlare{w.area(90.0f, 20.0f, 5.0f), "B"});
    // This call comes before the mission is set because the lights it might leave would be mixed
    // with those of the second call.
    w.game.updateFlareFires(0.1f);
    EXPECT_TRUE(w.game.effects.lights.empty());  // no mission

    w.runMission();
    w.game.updateFlareFires(0.1f);
    ASSERT_EQ(w.game.effects.lights.size(), 2u);
    // Each light hangs 0.6 m over the surface, here the water at 4.0 and not the ground at 1.0.
    // The lights come in the order of the flares, and the first flare shows that an empty label
    // does not stop the fire.
    EXPECT_NEAR(glm::distance(w.game.effects.lights[0].position, glm::vec3(30.0f, 4.6f, 40.0f)), 0.0f, 1e-4f);
    EXPECT_NEAR(glm::distance(w.game.effects.lights[1].position, glm::vec3(90.0f, 4.6f, 20.0f)), 0.0f, 1e-4f);
}

TEST(MissionFlares, SurfaceHeightIsTheHigherOfWaterAndGround) {
    struct Case {
        const char* name;
        float       water;  // below -1: no water layer
        float       height;
    };
    const Case cases[] = {{"dry", -2.0f, 1.0f}, {"deep water", 3.5f, 3.5f}, {"water under the ground", 0.25f, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MarksWorld w;
        Terrain&   terrain = w.game.world->terrain;
        // The dry case leaves the water levels untouched, so it covers terrain without any water
        // set and not merely water at a low level.
        if (c.water > -1.0f)
            for (int32_t row = 0; row <= terrain.depth; ++row)
                for (int32_t col = 0; col <= terrain.width; ++col) terrain.setVertexWaterLevel(col, row, c.water);
        EXPECT_NEAR(w.game.surfaceHeightAt(33.0f, 71.0f), c.height, 1e-5f);
    }
    // A game in which no world was laid must answer 0 and not reach into terrain.
    Game empty;
    EXPECT_EQ(empty.surfaceHeightAt(1.0f, 2.0f), 0.0f);
}

//-----------------------------------------------------------------------------
// Edge arrows
//-----------------------------------------------------------------------------

TEST(MissionEdgeArrow, TheTipKeepsItsMarginsAndItsLabelStaysInside) {
    struct Case {
        int32_t width, height;
    };
    const Case cases[] = {{1600, 900}, {800, 500}, {1600, 1200}};
    const glm::vec4 plate(0.0f, 0.0f, 0.0f, 0.55f);
    for (const Case& c : cases) {
        for (int32_t k = 0; k < 16; ++k) {
            SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " direction " + std::to_string(k));
            MarksWorld w;
            w.screen(c.width, c.height);
            // Sixteen directions round the circle, turned by 0.1 rad so that none lies exactly
            // along an axis. The target is 700 m from the focus, which gives the 0.7 km in the
            // label.
            const float     a = static_cast<float>(k) * kTau / 16.0f + 0.1f;
            const glm::vec2 target = w.game.camera.focus + 700.0f * glm::vec2(std::cos(a), std::sin(a));
            w.game.drawEdgePointer(target.x, target.y, "Depot", kMarker);
            const std::vector<QueuedLine> arrow = linesOf(w.game, glm::vec4(glm::vec3(kMarker), 0.675f));
            ASSERT_EQ(arrow.size(), 4u);
            // The first two lines both start at the tip and form the outer chevron; the last two
            // start 12 px behind it and form the thinner inner one. The checks below depend on
            // this order.
            const glm::vec2 tip = arrow[0].a;
            const float     width = static_cast<float>(c.width), barTop = w.game.hudBarTop();
            // The upper limit is three tenths of the height above the bar, but at most 200 px; the
            // cap takes over when the bar's top is about 667 px down.
            const float     top = std::min(0.3f * barTop, 200.0f);
            EXPECT_GE(tip.x, 60.0f - 1e-3f);
            EXPECT_LE(tip.x, width - 60.0f + 1e-3f);
            EXPECT_GE(tip.y, top - 1e-3f);
            EXPECT_LE(tip.y, barTop - 60.0f + 1e-3f);
            // On one of the four limits.
            const float edge = std::min({std::fabs(tip.x - 60.0f), std::fabs(tip.x - (width - 60.0f)),
                                         std::fabs(tip.y - top), std::fabs(tip.y - (barTop - 60.0f))});
            EXPECT_LT(edge, 1e-2f);
            EXPECT_NEAR(arrow[0].width, 5.0f, 1e-3f);
            EXPECT_NEAR(arrow[2].width, 3.5f, 1e-3f);
            EXPECT_NEAR(glm::distance(arrow[0].a, arrow[1].a), 0.0f, 1e-3f);
            EXPECT_NEAR(glm::distance(arrow[2].a, tip), 12.0f, 1e-2f);

            const OverlayText* label = w.text("Depot  0.7 km");
            ASSERT_NE(label, nullptr);
            const float tw = textWidth(label->text.c_str(), 1.5f);
            EXPECT_GE(label->position.x, 8.0f - 1e-3f);
            EXPECT_LE(label->position.x + tw, width - 8.0f + 1e-3f);
            EXPECT_GE(label->position.y, top - 20.0f - 1e-3f);
            // The text is 1.5 * 7 = 10.5 px high, so a top at most 18.5 px above the bar leaves at
            // least 8 px free under it, the same margin as at the sides.
            EXPECT_LE(label->position.y, barTop - 18.5f + 1e-3f);
            EXPECT_TRUE(test::hudHasRect(w.game, label->position - glm::vec2(5.0f, 3.0f),
                                         label->position + glm::vec2(tw + 5.0f, 13.5f), plate));
        }
    }
}

TEST(MissionEdgeArrow, AnArrowStraightAheadPulsesAndReadsTheDistance) {
    MarksWorld w;
    w.game.elapsed = 0.5;
    const glm::vec4 colour(0.2f, 0.9f, 0.4f, 0.8f);
    w.game.drawEdgePointer(64.0f, 64.0f + 1260.0f, "", colour);
    // North is up the screen: the tip sits on the upper limit, halfway across.
    const float     top = std::min(0.3f * w.game.hudBarTop(), 200.0f);
    const glm::vec2 tip(800.0f, top), dir(0.0f, -1.0f);
    // Screen y grows downwards, so with dir (0, -1) the base lies 32 px below the tip, side is
    // (18, 0) and back is (0, -12). Subtracting back moves the inner chevron 12 px down, away from
    // the tip.
    const glm::vec2 base = tip - 32.0f * dir, side = 18.0f * glm::vec2(-dir.y, dir.x), back = 12.0f * dir;
    // At 0.5 seconds the pulse's angle is 1.5 rad, whose sine is about 0.9975, giving an alpha
    // near 0.7995. That is still far enough from the label's 0.8 for sameColour to keep the two
    // apart.
    const glm::vec4 pulsed(glm::vec3(colour), 0.8f * (0.75f + 0.25f * std::fabs(std::sin(1.5f))));
    const std::vector<QueuedLine> arrow = linesOf(w.game, pulsed);
    ASSERT_EQ(arrow.size(), 4u);
    EXPECT_NEAR(arrow[0].a.x, tip.x, 0.05f);
    EXPECT_NEAR(arrow[0].a.y, tip.y, 1e-3f);
    // The drawn tip may be up to 0.05 px off the ideal one sideways. The expected ends are shifted
    // by the same amount, so the closer comparison in hasLine still holds.
    const glm::vec2 t = arrow[0].a;  // the tip as drawn
    EXPECT_TRUE(hasLine(w.game, t, base + side + (t - tip), 5.0f, pulsed));
    EXPECT_TRUE(hasLine(w.game, t, base - side + (t - tip), 5.0f, pulsed));
    EXPECT_TRUE(hasLine(w.game, t - back, base - back + side + (t - tip), 3.5f, pulsed));
    EXPECT_TRUE(hasLine(w.game, t - back, base - back - side + (t - tip), 3.5f, pulsed));
    // With an empty name the label is the distance alone, without leading spaces; 1260 m rounds to
    // 1.3 km.
    const std::string text = "1.3 km";
    const float       tw = textWidth(text.c_str(), 1.5f);
    // The label's middle is 30 px beyond the arrow's base, 62 px behind the tip. Half the text
    // height, 5.25 px, is taken off to get its top.
    const glm::vec2   at(t.x - tw / 2.0f, top + 32.0f + 30.0f - 5.25f);
    expectTextAt(w.text(text), at, 1.5f, colour);
    EXPECT_EQ(w.texts.size(), 1u);
}

TEST(MissionEdgeArrow, NothingNearTheFocusOrWithTheTipOverTheHud) {
    struct Case {
        const char* name;
        glm::vec2   target;
        bool        editorHoldsPointer;
        bool        drawn;
    };
    const Case cases[] = {
        {"far", {64.0f, 400.0f}, false, true},
        {"0.7 m off the focus", {64.5f, 64.5f}, false, false},
        {"the tip over the HUD", {64.0f, 400.0f}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MarksWorld w;
        w.game.options.editorHost = c.editorHoldsPointer;
        w.game.editor.uiHasMouse = c.editorHoldsPointer;
        w.game.drawEdgePointer(c.target.x, c.target.y, "X", kMarker);
        EXPECT_EQ(!w.nothingQueued(), c.drawn);
    }
}

//-----------------------------------------------------------------------------
// Pings
//-----------------------------------------------------------------------------

TEST(MissionPings, TheRingShrinksTo10MetresAndFadesOverThirtySeconds) {
    struct Case {
        uint64_t age;  // ticks
        float    radius, alpha;
    };
    // A ping stamped 40 ticks ahead of the counter reads as new, not as one from the far past.
    const Case cases[] = {{0, 35.0f, 1.0f},        {30, 20.0f, 0.96666664f}, {60, 10.0f, 0.93333334f},
                          {450, 10.0f, 0.5f},     {uint64_t(-40), 35.0f, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int64_t>(c.age));
        MarksWorld w;
        w.game.world->tickCount = 1000;
        // Unsigned arithmetic wraps round, so an age of uint64_t(-40) makes this tick 1040, ahead
        // of the counter at 1000.
        w.game.world->pings.push_back(Ping{.seat = 0, .point = {64.0f, 90.0f}, .kind = 1, .tick = 1000 - c.age});
        w.game.drawPings();
        const glm::vec4 colour(0.35f, 0.65f, 1.0f, c.alpha);
        const auto      at = [&](int32_t k) {
            const float a = static_cast<float>(k) * kTau / 24.0f;
            return w.project({64.0f + c.radius * std::cos(a), 1.5f, 90.0f + c.radius * std::sin(a)});
        };
        // Unlike the marks and flares, a ping's ring is solid: each of its 24 segments must be
        // there.
        for (int32_t i = 1; i <= 24; ++i) EXPECT_TRUE(hasLine(w.game, at(i - 1), at(i), 2.5f, colour)) << i;
        EXPECT_GE(linesOf(w.game, colour).size(), 24u);  // the ring, then the label's glyphs
        // The plate fades with the ping, at half the alpha of its label.
        expectPlateLabel(w, "HELP", w.project({64.0f, 13.5f, 90.0f}), colour, c.alpha * 0.5f);
    }
}

TEST(MissionPings, AnEnemyPingIsHiddenUnlessWatchingOrRevealed) {
    struct Case {
        const char* name;
        int32_t     seat;
        bool        watching, revealed;
        bool        shown;
    };
    // The world has three seats, so -1 and 9 name none. Such a ping must be dropped before its
    // seat is used to look up a team.
    const Case cases[] = {
        {"own", 0, false, false, true},          {"ally", 2, false, false, true},
        {"enemy", 1, false, false, false},       {"enemy while watching", 1, true, false, true},
        {"enemy, all revealed", 1, false, true, true}, {"no seat", -1, false, false, false},
        {"past the seats", 9, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MarksWorld w;
        w.game.spectating = c.watching;
        w.game.revealAll = c.revealed;
        w.game.world->pings.push_back(Ping{.seat = c.seat, .point = {64.0f, 90.0f}, .kind = 0, .tick = 0});
        w.game.drawPings();
        EXPECT_EQ(!w.nothingQueued(), c.shown);
    }
}

TEST(MissionPings, KindsOutOfRangeTakeTheNearestKindsLabelAndColour) {
    struct Case {
        int32_t     kind;
        const char* label;
        glm::vec3   colour;
    };
    // The kind is held to the range 0 to 2 before it picks a label and colour, so -3 acts as 0 and
    // 7 as 2. INT32_MIN covers the far end of the type.
    const Case cases[] = {
        {-3, "ATTACK", {1.0f, 0.38f, 0.28f}},  {0, "ATTACK", {1.0f, 0.38f, 0.28f}},
        {1, "HELP", {0.35f, 0.65f, 1.0f}},     {2, "ON MY WAY", {0.5f, 0.95f, 0.45f}},
        {7, "ON MY WAY", {0.5f, 0.95f, 0.45f}}, {INT32_MIN, "ATTACK", {1.0f, 0.38f, 0.28f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        MarksWorld w;
        w.game.world->pings.push_back(Ping{.seat = 0, .point = {64.0f, 90.0f}, .kind = c.kind, .tick = 0});
        w.game.drawPings();
        ASSERT_EQ(w.texts.size(), 1u);
        EXPECT_EQ(w.texts[0].text, c.label);
        EXPECT_GE(linesOf(w.game, glm::vec4(c.colour, 1.0f)).size(), 24u);
    }
}

TEST(MissionPings, AnotherPlayersPingNamesItsFaction) {
    struct Case {
        const char* name;
        int32_t     seat;
        bool        faction;
        const char* text;
    };
    const Case cases[] = {
        {"ally with a faction", 2, true, "ON MY WAY  Northern Pact"},
        {"ally without one", 2, false, "ON MY WAY"},
        {"own", 0, true, "ON MY WAY"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MarksWorld w;
        // The faction is set in the own case as well, so its missing name there comes from the
        // ping being the local player's and not from an empty seat.
        if (c.faction) w.game.world->seats[size_t(c.seat)].faction = &w.pact;
        w.game.world->pings.push_back(Ping{.seat = c.seat, .point = {70.0f, 85.0f}, .kind = 2, .tick = 0});
        w.game.drawPings();
        // The logged text has to match in full, which also fixes the two spaces before the name
        // and rules out trailing ones when there is no faction.
        expectPlateLabel(w, c.text, w.project({70.0f, 13.5f, 85.0f}), {0.5f, 0.95f, 0.45f, 1.0f}, 0.5f);
    }
}

}  // namespace bkn::mission_marks_test
