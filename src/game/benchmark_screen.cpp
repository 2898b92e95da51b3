// The graphics benchmark's start, its overlay while measuring and its results.

#include "game/game.h"

namespace bkn {

void Game::runBenchmark(bool) {}
void Game::drawBenchmarkScreen() {}

}  // namespace bkn
