// The explosion's groups by surface, size and big flag, and the continuous
// emitters' rates: treatment glows, signal flares, projectile trails,
// waterfall mist and struck animals.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "base/numbers.h"
#include "fx/effects.h"
#include "terrain/terrain.h"

namespace bkn {
namespace {

constexpr float kExplosionLakeLevel = 3.0f;  // the flat ground lies at 1 m

// Flat dry ground, and the same ground under a lake.
struct ExplosionWorld {
    Terrain land;
    Terrain lake;
    ExplosionWorld() {
        land.build({.widthCells = 64, .depthCells = 64, .flat = true});
        lake.build({.widthCells = 64, .depthCells = 64, .flat = true});
        for (int32_t row = 0; row <= lake.depth; ++row)
            for (int32_t col = 0; col <= lake.width; ++col) lake.setVertexWaterLevel(col, row, kExplosionLakeLevel);
    }
    const Terrain& under(SurfaceClass surface) const { return surface == SurfaceClass::Water ? lake : land; }
};

// Where each surface's explosion is set off from.
glm::vec3 explosionPoint(SurfaceClass surface) {
    switch (surface) {
    case SurfaceClass::Land: return {40.0f, 1.0f, 40.0f};
    case SurfaceClass::Air: return {40.0f, 20.0f, 40.0f};
    case SurfaceClass::Water: return {40.0f, 0.5f, 40.0f};  // below the surface: moved up
    }
    return {};
}

// The groups an explosion makes, told apart by the fields each sets.
enum ExplosionGroup : int32_t {
    kBlastFlash, kBlastFireball, kBlastSpark, kBlastSmoke, kBlastDirt, kBlastClod, kBlastRing,
    kBlastFragment, kBlastColumn, kBlastDroplet, kBlastSpray, kBlastUnknown, kBlastCount
};

ExplosionGroup explosionGroupOf(const Particle& p) {
    if (p.kind == kParticleSprite) {
        if (p.variant == kFlashVariant) return kBlastFlash;
        if (p.opacity == 0.85f && p.colour == glm::vec3(0.1f, 0.095f, 0.085f)) return kBlastFireball;
        if (p.fadeIn == 0.5f && p.lift == 0.7f) return kBlastSmoke;
        if (p.windFactor == 0.4f && p.gravityScale == 0.5f) return kBlastDirt;
        if (p.opacity == 0.42f) return kBlastRing;
        if (p.opacity == 0.75f && p.windFactor == 0.3f) return kBlastColumn;
        if (p.opacity == 0.35f && p.drag == 2.4f) return kBlastSpray;
    } else if (p.kind == kParticleSpark) {
        if (p.drag == 0.9f && p.opacity == 0.2f) return kBlastSpark;
        if (p.drag == 0.5f && p.colour == glm::vec3(0.2175f, 0.18f, 0.135f)) return kBlastClod;
        if (p.drag == 0.8f) return kBlastFragment;
        if (p.drag == 0.5f && p.opacity == 0.8f) return kBlastDroplet;
    }
    return kBlastUnknown;
}

using ExplosionCounts = std::array<int32_t, kBlastCount>;

ExplosionCounts explosionCounts(const Effects& effects) {
    ExplosionCounts counts{};
    for (const Particle& p : effects.particles) ++counts[explosionGroupOf(p)];
    return counts;
}

std::vector<const Particle*> explosionGroup(const Effects& effects, ExplosionGroup group) {
    std::vector<const Particle*> found;
    for (const Particle& p : effects.particles)
        if (explosionGroupOf(p) == group) found.push_back(&p);
    return found;
}

std::string explosionSurfaceName(SurfaceClass surface) {
    switch (surface) {
    case SurfaceClass::Land: return "land";
    case SurfaceClass::Air: return "air";
    case SurfaceClass::Water: return "water";
    }
    return "?";
}

float explosionHorizontalDistance(glm::vec3 a, glm::vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

// ---------------------------------------------------------------------------
// The explosion

TEST(Explosion, GroupCountsBySurfaceSizeAndBigFlag) {
    const ExplosionWorld world;
    struct Case {
        SurfaceClass surface;
        float        size;
        bool         big;
        // fireball, spark, smoke, dirt, clod, ring, fragment, column, droplet, spray
        std::array<int32_t, 10> groups;
        size_t                  decals;
    };
    using S = SurfaceClass;
    const Case cases[] = {
        {S::Land, 1.0f, false, {7, 12, 4, 10, 6, 12, 0, 0, 0, 0}, 1},
        {S::Land, 1.0f, true, {13, 12, 7, 10, 0, 12, 0, 0, 0, 0}, 1},
        // Whole parts: 9.1, 16.2, 5.4, 13.5, 8.1, 14.8; big adds before the whole part is taken.
        {S::Land, 1.7f, false, {9, 16, 5, 13, 8, 14, 0, 0, 0, 0}, 1},
        {S::Land, 1.7f, true, {15, 16, 8, 13, 0, 14, 0, 0, 0, 0}, 1},
        // A destroyed structure.
        {S::Land, 2.2f, true, {16, 19, 9, 16, 0, 16, 0, 0, 0, 0}, 1},
        // Every count at its clamp.
        {S::Land, 10.0f, false, {28, 40, 10, 30, 16, 28, 0, 0, 0, 0}, 1},
        {S::Land, 10.0f, true, {28, 40, 10, 30, 0, 28, 0, 0, 0, 0}, 1},
        {S::Air, 1.0f, false, {7, 12, 4, 0, 0, 0, 6, 0, 0, 0}, 0},
        {S::Air, 1.0f, true, {13, 12, 7, 0, 0, 0, 6, 0, 0, 0}, 0},
        {S::Air, 1.7f, false, {9, 16, 5, 0, 0, 0, 8, 0, 0, 0}, 0},
        {S::Air, 10.0f, false, {28, 40, 10, 0, 0, 0, 16, 0, 0, 0}, 0},
        {S::Water, 1.0f, false, {0, 0, 0, 0, 0, 0, 0, 14, 14, 12}, 0},
        {S::Water, 1.0f, true, {0, 0, 0, 0, 0, 0, 0, 14, 14, 12}, 0},
        {S::Water, 1.7f, false, {0, 0, 0, 0, 0, 0, 0, 18, 18, 12}, 0},
        {S::Water, 10.0f, false, {0, 0, 0, 0, 0, 0, 0, 30, 30, 12}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(explosionSurfaceName(c.surface) + " size " + std::to_string(c.size) + (c.big ? " big" : ""));
        Effects   effects;
        glm::vec3 p = explosionPoint(c.surface);
        effects.explode(p, c.size, c.surface, c.big, world.under(c.surface));
        const ExplosionCounts counts = explosionCounts(effects);
        EXPECT_EQ(counts[kBlastFlash], 1);
        for (int32_t g = kBlastFireball; g <= kBlastSpray; ++g) EXPECT_EQ(counts[g], c.groups[g - 1]) << "group " << g;
        EXPECT_EQ(counts[kBlastUnknown], 0);
        EXPECT_EQ(effects.lights.size(), 1u);
        EXPECT_EQ(effects.decals.size(), c.decals);
        EXPECT_TRUE(effects.shockwaves.empty());
    }
}

TEST(Explosion, FlashAndLightDimmedOnWaterWhichLiftsTheCallersPoint) {
    const ExplosionWorld world;
    struct Case {
        SurfaceClass surface;
        bool         big;
        float        flashHeat;
        float        lightScale;
        float        lifeScale;
    };
    using S = SurfaceClass;
    const Case cases[] = {
        {S::Land, false, 1.7f, 1.0f, 1.0f}, {S::Land, true, 1.7f, 1.0f, 1.6f},
        {S::Air, false, 1.7f, 1.0f, 1.0f},  {S::Water, false, 1.1f, 0.5f, 1.0f},
        {S::Water, true, 1.1f, 0.5f, 1.6f},
    };
    const float size = 2.25f;  // s = 1.5, so size and its root differ
    for (const Case& c : cases) {
        SCOPED_TRACE(explosionSurfaceName(c.surface) + (c.big ? " big" : ""));
        Effects         effects;
        const glm::vec3 given = explosionPoint(c.surface);
        glm::vec3       p = given;
        effects.explode(p, size, c.surface, c.big, world.under(c.surface));

        const float centreY = c.surface == S::Water ? kExplosionLakeLevel : given.y;
        EXPECT_EQ(glm::vec2(p.x, p.z), glm::vec2(given.x, given.z));
        EXPECT_FLOAT_EQ(p.y, centreY);
        const glm::vec3 centre = p;

        const std::vector<const Particle*> flashes = explosionGroup(effects, kBlastFlash);
        ASSERT_EQ(flashes.size(), 1u);
        const Particle& flash = *flashes[0];
        EXPECT_EQ(flash.position, centre + glm::vec3(0.0f, 0.4f * size, 0.0f));
        EXPECT_EQ(flash.velocity, glm::vec3(0.0f));
        EXPECT_FLOAT_EQ(flash.life, 0.09f);
        EXPECT_FLOAT_EQ(flash.size, 3.0f * size);
        EXPECT_FLOAT_EQ(flash.targetSize, 4.5f * size);
        EXPECT_FLOAT_EQ(flash.growthRate, 20.0f);
        EXPECT_FLOAT_EQ(flash.heat, c.flashHeat);
        EXPECT_FLOAT_EQ(flash.heatDecay, 0.0f);
        EXPECT_FLOAT_EQ(flash.opacity, 0.0f);
        EXPECT_FLOAT_EQ(flash.fadeIn, 0.0f);
        EXPECT_FLOAT_EQ(flash.windFactor, 0.0f);

        ASSERT_EQ(effects.lights.size(), 1u);
        const TimedLight& light = effects.lights[0];
        EXPECT_EQ(light.position, centre + glm::vec3(0.0f, 1.5f * size, 0.0f));
        EXPECT_FLOAT_EQ(light.colour.r, 5.0f * c.lightScale);
        EXPECT_FLOAT_EQ(light.colour.g, 2.8f * c.lightScale);
        EXPECT_FLOAT_EQ(light.colour.b, 1.1f * c.lightScale);
        EXPECT_FLOAT_EQ(light.radius, 8.0f * size + 7.0f);
        EXPECT_FLOAT_EQ(light.life, 0.35f * 1.5f * c.lifeScale);
        EXPECT_EQ(light.flicker, 0);
    }
}

TEST(Explosion, LandGroupsScaleWithSizeAndItsRoot) {
    const ExplosionWorld world;
    const float          size = 2.25f, s = 1.5f;
    for (const bool big : {false, true}) {
        SCOPED_TRACE(big ? "big" : "not big");
        Effects         effects;
        const glm::vec3 p0 = explosionPoint(SurfaceClass::Land);
        glm::vec3       p = p0;
        effects.explode(p, size, SurfaceClass::Land, big, world.land);
        const float lifeScale = big ? 1.3f : 1.0f;
        const float decayScale = big ? s * 1.5f : s;

        for (const Particle* f : explosionGroup(effects, kBlastFireball)) {
            const glm::vec3 e = (f->position - p0) / (0.3f * size);
            EXPECT_NEAR(glm::length(e), 1.0f, 1e-4f);
            EXPECT_GT(e.y, 0.1f);  // an upward spray on land
            const float speed = glm::length(f->velocity);
            EXPECT_TRUE(within(speed, 4.0f * size - 1e-3f, 9.0f * size + 1e-3f)) << speed;
            EXPECT_NEAR(glm::dot(f->velocity / speed, e), 1.0f, 1e-4f);  // along the same direction
            EXPECT_TRUE(within(f->life, 1.4f * s * lifeScale - 1e-4f, 2.3f * s * lifeScale + 1e-4f)) << f->life;
            EXPECT_FLOAT_EQ(f->size, 1.1f * size);
            EXPECT_TRUE(within(f->targetSize, 2.8f * size, 4.0f * size));
            EXPECT_TRUE(within(f->heat, 1.15f, 1.5f));
            EXPECT_TRUE(within(f->heatDecay, 2.4f / decayScale - 1e-5f, 3.4f / decayScale + 1e-5f)) << f->heatDecay;
            EXPECT_FLOAT_EQ(f->lift, 1.8f * s);
            EXPECT_FLOAT_EQ(f->drag, 5.5f);
            EXPECT_FLOAT_EQ(f->fadeIn, 0.02f);
        }
        for (const Particle* k : explosionGroup(effects, kBlastSpark)) {
            const float speed = glm::length(k->velocity);
            EXPECT_TRUE(within(speed, 14.0f * s - 1e-3f, 34.0f * s + 1e-3f)) << speed;
            EXPECT_GT(k->velocity.y, 0.0f);
            EXPECT_NEAR(glm::length(k->position - p0), 0.2f * size, 1e-4f);
            EXPECT_TRUE(within(k->size, 0.12f * s, 0.2f * s));
            EXPECT_FLOAT_EQ(k->heatDecay, 1.6f);
            EXPECT_FLOAT_EQ(k->gravityScale, 1.0f);
            EXPECT_FLOAT_EQ(k->windFactor, 0.0f);
        }
        for (const Particle* m : explosionGroup(effects, kBlastSmoke)) {
            EXPECT_NEAR(glm::length(m->position - (p0 + glm::vec3(0.0f, size, 0.0f))), 0.6f * size, 1e-4f);
            EXPECT_TRUE(within(m->velocity.y, 1.0f, 4.5f));
            EXPECT_TRUE(within(m->life, 8.0f * s, 12.0f * s));
            EXPECT_FLOAT_EQ(m->size, 1.5f * size);
            EXPECT_TRUE(within(m->targetSize, 5.5f * size, 7.5f * size));
            EXPECT_FLOAT_EQ(m->opacity, big ? 0.55f : 0.4f);
            EXPECT_EQ(m->colour, big ? glm::vec3(0.15f, 0.1425f, 0.1275f) : glm::vec3(0.33f, 0.32f, 0.3f));
        }
        for (const Particle* d : explosionGroup(effects, kBlastDirt)) {
            EXPECT_NEAR(glm::length(d->position - p0), 0.3f * size, 1e-4f);
            const glm::vec3 dir = glm::normalize(d->velocity);
            EXPECT_GE(dir.y, 1.0f / std::sqrt(1.5f) - 1e-4f);  // within the cone of 0.5 either side
            EXPECT_TRUE(within(d->life, 1.6f * s, 2.8f * s));
            EXPECT_FLOAT_EQ(d->size, 0.6f * size);
            const float shade = d->colour.r / 0.29f;
            EXPECT_TRUE(within(shade, 0.8f - 1e-5f, 1.15f + 1e-5f)) << shade;
            EXPECT_NEAR(d->colour.b / 0.18f, shade, 1e-4f);
        }
        for (const Particle* c : explosionGroup(effects, kBlastClod)) {
            EXPECT_EQ(c->position, p0);
            EXPECT_TRUE(within(glm::length(c->velocity), 8.0f * s - 1e-3f, 20.0f * s + 1e-3f));
            EXPECT_EQ(c->size, c->targetSize);
            EXPECT_TRUE(within(c->size, 0.08f * s, 0.16f * s));
            EXPECT_TRUE(within(c->life, 1.0f, 1.8f));
        }

        // The ground ring: evenly spaced round the point from one random start.
        const std::vector<const Particle*> ring = explosionGroup(effects, kBlastRing);
        ASSERT_EQ(ring.size(), 17u);  // whole part of 4 x 2.25 + 8
        const float a0 = std::atan2(ring[0]->position.z - p0.z, ring[0]->position.x - p0.x);
        for (size_t i = 0; i < ring.size(); ++i) {
            const Particle& r = *ring[i];
            EXPECT_NEAR(explosionHorizontalDistance(r.position, p0), 0.5f * size, 1e-4f);
            EXPECT_NEAR(r.position.y, p0.y + 0.4f * size, 1e-5f);
            const float a = a0 + static_cast<float>(i) / 17.0f * kTwoPi;
            EXPECT_NEAR(r.position.x, p0.x + 0.5f * size * std::cos(a), 1e-4f);
            EXPECT_NEAR(r.position.z, p0.z + 0.5f * size * std::sin(a), 1e-4f);
            EXPECT_FLOAT_EQ(r.velocity.y, 0.0f);
            const float speed = glm::length(r.velocity);
            EXPECT_TRUE(within(speed, 5.0f * size - 1e-3f, 9.0f * size + 1e-3f));
            EXPECT_NEAR(r.velocity.x / speed, std::cos(a), 1e-4f);
            EXPECT_TRUE(within(r.life, 2.5f * s, 4.5f * s));
        }

        ASSERT_EQ(effects.decals.size(), 1u);
        const Decal& scorch = effects.decals[0];
        EXPECT_EQ(glm::vec2(scorch.x, scorch.z), glm::vec2(p0.x, p0.z));
        EXPECT_TRUE(within(scorch.size, 2.4f * size, 3.0f * size));
        EXPECT_FLOAT_EQ(scorch.strength, 0.7f);
        EXPECT_FLOAT_EQ(scorch.life, 50.0f);
    }
}

TEST(Explosion, AirFragmentsGetAnExtraUpwardFourMetresPerSecond) {
    const ExplosionWorld world;
    Effects              effects;
    const glm::vec3      p0 = explosionPoint(SurfaceClass::Air);
    float                sumUp = 0.0f;
    int32_t              fragments = 0;
    for (int32_t i = 0; i < 200; ++i) {
        glm::vec3 p = p0;
        effects.explode(p, 1.0f, SurfaceClass::Air, false, world.land);
        EXPECT_EQ(p, p0);
    }
    for (const Particle* f : explosionGroup(effects, kBlastFragment)) {
        EXPECT_EQ(f->position, p0);
        const float own = glm::length(f->velocity - glm::vec3(0.0f, 4.0f, 0.0f));
        EXPECT_TRUE(within(own, 6.0f - 1e-4f, 14.0f + 1e-4f)) << own;
        EXPECT_TRUE(within(f->heat, 1.2f, 1.4f));
        EXPECT_FLOAT_EQ(f->heatDecay, 1.4f);
        sumUp += f->velocity.y;
        ++fragments;
    }
    ASSERT_EQ(fragments, 200 * 6);
    // Random directions average out; the upward push stays.
    EXPECT_NEAR(sumUp / static_cast<float>(fragments), 4.0f, 0.6f);
    // Fireballs and sparks fly every way in the air, not only upward.
    int32_t downward = 0;
    for (const Particle* f : explosionGroup(effects, kBlastFireball)) downward += f->velocity.y < 0.0f ? 1 : 0;
    EXPECT_GT(downward, 0);
    EXPECT_TRUE(effects.decals.empty());
}

TEST(Explosion, WaterGroupsRiseFromTheWaterLevel) {
    const ExplosionWorld world;
    const float          size = 2.25f, s = 1.5f;
    Effects              effects;
    glm::vec3            p = explosionPoint(SurfaceClass::Water);
    effects.explode(p, size, SurfaceClass::Water, false, world.lake);
    ASSERT_FLOAT_EQ(p.y, kExplosionLakeLevel);

    const std::vector<const Particle*> column = explosionGroup(effects, kBlastColumn);
    ASSERT_EQ(column.size(), 21u);  // whole part of 6 x 2.25 + 8
    for (const Particle* c : column) {
        EXPECT_NEAR(glm::length(c->position - p), 0.2f * size, 1e-4f);
        EXPECT_GE(glm::normalize(c->velocity).y, 0.95f);  // a narrow column
        EXPECT_TRUE(within(glm::length(c->velocity), 8.0f * s - 1e-3f, 18.0f * s + 1e-3f));
        EXPECT_TRUE(within(c->life, 1.4f * s, 2.4f * s));
        EXPECT_FLOAT_EQ(c->size, 0.5f * size);
        EXPECT_EQ(c->colour, glm::vec3(0.86f, 0.89f, 0.9f));
    }
    const std::vector<const Particle*> droplets = explosionGroup(effects, kBlastDroplet);
    ASSERT_EQ(droplets.size(), 21u);  // the same count
    for (const Particle* d : droplets) {
        EXPECT_EQ(d->position, p);
        EXPECT_FLOAT_EQ(d->size, 0.14f * s);
        EXPECT_TRUE(within(d->life, 0.8f, 1.5f));
    }
    const std::vector<const Particle*> spray = explosionGroup(effects, kBlastSpray);
    ASSERT_EQ(spray.size(), 12u);
    for (size_t i = 0; i < spray.size(); ++i) {
        const float a = static_cast<float>(i) / 12.0f * kTwoPi;
        EXPECT_NEAR(spray[i]->position.x, p.x + 0.5f * size * std::cos(a), 1e-4f);
        EXPECT_NEAR(spray[i]->position.y, p.y + 0.3f * size, 1e-5f);
        EXPECT_NEAR(spray[i]->position.z, p.z + 0.5f * size * std::sin(a), 1e-4f);
        EXPECT_FLOAT_EQ(spray[i]->targetSize, 3.0f * size);
    }
}

TEST(Explosion, SizeWithoutMagnitudeMakesNothing) {
    const ExplosionWorld world;
    const float          sizes[] = {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()};
    for (const float size : sizes) {
        for (const SurfaceClass surface : {SurfaceClass::Land, SurfaceClass::Air, SurfaceClass::Water}) {
            SCOPED_TRACE(explosionSurfaceName(surface) + " size " + std::to_string(size));
            Effects   effects;
            glm::vec3 p = explosionPoint(surface);
            effects.explode(p, size, surface, true, world.under(surface));
            EXPECT_TRUE(effects.particles.empty());
            EXPECT_TRUE(effects.lights.empty());
            EXPECT_TRUE(effects.decals.empty());
        }
    }
}

TEST(Explosion, FreshEffectsRepeatTheSameExplosion) {
    const ExplosionWorld world;
    const auto           run = [&] {
        Effects   effects;
        glm::vec3 p = explosionPoint(SurfaceClass::Land);
        effects.explode(p, 1.3f, SurfaceClass::Land, false, world.land);
        return effects;
    };
    const Effects a = run(), b = run();
    ASSERT_EQ(a.particles.size(), b.particles.size());
    for (size_t i = 0; i < a.particles.size(); ++i) {
        EXPECT_EQ(a.particles[i].position, b.particles[i].position);
        EXPECT_EQ(a.particles[i].velocity, b.particles[i].velocity);
        EXPECT_EQ(a.particles[i].life, b.particles[i].life);
    }
    EXPECT_EQ(a.rngState, b.rngState);

    // The same blast again from the running generator starts its ground ring elsewhere.
    Effects   running = run();
    glm::vec3 p = explosionPoint(SurfaceClass::Land);
    running.explode(p, 1.3f, SurfaceClass::Land, false, world.land);
    const std::vector<const Particle*> rings = explosionGroup(running, kBlastRing);
    ASSERT_EQ(rings.size(), 26u);  // two rings of whole part of 4 x 1.3 + 8
    EXPECT_GT(glm::length(rings[0]->position - rings[13]->position), 0.01f);
}

// ---------------------------------------------------------------------------
// Continuous emitters

TEST(TreatmentGlow, ChancePerCallByPatientKindAndFrameTime) {
    struct Case {
        bool   infantry;
        float  dt;
        double expected;  // share of calls that glow
    };
    const Case cases[] = {
        {false, 0.5f, 1.0},  // chance 1.5
        {true, 0.5f, 0.75},
        {false, 1.0f / 60.0f, 0.05},
        {true, 1.0f / 60.0f, 0.025},
    };
    const glm::vec3 q(10.0f, 2.0f, 10.0f);
    const float     r = 1.5f;
    const int32_t   calls = 8000;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.infantry ? "infantry" : "vehicle") + " dt " + std::to_string(c.dt));
        Effects effects;
        int32_t glowing = 0;
        for (int32_t i = 0; i < calls; ++i) {
            effects.particles.clear();
            effects.emitTreatmentGlow(q, r, c.infantry, c.dt);
            if (effects.particles.empty()) continue;
            ++glowing;
            // One glow for a soldier; three sparks and a flash at one point for a vehicle.
            ASSERT_EQ(effects.particles.size(), c.infantry ? 1u : 4u);
            const glm::vec3 p = effects.particles[0].position;
            EXPECT_LE(std::fabs(p.x - q.x), 0.6f * r + 1e-5f);
            EXPECT_LE(std::fabs(p.y - q.y), 0.3f * 0.6f * r + 1e-5f);
            EXPECT_LE(std::fabs(p.z - q.z), 0.6f * r + 1e-5f);
            for (const Particle& g : effects.particles) {
                EXPECT_EQ(g.position, p);
                if (c.infantry) {
                    EXPECT_EQ(g.variant, kFlashVariant);
                    EXPECT_EQ(g.colour, glm::vec3(0.55f, 1.0f, 0.55f));
                    EXPECT_EQ(g.velocity, glm::vec3(0.0f, 0.9f, 0.0f));
                    EXPECT_FLOAT_EQ(g.size, 0.32f);
                    EXPECT_FLOAT_EQ(g.targetSize, 0.18f);
                } else if (g.kind == kParticleSpark) {
                    EXPECT_TRUE(within(glm::length(g.velocity), 2.0f - 1e-4f, 5.0f + 1e-4f));
                    EXPECT_TRUE(within(g.life, 0.15f, 0.35f));
                    EXPECT_FLOAT_EQ(g.heat, 1.6f);
                } else {
                    EXPECT_EQ(g.variant, kFlashVariant);
                    EXPECT_FLOAT_EQ(g.heat, 2.0f);
                    EXPECT_FLOAT_EQ(g.life, 0.08f);
                }
            }
        }
        if (c.expected >= 1.0) {
            EXPECT_EQ(glowing, calls);
        } else {
            EXPECT_NEAR(glowing / double(calls), c.expected, 0.02);
        }
    }
}

TEST(SignalFlare, AveragesAtSixtyFramesPerSecondAndALightPerCall) {
    Effects         effects;
    const glm::vec3 p(30.0f, 4.0f, 30.0f);
    const float     dt = 1.0f / 60.0f;
    const int32_t   frames = 12000;
    for (int32_t i = 0; i < frames; ++i) effects.emitFire(p, dt);

    int32_t flames = 0, sparks = 0, smoke = 0;
    for (const Particle& q : effects.particles) {
        if (q.kind == kParticleSpark) {
            ++sparks;
            EXPECT_GT(q.velocity.y, 0.0f);
            EXPECT_TRUE(within(q.life, 0.2f, 0.4f));
        } else if (q.colour == glm::vec3(1.0f, 0.22f, 0.12f)) {
            ++flames;
            EXPECT_EQ(q.variant, kFlashVariant);
            EXPECT_LE(std::fabs(q.position.x - p.x), 0.1f + 1e-5f);
            EXPECT_FLOAT_EQ(q.position.y, p.y + 0.25f);
            EXPECT_FLOAT_EQ(q.heat, 2.2f);
        } else {
            ASSERT_EQ(q.colour, glm::vec3(0.82f, 0.28f, 0.24f));
            ++smoke;
            EXPECT_TRUE(within(q.velocity.y, 3.0f, 4.0f));
            EXPECT_TRUE(within(q.targetSize, 6.0f, 8.0f));
        }
    }
    EXPECT_NEAR(flames / double(frames), 0.5, 0.02);
    EXPECT_NEAR(sparks / double(frames), 0.1, 0.01);
    EXPECT_NEAR(smoke / double(frames), 5.0 / 60.0, 0.01);

    // Every call renews the light, which lasts one and a half frames.
    ASSERT_EQ(effects.lights.size(), static_cast<size_t>(frames));
    const TimedLight& light = effects.lights.back();
    EXPECT_EQ(light.position, p + glm::vec3(0.0f, 0.6f, 0.0f));
    EXPECT_EQ(light.colour, glm::vec3(2.5f, 0.55f, 0.3f));
    EXPECT_FLOAT_EQ(light.radius, 18.0f);
    EXPECT_FLOAT_EQ(light.life, 1.5f * dt);
    EXPECT_EQ(light.flicker, 1);
}

TEST(ProjectileTrail, ByProjectileKind) {
    struct Case {
        ProjectileKind kind;
        int32_t        flamesPerCall;  // exhaust flames, every call
        double         smokePerCall;   // at 60 frames per second
    };
    const Case cases[] = {
        {ProjectileKind::Rocket, 1, 45.0 / 60.0},
        {ProjectileKind::Artillery, 0, 20.0 / 60.0},
        {ProjectileKind::Shell, 0, 0.0},
        {ProjectileKind::Bullet, 0, 0.0},
        {static_cast<ProjectileKind>(9), 0, 0.0},  // no such kind: no trail
    };
    const glm::vec3 p(5.0f, 12.0f, 5.0f);
    const int32_t   calls = 6000;
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int32_t>(c.kind));
        Effects effects;
        for (int32_t i = 0; i < calls; ++i) effects.emitProjectileTrail(p, c.kind, 1.0f / 60.0f);
        int32_t flames = 0, smoke = 0;
        for (const Particle& q : effects.particles) {
            EXPECT_EQ(q.position, p);
            if (q.variant == kFlashVariant) {
                ++flames;
                EXPECT_FLOAT_EQ(q.life, 0.04f);
                EXPECT_FLOAT_EQ(q.heat, 1.4f);
                EXPECT_FLOAT_EQ(q.opacity, 0.0f);
            } else {
                ++smoke;
                const float speed = glm::length(q.velocity);
                if (c.kind == ProjectileKind::Rocket) {
                    EXPECT_NEAR(speed, 0.3f, 1e-4f);
                    EXPECT_EQ(q.colour, glm::vec3(0.82f, 0.8f, 0.78f));
                    EXPECT_TRUE(within(q.life, 1.4f, 2.0f));
                } else {
                    EXPECT_NEAR(speed, 0.2f, 1e-4f);
                    EXPECT_EQ(q.colour, glm::vec3(0.5f, 0.48f, 0.45f));
                    EXPECT_FLOAT_EQ(q.life, 1.2f);
                }
            }
        }
        EXPECT_EQ(flames, c.flamesPerCall * calls);
        EXPECT_NEAR(smoke / double(calls), c.smokePerCall, 0.02);
        EXPECT_TRUE(effects.lights.empty());
    }
}

