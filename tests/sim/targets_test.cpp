/*
 * Checks how a target is classified, which weapon may hit it, where it is aimed at, how armour
 * scales damage, and which shooters accept an attack order. Most tests walk a table of cases,
 * build an entity with just the components a row asks for, and compare one result. The weapon
 * tables come either from flags set by hand or from rules text parsed by the army loader. The
 * attack order tests share a scene of five shooters that already have a move, so that both the new
 * order and the dropped move can be seen. Several tests destroy an entity and let its index be
 * reused, to prove that old handles are not mistaken for the new entity.
 */
#include "sim/targets.h"

#include "data/army_load_support.h"
#include "data/building_def.h"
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
    // Asking again for an id returns the same definition and overwrites its four flags, so two
    // units can share one weapon. Callers hold several of these references at once, which needs
    // storage that does not move its elements as more are added.
    WeaponDef& w      = rules.weapons.findOrAdd(id);
    w.hitsGround      = ground;
    w.hitsHelicopters = helicopters;
    w.hitsJets        = jets;
    w.hitsShips       = ships;
    return w;
}

// The order of precedence matters: a Projectile outranks a Unit, and the Unit's definition
// outranks a Jet component. A jet's class also depends on its mode, so the same unit changes class
// as it flies.
TEST(TargetClass, FollowsProjectileUnitSubmarineAirAndJetMode) {
    SimWorld s;
    Registry& r = s.world->registry;
    UnitDef& tank = test::addUnit(s.rules, "Tank");
    UnitDef& sub  = test::addUnit(s.rules, "Sub");
    // The submarine row is the one expected to give class Ship, so it guards that branch alone.
    sub.Naval = sub.Submarine = true;
    UnitDef& heli = test::addUnit(s.rules, "Heli");
    heli.Air      = true;
    UnitDef& jet  = test::addUnit(s.rules, "Fighter");
    jet.Air = jet.Jet = true;

    struct Case {
        std::string    name;
        const UnitDef* def;         // null: no Unit
        bool           projectile;
        // The mode is cast in only when it is 0 or more, so -1 can stand for a missing component
        // without clashing with a real mode.
        int32_t        jetMode;     // -1: no Jet component
        TargetClass    expected;
    };
    // The jet rows list the modes in flight order. Airborne, returning and final approach count as
    // Jet; parked, taxiing and both rolls count as Ground, so the switch falls at lift-off and at
    // touchdown. The tank row with an airborne Jet component stays Ground, because its definition
    // is not a jet.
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
        // Entities from earlier rows stay in the registry. That does no harm, since targetClass is
        // asked about one entity at a time.
        const Entity e = r.create();
        if (c.def) r.emplace<Unit>(e, Unit{.def = c.def});
        if (c.projectile) r.emplace<Projectile>(e);
        if (c.jetMode >= 0) r.emplace<Jet>(e, Jet{.mode = c.jetMode});
        EXPECT_EQ(targetClass(r, e), c.expected) << c.name;
    }

    // A handle whose entity is gone reads as a bare one, even where its index lives again.
    const Entity gone = r.create();
    // The lost entity is a helicopter, and so is its successor. A lookup by index alone would
    // answer Helicopter for the old handle, and the Ground expected below would fail.
    r.emplace<Unit>(gone, Unit{.def = &heli});
    r.destroy(gone);
    const Entity again = r.create();
    // Without index reuse the two checks below would pass for the wrong reason, so the test stops
    // here if the registry hands out a fresh index.
    ASSERT_EQ(entityIndex(again), entityIndex(gone));
    r.emplace<Unit>(again, Unit{.def = &heli});
    EXPECT_EQ(targetClass(r, gone), TargetClass::Ground);
    EXPECT_EQ(targetClass(r, again), TargetClass::Helicopter);
}

