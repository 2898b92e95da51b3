// The editor's panels in a 1280 x 720 window, drawn as the program draws them:
// no item of a docked panel, and no line of its text, reaches past the panel's
// inside, for every tool's settings and for the Inspector of each kind of pick;
// the placing lists keep eight rows with an owner chosen.

#include <SDL3/SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl3.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "editor/app/editor_app.h"
#include "editor/tools/editor_fixture.h"
#include "editor/tools/tools_table.h"
#include "sim/match_world.h"
#include "ui_test_frame.h"

namespace bkn::panel_fit_gl_test {

constexpr int32_t kWidth = 1280;
constexpr int32_t kHeight = 720;
// Half a pixel for rounding of the layout.
constexpr float kSlack = 0.5f;
constexpr int32_t kLeastListRows = 8;

// One window and one UI for the whole program: opening them is most of a case's time.
class PanelFit : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!SDL_Init(SDL_INIT_VIDEO)) return;
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        window_ = SDL_CreateWindow("panel fit", kWidth, kHeight, SDL_WINDOW_OPENGL);
        if (window_ == nullptr) return;
        context_ = SDL_GL_CreateContext(window_);
        if (context_ == nullptr) return;
        SDL_GL_MakeCurrent(window_, context_);
        ImGui::CreateContext();
        ImGui::GetIO().IniFilename = nullptr;
        applyEditorStyle();
        uiStarted_ = ImGui_ImplSDL3_InitForOpenGL(window_, context_) && ImGui_ImplOpenGL3_Init("#version 330");
    }
    static void TearDownTestSuite() {
        app.reset();
        data.reset();
        if (ImGui::GetCurrentContext() != nullptr) {
            if (uiStarted_) {
                ImGui_ImplOpenGL3_Shutdown();
                ImGui_ImplSDL3_Shutdown();
            }
            ImGui::DestroyContext();
        }
        if (context_ != nullptr) SDL_GL_DestroyContext(context_);
        if (window_ != nullptr) SDL_DestroyWindow(window_);
        SDL_Quit();
    }
    // The data and the map too are the program's: each case sets the tool, owner and pick it looks at.
    void SetUp() override {
        ASSERT_TRUE(uiStarted_) << SDL_GetError();
        if (app == nullptr) {
            data = std::make_unique<test::ShippedEditorData>();
            app = std::make_unique<MapEditorApp>();
            app->game.openEditor(nullptr, 256);
        }
        ASSERT_NE(app->game.world, nullptr);
        app->game.editor.pick = Pick{};
        app->game.editor.chosenOwner = -1;
    }

    // One frame of the docked panels with every item's place noted.
    void frame() {
        SDL_Event event;
        while (SDL_PollEvent(&event)) ImGui_ImplSDL3_ProcessEvent(&event);
        ImGui_ImplOpenGL3_NewFrame();
        ImGui_ImplSDL3_NewFrame();
        ImGui::NewFrame();
        test::noteItemPlaces(true);
        app->drawDockedPanels();
        test::noteItemPlaces(false);
        ImGui::Render();
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
        SDL_GL_SwapWindow(window_);
        ASSERT_EQ(ImGui::GetIO().DisplaySize.x, static_cast<float>(kWidth));
        ASSERT_EQ(ImGui::GetIO().DisplaySize.y, static_cast<float>(kHeight));
    }
    // A few frames: windows and lists take their sizes in the frames after they first show.
    void settle() {
        for (int32_t i = 0; i < 3; ++i) frame();
    }

    // What reaches past the inside of its window, in the docked panels.
    std::string overflows(const std::string& what) const {
        std::ostringstream out;
        for (const test::ItemPlace& item : test::allItemPlaces()) {
            const ImGuiWindow* window = item.window;
            if (window == nullptr || !docked(window->RootWindow)) continue;
            // Scrolled out of sight or not, an item is as wide as it is laid out.
            const ImRect inside = window->InnerRect;
            if (item.rect.Max.x > inside.Max.x + kSlack || item.rect.Min.x < inside.Min.x - kSlack)
                out << what << ": an item of " << window->Name << " spans " << item.rect.Min.x << ".."
                    << item.rect.Max.x << ", its inside " << inside.Min.x << ".." << inside.Max.x << "\n";
        }
        // Text lines are no items: the content's width tells of them.
        for (const ImGuiWindow* window : GImGui->Windows) {
            if (!window->WasActive || !docked(window->RootWindow)) continue;
            const float room = window->ContentRegionRect.GetWidth();
            if (window->ContentSize.x > room + kSlack)
                out << what << ": " << window->Name << "'s content is " << window->ContentSize.x << " px wide in "
                    << room << "\n";
        }
        return out.str();
    }
    // The frame of the combo of that label in the Tool settings, beside its label or under it:
    // of the places noted for the combo, its frame is the narrower (the other takes the label in).
    float comboFrameWidth(const char* label) const {
        const ImGuiWindow* window = ImGui::FindWindowByName("Tool settings");
        if (window == nullptr) return 0.0f;
        const ImGuiID beside = ImHashStr(label, 0, window->ID);
        const ImGuiID under = ImHashStr((std::string("##") + label).c_str(), 0, window->ID);
        float frame = 0.0f;
        for (const test::ItemPlace& item : test::allItemPlaces())
            if (item.id == under || item.id == beside)
                frame = frame == 0.0f ? item.rect.GetWidth() : std::min(frame, item.rect.GetWidth());
        return frame;
    }
    // What a combo's frame takes to show text whole: the text, its padding and the arrow.
    static float comboNeeds(const char* text) {
        return ImGui::CalcTextSize(text).x + ImGui::GetStyle().FramePadding.x * 2.0f + ImGui::GetFrameHeight();
    }
    static bool docked(const ImGuiWindow* window) {
        if (window == nullptr) return false;
        for (const char* name : {"Tools", "Tool settings", "Inspector", kOutlinerMapWindow, "Minimap", "Mission"})
            if (std::string(window->Name) == name) return true;
        return false;
    }

    static inline std::unique_ptr<test::ShippedEditorData> data;
    static inline std::unique_ptr<MapEditorApp>            app;

