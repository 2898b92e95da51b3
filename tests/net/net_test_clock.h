#pragma once
// The clock the links and the session read, set by a test for the object's life:
// time moves only when the test moves it.

#include "net/net_clock.h"

#include <cstdint>

namespace bkn::test {

class NetClockScope {
public:
    explicit NetClockScope(int64_t startNs = 1'000'000'000) {
        nowNs_ = startNs;
        setNetClock(&NetClockScope::read);
    }
    ~NetClockScope() { setNetClock(nullptr); }
    NetClockScope(const NetClockScope&)            = delete;
    NetClockScope& operator=(const NetClockScope&) = delete;

    int64_t nowNs() const { return nowNs_; }
    void    setNs(int64_t ns) { nowNs_ = ns; }
    void    advanceNs(int64_t ns) { nowNs_ += ns; }
    void    advanceMs(int64_t ms) { nowNs_ += ms * 1'000'000; }

private:
    static int64_t read() { return nowNs_; }
    static inline int64_t nowNs_ = 0;
};

}  // namespace bkn::test
