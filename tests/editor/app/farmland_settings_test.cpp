// The Farm, Field and Crop sections of Tool settings, drawn and clicked in real
// UI frames without a window, and the farmland start options.

#include "editor/app/editor_app.h"

#include <gtest/gtest.h>

#include <string>

#include <imgui.h>
#include <imgui_internal.h>

#include "editor/tools/editor_fixture.h"
#include "ui_test_frame.h"

namespace bkn {
namespace {

// Fixture that opens the editor on a new map of size 256 with two crops in the rules. A test
// changes the state through game() and editor(), calls frame() to draw the panel, then reads
// frameText or clicks an item. The fixed window place and size in draw() keep the layout the same
// from run to run.
class FarmlandSettings : public UiFrameTest {
protected:
    void SetUp() override {
        UiFrameTest::SetUp();
        rules().fieldKinds.add("Wheat").Weight = 1.0f;
        rules().fieldKinds.add("Barley").Weight = 1.0f;
        app->game.openEditor(nullptr, 256);
        // A fatal failure in SetUp keeps the test body from running, so the tests use the world
        // without checking it again.
        ASSERT_NE(app->game.world, nullptr);
    }
    void draw() override {
        ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
        ImGui::SetNextWindowSize(ImVec2(360.0f, 700.0f));
        app->drawToolSettings();
    }
    Game&        game() { return app->game; }
    EditorState& editor() { return app->game.editor; }
    void addField(const std::string& crop, float x) {
        MapField f;
        f.crop = crop;
        f.x = x;
        f.z = 100.0f;
        game().world->fields.push_back(f);
    }
    // Draws a frame first, so the window exists and its layout fits the state just set. The item's
    // id is its label hashed with the window's id as seed, as ImGui does it, so this finds only
    // items not nested under a PushID.
    bool clickItem(const char* label) {
        frame();
        const ImGuiWindow* window = ImGui::FindWindowByName("Tool settings");
        return clickIn(window->Rect(), ImHashStr(label, 0, window->ID));
    }

    test::EditorData data;
};

TEST_F(FarmlandSettings, LaidOutFarmlandOffersTheBake) {
    editor().tool = EditorTool::Farm;
    frame();
    EXPECT_NE(frameText.find("A new farm is filled with fields, big ones in the middle"), std::string::npos);
    EXPECT_NE(frameText.find("Laid out automatically (from the Fields paint and drawn farms): 0 fields."),
              std::string::npos)
        << frameText;
    EXPECT_EQ(frameText.find("Random crop"), std::string::npos) << "the crop list is for Field and Crop";
    ASSERT_TRUE(clickItem("Bake: make every field editable"));
    EXPECT_EQ(game().toastText, "There are no fields to bake (paint Fields or draw a farm first)");
}

TEST_F(FarmlandSettings, HandPlacedFieldsCountTheirCropsAndGoBack) {
    // Two of one crop and one of the other, so that the counts (2) and (1) can't be mixed up with
    // each other or with the total of 3.
    addField("Wheat", 50.0f);
    addField("Wheat", 80.0f);
    addField("Barley", 110.0f);
    editor().tool = EditorTool::Crop;
    frame();
    EXPECT_NE(frameText.find("3 hand-placed fields"), std::string::npos) << frameText;
    EXPECT_NE(frameText.find("Wheat  (2)"), std::string::npos) << frameText;
    EXPECT_NE(frameText.find("Barley  (1)"), std::string::npos) << frameText;
    EXPECT_NE(frameText.find("Random crop (by their weights)"), std::string::npos);

    // Both counts below are measured from this start: the re-roll adds one undo step and going
    // back to automatic a second.
    const size_t undos = editor().undoList.size();
    ASSERT_TRUE(clickItem("Re-roll every crop"));
    EXPECT_EQ(editor().undoList.size(), undos + 1);
    ASSERT_TRUE(clickItem("Back to automatic"));
    EXPECT_TRUE(game().world->fields.empty());
    EXPECT_EQ(editor().undoList.size(), undos + 2);
}

TEST_F(FarmlandSettings, StartOptionsDrawAFarmAndBake) {
    app->options = MapEditorApp::Options{};
    app->options.bakeFarmland = true;
    app->options.farmCentre = {128.0f, 128.0f};
    app->options.farmRadius = 80.0f;
    app->applyScriptedOptions();
    EXPECT_EQ(editor().tool, EditorTool::Farm);
    ASSERT_EQ(game().world->farms.size(), 1u);
    const std::vector<MapPoint>& outline = game().world->farms[0].outline;
    ASSERT_EQ(outline.size(), 5u);
    // With centre 128 and radius 80 the first corner is 128 - 80 = 48 by 128 - 0.8 * 80 = 64, and
    // the third is 128 + 80 = 208 by 128 + 0.5 * 80 = 168.
    EXPECT_EQ(outline[0], (MapPoint{48.0f, 64.0f}));
    EXPECT_EQ(outline[2], (MapPoint{208.0f, 168.0f}));
    EXPECT_TRUE(editor().drawPoints.empty());
}

// A farm far off the map lays nothing and touches no ground.
TEST_F(FarmlandSettings, AFarmOptionFarOffTheMap) {
    app->options = MapEditorApp::Options{};
    // Floats this large lie 262144 apart, so corner arithmetic is coarse here. The farm is still
    // stored, and only the toast tells that it got no fields.
    app->options.farmCentre = {4e12f, -4e12f};
    app->options.farmRadius = 1e12f;
    app->applyScriptedOptions();
    ASSERT_EQ(game().world->farms.size(), 1u);
    EXPECT_EQ(game().toastText, "No room for fields there (water or roads)");
}

}  // namespace
}  // namespace bkn
