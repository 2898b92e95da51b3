// The skirmish set-up: the map picker, the seat table, the conditions and the
// briefing, and the seats' colours.

#include "game/game.h"

namespace bkn {

void Game::drawSkirmishScreen() {}
void Game::drawSeatTable(glm::vec2, glm::vec2, int32_t, bool) {}
void Game::drawConditionsPanel(glm::vec2, glm::vec2) {}
void Game::drawMapPicker(glm::vec2, glm::vec2, bool) {}
void Game::drawMapBriefing(glm::vec2, glm::vec2, const MapDef*, int32_t) {}
glm::vec3 Game::seatColour(int32_t, int32_t) const { return glm::vec3(0.2f); }
std::vector<glm::vec4> Game::seatColours(const MapDef*) const { return {}; }

}  // namespace bkn
