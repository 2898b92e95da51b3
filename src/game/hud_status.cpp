// The match status strip and the mission panel.

#include "game/game.h"

namespace bkn {

void Game::drawMatchStatus() {}

void Game::drawMissionPanel() {}

// The multiplayer session draws its own lines; a game without one has none.
void Game::drawSessionWarnings(float) {}

void Game::drawChat() {}

}  // namespace bkn
