// The match HUD's command bar: layout, the right panel and the hand-over to the other panels.

#include "game/game.h"

namespace bkn {

std::string formatMoney(int32_t) { return {}; }

float Game::hudScale() const { return 1.0f; }

void Game::hudRightPanel(glm::vec2& corner, glm::vec2& screen) const {
    corner = glm::vec2(0.0f);
    screen = glm::vec2(0.0f);
}

void Game::sellHelpButtonRect(int32_t, glm::vec2& minCorner, glm::vec2& maxCorner) const {
    minCorner = maxCorner = glm::vec2(0.0f);
}

void Game::speedButtonRect(int32_t, glm::vec2& minCorner, glm::vec2& maxCorner) const {
    minCorner = maxCorner = glm::vec2(0.0f);
}

std::vector<SuperweaponRow> Game::superweaponRows() const { return {}; }

void Game::drawCommandBar() {}

void Game::drawControlsHelp() {}

void Game::drawSuperweaponPanel() {}

}  // namespace bkn
