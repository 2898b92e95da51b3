// The roles a computer player sees in structure and unit definitions: every
// shipped definition, and hand-made ones for each rule and its order.

#include "sim/ai/computer_player.h"

#include "data/rules.h"
#include "world/world_test_support.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace bkn::ai_roles_test {

using BR = BuildingRole;
using UR = UnitRole;

// Checks the table in both directions: a loaded structure without a row fails, and so does a row
// without a loaded structure.
TEST(AiRoles, EveryShippedStructureHasItsRole) {
    const Rules&                              rules    = test::shippedRules();
    const std::map<std::string, BuildingRole> expected = {
        {"FieldHQ", BR::HQ},           {"PowerPlant", BR::Power},        {"SupplyDepot", BR::Depot},
        {"Barracks", BR::Barracks},    {"VehicleWorks", BR::VehicleWorks}, {"Helipad", BR::Helipad},
        {"Airfield", BR::Airfield},    {"Dockyard", BR::Dockyard},       {"Shipyard", BR::Shipyard},
        {"FieldHospital", BR::Hospital}, {"RepairDepot", BR::Other},     {"Pillbox", BR::Defence},
        {"AASite", BR::Defence},       {"RadarStation", BR::Other},      {"MissileSilo", BR::Superweapon},
        {"Outpost", BR::Other},        {"SeaFort", BR::Defence},         {"CivChurch", BR::Other},
        {"Farmhouse", BR::Other},      {"Barn", BR::Other},
    };
    // buildingRoleFor takes a faction because the start structure can depend on it. Each shipped
    // structure must get the same role with no faction and with each one in factionOrder.
    std::vector<const FactionDef*> factions = {nullptr};
    for (const FactionDef* f : rules.factionOrder) factions.push_back(f);
    size_t checked = 0;
    for (const BuildingDef& def : rules.buildings) {
        if (!rules.buildings.loaded(def)) continue;
        const auto it = expected.find(def.id);
        // An ASSERT rather than an EXPECT, because the code below dereferences the iterator, which
        // must not be end(). A newly shipped structure therefore stops the test here until it gets
        // a row.
        ASSERT_NE(it, expected.end()) << "no expected role for " << def.id;
        for (const FactionDef* faction : factions)
            EXPECT_EQ(buildingRoleFor(rules, def, faction), it->second) << def.id << (faction ? faction->id : "");
        ++checked;
    }
    // Finds rows left behind by a removed structure, which the loop cannot see: with one of the 20
    // gone, checked would be 19.
    EXPECT_EQ(checked, expected.size());
}

// Works like the structure test, but unitRoleFor takes no faction, so one check per unit is
// enough. A new shipped unit needs a row here.
TEST(AiRoles, EveryShippedUnitHasItsRole) {
    const Rules&                          rules    = test::shippedRules();
    const std::map<std::string, UnitRole> expected = {
        {"RifleInfantry", UR::Infantry},  {"AAInfantry", UR::InfantryAA},    {"AntiTankInfantry", UR::Infantry},
        {"Commando", UR::Infantry},       {"EngineerTruck", UR::Support},    {"SupplyTruck", UR::Support},
        {"T72B", UR::Tank},               {"M1A2", UR::Tank},                {"BMP2", UR::Fighting},
        {"M2Bradley", UR::Fighting},      {"SelfPropelledGun", UR::Artillery}, {"FlakTrack", UR::AA},
        {"ScoutCar", UR::Tank},           {"CruiseLauncher", UR::Artillery}, {"Gunship", UR::Gunship},
        {"TransportHeli", UR::Transport}, {"Fighter", UR::Fighter},          {"Striker", UR::Striker},
        {"RadarPlane", UR::Support},      {"PBR", UR::Boat},                 {"Hovercraft", UR::Support},
        {"Burke", UR::Ship},              {"Submarine", UR::Ship},           {"Carrier", UR::Ship},
        {"NavalFighter", UR::Fighter},
    };
    size_t checked = 0;
    for (const UnitDef& def : rules.units) {
        if (!rules.units.loaded(def)) continue;
        const auto it = expected.find(def.id);
        ASSERT_NE(it, expected.end()) << "no expected role for " << def.id;
        EXPECT_EQ(unitRoleFor(def), it->second) << def.id;
        ++checked;
    }
    EXPECT_EQ(checked, expected.size());
}

