/*
 * Tests the editor's recovery copies from both ends: putting a copy back over a map's folder, and
 * the tick that writes copies, drops them after a save and leads to the recovery offer. The
 * restore tests work on plain folders, while the tick tests drive a whole MapEditorApp whose
 * autosaveRoot points into a temporary folder. Time is handed to autosaveTick as seconds, so no
 * test sits through a real interval. A copy is written behind autosaveFuture: a test waits on it
 * before looking at the disk, and a later tick takes up the result.
 */
#include "editor/app/editor_autosave.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "editor/tools/editor_fixture.h"

namespace bkn {
namespace {

namespace fs = std::filesystem;

using test::entriesOf;
using test::folderBytes;

// Ids are lower-cased for the folder name, and an empty id falls back to untitled, so a new map
// and one called Untitled share a folder.
TEST(Autosave, PathOfAMapId) {
    struct Case {
        const char* id;
        const char* path;
    };
    const Case cases[] = {
        {"", "/prefs/editor-autosave/maps/untitled"},
        {"Untitled", "/prefs/editor-autosave/maps/untitled"},
        {"HillFort", "/prefs/editor-autosave/maps/hillfort"},
    };
    auto app = std::make_unique<MapEditorApp>();
    app->autosaveRoot = "/prefs/editor-autosave";
    for (const Case& c : cases) EXPECT_EQ(app->autosavePathFor(c.id), fs::path(c.path)) << c.id;
}

// ---------------------------------------------------------------------------
// Restoring a copy into a map's folder
// ---------------------------------------------------------------------------

class RestoreFolder : public ::testing::Test {
protected:
    // Stays first: copy and maps are initialised from it, and members are built in the order they
    // are declared.
    test::TempDir dir;
    fs::path      copy = dir.path() / "autosave" / "maps" / "hill";
    fs::path      maps = dir.path() / "user" / "maps";
    // Filled by a successful restore and handed to restoreMapFolder to undo it. previous stays
    // empty when there was no earlier folder.
    KeptMapFolder kept;
    std::string   error;
};

TEST_F(RestoreFolder, IntoAMissingFolder) {
    dir.write("autosave/maps/hill/map.ini", "new");
    dir.write("autosave/maps/hill/height.png", "h");
    ASSERT_TRUE(restoreFolderFromCopy(copy, maps / "hill", kept, error)) << error;
    EXPECT_EQ(folderBytes(maps / "hill"), folderBytes(copy));
    EXPECT_EQ(kept.folder, (maps / "hill").string());
    EXPECT_TRUE(kept.previous.empty());
    EXPECT_EQ(entriesOf(maps), std::vector<std::string>{"hill"});
}

TEST_F(RestoreFolder, OverAFolderKeepsItsOtherFilesAndTheOldFolderAside) {
    dir.write("user/maps/hill/map.ini", "old");
    dir.write("user/maps/hill/outer.ini", "kept");
    dir.write("autosave/maps/hill/map.ini", "new");
    dir.write("autosave/maps/hill/height.png", "h");
    // Taken before the restore, as the set-aside folder and the undone one are both compared with
    // it.
    const auto old = folderBytes(maps / "hill");
    ASSERT_TRUE(restoreFolderFromCopy(copy, maps / "hill", kept, error)) << error;
    // The result is the union of both folders, and the copy wins where a name is in both: map.ini
    // is new, outer.ini survives.
    const std::map<std::string, std::string> restored = {{"height.png", "h"}, {"map.ini", "new"}, {"outer.ini", "kept"}};
    EXPECT_EQ(folderBytes(maps / "hill"), restored);
    EXPECT_EQ(folderBytes(kept.previous), old);

    // Undoing brings back the old folder whole, so height.png, which came from the copy, is gone
    // again.
    ASSERT_TRUE(restoreMapFolder(kept, error)) << error;
    EXPECT_EQ(folderBytes(maps / "hill"), old);
    EXPECT_EQ(entriesOf(maps), std::vector<std::string>{"hill"});
}

TEST_F(RestoreFolder, FailedCopyLeavesTheFolderAsItWas) {
    dir.write("user/maps/hill/map.ini", "old");
    dir.write("autosave/maps/hill/map.ini", "new");
    // A link to a missing target is listed in the folder but can't be opened, so the copy fails
    // even for root.
    fs::create_symlink(dir.path() / "nowhere", copy / "zz-gone.png");
    const auto old = folderBytes(maps / "hill");
    EXPECT_FALSE(restoreFolderFromCopy(copy, maps / "hill", kept, error));
    // rfind with position 0 matches only at the start, which leaves the system's reason after the
    // colon open.
    EXPECT_EQ(error.rfind("can't copy " + (copy / "zz-gone.png").string() + ": ", 0), 0u) << error;
    EXPECT_EQ(folderBytes(maps / "hill"), old);
    EXPECT_EQ(entriesOf(maps), std::vector<std::string>{"hill"});
    EXPECT_TRUE(kept.folder.empty());
}

TEST_F(RestoreFolder, NoCopy) {
    EXPECT_FALSE(restoreFolderFromCopy(copy, maps / "hill", kept, error));
    EXPECT_EQ(error, "there is no recovery copy in " + copy.string());
    EXPECT_FALSE(fs::exists(maps / "hill"));
}

// ---------------------------------------------------------------------------
// The tick and the recovery offer, on a small editor world
// ---------------------------------------------------------------------------

class AutosaveTick : public ::testing::Test {
protected:
    AutosaveTick() {
        app->autosaveRoot = data.dir.path() / "autosave";
        // Starts on a new map without an id, so its copies go to untitled until saveAs gives it a
        // name.
        app->game.openEditor(nullptr, 256);
    }
    void edit() { app->game.pushUndo(); }
    void waitForCopy() {
        // Waiting on a future without shared state is undefined, hence the check. wait() leaves
        // the future valid, so the next tick can still take up the result.
        if (app->autosaveFuture.valid()) app->autosaveFuture.wait();
    }
    bool copied(const char* id) const { return fs::is_regular_file(app->autosavePathFor(id) / "map.ini"); }
    void saveAs(const char* name) {
        app->game.editor.doc.name = name;
        // A failed ASSERT here leaves only this helper; the calling test is marked failed but runs
        // on.
        ASSERT_TRUE(app->game.saveEditorMap(true)) << app->game.toastText;
    }

