/*
 * Tests saving part of a map as a stamp and bringing it back. Data goes from the map to the
 * clipboard st().copy through copyRegion, from there to a folder under stamps/maps through
 * saveStamp, and back to the clipboard through loadStamp, ready for editorPasteRegion. A save or
 * load that fails must leave the clipboard and the stamps already on disk as they were. The
 * outcome is read from the returned bool, the status line toastText and the folders themselves.
 */
#include "editor/tools/stamps.h"
#include "editor_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace bkn {
namespace {

namespace fs = std::filesystem;

// A new 256 m map on sloping ground with a user folder, and a copy of part of it.
class Stamps : public ::testing::Test {
protected:
    // Declared ahead of the game, so it is built first and destroyed last; keep this order, as the
    // game works on these folders.
    test::EditorData data;
    test::EditorGame game;

    EditorState& st() { return game->editor; }
    fs::path     stampMaps() { return fs::path(data.user) / "stamps" / "maps"; }

    void SetUp() override {
        MapDef doc = game->captureEditorDoc();
        doc.border = false;
        doc.roadPaths.clear();
        doc.rivers.clear();
        doc.lakes.clear();
        const int32_t columns = doc.gridColumns();
        // Each column adds 0.25 m and each row 0.125 m, so the vertex in column 2 of row 1 stands
        // at 2 + 0.5 + 0.125 = 2.625 m. A slope in both directions makes a shifted or turned paste
        // show in the heights.
        for (size_t i = 0; i < doc.heights.size(); ++i)
            doc.heights[i] = 2.0f + 0.25f * float(int32_t(i) % columns) + 0.125f * float(int32_t(i) / columns);
        game->loadEditorDoc(doc);
    }
    void copySome() { ASSERT_TRUE(game->copyRegion({20, 30}, {40, 46})); }
    // A file below the stamps folder's "maps".
    void put(const std::string& relative, const std::string& text) {
        data.dir.write("user/stamps/maps/" + relative, text);
    }
    const std::string& toast() { return game->toastText; }
};

TEST_F(Stamps, FolderIsTheUserFoldersElseTheDataFolders) {
    EXPECT_EQ(stampsFolder(), data.user + "/stamps");
    setUserFolder("");
    EXPECT_EQ(stampsFolder(), data.data + "/stamps");
}

TEST_F(Stamps, SaveNeedsACopyAndAName) {
    game->toastText = "";
    EXPECT_FALSE(game->saveStamp("My stamp")) << "nothing copied";
    copySome();
    EXPECT_FALSE(game->saveStamp("")) << "no name";
    EXPECT_EQ(toast(), "");
    // The parent of maps is the stamps folder itself: a refused save must not even create that.
    EXPECT_FALSE(fs::exists(stampMaps().parent_path()));
}

// The typed name and the folder differ: "My stamp" is stored under mystamp, in lower case without
// the space. loadStamp takes the folder's name, and the typed name comes back with the stamp.
TEST_F(Stamps, SavedStampIsListedByItsFolderAndLoadsByItsName) {
    copySome();
    const MapDef copied = st().copy;
    ASSERT_TRUE(game->saveStamp("My stamp"));
    EXPECT_EQ(toast(), "Stamp saved: My stamp");
    EXPECT_EQ(st().copy.name, "Copy") << "the clipboard is not renamed";
    EXPECT_TRUE(fs::is_regular_file(stampMaps() / "mystamp" / "map.ini"));
    EXPECT_TRUE(fs::is_regular_file(stampMaps() / "mystamp" / "height.png"));
    EXPECT_EQ(game->listStamps(), std::vector<std::string>{"mystamp"});

    // Wipes the clipboard and leaves a turn of 3 behind, so what is checked below can only have
    // come from loadStamp.
    st().hasCopy = false;
    st().copy = MapDef{};
    st().pasteTurns = 3;
    ASSERT_TRUE(game->loadStamp("mystamp"));
    EXPECT_EQ(toast(), "Stamp My stamp: click to paste it (Space turns it)");
    EXPECT_TRUE(st().hasCopy);
    EXPECT_EQ(st().pasteTurns, 0);
    EXPECT_EQ(st().copy.name, "My stamp");
    EXPECT_TRUE(st().copy.stamp);
    EXPECT_TRUE(st().copy.hidden);
    EXPECT_EQ(st().copy.extent(), copied.extent());
    ASSERT_EQ(st().copy.heights.size(), copied.heights.size());
    // After the trip through the files the heights need only agree to 0.01 m, not bit for bit.
    for (size_t i = 0; i < copied.heights.size(); ++i) ASSERT_NEAR(st().copy.heights[i], copied.heights[i], 0.01f) << i;
}

TEST_F(Stamps, ListHoldsOnlyFoldersWithAMapIniSorted) {
    EXPECT_TRUE(game->listStamps().empty()) << "no stamps folder yet";
    copySome();
    ASSERT_TRUE(game->saveStamp("Zebra"));
    ASSERT_TRUE(game->saveStamp("Alder wood"));
    fs::create_directories(stampMaps() / "empty");
    put("notes.txt", "x");
    // This folder has a map.ini and still must stay off the list; its name alone tells it from a
    // stamp.
    put(".zebra.previous/map.ini", "[Map Zebra]\n");
    EXPECT_EQ(game->listStamps(), (std::vector<std::string>{"alderwood", "zebra"}));
}

TEST_F(Stamps, StampThatDoesNotReadKeepsTheClipboard) {
    copySome();
    ASSERT_TRUE(game->saveStamp("Good"));
    const MapDef copied = st().copy;
    struct Case {
        const char* folder;
        const char* mapIni;    // nullptr: no file
        const char* expected;  // the start of the status line
    };
    const Case cases[] = {
        {"broken", "[Map Broken]\nSize = 3 x 3\nStamp = yes\n", "Stamp didn't load: "},
        {"nosection", "; nothing here\n", "Stamp didn't load: "},
        {"gone", nullptr, "Stamp didn't load: "},
        {"../../..", nullptr, "Stamp didn't load: the map id '../../..'"},
    };
    for (const Case& c : cases) {
        // The cases with nullptr write nothing: one folder is absent, and the other name climbs
        // out of the stamps folder and is refused as a map id.
        if (c.mapIni) put(std::string(c.folder) + "/map.ini", c.mapIni);
        game->toastText = "";
        EXPECT_FALSE(game->loadStamp(c.folder)) << c.folder;
        // rfind from position 0 can match only at the very start, so 0 means the line begins with
        // the expected text.
        EXPECT_EQ(toast().rfind(c.expected, 0), 0u) << c.folder << ": " << toast();
        EXPECT_EQ(st().copy.name, "Copy") << c.folder;
        EXPECT_EQ(st().copy.heights, copied.heights) << c.folder;
    }
    // The reader's own message follows.
    game->loadStamp("broken");
    EXPECT_GT(toast().size(), std::string("Stamp didn't load: ").size());
}

TEST_F(Stamps, AMapIniWithoutAMapSectionSaysSo) {
    copySome();
    const MapDef copied = st().copy;
    struct Case {
        const char* folder;
        const char* mapIni;
    };
    const Case cases[] = {
        {"empty", ""},
        {"comments", "; nothing here\n"},
        {"other", "[Mission Raid]\nMap = Kessel\n"},
    };
    for (const Case& c : cases) {
        put(std::string(c.folder) + "/map.ini", c.mapIni);
        game->toastText = "";
        EXPECT_FALSE(game->loadStamp(c.folder)) << c.folder;
        EXPECT_EQ(toast(), "Stamp didn't load: map.ini has no [Map] section") << c.folder;
        EXPECT_EQ(st().copy.heights, copied.heights) << c.folder;
    }
}

// Saves in a child process whose files can't grow past `limit` bytes; the result and the status line.
std::pair<bool, std::string> stampSaveWithFileLimit(Game& game, const std::string& name, const uint64_t limit) {
    // The child works on its own copy of the game, so its status line must be handed back with the
    // result; the parent's toastText doesn't change.
    return test::runWithFileSizeLimit(limit, [&] {
        const bool saved = game.saveStamp(name);
        return std::pair{saved, game.toastText};
    });
}

TEST_F(Stamps, FailedWriteLeavesTheEarlierStampByteForByte) {
    copySome();
    ASSERT_TRUE(game->saveStamp("My stamp"));
    const auto before = test::folderBytes(stampMaps() / "mystamp");
    // A map.ini too large for the limit.
    st().copy.lakes.assign(5000, MapLake{10.25f, 20.75f, 3.5f});
    // 100000 bytes over 5000 lakes leaves 20 for each, so the list can't fit once a lake takes
    // more text than that.
    const auto [saved, status] = stampSaveWithFileLimit(*game, "My stamp", 100000);
    EXPECT_FALSE(saved);
    EXPECT_EQ(status.rfind("Stamp not saved: can't write ", 0), 0u) << status;
    EXPECT_EQ(test::folderBytes(stampMaps() / "mystamp"), before);
    // A half-written folder left beside the stamp would show up here.
    EXPECT_EQ(test::entriesOf(stampMaps()), std::vector<std::string>{"mystamp"});

    // A copy the writer refuses outright: the same.
    st().copy.lakes.clear();
    st().copy.widthCells = 5;
    EXPECT_FALSE(game->saveStamp("My stamp"));
    EXPECT_EQ(toast().rfind("Stamp not saved: can't save the map MyStamp: ", 0), 0u) << toast();
    EXPECT_EQ(test::folderBytes(stampMaps() / "mystamp"), before);
}

TEST_F(Stamps, LoadedStampPastesTheGroundOfItsCopy) {
    copySome();
    const MapDef start = game->captureEditorDoc();
    ASSERT_TRUE(game->editorPasteRegion({150, 170}, 3));
    const std::vector<float> fromCopy = game->captureEditorDoc().heights;

    ASSERT_TRUE(game->saveStamp("Hill"));
    ASSERT_EQ(game->listStamps(), std::vector<std::string>{"hill"});
    ASSERT_TRUE(game->loadStamp("hill"));
    // Puts the map back as it was before the first paste, so both pastes fall on the same ground.
    // The loaded stamp has to survive this change of map.
    game->loadEditorDoc(start);
    ASSERT_TRUE(game->editorPasteRegion({150, 170}, 3));
    const std::vector<float> fromStamp = game->captureEditorDoc().heights;
    ASSERT_EQ(fromStamp.size(), fromCopy.size());
    for (size_t i = 0; i < fromCopy.size(); ++i) ASSERT_NEAR(fromStamp[i], fromCopy[i], 0.01f) << i;
}

}  // namespace
}  // namespace bkn
