// Effects of the simulation's events: impacts and their rings, bullet hits,
// superweapon detonations, deaths of structures, soldiers, aircraft and
// vehicles, fallen town buildings, sales, bridges and muzzle flashes.

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "data/building_def.h"
#include "data/faction_def.h"
#include "data/model_def.h"
#include "data/unit_def.h"
#include "data/weapon_def.h"
#include "fx/effects.h"
#include "render/team_colours.h"
#include "sim/match_event.h"
#include "terrain/terrain.h"

namespace bkn {
namespace {

// Feeds hand-made simulation events to the effects system and checks what each leaves behind:
// particles, lights, decals, shock rings, wrecks and delayed bursts. The tests follow one path:
// fill a MatchEvent, hand it with the shared terrain to update() on an Effects object, then read
// that object's public lists. Particles carry no label for their origin, so the tests recognise
// them by exact values of life, fade, drag, trail rate or colour, and retuning one of these means
// changing the tests too. Random outcomes are checked as ranges, while counts are checked exactly,
// also for NaN and infinite sizes.
constexpr float kEventGround = 1.0f;  // a flat test world's ground
constexpr float kEventLake = 3.0f;    // water level east of x = 80 m
// NaN and infinity stand for broken data. NaN fails ordered comparisons, so a clamp can let it
// through unless it is handled; the cases using these two values expect bounded counts and sizes,
// never an endless loop or an infinite ring.
constexpr float kEventNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kEventInf = std::numeric_limits<float>::infinity();

// Both points lie exactly on their surface, x = 30 being west of the lake's edge at 80 and x = 100
// east of it. A test can therefore use the event's own y as the expected floor.
const glm::vec3 kEventDry{30.0f, kEventGround, 30.0f};
const glm::vec3 kEventWet{100.0f, kEventLake, 30.0f};

// 128 m square of flat ground with a lake over its eastern part.
const Terrain& eventTerrain() {
    // Built once, on first use, and then shared by the tests. It is handed out as const, so no
    // test can change the ground under another.
    static const Terrain terrain = [] {
        Terrain t;
        t.build({.widthCells = 64, .depthCells = 64, .flat = true});
        // Water levels belong to vertices, and a row of cells has one more vertex than cells,
        // hence the <= in both loops. With 64 cells over 128 m a cell is 2 m, so column 40 lies at
        // x = 80 m.
        for (int32_t row = 0; row <= t.depth; ++row)
            for (int32_t col = 40; col <= t.width; ++col) t.setVertexWaterLevel(col, row, kEventLake);
        return t;
    }();
    return terrain;
}

// One explosion as its flash tells it: the flash is 3 x the explosion's size
// and glows 1.7 (1.1 on water).
struct EventBurst {
    float     size;
    float     heat;
    glm::vec3 position;
};

// Recovers the explosions from the particle list, in the order their flashes were added. A burst
// of size 2 shows as a flash sprite of size 6, which is divided by 3 again here.
std::vector<EventBurst> eventBursts(const Effects& effects) {
    std::vector<EventBurst> bursts;
    for (const Particle& p : effects.particles) {
        // The life is compared exactly, which works because it is set from the same literal and
        // not yet aged when the tests look. If the flash's life changes, this finds nothing: tests
        // expecting one burst fail, but those expecting none would pass without checking anything.
        if (p.kind == kParticleSprite && p.variant == kFlashVariant && p.life == 0.09f)
            bursts.push_back({p.size / 3.0f, p.heat, p.position});
    }
    return bursts;
}

// Takes any callable on a Particle whose result converts to bool, so each test can describe its
// particles in place.
template <typename Pred>
size_t eventCountOf(const Effects& effects, Pred pred) {
    size_t n = 0;
    for (const Particle& p : effects.particles) n += pred(p) ? 1 : 0;
    return n;
}

size_t eventChunks(const Effects& effects) {
    return eventCountOf(effects, [](const Particle& p) { return p.kind == kParticleChunk; });
}

// Fields other than kind and position keep their defaults. A test sets just the ones its effect
// reads, and the tests without a weapon, unit or building rely on those pointers being null by
// default.
MatchEvent eventOf(int32_t kind, glm::vec3 position) {
    MatchEvent event;
    event.kind = kind;
    event.position = position;
    return event;
}

// The small slack lets a random value that rounds onto a bound pass. NaN fails both comparisons
// and so counts as out of range.
bool eventInRange(float v, float lo, float hi) { return v >= lo - 1e-5f && v <= hi + 1e-5f; }

//-----------------------------------------------------------------------------
// Impacts
//-----------------------------------------------------------------------------

TEST(EventEffects, ImpactBurstSizeAndRing) {
    // The expected sizes fit 0.55 + 0.45 x splash, held between 0.6 and 4: splash 4 gives 0.55 +
    // 1.8 = 2.35, and splash 20 would give 9.55 but is held to 4. Artillery multiplies by 1.15
    // after the limit, so its largest is 4.6. With no weapon the size is that of splash 1.5.
    struct Case {
        const char*    name;
        bool           weapon;
        ProjectileKind projectile;
        float          splash;
        // A derived ring is 6 x the splash, so splash 4 gives 24 m, while splash 2.9 is too small
        // for one. A given radius wins over that rule in both directions: 7 makes a ring at splash
        // 1, and 0 suppresses the one splash 4 would have.
        float          shockwave;  // the weapon's key; -1 derived
        glm::vec3      at;
        float          burstSize;
        float          burstHeat;
        // The infinite splash is held to the largest burst yet has no ring, as its derived radius
        // would not be finite. NaN falls to the smallest burst, also without a ring.
        float          ringRadius;  // 0: none
        float          ringStrength;
    };
    const Case cases[] = {
        {"no weapon", false, ProjectileKind::Shell, 0.0f, -1.0f, kEventDry, 1.225f, 1.7f, 0.0f, 0.0f},
        {"splash 4", true, ProjectileKind::Shell, 4.0f, -1.0f, kEventDry, 2.35f, 1.7f, 24.0f, 1.0f},
        {"splash 2.9", true, ProjectileKind::Shell, 2.9f, -1.0f, kEventDry, 1.855f, 1.7f, 0.0f, 0.0f},
        {"artillery", true, ProjectileKind::Artillery, 1.0f, -1.0f, kEventDry, 1.15f, 1.7f, 0.0f, 0.0f},
        {"largest", true, ProjectileKind::Shell, 20.0f, -1.0f, kEventDry, 4.0f, 1.7f, 120.0f, 1.0f},
        {"largest artillery", true, ProjectileKind::Artillery, 20.0f, -1.0f, kEventDry, 4.6f, 1.7f, 120.0f, 1.0f},
        {"smallest", true, ProjectileKind::Rocket, 0.0f, -1.0f, kEventDry, 0.6f, 1.7f, 0.0f, 0.0f},
        {"ring given", true, ProjectileKind::Shell, 1.0f, 7.0f, kEventDry, 1.0f, 1.7f, 7.0f, 1.0f},
        {"ring given as none", true, ProjectileKind::Shell, 4.0f, 0.0f, kEventDry, 2.35f, 1.7f, 0.0f, 0.0f},
        {"on water", true, ProjectileKind::Shell, 4.0f, -1.0f, kEventWet, 2.35f, 1.1f, 24.0f, 0.8f},
        {"NaN splash", true, ProjectileKind::Shell, kEventNaN, -1.0f, kEventDry, 0.6f, 1.7f, 0.0f, 0.0f},
        {"endless splash", true, ProjectileKind::Shell, kEventInf, -1.0f, kEventDry, 4.0f, 1.7f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WeaponDef weapon;
        weapon.Projectile = c.projectile;
        weapon.Splash = c.splash;
        weapon.Shockwave = c.shockwave;
        MatchEvent event = eventOf(EventImpact, c.at);
        event.weapon = c.weapon ? &weapon : nullptr;
        // A new Effects for each case starts from the same random seed and with empty lists, so a
        // case gives the same result whatever ran before it.
        Effects effects;
        effects.update(event, eventTerrain(), false);

        const std::vector<EventBurst> bursts = eventBursts(effects);
        ASSERT_EQ(bursts.size(), 1u);
        EXPECT_NEAR(bursts[0].size, c.burstSize, 1e-4f);
        EXPECT_FLOAT_EQ(bursts[0].heat, c.burstHeat);
        // Flying chunks belong to deaths and detonations; a plain impact throws none.
        EXPECT_EQ(eventChunks(effects), 0u);
        // Zero is the table's mark for no ring, and comparing it exactly is fine because it is a
        // literal copied from the table.
        if (c.ringRadius == 0.0f) {
            EXPECT_TRUE(effects.shockwaves.empty());
            continue;
        }
        ASSERT_EQ(effects.shockwaves.size(), 1u);
        EXPECT_FLOAT_EQ(effects.shockwaves[0].radius, c.ringRadius);
        EXPECT_FLOAT_EQ(effects.shockwaves[0].strength, c.ringStrength);
        EXPECT_FLOAT_EQ(effects.shockwaves[0].position.y, c.at.y);
    }

    // An impact under the lake's surface bursts on it, and so does its ring.
    WeaponDef weapon;
    weapon.Splash = 4.0f;
    // At y = 1.5 the point is over the lake bed at 1 but under the surface at 3, so the ring must
    // be lifted to 3 and not left at the event's height.
    MatchEvent event = eventOf(EventImpact, {100.0f, 1.5f, 30.0f});
    event.weapon = &weapon;
    Effects effects;
    effects.update(event, eventTerrain(), false);
    ASSERT_EQ(effects.shockwaves.size(), 1u);
    EXPECT_FLOAT_EQ(effects.shockwaves[0].position.y, kEventLake);
}

// A bullet takes a path of its own: a single puff, with sparks only where it meets something dry
// or solid. The position decides which. Near a surface the hit is moved onto it, and high up it
// stays where it happened, as against an aircraft.
TEST(EventEffects, BulletHitsByWhatTheyStrike) {
    struct Case {
        const char* name;
        glm::vec3   at;
        size_t      sprites;
        size_t      sparks;
        // The hit at y = 4 is a metre above the lake and still counts as a hit on the water, so
        // its particles drop to 3. The one at y = 10 is 9 m above the ground and keeps its height.
        float       y;  // of every particle
    };
    const Case cases[] = {
        {"dry ground", kEventDry, 1, 1, kEventGround},
        {"below the water's surface", {100.0f, 1.5f, 30.0f}, 1, 0, kEventLake},
        {"just over the water", {100.0f, 4.0f, 30.0f}, 1, 0, kEventLake},
        {"in the air", {30.0f, 10.0f, 30.0f}, 1, 3, 10.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WeaponDef weapon;
        weapon.Projectile = ProjectileKind::Bullet;
        weapon.Splash = 5.0f;  // a bullet makes no burst and no ring whatever its splash
        MatchEvent event = eventOf(EventImpact, c.at);
        event.weapon = &weapon;
        Effects effects;
        effects.update(event, eventTerrain(), false);

        EXPECT_EQ(eventCountOf(effects, [](const Particle& p) { return p.kind == kParticleSprite; }), c.sprites);
        EXPECT_EQ(eventCountOf(effects, [](const Particle& p) { return p.kind == kParticleSpark; }), c.sparks);
        for (const Particle& p : effects.particles) EXPECT_FLOAT_EQ(p.position.y, c.y);
        EXPECT_TRUE(eventBursts(effects).empty());
        EXPECT_TRUE(effects.lights.empty());
        EXPECT_TRUE(effects.decals.empty());
        EXPECT_TRUE(effects.shockwaves.empty());
    }
}

// The blast is placed on the floor below or above the event, not at the event's own height: one
// case bursts 39 m over the ground, the other 2.5 m under the lake's surface, and both must end up
// on the surface.
TEST(EventEffects, SuperweaponDetonationStandsOnGroundOrWater) {
    struct Case {
        const char* name;
        glm::vec3   at;
        float       floor;
    };
    const Case cases[] = {
        {"high over dry ground", {30.0f, 40.0f, 30.0f}, kEventGround},
        {"under the lake", {100.0f, 0.5f, 30.0f}, kEventLake},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SuperweaponDef superweapon;
        superweapon.Radius = 20.0f;
        // An event can carry both definitions. If the weapon were looked at first, this bullet
        // would reduce the detonation to a puff.
        WeaponDef bullet;  // the superweapon alone decides
        bullet.Projectile = ProjectileKind::Bullet;
        MatchEvent event = eventOf(EventImpact, c.at);
        event.superweapon = &superweapon;
        event.weapon = &bullet;
        Effects effects;
        effects.update(event, eventTerrain(), false);

        // Flash, fireball 40, smoke 30, column 28, cap 22, surge 44, sparks 70, chunks 60.
        EXPECT_EQ(effects.particles.size(), 295u);
        EXPECT_EQ(eventChunks(effects), 60u);
        EXPECT_EQ(eventCountOf(effects, [](const Particle& p) { return p.trailRate == 12.0f; }), 15u);
        ASSERT_EQ(effects.lights.size(), 2u);
        // The lengths here are multiples of the radius of 20: the first light and the ring 5 x,
        // the second light 3.5 x, the scorch 2.4 x. The flash grows from 3 x to 4 x and stands 0.3
        // x, or 6 m, above the floor.
        EXPECT_FLOAT_EQ(effects.lights[0].radius, 100.0f);
        EXPECT_FLOAT_EQ(effects.lights[1].radius, 70.0f);
        EXPECT_EQ(effects.lights[1].flicker, 1);
        ASSERT_EQ(effects.shockwaves.size(), 1u);
        EXPECT_FLOAT_EQ(effects.shockwaves[0].radius, 100.0f);
        EXPECT_FLOAT_EQ(effects.shockwaves[0].position.y, c.floor);
        ASSERT_EQ(effects.decals.size(), 1u);
        EXPECT_FLOAT_EQ(effects.decals[0].size, 48.0f);
        EXPECT_FLOAT_EQ(effects.decals[0].life, 150.0f);
        // The flash has to be added first, since it is looked up by its place in the list.
        const Particle& flash = effects.particles.front();
        EXPECT_EQ(flash.variant, kFlashVariant);
        EXPECT_FLOAT_EQ(flash.position.y, c.floor + 6.0f);
        EXPECT_FLOAT_EQ(flash.size, 60.0f);
        EXPECT_FLOAT_EQ(flash.targetSize, 80.0f);
        // The great flash shares the ordinary flash's variant but must not match the rest of the
        // test in eventBursts, so a detonation counts as no ordinary explosion.
        EXPECT_TRUE(eventBursts(effects).empty());
    }
}

//-----------------------------------------------------------------------------
// Deaths
//-----------------------------------------------------------------------------

TEST(EventEffects, StructureDeathScalesItsDelayedBurstsByFootprint) {
    struct Case {
        float   sizeX, sizeZ;
        size_t  bursts;
        // The seats include -1 and 42 to show that a colour is looked up for an owner outside the
        // usual range as well.
        int32_t seat;
    };
    const Case cases[] = {
        {10.0f, 10.0f, 4, 0},   // 100 / 30 = 3, raised to 4
        {30.0f, 30.0f, 12, 1},  // 30, held to 12
        {18.0f, 10.0f, 6, 2},
        {12.0f, 6.0f, 4, -1},
        {kEventInf, 10.0f, 12, 42},
    };
    const glm::vec3 centre{40.0f, kEventGround, 40.0f};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.sizeX) + " x " + std::to_string(c.sizeZ));
        MatchEvent event = eventOf(EventDeath, centre);
        event.size = {c.sizeX, c.sizeZ};
        event.owner = c.seat;
        Effects effects;
        effects.update(event, eventTerrain(), false);

        ASSERT_EQ(effects.delayedBursts.size(), c.bursts);
        EXPECT_EQ(eventChunks(effects), 40u);
        EXPECT_EQ(eventCountOf(effects, [](const Particle& p) { return p.kind == 0 && p.fadeIn == 0.15f; }), 30u);
        EXPECT_EQ(eventCountOf(effects, [](const Particle& p) { return p.trailRate == 10.0f; }), 8u);
        // Every sixth chunk wears the owner's colour, darkened; any seat has one.
        const glm::vec3 team = glm::vec3(teamColour(c.seat)) * 0.5f + glm::vec3(0.05f, 0.0475f, 0.0425f);
        // Of 40 chunks, numbers 0, 6, 12 and so on to 36 are painted, which makes 7. The colours
        // are compared exactly, so the expected one must be worked out with the same arithmetic;
        // an equal formula that rounds differently could find none.
        EXPECT_EQ(eventCountOf(effects, [&](const Particle& p) { return p.kind == 2 && p.colour == team; }), 7u);

        ASSERT_EQ(effects.wrecks.size(), 1u);
        const Wreck& ruin = effects.wrecks[0];
        // The ruin keeps the size as it came, even an infinite one, and has no model: the
        // footprint is what describes it.
        EXPECT_EQ(ruin.sizeX, c.sizeX);
        EXPECT_EQ(ruin.sizeZ, c.sizeZ);
        EXPECT_EQ(ruin.model, nullptr);
        EXPECT_EQ(ruin.seat, c.seat);
        EXPECT_EQ(ruin.isBody, 0);
        EXPECT_TRUE(eventInRange(ruin.burnTime, 12.0f, 18.0f));

        const std::vector<EventBurst> bursts = eventBursts(effects);
        ASSERT_EQ(bursts.size(), 1u);
        EXPECT_NEAR(bursts[0].size, 2.2f, 1e-5f);
        // A flash sits 0.4 x its size above the explosion, and this explosion is 2 m above the
        // structure's base: 1 + 2 + 0.88 = 3.88.
        EXPECT_FLOAT_EQ(bursts[0].position.y, centre.y + 2.0f + 0.4f * 2.2f);
        size_t ruinDecals = 0;
        for (const Decal& d : effects.decals) ruinDecals += d.strength == 0.8f && d.life == 90.0f ? 1 : 0;
        EXPECT_EQ(ruinDecals, 1u);
        // With an infinite side the ring is left out, and the bounds below would compare against
        // infinity, so the case ends here.
        if (!std::isfinite(c.sizeX)) {
            EXPECT_TRUE(effects.shockwaves.empty());
            continue;
        }
        ASSERT_EQ(effects.shockwaves.size(), 1u);
        // The ring and the scorch follow the longer side. For 18 x 10 the ring is 18 x 0.6 + 12 =
        // 22.8 m and the scorch 23.4 m.
        EXPECT_FLOAT_EQ(effects.shockwaves[0].radius, std::max(c.sizeX, c.sizeZ) * 0.6f + 12.0f);
        EXPECT_FLOAT_EQ(effects.shockwaves[0].strength, 0.8f);
        // This reads the last decal, so the ruin's scorch has to be added after the explosion's
        // own.
        EXPECT_FLOAT_EQ(effects.decals.back().size, std::max(c.sizeX, c.sizeZ) * 1.3f);
        // Scattered over the footprint along the world axes, 1 to 5 m up.
        for (const DelayedBurst& b : effects.delayedBursts) {
            EXPECT_LE(std::fabs(b.position.x - centre.x), 0.5f * c.sizeX + 1e-4f);
            EXPECT_LE(std::fabs(b.position.z - centre.z), 0.5f * c.sizeZ + 1e-4f);
            EXPECT_TRUE(eventInRange(b.position.y - centre.y, 1.0f, 5.0f));
            EXPECT_TRUE(eventInRange(b.delay, 0.1f, 1.8f));
            // The delayed bursts run from half the size of the main one, 2.2, up to its full size.
            EXPECT_TRUE(eventInRange(b.size, 1.1f, 2.2f));
        }
    }
}

// A ruin keeps its angle if the building is civilian or may turn freely, and if the angle is not a
// quarter turn. In the other cases, and when the event names no building, the heading becomes 0.
// The value 1.5707964 is a quarter turn in radians.
TEST(EventEffects, RuinKeepsOnlyAFreelyTurnedHeading) {
    struct Case {
        const char* name;
        bool        building, civilian, freeTurn;
        float       heading;
        float       kept;
    };
    const Case cases[] = {
        {"civilian at an angle", true, true, false, 0.3f, 0.3f},
        {"free turn at an angle", true, false, true, 0.3f, 0.3f},
        {"civilian at a quarter turn", true, true, false, 1.5707964f, 0.0f},
        {"military at an angle", true, false, false, 0.3f, 0.0f},
        {"no building", false, false, false, 0.3f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BuildingDef def;
        def.Civilian = c.civilian;
        def.FreeTurn = c.freeTurn;
        MatchEvent event = eventOf(EventDeath, {40.0f, kEventGround, 40.0f});
        event.size = {8.0f, 8.0f};
        event.heading = c.heading;
        event.buildingDef = c.building ? &def : nullptr;
        Effects effects;
        effects.update(event, eventTerrain(), false);
        ASSERT_EQ(effects.wrecks.size(), 1u);
        EXPECT_FLOAT_EQ(effects.wrecks[0].heading, c.kept);
    }
}

TEST(EventEffects, InfantryDeathLeavesABodyThatLooksLikeTheSoldier) {
    struct Case {
        int32_t  entity;
        bool     prone;
        // Entity 7 gives 18581050327, which wraps to 1401181143 in 32 bits and shifts to 5473363.
        // For -1 the id is first taken as unsigned, so the product wraps to 1640531535 and the
        // result is 6408326. The seed thus follows from the id alone and uses no random draw.
        uint32_t variantSeed;  // (entity x 2654435761) >> 8, wrapping
    };
    const Case cases[] = {{7, false, 5473363u}, {123456, true, 64942u}, {-1, false, 6408326u}};
    ModelDef model;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entity);
        MatchEvent event = eventOf(EventDeath, kEventDry);
        event.infantry = 1;
        event.subject = c.entity;
        event.model = &model;
        event.owner = 3;
        event.heading = 1.0f;
        event.turretYaw = 0.5f;
        // The infantry flag has to be tested before the airborne one; otherwise this body would
        // become a falling wreck.
        event.airborne = 1;  // a soldier is a soldier, wherever he falls
        Effects effects;
        // Whether the soldier was prone is not part of the event but comes as the third argument,
        // and is kept on the body as wasProne. The other tests pass false.
        effects.update(event, eventTerrain(), c.prone);

        ASSERT_EQ(effects.particles.size(), 3u);
        for (const Particle& puff : effects.particles) {
            EXPECT_FLOAT_EQ(puff.position.y, kEventGround + 0.3f);
            EXPECT_FLOAT_EQ(puff.opacity, 0.45f);
            EXPECT_FLOAT_EQ(puff.targetSize, 1.2f);
        }
        ASSERT_EQ(effects.wrecks.size(), 1u);
        const Wreck& body = effects.wrecks[0];
        EXPECT_EQ(body.isBody, 1);
        EXPECT_EQ(body.wasProne, c.prone ? 1 : 0);
        EXPECT_EQ(body.variantSeed, c.variantSeed);
        EXPECT_EQ(body.model, &model);
        EXPECT_EQ(body.seat, 3);
        EXPECT_FLOAT_EQ(body.heading, 1.0f);
        EXPECT_FLOAT_EQ(body.turretYaw, 0.5f);
        // Zero means the body does not burn, unlike the hulks of vehicles and structures.
        EXPECT_EQ(body.burnTime, 0.0f);
        EXPECT_TRUE(effects.lights.empty());
        EXPECT_TRUE(effects.decals.empty());
        EXPECT_TRUE(effects.fallingWrecks.empty());
    }
}

