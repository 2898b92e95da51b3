// Undo and redo: whole-map snapshots, and their restore into the live world by
// patching what differs where that is possible, else by laying the map out again.
//
// [SECTION] Depth limit
// [SECTION] Comparisons
// [SECTION] Snapshots and the history
// [SECTION] Ground patch
// [SECTION] Towns and town buildings
// [SECTION] Restore

#include "editor/tools/undo_history.h"

#include "data/rules.h"
#include "editor/tools/status_line_local.h"
#include "game/game.h"
#include "sim/town_records.h"
#include "terrain/fence_mask.h"
#include "town/town_list.h"
#include "world/map_capture.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace bkn {

// ---------------------------------------------------------------------------
// [SECTION] Depth limit
// ---------------------------------------------------------------------------

namespace {

// 1200 MiB: what the ground data of all snapshots together may take.
constexpr uint64_t kUndoGroundBytes = 1258291200u;
// This floor wins over the ground budget: a map so large that fewer would fit still keeps four
// snapshots.
constexpr uint64_t kUndoMinDepth = 4;
// Reached once the budget holds 31 snapshots, since one place is subtracted; that is at roughly
// ten million ground elements or fewer.
constexpr uint64_t kUndoMaxDepth = 30;

}  // namespace

// Divides the budget by one snapshot's ground bytes. With 20 million elements a snapshot takes
// 80,000,001 by this sum, 15 fit, and the limit is 14. The added 1 keeps an empty map from
// dividing by zero; it then gets the full 30.
uint64_t undoDepthLimit(uint64_t groundElements) {
    // One place is left for the oldest snapshot a push keeps aside until the next one.
    const uint64_t fit = kUndoGroundBytes / (4u * groundElements + 1u);
    // The values are unsigned, so subtracting from a fit of 0 would wrap to a huge number and
    // clamp to 30 where the floor of 4 is due.
    return std::clamp(fit > 0 ? fit - 1u : 0u, kUndoMinDepth, kUndoMaxDepth);
}

// A missing paint layer has size 0 and adds nothing, so an unpainted map counts one element per
// vertex and a fully painted one four. The unpainted map can therefore keep more snapshots.
uint64_t groundElementsOf(const MapDef& map) {
    return map.heights.size() + map.paint1.size() + map.paint2.size() + map.paint3.size();
}

// ---------------------------------------------------------------------------
// [SECTION] Comparisons
// ---------------------------------------------------------------------------

namespace {

// The four-iterator form of std::equal answers false for lists of different length and does not
// read past the shorter one; the comparisons below rely on the same. Coordinates are compared
// exactly, and order counts: the same points listed backwards are a difference.
bool pointsEqual(const std::vector<MapPoint>& a, const std::vector<MapPoint>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const MapPoint& p, const MapPoint& q) { return p.x == q.x && p.z == q.z; });
}

// The authored values are compared beside the ones in use, so two spans that agree in their
// present shape but not in what was authored still count as different.
bool spansEqual(const std::vector<SpanProfile>& a, const std::vector<SpanProfile>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const SpanProfile& p, const SpanProfile& q) {
        return p.from == q.from && p.to == q.to && p.deckFrom == q.deckFrom && p.deckTo == q.deckTo &&
               p.level == q.level && p.boatRaise == q.boatRaise && p.boatRaiseLength == q.boatRaiseLength &&
               p.extended == q.extended && p.authoredFrom == q.authoredFrom && p.authoredTo == q.authoredTo &&
               p.authoredDeckFrom == q.authoredDeckFrom && p.authoredDeckTo == q.authoredDeckTo && p.down == q.down;
    });
}

bool startsEqual(const MapDef& a, const MapDef& b) { return pointsEqual(a.starts, b.starts); }

bool cachesEqual(const std::vector<MapCache>& a, const std::vector<MapCache>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const MapCache& p, const MapCache& q) {
        return p.x == q.x && p.z == q.z && p.amount == q.amount;
    });
}

