#include "game/heartbeat.h"

#include <atomic>
#include <chrono>

namespace bkn {

namespace {

std::atomic<int64_t> gHeartbeat{0};

}  // namespace

void frameHeartbeat() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    gHeartbeat.exchange(std::chrono::duration_cast<std::chrono::seconds>(now).count());
}

int64_t lastFrameHeartbeat() { return gHeartbeat.load(); }

}  // namespace bkn
