/*
 * Feeds [Faction] text through a whole load and checks either the record that comes out or the
 * exact error message. The fixture places a prelude with a sound, a model, a building and two
 * units ahead of the faction text, so a faction can name them. The faction text is a file of its
 * own, which is why line numbers in the expected messages count from its first line. A faction
 * without ArmyUnit lines is refused, so the other tests add one even when they check another key.
 */
#include "army_load_support.h"
#include "test_support.h"

#include <gtest/gtest.h>

namespace bkn {
namespace {

using test::ArmyLoad;
using test::loadArmyFiles;

struct FactionFixture : ::testing::Test {
    test::TempDir dir;
    void SetUp() override { dir.write("a.ogg", "OggS"); }

    // The faction text goes into "factions.ini", after units and structures it may name.
    ArmyLoad load(const std::string& faction, const std::string& extra = "") {
        // Rifleman has no BuiltAt line while Tank has one. The Errors test needs that difference:
        // ArmyUnit refuses Rifleman as not buildable, though StartUnit accepts it.
        return loadArmyFiles({{"prelude.ini",
                               "[Sound PowerDown]\nFile = a.ogg\n[Model M]\n[Building HQ]\nModel = M\n"
                               "[Unit Tank]\nModel = M\nBuiltAt = HQ\n[Unit Rifleman]\nModel = M\n"},
                              {"factions.ini", faction + extra}},
                             dir.str());
    }
};

TEST_F(FactionFixture, Announce) {
    struct Case {
        const char* line;
        int         slot;  // -1: refused
    };
    // The line name and the sound id match in any letter case, and a comma separates them as well
    // as a space. An unknown line, an unknown sound, a missing word and a surplus word all give
    // the same message.
    const Case cases[] = {
        {"LowPower PowerDown", 3}, {"lowpower, powerdown", 3}, {"TownLost PowerDown", 9},
        {"ConstructionStarted PowerDown", 0}, {"Hello PowerDown", -1}, {"LowPower", -1},
        {"LowPower Silence", -1}, {"LowPower PowerDown extra", -1},
    };
    for (const Case& c : cases) {
        auto l = load(std::string("[Faction F]\nArmyUnit = Tank\nAnnounce = ") + c.line + "\n");
        if (c.slot < 0) {
            EXPECT_EQ(l.error, "factions.ini:3 [Faction F] Announce: expected '<Line> <SoundId>' "
                               "(a line such as LowPower, then a [Sound])")
                << c.line;
            continue;
        }
        ASSERT_TRUE(l.ok) << l.error;
        const FactionDef* f = l.rules->findFaction("F");
        // Checking all ten slots also catches a sound stored in a second, wrong slot.
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(f->Announce[size_t(i)] != nullptr, i == c.slot) << c.line << " slot " << i;
    }
}

TEST_F(FactionFixture, ColourStartUnitsAndArmy) {
    // Counts are cut toward zero: 2.7 gives 2 and -1.5 gives -1, and a missing count gives 1.
    // Repeated units stay separate entries, so two Rifleman and two Tank lines make four.
    auto l = load("[Faction F]\nColor = 255 128 0\nStartUnit = Rifleman 3\nStartUnit = Rifleman 2.7\n"
                  "StartUnit = Tank\nStartUnit = Tank -1.5\nArmyUnit = Tank 2.5\nArmyUnit = Tank\nBuildPlan = HQ hq\n"
                  "StartBuilding = HQ\n");
    ASSERT_TRUE(l.ok) << l.error;
    const FactionDef* f = l.rules->findFaction("F");
    EXPECT_NEAR(f->Color.r, 1.0f, 1e-6f);
    EXPECT_NEAR(f->Color.g, 0.50196f, 1e-5f);
    EXPECT_NEAR(f->Color.b, 0.0f, 1e-6f);
    ASSERT_EQ(f->StartUnit.size(), 4u);
    EXPECT_EQ(f->StartUnit[0].count, 3);
    EXPECT_EQ(f->StartUnit[1].count, 2);
    EXPECT_EQ(f->StartUnit[2].count, 1);
    EXPECT_EQ(f->StartUnit[3].count, -1);
    ASSERT_EQ(f->ArmyUnit.size(), 2u);
    EXPECT_FLOAT_EQ(f->ArmyUnit[0].share, 2.5f);
    EXPECT_FLOAT_EQ(f->ArmyUnit[1].share, 1.0f);
    EXPECT_EQ(f->BuildPlan.size(), 2u);

    auto red = load("[Faction F]\nArmyUnit = Tank\nArmyUnit = Tank\nColor = 300 0 0\n[Faction F]\nArmyUnit = Tank 3\n");
    ASSERT_TRUE(red.ok) << red.error;
    EXPECT_NEAR(red.rules->findFaction("F")->Color.r, 300.0f / 255.0f, 1e-5f);  // kept, not clamped
    EXPECT_EQ(red.rules->findFaction("F")->ArmyUnit.size(), 1u);  // but a list is not
    EXPECT_EQ(load("[Faction F]\n").error, "factions.ini: [Faction F] needs ArmyUnit lines (or set them in [AI])");
}

TEST_F(FactionFixture, Errors) {
    struct Case {
        const char* line;
        const char* error;
    };
    const Case cases[] = {
        {"StartUnit = Nobody", "factions.ini:2 [Faction F] StartUnit: expected '<UnitId> [count]'"},
        {"StartUnit =", "factions.ini:2 [Faction F] StartUnit: expected '<UnitId> [count]'"},
        {"StartUnit = Tank many", "factions.ini:2 [Faction F] StartUnit: 'many' is not a number"},
        {"ArmyUnit = Rifleman", "factions.ini:2 [Faction F] ArmyUnit: expected '<buildable UnitId> [share]'"},
        {"Color = 1 2", "factions.ini:2 [Faction F] Color: expected three numbers 0-255"},
        {"StartBuilding = Fort", "factions.ini:2 [Faction F] StartBuilding: no [Building Fort]"},
        {"BuildPlan = HQ Fort", "factions.ini:2 [Faction F] BuildPlan: no [Building Fort]"},
        {"ReadySound = Ping", "factions.ini:2 [Faction F] ReadySound: no [Sound Ping]"},
        {"Colour = 1 2 3", "factions.ini:2 [Faction F] Colour: unknown key"},
    };
    // The good ArmyUnit line after the tested one keeps the missing-army message out of the
    // result.
    for (const Case& c : cases)
        EXPECT_EQ(load(std::string("[Faction F]\n") + c.line + "\nArmyUnit = Tank\n").error, c.error) << c.line;
}

// A count beyond the 32-bit range has no integer to truncate to; it is held at the limit.
TEST_F(FactionFixture, HugeCountsAreHeldInRange) {
    // 1e30 still fits a float, so it passes the finite check and reaches the conversion to an
    // integer, where it is held.
    auto l = load("[Faction F]\nArmyUnit = Tank\nStartUnit = Tank 1e30\nStartUnit = Tank -1e30\n");
    ASSERT_TRUE(l.ok) << l.error;
    const auto& units = l.rules->findFaction("F")->StartUnit;
    EXPECT_EQ(units[0].count, 2147483647);
    // Written as a subtraction because 2147483648 does not fit an int.
    EXPECT_EQ(units[1].count, -2147483647 - 1);
    EXPECT_EQ(load("[Faction F]\nArmyUnit = Tank\nStartUnit = Tank -inf\n").error,
              "factions.ini:3 [Faction F] StartUnit: '-inf' is not a finite number");
}

}  // namespace
}  // namespace bkn