bool riversEqual(const std::vector<RiverDef>& a, const std::vector<RiverDef>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const RiverDef& p, const RiverDef& q) {
        return p.width == q.width &&
               std::equal(p.points.begin(), p.points.end(), q.points.begin(), q.points.end(),
                          [](const RiverPoint& s, const RiverPoint& t) {
                              return s.x == t.x && s.level == t.level && s.z == t.z;
                          });
    });
}

bool lakesEqual(const std::vector<MapLake>& a, const std::vector<MapLake>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const MapLake& p, const MapLake& q) {
        return p.x == q.x && p.z == q.z && p.level == q.level;
    });
}

bool ambienceEqual(const std::vector<MapAmbience>& a, const std::vector<MapAmbience>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const MapAmbience& p, const MapAmbience& q) {
        return p.sound == q.sound && p.x == q.x && p.z == q.z && p.radius == q.radius;
    });
}

bool powerLinesEqual(const std::vector<MapPowerLine>& a, const std::vector<MapPowerLine>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const MapPowerLine& p, const MapPowerLine& q) {
        return p.kind == q.kind && pointsEqual(p.points, q.points);
    });
}

// Looks at the light kind alone, the one field roadPathsEqual leaves out. That split lets
// restoreSnapshot patch a change of lights in place, while any other change to a road path makes
// it refuse.
bool streetLightsEqual(const std::vector<RoadPath>& a, const std::vector<RoadPath>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const RoadPath& p, const RoadPath& q) { return p.lights == q.lights; });
}

bool farmsEqual(const std::vector<MapFarm>& a, const std::vector<MapFarm>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const MapFarm& p, const MapFarm& q) {
        return p.edge == q.edge && pointsEqual(p.outline, q.outline);
    });
}

// The std::equal on cut gets no end for the second array; that is sound because both are the same
// member of the same type and so equally long. The outline in shape may differ in length and goes
// through pointsEqual.
bool fieldsEqual(const std::vector<MapField>& a, const std::vector<MapField>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const MapField& p, const MapField& q) {
        return p.crop == q.crop && p.x == q.x && p.z == q.z && p.halfLength == q.halfLength &&
               p.halfWidth == q.halfWidth && p.angle == q.angle && p.variation == q.variation &&
               p.trackOneSide == q.trackOneSide && p.trackOtherSide == q.trackOtherSide &&
               std::equal(std::begin(p.cut), std::end(p.cut), std::begin(q.cut)) && pointsEqual(p.shape, q.shape);
    });
}

bool lotsEqual(const std::vector<MapLot>& a, const std::vector<MapLot>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const MapLot& p, const MapLot& q) { return p.equals(q); });
}

bool areasEqual(const std::vector<MapArea>& a, const std::vector<MapArea>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const MapArea& p, const MapArea& q) { return p.equals(q); });
}

bool boundariesEqual(const std::vector<MapBoundary>& a, const std::vector<MapBoundary>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const MapBoundary& p, const MapBoundary& q) {
        return p.kind == q.kind && p.height == q.height && pointsEqual(p.points, q.points) && p.skip == q.skip;
    });
}

bool citiesEqual(const std::vector<MapCity>& a, const std::vector<MapCity>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const MapCity& p, const MapCity& q) {
        return p.plot == q.plot && p.x == q.x && p.z == q.z && p.frontage == q.frontage && p.depth == q.depth &&
               p.heading == q.heading && p.eaves == q.eaves && p.roof == q.roof && p.color == q.color &&
               p.roofColor == q.roofColor && p.style == q.style;
    });
}

}  // namespace

bool placedObjectsEqual(const std::vector<MapObject>& a, const std::vector<MapObject>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const MapObject& p, const MapObject& q) {
        return p.id == q.id && p.x == q.x && p.z == q.z && p.yaw == q.yaw && p.pitch == q.pitch &&
               p.lift == q.lift && p.scale == q.scale && p.tag == q.tag;
    });
}