// Weapons read from their Targets words, one per line of the table below.
const char* const kTgtWeapons =
    "[DamageTypes]\nTypes = Kinetic Blast Fire\n"
    "[Armor Plate]\nBlast = 0.5\n[Armor Missile]\nKinetic = 0.25\n"
    "[Weapon Plain]\n"
    "[Weapon Ground]\nTargets = Ground\n"
    "[Weapon Ships]\nTargets = Ships\n"
    "[Weapon GroundShips]\nTargets = Ground Ships\n"
    "[Weapon Air]\nTargets = Air\n"
    "[Weapon Helicopters]\nTargets = Helicopters\n"
    "[Weapon Both]\nTargets = Both\n"
    "[Weapon Missiles]\nTargets = Missiles\n"
    "[Weapon AirMissiles]\nTargets = Air Missiles\n"
    "[Weapon Rocket]\nInterceptable = yes\nDamageType = Blast\n"
    "[Weapon Burner]\nDamageType = Fire\n";

// Runs the Targets words through the real loader and then asks canHit, so parsing and lookup are
// tested together.
TEST(WeaponTargets, EachTargetsWordHitsItsClasses) {
    // The weapon pointers used below point into the rules held by this result, so it has to
    // outlive them.
    const test::ArmyLoad load = test::loadArmyText(kTgtWeapons);
    ASSERT_TRUE(load.ok) << load.error;
    struct Case {
        const char*       weapon;
        std::vector<bool> hits;  // ground, helicopter, jet in flight, missile, submarine
    };
    // A weapon with no Targets line behaves like "Ground". "Ships" adds ships to ground instead of
    // replacing it, while "Air", "Helicopters" and "Missiles" leave ground out. "Both" means
    // ground plus both air classes, but not missiles or ships.
    const std::vector<Case> cases = {
        {"Plain", {true, false, false, false, false}},
        {"Ground", {true, false, false, false, false}},
        {"Ships", {true, false, false, false, true}},
        {"GroundShips", {true, false, false, false, true}},
        {"Air", {false, true, true, false, false}},
        {"Helicopters", {false, true, false, false, false}},
        {"Both", {true, true, true, false, false}},
        {"Missiles", {false, false, false, true, false}},
        {"AirMissiles", {false, true, true, true, false}},
    };
    // The order here must match the columns of hits, because the loop pairs them by index. A new
    // class needs a new column, a new entry and a larger loop bound.
    const TargetClass classes[] = {TargetClass::Ground, TargetClass::Helicopter, TargetClass::Jet,
                                   TargetClass::Missile, TargetClass::Ship};
    for (const Case& c : cases) {
        const WeaponDef* w = load.rules->findWeapon(c.weapon);
        ASSERT_NE(w, nullptr) << c.weapon;
        for (size_t i = 0; i < 5; ++i) EXPECT_EQ(w->canHit(classes[i]), c.hits[i]) << c.weapon << " class " << i;
    }

    // An interceptable missile in flight is a projectile: class Missile, which
    // only the weapons with "Missiles" may hit.
    Registry r;
    const Entity missile = r.create();
    r.emplace<Transform>(missile, 5.0f, 30.0f, 5.0f, 0.0f);
    r.emplace<Projectile>(missile, Projectile{.weapon = load.rules->findWeapon("Rocket")});
    const TargetClass cls = targetClass(r, missile);
    EXPECT_EQ(cls, TargetClass::Missile);
    // Column 3 is the missile column, so the class derived from a real entity must give the same
    // answers as the constant did above.
    for (const Case& c : cases) EXPECT_EQ(load.rules->findWeapon(c.weapon)->canHit(cls), c.hits[3]) << c.weapon;
}

