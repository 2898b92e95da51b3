// The chat line and log, over the HUD or in the lobby's panel, and the
// warning line of a running multiplayer match.

#include "game/game.h"

namespace bkn {

void Game::drawSessionWarnings(float) {}
void Game::drawChat(glm::vec2, glm::vec2) {}

}  // namespace bkn