// Height decides first: 29 m up the aircraft becomes a falling wreck, while 1 m up it is a wreck
// at once, although the airborne flag is set in both cases. The speed then chooses how it falls: a
// slow one spins about its vertical axis and rolls little, a fast one keeps its heading and rolls
// hard.
TEST(EventEffects, AircraftFallOrWreckByWhereTheyDie) {
    UnitDef helicopter;
    helicopter.Air = true;
    UnitDef jet;
    jet.Air = true;
    jet.Jet = true;
    struct Case {
        const char*    name;
        const UnitDef* unit;
        glm::vec3      at;
        glm::vec3      velocity;
        bool           falls;
        float          yawLo, yawHi;    // |yaw rate|
        // The slow roll range is 0.15 x the fast one: 1.5 to 3.5 becomes 0.225 to 0.525. The table
        // holds magnitudes, as the sign is drawn at random.
        float          rollLo, rollHi;  // |roll rate|
        // Only a known helicopter has a turning rotor. A jet has none, and neither does an
        // aircraft whose unit definition is null, though that one still falls.
        float          rotorSpin;
    };
    const Case cases[] = {
        {"hovering helicopter", &helicopter, {30.0f, 30.0f, 30.0f}, {3.0f, -2.0f, 4.0f}, true, 2.5f, 4.0f, 0.225f,
         0.525f, 28.0f},
        {"fast helicopter", &helicopter, {30.0f, 30.0f, 30.0f}, {20.0f, 0.0f, 0.0f}, true, 0.0f, 0.0f, 1.5f, 3.5f,
         28.0f},
        {"fast jet", &jet, {30.0f, 30.0f, 30.0f}, {60.0f, 0.0f, -10.0f}, true, 0.0f, 0.0f, 1.5f, 3.5f, 0.0f},
        {"slow aircraft of no known type", nullptr, {30.0f, 30.0f, 30.0f}, {0.0f, 0.0f, 0.0f}, true, 2.5f, 4.0f,
         0.225f, 0.525f, 0.0f},
        {"helicopter on the ground", &helicopter, {30.0f, 2.0f, 30.0f}, {0.0f, 0.0f, 0.0f}, false, 0, 0, 0, 0, 28.0f},
        {"jet on the ground", &jet, {30.0f, 2.0f, 30.0f}, {0.0f, 0.0f, 0.0f}, false, 0, 0, 0, 0, 0.0f},
    };
    ModelDef model;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MatchEvent event = eventOf(EventDeath, c.at);
        event.unitDef = c.unit;
        event.airborne = 1;
        event.direction = c.velocity;
        event.heading = 2.0f;
        event.model = &model;
        event.owner = 5;
        Effects effects;
        effects.update(event, eventTerrain(), false);

        const std::vector<EventBurst> bursts = eventBursts(effects);
        ASSERT_EQ(bursts.size(), 1u);
        if (!c.falls) {
            EXPECT_TRUE(effects.fallingWrecks.empty());
            ASSERT_EQ(effects.wrecks.size(), 1u);
            EXPECT_FLOAT_EQ(effects.wrecks[0].rotorSpin, c.rotorSpin);
            EXPECT_NEAR(bursts[0].size, 1.7f, 1e-5f);
            continue;
        }
        // The burst in the air is smaller, 1.1 against the 1.7 of a wreck on the ground, and it
        // leaves no decal, since nothing has touched the ground yet.
        EXPECT_NEAR(bursts[0].size, 1.1f, 1e-5f);
        EXPECT_TRUE(effects.wrecks.empty());
        EXPECT_TRUE(effects.decals.empty());
        ASSERT_EQ(effects.fallingWrecks.size(), 1u);
        const FallingWreck& falling = effects.fallingWrecks[0];
        EXPECT_EQ(falling.position, c.at);
        EXPECT_EQ(falling.velocity, c.velocity);
        EXPECT_FLOAT_EQ(falling.heading, 2.0f);
        EXPECT_EQ(falling.pitch, 0.0f);
        EXPECT_EQ(falling.roll, 0.0f);
        EXPECT_EQ(falling.model, &model);
        EXPECT_EQ(falling.seat, 5);
        EXPECT_TRUE(eventInRange(std::fabs(falling.yawRate), c.yawLo, c.yawHi));
        EXPECT_TRUE(eventInRange(std::fabs(falling.rollRate), c.rollLo, c.rollHi));
        EXPECT_FLOAT_EQ(falling.rotorSpin, c.rotorSpin);
        EXPECT_TRUE(eventInRange(falling.rotorPhase, 0.0f, 6.2832f));
    }

    // Both ways round, over many deaths.
    Effects effects;
    MatchEvent event = eventOf(EventDeath, {30.0f, 30.0f, 30.0f});
    event.airborne = 1;
    event.unitDef = &helicopter;
    for (int32_t i = 0; i < 40; ++i) effects.update(event, eventTerrain(), false);
    size_t yawLeft = 0, rollLeft = 0;
    for (const FallingWreck& f : effects.fallingWrecks) {
        yawLeft += f.yawRate < 0.0f ? 1 : 0;
        rollLeft += f.rollRate < 0.0f ? 1 : 0;
    }
    // The bounds allow 6 to 34 of 40 to turn left. That is wide enough for any fair draw, yet it
    // fails if a sign is fixed or nearly so.
    EXPECT_GT(yawLeft, 5u);
    EXPECT_LT(yawLeft, 35u);
    EXPECT_GT(rollLeft, 5u);
    EXPECT_LT(rollLeft, 35u);
}

