// The scenery build: relief, ground maps, woods, fields, streets, the
// outskirts ring and the water, handed to the renderer.

#include "game/game.h"

namespace bkn {

void Game::buildScenery() {}
bool Game::rebuildSceneryForEditor(glm::ivec2, glm::ivec2) { return false; }
void Game::rebuildScenery() {}
void Game::rebuildWater() {}
void Game::buildFarmland() {}
void Game::buildWildlife() {}
void Game::buildRoadMeshes() {}
void Game::buildTownMeshes(int32_t, int32_t) {}
void Game::buildRoadsideProps() {}
const MapDef* Game::sceneryMap() const { return editor.active ? &editor.doc : matchMap; }

}  // namespace bkn
