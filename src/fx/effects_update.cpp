// The per-frame update: delayed bursts, particles, lights, decals, rings,
// falling aircraft, sold structures and burning wrecks aged and moved, the
// expired removed in order.
//
// Every array is walked once and compacted in place as it is walked: an
// element is worked on as a copy and written back to the next kept slot, so
// spawning (which may grow the particle array) never leaves a dangling
// reference behind.
//
// Index
//   [SECTION] Frame time and helpers
//   [SECTION] Particles
//   [SECTION] The frame's update
//   [SECTION] Falling aircraft
//   [SECTION] Wreck smoke

#include "fx/effects.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include <glm/geometric.hpp>

#include "base/numbers.h"
#include "terrain/terrain.h"

namespace bkn {

//-----------------------------------------------------------------------------
// [SECTION] Frame time and helpers
//-----------------------------------------------------------------------------

namespace {

// An hour: longer than anything lives (the longest, a crater, 150 s), short
// enough that a step of it keeps every position finite.
constexpr float kUpdateMaxFrameTime = 3600.0f;

constexpr float kUpdateWindX = 1.4f;  // the wind blows toward +x and +z
constexpr float kUpdateWindZ = 0.8f;
constexpr float kUpdateWindRise = 0.6f;  // full push 1 / 0.6 s after birth

constexpr float kUpdateChunkTrailAge = 2.0f;  // seconds a chunk trails smoke

constexpr float kUpdateBodySinkAge = 6.0f;
constexpr float kUpdateBodySinkRate = 0.4f;  // m/s
constexpr float kUpdateBodyLife = 8.0f;
constexpr float kUpdateWreckSinkAge = 27.0f;
constexpr float kUpdateWreckSinkRate = 0.6f;
constexpr float kUpdateWreckLife = 30.0f;
constexpr float kUpdateSmokeReach = 260.0f;  // metres from the camera
constexpr float kUpdateSoldLife = 2.0f;
constexpr float kUpdateFallLife = 30.0f;  // an aircraft that never lands vanishes
constexpr float kUpdateRotorWrap = 200.0f * kPi;
constexpr float kUpdateRotorFallSpin = 16.8f;  // rad/s a falling rotor eases toward

// NaN and negative frame times stand still; a huge one ages everything out.
float updateFrameTime(float dt) {
    if (!(dt > 0.0f)) return 0.0f;
    return std::min(dt, kUpdateMaxFrameTime);
}

// Where a particle or an aircraft comes to rest: the ground or the water above it.
float updateFloorAt(const Terrain& terrain, float x, float z) {
    return std::max(terrain.heightAt(x, z), terrain.waterLevelAt(x, z));
}

float updateRingLife(float radius) { return std::clamp(0.02f * radius + 0.5f, 0.6f, 2.2f); }

// Ages every element by dt and removes, in place and in order, those whose age reaches lifeOf(element).
template <typename T, typename Life>
void updateAgeAndCompact(std::vector<T>& items, float dt, Life lifeOf) {
    size_t kept = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        T item = items[i];
        item.age += dt;
        if (item.age >= lifeOf(item)) continue;
        items[kept++] = item;
    }
    items.resize(kept);
}

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Particles
//-----------------------------------------------------------------------------

namespace {

// The particles that exist when the step begins move; puffs trailed by chunks
// are appended behind them and first move next frame.
void updateParticleStep(Effects& effects, float dt, const Terrain& terrain) {
    std::vector<Particle>& particles = effects.particles;
    const size_t           count = particles.size();
    size_t                 kept = 0;
    for (size_t i = 0; i < count; ++i) {
        Particle p = particles[i];
        p.age += dt;

        const float k = std::exp(-p.drag * dt);
        p.velocity.x *= k;
        p.velocity.z *= k;
        p.velocity.y = p.velocity.y * k + dt * (p.lift - kEffectsGravity * p.gravityScale);

        const float wind = p.kind == kParticleSprite ? std::min(kUpdateWindRise * p.age, 1.0f) * p.windFactor : 0.0f;
        p.position.x += dt * (p.velocity.x + kUpdateWindX * wind);
        p.position.y += dt * p.velocity.y;
        p.position.z += dt * (p.velocity.z + kUpdateWindZ * wind);
        p.angle += p.spin * dt;
        p.size += (1.0f - std::exp(-p.growthRate * dt)) * (p.targetSize - p.size);

        const float floor = updateFloorAt(terrain, p.position.x, p.position.z);
        if (p.kind == kParticleSprite) {
            // A puff rests on the ground or the water and slides along it.
            const float rest = floor + 0.2f * p.size;
            if (p.position.y < rest) {
                p.position.y = rest;
                p.velocity.y = std::max(p.velocity.y, 0.0f);
            }
        } else if (p.kind == kParticleSpark) {
            if (p.position.y < floor) {
                p.position.y = floor;
                p.velocity.x *= 0.5f;
                p.velocity.z *= 0.5f;
                p.velocity.y = -0.3f * p.velocity.y;
            }
        } else if (p.kind == kParticleChunk) {
            const float rest = floor + 0.5f * p.chunkSize.y;
            if (p.position.y < rest) {
                p.position.y = rest;
                p.velocity.y = -0.25f * p.velocity.y;
                p.velocity.x *= 0.4f;
                p.velocity.z *= 0.4f;
                p.spin *= 0.5f;
                p.trailRate *= 0.5f;
            }
            if (p.trailRate > 0.0f && p.age < kUpdateChunkTrailAge && effects.chance(dt * p.trailRate)) {
                const float life = effects.randomRange(1.0f, 1.6f);
                Particle&   puff = effects.spawn(kParticleSprite, p.position, {0.0f, 0.5f, 0.0f}, life);
                puff.grow(0.4f, 1.5f, 1.5f);
                puff.glow(1.0f, 4.0f);
                puff.drag = 1.0f;
                puff.lift = 0.5f;
                puff.opacity = 0.55f;
                puff.colour = {0.13f, 0.1235f, 0.1105f};
                puff.fadeIn = 0.02f;
            }
        }

        if (p.age >= p.life) continue;
        particles[kept++] = p;
    }
    for (size_t i = count; i < particles.size(); ++i) {
        if (particles[i].age >= particles[i].life) continue;
        particles[kept++] = particles[i];
    }
    particles.resize(kept);
}

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] The frame's update
//-----------------------------------------------------------------------------

void Effects::updateDelayedBursts(float dt, const Terrain& terrain) {
    dt = updateFrameTime(dt);

    // Bursts whose time has come go off; explode adds nothing to this array.
    size_t keptBursts = 0;
    for (size_t i = 0; i < delayedBursts.size(); ++i) {
        DelayedBurst burst = delayedBursts[i];
        burst.delay -= dt;
        if (burst.delay <= 0.0f) {
            explode(burst.position, burst.size, SurfaceClass::Air, true, terrain);
            continue;
        }
        delayedBursts[keptBursts++] = burst;
    }
    delayedBursts.resize(keptBursts);

    updateAgeAndCompact(shockwaves, dt, [](const Shockwave& ring) { return updateRingLife(ring.radius); });

    updateParticleStep(*this, dt, terrain);

    updateAgeAndCompact(lights, dt, [](const TimedLight& light) { return light.life; });

    // The ring of track marks overwrites the old ones; the drawing skips the expired.
    for (TrackMark& mark : trackMarks) mark.age += dt;
    updateAgeAndCompact(decals, dt, [](const Decal& decal) { return decal.life; });

    updateFallingWrecks(dt, terrain);

    updateAgeAndCompact(soldStructures, dt, [](const SoldStructure&) { return kUpdateSoldLife; });

    size_t keptWrecks = 0;
    for (size_t i = 0; i < wrecks.size(); ++i) {
        Wreck wreck = wrecks[i];
        wreck.age += dt;
        if (wreck.isBody) {
            if (wreck.age > kUpdateBodySinkAge) wreck.position.y -= kUpdateBodySinkRate * dt;
        } else {
            if (wreck.age > kUpdateWreckSinkAge) wreck.position.y -= kUpdateWreckSinkRate * dt;
            wreck.rotorPhase = std::fmod(wreck.rotorPhase + wreck.rotorSpin * dt, kUpdateRotorWrap);
            // Runs a helicopter's rotor down from 28 rad/s to a stop in about 2.6 s.
            wreck.rotorSpin = std::max(0.0f, wreck.rotorSpin - (7.0f + 0.3f * wreck.rotorSpin) * dt);
            if (glm::distance(wreck.position, cameraPosition) < kUpdateSmokeReach) emitWreckSmoke(wreck, dt);
        }
        if (wreck.age >= (wreck.isBody ? kUpdateBodyLife : kUpdateWreckLife)) continue;
        wrecks[keptWrecks++] = wreck;
    }
    wrecks.resize(keptWrecks);
}

//-----------------------------------------------------------------------------
// [SECTION] Falling aircraft
//-----------------------------------------------------------------------------

void Effects::updateFallingWrecks(float dt, const Terrain& terrain) {
    dt = updateFrameTime(dt);
    size_t kept = 0;
    for (size_t i = 0; i < fallingWrecks.size(); ++i) {
        FallingWreck f = fallingWrecks[i];
        f.age += dt;
        const float k = std::exp(-0.25f * dt);
        f.velocity.x *= k;
        f.velocity.z *= k;
        f.velocity.y = f.velocity.y * k - kEffectsGravity * dt;
        f.position += f.velocity * dt;

        // The nose eases down toward the direction of flight and never comes back up.
        const float speed = glm::length(f.velocity);
        const float target = speed > 1.0f ? std::asin(std::clamp(-f.velocity.y / speed, -1.0f, 1.0f)) : 1.2f;
        f.pitch += (std::max(f.pitch, target) - f.pitch) * std::min(2.5f * dt, 1.0f);
        f.roll += f.rollRate * dt;
        f.heading += f.yawRate * dt;

        if (f.rotorSpin > 0.0f) f.rotorSpin += (kUpdateRotorFallSpin - f.rotorSpin) * std::min(0.5f * dt, 1.0f);
        f.rotorPhase = std::fmod(f.rotorPhase + f.rotorSpin * dt, kUpdateRotorWrap);

        if (chance(40.0f * dt)) {
            const glm::vec3 at = f.position + 0.4f * randomUnitVector();
            const glm::vec3 velocity = 0.5f * randomUnitVector() - 0.05f * f.velocity;
            const float     life = randomRange(0.4f, 0.7f);
            Particle&       puff = spawn(kParticleSprite, at, velocity, life);
            puff.grow(0.9f, 1.6f, 2.5f);
            puff.glow(randomRange(1.2f, 1.5f), 3.0f);
            puff.drag = 2.0f;
            puff.opacity = 0.3f;
            puff.colour = {0.1f, 0.095f, 0.085f};
            puff.fadeIn = 0.02f;
        }
        if (chance(30.0f * dt)) {
            const glm::vec3 at = f.position + 0.5f * randomUnitVector();
            const glm::vec3 velocity = 0.6f * randomUnitVector() + glm::vec3(0.0f, 0.8f, 0.0f);
            const float     life = randomRange(3.5f, 5.0f);
            Particle&       puff = spawn(kParticleSprite, at, velocity, life);
            puff.grow(1.0f, randomRange(3.5f, 4.5f), 0.6f);
            puff.glow(0.4f, 2.5f);
            puff.drag = 0.8f;
            puff.lift = 0.4f;
            puff.opacity = 0.7f;
            puff.colour = {0.09f, 0.0855f, 0.0765f};
            puff.fadeIn = 0.1f;
            puff.windFactor = 0.5f;
        }

        // Landing on the ground or the water: the wreck lies on the ground beneath.
        const float floor = updateFloorAt(terrain, f.position.x, f.position.z);
        if (f.position.y <= floor) {
            f.position.y = floor;
            const glm::vec3 wreckAt{f.position.x, terrain.heightAt(f.position.x, f.position.z), f.position.z};
            addWreck(wreckAt, f.heading, f.model, f.seat, terrain, 0.0f, f.rotorSpin);
            const SurfaceClass surface = surfaceClass(f.position, terrain);
            glm::vec3          burstAt = f.position + glm::vec3(0.0f, 0.5f, 0.0f);
            explode(burstAt, 2.0f, surface, true, terrain);
            f.age = -1.0f;
        }

        if (f.age < 0.0f || f.age > kUpdateFallLife) continue;
        fallingWrecks[kept++] = f;
    }
    fallingWrecks.resize(kept);
}

//-----------------------------------------------------------------------------
// [SECTION] Wreck smoke
//-----------------------------------------------------------------------------

void Effects::emitWreckSmoke(const Wreck& wreck, float dt) {
    dt = updateFrameTime(dt);
    // A ruin smokes from three places of its footprint, the same every frame.
    const bool    ruin = wreck.sizeX > 0.0f;
    const int32_t columns = ruin ? 3 : 1;
    const float   m = ruin ? 1.6f : 1.0f;
    const float   rem = wreck.burnTime - wreck.age;

    for (int32_t i = 0; i < columns; ++i) {
        glm::vec3 c = wreck.position;
        if (ruin) {
            const uint32_t o = static_cast<uint32_t>(i) * 40503u - wreck.hash * 1640531535u;
            c.x += (static_cast<float>(o & 255u) / 255.0f - 0.5f) * wreck.sizeX * 0.7f;
            c.z += (static_cast<float>((o >> 8) & 255u) / 255.0f - 0.5f) * wreck.sizeZ * 0.7f;
        }

        if (rem > 0.0f) {
            const float r = std::min(rem / 3.0f, 1.0f);
            if (chance(12.0f * dt * r * m)) {
                const float     ox = randomRange(-0.9f, 0.9f) * m;
                const float     oy = randomRange(0.6f, 1.2f) * m;
                const float     oz = randomRange(-0.9f, 0.9f) * m;
                const glm::vec3 velocity{0.0f, randomRange(2.0f, 3.5f), 0.0f};
                const float     life = randomRange(0.6f, 0.95f);
                Particle&       flame = spawn(kParticleSprite, c + glm::vec3(ox, oy, oz), velocity, life);
                flame.grow(0.8f * m, 1.4f * m, 2.0f);
                flame.glow(randomRange(1.15f, 1.4f), 2.2f);
                flame.drag = 1.5f;
                flame.lift = 2.0f;
                flame.opacity = 0.25f;
                flame.colour = {0.1f, 0.095f, 0.085f};
                flame.fadeIn = 0.05f;
                flame.windFactor = 0.5f;
            }
            if (chance(6.0f * dt * m)) {
                const glm::vec3 at = c + glm::vec3(0.0f, 1.8f * m, 0.0f) + 0.4f * randomUnitVector();
                const float     vx = randomRange(-0.3f, 0.3f);
                const float     vy = randomRange(2.8f, 3.8f);
                const float     vz = randomRange(-0.3f, 0.3f);
                const float     life = randomRange(13.0f, 18.0f);
                Particle&       smoke = spawn(kParticleSprite, at, {vx, vy, vz}, life);
                smoke.grow(1.4f * m, randomRange(11.0f, 16.0f) * m, 0.22f);
                smoke.glow(0.35f, 2.0f);
                smoke.drag = 0.5f;
                smoke.lift = 0.6f;
                smoke.opacity = (0.6f * r + 0.4f) * 0.6f;
                smoke.colour = {0.125f, 0.11875f, 0.10625f};
                smoke.fadeIn = 0.2f;
                smoke.windFactor = 1.8f;
            }
        } else if (wreck.age < 25.0f && chance(2.5f * dt)) {
            const float vx = randomRange(-0.5f, 0.5f);
            const float vz = randomRange(-0.5f, 0.5f);
            Particle&   smoulder = spawn(kParticleSprite, c + glm::vec3(0.0f, 1.2f, 0.0f), {vx, 2.0f, vz}, 4.0f);
            smoulder.grow(0.8f * m, 3.0f * m, 0.5f);
            smoulder.drag = 0.6f;
            smoulder.lift = 0.4f;
            smoulder.opacity = 0.4f;
            smoulder.colour = {0.231f, 0.224f, 0.21f};
            smoulder.fadeIn = 0.3f;
        }
    }
}

}  // namespace bkn
