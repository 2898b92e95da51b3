// The editor's main menu bar.

#include "editor/app/editor_app.h"

#include <imgui.h>

namespace bkn {

void MapEditorApp::drawMainMenu() {
    if (!ImGui::BeginMainMenuBar()) return;
    if (ImGui::BeginMenu("File")) {
        ImGui::TextDisabled("The File menu comes later.");
        ImGui::EndMenu();
    }
    if (ImGui::BeginMenu("Edit")) {
        ImGui::TextDisabled("The Edit menu comes later.");
        ImGui::EndMenu();
    }
    if (ImGui::BeginMenu("View")) {
        if (ImGui::BeginMenu("Panels")) {
            for (int32_t i = 0; i < kEditorPanelCount; ++i)
                ImGui::MenuItem(kEditorPanelNames[i], nullptr, &panelVisible[i]);
            ImGui::EndMenu();
        }
        if (ImGui::MenuItem("Reset panel layout")) resetLayout = true;
        ImGui::EndMenu();
    }
    ImGui::EndMainMenuBar();
}

}  // namespace bkn
