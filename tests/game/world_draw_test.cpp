// What the world draw queues, the records it prunes, the order markers, the
// placement search and the angle and frame helpers of the drawing.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>
#include <glm/geometric.hpp>
#include <glm/matrix.hpp>

#include "base/numbers.h"
#include "data/building_def.h"
#include "data/rules.h"
#include "game/game.h"

namespace bkn {
namespace {

// A flat 64 m square world, a camera at (0, 50, -100) looking at the origin.
void giveFlatWorld(Game& game) {
    // The terrain is built before the navigation grid, which is made from it. The inverse view
    // matrix is not set here, so a test that casts a ray through the cursor has to fill it in.
    game.world = std::make_unique<MatchWorld>(rules());
    game.world->terrain.build({.widthCells = 32, .depthCells = 32, .flat = true});
    game.world->navGrid.build(game.world->terrain, {});
    game.camera.eye = {0.0f, 50.0f, -100.0f};
    game.camera.viewProj = glm::perspective(glm::radians(50.0f), 16.0f / 9.0f, 1.0f, 2000.0f) *
                           glm::lookAt(game.camera.eye, glm::vec3(0.0f), glm::vec3(0.0f, 1.0f, 0.0f));
}

// Looks the part up with find, so a part that was not queued counts as 0 and gets no entry in the
// map.
size_t queuedOf(const Game& game, GpuPrimitive* part) {
    const auto found = game.renderer.meshInstances[0].find(part);
    return found == game.renderer.meshInstances[0].end() ? 0 : found->second.size();
}

TEST(WorldDraw, RoadsAndTownBuildingsCulledByTheView) {
    // These live outside the loop and are shared by the cases, and a draw writes to their limits.
    // That is why the limits are reset before each draw.
    GpuPrimitive roadInView, roadBehind, nearTown, farTown, farTownWithoutFarVersion, townBehind;
    const glm::vec3 half(5.0f);
    struct Case {
        const char* name;
        bool        layersOn;
        bool        detail;
        size_t      roadInView, roadBehind, nearTown, farTown, townBehind;
        int32_t     nearLimit, farLimit, farWithoutLimit;
    };
    // The far version takes over beyond 165 m, or 330 m with detail on. At 250 m the far box thus
    // gets its record's limit of 10 in the first case and 0, like the near one, in the second. A
    // record whose own limit is 0 gets 1 when far.
    const Case cases[] = {
        {"layers on", true, false, 1, 0, 1, 1, 0, 0, 10, 1},
        {"layers on, detail doubles the far distance", true, true, 1, 0, 1, 1, 0, 0, 0, 0},
        {"every layer off", false, false, 0, 0, 0, 0, 0, -5, -5, -5},
    };
    for (const Case& c : cases) {
        Game game;
        giveFlatWorld(game);
        game.renderer.detail = c.detail;
        game.editor.showSceneryProps = game.editor.showClutter = game.editor.showRoads = game.editor.showTownBuildings = game.editor.showUnits =
            c.layersOn;
        // The eye is at z = -100 and looks towards +z, so a box from z = -400 to -390 lies behind
        // it and must be culled.
        game.roadMeshes = {{&roadInView, -half, half}, {&roadBehind, glm::vec3(-5, -5, -400), glm::vec3(5, 5, -390)}};
        const glm::mat4 placed = glm::translate(glm::mat4(1.0f), glm::vec3(1.0f, 2.0f, 3.0f));
        // The near box is 100 m from the eye, the far ones 250 m: between 165 and 330.
        game.townBuildingMeshes = {
            {&nearTown, -half, half, 10, placed},
            {&farTown, glm::vec3(-5, -5, 145), glm::vec3(5, 5, 155), 10, placed},
            {&farTownWithoutFarVersion, glm::vec3(-5, -5, 145), glm::vec3(5, 5, 155), 0, placed},
            {&townBehind, glm::vec3(-5, -5, -400), glm::vec3(5, 5, -390), 10, placed},
            {nullptr, -half, half, 10, placed},
        };
        // No case expects the draw to set -5, so a limit that still reads -5 shows that the draw
        // did not touch the part.
        for (GpuPrimitive* part : {&nearTown, &farTown, &farTownWithoutFarVersion}) part->mesh.drawLimit = -5;
        game.drawWorld(1.0f);
        EXPECT_EQ(queuedOf(game, &roadInView), c.roadInView) << c.name;
        EXPECT_EQ(queuedOf(game, &roadBehind), c.roadBehind) << c.name;
        EXPECT_EQ(queuedOf(game, &nearTown), c.nearTown) << c.name;
        EXPECT_EQ(queuedOf(game, &farTown), c.farTown) << c.name;
        EXPECT_EQ(queuedOf(game, &townBehind), c.townBehind) << c.name;
        EXPECT_EQ(nearTown.mesh.drawLimit, c.nearLimit) << c.name;
        EXPECT_EQ(farTown.mesh.drawLimit, c.farLimit) << c.name;
        EXPECT_EQ(farTownWithoutFarVersion.mesh.drawLimit, c.farWithoutLimit) << c.name;
        EXPECT_EQ(game.renderer.meshInstances[0].count(nullptr), 0u) << c.name;
        EXPECT_TRUE(game.renderer.meshInstances[1].empty()) << c.name;
        EXPECT_TRUE(game.renderer.ringInstances.empty()) << c.name;
        if (c.nearTown == 1) {
            // The instance carries the record's own matrix, so the translation (1, 2, 3) comes
            // through unchanged, with full alpha.
            const MeshInstance& town = game.renderer.meshInstances[0][&nearTown].front();
            EXPECT_EQ(town.model[12], 1.0f);
            EXPECT_EQ(town.model[13], 2.0f);
            EXPECT_EQ(town.model[14], 3.0f);
            EXPECT_EQ(town.color[3], 1.0f);
            EXPECT_EQ(town.extra[0], 0.0f);
        }
    }
}

TEST(WorldDraw, PrunesRecordsOfGoneEntities) {
    Game game;
    giveFlatWorld(game);
    Registry&    registry = game.world->registry;
    const Entity kept = registry.create();
    const Entity removed = registry.create();
    registry.destroy(removed);
    // The records are keyed by index and version together. A check of the index alone would take
    // the removed entity for this one and keep its records.
    const Entity reused = registry.create();  // the removed one's index with a new version
    for (const Entity e : {kept, removed}) {
        game.infantryWalk[entityBits(e)] = InfantryWalk{.prone = 1.0f};
        game.motionRecords[entityBits(e)] = MotionRecord{};
    }
    // This index was never created in the registry, so the pruning must also cope with an entity
    // beyond those it knows.
    game.infantryWalk[entityBits(makeEntity(4000, 0))] = InfantryWalk{};
    game.drawWorld(1.0f);
    ASSERT_EQ(game.infantryWalk.size(), 1u);
    EXPECT_EQ(game.infantryWalk.count(entityBits(kept)), 1u);
    // The survivor's record keeps its contents: pruning erases the stale ones and does not rebuild
    // the map.
    EXPECT_EQ(game.infantryWalk[entityBits(kept)].prone, 1.0f);
    ASSERT_EQ(game.motionRecords.size(), 1u);
    EXPECT_EQ(game.motionRecords.count(entityBits(kept)), 1u);
    EXPECT_TRUE(registry.valid(reused));
}

TEST(ClickMarkers, AgeShrinkAndFade) {
    Game game;
    giveFlatWorld(game);
    const float ground = game.world->terrain.heightAt(10.0f, 10.0f);
    game.dt = 0.1f;
    // The last value is the age in seconds. One update adds dt = 0.1, giving 0.3, 0.61 and 0.1; a
    // marker past 0.6 is removed.
    game.clickMarkers = {{10.0f, ground, 10.0f, 0.2f}, {20.0f, ground, 20.0f, 0.51f}, {30.0f, ground, 30.0f, 0.0f}};
    game.updateClickMarkers();
    // The one of age 0.61 s is gone, the others keep their order.
    ASSERT_EQ(game.clickMarkers.size(), 2u);
    EXPECT_EQ(game.clickMarkers[0].x, 10.0f);
    EXPECT_EQ(game.clickMarkers[1].x, 30.0f);
    ASSERT_EQ(game.renderer.ringInstances.size(), 2u);
    const MeshInstance& ring = game.renderer.ringInstances[0];  // age 0.3 s
    // The radius is 3 x (1 - age / 0.6) + 0.5, so at 0.3 s it is 3 x 0.5 + 0.5 = 2. The alpha is
    // the same remaining share, 0.5.
    EXPECT_NEAR(glm::length(glm::vec3(ring.model[0], ring.model[1], ring.model[2])), 2.0f, 1e-4f);
    EXPECT_NEAR(ring.model[0], 2.0f, 1e-4f);   // x axis along +x on flat ground
    EXPECT_NEAR(ring.model[5], 2.0f, 1e-4f);   // y axis the ground's normal
    EXPECT_NEAR(ring.model[10], 2.0f, 1e-4f);  // z axis along +z
    EXPECT_NEAR(ring.model[12], 10.0f, 1e-4f);
    // The ring is lifted 0.2 m over the ground, which keeps it from coinciding with the surface.
    EXPECT_NEAR(ring.model[13], ground + 0.2f, 1e-4f);
    EXPECT_NEAR(ring.model[14], 10.0f, 1e-4f);
    EXPECT_EQ(ring.color[0], 0.4f);
    EXPECT_EQ(ring.color[1], 1.0f);
    EXPECT_EQ(ring.color[2], 0.4f);
    EXPECT_NEAR(ring.color[3], 0.5f, 1e-5f);
    const MeshInstance& fresh = game.renderer.ringInstances[1];  // age 0.1 s
    EXPECT_NEAR(fresh.model[0], 3.0f * (1.0f - 0.1f / 0.6f) + 0.5f, 1e-4f);

    // While a script drives the camera the markers still age but are not drawn.
    game.renderer.ringInstances.clear();
    game.options.cinematic = true;
    game.updateClickMarkers();
    EXPECT_EQ(game.clickMarkers.size(), 2u);
    EXPECT_NEAR(game.clickMarkers[0].age, 0.4f, 1e-5f);
    EXPECT_TRUE(game.renderer.ringInstances.empty());
}

TEST(Placement, ShoreStructureThatFitsNowhereGivesTheFirstSnap) {
    Game game;
    giveFlatWorld(game);  // dry ground everywhere
    BuildingDef dock;
    dock.Shore = true;
    dock.Size = {8.0f, 8.0f};
    game.placing = &dock;
    const glm::vec2 point(31.0f, 29.0f);
    // Starts off the map, so the checks below show that the position is written even though the
    // call returns -1.
    glm::vec2       snapped(-1.0f);
    EXPECT_EQ(game.resolvePlacement(snapped, point, nullptr), -1);
    const glm::vec2 first = game.world->snapStructurePosition(dock, point, 0.0f);
    EXPECT_EQ(snapped.x, first.x);
    EXPECT_EQ(snapped.y, first.y);

    // With nothing being placed there is no footprint to snap, and the point comes back as it was
    // given.
    game.placing = nullptr;
    EXPECT_EQ(game.resolvePlacement(snapped, point, nullptr), -1);
    EXPECT_EQ(snapped.x, point.x);
    EXPECT_EQ(snapped.y, point.y);
}

TEST(DrawingHelpers, LerpAngleTakesTheShorterWay) {
    struct Case {
        float a, b, t, expected;
    };
    // From 3 to -3 the plain difference is -6, which wraps to about 0.283. Half of that added to 3
    // gives pi. The mirrored case ends at -pi: the result is counted from the first angle and
    // keeps its side.
    const Case cases[] = {
        {0.0f, 1.0f, 0.5f, 0.5f},
        {3.0f, -3.0f, 0.5f, kPi},            // across pi, not through 0
        {-3.0f, 3.0f, 0.5f, -kPi},
        {0.0f, 2.0f * kPi, 1.0f, 0.0f},      // the same heading
        {1.0f, 1.0f, 0.7f, 1.0f},
        {0.0f, -1.0f, 1.0f, -1.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(lerpAngle(c.a, c.b, c.t), c.expected, 1e-4f) << c.a << " -> " << c.b << " at " << c.t;
}

TEST(DrawingHelpers, FrameFromYawAndUp) {
    const float s = std::sqrt(0.5f);
    struct Case {
        glm::vec3 point;
        float     yaw;
        glm::vec3 up;
        glm::vec3 right, forward;
    };
    // Yaw 0 faces +z and a quarter turn faces +x. In the last case the up vector leans towards +z;
    // it is kept as given, and the forward axis tips down to (0, -s, s) to stay at a right angle
    // to it.
    const Case cases[] = {
        {{1, 2, 3}, 0.0f, {0, 1, 0}, {1, 0, 0}, {0, 0, 1}},
        {{0, 0, 0}, 0.5f * kPi, {0, 1, 0}, {0, 0, -1}, {1, 0, 0}},
        {{4, 5, 6}, kPi, {0, 1, 0}, {-1, 0, 0}, {0, 0, -1}},
        {{0, 0, 0}, 0.0f, {0, s, s}, {1, 0, 0}, {0, -s, s}},
    };
    for (const Case& c : cases) {
        const glm::mat4 m = frameFromYawAndUp(c.point, c.yaw, c.up);
        // The columns are right, up, forward and place, in that order.
        for (int32_t i = 0; i < 3; ++i) {
            EXPECT_NEAR(m[0][i], c.right[i], 1e-5f);
            EXPECT_NEAR(m[1][i], c.up[i], 1e-5f);
            EXPECT_NEAR(m[2][i], c.forward[i], 1e-5f);
            EXPECT_NEAR(m[3][i], c.point[i], 1e-5f);
        }
        EXPECT_EQ(m[0][3], 0.0f);
        EXPECT_EQ(m[1][3], 0.0f);
        EXPECT_EQ(m[2][3], 0.0f);
        EXPECT_EQ(m[3][3], 1.0f);
    }
}

TEST(GroundUnderCursor, HitsClampedIntoTheMapOrMisses) {
    struct Case {
        const char* name;
        glm::vec3   eye, target;
        float       mouseX, mouseY;  // window pixels of a 320 x 200 view
        bool        hits;
        float       x, z;
    };
    // Pixel (160, 100) is the centre of the view, so its ray runs from the eye to the target. The
    // second ray meets the ground at (1, 1), which is held to (4, 4). In the third the camera
    // looks level and the pixel lies above the centre, so the ray climbs and misses.
    const Case cases[] = {
        {"the middle of the map", {32, 30, -10}, {32, 1, 32}, 160, 100, true, 32, 32},
        {"near a corner: held 4 m inside", {1, 30, -30}, {1, 1, 1}, 160, 100, true, 4, 4},
        {"the sky", {32, 5, -10}, {32, 5, 40}, 160, 50, false, -7, -7},
    };
    for (const Case& c : cases) {
        Game game;
        giveFlatWorld(game);
        Camera& camera = game.camera;
        camera.viewportWidth = 320;
        camera.viewportHeight = 200;
        camera.eye = c.eye;
        camera.viewProj = glm::perspective(glm::radians(50.0f), 1.6f, 1.0f, 2000.0f) *
                          glm::lookAt(c.eye, c.target, glm::vec3(0.0f, 1.0f, 0.0f));
        // The inverse has to be taken again after viewProj changes, or the cursor's ray would
        // belong to another camera.
        camera.invViewProj = glm::inverse(camera.viewProj);
        game.input.mouseX = c.mouseX;
        game.input.mouseY = c.mouseY;
        // The -7 marks values that were not written: on a miss both must come back unchanged.
        float x = -7.0f, z = -7.0f;
        EXPECT_EQ(game.groundUnderCursor(x, z), c.hits) << c.name;
        EXPECT_NEAR(x, c.x, 0.05f) << c.name;
        EXPECT_NEAR(z, c.z, 0.05f) << c.name;
    }
}

TEST(LevelledGround, NothingChangesInTheEditorOrWithoutRelief) {
    for (const bool inEditor : {true, false}) {
        Game game;
        giveFlatWorld(game);
        game.editor.active = inEditor;
        // The editor pass gets a relief layer, so the editor flag alone has to stop the refresh.
        // The other pass leaves the layer empty, and there its absence does.
        if (inEditor) game.reliefLayer.assign(size_t(game.world->terrain.vertexCount()), 7.0f);
        game.grassMaskStructures = 3;
        // The item's height of 9 is well off the flat ground. A refresh that went ahead and set it
        // back on the ground would change it.
        game.clutter = {ClutterInstance{.x = 2.0f, .y = 9.0f, .z = 2.0f}};
        MatchEvent event;
        event.kind = EventGroundLevelled;
        event.position = {0.0f, 0.0f, 0.0f};
        event.direction = {8.0f, 0.0f, 8.0f};
        game.refreshLevelledGround(event);
        EXPECT_EQ(game.grassMaskStructures, 3);
        EXPECT_EQ(game.clutter[0].y, 9.0f);
        // In the other pass the layer is empty, so it has no first element to read.
        if (inEditor) {
            EXPECT_EQ(game.reliefLayer[0], 7.0f);
        }
    }
}

}  // namespace
}  // namespace bkn
