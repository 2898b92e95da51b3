// The "Tool settings" panel: the current tool's name and help, the brush
// controls and the settings of that tool, and the points of a shape being
// drawn. Every control writes straight into the editor state.
//
// Index
// [SECTION] Rules
// [SECTION] Drawing helpers
// [SECTION] Brush
// [SECTION] Ground and paint tools
// [SECTION] Roads and railways
// [SECTION] Starts, caches, boundaries and power lines
// [SECTION] Water and ground shapes
// [SECTION] Measure and Ambience
// [SECTION] Copy / paste and stamps
// [SECTION] Select and drawn points
// [SECTION] Window
// [SECTION] Farmland and land use

#include "editor/app/tool_settings.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include <imgui.h>

#include "base/text.h"
#include "data/rules.h"
#include "data/town_defs.h"
#include "editor/app/editor_app.h"
#include "editor/app/panel_helpers.h"
#include "editor/app/placement_settings.h"
#include "editor/tools/display_name.h"
#include "editor/tools/farmland_edit.h"
#include "editor/tools/status_line_local.h"
#include "editor/tools/tools_table.h"

namespace bkn {

//-----------------------------------------------------------------------------
// [SECTION] Rules
//-----------------------------------------------------------------------------

// The slider stops a little short of the rules' depth so that a ford always
// leaves water shallow enough to wade.
constexpr float kFordSliderMargin = 0.05f;
constexpr float kFordSliderMin = 0.1f;

// Rules of 1.5 m give 1.45 m. Rules of 0.1 m would give 0.05 m, below the slider's lower end, so
// the result never drops under kFordSliderMin.
float fordDepthSliderMax(const float rulesFordDepth) {
    return std::max(kFordSliderMin, rulesFordDepth - kFordSliderMargin);
}

// Choices are counted from 0, so the start count is itself the index of one new start: with 3
// starts on a map that has room, index 3 stands for a fourth. On a full map there is no new one
// and the last existing start is the highest choice. A negative count is taken as 0.
int32_t highestStartChoice(const int32_t startCount) {
    const int32_t starts = std::max(startCount, 0);
    return starts + 1 > kMaxStarts ? kMaxStarts - 1 : starts;
}

// Brings the choice back into range after starts were removed: choice 5 on a map left with 2
// starts becomes 2, the next new one.
int32_t heldChosenStart(const int32_t chosenStart, const int32_t startCount) {
    return std::clamp(chosenStart, 0, highestStartChoice(startCount));
}

// One more than highestStartChoice, as the rows run from index 0 up to it. The two must change
// together, or the list would offer a row that heldChosenStart refuses.
int32_t startComboItemCount(const int32_t startCount) { return std::min(std::max(startCount, 0) + 1, kMaxStarts); }

std::string startComboPreview(const int32_t chosenStart, const int32_t startCount) {
    // The index counts from 0 and the text from 1: with 3 starts, index 2 reads "Start 3" and
    // index 3 reads "New start 4".
    return (chosenStart < startCount ? "Start " : "New start ") + std::to_string(chosenStart + 1);
}

std::string startComboItem(const int32_t index, const int32_t startCount) {
    return (index < startCount ? "Start " : "Add start ") + std::to_string(index + 1);
}

int32_t heldCacheSupplies(const int32_t supplies) {
    // The input field takes any typed number, a negative one too, so the limits are applied here
    // and not by the control.
    return std::clamp(supplies, kMinCacheSupplies, kMaxCacheSupplies);
}

// Whole thousands only: the buttons show the amount divided by 1000 with the remainder dropped, so
// 7500 would read "7k".
const std::array<int32_t, 6> kCacheSupplyPresets = {5000, 10000, 15000, 25000, 30000, 50000};

// The stored count may run past 3 or below 0. In C++ the remainder of a negative number is
// negative, hence the added 4: -1 gives 3, 6 gives 2.
int32_t pasteTurnsShown(const int32_t pasteTurns) { return (pasteTurns % 4 + 4) % 4; }

// Only these nine lists count towards the number of things shown in the Copy / paste panel.
size_t copiedThingCount(const MapDef& copy) {
    return copy.caches.size() + copy.buildings.size() + copy.decor.size() + copy.units.size() +
           copy.roadPaths.size() + copy.farms.size() + copy.fields.size() + copy.cities.size() +
           copy.boundaries.size();
}

float boundaryDefaultHeight(const int32_t boundaryKind) {
    // Hedge, fence, wall, sea wall, chain link: heights in metres as they are usually built.
    static constexpr std::array<float, 5> kHeights = {1.2f, 1.8f, 0.9f, 0.9f, 2.4f};
    // The clamp keeps a kind outside the table from reading past its end: 7 gets the chain link's
    // 2.4 m, -1 the hedge's 1.2 m.
    return kHeights[static_cast<size_t>(std::clamp(boundaryKind, 0, 4))];
}

// The height follows the kind only when the kind really changes: going from kind 0 to kind 2 sets
// 0.9 m, while picking kind 2 again leaves a height of 1.5 m alone. It compares with the kind
// still in the state, so a caller must not store the new one first.
void chooseBoundaryKind(EditorState& state, const int32_t boundaryKind) {
    if (boundaryKind == state.boundaryKind) return;  // a hand-set height stays
    state.boundaryKind = boundaryKind;
    state.boundaryHeight = boundaryDefaultHeight(boundaryKind);
}

// Kind and variant must both match, and the first such row wins. -1 means the table has no such
// pair; callers have to test for it before they use the row as an index.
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

// Gives row numbers in the table's own order, not entries, so the combo can compare them with
// roadKindRow's result. Each row falls in exactly one of the two lists, railway or not.
std::vector<int32_t> roadKindRowsFor(const bool railway) {
    std::vector<int32_t> rows;
    for (size_t i = 0; i < kRoadKindTable.size(); ++i)
        if (isRailwayKind(kRoadKindTable[i].roadKind) == railway) rows.push_back(static_cast<int32_t>(i));
    return rows;
}

float rampLengthFor(const float deckHeight, const bool railway) {
    // Trains climb 4 % at most, road vehicles 10 %; the ends ease in over a little more.
    const float grade = railway ? 0.04f : 0.1f;
    constexpr float kEaseIn = 1.15f;
    // Height over grade is the plain run, and the factor adds 15 % for easing: a deck 8 m up needs
    // 80 m and so 92 m on a road, 200 m and so 230 m on a railway.
    return deckHeight / grade * kEaseIn;
}

// The undo step is taken before the first road changes, so a single undo brings back the lights
// each street had. Roads of other kinds are left alone, and the meshes are built again once, after
// the last change.
void lightEveryStreet(Game& game, const std::string& lightId) {
    if (game.world == nullptr) return;
    game.pushUndo();
    for (RoadPath& road : game.world->roads)
        if (road.kind == RoadKind::Street) road.lights = lightId;
    game.buildRoadMeshes();
}

// Ranges need a weapon, so unarmed units are left out, as are air units and entries that were not
// loaded. The pointers lead into data and are good only while its units stay where they are; the
// panel gathers them afresh each time its list is open.
std::vector<const UnitDef*> measureUnitChoices(const Rules& data) {
    std::vector<const UnitDef*> units;
    for (const UnitDef& unit : data.units)
        if (data.units.loaded(unit) && unit.primaryWeapon != nullptr && !unit.Air) units.push_back(&unit);
    return units;
}

std::vector<const SoundDef*> ambienceSoundChoices(const Rules& data) {
    std::vector<const SoundDef*> sounds;
    // The id's beginning alone decides, with capitals as written: a sound whose id starts with
    // "ambience" is not offered.
    for (const SoundDef& sound : data.sounds)
        if (data.sounds.loaded(sound) && std::string_view(sound.id).starts_with("Ambience")) sounds.push_back(&sound);
    return sounds;
}

std::string drawnPointsText(const size_t count) {
    // Only exactly one takes the singular, so 0 reads "0 points placed".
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

// The position is the value kept in editor.roadHeight. "On the ground" has to stay first, since
// drawRoadSection takes 0 to mean that there is no deck to set.
constexpr const char* kRoadHeightNames[] = {"On the ground", "Overpass", "Raised all along", "Ramp up"};
// The chain link's place in the boundary kinds, counted from 0; it is the last height in
// boundaryDefaultHeight's table too.
constexpr int32_t     kChainLink = 4;

// Hints wrap at the column's edge: the column is narrow in a small window.
void disabledWrapped(const char* text) {
    // The pushed colour must come off again before returning, or everything drawn later would look
    // disabled. The text goes through "%s" so that a percent sign in a hint is not read as a
    // format.
    ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyle().Colors[ImGuiCol_TextDisabled]);
    ImGui::TextWrapped("%s", text);
    ImGui::PopStyleColor();
}

// The tick box is a square of the frame's height, followed by the inner gap and the label. The
// last argument leaves out anything after "##", which ImGui does not show either.
float checkboxWidth(const char* label) {
    return ImGui::GetFrameHeight() + ImGui::GetStyle().ItemInnerSpacing.x + ImGui::CalcTextSize(label, nullptr, true).x;
}

// A button as wide as the column: a long label is cut at its edge rather than
// pushing the window wider.
bool columnButton(const char* label) {
    const float width = std::min(textButtonWidth(label), ImGui::GetContentRegionAvail().x);
    return ImGui::Button(label, ImVec2(width, 0.0f));
}

// A checkbox whose label wraps at the column's edge when it is too long for the
// column; clicking the wrapped label ticks it as well.
bool checkboxFitting(const char* label, bool* value) {
    // The plain checkbox does when box and label fit; otherwise the box and a wrapped text are
    // drawn as two items.
    if (checkboxWidth(label) <= ImGui::GetContentRegionAvail().x) return ImGui::Checkbox(label, value);
    // Every wrapped checkbox uses the same hidden label "##tick", so the real label is pushed as
    // an id to keep two of them in one window apart.
    ImGui::PushID(label);
    bool changed = ImGui::Checkbox("##tick", value);
    ImGui::PopID();
    ImGui::SameLine(0.0f, ImGui::GetStyle().ItemInnerSpacing.x);
    ImGui::TextWrapped("%s", label);
    // This asks about the item drawn last, the wrapped text, so nothing may be drawn in between.
    // Text does not tick anything by itself; the value is turned over here and reported as a
    // change.
    if (ImGui::IsItemClicked()) {
        *value = !*value;
        changed = true;
    }
    return changed;
}

//-----------------------------------------------------------------------------
// [SECTION] Brush
//-----------------------------------------------------------------------------

// The brushes, and the two tools whose reach is the brush's: Scatter and Town zone.
bool usesBrushSize(const EditorTool tool) {
    // Wider than isBrushTool: the two added tools get the size slider from drawBrushControls but
    // not the edge and shape boxes of drawBrushShape.
    return isBrushTool(tool) || tool == EditorTool::Scatter || tool == EditorTool::TownZone;
}

void drawBrushControls(EditorState& editor) {
    const EditorTool tool = editor.tool;
    // These three have no strength: they paint a kind, scatter or place.
    const bool sizeOnly = tool == EditorTool::LandUse || tool == EditorTool::Scatter || tool == EditorTool::TownZone;
    // One value stands behind both labels, so a size set for a brush is also the town zone's
    // radius. The logarithmic scale gives small sizes more of the slider's length: 2 to 20 m takes
    // about as much as 20 to 200 m.
    ImGui::SliderFloat(tool == EditorTool::TownZone ? "Radius" : "Size", &editor.brushRadius, 2.0f, 200.0f, "%.0f m",
                       ImGuiSliderFlags_Logarithmic);
    if (!sizeOnly)
        ImGui::SliderFloat("Strength", &editor.brushStrength, 0.1f, 5.0f, "%.1f", ImGuiSliderFlags_Logarithmic);
    disabledWrapped(sizeOnly ? "[ ] size" : "[ ] size   , . strength");
}

void drawBrushShape(EditorState& editor, const MatchWorld* world) {
    // Land use paints a kind and not a strength, so a hard or soft edge is not offered there;
    // "Square" then starts the line by itself.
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
    // Without a world there is no terrain to ask for its cell size, so the grid note is left out.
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
    // Two buttons show one flag: "Raise" is lit when lower is false. Each button only sets its own
    // side, so clicking the lit one again changes nothing.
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
    // The upper end is worked out from the loaded rules at each draw, so other rules move it
    // without a change here. fordDepthSliderMax keeps it from falling below the lower end.
    ImGui::SliderFloat("Depth", &editor.fordDepth, kFordSliderMin, fordDepthSliderMax(rules().game.FordDepth),
                       "%.1f m of water left");
    helpMarker(
        "Over water deeper than this the bed is raised to it; tanks and infantry wade a ford up to [Rules] "
        "FordDepth (rules.ini) deep, slowly. Shift+LMB takes the ford away (the bed stays).");
}

void drawDensity(EditorState& editor) {
    // The state holds a fraction and the slider shows percent: 0.35 appears as 35. It is written
    // back only when the slider moves, so merely showing the panel never alters the stored
    // density.
    float percent = editor.paintDensity * 100.0f;
    if (ImGui::SliderFloat("Density", &percent, 10.0f, 100.0f, "%.0f %%")) editor.paintDensity = percent / 100.0f;
    helpMarker(
        "How thick it grows where you paint: painting over woods at a lower density thins them. Trees also thin "
        "out on their own where the brush's edge fades, so woods get ragged edges.");
}

//-----------------------------------------------------------------------------
// [SECTION] Roads and railways
//-----------------------------------------------------------------------------

void drawRoadKindCombo(EditorState& editor, const bool railway) {
    // The current pair is looked up in the whole table, while the list below holds only roads or
    // only railways. A kind from the other group still shows its name in the closed combo, but no
    // row in the open list is marked.
    const int32_t current = roadKindRow(editor.roadKind, editor.roadVariant);
    if (!ImGui::BeginCombo("Kind", roadKindPreview(editor.roadKind, editor.roadVariant))) return;
    for (const int32_t row : roadKindRowsFor(railway)) {
        const RoadKindChoice& choice = kRoadKindTable[static_cast<size_t>(row)];
        if (ImGui::Selectable(choice.label, row == current)) {
            // Kind and variant are set together, since a row is found again only by the pair.
            editor.roadKind = choice.roadKind;
            editor.roadVariant = choice.roadVariant;
        }
    }
    ImGui::EndCombo();
}

void drawStreetLights(Game& game) {
    EditorState& editor = game.editor;
    fitNextLabel("Street lights");
    streetLightCombo("Street lights", editor.streetLights);
    helpMarker(
        "Lamps along each road you draw, at the style's spacing, on the pavement or verge and facing the road (none "
        "on bridges or at junctions). Change or switch them off for one road in its inspector (Select tool).");
    // No style found under the chosen id means there is nothing to give to the streets, so the
    // button is left out.
    const StreetLightDef* light = rules().findStreetLight(editor.streetLights);
    if (light == nullptr) return;
    // This changes roads already on the map at once, unlike the combo above it, which only sets
    // the style kept in the editor state.
    if (columnButton("Give every street these lights")) lightEveryStreet(game, light->id);
    ImGui::SetItemTooltip("Every road of the Street kind on the map (undo takes them all off again)");
}

// Serves the Road and the Railway tool. The flag picks the kinds listed, the help text and the
// grade behind the ramp length; street lights are for roads only. Bridge kind, height and deck are
// shared, so they carry over when the user changes between the two tools.
void drawRoadSection(Game& game, const bool railway) {
    EditorState& editor = game.editor;
    drawRoadKindCombo(editor, railway);
    ImGui::Combo("Bridges", &editor.bridgeKind, kBridgeKindNames, IM_ARRAYSIZE(kBridgeKindNames));
    helpMarker(
        "Wherever it crosses water or runs more than 5 m above the ground, it is carried on a bridge of this kind (a "
        "long one over a valley is a viaduct).");
    // The width is measured from all four names and not from the chosen one, so it does not depend
    // on the choice. The label to draw comes back from the helper and must be the one given to the
    // combo.
    const std::string height = fitFieldToText(
        "Height", widestText({kRoadHeightNames[0], kRoadHeightNames[1], kRoadHeightNames[2], kRoadHeightNames[3]}),
        true);
    ImGui::Combo(height.c_str(), &editor.roadHeight, kRoadHeightNames, IM_ARRAYSIZE(kRoadHeightNames));
    helpMarker(railway ? "Overpass: up over what it crosses on a deck, ramps at both ends (a railway's are long: 4 % "
                         "at most). Raised all along: a viaduct the whole way. Ramp up: from the ground to a deck at "
                         "its end."
                       : "Overpass: up over what it crosses on a deck, ramps at both ends. Raised all along: the "
                         "whole road on a deck (a roundabout in the air, a flyover). Ramp up: from the ground up to a "
                         "deck at its end, to join a raised road (its end takes that deck's height).");
    // Anything but 0, the ground, has a deck. Its height is kept while hidden, so it is there
    // again when the user returns to a raised road.
    if (editor.roadHeight != 0) {
        ImGui::SliderFloat("Deck", &editor.deckHeight, 4.0f, 14.0f, "%.1f m up");
        char ramps[64];
        // The slider's value is used as just changed, so the length follows the drag: 8 m up reads
        // 92 m for a road and 230 m for a railway.
        std::snprintf(ramps, sizeof(ramps), "Ramps of about %.0f m at the ends",
                      static_cast<double>(rampLengthFor(editor.deckHeight, railway)));
        disabledWrapped(ramps);
    }
    if (!railway) drawStreetLights(game);
}

//-----------------------------------------------------------------------------
// [SECTION] Starts, caches, boundaries and power lines
//-----------------------------------------------------------------------------

void drawStartSection(Game& game) {
    EditorState& editor = game.editor;
    const int32_t starts = game.world != nullptr ? game.world->seatsInPlay() : 0;
    // Done on every draw, before the preview and the rows use it, because starts may have gone
    // since the last one, by an undo for example.
    editor.chosenStart = heldChosenStart(editor.chosenStart, starts);
    if (ImGui::BeginCombo("Start", startComboPreview(editor.chosenStart, starts).c_str())) {
        // Choosing the last row on a map with room only sets the index; no start is added here,
        // and the row count stays the same during the loop.
        for (int32_t i = 0; i < startComboItemCount(starts); ++i)
            if (ImGui::Selectable(startComboItem(i, starts).c_str(), i == editor.chosenStart)) editor.chosenStart = i;
        ImGui::EndCombo();
    }
    char count[64];
    // The count is held at 0 or more before it turns into size_t, where -1 would become a huge
    // number.
    std::snprintf(count, sizeof(count), "The map has %s (2 to %d)", countOf(size_t(std::max(0, starts)), "start", "starts").c_str(),
                  kMaxStarts);
    disabledWrapped(count);
}

void drawSupplyCacheSection(EditorState& editor) {
    // The buttons step by 1000, or by 5000 with Ctrl held.
    ImGui::InputInt("Supplies", &editor.cacheSupplies, 1000, 5000);
    // Held right after the input, so no later code this frame sees a typed amount outside the
    // limits.
    editor.cacheSupplies = heldCacheSupplies(editor.cacheSupplies);
    bool first = true;
    for (const int32_t amount : kCacheSupplyPresets) {
        char label[16];
        std::snprintf(label, sizeof(label), "%dk", amount / 1000);
        // The first preset begins a line of its own; each later one goes beside the one before
        // while the column has room, and wraps when it has not.
        if (!first) sameLineIfFits(textButtonWidth(label));
        first = false;
        if (ImGui::SmallButton(label)) editor.cacheSupplies = amount;
    }
}

void drawBoundarySection(Game& game) {
    EditorState& editor = game.editor;
    // The combo writes to a copy. Given editor.boundaryKind itself, it would store the new kind
    // first, chooseBoundaryKind would find nothing changed, and the height would stay that of the
    // old kind.
    int32_t kind = editor.boundaryKind;
    if (ImGui::Combo("Kind", &kind, kBoundaryKindNames, IM_ARRAYSIZE(kBoundaryKindNames)))
        chooseBoundaryKind(editor, kind);
    ImGui::DragFloat("Height", &editor.boundaryHeight, 0.05f, 0.2f, 6.0f, "%.2f m");
    disabledWrapped(
        "Follows the ground; the Select tool reshapes it like a lot area (drag a point, Ctrl+click the line adds one, "
        "Alt+click a point removes it).");
    disabledWrapped(editor.boundaryKind == kChainLink
                        ? "Chain link stops infantry (from 1 m tall: they walk round, through a gap of 4 m or more); "
                          "vehicles drive through it."
                        : "Drawing only: units pass through. (Chain link stops infantry.)");
    ImGui::SeparatorText("Generated ones");
    ImGui::SliderFloat("Radius", &editor.bakeBoundaryRadius, 10.0f, 300.0f, "%.0f m");
    // The centre is the camera's focus at the moment of the click, not the cursor, which is over
    // the panel then.
    if (columnButton("Bake them round the view centre"))
        game.bakeBoundariesAround(game.camera.focus, editor.bakeBoundaryRadius);
    ImGui::SetItemTooltip(
        "Every hedge, fence and wall the lots and areas there made becomes a drawn line you can reshape or delete, "
        "and those lots and areas make none of their own (one undo step)");
}

void drawLotAreaSection(EditorState& editor) {
    ImGui::Combo("Kind", &editor.lotKind, kLotKindNames, IM_ARRAYSIZE(kLotKindNames));
    ImGui::Combo("Boundary", &editor.lotBoundary, kLotEdgeNames, IM_ARRAYSIZE(kLotEdgeNames));
    // The two combos keep positions in their name tables, and they set what the tool will use
    // next; an area already placed is changed in the inspector.
    disabledWrapped(
        "Filled from its outline (bays, lawn or paving) with props; each side's boundary, the gate and the props are "
        "set in the inspector. Drawing only: nothing blocks units.");
}

void drawFarmSection(EditorState& editor) {
    ImGui::Combo("Boundary", &editor.farmBoundary, kFarmBoundaryNames, IM_ARRAYSIZE(kFarmBoundaryNames));
    disabledWrapped("A new farm is filled with fields, big ones in the middle");
}

void drawPowerLineSection(Game& game) {
    const Rules&        data = rules();
    // May be null, when no kind is there to choose; the preview then says so and the note on the
    // span is left out.
    const PowerLineDef* kind = game.chosenPowerLineKind();
    if (ImGui::BeginCombo("Kind", kind != nullptr ? kind->Name.c_str() : "None defined")) {
        int32_t row = 0;
        for (const PowerLineDef* def : data.powerLineOrder) {
            // Entries that were not loaded are skipped, so row numbers only the lines really
            // shown.
            if (!data.powerLines.loaded(*def)) continue;
            // The visible names need not differ, and ImGui tells rows apart by their label, so
            // each gets its row number as an id.
            ImGui::PushID(row++);
            // The id is stored and not the pointer, so the choice does not hang on where the
            // definitions lie in memory.
            if (ImGui::Selectable(def->Name.c_str(), def == kind)) game.editor.powerLineKind = def->id;
            ImGui::PopID();
        }
        ImGui::EndCombo();
    }
    // A span of 0 means that the kind names no usual distance, so no hint is shown.
    if (kind != nullptr && kind->Span > 0.0f) {
        char spans[96];
        std::snprintf(spans, sizeof(spans), "Usually %.0f m between them; much longer spans show red",
                      static_cast<double>(kind->Span));
        disabledWrapped(spans);
    }
    disabledWrapped("Each click stands one; Backspace takes the last back");
}

//-----------------------------------------------------------------------------
// [SECTION] Water and ground shapes
//-----------------------------------------------------------------------------

constexpr const char* kHarbourStyleNames[] = {"Mole / quay", "Sea wall"};
// The place of "Sea wall" in kHarbourStyleNames, counted from 0; the two must be changed together.
constexpr int32_t     kSeaWallStyle = 1;

void drawHarbourWallSection(EditorState& editor) {
    ImGui::Combo("Style", &editor.harbourStyle, kHarbourStyleNames, IM_ARRAYSIZE(kHarbourStyleNames));
    const bool seaWall = editor.harbourStyle == kSeaWallStyle;
    // Both labels edit the same width, so switching the style keeps the number: a quay 12 m wide
    // becomes a promenade 12 m deep.
    ImGui::SliderFloat(seaWall ? "Promenade" : "Width", &editor.harbourWidth, 4.0f, 60.0f,
                       seaWall ? "%.0f m deep" : "%.0f m");
    ImGui::SliderFloat("Height", &editor.harbourHeight, 0.3f, 6.0f, "%.1f m above the water");
    ImGui::Checkbox("Parapet", &editor.harbourParapet);
    checkboxFitting("Dredge a berth alongside", &editor.harbourDredge);
    // The berth's width and depth show only while dredging is ticked. Hiding them does not reset
    // them, so the harbourDredge flag, not these two numbers, tells whether to dredge.
    if (editor.harbourDredge) {
        ImGui::SliderFloat("Berth", &editor.harbourBerth, 0.0f, 80.0f, "%.0f m wide");
        ImGui::SliderFloat("Depth", &editor.harbourBerthDepth, 0.5f, 15.0f, "%.1f m");
    }
    disabledWrapped(seaWall ? "A stone sea wall along the line: the ground on its landward side (the higher one) raised "
                              "to a promenade, the beach or sea in front left as it is. Draw it along the shore."
                            : "A mole or quay along the line: a level stone deck through the water with straight sides.");
    disabledWrapped(
        "The water stays as it is unless you dredge (only water, never land): big ships need 3 m and room to turn. "
        "Baked into the ground: Ctrl+Z takes it away.");
}

void drawRiverSection(EditorState& editor) {
    // The sliders only set the shape for the next river. Width is that of the water alone; the
    // banks lie outside it, so 20 m of water with 10 m banks takes about 40 m of land across.
    ImGui::SliderFloat("Width", &editor.riverWidth, 3.0f, 80.0f, "%.0f m of water");
    ImGui::SliderFloat("Depth", &editor.riverDepth, 0.5f, 8.0f, "%.1f m in the middle");
    ImGui::SliderFloat("Banks", &editor.riverBanks, 2.0f, 40.0f, "%.0f m back to the land");
    ImGui::Checkbox("Waterfalls", &editor.riverWaterfalls);
    helpMarker(
        "On: where the land drops away (a cliff, a mesa's edge) the river falls over it: a waterfall with a plunge "
        "pool, spray and its roar; swimmers and boats can't pass it. Off: it cuts a gorge back into the high ground "
        "and runs down it in rapids (no steeper than 15 %).");
    disabledWrapped(
        "Draw it along its course: the line is smoothed into a curve and the water runs down it from the higher end, "
        "whichever way you drew it, never uphill (it cuts through a rise; rapids where it falls fast), easing into "
        "the sea, a lake or another river at its end. A channel is shaped under it: the bed Depth below the water, "
        "banks sloping back up to the land, mud along the edge. Roads it crosses get bridges. Tanks can't cross deep "
        "water: the Ford brush makes a crossing. Boats need 1.5 m, ships 3 m. Ctrl+Z takes it away.");
}

void drawLakeSection(EditorState& editor) {
    // This label is longer than most and would not fit the room kept at the right, so the field is
    // adjusted first. The call acts on the next control, so nothing may come between them.
    fitNextLabel("Below the rim");
    // A logarithmic scale over 0.1 to 20 m leaves enough travel near the low end to set a
    // brim-full lake by tenths of a metre.
    ImGui::SliderFloat("Below the rim", &editor.lakeBelowRim, 0.1f, 20.0f, "%.1f m", ImGuiSliderFlags_Logarithmic);
    helpMarker(
        "The water stands this far under the lowest point of the hollow's rim, where it would spill out. Units wade "
        "or swim it as they do the sea; boats sail it if it's deep enough.");
}

void drawRampSection(EditorState& editor) {
    ImGui::SliderFloat("Width", &editor.rampWidth, 4.0f, 60.0f, "%.0f m across");
    // The sides come on top of the width: 10 m across with 5 m sides reaches over about 20 m of
    // ground.
    ImGui::SliderFloat("Sides", &editor.rampSides, 2.0f, 40.0f, "%.0f m back to the land");
    helpMarker(
        "Tanks and trucks climb up to about 30 degrees (a 60 % slope); the toast says what you made. Ctrl+Z takes "
        "it away.");
}

//-----------------------------------------------------------------------------
// [SECTION] Measure and Ambience
//-----------------------------------------------------------------------------

void drawMeasureSection(Game& game) {
    EditorState&   editor = game.editor;
    const UnitDef* unit = game.measureUnitDef();
    if (ImGui::BeginCombo("Ranges of", unit != nullptr ? unit->Name.c_str() : "")) {
        for (const UnitDef* choice : measureUnitChoices(rules())) {
            // ImGui shows only what stands before "##" but uses the whole label to tell rows
            // apart, so two units with the same name can both be picked.
            const std::string label = choice->Name + "##" + choice->id;
            if (ImGui::Selectable(label.c_str(), choice == unit)) editor.measureUnit = choice->id;
        }
        ImGui::EndCombo();
    }
    if (unit != nullptr) {
        // The list offers armed units only, but the current unit comes from another lookup, so a
        // missing weapon is still allowed for and reads as 0 m.
        const float gun = unit->primaryWeapon != nullptr ? unit->primaryWeapon->Range : 0.0f;
        char ranges[64];
        std::snprintf(ranges, sizeof(ranges), "Gun %.0f m, sight %.0f m", static_cast<double>(gun),
                      static_cast<double>(unit->Sight));
        disabledWrapped(ranges);
    }
    ImGui::SliderFloat("Gun height", &editor.measureGunHeight, 0.5f, 20.0f, "%.1f m up");
    checkboxFitting("Show where its gun reaches", &editor.measureShowReach);
    helpMarker(
        "Dots round the first point within its gun's range: green where a straight shot reaches a target there, red "
        "where a hill is in the way (as the game's direct fire flies). Orange rings are its weapons' ranges, blue its "
        "sight.");
}

void drawAmbienceSection(EditorState& editor) {
    // The closed combo shows the stored id as it is, so a sound that is no longer among the
    // choices still appears there, with no row marked in the list.
    if (ImGui::BeginCombo("Sound", editor.ambienceSound.c_str())) {
        for (const SoundDef* sound : ambienceSoundChoices(rules()))
            if (ImGui::Selectable(sound->id.c_str(), sound->id == editor.ambienceSound))
                editor.ambienceSound = sound->id;
        ImGui::EndCombo();
    }
    ImGui::SliderFloat("Radius", &editor.ambienceRadius, 20.0f, 300.0f, "%.0f m", ImGuiSliderFlags_Logarithmic);
    helpMarker(
        "The sound plays at random spots in the area, one after another, while the camera is near. The sounds are "
        "[Sound Ambience...] in sounds.ini (placeholders from tools/make_ambience.py until recordings replace them).");
}

//-----------------------------------------------------------------------------
// [SECTION] Copy / paste and stamps
//-----------------------------------------------------------------------------

void drawCopyPasteSection(Game& game) {
    EditorState& editor = game.editor;
    // Shared by the line about the copy and the one about the turn; each is drawn before the next
    // is written.
    char         text[128];
    if (editor.hasCopy) {
        const auto [width, depth] = editor.copy.extent();
        // The count's text is a temporary string that lives until the end of this statement, long
        // enough for snprintf to read it.
        std::snprintf(text, sizeof(text), "Copied: %.0f x %.0f m, %s on it", static_cast<double>(width),
                      static_cast<double>(depth), countOf(copiedThingCount(editor.copy), "thing", "things").c_str());
        ImGui::TextWrapped("%s", text);
    } else {
        disabledWrapped("Nothing copied yet: drag a box on the map");
    }
    // Full turns are taken out for display only; pasteTurns itself stays as it is.
    std::snprintf(text, sizeof(text), "Turned %d x 90 degrees (Space)", pasteTurnsShown(editor.pasteTurns));
    disabledWrapped(text);

    ImGui::SeparatorText("Stamps");
    inputString("Name", nullptr, editor.stampName);
    // Without a copy there is nothing to save, so the button is greyed. The name field and the
    // stamps below stay usable, since loading a stamp needs no copy.
    ImGui::BeginDisabled(!editor.hasCopy);
    if (columnButton("Save the copy as a stamp")) game.saveStamp(editor.stampName);
    ImGui::EndDisabled();
    // The list is asked for again on each draw, so a stamp saved just above can appear without any
    // refresh. No row is ever marked: a click loads the stamp and leaves no lasting choice here.
    for (const std::string& name : game.listStamps())
        if (ImGui::Selectable(name.c_str(), false)) game.loadStamp(name);
    helpMarker(
        "A stamp is kept in the stamps folder beside your maps and can be pasted into any map: pick one, then click "
        "on the map.");
}

//-----------------------------------------------------------------------------
// [SECTION] Select and drawn points
//-----------------------------------------------------------------------------

void drawSelect(const Game& game) {
    // Either a single valid pick or a group of picks counts as a selection.
    const bool picked = game.currentPickValid() || !game.editor.picks.empty();
    disabledWrapped(picked ? "The Inspector has what is selected." : "Nothing selected: click anything placed.");
    disabledWrapped("Drag a box on open ground to pick many");
    disabledWrapped("(Shift: add to them; Shift+click: one in or out).");
    disabledWrapped("Click the same spot again: the next thing under it");
    disabledWrapped("(a town zone or field under a building, road or prop).");
}

void drawDrawingPoints(Game& game) {
    // A reference to the editor's own list, so the buttons below change the shape being drawn at
    // once. All of them are hidden while no point is placed.
    std::vector<glm::vec2>& points = game.editor.drawPoints;
    if (points.empty()) return;
    ImGui::Spacing();
    ImGui::TextColored(kPointsColour, "%s", drawnPointsText(points.size()).c_str());
    if (ImGui::Button("Finish (Enter)")) game.finishDrawing();
    sameLineIfFits(textButtonWidth("Undo point"));
    // Finishing empties the list.
    if (ImGui::Button("Undo point") && !points.empty()) points.pop_back();
    sameLineIfFits(textButtonWidth("Cancel (Esc)"));
    if (ImGui::Button("Cancel (Esc)")) points.clear();
}

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Window
//-----------------------------------------------------------------------------

void MapEditorApp::drawToolSettings() {
    // Begin gives false when the window is collapsed or hidden, and ImGui wants End called in that
    // case too.
    if (!ImGui::Begin("Tool settings")) {
        ImGui::End();
        return;
    }
    EditorState& editor = game.editor;
    // Read once, so the whole panel is drawn for one tool.
    const EditorTool tool = editor.tool;
    const ToolEntry& row = toolEntry(tool);
    ImGui::TextColored(kHeaderColour, "%s", row.name);
    disabledWrapped(row.help);
    ImGui::Spacing();
    // A negative width makes each field end that far from the right edge. It is popped at the end
    // of the function, so a way out added in between would have to pop it as well.
    ImGui::PushItemWidth(-kLabelRoom);

    // The common brush controls come first, then the tool's own from the switch. A tool can have
    // both: Woods shows size, strength and edge, then its density.
    if (usesBrushSize(tool)) drawBrushControls(editor);
    if (isBrushTool(tool)) drawBrushShape(editor, game.world.get());
    switch (tool) {
        case EditorTool::RaiseLower: drawRaiseLower(editor); break;
        case EditorTool::BattleDamage: drawBattleDamage(editor); break;
        case EditorTool::Roughen: drawRoughen(editor); break;
        case EditorTool::Ford: drawFord(editor); break;
        case EditorTool::Woods:
        case EditorTool::Thicket: drawDensity(editor); break;
        case EditorTool::Ambience: drawAmbienceSection(editor); break;
        case EditorTool::Road: drawRoadSection(game, false); break;
        case EditorTool::Railway: drawRoadSection(game, true); break;
        case EditorTool::Select: drawSelect(game); break;
        case EditorTool::Start: drawStartSection(game); break;
        case EditorTool::SupplyCache: drawSupplyCacheSection(editor); break;
        case EditorTool::Building:
        case EditorTool::Unit:
            drawOwnerBlock(*this);
            drawPlacingList(*this);
            break;
        case EditorTool::RoadTile:
        case EditorTool::Prop: drawPlacingList(*this); break;
        case EditorTool::UnitGroup:
            drawOwnerBlock(*this);
            drawFormationSettings();
            break;
        case EditorTool::Scatter: drawScatterSettings(*this); break;
        case EditorTool::LotArea: drawLotAreaSection(editor); break;
        case EditorTool::Boundary: drawBoundarySection(game); break;
        case EditorTool::PowerLine: drawPowerLineSection(game); break;
        case EditorTool::Measure: drawMeasureSection(game); break;
        case EditorTool::HarbourWall: drawHarbourWallSection(editor); break;
        case EditorTool::River: drawRiverSection(editor); break;
        case EditorTool::Lake: drawLakeSection(editor); break;
        case EditorTool::Ramp: drawRampSection(editor); break;
        case EditorTool::CopyPaste: drawCopyPasteSection(game); break;
        case EditorTool::Farm:
            drawFarmSection(editor);
            drawFarmlandSettings();
            break;
        case EditorTool::Field:
        case EditorTool::Crop: drawFarmlandSettings(); break;
        case EditorTool::LandUse:
        case EditorTool::TownBuilding:
        case EditorTool::LandUseArea: drawLandUseSettings(); break;
        default: break;  // the brushes have their controls above; an id the table lacks shows none
    }
    // Outside the switch, so any tool that collects points gets the finish, undo and cancel
    // buttons without a case of its own.
    drawDrawingPoints(game);

    ImGui::PopItemWidth();
    ImGui::End();
}

//-----------------------------------------------------------------------------
// [SECTION] Farmland and land use
//-----------------------------------------------------------------------------

void MapEditorApp::drawFarmlandSettings() {
    ImGui::SeparatorText("Farmland");
    const Rules& data = rules();
    // The hand-placed fields, or null without a world; every use below has to allow for null. The
    // fields laid out automatically are kept apart, in game.farmland.
    const std::vector<MapField>* fields = game.world ? &game.world->fields : nullptr;
    // Three states follow: hand-placed fields, none but an automatic layout, or none at all.
    // Placed fields win even when the rules ask for the automatic layout.
    const bool placed = fields != nullptr && !fields->empty();
    if (placed) {
        ImGui::Text("%s", countOf(fields->size(), "hand-placed field", "hand-placed fields").c_str());
        if (columnButton("Re-roll every crop")) rerollEveryCrop(game);
        // Only offered when the rules lay fields out by themselves; otherwise throwing the placed
        // ones away would leave the map with none.
        if (data.farmland.Auto) {
            sameLineIfFits(textButtonWidth("Back to automatic"));
            if (ImGui::Button("Back to automatic")) game.unbakeFarmland();
            ImGui::SetItemTooltip(
                "Throws the hand-placed fields away and lays them out from the paint again (Ctrl+Z undoes it).");
        }
    } else if (data.farmland.Auto) {
        // This counts the generated fields, as the world's own list is empty in this branch.
        ImGui::TextWrapped("Laid out automatically (from the Fields paint and drawn farms): %s.",
                           countOf(game.farmland.fields.size(), "field", "fields").c_str());
        if (columnButton("Bake: make every field editable")) game.bakeFarmland(false);
        ImGui::SetItemTooltip(
            "The fields as they are now become hand-placed ones: pick, move, resize, turn, re-crop or delete "
            "each.\nDrawing a field or sowing a crop bakes them too.");
    } else {
        ImGui::TextWrapped(
            "No fields yet: draw a farm (filled with fields) or single fields. Only placed ones are drawn (terrain.ini "
            "[Farmland] Auto = no).");
    }

    EditorState& editor = game.editor;
    // The Farm tool shows this section too, but it sows no single crop, so it stops before the
    // crop list.
    if (editor.tool != EditorTool::Field && editor.tool != EditorTool::Crop) return;
    checkboxFitting("Random crop (by their weights)", &editor.randomCrop);
    // With a random crop the list has no effect and is greyed. It stays visible, with its colours
    // and counts, and chosenCrop is kept for when the box is cleared.
    ImGui::BeginDisabled(editor.randomCrop);
    for (size_t i = 0; i < data.fieldKinds.size(); ++i) {
        const FieldTypeDef& crop = data.fieldKinds[i];
        // Begins with "##", so the swatch shows no text, while the crop's id keeps each swatch
        // distinct.
        const std::string   swatch = "##sw" + crop.id;
        ImGui::ColorButton(swatch.c_str(), ImVec4(crop.Color.r, crop.Color.g, crop.Color.b, 1.0f),
                           ImGuiColorEditFlags_NoTooltip, ImVec2(16.0f, 16.0f));
        ImGui::SameLine();
        // Counts hand-placed fields only, so every crop shows 0 while the layout is automatic. The
        // whole list is walked once for each crop on each draw.
        int32_t sown = 0;
        if (fields != nullptr)
            for (const MapField& field : *fields)
                if (field.crop == crop.id) ++sown;
        char label[64];
        std::snprintf(label, sizeof(label), "%s  (%d)", displayNameOfId(crop.id).c_str(), sown);
        // The label is cut to 63 characters and two crops may read alike, so the row's index
        // serves as its id.
        ImGui::PushID(static_cast<int>(i));
        // The choice is kept as an index into fieldKinds, not as an id, so it relies on the order
        // of that list.
        if (ImGui::Selectable(label, i == editor.chosenCrop)) editor.chosenCrop = i;
        ImGui::PopID();
    }
    ImGui::EndDisabled();
}

namespace {

// The name of the land use kind painted with this code; "?" when none is.
const char* landUseKindName(const TownSettings& town, const int32_t code) {
    for (const ZoneDef& zone : town.zones)
        if (zone.Code == code) return zone.id.c_str();
    return "?";
}

void drawLandUseKindCombo(EditorState& editor, const TownSettings& town, const bool withClear) {
    // Code 0 stands for no land use, so it is tested before the zones are searched.
    const char* preview = editor.landUseKind == 0 ? "Clear" : landUseKindName(town, editor.landUseKind);
    if (ImGui::BeginCombo("Land use", preview)) {
        for (const ZoneDef& zone : town.zones)
            if (ImGui::Selectable(zone.id.c_str(), zone.Code == editor.landUseKind)) editor.landUseKind = zone.Code;
        // Offered only where the caller can take land use away; the brush passes false.
        if (withClear && ImGui::Selectable("Clear", editor.landUseKind == 0)) editor.landUseKind = 0;
        ImGui::EndCombo();
    }
}

void drawStreetSettings(EditorState& editor) {
    ImGui::Checkbox("Lay out streets", &editor.layOutStreets);
    ImGui::SetItemTooltip("Lays a grid of streets inside the area before the buildings go up along them,\n"
                          "squared to its longest side (Ctrl+Z takes them off with the rest).\n"
                          "Off: the buildings line only the roads already there.");
    // Block size and edge street shape the grid, so they are hidden while none is laid out. Their
    // values are kept.
    if (!editor.layOutStreets) return;
    ImGui::SliderFloat("Block", &editor.streetBlock, 40.0f, 200.0f, "%.0f m");
    ImGui::SetItemTooltip("Metres between the streets along the longest side (half as far again across it)");
    ImGui::Checkbox("Street round the edge", &editor.streetRoundEdge);
    ImGui::SetItemTooltip("A street all round the area's edge for the grid to meet (off when its edge\n"
                          "already runs along a road: the grid then stops short of the edge)");
}

void drawTownBuildingsBlock(Game& game) {
    ImGui::SeparatorText("Town buildings");
    // Used in both states below: the fixed buildings when the list is baked, those laid out from
    // the land use when it is not. Without a world it is 0.
    const size_t count = game.world != nullptr ? game.world->townBuildings.size() : 0;
    if (game.world != nullptr && game.world->townBuildingsListed) {
        ImGui::Text("%zu fixed buildings", count);
        // The warning is for the brush alone. With a baked list its paint moves no building, while
        // the area tool still fills the land it encloses.
        if (game.editor.tool == EditorTool::LandUse) {
            ImGui::PushStyleColor(ImGuiCol_Text, kHeaderColour);
            ImGui::TextWrapped("Baked: painting land use won't move them (the Land use area tool fills new land)");
            ImGui::PopStyleColor();
        }
        if (columnButton("Back to laying them out")) game.unbakeTownBuildings();
        ImGui::SetItemTooltip("Throws the fixed buildings away and lays them out from the land use again (Ctrl+Z undoes it).");
        // What follows describes the laid-out state and offers to bake, which would contradict the
        // lines above.
        return;
    }
    ImGui::TextWrapped("%zu, laid out along the roads from the land use (zoning.ini).", count);
    if (columnButton("Bake: make every building editable")) game.bakeTownBuildings(false);
    ImGui::SetItemTooltip("The buildings as they are now become fixed ones you can move, turn, resize, re-plan or knock down.\n"
                          "Painting land use then changes nothing until you go back to laying them out.");
}

void drawPlotList(EditorState& editor, const TownSettings& town) {
    if (town.plots.empty()) return;
    static constexpr const char* kDensityNames[] = {"suburb", "town", "centre"};
    ImGui::TextUnformatted("Plot");
    // A child window needs its EndChild whether or not BeginChild gave true, unlike the combos,
    // where EndCombo belongs inside the condition. The size of 0 by 0 takes all the room left in
    // the panel.
    if (ImGui::BeginChild("plots", ImVec2(0.0f, 0.0f), ImGuiChildFlags_Borders)) {
        for (size_t i = 0; i < town.plots.size(); ++i) {
            const PlotDef& plot = town.plots[i];
            char label[96];
            // The density is held to 0 to 2 before it picks a name, so a plot with density 5 reads
            // "centre" instead of reading past the table.
            std::snprintf(label, sizeof(label), "%s  (%s, %s)", displayNameOfId(plot.id).c_str(),
                          landUseKindName(town, plot.zone), kDensityNames[std::clamp(plot.density, 0, 2)]);
            ImGui::PushID(static_cast<int>(i));
            // Kept as an index into town.plots, so it relies on the order of that list, as
            // chosenCrop does on the order of the crops.
            if (selectableFitting(label, i == editor.chosenPlot)) editor.chosenPlot = i;
            ImGui::PopID();
        }
    }
    ImGui::EndChild();
}

}  // namespace

void MapEditorApp::drawLandUseSettings() {
    EditorState&        editor = game.editor;
    const TownSettings& town = rules().town;
    const EditorTool    tool = editor.tool;
    // The brush never paints Clear.
    if (tool == EditorTool::LandUse && editor.landUseKind == 0 && !town.zones.empty())
        editor.landUseKind = town.zones[0].Code;
    if (tool == EditorTool::LandUse || tool == EditorTool::LandUseArea) {
        // The last argument puts "Clear" in the list for the area tool only, in keeping with the
        // change just made for the brush.
        drawLandUseKindCombo(editor, town, tool == EditorTool::LandUseArea);
        if (tool == EditorTool::LandUseArea) drawStreetSettings(editor);
        disabledWrapped(tool == EditorTool::LandUse
                            ? "Dots show the land use round the cursor"
                            : "Click corners round the land, click the first again (or Enter) to close: it takes "
                              "this land use and is filled with town buildings along its roads (in a baked town "
                              "only there; any already there are laid out afresh). Clear takes the land use and "
                              "its buildings off. Dots show the land use round the cursor.");
    }
    // Drawn for all three tools that lead here, Town building included, which has no land use
    // combo of its own.
    drawTownBuildingsBlock(game);
    // Last in this section, because the list's child window takes the height that is left.
    if (tool == EditorTool::TownBuilding) drawPlotList(editor, town);
}

}  // namespace bkn
