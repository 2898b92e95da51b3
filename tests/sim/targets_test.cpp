#include "sim/targets.h"

#include "data/unit_def.h"
#include "sim_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bkn {
namespace {

using test::SimWorld;

// A weapon hitting the given classes; nothing else.
WeaponDef& tgtWeapon(Rules& rules, const std::string& id, bool ground, bool helicopters, bool jets, bool ships) {
    WeaponDef& w      = rules.weapons.findOrAdd(id);
    w.hitsGround      = ground;
    w.hitsHelicopters = helicopters;
    w.hitsJets        = jets;
    w.hitsShips       = ships;
    return w;
}

TEST(TargetClass, FollowsProjectileUnitSubmarineAirAndJetMode) {
    SimWorld s;
    Registry& r = s.world->registry;
    UnitDef& tank = test::addUnit(s.rules, "Tank");
    UnitDef& sub  = test::addUnit(s.rules, "Sub");
    sub.Naval = sub.Submarine = true;
    UnitDef& heli = test::addUnit(s.rules, "Heli");
    heli.Air      = true;
    UnitDef& jet  = test::addUnit(s.rules, "Fighter");
    jet.Air = jet.Jet = true;

    struct Case {
        std::string    name;
        const UnitDef* def;         // null: no Unit
        bool           projectile;
        int32_t        jetMode;     // -1: no Jet component
        TargetClass    expected;
    };
    const std::vector<Case> cases = {
        {"bare entity", nullptr, false, -1, TargetClass::Ground},
        {"projectile", nullptr, true, -1, TargetClass::Missile},
        {"unit carrying a projectile", &heli, true, -1, TargetClass::Missile},
        {"tank", &tank, false, -1, TargetClass::Ground},
        {"submarine", &sub, false, -1, TargetClass::Ship},
        {"helicopter", &heli, false, -1, TargetClass::Helicopter},
        {"tank with a Jet", &tank, false, JetAirborne, TargetClass::Ground},
        {"jet parked", &jet, false, JetParked, TargetClass::Ground},
        {"jet taxiing out", &jet, false, JetTaxiOut, TargetClass::Ground},
        {"jet on its take-off roll", &jet, false, JetTakeOffRoll, TargetClass::Ground},
        {"jet airborne", &jet, false, JetAirborne, TargetClass::Jet},
        {"jet returning", &jet, false, JetReturning, TargetClass::Jet},
        {"jet on final approach", &jet, false, JetFinalApproach, TargetClass::Jet},
        {"jet on its landing roll", &jet, false, JetLandingRoll, TargetClass::Ground},
        {"jet taxiing back", &jet, false, JetTaxiBack, TargetClass::Ground},
    };
    for (const Case& c : cases) {
        const Entity e = r.create();
        if (c.def) r.emplace<Unit>(e, Unit{.def = c.def});
        if (c.projectile) r.emplace<Projectile>(e);
        if (c.jetMode >= 0) r.emplace<Jet>(e, Jet{.mode = c.jetMode});
        EXPECT_EQ(targetClass(r, e), c.expected) << c.name;
    }

    // A handle whose entity is gone reads as a bare one, even where its index lives again.
    const Entity gone = r.create();
    r.emplace<Unit>(gone, Unit{.def = &heli});
    r.destroy(gone);
    const Entity again = r.create();
    ASSERT_EQ(entityIndex(again), entityIndex(gone));
    r.emplace<Unit>(again, Unit{.def = &heli});
    EXPECT_EQ(targetClass(r, gone), TargetClass::Ground);
    EXPECT_EQ(targetClass(r, again), TargetClass::Helicopter);
}

// Shooters of every kind facing one target, each with a move to give up.
struct TgtScene {
    SimWorld  s;
    Registry& r = s.world->registry;
    UnitDef&  gunner   = test::addUnit(s.rules, "Gunner");    // "Ground"
    UnitDef&  flak     = test::addUnit(s.rules, "Flak");      // "Air"
    UnitDef&  rotorGun = test::addUnit(s.rules, "RotorGun");  // "Helicopters"
    UnitDef&  navalGun = test::addUnit(s.rules, "NavalGun");  // "Ships"
    UnitDef&  unarmed  = test::addUnit(s.rules, "Unarmed");

    TgtScene() {
        gunner.primaryWeapon = &tgtWeapon(s.rules, "Cannon", true, false, false, false);
        // A short gun first: the further weapon answers for the air.
        flak.primaryWeapon = &tgtWeapon(s.rules, "Cannon", true, false, false, false);
        flak.extraWeapons  = {&tgtWeapon(s.rules, "Flak", false, true, true, false)};
        rotorGun.primaryWeapon = &tgtWeapon(s.rules, "RotorGun", false, true, false, false);
        navalGun.primaryWeapon = &tgtWeapon(s.rules, "Torpedo", true, false, false, true);
    }

