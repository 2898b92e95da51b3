// Ground clutter: the drawn list and its 32 m buckets made from the woods, the
// cells and items drawn round the camera's focus, near and far parts, and the
// part caches replayed into the renderer's lists.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include <glm/ext/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "drawn_world.h"

namespace bkn {
namespace {

CapturedInstance capturedPrimitive(int32_t primitive, int32_t category, const glm::mat4& local, glm::vec4 colour) {
    CapturedInstance part;
    part.primitive = primitive;
    part.category = category;
    std::memcpy(part.matrix, glm::value_ptr(local), sizeof(part.matrix));
    std::memcpy(part.colour, glm::value_ptr(colour), sizeof(part.colour));
    part.params[0] = 9.0f;  // dropped for primitives
    return part;
}

const std::vector<MeshInstance>& primitives(const Game& game, int32_t primitive, int32_t category) {
    return game.renderer.primitiveInstances[primitive][category];
}

// A drawn world whose clutter model has parts already captured: a box near and
// a cylinder far, so that each drawn item shows which it was drawn with.
struct ClutterWorld {
    Rules    data;
    Game     game;
    ModelDef bush;

    ClutterWorld() {
        test::layDrawnWorld(game, data);  // 128 m square, focus (64, 64)
        bush.id = "Bush";
        bush.farFile = "bush_far.glb";
        bush.farDistance = 1000.0f;  // near everywhere unless a test says otherwise
        game.clutterPartsGeneration = game.renderer.modelGeneration;
        const glm::mat4 lifted = glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, 0.5f, 0.0f));
        game.clutterNearParts[&bush] = {
            capturedPrimitive(kPrimitiveBox, kCategoryOpaque, lifted, {0.2f, 0.6f, 0.2f, 1.0f})};
        game.clutterFarParts[&bush] = {
            capturedPrimitive(kPrimitiveCylinder, kCategoryOpaque, lifted, {0.1f, 0.3f, 0.1f, 1.0f})};
    }

    // Sets the clutter and its buckets as the farmland build does.
    void plant(std::vector<ClutterInstance> items) {
        game.woods = std::move(items);
        game.buildFarmland();
    }

    ClutterInstance at(float x, float z, float range = 100.0f) const {
        return ClutterInstance{.model = &bush, .x = x, .y = 1.0f, .z = z, .range = range};
    }
    size_t near() const { return primitives(game, kPrimitiveBox, kCategoryOpaque).size(); }
    size_t far() const { return primitives(game, kPrimitiveCylinder, kCategoryOpaque).size(); }
};

TEST(ClutterBuild, DrawnListBucketsAndReachFromTheWoods) {
    ClutterWorld world;
    Game&        game = world.game;
    world.plant({world.at(10.0f, 10.0f, 60.0f), world.at(40.0f, 10.0f, 250.0f), world.at(127.9f, 127.9f, 80.0f),
                 world.at(-3.0f, 200.0f, 10.0f), world.at(33.0f, 5.0f, 60.0f)});
    ASSERT_EQ(game.clutter.size(), 5u);
    EXPECT_EQ(game.clutter[3].x, -3.0f);
    EXPECT_EQ(game.clutterReach, 250.0f);
    // 128 m: four 32 m buckets a side.
    EXPECT_EQ(game.clutterBucketSide, 4);
    ASSERT_EQ(game.clutterBuckets.size(), 16u);
    EXPECT_EQ(game.clutterBuckets[0], (std::vector<uint32_t>{0}));
    EXPECT_EQ(game.clutterBuckets[1], (std::vector<uint32_t>{1, 4}));  // in list order
    EXPECT_EQ(game.clutterBuckets[15], (std::vector<uint32_t>{2}));
    EXPECT_EQ(game.clutterBuckets[12], (std::vector<uint32_t>{3}));  // held to the edge buckets

    world.plant({});
    EXPECT_TRUE(game.clutter.empty());
    EXPECT_EQ(game.clutterReach, 0.0f);
    EXPECT_EQ(game.clutterBuckets.size(), 16u);
}

TEST(ClutterDraw, NothingWithoutReachOrItems) {
    for (const bool noReach : {true, false}) {
        ClutterWorld world;
        Game&        game = world.game;
        if (noReach) {
            world.plant({world.at(64.0f, 70.0f)});
            game.clutterReach = 0.0f;
        }
        game.drawClutter();
        EXPECT_EQ(world.near() + world.far(), 0u) << noReach;
        EXPECT_EQ(game.clutterNearParts.size(), 1u);  // nothing captured either
        EXPECT_EQ(game.clutterFarParts.size(), 1u);
    }
}

