// What a match leaves behind: its replay and its summary for the uploader.

#include "game/game.h"

namespace bkn {

void Game::saveLastReplay() {}

void Game::queueMatchSummary() {}

const char* Game::matchOutcome() const { return "left"; }

}  // namespace bkn
