// The town build in a Game with a window: Proving's buildings drawn over
// Aldbury and its lots over its drawn areas, a fallen building drawn as rubble
// after its tile's rebuild, the facade arrays, and builds and a release that
// leave no GL object and, under the leak checker, no leak.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include <SDL3/SDL_video.h>
#include <glm/vec4.hpp>

#include "document_load.h"
#include "render/gl_api.h"
#include "render/gpu_primitive.h"
#include "defs/map_def.h"
#include "sim/town_records.h"
#include "world_picture.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace bkn::town_meshes_gl_test {

constexpr int32_t kWidth = 480;
constexpr int32_t kHeight = 270;

using Frame = std::vector<uint8_t>;  // RGBA rows from the bottom

class TownMeshesGl : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(test::loadShippedRules());
        game = new Game;
        ASSERT_TRUE(test::openPictureWindow(*game, "town", kWidth, kHeight));
        test::loadDocument(*game, *rules().findMap("Proving"));
    }
    static void TearDownTestSuite() {
        delete game;  // releases the GL objects and closes the window
        game = nullptr;
    }

    static void lookAt(float x, float z, float distance) { test::placeCamera(*game, x, z, distance, kWidth, kHeight); }

    // One frame with the town buildings layer on or off.
    static Frame frame(bool buildings = true) {
        game->editor.showTownBuildings = buildings;
        Frame pixels = test::worldPicture(*game, kWidth, kHeight);
        game->editor.showTownBuildings = true;
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        return pixels;
    }

    // The pixel a world point falls on, or false off the screen.
    static bool pixelOf(const glm::vec3& p, int32_t& x, int32_t& y) {
        const glm::vec4 clip = game->camera.viewProj * glm::vec4(p, 1.0f);
        if (clip.w <= 0.01f) return false;
        x = int32_t((clip.x / clip.w * 0.5f + 0.5f) * kWidth);
        y = int32_t((clip.y / clip.w * 0.5f + 0.5f) * kHeight);
        return x >= 2 && y >= 2 && x < kWidth - 2 && y < kHeight - 2;
    }

    static Game* game;
};

Game* TownMeshesGl::game = nullptr;

bool differsAt(const Frame& a, const Frame& b, int32_t x, int32_t y) {
    const size_t i = (size_t(y) * kWidth + size_t(x)) * 4;
    return std::abs(a[i] - b[i]) + std::abs(a[i + 1] - b[i + 1]) + std::abs(a[i + 2] - b[i + 2]) > 12;
}

// The middle of a building's walls.
glm::vec3 wallMiddle(const TownBuilding& b) { return {b.x, b.base + b.eaves * 0.5f, b.z}; }

TEST_F(TownMeshesGl, AldburyShowsItsBuildingsWhereTheGroundShowsWithoutThem) {
    ASSERT_FALSE(game->townBuildingMeshes.empty());
    lookAt(250.0f, 760.0f, 170.0f);
    const Frame town = frame(true);
    const Frame ground = frame(false);
    int32_t seen = 0, shown = 0;
    for (const TownBuilding& b : game->world->townBuildings) {
        int32_t x = 0, y = 0;
        if (b.plot == nullptr || std::min(b.width, b.depth) < 6.0f || !pixelOf(wallMiddle(b), x, y)) continue;
        ++seen;
        shown += differsAt(town, ground, x, y) ? 1 : 0;
    }
    ASSERT_GT(seen, 20) << "Aldbury's buildings are in view";
    EXPECT_GT(double(shown) / double(seen), 0.8) << shown << " of " << seen;
}

