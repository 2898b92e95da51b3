// The campaigns and a campaign's missions.

#include "game/game.h"

namespace bkn {

void Game::adminUnlock(float, float) {}
void Game::drawCampaignsScreen() {}
void Game::drawMissionsScreen() {}

}  // namespace bkn
