// Picks: what lies under a point of the edited map, and what a pick names.
//
// Index
// [SECTION] Labels and footprints
// [SECTION] Candidates
// [SECTION] Validity and position
// [SECTION] Labels of picks
// [SECTION] Multi-selection

#include "editor/tools/picks.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "base/polyline.h"
#include "data/rules.h"
#include "editor/tools/display_name.h"
#include "editor/tools/tools_table.h"
#include "game/game.h"
#include "world/polygon.h"

namespace bkn {

namespace {

// Roads are measured against their curve resampled this often, metres.
constexpr float kRoadSampleStep = 4.0f;


// Averages the vertices, not the area, so a stretch of closely spaced points draws the result
// towards it. An empty list gives the origin, which also keeps the division from a count of zero.
glm::vec2 meanOf(const std::vector<MapPoint>& points) {
    if (points.empty()) return glm::vec2(0.0f);
    double x = 0.0, z = 0.0;
    for (const MapPoint& p : points) {
        x += p.x;
        z += p.z;
    }
    const double n = static_cast<double>(points.size());
    return {static_cast<float>(x / n), static_cast<float>(z / n)};
}

// Only the range is tested. A pick has to move along when an entry before it is erased, or an
// index still in range names whichever entry took its place.
template <class List>
bool indexIn(const Pick& pick, const List& list) {
    return pick.index < list.size();
}

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Labels and footprints
//-----------------------------------------------------------------------------

float distance2d(const glm::vec2 a, const glm::vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The match is case-sensitive and takes off one prefix: "CivBarn" reads "Barn", "civBarn" stays as
// it is, and "Civ" alone gives an empty label.
std::string propPickLabel(std::string_view modelId) {
    if (modelId.size() >= 3 && modelId.substr(0, 3) == "Civ") modelId.remove_prefix(3);
    return std::string(modelId);
}

// Works in offsets from the centre. A heading off the quarter turns brings the point into the
// structure's own frame; otherwise the footprint's sides are exchanged when it stands sideways.
// Either way the last test is against an axis-aligned box.
bool structureFootprintHolds(const BuildingDef& def, const glm::vec2 centre, const float heading,
                             const glm::vec2 point) {
    // Headings this close to a quarter turn count as one.
    constexpr float kOffGridSine = 0.001f;
    constexpr float kGrowth = 0.5f;
    float halfWidth = def.Size.x * 0.5f, halfDepth = def.Size.y * 0.5f;
    float dx = point.x - centre.x, dz = point.y - centre.y;
    // sin(2h) is zero at every multiple of a quarter turn, so this asks how far the heading is
    // from the nearest one; 0.001 allows about 0.0005 radians. Only definitions with FreeTurn or
    // Civilian take this path.
    if ((def.FreeTurn || def.Civilian) && std::fabs(std::sin(2.0f * heading)) > kOffGridSine) {
        const float c = std::cos(heading), s = std::sin(heading);
        // The inverse of the turn that carries local offsets into the world (x = u·c + v·s, z =
        // v·c - u·s). At 45 degrees the offset (1, 0) becomes about (0.71, 0.71).
        const float localX = dx * c - dz * s;
        const float localZ = dx * s + dz * c;
        dx = localX;
        dz = localZ;
    } else if (std::fabs(std::sin(heading)) > 0.5f) {
        // Sideways means a sine above 0.5 in size, which is 30 degrees or more from the unturned
        // axis. A 10 x 6 footprint then reaches 3 m along x and 5 m along z.
        std::swap(halfWidth, halfDepth);
    }
    // Each axis is tested on its own, so the grown footprint keeps square corners and its edge
    // counts as inside: a 10 m side holds points up to 5.5 m from the centre.
    return std::fabs(dx) - halfWidth <= kGrowth && std::fabs(dz) - halfDepth <= kGrowth;
}

//-----------------------------------------------------------------------------
// [SECTION] Candidates
//-----------------------------------------------------------------------------

std::vector<Pick> Game::pickCandidates(const glm::vec2 point) const {
    if (world == nullptr) return {};
    const MatchWorld& w = *world;
    const Registry&   registry = w.registry;
    const MapPoint    p{point.x, point.y};

    // Lower scores rank first. Objects start from a small base (props 0, units 0.8, structures and
    // caches 1, stations 1.5, starts 2) and add a share of their distance, so close ones compete.
    // From 1000 up, town buildings, roads, fields, lines and areas sit in bands of their own, so
    // the order of kinds matters more there than the distance.
    std::vector<std::pair<float, Pick>> scored;
    const auto add = [&](const float score, const Pick& pick) { scored.emplace_back(score, pick); };
    const auto indexPick = [](const PickKind kind, const size_t i) { return Pick{kind, static_cast<uint64_t>(i), kNullEntity}; };
    const auto entityPick = [](const PickKind kind, const Entity e) { return Pick{kind, 0, e}; };

    for (size_t i = 0; i < w.decorProps.size(); ++i) {
        const MapObject& prop = w.decorProps[i];
        // A road tile's model belongs to its tile and is not offered as a prop.
        if (w.isRoadTileProp(prop)) continue;
        const float d = distance2d(point, {prop.x, prop.z});
        // The reach grows with the prop's scale but not below 1.5 m: scale 0.2 gives 2.5 x 0.6 =
        // 1.5 m, scale 2 gives 5 m.
        if (d < 2.5f * std::max(0.6f, prop.scale)) add(0.5f * d, indexPick(PickKind::Prop, i));
    }
    registry.view<Transform, Unit, FromMap>().each([&](const Entity e, const Transform& t, const Unit& unit, const FromMap&) {
        const float radius = unit.def != nullptr ? unit.def->Radius : 0.0f;
        const float d = distance2d(point, {t.x, t.z});
        // A small unit, or one without a definition, is still hit within 2 m; a unit of radius 4
        // is hit within 4.5 m.
        if (d < std::max(1.5f, radius) + 0.5f) add(0.1f * d + 0.8f, entityPick(PickKind::Unit, e));
    });
    registry.view<Transform, Building>().each([&](const Entity e, const Transform& t, const Building& building) {
        if (building.def == nullptr) return;
        // Structures that are neither civilian nor placed by the map are not part of what the
        // editor edits, so they are passed over.
        if (!registry.allOf<Civilian>(e) && !registry.allOf<FromMap>(e)) return;
        if (!structureFootprintHolds(*building.def, {t.x, t.z}, t.yaw, point)) return;
        // Measured to the centre, so a prop beside the point usually wins over the building it
        // stands at: a prop 1 m away scores 0.5, a structure centred 5 m away 1.5.
        add(0.1f * distance2d(point, {t.x, t.z}) + 1.0f, entityPick(PickKind::Structure, e));
    });
    registry.view<Transform, SupplyPile>().each([&](const Entity e, const Transform& t, const SupplyPile&) {
        const float d = distance2d(point, {t.x, t.z});
        if (d < 6.0f) add(0.1f * d + 1.0f, entityPick(PickKind::SupplyCache, e));
    });
    // Starts past the seats in play are not offered, whatever positions their slots still hold.
    const int32_t startCount = w.seatsInPlay();
    for (int32_t i = 0; i < startCount; ++i) {
        const float d = distance2d(point, w.starts[static_cast<size_t>(i)]);
        if (d < 12.0f) add(0.1f * d + 2.0f, indexPick(PickKind::Start, static_cast<size_t>(i)));
    }
    for (size_t i = 0; i < w.stations.size(); ++i) {
        const RailStation& station = w.stations[i];
        float d = distance2d(point, station.site);
        // A station on a line can be hit at its site or at its platform, whichever is nearer;
        // without a line only the site counts.
        if (station.line >= 0) d = std::min(d, distance2d(point, station.platform));
        if (d < 14.0f) add(0.1f * d + 1.5f, indexPick(PickKind::Station, i));
    }
    // The lookup yields at most one town building, so a fixed score is enough to place it behind
    // the objects above.
    if (const int32_t building = townBuildingAt(point); building >= 0)
        add(1000.0f, indexPick(PickKind::TownBuilding, static_cast<size_t>(building)));
    // Fields, boundaries and lot areas are found by the lookups of their own
    // tools and join the ranking with them.
    for (size_t i = 0; i < w.roads.size(); ++i) {
        const RoadPath& road = w.roads[i];
        const float d = road.distanceTo(p);
        // The distance runs from the road's course, so half the width is added before the 1.5 m of
        // tolerance. Adding d to the score puts the nearest of several roads first.
        if (d < road.halfWidth() + 1.5f) add(2010.0f + d, indexPick(PickKind::Road, i));
    }
    if (const int32_t field = fieldAt(point); field >= 0)
        add(3000.0f, indexPick(PickKind::Field, static_cast<size_t>(field)));
    if (const int32_t boundary = boundaryNear(point); boundary >= 0)
        add(4015.0f, indexPick(PickKind::Boundary, static_cast<size_t>(boundary)));
    // Just ahead of a boundary (4015): poles standing along a hedge are picked first.
    if (const int32_t line = powerLineNear(point); line >= 0)
        add(4014.0f, indexPick(PickKind::PowerLine, static_cast<size_t>(line)));
    if (const int32_t area = lotAreaAt(point); area >= 0)
        add(4025.0f, indexPick(PickKind::LotArea, static_cast<size_t>(area)));
    // Overlapping farms all enter with the same score, and the stable sort then leaves them in
    // list order.
    for (size_t i = 0; i < w.farms.size(); ++i)
        if (Polygon{w.farms[i].outline}.contains(p)) add(4030.0f, indexPick(PickKind::Farm, i));
    for (size_t i = 0; i < w.towns.size(); ++i) {
        const Town& town = w.towns[i];
        if (town.fromStation || town.fromDistrict) continue;  // made by the world, not the map's own
        const float d = distance2d(point, town.centre);
        // Where zones overlap, the one with the nearer centre ranks first: 100 m from the centre
        // scores 4041, 300 m scores 4043.
        if (d < town.radius) add(4040.0f + 0.01f * d, indexPick(PickKind::TownZone, i));
    }

    // Stable, so that equal scores keep the order in which they were added and the same click
    // gives the same ranking each time.
    std::stable_sort(scored.begin(), scored.end(),
                     [](const std::pair<float, Pick>& a, const std::pair<float, Pick>& b) { return a.first < b.first; });
    std::vector<Pick> ranked;
    ranked.reserve(scored.size());
    for (const std::pair<float, Pick>& entry : scored) ranked.push_back(entry.second);
    return ranked;
}

// A default Pick stands for nothing under the point.
Pick Game::pickAt(const glm::vec2 point) const {
    const std::vector<Pick> candidates = pickCandidates(point);
    return candidates.empty() ? Pick{} : candidates.front();
}

//-----------------------------------------------------------------------------
// [SECTION] Validity and position
//-----------------------------------------------------------------------------

bool Game::pickValid(const Pick& pick) const {
    // Validity covers index ranges and live entities only. Code that reads a component of a valid
    // entity still uses tryGet, since the entity may lack it.
    if (world == nullptr) return false;
    const MatchWorld& w = *world;
    switch (pick.kind) {
        case PickKind::Prop: return indexIn(pick, w.decorProps);
        // Bounded by the seats in play, as in pickCandidates, rather than by the length of the
        // starts.
        case PickKind::Start: return pick.index < static_cast<uint64_t>(w.seatsInPlay());
        case PickKind::TownZone: return indexIn(pick, w.towns);
        case PickKind::Road: return indexIn(pick, w.roads);
        case PickKind::Farm: return indexIn(pick, w.farms);
        case PickKind::Field: return indexIn(pick, w.fields);
        case PickKind::TownBuilding: return indexIn(pick, w.townBuildings);
        case PickKind::LotArea: return indexIn(pick, w.areas);
        case PickKind::Boundary: return indexIn(pick, w.boundaries);
        case PickKind::Station: return indexIn(pick, w.stations);
        case PickKind::PowerLine: return indexIn(pick, w.powerLines);
        case PickKind::Structure:
        case PickKind::SupplyCache:
        case PickKind::Unit: return pick.entity != kNullEntity && w.registry.valid(pick.entity);
        default: return false;
    }
}

// Gives the origin for an invalid pick and for one without geometry. A caller that must tell these
// from a thing standing at (0, 0) asks pickValid first.
glm::vec2 Game::pickPosition(const Pick& pick) const {
    if (!pickValid(pick)) return glm::vec2(0.0f);
    const MatchWorld& w = *world;
    const size_t      i = static_cast<size_t>(pick.index);
    switch (pick.kind) {
        case PickKind::Prop: return {w.decorProps[i].x, w.decorProps[i].z};
        case PickKind::Start: return w.starts[i];
        case PickKind::TownZone: return w.towns[i].centre;
        case PickKind::Station: return w.stations[i].site;
        case PickKind::TownBuilding: return {w.townBuildings[i].x, w.townBuildings[i].z};
        case PickKind::Field: return {w.fields[i].x, w.fields[i].z};
        case PickKind::Road: {
            // Road points may lie unevenly, so the middle is taken from the resampled curve: with
            // 11 samples, entry 5 lies about halfway along the road.
            const std::vector<MapPoint> line = resamplePolyline(w.roads[i].points, kRoadSampleStep);
            if (line.empty()) return glm::vec2(0.0f);
            const MapPoint middle = line[line.size() / 2];
            return {middle.x, middle.z};
        }
        // The mean of the corners marks the areas and lines below too; for a bent shape it can lie
        // outside the outline or off the line.
        case PickKind::Farm: return meanOf(w.farms[i].outline);
        case PickKind::LotArea: return meanOf(w.areas[i].points);
        case PickKind::Boundary: return meanOf(w.boundaries[i].points);
        case PickKind::PowerLine: return meanOf(w.powerLines[i].points);
        case PickKind::Structure:
        case PickKind::SupplyCache:
        case PickKind::Unit: {
            const Transform* t = w.registry.tryGet<Transform>(pick.entity);
            return t != nullptr ? glm::vec2(t->x, t->z) : glm::vec2(0.0f);
        }
        default: return glm::vec2(0.0f);
    }
}

bool Game::currentPickValid() const { return pickValid(editor.pick); }

glm::vec2 Game::currentPickPosition() const { return pickPosition(editor.pick); }

//-----------------------------------------------------------------------------
// [SECTION] Labels of picks
//-----------------------------------------------------------------------------

namespace {

// Seats count from 0 and labels from 1, so seat 0 reads " (start 1)".
std::string startSuffix(const int32_t seat) { return " (start " + std::to_string(seat + 1) + ")"; }

}  // namespace

std::string Game::currentPickLabel() const {
    const Pick& pick = editor.pick;
    if (!pickValid(pick)) return {};
    const MatchWorld& w = *world;
    const Registry&   registry = w.registry;
    const size_t      i = static_cast<size_t>(pick.index);
    switch (pick.kind) {
        case PickKind::Prop: return propPickLabel(w.decorProps[i].id);
        case PickKind::Structure: {
            const Building* building = registry.tryGet<Building>(pick.entity);
            // Without a definition the name stays empty, and without an Owner no start is added
            // after it.
            std::string label = building != nullptr && building->def != nullptr ? building->def->Name : std::string();
            if (const Owner* owner = registry.tryGet<Owner>(pick.entity)) label += startSuffix(owner->seat);
            return label;
        }
        case PickKind::SupplyCache: {
            const SupplyPile* pile = registry.tryGet<SupplyPile>(pick.entity);
            return "Supply cache $" + std::to_string(pile != nullptr ? pile->amount : 0);
        }
        case PickKind::Start: return "Start " + std::to_string(i + 1);
        case PickKind::TownZone: return "Town zone: " + w.towns[i].name;
        case PickKind::Road: {
            // The kind codes 2 to 4 are railways; any other code reads as a road.
            const int32_t kind = static_cast<int32_t>(w.roads[i].kind);
            return kind >= 2 && kind <= 4 ? "Railway" : "Road";
        }
        case PickKind::Farm: return "Farm";
        case PickKind::Field: return "Field: " + displayNameOfId(w.fields[i].crop);
        case PickKind::TownBuilding: {
            const PlotDef* plot = w.townBuildings[i].plot;
            return "Town building: " + (plot != nullptr ? displayNameOfId(plot->id) : std::string("?"));
        }
        case PickKind::LotArea: {
            return lotKindName(static_cast<int32_t>(w.areas[i].kind));
        }
        case PickKind::Boundary: {
            return boundaryKindName(static_cast<int32_t>(w.boundaries[i].kind));
        }
        case PickKind::Unit: {
            const Unit* unit = registry.tryGet<Unit>(pick.entity);
            const Owner* owner = registry.tryGet<Owner>(pick.entity);
            std::string label = unit != nullptr && unit->def != nullptr ? unit->def->Name : std::string();
            // A unit without an Owner is labelled as seat 0, that is "(start 1)".
            return label + startSuffix(owner != nullptr ? owner->seat : 0);
        }
        case PickKind::Station: {
            const RailStation& station = w.stations[i];
            // A town index past the list leaves the name blank instead of reading beyond the end.
            return "Station: " + (station.town < w.towns.size() ? w.towns[station.town].name : std::string());
        }
        case PickKind::PowerLine: {
            const std::string& kind = w.powerLines[i].kind;
            const PowerLineDef* def = w.rules.findPowerLine(kind);
            // A kind the rules don't know is shown by its own id.
            return "Power line: " + (def != nullptr ? def->Name : kind);
        }
        default: return {};
    }
}

//-----------------------------------------------------------------------------
// [SECTION] Multi-selection
//-----------------------------------------------------------------------------

void Game::togglePickInList(const Pick& pick) {
    // Keeps one rule on leaving: a lone selection lives in pick with picks empty, a group of two
    // or more lives in picks with pick cleared. With A picked, toggling B gives picks {A, B};
    // toggling A again leaves B, which moves back into pick.
    EditorState& st = editor;
    // The single pick joins the list before the search, so toggling the thing already picked finds
    // it there and deselects it.
    if (st.picks.empty() && currentPickValid() && st.pick.groupable()) st.picks.push_back(st.pick);
    const auto found = std::find(st.picks.begin(), st.picks.end(), pick);
    if (found != st.picks.end()) st.picks.erase(found);
    else st.picks.push_back(pick);
    st.pick = Pick{};
    // A list of one is turned back into a plain pick; an emptied list leaves nothing selected.
    if (st.picks.size() == 1) {
        st.pick = st.picks.front();
        st.picks.clear();
    }
}

}  // namespace bkn
