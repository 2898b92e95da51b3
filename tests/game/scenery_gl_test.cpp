// A map laid out in a Game with a window, as the editor's document load does,
// then drawn and read back: the ground shows, and a lake shows water.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include <glm/geometric.hpp>

#include "document_load.h"
#include "world_picture.h"
#include "render/gl_api.h"
#include "render/pixel_colours.h"
#include "world/lake_surfaces.h"

namespace bkn::scenery_gl_test {

constexpr int32_t kWidth = 320;
constexpr int32_t kHeight = 180;

// A 256 m bowl whose floor lies 0 m deep within 20 m of the centre, its
// rim 8 m high, with a lake at 3 m in it.
MapDef lakeMap() {
    MapDef map;
    map.id = "Mere";
    map.seed = 11;
    map.widthCells = 128;
    map.border = false;
    map.starts = {{40.0f, 40.0f}, {216.0f, 216.0f}};
    map.caches = {{40.0f, 60.0f, 1000}};
    for (int32_t row = 0; row <= 128; ++row)
        for (int32_t col = 0; col <= 128; ++col) {
            const float d = std::hypot(float(col) * 2.0f - 128.0f, float(row) * 2.0f - 128.0f);
            map.heights.push_back(std::min(8.0f, std::max(0.0f, (d - 20.0f) * 0.15f)));
        }
    map.lakes = {{.x = 128.0f, .z = 128.0f, .level = 3.0f}};
    return map;
}

class SceneryGl : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(test::loadShippedRules());
        game = new Game;
        ASSERT_TRUE(test::openPictureWindow(*game, "scenery", kWidth, kHeight));
    }
    static void TearDownTestSuite() {
        delete game;  // releases the GL objects and closes the window
        game = nullptr;
    }

    // One frame through the camera, read back as RGBA rows from the bottom.
    static std::vector<uint8_t> frame(bool withGround = true) {
        Game& g = *game;
        g.input.pixelWidth = kWidth;
        g.input.pixelHeight = kHeight;
        g.camera.update(g.input, g.world->terrain, 2.0f, 1.0f);  // long enough to settle on the ground
        g.renderer.beginFrame(kWidth, kHeight, g.camera.viewProj, g.camera.eye);
        g.renderer.terrainMesh = withGround ? &g.terrainMesh : nullptr;
        g.renderer.drawWorld();
        g.renderer.endFrame();
        std::vector<uint8_t> pixels(size_t(kWidth) * kHeight * 4);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }
    static void lookAt(float x, float z, float distance) {
        game->camera.focus = {x, z};
        game->camera.distance = distance;
        game->camera.distanceTarget = distance;
    }

    static Game* game;
};

Game* SceneryGl::game = nullptr;

glm::vec3 meanColour(const std::vector<uint8_t>& px, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    return test::meanColour(px, kWidth, x0, y0, x1, y1);
}
using test::differingShare;
using test::colourDifference;

TEST_F(SceneryGl, ShippedMapShowsItsGround) {
    const MapDef* map = rules().findMap("Sandbox");
    ASSERT_NE(map, nullptr);
    test::loadDocument(*game, *map);
    EXPECT_EQ(game->renderer.mapSize, glm::vec2(256.0f, 256.0f));
    EXPECT_NE(game->terrainMesh.gpu.indexBuffer, 0u) << "the ground is on the GPU";
    EXPECT_EQ(game->renderer.world.heightTexels[0], 129);
    lookAt(128.0f, 128.0f, 150.0f);
    const std::vector<uint8_t> sky = frame(false);
    const std::vector<uint8_t> ground = frame(true);
    // The middle of the picture looks down at the ground, not at the sky.
    EXPECT_GT(colourDifference(meanColour(sky, 0, 0, kWidth, kHeight / 2), meanColour(ground, 0, 0, kWidth, kHeight / 2)),
              30.0f);
    EXPECT_GT(differingShare(sky, ground), 0.5f);
}

TEST_F(SceneryGl, LakeShowsWater) {
    const MapDef map = lakeMap();
    test::loadDocument(*game, map);
    Renderer& r = game->renderer;
    const Terrain& t = game->world->terrain;
    std::vector<Vertex>   vertices;
    std::vector<uint32_t> indices;
    buildLakeSurfaces(t, game->world->rivers, game->world->lakes, vertices, indices);
    ASSERT_FALSE(indices.empty());
    EXPECT_TRUE(r.hasWater);
    EXPECT_EQ(r.seaLevel, -1.2f);
    EXPECT_TRUE(r.hasLakeMesh);
    EXPECT_EQ(r.lakeMesh.indexCount, int32_t(indices.size()));
    EXPECT_EQ(r.world.waterLevelTexels[0], 129);
    EXPECT_EQ(r.world.waterLevelTexels[1], 129);
    EXPECT_TRUE(game->waterfalls.empty());

    lookAt(128.0f, 128.0f, 110.0f);
    const std::vector<uint8_t> wet = frame();
    game->world->lakes.clear();
    game->world->terrain.rebuildWaterLevels(game->world->rivers, game->world->lakes);
    game->rebuildWater();
    EXPECT_FALSE(r.hasLakeMesh) << "no lakes and no rivers: the old mesh is released";
    EXPECT_FALSE(r.lakeMesh.holdsGlObjects());
    const std::vector<uint8_t> dry = frame();
    // The middle of the picture, where the lake lies, turns bluer with its water.
    const glm::vec3 a = meanColour(dry, kWidth / 3, kHeight / 3, 2 * kWidth / 3, 2 * kHeight / 3);
    const glm::vec3 b = meanColour(wet, kWidth / 3, kHeight / 3, 2 * kWidth / 3, 2 * kHeight / 3);
    EXPECT_GT(differingShare(dry, wet), 0.1f);
    EXPECT_GT(b.b - b.r, a.b - a.r + 5.0f) << "water turns the lake's ground bluer";
}

TEST_F(SceneryGl, RiverWaterfallsAndTimers) {
    MapDef map = lakeMap();
    map.lakes.clear();
    RiverDef river;
    river.width = 8.0f;
    river.points = {{60.0f, 7.0f, 128.0f}, {62.0f, 4.0f, 128.0f}, {200.0f, 3.5f, 128.0f}};
    map.rivers = {river};
    test::loadDocument(*game, map);
    ASSERT_EQ(game->waterfalls.size(), 1u);
    const Waterfall& fall = game->waterfalls[0];
    EXPECT_EQ(fall.upperX, 60.0f);
    EXPECT_EQ(fall.lowerX, 62.0f);
    EXPECT_EQ(fall.upperLevel, 7.0f);
    EXPECT_EQ(fall.lowerLevel, 4.0f);
    EXPECT_EQ(game->waterfallTimers, std::vector<double>{0.0});
    EXPECT_TRUE(game->renderer.hasLakeMesh) << "the river's ribbon";
    std::vector<Vertex>   vertices;
    std::vector<uint32_t> indices;
    buildLakeSurfaces(game->world->terrain, game->world->rivers, game->world->lakes, vertices, indices);
    EXPECT_EQ(game->renderer.lakeMesh.indexCount, int32_t(indices.size()));
}

}  // namespace bkn::scenery_gl_test
