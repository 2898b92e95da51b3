// Road edits: laying a reshaped road again, stacked roads, and the snaps of
// road points and the editor's grid.

#include "game/game.h"

namespace bkn {

void Game::relayRoad(size_t, const RoadPath&) {}
size_t Game::removeStackedRoads() { return 0; }
void Game::recarveRoadsInBox(const WorldRect&, size_t) {}
glm::vec2 Game::snapRoadPoint(glm::vec2 point) const { return point; }
glm::vec2 Game::snapToGrid(glm::vec2 point) const { return point; }
bool Game::editRoadPoints(glm::vec2, bool, bool, bool) { return false; }

}  // namespace bkn
