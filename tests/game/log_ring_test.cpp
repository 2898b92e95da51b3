#include "game/log_ring.h"

#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

namespace bkn {
namespace {

std::string numberedLines(int first, int last) {
    std::string text;
    for (int n = first; n <= last; ++n) text += "line " + std::to_string(n) + "\n";
    return text;
}

TEST(LogRing, KeepsTheLast200LinesOldestFirst) {
    struct Case {
        int added;
        int firstKept;
    };
    const Case cases[] = {{0, 1}, {1, 1}, {199, 1}, {200, 1}, {201, 2}, {250, 51}, {450, 251}, {401, 202}};
    for (const Case& c : cases) {
        LogRing ring;
        for (int n = 1; n <= c.added; ++n) ring.append(("line " + std::to_string(n)).c_str());
        const std::string expected = numberedLines(c.firstKept, c.added);
        EXPECT_EQ(ring.text(), expected) << c.added;
        EXPECT_EQ(ring.count(), uint64_t(c.added));
        std::string visited;
        EXPECT_TRUE(ring.tryVisitLines(
            [](void* context, const std::string& line) { *static_cast<std::string*>(context) += line + "\n"; },
            &visited));
        EXPECT_EQ(visited, expected) << c.added;
    }
}

TEST(LogRing, AMissingMessageIsKeptAsAnEmptyLine) {
    LogRing ring;
    ring.append("before");
    ring.append(nullptr);
    ring.append("after");
    EXPECT_EQ(ring.text(), "before\n\nafter\n");
}

TEST(LogRing, TheProcessRingGivesTheLast200LinesOfTheHook) {
    for (int n = 1; n <= 250; ++n)
        appendLogLine(nullptr, SDL_LOG_CATEGORY_APPLICATION, SDL_LOG_PRIORITY_INFO, ("line " + std::to_string(n)).c_str());
    EXPECT_EQ(recentLogText(), numberedLines(51, 250));
}

// SDL's log output is process-wide: the hook is tried in a child process.
int gPassedOn = 0;
int gOwnData = 0;
void countingOutput(void* userData, int, SDL_LogPriority, const char* message) {
    if (userData == &gOwnData && std::string(message) == "hello") ++gPassedOn;
}

TEST(LogRing, HookingTwiceStillPassesEachLineOnOnce) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        SDL_SetLogOutputFunction(countingOutput, &gOwnData);
        hookLogOutput();
        hookLogOutput();
        const uint64_t before = processLogRing().count();
        SDL_Log("hello");
        const std::string text = recentLogText();
        const bool kept = processLogRing().count() == before + 1 && text.size() >= 6 &&
                          text.compare(text.size() - 6, 6, "hello\n") == 0;
        _exit(gPassedOn == 1 && kept ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace bkn
