/*
 * Feeds short ini texts to the readers of [Menu], [MenuBattle] and [Audio] and checks the settings
 * they leave in Rules or the error they return. A ReaderRun keeps one Rules across its read calls,
 * so a second call shows what a later section resets. MenuBattleRun adds the records that
 * Structure and Army lines name. Two tests go through Rules::loadSections instead, because the map
 * named in [MenuBattle] is checked by the whole load and not by the section's reader.
 */
#include "reader_fixture.h"

#include <gtest/gtest.h>

namespace bkn {
namespace {

using test::ReaderRun;

TEST(MenuSettings, SitrepLinesAreWholeValuesAndARepeatReplacesThem) {
    ReaderRun run;
    ASSERT_EQ(run.read("rules.ini", "[Menu]\nSitrep = Old line\n[Menu]\nSitrep = Front quiet\n"
                                    "Sitrep = Bridges down, roads  closed; fog\n",
                       readMenuSection),
              "");
    // Commas and the double space belong to the value, while the semicolon starts a comment that
    // is cut off. "Old line" is gone because the second [Menu] starts its list anew.
    const std::vector<std::string> expected = {"Front quiet", "Bridges down, roads  closed"};
    EXPECT_EQ(run.rules.menu.Sitrep, expected);
    EXPECT_EQ(run.read("rules.ini", "[Menu]\nSitRep = a\nTitle = b\n", readMenuSection),
              "rules.ini:3 [Menu] Title: unknown key");
}

// The reader looks up building and unit ids while it reads the line, so these records must exist
// before read is called. Bare records with just an id are enough.
struct MenuBattleRun : ReaderRun {
    MenuBattleRun() {
        rules.buildings.findOrAdd("HQ");
        rules.units.findOrAdd("Tank");
        rules.units.findOrAdd("Jeep");
    }
};

TEST(MenuBattleSettings, ClampsAndDefaults) {
    struct Case {
        std::string body;
        int32_t     money;
        float       income, charge, restage, orbit, tilt;
    };
    // The rows pin both ends of the ranges: Charge 0 to 1, Orbit 40 to 600, Tilt -60 to 30, Income
    // at most 20, Restage at least 30, Money at least 0. Values outside are moved to the nearest
    // end without an error, so Orbit 1000 becomes 600 and Orbit 10 becomes 40. Money is a whole
    // number, and 2.5 is rounded to 3.
    const Case cases[] = {
        {"", 20000, 1.0f, 0.7f, 420.0f, 170.0f, 0.0f},
        {"Income = 25\nCharge = -1\nRestage = 10\nOrbit = 1000\nTilt = -90\nMoney = -5", 0, 20.0f, 0.0f, 30.0f,
         600.0f, -60.0f},
        {"Income = 0\nCharge = 2\nRestage = 30\nOrbit = 10\nTilt = 45\nMoney = 2.5", 3, 0.0f, 1.0f, 30.0f, 40.0f,
         30.0f},
    };
    for (const Case& c : cases) {
        MenuBattleRun run;
        ASSERT_EQ(run.read("rules.ini", "[MenuBattle]\n" + c.body + "\n", readMenuBattleSection), "") << c.body;
        const MenuBattleSettings& b = run.rules.menuBattle;
        EXPECT_EQ(b.Money, c.money) << c.body;
        EXPECT_EQ(b.Income, c.income) << c.body;
        // 0.7 has no exact float value, so Charge is compared with a tolerance. The other expected
        // values are whole numbers and can be compared exactly.
        EXPECT_FLOAT_EQ(b.Charge, c.charge) << c.body;
        EXPECT_EQ(b.Restage, c.restage) << c.body;
        EXPECT_EQ(b.Orbit, c.orbit) << c.body;
        EXPECT_EQ(b.Tilt, c.tilt) << c.body;
        EXPECT_TRUE(b.Mirror);
    }
}

TEST(MenuBattleSettings, StructureAndArmyLines) {
    MenuBattleRun run;
    ASSERT_EQ(run.read("rules.ini",
                       "[MenuBattle]\nMap = Proving\nMirror = no\nStructure = HQ 60 0\nStructure = hq -60, 5\n"
                       "Army = 2.6 40 -10 Tank Jeep\nArmy = 0 0 0 Tank\n",
                       readMenuBattleSection),
              "");
    const MenuBattleSettings& b = run.rules.menuBattle;
    // No map Proving has been added, yet the read succeeds: the reader just stores the name.
    EXPECT_EQ(b.Map, "Proving");
    EXPECT_FALSE(b.Mirror);
    ASSERT_EQ(b.Structure.size(), 2u);
    EXPECT_EQ(b.Structure[0].building, run.rules.findBuilding("HQ"));
    EXPECT_EQ(b.Structure[0].forward, 60.0f);
    // This line was written "hq -60, 5": the id matches in lower case and a comma may stand beside
    // the blanks between fields.
    EXPECT_EQ(b.Structure[1].forward, -60.0f);
    EXPECT_EQ(b.Structure[1].side, 5.0f);
    ASSERT_EQ(b.Army.size(), 2u);
    // A count is rounded, so 2.6 gives 3. It is also kept at 1 or more, which is why the second
    // line's 0 ends up as 1.
    EXPECT_EQ(b.Army[0].count, 3);
    EXPECT_EQ(b.Army[0].forward, 40.0f);
    EXPECT_EQ(b.Army[0].side, -10.0f);
    ASSERT_EQ(b.Army[0].units.size(), 2u);
    EXPECT_EQ(b.Army[0].units[1], run.rules.findUnit("Jeep"));
    EXPECT_EQ(b.Army[1].count, 1);

    // A later section resets everything, the lists included.
    ASSERT_EQ(run.read("rules.ini", "[MenuBattle]\nOrbit = 200\n", readMenuBattleSection), "");
    EXPECT_TRUE(run.rules.menuBattle.Map.empty());
    EXPECT_TRUE(run.rules.menuBattle.Structure.empty());
    EXPECT_TRUE(run.rules.menuBattle.Army.empty());
    EXPECT_TRUE(run.rules.menuBattle.Mirror);
}

TEST(MenuBattleSettings, LineErrors) {
    struct Case {
        std::string body, error;
    };
    const Case cases[] = {
        {"Structure = HQ 60", "rules.ini:2 [MenuBattle] Structure: expected 'BuildingId forward side'"},
        {"Structure = HQ 60 0 1", "rules.ini:2 [MenuBattle] Structure: expected 'BuildingId forward side'"},
        {"Structure = Castle 60 0", "rules.ini:2 [MenuBattle] Structure: no [Building Castle]"},
        {"Structure = HQ far 0", "rules.ini:2 [MenuBattle] Structure: 'far' is not a number"},
        {"Army = 3 40 -10", "rules.ini:2 [MenuBattle] Army: expected 'count forward side UnitId [UnitId ...]'"},
        {"Army = 3 40 -10 Tank Dragon", "rules.ini:2 [MenuBattle] Army: no [Unit Dragon]"},
        {"Mirror = maybe", "rules.ini:2 [MenuBattle] Mirror: expected yes/no"},
        {"Camera = 3", "rules.ini:2 [MenuBattle] Camera: unknown key"},
    };
    for (const Case& c : cases) {
        // A fresh run for each row keeps settings and errors of one bad line away from the next.
        MenuBattleRun run;
        EXPECT_EQ(run.read("rules.ini", "[MenuBattle]\n" + c.body + "\n", readMenuBattleSection), c.error) << c.body;
    }
    // The army line is kept with the units that were found.
    MenuBattleRun run;
    // An unknown unit does not stop the reader from going through the rest of the line: Dragon is
    // skipped and Tank is still taken. The error is ignored here, as the rows above cover it.
    run.read("rules.ini", "[MenuBattle]\nArmy = 3 40 -10 Dragon Tank\n", readMenuBattleSection);
    ASSERT_EQ(run.rules.menuBattle.Army.size(), 1u);
    EXPECT_EQ(run.rules.menuBattle.Army[0].units.size(), 1u);
}

TEST(MenuBattleSettings, MissingMapFailsAfterAllSectionsAreRead) {
    std::vector<IniSection> sections;
    std::string error;
    std::istringstream in("[Model HQ]\n[Building HQ]\n[Rules]\nStartBuilding = HQ\n"
                          "[MenuBattle]\nMap = Nowhere\n[Sky S]\nClouds = 2\n");
    ASSERT_TRUE(parseIni(in, "rules.ini", sections, error));
    Rules r;
    EXPECT_FALSE(Rules::loadSections(r, sections, "", error));
    EXPECT_EQ(error, "rules.ini:7 [Sky S] Clouds must be 0..1");
    // Dropping [Sky S], the last section, lets the load get as far as the map check.
    sections.pop_back();
    EXPECT_FALSE(Rules::loadSections(r, sections, "", error));
    EXPECT_EQ(error, "rules.ini: [MenuBattle] Map = Nowhere: no such map");
}

// A later load into the same rules without [MenuBattle] keeps none of the
// earlier load's battle, whose map it may not have.
TEST(MenuBattleSettings, ALaterLoadWithoutTheSectionStartsFromTheDefaults) {
    const auto load = [](Rules& r, const std::string& text, std::string& error) {
        std::vector<IniSection> sections;
        std::istringstream      in(text);
        EXPECT_TRUE(parseIni(in, "rules.ini", sections, error)) << error;
        return Rules::loadSections(r, sections, "", error);
    };
    Rules       r;
    std::string error;
    ASSERT_TRUE(load(r, "[Model HQ]\n[Building HQ]\n[Rules]\nStartBuilding = HQ\n[Map Fen]\nSize = 256\n"
                        "[MenuBattle]\nMap = Fen\nMoney = 5\n",
                     error))
        << error;
    EXPECT_EQ(r.menuBattle.Map, "Fen");
    ASSERT_TRUE(load(r, "[Model HQ]\n[Building HQ]\n[Rules]\nStartBuilding = HQ\n", error)) << error;
    EXPECT_EQ(r.menuBattle.Map, "");
    // Comparing with a default-constructed MenuBattleSettings keeps the default amount out of this
    // test, so changing it needs no edit here.
    EXPECT_EQ(r.menuBattle.Money, MenuBattleSettings{}.Money);
}

TEST(AudioSettings, SoundsAndVolume) {
    ReaderRun run;
    run.rules.sounds.findOrAdd("UiClick");
    run.rules.sounds.findOrAdd("Moo");
    ASSERT_EQ(run.read("sounds.ini", "[Audio]\nClick = uiclick\nLivestockRunOver = Moo\nMasterVolume = 0.5\n",
                       readAudioSection),
              "");
    // A reference into run.rules, so the later reads show through it without fetching it again.
    const AudioSettings& a = run.rules.audio;
    EXPECT_EQ(a.Click, run.rules.findSound("UiClick"));
    EXPECT_EQ(a.LivestockRunOver, run.rules.findSound("Moo"));
    // A sound key that is not given stays null and is no error, unlike a name with no [Sound]
    // record.
    EXPECT_EQ(a.Error, nullptr);
    EXPECT_EQ(a.MasterVolume, 0.5f);

    // Every section starts again from nothing.
    ASSERT_EQ(run.read("sounds.ini", "[Audio]\nMasterVolume = 1.4\n", readAudioSection), "");
    EXPECT_EQ(a.Click, nullptr);
    EXPECT_EQ(a.LivestockRunOver, nullptr);
    EXPECT_EQ(a.MasterVolume, 1.0f);
    ASSERT_EQ(run.read("sounds.ini", "[Audio]\nMasterVolume = -1\n", readAudioSection), "");
    EXPECT_EQ(a.MasterVolume, 0.0f);

    EXPECT_EQ(run.read("sounds.ini", "[Audio]\nMenuMusic = Anthem\n", readAudioSection),
              "sounds.ini:2 [Audio] MenuMusic: no [Sound Anthem]");
    EXPECT_EQ(run.read("sounds.ini", "[Audio]\nVolume = 1\n", readAudioSection),
              "sounds.ini:2 [Audio] Volume: unknown key");
}

}  // namespace
}  // namespace bkn