bool roadPathsEqual(const std::vector<RoadPath>& a, const std::vector<RoadPath>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const RoadPath& p, const RoadPath& q) {
        return p.kind == q.kind && p.material == q.material && pointsEqual(p.points, q.points) &&
               spansEqual(p.spans, q.spans) && p.lanes == q.lanes && p.fixed == q.fixed;
    });
}

// The list mixes units with other entries, so each side is filtered to pointers first and then
// compared in order. How the two sorts are interleaved does not matter: unit A, building B, unit C
// equals A, C, B for either value of the flag.
bool placedUnitsEqual(const std::vector<MapUnit>& a, const std::vector<MapUnit>& b, bool units) {
    std::vector<const MapUnit*> left, right;
    for (const MapUnit& u : a)
        if (u.isUnit == units) left.push_back(&u);
    for (const MapUnit& u : b)
        if (u.isUnit == units) right.push_back(&u);
    return std::equal(left.begin(), left.end(), right.begin(), right.end(), [](const MapUnit* p, const MapUnit* q) {
        return p->player == q->player && p->id == q->id && p->x == q->x && p->z == q->z &&
               p->heading == q->heading && p->tag == q->tag && p->immobile == q->immobile && p->hp == q->hp;
    });
}

// ---------------------------------------------------------------------------
// [SECTION] Snapshots and the history
// ---------------------------------------------------------------------------

MapDef Game::captureEditorDoc() const {
    // Works on a copy of the document, so this const method leaves editor.doc as it was. The copy
    // carries the live seat count and no starts when captureMapDef combines it with the world.
    MapDef document  = editor.doc;
    document.players = world->seatsInPlay();
    document.starts.clear();
    MapDef map;
    captureMapDef(map, *world, document);
    return map;
}

// Starts from the same capture as an undo snapshot, then passes it through keepUneditedParts
// together with the map as opened and the capture taken of it. Undo snapshots skip that step and
// hold the plain capture.
MapDef Game::savedEditorDoc() const {
    MapDef map = captureEditorDoc();
    keepUneditedParts(map, editor.openedCapture, editor.opened);
    return map;
}

// Call this before changing the world: the snapshot is of the world as it stands now, and that is
// what an undo returns to. What the push displaces, both the oldest snapshots and the redo list,
// is parked so that dropNewestUndo can reverse it.
void Game::pushUndo() {
    ++editor.editCount;
    // What the previous push let go of is gone for good now.
    editor.undoDroppedByPush.clear();
    editor.redoClearedByPush.clear();
    // The snapshot goes in before the limit is worked out, because the limit is taken from the
    // size of this newest map, not from the sizes of the older ones.
    editor.undoList.push_back(captureEditorDoc());
    const uint64_t limit = undoDepthLimit(groundElementsOf(editor.undoList.back()));
    // Usually one snapshot is over: with a limit of 14 and 15 in the list, the cut lies one past
    // the beginning. More can go at once after redo steps have lengthened the list, or when a
    // larger map lowers the limit.
    if (editor.undoList.size() > limit) {
        const auto cut = editor.undoList.begin() + static_cast<std::ptrdiff_t>(editor.undoList.size() - limit);
        // Moving hands over the maps' buffers without copying their ground data. The emptied
        // entries left at the front are then erased.
        editor.undoDroppedByPush.assign(std::make_move_iterator(editor.undoList.begin()), std::make_move_iterator(cut));
        editor.undoList.erase(editor.undoList.begin(), cut);
        // Counts the snapshots that have left the front of the list; dropNewestUndo subtracts the
        // same number when it puts them back.
        editor.droppedUndoCount += editor.undoDroppedByPush.size();
    }
    // A new edit makes the redo steps obsolete, but they are swapped aside instead of destroyed,
    // in case this push is taken back.
    editor.redoClearedByPush.swap(editor.redoList);
    editor.redoList.clear();
    editor.pushMayBeGivenBack = true;
    editor.changed = true;
}