// The explosion of a vehicle is of the land kind wherever it dies, with heat 1.7 where an impact
// on water has 1.1. What water changes is the decals: neither the explosion nor the hulk leaves a
// scorch there.
TEST(EventEffects, VehicleWreckBurnsAsLandEvenOnWater) {
    struct Case {
        const char* name;
        glm::vec3   at;
        size_t      wreckScorches;
        size_t      decals;  // the explosion's scorch and the hulk's
    };
    const Case cases[] = {
        {"dry ground", kEventDry, 1, 2},
        {"water", kEventWet, 0, 0},
    };
    ModelDef model;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MatchEvent event = eventOf(EventDeath, c.at);
        event.model = &model;
        event.owner = 4;
        event.heading = 0.7f;
        event.turretYaw = -1.2f;
        Effects effects;
        effects.update(event, eventTerrain(), false);

        // The hulk's own scorch, apart from the explosion's.
        size_t scorches = 0;
        for (const Decal& d : effects.decals) {
            // Strength 0.75 tells the hulk's scorch from the explosion's, so the two can be
            // counted apart: on dry ground one of the two decals passes.
            if (d.strength != 0.75f) continue;
            ++scorches;
            EXPECT_TRUE(eventInRange(d.size, 5.0f, 6.5f));
            EXPECT_FLOAT_EQ(d.life, 60.0f);
        }
        EXPECT_EQ(scorches, c.wreckScorches);
        EXPECT_EQ(effects.decals.size(), c.decals);
        // A burning hulk, not a water column: the land explosion's flash, a metre up.
        const std::vector<EventBurst> bursts = eventBursts(effects);
        ASSERT_EQ(bursts.size(), 1u);
        EXPECT_NEAR(bursts[0].size, 1.7f, 1e-5f);
        EXPECT_FLOAT_EQ(bursts[0].heat, 1.7f);
        // On the lake this is 3 + 1 + 0.68 = 4.68, measured from the event's height.
        EXPECT_FLOAT_EQ(bursts[0].position.y, c.at.y + 1.0f + 0.4f * 1.7f);
        EXPECT_EQ(eventCountOf(effects, [](const Particle& p) { return p.kind == 1 && p.heatDecay == 0.9f; }), 12u);

        ASSERT_EQ(effects.wrecks.size(), 1u);
        const Wreck& wreck = effects.wrecks[0];
        EXPECT_EQ(wreck.position, c.at);
        EXPECT_FLOAT_EQ(wreck.heading, 0.7f);
        EXPECT_FLOAT_EQ(wreck.turretYaw, -1.2f);
        EXPECT_EQ(wreck.model, &model);
        EXPECT_EQ(wreck.seat, 4);
        EXPECT_EQ(wreck.isBody, 0);
        // A vehicle's wreck is drawn from its model, so the footprint that describes a ruin stays
        // 0 here.
        EXPECT_EQ(wreck.sizeX, 0.0f);
        EXPECT_EQ(wreck.hash, 0u);
        EXPECT_EQ(wreck.rotorSpin, 0.0f);
        EXPECT_TRUE(eventInRange(wreck.burnTime, 8.0f, 13.0f));
    }
}