private:
    static inline SDL_Window*   window_ = nullptr;
    static inline SDL_GLContext context_ = nullptr;
    static inline bool          uiStarted_ = false;
};

TEST_F(PanelFit, EveryToolsSettingsFitTheirPanel) {
    for (const ToolEntry& row : kToolTable) {
        chooseTool(app->game.editor, row.id);
        settle();
        EXPECT_EQ(overflows(row.name), "");
        // With an owner: the owner's lines over the list.
        if (row.id != EditorTool::Unit && row.id != EditorTool::Building && row.id != EditorTool::UnitGroup) continue;
        app->game.editor.chosenOwner = 0;
        settle();
        EXPECT_EQ(overflows(std::string(row.name) + " with an owner"), "");
        app->game.editor.chosenOwner = -1;
    }
}

TEST_F(PanelFit, CombosShowTheirLongestEntryWhole) {
    struct Case {
        EditorTool  tool;
        int32_t     owner;
        const char* combo;
        const char* text;  // the longest entry
    };
    const Case cases[] = {
        {EditorTool::Unit, -1, "Owner", "Nobody (scenery)"},
        {EditorTool::Building, -1, "Owner", "Nobody (civilian)"},
        {EditorTool::Unit, 0, "Drawn as", "Atlantic Compact"},
        {EditorTool::Road, -1, "Height", "Raised all along"},
        {EditorTool::Railway, -1, "Height", "On the ground"},
    };
    for (const Case& c : cases) {
        chooseTool(app->game.editor, c.tool);
        app->game.editor.chosenOwner = c.owner;
        settle();
        const float frame = comboFrameWidth(c.combo);
        EXPECT_GE(frame + kSlack, comboNeeds(c.text)) << toolEntry(c.tool).name << ": " << c.combo;
        EXPECT_EQ(overflows(toolEntry(c.tool).name), "");
    }
}

