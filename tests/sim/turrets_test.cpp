#include "sim/turrets.h"

#include "base/det_math.h"
#include "base/numbers.h"
#include "sim/footprint.h"
#include "data/building_def.h"
#include "data/unit_def.h"
#include "data/weapon_def.h"
#include "sim/air_picture.h"
#include "sim/targets.h"
#include "sim_fixture.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace bkn {
namespace {

using test::SimWorld;

// A weapon with sure aim that hits the ground and nothing else.
WeaponDef& turWeapon(Rules& rules, const std::string& id) {
    WeaponDef& w     = rules.weapons.findOrAdd(id);
    w.hitsJets       = false;
    w.Accuracy       = 1.0f;
    w.Range          = 60.0f;
    w.TurretTurnRate = 2.0f;
    w.Reload         = 1.0f;
    return w;
}

// A weapon that hits helicopters only and gains range under its seat's radar.
WeaponDef& turAntiAir(Rules& rules, const std::string& id) {
    WeaponDef& w      = turWeapon(rules, id);
    w.hitsGround      = false;
    w.hitsHelicopters = true;
    w.RadarBonus      = 1.0f;
    return w;
}

UnitDef& turUnitDef(Rules& rules, const std::string& id, WeaponDef* primary) {
    UnitDef& def      = test::addUnit(rules, id);
    def.primaryWeapon = primary;
    return def;
}

// A Turret line of the weapon slot at x, z of the body, 2 m up.
TurretDef turLine(int32_t slot, float x, float z, float facing, float arc) {
    TurretDef t;
    t.weapon   = slot;
    t.position = {x, 2.0f, z};
    t.facing   = facing;
    t.arc      = arc;
    t.isTurret = true;
    return t;
}

// A flat world without fog, stepped by the turrets phase alone.
struct TurretScene {
    SimWorld      s;
    MatchWorld&   w = *s.world;
    Registry&     r = w.registry;
    LowPowerFlags lowPower = {};
    UnitDef&      plain    = test::addUnit(s.rules, "Plain");
    int32_t       ticks    = 0;
    std::vector<int32_t> shotTicks;  // the tick of each shot event, in order

    TurretScene() { w.fog.reset({128.0f, 128.0f}, false); }

    // A unit whose turret searches on the next step.
    Entity unit(const UnitDef& def, int32_t seat, glm::vec2 at, float yaw = 0.0f) {
        const Entity e = w.createUnit(def, seat, at, yaw);
        if (Turret* t = r.tryGet<Turret>(e)) t->retargetTicks = 1;
        return e;
    }
    Entity foe(glm::vec2 at, int32_t seat = 1) { return unit(plain, seat, at); }
    Turret& turret(Entity e) { return r.get<Turret>(e); }

    void step(int32_t n = 1) {
        for (int32_t i = 0; i < n; ++i) {
            const size_t before = w.events.size();
            updateTurrets(r, s.rules, w.terrain, w.navGrid, w.fog, lowPower, kTickSeconds, w.events);
            ++ticks;
            for (size_t k = before; k < w.events.size(); ++k)
                if (w.events[k].kind == EventShot) shotTicks.push_back(ticks);
        }
    }
    // Steps until the check holds, at most n times; false when it never did.
    template <class F>
    bool stepUntil(int32_t n, F&& check) {
        for (int32_t i = 0; i < n; ++i) {
            step();
            if (check()) return true;
        }
        return false;
    }
    std::vector<MatchEvent> shots(const WeaponDef* weapon = nullptr) const {
        std::vector<MatchEvent> out;
        for (const MatchEvent& e : w.events)
            if (e.kind == EventShot && (!weapon || e.weapon == weapon)) out.push_back(e);
        return out;
    }
    // The projectiles made so far, in the order made.
    std::vector<Entity> projectiles() {
        std::vector<Entity> out;
        r.view<Projectile>().each([&](Entity e) { out.push_back(e); });
        std::reverse(out.begin(), out.end());
        return out;
    }
};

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
        ASSERT_TRUE(sc.stepUntil(90, [&] { return !sc.shots().empty(); })) << c.name;
        ASSERT_EQ(sc.turret(shooter).target, target);
        EXPECT_NEAR(sc.turret(shooter).yaw, kPi / 2.0f, 0.05f);

