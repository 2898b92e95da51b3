// The keyboard after a dialog closes, and the words of every undo and redo:
// a closed dialog or whole-map window leaves Ctrl+Z to the map, and the status
// line says which document a step was undone or redone in and what it did.

#include "editor/app/editor_app.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <SDL3/SDL_scancode.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "editor/app/map_step_name.h"
#include "editor/mission/mission_step_name.h"
#include "editor/tools/editor_fixture.h"
#include "sim/match_world.h"
#include "ui_test_frame.h"

namespace bkn {
namespace {

namespace fs = std::filesystem;

// Ctrl (and Shift) with key, as the loop hands them to the shortcuts.
void pressWithCtrl(MapEditorApp& app, SDL_Scancode key, bool shift) {
    bool keysHeld[kKeyCount] = {};
    keysHeld[SDL_SCANCODE_LCTRL] = true;
    keysHeld[SDL_SCANCODE_LSHIFT] = shift;
    InputState& input = app.game.input;
    input.keysHeld = keysHeld;
    input.keysPressed[key] = 1;
    app.handleShortcuts();
    input.keysHeld = nullptr;
}

// The whole editor's UI over a new map, with Last Stand open in the Mission window.
class UndoWords : public UiFrameTest {
protected:
    void SetUp() override {
        UiFrameTest::SetUp();
        const std::string missions = data.user + "/missions";
        fs::create_directories(missions);
        lastStand = missions + "/laststand.ini";
        fs::copy_file(fs::path(test::shippedDataDir()) / "missions" / "laststand.ini", lastStand);
        app->game.openEditor(nullptr, 256);
        ASSERT_NE(app->game.world, nullptr);
        app->openMission({.id = "LastStand", .name = "Last Stand", .map = "Kessel", .file = lastStand});
        ASSERT_EQ(app->mission.missionId, "LastStand");
    }
    void draw() override { app->drawUi(uiFrame++); }

    std::string toast() const { return app->game.toastText; }

