// The per-frame effects update: particle motion and ground contact, chunk
// trails, delayed bursts, ring and remains lifetimes, falling aircraft, wreck
// smoke, removal in order and odd frame times.

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "base/numbers.h"
#include "fx/effects.h"
#include "terrain/terrain.h"

namespace bkn {
namespace {

// The lake surface lies 2 m above this ground, and several tests choose heights between 1 and 3 to
// tell the two floors apart. An object at 2.6 m is still in the air over dry land but already
// below the surface over the lake.
constexpr float kUpdateTestGround = 1.0f;  // height of the flat test world
constexpr float kUpdateTestLake = 3.0f;    // water level over it

// 128 m of flat ground, 1 m high; with a lake, water 2 m deep everywhere.
Terrain updateTestWorld(bool lake) {
    // Each call builds a fresh terrain, so a test that needs both the dry and the flooded world
    // makes one per case. With 128 m on a side, the positions near x = z = 60 used by most tests
    // lie well inside the edges.
    Terrain t;
    t.build({.widthCells = 64, .depthCells = 64, .flat = true});
    // The loops include the upper bound because a grid has one more vertex than cells on each
    // side. Stopping one short would leave the last row and column dry.
    if (lake)
        for (int32_t row = 0; row <= t.depth; ++row)
            for (int32_t col = 0; col <= t.width; ++col) t.setVertexWaterLevel(col, row, kUpdateTestLake);
    return t;
}

// A particle that only falls or rests: no drag, growth, spin or wind unless a test sets them.
Particle updateTestParticle(int32_t kind, glm::vec3 position, glm::vec3 velocity) {
    // Zeroing drag, growth and wind makes each expected number depend on just the terms a test
    // switches on. Gravity is switched on the same way, through gravityScale, by the tests that
    // want a fall.
    Particle p;
    p.kind = kind;
    p.position = position;
    p.velocity = velocity;
    // Long enough that a particle does not expire during the short runs here. Tests about removal
    // overwrite it with a few seconds.
    p.life = 100.0f;
    p.drag = 0.0f;
    p.growthRate = 0.0f;
    p.windFactor = 0.0f;
    return p;
}

// The fields not set here keep their defaults, and tests lean on that: an aircraft from this
// helper starts with no rotor spin, so it behaves as one without a rotor unless a test sets
// rotorSpin.
FallingWreck updateTestAircraft(glm::vec3 position, glm::vec3 velocity) {
    FallingWreck f;
    f.position = position;
    f.velocity = velocity;
    return f;
}

// The tolerance absorbs rounding where the update scales a base colour, yet is far smaller than
// the gaps between the smoke colours compared in this file, so a match identifies one kind of
// puff.
bool updateTestSameColour(const glm::vec3& a, const glm::vec3& b) {
    return std::fabs(a.r - b.r) < 1e-6f && std::fabs(a.g - b.g) < 1e-6f && std::fabs(a.b - b.b) < 1e-6f;
}

// Tests tell flames, smoke columns and smoulder puffs apart by colour, since these puffs share one
// list.
size_t updateTestCountColour(const Effects& effects, glm::vec3 colour) {
    size_t n = 0;
    for (const Particle& p : effects.particles) n += updateTestSameColour(p.colour, colour) ? 1 : 0;
    return n;
}

// Particles made this frame: they have not aged or moved yet.
size_t updateTestCountNew(const Effects& effects) {
    size_t n = 0;
    // The exact comparison with zero works because a frame ages the existing particles by dt
    // before new ones join the list. It separates new from old only after a frame with dt above
    // zero.
    for (const Particle& p : effects.particles) n += p.age == 0.0f ? 1 : 0;
    return n;
}

//-----------------------------------------------------------------------------
// Particles
//-----------------------------------------------------------------------------

TEST(EffectsUpdate, ParticlesFallAndMeetTheFloorByKind) {
    // Gravity 1, no drag, dt 1/8: vy gains -2.75 in the frame before the floor test.
    struct Case {
        // Each row is one frame from a given height and vertical speed. The contact rule differs
        // by kind: sparks and chunks bounce and lose horizontal speed, while puffs are lifted to
        // their resting height and keep it.
        std::string name;
        int32_t     kind;
        bool        lake;
        float       y, vy;
        float       size;  // sprite size (grows nowhere: growth 0)
        float       expectY, expectVy, expectVx;
    };
    // The falling rows start at vy -8, which gravity makes -10.75, so y goes from 1.1 to about
    // -0.24, below the floor. The spark is put back at 1.0 with 10.75 x 0.3 = 3.225 upward and
    // half its vx. The chunk stops at 1.15 with 10.75 x 0.25 = 2.6875 and 0.4 of its vx. The puff
    // under water has size 2, so it rests at 3 + 0.2 x 2 = 3.4.
    const Case cases[] = {
        {"spark in the air falls", kParticleSpark, false, 20.0f, 0.0f, 1.0f, 19.65625f, -2.75f, 4.0f},
        {"spark bounces with 0.3 of its speed", kParticleSpark, false, 1.1f, -8.0f, 1.0f, 1.0f, 3.225f, 2.0f},
        {"puff rests 0.2 x size above the ground", kParticleSprite, false, 1.1f, -8.0f, 1.0f, 1.2f, 0.0f, 4.0f},
        {"puff below the ground keeps its rise", kParticleSprite, false, 0.0f, 10.0f, 1.0f, 1.2f, 7.25f, 4.0f},
        {"puff under water lifted to the surface", kParticleSprite, true, 2.0f, -1.0f, 2.0f, 3.4f, 0.0f, 4.0f},
        {"spark on water bounces off the surface", kParticleSpark, true, 3.1f, -8.0f, 1.0f, 3.0f, 3.225f, 2.0f},
        {"chunk rests half its height up", kParticleChunk, false, 1.1f, -8.0f, 1.0f, 1.15f, 2.6875f, 1.6f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Terrain terrain = updateTestWorld(c.lake);
        Effects       effects;
        Particle      p = updateTestParticle(c.kind, {60.0f, c.y, 60.0f}, {4.0f, c.vy, 0.0f});
        p.gravityScale = 1.0f;
        // Size and target are set equal so that the puff's resting height, which depends on size,
        // is known in advance.
        p.size = p.targetSize = c.size;
        p.spin = 2.0f;
        p.trailRate = 4.0f;
        effects.particles.push_back(p);
        // Despite its name this call advances the whole effects state by one frame: particles,
        // lights, decals, shockwaves, remains, aircraft and track marks as well as the bursts.
        // Most tests here drive the update through it.
        effects.updateDelayedBursts(0.125f, terrain);
        // Taken after the update, because a chunk may append trail puffs and a growing list can
        // move its elements. The tested particle stays at index 0, since new ones go behind it.
        const Particle& q = effects.particles.at(0);
        EXPECT_FLOAT_EQ(q.position.y, c.expectY);
        EXPECT_FLOAT_EQ(q.velocity.y, c.expectVy);
        EXPECT_FLOAT_EQ(q.velocity.x, c.expectVx);
        EXPECT_FLOAT_EQ(q.position.x, 60.0f + 0.125f * 4.0f);  // moved with the speed before the contact
        // Spin and trail rate are halved by ground contact for chunks alone. Sparks and puffs that
        // touch the floor in the same frame keep theirs.
        const bool chunkHit = c.kind == kParticleChunk;
        EXPECT_FLOAT_EQ(q.spin, chunkHit ? 1.0f : 2.0f);
        EXPECT_FLOAT_EQ(q.trailRate, chunkHit ? 2.0f : 4.0f);
    }
}

TEST(EffectsUpdate, ParticlesFallWith22MetresPerSecondSquared) {
    const Terrain terrain = updateTestWorld(false);
    Effects       effects;
    Particle      spark = updateTestParticle(kParticleSpark, {60.0f, 100.0f, 60.0f}, glm::vec3(0.0f));
    spark.gravityScale = 1.0f;
    effects.particles.push_back(spark);
    Particle floater = spark;  // lift cancels gravity
    // With gravityScale 1 the downward pull is 22 m/s², so a lift of 22 leaves no net acceleration
    // and the copy must hang still at 100 m.
    floater.lift = 22.0f;
    effects.particles.push_back(floater);
    for (int32_t frame = 0; frame < 8; ++frame) effects.updateDelayedBursts(0.125f, terrain);
    EXPECT_FLOAT_EQ(effects.particles[0].velocity.y, -22.0f);
    // Speed is updated before position, so frame n moves the spark by 0.125 x 2.75 x n. Over eight
    // frames the factors 1 to 8 add up to 36, giving a drop of 12.375 m and a height of 87.625 m.
    // Moving before accelerating would give a sum of 28 instead.
    EXPECT_FLOAT_EQ(effects.particles[0].position.y, 100.0f - 0.125f * 2.75f * 36.0f);
    EXPECT_FLOAT_EQ(effects.particles[0].age, 1.0f);
    EXPECT_FLOAT_EQ(effects.particles[1].velocity.y, 0.0f);
    EXPECT_FLOAT_EQ(effects.particles[1].position.y, 100.0f);
}

// The first part checks wind one frame at a time; the second switches wind off and checks drag,
// growth and rotation together on a single spark.
TEST(EffectsUpdate, WindDragGrowthAndSpin) {
    // Wind pushes puffs only, toward +x and +z, reaching its full push 1/0.6 s after birth.
    struct Case {
        std::string name;
        int32_t     kind;
        float       windFactor, age;
        float       expectDx, expectDz;
    };
    // The wind's full push is 1.4 m/s along x and 0.8 along z, times windFactor. The ramp uses the
    // age after this frame's time is added: the young puff reaches 0.5 s, so the ramp is 0.5 x 0.6
    // = 0.3 and it drifts 0.5 x 1.4 x 0.3 = 0.21 m. The old puff is at 5.5 s, where the ramp is
    // capped at 1.
    const Case cases[] = {
        {"young puff", kParticleSprite, 1.0f, 0.0f, 0.5f * 1.4f * 0.3f, 0.5f * 0.8f * 0.3f},
        {"old puff", kParticleSprite, 1.0f, 5.0f, 0.5f * 1.4f, 0.5f * 0.8f},
        {"windy puff", kParticleSprite, 1.8f, 5.0f, 0.5f * 1.4f * 1.8f, 0.5f * 0.8f * 1.8f},
        {"still puff", kParticleSprite, 0.0f, 5.0f, 0.0f, 0.0f},
        {"spark", kParticleSpark, 1.0f, 5.0f, 0.0f, 0.0f},
        {"chunk", kParticleChunk, 1.0f, 5.0f, 0.0f, 0.0f},
    };
    const Terrain terrain = updateTestWorld(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Effects  effects;
        // At 50 m with no speed the particle stays clear of the ground, so the whole sideways
        // shift comes from the wind.
        Particle p = updateTestParticle(c.kind, {60.0f, 50.0f, 60.0f}, glm::vec3(0.0f));
        p.windFactor = c.windFactor;
        p.age = c.age;
        effects.particles.push_back(p);
        effects.updateDelayedBursts(0.5f, terrain);
        EXPECT_NEAR(effects.particles[0].position.x - 60.0f, c.expectDx, 1e-5f);
        EXPECT_NEAR(effects.particles[0].position.z - 60.0f, c.expectDz, 1e-5f);
    }

    Effects  effects;
    Particle p = updateTestParticle(kParticleSpark, {60.0f, 50.0f, 60.0f}, {10.0f, 0.0f, -6.0f});
    p.drag = 2.0f;
    p.size = 1.0f;
    p.targetSize = 3.0f;
    p.growthRate = 2.0f;
    p.angle = 1.0f;
    p.spin = 0.5f;
    effects.particles.push_back(p);
    effects.updateDelayedBursts(0.5f, terrain);
    const Particle& q = effects.particles[0];
    // Drag and growth both follow exp(-rate x dt), and with both rates at 2 over half a second
    // they share the factor exp(-1), about 0.368. Speed falls to 3.68 m/s, and size covers 1 -
    // 0.368 of the way from 1 to 3, giving about 2.26.
    const float     k = std::exp(-1.0f);
    EXPECT_FLOAT_EQ(q.velocity.x, 10.0f * k);
    EXPECT_FLOAT_EQ(q.velocity.z, -6.0f * k);
    EXPECT_FLOAT_EQ(q.position.x, 60.0f + 5.0f * k);  // moved with the slowed speed
    EXPECT_FLOAT_EQ(q.size, 1.0f + (1.0f - k) * 2.0f);
    EXPECT_FLOAT_EQ(q.angle, 1.25f);
}

TEST(EffectsUpdate, ChunkTrailHalvesAtEachBounce) {
    const Terrain terrain = updateTestWorld(false);
    Effects       effects;
    // A chunk rests 0.15 m above the ground, so it is released 2 m above its contact height and
    // must fall before the first bounce.
    const float   rest = kUpdateTestGround + 0.15f;
    Particle      chunk = updateTestParticle(kParticleChunk, {60.0f, rest + 2.0f, 60.0f}, {5.0f, 0.0f, 0.0f});
    chunk.gravityScale = 1.0f;
    chunk.spin = 4.0f;
    chunk.trailRate = 8.0f;
    effects.particles.push_back(chunk);

    int32_t bounces = 0;
    // The frame cap of a little over 3 s ends the loop if no second bounce comes, and the count
    // after the loop then reports it.
    for (int32_t frame = 0; frame < 200 && bounces < 2; ++frame) {
        // Kept from before the update because the contact reverses the sign within a single frame;
        // a bounce shows only as a change from falling to rising.
        const float vyBefore = effects.particles[0].velocity.y;
        effects.updateDelayedBursts(1.0f / 64.0f, terrain);
        const Particle& c = effects.particles[0];  // the chunk stays first; puffs go behind it
        ASSERT_EQ(c.kind, kParticleChunk);
        // Exact equality is usable because contact sets the height to the floor value rather than
        // near it. The two speed tests leave out frames in which the chunk merely lies on the
        // floor.
        if (c.position.y == rest && c.velocity.y > 0.0f && vyBefore < 0.0f) {
            ++bounces;
            const float half = std::pow(0.5f, static_cast<float>(bounces));
            EXPECT_FLOAT_EQ(c.trailRate, 8.0f * half);
            EXPECT_FLOAT_EQ(c.spin, 4.0f * half);
            // Drag is zero here, so horizontal speed changes only at a contact, by a factor of
            // 0.4: 5, then 2, then 0.8 m/s. Trail rate goes 8, 4, 2 and spin 4, 2, 1.
            EXPECT_NEAR(c.velocity.x, 5.0f * std::pow(0.4f, static_cast<float>(bounces)), 1e-5f);
        }
    }
    EXPECT_EQ(bounces, 2);
    EXPECT_FLOAT_EQ(effects.particles[0].trailRate, 2.0f);
}

TEST(EffectsUpdate, ChunkTrailsPuffsForTwoSeconds) {
    const Terrain terrain = updateTestWorld(false);
    Effects       effects;
    Particle      chunk = updateTestParticle(kParticleChunk, {60.0f, 50.0f, 60.0f}, {1.0f, 0.0f, 0.0f});
    // The chance of a puff in a frame is trailRate x dt, here 8 x 0.125 = 1, which removes the
    // randomness from whether a puff appears. Its lifetime still varies, so that is checked as a
    // range.
    chunk.trailRate = 8.0f;  // at dt 1/8 a puff every frame
    effects.particles.push_back(chunk);

    // A zero frame gives a chance of zero, and the chunk's age stays at zero, so the loop below
    // starts its count of ages from a clean first frame.
    effects.updateDelayedBursts(0.0f, terrain);
    EXPECT_EQ(effects.particles.size(), 1u) << "no chance fires in a frame of no time";

    size_t total = 0;
    for (int32_t frame = 1; frame <= 20; ++frame) {
        SCOPED_TRACE(frame);
        effects.updateDelayedBursts(0.125f, terrain);
        const Particle& c = effects.particles[0];
        // Counting new puffs instead of the list size keeps the total right, because early puffs
        // live as little as 1 s and are removed while the chunk is still trailing.
        const size_t    made = updateTestCountNew(effects);
        total += made;
        // The age already includes this frame. Sixteen steps of 1/8 s make exactly 2, so frame 16
        // is the first without a puff and frames 1 to 15 give the total of 15.
        if (c.age >= 2.0f) {
            EXPECT_EQ(made, 0u);
            continue;
        }
        ASSERT_EQ(made, 1u);
        // New particles are appended, so the one puff made in this frame is the last element.
        const Particle& puff = effects.particles.back();
        EXPECT_EQ(puff.kind, kParticleSprite);
        EXPECT_EQ(puff.position, c.position);  // where the chunk is now: not moved this frame
        EXPECT_EQ(puff.velocity, glm::vec3(0.0f, 0.5f, 0.0f));
        EXPECT_GE(puff.life, 1.0f);
        EXPECT_LE(puff.life, 1.6f);
        EXPECT_FLOAT_EQ(puff.size, 0.4f);
        EXPECT_FLOAT_EQ(puff.targetSize, 1.5f);
        EXPECT_FLOAT_EQ(puff.growthRate, 1.5f);
        EXPECT_FLOAT_EQ(puff.heat, 1.0f);
        EXPECT_FLOAT_EQ(puff.heatDecay, 4.0f);
        EXPECT_FLOAT_EQ(puff.drag, 1.0f);
        EXPECT_FLOAT_EQ(puff.lift, 0.5f);
        EXPECT_FLOAT_EQ(puff.opacity, 0.55f);
        EXPECT_TRUE(updateTestSameColour(puff.colour, {0.13f, 0.1235f, 0.1105f}));
        EXPECT_FLOAT_EQ(puff.fadeIn, 0.02f);
        // The first puff moves from the next frame on (and lives at least 1 s).
        if (frame > 1 && frame <= 8) {
            EXPECT_FLOAT_EQ(effects.particles[1].age, 0.125f * static_cast<float>(frame - 1));
        }
    }
    EXPECT_EQ(total, 15u);  // at ages 1/8 .. 15/8
}

//-----------------------------------------------------------------------------
// Bursts, rings and remains
//-----------------------------------------------------------------------------

TEST(EffectsUpdate, DelayedBurstGoesOffAsABigAirExplosion) {
    struct Case {
        float   dt;
        int32_t firingFrame;  // the first frame whose accumulated time reaches 0.5 s
    };
    // A burst fires in the frame whose elapsed time reaches its delay, not at the exact moment.
    // With dt 0.2 the times are 0.2, 0.4 and 0.6, so it goes off in the third frame, while 0.25
    // reaches 0.5 exactly in the second.
    const Case    cases[] = {{0.25f, 2}, {0.2f, 3}, {0.5f, 1}, {0.125f, 4}};
    const Terrain terrain = updateTestWorld(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dt);
        Effects effects;
        effects.delayedBursts.push_back({.position = {60.0f, 10.0f, 60.0f}, .delay = 0.5f, .size = 1.5f});
        // This burst is far from due. It shows that firing one entry neither removes nor disturbs
        // the others.
        effects.delayedBursts.push_back({.position = {20.0f, 10.0f, 20.0f}, .delay = 5.0f, .size = 1.0f});
        // Runs up to the frame before the firing one; the lists checked next must still be empty,
        // which rules out an early burst.
        for (int32_t frame = 1; frame < c.firingFrame; ++frame) effects.updateDelayedBursts(c.dt, terrain);
        ASSERT_EQ(effects.delayedBursts.size(), 2u);
        EXPECT_TRUE(effects.lights.empty());
        EXPECT_TRUE(effects.particles.empty());

        effects.updateDelayedBursts(c.dt, terrain);
        ASSERT_EQ(effects.delayedBursts.size(), 1u);
        // The stored delay counts down by dt each frame and is also reduced in the frame where the
        // other burst fires: for dt 0.2 it reads 5 - 3 x 0.2 = 4.4.
        EXPECT_NEAR(effects.delayedBursts[0].delay, 5.0f - c.dt * static_cast<float>(c.firingFrame), 1e-5f);
        // Air: a fireball (none on water) but no scorch (always one on land); big: the light lasts 1.6 times as long.
        EXPECT_TRUE(effects.decals.empty());
        ASSERT_EQ(effects.lights.size(), 1u);
        // For size 1.5 this is about 0.69 s. The light sits 1.5 x size above the burst, here 2.25
        // m up at 12.25.
        EXPECT_FLOAT_EQ(effects.lights[0].life, 0.35f * std::sqrt(1.5f) * 1.6f);
        EXPECT_FLOAT_EQ(effects.lights[0].position.y, 10.0f + 1.5f * 1.5f);
        size_t fireball = 0;
        // The opacity of 0.85 serves as the mark of a fireball sprite among the other particles of
        // the explosion. The number of them is left open, so the test asks for at least one.
        for (const Particle& p : effects.particles) fireball += p.kind == kParticleSprite && p.opacity == 0.85f ? 1 : 0;
        EXPECT_GT(fireball, 0u);
    }
}

TEST(EffectsUpdate, ShockwavesLiveByTheirRadius) {
    struct Case {
        float radius, life;
    };
    // The rows fit 0.03 s per metre of radius, held between 0.6 and 2.2 s. A radius of 50 gives
    // 1.5 s, 85 would give 2.55 and is cut to 2.2, and 5 would give 0.15 and is raised to 0.6.
    const Case    cases[] = {{100.0f, 2.2f}, {85.0f, 2.2f}, {50.0f, 1.5f}, {5.0f, 0.6f}, {2.0f, 0.6f}};
    const Terrain terrain = updateTestWorld(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.radius);
        Effects effects;
        effects.addShockwave({60.0f, 1.0f, 60.0f}, c.radius, 1.0f);
        // The two frames straddle the end of the life by 0.01 s on each side. For radius 50 the
        // ring is present at 1.49 s and gone at 1.51 s, without depending on rounding at the limit
        // itself.
        effects.updateDelayedBursts(c.life - 0.01f, terrain);
        EXPECT_EQ(effects.shockwaves.size(), 1u);
        effects.updateDelayedBursts(0.02f, terrain);
        EXPECT_TRUE(effects.shockwaves.empty());
    }
}

TEST(EffectsUpdate, RemainsFollowTheirTimetable) {
    struct Case {
        std::string name;
        bool        body;
        float       sizeX;
        float       life, sinkFrom, sinkRate;
    };
    const Case cases[] = {
        {"body", true, 0.0f, 8.0f, 6.0f, 0.4f},
        {"vehicle wreck", false, 0.0f, 30.0f, 27.0f, 0.6f},
        {"ruin", false, 12.0f, 30.0f, 27.0f, 0.6f},
    };
    const Terrain terrain = updateTestWorld(false);
    const float   dt = 0.5f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Effects effects;
        // Placed far beyond smoke range, so the remains make no smoke and only their timers and
        // height change.
        effects.cameraPosition = {5000.0f, 0.0f, 0.0f};
        Wreck wreck;
        wreck.position = {60.0f, 1.0f, 60.0f};
        wreck.isBody = c.body ? 1 : 0;
        wreck.sizeX = wreck.sizeZ = c.sizeX;
        wreck.burnTime = 10.0f;
        effects.wrecks.push_back(wreck);
        // Half-second steps are exact in floating point, so the age meets the life exactly on this
        // frame: frame 16 for a body and frame 60 for a wreck or ruin. Removal happens when the
        // age reaches the life.
        const int32_t lastFrame = static_cast<int32_t>(c.life / dt);
        for (int32_t frame = 1; frame < lastFrame; ++frame) effects.updateDelayedBursts(dt, terrain);
        ASSERT_EQ(effects.wrecks.size(), 1u);
        EXPECT_FLOAT_EQ(effects.wrecks[0].age, c.life - dt);
        // One frame before removal the body is 7.5 s old and has sunk 0.4 x 1.5 = 0.6 m, to 0.4. A
        // wreck at 29.5 s has sunk 0.6 x 2.5 = 1.5 m, to -0.5.
        EXPECT_FLOAT_EQ(effects.wrecks[0].position.y, 1.0f - c.sinkRate * (c.life - dt - c.sinkFrom));
        effects.updateDelayedBursts(dt, terrain);
        EXPECT_TRUE(effects.wrecks.empty());
    }

