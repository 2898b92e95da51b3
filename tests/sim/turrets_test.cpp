// The turrets phase: targets lost and switched, the search schedule and radar, and turret lines.

#include "turrets_fixture.h"

#include <gtest/gtest.h>

namespace bkn {
namespace {

using namespace test::turrets;

// ---------------------------------------------------------------------------
// Targets: loss, switching, attack orders
// ---------------------------------------------------------------------------

TEST(Turrets, ALostTargetIsDroppedAndTheTurretTurnsBackAhead) {
    enum class Loss { Killed, Destroyed, OutOfReach };
    struct Case {
        std::string name;
        Loss        loss;
        int32_t     ticksToDrop;
    };
    // A target out of reach stays one tick more: it was engaged on the tick before.
    const std::vector<Case> cases = {
        {"killed", Loss::Killed, 1},
        {"destroyed", Loss::Destroyed, 1},
        {"out of reach", Loss::OutOfReach, 2},
    };
    for (const Case& c : cases) {
        TurretScene sc;
        WeaponDef&  gun = turWeapon(sc.s.rules, "Gun");
        gun.TurretTurnRate = 1.0f;
        const Entity shooter = sc.unit(turUnitDef(sc.s.rules, "Gunner", &gun), 0, {40.0f, 64.0f});
        const Entity target  = sc.foe({70.0f, 64.0f});  // to the right of the hull
        // At 1 rad/s the quarter turn takes about 48 ticks, so 90 are enough to reach the first
        // shot.
        ASSERT_TRUE(sc.stepUntil(90, [&] { return !sc.shots().empty(); })) << c.name;
        ASSERT_EQ(sc.turret(shooter).target, target);
        EXPECT_NEAR(sc.turret(shooter).yaw, kPi / 2.0f, 0.05f);

        if (c.loss == Loss::Destroyed) sc.r.destroy(target);
        // The entity still exists here; health of 0 alone makes the target lost.
        if (c.loss == Loss::Killed) sc.r.get<Health>(target).hp = 0.0f;
        // 110 - 40 = 70 m, past the range of 60 m.
        if (c.loss == Loss::OutOfReach) sc.r.get<Transform>(target).x = 110.0f;
        for (int32_t i = 1; i <= c.ticksToDrop; ++i) {
            sc.step();
            // Out of reach, the first tick clears engaged but keeps the target, and the second
            // drops it. The other two losses do both in one tick.
            EXPECT_EQ(sc.turret(shooter).target == kNullEntity, i == c.ticksToDrop) << c.name << " tick " << i;
            EXPECT_EQ(sc.turret(shooter).engaged, 0) << c.name;
        }
        const float yaw = sc.turret(shooter).yaw;
        sc.step();
        EXPECT_NEAR(sc.turret(shooter).yaw, yaw - gun.TurretTurnRate * kTickSeconds, 1e-5f) << c.name;
        const size_t fired = sc.shots().size();
        // With the step before, the turret has had 61 ticks, or 2.03 rad of turning. The way back
        // is 1.57 rad, so it must have stopped at 0 and not run past it.
        sc.step(60);
        EXPECT_NEAR(sc.turret(shooter).yaw, 0.0f, 1e-5f) << c.name;
        EXPECT_EQ(sc.shots().size(), fired) << c.name;
    }
}

TEST(Turrets, ABetterTargetMustScoreOverAQuarterMore) {
    struct Case {
        float  armour;  // the newcomer's damage factor; the kept target has 1
        bool   switches;
    };
    // Both foes stand 20 m away, so the armour factor alone sets their scores apart: 1.2 stays
    // under the 1.25 needed to switch and 1.3 is over it.
    const Case cases[] = {{1.0f, false}, {1.2f, false}, {1.3f, true}};
    for (const Case& c : cases) {
        TurretScene sc;
        ArmorDef    soft;
        soft.multipliers = {c.armour};
        UnitDef& softDef = test::addUnit(sc.s.rules, "Soft");
        softDef.Armor    = &soft;
        WeaponDef&    gun     = turWeapon(sc.s.rules, "Gun");
        const UnitDef& gunner = turUnitDef(sc.s.rules, "Gunner", &gun);
        const Entity  shooter = sc.unit(gunner, 0, {64.0f, 64.0f});
        const Entity  kept    = sc.foe({64.0f, 84.0f});
        sc.step();
        ASSERT_EQ(sc.turret(shooter).target, kept);

        // Same distance, a row nearer the grid's start: a fresh search meets it first.
        const Entity newcomer = sc.unit(softDef, 1, {64.0f, 44.0f});
        // This second gunner starts without a target and shows what a plain search chooses. It
        // takes the newcomer even at a factor of 1.0, so the first gunner stays with its target
        // because it already holds it, not because of the search order.
        const Entity fresh    = sc.unit(gunner, 0, {64.0f, 64.0f});
        for (int32_t i = 0; i < 35; ++i) {
            sc.step();
            // The first search was on tick 1 and the next comes ten ticks later, which is i = 9.
            // The loop also runs through the searches at 19 and 29, so a target once kept must be
            // kept again.
            EXPECT_EQ(sc.turret(shooter).target, i >= 9 && c.switches ? newcomer : kept) << c.armour << " tick " << i;
        }
        EXPECT_EQ(sc.turret(fresh).target, newcomer) << c.armour;
    }
}

TEST(Turrets, AttackOrderLeadsThePrimaryAndOutlivesItsTarget) {
    TurretScene sc;
    WeaponDef&   gun     = turWeapon(sc.s.rules, "Gun");
    const Entity shooter = sc.unit(turUnitDef(sc.s.rules, "Gunner", &gun), 0, {64.0f, 64.0f});
    const Entity nearFoe = sc.foe({64.0f, 74.0f});
    const Entity farFoe  = sc.foe({64.0f, 114.0f});
    sc.r.emplace<AttackOrder>(shooter, farFoe);
    // These 20 ticks include the search on tick 11, when the near foe, 10 m away against 50 m,
    // could have drawn the turret off its order.
    sc.step(20);
    EXPECT_EQ(sc.turret(shooter).target, farFoe);
    ASSERT_FALSE(sc.shots().empty());
    EXPECT_NEAR(sc.shots().back().direction.z, 1.0f, 0.01f);

    // Health below 0 counts as dead just as 0 does. The turret then falls back on its own search
    // and has the near foe within 11 ticks.
    sc.r.get<Health>(farFoe).hp = -5.0f;
    sc.step(11);
    EXPECT_EQ(sc.turret(shooter).target, nearFoe);
    // The phase follows the order but does not remove it, even when its target is dead.
    ASSERT_TRUE(sc.r.allOf<AttackOrder>(shooter));
    EXPECT_EQ(sc.r.get<AttackOrder>(shooter).target, farFoe);
}

// ---------------------------------------------------------------------------
// Search schedule and radar bonus
// ---------------------------------------------------------------------------

TEST(Turrets, OwnRadarBoostsReachTurningReloadAndSearches) {
    struct Case {
        std::string name;
        int32_t     radarSeat;  // -1: no air picture at all
        bool        allied;     // seat 1 shares seat 0's group
        float       factor;
    };
    // The radar bonus of 0.5 makes the factor 1 + 0.5 = 1.5, and only for the seat that owns the
    // radar. An ally's disc over the same spot gives nothing.
    const std::vector<Case> cases = {
        {"own radar", 0, false, 1.5f},
        {"an ally's radar", 1, true, 1.0f},
        {"no air picture", -1, false, 1.0f},
    };
    for (const Case& c : cases) {
        // The factor stretches the range of 50 m to 75 m. So 45 m is in reach in every case, and
        // 70 m only under the gun's own radar.
        for (const float distance : {45.0f, 70.0f}) {
            TurretScene sc;
            WeaponDef&  flak   = turAntiAir(sc.s.rules, "Flak");
            flak.Range         = 50.0f;
            flak.Reload        = 3.0f;
            flak.TurretTurnRate = 1.0f;
            UnitDef& heli      = test::addUnit(sc.s.rules, "Heli");
            heli.Air           = true;
            if (c.allied) {
                Alliances groups;
                groups.group[1] = 0;
                sc.r.ctx().insertOrAssign(groups);
            }
            if (c.radarSeat >= 0) {
                AirPicture& air = sc.r.ctx().emplace<AirPicture>();
                air.radarBonus  = 0.5f;
                air.radarDiscs  = {{20.0f, 64.0f, 30.0f, c.radarSeat}};
            }
            const Entity gun    = sc.unit(turUnitDef(sc.s.rules, "FlakGun", &flak), 0, {20.0f, 64.0f});
            // Seat 2, because seat 1 is an ally in one of the cases and would be no target there.
            const Entity target = sc.unit(heli, 2, {20.0f + distance, 64.0f});
            sc.step();
            const std::string name = c.name + " at " + std::to_string(distance);
            // The wait of 10 ticks is divided by the factor: 10 / 1.5 = 6.7, rounded to 7.
            EXPECT_EQ(sc.turret(gun).retargetTicks, c.factor > 1.0f ? 7 : 10) << name;
            const bool reaches = distance <= 50.0f * c.factor;
            ASSERT_EQ(sc.turret(gun).target, reaches ? target : kNullEntity) << name;
            if (!reaches) continue;
            // One tick at 1 rad/s turns 0.033 rad, and 0.05 rad with the factor of 1.5.
            EXPECT_NEAR(sc.turret(gun).yaw, c.factor * kTickSeconds, 1e-6f) << name;
            ASSERT_TRUE(sc.stepUntil(90, [&] { return !sc.shots().empty(); })) << name;
            // Read on the very tick of the shot, so the reload still stands at its full length: 3
            // / 1.5 = 2 s under own radar.
            EXPECT_NEAR(sc.turret(gun).reload, 3.0f / c.factor, 1e-5f) << name;
        }
    }
}

TEST(Turrets, AnAntiMissileWeaponSearchesEveryTick) {
    struct Case {
        std::string name;
        bool        primaryMissiles, extraMissiles, structure;
        int32_t     period;
    };
    const std::vector<Case> cases = {
        {"ground gun", false, false, false, 10},
        {"ground gun with a further ground weapon", false, false, false, 10},
        {"anti-missile primary", true, false, false, 1},
        {"anti-missile further weapon", false, true, false, 1},
        {"anti-missile structure", true, false, true, 1},
    };
    for (const Case& c : cases) {
        TurretScene sc;
        WeaponDef&  gun = turWeapon(sc.s.rules, "Gun");
        gun.hitsMissiles = c.primaryMissiles;
        WeaponDef& second  = turWeapon(sc.s.rules, "Second");
        second.hitsMissiles = c.extraMissiles;
        Entity shooter      = kNullEntity;
        if (c.structure) {
            BuildingDef& site = test::addBuilding(sc.s.rules, "Site", 4.0f, 4.0f);
            site.Weapon       = &gun;
            shooter           = sc.w.createStructure(0, site, {40.0f, 40.0f}, true, 0);
            // A structure does not come from the scene's unit(), so its first search is brought
            // forward by hand.
            sc.turret(shooter).retargetTicks = 1;
        } else {
            UnitDef& def = turUnitDef(sc.s.rules, "Gunner", &gun);
            // The name of the case decides here: every unit but the one called "ground gun"
            // carries the second weapon, so that name must stay in step with the table.
            if (c.name != "ground gun") def.extraWeapons = {&second};
            shooter = sc.unit(def, 0, {40.0f, 40.0f});
        }
        for (int32_t i = 0; i < 4; ++i) {
            sc.step();
            // A search sets the count to the period, and each tick takes one off: 10, 9, 8, 7.
            // With a period of 1 a search falls due on every tick and the count always reads 1.
            EXPECT_EQ(sc.turret(shooter).retargetTicks, c.period - i % c.period) << c.name << " tick " << i;
        }
    }
}

// ---------------------------------------------------------------------------
// Turret lines
// ---------------------------------------------------------------------------

// The shipped data loaded once into rules of the tests' own.
const Rules& turShippedRules() {
    static Rules rules;
    static bool  loaded = [] {
        std::string error;
        const bool  ok = Rules::loadAll(rules, test::shippedDataDir(), error);
        EXPECT_TRUE(ok) << error;
        return ok;
    }();
    // Checked outside the initialiser, which runs only once, so that every test that asks for the
    // rules fails after a bad load and not just the first.
    EXPECT_TRUE(loaded);
    return rules;
}

TEST(Turrets, AShippedTanksTurretYawMirrorsItsFirstLine) {
    const Rules&   rules = turShippedRules();
    const UnitDef* tank  = rules.findUnit("T72B");
    ASSERT_NE(tank, nullptr);
    // The checks below lean on this layout of the data: the first line is a turret with the
    // primary weapon and the second carries weapon 1. If the data changes, the test stops here.
    ASSERT_TRUE(tank->turrets.size() >= 2 && tank->turrets[0].isTurret && tank->turrets[0].weapon == 0);
    ASSERT_EQ(tank->turrets[1].weapon, 1);
    MatchWorld world(rules);
    test::layFlatGround(world, 64, 64);
    world.fog.reset({128.0f, 128.0f}, false);
    const Entity shooter = world.createUnit(*tank, 0, {40.0f, 64.0f}, 0.0f);
    world.createUnit(*tank, 1, {72.0f, 64.0f}, 0.0f);
    Registry&     r        = world.registry;
    LowPowerFlags lowPower = {};
    float         lastYaw  = 0.0f;
    bool          turned   = false;
    for (int32_t i = 0; i < 240; ++i) {
        updateTurrets(r, rules, world.terrain, world.navGrid, world.fog, lowPower, kTickSeconds, world.events);
        const Turret& t = r.get<Turret>(shooter);
        ASSERT_EQ(t.yaw, t.lines[0].yaw) << "tick " << i;
        // Without this, the equality above would also hold for a turret that never moves.
        turned  = turned || t.yaw != lastYaw;
        lastYaw = t.yaw;
    }
    EXPECT_TRUE(turned);
    EXPECT_NEAR(r.get<Turret>(shooter).yaw, kPi / 2.0f, 0.05f);
    size_t cannon = 0, machineGun = 0;
    for (const MatchEvent& e : world.events) {
        if (e.kind != EventShot) continue;
        cannon += e.weapon == tank->primaryWeapon ? 1 : 0;
        machineGun += e.weapon == tank->weapon(1) ? 1 : 0;
    }
    EXPECT_GT(cannon, 0u);
    EXPECT_GT(machineGun, 0u);
}

TEST(Turrets, ANarrowLineFacingAwayReturnsToItsFacingAndTheOthersFire) {
    TurretScene sc;
    WeaponDef&  gun = turWeapon(sc.s.rules, "Gun");
    UnitDef&    def = turUnitDef(sc.s.rules, "TwoLines", &gun);
    // The first line may turn 1 rad to either side of its facing, the second all the way round.
    // The foe bears pi, so only the second can reach it.
    def.turrets     = {turLine(0, -1.0f, 0.0f, 0.0f, 1.0f), turLine(0, 1.0f, 0.0f, 0.0f, kPi)};
    const Entity shooter = sc.unit(def, 0, {64.0f, 64.0f});
    sc.turret(shooter).lines[0].yaw = 0.4f;
    sc.foe({64.0f, 34.0f});  // behind
    // The half turn at 2 rad/s takes about 47 ticks. A shot within 60 also shows that the second
    // line does not wait for one that cannot bear; that wait would last until 3 s, or 90 ticks.
    ASSERT_TRUE(sc.stepUntil(60, [&] { return !sc.shots().empty(); }));
    sc.step(40);
    const Turret& t = sc.turret(shooter);
    EXPECT_NEAR(t.lines[0].yaw, 0.0f, 1e-5f);
    // The unit's own yaw follows the first line even while only the second one fires.
    EXPECT_EQ(t.yaw, t.lines[0].yaw);
    // The sign is dropped because pi and -pi are the same heading, straight behind.
    EXPECT_NEAR(std::fabs(t.lines[1].yaw), kPi, 0.05f);
    for (const MatchEvent& e : sc.shots()) EXPECT_NEAR(e.position.x, 65.0f, 0.1f);
    EXPECT_GE(sc.shots().size(), 2u);
}

TEST(Turrets, ALineOfANarrowArcTurnsTheLongWayRoundInsideIt) {
    struct Case {
        float arc;
        float turn;  // the sign of the first step
    };
    // From 2.4 rad to -2.4 rad: the short way crosses the back, outside an arc of 2.5.
    const Case cases[] = {{2.5f, -1.0f}, {kPi, 1.0f}};
    // The short way is 2 * pi - 4.8 = 1.48 rad across the back; the long way is 4.8 rad over the
    // nose. An arc of pi bars nothing, so there the line takes the short way and its yaw grows.
    for (const Case& c : cases) {
        TurretScene sc;
        WeaponDef&  gun = turWeapon(sc.s.rules, "Gun");
        UnitDef&    def = turUnitDef(sc.s.rules, "OneLine", &gun);
        def.turrets     = {turLine(0, 0.0f, 0.0f, 0.0f, c.arc)};
        const Entity shooter = sc.unit(def, 0, {64.0f, 64.0f});
        sc.turret(shooter).lines[0].yaw = 2.4f;
        sc.foe({64.0f + 30.0f * detSin(-2.4f), 64.0f + 30.0f * detCos(-2.4f)});
        sc.step();
        // One tick turns 2 / 30 = 0.067 rad, so the yaw goes to 2.333 the long way and to 2.467
        // the short way.
        EXPECT_NEAR(sc.turret(shooter).lines[0].yaw, wrapAngle(2.4f + c.turn * 2.0f * kTickSeconds), 1e-5f) << c.arc;
    }
}

TEST(Turrets, ReadyLinesWaitForTheOthersButNotPastReloadAndTwoSeconds) {
    struct Case {
        std::string name;
        float       blockerReload, blockerYaw;
        int32_t     firstShotMin, firstShotMax;  // tick of the first shot
    };
    // Reload 1 s: a line kept waiting fires after 3 s, 90 ticks.
    const std::vector<Case> cases = {
        {"both ready", 0.0f, 0.0f, 1, 1},
        {"one reloading", 100.0f, 0.0f, 89, 92},
        {"one still turning", 0.0f, 3.0f, 89, 92},
    };
    for (const Case& c : cases) {
        TurretScene sc;
        WeaponDef&  gun    = turWeapon(sc.s.rules, "Gun");
        // Slow on purpose: 3.0 rad at 0.4 rad/s takes 225 ticks, so the blocker is still turning
        // when the 100 ticks are over.
        gun.TurretTurnRate = 0.4f;
        UnitDef& def       = turUnitDef(sc.s.rules, "TwoLines", &gun);
        def.turrets        = {turLine(0, -1.0f, 0.0f, 0.0f, kPi), turLine(0, 1.0f, 0.0f, 0.0f, kPi)};
        const Entity shooter = sc.unit(def, 0, {64.0f, 34.0f});
        sc.turret(shooter).lines[1].reload = c.blockerReload;
        sc.turret(shooter).lines[1].yaw    = c.blockerYaw;
        sc.foe({64.0f, 84.0f});
        sc.step(100);
        ASSERT_FALSE(sc.shotTicks.empty()) << c.name;
        EXPECT_GE(sc.shotTicks.front(), c.firstShotMin) << c.name;
        EXPECT_LE(sc.shotTicks.front(), c.firstShotMax) << c.name;
        const std::vector<MatchEvent> shots = sc.shots();
        EXPECT_NEAR(shots.front().position.x, 63.0f, 0.1f) << c.name;
        if (c.name == "both ready") {
            ASSERT_GE(shots.size(), 2u);
            EXPECT_NEAR(shots[1].position.x, 65.0f, 0.1f) << c.name;
            // Both lines fire within one tick, in the order of their definition: the first from x
            // = 64 - 1 = 63, the second from 65.
            EXPECT_EQ(sc.shotTicks[1], 1) << c.name;
        } else {
            // Only the ready line is let go after the wait; the blocker itself fires nothing in
            // these 100 ticks.
            for (const MatchEvent& e : shots) EXPECT_NEAR(e.position.x, 63.0f, 0.1f) << c.name;
        }
    }
}

TEST(Turrets, LinesFireEveryBarrelAcrossTheirSpacing) {
    TurretScene sc;
    WeaponDef&  gun = turWeapon(sc.s.rules, "Gun");
    UnitDef&    def = turUnitDef(sc.s.rules, "Twin", &gun);
    TurretDef   line = turLine(0, 0.0f, 0.0f, 0.0f, kPi);
    line.barrels = 3;
    line.spacing = 0.5f;
    line.reach   = 2.0f;
    line.height  = 0.5f;
    def.turrets  = {line};
    const Entity shooter = sc.unit(def, 0, {64.0f, 34.0f});
    sc.foe({64.0f, 84.0f});
    sc.step();
    const std::vector<MatchEvent> shots = sc.shots();
    ASSERT_EQ(shots.size(), 3u);
    const float y = sc.r.get<Transform>(shooter).y + 2.5f;
    // The barrels spread evenly about the middle of the line, at x = 63.5, 64 and 64.5. The reach
    // of 2 m puts them at z = 36, and the line's height adds to its position: 2 + 0.5 = 2.5 m.
    for (size_t b = 0; b < 3; ++b) {
        EXPECT_NEAR(shots[b].position.x, 64.0f + 0.5f * (static_cast<float>(b) - 1.0f), 1e-4f) << b;
        EXPECT_NEAR(shots[b].position.y, y, 1e-4f) << b;
        EXPECT_NEAR(shots[b].position.z, 36.0f, 1e-4f) << b;
    }
    // Each barrel counts as a shot of its own, though all three leave in one tick.
    EXPECT_EQ(sc.turret(shooter).shotCount, 3);
    EXPECT_EQ(sc.turret(shooter).lines[0].recoil, 1.0f);
}

TEST(Turrets, LaunchersTakeTurnsAndPylonsAlternateSides) {
    struct Case {
        std::string            name;
        int32_t                slot;  // the weapon's slot
        bool                   launchers, pylon;
        std::vector<glm::vec2> muzzles;  // x, z of the first shots, unit at (64, 34) facing +x
    };
    // With the unit facing +x, ahead is +x and right is -z. The first launcher is 1 m ahead and 2
    // m right: (65, 32). The second is 2 m ahead and 3 m left: (66, 37). The pylon starts on the
    // left, at 34 + 1.5 = 35.5, then takes the right, at 32.5.
    const std::vector<Case> cases = {
        {"launchers of the primary", 0, true, false, {{65.0f, 32.0f}, {66.0f, 37.0f}, {65.0f, 32.0f}}},
        {"launchers of a further weapon", 1, true, false, {{65.0f, 32.0f}, {66.0f, 37.0f}, {65.0f, 32.0f}}},
        {"pylon of a further weapon", 1, false, true, {{66.0f, 35.5f}, {66.0f, 32.5f}, {66.0f, 35.5f}}},
    };
    for (const Case& c : cases) {
        TurretScene sc;
        WeaponDef&  gun = turWeapon(sc.s.rules, "Gun");
        gun.Reload      = 0.1f;
        UnitDef& def    = turUnitDef(sc.s.rules, "Rack", &gun);
        if (c.slot == 1) {
            def.primaryWeapon = &turAntiAir(sc.s.rules, "Flak");
            def.extraWeapons  = {&gun};
        }
        if (c.launchers) {
            TurretDef first, second;
            first.weapon = second.weapon = c.slot;
            first.position               = {2.0f, 1.0f, 1.0f};   // 2 m right, 1 m ahead
            second.position              = {-3.0f, 1.0f, 2.0f};  // 3 m left, 2 m ahead
            def.turrets                  = {first, second};
        }
        if (c.pylon) def.pylonMuzzles = {{1.0f, 2.0f, 1.5f}};  // height, forward, side
        const Entity shooter = sc.unit(def, 0, {64.0f, 34.0f}, kPi / 2.0f);
        sc.foe({104.0f, 34.0f});
        sc.step(12);
        const std::vector<MatchEvent> shots = sc.shots(&gun);
        ASSERT_GE(shots.size(), c.muzzles.size()) << c.name;
        for (size_t i = 0; i < c.muzzles.size(); ++i) {
            EXPECT_NEAR(shots[i].position.x, c.muzzles[i].x, 1e-4f) << c.name << " shot " << i;
            EXPECT_NEAR(shots[i].position.z, c.muzzles[i].y, 1e-4f) << c.name << " shot " << i;
        }
        if (c.launchers) {
            // launcherNext is a running count that does not wrap at the number of launchers: after
            // three or more shots from two launchers it still equals the shots fired.
            EXPECT_EQ(sc.turret(shooter).launcherNext[static_cast<size_t>(c.slot)], shots.size()) << c.name;
        }
    }
}

TEST(Turrets, FurtherWeaponsGatherOnThePrimarysTarget) {
    struct Case {
        float furtherFactor;  // the newcomer's armour against the further weapon
        bool  gathers;
    };
    // At equal distance the gun rates the armoured foe at half the plain one and takes the plain
    // one. The rockets rate it at 1.2 or 1.3 times the plain one: 1.2 is not enough to leave the
    // primary's target, 1.3 is, which fits the quarter needed for switching.
    const Case cases[] = {{1.2f, true}, {1.3f, false}};
    for (const Case& c : cases) {
        TurretScene sc;
        ArmorDef    armour;
        armour.multipliers = {0.5f, c.furtherFactor};
        UnitDef& armoured  = test::addUnit(sc.s.rules, "Armoured");
        armoured.Armor     = &armour;
        WeaponDef& gun     = turWeapon(sc.s.rules, "Gun");
        WeaponDef& rockets = turWeapon(sc.s.rules, "Rockets");
        rockets.DamageType = 1;
        UnitDef& def       = turUnitDef(sc.s.rules, "Gunner", &gun);
        def.extraWeapons   = {&rockets};
        const Entity shooter   = sc.unit(def, 0, {64.0f, 64.0f});
        const Entity plain     = sc.foe({64.0f, 84.0f});
        const Entity armouredE = sc.unit(armoured, 1, {64.0f, 44.0f});
        sc.step();
        EXPECT_EQ(sc.turret(shooter).target, plain) << c.furtherFactor;
        EXPECT_EQ(sc.turret(shooter).extra[0].target, c.gathers ? plain : armouredE) << c.furtherFactor;
        // The further weapon is engaged after a single step in both cases, even when its own
        // target stands behind the hull.
        EXPECT_EQ(sc.turret(shooter).extra[0].engaged, 1) << c.furtherFactor;
    }
}

}  // namespace
}  // namespace bkn