    test::ShippedEditorData data;
    std::string             lastStand;
    int32_t                 uiFrame = 0;
};

// ---- the keyboard after a dialog

TEST_F(UndoWords, AClosedDialogLeavesCtrlZToTheMap) {
    struct Case {
        const char*                        window;  // its title bar's close button ends it
        std::function<void(MapEditorApp&)> open;
    };
    const Case cases[] = {
        {"Map check", [](MapEditorApp& a) { a.mapCheck.windowOpen = true; }},
        {"Heightmap", [](MapEditorApp& a) { a.heightmapWindowOpen = true; }},
        {"Map size", [](MapEditorApp& a) { a.mapSizeWindowOpen = true; }},
        {"Mission guide", [](MapEditorApp& a) { a.missionGuideOpen = true; }},
        {"Controls", [](MapEditorApp& a) { a.popupKind = MapEditorApp::kControlsPopup; }},
    };
    for (const Case& c : cases) {
        // The Mission window has the keyboard, and a trigger is added there.
        app->options.focusWindow = "Mission";
        uiFrame = 0;
        for (int32_t i = 0; i < 10; ++i) frame();
        app->options.focusWindow.clear();
        ASSERT_TRUE(app->missionWindowFocused) << c.window;
        GImGui->Time += 5.0;  // a step of its own
        app->addMissionTrigger("Trigger2", {"Time 60"}, {"Win"});
        app->noteMissionEdit();
        ASSERT_GT(app->mission.findTrigger("Trigger2"), 0) << c.window;

        c.open(*app);
        frame();
        frame();
        ImGuiWindow* window = ImGui::FindWindowByName(c.window);
        ASSERT_NE(window, nullptr) << c.window;
        ASSERT_TRUE(clickIn(window->Rect(), ImHashStr("#CLOSE", 0, window->ID))) << c.window;
        // Over the 3-D view, in the middle of the window.
        for (int32_t i = 0; i < 3; ++i) frame(ImVec2(640.0f, 360.0f), false);
        EXPECT_FALSE(ImGui::FindWindowByName(c.window)->WasActive) << c.window;
        EXPECT_FALSE(app->missionWindowFocused) << c.window;

        pressWithCtrl(*app, SDL_SCANCODE_Z, false);
        EXPECT_GT(app->mission.findTrigger("Trigger2"), 0) << c.window;
        EXPECT_TRUE(app->missionRedo.empty()) << c.window;
        EXPECT_EQ(toast(), "Nothing to undo") << c.window;
        // Taken away again for the next case.
        app->undoMission(false);
        ASSERT_LT(app->mission.findTrigger("Trigger2"), 0) << c.window;
        app->missionRedo.clear();
    }
    EXPECT_TRUE(noImGuiError());
}

// ---- the words of the mission's steps

TEST_F(UndoWords, EachMissionStepIsNamedOnUndoAndRedo) {
    struct Case {
        const char*                            name;  // the status line's words for the step
        std::function<void(MapEditorApp&)>     edit;
    };
    const Case cases[] = {
        {"Trigger2 added", [](MapEditorApp& a) { a.addMissionTrigger("Trigger2", {"Time 60"}, {"Win"}); }},
        {"Mission: Name changed", [](MapEditorApp& a) { a.mission.sections[0].setValue("Name", "Renamed"); }},
        {"Held: When changed", [](MapEditorApp& a) { a.mission.sections[2].setValue("When", "Wave 5"); }},
        {"Lost removed",
         [](MapEditorApp& a) { a.mission.sections.erase(a.mission.sections.begin() + 1); }},
    };
    double now = 100.0;
    for (const Case& c : cases) {
        GImGui->Time = now += 5.0;  // each edit a step of its own
        c.edit(*app);
        app->noteMissionEdit();
    }
    for (size_t i = std::size(cases); i-- > 0;) {
        app->missionWindowFocused = true;
        pressWithCtrl(*app, SDL_SCANCODE_Z, false);
        EXPECT_EQ(toast(), std::string("Undo (mission): ") + cases[i].name);
    }
    for (const Case& c : cases) {
        pressWithCtrl(*app, SDL_SCANCODE_Y, false);
        EXPECT_EQ(toast(), std::string("Redo (mission): ") + c.name);
    }
}

// ---- the words of the map's steps

TEST_F(UndoWords, EachMapStepIsNamedOnUndoAndRedo) {
    struct Case {
        const char*                        name;
        std::function<void(MapEditorApp&)> edit;  // after the undo snapshot
    };
    const Case cases[] = {
        {"Unit added",
         [](MapEditorApp& a) {
             a.game.world->spawnMapObjects({.player = 1, .id = "RifleInfantry", .x = 100.0f, .z = 120.0f});
         }},
        {"Ground shaped", [](MapEditorApp& a) { a.game.world->terrain.heights[300] += 2.0f; }},
        {"Prop added", [](MapEditorApp& a) { a.game.world->decorProps.push_back({.id = "Tree", .x = 30.0f, .z = 40.0f}); }},
    };
    for (const Case& c : cases) {
        app->game.pushUndo();
        c.edit(*app);
    }
    app->missionWindowFocused = false;
    for (size_t i = std::size(cases); i-- > 0;) {
        pressWithCtrl(*app, SDL_SCANCODE_Z, false);
        EXPECT_EQ(toast(), std::string("Undo (map): ") + cases[i].name);
    }
    for (const Case& c : cases) {
        pressWithCtrl(*app, SDL_SCANCODE_Z, true);
        EXPECT_EQ(toast(), std::string("Redo (map): ") + c.name);
    }
    pressWithCtrl(*app, SDL_SCANCODE_Y, false);
    EXPECT_EQ(toast(), "Nothing to redo");
}

// The words alone, for steps the UI makes seldom.
TEST(StepNames, SayWhatChangedShortly) {
    MapDef before;
    before.heights.assign(9, 0.0f);
    struct Case {
        const char*                  name;
        std::function<void(MapDef&)> change;
    };
    const Case cases[] = {
        {"3 props removed",
         [](MapDef& m) { m.decor.clear(); }},
        {"Map resized", [](MapDef& m) { m.widthCells = 128; m.heights.assign(4, 1.0f); }},
        {"Road added, Ground painted", [](MapDef& m) { m.roadPaths.emplace_back(); m.paint1.assign(9, 1u); }},
        {"Supply caches changed", [](MapDef& m) { m.caches[0].amount = 5; }},
        {"Structure added, Map settings changed",
         [](MapDef& m) { m.units.push_back({.id = "HQ", .isUnit = false}); m.teams = "12"; }},
        {"Start added, Unit added and more",
         [](MapDef& m) { m.starts.emplace_back(); m.units.emplace_back(); m.sky = "Dusk"; }},
    };
    before.decor.resize(3);
    before.caches.resize(1);
    for (const Case& c : cases) {
        MapDef after = before;
        c.change(after);
        EXPECT_EQ(mapStepName(before, after), c.name);
    }
    EXPECT_EQ(mapStepName(before, before), "no change");

    std::vector<MissionSection> mission(3);
    mission[0].type = "Mission";
    mission[1].type = mission[2].type = "Trigger";
    mission[1].id = "Alpha";
    mission[2].id = "Beta";
    std::vector<MissionSection> renamed = mission;
    renamed[1].id = "Gamma";
    EXPECT_EQ(missionStepName(mission, renamed), "Alpha renamed Gamma");
    std::vector<MissionSection> emptied = {mission[0]};
    EXPECT_EQ(missionStepName(mission, emptied), "Alpha and Beta removed");
    std::vector<MissionSection> lined = mission;
    lined[1].insertLine("Do", "Win");
    lined[2].insertLine("Do", "Lose");
    EXPECT_EQ(missionStepName(mission, lined), "Alpha and Beta changed");
}

}  // namespace
}  // namespace bkn