// weaponFor first rules out weapons that cannot hit the class and only then compares ranges. For a
// jet, Rotor with range 50 is dropped and Flak with 40 wins; for a helicopter both can hit, and
// Rotor wins.
TEST(WeaponTargets, WeaponForTakesTheLongestThatHitsPrimaryFirstOnTies) {
    Rules rules;
    WeaponDef& shortGun = tgtWeapon(rules, "ShortGun", true, false, false, false);
    WeaponDef& longGun  = tgtWeapon(rules, "LongGun", true, false, false, false);
    WeaponDef& evenGun  = tgtWeapon(rules, "EvenGun", true, false, false, false);
    WeaponDef& rotor    = tgtWeapon(rules, "Rotor", false, true, false, false);
    WeaponDef& flak     = tgtWeapon(rules, "Flak", false, true, true, false);
    WeaponDef& torpedo  = tgtWeapon(rules, "Torpedo", true, false, false, true);
    // ShortGun and EvenGun share range 30 to create the tie. Torpedo has the shortest range, yet
    // it must be chosen against a submarine because nothing else on that unit can hit one.
    shortGun.Range = 30.0f;
    longGun.Range  = 60.0f;
    evenGun.Range  = 30.0f;
    rotor.Range    = 50.0f;
    flak.Range     = 40.0f;
    torpedo.Range  = 20.0f;

    struct Case {
        std::string             name;
        WeaponDef*              primary;
        std::vector<WeaponDef*> extra;
        TargetClass             cls;
        const WeaponDef*        expected;
    };
    const std::vector<Case> cases = {
        {"longer further weapon", &shortGun, {&longGun}, TargetClass::Ground, &longGun},
        {"equal ranges keep the primary", &shortGun, {&evenGun}, TargetClass::Ground, &shortGun},
        {"equal further ranges keep the earlier", nullptr, {&evenGun, &shortGun}, TargetClass::Ground, &evenGun},
        {"a primary that cannot hit is passed over", &rotor, {&shortGun}, TargetClass::Ground, &shortGun},
        {"helicopters only, helicopter", &rotor, {}, TargetClass::Helicopter, &rotor},
        {"helicopters only, jet in flight", &rotor, {}, TargetClass::Jet, nullptr},
        {"helicopters then air, jet in flight", &rotor, {&flak}, TargetClass::Jet, &flak},
        {"helicopters then air, helicopter", &rotor, {&flak}, TargetClass::Helicopter, &rotor},
        {"ground guns, submarine", &shortGun, {&longGun}, TargetClass::Ship, nullptr},
        {"torpedo, submarine", &shortGun, {&torpedo}, TargetClass::Ship, &torpedo},
        {"nobody hits missiles", &shortGun, {&flak}, TargetClass::Missile, nullptr},
        {"unarmed", nullptr, {}, TargetClass::Ground, nullptr},
    };
    for (const Case& c : cases) {
        // A fresh definition per row keeps the weapons of one case from leaking into the next.
        UnitDef def;
        def.primaryWeapon = c.primary;
        def.extraWeapons  = c.extra;
        EXPECT_EQ(def.weaponFor(c.cls), c.expected) << c.name;
    }
}

// Units get a fixed raise whatever their Body says: 1.0 for infantry and 0.9 otherwise. Without a
// Unit the raise is 0.4 of the body height, so 10 gives 4 and 2.5 gives 1. With neither, it falls
// back to 0.9.
TEST(AimPoint, RaisesUnitsByKindAndStructuresByTheirBody) {
    UnitDef soldier, tank;
    soldier.Infantry = true;
    struct Case {
        std::string    name;
        const UnitDef* unit;  // null: no Unit
        float          bodyHeight;  // below 0: no Body
        float          raise;
    };
    const std::vector<Case> cases = {
        {"infantry", &soldier, 2.0f, 1.0f},
        {"vehicle", &tank, 3.0f, 0.9f},
        {"vehicle without a Body", &tank, -1.0f, 0.9f},
        {"structure 10 m tall", nullptr, 10.0f, 4.0f},
        {"structure 2.5 m tall", nullptr, 2.5f, 1.0f},
        {"flat proxy", nullptr, 0.0f, 0.0f},
        {"nothing but a position", nullptr, -1.0f, 0.9f},
    };
    Registry r;
    for (const Case& c : cases) {
        const Entity e = r.create();
        // The three coordinates differ and none is zero, so a swapped axis or a raise that
        // replaces the height instead of adding to it shows up. The 10 m structure, for instance,
        // must be aimed at 3 + 4 = 7.
        r.emplace<Transform>(e, 7.0f, 3.0f, -4.0f, 1.0f);
        if (c.unit) r.emplace<Unit>(e, Unit{.def = c.unit});
        // Height 0 still attaches a Body. That separates the flat proxy, raised by 0, from an
        // entity with no Body, raised by 0.9.
        if (c.bodyHeight >= 0.0f) r.emplace<Body>(e, 2.0f, c.bodyHeight);
        const glm::vec3 aim = aimPoint(r, e);
        EXPECT_FLOAT_EQ(aim.x, 7.0f) << c.name;
        EXPECT_FLOAT_EQ(aim.y, 3.0f + c.raise) << c.name;
        EXPECT_FLOAT_EQ(aim.z, -4.0f) << c.name;
    }
}

