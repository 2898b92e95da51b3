// The frame's world upkeep besides the fog: the grass mask, the night lights,
// the town tiles and the animals.

#include "game/game.h"

namespace bkn {

void Game::updateGrassMask() {}

void Game::updateNightLights() {}

void Game::refreshTownTiles() {}

void Game::updateLivestock(float) {}

}  // namespace bkn