    Entity shooter(const UnitDef& def, float x) {
        const Entity e = s.world->createUnit(def, 0, {x, 20.0f}, 0.0f);
        r.emplace<MoveOrder>(e, MoveOrder{.goal = {x, 90.0f}});
        r.emplace<Path>(e, Path{.points = {{x, 90.0f}}});
        r.emplace<FaceOnArrival>(e, 1.0f);
        return e;
    }
    bool attacks(Entity e, Entity target) const {
        const AttackOrder* order = r.tryGet<AttackOrder>(e);
        return order && order->target == target;
    }
    // An ordered unit gives up its move; one left alone keeps it.
    void expectMoveKept(Entity e, bool kept, const std::string& name) const {
        EXPECT_EQ(r.allOf<MoveOrder>(e), kept) << name;
        EXPECT_EQ(r.allOf<Path>(e), kept) << name;
        EXPECT_EQ(r.allOf<FaceOnArrival>(e), kept) << name;
    }
};

TEST(OrderAttack, TakesTheClassFromTheTargetsDefinition) {
    struct Case {
        std::string       name;
        bool              air, jet, submarine;
        int32_t           jetMode;  // -1: no Jet component
        std::vector<bool> accepts;  // gunner, flak, rotor gun, naval gun, unarmed
    };
    // A parked jet is Ground to targetClass, yet the order asks for a weapon that hits jets.
    const std::vector<Case> cases = {
        {"tank", false, false, false, -1, {true, true, false, true, false}},
        {"helicopter", true, false, false, -1, {false, true, true, false, false}},
        {"jet in flight", true, true, false, JetAirborne, {false, true, false, false, false}},
        {"jet parked", true, true, false, JetParked, {false, true, false, false, false}},
        {"submarine", false, false, true, -1, {false, false, false, true, false}},
    };
    for (const Case& c : cases) {
        TgtScene sc;
        UnitDef& def  = test::addUnit(sc.s.rules, "Target");
        def.Air       = c.air;
        def.Jet       = c.jet;
        def.Submarine = c.submarine;
        const Entity target = sc.s.world->createUnit(def, 1, {50.0f, 60.0f}, 0.0f);
        if (c.jetMode >= 0) sc.r.emplaceOrReplace<Jet>(target, Jet{.mode = c.jetMode});
        if (c.jetMode == JetParked) {
            ASSERT_EQ(targetClass(sc.r, target), TargetClass::Ground);
        }

        const std::vector<Entity> units = {sc.shooter(sc.gunner, 10.0f), sc.shooter(sc.flak, 20.0f),
                                           sc.shooter(sc.rotorGun, 30.0f), sc.shooter(sc.navalGun, 40.0f),
                                           sc.shooter(sc.unarmed, 50.0f)};
        orderAttack(sc.r, units, target);
        for (size_t i = 0; i < units.size(); ++i) {
            const std::string name = c.name + ", shooter " + std::to_string(i);
            EXPECT_EQ(sc.attacks(units[i], target), c.accepts[i]) << name;
            sc.expectMoveKept(units[i], !c.accepts[i], name);
        }
    }
}

TEST(OrderAttack, StructuresAlwaysAcceptAndTheTargetNeverAttacksItself) {
    TgtScene sc;
    UnitDef& heli = test::addUnit(sc.s.rules, "Heli");
    heli.Air      = true;
    const Entity target = sc.s.world->createUnit(heli, 1, {50.0f, 60.0f}, 0.0f);

    // A structure's turret takes the order whatever its weapon hits.
    const Entity tower = sc.r.create();
    sc.r.emplace<Transform>(tower, 30.0f, 0.0f, 30.0f, 0.0f);
    sc.r.emplace<Owner>(tower, 0);
    sc.r.emplace<Turret>(tower);
    // Without a Turret nothing can take the order.
    const Entity wall = sc.r.create();
    sc.r.emplace<Owner>(wall, 0);
    const Entity gunner = sc.shooter(sc.gunner, 10.0f);
    const Entity flak   = sc.shooter(sc.flak, 20.0f);
    // A listed entity that is gone is passed over, and so is its index's new entity.
    const Entity gone = sc.shooter(sc.flak, 30.0f);
    sc.r.destroy(gone);
    const Entity reborn = sc.shooter(sc.flak, 30.0f);
    ASSERT_EQ(entityIndex(reborn), entityIndex(gone));

    // The target would accept an attack on a helicopter, but not on itself; an
    // order it already has stays.
    const Entity other = sc.shooter(sc.flak, 40.0f);
    sc.r.emplace<Turret>(target);
    sc.r.emplace<AttackOrder>(target, other);
    sc.r.emplace<AttackOrder>(flak, other);  // replaced

    const std::vector<Entity> units = {gunner, target, tower, wall, gone, flak};
    orderAttack(sc.r, units, target);
    EXPECT_TRUE(sc.attacks(tower, target));
    EXPECT_FALSE(sc.r.allOf<AttackOrder>(wall));
    EXPECT_TRUE(sc.attacks(flak, target));
    EXPECT_FALSE(sc.r.allOf<AttackOrder>(gunner));
    EXPECT_TRUE(sc.attacks(target, other));
    EXPECT_FALSE(sc.r.allOf<AttackOrder>(reborn));
    sc.expectMoveKept(reborn, true, "reborn");
}

TEST(OrderAttack, ATargetThatIsGoneChangesNothing) {
    TgtScene sc;
    const Entity target = sc.s.world->createUnit(sc.unarmed, 1, {50.0f, 60.0f}, 0.0f);
    const Entity other  = sc.s.world->createUnit(sc.unarmed, 1, {60.0f, 60.0f}, 0.0f);
    const Entity gunner = sc.shooter(sc.gunner, 10.0f);
    const Entity busy   = sc.shooter(sc.gunner, 20.0f);
    sc.r.emplace<AttackOrder>(busy, other);
    sc.r.destroy(target);
    // The index lives again as a new entity; the old handle still names nothing.
    const Entity reborn = sc.s.world->createUnit(sc.unarmed, 1, {50.0f, 60.0f}, 0.0f);
    ASSERT_EQ(entityIndex(reborn), entityIndex(target));

    const std::vector<Entity> units = {gunner, busy};
    orderAttack(sc.r, units, target);
    EXPECT_FALSE(sc.r.allOf<AttackOrder>(gunner));
    sc.expectMoveKept(gunner, true, "gunner");
    EXPECT_TRUE(sc.attacks(busy, other));
    orderAttack(sc.r, units, kNullEntity);
    EXPECT_FALSE(sc.r.allOf<AttackOrder>(gunner));
}

}  // namespace
}  // namespace bkn
