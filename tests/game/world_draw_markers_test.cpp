// What the world draw queues round the models: selection and focus rings,
// rally markers, the soldiers' walk and ground markers, projectiles, and what
// the local player may see.

#include <gtest/gtest.h>

#include <cmath>

#include <glm/geometric.hpp>

#include "base/numbers.h"
#include "data/building_def.h"
#include "data/unit_def.h"
#include "drawn_world.h"
#include "render/team_colours.h"

namespace bkn {
namespace {

// Checks what drawWorld queues for the renderer besides the models, and which entities
// isSeenByLocalPlayer lets through. Most tests build a MarkedWorld, which holds one example of
// each marked thing, change a flag or component, draw one or more frames and read the instance
// lists. Sizes and directions are read from the columns of the instance matrices. The ring list
// adds up over frames until it is cleared, and the soldiers' walk state is carried from one draw
// to the next, so the number of draws and the frame time are part of those tests.
const glm::vec4 kSelectedGreen(0.35f, 1.0f, 0.35f, 0.9f);
// Also used when a thing is both focused and selected; such a structure gets this ring and the
// green one.
const glm::vec4 kFocusRed(1.0f, 0.35f, 0.25f, 0.9f);

// The matrix is stored by columns, so elements 12 to 14 are the translation.
glm::vec3 translationOf(const MeshInstance& instance) {
    return {instance.model[12], instance.model[13], instance.model[14]};
}

glm::vec4 colourOf(const MeshInstance& instance) {
    return {instance.color[0], instance.color[1], instance.color[2], instance.color[3]};
}

// For columns 0 to 2. Such a column is an axis's direction times its scale, so one comparison
// checks the turn and the size together.
glm::vec3 columnOf(const MeshInstance& instance, int32_t column) {
    return {instance.model[column * 4], instance.model[column * 4 + 1], instance.model[column * 4 + 2]};
}

void expectNear(glm::vec3 actual, glm::vec3 expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

// Compares alpha as well, and more tightly than positions are compared.
void expectColour(const MeshInstance& instance, glm::vec4 expected, const std::string& what) {
    const glm::vec4 c = colourOf(instance);
    for (int32_t i = 0; i < 4; ++i) EXPECT_NEAR(c[i], expected[i], 1e-5f) << what << " channel " << i;
}

// Adds up the lists of all shapes and draw categories, so anything queued unexpectedly shows,
// whichever list it went to.
size_t primitiveCount(const Game& game) {
    size_t count = 0;
    for (const auto& byPrimitive : game.renderer.primitiveInstances)
        for (const auto& list : byPrimitive) count += list.size();
    return count;
}

// One of everything the world draw shows round its models, in a drawn world.
struct MarkedWorld {
    Rules       data;
    BuildingDef depot, church;
    UnitDef     tank, soldier, helicopter;
    Game        game;
    Entity      structure = kNullEntity, civilian = kNullEntity, vehicle = kNullEntity, infantry = kNullEntity;
    float       ground = 0.0f;

    MarkedWorld() {
        test::layDrawnWorld(game, data);
        MatchWorld& w = *game.world;
        // Sampled once and used for all the entities, which relies on the ground being flat.
        ground = w.terrain.heightAt(40.0f, 40.0f);
        depot.Size = {8.0f, 8.0f};
        church.Civilian = true;
        tank.Radius = 2.0f;
        soldier.Infantry = true;
        soldier.Radius = 0.5f;
        helicopter.Air = true;
        helicopter.Radius = 3.0f;

        // The last argument is the radius that sizes the ring, 5 m; the 8 m square footprint
        // decides where the rally dashes begin.
        structure = test::placeStructure(w, depot, 0, {40.0f, ground, 40.0f}, 5.0f);
        w.registry.emplace<Selected>(structure);
        w.registry.emplace<Rally>(structure, Rally{{40.0f, 60.0f}});
        // Put together by hand and given no Owner, unlike the structure that the helper places for
        // seat 0.
        civilian = w.registry.create();
        w.registry.emplace<Transform>(civilian, Transform{80.0f, ground, 80.0f, 0.0f});
        w.registry.emplace<Building>(civilian, Building{.def = &church});
        w.registry.emplace<Civilian>(civilian);
        w.registry.emplace<Body>(civilian, Body{4.0f, 8.0f});
        w.registry.emplace<Selected>(civilian);
        // Belongs to seat 1, so its ring shows that selection rings are not limited to the local
        // player's things.
        vehicle = test::placeUnit(w, tank, 1, {60.0f, ground, 30.0f}, 0.0f);
        w.registry.emplace<Selected>(vehicle);
        // Left unselected, so the soldier adds a ground marker and a walk record but no ring.
        infantry = test::placeUnit(w, soldier, 0, {70.0f, ground, 30.0f}, 0.0f);

        const Entity shell = w.registry.create();
        w.registry.emplace<Projectile>(shell, Projectile{.pos = {10, 5, 12}, .prevPos = {10, 5, 10}});
        static WeaponDef cannon;  // the projectile keeps a pointer to its weapon
        cannon.Projectile = ProjectileKind::Shell;
        w.registry.get<Projectile>(shell).weapon = &cannon;    }
};

TEST(WorldDrawMarkers, EveryLayerOffLeavesOnlyWhatAlwaysShows) {
    MarkedWorld world;
    Game&       game = world.game;
    // Selected things, a focus and a rally point are all there, so the empty lists below come from
    // the switches and not from a lack of things to draw.
    game.focusEntity = world.structure;
    game.editor.showSceneryProps = game.editor.showClutter = game.editor.showRoads = game.editor.showTownBuildings = game.editor.showUnits = false;
    game.drawWorld(1.0f);
    EXPECT_TRUE(game.renderer.ringInstances.empty());
    EXPECT_TRUE(game.renderer.decals.empty());
    EXPECT_TRUE(game.infantryWalk.empty());
    EXPECT_TRUE(game.motionRecords.empty());
    // The shell's glow is all that reached the primitive lists.
    EXPECT_EQ(primitiveCount(game), 1u);
    EXPECT_EQ(game.renderer.primitiveInstances[kPrimitiveBox][kCategoryAdditive].size(), 1u);
}

TEST(WorldDrawMarkers, RingsOfSelectedAndFocusedThings) {
    MarkedWorld world;
    Game&       game = world.game;
    game.focusEntity = world.structure;
    game.drawWorld(1.0f);
    // A reference to the renderer's own list, so it also shows what the second draw below adds.
    const std::vector<MeshInstance>& rings = game.renderer.ringInstances;
    // The civilian building's ring, then the structure's two (focus first), then the vehicle's.
    ASSERT_EQ(rings.size(), 4u);

    expectColour(rings[0], kSelectedGreen, "civilian");
    expectNear(translationOf(rings[0]), {80.0f, world.ground + 0.35f, 80.0f}, "civilian ring centre");
    // The radius of 4 m times 1.15 gives 4.6 m. The structure's 5 m becomes 5.75 m by the same
    // factor.
    expectNear(columnOf(rings[0], 0), {4.0f * 1.15f, 0.0f, 0.0f}, "civilian ring scale");

    expectColour(rings[1], kFocusRed, "structure, focus");
    expectColour(rings[2], kSelectedGreen, "structure, selected");
    // Focus and selection give two rings that differ in colour alone; centre and size are the
    // same.
    for (const MeshInstance* ring : {&rings[1], &rings[2]}) {
        expectNear(translationOf(*ring), {40.0f, world.ground + 0.35f, 40.0f}, "structure ring centre");
        expectNear(columnOf(*ring, 0), {5.75f, 0.0f, 0.0f}, "structure ring x");
        expectNear(columnOf(*ring, 1), {0.0f, 5.75f, 0.0f}, "structure ring y");
        expectNear(columnOf(*ring, 2), {0.0f, 0.0f, 5.75f}, "structure ring z");
        EXPECT_EQ(ring->extra[0], 0.0f);
    }

    expectColour(rings[3], kSelectedGreen, "vehicle");
    // A unit's ring lies 0.25 m above the ground, against 0.35 m for buildings, and is wider for
    // its radius: 2 x 1.35 = 2.7 m.
    expectNear(translationOf(rings[3]), {60.0f, world.ground + 0.25f, 30.0f}, "vehicle ring on the ground");
    expectNear(columnOf(rings[3], 0), {2.7f, 0.0f, 0.0f}, "vehicle ring x");
    expectNear(columnOf(rings[3], 1), {0.0f, 2.7f, 0.0f}, "vehicle ring along the normal");

    // A unit that is only the focus gets the orange-red ring.
    game.renderer.ringInstances.clear();
    game.world->registry.remove<Selected>(world.vehicle);
    game.focusEntity = world.vehicle;
    game.drawWorld(1.0f);
    // The structure has lost the focus but is still selected, so it now has one ring. With the
    // civilian building's, that leaves the vehicle's ring at index 2.
    ASSERT_EQ(rings.size(), 3u);
    expectColour(rings[2], kFocusRed, "vehicle, focus");
}

TEST(WorldDrawMarkers, CinematicDropsRingsAndRallyMarkersButNotSoldierMarkers) {
    MarkedWorld world;
    Game&       game = world.game;
    game.focusEntity = world.vehicle;
    game.options.cinematic = true;
    game.drawWorld(1.0f);
    EXPECT_TRUE(game.renderer.ringInstances.empty());
    EXPECT_TRUE(game.renderer.primitiveInstances[kPrimitiveBox][kCategoryOpaque].empty());  // no rally
    // The one decal is the soldier's ground marker.
    EXPECT_EQ(game.renderer.decals.size(), 1u);
}

TEST(WorldDrawMarkers, RallyDashesPoleAndFlag) {
    // The structure is 8 m square facing +z: the dashes start 4 + 3 m ahead of its centre.
    struct Case {
        const char* name;
        glm::vec2   rally;
        int32_t     owner;
        int32_t     dashes;
    };
    // Dashes lie every 3 m from the start while they fall short of the rally point. At 7 m that
    // gives 0, 3 and 6; at exactly 6 m the dash at 6 is left out, so two remain. A count of -1
    // means that not even the pole and flag are drawn.
    const Case cases[] = {
        {"at the start point: pole and flag only", {40.0f, 47.0f}, 0, 0},
        {"under 3 m away: one dash at the start", {42.0f, 47.0f}, 0, 1},
        {"7 m away: dashes at 0, 3 and 6 m", {40.0f, 54.0f}, 0, 3},
        {"exactly 6 m away: the last dash short of it", {40.0f, 53.0f}, 0, 2},
        {"another seat's rally point is not shown", {40.0f, 54.0f}, 1, -1},
    };
    for (const Case& c : cases) {
        MarkedWorld world;
        Game&       game = world.game;
        MatchWorld& w = *game.world;
        w.registry.get<Rally>(world.structure).point = c.rally;
        w.registry.get<Owner>(world.structure).seat = c.owner;
        game.drawWorld(1.0f);
        const std::vector<MeshInstance>& boxes = game.renderer.primitiveInstances[kPrimitiveBox][kCategoryOpaque];
        if (c.dashes < 0) {
            EXPECT_TRUE(boxes.empty()) << c.name;
            continue;
        }
        // The two extra boxes are the pole and the flag, which follow the dashes in that order.
        ASSERT_EQ(boxes.size(), static_cast<size_t>(c.dashes) + 2u) << c.name;
        const glm::vec2 start(40.0f, 47.0f);
        const float     length = glm::length(c.rally - start);
        for (int32_t i = 0; i < c.dashes; ++i) {
            // Steps 3 m at a time along the straight line to the rally point: for the one at z =
            // 54, the third dash lies at 47 + 6 = 53.
            const glm::vec2 q = start + (c.rally - start) * (3.0f * static_cast<float>(i)) / std::max(length, 0.001f);
            expectNear(translationOf(boxes[static_cast<size_t>(i)]), {q.x, world.ground + 0.15f, q.y}, c.name);
            expectNear(columnOf(boxes[static_cast<size_t>(i)], 1), {0.0f, 0.15f, 0.0f}, c.name);
            expectColour(boxes[static_cast<size_t>(i)], kSelectedGreen, c.name);
        }
        const MeshInstance& pole = boxes[static_cast<size_t>(c.dashes)];
        // The pole is 4 m long and centred 2 m up, so its foot is on the ground.
        expectNear(translationOf(pole), {c.rally.x, world.ground + 2.0f, c.rally.y}, c.name);
        expectNear(columnOf(pole, 1), {0.0f, 4.0f, 0.0f}, c.name);
        expectColour(pole, {0.2f, 0.2f, 0.2f, 1.0f}, c.name);
        const MeshInstance& flag = boxes[static_cast<size_t>(c.dashes) + 1];
        // Centred 0.8 m to the side and 1.5 m wide, the flag begins 0.05 m from the pole's middle.
        expectNear(translationOf(flag), {c.rally.x + 0.8f, world.ground + 3.5f, c.rally.y}, c.name);
        expectNear(columnOf(flag, 0), {1.5f, 0.0f, 0.0f}, c.name);
        // Follows the owning seat, while the dashes keep the selection green.
        expectColour(flag, teamColour(c.owner), c.name);
    }
}

TEST(WorldDrawMarkers, SoldierStrideFollowsTheGroundCovered) {
    MarkedWorld world;
    Game&       game = world.game;
    MatchWorld& w = *game.world;
    const uint32_t id = entityBits(world.infantry);
    game.dt = 1.0f / 60.0f;
    game.drawWorld(1.0f);
    ASSERT_EQ(game.infantryWalk.count(id), 1u);
    const InfantryWalk first = game.infantryWalk[id];
    // The first draw makes the record and takes the starting phase from the entity's id, so
    // soldiers are not all in step. The remainder is at most 6, already below a full turn of about
    // 6.28.
    EXPECT_EQ(first.stridePhase, static_cast<float>(id % 7u));
    // The idle clock is spread by id too, and has already gained the first frame's time.
    EXPECT_NEAR(first.idleClock, static_cast<float>(id % 13u) * 7.3f + game.dt, 1e-4f);

    struct Step {
        const char* name;
        float       dz;     // metres moved along z this tick
        float       phase;  // radians added to the stride
    };
    // A stride covers 1.7 m and turns the phase once round, so 0.85 m adds half a turn. Moves of 2
    // m or more count as jumps and add nothing.
    const Step steps[] = {
        {"half a stride", 0.85f, kPi},
        {"a whole stride comes round again", 1.7f, 0.0f},
        {"a jump of 2 m leaves the stride alone", 2.0f, 0.0f},
        {"so does a longer one", 9.0f, 0.0f},
    };
    // Phase and position carry over from step to step, so the order of the table matters.
    float phase = first.stridePhase;
    float z = 30.0f;
    for (const Step& s : steps) {
        z += s.dz;
        test::moveUnit(w, world.infantry, {70.0f, world.ground, z}, 0.0f);
        game.drawWorld(1.0f);
        phase = std::fmod(phase + s.phase, kTwoPi);
        const InfantryWalk& walk = game.infantryWalk[id];
        // The remainder is the signed distance round the circle, so a phase just above 0 and one
        // just below a full turn count as close.
        EXPECT_NEAR(std::remainder(walk.stridePhase - phase, kTwoPi), 0.0f, 1e-4f) << s.name;
        EXPECT_GE(walk.stridePhase, 0.0f) << s.name;
        EXPECT_LT(walk.stridePhase, kTwoPi) << s.name;
        // The position is updated after a jump as well; otherwise the next step would be measured
        // from the old place and taken for a jump too.
        EXPECT_EQ(walk.lastPosition.z, z) << s.name;
    }
}

TEST(WorldDrawMarkers, SoldierGoesProneOrRestsWhenHeStops) {
    struct Case {
        const char* name;
        bool        target;
        bool        engaged;
        float       seconds;
        float       prone, rest;
    };
    // Both values rise steadily, so half the time gives half the pose. A target he cannot fire on
    // holds both at 0: he does not lie down, and he does not settle as if there were nothing to
    // do.
    const Case cases[] = {
        {"a target he can fire on: prone in 0.35 s", true, true, 0.35f, 1.0f, 0.0f},
        {"halfway down", true, true, 0.175f, 0.5f, 0.0f},
        {"a target he cannot fire on yet: neither", true, false, 2.0f, 0.0f, 0.0f},
        {"no target: settled in 1.5 s", false, false, 1.5f, 0.0f, 1.0f},
        {"no target: halfway settled", false, false, 0.75f, 0.0f, 0.5f},
    };
    for (const Case& c : cases) {
        MarkedWorld world;
        Game&       game = world.game;
        MatchWorld& w = *game.world;
        Turret      turret;
        if (c.target) turret.target = world.vehicle;
        // Set apart from the target, since having one and being able to fire on it are different
        // states.
        turret.engaged = c.engaged ? 1 : 0;
        w.registry.emplace<Turret>(world.infantry, turret);
        game.dt = 0.025f;
        // Gives 14 frames for 0.35 s and 7 for 0.175 s. Rounding matters: the float division may
        // land just below a whole number, and cutting it off would lose a frame.
        const int32_t frames = static_cast<int32_t>(std::lround(c.seconds / game.dt));
        for (int32_t i = 0; i < frames; ++i) game.drawWorld(1.0f);
        const InfantryWalk& walk = game.infantryWalk[entityBits(world.infantry)];
        EXPECT_NEAR(walk.prone, c.prone, 1e-3f) << c.name;
        EXPECT_NEAR(walk.rest, c.rest, 1e-3f) << c.name;
    }

    // Settled, he leaves the rest pose within 0.3 s of walking off.
    MarkedWorld world;
    Game&       game = world.game;
    game.dt = 0.05f;
    // 40 frames of 0.05 s make 2 s, more than the 1.5 s needed, so the value must stop at exactly
    // 1.
    for (int32_t i = 0; i < 40; ++i) game.drawWorld(1.0f);
    const uint32_t id = entityBits(world.infantry);
    EXPECT_EQ(game.infantryWalk[id].rest, 1.0f);
    float z = 30.0f;
    for (int32_t i = 0; i < 3; ++i) {
        z += 0.1f;  // 3 m/s
        test::moveUnit(*game.world, world.infantry, {70.0f, world.ground, z}, 0.0f);
        game.drawWorld(1.0f);
    }
    // Three frames are 0.15 s, half of the 0.3 s it takes to leave the pose; the three that follow
    // bring it to 0.
    EXPECT_NEAR(game.infantryWalk[id].rest, 0.5f, 1e-3f);
    for (int32_t i = 0; i < 3; ++i) {
        z += 0.1f;
        test::moveUnit(*game.world, world.infantry, {70.0f, world.ground, z}, 0.0f);
        game.drawWorld(1.0f);
    }
    EXPECT_NEAR(game.infantryWalk[id].rest, 0.0f, 1e-5f);
}

TEST(WorldDrawMarkers, SoldierMarkerInHisSidesColour) {
    struct Case {
        float distance;
        float size;
    };
    // The size grows with the camera's distance, 0.028 per metre: 80 x 0.028 = 2.24. At 30 m that
    // would be 0.84 and at 400 m 11.2, so these two cases meet the limits of 2 and 5.
    const Case cases[] = {{80.0f, 2.24f}, {30.0f, 2.0f}, {400.0f, 5.0f}};
    for (const Case& c : cases) {
        MarkedWorld world;
        Game&       game = world.game;
        game.camera.distance = c.distance;
        game.drawWorld(1.0f);
        ASSERT_EQ(game.renderer.decals.size(), 1u);
        const DecalInstance& marker = game.renderer.decals[0];
        EXPECT_NEAR(marker.posSize.x, 70.0f, 1e-4f);
        EXPECT_NEAR(marker.posSize.y, world.ground, 1e-4f);
        EXPECT_NEAR(marker.posSize.z, 30.0f, 1e-4f);
        EXPECT_NEAR(marker.posSize.w, c.size, 1e-4f) << c.distance;
        const glm::vec4 team = teamColour(0);
        // The team colour is brightened and capped at 1: a channel of 0.5 becomes 0.75, while 0.8
        // would be 1.14 and stops at 1.
        for (int32_t i = 0; i < 3; ++i) EXPECT_NEAR(marker.color[i], std::min(1.0f, team[i] * 1.3f + 0.1f), 1e-5f);
        EXPECT_EQ(marker.color.a, 0.85f);
        EXPECT_EQ(marker.params, glm::vec4(0.0f, 0.0f, 6.0f, 0.0f));
        EXPECT_EQ(marker.unused, glm::vec4(0.0f, 1.0f, 0.0f, 0.0f));
    }
}

TEST(WorldDrawMarkers, HelicopterRingLiesOnTheGroundOrWaterBelow) {
    for (const bool overWater : {false, true}) {
        MarkedWorld world;
        Game&       game = world.game;
        MatchWorld& w = *game.world;
        // The loops run up to and including depth and width, as a grid has one more vertex than
        // cells each way. The water then covers the whole map, edges included.
        if (overWater)
            for (int32_t row = 0; row <= w.terrain.depth; ++row)
                for (int32_t col = 0; col <= w.terrain.width; ++col) w.terrain.setVertexWaterLevel(col, row, 3.0f);
        // 20 m up, so a ring placed at the aircraft's own height would fail.
        const Entity aloft = test::placeUnit(w, world.helicopter, 0, {50.0f, world.ground + 20.0f, 50.0f}, 0.0f);
        w.registry.emplace<Selected>(aloft);
        // Takes the three other rings away, so the one left must be the helicopter's.
        w.registry.remove<Selected>(world.vehicle);
        w.registry.remove<Selected>(world.structure);
        w.registry.remove<Selected>(world.civilian);
        game.drawWorld(1.0f);
        ASSERT_EQ(game.renderer.ringInstances.size(), 1u);
        const MeshInstance& ring = game.renderer.ringInstances[0];
        // The water's level of 3 m replaces the ground's height as the surface that carries the
        // ring.
        const float         surface = overWater ? 3.0f : world.ground;
        expectNear(translationOf(ring), {50.0f, surface + 0.25f, 50.0f}, overWater ? "over water" : "over land");
        // The same factor as for the ground vehicle: 3 x 1.35 = 4.05 m.
        expectNear(columnOf(ring, 0), {4.05f, 0.0f, 0.0f}, "ring scale");
        // No wheels, no tracks: an aircraft keeps no motion record.
        EXPECT_EQ(game.motionRecords.count(entityBits(aloft)), 0u);
    }
}

TEST(WorldDrawMarkers, ProjectilesByKind) {
    struct Case {
        const char*    name;
        ProjectileKind kind;
        int32_t        glowCount;
        float          across, along;  // of the glow
        glm::vec4      colour;
        float          glowBack;  // metres behind the point
    };
    // Each glow is a box, square across the flight and stretched along it; a rocket's is as long
    // as it is wide and sits behind the body.
    const Case cases[] = {
        {"shell", ProjectileKind::Shell, 1, 0.25f, 2.2f, {1.0f, 0.8f, 0.45f, 1.0f}, 0.0f},
        {"bullet", ProjectileKind::Bullet, 1, 0.07f, 1.4f, {1.0f, 0.9f, 0.5f, 1.0f}, 0.0f},
        {"rocket: its flame", ProjectileKind::Rocket, 1, 0.3f, 0.3f, {1.0f, 0.6f, 0.2f, 1.0f}, 0.55f},
        {"artillery", ProjectileKind::Artillery, 1, 0.4f, 0.9f, {1.0f, 0.55f, 0.2f, 1.0f}, 0.0f},
        {"an unknown kind draws nothing", static_cast<ProjectileKind>(9), 0, 0.0f, 0.0f, {}, 0.0f},
    };
    for (const Case& c : cases) {
        Rules data;
        Game  game;
        test::layDrawnWorld(game, data);
        // Projectiles are drawn even with the units switched off.
        game.editor.showUnits = false;
        WeaponDef weapon;
        weapon.Projectile = c.kind;
        // Flying along +z, drawn halfway between ticks: the frame's axes are x, y and z.
        const Entity e = game.world->registry.create();
        game.world->registry.emplace<Projectile>(
            e, Projectile{.pos = {10, 5, 14}, .prevPos = {10, 5, 10}, .weapon = &weapon});
        // Halfway from z = 10 to z = 14 puts the drawn point at 12. The rocket's flame, 0.55 m
        // back, is then at 11.45.
        game.drawWorld(0.5f);
        const std::vector<MeshInstance>& glows = game.renderer.primitiveInstances[kPrimitiveBox][kCategoryAdditive];
        ASSERT_EQ(glows.size(), static_cast<size_t>(c.glowCount)) << c.name;
        if (c.glowCount == 0) continue;
        expectNear(columnOf(glows[0], 0), {c.across, 0.0f, 0.0f}, c.name);
        expectNear(columnOf(glows[0], 1), {0.0f, c.across, 0.0f}, c.name);
        expectNear(columnOf(glows[0], 2), {0.0f, 0.0f, c.along}, c.name);
        expectNear(translationOf(glows[0]), {10.0f, 5.0f, 12.0f - c.glowBack}, c.name);
        expectColour(glows[0], c.colour, c.name);

        const std::vector<MeshInstance>& bodies = game.renderer.primitiveInstances[kPrimitiveCylinder][kCategoryOpaque];
        // The rocket alone has a solid body; the other kinds are a glow and nothing more.
        ASSERT_EQ(bodies.size(), c.kind == ProjectileKind::Rocket ? 1u : 0u) << c.name;
        if (c.kind == ProjectileKind::Rocket) {
            // The cylinder's own axis (its y) runs along the flight.
            expectNear(columnOf(bodies[0], 0), {0.16f, 0.0f, 0.0f}, "rocket body across");
            expectNear(columnOf(bodies[0], 1), {0.0f, 0.0f, 0.9f}, "rocket body along the flight");
            // With the cylinder's y laid along +z, its z has to point down for the axes to stay
            // right-handed.
            expectNear(columnOf(bodies[0], 2), {0.0f, -0.16f, 0.0f}, "rocket body up");
            expectNear(translationOf(bodies[0]), {10.0f, 5.0f, 12.0f}, "rocket body");
            expectColour(bodies[0], {0.35f, 0.37f, 0.33f, 1.0f}, "rocket body");
        }
    }
}

TEST(WorldDrawMarkers, ProjectileThatHasNotMovedPointsAtItsAim) {
    struct Case {
        const char* name;
        glm::vec3   origin, aim;
        glm::vec3   across, up, along;
    };
    // Across is the helper axis crossed with the flight, and up is the flight crossed with across.
    // For a flight along x, y crossed with x gives 0, 0, -1. Straight up, y would be parallel to
    // the flight and their cross product zero, with no direction to scale, hence the change to x.
    const Case cases[] = {
        {"aimed along x", {0, 5, 0}, {20, 5, 0}, {0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
        // Straight up: the helper axis becomes x.
        {"aimed straight up", {0, 5, 0}, {0, 25, 0}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        Rules data;
        Game  game;
        test::layDrawnWorld(game, data);
        WeaponDef shell;
        const Entity e = game.world->registry.create();
        // The previous and present points are equal, so there is no movement to take a direction
        // from; the line from origin to aim stands in for it.
        game.world->registry.emplace<Projectile>(
            e, Projectile{.pos = {3, 4, 5}, .prevPos = {3, 4, 5}, .origin = c.origin, .aim = c.aim, .weapon = &shell});
        game.drawWorld(1.0f);
        const std::vector<MeshInstance>& glows = game.renderer.primitiveInstances[kPrimitiveBox][kCategoryAdditive];
        ASSERT_EQ(glows.size(), 1u) << c.name;
        // The weapon's kind is left at its default, and the size expected, 0.25 by 2.2, is that of
        // the shell in the test above.
        expectNear(columnOf(glows[0], 0), 0.25f * c.across, c.name);
        expectNear(columnOf(glows[0], 1), 0.25f * c.up, c.name);
        expectNear(columnOf(glows[0], 2), 2.2f * c.along, c.name);
        expectNear(translationOf(glows[0]), {3.0f, 4.0f, 5.0f}, c.name);
    }
}

TEST(WorldDrawMarkers, WhatTheLocalPlayerSees) {
    Rules data;
    Game  game;
    test::layDrawnWorld(game, data);
    MatchWorld& w = *game.world;
    w.fog.reset({128.0f, 128.0f}, true);  // nothing seen
    // Seat 0 sees a disc of 10 m about 20, 20 and nothing else. The units at 100, 100 are some 113
    // m from its centre.
    w.fog.revealDisc(0, {20.0f, 20.0f}, 10.0f);
    // Sharing a group is what makes seats allies; seat 1 is left out of seat 0's group and so is
    // the enemy.
    Alliances alliances;
    alliances.group[2] = 0;  // seat 2 is allied with seat 0
    w.registry.ctx().insertOrAssign(alliances);
    UnitDef tank;
    const auto unitAt = [&](int32_t seat, float x, float z) {
        return test::placeUnit(w, tank, seat, {x, 1.0f, z}, 0.0f);
    };
    const Entity own = unitAt(0, 100.0f, 100.0f);
    const Entity ally = unitAt(2, 100.0f, 100.0f);
    const Entity enemyInSight = unitAt(1, 22.0f, 20.0f);
    const Entity enemyInFog = unitAt(1, 100.0f, 100.0f);
    // Placed where an enemy is in plain sight, so being destroyed is the one reason left for not
    // seeing it.
    const Entity gone = unitAt(1, 22.0f, 20.0f);
    w.registry.destroy(gone);
    // Well within the revealed disc, 2 m from its centre, so being submerged is what hides it and
    // not the fog.
    const Entity divedInSight = unitAt(1, 20.0f, 22.0f);
    w.registry.emplace<Submerged>(divedInSight);
    // Has a Transform but no Owner, so no side can be looked up and its place in the revealed disc
    // has to decide.
    const Entity ownerless = w.registry.create();
    w.registry.emplace<Transform>(ownerless, Transform{18.0f, 1.0f, 18.0f, 0.0f});

    struct Case {
        const char* name;
        Entity      entity;
        bool        seen, seenRevealed;
    };
    // Revealing everything lifts both the fog and the submerged state, but an entity that is gone
    // stays unseen.
    const Case cases[] = {
        {"own unit in the fog", own, true, true},
        {"an ally's unit in the fog", ally, true, true},
        {"an enemy in sight", enemyInSight, true, true},
        {"an enemy in the fog", enemyInFog, false, true},
        {"a submerged enemy not detected", divedInSight, false, true},
        {"a thing of no side in sight", ownerless, true, true},
        {"an entity that is gone", gone, false, false},
    };
    for (const Case& c : cases) {
        // Set again for each case, as the case before leaves it on.
        game.revealAll = false;
        EXPECT_EQ(game.isSeenByLocalPlayer(c.entity), c.seen) << c.name;
        game.revealAll = true;
        EXPECT_EQ(game.isSeenByLocalPlayer(c.entity), c.seenRevealed) << c.name << ", everything revealed";
    }

    // What the fog hides is not drawn: no motion record, no ring.
    game.revealAll = false;
    // Both enemies are selected, so the single ring shows that the fog, not the selection, made
    // the difference.
    w.registry.emplace<Selected>(enemyInFog);
    w.registry.emplace<Selected>(enemyInSight);
    game.drawWorld(1.0f);
    EXPECT_EQ(game.renderer.ringInstances.size(), 1u);
    EXPECT_EQ(game.motionRecords.count(entityBits(enemyInFog)), 0u);
    EXPECT_EQ(game.motionRecords.count(entityBits(enemyInSight)), 1u);
}

}  // namespace
}  // namespace bkn
