/*
 * Polls a heartbeat against a clock once a second until the lag reaches a limit or the sleep
 * callback ends the watch; the real clock's sleep always returns true, so with it the wait ends
 * only on a hang.
 */
#include "game/watchdog.h"

#include <chrono>
#include <thread>

#include "game/heartbeat.h"

namespace bkn {

namespace {

int64_t steadySeconds() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::seconds>(now).count();
}

}  // namespace

bool isHung(int64_t heartbeat, int64_t nowSeconds, int64_t limitSeconds) {
    // With a limit of 10, heartbeat 100 is hung at 110 but not at 109.
    return heartbeat != 0 && nowSeconds - heartbeat >= limitSeconds;
}

bool waitForHang(const WatchdogClock& clock, int64_t limitSeconds) {
    for (;;) {
        if (!clock.sleepOneSecond()) return false;
        if (isHung(clock.heartbeat(), clock.nowSeconds(), limitSeconds)) return true;
    }
}

WatchdogClock realWatchdogClock() {
    return {
        .sleepOneSecond =
            [] {
                std::this_thread::sleep_until(std::chrono::steady_clock::now() + std::chrono::seconds(1));
                return true;
            },
        .nowSeconds = steadySeconds,
        .heartbeat = lastFrameHeartbeat,
    };
}

}  // namespace bkn