TEST(WaterfallMist, RatePerSecondWithItsClamps) {
    struct Case {
        float  width, drop;
        double perSecond;
    };
    const Case cases[] = {
        {4.0f, 10.0f, 14.0},
        {1.0f, 2.0f, 2.0},     // 0.7 raised to the lower clamp
        {20.0f, 20.0f, 40.0},  // 140 held at the upper clamp
    };
    const glm::vec3 foot(50.0f, 2.0f, 50.0f);
    const glm::vec2 dir = glm::normalize(glm::vec2(3.0f, 4.0f));
    const glm::vec2 across(-dir.y, dir.x);
    const float     dt = 1.0f / 60.0f;
    const int32_t   frames = 60000;  // 1000 s
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.drop));
        Effects effects;
        size_t  emitted = 0;
        for (int32_t i = 0; i < frames; ++i) {
            // Emptied as it goes, so the particle cap never stops the count.
            if (effects.particles.size() > kMaxParticles / 2) {
                emitted += effects.particles.size();
                effects.particles.clear();
            }
            effects.emitWaterfallMist(foot, dir, c.width, c.drop, dt);
        }
        emitted += effects.particles.size();
        const double seconds = frames * double(dt);
        EXPECT_NEAR(emitted / seconds, c.perSecond, 0.03 * c.perSecond);
        for (const Particle& q : effects.particles) {
            const glm::vec2 offset(q.position.x - foot.x, q.position.z - foot.z);
            EXPECT_LE(std::fabs(glm::dot(offset, across)), 0.5f * c.width + 1e-3f);
            EXPECT_TRUE(within(glm::dot(offset, dir), -1e-3f, 2.0f + 1e-3f));
            EXPECT_TRUE(within(q.position.y, foot.y + 0.2f - 1e-5f, foot.y + 1.0f + 1e-5f));
            EXPECT_GT(q.velocity.x, 0.0f);  // downstream
            EXPECT_GT(q.velocity.z, 0.0f);
            const float rise = std::min(c.drop, 8.0f) * 0.3f;
            EXPECT_TRUE(within(q.velocity.y, 0.6f * rise - 1e-4f, 1.8f * rise + 1e-4f));
            EXPECT_TRUE(within(q.size, 1.0f, 2.0f));
            EXPECT_TRUE(within(q.targetSize, 4.0f, 7.0f));
            EXPECT_FLOAT_EQ(q.opacity, 0.28f);
        }
    }
}

