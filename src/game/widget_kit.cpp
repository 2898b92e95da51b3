// The Game's menu widgets: margins, corner marks and the screen header.

#include "game/game.h"

#include "frontend/widget_kit.h"

#include <algorithm>

#include <glm/common.hpp>

namespace bkn {

float Game::menuMargin() const {
    // Narrow windows keep 64 px; wide ones scale with the width.
    return std::max(64.0f, 0.055f * static_cast<float>(input.pixelWidth));
}

void Game::drawCornerMarks(glm::vec2 minCorner, glm::vec2 maxCorner, float arm, const glm::vec4& colour) {
    constexpr float kThickness = 2.0f;
    const float rgba[4] = {colour.r, colour.g, colour.b, colour.a};
    const glm::vec2 corners[4] = {minCorner, {maxCorner.x, minCorner.y}, {minCorner.x, maxCorner.y}, maxCorner};
    for (const glm::vec2 corner : corners) {
        // Inward is towards the other side of the rectangle.
        const float sx = corner.x == minCorner.x ? 1.0f : -1.0f;
        const float sy = corner.y == minCorner.y ? 1.0f : -1.0f;
        const glm::vec2 alongX = corner + glm::vec2(sx * arm, sy * kThickness);
        const glm::vec2 alongY = corner + glm::vec2(sx * kThickness, sy * arm);
        renderer.fillRect(glm::min(corner, alongX), glm::max(corner, alongX), rgba);
        renderer.fillRect(glm::min(corner, alongY), glm::max(corner, alongY), rgba);
    }
}

void Game::drawScreenHeader(const std::string& breadcrumb, float rightEdge) {
    constexpr float kSize = 1.5f;
    constexpr float kSpacing = 2.5f;
    constexpr float kTop = 40.0f;
    const float margin = menuMargin();
    drawSpacedText(renderer, {margin, kTop}, "ROROZEV IZUDE  //  " + toUpperUtf8(breadcrumb), kSize, kSpacing,
                   menu_palette::kMutedText);
    const std::string version = toUpperUtf8(kVersionLabel);
    const float right = rightEdge > 0.0f ? rightEdge : static_cast<float>(input.pixelWidth) - margin;
    drawSpacedText(renderer, {right - spacedTextWidth(version, kSize, kSpacing), kTop}, version, kSize, kSpacing,
                   menu_palette::kWarning);
}

}  // namespace bkn
