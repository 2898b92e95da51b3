/*
 * Tests the editor's dialogs at different depths: the functions that make their texts, the start
 * screen drawn in ImGui frames without a window, and the functions behind the buttons, run on a
 * small editor world with files on disk. They meet in the fields of MapEditorApp: popupKind is the
 * dialog that is up, startScreenPending says whether the start screen is to come back, and
 * pendingAction with pendingMapId holds what follows once the unsaved changes are dealt with. A
 * button test sets these fields, calls the function, then looks at the fields, the document, the
 * toast text and the folders.
 */
#include "editor/app/editor_popups.h"
#include "editor/app/editor_autosave.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "editor/tools/editor_fixture.h"
#include "map/map_writer.h"

namespace bkn {
namespace {

namespace fs = std::filesystem;
using test::folderBytes;

// Sizes are in cells, while the dialogs show metres at two metres a cell. Fields without a
// parameter keep MapDef's defaults; a test that needs starts or players sets them afterwards.
MapDef mapOf(const char* id, const char* name, int32_t widthCells, int32_t depthCells, bool hidden) {
    MapDef map;
    map.id = id;
    map.name = name;
    map.widthCells = widthCells;
    map.depthCells = depthCells;
    map.hidden = hidden;
    return map;
}

TEST(OpenMapDialog, Label) {
    struct Case {
        MapDef      map;
        const char* label;
    };
    // A depth of 0 means as deep as wide, so 512 by 0 and 512 by 512 cells both read 1024 m. The
    // label gives both sides only when they differ.
    const Case cases[] = {
        {mapOf("Hill", "Hill Fort", 512, 0, false), "Hill Fort  (1024 m)"},
        {mapOf("Hill", "Hill Fort", 512, 512, false), "Hill Fort  (1024 m)"},
        {mapOf("Wide", "Wide Moor", 2048, 1024, true), "Wide Moor  (4096 x 2048 m, hidden)"},
        {mapOf("Long", "Long Vale", 1024, 2000, false), "Long Vale  (2048 x 4000 m)"},
    };
    for (const Case& c : cases) EXPECT_EQ(openMapLabel(c.map), c.label) << c.map.id;
}

TEST(OpenMapDialog, FilterFindsLabelOrIdInAnyCase) {
    const MapDef fort = mapOf("hillfort", "Hill Fort", 512, 0, false);
    const MapDef moor = mapOf("WideMoor", "Wide Moor", 2048, 1024, true);
    struct Case {
        const MapDef* map;
        const char*   filter;
        bool          listed;
    };
    // "HILLF" can match only the id hillfort, since the label has a space after Hill. "1024 M" and
    // "HIDDEN" can match only the label. An empty filter lists everything, the hidden map too.
    const Case cases[] = {
        {&fort, "", true},       {&moor, "", true},        {&fort, "FORT", true},
        {&fort, "HILLF", true},  // the id only
        {&fort, "1024 M", true},  // the label's size
        {&moor, "HIDDEN", true}, {&fort, "HIDDEN", false}, {&fort, "MOOR", false},
    };
    for (const Case& c : cases) EXPECT_EQ(openMapListed(*c.map, c.filter), c.listed) << c.map->id << " / " << c.filter;
}

TEST(OpenMapDialog, Details) {
    MapDef listed = mapOf("Ridge", "Ridge", 512, 0, false);
    // Start points given in the map are counted as they are. The other map has none, so its number
    // comes from players and it is called generated.
    listed.starts = {{10.0f, 10.0f}, {20.0f, 20.0f}, {30.0f, 30.0f}};
    MapDef generated = mapOf("Heath", "Heath", 512, 0, false);
    generated.players = 6;
    EXPECT_EQ(openMapDetails(listed), "Ridge, 3 starts");
    EXPECT_EQ(openMapDetails(generated), "Heath, 6 starts, generated (opens baked)");
}

TEST(NewMapDialog, FolderText) {
    struct Case {
        const char* name;
        const char* text;
    };
    // The folder is the name in lower case without its spaces; a name with nothing left after that
    // falls back to custom.
    const Case cases[] = {
        {"", "Saved as maps/custom"},
        {"Hill Fort", "Saved as maps/hillfort"},
        {"  ", "Saved as maps/custom"},
    };
    for (const Case& c : cases) EXPECT_EQ(newMapFolderText(c.name), c.text) << c.name;
}

TEST(RecoverDialog, AgeText) {
    struct Case {
        int64_t     minutes;
        const char* text;
    };
    // Only 1 takes the singular; 0 is plural like 2.
    const Case cases[] = {
        {0, "Its autosave from 0 minutes ago has changes the saved map doesn't."},
        {1, "Its autosave from 1 minute ago has changes the saved map doesn't."},
        {2, "Its autosave from 2 minutes ago has changes the saved map doesn't."},
    };
    for (const Case& c : cases) EXPECT_EQ(autosaveAgeText(c.minutes), c.text);
}

TEST(RecoverDialog, WholeMinutes) {
    using std::chrono::seconds;
    // One reading of the clock serves as both the end and the base of each age, so the time the
    // test takes can't push 59 seconds over the minute.
    const fs::file_time_type now = fs::file_time_type::clock::now();
    struct Case {
        int64_t secondsAgo;
        int64_t minutes;
    };
    // Part minutes are dropped, so 119 seconds are 1 minute. A file time 300 seconds ahead of now
    // counts as 0, not as a negative age.
    const Case cases[] = {{0, 0}, {59, 0}, {60, 1}, {119, 1}, {120, 2}, {-300, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(wholeMinutesSince(now - seconds(c.secondsAgo), now), c.minutes) << c.secondsAgo;
}

TEST(ControlsDialog, SeventeenLinesWithoutAClosingLineFeed) {
    const std::string text = kControlsHelpText;
    // Sixteen line feeds separate seventeen lines, provided the text doesn't end in one, which the
    // next check makes sure of.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 16);
    EXPECT_NE(text.back(), '\n');
    EXPECT_EQ(text.substr(0, text.find('\n')), "Camera:   WASD / arrows or hold RMB and push to move, wheel to zoom,");
    EXPECT_EQ(text.substr(text.rfind('\n') + 1), "Map menu: check the map, mirror it, its size, its heightmap");
}

// ---------------------------------------------------------------------------
// The start screen in a UI frame without a window
// ---------------------------------------------------------------------------

class HeadlessUi : public ::testing::Test {
protected:
    HeadlessUi() {
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        // No platform backend runs here to supply the display size and the time step, so both are
        // set once by hand. ImGui asserts a positive time step from the second frame on.
        io.DisplaySize = ImVec2(1280.0f, 720.0f);
        io.DeltaTime = 1.0f / 60.0f;
        // Without a file name ImGui neither loads nor saves window settings, so no run depends on
        // an earlier one.
        io.IniFilename = nullptr;
        // Nothing draws here; the atlas's textures are made and left alone.
        io.BackendFlags |= ImGuiBackendFlags_RendererHasTextures;
    }
    ~HeadlessUi() override { ImGui::DestroyContext(); }

    // One UI frame with the dialogs; escape holds the Escape key down during it.
    void frame(bool escape = false) {
        // Key events are queued and take effect in the next NewFrame, so this has to come first.
        // Passing false releases the key, which makes a later true a fresh press.
        ImGui::GetIO().AddKeyEvent(ImGuiKey_Escape, escape);
        ImGui::NewFrame();
        app->drawStartScreen();
        open.clear();
        // Asked while the frame is still open, because ImGui works out a popup's id from its title
        // in the current window. The answers are kept for shown(), which is called between frames.
        for (const char* title : kTitles)
            if (ImGui::IsPopupOpen(title)) open.push_back(title);
        ImGui::Render();
    }
    // Whether the dialog was open at the end of the last frame.
    bool shown(const char* title) const { return std::find(open.begin(), open.end(), title) != open.end(); }

    // These must match the dialogs' titles exactly: a title that is misspelt or not listed here is
    // never found open, and an EXPECT_FALSE on shown() would then pass for nothing.
    static constexpr const char* kTitles[] = {"New map",         "Open map", "Save as", "Unsaved changes",
                                              "Controls",        "Recover unsaved changes",
                                              "Quillmoor Map Editor"};
    std::vector<std::string> open;

    // Made before the constructor's body creates the ImGui context and destroyed after the
    // destructor's body has ended it, so making or destroying a MapEditorApp mustn't call ImGui.
    std::unique_ptr<MapEditorApp> app = std::make_unique<MapEditorApp>();
};

TEST_F(HeadlessUi, EscapeEndsTheStartScreenForGood) {
    app->startScreenPending = true;
    app->popupKind = MapEditorApp::kStartScreen;
    frame();
    frame();
    EXPECT_TRUE(shown("Quillmoor Map Editor"));
    // Escape on the start screen itself clears startScreenPending along with the dialog.
    frame(true);
    EXPECT_EQ(app->popupKind, MapEditorApp::kNoPopup);
    EXPECT_FALSE(app->startScreenPending);
    // Further frames, because a start screen that was still pending would come back only in a
    // frame after the one that closed the dialog.
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_EQ(app->popupKind, MapEditorApp::kNoPopup);
    EXPECT_FALSE(shown("Quillmoor Map Editor"));
}

TEST_F(HeadlessUi, LeavingNewMapOrOpenMapBringsTheStartScreenBack) {
    struct Case {
        int32_t     kind;
        const char* title;
    };
    const Case cases[] = {{MapEditorApp::kNewMapPopup, "New map"}, {MapEditorApp::kOpenMapPopup, "Open map"}};
    for (const Case& c : cases) {
        // The app is shared by the cases and the one before ends with the start screen up, so both
        // fields are set anew.
        app->startScreenPending = true;
        app->popupKind = MapEditorApp::kStartScreen;
        frame();
        // What the start screen's buttons do.
        app->popupKind = c.kind;
        frame();
        frame();
        EXPECT_TRUE(shown(c.title)) << c.title;
        EXPECT_FALSE(shown("Quillmoor Map Editor")) << c.title;
        frame(true);  // Escape, as Cancel: the dialog ends
        EXPECT_EQ(app->popupKind, MapEditorApp::kNoPopup) << c.title;
        // The Escape frame ends with no dialog at all. This frame sets popupKind back to the start
        // screen, because startScreenPending outlived the dialog, and the frame after it is the
        // one checked for showing it.
        frame();
        EXPECT_EQ(app->popupKind, MapEditorApp::kStartScreen) << c.title;
        EXPECT_TRUE(app->startScreenPending) << c.title;
        frame();
        EXPECT_TRUE(shown("Quillmoor Map Editor")) << c.title;
    }
}

// The rule acts only when no dialog is up and the start screen is pending. If the start screen was
// the one just left, pending ends; after anything else the start screen returns. While another
// dialog is up, or once pending is false, both fields stay as they are.
TEST(StartScreenRule, Table) {
    struct Case {
        bool    pending;
        int32_t kindBefore;
        int32_t kindNow;
        bool    pendingAfter;
        int32_t kindAfter;
    };
    const Case cases[] = {
        {true, MapEditorApp::kStartScreen, MapEditorApp::kNoPopup, false, MapEditorApp::kNoPopup},  // Escape
        {true, MapEditorApp::kStartScreen, MapEditorApp::kNewMapPopup, true, MapEditorApp::kNewMapPopup},
        {true, MapEditorApp::kNewMapPopup, MapEditorApp::kNoPopup, true, MapEditorApp::kStartScreen},  // Cancel
        {true, MapEditorApp::kNoPopup, MapEditorApp::kNoPopup, true, MapEditorApp::kStartScreen},
        {false, MapEditorApp::kNewMapPopup, MapEditorApp::kNoPopup, false, MapEditorApp::kNoPopup},  // Create
        {true, MapEditorApp::kControlsPopup, MapEditorApp::kControlsPopup, true, MapEditorApp::kControlsPopup},
    };
    auto app = std::make_unique<MapEditorApp>();
    for (const Case& c : cases) {
        app->startScreenPending = c.pending;
        app->popupKind = c.kindNow;
        // The kind from before is passed in, while the present one is read from popupKind, which
        // the rule may overwrite.
        applyStartScreenRule(*app, c.kindBefore);
        EXPECT_EQ(app->startScreenPending, c.pendingAfter) << c.kindBefore << " -> " << c.kindNow;
        EXPECT_EQ(app->popupKind, c.kindAfter) << c.kindBefore << " -> " << c.kindNow;
    }
}

// ---------------------------------------------------------------------------
// The buttons, on a small editor world
// ---------------------------------------------------------------------------

class DialogButtons : public ::testing::Test {
protected:
    DialogButtons() {
        // Keeps recovery copies inside the test's own folder; a map's copy lies under this root in
        // maps, in a folder such as maps/beta.
        app->autosaveRoot = data.dir.path() / "autosave";
        app->game.openEditor(nullptr, 256);
    }

    // Saves the open map under name into the user folder.
    void saveAs(const char* name) {
        // The save derives id and folder from the name: "Hill Fort" becomes the id HillFort in
        // maps/hillfort. A failed ASSERT leaves only this helper, and the calling test runs on.
        app->game.editor.doc.name = name;
        ASSERT_TRUE(app->game.saveEditorMap(true)) << app->game.toastText;
    }
    // An unsaved edit of the open map.
    void edit() { app->game.pushUndo(); }

    // Declared before app, so the folders are there before the app is made and outlast it.
    test::EditorData              data;
    std::unique_ptr<MapEditorApp> app = std::make_unique<MapEditorApp>();
};

TEST_F(DialogButtons, CreateNamesTheMapAndEndsTheStartScreen) {
    struct Case {
        const char* name;
        int32_t     metres;
        const char* docName;
        int32_t     widthCells;
    };
    // The dialog's size is in metres and the document's in cells, so 384 becomes 192. An empty
    // name becomes Custom.
    const Case cases[] = {{"", 256, "Custom", 128}, {"Hill Fort", 384, "Hill Fort", 192}};
    for (const Case& c : cases) {
        app->startScreenPending = true;
        app->popupKind = MapEditorApp::kNewMapPopup;
        app->newMapName = c.name;
        app->newMapPopupSize = c.metres;
        createNewMap(*app);
        EXPECT_EQ(app->game.editor.doc.name, c.docName);
        EXPECT_EQ(app->game.editor.doc.widthCells, c.widthCells);
        // A new map has no id until it is first saved.
        EXPECT_TRUE(app->game.editor.doc.id.empty());
        EXPECT_FALSE(app->startScreenPending);
        EXPECT_EQ(app->popupKind, MapEditorApp::kNoPopup);
    }
}

TEST_F(DialogButtons, SaveAsShowsAMapItReplaces) {
    saveAs("Hill Fort");
    EXPECT_EQ(saveAsFolderText("Hill Fort"), "Saved as maps/hillfort  (replaces that map)");
    // What counts is the folder, not the name as typed: "hill-fort" loses its hyphen and lands on
    // the folder of "Hill Fort".
    EXPECT_EQ(saveAsFolderText("hill-fort"), "Saved as maps/hillfort  (replaces that map)");
    EXPECT_EQ(saveAsFolderText("Low Fort"), "Saved as maps/lowfort");
    EXPECT_EQ(saveAsFolderText(""), "Saved as maps/custom");
}

TEST_F(DialogButtons, SaveAsWithAnEmptyNameSavesCustom) {
    app->saveAsName = "";
    app->popupKind = MapEditorApp::kSaveAsPopup;
    saveMapAs(*app);
    EXPECT_EQ(app->game.editor.doc.name, "Custom");
    EXPECT_EQ(app->game.editor.doc.id, "Custom");
    // The id keeps its capital, the folder on disk is in lower case.
    EXPECT_TRUE(fs::is_regular_file(fs::path(data.user) / "maps" / "custom" / "map.ini"));
    EXPECT_EQ(app->popupKind, MapEditorApp::kNoPopup);
}

TEST_F(DialogButtons, SaveFirstThatFailsKeepsTheDialog) {
    edit();
    app->pendingAction = MapEditorApp::kQuit;
    app->popupKind = MapEditorApp::kUnsavedPopup;
    // A user folder under a file: nothing can be written there.
    data.dir.write("a-file", "");
    // The user folder is set outside app, so it is put back straight after the call, before
    // anything else relies on it.
    setUserFolder((data.dir.path() / "a-file" / "user").string());
    saveFirst(*app);
    setUserFolder(data.user);
    // A failed save must change nothing: the dialog stays up with its pending action and the edits
    // still count as unsaved, so the user can choose again. Quitting here would lose them.
    EXPECT_EQ(app->popupKind, MapEditorApp::kUnsavedPopup);
    EXPECT_EQ(app->pendingAction, MapEditorApp::kQuit);
    EXPECT_FALSE(app->quitRequested);
    EXPECT_TRUE(app->game.editor.changed);
}

TEST_F(DialogButtons, SaveFirstOpensThePendingMapByIdAfterTheReload) {
    saveAs("Beta");
    // Opens a fresh map so that Beta is only on disk; otherwise the test would ask for the map
    // that is already open.
    app->game.openEditor(nullptr, 256);
    app->game.editor.doc.name = "Alpha";
    edit();
    app->requestOpen(rules().findMap("Beta"), 512);
    // With unsaved edits, requestOpen doesn't open the map but puts up the dialog and notes the
    // request. It keeps the id, because the save reloads the rules and a pointer got from findMap
    // before that can't be relied on afterwards.
    ASSERT_EQ(app->popupKind, MapEditorApp::kUnsavedPopup);
    ASSERT_EQ(app->pendingMapId, "Beta");
    saveFirst(*app);
    EXPECT_EQ(app->game.editor.doc.id, "Beta");
    EXPECT_FALSE(app->game.editor.changed);
    EXPECT_EQ(app->popupKind, MapEditorApp::kNoPopup);
    EXPECT_EQ(app->pendingAction, MapEditorApp::kNoAction);
}

TEST_F(DialogButtons, PendingMapGoneAfterTheReloadKeepsTheDocument) {
    saveAs("Beta");
    app->game.openEditor(nullptr, 256);
    app->game.editor.doc.name = "Alpha";
    edit();
    app->requestOpen(rules().findMap("Beta"), 512);
    ASSERT_EQ(app->pendingMapId, "Beta");
    // Beta's folder goes before the answer; the save's reload no longer finds it.
    fs::remove_all(fs::path(data.user) / "maps" / "beta");
    saveFirst(*app);
    // Alpha was saved before the lookup failed, so it has its id by now and simply stays open.
    EXPECT_EQ(app->game.editor.doc.id, "Alpha");
    EXPECT_EQ(app->game.toastText, "Couldn't open Beta: it is no longer in the game data; the open map stays");
    EXPECT_EQ(app->popupKind, MapEditorApp::kNoPopup);
    EXPECT_EQ(app->pendingAction, MapEditorApp::kNoAction);

    // The same answered by Discard them: the edits stay, still unsaved.
    edit();
    // Filled in by hand, since requestOpen takes a map that findMap has found and Beta is gone.
    app->pendingMapId = "Beta";
    app->pendingAction = MapEditorApp::kOpenMap;
    app->popupKind = MapEditorApp::kUnsavedPopup;
    discardChanges(*app);
    EXPECT_EQ(app->game.editor.doc.id, "Alpha");
    EXPECT_TRUE(app->game.editor.changed);
}

TEST_F(DialogButtons, DiscardThenCancelKeepsTheEditsUnsaved) {
    edit();
    app->pendingAction = MapEditorApp::kNewMap;
    app->popupKind = MapEditorApp::kUnsavedPopup;
    // The open map was never saved, so its id is empty and its copy goes by the folder name
    // untitled, written below.
    const fs::path copy = app->autosavePathFor("");
    data.dir.write("autosave/maps/untitled/map.ini", "[Map Untitled]\n");
    discardChanges(*app);
    // Discarding deletes the recovery copy at once but leaves the document alone. It still counts
    // as changed until Create replaces it, so cancelling the New map dialog loses nothing.
    EXPECT_FALSE(fs::exists(copy));
    EXPECT_EQ(app->popupKind, MapEditorApp::kNewMapPopup);
    EXPECT_EQ(app->newMapName, "Custom");
    EXPECT_TRUE(app->game.editor.changed);
    app->popupKind = MapEditorApp::kNoPopup;  // Cancel in New map
    EXPECT_TRUE(app->game.editor.changed);
    // Create does replace the document.
    app->popupKind = MapEditorApp::kNewMapPopup;
    createNewMap(*app);
    EXPECT_FALSE(app->game.editor.changed);
}

TEST_F(DialogButtons, DiscardThenQuit) {
    edit();
    app->pendingAction = MapEditorApp::kQuit;
    app->popupKind = MapEditorApp::kUnsavedPopup;
    discardChanges(*app);
    EXPECT_TRUE(app->quitRequested);
    EXPECT_EQ(app->popupKind, MapEditorApp::kNoPopup);
    EXPECT_EQ(app->pendingAction, MapEditorApp::kNoAction);
    // No copy of what was thrown away is started on the way out.
    app->autosaveTimer = 1000.0f;
    app->autosaveTick(0.1f);
    // A future is valid only once a task has been attached, so this shows that the tick began no
    // copy in the background.
    EXPECT_FALSE(app->autosaveFuture.valid());
}

TEST_F(DialogButtons, SaveFirstKeepsTheCopyOfTheMapItOpens) {
    saveAs("Beta");
    app->game.openEditor(nullptr, 256);
    app->game.editor.doc.name = "Alpha";
    edit();
    app->autosaveTick(0.1f);  // the tick sees Alpha's unsaved edits
    // Without this the last tick would have no step from unsaved to saved to see, and the test
    // would pass without trying anything.
    ASSERT_TRUE(app->wasDirty);
    // Beta has a recovery copy of its own.
    data.dir.write("autosave/maps/beta/map.ini", "[Map Beta]\n");
    app->requestOpen(rules().findMap("Beta"), 512);
    saveFirst(*app);
    ASSERT_EQ(app->game.editor.doc.id, "Beta");
    // Between the two ticks the edits were saved and the open map changed from Alpha to Beta. The
    // tick mustn't take that for a save of Beta and delete Beta's copy.
    app->autosaveTick(0.1f);
    EXPECT_TRUE(fs::exists(app->autosavePathFor("Beta") / "map.ini"));
}

// ---------------------------------------------------------------------------
// Restore them
// ---------------------------------------------------------------------------

class RestoreAutosave : public DialogButtons {
protected:
    RestoreAutosave() {
        saveAs("Hill Fort");
        maps = fs::path(data.user) / "maps";
        // Taken before any restore, so a test can show byte for byte that the saved map is
        // unchanged.
        before = folderBytes(maps / "hillfort");
        app->recoverMapId = "HillFort";
        app->popupKind = MapEditorApp::kRecoverPopup;
    }

    // A recovery copy of the map with another description.
    void writeCopy(const char* description) {
        // Starts from the open document, so the copy has the id HillFort and lands where
        // autosavePathFor looks for it. Only the description tells it from the saved map.
        MapDef doc = app->game.captureEditorDoc();
        doc.description = description;
        std::string error;
        ASSERT_TRUE(writeMapFolder(doc, app->autosaveRoot.string(), error)) << error;
    }

    // Every entry of the maps folder, the working folders included.
    std::vector<std::string> mapsEntries() const {
        std::vector<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(maps)) names.push_back(entry.path().filename());
        // directory_iterator gives entries in no fixed order, so they are sorted for comparing.
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path                           maps;
    std::map<std::string, std::string> before;
};

TEST_F(RestoreAutosave, RestoredCopyIsSavedAndOpened) {
    writeCopy("Recovered at last");
    restoreAutosave(*app);
    EXPECT_EQ(app->game.toastText, "Restored from the autosave (and saved)");
    // Must stop the test on failure, as the next line goes through the pointer.
    ASSERT_NE(rules().findMap("HillFort"), nullptr);
    EXPECT_EQ(rules().findMap("HillFort")->description, "Recovered at last");
    EXPECT_EQ(app->game.editor.doc.id, "HillFort");
    EXPECT_EQ(app->game.editor.doc.description, "Recovered at last");
    // The copy goes only after a restore that worked; the failing cases below check that it is
    // still there.
    EXPECT_FALSE(fs::exists(app->autosavePathFor("HillFort")));
    // A single entry means that no working folder was left beside the map.
    EXPECT_EQ(mapsEntries(), std::vector<std::string>{"hillfort"});
    EXPECT_EQ(app->popupKind, MapEditorApp::kNoPopup);
}

TEST_F(RestoreAutosave, HalfDoneCopyLeavesTheMapAndKeepsTheAutosave) {
    writeCopy("Recovered at last");
    // A file of the copy that can't be read: the copy stops half way.
    fs::create_symlink(data.dir.path() / "nowhere.png", app->autosavePathFor("HillFort") / "zz-broken.png");
    restoreAutosave(*app);
    // rfind with position 0 can match only at the start, so this reads "begins with". The rest of
    // the message varies and isn't compared.
    EXPECT_EQ(app->game.toastText.rfind("Couldn't restore: can't copy ", 0), 0u) << app->game.toastText;
    EXPECT_NE(app->game.toastText.find("; the autosave is kept"), std::string::npos) << app->game.toastText;
    // The copy broke off half way, yet the saved map has the same bytes as before and nothing half
    // copied remains next to it.
    EXPECT_EQ(folderBytes(maps / "hillfort"), before);
    EXPECT_EQ(mapsEntries(), std::vector<std::string>{"hillfort"});
    EXPECT_TRUE(fs::exists(app->autosavePathFor("HillFort") / "map.ini"));
    EXPECT_EQ(app->popupKind, MapEditorApp::kNoPopup);
}

TEST_F(RestoreAutosave, CopyThatDoesNotLoadPutsTheSavedMapBack) {
    // This file can be read, so copying succeeds and the failure comes only at loading, since it
    // has no map section. The saved map then has to be brought back, not just left alone.
    data.dir.write("autosave/maps/hillfort/map.ini", "[Rules]\nStartBuilding = HQ\n");
    restoreAutosave(*app);
    EXPECT_EQ(app->game.toastText.rfind("Couldn't restore: ", 0), 0u) << app->game.toastText;
    EXPECT_NE(app->game.toastText.find("; the saved map is as it was and the autosave is kept"), std::string::npos)
        << app->game.toastText;
    EXPECT_EQ(folderBytes(maps / "hillfort"), before);
    EXPECT_EQ(mapsEntries(), std::vector<std::string>{"hillfort"});
    // The files alone aren't enough: the rules in memory must know the map again as well.
    EXPECT_NE(rules().findMap("HillFort"), nullptr);
    EXPECT_TRUE(fs::exists(app->autosavePathFor("HillFort") / "map.ini"));
}

TEST_F(RestoreAutosave, ThrowThemAwayDeletesTheCopy) {
    writeCopy("Not wanted");
    throwAutosaveAway(*app);
    // Only the recovery copy goes; the saved map's folder stays byte for byte the same.
    EXPECT_FALSE(fs::exists(app->autosavePathFor("HillFort")));
    EXPECT_EQ(folderBytes(maps / "hillfort"), before);
    EXPECT_EQ(app->popupKind, MapEditorApp::kNoPopup);
}

}  // namespace
}  // namespace bkn
