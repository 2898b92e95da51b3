// The Edit and Map menu entries and the shortcuts that run editing operations,
// chosen in real UI frames without a window, and the scripted Measure start.

#include "editor/app/editor_app.h"
#include "editor/app/editor_menu.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include <SDL3/SDL_scancode.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "editor/tools/editor_fixture.h"
#include "editor/tools/undo_history.h"
#include "game/log_lines.h"
#include "ui_test_frame.h"

namespace bkn {
namespace {

using test::EditorGame;

// Whether an operation of the Game does its work in this build: it runs on a
// Game of its own, set up as the test's, and says whether anything changed.
size_t menuMapUnits(Game& game) {
    size_t count = 0;
    game.world->registry.view<Unit, FromMap>().each([&](Entity, const Unit&, const FromMap&) { ++count; });
    return count;
}

Entity menuFirstMapUnit(Game& game) {
    Entity found = kNullEntity;
    game.world->registry.view<Unit, FromMap>().each([&](Entity e, const Unit&, const FromMap&) {
        if (found == kNullEntity) found = e;
    });
    return found;
}

// A Scout of start 1 at (100, 100), placed as the map's units are.
void menuPlaceScout(Game& game) {
    MapDef map = game.captureEditorDoc();
    map.units.push_back({.player = 0, .id = "Scout", .isUnit = true, .x = 100.0f, .z = 100.0f});
    game.loadEditorDoc(map);
}

// A prop of the data's one model at (60, 60), picked.
void menuPickProp(Game& game) {
    game.world->decorProps.push_back({.id = "HQ", .x = 60.0f, .z = 60.0f});
    game.editor.pick = {PickKind::Prop, game.world->decorProps.size() - 1, kNullEntity};
}

// The same country road twice, laid as the map's roads are.
void menuStackRoads(Game& game) {
    RoadPath road;
    road.points = {{20.0f, 60.0f}, {200.0f, 60.0f}};
    MapDef map = game.captureEditorDoc();
    map.roadPaths = {road, road};
    game.loadEditorDoc(map);
}

class MenuOperations : public UiFrameTest {
protected:
    void SetUp() override {
        UiFrameTest::SetUp();
        app->game.openEditor(nullptr, 256);
        ASSERT_NE(app->game.world, nullptr);
    }
    void draw() override { app->drawMainMenu(); }

    Game&        game() { return app->game; }
    EditorState& editor() { return app->game.editor; }


