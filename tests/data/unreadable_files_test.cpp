#include "data/folders.h"
#include "data/rules.h"
#include "base/file_read.h"
#include "data/startup_load.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace bkn {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// Entries that exist but are no regular file, or that fail when read. The
// tests run as root, so a file mode could not make anything unreadable.
enum class Kind { Folder, LinkLoop, Fifo, NullDevice, ZeroDevice, ReadError };

struct KindCase {
    const char* name;
    Kind        kind;
    const char* verb;  // the message's first word after "cannot"
    const char* why;   // what follows the path
};

constexpr KindCase kKinds[] = {
    {"folder", Kind::Folder, "open", ": not a regular file"},
    {"link loop", Kind::LinkLoop, "open", ""},
    {"FIFO", Kind::Fifo, "open", ": not a regular file"},
    {"/dev/null", Kind::NullDevice, "open", ": not a regular file"},
    {"/dev/zero", Kind::ZeroDevice, "open", ": not a regular file"},
    // A regular file by its kind whose read fails: the memory of the reading
    // process at address 0, which is never mapped.
    {"read error", Kind::ReadError, "read", ""},
};

void makeEntry(const fs::path& path, Kind kind) {
    fs::create_directories(path.parent_path());
    fs::remove(path);
    switch (kind) {
        case Kind::Folder: fs::create_directories(path); break;
        case Kind::LinkLoop: fs::create_symlink(path.filename(), path); break;
        case Kind::Fifo: ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0); break;
        case Kind::NullDevice: fs::create_symlink("/dev/null", path); break;
        case Kind::ZeroDevice: fs::create_symlink("/dev/zero", path); break;
        case Kind::ReadError: fs::create_symlink("/proc/self/mem", path); break;
    }
}

using test::UserFolderScope;

TEST(UnreadableFiles, DataFileFailsTheLoad) {
    for (const KindCase& c : kKinds) {
        SCOPED_TRACE(c.name);
        TempDir t;
        const std::string data = test::writeMinimalData(t);
        makeEntry(data + "/rules.ini", c.kind);
        Rules r;
        std::string error;
        EXPECT_FALSE(Rules::loadAll(r, data, error));
        EXPECT_EQ(error, std::string("cannot ") + c.verb + " " + data + "/rules.ini" + c.why);
    }
}

TEST(UnreadableFiles, DataMapFailsTheLoad) {
    for (const KindCase& c : kKinds) {
        SCOPED_TRACE(c.name);
        TempDir t;
        const std::string data = test::writeMinimalData(t);
        t.write("data/maps/a/map.ini", "[Map A]\n");
        makeEntry(data + "/maps/b/map.ini", c.kind);
        EXPECT_EQ(listMapFolders(data).size(), 2u);
        Rules r;
        std::string error;
        EXPECT_FALSE(Rules::loadAll(r, data, error));
        EXPECT_EQ(error, std::string("cannot ") + c.verb + " " + data + "/maps/b/map.ini" + c.why);
    }
}

TEST(UnreadableFiles, MapFolderThatIsALinkLoopFailsTheLoad) {
    TempDir t;
    const std::string data = test::writeMinimalData(t);
    makeEntry(data + "/maps/loop", Kind::LinkLoop);
    Rules r;
    std::string error;
    EXPECT_FALSE(Rules::loadAll(r, data, error));
    EXPECT_EQ(error, "cannot open " + data + "/maps/loop/map.ini");
}

TEST(UnreadableFiles, UserMapIsLeftOutAndTheRestLoads) {
    for (const KindCase& c : kKinds) {
        SCOPED_TRACE(c.name);
        TempDir t;
        const std::string data = test::writeMinimalData(t);
        UserFolderScope scope(t.str() + "/user");
        t.write("user/maps/a/map.ini", "[Map Mine]\n");
        const std::string bad = t.str() + "/user/maps/b/map.ini";
        makeEntry(bad, c.kind);
        Rules r;
        std::string error;
        ASSERT_TRUE(Rules::loadAll(r, data, error)) << error;
        const std::vector<std::string> expected = {bad + ": cannot " + c.verb + " " + bad + c.why};
        EXPECT_EQ(r.leftOutUserFiles, expected);
        EXPECT_NE(r.findMap("Mine"), nullptr);
    }
}

