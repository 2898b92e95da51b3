// Player, Area and Objective lines and the lookups every mission line uses:
// what each reads, and the first message of each bad form.

#include "mission/mission_lines.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "data/rules.h"

namespace bkn {
namespace {

// Rules with the faction Blue, the difficulty Hard, the persona Rusher, a unit and a building.
class MissionLines : public ::testing::Test {
protected:
    // Bare definitions are enough, since the tests call the line readers directly and these only
    // look the ids up. Names left out, such as Red and Easy, serve as the missing ones.
    void SetUp() override {
        rules.factions.findOrAdd("Blue");
        rules.difficulties.findOrAdd("Hard");
        rules.personas.findOrAdd("Rusher");
        rules.units.findOrAdd("T72B");
        rules.buildings.findOrAdd("FieldHQ");
    }

    // One "Key = value" line on line 2 of [Mission M] in m.ini.
    const IniEntry& line(const std::string& key, const std::string& value) {
        std::istringstream      in("[Mission M]\n" + key + " = " + value + "\n");
        std::vector<IniSection> sections;
        std::string             parseError;
        EXPECT_TRUE(parseIni(in, "m.ini", sections, parseError)) << parseError;
        // The section is copied into the fixture because the returned entry must outlive the local
        // vector. The next call overwrites it, so an entry or a reader from an earlier call must
        // not be used after that.
        section = sections.front();
        return section.entries.front();
    }
    // The message behind "m.ini:2 [Mission M] key = value: ".
    std::string said(const std::string& key, const std::string& value) const {
        // The prefix is cut off by its length alone and is not compared, so the key and value have
        // to be the ones given to line(). With no error the result is empty, which is how the
        // tables mark a line that reads.
        return error.empty() ? "" : error.substr(std::string("m.ini:2 [Mission M] " + key + " = " + value + ": ").size());
    }

