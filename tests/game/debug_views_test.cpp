// The passability view: the colour of a cell by what stops a tank there, the
// reach round the camera's focus and the boxes it queues.

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>

#include "data/rules.h"
#include "game/debug_views.h"
#include "game/game.h"

namespace bkn {
namespace {

TEST(PassabilityView, ColourOfACell) {
    struct Case {
        const char* name;
        NavViewCell cell;
        glm::vec4   colour;
    };
    const glm::vec4 purple(0.75f, 0.3f, 1.0f, 0.35f);
    const Case cases[] = {
        {"open ground", {}, glm::vec4(0.0f)},
        {"open water", {.waterDepth = 2}, glm::vec4(0.0f)},
        {"a ford", {.ford = true}, {0.35f, 1.0f, 0.3f, 0.35f}},
        {"a blocked ford, never blue or red",
         {.ford = true, .blocked = true, .ownBlock = true, .waterDepth = 2, .normalY = 0.5f},
         {0.35f, 1.0f, 0.3f, 0.2f}},
        {"the clearance round a block, whatever lies there",
         {.blocked = true, .waterDepth = 2, .normalY = 0.5f}, {1.0f, 0.55f, 0.1f, 0.16f}},
        {"deep water", {.blocked = true, .ownBlock = true, .waterDepth = 2, .normalY = 0.5f},
         {0.1f, 0.2f, 0.9f, 0.35f}},
        {"water only swimmers cross", {.blocked = true, .ownBlock = true, .waterDepth = 1, .normalY = 0.5f},
         {0.3f, 0.75f, 1.0f, 0.35f}},
        {"too steep", {.blocked = true, .ownBlock = true, .normalY = 0.84f}, {1.0f, 0.15f, 0.1f, 0.35f}},
        {"a building on level ground", {.blocked = true, .ownBlock = true, .normalY = 1.0f}, purple},
        {"a wall on a slope a tank still climbs", {.blocked = true, .ownBlock = true, .normalY = 0.85f}, purple},
    };
    for (const Case& c : cases) EXPECT_EQ(navViewColour(c.cell), c.colour) << c.name;
}

TEST(PassabilityView, ReachGrowsWithTheCameraDistance) {
    struct Case {
        float distance;
        float radius;
    };
    const Case cases[] = {{0.0f, 150.0f}, {30.0f, 150.0f}, {60.0f, 150.0f}, {200.0f, 500.0f}, {1000.0f, 2500.0f}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(navViewRadius(c.distance), c.radius) << c.distance;
}

// A flat 512 m world whose navigation grid blocks nothing until a test says so.
class PassabilityViewFrame : public ::testing::Test {
protected:
    void SetUp() override {
        game.world = std::make_unique<MatchWorld>(rules());
        game.world->terrain.build({.widthCells = 256, .depthCells = 256, .flat = true});
        NavGrid& grid = game.world->navGrid;
        grid.build(game.world->terrain, {});
        NavClassGrid& ground = grid.classes[MoveGround];
        std::fill(ground.blocked.begin(), ground.blocked.end(), uint8_t{0});
        std::fill(ground.clearanceBlocked.begin(), ground.clearanceBlocked.end(), uint8_t{0});
        std::fill(grid.ford.begin(), grid.ford.end(), uint8_t{0});
        std::fill(grid.waterDepthClass.begin(), grid.waterDepthClass.end(), uint8_t{0});
        game.camera.focus = {0.0f, 0.0f};
        game.camera.distance = 30.0f;  // 150 m of reach: cells 0 to 75
    }
    void mark(int32_t col, int32_t row, bool own, bool clearance, bool ford) {
        NavGrid& grid = game.world->navGrid;
        const size_t i = static_cast<size_t>(row) * static_cast<size_t>(grid.width) + static_cast<size_t>(col);
        grid.classes[MoveGround].blocked[i] = own ? 1 : 0;
        grid.classes[MoveGround].clearanceBlocked[i] = clearance ? 1 : 0;
        grid.ford[i] = ford ? 1 : 0;
    }
    const std::vector<MeshInstance>& boxes() const { return game.renderer.primitiveInstances[0][1]; }

    Game game;
};

TEST_F(PassabilityViewFrame, QueuesABoxOverEachCellThatStopsATankInReach) {
    mark(10, 10, true, true, false);    // a building
    mark(11, 10, false, true, false);   // the room a hull keeps from it
    mark(12, 10, false, false, true);   // a ford
    mark(5, 20, true, true, false);     // a later row
    mark(200, 200, true, true, false);  // beyond the reach

    game.drawDebugViews();
    EXPECT_TRUE(boxes().empty()) << "drawn while the switch is off";

    game.showNavGrid = true;
    game.drawDebugViews();
    struct Expected {
        float     x, z;
        glm::vec4 colour;
    };
    const Expected expected[] = {
        {21.0f, 21.0f, {0.75f, 0.3f, 1.0f, 0.35f}},
        {23.0f, 21.0f, {1.0f, 0.55f, 0.1f, 0.16f}},
        {25.0f, 21.0f, {0.35f, 1.0f, 0.3f, 0.35f}},
        {11.0f, 41.0f, {0.75f, 0.3f, 1.0f, 0.35f}},
    };
    ASSERT_EQ(boxes().size(), std::size(expected));
    const float ground = game.world->terrain.heightAt(21.0f, 21.0f);
    for (size_t i = 0; i < std::size(expected); ++i) {
        const MeshInstance& box = boxes()[i];
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(box.model[12], expected[i].x);
        EXPECT_FLOAT_EQ(box.model[13], ground + 0.3f);
        EXPECT_FLOAT_EQ(box.model[14], expected[i].z);
        EXPECT_FLOAT_EQ(box.model[0], 1.8f);  // nine tenths of a 2 m cell
        EXPECT_FLOAT_EQ(box.model[5], 0.2f);
        EXPECT_FLOAT_EQ(box.model[10], 1.8f);
        EXPECT_EQ(glm::vec4(box.color[0], box.color[1], box.color[2], box.color[3]), expected[i].colour);
    }
    for (const int32_t category : {0, 2}) {
        EXPECT_TRUE(game.renderer.primitiveInstances[0][category].empty()) << category;
    }

    // Pulled back, the reach takes in the far cell too.
    game.renderer.primitiveInstances[0][1].clear();
    game.camera.distance = 200.0f;
    game.drawDebugViews();
    EXPECT_EQ(boxes().size(), std::size(expected) + 1);
}

TEST_F(PassabilityViewFrame, NothingWithoutAWorld) {
    game.showNavGrid = true;
    game.world.reset();
    game.drawDebugViews();
    EXPECT_TRUE(boxes().empty());
}

}  // namespace
}  // namespace bkn
