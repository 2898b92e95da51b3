// The match HUD's command bar: its layout, what counts as HUD under the
// pointer, the right panel with money, power and the bar's buttons, and the
// hand-over to the other panels.
//
// Index
//   [SECTION] Layout
//   [SECTION] Hit-testing
//   [SECTION] Money text
//   [SECTION] Command bar

#include "game/game.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <glm/gtc/type_ptr.hpp>

#include "data/building_def.h"
#include "data/rules.h"
#include "frontend/widget_kit.h"
#include "render/font.h"

namespace bkn {

//-----------------------------------------------------------------------------
// [SECTION] Layout
//-----------------------------------------------------------------------------

namespace {

constexpr float kBarHeight = 166.0f;     // HUD units, from the bottom of the screen
constexpr float kRadarSide = 210.0f;     // the radar square rises 44 units above the bar
constexpr float kRightPanelWidth = 300.0f;
constexpr float kSuperweaponRowStep = 40.0f;  // 34 tall, 6 apart

// The bar is hidden in a camera run, in the editor and behind the main menu.
bool hudBarHidden(const Game& game) { return game.options.cinematic || game.options.editorHost || game.menuBackdrop; }

// Calls visit(entity, index) for each of the local player's finished superweapons, in registry order.
template <class Visit>
void forEachOwnSuperweapon(const Game& game, Visit&& visit) {
    // The world is tested before its registry is touched; a negative seat means there is no local
    // player to own anything.
    if (hudBarHidden(game) || game.localSeat < 0 || game.world == nullptr) return;
    const Registry& registry = game.world->registry;
    int32_t         index = 0;
    registry.view<Building, Owner, SuperCharge>().each(
        [&](Entity e, const Building&, const Owner& owner, const SuperCharge&) {
            if (owner.seat != game.localSeat || registry.tryGet<Construction>(e) != nullptr) return;
            // The index advances only for entities that pass the test, so the rows stack without
            // gaps.
            visit(e, index++);
        });
}

// The row of the index-th superweapon above a bar with top barTop.
SuperweaponRow superweaponRowAt(Entity e, int32_t index, float barTop, float panelLeft, float width, float s) {
    // Rows stack upwards from 8 units above the bar. At scale 1 with the bar's top at 834, row 0
    // spans 792 to 826 and row 1 spans 752 to 786, which leaves the 6 units between them.
    const float bottom = barTop - 8.0f * s - kSuperweaponRowStep * s * static_cast<float>(index);
    return {e, panelLeft + 8.0f * s, bottom - 34.0f * s, width - 8.0f * s, bottom};
}

}  // namespace

// One HUD unit is one pixel in a window 1000 pixels high. A height of 1080 gives 1.08; 720 would
// give 0.72 and is held at 0.85, and 2160 is held at 1.6.
float Game::hudScale() const { return std::clamp(static_cast<float>(input.pixelHeight) / 1000.0f, 0.85f, 1.6f); }

// A hidden bar has its top at the window's bottom edge, so whatever is placed from it gets a bar
// of no height. At a height of 1080 the shown bar starts at 1080 - 166 * 1.08 = 900.72.
float Game::hudBarTop() const {
    const float height = static_cast<float>(input.pixelHeight);
    return hudBarHidden(*this) ? height : height - kBarHeight * hudScale();
}

// Gives the panel's top left corner and the window's size, which is also its bottom right corner.
// A 1920 x 1080 window puts the left edge at 1920 - 324 = 1596.
void Game::hudRightPanel(glm::vec2& corner, glm::vec2& screen) const {
    screen = {static_cast<float>(input.pixelWidth), static_cast<float>(input.pixelHeight)};
    corner = {screen.x - kRightPanelWidth * hudScale(), hudBarTop()};
}

// Index 0 is SELL and any other index is HELP. The offsets are HUD units from the panel's corner:
// 14 to 144 and 156 to 292, with 12 between the buttons.
void Game::sellHelpButtonRect(int32_t index, glm::vec2& minCorner, glm::vec2& maxCorner) const {
    glm::vec2 corner(0.0f), screen(0.0f);
    hudRightPanel(corner, screen);
    const float s = hudScale();
    // SELL is 6 units narrower than HELP.
    const float left = index == 0 ? 14.0f : 156.0f;
    const float right = index == 0 ? 144.0f : 292.0f;
    minCorner = {corner.x + left * s, corner.y + 98.0f * s};
    maxCorner = {corner.x + right * s, corner.y + 126.0f * s};
}

// Index runs from 0 to 3. Four widths of 47.25 and three gaps of 5 make 204 units, so the row that
// starts at 82 ends at 286, in line with the right edge of the panel's text column.
void Game::speedButtonRect(int32_t index, glm::vec2& minCorner, glm::vec2& maxCorner) const {
    glm::vec2 corner(0.0f), screen(0.0f);
    hudRightPanel(corner, screen);
    const float s = hudScale();
    const float width = 47.25f * s;  // four buttons share 189 units
    const float gap = 5.0f * s;
    minCorner = {corner.x + 82.0f * s + static_cast<float>(index) * (width + gap), corner.y + 133.0f * s};
    maxCorner = {minCorner.x + width, corner.y + 155.0f * s};
}

// Uses the same walk and the same row placement as mouseOverHud, so the listed rows and the ones
// that catch the pointer agree. The list is empty while the bar is hidden.
std::vector<SuperweaponRow> Game::superweaponRows() const {
    std::vector<SuperweaponRow> rows;
    glm::vec2 corner(0.0f), screen(0.0f);
    hudRightPanel(corner, screen);
    const float s = hudScale();
    forEachOwnSuperweapon(*this, [&](Entity e, int32_t index) {
        rows.push_back(superweaponRowAt(e, index, corner.y, corner.x, screen.x, s));
    });
    return rows;
}

//-----------------------------------------------------------------------------
// [SECTION] Hit-testing
//-----------------------------------------------------------------------------

bool Game::mouseOverHud(glm::vec2 point) const {
    // The editor answers from its own interface and must be asked first, since the bar counts as
    // hidden there.
    if (options.editorHost) return editor.uiHasMouse;
    if (options.cinematic || menuBackdrop) return false;
    // The bar catches the pointer over the window's whole width, so the tests below concern only
    // what rises above it.
    if (point.y >= hudBarTop()) return true;
    if (ordersPanelHit(point)) return true;
    const float s = hudScale();
    const float height = static_cast<float>(input.pixelHeight);
    // The radar's square stands in the bottom left corner and is taller than the bar; this catches
    // its upper part.
    if (point.x <= kRadarSide * s && point.y >= height - kRadarSide * s) return true;
    glm::vec2 corner(0.0f), screen(0.0f);
    hudRightPanel(corner, screen);
    // Every superweapon row starts 8 units to the right of this edge, so a point left of it can
    // skip the walk over the registry.
    if (point.x < corner.x) return false;
    // Asked for every label and ring point of a frame: the rows are walked, not listed.
    bool over = false;
    forEachOwnSuperweapon(*this, [&](Entity e, int32_t index) {
        const SuperweaponRow row = superweaponRowAt(e, index, corner.y, corner.x, screen.x, s);
        // The walk cannot be stopped from inside, so a hit is carried along and the remaining rows
        // skip their comparisons.
        over = over || (point.x >= row.left && point.x <= row.right && point.y >= row.top && point.y <= row.bottom);
    });
    return over;
}

//-----------------------------------------------------------------------------
// [SECTION] Money text
//-----------------------------------------------------------------------------

std::string formatMoney(int32_t amount) {
    // Widened first: the most negative amount has no 32-bit opposite.
    const long long magnitude = std::llabs(static_cast<long long>(amount));
    const std::string digits = std::to_string(magnitude);
    std::string text = amount < 0 ? "-$" : "$";
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes before a digit when the count of digits from it to the end is a multiple of
        // three. For 1234567 that is at i = 1 with six left and i = 4 with three left; i > 0 keeps
        // 123456 from starting with a comma.
        if (i > 0 && (digits.size() - i) % 3 == 0) text += ',';
        text += digits[i];
    }
    return text;
}

