// Power balance of every seat, and selling structures.

#include "sim/match_world.h"

namespace bkn {

void    MatchWorld::updatePower() {}
int32_t MatchWorld::sellValue(int32_t, Entity) const { return -1; }
bool    MatchWorld::sellStructure(int32_t, Entity) { return false; }

}  // namespace bkn
