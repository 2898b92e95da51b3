#pragma once
// A panel drawn in real UI frames without a window, over an editor with the
// test data (and whatever sections a test adds) and a new 256 m map open.

#include <string>

#include <imgui.h>
#include <imgui_internal.h>

#include "editor/app/ui_test_frame.h"
#include "editor/tools/editor_fixture.h"

namespace bkn {

class PanelFrameTest : public UiFrameTest {
protected:
    void SetUp() override {
        UiFrameTest::SetUp();
        writeData(data);
        ASSERT_TRUE(Rules::loadAll(rules(), data.data, data.error)) << data.error;
        app->game.openEditor(nullptr, 256);
        ASSERT_NE(app->game.world, nullptr);
    }

    // Sections a test adds to the data before it loads ("data/<file>.ini").
    virtual void writeData(const test::EditorData& /*data*/) {}
    // The window under test, at the top left, as tall as the display.
    virtual const char* windowName() const { return "Inspector"; }
    virtual void        drawPanel() { app->drawInspector(); }

    void draw() override {
        ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
        ImGui::SetNextWindowSize(ImVec2(420.0f, 720.0f));
        drawPanel();
    }
    ImGuiWindow* panelWindow() override { return ImGui::FindWindowByName(windowName()); }

    EditorState& editor() { return app->game.editor; }
    MatchWorld&  world() { return *app->game.world; }
    // Makes it the current pick and draws a frame.
    void pick(PickKind kind, uint64_t index, Entity entity = kNullEntity) {
        editor().pick = Pick{kind, index, entity};
        frame();
    }

    test::EditorData data;
};

}  // namespace bkn
