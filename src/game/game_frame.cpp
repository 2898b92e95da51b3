// The per-frame update and draw.

#include "game/game.h"

namespace bkn {

void Game::updateAndDraw(float, float frameDt) { dt = frameDt; }
int32_t Game::resolvePlacement(glm::vec2& snapped, glm::vec2 point, std::string*) {
    snapped = point;
    return -1;
}

}  // namespace bkn