    Effects effects;
    // A sold structure lasts 2 s: three frames bring it to 1.5 s and the fourth removes it.
    effects.soldStructures.push_back({.position = {60.0f, 1.0f, 60.0f}});
    for (int32_t frame = 1; frame < 4; ++frame) effects.updateDelayedBursts(dt, terrain);
    ASSERT_EQ(effects.soldStructures.size(), 1u);
    EXPECT_FLOAT_EQ(effects.soldStructures[0].age, 1.5f);
    effects.updateDelayedBursts(dt, terrain);
    EXPECT_TRUE(effects.soldStructures.empty());
}

TEST(EffectsUpdate, WreckRotorRunsDownInAboutTwoAndAHalfSeconds) {
    const Terrain terrain = updateTestWorld(false);
    Effects       effects;
    effects.cameraPosition = {5000.0f, 0.0f, 0.0f};
    Wreck wreck;
    wreck.position = {60.0f, 1.0f, 60.0f};
    wreck.rotorSpin = 28.0f;
    effects.wrecks.push_back(wreck);
    const float dt = 1.0f / 64.0f;
    float       time = 0.0f;
    // The spin has to reach zero itself, since the loop ends only then or at the 10 s cap. A pure
    // exponential slowdown would come close without arriving. The wreck outlives that cap, so
    // index 0 stays valid.
    while (effects.wrecks[0].rotorSpin > 0.0f && time < 10.0f) {
        effects.updateDelayedBursts(dt, terrain);
        time += dt;
        EXPECT_GE(effects.wrecks[0].rotorPhase, 0.0f);
        // The phase is kept below 100 full turns, which stops it growing without bound. Wrapping
        // at whole turns leaves the rotor's drawn angle unchanged.
        EXPECT_LT(effects.wrecks[0].rotorPhase, 200.0f * kPi);
    }
    EXPECT_GT(time, 2.5f);
    EXPECT_LT(time, 2.75f);
}

