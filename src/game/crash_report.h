#pragma once
// Crash and hang reports: on a fatal signal, an abort, an uncaught exception or
// 20 s without a frame, a text file with the reason, the call stack and the
// last log lines goes into the "crashes" folder and onto standard error; an
// interactive run also shows a message box saying where the file is.

#include <cstddef>
#include <cstdint>
#include <string>

namespace bkn {

class LogRing;

inline constexpr size_t kCrashMessageSize = 160;  // reason text, with its terminating zero
inline constexpr int    kCrashMaxFrames   = 64;

struct CrashHandlerSettings {
    std::string appName = "app";        // first word of reports, file names and the box
    std::string reportFolder;           // empty: "crashes" in the preference folder, else "."
    bool        interactive = true;     // false for scripted runs: no message box
    int64_t     hangLimitSeconds = 20;  // seconds without a heartbeat that count as a hang
};

// What the handler knows of a fatal signal.
struct CrashSignal {
    int       signal = 0;
    int       code = 0;          // siginfo's si_code; <= 0 when another process or raise() sent it
    uintptr_t address = 0;       // the faulting address
    bool      writing = false;   // the fault was a write
};

// What one report shows.
struct CrashReportInput {
    const char*    appName = "app";
    const char*    kind = "crashed";  // or "stopped responding"
    const char*    message = "";
    void* const*   frames = nullptr;  // innermost first
    int            frameCount = 0;
    const LogRing* logRing = nullptr;
};

// Nothing to do here: a process started from a terminal shares its output.
void attachParentConsole();
// Stores the settings, hooks the log into the ring, installs the fatal-signal
// handlers and starts the watchdog thread, then the abort and terminate
// handlers. A second call changes the name, folder and interactive switch only.
// False when the watchdog thread could not start.
bool installCrashHandlers(const CrashHandlerSettings& settings, std::string& error);
// The options are parsed after the handlers are installed: a scripted run
// turns the message boxes off here.
void setCrashReportsInteractive(bool interactive);
// Writes a "crashed" report with the calling thread's stack.
void reportFatal(const char* message);
// Writes a report: the text file, the text on standard error, and in an
// interactive run with a display the message box. A run writes one crash report
// and, before it, one hang report; later calls do nothing (true for a call that
// wrote). A report never takes the file of an earlier one.
bool writeCrashReport(const char* message, void* const* frames, int frameCount, const char* kind);

// The reason text of a fatal signal, e.g. "access violation writing 0x0 (SIGSEGV)".
void describeCrashSignal(const CrashSignal& crash, char (&message)[kCrashMessageSize]);
// The report's text, written to fd without allocating (safe in a signal handler).
void writeCrashReportText(int fd, const CrashReportInput& input);
// The time stamp of report names, "%04d%02d%02d-%02d%02d%02d", from seconds since
// 1970 already moved into local time.
void formatCrashTimeStamp(int64_t localSeconds, char (&stamp)[16]);

}  // namespace bkn
