/*
 * Tests the editor's undo history, which stores whole MapDef snapshots and puts one back either by
 * patching the live world or by laying the map out again. A push comes before the edit it
 * protects; undo then captures the live map for the redo list before it restores the older one,
 * and redo does the reverse. The first tests cover the depth limit, the two lists and the choice
 * between patch and reload. The last part compares the ground after each undo and redo, byte for
 * byte, with a full rebuild.
 */
#include "editor/tools/undo_history.h"

#include "editor_fixture.h"
#include "sim/match_world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace bkn {
namespace {

// Counts four elements a vertex, as many as heights and three paint layers need, so 129 vertices a
// side give 66564.
uint64_t squareGround(uint64_t vertices) { return vertices * vertices * 4u; }

// At four bytes an element, a 4000 m snapshot takes about 64 million bytes and 19 of them fit in
// 1200 MiB; the limit of 18 leaves room for one more. Small maps stop at 30. The limit does not
// fall below 4, so for the far larger ground of the "far beyond" row the budget gives way to a
// usable history.
TEST(UndoDepthLimit, KeepsTheGroundOfAllSnapshotsUnder1200MiB) {
    struct Case {
        const char* name;
        uint64_t    groundElements;
        uint64_t    limit;
    };
    const Case cases[] = {
        {"nothing", 0, 30},
        {"256 m", squareGround(129), 30},
        {"1024 m", squareGround(513), 30},
        {"4000 m", squareGround(2001), 18},
        {"4096 m", squareGround(2049), 17},
        {"8000 m", squareGround(4001), 4},
        {"far beyond", squareGround(20001), 4},
        {"heights only, 4000 m", 2001u * 2001u, 30},
    };
    for (const Case& c : cases) EXPECT_EQ(undoDepthLimit(c.groundElements), c.limit) << c.name;
}

class Undo : public ::testing::Test {
protected:
    test::EditorData data;
    test::EditorGame game;

