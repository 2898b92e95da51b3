// Each row of View > Layers switched off takes its things out of the picture
// where they stand, and leaves ground farther off alone: a shipped map opened
// as the editor opens a document, with a tank, a structure and a civilian
// building put on it and a dab of woods painted with the brush.

#include "game/game.h"

#include "data/rules.h"
#include "editor/tools/tools_table.h"
#include "frontend/pref_paths.h"
#include "pick_world.h"
#include "render/gl_api.h"
#include "test_support.h"
#include "view_frame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace bkn::view_layers_gl_test {

namespace fs = std::filesystem;

constexpr int32_t kWidth = 320;
constexpr int32_t kHeight = 180;

using Pixels = std::vector<uint8_t>;

class ViewLayersGl : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        prefs = new test::TempDir;
        fs::create_directories(prefs->path() / "prefs");
        setPrefFolder((prefs->path() / "prefs").string());
        std::string error;
        ASSERT_TRUE(Rules::loadAll(rules(), test::shippedDataDir(), error)) << error;
        game = new Game;
        ASSERT_TRUE(game->init(editorGameOptions(kWidth, kHeight, "")));
        // No shadows or bloom: a thing taken away changes only the pixels it covered.
        game->settings.shadows = 0;
        game->renderer.bloomAmount = 0.0f;
    }
    static void TearDownTestSuite() {
        delete game;
        game = nullptr;
        setPrefFolder("");
        delete prefs;
        prefs = nullptr;
    }

    static Pixels frameAt(glm::vec2 point, float distance) {
        return test::viewFrameAt(*game, point, distance, kWidth, kHeight);
    }

    static Game*          game;
    static test::TempDir* prefs;
};

Game*          ViewLayersGl::game = nullptr;
test::TempDir* ViewLayersGl::prefs = nullptr;

// The pixels of two frames (rows from the bottom) that differ, within a box of
// half side `half` round a window point (y down).
int32_t changedWithin(const Pixels& a, const Pixels& b, glm::vec2 about, float half) {
    int32_t count = 0;
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x) {
            const glm::vec2 pixel(float(x), float(kHeight - 1 - y));
            if (std::abs(pixel.x - about.x) > half || std::abs(pixel.y - about.y) > half) continue;
            const size_t  i = (size_t(y) * kWidth + size_t(x)) * 4;
            const int32_t d = std::abs(a[i] - b[i]) + std::abs(a[i + 1] - b[i + 1]) + std::abs(a[i + 2] - b[i + 2]);
            count += d > 24;
        }
    return count;
}

TEST_F(ViewLayersGl, EachRowTakesItsThingsOutWhereTheyStandAndNothingFarOff) {
    // Hamlet holds a tree (Decor), roads and fields; a tank, a depot and a church go on it.
    const MapDef* map = rules().findMap("Hamlet");
    ASSERT_NE(map, nullptr);
    MapDef doc = *map;
    doc.units.push_back({.player = 0, .id = "T72B", .x = 330.0f, .z = 200.0f});
    doc.units.push_back({.player = 1, .id = "SupplyDepot", .isUnit = false, .x = 330.0f, .z = 330.0f});
    doc.buildings.push_back({.id = "CivChurch", .x = 180.0f, .z = 330.0f});
    Game& g = *game;
    g.editor.active = true;
    g.editor.doc = doc;
    g.loadEditorDoc(doc);
    ASSERT_NE(g.world, nullptr);

    // A dab of woods on open ground, painted with the brush and let go.
    const glm::vec2 dab{440.0f, 475.0f};
    {
        test::InputDriver drive(g);
        chooseTool(g.editor, EditorTool::Woods);
        g.editor.brushRadius = 25.0f;
        drive.press(dab);
        for (int i = 0; i < 10; ++i) drive.frame(0.1f);
        drive.release(dab);
    }
    // Nothing makes the blade tuft or hands the renderer the grass mask yet: the
    // test does both, so that the grass row has blades to switch.
    const Terrain& terrain = g.world->terrain;
    g.renderer.makeGrassTuft();
    g.renderer.setGrassMaskTexture(g.grassMask, terrain.width + 1, terrain.depth + 1);

    struct Case {
        const char* row;
        bool*       shown;
        glm::vec2   thing;     // looked at, on the ground
        float       lift;      // metres above the ground of the point sampled
        float       distance;  // of the camera
        float       tilt;      // added to the camera's pitch
        glm::vec2   far;       // metres to the side and ahead of the thing: ground the row leaves alone
        int32_t     atLeast;   // changed pixels within 20 pixels of the thing's point
    };
    const Case cases[] = {
        {"Trees, props and road tiles", &g.editor.showSceneryProps, {200.0f, 300.0f}, 3.0f, 35.0f, 0.0f, {20.0f, 0.0f}, 200},
        {"Woods and bushes painted", &g.editor.showClutter, dab, 3.0f, 80.0f, 0.0f, {50.0f, 0.0f}, 200},
        {"Roads and railways", &g.editor.showRoads, {300.0f, 256.0f}, 0.0f, 60.0f, 0.0f, {30.0f, 0.0f}, 300},
        {"Town buildings", &g.editor.showTownBuildings, {180.0f, 330.0f}, 4.0f, 45.0f, 0.0f, {25.0f, 0.0f}, 400},
        {"Units and structures (a tank)", &g.editor.showUnits, {330.0f, 200.0f}, 1.0f, 40.0f, 0.0f, {20.0f, 0.0f}, 200},
        {"Units and structures (a depot)", &g.editor.showUnits, {330.0f, 330.0f}, 2.0f, 45.0f, 0.0f, {25.0f, 0.0f}, 400},
        // Blades grow within 60 m of the focus: looked at low, the ground 105 m ahead shows beyond them.
        {"Grass blades", &g.settings.grassOn, {250.0f, 150.0f}, 0.0f, 40.0f, -0.35f, {0.0f, 105.0f}, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        g.camera.tilt = c.tilt;
        *c.shown = true;
        const Pixels with = frameAt(c.thing, c.distance);
        // A point of the ground in the frame, its sampled box inside it.
        const auto onScreen = [&](glm::vec2 ground, float lift) {
            glm::vec2       pixel(-1.0f);
            const glm::vec3 point(ground.x, terrain.heightAt(ground.x, ground.y) + lift, ground.y);
            EXPECT_TRUE(g.camera.worldToScreen(point, pixel));
            EXPECT_TRUE(pixel.x >= 20.0f && pixel.x <= float(kWidth) - 20.0f && pixel.y >= 20.0f &&
                        pixel.y <= float(kHeight) - 20.0f)
                << pixel.x << " " << pixel.y;
            return pixel;
        };
        const glm::vec2 ahead = glm::normalize(c.thing - glm::vec2(g.camera.eye.x, g.camera.eye.z));
        const glm::vec2 side(-ahead.y, ahead.x);
        const glm::vec2 thing = onScreen(c.thing, c.lift);
        const glm::vec2 far = onScreen(c.thing + c.far.x * side + c.far.y * ahead, 0.0f);

        *c.shown = false;
        const Pixels without = frameAt(c.thing, c.distance);
        *c.shown = true;
        EXPECT_GE(changedWithin(with, without, thing, 20.0f), c.atLeast);
        EXPECT_EQ(changedWithin(with, without, far, 12.0f), 0);
    }
    g.camera.tilt = 0.0f;
}

}  // namespace bkn::view_layers_gl_test
