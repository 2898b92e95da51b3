// The scenery build of a Game without a window: what it keeps for the
// editor, the erosion grid by map size, when an edit may be rebuilt in part,
// and that a map always gets the same woods.

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <memory>
#include <vector>

#include "document_load.h"
#include "world/field_grids.h"

namespace bkn {
namespace {

bool sameInstances(const std::vector<ClutterInstance>& a, const std::vector<ClutterInstance>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].model != b[i].model || a[i].x != b[i].x || a[i].y != b[i].y || a[i].z != b[i].z ||
            a[i].yaw != b[i].yaw || a[i].scale != b[i].scale || a[i].range != b[i].range || a[i].kind != b[i].kind)
            return false;
    return true;
}

std::map<uint16_t, size_t> countByKind(const std::vector<ClutterInstance>& list) {
    std::map<uint16_t, size_t> counts;
    for (const ClutterInstance& c : list) ++counts[c.kind];
    return counts;
}

class SceneryBuild : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(test::loadShippedRules()); }
};

// 1100 m is the largest map with the fine erosion; it is always rebuilt whole.
TEST_F(SceneryBuild, ErosionGridAndWholeRebuildUpTo1100Metres) {
    struct Case {
        int32_t cells;
        int32_t factor;
        bool    partial;  // a box in the middle may be rebuilt alone
    };
    const Case cases[] = {
        {550, 2, false},  // exactly 1100 m
        {552, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cells);
        Game game;
        test::loadBlank(game, c.cells);
        const size_t side = size_t(c.cells) * size_t(c.factor) + 1;
        EXPECT_EQ(game.bakeCache.erosionFactor, c.factor);
        EXPECT_EQ(game.bakeCache.erosion.size(), side * side);
        const int32_t mid = c.cells / 2;
        EXPECT_EQ(game.rebuildSceneryForEditor({mid - 5, mid - 5}, {mid + 5, mid + 5}), c.partial);
    }
}

// The editor keeps the walks of its last reliefs: a rebuild on one of them
// takes its walk, a rebuild on other ground walks afresh, and the ground's
// erosion is always the one a fresh walk of its relief gives.
TEST_F(SceneryBuild, ErosionIsWalkedAgainOnlyForNewGround) {
    const auto blank = [] {
        auto game = std::make_unique<Game>();
        test::loadBlank(*game, 128);
        return game;
    };
    std::unique_ptr<Game> game = blank();
    Terrain&              t = game->world->terrain;
    const std::vector<float> flat = t.heights;
    const auto withHill = [&](float top) {
        std::vector<float> heights = flat;
        for (int32_t row = 54; row <= 74; ++row)
            for (int32_t col = 54; col <= 74; ++col)
                heights[size_t(t.vertexIndex(col, row))] +=
                    top - 0.02f * float((col - 64) * (col - 64) + (row - 64) * (row - 64));
        return heights;
    };
    // Each ground's erosion as a Game that never saw other ground walks it.
    const auto walkedAlone = [&](const std::vector<float>& heights) {
        std::unique_ptr<Game> alone = blank();
        if (heights != flat) {
            alone->world->terrain.heights = heights;
            alone->buildScenery();
        }
        return alone->bakeCache.erosion;
    };
    const std::vector<float> hill = withHill(6.0f), higher = withHill(9.0f);
    const std::vector<float> flatWalk = walkedAlone(flat), hillWalk = walkedAlone(hill),
                             higherWalk = walkedAlone(higher);
    ASSERT_NE(flatWalk, hillWalk);
    ASSERT_NE(hillWalk, higherWalk);
    struct Step {
        const char*               ground;
        const std::vector<float>& heights;
        const std::vector<float>& erosion;
    };
    const Step steps[] = {
        {"a hill", hill, hillWalk},
        {"the first ground again", flat, flatWalk},
        {"the hill again", hill, hillWalk},
        {"a higher hill", higher, higherWalk},
        {"the first ground once more", flat, flatWalk},
        {"the higher hill again", higher, higherWalk},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.ground);
        t.heights = step.heights;
        game->buildScenery();
        EXPECT_TRUE(game->bakeCache.erosion == step.erosion);
    }
}