// Takes back the newest snapshot without touching the world. The first call after a push restores
// both lists to what they were; a second call in a row just removes one more snapshot. editCount
// and changed keep the values the push gave them.
void Game::dropNewestUndo() {
    if (editor.undoList.empty()) return;
    editor.undoList.pop_back();
    // After an undo, a redo or an earlier give-back nothing is parked any more, and moving the
    // empty parked list over redoList would wipe the real redo steps.
    if (!editor.pushMayBeGivenBack) return;
    // The exact inverse of the push: its dropped oldest snapshots and the redo list come back.
    editor.droppedUndoCount -= editor.undoDroppedByPush.size();
    // The parked snapshots are the oldest ones, so they go back in at the front; the list stays
    // ordered from oldest to newest.
    editor.undoList.insert(editor.undoList.begin(), std::make_move_iterator(editor.undoDroppedByPush.begin()),
                           std::make_move_iterator(editor.undoDroppedByPush.end()));
    editor.undoDroppedByPush.clear();
    editor.redoList = std::move(editor.redoClearedByPush);
    editor.redoClearedByPush.clear();
    editor.pushMayBeGivenBack = false;
}

// One body serves both directions: a snapshot leaves the end of one list, and the present state
// joins the end of the other. The restore is first tried as a patch, and the whole map is loaded
// when restoreSnapshot refuses.
void Game::undoOrRedo(bool redo) {
    std::vector<MapDef>& from = redo ? editor.redoList : editor.undoList;
    std::vector<MapDef>& to   = redo ? editor.undoList : editor.redoList;
    if (from.empty()) {
        showEditorToast(*this, redo ? "Nothing to redo" : "Nothing to undo");
        return;
    }
    // A step back or forward ends what the last push could give back.
    editor.undoDroppedByPush.clear();
    // These parked redo steps belong to the state before the last push, so putting them back after
    // a step through the history would mix two different lines of edits.
    editor.redoClearedByPush.clear();
    editor.pushMayBeGivenBack = false;
    // The other list grows past the depth limit here; the next push trims it.
    to.push_back(captureEditorDoc());
    // The picks may name entities that the restore destroys and creates anew, so they are let go
    // before the world changes.
    editor.groupPicked.clear();
    editor.picks.clear();
    // Moved out before pop_back destroys the entry. The local copy must outlive both the patch and
    // the full load, which read from it.
    const MapDef target = std::move(from.back());
    from.pop_back();
    // The document's own teams and the unit lines of unseated seats go back with the map.
    editor.doc.teams = target.teams;
    // This comes after the capture for the other list on purpose: captureEditorDoc starts from
    // editor.doc, so changing the document earlier would feed the target's data into the snapshot
    // of the present state.
    editor.doc.units = target.units;
    editor.changed = true;
    ++editor.editCount;  // a step back or forward is a change of its own, for the autosave too
    // to.back() is the capture just made of the live world, which is what the patch needs as its
    // starting point. A false answer comes before anything has been altered, so the full load
    // below starts from an untouched world.
    if (restoreSnapshot(to.back(), target)) return;

    // The focus and both distances are kept over the reload, so that a step through the history
    // leaves the view where the user had it.
    const glm::vec2 focus          = camera.focus;
    const float     distance       = camera.distance;
    const float     distanceTarget = camera.distanceTarget;
    loadEditorDoc(target);
    camera.focus          = focus;
    camera.distance       = distance;
    camera.distanceTarget = distanceTarget;
}

// ---------------------------------------------------------------------------
// [SECTION] Ground patch
// ---------------------------------------------------------------------------

