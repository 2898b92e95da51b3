// Water and ground shapes: lakes, rivers, the water level, harbour walls and ramps.

#include "game/game.h"

namespace bkn {

void Game::editLake(glm::vec2, bool) {}
void Game::layRiver(const std::vector<glm::vec2>&) {}
void Game::shiftWaterLevel(float) {}
void Game::buildHarbourWall(const std::vector<glm::vec2>&) {}
void Game::buildRamp(glm::vec2, glm::vec2) {}

}  // namespace bkn