    // Looked up anew on each call, because an undo that lays the map out again replaces the world
    // and would leave a stored reference dangling.
    Terrain& terrain() { return game->world->terrain; }
    // Raises a square of vertices as a brush stroke would.
    void raise(int32_t col0, int32_t row0, int32_t size, float by) {
        // Writes the heights directly and rebuilds nothing, which is enough for tests that compare
        // only the stored values.
        for (int32_t r = row0; r < row0 + size; ++r)
            for (int32_t c = col0; c < col0 + size; ++c) terrain().heights[size_t(terrain().vertexIndex(c, r))] += by;
    }
    // Four 8-bit channels share one 32-bit layer value: channel 2 lies in the first layer, 6 and 7
    // in the second, 8 to 11 in the third.
    void paint(int32_t col0, int32_t row0, int32_t size, int32_t channel, uint8_t value) {
        for (int32_t r = row0; r < row0 + size; ++r)
            for (int32_t c = col0; c < col0 + size; ++c) terrain().setPaint(c, r, channel, value);
    }
};

// The 31st push drops the oldest snapshot, so 30 stay and one is counted as dropped, while
// editCount still counts all 31. The undo and redo after it bring that to 33.
TEST_F(Undo, ThirtyOnePushesOnASmallMapKeepThirty) {
    for (int i = 0; i < 31; ++i) game->pushUndo();
    EXPECT_EQ(game->editor.undoList.size(), 30u);
    EXPECT_EQ(game->editor.droppedUndoCount, 1u);
    EXPECT_EQ(game->editor.editCount, 31u);
    EXPECT_TRUE(game->editor.changed);
    // Steps back and forward count as changes too; an empty list's refusal does not.
    game->undoOrRedo(false);
    game->undoOrRedo(true);
    EXPECT_EQ(game->editor.editCount, 33u);
    game->editor.redoList.clear();
    game->undoOrRedo(true);
    EXPECT_EQ(game->editor.editCount, 33u);
}

TEST_F(Undo, EmptyListsSayNothingToUndoOrRedo) {
    struct Case {
        bool        redo;
        const char* toast;
    };
    const Case cases[] = {{false, "Nothing to undo"}, {true, "Nothing to redo"}};
    for (const Case& c : cases) {
        // One step on the other list, which an empty list must leave alone.
        std::vector<MapDef>& other = c.redo ? game->editor.undoList : game->editor.redoList;
        other.assign(1, game->captureEditorDoc());
        (c.redo ? game->editor.redoList : game->editor.undoList).clear();
        // Cleared first, so that a refused step which marks the map as changed would show.
        game->editor.changed = false;
        game->undoOrRedo(c.redo);
        EXPECT_EQ(game->toastText, c.toast);
        EXPECT_EQ(game->toastColour, glm::vec3(1.0f, 0.45f, 0.35f));
        EXPECT_EQ(other.size(), 1u) << c.toast;
        EXPECT_FALSE(game->editor.changed) << c.toast;
    }
}

// Only a push trims the undo list. With 30 entries, a redo adds a 31st and drops nothing; the next
// push makes 32 and drops two, which is why the dropped count rises by 2.
TEST_F(Undo, PushEmptiesRedoAndRedoMayGrowPastTheLimitUntilTheNextPush) {
    game->pushUndo();
    game->undoOrRedo(false);
    ASSERT_EQ(game->editor.redoList.size(), 1u);
    game->pushUndo();
    EXPECT_TRUE(game->editor.redoList.empty());

    for (int i = 0; i < 40; ++i) game->pushUndo();
    ASSERT_EQ(game->editor.undoList.size(), 30u);
    const uint64_t dropped = game->editor.droppedUndoCount;
    game->editor.redoList.assign(1, game->captureEditorDoc());
    game->undoOrRedo(true);
    EXPECT_EQ(game->editor.undoList.size(), 31u);
    game->pushUndo();
    EXPECT_EQ(game->editor.undoList.size(), 30u);
    EXPECT_EQ(game->editor.droppedUndoCount, dropped + 2u);
}

// The name and ground of every snapshot, in order: what tells the snapshots apart here.
std::vector<std::pair<std::string, std::vector<float>>> undoHistoryOf(const std::vector<MapDef>& list) {
    std::vector<std::pair<std::string, std::vector<float>>> entries;
    for (const MapDef& map : list) entries.emplace_back(map.name, map.heights);
    return entries;
}

// A push does three things that a give-back must reverse: it adds a snapshot, empties the redo
// list and, on a full history, drops the oldest entry. The cases cover these alone and together.
// Only editCount is not taken back.
TEST_F(Undo, AGivenBackPushLeavesBothListsAsTheyWere) {
    struct Case {
        const char* name;
        int         pushes;  // before the given-back one
        bool        redoEntry;
    };
    const Case cases[] = {
        {"empty history", 0, false},
        {"a few snapshots and a redo entry", 5, true},
        {"full history", 30, false},
        {"full history and a redo entry", 31, true},
    };
    for (const Case& c : cases) {
        game->editor.undoList.clear();
        game->editor.redoList.clear();
        for (int i = 0; i < c.pushes; ++i) {
            game->editor.doc.name = "step " + std::to_string(i);
            // Each step moves the raised square one column on, so every snapshot has ground of its
            // own as well as a name.
            raise(4 + i, 4, 2, 0.5f);
            game->pushUndo();
        }
        // The undo moves one of the 30 kept entries to the redo list and leaves 29, so the loop
        // below adds one to make the list full again.
        if (c.redoEntry) {
            game->editor.doc.name = "undone";
            game->undoOrRedo(false);
        }
        // Full means full while the redo entry stands too (a redo can leave it so).
        game->editor.doc.name = "filled";
        while (c.pushes >= 30 && game->editor.undoList.size() < 30) game->editor.undoList.push_back(game->captureEditorDoc());
        const auto     undo = undoHistoryOf(game->editor.undoList);
        const auto     redo = undoHistoryOf(game->editor.redoList);
        // Both counters run on from case to case, since only the lists are cleared, so they are
        // compared with the values read here.
        const uint64_t dropped = game->editor.droppedUndoCount;
        const uint64_t edits = game->editor.editCount;

        game->editor.doc.name = "given back";
        game->pushUndo();
        game->dropNewestUndo();
        EXPECT_EQ(undoHistoryOf(game->editor.undoList), undo) << c.name;
        EXPECT_EQ(undoHistoryOf(game->editor.redoList), redo) << c.name;
        EXPECT_EQ(game->editor.droppedUndoCount, dropped) << c.name;
        EXPECT_EQ(game->editor.editCount, edits + 1u) << c.name;  // the count stays raised
        // A second give-back has nothing of that push left to restore: it only drops.
        const size_t left = game->editor.undoList.size();
        game->dropNewestUndo();
        // The size is unsigned, so an empty list needs its own branch: 0 - 1 would wrap to a huge
        // number.
        EXPECT_EQ(game->editor.undoList.size(), left == 0 ? 0u : left - 1u) << c.name;
    }
}

// Picks hold indices and entities of the map as it was. After a restore those may point at
// something else or at nothing, so undo and redo both clear them.
TEST_F(Undo, NothingIsPickedAfterUndoOrRedo) {
    for (const bool redo : {false, true}) {
        game->pushUndo();
        raise(10, 10, 3, 2.0f);
        // A redo needs an entry to take, so this undo first moves the pushed one across.
        if (redo) game->undoOrRedo(false);
        game->editor.pick         = Pick{.kind = PickKind::Prop, .index = 0, .entity = kNullEntity};
        game->editor.picks        = {Pick{.kind = PickKind::Prop, .index = 1, .entity = kNullEntity}};
        game->editor.groupPicked  = {Entity{3u}};
        game->editor.draggingPick = true;
        game->undoOrRedo(redo);
        EXPECT_EQ(game->editor.pick, Pick{}) << redo;
        EXPECT_TRUE(game->editor.picks.empty()) << redo;
        EXPECT_TRUE(game->editor.groupPicked.empty()) << redo;
        EXPECT_FALSE(game->editor.draggingPick) << redo;
    }
}

TEST_F(Undo, BrushStrokeIsPatchedAndRedoneExactly) {
    const std::vector<float> before = terrain().heights;
    game->pushUndo();
    raise(20, 30, 5, 3.5f);
    paint(20, 30, 5, 2, 200);  // woods
    // Kept for an exact comparison later. Redo has to bring back the stored values themselves, as
    // adding and subtracting 3.5 again could round differently.
    const std::vector<float>    after      = terrain().heights;
    const std::vector<uint32_t> afterPaint = terrain().paintLayer(0);

    // The stroke takes the patch path.
    EXPECT_TRUE(game->restoreSnapshot(game->captureEditorDoc(), game->editor.undoList.back()));
    // Calling restoreSnapshot directly leaves both lists alone, so the pushed snapshot is still
    // there for the undo below. Vertex (22, 32) lies inside the square, which covers columns 20 to
    // 24 and rows 30 to 34.
    EXPECT_EQ(terrain().heights, before);
    EXPECT_EQ(terrain().paintAt(22, 32, 2), 0);

    // Through the history: undo takes the stroke away, redo brings it back.
    raise(20, 30, 5, 3.5f);
    paint(20, 30, 5, 2, 200);
    game->undoOrRedo(false);
    EXPECT_EQ(terrain().heights, before);
    EXPECT_EQ(terrain().paintAt(22, 32, 2), 0);
    game->undoOrRedo(true);
    EXPECT_EQ(terrain().heights, after);
    EXPECT_EQ(terrain().paintLayer(0), afterPaint);
}

// A first stroke of a third-layer paint (Concrete, Tarmac, Ford, Battle damage):
// one snapshot has no third layer at all.
TEST_F(Undo, FirstStrokeOnTheThirdPaintLayerIsUndoneAndRedone) {
    for (const int32_t channel : {8, 9, 10, 11}) {
        // The redo of the previous channel leaves a third layer in the terrain. Zeroing it is
        // enough, because a capture stores an all-zero third layer as an empty paint3, which the
        // assertion below confirms.
        for (std::vector<uint32_t>& layer : terrain().paintLayers) std::fill(layer.begin(), layer.end(), 0u);
        game->editor.undoList.clear();
        game->editor.redoList.clear();
        game->pushUndo();
        ASSERT_TRUE(game->editor.undoList.back().paint3.empty()) << channel;
        paint(40, 40, 4, channel, 255);
        game->undoOrRedo(false);
        EXPECT_EQ(terrain().paintAt(41, 41, channel), 0) << channel;
        // Undo must take the layer away altogether and not just zero it, or the terrain would
        // differ from one that never had this paint.
        EXPECT_FALSE(terrain().hasPaintLayer3()) << channel;
        game->undoOrRedo(true);
        EXPECT_EQ(terrain().paintAt(41, 41, channel), 255) << channel;
        // Column 39 is just outside the painted columns 40 to 43, so paint spilling over the edge
        // of the patch would show here.
        EXPECT_EQ(terrain().paintAt(39, 41, channel), 0) << channel;
    }
}

TEST_F(Undo, LandUseIsCopiedWholeAndOtherPaintOnlyWhereItChanged) {
    constexpr int32_t kLandUse = 7;
    paint(5, 5, 2, kLandUse, 3);
    game->pushUndo();
    // One spot loses its land use and another gains some, so the undo has to work in both
    // directions at once.
    paint(5, 5, 2, kLandUse, 0);
    paint(60, 60, 2, kLandUse, 2);
    // Channel 6 shares its 32-bit value with land use, so both must come back correctly from the
    // same layer value.
    paint(60, 60, 2, 6, 180);  // rock beside it
    game->undoOrRedo(false);
    EXPECT_EQ(terrain().paintAt(5, 5, kLandUse), 3);
    EXPECT_EQ(terrain().paintAt(60, 60, kLandUse), 0);
    EXPECT_EQ(terrain().paintAt(60, 60, 6), 0);
}

TEST_F(Undo, PlacedUnitsAreSpawnedAgainAndAUnitPickIsDropped) {
    game->pushUndo();
    MapUnit line;
    line.id     = "Scout";
    line.player = 1;
    line.x      = 100.0f;
    line.z      = 120.0f;
    const Entity placed = game->world->spawnMapObjects(line);
    // Without a spawned unit the checks below would prove nothing, so the test stops here.
    ASSERT_NE(placed, kNullEntity);
    game->editor.pick = Pick{.kind = PickKind::Unit, .index = 0, .entity = placed};

    game->undoOrRedo(false);
    EXPECT_TRUE(game->captureEditorDoc().units.empty());
    // The unit was in no pushed snapshot. Redo knows it only because the undo captured the live
    // world first, and it spawns a new entity from that, so the old pick must not return.
    game->undoOrRedo(true);
    const MapDef doc = game->captureEditorDoc();
    ASSERT_EQ(doc.units.size(), 1u);
    EXPECT_EQ(doc.units[0].player, 1);
    EXPECT_EQ(doc.units[0].id, "Scout");
    EXPECT_EQ(game->editor.pick, Pick{});
}

// Snapshots that differ in what cannot be patched take the full reload, and the
// patch touches nothing then; the others are patched.
TEST_F(Undo, OnlyPatchableDifferencesArePatched) {
    struct Case {
        const char*                 name;
        std::function<void(MapDef&)> change;
        // The expected return value of restoreSnapshot: true when it patched the live world, false
        // when the caller has to lay the map out again.
        bool                        patched;
    };
    const Case cases[] = {
        {"heights", [](MapDef& m) { m.heights[300] += 1.0f; }, true},
        {"first paint layer", [](MapDef& m) { m.paint1[300] = 0xFFu; }, true},
        {"third paint layer only in the target", [](MapDef& m) { m.paint3.assign(m.heights.size(), 0x10u); }, true},
        {"a prop", [](MapDef& m) { m.decor.push_back({.id = "HQ", .x = 10.0f, .z = 10.0f}); }, true},
        {"a power line", [](MapDef& m) { m.powerLines.push_back({.kind = "Poles", .points = {{1, 1}, {9, 9}}}); },
         true},
        {"a field", [](MapDef& m) { m.fields.push_back({.crop = "Wheat", .x = 50.0f, .z = 50.0f}); }, true},
        {"a unit", [](MapDef& m) { m.units.push_back({.player = 0, .id = "Scout", .x = 30.0f, .z = 30.0f}); },
         true},
        {"a start", [](MapDef& m) { m.starts[0].x += 4.0f; }, false},
        {"a supply cache", [](MapDef& m) { m.caches.push_back({.x = 50.0f, .z = 50.0f, .amount = 10000}); },
         false},
        {"a civilian building", [](MapDef& m) { m.buildings.push_back({.id = "HQ", .x = 50.0f, .z = 50.0f}); },
         false},
        {"a road tile", [](MapDef& m) { m.roads.push_back({.id = "HQ", .x = 50.0f, .z = 50.0f}); }, false},
        {"a road", [](MapDef& m) { RoadPath road;
                       road.points = {{5, 5}, {80, 80}};
                       m.roadPaths.push_back(road); }, false},
        {"a river", [](MapDef& m) { m.rivers.push_back({.width = 10.0f, .points = {{5, 2, 5}, {90, 1, 90}}}); },
         false},
        {"a lake", [](MapDef& m) { m.lakes.push_back({.x = 50.0f, .z = 50.0f, .level = 1.0f}); }, false},
        {"an ambience area", [](MapDef& m) { m.ambiences.push_back({.sound = "Wind", .radius = 40.0f}); }, false},
        {"a structure",
         [](MapDef& m) { m.units.push_back({.player = 0, .id = "HQ", .isUnit = false, .x = 60.0f, .z = 60.0f}); },
         false},
        {"a resize that keeps the vertex count",
         [](MapDef& m) {
             // 129 x 129 vertices become 43 x 387.
             m.widthCells = 42;
             // Vertices are one more than cells each way, and 129 * 129 and 43 * 387 are both
             // 16641. The arrays keep their length, so only width and depth show that the maps
             // differ.
             m.depthCells = 386;
             m.heights.assign(m.heights.size(), 0.0f);
         },
         false},
        {"a paint layer of the wrong size", [](MapDef& m) { m.paint2.resize(17); }, false},
    };
    for (const Case& c : cases) {
        // The target starts as an exact copy of the live map, so each case differs from it in just
        // the one thing it names.
        const MapDef current = game->captureEditorDoc();
        MapDef       target  = current;
        c.change(target);
        EXPECT_EQ(game->restoreSnapshot(current, target), c.patched) << c.name;
        if (!c.patched) {
            // Captured again after the refusal: a patch that began its work before finding the
            // difference would have left a trace here.
            const MapDef after = game->captureEditorDoc();
            EXPECT_EQ(after.heights, current.heights) << c.name;
            EXPECT_EQ(after.caches.size(), current.caches.size()) << c.name;
            EXPECT_EQ(after.units.size(), current.units.size()) << c.name;
            EXPECT_EQ(after.lakes.size(), current.lakes.size()) << c.name;
        }
        // Back to the plain new map for the next case.
        game->openEditor(nullptr, 256);
    }
}

TEST_F(Undo, UnpatchableUndoLaysTheMapOutAgainAndKeepsTheView) {
    game->pushUndo();
    // Changes the stored snapshot instead of the map. A lake cannot be patched, so the undo is
    // forced onto the full reload.
    game->editor.undoList.back().lakes.push_back({.x = 100.0f, .z = 100.0f, .level = 0.5f});
    game->camera.focus          = {33.0f, 44.0f};
    // The distance and its target differ, so a reload that copied one onto the other would be
    // noticed.
    game->camera.distance       = 55.0f;
    game->camera.distanceTarget = 66.0f;
    game->undoOrRedo(false);
    ASSERT_EQ(game->world->lakes.size(), 1u);
    EXPECT_EQ(game->world->lakes[0].level, 0.5f);
    EXPECT_EQ(game->camera.focus, glm::vec2(33.0f, 44.0f));
    EXPECT_EQ(game->camera.distance, 55.0f);
    EXPECT_EQ(game->camera.distanceTarget, 66.0f);
    EXPECT_EQ(game->editor.redoList.size(), 1u);
    // The redo entry was captured from the live map before the reload, when it had no lake yet.
    EXPECT_TRUE(game->editor.redoList.back().lakes.empty());
}

}  // namespace

