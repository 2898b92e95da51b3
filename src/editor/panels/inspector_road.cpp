// The Inspector's section of a picked road or railway: its kind and lanes,
// direction, street lights and bridges.
//
// Index of this file:
// [SECTION] Road words
// [SECTION] Span values
// [SECTION] The section

#include "editor/panels/road_section.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include <imgui.h>

#include "base/polyline.h"
#include "base/text.h"
#include "defs/road_geometry.h"
#include "editor/app/editor_app.h"
#include "editor/app/panel_helpers.h"
#include "editor/app/tool_settings.h"
#include "editor/tools/tools_table.h"
#include "sim/match_world.h"

namespace bkn {

//-----------------------------------------------------------------------------
// [SECTION] Road words
//-----------------------------------------------------------------------------

std::string roadKindLabel(const RoadPath& road) {
    const int32_t kind = static_cast<int32_t>(road.kind);
    // A row of lanes 0 takes any lane count, except for the kinds whose lanes it names.
    const bool lanesNamed = road.kind == RoadKind::OneWay || road.kind == RoadKind::Dual ||
                            road.kind == RoadKind::Roundabout;
    for (const RoadKindChoice& row : kRoadKindTable)
        if (row.roadKind == kind && (row.roadVariant == road.lanes || (row.roadVariant == 0 && !lanesNamed)))
            return row.label;
    return kind >= 0 && kind < 9 ? kRoadKinds[kind] : "?";
}

//-----------------------------------------------------------------------------
// [SECTION] Span values
//-----------------------------------------------------------------------------

namespace {

// The road's material, in the order of BridgeMaterial.
// A bridge is never shorter than this, metres.
constexpr float kShortestSpan = 4.0f;
// A new bridge reaches this far either side of the road's middle, metres.
constexpr float kNewSpanReach = 15.0f;
// A new bridge's ends stand 1 m above the sea at the least.
constexpr float kNewSpanLowestDeck = -0.2f;

// The ends and deck heights of a span.
struct SpanEnds {
    float from = 0.0f;
    float to = 0.0f;
    float deckFrom = 0.0f;
    float deckTo = 0.0f;
};

// What the map file holds: the span as drawn, before the road builder widened it.
SpanEnds drawnSpanEnds(const SpanProfile& span) {
    if (span.extended) return {span.authoredFrom, span.authoredTo, span.authoredDeckFrom, span.authoredDeckTo};
    return {span.from, span.to, span.deckFrom, span.deckTo};
}

// What the Inspector shows: the span as the road builder laid it.
SpanEnds laidSpanEnds(const SpanProfile& span) { return {span.from, span.to, span.deckFrom, span.deckTo}; }

// The span as drawn from now on; the road builder widens it again when it lays the road.
void drawSpanEnds(SpanProfile& span, const SpanEnds& ends) {
    span.from = ends.from;
    span.to = ends.to;
    span.deckFrom = ends.deckFrom;
    span.deckTo = ends.deckTo;
    span.extended = false;
    span.authoredFrom = span.authoredTo = span.authoredDeckFrom = span.authoredDeckTo = 0.0f;
}

// The ends of an edited span: at least 4 m long and inside a road of length L.
// A number that is not finite keeps the shown one.
SpanEnds editedSpanEnds(const SpanEnds& shown, const float along[2], const float deck[2], const float length) {
    const auto finiteOr = [](const float typed, const float previous) { return std::isfinite(typed) ? typed : previous; };
    const float from = finiteOr(along[0], shown.from);
    const float to = finiteOr(along[1], shown.to);
    SpanEnds ends;
    ends.from = std::clamp(std::min(from, to - kShortestSpan), 0.0f, length);
    ends.to = std::clamp(std::max(to, ends.from + kShortestSpan), 0.0f, length);
    ends.deckFrom = finiteOr(deck[0], shown.deckFrom);
    ends.deckTo = finiteOr(deck[1], shown.deckTo);
    return ends;
}

bool sameSpanEnds(const SpanEnds& a, const SpanEnds& b) {
    return a.from == b.from && a.to == b.to && a.deckFrom == b.deckFrom && a.deckTo == b.deckTo;
}

// How a drag of two numbers went this frame.
struct SpanDragState {
    bool started = false;   // it became active
    bool finished = false;  // it was let go after an edit
    bool let = false;       // it was let go without one
};

// A two-number drag over values the caller reads from the span every frame. While
// it is held, the values being dragged stay in the window's storage: a mouse drag
// moves them by what it adds up to, not by one frame's step.
SpanDragState spanDragFloat2(const char* label, float values[2], const float speed, const float lo, const float hi,
                             const char* format) {
    ImGuiStorage* storage = ImGui::GetStateStorage();
    ImGui::PushID(label);
    const ImGuiID heldKey = ImGui::GetID("held");
    const ImGuiID firstKey = ImGui::GetID("first");
    const ImGuiID secondKey = ImGui::GetID("second");
    ImGui::PopID();
    if (storage->GetBool(heldKey)) {
        values[0] = storage->GetFloat(firstKey, values[0]);
        values[1] = storage->GetFloat(secondKey, values[1]);
    }
    ImGui::DragFloat2(label, values, speed, lo, hi, format);
    SpanDragState state;
    state.started = ImGui::IsItemActivated();
    state.finished = ImGui::IsItemDeactivatedAfterEdit();
    state.let = ImGui::IsItemDeactivated() && !state.finished;
    const bool held = ImGui::IsItemActive();
    storage->SetBool(heldKey, held);
    if (held) {
        storage->SetFloat(firstKey, values[0]);
        storage->SetFloat(secondKey, values[1]);
    }
    return state;
}

size_t firstSampleReaching(const RoadLine& s, const float arc) {
    size_t i = 0;
    while (i < s.lengths.size() && s.lengths[i] < arc) ++i;
    return i;
}

// A new span over the middle 30 m of the road, its ends on the bare ground.
SpanProfile midwaySpan(const RoadPath& road, const Terrain& terrain) {
    const RoadLine s = makeRoadLine(road, kRoadSampleStep, false);
    const float length = s.lengths.empty() ? 0.0f : s.lengths.back();
    SpanProfile span;
    span.from = std::max(length * 0.5f - kNewSpanReach, 0.0f);
    span.to = std::min(length * 0.5f + kNewSpanReach, length);
    const auto deckAt = [&](const float arc) {
        const size_t i = firstSampleReaching(s, arc);
        if (i == s.points.size()) return 0.0f;
        return std::max(terrain.groundHeightAt(s.points[i].x, s.points[i].z), kNewSpanLowestDeck);
    };
    span.deckFrom = deckAt(span.from);
    span.deckTo = deckAt(span.to);
    return span;
}

// The spans of a road whose points were just reversed: each runs the other way
// from the other end, and their order turns round.
void reverseSpans(std::vector<SpanProfile>& spans, const float length) {
    for (SpanProfile& span : spans) {
        const SpanEnds drawn = drawnSpanEnds(span);
        drawSpanEnds(span, {length - drawn.to, length - drawn.from, drawn.deckTo, drawn.deckFrom});
    }
    std::reverse(spans.begin(), spans.end());
}

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] The section
//-----------------------------------------------------------------------------

void MapEditorApp::inspectRoad(const size_t index) {
    if (!game.world || index >= game.world->roads.size()) return;
    MatchWorld& w = *game.world;
    const RoadPath& shown = w.roads[index];
    const bool railway = shown.isRail();
    const float length = roadLength(shown);

    ImGui::Text("%.0f m, %s", static_cast<double>(length), countOf(shown.points.size(), "point", "points").c_str());
    ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyle().Colors[ImGuiCol_TextDisabled]);
    ImGui::TextWrapped(
        "Drag its white points; drag a blue mark between them to bend just that stretch (it becomes a point, the "
        "white ones stay put); Ctrl+click the road adds one, Alt+click a point removes it");
    ImGui::PopStyleColor();

