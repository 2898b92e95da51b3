/*
 * Keeps the last beat's second, the number of beats and an observer in separate atomics, so other
 * threads can read them without a lock. A reader may see the new second before the new count.
 */
#include "game/heartbeat.h"

#include <atomic>
#include <chrono>

namespace bkn {

namespace {

std::atomic<int64_t>  gHeartbeat{0};
std::atomic<uint64_t> gBeats{0};
std::atomic<void (*)()> gObserver{nullptr};

}  // namespace

void frameHeartbeat() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    gHeartbeat.exchange(std::chrono::duration_cast<std::chrono::seconds>(now).count());
    gBeats.fetch_add(1, std::memory_order_relaxed);
    // Loaded once, so a concurrent change to null cannot fall between test and call.
    if (void (*observer)() = gObserver.load(std::memory_order_acquire)) observer();
}

int64_t lastFrameHeartbeat() { return gHeartbeat.load(); }

uint64_t heartbeatCount() { return gBeats.load(std::memory_order_relaxed); }

void setHeartbeatObserver(void (*observer)()) { gObserver.store(observer, std::memory_order_release); }

}  // namespace bkn
