// Labels over the 3-D view: the supply cache tooltip, the hover label, and
// the towns' and trains' labels.

#include "game/game.h"

namespace bkn {

void Game::drawSupplyCacheTooltip() {}

void Game::drawHoverLabel() {}

void Game::drawTownAndTrainLabels() {}

}  // namespace bkn
