// The point tools: one thing placed where the user clicks, the nearest taken
// away on Shift+click. With them the operations they share with others: the
// ground levelled under a start's base and under a prefab, the prefab chosen
// in the Prop list, the stations as a list and the looks of the starts.
//
// [SECTION] Shared helpers
// [SECTION] Levelling helpers
// [SECTION] Starts and supply caches
// [SECTION] Buildings
// [SECTION] Road tiles and props
// [SECTION] Town zones and stations
// [SECTION] Units
// [SECTION] Dispatch and ambience
// [SECTION] Ground under starts and prefabs
// [SECTION] Prefabs, stations and start looks

#include "game/game.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "base/det_math.h"
#include "base/numbers.h"
#include "data/building_def.h"
#include "data/model_def.h"
#include "data/railway_defs.h"
#include "data/rules.h"
#include "data/unit_def.h"
#include "editor/tools/ground_levelling.h"
#include "editor/tools/picks.h"
#include "editor/tools/status_line_local.h"
#include "editor/tools/tools_table.h"
#include "sim/footprint.h"
#include "sim/town_records.h"
#include "terrain/ground_math.h"
#include "world/map_capture.h"

namespace bkn {

namespace {

//-----------------------------------------------------------------------------
// [SECTION] Shared helpers
//-----------------------------------------------------------------------------

constexpr float kClickRebuildReach = 90.0f;  // a click rebuilds the square this far round it
constexpr float kQuarterTurn       = kPi / 2.0f;

// The square must cover the ground a click has changed. The widest change among its callers is a
// start's base, 56 m flat plus 22 m of blend, 78 m in all; a tool reaching beyond 90 m has to pass
// a box of its own, as placePrefab does.
void rebuildAround(Game& game, const glm::vec2 point) {
    const WorldRect box{.minX = point.x - kClickRebuildReach, .minZ = point.y - kClickRebuildReach,
                        .maxX = point.x + kClickRebuildReach, .maxZ = point.y + kClickRebuildReach};
    game.rebuildAfterEdit(true, &box);
}

// A pick into a list keeps naming the same entry once entry `erased` has left it.
void pickFollowsErase(EditorState& st, const PickKind kind, const size_t erased) {
    // Called after the erase, with the index the entry had. With the pick at 5, erasing 3 moves it
    // to 4, erasing 5 clears it and erasing 8 leaves it. Picks of another kind count through other
    // lists and stay as they are.
    if (st.pick.kind != kind) return;
    if (st.pick.index == erased)
        st.pick = Pick{};
    else if (st.pick.index > erased)
        --st.pick.index;
}

// The placing lists, built here when no editor frame has built them yet.
const ToolLists& placingLists(Game& game) { return placingToolLists(game.editor, game.world->rules); }

// A seat beyond the starts may only be the hostile one, on a map that leaves it free.
bool ownerOnMap(Game& game, const int32_t owner) {
    // With four starts the owners 0 to 3 pass, and beyond them just kHostileSeat. Once all
    // kSeatCount seats have starts, that exception no longer applies. A negative owner also
    // passes, so callers deal with ownerless placing first.
    const int32_t starts = game.world->seatsInPlay();
    if (owner >= starts && !(owner == kHostileSeat && starts < kSeatCount)) {
        showEditorToast(game, "That start isn't on the map: add it with the Start tool first");
        return false;
    }
    return true;
}

//-----------------------------------------------------------------------------
// [SECTION] Levelling helpers
//-----------------------------------------------------------------------------

constexpr float kLowestFloor      = -0.4f;  // as the footprints' floor: never levelled into the sea
constexpr float kStartBaseBig     = 56.0f;  // flat radius of a start's base on maps of 400 m or more
constexpr float kStartBaseSmall   = 44.0f;
constexpr float kBigMapSide       = 400.0f;
// The ring outside the flat radius over which the old ground returns: a big map's base changes
// ground out to 56 + 22 = 78 m.
constexpr float kStartBaseBlend   = 22.0f;
constexpr float kStartSampleShare = 0.7f;   // the level is sampled over this share of the radius
constexpr float kPrefabBorder     = 14.0f;  // flat ground kept round a prefab's pieces
constexpr float kPrefabSampleStep = 4.0f;
constexpr float kPrefabBlend      = 20.0f;

// The grid's vertices inside a box, held to the grid.
struct VertexSpan {
    // The default is an empty span: the last column and row lie before the first, so loops over it
    // do not run.
    int32_t col0 = 0, row0 = 0, col1 = -1, row1 = -1;
};

// The low sides round up and the high sides down, so only vertices inside the box are named. With
// 2 m cells, a box from 3 to 9 m gives columns 2 to 4, standing at 4, 6 and 8 m. The last valid
// index equals the cell count, as a grid has one more vertex than cells on each axis.
VertexSpan verticesIn(const Terrain& terrain, const WorldRect& box) {
    const float c = terrain.cellSize;
    const auto  first = [](const float at, const int32_t cells) {
        // Clamped while still a float, so a far-off box cannot overflow the cast. The upper bound
        // of cells + 1 leaves the span empty when the box lies wholly past the far edge.
        return static_cast<int32_t>(std::clamp(std::ceil(at), 0.0f, static_cast<float>(cells) + 1.0f));
    };
    const auto last = [](const float at, const int32_t cells) {
        // The lower bound of -1 does the same for a box wholly before the near edge: last is -1
        // while first is 0.
        return static_cast<int32_t>(std::clamp(std::floor(at), -1.0f, static_cast<float>(cells)));
    };
    return {first(box.minX / c, terrain.width), first(box.minZ / c, terrain.depth), last(box.maxX / c, terrain.width),
            last(box.maxZ / c, terrain.depth)};
}

// Each vertex of the box whose distance beyond the flat part is within the blend
// takes w·old + (1 - w)·level, w easing from 0 at the flat part to 1 at the blend's edge.
template <class Beyond>
void blendToLevel(Terrain& terrain, const WorldRect& box, const float level, const float blend, Beyond beyond) {
    // The box only limits the vertices visited; the shape comes from beyond, which returns the
    // distance outside the flat part, zero or less within it. The box must therefore take in the
    // whole blend, or the ground steps at its side.
    const VertexSpan span = verticesIn(terrain, box);
    const float      c    = terrain.cellSize;
    for (int32_t row = span.row0; row <= span.row1; ++row) {
        for (int32_t col = span.col0; col <= span.col1; ++col) {
            const float out = beyond(glm::vec2(static_cast<float>(col) * c, static_cast<float>(row) * c));
            // Corners of the box can lie further out than the blend; these vertices keep their
            // height.
            if (out > blend) continue;
            // The clamp turns the negative distances inside the flat part into 0, so they take the
            // full level. Halfway through the blend w is 0.5: old ground at 4 m and a level of 2 m
            // give 3 m.
            const float w   = smoothstepUnit(clamp01(out / blend));
            // A vertex depends on its own old height and no neighbour's, so the heights can be
            // overwritten in place.
            const float old = terrain.heights[static_cast<size_t>(terrain.vertexIndex(col, row))];
            setLevelledHeight(terrain, col, row, w * old + (1.0f - w) * level);
        }
    }
}

//-----------------------------------------------------------------------------
// [SECTION] Starts and supply caches
//-----------------------------------------------------------------------------

constexpr float kCacheFlatRadius = 7.0f;
// Ground round a cache is flat for 7 m and eases back over the next 6 m.
constexpr float kCacheFlatBlend  = 6.0f;
constexpr float kCacheReach      = 10.0f;  // a Shift+click takes a cache whose centre is nearer

// A chosen start already on the map is moved; one beyond the count adds the next start in line.
// With four starts and start index 6 chosen, index 4 is made, so the seats in play stay without
// gaps.
void placeStart(Game& game, const glm::vec2 point) {
    EditorState&  st     = game.editor;
    MatchWorld&   w      = *game.world;
    const int32_t count  = w.seatsInPlay();
    // A negative choice counts as the first start.
    const int32_t chosen = std::max(0, st.chosenStart);
    if (chosen >= count && count >= kSeatCount) {
        showEditorToast(game, "A map has at most eight starts");
        return;
    }
    // Taken after the refusals and before the first change, so a refused click leaves no undo step
    // and an accepted one can be undone whole. The other tools keep the same order.
    game.pushUndo();
    int32_t start = chosen;
    if (chosen >= count) {
        start          = count;
        // The choice follows the new start, so the next click moves it instead of adding another.
        st.chosenStart = count;
        w.playerCount  = count + 1;
    }
    w.starts[static_cast<size_t>(start)] = point;
    // The ground is levelled before the rebuild, which then works from the new heights.
    game.levelStartBase(point);
    st.pick = {PickKind::Start, static_cast<uint64_t>(start), kNullEntity};
    rebuildAround(game, point);
}

// The last start goes, whichever was clicked.
void removeStart(Game& game) {
    // Only the count drops; the other starts keep their seats and numbers. Taking out a middle one
    // would shift every later seat and with it what that seat owns.
    EditorState&  st    = game.editor;
    MatchWorld&   w     = *game.world;
    const int32_t count = w.seatsInPlay();
    if (count <= 2) {
        showEditorToast(game, "A map needs at least two starts");
        return;
    }
    game.pushUndo();
    w.playerCount  = count - 1;
    // Holds the choice to the starts that remain: with five starts the count becomes 4 and the
    // highest index 3.
    st.chosenStart = std::min(st.chosenStart, count - 2);
}

void placeCache(Game& game, const glm::vec2 point) {
    MatchWorld& w = *game.world;
    game.pushUndo();
    // Flattened first, because the pile's height is read from the terrain just below; the other
    // way round it would float or sink.
    w.terrain.flattenDisc(point.x, point.y, kCacheFlatRadius, kCacheFlatBlend);
    const Entity e = w.registry.create();
    w.registry.emplace<Transform>(e, point.x, w.terrain.heightAt(point.x, point.y), point.y, 0.0f);
    w.registry.emplace<SupplyPile>(e, game.editor.cacheSupplies, game.editor.cacheSupplies);
    game.editor.pick = {PickKind::SupplyCache, 0, e};
    rebuildAround(game, point);
}

void removeCache(Game& game, const glm::vec2 point) {
    Registry& registry = game.world->registry;
    Entity    found    = kNullEntity;
    // The search ends at the first cache within reach, which need not be the nearest. The entity
    // is noted here and destroyed after the walk, so the view does not change while it is being
    // read.
    registry.view<Transform, SupplyPile>().findIf([&](const Entity e, const Transform& t, const SupplyPile&) {
        if (distance2d({t.x, t.z}, point) >= kCacheReach) return false;
        found = e;
        return true;
    });
    // A click that hits nothing returns before pushUndo and leaves no empty step.
    if (found == kNullEntity) return;
    game.pushUndo();
    registry.destroy(found);
}

//-----------------------------------------------------------------------------
// [SECTION] Buildings
//-----------------------------------------------------------------------------

constexpr float kBuildingLevelMargin = 4.0f;
const glm::vec2 kBuildingBorder(1.0f, 1.0f);  // levelled beyond the footprint on each axis

// Samples every 2 m from 1 - half to below half on each axis: true when one
// falls on an occupied cell of the grid.
bool footprintOccupied(const NavGrid& grid, const glm::vec2 centre, const glm::vec2 half) {
    // The samples lie 2 m apart, starting 1 m inside the low edge: a half extent of 4 gives -3,
    // -1, 1 and 3. The edge itself is not sampled, so a building may stand flush against its
    // neighbour.
    for (float dz = 1.0f - half.y; dz < half.y; dz += 2.0f) {
        for (float dx = 1.0f - half.x; dx < half.x; dx += 2.0f) {
            const glm::vec2 sample = centre + glm::vec2(dx, dz);
            const int32_t   col    = static_cast<int32_t>(std::floor(sample.x / grid.cellSize));
            const int32_t   row    = static_cast<int32_t>(std::floor(sample.y / grid.cellSize));
            // Samples off the grid are passed over, so they do not count as occupied.
            if (col < 0 || row < 0 || col >= grid.width || row >= grid.depth) continue;
            // Cells are stored row by row, width cells to a row.
            const size_t cell = static_cast<size_t>(col) + static_cast<size_t>(row) * static_cast<size_t>(grid.width);
            if (cell < grid.occupancy.size() && grid.occupancy[cell] > 0) return true;
        }
    }
    return false;
}

// The level is the mean over the footprint alone, and the border is added only to the area
// levelled. Both ends get the same height, so the ground comes out flat and the axis has no slope
// to direct.
void levelUnderBuilding(Game& game, const glm::vec2 centre, const glm::vec2 half) {
    const float h = meanHeightOverBox(game.world->terrain, centre, half);
    game.levelGroundBox(centre, half + kBuildingBorder, kBuildingLevelMargin, h, h, {1.0f, 0.0f});
}

void placeCivilianBuilding(Game& game, const BuildingDef& def, const glm::vec2 point) {
    MatchWorld&     w       = *game.world;
    const float     heading = game.editor.placeHeading;
    const glm::vec2 snapped = w.snapStructurePosition(def, point, 0.0f);
    // Tested at the snapped position, the one the building will take; the clicked point may lie
    // over other cells.
    if (!w.navGrid.isFootprintFree(def, snapped, heading)) {
        showEditorToast(game, "Something is already there");
        return;
    }
    game.pushUndo();
    // Levelled before the building is placed, so that it stands on the finished ground.
    levelUnderBuilding(game, snapped, footprintHalfExtents(def, heading));
    game.editor.pick = {PickKind::Structure, 0, w.placeCivilianBuilding(def, snapped, heading)};
    rebuildAround(game, point);
}

// Goes through a map line, so a structure placed by hand carries the same data as one listed in a
// map: owner, tag, heading and power flag.
void placeOwnedStructure(Game& game, const BuildingDef& def, const glm::vec2 point) {
    EditorState&  st    = game.editor;
    MatchWorld&   w     = *game.world;
    const int32_t owner = st.chosenOwner;
    if (!ownerOnMap(game, owner)) return;
    const MapUnit line{.player  = owner,
                       .id      = def.id,
                       .isUnit  = false,
                       .x       = point.x,
                       .z       = point.y,
                       .heading = st.placeHeading,
                       .tag     = st.placeTag,
                       .nopower = st.needsNoPower};
    // The occupancy test and the levelling use the snapped position, while the map line keeps the
    // clicked point.
    const glm::vec2 snapped = w.snapStructurePosition(def, point, 0.0f);
    // The size is already turned to the heading, so the samples and the levelled box can stay
    // axis-aligned.
    const glm::vec2 half    = footprintSizeAtHeading(def, st.placeHeading) * 0.5f;
    if (footprintOccupied(w.navGrid, snapped, half)) {
        showEditorToast(game, "Something is already there");
        return;
    }
    game.pushUndo();
    // A shore building keeps the bank it was made for.
    if (!def.Shore) levelUnderBuilding(game, snapped, half);
    const Entity e = w.spawnMapObjects(line);
    // Nothing may come of the line; the earlier pick then stays.
    if (e != kNullEntity) st.pick = {PickKind::Structure, 0, e};
    rebuildAround(game, point);
}

void placeBuilding(Game& game, const glm::vec2 point) {
    const ToolLists&                       lists = placingLists(game);
    // A negative owner means nobody's, and selects the civilian list. One chosen index serves both
    // lists, so it is resolved against the size of the list in use.
    const bool                             civil = game.editor.chosenOwner < 0;
    const std::vector<const BuildingDef*>& list  = civil ? lists.civilianBuildings : lists.ownedStructures;
    // An empty list has no entry for any index to name, so it has to be turned away before the
    // lookup.
    if (list.empty()) return;
    const BuildingDef& def = *list[chosenListIndex(game.editor.chosenItem, list.size())];
    if (civil)
        placeCivilianBuilding(game, def, point);
    else
        placeOwnedStructure(game, def, point);
}

// The first civilian or map-placed building whose footprint holds the point goes.
void removeBuilding(Game& game, const glm::vec2 point) {
    MatchWorld& w        = *game.world;
    Registry&   registry = w.registry;
    Entity      found    = kNullEntity;
    registry.view<Transform, Building>().findIf([&](const Entity e, const Transform& t, const Building& b) {
        // The same structures that pickCandidates offers; others are left alone.
        if (b.def == nullptr || !(registry.allOf<Civilian>(e) || registry.allOf<FromMap>(e))) return false;
        const glm::vec2 outside = FootprintBox(*b.def, {t.x, t.z}, t.yaw, 0.0f).outsideDistance(point);
        // A distance above zero on either axis puts the point outside. The half metre that a pick
        // allows round the footprint is not granted here.
        if (outside.x > 0.0f || outside.y > 0.0f) return false;
        found = e;
        return true;
    });
    if (found == kNullEntity) return;
    game.pushUndo();
    const Transform t = registry.get<Transform>(found);
    // Takes the building's stamp off the grid while its definition and position can still be read.
    // Without it the cells would stay occupied and later placings there would be refused.
    w.navGrid.stampFootprint(*registry.get<Building>(found).def, {t.x, t.z}, t.yaw, -1);
    registry.destroy(found);
}

//-----------------------------------------------------------------------------
// [SECTION] Road tiles and props
//-----------------------------------------------------------------------------

constexpr float kRoadTileStep    = 12.0f;
// Half of the tile step, so that neighbouring tiles meet edge to edge.
constexpr float kRoadTileHalf    = 6.0f;
constexpr float kRoadTileMargin  = 6.0f;
constexpr float kSameRoadTile    = 1.0f;   // centres nearer than this are one tile
constexpr float kTileModelSpot   = 0.01f;  // a tile's model stands at its centre
// An end of a tile is not set lower than this, however deep the ground lies there.
constexpr float kLowestRoadEnd   = -0.6f;
constexpr float kPropReach       = 4.0f;   // a Shift+click takes a prop nearer than this
// Offsets across the road, in metres, at which the ground is read at each end of a tile.
const float     kRoadEndAcross[] = {-5.0f, -2.5f, 0.0f, 2.5f, 5.0f};

// Rounds each axis to the nearest multiple of 12 m: (17, 31) becomes (12, 36).
glm::vec2 snappedToRoadTiles(const glm::vec2 point) {
    return {std::round(point.x / kRoadTileStep) * kRoadTileStep, std::round(point.y / kRoadTileStep) * kRoadTileStep};
}

// The first road tile whose centre lies less than a metre from the point, or -1.
int64_t roadTileAt(const MatchWorld& w, const glm::vec2 point) {
    // A clearance holds the tile's centre in its first two values and its half extents in the last
    // two.
    for (size_t i = 0; i < w.decorClearances.size(); ++i)
        if (distance2d({w.decorClearances[i][0], w.decorClearances[i][1]}, point) < kSameRoadTile)
            return static_cast<int64_t>(i);
    return -1;
}

// The props standing at a spot go, last first, the pick following them.
void erasePropsAt(Game& game, const glm::vec2 spot) {
    std::vector<MapObject>& props = game.world->decorProps;
    // Walking backwards, an erase shifts only entries already looked at, so none is skipped and i
    // is still the right index for the pick.
    for (size_t i = props.size(); i-- > 0;) {
        // The tolerance is a centimetre, so props merely standing on the tile are kept.
        if (distance2d({props[i].x, props[i].z}, spot) >= kTileModelSpot) continue;
        props.erase(props.begin() + static_cast<std::ptrdiff_t>(i));
        pickFollowsErase(game.editor, PickKind::Prop, i);
    }
}

// Measures the ground at both ends of the tile, levels a ramp between the two heights and lays the
// model on it at the same pitch. A tile has two records, a prop for its model and a clearance for
// its square, and both must share one centre for removeRoadTile to find them.
void placeRoadTile(Game& game, const glm::vec2 point) {
    const ToolLists& lists = placingLists(game);
    if (lists.roadTiles.empty()) return;
    MatchWorld&     w       = *game.world;
    const glm::vec2 snapped = snappedToRoadTiles(point);
    if (roadTileAt(w, snapped) >= 0) {
        showEditorToast(game, "There's a road tile there (Shift+click removes it)");
        return;
    }
    game.pushUndo();
    // Tiles stand at quarter turns: a heading of 1.0 is 0.64 of a turn step, which rounds to 1 and
    // gives about 1.571.
    const float     q     = std::round(game.editor.placeHeading / kQuarterTurn) * kQuarterTurn;
    const glm::vec2 sc    = sinCosSnapped(q);
    // The direction the tile's heading points to: +z at heading 0, when across is +x.
    const glm::vec2 along(sc.x, sc.y);
    const glm::vec2 across(sc.y, -sc.x);
    float           ends[2] = {0.0f, 0.0f};  // the ends against and along the axis
    // Both heights are read before levelGroundBox runs, since that changes the very ground they
    // come from.
    for (int32_t end = 0; end < 2; ++end) {
        const float s   = end == 0 ? -1.0f : 1.0f;
        float       sum = 0.0f;
        for (const float t : kRoadEndAcross) {
            // From the centre, 6 m against or along the axis to reach the end, then sideways by
            // one of the offsets.
            const glm::vec2 p = snapped + kRoadTileHalf * s * along + t * across;
            sum += w.terrain.heightAt(p.x, p.y);
        }
        // The mean of the five readings evens out a bump or rut at one side of the road.
        ends[end] = std::max(kLowestRoadEnd, sum / static_cast<float>(std::size(kRoadEndAcross)));
    }
    game.levelGroundBox(snapped, {kRoadTileHalf, kRoadTileHalf}, kRoadTileMargin, ends[0], ends[1], along);
    const ModelDef& model = *lists.roadTiles[chosenListIndex(game.editor.chosenItem, lists.roadTiles.size())];
    // The pitch follows the ramp, negative when the ground climbs along the axis. With ends at 1.0
    // and 2.2 the slope is 1.2 / 12 = 0.1 and the pitch about -0.0997.
    w.decorProps.push_back({.id    = model.id,
                            .x     = snapped.x,
                            .z     = snapped.y,
                            .yaw   = q,
                            .pitch = -detAtan((ends[1] - ends[0]) / (2.0f * kRoadTileHalf)),
                            .lift  = 0.0f,
                            .scale = 1.0f});
    // This record makes the square count as taken: roadTileAt searches the clearances, not the
    // props.
    w.decorClearances.push_back({snapped.x, snapped.y, kRoadTileHalf, kRoadTileHalf});
    rebuildAround(game, point);
}

void removeRoadTile(Game& game, const glm::vec2 point) {
    MatchWorld&   w    = *game.world;
    // The click is snapped first, so a click near the middle of a tile's square finds it, and a
    // tile less than a metre off the grid is still matched.
    const int64_t tile = roadTileAt(w, snappedToRoadTiles(point));
    if (tile < 0) return;
    game.pushUndo();
    // The model stands at the tile's own centre, which a map may have put off the grid.
    const std::array<float, 4> square = w.decorClearances[static_cast<size_t>(tile)];
    // The prop and the clearance go together; a clearance left behind would keep blocking the
    // square. The ground keeps the shape the tile gave it.
    erasePropsAt(game, {square[0], square[1]});
    w.decorClearances.erase(w.decorClearances.begin() + tile);
    game.rebuildScenery();
}

void placePrefab(Game& game, const PrefabDef& prefab, const glm::vec2 point) {
    EditorState& st = game.editor;
    MatchWorld&  w  = *game.world;
    // One undo step covers the levelling and all the pieces.
    game.pushUndo();
    const float h = st.placeHeading;
    const float c = detCos(h), s = detSin(h);
    for (const PrefabPiece& piece : prefab.pieces) {
        if (piece.model == nullptr) continue;
        // The offset is turned by the prefab's heading exactly as levelUnderPrefab turns its box,
        // so the flat ground fits the pieces. After a quarter turn, a piece at x = 3, z = 0 stands
        // 3 m towards -z from the click.
        w.decorProps.push_back({.id    = piece.model->id,
                                .x     = point.x + piece.x * c + piece.z * s,
                                .z     = point.y - piece.x * s + piece.z * c,
                                .yaw   = h + piece.yaw,
                                .pitch = 0.0f,
                                .lift  = piece.lift,
                                .scale = 1.0f});
        // Each piece replaces the pick, which thus ends on the last one placed.
        st.pick = {PickKind::Prop, w.decorProps.size() - 1, kNullEntity};
    }
    if (st.levelUnderBuilding) {
        // The levelling returns the box it changed, and the rebuild takes that box instead of the
        // fixed square round a click, because a prefab can be larger.
        const WorldRect box = game.levelUnderPrefab(prefab, point, h);
        game.rebuildAfterEdit(true, &box);
    }
    game.rebuildScenery();
    const std::string& name = prefab.Name.empty() ? prefab.id : prefab.Name;
    showEditorToast(game, name + ": " + std::to_string(prefab.pieces.size()) +
                              " props placed (Ctrl+Z takes them all away)");
}

void placeProp(Game& game, const glm::vec2 point) {
    // Has to come before chosenPrefab, which returns null until the lists are built.
    const ToolLists& lists = placingLists(game);
    // Asked before the single props, since the list goes on with prefabs where the props end and
    // such an index names no prop.
    if (const PrefabDef* prefab = game.chosenPrefab()) {
        placePrefab(game, *prefab, point);
        return;
    }
    if (lists.props.empty()) return;
    game.pushUndo();
    const ModelDef& model = *lists.props[chosenListIndex(game.editor.chosenItem, lists.props.size())];
    std::vector<MapObject>& props = game.world->decorProps;
    props.push_back({.id = model.id, .x = point.x, .z = point.y, .yaw = game.editor.placeHeading});
    game.editor.pick = {PickKind::Prop, props.size() - 1, kNullEntity};
    game.rebuildScenery();
}

// The nearest prop that is no road tile's model goes.
void removeProp(Game& game, const glm::vec2 point) {
    MatchWorld&                   w     = *game.world;
    const std::vector<MapObject>& props = w.decorProps;
    size_t                        found = props.size();
    // Starting from the reach lets one comparison do both jobs: too far is refused and nearer
    // wins.
    float                         best  = kPropReach;
    for (size_t i = 0; i < props.size(); ++i) {
        // A tile's model goes only together with its tile; removed here, it would leave the square
        // taken with nothing to see on it.
        if (w.isRoadTileProp(props[i])) continue;
        const float d = distance2d({props[i].x, props[i].z}, point);
        if (d < best) {
            best  = d;
            found = i;
        }
    }
    // The size of the list stands for nothing found.
    if (found == props.size()) return;
    game.pushUndo();
    w.decorProps.erase(w.decorProps.begin() + static_cast<std::ptrdiff_t>(found));
    pickFollowsErase(game.editor, PickKind::Prop, found);
    game.rebuildScenery();
}

//-----------------------------------------------------------------------------
// [SECTION] Town zones and stations
//-----------------------------------------------------------------------------

constexpr float   kSmallestTownZone = 20.0f;
constexpr float   kTownAtSea        = -2.2f;  // a zone centred this deep lies offshore, as the world build has it
constexpr int32_t kStationIncome    = 100;
constexpr float   kStationReach     = 60.0f;  // a Shift+click takes a station nearer than this
constexpr size_t  kTownNameStride   = 7;      // spreads the names of successive zones over the list

// Steps through the names by the number of towns, offset by the seed. With 3 towns, seed 5 and 20
// names it takes entry (3 x 7 + 5) % 20 = 6. The 64-bit product cannot wrap before the remainder,
// and an empty list, which would divide by zero, gives "Town 4" instead.
std::string newTownName(const MatchWorld& w, const uint32_t seed) {
    const std::vector<std::string>& names = w.rules.game.TownNames;
    const size_t                    towns = w.towns.size();
    if (names.empty()) return "Town " + std::to_string(towns + 1);
    const uint64_t entry = (static_cast<uint64_t>(towns) * kTownNameStride + seed) % names.size();
    return names[static_cast<size_t>(entry)];
}

void placeTownZone(Game& game, const glm::vec2 point) {
    EditorState& st = game.editor;
    MatchWorld&  w  = *game.world;
    game.pushUndo();
    Town town;
    // Named before the zone joins the list, as the number of towns already there decides the name.
    town.name       = newTownName(w, st.doc.seed);
    town.centre     = point;
    // The brush sets the radius, with 20 m as the least.
    town.radius     = std::max(kSmallestTownZone, st.brushRadius);
    town.income     = w.rules.game.VillageIncome;
    town.baseIncome = town.income;
    // Only the ground at the centre decides, whatever the rest of the zone covers.
    town.atSea      = w.terrain.heightAt(point.x, point.y) < kTownAtSea;
    w.towns.push_back(std::move(town));
    st.pick = {PickKind::TownZone, w.towns.size() - 1, kNullEntity};
}

// The first of the map's own zones that holds the point goes.
void removeTownZone(Game& game, const glm::vec2 point) {
    MatchWorld& w = *game.world;
    for (size_t t = 0; t < w.towns.size(); ++t) {
        const Town& town = w.towns[t];
        // Zones made from stations and districts belong to what they were made from and are not
        // taken away by this tool.
        if (town.fromStation || town.fromDistrict) continue;
        if (distance2d(town.centre, point) >= town.radius) continue;
        game.pushUndo();
        // Erasing inside the loop is fine only because the function returns straight after; going
        // on would skip the entry that moved into this place.
        w.eraseTown(t);
        pickFollowsErase(game.editor, PickKind::TownZone, t);
        return;
    }
}

// Stations are edited as a list of map records from which they are all built anew, so adding one
// is a matter of appending and rebuilding.
void placeStation(Game& game, const glm::vec2 point) {
    MatchWorld&             w        = *game.world;
    std::vector<MapStation> stations = game.listStations();
    game.pushUndo();
    stations.push_back({.name     = "Station " + std::to_string(stations.size() + 1),
                        .x        = point.x,
                        .z        = point.y,
                        .income   = kStationIncome,
                        .delivery = -1});
    game.rebuildStations(stations);
    if (w.stations.empty()) return;
    // Set after the rebuild, which clears a station pick. The new record was appended last, so the
    // last station is taken to be the new one.
    game.editor.pick = {PickKind::Station, w.stations.size() - 1, kNullEntity};
    // A station without a line stays on the map; the message only tells why it has no railway.
    if (w.stations.back().line < 0)
        showEditorToast(game, "No railway within reach: a station sits beside a line (draw one with the Railway tool)");
}

void removeStation(Game& game, const glm::vec2 point) {
    std::vector<MapStation> stations = game.listStations();
    size_t                  found    = stations.size();
    // The nearest station within reach goes. Distances are taken to the positions in the list of
    // records, since that is the list the entry is erased from.
    float                   best     = kStationReach;
    for (size_t i = 0; i < stations.size(); ++i) {
        const float d = distance2d({stations[i].x, stations[i].z}, point);
        if (d < best) {
            best  = d;
            found = i;
        }
    }
    if (found == stations.size()) return;
    game.pushUndo();
    stations.erase(stations.begin() + static_cast<std::ptrdiff_t>(found));
    game.rebuildStations(stations);
}

//-----------------------------------------------------------------------------
// [SECTION] Units
//-----------------------------------------------------------------------------

constexpr float kUnitReach = 6.0f;  // a Shift+click takes a unit whose edge is nearer than this

// Without an owner a unit is scenery: its model as a prop, a ship's afloat on the sea.
void placeSceneryUnit(Game& game, const UnitDef& def, const glm::vec2 point) {
    // Without a model there is nothing to show, so the click does nothing.
    if (def.Model == nullptr) return;
    MatchWorld& w = *game.world;
    game.pushUndo();
    const float y    = w.terrain.heightAt(point.x, point.y);
    // The lift is the gap from the sea bed up to the water level, so ground height plus lift comes
    // to kNoWaterLevel and the ship sits on the surface. On land, or for a unit that is not naval,
    // it is 0.
    const float lift = def.Naval && y < kNoWaterLevel ? kNoWaterLevel - y : 0.0f;
    w.decorProps.push_back(
        {.id = def.Model->id, .x = point.x, .z = point.y, .yaw = game.editor.placeHeading, .lift = lift});
    game.editor.pick = {PickKind::Prop, w.decorProps.size() - 1, kNullEntity};
    game.rebuildScenery();
}

// Unlike scenery, an owned unit has to be able to stand on the cell for its way of moving, unless
// it flies or the user has chosen to ignore the water depth.
void placeOwnedUnit(Game& game, const UnitDef& def, const glm::vec2 point) {
    EditorState& st = game.editor;
    MatchWorld&  w  = *game.world;
    if (!ownerOnMap(game, st.chosenOwner)) return;
    const NavCell   cell = w.navGrid.cellOf(point);
    const MoveClass own  = def.moveClass();
    if (!def.Air) {
        // With the depth ignored, a deep-water ship is judged as an ordinary one, so shallow water
        // is open to it.
        const MoveClass tested = own == MoveDeepShip && st.ignoreWaterDepth ? MoveShip : own;
        if (w.navGrid.isBlocked(cell, tested)) {
            // The last allowance: a naval unit may still lie on a blocked cell if the ground there
            // is below the water level, which keeps ships off dry land even with the option on.
            const bool afloat = st.ignoreWaterDepth && def.Naval && w.terrain.heightAt(point.x, point.y) < kNoWaterLevel;
            if (!afloat) {
                if (own == MoveDeepShip)
                    showEditorToast(game, "A big ship needs deep, open water (or tick Ignore water depth)");
                else if (own == MoveShip)
                    showEditorToast(game, "A boat needs water");
                else
                    showEditorToast(game, "It can't stand there");
                return;
            }
        }
    }
    game.pushUndo();
    // A ship let onto water its own class cannot move on stays where it was put.
    const bool moored = st.ignoreWaterDepth && def.Naval && w.navGrid.isBlocked(cell, own);
    // Tested with the unit's own class, not the eased one. A deep-water ship put in the shallows
    // passes as an ordinary ship above, is blocked here, and so is placed immobile.
    const MapUnit line{.player   = st.chosenOwner,
                       .id       = def.id,
                       .isUnit   = true,
                       .x        = point.x,
                       .z        = point.y,
                       .heading  = st.placeHeading,
                       .tag      = st.placeTag,
                       .immobile = st.placeImmobile || moored};
    const Entity e = w.spawnMapObjects(line);
    if (e != kNullEntity) st.pick = {PickKind::Unit, 0, e};
}

// Owner and list work as for buildings, except that both cases draw on the same list of units:
// without an owner the unit becomes a prop, with one a real unit.
void placeUnit(Game& game, const glm::vec2 point) {
    const ToolLists& lists = placingLists(game);
    if (lists.units.empty()) return;
    const UnitDef& def = *lists.units[chosenListIndex(game.editor.chosenItem, lists.units.size())];
    if (game.editor.chosenOwner < 0)
        placeSceneryUnit(game, def, point);
    else
        placeOwnedUnit(game, def, point);
}

// The map-placed unit whose edge lies nearest the point goes.
void removeUnit(Game& game, const glm::vec2 point) {
    Registry& registry = game.world->registry;
    Entity    found    = kNullEntity;
    float     best     = kUnitReach;
    registry.view<Transform, Unit, FromMap>().each(
        [&](const Entity e, const Transform& t, const Unit& unit, const FromMap&) {
            if (unit.def == nullptr) return;
            // Distance to the unit's edge, negative inside it. A unit of radius 3 is within reach
            // up to 9 m from its centre, and a click on a large unit prefers it to a small one
            // standing close by.
            const float edge = distance2d({t.x, t.z}, point) - unit.def->Radius;
            if (edge < best) {
                best  = edge;
                found = e;
            }
        });
    if (found == kNullEntity) return;
    game.pushUndo();
    // Destroyed only after the walk over the view has ended.
    registry.destroy(found);
}

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Dispatch and ambience
//-----------------------------------------------------------------------------

void Game::placeWithTool(const glm::vec2 point, const bool remove) {
    // One click of the current tool. Undo steps, refusals and rebuilds are left to the tool
    // functions, because only they know whether the click changes the map.
    if (world == nullptr) return;
    switch (editor.tool) {
        case EditorTool::Crop: sowCropAt(point, remove); return;
        case EditorTool::TownBuilding: editTownBuilding(point, remove); return;
        case EditorTool::Start: remove ? removeStart(*this) : placeStart(*this, point); return;
        case EditorTool::SupplyCache: remove ? removeCache(*this, point) : placeCache(*this, point); return;
        case EditorTool::Building: remove ? removeBuilding(*this, point) : placeBuilding(*this, point); return;
        case EditorTool::RoadTile: remove ? removeRoadTile(*this, point) : placeRoadTile(*this, point); return;
        case EditorTool::Prop: remove ? removeProp(*this, point) : placeProp(*this, point); return;
        case EditorTool::TownZone: remove ? removeTownZone(*this, point) : placeTownZone(*this, point); return;
        case EditorTool::Unit: remove ? removeUnit(*this, point) : placeUnit(*this, point); return;
        case EditorTool::Station: remove ? removeStation(*this, point) : placeStation(*this, point); return;
        // Tools that do not work by single points fall through to here and ignore the click.
        default: return;
    }
}

void Game::editAmbienceArea(const glm::vec2 point, const bool remove) {
    if (world == nullptr) return;
    std::vector<MapAmbience>& areas = world->ambience;
    if (remove) {
        size_t found = areas.size();
        // Starts at infinity because each area's own radius is the limit; among overlapping areas
        // the one with the nearest centre goes.
        float  best  = std::numeric_limits<float>::infinity();
        for (size_t i = 0; i < areas.size(); ++i) {
            const float d = distance2d({areas[i].x, areas[i].z}, point);
            if (d < areas[i].radius && d < best) {
                best  = d;
                found = i;
            }
        }
        if (found == areas.size()) {
            showEditorToast(*this, "No ambience area there");
            return;
        }
        pushUndo();
        areas.erase(areas.begin() + static_cast<std::ptrdiff_t>(found));
        showEditorToast(*this, "Ambience area taken away");
        return;
    }
    // Checked before the undo step, so that no area is stored with a sound the rules don't have.
    if (world->rules.findSound(editor.ambienceSound) == nullptr) {
        showEditorToast(*this, "Pick a sound first");
        return;
    }
    pushUndo();
    // The radius is at least 1 m. An area of radius 0 could not be taken away again, since removal
    // asks for a distance below the radius.
    areas.push_back({.sound = editor.ambienceSound, .x = point.x, .z = point.y,
                     .radius = std::max(1.0f, editor.ambienceRadius)});
    showEditorToast(*this, editor.ambienceSound + " heard here (Ctrl+Z takes it away)");
}

//-----------------------------------------------------------------------------
// [SECTION] Ground under starts and prefabs
//-----------------------------------------------------------------------------

void Game::levelStartBase(const glm::vec2 point) {
    // Changes heights only; the undo step before it and the rebuild after it are the caller's
    // part, as in placeStart.
    if (world == nullptr) return;
    Terrain&    terrain = world->terrain;
    // The longer side decides: 200 cells of 2 m make 400 m, which already gets the big base.
    const float side    = static_cast<float>(std::max(terrain.width, terrain.depth)) * terrain.cellSize;
    const float radius  = side >= kBigMapSide ? kStartBaseBig : kStartBaseSmall;
    // A square of this half extent just fits inside the flat circle, as 0.7 times the square root
    // of 2 is 0.99. For a radius of 56 it is 39.2, with corners about 55.4 m out.
    const float sampled = kStartSampleShare * radius;
    // Read before the blend writes any height, so the level is the mean of the untouched ground.
    const float level   = meanHeightOverBox(terrain, point, {sampled, sampled});
    const float reach   = radius + kStartBaseBlend;
    const WorldRect box{.minX = point.x - reach, .minZ = point.y - reach, .maxX = point.x + reach,
                        .maxZ = point.y + reach};
    // Distance from the start less the radius: negative inside the flat disc, 0 at its rim and 22
    // where the old ground takes over fully.
    blendToLevel(terrain, box, level, kStartBaseBlend,
                 [&](const glm::vec2 vertex) { return distance2d(vertex, point) - radius; });
}

// Levels a turned rectangle round the pieces to its mean height and returns the box of ground that
// may have changed, for the caller's rebuild. With no pieces it returns a box of no size at the
// point.
WorldRect Game::levelUnderPrefab(const PrefabDef& prefab, const glm::vec2 point, const float heading) {
    if (world == nullptr || prefab.pieces.empty()) return {point.x, point.y, point.x, point.y};
    Terrain& terrain = world->terrain;
    // The pieces' box in the prefab's own frame, with a border of flat ground.
    glm::vec2 low(std::numeric_limits<float>::infinity()), high(-std::numeric_limits<float>::infinity());
    // Only the positions of the pieces count, not the size of their models; the border added below
    // makes room for these. It also gives a prefab of one piece a box of 28 x 28 m.
    for (const PrefabPiece& piece : prefab.pieces) {
        low  = glm::min(low, glm::vec2(piece.x, piece.z));
        high = glm::max(high, glm::vec2(piece.x, piece.z));
    }
    low -= glm::vec2(kPrefabBorder);
    high += glm::vec2(kPrefabBorder);

    const float c = detCos(heading), s = detSin(heading);
    // Carries a point of the prefab's frame into the world, with the same turn that placePrefab
    // gives its pieces.
    const auto  toWorld = [&](const float u, const float v) {
        return glm::vec2(point.x + u * c + v * s, point.y - u * s + v * c);
    };
    // Whole steps that fit, so the loops take one sample more than this on each axis. A side of 28
    // m has 7 steps and 8 samples.
    const int32_t acrossU = static_cast<int32_t>(std::floor((high.x - low.x) / kPrefabSampleStep));
    const int32_t acrossV = static_cast<int32_t>(std::floor((high.y - low.y) / kPrefabSampleStep));
    double        sum     = 0.0;
    int32_t       count   = 0;
    for (int32_t j = 0; j <= acrossV; ++j) {
        for (int32_t i = 0; i <= acrossU; ++i) {
            const glm::vec2 p = toWorld(low.x + static_cast<float>(i) * kPrefabSampleStep,
                                        low.y + static_cast<float>(j) * kPrefabSampleStep);
            sum += terrain.heightAt(p.x, p.y);
            ++count;
        }
    }
    // A prefab on the sea bed is raised to the lowest floor instead of being levelled under water.
    const float level = std::max(kLowestFloor, static_cast<float>(sum / std::max(1, count)));

    WorldRect box;
    // The box must be axis-aligned for the grid, so it is drawn round the four turned corners,
    // each widened by the blend. On a turned prefab it also covers ground outside the blend, which
    // blendToLevel leaves alone.
    for (const glm::vec2 corner : {toWorld(low.x, low.y), toWorld(high.x, low.y), toWorld(low.x, high.y),
                                   toWorld(high.x, high.y)})
        box.add({corner.x - kPrefabBlend, corner.y - kPrefabBlend, corner.x + kPrefabBlend, corner.y + kPrefabBlend});
    blendToLevel(terrain, box, level, kPrefabBlend, [&](const glm::vec2 vertex) {
        // Into the prefab's frame, where the box is axis-aligned.
        const float dx = vertex.x - point.x, dz = vertex.y - point.y;
        // The inverse of toWorld, so that the distance can be taken to straight sides.
        const float u = dx * c - dz * s, v = dx * s + dz * c;
        // How far the point lies outside along this axis, 0 between the two sides. Being 3 m out
        // on one axis and 4 m on the other makes a distance of 5, which rounds the blend off at
        // the corners.
        const float ou = std::max({0.0f, low.x - u, u - high.x});
        const float ov = std::max({0.0f, low.y - v, v - high.y});
        return std::sqrt(ou * ou + ov * ov);
    });
    return box;
}

//-----------------------------------------------------------------------------
// [SECTION] Prefabs, stations and start looks
//-----------------------------------------------------------------------------

// The Prop list shows the single props, then the game data's prefabs.
const PrefabDef* Game::chosenPrefab() const {
    // The index means a prefab only under the Prop tool and once the lists exist, because the
    // number of single props is what separates the two parts.
    if (world == nullptr || editor.tool != EditorTool::Prop || !editor.listsBuilt) return nullptr;
    const size_t singles = editor.toolLists.props.size();
    if (editor.chosenItem < singles) return nullptr;
    // Prefabs that a data reload dropped stay in the table but are no longer listed.
    const DefTable<PrefabDef>& prefabs = world->rules.prefabs;
    // The position among the listed prefabs: with 40 single props, item 42 leaves 2 and names the
    // third loaded prefab.
    size_t                     left    = editor.chosenItem - singles;
    for (const PrefabDef& prefab : prefabs) {
        // Passed over without counting, or the index would drift from what the list shows.
        if (!prefabs.loaded(prefab)) continue;
        if (left == 0) return &prefab;
        --left;
    }
    // An index past the last listed prefab names none.
    return nullptr;
}

std::vector<MapStation> Game::listStations() const {
    if (world == nullptr) return {};
    // Hands out a list of its own, which callers change and give back to rebuildStations.
    return captureStations(*world);
}

// Replaces all stations with the given list. The undo step belongs to the caller and must come
// first.
void Game::rebuildStations(const std::vector<MapStation>& stations) {
    if (world == nullptr) return;
    // The rebuild makes the stations and their zones anew, so an index into either list could name
    // a different entry afterwards.
    if (editor.pick.kind == PickKind::TownZone || editor.pick.kind == PickKind::Station) editor.pick = Pick{};
    // The railway build takes the zones of the stations it made before away first.
    MapDef scratch;
    // A map holding nothing but the stations, used only to pass the list to the railway build.
    scratch.stations = stations;
    world->buildRailways(&scratch);
    // The station buildings are drawn with the scenery.
    rebuildScenery();
    editor.changed = true;
}

void Game::applyStartLooks() {
    if (world == nullptr) return;
    const std::vector<FactionDef*>& factions = world->rules.factionOrder;
    // Without factions there is nothing to assign, and the remainder below would divide by zero.
    if (factions.empty()) return;
    const int32_t count = static_cast<int32_t>(factions.size());
    // Every seat gets its faction, including those without a start yet, so a start added later
    // already has its look.
    for (int32_t seat = 0; seat < kSeatCount; ++seat) {
        // In C++ the remainder of a negative number is negative, hence the second step. With 5
        // factions, look -1 gives 4 and look 7 gives 2, so stepping past either end of the list
        // wraps round.
        const int32_t look = ((editor.startLooks[static_cast<size_t>(seat)] % count) + count) % count;
        world->seats[static_cast<size_t>(seat)].faction = factions[static_cast<size_t>(look)];
    }
}

}  // namespace bkn
