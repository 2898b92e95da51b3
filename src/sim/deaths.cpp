// The deaths phase.

#include "sim/deaths.h"

#include "sim/components.h"
#include "sim/match_event.h"
#include "terrain/nav_grid.h"

namespace bkn {

void removeDeadEntities(Registry&, NavGrid&, std::vector<MatchEvent>&) {}

}  // namespace bkn