// Mission files are listed only when they are regular files; anything else
// under "missions" is not a mission file and is passed over.
TEST(UnreadableFiles, MissionEntriesThatAreNoRegularFileAreNotListed) {
    for (const KindCase& c : kKinds) {
        SCOPED_TRACE(c.name);
        TempDir t;
        const std::string data = test::writeMinimalData(t);
        const std::string good = t.write("data/missions/a.ini", "[Mission A]\n");
        makeEntry(data + "/missions/b.ini", c.kind);
        const std::vector<std::string> listed = listMissionFiles(data);
        // The read error's link leads to a regular file: it is listed, and its read fails.
        if (c.kind == Kind::ReadError) {
            EXPECT_EQ(listed, (std::vector<std::string>{good, data + "/missions/b.ini"}));
        } else {
            EXPECT_EQ(listed, std::vector<std::string>{good});
        }
    }
}

// In the user's folder they are left out with the reason a user map's would
// give, and the load goes on without waiting on a FIFO for a writer.
TEST(UnreadableFiles, UserMissionEntriesThatAreNoRegularFileAreLeftOut) {
    for (const KindCase& c : kKinds) {
        SCOPED_TRACE(c.name);
        TempDir t;
        const std::string data = test::writeMinimalData(t);
        UserFolderScope scope(t.str() + "/user");
        t.write("user/missions/a.ini", "");
        const std::string bad = t.str() + "/user/missions/b.ini";
        makeEntry(bad, c.kind);
        t.write("user/missions/c.txt/readme", "");  // a folder, but not named as a mission file
        Rules r;
        std::string error;
        ASSERT_TRUE(Rules::loadAll(r, data, error)) << error;
        const std::vector<std::string> expected = {bad + ": cannot " + c.verb + " " + bad + c.why};
        EXPECT_EQ(r.leftOutUserFiles, expected);
    }
}

TEST(UnreadableFiles, DataFilesPastTheSizeLimitAreNotRead) {
    TempDir t;
    const std::string data = test::writeMinimalData(t);
    {
        // Sparse: the size is there without writing 64 MB.
        std::FILE* f = std::fopen((data + "/units.ini").c_str(), "w");
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(::ftruncate(::fileno(f), off_t(kMaxDataFileBytes) + 1), 0);
        std::fclose(f);
    }
    Rules r;
    std::string error;
    EXPECT_FALSE(Rules::loadAll(r, data, error));
    EXPECT_EQ(error, "cannot read " + data + "/units.ini: larger than 64 MB");
}

// The editor program: a data error ends it with exit code 1 and the message,
// a user file that cannot be read is reported and the program goes on, here
// as far as its window, which a video driver that does not exist refuses (1).
TEST(UnreadableFiles, EditorProgramExitCodes) {
    const fs::path program = fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "bin" /
                             "quillmoor-editor";
    if (!fs::exists(program)) GTEST_SKIP() << "the editor program is not built";
    struct Case {
        const char* name;
        const char* entry;     // below the temporary folder
        int         exitCode;
        bool        leftOut;   // reported as a left-out user file, not as a data error
    };
    constexpr Case cases[] = {
        {"data file", "data/units.ini", 1, false},
        {"data map", "data/maps/x/map.ini", 1, false},
        {"user map", "user/maps/x/map.ini", 1, true},
        {"user mission", "user/missions/x.ini", 1, true},
    };
    for (const Case& c : cases)
    for (const KindCase& k : kKinds) {
        SCOPED_TRACE(std::string(c.name) + " as " + k.name);
        TempDir run;
        test::writeMinimalData(run);
        fs::create_directories(run.path() / "user");
        const std::string path = (run.path() / c.entry).string();
        makeEntry(path, k.kind);
        const std::string message = std::string("cannot ") + k.verb + " " + path + k.why;
        const std::string expected = c.leftOut ? "Your maps and missions: left out: " + path + ": " + message
                                               : "Data error: " + message;
        const std::string command = "SDL_VIDEO_DRIVER=no-such-driver BKN_DATA='" + run.str() + "/data' BKN_USERDIR='" + run.str() + "/user' '" +
                                    program.string() + "' 2>&1";
        std::FILE* pipe = ::popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string output;
        std::array<char, 4096> buffer{};
        while (const size_t got = std::fread(buffer.data(), 1, buffer.size(), pipe)) output.append(buffer.data(), got);
        const int status = ::pclose(pipe);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), c.exitCode);
        EXPECT_NE(output.find(expected + "\n"), std::string::npos) << output;
        if (c.leftOut) {
            EXPECT_EQ(output.find("Data error"), std::string::npos) << output;
        }
        // Reported once, not once by the load and again by the program.
        const size_t first = output.find(message);
        EXPECT_EQ(output.find(path + ": " + message, first + message.size()), std::string::npos) << output;
    }
}

}  // namespace
}  // namespace bkn
