// Putting the sides on the field before the first tick: start bases, and the
// two stress stagings.

#include "data/rules.h"
#include "sim/match_world.h"

namespace bkn {

void MatchWorld::placeStartBases(uint32_t) {}
void MatchWorld::stageStressUnit(int32_t, const UnitDef*) {}
void MatchWorld::stageStressArmies(int32_t) {}

}  // namespace bkn
