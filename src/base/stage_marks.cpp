/*
 * Keeps one process-wide observer in an atomic pointer; the release store pairs with the acquire
 * load, so whatever was set up before installing an observer is visible to marking threads.
 */
#include "base/stage_marks.h"

#include <atomic>

namespace bkn {

namespace {

std::atomic<void (*)(const char*)> gStageObserver{nullptr};

}  // namespace

void markStage(const char* name) {
    if (void (*observer)(const char*) = gStageObserver.load(std::memory_order_acquire)) observer(name);
}

void setStageObserver(void (*observer)(const char* name)) { gStageObserver.store(observer, std::memory_order_release); }

}  // namespace bkn
