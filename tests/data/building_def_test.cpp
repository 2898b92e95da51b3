/*
 * Checks how [Building] and [Superweapon] sections become definitions: defaults, stored values,
 * messages and the flags derived from units. Texts go through a complete load, so ids are resolved
 * and derived lists are filled before anything is checked. The base file comes first, then a
 * prelude with the things the structures refer to, then the text under test in a file of its own.
 */
#include "army_load_support.h"

#include <gtest/gtest.h>

namespace bkn {
namespace {

using test::ArmyLoad;
using test::loadArmyFiles;

// Holds the ids that the tests refer to. The model is called Depot like the structure, because a
// structure without a Model key takes the model with its own id.
const char* const kPrelude =
    "[BuildTab Base]\n[DamageTypes]\nTypes = Kinetic Blast\n[Model Depot]\n[Model Tank]\n[Weapon Gun]\n"
    "[Superweapon Nuke]\n[Unit Truck]\nModel = Tank\n";

// The text gets its own file name, so line numbers in the expected messages count from its first
// line and do not shift when the prelude grows.
ArmyLoad loadBuilding(const std::string& text) {
    return loadArmyFiles({{"prelude.ini", kPrelude}, {"buildings.ini", text}});
}

TEST(BuildingDefTest, AnEmptySectionGivesTheDefaults) {
    auto load = loadBuilding("[Building Depot]\n");
    ASSERT_TRUE(load.ok) << load.error;
    const BuildingDef* b = load.rules->findBuilding("Depot");
    EXPECT_EQ(b->Model, load.rules->findModel("Depot"));
    EXPECT_EQ(b->Size, glm::vec2(8.0f, 8.0f));
    EXPECT_FLOAT_EQ(b->Height, 6.0f);
    // Equal to Height: Cover follows it unless the section sets its own, as the Height = 9 case in
    // the next test shows.
    EXPECT_FLOAT_EQ(b->Cover, 6.0f);
    EXPECT_FLOAT_EQ(b->MaxHealth, 1000.0f);
    EXPECT_FLOAT_EQ(b->Sight, 30.0f);
    EXPECT_EQ(b->Cost, 0);
    EXPECT_FLOAT_EQ(b->Uneven, 3.0f);
    EXPECT_EQ(b->Muzzle, glm::vec2(1.5f, 1.0f));
    EXPECT_EQ(b->SidebarTab, load.rules->buildTabs.find("Base"));
    EXPECT_EQ(b->Repairs, 0);
    EXPECT_EQ(b->RepairSlots, 1);
    EXPECT_FLOAT_EQ(b->RepairRadius, 16.0f);
    // With the default Cost of 0 the structure must not be on the buildable list.
    EXPECT_TRUE(load.rules->buildableBuildings.empty() ||
                std::find(load.rules->buildableBuildings.begin(), load.rules->buildableBuildings.end(), b) ==
                    load.rules->buildableBuildings.end());
}

TEST(BuildingDefTest, ReadValues) {
    // Two sections with one id. The second must start from the defaults, so the jet slots and the
    // weapon of the first are gone afterwards, and only what it states itself counts.
    auto load = loadBuilding(
        "[Building Depot]\nSize = 6 10\nHeight = 9\nRepairs = jets\nJetSlot = 10 20 90\nJetSlot = 0 0\n"
        "RepairSpot = 4 -6\nRunway = 0 0 0 100\nCost = 5\nRadar = -5\nFreeUnit = Truck\nWeapon = Gun\n"
        "Superweapon = Nuke\n[Building Depot]\nSize = 6 10\nCost = 5\nCover = -2\nRepairSpot = 4 -6 1.5\n");
    ASSERT_TRUE(load.ok) << load.error;
    const BuildingDef* b = load.rules->findBuilding("Depot");
    // The second section replaced the first.
    EXPECT_EQ(b->Size, glm::vec2(6.0f, 10.0f));
    EXPECT_FLOAT_EQ(b->Cover, 0.0f);
    // The text gives x, z and then height, but the vector stores height in the middle: '4 -6 1.5'
    // becomes (4, 1.5, -6).
    EXPECT_EQ(b->RepairSpot, glm::vec3(4.0f, 1.5f, -6.0f));
    EXPECT_TRUE(b->JetSlot.empty());
    EXPECT_EQ(b->Weapon, nullptr);
    // An id in two sections is buildable twice.
    EXPECT_EQ(std::count(load.rules->buildableBuildings.begin(), load.rules->buildableBuildings.end(), b), 2);

    // Most of the first section's keys again, now without a second section to replace them, so
    // that the values themselves can be seen.
    auto first = loadBuilding(
        "[Building Depot]\nHeight = 9\nRepairs = jets\nJetSlot = 10 20 90\nJetSlot = 0 0\nRepairSpot = 4 -6\n"
        "Runway = 0 0 0 100\nRadar = -5\nFreeUnit = Truck\nWeapon = Gun\nSuperweapon = Nuke\n");
    ASSERT_TRUE(first.ok) << first.error;
    const BuildingDef* f = first.rules->findBuilding("Depot");
    EXPECT_FLOAT_EQ(f->Cover, 9.0f);
    EXPECT_EQ(f->Repairs, RepairsJets);
    ASSERT_EQ(f->jetSlotYaws.size(), 2u);
    // Yaw is written in degrees and stored in radians, hence the factor of pi / 180. The second
    // slot gives no yaw but still has an entry in jetSlotYaws.
    EXPECT_FLOAT_EQ(f->jetSlotYaws[0], 90.0f * 0.017453292f);
    EXPECT_EQ(f->RepairSpot, glm::vec3(4.0f, 0.0f, -6.0f));
    EXPECT_EQ(f->Runway, glm::vec4(0.0f, 0.0f, 0.0f, 100.0f));
    EXPECT_FLOAT_EQ(f->Radar, 0.0f);
    EXPECT_EQ(f->FreeUnit, first.rules->findUnit("Truck"));
    EXPECT_EQ(f->Superweapon, first.rules->findSuperweapon("Nuke"));
}

TEST(BuildingDefTest, Errors) {
    struct Case {
        const char* keys;
        const char* error;
    };
    const Case cases[] = {
        {"Size = 5 8", "buildings.ini:1 [Building Depot] Size must be multiples of 2 (the nav cell)"},
        {"Size = 7.5 8", "buildings.ini:1 [Building Depot] Size must be multiples of 2 (the nav cell)"},
        // A footprint without extent has no cells to stand on.
        {"Size = 0 8", "buildings.ini:1 [Building Depot] Size must be above 0"},
        {"Size = -4 8", "buildings.ini:1 [Building Depot] Size must be above 0"},
        {"Size = 8", "buildings.ini:2 [Building Depot] Size: expected two numbers"},
        {"Repairs = Jets", "buildings.ini:1 [Building Depot] Repairs = Jets needs JetSlots"},
        {"Repairs = Trucks", "buildings.ini:2 [Building Depot] Repairs: expected Vehicles, Infantry, Helicopters, Jets, Boats or Ships"},
        {"RepairSpot = 4", "buildings.ini:2 [Building Depot] RepairSpot: expected 'x z [height]'"},
        {"Runway = 0 0 100", "buildings.ini:2 [Building Depot] Runway: expected 'x0 z0 x1 z1'"},
        {"JetSlot = 1 2 3 4", "buildings.ini:2 [Building Depot] JetSlot: expected 'x z [yaw degrees]'"},
        {"Model = Silo", "buildings.ini:1 [Building Depot] no [Model Silo]"},
        {"Superweapon = Bomb", "buildings.ini:2 [Building Depot] Superweapon: no [Superweapon Bomb]"},
        {"FreeUnit = Jeep", "buildings.ini:2 [Building Depot] FreeUnit: no [Unit Jeep]"},
        {"Weapon = Laser", "buildings.ini:2 [Building Depot] Weapon: no [Weapon Laser]"},
        {"Armor = Paper", "buildings.ini:2 [Building Depot] Armor: no [Armor Paper]"},
        {"Doors = 2", "buildings.ini:2 [Building Depot] Doors: unknown key"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(loadBuilding(std::string("[Building Depot]\n") + c.keys + "\n").error, c.error) << c.keys;
}

// The prelude already has a [Superweapon Nuke], and this one fills it again. Limits are applied
// silently: Missiles 0 becomes 1 and FlightTime 0.1 becomes 0.5.
TEST(BuildingDefTest, Superweapons) {
    auto load = loadBuilding("[Superweapon Nuke]\nRadius = 40\nFlightTime = 0.1\nMissiles = 0\nDamageType = blast\n");
    ASSERT_TRUE(load.ok) << load.error;
    const SuperweaponDef* s = load.rules->findSuperweapon("Nuke");
    EXPECT_EQ(s->Missiles, 1);
    EXPECT_FLOAT_EQ(s->FlightTime, 0.5f);
    // The superweapon carries a complete weapon for its missile, with the same id and with Radius
    // as its Splash. Damage is not in the text, so 500 is the default.
    const WeaponDef& w = s->missileWeapon;
    EXPECT_EQ(w.id, "Nuke");
    EXPECT_FLOAT_EQ(w.Damage, 500.0f);
    EXPECT_FLOAT_EQ(w.Splash, 40.0f);
    // Damage types are stored by their position in [DamageTypes]: in 'Kinetic Blast' the second
    // has index 1, and 'blast' matches in any case.
    EXPECT_EQ(w.DamageType, 1);
    EXPECT_EQ(w.Projectile, ProjectileKind::Rocket);
    EXPECT_TRUE(w.Arc && w.hitsGround && w.hitsHelicopters && w.hitsJets);
    EXPECT_FALSE(w.hitsMissiles || w.hitsShips);
    EXPECT_FLOAT_EQ(w.Range, 40.0f);

    EXPECT_EQ(loadBuilding("[Superweapon Nuke]\nDamageType = Fire\n").error,
              "buildings.ini:2 [Superweapon Nuke] DamageType: not a damage type (see [DamageTypes])");
}

// Doors and producers come from the units that name a structure.
TEST(BuildingDefTest, DerivedFlags) {
    auto load = loadArmyFiles({{"prelude.ini", kPrelude},
                               {"buildings.ini",
                                "[Model Yard]\n[Model Pad]\n[Model Shop]\n[Building Yard]\n[Building Pad]\n"
                                "[Building Shop]\nRepairs = Infantry\n[Unit Heli]\nModel = Tank\nAir = yes\n"
                                "BuiltAt = Pad\n[Unit Jeep]\nModel = Tank\nBuiltAt = Yard\n"}});
    ASSERT_TRUE(load.ok) << load.error;
    const Rules& r = *load.rules;
    EXPECT_TRUE(r.findBuilding("Yard")->producesUnits && r.findBuilding("Yard")->hasDoor);
    EXPECT_TRUE(r.findBuilding("Pad")->producesUnits);
    // Pad builds only an Air unit, so it produces units without needing a door. Shop is the
    // reverse: it builds nothing, but repairing infantry gives it one.
    EXPECT_FALSE(r.findBuilding("Pad")->hasDoor);
    EXPECT_TRUE(r.findBuilding("Shop")->hasDoor);
    EXPECT_FALSE(r.findBuilding("Shop")->producesUnits);
    // Listed in file order. The prelude's Truck names no BuiltAt and so is left out.
    EXPECT_EQ(r.producibleUnits, (std::vector<UnitDef*>{r.findUnit("Heli"), r.findUnit("Jeep")}));
}

}  // namespace
}  // namespace bkn
