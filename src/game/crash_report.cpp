// Index
// [SECTION] Fixed text
// [SECTION] Process state
// [SECTION] Reason and time stamp
// [SECTION] Report text
// [SECTION] Writing a report
// [SECTION] Signal and terminate handlers
// [SECTION] Watchdog thread
// [SECTION] Installation
//
// Everything a handler reaches runs without allocating and writes through
// plain file descriptors: a crash may come from inside malloc or stdio.

#include "game/crash_report.h"

#include <execinfo.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <thread>

#include <SDL3/SDL_messagebox.h>

#include "frontend/pref_paths.h"
#include "game/log_ring.h"
#include "game/watchdog.h"

namespace bkn {

namespace {

//-----------------------------------------------------------------------------
// [SECTION] Fixed text
//-----------------------------------------------------------------------------

// Text in a fixed buffer, cut at its size.
template <size_t N>
struct FixedText {
    char   text[N] = {};
    size_t length = 0;

    void append(const char* s) {
        while (s && *s && length + 1 < N) text[length++] = *s++;
        text[length] = '\0';
    }
    // At least width digits, padded in front with pad.
    void appendDecimal(uint64_t value, int width = 0, const char* pad = " ") {
        char digits[24];
        int  count = 0;
        do {
            digits[count++] = char('0' + value % 10);
            value /= 10;
        } while (value != 0);
        for (int filled = count; filled < width; ++filled) append(pad);
        while (count > 0) {
            const char one[2] = {digits[--count], '\0'};
            append(one);
        }
    }
    void appendHex(uint64_t value) {
        char digits[20];
        int  count = 0;
        do {
            digits[count++] = "0123456789abcdef"[value & 15u];
            value >>= 4;
        } while (value != 0);
        while (count > 0) {
            const char one[2] = {digits[--count], '\0'};
            append(one);
        }
    }
};

void writeAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t done = ::write(fd, data, size);
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) return;
        data += done;
        size -= size_t(done);
    }
}

void writeText(int fd, const char* text) { writeAll(fd, text, std::strlen(text)); }

//-----------------------------------------------------------------------------
// [SECTION] Process state
//-----------------------------------------------------------------------------

// Paths are kept in fixed buffers: a handler cannot build strings.
constexpr size_t kPathSize = 1024;

struct CrashState {
    char                 appName[64] = "app";
    char                 folder[kPathSize] = ".";
    std::atomic<bool>    interactive{true};
    std::atomic<int64_t> hangLimitSeconds{20};
    // Local time minus UTC, read once: the handlers cannot ask the time zone.
    int64_t              utcOffsetSeconds = 0;
    pthread_t            mainThread{};
    bool                 installed = false;
    // A run writes one hang report and one crash report at most: a hang that
    // passed must not hide the crash that may follow it.
    std::atomic<bool>    hangWritten{false};
    std::atomic<bool>    crashWritten{false};
};

CrashState gState;

// The hang report asks the main thread for its own stack with this signal.
const int kStackRequestSignal = SIGUSR2;
void*             gHangFrames[kCrashMaxFrames + 8];
std::atomic<int>  gHangFrameCount{0};
std::atomic<bool> gHangFramesReady{false};

// Room for the handlers when the main thread's own stack has overflowed;
// the stack lookup of a report needs a few pages.
alignas(16) char gAltStack[128 * 1024];

void copyInto(char* out, size_t size, const std::string& text) {
    const size_t length = text.size() < size - 1 ? text.size() : size - 1;
    std::memcpy(out, text.data(), length);
    out[length] = '\0';
}

bool messageBoxWanted() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const bool  display = (x11 && *x11) || (wayland && *wayland);
    return gState.interactive.load() && display;
}

const char* signalName(int signal) {
    switch (signal) {
        case SIGSEGV: return "SIGSEGV";
        case SIGBUS:  return "SIGBUS";
        case SIGILL:  return "SIGILL";
        case SIGFPE:  return "SIGFPE";
        case SIGABRT: return "SIGABRT";
        default:      return nullptr;
    }
}

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Reason and time stamp
//-----------------------------------------------------------------------------

