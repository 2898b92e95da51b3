#pragma once
// The watchdog's wait for a hang: it wakes every second and compares the frame
// heartbeat with the clock. The clock is handed in, so a test can drive it.

#include <cstdint>
#include <functional>

namespace bkn {

struct WatchdogClock {
    std::function<bool()>    sleepOneSecond;  // false ends the watch (tests)
    std::function<int64_t()> nowSeconds;      // whole seconds of the steady clock
    std::function<int64_t()> heartbeat;       // the last frame's second; 0 before the first frame
};

// True when the heartbeat, once set, lags the clock by limitSeconds or more;
// a program that never drew a frame is not hung.
bool isHung(int64_t heartbeat, int64_t nowSeconds, int64_t limitSeconds);
// Sleeps a second at a time until isHung; false when the clock ended the watch.
bool waitForHang(const WatchdogClock& clock, int64_t limitSeconds);
// The real clock: a second of sleep, the steady clock and the frame heartbeat.
WatchdogClock realWatchdogClock();

}  // namespace bkn
