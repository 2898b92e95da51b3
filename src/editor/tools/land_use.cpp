// Land use areas and town buildings: painting a drawn area, laying the town
// buildings out again, baking them into fixed ones and editing them one by one.

#include "game/game.h"

namespace bkn {

void Game::paintLandUseArea(std::vector<glm::vec2>) {}
void Game::relayTownBuildings() {}
void Game::bakeTownBuildings(bool) {}
void Game::unbakeTownBuildings() {}
void Game::editTownBuilding(glm::vec2, bool) {}
int32_t Game::townBuildingAt(glm::vec2) const { return -1; }

}  // namespace bkn
