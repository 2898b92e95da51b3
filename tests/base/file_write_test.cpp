/*
 * Runs replaceFileBytes against real files to show that it either swaps in the whole new content
 * or leaves the old file as it was. Each case gets its own temporary folder, makes one write, then
 * compares the returned flag, the error text, the bytes at the path and the folder's full listing.
 * The listing is what shows up a left-over temporary file, which stands at the path plus the
 * spec's suffix. Failures come from real system conditions: a file size limit, /dev/full, and
 * folders, files or a FIFO standing in the way.
 */
#include "base/file_write.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>

#include "test_support.h"

namespace bkn::file_write_test {

namespace fs = std::filesystem;

// Names only, in a set, so the order in which the system lists a folder does not matter. A folder
// that cannot be opened gives an empty set, because the error goes into ec instead of being
// thrown.
std::set<std::string> entries(const fs::path& folder) {
    std::set<std::string> names;
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec))
        names.insert(entry.path().filename().string());
    return names;
}

// Longer than any buffer the system fills before its first write reaches the disk.
const std::string kLong = "[Section]\nKey = value\n" + std::string(9000, 'x') + "\n";

TEST(FileWrite, ReplacesTheOldFileWhole) {
    struct Case {
        const char*                   name;
        const char*                   old;  // null: no file before
        std::vector<std::string_view> pieces;
        FileWriteSpec                 spec;
        std::string                   expected;
    };
    // With no pieces the old text must still go and an empty file take its place; it is not a
    // request to do nothing. An empty piece between others adds no bytes and does not end the
    // list.
    const Case cases[] = {
        {"a first file", nullptr, {kLong}, {}, kLong},
        {"over a longer one", "0123456789abcdef0123456789", {"short"}, {}, "short"},
        {"over a shorter one", "x", {kLong}, {}, kLong},
        {"nothing at all", "old text", {}, {}, ""},
        {"pieces in order", "old", {"one,", "", "two,", "three"}, {}, "one,two,three"},
        {"another suffix, not synced", "old", {kLong}, {.suffix = ".saving", .sync = false}, kLong},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const test::TempDir dir;
        const std::string path = (dir.path() / "file.ini").string();
        if (c.old != nullptr) dir.write("file.ini", c.old);
        // Success must leave the caller's error string alone, so it starts with text that any
        // assignment or clearing would change.
        std::string error = "untouched";
        FileWriteStep step = FileWriteStep::Replace;
        EXPECT_TRUE(replaceFileBytes(path, c.pieces, c.spec, error, &step));
        EXPECT_EQ(error, "untouched");
        EXPECT_EQ(test::fileBytes(path), c.expected);
        // Comparing the whole set, not just looking for one name, catches a temporary file left
        // under either suffix.
        EXPECT_EQ(entries(dir.path()), std::set<std::string>{"file.ini"});
    }
    // The single-buffer form, without a step.
    const test::TempDir dir;
    const std::string path = dir.write("plain.txt", "old");
    std::string error;
    EXPECT_TRUE(replaceFileBytes(path, std::string_view("new"), {}, error));
    EXPECT_EQ(test::fileBytes(path), "new");
    EXPECT_EQ(entries(dir.path()), std::set<std::string>{"plain.txt"});
}

