// The self-test's steps: fences, power lines, street lights, towns and roads.
//
// Index
// [SECTION] Shared state and small queries
// [SECTION] Fences, power lines and street lights
// [SECTION] Towns
// [SECTION] Roads
// [SECTION] The group

#include "editor/app/selftest.h"
#include "editor/app/selftest_town_local.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <SDL3/SDL.h>

#include "base/file_read.h"
#include "base/numbers.h"
#include "base/polyline.h"
#include "data/rules.h"
#include "defs/road_geometry.h"
#include "game/game.h"
#include "map/map_paths.h"
#include "map/map_writer.h"
#include "sim/match_world.h"
#include "sim/town_records.h"

namespace bkn::selftest_town {

//-----------------------------------------------------------------------------
// [SECTION] Shared state and small queries
//-----------------------------------------------------------------------------

// What the steps of this group hand on to the later ones.
struct TownStepState {
    // Read by undoPowerLineStep, which must arrive at this number again after taking back the
    // counted snapshots.
    size_t powerLinesBefore = 0;  // power lines before the pole-by-pole line
    // Undo snapshots the power line, its turn and the street lights took.
    uint64_t powerLineSnapshots = 0;
    // Set by residentialAreaStep and still the baseline in streetsLaidOutStep, so nothing between
    // the two may add or remove a road.
    size_t   roadsBeforeAreas   = 0;  // roads before the residential areas
    // Taken after the bake, so the building put up by hand is the one above it; knockDownStep
    // expects to be back at exactly this count.
    size_t   townBuildingsBefore = 0;  // before one was put up by hand
    // Filled in by dragTownBuildingStep but reported by townAndRoadSteps as a result of its own.
    // It stays false when there is no building to drag.
    bool     styleKept = false;
};

// Snapshots pushed so far, those a full history let go of included.
uint64_t snapshotsTaken(const Game& game) {
    // The size of the list stops growing once old snapshots are dropped, so the dropped ones are
    // added. A list of 50 with 3 dropped gives 53; one more push that drops another gives 50 + 4 =
    // 54. With no undo in between, the difference of two readings is the number of pushes.
    return static_cast<uint64_t>(game.editor.undoList.size()) + game.editor.droppedUndoCount;
}

// Takes back one snapshot. The refresh belongs to it because the callers read run.world straight
// afterwards.
void undo(SelftestRun& run) {
    run.game.undoOrRedo(false);
    run.refreshWorld();
}

// A lamp is a roadside prop whose model carries at least one light. Props without a model and the
// unlit power line poles are passed over, which is what lets streetLightsStep tell lamps from
// poles.
size_t roadsideLampCount(const Game& game) {
    return static_cast<size_t>(std::count_if(game.roadsideProps.begin(), game.roadsideProps.end(),
                                             [](const SceneryProp& prop) {
                                                 return prop.model != nullptr && !prop.model->lights.empty();
                                             }));
}

// On false, length is 0 but index keeps whatever the caller had in it, so index may be used only
// after true.
bool longestStreet(const std::vector<RoadPath>& roads, size_t& index, float& length) {
    bool found = false;
    length = 0.0f;
    for (size_t i = 0; i < roads.size(); ++i) {
        const RoadPath& road = roads[i];
        if (road.isRail()) continue;
        // The last cumulative length is the length of the whole path. A path that yields no
        // lengths counts as 0 and can never win the comparison below.
        const std::vector<float> along = cumulativeLengths(resamplePolyline(road.points, 2.0f));
        const float here = along.empty() ? 0.0f : along.back();
        if (here > length) {
            length = here;
            index = i;
            found = true;
        }
    }
    return found;
}

// Counts the buildings inside a box given by its centre and half its size. The y of both vectors
// is the world's z, and a building exactly on the edge is not counted.
size_t townBuildingsInBox(const MatchWorld& world, const glm::vec2 centre, const glm::vec2 half) {
    return static_cast<size_t>(
        std::count_if(world.townBuildings.begin(), world.townBuildings.end(), [&](const TownBuilding& b) {
            return std::fabs(b.x - centre.x) < half.x && std::fabs(b.z - centre.y) < half.y;
        }));
}

// Positions are cut to quarter metres, so small shifts within one quarter give the same number: x
// = 0.3 becomes 1 and x = 0.2 becomes 0. The products wrap as unsigned 32-bit values, which is
// well defined for negative coordinates too.
uint32_t positionStyleHash(const glm::vec2 p) {
    const uint32_t zTerm = static_cast<uint32_t>(truncateToInt(p.y * 4.0f)) * 19349663u;
    const uint32_t xTerm = static_cast<uint32_t>(truncateToInt(p.x * 4.0f)) * 73856093u;
    // Two equal terms would cancel to 0, so 1 is returned instead and the hash is never 0. The
    // point (0, 0) gives 1; the point (0.3, 0) gives 73856093.
    return zTerm == xTerm ? 1u : (zTerm ^ xTerm);
}

// An empty `was` puts no demand on the old cells; then only the new cells decide.
bool cellsFollow(const NavGrid& nav, const std::vector<int32_t>& was, const std::vector<int32_t>& now) {
    // The width check also guards the division and remainder below. The two lists are compared in
    // order, element by element.
    if (now.empty() || now == was || nav.width <= 0) return false;
    const auto occupied = [&](const int32_t index) {
        // Cell indices run row by row: with a width of 100, index 205 is column 5 of row 2.
        return nav.isCellOccupied(NavCell{index % nav.width, index / nav.width});
    };
    if (!std::all_of(now.begin(), now.end(), occupied)) return false;
    // A short move may overlap the old footprint, so an old cell may stay occupied as long as it
    // is one of the new cells too. Any other old cell that is still occupied means the building
    // left a block behind.
    return std::all_of(was.begin(), was.end(), [&](const int32_t index) {
        return std::find(now.begin(), now.end(), index) != now.end() || !occupied(index);
    });
}

// The corners follow one another round the square, so they can be drawn as an outline. The side is
// twice `half`: 15 gives a square of 30 by 30.
std::vector<glm::vec2> squareAround(const glm::vec2 centre, const float half) {
    return {{centre.x - half, centre.y - half},
            {centre.x + half, centre.y - half},
            {centre.x + half, centre.y + half},
            {centre.x - half, centre.y + half}};
}

//-----------------------------------------------------------------------------
// [SECTION] Fences, power lines and street lights
//-----------------------------------------------------------------------------

void chainLinkFenceStep(SelftestRun& run) {
    Game&           game = run.game;
    const glm::vec2 centre{run.width() * 0.5f, run.depth() * 0.5f};
    game.editor.tool = EditorTool::Boundary;
    game.editor.boundaryKind = static_cast<int32_t>(BoundaryKind::ChainLink);
    game.editor.boundaryHeight = 2.4f;
    // A straight fence of 60 m; the cell tested below lies under its middle.
    game.editor.drawPoints = {{centre.x - 30.0f, centre.y + 40.0f}, {centre.x + 30.0f, centre.y + 40.0f}};
    // The area blocks are brought up to date before each of the three readings, so that the
    // readings differ only by the fence and not by a stale grid.
    run.world->refreshAreaBlocks();
    const NavCell cell = run.world->navGrid.cellOf({centre.x, centre.y + 40.0f});
    const bool    flagBefore = run.world->navGrid.class4Enabled;
    const bool    cellBefore = run.world->navGrid.maskBlocks(cell);

    game.finishDrawing();
    run.refreshWorld();
    run.world->refreshAreaBlocks();
    // Both are needed: the grid has to have the class switched on and the cell itself has to be
    // masked.
    const bool on = run.world->navGrid.class4Enabled && run.world->navGrid.maskBlocks(cell);

    undo(run);
    run.world->refreshAreaBlocks();
    const bool flagAfter = run.world->navGrid.class4Enabled;
    const bool cellAfter = run.world->navGrid.maskBlocks(cell);
    // Compared with the readings from before, not with false, so a map that already has chain-link
    // fences of its own passes as well.
    const bool back = flagAfter == flagBefore && cellAfter == cellBefore;
    if (!(on && back))
        SDL_Log("       on %d, fences before %d (cell %d), after undo %d (cell %d), at %.0f %.0f", on ? 1 : 0,
                flagBefore ? 1 : 0, cellBefore ? 1 : 0, flagAfter ? 1 : 0, cellAfter ? 1 : 0,
                static_cast<double>(centre.x), static_cast<double>(centre.y + 40.0f));
    selftestResultLine(run, "draw a chain-link fence (stops infantry) and undo it", on && back);
}

// Lays, picks and turns a line and counts the snapshots this takes. The line stays in the world
// afterwards: streetLightsStep needs its poles and its kind, and undoPowerLineStep takes it away.
void powerLineStep(SelftestRun& run, TownStepState& state) {
    Game&           game = run.game;
    const glm::vec2 centre{run.width() * 0.5f, run.depth() * 0.5f};
    // Replaces the ChainLink that the fence step left in the editor state, which outlives the
    // step.
    game.editor.boundaryKind = static_cast<int32_t>(BoundaryKind::Hedge);
    state.powerLinesBefore = run.world->powerLines.size();
    // The old count is also the index the new line gets, since it is added at the end.
    const size_t   n = state.powerLinesBefore;
    const size_t   q0 = game.roadsideProps.size();
    const uint64_t snapshots0 = snapshotsTaken(game);

    game.editor.tool = EditorTool::PowerLine;
    game.editor.powerLineKind = "WoodPole";
    // Three points with a bend at the middle one. The spans are 40 m and about 41 m, and the check
    // expects one pole for each point and none in between.
    drawAndFinish(run, {{centre.x - 60.0f, centre.y - 50.0f},
                        {centre.x - 20.0f, centre.y - 50.0f},
                        {centre.x + 20.0f, centre.y - 40.0f}});
    const std::vector<MapPowerLine>& lines = run.world->powerLines;
    const bool laid = lines.size() == n + 1 && game.editor.pick.kind == PickKind::PowerLine &&
                      game.roadsideProps.size() == q0 + 3 && lines.back().kind == "WoodPole";

    // A point on the first span, between two poles.
    const Pick picked = game.pickAt({centre.x - 40.0f, centre.y - 50.0f});
    // transformPicked works on the editor's pick, so the result of pickAt has to be stored there
    // first.
    game.editor.pick = picked;
    game.transformPicked(0.2f, 0.0f, 1.0f);
    run.refreshWorld();
    // Read after the turn, so the snapshots of both the laying and the turning are in the
    // difference.
    state.powerLineSnapshots = snapshotsTaken(game) - snapshots0;

    const bool pickedLine = picked.kind == PickKind::PowerLine && picked.index == n;
    // Turning must move the line as a whole: still three points, and the poles replaced rather
    // than added to.
    const bool kept = !run.world->powerLines.empty() && run.world->powerLines.back().points.size() == 3 &&
                      game.roadsideProps.size() == q0 + 3;
    if (!(laid && pickedLine && kept))
        SDL_Log("       laid %d; the span's pick: kind %d index %llu, the line is %zu; kept %d", laid ? 1 : 0,
                static_cast<int>(picked.kind), static_cast<unsigned long long>(picked.index), n, kept ? 1 : 0);
    selftestResultLine(run, "lay a power line pole by pole, pick it by its line, turn it", laid && pickedLine && kept);
}

// The map under the lines' scratch folder holds the lamps' style and the poles' kind.
bool writtenWithLines(SelftestRun& run, std::string& error) {
    const std::filesystem::path folder = run.scratch("bkn_editor_selftest_lines");
    if (folder.empty()) {
        error = "no scratch folder";
        return false;
    }
    // Clears what an earlier run may have left, so that the text found below can only come from
    // this writing.
    removeScratch(folder);
    MapDef doc = run.game.captureEditorDoc();
    // The lower-case form of this id is the folder the map is written to, here maps/linestest.
    doc.id = "LinesTest";
    bool written = writeMapFolder(doc, folder.string(), error);
    if (written) {
        const std::filesystem::path ini = folder / "maps" / toLowerCopy(doc.id) / "map.ini";
        std::string text;
        // The text is searched only after a successful read. The spaces before the equals sign are
        // part of the search, so the writer's column alignment must match. When a line is not
        // found, the result is false although error may be empty.
        written = readRegularFile(ini.string(), text, error) && text.find("Lights=Lantern") != std::string::npos &&
                  text.find("PowerLine   = WoodPole") != std::string::npos;
    }
    removeScratch(folder);
    return written;
}

// Runs while the power line still stands, because the saved map is searched for the poles' kind as
// well as the lamps' style.
void streetLightsStep(SelftestRun& run, TownStepState& state) {
    size_t k = 0;
    float  length = 0.0f;
    // A map without a usable road has nothing to light: no result line is written and the snapshot
    // count stays as powerLineStep left it.
    if (!longestStreet(run.world->roads, k, length)) return;
    Game&          game = run.game;
    const uint64_t snapshots0 = snapshotsTaken(game);
    const size_t   before = game.roadsideProps.size();
    // The style is written straight into the road below, which records nothing by itself, so the
    // snapshot is pushed by hand first.
    game.pushUndo();
    run.world->roads[k].lights = "Town";
    game.buildRoadMeshes();
    const size_t town = game.roadsideProps.size();
    // Changes the style without clearing it in between, so the rebuild has to replace the Town
    // lamps. The check expects Lantern to place more lamps on the same road than Town.
    run.world->roads[k].lights = "Lantern";
    game.buildRoadMeshes();
    const size_t lantern = game.roadsideProps.size();
    // The three wooden poles of the power line have no lights.
    const bool lit = before < town && town < lantern && lantern >= 3 && lantern - 3 == roadsideLampCount(game);

    // The map has to be written while the Lantern style is still set; it is cleared a few lines
    // further on.
    std::string error;
    const bool  written = writtenWithLines(run, error);
    run.refreshWorld();
    // An empty style means no lamps, so the rebuild must bring the props back to the count from
    // the start, with the poles included in both counts.
    run.world->roads[k].lights.clear();
    game.buildRoadMeshes();
    // Added to what powerLineStep counted, since undoPowerLineStep takes both back in one go.
    state.powerLineSnapshots += snapshotsTaken(game) - snapshots0;
    const size_t after = game.roadsideProps.size();
    const bool   passed = lit && written && after == before;
    if (!passed)
        SDL_Log("       road %zu (%.0f m): lamps before %zu, Town %zu, Lantern %zu, after %zu; written %d (%s)", k,
                static_cast<double>(length), before, town, lantern, after, written ? 1 : 0, error.c_str());
    selftestResultLine(run, "street lights on a road (lamps that light at night), changed, off; both in the saved map",
                       passed);
}

// Takes back exactly the snapshots of the power line, its turn and the street
// lights: one more would undo an edit of an earlier step.
void undoPowerLineStep(SelftestRun& run, const TownStepState& state) {
    // The number is counted, not fixed: if laying, turning and lighting took one snapshot each,
    // this runs three times, and only twice when there was no road to light.
    for (uint64_t i = 0; i < state.powerLineSnapshots; ++i) undo(run);
    const size_t now = run.world->powerLines.size();
    if (now != state.powerLinesBefore) SDL_Log("       power lines %zu, were %zu", now, state.powerLinesBefore);
    selftestResultLine(run, "undo the power line", now == state.powerLinesBefore);
}

//-----------------------------------------------------------------------------
// [SECTION] Towns
//-----------------------------------------------------------------------------

void residentialAreaStep(SelftestRun& run, TownStepState& state) {
    Game&           game = run.game;
    const glm::vec2 centre{run.width() * 0.5f, run.depth() * 0.5f};
    state.roadsBeforeAreas = run.world->roads.size();
    game.editor.tool = EditorTool::LandUseArea;
    game.editor.landUseKind = 1;
    // Without streets the area may only paint the ground, so the number of roads must not change.
    game.editor.layOutStreets = false;
    drawAndFinish(run, {{centre.x - 140.0f, centre.y + 20.0f},
                        {centre.x - 40.0f, centre.y + 20.0f},
                        {centre.x - 40.0f, centre.y + 120.0f},
                        {centre.x - 140.0f, centre.y + 120.0f}});
    const Terrain& terrain = run.world->terrain;
    // The point 90 and 70 from the map's centre is the middle of the square drawn above. Dividing
    // by the cell size gives its cell: x = 410 with cells of 2 is column 205.
    const int32_t  col = truncateToInt((centre.x - 90.0f) / terrain.cellSize);
    const int32_t  row = truncateToInt((centre.y + 70.0f) / terrain.cellSize);
    // The value read back must be the landUseKind that was set before drawing.
    const bool     painted = terrain.paintAt(col, row, 7) == 1;
    selftestResultLine(run, "draw a residential area", painted && run.world->roads.size() == state.roadsBeforeAreas);
}

void streetsLaidOutStep(SelftestRun& run, const TownStepState& state) {
    Game&           game = run.game;
    const glm::vec2 centre{run.width() * 0.5f, run.depth() * 0.5f};
    // The box reaches from -10 to 190 in x and from -190 to -30 in z round the map's centre, clear
    // of the first residential area, so the buildings of that area do not count here.
    const glm::vec2 q{centre.x + 90.0f, centre.y - 110.0f};
    const glm::vec2 half{100.0f, 80.0f};
    game.editor.layOutStreets = true;
    game.editor.streetRoundEdge = true;
    game.editor.streetBlock = 70.0f;
    const size_t r0 = state.roadsBeforeAreas;
    // Land that already has buildings is allowed for: only the increase is judged.
    const size_t b0 = townBuildingsInBox(*run.world, q, half);
    drawAndFinish(run, {{q.x - half.x, q.y - half.y},
                        {q.x + half.x, q.y - half.y},
                        {q.x + half.x, q.y + half.y},
                        {q.x - half.x, q.y + half.y}});
    const size_t roadsNow = run.world->roads.size();
    // Guards the unsigned subtraction, which would wrap to a huge number if there were fewer roads
    // than before.
    const size_t streets = roadsNow > r0 ? roadsNow - r0 : 0;
    // Counted before the undo, which takes the streets and their buildings away again.
    const size_t b1 = townBuildingsInBox(*run.world, q, half);
    undo(run);
    const size_t roadsAfter = run.world->roads.size();
    // At least three new roads and at least eleven more buildings, and a single undo must take
    // back every street at once.
    const bool   passed = streets >= 3 && b1 > b0 + 10 && roadsAfter == r0;
    if (!passed)
        SDL_Log("       streets %zu, buildings in the area %zu (were %zu), roads after undo %zu (were %zu)", streets, b1,
                b0, roadsAfter, r0);
    selftestResultLine(run, "a residential area with streets laid out: buildings line them; undone", passed);
}

void paintLandUseStep(SelftestRun& run) {
    Game&           game = run.game;
    const glm::vec2 centre{run.width() * 0.5f, run.depth() * 0.5f};
    game.editor.tool = EditorTool::LandUse;
    game.editor.landUseKind = 1;
    game.editor.brushRadius = 40.0f;
    game.applyTerrainBrush({centre.x + 60.0f, centre.y + 60.0f}, 1.0f, false);
    // The buildings are laid out from the land use, so this has to follow the brush. The step
    // reports success once these calls have returned.
    game.relayTownBuildings();
    run.refreshWorld();
    selftestResultLine(run, "paint land use and lay out town buildings", true);
}

void putUpTownBuildingStep(SelftestRun& run, TownStepState& state) {
    Game&           game = run.game;
    const glm::vec2 centre{run.width() * 0.5f, run.depth() * 0.5f};
    // Turns the laid-out town into a fixed list, which townBuildingsListed shows. The count is
    // read only after this, so that the building added next is the sole difference.
    game.bakeTownBuildings(true);
    run.refreshWorld();
    state.townBuildingsBefore = run.world->townBuildings.size();
    game.editor.tool = EditorTool::TownBuilding;
    // The later steps take the last entry of the list for the building put up here.
    game.editTownBuilding({centre.x - 60.0f, centre.y + 60.0f}, false);
    run.refreshWorld();
    const bool passed =
        run.world->townBuildingsListed && run.world->townBuildings.size() == state.townBuildingsBefore + 1;
    selftestResultLine(run, "bake and put up a town building", passed);
}

void dragTownBuildingStep(SelftestRun& run, TownStepState& state) {
    Game& game = run.game;
    state.styleKept = false;
    bool follow = false, same = false;
    if (!run.world->townBuildings.empty()) {
        const size_t              i = run.world->townBuildings.size() - 1;
        // The two drags push snapshots of their own. The history is copied here and put back
        // afterwards, so the later undos do not land on the drags.
        const std::vector<MapDef> undoKept = game.editor.undoList;
        const uint64_t            droppedKept = game.editor.droppedUndoCount;
        const std::vector<uint8_t> s0 = navBlockSnapshot(*run.world);
        const std::vector<int32_t> c0 = townBuildingCells(*run.world, i);
        const glm::vec2            p{run.world->townBuildings[i].x, run.world->townBuildings[i].z};
        // Zero is a value positionStyleHash never returns, so a match after the drag shows that
        // the drag itself stored the style.
        run.world->townBuildings[i].style = 0;

        dragTownBuildingTo(run, i, {p.x, p.y + 30.0f});
        // The index is tested again because the drag may have changed the list. The expected style
        // comes from p, where the building stood, and not from where it went.
        if (i < run.world->townBuildings.size())
            state.styleKept = static_cast<uint32_t>(run.world->townBuildings[i].style) == positionStyleHash(p);
        follow = cellsFollow(run.world->navGrid, c0, townBuildingCells(*run.world, i));

        dragTownBuildingTo(run, i, p);
        // The list as it was, with the count of snapshots it let go; what the two
        // drags' pushes could give back is gone with them.
        game.editor.undoList = undoKept;
        game.editor.droppedUndoCount = droppedKept;
        game.editor.undoDroppedByPush.clear();
        game.editor.redoClearedByPush.clear();
        game.editor.pushMayBeGivenBack = false;
        // Compares the blocks of the whole grid, so a cell left blocked or wrongly freed anywhere
        // along the drag is noticed.
        same = navBlockSnapshot(*run.world) == s0;
    }
    selftestResultLine(run, "drag a town building there and back: its nav cells follow it", follow && same);
}

void knockDownStep(SelftestRun& run, const TownStepState& state) {
    Game& game = run.game;
    if (!run.world->townBuildings.empty()) {
        // A town building is picked by its index in the list and has no entity. The last one is
        // the building put up by hand.
        game.editor.pick = Pick{PickKind::TownBuilding, run.world->townBuildings.size() - 1, kNullEntity};
        game.editor.picks.clear();
        game.transformPicked(0.5f, 1.0f, 1.1f);
        run.refreshWorld();
        // Relies on the pick still naming the same building after it was turned and raised.
        game.deletePick();
        run.refreshWorld();
    }
    selftestResultLine(run, "turn, raise and knock it down",
                       run.world->townBuildings.size() == state.townBuildingsBefore);
}

void everyPlotStep(SelftestRun& run) {
    Game& game = run.game;
    // One snapshot covers the whole loop, so a single undo takes back all the plot changes.
    game.pushUndo();
    for (const PlotDef& plot : run.world->rules.town.plots) {
        // Asked again in each round because laying the buildings out anew can change the list, and
        // entry 0 is written next.
        if (run.world->townBuildings.empty()) break;
        // The building keeps a pointer into the rules' list of plots, not a copy, so that list
        // must stay in place while the building refers to it.
        run.world->townBuildings[0].plot = &plot;
        game.relayTownBuildings();
        run.refreshWorld();
    }
    selftestResultLine(run, "make a town building every plot in turn", true);
}

void industrialLandStep(SelftestRun& run) {
    Game&           game = run.game;
    const glm::vec2 centre{run.width() * 0.5f, run.depth() * 0.5f};
    game.editor.tool = EditorTool::LandUseArea;
    game.editor.landUseKind = 3;
    // Streets laid here would count among the roads read before "draw a road",
    // which the closing undo then takes away again.
    game.editor.layOutStreets = false;
    drawAndFinish(run, squareAround({centre.x + 80.0f, centre.y - 80.0f}, 60.0f));
    // Drawing land over a baked town must not turn its fixed list back into a laid-out one.
    const bool   fixed = run.world->townBuildingsListed;
    const size_t t = run.world->townBuildings.size();
    // The position is copied, since the building itself is meant to disappear when the land is
    // cleared. With no buildings the centre of the map is cleared instead.
    const glm::vec2 p0 = run.world->townBuildings.empty()
                             ? centre
                             : glm::vec2(run.world->townBuildings[0].x, run.world->townBuildings[0].z);
    // Kind 0 clears the land use inside the outline.
    game.editor.landUseKind = 0;
    drawAndFinish(run, squareAround(p0, 15.0f));
    const std::vector<TownBuilding>& buildings = run.world->townBuildings;
    // The circle of 15 touches the sides of the 30 m square from inside, so buildings near the
    // corners are not judged. An empty list passes.
    const bool cleared = std::all_of(buildings.begin(), buildings.end(), [&](const TownBuilding& b) {
        return std::hypot(b.x - p0.x, b.z - p0.y) > 15.0f;
    });
    selftestResultLine(run, "draw industrial land in a baked town, clear land round a building",
                       fixed && buildings.size() <= t && cleared);
}

//-----------------------------------------------------------------------------
// [SECTION] Roads
//-----------------------------------------------------------------------------

void drawRoadStep(SelftestRun& run) {
    Game&           game = run.game;
    const glm::vec2 centre{run.width() * 0.5f, run.depth() * 0.5f};
    game.editor.tool = EditorTool::Road;
    game.editor.drawPoints = {{centre.x - 80.0f, centre.y - 80.0f}, {centre.x + 80.0f, centre.y - 70.0f}};
    const size_t r1 = run.world->roads.size();
    // Handed on through the run and not through TownStepState, because the closing undo that reads
    // it lies outside this group.
    run.roadsBefore = r1;
    game.finishDrawing();
    run.refreshWorld();
    selftestResultLine(run, "draw a road", run.world->roads.size() == r1 + 1);
}

void bendAndBridgeStep(SelftestRun& run) {
    Game&           game = run.game;
    const glm::vec2 centre{run.width() * 0.5f, run.depth() * 0.5f};
    bool            passed = false;
    if (!run.world->roads.empty()) {
        const size_t   k = run.world->roads.size() - 1;
        // A full copy, because relayRoad needs the old course after the road has been changed in
        // place.
        const RoadPath former = run.world->roads[k];
        // Pushed before the first change, so the snapshot holds the unbent road.
        game.pushUndo();
        RoadPath&   road = run.world->roads[k];
        // The deck lies 6 m above the ground at the new bend, and equal heights at both ends make
        // it level.
        const float deck = run.world->terrain.heightAt(centre.x, centre.y - 95.0f) + 6.0f;
        // Goes between the first and the last point. The road drawn in the step before has two, so
        // three are expected afterwards.
        road.points.insert(road.points.begin() + 1, MapPoint{centre.x, centre.y - 95.0f});
        // Both distances run along the road. The first leg is about 81 m long after the bend, so a
        // bridge from 40 to 80 ends just before the corner.
        road.spans = {SpanProfile{.from = 40.0f, .to = 80.0f, .deckFrom = deck, .deckTo = deck}};
        game.relayRoad(k, former);
        run.refreshWorld();
        passed = k < run.world->roads.size() && run.world->roads[k].points.size() == 3 &&
                 !run.world->roads[k].spans.empty();
    }
    selftestResultLine(run, "bend it and bridge it", passed);
}

}  // namespace bkn::selftest_town

namespace bkn {

//-----------------------------------------------------------------------------
// [SECTION] The group
//-----------------------------------------------------------------------------

void townAndRoadSteps(SelftestRun& run) {
    using namespace selftest_town;
    // One state for the whole group; the steps fill it in for one another, so their order is
    // fixed.
    TownStepState state;
    chainLinkFenceStep(run);
    powerLineStep(run, state);
    streetLightsStep(run, state);
    // Has to come before any further edit: it takes snapshots off the top of the history, and
    // those must be the ones counted in the two steps above.
    undoPowerLineStep(run, state);

    residentialAreaStep(run, state);
    streetsLaidOutStep(run, state);
    paintLandUseStep(run);
    // From here to the industrial land the steps work on the baked town, so none of them may be
    // moved in front of this one.
    putUpTownBuildingStep(run, state);
    dragTownBuildingStep(run, state);
    selftestResultLine(run, "a dragged town building keeps its style", state.styleKept);
    knockDownStep(run, state);
    everyPlotStep(run);
    industrialLandStep(run);

    // The next step bends the last road in the list, which must be the one drawn here.
    drawRoadStep(run);
    bendAndBridgeStep(run);
}

}  // namespace bkn
