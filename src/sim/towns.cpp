// Towns in the match: capture by the only side inside the circle, and the
// income paid to the owner once a second.

#include "sim/match_world.h"

namespace bkn {

void MatchWorld::updateTowns() {}

int32_t MatchWorld::townIncomeOf(int32_t) const { return 0; }

}  // namespace bkn
