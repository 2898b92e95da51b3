// The editor's overlay: what the map holds that the world does not draw, what
// is picked, and what the current tool would do at the cursor, as markers.

#include "editor/tools/editor_overlay.h"

#include "game/game.h"

namespace bkn {

std::array<glm::vec2, 4> fieldRectCorners(const MapField&) { return {}; }
std::vector<glm::vec2> fieldOutline(const MapField&) { return {}; }
glm::vec4 boundaryKindColour(int32_t, float alpha) { return {1.0f, 1.0f, 1.0f, alpha}; }

void Game::drawEditorOverlay() {}
void Game::drawLandUseOverlay() {}
void Game::drawLotOverlay() {}
void Game::drawPowerLineOverlay() {}
void Game::drawMarker(glm::vec2, float, const glm::vec4&) {}
void Game::drawDottedLine(glm::vec2, glm::vec2, const glm::vec4&) {}
void Game::drawDottedBox(glm::vec2, glm::vec2, const glm::vec4&) {}
void Game::drawFootprintOutline(glm::vec2, glm::vec2, float, const glm::vec4&) {}
void Game::drawDottedSide(glm::vec2, glm::vec2, const glm::vec4&, float, float, float) {}
void Game::drawLotSides(const MapArea&, const glm::vec4&, float, bool) {}

}  // namespace bkn
