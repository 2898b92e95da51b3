// The 3-D world queued for one frame, and the ground under the cursor.

#include "game/game.h"

namespace bkn {

void Game::drawWorld(float) {}
void Game::refreshLevelledGround(const MatchEvent&) {}
bool Game::groundUnderCursor(float&, float&) const { return false; }

}  // namespace bkn
