// The effects handed to the renderer once a frame: models of falling
// aircraft, sold structures and wrecks, effect lights, rings, marks, decals,
// sprites and debris boxes. Every fade, glow and growth is worked out here
// from the element's age, so the stored elements keep their values at birth
// and a frame can be drawn any number of times.
//
// Index
//   [SECTION] Shared
//   [SECTION] Models and their lights
//   [SECTION] Timed lights and rings
//   [SECTION] Marks and decals
//   [SECTION] Particles
//   [SECTION] Effects::draw

#include "fx/effects.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "render/lights.h"
#include "render/model_draw.h"
#include "render/renderer.h"
#include "render/sprites.h"
#include "render/team_colours.h"
#include "terrain/terrain.h"

namespace bkn {

//-----------------------------------------------------------------------------
// [SECTION] Shared
//-----------------------------------------------------------------------------

namespace {

constexpr glm::vec3 kDrawAxisX{1.0f, 0.0f, 0.0f};
constexpr glm::vec3 kDrawAxisZ{0.0f, 0.0f, 1.0f};
constexpr glm::vec3 kDrawUp{0.0f, 1.0f, 0.0f};
constexpr glm::vec4 kDrawWhite{1.0f, 1.0f, 1.0f, 1.0f};

// A team colour darkened by k; alpha kept.
glm::vec4 drawTeamShade(int32_t seat, float k) {
    const glm::vec4 team = teamColour(seat);
    return {glm::vec3(team) * k, team.a};
}

EffectLight drawLight(glm::vec3 position, glm::vec3 colour, float radius) {
    return {.x = position.x, .y = position.y, .z = position.z,
            .red = colour.r, .green = colour.g, .blue = colour.b, .radius = radius};
}

// The share of a life still ahead: 1 at birth, 0 at its end and after it, 0
// without a life.
float drawLifeAhead(float age, float life) {
    if (!(life > 0.0f)) return 0.0f;
    return std::clamp(1.0f - age / life, 0.0f, 1.0f);
}

//-----------------------------------------------------------------------------
// [SECTION] Models and their lights
//-----------------------------------------------------------------------------

constexpr glm::vec3 kDrawFallingLightColour{1.92f, 0.84f, 0.28f};
constexpr float     kDrawFallingLightRadius = 8.0f;
constexpr float     kFallingTeamShade = 0.6f;
constexpr float     kBodyTeamShade = 0.7f;
constexpr glm::vec4 kDrawWreckColour{0.5f, 0.5f, 0.5f, 0.5f};  // in place of a team colour: burnt away
constexpr float     kToppleRate = 2.0f;                        // a standing body is down within 0.5 s
constexpr float     kToppleLift = 0.15f;                       // metres
constexpr float     kToppleAngle = -1.5f;                      // radians about the body's x axis
constexpr glm::vec3 kDrawFireColour{2.4f, 1.05f, 0.35f};
constexpr float     kDrawFireReach = 260.0f;                   // metres from the camera; farther fires light nothing
constexpr float     kDrawFireFadeSeconds = 3.0f;               // the last seconds of burning dim the light
constexpr float     kDrawRuinFireScale = 1.8f;                 // a ruin's fire stands higher and reaches farther

void drawFallingWreck(const FallingWreck& fall, Renderer& renderer) {
    if (fall.model == nullptr) return;  // nothing to fall, no light either
    glm::mat4 transform = frameFromYawAndUp(fall.position, fall.heading, kDrawUp);
    transform = glm::rotate(transform, fall.pitch, kDrawAxisX);
    transform = glm::rotate(transform, fall.roll, kDrawAxisZ);
    ModelPose pose;
    pose.rotor = fall.rotorPhase;
    renderer.drawModel(*fall.model, transform, drawTeamShade(fall.seat, kFallingTeamShade), pose, kDrawNormal,
                       kDrawWhite);
    renderer.pendingLights.push_back(drawLight(fall.position, kDrawFallingLightColour, kDrawFallingLightRadius));
}

// Drawn as if under construction, from its progress at the sale down to 0,
// the scaffold showing throughout.
void drawSoldStructure(const SoldStructure& sold, Renderer& renderer) {
    if (sold.building == nullptr) return;
    const float     fraction = std::min(0.999f, (1.0f - 0.5f * sold.age) * sold.progress);
    const ModelPose pose;
    renderer.drawStructure(*sold.building, sold.position, teamColour(sold.seat), fraction, nullptr, 0.0f, &pose,
                           sold.heading, sold.faction);
}

void drawWreckModel(const Wreck& wreck, Renderer& renderer, const Terrain& terrain) {
    if (wreck.model == nullptr) return;
    // Lying on the slope under it.
    glm::mat4 transform =
        frameFromYawAndUp(wreck.position, wreck.heading, terrain.normalAt(wreck.position.x, wreck.position.z));
    ModelPose pose;
    if (!wreck.isBody) {
        pose.yaw = wreck.turretYaw;
        pose.rotor = wreck.rotorPhase;
        renderer.drawModel(*wreck.model, transform, kDrawWreckColour, pose, kDrawCharred, kDrawWhite);
        return;
    }
    pose.variantSeed = wreck.variantSeed;
    if (wreck.wasProne) {
        pose.yaw = wreck.turretYaw;
        pose.prone = 1.0f;
    } else {
        // The soldier topples over, lifted a little so that he does not sink.
        const float t = std::clamp(kToppleRate * wreck.age, 0.0f, 1.0f);
        transform = glm::translate(transform, glm::vec3(0.0f, kToppleLift * t, 0.0f));
        transform = glm::rotate(transform, kToppleAngle * t * t, kDrawAxisX);
    }
    renderer.drawModel(*wreck.model, transform, drawTeamShade(wreck.seat, kBodyTeamShade), pose, kDrawNormal,
                       kDrawWhite);
}

// The fire of a burning wreck or ruin near the camera, flickering and dimming
// over its last seconds.
void addWreckFireLight(const Wreck& wreck, glm::vec3 camera, Renderer& renderer) {
    if (wreck.isBody || !(wreck.burnTime > wreck.age)) return;
    if (!(glm::distance(wreck.position, camera) < kDrawFireReach)) return;
    const float b = wreck.sizeX > 0.0f ? kDrawRuinFireScale : 1.0f;
    const float flicker = 0.75f + 0.15f * std::sin(static_cast<float>(wreck.hash & 7u) + 23.0f * wreck.age) +
                          0.1f * std::sin(37.0f * wreck.age);
    const float fade = std::min((wreck.burnTime - wreck.age) / kDrawFireFadeSeconds, 1.0f);
    renderer.pendingLights.push_back(
        drawLight(wreck.position + glm::vec3(0.0f, 2.0f * b, 0.0f), kDrawFireColour * (flicker * fade), 9.0f * b));
}

void drawWreck(const Wreck& wreck, glm::vec3 camera, Renderer& renderer, const Terrain& terrain) {
    if (wreck.sizeX > 0.0f) {
        renderer.drawRubble(wreck.position, {wreck.sizeX, wreck.sizeZ}, wreck.hash, wreck.heading);
    } else {
        drawWreckModel(wreck, renderer, terrain);
    }
    addWreckFireLight(wreck, camera, renderer);
}

//-----------------------------------------------------------------------------
// [SECTION] Timed lights and rings
//-----------------------------------------------------------------------------

constexpr float  kDrawFlickerRate = 29.0f;  // rad/s
constexpr size_t kMaxDrawnShockwaves = 8;  // the pending rings a frame holds, newest kept

void addTimedLight(const TimedLight& light, Renderer& renderer) {
    const float ahead = drawLifeAhead(light.age, light.life);
    float       intensity = ahead * ahead;
    if (light.flicker) intensity *= 0.85f + 0.15f * std::sin(kDrawFlickerRate * light.age);
    renderer.pendingLights.push_back(drawLight(light.position, light.colour * intensity, light.radius));
}

// The ring races out and slows; its front widens as it goes, fades in over
// the first 4 % of its life and then out.
ShockwaveInstance shockwaveInstance(const Shockwave& ring) {
    const float life = std::clamp(0.02f * ring.radius + 0.5f, 0.6f, 2.2f);  // the update's life of a ring
    const float m = std::clamp(ring.age / life, 0.0f, 1.0f);
    const float radius = (1.0f - (1.0f - m) * (1.0f - m)) * ring.radius;
    const float width = (0.7f * m + 0.6f) * (0.08f * ring.radius + 1.0f);
    const float strength = std::pow(1.0f - m, 1.4f) * ring.strength * std::min(25.0f * m, 1.0f);
    return {.posRadius = glm::vec4(ring.position, radius), .params = glm::vec4(width, strength, 0.0f, 0.0f)};
}

//-----------------------------------------------------------------------------
// [SECTION] Marks and decals
//-----------------------------------------------------------------------------

constexpr glm::vec3 kDrawTrackColour{0.17f, 0.14f, 0.10f};
constexpr glm::vec3 kDrawScorchColour{0.05f, 0.045f, 0.04f};
constexpr glm::vec4 kDrawDecalFourth{0.0f, 1.0f, 0.0f, 0.0f};
constexpr float     kDrawTrackVariant = 4.0f;
constexpr float     kDrawTyreVariant = 5.0f;

// In over 0.25 s, out over the second half of the life.
DecalInstance trackMarkInstance(const TrackMark& mark) {
    const float alpha = std::min(drawLifeAhead(mark.age, mark.life) / 0.5f, 1.0f) *
                        std::clamp(4.0f * mark.age, 0.0f, 1.0f) * mark.strength;
    const float width = 2.0f * mark.halfSpan + mark.treadWidth;
    const float print = width > 0.0f ? mark.treadWidth / width : 0.0f;
    return {.posSize = {mark.centreX, 0.0f, mark.centreZ, mark.length},
            .color = glm::vec4(kDrawTrackColour, alpha),
            .params = {mark.angle, width, mark.tracked ? kDrawTrackVariant : kDrawTyreVariant, print},
            .unused = kDrawDecalFourth};
}

// In over 0.125 s, out over the last 30 % of the life.
DecalInstance decalInstance(const Decal& decal) {
    const float alpha = std::min(drawLifeAhead(decal.age, decal.life) / 0.3f, 1.0f) *
                        std::clamp(8.0f * decal.age, 0.0f, 1.0f) * decal.strength;
    return {.posSize = {decal.x, 0.0f, decal.z, decal.size},
            .color = glm::vec4(kDrawScorchColour, alpha),
            .params = {decal.angle, 0.0f, decal.variant, 0.0f},
            .unused = kDrawDecalFourth};
}

//-----------------------------------------------------------------------------
// [SECTION] Particles
//-----------------------------------------------------------------------------

constexpr float kStreakPerSpeed = 0.035f;    // sizes of streak per m/s
constexpr float kStreakMaxStretch = 12.0f;
constexpr float kStreakMinSize = 0.01f;      // metres; keeps a tiny spark's streak finite
constexpr float kStreakStillSpeed = 0.001f;  // m/s; slower sparks keep the upright axis

// The heat turns the smoke part of a sprite transparent while its glow
// carries the fire; a spark's streak grows with its speed.
void drawParticle(const Particle& p, const glm::vec3& chunkAxis, Renderer& renderer) {
    float fade = std::pow(drawLifeAhead(p.age, p.life), 1.3f);
    if (p.fadeIn > 0.0f) fade *= std::min(p.age / p.fadeIn, 1.0f);
    const float heat = p.heat * std::exp(-p.heatDecay * p.age);

    switch (p.kind) {
        case kParticleSprite:
            renderer.particles.push_back(
                {.posSize = glm::vec4(p.position, p.size),
                 .color = glm::vec4(p.colour, (1.0f - 0.75f * std::min(heat, 1.0f)) * fade * p.opacity),
                 .params = {p.angle, std::min(1.5f * fade, 1.0f) * heat, p.variant, 0.0f},
                 .axis = {0.0f, 1.0f, 0.0f, 0.0f}});
            break;
        case kParticleSpark: {
            const float     speed = glm::length(p.velocity);
            const glm::vec4 axis = speed > kStreakStillSpeed ? glm::vec4(p.velocity / speed, 0.0f)
                                                             : glm::vec4(0.0f, 1.0f, 0.0f, 0.0f);
            const float     stretch =
                std::min(speed * kStreakPerSpeed / std::max(kStreakMinSize, p.size), kStreakMaxStretch);
            renderer.particles.push_back(
                {.posSize = glm::vec4(p.position, p.size),
                 .color = glm::vec4(p.colour, (1.0f - std::min(heat, 1.0f)) * fade * p.opacity),
                 .params = {0.0f, heat * fade, kFlashVariant, stretch},  // the round dot, streaked
                 .axis = axis});
            break;
        }
        case kParticleChunk: {
            glm::mat4 box = glm::translate(glm::mat4(1.0f), p.position);
            box = glm::rotate(box, p.angle, chunkAxis);
            box = glm::scale(box, p.chunkSize);
            renderer.queueTransform(box, glm::vec4(p.colour, 1.0f));
            break;
        }
        default: break;
    }
}

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Effects::draw
//-----------------------------------------------------------------------------

void Effects::draw(Renderer& renderer, const Terrain& terrain) const {
    for (const FallingWreck& fall : fallingWrecks) drawFallingWreck(fall, renderer);
    for (const SoldStructure& sold : soldStructures) drawSoldStructure(sold, renderer);
    for (const Wreck& wreck : wrecks) drawWreck(wreck, cameraPosition, renderer, terrain);
    for (const TimedLight& light : lights) addTimedLight(light, renderer);

    // Newest first, so that a crowded frame keeps the fresh rings.
    for (auto ring = shockwaves.rbegin(); ring != shockwaves.rend(); ++ring) {
        if (renderer.shockwaves.size() >= kMaxDrawnShockwaves) break;
        renderer.shockwaves.push_back(shockwaveInstance(*ring));
    }

    for (const TrackMark& mark : trackMarks) {
        if (mark.age < mark.life) renderer.decals.push_back(trackMarkInstance(mark));
    }
    for (const Decal& decal : decals) renderer.decals.push_back(decalInstance(decal));

    renderer.particles.reserve(renderer.particles.size() + particles.size());
    const glm::vec3 chunkAxis = glm::normalize(glm::vec3(1.0f, 0.5f, 0.3f));
    for (const Particle& p : particles) drawParticle(p, chunkAxis, renderer);
}

}  // namespace bkn
