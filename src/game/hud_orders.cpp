// The match HUD's orders panel (formations and standing orders for the local
// player's selection) and the order lines it shows in the world.
//
// Index
//   [SECTION] Selection and layout
//   [SECTION] Panel drawing
//   [SECTION] Icons
//   [SECTION] Order lines

#include "game/game.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "data/building_def.h"
#include "data/unit_def.h"
#include "frontend/widget_kit.h"
#include "fx/world_lines.h"
#include "render/font.h"
#include "sim/group_move.h"

namespace bkn {

namespace {

// The orders table, by row: formations 0..4, then GUARD, PATROL and HOLD.
struct OrdersRow {
    // Drawn centred under the button's icon. The hotkey goes small in the top right corner, and
    // the tooltip appears above the bar while the mouse is over the button.
    const char* label;
    const char* hotkey;
    const char* tooltip;
};
// The row order is shared with ordersRowOf, which returns these indexes, and with
// ordersPanelButtons, whose loop counter uses the same numbers. Moving a row without changing both
// puts the wrong label and tooltip on a button.
constexpr std::array<OrdersRow, 8> kOrdersRows = {{
    {"BLOCK", "1", "Block: a square as deep as it is wide (as every move was before)"},
    {"LINE", "2", "Line: side by side, the widest front; they keep pace with the slowest"},
    {"COLUMN", "3", "Column: one behind another, for roads and bridges; at the slowest one's pace"},
    {"WEDGE", "4", "Wedge: a point leading, each rank wider; at the slowest one's pace"},
    {"SPREAD", "5", "Spread: far apart, against shellfire and air attack; at the slowest one's pace"},
    {"GUARD", "G", "Guard: click a unit or structure to stay by and protect (or ground to guard)"},
    {"PATROL", "P",
     "Patrol: click where to, Shift+click more points (back on the start: a loop); aircraft re-arm and return"},
    {"HOLD", "H", "Hold: fight from where they stand, never chasing"},
}};

constexpr glm::vec4 kOrdersGuard{0.3f, 0.9f, 0.8f, 1.0f};
constexpr glm::vec4 kOrdersPatrol{0.78f, 0.55f, 1.0f, 1.0f};
constexpr glm::vec4 kOrdersHold{0.95f, 0.85f, 0.45f, 1.0f};
// Zero alpha, so a box drawn with this fill shows just its border; the hold icon uses it for its
// outer square.
constexpr float     kOrdersClear[4] = {0.0f, 0.0f, 0.0f, 0.0f};
constexpr float     kOrdersIdle[4] = {0.0f, 0.0f, 0.0f, 0.42f};
constexpr float     kOrdersHovered[4] = {0.0f, 0.0f, 0.0f, 0.6f};
constexpr float     kOrdersTip[4] = {0.02f, 0.025f, 0.02f, 0.9f};

// Formation is tested first, so order buttons must carry a negative formation to get past it. The
// cap at 4 keeps a larger value from running into the order rows. A button with formation -1, hold
// false and order 2 gives row 6, PATROL.
int32_t ordersRowOf(const OrderButton& button) {
    if (button.formation >= 0) return std::min(button.formation, 4);
    if (button.hold) return 7;
    return button.order == 2 ? 6 : 5;
}

glm::vec4 ordersAlpha(glm::vec4 colour, float alpha) { return {colour.r, colour.g, colour.b, alpha}; }

// What lines on the ground read of the Game; no pointer pick, which they never use.
OverlayView ordersLineView(Game& game) {
    // The view borrows plain pointers into the Game, so it is built for the current draw and not
    // kept.
    OverlayView view;
    view.renderer = &game.renderer;
    view.camera = &game.camera;
    view.world = game.world.get();
    view.localSeat = game.localSeat;
    // Both sizes stay at least 1 even if the input reports a zero-sized window.
    view.screenWidth = static_cast<float>(std::max(game.input.pixelWidth, 1));
    view.screenHeight = static_cast<float>(std::max(game.input.pixelHeight, 1));
    view.barTop = game.hudBarTop();
    return view;
}

// Cuts the segment into pieces and looks up the ground height at each joint, so the line follows
// hills instead of passing through them. The 2D points are world x and z. With n = 4 the joints
// lie at 0.25, 0.5, 0.75 and 1 of the way from a to b.
void ordersGroundLine(const OverlayView& view, glm::vec2 a, glm::vec2 b, const glm::vec4& colour, float width) {
    const int32_t n = orderLegPieces(glm::distance(a, b));
    glm::vec3     previous(a.x, overlayGroundHeight(view, a), a.y);
    for (int32_t k = 1; k <= n; ++k) {
        const glm::vec2 p = a + (b - a) * (static_cast<float>(k) / static_cast<float>(n));
        const glm::vec3 next(p.x, overlayGroundHeight(view, p), p.y);
        drawWorldLine(view, previous, next, width, colour);
        // The end of one piece starts the next, which leaves no gaps and needs a single height
        // lookup per joint.
        previous = next;
    }
}

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Selection and layout
//-----------------------------------------------------------------------------

std::vector<Entity> Game::selectedOwnUnits() const {
    // Empty in the editor host, and that alone keeps the panel, its hit test and the unit lines
    // away there, since they all start from this list.
    std::vector<Entity> units;
    if (options.editorHost) return units;
    selectedUnits(units);
    return units;
}

// The most common formation among the selected units, used both for the lit button and for the
// tab's icon. An empty selection gives 0, BLOCK.
int32_t Game::selectionFormation() const {
    std::array<int32_t, 5> counts{};
    for (const Entity e : selectedOwnUnits()) {
        const FormationPick* pick = world->registry.tryGet<FormationPick>(e);
        // No pick, or one no formation has, counts as BLOCK.
        const int32_t kind = pick != nullptr && pick->kind <= 4 ? pick->kind : 0;
        ++counts[static_cast<size_t>(kind)];
    }
    // The comparison is strict, so a tie goes to the lower row: two units on LINE and two on WEDGE
    // give 1, LINE.
    int32_t best = 0;
    for (int32_t k = 1; k < 5; ++k)
        if (counts[static_cast<size_t>(k)] > counts[static_cast<size_t>(best)]) best = k;
    return best;
}

// Lays the buttons out from right to left, HOLD first and BLOCK last, so back() is the leftmost
// one; drawOrdersPanel relies on that for its backing. Drawing and hit testing both call this,
// which keeps what is seen and what is clickable the same.
std::vector<OrderButton> Game::ordersPanelButtons() const {
    std::vector<OrderButton> buttons;
    // Written as a negated comparison so that a NaN slide counts as closed too.
    if (!(hud.ordersPanelSlide > 0.0f)) return buttons;
    const float s = hudScale(), top = hudBarTop();
    glm::vec2   corner, screen;
    hudRightPanel(corner, screen);
    const float x0 = corner.x;
    // The left boundary moves out with the slide, and a button appears once it fits whole. At
    // scale 1 and slide 1 it is x0 - 696 and BLOCK starts at x0 - 692, so all eight fit. At slide
    // 0.5 it is x0 - 417: GUARD at x0 - 344 fits, SPREAD at x0 - 420 does not, leaving three.
    const float limit = x0 - 138.0f * s - 558.0f * s * hud.ordersPanelSlide;
    float       right = x0 - 144.0f * s;
    for (int32_t n = 7; n >= 0; --n) {
        if (n == 4) right -= 8.0f * s;  // the gap between the orders and the formations
        const float left = right - 64.0f * s;
        if (left < limit) break;
        OrderButton button{.minCorner = {left, top - 56.0f * s}, .maxCorner = {right, top - 12.0f * s}};
        // Values 1 and 2 for order are the ones hud.ordersMode holds, which lets drawOrdersPanel
        // compare them directly to light the armed button.
        if (n <= 4) button.formation = n;
        else if (n == 5) button.order = 1;
        else if (n == 6) button.order = 2;
        else button.hold = true;
        buttons.push_back(button);
        right = left - 4.0f * s;
    }
    return buttons;
}

// True over the tab or a visible button, edges included. It gives up under the same conditions as
// drawOrdersPanel, so a panel that is not drawn takes no clicks.
bool Game::ordersPanelHit(glm::vec2 point) const {
    if (options.cinematic || selectedOwnUnits().empty()) return false;
    const float s = hudScale(), top = hudBarTop();
    glm::vec2   corner, screen;
    hudRightPanel(corner, screen);
    const auto inside = [point](glm::vec2 a, glm::vec2 b) {
        return point.x >= a.x && point.x <= b.x && point.y >= a.y && point.y <= b.y;
    };
    // This rectangle repeats tabMin and tabMax of drawOrdersPanel; the two must change together.
    if (inside({corner.x - 138.0f * s, top - 62.0f * s}, {corner.x - 10.0f * s, top - 6.0f * s})) return true;
    for (const OrderButton& button : ordersPanelButtons())
        if (inside(button.minCorner, button.maxCorner)) return true;
    return false;
}

//-----------------------------------------------------------------------------
// [SECTION] Panel drawing
//-----------------------------------------------------------------------------

void Game::drawOrdersPanel() {
    // Paints back to front: the backing, the buttons, the tab, then the tooltip and the hint for
    // an armed order, which must lie on top.
    const std::vector<Entity> units = selectedOwnUnits();
    if (options.cinematic || units.empty()) return;
    const float s = hudScale(), top = hudBarTop();
    glm::vec2   corner, screen;
    hudRightPanel(corner, screen);
    const float     x0 = corner.x;
    const float     w = static_cast<float>(input.pixelWidth);
    const int32_t   current = selectionFormation();
    // One holding unit is enough to light HOLD, while the formation buttons follow the majority
    // found by selectionFormation.
    const bool      anyHold = std::any_of(units.begin(), units.end(),
                                          [this](Entity e) { return world->registry.allOf<HoldOrder>(e); });
    const glm::vec2 tabMin(x0 - 138.0f * s, top - 62.0f * s), tabMax(x0 - 10.0f * s, top - 6.0f * s);

    // Kept in a local until the function ends, because tipButton points into it after the loop.
    const std::vector<OrderButton> buttons = ordersPanelButtons();
    if (!buttons.empty())
        renderer.drawBox({buttons.back().minCorner.x - 6.0f * s, top - 62.0f * s}, {tabMin.x, top - 6.0f * s},
                         glm::value_ptr(hudPanelDark(0.92f)), glm::value_ptr(hudAmber(0.22f)));

    // Only remembered in the loop and drawn afterwards; drawn at once, the tooltip could be
    // painted over by later buttons or the tab.
    const OrderButton* tipButton = nullptr;
    for (const OrderButton& button : buttons) {
        // Three sources decide whether a button is lit: the majority formation, any hold order in
        // the selection, or the order now waiting for a click.
        const bool active = button.formation >= 0 ? button.formation == current
                                                  : (button.hold ? anyHold : hud.ordersMode == button.order);
        const bool hovered = mouseIn(button.minCorner, button.maxCorner);
        const bool lit = active || hovered;
        const glm::vec4 fill = active ? hudAmber(0.22f) : glm::make_vec4(hovered ? kOrdersHovered : kOrdersIdle);
        renderer.drawBox(button.minCorner, button.maxCorner, glm::value_ptr(fill),
                         glm::value_ptr(hudAmber(lit ? 1.0f : 0.4f)));

        // The three order icons keep their own colours whether lit or not, matching the lines
        // drawn in the world. For them, only the box and the label show the lit state.
        glm::vec4 icon = lit ? hudAmber() : hud_palette::kTextWhite;
        if (button.hold) icon = kOrdersHold;
        else if (button.order == 1) icon = kOrdersGuard;
        else if (button.order == 2) icon = kOrdersPatrol;
        // The larger inset at the bottom leaves room for the label. At scale 1 the 64 by 44 button
        // leaves the icon 40 by 18.
        drawOrderIcon(button, button.minCorner + glm::vec2(12.0f * s, 7.0f * s),
                      button.maxCorner - glm::vec2(12.0f * s, 19.0f * s), icon);

        const OrdersRow& row = kOrdersRows[static_cast<size_t>(ordersRowOf(button))];
        const float      labelWidth = textWidth(row.label, 1.05f * s);
        const glm::vec2  labelAt((button.minCorner.x + button.maxCorner.x - labelWidth) * 0.5f,
                                 button.maxCorner.y - 15.0f * s);
        renderer.drawText(labelAt, row.label, 1.05f * s, glm::value_ptr(lit ? hudAmber() : hud_palette::kTextWhite));
        renderer.drawText({button.maxCorner.x - 3.0f * s - textWidth(row.hotkey, s), button.minCorner.y + 2.0f * s},
                          row.hotkey, s, glm::value_ptr(hud_palette::kGrey));
        if (hovered) tipButton = &button;
    }

    const bool tabHovered = mouseIn(tabMin, tabMax);
    const bool tabLit = hud.ordersPanelOpen || tabHovered;
    const glm::vec4 tabFill = hud.ordersPanelOpen ? hudAmber(0.16f)
                                              : glm::vec4(0.02f, 0.025f, 0.02f, tabHovered ? 0.95f : 0.85f);
    renderer.drawBox(tabMin, tabMax, glm::value_ptr(tabFill), glm::value_ptr(hudAmber(tabLit ? 1.0f : 0.55f)));
    drawCornerMarks(tabMin + glm::vec2(2.0f * s), tabMax - glm::vec2(2.0f * s), 7.0f * s, hudAmber(0.8f));
    drawFormationIcon(current, tabMin + glm::vec2(10.0f * s), {tabMin.x + 46.0f * s, tabMax.y - 10.0f * s},
                      hudAmber());
    drawSpacedText(renderer, {tabMin.x + 54.0f * s, tabMin.y + 11.0f * s}, "ORDERS", 1.2f * s, 2.0f * s,
                   tabLit ? hudAmber() : hud_palette::kTextWhite);
    renderer.drawText({tabMin.x + 54.0f * s, tabMin.y + 31.0f * s}, hud.ordersPanelOpen ? "Z  >" : "Z  <", 1.15f * s,
                      glm::value_ptr(hud_palette::kGrey));

    const char* tip = nullptr;
    float       tipX = 0.0f;
    if (tipButton != nullptr) {
        tip = kOrdersRows[static_cast<size_t>(ordersRowOf(*tipButton))].tooltip;
        // Starts at the button's left edge, but no closer than 8 scaled pixels to the screen's
        // left side.
        tipX = std::max(8.0f * s, tipButton->minCorner.x);
    } else if (tabHovered) {
        tip = "Formations and orders for the selection";
        tipX = tabMin.x;
    }
    if (tip != nullptr) {
        const float tw = textWidth(tip, 1.3f * s);
        // Keeps the box 8 scaled pixels inside the right edge. With w = 1920, scale 1 and a text
        // width of 400, x is at most 1496 and the box ends at 1912. This limit is applied after
        // the left one and wins when a tip is too wide for both.
        const float x = std::min(w - tw - 24.0f * s, tipX), y = top - 94.0f * s;
        renderer.drawBox({x, y}, {x + tw + 16.0f * s, y + 26.0f * s}, kOrdersTip, glm::value_ptr(hudAmber(0.22f)));
        renderer.drawText({x + 8.0f * s, y + 7.0f * s}, tip, 1.3f * s, glm::value_ptr(hud_palette::kTextWhite));
    }

    // Shown for as long as an order waits for its target, whether or not the buttons are slid out.
    // A nonzero mode other than 1 gets the patrol text.
    if (hud.ordersMode != 0) {
        const bool      guard = hud.ordersMode == 1;
        const char*     hint = guard
                                   ? "GUARD: LMB a unit or structure (or ground), RMB cancels"
                                   : "PATROL: LMB where to, SHIFT for more points (on the start: a loop), RMB cancels";
        const glm::vec4 colour = guard ? kOrdersGuard : kOrdersPatrol;
        const float     tw = textWidth(hint, 1.35f * s);
        const float     x = (w - tw) * 0.5f, y = top - 96.0f * s;
        const float     back[4] = {0.02f, 0.025f, 0.02f, 0.85f};
        renderer.drawBox({x - 10.0f * s, y - 7.0f * s}, {x + tw + 10.0f * s, y + 23.0f * s}, back,
                         glm::value_ptr(ordersAlpha(colour, 0.6f)));
        renderer.drawText({x, y}, hint, 1.35f * s, glm::value_ptr(colour));
    }
}

//-----------------------------------------------------------------------------
// [SECTION] Icons
//-----------------------------------------------------------------------------

void Game::drawOrderIcon(const OrderButton& button, glm::vec2 minCorner, glm::vec2 maxCorner,
                         const glm::vec4& colour) {
    // Formation is checked before hold and order, as in ordersRowOf.
    if (button.formation >= 0) {
        drawFormationIcon(button.formation, minCorner, maxCorner, colour);
        return;
    }
    const float     s = hudScale();
    const glm::vec2 c = (minCorner + maxCorner) * 0.5f;
    // Half the shorter side, so the symbol fits whatever the shape of the area; the 40 by 18 area
    // of a panel button gives 9.
    const float     r = std::min(maxCorner.x - minCorner.x, maxCorner.y - minCorner.y) * 0.5f;
    const float*    rgba = glm::value_ptr(colour);
    if (button.hold) {
        renderer.drawBox(c - glm::vec2(0.85f * r), c + glm::vec2(0.85f * r), kOrdersClear, rgba);
        renderer.fillRect(c - glm::vec2(0.32f * r), c + glm::vec2(0.32f * r), rgba);
    } else if (button.order == 1) {
        renderer.fillRect(c - glm::vec2(0.28f * r), c + glm::vec2(0.28f * r), rgba);
        // Six dots on a circle around the solid centre square: the guarded thing and its guards.
        for (int32_t k = 0; k < 6; ++k) {
            const float     a = static_cast<float>(k) * 1.0471976f;  // 60 degrees
            const glm::vec2 p = c + 0.85f * r * glm::vec2(std::cos(a), std::sin(a));
            renderer.fillRect(p - glm::vec2(1.8f * s), p + glm::vec2(1.8f * s), rgba);
        }
    } else if (button.order == 2) {
        // An arrow to the right above an arrow to the left.
        const glm::vec2 lines[6][2] = {
            {{-1.0f, -0.35f}, {0.7f, -0.35f}}, {{1.0f, -0.35f}, {0.55f, -0.7f}}, {{1.0f, -0.35f}, {0.55f, 0.0f}},
            {{1.0f, 0.35f}, {-0.7f, 0.35f}},   {{-1.0f, 0.35f}, {-0.55f, 0.0f}}, {{-1.0f, 0.35f}, {-0.55f, 0.7f}},
        };
        // The table runs from -1 to 1 around the centre with y growing downwards, and r scales it
        // to pixels.
        for (const auto& line : lines) renderer.drawLine(c + r * line[0], c + r * line[1], 1.6f * s, rgba);
    }
}

// Draws the slots that formationSlots returns for nine units, so the icon changes with that
// function and needs no picture of its own. The clamp keeps the cast within the five formations.
void Game::drawFormationIcon(int32_t formation, glm::vec2 minCorner, glm::vec2 maxCorner, const glm::vec4& colour) {
    const FormationRows rows = formationSlots(static_cast<FormationKind>(std::clamp(formation, 0, 4)), 9, 1.0f, 1.0f);
    // Starts inverted, so the first slot sets both corners.
    glm::vec2           low(1e30f), high(-1e30f);
    for (const auto& row : rows)
        for (const glm::vec2 slot : row) low = glm::min(low, slot), high = glm::max(high, slot);
    // Still inverted means there was no slot at all, and nothing to scale or draw.
    if (low.x > high.x) return;
    const float     s = hudScale();
    const glm::vec2 box = high - low, middle = (low + high) * 0.5f;
    const glm::vec2 size = maxCorner - minCorner, centre = (minCorner + maxCorner) * 0.5f;
    // One scale for both axes keeps the shape undistorted. The floor of 1 prevents a division by
    // zero when all slots share a row or column: an 8 by 0 layout in a 40 by 18 area gives min(18
    // / 1, 40 / 8) = 5.
    const float     scale = std::min(size.y / std::max(1.0f, box.y), size.x / std::max(1.0f, box.x));
    // Markers shrink with the layout but stay between 1.6 and 3.2 scaled pixels, so wide
    // formations remain visible and tight ones don't become blots.
    const float     half = std::clamp(0.32f * scale, 1.6f * s, 3.2f * s);
    for (const auto& row : rows) {
        for (const glm::vec2 slot : row) {
            const glm::vec2 p = centre + (slot - middle) * scale;
            renderer.fillRect(p - glm::vec2(half), p + glm::vec2(half), glm::value_ptr(colour));
        }
    }
}

//-----------------------------------------------------------------------------
// [SECTION] Order lines
//-----------------------------------------------------------------------------

void Game::drawGroundLine(glm::vec2 from, glm::vec2 to, const glm::vec4& colour, float width) {
    // Builds a new view for each call. drawOrderLines builds one and reuses it for its whole
    // batch.
    ordersGroundLine(ordersLineView(*this), from, to, colour, width);
}

// For each selected unit, draws the hold square, guard line and patrol route it has orders for,
// then a ring under the cursor's target while GUARD is armed.
void Game::drawOrderLines(float alpha) {
    if (world == nullptr) return;
    const Registry&           registry = world->registry;
    const OverlayView         view = ordersLineView(*this);
    const std::vector<Entity> units = selectedOwnUnits();
    // Many selected units: fainter lines.
    const float n = static_cast<float>(std::max<size_t>(units.size(), 1));
    // Opacity is 0.8 for up to 12 units and falls with the square root of the count: 48 units give
    // 0.8 * 0.5 = 0.4. From 98 units on it rests at 0.28, so the lines never vanish.
    const float w = 0.8f * std::clamp(std::sqrt(12.0f / n), 0.35f, 1.0f);
    // A NaN or infinite alpha would spoil the blended position below, so it falls back to the
    // unit's current one.
    const float t = std::isfinite(alpha) ? alpha : 1.0f;

    for (const Entity e : units) {
        const Transform*     now = registry.tryGet<Transform>(e);
        const PrevTransform* before = registry.tryGet<PrevTransform>(e);
        // Both positions are needed for the blend; a unit lacking either shows no order lines at
        // all.
        if (now == nullptr || before == nullptr) continue;
        const glm::vec2 p = t * glm::vec2(now->x, now->z) + (1.0f - t) * glm::vec2(before->x, before->z);
        // While a unit attacks, its lines to the guarded thing and to the next patrol point are
        // hidden, since it isn't heading there. The hold square and the patrol route stay.
        const bool      attacking = registry.allOf<AttackOrder>(e);

        if (const HoldOrder* hold = registry.tryGet<HoldOrder>(e)) {
            const UnitDef*  def = registry.get<Unit>(e).def;
            // Half the square's side. A Radius of 2 gives 3.6, and a missing definition still
            // gives a visible 1.6.
            const float     q = (def != nullptr ? def->Radius : 0.0f) + 1.6f;
            const glm::vec2 h = hold->point;
            const glm::vec2 c[4] = {h + glm::vec2(-q, -q), h + glm::vec2(q, -q), h + glm::vec2(q, q),
                                    h + glm::vec2(-q, q)};
            for (int32_t i = 0; i < 4; ++i)
                ordersGroundLine(view, c[i], c[(i + 1) % 4], ordersAlpha(kOrdersHold, w), 1.6f);
        }

        if (const GuardOrder* guard = registry.tryGet<GuardOrder>(e); guard != nullptr && !attacking) {
            // The stored point is the fallback; while the target is valid and has a transform, the
            // line follows the target instead.
            glm::vec2 point = guard->point;
            if (registry.valid(guard->target))
                if (const Transform* target = registry.tryGet<Transform>(guard->target)) point = {target->x, target->z};
            ordersGroundLine(view, p, point, ordersAlpha(kOrdersGuard, w), 1.6f);
            // The ring marks guarded ground only. A target that has since gone is not kNullEntity,
            // so it leaves a line to the stored point without a ring.
            if (guard->target == kNullEntity)
                drawTerrainRing(view, guard->point, 6.0f, ordersAlpha(kOrdersGuard, w), 1.4f, 0.5f);
        }

        const PatrolOrder* patrol = registry.tryGet<PatrolOrder>(e);
        // A route needs two points to have a leg; anything shorter is not drawn.
        if (patrol != nullptr && patrol->points.size() >= 2) {
            const std::vector<glm::vec2>& points = patrol->points;
            const size_t                  next = static_cast<size_t>(patrol->next);
            // A next index outside the list, negative or too large, drops only this leading line
            // and leaves the route visible.
            if (!attacking && patrol->next >= 0 && next < points.size())
                ordersGroundLine(view, p, points[next], ordersAlpha(kOrdersPatrol, w), 1.6f);
            // The legs are fainter than the line to the next point. Three points give two legs
            // here, and a loop adds the third, from last back to first.
            for (size_t i = 0; i + 1 < points.size(); ++i)
                ordersGroundLine(view, points[i], points[i + 1], ordersAlpha(kOrdersPatrol, 0.6f * w), 1.2f);
            if (patrol->loop != 0)
                ordersGroundLine(view, points.back(), points.front(), ordersAlpha(kOrdersPatrol, 0.6f * w), 1.2f);
            for (const glm::vec2 point : points)
                drawTerrainRing(view, point, 3.0f, ordersAlpha(kOrdersPatrol, w), 1.4f, 0.6f);
        }
    }

    // From here on it is the preview for an armed GUARD order, which does not depend on the
    // selected units' own orders.
    if (hud.ordersMode != 1 || mouseOverHud({input.mouseX, input.mouseY})) return;
    const Entity picked = unitUnderCursor(input.mouseX, input.mouseY, false);
    if (picked == kNullEntity) return;
    const Transform* at = registry.tryGet<Transform>(picked);
    if (at == nullptr) return;
    // Used when the picked entity has no building or unit definition to take a size from.
    float radius = 4.0f;
    if (const Building* b = registry.tryGet<Building>(picked); b != nullptr && b->def != nullptr)
        radius = 0.5f * glm::length(b->def->Size) + 2.0f;
    else if (const Unit* u = registry.tryGet<Unit>(picked); u != nullptr && u->def != nullptr)
        radius = u->def->Radius + 2.5f;
    // The radius is half the length of a building's Size plus 2, or a unit's Radius plus 2.5,
    // which puts the ring just outside the target. A Size of length 10 gives 7.
    drawTerrainRing(view, {at->x, at->z}, radius, kOrdersGuard, 2.2f, 0.5f);
}

}  // namespace bkn
