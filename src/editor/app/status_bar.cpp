// The status bar along the bottom of the editor and the status line near the top.

#include "editor/app/status_bar.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <SDL3/SDL_log.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "base/numbers.h"
#include "editor/app/editor_app.h"
#include "terrain/terrain.h"

namespace bkn {

namespace {

// Ground below this lies under the sea; the map previews draw the same line.
constexpr float kSeaLevel = -1.2f;
// Paint this faint is not worth naming.
constexpr float kShownPaint = 0.05f;
// The paint channel that holds a vertex's land use zone.
constexpr int32_t kZoneChannel = 7;
constexpr const char* kPaintNames[] = {"road", "mud", "woods", "built-up", "fields", "thicket", "rock"};
// The left-out note: the colour of the editor's refusals and failures, shown for longer.
constexpr glm::vec3 kLeftOutColour{1.0f, 0.45f, 0.35f};
constexpr float     kLeftOutSeconds = 12.0f;

void joinPart(std::string& summary, const std::string& part) {
    if (!summary.empty()) summary += ", ";
    summary += part;
}

}  // namespace

std::string statusPointText(const Terrain& terrain, float x, float z) {
    char text[128];
    const float slope = 100.0f * (1.0f - terrain.normalAt(x, z).y);
    std::snprintf(text, sizeof(text), "%.1f, %.1f  height %.1f m  slope %.0f%%", x, z, terrain.heightAt(x, z), slope);
    return text;
}

std::string statusSummaryText(const Terrain& terrain, float x, float z) {
    std::string summary;
    for (int32_t channel = 0; channel < 7; ++channel) {
        const float weight = terrain.paintWeightAt(x, z, channel);
        if (weight > kShownPaint)
            joinPart(summary, std::string(kPaintNames[channel]) + " " +
                                  std::to_string(static_cast<int32_t>(weight * 100.0f)) + "%");
    }
    const int32_t col = std::clamp(roundToInt(x / terrain.cellSize), 0, terrain.width);
    const int32_t row = std::clamp(roundToInt(z / terrain.cellSize), 0, terrain.depth);
    const int32_t zone = terrain.paintAt(col, row, kZoneChannel);
    // The game data names no land use kinds yet, so a zone shows by its number.
    if (zone != 0) joinPart(summary, "zone " + std::to_string(zone));
    if (terrain.heightAt(x, z) < kSeaLevel) joinPart(summary, "under water");
    return summary;
}

std::string statusRightText(size_t undoCount, float framesPerSecond) {
    char text[96];
    std::snprintf(text, sizeof(text), "undo %zu   %.0f fps", undoCount, framesPerSecond);
    return text;
}

std::string leftOutUserFilesText(const std::vector<std::string>& leftOut) {
    if (leftOut.empty()) return {};
    std::string text = "Left out of your maps and missions: " + leftOut.front();
    if (leftOut.size() > 1) {
        char more[48];
        std::snprintf(more, sizeof(more), " (and %zu more)", leftOut.size() - 1);
        text += more;
    }
    return text;
}

void MapEditorApp::noteLeftOutUserFiles(const std::vector<std::string>& leftOut) {
    if (leftOut == leftOutShown) return;
    leftOutShown = leftOut;
    if (leftOut.empty()) return;
    // Long enough to read a long path; any later message takes the line over as usual.
    const std::string text = leftOutUserFilesText(leftOut);
    game.setStatusLine(text, kLeftOutColour, kLeftOutSeconds);
    SDL_Log("Map editor: %s", text.c_str());
}

void MapEditorApp::drawStatusBar() {
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoSavedSettings |
                                   ImGuiWindowFlags_MenuBar;
    const float height = ImGui::GetFrameHeight();
    if (ImGui::BeginViewportSideBar("##status", ImGui::GetMainViewport(), ImGuiDir_Down, height, flags)) {
        if (ImGui::BeginMenuBar()) {
            const EditorState& ed = game.editor;
            if (!ed.cursorOnGround || game.world == nullptr) {
                ImGui::TextDisabled("-");
            } else {
                const Terrain& terrain = game.world->terrain;
                const float x = ed.cursorGround.x, z = ed.cursorGround.y;
                ImGui::TextUnformatted(statusPointText(terrain, x, z).c_str());
                ImGui::SameLine(0.0f, 24.0f);
                ImGui::TextDisabled("%s", statusSummaryText(terrain, x, z).c_str());
            }
            const std::string right = statusRightText(ed.undoList.size(), framesPerSecond);
            ImGui::SameLine(ImGui::GetWindowWidth() - ImGui::CalcTextSize(right.c_str()).x - 16.0f);
            ImGui::TextDisabled("%s", right.c_str());
            ImGui::EndMenuBar();
        }
    }
    ImGui::End();
}

}  // namespace bkn
