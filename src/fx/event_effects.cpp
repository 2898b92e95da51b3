// The effects of the simulation's events: muzzle flashes, impacts, deaths,
// collapsing town buildings, sales and fallen bridges.
//
// Index
//   [SECTION] Helpers
//   [SECTION] Impacts
//   [SECTION] Deaths
//   [SECTION] Town buildings, sales and bridges
//   [SECTION] Dispatch
//   [SECTION] Muzzle flashes and hits
//   [SECTION] Wrecks

#include "fx/effects.h"

#include <algorithm>
#include <cmath>

#include "base/numbers.h"
#include "data/building_def.h"
#include "data/rules.h"
#include "data/unit_def.h"
#include "data/weapon_def.h"
#include "render/team_colours.h"
#include "sim/match_event.h"
#include "terrain/terrain.h"

namespace bkn {

//-----------------------------------------------------------------------------
// [SECTION] Helpers
//-----------------------------------------------------------------------------

namespace {

constexpr float kEventRotorSpin = 28.0f;      // rad/s of a helicopter's rotor
constexpr float kEventHoverSpeed = 8.0f;      // m/s: slower aircraft spin down about their vertical axis
constexpr float kEventNoWeaponSplash = 1.5f;  // an impact without a weapon

// The whole part of v held within lo..hi: a NaN gives lo and an infinity a bound,
// so that no size or length in an event makes a runaway loop.
int32_t eventCount(float v, int32_t lo, int32_t hi) { return std::clamp(truncateToInt(v), lo, hi); }

// (x, 0, z) normalised; straight along x when it has no length.
glm::vec3 eventFlatDirection(float x, float z) {
    // The test is negated so that a NaN length fails it too and takes the fallback along x.
    // Without the fallback a zero vector would divide by zero and spread NaN into positions and
    // velocities.
    const float length = std::sqrt(x * x + z * z);
    if (!(length > 1e-6f)) return {1.0f, 0.0f, 0.0f};
    return {x / length, 0.0f, z / length};
}

// A ring of a finite radius: an endless one would swallow every other.
void eventRing(Effects& fx, glm::vec3 point, float radius, float strength) {
    if (std::isfinite(radius)) fx.addShockwave(point, radius, strength);
}

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Impacts
//-----------------------------------------------------------------------------

namespace {

// Takes the first case that fits: a superweapon ignores the weapon altogether, a bullet gets only
// its small hit, and everything else, a missing weapon included, becomes an explosion sized by its
// splash.
void eventImpact(Effects& fx, const MatchEvent& event, const Terrain& terrain) {
    if (event.superweapon) {
        fx.emitSuperweaponHit(event.position, event.superweapon->Radius, terrain);
        return;
    }
    const WeaponDef*   weapon = event.weapon;
    const SurfaceClass surface = surfaceClass(event.position, terrain);
    glm::vec3          point = event.position;
    if (weapon && weapon->Projectile == ProjectileKind::Bullet) {
        // A bullet over water is moved up or down to the surface here, because emitBulletHit gets
        // no terrain and spawns its splash exactly at the point it is given.
        if (surface == SurfaceClass::Water) point.y = terrain.waterLevelAt(point.x, point.z);
        fx.emitBulletHit(point, surface);
        return;
    }
    // The fallback of 1.5 gives a burst of 0.45 * 1.5 + 0.55 = 1.225.
    const float splash = weapon ? weapon->Splash : kEventNoWeaponSplash;
    // A NaN splash takes the smallest burst.
    float size = 0.45f * splash + 0.55f;
    // Written as "greater than" so that NaN falls to the 0.6 branch; std::max could let it
    // through. A splash of 10 gives 5.05 and is cut to 4.
    size = size > 0.6f ? std::min(size, 4.0f) : 0.6f;
    // Scaled after the clamp, so artillery bursts run from 0.69 to 4.6 rather than 0.6 to 4.
    if (weapon && weapon->Projectile == ProjectileKind::Artillery) size *= 1.15f;
    fx.explode(point, size, surface, false, terrain);
    if (!weapon) return;

    const GameRulesSettings& settings = rules().game;
    float radius = 0.0f;
    // A Shockwave of zero or more overrides the splash rule, so an explicit 0 suppresses the
    // derived radius even for a large splash. A negative value means "derive it": the radius is
    // then proportional to the splash, or stays 0 when the splash is under the rules' minimum.
    if (weapon->Shockwave >= 0.0f) {
        radius = weapon->Shockwave;
    } else if (splash >= settings.ShockwaveMinSplash) {
        radius = splash * settings.ShockwavePerSplash;
    }
    eventRing(fx, point, radius, surface == SurfaceClass::Water ? 0.8f : 1.0f);
}

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Deaths
//-----------------------------------------------------------------------------

namespace {

// Lays out a destroyed structure's effects over its footprint, whose world x extent is size.x and
// whose z extent is size.y. One burst goes off at once, further ones are queued with delays, then
// come dust, debris and a decal, and last a ruin record that carries the footprint on.
void eventStructureDeath(Effects& fx, const MatchEvent& event, const Terrain& terrain) {
    const glm::vec3 centre = event.position;
    const float     sizeX = event.size.x, sizeZ = event.size.y;
    const float     hx = 0.5f * sizeX, hz = 0.5f * sizeZ;
    const float     larger = std::max(sizeX, sizeZ);

    glm::vec3 burst = centre + glm::vec3(0.0f, 2.0f, 0.0f);
    fx.explode(burst, 2.2f, SurfaceClass::Land, true, terrain);
    eventRing(fx, burst, larger * 0.6f + 12.0f, 0.8f);

    // Along the world axes: the footprint is already turned.
    const int32_t bursts = eventCount(sizeX * sizeZ / 30.0f, 4, 12);
    // The count is one burst per 30 units of area, held within 4 to 12: a 20 by 15 footprint gives
    // 10, while 10 by 10 gives 3 and is raised to 4. Each draw has its own statement because C++
    // doesn't fix the order in which function arguments are evaluated; two draws in one argument
    // list could swap between compilers.
    for (int32_t i = 0; i < bursts; ++i) {
        const float x = fx.randomRange(-1.0f, 1.0f) * hx;
        const float y = fx.randomRange(1.0f, 5.0f);
        const float z = fx.randomRange(-1.0f, 1.0f) * hz;
        const float delay = fx.randomRange(0.1f, 1.8f);
        const float size = fx.randomRange(1.1f, 2.2f);
        // Only queued here, with a delay of 0.1 to 1.8, so the collapse goes on after the first
        // burst.
        fx.delayedBursts.push_back({.position = centre + glm::vec3(x, y, z), .delay = delay, .size = size});
    }

    for (int32_t i = 0; i < 30; ++i) {
        const float     dx = fx.randomRange(-1.0f, 1.0f);
        const glm::vec3 d = eventFlatDirection(dx, fx.randomRange(-1.0f, 1.0f));
        const float     speed = fx.randomRange(3.0f, 7.0f);
        // The direction has unit length, so scaling it by the half extents puts the dust on an
        // ellipse that touches the middle of each side. The velocity uses the same direction and
        // carries the dust outwards.
        const glm::vec3 at = centre + glm::vec3(d.x * hx, fx.randomRange(0.5f, 3.0f), d.z * hz);
        const glm::vec3 velocity(d.x * speed, fx.randomRange(0.5f, 2.0f), d.z * speed);
        Particle&       dust = fx.spawn(kParticleSprite, at, velocity, fx.randomRange(5.0f, 8.0f));
        dust.grow(3.0f, fx.randomRange(7.0f, 10.0f), 0.5f);
        dust.drag = 1.2f;
        dust.lift = 0.2f;
        dust.opacity = 0.6f;
        dust.colour = fx.randomRange(0.85f, 1.1f) * glm::vec3(0.55f, 0.52f, 0.47f);
        dust.fadeIn = 0.15f;
    }

    // Half the owner's colour over a dark base, worked out once since it is the same for every
    // team-coloured chunk.
    const glm::vec3 teamChunk = glm::vec3(teamColour(event.owner)) * 0.5f + glm::vec3(0.05f, 0.0475f, 0.0425f);
    for (int32_t i = 0; i < 40; ++i) {
        const glm::vec3 scatter = 12.0f * fx.randomUnitVector();
        const glm::vec3 velocity = scatter + glm::vec3(0.0f, fx.randomRange(12.0f, 22.0f), 0.0f);
        const glm::vec3 at = centre + glm::vec3(0.0f, 3.0f, 0.0f);
        Particle&       chunk = fx.spawn(kParticleChunk, at, velocity, fx.randomRange(2.5f, 3.5f));
        const float cx = fx.randomRange(0.3f, 0.8f);
        const float cy = fx.randomRange(0.2f, 0.5f);
        chunk.chunkSize = {cx, cy, fx.randomRange(0.3f, 0.8f)};
        // Chunks 0, 6, 12 and so on up to 36 take the team colour, 7 of the 40. These skip the
        // brightness draw, so changing the 6 also shifts every random value drawn afterwards.
        chunk.colour = i % 6 == 0 ? teamChunk : fx.randomRange(0.7f, 1.1f) * glm::vec3(0.45f, 0.43f, 0.4f);
        chunk.spin = fx.randomRange(-8.0f, 8.0f);
        // Every fifth chunk leaves a trail, 8 of the 40. Chunks 0 and 30 both trail and wear the
        // team colour.
        if (i % 5 == 0) chunk.trailRate = 10.0f;
    }

    fx.addDecal(centre, larger * 1.3f, 0.8f, 90.0f);

    // Only a freely turned footprint keeps its heading: every other one is axis-aligned already.
    const BuildingDef* building = event.buildingDef;
    // sin(2 * heading) is zero at each quarter turn, so 0, 90, 180 and 270 degrees all count as
    // not turned. The tolerance of 0.001 absorbs float error and corresponds to about 0.03
    // degrees. Without a building definition the ruin is treated as axis-aligned.
    const bool         turned = building && (building->Civilian || building->FreeTurn) &&
                                std::fabs(std::sin(2.0f * event.heading)) > 0.001f;
    Wreck ruin;
    ruin.position = centre;
    ruin.heading = turned ? event.heading : 0.0f;
    ruin.sizeX = sizeX;
    ruin.sizeZ = sizeZ;
    // Takes the generator's state as it stands after all the draws above and before the burn
    // time's draw, so moving either line changes the ruin's hash.
    ruin.hash = fx.rngState;
    ruin.seat = event.owner;
    ruin.burnTime = fx.randomRange(12.0f, 18.0f);
    fx.wrecks.push_back(ruin);
}

// Sorts a death by what the event carries, and the order matters: a footprint wider than zero
// means a structure, then come infantry, then aircraft still in the air, and whatever is left
// becomes a wreck on the spot. The prone flag affects infantry only.
void eventDeath(Effects& fx, const MatchEvent& event, const Terrain& terrain, bool prone) {
    if (event.size.x > 0.0f) {
        eventStructureDeath(fx, event, terrain);
        return;
    }
    if (event.infantry) {
        for (int32_t i = 0; i < 3; ++i) {
            const glm::vec3 velocity = 0.8f * fx.randomUnitVector() + glm::vec3(0.0f, 0.6f, 0.0f);
            const glm::vec3 at = event.position + glm::vec3(0.0f, 0.3f, 0.0f);
            Particle&       puff = fx.spawn(kParticleSprite, at, velocity, 1.0f);
            puff.colour = {0.55f, 0.5f, 0.41f};
            puff.size = 0.4f;
            puff.targetSize = 1.2f;
            puff.opacity = 0.45f;
        }
        // A body shares the wreck list with vehicles and ruins and is told apart by isBody. No
        // burn time or rotor is set here, so those fields keep their defaults.
        Wreck body;
        body.position = event.position;
        body.heading = event.heading;
        body.model = event.model;
        body.seat = event.owner;
        body.isBody = 1;
        body.wasProne = prone ? 1 : 0;
        body.turretYaw = event.turretYaw;
        // The living soldier's pose seed, so that the body looks like him.
        body.variantSeed = (static_cast<uint32_t>(event.subject) * 2654435761u) >> 8;
        fx.wrecks.push_back(body);
        return;
    }
    const UnitDef* unit = event.unitDef;
    // Both tests must hold. An aircraft flagged as airborne whose position is classed as land or
    // water skips the fall and goes straight to addWreck below.
    if (event.airborne && surfaceClass(event.position, terrain) == SurfaceClass::Air) {
        glm::vec3 burst = event.position;
        fx.explode(burst, 1.1f, SurfaceClass::Air, true, terrain);
        FallingWreck falling;
        falling.position = event.position;
        // For an aircraft the event's direction is its velocity in metres per second, not a unit
        // vector; the hover test below relies on that.
        falling.velocity = event.direction;
        falling.heading = event.heading;
        falling.rollRate = fx.randomRange(1.5f, 3.5f);
        // The rate is drawn as a positive magnitude and its sign tossed separately, which keeps it
        // away from zero: the wreck rolls at 1.5 to 3.5 one way or the other, never barely at all.
        if (fx.random01() < 0.5f) falling.rollRate = -falling.rollRate;
        const float horizontalSpeed = std::sqrt(event.direction.x * event.direction.x +
                                                event.direction.z * event.direction.z);
        // Only the horizontal part counts, so a helicopter that climbs or sinks on the spot still
        // spins down. Its roll is cut to 15 percent, for example from 2.0 to 0.3, so that the turn
        // about the vertical axis dominates.
        if (horizontalSpeed < kEventHoverSpeed) {
            falling.yawRate = fx.randomRange(2.5f, 4.0f);
            if (fx.random01() < 0.5f) falling.yawRate = -falling.yawRate;
            falling.rollRate *= 0.15f;
        }
        falling.model = event.model;
        falling.seat = event.owner;
        falling.rotorPhase = fx.randomRange(0.0f, kTwoPi);
        // Without a unit definition the rotor stands still, as it does for a jet.
        falling.rotorSpin = unit && !unit->Jet ? kEventRotorSpin : 0.0f;
        fx.fallingWrecks.push_back(falling);
        return;
    }
    // Ground vehicles come this way too, so unlike in the falling branch the unit must also be an
    // aircraft before its rotor turns.
    const float rotorSpin = unit && unit->Air && !unit->Jet ? kEventRotorSpin : 0.0f;
    fx.addWreck(event.position, event.heading, event.model, event.owner, terrain, event.turretYaw, rotorSpin);
}

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Town buildings, sales and bridges
//-----------------------------------------------------------------------------

namespace {

// Collapses a town building into a burst, dust, rubble and a decal, without adding a wreck. The
// size here is that of the unturned building, so points are picked in its own axes and then
// rotated, unlike in eventStructureDeath, where the footprint comes already turned.
void eventTownBuildingFall(Effects& fx, const MatchEvent& event, const Terrain& terrain) {
    const glm::vec3 centre = event.position;
    const float     c = std::cos(event.heading), s = std::sin(event.heading);
    const float     hx = 0.5f * event.size.x, hz = 0.5f * event.size.y;
    // A local offset (a, b) within the footprint, turned by the heading.
    const auto footprintPoint = [&]() {
        // Draws a, then b, on each call. With a heading of 90 degrees the cosine is 0 and the sine
        // 1, so the offset (a, b) becomes (b, -a) and the building's width lies along z.
        const float a = fx.randomRange(-1.0f, 1.0f) * hx;
        const float b = fx.randomRange(-1.0f, 1.0f) * hz;
        return glm::vec2(c * a + s * b, c * b - s * a);
    };

    glm::vec3 burst = centre + glm::vec3(0.0f, 3.0f, 0.0f);
    fx.explode(burst, 1.6f, SurfaceClass::Land, true, terrain);

    const int32_t dustCount = eventCount(event.size.x * event.size.y * 0.125f, 16, 60);
    // One puff per 8 units of area, within 16 to 60: a 20 by 16 building gives 320 / 8 = 40, and
    // the upper bound is reached at an area of 480.
    for (int32_t i = 0; i < dustCount; ++i) {
        const glm::vec2 offset = footprintPoint();
        const glm::vec3 at = centre + glm::vec3(offset.x, fx.randomRange(0.5f, 4.0f), offset.y);
        // The small nudge gives a point exactly at the centre a diagonal direction instead of the
        // fallback along x. Other offsets are hardly changed, so the dust drifts away from the
        // centre.
        const glm::vec3 out = eventFlatDirection(offset.x + 0.001f, offset.y + 0.001f) * fx.randomRange(2.0f, 6.0f);
        const glm::vec3 velocity(out.x, fx.randomRange(0.5f, 2.5f), out.z);
        Particle&       dust = fx.spawn(kParticleSprite, at, velocity, fx.randomRange(5.0f, 9.0f));
        dust.grow(3.0f, fx.randomRange(7.0f, 11.0f), 0.5f);
        dust.drag = 1.2f;
        dust.lift = 0.15f;
        dust.opacity = 0.65f;
        dust.colour = fx.randomRange(0.85f, 1.1f) * glm::vec3(0.58f, 0.55f, 0.5f);
        dust.fadeIn = 0.1f;
    }

    for (int32_t i = 0; i < 24; ++i) {
        // Chunks start anywhere within the turned footprint, all at height 3, and the upward 8 to
        // 16 outweighs the scatter of length 8, so none begins by moving down.
        const glm::vec2 offset = footprintPoint();
        const glm::vec3 at = centre + glm::vec3(offset.x, 3.0f, offset.y);
        const glm::vec3 scatter = 8.0f * fx.randomUnitVector();
        const glm::vec3 velocity = scatter + glm::vec3(0.0f, fx.randomRange(8.0f, 16.0f), 0.0f);
        Particle&       chunk = fx.spawn(kParticleChunk, at, velocity, fx.randomRange(2.0f, 3.0f));
        const float     cx = fx.randomRange(0.3f, 0.9f);
        const float     cy = fx.randomRange(0.15f, 0.4f);
        chunk.chunkSize = {cx, cy, fx.randomRange(0.3f, 0.9f)};
        chunk.colour = fx.randomRange(0.6f, 1.1f) * glm::vec3(0.55f, 0.45f, 0.4f);
        chunk.spin = fx.randomRange(-8.0f, 8.0f);
    }

    fx.addDecal(centre, std::max(event.size.x, event.size.y) * 1.2f, 0.6f, 90.0f);
}

// Hands the sold building on as an entry in soldStructures, which keeps its heading, owner and
// progress, and hides the change behind dust around its edge.
void eventSale(Effects& fx, const MatchEvent& event) {
    // The entry is built around the definition, so an event without one produces nothing, not even
    // dust.
    if (!event.buildingDef) return;
    fx.soldStructures.push_back({.position = event.position, .heading = event.heading, .building = event.buildingDef,
                                 .faction = event.faction, .seat = event.owner, .progress = event.factor});

    const float   hx = 0.5f * event.size.x, hz = 0.5f * event.size.y;
    // One puff per 6 units of area, within 16 to 60: a 12 by 12 footprint gives 24. The extents
    // are taken along the world axes, without applying the heading.
    const int32_t dustCount = eventCount(event.size.x * event.size.y / 6.0f, 16, 60);
    for (int32_t i = 0; i < dustCount; ++i) {
        const float     dx = fx.randomRange(-1.0f, 1.0f);
        const glm::vec3 d = eventFlatDirection(dx, fx.randomRange(-1.0f, 1.0f));
        const float     speed = fx.randomRange(1.0f, 3.0f);
        // Factors of 0.6 to 1.1 of the half extent put the dust in an elliptical band from well
        // inside the edge to just beyond it. Both axes draw their own factor, so the band looks
        // ragged.
        const float     x = fx.randomRange(0.6f, 1.1f) * hx * d.x;
        const float     y = fx.randomRange(0.3f, 2.0f);
        const float     z = fx.randomRange(0.6f, 1.1f) * hz * d.z;
        const glm::vec3 velocity(d.x * speed, fx.randomRange(0.3f, 1.2f), d.z * speed);
        const glm::vec3 at = event.position + glm::vec3(x, y, z);
        Particle&       dust = fx.spawn(kParticleSprite, at, velocity, fx.randomRange(2.5f, 4.5f));
        dust.grow(2.5f, fx.randomRange(5.0f, 8.0f), 0.7f);
        dust.drag = 1.0f;
        dust.lift = 0.15f;
        dust.opacity = 0.7f;
        dust.colour = fx.randomRange(0.9f, 1.1f) * glm::vec3(0.66f, 0.62f, 0.55f);
        // The wide range of fade-in times staggers puffs that are all spawned in the same call.
        dust.fadeIn = fx.randomRange(0.05f, 0.8f);
    }
}

// Breaks the deck into equal segments along its length, each with its own burst, debris and dust.
// size.x is the length, size.y the width, and direction points along the deck, including its
// slope.
void eventBridgeFall(Effects& fx, const MatchEvent& event, const Terrain& terrain) {
    const float     length = event.size.x, halfWidth = 0.5f * event.size.y;
    const glm::vec3 along = event.direction;
    // The horizontal perpendicular of the deck, so debris spreads level across it even on a slope.
    // A deck along x gives very nearly the z axis.
    const glm::vec3 across = eventFlatDirection(-along.z + 0.0001f, along.x);
    // One segment per 8 units of length, within 2 to 8. The lower bound also keeps the division by
    // segments below from meeting a zero.
    const int32_t   segments = eventCount(length * 0.125f, 2, 8);

    for (int32_t j = 0; j < segments; ++j) {
        // The midpoint of segment j as a fraction of the length, measured from the deck's centre.
        // Five segments give -0.4, -0.2, 0, 0.2 and 0.4, so on a deck 40 long the bursts sit at
        // -16, -8, 0, 8 and 16.
        const float     t = (static_cast<float>(j) + 0.5f) / static_cast<float>(segments) - 0.5f;
        const glm::vec3 centre = event.position + along * t * length;  // its height follows the slope
        glm::vec3       burst = centre;
        fx.explode(burst, 1.4f, SurfaceClass::Air, false, terrain);

        for (int32_t i = 0; i < 6; ++i) {
            const glm::vec3 spread = across * fx.randomRange(-halfWidth, halfWidth);
            const glm::vec3 at = centre + spread + glm::vec3(0.0f, fx.randomRange(-0.5f, 0.5f), 0.0f);
            const float     vx = fx.randomRange(-2.0f, 2.0f);
            const float     vy = fx.randomRange(0.0f, 3.0f);
            const glm::vec3 velocity(vx, vy, fx.randomRange(-2.0f, 2.0f));
            Particle&       chunk = fx.spawn(kParticleChunk, at, velocity, fx.randomRange(2.5f, 4.0f));
            const float     cx = fx.randomRange(0.6f, 1.6f);
            const float     cy = fx.randomRange(0.3f, 0.6f);
            chunk.chunkSize = {cx, cy, fx.randomRange(0.6f, 1.6f)};
            chunk.colour = {0.45f, 0.43f, 0.4f};
            chunk.gravityScale = 1.0f;
            chunk.spin = fx.randomRange(-3.0f, 3.0f);
        }

        // The bare ground under the deck, or the water over it.
        const float ground = terrain.groundHeightAt(centre.x, centre.z);
        const float water = terrain.waterLevelAt(centre.x, centre.z);
        // Whichever is higher is what falling parts would meet first. It is found anew for each
        // segment, so one bridge can splash in midstream and raise only dust near its banks.
        const float floor = std::max(water, ground);
        if (water > ground) {
            for (int32_t i = 0; i < 8; ++i) {
                glm::vec3 at = centre + across * fx.randomRange(-halfWidth, halfWidth);
                at.y = floor;
                const float     vx = fx.randomRange(-1.0f, 1.0f);
                const float     vy = fx.randomRange(3.0f, 7.0f);
                const glm::vec3 velocity(vx, vy, fx.randomRange(-1.0f, 1.0f));
                Particle&       splash = fx.spawn(kParticleSprite, at, velocity, fx.randomRange(1.5f, 2.5f));
                splash.colour = {0.85f, 0.9f, 0.92f};
                splash.size = 1.5f;
                splash.targetSize = 4.0f;
                splash.gravityScale = 0.35f;
                splash.opacity = 0.5f;
            }
        }
        // Dust rises from dry ground and from water alike, starting 1 above the surface found for
        // this segment.
        for (int32_t i = 0; i < 5; ++i) {
            glm::vec3 at = centre + across * fx.randomRange(-halfWidth, halfWidth);
            at.y = floor + 1.0f;
            const float     vx = fx.randomRange(-1.5f, 1.5f);
            const float     vy = fx.randomRange(0.5f, 2.0f);
            const glm::vec3 velocity(vx, vy, fx.randomRange(-1.5f, 1.5f));
            Particle&       dust = fx.spawn(kParticleSprite, at, velocity, fx.randomRange(5.0f, 8.0f));
            dust.grow(3.0f, fx.randomRange(7.0f, 10.0f), 0.5f);
            dust.drag = 1.2f;
            dust.opacity = 0.55f;
            dust.colour = {0.55f, 0.52f, 0.48f};
        }
    }
}

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Dispatch
//-----------------------------------------------------------------------------

void Effects::update(const MatchEvent& event, const Terrain& terrain, bool prone) {
    // Each event passes through once and only adds effects. Kinds without a case are ignored, so a
    // new event kind stays invisible until it gets one here.
    switch (event.kind) {
    case EventShot: {
        const WeaponDef* weapon = event.weapon;
        // A shot without a weapon still flashes, as a shell would; only the ring needs a weapon,
        // with a MuzzleShockwave above zero.
        emitMuzzleFlash(event.position, event.direction, weapon ? weapon->Projectile : ProjectileKind::Shell,
                        terrain);
        if (weapon && weapon->MuzzleShockwave > 0.0f) eventRing(*this, event.position, weapon->MuzzleShockwave, 0.7f);
        break;
    }
    case EventImpact: eventImpact(*this, event, terrain); break;
    case EventDeath: eventDeath(*this, event, terrain, prone); break;
    case EventTownBuildingFell: eventTownBuildingFall(*this, event, terrain); break;
    case EventStructureSold: eventSale(*this, event); break;
    case EventBridgeDown: eventBridgeFall(*this, event, terrain); break;
    default: break;
    }
}

//-----------------------------------------------------------------------------
// [SECTION] Muzzle flashes and hits
//-----------------------------------------------------------------------------

void Effects::emitMuzzleFlash(glm::vec3 position, glm::vec3 direction, ProjectileKind kind, const Terrain& terrain) {
    // Builds a flash in front of the muzzle, then smoke, and dust if the ground is near. Bullets
    // leave early with just a tiny flash and light, which keeps rapid fire cheap in particles.
    const glm::vec3 p = position, dir = direction;
    if (kind == ProjectileKind::Bullet) {
        Particle& flash = spawn(kParticleSprite, p + 0.25f * dir, glm::vec3(0.0f), 0.05f);
        flash.variant = kFlashVariant;
        flash.size = 0.55f;
        flash.glow(1.5f, 0.0f);
        flash.opacity = 0.0f;
        flash.fadeIn = 0.0f;
        addLight(p + 0.4f * dir, {1.75f, 0.98f, 0.385f}, 4.0f, 0.05f, false);
        return;
    }
    const bool  rocket = kind == ProjectileKind::Rocket;
    // One scale drives sizes, distances and counts below: 1.8 for artillery, 0.8 for a rocket and
    // 1 for the rest.
    const float k = kind == ProjectileKind::Artillery ? 1.8f : (rocket ? 0.8f : 1.0f);
    const glm::vec3 d = rocket ? -dir : dir;  // a rocket's smoke is its back-blast

    // The flash and the light stay at the front, along dir, for a rocket too. Only the jets,
    // clouds and ground dust follow d, which points backwards for a rocket.
    Particle& flash = spawn(kParticleSprite, p + 0.6f * dir, glm::vec3(0.0f), 0.06f);
    flash.variant = kFlashVariant;
    flash.size = 2.0f * k;
    flash.glow(1.7f, 0.0f);
    flash.opacity = 0.0f;
    flash.fadeIn = 0.0f;

    for (int32_t i = 0; i < 3; ++i) {
        const float fi = static_cast<float>(i);
        // Three puffs form a tapering jet: with a scale of 1 they start 0.5, 1.1 and 1.7 from the
        // muzzle at speeds of 12, 9 and 6.
        Particle&   jet = spawn(kParticleSprite, p + k * (0.5f + 0.6f * fi) * d, (12.0f - 3.0f * fi) * d, 0.16f);
        jet.colour = {0.1f, 0.095f, 0.085f};
        jet.grow(0.7f * k, 1.4f * k, 8.0f);
        jet.glow(1.35f, 12.0f);
        jet.drag = 9.0f;
        jet.opacity = 0.15f;
        jet.fadeIn = 0.0f;
        jet.windFactor = 0.0f;
    }

    addLight(p + dir, {4.0f, 2.24f, 0.88f}, 8.0f * k, 0.1f, false);

    // The cast drops the fraction: artillery gets 10 clouds from 10.8, a rocket 4 from 4.8 and a
    // shell 6.
    const int32_t clouds = static_cast<int32_t>(6.0f * k);
    for (int32_t i = 0; i < clouds; ++i) {
        const glm::vec3 drift = 1.2f * randomUnitVector();
        const glm::vec3 velocity = drift + randomRange(5.0f, 12.0f) * d;
        Particle&       cloud = spawn(kParticleSprite, p + 0.8f * d, velocity, randomRange(1.8f, 2.8f) * k);
        cloud.grow(0.6f * k, randomRange(2.0f, 2.8f) * k, 1.2f);
        cloud.drag = 3.5f;
        cloud.lift = 0.3f;
        cloud.opacity = 0.45f;
        cloud.colour = {0.7f, 0.68f, 0.64f};
    }

    if (!rocket) {
        // The horizontal perpendicular of the barrel. The nudges matter when it points straight
        // up: both parts would be zero, and instead they give a clean diagonal.
        const glm::vec3 side = eventFlatDirection(-dir.z + 0.0001f, dir.x + 0.0001f);
        for (const float j : {-1.0f, 1.0f}) {
            // One puff goes to each side, with j flipping the sideways part while both drift
            // forward a little. Rockets have none.
            const glm::vec3 velocity = 2.0f * dir + 7.0f * k * j * side;
            Particle&       puff = spawn(kParticleSprite, p + 0.3f * dir, velocity, randomRange(1.2f, 1.8f));
            puff.grow(0.5f * k, 1.8f * k, 1.6f);
            puff.drag = 4.0f;
            puff.opacity = 0.4f;
            puff.colour = {0.7f, 0.68f, 0.64f};
        }
    }

    // A muzzle close over dry ground blows a ring of dust off it.
    const float ground = terrain.groundHeightAt(p.x, p.z);
    // The height test also passes for a muzzle below the ground. Water has to lie strictly below
    // the ground for the spot to count as dry.
    if (p.y - ground < 4.0f && terrain.waterLevelAt(p.x, p.z) < ground) {
        const int32_t count = static_cast<int32_t>(6.0f * k);
        for (int32_t i = 0; i < count; ++i) {
            const float     a = static_cast<float>(i) / static_cast<float>(count) * kTwoPi;
            // Adding 0.8 of the blast's direction crowds the ring towards it. With the blast along
            // x, the puff at 90 degrees turns from (0, 1) to (0.8, 1), about 51 degrees. Being
            // less than 1, the bias can't cancel a ring direction when d has unit length.
            const glm::vec3 h = eventFlatDirection(std::cos(a) + 0.8f * d.x, std::sin(a) + 0.8f * d.z);
            const glm::vec3 at(p.x + 1.5f * h.x, ground + 0.5f, p.z + 1.5f * h.z);
            const glm::vec3 velocity = h * randomRange(3.0f, 6.0f) * k;
            Particle&       blast = spawn(kParticleSprite, at, velocity, randomRange(1.6f, 2.6f));
            blast.grow(k, 3.0f * k, 1.0f);
            blast.drag = 2.5f;
            blast.opacity = 0.3f;
            blast.colour = {0.55f, 0.5f, 0.41f};
        }
    }
}

// Picks a small effect by surface: a puff and a speck of grit on land, a splash on water, sparks
// with a flash in the air. The position is used as given, so the caller must already have put it
// on the surface.
void Effects::emitBulletHit(glm::vec3 position, SurfaceClass surface) {
    const glm::vec3 p = position;
    switch (surface) {
    case SurfaceClass::Land: {
        const glm::vec3 puffVelocity = 0.6f * randomUnitVector() + glm::vec3(0.0f, 1.2f, 0.0f);
        Particle&       dust = spawn(kParticleSprite, p, puffVelocity, randomRange(0.6f, 0.9f));
        dust.grow(0.3f, 1.0f, 3.0f);
        dust.drag = 3.0f;
        dust.gravityScale = 0.15f;
        dust.opacity = 0.6f;
        dust.colour = {0.377f, 0.312f, 0.234f};
        const glm::vec3 gritDirection = randomUpwardDir(0.6f);
        const glm::vec3 gritVelocity = gritDirection * randomRange(3.0f, 6.0f);
        Particle&       grit = spawn(kParticleSpark, p, gritVelocity, 0.6f);
        grit.size = 0.06f;
        // A target equal to the starting size keeps the grit from growing or shrinking.
        grit.targetSize = 0.06f;
        grit.colour = {0.203f, 0.168f, 0.126f};
        grit.opacity = 0.9f;
        grit.gravityScale = 1.0f;
        grit.windFactor = 0.0f;
        break;
    }
    case SurfaceClass::Water: {
        Particle& splash = spawn(kParticleSprite, p, {0.0f, 3.0f, 0.0f}, 0.6f);
        splash.colour = {0.86f, 0.89f, 0.9f};
        splash.size = 0.25f;
        splash.targetSize = 0.7f;
        splash.gravityScale = 0.6f;
        splash.drag = 1.5f;
        splash.opacity = 0.7f;
        break;
    }
    case SurfaceClass::Air: {
        // Three sparks fly in any direction, downwards as well, since nothing blocks them in the
        // air.
        for (int32_t i = 0; i < 3; ++i) {
            const glm::vec3 direction = randomUnitVector();
            const glm::vec3 velocity = direction * randomRange(6.0f, 14.0f);
            Particle&       spark = spawn(kParticleSpark, p, velocity, randomRange(0.15f, 0.35f));
            spark.size = 0.06f;
            spark.glow(1.4f, 3.0f);
            spark.gravityScale = 1.0f;
            spark.windFactor = 0.0f;
        }
        Particle& flash = spawn(kParticleSprite, p, glm::vec3(0.0f), 0.05f);
        flash.variant = kFlashVariant;
        flash.size = 0.5f;
        flash.glow(1.5f, 0.0f);
        flash.opacity = 0.0f;
        flash.fadeIn = 0.0f;
        break;
    }
    }
}

// Builds a fireball, smoke, a rising column, a ground surge and debris, all scaled by the radius.
// Velocities scale with it too while lifetimes don't, so a larger strike covers more ground in the
// same time and keeps its shape.
void Effects::emitSuperweaponHit(glm::vec3 position, float radius, const Terrain& terrain) {
    const float x = radius;
    glm::vec3   p = position;
    // The event's height is dropped in favour of the ground or the water, whichever is higher, so
    // the whole cloud stands on the visible surface.
    p.y = std::max(terrain.groundHeightAt(p.x, p.z), terrain.waterLevelAt(p.x, p.z));

    Particle& flash = spawn(kParticleSprite, p + glm::vec3(0.0f, 0.3f * x, 0.0f), glm::vec3(0.0f), 0.3f);
    flash.variant = kFlashVariant;
    flash.grow(3.0f * x, 4.0f * x, 6.0f);
    flash.glow(2.0f, 0.0f);
    flash.opacity = 0.0f;
    flash.fadeIn = 0.0f;
    // Two lights overlap: a bright one low down, and a dimmer, redder one twice as high with 7.0
    // in place of 1.8.
    addLight(p + glm::vec3(0.0f, 0.6f * x, 0.0f), {8.0f, 4.48f, 1.76f}, 5.0f * x, 1.8f, false);
    addLight(p + glm::vec3(0.0f, 1.2f * x, 0.0f), {3.6f, 1.575f, 0.525f}, 3.5f * x, 7.0f, true);
    eventRing(*this, p, 5.0f * x, 1.0f);

    for (int32_t i = 0; i < 40; ++i) {
        const glm::vec3 v = randomUpwardDir(0.05f);
        const glm::vec3 velocity = v * x * randomRange(2.6f, 3.2f);
        // Fire starts on a shell at 0.9 of the radius and flies on along the same direction, so
        // the ball opens outwards instead of filling from its centre.
        Particle&       fire = spawn(kParticleSprite, p + 0.9f * x * v, velocity, randomRange(0.9f, 1.3f));
        fire.grow(0.6f * x, randomRange(1.3f, 1.6f) * x, 2.5f);
        fire.drag = 2.2f;
        fire.opacity = 0.32f;
        fire.colour = {0.93f, 0.94f, 0.96f};
        fire.fadeIn = 0.06f;
        fire.windFactor = 0.0f;
    }
    for (int32_t i = 0; i < 30; ++i) {
        const glm::vec3 v = randomUpwardDir(0.2f);
        const glm::vec3 velocity = v * x * randomRange(0.5f, 0.9f);
        Particle&       smoke = spawn(kParticleSprite, p + 0.25f * x * v, velocity, randomRange(7.0f, 11.0f));
        smoke.grow(0.35f * x, randomRange(0.7f, 0.9f) * x, 1.2f);
        const float heat = randomRange(1.6f, 1.9f);
        smoke.glow(heat, randomRange(0.35f, 0.5f));
        smoke.drag = 1.8f;
        smoke.lift = 0.1f * x;
        smoke.opacity = 0.9f;
        smoke.fadeIn = 0.02f;
        smoke.windFactor = 0.5f;
        smoke.colour = {0.1f, 0.095f, 0.085f};
    }
    for (int32_t j = 0; j < 28; ++j) {
        // The step between puffs is 2 pi / 28, about 0.224, and the jitter stays below 0.2, so
        // neighbours vary without changing places and no wide gap opens.
        const float     a = static_cast<float>(j) / 28.0f * kTwoPi + randomRange(0.0f, 0.2f);
        const float     w = randomRange(0.25f, 0.5f);
        const glm::vec3 at = p + x * glm::vec3(w * std::cos(a), 0.5f, w * std::sin(a));
        // Rises at 1.0 to 1.3 radii per second against 0.18 outwards, which keeps the column
        // narrow.
        const glm::vec3 velocity(0.18f * x * std::cos(a), randomRange(1.0f, 1.3f) * x, 0.18f * x * std::sin(a));
        Particle&       column = spawn(kParticleSprite, at, velocity, randomRange(14.0f, 18.0f));
        column.grow(0.5f * x, randomRange(1.0f, 1.2f) * x, 0.5f);
        const float heat = randomRange(1.3f, 1.5f);
        column.glow(heat, randomRange(0.35f, 0.45f));
        column.drag = 0.45f;
        column.opacity = 0.92f;
        column.colour = {0.2f, 0.17f, 0.14f};
        column.fadeIn = 0.15f;
        column.windFactor = 0.6f;
    }
    for (int32_t i = 0; i < 22; ++i) {
        // These start between 0.1 and 0.8 of the radius above the surface and rise at different
        // speeds, which stretches them along the column.
        const float     rise = randomRange(0.1f, 0.8f) * x;
        const glm::vec3 at = p + glm::vec3(0.0f, rise, 0.0f) + 0.15f * x * randomUnitVector();
        const glm::vec3 velocity(0.0f, randomRange(0.4f, 0.9f) * x, 0.0f);
        Particle&       cap = spawn(kParticleSprite, at, velocity, randomRange(10.0f, 14.0f));
        cap.grow(0.25f * x, 0.5f * x, 0.6f);
        cap.glow(0.8f, 0.6f);
        cap.drag = 0.45f;
        cap.opacity = 0.8f;
        cap.colour = {0.35f, 0.31f, 0.26f};
        cap.fadeIn = 0.3f;
        cap.windFactor = 0.6f;
    }
    for (int32_t i = 0; i < 44; ++i) {
        const float     a = static_cast<float>(i) / 44.0f * kTwoPi;
        const glm::vec3 out(std::cos(a), 0.0f, std::sin(a));
        const glm::vec3 at = p + glm::vec3(0.3f * x * out.x, 0.1f * x, 0.3f * x * out.z);
        // Evenly spaced and purely horizontal, so the 44 puffs spread as a closed ring hugging the
        // surface.
        const glm::vec3 velocity = randomRange(1.3f, 1.8f) * x * out;
        Particle&       surge = spawn(kParticleSprite, at, velocity, randomRange(6.0f, 9.0f));
        surge.grow(0.3f * x, 0.8f * x, 0.7f);
        surge.drag = 0.9f;
        surge.lift = 0.2f;
        surge.opacity = 0.6f;
        surge.colour = {0.55f, 0.5f, 0.41f};
        surge.fadeIn = 0.05f;
    }
    for (int32_t i = 0; i < 70; ++i) {
        glm::vec3 v = randomUnitVector();
        // Folds the lower half upwards and lifts the height to between 0.2 and 1, so no spark
        // starts downwards: (0, -1, 0) becomes (0, 1, 0), and (1, 0, 0) becomes (1, 0.2, 0). The
        // length is then at least 0.2, so normalising can't divide by zero.
        v.y = std::fabs(v.y) * 0.8f + 0.2f;
        v /= std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        const float speed = x * randomRange(1.0f, 2.5f);
        const glm::vec3 at = p + glm::vec3(0.0f, 2.0f, 0.0f);
        Particle&       spark = spawn(kParticleSpark, at, speed * v, randomRange(1.5f, 3.0f));
        spark.size = 0.35f;
        spark.glow(1.4f, 0.7f);
        spark.gravityScale = 1.0f;
        spark.drag = 0.4f;
        spark.windFactor = 0.0f;
    }
    for (int32_t i = 0; i < 60; ++i) {
        const glm::vec3 unit = randomUnitVector();
        const glm::vec3 velocity = x * (1.2f * unit + glm::vec3(0.0f, randomRange(1.0f, 2.0f), 0.0f));
        const glm::vec3 at = p + glm::vec3(0.0f, 1.0f, 0.0f);
        Particle&       chunk = spawn(kParticleChunk, at, velocity, randomRange(2.5f, 4.0f));
        const float     cx = randomRange(0.25f, 0.7f);
        const float     cy = randomRange(0.2f, 0.5f);
        chunk.chunkSize = {cx, cy, randomRange(0.25f, 0.7f)};
        chunk.colour = {0.3f, 0.27f, 0.22f};
        chunk.spin = randomRange(-6.0f, 6.0f);
        // Every fourth chunk trails, 15 of the 60.
        if (i % 4 == 0) chunk.trailRate = 12.0f;
    }
    addDecal(p, 2.4f * x, 0.95f, 150.0f);
}

//-----------------------------------------------------------------------------
// [SECTION] Wrecks
//-----------------------------------------------------------------------------

void Effects::addWreck(glm::vec3 position, float heading, const ModelDef* model, int32_t seat, const Terrain& terrain,
                       float turretYaw, float rotorSpin) {
    // The surface is classed once, from the wreck's own position, and decides both the kind of
    // explosion and whether decals stay.
    const SurfaceClass surface = surfaceClass(position, terrain);
    // On water a burning hulk, not a water column.
    const glm::vec3 burstOrigin = position + glm::vec3(0.0f, 1.0f, 0.0f);
    glm::vec3       burst = burstOrigin;
    const bool      onWater = surface == SurfaceClass::Water;
    // Both values must be taken before explode, which can change the list. The oldest decal is
    // copied, not referenced, because its element may be gone afterwards.
    const size_t    decalsBefore = decals.size();
    const Decal     oldest = decals.empty() ? Decal{} : decals.front();
    explode(burst, 1.7f, onWater ? SurfaceClass::Land : surface, true, terrain);
    // A hulk sinking in water leaves no scorch: the land explosion's is taken back,
    // with the oldest decal it pushed out of a full list.
    if (onWater && !decals.empty()) {
        // Relies on explode having added exactly one decal at the back. If 10 were there and the
        // list had room, 11 drop back to 10 and nothing more is needed. If the list was full, it
        // still holds 10, drops to 9, and the lost one goes back in front, which keeps the order
        // by age.
        decals.pop_back();
        if (decals.size() < decalsBefore) decals.insert(decals.begin(), oldest);
    }

    for (int32_t i = 0; i < 12; ++i) {
        const glm::vec3 direction = randomUpwardDir(0.4f);
        const glm::vec3 velocity = direction * randomRange(9.0f, 16.0f);
        // Sparks start from the constant burstOrigin and not from burst, the separate variable
        // handed to explode.
        Particle&       spark = spawn(kParticleSpark, burstOrigin, velocity, randomRange(1.2f, 2.2f));
        spark.size = randomRange(0.16f, 0.24f);
        spark.targetSize = spark.size;
        spark.heatDecay = 0.9f;
        spark.gravityScale = 1.0f;
        spark.drag = 0.6f;
        spark.windFactor = 0.0f;
        spark.heat = randomRange(1.3f, 1.5f);
    }

    // Water is excluded here as well, otherwise this mark would undo the clean-up above.
    if (surface != SurfaceClass::Water) addDecal(position, randomRange(5.0f, 6.5f), 0.75f, 60.0f);

    Wreck wreck;
    wreck.position = position;
    wreck.heading = heading;
    wreck.model = model;
    wreck.seat = seat;
    wreck.burnTime = randomRange(8.0f, 13.0f);
    wreck.turretYaw = turretYaw;
    // Drawn even when the rotor stands still, so every wreck uses up the same number of random
    // values here.
    wreck.rotorPhase = randomRange(0.0f, kTwoPi);
    wreck.rotorSpin = rotorSpin;
    wrecks.push_back(wreck);
}

}  // namespace bkn
