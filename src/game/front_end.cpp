// The front-end dispatcher and the menu kit's interactive widgets.

#include "game/game.h"

namespace bkn {

bool Game::mouseIn(glm::vec2 minCorner, glm::vec2 maxCorner) const {
    return input.mouseX >= minCorner.x && input.mouseX <= maxCorner.x && input.mouseY >= minCorner.y &&
           input.mouseY <= maxCorner.y;
}

bool Game::takeClick(int32_t) { return false; }

void Game::drawRowHighlight(glm::vec2, glm::vec2, bool, bool) {}

void Game::drawFrontEnd() {}

}  // namespace bkn
