/*
 * Checks how much of the map is rebuilt after an editor edit and what that rebuild leaves behind.
 * The first two tests need no game: one grows a world box into a rectangle of grid vertices, the
 * next feeds such a rectangle into the choice between a regional and a whole rebuild. The fixture
 * tests run an open editor game instead. They look at the stroke boxes and drawn heights after the
 * quick and final forms, and check that objects are put back on changed ground.
 */
#include "editor/tools/rebuild_region.h"

#include "editor_fixture.h"
#include "sim/match_world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace bkn {
namespace {

// `half` is half the side, so 25 gives a box 50 m wide.
WorldRect boxAround(float x, float z, float half) { return {x - half, z - half, x + half, z + half}; }

TEST(RebuildRegion, GrowsTheBoxByTheMarginWithinTheGrid) {
    struct Case {
        const char* name;
        WorldRect   box;
        VertexRect  expected;
    };
    // With 2 m cells and a 100 m margin, the low edge 500 gives (500 - 100) / 2 = 200, while the
    // high edge 651 gives 375.5 and rounds up to 376, so the vertices enclose the whole grown box.
    // Results are held to 0..512. An empty box comes back inverted, with first beyond last.
    const Case cases[] = {
        {"middle", {500.0f, 600.0f, 550.0f, 651.0f}, {{200, 250}, {325, 376}}},
        {"at the corner", {0.0f, 0.0f, 20.0f, 20.0f}, {{0, 0}, {60, 60}}},
        {"past the far edge", {1000.0f, 1000.0f, 1030.0f, 1030.0f}, {{450, 450}, {512, 512}}},
        {"an empty box", WorldRect{}, {{512, 512}, {0, 0}}},
    };
    for (const Case& c : cases) {
        const VertexRect r = vertexRectAround(c.box, 100.0f, 512, 512, 2.0f);
        EXPECT_EQ(r.first.col, c.expected.first.col) << c.name;
        EXPECT_EQ(r.first.row, c.expected.first.row) << c.name;
        EXPECT_EQ(r.last.col, c.expected.last.col) << c.name;
        EXPECT_EQ(r.last.row, c.expected.last.row) << c.name;
    }
}

TEST(RebuildRegion, OnlyLargeMapsRebuildASmallRegionAlone) {
    struct Case {
        const char* name;
        int32_t     cells;
        WorldRect   box;
        bool        wholeAsked;
        bool        alone;
    };
    // A map has to be longer than 1100 m: 550 cells fail and 551 pass. The half is measured on the
    // grown rectangle, not on the box: 824 m plus two margins of 100 m is 1024 m, exactly half of
    // 2048 m and refused, while 820 m grows to 1020 m and passes.
    const Case cases[] = {
        {"1024 m map, 50 m box in the middle", 512, boxAround(512.0f, 512.0f, 25.0f), false, false},
        {"2048 m map, 50 m box in the middle", 1024, boxAround(1024.0f, 1024.0f, 25.0f), false, true},
        {"1102 m map, 50 m box in the middle", 551, boxAround(551.0f, 551.0f, 25.0f), false, true},
        {"1100 m map, 50 m box in the middle", 550, boxAround(550.0f, 550.0f, 25.0f), false, false},
        {"2048 m map without a box", 1024, WorldRect{}, false, false},
        {"2048 m map, whole rebuild asked", 1024, boxAround(1024.0f, 1024.0f, 25.0f), true, false},
        {"2048 m map, box of half the map", 1024, boxAround(1024.0f, 1024.0f, 412.0f), false, false},
        {"2048 m map, box just under half", 1024, boxAround(1024.0f, 1024.0f, 410.0f), false, true},
    };
    for (const Case& c : cases) {
        const VertexRect r = vertexRectAround(c.box, 100.0f, c.cells, c.cells, 2.0f);
        EXPECT_EQ(rebuildsRegionAlone(c.box, r, c.cells, c.cells, 2.0f, c.wholeAsked), c.alone) << c.name;
    }
}

class Rebuild : public ::testing::Test {
protected:
    test::EditorData data;
    test::EditorGame game;
};

TEST_F(Rebuild, FinalFormEmptiesBothStrokeBoxes) {
    for (const bool withBox : {false, true}) {
        // Filled anew in each round, because the round before has emptied both boxes.
        game->editor.strokeBox = {boxAround(50.0f, 50.0f, 5.0f), boxAround(60.0f, 60.0f, 5.0f)};
        const WorldRect box    = boxAround(50.0f, 50.0f, 5.0f);
        game->rebuildAfterEdit(true, withBox ? &box : nullptr);
        EXPECT_TRUE(game->editor.strokeBox[0].empty()) << withBox;
        EXPECT_TRUE(game->editor.strokeBox[1].empty()) << withBox;
    }
}

TEST_F(Rebuild, QuickFormTakesOnlyTheQuickBoxAndRefreshesTheDrawnHeights) {
    Terrain& t = game->world->terrain;
    t.heights[size_t(t.vertexIndex(10, 10))] = 9.0f;
    game->editor.strokeBox = {boxAround(20.0f, 20.0f, 5.0f), boxAround(20.0f, 20.0f, 5.0f)};
    game->rebuildAfterEdit(false, nullptr);
    // The quick form uses up box 1 alone; box 0 stays filled until a final form empties it.
    EXPECT_FALSE(game->editor.strokeBox[0].empty());
    EXPECT_TRUE(game->editor.strokeBox[1].empty());
    ASSERT_EQ(game->reliefLayer.size(), size_t(t.vertexCount()));
    EXPECT_EQ(game->reliefLayer[size_t(t.vertexIndex(10, 10))], 9.0f);
    EXPECT_EQ(game->terrainMesh.vertices.size() >= size_t(t.vertexCount()), true);
}

TEST_F(Rebuild, StructuresStandOnTheHighestOfTheirSamplesAndCachesOnTheGround) {
    MatchWorld& w = *game->world;
    Terrain&    t = w.terrain;
    // A slope rising 0.25 m a metre eastwards and 0.1 m a metre southwards.
    for (int32_t r = 0; r <= t.depth; ++r)
        for (int32_t c = 0; c <= t.width; ++c)
            t.heights[size_t(t.vertexIndex(c, r))] = 0.5f * static_cast<float>(c) + 0.2f * static_cast<float>(r);

    w.levelsGround = false;  // the slope stays a plane under the structure
    MapUnit line;
    line.id     = "HQ";
    line.isUnit = false;
    line.player = 0;
    line.x      = 120.0f;
    line.z      = 100.0f;
    const Entity structure = w.spawnMapObjects(line);
    ASSERT_NE(structure, kNullEntity);
    // Stale values, so the equalities at the end hold only if settling copies the new transform
    // over the previous one.
    w.registry.emplaceOrReplace<PrevTransform>(structure, PrevTransform{.x = 1.0f, .y = 2.0f, .z = 3.0f, .yaw = 4.0f});
    const Entity cache = w.registry.create();
    w.registry.emplace<Transform>(cache, Transform{.x = 61.0f, .y = -50.0f, .z = 33.0f, .yaw = 0.0f});
    w.registry.emplace<PrevTransform>(cache, PrevTransform{});
    w.registry.emplace<SupplyPile>(cache);

    game->settleOnGround();

    const Transform& s    = w.registry.get<Transform>(structure);
    const glm::vec2  half = w.rules.findBuilding("HQ")->Size * 0.5f;
    // The ground rises with both x and z, so the highest sample is the corner at plus half the
    // size on both axes. The size's y runs along the world's z.
    EXPECT_NEAR(s.y, t.groundHeightAt(s.x + half.x, s.z + half.y), 1e-4f);
    EXPECT_NEAR(w.registry.get<Transform>(cache).y, t.groundHeightAt(61.0f, 33.0f), 1e-4f);
    for (const Entity e : {structure, cache}) {
        const Transform&     now  = w.registry.get<Transform>(e);
        const PrevTransform& prev = w.registry.get<PrevTransform>(e);
        EXPECT_EQ(prev.x, now.x);
        EXPECT_EQ(prev.y, now.y);
        EXPECT_EQ(prev.z, now.z);
        EXPECT_EQ(prev.yaw, now.yaw);
    }
}

}  // namespace
}  // namespace bkn
