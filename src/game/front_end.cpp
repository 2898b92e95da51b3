// The front-end dispatcher and the menu kit's interactive widgets.
//
// Index of this file:
// [SECTION] Clicks
// [SECTION] Rows, buttons and steppers
// [SECTION] Menu entries and info buttons
// [SECTION] Dispatcher

#include "game/game.h"

#include "data/rules.h"
#include "frontend/widget_kit.h"
#include "render/font.h"
#include "sim/match_world.h"

#include <algorithm>

namespace bkn {

namespace {

// Twelve slices across the rectangle fading from the left: the kit's hover look.
void drawHoverSlices(Renderer& renderer, glm::vec2 minCorner, glm::vec2 maxCorner, float alpha) {
    // Each slice is one flat colour, its alpha falling in even twelfths from the full value at the
    // left. With alpha 0.12 the first slice gets 0.12, the seventh 0.06 and the last 0.01, so the
    // fade never quite reaches zero inside the rectangle.
    constexpr int32_t kSlices = 12;
    const float       slice = (maxCorner.x - minCorner.x) / kSlices;
    for (int32_t i = 0; i < kSlices; ++i) {
        const glm::vec4 colour = accentAt(alpha * (1.0f - static_cast<float>(i) / kSlices));
        const float     x = minCorner.x + slice * static_cast<float>(i);
        // The renderer takes a colour as a pointer to floats, so the address of the first
        // component stands for all four; the vector has to outlive the call, hence the named
        // local.
        renderer.fillRect({x, minCorner.y}, {x + slice, maxCorner.y}, &colour.r);
    }
}

// A bar of the given width along the rectangle's left edge.
void drawLeftBar(Renderer& renderer, glm::vec2 minCorner, glm::vec2 maxCorner, float width, const glm::vec4& colour) {
    renderer.fillRect(minCorner, {minCorner.x + width, maxCorner.y}, &colour.r);
}

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Clicks
//-----------------------------------------------------------------------------

bool Game::mouseIn(glm::vec2 minCorner, glm::vec2 maxCorner) const {
    // All four edges count as inside, so a point on an edge shared by two widgets is in both. The
    // one-click latch in takeClick then lets only the first one asked act.
    return input.mouseX >= minCorner.x && input.mouseX <= maxCorner.x && input.mouseY >= minCorner.y &&
           input.mouseY <= maxCorner.y;
}

// Hands a press to one widget at most per frame: the first caller sets hud.clickTaken, and every
// later call in that frame gets false. Drawing order therefore decides who wins where widgets
// overlap. Callers must test the mouse position first, because this looks only at the button and
// would use up a press made anywhere in the window.
bool Game::takeClick(int32_t button) {
    // The range test has to come before the next line uses button as an index.
    if (button < 0 || button >= kMouseButtonCount) return false;
    if (input.mousePressed[button] == 0 || hud.clickTaken) return false;
    hud.clickTaken = true;
    const Rules& data = currentRules();
    // Reached only once the press has been granted, so a refused click makes no sound.
    audio.play(data.audio.Click, 1.0f);
    return true;
}

//-----------------------------------------------------------------------------
// [SECTION] Rows, buttons and steppers
//-----------------------------------------------------------------------------

void Game::drawRowHighlight(glm::vec2 minCorner, glm::vec2 maxCorner, bool hovered, bool selected) {
    // The selected look goes down first and the hover slices over it, so a row that is both shows
    // both. Its solid bar stays, since the fainter hover bar is left out for a selected row.
    if (selected) {
        const glm::vec4 fill = accentAt(0.13f);
        renderer.fillRect(minCorner, maxCorner, &fill.r);
        drawLeftBar(renderer, minCorner, maxCorner, 3.0f, menu_palette::kAccent);
    }
    if (hovered) {
        drawHoverSlices(renderer, minCorner, maxCorner, 0.12f);
        if (!selected) drawLeftBar(renderer, minCorner, maxCorner, 3.0f, accentAt(0.7f));
    }
}

bool Game::drawButton(glm::vec2 minCorner, glm::vec2 maxCorner, const std::string& label, bool enabled, bool filled) {
    namespace palette = menu_palette;
    // Hover includes enabled, so a disabled button neither lights up nor reaches takeClick at the
    // end. The colour choices below rely on this: hovered already implies enabled.
    const bool hovered = enabled && mouseIn(minCorner, maxCorner);
    glm::vec4  labelColour;
    if (filled) {
        const glm::vec4 fill = hovered ? palette::kBrightAccent
                               : enabled ? palette::kAccent
                                         : glm::vec4(0.3f, 0.26f, 0.16f, 0.7f);
        renderer.fillRect(minCorner, maxCorner, &fill.r);
        labelColour = enabled ? glm::vec4(0.07f, 0.06f, 0.04f, 1.0f) : glm::vec4(0.58f, 0.52f, 0.4f, 1.0f);
    } else {
        const float     fill[4] = {0.0f, 0.0f, 0.0f, hovered ? 0.6f : 0.42f};
        const glm::vec4 border = accentAt(hovered ? 1.0f : enabled ? 0.45f : 0.2f);
        renderer.drawBox(minCorner, maxCorner, fill, &border.r);
        if (hovered) drawLeftBar(renderer, minCorner, maxCorner, 3.0f, palette::kAccent);
        labelColour = hovered ? palette::kAccent : enabled ? palette::kText : palette::kDisabledText;
    }
    constexpr float   kSize = 1.8f;
    constexpr float   kSpacing = 2.6f;
    // Converted before measuring, because the centring must use the width of the text as drawn.
    const std::string text = toUpperUtf8(label);
    const glm::vec2   centre = (minCorner + maxCorner) * 0.5f;
    // The vertical offset is 3.5 times the text size, here 1.8 * 3.5 = 6.3. The other centred
    // texts of these widgets follow the same ratio, so a changed size needs its offset changed
    // too.
    drawSpacedText(renderer, {centre.x - spacedTextWidth(text, kSize, kSpacing) / 2.0f, centre.y - 6.3f}, text, kSize,
                   kSpacing, labelColour);
    // The order matters: takeClick has side effects and must run only when the mouse is on the
    // button, or this button would swallow clicks meant for others.
    return hovered && takeClick(kLeftButton);
}

// Draws the row and returns the step asked for, -1, 0 or 1; the caller changes the value itself
// and does any clamping or wrapping. A fraction of zero or more shows a ten-part bar with the
// value beside it, a negative one shows the value alone, centred between the arrows.
int32_t Game::drawStepper(glm::vec2 minCorner, glm::vec2 maxCorner, const std::string& label,
                          const std::string& value, float fraction) {
    namespace palette = menu_palette;
    const bool  hovered = mouseIn(minCorner, maxCorner);
    const float x0 = minCorner.x, x1 = maxCorner.x;
    const float centre = (minCorner.y + maxCorner.y) * 0.5f;
    if (hovered) {
        drawHoverSlices(renderer, minCorner, maxCorner, 0.12f);
        drawLeftBar(renderer, minCorner, maxCorner, 3.0f, accentAt(0.7f));
    }
    drawSpacedText(renderer, {x0 + 16.0f, centre - 5.6f}, toUpperUtf8(label), 1.6f, 2.6f,
                   hovered ? palette::kText : palette::kMutedText);

    // The value area on the right: "<", the bar or the value alone, ">".
    const float      w = std::min(0.55f * (x1 - x0), 320.0f);
    // Left edge of the value area. A row 600 wide would give 330, capped to 320, so V lies 320
    // left of the right edge; a row 400 wide gives 220.
    const float      V = x1 - w;
    const glm::vec4& arrow = hovered ? palette::kAccent : palette::kDisabledText;
    renderer.drawText({V + 8.0f, centre - 7.0f}, "<", 2.0f, &arrow.r);
    renderer.drawText({x1 - 22.0f, centre - 7.0f}, ">", 2.0f, &arrow.r);
    const glm::vec4& valueColour = hovered ? palette::kBrightAccent : palette::kText;
    if (fraction >= 0.0f) {
        constexpr int32_t kSegments = 10;
        // Distance from one segment to the next; the 150 keeps room for the arrows and the value
        // text. At w = 320 it is 17, of which 14 is drawn and 3 is gap.
        const float       D = (w - 150.0f) / kSegments;
        const glm::vec4&  lit = hovered ? palette::kBrightAccent : palette::kAccent;
        const float       unlit[4] = {1.0f, 1.0f, 1.0f, 0.1f};
        // A segment lights when its index is below ten times the fraction, less the margin. At 0.3
        // the limit is 2.99 and three light; at 0.62 it is 6.19 and seven light, a part step
        // counting as a whole one. Zero lights none and 1 lights all ten.
        for (int32_t i = 0; i < kSegments; ++i) {
            // The 0.01 keeps a value a hair under a step, as floats give it, from lighting one more.
            const bool  on = static_cast<float>(i) < kSegments * fraction - 0.01f;
            const float left = V + 36.0f + static_cast<float>(i) * D;
            renderer.fillRect({left, centre - 7.0f}, {left + D - 3.0f, centre + 7.0f}, on ? &lit.r : unlit);
        }
        constexpr float kValueSize = 1.9f;
        // Right-aligned to end 12 pixels before the ">" arrow, so a longer value grows toward the
        // bar.
        renderer.drawText({x1 - 34.0f - textWidth(value.c_str(), kValueSize), centre - 6.65f}, value.c_str(),
                          kValueSize, &valueColour.r);
    } else {
        constexpr float kValueSize = 2.0f;
        renderer.drawText({(V + x1) * 0.5f - textWidth(value.c_str(), kValueSize) / 2.0f, centre - 7.0f},
                          value.c_str(), kValueSize, &valueColour.r);
    }

    if (!hovered) return 0;
    // The right button steps down from anywhere on the row and is asked first, so it wins if both
    // buttons go down in the same frame.
    if (takeClick(kRightButton)) return -1;
    // The left button splits the row at V + 32, just past the "<" arrow: anything left of that,
    // the label included, steps down, and the rest steps up. With x1 = 700 and V = 380 the split
    // is at 412.
    if (takeClick(kLeftButton)) return input.mouseX < V + 32.0f ? -1 : 1;
    return 0;
}

// A compact stepper whose arrows are only hints: the left button steps forward and the right one
// back wherever the cell is hit. An inactive cell gets muted text and no fill, and returns 0
// always, as it can never be hovered.
int32_t Game::drawChoiceCell(glm::vec2 minCorner, glm::vec2 maxCorner, const std::string& text, bool active) {
    namespace palette = menu_palette;
    const bool      hovered = active && mouseIn(minCorner, maxCorner);
    const glm::vec2 centre = (minCorner + maxCorner) * 0.5f;
    if (hovered) {
        const glm::vec4 fill = accentAt(0.16f);
        renderer.fillRect(minCorner, maxCorner, &fill.r);
        renderer.fillRect({minCorner.x, maxCorner.y - 2.0f}, maxCorner, &palette::kAccent.r);
    } else if (active) {
        const float fill[4] = {1.0f, 1.0f, 1.0f, 0.045f};
        renderer.fillRect(minCorner, maxCorner, fill);
    }
    constexpr float   kSize = 1.8f;
    // Hovered, the arrows take room from the text.
    const std::string shown =
        fitTextWithEllipsis(text, kSize, maxCorner.x - minCorner.x - (hovered ? 40.0f : 12.0f));
    const glm::vec4& colour = !active ? palette::kMutedText : hovered ? palette::kBrightAccent : palette::kText;
    renderer.drawText({centre.x - textWidth(shown.c_str(), kSize) / 2.0f, centre.y - 6.3f}, shown.c_str(), kSize,
                      &colour.r);
    if (!hovered) return 0;
    renderer.drawText({minCorner.x + 6.0f, centre.y - 5.6f}, "<", 1.6f, &palette::kAccent.r);
    renderer.drawText({maxCorner.x - 14.0f, centre.y - 5.6f}, ">", 1.6f, &palette::kAccent.r);
    if (takeClick(kRightButton)) return -1;
    if (takeClick(kLeftButton)) return 1;
    return 0;
}

//-----------------------------------------------------------------------------
// [SECTION] Menu entries and info buttons
//-----------------------------------------------------------------------------

bool Game::drawMenuEntry(float x, float y, const std::string& number, const std::string& label, const char* note) {
    namespace palette = menu_palette;
    constexpr float kNumberSize = 1.5f;
    constexpr float kLabelSize = 2.6f;
    constexpr float kLabelSpacing = 3.0f;
    // The hit area is 464 by 46 pixels, centred vertically on y, so entries placed less than 46
    // apart would overlap and light together.
    const glm::vec2 hoverMin(x - 34.0f, y - 23.0f), hoverMax(x + 430.0f, y + 23.0f);
    const bool      hovered = mouseIn(hoverMin, hoverMax);
    const glm::vec2 numberAt(x - 26.0f, y - 9.25f), labelAt(x + 8.0f, y - 9.1f);

    if (note != nullptr) {
        // An entry that cannot be used yet: greyed, its note shown while hovered, never clicked.
        renderer.drawText(numberAt, number.c_str(), kNumberSize, &palette::kDisabledText.r);
        drawSpacedText(renderer, labelAt, label, kLabelSize, kLabelSpacing, palette::kDisabledText);
        if (hovered) {
            const float noteX = labelAt.x + spacedTextWidth(label, kLabelSize, kLabelSpacing) + 22.0f;
            drawSpacedText(renderer, {noteX, y - 5.6f}, note, 1.6f, 2.6f, palette::kAccent);
        }
        // Leaves before takeClick, so a press here stays silent and available to whatever is drawn
        // later. Any non-null note disables the entry, even an empty one.
        return false;
    }

    if (hovered) {
        drawHoverSlices(renderer, hoverMin, hoverMax, 0.16f);
        drawLeftBar(renderer, hoverMin, hoverMax, 4.0f, palette::kAccent);
    }
    renderer.drawText(numberAt, number.c_str(), kNumberSize,
                      hovered ? &palette::kAccent.r : &palette::kMutedText.r);
    drawSpacedText(renderer, labelAt, label, kLabelSize, kLabelSpacing, hovered ? palette::kAccent : palette::kText);
    if (!hovered) return false;
    renderer.drawText({x + 400.0f, y - 7.7f}, ">", 2.2f, &palette::kAccent.r);
    return takeClick(kLeftButton);
}

// Must be drawn before the widget it sits on, since it blocks that widget's click by setting the
// latch first; a widget drawn earlier has already had its chance.
void Game::drawInfoButton(glm::vec2 topLeft, const std::string& tooltip) {
    namespace palette = menu_palette;
    constexpr float kSide = 22.0f;
    constexpr float kSize = 1.5f;
    // A little more than the box answers the mouse: it is small.
    const bool hovered = mouseIn(topLeft - 4.0f, topLeft + (kSide + 4.0f));
    const glm::vec4 fill = hovered ? accentAt(0.25f) : glm::vec4(0.0f, 0.0f, 0.0f, 0.3f);
    const glm::vec4& border = hovered ? palette::kAccent : palette::kMutedText;
    renderer.drawBox(topLeft, topLeft + kSide, &fill.r, &border.r);
    renderer.drawText({topLeft.x + kSide / 2.0f - textWidth("i", kSize) / 2.0f, topLeft.y + 5.75f}, "i", kSize,
                      hovered ? &palette::kBrightAccent.r : &palette::kMutedText.r);
    if (!hovered) return;
    // A click on it only explains: taken so nothing under it acts, and silent.
    if (!hud.clickTaken && (input.mousePressed[kLeftButton] != 0 || input.mousePressed[kRightButton] != 0))
        hud.clickTaken = true;
    // The tooltip is left in the hud instead of being drawn here; if several buttons are hovered
    // in a frame, the last one drawn sets it. Its anchor is 8 pixels below the 22-pixel box.
    hud.tooltipText = tooltip;
    hud.tooltipAnchor = {topLeft.x, topLeft.y + 30.0f};
}

//-----------------------------------------------------------------------------
// [SECTION] Dispatcher
//-----------------------------------------------------------------------------

void Game::drawFrontEnd() {
    // Has to come before any widget is drawn: with the latch left set from an earlier frame,
    // takeClick would refuse every press.
    hud.clickTaken = false;
    if (options.startScreen == "loading") {
        // The loading screen at rest, for looking at it: the skirmish map, else the first map.
        const Rules&  data = rules();
        // The lookup may find nothing, and with an empty map order the pointer stays null and is
        // passed on as such.
        const MapDef* map = data.findMap(settings.skirmishMap);
        if (map == nullptr && !data.mapOrder.empty()) map = data.mapOrder.front();
        drawLoadingScreen(map, 0.62f, "Streets and buildings");
        return;
    }
    switch (screen) {
    case 0:
        // A decided match (a winner, or the local side out), except in the showcase and stress runs.
        if ((winnerGroup >= 0 || matchOver) && !options.showcase && options.stressCount == 0) drawMatchEndScreen();
        break;
    case 1: drawMainMenu(); break;
    case 2: drawSkirmishScreen(); break;
    case 3: drawOptionsScreen(); break;
    case 4: drawPauseScreen(); break;
    case 5: drawMultiplayerMenu(); break;
    case 6: drawLobbyScreen(); break;
    case 7: drawCampaignsScreen(); break;
    case 8: drawMissionsScreen(); break;
    case 9: drawSavedGamesScreen(); break;
    case 10: drawBugReportScreen(); break;
    default: break;  // not a screen: nothing
    }
}

}  // namespace bkn
