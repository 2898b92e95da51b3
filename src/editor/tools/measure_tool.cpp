// The Measure tool: distance, rise and line of sight between two points, with
// a unit type's ranges round the first.

#include "editor/tools/measure_tool.h"

#include "game/game.h"

namespace bkn {

SightLine lineOfSight(const Terrain&, glm::vec2, float, glm::vec2 to, float) { return {to, true}; }
void addMeasureMarker(Game&, glm::vec2, float, const glm::vec4&) {}

void Game::setMeasurePoint(glm::vec2, bool) {}
const UnitDef* Game::measureUnitDef() const { return nullptr; }
void Game::drawMeasureMarks() {}

}  // namespace bkn
