// The puffs of work: sparks or green puffs on units being serviced, and
// sparks where builders repair a structure, at the structure's nearest point.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include <glm/vec3.hpp>

#include "data/building_def.h"
#include "data/rules.h"
#include "data/unit_def.h"
#include "drawn_world.h"

namespace bkn::work_effects_test {

// Checks the particles that emitWorkEffects adds for units under service and for builders at work.
// Each case builds a new WorkWorld, places its entities, attaches a Patient or Builder component
// and emits once with a chance of 1, so the counts come from that single call and do not depend on
// luck. Positions are scattered, so they are checked against the largest offset allowed from the
// expected point.
constexpr float kTau = 6.2831855f;

// A flat 128 m world (ground 1 m high) of two seats on two teams, seat 0 the local player's.
struct WorkWorld {
    // The rules and definitions are declared before the game, so they are destroyed after it.
    Rules       data;
    BuildingDef depot;
    UnitDef     tank, rifleman;
    Game        game;

    WorkWorld() {
        // Long and narrow, with half extents of 10 and 2 m, so that a quarter turn visibly moves
        // the nearest point.
        depot.Size = {20.0f, 4.0f};
        depot.Height = 6.0f;
        tank.Radius = 2.0f;
        rifleman.Infantry = true;
        test::layDrawnWorld(game, data);
        test::seatDrawnWorld(game, {0, 1});
    }
    Registry& registry() { return game.world->registry; }
};

TEST(WorkEffects, UnitsBeingServicedPuffGreenOnFootAndSparkOtherwise) {
    struct Case {
        const char* name;
        bool        infantry, treated, enemyInFog;
        size_t      sparks, glows;
    };
    const Case cases[] = {
        {"soldier", true, true, false, 0, 1},
        {"vehicle", false, true, false, 3, 1},
        {"not being serviced", false, false, false, 0, 0},
        {"enemy in the fog", false, true, true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WorkWorld w;
        const glm::vec3 at(40.0f, 1.0f, 50.0f);
        const Entity    e = test::placeUnit(*w.game.world, c.infantry ? w.rifleman : w.tank, c.enemyInFog ? 1 : 0,
                                            at, 0.0f);
        // Radius 2 and height 3 for soldier and vehicle alike, which gives both the same limits:
        // 0.6 x 2 = 1.2 m sideways about a point 0.6 x 3 = 1.8 m up. The vertical scatter is 0.3
        // of the sideways one, 0.36 m.
        w.registry().get<Body>(e) = Body{2.0f, 3.0f};
        // Present in all the cases, so the untreated one tests the flag and not a missing
        // component.
        w.registry().emplace<Patient>(e, Patient{kNullEntity, static_cast<uint8_t>(c.treated)});
        // The unit is still being treated; fog that has seen nothing is what must silence it.
        if (c.enemyInFog) {
            w.game.world->fogEnabled = true;
            w.game.world->fog.reset({128.0f, 128.0f}, true);
        }
        w.game.emitWorkEffects(1.0f);  // every chance certain
        size_t sparks = 0, glows = 0;
        for (const Particle& p : w.game.effects.particles) {
            sparks += p.kind == kParticleSpark;
            glows += p.kind == kParticleSprite;
            // Scattered 0.6 x the radius about the point 0.6 x the height up.
            EXPECT_LE(std::fabs(p.position.x - at.x), 1.2f + 1e-4f);
            EXPECT_LE(std::fabs(p.position.z - at.z), 1.2f + 1e-4f);
            EXPECT_LE(std::fabs(p.position.y - (at.y + 1.8f)), 0.36f + 1e-4f);
        }
        EXPECT_EQ(sparks, c.sparks);
        EXPECT_EQ(glows, c.glows);
        // A soldier gives no sparks, so the first particle is the glow.
        if (c.infantry && glows == 1) {
            EXPECT_EQ(w.game.effects.particles[0].colour, glm::vec3(0.55f, 1.0f, 0.55f));
        }
    }
}

TEST(WorkEffects, ABuilderEmitsAtTheNearestPointOfItsTurnedTarget) {
    struct Case {
        const char* name;
        float       yaw, height;
        bool        working, targetGone;
        bool        emits;
        glm::vec3   point;
    };
    const float     quarter = kTau / 4.0f;
    // The builder stands 16 m along x and 8 m along z from the target's centre. Unturned, the
    // offset is cut to the half extents 10 and 2, giving 74, 66. After a quarter turn they are 2
    // and 10, so x is cut to 66 and z keeps its 72. A half turn changes nothing, the footprint
    // being symmetric.
    const Case      cases[] = {
        {"square to the axes", 0.0f, 6.0f, true, false, true, {74.0f, 3.5f, 66.0f}},
        {"turned 90 degrees", quarter, 6.0f, true, false, true, {66.0f, 3.5f, 72.0f}},
        {"turned 180 degrees", 2.0f * quarter, 6.0f, true, false, true, {74.0f, 3.5f, 66.0f}},
        {"turned 270 degrees", 3.0f * quarter, 6.0f, true, false, true, {66.0f, 3.5f, 72.0f}},
        {"a low structure", 0.0f, 2.0f, true, false, true, {74.0f, 2.0f, 66.0f}},
        {"not working", 0.0f, 6.0f, false, false, false, {}},
        {"the target is gone", 0.0f, 6.0f, true, true, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WorkWorld w;
        w.depot.Height = c.height;
        const Entity target = test::placeStructure(*w.game.world, w.depot, 0, {64.0f, 1.0f, 64.0f}, 4.0f);
        w.registry().get<Transform>(target).yaw = c.yaw;
        const Entity builder = test::placeUnit(*w.game.world, w.tank, 0, {80.0f, 1.0f, 72.0f}, 0.0f);
        w.registry().emplace<Builder>(builder, Builder{.repairTarget = target, .working = uint8_t(c.working)});
        // Destroyed after the builder has taken it as its target, so the builder holds a stale
        // handle.
        if (c.targetGone) w.registry().destroy(target);
        w.game.emitWorkEffects(1.0f);
        EXPECT_EQ(w.game.effects.particles.size(), c.emits ? 4u : 0u);  // three sparks and a flash
        // Runs no rounds where nothing is emitted, so the empty points of those cases are never
        // compared.
        for (const Particle& p : w.game.effects.particles) {
            // Scattered 0.6 x 1.5 m about the point.
            EXPECT_LE(std::fabs(p.position.x - c.point.x), 0.9f + 1e-4f);
            EXPECT_LE(std::fabs(p.position.z - c.point.z), 0.9f + 1e-4f);
            EXPECT_LE(std::fabs(p.position.y - c.point.y), 0.27f + 1e-4f);
        }
    }
}

}  // namespace bkn::work_effects_test
