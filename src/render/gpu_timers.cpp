/*
 * Measures how long the GPU spends in each pass using elapsed-time queries kept in a ring of sets,
 * one set per frame. beginFrame reads finished sets from the oldest on, then moves to the next
 * set, which beginPass and endPass fill. Call beginFrame before the frame's passes, with a GL
 * context current.
 */
#include "render/gpu_timers.h"

#include "render/gl_api.h"

namespace bkn {

namespace {

constexpr const char* kPassNames[kGpuPassCount] = {
    "Clear", "Shadows", "Ambient occlusion", "Sky", "Terrain", "Grass",
    "Models", "Decals, water", "Effects", "Post (AA, bloom)", "HUD",
};

// Each frame moves the shown time a twentieth of the way, so the figures stay readable.
constexpr float kSmoothing = 0.05f;

}  // namespace

const char* gpuPassName(uint32_t pass) { return pass < kGpuPassCount ? kPassNames[pass] : ""; }

void GpuTimers::beginPass(GpuPass pass) {
    const int32_t index = static_cast<int32_t>(pass);
    if (current < 0 || index < 0 || index >= kGpuPassCount) return;
    GpuTimerSet& set = sets[current];
    const uint32_t bit = 1u << index;
    if ((set.begun & bit) != 0) return;  // timed once a frame; the first measurement stands
    // GL allows one open elapsed-time query at a time, so beginning a pass also ends the previous
    // one.
    if (running >= 0) glEndQuery(GL_TIME_ELAPSED);
    glBeginQuery(GL_TIME_ELAPSED, set.query[index]);
    set.begun |= bit;
    running = index;
}

void GpuTimers::endPass() {
    if (running < 0) return;
    glEndQuery(GL_TIME_ELAPSED);
    running = -1;
}

void GpuTimers::beginFrame() {
    endPass();
    if (!enabled) {
        current = -1;
        for (GpuTimerSet& set : sets) set.issued = false;
        return;
    }
    if (!created) {
        for (GpuTimerSet& set : sets) glGenQueries(kGpuPassCount, set.query);
        created = true;
    }
    // Oldest unread frame first; stop at the first one the GPU has not finished.
    for (int32_t i = 1; i <= kGpuTimerSets; ++i) {
        // With current at 1 this visits 2, 3, 4, 0, 1; with current at -1 it starts at 0.
        GpuTimerSet& set = sets[(current + i + kGpuTimerSets) % kGpuTimerSets];
        if (!set.issued) continue;
        if (set.begun == 0) {
            set.issued = false;
            continue;
        }
        // The highest begun pass answers for the whole set, which relies on passes running in enum
        // order; reading an unfinished query would block.
        int32_t last = kGpuPassCount - 1;
        while ((set.begun & (1u << last)) == 0) --last;
        GLint available = 0;
        glGetQueryObjectiv(set.query[last], GL_QUERY_RESULT_AVAILABLE, &available);
        if (available == 0) break;
        for (int32_t pass = 0; pass < kGpuPassCount; ++pass) {
            GLuint64 nanoseconds = 0;
            if ((set.begun & (1u << pass)) != 0) glGetQueryObjectui64v(set.query[pass], GL_QUERY_RESULT, &nanoseconds);
            const float ms = static_cast<float>(static_cast<double>(nanoseconds) * 1e-6);
            // A shown 2 ms and a measured 4 ms give 2.1 ms; a pass not begun counts as 0 and fades
            // out.
            passMs[pass] += (ms - passMs[pass]) * kSmoothing;
        }
        set.issued = false;
    }
    // A set still unread here is reused and its frame's times are dropped.
    current = (current + 1) % kGpuTimerSets;
    sets[current].begun = 0;
    sets[current].issued = true;
}

void GpuTimers::release() {
    if (created) {
        for (GpuTimerSet& set : sets) glDeleteQueries(kGpuPassCount, set.query);
    }
    for (GpuTimerSet& set : sets) {
        for (uint32_t& query : set.query) query = 0;
        set.begun = 0;
        set.issued = false;
    }
    current = -1;
    running = -1;
    created = false;
}

}  // namespace bkn