//-----------------------------------------------------------------------------
// [SECTION] Command bar
//-----------------------------------------------------------------------------

namespace {

constexpr glm::vec4 kBarScanLine{0.0f, 0.0f, 0.0f, 0.1f};
constexpr glm::vec4 kBarVersion{0.9f, 0.88f, 0.8f, 0.45f};
constexpr glm::vec4 kBarGaugeBack{0.0f, 0.0f, 0.0f, 0.6f};
constexpr glm::vec4 kBarGaugeTick{0.0f, 0.0f, 0.0f, 0.5f};
constexpr glm::vec4 kBarButtonHovered{0.0f, 0.0f, 0.0f, 0.6f};
constexpr glm::vec4 kBarButtonIdle{0.0f, 0.0f, 0.0f, 0.42f};
constexpr glm::vec4 kBarTooltipFill{0.02f, 0.025f, 0.02f, 0.9f};
constexpr int32_t   kBarSpeeds[4] = {1, 4, 8, 16};

void barRect(Renderer& renderer, glm::vec2 a, glm::vec2 b, const glm::vec4& colour) {
    renderer.fillRect(a, b, glm::value_ptr(colour));
}

void barBox(Renderer& renderer, glm::vec2 a, glm::vec2 b, const glm::vec4& fill, const glm::vec4& border) {
    renderer.drawBox(a, b, glm::value_ptr(fill), glm::value_ptr(border));
}

void barText(Renderer& renderer, glm::vec2 at, const std::string& text, float size, const glm::vec4& colour) {
    renderer.drawText(at, text.c_str(), size, glm::value_ptr(colour));
}

// Text that ends at x.
void barTextRight(Renderer& renderer, float x, float y, const std::string& text, float size, const glm::vec4& colour) {
    barText(renderer, {x - textWidth(text.c_str(), size), y}, text, size, colour);
}

// What every part of the bar is placed from.
struct BarLayout {
    float s = 1.0f;                 // the HUD scale
    float W = 0.0f, H = 0.0f;       // the screen
    float T = 0.0f;                 // the bar's top
    float x0 = 0.0f;                // the right panel's left edge
    float xl = 0.0f, xr = 0.0f;     // the right panel's text column
    float radarSide = 0.0f;
};

// The right panel's rectangle is the one the hit tests use, so the drawn bar and the clickable bar
// coincide. Lengths here are already scaled to pixels; the text column lies 14 units inside the
// panel on both sides.
BarLayout barLayout(const Game& game) {
    BarLayout l;
    glm::vec2 corner(0.0f), screen(0.0f);
    game.hudRightPanel(corner, screen);
    l.s = game.hudScale();
    l.W = screen.x, l.H = screen.y, l.T = corner.y, l.x0 = corner.x;
    l.xl = l.x0 + 14.0f * l.s, l.xr = l.W - 14.0f * l.s;
    l.radarSide = kRadarSide * l.s;
    return l;
}

// The dark panels, scan lines, edges and corner marks.
void drawBarFrame(Game& game, const BarLayout& l) {
    Renderer&   renderer = game.renderer;
    const float radarTop = l.H - l.radarSide;
    // Backgrounds below the radar picture; everything after goes above it.
    renderer.overlayLayer = 0;
    // The two backgrounds meet at the radar's right edge without overlapping, because a doubled
    // translucent fill would show as a darker patch.
    barRect(renderer, {l.radarSide, l.T}, {l.W, l.H}, hudPanelDark(0.92f));
    barRect(renderer, {0.0f, radarTop}, {l.radarSide, l.H}, hudPanelDark(0.92f));
    renderer.overlayLayer = 1;

    // Lines one pixel high every three pixels, in pixels whatever the scale. Each position is
    // computed from k rather than summed up, so no rounding error builds up down the bar.
    for (int32_t k = 0; l.T + 2.0f + 3.0f * static_cast<float>(k) < l.H; ++k) {
        const float y = l.T + 2.0f + 3.0f * static_cast<float>(k);
        barRect(renderer, {l.radarSide, y}, {l.W, y + 1.0f}, kBarScanLine);
    }
    barRect(renderer, {l.radarSide, l.T}, {l.W, l.T + 1.0f}, hudAmber(0.45f));
    barRect(renderer, {0.0f, radarTop}, {l.radarSide, radarTop + 1.0f}, hudAmber(0.45f));
    barRect(renderer, {l.radarSide - 1.0f, radarTop}, {l.radarSide, l.H}, hudAmber(0.45f));
    barRect(renderer, {l.x0, l.T + 10.0f * l.s}, {l.x0 + 1.0f, l.H - 10.0f * l.s}, hudAmber(0.22f));
    game.drawCornerMarks({3.0f, radarTop + 3.0f}, {l.radarSide - 3.0f, l.H - 3.0f}, 14.0f * l.s, hudAmber(0.8f));
    game.drawCornerMarks({l.x0 + 3.0f, l.T + 3.0f}, {l.W - 3.0f, l.H - 3.0f}, 10.0f * l.s, hudAmber(0.55f));
}

// The local player's faction, money, town income and power.
void drawPlayerFigures(Game& game, const BarLayout& l, const SeatState& seat) {
    Renderer&   renderer = game.renderer;
    const float s = l.s, T = l.T, xl = l.xl, xr = l.xr;
    // A seat without a faction loses only its name and the hint beside it; money and power are
    // drawn all the same.
    if (const FactionDef* faction = seat.faction) {
        // A colour component of 0 becomes 0.45 and one of 1 stays 1, which keeps dark faction
        // colours readable on the dark panel.
        const glm::vec4 tint(0.55f * faction->Color + 0.45f, 1.0f);  // the faction's colour towards white
        drawSpacedText(renderer, {xl, T + 11.0f * s}, toUpperUtf8(faction->Name), 1.25f * s, 2.2f * s, tint);
        barTextRight(renderer, xr, T + 11.0f * s, game.revealAll ? "REVEALED" : "F7 SWITCH", 1.15f * s,
                     hud_palette::kGrey);
    }
    barText(renderer, {xl, T + 30.0f * s}, formatMoney(seat.money), 3.1f * s, hud_palette::kGreen);
    // The world is used without a test here; drawCommandBar calls this only when there is one and
    // the local seat is in range.
    const int32_t income = game.world->townIncomeOf(game.localSeat);
    if (income > 0)
        barTextRight(renderer, xr, T + 41.0f * s, "TOWNS +$" + std::to_string(income) + "/MIN", 1.2f * s,
                     hud_palette::kGreen);

    // Using exactly what is made is not low power, so a seat with 0 used and 0 made shows a full
    // gauge in amber, not red.
    const bool low = seat.powerUsed > seat.powerMade;
    drawSpacedText(renderer, {xl, T + 63.0f * s}, low ? "LOW POWER" : "POWER", 1.2f * s, 2.2f * s,
                   low ? hud_palette::kRed : hud_palette::kGrey);
    barTextRight(renderer, xr, T + 61.0f * s, std::to_string(seat.powerUsed) + " / " + std::to_string(seat.powerMade),
                 1.4f * s, low ? hud_palette::kRed : hud_palette::kTextWhite);
    const float gaugeTop = T + 79.0f * s, gaugeBottom = T + 86.0f * s;
    barBox(renderer, {xl, gaugeTop}, {xr, gaugeBottom}, kBarGaugeBack, hudAmber(0.25f));
    // Nothing made: full, whatever is used.
    const float used = static_cast<float>(seat.powerUsed), made = static_cast<float>(seat.powerMade);
    // 150 used of 200 made fills 0.75 of the gauge, and 250 of 200 is held at 1. The division runs
    // only when something is made.
    const float load = seat.powerMade > 0 ? std::clamp(used / made, 0.0f, 1.0f) : 1.0f;
    glm::vec4   gauge = low ? hud_palette::kRed : hudAmber();
    gauge.a = 0.85f;
    // The fill stays one pixel inside the box on each side, hence the width less 2 before the load
    // is applied.
    barRect(renderer, {xl + 1.0f, gaugeTop + 1.0f}, {xl + 1.0f + (xr - xl - 2.0f) * load, gaugeBottom - 1.0f}, gauge);
    // Drawn after the fill so that the marks at each tenth stay visible across it; the two ends
    // need none.
    for (int32_t i = 1; i <= 9; ++i) {
        const float x = xl + (xr - xl) * static_cast<float>(i) / 10.0f;
        barRect(renderer, {x, gaugeTop + 1.0f}, {x + 1.0f, gaugeBottom - 1.0f}, kBarGaugeTick);
    }
}

// SELL and HELP, with the sell tooltip while SELL is hovered.
void drawSellAndHelp(Game& game, const BarLayout& l) {
    Renderer&   renderer = game.renderer;
    const float s = l.s;
    for (int32_t index = 0; index < 2; ++index) {
        glm::vec2 lo(0.0f), hi(0.0f);
        game.sellHelpButtonRect(index, lo, hi);
        // HELP can be used at any time, while SELL is off for spectators, in replays and behind
        // the menu.
        const bool      enabled = index == 1 || !(game.spectating || game.replayPlayback || game.menuBackdrop);
        const bool      on = index == 0 ? game.sellMode : game.hud.helpShown;
        // A disabled button never counts as hovered, which also keeps the sell tooltip from
        // opening over it.
        const bool      hovered = enabled && game.mouseIn(lo, hi);
        const float     border = on || hovered ? 1.0f : (enabled ? 0.45f : 0.15f);
        const glm::vec4 fill = on ? hudAmber(0.22f) : (hovered ? kBarButtonHovered : kBarButtonIdle);
        barBox(renderer, lo, hi, fill, hudAmber(border));
        if (hovered) barRect(renderer, lo, {lo.x + 3.0f, hi.y}, hudAmber());

        const std::string label = index == 0 ? "SELL" : "HELP";
        const std::string key = index == 0 ? "X" : "F1";
        const float       labelSize = 1.55f * s, keySize = 1.15f * s;
        const float       labelWidth = spacedTextWidth(label, labelSize, 2.4f * s);
        const float       keyRoom = textWidth(key.c_str(), keySize) + 8.0f * s;
        // Label, gap and key are centred as one group: keyRoom already holds the 8 units between
        // the two texts.
        const float       lx = (lo.x + hi.x - labelWidth - keyRoom) / 2.0f;
        const float       ly = (lo.y + hi.y - 7.0f * labelSize) / 2.0f;
        drawSpacedText(renderer, {lx, ly}, label, labelSize, 2.4f * s,
                       !enabled ? hud_palette::kDim : (on || hovered ? hudAmber() : hud_palette::kTextWhite));
        // Label and key share their bottom line.
        barText(renderer, {lx + labelWidth + 8.0f * s, ly + 7.0f * labelSize - 7.0f * keySize}, key, keySize,
                hud_palette::kGrey);

        if (index == 0 && hovered) {
            // A running world's own rules come first, so the tooltip quotes the refund of this
            // match; the global rules serve only when there is no world.
            const float refund = game.world != nullptr ? game.world->rules.game.SellRefund : rules().game.SellRefund;
            // Rounded to the nearest whole percent, since a float product can land just under it
            // and would lose one if cut off. A refund of 0.5 reads as 50%.
            const std::string tip = "Sell a structure: " + std::to_string(std::lround(refund * 100.0f)) +
                                    "% of its cost back, less if damaged";
            const float tipWidth = textWidth(tip.c_str(), 1.3f * s);
            // The box starts at the button's left edge unless it would run off the window. It is
            // tipWidth + 16 units wide, so the limit leaves 8 units free at the right.
            const float bx = std::min(l.W - tipWidth - 24.0f * s, lo.x);
            barBox(renderer, {bx, l.T - 34.0f * s}, {bx + tipWidth + 16.0f * s, l.T - 8.0f * s}, kBarTooltipFill,
                   hudAmber(0.22f));
            barText(renderer, {bx + 8.0f * s, l.T - 27.0f * s}, tip, 1.3f * s, hud_palette::kTextWhite);
        }
    }
}

// The frame rate, SPEED and the four speed buttons.
void drawSpeedButtons(Game& game, const BarLayout& l) {
    Renderer&   renderer = game.renderer;
    const float s = l.s;
    glm::vec2   speedLo(0.0f), speedHi(0.0f);
    game.speedButtonRect(0, speedLo, speedHi);
    const float lineY = (speedLo.y + speedHi.y - 7.0f * 1.2f * s) / 2.0f;  // the buttons' middle line
    const float fps = game.hud.framesPerSecond;
    // A rate of 0 means nothing has been measured yet, and no text is drawn for it.
    if (fps > 0.0f) {
        char text[32];
        std::snprintf(text, sizeof text, "%.0f FPS", static_cast<double>(fps));
        // The colour follows the measure, not its rounding.
        barTextRight(renderer, l.x0 - 14.0f * s, lineY, text, 1.2f * s,
                     fps < 30.0f ? hud_palette::kRed : hud_palette::kGrey);
    }
    drawSpacedText(renderer, {l.xl, lineY}, "SPEED", 1.2f * s, 2.2f * s, hud_palette::kGrey);

    // With lockstep set the buttons are only an indicator: none reacts to the pointer and all are
    // dimmed, but the current speed keeps its fill and a lighter label.
    const bool multiplayer = game.lockstep != nullptr;
    for (int32_t k = 0; k < 4; ++k) {
        glm::vec2 lo(0.0f), hi(0.0f);
        game.speedButtonRect(k, lo, hi);
        // A game speed other than 1, 4, 8 or 16 lights none of the buttons.
        const bool      current = kBarSpeeds[k] == game.gameSpeed;
        const bool      hovered = !multiplayer && !current && game.mouseIn(lo, hi);
        const float     border = multiplayer ? 0.15f : (current || hovered ? 1.0f : 0.45f);
        const glm::vec4 fill = current ? hudAmber(0.22f) : (hovered ? kBarButtonHovered : kBarButtonIdle);
        barBox(renderer, lo, hi, fill, hudAmber(border));
        if (hovered) game.drawRowHighlight(lo, hi, true, false);
        const std::string label = std::to_string(kBarSpeeds[k]) + "X";
        const float       size = 1.35f * s;
        const glm::vec4   colour = multiplayer ? (current ? hud_palette::kGrey : hud_palette::kDim)
                                               : (current || hovered ? hudAmber() : hud_palette::kTextWhite);
        barText(renderer, {(lo.x + hi.x - textWidth(label.c_str(), size)) / 2.0f, (lo.y + hi.y - 7.0f * size) / 2.0f},
                label, size, colour);
    }
}

}  // namespace