void describeCrashSignal(const CrashSignal& crash, char (&message)[kCrashMessageSize]) {
    const char* reason = "exception";
    if (crash.signal == SIGSEGV) reason = "access violation";
    if (crash.signal == SIGBUS) reason = "in-page error";
    if (crash.signal == SIGILL) reason = "illegal instruction";
    if (crash.signal == SIGFPE && crash.code == FPE_INTDIV) reason = "integer divide by zero";

    FixedText<kCrashMessageSize> text;
    text.append(reason);
    // Only a fault the kernel raised carries an address.
    if (crash.signal == SIGSEGV && crash.code > 0) {
        text.append(crash.writing ? " writing 0x" : " reading 0x");
        text.appendHex(crash.address);
    }
    text.append(" (");
    if (const char* name = signalName(crash.signal)) {
        text.append(name);
    } else {
        text.append("signal ");
        text.appendDecimal(uint64_t(crash.signal < 0 ? 0 : crash.signal));
    }
    text.append(")");
    std::memcpy(message, text.text, text.length + 1);
}

void formatCrashTimeStamp(int64_t localSeconds, char (&stamp)[16]) {
    // Civil date from days since 1970 (proleptic Gregorian, eras of 400 years).
    int64_t       days = localSeconds / 86400;
    int64_t       secondOfDay = localSeconds % 86400;
    if (secondOfDay < 0) {
        secondOfDay += 86400;
        --days;
    }
    const int64_t shifted = days + 719468;
    const int64_t era = (shifted >= 0 ? shifted : shifted - 146096) / 146097;
    const int64_t dayOfEra = shifted - era * 146097;
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t monthIndex = (5 * dayOfYear + 2) / 153;  // March is 0
    const int64_t day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
    const int64_t month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
    const int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);

    FixedText<16> text;
    text.appendDecimal(uint64_t(year < 0 ? 0 : year), 4, "0");
    text.appendDecimal(uint64_t(month), 2, "0");
    text.appendDecimal(uint64_t(day), 2, "0");
    text.append("-");
    text.appendDecimal(uint64_t(secondOfDay / 3600), 2, "0");
    text.appendDecimal(uint64_t(secondOfDay / 60 % 60), 2, "0");
    text.appendDecimal(uint64_t(secondOfDay % 60), 2, "0");
    std::memcpy(stamp, text.text, text.length + 1);
}

//-----------------------------------------------------------------------------
// [SECTION] Report text
//-----------------------------------------------------------------------------

void writeCrashReportText(int fd, const CrashReportInput& input) {
    writeText(fd, input.appName);
    writeText(fd, " ");
    writeText(fd, input.kind);
    writeText(fd, ": ");
    writeText(fd, input.message);
    writeText(fd, "\n\nCall stack (innermost first):\n");
    for (int i = 0; i < input.frameCount && i < kCrashMaxFrames; ++i) {
        FixedText<16> number;
        number.append("  ");
        number.appendDecimal(uint64_t(i), 2);
        number.append("  ");
        writeAll(fd, number.text, number.length);
        // Module, symbol and offset as the C library resolves them, ending the line.
        backtrace_symbols_fd(&input.frames[i], 1, fd);
    }
    writeText(fd, "\nThe last log lines:\n");
    if (input.logRing) {
        // When another thread holds the ring (maybe the one that crashed), its
        // lines may be half written: they are left out.
        input.logRing->tryVisitLines(
            [](void* context, const std::string& line) {
                const int out = *static_cast<const int*>(context);
                writeAll(out, "  ", 2);
                writeAll(out, line.data(), line.size());
                writeAll(out, "\n", 1);
            },
            &fd);
    }
}

//-----------------------------------------------------------------------------
// [SECTION] Writing a report
//-----------------------------------------------------------------------------

