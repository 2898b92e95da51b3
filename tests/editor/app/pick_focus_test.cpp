/*
 * Checks how the camera follows a pick. selectAndFocus has to switch to the Select tool, store the
 * pick and move the focus onto it if it names something that exists; focusOnPick works on the pick
 * already stored and, when asked to close in, also cuts the distance to 90. Each case builds a
 * FocusApp of its own, so no tool, pick or camera state carries over.
 */
#include "editor/app/editor_app.h"

#include <gtest/gtest.h>

#include <memory>

#include "data/rules.h"
#include "sim/match_world.h"
#include "world/world_build.h"

namespace bkn {
namespace {

// An application whose Game holds a blank 128 m world with one prop at (30, 40).
struct FocusApp {
    Rules                         rules;  // outlives the world
    std::unique_ptr<MapEditorApp> app = std::make_unique<MapEditorApp>();

    FocusApp() {
        app->game.world = std::make_unique<MatchWorld>(rules);
        buildMatchWorld(*app->game.world, 1u, true, 64, nullptr);
        app->game.world->decorProps.push_back({.id = "Tree", .x = 30.0f, .z = 40.0f});
        // A start away from the prop and from the origin, so a camera that stayed can be told from
        // one that moved.
        app->game.camera.focus = {5.0f, 5.0f};
    }
    Camera& camera() { return app->game.camera; }
};

TEST(PickFocus, SelectAndFocusMovesTheTargetOntoAValidPick) {
    struct Case {
        const char* name;
        Pick        pick;
        glm::vec2   focus;
    };
    // The world holds one prop, so index 3 names nothing.
    const Case cases[] = {
        {"a prop", {PickKind::Prop, 0, kNullEntity}, {30.0f, 40.0f}},
        {"a deleted prop: picked, the camera stays", {PickKind::Prop, 3, kNullEntity}, {5.0f, 5.0f}},
    };
    for (const Case& c : cases) {
        FocusApp f;
        f.app->game.editor.tool = EditorTool::Road;
        f.app->selectAndFocus(c.pick);
        EXPECT_EQ(f.app->game.editor.tool, EditorTool::Select) << c.name;
        EXPECT_EQ(f.app->game.editor.pick, c.pick) << c.name;
        EXPECT_FLOAT_EQ(f.camera().focus.x, c.focus.x) << c.name;
        EXPECT_FLOAT_EQ(f.camera().focus.y, c.focus.y) << c.name;
    }
}

TEST(PickFocus, FocusOnPickClosesInTo90Metres) {
    struct Case {
        const char* name;
        bool        closeIn;
        float       distance;
        float       expected;
    };
    const Case cases[] = {
        {"far, closing in", true, 200.0f, 90.0f},
        {"near, closing in", true, 40.0f, 40.0f},
        {"far, only the target", false, 200.0f, 200.0f},
    };
    for (const Case& c : cases) {
        FocusApp f;
        f.app->game.editor.pick = {PickKind::Prop, 0, kNullEntity};
        f.camera().distance = c.distance;
        // Unlike any distance in the table: 300 has to survive without closing in, and to become
        // 90 or 40 with it.
        f.camera().distanceTarget = 300.0f;
        f.app->focusOnPick(c.closeIn);
        EXPECT_FLOAT_EQ(f.camera().focus.x, 30.0f) << c.name;
        EXPECT_FLOAT_EQ(f.camera().distance, c.expected) << c.name;
        EXPECT_FLOAT_EQ(f.camera().distanceTarget, c.closeIn ? c.expected : 300.0f) << c.name;
    }
    // Nothing is picked here.
    FocusApp none;
    none.app->focusOnPick(true);
    EXPECT_FLOAT_EQ(none.camera().focus.x, 5.0f);
}

}  // namespace
}  // namespace bkn