namespace {

// The land use code is byte 3 of the second paint layer.
constexpr uint32_t kLandUseMask = 0xFF000000u;

// A paint layer of a snapshot: empty, or one word per vertex.
bool paintLayerFits(const std::vector<uint32_t>& layer, size_t vertices) {
    return layer.empty() || layer.size() == vertices;
}

// A layer that one side lacks reads as all zeros.
uint32_t paintWord(const std::vector<uint32_t>& layer, size_t i) { return i < layer.size() ? layer[i] : 0u; }

// The outcome of patchGround, which decides what restoreSnapshot rebuilds. The corners are
// inclusive vertex coordinates and mean something only when changed is true.
struct GroundPatch {
    bool        changed = false;      // some vertex took the target's height or paint
    // Kept apart from changed because it has another consequence: land use makes the town
    // buildings be laid again, while heights and the other paint call for a ground rebuild. A
    // difference in land use alone leaves changed false.
    bool        landUseChanged = false;
    // The corners start inside out, first far beyond any map and last before it, so the first
    // differing vertex sets both through min and max.
    VertexCoord first{1 << 30, 1 << 30};
    VertexCoord last{-1, -1};
};

// Vertices whose height or paint (land use aside) differ take the target's; the land
// use channel, when it differs anywhere, is copied whole.
GroundPatch patchGround(Terrain& terrain, const MapDef& current, const MapDef& target) {
    // Finds differences by comparing the two snapshots, not the terrain, and writes the target's
    // values into the terrain. Both height lists must have one entry per terrain vertex, and each
    // paint layer must be empty or just as long; restoreSnapshot checks this first.
    GroundPatch patch;
    const std::vector<uint32_t>* currentLayers[3] = {&current.paint1, &current.paint2, &current.paint3};
    const std::vector<uint32_t>* targetLayers[3]  = {&target.paint1, &target.paint2, &target.paint3};
    const size_t columns = static_cast<size_t>(terrain.width) + 1;
    const size_t count   = target.heights.size();
    // A target with paint needs layers to write into, so they are made when the terrain has none.
    // A target without paint needs no new layers; where the terrain has some, its words are
    // overwritten with zeros.
    const bool   targetPaints = !target.paint1.empty() || !target.paint2.empty() || !target.paint3.empty();
    if (targetPaints && terrain.paintLayer(0).size() != static_cast<size_t>(terrain.vertexCount()))
        terrain.ensurePaintLayers();
    // Asked after the layers may have been made, so that it tells whether the writes below have a
    // full layer to index.
    const bool terrainPaints = terrain.paintLayer(0).size() == static_cast<size_t>(terrain.vertexCount());

    for (size_t i = 0; i < count; ++i) {
        bool differs = current.heights[i] != target.heights[i];
        for (size_t k = 0; k < 3 && !differs; ++k) {
            // In the second layer the land use byte is masked out of the comparison, so a vertex
            // that differs in nothing else does not enter the box of changed ground.
            const uint32_t mask = k == 1 ? ~kLandUseMask : 0xFFFFFFFFu;
            // The exclusive or leaves the bits that differ. Words 0x03000010 and 0x05000010 give
            // 0x06000000, which the mask reduces to 0: no ground change, though the land use test
            // below does see it.
            differs = ((paintWord(*currentLayers[k], i) ^ paintWord(*targetLayers[k], i)) & mask) != 0u;
        }
        // Tested before the skip below, because a vertex can differ in land use and in nothing
        // else.
        if ((paintWord(current.paint2, i) ^ paintWord(target.paint2, i)) & kLandUseMask) patch.landUseChanged = true;
        if (!differs) continue;
        terrain.heights[i] = target.heights[i];
        if (terrainPaints) {
            for (size_t k = 0; k < 3; ++k) {
                // The land use byte is held back here: a word 0x03000010 with the target
                // 0x05000020 becomes 0x03000020, and the pass after this loop brings in the 0x05.
                const uint32_t keep = k == 1 ? kLandUseMask : 0u;
                uint32_t&      word = terrain.paintLayer(static_cast<int32_t>(k))[i];
                word = (word & keep) | (paintWord(*targetLayers[k], i) & ~keep);
            }
        }
        // Vertices are stored row by row, one more per row than there are cells. On a map 256
        // cells wide a row has 257 vertices, so index 600 is column 86 of row 2.
        const int32_t col = static_cast<int32_t>(i % columns), row = static_cast<int32_t>(i / columns);
        patch.changed     = true;
        patch.first       = {std::min(patch.first.col, col), std::min(patch.first.row, row)};
        patch.last        = {std::max(patch.last.col, col), std::max(patch.last.row, row)};
    }
    // The first pass leaves land use untouched, even at vertices it rewrites, so this pass has to
    // bring it over for the whole map. The other three bytes of each word are preserved.
    if (patch.landUseChanged && terrainPaints) {
        std::vector<uint32_t>& layer = terrain.paintLayer(1);
        for (size_t i = 0; i < count; ++i)
            layer[i] = (layer[i] & ~kLandUseMask) | (paintWord(target.paint2, i) & kLandUseMask);
    }
    return patch;
}

// ---------------------------------------------------------------------------
// [SECTION] Towns and town buildings
// ---------------------------------------------------------------------------

// The first of the map's own town zones (from firstMapTown on) whose circle holds the point.
int32_t mapTownHolding(const MatchWorld& world, size_t firstMapTown, float x, float z) {
    // Where zones overlap, the one listed first wins. The index returned counts from the start of
    // world.towns, not from firstMapTown.
    for (size_t t = firstMapTown; t < world.towns.size(); ++t) {
        const Town& town = world.towns[t];
        if (town.fromStation || town.fromDistrict) continue;
        // The centre is a flat vector whose y holds the world z. The test below is strict, so a
        // point exactly on the rim lies outside.
        const float dx = x - town.centre.x, dz = z - town.centre.y;
        if (std::sqrt(dx * dx + dz * dz) < town.radius) return static_cast<int32_t>(t);
    }
    return -1;
}

// The district zones stay, the map's zones become the target's, and the town
// buildings keep pointing at the zones they lie in.
void replaceTownZones(MatchWorld& world, const MapDef& target) {
    // Maps each old zone index to its new one, with -1 for zones that go. Old zones map, district,
    // station, district give -1, 0, -1, 1, and the target's zones then begin at index 2.
    std::vector<int32_t> newIndex(world.towns.size(), -1);
    std::vector<Town>    kept;
    for (size_t t = 0; t < world.towns.size(); ++t) {
        // Zones made by stations are dropped here together with the map's own; the district zones
        // alone are carried over, in their old order and with their worth and income intact.
        if (!world.towns[t].fromDistrict) continue;
        newIndex[t] = static_cast<int32_t>(kept.size());
        kept.push_back(std::move(world.towns[t]));
    }
    const size_t firstMapTown = kept.size();
    world.towns = std::move(kept);
    for (const MapTown& line : target.towns) {
        Town town;
        town.name       = line.name;
        town.centre     = {line.x, line.z};
        town.radius     = line.radius;
        town.income     = line.income;
        town.baseIncome = line.income;
        // A zone centred this deep lies offshore, as the world build decides.
        town.atSea      = world.terrain.heightAt(line.x, line.z) < -2.2f;
        world.towns.push_back(std::move(town));
    }
    // Buildings that have no entry yet get -1, which sends them through the lookup by position
    // below.
    world.townOfBuilding.resize(world.townBuildings.size(), -1);
    for (size_t i = 0; i < world.townBuildings.size(); ++i) {
        int32_t& town    = world.townOfBuilding[i];
        // True for a building whose old zone survived, and its index is then translated. The
        // bounds are checked because the index may be -1 or lie past the old list. Every other
        // building is looked up among the new map zones and may end with -1.
        const bool keeps = town >= 0 && static_cast<size_t>(town) < newIndex.size() && newIndex[static_cast<size_t>(town)] >= 0;
        town = keeps ? newIndex[static_cast<size_t>(town)]
                     : mapTownHolding(world, firstMapTown, world.townBuildings[i].x, world.townBuildings[i].z);
        // A surviving zone brought its startWorth along, so adding a kept building would count it
        // twice. A building that has just found a new zone adds its worth to that zone.
        if (!keeps && town >= 0) world.towns[static_cast<size_t>(town)].startWorth += townBuildingWorth(world.townBuildings[i]);
    }
    // Set once all the buildings have been added up. The district zones in front of firstMapTown
    // are skipped and keep what remained to them.
    for (size_t t = firstMapTown; t < world.towns.size(); ++t)
        world.towns[t].remainingWorth = world.towns[t].startWorth;
    // Called after the zone list is complete, with the target map as its source.
    world.buildRailways(&target);
}

// The world's town buildings from the target's plots, each on the highest
// ground under its footprint; the relay fits them to the ground.
std::vector<TownBuilding> listedTownBuildings(const MatchWorld& world, const MapDef& target) {
    std::vector<TownBuilding> buildings = townBuildingsOfCities(target.cities, world.rules.town);
    for (TownBuilding& b : buildings) {
        // A mark for no sample yet. If the footprint yields no points, the building keeps the base
        // that townBuildingsOfCities gave it. Samples of 3.0, 4.5 and 4.1 give a base of 4.5.
        float highest = -1e30f;
        for (const glm::vec2 p : sampleOrientedRect({b.x, b.z}, b.width, b.depth, b.yaw))
            highest = std::max(highest, world.terrain.groundHeightAt(p.x, p.y));
        if (highest > -1e30f) b.base = highest;
    }
    return buildings;
}

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] Restore
// ---------------------------------------------------------------------------

