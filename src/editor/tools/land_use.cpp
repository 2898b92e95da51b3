// Land use areas and town buildings: painting a drawn area, laying the town
// buildings out again, baking them into fixed ones and editing them one by one.
//
// [SECTION] Helpers
// [SECTION] Heights and masks
// [SECTION] Land use areas
// [SECTION] Laying out again
// [SECTION] Baking
// [SECTION] Town building tool

#include "editor/tools/land_use.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "base/polyline.h"
#include "base/text.h"
#include "data/rules.h"
#include "data/town_defs.h"
#include "editor/tools/drawn_shapes.h"
#include "editor/tools/status_line_local.h"
#include "game/game.h"
#include "terrain/fence_mask.h"
#include "town/town_layout.h"
#include "town/town_list.h"
#include "town/town_streets.h"
#include "world/polygon.h"

namespace bkn {

namespace {

//-----------------------------------------------------------------------------
// [SECTION] Helpers
//-----------------------------------------------------------------------------

constexpr int32_t kLandUseChannel = 7;
// A building keeps at least this much wall over the highest ground under it.
constexpr float kLowestOwnEaves = 1.0f;
// Streets are rebuilt with this much of the ground round the area.
constexpr float kStreetRebuildMargin = 30.0f;
// A street whose ends lie closer than this runs round a loop.
constexpr float kLoopClosing = 0.01f;
// The Town building tool turns a new building to roads nearer than this.
constexpr float kFacingReach = 60.0f;
// Road points this close to the click give it no direction.
constexpr float kFacingDeadZone = 0.5f;
// Roads are measured at points this far apart, so the nearest road point is the nearest sample and
// not the exact foot on the line. A smaller step turns buildings more exactly but costs more per
// placing.
constexpr float kFacingSampleStep = 3.0f;
// Bakes are successes, shown without the notification sound.
constexpr glm::vec3 kBakeColour{0.55f, 0.95f, 0.45f};
constexpr float kBakeSeconds = 3.0f;

// The second coordinate of a glm point on the ground is the map's z, so y goes into z here. The
// order of the points is kept.
std::vector<MapPoint> mapPointsOf(const std::vector<glm::vec2>& points) {
    std::vector<MapPoint> out;
    out.reserve(points.size());
    for (const glm::vec2 p : points) out.push_back({p.x, p.y});
    return out;
}

// A vertex index along one side of the grid, truncated, held to -1..cells + 1
// as a float before the cast: a point far off the map (or not a number) would
// overflow it.
int32_t heldVertexIndex(const float metres, const float cellSize, const int32_t cells) {
    // With 2 m cells and 100 of them, 7 m gives 3, -50 m gives -1 and a million metres gives 101.
    // The comparison below is negated so that a NaN, which fails every comparison, also ends as -1
    // and never reaches the cast.
    const float v = std::trunc(metres / cellSize);
    if (!(v >= -1.0f)) return -1;
    return static_cast<int32_t>(std::min(v, static_cast<float>(cells) + 1.0f));
}

// The mask sized to the navigation grid; a mask of another size blocks nothing.
std::vector<uint8_t> navigationSized(std::vector<uint8_t> mask, const NavGrid& grid) {
    // A negative size is held to 0 first, as the cast to size_t would turn it into a huge cell
    // count.
    const size_t cells = static_cast<size_t>(std::max(0, grid.width)) * static_cast<size_t>(std::max(0, grid.depth));
    if (mask.size() != cells) mask.assign(cells, 0);
    return mask;
}

std::vector<glm::vec2> supplyCachePositions(MatchWorld& w) {
    std::vector<glm::vec2> caches;
    w.registry.view<Transform, SupplyPile>().each(
        [&](Entity, const Transform& t, const SupplyPile&) { caches.emplace_back(t.x, t.z); });
    return caches;
}

// The town builder's layout of the whole map from its land use, roads, starts and caches.
TownBuildings layOutFromLandUse(MatchWorld& w, const MapDef& doc) {
    // The builder is handed the navigation grid as it stands, so the caller first takes off the
    // blocks of the buildings that are to be replaced. relayTownBuildings clears them, while
    // paintLandUseArea leaves the fixed ones on.
    return layOutTownBuildings(w.terrain, w.navGrid, w.roads, w.rules.town,
                               {.seed = doc.seed, .starts = w.startSpots(), .caches = supplyCachePositions(w),
                                .clearance = doc.townClearance});
}

// A pick holds an index into the building list. Once buildings are erased or laid out again, that
// index may name another building, so the pick is emptied. Picks of other kinds stay.
void clearTownBuildingPick(EditorState& st) {
    if (st.pick.kind == PickKind::TownBuilding) st.pick = Pick{};
}

// "+22", "+0" or "-3".
std::string signedCount(const int64_t change) {
    // std::to_string writes the minus itself, so a sign is added just for zero and above.
    return (change >= 0 ? "+" : "") + std::to_string(change);
}

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Heights and masks
//-----------------------------------------------------------------------------

std::vector<TownBuilding> townBuildingsWithOwnHeights(const Terrain& terrain, const std::vector<TownBuilding>& buildings) {
    std::vector<TownBuilding> own = buildings;
    for (TownBuilding& b : own) {
        // The start value marks that no sample raised it. If the footprint gave no points, the
        // test after the loop fails and the building keeps its eaves as they were.
        float highest = -1e30f;
        for (const glm::vec2 p : sampleOrientedRect({b.x, b.z}, b.width, b.depth, b.yaw))
            highest = std::max(highest, terrain.groundHeightAt(p.x, p.y));
        // The top of the wall stays at its level while the ground takes its share. With base 10,
        // eaves 5 and highest ground 12 the new eaves are 3, and 12 + 3 is the old top of 15. With
        // ground at 16 the sum is -1, so the 1 m minimum holds.
        if (highest > -1e30f) b.eaves = std::max(kLowestOwnEaves, b.eaves + b.base - highest);
    }
    return own;
}

// The cells come from the CityState kept in the registry's context, not from the townBuildings
// list. A world without one gives a mask of zeros, and a cell index past the grid is skipped
// instead of written.
std::vector<uint8_t> townBuildingBlockMask(const MatchWorld& world) {
    const size_t cellCount = static_cast<size_t>(std::max(0, world.navGrid.width)) *
                             static_cast<size_t>(std::max(0, world.navGrid.depth));
    std::vector<uint8_t> mask(cellCount, 0);
    if (const CityState* city = world.registry.ctx().find<CityState>())
        for (const uint32_t cell : city->cells)
            if (cell < cellCount) mask[cell] = 1;
    return mask;
}

//-----------------------------------------------------------------------------
// [SECTION] Land use areas
//-----------------------------------------------------------------------------

void Game::paintLandUseArea(std::vector<glm::vec2> polygon) {
    // Paints the vertices inside the polygon, optionally lays streets there, and then renews the
    // buildings. Generated buildings are laid out again over the whole map, while a fixed list
    // changes mainly inside the area. The order matters, as the layout is handed both the new
    // paint and the new roads.
    if (world == nullptr) return;
    if (polygon.size() < 3) {
        showEditorToast(*this, "An area needs at least three corners");
        return;
    }
    // The snapshot comes after the corner check, so a refused area adds no undo step, and before
    // the first change, so one step takes back paint, streets and buildings together.
    pushUndo();
    MatchWorld&   w = *world;
    EditorState&  st = editor;
    Terrain&      terrain = w.terrain;
    // The paint value is a byte, so the kind is held to 0..255 before the cast. The value 0 clears
    // land use: it lays no streets and no new buildings below.
    const uint8_t value = static_cast<uint8_t>(std::clamp(st.landUseKind, 0, 255));
    const Polygon area{mapPointsOf(polygon)};

    float minX = polygon[0].x, maxX = polygon[0].x, minZ = polygon[0].y, maxZ = polygon[0].y;
    for (const glm::vec2 p : polygon) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minZ = std::min(minZ, p.y);
        maxZ = std::max(maxZ, p.y);
    }
    const float   cell = terrain.cellSize;
    // The box of the polygon becomes a range of vertices, and contains() then decides for each
    // one. With 2 m cells an area from x = 7 to 11 gives columns 3 to 6. Vertices run from 0 to
    // width inclusive, so the last column may equal width. An area wholly past the far edge gives
    // a first column above the last, and the loop does not run.
    const int32_t firstRow = std::max(0, heldVertexIndex(minZ, cell, terrain.depth));
    const int32_t lastRow = std::min(heldVertexIndex(maxZ, cell, terrain.depth) + 1, terrain.depth);
    const int32_t firstCol = std::max(0, heldVertexIndex(minX, cell, terrain.width));
    const int32_t lastCol = std::min(heldVertexIndex(maxX, cell, terrain.width) + 1, terrain.width);
    size_t painted = 0;
    for (int32_t row = firstRow; row <= lastRow; ++row)
        for (int32_t col = firstCol; col <= lastCol; ++col) {
            // The test is made at the vertex itself. A narrow polygon lying between vertices
            // paints nothing, and the message at the end then says so.
            if (!area.contains({static_cast<float>(col) * cell, static_cast<float>(row) * cell})) continue;
            terrain.setPaint(col, row, kLandUseChannel, value);
            ++painted;
        }

