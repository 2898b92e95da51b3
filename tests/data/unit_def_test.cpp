#include "army_load_support.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace bkn {
namespace {

using test::ArmyLoad;
using test::loadArmyFiles;

// Everything the units under test may name; the unit itself goes into "units.ini".
const char* const kPrelude =
    "[BuildTab Army]\n[BuildTab Navy]\n[DamageTypes]\nTypes = Kinetic\n[Armor Plate]\n"
    "[Model Tank]\n[Model Boat]\n[Model Factory]\n[Model Barracks]\n[Model Flat]\n"
    "[Building Factory]\n[Building Barracks]\n[VoiceSet Talk]\n"
    "[Weapon Cannon]\nRange = 50\n"
    "[Weapon MG]\nTargets = Ground Helicopters\nRange = 30\n"
    "[Weapon AAMissile]\nTargets = Air\nRange = 80\n"
    "[Weapon Torpedo]\nTargets = Ships\nRange = 60\n"
    "[Weapon Flak]\nTargets = Air Missiles\nRange = 80\n"
    "[Unit Flattop]\nModel = Boat\nNaval = yes\nJetSlot = 0 10\nDeckLaunch = 0 0 0 50\nDeckLand = 0 40 0 0\n"
    "[Faction Red]\nArmyUnit = Tank0\n[Unit Tank0]\nModel = Tank\nBuiltAt = Factory\n";

ArmyLoad loadUnit(const std::string& unitText, const std::string& laterText = "") {
    std::vector<std::pair<std::string, std::string>> files = {{"prelude.ini", kPrelude}, {"units.ini", unitText}};
    // The extra file comes after units.ini, for definitions that the unit names before they have
    // been read.
    if (!laterText.empty()) files.emplace_back("late.ini", laterText);
    return loadArmyFiles(files);
}

TEST(UnitDefTest, AnEmptySectionGivesTheDefaults) {
    auto load = loadUnit("[Unit Tank]\n");
    ASSERT_TRUE(load.ok) << load.error;
    const UnitDef* u = load.rules->findUnit("Tank");
    // Without a Model key the unit takes the model that has its own id, so a [Model Tank] has to
    // exist.
    EXPECT_EQ(u->Model, load.rules->findModel("Tank"));
    // The name falls back on the id in the same way.
    EXPECT_EQ(u->Name, "Tank");
    EXPECT_FLOAT_EQ(u->MaxSpeed, 8.0f);
    EXPECT_FLOAT_EQ(u->Radius, 2.0f);
    EXPECT_FLOAT_EQ(u->Length, 4.0f);
    EXPECT_FLOAT_EQ(u->Width, 4.0f);
    EXPECT_FLOAT_EQ(u->MaxHealth, 100.0f);
    EXPECT_FLOAT_EQ(u->Sight, 40.0f);
    EXPECT_FLOAT_EQ(u->Clearance, 2.0f);
    EXPECT_FLOAT_EQ(u->BuildTime, 10.0f);
    EXPECT_EQ(u->primaryWeapon, nullptr);
    EXPECT_TRUE(u->extraWeapons.empty());
    EXPECT_EQ(u->SidebarTab, load.rules->buildTabs.find("Army"));
    EXPECT_EQ(u->Muzzle, glm::vec2(1.4f, 3.0f));
}

TEST(UnitDefTest, ReadValues) {
    // Many of these values lie outside what a unit may hold, or differ in case from the id they
    // name. They are brought into range or matched and don't fail the load.
    auto ok = loadUnit(
        "[Unit Tank]\nWidth = 9\nLength = 6\nWeapon = Cannon MG\nWeapon = AAMissile\nMagazine = mg 0\n"
        "Magazine = AAMissile 12rounds\nTurret = Cannon Turret 0 1 0 0 270\n"
        "Turret = MG Gun 0 2 0 90 45 0 0.5 1 0.2\nLauncher = AAMissile Rack 0 2 -1\nCargoSize = 0\n"
        "Chaff = 3\nDepthClass = deep\nNaval = yes\nSidebarTab = navy\nFaction = Red red\nJet = yes\nAmmo = 3\n");
    ASSERT_TRUE(ok.ok) << ok.error;
    const UnitDef* u = ok.rules->findUnit("Tank");
    // Width = 9 on a unit 6 long comes out as 6.
    EXPECT_FLOAT_EQ(u->Width, 6.0f);
    // The first name on the first Weapon line is the primary weapon. The names after it, over all
    // Weapon lines, become the extra weapons in order.
    EXPECT_EQ(u->primaryWeapon->id, "Cannon");
    ASSERT_EQ(u->extraWeapons.size(), 2u);
    EXPECT_EQ(u->extraWeapons[0]->id, "MG");
    EXPECT_EQ(u->extraWeapons[1]->id, "AAMissile");
    // One entry for each weapon slot. Cannon has no Magazine line and stays 0, MG asked for 0 and
    // gets 1, and 12rounds is read as 12. Raising 0 to 1 keeps a given magazine apart from none at
    // all.
    EXPECT_EQ(u->magazines, (std::array<int32_t, 4>{0, 1, 12, 0}));
    // Two turrets and one launcher share this list, and isTurret tells them apart.
    ASSERT_EQ(u->turrets.size(), 3u);
    // An arc of 270 degrees is held at 180, and angles are stored in radians.
    EXPECT_FLOAT_EQ(u->turrets[0].arc, 180.0f * 0.017453292f);
    // Turrets name their weapon by slot: 0 is the primary, so MG is 1 and AAMissile 2.
    EXPECT_EQ(u->turrets[1].weapon, 1);
    // The line asks for 0 barrels, and at least 1 is kept.
    EXPECT_EQ(u->turrets[1].barrels, 1);
    EXPECT_FLOAT_EQ(u->turrets[1].facing, 90.0f * 0.017453292f);
    EXPECT_FLOAT_EQ(u->turrets[1].height, 0.2f);
    EXPECT_FALSE(u->turrets[2].isTurret);
    EXPECT_EQ(u->turrets[2].weapon, 2);
    // A launcher line has no arc, so it gets about pi, the same as the widest turret.
    EXPECT_FLOAT_EQ(u->turrets[2].arc, 3.1416f);
    EXPECT_EQ(u->CargoSize, 1);
    // Chaff is held at 1 at most, and CargoSize above at 1 at least.
    EXPECT_FLOAT_EQ(u->Chaff, 1.0f);
    EXPECT_TRUE(u->deepWater);
    EXPECT_EQ(u->SidebarTab, ok.rules->buildTabs.find("Navy"));
    // Red and red name the same faction, and the repeat isn't merged.
    EXPECT_EQ(u->Faction.size(), 2u);
    // The text gives no SkiJumpAmmo of its own, so it takes the 3 from Ammo.
    EXPECT_EQ(u->SkiJumpAmmo, 3);
    // Air isn't in the text; Jet = yes sets it.
    EXPECT_TRUE(u->Air);
    EXPECT_EQ(u->moveClass(), 0);  // a jet flies, whatever else it is
}

TEST(UnitDefTest, LineErrors) {
    struct Case {
        const char* keys;
        const char* error;
    };
    std::string turrets17, turrets16;
    for (int i = 0; i < 17; ++i) turrets17 += "Turret = Cannon T 0 0 0 0 90\n";
    // Sixteen turrets and four launchers load without error, so launchers don't count towards the
    // limit of 16.
    for (int i = 0; i < 16; ++i) turrets16 += "Turret = Cannon T 0 0 0 0 90\n";
    turrets16 += "Launcher = Cannon L 0 0 0\nLauncher = Cannon L 0 0 0\nLauncher = Cannon L 0 0 0\n"
                 "Launcher = Cannon L 0 0 0\n";
    turrets17 = "Weapon = Cannon\n" + turrets17;
    turrets16 = "Weapon = Cannon\n" + turrets16;
    // The weapon limit runs over all Weapon lines: two on the first, and Flak is the fifth. Swims
    // is a known key on other units, but Hover = yes already implies it, and then it is reported
    // as unknown. A DeckLand that starts and ends at the same point, such as 0 5 0 5, counts as
    // missing.
    const Case cases[] = {
        {"Weapon = Cannon MG\nWeapon = AAMissile Torpedo Flak", "units.ini:3 [Unit Tank] Weapon: at most 4 weapons"},
        {"Weapon = Cannon Laser", "units.ini:2 [Unit Tank] Weapon: no [Weapon Laser]"},
        {"Weapon = Cannon\nMagazine = Rocket 12", "units.ini:3 [Unit Tank] Magazine: 'Rocket' is not one of its weapons"},
        {"Weapon = Cannon\nMagazine = Cannon", "units.ini:3 [Unit Tank] Magazine: expected '<weapon> <rounds>'"},
        {"Weapon = Cannon\nTurret = Cannon T 0 1 0 0 90 2",
         "units.ini:3 [Unit Tank] Turret: expected '<weapon> <node> <x> <y> <z> <facing> <arc> "
         "[<barrels> <spacing> <reach> <height>]'"},
        {"Weapon = Cannon\nTurret = MG T 0 1 0 0 90", "units.ini:3 [Unit Tank] Turret: 'MG' is not one of its weapons"},
        {"Weapon = Cannon\nLauncher = Cannon L 0 1", "units.ini:3 [Unit Tank] Launcher: expected '<weapon> <node> <x> <y> <z>'"},
        {turrets17.c_str(), "units.ini:19 [Unit Tank] Turret: at most 16 Turret lines"},
        {turrets16.c_str(), ""},
        {"PylonMuzzle = 1 2", "units.ini:2 [Unit Tank] PylonMuzzle: expected three numbers (height, forward, side)"},
        {"Armor = Paper", "units.ini:2 [Unit Tank] Armor: no [Armor Paper]"},
        {"Hover = yes\nSwims = no", "units.ini:3 [Unit Tank] Swims: unknown key"},
        {"Dive = 10", "units.ini:2 [Unit Tank] Dive: unknown key"},
        {"DepthClass = Medium", "units.ini:1 [Unit Tank] DepthClass must be Shallow or Deep"},
        {"CarrierJet = yes", "units.ini:1 [Unit Tank] CarrierJet needs Jet = yes"},
        {"Submarine = yes", "units.ini:1 [Unit Tank] Submarine needs Naval = yes"},
        {"Naval = yes\nJetSlot = 0 10\nDeckLaunch = 0 0 0 50",
         "units.ini:1 [Unit Tank] a carrier (JetSlot) needs Naval = yes, DeckLaunch and DeckLand"},
        {"Naval = yes\nJetSlot = 0 10\nDeckLaunch = 0 0 0 50\nDeckLand = 0 5 0 5",
         "units.ini:1 [Unit Tank] a carrier (JetSlot) needs Naval = yes, DeckLaunch and DeckLand"},
        {"JetSlot = 0 10\nDeckLaunch = 0 0 0 50\nDeckLand = 0 40 0 0",
         "units.ini:1 [Unit Tank] a carrier (JetSlot) needs Naval = yes, DeckLaunch and DeckLand"},
        {"JetSlot = 0", "units.ini:2 [Unit Tank] JetSlot: expected 'x z [yaw degrees]'"},
        {"DeckLand = 0 1 2", "units.ini:2 [Unit Tank] DeckLand: expected 'x z x z' (start, end)"},
        {"BuiltAt = Factory Barracks", "units.ini:2 [Unit Tank] BuiltAt: one structure only (and carriers, listed above this unit)"},
        {"BuiltAt = Hangar", "units.ini:2 [Unit Tank] BuiltAt: no [Building Hangar]"},
        {"BuiltAt = Factory Flattop", "units.ini:2 [Unit Tank] BuiltAt: Flattop is not a carrier, or this is not a CarrierJet"},
        {"SidebarTab = Air", "units.ini:2 [Unit Tank] SidebarTab: no [BuildTab Air]"},
        {"DeathSound = Boom", "units.ini:2 [Unit Tank] DeathSound: no [Sound Boom]"},
        {"Faction = Blue", "units.ini:2 [Unit Tank] Faction: no [Faction Blue]"},
        {"FactionModel = Red", "units.ini:2 [Unit Tank] FactionModel: expected '<faction> <model>'"},
        {"FactionModel = Red Nope", "units.ini:2 [Unit Tank] FactionModel: no [Model Nope]"},
        {"Voice = Chatter", "units.ini:2 [Unit Tank] Voice: no [VoiceSet Chatter] (voices.ini)"},
        {"FactionVoice = Red Chatter", "units.ini:2 [Unit Tank] FactionVoice: no [VoiceSet Chatter] (voices.ini)"},
        {"FactionVoice = Blue Talk", "units.ini:2 [Unit Tank] FactionVoice: no [Faction Blue]"},
        {"Model = Truck", "units.ini:1 [Unit Tank] no [Model Truck]"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(loadUnit(std::string("[Unit Tank]\n") + c.keys + "\n").error, c.error) << c.keys;
}

// The reader's fixed order decides which of several faults is reported.
TEST(UnitDefTest, TheEarlierStepWins) {
    struct Case {
        const char* keys;
        const char* error;
    };
    const Case cases[] = {
        // Own model (step 2) before an unknown weapon on an earlier line (step 5).
        {"Weapon = Laser\nModel = Truck", "units.ini:1 [Unit Tank] no [Model Truck]"},
        // Weapons (step 5) before the armour (step 12), whatever the line order.
        {"Armor = Paper\nWeapon = Laser", "units.ini:3 [Unit Tank] Weapon: no [Weapon Laser]"},
        // DepthClass (step 14) before CarrierJet (step 17).
        {"CarrierJet = yes\nDepthClass = Medium", "units.ini:1 [Unit Tank] DepthClass must be Shallow or Deep"},
        // An unknown key is reported last of all.
        {"Speed = 9\nBuiltAt = Hangar", "units.ini:3 [Unit Tank] BuiltAt: no [Building Hangar]"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(loadUnit(std::string("[Unit Tank]\n") + c.keys + "\n").error, c.error) << c.keys;
}

// A refused line never leaves more slots than the unit has.
TEST(UnitDefTest, RefusedWeaponsAndTurretsLeaveNoExtraSlots) {
    auto weapons = loadUnit("[Unit Tank]\nWeapon = Cannon MG AAMissile Torpedo Flak\n");
    EXPECT_FALSE(weapons.ok);
    // One primary and three extra weapons fill the four slots; Flak, the fifth, isn't added.
    EXPECT_EQ(weapons.rules->findUnit("Tank")->extraWeapons.size(), 3u);

    // The launcher is written before the turrets on purpose, to show that the order in the list
    // doesn't follow the lines.
    std::string turrets = "[Unit Tank]\nWeapon = Cannon\nLauncher = Cannon L 0 0 0\n";
    for (int i = 0; i < 20; ++i) turrets += "Turret = Cannon T 0 0 0 0 90\n";
    auto many = loadUnit(turrets);
    EXPECT_FALSE(many.ok);
    const auto& list = many.rules->findUnit("Tank")->turrets;
    EXPECT_EQ(std::count_if(list.begin(), list.end(), [](const TurretDef& t) { return t.isTurret; }), 16);
    // Launchers stand after all turrets, also when the load stops at the seventeenth turret.
    EXPECT_FALSE(list.back().isTurret);

    // Rounds beyond 32 bits are held at the largest count.
    auto rounds = loadUnit("[Unit Tank]\nWeapon = Cannon\nMagazine = Cannon 99999999999\n");
    ASSERT_TRUE(rounds.ok) << rounds.error;
    // This is 2 to the power of 31, less 1. A wrapped value could come out negative or far too
    // small.
    EXPECT_EQ(rounds.rules->findUnit("Tank")->magazines[0], 2147483647);
}

TEST(UnitDefTest, CarriersMustStandAboveTheirJets) {
    // Flattop is in the prelude, which is read before this file, so it already counts as a
    // carrier. Factory remains the one structure, and the carrier goes into a list of its own.
    auto load = loadUnit("[Unit Jet]\nModel = Flat\nJet = yes\nCarrierJet = yes\nBuiltAt = Factory Flattop\n");
    ASSERT_TRUE(load.ok) << load.error;
    const UnitDef* jet = load.rules->findUnit("Jet");
    EXPECT_EQ(jet->BuiltAt, load.rules->findBuilding("Factory"));
    ASSERT_EQ(jet->carriers.size(), 1u);
    EXPECT_EQ(jet->carriers[0], load.rules->findUnit("Flattop"));
    EXPECT_TRUE(load.rules->findUnit("Flattop")->producesUnits);

    // Late has all that a carrier needs but stands below the jet. Its id is known when BuiltAt is
    // read, so the message says it is no carrier and not that it doesn't exist.
    auto later = loadArmyFiles({{"prelude.ini", kPrelude},
                                {"units.ini", "[Unit Jet]\nModel = Flat\nJet = yes\nCarrierJet = yes\nBuiltAt = Late\n"
                                              "[Unit Late]\nModel = Boat\nNaval = yes\nJetSlot = 0 10\n"
                                              "DeckLaunch = 0 0 0 50\nDeckLand = 0 40 0 0\n"}});
    EXPECT_EQ(later.error, "units.ini:5 [Unit Jet] BuiltAt: Late is not a carrier, or this is not a CarrierJet");
}

// Weapons may come from a file read after the unit's, unlike carriers, which must already have
// been read.
TEST(UnitDefTest, AWeaponOfALaterFileResolves) {
    auto load = loadUnit("[Unit Tank]\nWeapon = Howitzer\n", "[Weapon Howitzer]\nArc = yes\n");
    ASSERT_TRUE(load.ok) << load.error;
    EXPECT_EQ(load.rules->findUnit("Tank")->primaryWeapon, load.rules->findWeapon("Howitzer"));
}

TEST(UnitDefTest, MoveClasses) {
    struct Case {
        const char* keys;
        uint8_t     moveClass;
    };
    // The cases fix which trait wins: flying gives 0 before anything else, then Naval gives 3 when
    // deep and 2 otherwise, then Swims or Hover gives 1, then Infantry gives 4. A plain ground
    // unit gives 0 like a flying one, so the number alone doesn't tell them apart.
    const Case cases[] = {
        {"", 0},
        {"Infantry = yes", 4},
        {"Swims = yes\nInfantry = yes", 1},
        {"Hover = yes", 1},
        {"Naval = yes", 2},
        {"Naval = yes\nDepthClass = Deep\nSwims = yes", 3},
        {"Air = yes\nNaval = yes", 0},
        {"Jet = yes\nInfantry = yes", 0},
    };
    for (const Case& c : cases) {
        auto load = loadUnit(std::string("[Unit Tank]\n") + c.keys + "\n");
        ASSERT_TRUE(load.ok) << load.error;
        EXPECT_EQ(load.rules->findUnit("Tank")->moveClass(), c.moveClass) << c.keys;
    }
    auto hover = loadUnit("[Unit Tank]\nHover = yes\n");
    EXPECT_TRUE(hover.rules->findUnit("Tank")->Swims);
}

TEST(UnitDefTest, WeaponForPicksTheLongestReachPerTargetClass) {
    struct Case {
        const char* weapons;
        const char* ground;
        const char* helicopter;
        const char* jet;
        const char* missile;
        const char* ship;
    };
    // Ranges decide: against ground targets Cannon at 50 beats MG at 30, and against helicopters
    // AAMissile at 80 beats MG. Targets = Air covers helicopters and jets but not missiles, which
    // need Flak. Torpedo lists only Ships, yet it is also the answer for ground targets, while
    // Cannon, which has no Targets key, isn't chosen against ships.
    const Case cases[] = {
        {"", nullptr, nullptr, nullptr, nullptr, nullptr},
        {"Cannon MG", "Cannon", "MG", nullptr, nullptr, nullptr},
        {"MG AAMissile", "MG", "AAMissile", "AAMissile", nullptr, nullptr},
        {"Torpedo", "Torpedo", nullptr, nullptr, nullptr, "Torpedo"},
        // Equal ranges: the earlier slot wins.
        {"AAMissile Flak", nullptr, "AAMissile", "AAMissile", "Flak", nullptr},
        {"Flak AAMissile Cannon MG", "Cannon", "Flak", "Flak", "Flak", nullptr},
    };
    const TargetClass classes[] = {TargetClass::Ground, TargetClass::Helicopter, TargetClass::Jet,
                                   TargetClass::Missile, TargetClass::Ship};
    for (const Case& c : cases) {
        // In the first case the Weapon key has no names after it, which loads as an unarmed unit.
        auto load = loadUnit(std::string("[Unit Tank]\nWeapon = ") + c.weapons + "\n");
        ASSERT_TRUE(load.ok) << load.error;
        const UnitDef* u = load.rules->findUnit("Tank");
        // These must stay in the same order as classes, since both are read with the same index.
        const char* expected[] = {c.ground, c.helicopter, c.jet, c.missile, c.ship};
        for (size_t i = 0; i < 5; ++i) {
            const WeaponDef* w = u->weaponFor(classes[i]);
            // No weapon is written as none on both sides, so the comparison is between texts and a
            // null weapon's id is never read.
            EXPECT_EQ(w ? w->id : "none", expected[i] ? expected[i] : "none") << c.weapons << " class " << i;
        }
    }
}

}  // namespace
}  // namespace bkn
