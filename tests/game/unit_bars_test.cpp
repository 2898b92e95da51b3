// The HUD's services over the world: the local selection, the HUD's edges
// while it is hidden, the health, construction and ammunition bars queued
// over things, the pick under the pointer and the service word.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "data/building_def.h"
#include "data/rules.h"
#include "data/unit_def.h"
#include "drawn_world.h"

namespace bkn {
namespace {

// One queued quad: its bounds and its colour.
struct BarsQuad {
    // In screen pixels with y growing downwards: (x0, y0) is the upper left corner and (x1, y1)
    // the lower right.
    float     x0 = 0.0f, y0 = 0.0f, x1 = 0.0f, y1 = 0.0f;
    glm::vec4 colour{0.0f};
};

// Reads back what drawUnitBars queued on the current overlay layer, six vertices to a quad,
// without drawing a frame. The quads keep the order they were queued in, and the tests below pick
// them out by index.
std::vector<BarsQuad> barsQuads(const Game& game) {
    const std::vector<OverlayVertex>& v = game.renderer.overlayLayers[game.renderer.overlayLayer].vertices;
    std::vector<BarsQuad>             quads;
    for (size_t i = 0; i + 6 <= v.size(); i += 6) {
        // The bounds start as a single point at the first vertex and grow over the six. The colour
        // is that of the first vertex, so a quad is taken to have one colour throughout.
        BarsQuad q{v[i].x, v[i].y, v[i].x, v[i].y, {v[i].r, v[i].g, v[i].b, v[i].a}};
        for (size_t k = i; k < i + 6; ++k) {
            // Checked here because min and max would hide it: a comparison with NaN is false, so a
            // NaN in a later vertex would leave the bounds as they were and the quad would look
            // sound.
            EXPECT_TRUE(std::isfinite(v[k].x) && std::isfinite(v[k].y)) << "vertex " << k;
            q.x0 = std::min(q.x0, v[k].x), q.x1 = std::max(q.x1, v[k].x);
            q.y0 = std::min(q.y0, v[k].y), q.y1 = std::max(q.y1, v[k].y);
        }
        quads.push_back(q);
    }
    return quads;
}

void expectBarsQuad(const BarsQuad& q, float x0, float y0, float x1, float y1, glm::vec4 colour) {
    EXPECT_NEAR(q.x0, x0, 1e-3f);
    EXPECT_NEAR(q.y0, y0, 1e-3f);
    EXPECT_NEAR(q.x1, x1, 1e-3f);
    EXPECT_NEAR(q.y1, y1, 1e-3f);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(q.colour[i], colour[i], 1e-5f) << "colour " << i;
}

// The fill of the box behind a health bar and behind each ammunition pip; green is the bar of a
// thing at full health.
const glm::vec4 kBarsBack(0.0f, 0.0f, 0.0f, 0.6f);
const glm::vec4 kBarsGreen(0.2f, 0.9f, 0.2f, 1.0f);

// A 128 m flat world of two seats on two teams, seat 0 the local player's,
// the fog off, seen by a 1600 x 900 screen from 60 m up at its south edge.
struct BarsWorld {
    // Declared ahead of the game, so the rules it is laid out with are destroyed after it.
    Rules       data;
    Game        game;
    UnitDef     tank, rifleman, jet;
    BuildingDef depot, hospital, garage, airfield;

    // The definitions get just the fields the tests depend on. With 2 s to rearm, a timer of 1 s
    // is half a round; with 20 s to build, 5 s of work is a quarter.
    BarsWorld() {
        rifleman.Infantry = true;
        jet.Jet = true;
        jet.Air = true;
        jet.Ammo = 4;
        jet.RearmTime = 2.0f;
        depot.BuildTime = 20.0f;
        hospital.Repairs = RepairsInfantry;
        garage.Repairs = RepairsVehicles;
        airfield.Repairs = RepairsJets;
        test::layDrawnWorld(game, data);
        test::seatDrawnWorld(game, {0, 1});
    }

    Registry& registry() { return game.world->registry; }

