// Saving is all or nothing: a save that fails anywhere leaves the old folder
// byte for byte, and a new map leaves nothing behind.

#include "test_support.h"

#include "map/map_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace bkn {
namespace {

namespace fs = std::filesystem;

using Snapshot = std::map<std::string, std::string>;

// Every file below folder, by relative path, with its bytes.
Snapshot snapshot(const fs::path& folder) {
    Snapshot files;
    // Only regular files get an entry, so an empty leftover folder doesn't show in a snapshot. The
    // tests list the parent with names() as well to catch stray folders.
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream bytes;
        // An empty file puts in no characters and sets the failbit of bytes, but str() still
        // returns "", so the file keeps its entry.
        bytes << in.rdbuf();
        files[fs::relative(entry.path(), folder).string()] = bytes.str();
    }
    return files;
}

// Lists one level only, sorted because directory_iterator promises no order. Entries that start
// with a dot are included, so a leftover working folder would show.
std::vector<std::string> names(const fs::path& folder) {
    std::vector<std::string> out;
    for (const auto& entry : fs::directory_iterator(folder)) out.push_back(entry.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

struct Outcome {
    bool        ok = false;
    std::string error;
};

// Saves in a child process whose files can't grow past `limit` bytes.
Outcome saveWithFileLimit(const MapDef& map, const std::string& root, const uint64_t limit) {
    // The child has its own memory, so the result must come back as the returned value; a variable
    // of the parent set in here would stay unchanged.
    const auto [ok, error] = test::runWithFileSizeLimit(limit, [&] {
        std::string message;
        const bool  written = writeMapFolder(map, root, message);
        return std::pair{written, message};
    });
    return {ok, error};
}

// Bytes that compress badly, so that a picture of them is large.
uint32_t noise(size_t i) {
    // Unsigned products wrap modulo 2^32, and the shift mixes high bits into the low ones. The
    // result depends on i alone, so the pictures are the same in each run; noise(0) is 0.
    uint32_t k = uint32_t(i) * 2654435761u;
    k ^= k >> 13;
    return k * 1274126177u;
}

constexpr uint64_t kLimit = 100000;  // bytes: every small file fits, every large one doesn't

// A map of 512 m whose every file is small.
MapDef smallMap(const test::TempDir& dir) {
    MapDef m;
    m.id = "Fen";
    // Size is left at its default, 256 cells of 2 m each way, and a grid has one vertex more than
    // cells: 257 x 257 = 66049.
    const size_t vertices = 257 * 257;
    // One value throughout compresses to very little, which keeps these four pictures under
    // kLimit.
    m.heights.assign(vertices, 5.0f);
    m.paint1.assign(vertices, 0x11223344u);
    m.paint2.assign(vertices, 0x55667788u);
    m.paint3.assign(vertices, 0x99AABBCCu);
    // Plain text will do as a picture, since the writer copies these sources without decoding
    // them. They lie outside the map folder, so snapshots don't include them.
    m.picture = dir.write("sources/small.jpg", "small picture");
    m.aerial = dir.write("sources/small-aerial.jpg", "small aerial");
    m.outer = dir.write("sources/small-outer.ini", "[Outer]\n");
    m.starts = {{10, 10}, {500, 500}};
    return m;
}

TEST(MapSave, FailureAtEachFileLeavesTheOldFolder) {
    const test::TempDir dir;
    const std::string big(2 * kLimit, 'x');
    const std::string bigPicture = dir.write("sources/big.jpg", big);
    const std::string bigAerial = dir.write("sources/big-aerial.jpg", big);
    const std::string bigOuter = dir.write("sources/big-outer.ini", big);
    const fs::path folder = dir.path() / "root" / "maps" / "fen";
    const std::string root = (dir.path() / "root").string();
    // The system's text for EFBIG, the error of a write past the file size limit.
    const std::string reason = ": File too large";
    struct Case {
        const char* file;
        // A lambda without captures converts to this pointer type, so the big paths come in as
        // arguments. Each grow enlarges a single file, which makes it certain which one fails.
        void (*grow)(MapDef&, const std::string&, const std::string&, const std::string&);
        std::string error;
    };
    // Generated files are reported by their final path in the map folder, copied ones by their
    // source. Raw, the noisy heights take 66049 x 2 = 132098 bytes at 16 bits, so they exceed
    // kLimit only because they hardly compress. The 5000 lake lines need just over 20 bytes each.
    const Case cases[] = {
        {"height.png", [](MapDef& m, auto&, auto&, auto&) { for (size_t i = 0; i < m.heights.size(); ++i) m.heights[i] = float(noise(i) % 1000); },
         "can't write " + (folder / "height.png").string() + reason},
        {"paint.png", [](MapDef& m, auto&, auto&, auto&) { for (size_t i = 0; i < m.paint1.size(); ++i) m.paint1[i] = noise(i); },
         "can't write " + (folder / "paint.png").string() + reason},
        {"paint2.png", [](MapDef& m, auto&, auto&, auto&) { for (size_t i = 0; i < m.paint2.size(); ++i) m.paint2[i] = noise(i); },
         "can't write " + (folder / "paint2.png").string() + reason},
        {"paint3.png", [](MapDef& m, auto&, auto&, auto&) { for (size_t i = 0; i < m.paint3.size(); ++i) m.paint3[i] = noise(i); },
         "can't write " + (folder / "paint3.png").string() + reason},
        {"picture.jpg", [](MapDef& m, const std::string& p, auto&, auto&) { m.picture = p; },
         "can't copy the loading picture " + bigPicture + reason},
        {"aerial.jpg", [](MapDef& m, auto&, const std::string& a, auto&) { m.aerial = a; },
         "can't copy the aerial photo " + bigAerial + reason},
        {"outer.ini", [](MapDef& m, auto&, auto&, const std::string& o) { m.outer = o; },
         "can't copy the outskirts file " + bigOuter + reason},
        {"map.ini", [](MapDef& m, auto&, auto&, auto&) { m.lakes.assign(5000, MapLake{100.25f, 200.75f, 3.5f}); },
         "can't write " + (folder / "map.ini").string() + reason},
    };
    for (const Case& c : cases) {
        // A fresh small map replaces the grown one of the case before, so each case starts from
        // the same small folder.
        MapDef m = smallMap(dir);
        std::string error;
        ASSERT_TRUE(writeMapFolder(m, root, error)) << error;
        const Snapshot before = snapshot(folder);
        // height.png, three paint layers, picture, aerial, outer.ini and map.ini. A lower count
        // would mean that some case has no old file to protect.
        ASSERT_EQ(before.size(), 8u);
        c.grow(m, bigPicture, bigAerial, bigOuter);

        const Outcome outcome = saveWithFileLimit(m, root, kLimit);
        EXPECT_FALSE(outcome.ok) << c.file;
        EXPECT_EQ(outcome.error, c.error) << c.file;
        EXPECT_EQ(snapshot(folder), before) << c.file;
        // The folder's siblings are checked too: a working folder left beside "fen" would fail
        // here.
        EXPECT_EQ(names(folder.parent_path()), std::vector<std::string>{"fen"}) << c.file;

        // Without the limit the same save goes through.
        ASSERT_TRUE(writeMapFolder(m, root, error)) << c.file << ": " << error;
        // Shows that the grown map really differs on disk; otherwise the unchanged folder above
        // would prove nothing.
        EXPECT_NE(snapshot(folder), before) << c.file;
    }
}

TEST(MapSave, FailedNewMapLeavesNothing) {
    const test::TempDir dir;
    MapDef m = smallMap(dir);
    m.lakes.assign(5000, MapLake{100.25f, 200.75f, 3.5f});
    // The root itself doesn't exist yet, so after the failure the parents "fresh" and "maps" must
    // be gone too, not just "fen".
    const fs::path root = dir.path() / "fresh";
    const Outcome outcome = saveWithFileLimit(m, root.string(), kLimit);
    EXPECT_FALSE(outcome.ok);
    // The message names the final path, not that of a working folder.
    EXPECT_EQ(outcome.error, "can't write " + (root / "maps" / "fen" / "map.ini").string() + ": File too large");
    EXPECT_FALSE(fs::exists(root));

    // Beside an existing map, a failed new one leaves the other map alone and nothing of its own.
    std::string error;
    MapDef other = smallMap(dir);
    other.id = "Moor";
    ASSERT_TRUE(writeMapFolder(other, root.string(), error)) << error;
    // This time "maps" holds another map, so the cleanup must stop at what the failed save made.
    EXPECT_FALSE(saveWithFileLimit(m, root.string(), kLimit).ok);
    EXPECT_EQ(names(root / "maps"), std::vector<std::string>{"moor"});

    // A target whose parent path is a file: nothing is written, the file stays.
    dir.write("plain/maps", "not a folder");
    EXPECT_FALSE(writeMapFolder(m, (dir.path() / "plain").string(), error));
    // rfind with position 0 tests for a prefix; the system's reason after the colon is left open.
    EXPECT_EQ(error.rfind("can't create " + (dir.path() / "plain" / "maps" / "fen").string() + ": ", 0), 0u) << error;
    EXPECT_EQ(names(dir.path() / "plain"), std::vector<std::string>{"maps"});
    EXPECT_TRUE(fs::is_regular_file(dir.path() / "plain" / "maps"));

    // A picture whose parent path is a file can't be copied: the old folder stays.
    const Snapshot before = snapshot(root / "maps" / "moor");
    other.picture = (dir.path() / "plain" / "maps" / "picture.jpg").string();
    EXPECT_FALSE(writeMapFolder(other, root.string(), error));
    EXPECT_EQ(error, "can't copy the loading picture " + other.picture + ": Not a directory");
    EXPECT_EQ(snapshot(root / "maps" / "moor"), before);
}

// The overload with a KeptMapFolder leaves the replaced folder to the caller, who ends the save
// with restoreMapFolder to undo it or dropPreviousMapFolder to accept it.
TEST(MapSave, KeepsThePreviousFolderForItsCaller) {
    const test::TempDir dir;
    const fs::path maps = dir.path() / "maps";
    MapDef m = smallMap(dir);
    std::string error;
    ASSERT_TRUE(writeMapFolder(m, dir.str(), error)) << error;
    const Snapshot first = snapshot(maps / "fen");

    m.name = "Second";
    m.paint2.clear();  // an old paint2.png stays, as every file a save doesn't write
    KeptMapFolder kept;
    ASSERT_TRUE(writeMapFolder(m, dir.str(), kept, error)) << error;
    EXPECT_EQ(kept.folder, (maps / "fen").string());
    EXPECT_FALSE(kept.previous.empty());
    // kept.previous is a real folder that still holds the first save in full, while "fen" already
    // has the second.
    EXPECT_EQ(snapshot(kept.previous), first);
    const Snapshot second = snapshot(maps / "fen");
    EXPECT_NE(second, first);
    EXPECT_EQ(second.at("paint2.png"), first.at("paint2.png"));

    ASSERT_TRUE(restoreMapFolder(kept, error)) << error;
    EXPECT_EQ(snapshot(maps / "fen"), first);
    EXPECT_EQ(names(maps), std::vector<std::string>{"fen"});

    // The same save over the same starting folder must give the same bytes, so second can be
    // compared again after the drop.
    ASSERT_TRUE(writeMapFolder(m, dir.str(), kept, error)) << error;
    dropPreviousMapFolder(kept);
    EXPECT_EQ(snapshot(maps / "fen"), second);
    EXPECT_EQ(names(maps), std::vector<std::string>{"fen"});

    // A new map has nothing to put back: restoring removes it.
    m.id = "Moor";
    ASSERT_TRUE(writeMapFolder(m, dir.str(), kept, error)) << error;
    // kept is reused from a save that did have a previous folder; for a new map the path must come
    // out empty, as that tells restoring to delete rather than swap.
    EXPECT_TRUE(kept.previous.empty());
    ASSERT_TRUE(restoreMapFolder(kept, error)) << error;
    EXPECT_EQ(names(maps), std::vector<std::string>{"fen"});
}

TEST(MapSave, WorkingFolderLeftByACrashIsRemoved) {
    const test::TempDir dir;
    // The name can't clash with a map's own folder, because ids that start with a dot are refused.
    dir.write("maps/.fen.saving/map.ini", "[Map Half]\n");
    MapDef m = smallMap(dir);
    std::string error;
    ASSERT_TRUE(writeMapFolder(m, dir.str(), error)) << error;
    EXPECT_EQ(names(dir.path() / "maps"), std::vector<std::string>{"fen"});
}

}  // namespace
}  // namespace bkn