TEST(WaterfallMist, LongFrameGivesAtLeastItsWholeShareAndNeverPastTheCap) {
    Effects effects;
    for (int32_t i = 0; i < 50; ++i) {
        const size_t before = effects.particles.size();
        effects.emitWaterfallMist({0.0f, 0.0f, 0.0f}, {1.0f, 0.0f}, 4.0f, 10.0f, 1.0f);
        const size_t added = effects.particles.size() - before;
        EXPECT_TRUE(added == 14u || added == 15u) << added;
    }
    // An absurd frame time fills the store and stops there instead of looping on.
    Effects flooded;
    flooded.emitWaterfallMist({0.0f, 0.0f, 0.0f}, {1.0f, 0.0f}, 4.0f, 10.0f, 1.0e9f);
    EXPECT_EQ(flooded.particles.size(), kMaxParticles);
}

TEST(ContinuousEmitters, UnusableFrameTimeEmitsNothing) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    const std::function<void(Effects&, float)> emitters[] = {
        [](Effects& e, float dt) { e.emitTreatmentGlow({0.0f, 1.0f, 0.0f}, 1.0f, false, dt); },
        [](Effects& e, float dt) { e.emitTreatmentGlow({0.0f, 1.0f, 0.0f}, 1.0f, true, dt); },
        [](Effects& e, float dt) { e.emitFire({0.0f, 1.0f, 0.0f}, dt); },
        [](Effects& e, float dt) { e.emitProjectileTrail({0.0f, 1.0f, 0.0f}, ProjectileKind::Rocket, dt); },
        [](Effects& e, float dt) { e.emitProjectileTrail({0.0f, 1.0f, 0.0f}, ProjectileKind::Artillery, dt); },
        [](Effects& e, float dt) { e.emitWaterfallMist({0.0f, 1.0f, 0.0f}, {1.0f, 0.0f}, 4.0f, 10.0f, dt); },
    };
    for (size_t i = 0; i < std::size(emitters); ++i) {
        for (const float dt : {nan, -0.1f, infinity}) {
            SCOPED_TRACE("emitter " + std::to_string(i) + " dt " + std::to_string(dt));
            Effects effects;
            for (int32_t call = 0; call < 20; ++call) emitters[i](effects, dt);
            EXPECT_TRUE(effects.particles.empty());
            EXPECT_TRUE(effects.lights.empty());  // a light of NaN life would never go out
        }
    }
    // A waterfall of unknown size makes no mist at NaN places.
    Effects effects;
    effects.emitWaterfallMist({0.0f, 1.0f, 0.0f}, {1.0f, 0.0f}, nan, 10.0f, 1.0f);
    EXPECT_TRUE(effects.particles.empty());
}

