// The Inspector's sections of a lot area, a drawn boundary and a town
// building's generated lot.
//
// Index
// [SECTION] Tables and small helpers
// [SECTION] Prop kinds and side labels
// [SECTION] Lot area
// [SECTION] Boundary
// [SECTION] Building lot

#include "editor/panels/lot_sections.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <imgui.h>

#include "base/text.h"
#include "defs/road_geometry.h"
#include "editor/app/editor_app.h"
#include "editor/tools/lots_edit.h"
#include "editor/tools/tools_table.h"
#include "render/camera.h"
#include "sim/match_world.h"
#include "terrain/terrain.h"
#include "world/polygon.h"

namespace bkn {

//-----------------------------------------------------------------------------
// [SECTION] Tables and small helpers
//-----------------------------------------------------------------------------

namespace {

// Indexed directly by a lot area's stored props value, 0 to 2. The option tables below are shifted
// by one instead, to make room for "As generated".
constexpr const char* kLotPropsLabels[3] = {"None", "A few", "Many"};
// A building's options, "As generated" first (a stored -1).
constexpr const char* kLotGardenLabels[4] = {"As generated", "Bare", "Lawn", "Lawn and trees"};
// Entry i stands for a stored i - 1, so "None" is stored as 0 and "Drive / parking" as 1.
constexpr const char* kLotParkingLabels[3] = {"As generated", "None", "Drive / parking"};
constexpr const char* kLotEdgeOptionLabels[5] = {"As generated", "Hedge", "Fence", "Wall", "None"};
// The same scale as kLotPropsLabels moved up one entry: "Many" is entry 3 here but is stored as 2
// in both.
constexpr const char* kLotPropsOptionLabels[4] = {"As generated", "None", "A few", "Many"};
// By PropKind bit.
constexpr const char* kLotPropKindLabels[16] = {
    "Shed", "Swing",   "Washing line", "Greenhouse", "Bench",          "Bins",     "Planters", "Trees",
    "Gate", "Barrier", "Signs",        "Trolley shelter", "Ticket machine", "Bollards", "Lamps", "Parked cars"};
// Kinds from this bit on are a car park's; those below a garden's.
constexpr uint32_t kLotFirstCarParkKind = 9;
// Must equal the length of kLotPropKindLabels, since drawPropKindChecks indexes that table up to
// this bound.
constexpr uint32_t kLotPropKindCount = 16;

// Serves twice in lotAreaEdgeOf: as the answer for a side without an entry and as the highest
// value let through to the label table.
constexpr int32_t kLotEdgeNone = static_cast<int32_t>(EdgeKind::None);

// The corner order of townBuildingLotCorners: side 0 the front, then right, back, left.
constexpr const char* kLotSideNames[4] = {"Front", "Right", "Back", "Left"};

// A typed number that is not finite keeps the old value; any other is held in range.
float lotClampTyped(const float typed, const float previous, const float lo, const float hi) {
    // Tested before the clamp because std::clamp hands a nan straight back. An infinity also keeps
    // the old value rather than jumping to a limit.
    if (!std::isfinite(typed)) return previous;
    return std::clamp(typed, lo, hi);
}

// Hints wrap at the column's edge.
void lotDisabledWrapped(const char* text) {
    ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyle().Colors[ImGuiCol_TextDisabled]);
    // The text goes through "%s" so that a percent sign in a hint is not read as a format.
    ImGui::TextWrapped("%s", text);
    ImGui::PopStyleColor();
}

// A side without an entry has no boundary.
int32_t lotAreaEdgeOf(const MapArea& area, const size_t side) {
    // The edge list may be shorter than the outline. The cap keeps a larger stored value from
    // indexing past the names.
    return side < area.edges.size() ? std::min(static_cast<int32_t>(area.edges[side]), kLotEdgeNone) : kLotEdgeNone;
}

// The lot options of a building's record, its position left out.
bool lotOptionsEqual(const MapLot& a, const MapLot& b) {
    // inspectBuildingLot saves an edit only when this returns false, so an option missing from the
    // comparison could be changed in the panel without ever being stored.
    return a.garden == b.garden && a.front == b.front && a.right == b.right && a.back == b.back && a.left == b.left &&
           a.parking == b.parking && a.props == b.props && a.without == b.without;
}

// A combo over labels whose first entry stands for a stored -1; true when one was chosen.
bool lotOptionCombo(const char* label, int8_t& value, const char* const* labels, const int32_t count) {
    // A stored -1 becomes entry 0. With 4 labels a stored 7 becomes 8 and is shown as entry 3; the
    // stored value itself stays until another entry is chosen.
    int32_t item = std::clamp(static_cast<int32_t>(value) + 1, 0, count - 1);
    if (!ImGui::Combo(label, &item, labels, count)) return false;
    // Undoes the shift above: entry 0 is stored as -1, entry 2 as 1.
    value = static_cast<int8_t>(item - 1);
    return true;
}

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Prop kinds and side labels
//-----------------------------------------------------------------------------

bool drawPropKindChecks(uint32_t& mask, const bool gardens, const bool carParks) {
    const uint32_t first = gardens ? 0 : kLotFirstCarParkKind;
    // Gardens alone give kinds 0 to 8, car parks alone 9 to 15, both 0 to 15. With neither, the
    // range runs from 9 to 0 and the loop draws nothing.
    const uint32_t end = carParks ? kLotPropKindCount : (gardens ? kLotFirstCarParkKind : 0);
    bool           changed = false;
    for (uint32_t kind = first; kind < end; ++kind) {
        // Two columns. Counting from first rather than from 0 puts kind 9, the first of a car
        // park's list, on the left and kind 10 beside it.
        if ((kind - first) % 2 == 1) ImGui::SameLine(ImGui::GetWindowWidth() * 0.5f);
        const uint32_t bit = 1u << kind;
        // The mask holds the kinds left out, so a set bit shows as an empty box and a mask of 0
        // ticks every box.
        bool           ticked = (mask & bit) == 0;
        if (ImGui::Checkbox(kLotPropKindLabels[kind], &ticked)) {
            // Unticking "Bench", bit 4, adds 16 to the mask; ticking it again clears that bit and
            // leaves the others alone.
            mask = ticked ? mask & ~bit : mask | bit;
            changed = true;
        }
    }
    return changed;
}

// Writes each label over the middle of its side in the 3D view. Side i runs from corner i to the
// next one, the same numbering the side tables use for highlighted; -1 highlights none.
void drawLotSideLabels(const Camera& camera, const Terrain& terrain, const std::vector<MapPoint>& corners,
                       const std::vector<const char*>& labels, const int32_t highlighted) {
    const size_t sides = std::min(corners.size(), labels.size());
    // The background list is drawn behind the ImGui windows, so a panel covers the labels instead
    // of being covered by them.
    ImDrawList*  list = ImGui::GetBackgroundDrawList();
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    const ImU32  marked = IM_COL32(40, 120, 150, 230);
    const ImU32  plain = IM_COL32(0, 0, 0, 160);
    for (size_t i = 0; i < sides; ++i) {
        const MapPoint& a = corners[i];
        // The last side closes the outline: with four corners, side 3 runs from corner 3 back to
        // corner 0.
        const MapPoint& b = corners[(i + 1) % corners.size()];
        const float     x = (a.x + b.x) * 0.5f;
        const float     z = (a.z + b.z) * 0.5f;
        glm::vec2       pixel;
        // The label floats 1.5 above the ground at the side's middle. When the projection fails,
        // pixel must not be read.
        if (!camera.worldToScreen({x, terrain.heightAt(x, z) + 1.5f, z}, pixel)) continue;
        if (pixel.x < 0.0f || pixel.y < 0.0f || pixel.x > display.x || pixel.y > display.y) continue;
        const ImVec2 size = ImGui::CalcTextSize(labels[i]);
        const ImVec2 at(pixel.x - size.x * 0.5f, pixel.y - size.y * 0.5f);
        list->AddRectFilled(ImVec2(at.x - 4.0f, at.y - 2.0f), ImVec2(at.x + size.x + 4.0f, at.y + size.y + 2.0f),
                            static_cast<int32_t>(i) == highlighted ? marked : plain, 3.0f);
        list->AddText(at, IM_COL32_WHITE, labels[i]);
    }
}

//-----------------------------------------------------------------------------
// [SECTION] Lot area
//-----------------------------------------------------------------------------

void MapEditorApp::inspectLotArea(const size_t index) {
    if (!game.world || index >= game.world->areas.size()) return;
    MapArea&     area = game.world->areas[index];
    EditorState& st = game.editor;
    const size_t corners = area.points.size();
    // Collects the edits of this frame so that the town meshes are built once, at the end.
    bool         changed = false;

    int32_t kind = std::clamp(static_cast<int32_t>(area.kind), 0, 3);
    if (ImGui::Combo("Kind", &kind, kLotKindNames, 4)) {
        // The snapshot has to come before the write, or undo would bring back the new value. The
        // same order holds for every edit below.
        game.pushUndo();
        area.kind = static_cast<AreaKind>(kind);
        changed = true;
    }
    ImGui::Text("%s, %.0f m2", countOf(corners, "corner", "corners").c_str(), static_cast<double>(polygonArea(area.points)));

    ImGui::SeparatorText("Sides");
    const int32_t common = lotAreaEdgeOf(area, 0);
    bool          mixed = false;
    // Sides without an entry count as None here, so a short or empty edge list is "Mixed" only if
    // a stored side differs.
    for (size_t side = 1; side < corners; ++side) mixed = mixed || lotAreaEdgeOf(area, side) != common;
    if (ImGui::BeginCombo("All sides", mixed ? "Mixed" : kLotEdgeNames[common])) {
        for (int32_t edge = 0; edge < 4; ++edge) {
            ImGui::PushID(edge);
            if (ImGui::Selectable(kLotEdgeNames[edge], !mixed && edge == common)) {
                game.pushUndo();
                // Also brings the list to one entry per corner, whatever its length was.
                area.edges.assign(corners, static_cast<EdgeKind>(edge));
                changed = true;
            }
            ImGui::PopID();
        }
        ImGui::EndCombo();
    }

    // Cleared every frame, then set by the hovered row. The table must therefore come before
    // drawLotSideLabels, which reads it.
    st.highlightedLotSide = -1;
    if (ImGui::BeginTable("##sides", 3)) {
        ImGui::TableSetupColumn("Side", ImGuiTableColumnFlags_WidthFixed);
        ImGui::TableSetupColumn("Boundary", ImGuiTableColumnFlags_WidthStretch);
        ImGui::TableSetupColumn("Gate", ImGuiTableColumnFlags_WidthFixed);
        ImGui::TableHeadersRow();
        for (size_t side = 0; side < corners; ++side) {
            const MapPoint& a = area.points[side];
            const MapPoint& b = area.points[(side + 1) % corners];
            // The rows reuse the labels "##edge" and "##gate"; the pushed side number keeps their
            // ImGui ids apart.
            ImGui::PushID(static_cast<int32_t>(side));
            ImGui::TableNextRow();
            ImGui::TableNextColumn();
            // Numbered from 1, like the labels drawn on the map. The length is measured flat,
            // without the ground's slope.
            ImGui::Text("%zu  %.0f m", side + 1, static_cast<double>(std::hypot(b.x - a.x, b.z - a.z)));
            ImGui::TableNextColumn();
            ImGui::SetNextItemWidth(-FLT_MIN);
            int32_t edge = lotAreaEdgeOf(area, side);
            if (ImGui::Combo("##edge", &edge, kLotEdgeNames, 4)) {
                game.pushUndo();
                // The list grows only when a side is set. With 5 corners and 2 entries, setting
                // side index 3 makes 5 entries, and indices 2 and 4 get the None they already
                // showed.
                if (area.edges.size() < corners) area.edges.resize(corners, EdgeKind::None);
                area.edges[side] = static_cast<EdgeKind>(edge);
                changed = true;
            }
            if (ImGui::IsItemHovered()) st.highlightedLotSide = static_cast<int32_t>(side);
            ImGui::TableNextColumn();
            const int32_t sideNumber = static_cast<int32_t>(side);
            if (ImGui::RadioButton("##gate", area.gate == sideNumber)) {
                game.pushUndo();
                // An area has a single gate number, so picking another side moves the gate, and
                // picking its own side stores -1 for none.
                area.gate = area.gate == sideNumber ? -1 : sideNumber;
                changed = true;
            }
            ImGui::SetItemTooltip(
                "The gate (gardens) or the entrance and barrier (car parks): a gap in this side's middle; click "
                "again for none");
            if (ImGui::IsItemHovered()) st.highlightedLotSide = sideNumber;
            ImGui::PopID();
        }
        ImGui::EndTable();
    }
    std::vector<std::string> numbers;
    // All the strings are made before any pointer is taken: a growing vector moves its strings,
    // which could leave earlier c_str() pointers dangling.
    for (size_t side = 0; side < corners; ++side) numbers.push_back(std::to_string(side + 1));
    std::vector<const char*> labels;
    for (const std::string& n : numbers) labels.push_back(n.c_str());
    drawLotSideLabels(game.camera, game.world->terrain, area.points, labels, st.highlightedLotSide);

    float gateWidth = area.gateWidth;
    // The limits hold for dragging, but a number typed with Ctrl+click can pass them, hence
    // lotClampTyped before it is stored.
    const bool widthEdited = ImGui::DragFloat("Gate width", &gateWidth, 0.1f, 0.5f, 20.0f, "%.1f m");
    // Activation comes once per drag, so a whole drag is one undo step. The IsItem calls refer to
    // the last widget and must stay directly after it.
    if (ImGui::IsItemActivated()) game.pushUndo();
    if (widthEdited) area.gateWidth = lotClampTyped(gateWidth, area.gateWidth, 0.5f, 20.0f);
    // The stored width follows the drag, but the meshes wait until it is let go.
    if (ImGui::IsItemDeactivatedAfterEdit()) changed = true;

    int32_t props = std::clamp(static_cast<int32_t>(area.props), 0, 2);
    if (ImGui::Combo("Props", &props, kLotPropsLabels, 3)) {
        game.pushUndo();
        area.props = static_cast<int8_t>(props);
        changed = true;
    }
    if (ImGui::TreeNode("Prop kinds")) {
        const bool carPark = area.kind == AreaKind::CarPark;
        // Edited as a copy, so that the snapshot is taken while the area still holds its old mask.
        uint32_t   without = area.without;
        if (drawPropKindChecks(without, !carPark, carPark)) {
            game.pushUndo();
            area.without = without;
            changed = true;
        }
        ImGui::TreePop();
    }

    // Lot areas take the negative lot numbers and buildings those from 0 up: area 0 is -1, area 2
    // is -3.
    const int32_t lot = -1 - static_cast<int32_t>(index);
    if (const size_t generated = game.countGeneratedProps(lot); generated > 0) {
        if (ImGui::Button(("Bake its " + countOf(generated, "prop", "props")).c_str())) game.bakeLotProps(lot);
        ImGui::SetItemTooltip("Makes them placed props: the Select tool then moves, turns, resizes and deletes each one");
        ImGui::SameLine();
    }
    if (game.countGeneratedBoundaries(lot) > 0) {
        if (ImGui::Button("Bake its boundaries")) {
            game.bakeLotBoundaries(lot, true);
            return;
        }
        ImGui::SetItemTooltip(
            "Makes its hedges, fences and walls drawn lines (the Boundary tool's): reshape or delete each one");
    } else {
        // Ends the line that the SameLine after the props button left open, so the hint starts on
        // its own line.
        ImGui::NewLine();
    }
    lotDisabledWrapped(
        "Drag its white points to reshape it; Ctrl+click a side adds one, Alt+click a point removes it. Placed "
        "afresh from its outline: nothing here blocks units.");
    if (changed) game.buildTownMeshes(-1, -1);
}

//-----------------------------------------------------------------------------
// [SECTION] Boundary
//-----------------------------------------------------------------------------

void MapEditorApp::inspectBoundary(const size_t index) {
    if (!game.world || index >= game.world->boundaries.size()) return;
    MapBoundary& boundary = game.world->boundaries[index];

    // Only the shown entry is capped at the last of the five names; the stored kind changes when
    // one is chosen.
    int32_t kind = std::min(static_cast<int32_t>(boundary.kind), 4);
    if (ImGui::Combo("Kind", &kind, kBoundaryKindNames, 5)) {
        game.pushUndo();
        boundary.kind = static_cast<BoundaryKind>(kind);
        game.buildTownMeshes(-1, -1);
    }
    float      height = boundary.height;
    const bool heightEdited = ImGui::DragFloat("Height", &height, 0.02f, 0.2f, 6.0f, "%.2f m");
    if (ImGui::IsItemActivated()) game.pushUndo();
    // Works like the gate width: one snapshot at the start of the drag, the height stored as it
    // moves, the meshes built on release.
    if (heightEdited) boundary.height = lotClampTyped(height, boundary.height, 0.2f, 6.0f);
    if (ImGui::IsItemDeactivatedAfterEdit()) game.buildTownMeshes(-1, -1);

    const std::vector<float> lengths = cumulativeLengths(boundary.points);
    // The last cumulative length is the whole line's; an empty list shows 0.
    ImGui::Text("%s, %.1f m", countOf(boundary.points.size(), "point", "points").c_str(),
                static_cast<double>(lengths.empty() ? 0.0f : lengths.back()));
    lotDisabledWrapped(
        "Drag its white points to reshape it; Ctrl+click the line adds one, Alt+click a point removes it. Follows "
        "the ground; drawing only: units pass through.");
}

//-----------------------------------------------------------------------------
// [SECTION] Building lot
//-----------------------------------------------------------------------------

void MapEditorApp::inspectBuildingLot(const size_t building) {
    if (!game.world || building >= game.world->townBuildings.size()) return;
    if (!ImGui::CollapsingHeader("Lot (garden, boundaries, parking)", ImGuiTreeNodeFlags_DefaultOpen)) return;
    EditorState&  st = game.editor;
    // Looked up with false here and with true only when an edit is stored. A building without a
    // record starts from a default MapLot.
    const MapLot* stored = game.lotOverrideFor(building, false);
    const MapLot  before = stored != nullptr ? *stored : MapLot{};
    const bool    setByHand = !lotSetsNothing(before);
    // The widgets change only this copy. The end of the method compares it with before and stores
    // it if an option differs.
    MapLot        work = before;

    lotOptionCombo("Garden", work.garden, kLotGardenLabels, 4);
    lotOptionCombo("Parking", work.parking, kLotParkingLabels, 3);

    ImGui::SeparatorText("Boundaries");
    st.highlightedLotSide = -1;
    // By side number (front, right, back, left); listed front, right, left, back.
    const std::array<int8_t*, 4> sides = {&work.front, &work.right, &work.back, &work.left};
    if (ImGui::BeginTable("##lotsides", 2)) {
        ImGui::TableSetupColumn("Side", ImGuiTableColumnFlags_WidthFixed);
        ImGui::TableSetupColumn("Boundary", ImGuiTableColumnFlags_WidthStretch);
        // Only the listing order changes. The side number still picks the name, the field and the
        // label to highlight, so left is 3 and back is 2.
        for (const int32_t side : {0, 1, 3, 2}) {
            ImGui::PushID(side);
            ImGui::TableNextRow();
            ImGui::TableNextColumn();
            ImGui::TextDisabled("%s", kLotSideNames[side]);
            ImGui::TableNextColumn();
            ImGui::SetNextItemWidth(-FLT_MIN);
            lotOptionCombo("##edge", *sides[static_cast<size_t>(side)], kLotEdgeOptionLabels, 5);
            if (ImGui::IsItemHovered()) st.highlightedLotSide = side;
            ImGui::PopID();
        }
        ImGui::EndTable();
    }
    // Shows the front's choice even when the sides differ; choosing an entry copies it to all
    // four.
    int8_t all = work.front;
    if (lotOptionCombo("All sides", all, kLotEdgeOptionLabels, 5))
        work.front = work.right = work.back = work.left = all;

    if (std::array<glm::vec2, 4> corners{}; game.townBuildingLotCorners(building, corners)) {
        std::vector<MapPoint> points;
        // The corner's second component is the map's z.
        for (const glm::vec2 c : corners) points.push_back({c.x, c.y});
        drawLotSideLabels(game.camera, game.world->terrain, points, {std::begin(kLotSideNames), std::end(kLotSideNames)},
                          st.highlightedLotSide);
    }

    ImGui::SeparatorText("Props");
    lotOptionCombo("Props", work.props, kLotPropsOptionLabels, 4);
    if (ImGui::TreeNode("Prop kinds##lot")) {
        // The result is not needed: the comparison at the end notices a changed mask.
        drawPropKindChecks(work.without, true, true);
        ImGui::TreePop();
    }

    const int32_t lot = static_cast<int32_t>(building);
    if (setByHand && ImGui::Button("Back to as generated")) {
        // Only resets the copy, so going back is stored, and can be undone, like any other edit.
        work.garden = work.front = work.right = work.back = work.left = work.parking = work.props = -1;
        work.without = 0;
    }
    if (const size_t generated = game.countGeneratedProps(lot); generated > 0) {
        if (setByHand) ImGui::SameLine();
        if (ImGui::Button(("Bake its " + countOf(generated, "prop", "props")).c_str())) {
            game.bakeLotProps(lot);
            // Leaves before the store step, so the copy made before the bake is not written over
            // the building's record.
            return;
        }
        ImGui::SetItemTooltip(
            "Makes its trees, cars, sheds and the rest placed props: the Select tool then moves, turns, resizes and "
            "deletes each one");
    }
    if (game.countGeneratedBoundaries(lot) > 0) {
        if (ImGui::Button("Bake its boundaries")) {
            game.bakeLotBoundaries(lot, true);
            return;
        }
        ImGui::SetItemTooltip(
            "Makes its hedges, fences and walls drawn lines (the Boundary tool's): reshape, extend or delete each one");
    }
    ImGui::TextDisabled("%s", setByHand ? "Set by hand" : "As generated (seeded from where it stands)");

    // This runs every frame, so without the early return each frame would push a snapshot and
    // rebuild the meshes.
    if (lotOptionsEqual(work, before)) return;
    game.pushUndo();
    if (MapLot* record = game.lotOverrideFor(building, true)) {
        // The comparison ignores the position, and a copy begun from a default MapLot does not
        // have the building's. Taking it from the record keeps the whole-struct write from moving
        // the lot.
        work.x = record->x;
        work.z = record->z;
        *record = work;
    }
    // Has to follow the write, so that a lot just put back to "As generated" is already in its
    // record when this runs.
    game.dropDefaultLotOverrides();
    game.buildTownMeshes(-1, -1);
}

}  // namespace bkn