//-----------------------------------------------------------------------------
// Town buildings, sales and bridges
//-----------------------------------------------------------------------------

// A hulk sinking in water takes nothing from a full list of decals.
TEST(EventEffects, WreckOnWaterKeepsAFullDecalList) {
    Effects effects;
    // Each decal's x is its own index. If the wreck replaced, dropped or reordered even one, the
    // comparison below would find the wrong number.
    for (size_t i = 0; i < kMaxDecals; ++i) effects.addDecal({float(i), 0.0f, 0.0f}, 1.0f, 0.5f, 100.0f);
    ModelDef   model;
    MatchEvent event = eventOf(EventDeath, kEventWet);
    event.model = &model;
    effects.update(event, eventTerrain(), false);
    ASSERT_EQ(effects.decals.size(), kMaxDecals);
    for (size_t i = 0; i < kMaxDecals; ++i) EXPECT_EQ(effects.decals[i].x, float(i));
    EXPECT_EQ(effects.wrecks.size(), 1u);
}

// The dust count is the area divided by 8, rounded down and held between 16 and 60: 16 x 16 gives
// 256 / 8 = 32. Infinity takes the upper limit and NaN the lower. The building leaves a scorch and
// debris, but no wreck.
TEST(EventEffects, TownBuildingFallsWithinItsTurnedFootprint) {
    struct Case {
        float  sizeX, sizeZ;
        size_t dust;
    };
    const Case cases[] = {
        {10.0f, 10.0f, 16},  // 12, raised to 16
        {16.0f, 16.0f, 32},
        {40.0f, 30.0f, 60},  // 150, held to 60
        {kEventNaN, 10.0f, 16},
        {kEventInf, 10.0f, 60},
    };
    const glm::vec3 centre{40.0f, kEventGround, 40.0f};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.sizeX) + " x " + std::to_string(c.sizeZ));
        MatchEvent event = eventOf(EventTownBuildingFell, centre);
        event.size = {c.sizeX, c.sizeZ};
        Effects effects;
        effects.update(event, eventTerrain(), false);
        EXPECT_EQ(eventCountOf(effects, [](const Particle& p) { return p.kind == 0 && p.fadeIn == 0.1f; }), c.dust);
        EXPECT_EQ(eventChunks(effects), 24u);
        const std::vector<EventBurst> bursts = eventBursts(effects);
        ASSERT_EQ(bursts.size(), 1u);
        EXPECT_NEAR(bursts[0].size, 1.6f, 1e-5f);
        size_t decals = 0;
        for (const Decal& d : effects.decals) decals += d.strength == 0.6f && d.life == 90.0f ? 1 : 0;
        EXPECT_EQ(decals, 1u);
        EXPECT_TRUE(effects.wrecks.empty());
    }

    // A long house a quarter turn round: its debris lies along z, its dust blows outward.
    MatchEvent event = eventOf(EventTownBuildingFell, centre);
    event.size = {20.0f, 4.0f};
    // The size is given along the house's own axes and the heading turns it, so 20 x 4 reaches 10
    // m either way along z and 2 m along x. The decal is 1.2 x the longer side, 24 m.
    event.heading = 1.5707964f;
    Effects effects;
    effects.update(event, eventTerrain(), false);
    EXPECT_FLOAT_EQ(effects.decals.back().size, 24.0f);
    float reachZ = 0.0f;
    for (const Particle& p : effects.particles) {
        if (p.kind != kParticleChunk && !(p.kind == 0 && p.fadeIn == 0.1f)) continue;
        // The second component of this vector is the world's z, so offset.y below is a distance
        // along the ground and not a height.
        const glm::vec2 offset(p.position.x - centre.x, p.position.z - centre.z);
        EXPECT_LE(std::fabs(offset.x), 2.0f + 1e-3f);
        EXPECT_LE(std::fabs(offset.y), 10.0f + 1e-3f);
        reachZ = std::max(reachZ, std::fabs(offset.y));
        if (p.kind == 0) {
            // A positive dot product of offset and velocity means that the dust moves away from
            // the centre.
            EXPECT_GT(offset.x * p.velocity.x + offset.y * p.velocity.z, 0.0f);
        }
    }
    // The limits above would also hold if the debris were heaped at the centre. This asks that
    // some of it lies well out along the length.
    EXPECT_GT(reachZ, 4.0f);
}