    // Kind: a road never becomes a roundabout or a railway, a railway only another railway.
    if (ImGui::BeginCombo("Kind", roadKindLabel(shown).c_str())) {
        for (const int32_t r : roadKindRowsFor(railway)) {
            const RoadKindChoice& row = kRoadKindTable[static_cast<size_t>(r)];
            if (row.roadKind == static_cast<int32_t>(RoadKind::Roundabout)) continue;
            const RoadKind kind = static_cast<RoadKind>(row.roadKind);
            const bool chosen = kind == w.roads[index].kind && row.roadVariant == w.roads[index].lanes;
            if (!ImGui::Selectable(row.label, chosen) || chosen) continue;
            game.pushUndo();
            const RoadPath old = w.roads[index];
            RoadPath& road = w.roads[index];
            road.kind = kind;
            const bool lanesNamed = kind == RoadKind::OneWay || kind == RoadKind::Dual || kind == RoadKind::Roundabout;
            road.lanes = lanesNamed ? row.roadVariant : 0;
            game.relayRoad(index, old);
        }
        ImGui::EndCombo();
    }

    if (w.roads[index].kind == RoadKind::OneWay && ImGui::Button("Reverse its direction")) {
        game.pushUndo();
        RoadPath& road = w.roads[index];
        std::reverse(road.points.begin(), road.points.end());
        reverseSpans(road.spans, length);
        game.rebuildAfterEdit(true, nullptr);
    }

