// The test of each When condition against the match world.

#include "defs/mission_def.h"
#include "sim/match_world.h"

namespace bkn {

bool MatchWorld::testCondition(const MissionCondition&) const { return false; }

}  // namespace bkn
