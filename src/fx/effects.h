#pragma once
// The short-lived visuals of a match that the simulation never reads:
// particles, decals, track marks, effect lights, shockwave rings, delayed
// explosions, wrecks, falling aircraft and sold structures. The frame turns
// the world's events into them, the emitters add them on request, the
// per-frame update ages and moves them and the drawing hands them to the
// renderer. Not deterministic and never saved.
//
// Index
//   [SECTION] Records
//   [SECTION] Effects

#include <cstddef>
#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "data/weapon_def.h"

namespace bkn {

struct BuildingDef;
struct FactionDef;
struct MatchEvent;
struct ModelDef;
struct Terrain;
class Renderer;

//-----------------------------------------------------------------------------
// [SECTION] Records
//-----------------------------------------------------------------------------

inline constexpr size_t   kMaxParticles = 16000;
inline constexpr size_t   kMaxDecals = 220;
inline constexpr size_t   kMaxTrackMarks = 1600;  // then a ring
inline constexpr size_t   kMaxShockwaves = 8;
inline constexpr uint32_t kEffectsSeed = 0x9E3779B9u;  // the golden-ratio constant
inline constexpr float    kEffectsGravity = 22.0f;     // m/s^2, downward

// What lies under a point: the explosions take their shape from it.
enum class SurfaceClass : int32_t { Land = 0, Water = 1, Air = 2 };

// Particle kinds.
enum ParticleKind : int32_t { kParticleSprite = 0, kParticleSpark = 1, kParticleChunk = 2 };

// The variant of the flash picture.
inline constexpr float kFlashVariant = 4.0f;

struct Particle {
    int32_t   kind = kParticleSprite;
    glm::vec3 position{0.0f};
    glm::vec3 velocity{0.0f};     // m/s
    glm::vec3 colour{0.5f};       // linear
    float     opacity = 0.6f;
    float     size = 1.0f;        // metres
    float     targetSize = 1.0f;  // eased toward at growthRate
    float     growthRate = 1.0f;  // per second
    float     heat = 0.0f;        // glow at birth
    float     heatDecay = 3.0f;   // the glow falls as exp(-heatDecay * age)
    float     drag = 1.0f;        // velocity decay per second
    float     lift = 0.0f;        // m/s^2 upward
    float     gravityScale = 0.0f;
    float     age = 0.0f;
    float     life = 0.0f;
    float     fadeIn = 0.05f;     // seconds; 0 none
    float     angle = 0.0f;       // radians
    float     spin = 0.0f;        // rad/s
    float     variant = 0.0f;     // 0..3 pictures, 4 the flash
    float     windFactor = 1.0f;
    glm::vec3 chunkSize{0.3f};    // metres, kind 2
    float     trailRate = 0.0f;   // smoke puffs per second behind a chunk

    // Size from `from`, easing toward `to` at `rate` per second.
    void grow(float from, float to, float rate) {
        size = from;
        targetSize = to;
        growthRate = rate;
    }
    // Glow at birth, fading as exp(-decay * age).
    void glow(float birthHeat, float decay) {
        heat = birthHeat;
        heatDecay = decay;
    }
};

struct Decal {
    float x = 0.0f, z = 0.0f;
    float size = 0.0f;  // metres
    float angle = 0.0f;
    float variant = 0.0f;
    float strength = 0.0f;  // 0..1
    float age = 0.0f;
    float life = 0.0f;
};

struct TrackMark {
    float   centreX = 0.0f, centreZ = 0.0f;  // the midpoint of the move
    float   length = 0.0f;                   // the distance moved x 1.35
    float   angle = 0.0f;                    // atan2(-dx, dz)
    float   halfSpan = 0.0f;
    float   treadWidth = 0.0f;
    float   strength = 0.0f;
    float   age = 0.0f;
    float   life = 0.0f;
    uint8_t tracked = 0;
};

struct TimedLight {
    glm::vec3 position{0.0f};
    glm::vec3 colour{0.0f};  // intensity included
    float     radius = 0.0f;
    float     age = 0.0f;
    float     life = 0.0f;
    uint8_t   flicker = 0;
};

struct Shockwave {
    glm::vec3 position{0.0f};
    float     radius = 0.0f;
    float     strength = 0.0f;
    float     age = 0.0f;
};

struct DelayedBurst {
    glm::vec3 position{0.0f};
    float     delay = 0.0f;  // seconds left
    float     size = 0.0f;
};

// A vehicle wreck, a structure's ruin (sizeX above 0) or an infantry body.
struct Wreck {
    glm::vec3       position{0.0f};
    float           heading = 0.0f;
    float           age = 0.0f;
    float           sizeX = 0.0f, sizeZ = 0.0f;  // a ruin's footprint
    const ModelDef* model = nullptr;
    uint32_t        hash = 0;  // ruins
    int32_t         seat = -1;
    uint8_t         isBody = 0;
    float           burnTime = 0.0f;
    uint8_t         wasProne = 0;
    float           turretYaw = 0.0f;
    uint32_t        variantSeed = 0;  // bodies
    float           rotorPhase = 0.0f;
    float           rotorSpin = 0.0f;  // rad/s
};

struct FallingWreck {
    glm::vec3       position{0.0f};
    glm::vec3       velocity{0.0f};
    float           heading = 0.0f;
    float           pitch = 0.0f;
    float           roll = 0.0f;
    float           rollRate = 0.0f;
    float           yawRate = 0.0f;
    const ModelDef* model = nullptr;
    int32_t         seat = -1;
    float           age = 0.0f;
    float           rotorPhase = 0.0f;
    float           rotorSpin = 0.0f;
};

struct SoldStructure {
    glm::vec3          position{0.0f};
    float              heading = 0.0f;
    const BuildingDef* building = nullptr;
    const FactionDef*  faction = nullptr;
    int32_t            seat = -1;
    float              progress = 1.0f;  // construction fraction at the sale
    float              age = 0.0f;
};

// Land, water or air at a point: air more than 1.8 m above ground and water,
// water where the ground lies 0.05 m below the water level.
SurfaceClass surfaceClass(glm::vec3 point, const Terrain& terrain);

//-----------------------------------------------------------------------------
// [SECTION] Effects
//-----------------------------------------------------------------------------

struct Effects {
    std::vector<Particle>      particles;  // creation order, at most kMaxParticles
    std::vector<TimedLight>    lights;
    std::vector<Decal>         decals;      // oldest first, at most kMaxDecals
    std::vector<TrackMark>     trackMarks;  // appended up to kMaxTrackMarks, then a ring
    uint64_t                   trackMarkNext = 0;
    std::vector<DelayedBurst>  delayedBursts;
    std::vector<Shockwave>     shockwaves;  // oldest first, at most kMaxShockwaves
    std::vector<Wreck>         wrecks;
    std::vector<FallingWreck>  fallingWrecks;
    std::vector<SoldStructure> soldStructures;
    Particle                   scratchParticle;  // handed out when particles is full; never drawn
    glm::vec3                  cameraPosition{0.0f};
    uint32_t                   rngState = kEffectsSeed;