// ---------------------------------------------------------------------------
// Hand-made structures
// ---------------------------------------------------------------------------

// Rules with a start structure, a faction with its own, and units built at
// structures in the order given.
struct RoleRules {
    // Owns the definitions that the pointers below lead to, so those pointers are good only while
    // this object lives.
    Rules        rules;
    BuildingDef* rulesStart   = nullptr;
    BuildingDef* factionStart = nullptr;
    FactionDef*  ownStart     = nullptr;  // has StartBuilding factionStart
    FactionDef*  noStart      = nullptr;  // has none

    // Sets up the three start cases: the rules' own start structure, a faction that replaces it,
    // and a faction that names none and so falls back on the rules'.
    RoleRules() {
        rulesStart               = &rules.buildings.findOrAdd("RulesHQ");
        factionStart             = &rules.buildings.findOrAdd("FactionHQ");
        rules.game.StartBuilding = rulesStart;
        ownStart                 = &rules.factions.findOrAdd("Own");
        ownStart->StartBuilding  = factionStart;
        noStart                  = &rules.factions.findOrAdd("Plain");
    }
    // The tests keep the returned references while adding more definitions, so they rely on the
    // table leaving its existing entries in place.
    BuildingDef& building(const std::string& id) { return rules.buildings.findOrAdd(id); }
    // A unit made at the structure, last in data order.
    UnitDef& unitAt(const std::string& id, BuildingDef& at) {
        UnitDef& u = rules.units.findOrAdd(id);
        // These rules are put together by hand and not through loadAll, so the link from unit to
        // structure, the structure's producesUnits flag and the entry in producibleUnits are all
        // set here and must agree.
        u.BuiltAt  = &at;
        at.producesUnits = true;
        rules.producibleUnits.push_back(&u);
        // The list holds the unit's address, so flags the caller sets on the returned reference
        // afterwards, such as Infantry, still count when the role is worked out.
        return u;
    }
};

