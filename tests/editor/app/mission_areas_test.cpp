// Mission areas: the Areas tab's rows, placing, shaping and dragging areas with
// the mouse in the 3-D view, and their markers and labels.

#include "editor/app/editor_app.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <SDL3/SDL_mouse.h>
#include <SDL3/SDL_scancode.h>
#include <glm/gtc/matrix_transform.hpp>
#include <imgui.h>

#include "editor/mission/area_shape.h"
#include "editor/tools/editor_fixture.h"
#include "ui_test_frame.h"

namespace bkn {
namespace {

// Two circles, one that is no area (radius 0) and a square, named by a trigger and an objective.
constexpr const char* kAreasMission =
    "[Mission Test]\n"
    "Name = Test\n"
    "Area = Bridge 100 100 30\n"
    "; the ford, not sized yet\n"
    "Area = Ford 60 60 0\n"
    "; the far bank\n"
    "Area = Bank poly 150 150 180 150 180 180 150 180\n"
    "Area = Hill 40 200 12\n"
    "Objective = Hold Primary Hold the bridge\n"
    "\n"
    "[Trigger Ambush]\n"
    "When = Inside 1 Bridge 1\n"
    "Do = Message Hill is taken\n";

constexpr size_t kAreasBridgeLine = 1;
constexpr size_t kAreasFordLine = 2;
constexpr size_t kAreasBankLine = 3;
constexpr size_t kAreasHillLine = 4;

// The editor on a new 256 m map with a mission open, its 3-D view looking
// straight down so that a pixel is a quarter metre: pixel (4x, 4z) is ground (x, z).
class MissionAreas : public UiFrameTest {
protected:
    void SetUp() override {
        UiFrameTest::SetUp();
        app->game.openEditor(nullptr, 256);
        ASSERT_NE(app->game.world, nullptr);
        Camera& camera = app->game.camera;
        camera.viewportWidth = 1024;
        camera.viewportHeight = 1024;
        camera.distance = 80.0f;  // picks within 1.6 m
        const glm::mat4 view =
            glm::lookAt(glm::vec3(0.0f, 500.0f, 0.0f), glm::vec3(0.0f), glm::vec3(0.0f, 0.0f, -1.0f));
        camera.viewProj = glm::ortho(0.0f, 256.0f, -256.0f, 0.0f, 1.0f, 2000.0f) * view;
        camera.invViewProj = glm::inverse(camera.viewProj);
        openMission(kAreasMission);
    }

    void openMission(const std::string& text) {
        const std::string path = data.dir.write("missions/areas.ini", text);
        std::string error;
        ASSERT_TRUE(readMissionFile(app->mission, path, "Test", error)) << error;
    }

    void draw() override {
        ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
        ImGui::SetNextWindowSize(ImVec2(720.0f, 400.0f));
        ImGui::Begin("Areas");
        app->drawMissionAreasTab();
        ImGui::End();
    }
    ImGuiWindow* panelWindow() override { return ImGui::FindWindowByName("Areas"); }
    // An item of the table's row of a line.
    ImGuiID rowItem(size_t line, const char* label) {
        const int32_t row = int32_t(line);
        const ImGuiID table = ImHashStr("areas", 0, panelWindow()->ID);
        return ImHashStr(label, 0, ImHashData(&row, sizeof(row), table));
    }

    // ---- the 3-D view, a frame at a time
    bool viewFrame(float x, float z, bool pressed, bool held) {
        InputState& input = app->game.input;
        input.mouseX = 4.0f * x;
        input.mouseY = 4.0f * z;
        input.mousePressed[SDL_BUTTON_LEFT] = pressed ? 1 : 0;
        input.mouseHeld[SDL_BUTTON_LEFT] = held ? 1 : 0;
        const bool took = app->editAreasInView();
        input.mousePressed[SDL_BUTTON_LEFT] = 0;
        return took;
    }
    bool click(float x, float z) {
        const bool took = viewFrame(x, z, true, true);
        viewFrame(x, z, false, false);
        return took;
    }
    bool key(SDL_Scancode scancode) {
        app->game.input.keysPressed[scancode] = 1;
        const bool took = app->editAreasInView();
        app->game.input.keysPressed[scancode] = 0;
        return took;
    }

    const std::vector<MissionLine>& lines() const { return app->mission.sections[0].lines; }
    std::vector<std::string> areaValues() const {
        std::vector<std::string> values;
        for (const MissionLine& line : lines())
            if (line.key == "Area") values.push_back(line.value);
        return values;
    }

