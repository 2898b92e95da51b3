/*
 * Gives the time from one replaceable global clock; use differences between readings, since the
 * steady clock's starting point is unspecified.
 */
#include "net/net_clock.h"

#include <chrono>

namespace bkn {

namespace net_clock {
NetClock g_clock = nullptr;
}  // namespace net_clock

int64_t netNowNs() {
    if (net_clock::g_clock) return net_clock::g_clock();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void setNetClock(NetClock clock) { net_clock::g_clock = clock; }

}  // namespace bkn