TEST(AnimalHit, BloodDecalAndSixFallingPuffs) {
    Effects         effects;
    const glm::vec3 p(12.0f, 1.0f, 20.0f);
    effects.emitAnimalHit(p);
    ASSERT_EQ(effects.decals.size(), 1u);
    const Decal& stain = effects.decals[0];
    EXPECT_EQ(glm::vec2(stain.x, stain.z), glm::vec2(p.x, p.z));
    EXPECT_TRUE(within(stain.size, 1.4f, 1.9f));
    EXPECT_FLOAT_EQ(stain.strength, 0.75f);
    EXPECT_FLOAT_EQ(stain.life, 150.0f);

    ASSERT_EQ(effects.particles.size(), 6u);
    for (const Particle& q : effects.particles) {
        EXPECT_EQ(q.kind, kParticleSprite);
        EXPECT_EQ(q.position, p + glm::vec3(0.0f, 0.2f, 0.0f));
        EXPECT_GT(q.velocity.y, 0.0f);
        EXPECT_TRUE(within(glm::length(q.velocity), 1.0f - 1e-4f, 2.5f + 1e-4f));
        EXPECT_TRUE(within(q.life, 0.4f, 0.8f));
        EXPECT_FLOAT_EQ(q.size, 0.25f);
        EXPECT_FLOAT_EQ(q.targetSize, 0.5f);
        EXPECT_FLOAT_EQ(q.gravityScale, 1.0f);
        EXPECT_EQ(q.colour, glm::vec3(0.22f, 0.07f, 0.05f));
        EXPECT_FLOAT_EQ(q.fadeIn, 0.0f);
    }
}

}  // namespace
}  // namespace bkn
