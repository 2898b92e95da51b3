#pragma once
// GPU time of the frame's eleven passes, from timer queries read back a few
// frames late and smoothed for the debug overlay and the benchmark.

#include <cstdint>

namespace bkn {

enum class GpuPass : int32_t {
    Clear = 0,
    Shadows,
    AmbientOcclusion,
    Sky,
    Terrain,
    Grass,
    Models,
    DecalsWater,
    Effects,
    Post,
    Hud,
};

inline constexpr int32_t kGpuPassCount = 11;
inline constexpr int32_t kGpuTimerSets = 5;  // frames the GPU may lag before a frame's times are lost

// Display name of a pass; "" past the last one.
const char* gpuPassName(uint32_t pass);

struct GpuTimerSet {
    uint32_t query[kGpuPassCount] = {};
    uint32_t begun = 0;    // bit i: pass i was begun in the frame this set recorded
    bool     issued = false;  // holds a frame whose results are unread
};

struct GpuTimers {
    GpuTimerSet sets[kGpuTimerSets];
    int32_t current = -1;  // set recording this frame; -1 = none
    int32_t running = -1;  // pass whose query is open; -1 = none
    bool    enabled = false;  // written by the owner every frame
    bool    created = false;  // the queries exist
    float   passMs[kGpuPassCount] = {};  // smoothed; kept across switching off and release

    void beginFrame();
    void beginPass(GpuPass pass);
    void endPass();
    void release();
};

}  // namespace bkn
