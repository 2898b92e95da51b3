// Capture of the map from the live world.
//
// [SECTION] Ground
// [SECTION] Placed things
// [SECTION] Towns and stations
// [SECTION] Capture

#include "world/map_capture.h"

#include "data/rules.h"
#include "sim/match_world.h"
#include "terrain/fence_mask.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace bkn {

namespace {

// Hit points within this of the definition's are the definition's own.
constexpr float kOwnHitPoints = 0.5f;
// Lowest eaves height captureTowns writes, used where the ground under a house reaches nearly to
// its eaves or above them.
constexpr float kMinEaves = 1.0f;

// An index outside the list, negative ones included, gives an empty string, so a thing without a
// tag needs no check by the caller.
std::string tagName(const std::vector<std::string>& tags, int32_t index) {
    return index >= 0 && static_cast<size_t>(index) < tags.size() ? tags[static_cast<size_t>(index)] : std::string();
}

// ---------------------------------------------------------------------------
// [SECTION] Ground
// ---------------------------------------------------------------------------

void captureGround(MapDef& out, const Terrain& terrain) {
    out.widthCells = terrain.width;
    // A square map is written with depth 0, so a reader of the capture has to take 0 as "same as
    // the width". A 64 by 64 terrain gives 64 and 0, a 64 by 48 one gives 64 and 48.
    out.depthCells = terrain.depth != terrain.width ? terrain.depth : 0;
    // Heights belong to the cell corners, hence one more than the cells each way, row after row.
    // With 4 by 3 cells there are 5 * 4 = 20 heights, and the last corner lands at 3 * 5 + 4 = 19.
    out.heights.resize(static_cast<size_t>(terrain.width + 1) * static_cast<size_t>(terrain.depth + 1));
    for (int32_t row = 0; row <= terrain.depth; ++row)
        for (int32_t col = 0; col <= terrain.width; ++col)
            out.heights[static_cast<size_t>(row) * static_cast<size_t>(terrain.width + 1) + static_cast<size_t>(col)] =
                terrain.groundVertexHeight(col, row);
    // With an empty first layer all three paint lists stay as they were, which is empty because
    // captureMapDef resets the map first.
    if (terrain.paintLayer(0).empty()) return;
    out.paint1 = terrain.paintLayer(0);
    out.paint2 = terrain.paintLayer(1);
    if (terrain.hasPaintLayer3()) out.paint3 = terrain.paintLayer(2);
}

// ---------------------------------------------------------------------------
// [SECTION] Placed things
// ---------------------------------------------------------------------------

// The entities of a view by entity index: the order a world built from the
// capture makes them in, so that capturing that world again lists them alike.
template <class... T>
std::vector<Entity> byEntityIndex(const Registry& registry) {
    std::vector<Entity> entities;
    registry.view<T...>().each([&](Entity e, const T&...) { entities.push_back(e); });
    // The view promises no order by index, so the sort is what makes the order of the lists
    // repeatable. keepUneditedParts relies on that, since it compares whole lists element by
    // element.
    std::sort(entities.begin(), entities.end(), [](Entity a, Entity b) { return entityIndex(a) < entityIndex(b); });
    return entities;
}

// Appends to the lists and never clears them, so the map must come in fresh. Entities are found by
// their components: supply piles, then civilian buildings, then whatever carries FromMap; the
// props come from a plain list of the world.
void capturePlaced(MapDef& out, const MatchWorld& world) {
    const Registry& registry = world.registry;
    for (const Entity e : byEntityIndex<Transform, SupplyPile>(registry)) {
        const Transform& t = registry.get<Transform>(e);
        out.caches.push_back({.x = t.x, .z = t.z, .amount = registry.get<SupplyPile>(e).amount});
    }
    for (const Entity e : byEntityIndex<Transform, Civilian, Building>(registry)) {
        const Transform& t = registry.get<Transform>(e);
        const Civilian&  civilian = registry.get<Civilian>(e);
        const Building&  building = registry.get<Building>(e);
        // The line is written by the definition's id, so a building without one can't be named in
        // the map.
        if (!building.def) continue;
        out.buildings.push_back({.id = building.def->id, .x = t.x, .z = t.z, .yaw = t.yaw, .pitch = civilian.pitch,
                                 .lift = civilian.lift, .scale = civilian.scale,
                                 .tag = tagName(world.tagNames, civilian.tag)});
    }

    // Only things marked FromMap become unit lines, so what the match added without that mark
    // stays out of the map.
    for (const Entity e : byEntityIndex<FromMap>(registry)) {
        const Transform* t = registry.tryGet<Transform>(e);
        if (!t) continue;
        const FromMap& source = registry.get<FromMap>(e);
        const Owner*   owner  = registry.tryGet<Owner>(e);
        const Unit*    unit   = registry.tryGet<Unit>(e);
        const Building* building = registry.tryGet<Building>(e);
        // Either definition will do, and passing this test is what makes the id and hit point
        // lookups below safe to dereference.
        if (!(unit && unit->def) && !(building && building->def)) continue;
        // A thing without an owner is written as seat 0.
        const int32_t seat = owner ? owner->seat : 0;
        MapUnit       line;
        // A hostile line stays hostile whatever the seat count; so does a thing of the
        // hostile seat in a world that has no player there.
        line.player   = source.hostile || (seat == kHostileSeat && world.seatsInPlay() < kSeatCount) ? -1 : seat;
        // A unit definition wins if the entity has both, and the same flag then picks the id and
        // the hit points, so the three always agree.
        line.isUnit   = unit && unit->def;
        line.id       = line.isUnit ? unit->def->id : building->def->id;
        line.x        = t->x;
        line.z        = t->z;
        line.heading  = t->yaw;
        line.tag      = tagName(world.tagNames, source.tag);
        line.immobile = registry.allOf<Immobile>(e);
        if (const Health* health = registry.tryGet<Health>(e)) {
            const float own = line.isUnit ? unit->def->MaxHealth : building->def->MaxHealth;
            // Compares the maximum, not the current hit points, so damage taken is not captured.
            // With a definition of 400, a maximum of 400.3 leaves hp at its default, while 600 is
            // written out.
            if (std::fabs(health->maxHp - own) > kOwnHitPoints) line.hp = health->maxHp;
        }
        line.nopower = registry.allOf<SelfPowered>(e);
        out.units.push_back(std::move(line));
    }

    for (const MapObject& prop : world.decorProps) {
        // Works on a copy because the world is const; the tag is dropped from the copy alone.
        MapObject object = prop;
        object.tag.clear();
        (world.isRoadTileProp(prop) ? out.roads : out.decor).push_back(std::move(object));
    }
}

// ---------------------------------------------------------------------------
// [SECTION] Towns and stations
// ---------------------------------------------------------------------------

bool lotHoldsNothing(const MapLot& lot) {
    // True when each field still has its "nothing set" value, -1 or, for without, 0. A new field
    // in MapLot that can carry an edit has to be tested here too, or captureMapDef would drop lots
    // that set only that field.
    return lot.garden == -1 && lot.parking == -1 && lot.props == -1 && lot.without == 0 && lot.front == -1 &&
           lot.right == -1 && lot.back == -1 && lot.left == -1;
}

void captureTowns(MapDef& out, const MatchWorld& world) {
    for (const Town& town : world.towns) {
        // These towns come from other entries of the map: stations are written by captureStations
        // and districts are copied from the document. Listing them here as well would put them in
        // the map twice.
        if (town.fromStation || town.fromDistrict) continue;
        out.towns.push_back({.name = town.name, .x = town.centre.x, .z = town.centre.y, .radius = town.radius,
                             .income = town.startWorth > 0.0f ? town.baseIncome : town.income});
    }
    // Comes before the early return below, so stations are captured even when the world lists no
    // town buildings.
    out.stations = captureStations(world);
    if (!world.townBuildingsListed) return;
    for (const TownBuilding& b : world.townBuildings) {
        if (!b.plot) continue;
        // Starts far below any terrain so that the first sample replaces it. The highest sample
        // under the footprint is the ground the eaves are measured from.
        float ground = -1e30f;
        for (const glm::vec2& p : sampleOrientedRect({b.x, b.z}, b.width, b.depth, b.yaw))
            ground = std::max(ground, world.terrain.groundHeightAt(p.x, p.y));
        // Eaves go from a height above the building's base to one above the highest ground. Base
        // 12, eaves 5 and ground 13 give 4; with ground at 16.5 the result of 0.5 is raised to 1.
        out.cities.push_back({.plot = b.plot->id, .x = b.x, .z = b.z, .frontage = b.width, .depth = b.depth,
                              .heading = b.yaw, .eaves = std::max(kMinEaves, b.base + b.eaves - ground),
                              .roof = b.roof, .color = b.colour, .roofColor = b.roofColour, .style = b.style});
    }
}

}  // namespace