TEST_F(PanelFit, PlacingListsKeepEightRowsWithAnOwner) {
    for (const EditorTool tool : {EditorTool::Unit, EditorTool::Building}) {
        for (const int32_t owner : {-1, 0}) {
            chooseTool(app->game.editor, tool);
            app->game.editor.chosenOwner = owner;
            settle();
            const ImGuiWindow* settings = ImGui::FindWindowByName("Tool settings");
            ASSERT_NE(settings, nullptr);
            const ImGuiWindow* list = nullptr;
            for (const ImGuiWindow* child : settings->DC.ChildWindows)
                if (std::string(child->Name).find("palette") != std::string::npos) list = child;
            ASSERT_NE(list, nullptr) << toolEntry(tool).name;
            // Rows of text with the spacing between them, inside the list's padding.
            const float rows = (list->InnerRect.GetHeight() - list->WindowPadding.y * 2.0f +
                                ImGui::GetStyle().ItemSpacing.y) / ImGui::GetTextLineHeightWithSpacing();
            EXPECT_GE(rows, static_cast<float>(kLeastListRows)) << toolEntry(tool).name << " owner " << owner;
        }
    }
}

TEST_F(PanelFit, TheInspectorFitsEachKindOfPick) {
    MatchWorld& world = *app->game.world;
    const Entity unit = world.spawnMapObjects({.player = 0, .id = "RifleInfantry", .x = 100.0f, .z = 100.0f});
    const Entity structure =
        world.spawnMapObjects({.player = 0, .id = "FieldHQ", .isUnit = false, .x = 150.0f, .z = 150.0f});
    world.decorProps.push_back({.id = "RifleInfantry", .x = 200.0f, .z = 200.0f});
    ASSERT_NE(unit, kNullEntity);
    ASSERT_NE(structure, kNullEntity);
    world.towns.push_back({.name = "Millbrook", .centre = {120.0f, 120.0f}, .radius = 60.0f, .income = 25});
    struct Case {
        const char* name;
        Pick        pick;
    };
    const Case cases[] = {
        {"nothing", Pick{}},
        {"a start", {PickKind::Start, 0, kNullEntity}},
        {"a unit", {PickKind::Unit, 0, unit}},
        {"a structure", {PickKind::Structure, 0, structure}},
        {"a prop", {PickKind::Prop, world.decorProps.size() - 1, kNullEntity}},
        {"a town zone", {PickKind::TownZone, world.towns.size() - 1, kNullEntity}},
    };
    for (const Case& c : cases) {
        chooseTool(app->game.editor, EditorTool::Select);
        app->game.editor.pick = c.pick;
        settle();
        EXPECT_EQ(overflows(std::string("the Inspector of ") + c.name), "");
    }
}

TEST_F(PanelFit, TheMissionTabsFitTheirPanel) {
    // A mission of the test's own, its trigger selected.
    const std::string missions = data->user + "/missions";
    std::filesystem::create_directories(missions);
    const std::string file = missions + "/laststand.ini";
    std::filesystem::copy_file(std::filesystem::path(test::shippedDataDir()) / "missions" / "laststand.ini", file,
                               std::filesystem::copy_options::overwrite_existing);
    app->game.editor.doc.id = "Kessel";
    app->openMission({.id = "LastStand", .name = "Last Stand", .map = "Kessel", .file = file});
    ASSERT_EQ(app->mission.missionId, "LastStand");
    for (int32_t tab = 0; tab < 6; ++tab) {
        app->missionTabRequest = tab;
        app->missionSection = 1;
        // The tab shows a frame after it is asked for, its scroll bar a frame later, and a table
        // takes the narrower width in the frame after that.
        settle();
        settle();
        EXPECT_EQ(overflows("Mission tab " + std::to_string(tab)), "");
    }
}

}  // namespace bkn::panel_fit_gl_test
