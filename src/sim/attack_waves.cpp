// The attack waves of a mission: when they come, how many, from where.

#include "defs/mission_def.h"
#include "sim/match_world.h"

namespace bkn {

void MatchWorld::updateWaves() {}
void MatchWorld::launchWave() {}
int32_t MatchWorld::countWaveUnits() const { return 0; }

}  // namespace bkn