    // ---- the store (effects_store.cpp)
    // A new particle with the defaults, for the caller to fill in; the scratch
    // particle when the array is full.
    Particle& spawn(int32_t kind, glm::vec3 position, glm::vec3 velocity, float life);
    void      addDecal(glm::vec3 point, float size, float strength, float life);
    void      addTrackMark(glm::vec2 from, glm::vec2 to, float halfSpan, float treadWidth, bool tracked);
    void      addLight(glm::vec3 position, glm::vec3 colour, float radius, float life, bool flicker);
    // Merges into a young ring close by, else adds one (dropping the oldest of kMaxShockwaves).
    void      addShockwave(glm::vec3 position, float radius, float strength);
    float     random01();  // [0, 1], both ends possible
    float     randomRange(float a, float b);
    glm::vec3 randomUnitVector();
    glm::vec3 randomUpwardDir(float minUp);  // y at least about minUp
    // One draw: true below c, always from c = 1 on. Rates per second become chances per frame.
    bool      chance(float c);

    // ---- explosions and emitters (explosions.cpp)
    // The one explosion; on water the point is moved to the water level (the caller's too).
    void explode(glm::vec3& position, float size, SurfaceClass surface, bool big, const Terrain& terrain);
    void emitTreatmentGlow(glm::vec3 point, float radius, bool infantry, float dt);
    void emitAnimalHit(glm::vec3 point);
    void emitFire(glm::vec3 point, float dt);
    void emitProjectileTrail(glm::vec3 point, ProjectileKind kind, float dt);
    // direction: the flow's horizontal unit direction (x, z).
    void emitWaterfallMist(glm::vec3 foot, glm::vec2 direction, float width, float drop, float dt);

    // ---- effects of the simulation's events (event_effects.cpp)
    // prone: an infantry death whose soldier lay prone in the world draw.
    void update(const MatchEvent& event, const Terrain& terrain, bool prone);
    void emitMuzzleFlash(glm::vec3 position, glm::vec3 direction, ProjectileKind kind, const Terrain& terrain);
    void emitBulletHit(glm::vec3 position, SurfaceClass surface);
    void emitSuperweaponHit(glm::vec3 position, float radius, const Terrain& terrain);
    void addWreck(glm::vec3 position, float heading, const ModelDef* model, int32_t seat, const Terrain& terrain,
                  float turretYaw, float rotorSpin);

    // ---- the per-frame update (effects_update.cpp)
    // Everything advanced by dt: bursts fired, particles moved, the expired removed.
    void updateDelayedBursts(float dt, const Terrain& terrain);
    void updateFallingWrecks(float dt, const Terrain& terrain);
    void emitWreckSmoke(const Wreck& wreck, float dt);

    // ---- the drawing (effects_draw.cpp); changes nothing here
    void draw(Renderer& renderer, const Terrain& terrain) const;
};

}  // namespace bkn
