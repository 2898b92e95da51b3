// The town buildings' and lots' operations that the land tools bring; until
// then they do nothing.

#include "game/game.h"

namespace bkn {

void Game::relayTownBuildings() {}
void Game::bakeTownBuildings(bool) {}
void Game::moveLotOverrides(glm::vec2, glm::vec2) {}

}  // namespace bkn
