// The Copy / paste section of the Tool settings: what the clipboard holds, the
// turn, and saving and loading stamps, in real UI frames without a window.

#include "editor/app/editor_app.h"
#include "editor/app/tool_settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>

#include "editor/tools/editor_fixture.h"
#include "ui_test_frame.h"

namespace bkn {
namespace {

// Opens a size 256 map for each test, picks the copy and paste tool and draws nothing but the
// settings panel.
class CopyPasteSettings : public UiFrameTest {
protected:
    void SetUp() override {
        UiFrameTest::SetUp();
        app->game.openEditor(nullptr, 256);
        // A failed assertion here ends SetUp, and gtest then skips the test body, so the tests can
        // use the world unchecked.
        ASSERT_NE(app->game.world, nullptr);
        editor().tool = EditorTool::CopyPaste;
    }
    void draw() override {
        ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
        ImGui::SetNextWindowSize(ImVec2(360.0f, 700.0f));
        app->drawToolSettings();
    }
    EditorState& editor() { return app->game.editor; }
    ImGuiWindow* panelWindow() override { return ImGui::FindWindowByName("Tool settings"); }

    test::EditorData data;
};

TEST(CopyPasteSettingsRules, ThingsCountedOnACopy) {
    MapDef copy;
    // Each counted list gets its own size, 1 to 9, so the sum is 45 and one forgotten list lowers
    // it by exactly its size: 41 would point to units.
    copy.caches.resize(1);
    copy.buildings.resize(2);
    copy.decor.resize(3);
    copy.units.resize(4);
    copy.roadPaths.resize(5);
    copy.farms.resize(6);
    copy.fields.resize(7);
    copy.cities.resize(8);
    copy.boundaries.resize(9);
    // Not counted: road tiles, towns, lots, areas, power lines, rivers, lakes, ambience.
    copy.roads.resize(1);
    copy.towns.resize(1);
    copy.lots.resize(1);
    copy.areas.resize(1);
    copy.powerLines.resize(1);
    copy.rivers.resize(1);
    copy.lakes.resize(1);
    copy.ambiences.resize(1);
    EXPECT_EQ(copiedThingCount(copy), 45u);
}

TEST_F(CopyPasteSettings, ShowsTheClipboardAndTheTurn) {
    struct Case {
        bool        copied;
        int32_t     turns;
        const char* what;
        const char* turned;
    };
    // The rows run in this order on one app, and the copy stays once made, so the row without a
    // copy has to come first. Turns wrap into 0 to 3: 6 becomes 2 and -1 becomes 3. The box is 20
    // by 12 cells of 2 m, hence 40 x 24 m.
    const Case cases[] = {
        {false, 0, "Nothing copied yet: drag a box on the map", "Turned 0 x 90 degrees (Space)"},
        {true, 6, "Copied: 40 x 24 m, 2 things on it", "Turned 2 x 90 degrees (Space)"},
        {true, -1, "Copied: 40 x 24 m, 2 things on it", "Turned 3 x 90 degrees (Space)"},
    };
    for (const Case& c : cases) {
        if (c.copied) {
            ASSERT_TRUE(app->game.copyRegion({10, 10}, {30, 22}));
            // One cache and one unit make the "2 things" of the expected text.
            editor().copy.caches.resize(1);
            editor().copy.units.resize(1);
        }
        editor().pasteTurns = c.turns;
        frame();
        EXPECT_TRUE(shows(c.what)) << frameText;
        EXPECT_TRUE(shows(c.turned)) << frameText;
        EXPECT_FALSE(shows("later version")) << frameText;
    }
    EXPECT_TRUE(noImGuiError());
}

TEST_F(CopyPasteSettings, SavesAStampAndLoadsItFromTheList) {
    // Without a copy the button does nothing.
    frame();
    clickItem("Save the copy as a stamp");
    EXPECT_FALSE(std::filesystem::exists(data.user + "/stamps"));

    ASSERT_TRUE(app->game.copyRegion({10, 10}, {30, 22}));
    typeInto("Name", "Old quarry");
    EXPECT_EQ(editor().stampName, "Old quarry");
    ASSERT_TRUE(clickItem("Save the copy as a stamp"));
    EXPECT_EQ(app->game.toastText, "Stamp saved: Old quarry");
    frame();
    // The list shows the stamp in small letters without the space, while the toasts keep the name
    // as typed.
    EXPECT_TRUE(shows("oldquarry")) << frameText;

    // Cleared so that only loading the stamp can set it again.
    editor().hasCopy = false;
    ASSERT_TRUE(clickItem("oldquarry"));
    EXPECT_TRUE(editor().hasCopy);
    EXPECT_EQ(app->game.toastText, "Stamp Old quarry: click to paste it (Space turns it)");
    EXPECT_TRUE(noImGuiError());
}

}  // namespace
}  // namespace bkn