TEST(EffectsUpdate, ExpiredAreRemovedAndSurvivorsKeepTheirOrder) {
    const Terrain terrain = updateTestWorld(false);
    Effects       effects;
    effects.cameraPosition = {5000.0f, 0.0f, 0.0f};
    // Four of each, told apart by x; the odd ones outlive a 1.5 s frame.
    for (int32_t i = 0; i < 4; ++i) {
        const float     x = static_cast<float>(10 * (i + 1));
        // Entries 1 and 3 last, at x = 20 and 40, so an expired entry stands before each survivor
        // and every removal has something to shift.
        const bool      lasts = i % 2 == 1;
        const glm::vec3 at{x, 50.0f, 10.0f};
        Particle        p = updateTestParticle(kParticleSpark, at, glm::vec3(0.0f));
        p.life = lasts ? 3.0f : 1.0f;
        effects.particles.push_back(p);
        effects.lights.push_back({.position = at, .life = lasts ? 3.0f : 1.0f});
        effects.decals.push_back({.x = x, .life = lasts ? 3.0f : 1.0f});
        // A ring's life comes from its radius, so the radius picks the survivor: 2 m gives 0.6 s
        // and 100 m gives 2.2 s, on either side of the 1.5 s frame.
        effects.shockwaves.push_back({.position = at, .radius = lasts ? 100.0f : 2.0f});
        // Where the lifetime is fixed by the kind, the starting age decides instead. Here 0.6 +
        // 1.5 = 2.1 s passes the 2 s limit, the body reaches 8.5 s of 8, and the aircraft 30.5 s
        // of 30.
        effects.soldStructures.push_back({.position = at, .age = lasts ? 0.0f : 0.6f});
        Wreck body;
        body.position = at;
        body.isBody = 1;
        body.age = lasts ? 0.0f : 7.0f;
        effects.wrecks.push_back(body);
        // The height keeps the aircraft from landing within the frame, so age alone removes it and
        // no landing effects enter the lists.
        FallingWreck f = updateTestAircraft({x, 5000.0f, 10.0f}, glm::vec3(0.0f));
        f.age = lasts ? 0.0f : 29.0f;
        effects.fallingWrecks.push_back(f);
        effects.addTrackMark({x, 0.0f}, {x, 2.0f}, 1.0f, 0.5f, i % 2 == 0);
    }
    effects.updateDelayedBursts(1.5f, terrain);

    // Comparing whole vectors checks order as well as membership. Filling each gap with the last
    // element would leave 40 before 20 and fail.
    const std::vector<float> kept = {20.0f, 40.0f};
    const auto               expectKept = [&kept](const std::string& what, const std::vector<float>& xs) {
        EXPECT_EQ(xs, kept) << what;
    };
    std::vector<float> xs;
    for (const Particle& p : effects.particles)
        if (p.kind == kParticleSpark) xs.push_back(p.position.x);  // behind them the aircraft's smoke
    expectKept("particles", xs);
    xs.clear();
    for (const TimedLight& l : effects.lights) xs.push_back(l.position.x);
    expectKept("lights", xs);
    xs.clear();
    for (const Decal& d : effects.decals) xs.push_back(d.x);
    expectKept("decals", xs);
    xs.clear();
    for (const Shockwave& s : effects.shockwaves) xs.push_back(s.position.x);
    expectKept("shockwaves", xs);
    xs.clear();
    for (const SoldStructure& s : effects.soldStructures) xs.push_back(s.position.x);
    expectKept("sold structures", xs);
    xs.clear();
    for (const Wreck& w : effects.wrecks) xs.push_back(w.position.x);
    expectKept("bodies", xs);
    xs.clear();
    for (const FallingWreck& f : effects.fallingWrecks) xs.push_back(f.position.x);
    expectKept("falling aircraft", xs);

    // Track marks age but are never removed, however old. (Falling aircraft
    // would land in such a frame and make new effects.)
    effects.fallingWrecks.clear();
    // Long enough to expire everything with a limited life, including the smoke left by the
    // aircraft. The marks go from 1.5 to 101.5 s and stay in the list.
    effects.updateDelayedBursts(100.0f, terrain);
    ASSERT_EQ(effects.trackMarks.size(), 4u);
    for (const TrackMark& mark : effects.trackMarks) EXPECT_FLOAT_EQ(mark.age, 101.5f);
    EXPECT_TRUE(effects.particles.empty());
    EXPECT_TRUE(effects.lights.empty());
    EXPECT_TRUE(effects.decals.empty());
    EXPECT_TRUE(effects.shockwaves.empty());
    EXPECT_TRUE(effects.soldStructures.empty());
    EXPECT_TRUE(effects.wrecks.empty());
    EXPECT_TRUE(effects.fallingWrecks.empty());
}

