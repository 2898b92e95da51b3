// The match world built from a map.
//
// [SECTION] Start spots
// [SECTION] Ground and map lists
// [SECTION] Placed things
// [SECTION] Towns
// [SECTION] The build

#include "world/world_build.h"

#include "data/rules.h"
#include "sim/match_world.h"
#include "town/town_districts.h"
#include "town/town_layout.h"
#include "town/town_list.h"
#include "town/town_names.h"
#include "world/supply_caches.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace bkn {

namespace {

// Fills a match world from a map, or from a seed and a size when no map is given. Work runs in one
// order: start spots are dealt to seats, ground is shaped, water, roads and bridges go in, caches
// are planned, and only then is the navigation grid built from the finished terrain. Supply piles
// and towns follow, because town layout needs the start spots and the pile positions. The steps
// pass results mostly through the shared MatchWorld, so reordering them changes what later ones
// read. A blank build stops after the grid and fog.
constexpr float kCellSize = 2.0f;
// A town centred this deep is offshore.
constexpr float kAtSeaHeight = -2.2f;
// The keep-clear square of a placed road object: its half sides.
constexpr float kRoadObjectClear = 6.0f;

// The stage callback is optional; without one the build runs silently.
void announce(const MatchWorld& world, const char* caption) {
    if (world.stageCallback) world.stageCallback(caption);
}

// ---------------------------------------------------------------------------
// [SECTION] Start spots
// ---------------------------------------------------------------------------

// Seats take the spot they chose, else their own, else the lowest free one.
void assignStarts(MatchWorld& world, int32_t players, int32_t startCount) {
    // A copy, because the last loop overwrites world.starts while still reading spots by their old
    // index.
    const std::array<glm::vec2, 8> spots = world.starts;
    std::array<bool, 8>            used{};
    std::array<int32_t, 8>         spotOf;
    spotOf.fill(-1);
    // Lower seats are served first, so they win when two choose the same spot. A negative or too
    // large choice counts as none.
    for (int32_t seat = 0; seat < players; ++seat) {
        const int32_t choice = world.seatStart[static_cast<size_t>(seat)];
        if (choice >= 0 && choice < startCount && !used[static_cast<size_t>(choice)]) {
            spotOf[static_cast<size_t>(seat)] = choice;
            used[static_cast<size_t>(choice)] = true;
        }
    }
    for (int32_t seat = 0; seat < players; ++seat) {
        if (spotOf[static_cast<size_t>(seat)] >= 0) continue;
        if (seat < startCount && !used[static_cast<size_t>(seat)]) {
            spotOf[static_cast<size_t>(seat)] = seat;
            used[static_cast<size_t>(seat)]   = true;
        }
    }
    size_t next = 0;
    // Runs to startCount, not players: seats without a player also need a spot, since later steps
    // read the first startCount entries.
    for (int32_t seat = 0; seat < startCount; ++seat) {
        if (spotOf[static_cast<size_t>(seat)] >= 0) continue;
        while (next < used.size() && used[next]) ++next;
        if (next == used.size()) break;
        spotOf[static_cast<size_t>(seat)] = static_cast<int32_t>(next);
        used[next]                        = true;
    }
    for (int32_t seat = 0; seat < startCount; ++seat)
        if (spotOf[static_cast<size_t>(seat)] >= 0)
            world.starts[static_cast<size_t>(seat)] = spots[static_cast<size_t>(spotOf[static_cast<size_t>(seat)])];
}

// ---------------------------------------------------------------------------
// [SECTION] Ground and map lists
// ---------------------------------------------------------------------------

template <class T>
void copyList(std::vector<T>& to, const std::vector<T>& from, bool fromMap) {
    if (fromMap)
        to = from;
    else
        to.clear();
}

// ---------------------------------------------------------------------------
// [SECTION] Placed things
// ---------------------------------------------------------------------------

void placeCivilianBuildings(MatchWorld& world, const MapDef& map) {
    struct Tagged {
        Entity             entity;
        // Points into the map's own line, which stays unchanged for the length of this function.
        const std::string* tag;
    };
    std::vector<Tagged> tagged;
    for (const MapObject& line : map.buildings) {
        const BuildingDef* def = world.rules.findBuilding(line.id);
        // An id the rules don't know is skipped, not treated as an error.
        if (!def) continue;
        const Entity e = world.placeCivilianBuilding(*def, {line.x, line.z}, line.yaw);
        // The map's tilt, lift and size of the building go back into the map on capture.
        Civilian& civilian = world.registry.get<Civilian>(e);
        civilian.pitch     = line.pitch;
        civilian.lift      = line.lift;
        civilian.scale     = line.scale;
        if (!line.tag.empty()) tagged.push_back({e, &line.tag});
    }
    world.tagNames.clear();
    for (const Tagged& t : tagged) {
        auto found = std::find(world.tagNames.begin(), world.tagNames.end(), *t.tag);
        // The insert can reallocate the vector, so found must take the iterator it returns before
        // the index is computed.
        if (found == world.tagNames.end()) found = world.tagNames.insert(world.tagNames.end(), *t.tag);
        world.registry.get<Civilian>(t.entity).tag = static_cast<int32_t>(found - world.tagNames.begin());
    }
}

void spawnUnitsAndStructures(MatchWorld& world, const MapDef& map, int32_t players) {
    for (const MapUnit& line : map.units) {
        const bool hostile = line.player < 0;
        // A negative player marks a hostile line, which is dropped only when all seats are in
        // play. Other lines need a seat in play: with 2 players, lines of player 0 and 1 spawn and
        // player 2 is skipped.
        if (hostile ? players >= kSeatCount : line.player >= players) continue;
        world.spawnMapObjects(line);
    }
}

void placeProps(MatchWorld& world, const MapDef& map) {
    for (const MapObject& line : map.decor) world.decorProps.push_back({.id = line.id, .x = line.x, .z = line.z,
        .yaw = line.yaw, .pitch = line.pitch, .lift = line.lift, .scale = line.scale, .tag = {}});
    for (const MapObject& line : map.roads) {
        // A road object keeps what the map said of it, so that capture writes it back unchanged.
        world.decorProps.push_back({.id = line.id, .x = line.x, .z = line.z, .yaw = line.yaw, .pitch = line.pitch,
                                    .lift = line.lift, .scale = line.scale, .tag = {}});
        // Half sides of 6 keep a 12 by 12 square clear: an object at x 10, z 20 covers x 4 to 16
        // and z 14 to 26.
        world.decorClearances.push_back({line.x, line.z, kRoadObjectClear, kRoadObjectClear});
    }
}

// ---------------------------------------------------------------------------
// [SECTION] Towns
// ---------------------------------------------------------------------------

TownBuildings layTownBuildings(MatchWorld& world, const MapDef& map, uint32_t seed,
                               const std::vector<glm::vec2>& starts, const std::vector<glm::vec2>& piles) {
    const TownSettings& town = world.rules.town;
    if (map.cities.empty())
        return layOutTownBuildings(world.terrain, world.navGrid, world.roads, town,
                                   {.seed = seed, .starts = starts, .caches = piles, .clearance = map.townClearance});
    return townBuildingsFromList(world.terrain, townBuildingsOfCities(map.cities, town));
}

// Expects world.towns to be empty and the supply piles to exist already. Map towns are appended in
// map order, so an index into map.towns is also one into world.towns; districts come after them.
void buildTowns(MatchWorld& world, const MapDef& map, uint32_t seed, int32_t startCount) {
    TownNameGenerator naming = makeTownNameGenerator(world.rules.game.TownNames, seed);

    for (const MapTown& line : map.towns) {
        Town town;
        town.name   = line.name;
        town.centre = {line.x, line.z};
        town.radius = line.radius;
        town.income = line.income;
        town.atSea  = world.terrain.heightAt(line.x, line.z) < kAtSeaHeight;
        world.towns.push_back(std::move(town));
    }
    placeCivilianBuildings(world, map);
    const int32_t players = world.seatsInPlay();
    spawnUnitsAndStructures(world, map, players);
    placeProps(world, map);

    // Read from the registry rather than from the cache plan, so it covers whatever piles exist
    // once buildings and units are placed.
    std::vector<glm::vec2> piles;
    world.registry.view<Transform, SupplyPile>().each(
        [&](Entity, const Transform& t, const SupplyPile&) { piles.emplace_back(t.x, t.z); });

    world.townBuildingsListed = !map.cities.empty();
    // Includes the spots of seats nobody plays, as startCount may exceed the players.
    const std::vector<glm::vec2> starts(world.starts.begin(), world.starts.begin() + startCount);
    world.storeTownBuildings(layTownBuildings(world, map, seed, starts, piles), true);
    announce(world, "Town districts");

    const std::vector<TownBuilding>& buildings = world.townBuildings;
    // The map town each building stands in, or -1. Where towns overlap the first in map order
    // wins, and a building exactly on the radius is outside.
    std::vector<int32_t>             townOf(buildings.size(), -1);
    std::vector<int32_t>             outside;
    for (size_t i = 0; i < buildings.size(); ++i) {
        for (size_t t = 0; t < map.towns.size(); ++t) {
            const float dx = buildings[i].x - map.towns[t].x, dz = buildings[i].z - map.towns[t].z;
            if (std::sqrt(dx * dx + dz * dz) < map.towns[t].radius) {
                townOf[i] = static_cast<int32_t>(t);
                break;
            }
        }
        if (townOf[i] < 0) outside.push_back(static_cast<int32_t>(i));
    }

    TownDistricts districts;
    if (map.districts) {
        // Keeps the order of outside, so entry k of the district result belongs to building
        // outside[k].
        std::vector<TownBuilding> loose;
        loose.reserve(outside.size());
        for (const int32_t i : outside) loose.push_back(buildings[static_cast<size_t>(i)]);
        districts = clusterTownDistricts(world.navGrid, loose, world.startSpots(), world.rules.town);
    }

    world.townOfBuilding        = townOf;
    // Districts are numbered from 0 but will follow the map towns: with 3 map towns, district 0
    // becomes town 3. Must be read before districts are appended.
    const int32_t firstDistrict = static_cast<int32_t>(world.towns.size());
    for (size_t k = 0; k < outside.size() && k < districts.buildingTown.size(); ++k)
        if (districts.buildingTown[k] >= 0)
            world.townOfBuilding[static_cast<size_t>(outside[k])] = districts.buildingTown[k] + firstDistrict;

    // Uses townOf, not world.townOfBuilding, so only map towns are summed; the district entries
    // there point past the current end of world.towns.
    for (size_t i = 0; i < buildings.size(); ++i)
        if (townOf[i] >= 0) world.towns[static_cast<size_t>(townOf[i])].startWorth += townBuildingWorth(buildings[i]);
    for (Town& town : world.towns) {
        town.baseIncome     = town.income;
        town.remainingWorth = town.startWorth;
    }
    // Districts arrive with base income and start worth set, so income is copied from the base
    // here, the reverse of the map towns above. The index passed for the name grows with each
    // push.
    for (Town& town : districts.towns) {
        town.name           = nextTownName(naming, world.towns.size());
        town.income         = town.baseIncome;
        town.remainingWorth = town.startWorth;
        world.towns.push_back(std::move(town));
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] The build
// ---------------------------------------------------------------------------

void buildMatchWorld(MatchWorld& world, uint32_t seed, bool blank, int32_t widthCells, const MapDef* map) {
    const Rules&  rules       = world.rules;
    // A map without a positive depth gives a square world. Width always comes from the argument:
    // 128 cells make 256 units.
    const int32_t depthCells  = map && map->depthCells > 0 ? map->depthCells : widthCells;
    const float   width       = static_cast<float>(widthCells) * kCellSize;
    const float   depth       = static_cast<float>(depthCells) * kCellSize;
    const bool    fromMap     = map && !blank;
    const bool    listsStarts = map && !map->starts.empty();

    // Filled only for maps that list no starts. Two lists, because levelDiscs is moved into the
    // terrain build while townDiscs is still needed to level the caches.
    std::vector<AvoidDisc> townDiscs;
    std::vector<LevelDisc> levelDiscs;
    if (map && !listsStarts) {
        for (const MapTown& t : map->towns) {
            townDiscs.push_back({t.x, t.z, t.radius});
            levelDiscs.push_back({t.x, t.z, t.radius});
        }
    }
    // Each seat gets a default first, so a map listing fewer starts than there are seats leaves
    // the rest usable. Surplus map starts are ignored.
    for (int32_t seat = 0; seat < kSeatCount; ++seat)
        world.starts[static_cast<size_t>(seat)] = defaultStartSpot(width, depth, seat);
    const bool givesStarts = listsStarts && !blank;
    if (givesStarts)
        for (size_t i = 0; i < map->starts.size() && i < world.starts.size(); ++i)
            world.starts[i] = {map->starts[i].x, map->starts[i].z};
    const int32_t players    = world.seatsInPlay();
    // A map made for 4 with 2 seats in play still gets 4 starts; without a map only the seats in
    // play count.
    const int32_t startCount = map ? std::max(players, std::clamp(map->players, 2, kSeatCount)) : players;
    assignStarts(world, players, startCount);

    // Left empty when the map's own starts are used. Otherwise taken after assignStarts; the y of
    // a start is its z on the ground.
    std::vector<MapPoint> startDiscs;
    if (!givesStarts)
        for (int32_t s = 0; s < startCount; ++s)
            startDiscs.push_back({world.starts[static_cast<size_t>(s)].x, world.starts[static_cast<size_t>(s)].y});
    world.terrain.build({.widthCells  = widthCells,
                         .depthCells  = depthCells,
                         .cellSize    = kCellSize,
                         .seed        = seed,
                         .starts      = std::move(startDiscs),
                         .flat        = blank,
                         .levelDiscs  = std::move(levelDiscs),
                         .heightImage = map ? std::span<const float>(map->heights) : std::span<const float>(),
                         .border      = map ? map->border : true});
    if (fromMap) world.terrain.setPaintLayers(map->paint1, map->paint2, map->paint3);
    announce(world, "Ground");

    // Cleared here because the town step later appends to these lists.
    world.decorProps.clear();
    world.decorClearances.clear();
    world.townBuildings.clear();
    world.registry.ctx().insertOrAssign(CityState{});

    static const MapDef kNoMap;
    const MapDef&       source = map ? *map : kNoMap;
    copyList(world.rivers, source.rivers, fromMap);
    copyList(world.lakes, source.lakes, fromMap);
    copyList(world.ambience, source.ambiences, fromMap);
    // Needs the rivers and lakes just copied.
    world.terrain.rebuildWaterLevels(world.rivers, world.lakes);
    copyList(world.roads, source.roadPaths, fromMap);
    // Carving comes before the decks are laid and the grid is built, as both use the terrain it
    // changes. In a blank build the road list is empty, so nothing is carved.
    if (map && !listsStarts)
        for (RoadPath& road : world.roads) world.terrain.carveRoad(road, true);
    copyList(world.farms, source.farms, fromMap);
    copyList(world.lots, source.lots, fromMap);
    copyList(world.areas, source.areas, fromMap);
    copyList(world.boundaries, source.boundaries, fromMap);
    copyList(world.powerLines, source.powerLines, fromMap);
    copyList(world.fields, source.fields, fromMap);

    world.terrain.layRoadDecks(world.roads);
    world.buildBridges();

    SupplyCachePlan caches = layOutSupplyCaches(world, map, givesStarts);
    if (!blank) levelSupplyCaches(world, caches, townDiscs, startCount);

    announce(world, "Where units can go");
    const NavBuildSettings navSettings{.groundClearance    = rules.maxLandUnitClearance,
                                       .deepWaterClearance = rules.maxDeepWaterClearance,
                                       .fordDepth          = rules.game.FordDepth};
    // Comes after the ground work above, since the grid is derived from the terrain. The reachable
    // mask then starts from the start spots and is what the caches are checked against.
    world.navGrid.build(world.terrain, navSettings);
    std::vector<uint8_t> reachable;
    world.navGrid.reachableMask(reachable, world.startSpots(), MoveGround);
    const bool cachesMoved = checkSupplyCaches(world, caches, reachable);

    announce(world, "Supply caches");
    // The first grid no longer fits once a cache has moved, so it is built again with the same
    // settings.
    if (cachesMoved) world.navGrid.build(world.terrain, navSettings);
    world.refreshAreaBlocks();
    // Fog needs both the rule and the world's own switch, and is sized in world units, not cells.
    world.fog.reset({width, depth}, rules.game.FogOfWar && world.fogEnabled);
    if (blank) return;

    // Must precede buildTowns, which collects the pile positions for the town layout.
    createSupplyCaches(world, caches);
    announce(world, "Towns");
    // Emptied even without a map, so that a seed-only world ends up with no towns.
    world.towns.clear();
    world.townOfBuilding.clear();
    if (!map) return;
    buildTowns(world, *map, seed, startCount);
    world.buildRailways(map);
}

}  // namespace bkn
