#include "army_load_support.h"

#include <gtest/gtest.h>

#include <sstream>

namespace bkn {
namespace {

using test::loadArmyText;

const char* const kTypes = "[DamageTypes]\nTypes = Kinetic, Blast HEAT\n";

TEST(WeaponDefTest, DamageTypesAndArmours) {
    auto load = loadArmyText(std::string(kTypes) + "[Armor Plate]\nBlast = 0.5\n");
    ASSERT_TRUE(load.ok) << load.error;
    EXPECT_EQ(load.rules->damageTypes, (std::vector<std::string>{"Kinetic", "Blast", "HEAT"}));
    EXPECT_EQ(load.rules->findArmor("Plate")->multipliers, (std::vector<float>{1.0f, 0.5f, 1.0f}));

    // The later Types wins, also for an [Armor] of an earlier file position.
    auto twice = loadArmyText("[Armor Plate]\nSmall = 2\n[DamageTypes]\nTypes = A B C\n[DamageTypes]\nTypes = Small\n");
    ASSERT_TRUE(twice.ok) << twice.error;
    EXPECT_EQ(twice.rules->findArmor("Plate")->multipliers, std::vector<float>{2.0f});

    auto fire = loadArmyText(std::string(kTypes) + "[Armor Plate]\nFire = 2\n");
    EXPECT_EQ(fire.error, "test.ini:4 [Armor Plate] Fire: not a damage type (see [DamageTypes])");

    auto none = loadArmyText("[Weapon Gun]\n[Armor Plate]\nKinetic = 2\n");
    EXPECT_EQ(none.error, "test.ini:3 [Armor Plate] Kinetic: not a damage type (see [DamageTypes])");
    auto noneGun = loadArmyText("[Weapon Gun]\n");
    ASSERT_TRUE(noneGun.ok) << noneGun.error;
    EXPECT_EQ(noneGun.rules->findWeapon("Gun")->DamageType, 0);
}

TEST(WeaponDefTest, Targets) {
    struct Case {
        const char* targets;  // nullptr: no Targets line
        const char* error;
        bool ground, helicopters, jets, missiles, shipsOnly, ships;
    };
    const Case cases[] = {
        {nullptr, "", true, false, false, false, false, false},
        {"Ships", "", true, false, false, false, true, true},
        {"Ground Ships", "", true, false, false, false, false, true},
        {"Both", "", true, true, true, false, false, false},
        {"Air", "", false, true, true, false, false, false},
        {"Helicopters", "", false, true, false, false, false, false},
        {"missiles, helicopters", "", false, true, false, true, false, false},
        {"Air Ships", "", true, true, true, false, true, true},
        {"Tanks", "test.ini:2 [Weapon Gun] Targets: 'Tanks': expected Ground, Ships, Air, Helicopters, Both or Missiles",
         false, false, false, false, false, false},
        {"", "test.ini:1 [Weapon Gun] Targets is empty", false, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        const std::string line = c.targets ? std::string("Targets = ") + c.targets + "\n" : "";
        auto load = loadArmyText("[Weapon Gun]\n" + line);
        EXPECT_EQ(load.error, c.error) << (c.targets ? c.targets : "(none)");
        if (!load.ok) continue;
        const WeaponDef* w = load.rules->findWeapon("Gun");
        EXPECT_EQ(w->hitsGround, c.ground) << c.targets;
        EXPECT_EQ(w->hitsHelicopters, c.helicopters) << c.targets;
        EXPECT_EQ(w->hitsJets, c.jets) << c.targets;
        EXPECT_EQ(w->hitsMissiles, c.missiles) << c.targets;
        EXPECT_EQ(w->shipsOnly, c.shipsOnly) << c.targets;
        EXPECT_EQ(w->hitsShips, c.ships) << c.targets;
    }
}

TEST(WeaponDefTest, StoredBoundsAndWords) {
    auto load = loadArmyText(std::string(kTypes) +
                             "[Weapon Gun]\nSalvoInterval = 0\nSalvo = 0\nAccuracy = 1.5\nAmmo = -2\n"
                             "Projectile = rocket\nRadarBonus = -1\nMuzzleShockwave = -3\nDamageType = heat\n");
    ASSERT_TRUE(load.ok) << load.error;
    const WeaponDef* w = load.rules->findWeapon("Gun");
    EXPECT_FLOAT_EQ(w->SalvoInterval, 1.0f / 30.0f);
    EXPECT_EQ(w->Salvo, 1);
    EXPECT_FLOAT_EQ(w->Accuracy, 1.0f);
    EXPECT_EQ(w->Ammo, 0);
    EXPECT_EQ(w->Projectile, ProjectileKind::Rocket);
    EXPECT_FLOAT_EQ(w->RadarBonus, 0.0f);
    EXPECT_FLOAT_EQ(w->MuzzleShockwave, 0.0f);
    EXPECT_FLOAT_EQ(w->Shockwave, -1.0f);
    EXPECT_EQ(w->DamageType, 2);
    EXPECT_EQ(w->Name, "Gun");
    EXPECT_FLOAT_EQ(w->Range, 40.0f);

    struct Case {
        const char* line;
        const char* error;
    };
    const Case bad[] = {
        {"Projectile = Laser", "test.ini:1 [Weapon Gun] Projectile must be Shell, Bullet, Rocket or Artillery"},
        {"DamageType = Fire", "test.ini:2 [Weapon Gun] DamageType: not a damage type (see [DamageTypes])"},
        {"FireSound = Bang", "test.ini:2 [Weapon Gun] FireSound: no [Sound Bang]"},
        {"Range = far", "test.ini:2 [Weapon Gun] Range: 'far' is not a number"},
    };
    for (const Case& c : bad)
        EXPECT_EQ(loadArmyText(std::string("[Weapon Gun]\n") + c.line + "\n").error, c.error) << c.line;
}

TEST(WeaponDefTest, RangeScaleScalesEachRecordOnce) {
    const std::string text = "[Weapon Gun]\nRange = 50\nMinRange = 5\nProjectileSpeed = 100\n[Weapon Gun]\n"
                             "Range = 60\n[Rules]\nStartBuilding = Base\nRangeScale = 2\n";
    auto load = loadArmyText(text);
    ASSERT_TRUE(load.ok) << load.error;
    const WeaponDef* w = load.rules->findWeapon("Gun");
    EXPECT_FLOAT_EQ(w->Range, 120.0f);
    EXPECT_FLOAT_EQ(w->MinRange, 0.0f);
    EXPECT_FLOAT_EQ(w->ProjectileSpeed, 160.0f);
}

// A reload without [DamageTypes] has no damage types left from the load before.
TEST(WeaponDefTest, AReloadWithoutDamageTypesForgetsThem) {
    Rules rules;
    auto load = [&](const std::string& text) {
        std::vector<IniSection> sections;
        std::string error;
        std::istringstream in(std::string(test::kArmyBase) + text);
        EXPECT_TRUE(parseIni(in, "test.ini", sections, error)) << error;
        Rules::loadSections(rules, sections, "", error);
        return error;
    };
    EXPECT_EQ(load(std::string(kTypes) + "[Armor Plate]\nBlast = 0.5\n"), "");
    EXPECT_EQ(load("[Armor Plate]\nBlast = 0.5\n"),
              "test.ini:6 [Armor Plate] Blast: not a damage type (see [DamageTypes])");
    EXPECT_TRUE(rules.damageTypes.empty());
}

}  // namespace
}  // namespace bkn
