// The match HUD's radar, selection panel, orders panel and order lines.

#include "game/game.h"

namespace bkn {

void Game::drawRadar() {}

void Game::radarMapMin(glm::vec2& point) const { point = glm::vec2(0.0f); }

void Game::radarMapMax(glm::vec2& point) const { point = glm::vec2(0.0f); }

void Game::radarPoint(glm::vec2& point, glm::vec2) const { point = glm::vec2(0.0f); }

std::vector<RadarBlip> Game::taggedBlips(const std::string&) const { return {}; }

void Game::drawSelectionPanel() {}

std::vector<Entity> Game::selectedOwnUnits() const { return {}; }

int32_t Game::selectionFormation() const { return 0; }

std::vector<OrderButton> Game::ordersPanelButtons() const { return {}; }

bool Game::ordersPanelHit(glm::vec2) const { return false; }

void Game::drawOrdersPanel() {}

void Game::drawOrderIcon(const OrderButton&, glm::vec2, glm::vec2, const glm::vec4&) {}

void Game::drawFormationIcon(int32_t, glm::vec2, glm::vec2, const glm::vec4&) {}

void Game::drawOrderLines(float) {}

void Game::drawGroundLine(glm::vec2, glm::vec2, const glm::vec4&, float) {}

}  // namespace bkn
