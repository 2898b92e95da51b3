// The Game's menu widgets that only draw: margins, corner marks, the backdrop,
// the screen header and title, framed panels and the tooltip.
//
// Index of this file:
// [SECTION] Frames and backdrop
// [SECTION] Headings and panels
// [SECTION] Tooltip

#include "game/game.h"

#include "frontend/widget_kit.h"
#include "render/font.h"

#include <algorithm>

#include <glm/common.hpp>

namespace bkn {

//-----------------------------------------------------------------------------
// [SECTION] Frames and backdrop
//-----------------------------------------------------------------------------

float Game::menuMargin() const {
    // Narrow windows keep 64 px; wide ones scale with the width.
    return std::max(64.0f, 0.055f * static_cast<float>(input.pixelWidth));
}

// Draws each corner as two thin bars that start at the corner and run inward along its two sides.
// The corners must be given in order, smaller coordinates first, because the inward direction is
// found by comparing with minCorner.
void Game::drawCornerMarks(glm::vec2 minCorner, glm::vec2 maxCorner, float arm, const glm::vec4& colour) {
    constexpr float kThickness = 2.0f;
    const float rgba[4] = {colour.r, colour.g, colour.b, colour.a};
    const glm::vec2 corners[4] = {minCorner, {maxCorner.x, minCorner.y}, {minCorner.x, maxCorner.y}, maxCorner};
    for (const glm::vec2 corner : corners) {
        // Inward is towards the other side of the rectangle.
        const float sx = corner.x == minCorner.x ? 1.0f : -1.0f;
        const float sy = corner.y == minCorner.y ? 1.0f : -1.0f;
        // For a lower right corner at (100, 50) with arm 10, both signs are -1, so alongX is (90,
        // 48) and alongY is (98, 40).
        const glm::vec2 alongX = corner + glm::vec2(sx * arm, sy * kThickness);
        const glm::vec2 alongY = corner + glm::vec2(sx * kThickness, sy * arm);
        // At right and bottom corners the far point has the smaller coordinates, so min and max
        // put the two points back in order for the rectangle.
        renderer.fillRect(glm::min(corner, alongX), glm::max(corner, alongX), rgba);
        renderer.fillRect(glm::min(corner, alongY), glm::max(corner, alongY), rgba);
    }
}

// Paints in layers, each over the last: the dimming of the whole window, the left band, the fades
// at top and bottom, the scan lines, and the corner marks on top so that no layer darkens them.
// The dark form dims the whole window more and has a wider but fainter band.
void Game::drawMenuBackdrop(bool dark) {
    const float W = static_cast<float>(input.pixelWidth), H = static_cast<float>(input.pixelHeight);
    const float dim[4] = {0.0f, 0.0f, 0.0f, dark ? 0.52f : 0.18f};
    renderer.fillRect({0.0f, 0.0f}, {W, H}, dim);

    // A dark band on the left, fading out towards its right edge, under the menu's text.
    const float band = dark ? 0.8f * W : std::max(0.48f * W, 620.0f);
    const float bandAlpha = dark ? 0.5f : 0.86f;
    constexpr int32_t kStrips = 32;
    for (int32_t i = 0; i < kStrips; ++i) {
        const float t = static_cast<float>(i) / kStrips;
        // The squared falloff drops quickly and ends softly: at alpha 0.86 the first strip has all
        // of it, strip 16 a quarter, 0.215, and the last about a thousandth, so the band's right
        // edge leaves no visible seam.
        const float strip[4] = {0.02f, 0.025f, 0.02f, (1.0f - t) * (1.0f - t) * bandAlpha};
        // Each strip ends exactly where the next begins, so the translucent strips neither overlap
        // into darker lines nor leave gaps.
        renderer.fillRect({band * t, 0.0f}, {band * static_cast<float>(i + 1) / kStrips, H}, strip);
    }

    constexpr int32_t kFades = 12;
    constexpr float   kFadeHeight = 6.0f;
    for (int32_t i = 0; i < kFades; ++i) {
        const float y = kFadeHeight * static_cast<float>(i);
        // Twelve strips of 6 px make each fade 72 px deep, from alpha 0.55 at the window's edge
        // down to about 0.046.
        const float fade[4] = {0.0f, 0.0f, 0.0f, 0.55f * (1.0f - static_cast<float>(i) / kFades)};
        renderer.fillRect({0.0f, y}, {W, y + kFadeHeight}, fade);
        renderer.fillRect({0.0f, H - y - kFadeHeight}, {W, H - y}, fade);
    }

    // Without dark the lines stop inside the band: a 1920 px window has a band of 921.6 and lines
    // as far as about 645.
    const float scanRight = dark ? W : 0.7f * band;
    const float scan[4] = {0.0f, 0.0f, 0.0f, dark ? 0.08f : 0.1f};
    // One pixel in every three is darkened.
    for (float y = 0.0f; y < H; y += 3.0f) renderer.fillRect({0.0f, y}, {scanRight, y + 1.0f}, scan);

    drawCornerMarks({22.0f, 22.0f}, {W - 22.0f, H - 22.0f}, 46.0f, accentAt(0.55f));
}

//-----------------------------------------------------------------------------
// [SECTION] Headings and panels
//-----------------------------------------------------------------------------

void Game::drawScreenHeader(const std::string& breadcrumb, float rightEdge) {
    constexpr float kSize = 1.5f;
    constexpr float kSpacing = 2.5f;
    constexpr float kTop = 40.0f;
    const float margin = menuMargin();
    drawSpacedText(renderer, {margin, kTop}, "ROROZEV IZUDE  //  " + toUpperUtf8(breadcrumb), kSize, kSpacing,
                   menu_palette::kMutedText);
    const std::string version = toUpperUtf8(kVersionLabel);
    // A rightEdge of zero or less stands for the window's own right margin.
    const float right = rightEdge > 0.0f ? rightEdge : static_cast<float>(input.pixelWidth) - margin;
    // The width is measured with the same size and spacing as the drawing, or the text would miss
    // the right edge.
    drawSpacedText(renderer, {right - spacedTextWidth(version, kSize, kSpacing), kTop}, version, kSize, kSpacing,
                   menu_palette::kWarning);
}

// Stacks the kicker, the title and a rule, and returns the y 24 px below the rule, where the
// caller can go on drawing.
float Game::drawScreenTitle(float x, float y, const std::string& kicker, const std::string& title, float titleSize,
                            float rightEdge) {
    const float right = rightEdge > 0.0f ? rightEdge : static_cast<float>(input.pixelWidth) - menuMargin();
    drawSpacedText(renderer, {x, y}, kicker, 1.6f, 4.5f, menu_palette::kAccent);
    // Low windows take a smaller title so the rest of the screen still fits.
    const float size = input.pixelHeight >= 800 ? titleSize : 0.8f * titleSize;
    drawSpacedText(renderer, {x - 2.0f, y + 30.0f}, title, size, 0.9f * size, menu_palette::kAccent);
    // The rule moves with the title's final size: y = 100 and size 10 put it at 222 and return
    // 246, while a low window shrinks the size to 8 and gives 208 and 232.
    const float rule = y + 30.0f + 7.0f * size + 22.0f;
    const glm::vec4 faint = accentAt(0.18f);
    // The address of the first component passes the vector's four floats as a colour array, since
    // glm stores them in a row.
    renderer.fillRect({x, rule}, {right, rule + 1.0f}, &faint.r);
    // A thicker, brighter piece over the first 70 px of the faint rule.
    renderer.fillRect({x, rule - 1.0f}, {x + 70.0f, rule + 2.0f}, &menu_palette::kAccent.r);
    return rule + 24.0f;
}

// Draws the panel's frame and its heading line, and returns the y where the contents start, 9 px
// below the rule under the heading.
float Game::drawLabelledRow(glm::vec2 minCorner, glm::vec2 maxCorner, const std::string& label,
                            const std::string& value) {
    const float     fill[4] = {0.025f, 0.03f, 0.025f, 0.8f};
    const glm::vec4 border = accentAt(0.2f);
    renderer.drawBox(minCorner, maxCorner, fill, &border.r);
    drawCornerMarks(minCorner, maxCorner, 10.0f, accentAt(0.75f));
    drawSpacedText(renderer, {minCorner.x + 16.0f, minCorner.y + 13.0f}, label, 1.45f, 3.0f, menu_palette::kAccent);
    if (!value.empty()) {
        constexpr float   kValueSize = 1.5f;
        // The value gets at most 60% of the panel's width, 240 px of 400, to leave room for the
        // label on the left.
        const std::string shown = fitTextWithEllipsis(value, kValueSize, 0.6f * (maxCorner.x - minCorner.x));
        // Measures the shortened text, not the full value, so that it ends 16 px inside the right
        // edge.
        renderer.drawText({maxCorner.x - 16.0f - textWidth(shown.c_str(), kValueSize), minCorner.y + 12.0f},
                          shown.c_str(), kValueSize, &menu_palette::kMutedText.r);
    }
    const glm::vec4 rule = accentAt(0.12f);
    renderer.fillRect({minCorner.x + 16.0f, minCorner.y + 36.0f}, {maxCorner.x - 16.0f, minCorner.y + 37.0f}, &rule.r);
    return minCorner.y + 46.0f;
}

//-----------------------------------------------------------------------------
// [SECTION] Tooltip
//-----------------------------------------------------------------------------

void Game::drawTooltip() {
    if (hud.tooltipText.empty()) return;
    constexpr float kSize = 1.5f;
    constexpr float kLinePitch = 16.5f;
    constexpr float kWidth = 448.0f;
    const float W = static_cast<float>(input.pixelWidth), H = static_cast<float>(input.pixelHeight);
    // The wrap width is the box's 448 less the 14 px inset on both sides.
    const std::vector<std::string> lines = wrapText(hud.tooltipText, kSize, 420.0f);
    // The height follows the wrapped text: three lines give 49.5 + 22 = 71.5 px.
    const float height = kLinePitch * static_cast<float>(lines.size()) + 22.0f;
    // Slides left near the window's right edge, so that the box ends 8 px short of it.
    const float x = std::min(hud.tooltipAnchor.x, W - 456.0f);
    float       y = hud.tooltipAnchor.y;
    // Near the bottom it opens above its button instead, 8 px clear of it.
    if (y + height > H - 8.0f) y = hud.tooltipAnchor.y - height - 38.0f;
    const float fill[4] = {0.03f, 0.035f, 0.03f, 0.96f};
    renderer.drawBox({x, y}, {x + kWidth, y + height}, fill, &menu_palette::kAccent.r);
    for (size_t i = 0; i < lines.size(); ++i)
        renderer.drawText({x + 14.0f, y + 14.0f + kLinePitch * static_cast<float>(i)}, lines[i].c_str(), kSize,
                          &menu_palette::kText.r);
    // Shown only in frames whose info button is hovered: that button sets it again.
    hud.tooltipText.clear();
}

}  // namespace bkn
