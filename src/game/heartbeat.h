#pragma once
// The frame heartbeat: the input pump records the time of every frame, and a
// watchdog thread reads it to notice a frozen program.

#include <cstdint>

namespace bkn {

// Stores the current steady-clock second as the heartbeat.
void frameHeartbeat();
// The last stored second; 0 before the first frame.
int64_t lastFrameHeartbeat();

}  // namespace bkn