// The factor is looked up in the armour's multipliers by the weapon's damage type. No armour, a
// type the armour does not list, and an index outside the list all have to give 1, which leaves
// damage unchanged.
TEST(ArmourFactor, PicksTheArmourByKindAndFallsBackToOne) {
    const test::ArmyLoad load = test::loadArmyText(kTgtWeapons);
    ASSERT_TRUE(load.ok) << load.error;
    const Rules& rules = *load.rules;
    // This armour comes from the "Missile" section of the rules text, and the projectile rows
    // depend on it.
    ASSERT_NE(rules.missileArmor, nullptr);
    ArmorDef* plate = rules.findArmor("Plate");
    ASSERT_NE(plate, nullptr);
    // One entry means index 0 is the only valid one, so Fire at index 2 must fall back to 1
    // instead of reading past the end.
    ArmorDef shortList{.id = "Short", .multipliers = {0.8f}};  // knows only the first damage type

    UnitDef armoured, bare, shortArmoured;
    armoured.Armor      = plate;
    shortArmoured.Armor = &shortList;
    BuildingDef bunker, shed;
    bunker.Armor = plate;

    // These are copies, so changing DamageType below leaves the loaded rules as they were.
    WeaponDef kinetic = *rules.findWeapon("Plain");  // damage type 0
    WeaponDef blast   = *rules.findWeapon("Rocket");  // 1
    WeaponDef fire    = *rules.findWeapon("Burner");  // 2
    WeaponDef past    = kinetic;
    // The text declares three damage types, 0 to 2, so 3 is the first index past them.
    past.DamageType   = 3;
    WeaponDef negative = kinetic;
    negative.DamageType = -1;

    // The loop tests only for Shot. Units and buildings are attached according to their pointers,
    // which lets a Shot row carry a unit as well.
    enum Kind { Bare, Shot, UnitOf, BuildingOf };
    struct Case {
        std::string        name;
        Kind               kind;
        const UnitDef*     unit;
        const BuildingDef* building;
        const WeaponDef*   weapon;
        float              factor;
    };
    // The projectile with a plated unit shows which armour wins. Plate would give 0.5 for Blast,
    // but the Missile armour lists only Kinetic, so the expected factor is 1.
    const std::vector<Case> cases = {
        {"armoured unit, listed type", UnitOf, &armoured, nullptr, &blast, 0.5f},
        {"armoured unit, type at 1", UnitOf, &armoured, nullptr, &kinetic, 1.0f},
        {"armoured unit, type past the list", UnitOf, &armoured, nullptr, &past, 1.0f},
        {"armoured unit, negative type", UnitOf, &armoured, nullptr, &negative, 1.0f},
        {"short list, first type", UnitOf, &shortArmoured, nullptr, &kinetic, 0.8f},
        {"short list, type past it", UnitOf, &shortArmoured, nullptr, &fire, 1.0f},
        {"unit without armour", UnitOf, &bare, nullptr, &blast, 1.0f},
        {"armoured structure", BuildingOf, nullptr, &bunker, &blast, 0.5f},
        {"structure without armour", BuildingOf, nullptr, &shed, &blast, 1.0f},
        {"projectile takes the Missile armour", Shot, nullptr, nullptr, &kinetic, 0.25f},
        {"projectile with a unit's armour too", Shot, &armoured, nullptr, &blast, 1.0f},
        {"bare entity", Bare, nullptr, nullptr, &blast, 1.0f},
    };
    Registry r;
    for (const Case& c : cases) {
        const Entity e = r.create();
        if (c.kind == Shot) r.emplace<Projectile>(e);
        if (c.unit) r.emplace<Unit>(e, Unit{.def = c.unit});
        if (c.building) r.emplace<Building>(e, Building{.def = c.building});
        EXPECT_FLOAT_EQ(armourFactor(r, rules, *c.weapon, e), c.factor) << c.name;
    }
}