// On a large map an edit within 110 m (55 cells) of an edge is rebuilt whole.
TEST_F(SceneryBuild, PartialRebuildKeepsOffTheEdges) {
    Game game;
    constexpr int32_t kCells = 600;
    test::loadBlank(game, kCells);
    struct Case {
        glm::ivec2 a, b;
        bool       rebuilt;
    };
    const Case cases[] = {
        {{55, 55}, {545, 545}, true},      // exactly 110 m inside on every side
        {{54, 300}, {300, 310}, false},    // west
        {{300, 54}, {310, 300}, false},    // north
        {{300, 300}, {546, 310}, false},   // east
        {{300, 300}, {310, 546}, false},   // south
        {{0, 0}, {kCells, kCells}, false}, // the whole map
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a.x << "," << c.a.y << " .. " << c.b.x << "," << c.b.y);
        game.grassMaskVersion = 7;
        EXPECT_EQ(game.rebuildSceneryForEditor(c.a, c.b), c.rebuilt);
        EXPECT_EQ(game.grassMaskVersion, c.rebuilt ? -1 : 7);
        EXPECT_TRUE(game.farmlandCache.dirtyMinX > game.farmlandCache.dirtyMaxX) << "the dirty box is reset";
    }
}

// A partial rebuild that leaves the fields as they were keeps their layout and
// tints only the edited part of the minimap: the picture equals a whole tint of
// the new ground. One that moves the fields lays them out anew.
TEST_F(SceneryBuild, PartialRebuildTintsTheMinimapAsAWholeTintWould) {
    struct Case {
        const char* name;
        float       raise;  // metres added in the middle of the map
    };
    const Case cases[] = {{"nothing the fields read changed", 0.0f}, {"a steep mound in the middle", 30.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Game game;
        constexpr int32_t kCells = 600;
        test::loadBlank(game, kCells);
        ASSERT_FALSE(game.farmland.fields.empty());
        Terrain& t = game.world->terrain;
        for (int32_t row = 290; row <= 310; ++row)
            for (int32_t col = 290; col <= 310; ++col)
                t.heights[size_t(t.vertexIndex(col, row))] += c.raise * (1.0f - float(std::abs(col - 300)) / 10.0f);
        const size_t fieldsBefore = game.farmland.fields.size();
        ASSERT_TRUE(game.rebuildSceneryForEditor({280, 280}, {320, 320}));
        EXPECT_EQ(game.farmlandCache.unchanged, c.raise == 0.0f);
        if (c.raise == 0.0f) {
            EXPECT_EQ(game.farmland.fields.size(), fieldsBefore);
        }
        std::vector<uint8_t> whole = game.minimapBase;
        tintMinimap(game.farmland, t, rules().fieldKinds,
                    {.groundCover = game.groundCover, .landform = game.landformMap, .coverMap = game.coverMap,
                     .landformLook = rules().landform},
                    whole);
        EXPECT_TRUE(game.minimapTinted == whole);
    }
}

// A match keeps only what it draws; the editor keeps the grids of a partial rebuild.
TEST_F(SceneryBuild, MatchDropsTheEditorsGrids) {
    const MapDef* map = rules().findMap("Kessel");
    ASSERT_NE(map, nullptr);
    for (const bool editing : {true, false}) {
        SCOPED_TRACE(editing ? "editor" : "match");
        Game game;
        test::loadDocument(game, *map);
        if (!editing) {
            game.editor.active = false;
            game.matchMap = map;
            game.buildScenery();
        }
        const size_t vertices = size_t(game.world->terrain.vertexCount());
        EXPECT_EQ(game.reliefLayer.size(), vertices);
        EXPECT_EQ(game.grassMask.size(), vertices);
        EXPECT_FALSE(game.terrainMesh.vertices.empty());
        EXPECT_EQ(game.groundCover.size(), editing ? vertices : 0u);
        EXPECT_EQ(game.landformMap.size(), editing ? vertices * 4 : 0u);
        EXPECT_EQ(game.coverMap.size(), editing ? vertices * 4 : 0u);
        EXPECT_EQ(game.minimapBase.size(), editing ? vertices * 4 : 0u);
        EXPECT_EQ(game.grassMaskBase.size(), editing ? vertices : 0u);
        EXPECT_EQ(game.bakeCache.splat.size(), editing ? vertices * 4 : 0u);
        EXPECT_EQ(game.bakeCache.bandMask.size(), editing ? vertices : 0u);
        EXPECT_EQ(game.woods.empty(), !editing);
        EXPECT_EQ(game.farmlandCache.valid, editing) << "the editor keeps the layout's grids";
        // Kessel is 1024 m long: half-metre wear cells, all of them still to go up without a window.
        EXPECT_EQ(game.wearMap.size, 2048);
        EXPECT_EQ(game.wearMap.cellSize, 0.5f);
        const CellRect unsent = game.wearMap.takeDirtyRect();
        EXPECT_EQ(unsent.x1 - unsent.x0, 2048);
        EXPECT_EQ(unsent.z1 - unsent.z0, 2048);
        // Rebuilt whole whatever the box.
        EXPECT_FALSE(game.rebuildSceneryForEditor({200, 200}, {210, 210}));
    }
}

// The scenery seed and the woods follow the ground alone: the same map gives
// the same woods every time, and the clutter keeps off the town squares.
TEST_F(SceneryBuild, SameMapSameWoods) {
    const MapDef* map = rules().findMap("Kessel");
    ASSERT_NE(map, nullptr);
    Game first, second;
    test::loadDocument(first, *map);
    test::loadDocument(second, *map);
    EXPECT_EQ(first.scenerySeed, scenerySeedOf(first.world->terrain));
    EXPECT_EQ(first.scenerySeed, second.scenerySeed);
    EXPECT_TRUE(sameInstances(first.woods, second.woods));
    const std::map<uint16_t, size_t> counts = countByKind(first.woods);
    EXPECT_GT(counts.size(), 1u) << "more than one kind of clutter grows on Kessel";
    for (const auto& [kind, n] : counts) EXPECT_GT(n, 0u) << kind;
    EXPECT_EQ(counts, countByKind(second.woods));

    // Kessel's two Town lines give the first keep-out squares.
    ASSERT_GE(first.clutterKeepOut.size(), 2u);
    const WorldRect& town = first.clutterKeepOut[0];
    EXPECT_EQ(town.minX, 200.0f - 120.0f);
    EXPECT_EQ(town.minZ, 700.0f - 120.0f);
    EXPECT_EQ(town.maxX, 200.0f + 120.0f);
    EXPECT_EQ(town.maxZ, 700.0f + 120.0f);
    for (const ClutterInstance& c : first.woods)
        for (const WorldRect& box : first.clutterKeepOut)
            ASSERT_FALSE(c.x > box.minX && c.x < box.maxX && c.z > box.minZ && c.z < box.maxZ)
                << c.x << " " << c.z;
}

// A partial rebuild scatters the box again from the same hashes: away from
// what the edit changed, the woods come back as they were.
TEST_F(SceneryBuild, PartialRebuildReplacesOnlyTheBoxesWoods) {
    MapDef map;
    map.id = "Woodland";
    map.seed = 5;
    map.widthCells = 600;
    map.border = false;
    // Woods half painted everywhere: the forest floor stays grassy enough for trees.
    const size_t vertices = size_t(601) * 601;
    map.paint1.assign(vertices, 0x80u << 16);
    map.paint2.assign(vertices, 0u);
    map.paint3.assign(vertices, 0u);
    Game game;
    test::loadDocument(game, map);
    ASSERT_FALSE(game.woods.empty());
    const std::vector<ClutterInstance> before = game.woods;
    const glm::ivec2 a{200, 200}, b{260, 240};
    ASSERT_TRUE(game.rebuildSceneryForEditor(a, b));
    const WorldRect box{.minX = 400.0f, .minZ = 400.0f, .maxX = 520.0f, .maxZ = 480.0f};
    const auto inside = [&box](const ClutterInstance& c) {
        return box.minX <= c.x && c.x < box.maxX && box.minZ <= c.z && c.z < box.maxZ;
    };
    std::vector<ClutterInstance> outsideBefore, outsideAfter;
    std::copy_if(before.begin(), before.end(), std::back_inserter(outsideBefore), [&](auto& c) { return !inside(c); });
    std::copy_if(game.woods.begin(), game.woods.end(), std::back_inserter(outsideAfter),
                 [&](auto& c) { return !inside(c); });
    EXPECT_TRUE(sameInstances(outsideBefore, outsideAfter)) << "the rest keeps its order";
    const size_t insideBefore = size_t(std::count_if(before.begin(), before.end(), inside));
    const size_t insideAfter = size_t(std::count_if(game.woods.begin(), game.woods.end(), inside));
    EXPECT_GT(insideBefore, 0u);
    EXPECT_EQ(insideAfter, insideBefore);
    std::vector<ClutterInstance> boxBefore, boxAfter;
    std::copy_if(before.begin(), before.end(), std::back_inserter(boxBefore), inside);
    std::copy_if(game.woods.begin(), game.woods.end(), std::back_inserter(boxAfter), inside);
    for (size_t i = 0; i < std::min(boxBefore.size(), boxAfter.size()); ++i) {
        EXPECT_EQ(boxBefore[i].x, boxAfter[i].x) << i;
        EXPECT_EQ(boxBefore[i].z, boxAfter[i].z) << i;
        EXPECT_EQ(boxBefore[i].model, boxAfter[i].model) << i;
    }
    // The new instances follow the old ones.
    for (size_t i = outsideAfter.size(); i < game.woods.size(); ++i) EXPECT_TRUE(inside(game.woods[i])) << i;
}

// Town squares: map towns only, and none on land painted for fields.
TEST_F(SceneryBuild, TownSquaresOfTheWorld) {
    MatchWorld world(rules());
    world.terrain.build({.widthCells = 16, .depthCells = 16, .flat = true});
    Town plain;
    plain.centre = {10.0f, 20.0f};
    plain.radius = 5.0f;
    Town station = plain;
    station.fromStation = true;
    Town district = plain;
    district.fromDistrict = true;
    world.towns = {plain, station, district};
    const std::vector<WorldRect> squares = world.townSquares();
    ASSERT_EQ(squares.size(), 1u);
    EXPECT_EQ(squares[0].minX, 5.0f);
    EXPECT_EQ(squares[0].minZ, 15.0f);
    EXPECT_EQ(squares[0].maxX, 15.0f);
    EXPECT_EQ(squares[0].maxZ, 25.0f);
    world.terrain.setPaint(3, 3, 4, 127);
    EXPECT_EQ(world.townSquares().size(), 1u) << "paint below half is no field";
    world.terrain.setPaint(3, 3, 4, 128);
    EXPECT_TRUE(world.townSquares().empty());
}

// Without a window the water is still worked out: waterfalls and their timers.
TEST_F(SceneryBuild, WaterfallsAndTimersWithoutAWindow) {
    Game game;
    test::loadBlank(game, 64);
    RiverDef river;
    river.width = 6.0f;
    river.points = {{10.0f, 9.0f, 20.0f}, {12.0f, 6.0f, 20.0f}, {40.0f, 5.5f, 20.0f}, {41.0f, 3.0f, 20.0f}};
    game.world->rivers = {river, river};
    game.waterfallTimers = {1.0, 2.0, 3.0, 4.0, 5.0};
    game.rebuildWater();
    EXPECT_EQ(game.waterfalls.size(), 4u);
    EXPECT_EQ(game.waterfallTimers, std::vector<double>(4, 0.0));
    EXPECT_TRUE(game.renderer.hasWater);
    EXPECT_EQ(game.renderer.seaLevel, -1.2f);
    game.world->rivers.clear();
    game.rebuildWater();
    EXPECT_TRUE(game.waterfalls.empty());
    EXPECT_TRUE(game.waterfallTimers.empty());
}

}  // namespace
}  // namespace bkn
