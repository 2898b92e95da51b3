/*
 * Checks what [Rules] sections leave in the game settings: defaults, clamping, rounding, repeated
 * sections, start units and error messages. Most tests call loadRules, which puts a prelude with a
 * building and two units ahead of the text, so message line numbers count from the [Rules] text
 * itself. No faction is defined, so a load meant to succeed has to name a StartBuilding. The last
 * test instead loads twice into one Rules object, to see what a reload does to values that were
 * already scaled.
 */
#include "army_load_support.h"

#include <gtest/gtest.h>

namespace bkn {
namespace {

using test::ArmyLoad;
using test::loadArmyFiles;

// There is no Tank here, which is what makes "StartUnit = Tank" an error further down.
const char* const kRulesPrelude = "[Model M]\n[Building HQ]\nModel = M\n[Unit Truck]\nModel = M\n[Unit Rifleman]\nModel = M\n";

// The [Rules] text stands in "rules.ini" and must name a start structure itself.
ArmyLoad loadRules(const std::string& text) {
    return loadArmyFiles({{"prelude.ini", kRulesPrelude}, {"rules.ini", text}}, "", false);
}

TEST(GameRulesSettingsTest, AnEmptySectionKeepsTheDefaults) {
    auto load = loadRules("[Rules]\nStartBuilding = HQ\n");
    ASSERT_TRUE(load.ok) << load.error;
    const GameRulesSettings& g = load.rules->game;
    // A default-constructed object supplies the expected bridge health, so its four numbers need
    // not be repeated here.
    const GameRulesSettings fresh;
    EXPECT_EQ(g.BridgeArmor, "Bridge");
    EXPECT_TRUE(g.FogOfWar);
    EXPECT_FLOAT_EQ(g.BuildRadius, 60.0f);
    EXPECT_EQ(g.BridgeHealth, fresh.BridgeHealth);
    EXPECT_EQ(g.StartMoney, 3000);
    EXPECT_EQ(g.MiddleCache, 50000);
    EXPECT_EQ(g.StartBuilding, load.rules->findBuilding("HQ"));
    EXPECT_FLOAT_EQ(g.RangeScale, 1.0f);
}

TEST(GameRulesSettingsTest, ValuesAreClampedAndRounded) {
    struct Case {
        const char* line;
        // A member pointer lets one loop check a different setting for each row.
        float GameRulesSettings::*member;
        float expected;
    };
    // Values outside a range move to its nearest end: RangeScale 0.1 becomes 0.25 and 50 becomes
    // 10. ShockwaveMinSplash keeps its -1, unlike ShockwavePerSplash, which is raised to 0.
    // CaptureTime = 4 shows a value passing through unchanged.
    const Case cases[] = {
        {"RangeScale = 0.1", &GameRulesSettings::RangeScale, 0.25f},
        {"RangeScale = 50", &GameRulesSettings::RangeScale, 10.0f},
        {"FordSpeed = 0", &GameRulesSettings::FordSpeed, 0.05f},
        {"FordSpeed = 3", &GameRulesSettings::FordSpeed, 1.0f},
        {"FordDepth = -1", &GameRulesSettings::FordDepth, 0.0f},
        {"SellRefund = 2", &GameRulesSettings::SellRefund, 1.0f},
        {"SellRefund = -1", &GameRulesSettings::SellRefund, 0.0f},
        {"MagazineReload = 0", &GameRulesSettings::MagazineReload, 0.1f},
        {"BridgeRepairTime = 0", &GameRulesSettings::BridgeRepairTime, 1.0f},
        {"BridgeWireTime = -4", &GameRulesSettings::BridgeWireTime, 1.0f},
        {"RepairTime = 0.5", &GameRulesSettings::RepairTime, 1.0f},
        {"AutoRepairRadius = -3", &GameRulesSettings::AutoRepairRadius, 0.0f},
        {"RadarBonus = -1", &GameRulesSettings::RadarBonus, 0.0f},
        {"ShockwavePerSplash = -1", &GameRulesSettings::ShockwavePerSplash, 0.0f},
        {"ShockwaveMinSplash = -1", &GameRulesSettings::ShockwaveMinSplash, -1.0f},
        {"CaptureTime = 4", &GameRulesSettings::CaptureTime, 4.0f},
    };
    for (const Case& c : cases) {
        auto load = loadRules(std::string("[Rules]\nStartBuilding = HQ\n") + c.line + "\n");
        ASSERT_TRUE(load.ok) << load.error;
        EXPECT_FLOAT_EQ(load.rules->game.*c.member, c.expected) << c.line;
    }
    // The type of the setting is part of a member pointer's type, so the whole-number settings
    // need a table of their own.
    struct Money {
        const char* line;
        int32_t GameRulesSettings::*member;
        int32_t expected;
    };
    // Amounts round to the nearest whole number, with halves going away from zero: 2500.5 gives
    // 2501 and -2.5 gives -3. A value too large for 32 bits becomes 0; it is not held at the limit
    // as a unit count is.
    const Money money[] = {
        {"StartMoney = 2500.5", &GameRulesSettings::StartMoney, 2501},
        {"StartMoney = 2499.4", &GameRulesSettings::StartMoney, 2499},
        {"StartMoney = -2.5", &GameRulesSettings::StartMoney, -3},
        {"HomeCache = 100", &GameRulesSettings::HomeCache, 100},
        {"VillageIncome = 1e12", &GameRulesSettings::VillageIncome, 0},  // no 32-bit value
    };
    for (const Money& c : money) {
        auto load = loadRules(std::string("[Rules]\nStartBuilding = HQ\n") + c.line + "\n");
        ASSERT_TRUE(load.ok) << load.error;
        EXPECT_EQ(load.rules->game.*c.member, c.expected) << c.line;
    }
}

TEST(GameRulesSettingsTest, BridgeHealthKeepsItsLastGoodValue) {
    // The second [Rules] section does not reset BridgeHealth, though it does reset BuildRadius and
    // the lists in the next test. The 0 for the second kind is raised to 1.
    auto load = loadRules("[Rules]\nStartBuilding = HQ\nBridgeHealth = 2000 0 900 400\n[Rules]\nStartBuilding = HQ\n");
    ASSERT_TRUE(load.ok) << load.error;
    EXPECT_EQ(load.rules->game.BridgeHealth, (std::array<float, 4>{2000.0f, 1.0f, 900.0f, 400.0f}));

    // With two numbers instead of four, nothing is stored: the defaults are still whole after the
    // failed load.
    auto bad = loadRules("[Rules]\nStartBuilding = HQ\nBridgeHealth = 2000 900\n");
    EXPECT_EQ(bad.error, "rules.ini:3 [Rules] BridgeHealth: expected four hit points: Stone Steel Concrete Timber");
    EXPECT_EQ(bad.rules->game.BridgeHealth, GameRulesSettings().BridgeHealth);
}

TEST(GameRulesSettingsTest, ASecondSectionStartsFromTheDefaults) {
    auto load = loadRules("[Rules]\nBuildRadius = 90\nTownNames = A B C\nStartUnit = Truck\n"
                          "[Rules]\nStartBuilding = HQ\nTownNames = D, E F\nTownNames = G H I\n");
    ASSERT_TRUE(load.ok) << load.error;
    EXPECT_FLOAT_EQ(load.rules->game.BuildRadius, 60.0f);
    EXPECT_EQ(load.rules->game.TownNames, (std::vector<std::string>{"D", "E", "F", "G", "H", "I"}));
    EXPECT_TRUE(load.rules->game.StartUnit.empty());
}

TEST(GameRulesSettingsTest, StartUnitsAndErrors) {
    auto load = loadRules("[Rules]\nStartBuilding = HQ\nStartUnit = Truck 2\nStartUnit = Rifleman\nStartUnit = Truck -1\n");
    ASSERT_TRUE(load.ok) << load.error;
    const auto& units = load.rules->game.StartUnit;
    ASSERT_EQ(units.size(), 3u);
    EXPECT_EQ(units[0].count, 2);
    EXPECT_EQ(units[1].unit, load.rules->findUnit("Rifleman"));
    EXPECT_EQ(units[1].count, 1);
    EXPECT_EQ(units[2].count, -1);

    struct Case {
        const char* line;
        const char* error;
    };
    const Case cases[] = {
        {"StartUnit = Tank", "rules.ini:3 [Rules] StartUnit: expected '<UnitId> [count]'"},
        {"FogOfWar = maybe", "rules.ini:3 [Rules] FogOfWar: expected yes/no"},
        {"BuildRadius = wide", "rules.ini:3 [Rules] BuildRadius: 'wide' is not a number"},
        {"Speed = 1", "rules.ini:3 [Rules] Speed: unknown key"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(loadRules(std::string("[Rules]\nStartBuilding = HQ\n") + c.line + "\n").error, c.error) << c.line;
    EXPECT_EQ(loadRules("[Rules]\nStartBuilding = Fort\n").error, "rules.ini:2 [Rules] StartBuilding: no [Building Fort]");
    // This message has no line number, since it concerns a setting that no line gave.
    EXPECT_EQ(loadRules("[Rules]\n").error, "rules.ini: no StartBuilding in [Rules] and no factions defined");
}

// A reload into the same database scales only what this load read again.
TEST(GameRulesSettingsTest, ReloadScalesOnlyRecordsReadAgain) {
    Rules rules;
    // Uses EXPECT_TRUE because the ASSERT macros return without a value, which a lambda returning
    // sections cannot do.
    auto sectionsOf = [](const std::string& text) {
        std::vector<IniSection> sections;
        std::string error;
        std::istringstream in(text);
        EXPECT_TRUE(parseIni(in, "test.ini", sections, error)) << error;
        return sections;
    };
    // With RangeScale = 2, Sight 30 becomes 60 and Range 50 becomes 100. The building stands
    // before [Rules] and the weapon after it, so scaling has to reach records on both sides of the
    // section.
    const std::string base = "[Model M]\n[Building HQ]\nModel = M\nSight = 30\n[Rules]\nStartBuilding = HQ\nRangeScale = 2\n";
    std::string error;
    ASSERT_TRUE(Rules::loadSections(rules, sectionsOf(base + "[Weapon Gone]\nRange = 50\n"), "", error)) << error;
    // Held across the second load on purpose: the record must stay at this address even when its
    // section is gone.
    const WeaponDef* gone = rules.findWeapon("Gone");
    ASSERT_NE(gone, nullptr);
    EXPECT_FLOAT_EQ(gone->Range, 100.0f);
    EXPECT_FLOAT_EQ(rules.findBuilding("HQ")->Sight, 60.0f);
    ASSERT_TRUE(Rules::loadSections(rules, sectionsOf(base), "", error)) << error;
    // The gone weapon is found no more; its record stays, unscaled, for whoever holds it.
    EXPECT_EQ(rules.findWeapon("Gone"), nullptr);
    EXPECT_FLOAT_EQ(gone->Range, 100.0f);
    // HQ was read again as 30 and then scaled, giving 60. Scaling the earlier result once more
    // would give 120.
    EXPECT_FLOAT_EQ(rules.findBuilding("HQ")->Sight, 60.0f);
}

}  // namespace
}  // namespace bkn
