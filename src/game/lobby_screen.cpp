// The multiplayer lobby: the host's set-up of the match, a joined player's
// view of it, and the room with its chat.

#include "game/game.h"

namespace bkn {

void Game::drawLobbyScreen() {}
void Game::drawRoomPanel(bool, glm::vec2, glm::vec2) {}

}  // namespace bkn
