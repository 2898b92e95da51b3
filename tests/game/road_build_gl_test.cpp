// The road build in a Game with a window: chunks uploaded with their kind's
// texture and ground-ribbon value, replaced at every build and freed at release,
// leaking nothing under the leak checker.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "document_load.h"
#include <SDL3/SDL_video.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "render/gl_api.h"
#include "render/texture_loading.h"
#include "road_map.h"
#include "world_picture.h"

namespace bkn::road_build_gl_test {

class RoadBuildGl : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(test::loadShippedRules());
        game = new Game;
        ASSERT_TRUE(test::openPictureWindow(*game, "roads", 64, 64));
    }
    static void TearDownTestSuite() {
        delete game;  // releases the GL objects and closes the window
        game = nullptr;
    }

    // The road textures the renderer has loaded by name.
    static std::set<std::string> roadTexturesLoaded() {
        std::set<std::string> names;
        const std::string folder = rules().dataFolder + "/";
        for (int32_t kind = 0; kind < kRoadMeshKinds; ++kind) {
            const std::string file = roadTextureFile(kind);
            if (!file.empty() && game->renderer.texturesByName.count(folder + file) != 0) names.insert(file);
        }
        return names;
    }

    // One frame of the world as the Game queues it.
    static void drawFrame() {
        game->input.pixelWidth = 64;
        game->input.pixelHeight = 64;
        game->camera.update(game->input, game->world->terrain, 2.0f, 1.0f);
        test::worldPicture(*game, 64, 64);
        game->window.swapBuffers();
    }

    static Game* game;
};

Game* RoadBuildGl::game = nullptr;

void addQuad(RoadMeshSet& set, int32_t kind, float x, float z) {
    emitQuad(set, kind, {glm::vec3(x, 1, z), glm::vec3(x + 4, 1, z), glm::vec3(x + 4, 1, z + 4), glm::vec3(x, 1, z + 4)},
             {0, 1, 0}, {0, 0}, {1, 1}, glm::vec4(1.0f));
}

// Every road texture is shipped and loads (outside the renderer's cache, which the next test reads).
TEST_F(RoadBuildGl, EveryRoadTextureLoads) {
    for (int32_t kind = 0; kind < kRoadMeshKinds; ++kind) {
        const std::string file = roadTextureFile(kind);
        if (file.empty()) continue;
        std::string    error;
        const uint32_t texture = game->renderer.loadTexture(rules().dataFolder + "/" + file, TextureKind::Colour, error);
        EXPECT_NE(texture, 0u) << file << ": " << error;
        deleteTexture(texture);
    }
}

// Kinds with triangles become one item per chunk; a kind without vertices loads
// no texture, kind 3 never has one.
TEST_F(RoadBuildGl, ChunksUploadWithTheirKindsLook) {
    MapDef wiresOnly = test::litRoadMap();
    wiresOnly.roadPaths.clear();
    test::loadDocument(*game, wiresOnly);
    ASSERT_TRUE(roadTexturesLoaded().empty());

    RoadMeshSet set;
    addQuad(set, kRoadOneWay2, 10.0f, 10.0f);
    addQuad(set, kRoadOneWay2, 256.0f, 256.0f);  // 256 m: chunk (0, 0) and, at the far corner, (1, 1) of 2 x 2
    addQuad(set, kRoadColourOnly, 100.0f, 10.0f);
    game->uploadRoadChunks(chunkRoadMeshes(set, roadChunksPerSide(game->world->terrain)));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    ASSERT_EQ(game->roadMeshes.size(), 3u);
    EXPECT_EQ(roadTexturesLoaded(), (std::set<std::string>{"textures/road_oneway2.png"}));
    // By kind, then by chunk.
    const RoadMesh& wire = game->roadMeshes[0];
    const RoadMesh& first = game->roadMeshes[1];
    const RoadMesh& second = game->roadMeshes[2];
    EXPECT_NE(first.mesh->albedo, 0u);
    EXPECT_EQ(second.mesh->albedo, first.mesh->albedo);
    EXPECT_EQ(first.groundRibbon, 0.5f);
    EXPECT_EQ(first.boxMin, glm::vec3(10, 1, 10));
    EXPECT_EQ(first.boxMax, glm::vec3(14, 1, 14));
    EXPECT_EQ(second.boxMin, glm::vec3(256, 1, 256));
    EXPECT_EQ(wire.mesh->albedo, 0u);
    EXPECT_EQ(wire.groundRibbon, 0.0f);
    for (const RoadMesh& item : game->roadMeshes) {
        EXPECT_EQ(item.mesh->mesh.indexCount, 6);
        EXPECT_NE(item.mesh->mesh.vertexArray, 0u);
    }
}

