// Farmland editing: baking the laid-out fields, farms filled with fields,
// sowing, and the geometry of a hand-placed field.

#include "game/game.h"

namespace bkn {

void Game::bakeFarmland(bool) {}
void Game::unbakeFarmland() {}
size_t Game::fillFarmWithFields(size_t) { return 0; }
void Game::sowCropAt(glm::vec2, bool) {}
std::string Game::chooseCropName(int32_t) const { return {}; }
int32_t Game::fieldAt(glm::vec2) const { return -1; }
bool Game::editFieldPoints(glm::vec2, bool, bool, bool) { return false; }

}  // namespace bkn
