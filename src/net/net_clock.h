#pragma once
#include <cstdint>

namespace bkn {

// The clock the links and the session read: the steady clock in nanoseconds,
// unless a test has put its own in place.
using NetClock = int64_t (*)();

int64_t netNowNs();
// nullptr puts the steady clock back.
void    setNetClock(NetClock clock);

}  // namespace bkn
