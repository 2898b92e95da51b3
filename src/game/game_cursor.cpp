// The software cursor: the current kind's picture at the mouse.

#include "game/game.h"

namespace bkn {

void Game::drawCursor() {
    if (!softwareCursor) return;
    // A kind outside the table has no texture slot; draw nothing rather than index past it.
    if (cursorKind < 0 || cursorKind >= kCursorKindCount) return;
    const size_t k = size_t(cursorKind);
    // Pictures are drawn one grid unit to the pixel.
    constexpr int32_t kCursorPixels = 32;
    if (cursorTextures[k] == 0) {
        const CursorImage image = rasteriseCursor(cursorKind, kCursorPixels);
        cursorTextures[k] = renderer.createTexture(image.pixels.data(), image.size, image.size);
        cursorHotSpots[k] = {image.hotX, image.hotY};
    }
    const glm::vec2 topLeft = glm::vec2(input.mouseX, input.mouseY) - glm::vec2(cursorHotSpots[k]);
    const float     tint[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    renderer.drawImage(cursorTextures[k], topLeft, topLeft + glm::vec2(float(kCursorPixels)), tint, {0.0f, 0.0f},
                       {1.0f, 1.0f});
}

}  // namespace bkn
