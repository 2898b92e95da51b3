// The Outliner: everything placed on the map, by kind, behind one filter.
//
// Index
// [SECTION] Sections
// [SECTION] Road tiles
// [SECTION] Unit rows
// [SECTION] Window

#include "editor/panels/outliner.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

#include <imgui.h>

#include "base/text.h"
#include "data/rules.h"
#include "defs/road_geometry.h"
#include "editor/app/editor_app.h"
#include "editor/app/panel_helpers.h"
#include "editor/panels/road_section.h"
#include "editor/tools/display_name.h"
#include "editor/tools/tools_table.h"
#include "sim/match_world.h"
#include "world/polygon.h"

namespace bkn {

namespace {

// Longer row texts are cut at this size.
constexpr size_t kRowBytes    = 160;
// The longest title twice with its count: a header cut short would lose the
// end of its id, and with it the open state when the count gains a digit.
constexpr size_t kHeaderBytes = 128;
// Room for "##" and a position after a row text.
constexpr size_t kLabelBytes  = kRowBytes + 24;

using RowText = char[kRowBytes];

//-----------------------------------------------------------------------------
// [SECTION] Sections
//-----------------------------------------------------------------------------

// One section: a header with the count whose id ignores the count, the rows
// that pass the filter, only the visible ones drawn. rowText(i, text) writes
// item i's row, pickOf(i) gives its pick.
template <class WriteRow, class PickOf>
void addOutlinerRows(MapEditorApp& app, const char* title, const size_t count, WriteRow&& rowText,
                     PickOf&& pickOf, const char* note = nullptr) {
    char header[kHeaderBytes];
    // Only an encoding error leaves no header.
    if (std::snprintf(header, sizeof(header), "%s (%zu)###%s", title, count, title) < 0) return;
    if (!ImGui::TreeNodeEx(header, ImGuiTreeNodeFlags_SpanAvailWidth)) return;
    if (note != nullptr) hintWrapped(note);

    RowText text;
    const std::string& filter = app.outlinerFilter;
    std::vector<size_t> shown;
    shown.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        // An empty filter lets every row through unread.
        if (!filter.empty()) {
            rowText(i, text);
            if (!containsNoCase(text, filter)) continue;
        }
        shown.push_back(i);
    }

    char            label[kLabelBytes];
    const Pick&     current = app.game.editor.pick;
    ImGuiListClipper clipper;
    clipper.Begin(static_cast<int>(shown.size()));
    while (clipper.Step()) {
        for (int row = clipper.DisplayStart; row < clipper.DisplayEnd; ++row) {
            const size_t i = shown[static_cast<size_t>(row)];
            rowText(i, text);
            // The position keeps rows of the same text apart.
            std::snprintf(label, sizeof(label), "%s##%zu", text, i);
            const Pick pick = pickOf(i);
            if (!selectableFitting(label, current == pick, ImGuiSelectableFlags_AllowDoubleClick)) continue;
            app.selectAndFocus(pick);
            if (ImGui::GetMouseClickedCount(ImGuiMouseButton_Left) == 2) app.focusOnPick(true);
        }
    }
    ImGui::TreePop();
}

Pick indexPick(const PickKind kind, const size_t index) { return {kind, static_cast<uint64_t>(index), kNullEntity}; }

// The row of a list of the world: the pick's index is the item's place in it.
template <class WriteRow>
void addListRows(MapEditorApp& app, const char* title, const size_t count, const PickKind kind,
                 WriteRow&& rowText, const char* note = nullptr) {
    addOutlinerRows(app, title, count, rowText, [kind](const size_t i) { return indexPick(kind, i); }, note);
}

// The display name of the last id asked for is kept: neighbours in a list often share one.
class DisplayNames {
public:
    const char* of(const std::string& id) {
        if (!held_ || id != id_) {
            id_   = id;
            name_ = displayNameOfId(id);
            held_ = true;
        }
        return name_.c_str();
    }

private:
    std::string id_, name_;
    bool        held_ = false;
};

float polylineLength(const std::vector<MapPoint>& points) {
    return points.empty() ? 0.0f : cumulativeLengths(points).back();
}

//-----------------------------------------------------------------------------
// [SECTION] Road tiles
//-----------------------------------------------------------------------------

// The road tiles' centres sorted along x, so that the props standing on one
// are found without walking every tile for every prop.
class RoadTileSpots {
public:
    explicit RoadTileSpots(const MatchWorld& world) {
        spots_.reserve(world.decorClearances.size());
        for (const std::array<float, 4>& tile : world.decorClearances) spots_.push_back({tile[0], tile[1]});
        std::sort(spots_.begin(), spots_.end(), [](const MapPoint& a, const MapPoint& b) { return a.x < b.x; });
    }

