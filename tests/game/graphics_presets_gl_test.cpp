// The graphics presets on this driver: the Game as the editor starts it, a
// small world, and one frame of each preset in turn; and the heartbeat that
// program builds and a first frame keep up.

#include "game/game.h"

#include "data/rules.h"
#include "frontend/graphics_presets.h"
#include "frontend/pref_paths.h"
#include "game/heartbeat.h"
#include "render/gl_api.h"
#include "render/shader_program.h"
#include "terrain/terrain_mesh.h"
#include "test_support.h"

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace bkn::graphics_presets_gl_test {

namespace fs = std::filesystem;

constexpr int32_t kWidth = 160;
constexpr int32_t kHeight = 100;
constexpr int32_t kCells = 32;  // a 64 m square map
constexpr int32_t kVertices = kCells + 1;

class GraphicsPresetsGl : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(prefs.path() / "prefs");
        setPrefFolder((prefs.path() / "prefs").string());
        std::string error;
        ASSERT_TRUE(Rules::loadAll(rules(), test::shippedDataDir(), error)) << error;
        game = std::make_unique<Game>();
        ASSERT_TRUE(game->init(editorGameOptions(kWidth, kHeight, "")));
    }
    void TearDown() override {
        game.reset();
        setPrefFolder("");
    }

    // A flat world whose ground the renderer holds, the camera over its middle.
    void addFlatWorld() {
        game->world = std::make_unique<MatchWorld>(rules());
        Terrain& terrain = game->world->terrain;
        terrain.build({.widthCells = kCells, .depthCells = kCells, .flat = true});
        game->world->navGrid.build(terrain, {});
        game->reliefLayer = terrain.heights;
        game->grassMask.assign(game->reliefLayer.size(), 0);
        std::vector<uint8_t> minimap;
        buildTerrainMesh(terrain, game->reliefLayer, CliffSettings{}, game->terrainMesh, minimap, GroundColours{});
        game->renderer.uploadTerrainMesh(game->terrainMesh);
        game->renderer.mapSize = {kCells * terrain.cellSize, kCells * terrain.cellSize};
        game->renderer.setHeightTexture(game->reliefLayer, kVertices, kVertices, terrain.cellSize);
        const std::vector<uint8_t> grass(game->reliefLayer.size() * 4, 0);
        game->renderer.setGroundMaps(grass, grass, grass, kVertices, kVertices);
        game->applySky(nullptr);
        // Down onto the middle of the ground from the south.
        game->camera.focus = {32.0f, 32.0f};
        game->camera.distance = 60.0f;
        game->camera.eye = {32.0f, 40.0f, -20.0f};
        game->camera.viewProj =
            glm::perspective(glm::radians(50.0f), float(kWidth) / float(kHeight), 1.0f, 3000.0f) *
            glm::lookAt(game->camera.eye, glm::vec3(32.0f, 1.0f, 32.0f), glm::vec3(0.0f, 1.0f, 0.0f));
    }

    // One frame as the editor's loop draws it; how many of the window's pixels
    // it coloured, read before the swap.
    int32_t drawFrame() {
        game->window.pumpEvents(game->input);
        game->updateAndDraw(1.0f, 1.0f / 60.0f);
        std::vector<uint8_t> pixels(size_t(kWidth) * size_t(kHeight) * 4);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        game->window.swapBuffers();
        int32_t coloured = 0;
        for (size_t i = 0; i < pixels.size(); i += 4)
            if (pixels[i] != 0 || pixels[i + 1] != 0 || pixels[i + 2] != 0) ++coloured;
        return coloured;
    }

    test::TempDir         prefs;
    std::unique_ptr<Game> game;
};

TEST_F(GraphicsPresetsGl, EveryPresetDrawsAFrameAndASoftwareRendererFiltersTheGroundPlainly) {
    addFlatWorld();
    const bool software = game->gpuSoftware;
    // Each preset chosen in turn, and High once more: the slow-renderer word comes once.
    const int32_t order[] = {kPresetLowest, kPresetLow, kPresetMedium, kPresetHigh, kPresetHigh};
    int32_t told = 0;
    for (const int32_t preset : order) {
        SCOPED_TRACE(graphicsPresets[size_t(preset)].name);
        applyPreset(game->settings, preset);
        game->toastText.clear();
        // The sky above the ground's horizon at least.
        EXPECT_GT(drawFrame(), kWidth * kHeight / 4) << "an empty frame";
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        const bool detail = graphicsPresets[size_t(preset)].highDetail;
        EXPECT_EQ(game->renderer.detail, detail);
        EXPECT_EQ(game->renderer.groundAnisotropy, detail && !software ? 16.0f : 1.0f);
        if (!game->toastText.empty()) {
            ++told;
            EXPECT_EQ(preset, kPresetHigh);
            EXPECT_EQ(game->toastText, "Graphics: this software renderer draws High slowly; Lowest suits it");
        }
    }
    EXPECT_EQ(told, software ? 1 : 0);
}

TEST_F(GraphicsPresetsGl, ProgramBuildsAndTheFirstFrameFeedTheHeartbeat) {
    static const char* const kVertex = "#version 330 core\nvoid main() { gl_Position = vec4(0.0, 0.0, 0.0, 1.0); }\n";
    static const char* const kFragment = "#version 330 core\nout vec4 colour;\nvoid main() { colour = vec4(1.0); }\n";
    uint64_t before = heartbeatCount();
    ShaderProgram program;
    ASSERT_TRUE(compileProgram(program, kVertex, kFragment, "heartbeat probe"));
    program.release();
    // Before and after each of the two stages and the link.
    EXPECT_EQ(heartbeatCount() - before, 6u);

    // The first frame, without the input pump's beat: its programs and its world drawn beat.
    addFlatWorld();
    before = heartbeatCount();
    game->updateAndDraw(1.0f, 1.0f / 60.0f);
    EXPECT_GT(heartbeatCount(), before);
}

}  // namespace bkn::graphics_presets_gl_test
