// The "Tool settings" panel: the current tool's name and help, the brush
// controls and the settings of that tool, and the points of a shape being
// drawn. Every control writes straight into the editor state.
//
// Index
// [SECTION] Rules
// [SECTION] Drawing helpers
// [SECTION] Brush
// [SECTION] Ground and paint tools
// [SECTION] Select and drawn points
// [SECTION] Window
// [SECTION] Farmland and land use

#include "editor/app/tool_settings.h"

#include <algorithm>
#include <cstdio>

#include <imgui.h>

#include "data/rules.h"
#include "editor/app/editor_app.h"
#include "editor/app/panel_helpers.h"
#include "editor/tools/tools_table.h"

namespace bkn {

//-----------------------------------------------------------------------------
// [SECTION] Rules
//-----------------------------------------------------------------------------

// The slider stops a little short of the rules' depth so that a ford always
// leaves water shallow enough to wade.
constexpr float kFordSliderMargin = 0.05f;
constexpr float kFordSliderMin = 0.1f;

float fordDepthSliderMax(const float rulesFordDepth) {
    return std::max(kFordSliderMin, rulesFordDepth - kFordSliderMargin);
}

int32_t highestStartChoice(const int32_t startCount) {
    const int32_t starts = std::max(startCount, 0);
    return starts + 1 > kMaxStarts ? kMaxStarts - 1 : starts;
}

int32_t heldChosenStart(const int32_t chosenStart, const int32_t startCount) {
    return std::clamp(chosenStart, 0, highestStartChoice(startCount));
}

int32_t startComboItemCount(const int32_t startCount) { return std::min(std::max(startCount, 0) + 1, kMaxStarts); }

std::string startComboPreview(const int32_t chosenStart, const int32_t startCount) {
    return (chosenStart < startCount ? "Start " : "New start ") + std::to_string(chosenStart + 1);
}

std::string startComboItem(const int32_t index, const int32_t startCount) {
    return (index < startCount ? "Start " : "Add start ") + std::to_string(index + 1);
}

int32_t heldCacheSupplies(const int32_t supplies) {
    return std::clamp(supplies, kMinCacheSupplies, kMaxCacheSupplies);
}

const std::array<int32_t, 6> kCacheSupplyPresets = {5000, 10000, 15000, 25000, 30000, 50000};

int32_t pasteTurnsShown(const int32_t pasteTurns) { return (pasteTurns % 4 + 4) % 4; }

float boundaryDefaultHeight(const int32_t boundaryKind) {
    // Hedge, fence, wall, sea wall, chain link: heights in metres as they are usually built.
    static constexpr std::array<float, 5> kHeights = {1.2f, 1.8f, 0.9f, 0.9f, 2.4f};
    return kHeights[static_cast<size_t>(std::clamp(boundaryKind, 0, 4))];
}

void chooseBoundaryKind(EditorState& state, const int32_t boundaryKind) {
    if (boundaryKind == state.boundaryKind) return;  // a hand-set height stays
    state.boundaryKind = boundaryKind;
    state.boundaryHeight = boundaryDefaultHeight(boundaryKind);
}

int32_t roadKindRow(const int32_t roadKind, const int32_t roadVariant) {
    for (size_t i = 0; i < kRoadKindTable.size(); ++i)
        if (kRoadKindTable[i].roadKind == roadKind && kRoadKindTable[i].roadVariant == roadVariant)
            return static_cast<int32_t>(i);
    return -1;
}

const char* roadKindPreview(const int32_t roadKind, const int32_t roadVariant) {
    const int32_t row = roadKindRow(roadKind, roadVariant);
    return row < 0 ? "?" : kRoadKindTable[static_cast<size_t>(row)].label;
}

std::string drawnPointsText(const size_t count) {
    return std::to_string(count) + (count == 1 ? " point placed" : " points placed");
}

//-----------------------------------------------------------------------------
// [SECTION] Drawing helpers
//-----------------------------------------------------------------------------

namespace {

const ImVec4 kHeaderColour(0.95f, 0.70f, 0.25f, 1.0f);
const ImVec4 kPointsColour(0.35f, 0.92f, 1.0f, 1.0f);
// The controls end this far short of the column's right edge, leaving room for their labels.
constexpr float kLabelRoom = 90.0f;

constexpr const char* kComesLater = "This tool comes in a later version of the editor.";

// Hints wrap at the column's edge: the column is narrow in a small window.
void disabledWrapped(const char* text) {
    ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyle().Colors[ImGuiCol_TextDisabled]);
    ImGui::TextWrapped("%s", text);
    ImGui::PopStyleColor();
}

// The next item, nextWidth pixels wide, follows on this line when it fits
// before the column's right edge, else it starts the next line.
void sameLineIfFits(const float nextWidth) {
    const float right = ImGui::GetCursorScreenPos().x + ImGui::GetContentRegionAvail().x;
    if (ImGui::GetItemRectMax().x + ImGui::GetStyle().ItemSpacing.x + nextWidth <= right) ImGui::SameLine();
}

float textButtonWidth(const char* label) {
    return ImGui::CalcTextSize(label, nullptr, true).x + 2.0f * ImGui::GetStyle().FramePadding.x;
}

float checkboxWidth(const char* label) {
    return ImGui::GetFrameHeight() + ImGui::GetStyle().ItemInnerSpacing.x + ImGui::CalcTextSize(label, nullptr, true).x;
}

void showNotYet(Game& game, const std::string& what) {
    game.showToast(what + " is not available yet", {0.9f, 0.88f, 0.8f}, 2.5f);
}

// The tools whose settings this window shows in full.
bool settingsBuilt(const EditorTool tool) { return isBrushTool(tool) || tool == EditorTool::Select; }

//-----------------------------------------------------------------------------
// [SECTION] Brush
//-----------------------------------------------------------------------------

void drawBrushControls(EditorState& editor) {
    const bool landUse = editor.tool == EditorTool::LandUse;
    ImGui::SliderFloat("Size", &editor.brushRadius, 2.0f, 200.0f, "%.0f m", ImGuiSliderFlags_Logarithmic);
    if (!landUse)
        ImGui::SliderFloat("Strength", &editor.brushStrength, 0.1f, 5.0f, "%.1f", ImGuiSliderFlags_Logarithmic);
    disabledWrapped(landUse ? "[ ] size" : "[ ] size   , . strength");
}

void drawBrushShape(EditorState& editor, const MatchWorld* world) {
    if (editor.tool != EditorTool::LandUse) {
        ImGui::Checkbox("Hard edge", &editor.hardEdge);
        ImGui::SetItemTooltip(
            "Paint goes on at full strength in one pass, right to the brush's rim, and stops there\n(ground "
            "brushes work evenly to the rim). Off: a soft edge that builds up as you brush.");
        sameLineIfFits(checkboxWidth("Square"));
    }
    ImGui::Checkbox("Square", &editor.squareBrush);
    ImGui::SetItemTooltip("A square brush squared to the map: straight edges for aprons, car parks and yards");
    disabledWrapped("Ctrl+click: a straight line from the last place brushed");
    if (world == nullptr) return;
    char grid[64];
    std::snprintf(grid, sizeof(grid), "Paint lies on the map's %.0f m grid",
                  static_cast<double>(world->terrain.cellSize));
    disabledWrapped(grid);
}

//-----------------------------------------------------------------------------
// [SECTION] Ground and paint tools
//-----------------------------------------------------------------------------

void drawRaiseLower(EditorState& editor) {
    if (ImGui::RadioButton("Raise", !editor.lower)) editor.lower = false;
    ImGui::SameLine();
    if (ImGui::RadioButton("Lower", editor.lower)) editor.lower = true;
    const char* hint = "(Shift: the other)";
    sameLineIfFits(ImGui::CalcTextSize(hint).x);
    disabledWrapped(hint);
}

void drawBattleDamage(EditorState& editor) {
    ImGui::SliderFloat("Shell holes", &editor.shellHolesPerSecond, 0.0f, 20.0f, "%.0f a second");
    ImGui::SliderFloat("Biggest", &editor.shellHoleBiggest, 1.0f, 12.0f, "%.1f m across");
}

void drawRoughen(EditorState& editor) {
    ImGui::SliderFloat("Grain", &editor.roughenGrain, 1.5f, 30.0f, "%.1f m lumps", ImGuiSliderFlags_Logarithmic);
}

void drawFord(EditorState& editor) {
    ImGui::SliderFloat("Depth", &editor.fordDepth, kFordSliderMin, fordDepthSliderMax(rules().game.FordDepth),
                       "%.1f m of water left");
    helpMarker(
        "Over water deeper than this the bed is raised to it; tanks and infantry wade a ford up to [Rules] "
        "FordDepth (rules.ini) deep, slowly. Shift+LMB takes the ford away (the bed stays).");
}

void drawDensity(EditorState& editor) {
    float percent = editor.paintDensity * 100.0f;
    if (ImGui::SliderFloat("Density", &percent, 10.0f, 100.0f, "%.0f %%")) editor.paintDensity = percent / 100.0f;
    helpMarker(
        "How thick it grows where you paint: painting over woods at a lower density thins them. Trees also thin "
        "out on their own where the brush's edge fades, so woods get ragged edges.");
}

//-----------------------------------------------------------------------------
// [SECTION] Select and drawn points
//-----------------------------------------------------------------------------

void drawSelect(const Game& game) {
    const bool picked = game.currentPickValid() || !game.editor.picks.empty();
    disabledWrapped(picked ? "The Inspector has what is selected." : "Nothing selected: click anything placed.");
    disabledWrapped("Drag a box on open ground to pick many");
    disabledWrapped("(Shift: add to them; Shift+click: one in or out).");
    disabledWrapped("Click the same spot again: the next thing under it");
    disabledWrapped("(a town zone or field under a building, road or prop).");
}

void drawDrawingPoints(Game& game) {
    std::vector<glm::vec2>& points = game.editor.drawPoints;
    if (points.empty()) return;
    ImGui::Spacing();
    ImGui::TextColored(kPointsColour, "%s", drawnPointsText(points.size()).c_str());
    // Finishing a shape belongs to the drawing tools, which come later.
    if (ImGui::Button("Finish (Enter)")) showNotYet(game, "Finishing a shape");
    sameLineIfFits(textButtonWidth("Undo point"));
    if (ImGui::Button("Undo point")) points.pop_back();
    sameLineIfFits(textButtonWidth("Cancel (Esc)"));
    if (ImGui::Button("Cancel (Esc)")) points.clear();
}

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Window
//-----------------------------------------------------------------------------

void MapEditorApp::drawToolSettings() {
    if (!ImGui::Begin("Tool settings")) {
        ImGui::End();
        return;
    }
    EditorState& editor = game.editor;
    const EditorTool tool = editor.tool;
    const ToolEntry& row = toolEntry(tool);
    ImGui::TextColored(kHeaderColour, "%s", row.name);
    disabledWrapped(row.help);
    ImGui::Spacing();
    ImGui::PushItemWidth(-kLabelRoom);

    if (isBrushTool(tool)) {
        drawBrushControls(editor);
        drawBrushShape(editor, game.world.get());
    }
    switch (tool) {
        case EditorTool::RaiseLower: drawRaiseLower(editor); break;
        case EditorTool::BattleDamage: drawBattleDamage(editor); break;
        case EditorTool::Roughen: drawRoughen(editor); break;
        case EditorTool::Ford: drawFord(editor); break;
        case EditorTool::Woods:
        case EditorTool::Thicket: drawDensity(editor); break;
        case EditorTool::Select: drawSelect(game); break;
        case EditorTool::Farm:
        case EditorTool::Field:
        case EditorTool::Crop: drawFarmlandSettings(); break;
        case EditorTool::LandUse:
        case EditorTool::TownBuilding:
        case EditorTool::LandUseArea: drawLandUseSettings(); break;
        default:
            // A tool of the table whose settings come later says so once; an id
            // the table lacks shows only the first row's header.
            if (!settingsBuilt(tool) && toolEntry(tool).id == tool) disabledWrapped(kComesLater);
            break;
    }
    drawDrawingPoints(game);

    ImGui::PopItemWidth();
    ImGui::End();
}

//-----------------------------------------------------------------------------
// [SECTION] Farmland and land use
//-----------------------------------------------------------------------------

// Farm, Field and Crop come with the farmland editing, which is later: the
// section stands for the whole tool.
void MapEditorApp::drawFarmlandSettings() { disabledWrapped(kComesLater); }

// The Land use brush works; its land use kinds and the town buildings section
// come with the land use areas, as do the Town building and Land use area tools.
void MapEditorApp::drawLandUseSettings() {
    if (game.editor.tool == EditorTool::LandUse)
        disabledWrapped("The land use kinds and town buildings come in a later version of the editor.");
    else
        disabledWrapped(kComesLater);
}

}  // namespace bkn
