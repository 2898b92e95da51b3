#include "game/watchdog.h"

#include <gtest/gtest.h>

namespace bkn {
namespace {

TEST(Watchdog, ReportsAHangOnlyAfterTheFirstFrameAndOnlyOnceTheLimitHasPassed) {
    struct Case {
        const char* name;
        int64_t (*heartbeatAt)(int64_t now);
        int64_t limit;
        bool    hung;
        int64_t hungAt;  // the clock's second when the hang is seen
    };
    // The fake clock starts at second 100 and stops the watch after 60 seconds.
    const Case cases[] = {
        {"no frame yet", [](int64_t) { return int64_t(0); }, 20, false, 0},
        {"a frame every second", [](int64_t now) { return now; }, 20, false, 0},
        {"frames stop at 105", [](int64_t now) { return now < 105 ? now : int64_t(105); }, 20, true, 125},
        {"loading steps 19 s apart", [](int64_t now) { return now - (now - 100) % 19; }, 20, false, 0},
        {"loading steps 21 s apart", [](int64_t now) { return now - (now - 100) % 21; }, 20, true, 120},
        {"first frame late, then none", [](int64_t now) { return now < 130 ? int64_t(0) : int64_t(130); }, 20, true, 150},
        {"a short limit", [](int64_t now) { return now < 101 ? now : int64_t(101); }, 2, true, 103},
    };
    for (const Case& c : cases) {
        int64_t             now = 100;
        const WatchdogClock clock{
            .sleepOneSecond = [&now] { return ++now <= 160; },
            .nowSeconds = [&now] { return now; },
            .heartbeat = [&now, &c] { return c.heartbeatAt(now); },
        };
        EXPECT_EQ(waitForHang(clock, c.limit), c.hung) << c.name;
        if (c.hung) {
            EXPECT_EQ(now, c.hungAt) << c.name;
        }
    }
}

}  // namespace
}  // namespace bkn
