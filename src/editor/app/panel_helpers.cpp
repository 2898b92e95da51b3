#include "editor/app/panel_helpers.h"

#include <imgui.h>

#include "data/rules.h"

namespace bkn {

namespace {
char foldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

int growString(ImGuiInputTextCallbackData* data) {
    if (data->EventFlag == ImGuiInputTextFlags_CallbackResize) {
        auto* text = static_cast<std::string*>(data->UserData);
        text->resize(static_cast<size_t>(data->BufTextLen));
        data->Buf = text->data();
    }
    return 0;
}
}  // namespace

bool inputString(const char* label, const char* hint, std::string& text, const int flags) {
    return ImGui::InputTextWithHint(label, hint, text.data(), text.capacity() + 1,
                                    flags | ImGuiInputTextFlags_CallbackResize, growString, &text);
}

bool inputStringMultiline(const char* label, std::string& text, const float width, const float height,
                          const int flags) {
    return ImGui::InputTextMultiline(label, text.data(), text.capacity() + 1, ImVec2(width, height),
                                     flags | ImGuiInputTextFlags_CallbackResize, growString, &text);
}

void sameLineIfFits(const float nextWidth) {
    const float right = ImGui::GetCursorScreenPos().x + ImGui::GetContentRegionAvail().x;
    if (ImGui::GetItemRectMax().x + ImGui::GetStyle().ItemSpacing.x + nextWidth <= right) ImGui::SameLine();
}

float textButtonWidth(const char* label) {
    return ImGui::CalcTextSize(label, nullptr, true).x + 2.0f * ImGui::GetStyle().FramePadding.x;
}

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
    // Beside the widget while it fits there; below a widget of several lines,
    // whose first line the marker would otherwise follow.
    const float right = ImGui::GetCursorScreenPos().x + ImGui::GetContentRegionAvail().x;
    const float width = ImGui::CalcTextSize("(?)").x;
    const bool  oneLine = ImGui::GetItemRectSize().y <= ImGui::GetFrameHeight();
    if (oneLine && ImGui::GetItemRectMax().x + ImGui::GetStyle().ItemSpacing.x + width <= right) ImGui::SameLine();
    ImGui::TextDisabled("(?)");
    if (ImGui::BeginItemTooltip()) {
        ImGui::PushTextWrapPos(ImGui::GetFontSize() * 28.0f);
        ImGui::TextUnformatted(help);
        ImGui::PopTextWrapPos();
        ImGui::EndTooltip();
    }
}

bool streetLightCombo(const char* label, std::string& id) {
    const Rules&          data = rules();
    const StreetLightDef* found = data.findStreetLight(id);
    if (!ImGui::BeginCombo(label, found != nullptr ? found->Name.c_str() : "None")) return false;
    bool chosen = false;
    if (ImGui::Selectable("None", found == nullptr)) {
        id.clear();
        chosen = true;
    }
    int32_t row = 0;
    for (const StreetLightDef* light : data.streetLightOrder) {
        if (!data.streetLights.loaded(*light)) continue;
        // Two kinds may share a name.
        ImGui::PushID(row++);
        if (ImGui::Selectable(light->Name.c_str(), light == found)) {
            id = light->id;
            chosen = true;
        }
        ImGui::PopID();
    }
    ImGui::EndCombo();
    return chosen;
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

float uiPixels(float atDefaultFont) { return atDefaultFont * ImGui::GetFontSize() / 13.0f; }

void itemTooltip(const char* text) {
    if (!ImGui::IsItemHovered(ImGuiHoveredFlags_ForTooltip | ImGuiHoveredFlags_AllowWhenDisabled)) return;
    if (ImGui::BeginTooltip()) {
        ImGui::PushTextWrapPos(ImGui::GetFontSize() * 28.0f);
        ImGui::TextUnformatted(text);
        ImGui::PopTextWrapPos();
        ImGui::EndTooltip();
    }
}

}  // namespace bkn