//-----------------------------------------------------------------------------
// Falling aircraft
//-----------------------------------------------------------------------------

TEST(EffectsUpdate, FallingAircraftNoseEasesDownAndNeverUp) {
    struct Case {
        std::string name;
        glm::vec3   velocity;
        float       pitch, dt;
        float       expectPitch;
    };
    // The nose moves toward its target by 2.5 x dt, capped at 1: all the way at 0.4 s, a quarter
    // at 0.1 s and 0.05 at 0.02 s. The target uses the speed after this frame's drag and gravity.
    // For level flight that is 36.19 m/s forward and 8.8 down, and atan(8.8 / 36.19) = 0.2385. A
    // nose already below its target is left alone.
    const Case cases[] = {
        {"straight down aims at pi/2", {0.0f, -30.0f, 0.0f}, 0.0f, 0.4f, 0.5f * kPi},
        {"straight down eases a quarter of the way", {0.0f, -30.0f, 0.0f}, 0.0f, 0.1f, 0.25f * 0.5f * kPi},
        {"slower than 1 m/s aims at 1.2", glm::vec3(0.0f), 0.0f, 0.02f, 1.2f * 0.05f},
        {"above the slow target stays", glm::vec3(0.0f), 1.4f, 0.02f, 1.4f},
        {"level flight dips toward its path", {40.0f, 0.0f, 0.0f}, 0.0f, 0.4f, 0.23851f},
        {"above the level target stays", {40.0f, 0.0f, 0.0f}, 0.5f, 0.4f, 0.5f},
    };
    const Terrain terrain = updateTestWorld(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Effects      effects;
        FallingWreck f = updateTestAircraft({60.0f, 5000.0f, 60.0f}, c.velocity);
        f.pitch = c.pitch;
        effects.fallingWrecks.push_back(f);
        // Calls the aircraft step directly, so nothing else in the frame can affect the pitch. At
        // 5000 m the aircraft cannot land during these frames.
        effects.updateFallingWrecks(c.dt, terrain);
        ASSERT_EQ(effects.fallingWrecks.size(), 1u);
        EXPECT_NEAR(effects.fallingWrecks[0].pitch, c.expectPitch, 1e-4f);
    }
}

