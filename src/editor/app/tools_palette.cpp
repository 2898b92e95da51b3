// The "Tools" panel: a search box and one button per tool, grouped as the
// tools table groups them.
//
// Index
// [SECTION] Layout and rows
// [SECTION] Window

#include "editor/app/tools_palette.h"

#include <algorithm>
#include <cstdio>

#include <imgui.h>

#include "editor/app/editor_app.h"
#include "editor/app/panel_helpers.h"

namespace bkn {

//-----------------------------------------------------------------------------
// [SECTION] Layout and rows
//-----------------------------------------------------------------------------

const std::array<const char*, 4> kPaletteGroups = {"Ground", "Paint", "Build", "Place"};

// Narrowest button that still shows "0  Measure" and its like whole.
constexpr float kMinButtonWidth = 110.0f;
constexpr int32_t kMaxColumns = 4;

int32_t paletteColumnCount(const float availableWidth, const float spacing) {
    // n buttons need n * 110 pixels plus n - 1 gaps, so adding one gap to the width lets a plain
    // division give n. With a spacing of 8, a width of 350 gives 358 / 118 = 3.03, so 3 columns,
    // while 345 gives 2.99, so 2.
    const float fit = (availableWidth + spacing) / (spacing + kMinButtonWidth);
    // Held before the cast, so that no width, however odd, overflows the integer.
    if (!(fit >= 1.0f)) return 1;
    // The cast drops the fraction, so a button that fits only in part isn't counted. A NaN width
    // never gets here, because the negated test above is true for it as well.
    return static_cast<int32_t>(std::min(fit, static_cast<float>(kMaxColumns)));
}

// Columns must be at least 1, as paletteColumnCount ensures. A width of 350 with a spacing of 8
// and 3 columns gives (350 - 16) / 3, about 111.3 pixels each.
float paletteButtonWidth(const float availableWidth, const float spacing, const int32_t columns) {
    return (availableWidth - static_cast<float>(columns - 1) * spacing) / static_cast<float>(columns);
}

std::vector<const ToolEntry*> paletteRows(const std::string_view group, const std::string_view search) {
    std::vector<const ToolEntry*> rows;
    for (const ToolEntry& row : kToolTable) {
        if (row.id == EditorTool::RoadTile || group != row.group) continue;
        // The help text is searched too, so a tool can be found by what it does as well as by its
        // name.
        if (search.empty() || containsNoCase(row.name, search) || containsNoCase(row.help, search))
            rows.push_back(&row);
    }
    return rows;
}

std::string paletteButtonLabel(const ToolEntry& row) {
    // snprintf cuts a longer label to 47 characters and its terminator instead of writing past the
    // buffer.
    char label[48];
    const auto keyed = std::find_if(kNumberKeyTools.begin(), kNumberKeyTools.end(),
                                    [&](const NumberKeyTool& key) { return key.tool == row.id; });
    if (keyed != kNumberKeyTools.end())
        std::snprintf(label, sizeof label, "%d  %s", keyed->key - '0', row.name);
    else
        std::snprintf(label, sizeof label, "%s", row.name);
    return label;
}

void choosePaletteTool(EditorState& state, const EditorTool tool) {
    chooseTool(state, tool);
    state.drawPoints.clear();
}

//-----------------------------------------------------------------------------
// [SECTION] Window
//-----------------------------------------------------------------------------

void MapEditorApp::drawToolsPalette() {
    // ImGui wants End for each Begin, even when Begin returns false for a collapsed window.
    if (!ImGui::Begin("Tools")) {
        ImGui::End();
        return;
    }
    ImGui::SetNextItemWidth(-1.0f);
    inputString("##findtool", "Find a tool", toolSearch);

    const float spacing = ImGui::GetStyle().ItemSpacing.x;
    const float available = ImGui::GetContentRegionAvail().x;
    const int32_t columns = paletteColumnCount(available, spacing);
    const float buttonWidth = paletteButtonWidth(available, spacing, columns);
    const ImVec4 currentColour = ImGui::GetStyle().Colors[ImGuiCol_HeaderActive];

    for (const char* group : kPaletteGroups) {
        const std::vector<const ToolEntry*> rows = paletteRows(group, toolSearch);
        if (rows.empty()) continue;
        // During a search the headers are left out, so a match in a folded group still shows.
        if (toolSearch.empty() && !ImGui::CollapsingHeader(group, ImGuiTreeNodeFlags_DefaultOpen)) continue;
        for (size_t k = 0; k < rows.size(); ++k) {
            const ToolEntry& row = *rows[k];
            if (k % static_cast<size_t>(columns) != 0) ImGui::SameLine();
            // Read once before the button, because a click changes the current tool and the colour
            // push and pop must still pair up.
            const bool current = game.editor.tool == row.id;
            if (current) ImGui::PushStyleColor(ImGuiCol_Button, currentColour);
            if (ImGui::Button(paletteButtonLabel(row).c_str(), ImVec2(buttonWidth, 0.0f)))
                choosePaletteTool(game.editor, row.id);
            if (current) ImGui::PopStyleColor();
            ImGui::SetItemTooltip("%s", row.help);
        }
    }
    ImGui::End();
}

}  // namespace bkn