    // Declared before app, so it is built first and outlives it.
    test::EditorData              data;
    std::unique_ptr<MapEditorApp> app = std::make_unique<MapEditorApp>();
};

TEST_F(AutosaveTick, MapNeverChangedIsNeverCopied) {
    for (int i = 0; i < 3; ++i) app->autosaveTick(400.0f);
    EXPECT_FALSE(app->autosaveFuture.valid());
    EXPECT_FALSE(fs::exists(app->autosaveRoot));
}

TEST_F(AutosaveTick, ChangedMapIsCopiedOnceAt300Seconds) {
    edit();
    // 299 seconds are too few and one more reaches 300 exactly, so the limit itself already starts
    // a copy.
    app->autosaveTick(299.0f);
    EXPECT_FALSE(app->autosaveFuture.valid());
    app->autosaveTick(1.0f);
    ASSERT_TRUE(app->autosaveFuture.valid());
    EXPECT_EQ(app->autosaveTimer, 0.0f);
    // Remembers which change the copy holds; with editCount still the same, later ticks have
    // nothing new to write.
    EXPECT_EQ(app->autosavedChange, app->game.editor.editCount);
    EXPECT_EQ(app->game.toastText, "Autosaved (a recovery copy; Ctrl+S still saves the map)");
    EXPECT_EQ(app->game.toastColour, glm::vec3(0.6f, 0.8f, 0.6f));
    EXPECT_EQ(app->game.toastSeconds, 2.0f);
    waitForCopy();
    EXPECT_TRUE(copied("untitled"));  // a map never saved
    EXPECT_EQ(entriesOf(app->autosaveRoot / "maps"), std::vector<std::string>{"untitled"});

    // No further change: no further copy, however long.
    app->autosaveTick(400.0f);
    app->autosaveTick(400.0f);
    EXPECT_FALSE(app->autosaveFuture.valid());
}

// A copy that can't be written is told in the window with the system's reason;
// the next copy that goes through says nothing of it.
TEST_F(AutosaveTick, AFailedCopyIsToldWithTheSystemsReason) {
    // A plain file in the middle of the path makes creating the folders fail, whoever runs the
    // test.
    data.dir.write("plain-file", "x");
    app->autosaveRoot = data.dir.path() / "plain-file" / "autosave";
    edit();
    app->autosaveTick(300.0f);
    waitForCopy();
    // The failure is told by the tick after the write has ended, not by the one that started it.
    app->autosaveTick(0.02f);
    EXPECT_EQ(app->game.toastText, "Autosave failed: can't create " +
                                       (app->autosaveRoot / "maps" / "untitled").string() + ": Not a directory");
    EXPECT_EQ(app->game.toastColour, glm::vec3(1.0f, 0.45f, 0.35f));

    app->autosaveRoot = data.dir.path() / "autosave";
    app->game.toastText.clear();
    edit();
    app->autosaveTick(300.0f);
    waitForCopy();
    app->autosaveTick(0.02f);
    EXPECT_TRUE(copied("untitled"));
    EXPECT_EQ(app->game.toastText, "Autosaved (a recovery copy; Ctrl+S still saves the map)");
}

TEST_F(AutosaveTick, QuietTimeBeforeTheFirstChangeCounts) {
    // The timer also runs while nothing has changed: 350 is already past 300, so the first tick
    // after the edit starts a copy.
    app->autosaveTick(350.0f);
    edit();
    app->autosaveTick(0.02f);
    EXPECT_TRUE(app->autosaveFuture.valid());
    waitForCopy();
    EXPECT_TRUE(copied("untitled"));
}

TEST_F(AutosaveTick, SavingDeletesTheCopyAtTheNextTick) {
    saveAs("Hill Fort");
    edit();
    app->autosaveTick(300.0f);
    waitForCopy();
    ASSERT_TRUE(copied("HillFort"));
    ASSERT_TRUE(app->game.saveEditorMap(false)) << app->game.toastText;
    // The save itself leaves the copy alone; the tick after it does the deleting.
    EXPECT_TRUE(copied("HillFort"));
    app->autosaveTick(0.02f);
    EXPECT_FALSE(fs::exists(app->autosavePathFor("HillFort")));
    EXPECT_FALSE(app->autosaveFuture.valid());
}

TEST_F(AutosaveTick, NoSecondCopyWhileOneIsBeingWritten) {
    edit();
    std::promise<void> slow;
    // An unfulfilled promise looks like a copy still being written, without a thread or any
    // timing.
    app->autosaveFuture = slow.get_future();
    app->autosaveTimer = 299.0f;
    app->autosaveTick(10.0f);
    // While a copy is under way the tick leaves its state alone: the 10 seconds aren't added, and
    // the edit isn't noted in wasDirty.
    EXPECT_EQ(app->autosaveTimer, 299.0f);
    EXPECT_FALSE(app->wasDirty);
    EXPECT_FALSE(fs::exists(app->autosaveRoot));
    slow.set_value();
    // 299 + 1 = 300, so the finished future is taken up and the next copy started in one tick.
    app->autosaveTick(1.0f);
    ASSERT_TRUE(app->autosaveFuture.valid());
    EXPECT_EQ(app->autosaveTimer, 0.0f);
    waitForCopy();
    EXPECT_TRUE(copied("untitled"));
}

TEST_F(AutosaveTick, OfferDependsOnTheAgeOfTheCopy) {
    saveAs("Hill Fort");
    const fs::path saved = fs::path(data.user) / "maps" / "hillfort" / "map.ini";
    const fs::path copy = app->autosavePathFor("HillFort") / "map.ini";
    struct Case {
        int32_t     copyLater;  // seconds after the saved map.ini
        bool        offered;
    };
    const Case cases[] = {{-60, false}, {0, false}, {60, true}};
    for (const Case& c : cases) {
        // Written anew for each case, because a stale copy is deleted by the offer. Equal times
        // count as stale: only a copy newer than the saved map is offered.
        data.dir.write("autosave/maps/hillfort/map.ini", "[Map HillFort]\n");
        fs::last_write_time(copy, fs::last_write_time(saved) + std::chrono::seconds(c.copyLater));
        app->popupKind = MapEditorApp::kNoPopup;
        app->recoverMapId.clear();
        app->offerAutosaveRecovery();
        EXPECT_EQ(app->popupKind, c.offered ? MapEditorApp::kRecoverPopup : MapEditorApp::kNoPopup) << c.copyLater;
        EXPECT_EQ(app->recoverMapId, c.offered ? "HillFort" : "") << c.copyLater;
        EXPECT_EQ(fs::exists(copy), c.offered) << c.copyLater;  // a stale copy goes silently
    }
}

TEST_F(AutosaveTick, OfferWithoutASavedMapOrWithoutAnId) {
    data.dir.write("autosave/maps/untitled/map.ini", "[Map Untitled]\n");
    app->offerAutosaveRecovery();  // a new map has no id
    EXPECT_EQ(app->popupKind, MapEditorApp::kNoPopup);
    EXPECT_TRUE(copied("untitled"));

    // With an id but no saved map.ini to compare ages with, the copy is offered. recoverMapId
    // keeps the id's capitals although the folder is lower-case.
    app->game.editor.doc.id = "Lost";  // its saved folder is gone
    data.dir.write("autosave/maps/lost/map.ini", "[Map Lost]\n");
    app->offerAutosaveRecovery();
    EXPECT_EQ(app->popupKind, MapEditorApp::kRecoverPopup);
    EXPECT_EQ(app->recoverMapId, "Lost");
}

}  // namespace
}  // namespace bkn
