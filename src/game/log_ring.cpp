#include "game/log_ring.h"

#include <atomic>

namespace bkn {

namespace {

LogRing gRing;

// The output that was installed before the hook; written once at start-up,
// read by every thread that logs.
std::atomic<SDL_LogOutputFunction> gPreviousOutput{nullptr};
std::atomic<void*>                 gPreviousUserData{nullptr};

}  // namespace

void LogRing::append(const char* line) {
    const std::lock_guard<std::mutex> held(lock);
    lines[added % kLines] = line ? line : "";
    ++added;
}

std::string LogRing::text() const {
    const std::lock_guard<std::mutex> held(lock);
    std::string out;
    const uint64_t kept = added < kLines ? added : kLines;
    for (uint64_t n = added - kept; n < added; ++n) {
        out += lines[n % kLines];
        out += '\n';
    }
    return out;
}

uint64_t LogRing::count() const {
    const std::lock_guard<std::mutex> held(lock);
    return added;
}

bool LogRing::tryVisitLines(void (*visit)(void* context, const std::string& line), void* context) const {
    if (!lock.try_lock()) return false;
    const uint64_t kept = added < kLines ? added : kLines;
    for (uint64_t n = added - kept; n < added; ++n) visit(context, lines[n % kLines]);
    lock.unlock();
    return true;
}

LogRing& processLogRing() { return gRing; }

void appendLogLine(void* userData, int category, SDL_LogPriority priority, const char* message) {
    gRing.append(message);
    // Outside the ring's lock: the previous output may itself be slow or log.
    const SDL_LogOutputFunction previous = gPreviousOutput.load();
    if (previous) previous(gPreviousUserData.load(), category, priority, message);
}

std::string recentLogText() { return gRing.text(); }

void hookLogOutput() {
    SDL_LogOutputFunction current = nullptr;
    void*                 currentUserData = nullptr;
    SDL_GetLogOutputFunction(&current, &currentUserData);
    if (current == &appendLogLine) return;  // hooked already: keep the first previous output
    gPreviousUserData.store(currentUserData);
    gPreviousOutput.store(current);
    SDL_SetLogOutputFunction(&appendLogLine, nullptr);
}

}  // namespace bkn
