/*
 * Checks when the measuring tool's readout is drawn and in which colour its text appears. The
 * fixture builds a small sloping terrain by hand and sets the first point; a test then supplies
 * the far point, by the cursor or a second setMeasurePoint call, and runs a frame. Nothing is read
 * from the screen: draw() looks at the vertices the readout added to ImGui's foreground list.
 */
#include "editor/app/editor_app.h"

#include <gtest/gtest.h>

#include <memory>

#include <glm/gtc/matrix_transform.hpp>
#include <imgui.h>

#include "data/rules.h"
#include "sim/match_world.h"
#include "ui_test_frame.h"

namespace bkn {
namespace {

class MeasureReadout : public UiFrameTest {
protected:
    size_t vertices = 0;   // the foreground list's vertices the readout drew
    bool   clearText = false;
    bool   blockedText = false;

    void SetUp() override {
        UiFrameTest::SetUp();
        Game& game = app->game;
        game.world = std::make_unique<MatchWorld>(rules());
        // 200 x 100 m rising 5 m every 100 m eastwards.
        Terrain& t = game.world->terrain;
        // The size has to be set before the heights are allocated, as the loops run to the width
        // and depth inclusive: 201 x 101 vertices.
        t.width = 200;
        t.depth = 100;
        t.cellSize = 1.0f;
        t.heights.resize(size_t(t.vertexCount()));
        for (int32_t row = 0; row <= t.depth; ++row)
            for (int32_t col = 0; col <= t.width; ++col)
                t.heights[size_t(t.vertexIndex(col, row))] = 0.05f * float(col);
        game.camera.viewportWidth = 1280;
        game.camera.viewportHeight = 720;
        game.camera.viewProj = glm::scale(glm::mat4(1.0f), glm::vec3(0.004f));  // the map round the screen's middle
        game.editor.tool = EditorTool::Measure;
        // With false the call sets a point, first the near one and then the far one; with true it
        // clears the measurement.
        game.setMeasurePoint({50.0f, 50.0f}, false);
    }

    void draw() override {
        ImDrawList*  list = ImGui::GetForegroundDrawList();
        const size_t before = static_cast<size_t>(list->VtxBuffer.Size);
        app->drawMeasureReadout();
        vertices = static_cast<size_t>(list->VtxBuffer.Size) - before;
        // Reset each frame, since one test draws several. Each vertex carries its colour, so
        // finding the green or the red shows which text was drawn.
        clearText = blockedText = false;
        for (int i = static_cast<int>(before); i < list->VtxBuffer.Size; ++i) {
            clearText = clearText || list->VtxBuffer[i].col == IM_COL32(150, 255, 150, 255);
            blockedText = blockedText || list->VtxBuffer[i].col == IM_COL32(255, 150, 120, 255);
        }
    }
};

TEST_F(MeasureReadout, ShownOnlyWithAFarPoint) {
    EditorState& st = app->game.editor;
    // The mouse over a panel and no second point: nothing.
    st.cursorOnGround = false;
    frame();
    EXPECT_EQ(vertices, 0u);

    st.cursorOnGround = true;
    st.cursorGround = {150.0f, 50.0f};
    frame();
    EXPECT_GT(vertices, 0u);
    EXPECT_TRUE(clearText);
    EXPECT_FALSE(blockedText);

    // Another tool, or no first point: nothing.
    st.tool = EditorTool::Select;
    frame();
    EXPECT_EQ(vertices, 0u);
    // Back to the measuring tool, so that the next empty frame is due to the missing point alone.
    st.tool = EditorTool::Measure;
    app->game.setMeasurePoint({0.0f, 0.0f}, true);
    frame();
    EXPECT_EQ(vertices, 0u);
}

TEST_F(MeasureReadout, AHillTurnsTheTextRed) {
    Terrain& t = app->game.world->terrain;
    // A ridge 30 m high across the whole map, halfway between the points. The ground at the ends
    // is 2.5 and 7.5 m high, so the line between them runs into it.
    for (int32_t row = 0; row <= t.depth; ++row) t.heights[size_t(t.vertexIndex(100, row))] = 30.0f;
    app->game.setMeasurePoint({150.0f, 50.0f}, false);
    frame();
    EXPECT_GT(vertices, 0u);
    EXPECT_TRUE(blockedText);
    EXPECT_FALSE(clearText);
}

TEST_F(MeasureReadout, NothingWhenTheMiddleIsBehindTheCamera) {
    glm::mat4 behind(1.0f);
    // Only this element feeds w, so every point gets w = -1 and counts as behind the camera.
    behind[3][3] = -1.0f;
    app->game.camera.viewProj = behind;
    app->game.setMeasurePoint({150.0f, 50.0f}, false);
    frame();
    EXPECT_EQ(vertices, 0u);
}

}  // namespace
}  // namespace bkn
