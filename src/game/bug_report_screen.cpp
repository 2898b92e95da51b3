// The "REPORT A BUG" screen: the form, its toggles and the upload's outcome.

#include "game/bug_report.h"

#include "game/game.h"

namespace bkn {

void Game::drawBugReportScreen() {}

}  // namespace bkn