// ---------------------------------------------------------------------------
// The ground after an undo or redo against a full rebuild
// ---------------------------------------------------------------------------

namespace undo_ground_test {

// Compares memory, not values, so even 0 and -0 count as different. It suits only plain element
// types without pointers or padding.
template <typename T>
std::string bytesOf(const std::vector<T>& list) {
    return std::string(reinterpret_cast<const char*>(list.data()), list.size() * sizeof(T));
}

template <typename T>
void appendValue(std::string& out, const T& value) {
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// What a rebuild leaves of the ground, its erosion, the scenery on it and the
// navigation, by name, as bytes.
std::map<std::string, std::string> groundParts(const Game& game) {
    // Keyed by name, so a failed comparison tells which part of the ground went wrong.
    std::map<std::string, std::string> parts;
    parts["heights"]       = bytesOf(game.world->terrain.heights);
    parts["erosion"]       = bytesOf(game.bakeCache.erosion);
    parts["relief"]        = bytesOf(game.reliefLayer);
    parts["ground cover"]  = bytesOf(game.groundCover);
    parts["mesh vertices"] = bytesOf(game.terrainMesh.vertices);
    parts["mesh indices"]  = bytesOf(game.terrainMesh.indices);
    parts["minimap"]       = bytesOf(game.minimapBase);
    parts["grass mask"]    = bytesOf(game.grassMask);
    parts["outside band"]  = bytesOf(game.bakeCache.bandMask);
    parts["splat"]         = bytesOf(game.bakeCache.splat);
    parts["landform"]      = bytesOf(game.bakeCache.landform);
    parts["cover"]         = bytesOf(game.bakeCache.cover);
    std::string& woods = parts["woods"];
    // Written field by field, so padding bytes inside the struct, which have no defined value,
    // cannot make equal woods look different.
    for (const ClutterInstance& c : game.woods) {
        for (const float value : {c.x, c.y, c.z, c.yaw, c.scale, c.tilt, c.range}) appendValue(woods, value);
        appendValue(woods, c.kind);
        appendValue(woods, c.model);
    }
    const NavGrid& nav = game.world->navGrid;
    // Each move class has grids of its own, and a stale one would affect only the units of that
    // class, so all are compared separately.
    for (size_t k = 0; k < std::size(nav.classes); ++k) {
        const NavClassGrid& grid = nav.classes[k];
        const std::string   name = "move class " + std::to_string(k);
        parts[name + " terrain blocked"]   = bytesOf(grid.terrainBlocked);
        parts[name + " blocked"]           = bytesOf(grid.blocked);
        parts[name + " clearance blocked"] = bytesOf(grid.clearanceBlocked);
        parts[name + " regions"]           = bytesOf(grid.regionOfCell);
    }
    parts["water depth"] = bytesOf(nav.waterDepthClass);
    parts["fords"]       = bytesOf(nav.ford);
    parts["occupancy"]   = bytesOf(nav.occupancy);
    return parts;
}

// The parts after a full rebuild of the live map that has no kept walk to take;
// the kept walks are put back after it.
std::map<std::string, std::string> fullRebuildParts(Game& game) {
    // Taking the kept walks away forces the rebuild to walk the erosion afresh, which makes it an
    // independent yardstick. The clear that follows is needed because a moved-from vector has no
    // guaranteed content.
    std::vector<KeptErosion> kept = std::move(game.bakeCache.keptErosion);
    game.bakeCache.keptErosion.clear();
    // This rebuilds the live game in place, so a caller must take the parts it wants to compare
    // before calling.
    game.rebuildAfterEdit(true, nullptr);
    std::map<std::string, std::string> parts = groundParts(game);
    // Replaces whatever the rebuild kept, so the number of kept walks is the same as before the
    // call.
    game.bakeCache.keptErosion = std::move(kept);
    return parts;
}

// A new map of rolling ground, eroded everywhere, with its walk kept.
class UndoGround : public test::EditorMapTest {
protected:
    void SetUp() override {
        shapeGround([](float x, float z) { return 2.0f * std::sin(x / 23.0f) * std::cos(z / 31.0f) + 0.02f * x; });
        // Keeps the walk of the starting ground, which the last undo comes back to and must find.
        game->rebuildAfterEdit(true, nullptr);
    }

    // A square of vertices raised (or lowered) as a brush stroke leaves it, then the stroke's rebuild.
    void stroke(int32_t col0, int32_t row0, int32_t size, float by) {
        game->pushUndo();
        for (int32_t r = row0; r < row0 + size; ++r)
            for (int32_t c = col0; c < col0 + size; ++c) terrain().heights[size_t(terrain().vertexIndex(c, r))] += by;
        const float     cell = terrain().cellSize;
        // The box reaches one cell past the last raised vertex. With 2 m cells, a square of 6 from
        // column 20 spans x from 40 to 52, while its last vertex is at 50. A box that missed
        // changed vertices would leave parts of the ground stale.
        const WorldRect box{.minX = float(col0) * cell, .minZ = float(row0) * cell,
                            .maxX = float(col0 + size) * cell, .maxZ = float(row0 + size) * cell};
        game->rebuildAfterEdit(true, &box);
    }
};

// Ground edits, some patched back and one laid out again: every undo and redo
// takes the walk kept for its ground and leaves the ground, its erosion, the
// scenery and the navigation as a full rebuild that walks afresh leaves them.
TEST_F(UndoGround, UndoAndRedoTakeKeptWalksAndMatchAFullRebuild) {
    const std::vector<float>& erosion = game->bakeCache.erosion;
    // On ground without erosion the comparison would pass even if no walk were ever reused.
    ASSERT_TRUE(std::any_of(erosion.begin(), erosion.end(), [](float e) { return e != 0.0f; }));
    struct Edit {
        const char*           name;
        std::function<void()> make;
        bool                  laidOut;  // its undo lays the map out again
    };
    // The edit that lays the map out again stands between two patched ones, so kept walks have to
    // survive a change of world in both directions.
    const Edit edits[] = {
        {"a raised square", [&] { stroke(20, 30, 6, 3.5f); }, false},
        {"a start moved, its base levelled",
         [&] {
             st().tool        = EditorTool::Start;
             st().chosenStart = 0;
             game->placeWithTool({180.0f, 70.0f}, false);
         },
         true},
        {"a lowered square", [&] { stroke(70, 90, 8, -2.5f); }, false},
    };
    const size_t walksBefore = game->bakeCache.keptErosion.size();
    for (const Edit& edit : edits) edit.make();
    ASSERT_EQ(game->editor.undoList.size(), std::size(edits));
    // Each edit makes new ground and so adds exactly one walk. From here on the number must stay
    // the same.
    const size_t walks = game->bakeCache.keptErosion.size();
    ASSERT_EQ(walks, walksBefore + std::size(edits));

    for (const bool redo : {false, true}) {
        for (size_t step = 0; step < std::size(edits); ++step) {
            // Undo runs from the last edit to the first, redo from the first to the last: with
            // three edits, step 0 is index 2 for undo and 0 for redo.
            const Edit& edit = edits[redo ? step : std::size(edits) - 1 - step];
            SCOPED_TRACE(std::string(redo ? "redo: " : "undo: ") + edit.name);
            // Used only for comparing addresses and never followed, as the world it points to may
            // be gone after the step. A patch keeps the world object, a reload puts a new one in
            // its place.
            const MatchWorld* before = game->world.get();
            game->undoOrRedo(redo);
            EXPECT_EQ(game->world.get() != before, edit.laidOut);
            // An unchanged count means the walk was found among the kept ones and not made again.
            EXPECT_EQ(game->bakeCache.keptErosion.size(), walks);
            // Must come before the full rebuild, which overwrites the same live data.
            const std::map<std::string, std::string> fast = groundParts(*game);
            const std::map<std::string, std::string> full = fullRebuildParts(*game);
            // Compared inside EXPECT_TRUE so that a failure prints the name of the part and not
            // megabytes of raw bytes.
            for (const auto& [part, bytes] : fast) EXPECT_TRUE(bytes == full.at(part)) << part;
        }
    }
}

}  // namespace undo_ground_test
}  // namespace bkn