    // The test of MatchWorld::isRoadTileProp, over the tiles near x only.
    bool holds(const MapObject& prop) const {
        constexpr float kSameSpot = 0.01f;
        // Twice the distance, so that rounding at the window's edge loses no tile.
        constexpr float kWindow = 2.0f * kSameSpot;
        auto at = std::lower_bound(spots_.begin(), spots_.end(), prop.x - kWindow,
                                   [](const MapPoint& spot, const float x) { return spot.x < x; });
        for (; at != spots_.end() && at->x <= prop.x + kWindow; ++at) {
            const float dx = prop.x - at->x, dz = prop.z - at->z;
            if (std::sqrt(dx * dx + dz * dz) < kSameSpot) return true;
        }
        return false;
    }

private:
    std::vector<MapPoint> spots_;
};

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Unit rows
//-----------------------------------------------------------------------------

std::string unitRowLabel(const MatchWorld& world, const Entity entity) {
    const Registry&  registry = world.registry;
    const Transform* t = registry.tryGet<Transform>(entity);
    const char*      name = "";
    if (const Unit* unit = registry.tryGet<Unit>(entity)) {
        if (unit->def != nullptr) name = unit->def->Name.c_str();
    } else if (const Building* building = registry.tryGet<Building>(entity)) {
        if (building->def != nullptr) name = building->def->Name.c_str();
    }
    const FromMap* fromMap = registry.tryGet<FromMap>(entity);
    const Owner*   owner = registry.tryGet<Owner>(entity);
    // A tag index past the list (a stale or damaged one) reads as no tag.
    const int32_t tag = fromMap != nullptr ? fromMap->tag : -1;
    const bool    tagged = tag >= 0 && static_cast<size_t>(tag) < world.tagNames.size();
    RowText text;
    std::snprintf(text, sizeof(text), "Start %d  %s%s%s  (%.0f, %.0f)", (owner != nullptr ? owner->seat : 0) + 1,
                  name, tagged ? "  tag " : "", tagged ? world.tagNames[static_cast<size_t>(tag)].c_str() : "",
                  t != nullptr ? t->x : 0.0f, t != nullptr ? t->z : 0.0f);
    return text;
}

//-----------------------------------------------------------------------------
// [SECTION] Window
//-----------------------------------------------------------------------------

void MapEditorApp::drawOutliner() {
    if (game.world == nullptr) return;
    const MatchWorld& w = *game.world;
    const Registry&   registry = w.registry;

    ImGui::SetNextItemWidth(-1.0f);
    inputString("##filter", "Filter by name or kind", outlinerFilter);
    ImGui::BeginChild("tree", ImVec2(0.0f, 0.0f));

    // Entity rows pick index 0, as a pick in the 3-D view does, so that they show selected for it.
    const auto entityPick = [](const PickKind kind, const Entity e) { return Pick{kind, 0, e}; };

    addListRows(*this, "Starts", static_cast<size_t>(w.seatsInPlay()), PickKind::Start,
                [&w](const size_t i, RowText& text) {
                    std::snprintf(text, kRowBytes, "Start %zu  (%.0f, %.0f)", i + 1, w.starts[i].x, w.starts[i].y);
                });

    std::vector<Entity> caches;
    registry.view<SupplyPile>().each([&](const Entity e) { caches.push_back(e); });
    addOutlinerRows(
        *this, "Supply caches", caches.size(),
        [&](const size_t i, RowText& text) {
            const SupplyPile* pile = registry.tryGet<SupplyPile>(caches[i]);
            const Transform*  t = registry.tryGet<Transform>(caches[i]);
            std::snprintf(text, kRowBytes, "$%d  (%.0f, %.0f)", pile->initialAmount, t != nullptr ? t->x : 0.0f,
                          t != nullptr ? t->z : 0.0f);
        },
        [&](const size_t i) { return entityPick(PickKind::SupplyCache, caches[i]); });

    // Zones made for a station or by the district clustering belong to the world, not the map.
    std::vector<size_t> zones;
    for (size_t i = 0; i < w.towns.size(); ++i)
        if (!w.towns[i].fromStation && !w.towns[i].fromDistrict) zones.push_back(i);
    addOutlinerRows(
        *this, "Town zones", zones.size(),
        [&](const size_t i, RowText& text) {
            const Town& town = w.towns[zones[i]];
            std::snprintf(text, kRowBytes, "%s  r %.0f m, $%d", town.name.c_str(), town.radius, town.income);
        },
        [&](const size_t i) { return indexPick(PickKind::TownZone, zones[i]); });

    addListRows(*this, "Stations", w.stations.size(), PickKind::Station, [&w](const size_t i, RowText& text) {
        const RailStation& station = w.stations[i];
        const Town*        town = station.town < w.towns.size() ? &w.towns[station.town] : nullptr;
        std::snprintf(text, kRowBytes, "%s  $%d%s", town != nullptr ? town->name.c_str() : "",
                      town != nullptr ? town->income : 0, station.line < 0 ? ", no railway" : "");
    });

    addListRows(*this, "Roads and railways", w.roads.size(), PickKind::Road, [&w](const size_t i, RowText& text) {
        const RoadPath& road = w.roads[i];
        std::snprintf(text, kRowBytes, "%zu  %s, %.0f m%s", i, roadKindLabel(road).c_str(), roadLength(road),
                      road.spans.empty() ? "" : ", bridged");
    });

    addListRows(*this, "Lot areas", w.areas.size(), PickKind::LotArea, [&w](const size_t i, RowText& text) {
        const MapArea& area = w.areas[i];
        std::snprintf(text, kRowBytes, "%zu  %s, %.0f m2", i + 1, lotKindName(static_cast<int32_t>(area.kind)),
                      polygonArea(area.points));
    });

    addListRows(*this, "Boundaries", w.boundaries.size(), PickKind::Boundary, [&w](const size_t i, RowText& text) {
        const MapBoundary& boundary = w.boundaries[i];
        std::snprintf(text, kRowBytes, "%zu  %s, %.0f m, %.1f m tall", i + 1,
                      boundaryKindName(static_cast<int32_t>(boundary.kind)),
                      polylineLength(boundary.points), boundary.height);
    });

    addListRows(*this, "Power lines", w.powerLines.size(), PickKind::PowerLine, [&w](const size_t i, RowText& text) {
        const MapPowerLine& line = w.powerLines[i];
        const PowerLineDef* def = w.rules.findPowerLine(line.kind);
        std::snprintf(text, kRowBytes, "%zu  %s, %s", i + 1, (def != nullptr ? def->Name : line.kind).c_str(),
                      countOf(line.points.size(), "pole", "poles").c_str());
    });

    addListRows(*this, "Farms", w.farms.size(), PickKind::Farm, [&w](const size_t i, RowText& text) {
        const MapFarm& farm = w.farms[i];
        std::snprintf(text, kRowBytes, "Farm %zu  %s, %.1f ha", i + 1,
                      farmBoundaryName(static_cast<int32_t>(farm.edge)),
                      polygonArea(farm.outline) / 10000.0f);
    });

    std::vector<Entity> placed;
    registry.view<FromMap>().each([&](const Entity e) { placed.push_back(e); });
    std::sort(placed.begin(), placed.end(),
              [](const Entity a, const Entity b) { return entityBits(a) < entityBits(b); });
    addOutlinerRows(
        *this, "Units and structures", placed.size(),
        [&](const size_t i, RowText& text) { std::snprintf(text, kRowBytes, "%s", unitRowLabel(w, placed[i]).c_str()); },
        [&](const size_t i) {
            return entityPick(registry.allOf<Unit>(placed[i]) ? PickKind::Unit : PickKind::Structure, placed[i]);
        });

    std::vector<Entity> civilians;
    registry.view<Transform, Building, Civilian>().each([&](const Entity e) { civilians.push_back(e); });
    addOutlinerRows(
        *this, "Civilian buildings", civilians.size(),
        [&](const size_t i, RowText& text) {
            const Building&  building = *registry.tryGet<Building>(civilians[i]);
            const Transform& t = *registry.tryGet<Transform>(civilians[i]);
            std::snprintf(text, kRowBytes, "%s  (%.0f, %.0f)",
                          building.def != nullptr ? building.def->Name.c_str() : "", t.x, t.z);
        },
        [&](const size_t i) { return entityPick(PickKind::Structure, civilians[i]); });

    addListRows(*this, "Fields", w.fields.size(), PickKind::Field,
                [&w, names = DisplayNames()](const size_t i, RowText& text) mutable {
                    const MapField& field = w.fields[i];
                    std::snprintf(text, kRowBytes, "%zu  %s, %.1f ha", i, names.of(field.crop),
                                  4.0f * field.halfLength * field.halfWidth / 10000.0f);
                });

    // Each road tile has its own prop at its centre: those are the road, not props.
    std::vector<size_t> props;
    props.reserve(w.decorProps.size());
    const RoadTileSpots roadTiles(w);
    for (size_t i = 0; i < w.decorProps.size(); ++i)
        if (!roadTiles.holds(w.decorProps[i])) props.push_back(i);
    DisplayNames propNames;
    addOutlinerRows(
        *this, "Props", props.size(),
        [&](const size_t i, RowText& text) {
            const MapObject& prop = w.decorProps[props[i]];
            std::snprintf(text, kRowBytes, "%s  (%.0f, %.0f)", propNames.of(prop.id), prop.x, prop.z);
        },
        [&](const size_t i) { return indexPick(PickKind::Prop, props[i]); });

    DisplayNames plotNames;
    // How they stand is said under the title: the title alone fits a narrow column.
    addListRows(
        *this, "Town buildings", w.townBuildings.size(), PickKind::TownBuilding,
        [&](const size_t i, RowText& text) {
            const TownBuilding& b = w.townBuildings[i];
            std::snprintf(text, kRowBytes, "%s  %.0fx%.0f m, %.0f m high  (%.0f, %.0f)",
                          b.plot != nullptr ? plotNames.of(b.plot->id) : "?", b.width, b.depth, b.eaves, b.x, b.z);
        },
        w.townBuildingsListed ? "Fixed: each placed, moved and planned by hand" : "Laid out from the land use");

    ImGui::EndChild();
}

}  // namespace bkn
