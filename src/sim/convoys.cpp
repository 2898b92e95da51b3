// Convoy vehicles: paid once at their destination, then home and gone.

#include "defs/mission_def.h"
#include "sim/match_world.h"

namespace bkn {

void MatchWorld::startConvoy(const MissionAction&) {}
void MatchWorld::updateConvoys() {}

}  // namespace bkn
