// What the match sounds like each frame: the listener, the engine hum, the
// ambience and waterfalls, the music, the announcer and the units' answers.

#include "game/game.h"

namespace bkn {

void Game::updateAmbientSound() {}
void Game::updateVoiceCues(float) {}
void Game::updateSelectionVoice(float) {}
void Game::playUnitVoice(int32_t, const std::vector<Entity>&) {}

}  // namespace bkn
