#pragma once
// What the mission phase and the condition tests share beyond MatchWorld's own members.

#include <cstdint>

namespace bkn {

class MatchWorld;

// Units carrying the tag that still exist, as countTagAlive counts them, but
// the count stops once it exceeds `limit`: a caller that needs to know only
// whether at most `limit` are left walks no further.
int32_t countTagAliveUpTo(const MatchWorld& world, int32_t tag, int32_t limit);

}  // namespace bkn
