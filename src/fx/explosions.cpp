// The explosion shared by every caller and the continuous emitters: treatment
// glows, struck animals, signal flares, projectile trails and waterfall mist.
// Random values are drawn in the order the recipes list them, so a fresh
// Effects repeats itself exactly.
//
// Index
//   [SECTION] Helpers
//   [SECTION] Explosion
//   [SECTION] Continuous emitters

#include "fx/effects.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "base/numbers.h"
#include "terrain/terrain.h"

namespace bkn {

//-----------------------------------------------------------------------------
// [SECTION] Helpers
//-----------------------------------------------------------------------------

namespace {

// min(limit, whole part of value); NaN counts as 0, a negative value as none.
int32_t explosionCount(int32_t limit, float value) { return std::min(limit, truncateToInt(value)); }

// A frame time the rate-based emitters can turn into chances: NaN, negative
// and infinite times emit nothing.
bool explosionUsableDt(float dt) { return dt >= 0.0f && std::isfinite(dt); }

// Shared by the column, the drops and the spray ring of a water burst, so the three stay one
// colour.
constexpr glm::vec3 kExplosionWaterColour{0.86f, 0.89f, 0.9f};

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Explosion
//-----------------------------------------------------------------------------

void Effects::explode(glm::vec3& p, float size, SurfaceClass surface, bool big, const Terrain& terrain) {
    // p is the caller's own vector: over water its height is replaced by the water level. This
    // comes before the size check, so a rejected size still moves the point.
    const bool onWater = surface == SurfaceClass::Water;
    if (onWater) p.y = terrain.waterLevelAt(p.x, p.z);
    // Callers size from 0.6 up; nothing (or NaN) would give empty lives and an endless glow decay.
    if (!(size > 0.0f)) return;
    // Lives that scale use s, sprite sizes use size. Launch speeds use s for sparks, dirt, clods
    // and water, but size for fireballs and rings. At size 4 a fireball lives 2 times as long as
    // at size 1, yet starts 4 times as fast and grows 4 times as wide.
    const float s = std::sqrt(size);

    // An upward spray direction (minUp) over land, any direction in the air.
    const auto burstDirection = [&](float minUp) {
        return surface == SurfaceClass::Air ? randomUnitVector() : randomUpwardDir(minUp);
    };
    // normalised ([-h, h], 1, [-h, h]): a cone about straight up.
    const auto cone = [&](float h) {
        // x and z are drawn in statements of their own because C++ leaves the order of call
        // arguments open, which would make the random sequence depend on the compiler. The fixed 1
        // keeps the vector at least 1 long, so normalize has no zero length to divide by.
        const float x = randomRange(-h, h);
        const float z = randomRange(-h, h);
        return glm::normalize(glm::vec3(x, 1.0f, z));
    };

    // No random values go into the flash or the light, so both leave the sequence where it was.
    Particle& flash = spawn(kParticleSprite, p + glm::vec3(0.0f, 0.4f * size, 0.0f), glm::vec3(0.0f), 0.09f);
    flash.variant = kFlashVariant;
    flash.grow(3.0f * size, 4.5f * size, 20.0f);
    flash.glow(onWater ? 1.1f : 1.7f, 0.0f);
    flash.opacity = 0.0f;
    flash.fadeIn = 0.0f;
    flash.windFactor = 0.0f;

    // The fourth argument is how long the light lasts: 0.35 at size 1, 0.56 when big. Over water
    // the colour is halved to go with the weaker flash.
    addLight(p + glm::vec3(0.0f, 1.5f * size, 0.0f), glm::vec3(5.0f, 2.8f, 1.1f) * (onWater ? 0.5f : 1.0f),
             8.0f * size + 7.0f, 0.35f * s * (big ? 1.6f : 1.0f), false);

    // Air bursts get the fireballs, sparks and smoke as well as land ones. Over water the block is
    // skipped along with its draws, so the same seed runs on differently there.
    if (!onWater) {
        // Size 1 gives 7 fireballs, or 13 when big. The limit of 28 is reached at size 8, or at
        // size 6 when big.
        const int32_t fireballs = explosionCount(28, 3.0f * size + 4.0f + (big ? 6.0f : 0.0f));
        for (int32_t i = 0; i < fireballs; ++i) {
            const glm::vec3 e = burstDirection(0.15f);
            // One direction e serves both the offset and the velocity, so each fireball flies
            // straight away from the centre.
            const glm::vec3 at = p + 0.3f * size * e;
            const glm::vec3 velocity = size * randomRange(4.0f, 9.0f) * e;
            const float     life = randomRange(1.4f, 2.3f) * s * (big ? 1.3f : 1.0f);
            Particle&       q = spawn(kParticleSprite, at, velocity, life);
            q.grow(1.1f * size, randomRange(2.8f, 4.0f) * size, 3.0f);
            const float heat = randomRange(1.15f, 1.5f);
            // Decay is divided by s while life is multiplied by it, so decay times life is the
            // same at each size. A big burst has 1.3 in its life but 1.5 in its decay, so it keeps
            // its glow for a slightly larger share of its life.
            q.glow(heat, randomRange(2.4f, 3.4f) / (big ? s * 1.5f : s));
            q.drag = 5.5f;
            q.lift = 1.8f * s;
            q.opacity = 0.85f;
            q.colour = {0.1f, 0.095f, 0.085f};
            q.fadeIn = 0.02f;
        }

        // Size 1 gives 12 sparks, and the limit of 40 is met a little below size 5.7. Whether the
        // burst is big makes no difference here.
        const int32_t sparks = explosionCount(40, 6.0f * size + 6.0f);
        for (int32_t i = 0; i < sparks; ++i) {
            const glm::vec3 e = burstDirection(0.1f);
            const glm::vec3 at = p + 0.2f * size * e;
            const glm::vec3 velocity = randomRange(14.0f, 34.0f) * s * e;
            Particle&       q = spawn(kParticleSpark, at, velocity, randomRange(0.35f, 1.0f));
            q.size = randomRange(0.12f, 0.2f) * s;
            q.glow(randomRange(1.2f, 1.5f), 1.6f);
            q.gravityScale = 1.0f;
            q.drag = 0.9f;
            q.windFactor = 0.0f;
        }

        // Size 1 gives 4 puffs, or 7 when big. The limit of 10 is met at size 4, or at size 2.5
        // when big.
        const int32_t smoke = explosionCount(10, 2.0f * size + 2.0f + (big ? 3.0f : 0.0f));
        for (int32_t i = 0; i < smoke; ++i) {
            const glm::vec3 at = p + glm::vec3(0.0f, size, 0.0f) + 0.6f * size * randomUnitVector();
            // A second direction, separate from the one that placed the puff, so the smoke drifts
            // in a jumble instead of streaming out from the centre.
            const glm::vec3 spread = randomUnitVector();
            // The spread can take away at most 1 and the rise adds at least 2, so each puff starts
            // upwards at 1 or more.
            const glm::vec3 velocity = spread + glm::vec3(0.0f, randomRange(2.0f, 3.5f), 0.0f);
            Particle&       q = spawn(kParticleSprite, at, velocity, randomRange(8.0f, 12.0f) * s);
            q.grow(1.5f * size, randomRange(5.5f, 7.5f) * size, 0.3f);
            q.drag = 0.7f;
            q.lift = 0.7f;
            q.fadeIn = 0.5f;
            // Things burn darker and longer than shells.
            q.opacity = big ? 0.55f : 0.4f;
            q.colour = big ? glm::vec3(0.15f, 0.1425f, 0.1275f) : glm::vec3(0.33f, 0.32f, 0.3f);
        }
    }

    // Adds what belongs to the surface on top of the flash and light, and on top of the fireballs,
    // sparks and smoke when not over water.
    switch (surface) {
    case SurfaceClass::Land: {
        const int32_t dirt = explosionCount(30, 5.0f * size + 5.0f);
        for (int32_t i = 0; i < dirt; ++i) {
            const glm::vec3 d = cone(0.5f);
            const glm::vec3 at = p + 0.3f * size * d;
            const glm::vec3 velocity = randomRange(7.0f, 16.0f) * s * d;
            Particle&       q = spawn(kParticleSprite, at, velocity, randomRange(1.6f, 2.8f) * s);
            q.grow(0.6f * size, randomRange(1.8f, 2.6f) * size, 1.4f);
            q.gravityScale = 0.5f;
            q.drag = 1.3f;
            q.opacity = 0.9f;
            // One factor for all three channels varies the brightness from puff to puff and keeps
            // the hue.
            q.colour = randomRange(0.8f, 1.15f) * glm::vec3(0.29f, 0.24f, 0.18f);
            q.fadeIn = 0.03f;
            q.windFactor = 0.4f;
        }

        // Things blow apart; only shells throw clods.
        const int32_t clods = big ? 0 : explosionCount(16, 3.0f * size + 3.0f);
        // A big burst makes no draws here, so the ring below takes its start angle from an earlier
        // place in the sequence.
        for (int32_t i = 0; i < clods; ++i) {
            const float     speed = randomRange(8.0f, 20.0f);
            const glm::vec3 d = cone(0.7f);
            Particle&       q = spawn(kParticleSpark, p, speed * s * d, randomRange(1.0f, 1.8f));
            // Size and target come from one draw, so a clod has no other size to change towards.
            q.size = q.targetSize = randomRange(0.08f, 0.16f) * s;
            q.colour = {0.2175f, 0.18f, 0.135f};
            q.opacity = 0.9f;
            q.gravityScale = 1.0f;
            q.drag = 0.5f;
            q.windFactor = 0.0f;
        }

        // Size is positive here, so the count is at least 8 and the division by it below holds.
        // Size 1 gives 12 puffs, 30 degrees apart.
        const int32_t ring = explosionCount(28, 4.0f * size + 8.0f);
        // One random turn for the whole ring keeps the spacing even while the spokes of
        // neighbouring explosions do not line up.
        const float   a0 = randomRange(0.0f, kTwoPi);
        for (int32_t i = 0; i < ring; ++i) {
            const float     a = static_cast<float>(i) / static_cast<float>(ring) * kTwoPi + a0;
            const glm::vec3 out(std::cos(a), 0.0f, std::sin(a));
            const glm::vec3 at = p + glm::vec3(0.5f * size * out.x, 0.4f * size, 0.5f * size * out.z);
            const glm::vec3 velocity = size * randomRange(5.0f, 9.0f) * out;
            Particle&       q = spawn(kParticleSprite, at, velocity, randomRange(2.5f, 4.5f) * s);
            q.grow(0.9f * size, randomRange(3.0f, 4.0f) * size, 0.8f);
            q.drag = 2.6f;
            q.lift = 0.15f;
            q.opacity = 0.42f;
            q.colour = randomRange(0.9f, 1.1f) * glm::vec3(0.55f, 0.5f, 0.41f);
        }

        addDecal(p, randomRange(2.4f, 3.0f) * size, 0.7f, 50.0f);
        break;
    }
    case SurfaceClass::Air: {
        const int32_t fragments = explosionCount(16, 3.0f * size + 3.0f);
        for (int32_t i = 0; i < fragments; ++i) {
            const glm::vec3 e = randomUnitVector();
            // The 4 upwards is added after the random speed, so the sphere of fragments is
            // shifted, not stretched: one thrown straight down at 14 leaves at 10. Size changes
            // the number and thickness of fragments but not their speed.
            const glm::vec3 velocity = e * randomRange(6.0f, 14.0f) + glm::vec3(0.0f, 4.0f, 0.0f);
            Particle&       q = spawn(kParticleSpark, p, velocity, randomRange(0.6f, 1.2f));
            q.size = q.targetSize = randomRange(0.1f, 0.16f) * s;
            q.glow(randomRange(1.2f, 1.4f), 1.4f);
            q.gravityScale = 1.0f;
            q.drag = 0.8f;
            q.windFactor = 0.0f;
        }
        break;
    }
    case SurfaceClass::Water: {
        // One count for both loops below: at size 1, 14 column sprites and 14 drops. The limit of
        // 30 is met a little below size 3.7.
        const int32_t n = explosionCount(30, 6.0f * size + 8.0f);
        for (int32_t i = 0; i < n; ++i) {
            // At 0.22 the column leans at most about 17 degrees from upright. The drops below use
            // 0.5, up to about 35 degrees, and so fall around it.
            const glm::vec3 d = cone(0.22f);
            const glm::vec3 at = p + 0.2f * size * d;
            const glm::vec3 velocity = randomRange(8.0f, 18.0f) * s * d;
            Particle&       q = spawn(kParticleSprite, at, velocity, randomRange(1.4f, 2.4f) * s);
            q.grow(0.5f * size, randomRange(1.5f, 2.2f) * size, 1.5f);
            q.gravityScale = 0.8f;
            q.drag = 1.0f;
            q.opacity = 0.75f;
            q.colour = kExplosionWaterColour;
            q.fadeIn = 0.02f;
            q.windFactor = 0.3f;
        }

        for (int32_t i = 0; i < n; ++i) {
            const float     speed = randomRange(8.0f, 20.0f);
            const glm::vec3 d = cone(0.5f);
            Particle&       q = spawn(kParticleSpark, p, speed * s * d, randomRange(0.8f, 1.5f));
            q.size = 0.14f * s;
            q.colour = kExplosionWaterColour;
            q.opacity = 0.8f;
            q.gravityScale = 1.0f;
            q.drag = 0.5f;
            q.windFactor = 0.0f;
        }

        // A fixed count and no random start angle: unlike the ring on land, this one has its
        // spokes at the same 30-degree steps in each burst.
        constexpr int32_t kSprayRing = 12;
        for (int32_t i = 0; i < kSprayRing; ++i) {
            const float     a = static_cast<float>(i) / static_cast<float>(kSprayRing) * kTwoPi;
            const glm::vec3 out(std::cos(a), 0.0f, std::sin(a));
            const glm::vec3 at = p + glm::vec3(0.5f * size * out.x, 0.3f * size, 0.5f * size * out.z);
            const glm::vec3 velocity = size * randomRange(4.0f, 7.0f) * out;
            Particle&       q = spawn(kParticleSprite, at, velocity, randomRange(2.0f, 3.5f));
            q.grow(0.8f * size, 3.0f * size, 0.9f);
            q.drag = 2.4f;
            q.opacity = 0.35f;
            q.colour = kExplosionWaterColour;
        }
        break;
    }
    }
}

//-----------------------------------------------------------------------------
// [SECTION] Continuous emitters
//-----------------------------------------------------------------------------

void Effects::emitTreatmentGlow(glm::vec3 q, float r, bool infantry, float dt) {
    // Leaves before any draw, so an unusable frame time does not advance the random sequence.
    if (!explosionUsableDt(dt)) return;
    // Turns a rate per second into a chance per call: at 60 frames a second 3 becomes 0.05, and
    // the infantry's 1.5 becomes 0.025. A call yields one burst at most, however long the frame.
    if (!chance((infantry ? 1.5f : 3.0f) * dt)) return;
    // The points fill a flat box: with r = 5 they lie up to 3 away on each horizontal axis but up
    // to 0.9 above or below.
    const float     reach = 0.6f * r;
    const float     x = randomRange(-1.0f, 1.0f) * reach;
    const float     y = randomRange(-0.3f, 0.3f) * reach;
    const float     z = randomRange(-1.0f, 1.0f) * reach;
    const glm::vec3 p = q + glm::vec3(x, y, z);

    // Infantry get one soft green sprite that rises and shrinks. Everything else gets the sparks
    // and flash below.
    if (infantry) {
        Particle& glow = spawn(kParticleSprite, p, glm::vec3(0.0f, 0.9f, 0.0f), 1.2f);
        glow.variant = kFlashVariant;
        glow.colour = {0.55f, 1.0f, 0.55f};
        glow.opacity = 0.7f;
        glow.size = 0.32f;
        glow.targetSize = 0.18f;
        glow.drag = 0.5f;
        glow.fadeIn = 0.2f;
        glow.windFactor = 0.0f;
        return;
    }

    // The three sparks and the flash share the point p, so they read as one burst.
    for (int32_t i = 0; i < 3; ++i) {
        const glm::vec3 e = randomUnitVector();
        const glm::vec3 velocity = e * randomRange(2.0f, 5.0f);
        Particle&       spark = spawn(kParticleSpark, p, velocity, randomRange(0.15f, 0.35f));
        spark.size = 0.05f;
        spark.glow(1.6f, 3.0f);
        spark.gravityScale = 1.0f;
        spark.windFactor = 0.0f;
    }
    Particle& flash = spawn(kParticleSprite, p, glm::vec3(0.0f), 0.08f);
    flash.variant = kFlashVariant;
    flash.size = 0.35f;
    flash.glow(2.0f, 0.0f);
    flash.opacity = 0.0f;
}

// Takes no frame time: each call lays one mark and throws six sprites, so call it once per hit and
// not on each frame.
void Effects::emitAnimalHit(glm::vec3 p) {
    addDecal(p, randomRange(1.4f, 1.9f), 0.75f, 150.0f);
    for (int32_t i = 0; i < 6; ++i) {
        const glm::vec3 e = randomUpwardDir(0.3f);
        const glm::vec3 velocity = e * randomRange(1.0f, 2.5f);
        Particle& q = spawn(kParticleSprite, p + glm::vec3(0.0f, 0.2f, 0.0f), velocity, randomRange(0.4f, 0.8f));
        q.grow(0.25f, 0.5f, 1.5f);
        q.gravityScale = 1.0f;
        q.opacity = 0.7f;
        q.colour = {0.22f, 0.07f, 0.05f};
        q.fadeIn = 0.0f;
        q.windFactor = 0.0f;
    }
}

// Renews the light on each call with a usable frame time, then rolls separately for flame, spark
// and smoke, so one call may spawn all three or none. The rolls happen in a fixed order, and a
// success draws further values before the next roll.
void Effects::emitFire(glm::vec3 p, float dt) {
    if (!explosionUsableDt(dt)) return;
    // Lasts just past the next frame: renewed while the flare burns, dark as soon as it is gone.
    addLight(p + glm::vec3(0.0f, 0.6f, 0.0f), {2.5f, 0.55f, 0.3f}, 18.0f, 1.5f * dt, true);

    // At 60 frames a second the chance is 0.5. Once a frame reaches 1/30 second it is 1 and cannot
    // rise, so slower frames give fewer than 30 flames a second.
    if (chance(30.0f * dt)) {
        const float x = randomRange(-0.1f, 0.1f);
        const float z = randomRange(-0.1f, 0.1f);
        Particle&   flame = spawn(kParticleSprite, p + glm::vec3(x, 0.25f, z), glm::vec3(0.0f, 0.6f, 0.0f), 0.25f);
        flame.variant = kFlashVariant;
        flame.colour = {1.0f, 0.22f, 0.12f};
        flame.size = 0.7f;
        flame.targetSize = 0.3f;
        flame.glow(2.2f, 4.0f);
        flame.opacity = 0.9f;
        flame.windFactor = 0.0f;
    }

    if (chance(6.0f * dt)) {
        const glm::vec3 e = randomUpwardDir(0.4f);
        const glm::vec3 velocity = e * randomRange(2.0f, 4.0f);
        Particle& spark = spawn(kParticleSpark, p + glm::vec3(0.0f, 0.3f, 0.0f), velocity, randomRange(0.2f, 0.4f));
        spark.size = 0.05f;
        spark.glow(1.8f, 3.0f);
        spark.gravityScale = 1.0f;
        spark.windFactor = 0.0f;
    }

    if (chance(5.0f * dt)) {
        const glm::vec3 at = p + glm::vec3(0.0f, 0.8f, 0.0f) + 0.3f * randomUnitVector();
        // The three parts are drawn one by one, since draws inside the vec3 call would have no
        // fixed order.
        const float     vx = randomRange(-0.3f, 0.3f);
        const float     vy = randomRange(3.0f, 4.0f);
        const float     vz = randomRange(-0.3f, 0.3f);
        Particle&       smoke = spawn(kParticleSprite, at, glm::vec3(vx, vy, vz), randomRange(9.0f, 12.0f));
        smoke.grow(1.0f, randomRange(6.0f, 8.0f), 0.35f);
        smoke.drag = 0.45f;
        smoke.lift = 0.5f;
        smoke.opacity = 0.7f;
        smoke.colour = {0.82f, 0.28f, 0.24f};
        smoke.fadeIn = 0.2f;
    }
}

void Effects::emitProjectileTrail(glm::vec3 p, ProjectileKind kind, float dt) {
    if (!explosionUsableDt(dt)) return;
    switch (kind) {
    case ProjectileKind::Rocket: {
        // Spawned on each call without a roll, because the flame must keep up with the rocket. Its
        // life of 0.04 bridges frames shorter than that; longer ones leave gaps.
        Particle& flame = spawn(kParticleSprite, p, glm::vec3(0.0f), 0.04f);
        flame.variant = kFlashVariant;
        flame.size = 0.7f;
        flame.glow(1.4f, 0.0f);
        flame.opacity = 0.0f;
        flame.fadeIn = 0.0f;
        // At 60 frames a second the chance is 0.75. Below 45 frames a second it is capped at one
        // puff per frame, so the puffs lie further apart.
        if (chance(45.0f * dt)) {
            const glm::vec3 velocity = 0.3f * randomUnitVector();
            Particle&       smoke = spawn(kParticleSprite, p, velocity, randomRange(1.4f, 2.0f));
            smoke.grow(0.35f, 1.8f, 1.2f);
            smoke.glow(0.9f, 10.0f);
            smoke.drag = 1.5f;
            smoke.lift = 0.2f;
            smoke.opacity = 0.5f;
            smoke.colour = {0.82f, 0.8f, 0.78f};
            smoke.fadeIn = 0.02f;
        }
        break;
    }
    case ProjectileKind::Artillery:
        if (chance(20.0f * dt)) {
            Particle& smoke = spawn(kParticleSprite, p, 0.2f * randomUnitVector(), 1.2f);
            smoke.size = 0.4f;
            smoke.targetSize = 1.0f;
            smoke.opacity = 0.3f;
            smoke.colour = {0.5f, 0.48f, 0.45f};
        }
        break;
    default:  // shells and bullets leave no trail
        break;
    }
}

// Scatters mist across the width w and up to 2 along dir. dir is used as given, so its length
// scales both the spread and the speed; the distances hold as written for a length of 1.
void Effects::emitWaterfallMist(glm::vec3 f, glm::vec2 dir, float w, float drop, float dt) {
    if (!explosionUsableDt(dt)) return;
    const float product = 0.35f * w * drop;
    // clamp would pass NaN through. Leaving here also spares the draw that rounds the count.
    if (std::isnan(product)) return;
    // Width 10 and drop 6 give 21 sprites a second, while 20 by 10 gives 70 and is held at 40. The
    // count adds a random fraction before cutting to a whole number, so at 60 frames a second the
    // 0.35 due per frame becomes one sprite in about 35 of 100 frames.
    const float rate = std::clamp(product, 2.0f, 40.0f);
    // No more than the store could ever hold, whatever the frame time.
    const int32_t   n = explosionCount(static_cast<int32_t>(kMaxParticles), dt * rate + random01());
    // dir turned by a quarter, pointing along the width of the fall.
    const glm::vec2 across(-dir.y, dir.x);
    for (int32_t i = 0; i < n; ++i) {
        const float     side = randomRange(-0.5f, 0.5f) * w;
        const float     along = randomRange(0.0f, 2.0f);
        const glm::vec2 ground = glm::vec2(f.x, f.z) + across * side + dir * along;
        const float     height = f.y + randomRange(0.2f, 1.0f);
        // vx and vz have their own draws, so the mist fans out around dir without reversing on
        // either axis.
        const float     vx = randomRange(0.5f, 2.0f) * dir.x;
        // The drop counts up to 8: from there on the mist rises at 1.44 to 4.32, while a drop of 4
        // gives half of that.
        const float     vy = randomRange(0.6f, 1.8f) * std::min(drop, 8.0f) * 0.3f;
        const float     vz = randomRange(0.5f, 2.0f) * dir.y;
        Particle& q = spawn(kParticleSprite, {ground.x, height, ground.y}, {vx, vy, vz}, randomRange(2.0f, 4.0f));
        q.colour = {0.88f, 0.92f, 0.94f};
        q.opacity = 0.28f;
        // Drawn ahead of the call because grow's second argument is also a draw, and the order
        // between two arguments is not fixed.
        const float from = randomRange(1.0f, 2.0f);
        q.grow(from, randomRange(4.0f, 7.0f), 0.5f);
        q.drag = 0.6f;
        q.windFactor = 0.8f;
        q.fadeIn = 0.3f;
    }
}

}  // namespace bkn
