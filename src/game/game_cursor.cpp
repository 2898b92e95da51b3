// The software cursor: the current kind's picture at the mouse.

#include "game/game.h"

namespace bkn {

void Game::drawCursor() {
    if (!cursor.on) return;
    // A kind outside the table has no texture slot; draw nothing rather than index past it.
    if (cursor.kind < 0 || cursor.kind >= kCursorKindCount) return;
    const size_t k = size_t(cursor.kind);
    // Pictures are drawn one grid unit to the pixel.
    constexpr int32_t kCursorPixels = 32;
    if (cursor.textures[k] == 0) {
        const CursorImage image = rasteriseCursor(cursor.kind, kCursorPixels);
        cursor.textures[k] = renderer.createTexture(image.pixels.data(), image.size, image.size);
        cursor.hotSpots[k] = {image.hotX, image.hotY};
    }
    const glm::vec2 topLeft = glm::vec2(input.mouseX, input.mouseY) - glm::vec2(cursor.hotSpots[k]);
    const float     tint[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    renderer.drawImage(cursor.textures[k], topLeft, topLeft + glm::vec2(float(kCursorPixels)), tint, {0.0f, 0.0f},
                       {1.0f, 1.0f});
}

}  // namespace bkn
