// The self-test's steps on the map's things: farmland, box selection, starts, prefabs and stations.
//
// [SECTION] Farmland
// [SECTION] Box selection
// [SECTION] Starts, prefabs and stations

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include <SDL3/SDL.h>
#include <glm/geometric.hpp>

#include "data/railway_defs.h"
#include "data/rules.h"
#include "editor/app/selftest_ground_local.h"
#include "editor/tools/farmland_edit.h"
#include "editor/tools/tools_table.h"
#include "game/game.h"
#include "sim/match_world.h"

namespace bkn::selftest_ground {

namespace {

// Drives the editor's map tools much as a user would and reports the outcomes with
// selftestResultLine. The steps note counts, act through run.game, call refreshWorld and then
// compare run.world with what they noted. They share run.game.editor, so the tool, picks and drag
// state set by one step carry over to the next unless something clears them. The box, prefab and
// station steps undo what they made and the start step takes off the start it added, while the
// field drawn by the farmland step stays on the map.
glm::vec2 centreOf(const SelftestRun& run) { return {run.width() / 2.0f, run.depth() / 2.0f}; }

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Farmland
//-----------------------------------------------------------------------------

bool shapeInsideBox(const MapField& field) {
    // Unit vectors along the field's length and across it; at angle 0 they are (1, 0) and (0, 1).
    const glm::vec2 along{std::cos(field.angle), std::sin(field.angle)};
    const glm::vec2 across{-along.y, along.x};
    const glm::vec2 centre{field.x, field.z};
    for (const MapPoint& point : field.shape) {
        // Dotting the offset with each axis gives the distance from the centre in the field's own
        // frame, so a turned field is tested like an unturned one. The 0.01 slack absorbs rounding
        // for points right on the edge. An empty shape passes, so the caller checks the point
        // count as well.
        const glm::vec2 offset = glm::vec2(point.x, point.z) - centre;
        if (std::fabs(glm::dot(offset, along)) > field.halfLength + 0.01f) return false;
        if (std::fabs(glm::dot(offset, across)) > field.halfWidth + 0.01f) return false;
    }
    return true;
}

// The checks build on one another: the field drawn here is the one then sown, reshaped and
// dragged, found each time as the last of world->fields.
void farmlandSteps(SelftestRun& run) {
    Game& game = run.game;
    const glm::vec2 c = centreOf(run);

    const size_t g = game.farmland.fields.size();
    game.bakeFarmland(true);
    run.refreshWorld();
    const size_t baked = run.world->fields.size();
    // Baking may give fewer fields than the farmland held, but not more, and none only if there
    // were none: with 5 before, 1 to 5 pass.
    selftestResultLine(run, "bake farmland", baked <= g && (g == 0 || baked >= 1));

    const size_t f0 = run.world->fields.size();
    game.editor.tool = EditorTool::Field;
    drawAndFinish(run, {{c.x - 30.0f, c.y}, {c.x + 30.0f, c.y}, {c.x, c.y + 20.0f}});
    selftestResultLine(run, "draw a field",
                       run.world->fields.size() == f0 + 1 && game.editor.pick.kind == PickKind::Field);

    game.editor.randomCrop = true;
    if (!run.world->fields.empty()) {
        const MapField& last = run.world->fields.back();
        game.sowCropAt({last.x, last.z}, true);
        run.refreshWorld();
    }
    // The drawn points span 60 in x, half of which is 30. Times the 1.2 passed here that makes 36,
    // so the bound of 35 below tells a scaled field from an unscaled one.
    game.transformPicked(0.3f, 0.0f, 1.2f);
    run.refreshWorld();
    selftestResultLine(run, "sow and reshape it",
                       !run.world->fields.empty() && run.world->fields.back().halfLength > 35.0f);

    bool inside = false;
    // The undo entry goes in before the field is edited in place, and the reference to the field
    // is taken only after the refresh.
    game.pushUndo();
    run.refreshWorld();
    if (!run.world->fields.empty()) {
        MapField& field = run.world->fields.back();
        field.shape = fieldCorners(field);
        if (field.shape.size() > 1) {
            // A quarter turn from the field's angle points across it, so point 1 moves 15
            // sideways: at angle 0 its z drops by 15 and its x stays.
            const float a = field.angle + std::numbers::pi_v<float> / 2.0f;
            field.shape[1].x -= 15.0f * std::cos(a);
            field.shape[1].z -= 15.0f * std::sin(a);
        }
        field.fitToCorners();
        game.buildFarmland();
        run.refreshWorld();
        // Looked up again after the rebuild and refresh rather than through the older reference.
        // The count of 8 also stops an emptied shape from passing shapeInsideBox.
        const MapField& fitted = run.world->fields.back();
        inside = fitted.shape.size() == 8 && shapeInsideBox(fitted);
    }
    selftestResultLine(run, "drag one of its points", inside);
}

//-----------------------------------------------------------------------------
// [SECTION] Box selection
//-----------------------------------------------------------------------------

// Clears the multi-selection and the current pick.
void pickNothing(EditorState& st) {
    st.picks.clear();
    st.pick = Pick{};
}

// A spot near the centre where a box picks nothing; (cx - 70, cz + 70) when none is free.
glm::vec2 freeSpot(SelftestRun& run) {
    Game& game = run.game;
    const glm::vec2 c = centreOf(run);
    for (int32_t i = 0; i < 400; ++i) {
        // Walks a 20 by 20 grid with a spacing of 23: i = 0 lies at (-230, -230) from the centre,
        // i = 210 on the centre itself and i = 399 at (207, 207).
        const glm::vec2 p{c.x + static_cast<float>((i % 20) - 10) * 23.0f, c.y + static_cast<float>((i / 20) - 10) * 23.0f};
        // Reaches from 4 before p to 14 past it in x, wider than the box boxSelectionStep later
        // draws round its props, so a free spot holds nothing else that box could catch.
        game.boxSelect({p.x - 4.0f, p.y - 4.0f}, {p.x + 14.0f, p.y + 4.0f}, false);
        // A hit can show in picks or in pick, so both have to be empty. The selection is cleared
        // before returning or trying the next spot.
        const bool free = game.editor.picks.empty() && game.editor.pick.kind == PickKind::None;
        pickNothing(game.editor);
        if (free) return p;
    }
    return {c.x - 70.0f, c.y + 70.0f};
}

// Puts three props straight into the world, selects, drags, turns and deletes them as a group,
// then restores the list. With no prop to place it returns early and writes no result line.
void boxSelectionStep(SelftestRun& run) {
    Game& game = run.game;
    EditorState& st = game.editor;
    const ToolLists& lists = placingToolLists(st, run.world->rules);
    if (lists.props.empty()) return;
    const std::string model = lists.props.front()->id;

    const glm::vec2 spot = freeSpot(run);
    // p0 is the index of the first test prop and e0 the undo depth before the step; the checks and
    // the cleanup count from these.
    const size_t p0 = run.world->decorProps.size();
    const size_t e0 = st.undoList.size();
    for (int32_t k = 0; k < 3; ++k)
        run.world->decorProps.push_back({.id = model, .x = spot.x + 4.0f * static_cast<float>(k), .z = spot.y});
    game.rebuildScenery();
    run.refreshWorld();

    st.tool = EditorTool::Select;
    // Covers x from -2 to +10 round the spot, which takes in the props at 0, 4 and 8. Indices from
    // p0 up show that the picks are the new props and not older ones.
    game.boxSelect({spot.x - 2.0f, spot.y - 2.0f}, {spot.x + 10.0f, spot.y + 2.0f}, false);
    const bool boxed = st.picks.size() == 3 && st.pick.kind == PickKind::None &&
                       std::all_of(st.picks.begin(), st.picks.end(), [&](const Pick& pick) {
                           return pick.kind == PickKind::Prop && pick.index >= p0;
                       });

    // Recreates the state of a drag that has just begun: one origin per pick in the order of
    // picks, the press point, and no undo taken yet.
    st.dragOrigins.clear();
    for (const Pick& member : st.picks) st.dragOrigins.push_back(game.pickPosition(member));
    st.pressPoint = spot;
    st.draggingPicks = true;
    st.undoTakenThisDrag = false;
    game.dragPicked({spot.x, spot.y + 12.0f});
    game.dropPicked();
    run.refreshWorld();
    // Dragging three props must cost exactly one undo entry, not three. The size test comes first
    // because the loop below indexes up to p0 + 2.
    bool moved = st.undoList.size() == e0 + 1 && run.world->decorProps.size() >= p0 + 3;
    for (size_t k = 0; moved && k < 3; ++k) moved = std::fabs(run.world->decorProps[p0 + k].z - (spot.y + 12.0f)) <= 0.01f;

    game.turnPick(0.5f);
    run.refreshWorld();
    const bool turned = run.world->decorProps.size() > p0 && std::fabs(run.world->decorProps[p0].yaw - 0.5f) <= 0.01f;

    // Counted before the deletion, which has to leave picks empty. With 3 picked, the list must
    // shrink back to p0.
    const size_t k = st.picks.size();
    game.deletePicked();
    run.refreshWorld();
    const bool gone = run.world->decorProps.size() + k == p0 + 3 && st.picks.empty();

    while (st.undoList.size() > e0) {
        const size_t before = st.undoList.size();
        undo(run);
        if (st.undoList.size() >= before) break;  // an undo that takes nothing would never end
    }
    std::vector<MapObject>& props = run.world->decorProps;
    // The props were added without an undo entry, so undoing the group edits brings them back
    // instead of removing them. They are cut off by hand, and only after the undos, which could
    // otherwise restore them.
    if (props.size() > p0) props.erase(props.begin() + static_cast<std::ptrdiff_t>(p0), props.end());
    game.rebuildScenery();
    run.refreshWorld();

    const bool passed = boxed && moved && turned && gone;
    if (!passed)
        SDL_Log("       boxed %d, moved %d, turned %d, gone %d (%zu picked)", boxed ? 1 : 0, moved ? 1 : 0,
                turned ? 1 : 0, gone ? 1 : 0, k);
    selftestResultLine(run, "box: three props picked, moved, turned and deleted together", passed);
}

//-----------------------------------------------------------------------------
// [SECTION] Starts, prefabs and stations
//-----------------------------------------------------------------------------

void startStep(SelftestRun& run) {
    Game& game = run.game;
    const glm::vec2 c = centreOf(run);
    const int32_t n = run.world->seatsInPlay();
    game.editor.tool = EditorTool::Start;
    // Starts count from 0, so the number in play is also the next free one: with 3 in play, 3 is
    // the fourth.
    game.editor.chosenStart = n;
    const std::vector<TownBuilding>& buildings = run.world->townBuildings;
    const glm::vec2 p = buildings.empty() ? glm::vec2(c.x - 80.0f, c.y - 80.0f)
                                          : glm::vec2(buildings[buildings.size() / 2].x, buildings[buildings.size() / 2].z);
    game.placeWithTool(p, false);
    run.refreshWorld();
    bool placed = false;
    // Below the limit the count must rise by one, and the second call, passing true, takes the
    // start off again. With every seat in use the first call must change nothing, and there is
    // nothing to take off.
    if (n < kSeatCount) {
        placed = run.world->seatsInPlay() == n + 1;
        game.placeWithTool(c, true);
        run.refreshWorld();
    } else {
        placed = run.world->seatsInPlay() == n;
    }
    selftestResultLine(run, "add a start and take it off", placed && run.world->seatsInPlay() == n);
}

// The prefabs the Prop list offers, in its order.
std::vector<const PrefabDef*> listedPrefabs(const Rules& rules) {
    std::vector<const PrefabDef*> listed;
    // The pointers lead into rules.prefabs and hold only while it stays unchanged; prefabsStep
    // compares them by address with chosenPrefab().
    for (const PrefabDef& prefab : rules.prefabs)
        if (rules.prefabs.loaded(prefab)) listed.push_back(&prefab);
    return listed;
}

void prefabsStep(SelftestRun& run) {
    Game& game = run.game;
    EditorState& st = game.editor;
    const glm::vec2 c = centreOf(run);
    st.tool = EditorTool::Prop;
    st.placeHeading = std::numbers::pi_v<float> / 2.0f;
    const size_t singles = placingToolLists(st, run.world->rules).props.size();
    const std::vector<const PrefabDef*> prefabs = listedPrefabs(run.world->rules);

    // Having no prefab to place counts as a failure, not as an empty success.
    bool every = !prefabs.empty();
    for (size_t index = 0; index < prefabs.size(); ++index) {
        const PrefabDef& prefab = *prefabs[index];
        // Prefabs follow the single props in the list: with 40 singles, the third prefab is item
        // 42.
        st.chosenItem = singles + index;
        const size_t before = run.world->decorProps.size();
        game.placeWithTool(c, false);
        run.refreshWorld();
        const std::vector<MapObject>& props = run.world->decorProps;
        const size_t after = props.size();
        const bool chosen = game.chosenPrefab() == &prefab;
        // Copied before the undo, which can change the list props refers to; the log line needs
        // the name afterwards.
        const std::string lastModel = props.empty() ? std::string("-") : props.back().id;
        const ModelDef* lastPart = prefab.pieces.empty() ? nullptr : prefab.pieces.back().model;
        // Each piece must add one prop, and the last prop must be the prefab's last piece. A
        // prefab without pieces fails, as lastPart is then null.
        const bool placed = chosen && after == before + prefab.pieces.size() && lastPart != nullptr &&
                            !props.empty() && props.back().id == lastPart->id;
        undo(run);
        const size_t undone = run.world->decorProps.size();
        if (!placed || undone != before) {
            SDL_Log("       %s: placed %d (%zu pieces, decor %zu -> %zu, prefab %d, last %s), after undo %zu",
                    prefab.id.c_str(), placed ? 1 : 0, prefab.pieces.size(), before, after, chosen ? 1 : 0,
                    lastModel.c_str(), undone);
            every = false;
        }
    }
    // Put back so that later placements don't inherit a prefab or the quarter turn.
    st.chosenItem = 0;
    st.placeHeading = 0.0f;
    selftestResultLine(run, "place the prefabs and undo them", every);
}

// Every station's town zone is in the town list and marked as a station's.
bool stationZonesRight(const MatchWorld& world) {
    // The range test runs before the index is used, so a town past the end gives false instead of
    // a bad read. A world without stations gives true.
    return std::all_of(world.stations.begin(), world.stations.end(), [&](const RailStation& station) {
        return station.town < world.towns.size() && world.towns[static_cast<size_t>(station.town)].fromStation;
    });
}

// The last station picked and dragged by offset, as a user's drag would.
void dragLastStation(SelftestRun& run, glm::vec2 offset) {
    Game& game = run.game;
    EditorState& st = game.editor;
    if (run.world->stations.empty()) return;
    st.pick = Pick{PickKind::Station, run.world->stations.size() - 1, kNullEntity};
    st.picks.clear();
    // The pick must be set before its position is asked for. Using that position as the press
    // point too makes the drag exactly offset long.
    const glm::vec2 origin = game.currentPickPosition();
    st.pickOrigin = origin;
    st.pressPoint = origin;
    st.draggingPick = true;
    st.undoTakenThisDrag = false;
    game.dragPick(origin + offset);
    game.dropPick();
    run.refreshWorld();
}

void stationStep(SelftestRun& run) {
    Game& game = run.game;
    EditorState& st = game.editor;
    const glm::vec2 c = centreOf(run);
    const size_t s0 = run.world->stations.size();
    st.tool = EditorTool::Station;
    game.placeWithTool({c.x + 20.0f, c.y - 60.0f}, false);
    run.refreshWorld();
    const bool placed = run.world->stations.size() == s0 + 1 && st.pick.kind == PickKind::Station;

    std::vector<MapStation> list = game.listStations();
    bool kept = false;
    if (placed && !list.empty()) {
        list.back().name = "Halt";
        list.back().delivery = 300;
        // Taken before the rebuild, so the edit can be undone.
        game.pushUndo();
        game.rebuildStations(list);
        run.refreshWorld();
        // Reads the edit back from a captured document, which shows that name and pay survive the
        // way from list to world to document.
        const MapDef doc = game.captureEditorDoc();
        kept = !doc.stations.empty() && doc.stations.back().delivery == 300 && doc.stations.back().name == "Halt";
    }

    dragLastStation(run, {15.0f, 0.0f});
    // Placed at c.x + 20 and dragged by 15, the station should stand at c.x + 35, give or take
    // 0.5. kept carries the earlier results along, so ok below needs placing, editing, moving and
    // deleting all to have worked.
    const bool moved = kept && run.world->stations.size() == s0 + 1 &&
                       std::fabs(run.world->stations.back().site.x - (c.x + 35.0f)) <= 0.5f;

    if (!run.world->stations.empty()) {
        st.pick = Pick{PickKind::Station, run.world->stations.size() - 1, kNullEntity};
        st.picks.clear();
        game.deletePick();
        run.refreshWorld();
    }
    const bool ok = moved && run.world->stations.size() == s0;

    // Brings the deleted station back, with at most four undos.
    for (int32_t i = 0; i < 4 && run.world->stations.size() != s0 + 1; ++i) undo(run);
    const bool back = run.world->stations.size() == s0 + 1;
    // Undoes further through the drag and the edit, which leave the count at s0 + 1, until the
    // placement is gone too. It gives up when an undo doesn't shrink the list, since the loop
    // might then never end.
    while (!st.undoList.empty() && run.world->stations.size() != s0) {
        const size_t before = st.undoList.size();
        undo(run);
        if (st.undoList.size() >= before) break;
    }
    const bool zones = stationZonesRight(*run.world);
    const size_t stations = run.world->stations.size();
    const bool passed = ok && back && zones && stations == s0;
    if (!passed)
        SDL_Log("       ok %d, back %d, zones %d, stations %zu (had %zu)", ok ? 1 : 0, back ? 1 : 0, zones ? 1 : 0,
                stations, s0);
    selftestResultLine(run, "station: placed, its trains set to pay 300, moved, deleted; undone, its capture zone right",
                       passed);
}

}  // namespace bkn::selftest_ground
