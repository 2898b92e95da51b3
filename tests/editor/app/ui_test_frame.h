#pragma once
// Editor UI frames without a display, for tests that click: the item is found
// by moving the mouse over its window until the UI says it is hovered, then
// pressed and released there.

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>

#include "editor/app/editor_app.h"

namespace bkn {

namespace test {
// While on, each item ImGui lays out is noted with where it stands; turning it on forgets the last frame's.
void                noteItemPlaces(bool on);
std::vector<ImRect> itemPlaces(ImGuiID item);
// Every item laid out in a window's content since the hook was last turned on, in layout order,
// with the window it stands in.
struct ItemPlace {
    ImGuiID            id = 0;
    ImRect             rect;
    const ImGuiWindow* window = nullptr;
};
std::vector<ItemPlace> allItemPlaces();
}  // namespace test

class UiFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        context_ = ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.BackendFlags |= ImGuiBackendFlags_RendererHasTextures;
        io.DisplaySize = ImVec2(1280.0f, 720.0f);
        io.DeltaTime = 1.0f / 60.0f;
        io.ConfigErrorRecoveryEnableAssert = false;  // an error is counted instead
        app = std::make_unique<MapEditorApp>();
    }
    void TearDown() override { ImGui::DestroyContext(context_); }

    // What the frame draws: the window or windows under test.
    virtual void draw() = 0;

    // One frame with the mouse at `at`; its text (the UI's log) is kept in frameText.
    void frame(ImVec2 at, bool down) {
        ImGuiIO& io = ImGui::GetIO();
        io.AddMousePosEvent(at.x, at.y);
        io.AddMouseButtonEvent(ImGuiMouseButton_Left, down);
        ImGui::NewFrame();
        ImGui::LogToBuffer(0);
        draw();
        frameText = GImGui->LogBuffer.c_str();
        ImGui::LogFinish();
        ImGui::Render();
        mouse_ = at;
    }
    void frame() { frame(mouse_, false); }

    // Presses and releases on the item; false when no point of the rectangle hovers it.
    // Steps of 3 pixels down and 8 across are finer than any item's height and width.
    // The first frame notes where each item stands; the points over the item are
    // tried first, in the scan's order, so the press lands where a whole scan
    // would find it, and the rest only when the item is hovered nowhere there.
    bool clickIn(const ImRect& rect, ImGuiID item) {
        bool                noted = false;
        std::vector<ImRect> places;
        const auto          over = [&](ImVec2 at) {
            for (const ImRect& place : places)
                if (place.Contains(at)) return true;
            return false;
        };
        for (const bool overItem : {true, false})
            for (float y = rect.Min.y + 1.0f; y < rect.Max.y; y += 3.0f)
                for (float x = rect.Min.x + 1.0f; x < rect.Max.x; x += 8.0f) {
                    const ImVec2 at(x, y);
                    if (!noted) {
                        test::noteItemPlaces(true);
                        frame(at, false);
                        test::noteItemPlaces(false);
                        places = test::itemPlaces(item);
                        noted = true;
                    } else {
                        if (over(at) != overItem) continue;
                        frame(at, false);
                    }
                    if (GImGui->HoveredId != item) continue;
                    frame(at, true);
                    frame(at, false);
                    return true;
                }
        return false;
    }

    // Clicks each label in turn: a menu of the bar, then items of the menu opened last.
    bool choose(std::initializer_list<const char*> path) {
        for (const char* label : path) {
            frame();
            frame();  // a menu opened by the last click takes its size
            const ImGuiWindow* window = GImGui->OpenPopupStack.empty() ? ImGui::FindWindowByName("##MainMenuBar")
                                                                       : GImGui->OpenPopupStack.back().Window;
            if (window == nullptr) return false;
            // The bar's items stand under the bar's own id.
            const ImGuiID seed = GImGui->OpenPopupStack.empty() ? ImHashStr("##MenuBar", 0, window->ID) : window->ID;
            if (!clickIn(window->Rect(), ImHashStr(label, 0, seed))) {
                ADD_FAILURE() << "no item " << label;
                return false;
            }
        }
        frame();
        return true;
    }

    // ---- items of one panel window
    // The window whose items the helpers below find by label.
    virtual ImGuiWindow* panelWindow() { return nullptr; }
    ImGuiID itemId(const char* label) { return ImHashStr(label, 0, panelWindow()->ID); }
    bool clickItem(const char* label) {
        frame();
        return clickIn(panelWindow()->Rect(), itemId(label));
    }
    // Opens the combo; the next frame shows its items in the open popup.
    bool openCombo(const char* label) {
        if (!clickItem(label)) return false;
        frame();
        return !GImGui->OpenPopupStack.empty();
    }
    // Opens the combo and clicks the entry whose id the popup's id gives.
    bool chooseInCombo(const char* combo, const std::function<ImGuiID(ImGuiID popup)>& entry) {
        if (!openCombo(combo)) return false;
        ImGuiWindow* popup = GImGui->OpenPopupStack.back().Window;
        if (popup == nullptr) return false;
        const bool clicked = clickIn(popup->Rect(), entry(popup->ID));
        frame();
        return clicked;
    }
    bool chooseInCombo(const char* combo, const char* label) {
        return chooseInCombo(combo, [label](ImGuiID popup) { return ImHashStr(label, 0, popup); });
    }
    // A click on empty space beside the window closes an open combo.
    void closePopups() {
        frame(ImVec2(1000.0f, 600.0f), true);
        frame(ImVec2(1000.0f, 600.0f), false);
        frame();
    }
    // The row-th entry of a list drawn under PushID(row), as the plain combos draw theirs.
    static ImGuiID rowEntry(ImGuiID popup, int32_t row, const char* label) {
        return ImHashStr(label, 0, ImHashData(&row, sizeof(row), popup));
    }
    // Clicks into a text or number field, replaces its text and presses Enter.
    void typeInto(const char* label, const char* text) { typeInto(itemId(label), text); }
    void typeInto(ImGuiID field, const char* text) {
        // The text part of a number field stands under the label's id.
        ASSERT_TRUE(clickIn(panelWindow()->Rect(), field)) << text;
        replaceTextAndEnter(text);
    }
    // In the field being edited: Ctrl+A, Backspace, the text, Enter; a frame after each.
    void replaceTextAndEnter(const char* text) {
        ImGuiIO& io = ImGui::GetIO();
        io.AddKeyEvent(ImGuiMod_Ctrl, true);
        io.AddKeyEvent(ImGuiKey_A, true);
        frame();
        io.AddKeyEvent(ImGuiKey_A, false);
        io.AddKeyEvent(ImGuiMod_Ctrl, false);
        io.AddKeyEvent(ImGuiKey_Backspace, true);
        frame();
        io.AddKeyEvent(ImGuiKey_Backspace, false);
        frame();
        typeAndEnter(text);
    }
    // In the field being edited, where its cursor stands: the text, Enter; a frame after each.
    void typeAndEnter(const char* text) {
        ImGuiIO& io = ImGui::GetIO();
        for (const char* c = text; *c != '\0'; ++c) {
            io.AddInputCharacter(static_cast<unsigned>(*c));
            frame();
        }
        io.AddKeyEvent(ImGuiKey_Enter, true);
        frame();
        io.AddKeyEvent(ImGuiKey_Enter, false);
        frame();
    }

    bool shows(const std::string& text) const { return frameText.find(text) != std::string::npos; }
    bool noImGuiError() const { return GImGui->ErrorFirst; }

    std::unique_ptr<MapEditorApp> app;
    std::string                   frameText;

private:
    ImGuiContext* context_ = nullptr;
    ImVec2        mouse_{-100.0f, -100.0f};
};

}  // namespace bkn