// A write that fails part way leaves the old file byte for byte and nothing beside it.
TEST(FileWrite, FailedWriteLeavesTheOldFile) {
    struct Case {
        const char*   name;
        uint64_t      limit;     // bytes a file may grow to; 0 with fullDevice
        bool          fullDevice;  // the temporary name leads to /dev/full
        std::string   suffix;
        std::string   expected;  // the error, then the step's number
    };
    // kLong is 9023 bytes, so the 4096 limit stops the write part way, and a limit of size() - 1,
    // 9022, refuses only the final byte. A write that ignored a short count would pass the first
    // case and fail these.
    const Case cases[] = {
        {"no room for a byte", 0, false, ".tmp", "File too large|1"},
        {"room for a part", 4096, false, ".tmp", "File too large|1"},
        {"room for all but the last bytes", kLong.size() - 1, false, ".part", "File too large|1"},
        {"a full device", 0, true, ".saving", "No space left on device|1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const test::TempDir dir;
        const std::string old = "[Old]\nKey = 1\n";
        const std::string path = dir.write("file.ini", old);
        // The link sits exactly where the write will open its temporary file, so the bytes go to
        // /dev/full, which refuses them with "No space left on device". The listing below expects
        // the link to be gone as well.
        if (c.fullDevice) fs::create_symlink("/dev/full", path + c.suffix);
        // Flag, error and step are packed into one pair so that the same lambda can run directly
        // or be handed to runWithFileSizeLimit, with a single string to compare afterwards.
        const auto write = [&] {
            std::string error;
            FileWriteStep step = FileWriteStep::Create;
            const bool ok = replaceFileBytes(path, std::string_view(kLong), {.suffix = c.suffix}, error, &step);
            return std::pair<bool, std::string>(ok, error + "|" + std::to_string(int(step)));
        };
        // The full-device case needs no size limit, so its limit of 0 is not used.
        const auto [written, said] = c.fullDevice ? write() : test::runWithFileSizeLimit(c.limit, write);
        EXPECT_FALSE(written);
        EXPECT_EQ(said, c.expected);
        EXPECT_EQ(test::fileBytes(path), old);
        EXPECT_EQ(entries(dir.path()), std::set<std::string>{"file.ini"});
    }
}

// The system's word on the call that failed; nothing at the temporary name that
// was not made by the write is taken away.
TEST(FileWrite, FailuresSayTheSystemsReason) {
    struct Case {
        const char*           name;
        const char*           path;      // below the folder
        const char*           blocker;   // what stands where: "folder", "file", "fifo" or none
        const char*           blockerAt;
        FileWriteStep         step;
        std::string           error;
        std::set<std::string> after;  // the folder's entries
    };
    // A FIFO opened for writing without waiting and with no reader fails with "No such device or
    // address"; an open that waited would hang the test here. The last case fails only at the
    // final step, after the temporary file has been written, so its listing also shows that this
    // file was removed again.
    const Case cases[] = {
        {"a missing folder", "gone/file.ini", nullptr, nullptr, FileWriteStep::Create, "No such file or directory",
         {}},
        {"a file for a folder", "plain/file.ini", "file", "plain", FileWriteStep::Create, "Not a directory",
         {"plain"}},
        {"a folder at the temporary name", "file.ini", "folder", "file.ini.tmp", FileWriteStep::Create,
         "Is a directory", {"file.ini.tmp"}},
        {"a FIFO at the temporary name", "file.ini", "fifo", "file.ini.tmp", FileWriteStep::Create,
         "No such device or address", {"file.ini.tmp"}},
        {"a folder at the path", "file.ini", "folder", "file.ini", FileWriteStep::Replace, "Is a directory",
         {"file.ini"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const test::TempDir dir;
        // Stays an empty path when the case has no blocker; the checks that use it run only for a
        // matching kind.
        const fs::path      blocker = c.blockerAt != nullptr ? dir.path() / c.blockerAt : fs::path();
        const std::string   kind = c.blocker != nullptr ? c.blocker : "";
        // The file inside serves two ends: it brings the folder into being, and its bytes show
        // afterwards that the folder was neither emptied nor replaced.
        if (kind == "folder") dir.write(std::string(c.blockerAt) + "/kept.txt", "kept");
        if (kind == "file") dir.write(c.blockerAt, "kept");
        if (kind == "fifo") {
            // Without the FIFO the write would simply succeed, so the test stops here if it cannot
            // be made.
            ASSERT_EQ(mkfifo(blocker.c_str(), 0600), 0);
        }
        std::string   error;
        // No case expects Write, so a step that the call forgets to set fails the comparison
        // below.
        FileWriteStep step = FileWriteStep::Write;
        EXPECT_FALSE(replaceFileBytes((dir.path() / c.path).string(), std::string_view(kLong), {}, error, &step));
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(int(step), int(c.step));
        EXPECT_EQ(entries(dir.path()), c.after);
        if (kind == "folder") {
            EXPECT_EQ(test::fileBytes((blocker / "kept.txt").string()), "kept");
        }
        if (kind == "file") {
            EXPECT_EQ(test::fileBytes(blocker.string()), "kept");
        }
    }
    // No path at all makes nothing in the working folder.
    const auto before = entries(fs::current_path());
    std::string error;
    EXPECT_FALSE(replaceFileBytes("", std::string_view("x"), {}, error));
    EXPECT_EQ(error, "No such file or directory");
    EXPECT_EQ(entries(fs::current_path()), before);
}

}  // namespace bkn::file_write_test