// The dust is the area divided by 6, with the same limits of 16 and 60 as a fallen house: 12 x 12
// gives 24. A sale is no explosion, so it makes dust alone, and the structure goes into its own
// list to fade out.
TEST(EventEffects, SaleFadesTheStructureInADustCloud) {
    struct Case {
        float  sizeX, sizeZ;
        size_t dust;
    };
    const Case cases[] = {
        {12.0f, 12.0f, 24},
        {4.0f, 4.0f, 16},    // 2, raised to 16
        {40.0f, 40.0f, 60},  // 266, held to 60
        {kEventInf, 8.0f, 60},
        {kEventNaN, 8.0f, 16},
    };
    BuildingDef building;
    FactionDef  faction;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.sizeX) + " x " + std::to_string(c.sizeZ));
        MatchEvent event = eventOf(EventStructureSold, kEventDry);
        event.size = {c.sizeX, c.sizeZ};
        event.buildingDef = &building;
        event.faction = &faction;
        event.owner = 6;
        event.heading = 0.25f;
        // The event's factor becomes the sold structure's progress, so one sold while 0.4 built
        // fades from that state.
        event.factor = 0.4f;
        Effects effects;
        effects.update(event, eventTerrain(), false);

        EXPECT_EQ(effects.particles.size(), c.dust);
        for (const Particle& p : effects.particles) {
            EXPECT_FLOAT_EQ(p.opacity, 0.7f);
            EXPECT_TRUE(eventInRange(p.fadeIn, 0.05f, 0.8f));
        }
        ASSERT_EQ(effects.soldStructures.size(), 1u);
        const SoldStructure& sold = effects.soldStructures[0];
        EXPECT_EQ(sold.position, kEventDry);
        EXPECT_FLOAT_EQ(sold.heading, 0.25f);
        EXPECT_EQ(sold.building, &building);
        EXPECT_EQ(sold.faction, &faction);
        EXPECT_EQ(sold.seat, 6);
        EXPECT_FLOAT_EQ(sold.progress, 0.4f);
        EXPECT_EQ(sold.age, 0.0f);
        EXPECT_TRUE(effects.decals.empty());
        EXPECT_TRUE(effects.lights.empty());
    }

    // Without a building nothing at all, not even a random draw.
    MatchEvent event = eventOf(EventStructureSold, kEventDry);
    event.size = {12.0f, 12.0f};
    Effects effects;
    effects.update(event, eventTerrain(), false);
    EXPECT_TRUE(effects.particles.empty());
    EXPECT_TRUE(effects.soldStructures.empty());
    // An unchanged random state matters because a stray draw would shift the random values of the
    // effects that follow.
    EXPECT_EQ(effects.rngState, kEffectsSeed);
}