TEST(ClutterDraw, DrawDistanceAndMasks) {
    struct Case {
        const char* name;
        glm::vec2   point;
        float       range;
        bool        exclusion, townMask;
        bool        drawn;
    };
    const Case cases[] = {
        {"inside its range", {64.0f, 80.0f}, 20.0f, false, false, true},
        {"exactly at its draw distance", {64.0f, 84.0f}, 20.0f, false, false, true},
        {"0.01 m beyond it", {64.0f, 84.01f}, 20.0f, false, false, false},
        {"diagonally within", {76.0f, 76.0f}, 17.0f, false, false, true},
        {"its nearest vertex kept clear", {64.0f, 80.0f}, 20.0f, true, false, false},
        {"its nearest vertex in a town", {64.0f, 80.0f}, 20.0f, false, true, false},
        {"a neighbouring vertex marked", {65.1f, 80.0f}, 20.0f, true, true, true},
    };
    for (const Case& c : cases) {
        ClutterWorld world;
        Game&        game = world.game;
        world.plant({world.at(c.point.x, c.point.y, c.range)});
        const Terrain& terrain = game.world->terrain;
        const size_t   marked = static_cast<size_t>(terrain.vertexIndex(32, 40));  // (64, 80)
        if (c.exclusion) {
            game.occupiedGroundMask.assign(static_cast<size_t>(terrain.vertexCount()), 0);
            game.occupiedGroundMask[marked] = 1;
        }
        if (c.townMask) {
            game.townMask.assign(static_cast<size_t>(terrain.vertexCount()), 0);
            game.townMask[marked] = 1;
        }
        game.drawClutter();
        EXPECT_EQ(world.near(), c.drawn ? 1u : 0u) << c.name;
    }
}

TEST(ClutterDraw, OnlyCellsWithinReachOfTheFocusAreVisited) {
    ClutterWorld world;
    Game&        game = world.game;
    // The second item would be in range by its own distance, but its cell lies beyond the reach.
    // A reach of 10 m visits the cells from 54 to 74 m: columns and rows 1 and 2.
    world.plant({world.at(64.0f, 70.0f, 10.0f), world.at(5.0f, 5.0f, 10.0f)});
    game.clutter[1].range = 500.0f;
    game.drawClutter();
    EXPECT_EQ(world.near(), 1u);
    game.renderer.primitiveInstances[kPrimitiveBox][kCategoryOpaque].clear();
    game.clutterReach = 500.0f;
    game.drawClutter();
    EXPECT_EQ(world.near(), 2u);
}

TEST(ClutterDraw, NearAndFarModels) {
    struct Case {
        const char* name;
        bool        detail;
        bool        hasFar;
        glm::vec2   point;  // the eye stands at (64, 60, 4); the far distance is 80 m
        bool        far;
    };
    const Case cases[] = {
        {"detail on, near the eye", true, true, {64.0f, 20.0f}, false},
        {"detail on, beyond the far distance", true, true, {64.0f, 100.0f}, true},
        {"detail off: far however close", false, true, {64.0f, 20.0f}, true},
        {"no far model: always near", false, false, {64.0f, 20.0f}, false},
    };
    for (const Case& c : cases) {
        ClutterWorld world;
        Game&        game = world.game;
        game.renderer.detail = c.detail;
        world.bush.farDistance = 80.0f;
        if (!c.hasFar) world.bush.farFile.clear();
        world.plant({world.at(c.point.x, c.point.y, 200.0f)});
        game.drawClutter();
        EXPECT_EQ(world.far(), c.far ? 1u : 0u) << c.name;
        EXPECT_EQ(world.near(), c.far ? 0u : 1u) << c.name;
    }
}

