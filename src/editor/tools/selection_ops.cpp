// What the Select tool, its keys, the Inspector and the menus do to picked things.

#include "game/game.h"

namespace bkn {

void Game::transformPicked(float, float, float) {}
void Game::turnPick(float) {}
void Game::boxSelect(glm::vec2, glm::vec2, bool) {}
void Game::deletePicked() {}
void Game::deletePick() {}
void Game::dragPick(glm::vec2) {}
void Game::dropPick() {}
void Game::dragPicked(glm::vec2) {}
void Game::dropPicked() {}
void Game::duplicatePick() {}

}  // namespace bkn
