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

// A first frame that compiles its programs one after another, each beating the
// heartbeat as a compile does: busy for longer than the limit, never hung; a
// single compile longer than the limit is.
TEST(Watchdog, AFirstFrameWhoseProgramsEachBeatIsNotHung) {
    struct Case {
        const char* name;
        int64_t     programs;
        int64_t     secondsEach;
        bool        beats;  // each compile beats the heartbeat
        bool        hung;
        int64_t     hungAt;
    };
    // The last loading step beats at second 100; the frame starts then and its
    // programs follow each other; after them the frames come every second.
    const Case cases[] = {
        {"40 programs of 2 s, each beating", 40, 2, true, false, 0},
        {"40 programs of 2 s, none beating", 40, 2, false, true, 120},
        {"one program of 25 s", 1, 25, true, true, 120},
        {"5 programs of 19 s, each beating", 5, 19, true, false, 0},
    };
    for (const Case& c : cases) {
        int64_t             now = 100;
        const int64_t       frameEnd = 100 + c.programs * c.secondsEach;
        const WatchdogClock clock{
            .sleepOneSecond = [&now] { return ++now <= 400; },
            .nowSeconds = [&now] { return now; },
            .heartbeat =
                [&now, &c, frameEnd] {
                    if (now >= frameEnd) return now;  // frames again
                    if (!c.beats) return int64_t(100);
                    return 100 + (now - 100) / c.secondsEach * c.secondsEach;  // the last compile's end
                },
        };
        EXPECT_EQ(waitForHang(clock, 20), c.hung) << c.name;
        if (c.hung) {
            EXPECT_EQ(now, c.hungAt) << c.name;
        }
    }
}

}  // namespace
}  // namespace bkn