// Many of these structures carry two or more traits that would each give a different role, so the
// expected role shows which rule is applied first. Swapping two rules in buildingRoleFor should
// make such a row fail.
TEST(AiRoles, StructureRulesInTheirOrder) {
    RoleRules      r;
    // Both are left at their defaults, since the structure cases turn on whether a Weapon or
    // Superweapon is set and not on what it does.
    WeaponDef      gun;
    SuperweaponDef silo;

    BuildingDef& both = r.building("Both");
    both.Weapon       = &gun;
    both.Superweapon  = &silo;
    // A reference to RulesHQ itself, not a new structure, so the gun is there in each case that
    // uses rulesStart. Where that is the start structure the role is HQ; under ownStart the gun
    // makes it Defence.
    BuildingDef& armedStart = *r.rulesStart;
    armedStart.Weapon       = &gun;
    BuildingDef& tower = r.building("Tower");
    tower.Weapon       = &gun;
    BuildingDef& armedYard = r.building("ArmedYard");
    armedYard.Weapon       = &gun;
    // Without the gun, a shallow-water naval unit would make this a Dockyard, as Launch does
    // further down.
    r.unitAt("Sloop", armedYard).Naval = true;

    BuildingDef& depot = r.building("Depot");
    depot.SupplyDepot  = true;
    // An infantry unit on purpose: if production were looked at before SupplyDepot, this would
    // come out as Barracks.
    r.unitAt("Truck", depot).Infantry = true;
    BuildingDef& plainDepot = r.building("PlainDepot");
    plainDepot.SupplyDepot  = true;
    // Enough to make it a Power structure if Power were tested before SupplyDepot.
    plainDepot.Power        = 10;

    BuildingDef& barracks = r.building("Barracks");
    r.unitAt("Rifleman", barracks).Infantry = true;
    r.unitAt("Jeep", barracks);  // later in data order: does not decide
    // The same two kinds of unit as at Barracks, in the opposite order. The vehicle is now first
    // in producibleUnits, so the role is VehicleWorks.
    BuildingDef& works = r.building("Works");
    r.unitAt("Jeep2", works);
    r.unitAt("Rifleman2", works).Infantry = true;
    BuildingDef& shipyard = r.building("Shipyard");
    UnitDef&     cruiser  = r.unitAt("Cruiser", shipyard);
    // deepWater is what separates Shipyard from Dockyard; the Launch below is Naval without it.
    cruiser.Naval = cruiser.deepWater = true;
    BuildingDef& dockyard = r.building("Dockyard");
    r.unitAt("Launch", dockyard).Naval = true;
    BuildingDef& airfield = r.building("Airfield");
    UnitDef&     jet      = r.unitAt("Jet", airfield);
    // A jet carries both flags, so Jet has to be asked about before Air, or this airfield would be
    // taken for a Helipad.
    jet.Jet = jet.Air = true;
    BuildingDef& helipad = r.building("Helipad");
    r.unitAt("Heli", helipad).Air = true;
    // Three traits at once: by its Repairs alone it would be a Hospital and by its Power alone a
    // Power structure, but the infantry made there decides.
    BuildingDef& poweredBarracks = r.building("PoweredBarracks");
    poweredBarracks.Power        = 50;
    poweredBarracks.Repairs      = RepairsInfantry;
    r.unitAt("Rifleman3", poweredBarracks).Infantry = true;

    BuildingDef& hospital = r.building("Hospital");
    hospital.Repairs      = RepairsInfantry;
    // Makes the row prove that repairing infantry is tested before Power.
    hospital.Power        = 20;
    BuildingDef& garage = r.building("Garage");
    // Repairing vehicles has no role of its own, so this ends as Other, unlike the hospital.
    garage.Repairs      = RepairsVehicles;
    BuildingDef& plant = r.building("Plant");
    // The sign of Power decides: 1 is already enough for the Power role, while the -5 of Drain
    // gives Other.
    plant.Power        = 1;
    BuildingDef& drain = r.building("Drain");
    drain.Power        = -5;

    struct Case {
        const BuildingDef* def;
        const FactionDef*  faction;
        BuildingRole       expected;
    };
    // The faction matters in the rows about start structures; the rest pass nullptr. FactionHQ has
    // no other trait, so without its faction it drops through to Other.
    const Case cases[] = {
        {&both, nullptr, BR::Superweapon},
        {r.rulesStart, nullptr, BR::HQ},               // its Weapon comes second
        {r.rulesStart, r.noStart, BR::HQ},             // a faction without one takes the rules'
        {r.rulesStart, r.ownStart, BR::Defence},       // not this faction's start
        {r.factionStart, r.ownStart, BR::HQ},
        {r.factionStart, nullptr, BR::Other},
        {&tower, nullptr, BR::Defence},
        {&armedYard, nullptr, BR::Defence},            // a Weapon before production
        {&depot, nullptr, BR::Depot},                  // SupplyDepot before the units made there
        {&plainDepot, nullptr, BR::Depot},
        {&barracks, nullptr, BR::Barracks},
        {&works, nullptr, BR::VehicleWorks},
        {&shipyard, nullptr, BR::Shipyard},
        {&dockyard, nullptr, BR::Dockyard},
        {&airfield, nullptr, BR::Airfield},
        {&helipad, nullptr, BR::Helipad},
        {&poweredBarracks, nullptr, BR::Barracks},     // production before Repairs and Power
        {&hospital, nullptr, BR::Hospital},
        {&garage, nullptr, BR::Other},
        {&plant, nullptr, BR::Power},
        {&drain, nullptr, BR::Other},
    };
    for (const Case& c : cases)
        EXPECT_EQ(buildingRoleFor(r.rules, *c.def, c.faction), c.expected)
            << c.def->id << " " << (c.faction ? c.faction->id : "no faction");
}

// ---------------------------------------------------------------------------
// Hand-made units
// ---------------------------------------------------------------------------

