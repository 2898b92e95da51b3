// The HUD's services over the world: the selection, the bottom bar's edge,
// status bars over things, picking under the pointer and the service word.

#include "game/game.h"

namespace bkn {

void Game::selectedUnits(std::vector<Entity>& units) const { units.clear(); }

bool Game::mouseOverHud(glm::vec2) const { return false; }

float Game::hudBarTop() const { return 0.0f; }

void Game::drawUnitBars() {}

Entity Game::unitUnderCursor(float, float, bool) const { return kNullEntity; }

const char* Game::serviceWordFor(Entity) const { return nullptr; }

}  // namespace bkn
