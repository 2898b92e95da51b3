#pragma once
// The frame heartbeat: the input pump records the time of every frame and the
// loading screen of every loading step, and a watchdog thread reads it to
// notice a frozen program.

#include <cstdint>

namespace bkn {

// Stores the current steady-clock second as the heartbeat.
void frameHeartbeat();
// The last stored second; 0 before the first frame.
int64_t lastFrameHeartbeat();
// How many heartbeats there have been.
uint64_t heartbeatCount();
// Called on the beating thread after every heartbeat; null for none (tests and benchmarks).
void setHeartbeatObserver(void (*observer)());

}  // namespace bkn