TEST(AiRoles, UnitRulesInTheirOrder) {
    // Builds a weapon from the three target flags that the unit roles turn on and leaves its other
    // fields at their defaults.
    auto weapon = [](bool ground, bool helicopters, bool jets) {
        WeaponDef w;
        w.hitsGround      = ground;
        w.hitsHelicopters = helicopters;
        w.hitsJets        = jets;
        return w;
    };
    WeaponDef groundGun = weapon(true, false, false);
    WeaponDef airOnly   = weapon(false, true, true);
    WeaponDef heliOnly  = weapon(false, true, false);
    // Hits none of the three kinds of target, yet a unit carrying it still counts as armed: the
    // plain vehicle with it is AA, not Support.
    WeaponDef missiles  = weapon(false, false, false);
    WeaponDef groundAir = weapon(true, true, false);
    // A copy of the tank's gun, so MinRange is the one difference between the Tank row and the
    // Artillery row. The arc weapon below is made the same way.
    WeaponDef minRange  = groundGun;
    minRange.MinRange   = 20.0f;
    WeaponDef arc       = groundGun;
    arc.Arc             = true;

    // The weapon is kept apart from the definition and attached in the loop, so a row can name it
    // next to the flags it is combined with.
    struct Case {
        const char* name;
        WeaponDef*  weapon;
        UnitDef          def;
        UnitRole         expected;
    };
    // Lets a row fill in a fresh UnitDef within one expression, so that the flags it does not name
    // keep their defaults.
    auto unit = [](auto set) {
        UnitDef u;
        set(u);
        return u;
    };
    // The rows follow the order of the rules. Unarmed units, harvesters and builders come first,
    // and a gun does not lift the last two out of Support or Transport. Then come Naval, Jet, Air
    // and Infantry, and last the land vehicles. There, missing the ground gives AA even with 6
    // seats, and Arc gives Artillery before the seats can give Fighting.
    const Case cases[] = {
        {"unarmed helicopter with seats", nullptr, unit([](UnitDef& u) { u.Air = true; u.Capacity = 4; }),
         UR::Transport},
        {"unarmed helicopter", nullptr, unit([](UnitDef& u) { u.Air = true; }), UR::Support},
        {"unarmed carrier on land", nullptr, unit([](UnitDef& u) { u.Capacity = 4; }), UR::Support},
        {"armed harvester", &groundGun, unit([](UnitDef& u) { u.HarvestLoad = 100; }), UR::Support},
        {"armed builder helicopter", &groundGun, unit([](UnitDef& u) { u.Builder = u.Air = true; u.Capacity = 2; }),
         UR::Transport},
        {"deep ship", &missiles, unit([](UnitDef& u) { u.Naval = u.deepWater = true; }), UR::Ship},
        {"boat", &airOnly, unit([](UnitDef& u) { u.Naval = true; u.Capacity = 3; }), UR::Boat},
        {"jet against ground", &groundGun, unit([](UnitDef& u) { u.Jet = u.Air = true; }), UR::Striker},
        {"jet missing ground", &airOnly, unit([](UnitDef& u) { u.Jet = u.Air = true; }), UR::Fighter},
        {"jet against helicopters only", &heliOnly, unit([](UnitDef& u) { u.Jet = u.Air = true; }), UR::Fighter},
        {"helicopter missing ground", &airOnly, unit([](UnitDef& u) { u.Air = true; }), UR::Gunship},
        {"infantry", &arc, unit([](UnitDef& u) { u.Infantry = true; }), UR::Infantry},
        {"infantry missing ground", &airOnly, unit([](UnitDef& u) { u.Infantry = true; }), UR::InfantryAA},
        {"vehicle missing ground", &airOnly, unit([](UnitDef& u) { u.Capacity = 6; }), UR::AA},
        {"vehicle against missiles only", &missiles, UnitDef{}, UR::AA},
        {"MinRange", &minRange, UnitDef{}, UR::Artillery},
        {"Arc", &arc, unit([](UnitDef& u) { u.Capacity = 6; }), UR::Artillery},
        {"seats", &groundGun, unit([](UnitDef& u) { u.Capacity = 6; }), UR::Fighting},
        {"also hits helicopters", &groundAir, UnitDef{}, UR::Fighting},
        {"tank", &groundGun, UnitDef{}, UR::Tank},
    };
    for (const Case& c : cases) {
        // The rows are const, so the weapon is set on a copy. A null weapon leaves the unit
        // unarmed.
        UnitDef def       = c.def;
        def.primaryWeapon = c.weapon;
        EXPECT_EQ(unitRoleFor(def), c.expected) << c.name;
    }
}

}  // namespace bkn::ai_roles_test