TEST(EffectsUpdate, FallingAircraftFlyDownTurningAndSpinning) {
    const Terrain terrain = updateTestWorld(false);
    Effects       effects;
    FallingWreck  heli = updateTestAircraft({60.0f, 5000.0f, 60.0f}, {8.0f, 2.0f, -4.0f});
    heli.rollRate = 0.5f;
    // Heading turns by yawRate x dt and roll by rollRate x dt, without easing: 3 x 0.4 = 1.2 and
    // 0.5 x 0.4 = 0.2 rad.
    heli.yawRate = 3.0f;
    heli.rotorSpin = 28.0f;
    effects.fallingWrecks.push_back(heli);
    // This one has no rotor spin. It must stay at zero rather than ease up toward the idling
    // speed, which would set a jet's missing rotor turning.
    FallingWreck jet = updateTestAircraft({20.0f, 5000.0f, 20.0f}, {60.0f, 0.0f, 0.0f});
    effects.fallingWrecks.push_back(jet);
    effects.updateDelayedBursts(0.4f, terrain);

    ASSERT_EQ(effects.fallingWrecks.size(), 2u);
    const FallingWreck& h = effects.fallingWrecks[0];
    // Drag of 0.25 per second over 0.4 s. It is applied to all three components before gravity, so
    // vy becomes 2 x 0.905 - 8.8 = -6.99 m/s. Adding gravity first would damp that as well and
    // give a different value.
    const float         k = std::exp(-0.1f);
    EXPECT_FLOAT_EQ(h.velocity.x, 8.0f * k);
    EXPECT_FLOAT_EQ(h.velocity.z, -4.0f * k);
    EXPECT_FLOAT_EQ(h.velocity.y, 2.0f * k - 22.0f * 0.4f);
    EXPECT_FLOAT_EQ(h.position.y, 5000.0f + 0.4f * h.velocity.y);  // moved with the new speed
    EXPECT_FLOAT_EQ(h.roll, 0.2f);
    EXPECT_FLOAT_EQ(h.heading, 1.2f);
    // The easing step is 0.5 x dt = 0.2, so the spin drops from 28 to 25.76 rad/s. The phase then
    // advances with this new value, by about 10.3 rad.
    EXPECT_FLOAT_EQ(h.rotorSpin, 28.0f + (16.8f - 28.0f) * 0.2f);  // eases toward 16.8 rad/s
    EXPECT_FLOAT_EQ(h.rotorPhase, 0.4f * h.rotorSpin);
    EXPECT_FLOAT_EQ(effects.fallingWrecks[1].rotorSpin, 0.0f);
    EXPECT_FLOAT_EQ(effects.fallingWrecks[1].rotorPhase, 0.0f);
}

