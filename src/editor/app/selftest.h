#pragma once
// The editor's self-test: a fixed run of named steps over the live document,
// each reported as one PASS or FAIL line with its seconds, then everything
// undone, the document written once to a scratch folder and a summary.
// Scratch files live in a folder of the run's own under the system's
// temporary folder, so two runs at once never touch each other's files.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

namespace bkn {

class Game;
class MapEditorApp;
class MatchWorld;
struct Pick;
enum class EditorTool : int32_t;

// What every step shares: the step clock, the failures, the game and its current world.
struct SelftestRun {
    explicit SelftestRun(Game& g) : game(g) {}

    uint64_t    stepStart = 0;   // SDL_GetTicks (ms) when the current step began
    int32_t     failures  = 0;
    Game&       game;
    MatchWorld* world = nullptr;  // refreshed after every frame and every operation that replaces it
    // This run's own folder (mkdtemp); the scratch names are made inside it.
    std::filesystem::path scratchRoot;

    // Compared by "undo it all": taken after the first frame.
    struct Start {
        bool   townBuildingsFixed = false;
        size_t fields = 0, areas = 0, lots = 0, boundaries = 0, placed = 0;
    } start;
    // Roads just before "draw a road"; "undo it all" compares the count with it.
    size_t roadsBefore = 0;

    // The world pointer again, after an operation that may have replaced the world.
    void refreshWorld();
    // Width and depth of the map in metres; the centre is half of each.
    float width() const;
    float depth() const;
    // A scratch file or folder of this run: name inside scratchRoot.
    std::filesystem::path scratch(std::string_view name) const;
};

// One group of feature steps: runs its steps in order, each ending with one
// selftestResultLine (conditional steps may print none).
using SelftestSteps = std::function<void(SelftestRun&)>;

// The self-test on the initialised application, all of it or one part (an empty
// part: all); true when no step failed. An unknown part fails with its name logged.
bool runEditorSelftest(MapEditorApp& app, std::string_view part = {});
// The runner over the given feature steps, then "undo it all", the save step
// and the summary. Tests hand it a short list of their own.
bool runSelftestSteps(MapEditorApp& app, const std::vector<SelftestSteps>& groups);

// Logs "[PASS|FAIL] editor selftest: name (s)", counts a failure, draws one frame
// and restarts the step clock.
void selftestResultLine(SelftestRun& run, const std::string& name, bool passed);
// One frame of the game's view (not the editor's windows), then the world refreshed.
void selftestFrame(SelftestRun& run);

// Removes a file or a folder with everything in it; an error is logged, never
// thrown. True when nothing is left there.
bool removeScratch(const std::filesystem::path& path);

// ---- the feature steps, in their order
// Ground, clipboard, stamps, heightmap, ambience, mirror, farmland, box
// selection, starts, prefabs and stations.
void groundAndMapSteps(SelftestRun& run);
// Fences, power lines, street lights, towns and roads.
void townAndRoadSteps(SelftestRun& run);
// Precise paint, shore and scatter, lot areas, lots and boundaries.
void paintAndLotSteps(SelftestRun& run);
// Units, ships, harbour walls, the data reload and missions.
void unitAndMissionSteps(SelftestRun& run);

// ---- queries the steps share (all read the run's current world)
// Largest height change one brush of tool makes at p: 13 samples along x, ten
// 0.25-s dabs of radius 14 m, undone again.
float selftestBrushEffect(SelftestRun& run, EditorTool tool, glm::vec2 p);
// One byte per navigation cell, row by row: bit 0 blocked for class 0, bit 1 for class 2.
std::vector<uint8_t> navBlockSnapshot(const MatchWorld& world);
// The navigation cells the town building covers; empty beyond the table.
std::vector<int32_t> townBuildingCells(const MatchWorld& world, size_t index);
// Makes pick the current pick and drags it from origin to point, as a user's drag would.
void dragPickTo(SelftestRun& run, const Pick& pick, glm::vec2 origin, glm::vec2 point);
// Picks the town building and drags it to point, as a user's drag would.
void dragTownBuildingTo(SelftestRun& run, size_t index, glm::vec2 point);
// The tarmac paint byte at the vertex nearest the point.
uint8_t tarmacAt(const MatchWorld& world, glm::vec2 point);
// Entities placed on the map (units, structures, civilian buildings).
size_t fromMapCount(const MatchWorld& world);
// Index of the first definition whose id is name; 0 when none is.
template <typename Def>
size_t indexOfDefNamed(const std::vector<const Def*>& defs, std::string_view name) {
    for (size_t i = 0; i < defs.size(); ++i)
        if (defs[i] != nullptr && defs[i]->id == name) return i;
    return 0;
}
// The drawing points replaced by these, then the shape finished.
void drawAndFinish(SelftestRun& run, const std::vector<glm::vec2>& points);

}  // namespace bkn
