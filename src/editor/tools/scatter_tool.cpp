// The Scatter tool: ticked props sprinkled under the brush, or cleared with Shift.

#include "game/game.h"

namespace bkn {

void Game::scatterProps(glm::vec2, bool) {}

}  // namespace bkn
