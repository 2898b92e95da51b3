// The commands phase: every pending command, in order.

#include "sim/match_world.h"

namespace bkn {

void MatchWorld::executeCommands() { pendingCommands.clear(); }

}  // namespace bkn
