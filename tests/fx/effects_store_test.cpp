// The effects store: its caps and eviction, the track-mark ring, merging
// shockwaves, the shared random generator and the surface test.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "fx/effects.h"
#include "terrain/terrain.h"

namespace bkn {
namespace {

// With the array full, spawn still returns a usable reference, so callers can write to the result
// without testing for room.
TEST(EffectsStore, FullParticleArrayHandsOutTheScratchParticle) {
    Effects effects;
    for (size_t i = 0; i < kMaxParticles; ++i) effects.spawn(kParticleSprite, glm::vec3(0.0f), glm::vec3(0.0f), 1.0f);
    ASSERT_EQ(effects.particles.size(), kMaxParticles);

    Particle& extra = effects.spawn(kParticleSpark, {1.0f, 2.0f, 3.0f}, glm::vec3(0.0f), 5.0f);
    // 0.99 is a marker: the stored sprites keep the default opacity of 0.6, so finding it in the
    // array would mean this write had landed on a live particle.
    extra.opacity = 0.99f;
    EXPECT_EQ(&extra, &effects.scratchParticle);
    EXPECT_EQ(effects.particles.size(), kMaxParticles);
    for (const Particle& p : effects.particles) EXPECT_NE(p.opacity, 0.99f);
    // The scratch particle is filled like any other: spark colour and opacity, then the caller's writes.
    EXPECT_EQ(extra.kind, kParticleSpark);
    EXPECT_FLOAT_EQ(extra.colour.r, 0.1f);
    EXPECT_EQ(extra.position, glm::vec3(1.0f, 2.0f, 3.0f));
}

TEST(EffectsStore, SpawnGivesTheDefaultsAndRandomLook) {
    Effects         effects;
    // Every check on puff comes before the next spawn, so the test does not need the reference to
    // stay valid while the array grows.
    const Particle& puff = effects.spawn(kParticleSprite, glm::vec3(0.0f), {0.0f, 1.0f, 0.0f}, 2.0f);
    EXPECT_FLOAT_EQ(puff.opacity, 0.6f);
    EXPECT_EQ(puff.colour, glm::vec3(0.5f));
    EXPECT_FLOAT_EQ(puff.heatDecay, 3.0f);
    EXPECT_FLOAT_EQ(puff.fadeIn, 0.05f);
    EXPECT_FLOAT_EQ(puff.life, 2.0f);
    EXPECT_EQ(puff.chunkSize, glm::vec3(0.3f));
    EXPECT_GE(puff.angle, 0.0f);
    // The bound is two pi rounded up, which leaves room for a full turn held as a float.
    EXPECT_LE(puff.angle, 6.2832f);
    EXPECT_GE(puff.spin, -0.6f);
    EXPECT_LE(puff.spin, 0.6f);
    // The variant is a float that holds a whole number, so equality with its own floor is exact;
    // with the bounds below it can be 0, 1, 2 or 3.
    EXPECT_EQ(puff.variant, std::floor(puff.variant));
    EXPECT_GE(puff.variant, 0.0f);
    EXPECT_LE(puff.variant, 3.0f);
    const Particle& spark = effects.spawn(kParticleSpark, glm::vec3(0.0f), glm::vec3(0.0f), 1.0f);
    EXPECT_EQ(spark.colour, glm::vec3(0.1f, 0.095f, 0.085f));
    EXPECT_FLOAT_EQ(spark.opacity, 0.2f);
}

TEST(EffectsStore, DecalsDropTheOldestPastTheCap) {
    Effects effects;
    // The <= adds one decal more than the cap. Each x is its insertion number, so losing number 0
    // must leave number i + 1 in slot i, with the order kept.
    for (size_t i = 0; i <= kMaxDecals; ++i)
        effects.addDecal({static_cast<float>(i), 0.0f, 0.0f}, 1.0f, 0.5f, 10.0f);
    ASSERT_EQ(effects.decals.size(), kMaxDecals);
    for (size_t i = 0; i < kMaxDecals; ++i) EXPECT_EQ(effects.decals[i].x, static_cast<float>(i + 1));
}

TEST(EffectsStore, TrackMarksBecomeARingOfTheOldest) {
    Effects effects;
    // Both ends of the move share the same x, so centreX equals the value passed in and identifies
    // the mark.
    const auto addAt = [&effects](float x, bool tracked) {
        effects.addTrackMark({x, 0.0f}, {x, 2.0f}, 1.0f, 0.5f, tracked);
    };
    for (size_t i = 0; i < kMaxTrackMarks; ++i) addAt(static_cast<float>(i), true);
    ASSERT_EQ(effects.trackMarks.size(), kMaxTrackMarks);
    // Filling by appending leaves the write index at 0, the slot of the oldest mark, so the next
    // mark overwrites that one.
    EXPECT_EQ(effects.trackMarkNext, 0u);

    addAt(-1.0f, false);  // the 1601st replaces the first
    addAt(-2.0f, false);  // the 1602nd the second
    EXPECT_EQ(effects.trackMarks.size(), kMaxTrackMarks);
    EXPECT_EQ(effects.trackMarks[0].centreX, -1.0f);
    EXPECT_EQ(effects.trackMarks[1].centreX, -2.0f);
    EXPECT_EQ(effects.trackMarks[2].centreX, 2.0f);
    EXPECT_EQ(effects.trackMarks[0].tracked, 0);
    // An untracked mark gets a life of 14, half the 28 that a tracked one gets further down.
    EXPECT_FLOAT_EQ(effects.trackMarks[0].life, 14.0f);
    EXPECT_FLOAT_EQ(effects.trackMarks[0].strength, 0.2f);
    EXPECT_EQ(effects.trackMarkNext, 2u);

    // The index stands at 2, so this loop writes slots 2 to the last and brings it back to 0.
    for (size_t i = 2; i < kMaxTrackMarks; ++i) addAt(0.0f, true);
    EXPECT_EQ(effects.trackMarkNext, 0u);  // wrapped from 1599

    // The mark's shape: centred on the move, longer by a third, turned along it.
    Effects one;
    one.addTrackMark({0.0f, 0.0f}, {0.0f, 2.0f}, 1.0f, 0.5f, true);
    ASSERT_EQ(one.trackMarks.size(), 1u);
    EXPECT_FLOAT_EQ(one.trackMarks[0].centreZ, 1.0f);
    // The move is 2 long and the mark 2.7, or 1.35 times as much. The angle is 0 because it is
    // measured from the z axis, along which this move runs.
    EXPECT_FLOAT_EQ(one.trackMarks[0].length, 2.7f);
    EXPECT_FLOAT_EQ(one.trackMarks[0].angle, 0.0f);
    EXPECT_FLOAT_EQ(one.trackMarks[0].life, 28.0f);
    one.addTrackMark({5.0f, 5.0f}, {5.0f, 5.0005f}, 1.0f, 0.5f, true);  // too short
    // Comparisons with NaN are false, so a bare "length below minimum" test would let this move
    // through; it has to be rejected as well.
    one.addTrackMark({NAN, 5.0f}, {5.0f, 5.0f}, 1.0f, 0.5f, true);
    EXPECT_EQ(one.trackMarks.size(), 1u);
}

TEST(EffectsStore, ShockwavesMergeWhileYoungAndNearby) {
    struct Case {
        const char* name;
        float       apart;      // metres
        float       firstAge;   // seconds when the second comes
        size_t      rings;
        float       radius;     // of the first ring afterwards
    };
    const Case cases[] = {
        {"same frame, 3 m apart", 3.0f, 0.0f, 1, 11.2f},
        {"0.3 s apart", 3.0f, 0.3f, 2, 10.0f},
        {"too far apart", 7.0f, 0.0f, 2, 10.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Effects effects;
        effects.addShockwave({0.0f, 0.0f, 0.0f}, 10.0f, 0.5f);
        // The age is set by hand, so no simulation step is needed to make the first ring older.
        effects.shockwaves[0].age = c.firstAge;
        // The height of 9 shows that only horizontal distance counts: in the first case the full
        // distance would be about 9.5, beyond the 7 that already prevents a merge in the last
        // case.
        effects.addShockwave({c.apart, 9.0f, 0.0f}, 10.0f, 0.8f);
        ASSERT_EQ(effects.shockwaves.size(), c.rings);
        EXPECT_NEAR(effects.shockwaves[0].radius, c.radius, 1e-4f);
        if (c.rings == 1) {
            // Strengths 0.5 and 0.8 merge to 0.84, above the stronger one but well below their sum
            // of 1.3.
            EXPECT_NEAR(effects.shockwaves[0].strength, 0.84f, 1e-5f);
            // The merged ring stays where the first one was and does not move to the midpoint.
            EXPECT_EQ(effects.shockwaves[0].position, glm::vec3(0.0f));
        }
    }

    Effects strong;
    strong.addShockwave(glm::vec3(0.0f), 10.0f, 1.0f);
    strong.addShockwave(glm::vec3(0.0f), 10.0f, 1.0f);
    EXPECT_FLOAT_EQ(strong.shockwaves[0].strength, 1.0f);  // held to 1

    Effects none;
    none.addShockwave(glm::vec3(0.0f), 0.0f, 1.0f);
    none.addShockwave(glm::vec3(0.0f), -3.0f, 1.0f);
    none.addShockwave(glm::vec3(0.0f), NAN, 1.0f);
    EXPECT_TRUE(none.shockwaves.empty());
}

TEST(EffectsStore, NinthRingDropsTheOldest) {
    Effects effects;
    // All the rings have age 0, so the spacing of 100 is what keeps them from merging. Nine are
    // added, at x = 0 to 800, and the one at 0 is dropped.
    for (int32_t i = 0; i <= static_cast<int32_t>(kMaxShockwaves); ++i)
        effects.addShockwave({100.0f * static_cast<float>(i), 0.0f, 0.0f}, 5.0f, 1.0f);
    ASSERT_EQ(effects.shockwaves.size(), kMaxShockwaves);
    EXPECT_EQ(effects.shockwaves.front().position.x, 100.0f);
    EXPECT_EQ(effects.shockwaves.back().position.x, 800.0f);
}

TEST(EffectsStore, SurfaceClassOverLakeAndLand) {
    Terrain terrain;
    terrain.build({.widthCells = 16, .depthCells = 16, .flat = true});
    const float ground = terrain.heightAt(8.0f, 8.0f);
    const float lake = ground + 3.0f;
    // A lake over the western half.
    for (int32_t row = 0; row <= terrain.depth; ++row)
        for (int32_t col = 0; col <= 6; ++col) terrain.setVertexWaterLevel(col, row, lake);

    EXPECT_EQ(surfaceClass({4.0f, lake + 2.0f, 8.0f}, terrain), SurfaceClass::Air);
    // Height is taken from the lake surface here: this point is 4 above the ground, yet still
    // counts as water.
    EXPECT_EQ(surfaceClass({4.0f, lake + 1.0f, 8.0f}, terrain), SurfaceClass::Water);
    EXPECT_EQ(surfaceClass({24.0f, ground + 0.5f, 8.0f}, terrain), SurfaceClass::Land);
    EXPECT_EQ(surfaceClass({24.0f, ground + 2.0f, 8.0f}, terrain), SurfaceClass::Air);
}

TEST(EffectsStore, RandomSequenceStartsTheSameAndStaysInRange) {
    Effects            a, b;
    std::vector<float> first, second;
    for (int32_t i = 0; i < 100; ++i) {
        first.push_back(a.random01());
        second.push_back(b.random01());
    }
    // Two new stores start from the same state, so the floats must match exactly and no tolerance
    // is needed.
    EXPECT_EQ(first, second);
    for (const float v : first) {
        EXPECT_GE(v, 0.0f);
        EXPECT_LE(v, 1.0f);
    }

    Effects effects;
    for (int32_t i = 0; i < 200; ++i) {
        const glm::vec3 v = effects.randomUnitVector();
        EXPECT_NEAR(std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z), 1.0f, 1e-5f);
        const glm::vec3 up = effects.randomUpwardDir(0.6f);
        EXPECT_NEAR(std::sqrt(up.x * up.x + up.y * up.y + up.z * up.z), 1.0f, 1e-5f);
        // For a unit vector, y above 0.5 means the direction lies within 60 degrees of straight
        // up.
        EXPECT_GT(up.y, 0.5f);
        const float r = effects.randomRange(2.0f, 3.0f);
        EXPECT_GE(r, 2.0f);
        EXPECT_LE(r, 3.0f);
    }
    // A chance of one or more always fires, of zero never; both draw.
    const uint32_t before = effects.rngState;
    EXPECT_TRUE(effects.chance(1.0f));
    EXPECT_TRUE(effects.chance(40.0f));
    EXPECT_FALSE(effects.chance(0.0f));
    EXPECT_FALSE(effects.chance(NAN));
    // The state is compared once, after all four calls, so it shows that the generator moved on
    // although none of the results depended on chance.
    EXPECT_NE(effects.rngState, before);
}

}  // namespace
}  // namespace bkn