    Rules       rules;
    MissionDef  mission;
    // Holds the entry that line() returns and is what the SectionReader is built on, so line() has
    // to run before a reader is made.
    IniSection  section;
    // Readers write their message here. It is cleared before each new case so that an old message
    // is not taken for the new one.
    std::string error;
};

TEST_F(MissionLines, PlayerLinesReadTheirPairs) {
    struct Case {
        const char* value;
        const char* message;  // empty: it reads
    };
    // Faction and kind are found in any letter case, so "blue ai team" gets as far as its missing
    // value. After them the words go in pairs, and an unknown key such as colour gets the same
    // "bad" message as a known key with a bad value. Difficulty Easy is bad because only Hard is
    // defined.
    const Case cases[] = {
        {"Blue AI team 2 money 5000", ""},
        {"Blue", "expected 'FactionId Human|AI|Script [team n] [money n] [start n] [base yes|no] [difficulty id] "
                 "[persona id] [income x] [superweapons yes|no]'"},
        {"Red Human", "no [Faction Red]"},
        {"Blue Robot", "expected Human, AI or Script, not Robot"},
        {"blue ai team", "'team' needs a value"},
        {"Blue AI base maybe", "bad 'base maybe'"},
        {"Blue AI team two", "bad 'team two'"},
        {"Blue AI difficulty Easy", "bad 'difficulty Easy'"},
        {"Blue AI colour red", "bad 'colour red'"},
        {"Blue AI team nan", "bad 'team nan'"},
        {"Blue AI money inf", "bad 'money inf'"},
        {"Blue AI income 1e39", "bad 'income 1e39'"},
    };
    for (const Case& c : cases) {
        error.clear();
        // Has to come before the reader, because line() replaces the section the reader is built
        // on.
        const IniEntry& entry = line("Player", c.value);
        SectionReader   reader(section, error);
        // A new player for each case, so that values of one line do not carry over to the next.
        MissionPlayer   player;
        EXPECT_EQ(readMissionPlayer(rules, reader, entry, player), *c.message == '\0') << c.value;
        EXPECT_EQ(said("Player", c.value), c.message) << c.value;
    }
    error.clear();
    // Team is given twice: 2.9 is accepted as a number but replaced by the 3 at the end, which is
    // stored as 2. The ids hard and rusher differ from the data in letter case and must still be
    // found.
    const IniEntry& entry = line("Player", "Blue AI team 2.9 money -100 start 3 base no difficulty hard persona rusher "
                                           "income 1.5 superweapons no team 3");
    SectionReader reader(section, error);
    MissionPlayer player;
    ASSERT_TRUE(readMissionPlayer(rules, reader, entry, player)) << error;
    EXPECT_EQ(player.kind, MissionPlayerKind::AI);
    EXPECT_EQ(player.team, 2);  // the later pair wins; the file counts from 1
    // A negative amount is accepted and kept as it is.
    EXPECT_EQ(player.money, -100);
    // Unlike team, start is stored as the number in the line, without taking one off.
    EXPECT_EQ(player.start, 3);
    EXPECT_FALSE(player.base);
    // The id is checked against the rules but stored as written, so Hard is not put in its place.
    EXPECT_EQ(player.difficulty, "hard");
    EXPECT_EQ(player.persona, "rusher");
    EXPECT_FLOAT_EQ(player.income, 1.5f);
    EXPECT_FALSE(player.superweapons);

    error.clear();
    // This replaces the section behind the entry and reader above, hence a second reader. The line
    // names only team and money; the other fields show their defaults.
    const IniEntry& plain = line("Player", "Blue AI team 2 money 5000");
    SectionReader   again(section, error);
    MissionPlayer   defaults;
    ASSERT_TRUE(readMissionPlayer(rules, again, plain, defaults));
    // Team 2 in the line is index 1 here.
    EXPECT_EQ(defaults.team, 1);
    EXPECT_EQ(defaults.money, 5000);
    // -1 stands for a line that names no start.
    EXPECT_EQ(defaults.start, -1);
    EXPECT_TRUE(defaults.base);
    EXPECT_TRUE(defaults.superweapons);
    EXPECT_FLOAT_EQ(defaults.income, 1.0f);
}

TEST_F(MissionLines, AreasAreCirclesOrPolygons) {
    struct Case {
        const char* value;
        const char* message;
        float       x, z, radius;
        size_t      corners;
    };
    // The word poly after the name decides the form, and with it which usage a bad line gets: this
    // one once poly is there, the other one otherwise.
    const char* poly = "expected 'Name poly x z x z x z ...' (3 or more corners)";
    const char* two = "expected 'Name x z radius' or 'Name poly x z x z x z ...'";
    // A polygon's centre is the mean of its corners and its radius reaches the farthest one. For 0
    // 0, 100 0 and 100 100 that is x = 200 / 3 = 66.67 and z = 100 / 3 = 33.33, and the corner 0 0
    // lies sqrt(66.67² + 33.33²) = 74.54 away. Three equal corners would give radius 0 and get 1
    // instead, while a circle written with radius 0 is refused. An odd number of coordinates is
    // refused too.
    const Case cases[] = {
        {"Hill poly 0 0 100 0 100 100", "", 66.666664f, 33.333332f, 74.53560f, 3},
        {"Hill poly 0 0 0 0 0 0", "", 0.0f, 0.0f, 1.0f, 3},
        {"Ford 10 20 30", "", 10.0f, 20.0f, 30.0f, 0},
        {"Hill poly 0 0 100 0", poly, 0, 0, 0, 0},
        {"Hill poly 0 0 100 0 100 nan", poly, 0, 0, 0, 0},
        {"Hill poly 0 0 100 0 100 100 5", poly, 0, 0, 0, 0},
        {"Hill 10 20", two, 0, 0, 0, 0},
        {"Hill 10 20 0", two, 0, 0, 0, 0},
        {"Hill 10 20 inf", two, 0, 0, 0, 0},
        {"Hill 10 20 1e39", two, 0, 0, 0, 0},
        {"Hill 10 20 5m", two, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        error.clear();
        // Hill comes up in several cases, and a name already listed would be reported as a second
        // Area.
        mission.areas.clear();
        const IniEntry& entry = line("Area", c.value);
        SectionReader   reader(section, error);
        const bool      read = readMissionArea(rules, mission, reader, entry);
        EXPECT_EQ(read, *c.message == '\0') << c.value;
        EXPECT_EQ(said("Area", c.value), c.message) << c.value;
        // A badly formed line must leave the list as it was. A repeated name, tested below, is
        // different: it is reported but added.
        if (!read) {
            EXPECT_TRUE(mission.areas.empty()) << c.value;
            continue;
        }
        ASSERT_EQ(mission.areas.size(), 1u) << c.value;
        EXPECT_NEAR(mission.areas[0].centreX, c.x, 1e-4f) << c.value;
        EXPECT_NEAR(mission.areas[0].centreZ, c.z, 1e-4f) << c.value;
        EXPECT_NEAR(mission.areas[0].radius, c.radius, 1e-4f) << c.value;
        // A circle has no corners, which is what tells it from a polygon here.
        EXPECT_EQ(mission.areas[0].corners.size(), c.corners) << c.value;
    }
    // A second area of a name in any letter case is reported, and still listed.
    mission.areas.assign(1, MissionArea{});
    mission.areas[0].name = "Ford";
    error.clear();
    const IniEntry& entry = line("Area", "FORD 1 2 3");
    SectionReader   reader(section, error);
    EXPECT_FALSE(readMissionArea(rules, mission, reader, entry));
    EXPECT_EQ(said("Area", "FORD 1 2 3"), "a second Area FORD");
    EXPECT_EQ(mission.areas.size(), 2u);
}

TEST_F(MissionLines, ObjectivesKeepTheirTextAsWritten) {
    struct Case {
        const char* value;
        const char* message;
        // nullptr means that no objective is listed. An empty string means that one is listed
        // without text, although its line is reported.
        const char* text;
        bool        primary, hidden;
    };
    const char* usage = "expected 'id Primary|Secondary [hidden] text'";
    // Only the ends of the text are trimmed; the comma and the double space inside stay. In "Hold
    // Primary hidden" the third word is taken as the flag and not as text, so the line has the
    // words it needs but "needs its text". "Hold Primary" is a word short and gets the usage.
    const Case cases[] = {
        {"Bridge Secondary Take the bridge,  then hold  ", "", "Take the bridge,  then hold", false, false},
        {"Hold primary hidden Keep the hill", "", "Keep the hill", true, true},
        {"Hold Primary hidden", "needs its text", "", true, true},
        {"Hold Tertiary Keep it", usage, nullptr, false, false},
        {"Hold Primary", usage, nullptr, false, false},
    };
    for (const Case& c : cases) {
        error.clear();
        // The check below expects exactly one objective, the one of this case.
        mission.objectives.clear();
        const IniEntry& entry = line("Objective", c.value);
        SectionReader   reader(section, error);
        EXPECT_EQ(readMissionObjective(rules, mission, reader, entry), *c.message == '\0') << c.value;
        EXPECT_EQ(said("Objective", c.value), c.message) << c.value;
        if (c.text == nullptr) {
            EXPECT_TRUE(mission.objectives.empty()) << c.value;
            continue;
        }
        ASSERT_EQ(mission.objectives.size(), 1u) << c.value;
        EXPECT_EQ(mission.objectives[0].text, c.text) << c.value;
        EXPECT_EQ(mission.objectives[0].primary, c.primary) << c.value;
        EXPECT_EQ(mission.objectives[0].hidden, c.hidden) << c.value;
    }
}

TEST_F(MissionLines, LookupsOfPlayersCountsTagsAndDefinitions) {
    // Three players make the valid range 0..2, which the messages spell out.
    mission.players.resize(3);
    mission.areas.emplace_back().name = "Ford";
    mission.objectives.push_back({.id = "Hold", .text = "Keep it"});
    // Words are counted from 0 and without the key: 1.5 is word 0, all is word 6, ford is word 9
    // and ALPHA is word 14.
    const IniEntry& entry = line("Do", "1.5 -1 3 2 2.5 0.49 all -1 nan ford hold t72b fieldhq Alpha ALPHA");
    struct Case {
        size_t      word;
        char        lookup;  // p player, c count
        int32_t     value;
        const char* message;
    };
    const std::string value = entry.value;
    // A player has to be a whole number in range, so 1.5 is refused, while counts are rounded: 2.5
    // gives 3 and 0.49 gives 0. The word all gives -1, but a written -1 is refused.
    const Case        cases[] = {
        {0, 'p', 0, "'1.5' is not a player (0..2)"}, {1, 'p', 0, "'-1' is not a player (0..2)"},
        {2, 'p', 0, "'3' is not a player (0..2)"},   {3, 'p', 2, ""},
        {4, 'c', 3, ""},                             {5, 'c', 0, ""},
        {6, 'c', -1, ""},                            {7, 'c', 0, "'-1' is not a count"},
        {8, 'c', 0, "'nan' is not a count"},
    };
    for (const Case& c : cases) {
        error.clear();
        SectionReader     reader(section, error);
        MissionLineReader read(rules, mission, reader, entry);
        // Starts at 0, the value the refused cases expect, so a failed lookup must leave it alone.
        int32_t           out = 0;
        const bool        ok = c.lookup == 'p' ? read.player(c.word, out) : read.count(c.word, out);
        EXPECT_EQ(ok, *c.message == '\0') << c.word;
        EXPECT_EQ(out, c.value) << c.word;
        EXPECT_EQ(said("Do", value), c.message) << c.word;
    }
    error.clear();
    SectionReader      reader(section, error);
    MissionLineReader  read(rules, mission, reader, entry);
    int32_t            index = -1;
    const UnitDef*     unit = nullptr;
    const BuildingDef* building = nullptr;
    EXPECT_TRUE(read.area(9, index));
    EXPECT_EQ(index, 0);
    EXPECT_TRUE(read.objective(10, index));
    EXPECT_TRUE(read.unit(11, unit));
    EXPECT_TRUE(read.building(12, building));
    // tag() takes the text itself, not a word number, and returns the index of a known tag or of
    // the one it adds.
    EXPECT_EQ(read.tag("Alpha"), 0);
    EXPECT_EQ(read.tag("ALPHA"), 0);
    EXPECT_EQ(mission.tags, std::vector<std::string>{"Alpha"});
    EXPECT_EQ(error, "");
    // Word 9 names an area, so it is no unit. The message repeats it in the line's own letter
    // case.
    EXPECT_FALSE(read.unit(9, unit));
    EXPECT_EQ(said("Do", value), "no [Unit ford]");
    error.clear();
    EXPECT_FALSE(read.area(11, index));
    EXPECT_EQ(said("Do", value), "no Area t72b in this mission (areas are listed in [Mission] before its triggers)");
    error.clear();
    // The line has 15 words, so asking for 20 fails, and the usage passed in becomes the message.
    EXPECT_FALSE(read.needWords(20, "Spawn player unit count area"));
    EXPECT_EQ(said("Do", value), "expected 'Spawn player unit count area'");
}

TEST(MissionRestOfLine, SkipsWordsAndKeepsTheRest) {
    EXPECT_EQ(restOfLine("Bridge Secondary Take the bridge,  then hold  ", 2), "Take the bridge,  then hold");
    // The space before 0 does not count as a word, and the skip ends right after 0, so the lone
    // comma belongs to the rest. The double space inside stays and the tab at the end goes.
    EXPECT_EQ(restOfLine(" 0 , Hello,  world\t", 1), ", Hello,  world");
    // Skipping more words than there are gives an empty rest.
    EXPECT_EQ(restOfLine("a b", 5), "");
}

}  // namespace
}  // namespace bkn