TEST(EffectsUpdate, FallingAircraftTrailBlackSmokeAndSmoke) {
    const Terrain   terrain = updateTestWorld(false);
    Effects         effects;
    const glm::vec3 start{60.0f, 500.0f, 60.0f};
    effects.fallingWrecks.push_back(updateTestAircraft(start, {10.0f, -20.0f, 0.0f}));
    // A chance above 1 still yields a single puff, so exactly two particles appear. The black puff
    // is made first, which fixes the two indices used below.
    effects.updateDelayedBursts(0.05f, terrain);  // chances 2 and 1.5: one of each every frame
    ASSERT_EQ(effects.particles.size(), 2u);
    const FallingWreck& f = effects.fallingWrecks.at(0);

    const Particle& black = effects.particles[0];
    // The puffs scatter around the aircraft's position after its move, so the bound is taken from
    // the updated aircraft. The small extra allows for rounding at the edge of the scatter.
    EXPECT_LE(glm::length(black.position - f.position), 0.4f + 1e-4f);
    // Black puffs are thrown backward at 5 % of the aircraft's velocity, plus up to 0.5 m/s in a
    // random direction.
    EXPECT_LE(glm::length(black.velocity + 0.05f * f.velocity), 0.5f + 1e-4f);
    EXPECT_GE(black.life, 0.4f);
    EXPECT_LE(black.life, 0.7f);
    EXPECT_FLOAT_EQ(black.size, 0.9f);
    EXPECT_FLOAT_EQ(black.targetSize, 1.6f);
    EXPECT_FLOAT_EQ(black.growthRate, 2.5f);
    EXPECT_GE(black.heat, 1.2f);
    EXPECT_LE(black.heat, 1.5f);
    EXPECT_FLOAT_EQ(black.heatDecay, 3.0f);
    EXPECT_FLOAT_EQ(black.drag, 2.0f);
    EXPECT_FLOAT_EQ(black.opacity, 0.3f);
    EXPECT_TRUE(updateTestSameColour(black.colour, {0.1f, 0.095f, 0.085f}));
    EXPECT_FLOAT_EQ(black.fadeIn, 0.02f);

    const Particle& smoke = effects.particles[1];
    // Smoke scatters wider than the black puffs and does not take on the aircraft's velocity: it
    // rises at 0.8 m/s with up to 0.6 m/s of random drift.
    EXPECT_LE(glm::length(smoke.position - f.position), 0.5f + 1e-4f);
    EXPECT_LE(glm::length(smoke.velocity - glm::vec3(0.0f, 0.8f, 0.0f)), 0.6f + 1e-4f);
    EXPECT_GE(smoke.life, 3.5f);
    EXPECT_LE(smoke.life, 5.0f);
    EXPECT_FLOAT_EQ(smoke.size, 1.0f);
    EXPECT_GE(smoke.targetSize, 3.5f);
    EXPECT_LE(smoke.targetSize, 4.5f);
    EXPECT_FLOAT_EQ(smoke.growthRate, 0.6f);
    EXPECT_FLOAT_EQ(smoke.heat, 0.4f);
    EXPECT_FLOAT_EQ(smoke.heatDecay, 2.5f);
    EXPECT_FLOAT_EQ(smoke.drag, 0.8f);
    EXPECT_FLOAT_EQ(smoke.lift, 0.4f);
    EXPECT_FLOAT_EQ(smoke.opacity, 0.7f);
    EXPECT_TRUE(updateTestSameColour(smoke.colour, {0.09f, 0.0855f, 0.0765f}));
    EXPECT_FLOAT_EQ(smoke.fadeIn, 0.1f);
    EXPECT_FLOAT_EQ(smoke.windFactor, 0.5f);
}

TEST(EffectsUpdate, FallingAircraftLandOnTheGroundOrTheWater) {
    struct Case {
        std::string name;
        bool        lake;
        float       y;
        bool        lands;
    };
    // In 0.1 s the speed goes from -4 to about -6.1 m/s, a drop of 0.61 m. From 3.2 m that ends
    // near 2.59, under the lake surface at 3 but well above dry ground at 1. From 1.2 m it ends
    // near 0.59 and lands.
    const Case cases[] = {
        {"over a lake it lands on the surface", true, 3.2f, true},
        {"the same height over dry ground is still falling", false, 3.2f, false},
        {"just above dry ground", false, 1.2f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Terrain terrain = updateTestWorld(c.lake);
        Effects       effects;
        effects.cameraPosition = {5000.0f, 0.0f, 0.0f};
        effects.fallingWrecks.push_back(updateTestAircraft({60.0f, c.y, 60.0f}, {0.0f, -4.0f, 0.0f}));
        effects.updateDelayedBursts(0.1f, terrain);
        EXPECT_EQ(effects.fallingWrecks.empty(), c.lands);
    }
}

TEST(EffectsUpdate, AircraftFallingIntoALakeWrecksOnTheBedAndSplashes) {
    const Terrain terrain = updateTestWorld(true);
    Effects       effects;
    effects.cameraPosition = {5000.0f, 0.0f, 0.0f};
    // The same fall as the lake row of the previous test. Heading and seat are set to distinct
    // values so that copying them into the wreck can be seen.
    FallingWreck f = updateTestAircraft({60.0f, 3.2f, 60.0f}, {0.0f, -4.0f, 0.0f});
    f.heading = 0.7f;
    f.seat = 2;
    f.rotorSpin = 20.0f;
    effects.fallingWrecks.push_back(f);
    effects.updateDelayedBursts(0.1f, terrain);

    EXPECT_TRUE(effects.fallingWrecks.empty());
    ASSERT_EQ(effects.wrecks.size(), 1u);
    const Wreck& wreck = effects.wrecks[0];
    // Two heights matter on water: the surface decides when the aircraft lands and carries the
    // explosion, while the wreck is placed on the ground beneath it.
    EXPECT_FLOAT_EQ(wreck.position.y, kUpdateTestGround);  // on the lake bed
    EXPECT_FLOAT_EQ(wreck.heading, 0.7f);
    EXPECT_EQ(wreck.seat, 2);
    EXPECT_FLOAT_EQ(wreck.turretYaw, 0.0f);
    // The explosion is the water kind at the surface: its light halved.
    bool waterLight = false;
    for (const TimedLight& light : effects.lights)
        waterLight |= updateTestSameColour(light.colour, glm::vec3(5.0f, 2.8f, 1.1f) * 0.5f) &&
                      std::fabs(light.position.y - (kUpdateTestLake + 1.5f * 2.0f)) < 1e-4f;
    EXPECT_TRUE(waterLight);
}

TEST(EffectsUpdate, AircraftThatNeverLandsVanishesAfterThirtySeconds) {
    const Terrain terrain = updateTestWorld(false);
    Effects       effects;
    // The height is chosen so that the ground stays out of reach for the whole 30 s.
    effects.fallingWrecks.push_back(updateTestAircraft({60.0f, 100000.0f, 60.0f}, glm::vec3(0.0f)));
    for (int32_t frame = 0; frame < 60; ++frame) effects.updateFallingWrecks(0.5f, terrain);
    ASSERT_EQ(effects.fallingWrecks.size(), 1u);  // 30 s is not yet above 30 s
    // Sixty half-second frames add up to exactly 30, and the limit is exceeded only at 30.5.
    // Removal by age leaves no wreck, unlike a landing.
    effects.updateFallingWrecks(0.5f, terrain);
    EXPECT_TRUE(effects.fallingWrecks.empty());
    EXPECT_TRUE(effects.wrecks.empty());
}

//-----------------------------------------------------------------------------
// Wreck smoke
//-----------------------------------------------------------------------------

const glm::vec3 kUpdateFlameColour{0.1f, 0.095f, 0.085f};
// The three colours differ by far more than the tolerance of the colour comparison, so no puff is
// counted under two of them.
const glm::vec3 kUpdateSmokeColour{0.125f, 0.11875f, 0.10625f};
// Used once the burn time is over; it is much lighter than the colours of the burning phase.
const glm::vec3 kUpdateSmoulderColour{0.231f, 0.224f, 0.21f};

TEST(EffectsUpdate, WreckSmokesOnlyNearTheCamera) {
    struct Case {
        std::string name;
        glm::vec3   camera;  // from the wreck
        bool        smokes;
    };
    // The rows bracket a limit near 260 m. The last one shows that height counts: 200 m across and
    // 200 m up make about 283 m in a straight line, which is too far although the ground distance
    // is within range.
    const Case cases[] = {
        {"259 m", {0.0f, 0.0f, 259.0f}, true},
        {"261 m", {261.0f, 0.0f, 0.0f}, false},
        {"300 m", {0.0f, 0.0f, 300.0f}, false},
        {"283 m up and across, 200 m on the ground", {0.0f, 200.0f, 200.0f}, false},
    };
    const Terrain   terrain = updateTestWorld(false);
    const glm::vec3 at{60.0f, 1.0f, 60.0f};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Effects effects;
        effects.cameraPosition = at + c.camera;
        Wreck wreck;
        wreck.position = at;
        wreck.burnTime = 10.0f;
        wreck.rotorSpin = 28.0f;
        effects.wrecks.push_back(wreck);
        for (int32_t frame = 0; frame < 4; ++frame) effects.updateDelayedBursts(0.25f, terrain);  // a flame and a column each frame
        EXPECT_EQ(effects.particles.empty(), !c.smokes);
        if (c.smokes) {
            // Columns are counted because they live at least 13 s, so all four are still there
            // after 1 s. Flames may last only 0.6 s, and the first is already 0.75 s old, so their
            // number is not fixed.
            EXPECT_EQ(updateTestCountColour(effects, kUpdateSmokeColour), 4u);
        }
        // The timers run either way.
        ASSERT_EQ(effects.wrecks.size(), 1u);
        // A wreck out of smoke range still has to age and slow its rotor, or it would never sink
        // and disappear.
        EXPECT_FLOAT_EQ(effects.wrecks[0].age, 1.0f);
        EXPECT_LT(effects.wrecks[0].rotorSpin, 28.0f);
        EXPECT_GT(effects.wrecks[0].rotorPhase, 0.0f);
    }
}