// The frame comes first because its translucent backgrounds would otherwise cover the figures and
// buttons. The remaining panels follow on top of it, each finding its own place.
void Game::drawCommandBar() {
    // Nothing of the bar shows while it is hidden; its layout already says so.
    if (hudBarHidden(*this)) return;
    keepBuildTab();

    const BarLayout layout = barLayout(*this);
    drawBarFrame(*this, layout);
    drawRadar();
    // The version label keeps its size and place whatever the scale.
    barTextRight(renderer, layout.W - 10.0f, 8.0f, kVersionLabel, 1.3f, kBarVersion);
    // The seat is checked before the cast, as a negative number would turn into a huge index.
    if (world != nullptr && seatInRange(localSeat)) drawPlayerFigures(*this, layout, world->seats[size_t(localSeat)]);
    drawSellAndHelp(*this, layout);
    drawSpeedButtons(*this, layout);

    // Held in a local until the end of the function, because hoveredEntry may point into it and is
    // used again by the last call.
    const std::vector<PaletteEntry> palette = layoutBuildPalette();
    const PaletteEntry*             hoveredEntry = drawBuildPalette(palette);
    drawSelectionPanel();
    drawOrdersPanel();
    if (hud.helpShown) drawControlsHelp();
    // Last, so that it lies over the rest of the bar.
    if (hoveredEntry != nullptr) drawUnitCard(*hoveredEntry);
}

}  // namespace bkn
