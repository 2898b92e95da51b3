// The orders panel and the order lines: the formation shown as current, the
// row of buttons as the panel slides open, what the panel answers to the HUD
// hit test, what it queues, and the lines of hold, guard and patrol orders.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include "data/rules.h"
#include "data/unit_def.h"
#include "drawn_world.h"
#include "render/font.h"

namespace bkn {
namespace {

// One queued quad: its bounds, colour and, for a line, its end points.
struct OrdersQuad {
    // lo and hi suit boxes, which are found by their corners. from, to and width suit lines, which
    // may run at a slant, where the bounds alone would not give the direction.
    glm::vec2 lo{0.0f}, hi{0.0f};
    glm::vec4 colour{0.0f};
    glm::vec2 from{0.0f}, to{0.0f};
    float     width = 0.0f;
};

// Rebuilds the quads from the vertices of the renderer's current overlay layer, six at a time. A
// test clears that layer first if it wants only what its own draw call adds.
std::vector<OrdersQuad> ordersQuads(const Game& game) {
    const std::vector<OverlayVertex>& v = game.renderer.overlayLayers[game.renderer.overlayLayer].vertices;
    std::vector<OrdersQuad>           quads;
    // The bound is written as i + 6 <= size so that an incomplete last group is skipped and an
    // empty list does not underflow.
    for (size_t i = 0; i + 6 <= v.size(); i += 6) {
        // The bounds start at the first vertex and not at zero, which would otherwise stretch
        // every quad to the screen's corner. The colour is also the first vertex's, taken for the
        // whole quad.
        OrdersQuad q{.lo = {v[i].x, v[i].y}, .hi = {v[i].x, v[i].y}, .colour = {v[i].r, v[i].g, v[i].b, v[i].a}};
        for (size_t k = i; k < i + 6; ++k) {
            q.lo = glm::min(q.lo, glm::vec2(v[k].x, v[k].y));
            q.hi = glm::max(q.hi, glm::vec2(v[k].x, v[k].y));
        }
        // Vertices 0 and 5 are the two corners at a line's start, 1 and 2 those at its end. With
        // v0 at (0, -1) and v5 at (0, 1) the start is (0, 0) and the width 2. This relies on the
        // order in which the renderer emits a quad's corners.
        q.from = (glm::vec2(v[i].x, v[i].y) + glm::vec2(v[i + 5].x, v[i + 5].y)) * 0.5f;
        q.to = (glm::vec2(v[i + 1].x, v[i + 1].y) + glm::vec2(v[i + 2].x, v[i + 2].y)) * 0.5f;
        q.width = glm::distance(glm::vec2(v[i].x, v[i].y), glm::vec2(v[i + 5].x, v[i + 5].y));
        quads.push_back(q);
    }
    return quads;
}

// The quads of the colour's red, green and blue, whatever their alpha.
std::vector<OrdersQuad> ordersQuadsOf(const Game& game, glm::vec3 rgb) {
    // Alpha is left out of the comparison because the order lines fade with the selection's size,
    // and the tests check it separately.
    std::vector<OrdersQuad> found;
    for (const OrdersQuad& q : ordersQuads(game))
        if (glm::distance(glm::vec3(q.colour), rgb) < 1e-5f) found.push_back(q);
    return found;
}

// Expected colours written out here. The line tests sort quads by them, so the three must stay
// distinct.
const glm::vec3 kOrdersTestGuard(0.3f, 0.9f, 0.8f);
const glm::vec3 kOrdersTestPatrol(0.78f, 0.55f, 1.0f);
const glm::vec3 kOrdersTestHold(0.95f, 0.85f, 0.45f);

// The drawn flat world seen on a 1600 x 900 screen, seat 0 the local player's,
// the pointer off the screen.
struct OrdersWorld {
    // data comes before game because members are destroyed in reverse order, so the rules outlive
    // the game that was laid out with them.
    Rules   data;
    Game    game;
    UnitDef tank;

    OrdersWorld() {
        tank.Radius = 2.0f;
        test::layDrawnWorld(game, data);
        game.localSeat = 0;
        // The input's and the camera's sizes are set alike, so pointer positions and projected
        // points share one pixel space.
        game.input.pixelWidth = game.camera.viewportWidth = 1600;
        game.input.pixelHeight = game.camera.viewportHeight = 900;
        // Taken from the present viewProj, so that the inverse and the forward projection agree.
        game.camera.invViewProj = glm::inverse(game.camera.viewProj);
        game.input.mouseX = game.input.mouseY = -500.0f;
    }