    // Replaces the Body that placeUnit gave the unit, so that a test sets the size itself. No
    // Health is added: the pick and service tests work with units that have none.
    Entity unit(const UnitDef& def, int32_t seat, glm::vec3 at, float radius = 1.0f, float height = 2.0f) {
        const Entity e = test::placeUnit(*game.world, def, seat, at, 0.0f);
        registry().get<Body>(e) = Body{radius, height};
        return e;
    }
    // Health is added with emplace, which needs an entity that does not have it yet, so call it on
    // a unit fresh from unit().
    Entity unitWithHealth(const UnitDef& def, int32_t seat, glm::vec3 at, float hp, float maxHp, float radius = 1.0f) {
        const Entity e = unit(def, seat, at, radius);
        registry().emplace<Health>(e, Health{hp, maxHp});
        return e;
    }
    Entity structure(const BuildingDef& def, int32_t seat, glm::vec3 at, float hp, float maxHp) {
        const Entity e = test::placeStructure(*game.world, def, seat, at, 4.0f);
        registry().emplace<Health>(e, Health{hp, maxHp});
        return e;
    }
    // Selection is a component on the entity. Emplace adds it, so an entity may be selected once.
    void select(Entity e) { registry().emplace<Selected>(e); }
    // The fog on: the local side sees none of the map, only its own things.
    void fogAll() {
        game.world->fogEnabled = true;
        game.world->fog.reset({128.0f, 128.0f}, true);
    }
    // Where the bars of a thing standing at the point hang.
    glm::vec2 anchorOf(glm::vec3 at, float height = 2.0f) const {
        // The anchor is 1.2 m above the top of the body: for a 2 m tall unit standing at y = 1
        // that is y = 4.2. The height passed in must be that of the thing's Body, or the expected
        // pixels are off.
        glm::vec2 s(0.0f);
        EXPECT_TRUE(game.camera.worldToScreen({at.x, at.y + height + 1.2f, at.z}, s));
        return s;
    }
};

// The middle of the 128 m map, well inside the view. Tests put several things on this same spot
// where position plays no part.
const glm::vec3 kBarsMiddle{64.0f, 1.0f, 64.0f};

//-----------------------------------------------------------------------------
// Selection and HUD edges
//-----------------------------------------------------------------------------

TEST(UnitBarsSelection, OnlyTheLocalPlayersSelectedUnitsAndNoneOutsideAMatchsView) {
    // Each mode but the first changes one thing about a normal match, and that alone must empty
    // the list.
    struct Case {
        const char* name;
        void (*mode)(Game&);
        bool        listed;
    };
    const Case cases[] = {
        {"playing", [](Game&) {}, true},
        {"spectating", [](Game& g) { g.spectating = true; }, false},
        {"a replay", [](Game& g) { g.replayPlayback = true; }, false},
        {"the menu backdrop", [](Game& g) { g.menuBackdrop = true; }, false},
        {"the editor", [](Game& g) { g.editor.active = true; }, false},
        {"no local seat", [](Game& g) { g.localSeat = -1; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto         w = std::make_unique<BarsWorld>();
        // This unit is the one that meets all three conditions: a unit, of the local seat,
        // selected. The three things made after it each miss one of them.
        const Entity mine = w->unit(w->tank, 0, kBarsMiddle);
        w->select(mine);
        w->unit(w->tank, 0, kBarsMiddle);                               // not selected
        w->select(w->unit(w->tank, 1, kBarsMiddle));                    // the enemy's
        w->select(w->structure(w->depot, 0, kBarsMiddle, 1.0f, 1.0f));  // not a unit
        c.mode(w->game);
        // Starts with two stale entries, so the test also shows that selectedUnits clears the list
        // it is given, even in the modes where it adds nothing.
        std::vector<Entity> units = {kNullEntity, kNullEntity};
        w->game.selectedUnits(units);
        EXPECT_EQ(units, c.listed ? std::vector<Entity>{mine} : std::vector<Entity>{});
    }
}

TEST(UnitBarsSelection, HiddenHudLeavesTheWholeScreenAndOnlyTheEditorsPanelsTakeTheMouse) {
    BarsWorld w;
    // With the editor host option set the HUD bar is hidden, so its top edge lies at the bottom of
    // the 900 pixel high screen and the bar covers nothing.
    w.game.options.editorHost = true;
    EXPECT_FLOAT_EQ(w.game.hudBarTop(), 900.0f);
    struct Case {
        bool editor, panelsHaveMouse, over;
    };
    // Outside the editor the point lies on the bar.
    const Case cases[] = {{false, false, true}, {false, true, true}, {true, false, false}, {true, true, true}};
    for (const Case& c : cases) {
        // The point is 10 pixels above the bottom edge. Outside the editor it is over the bar
        // whatever the panels' flag says; in the editor that flag alone decides. The four cases
        // are all the pairs of the two.
        w.game.options.editorHost = c.editor;
        w.game.editor.active = c.editor;
        w.game.editor.uiHasMouse = c.panelsHaveMouse;
        EXPECT_EQ(w.game.mouseOverHud({800.0f, 890.0f}), c.over) << c.editor << c.panelsHaveMouse;
    }
}

//-----------------------------------------------------------------------------
// Health bars
//-----------------------------------------------------------------------------

TEST(UnitBarsHealth, ShownWhenDamagedOrSelectedInTheColourOfWhatIsLeft) {
    // The fill is the share of the bar's 38 pixels expected to be coloured, held to 0..1: -30 of
    // 100 gives 0 and 150 of 100 gives 1. Fill and colour mean nothing in the rows where no bar is
    // shown.
    struct Case {
        const char* name;
        float       hp, maxHp;
        bool        selected;
        bool        shown;
        float       fill;
        glm::vec4   colour;
    };
    // Health that is not a number counts as nothing left, while a maximum that is not a number
    // counts as no maximum at all, which gives a full bar.
    const float nan = std::nanf("");
    const Case  cases[] = {
        {"healthy, not selected", 100.0f, 100.0f, false, false, 0.0f, {}},
        {"healthy, selected", 100.0f, 100.0f, true, true, 1.0f, kBarsGreen},
        {"half", 50.0f, 100.0f, false, true, 0.5f, {1.0f, 0.9f, 0.1f, 1.0f}},
        {"a quarter", 25.0f, 100.0f, false, true, 0.25f, {0.95f, 0.5f, 0.1f, 1.0f}},
        {"three quarters", 75.0f, 100.0f, false, true, 0.75f, {0.6f, 0.9f, 0.15f, 1.0f}},
        {"nothing left", 0.0f, 100.0f, false, true, 0.0f, {0.9f, 0.1f, 0.1f, 1.0f}},
        {"below nothing", -30.0f, 100.0f, false, true, 0.0f, {0.9f, 0.1f, 0.1f, 1.0f}},
        {"above the maximum, selected", 150.0f, 100.0f, true, true, 1.0f, kBarsGreen},
        // Bad numbers: no NaN reaches the geometry.
        {"health not a number, selected", nan, 100.0f, true, true, 0.0f, {0.9f, 0.1f, 0.1f, 1.0f}},
        // A thing without a positive maximum has no health to lose: never
        // damaged, and full when selected.
        {"maximum 0, not selected", 0.0f, 0.0f, false, false, 0.0f, {}},
        {"maximum 0 and health below it", -5.0f, 0.0f, false, false, 0.0f, {}},
        {"maximum 0, selected", 0.0f, 0.0f, true, true, 1.0f, kBarsGreen},
        {"maximum not a number, selected", 10.0f, nan, true, true, 1.0f, kBarsGreen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BarsWorld    w;
        const Entity e = w.unitWithHealth(w.tank, 0, kBarsMiddle, c.hp, c.maxHp);
        if (c.selected) w.select(e);
        w.game.drawUnitBars();
        const std::vector<BarsQuad> quads = barsQuads(w.game);
        if (!c.shown) {
            EXPECT_TRUE(quads.empty());
            continue;
        }
        // The box (its fill and four border strips), then the bar.
        ASSERT_EQ(quads.size(), 6u);
        // The box is 40 by 6 pixels centred on the anchor and the bar lies one pixel inside it. At
        // half health the bar runs from 19 pixels left of the anchor exactly to the anchor.
        const glm::vec2 s = w.anchorOf(kBarsMiddle);
        expectBarsQuad(quads[0], s.x - 20.0f, s.y - 3.0f, s.x + 20.0f, s.y + 3.0f, kBarsBack);
        // Index 5, because the box's fill and its four border strips come first. At no health the
        // bar is still queued with no width, so the count stays at six.
        expectBarsQuad(quads[5], s.x - 19.0f, s.y - 2.0f, s.x - 19.0f + 38.0f * c.fill, s.y + 2.0f, c.colour);
    }
}

TEST(UnitBarsHealth, WidthFollowsTheBodyBetweenTheNarrowestAndWidest) {
    // The widths fit 18 pixels per metre of radius, held between 40 and 110: 3 m gives 54, while 1
    // m would give 18 and is raised to 40, and 10 m would give 180 and is cut to 110. A radius
    // that is not a number takes the narrowest.
    struct Case {
        float radius;
        float width;
    };
    const Case cases[] = {{0.0f, 40.0f},  {1.0f, 40.0f},  {3.0f, 54.0f},
                          {10.0f, 110.0f}, {50.0f, 110.0f}, {std::nanf(""), 40.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.radius);
        BarsWorld w;
        w.unitWithHealth(w.tank, 0, kBarsMiddle, 50.0f, 100.0f, c.radius);
        w.game.drawUnitBars();
        const std::vector<BarsQuad> quads = barsQuads(w.game);
        ASSERT_EQ(quads.size(), 6u);
        EXPECT_NEAR(quads[0].x1 - quads[0].x0, c.width, 1e-3f);
        // At half health the bar fills half of the box less its one pixel borders: (54 - 2) * 0.5
        // = 26 pixels for the 54 pixel box.
        EXPECT_NEAR(quads[5].x1 - quads[5].x0, (c.width - 2.0f) * 0.5f, 1e-3f);
    }
}

TEST(UnitBarsHealth, NoneOffTheScreenUnderTheEditorsPanelsOrHiddenFromTheLocalPlayer) {
    struct Case {
        const char* name;
        int32_t     seat;
        glm::vec3   at;
        bool        panelsHaveMouse;
        bool        fog;
        bool        revealAll;
        bool        shown;
    };
    // A point behind the eye needs a rejection of its own: the perspective division mirrors it, so
    // it could land inside the screen's bounds. The fog rows show that it hides the other side's
    // things but not one's own, and that revealAll lifts it.
    const Case cases[] = {
        {"in view", 0, kBarsMiddle, false, false, false, true},
        {"behind the eye", 0, {64.0f, 1.0f, -40.0f}, false, false, false, false},
        {"beside the screen", 0, {250.0f, 1.0f, 64.0f}, false, false, false, false},
        {"under the editor's panels", 0, kBarsMiddle, true, false, false, false},
        {"an enemy seen", 1, kBarsMiddle, false, false, false, true},
        {"an enemy in the fog", 1, kBarsMiddle, false, true, false, false},
        {"an enemy in the fog, all revealed", 1, kBarsMiddle, false, true, true, true},
        {"one's own in the fog", 0, kBarsMiddle, false, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BarsWorld w;
        // Damaged in every case, so a bar is due without any selection and its absence can come
        // just from the condition under test.
        w.unitWithHealth(w.tank, c.seat, c.at, 40.0f, 100.0f);
        // The panels' flag is set together with the editor being hosted and active, since outside
        // the editor it does not count.
        w.game.options.editorHost = c.panelsHaveMouse;
        w.game.editor.active = c.panelsHaveMouse;
        w.game.editor.uiHasMouse = c.panelsHaveMouse;
        if (c.fog) w.fogAll();
        w.game.revealAll = c.revealAll;
        w.game.drawUnitBars();
        EXPECT_EQ(barsQuads(w.game).size(), c.shown ? 6u : 0u);
    }
}

TEST(UnitBarsHealth, ConstructionBarOnePixelBelowGrowingToTheFullWidth) {
    // The share is the work done over the building time, held to 0..1: 5 of 20 gives 0.25, which
    // is 18 of the 72 pixels. A building time of 0 counts as done, so there is no division of 0 by
    // 0 to show.
    struct Case {
        const char* name;
        float       buildTime, progress;
        float       share;
    };
    const Case cases[] = {
        {"just begun", 20.0f, 0.0f, 0.0f},
        {"a quarter", 20.0f, 5.0f, 0.25f},
        {"done", 20.0f, 20.0f, 1.0f},
        {"worked past the time", 20.0f, 30.0f, 1.0f},
        {"no building time", 0.0f, 0.0f, 1.0f},
        {"work not a number", 20.0f, std::nanf(""), 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BarsWorld w;
        w.depot.BuildTime = c.buildTime;
        // Damaged as well, so the six quads of the health bar come first and the construction bar
        // is the seventh.
        const Entity e = w.structure(w.depot, 0, kBarsMiddle, 100.0f, 400.0f);  // radius 4: half-width 36
        w.registry().emplace<Construction>(e, Construction{c.progress, kNullEntity});
        w.game.drawUnitBars();
        const std::vector<BarsQuad> quads = barsQuads(w.game);
        ASSERT_EQ(quads.size(), 7u);
        // The structure's body is 6 m tall, so its bars hang higher than the 2 m default of
        // anchorOf would place them.
        const glm::vec2 s = w.anchorOf(kBarsMiddle, 6.0f);
        expectBarsQuad(quads[0], s.x - 36.0f, s.y - 3.0f, s.x + 36.0f, s.y + 3.0f, kBarsBack);
        // Three pixels high, starting one pixel under the box's lower edge at +3. Unlike the
        // health bar it has no box of its own and is not set in by a pixel: complete, it is as
        // wide as the whole box.
        expectBarsQuad(quads[6], s.x - 36.0f, s.y + 4.0f, s.x - 36.0f + 72.0f * c.share, s.y + 7.0f,
                       {0.95f, 0.8f, 0.2f, 1.0f});
    }
}

//-----------------------------------------------------------------------------
// Ammunition pips
//-----------------------------------------------------------------------------

TEST(UnitBarsPips, RoundsLeftRearmingAndEmptyJets) {
    // Pips: F a round left, h the round being rearmed (its share), . an empty
    // slot, O the red outline of a jet with no round left.
    struct Case {
        // The timer counts up towards the jet's 2 s rearm time: 0.5 s is a share of 0.25, and 5 s
        // is held to 1. A timer of 0 means no round is being loaded, so the next slot stays empty.
        const char* name;
        int32_t     seat;
        int32_t     mode;
        int32_t     stores;
        float       rearmTimer;
        bool        selected;
        float       hp;
        const char* pips;  // null: nothing drawn
        float       share;
        bool        lowered;  // under the health bar
    };
    // One's own parked jet shows its pips even when full. In the air they appear when rounds are
    // missing or the jet is selected, and the rearm timer is ignored there. With no round left the
    // slots turn red, except the one being loaded on the ground.
    const Case cases[] = {
        {"parked, 2 of 4, half rearmed", 0, JetParked, 2, 1.0f, false, 100.0f, "FFh.", 0.5f, false},
        {"parked, 2 of 4, not rearming", 0, JetParked, 2, 0.0f, false, 100.0f, "FF..", 0.0f, false},
        {"parked, full", 0, JetParked, 4, 0.0f, false, 100.0f, "FFFF", 0.0f, false},
        {"parked, empty, a quarter rearmed", 0, JetParked, 0, 0.5f, false, 100.0f, "hOOO", 0.25f, false},
        {"parked, rearm clock past its time", 0, JetParked, 3, 5.0f, false, 100.0f, "FFFh", 1.0f, false},
        {"flying, empty", 0, JetAirborne, 0, 1.0f, false, 100.0f, "OOOO", 0.0f, false},
        {"flying, 3 of 4, damaged", 0, JetAirborne, 3, 0.0f, false, 60.0f, "FFF.", 0.0f, true},
        {"flying, full", 0, JetAirborne, 4, 0.0f, false, 100.0f, nullptr, 0.0f, false},
        {"flying, full, selected", 0, JetAirborne, 4, 0.0f, true, 100.0f, "FFFF", 0.0f, true},
        {"the enemy's, parked", 1, JetParked, 2, 1.0f, false, 100.0f, nullptr, 0.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BarsWorld    w;
        const Entity e = w.unitWithHealth(w.jet, c.seat, kBarsMiddle, c.hp, 100.0f);
        Jet&         jet = w.registry().emplace<Jet>(e);
        jet.mode = c.mode;
        jet.stores = c.stores;
        jet.rearmTimer = c.rearmTimer;
        if (c.selected) w.select(e);
        w.game.drawUnitBars();
        const std::vector<BarsQuad> quads = barsQuads(w.game);
        // A selected or damaged jet has its health bar queued ahead of the pips, so the pips start
        // at quad 6; otherwise they start at 0.
        const size_t                healthBar = c.selected || c.hp < 100.0f ? 6u : 0u;
        if (c.pips == nullptr) {
            EXPECT_EQ(quads.size(), healthBar);
            continue;
        }
        const glm::vec2 s = w.anchorOf(kBarsMiddle);
        // Alone, the pips are centred on the anchor, from -2 to +2. Under a health bar, whose box
        // ends at +3, they begin at +6 and their own boxes at +5, so the two do not overlap.
        const float     top = c.lowered ? s.y + 6.0f : s.y - 2.0f;
        const float     left = s.x - 15.0f;  // four pips, 8 pixels apart, 30 wide
        size_t          k = healthBar;
        for (int32_t j = 0; j < 4; ++j) {
            SCOPED_TRACE(j);
            const float px = left + 8.0f * static_cast<float>(j);
            ASSERT_LT(k, quads.size());
            // Each pip is 6 by 4 pixels in a box one pixel larger on every side. With pips 8
            // pixels apart, one box ends at px + 7, just where the next begins.
            expectBarsQuad(quads[k], px - 1.0f, top - 1.0f, px + 7.0f, top + 5.0f, kBarsBack);
            // Steps over the box's fill and its four border strips. What follows depends on the
            // pip: one quad for a full or loading round, four for the red outline, none for an
            // empty slot.
            k += 5;
            switch (c.pips[j]) {
            case 'F':
                ASSERT_LT(k, quads.size());
                expectBarsQuad(quads[k++], px, top, px + 6.0f, top + 4.0f, {0.95f, 0.8f, 0.25f, 1.0f});
                break;
            case 'h':
                ASSERT_LT(k, quads.size());
                // The round being loaded grows from the left and is fainter than a full one, alpha
                // 0.6 against 1: at half a round it is 3 of the 6 pixels wide.
                expectBarsQuad(quads[k++], px, top, px + 6.0f * c.share, top + 4.0f, {0.95f, 0.8f, 0.25f, 0.6f});
                break;
            case 'O':
                ASSERT_LE(k + 4, quads.size());
                // The four strips are checked by colour and by staying inside the pip's bounds,
                // not by place, so the order in which the sides are queued is free.
                for (int32_t side = 0; side < 4; ++side, ++k) {
                    const BarsQuad& q = quads[k];
                    EXPECT_EQ(q.colour, glm::vec4(0.95f, 0.3f, 0.2f, 1.0f));
                    EXPECT_TRUE(q.x0 >= px - 1e-3f && q.x1 <= px + 6.0f + 1e-3f && q.y0 >= top - 1e-3f &&
                                q.y1 <= top + 4.0f + 1e-3f);
                }
                break;
            default: break;
            }
        }
        EXPECT_EQ(k, quads.size()) << "more queued than the pips";
    }
}

// A data file's absurd load draws a bounded row: 64 pips, every one full.
TEST(UnitBarsPips, AHugeLoadDrawsABoundedRow) {
    BarsWorld w;
    w.jet.Ammo = 2000000000;
    const Entity e = w.unitWithHealth(w.jet, 0, kBarsMiddle, 100.0f, 100.0f);
    Jet&         jet = w.registry().emplace<Jet>(e);
    jet.mode = JetParked;
    // One round short of full, so a row scaled down to the load would also show full pips. Both
    // numbers still fit an int32_t, and the jet is undamaged and not selected, so no health bar
    // adds to the count.
    jet.stores = 1999999999;
    w.game.drawUnitBars();
    EXPECT_EQ(barsQuads(w.game).size(), 64u * 6u);  // a box of five quads and a full pip each
}

//-----------------------------------------------------------------------------
// Picking
//-----------------------------------------------------------------------------

TEST(UnitBarsPick, NearestSphereOnTheRayOfTheRequestedSide) {
    // Things on the line from the eye through the screen point, by distance
    // from the eye, radius and sideways offset.
    struct Thing {
        int32_t seat;
        float   distance;
        float   radius;
        float   aside;
    };
    struct Case {
        const char*        name;
        std::vector<Thing> things;
        bool               others;
        int32_t            picked;  // index into things, -1 none
    };
    // A sphere that holds the eye is passed over, not picked at distance 0: with a 5 m sphere 2 m
    // away, the one at 50 m is taken. An offset of 1.5 m still hits a radius of 2 m, while 3 m
    // misses a radius of 1 m.
    const Case cases[] = {
        {"nearest of two", {{0, 50.0f, 1.0f, 0.0f}, {0, 30.0f, 1.0f, 0.0f}}, false, 1},
        {"own only", {{1, 30.0f, 1.0f, 0.0f}, {0, 50.0f, 1.0f, 0.0f}}, false, 1},
        {"others only", {{1, 50.0f, 1.0f, 0.0f}, {0, 30.0f, 1.0f, 0.0f}}, true, 0},
        {"eye inside a sphere", {{0, 2.0f, 5.0f, 0.0f}, {0, 50.0f, 1.0f, 0.0f}}, false, 1},
        {"eye inside the only sphere", {{0, 2.0f, 5.0f, 0.0f}}, false, -1},
        {"beside the ray", {{0, 40.0f, 1.0f, 3.0f}}, false, -1},
        {"grazed within its radius", {{0, 40.0f, 2.0f, 1.5f}}, false, 0},
        {"none of the side asked", {{0, 40.0f, 1.0f, 0.0f}}, true, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BarsWorld       w;
        const Camera&   camera = w.game.camera;
        // The view direction and a level vector at right angles to it. An offset along the second
        // is therefore exactly the distance by which a sphere's centre misses the ray.
        const glm::vec3 look = glm::normalize(kBarsMiddle - camera.eye);
        const glm::vec3 aside = glm::normalize(glm::cross(look, glm::vec3(0.0f, 1.0f, 0.0f)));
        std::vector<Entity> made;
        for (const Thing& t : c.things) {
            // A 2 m tall body: its sphere's centre is 0.8 m above its feet.
            const glm::vec3 centre = camera.eye + look * t.distance + aside * t.aside;
            // The entities are kept in the order of the case's things, so that the expected index
            // can be looked up in this list.
            made.push_back(w.unit(w.tank, t.seat, centre - glm::vec3(0.0f, 0.8f, 0.0f), t.radius));
        }
        glm::vec2 point(0.0f);
        // Any distance along the line would give the same pixel; 40 m is just a point in front of
        // the eye. The ray back through that pixel then passes through the centres that have no
        // sideways offset.
        ASSERT_TRUE(camera.worldToScreen(camera.eye + look * 40.0f, point));
        EXPECT_EQ(w.game.unitUnderCursor(point.x, point.y, c.others),
                  c.picked < 0 ? kNullEntity : made[static_cast<size_t>(c.picked)]);
    }
}

TEST(UnitBarsPick, NothingHiddenInTheFogIsPicked) {
    BarsWorld w;
    w.fogAll();
    const Entity enemy = w.unit(w.tank, 1, kBarsMiddle);
    glm::vec2    point(0.0f);
    // Aims at the centre of the unit's sphere, 0.8 m above its feet, so the pointer is squarely on
    // it.
    ASSERT_TRUE(w.game.camera.worldToScreen(kBarsMiddle + glm::vec3(0.0f, 0.8f, 0.0f), point));
    EXPECT_EQ(w.game.unitUnderCursor(point.x, point.y, true), kNullEntity);
    // The same point finds the unit once all is revealed, which proves that the first answer was
    // null because of the fog and not because the ray missed.
    w.game.revealAll = true;
    EXPECT_EQ(w.game.unitUnderCursor(point.x, point.y, true), enemy);
}

//-----------------------------------------------------------------------------
// Service word
//-----------------------------------------------------------------------------

TEST(UnitBarsService, WordOverAStructureForTheSelection) {
    // The values index unitDefs in the loop below, so the two orders must agree. Dozer and Tank
    // share one definition and differ just in the Builder component added to the first.
    enum Kind { Dozer, Rifleman, Tank, Fighter };
    // The values index defs in the loop below, in this same order.
    enum Site { Depot, Hospital, Garage, Airfield };
    struct Case {
        const char*       name;
        Site              site;
        int32_t           seat;
        float             hp;  // of 100
        bool              building;
        std::vector<Kind> selection;
        const char*       word;
    };
    // The word needs a finished structure of the local side. A selected builder gives Repair if
    // the structure is damaged but not destroyed; otherwise the structure's own service counts,
    // Heal for infantry and Repair for vehicles. The selected units carry no Health here, so the
    // word does not depend on their being hurt. Jets alone give no word at an airfield.
    const Case cases[] = {
        {"damaged own depot, builder selected", Depot, 0, 50.0f, false, {Tank, Dozer}, "Repair"},
        {"healthy own depot, builder selected", Depot, 0, 100.0f, false, {Dozer}, nullptr},
        {"destroyed own depot, builder selected", Depot, 0, 0.0f, false, {Dozer}, nullptr},
        {"damaged enemy depot, builder selected", Depot, 1, 50.0f, false, {Dozer}, nullptr},
        {"damaged own depot being built, builder selected", Depot, 0, 50.0f, true, {Dozer}, nullptr},
        {"damaged own depot, nothing selected", Depot, 0, 50.0f, false, {}, nullptr},
        {"hospital, infantry selected", Hospital, 0, 100.0f, false, {Rifleman}, "Heal"},
        {"hospital, a tank selected", Hospital, 0, 100.0f, false, {Tank}, nullptr},
        {"hospital being built, infantry selected", Hospital, 0, 100.0f, true, {Rifleman}, nullptr},
        {"another side's hospital, infantry selected", Hospital, 1, 100.0f, false, {Rifleman}, nullptr},
        {"another side's garage, a tank selected", Garage, 1, 100.0f, false, {Tank}, nullptr},
        {"damaged own hospital, builder selected", Hospital, 0, 50.0f, false, {Dozer}, "Repair"},
        {"garage, a tank selected", Garage, 0, 100.0f, false, {Tank}, "Repair"},
        {"garage, infantry selected", Garage, 0, 100.0f, false, {Rifleman}, nullptr},
        {"airfield, only jets selected", Airfield, 0, 100.0f, false, {Fighter, Fighter}, nullptr},
        {"damaged own airfield, only jets selected", Airfield, 0, 50.0f, false, {Fighter}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BarsWorld          w;
        const BuildingDef* defs[] = {&w.depot, &w.hospital, &w.garage, &w.airfield};
        const Entity       site = w.structure(*defs[c.site], c.seat, kBarsMiddle, c.hp, 100.0f);
        if (c.building) w.registry().emplace<Construction>(site, Construction{5.0f, kNullEntity});
        for (const Kind kind : c.selection) {
            const UnitDef* unitDefs[] = {&w.tank, &w.rifleman, &w.tank, &w.jet};
            // About 34 m from the structure, so the word does not depend on the selection being
            // close to it.
            const Entity   e = w.unit(*unitDefs[kind], 0, {40.0f, 1.0f, 40.0f});
            if (kind == Dozer) w.registry().emplace<Builder>(e);
            w.select(e);
        }
        // An unselected builder changes nothing.
        w.registry().emplace<Builder>(w.unit(w.tank, 0, {30.0f, 1.0f, 30.0f}));
        // Compares the text and not the pointers, and takes two nulls as equal, so the rows that
        // expect no word need no branch of their own.
        EXPECT_STREQ(w.game.serviceWordFor(site), c.word);
    }
}

TEST(UnitBarsService, NoWordOverNothingOrAUnit) {
    BarsWorld    w;
    // A badly hurt unit under the pointer with a builder selected: a word would be due if it were
    // a structure, so the null comes from its being a unit.
    const Entity rifleman = w.unitWithHealth(w.rifleman, 0, kBarsMiddle, 10.0f, 100.0f);
    const Entity dozer = w.unit(w.tank, 0, kBarsMiddle);
    w.registry().emplace<Builder>(dozer);
    w.select(dozer);
    w.select(rifleman);
    EXPECT_EQ(w.game.serviceWordFor(kNullEntity), nullptr);
    EXPECT_EQ(w.game.serviceWordFor(rifleman), nullptr);
    // Before it is destroyed this is the damaged own depot that earns Repair with a builder
    // selected. Afterwards the handle is stale, and serviceWordFor must find that out before it
    // reads any component.
    const Entity gone = w.structure(w.depot, 0, kBarsMiddle, 50.0f, 100.0f);
    w.registry().destroy(gone);
    EXPECT_EQ(w.game.serviceWordFor(gone), nullptr);
}

}  // namespace
}  // namespace bkn
