// The render debug panel: GPU pass times and the render feature switches.

#include "game/game.h"

namespace bkn {

void Game::drawRenderDebug() {}

}  // namespace bkn
