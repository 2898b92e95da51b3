// Mission marks and flares with their edge arrows, pings, and the puffs of
// work and the flares' fires.

#include "game/game.h"

namespace bkn {

void Game::drawPings() {}

void Game::drawMissionMarks() {}

void Game::drawEdgePointer(float, float, const std::string&, const glm::vec4&) {}

float Game::surfaceHeightAt(float x, float z) const {
    (void)x;
    (void)z;
    return 0.0f;
}

void Game::emitWorkEffects(float) {}

void Game::updateFlareFires(float) {}

}  // namespace bkn
