// The mission's start and its phase of the tick.

#include "defs/mission_def.h"
#include "sim/match_world.h"

namespace bkn {

void startMissionRuntime(MatchWorld&, const MissionDef&, const MatchSpec&) {}

void MatchWorld::updateMission(float) {}

int32_t MatchWorld::countTagAlive(int32_t) const { return 0; }

bool MatchWorld::isSeatBeaten(int32_t) const { return false; }

}  // namespace bkn