    test::EditorData data;
};

// ---- Remove stacked roads

TEST_F(MenuOperations, RemoveStackedRoadsWithNoneLeavesAFullHistoryAsItWas) {
    // A full history, told apart by name, and one step to redo.
    const MapDef now = game().captureEditorDoc();
    const uint64_t depth = undoDepthLimit(groundElementsOf(now));
    for (uint64_t i = 0; i < depth; ++i) {
        editor().undoList.push_back(now);
        editor().undoList.back().name = "undo " + std::to_string(i);
    }
    editor().redoList = {now};
    editor().redoList.back().name = "redo";
    const auto names = [](const std::vector<MapDef>& list) {
        std::vector<std::string> out;
        for (const MapDef& map : list) out.push_back(map.name);
        return out;
    };
    const std::vector<std::string> undos = names(editor().undoList);
    const uint64_t dropped = editor().droppedUndoCount;

    ASSERT_TRUE(choose({"Map", "Remove stacked roads"}));
    EXPECT_EQ(game().toastText, "No stacked roads");
    EXPECT_EQ(game().toastColour, glm::vec3(0.6f, 0.9f, 0.6f));
    EXPECT_FLOAT_EQ(game().toastSeconds, 3.0f);
    EXPECT_EQ(names(editor().undoList), undos);
    EXPECT_EQ(names(editor().redoList), std::vector<std::string>{"redo"});
    EXPECT_EQ(editor().droppedUndoCount, dropped);
    EXPECT_TRUE(noImGuiError());
}

TEST(MenuRules, StackedRoadsMessage) {
    struct Case {
        size_t      removed;
        const char* message;
    };
    const Case cases[] = {{0, "No stacked roads"},
                          {1, "1 road lying on top of others taken off"},
                          {12, "12 roads lying on top of others taken off"}};
    for (const Case& c : cases) EXPECT_EQ(stackedRoadsMessage(c.removed), c.message) << c.removed;
}

TEST_F(MenuOperations, RemoveStackedRoadsTakesTheCopyOffInOneStep) {
    menuStackRoads(game());
    const std::filesystem::path scratch = data.dir.path() / "scratch";
    const auto remove = [&] { ASSERT_TRUE(choose({"Map", "Remove stacked roads"})); };
    EXPECT_TRUE(test::undoRestoresBytes(game(), scratch, remove));
    EXPECT_EQ(game().toastText, "1 road lying on top of others taken off");
    EXPECT_EQ(game().world->roads.size(), 1u);
}

// ---- Edit: Delete, Duplicate and Change selection

TEST_F(MenuOperations, DeleteSelectionTakesThePickedProp) {
    menuPickProp(game());
    ASSERT_TRUE(choose({"Edit", "Delete selection"}));
    EXPECT_TRUE(game().world->decorProps.empty());
}

TEST_F(MenuOperations, DeleteSelectionTakesEveryMemberOfAMultiSelection) {
    const auto pickTwo = [](Game& g) {
        g.world->decorProps.push_back({.id = "HQ", .x = 60.0f, .z = 60.0f});
        g.world->decorProps.push_back({.id = "HQ", .x = 90.0f, .z = 60.0f});
        g.editor.tool = EditorTool::Select;
        g.editor.picks = {{PickKind::Prop, 0, kNullEntity}, {PickKind::Prop, 1, kNullEntity}};
    };
    pickTwo(game());
    ASSERT_TRUE(choose({"Edit", "Delete selection"}));
    EXPECT_TRUE(game().world->decorProps.empty());
}

TEST_F(MenuOperations, TurnLeftTurnsThePickedPropFifteenDegrees) {
    menuPickProp(game());
    ASSERT_TRUE(choose({"Edit", "Change selection", "Turn left"}));
    EXPECT_NEAR(game().world->decorProps[0].yaw, 0.2617994f, 1e-5f);
}

TEST_F(MenuOperations, DuplicateSelectionAndCtrlDCopyThePickedUnit) {
    const auto pickScout = [](Game& g) {
        menuPlaceScout(g);
        g.editor.tool = EditorTool::Select;
        g.editor.pick = {PickKind::Unit, 0, menuFirstMapUnit(g)};
    };
    pickScout(game());
    ASSERT_EQ(menuMapUnits(game()), 1u);
    ASSERT_TRUE(choose({"Edit", "Duplicate selection"}));
    EXPECT_EQ(menuMapUnits(game()), 2u);

    bool keysHeld[kKeyCount] = {};
    keysHeld[SDL_SCANCODE_LCTRL] = true;
    InputState& input = game().input;
    input.keysHeld = keysHeld;
    input.keysPressed[SDL_SCANCODE_D] = 1;
    app->handleShortcuts();
    input.keysHeld = nullptr;
    EXPECT_EQ(menuMapUnits(game()), 3u);
    // The key went to the shortcut, not to the tools.
    EXPECT_EQ(input.keysPressed[SDL_SCANCODE_D], 0);
}

TEST_F(MenuOperations, CtrlDWithNothingPickedChangesNothing) {
    bool keysHeld[kKeyCount] = {};
    keysHeld[SDL_SCANCODE_RCTRL] = true;
    InputState& input = game().input;
    input.keysHeld = keysHeld;
    input.keysPressed[SDL_SCANCODE_D] = 1;
    const size_t undos = editor().undoList.size();
    app->handleShortcuts();
    input.keysHeld = nullptr;
    EXPECT_EQ(editor().undoList.size(), undos);
    EXPECT_EQ(input.keysPressed[SDL_SCANCODE_D], 0);
    EXPECT_EQ(game().toastText.find("not available"), std::string::npos) << game().toastText;
}

// ---- the scripted start

TEST_F(MenuOperations, MeasureOptionChoosesTheToolAndSetsBothPoints) {
    struct Case {
        MapPoint   from, to;
        EditorTool tool;
    };
    const Case cases[] = {
        {{-1.0f, -1.0f}, {-1.0f, -1.0f}, EditorTool::Select},  // not given
        {{50.0f, 100.0f}, {200.0f, 100.0f}, EditorTool::Measure},
    };
    for (const Case& c : cases) {
        editor().tool = EditorTool::Select;
        app->options = MapEditorApp::Options{};
        app->options.measureFrom = c.from;
        app->options.measureTo = c.to;
        app->applyScriptedOptions();
        EXPECT_EQ(editor().tool, c.tool) << c.from.x;
    }
    ASSERT_TRUE(editor().hasMeasureA);
    EXPECT_TRUE(editor().hasMeasureB);
    EXPECT_EQ(editor().measureA, glm::vec2(50.0f, 100.0f));
    EXPECT_EQ(editor().measureB, glm::vec2(200.0f, 100.0f));
}

// A scripted save that fails says why, in the words the status line shows.
TEST_F(MenuOperations, FailedScriptedSaveLogsTheReason) {
    // A file where the maps folder would go: the save can't make the map's folder.
    data.dir.write("user/maps", "in the way");
    test::LogLines log("--save: ");
    app->options = MapEditorApp::Options{};
    app->options.saveAfter = true;
    app->applyScriptedOptions();
    EXPECT_TRUE(app->scriptFailed);
    const std::string reason = game().toastText;
    EXPECT_EQ(reason.rfind("Save failed: can't create " + data.user + "/maps/custom: ", 0), 0u) << reason;
    EXPECT_EQ(log.lines, std::vector<std::string>{"--save: the map was not saved: " + reason});
}

}  // namespace
}  // namespace bkn
