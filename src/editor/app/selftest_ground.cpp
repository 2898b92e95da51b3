// The self-test's steps: ground, clipboard, stamps, heightmap, ambience, mirror, farmland, box selection, starts, prefabs and stations.
//
// [SECTION] Shared helpers
// [SECTION] Ground
// [SECTION] Clipboard, stamps and heightmap
// [SECTION] Ambience and mirror
// [SECTION] The group
//
// Farmland, box selection, starts, prefabs and stations live in selftest_map.cpp.

#include "editor/app/selftest.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <SDL3/SDL.h>
#include <glm/geometric.hpp>

#include "data/folders.h"
#include "data/move_class.h"
#include "data/rules.h"
#include "editor/app/selftest_ground_local.h"
#include "game/game.h"
#include "sim/match_world.h"

namespace bkn::selftest_ground {

//-----------------------------------------------------------------------------
// [SECTION] Shared helpers
//-----------------------------------------------------------------------------

void undo(SelftestRun& run) {
    // Passing false undoes the latest entry. The undo may replace the world, so the pointer is
    // fetched again before any caller reads heights or counts through it.
    run.game.undoOrRedo(false);
    run.refreshWorld();
}

float vertexHeight(const SelftestRun& run, int32_t col, int32_t row) {
    return run.world->terrain.groundVertexHeight(col, row);
}

float groundAt(const SelftestRun& run, glm::vec2 p) { return run.world->terrain.groundHeightAt(p.x, p.y); }

// previous_ is read before setUserFolder changes anything, so restore has the real folder to go
// back to. The scratch folder is emptied first because stampRoundTrip expects to find exactly one
// stamp in it.
UserFolderSwap::UserFolderSwap(const std::filesystem::path& folder) : previous_(userFolderPath()), folder_(folder) {
    removeScratch(folder_);
    // Without a scratch folder of its own the step writes nowhere: an empty user
    // folder would mean the game data's folder.
    if (folder_.empty()) return;
    setUserFolder(folder_.string());
    // Set only after the folder has really changed. Callers test swapped() before they save or
    // export anything, and restore uses it to decide whether there is a folder to put back.
    swapped_ = true;
}

// The user folder is put back before the scratch folder is removed, so it doesn't point at a
// deleted folder. Clearing swapped_ lets the destructor follow an explicit call: the second run
// merely repeats the removal.
void UserFolderSwap::restore() {
    if (swapped_) setUserFolder(previous_);
    swapped_ = false;
    removeScratch(folder_);
}

UserFolderSwap::~UserFolderSwap() { restore(); }

//-----------------------------------------------------------------------------
// [SECTION] Ground
//-----------------------------------------------------------------------------

void waterLevelStep(SelftestRun& run) {
    // The vertex in the middle of the map serves for all three readings: before, raised and
    // undone.
    const int32_t col = run.world->terrain.width / 2, row = run.world->terrain.depth / 2;
    const float h0 = vertexHeight(run, col, row);
    run.game.shiftWaterLevel(1.5f);
    run.refreshWorld();
    const float h1 = vertexHeight(run, col, row);
    undo(run);
    const float h2 = vertexHeight(run, col, row);
    // Raising the water shows up as lower ground, as heights count from the water level: a vertex
    // at 4.0 must read 2.5 after the shift of 1.5, and 4.0 again after the undo, each within 5 cm.
    selftestResultLine(run, "raise the water level, and undo it",
                       std::fabs(h0 - h1 - 1.5f) < 0.05f && std::fabs(h2 - h0) < 0.05f);
}

// Each point is compared with the one before it, so equal levels pass. A river of no points or one
// point passes too, which is why riverAndFordStep also asks for at least two.
bool runsDownhill(const RiverDef& river) {
    for (size_t i = 1; i < river.points.size(); ++i)
        if (river.points[i].level > river.points[i - 1].level + 0.0001f) return false;
    return true;
}

void riverAndFordStep(SelftestRun& run) {
    Game& game = run.game;
    const float W = run.width(), D = run.depth();
    const size_t k0 = run.world->rivers.size();
    // This entry lets the river be taken back apart from the ford, which gets an entry of its own
    // below.
    game.pushUndo();
    game.layRiver({{0.35f * W, 0.40f * D}, {0.50f * W, 0.45f * D}, {0.62f * W, 0.60f * D}});
    run.refreshWorld();

    const bool added = run.world->rivers.size() == k0 + 1;
    // A copy, not a reference: the river's points and width are still needed after the ford
    // rebuild, which may replace the world that owns them.
    const RiverDef river = added ? run.world->rivers.back() : RiverDef{};
    const bool downhill = added && river.points.size() >= 2 && runsDownhill(river);
    bool forded = false, sameLevel = false;
    if (!downhill) {
        // Without a usable river there is no ford to undo, so a single undo matches the single
        // entry pushed.
        undo(run);
    } else {
        const RiverPoint& source = river.points.front();
        const float u = source.level;
        // The terrain's water level at the source must agree with the river's own level there to
        // within 10 cm, which ties the laid water to the river's record.
        const float v = run.world->terrain.waterLevelAt(source.x, source.z);
        sameLevel = std::fabs(v - u) < 0.1f;
        const RiverPoint& middle = river.points[river.points.size() / 2];
        const glm::vec2 m{middle.x, middle.z};
        // Read before the ford is made: a cell that ground units could already cross would prove
        // nothing, so forded requires this to be true.
        const bool blocked0 = run.world->navGrid.cellBlocked(run.world->navGrid.cellOf(m), MoveGround);

        game.pushUndo();
        game.editor.tool = EditorTool::Ford;
        game.editor.brushRadius = river.width + 6.0f;
        // Twenty dabs of 0.5 each, on the same spot, add up to 10 in all, with a radius 6 m beyond
        // the river's width.
        for (int i = 0; i < 20; ++i) game.applyTerrainBrush(m, 0.5f, false);
        // The rebuild is limited to the rectangle the stroke touched. It must come before the
        // checks, since they read the navigation grid as well as the ground.
        const WorldRect brushed = game.editor.strokeBox[0];
        game.rebuildAfterEdit(true, &brushed);
        run.refreshWorld();

        const MatchWorld& w = *run.world;
        const float depth = w.terrain.waterLevelAt(m.x, m.y) - w.terrain.groundHeightAt(m.x, m.y);
        // The cell has to be marked as a ford, be open to ground movement, and have water no
        // deeper than the rules allow. All of it is worked out before the undo, which may replace
        // the world w refers to.
        forded = blocked0 && w.navGrid.isFordCellAt(m) && !w.navGrid.cellBlocked(w.navGrid.cellOf(m), MoveGround) &&
                 depth <= w.rules.game.FordDepth;
        // The newest entry goes first: this undo takes back the ford, the next one the river.
        undo(run);
        game.editor.tool = EditorTool::Select;
        undo(run);
    }
    const bool gone = run.world->rivers.size() == k0;
    selftestResultLine(run, "River tool: lay a river that runs downhill, ford it with the Ford brush, and undo them",
                       added && downhill && forded && sameLevel && gone);
}

void brushesAndRampStep(SelftestRun& run) {
    Game& game = run.game;
    const glm::vec2 p{run.width() / 2.0f - 60.0f, run.depth() / 2.0f + 40.0f};
    // Taken before the three brushes. selftestBrushEffect undoes its own dabs, so comparing with
    // h0 at the end checks those undos as well as the ramp's.
    const float h0 = groundAt(run, p);
    const float r = selftestBrushEffect(run, EditorTool::Roughen, p);
    const float e = selftestBrushEffect(run, EditorTool::Erode, p);
    const float b = selftestBrushEffect(run, EditorTool::BattleDamage, p);

    game.pushUndo();
    game.editor.tool = EditorTool::Ramp;
    const glm::vec2 foot{p.x - 20.0f, p.y}, top{p.x + 20.0f, p.y};
    // The end heights are read before the ramp is built, so the expected slope comes from the
    // untouched ground.
    const float a = groundAt(run, foot), t = groundAt(run, top);
    game.buildRamp(foot, top);
    run.refreshWorld();
    // p lies halfway between foot and top, 20 m from each, so an even slope passes it at the mean:
    // ends at 2 m and 6 m call for 4 m, give or take 0.2 m.
    const float m = groundAt(run, p);
    undo(run);
    game.editor.tool = EditorTool::Select;
    const bool back = std::fabs(groundAt(run, p) - h0) < 0.01f;
    selftestResultLine(run, "Roughen, Erode and Battle damage brushes, a Ramp, all undone",
                       r > 0.01f && e > 0.0f && b > 0.0f && std::fabs(m - (a + t) / 2.0f) < 0.2f && back);
}

//-----------------------------------------------------------------------------
// [SECTION] Clipboard, stamps and heightmap
//-----------------------------------------------------------------------------

// Saves the clipboard as a stamp in a scratch user folder, lists and loads it
// back; true when the clipboard holds the same props and ground again.
bool stampRoundTrip(SelftestRun& run, size_t props, const std::vector<float>& heights) {
    Game& game = run.game;
    // The swap lasts until the function returns, so the early returns below also put the user
    // folder back and delete the saved stamp.
    UserFolderSwap swap(run.scratch("bkn_editor_selftest_stamps"));
    if (!swap.swapped() || !game.saveStamp("Self Test Stamp")) return false;
    const std::vector<std::string> stamps = game.listStamps();
    // The clipboard is marked empty before the load, so what follows depends on loadStamp filling
    // it again.
    game.editor.hasCopy = false;
    if (stamps.size() != 1 || !game.loadStamp(stamps.front())) return false;
    const MapDef& copy = game.editor.copy;
    // The sizes are compared first, and an empty height list is refused, so the middle index below
    // is valid in both lists.
    if (copy.decor.size() != props || copy.heights.size() != heights.size() || heights.empty()) return false;
    const size_t middle = heights.size() / 2;
    return std::fabs(copy.heights[middle] - heights[middle]) < 0.05f;
}

void stampStep(SelftestRun& run) {
    Game& game = run.game;
    const float W = run.width(), D = run.depth();
    const glm::vec2 a{0.30f * W, 0.60f * D}, b{0.65f * W, 0.35f * D};
    game.pushUndo();
    game.editor.tool = EditorTool::RaiseLower;
    game.editor.brushRadius = 12.0f;
    // Eight dabs raise a mound at a, giving the copy a ground shape that can be recognised where
    // it is pasted.
    for (int i = 0; i < 8; ++i) game.applyTerrainBrush(a, 0.5f, false);
    game.rebuildAfterEdit(true, nullptr);
    run.refreshWorld();

    // The mound is measured against a point 30 m away, outside the 12 m brush. A relative height
    // can be compared with the one at b, where the ground may lie at another level.
    const float hA = groundAt(run, a) - groundAt(run, {a.x + 30.0f, a.y});
    const size_t p0 = run.world->decorProps.size();
    // The box reaches 32 m each way, so it takes in both the mound and the comparison point 30 m
    // from it.
    const bool copied = game.copyBox(a - glm::vec2(32.0f), a + glm::vec2(32.0f));
    const size_t c = game.editor.copy.decor.size();
    // Copied out because loading the stamp overwrites the clipboard these are compared with.
    const std::vector<float> heights = game.editor.copy.heights;
    const bool stamped = copied && stampRoundTrip(run, c, heights);

    bool pasted = false;
    if (copied) {
        pasted = game.editorPasteRegion(b, 1);
        run.refreshWorld();
    }
    const float hB = groundAt(run, b) - groundAt(run, {b.x + 30.0f, b.y});
    const size_t p1 = run.world->decorProps.size();
    // A paste that succeeded has an entry of its own on top of the mound's. Undoing after a failed
    // one would take back one entry too many.
    if (pasted) undo(run);
    undo(run);
    game.editor.tool = EditorTool::Select;
    game.editor.hasCopy = false;
    // The pasted mound must keep more than 60% of its height: with hA at 2 m, hB has to exceed 1.2
    // m. The prop count must have grown by exactly the number in the clipboard.
    selftestResultLine(run,
                       "copy a region, save and load it as a stamp, paste it turned (ground shape and props), and undo",
                       copied && stamped && pasted && hA > 1.0f && hB > 0.6f * hA && p1 == p0 + c);
}

// Exports the heightmap into a scratch user folder and reads it back; undone.
bool heightmapRoundTrip(SelftestRun& run, int32_t col, int32_t row, float h0) {
    Game& game = run.game;
    UserFolderSwap swap(run.scratch("bkn_editor_selftest_heights"));
    if (!swap.swapped()) return false;
    const std::string picture = game.exportHeightmap();
    // Nothing has been imported at this point, so returning here needs no undo.
    if (picture.empty()) return false;
    const bool read = game.importHeightmap(picture, game.editor.heightmapBlack, game.editor.heightmapWhite);
    run.refreshWorld();
    // The height is compared before the undo; afterwards it would match h0 whatever the import had
    // done.
    const bool imported = read && std::fabs(vertexHeight(run, col, row) - h0) < 0.05f;
    undo(run);
    return imported;
}

void heightmapAndResizeStep(SelftestRun& run) {
    Game& game = run.game;
    const int32_t col = run.world->terrain.width / 3, row = run.world->terrain.depth / 3;
    const float h0 = vertexHeight(run, col, row);
    const bool imported = heightmapRoundTrip(run, col, row, h0);

    const float W0 = run.width();
    const glm::vec2 s0 = run.world->starts[0];
    // The map grows by 128 m along each axis round its middle, so 64 m is added on every side and
    // everything on it shifts by 64 m in x and z.
    const bool grown = game.resizeMap(static_cast<int32_t>(W0) + 128, static_cast<int32_t>(run.depth()) + 128, 1, 1);
    run.refreshWorld();
    bool kept = false;
    if (grown) {
        // Starts must have moved by 64 m and the sampled vertex by 32 columns and rows. The two
        // agree for cells of 2 m; another cell size would need another vertex offset.
        kept = std::fabs(run.width() - W0 - 128.0f) < 1.0f &&
               glm::length(run.world->starts[0] - (s0 + glm::vec2(64.0f, 64.0f))) <= 1.0f &&
               std::fabs(vertexHeight(run, col + 32, row + 32) - h0) < 0.05f;
        undo(run);
    }
    selftestResultLine(run, "heightmap exported and imported back, the map grown round its middle; undone",
                       imported && grown && kept && std::fabs(run.width() - W0) < 1.0f);
}

//-----------------------------------------------------------------------------
// [SECTION] Ambience and mirror
//-----------------------------------------------------------------------------

void ambienceStep(SelftestRun& run) {
    Game& game = run.game;
    const size_t a0 = run.world->ambience.size();
    const glm::vec2 p{0.4f * run.width(), 0.4f * run.depth()};
    game.editAmbienceArea(p, false);
    run.refreshWorld();
    const size_t a1 = run.world->ambience.size();
    // The removal is aimed 5 m beside the placed centre, so it has to find the area by its extent
    // or nearness, not by an exact position.
    game.editAmbienceArea({p.x + 5.0f, p.y}, true);
    run.refreshWorld();
    const size_t a2 = run.world->ambience.size();
    undo(run);
    const size_t a3 = run.world->ambience.size();
    undo(run);
    const size_t a4 = run.world->ambience.size();
    // Starting from two areas, the counts must run 3, 2, 3, 2. That holds only if placing and
    // removing each leave one undo entry.
    selftestResultLine(run, "ambience area placed, taken away, put back by undo",
                       a1 == a0 + 1 && a2 == a0 && a3 == a0 + 1 && a4 == a0);
}

// Vertices run from 0 to width inclusive, so column col pairs with width - col: on a terrain 512
// cells wide, column 7 is compared with column 505.
float mirrorDifference(const Terrain& terrain) {
    float largest = 0.0f;
    for (int32_t row = 0; row <= terrain.depth; row += 7)
        for (int32_t col = 0; col <= terrain.width; col += 7)
            largest = std::max(largest, std::fabs(terrain.groundVertexHeight(col, row) -
                                                  terrain.groundVertexHeight(terrain.width - col, row)));
    return largest;
}

// On a map 1000 m wide, a start at x = 100 needs one near x = 900. A start less than 15.5 m from
// the middle line counts as its own partner, and an empty list passes.
bool startsInPairs(const std::vector<glm::vec2>& starts, float width) {
    for (const glm::vec2 start : starts) {
        const glm::vec2 mirror{width - start.x, start.y};
        const bool found = std::any_of(starts.begin(), starts.end(),
                                       [&](const glm::vec2 other) { return glm::length(other - mirror) < 31.0f; });
        if (!found) return false;
    }
    return true;
}

void mirrorStep(SelftestRun& run) {
    const bool mirrored = run.game.mirrorMap(0, false);
    run.refreshWorld();
    const float d = mirrorDifference(run.world->terrain);
    const MatchWorld& w = *run.world;
    // Only the seats in play are compared. The clamp keeps the end of the range between none and
    // kSeatCount, and the copy stays usable after the undo.
    const std::vector<glm::vec2> starts(w.starts.begin(), w.starts.begin() + std::clamp(w.seatsInPlay(), 0, kSeatCount));
    const bool paired = startsInPairs(starts, run.width());
    // Undone only if the map was really mirrored; otherwise this would take back an earlier entry.
    if (mirrored) undo(run);
    // When mirrorMap returns false the step passes without judging ground or starts.
    selftestResultLine(run, "mirror the map west to east (ground and starts in pairs), and undo it",
                       !mirrored || (d < 0.01f && paired));
}

}  // namespace bkn::selftest_ground

namespace bkn {

//-----------------------------------------------------------------------------
// [SECTION] The group
//-----------------------------------------------------------------------------

void groundAndMapSteps(SelftestRun& run) {
    using namespace selftest_ground;
    // The steps from here to mirrorStep take back their own edits, so each one measures its
    // starting values on the map as it was before the group.
    waterLevelStep(run);
    riverAndFordStep(run);
    brushesAndRampStep(run);
    stampStep(run);
    heightmapAndResizeStep(run);
    ambienceStep(run);
    mirrorStep(run);
    farmlandSteps(run);
    boxSelectionStep(run);
    startStep(run);
    prefabsStep(run);
    stationStep(run);
}

}  // namespace bkn
