#include "editor/app/panel_helpers.h"

#include <imgui.h>

namespace bkn {

namespace {
char foldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace

bool containsNoCase(std::string_view text, std::string_view needle) {
    if (needle.size() > text.size()) return false;
    for (size_t start = 0; start + needle.size() <= text.size(); ++start) {
        size_t i = 0;
        while (i < needle.size() && foldAscii(text[start + i]) == foldAscii(needle[i])) ++i;
        if (i == needle.size()) return true;
    }
    return false;
}

void helpMarker(const char* help) {
    ImGui::SameLine();
    ImGui::TextDisabled("(?)");
    if (ImGui::BeginItemTooltip()) {
        ImGui::PushTextWrapPos(ImGui::GetFontSize() * 28.0f);
        ImGui::TextUnformatted(help);
        ImGui::PopTextWrapPos();
        ImGui::EndTooltip();
    }
}

EditMenuCaps editMenuCapsFor(PickKind kind) {
    switch (kind) {
        case PickKind::Prop:
        case PickKind::TownBuilding: return {.turn = true, .raise = true, .resize = true};
        case PickKind::Structure:
        case PickKind::Unit: return {.turn = true, .duplicate = true};
        case PickKind::TownZone: return {.resize = true};
        case PickKind::Farm:
        case PickKind::Field:
        case PickKind::LotArea:
        case PickKind::Boundary:
        case PickKind::PowerLine: return {.turn = true, .resize = true};
        default: return {};
    }
}

}  // namespace bkn