TEST(EffectsUpdate, WreckSmokeByPhaseOfTheFire) {
    struct Case {
        std::string name;
        float       sizeX, age;
        size_t      flames, smokes, smoulders;
        float       smokeOpacity;
    };
    // Burn time 10 s; a frame of 1 s makes every chance fire.
    const Case cases[] = {
        {"burning wreck", 0.0f, 1.0f, 1, 1, 0, 0.6f},
        {"wreck in its last 3 s", 0.0f, 8.5f, 1, 1, 0, (0.6f * 0.5f + 0.4f) * 0.6f},
        {"smouldering wreck", 0.0f, 12.0f, 0, 0, 1, 0.0f},
        {"cold wreck", 0.0f, 25.0f, 0, 0, 0, 0.0f},
        {"burning ruin", 20.0f, 1.0f, 3, 3, 0, 0.6f},
        {"smouldering ruin", 20.0f, 24.0f, 0, 0, 3, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Effects effects;
        Wreck   wreck;
        wreck.position = {60.0f, 1.0f, 60.0f};
        wreck.sizeX = c.sizeX;
        wreck.sizeZ = c.sizeX;
        wreck.age = c.age;
        wreck.burnTime = 10.0f;
        // Called directly on a wreck that is not in the list, so its age stays exactly as given
        // and the phase under test cannot shift.
        effects.emitWreckSmoke(wreck, 1.0f);
        EXPECT_EQ(updateTestCountColour(effects, kUpdateFlameColour), c.flames);
        EXPECT_EQ(updateTestCountColour(effects, kUpdateSmokeColour), c.smokes);
        EXPECT_EQ(updateTestCountColour(effects, kUpdateSmoulderColour), c.smoulders);
        // The sum must match the full list, so a puff of any other colour would be noticed.
        EXPECT_EQ(effects.particles.size(), c.flames + c.smokes + c.smoulders);
        // Puffs of a ruin start and grow 1.6 times as large; speed, life and opacity are not
        // scaled.
        const float m = c.sizeX > 0.0f ? 1.6f : 1.0f;
        for (const Particle& p : effects.particles) {
            if (updateTestSameColour(p.colour, kUpdateFlameColour)) {
                EXPECT_FLOAT_EQ(p.size, 0.8f * m);
                EXPECT_FLOAT_EQ(p.targetSize, 1.4f * m);
                EXPECT_FLOAT_EQ(p.opacity, 0.25f);
                EXPECT_FLOAT_EQ(p.lift, 2.0f);
                EXPECT_GE(p.velocity.y, 2.0f);
                EXPECT_LE(p.velocity.y, 3.5f);
                EXPECT_GE(p.life, 0.6f);
                EXPECT_LE(p.life, 0.95f);
            } else if (updateTestSameColour(p.colour, kUpdateSmokeColour)) {
                EXPECT_FLOAT_EQ(p.opacity, c.smokeOpacity);
                EXPECT_FLOAT_EQ(p.size, 1.4f * m);
                EXPECT_GE(p.targetSize, 11.0f * m);
                EXPECT_LE(p.targetSize, 16.0f * m);
                EXPECT_FLOAT_EQ(p.windFactor, 1.8f);
                EXPECT_GE(p.life, 13.0f);
                EXPECT_LE(p.life, 18.0f);
            } else {
                EXPECT_FLOAT_EQ(p.size, 0.8f * m);
                EXPECT_FLOAT_EQ(p.targetSize, 3.0f * m);
                // Smoulder puffs have a fixed speed and life, unlike flames and smoke columns, so
                // exact values can be expected.
                EXPECT_FLOAT_EQ(p.velocity.y, 2.0f);
                EXPECT_FLOAT_EQ(p.life, 4.0f);
                EXPECT_FLOAT_EQ(p.opacity, 0.4f);
            }
        }
    }
}

TEST(EffectsUpdate, RuinSmokesFromThreePlacesSetByItsHash) {
    // Bytes of i x 40503 - hash x 1640531535 (wrapping), worked out by hand.
    struct Case {
        uint32_t hash;
        int32_t  bytes[3][2];  // (x byte, z byte) per column
    };
    // The lowest byte places a column along x and the next one along z. For hash 0, column 1 gives
    // 40503 = 0x9E37, so 0x37 = 55 and 0x9E = 158. For hash 1 the subtraction wraps in 32 bits to
    // 0x9E3779B1, whose low bytes are 0xB1 = 177 and 0x79 = 121.
    const Case      cases[] = {{0u, {{0, 0}, {55, 158}, {110, 60}}}, {1u, {{177, 121}, {232, 23}, {31, 182}}}};
    const glm::vec3 centre{60.0f, 1.0f, 60.0f};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hash);
        Effects effects;
        Wreck   ruin;
        ruin.position = centre;
        ruin.sizeX = 20.0f;
        ruin.sizeZ = 10.0f;
        ruin.hash = c.hash;
        ruin.age = 20.0f;  // smouldering: one puff straight above each column
        ruin.burnTime = 12.0f;
        // The places must depend on the hash and column number alone. If they were drawn at
        // random, the smoke would jump about the ruin from frame to frame.
        for (int32_t call = 0; call < 2; ++call) {  // the same places every time
            effects.particles.clear();
            effects.emitWreckSmoke(ruin, 1.0f);
            ASSERT_EQ(effects.particles.size(), 3u);
            for (int32_t i = 0; i < 3; ++i) {
                // Columns spread over the middle 70 % of the footprint: 0.7 x 20 = 14 m along x
                // and 0.7 x 10 = 7 m along z. A byte of 0 is the low edge, so column 0 of hash 0
                // stands at x = 53, z = 56.5.
                const glm::vec3 expect{centre.x + (static_cast<float>(c.bytes[i][0]) / 255.0f - 0.5f) * 14.0f,
                                       centre.y + 1.2f,
                                       centre.z + (static_cast<float>(c.bytes[i][1]) / 255.0f - 0.5f) * 7.0f};
                EXPECT_NEAR(effects.particles[i].position.x, expect.x, 1e-4f) << "column " << i;
                EXPECT_NEAR(effects.particles[i].position.y, expect.y, 1e-4f) << "column " << i;
                EXPECT_NEAR(effects.particles[i].position.z, expect.z, 1e-4f) << "column " << i;
            }
        }
    }
}

//-----------------------------------------------------------------------------
// Frame times
//-----------------------------------------------------------------------------