// Shooters of every kind facing one target, each with a move to give up.
struct TgtScene {
    // Members are initialised in declaration order, so the world and rules must stay above the
    // references that bind into them.
    SimWorld  s;
    Registry& r = s.world->registry;
    UnitDef&  gunner   = test::addUnit(s.rules, "Gunner");    // "Ground"
    UnitDef&  flak     = test::addUnit(s.rules, "Flak");      // "Air"
    UnitDef&  rotorGun = test::addUnit(s.rules, "RotorGun");  // "Helicopters"
    UnitDef&  navalGun = test::addUnit(s.rules, "NavalGun");  // "Ships"
    UnitDef&  unarmed  = test::addUnit(s.rules, "Unarmed");

    TgtScene() {
        // "Cannon" is requested twice and both requests give one shared definition. Ranges are
        // left alone, as no two weapons on one unit here hit the same class.
        gunner.primaryWeapon = &tgtWeapon(s.rules, "Cannon", true, false, false, false);
        // A short gun first: the further weapon answers for the air.
        flak.primaryWeapon = &tgtWeapon(s.rules, "Cannon", true, false, false, false);
        flak.extraWeapons  = {&tgtWeapon(s.rules, "Flak", false, true, true, false)};
        rotorGun.primaryWeapon = &tgtWeapon(s.rules, "RotorGun", false, true, false, false);
        navalGun.primaryWeapon = &tgtWeapon(s.rules, "Torpedo", true, false, false, true);
    }