// Proving's drawn areas: their surfaces, edges and bays show where the same
// view without the layer shows the bare ground.
TEST_F(TownMeshesGl, ProvingsDrawnAreasShowTheirLotsWhereTheGroundShowsWithoutThem) {
    const MapDef* map = rules().findMap("Proving");
    ASSERT_EQ(map->areas.size(), 4u);
    for (const MapArea& area : map->areas) {
        glm::vec2 low(1e9f), high(-1e9f);
        for (const MapPoint& p : area.points) {
            low = glm::min(low, glm::vec2(p.x, p.z));
            high = glm::max(high, glm::vec2(p.x, p.z));
        }
        lookAt((low.x + high.x) * 0.5f, (low.y + high.y) * 0.5f, 60.0f);
        const Frame lots = frame(true);
        const Frame ground = frame(false);
        // A grid of points 1 m inside the area's rectangle (every shipped area is one).
        int32_t seen = 0, shown = 0;
        for (int32_t i = 0; i < 8; ++i)
            for (int32_t j = 0; j < 8; ++j) {
                const float x = low.x + 1.0f + (high.x - low.x - 2.0f) * float(i) / 7.0f;
                const float z = low.y + 1.0f + (high.y - low.y - 2.0f) * float(j) / 7.0f;
                int32_t     px = 0, py = 0;
                if (!pixelOf({x, game->world->terrain.heightAt(x, z) + 0.1f, z}, px, py)) continue;
                ++seen;
                shown += differsAt(lots, ground, px, py) ? 1 : 0;
            }
        ASSERT_GT(seen, 40) << int32_t(area.kind);
        EXPECT_GT(double(shown) / double(seen), 0.6) << int32_t(area.kind) << ": " << shown << " of " << seen;
    }
}

TEST_F(TownMeshesGl, AFallenBuildingIsDrawnAsRubbleAfterItsTilesRebuild) {
    const std::vector<TownBuilding>& buildings = game->world->townBuildings;
    // The tallest building in Aldbury, so that its walls stand well above its rubble.
    int32_t chosen = -1;
    for (size_t i = 0; i < buildings.size(); ++i) {
        const TownBuilding& b = buildings[i];
        if (b.plot == nullptr || std::abs(b.x - 250.0f) > 80.0f || std::abs(b.z - 760.0f) > 80.0f) continue;
        if (chosen < 0 || b.eaves > buildings[size_t(chosen)].eaves) chosen = int32_t(i);
    }
    ASSERT_GE(chosen, 0);
    const TownBuilding& building = buildings[size_t(chosen)];
    lookAt(building.x, building.z, 60.0f);
    const Frame standing = frame();
    int32_t x = 0, y = 0;
    ASSERT_TRUE(pixelOf({building.x, building.base + building.eaves * 0.8f, building.z}, x, y));

    CityState* city = game->world->registry.ctx().find<CityState>();
    ASSERT_NE(city, nullptr);
    const float hitPoints = city->hitPoints[size_t(chosen)];
    city->hitPoints[size_t(chosen)] = 0.0f;
    const int32_t tile = townTileOf(building.x, building.z, 5);
    const int32_t indicesBefore = game->townBuildingMeshes[size_t(tile)].mesh->mesh.indexCount;
    game->buildTownMeshes(chosen, -1);
    EXPECT_NE(game->townBuildingMeshes[size_t(tile)].mesh->mesh.indexCount, indicesBefore);
    const Frame fallen = frame();
    EXPECT_TRUE(differsAt(standing, fallen, x, y)) << "the upper walls are gone";

    city->hitPoints[size_t(chosen)] = hitPoints;
    game->buildTownMeshes(chosen, -1);
    EXPECT_EQ(game->townBuildingMeshes[size_t(tile)].mesh->mesh.indexCount, indicesBefore);
}

TEST_F(TownMeshesGl, FacadeArraysLoadWholeOrWithoutTheirMaps) {
    EXPECT_NE(game->townBuild.facadeAlbedo, 0u);
    EXPECT_NE(game->townBuild.facadeNormal, 0u);
    EXPECT_NE(game->townBuild.facadeArm, 0u);
    for (const TownBuildingMesh& tile : game->townBuildingMeshes) {
        if (tile.mesh != nullptr) {
            EXPECT_EQ(tile.mesh->layerAlbedo, game->townBuild.facadeAlbedo);
            EXPECT_EQ(tile.mesh->layerNormal, game->townBuild.facadeNormal);
        }
    }

    // One facade without its normal map leaves every facade without.
    FacadeDef&        facade = *rules().town.facades.begin();
    const std::string normal = facade.normalMap;
    facade.normalMap.clear();
    game->townBuild.facadeTexturePaths.clear();  // the list is compared by colour paths: load again
    game->buildTownMeshes(-1, -1);
    EXPECT_NE(game->townBuild.facadeAlbedo, 0u);
    EXPECT_EQ(game->townBuild.facadeNormal, 0u);
    EXPECT_NE(game->townBuild.facadeArm, 0u);
    for (const TownBuildingMesh& tile : game->townBuildingMeshes) {
        if (tile.mesh != nullptr) {
            EXPECT_EQ(tile.mesh->layerNormal, 0u);
        }
    }
    facade.normalMap = normal;
    game->townBuild.facadeTexturePaths.clear();
    game->buildTownMeshes(-1, -1);
    EXPECT_NE(game->townBuild.facadeNormal, 0u);
}

