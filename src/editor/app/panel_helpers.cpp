/*
 * Wraps ImGui for the editor's panels: text fields written straight into a std::string, fields and
 * rows fitted to the column by measuring their text first, tooltips, and a combo filled from the
 * game data. No state is kept here. The layout helpers read ImGui's own cursor, style and last
 * item, so where they are called matters: those that size a field go right before it, and those
 * that look at the previous widget go right after it. Only the case-blind search and the Edit menu
 * table work without the UI.
 */
#include "editor/app/panel_helpers.h"

#include <algorithm>

#include <imgui.h>
#include <imgui_internal.h>

#include "data/rules.h"

namespace bkn {

namespace {
char foldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// ImGui calls this when the typed text no longer fits the buffer. Resizing the string may move its
// storage, so Buf must be pointed at the new place before returning, or ImGui would go on writing
// to the old one.
int growString(ImGuiInputTextCallbackData* data) {
    if (data->EventFlag == ImGuiInputTextFlags_CallbackResize) {
        auto* text = static_cast<std::string*>(data->UserData);
        text->resize(static_cast<size_t>(data->BufTextLen));
        data->Buf = text->data();
    }
    return 0;
}
}  // namespace

// The widget edits the string's own storage. The size passed is capacity() + 1 because ImGui
// counts the terminating zero and capacity() does not.
bool inputString(const char* label, const char* hint, std::string& text, const int flags) {
    return ImGui::InputTextWithHint(label, hint, text.data(), text.capacity() + 1,
                                    flags | ImGuiInputTextFlags_CallbackResize, growString, &text);
}

bool inputStringMultiline(const char* label, std::string& text, const float width, const float height,
                          const int flags) {
    return ImGui::InputTextMultiline(label, text.data(), text.capacity() + 1, ImVec2(width, height),
                                     flags | ImGuiInputTextFlags_CallbackResize, growString, &text);
}

// After an item the cursor already stands at the start of the next line, so cursor plus room left
// is the column's right edge. An item ending at 200 with spacing 8 and a next width of 60 needs
// 268: at an edge of 260 the line breaks.
void sameLineIfFits(const float nextWidth) {
    const float right = ImGui::GetCursorScreenPos().x + ImGui::GetContentRegionAvail().x;
    if (ImGui::GetItemRectMax().x + ImGui::GetStyle().ItemSpacing.x + nextWidth <= right) ImGui::SameLine();
}

float textButtonWidth(const char* label) {
    return ImGui::CalcTextSize(label, nullptr, true).x + 2.0f * ImGui::GetStyle().FramePadding.x;
}

bool containsNoCase(std::string_view text, std::string_view needle) {
    // An empty needle passes this test and matches at start 0, even in an empty text.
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
    // Taller than one frame means a widget of several lines.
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
    // An id that matches no kind gives null here and shows as "None"; the id itself stays as it is
    // until a row is clicked.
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

// Kinds not listed get every flag false, so a new PickKind can do nothing in the menu until it is
// added here.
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

std::string fitFieldToText(const char* label, float textWidth, bool arrow) {
    const ImGuiStyle& style = ImGui::GetStyle();
    // With 100 px of text, 4 px padding and a 19 px arrow this is 127 px; a wider default width
    // wins below.
    const float needed = textWidth + style.FramePadding.x * 2.0f + (arrow ? ImGui::GetFrameHeight() : 0.0f);
    const float labelWidth = ImGui::CalcTextSize(label, nullptr, true).x;
    const float room = ImGui::GetContentRegionAvail().x;
    const float width = std::max(ImGui::CalcItemWidth(), needed);
    if (labelWidth <= 0.0f || width + style.ItemInnerSpacing.x + labelWidth <= room) {
        ImGui::SetNextItemWidth(std::min(width, room));
        return label;
    }
    ImGui::TextUnformatted(label, ImGui::FindRenderedTextEnd(label));
    ImGui::SetNextItemWidth(-FLT_MIN);
    // The "##" hides the label, already drawn above the field, but also changes the widget's id,
    // so the id differs between the two layouts.
    return std::string("##") + label;
}

void fitNextLabel(const char* label) {
    const float labelWidth = ImGui::CalcTextSize(label, nullptr, true).x;
    if (labelWidth <= 0.0f) return;
    const float needed = labelWidth + ImGui::GetStyle().ItemInnerSpacing.x;
    const float room = ImGui::GetContentRegionAvail().x;
    // With a field of 200, a label and gap of 84 and room for 250, the field shrinks to 166.
    if (ImGui::CalcItemWidth() + needed > room) ImGui::SetNextItemWidth(room - needed);
}

float widestText(std::initializer_list<const char*> texts) {
    float widest = 0.0f;
    for (const char* text : texts) widest = std::max(widest, ImGui::CalcTextSize(text, nullptr, true).x);
    return widest;
}

bool selectableFitting(const char* label, bool selected, int flags) {
    const char*  end = ImGui::FindRenderedTextEnd(label);
    const float  room = ImGui::GetContentRegionAvail().x;
    const ImVec2 size = ImGui::CalcTextSize(label, end);
    if (size.x <= room) return ImGui::Selectable(label, selected, flags);
    // The row is drawn with its text unseen and the text laid over it, cut short.
    ImGui::PushStyleColor(ImGuiCol_Text, IM_COL32(0, 0, 0, 0));
    // The invisible label still gives the row its id, hover and click; the explicit width keeps
    // the long text from widening it.
    const bool clicked = ImGui::Selectable(label, selected, flags, ImVec2(room, 0.0f));
    ImGui::PopStyleColor();
    // The row's box reaches half the item spacing round where its text stands.
    const ImVec2 spacing = ImGui::GetStyle().ItemSpacing;
    const ImVec2 at(ImGui::GetItemRectMin().x + IM_TRUNC(spacing.x * 0.5f),
                    ImGui::GetItemRectMin().y + IM_TRUNC(spacing.y * 0.5f));
    ImGui::RenderTextEllipsis(ImGui::GetWindowDrawList(), at, ImVec2(at.x + room, at.y + size.y), at.x + room, label,
                              end, &size);
    // Printed only up to end, so an id suffix after "##" stays out of the tooltip.
    ImGui::SetItemTooltip("%.*s", static_cast<int>(end - label), label);
    return clicked;
}

void hintWrapped(const char* text) {
    ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyle().Colors[ImGuiCol_TextDisabled]);
    // Passed through "%s" so a percent sign in the text is printed, not read as a format.
    ImGui::TextWrapped("%s", text);
    ImGui::PopStyleColor();
}

// At a 26 px font a width of 100 becomes 200.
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