// The map's street is a country road in kind 0 and its power line hangs its
// wires in kind 3, each in the first chunk; a second build replaces the items,
// and a release leaves no live GL object behind.
TEST_F(RoadBuildGl, RebuildsReplaceAndReleaseFrees) {
    test::loadDocument(*game, test::litRoadMap());
    ASSERT_EQ(game->roadMeshes.size(), 2u);
    EXPECT_NE(game->roadMeshes[0].mesh->albedo, 0u);
    EXPECT_EQ(game->roadMeshes[1].mesh->albedo, 0u);
    EXPECT_TRUE(roadTexturesLoaded().count("textures/road_country.png"));
    EXPECT_EQ(game->roadsideProps.size(), 6u);
    const int32_t street = game->roadMeshes[0].mesh->mesh.indexCount;
    const int32_t wires = game->roadMeshes[1].mesh->mesh.indexCount;
    EXPECT_GT(street, 0);
    EXPECT_GT(wires, 0);

    game->buildRoadMeshes();
    ASSERT_EQ(game->roadMeshes.size(), 2u);
    EXPECT_EQ(game->roadMeshes[0].mesh->mesh.indexCount, street);
    EXPECT_EQ(game->roadMeshes[1].mesh->mesh.indexCount, wires);
    EXPECT_EQ(game->roadsideProps.size(), 6u);

    // Straight from the driver: the renderer does not load these.
    const auto isVertexArray =
        reinterpret_cast<PFNGLISVERTEXARRAYPROC>(SDL_GL_GetProcAddress("glIsVertexArray"));
    const auto isBuffer = reinterpret_cast<PFNGLISBUFFERPROC>(SDL_GL_GetProcAddress("glIsBuffer"));
    ASSERT_TRUE(isVertexArray && isBuffer);
    std::vector<GpuMesh> live;
    for (const RoadMesh& item : game->roadMeshes) {
        live.push_back(item.mesh->mesh);
        EXPECT_TRUE(isVertexArray(live.back().vertexArray));
    }
    game->releaseRoadMeshes();
    EXPECT_TRUE(game->roadMeshes.empty());
    for (const GpuMesh& mesh : live) {
        EXPECT_FALSE(isVertexArray(mesh.vertexArray));
        EXPECT_FALSE(isBuffer(mesh.vertexBuffer));
        EXPECT_FALSE(isBuffer(mesh.indexBuffer));
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// Two builds with a frame after each, then a release: no GL object of either
// build stays alive, and (in sanitizer builds, whose test run turns the leak
// checker on for this program) nothing allocated since is left unreachable.
TEST_F(RoadBuildGl, TwoBuildsWithFramesThenAReleaseLeakNothing) {
    test::loadDocument(*game, *rules().findMap("Proving"));
    const auto isVertexArray =
        reinterpret_cast<PFNGLISVERTEXARRAYPROC>(SDL_GL_GetProcAddress("glIsVertexArray"));
    const auto isBuffer = reinterpret_cast<PFNGLISBUFFERPROC>(SDL_GL_GetProcAddress("glIsBuffer"));
    ASSERT_TRUE(isVertexArray && isBuffer);
    std::vector<GpuMesh> built;
    for (int32_t build = 0; build < 2; ++build) {
        game->buildRoadMeshes();
        ASSERT_FALSE(game->roadMeshes.empty());
        for (const RoadMesh& item : game->roadMeshes) built.push_back(item.mesh->mesh);
        drawFrame();
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
    game->releaseRoadMeshes();
    EXPECT_TRUE(game->roadMeshes.empty());
    for (const GpuMesh& mesh : built) {
        EXPECT_FALSE(isVertexArray(mesh.vertexArray));
        EXPECT_FALSE(isBuffer(mesh.vertexBuffer));
        EXPECT_FALSE(isBuffer(mesh.indexBuffer));
    }
#if defined(__SANITIZE_ADDRESS__)
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0) << "the leak report is above";
#endif
}

}  // namespace bkn::road_build_gl_test