// An editor edit on a map too large to rebuild whole rebuilds the town tiles
// within 80 m of its box, and only those.
TEST_F(TownMeshesGl, AnEditorEditRebuildsTheTownTilesNearIt) {
    MapDef map;
    map.id = "Outskirts";
    map.seed = 3;
    map.widthCells = 640;  // 1280 m: past the whole-rebuild size
    map.border = false;
    map.starts = {{100.0f, 100.0f}, {1180.0f, 1180.0f}};
    map.heights.assign(641u * 641u, 3.0f);
    for (const float x : {600.0f, 620.0f, 1100.0f})
        map.cities.push_back({.plot = "HouseDetached", .x = x, .z = 600.0f, .frontage = 10.0f, .depth = 9.0f,
                              .heading = 0.0f, .eaves = 6.0f, .roof = 3.0f});
    Game& g = *game;
    test::loadDocument(g, map);
    ASSERT_EQ(g.world->townBuildings.size(), 3u);
    ASSERT_EQ(g.townBuildingMeshes.size(), 36u);
    const int32_t near = townTileOf(600.0f, 600.0f, 6), far = townTileOf(1100.0f, 600.0f, 6);
    ASSERT_NE(g.townBuildingMeshes[size_t(near)].mesh, nullptr);
    ASSERT_NE(g.townBuildingMeshes[size_t(far)].mesh, nullptr);
    const GpuPrimitive* farMesh = g.townBuildingMeshes[size_t(far)].mesh;
    const int32_t       standing = g.townBuildingMeshes[size_t(near)].mesh->mesh.indexCount;

    CityState* city = g.world->registry.ctx().find<CityState>();
    ASSERT_NE(city, nullptr);
    city->hitPoints[0] = 0.0f;
    // A box of ground 40 m from the first house: its tile lies within 80 m.
    ASSERT_TRUE(g.rebuildSceneryForEditor({310, 290}, {315, 295}));
    EXPECT_NE(g.townBuildingMeshes[size_t(near)].mesh->mesh.indexCount, standing) << "the fallen house is rubble";
    EXPECT_EQ(g.townBuildingMeshes[size_t(far)].mesh, farMesh) << "a tile far from the box is kept";
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    test::loadDocument(g, *rules().findMap("Proving"));
}

// Two full builds with a frame after each, then a release: no GL object of
// either build stays alive, and (in sanitizer builds, whose test run turns the
// leak checker on for this program) nothing allocated since is left unreachable.
TEST_F(TownMeshesGl, TwoBuildsWithFramesThenAReleaseLeakNothing) {
    const auto isVertexArray =
        reinterpret_cast<PFNGLISVERTEXARRAYPROC>(SDL_GL_GetProcAddress("glIsVertexArray"));
    const auto isBuffer = reinterpret_cast<PFNGLISBUFFERPROC>(SDL_GL_GetProcAddress("glIsBuffer"));
    ASSERT_TRUE(isVertexArray && isBuffer);
    lookAt(250.0f, 760.0f, 170.0f);
    std::vector<GpuMesh> built;
    for (int32_t build = 0; build < 2; ++build) {
        game->buildTownMeshes(-1, -1);
        for (const TownBuildingMesh& tile : game->townBuildingMeshes)
            if (tile.mesh != nullptr) built.push_back(tile.mesh->mesh);
        frame();
    }
    ASSERT_FALSE(built.empty());
    game->releaseTownMeshes();
    EXPECT_TRUE(game->townBuildingMeshes.empty());
    for (const GpuMesh& mesh : built) {
        EXPECT_FALSE(isVertexArray(mesh.vertexArray));
        EXPECT_FALSE(isBuffer(mesh.vertexBuffer));
        EXPECT_FALSE(isBuffer(mesh.indexBuffer));
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
#if defined(__SANITIZE_ADDRESS__)
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0) << "the leak report is above";
#endif
}

}  // namespace bkn::town_meshes_gl_test
