// The effects' arrays with their caps, the operations that add to them, the
// shared random generator and the surface test.

#include "fx/effects.h"

#include <algorithm>
#include <cmath>

#include "base/numbers.h"
#include "terrain/terrain.h"

namespace bkn {

namespace {

// Adds elements to the effect arrays, which meet their caps differently: surplus particles go to a
// scratch slot, decals and rings lose their oldest, and track marks are overwritten in turn. The
// random helpers share one generator state, so an extra draw anywhere shifts every later result.
// The frame's update then ages what was added here.
constexpr float kAirAbove = 1.8f;       // metres above ground and water that count as air
constexpr float kWaterDepth = 0.05f;    // the ground this far under the water is water
constexpr float kRingMergeAge = 0.25f;  // seconds a ring still takes in a neighbour
constexpr float kRingMergeReach = 0.6f; // of the larger radius
constexpr float kRingMergeGrowth = 1.12f;
constexpr float kRingMergeBoost = 1.05f;

// Defaults of every spawned particle; kind, place, speed and life come from the caller.
Particle freshParticle(int32_t kind, glm::vec3 position, glm::vec3 velocity, float life) {
    Particle p;
    p.kind = kind;
    p.position = position;
    p.velocity = velocity;
    p.life = life;
    return p;
}

}  // namespace

SurfaceClass surfaceClass(glm::vec3 point, const Terrain& terrain) {
    const float ground = terrain.heightAt(point.x, point.z);
    const float water = terrain.waterLevelAt(point.x, point.z);
    // Air is tested first, so a point high over a lake is Air. With ground 2, water 3 and point 4,
    // the gap is 1, not above 1.8, and 2 < 2.95 gives Water.
    if (point.y - std::max(ground, water) > kAirAbove) return SurfaceClass::Air;
    return ground < water - kWaterDepth ? SurfaceClass::Water : SurfaceClass::Land;
}

// The caller tunes the returned particle, but must finish before the next spawn, which may move
// the array. At the cap those writes land in the scratch particle, outside the array.
Particle& Effects::spawn(int32_t kind, glm::vec3 position, glm::vec3 velocity, float life) {
    Particle* slot = &scratchParticle;
    if (particles.size() < kMaxParticles) slot = &particles.emplace_back();
    Particle& p = *slot;
    p = freshParticle(kind, position, velocity, life);
    p.angle = randomRange(0.0f, kTwoPi);
    p.spin = randomRange(-0.6f, 0.6f);
    // Whole numbers 0 to 3; an upper bound of 4 could yield 4, because random01 can return exactly
    // 1.
    p.variant = std::floor(randomRange(0.0f, 3.999f));
    if (kind == kParticleSpark) {
        p.colour = {0.1f, 0.095f, 0.085f};
        p.opacity = 0.2f;
    }
    return p;
}

void Effects::addDecal(glm::vec3 point, float size, float strength, float life) {
    if (decals.size() >= kMaxDecals) decals.erase(decals.begin());
    Decal d;
    d.x = point.x;
    d.z = point.z;
    d.size = size;
    d.angle = randomRange(0.0f, kTwoPi);
    d.variant = std::floor(randomRange(0.0f, 3.999f));
    d.strength = strength;
    d.life = life;
    decals.push_back(d);
}

void Effects::addTrackMark(glm::vec2 from, glm::vec2 to, float halfSpan, float treadWidth, bool tracked) {
    const glm::vec2 d = to - from;
    const float     len = std::sqrt(d.x * d.x + d.y * d.y);
    // Too short to have a direction; the negated test also rejects NaN.
    if (!(len >= 0.001f)) return;
    TrackMark mark;
    mark.centreX = 0.5f * (from.x + to.x);
    mark.centreZ = 0.5f * (from.y + to.y);
    mark.length = len * 1.35f;  // neighbours overlap
    mark.angle = std::atan2(-d.x, d.y);
    mark.halfSpan = halfSpan;
    mark.treadWidth = treadWidth;
    mark.strength = tracked ? 0.32f : 0.2f;
    mark.life = tracked ? 28.0f : 14.0f;
    mark.tracked = tracked ? 1 : 0;
    if (trackMarks.size() < kMaxTrackMarks) {
        trackMarks.push_back(mark);
        return;
    }
    // Expired marks keep their slots, so once full the array serves as a ring and this index walks
    // through it.
    trackMarks[static_cast<size_t>(trackMarkNext % kMaxTrackMarks)] = mark;
    trackMarkNext = (trackMarkNext + 1) % kMaxTrackMarks;
}

void Effects::addLight(glm::vec3 position, glm::vec3 colour, float radius, float life, bool flicker) {
    lights.push_back({.position = position, .colour = colour, .radius = radius, .life = life,
                      .flicker = static_cast<uint8_t>(flicker ? 1 : 0)});
}

void Effects::addShockwave(glm::vec3 position, float radius, float strength) {
    if (!(radius > 0.0f)) return;
    // The first young ring in reach absorbs the new one, keeping its own place and age. Radius 10
    // landing 5 m from a ring of 8: m is 10, reach 6, merged radius 11.2.
    for (Shockwave& ring : shockwaves) {
        if (ring.age > kRingMergeAge) continue;
        const float m = std::max(radius, ring.radius);
        const float dx = ring.position.x - position.x, dz = ring.position.z - position.z;
        if (std::sqrt(dx * dx + dz * dz) > kRingMergeReach * m) continue;
        ring.radius = kRingMergeGrowth * m;
        ring.strength = std::min(std::max(strength, ring.strength) * kRingMergeBoost, 1.0f);
        return;
    }
    if (shockwaves.size() >= kMaxShockwaves) shockwaves.erase(shockwaves.begin());
    shockwaves.push_back({.position = position, .radius = radius, .strength = strength});
}

// Xorshift: the state must never be zero, or it stays zero. The low 24 bits fit a float exactly,
// and both 0 and 1 can occur.
float Effects::random01() {
    uint32_t x = rngState;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    rngState = x;
    return static_cast<float>(x & 0xFFFFFFu) / 16777215.0f;
}

float Effects::randomRange(float a, float b) { return a + random01() * (b - a); }

bool Effects::chance(float c) {
    // Drawn even when the outcome is certain, so the sequence advances equally for any c.
    const float draw = random01();
    return c >= 1.0f || draw < c;
}

glm::vec3 Effects::randomUnitVector() {
    constexpr int32_t kTries = 8;
    for (int32_t i = 0; i < kTries; ++i) {
        const float     x = randomRange(-1.0f, 1.0f);
        const float     y = randomRange(-1.0f, 1.0f);
        const float     z = randomRange(-1.0f, 1.0f);
        const glm::vec3 v(x, y, z);
        const float     lengthSquared = x * x + y * y + z * z;
        // Points outside the unit ball are dropped, as they would crowd directions toward the
        // cube's corners; near-zero ones have no reliable direction.
        if (lengthSquared > 0.001f && lengthSquared <= 1.0f) return v / std::sqrt(lengthSquared);
    }
    return {0.0f, 1.0f, 0.0f};
}

glm::vec3 Effects::randomUpwardDir(float minUp) {
    glm::vec3 v = randomUnitVector();
    // Maps the height into minUp..1 before normalising, which can lower it again: a level draw
    // with minUp 0.5 ends near 0.447.
    v.y = std::fabs(v.y) * (1.0f - minUp) + minUp;
    return v / std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

}  // namespace bkn