bool Game::restoreSnapshot(const MapDef& current, const MapDef& target) {
    // Brings the live world from current to target part by part, rebuilding what differs. The
    // caller must pass a capture of the world as it is now as current, because the differences are
    // taken between the two snapshots. False means that the world was not touched.
    MatchWorld& w        = *world;
    const size_t vertices = static_cast<size_t>(w.terrain.vertexCount());
    // A resize that keeps the vertex count still changes the grid: compare its sides too.
    const bool sameGrid = current.widthCells == target.widthCells && current.gridRows() == target.gridRows() &&
                          current.heights.size() == vertices && target.heights.size() == vertices;
    // paintWord reads any index past a layer's end as zero, so a layer of some odd length would
    // pass silently as partly unpainted. Such a map goes to the full load instead.
    const bool paintFits = paintLayerFits(current.paint1, vertices) && paintLayerFits(current.paint2, vertices) &&
                           paintLayerFits(current.paint3, vertices) && paintLayerFits(target.paint1, vertices) &&
                           paintLayerFits(target.paint2, vertices) && paintLayerFits(target.paint3, vertices);
    // Differences in these parts are not patched here. The whole test stands before the first
    // write, because the caller answers false with a full load and expects an unaltered world. The
    // final check covers the entries in the unit list that are not units.
    if (!sameGrid || !paintFits || !startsEqual(current, target) || !cachesEqual(current.caches, target.caches) ||
        !placedObjectsEqual(current.buildings, target.buildings) || !placedObjectsEqual(current.roads, target.roads) ||
        !roadPathsEqual(current.roadPaths, target.roadPaths) || !riversEqual(current.rivers, target.rivers) ||
        !lakesEqual(current.lakes, target.lakes) || !ambienceEqual(current.ambiences, target.ambiences) ||
        !placedUnitsEqual(current.units, target.units, false))
        return false;

    // One differing unit replaces them all: every unit placed from the map is destroyed and the
    // target's lines are spawned afresh, in the order of the snapshot.
    if (!placedUnitsEqual(current.units, target.units, true)) {
        std::vector<Entity> placed;
        // The entities are gathered first and destroyed in a loop of their own, so the registry is
        // not altered while its view is being walked.
        w.registry.view<Unit, FromMap>().each([&](Entity e, const Unit&, const FromMap&) { placed.push_back(e); });
        for (const Entity e : placed) w.registry.destroy(e);
        // The capture lists units by entity index, and freed indices come back last freed
        // first: free the ones the units will take lowest last, so they return in order.
        std::vector<Entity> claimed;
        // Creates as many entities as the spawn loop below is about to need, just to learn which
        // indices they get. Both loops must use the same test, or the prepared order would not
        // match the units spawned.
        for (const MapUnit& line : target.units)
            if (line.isUnit && line.player < w.seatsInPlay()) claimed.push_back(w.registry.create());
        // Sorted from the highest index down: claimed indices 4, 9 and 7 are freed as 9, 7, 4, and
        // the next three entities then receive 4, 7 and 9.
        std::sort(claimed.begin(), claimed.end(), [](Entity a, Entity b) { return entityIndex(a) > entityIndex(b); });
        for (const Entity e : claimed) w.registry.destroy(e);
        for (const MapUnit& line : target.units)
            if (line.isUnit && line.player < w.seatsInPlay()) w.spawnMapObjects(line);
        if (editor.pick.kind == PickKind::Unit) editor.pick = Pick{};
    }

    // The ground goes ahead of the zones and town buildings, because both read terrain heights: a
    // zone to tell whether it lies at sea, a building to find its base.
    const GroundPatch ground = patchGround(w.terrain, current, target);

    // Cleared whatever was picked, since the parts patched below are replaced whole and an old
    // pick might no longer match them.
    editor.pick         = Pick{};
    editor.draggingPick = false;

    if (!powerLinesEqual(current.powerLines, target.powerLines) ||
        !streetLightsEqual(current.roadPaths, target.roadPaths)) {
        w.powerLines = target.powerLines;
        // The road paths have already been found equal apart from their lights, so the same index
        // means the same road on both sides.
        for (size_t i = 0; i < w.roads.size() && i < target.roadPaths.size(); ++i)
            w.roads[i].lights = target.roadPaths[i].lights;
        buildRoadMeshes();
    }

    if (!placedObjectsEqual(current.decor, target.decor)) {
        w.decorProps = target.decor;
        // The world's prop list holds the decor followed by the map's road objects, so both are
        // joined again; assigning the decor alone would lose the road objects.
        w.decorProps.insert(w.decorProps.end(), target.roads.begin(), target.roads.end());
        rebuildScenery();
    }

    // Runs on every patched restore, with no comparison before it. It needs the patched ground,
    // and comes before the town buildings are laid again.
    replaceTownZones(w, target);

    if (!fieldsEqual(current.fields, target.fields) || !farmsEqual(current.farms, target.farms)) {
        w.fields = target.fields;
        w.farms  = target.farms;
        buildFarmland();
    }

    // Remembers that town meshes are due without building them yet, because the branch for changed
    // cities or land use lays the buildings again instead.
    bool lotsChanged = false;
    if (!lotsEqual(current.lots, target.lots) || !areasEqual(current.areas, target.areas) ||
        !boundariesEqual(current.boundaries, target.boundaries)) {
        w.lots       = target.lots;
        w.areas      = target.areas;
        const bool fencesChanged = !boundariesEqual(current.boundaries, target.boundaries);
        w.boundaries = target.boundaries;
        // Called once w.boundaries holds the target's fences, and skipped when lots or areas alone
        // differ.
        if (fencesChanged) w.refreshAreaBlocks();
        lotsChanged = true;
    }

    // A change of land use is enough to lay the buildings again, even when the list of plots is
    // the same.
    if (citiesEqual(current.cities, target.cities) && !ground.landUseChanged) {
        if (lotsChanged) buildTownMeshes(-1, -1);
    } else {
        // A target without plots clears the flag and leaves w.townBuildings as it is for the
        // relay. With plots, the list is replaced by the target's own.
        w.townBuildingsListed = !target.cities.empty();
        if (w.townBuildingsListed) w.townBuildings = listedTownBuildings(w, target);
        relayTownBuildings();
    }

    if (ground.changed) {
        // Turns the inclusive vertex box into world units. Columns 10 to 14 and rows 3 to 5 with a
        // cell size of 2 give x from 20 to 28 and z from 6 to 10. A single changed vertex gives a
        // box of no width.
        const float     cell = w.terrain.cellSize;
        const WorldRect box{.minX = static_cast<float>(ground.first.col) * cell,
                            .minZ = static_cast<float>(ground.first.row) * cell,
                            .maxX = static_cast<float>(ground.last.col) * cell,
                            .maxZ = static_cast<float>(ground.last.row) * cell};
        rebuildAfterEdit(true, &box);
    }
    return true;
}

}  // namespace bkn