TEST(ClutterDraw, ItemMatrixTimesThePartsLocalMatrix) {
    ClutterWorld world;
    Game&        game = world.game;
    ClutterInstance item = world.at(60.0f, 70.0f);
    item.y = 2.5f;
    item.yaw = 1.5707964f;
    item.scale = 2.0f;
    world.plant({item});
    game.drawClutter();
    ASSERT_EQ(world.near(), 1u);
    const MeshInstance& drawn = primitives(game, kPrimitiveBox, kCategoryOpaque)[0];
    // The part's 0.5 m lift is scaled by 2; a quarter turn takes +z to +x.
    const glm::mat4 expected = glm::scale(glm::rotate(glm::translate(glm::mat4(1.0f), glm::vec3(60.0f, 2.5f, 70.0f)),
                                                      1.5707964f, glm::vec3(0.0f, 1.0f, 0.0f)),
                                          glm::vec3(2.0f)) *
                               glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, 0.5f, 0.0f));
    for (int32_t i = 0; i < 16; ++i) EXPECT_NEAR(drawn.model[i], glm::value_ptr(expected)[i], 1e-4f) << i;
    EXPECT_NEAR(drawn.model[13], 3.5f, 1e-5f);
    EXPECT_EQ(drawn.color[1], 0.6f);
    EXPECT_EQ(drawn.extra[0], 0.0f);
}

// A fence panel pitched with the ground: its tilt turns it about its own z,
// raising its +x end, after the turn about the vertical.
TEST(ClutterDraw, ATiltedPanelRisesTowardsItsPlusXEnd) {
    ClutterWorld world;
    Game&        game = world.game;
    ClutterInstance item = world.at(60.0f, 70.0f);
    item.yaw = 0.5f;
    item.tilt = 0.3f;
    world.plant({item});
    game.drawClutter();
    ASSERT_EQ(world.near(), 1u);
    const MeshInstance& drawn = primitives(game, kPrimitiveBox, kCategoryOpaque)[0];
    glm::mat4 model;
    std::memcpy(glm::value_ptr(model), drawn.model, sizeof(drawn.model));
    const glm::vec3 lengthwise = glm::vec3(model * glm::vec4(1.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_NEAR(lengthwise.y, std::sin(0.3f), 1e-5f);
    EXPECT_NEAR(lengthwise.x, std::cos(0.3f) * std::cos(0.5f), 1e-5f);
    EXPECT_NEAR(lengthwise.z, -std::cos(0.3f) * std::sin(0.5f), 1e-5f);
    const glm::vec3 across = glm::vec3(model * glm::vec4(0.0f, 0.0f, 1.0f, 0.0f));
    EXPECT_NEAR(across.y, 0.0f, 1e-6f) << "the panel does not lean sideways";
}

TEST(ClutterDraw, MeshPartsGoToThePendingOrTheirCategorysList) {
    ClutterWorld world;
    Game&        game = world.game;
    GpuPrimitive trunk, leaves;
    CapturedInstance opaque = capturedPrimitive(0, kCategoryOpaque, glm::mat4(1.0f), {1, 1, 1, 1});
    opaque.part = &trunk;
    opaque.params[1] = 0.25f;
    CapturedInstance blended = opaque;
    blended.part = &leaves;
    blended.category = kCategoryBlended;
    game.clutterNearParts[&world.bush] = {opaque, blended};
    world.plant({world.at(60.0f, 70.0f), world.at(70.0f, 60.0f)});
    game.drawClutter();
    ASSERT_EQ(game.renderer.pendingInstances[&trunk].size(), 2u);
    EXPECT_EQ(game.renderer.pendingInstances[&trunk][0].extra[1], 0.25f);  // a mesh part keeps its parameters
    EXPECT_EQ(game.renderer.meshInstances[kCategoryBlended][&leaves].size(), 2u);
    EXPECT_TRUE(game.renderer.meshInstances[kCategoryOpaque].empty());
    EXPECT_EQ(game.renderer.pendingInstances.count(&leaves), 0u);
}

TEST(ClutterDraw, ANewModelGenerationCapturesAgain) {
    ClutterWorld world;
    Game&        game = world.game;
    world.plant({world.at(64.0f, 70.0f)});
    game.drawClutter();
    EXPECT_EQ(world.near(), 1u);
    // The renderer released its models: the old parts may point at nothing.
    game.renderer.primitiveInstances[kPrimitiveBox][kCategoryOpaque].clear();
    ++game.renderer.modelGeneration;
    game.drawClutter();
    EXPECT_EQ(game.clutterPartsGeneration, game.renderer.modelGeneration);
    EXPECT_EQ(world.near(), 0u);  // the bush has no shapes of its own to capture
    ASSERT_EQ(game.clutterNearParts.count(&world.bush), 1u);
    EXPECT_TRUE(game.clutterNearParts[&world.bush].empty());
    EXPECT_EQ(game.clutterFarParts.count(&world.bush), 0u);
    EXPECT_EQ(game.renderer.captureList, nullptr);
}

}  // namespace
}  // namespace bkn
