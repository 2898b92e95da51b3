// The self-test's steps: precise paint, shore and scatter, lot areas, lots and boundaries.
//
// Index
// [SECTION] Paint and scatter
// [SECTION] Lot areas
// [SECTION] Lots and boundaries
// [SECTION] The group

#include "editor/app/selftest.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <SDL3/SDL.h>

#include "base/ini.h"
#include "editor/tools/lots_edit.h"
#include "editor/tools/tools_table.h"
#include "game/game.h"
#include "map/area_options.h"
#include "sim/match_world.h"
#include "sim/town_records.h"
#include "world/polygon.h"

namespace bkn::selftest_lots {

//-----------------------------------------------------------------------------
// [SECTION] Paint and scatter
//-----------------------------------------------------------------------------

// A hard square dab of tarmac and a hard line from it; both taken back by one undo.
void precisePaint(SelftestRun& run) {
    Game&       game = run.game;
    const float cell = run.world->terrain.cellSize;
    const float cx = run.width() / 2.0f, cz = run.depth() / 2.0f;
    // The dab's centre on a vertex, so its corners fall on vertices too.
    const float Q = cell * std::round((cx - 140.0f) / cell);
    // Rounded to a whole number of cells: with 2 m cells and cz = 257, 197 / 2 = 98.5 rounds to
    // 99, which gives 198. The corners 6 m away are then three cells off.
    const float G = cell * std::round((cz - 60.0f) / cell);
    // The paint before the dab. It is what the point past the edge must still show, and what the
    // undo must bring back.
    const uint8_t c0 = tarmacAt(*run.world, {Q, G});

    game.pushUndo();
    game.editor.tool = EditorTool::Tarmac;
    game.editor.hardEdge = true;
    game.editor.squareBrush = true;
    game.editor.brushRadius = 6.0f;
    // With a hard edge even a dab as short as 0.02 must lay full paint, so the checks below ask
    // for 255 and not merely for more than before.
    game.applyTerrainBrush({Q, G}, 0.02f, false);
    run.refreshWorld();
    // The corners lie about 8.5 m from the centre, so a round brush of radius 6 would miss them.
    // The point 8 m along x lies outside the square and must stay unpainted.
    const uint8_t cornerA = tarmacAt(*run.world, {Q + 6.0f, G + 6.0f});
    const uint8_t cornerB = tarmacAt(*run.world, {Q - 6.0f, G + 6.0f});
    const uint8_t past = tarmacAt(*run.world, {Q + 8.0f, G});
    const bool    square = cornerA == 255 && cornerB == 255 && past == c0;

    // A slanted line of about 46 m, so it crosses the vertex grid at an angle, where gaps would
    // show.
    const glm::vec2 from{Q, G}, to{Q + 40.0f, G + 22.0f};
    game.brushAlongLine(from, to, false);
    run.refreshWorld();
    int32_t gaps = 0;
    // 21 samples from end to end, about 2.3 m apart. Each reads its nearest vertex, and anything
    // below full paint counts as a gap.
    for (int32_t i = 0; i <= 20; ++i) {
        const float t = static_cast<float>(i) * 0.05f;
        if (tarmacAt(*run.world, from + (to - from) * t) < 255) ++gaps;
    }
    if (!square || gaps > 0)
        SDL_Log("       square dab corners %d %d, past it %d (was %d); %d gaps in the line", cornerA, cornerB, past, c0,
                gaps);
    // The brush settings are put back to soft and round because the next step works with the Shore
    // brush and would otherwise inherit them.
    game.editor.hardEdge = false;
    game.editor.squareBrush = false;
    game.undoOrRedo(false);
    run.refreshWorld();
    const bool undone = tarmacAt(*run.world, {Q, G}) == c0;
    selftestResultLine(run, "precise paint: a hard square dab, a straight line; undone", square && gaps == 0 && undone);
}

// Flat, dry, untracked ground that nothing stands on.
bool scatterSpotFree(const MatchWorld& w, const glm::vec2 p) {
    const Terrain&   t = w.terrain;
    // The context holds no CityState when there is no city, and find then returns null; the
    // building test below is skipped in that case.
    const CityState* city = w.registry.ctx().find<CityState>();
    // A normal with y above 0.95 means a slope of less than about 18 degrees. The navigation test
    // covers occupied cells, and buildingAt gives a negative number where no building stands.
    return t.groundHeightAt(p.x, p.y) > -0.2f && t.normalAt(p.x, p.y).y > 0.95f && t.paintWeightAt(p.x, p.y, 0) < 0.1f &&
           !w.navGrid.isCellOccupied(w.navGrid.cellOf(p)) && (city == nullptr || city->buildingAt(p.x, p.y) < 0);
}

// A spiral out from the centre: one try per ring, the angle turning on each; the centre when none fits.
glm::vec2 findScatterSpot(const SelftestRun& run) {
    const MatchWorld& w = *run.world;
    const float       cx = run.width() / 2.0f, cz = run.depth() / 2.0f;
    const float       half = std::max(run.width(), run.depth()) / 2.0f;
    // Ring k has radius 4k and angle 0.7k: k = 0 tries the centre itself, and k = 10 tries 40 m
    // out, about 30 m along x and 26 m along z. With half = 256 there are 64 tries.
    for (int32_t k = 0; 4.0f * static_cast<float>(k) < half; ++k) {
        const float     r = 4.0f * static_cast<float>(k);
        const float     a = 0.7f * static_cast<float>(k);
        // The margin of 40 m leaves room for the 30 m scatter brush and for the shapes later steps
        // draw round the spot, which reach at most 22 m along either axis.
        const glm::vec2 p = w.terrain.clampToMap(cx + r * std::cos(a), cz + r * std::sin(a), 40.0f);
        if (scatterSpotFree(w, p)) return p;
    }
    return {cx, cz};
}

// The shore brush at the centre, then props scattered and cleared at a free spot; the spot is returned.
glm::vec2 shoreAndScatter(SelftestRun& run) {
    Game&       game = run.game;
    const float cx = run.width() / 2.0f, cz = run.depth() / 2.0f;
    game.editor.tool = EditorTool::Shore;
    game.applyTerrainBrush({cx, cz}, 1.0f, false);
    const WorldRect brushed = game.editor.strokeBox[0];
    // The rebuild comes before the search for a free spot, which reads ground, slope and
    // navigation cells and must see them as the shore left them.
    game.rebuildAfterEdit(true, &brushed);
    run.refreshWorld();

    game.editor.tool = EditorTool::Scatter;
    const size_t propCount = placingToolLists(game.editor, run.world->rules).props.size();
    // One tick for each prop the placing tools list, so the brush has every listed kind to choose
    // from.
    game.editor.scatterTicked.assign(propCount, true);
    const size_t s0 = run.world->decorProps.size();
    game.editor.brushRadius = 30.0f;
    const glm::vec2 p = findScatterSpot(run);
    game.scatterProps(p, false);
    run.refreshWorld();
    const size_t s1 = run.world->decorProps.size();
    game.scatterProps(p, true);
    run.refreshWorld();
    const size_t s2 = run.world->decorProps.size();
    // Clearing may also take props that stood there before, so ending below the first count is
    // fine: 100, then 112, then 97 passes.
    selftestResultLine(run, "shape a shore, scatter props and clear them", s1 != s0 && s2 <= s0);
    return p;
}

//-----------------------------------------------------------------------------
// [SECTION] Lot areas
//-----------------------------------------------------------------------------

void drawCarPark(SelftestRun& run, const glm::vec2 spot) {
    Game&        game = run.game;
    const float  x = spot.x, z = spot.y;
    const size_t a0 = run.world->areas.size();
    const size_t d0 = game.townProps.size();
    game.editor.tool = EditorTool::LotArea;
    // The kind has to be set before the shape is finished, since drawAndFinish creates the area
    // from the editor's settings.
    game.editor.lotKind = static_cast<int32_t>(AreaKind::CarPark);
    drawAndFinish(run, {{x - 16.0f, z - 10.0f}, {x + 16.0f, z - 10.0f}, {x + 16.0f, z + 12.0f}, {x - 16.0f, z + 12.0f}});
    // Finishing must add one area and leave it picked, and the car park must bring generated props
    // with it. Later steps rely on this: makeBackGarden edits the last area and turnAndGrow
    // transforms the pick.
    const bool passed = run.world->areas.size() == a0 + 1 && game.editor.pick.kind == PickKind::LotArea &&
                        game.townProps.size() > d0;
    selftestResultLine(run, "draw a car park", passed);
}

// One bit per prop kind, so several kinds can be left out by combining masks: a kind numbered 3
// gives 8. Kinds must be numbered below 32 to fit.
constexpr uint32_t withoutBit(const PropKind kind) { return uint32_t(1) << static_cast<uint32_t>(kind); }

// The last area made a five-cornered back garden with a boundary per side, written and read back.
void makeBackGarden(SelftestRun& run, const glm::vec2 spot) {
    Game& game = run.game;
    game.pushUndo();
    // Refreshed before a reference into the world's areas is taken, so the edits land in the
    // current world.
    run.refreshWorld();
    bool passed = false;
    if (!run.world->areas.empty()) {
        MapArea& area = run.world->areas.back();
        area.kind = AreaKind::BackGarden;
        // The new corner goes in at index 2, between the drawn corners (x + 16, z - 10) and (x +
        // 16, z + 12). It lies halfway along that side and 6 m outside it, turning the rectangle
        // into a pentagon.
        const MapPoint added{spot.x + 22.0f, spot.y + 1.0f};
        area.points.insert(area.points.begin() + static_cast<std::ptrdiff_t>(std::min<size_t>(2, area.points.size())),
                           added);
        // One entry per side, so the list must have as many entries as the area now has corners:
        // five.
        area.edges = {EdgeKind::Hedge, EdgeKind::Fence, EdgeKind::Wall, EdgeKind::None, EdgeKind::Hedge};
        area.gate = 3;
        area.gateWidth = 1.5f;
        area.props = 2;
        area.without = withoutBit(PropKind::Swing);
        // The area was changed directly in the world's data, so the town has to be rebuilt for the
        // change to show.
        game.buildTownMeshes(-1, -1);
        run.refreshWorld();

        // Fetched anew, because the rebuild and refresh may have left the earlier reference
        // pointing into an old world.
        const MapArea& last = run.world->areas.back();
        MapArea        read;
        std::string    error;
        // The area goes through its text form: formatted, split into words, parsed into an empty
        // area, then compared field by field through equals.
        passed = parseAreaLine(splitValueWords(formatAreaOptions(last)), read, error) && read.equals(last);
    }
    selftestResultLine(run, "make it a back garden, a boundary per side, a gate", passed);
}

void turnAndGrow(SelftestRun& run, const glm::vec2 spot) {
    // This acts on the current pick, which is still the area drawn by drawCarPark; anything that
    // changes the pick in between would turn something else.
    run.game.transformPicked(0.25f, 0.0f, 1.1f);
    run.refreshWorld();
    const std::vector<MapArea>& areas = run.world->areas;
    // A negative distance means inside. The spot lies well within the drawn shape, so a modest
    // turn and a growth to 1.1 must leave it inside.
    const bool passed = !areas.empty() && polygonSignedDistance(areas.back().points, {spot.x, spot.y}) < 0.0f;
    selftestResultLine(run, "turn and grow it", passed);
}

// The last area's generated props made placed ones, and the newest of them dragged 3 m east.
void bakePropsAndMoveOne(SelftestRun& run) {
    Game&         game = run.game;
    // Areas are named by negative numbers and buildings by their index from 0 up, so one number
    // can stand for either. With three areas the last one is -3.
    const int32_t L = -static_cast<int32_t>(run.world->areas.size());
    const size_t  g = game.countGeneratedProps(L);
    const size_t  p0 = run.world->decorProps.size();
    const size_t  b = game.bakeLotProps(L);
    run.refreshWorld();
    // Baking must append exactly b placed props, which also makes the last entry in the list one
    // of the baked ones.
    bool moved = run.world->decorProps.size() == p0 + b;
    if (moved && b > 0) {
        const size_t    last = run.world->decorProps.size() - 1;
        const glm::vec2 origin{run.world->decorProps[last].x, run.world->decorProps[last].z};
        const glm::vec2 target = origin + glm::vec2(3.0f, 0.0f);
        dragPickTo(run, Pick{PickKind::Prop, last, kNullEntity}, origin, target);
        // Read again after the drag, which may have replaced the list. The prop must have landed
        // within 1 cm of the target.
        const std::vector<MapObject>& props = run.world->decorProps;
        moved = !props.empty() && std::hypot(props.back().x - target.x, props.back().z - target.y) <= 0.01f;
    }
    // With seven generated props, baking must report 7 and leave none generated; a prop left over
    // would stand there twice, once placed and once generated.
    const bool passed = g > 0 && b == g && moved && game.countGeneratedProps(L) == 0;
    selftestResultLine(run, "bake its props and move one", passed);
}

//-----------------------------------------------------------------------------
// [SECTION] Lots and boundaries
//-----------------------------------------------------------------------------

// Conditional: only with town buildings.
void setLotByHand(SelftestRun& run) {
    Game& game = run.game;
    if (run.world->townBuildings.empty()) return;
    game.pushUndo();
    run.refreshWorld();
    MapLot set;
    // With true the call creates the override for building 0 if it has none; with false, as in the
    // final check, it only looks one up.
    if (MapLot* lot = game.lotOverrideFor(0, true)) {
        lot->garden = 2;   // Trees
        lot->front = static_cast<int8_t>(EdgeKind::Wall);
        lot->back = static_cast<int8_t>(EdgeKind::Hedge);
        lot->parking = 0;  // No
        lot->props = 2;    // Many
        lot->without = withoutBit(PropKind::Greenhouse);
        // Copied while the pointer is still good: the rebuild and refresh that follow may move or
        // replace the lot it points to.
        set = *lot;
    }
    game.buildTownMeshes(-1, -1);
    run.refreshWorld();

    MapLot      read;
    std::string error;
    // The position may differ by up to 1 cm: 12.347 is written as 12.35 and comes back 0.003 off.
    const bool  parsed = parseLotOptions(splitValueWords(formatLotOptions(set)), read, error) &&
                        std::fabs(read.x - set.x) <= 0.01f && std::fabs(read.z - set.z) <= 0.01f;
    // The text keeps two decimals of the position; the rest must come back exactly.
    read.x = set.x;
    // With the position taken from the original, equals can be used to compare the remaining
    // fields exactly.
    read.z = set.z;
    const bool passed = parsed && read.equals(set) && game.lotOverrideFor(0, false) != nullptr;
    selftestResultLine(run, "set a town building's lot by hand", passed);
}

void drawHedge(SelftestRun& run, const glm::vec2 spot) {
    Game&        game = run.game;
    const float  x = spot.x, z = spot.y;
    const size_t b0 = run.world->boundaries.size();
    game.editor.tool = EditorTool::Boundary;
    game.editor.boundaryKind = static_cast<int32_t>(BoundaryKind::Hedge);
    game.editor.boundaryHeight = 1.4f;
    drawAndFinish(run, {{x - 20.0f, z + 16.0f}, {x, z + 18.0f}, {x + 20.0f, z + 16.0f}});
    // The probe at (x - 10, z + 17) is the midpoint of the hedge's first stretch. The new boundary
    // is appended, so its index must equal the old count b0.
    const bool drawn = run.world->boundaries.size() == b0 + 1 && game.editor.pick.kind == PickKind::Boundary &&
                       game.boundaryNear({x - 10.0f, z + 17.0f}) == static_cast<int32_t>(b0);
    // A scale of 1 turns the picked hedge without resizing it, so the height of 1.4 can still be
    // expected below.
    game.transformPicked(0.3f, 0.0f, 1.0f);
    run.refreshWorld();
    bool readBack = false;
    // The last boundary is the hedge only if drawing succeeded; the emptiness test keeps back()
    // from being called on an empty list.
    if (drawn && !run.world->boundaries.empty()) {
        MapBoundary read;
        std::string error;
        readBack = parseBoundaryLine(splitValueWords(formatBoundaryOptions(run.world->boundaries.back())), read, error) &&
                   read.kind == BoundaryKind::Hedge && read.points.size() == 3 && std::fabs(read.height - 1.4f) < 0.01f;
    }
    selftestResultLine(run, "draw a hedge, turn it, read it back", drawn && readBack);
}

// Conditional: only when some generated boundary belongs to a lot.
void bakeLotBoundaries(SelftestRun& run) {
    Game&                              game = run.game;
    const std::vector<BarrierSegment>& segments = game.townBuild.lotBoundarySegments;
    const BarrierSegment*              chosen = nullptr;
    // Walks from the last segment to the first and stops at the first match. The index is tested
    // before it is lowered, so three segments give 2, 1, 0 and an empty list gives no pass at all.
    for (size_t i = segments.size(); i-- > 0 && chosen == nullptr;)
        if (segmentBelongsToLot(game, segments[i])) chosen = &segments[i];
    if (chosen == nullptr) return;
    // The lot's number is copied out before baking, since baking may regenerate the segment list
    // that chosen points into.
    const int32_t L = chosen->building;
    const size_t  B0 = run.world->boundaries.size();
    const size_t  n = game.bakeLotBoundaries(L, true);
    run.refreshWorld();
    // The n boundaries reported must all turn up as placed ones, and the lot must have no
    // generated ones left beside them.
    const bool passed = n > 0 && run.world->boundaries.size() == B0 + n && game.countGeneratedBoundaries(L) == 0;
    selftestResultLine(run, "bake a lot's hedges, fences and walls", passed);
}

}  // namespace bkn::selftest_lots

namespace bkn {

//-----------------------------------------------------------------------------
// [SECTION] The group
//-----------------------------------------------------------------------------

void paintAndLotSteps(SelftestRun& run) {
    using namespace selftest_lots;
    // The order matters from here on: the free spot found while scattering is where the car park
    // is drawn, and the garden, turning and baking steps all work on that same last area. The
    // hedge comes later because drawing it moves the pick.
    precisePaint(run);
    const glm::vec2 spot = shoreAndScatter(run);
    drawCarPark(run, spot);
    makeBackGarden(run, spot);
    turnAndGrow(run, spot);
    bakePropsAndMoveOne(run);
    setLotByHand(run);
    drawHedge(run, spot);
    bakeLotBoundaries(run);
}

}  // namespace bkn