namespace {

constexpr const char* kHangKind = "stopped responding";

// Whether a report of this kind may still be written; claims it when so. A
// crash report closes the run to any other; a hang report only to more hangs.
bool claimReport(const char* kind) {
    if (std::strcmp(kind, kHangKind) == 0) return !gState.crashWritten.load() && !gState.hangWritten.exchange(true);
    return !gState.crashWritten.exchange(true);
}

// A new report file; a second report in the same second gets "-2" and so on,
// never the first one's file.
int openNewReport(const FixedText<kPathSize + 96>& base, FixedText<kPathSize + 96>& path) {
    for (uint64_t copy = 1; copy <= 9; ++copy) {
        path = base;
        if (copy > 1) {
            path.append("-");
            path.appendDecimal(copy);
        }
        path.append(".txt");
        const int fd = ::open(path.text, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// The first call of a run for its kind writes; true when this one did.
bool writeReportOnce(const char* message, void* const* frames, int frameCount, const char* kind) {
    if (!claimReport(kind)) return false;

    char stamp[16];
    formatCrashTimeStamp(int64_t(::time(nullptr)) + gState.utcOffsetSeconds, stamp);
    FixedText<kPathSize + 96> base;
    base.append(gState.folder);
    base.append("/");
    base.append(gState.appName);
    base.append("-");
    base.append(stamp);
    FixedText<kPathSize + 96> path;

    const CrashReportInput input{
        .appName = gState.appName,
        .kind = kind,
        .message = message,
        .frames = frames,
        .frameCount = frameCount,
        .logRing = &processLogRing(),
    };
    ::mkdir(gState.folder, 0755);  // an existing folder is fine; other failures show at the open
    const int fd = openNewReport(base, path);
    if (fd >= 0) {
        writeCrashReportText(fd, input);
        ::close(fd);
    }
    writeCrashReportText(STDERR_FILENO, input);

    if (messageBoxWanted()) {
        FixedText<128> title;
        title.append(gState.appName);
        title.append(" ");
        title.append(kind);
        FixedText<kPathSize + 512> text;
        text.append(gState.appName);
        text.append(" ");
        text.append(kind);
        text.append(" (");
        text.append(message);
        text.append(").\n\nWhat happened was saved to:\n");
        text.append(path.text);
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.text, text.text, nullptr);
    }
    return true;
}

}  // namespace

bool writeCrashReport(const char* message, void* const* frames, int frameCount, const char* kind) {
    return writeReportOnce(message, frames, frameCount, kind);
}

//-----------------------------------------------------------------------------
// [SECTION] Signal and terminate handlers
//-----------------------------------------------------------------------------

namespace {

// The stack from a handler, starting at the interrupted instruction: the
// handler's own frames and the signal trampoline are left out when the
// interrupted address is found among the frames.
int captureInterruptedStack(const void* context, void** frames, int capacity, int* start) {
    const int count = ::backtrace(frames, capacity);
    *start = 0;
#if defined(__x86_64__)
    const auto* machine = static_cast<const ucontext_t*>(context);
    const void* pc = reinterpret_cast<const void*>(machine->uc_mcontext.gregs[REG_RIP]);
    for (int i = 0; i < count; ++i) {
        if (frames[i] == pc) {
            *start = i;
            break;
        }
    }
#endif
    const int left = count - *start;
    return left < kCrashMaxFrames ? left : kCrashMaxFrames;
}

void onCrashSignal(int signal, siginfo_t* info, void* context) {
    CrashSignal crash{.signal = signal, .code = info->si_code};
    if (info->si_code > 0) crash.address = reinterpret_cast<uintptr_t>(info->si_addr);
#if defined(__x86_64__)
    // Bit 1 of the page-fault error code marks a write.
    crash.writing = (static_cast<const ucontext_t*>(context)->uc_mcontext.gregs[REG_ERR] & 2) != 0;
#endif
    char message[kCrashMessageSize];
    describeCrashSignal(crash, message);

    void*     frames[kCrashMaxFrames + 8];
    int       start = 0;
    const int count = captureInterruptedStack(context, frames, kCrashMaxFrames + 8, &start);
    writeReportOnce(message, frames + start, count, "crashed");

    // Ends the process through the signal's own action: a fault faults again
    // on return, a sent signal is delivered once the handler returns.
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

void onAbortSignal(int) {
    reportFatal("abort()");
    ::_exit(3);
}

void onTerminate() {
    FixedText<kCrashMessageSize> message;
    message.append("std::terminate (an uncaught C++ exception)");
    // The one place that catches: naming the exception needs it rethrown.
    if (const std::exception_ptr thrown = std::current_exception()) {
        try {
            std::rethrow_exception(thrown);
        } catch (const std::exception& e) {
            message.append(": ");
            message.append(e.what());
        } catch (...) {
        }
    }
    reportFatal(message.text);
    ::_exit(3);
}

void onStackRequest(int, siginfo_t*, void* context) {
    int       start = 0;
    void*     frames[kCrashMaxFrames + 8];
    const int count = captureInterruptedStack(context, frames, kCrashMaxFrames + 8, &start);
    for (int i = 0; i < count; ++i) gHangFrames[i] = frames[start + i];
    gHangFrameCount.store(count);
    gHangFramesReady.store(true);
}

}  // namespace

__attribute__((noinline)) void reportFatal(const char* message) {
    void*     frames[kCrashMaxFrames + 8];
    const int count = ::backtrace(frames, kCrashMaxFrames + 8);
    // The stack starts in this function: frames a sanitizer's wrapper of
    // backtrace adds in front are left out.
    const void* caller = __builtin_return_address(0);
    int         start = 0;
    for (int i = 1; i < count; ++i) {
        if (frames[i] == caller) {
            start = i - 1;
            break;
        }
    }
    const int left = count - start;
    writeReportOnce(message, frames + start, left < kCrashMaxFrames ? left : kCrashMaxFrames, "crashed");
}

//-----------------------------------------------------------------------------
// [SECTION] Watchdog thread
//-----------------------------------------------------------------------------

namespace {

void* watchdogThread(void*) {
    const int64_t limit = gState.hangLimitSeconds.load();
    if (!waitForHang(realWatchdogClock(), limit)) return nullptr;

    // The main thread answers with its stack from a handler; a thread that does
    // not answer within two seconds gives no report.
    gHangFramesReady.store(false);
    if (::pthread_kill(gState.mainThread, kStackRequestSignal) != 0) return nullptr;
    for (int wait = 0; wait < 200 && !gHangFramesReady.load(); ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!gHangFramesReady.load()) return nullptr;

    FixedText<kCrashMessageSize> message;
    message.append("no frame for ");
    message.appendDecimal(uint64_t(limit < 0 ? 0 : limit));
    message.append(" s");
    // The main thread goes on: a slow step is not a dead one, and a run that
    // really hangs is ended by whoever started it.
    writeReportOnce(message.text, gHangFrames, gHangFrameCount.load(), kHangKind);
    return nullptr;  // at most one hang report per run
}

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Installation
//-----------------------------------------------------------------------------

void attachParentConsole() {
    // A process started from a terminal or a script inherits its standard
    // output and error already.
}

void setCrashReportsInteractive(bool interactive) { gState.interactive.store(interactive); }

bool installCrashHandlers(const CrashHandlerSettings& settings, std::string& error) {
    copyInto(gState.appName, sizeof gState.appName, settings.appName);
    std::string folder = settings.reportFolder;
    if (folder.empty()) folder = prefFolder().empty() ? "." : crashesFolderPath();
    copyInto(gState.folder, sizeof gState.folder, folder);
    gState.interactive.store(settings.interactive);
    gState.hangLimitSeconds.store(settings.hangLimitSeconds);
    const time_t now = ::time(nullptr);
    tm           local{};
    if (::localtime_r(&now, &local)) gState.utcOffsetSeconds = local.tm_gmtoff;

    hookLogOutput();
    if (gState.installed) return true;

    // The first backtrace loads the unwinder; done here, not in a handler.
    void* warm[2];
    ::backtrace(warm, 2);
    stack_t alternate{};
    alternate.ss_sp = gAltStack;
    alternate.ss_size = sizeof gAltStack;
    ::sigaltstack(&alternate, nullptr);
    struct sigaction fatal{};
    fatal.sa_sigaction = onCrashSignal;
    fatal.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&fatal.sa_mask);
    for (const int signal : {SIGSEGV, SIGBUS, SIGILL, SIGFPE}) ::sigaction(signal, &fatal, nullptr);

    gState.mainThread = ::pthread_self();
    struct sigaction request{};
    request.sa_sigaction = onStackRequest;
    request.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&request.sa_mask);
    ::sigaction(kStackRequestSignal, &request, nullptr);

    pthread_t watchdog{};
    if (const int failed = ::pthread_create(&watchdog, nullptr, watchdogThread, nullptr)) {
        error = std::string("Crash handling: the watchdog thread could not start (") + std::strerror(failed) + ")";
        return false;
    }
    ::pthread_detach(watchdog);

    struct sigaction abortAction{};
    abortAction.sa_handler = onAbortSignal;
    abortAction.sa_flags = SA_ONSTACK;
    sigemptyset(&abortAction.sa_mask);
    ::sigaction(SIGABRT, &abortAction, nullptr);

    std::set_terminate(onTerminate);
    gState.installed = true;
    return true;
}

}  // namespace bkn