    Registry& registry() { return game.world->registry; }
    // A ground position is given as (x, z); the unit's height is 1. It is selected unless the
    // caller says otherwise.
    Entity    unit(glm::vec2 at, int32_t seat = 0, bool selected = true) {
        const Entity e = test::placeUnit(*game.world, tank, seat, {at.x, 1.0f, at.y}, 0.0f);
        if (selected) registry().emplace<Selected>(e);
        return e;
    }
    // Empties the current layer only, which is the one ordersQuads reads.
    void clear() { game.renderer.overlayLayers[game.renderer.overlayLayer].vertices.clear(); }
    // Projects the ground point at a height of 1.4, where the order lines are expected to run. The
    // expectation inside fails the test if the point cannot be projected, so a bad camera does not
    // pass as a line that was not found.
    glm::vec2 screenOf(glm::vec2 ground) const {
        glm::vec2 p(0.0f);
        EXPECT_TRUE(game.camera.worldToScreen({ground.x, 1.4f, ground.y}, p));
        return p;
    }
    float x0() const {
        glm::vec2 corner, screen;
        game.hudRightPanel(corner, screen);
        return corner.x;
    }
};

// Some line of the quads starts (ends) within a pixel of the point.
bool ordersLineFrom(const std::vector<OrdersQuad>& quads, glm::vec2 point) {
    // A pixel of tolerance absorbs the rounding of projection and of the midpoint. Start and end
    // are asked for separately, so the direction of a line counts.
    for (const OrdersQuad& q : quads)
        if (glm::distance(q.from, point) < 1.0f) return true;
    return false;
}
bool ordersLineTo(const std::vector<OrdersQuad>& quads, glm::vec2 point) {
    for (const OrdersQuad& q : quads)
        if (glm::distance(q.to, point) < 1.0f) return true;
    return false;
}

//-----------------------------------------------------------------------------
// Selection and layout
//-----------------------------------------------------------------------------

TEST(HudOrdersPanel, CurrentFormationIsTheMostPickedTheLowerOnATie) {
    struct Case {
        const char*          name;
        std::vector<int32_t> picks;  // -1: no FormationPick
        int32_t              current;
    };
    // The numbers are 0 BLOCK, 1 LINE, 2 COLUMN, 3 WEDGE and 4 SPREAD. Two units without a pick
    // count as two for BLOCK and outvote one WEDGE; the two unknown 9s do the same against one
    // SPREAD.
    const Case cases[] = {
        {"nothing selected", {}, 0},
        {"3 LINE and 3 COLUMN", {1, 1, 1, 2, 2, 2}, 1},
        {"2 COLUMN and 1 WEDGE", {3, 2, 2}, 2},
        {"without picks: BLOCK", {-1, -1, 3}, 0},
        {"one SPREAD", {4}, 4},
        {"an unknown pick counts as BLOCK", {9, 9, 4}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OrdersWorld w;
        for (const int32_t pick : c.picks) {
            const Entity e = w.unit({64.0f, 64.0f});
            // A pick of -1 leaves the component off entirely, which is a different state from a
            // stored 0.
            if (pick >= 0) w.registry().emplace<FormationPick>(e, FormationPick{static_cast<uint8_t>(pick)});
        }
        // Another side's selected units are not the selection's.
        for (int i = 0; i < 4; ++i) w.registry().emplace<FormationPick>(w.unit({64.0f, 64.0f}, 1), FormationPick{3});
        // The four enemy units all pick WEDGE. No case has more than three of its own units, so
        // WEDGE would win every one of them if the enemy's were counted.
        EXPECT_EQ(w.game.selectionFormation(), c.current);
    }
}

TEST(HudOrdersPanel, RowSlidesOpenFromTheRightToItsLeftEdgeAtX0Minus692s) {
    struct Case {
        float                open;
        std::vector<int32_t> rows;  // table rows laid out, right to left
    };
    // The full row is 548 units: eight buttons of 64, seven gaps of 4 and an extra 8. The counts
    // agree with a button appearing once it fits whole. At 0.13 there are 71 units, room for one;
    // at 0.5 there are 274, and three take 200 while a fourth would need 276.
    const Case cases[] = {
        {0.0f, {}},
        {0.01f, {}},
        {0.13f, {7}},
        {0.5f, {7, 6, 5}},
        {1.0f, {7, 6, 5, 4, 3, 2, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.open);
        OrdersWorld w;
        w.game.hud.ordersPanelSlide = c.open;
        const float                    s = w.game.hudScale(), top = w.game.hudBarTop(), x0 = w.x0();
        const std::vector<OrderButton> buttons = w.game.ordersPanelButtons();
        ASSERT_EQ(buttons.size(), c.rows.size());
        // The row begins 6 units left of the tab, whose left edge is at 138.
        float right = x0 - 144.0f * s;
        for (size_t i = 0; i < buttons.size(); ++i) {
            const OrderButton& b = buttons[i];
            const int32_t      row = c.rows[i];
            // Row 4 is the first formation met from the right. The extra 8 makes the gap between
            // orders and formations 12 units, from -356 to -344.
            if (row == 4) right -= 8.0f * s;
            EXPECT_NEAR(b.maxCorner.x, right, 1e-3f) << row;
            EXPECT_NEAR(b.minCorner.x, right - 64.0f * s, 1e-3f) << row;
            EXPECT_NEAR(b.minCorner.y, top - 56.0f * s, 1e-3f) << row;
            EXPECT_NEAR(b.maxCorner.y, top - 12.0f * s, 1e-3f) << row;
            // Each button stands for one thing: a formation of 0 to 4, an order of 1 (guard) or 2
            // (patrol), or hold. The unused fields are -1, 0 and false; BLOCK is 0, so "no
            // formation" has to be -1.
            EXPECT_EQ(b.formation, row <= 4 ? row : -1);
            EXPECT_EQ(b.order, row == 5 ? 1 : (row == 6 ? 2 : 0));
            EXPECT_EQ(b.hold, row == 7);
            // Continues from the button's actual corner and not the expected one, so that rounding
            // does not build up along the row.
            right = b.minCorner.x - 4.0f * s;
        }
        if (c.open == 1.0f) {
            EXPECT_NEAR(buttons.back().minCorner.x, x0 - 692.0f * s, 1e-3f);
        }
    }
}

TEST(HudOrdersPanel, HitOnTheTabAndButtonsOnlyWithOwnUnitsSelected) {
    struct Case {
        const char* name;
        bool        own, enemy, shots;
        // Offsets in units from the panel's left edge and the bar's top, multiplied by the scale
        // when used. Negative y is above the bar.
        glm::vec2   point;  // in s from (x0, T)
        bool        hit;
    };
    // The tab covers -138..-10 by -62..-6 and its edges count as hits. The gaps and the strip left
    // of BLOCK do not, even though the drawn background reaches 6 units past the last button, to
    // -698: the point at -694 is on the background and still misses.
    const Case cases[] = {
        {"the tab's top-left corner", true, false, false, {-138.0f, -62.0f}, true},
        {"the tab's bottom-right corner", true, false, false, {-10.0f, -6.0f}, true},
        {"right of the tab", true, false, false, {-9.0f, -30.0f}, false},
        {"below the tab", true, false, false, {-50.0f, -5.0f}, false},
        {"on BLOCK", true, false, false, {-690.0f, -30.0f}, true},
        {"in the gap between the orders and the formations", true, false, false, {-350.0f, -30.0f}, false},
        {"left of the row", true, false, false, {-694.0f, -30.0f}, false},
        {"only the enemy's selected", false, true, false, {-50.0f, -30.0f}, false},
        {"a camera path plays", true, false, true, {-50.0f, -30.0f}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OrdersWorld w;
        if (c.own) w.unit({64.0f, 64.0f});
        if (c.enemy) w.unit({64.0f, 64.0f}, 1);
        w.game.options.cinematic = c.shots;
        // Fully open, so that all eight buttons are laid out and a miss is not due to a closed
        // row.
        w.game.hud.ordersPanelSlide = 1.0f;
        const float s = w.game.hudScale();
        EXPECT_EQ(w.game.ordersPanelHit(glm::vec2(w.x0(), w.game.hudBarTop()) + c.point * s), c.hit);
    }
}

TEST(HudOrdersPanel, DrawsTheCurrentFormationLitAndTheBackgroundFromTheLeftmostButton) {
    struct Case {
        const char* name;
        float       open;
        bool        own;
        float       leftmost;  // in s from x0; 0: no background
    };
    // At 0.13 only HOLD is out, and its left edge is 144 + 64 = 208 units from the panel.
    const Case cases[] = {
        {"closed", 0.0f, true, 0.0f},
        {"HOLD alone", 0.13f, true, -208.0f},
        {"open", 1.0f, true, -692.0f},
        {"nothing of the local player's selected", 1.0f, false, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OrdersWorld w;
        for (int i = 0; i < 3; ++i) {
            if (!c.own) break;
            // Three units with LINE make it the current formation, which the check of the lit
            // button below relies on.
            w.registry().emplace<FormationPick>(w.unit({64.0f, 64.0f}), FormationPick{1});
        }
        w.game.hud.ordersPanelSlide = c.open;
        // The slide decides how many buttons show and the flag whether the tab is lit, so both are
        // set to match.
        w.game.hud.ordersPanelOpen = c.open > 0.0f;
        w.clear();
        w.game.drawOrdersPanel();
        const float                   s = w.game.hudScale(), top = w.game.hudBarTop(), x0 = w.x0();
        const std::vector<OrdersQuad> quads = ordersQuads(w.game);
        if (!c.own) {
            // With none of the local player's units selected not even the tab is drawn, though the
            // panel is marked open.
            EXPECT_TRUE(quads.empty());
            continue;
        }
        // Looks for one quad by both corners and its full colour, alpha included, since several
        // fills here differ in little else.
        const auto has = [&](glm::vec2 lo, glm::vec2 hi, glm::vec4 colour) {
            for (const OrdersQuad& q : quads)
                if (glm::distance(q.lo, lo) < 1e-3f && glm::distance(q.hi, hi) < 1e-3f &&
                    glm::distance(q.colour, colour) < 1e-5f)
                    return true;
            return false;
        };
        // The background box's fill.
        const glm::vec2 backHi(x0 - 138.0f * s, top - 6.0f * s);
        EXPECT_EQ(has({x0 + (c.leftmost - 6.0f) * s, top - 62.0f * s}, backHi, hudPanelDark(0.92f)),
                  c.leftmost != 0.0f);
        // The tab: lit while open.
        EXPECT_TRUE(has({x0 - 138.0f * s, top - 62.0f * s}, {x0 - 10.0f * s, top - 6.0f * s},
                        c.open > 0.0f ? hudAmber(0.16f) : glm::vec4(0.02f, 0.025f, 0.02f, 0.85f)));
        // LINE, the current formation, is filled amber; BLOCK is not.
        if (c.open == 1.0f) {
            // LINE is row 1, one step of 68 units right of BLOCK: -692 + 68 = -624, and 64 wide to
            // -560.
            EXPECT_TRUE(has({x0 - 624.0f * s, top - 56.0f * s}, {x0 - 560.0f * s, top - 12.0f * s}, hudAmber(0.22f)));
            EXPECT_TRUE(has({x0 - 692.0f * s, top - 56.0f * s}, {x0 - 628.0f * s, top - 12.0f * s},
                            glm::vec4(0.0f, 0.0f, 0.0f, 0.42f)));
        }
    }
}

TEST(HudOrdersPanel, TooltipOverTheHoveredButtonAndTheHintOfAPendingOrder) {
    struct Case {
        const char* name;
        bool        hoverHold, hoverTab;
        int32_t     pending;
        const char* tip;   // null: none
        const char* hint;  // null: none
        glm::vec3   hintColour;
    };
    const Case cases[] = {
        {"HOLD hovered", true, false, 0, "Hold: fight from where they stand, never chasing", nullptr, {}},
        {"the tab hovered", false, true, 0, "Formations and orders for the selection", nullptr, {}},
        {"picking a guard target", false, false, 1, nullptr, "GUARD: LMB a unit or structure (or ground), RMB cancels",
         kOrdersTestGuard},
        {"picking patrol points", false, false, 2, nullptr,
         "PATROL: LMB where to, SHIFT for more points (on the start: a loop), RMB cancels", kOrdersTestPatrol},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OrdersWorld w;
        // The panel draws nothing without a selected unit of the local player.
        w.unit({64.0f, 64.0f});
        w.game.hud.ordersPanelSlide = 1.0f;
        w.game.hud.ordersPanelOpen = true;
        w.game.hud.ordersMode = c.pending;
        const float s = w.game.hudScale(), top = w.game.hudBarTop(), x0 = w.x0(), width = 1600.0f;
        const std::vector<OrderButton> buttons = w.game.ordersPanelButtons();
        // Guards the use of buttons[0] below. The list runs from right to left, so the first entry
        // is HOLD.
        ASSERT_EQ(buttons.size(), 8u);
        // Off the screen unless the case hovers something, so the two hint cases show no tooltip.
        glm::vec2 pointer(-500.0f);
        if (c.hoverHold) pointer = (buttons[0].minCorner + buttons[0].maxCorner) * 0.5f;
        if (c.hoverTab) pointer = {x0 - 100.0f * s, top - 30.0f * s};
        w.game.input.mouseX = pointer.x;
        w.game.input.mouseY = pointer.y;
        w.clear();
        w.game.drawOrdersPanel();
        const auto boxAt = [&](glm::vec2 lo, glm::vec2 hi, glm::vec4 fill) {
            for (const OrdersQuad& q : ordersQuads(w.game))
                if (glm::distance(q.lo, lo) < 1e-3f && glm::distance(q.hi, hi) < 1e-3f &&
                    glm::distance(q.colour, fill) < 1e-5f)
                    return true;
            return false;
        };
        // The two fills differ only in alpha, 0.9 against 0.85, and that is how the counts below
        // tell a tooltip from a hint.
        const glm::vec4 tipFill(0.02f, 0.025f, 0.02f, 0.9f), hintFill(0.02f, 0.025f, 0.02f, 0.85f);
        if (c.tip != nullptr) {
            const float tw = textWidth(c.tip, 1.3f * s);
            // The tooltip starts at the hovered thing's left edge, held 8 units from the screen's
            // left. The next line holds it from the right: 16 units of padding and 8 of margin
            // make the 24. Its bottom is at -94 + 26 = -68, 6 units above the panel.
            const float left = c.hoverHold ? std::max(8.0f * s, buttons[0].minCorner.x) : x0 - 138.0f * s;
            const float x = std::min(width - tw - 24.0f * s, left), y = top - 94.0f * s;
            EXPECT_TRUE(boxAt({x, y}, {x + tw + 16.0f * s, y + 26.0f * s}, tipFill));
        }
        const auto countOf = [&](glm::vec4 colour) {
            int32_t n = 0;
            for (const OrdersQuad& q : ordersQuads(w.game)) n += glm::distance(q.colour, colour) < 1e-5f ? 1 : 0;
            return n;
        };
        // Exactly one box or none, so a tooltip drawn twice or beside a hint fails too.
        EXPECT_EQ(countOf(tipFill), c.tip != nullptr ? 1 : 0);
        EXPECT_EQ(countOf(hintFill), c.hint != nullptr ? 1 : 0);
        if (c.hint != nullptr) {
            // The hint is centred on the whole screen and not on the panel. Its box has 10 units
            // on either side of the text and is 30 tall, from 103 to 73 units above the bar.
            const float tw = textWidth(c.hint, 1.35f * s);
            const float x = (width - tw) * 0.5f, y = top - 96.0f * s;
            EXPECT_TRUE(boxAt({x - 10.0f * s, y - 7.0f * s}, {x + tw + 10.0f * s, y + 23.0f * s}, hintFill));
            // Its border in the order's colour at 0.6, its text at 1.
            std::vector<float> alphas;
            for (const OrdersQuad& q : ordersQuadsOf(w.game, c.hintColour)) alphas.push_back(q.colour.a);
            // Four quads, one for each side of the border. The comparison is exact, so the alpha
            // must reach the vertices unchanged.
            EXPECT_EQ(std::count(alphas.begin(), alphas.end(), 0.6f), 4);
            // Letters take many quads, so the check asks only for more than ten and does not
            // depend on the font's shapes.
            EXPECT_GT(std::count(alphas.begin(), alphas.end(), 1.0f), 10);
        }
    }
}

//-----------------------------------------------------------------------------
// Order lines
//-----------------------------------------------------------------------------

TEST(HudOrdersLines, FadeWithTheNumberOfSelectedUnits) {
    struct Case {
        int32_t units;
        float   alpha;
    };
    // The values fit 0.8 * sqrt(12 / n), held between 0.28 and 0.8. At 48 units sqrt(0.25) halves
    // it to 0.4. At 98 the formula gives 0.27994, just under the floor, so 0.28 is expected there
    // and at 150.
    const Case cases[] = {{1, 0.8f}, {12, 0.8f}, {48, 0.4f}, {98, 0.28f}, {150, 0.28f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.units);
        OrdersWorld w;
        for (int32_t i = 0; i < c.units; ++i) {
            // Ten to a row, 5 apart, with rows 3 apart: 150 units fill x 40..85 and y 50..92.
            const glm::vec2 at(40.0f + static_cast<float>(i % 10) * 5.0f, 50.0f + static_cast<float>(i / 10) * 3.0f);
            w.registry().emplace<HoldOrder>(w.unit(at), HoldOrder{at});
        }
        w.clear();
        w.game.drawOrderLines(1.0f);
        const std::vector<OrdersQuad> hold = ordersQuadsOf(w.game, kOrdersTestHold);
        // Without this an empty list would pass, as the loop below would have nothing to check.
        ASSERT_FALSE(hold.empty());
        for (const OrdersQuad& q : hold) EXPECT_NEAR(q.colour.a, c.alpha, 1e-5f);
    }
}

TEST(HudOrdersLines, GuardLinesGoToTheTargetOrItsStoredPoint) {
    struct Case {
        const char* name;
        // A destroyed target and no target are kept apart because the order holds different
        // things: a handle that is no longer valid, or the null entity. Both fall back on the
        // stored point, but only guarding ground draws a ring.
        int32_t     target;  // 0 a living unit, 1 a unit since destroyed, 2 none (guarding ground)
        bool        attacking;
        int32_t     end;     // where the line ends: 0 the target, 1 the stored point, -1 no line
        bool        ring;
    };
    const Case cases[] = {
        {"a living target", 0, false, 0, false},
        {"a dead target", 1, false, 1, false},
        {"ground", 2, false, 1, true},
        {"busy attacking", 0, true, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OrdersWorld     w;
        const glm::vec2 guardAt(50.0f, 60.0f), stored(78.0f, 60.0f), targetAt(70.0f, 75.0f);
        const Entity    guard = w.unit(guardAt);
        Entity          target = kNullEntity;
        if (c.target != 2) {
            // The target is left unselected, so that the selection stays at one unit and the alpha
            // at 0.8.
            target = w.unit(targetAt, 0, false);
            // Destroyed before the order is made, which leaves the order with an old handle and
            // not a null one.
            if (c.target == 1) w.registry().destroy(target);
        }
        w.registry().emplace<GuardOrder>(guard, GuardOrder{target, stored});
        // An attack order hides the guard line while the guard order itself stays on the unit.
        if (c.attacking) w.registry().emplace<AttackOrder>(guard);
        w.clear();
        w.game.drawOrderLines(1.0f);
        // The ground line is 1.6 px wide, the ring's dashes 1.4.
        std::vector<OrdersQuad> line, ring;
        for (const OrdersQuad& q : ordersQuadsOf(w.game, kOrdersTestGuard)) {
            EXPECT_NEAR(q.colour.a, 0.8f, 1e-5f);
            (std::abs(q.width - 1.6f) < 1e-3f ? line : ring).push_back(q);
        }
        EXPECT_EQ(line.empty(), c.end < 0);
        if (c.end >= 0) {
            EXPECT_TRUE(ordersLineFrom(line, w.screenOf(guardAt)));
            EXPECT_TRUE(ordersLineTo(line, w.screenOf(c.end == 0 ? targetAt : stored)));
            // The target and the stored point lie far apart, so a line that ends at one cannot
            // pass for the other.
            EXPECT_FALSE(ordersLineTo(line, w.screenOf(c.end == 0 ? stored : targetAt)));
        }
        EXPECT_EQ(!ring.empty(), c.ring);
        for (const OrdersQuad& q : ring) EXPECT_NEAR(q.width, 1.4f, 1e-3f);
    }
}

TEST(HudOrdersLines, PatrolsDrawTheirRouteRingsAndTheLegAhead) {
    struct Case {
        const char*            name;
        std::vector<glm::vec2> points;
        // An index into points. The last case uses 3, one past the end of a list of three, and
        // expects no leg while the route and rings remain.
        int32_t                next;
        bool                   loop, attacking;
        bool                   leg;  // the line from the unit to the point it heads for
    };
    const std::vector<glm::vec2> three = {{40.0f, 70.0f}, {70.0f, 70.0f}, {70.0f, 50.0f}};
    const Case                   cases[] = {
        {"one point: nothing", {{40.0f, 70.0f}}, 0, false, false, false},
        {"three points", three, 1, false, false, true},
        {"three points, a loop", three, 2, true, false, true},
        {"busy attacking: route and rings only", three, 1, false, true, false},
        {"heading past the list", three, 3, false, false, false},
    };
    const glm::vec2 unitAt(55.0f, 60.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OrdersWorld  w;
        const Entity e = w.unit(unitAt);
        PatrolOrder  patrol;
        patrol.points = c.points;
        patrol.next = c.next;
        patrol.loop = c.loop ? 1 : 0;
        w.registry().emplace<PatrolOrder>(e, patrol);
        if (c.attacking) w.registry().emplace<AttackOrder>(e);
        w.clear();
        w.game.drawOrderLines(1.0f);
        const std::vector<OrdersQuad> violet = ordersQuadsOf(w.game, kOrdersTestPatrol);
        // A patrol needs two points before it has a route; with one, even its ring is left out.
        if (c.points.size() < 2) {
            EXPECT_TRUE(violet.empty());
            continue;
        }
        // The leg ahead 1.6 px at alpha 0.8, the route 1.2 px at 0.48, the rings 1.4 px at 0.8.
        std::vector<OrdersQuad> leg, route, rings;
        // The three kinds share a colour and are told apart by width alone. Whatever is neither
        // 1.6 nor 1.2 wide goes to the rings, whose width is then checked, so a line of an
        // unexpected width fails there.
        for (const OrdersQuad& q : violet) {
            if (std::abs(q.width - 1.6f) < 1e-3f) leg.push_back(q);
            else if (std::abs(q.width - 1.2f) < 1e-3f) route.push_back(q);
            else rings.push_back(q);
        }
        EXPECT_EQ(!leg.empty(), c.leg);
        if (c.leg) {
            EXPECT_TRUE(ordersLineFrom(leg, w.screenOf(unitAt)));
            // The index is in range here because a case expects a leg only when next lies inside
            // the list.
            EXPECT_TRUE(ordersLineTo(leg, w.screenOf(c.points[static_cast<size_t>(c.next)])));
        }
        for (const OrdersQuad& q : leg) EXPECT_NEAR(q.colour.a, 0.8f, 1e-5f);
        // The route is drawn at 0.6 of the leg's alpha: 0.8 * 0.6 = 0.48.
        for (const OrdersQuad& q : route) EXPECT_NEAR(q.colour.a, 0.48f, 1e-5f);
        // Three points make two segments, 0 to 1 and 1 to 2. The segment that closes a loop is
        // checked after this loop.
        for (size_t i = 0; i + 1 < c.points.size(); ++i) {
            EXPECT_TRUE(ordersLineFrom(route, w.screenOf(c.points[i]))) << i;
            EXPECT_TRUE(ordersLineTo(route, w.screenOf(c.points[i + 1]))) << i;
        }
        // Only a loop closes back on the first point.
        EXPECT_EQ(ordersLineFrom(route, w.screenOf(c.points.back())), c.loop);
        // On an open route the first point is only ever a start, so a line that ends there can
        // only be the closing one.
        EXPECT_EQ(ordersLineTo(route, w.screenOf(c.points.front())), c.loop);
        // Rings are expected in every case that gets this far, including the unit that is busy
        // attacking.
        ASSERT_FALSE(rings.empty());
        for (const OrdersQuad& q : rings) {
            EXPECT_NEAR(q.width, 1.4f, 1e-3f);
            EXPECT_NEAR(q.colour.a, 0.8f, 1e-5f);
        }
    }
}

}  // namespace
}  // namespace bkn