std::vector<MapStation> captureStations(const MatchWorld& world) {
    std::vector<MapStation> stations;
    for (const RailStation& station : world.stations) {
        // An index past the end of the towns stands for a station without a town. It gets an empty
        // name and the default income of MapStation.
        const bool  hasTown = station.town < world.towns.size();
        const Town* town    = hasTown ? &world.towns[station.town] : nullptr;
        // The site, not the platform: a station stays where the map put it.
        stations.push_back({.name = town ? town->name : std::string(), .x = station.site.x, .z = station.site.y,
                            .income = town ? town->income : MapStation{}.income, .delivery = station.delivery});
    }
    return stations;
}

// ---------------------------------------------------------------------------
// [SECTION] Capture
// ---------------------------------------------------------------------------

MapDef& captureMapDef(MapDef& out, const MatchWorld& world, const MapDef& document) {
    // Resetting first lets the helpers append without clearing. It also means that out and
    // document must be different objects, since the document is read only after this line.
    out                = MapDef{};
    out.id             = document.id;
    out.name           = document.name;
    out.description    = document.description;
    out.seed           = document.seed;
    out.aerial         = document.aerial;
    out.picture        = document.picture;
    out.aerialCover    = document.aerialCover;
    out.sky            = document.sky;
    out.weather        = document.weather;
    out.townStyle      = document.townStyle;
    out.light          = document.light;
    out.sunElevation   = document.sunElevation;
    out.sunBearing     = document.sunBearing;
    std::copy(std::begin(document.shore), std::end(document.shore), std::begin(out.shore));
    out.hidden         = document.hidden;
    out.defaultMap     = document.defaultMap;
    out.teams          = document.teams;
    out.townClearance  = document.townClearance;
    // Taken from the document because captureTowns leaves out the towns that came from districts.
    out.districts      = document.districts;
    // The outskirts file and the stamp and islands flags are the document's: the world holds none of them.
    out.outer          = document.outer;
    out.stamp          = document.stamp;
    out.islands        = document.islands;
    // Goes with the heights read from the terrain; keepUneditedParts brings the document's flag
    // back only together with the document's heights.
    out.border         = false;

    captureGround(out, world.terrain);

    // The document decides how many starts there are, by its list or, if that is empty, by its
    // player count; the world only gives their positions. One listed start still yields 2, and
    // world.starts must hold at least as many as the result.
    const int32_t n = std::clamp(document.starts.empty() ? document.players : static_cast<int32_t>(document.starts.size()),
                                 2, kSeatCount);
    for (int32_t i = 0; i < n; ++i)
        out.starts.push_back({world.starts[static_cast<size_t>(i)].x, world.starts[static_cast<size_t>(i)].y});
    out.players = n;

    // Runs before the document's unseated lines are added, so those always follow the captured
    // units and the order stays the same from one capture to the next.
    capturePlaced(out, world);
    // The world build leaves out the things of seats it does not seat: their
    // lines go back as the document holds them.
    for (const MapUnit& line : document.units)
        if (line.player >= world.seatsInPlay()) out.units.push_back(line);
    captureTowns(out, world);

    // These are the road paths; the road tiles among the props went to out.roads in capturePlaced.
    out.roadPaths  = world.roads;
    out.farms      = world.farms;
    out.fields     = world.fields;
    out.areas      = world.areas;
    out.boundaries = world.boundaries;
    out.powerLines = world.powerLines;
    out.rivers     = world.rivers;
    out.lakes      = world.lakes;
    out.ambiences  = world.ambience;
    for (const MapLot& lot : world.lots)
        if (!lotHoldsNothing(lot)) out.lots.push_back(lot);
    return out;
}

