/*
 * Checks crash and hang reports in two ways. Signal reasons, time stamps and the report text are
 * made from fixed input inside the test process and compared with exact strings. Whatever ends or
 * stalls a process runs in a forked child, which installs the handlers, logs numbered lines and
 * then faults, aborts, throws or stops its heartbeat. The parent waits for it and judges it from
 * outside: by its exit code or signal, the .txt files in the report folder and, for fatal ends,
 * the captured standard error. Children tell of their own failures by exit code, since a failed
 * expectation in a child would not reach the parent.
 */
#include "game/crash_report.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include <SDL3/SDL_log.h>
#include <gtest/gtest.h>

#include "game/heartbeat.h"
#include "game/log_ring.h"
#include "test_support.h"

namespace bkn {

// Outside the unnamed namespace, so the report's stack can name them.
__attribute__((noinline, no_sanitize("undefined"))) void crashTestWriteToAddressZero() {
    // The pointer itself is volatile, so the compiler cannot see that it is null and put a trap
    // instruction in place of the store, which would end in another signal than SIGSEGV.
    volatile int* volatile target = nullptr;
    *target = 1;
}

// Kept out of line so that it has a frame of its own for the report to name, and kept from the
// undefined behaviour sanitizer, which would otherwise step in before the processor faults.
__attribute__((noinline, no_sanitize("undefined"))) void crashTestDivideByZero() {
    // Volatile hides the zero from the compiler, so the division is really carried out at run
    // time; the volatile result keeps it from being dropped as unused.
    volatile int zero = 0;
    volatile int result = 7 / zero;
    (void)result;
}

// The text "boom" must come back at the end of the report's first line, which shows that the
// terminate handler got hold of the exception.
__attribute__((noinline)) void crashTestThrow() { throw std::runtime_error("boom"); }

// The test framework catches what a test throws: a throw out of a noexcept
// function goes to the terminate handler instead.
void crashTestThrowPastNoexcept() noexcept { crashTestThrow(); }

// Waits, without a heartbeat, until the watchdog has written its whole report
// (it ends with the last of the 250 log lines); the cap only keeps a broken
// build from waiting for ever.
__attribute__((noinline)) void hangUntilAReportIsIn(const std::string& folder) {
    // The newline is part of the match, so a last line that is only half written does not count.
    // The number must stay equal to the last one installForTest logs, or the wait runs to its cap.
    const std::string last = "  line 250\n";
    // 1200 rounds of 50 ms make a cap of about 60 s. Reaching it is not signalled here; the parent
    // notices the lack of a complete report.
    for (int wait = 0; wait < 1200; ++wait) {
        // With an error code, a folder that does not exist yet gives an empty loop instead of an
        // exception, so polling may start before the first report.
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
            if (entry.path().extension() != ".txt") continue;
            std::ifstream      in(entry.path(), std::ios::binary);
            std::ostringstream text;
            text << in.rdbuf();
            const std::string t = text.str();
            // The length is tested first because the subtraction is unsigned: a text of 5 bytes
            // less the 11 of the last line would wrap round, and compare would throw.
            if (t.size() >= last.size() && t.compare(t.size() - last.size(), last.size(), last) == 0) return;
        }
        // The main thread spends its wait inside this function, which is what lets the hang test
        // look for the function's name in the reported stack.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

namespace {

// A file that cannot be opened reads as an empty string, so it is the callers' comparisons that
// notice a missing one.
std::string readFile(const std::filesystem::path& path) {
    std::ifstream      in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Both ends are included: (51, 250) gives 200 lines. The leading newline makes the blank line that
// parts this section from the call stack.
std::string numberedLogSection(int first, int last) {
    std::string text = "\nThe last log lines:\n";
    for (int n = first; n <= last; ++n) text += "  line " + std::to_string(n) + "\n";
    return text;
}

// The .txt reports in folder.
std::vector<std::filesystem::path> reportsIn(const std::string& folder) {
    // A missing folder gives an empty list, which the test that polls for its first report relies
    // on. The order is whatever the directory yields, so callers expecting several reports must
    // sort.
    std::vector<std::filesystem::path> found;
    std::error_code                    ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.path().extension() == ".txt") found.push_back(entry.path());
    return found;
}

// "Test-" followed by the date and time as eight and six digits, then ".txt".
bool isReportName(const std::string& name) {
    // Each 'd' stands for one digit and every other character for itself, which works because
    // neither "Test-" nor ".txt" holds a 'd'. "Test-20261213-223307.txt" fits; the same name with
    // a suffix before the extension fails on its length.
    const std::string shape = "Test-dddddddd-dddddd.txt";
    if (name.size() != shape.size()) return false;
    for (size_t i = 0; i < name.size(); ++i) {
        const bool digit = name[i] >= '0' && name[i] <= '9';
        if (shape[i] == 'd' ? !digit : name[i] != shape[i]) return false;
    }
    return true;
}

// The defaults describe a child that could not be waited for. An exit code of -1 cannot come from
// a real exit, whose status lies between 0 and 255.
struct ChildEnd {
    bool exited = false;
    int  exitCode = -1;
    int  signal = 0;
};

// Starts body in a child process with its standard error in stderrPath and no core file.
pid_t startChild(void (*body)(const std::string& folder), const std::string& folder,
                 const std::string& stderrPath) {
    const pid_t child = fork();
    if (child == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        const rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        const int err = open(stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // From here on all that the child writes to descriptor 2 lands in the file, where the
        // parent can compare it with the report.
        dup2(err, STDERR_FILENO);
        body(folder);
        // A body that returns must not fall back into the test framework's copy in the child,
        // which would go on to run the remaining tests. _exit also skips the exit handlers and the
        // stdio buffers copied from the parent.
        _exit(0);
    }
    return child;
}

// Runs body in a child process with its standard error in stderrPath and waits
// for its end. A child left running dies with the test program (ctest's timeout
// is the guard against one that never ends).
ChildEnd runInChild(void (*body)(const std::string& folder), const std::string& folder,
                    const std::string& stderrPath) {
    const pid_t child = startChild(body, folder, stderrPath);
    int      status = 0;
    ChildEnd end;
    if (waitpid(child, &status, 0) != child) return end;
    end.exited = WIFEXITED(status);
    // The status macros are valid only for the matching kind of end, so each is guarded. A child
    // that calls _exit(7) gives exited, 7 and signal 0; one killed by SIGSEGV gives not exited, -1
    // and SIGSEGV.
    end.exitCode = end.exited ? WEXITSTATUS(status) : -1;
    end.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return end;
}

// Common start of the children that crash or hang. The limit of one second keeps the hang tests
// short, and it is the "1 s" in their expected first line. Exit code 90 marks a failed
// installation and is not used as an expected result by any test here.
void installForTest(const std::string& folder, bool interactive) {
    std::string error;
    if (!installCrashHandlers({.appName = "Test", .reportFolder = folder, .interactive = interactive,
                               .hangLimitSeconds = 1},
                              error))
        _exit(90);
    // 50 more lines than a report shows, so the tests also see that the oldest are the ones left
    // out.
    for (int n = 1; n <= 250; ++n) SDL_Log("line %d", n);
}

TEST(CrashReport, ReasonTextNamesTheFaultAndTheSignal) {
    struct Case {
        CrashSignal crash;
        const char* expected;
    };
    // An address is named only with a code that comes from a real fault: SI_TKILL means the signal
    // was sent by a thread, so the 0x1234 beside it must not appear. A floating-point division
    // falls to the general "exception", and a signal without a known name is given by its number.
    const Case cases[] = {
        {{.signal = SIGSEGV, .code = SEGV_MAPERR, .address = 0, .writing = true}, "access violation writing 0x0 (SIGSEGV)"},
        {{.signal = SIGSEGV, .code = SEGV_ACCERR, .address = 0x7ffe12a0, .writing = false},
         "access violation reading 0x7ffe12a0 (SIGSEGV)"},
        {{.signal = SIGSEGV, .code = SI_TKILL, .address = 0x1234, .writing = true}, "access violation (SIGSEGV)"},
        {{.signal = SIGSEGV, .code = SI_USER}, "access violation (SIGSEGV)"},
        {{.signal = SIGFPE, .code = FPE_INTDIV}, "integer divide by zero (SIGFPE)"},
        {{.signal = SIGFPE, .code = FPE_FLTDIV}, "exception (SIGFPE)"},
        {{.signal = SIGILL, .code = ILL_ILLOPN}, "illegal instruction (SIGILL)"},
        {{.signal = SIGBUS, .code = BUS_ADRERR, .address = 0x10, .writing = true}, "in-page error (SIGBUS)"},
        {{.signal = 40, .code = SI_USER}, "exception (signal 40)"},
    };
    for (const Case& c : cases) {
        char message[kCrashMessageSize];
        describeCrashSignal(c.crash, message);
        EXPECT_EQ(std::string(message), c.expected);
    }
}

TEST(CrashReport, TimeStampOfReportNames) {
    struct Case {
        int64_t     localSeconds;
        const char* expected;
    };
    // The cases sit on calendar edges: the epoch, the last second of 1999, and 29 February 2000, a
    // leap day because 2000 is divisible by 400. The year 2100 has none, so noon on the 60th day
    // must read 1 March; a plain every-fourth-year rule would give 21000229.
    const Case cases[] = {
        {0, "19700101-000000"},          {951782400, "20000229-000000"}, {946684799, "19991231-235959"},
        {1797201187, "20261213-223307"}, {4107585600, "21000301-120000"},
    };
    for (const Case& c : cases) {
        // Eight digits, a dash and six digits are 15 characters, which leaves one for the
        // terminating zero.
        char stamp[16];
        formatCrashTimeStamp(c.localSeconds, stamp);
        EXPECT_EQ(std::string(stamp), c.expected) << c.localSeconds;
    }
}

TEST(CrashReport, TextFromAFixedInput) {
    const test::TempDir dir;
    const std::string   path = dir.str() + "/report.txt";
    // A ring made for this test keeps lines logged elsewhere in the process out of the exact
    // comparison.
    LogRing             ring;
    ring.append("Map editor: opened Kessel");
    ring.append("second line");
    // Addresses outside every module are printed bare by the C library.
    std::vector<void*> frames;
    // Eleven frames take the index to two digits, so the expected text also fixes its right
    // alignment: "   9" is followed by "  10".
    for (uintptr_t n = 0; n < 11; ++n) frames.push_back(reinterpret_cast<void*>(0x1000 + n));
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    writeCrashReportText(fd, {.appName = "QuillmoorEditor",
                              .kind = "crashed",
                              .message = "access violation writing 0x0 (SIGSEGV)",
                              .frames = frames.data(),
                              .frameCount = int(frames.size()),
                              .logRing = &ring});
    close(fd);
    EXPECT_EQ(readFile(path),
              "QuillmoorEditor crashed: access violation writing 0x0 (SIGSEGV)\n"
              "\n"
              "Call stack (innermost first):\n"
              "   0  [0x1000]\n   1  [0x1001]\n   2  [0x1002]\n   3  [0x1003]\n   4  [0x1004]\n   5  [0x1005]\n"
              "   6  [0x1006]\n   7  [0x1007]\n   8  [0x1008]\n   9  [0x1009]\n  10  [0x100a]\n"
              "\n"
              "The last log lines:\n"
              "  Map editor: opened Kessel\n"
              "  second line\n");
}

// Runs each fatal end in its own child, then checks the way it ended, the single report file and
// the copy of it on standard error.
TEST(CrashReport, AFatalEndLeavesOneReportWithItsReasonStackAndLogLines) {
    struct Case {
        const char* name;
        void (*body)(const std::string& folder);
        int         signal;    // the signal that ends the child, or 0
        int         exitCode;  // when no signal ends it
        const char* firstLine;
        const char* innermostFrame;  // a name frame 0 holds, or nullptr
    };
    // Faults must still kill the child with their own signal after the report, while abort and
    // terminate end it with code 3. The raised SIGSEGV names no innermost frame, as raise itself
    // runs in the C library, and its reason has no address because no memory access failed.
    const Case cases[] = {
        {"raised SIGSEGV",
         [](const std::string& folder) {
             installForTest(folder, false);
             raise(SIGSEGV);
         },
         SIGSEGV, -1, "Test crashed: access violation (SIGSEGV)", nullptr},
        {"write to address 0",
         [](const std::string& folder) {
             installForTest(folder, false);
             crashTestWriteToAddressZero();
         },
         SIGSEGV, -1, "Test crashed: access violation writing 0x0 (SIGSEGV)", "crashTestWriteToAddressZero"},
        {"integer division by zero",
         [](const std::string& folder) {
             installForTest(folder, false);
             crashTestDivideByZero();
         },
         SIGFPE, -1, "Test crashed: integer divide by zero (SIGFPE)", "crashTestDivideByZero"},
        {"abort",
         [](const std::string& folder) {
             installForTest(folder, false);
             std::abort();
         },
         0, 3, "Test crashed: abort()", "reportFatal"},
        {"uncaught exception",
         [](const std::string& folder) {
             installForTest(folder, false);
             crashTestThrowPastNoexcept();
         },
         0, 3, "Test crashed: std::terminate (an uncaught C++ exception): boom", "reportFatal"},
    };
    for (const Case& c : cases) {
        // A fresh folder for each case, so that the count of one report is not upset by the case
        // before.
        const test::TempDir dir;
        const std::string   folder = dir.str() + "/crashes";
        // The standard error file also ends in .txt, so it lies beside the report folder and not
        // in it, where reportsIn would count it as a report.
        const ChildEnd      end = runInChild(c.body, folder, dir.str() + "/stderr.txt");
        EXPECT_EQ(end.signal, c.signal) << c.name;
        // A child killed by a signal has no exit code, so the -1 in those rows is not compared.
        if (c.signal == 0) {
            EXPECT_EQ(end.exitCode, c.exitCode) << c.name;
        }

        const std::vector<std::filesystem::path> reports = reportsIn(folder);
        ASSERT_EQ(reports.size(), 1u) << c.name;
        EXPECT_TRUE(isReportName(reports[0].filename().string())) << reports[0];
        const std::string text = readFile(reports[0]);
        EXPECT_EQ(text.substr(0, text.find('\n')), c.firstLine) << c.name;
        // Ends with the index of frame 0, so finding it proves both the heading and at least one
        // frame. The two newlines demand exactly one blank line after the reason.
        const std::string stack = "\n\nCall stack (innermost first):\n   0  ";
        const size_t      stackAt = text.find(stack);
        ASSERT_NE(stackAt, std::string::npos) << text;
        if (c.innermostFrame) {
            // The search stops at the end of frame 0's line; the expected name further down the
            // stack would not be enough.
            const size_t frameEnd = text.find('\n', stackAt + stack.size());
            EXPECT_NE(text.substr(stackAt, frameEnd - stackAt).find(c.innermostFrame), std::string::npos) << text;
        }
        // A second frame shows that the stack was followed beyond the innermost function.
        EXPECT_NE(text.find("\n   1  "), std::string::npos) << text;
        // The last 200 of the 250 lines logged, oldest first.
        const std::string logs = numberedLogSection(51, 250);
        // Stops the test before the unsigned subtraction below could wrap on a text shorter than
        // the log section.
        ASSERT_GE(text.size(), logs.size());
        EXPECT_EQ(text.substr(text.size() - logs.size()), logs) << c.name;
        // The same text ends what the child wrote to standard error.
        const std::string err = readFile(dir.path() / "stderr.txt");
        // Other output may come before the report on standard error, so only a tail as long as the
        // report is compared.
        ASSERT_GE(err.size(), text.size()) << c.name;
        EXPECT_EQ(err.substr(err.size() - text.size()), text) << c.name;
    }
}

// Runs in a child because the first report uses up the allowance of the whole process, which would
// spoil later tests.
TEST(CrashReport, OnlyTheFirstReportOfARunIsWritten) {
    const test::TempDir dir;
    const std::string   folder = dir.str() + "/crashes";
    const ChildEnd      end = runInChild(
        [](const std::string& folder) {
            installForTest(folder, false);
            // Null with a count of 0 gives a report without frames: the stack heading is then
            // followed at once by the blank line of the log section, as the full comparison below
            // expects.
            const bool first = writeCrashReport("first", nullptr, 0, "crashed");
            const bool second = writeCrashReport("second", nullptr, 0, "stopped responding");
            _exit(first && !second ? 0 : 1);
        },
        folder, dir.str() + "/stderr.txt");
    EXPECT_TRUE(end.exited);
    EXPECT_EQ(end.exitCode, 0);
    const std::vector<std::filesystem::path> reports = reportsIn(folder);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(readFile(reports[0]), "Test crashed: first\n\nCall stack (innermost first):\n" + numberedLogSection(51, 250));
}

// Handlers whose watchdog never fires within a test; the hang report is written by hand.
void installWithoutAWatchdogHang(const std::string& folder) {
    // Each step that fails has its own exit code: 90 for the installation, 91 for a refused first
    // hang report, 92 for a second one accepted. The parent's failed expectation prints it and so
    // tells which step it was.
    std::string error;
    if (!installCrashHandlers({.appName = "Test", .reportFolder = folder, .interactive = false,
                               .hangLimitSeconds = 3600},
                              error))
        _exit(90);
    SDL_Log("line 1");
    if (!writeCrashReport("no frame for 20 s", nullptr, 0, "stopped responding")) _exit(91);
    // A second hang of the run is not reported again.
    if (writeCrashReport("no frame for 20 s", nullptr, 0, "stopped responding")) _exit(92);
}

// A hang and a crash are counted apart: after a hang report one crash report may still follow,
// whether written directly or by a handler.
TEST(CrashReport, AHangReportLeavesRoomForALaterCrashReport) {
    struct Case {
        const char* name;
        void (*body)(const std::string& folder);
        int         signal;    // the signal that ends the child, or 0
        int         exitCode;  // when no signal ends it
        const char* crashLine;
    };
    const Case cases[] = {
        {"a report written",
         [](const std::string& folder) {
             installWithoutAWatchdogHang(folder);
             // This call has to come before the two below, which must be refused only because a
             // crash report exists. Both of those run when all is well, since || goes on to the
             // second as long as the first returns false.
             const bool crash = writeCrashReport("later", nullptr, 0, "crashed");
             // Nothing follows a crash report, a hang least of all.
             const bool after = writeCrashReport("again", nullptr, 0, "crashed") ||
                                writeCrashReport("no frame", nullptr, 0, "stopped responding");
             _exit(crash && !after ? 0 : 1);
         },
         0, 0, "Test crashed: later"},
        {"a fault",
         [](const std::string& folder) {
             // The hang report is already written when the fault comes, so the handler must still
             // write its own and let SIGSEGV end the child.
             installWithoutAWatchdogHang(folder);
             crashTestWriteToAddressZero();
         },
         SIGSEGV, -1, "Test crashed: access violation writing 0x0 (SIGSEGV)"},
        {"an abort",
         [](const std::string& folder) {
             installWithoutAWatchdogHang(folder);
             std::abort();
         },
         0, 3, "Test crashed: abort()"},
    };
    for (const Case& c : cases) {
        const test::TempDir dir;
        const std::string   folder = dir.str() + "/crashes";
        const ChildEnd      end = runInChild(c.body, folder, dir.str() + "/stderr.txt");
        EXPECT_EQ(end.signal, c.signal) << c.name;
        if (c.signal == 0) {
            EXPECT_EQ(end.exitCode, c.exitCode) << c.name;
        }
        // Two files, though both may come within the same second.
        std::vector<std::string> firstLines;
        for (const std::filesystem::path& report : reportsIn(folder)) {
            const std::string text = readFile(report);
            firstLines.push_back(text.substr(0, text.find('\n')));
        }
        // Directory order is not fixed. Sorted, "Test crashed" comes before "Test stopped", which
        // is the order of the expected pair.
        std::sort(firstLines.begin(), firstLines.end());
        EXPECT_EQ(firstLines, (std::vector<std::string>{c.crashLine, "Test stopped responding: no frame for 20 s"}))
            << c.name;
    }
}

// The main thread stands still past the limit, then goes on once the report is
// there: the run ends with its own code, never the watchdog's.
void hangUntilReported(const std::string& folder) {
    // The first heartbeat sets the moment from which the standstill is counted; the second, after
    // the report is in, shows the main thread moving again. Code 7 differs from the 3 of an abort
    // and the 90 of a failed installation, so it can only come from here.
    frameHeartbeat();
    hangUntilAReportIsIn(folder);
    frameHeartbeat();
    _exit(7);
}

TEST(CrashReport, AHangIsReportedAndTheRunGoesOnScriptedOrWithoutADisplay) {
    struct Case {
        const char* name;
        void (*body)(const std::string& folder);
    };
    const Case cases[] = {
        {"scripted run",
         [](const std::string& folder) {
             installForTest(folder, false);
             hangUntilReported(folder);
         }},
        {"interactive run without a display",
         [](const std::string& folder) {
             // Both variables go before the handlers are installed, so neither X11 nor Wayland is
             // on offer to an interactive run. The change stays in the child and does not touch
             // the parent's environment.
             unsetenv("DISPLAY");
             unsetenv("WAYLAND_DISPLAY");
             installForTest(folder, true);
             hangUntilReported(folder);
         }},
    };
    for (const Case& c : cases) {
        const test::TempDir dir;
        const std::string   folder = dir.str() + "/crashes";
        const ChildEnd      end = runInChild(c.body, folder, dir.str() + "/stderr.txt");
        EXPECT_TRUE(end.exited) << c.name;
        EXPECT_EQ(end.exitCode, 7) << c.name;
        const std::vector<std::filesystem::path> reports = reportsIn(folder);
        ASSERT_EQ(reports.size(), 1u) << c.name;
        const std::string text = readFile(reports[0]);
        // The "1 s" is the limit set in installForTest, not the time the main thread really stood
        // still.
        EXPECT_EQ(text.substr(0, text.find('\n')), "Test stopped responding: no frame for 1 s") << c.name;
        // The stack is the waiting main thread's, not the watchdog's.
        const size_t logsAt = text.find("\nThe last log lines:\n");
        // Only the part before the log section is searched, so the name must come from the stack
        // itself.
        EXPECT_NE(text.substr(0, logsAt).find("hangUntilAReportIsIn"), std::string::npos) << text;
    }
}

TEST(CrashReport, AfterAHangAnInteractiveRunGoesOnAndALaterHangGivesNoSecondReport) {
    const test::TempDir dir;
    const std::string   folder = dir.str() + "/crashes";
    const ChildEnd      end = runInChild(
        [](const std::string& folder) {
            // A display no server answers: the box cannot open, and the run goes on.
            setenv("DISPLAY", ":65000", 1);
            installForTest(folder, true);
            frameHeartbeat();
            while (reportsIn(folder).empty()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
            // This frame ends the first hang. Without it the standstill that follows would be the
            // same hang going on, not a second one.
            frameHeartbeat();
            // Three times the limit of one second without a frame.
            std::this_thread::sleep_for(std::chrono::seconds(3));
            // Reaching this line shows that neither the box that could not open nor the second
            // hang ended the run.
            _exit(7);
        },
        folder, dir.str() + "/stderr.txt");
    EXPECT_TRUE(end.exited);
    EXPECT_EQ(end.exitCode, 7);
    const std::vector<std::filesystem::path> reports = reportsIn(folder);
    // Two hangs but one file: the second went past the limit without a report.
    ASSERT_EQ(reports.size(), 1u);
    const std::string text = readFile(reports[0]);
    EXPECT_EQ(text.substr(0, text.find('\n')), "Test stopped responding: no frame for 1 s");
}

}  // namespace
}  // namespace bkn
