// What the local player hears of the world's events, the announcer's cue
// queue and the superweapon warnings.

#include "game/game.h"

namespace bkn {

void Game::playEventSounds(const MatchEvent& /*event*/) {}

void Game::queueVoiceCue(int32_t /*cue*/) {}

}  // namespace bkn
