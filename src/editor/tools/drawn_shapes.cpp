// The drawing tools: shapes finished from clicked points, Shift removal, and
// the poles of a picked power line.

#include "editor/tools/drawn_shapes.h"

#include "game/game.h"

namespace bkn {

float distanceToPolyline(const std::vector<MapPoint>&, glm::vec2) { return 1e30f; }
WorldRect polylineBounds(const std::vector<MapPoint>&, float) { return {}; }

void Game::finishDrawing() { editor.drawPoints.clear(); }
void Game::removeWithTool(glm::vec2) {}
bool Game::editPowerLinePoints(glm::vec2, bool, bool, bool) { return false; }
const PowerLineDef* Game::chosenPowerLineKind() const { return nullptr; }
int32_t Game::powerLineNear(glm::vec2) const { return -1; }

}  // namespace bkn