    std::string streets;
    if (value != 0 && painted > 0 && st.layOutStreets) {
        // Streets are laid on the map only: an area reaching far off it would make them without end.
        std::vector<MapPoint> onMap = area.points;
        for (MapPoint& p : onMap) {
            const glm::vec2 held = terrain.clampToMap(p.x, p.z, 0.0f);
            p = {held.x, held.y};
        }
        std::vector<RoadPath> laid = layOutTownStreets(onMap, st.streetBlock, st.streetRoundEdge);
        // The streets join w.roads one at a time, and each is snapped to the roads standing there
        // by then, including those added earlier in this loop. The order therefore decides which
        // street ends on which.
        std::reverse(laid.begin(), laid.end());
        for (RoadPath& street : laid) {
            const std::vector<MapPoint>& p = street.points;
            // A ring's two ends already meet each other, so they are not snapped: pulled to
            // another road, they could open the ring.
            const bool loop = p.size() >= 4 && std::hypot(p.front().x - p.back().x, p.front().z - p.back().z) < kLoopClosing;
            if (!loop) snapRoadEnds(street, w.roads);
            street.lights = st.streetLights;
            // The street is moved from here, so the carving takes it from the back of w.roads.
            // After the loop just the length of laid is still used.
            w.roads.push_back(std::move(street));
            terrain.carveRoad(w.roads.back(), true);
        }
        if (!laid.empty()) {
            const WorldRect box = polylineBounds(area.points, kStreetRebuildMargin);
            rebuildAfterEdit(true, &box);
            streets = " with " + countOf(laid.size(), "street", "streets");
        }
    }