// A busy scene: one of everything, all within smoke reach of the camera.
Effects updateTestBusyScene() {
    // The scene has to come out the same on every call, because one test compares an updated scene
    // with a second, untouched one. Random values must not enter here.
    Effects effects;
    effects.cameraPosition = {60.0f, 20.0f, 60.0f};
    Particle puff = updateTestParticle(kParticleSprite, {60.0f, 30.0f, 60.0f}, {1.0f, 2.0f, 0.0f});
    puff.windFactor = 1.0f;
    puff.life = 5.0f;
    effects.particles.push_back(puff);
    Particle slider = updateTestParticle(kParticleSpark, {60.0f, 30.0f, 60.0f}, {40.0f, 0.0f, 0.0f});
    slider.gravityScale = 1.0f;
    slider.life = 5.0f;
    effects.particles.push_back(slider);
    Particle chunk = updateTestParticle(kParticleChunk, {60.0f, 30.0f, 60.0f}, {3.0f, 5.0f, 1.0f});
    chunk.drag = 1.0f;
    chunk.gravityScale = 1.0f;
    chunk.trailRate = 10.0f;
    chunk.life = 3.0f;
    effects.particles.push_back(chunk);
    effects.addLight({60.0f, 5.0f, 60.0f}, glm::vec3(1.0f), 8.0f, 2.0f, true);
    effects.addDecal({60.0f, 1.0f, 60.0f}, 4.0f, 0.7f, 50.0f);
    effects.addTrackMark({50.0f, 50.0f}, {52.0f, 50.0f}, 1.5f, 0.5f, true);
    effects.addShockwave({60.0f, 1.0f, 60.0f}, 20.0f, 1.0f);
    effects.delayedBursts.push_back({.position = {60.0f, 8.0f, 60.0f}, .delay = 0.3f, .size = 1.2f});
    Wreck wreck;
    wreck.position = {60.0f, 1.0f, 60.0f};
    wreck.burnTime = 9.0f;
    wreck.rotorSpin = 28.0f;
    effects.wrecks.push_back(wreck);
    // Body and ruin start as copies of the wreck, so they share its burn time and rotor spin and
    // differ only in the field that sets their kind.
    Wreck body = wreck;
    body.isBody = 1;
    effects.wrecks.push_back(body);
    Wreck ruin = wreck;
    ruin.sizeX = ruin.sizeZ = 12.0f;
    effects.wrecks.push_back(ruin);
    FallingWreck f = updateTestAircraft({60.0f, 40.0f, 60.0f}, {30.0f, -5.0f, 10.0f});
    f.rotorSpin = 28.0f;
    f.rollRate = 2.0f;
    effects.fallingWrecks.push_back(f);
    effects.soldStructures.push_back({.position = {60.0f, 1.0f, 60.0f}});
    return effects;
}

// False if any component is NaN or infinite, which an ordinary range check could miss, as
// comparisons with NaN are false.
bool updateTestFinite(glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

TEST(EffectsUpdate, FrameTimesWithoutTimeChangeNothing) {
    // Each of these must act as a frame of zero length. NaN needs its own row because it fails
    // both dt < 0 and dt > 0, so a simple sign check can let it through.
    const float   dts[] = {std::numeric_limits<float>::quiet_NaN(), -0.5f, -std::numeric_limits<float>::infinity(),
                           0.0f};
    const Terrain terrain = updateTestWorld(false);
    for (const float dt : dts) {
        SCOPED_TRACE(dt);
        Effects effects = updateTestBusyScene();
        effects.updateDelayedBursts(dt, terrain);
        // Built again instead of copied beforehand; the scene is deterministic, so it holds the
        // values from before the update.
        const Effects before = updateTestBusyScene();
        // An equal count also shows that nothing was emitted: no trail puff, no aircraft smoke and
        // no wreck smoke, though the camera is close enough for it.
        ASSERT_EQ(effects.particles.size(), before.particles.size());
        for (size_t i = 0; i < before.particles.size(); ++i) {
            EXPECT_EQ(effects.particles[i].position, before.particles[i].position);
            EXPECT_EQ(effects.particles[i].velocity, before.particles[i].velocity);
            EXPECT_EQ(effects.particles[i].age, 0.0f);
        }
        ASSERT_EQ(effects.delayedBursts.size(), 1u);
        // Subtracting -0.5 unchecked would raise this to 0.8, and NaN would leave a delay that
        // never compares as due.
        EXPECT_FLOAT_EQ(effects.delayedBursts[0].delay, 0.3f);
        ASSERT_EQ(effects.fallingWrecks.size(), 1u);
        EXPECT_EQ(effects.fallingWrecks[0].position, before.fallingWrecks[0].position);
        EXPECT_FLOAT_EQ(effects.fallingWrecks[0].rotorSpin, 28.0f);
        ASSERT_EQ(effects.wrecks.size(), 3u);
        for (const Wreck& w : effects.wrecks) {
            EXPECT_EQ(w.age, 0.0f);
            EXPECT_EQ(w.rotorSpin, 28.0f);
        }
        EXPECT_EQ(effects.lights.size(), 1u);
        EXPECT_EQ(effects.decals.size(), 1u);
        EXPECT_EQ(effects.shockwaves.size(), 1u);
        EXPECT_EQ(effects.soldStructures.size(), 1u);
        EXPECT_EQ(effects.trackMarks[0].age, 0.0f);
    }
}

TEST(EffectsUpdate, HugeFrameTimesAgeEverythingOut) {
    // The last two rows matter most for arithmetic: products with the largest float overflow to
    // infinity, and infinity minus infinity or times zero gives NaN, which would then spread
    // through positions.
    const float   dts[] = {1000.0f, 1e30f, std::numeric_limits<float>::max(), std::numeric_limits<float>::infinity()};
    const Terrain terrain = updateTestWorld(false);
    for (const float dt : dts) {
        SCOPED_TRACE(dt);
        Effects effects = updateTestBusyScene();
        effects.updateDelayedBursts(dt, terrain);
        EXPECT_TRUE(effects.delayedBursts.empty());
        EXPECT_TRUE(effects.shockwaves.empty());
        EXPECT_TRUE(effects.fallingWrecks.empty());
        EXPECT_TRUE(effects.soldStructures.empty());
        EXPECT_TRUE(effects.wrecks.empty());
        // What is left was made this frame by the aircraft's landing, and is whole.
        for (const Particle& p : effects.particles) {
            EXPECT_EQ(p.age, 0.0f);
            EXPECT_TRUE(updateTestFinite(p.position));
            EXPECT_TRUE(updateTestFinite(p.velocity));
        }
        for (const TimedLight& light : effects.lights) {
            // Lights, like particles and decals, must have age zero here: whatever existed before
            // the frame has expired, and what the frame made has not been aged yet.
            EXPECT_EQ(light.age, 0.0f);
            EXPECT_TRUE(updateTestFinite(light.position));
        }
        for (const Decal& decal : effects.decals) {
            EXPECT_EQ(decal.age, 0.0f);
            EXPECT_TRUE(std::isfinite(decal.x) && std::isfinite(decal.z));
        }
        ASSERT_EQ(effects.trackMarks.size(), 1u);
        // Track marks are never removed, so an infinite age would stay in the list for good. The
        // age has to remain finite yet reach the mark's life.
        EXPECT_TRUE(std::isfinite(effects.trackMarks[0].age));
        EXPECT_GE(effects.trackMarks[0].age, effects.trackMarks[0].life);

        // The next ordinary frame goes on from a sound state.
        effects.updateDelayedBursts(1.0f / 60.0f, terrain);
        for (const Particle& p : effects.particles) EXPECT_TRUE(updateTestFinite(p.position));
    }
}

}  // namespace
}  // namespace bkn