    if (!railway) {
        std::string lights = w.roads[index].lights;
        if (streetLightCombo("Street lights", lights) && lights != w.roads[index].lights) {
            game.pushUndo();
            w.roads[index].lights = lights;
            game.buildRoadMeshes();
        }
    }

    ImGui::SeparatorText("Bridges");
    int32_t material = static_cast<int32_t>(w.roads[index].material);
    if (ImGui::Combo("Built as", &material, kBridgeKindNames, IM_ARRAYSIZE(kBridgeKindNames)) &&
        material != static_cast<int32_t>(w.roads[index].material)) {
        game.pushUndo();
        w.roads[index].material = static_cast<BridgeMaterial>(material);
        game.buildRoadMeshes();
    }

    if (!railway) {
        bool canFall = !w.roads[index].fixed;
        if (ImGui::Checkbox("Can be brought down", &canFall)) {
            game.pushUndo();
            w.roads[index].fixed = !canFall;
        }
        helpMarker(
            "On: artillery, bombs and Engineer Trucks' charges can bring this road's bridges down, and trucks can "
            "rebuild them (D120). Off: they stand whatever hits them (a mission's one way across). Railway bridges "
            "always stand.");
    }

    if (w.roads[index].spans.empty()) ImGui::TextDisabled("None");
    size_t removed = SIZE_MAX;
    // A span's edit lays the road again, which may change its spans: each pass reads them afresh.
    for (size_t i = 0; i < w.roads[index].spans.size(); ++i) {
        ImGui::PushID(static_cast<int32_t>(i));
        const SpanProfile& span = w.roads[index].spans[i];
        const SpanEnds laid = laidSpanEnds(span);
        ImGui::Text("Bridge %zu%s", i + 1, span.boatRaise > 0.0f ? "  (raised for boats)" : "");
        ImGui::SameLine();
        if (ImGui::SmallButton("Remove")) removed = i;
        ImGui::SameLine();
        if (ImGui::SmallButton("View")) {
            const RoadLine s = makeRoadLine(w.roads[index], kRoadSampleStep, false);
            const size_t at = firstSampleReaching(s, (laid.from + laid.to) * 0.5f);
            if (at < s.points.size()) game.camera.focus = {s.points[at].x, s.points[at].z};
        }
        float along[2] = {laid.from, laid.to};
        float deck[2] = {laid.deckFrom, laid.deckTo};
        const SpanDragState alongDrag = spanDragFloat2("Along (m)", along, 0.5f, 0.0f, length, "%.0f");
        if (alongDrag.started) game.pushUndo();
        const SpanDragState deckDrag = spanDragFloat2("Deck (m)", deck, 0.05f, -20.0f, 120.0f, "%.1f");
        if (deckDrag.started) game.pushUndo();
        if (alongDrag.finished || deckDrag.finished) {
            const SpanEnds edited = editedSpanEnds(laid, along, deck, length);
            if (sameSpanEnds(edited, laid)) {
                game.dropNewestUndo();  // nothing to change: the snapshot goes back
            } else {
                const RoadPath old = w.roads[index];
                drawSpanEnds(w.roads[index].spans[i], edited);
                game.relayRoad(index, old);
            }
        } else if (alongDrag.let || deckDrag.let) {
            game.dropNewestUndo();
        }
        ImGui::PopID();
    }
    if (removed < w.roads[index].spans.size()) {
        game.pushUndo();
        const RoadPath old = w.roads[index];
        w.roads[index].spans.erase(w.roads[index].spans.begin() + static_cast<std::ptrdiff_t>(removed));
        game.relayRoad(index, old);
    }

    if (ImGui::Button("Add a bridge mid-way")) {
        game.pushUndo();
        const RoadPath old = w.roads[index];
        RoadPath& road = w.roads[index];
        road.spans.push_back(midwaySpan(road, w.terrain));
        std::stable_sort(road.spans.begin(), road.spans.end(),
                         [](const SpanProfile& a, const SpanProfile& b) { return a.from < b.from; });
        game.relayRoad(index, old);
    }
    ImGui::SameLine();
    if (ImGui::Button("Find bridges again")) {
        game.pushUndo();
        const RoadPath old = w.roads[index];
        w.roads[index].spans.clear();
        game.relayRoad(index, old);
    }
    ImGui::SetItemTooltip("Wherever it crosses water or runs more than 5 m above the ground");
}

}  // namespace bkn
