// Where ImGui laid out each item of a frame, from its item hook: the UI tests
// move the mouse straight to an item instead of looking for it point by point.

#include "editor/app/ui_test_frame.h"

#include <unordered_map>
#include <vector>

namespace bkn::test {
namespace {

std::unordered_map<ImGuiID, std::vector<ImRect>>& places() {
    static std::unordered_map<ImGuiID, std::vector<ImRect>> byId;
    return byId;
}

std::vector<ItemPlace>& inOrder() {
    static std::vector<ItemPlace> items;
    return items;
}

}  // namespace

void noteItemPlaces(bool on) {
    if (on) {
        places().clear();
        inOrder().clear();
    }
    GImGui->TestEngineHookItems = on;
}

std::vector<ImRect> itemPlaces(ImGuiID item) {
    const auto found = places().find(item);
    return found == places().end() ? std::vector<ImRect>{} : found->second;
}

std::vector<ItemPlace> allItemPlaces() { return inOrder(); }

}  // namespace bkn::test

// The layout rectangle and the navigation one: an item is hovered only inside them.
void ImGuiTestEngineHook_ItemAdd(ImGuiContext*, ImGuiID id, const ImRect& bb, const ImGuiLastItemData* item) {
    std::vector<ImRect>& rects = bkn::test::places()[id];
    rects.push_back(bb);
    if (item != nullptr) rects.push_back(item->Rect);
    // The window's own parts (title bar, scroll bars, borders) are no laid-out items.
    const ImGuiWindow* window = GImGui->CurrentWindow;
    if (item == nullptr || window == nullptr || window->DC.NavLayerCurrent != ImGuiNavLayer_Main || id == window->ID)
        return;
    bkn::test::inOrder().push_back({id, bb, window});
    bkn::test::inOrder().push_back({id, item->Rect, window});
}
void ImGuiTestEngineHook_ItemInfo(ImGuiContext*, ImGuiID, const char*, ImGuiItemStatusFlags) {}
void ImGuiTestEngineHook_Log(ImGuiContext*, const char*, ...) {}
const char* ImGuiTestEngine_FindItemDebugLabel(ImGuiContext*, ImGuiID) { return nullptr; }
