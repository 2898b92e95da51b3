// Copy and paste of map regions: the ground, its paint and everything on it.

#include "game/game.h"

namespace bkn {

bool Game::copyBox(glm::vec2 /*from*/, glm::vec2 /*to*/) { return false; }
bool Game::copyRegion(glm::ivec2 /*low*/, glm::ivec2 /*high*/) { return false; }
bool Game::editorPasteRegion(glm::vec2 /*at*/, int32_t /*turns*/) { return false; }

}  // namespace bkn
