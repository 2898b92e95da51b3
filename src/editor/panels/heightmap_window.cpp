// The Heightmap and Map size windows.

#include "editor/app/editor_app.h"

#include "defs/map_def.h"
#include "editor/app/panel_helpers.h"
#include "editor/tools/map_document.h"

#include <algorithm>
#include <cmath>

#include <imgui.h>

namespace bkn {

namespace {

constexpr float kHeightmapWindowWidth = 560.0f;
constexpr float kMapSizeWindowWidth = 460.0f;
// What the import note names as the sea.
constexpr float kHeightmapNoteSea = -1.2f;
constexpr const char* kAnchorLabels[9] = {"NW", "N", "NE", "W", "Middle", "E", "SW", "S", "SE"};

// A typed level held within the heights a map file can hold; a text that is no number keeps the old value.
void heightField(const char* label, float& metres) {
    float typed = metres;
    ImGui::InputFloat(label, &typed, 1.0f, 10.0f, "%.1f");
    if (!std::isnan(typed)) metres = std::clamp(typed, -kMapHeightLimit, kMapHeightLimit);
}

// A typed side, held to the map sizes once the typing is done (on the way to
// 640 the field holds 6 and 64); what the holding did becomes the window's note.
void sideField(MapEditorApp& app, const char* label, const char* name, int32_t& metres) {
    ImGui::InputInt(label, &metres, 64, 256);
    if (ImGui::IsItemActive()) return;
    const int32_t held = heldMapSide(metres);
    if (held != metres) {
        const std::string note = mapSideHeldNote(metres);
        app.mapSizeNote = note.empty() ? note : std::string(name) + ": " + note;
        metres = held;
    } else if (ImGui::IsItemDeactivatedAfterEdit()) {
        app.mapSizeNote.clear();
    }
}

void drawHeightmapPanel(MapEditorApp& app) {
    Game& game = app.game;
    ImGui::SetNextWindowSize(ImVec2(kHeightmapWindowWidth, 0.0f), ImGuiCond_Appearing);
    if (ImGui::Begin("Heightmap", &app.heightmapWindowOpen, ImGuiWindowFlags_NoCollapse)) {
        ImGui::TextWrapped("The ground as a 16-bit greyscale PNG, one pixel per 2 m, to shape in another program. "
                           "Exported to the exports folder beside your maps with its heights (black and white, in m) "
                           "in a .txt beside it.");
        if (ImGui::Button("Export")) {
            const std::string written = game.exportHeightmap();
            if (!written.empty()) app.heightmapPngFile = written;
        }
        ImGui::SeparatorText("Import");
        inputString("PNG file", nullptr, app.heightmapPngFile);
        heightField("Black (m)", game.editor.heightmapBlack);
        heightField("White (m)", game.editor.heightmapWhite);
        ImGui::TextDisabled("Any size is stretched to the map; the sea is at %.1f m.",
                            static_cast<double>(kHeightmapNoteSea));
        if (ImGui::Button("Import onto the map") && !app.heightmapPngFile.empty())
            game.importHeightmap(app.heightmapPngFile, game.editor.heightmapBlack, game.editor.heightmapWhite);
    }
    ImGui::End();
}

void drawMapSizePanel(MapEditorApp& app) {
    Game& game = app.game;
    ImGui::SetNextWindowSize(ImVec2(kMapSizeWindowWidth, 0.0f), ImGuiCond_Appearing);
    if (ImGui::Begin("Map size", &app.mapSizeWindowOpen, ImGuiWindowFlags_NoCollapse)) {
        if (ImGui::IsWindowAppearing()) app.mapSizeNote.clear();
        if (game.world != nullptr) {
            const Terrain& terrain = game.world->terrain;
            ImGui::Text("Now %.0f x %.0f m", static_cast<double>(static_cast<float>(terrain.width) * terrain.cellSize),
                        static_cast<double>(static_cast<float>(terrain.depth) * terrain.cellSize));
        }
        const std::string noteBefore = app.mapSizeNote;
        sideField(app, "Width (m)", "Width", app.mapSizeWidth);
        sideField(app, "Depth (m)", "Depth", app.mapSizeDepth);
        if (!app.mapSizeNote.empty()) ImGui::TextWrapped("%s", app.mapSizeNote.c_str());
        // The height fits the note as it comes and goes; the width stays the user's.
        if (app.mapSizeNote != noteBefore) ImGui::SetWindowSize(ImVec2(ImGui::GetWindowWidth(), 0.0f));

        ImGui::TextUnformatted("Keep the map at:");
        for (int32_t i = 0; i < 9; ++i) {
            if (i % 3 != 0) ImGui::SameLine();
            ImGui::RadioButton(kAnchorLabels[i], &app.mapSizeAnchor, i);
        }
        ImGui::TextDisabled("Growing: the new ground carries on from the edge. Cropping: what falls off goes.");
        if (ImGui::Button("Resize") &&
            game.resizeMap(app.mapSizeWidth, app.mapSizeDepth, app.mapSizeAnchor % 3, app.mapSizeAnchor / 3))
            app.mapSizeWindowOpen = false;
    }
    ImGui::End();
}

}  // namespace

void MapEditorApp::drawHeightmapWindow() {
    if (heightmapWindowOpen) drawHeightmapPanel(*this);
    if (mapSizeWindowOpen) drawMapSizePanel(*this);
}

}  // namespace bkn
