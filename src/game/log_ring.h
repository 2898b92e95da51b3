#pragma once
// The log ring: every line that goes through SDL's log is also kept among the
// last 200 in memory, for crash reports and bug reports.

#include <array>
#include <cstdint>
#include <mutex>
#include <string>

#include <SDL3/SDL_log.h>

namespace bkn {

class LogRing {
public:
    static constexpr size_t kLines = 200;

    // Keeps a copy of line (an empty text when null) in slot count mod kLines.
    void        append(const char* line);
    // The kept lines, oldest first, each followed by "\n".
    std::string text() const;
    uint64_t    count() const;
    // Calls visit with each kept line, oldest first, only when the lock is
    // free at once (a crash report must never wait); false when it was not.
    bool        tryVisitLines(void (*visit)(void* context, const std::string& line), void* context) const;

private:
    mutable std::mutex               lock;
    std::array<std::string, kLines>  lines;
    uint64_t                         added = 0;  // lines ever appended
};

// The process's ring.
LogRing&    processLogRing();
// SDL log output function: the line goes into the ring, then to the output
// that was installed before the hook.
void        appendLogLine(void* userData, int category, SDL_LogPriority priority, const char* message);
// The process ring's lines, oldest first, each followed by "\n".
std::string recentLogText();
// Puts appendLogLine in front of SDL's current log output; a second call keeps
// the first one's previous output, so the hook never calls itself.
void        hookLogOutput();

}  // namespace bkn
