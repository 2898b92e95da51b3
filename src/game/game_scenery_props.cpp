// The scenery props: the map's placed props, the station buildings and the
// trees and rocks scattered over the map.

#include "game/game.h"

namespace bkn {

void Game::rebuildScenery() {}
void Game::scatterProps(const std::vector<ModelDef*>&, int32_t, float, float) {}

}  // namespace bkn
