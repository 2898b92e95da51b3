/*
 * Runs updateProjectiles one quarter second at a time in small worlds and checks the events,
 * health and components it leaves behind. Projectiles and most targets are put straight into the
 * registry, so the numbers of a case depend on little else. A test makes its targets first, then
 * fires with shot() or landAt(), sets extras such as homing or superweapon on the Projectile, and
 * steps. The order of creation matters where several projectiles meet in one step, because it
 * decides which of them has its turn first.
 */
#include "sim/projectiles.h"

#include "data/building_def.h"
#include "data/unit_def.h"
#include "sim/bridges.h"
#include "sim/components.h"
#include "sim/match_event.h"
#include "sim/targets.h"
#include "sim/town_records.h"
#include "sim_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace bkn {
namespace {

// A quarter second: sums of it are exact, so a leg ends on the tick it should.
constexpr float kProjDt = 0.25f;
// An entity made without an Owner.
constexpr int32_t kProjNoOwner = -100;

// One NaN or infinite component is enough to spoil a position, so all three have to be finite.
bool projFinite(glm::vec3 p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// A world on flat ground (1 m high) with the projectiles phase and its events.
struct ProjWorld {
    test::SimWorld          sim;
    // The fixture does not clear this between steps, so a size of 1 means one event in the whole
    // life of the world.
    std::vector<MatchEvent> events;

    // Cells are 2 m wide, so the default world is 128 m on a side. A test that reaches farther has
    // to ask for more cells.
    explicit ProjWorld(int32_t cells = 64) : sim(cells, cells) {}

    Registry& reg() { return sim.world->registry; }
    Rules&    rules() { return sim.rules; }

    // No other phase runs: targets stay where they are put, and an order given to a unit can be
    // read but is not carried out.
    void step(float dt = kProjDt) {
        updateProjectiles(reg(), sim.rules, sim.world->terrain, sim.world->navGrid, dt, events);
    }
    // Steps until the projectile is gone (at most `limit` ticks); the ticks taken, or -1.
    int32_t stepUntilGone(Entity e, int32_t limit = 200) {
        // The count starts at 1 with the first step made here; steps taken before the call have to
        // be added by the caller. The default limit of 200 ticks is 50 seconds.
        for (int32_t tick = 1; tick <= limit; ++tick) {
            step();
            if (!reg().valid(e)) return tick;
        }
        return -1;
    }

    // Asking for the same id again returns the same definition with its damage and splash
    // overwritten. All other fields stay as they are, so a test sets speed or target classes
    // itself.
    WeaponDef& weapon(const std::string& id, float damage, float splash) {
        WeaponDef& w = sim.rules.weapons.findOrAdd(id);
        w.Damage     = damage;
        w.Splash     = splash;
        return w;
    }
    // Makes a bare Projectile, without Transform, Owner or Health; tests add those where a case
    // needs them. The weapon is kept by address and has to outlive the shot. flightTime is in
    // seconds for the whole leg from origin to aim.
    Entity shot(const WeaponDef& w, glm::vec3 origin, glm::vec3 aim, float flightTime, int32_t owner,
                Entity shooter = kNullEntity, float arcHeight = 0.0f) {
        const Entity e = reg().create();
        reg().emplace<Projectile>(e, Projectile{.pos = origin, .prevPos = origin, .origin = origin, .aim = aim,
                                                .flightTime = flightTime, .arcHeight = arcHeight, .weapon = &w,
                                                .owner = owner, .shooter = shooter});
        return e;
    }
    // A shot that lands at the point on the next step.
    Entity landAt(const WeaponDef& w, glm::vec3 at, int32_t owner, Entity shooter = kNullEntity) {
        // Origin and aim are the same point and 0.01 s is far less than a step, so one step ends
        // the flight without any travel that could meet something else.
        return shot(w, at, at, 0.01f, owner, shooter);
    }
    // The 1000 hit points are far above the ordinary damage in these tests, so a target survives
    // and lost() can read the exact amount. Without a definition the entity gets no Unit
    // component.
    Entity body(int32_t seat, glm::vec3 at, const UnitDef* def, float radius = 1.0f, float height = 2.0f) {
        const Entity e = reg().create();
        reg().emplace<Transform>(e, Transform{at.x, at.y, at.z, 0.0f});
        // Leaving out the Owner is not the same as Owner{-1}: one entity has no such component,
        // the other has one that names no seat. The tests on sides cover both.
        if (seat != kProjNoOwner) reg().emplace<Owner>(e, Owner{seat});
        reg().emplace<Health>(e, Health{1000.0f, 1000.0f});
        reg().emplace<Body>(e, Body{radius, height});
        if (def) reg().emplace<Unit>(e, Unit{.def = def});
        return e;
    }
    // Puts the components together directly, which allows any height and yaw. The Body's radius is
    // 4 m whatever the footprint, so distances that fit the definition's width and depth cannot
    // have come from the Body.
    Entity structure(int32_t seat, glm::vec3 at, const BuildingDef& def, float yaw = 0.0f) {
        const Entity e = reg().create();
        reg().emplace<Transform>(e, Transform{at.x, at.y, at.z, yaw});
        reg().emplace<Owner>(e, Owner{seat});
        reg().emplace<Health>(e, Health{1000.0f, 1000.0f});
        reg().emplace<Body>(e, Body{4.0f, def.Height});
        reg().emplace<Building>(e, Building{.def = &def});
        return e;
    }
    // Measured from full health, so it adds up over all hits so far. The entity must still exist
    // and have Health.
    float lost(Entity e) const {
        const Health& h = sim.world->registry.get<Health>(e);
        return h.maxHp - h.hp;
    }
    size_t impacts() const {
        size_t n = 0;
        for (const MatchEvent& ev : events) n += ev.kind == EventImpact;
        return n;
    }
};

// ---------------------------------------------------------------------------
// Flight
// ---------------------------------------------------------------------------

// One leg from 3.5 m up down to 1 m under the ground, 60 m long: a flat shot
// meets the ground on its way, a shell with an arc keeps flying under it.
TEST(ProjectileFlight, ArcsLandOnTheirAimFlatShotsStopAtTheGroundAndBlastThere) {
    // The leg takes 1 second, so the ticks fall at s = 0.25, 0.5, 0.75 and 1. The flat shot is at
    // 2.375 m, then 1.25 m, still above the 1 m ground, and then at 0.125 m, which makes tick 3
    // the first one under it. The impact keeps that point under the ground and is not lifted to
    // the surface.
    struct Case {
        const char* name;
        float       arcHeight;
        bool        superweapon;
        int32_t     tick;         // of the impact
        glm::vec3   at;           // of the impact
        float       lostNearGround, lostAtAim;
    };
    const Case cases[] = {
        // y = 3.5 - 4.5 s is 0.125 at s = 0.75, under the 1 m ground.
        {"flat shot", 0.0f, false, 3, {65.0f, 0.125f, 64.0f}, 50.0f, 0.0f},
        // Raised by 4 x 1 x 0.75 x 0.25 there: still under the ground, flies on.
        {"shell with an arc", 1.0f, false, 4, {80.0f, -1.0f, 64.0f}, 0.0f, 50.0f},
        {"superweapon missile of radius 1", 1.0f, true, 4, {80.0f, -1.0f, 64.0f}, 0.0f, 100.0f},
    };
    // Declared outside the loop because projectiles hold its address; it stays the same for every
    // case.
    SuperweaponDef nuke;
    // With a 1 m radius and a burst 2 m below the unit's position, the full 100 can only come out
    // if distance is measured along the ground.
    nuke.Radius               = 1.0f;
    nuke.missileWeapon.Damage = 100.0f;
    for (const Case& c : cases) {
        ProjWorld  w;
        UnitDef&   tank = test::addUnit(w.rules(), "Tank");
        WeaponDef& gun  = w.weapon("Gun", 100.0f, 2.0f);
        const Entity nearGround = w.body(1, {65.0f, 1.0f, 64.0f}, &tank);
        const Entity nearAim    = w.body(1, {80.0f, 1.0f, 64.0f}, &tank);
        // The flat shot bursts at (65, 0.125), 1.775 m under the first tank's aim point at 1.9 m.
        // Less the Body's radius of 1 that is 0.775 m: inside the 2.3 m blast but beyond 0.3 m, so
        // half of 100. At the aim it is 2.9 - 1 = 1.9 m, half again.
        const Entity e = w.shot(c.superweapon ? nuke.missileWeapon : gun, {20.0f, 3.5f, 64.0f}, {80.0f, -1.0f, 64.0f},
                                1.0f, 0, kNullEntity, c.arcHeight);
        if (c.superweapon) w.reg().get<Projectile>(e).superweapon = &nuke;
        // shot() adds no Transform. With an empty one in place, the check after the first step
        // shows that the phase fills it in.
        w.reg().emplace<Transform>(e);

        w.step();
        const Transform& t = w.reg().get<Transform>(e);
        EXPECT_EQ(glm::vec3(t.x, t.y, t.z), w.reg().get<Projectile>(e).pos) << c.name << ": the Transform follows";

        // One step has been made already, hence the + 1.
        EXPECT_EQ(w.stepUntilGone(e) + 1, c.tick) << c.name;
        ASSERT_EQ(w.events.size(), 1u) << c.name;
        const MatchEvent& ev = w.events[0];
        EXPECT_EQ(ev.kind, EventImpact) << c.name;
        // Exact comparison works because quarters of this leg have no rounding: 20 + 0.75 x 60 =
        // 65.
        EXPECT_EQ(ev.position, c.at) << c.name;
        EXPECT_EQ(ev.owner, 0) << c.name;
        EXPECT_EQ(ev.weapon, c.superweapon ? &nuke.missileWeapon : &gun) << c.name;
        EXPECT_EQ(ev.superweapon, c.superweapon ? &nuke : nullptr) << c.name;
        EXPECT_FALSE(ev.airborne) << c.name;
        EXPECT_NEAR(glm::length(ev.direction), 1.0f, 1e-5f) << c.name;
        EXPECT_GT(ev.direction.x, 0.0f) << c.name << ": it points along the travel";
        EXPECT_FLOAT_EQ(w.lost(nearGround), c.lostNearGround) << c.name;
        EXPECT_FLOAT_EQ(w.lost(nearAim), c.lostAtAim) << c.name;
    }
}

// A structure standing in the way of a flat shot stops it; an arc or a superweapon
// missile passes, and a shot leaving its own shooter's structure is not stopped by it.
TEST(ProjectileFlight, FlatShotsStopInsideStructuresOthersPass) {
    // A case changes one thing against the plain flat shot, which alone is expected to stop within
    // 4 m of the centre, inside the 8 m wide bunker.
    struct Case {
        const char* name;
        float       arcHeight;
        bool        superweapon;
        bool        fromTheStructure;
        bool        stopsInside;
    };
    const Case cases[] = {
        {"flat shot", 0.0f, false, false, true},
        {"shell with an arc", 0.5f, false, false, false},
        {"superweapon missile", 0.0f, true, false, false},
        {"flat shot of the structure itself", 0.0f, false, true, false},
    };
    SuperweaponDef nuke;
    for (const Case& c : cases) {
        ProjWorld    w;
        BuildingDef& bunker = test::addBuilding(w.rules(), "Bunker", 8.0f, 8.0f);
        // The shot travels level at 3 m, well below the top of a 6 m building standing on the 1 m
        // ground, so it cannot pass overhead.
        bunker.Height = bunker.Cover = 6.0f;
        // Made through the world and not by structure(), so the shot meets whatever the world sets
        // up for a real building.
        const Entity wall = w.sim.world->createStructure(1, bunker, {64.0f, 64.0f}, true, 0);
        // Without the building every shot would fly through, and the three passing cases would
        // succeed for the wrong reason.
        ASSERT_TRUE(w.reg().valid(wall)) << c.name;
        WeaponDef&   gun = w.weapon("Gun", 10.0f, 0.0f);
        // 80 m in 4 seconds is 5 m per step. Nine steps bring the shot to x = 65, between the
        // walls at 60 and 68, so a step is short enough not to jump over the building. Shots that
        // pass end at x = 100.
        const Entity e   = w.shot(c.superweapon ? nuke.missileWeapon : gun, {20.0f, 3.0f, 64.0f},
                                  {100.0f, 3.0f, 64.0f}, 4.0f, 0, c.fromTheStructure ? wall : kNullEntity, c.arcHeight);
        if (c.superweapon) w.reg().get<Projectile>(e).superweapon = &nuke;
        w.stepUntilGone(e);
        ASSERT_EQ(w.events.size(), 1u) << c.name;
        const glm::vec3 at = w.events[0].position;
        EXPECT_EQ(std::fabs(at.x - 64.0f) < 4.0f, c.stopsInside) << c.name << ": " << at.x;
    }
}

// ---------------------------------------------------------------------------
// Damage of ordinary shots
// ---------------------------------------------------------------------------

// A tank's Body of radius 1 around its aim point, 0.9 m above its position, near
// x = 0 where a float holds a tenth of a metre closely; Damage 100, Splash 2 (a
// 2.3 m blast) unless the case says otherwise.
TEST(ProjectileDamage, UnitsTakeFullDamageWithin0_3MOfTheirBodyHalfToTheBlastsEdge) {
    // Damage comes in three steps of distance from the Body: full up to 0.3 m, half up to Splash +
    // 0.3 m, nothing beyond. With Splash 0 both limits fall together, so 0.31 m already gives
    // nothing.
    struct Case {
        const char* name;
        float       outside;  // metres from the Body's surface, along x
        float       splash;
        bool        armoured;
        float       lost;
    };
    const Case cases[] = {
        {"inside the Body", -0.5f, 2.0f, false, 100.0f},
        {"0.3 m outside", 0.3f, 2.0f, false, 100.0f},
        {"0.31 m outside", 0.31f, 2.0f, false, 50.0f},
        {"just inside Splash + 0.3 m", 2.29f, 2.0f, false, 50.0f},
        {"just beyond Splash + 0.3 m", 2.32f, 2.0f, false, 0.0f},
        {"through armour of 0.25", 0.0f, 2.0f, true, 25.0f},
        {"Splash 0, 0.3 m outside", 0.3f, 0.0f, false, 100.0f},
        {"Splash 0, 0.31 m outside", 0.31f, 0.0f, false, 0.0f},
    };
    for (const Case& c : cases) {
        ProjWorld w;
        ArmorDef& plate  = w.rules().armors.findOrAdd("Plate");
        plate.multipliers = {0.25f};
        UnitDef&  tank    = test::addUnit(w.rules(), "Tank");
        UnitDef&  heavy   = test::addUnit(w.rules(), "Heavy");
        heavy.Armor       = &plate;
        const Entity    target = w.body(1, {2.0f, 1.0f, 64.0f}, c.armoured ? &heavy : &tank);
        // Using the target's own aim point for y and z leaves x as the only distance. The Body's
        // surface is at 2 + 1 = 3, which is where the 3 below comes from.
        const glm::vec3 aim    = aimPoint(w.reg(), target);
        w.landAt(w.weapon("Gun", 100.0f, c.splash), {3.0f + c.outside, aim.y, aim.z}, 0);
        w.step();
        // A shot that hurts nobody still reports its impact, so this holds for the cases that lose
        // 0 too.
        EXPECT_EQ(w.impacts(), 1u) << c.name;
        EXPECT_FLOAT_EQ(w.lost(target), c.lost) << c.name;
    }
}

// An 8 x 4 structure at height 1 with a Body 6 m high: its box runs from 1 m
// below ground (2 m under its position) to 7 m, its footprint turned a quarter
// swapped. Damage 100, Splash 2.
TEST(ProjectileDamage, StructuresAreMeasuredFromTheirBox) {
    // The long sides are at z = 62 and 66. A hit at 66.25 is 0.25 m away and does full damage; at
    // 67 it is 1 m and does half; at 69 it is 3 m, past the 2.3 m blast. Turned a quarter, the box
    // reaches z = 68, so 67.5 changes from 1.5 m outside to inside.
    struct Case {
        const char* name;
        float       yaw;
        glm::vec3   at;
        float       lost;
    };
    const Case cases[] = {
        {"inside", 0.0f, {64.0f, 3.0f, 64.0f}, 100.0f},
        {"0.25 m beside the long side", 0.0f, {64.0f, 3.0f, 66.25f}, 100.0f},
        {"1 m beside the long side", 0.0f, {64.0f, 3.0f, 67.0f}, 50.0f},
        {"0.2 m over the roof", 0.0f, {64.0f, 7.2f, 64.0f}, 100.0f},
        {"1 m under the foundation", 0.0f, {64.0f, -2.0f, 64.0f}, 50.0f},
        {"3.5 m along z, not turned", 0.0f, {64.0f, 3.0f, 67.5f}, 50.0f},
        {"3.5 m along z, turned a quarter", 1.5707964f, {64.0f, 3.0f, 67.5f}, 100.0f},
        {"3 m past the roof's edge", 0.0f, {64.0f, 3.0f, 69.0f}, 0.0f},
    };
    for (const Case& c : cases) {
        ProjWorld    w;
        BuildingDef& depot = test::addBuilding(w.rules(), "Depot", 8.0f, 4.0f);
        depot.Height       = 6.0f;
        // Built by hand because the world's own method takes whole quarter turns, while the yaw
        // here is an angle in radians.
        const Entity s     = w.structure(1, {64.0f, 1.0f, 64.0f}, depot, c.yaw);
        w.landAt(w.weapon("Gun", 100.0f, 2.0f), c.at, 0);
        w.step();
        EXPECT_FLOAT_EQ(w.lost(s), c.lost) << c.name;
    }
}

// Seats 0 and 1 are allies. An ordinary shot spares its own seat and allies (and,
// from no seat, others of no seat); a superweapon spares no one.
TEST(ProjectileDamage, OrdinaryShotsSpareTheirSideSuperweaponsNoOne) {
    // Sparing depends on the two seats together, so the table pairs them. Seat -1 counts as a side
    // of its own that spares itself, while an entity without an Owner belongs to no side and is
    // hurt.
    struct Case {
        const char* name;
        int32_t     shooterSeat;
        int32_t     targetSeat;
        bool        superweapon;
        bool        hurt;
    };
    const Case cases[] = {
        {"own seat", 0, 0, false, false},
        {"allied seat", 0, 1, false, false},
        {"enemy seat", 0, 2, false, true},
        {"no Owner at all", 0, kProjNoOwner, false, true},
        {"seat -1 on seat -1", -1, -1, false, false},
        {"seat -1 on a seat", -1, 2, false, true},
        {"a seat on seat -1", 0, -1, false, true},
        {"superweapon on its own seat", 0, 0, true, true},
        {"superweapon on an ally", 0, 1, true, true},
    };
    SuperweaponDef nuke;
    nuke.Radius = 10.0f;
    for (const Case& c : cases) {
        ProjWorld w;
        // Seats with equal group numbers are allies. Seats 0 and 1 share group 0 and the others
        // stand alone, so seat 2 is an enemy.
        w.reg().ctx().insertOrAssign(Alliances{.group = {0, 0, 2, 3, 4, 5, 6, 7}});
        UnitDef&     tank   = test::addUnit(w.rules(), "Tank");
        const Entity target = w.body(c.targetSeat, {64.0f, 1.0f, 64.0f}, &tank);
        // The point is the tank's aim point, 0.9 m above its position, so distance cannot be the
        // reason for a miss.
        const Entity e      = w.landAt(c.superweapon ? nuke.missileWeapon : w.weapon("Gun", 100.0f, 1.0f),
                                       {64.0f, 1.9f, 64.0f}, c.shooterSeat);
        if (c.superweapon) w.reg().get<Projectile>(e).superweapon = &nuke;
        w.step();
        // The amount does not matter here, only whether anything was lost, so the superweapon's
        // damage can stay at its default.
        EXPECT_EQ(w.lost(target) > 0.0f, c.hurt) << c.name;
    }
}

// ---------------------------------------------------------------------------
// Superweapon blasts
// ---------------------------------------------------------------------------

// Radius 100 m, Damage 1000: the share falls from all at the centre to a quarter
// at the rim, measured from a unit's Body and from a structure's footprint.
TEST(ProjectileDamage, SuperweaponBlastFallsToAQuarterAtItsRim) {
    // The units stand up to 102 m from a centre at 250 m, which the default 128 m world could not
    // hold.
    ProjWorld      w(256);
    SuperweaponDef nuke;
    nuke.Radius               = 100.0f;
    nuke.missileWeapon.Damage = 1000.0f;
    UnitDef&     tank  = test::addUnit(w.rules(), "Tank");
    BuildingDef& depot = test::addBuilding(w.rules(), "Depot", 8.0f, 8.0f);
    ArmorDef&    plate = w.rules().armors.findOrAdd("Plate");
    plate.multipliers  = {0.5f};
    UnitDef& heavy     = test::addUnit(w.rules(), "Heavy");
    heavy.Armor        = &plate;

    // All targets stand in one world and take the same blast, so the table also shows that one
    // target does not shield another.
    const glm::vec3 centre(250.0f, 1.0f, 250.0f);
    struct Case {
        const char* name;
        Entity      e;
        float       lost;
    };
    // The share is 1 - 0.75 x distance / radius. Units stand 1 m farther out than their name says
    // because their Body's radius is taken off: 51 - 1 = 50 m gives 0.625, or 625. At 101 m the
    // rim is reached exactly, 0.25. The structure is 54 m away less half its 8 m width, again 50
    // m. Armour of 0.5 then halves 625 to 312.5.
    const Case cases[] = {
        {"unit at the centre", w.body(0, centre + glm::vec3(1.0f, 0.0f, 0.0f), &tank), 1000.0f},
        {"unit 50 m out", w.body(1, centre + glm::vec3(0.0f, 0.0f, 51.0f), &tank), 625.0f},
        {"unit at the rim", w.body(2, centre + glm::vec3(-101.0f, 0.0f, 0.0f), &tank), 250.0f},
        {"unit past the rim", w.body(2, centre + glm::vec3(0.0f, 0.0f, -102.0f), &tank), 0.0f},
        {"armoured unit 50 m out", w.body(3, centre + glm::vec3(-51.0f, 0.0f, 0.0f), &heavy), 312.5f},
        {"structure 50 m out", w.structure(0, centre + glm::vec3(54.0f, 0.0f, 0.0f), depot), 625.0f},
        {"thing of no seat at the centre", w.body(kProjNoOwner, centre, nullptr), 1000.0f},
    };
    // It matches the target of no seat in the last case except for the CityTarget. That component
    // alone has to keep the damage away, even at the centre.
    const Entity proxy = w.body(kProjNoOwner, centre, nullptr);
    w.reg().emplace<CityTarget>(proxy, CityTarget{0});
    const Entity e = w.landAt(nuke.missileWeapon, centre, 0);
    w.reg().get<Projectile>(e).superweapon = &nuke;
    w.step();
    for (const Case& c : cases) EXPECT_FLOAT_EQ(w.lost(c.e), c.lost) << c.name;
    EXPECT_EQ(w.lost(proxy), 0.0f) << "an attack proxy takes no damage";
}

// ---------------------------------------------------------------------------
// Missiles: shot down and decoyed
// ---------------------------------------------------------------------------

// An anti-missile shot (Damage 20, Splash 2) lands on seat 2's missile of health
// 10. The walk runs from the last projectile stored to the first, so the missile
// is shot down in the same tick when it comes first in storage, else in the next.
TEST(ProjectileMissiles, AMissileDrivenTo0IsShotDownWithoutDamage) {
    // The two cases differ only in the order of creation. Both end in the same way, but one needs
    // a second step.
    struct Case {
        const char* name;
        bool        missileFirst;
        int32_t     shotDownOnTick;
    };
    const Case cases[] = {
        {"missile stored first: shot down in the same tick", true, 1},
        {"missile stored last: shot down in the next tick", false, 2},
    };
    for (const Case& c : cases) {
        ProjWorld  w;
        WeaponDef& interceptor = w.weapon("Interceptor", 20.0f, 2.0f);
        // Without this flag on the shot, and a Health on the missile, there would be nothing to
        // shoot down.
        interceptor.hitsMissiles = true;
        WeaponDef& rocket = w.weapon("Rocket", 500.0f, 5.0f);
        rocket.Interceptable = true;
        UnitDef&        tank = test::addUnit(w.rules(), "Tank");
        const glm::vec3 at(64.0f, 10.0f, 64.0f);
        // It belongs to seat 0, an enemy of the rocket's seat 2, and stands well within the 5 m
        // splash, so neither side nor distance would spare it.
        const Entity    under = w.body(0, {64.0f, 9.0f, 64.0f}, &tank);  // in the rocket's blast, were it to burst
        // The missile covers 56 m in 10 s, 1.4 m per step. Even when it moves before the
        // interceptor lands, it stays within reach of the blast and takes the full 20.
        const auto makeMissile = [&] {
            const Entity m = w.shot(rocket, at, {64.0f, 10.0f, 120.0f}, 10.0f, 2);
            w.reg().emplace<Transform>(m, Transform{at.x, at.y, at.z, 0.0f});
            w.reg().emplace<Health>(m, Health{10.0f, 10.0f});
            w.reg().emplace<Owner>(m, Owner{2});
            return m;
        };
        Entity missile = kNullEntity;
        // Created here, the missile has its turn after the interceptor and finds its health
        // already at -10. Created after the shot, it has had its turn before the damage arrives.
        if (c.missileFirst) missile = makeMissile();
        w.landAt(interceptor, at, 0);
        if (!c.missileFirst) missile = makeMissile();

        w.step();
        // The missile is still valid with 10 - 20 = -10 hit points because its health is looked at
        // on its own turn.
        if (c.shotDownOnTick == 2) {
            EXPECT_FLOAT_EQ(w.reg().get<Health>(missile).hp, -10.0f) << c.name;
            EXPECT_TRUE(w.reg().valid(missile)) << c.name;
            w.step();
        }
        EXPECT_FALSE(w.reg().valid(missile)) << c.name;
        // The first event is the interceptor's own impact, the second is the missile going down.
        ASSERT_EQ(w.events.size(), 2u) << c.name;
        const MatchEvent& down = w.events[1];
        EXPECT_EQ(down.kind, EventImpact) << c.name;
        // A missile shot down reports a direction straight down and airborne, which sets it apart
        // from a burst at its aim. The event still names the rocket as weapon, although the rocket
        // hurts no one.
        EXPECT_EQ(down.direction, glm::vec3(0.0f, -1.0f, 0.0f)) << c.name;
        EXPECT_TRUE(down.airborne) << c.name;
        EXPECT_EQ(down.owner, 2) << c.name;
        EXPECT_EQ(down.weapon, &rocket) << c.name;
        EXPECT_EQ(w.lost(under), 0.0f) << c.name;
    }
}

// Seats 0 and 1 are allies; the interceptor is seat 0's.
TEST(ProjectileMissiles, AntiMissileShotsHitOnlyOtherSidesMissilesAndLiveOnes) {
    // The distance is taken from a sphere of 1.5 m around the missile. At 1.75 m off 0.25 m is
    // left, full damage; at 2.5 m it is 1 m, half; at 3 m it is 1.5 m, beyond the 1.3 m blast.
    struct Case {
        const char* name;
        int32_t     owner;
        float       hp;
        glm::vec3   at;
        float       lost;
    };
    const Case cases[] = {
        {"enemy missile on the spot", 2, 50.0f, {64.0f, 10.0f, 64.0f}, 20.0f},
        {"enemy missile 1.75 m off: within 0.3 m of its 1.5 m sphere", 2, 50.0f, {65.75f, 10.0f, 64.0f}, 20.0f},
        {"enemy missile 2.5 m off: half", 2, 50.0f, {66.5f, 10.0f, 64.0f}, 10.0f},
        {"enemy missile 3 m off: beyond", 2, 50.0f, {67.0f, 10.0f, 64.0f}, 0.0f},
        {"missile of no seat", -1, 50.0f, {64.0f, 10.0f, 64.0f}, 20.0f},
        {"own missile", 0, 50.0f, {64.0f, 10.0f, 64.0f}, 0.0f},
        {"allied missile", 1, 50.0f, {64.0f, 10.0f, 64.0f}, 0.0f},
    };
    for (const Case& c : cases) {
        ProjWorld w;
        w.reg().ctx().insertOrAssign(Alliances{.group = {0, 0, 2, 3, 4, 5, 6, 7}});
        WeaponDef& rocket = w.weapon("Rocket", 500.0f, 5.0f);
        // Stored first, so the interceptor lands before the missile's turn.
        const Entity m = w.shot(rocket, c.at, c.at + glm::vec3(0.0f, 0.0f, 50.0f), 10.0f, c.owner);
        // No Owner component is added, so sparing own and allied missiles has to rest on the owner
        // stored in the Projectile.
        w.reg().emplace<Transform>(m, Transform{c.at.x, c.at.y, c.at.z, 0.0f});
        w.reg().emplace<Health>(m, Health{c.hp, c.hp});
        WeaponDef& interceptor   = w.weapon("Interceptor", 20.0f, 1.0f);  // a 1.3 m blast
        interceptor.hitsMissiles = true;
        w.landAt(interceptor, {64.0f, 10.0f, 64.0f}, 0);
        w.step();
        // 20 of 50 hit points are not enough to bring it down, so the missile remains and its loss
        // can be read.
        ASSERT_TRUE(w.reg().valid(m)) << c.name;
        EXPECT_FLOAT_EQ(w.lost(m), c.lost) << c.name;
    }
}

// A seat-1 missile (40 m/s) fired at a unit of seat 0 with chaff, starting 44 m
// from it (ChaffRange 45 m).
TEST(ProjectileMissiles, ChaffSendsAMissile30MAsideOnce) {
    // checked and decoyed are separate because the test is made once per missile whatever it
    // yields. A failed test still uses up the protection against this missile.
    struct Case {
        const char* name;
        float       chaffChance;
        float       cooldown;
        bool        interceptable;
        float       startDistance;
        bool        checked;     // the decoy test was made
        bool        decoyed;
        float       cooldownAfter;
    };
    // The cooldown loses one step of 0.25 s: 3 becomes 2.75. Chaff that was ready restarts at 8 s
    // even if the unit's chance is 0. From 60 m the missile closes 40 x 0.25 = 10 m in the step
    // and is still outside 45 m, so nothing is tested.
    const Case cases[] = {
        {"ready chaff", 1.0f, 0.0f, true, 44.0f, true, true, 8.0f},
        {"chaff cooling down: no protection from this missile", 1.0f, 3.0f, true, 44.0f, true, false, 2.75f},
        {"a unit without a chance restarts its chaff in vain", 0.0f, 0.0f, true, 44.0f, true, false, 8.0f},
        {"still beyond ChaffRange", 1.0f, 0.0f, true, 60.0f, false, false, 0.0f},
        {"a missile that cannot be intercepted", 1.0f, 0.0f, false, 44.0f, false, false, 0.0f},
    };
    for (const Case& c : cases) {
        ProjWorld  w;
        UnitDef&   jet  = test::addUnit(w.rules(), "Flanker");
        jet.Chaff       = c.chaffChance;
        WeaponDef& sam  = w.weapon("Sam", 100.0f, 1.0f);
        sam.ProjectileSpeed = 40.0f;
        sam.Interceptable   = c.interceptable;
        const Entity target = w.body(0, {64.0f, 1.0f, 64.0f}, &jet);
        w.reg().emplace<Chaff>(target, Chaff{c.cooldown});
        const glm::vec3 from(64.0f, 1.0f, 64.0f - c.startDistance);
        const glm::vec3 oldAim(64.0f, 1.9f, 64.0f);
        // The missile flies straight along z, which is why being sent aside shows up as a change
        // in x alone.
        const Entity    m = w.shot(sam, from, oldAim, 10.0f, 1);
        Projectile&     p = w.reg().get<Projectile>(m);
        // homing makes the missile follow target; shotTarget names the unit it was fired at. A
        // decoy has to clear all three, or the missile would turn back to the unit.
        p.homing = 1;
        p.target = p.shotTarget = target;

        w.step();
        const Projectile& after = w.reg().get<Projectile>(m);
        EXPECT_EQ(after.decoyChecked != 0, c.checked) << c.name;
        EXPECT_FLOAT_EQ(w.reg().get<Chaff>(target).cooldown, c.cooldownAfter) << c.name;
        EXPECT_EQ(after.homing == 0, c.decoyed) << c.name;
        if (c.decoyed) {
            EXPECT_EQ(after.target, kNullEntity) << c.name;
            EXPECT_EQ(after.shotTarget, kNullEntity) << c.name;
            EXPECT_EQ(after.origin, from) << c.name << ": the new leg starts where it was";
            EXPECT_EQ(after.elapsed, 0.0f) << c.name;
            // What is left of the first flight time after one step: 10 - 0.25 = 9.75. A decoy does
            // not give the missile new time.
            EXPECT_FLOAT_EQ(after.flightTime, 9.75f) << c.name;
            // Either side is accepted, so the test does not depend on which way the missile is
            // sent.
            EXPECT_FLOAT_EQ(std::fabs(after.aim.x - oldAim.x), 30.0f) << c.name;
            EXPECT_EQ(after.aim.z, oldAim.z) << c.name;
        }
        // Missiles that were not tested are done here. The one starting at 60 m would come into
        // range later and could then be decoyed.
        if (!c.checked) continue;
        // With its chaff ready again, the unit cannot decoy the same missile twice.
        w.reg().get<Chaff>(target).cooldown = 0.0f;
        // A copy, because the Projectile that after refers to is gone once the missile bursts.
        const glm::vec3 aimNow = after.aim;
        ASSERT_GT(w.stepUntilGone(m), 0) << c.name;
        ASSERT_EQ(w.events.size(), 1u) << c.name;
        // 30 m aside is far outside the 1.3 m blast, so a decoyed missile costs the unit nothing.
        // The others burst on its aim point and do the full 100.
        if (c.decoyed) {
            EXPECT_EQ(w.events[0].position, aimNow) << c.name;
            EXPECT_EQ(w.lost(target), 0.0f) << c.name;
        } else {
            EXPECT_EQ(w.events[0].position, oldAim) << c.name;
            EXPECT_FLOAT_EQ(w.lost(target), 100.0f) << c.name;
        }
    }
}

// A leg of length 0 after the nudge: its new aim still lies 30 m aside, along x.
TEST(ProjectileMissiles, ADecoyOfAZeroLegStaysANumber) {
    // Finding the sideways direction means dividing by the length of the leg, and 0 / 0 would make
    // the aim NaN. The numbers are picked so that the small nudge against this cancels out
    // exactly.
    ProjWorld  w;
    UnitDef&   jet = test::addUnit(w.rules(), "Flanker");
    jet.Chaff      = 1.0f;
    WeaponDef& sam = w.weapon("Sam", 100.0f, 1.0f);
    sam.Interceptable = true;
    const Entity target = w.body(0, {64.0f, 1.0f, 10.0f}, &jet);
    w.reg().emplace<Chaff>(target);
    // aim z - origin z + 0.0001 is exactly 0, and the leg has no x.
    const Entity m = w.shot(sam, {64.0f, 1.9f, 0.0001f}, {64.0f, 1.9f, 0.0f}, 10.0f, 1);
    w.reg().emplace<Transform>(m);
    Projectile& p = w.reg().get<Projectile>(m);
    p.homing      = 1;
    // Here target stays unset. The decoy still has to work, so shotTarget is enough to find the
    // unit with the chaff.
    p.shotTarget  = target;
    w.step();
    const Projectile& after = w.reg().get<Projectile>(m);
    ASSERT_EQ(after.homing, 0);
    EXPECT_TRUE(projFinite(after.aim));
    EXPECT_FLOAT_EQ(std::fabs(after.aim.x - 64.0f), 30.0f);
    EXPECT_EQ(after.aim.z, 0.0f);
    // The missile is flown to its end because a bad number could also appear later, in the
    // position or direction of the impact.
    w.stepUntilGone(m);
    ASSERT_EQ(w.events.size(), 1u);
    EXPECT_TRUE(projFinite(w.events[0].position));
    EXPECT_TRUE(projFinite(w.events[0].direction));
}

// A homing missile at 10 m/s follows its target while it lives; dead or gone, it
// flies to the last aim point it had and bursts there.
TEST(ProjectileMissiles, HomingMissilesBurstAtTheLastAimPointOfADeadTarget) {
    // Dies and Vanishes are separate cases because a unit at 0 hit points is still in the registry
    // with a readable position, while a destroyed one leaves just a stale handle.
    enum class Fate { Lives, Dies, Vanishes };
    struct Case {
        const char* name;
        Fate        fate;
        glm::vec3   burst;
    };
    const Case cases[] = {
        {"target lives and moves", Fate::Lives, {70.0f, 1.9f, 64.0f}},
        {"target's health reaches 0", Fate::Dies, {64.0f, 1.9f, 64.0f}},
        {"target destroyed", Fate::Vanishes, {64.0f, 1.9f, 64.0f}},
    };
    for (const Case& c : cases) {
        ProjWorld  w;
        UnitDef&   tank = test::addUnit(w.rules(), "Tank");
        WeaponDef& atgm = w.weapon("Atgm", 100.0f, 1.0f);
        atgm.ProjectileSpeed = 10.0f;
        const Entity target  = w.body(0, {64.0f, 1.0f, 64.0f}, &tank);
        // The aim at the origin is wrong on purpose. It must be replaced by the target's aim
        // point, (64, 1.9, 64), as soon as the missile homes.
        const Entity m       = w.shot(atgm, {64.0f, 1.9f, 30.0f}, {0.0f, 0.0f, 0.0f}, 100.0f, 1);
        Projectile&  p       = w.reg().get<Projectile>(m);
        p.homing             = 1;
        p.target = p.shotTarget = target;
        w.step();
        w.step();
        EXPECT_EQ(w.reg().get<Projectile>(m).aim, glm::vec3(64.0f, 1.9f, 64.0f)) << c.name;
        // The target moves 6 m in every case in which it still has a Transform at the next step. A
        // dead one must not be followed to x = 70 even though its position can still be read.
        w.reg().get<Transform>(target).x = 70.0f;
        if (c.fate == Fate::Dies) w.reg().get<Health>(target).hp = 0.0f;
        if (c.fate == Fate::Vanishes) w.reg().destroy(target);
        // At 2.5 m per step, 5 of the 34 m are covered so far. The rest takes a dozen or so ticks,
        // far below the limit and the flight time of 100 s.
        ASSERT_GT(w.stepUntilGone(m), 0) << c.name;
        ASSERT_EQ(w.events.size(), 1u) << c.name;
        EXPECT_EQ(w.events[0].position, c.burst) << c.name;
    }
}

// ---------------------------------------------------------------------------
// What a hit sets off
// ---------------------------------------------------------------------------

// A seat-1 tank shoots a seat-0 unit: only an idle one armed for the tank's
// class, with a Turret, turns on it.
TEST(ProjectileHits, IdleArmedUnitsReturnFire) {
    // The first case meets all conditions for returning fire and each later one breaks a single
    // condition.
    enum class Order { None, Move, Hold, Attack };
    struct Case {
        const char* name;
        Order       order;
        bool        armedForGround;
        bool        turret;
        bool        shooterAlive;
        bool        turnsOnShooter;
    };
    const Case cases[] = {
        {"idle and armed", Order::None, true, true, true, true},
        {"moving", Order::Move, true, true, true, false},
        {"holding", Order::Hold, true, true, true, false},
        {"attacking something else", Order::Attack, true, true, true, false},
        {"armed only against helicopters", Order::None, false, true, true, false},
        {"without a Turret", Order::None, true, false, true, false},
        {"the shooter is gone", Order::None, true, true, false, false},
    };
    for (const Case& c : cases) {
        ProjWorld  w;
        WeaponDef& cannon     = w.weapon("Cannon", 10.0f, 1.0f);
        // The flak cannot hit ground targets, and the shooter is a tank. A unit that carries it
        // has a weapon but none it could answer with.
        WeaponDef& flak       = w.weapon("Flak", 10.0f, 1.0f);
        flak.hitsGround       = false;
        flak.hitsHelicopters  = true;
        UnitDef& tank         = test::addUnit(w.rules(), "Tank");
        tank.primaryWeapon    = &cannon;
        UnitDef& aa           = test::addUnit(w.rules(), "Aa");
        aa.primaryWeapon      = &flak;
        const Entity shooter  = w.body(1, {20.0f, 1.0f, 64.0f}, &tank);
        // A second enemy for the Attack case, so that keeping the old order can be told from
        // taking the new one.
        const Entity other    = w.body(1, {20.0f, 1.0f, 20.0f}, &tank);
        const Entity hit      = w.body(0, {64.0f, 1.0f, 64.0f}, c.armedForGround ? &tank : &aa);
        if (c.turret) w.reg().emplace<Turret>(hit);
        if (c.order == Order::Move) w.reg().emplace<MoveOrder>(hit);
        if (c.order == Order::Hold) w.reg().emplace<HoldOrder>(hit);
        if (c.order == Order::Attack) w.reg().emplace<AttackOrder>(hit, AttackOrder{other});
        w.landAt(cannon, {64.0f, 1.9f, 64.0f}, 1, shooter);
        // Destroyed after the shot was made, so the shot arrives with a stale handle. The damage
        // must still be done, but no order may point at the missing shooter.
        if (!c.shooterAlive) w.reg().destroy(shooter);
        w.step();
        EXPECT_FLOAT_EQ(w.lost(hit), 10.0f) << c.name;
        const AttackOrder* order = w.reg().tryGet<AttackOrder>(hit);
        // order is null when the unit has none; the check in front keeps that from being read
        // through.
        EXPECT_EQ(order && order->target == shooter, c.turnsOnShooter) << c.name;
        if (c.order == Order::Attack) {
            // The order given by hand has to survive the hit unchanged.
            EXPECT_EQ(order->target, other) << c.name;
        } else if (!c.turnsOnShooter) {
            EXPECT_EQ(order, nullptr) << c.name;
        }
    }
}

// A submerged shooter marks every unit it hits, however little it hurts.
TEST(ProjectileHits, SubmarineShotsMarkTheUnitsTheyHit) {
    // hits is the count expected in the mark; -1 stands for no SubmarineHit component at all,
    // which differs from a mark with 0 hits.
    struct Case {
        const char* name;
        bool        submerged;
        bool        unit;
        int32_t     shots;
        int32_t     hits;  // -1: no mark
    };
    const Case cases[] = {
        {"submarine hits a unit", true, true, 1, 1},
        {"two hits add up", true, true, 2, 2},
        {"a surface shooter leaves no mark", false, true, 1, -1},
        {"structures take no mark", true, false, 1, -1},
    };
    for (const Case& c : cases) {
        ProjWorld    w;
        UnitDef&     sub     = test::addUnit(w.rules(), "Sub");
        sub.Naval = sub.Submarine = true;
        UnitDef&     boat    = test::addUnit(w.rules(), "Boat");
        BuildingDef& pier    = test::addBuilding(w.rules(), "Pier", 4.0f, 4.0f);
        const Entity shooter = w.body(1, {20.0f, 1.0f, 64.0f}, &sub);
        // The shooter's definition is a submarine in every case. Being submerged at the moment is
        // what decides, so a surfaced one leaves no mark.
        if (c.submerged) w.reg().emplace<Submerged>(shooter);
        const Entity hit = c.unit ? w.body(0, {64.0f, 1.0f, 64.0f}, &boat) : w.structure(0, {64.0f, 1.0f, 64.0f}, pier);
        // Small enough to show that the mark does not depend on the damage, yet large enough to
        // change a float near 1000, whose steps there are about 0.00006.
        WeaponDef& torpedo = w.weapon("Torpedo", 0.001f, 1.0f);
        // Shots land in separate steps, so the second has to find the mark left by the first and
        // raise it to 2 instead of starting over.
        for (int32_t i = 0; i < c.shots; ++i) {
            w.landAt(torpedo, {64.0f, 1.9f, 64.0f}, 1, shooter);
            w.step();
        }
        EXPECT_GT(w.lost(hit), 0.0f) << c.name;
        const SubmarineHit* mark = w.reg().tryGet<SubmarineHit>(hit);
        ASSERT_EQ(mark != nullptr, c.hits >= 0) << c.name;
        if (mark) {
            EXPECT_EQ(mark->hits, c.hits) << c.name;
            EXPECT_EQ(mark->attacker, shooter) << c.name;
        }
    }
}

// ---------------------------------------------------------------------------
// Town buildings and bridges
// ---------------------------------------------------------------------------

// A town building (an 8 x 6 box from 1 m to 9 m at (40, 40), 300 hit points,
// armour 0.5) and a bridge (deck at 5 m along z = 70 from x 20 to 60, 4 m half
// width, 300 hit points, armour 0.25). Shots of Damage 100, Splash 2.
TEST(ProjectileHits, TownBuildingsAndBridgesLoseHitPointsThroughTheirArmourAndFallOnce) {
    // Each hit is multiplied by the armour: 100 x 0.5 = 50 for the building and 100 x 0.25 = 25
    // for the bridge, and half of that at 1 m. So the building falls on the 6th direct hit and the
    // bridge on the 12th. One more hit must not make it fall again.
    struct Case {
        const char* name;
        glm::vec3   at;
        bool        superweapon;  // radius 20
        int32_t     shots;
        float       buildingHp, bridgeHp;
        size_t      buildingFallen, bridgeFallen;
    };
    // For the superweapon the shares are 0.5125 and 0.625: 300 - 50 x 0.5125 = 274.375 and 300 -
    // 25 x 0.625 = 284.375. Fired inside the building it is 26 m from the deck's edge, beyond the
    // radius of 20, so the bridge loses nothing.
    const Case cases[] = {
        {"inside the town building", {40.0f, 3.0f, 40.0f}, false, 1, 250.0f, 300.0f, 0, 0},
        {"1 m beside the town building", {40.0f, 3.0f, 44.0f}, false, 1, 275.0f, 300.0f, 0, 0},
        {"on the deck", {40.0f, 5.5f, 70.0f}, false, 1, 300.0f, 275.0f, 0, 0},
        {"1 m beside the deck", {40.0f, 5.0f, 75.0f}, false, 1, 300.0f, 287.5f, 0, 0},
        // Shares 1 - 0.75 x 13 / 20 and 1 - 0.75 x 10 / 20.
        {"superweapon 13 m from the building, 10 m from the deck", {40.0f, 5.0f, 56.0f}, true, 1, 274.375f,
         284.375f, 0, 0},
        {"superweapon inside the building: no more than the full share", {40.0f, 5.0f, 40.0f}, true, 1, 250.0f,
         300.0f, 0, 0},
        {"six direct hits on the building", {40.0f, 3.0f, 40.0f}, false, 6, 0.0f, 300.0f, 1, 0},
        {"seven direct hits on the building", {40.0f, 3.0f, 40.0f}, false, 7, 0.0f, 300.0f, 1, 0},
        {"twelve on the deck", {40.0f, 5.5f, 70.0f}, false, 12, 300.0f, 0.0f, 0, 1},
        {"thirteen on the deck", {40.0f, 5.5f, 70.0f}, false, 13, 300.0f, 0.0f, 0, 1},
    };
    SuperweaponDef nuke;
    nuke.Radius               = 20.0f;
    nuke.missileWeapon.Damage = 100.0f;
    for (const Case& c : cases) {
        ProjWorld w;
        ArmorDef& brick   = w.rules().armors.findOrAdd("Brick");
        brick.multipliers = {0.5f};
        ArmorDef& stone   = w.rules().armors.findOrAdd("Stone");
        stone.multipliers = {0.25f};
        const NavGrid& nav = w.sim.world->navGrid;

        CityState city;
        city.boxes        = {TownBuildingBox{40.0f, 40.0f, 4.0f, 3.0f, 0.0f, 1.0f, 9.0f}};
        // These lists run parallel to boxes: the same index means the same building in each of
        // them.
        city.hitPoints    = {300.0f};
        city.maxHitPoints = {300.0f};
        city.gridWidth    = nav.width;
        city.gridHeight   = nav.depth;
        city.cellSize     = nav.cellSize;
        city.armor        = &brick;
        // One entry for each cell of the navigation grid, holding a building's index or -1 for
        // none.
        city.cellBuilding.assign(static_cast<size_t>(nav.width * nav.depth), -1);
        // cells lists the cells of all buildings one after another. Building i owns the entries
        // from cellStart[i] up to cellStart[i + 1], so the list starts with 0 and needs an end
        // after the last building.
        city.cellStart = {0};
        // Rows and columns 18 to 21 of 2 m cells cover 36 to 44 m both ways, which takes in the
        // whole 8 x 6 box around (40, 40).
        for (int32_t row = 18; row < 22; ++row)
            for (int32_t col = 18; col < 22; ++col) {
                const int32_t cell = col + row * nav.width;
                city.cellBuilding[static_cast<size_t>(cell)] = 0;
                city.cells.push_back(static_cast<uint32_t>(cell));
            }
        city.cellStart.push_back(static_cast<uint32_t>(city.cells.size()));
        // The state is moved into the registry's context and city is spent from here on; results
        // are read back from the context below.
        w.reg().ctx().insertOrAssign(std::move(city));

        BridgeState bridges;
        Bridge      bridge;
        bridge.deck      = {{20.0f, 5.0f, 70.0f}, {40.0f, 5.0f, 70.0f}, {60.0f, 5.0f, 70.0f}};
        bridge.halfWidth = 4.0f;
        bridge.hitPoints = bridge.maxHitPoints = 300.0f;
        bridges.bridges  = {bridge};
        bridges.armor    = &stone;
        w.reg().ctx().insertOrAssign(std::move(bridges));

        WeaponDef& gun = w.weapon("Gun", 100.0f, 2.0f);
        // All shots are made first and land in the same step. The extra shot therefore meets a
        // building or bridge that has fallen moments before, within one walk over the projectiles.
        for (int32_t i = 0; i < c.shots; ++i) {
            const Entity e = w.landAt(c.superweapon ? nuke.missileWeapon : gun, c.at, 0);
            if (c.superweapon) w.reg().get<Projectile>(e).superweapon = &nuke;
        }
        w.step();
        const CityState&   cityAfter    = w.reg().ctx().get<CityState>();
        const BridgeState& bridgesAfter = w.reg().ctx().get<BridgeState>();
        // A building may keep a value below 0 after the seventh hit, so it is raised to 0 for the
        // comparison. The bridge is compared as it is and has to stop at 0.
        EXPECT_FLOAT_EQ(std::max(cityAfter.hitPoints[0], 0.0f), c.buildingHp) << c.name;
        EXPECT_FLOAT_EQ(bridgesAfter.bridges[0].hitPoints, c.bridgeHp) << c.name;
        // fallen gets one entry when the hit points run out; a later hit on the same ruin must not
        // add a second.
        EXPECT_EQ(cityAfter.fallen.size(), c.buildingFallen) << c.name;
        EXPECT_EQ(bridgesAfter.fallen.size(), c.bridgeFallen) << c.name;
    }
}

// ---------------------------------------------------------------------------
// Numbers that must stay numbers
// ---------------------------------------------------------------------------

TEST(ProjectileFlight, NoSpeedNoRadiusAndNoNumberGiveNoNaN) {
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    // ProjectileSpeed 0 homes at 1 m/s and lands when its flight time is up.
    {
        ProjWorld  w;
        WeaponDef& slow = w.weapon("Slow", 10.0f, 1.0f);
        slow.ProjectileSpeed = 0.0f;
        const Entity m = w.shot(slow, {64.0f, 5.0f, 20.0f}, {64.0f, 5.0f, 60.0f}, 1.0f, 1);
        w.reg().emplace<Transform>(m);
        // It homes without a target and so keeps the aim it was given.
        w.reg().get<Projectile>(m).homing = 1;
        w.step();
        const Transform& t = w.reg().get<Transform>(m);
        EXPECT_EQ(glm::vec3(t.x, t.y, t.z), glm::vec3(64.0f, 5.0f, 20.25f));
        // One step went before, so four quarters use up the flight time of 1 s. At 1 m/s the
        // missile has then come 1 m, to z = 21, far short of its aim at z = 60.
        EXPECT_EQ(w.stepUntilGone(m), 3);
        ASSERT_EQ(w.events.size(), 1u);
        EXPECT_EQ(w.events[0].position, glm::vec3(64.0f, 5.0f, 21.0f));
        EXPECT_TRUE(projFinite(w.events[0].direction));
    }
    // A superweapon of Radius 0 hurts what lies at its point, fully, and nothing else.
    {
        ProjWorld      w;
        SuperweaponDef dud;
        dud.Radius               = 0.0f;
        dud.missileWeapon.Damage = 100.0f;
        // The point lies 0.5 m from this centre, inside the 1 m Body, so the distance is 0. The
        // other Body ends at z = 65, 1 m away. A share worked out as distance / radius would be 0
        // / 0 for the first.
        const Entity on   = w.body(1, {64.0f, 1.0f, 64.5f}, nullptr);
        const Entity beside = w.body(1, {64.0f, 1.0f, 66.0f}, nullptr);
        const Entity e    = w.landAt(dud.missileWeapon, {64.0f, 1.0f, 64.0f}, 0);
        w.reg().get<Projectile>(e).superweapon = &dud;
        w.step();
        EXPECT_FLOAT_EQ(w.lost(on), 100.0f);
        EXPECT_EQ(w.lost(beside), 0.0f);
    }
    // A leg that reads as no number ends where the projectile was.
    {
        ProjWorld    w;
        // One bad component of the aim is enough to make the travel NaN. The shot has to end on
        // the first step, not after its full second, at its last good position.
        const Entity e = w.shot(w.weapon("Gun", 10.0f, 1.0f), {30.0f, 5.0f, 30.0f}, {kNaN, 5.0f, 40.0f}, 1.0f, 0);
        w.reg().emplace<Transform>(e);
        w.step();
        EXPECT_FALSE(w.reg().valid(e));
        ASSERT_EQ(w.events.size(), 1u);
        EXPECT_EQ(w.events[0].position, glm::vec3(30.0f, 5.0f, 30.0f));
        // No direction can be worked out from such a leg, so straight down is expected in its
        // place.
        EXPECT_EQ(w.events[0].direction, glm::vec3(0.0f, -1.0f, 0.0f));
    }
}

}  // namespace
}  // namespace bkn
