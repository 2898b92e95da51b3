// The Heightmap and Map size windows.

#include "editor/app/editor_app.h"
#include "editor/app/panel_helpers.h"

#include <algorithm>

#include <imgui.h>

namespace bkn {

namespace {

constexpr float kHeightmapWindowWidth = 560.0f;
constexpr float kMapSizeWindowWidth = 460.0f;
// What the import note names as the sea.
constexpr float kHeightmapNoteSea = -1.2f;
constexpr const char* kAnchorLabels[9] = {"NW", "N", "NE", "W", "Middle", "E", "SW", "S", "SE"};

// A typed side: a multiple of 4 m, 256..8000 m.
int32_t heldMapSide(int32_t metres) { return std::clamp(metres / 4 * 4, 256, 8000); }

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
        ImGui::InputFloat("Black (m)", &game.editor.heightmapBlack, 1.0f, 10.0f, "%.1f");
        ImGui::InputFloat("White (m)", &game.editor.heightmapWhite, 1.0f, 10.0f, "%.1f");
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
        if (game.world != nullptr) {
            const Terrain& terrain = game.world->terrain;
            ImGui::Text("Now %.0f x %.0f m", static_cast<double>(static_cast<float>(terrain.width) * terrain.cellSize),
                        static_cast<double>(static_cast<float>(terrain.depth) * terrain.cellSize));
        }
        ImGui::InputInt("Width (m)", &app.mapSizeWidth, 64, 256);
        ImGui::InputInt("Depth (m)", &app.mapSizeDepth, 64, 256);
        app.mapSizeWidth = heldMapSide(app.mapSizeWidth);
        app.mapSizeDepth = heldMapSide(app.mapSizeDepth);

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
