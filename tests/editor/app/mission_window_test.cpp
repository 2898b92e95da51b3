// The Mission window over copies of the shipped missions in a user folder:
// opening, checking, the mission's own undo, the New mission dialog, saving
// and reverting, test play's refusals, and edits kept when a save fails.

#include "editor/app/editor_app.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <SDL3/SDL_scancode.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "editor/tools/editor_fixture.h"
#include "sim/match_world.h"
#include "ui_test_frame.h"

namespace bkn {
namespace {

namespace fs = std::filesystem;

// Writes the text byte for byte. Binary mode leaves the line ends as they were read, so a file
// edited through missionWindowEditOnDisk differs from the shipped one only in the replaced words.
void missionWindowWrite(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// Replaces the first from in the file with to.
void missionWindowEditOnDisk(const std::string& path, const std::string& from, const std::string& to) {
    std::string text = test::fileBytes(path);
    const size_t at = text.find(from);
    // A failed ASSERT leaves only this helper, before anything is written. The calling test is
    // marked failed but runs on.
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
    missionWindowWrite(path, text);
}

// Each test gets its own copies of two shipped mission files under data.user, so it may edit or
// overwrite them freely. The tests drive the window two ways: by clicks on drawn items, and by
// direct calls on app followed by a frame when the drawn text matters.
class MissionWindow : public UiFrameTest {
protected:
    void SetUp() override {
        UiFrameTest::SetUp();
        missions = data.user + "/missions";
        // copy_file doesn't make missing folders, so the target folder has to exist first.
        fs::create_directories(missions);
        for (const char* file : {"laststand.ini", "frontier.ini"})
            fs::copy_file(fs::path(test::shippedDataDir()) / "missions" / file, fs::path(missions) / file);
        lastStand = missions + "/laststand.ini";
        // No map is loaded here. The id alone decides which missions belong to this map and which
        // are on other maps.
        app->game.editor.doc.id = "Kessel";
        app->game.editor.doc.name = "Kessel";
    }

    void draw() override {
        // Only tests that choose from File or Help ask for the menu.
        if (withMenu) app->drawMainMenu();
        // FirstUseEver places the window once and leaves it alone on later frames.
        ImGui::SetNextWindowPos(ImVec2(0.0f, 30.0f), ImGuiCond_FirstUseEver);
        ImGui::SetNextWindowSize(ImVec2(1100.0f, 600.0f), ImGuiCond_FirstUseEver);
        app->drawMissionWindow();
    }
    // The open dialog's items, else the window's.
    ImGuiWindow* panelWindow() override {
        // An entry is on the popup stack as soon as the popup is opened, but its Window stays null
        // until the popup is first drawn. Until then items are looked up in the Mission window.
        if (!GImGui->OpenPopupStack.empty() && GImGui->OpenPopupStack.back().Window != nullptr)
            return GImGui->OpenPopupStack.back().Window;
        return ImGui::FindWindowByName("Mission");
    }

    void openLastStand() {
        // Opens from an entry built by hand, so it needs neither a drawn frame nor the app's own
        // mission list.
        app->openMission({.id = "LastStand", .name = "Last Stand", .map = "Kessel", .file = lastStand});
        ASSERT_EQ(app->mission.missionId, "LastStand");
    }
    // One edit of the open mission at that time of the UI clock.
    void editAt(double seconds, const std::string& name) {
        // The undo list groups edits by this clock. Setting it lets a test place edits seconds
        // apart without waiting.
        GImGui->Time = seconds;
        app->mission.sections[0].setValue("Name", name);
        // Changing a section's value does nothing else by itself. This call, made after the
        // change, marks the mission changed, checks it again and records the undo step.
        app->noteMissionEdit();
    }
    // An unsaved edit, and the mission's own lines changed on disk: its save is refused.
    void editWithRefusedSave() {
        openLastStand();
        editAt(0.0, "Last Stand Edited");
        // Has to follow the opening, or the changed file would simply be the one opened. The
        // window edits Name and the disk changes Light, so a test can tell whose version won:
        // Night is the window's, Dusk the disk's.
        missionWindowEditOnDisk(lastStand, "Light = Night", "Light = Dusk");
    }
    std::string toast() const { return app->game.toastText; }
    bool dialogOpen() const {
        const ImGuiWindow* window = ImGui::FindWindowByName("Mission");
        if (window == nullptr) return false;
        // ImGui names a popup by the hash of its label seeded with the id of the window that
        // opened it. The whole stack is searched, because another popup may lie above the dialog.
        const ImGuiID dialog = ImHashStr("New mission", 0, window->ID);
        for (const ImGuiPopupData& popup : GImGui->OpenPopupStack)
            if (popup.PopupId == dialog) return true;
        return false;
    }

    test::ShippedEditorData data;
    std::string             missions;
    std::string             lastStand;
    bool                    withMenu = false;
};

// Tests compare the whole toast with this text, so a new wording in the app has to be made here as
// well.
constexpr const char* kMissionWindowChangedOnDisk =
    "Mission not saved: it was changed on disk since it was opened (Revert, or Save over it)";

// ---- opening and checking

TEST_F(MissionWindow, OpeningResetsTheWindowAndChecksTheMission) {
    // Leftovers as if from an earlier mission. Section 7 doesn't exist in Last Stand, which has
    // sections 0 to 3, so keeping it would select past the end.
    app->missionSection = 7;
    app->missionArea = 2;
    app->missionUndo.resize(3);
    openLastStand();
    EXPECT_FALSE(app->mission.changed);
    // Section 0 is the mission itself, so 1 is its first trigger. An area of -1 means none is
    // selected.
    EXPECT_EQ(app->missionSection, 1);
    EXPECT_EQ(app->missionArea, -1);
    EXPECT_TRUE(app->missionUndo.empty());
    // The baseline is the state the next edit steps back to, so it has to equal what was just
    // read.
    EXPECT_EQ(app->missionBaseline, app->mission.sections);
    EXPECT_TRUE(app->missionChecksOut) << app->missionCheckMessage;
    frame();
    EXPECT_TRUE(shows("Checks out: 4 areas, 2 objectives, 3 triggers")) << frameText;
    EXPECT_FALSE(shows("not this map"));
    EXPECT_TRUE(noImGuiError());
}

TEST_F(MissionWindow, AFileThatCantBeReadLeavesTheOpenMission) {
    openLastStand();
    editAt(0.0, "Kept");
    // Two ways to fail: here the file is missing, and below the file can be read but holds no
    // mission of that id. Neither may touch the open mission or its unsaved edit.
    app->openMission({.id = "LastStand", .name = "", .map = "", .file = missions + "/gone.ini"});
    EXPECT_NE(toast().find("gone.ini"), std::string::npos) << toast();
    EXPECT_EQ(app->mission.sections[0].value("Name"), "Kept");
    EXPECT_TRUE(app->mission.changed);
    app->openMission({.id = "NoSuchMission", .name = "", .map = "", .file = lastStand});
    EXPECT_NE(toast().find("NoSuchMission"), std::string::npos) << toast();
    EXPECT_EQ(app->mission.missionId, "LastStand");
}

TEST_F(MissionWindow, AFaultyTriggerLineIsShownAndShowMeSelectsItsTrigger) {
    // Changed before opening, because the check made on opening has to see the faulty line.
    missionWindowEditOnDisk(lastStand, "Do = Complete Survive", "Do = Flare Nowhere");
    openLastStand();
    EXPECT_FALSE(app->missionChecksOut);
    EXPECT_EQ(app->missionFaultSection, 2);
    EXPECT_EQ(app->missionFaultLine, 1);
    EXPECT_NE(app->missionCheckMessage.find("Nowhere"), std::string::npos) << app->missionCheckMessage;
    // Selects a trigger other than the faulty one, so that Show me has something to change.
    app->missionSection = 1;
    frame();
    EXPECT_TRUE(shows(app->missionCheckMessage)) << frameText;
    ASSERT_TRUE(clickItem("Show me"));
    EXPECT_EQ(app->missionSection, 2);
    // The click leaves a request for a tab, which the tab bar takes up while frames are drawn.
    // Afterwards missionTab is 4 and the request is back to -1, for none.
    frame();
    frame();
    EXPECT_EQ(app->missionTab, 4);
    EXPECT_EQ(app->missionTabRequest, -1);
}

TEST_F(MissionWindow, AMissionOfAnotherMapSaysWhichMapItPlaysOn) {
    // A mission of another map still opens and can be edited. The window only adds a line naming
    // its map.
    app->game.editor.doc.id = "Proving";
    openLastStand();
    frame();
    EXPECT_TRUE(shows("It plays on Kessel, not this map")) << frameText;
}

// ---- start options and the automatic open

TEST_F(MissionWindow, StartOptionsOpenTheMissionTabAndTriggerOnce) {
    // Both names are in another case than in the file: laststand finds LastStand, and HELD finds
    // the trigger in section 2. The first frame applies the options and empties missionId.
    app->options.missionId = "laststand";
    app->options.missionTab = 4;
    app->options.triggerName = "HELD";
    frame();
    EXPECT_EQ(app->mission.missionId, "LastStand");
    EXPECT_EQ(app->missionSection, 2);
    EXPECT_TRUE(app->options.missionId.empty());
    EXPECT_EQ(app->missionListMap, "Kessel");
    frame();
    EXPECT_EQ(app->missionTab, 4);
    // Applied once: choosing another trigger sticks.
    app->missionSection = 1;
    frame();
    EXPECT_EQ(app->missionSection, 1);
}

TEST_F(MissionWindow, AnUnknownTriggerLeavesTheFirstOneSelected) {
    app->options.missionId = "LastStand";
    app->options.triggerName = "Nope";
    frame();
    EXPECT_EQ(app->mission.missionId, "LastStand");
    // An unknown name is no error: the selection stays at section 1, where opening puts it, and
    // the tab at 0.
    EXPECT_EQ(app->missionSection, 1);
    EXPECT_EQ(app->missionTab, 0);
}

TEST_F(MissionWindow, TheFirstMissionOfTheMapOpensByItself) {
    struct Case {
        const char* map;
        const char* opened;  // empty: none
    };
    // Listed by file: frontier.ini's Rail Convoy plays on Kessel too.
    const Case cases[] = {{"Kessel", "RailConvoy"}, {"proving", "RiverCrossing"}, {"Hamlet", ""}};
    for (const Case& c : cases) {
        // A fresh app for each map, because a mission opens by itself only while none is open.
        app = std::make_unique<MapEditorApp>();
        app->game.editor.doc.id = c.map;
        frame();
        EXPECT_EQ(app->mission.missionId, c.opened) << c.map;
        // The id is remembered as it was given, even for Hamlet, where the search finds no
        // mission. A repeat of the search then waits for another id.
        EXPECT_EQ(app->missionListMap, c.map);
    }
    // Each change of the map's id looks again while no mission is open...
    app->game.editor.doc.id = "Kessel";
    // The loop ended on Hamlet, so this app still has no mission open.
    frame();
    EXPECT_EQ(app->mission.missionId, "RailConvoy");
    // ...and never while one is.
    app->game.editor.doc.id = "Proving";
    frame();
    EXPECT_EQ(app->mission.missionId, "RailConvoy");
    // With a mission open the new id isn't looked up at all, so the remembered one stays Kessel.
    EXPECT_EQ(app->missionListMap, "Kessel");
}

// ---- the combo and the window without a mission

TEST_F(MissionWindow, TheComboListsThisMapsMissionsFirst) {
    frame();
    ASSERT_TRUE(openCombo("##mission"));
    frame();
    // Kessel's two in list order, then the other map's.
    const size_t rail = frameText.find("Rail Convoy  (RailConvoy, frontier.ini)");
    const size_t last = frameText.find("Last Stand  (LastStand, laststand.ini)");
    const size_t others = frameText.find("On other maps");
    const size_t river = frameText.find("River Crossing  (RiverCrossing, frontier.ini)");
    // All four have to be found before they are compared. npos is the largest size_t, so a missing
    // row would otherwise count as coming last.
    ASSERT_NE(rail, std::string::npos) << frameText;
    ASSERT_NE(last, std::string::npos) << frameText;
    ASSERT_NE(others, std::string::npos) << frameText;
    ASSERT_NE(river, std::string::npos) << frameText;
    EXPECT_LT(rail, last);
    EXPECT_LT(last, others);
    EXPECT_LT(others, river);
}

TEST_F(MissionWindow, AMapNeverSavedListsEveryMissionUnderOtherMapsAndMakesNone) {
    app->game.editor.doc.id.clear();
    frame();
    EXPECT_TRUE(app->mission.sections.empty());
    EXPECT_TRUE(shows("No mission is open. Pick one above")) << frameText;
    ASSERT_TRUE(openCombo("##mission"));
    frame();
    const size_t others = frameText.find("On other maps");
    ASSERT_NE(others, std::string::npos) << frameText;
    EXPECT_LT(others, frameText.find("(LastStand, laststand.ini)"));
    EXPECT_LT(others, frameText.find("(RiverCrossing, frontier.ini)"));
    // While the combo's list is open, panelWindow returns that popup, and New... would be looked
    // for in the wrong window.
    closePopups();
    // New... is disabled: a click opens no dialog.
    clickItem("New...");
    frame();
    EXPECT_FALSE(dialogOpen());
}

TEST_F(MissionWindow, ChoosingAnotherMissionSavesTheOpenOneFirst) {
    openLastStand();
    editAt(0.0, "Last Stand Edited");
    frame();
    // A row's id is the hash of its label, so the text has to match the row exactly, down to the
    // two spaces before the bracket.
    ASSERT_TRUE(chooseInCombo("##mission", [](ImGuiID popup) {
        return rowEntry(popup, 0, "River Crossing  (RiverCrossing, frontier.ini)");
    }));
    EXPECT_EQ(app->mission.missionId, "RiverCrossing");
    EXPECT_NE(test::fileBytes(lastStand).find("Name = Last Stand Edited"), std::string::npos);
    EXPECT_EQ(toast(), "Mission saved");
}

TEST_F(MissionWindow, ChoosingAnotherMissionKeepsEditsWhoseSaveFailed) {
    editWithRefusedSave();
    // Read after the outside change, so the comparison at the end shows that the refused save
    // wrote nothing.
    const std::string onDisk = test::fileBytes(lastStand);
    frame();
    ASSERT_TRUE(chooseInCombo("##mission", [](ImGuiID popup) {
        return rowEntry(popup, 0, "River Crossing  (RiverCrossing, frontier.ini)");
    }));
    EXPECT_EQ(app->mission.missionId, "LastStand");
    EXPECT_EQ(app->mission.sections[0].value("Name"), "Last Stand Edited");
    EXPECT_TRUE(app->mission.changed);
    EXPECT_EQ(toast(), kMissionWindowChangedOnDisk);
    EXPECT_TRUE(app->missionChangedOnDisk);
    EXPECT_EQ(test::fileBytes(lastStand), onDisk);
}

// ---- save, revert and a file changed on disk

TEST_F(MissionWindow, SaveWritesTheMissionAndRevertReadsItBack) {
    openLastStand();
    frame();
    EXPECT_TRUE(shows("Last Stand")) << frameText;
    // Nothing to save: the buttons do nothing.
    clickItem("Save");
    EXPECT_TRUE(toast().empty()) << toast();

    editAt(0.0, "Saved Name");
    ASSERT_TRUE(clickItem("Save"));
    EXPECT_EQ(toast(), "Mission saved");
    EXPECT_FALSE(app->mission.changed);
    EXPECT_NE(test::fileBytes(lastStand).find("Name = Saved Name"), std::string::npos);
    // Last Stand comes last because the list goes by file: frontier.ini before laststand.ini.
    EXPECT_EQ(app->missionList.back().name, "Saved Name");  // listed again

    // Reverting goes back to the last save, not to the state first opened, and drops the undo
    // steps with the edit.
    editAt(5.0, "Dropped Name");
    ASSERT_TRUE(clickItem("Revert"));
    EXPECT_EQ(app->mission.sections[0].value("Name"), "Saved Name");
    EXPECT_FALSE(app->mission.changed);
    EXPECT_TRUE(app->missionUndo.empty());
}

TEST_F(MissionWindow, ASaveWithAMistakeSaysSo) {
    openLastStand();
    app->mission.sections[2].setValue("Do", "Flare Nowhere");
    app->noteMissionEdit();
    ASSERT_FALSE(app->missionChecksOut);
    // A mistake doesn't stop a save, so half-finished work can be kept. It is test play that
    // refuses such a mission.
    EXPECT_TRUE(app->saveMission(false));
    EXPECT_EQ(toast(), "Mission saved (it has a mistake the game will refuse)");
    // A second save has nothing to write and says nothing.
    app->game.toastText.clear();
    EXPECT_TRUE(app->saveMission(false));
    EXPECT_TRUE(toast().empty());
}

// A mission file that can't be written says the system's reason on the status line.
TEST_F(MissionWindow, AFailedWriteIsToldWithTheSystemsReason) {
    openLastStand();
    editAt(0.0, "Last Stand Edited");
    // The mission's file now lies under a plain file: no folder can hold it.
    const std::string path = lastStand + "/laststand.ini";
    app->mission.path = path;
    EXPECT_FALSE(app->saveMission(false));
    // The save writes to a side file ending .saving, so that is the name in the message. The last
    // part is the system's own text for a path that passes through a plain file.
    EXPECT_EQ(toast(), "Mission not saved: can't write " + path + ".saving: Not a directory");
    EXPECT_TRUE(app->mission.changed);
}

TEST_F(MissionWindow, AFileChangedOnDiskIsSavedOverOnlyWhenAsked) {
    editWithRefusedSave();
    frame();
    ASSERT_TRUE(clickItem("Save"));
    EXPECT_EQ(toast(), kMissionWindowChangedOnDisk);
    EXPECT_TRUE(app->missionChangedOnDisk);
    EXPECT_TRUE(app->mission.changed);
    // The refused save sets missionChangedOnDisk. Another frame has to be drawn before the notice
    // and its buttons can be seen and clicked.
    frame();
    EXPECT_TRUE(shows("Its file changed on disk since it was opened.")) << frameText;

    ASSERT_TRUE(clickItem("Save over it"));
    EXPECT_FALSE(app->missionChangedOnDisk);
    EXPECT_FALSE(app->mission.changed);
    const std::string text = test::fileBytes(lastStand);
    EXPECT_NE(text.find("Name = Last Stand Edited"), std::string::npos) << text;
    // Saving over it doesn't merge. The window's version replaces the whole mission, so Light goes
    // from Dusk back to Night.
    EXPECT_NE(text.find("Light = Night"), std::string::npos) << text;
}

TEST_F(MissionWindow, KeepTheirsReadsTheFileAsItIsOnDisk) {
    editWithRefusedSave();
    // This refused save is what discovers the change on disk and brings up the notice with the
    // button clicked below.
    EXPECT_FALSE(app->saveMission(false));
    frame();
    ASSERT_TRUE(clickItem("Keep theirs (revert)"));
    EXPECT_FALSE(app->missionChangedOnDisk);
    EXPECT_FALSE(app->mission.changed);
    // The disk's version wins as a whole: its Light is taken, and the Name edited in the window is
    // gone.
    EXPECT_EQ(app->mission.sections[0].value("Light"), "Dusk");
    EXPECT_EQ(app->mission.sections[0].value("Name"), "Last Stand");
    EXPECT_TRUE(app->missionUndo.empty());
}

// ---- quitting

TEST_F(MissionWindow, QuittingWaitsForTheMissionsSaveAndGoesOnAfterRevert) {
    withMenu = true;
    editWithRefusedSave();
    // Exit saves the mission first, and a refused save cancels the quit instead of losing the
    // edit.
    ASSERT_TRUE(choose({"File", "Exit"}));
    EXPECT_FALSE(app->quitRequested);
    EXPECT_EQ(toast(), kMissionWindowChangedOnDisk);
    EXPECT_EQ(app->mission.sections[0].value("Name"), "Last Stand Edited");

    // After the revert there is nothing left to save, so the second Exit goes through.
    ASSERT_TRUE(clickItem("Revert"));
    EXPECT_FALSE(app->mission.changed);
    ASSERT_TRUE(choose({"File", "Exit"}));
    EXPECT_TRUE(app->quitRequested);
}

TEST_F(MissionWindow, QuittingSavesTheMission) {
    withMenu = true;
    openLastStand();
    editAt(0.0, "Saved On Exit");
    ASSERT_TRUE(choose({"File", "Exit"}));
    EXPECT_TRUE(app->quitRequested);
    EXPECT_NE(test::fileBytes(lastStand).find("Name = Saved On Exit"), std::string::npos);
}

TEST_F(MissionWindow, HelpMissionGuideOpensTheGuide) {
    withMenu = true;
    frame();
    ASSERT_TRUE(choose({"Help", "Mission guide"}));
    EXPECT_TRUE(app->missionGuideOpen);
    // The toast is checked as well as the flag, in case the guide was reported as not available.
    EXPECT_EQ(toast().find("not available"), std::string::npos) << toast();
}

// ---- undo

TEST_F(MissionWindow, EditsLessThanASecondApartAreOneUndoStep) {
    struct Case {
        double  gap;  // seconds between edits
        int32_t edits;
        size_t  steps;
    };
    // The gap is counted from the edit before, not from the first of the group: 20 edits 0.5 s
    // apart span 9.5 s and are still one step. Exactly 1.0 s still joins, while 1.01 s starts a
    // new step.
    const Case cases[] = {{0.5, 20, 1}, {1.5, 2, 2}, {1.0, 3, 1}, {1.01, 3, 3}};
    for (const Case& c : cases) {
        // Nothing is saved in this loop, so opening again gives every case the same start and an
        // empty undo list.
        openLastStand();
        const MissionSnapshot opened = app->mission.sections;
        for (int32_t i = 0; i < c.edits; ++i) editAt(100.0 + c.gap * i, "Step " + std::to_string(i));
        const MissionSnapshot edited = app->mission.sections;
        EXPECT_EQ(app->missionUndo.size(), c.steps) << c.gap;
        for (size_t i = 0; i < c.steps; ++i) app->undoMission(false);
        EXPECT_EQ(app->mission.sections, opened) << c.gap;
        // Undo is itself a change: the mission counts as unsaved even when it is back at the
        // opened state.
        EXPECT_TRUE(app->mission.changed);
        for (size_t i = 0; i < c.steps; ++i) app->undoMission(true);
        EXPECT_EQ(app->mission.sections, edited) << c.gap;
        // The baseline has to follow undo and redo, or the next edit would record a state other
        // than the one shown.
        EXPECT_EQ(app->missionBaseline, edited);
    }
}

TEST_F(MissionWindow, TheTwoHundredAndFirstStepDropsTheOldest) {
    openLastStand();
    for (int32_t i = 1; i <= 201; ++i) editAt(2.0 * i, "Step " + std::to_string(i));
    ASSERT_EQ(app->missionUndo.size(), 200u);
    // Each step holds the state before its edit. The 201 edits record the opened state and then
    // Step 1 to Step 200. The limit of 200 drops the opened state, and Step 201 is the current
    // one, not in the list.
    EXPECT_EQ(app->missionUndo.front()[0].value("Name"), "Step 1");
    EXPECT_EQ(app->missionUndo.back()[0].value("Name"), "Step 200");
}

TEST_F(MissionWindow, NothingToUndoRightAfterOpening) {
    app->undoMission(false);
    EXPECT_EQ(toast(), "Nothing to undo in the mission");  // no mission at all
    openLastStand();
    const MissionSnapshot opened = app->mission.sections;
    app->undoMission(false);
    EXPECT_EQ(toast(), "Nothing to undo in the mission");
    app->undoMission(true);
    EXPECT_EQ(toast(), "Nothing to redo in the mission");
    // A refused undo or redo leaves the sections alone and doesn't mark the mission changed.
    EXPECT_EQ(app->mission.sections, opened);
    EXPECT_FALSE(app->mission.changed);
}

TEST_F(MissionWindow, AnEditAfterAnUndoEmptiesTheRedoList) {
    openLastStand();
    editAt(10.0, "One");
    editAt(20.0, "Two");
    app->undoMission(false);
    ASSERT_EQ(app->missionRedo.size(), 1u);
    // Right after an undo even a quick edit is a step of its own.
    editAt(20.1, "Three");
    EXPECT_TRUE(app->missionRedo.empty());
    // The list held the opened state and One, lost One to the undo, and got it back when Three was
    // recorded. The next undo therefore leads to One, and Two is gone for good.
    EXPECT_EQ(app->missionUndo.size(), 2u);
    app->undoMission(false);
    EXPECT_EQ(app->mission.sections[0].value("Name"), "One");
}

TEST_F(MissionWindow, UndoThatRemovesTheSelectedTriggerSelectsTheLastSection) {
    openLastStand();
    MissionSection extra;
    extra.type = "Trigger";
    extra.id = "Extra";
    extra.insertLine("When", "Time 10");
    extra.insertLine("Do", "Win");
    GImGui->Time = 50.0;
    app->mission.sections.push_back(extra);
    app->noteMissionEdit();
    // Selects Extra, the fifth section. The undo leaves sections 0 to 3, so the selection has to
    // come back to 3.
    app->missionSection = 4;
    app->missionArea = 1;
    app->undoMission(false);
    EXPECT_EQ(app->mission.sections.size(), 4u);
    EXPECT_EQ(app->missionSection, 3);
    EXPECT_EQ(app->missionArea, -1);
    // Puts the last edit well in the past, so the next one is a step of its own even at time 0: 0
    // - (-10) is more than a second.
    EXPECT_EQ(app->missionLastEditTime, -10.0);
}

TEST_F(MissionWindow, CtrlZAndCtrlYUndoTheMissionWhileItsWindowHasFocus) {
    openLastStand();
    editAt(0.0, "Edited");
    // Set by hand because no frame is drawn here. With the focus, the undo keys go to the mission.
    app->missionWindowFocused = true;
    bool keysHeld[kKeyCount] = {};
    InputState& input = app->game.input;
    input.keysHeld = keysHeld;
    const auto press = [&](SDL_Scancode key, bool shift) {
        keysHeld[SDL_SCANCODE_LCTRL] = true;
        keysHeld[SDL_SCANCODE_LSHIFT] = shift;
        input.keysPressed[key] = 1;
        app->handleShortcuts();
    };
    // Undo, redo by Ctrl+Shift+Z, undo again, then redo by Ctrl+Y: both redo keys have to bring
    // the edit back.
    press(SDL_SCANCODE_Z, false);
    EXPECT_EQ(app->mission.sections[0].value("Name"), "Last Stand");
    press(SDL_SCANCODE_Z, true);
    EXPECT_EQ(app->mission.sections[0].value("Name"), "Edited");
    press(SDL_SCANCODE_Z, false);
    press(SDL_SCANCODE_Y, false);
    EXPECT_EQ(app->mission.sections[0].value("Name"), "Edited");
    // The input holds only a pointer to this test's local array, which ends with the test.
    input.keysHeld = nullptr;
}

TEST_F(MissionWindow, CtrlSSavesTheMapThenTheMission) {
    // Ctrl+S saves the map as well, so this test needs a real one. Its id ends up as Custom in
    // place of the Kessel given in SetUp.
    app->game.openEditor(nullptr, 256);
    openLastStand();
    editAt(0.0, "Saved With The Map");
    bool keysHeld[kKeyCount] = {};
    // The right Ctrl key counts too; the undo test uses the left one.
    keysHeld[SDL_SCANCODE_RCTRL] = true;
    InputState& input = app->game.input;
    input.keysHeld = keysHeld;
    input.keysPressed[SDL_SCANCODE_S] = 1;
    app->handleShortcuts();
    input.keysHeld = nullptr;
    EXPECT_EQ(app->game.editor.doc.id, "Custom");
    EXPECT_FALSE(app->game.editor.changed);
    EXPECT_FALSE(app->mission.changed);
    EXPECT_NE(test::fileBytes(lastStand).find("Name = Saved With The Map"), std::string::npos);
}

// ---- the New mission dialog

TEST_F(MissionWindow, NewMissionOffersTheMapsNameAndFile) {
    frame();
    ASSERT_TRUE(clickItem("New..."));
    frame();
    EXPECT_TRUE(dialogOpen());
    // Both are made from the map's id, Kessel: with Mission added for the name, and in lower case
    // with .ini for the file. The mission's id is the name with its space taken out.
    EXPECT_EQ(app->newMissionName, "Kessel Mission");
    EXPECT_EQ(app->newMissionFile, "kessel.ini");
    const std::string where = (std::filesystem::path(data.user) / "missions" / "kessel.ini").string();
    EXPECT_TRUE(shows("Id KesselMission, in " + where + " (added to its end)")) << frameText;
    ASSERT_TRUE(clickItem("Cancel"));
    frame();
    EXPECT_FALSE(dialogOpen());
}

TEST_F(MissionWindow, NewMissionRefusesATakenIdAndABadFileName) {
    struct Case {
        const char* name;
        const char* file;
        const char* id;
        bool        taken;
        bool        badFile;
    };
    // The id is made from the name: laststand gets a capital, and a name with no usable characters
    // falls back to Custom. The file has to end in .ini in lower case, have something before it,
    // and hold no slash, backslash or colon.
    const Case cases[] = {
        {"Kessel Mission", "kessel.ini", "KesselMission", false, false},
        {"Last Stand", "kessel.ini", "LastStand", true, false},
        {"laststand", "kessel.ini", "Laststand", true, false},     // ids compare in any case
        {"Rail Convoy", "kessel.ini", "RailConvoy", true, false},  // listed, on another map
        {"?!;#", "k.ini", "Custom", false, false},
        {"Raid", "kessel.INI", "Raid", false, true},
        {"Raid", "sub/kessel.ini", "Raid", false, true},
        {"Raid", "sub\\kessel.ini", "Raid", false, true},
        {"Raid", "c:kessel.ini", "Raid", false, true},
        {"Raid", ".ini", "Raid", false, true},
        {"Raid", "", "Raid", false, true},
    };
    frame();
    ASSERT_TRUE(clickItem("New..."));
    for (const Case& c : cases) {
        app->newMissionName = c.name;
        app->newMissionFile = c.file;
        frame();
        EXPECT_TRUE(shows(std::string("Id ") + c.id + ", in ")) << c.name << "\n" << frameText;
        EXPECT_EQ(shows("A mission with that id is already there"), c.taken) << c.name;
        EXPECT_EQ(shows("The file is a name ending .ini"), c.badFile) << c.file;
        // Rows without a fault stop here. Clicking Create for them would make the mission and
        // close the dialog the later rows need.
        if (!c.taken && !c.badFile) continue;
        // Create is disabled: a click makes nothing.
        clickItem("Create");
        frame();
        EXPECT_TRUE(dialogOpen()) << c.name << " " << c.file;
        EXPECT_FALSE(fs::exists(missions + "/kessel.ini"));
        EXPECT_EQ(app->mission.missionId, "RailConvoy");  // the one opened by itself
    }
}

TEST_F(MissionWindow, CreateMakesTheMissionTheOpenOne) {
    app->game.world = std::make_unique<MatchWorld>(rules());
    app->game.world->playerCount = 1;  // one start: one start area
    // Start places are rounded to the nearest whole number in the file: 60.4 gives 60 and 99.5
    // gives 100, as in the Area line below.
    app->game.world->starts[0] = {60.4f, 99.5f};
    frame();
    ASSERT_TRUE(clickItem("New..."));
    // The semicolon is written as a comma in the Name line. The id drops it and joins the words
    // with capitals: NightRaid.
    app->newMissionName = "Night; raid";
    frame();
    ASSERT_TRUE(clickItem("Create"));
    frame();
    EXPECT_FALSE(dialogOpen());
    EXPECT_EQ(app->mission.missionId, "NightRaid");
    EXPECT_EQ(app->mission.path, missions + "/kessel.ini");
    EXPECT_EQ(app->missionSection, 1);
    EXPECT_FALSE(app->mission.changed);
    EXPECT_TRUE(app->missionUndo.empty());
    EXPECT_TRUE(app->missionChecksOut) << app->missionCheckMessage;
    // The two missions of frontier.ini, Last Stand and the new one: the list is read again after
    // Create.
    EXPECT_EQ(app->missionList.size(), 4u);
    const std::string text = test::fileBytes(missions + "/kessel.ini");
    EXPECT_NE(text.find("Area      = Start1 60 100 40\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("Start2"), std::string::npos) << text;
    EXPECT_NE(text.find("Name      = Night, raid\n"), std::string::npos) << text;
}

TEST_F(MissionWindow, CreateWaitsForTheOpenMissionsSave) {
    editWithRefusedSave();
    frame();
    ASSERT_TRUE(clickItem("New..."));
    frame();
    ASSERT_TRUE(clickItem("Create"));
    frame();
    EXPECT_TRUE(dialogOpen());
    EXPECT_EQ(toast(), kMissionWindowChangedOnDisk);
    EXPECT_EQ(app->mission.missionId, "LastStand");
    EXPECT_EQ(app->mission.sections[0].value("Name"), "Last Stand Edited");
    EXPECT_TRUE(app->mission.changed);
    // The open mission is saved before the new file is made, so a refused save leaves nothing
    // behind.
    EXPECT_FALSE(fs::exists(missions + "/kessel.ini"));
}

TEST_F(MissionWindow, CreateRefusedKeepsTheDialogOpen) {
    fs::create_directories(missions + "/kessel.ini");  // a folder where the file would go
    frame();
    ASSERT_TRUE(clickItem("New..."));
    frame();
    ASSERT_TRUE(clickItem("Create"));
    frame();
    EXPECT_TRUE(dialogOpen());
    // Create reads the file before writing, because a new mission is added to the end of what is
    // there. The folder fails at that read.
    EXPECT_EQ(toast(), "can't read " + missions + "/kessel.ini");
    EXPECT_EQ(app->mission.missionId, "RailConvoy");  // the one opened by itself
}

// ---- test play

TEST_F(MissionWindow, TestPlayRefusesAMissionThatDoesNotCheckOut) {
    missionWindowEditOnDisk(lastStand, "Do = Complete Survive", "Do = Flare Nowhere");
    openLastStand();
    editAt(0.0, "Unsaved");
    const std::string onDisk = test::fileBytes(lastStand);
    app->testPlayMission();
    EXPECT_EQ(toast(), "Fix the mission first: " + app->missionCheckMessage);
    // The check comes before the save, so a refused test play neither writes the file nor clears
    // the changed mark.
    EXPECT_EQ(test::fileBytes(lastStand), onDisk);
    EXPECT_TRUE(app->mission.changed);
}

TEST_F(MissionWindow, TestPlayOfAMissionForAnotherMapSavesItThenRefuses) {
    app->game.editor.doc.id = "Proving";
    openLastStand();
    // Playing on another map isn't a mistake in the mission: the check passes, and only test play
    // minds.
    ASSERT_TRUE(app->missionChecksOut) << app->missionCheckMessage;
    editAt(0.0, "Saved First");
    app->testPlayMission();
    EXPECT_EQ(toast(), "This mission plays on another map: open that map to test play it");
    // The save comes before the maps are compared, so the edit is on disk although play is
    // refused.
    EXPECT_FALSE(app->mission.changed);
    EXPECT_NE(test::fileBytes(lastStand).find("Name = Saved First"), std::string::npos);
}

TEST_F(MissionWindow, TestPlayStopsWhenTheSaveFails) {
    editWithRefusedSave();
    app->testPlayMission();
    // Had test play gone on after the failed save, a later message would stand here instead.
    EXPECT_EQ(toast(), kMissionWindowChangedOnDisk);
}

TEST_F(MissionWindow, TestPlayWithoutTheGameSaysWhy) {
    openLastStand();
    app->testPlayMission();
    // rfind from position 0 tests only the start of the toast. The mission checks out, is saved
    // and plays on this map, so starting the game is the step that fails, and the reason after the
    // colon is left open.
    EXPECT_EQ(toast().rfind("Can't start the game: ", 0), 0u) << toast();
}

}  // namespace
}  // namespace bkn