        if (c.loss == Loss::Destroyed) sc.r.destroy(target);
        if (c.loss == Loss::Killed) sc.r.get<Health>(target).hp = 0.0f;
        if (c.loss == Loss::OutOfReach) sc.r.get<Transform>(target).x = 110.0f;
        for (int32_t i = 1; i <= c.ticksToDrop; ++i) {
            sc.step();
            EXPECT_EQ(sc.turret(shooter).target == kNullEntity, i == c.ticksToDrop) << c.name << " tick " << i;
            EXPECT_EQ(sc.turret(shooter).engaged, 0) << c.name;
        }
        const float yaw = sc.turret(shooter).yaw;
        sc.step();
        EXPECT_NEAR(sc.turret(shooter).yaw, yaw - gun.TurretTurnRate * kTickSeconds, 1e-5f) << c.name;
        const size_t fired = sc.shots().size();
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
        const Entity fresh    = sc.unit(gunner, 0, {64.0f, 64.0f});
        for (int32_t i = 0; i < 35; ++i) {
            sc.step();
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
    sc.step(20);
    EXPECT_EQ(sc.turret(shooter).target, farFoe);
    ASSERT_FALSE(sc.shots().empty());
    EXPECT_NEAR(sc.shots().back().direction.z, 1.0f, 0.01f);

    sc.r.get<Health>(farFoe).hp = -5.0f;
    sc.step(11);
    EXPECT_EQ(sc.turret(shooter).target, nearFoe);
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
    const std::vector<Case> cases = {
        {"own radar", 0, false, 1.5f},
        {"an ally's radar", 1, true, 1.0f},
        {"no air picture", -1, false, 1.0f},
    };
    for (const Case& c : cases) {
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
            const Entity target = sc.unit(heli, 2, {20.0f + distance, 64.0f});
            sc.step();
            const std::string name = c.name + " at " + std::to_string(distance);
            EXPECT_EQ(sc.turret(gun).retargetTicks, c.factor > 1.0f ? 7 : 10) << name;
            const bool reaches = distance <= 50.0f * c.factor;
            ASSERT_EQ(sc.turret(gun).target, reaches ? target : kNullEntity) << name;
            if (!reaches) continue;
            EXPECT_NEAR(sc.turret(gun).yaw, c.factor * kTickSeconds, 1e-6f) << name;
            ASSERT_TRUE(sc.stepUntil(90, [&] { return !sc.shots().empty(); })) << name;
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
            sc.turret(shooter).retargetTicks = 1;
        } else {
            UnitDef& def = turUnitDef(sc.s.rules, "Gunner", &gun);
            if (c.name != "ground gun") def.extraWeapons = {&second};
            shooter = sc.unit(def, 0, {40.0f, 40.0f});
        }
        for (int32_t i = 0; i < 4; ++i) {
            sc.step();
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
    EXPECT_TRUE(loaded);
    return rules;
}

TEST(Turrets, AShippedTanksTurretYawMirrorsItsFirstLine) {
    const Rules&   rules = turShippedRules();
    const UnitDef* tank  = rules.findUnit("T72B");
    ASSERT_NE(tank, nullptr);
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
    def.turrets     = {turLine(0, -1.0f, 0.0f, 0.0f, 1.0f), turLine(0, 1.0f, 0.0f, 0.0f, kPi)};
    const Entity shooter = sc.unit(def, 0, {64.0f, 64.0f});
    sc.turret(shooter).lines[0].yaw = 0.4f;
    sc.foe({64.0f, 34.0f});  // behind
    ASSERT_TRUE(sc.stepUntil(60, [&] { return !sc.shots().empty(); }));
    sc.step(40);
    const Turret& t = sc.turret(shooter);
    EXPECT_NEAR(t.lines[0].yaw, 0.0f, 1e-5f);
    EXPECT_EQ(t.yaw, t.lines[0].yaw);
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
    for (const Case& c : cases) {
        TurretScene sc;
        WeaponDef&  gun = turWeapon(sc.s.rules, "Gun");
        UnitDef&    def = turUnitDef(sc.s.rules, "OneLine", &gun);
        def.turrets     = {turLine(0, 0.0f, 0.0f, 0.0f, c.arc)};
        const Entity shooter = sc.unit(def, 0, {64.0f, 64.0f});
        sc.turret(shooter).lines[0].yaw = 2.4f;
        sc.foe({64.0f + 30.0f * detSin(-2.4f), 64.0f + 30.0f * detCos(-2.4f)});
        sc.step();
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
            EXPECT_EQ(sc.shotTicks[1], 1) << c.name;
        } else {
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
    for (size_t b = 0; b < 3; ++b) {
        EXPECT_NEAR(shots[b].position.x, 64.0f + 0.5f * (static_cast<float>(b) - 1.0f), 1e-4f) << b;
        EXPECT_NEAR(shots[b].position.y, y, 1e-4f) << b;
        EXPECT_NEAR(shots[b].position.z, 36.0f, 1e-4f) << b;
    }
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
            EXPECT_EQ(sc.turret(shooter).launcherNext[static_cast<size_t>(c.slot)], shots.size()) << c.name;
        }
    }
}

TEST(Turrets, FurtherWeaponsGatherOnThePrimarysTarget) {
    struct Case {
        float furtherFactor;  // the newcomer's armour against the further weapon
        bool  gathers;
    };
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
        EXPECT_EQ(sc.turret(shooter).extra[0].engaged, 1) << c.furtherFactor;
    }
}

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
    for (const Case& c : cases) {
        TurretScene sc;
        WeaponDef&  gun   = turWeapon(sc.s.rules, "Gun");
        gun.Salvo         = c.salvo;
        gun.SalvoInterval = 0.25f;
        gun.Reload        = 4.05f;
        UnitDef& def      = turUnitDef(sc.s.rules, "Gunner", &gun);
        if (c.furtherWeapon) {
            def.primaryWeapon = &turAntiAir(sc.s.rules, "Flak");
            def.extraWeapons  = {&gun};
        }
        sc.unit(def, 0, {64.0f, 34.0f});
        sc.foe({64.0f, 84.0f});
        sc.step(290);
        ASSERT_GE(sc.shotTicks.size(), c.gaps.size() + 1) << c.name;
        EXPECT_EQ(sc.shotTicks.front(), 1) << c.name;
        for (size_t i = 0; i < c.gaps.size(); ++i)
            EXPECT_EQ(sc.shotTicks[i + 1] - sc.shotTicks[i], c.gaps[i]) << c.name << " gap " << i;
    }
}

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
        def.Air = def.Jet = true;
        def.Ammo          = c.unitAmmo;
        const Entity jet  = sc.unit(def, 0, {64.0f, 34.0f});
        Jet&         j    = sc.r.get<Jet>(jet);
        j.mode            = c.mode;
        j.rounds[0]       = c.rounds;
        j.stores          = c.stores;
        sc.turret(jet).magazine[0] = c.magazine;
        const Entity target        = sc.foe({64.0f, 64.0f});
        sc.turret(jet).target      = target;
        sc.turret(jet).engaged     = 1;
        sc.turret(jet).extra[0].target = target;
        sc.step();
        if (c.shots == 0) {
            EXPECT_EQ(sc.turret(jet).target, kNullEntity) << c.name;
            EXPECT_EQ(sc.turret(jet).extra[0].target, kNullEntity) << c.name;
        }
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
        sc.foe({64.0f + 30.0f * detSin(0.3f + c.bearing), 64.0f + 30.0f * detCos(0.3f + c.bearing)});
        for (int32_t i = 0; i < 90; ++i) {
            sc.step();
            const float yaw = sc.turret(heli).yaw;
            ASSERT_TRUE(yaw >= -0.6f && yaw <= 0.6f) << c.name << " tick " << i;
        }
        EXPECT_EQ(!sc.shots().empty(), c.fires) << c.name;
        if (!c.furtherWeapon) {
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
        t.yaw               = 0.25f;
        sc.lowPower[0]      = c.lowPower ? 1 : 0;
        sc.step(30);
        EXPECT_EQ(!sc.shots().empty(), c.fires) << c.name;
        EXPECT_EQ(sc.turret(bunker).target, c.fires ? target : kNullEntity) << c.name;
        if (!c.fires) {
            EXPECT_EQ(sc.turret(bunker).yaw, 0.25f) << c.name;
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
    sc.step(20);
    EXPECT_EQ(sc.turret(bunker).target, target);
    EXPECT_FALSE(sc.shots().empty());
}

TEST(Turrets, EqualIndicesModTenSearchTogetherYetScatterApart) {
    TurretScene sc;
    WeaponDef&  gun = turWeapon(sc.s.rules, "Gun");
    gun.Accuracy    = 0.0f;
    const UnitDef& def = turUnitDef(sc.s.rules, "Gunner", &gun);
    const Entity a = sc.w.createUnit(def, 0, {30.0f, 30.0f}, 0.0f);
    for (int32_t i = 0; i < 9; ++i) sc.r.create();
    const Entity b = sc.w.createUnit(def, 0, {90.0f, 30.0f}, 0.0f);
    ASSERT_EQ(entityIndex(a) % 10, entityIndex(b) % 10);
    ASSERT_EQ(sc.turret(a).retargetTicks, sc.turret(b).retargetTicks);
    const Entity targetA = sc.foe({30.0f, 60.0f});
    const Entity targetB = sc.foe({90.0f, 60.0f});
    for (int32_t i = 0; i < 12; ++i) {
        sc.step();
        EXPECT_EQ(sc.turret(a).retargetTicks, sc.turret(b).retargetTicks) << i;
        EXPECT_EQ(sc.turret(a).target == targetA, sc.turret(b).target == targetB) << i;
    }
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
        const float       speed  = std::max(c.speed, 1.0f);
        glm::vec3         aim    = aim0;
        if (!c.guided) aim.x += c.targetSpeed * glm::length(aim0 - muzzle) / speed;
        const float length = glm::length(aim - muzzle);

        EXPECT_NEAR(glm::length(p.pos - muzzle), 0.0f, 1e-4f) << c.name;
        EXPECT_EQ(p.prevPos, p.pos) << c.name;
        EXPECT_EQ(p.origin, p.pos) << c.name;
        EXPECT_NEAR(glm::length(p.aim - aim), 0.0f, 1e-3f) << c.name;
        EXPECT_TRUE(std::isfinite(p.flightTime)) << c.name;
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
            EXPECT_EQ(sc.r.get<Submerged>(shooter).exposure, sc.s.rules.game.SubmarineExposure) << c.name;
        }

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
        if (c.slot >= 0 && c.slot < 4) jet.rounds[static_cast<size_t>(c.slot)] = c.slotRounds;
        jet.stores = c.stores;
        EXPECT_EQ(hasRounds(jet, def, c.slot), c.expected) << c.name;
    }
}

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