    // Counted after any street rebuild and before buildings are erased, so the differences in the
    // messages start from the list as this step finds it.
    const size_t before = w.townBuildings.size();
    std::string  message;
    if (!w.townBuildingsListed) {
        relayTownBuildings();
        const size_t after = w.townBuildings.size();
        message = std::string(value != 0 ? "Land use painted" : "Land use cleared") + streets + ": " +
                  std::to_string(after) + " town buildings now (" +
                  signedCount(static_cast<int64_t>(after) - static_cast<int64_t>(before)) + ")";
    } else {
        const auto inside = [&](const TownBuilding& b) { return area.contains({b.x, b.z}); };
        // A building belongs to the area when its centre lies inside, even if its walls reach out.
        // The same test picks the new ones below, so a building is judged alike on its way out and
        // in.
        std::erase_if(w.townBuildings, inside);
        size_t added = 0;
        if (value != 0) {
            // The fixed buildings left stand in the grid alone while the new ones are laid round them.
            const std::vector<uint8_t> old = townBuildingBlockMask(w);
            const TownBuildings        fixed =
                townBuildingsFromList(terrain, townBuildingsWithOwnHeights(terrain, w.townBuildings));
            const std::vector<uint8_t> fixedMask = navigationSized(fixed.footprint, w.navGrid);
            // The grid is changed for the layout and then put back to the old mask.
            // relayTownBuildings reads that old mask again from the stored city and takes it off,
            // so the grid has to match it by then.
            w.navGrid.swapBlockMask(old, fixedMask);
            // The layout covers the whole map, and the loop keeps the buildings centred in the
            // area. Those elsewhere are passed over, as the fixed list already speaks for that
            // ground.
            const TownBuildings layout = layOutFromLandUse(w, editor.doc);
            w.navGrid.swapBlockMask(fixedMask, old);
            for (const TownBuilding& b : layout.buildings)
                if (inside(b)) {
                    w.townBuildings.push_back(b);
                    ++added;
                }
        }
        // Erasing and adding have shifted the indices, so the pick goes before the relay.
        clearTownBuildingPick(st);
        relayTownBuildings();
        const size_t after = w.townBuildings.size();
        if (value != 0)
            message = std::to_string(added) + " town buildings laid out there" + streets + " (" +
                      std::to_string(added + before - after) + " dropped where they no longer fit)";
        else
            message = std::to_string(before - after) + " town buildings taken off with the land use";
    }
    if (painted == 0) message = "The area is too small to hold any land use";
    showEditorToast(*this, message);
}

//-----------------------------------------------------------------------------
// [SECTION] Laying out again
//-----------------------------------------------------------------------------

void Game::relayTownBuildings() {
    // Replaces the stored town with a new one, either from the fixed list or from the land use,
    // and keeps the navigation grid in step with it. Takes no undo snapshot, so a caller that
    // changes the map pushes one beforehand.
    if (world == nullptr) return;
    MatchWorld&          w = *world;
    // Read before the new layout is stored, while the city still describes the cells now blocked
    // in the grid.
    std::vector<uint8_t> old = townBuildingBlockMask(w);
    // The relay does not make districts again: the ones the clustering made go.
    for (size_t t = w.towns.size(); t-- > 0;)
        if (w.towns[t].fromDistrict) w.eraseTown(t);

    TownBuildings layout;
    if (w.townBuildingsListed) {
        layout = townBuildingsFromList(w.terrain, townBuildingsWithOwnHeights(w.terrain, w.townBuildings));
    } else {
        // The old blocks leave the grid before the layout, or the builder would meet the very
        // buildings it is replacing. The mask is then zeroed because its cells are already off,
        // and the swap further down just puts the new ones on.
        w.navGrid.swapBlockMask(old, {});
        old.assign(old.size(), 0);
        layout = layOutFromLandUse(w, editor.doc);
    }
    w.navGrid.swapBlockMask(old, navigationSized(layout.footprint, w.navGrid));
    // The layout is moved away here, so its footprint has to be put on the grid first.
    w.storeTownBuildings(std::move(layout), false);
    // This list runs parallel to the buildings and is sized again with them. It starts at -1
    // throughout, since the towns made from districts were erased above.
    w.townOfBuilding.assign(w.townBuildings.size(), -1);
    if (editor.pick.kind == PickKind::TownBuilding && editor.pick.index >= w.townBuildings.size()) editor.pick = Pick{};
    buildRoadMeshes();
    buildTownMeshes(-1, -1);
}

//-----------------------------------------------------------------------------
// [SECTION] Baking
//-----------------------------------------------------------------------------

void Game::bakeTownBuildings(const bool force) {
    // A town that is already fixed returns at once, so the editing tool can call this without
    // asking first. With force an empty town is baked too, which lets a first building be placed
    // by hand on a map that has none.
    if (world == nullptr || world->townBuildingsListed) return;
    if (world->townBuildings.empty() && !force) {
        showEditorToast(*this, "No town buildings to bake (paint some land use first)");
        return;
    }
    pushUndo();
    // Baking just flips this flag. The buildings stay where they are and nothing is laid out
    // again, so indices found before the bake still hold after it.
    world->townBuildingsListed = true;
    toastText = "Town buildings baked: " + std::to_string(world->townBuildings.size()) + ", each one editable";
    toastColour = kBakeColour;
    toastSeconds = kBakeSeconds;
}

// The relay now goes by the land use again, so edits made to the fixed list are lost from the map.
// The snapshot taken first is what can bring them back.
void Game::unbakeTownBuildings() {
    if (world == nullptr || !world->townBuildingsListed) return;
    pushUndo();
    world->townBuildingsListed = false;
    clearTownBuildingPick(editor);
    relayTownBuildings();
}

//-----------------------------------------------------------------------------
// [SECTION] Town building tool
//-----------------------------------------------------------------------------

int32_t Game::townBuildingAt(const glm::vec2 point) const {
    // Returns an index into the city's boxes, or -1. The city's own lookup is asked first. The
    // loop then tests each box at half a metre above its base, where a distance of 0 or less means
    // that the point is in or on the box.
    if (world == nullptr) return -1;
    const CityState* city = world->registry.ctx().find<CityState>();
    if (city == nullptr) return -1;
    if (const int32_t found = city->buildingAt(point.x, point.y); found >= 0) return found;
    for (size_t i = 0; i < city->boxes.size(); ++i)
        if (city->distanceToBuilding(i, {point.x, city->boxes[i].base + 0.5f, point.y}) <= 0.0f)
            return static_cast<int32_t>(i);
    return -1;
}

void Game::editTownBuilding(const glm::vec2 point, const bool knockDown) {
    if (world == nullptr) return;
    MatchWorld& w = *world;
    if (knockDown) {
        // The building is looked up before the bake, so a click on open ground neither bakes the
        // town nor adds an undo step.
        const int32_t i = townBuildingAt(point);
        if (i < 0 || static_cast<size_t>(i) >= w.townBuildings.size()) return;
        // On a generated town this makes two undo steps: the first brings the building back, the
        // second returns the town to being generated. On a fixed town the bake does nothing and
        // one step remains.
        bakeTownBuildings(true);
        pushUndo();
        w.townBuildings.erase(w.townBuildings.begin() + i);
        editor.pick = Pick{};
        relayTownBuildings();
        return;
    }
    const RecordList<PlotDef>& plots = w.rules.town.plots;
    if (plots.empty()) return;
    // The choice wraps round the list, so a choice of 7 among 5 plots gives plot 2. The list is
    // known not to be empty here, as the remainder by 0 is undefined.
    const PlotDef& plot = plots[editor.chosenPlot % plots.size()];
    bakeTownBuildings(true);
    pushUndo();
    // A placed building takes the middle of its plot's ranges, so a width of 8 to 12 m gives 10 m.
    const auto middle = [](const FloatRange& range) { return (range.min + range.max) * 0.5f; };
    TownBuilding b;
    b.x = point.x;
    b.z = point.y;
    b.width = middle(plot.Width);
    b.depth = middle(plot.Depth);
    b.eaves = middle(plot.Height);
    b.roof = middle(plot.Roof);
    // The base is the ground at the centre. The relay below sets the eaves against the highest
    // ground under the footprint: with eaves 6, base 10 and a high corner at 11 they become 5.
    b.base = w.terrain.groundHeightAt(point.x, point.y);
    b.plot = &plot;
    // Starting at the reach makes it the limit as well: a road point 60 m away or more never wins,
    // and without a nearer one the building keeps its default yaw.
    float nearest = kFacingReach;
    for (const RoadPath& road : w.roads)
        for (const MapPoint& p : resamplePolyline(road.points, kFacingSampleStep)) {
            const float d = std::hypot(p.x - point.x, p.z - point.y);
            if (d <= kFacingDeadZone || !(d < nearest)) continue;
            nearest = d;
            // The arguments are x and then z, so yaw 0 looks along +z and a road due +x gives a
            // quarter turn.
            b.yaw = std::atan2(p.x - point.x, p.z - point.y);
        }
    w.townBuildings.push_back(b);
    // The pick is set before the relay on purpose. If the relay leaves fewer buildings than this
    // index needs, it empties the pick itself.
    editor.pick = Pick{PickKind::TownBuilding, static_cast<uint64_t>(w.townBuildings.size() - 1), kNullEntity};
    relayTownBuildings();
}

}  // namespace bkn
