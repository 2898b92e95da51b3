// The turrets phase: salvos, rounds and who may fire, shots and projectiles, and its queries.

#include "turrets_fixture.h"

#include <gtest/gtest.h>

namespace bkn {
namespace {

using namespace test::turrets;

// ---------------------------------------------------------------------------
// Salvos, rounds and who may fire
// ---------------------------------------------------------------------------

TEST(Turrets, SalvoShotsComeSalvoIntervalApartThenTheReload) {
    struct Case {
        std::string          name;
        int32_t              salvo;
        bool                 furtherWeapon;  // fired from the hull in slot 1
        std::vector<int32_t> gaps;           // ticks between shots
    };
    // SalvoInterval 0.25 s: 8 ticks; Reload 4.05 s: 122 ticks.
    const std::vector<Case> cases = {
        {"single shots", 1, false, {122, 122}},
        {"salvo of three", 3, false, {8, 8, 122, 8, 8}},
        {"salvo of three from the hull", 3, true, {8, 8, 122, 8, 8}},
    };
    // Single shots fall on ticks 1, 123 and 245. A salvo of three falls on 1, 9 and 17; the reload
    // then runs from the salvo's last shot, not its first, so the next salvo starts on 17 + 122 =
    // 139.
    for (const Case& c : cases) {
        TurretScene sc;
        WeaponDef&  gun   = turWeapon(sc.s.rules, "Gun");
        gun.Salvo         = c.salvo;
        // At 30 ticks a second these times last 7.5 and 121.5 ticks. Both end between two ticks,
        // so the gaps also pin that a shot waits for the next whole tick.
        gun.SalvoInterval = 0.25f;
        gun.Reload        = 4.05f;
        UnitDef& def      = turUnitDef(sc.s.rules, "Gunner", &gun);
        if (c.furtherWeapon) {
            // The flak hits helicopters only and stays silent against the ground foe. This matters
            // because shotTicks records the shots of every weapon, and one from slot 0 would break
            // the gaps.
            def.primaryWeapon = &turAntiAir(sc.s.rules, "Flak");
            def.extraWeapons  = {&gun};
        }
        // The foe stands 50 m straight ahead, inside the range of 60 m, so the turret has no
        // turning to do and can fire on tick 1.
        sc.unit(def, 0, {64.0f, 34.0f});
        sc.foe({64.0f, 84.0f});
        sc.step(290);
        ASSERT_GE(sc.shotTicks.size(), c.gaps.size() + 1) << c.name;
        EXPECT_EQ(sc.shotTicks.front(), 1) << c.name;
        for (size_t i = 0; i < c.gaps.size(); ++i)
            EXPECT_EQ(sc.shotTicks[i + 1] - sc.shotTicks[i], c.gaps[i]) << c.name << " gap " << i;
    }
}

// The scene runs the turrets phase alone: no jet changes its mode and no projectile lands, so the
// target lives on and the counts change through firing only.
TEST(Turrets, JetsFireOnlyOnTheirOrdersAndWithRounds) {
    struct Case {
        std::string name;
        int32_t     mode;
        int32_t     weaponAmmo, rounds;  // the weapon's Ammo and the jet's rounds for it
        int32_t     unitAmmo, stores;    // the unit's Ammo and the jet's shared stores
        int32_t     magazine;
        size_t      shots;               // within 100 ticks, Reload 1 s
        int32_t     roundsLeft, storesLeft, magazineLeft;
    };
    // A magazine of -1 sets no limit: it is still -1 after four shots, while the magazine of two
    // falls to 0 and ends the fire. A weapon with an Ammo of its own never draws on the stores, so
    // with 0 rounds and 5 stores nothing is fired and the 5 remain.
    const std::vector<Case> cases = {
        {"parked", JetParked, 0, 0, 0, 0, -1, 0, 0, 0, -1},
        {"taxiing out", JetTaxiOut, 0, 0, 0, 0, -1, 0, 0, 0, -1},
        {"returning", JetReturning, 0, 0, 0, 0, -1, 0, 0, 0, -1},
        {"on final approach", JetFinalApproach, 0, 0, 0, 0, -1, 0, 0, 0, -1},
        {"landing", JetLandingRoll, 0, 0, 0, 0, -1, 0, 0, 0, -1},
        {"on orders, unlimited", JetAirborne, 0, 0, 0, 0, -1, 4, 0, 0, -1},
        {"on orders, weapon rounds", JetAirborne, 6, 2, 0, 0, -1, 2, 0, 0, -1},
        {"on orders, no weapon rounds", JetAirborne, 6, 0, 0, 5, -1, 0, 0, 5, -1},
        {"on orders, shared stores", JetAirborne, 0, 0, 8, 3, -1, 3, 0, 0, -1},
        {"on orders, empty stores", JetAirborne, 0, 0, 8, 0, -1, 0, 0, 0, -1},
        {"on orders, magazine of two", JetAirborne, 0, 0, 0, 0, 2, 2, 0, 0, 0},
    };
    for (const Case& c : cases) {
        TurretScene sc;
        WeaponDef&  gun = turWeapon(sc.s.rules, "Gun");
        gun.Ammo        = c.weaponAmmo;
        UnitDef& def    = turUnitDef(sc.s.rules, "Fighter", &gun);
        // Set before the unit is created, since the Jet component read below comes with
        // createUnit.
        def.Air = def.Jet = true;
        def.Ammo          = c.unitAmmo;
        const Entity jet  = sc.unit(def, 0, {64.0f, 34.0f});
        Jet&         j    = sc.r.get<Jet>(jet);
        j.mode            = c.mode;
        j.rounds[0]       = c.rounds;
        j.stores          = c.stores;
        sc.turret(jet).magazine[0] = c.magazine;
        const Entity target        = sc.foe({64.0f, 64.0f});
        // The targets are planted by hand, in the first further slot too, so that a jet that may
        // not fire has something to drop.
        sc.turret(jet).target      = target;
        sc.turret(jet).engaged     = 1;
        sc.turret(jet).extra[0].target = target;
        sc.step();
        // The targets must go within this first step, and the search due in the same step must not
        // bring them back.
        if (c.shots == 0) {
            EXPECT_EQ(sc.turret(jet).target, kNullEntity) << c.name;
            EXPECT_EQ(sc.turret(jet).extra[0].target, kNullEntity) << c.name;
        }
        // With the step above this makes 100 ticks. At a reload of 30 ticks, shots fall on 1, 31,
        // 61 and 91, hence 4 for the unlimited jet.
        sc.step(99);
        EXPECT_EQ(sc.shots().size(), c.shots) << c.name;
        EXPECT_EQ(sc.r.get<Jet>(jet).rounds[0], c.roundsLeft) << c.name;
        EXPECT_EQ(sc.r.get<Jet>(jet).stores, c.storesLeft) << c.name;
        EXPECT_EQ(sc.turret(jet).magazine[0], c.magazineLeft) << c.name;
    }
}

TEST(Turrets, AnAircraftFiresOnlyNearItsNose) {
    struct Case {
        std::string name;
        float       bearing;  // of the target off the nose
        bool        furtherWeapon;
        bool        fires;
    };
    // The turret is held within 0.6 rad of the nose on either side. The cases stay clear of the
    // limit: 0.5 rad fires and 0.8 rad does not, for the turret and for a weapon fired from the
    // hull alike.
    const std::vector<Case> cases = {
        {"turret, ahead", 0.0f, false, true},
        {"turret, half a radian right", 0.5f, false, true},
        {"turret, 0.8 rad right", 0.8f, false, false},
        {"turret, far left", -2.0f, false, false},
        {"hull, half a radian left", -0.5f, true, true},
        {"hull, 0.8 rad left", -0.8f, true, false},
    };
    for (const Case& c : cases) {
        TurretScene sc;
        WeaponDef&  gun = turWeapon(sc.s.rules, "Gun");
        UnitDef&    def = turUnitDef(sc.s.rules, "Heli", &gun);
        def.Air         = true;
        if (c.furtherWeapon) {
            def.primaryWeapon = &turAntiAir(sc.s.rules, "Flak");
            def.extraWeapons  = {&gun};
        }
        const Entity heli = sc.unit(def, 0, {64.0f, 64.0f}, 0.3f);
        // Yaw 0 looks along +z and grows towards +x, hence sine for x and cosine for z. The hull's
        // own 0.3 rad is added because the limit counts from the nose, not from the world's axes.
        sc.foe({64.0f + 30.0f * detSin(0.3f + c.bearing), 64.0f + 30.0f * detCos(0.3f + c.bearing)});
        for (int32_t i = 0; i < 90; ++i) {
            sc.step();
            const float yaw = sc.turret(heli).yaw;
            // Checked on every tick, as a turret that swung past the limit and came back would
            // look right at the end. At 2 rad/s it needs only 9 ticks for 0.6 rad.
            ASSERT_TRUE(yaw >= -0.6f && yaw <= 0.6f) << c.name << " tick " << i;
        }
        EXPECT_EQ(!sc.shots().empty(), c.fires) << c.name;
        if (!c.furtherWeapon) {
            // A target outside the limit still draws the turret: at a bearing of -2.0 rad it comes
            // to rest on -0.6.
            EXPECT_NEAR(sc.turret(heli).yaw, std::clamp(c.bearing, -0.6f, 0.6f), 1e-4f) << c.name;
        }
    }
}

TEST(Turrets, AStructureWithoutPowerOrUnfinishedDropsItsTarget) {
    struct Case {
        std::string name;
        bool        lowPower, selfPowered, complete;
        bool        fires;
    };
    const std::vector<Case> cases = {
        {"powered", false, false, true, true},
        {"short of power", true, false, true, false},
        {"short of power, self-powered", true, true, true, true},
        {"under construction", false, false, false, false},
    };
    for (const Case& c : cases) {
        TurretScene sc;
        WeaponDef&  gun  = turWeapon(sc.s.rules, "Gun");
        BuildingDef& def = test::addBuilding(sc.s.rules, "Bunker", 4.0f, 4.0f);
        def.Weapon       = &gun;
        const Entity bunker = sc.w.createStructure(0, def, {64.0f, 40.0f}, c.complete, 0);
        if (c.selfPowered) sc.r.emplace<SelfPowered>(bunker);
        const Entity target = sc.foe({64.0f, 70.0f});
        Turret&      t      = sc.turret(bunker);
        t.target            = target;
        t.engaged           = 1;
        t.retargetTicks     = 1;
        // Off centre on purpose: a turret that is shut down must freeze at 0.25 and not turn back
        // ahead. A working one needs 4 ticks at 2 rad/s to come round to the target.
        t.yaw               = 0.25f;
        sc.lowPower[0]      = c.lowPower ? 1 : 0;
        sc.step(30);
        EXPECT_EQ(!sc.shots().empty(), c.fires) << c.name;
        EXPECT_EQ(sc.turret(bunker).target, c.fires ? target : kNullEntity) << c.name;
        if (!c.fires) {
            EXPECT_EQ(sc.turret(bunker).yaw, 0.25f) << c.name;
            // Only yaw was set above, so the phase itself has to bring prevYaw level with it, even
            // for a turret that does nothing.
            EXPECT_EQ(sc.turret(bunker).prevYaw, 0.25f) << c.name;
        }
    }

    // Power back: the bunker takes up its target again.
    TurretScene sc;
    WeaponDef&   gun = turWeapon(sc.s.rules, "Gun");
    BuildingDef& def = test::addBuilding(sc.s.rules, "Bunker", 4.0f, 4.0f);
    def.Weapon       = &gun;
    const Entity bunker = sc.w.createStructure(0, def, {64.0f, 40.0f}, true, 0);
    sc.turret(bunker).retargetTicks = 1;
    const Entity target = sc.foe({64.0f, 70.0f});
    sc.lowPower[0]      = 1;
    sc.step(20);
    EXPECT_TRUE(sc.shots().empty());
    sc.lowPower[0] = 0;
    // A ground gun searches every 10 ticks, so 20 hold at least one search after the power
    // returns.
    sc.step(20);
    EXPECT_EQ(sc.turret(bunker).target, target);
    EXPECT_FALSE(sc.shots().empty());
}

TEST(Turrets, EqualIndicesModTenSearchTogetherYetScatterApart) {
    TurretScene sc;
    WeaponDef&  gun = turWeapon(sc.s.rules, "Gun");
    gun.Accuracy    = 0.0f;
    const UnitDef& def = turUnitDef(sc.s.rules, "Gunner", &gun);
    // createUnit is called directly because the scene's unit() sets retargetTicks to 1 and would
    // wipe out the start value this test compares.
    const Entity a = sc.w.createUnit(def, 0, {30.0f, 30.0f}, 0.0f);
    // Nine empty entities put b ten indices after a, so both leave the same remainder.
    for (int32_t i = 0; i < 9; ++i) sc.r.create();
    const Entity b = sc.w.createUnit(def, 0, {90.0f, 30.0f}, 0.0f);
    ASSERT_EQ(entityIndex(a) % 10, entityIndex(b) % 10);
    ASSERT_EQ(sc.turret(a).retargetTicks, sc.turret(b).retargetTicks);
    // Both pairs stand 30 m apart. The other gunner's target is about 67 m off, beyond the range
    // of 60 m, so neither can pick the wrong one.
    const Entity targetA = sc.foe({30.0f, 60.0f});
    const Entity targetB = sc.foe({90.0f, 60.0f});
    for (int32_t i = 0; i < 12; ++i) {
        sc.step();
        EXPECT_EQ(sc.turret(a).retargetTicks, sc.turret(b).retargetTicks) << i;
        EXPECT_EQ(sc.turret(a).target == targetA, sc.turret(b).target == targetB) << i;
    }
    // Without this, the comparison above would also pass if neither gunner had found a target.
    ASSERT_EQ(sc.turret(a).target, targetA);

    // Both fired their first shot on the same tick, with the same shot count.
    std::vector<glm::vec3> misses;
    for (const Entity p : sc.projectiles()) {
        const Projectile& proj = sc.r.get<Projectile>(p);
        if (misses.size() == 2) break;
        const Entity target = proj.shooter == a ? targetA : targetB;
        misses.push_back(proj.aim - aimPoint(sc.r, target));
    }
    ASSERT_EQ(misses.size(), 2u);
    EXPECT_GT(glm::length(misses[0] - misses[1]), 0.01f);
}

// ---------------------------------------------------------------------------
// Shots and projectiles
// ---------------------------------------------------------------------------

TEST(Turrets, EachShotMakesAShotEventAndAProjectile) {
    struct Case {
        std::string name;
        float       speed;
        bool        arc, guided, interceptable, submerged;
        float       targetSpeed;  // moving to +x
    };
    const std::vector<Case> cases = {
        {"flat shell", 80.0f, false, false, false, false, 0.0f},
        {"artillery", 80.0f, true, false, false, false, 0.0f},
        {"guided missile", 80.0f, false, true, true, false, 0.0f},
        {"led at a moving target", 80.0f, false, false, false, false, 5.0f},
        {"speed 0, led", 0.0f, false, false, false, false, 5.0f},
        {"speed 0, guided", 0.0f, false, true, false, false, 0.0f},
        {"from a submerged boat", 80.0f, false, false, false, true, 0.0f},
    };
    for (const Case& c : cases) {
        TurretScene sc;
        WeaponDef&  gun     = turWeapon(sc.s.rules, "Gun");
        gun.ProjectileSpeed = c.speed;
        gun.Arc             = c.arc;
        gun.Guided          = c.guided;
        gun.Interceptable   = c.interceptable;
        gun.MissileHealth   = 7.0f;
        UnitDef& def        = turUnitDef(sc.s.rules, "Gunner", &gun);
        def.Muzzle          = {1.5f, 2.0f};
        const Entity shooter = sc.unit(def, 2, {64.0f, 30.0f});
        if (c.submerged) sc.r.emplace<Submerged>(shooter);
        const Entity target = sc.foe({64.0f, 70.0f});
        sc.r.get<Unit>(target).speed        = c.targetSpeed;
        sc.r.get<Transform>(target).yaw     = kPi / 2.0f;
        sc.step();
        EXPECT_EQ(sc.turret(shooter).recoil, 1.0f) << c.name;

        const std::vector<MatchEvent> shots = sc.shots();
        ASSERT_EQ(shots.size(), 1u) << c.name;
        const std::vector<Entity> made = sc.projectiles();
        ASSERT_EQ(made.size(), 1u) << c.name;
        const Projectile& p      = sc.r.get<Projectile>(made[0]);
        const glm::vec3   muzzle = {64.0f, sc.r.get<Transform>(shooter).y + 1.5f, 32.0f};
        const glm::vec3   aim0   = aimPoint(sc.r, target);
        // A speed below 1 counts as 1, which keeps the divisions by speed finite for the cases
        // with speed 0.
        const float       speed  = std::max(c.speed, 1.0f);
        glm::vec3         aim    = aim0;
        // The lead takes the flight time to where the target is now: 38 m at 80 m/s is 0.475 s, so
        // a target at 5 m/s is led by about 2.4 m. At speed 0 the same sum gives 38 s and 190 m. A
        // guided shot aims at the target itself.
        if (!c.guided) aim.x += c.targetSpeed * glm::length(aim0 - muzzle) / speed;
        const float length = glm::length(aim - muzzle);

        EXPECT_NEAR(glm::length(p.pos - muzzle), 0.0f, 1e-4f) << c.name;
        EXPECT_EQ(p.prevPos, p.pos) << c.name;
        EXPECT_EQ(p.origin, p.pos) << c.name;
        EXPECT_NEAR(glm::length(p.aim - aim), 0.0f, 1e-3f) << c.name;
        EXPECT_TRUE(std::isfinite(p.flightTime)) << c.name;
        // A guided shot gets a time from the weapon's range, whatever the distance: 60 * 2.5 / 80
        // = 1.875 s. An unguided one lasts exactly as long as the way to its aim.
        EXPECT_NEAR(p.flightTime, c.guided ? 60.0f * 2.5f / speed : length / speed, 1e-4f) << c.name;
        EXPECT_EQ(p.elapsed, 0.0f) << c.name;
        EXPECT_NEAR(p.arcHeight, c.arc ? 0.3f * length : 0.0f, 1e-4f) << c.name;
        EXPECT_EQ(p.weapon, &gun) << c.name;
        EXPECT_EQ(p.owner, 2) << c.name;
        EXPECT_EQ(p.shooter, shooter) << c.name;
        EXPECT_EQ(p.superweapon, nullptr) << c.name;
        EXPECT_EQ(p.homing, c.guided ? 1 : 0) << c.name;
        EXPECT_EQ(p.target, c.guided ? target : kNullEntity) << c.name;
        EXPECT_EQ(p.shotTarget, target) << c.name;
        EXPECT_EQ(p.decoyChecked, 0) << c.name;
        // Only a projectile that can be intercepted gets a Transform; with it come health from
        // MissileHealth and the shooter's seat.
        EXPECT_EQ(sc.r.allOf<Transform>(made[0]), c.interceptable) << c.name;
        if (c.interceptable) {
            const Transform& t = sc.r.get<Transform>(made[0]);
            EXPECT_NEAR(glm::length(glm::vec3(t.x, t.y, t.z) - muzzle), 0.0f, 1e-4f) << c.name;
            EXPECT_EQ(t.yaw, 0.0f) << c.name;
            EXPECT_EQ(sc.r.get<Health>(made[0]).hp, 7.0f) << c.name;
            EXPECT_EQ(sc.r.get<Health>(made[0]).maxHp, 7.0f) << c.name;
            EXPECT_EQ(sc.r.get<Owner>(made[0]).seat, 2) << c.name;
        }
        if (c.submerged) {
            // Firing gives a submerged boat away: the shot itself sets the exposure to the value
            // from the rules.
            EXPECT_EQ(sc.r.get<Submerged>(shooter).exposure, sc.s.rules.game.SubmarineExposure) << c.name;
        }

        // The fields not set here keep their defaults and are compared as well, so a shot event
        // may not carry values in fields it has no use for.
        MatchEvent expected;
        expected.kind      = EventShot;
        expected.position  = p.pos;
        expected.direction = (p.aim - p.pos) / glm::length(p.aim - p.pos);
        expected.owner     = 2;
        expected.weapon    = &gun;
        const MatchEvent& e = shots[0];
        EXPECT_EQ(e.position, expected.position) << c.name;
        EXPECT_NEAR(glm::length(e.direction - expected.direction), 0.0f, 1e-5f) << c.name;
        EXPECT_EQ(e.heading, 0.0f) << c.name;
        EXPECT_EQ(e.owner, expected.owner) << c.name;
        EXPECT_EQ(e.weapon, expected.weapon) << c.name;
        EXPECT_EQ(e.turretYaw, expected.turretYaw) << c.name;
        EXPECT_EQ(e.size, expected.size) << c.name;
        EXPECT_EQ(e.model, expected.model) << c.name;
        EXPECT_EQ(e.subject, expected.subject) << c.name;
        EXPECT_EQ(e.infantry, expected.infantry) << c.name;
        EXPECT_EQ(e.airborne, expected.airborne) << c.name;
        EXPECT_EQ(e.unitDef, expected.unitDef) << c.name;
        EXPECT_EQ(e.buildingDef, expected.buildingDef) << c.name;
        EXPECT_EQ(e.superweapon, expected.superweapon) << c.name;
        EXPECT_EQ(e.index, expected.index) << c.name;
        EXPECT_EQ(e.value, expected.value) << c.name;
        EXPECT_EQ(e.factor, expected.factor) << c.name;
        EXPECT_EQ(e.faction, expected.faction) << c.name;
        EXPECT_EQ(e.spot, expected.spot) << c.name;

        sc.step();
        // Recoil fades by 3 a second, which is 0.1 a tick, so it stands at 0.9 one tick after the
        // shot.
        EXPECT_NEAR(sc.turret(shooter).recoil, 1.0f - 3.0f * kTickSeconds, 1e-6f) << c.name;
    }
}

TEST(Turrets, AShotAtItsOwnMuzzlePointsAlongTheFiringYaw) {
    TurretScene sc;
    WeaponDef&  gun     = turWeapon(sc.s.rules, "Gun");
    gun.ProjectileSpeed = 0.0f;
    UnitDef& def        = turUnitDef(sc.s.rules, "Gunner", &gun);
    def.Muzzle          = {0.9f, 0.0f};  // the height a unit is aimed at
    const Entity shooter = sc.unit(def, 0, {64.0f, 64.0f}, 0.7f);
    // The foe shares the shooter's spot and the muzzle has no forward offset, so muzzle and aim
    // coincide. The direction from one to the other would be 0 / 0; the event has to fall back on
    // the hull's yaw plus the turret's.
    const Entity target  = sc.foe({64.0f, 64.0f});
    sc.r.get<Unit>(target).speed = 3.0f;
    ASSERT_TRUE(sc.stepUntil(60, [&] { return !sc.shots().empty(); }));
    const MatchEvent e = sc.shots().front();  // a copy: the list is a temporary
    EXPECT_TRUE(std::isfinite(e.direction.x) && std::isfinite(e.direction.y) && std::isfinite(e.direction.z));
    EXPECT_NEAR(e.heading, sc.r.get<Transform>(shooter).yaw + sc.turret(shooter).yaw, 1e-6f);
    EXPECT_NEAR(e.direction.x, detSin(e.heading), 1e-6f);
    EXPECT_EQ(e.direction.y, 0.0f);
    EXPECT_NEAR(e.direction.z, detCos(e.heading), 1e-6f);
    const Projectile& p = sc.r.get<Projectile>(sc.projectiles().front());
    EXPECT_EQ(p.aim, p.pos);
    // A way of length 0 would give a flight time of 0 s; 0.05 s is the least a shot gets.
    EXPECT_EQ(p.flightTime, 0.05f);
}

// ---------------------------------------------------------------------------
// Queries
// ---------------------------------------------------------------------------

TEST(Turrets, HasRoundsReadsWeaponRoundsThenSharedStores) {
    WeaponDef counted, shared;
    counted.Ammo = 4;
    UnitDef def;
    def.primaryWeapon = &counted;
    def.extraWeapons  = {&shared};
    struct Case {
        std::string name;
        int32_t     slot, unitAmmo, slotRounds, stores;
        bool        expected;
    };
    // A weapon with its own Ammo goes by the slot's rounds alone, even with full stores. One
    // without goes by the stores, and the 3 rounds in its slot count for nothing. If the unit's
    // Ammo is 0 as well, nothing is counted and it can always fire.
    const std::vector<Case> cases = {
        {"weapon rounds left", 0, 0, 1, 0, true},
        {"weapon rounds out, stores full", 0, 5, 0, 5, false},
        {"shared stores left", 1, 5, 0, 1, true},
        {"shared stores out", 1, 5, 3, 0, false},
        {"no stores kept", 1, 0, 0, 0, true},
        {"no weapon in the slot", 2, 0, 9, 9, false},
        {"slot past the last", 4, 0, 9, 9, false},
        {"slot below 0", -1, 0, 9, 9, false},
    };
    for (const Case& c : cases) {
        def.Ammo = c.unitAmmo;
        Jet jet;
        jet.rounds.fill(0);
        // Only slots 0 to 3 are written here; 4 and -1 go to hasRounds alone, which has to answer
        // false without reading past the rounds.
        if (c.slot >= 0 && c.slot < 4) jet.rounds[static_cast<size_t>(c.slot)] = c.slotRounds;
        jet.stores = c.stores;
        EXPECT_EQ(hasRounds(jet, def, c.slot), c.expected) << c.name;
    }
}

// In the body frame x is right, y up and z forward. World x gains x * cos + z * sin and world z
// gains z * cos - x * sin; at a yaw of pi, local (1, 2) in x and z becomes (-1, -2), hence 9 and
// 18. Height is only added.
TEST(Turrets, LocalToWorldTurnsTheBodyFrameWithTheYaw) {
    struct Case {
        float     yaw;
        glm::vec3 local, expected;
    };
    const Case cases[] = {
        {0.0f, {1.0f, 2.0f, 3.0f}, {11.0f, 7.0f, 23.0f}},
        {kPi / 2.0f, {0.0f, 0.0f, 3.0f}, {13.0f, 5.0f, 20.0f}},   // forward becomes +x
        {kPi / 2.0f, {1.0f, 0.0f, 0.0f}, {10.0f, 5.0f, 19.0f}},   // the right side becomes -z
        {kPi, {1.0f, -1.0f, 2.0f}, {9.0f, 4.0f, 18.0f}},
    };
    for (const Case& c : cases) {
        const Transform t{10.0f, 5.0f, 20.0f, c.yaw};
        const glm::vec3 p = localToWorld(t, c.local);
        EXPECT_NEAR(glm::length(p - c.expected), 0.0f, 1e-5f) << c.yaw;
    }
}

}  // namespace
}  // namespace bkn