// The bridge breaks into length / 8 segments, rounded down and held between 2 and 8: 40 m gives 5,
// while 10 m gives 1, raised to 2. Each segment has one explosion, 6 chunks and 5 puffs of dust,
// and over water 8 splashes as well. NaN takes the lower limit and infinity the upper.
TEST(EventEffects, BridgeFallsInSegmentsAlongItsLength) {
    struct Case {
        const char* name;
        float       length, width;
        glm::vec3   midpoint;
        glm::vec3   along;
        size_t      segments;
        // Zero can serve as the mark for dry ground because both real floors, 1 and 3, lie above
        // it.
        float       floor;  // 0: no splashes
    };
    const glm::vec3 dryMid{30.0f, 6.0f, 64.0f};
    const glm::vec3 wetMid{100.0f, 6.0f, 64.0f};
    const glm::vec3 alongZ{0.0f, 0.0f, 1.0f};
    const Case      cases[] = {
        {"100 m", 100.0f, 8.0f, dryMid, alongZ, 8, 0.0f},  // 12.5, held to 8
        {"10 m", 10.0f, 8.0f, dryMid, alongZ, 2, 0.0f},
        {"40 m over the lake", 40.0f, 6.0f, wetMid, alongZ, 5, kEventLake},
        {"40 m along x", 40.0f, 6.0f, {40.0f, 6.0f, 30.0f}, {1.0f, 0.0f, 0.0f}, 5, 0.0f},
        {"NaN long", kEventNaN, 6.0f, dryMid, alongZ, 2, 0.0f},
        {"endless", kEventInf, 6.0f, dryMid, alongZ, 8, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MatchEvent event = eventOf(EventBridgeDown, c.midpoint);
        event.size = {c.length, c.width};
        event.direction = c.along;
        Effects effects;
        effects.update(event, eventTerrain(), false);

        EXPECT_EQ(eventBursts(effects).size(), c.segments);
        EXPECT_EQ(eventChunks(effects), 6 * c.segments);
        // Splashes and dust are told apart by their exact colours. Splashes start on the water and
        // dust a metre above the floor, not at the bridge's deck, which is at y = 6.
        const auto isSplash = [](const Particle& p) {
            return p.kind == 0 && p.colour == glm::vec3(0.85f, 0.9f, 0.92f);
        };
        const auto isDust = [](const Particle& p) {
            return p.kind == 0 && p.colour == glm::vec3(0.55f, 0.52f, 0.48f);
        };
        EXPECT_EQ(eventCountOf(effects, isSplash), c.floor > 0.0f ? 8 * c.segments : 0u);
        EXPECT_EQ(eventCountOf(effects, isDust), 5 * c.segments);
        const float floor = c.floor > 0.0f ? c.floor : kEventGround;
        for (const Particle& p : effects.particles) {
            if (isSplash(p)) {
                EXPECT_FLOAT_EQ(p.position.y, floor);
            }
            if (isDust(p)) {
                EXPECT_FLOAT_EQ(p.position.y, floor + 1.0f);
            }
        }
        // With a NaN or infinite length there are no segment centres to compare with, so only the
        // counts and heights are checked.
        if (!std::isfinite(c.length)) continue;
        // Each chunk lies at one of the segment centres along the bridge, spread across it.
        const float step = c.length / static_cast<float>(c.segments);
        for (const Particle& p : effects.particles) {
            if (p.kind != kParticleChunk) continue;
            const glm::vec3 d = p.position - c.midpoint;
            const float     a = d.x * c.along.x + d.z * c.along.z;
            // Turns the distance along the bridge back into a segment number. At 40 m with 5
            // segments the step is 8 and the centres lie at -16, -8, 0, 8 and 16; for -16 this
            // gives (-16 + 20) / 8 - 0.5 = 0, and for 16 it gives 4.
            const float     slot = (a + 0.5f * c.length) / step - 0.5f;
            EXPECT_NEAR(slot, std::round(slot), 1e-3f);
            EXPECT_TRUE(eventInRange(std::round(slot), 0.0f, static_cast<float>(c.segments - 1)));
            // The cross product of the offset with the unit direction is the distance sideways
            // from the bridge's centre line, limited to half the width.
            EXPECT_LE(std::fabs(d.x * c.along.z - d.z * c.along.x), 0.5f * c.width + 1e-3f);
        }
    }
}

//-----------------------------------------------------------------------------
// Shots
//-----------------------------------------------------------------------------

TEST(EventEffects, MuzzleFlashByProjectile) {
    struct Case {
        const char*    name;
        bool           weapon;
        ProjectileKind projectile;
        glm::vec3      at;
        size_t         particles;  // flash, jets, cloud, side puffs, ground blast
        size_t         groundBlast;
        // Measured against the shell's 8 m, a rocket's light is 0.8 x, an artillery piece's 1.8 x
        // and a bullet's half.
        float          lightRadius;
    };
    const Case cases[] = {
        {"bullet", true, ProjectileKind::Bullet, {30.0f, 2.0f, 30.0f}, 1, 0, 4.0f},
        {"shell", true, ProjectileKind::Shell, {30.0f, 2.0f, 30.0f}, 18, 6, 8.0f},
        {"no weapon", false, ProjectileKind::Bullet, {30.0f, 2.0f, 30.0f}, 18, 6, 8.0f},
        {"rocket", true, ProjectileKind::Rocket, {30.0f, 2.0f, 30.0f}, 12, 4, 6.4f},
        {"artillery", true, ProjectileKind::Artillery, {30.0f, 2.0f, 30.0f}, 26, 10, 14.4f},
        {"shell 5 m up", true, ProjectileKind::Shell, {30.0f, 6.0f, 30.0f}, 12, 0, 8.0f},
        {"shell over water", true, ProjectileKind::Shell, {100.0f, 4.0f, 30.0f}, 12, 0, 8.0f},
    };
    const glm::vec3 dir{0.0f, 0.0f, 1.0f};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WeaponDef weapon;
        weapon.Projectile = c.projectile;
        MatchEvent event = eventOf(EventShot, c.at);
        event.direction = dir;
        event.weapon = c.weapon ? &weapon : nullptr;
        Effects effects;
        effects.update(event, eventTerrain(), false);

        EXPECT_EQ(effects.particles.size(), c.particles);
        ASSERT_EQ(effects.lights.size(), 1u);
        EXPECT_NEAR(effects.lights[0].radius, c.lightRadius, 1e-5f);
        EXPECT_EQ(effects.lights[0].flicker, 0);
        EXPECT_TRUE(effects.shockwaves.empty());
        ASSERT_FALSE(effects.particles.empty());
        const Particle& flash = effects.particles.front();
        EXPECT_EQ(flash.variant, kFlashVariant);
        EXPECT_EQ(flash.opacity, 0.0f);
        // The blast lifts dust half a metre off the ground.
        EXPECT_EQ(eventCountOf(effects, [](const Particle& p) { return p.position.y == kEventGround + 0.5f; }),
                  c.groundBlast);
        // The jets blow forward, a rocket's backward.
        for (const Particle& p : effects.particles) {
            // A drag of 9 marks the jets. A bullet makes nothing but its flash, so the loop has
            // nothing to check there.
            if (p.drag != 9.0f) continue;
            const float forward = glm::dot(p.velocity, dir);
            if (c.projectile == ProjectileKind::Rocket) {
                EXPECT_LT(forward, 0.0f);
            } else {
                EXPECT_GT(forward, 0.0f);
            }
        }
    }

    struct RingCase {
        float  muzzleShockwave;
        size_t rings;
    };
    // Only a positive, finite radius makes a ring. Unlike an impact's key, a negative value here
    // does not ask for a derived one.
    const RingCase rings[] = {{6.0f, 1}, {0.0f, 0}, {-2.0f, 0}, {kEventNaN, 0}, {kEventInf, 0}};
    for (const RingCase& c : rings) {
        SCOPED_TRACE(c.muzzleShockwave);
        WeaponDef weapon;
        weapon.MuzzleShockwave = c.muzzleShockwave;
        MatchEvent event = eventOf(EventShot, {30.0f, 2.0f, 30.0f});
        event.direction = dir;
        event.weapon = &weapon;
        Effects effects;
        effects.update(event, eventTerrain(), false);
        ASSERT_EQ(effects.shockwaves.size(), c.rings);
        if (c.rings == 0) continue;
        EXPECT_FLOAT_EQ(effects.shockwaves[0].radius, 6.0f);
        EXPECT_FLOAT_EQ(effects.shockwaves[0].strength, 0.7f);
    }
}

// The event carries a weapon and a size, so the kind alone must be what stops it. A kind that is
// given an effect has to come off this list.
TEST(EventEffects, OtherKindsMakeNothing) {
    WeaponDef weapon;
    for (const int32_t kind : {3, 4, 5, 6, 8, 10, 11, 12, 13, 14, 15, 16, 18, 19, 20, -1}) {
        SCOPED_TRACE(kind);
        MatchEvent event = eventOf(kind, kEventDry);
        event.weapon = &weapon;
        event.size = {10.0f, 10.0f};
        Effects effects;
        effects.update(event, eventTerrain(), false);
        EXPECT_TRUE(effects.particles.empty());
        EXPECT_TRUE(effects.lights.empty());
        EXPECT_TRUE(effects.wrecks.empty());
        EXPECT_TRUE(effects.decals.empty());
        // Ignoring a kind includes drawing no random number, so such events cannot change how
        // later effects look.
        EXPECT_EQ(effects.rngState, kEffectsSeed);
    }
}

}  // namespace
}  // namespace bkn
