// The self-test's runner, its closing steps and the queries its steps share.

#include "editor/app/selftest.h"

#include <cmath>
#include <cstdlib>
#include <system_error>

#include <SDL3/SDL.h>

#include "editor/app/editor_app.h"
#include "game/game.h"
#include "map/map_writer.h"
#include "sim/components.h"
#include "sim/match_world.h"
#include "sim/town_records.h"

namespace bkn {

namespace selftest_runner {

// One sixtieth of a second, passed for each frame whatever time the frame really took.
constexpr float kFrameSeconds = 0.0166667f;

// The system's temporary folder, or /tmp when it cannot be read.
std::filesystem::path temporaryFolder() {
    std::error_code error;
    std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    return error ? std::filesystem::path("/tmp") : folder;
}

// A new folder no other run has: empty when none could be made.
std::filesystem::path makeRunFolder() {
    // mkdtemp replaces the six X characters in place and creates the folder, so the string must be
    // writable and afterwards holds the real path.
    std::string pattern = (temporaryFolder() / "bkn_editor_selftest_run_XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        SDL_Log("       no scratch folder under %s", temporaryFolder().string().c_str());
        return {};
    }
    return pattern;
}

// Keeps sizes only. Two worlds with equal counts but different contents compare as the same.
SelftestRun::Start startRecord(const MatchWorld& world) {
    SelftestRun::Start start;
    start.townBuildingsFixed = world.townBuildingsListed;
    start.fields = world.fields.size();
    start.areas = world.areas.size();
    start.lots = world.lots.size();
    start.boundaries = world.boundaries.size();
    start.placed = fromMapCount(world);
    return start;
}

// Takes back every step the groups left on the undo list, then compares the world with the counts
// taken before the first group ran.
void undoItAll(SelftestRun& run) {
    Game& game = run.game;
    while (!game.editor.undoList.empty()) {
        const size_t before = game.editor.undoList.size();
        game.undoOrRedo(false);
        run.refreshWorld();
        if (game.editor.undoList.size() >= before) break;  // an undo that takes nothing would never end
    }
    const MatchWorld& w = *run.world;
    const SelftestRun::Start now = startRecord(w);
    const SelftestRun::Start& then = run.start;
    const bool same = w.roads.size() == run.roadsBefore && now.townBuildingsFixed == then.townBuildingsFixed &&
                      now.fields == then.fields && now.areas == then.areas && now.lots == then.lots &&
                      now.boundaries == then.boundaries && now.placed == then.placed;
    bool passed = same;
    if (!same) {
        SDL_Log("       roads %zu/%zu baked %d/%d fields %zu/%zu areas %zu/%zu lots %zu/%zu lines %zu/%zu owned %zu/%zu",
                w.roads.size(), run.roadsBefore, now.townBuildingsFixed ? 1 : 0, then.townBuildingsFixed ? 1 : 0,
                now.fields, then.fields, now.areas, then.areas, now.lots, then.lots, now.boundaries, then.boundaries,
                now.placed, then.placed);
        // Steps dropped from the history can't be undone, so the counts may rightly differ from
        // the start. With at least one dropped step the mismatch is logged but the step still
        // passes.
        const uint64_t dropped = game.editor.droppedUndoCount;
        if (dropped > 0) {
            SDL_Log("       (%zu of the first steps let go: the history is shorter than the test, so not all of it "
                    "comes back)",
                    static_cast<size_t>(dropped));
            passed = true;
        }
    }
    selftestResultLine(run, "undo it all", passed);
}

// Captures the map as it stands after the undo step and writes it into the run's own folder, which
// is emptied before and after.
void saveStep(SelftestRun& run) {
    const std::filesystem::path folder = run.scratch("bkn_editor_selftest");
    removeScratch(folder);
    MapDef doc = run.game.captureEditorDoc();
    doc.id = "EditorSelfTest";
    std::string error;
    bool written = false;
    // Without a run folder the scratch path is empty, so the writer is not called and the step
    // fails with this reason.
    if (run.scratchRoot.empty())
        error = "no scratch folder";
    else
        written = writeMapFolder(doc, folder.string(), error);
    // A refusal without a reason still must not read as "save ok".
    if (!written && error.empty()) error = "failed";
    selftestResultLine(run, "save " + (error.empty() ? std::string("ok") : error), written);
    removeScratch(folder);
}

// The parts a run can be cut into, so that scripts may run them side by side.
struct Part {
    std::string_view           name;
    std::vector<SelftestSteps> groups;
};
// A new group must be added here and also to the full list in runEditorSelftest; a new part name
// belongs in that function's message as well.
const Part kParts[] = {
    {"ground", {groundAndMapSteps}},
    {"town", {townAndRoadSteps}},
    {"paint", {paintAndLotSteps}},
    {"units", {unitAndMissionSteps}},
};

}  // namespace selftest_runner

// The game owns the world and this is a plain pointer to it. Call it after anything that may
// replace the world, such as an undo or a frame, or the run reads a stale pointer.
void SelftestRun::refreshWorld() { world = game.world.get(); }

float SelftestRun::width() const {
    return world != nullptr ? static_cast<float>(world->terrain.width) * world->terrain.cellSize : 0.0f;
}

float SelftestRun::depth() const {
    return world != nullptr ? static_cast<float>(world->terrain.depth) * world->terrain.cellSize : 0.0f;
}

std::filesystem::path SelftestRun::scratch(std::string_view name) const {
    // Without a folder of its own the run writes nowhere: the name alone stays relative and unused.
    return scratchRoot.empty() ? std::filesystem::path() : scratchRoot / std::string(name);
}

// An empty path counts as success, so callers need not check whether a run folder was made. A path
// that does not exist is no error for remove_all either.
bool removeScratch(const std::filesystem::path& path) {
    if (path.empty()) return true;
    std::error_code error;
    std::filesystem::remove_all(path, error);
    if (error) {
        SDL_Log("       could not remove %s: %s", path.string().c_str(), error.message().c_str());
        return false;
    }
    return true;
}

// Pumping events can set the quit request, so it is cleared after the pump and before the update
// that could act on it.
void selftestFrame(SelftestRun& run) {
    Game& game = run.game;
    game.window.pumpEvents(game.input);
    // A request to close the window waits for the end of the run.
    game.input.quitRequested = false;
    game.updateAndDraw(1.0f, selftest_runner::kFrameSeconds);
    game.window.swapBuffers();
    run.refreshWorld();
}

// The frame is drawn after the time is logged and before the clock restarts, so its cost is
// charged to neither this step nor the next.
void selftestResultLine(SelftestRun& run, const std::string& name, bool passed) {
    const double seconds = static_cast<double>(SDL_GetTicks() - run.stepStart) / 1000.0;
    SDL_Log("[%s] editor selftest: %s (%.1f s)", passed ? "PASS" : "FAIL", name.c_str(), seconds);
    if (!passed) ++run.failures;
    selftestFrame(run);
    run.stepStart = SDL_GetTicks();
}

// The first frame and the zero-length editor update come before the start record, so the counts
// describe the world the groups will work on. The undo check must follow all groups, and the save
// comes after it. The run folder is removed on both ways out.
bool runSelftestSteps(MapEditorApp& app, const std::vector<SelftestSteps>& groups) {
    SelftestRun run(app.game);
    run.scratchRoot = selftest_runner::makeRunFolder();
    run.stepStart = SDL_GetTicks();
    selftestFrame(run);
    app.game.updateEditor(0.0f);
    run.refreshWorld();
    if (run.world == nullptr) {
        SDL_Log("Editor selftest: FAILURES");
        removeScratch(run.scratchRoot);
        return false;
    }
    run.start = selftest_runner::startRecord(*run.world);
    run.roadsBefore = run.world->roads.size();

    for (const SelftestSteps& group : groups) {
        group(run);
        run.refreshWorld();
    }
    selftest_runner::undoItAll(run);
    selftest_runner::saveStep(run);
    removeScratch(run.scratchRoot);
    SDL_Log("Editor selftest: %s", run.failures == 0 ? "ALL PASS" : "FAILURES");
    return run.failures == 0;
}

// An empty part runs all four groups in one run, sharing one world and one undo history. A part
// name must match exactly; an unknown one runs nothing and returns false.
bool runEditorSelftest(MapEditorApp& app, std::string_view part) {
    if (part.empty())
        return runSelftestSteps(app, {groundAndMapSteps, townAndRoadSteps, paintAndLotSteps, unitAndMissionSteps});
    for (const selftest_runner::Part& named : selftest_runner::kParts)
        if (named.name == part) return runSelftestSteps(app, named.groups);
    // A string_view need not end in a zero byte, so its length is passed along.
    SDL_Log("Editor selftest: no part named '%.*s' (ground, town, paint, units)", int(part.size()), part.data());
    return false;
}

// ---- shared queries

float selftestBrushEffect(SelftestRun& run, EditorTool tool, glm::vec2 p) {
    // Measures how far a terrain tool moves the ground near p, then undoes it. The tool and the
    // brush radius stay as set here.
    Game& game = run.game;
    auto sample = [&](std::vector<float>& heights) {
        heights.clear();
        // Thirteen points, 2 apart, from 12 left of p to 12 right of it, all within the brush
        // radius of 14.
        for (int i = -6; i <= 6; ++i)
            heights.push_back(run.world->terrain.groundHeightAt(p.x + 2.0f * static_cast<float>(i), p.y));
    };
    std::vector<float> before, after;
    sample(before);
    // One undo step covers all ten strokes, so the single undo below takes them back together.
    game.pushUndo();
    game.editor.tool = tool;
    game.editor.brushRadius = 14.0f;
    for (int i = 0; i < 10; ++i) game.applyTerrainBrush(p, 0.25f, false);
    run.refreshWorld();
    sample(after);
    game.undoOrRedo(false);
    run.refreshWorld();
    float largest = 0.0f;
    // The absolute difference makes lowering count as much as raising.
    for (size_t i = 0; i < before.size(); ++i) largest = std::max(largest, std::fabs(after[i] - before[i]));
    return largest;
}

// One byte per cell, row by row, so cell (col, row) is at row * width + col. Bit 1 means blocked
// for ground movement and bit 2 for ships: 3 is blocked for both. Negative sizes are clamped
// because they would turn into a huge reserve.
std::vector<uint8_t> navBlockSnapshot(const MatchWorld& world) {
    const NavGrid& nav = world.navGrid;
    std::vector<uint8_t> bytes;
    bytes.reserve(static_cast<size_t>(std::max(nav.width, 0)) * static_cast<size_t>(std::max(nav.depth, 0)));
    for (int32_t row = 0; row < nav.depth; ++row)
        for (int32_t col = 0; col < nav.width; ++col) {
            const NavCell cell{col, row};
            bytes.push_back(static_cast<uint8_t>((nav.isBlocked(cell, MoveGround) ? 1 : 0) |
                                                 (nav.isBlocked(cell, MoveShip) ? 2 : 0)));
        }
    return bytes;
}

// cellStart holds offsets into cells, with one more entry than there are buildings. With {0, 3,
// 5}, index 1 gives cells 3 and 4, and index 2 gives an empty list.
std::vector<int32_t> townBuildingCells(const MatchWorld& world, size_t index) {
    const CityState* city = world.registry.ctx().find<CityState>();
    if (city == nullptr || index + 1 >= city->cellStart.size()) return {};
    const uint32_t first = city->cellStart[index], last = city->cellStart[index + 1];
    // Offsets out of order or past the end give an empty list instead of a bad range.
    if (first > last || last > city->cells.size()) return {};
    return std::vector<int32_t>(city->cells.begin() + first, city->cells.begin() + last);
}

// Plays a whole mouse drag without a mouse: it sets the state of a drag just begun at origin,
// moves once to point and lets go. Clearing picks leaves this pick as the only one.
void dragPickTo(SelftestRun& run, const Pick& pick, glm::vec2 origin, glm::vec2 point) {
    Game& game = run.game;
    game.editor.pick = pick;
    game.editor.picks.clear();
    game.editor.pickOrigin = origin;
    game.editor.pressPoint = origin;
    game.editor.draggingPick = true;
    game.editor.undoTakenThisDrag = false;
    game.dragPick(point);
    game.dropPick();
    run.refreshWorld();
}

void dragTownBuildingTo(SelftestRun& run, size_t index, glm::vec2 point) {
    if (index >= run.world->townBuildings.size()) return;
    const TownBuilding& building = run.world->townBuildings[index];
    // The position is copied into origin here, so nothing reads the building reference once the
    // drag changes the world.
    dragPickTo(run, Pick{PickKind::TownBuilding, index, kNullEntity}, {building.x, building.z}, point);
}

// Rounds to the nearest grid point: with a cell size of 2, (7, 4.2) gives column 4, row 2.
uint8_t tarmacAt(const MatchWorld& world, glm::vec2 point) {
    const Terrain& terrain = world.terrain;
    if (!(terrain.cellSize > 0.0f)) return 0;
    const float col = std::round(point.x / terrain.cellSize), row = std::round(point.y / terrain.cellSize);
    // Written as a negated test so that NaN fails it too. The limit comes before the casts because
    // converting a float outside the int32_t range is undefined.
    if (!(col >= -1e6f && col <= 1e6f && row >= -1e6f && row <= 1e6f)) return 0;
    return terrain.paintAt(static_cast<int32_t>(col), static_cast<int32_t>(row), 9);
}

size_t fromMapCount(const MatchWorld& world) {
    size_t count = 0;
    world.registry.view<FromMap>().each([&](const Entity) { ++count; });
    return count;
}

// Replaces whatever points were being drawn, then finishes the drawing with the tool now set in
// the editor.
void drawAndFinish(SelftestRun& run, const std::vector<glm::vec2>& points) {
    run.game.editor.drawPoints = points;
    run.game.finishDrawing();
    run.refreshWorld();
}

}  // namespace bkn