    // ---- the markers
    std::vector<MeshInstance>& markers() { return app->game.renderer.ringInstances; }
    void overlay() {
        markers().clear();
        app->drawMissionAreasOverlay();
    }
    size_t markersOfSize(float size) {
        return size_t(std::count_if(markers().begin(), markers().end(),
                                    [size](const MeshInstance& m) { return std::fabs(m.model[0] - size) < 1e-4f; }));
    }

    test::EditorData data;
};

//-----------------------------------------------------------------------------
// Placing and shaping

TEST_F(MissionAreas, PlacedCirclesTakeTheNextFreeNameInKeyOrder) {
    openMission("[Mission Test]\nName = Test\nArea = Area1 40 40 10\nObjective = Hold Primary Hold it\n");
    app->placingCircle = true;
    EXPECT_TRUE(click(120.0f, 80.0f));
    EXPECT_EQ(areaValues(), (std::vector<std::string>{"Area1 40 40 10", "Area2 120 80 30"}));
    EXPECT_EQ(lines()[2].value, "Area2 120 80 30");
    EXPECT_EQ(lines()[3].key, "Objective");
    EXPECT_EQ(app->missionArea, 2);
    EXPECT_EQ(app->missionTabRequest, 1);
    EXPECT_FALSE(app->placingCircle);

    app->placingCircle = true;
    EXPECT_TRUE(click(200.0f, 200.0f));
    EXPECT_EQ(lines()[3].value, "Area3 200 200 30");
    EXPECT_EQ(app->missionArea, 3);
}

TEST_F(MissionAreas, ShapesCloseOnTheirFirstCornerOrEnter) {
    const size_t before = areaValues().size();
    // Enter after two corners adds nothing and ends the drawing.
    app->drawingShape = true;
    EXPECT_TRUE(click(50.0f, 20.0f));
    EXPECT_TRUE(click(90.0f, 20.0f));
    EXPECT_EQ(app->shapeCorners.size(), 2u);
    EXPECT_TRUE(key(SDL_SCANCODE_RETURN));
    EXPECT_FALSE(app->drawingShape);
    EXPECT_TRUE(app->shapeCorners.empty());
    EXPECT_EQ(areaValues().size(), before);

    // Backspace takes the last corner back; a click by the first closes the shape.
    app->drawingShape = true;
    for (const auto& [x, z] : {std::pair{50.2f, 20.3f}, {90.0f, 20.0f}, {70.0f, 70.0f}, {90.4f, 49.6f}}) click(x, z);
    EXPECT_TRUE(key(SDL_SCANCODE_BACKSPACE));
    EXPECT_EQ(app->shapeCorners.size(), 3u);
    EXPECT_TRUE(click(51.0f, 21.0f));
    EXPECT_FALSE(app->drawingShape);
    ASSERT_EQ(areaValues().size(), before + 1);
    EXPECT_EQ(areaValues().back(), "Shape1 poly 50 20 90 20 70 70");
    EXPECT_EQ(lines()[size_t(app->missionArea)].value, "Shape1 poly 50 20 90 20 70 70");
    EXPECT_EQ(app->missionTabRequest, 1);

    // Keypad Enter closes it as well.
    app->drawingShape = true;
    for (const auto& [x, z] : {std::pair{20.0f, 220.0f}, {60.0f, 220.0f}, {40.0f, 240.0f}}) click(x, z);
    EXPECT_TRUE(key(SDL_SCANCODE_KP_ENTER));
    EXPECT_EQ(areaValues().back(), "Shape2 poly 20 220 60 220 40 240");
}

TEST_F(MissionAreas, EscapeStopsWhatIsInProgressThenHidesTheAreas) {
    app->drawingShape = true;
    click(50.0f, 20.0f);
    EXPECT_TRUE(key(SDL_SCANCODE_ESCAPE));
    EXPECT_FALSE(app->drawingShape);
    EXPECT_TRUE(app->shapeCorners.empty());
    EXPECT_TRUE(app->showMissionAreas);

    app->placingCircle = true;
    EXPECT_TRUE(key(SDL_SCANCODE_ESCAPE));
    EXPECT_FALSE(app->placingCircle);
    EXPECT_TRUE(app->showMissionAreas);

    EXPECT_TRUE(key(SDL_SCANCODE_ESCAPE));
    EXPECT_FALSE(app->showMissionAreas);
    // Hidden areas can't be clicked, but are still drawn, faintly.
    EXPECT_FALSE(click(100.0f, 100.0f));
    EXPECT_EQ(app->missionArea, -1);
    EXPECT_EQ(app->dragArea, -1);
    overlay();
    ASSERT_FALSE(markers().empty());
    for (const MeshInstance& m : markers()) EXPECT_FLOAT_EQ(m.color[3], 0.35f);
}

TEST_F(MissionAreas, NothingWithoutAMissionThePanelOrTheAreasShown) {
    app->dragArea = 2;
    app->panelVisible[size_t(EditorPanel::Mission)] = false;
    EXPECT_FALSE(click(100.0f, 130.0f));
    EXPECT_EQ(app->dragArea, -1);
    EXPECT_EQ(app->missionArea, -1);

    app->panelVisible[size_t(EditorPanel::Mission)] = true;
    app->mission = MissionFile{};
    app->placingCircle = true;
    EXPECT_FALSE(click(100.0f, 130.0f));
    EXPECT_TRUE(app->placingCircle);
    overlay();
    EXPECT_TRUE(markers().empty());
    EXPECT_TRUE(app->areaLabels.empty());
}

//-----------------------------------------------------------------------------
// Picking and dragging

TEST_F(MissionAreas, ARingDraggedToTheCentreKeepsARadiusOfTwo) {
    EXPECT_TRUE(viewFrame(130.0f, 100.0f, true, true));
    EXPECT_EQ(app->dragArea, int32_t(kAreasBridgeLine));
    EXPECT_EQ(app->missionArea, int32_t(kAreasBridgeLine));
    EXPECT_TRUE(app->dragRing);
    EXPECT_EQ(app->missionTabRequest, 1);

    EXPECT_TRUE(viewFrame(120.0f, 100.0f, false, true));
    EXPECT_EQ(lines()[kAreasBridgeLine].value, "Bridge 100 100 20");
    EXPECT_TRUE(app->mission.changed);
    EXPECT_TRUE(viewFrame(100.0f, 100.0f, false, true));
    EXPECT_EQ(lines()[kAreasBridgeLine].value, "Bridge 100 100 2");
    // The release ends the drag.
    EXPECT_TRUE(viewFrame(100.0f, 100.0f, false, false));
    EXPECT_EQ(app->dragArea, -1);
    EXPECT_EQ(lines()[kAreasBridgeLine].value, "Bridge 100 100 2");
}

TEST_F(MissionAreas, TheMiddleMovesTheAreaAndACornerReshapesIt) {
    // Inside the square, away from its corners: the whole square moves, the grab point kept.
    EXPECT_TRUE(viewFrame(160.0f, 165.0f, true, true));
    EXPECT_EQ(app->dragArea, int32_t(kAreasBankLine));
    EXPECT_EQ(app->dragCorner, -1);
    EXPECT_FALSE(app->dragRing);
    viewFrame(100.0f, 120.0f, false, true);
    EXPECT_EQ(lines()[kAreasBankLine].value, "Bank poly 90 105 120 105 120 135 90 135");
    viewFrame(100.0f, 120.0f, false, false);

    // A corner.
    EXPECT_TRUE(viewFrame(120.5f, 105.5f, true, true));
    EXPECT_EQ(app->dragCorner, 1);
    viewFrame(140.0f, 90.0f, false, true);
    viewFrame(140.0f, 90.0f, false, false);
    EXPECT_EQ(lines()[kAreasBankLine].value, "Bank poly 90 105 140 90 120 135 90 135");

    // A circle's inside moves it, near its centre the ring is not grabbed.
    EXPECT_TRUE(viewFrame(41.0f, 200.0f, true, true));
    EXPECT_EQ(app->dragArea, int32_t(kAreasHillLine));
    EXPECT_FALSE(app->dragRing);
    viewFrame(61.0f, 190.0f, false, true);
    viewFrame(61.0f, 190.0f, false, false);
    EXPECT_EQ(lines()[kAreasHillLine].value, "Hill 60 190 12");
}

TEST_F(MissionAreas, AClickTakesTheClosestGrabTheFirstOnATie) {
    openMission("[Mission Test]\nName = Test\n"
                "Area = Big 100 100 40\nArea = Small 100 100 10\nArea = Twin 200 60 10\nArea = Twin2 200 60 10\n");
    // Small's ring is nearer than Big's inside.
    EXPECT_TRUE(click(110.0f, 100.0f));
    EXPECT_EQ(app->missionArea, 2);
    EXPECT_TRUE(app->dragRing);
    // Inside both: the smaller inside wins.
    EXPECT_TRUE(click(102.0f, 100.0f));
    EXPECT_EQ(app->missionArea, 2);
    EXPECT_FALSE(app->dragRing);
    // Only Big's ring.
    EXPECT_TRUE(click(140.5f, 100.0f));
    EXPECT_EQ(app->missionArea, 1);
    EXPECT_TRUE(app->dragRing);
    // Two areas alike: the first in line order.
    EXPECT_TRUE(click(200.0f, 60.0f));
    EXPECT_EQ(app->missionArea, 3);

    // Nothing under the click: not taken, the selection kept.
    app->missionTabRequest = -1;
    EXPECT_FALSE(click(30.0f, 230.0f));
    EXPECT_EQ(app->missionArea, 3);
    EXPECT_EQ(app->dragArea, -1);
    // With the Triggers tab showing, a pick leaves the tab alone.
    app->missionTab = 4;
    EXPECT_TRUE(click(100.0f, 100.0f));
    EXPECT_EQ(app->missionTabRequest, -1);
}

TEST_F(MissionAreas, ADragWhoseLineWentAwayEnds) {
    EXPECT_TRUE(viewFrame(130.0f, 100.0f, true, true));
    // An undo in the middle of the drag put another line there.
    std::vector<MissionLine>& section = app->mission.sections[0].lines;
    section.erase(section.begin() + std::ptrdiff_t(kAreasBridgeLine),
                  section.begin() + std::ptrdiff_t(kAreasHillLine + 1));
    EXPECT_FALSE(viewFrame(120.0f, 100.0f, false, true));
    EXPECT_EQ(app->dragArea, -1);
    EXPECT_EQ(lines()[kAreasBridgeLine].key, "Objective");
    EXPECT_EQ(lines()[kAreasBridgeLine].value, "Hold Primary Hold the bridge");
}

//-----------------------------------------------------------------------------
// Markers and labels

TEST_F(MissionAreas, CirclesGetSixteenToTwoHundredFortyDots) {
    for (const float distance : {20.0f, 100.0f}) {
        SCOPED_TRACE(distance);
        app->game.camera.distance = distance;  // dots 2.5 m apart, 0.5 m across, centres 1.25 m
        openMission("[Mission Test]\nArea = Small 100 100 0.5\n");
        overlay();
        EXPECT_EQ(markersOfSize(0.5f), 16u);
        EXPECT_EQ(markersOfSize(1.25f), 1u);
        openMission("[Mission Test]\nArea = Huge 128 128 5000\n");
        overlay();
        EXPECT_EQ(markersOfSize(0.5f), 240u);
    }
}

TEST_F(MissionAreas, PolygonEdgesAreDottedAndCappedByTheMap) {
    app->game.camera.distance = 100.0f;
    openMission("[Mission Test]\nArea = Square poly 10 10 35 10 35 35 10 35\n");
    overlay();
    EXPECT_EQ(markersOfSize(0.5f), 40u);  // 10 an edge
    EXPECT_EQ(markersOfSize(1.5f), 4u);   // the corners while the areas are shown
    EXPECT_EQ(markersOfSize(1.25f), 1u);
    app->showMissionAreas = false;
    overlay();
    EXPECT_EQ(markersOfSize(1.5f), 0u);

    // An edge of 10^9 m gets no more dots than the map's diagonal takes.
    app->showMissionAreas = true;
    openMission("[Mission Test]\nArea = Long poly 10 10 1000000000 10 10 1000000000\n");
    overlay();
    const Terrain& terrain = app->game.world->terrain;
    const float    diagonal =
        std::hypot(float(terrain.width) * terrain.cellSize, float(terrain.depth) * terrain.cellSize);
    EXPECT_LE(markers().size(), 3u * size_t(diagonal / 2.5f) + 4u);
    for (const MeshInstance& m : markers()) EXPECT_TRUE(std::isfinite(m.model[12]) && std::isfinite(m.model[14]));
}

TEST_F(MissionAreas, ColoursSayWhatIsPickedNamedOrHovered) {
    const glm::vec4 picked{0.3f, 0.95f, 1.0f, 0.95f};
    const glm::vec4 named{1.0f, 0.6f, 0.15f, 0.95f};
    const glm::vec4 shown{1.0f, 1.0f, 1.0f, 0.7f};
    const auto colourOf = [this](const std::string& name) {
        for (const MapEditorApp::AreaLabel& label : app->areaLabels)
            if (label.name == name) return label.colour;
        ADD_FAILURE() << "no label " << name;
        return glm::vec4(0.0f);
    };
    app->missionArea = int32_t(kAreasBankLine);
    app->missionTab = 4;
    app->missionSection = 1;
    app->hoveredAreaName = "HILL";
    overlay();
    // The ford, of radius 0, is not drawn.
    ASSERT_EQ(app->areaLabels.size(), 3u);
    EXPECT_EQ(colourOf("Bank"), picked);
    EXPECT_EQ(colourOf("Bridge"), named);
    EXPECT_EQ(colourOf("Hill"), picked);
    EXPECT_TRUE(app->hoveredAreaName.empty());

    // Another tab: the trigger's words no longer count; the hover lasted one frame.
    app->missionTab = 1;
    overlay();
    EXPECT_EQ(colourOf("Bridge"), shown);
    EXPECT_EQ(colourOf("Hill"), shown);

    // Labels stand half a metre over the ground at the centre.
    const Terrain& terrain = app->game.world->terrain;
    for (const MapEditorApp::AreaLabel& label : app->areaLabels)
        EXPECT_FLOAT_EQ(label.position.y, terrain.heightAt(label.position.x, label.position.z) + 0.5f) << label.name;
    EXPECT_EQ(app->areaLabels[0].position, glm::vec3(100.0f, terrain.heightAt(100.0f, 100.0f) + 0.5f, 100.0f));
}

TEST_F(MissionAreas, MarkersOverDeepGroundStayNearTheSurface) {
    Terrain& terrain = app->game.world->terrain;
    std::fill(terrain.heights.begin(), terrain.heights.end(), -5.0f);
    ASSERT_FLOAT_EQ(terrain.heightAt(40.0f, 200.0f), -5.0f);
    overlay();
    ASSERT_FALSE(markers().empty());
    for (const MeshInstance& m : markers()) EXPECT_FLOAT_EQ(m.model[13], -0.7f);
}

TEST_F(MissionAreas, AShapeBeingDrawnRunsOnToTheMouse) {
    app->game.camera.distance = 100.0f;
    openMission("[Mission Test]\nName = Test\n");
    app->drawingShape = true;
    app->shapeCorners = {{50.0f, 50.0f}, {75.0f, 50.0f}};
    app->game.editor.cursorOnGround = true;
    app->game.editor.cursorGround = {75.0f, 75.0f};
    overlay();
    EXPECT_EQ(markersOfSize(0.5f), 20u);
    EXPECT_EQ(markersOfSize(1.5f), 2u);
    for (const MeshInstance& m : markers()) EXPECT_FLOAT_EQ(m.color[3], 0.95f);
    app->game.editor.cursorOnGround = false;
    overlay();
    EXPECT_EQ(markersOfSize(0.5f), 10u);
}

TEST_F(MissionAreas, LabelsAreDrawnOverTheView) {
    // A camera in perspective high over the bridge, so that a point can be behind it.
    Camera& camera = app->game.camera;
    camera.viewProj = glm::perspective(1.2f, 1.0f, 1.0f, 2000.0f) *
                      glm::lookAt(glm::vec3(100.0f, 300.0f, 100.0f), glm::vec3(100.0f, 0.0f, 100.0f),
                                  glm::vec3(0.0f, 0.0f, -1.0f));
    overlay();
    ASSERT_EQ(app->areaLabels.size(), 3u);
    const auto drawn = [this]() {
        std::vector<ImU32> colours;
        ImGui::NewFrame();
        ImDrawList* list = ImGui::GetBackgroundDrawList();
        const int   before = list->VtxBuffer.Size;
        app->drawAreaLabels();
        for (int i = before; i < list->VtxBuffer.Size; ++i) colours.push_back(list->VtxBuffer[i].col);
        ImGui::Render();
        return colours;
    };
    const std::vector<ImU32> colours = drawn();
    const auto has = [&colours](ImU32 colour) {
        return std::find(colours.begin(), colours.end(), colour) != colours.end();
    };
    EXPECT_TRUE(has(IM_COL32(0, 0, 0, 140)));
    // The text at full opacity, in the area's colour.
    EXPECT_TRUE(has(IM_COL32(255, 255, 255, 255)));

    // Labels behind the camera are left out.
    for (MapEditorApp::AreaLabel& label : app->areaLabels) label.position.y = 600.0f;
    EXPECT_TRUE(drawn().empty());
}

//-----------------------------------------------------------------------------
// The Areas tab

TEST_F(MissionAreas, UsedAreasCantBeDeleted) {
    // Bridge is named by the trigger, Hill by a Message's text: both stay.
    for (const size_t line : {kAreasBridgeLine, kAreasHillLine}) {
        frame();
        clickIn(panelWindow()->Rect(), rowItem(line, "x"));
        EXPECT_EQ(areaValues().size(), 4u);
    }
    // The bank is named nowhere: it goes, with its note.
    app->missionArea = int32_t(kAreasBankLine);
    frame();
    ASSERT_TRUE(clickIn(panelWindow()->Rect(), rowItem(kAreasBankLine, "x")));
    EXPECT_EQ(areaValues(), (std::vector<std::string>{"Bridge 100 100 30", "Ford 60 60 0", "Hill 40 200 12"}));
    EXPECT_EQ(app->missionArea, -1);
    const std::string text = app->mission.write();
    EXPECT_EQ(text.find("far bank"), std::string::npos) << text;
    EXPECT_NE(text.find("; the ford, not sized yet"), std::string::npos) << text;
}

TEST_F(MissionAreas, RenamingAnAreaRenamesItsReferences) {
    frame();
    typeInto(rowItem(kAreasBridgeLine, "##name"), "east-bank");
    EXPECT_EQ(lines()[kAreasBridgeLine].value, "EastBank 100 100 30");
    EXPECT_EQ(app->mission.sections[1].lines[0].value, "Inside 1 EastBank 1");
    EXPECT_EQ(app->missionArea, int32_t(kAreasBridgeLine));
}

TEST_F(MissionAreas, ARawValueStoresWhatReadsBackWhole) {
    frame();
    typeInto(rowItem(kAreasFordLine, "##raw"), "Ford 10 20 0; deep #note");
    EXPECT_EQ(lines()[kAreasFordLine].value, "Ford 10 20 0, deep  note");
    // Its note stays where it was.
    EXPECT_EQ(lines()[kAreasFordLine].commentsAbove, (std::vector<std::string>{"; the ford, not sized yet"}));
}

TEST_F(MissionAreas, GoLooksAtTheArea) {
    Camera& camera = app->game.camera;
    camera.distance = 40.0f;
    frame();
    ASSERT_TRUE(clickIn(panelWindow()->Rect(), rowItem(kAreasBridgeLine, "Go")));
    EXPECT_EQ(camera.focus, glm::vec2(100.0f, 100.0f));
    EXPECT_FLOAT_EQ(camera.distance, 75.0f);
    EXPECT_FLOAT_EQ(camera.distanceTarget, 75.0f);
    EXPECT_EQ(app->missionArea, int32_t(kAreasBridgeLine));
    // Never closer than it was.
    frame();
    ASSERT_TRUE(clickIn(panelWindow()->Rect(), rowItem(kAreasHillLine, "Go")));
    EXPECT_EQ(camera.focus, glm::vec2(40.0f, 200.0f));
    EXPECT_FLOAT_EQ(camera.distance, 75.0f);
}

TEST_F(MissionAreas, TheButtonsStartAndStopTheTools) {
    app->showMissionAreas = false;
    ASSERT_TRUE(clickItem("+ Circle (click the map)"));
    EXPECT_TRUE(app->placingCircle);
    EXPECT_TRUE(app->showMissionAreas);
    frame();
    EXPECT_TRUE(shows("Click the map..."));

    app->shapeCorners = {{1.0f, 1.0f}};
    ASSERT_TRUE(clickItem("+ Shape (click its corners)"));
    EXPECT_TRUE(app->drawingShape);
    EXPECT_FALSE(app->placingCircle);
    EXPECT_TRUE(app->shapeCorners.empty());
    frame();
    EXPECT_TRUE(shows("Click corners... (Enter ends)"));
    ASSERT_TRUE(clickItem("Click corners... (Enter ends)"));
    EXPECT_FALSE(app->drawingShape);
}

}  // namespace
}  // namespace bkn