// Compares the present capture with the one made on opening, and where a part is equal puts back
// what the document said. Capturing alone can change values, such as eaves or a square map's
// depth, so comparing with the document itself would take such changes for edits.
void keepUneditedParts(MapDef& out, const MapDef& openedCapture, const MapDef& opened) {
    // A document without a width has no ground or lists to go back to, so the capture stands
    // whole.
    if (opened.widthCells <= 0) return;
    const MapDef& was = openedCapture;
    if (out.widthCells == was.widthCells && out.depthCells == was.depthCells && out.heights == was.heights) {
        out.heights = opened.heights;
        out.border  = opened.border;
    }
    // The three layers are kept or replaced as a set, so painting one never mixes captured and
    // opened layers.
    if (out.paint1 == was.paint1 && out.paint2 == was.paint2 && out.paint3 == was.paint3) {
        out.paint1 = opened.paint1;
        out.paint2 = opened.paint2;
        out.paint3 = opened.paint3;
    }
    // Both come from the same count in captureMapDef, so they are restored together and can't
    // disagree.
    if (out.starts == was.starts && out.players == was.players) {
        out.starts  = opened.starts;
        out.players = opened.players;
    }
    // Works on a whole list: if one of ten entries was edited, all ten come from the capture.
    // Other lists are not affected by that.
    const auto keep = [](auto& list, const auto& captured, const auto& read) {
        if (list == captured) list = read;
    };
    keep(out.caches, was.caches, opened.caches);
    keep(out.buildings, was.buildings, opened.buildings);
    keep(out.decor, was.decor, opened.decor);
    keep(out.roads, was.roads, opened.roads);
    // Unseated lines were copied into both captures from their documents, so they alone don't make
    // the lists differ while the document keeps them.
    keep(out.units, was.units, opened.units);
    keep(out.towns, was.towns, opened.towns);
    keep(out.stations, was.stations, opened.stations);
    keep(out.roadPaths, was.roadPaths, opened.roadPaths);
    keep(out.farms, was.farms, opened.farms);
    keep(out.fields, was.fields, opened.fields);
    keep(out.cities, was.cities, opened.cities);
    keep(out.lots, was.lots, opened.lots);
    keep(out.areas, was.areas, opened.areas);
    keep(out.boundaries, was.boundaries, opened.boundaries);
    keep(out.powerLines, was.powerLines, opened.powerLines);
    keep(out.rivers, was.rivers, opened.rivers);
    keep(out.lakes, was.lakes, opened.lakes);
    keep(out.ambiences, was.ambiences, opened.ambiences);
}

}  // namespace bkn