    Entity shooter(const UnitDef& def, float x) {
        const Entity e = s.world->createUnit(def, 0, {x, 20.0f}, 0.0f);
        // These three components together make up the move to be given up. Accepting an attack has
        // to remove all of them, or the unit would keep some remainder of its old order.
        r.emplace<MoveOrder>(e, MoveOrder{.goal = {x, 90.0f}});
        r.emplace<Path>(e, Path{.points = {{x, 90.0f}}});
        r.emplace<FaceOnArrival>(e, 1.0f);
        return e;
    }
    bool attacks(Entity e, Entity target) const {
        // False covers both having no order and having one on another target, so callers that need
        // to tell these apart check for AttackOrder directly.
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

// Acceptance depends on what the target can be, not on its state at this moment. A parked jet
// therefore refuses the gunner and accepts the flak unit, just as it does in flight.
TEST(OrderAttack, TakesTheClassFromTheTargetsDefinition) {
    struct Case {
        std::string       name;
        bool              air, jet, submarine;
        int32_t           jetMode;  // -1: no Jet component
        // For the tank, the flak unit accepts through its Cannon and the naval gun through a
        // Torpedo that also hits ground. The rotor gun has nothing for ground and the unarmed unit
        // has nothing at all.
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
        // A new scene per case gives the shooters their moves back and clears orders from the case
        // before.
        TgtScene sc;
        UnitDef& def  = test::addUnit(sc.s.rules, "Target");
        def.Air       = c.air;
        def.Jet       = c.jet;
        def.Submarine = c.submarine;
        const Entity target = sc.s.world->createUnit(def, 1, {50.0f, 60.0f}, 0.0f);
        // Replacing is allowed because the new unit may already have a Jet component of its own.
        if (c.jetMode >= 0) sc.r.emplaceOrReplace<Jet>(target, Jet{.mode = c.jetMode});
        if (c.jetMode == JetParked) {
            ASSERT_EQ(targetClass(sc.r, target), TargetClass::Ground);
        }

        // The order must match the columns of accepts, which are read by the same index below.
        const std::vector<Entity> units = {sc.shooter(sc.gunner, 10.0f), sc.shooter(sc.flak, 20.0f),
                                           sc.shooter(sc.rotorGun, 30.0f), sc.shooter(sc.navalGun, 40.0f),
                                           sc.shooter(sc.unarmed, 50.0f)};
        orderAttack(sc.r, units, target);
        for (size_t i = 0; i < units.size(); ++i) {
            const std::string name = c.name + ", shooter " + std::to_string(i);
            EXPECT_EQ(sc.attacks(units[i], target), c.accepts[i]) << name;
            // Refusing must have no side effect: a shooter that cannot hit the target carries on
            // with its move.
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
    // The tower has neither a Unit nor a weapon here, so the Turret alone is what makes it
    // eligible.
    sc.r.emplace<Turret>(tower);
    // Without a Turret nothing can take the order.
    const Entity wall = sc.r.create();
    sc.r.emplace<Owner>(wall, 0);
    const Entity gunner = sc.shooter(sc.gunner, 10.0f);
    const Entity flak   = sc.shooter(sc.flak, 20.0f);
    // A listed entity that is gone is passed over, and so is its index's new entity.
    const Entity gone = sc.shooter(sc.flak, 30.0f);
    // Destroying before creating the next shooter is what frees the index for reuse.
    sc.r.destroy(gone);
    const Entity reborn = sc.shooter(sc.flak, 30.0f);
    ASSERT_EQ(entityIndex(reborn), entityIndex(gone));

    // The target would accept an attack on a helicopter, but not on itself; an
    // order it already has stays.
    const Entity other = sc.shooter(sc.flak, 40.0f);
    sc.r.emplace<Turret>(target);
    // An order on another entity makes a self-attack visible, since accepting one would overwrite
    // it.
    sc.r.emplace<AttackOrder>(target, other);
    sc.r.emplace<AttackOrder>(flak, other);  // replaced

    // The stale handle is in the list but its successor is not, so any order found on the
    // successor must have come through the reused index.
    const std::vector<Entity> units = {gunner, target, tower, wall, gone, flak};
    orderAttack(sc.r, units, target);
    EXPECT_TRUE(sc.attacks(tower, target));
    EXPECT_FALSE(sc.r.allOf<AttackOrder>(wall));
    EXPECT_TRUE(sc.attacks(flak, target));
    // The gunner hits only ground, so it refuses the helicopter while the tower in the same list
    // accepts.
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
    // A second gunner with an order already in place shows that a dead target does not cancel
    // existing orders.
    const Entity busy   = sc.shooter(sc.gunner, 20.0f);
    sc.r.emplace<AttackOrder>(busy, other);
    sc.r.destroy(target);
    // The index lives again as a new entity; the old handle still names nothing.
    const Entity reborn = sc.s.world->createUnit(sc.unarmed, 1, {50.0f, 60.0f}, 0.0f);
    ASSERT_EQ(entityIndex(reborn), entityIndex(target));

    const std::vector<Entity> units = {gunner, busy};
    // The gunner could hit a ground unit like this one, so the dead handle is the only reason for
    // it to stay idle.
    orderAttack(sc.r, units, target);
    EXPECT_FALSE(sc.r.allOf<AttackOrder>(gunner));
    sc.expectMoveKept(gunner, true, "gunner");
    EXPECT_TRUE(sc.attacks(busy, other));
    // The null handle must have the same outcome as a dead one: no order is given.
    orderAttack(sc.r, units, kNullEntity);
    EXPECT_FALSE(sc.r.allOf<AttackOrder>(gunner));
}

}  // namespace
}  // namespace bkn
