// The Unit group tool: many units laid at once, and edited together.

#include "editor/tools/unit_group.h"

#include "game/game.h"

namespace bkn {

bool pointInBox(glm::vec2, glm::vec2, glm::vec2) { return false; }

std::vector<UnitGroupSlot> Game::unitGroupLayout(glm::vec2, glm::vec2) const { return {}; }
size_t Game::placeUnitGroup(glm::vec2, glm::vec2) { return 0; }
void Game::pickUnitsInBox(glm::vec2, glm::vec2, bool) {}
void Game::removeUnitsInBox(glm::vec2, glm::vec2) {}
void Game::changePickedUnits(int32_t, int32_t, const std::optional<std::string>&, std::optional<float>) {}
void Game::deletePickedUnits() {}
bool Game::hostileOwnerChosen() const { return false; }

}  // namespace bkn
