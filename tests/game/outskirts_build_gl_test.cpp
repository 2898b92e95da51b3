// The outskirts ring handed to a renderer with a window: the mesh on the GPU,
// the trees as static instances only when the data name tree models, and a
// view across Proving's edge that shows the ring beyond it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document_load.h"
#include "log_lines.h"
#include "render/pixel_colours.h"
#include "world_picture.h"

namespace bkn::outskirts_build_gl_test {

constexpr int32_t kRingWidth = 320;
constexpr int32_t kRingHeight = 180;

class OutskirtsGl : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(test::loadShippedRules());
        game = new Game;
        ASSERT_TRUE(test::openPictureWindow(*game, "outskirts", kRingWidth, kRingHeight));
        // Proving, built once: a case that changes its scenery builds it back.
        const MapDef* map = rules().findMap("Proving");
        ASSERT_NE(map, nullptr);
        test::loadDocument(*game, *map);
    }
    static void TearDownTestSuite() {
        delete game;
        game = nullptr;
    }
    static Game* game;
};

Game* OutskirtsGl::game = nullptr;

size_t staticInstanceCount(const Renderer& r) {
    size_t n = 0;
    for (const auto& [part, list] : r.staticInstances) n += list.size();
    return n;
}

// Trees are queued only when the data name tree models; the log counts them either way.
TEST_F(OutskirtsGl, TreesQueuedOnlyWithTreeModels) {
    ASSERT_FALSE(rules().scenery.trees.empty());
    EXPECT_TRUE(game->outerRingMesh.holdsGlObjects());
    EXPECT_GT(game->outerRingMesh.indexCount, 0);
    EXPECT_GT(staticInstanceCount(game->renderer), 0u);

    const std::vector<ModelDef*> trees = rules().scenery.trees;
    rules().scenery.trees.clear();
    test::LogLines log("Outskirts:");
    game->buildScenery();
    rules().scenery.trees = trees;
    EXPECT_EQ(staticInstanceCount(game->renderer), 0u);
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_EQ(log.lines[1].find(" 0 trees"), std::string::npos) << log.lines[1];
    // Of the scenery only the ring reads the tree models: building it again brings them back.
    game->buildOutskirts();
    EXPECT_GT(staticInstanceCount(game->renderer), 0u) << "the trees are back";
}

// Looking west across Proving's edge: with the ring the far half of the
// picture is ground, without it sky.
TEST_F(OutskirtsGl, TheRingShowsBeyondTheEdge) {
    game->camera.yaw = 1.57f;
    test::placeCamera(*game, 40.0f, 500.0f, 600.0f, kRingWidth, kRingHeight);
    const std::vector<uint8_t> without = test::worldPicture(*game, kRingWidth, kRingHeight);
    game->renderer.outerMesh = &game->outerRingMesh;
    game->renderer.outerReach = game->outerExtent;
    const std::vector<uint8_t> with = test::worldPicture(*game, kRingWidth, kRingHeight);
    // Rows from the bottom: the top quarter looks beyond the edge.
    const int32_t top = kRingHeight * 3 / 4;
    const glm::vec3 ring = test::meanColour(with, kRingWidth, 0, top, kRingWidth, kRingHeight);
    const glm::vec3 sky = test::meanColour(without, kRingWidth, 0, top, kRingWidth, kRingHeight);
    EXPECT_GT(test::colourDifference(ring, sky), 30.0f);
    EXPECT_GT(ring.g, ring.b) << "green country, not grey-blue sky";
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

}  // namespace bkn::outskirts_build_gl_test
