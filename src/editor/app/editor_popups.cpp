// The editor's start screen and dialogs.

#include "editor/app/editor_app.h"

#include <imgui.h>

namespace bkn {

void MapEditorApp::drawStartScreen() {
    if (popupKind == kNoPopup) return;
    static constexpr const char* kTitles[] = {
        "", "New map", "Open map", "Save as", "Unsaved changes", "Controls", "Recover unsaved changes",
        "Quillmoor Map Editor"};
    const char* title = popupKind >= 1 && popupKind <= kStartScreen ? kTitles[popupKind] : "Popup";
    ImGui::SetNextWindowPos(ImGui::GetMainViewport()->GetCenter(), ImGuiCond_Appearing, ImVec2(0.5f, 0.5f));
    bool close = false;
    if (ImGui::Begin(title, nullptr, ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoCollapse)) {
        if (popupKind == kStartScreen) {
            ImGui::TextDisabled("The start screen comes later.");
        } else {
            ImGui::TextDisabled("This dialog comes later.");
        }
        // The one way out of a close with unsaved edits until the dialog is built.
        if (popupKind == kUnsavedPopup && pendingAction == kQuit && ImGui::Button("Quit without saving"))
            quitRequested = true;
        if (ImGui::Button("Close")) close = true;
    }
    ImGui::End();
    if (close) {
        if (popupKind == kStartScreen) startScreenPending = false;
        popupKind = kNoPopup;
        pendingAction = kNoAction;
    }
}

}  // namespace bkn
