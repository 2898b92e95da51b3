// Lots and boundaries: drawn lot areas, boundaries and their points, and the
// generated ones baked into drawn ones.

#include "game/game.h"

namespace bkn {

void Game::addLotArea(std::vector<glm::vec2>) {}
int32_t Game::lotAreaAt(glm::vec2) const { return -1; }
int32_t Game::boundaryNear(glm::vec2) const { return -1; }
bool Game::editLotAreaPoints(glm::vec2, bool, bool, bool) { return false; }
bool Game::editBoundaryPoints(glm::vec2, bool, bool, bool) { return false; }
size_t Game::bakeLotBoundaries(int32_t, bool) { return 0; }
size_t Game::bakeBoundariesAround(glm::vec2, float) { return 0; }
size_t Game::countGeneratedBoundaries(int32_t) const { return 0; }
size_t Game::countGeneratedProps(int32_t) const { return 0; }
void Game::moveLotOverrides(glm::vec2, glm::vec2) {}
bool Game::townBuildingLotCorners(size_t, std::array<glm::vec2, 4>&) const { return false; }

}  // namespace bkn
