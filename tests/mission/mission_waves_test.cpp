// The wave keys of a [Mission] section: what they read into the mission's
// waves, and the first message of each bad form.

#include "mission/mission_waves.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "data/rules.h"
#include "mission/mission_base.h"
#include "mission/mission_reader.h"

namespace bkn {
namespace {

// The fixed mission base; wave lines go after test::kMissionHead, so the
// first of them is line 8 of m.ini.
class WaveKeys : public ::testing::Test {
protected:
    // gtest builds a new fixture for each test, so the base is added once per test, and the loads
    // within one test all go into the same rules.
    void SetUp() override { test::addMissionBase(rules); }

    // Loads the mission head followed by the lines; the load's error text.
    std::string load(const std::string& lines) {
        const std::vector<IniSection> sections = test::missionSections(std::string(test::kMissionHead) + lines);
        std::string                   error;
        const bool                    read = Rules::readMissionSections(rules, sections, error);
        // The result and the error text must agree: a load that reports something returns false,
        // and one that returns true leaves the text empty. Each load in these tests checks this on
        // the way.
        EXPECT_EQ(read, error.empty());
        return error;
    }
    // Dereferences the lookup unchecked, so a load must have put mission M into the rules first. A
    // load that reported an error will do as well, as the test of the failed WaveUnit line relies
    // on.
    const MissionDef& mission() const { return *rules.missions.find("M"); }
    // Rows hold pointers to unit definitions, so the expected rows must take theirs from the same
    // rules for the comparisons to hold.
    const UnitDef*    unit(const char* id) const { return rules.findUnit(id); }

    Rules rules;
};

TEST_F(WaveKeys, TheShippedWavesReadIntoTheirRecords) {
    // Areas are numbered in the order listed. The mission head already has Hill, Road and Town as
    // 0, 1 and 2, so Gate, North and East become 3, 4 and 5 here.
    const std::string error = load("Area = Gate 500 500 60\n"
                                   "Area = North 500 50 40\n"
                                   "Area = East 950 500 40\n"
                                   "Waves = 1 Gate tag Raiders\n"
                                   "WaveFrom = North East\n"
                                   "WaveTimes = 120 30 240\n"
                                   "WaveSides = 1 0.5\n"
                                   "WaveBonus = 500 100\n"
                                   "WaveUnload = 150\n"
                                   "WaveUnit = BMP2 from 1 count 1 add 0.5\n"
                                   "WaveUnit = RifleInfantry count 4 aboard BMP2\n"
                                   "WaveUnit = T72B from 2 count 2 add 0.5\n"
                                   "WaveUnit = Gunship from 3 every 2\n");
    ASSERT_EQ(error, "");
    // Starts from the defaults and is compared as a whole record, so a field that the lines don't
    // set must still have its default after the load.
    MissionWaves expected;
    expected.player      = 1;
    expected.area        = 3;
    // An index into the mission's tags, not the name itself; the check of the tag list at the end
    // shows that entry 0 is Raiders.
    expected.tag         = 0;
    // North and East by their area numbers, in the order the WaveFrom line names them.
    expected.fromAreas   = {4, 5};
    expected.firstAt     = 120.0f;
    expected.rest        = 30.0f;
    expected.longest     = 240.0f;
    expected.sides       = 1.0f;
    expected.sidesAdd    = 0.5f;
    expected.bonus       = 500;
    expected.bonusAdd    = 100;
    expected.unloadRange = 150.0f;
    // One row per WaveUnit line, in file order. Keywords missing from a line are missing here too,
    // so those fields are compared with the row's defaults; aboard holds the carrier's definition,
    // not its id.
    expected.units       = {
        {.unit = unit("BMP2"), .from = 1, .count = 1.0f, .add = 0.5f},
        {.unit = unit("RifleInfantry"), .count = 4.0f, .aboard = unit("BMP2")},
        {.unit = unit("T72B"), .from = 2, .count = 2.0f, .add = 0.5f},
        {.unit = unit("Gunship"), .from = 3, .every = 2},
    };
    EXPECT_EQ(mission().waves, expected);
    EXPECT_EQ(mission().tags, std::vector<std::string>{"Raiders"});
}

TEST_F(WaveKeys, DefaultsTheWaveTagAndHeldValues) {
    // no wave lines: no waves, and no tag
    ASSERT_EQ(load(""), "");
    // Also makes sure the wave tag is not added to a mission that has no waves.
    EXPECT_EQ(mission().waves, MissionWaves{});
    EXPECT_TRUE(mission().tags.empty());

    // the least wave block: the mission tag "Wave" and the other defaults
    ASSERT_EQ(load("Waves = 1 Hill\nWaveFrom = Road\nWaveUnit = T72B\n"), "");
    // Loaded into the same rules as the mission before it, so equality also shows that the new
    // load filled the waves afresh.
    MissionWaves least;
    least.player    = 1;
    least.area      = 0;
    least.tag       = 0;
    least.fromAreas = {1};
    least.units     = {{.unit = unit("T72B")}};
    EXPECT_EQ(mission().waves, least);
    EXPECT_EQ(mission().tags, std::vector<std::string>{"Wave"});

    // keywords in any letter case; WaveFrom repeated and split at commas; values
    // held at their least and whole values cut toward zero and clamped
    ASSERT_EQ(load("Waves = 1 Hill TAG wave\n"
                   "WaveFrom = Road, Town\n"
                   "wavefrom = Hill\n"
                   "WaveTimes = 0 0 0.5\n"
                   "WaveSides = 0\n"
                   "WaveBonus = 2.9\n"
                   "WaveUnload = 0\n"
                   "WaveUnit = t72b FROM 2.9 Every 0 MAX 1e10 grow 1.5 count 0\n"
                   "WaveUnit = T72B from 0 every 3.7 max 0.5\n"),
              "");
    // Refers into the record held by the rules, so these checks must come before the next load,
    // which fills the mission anew.
    const MissionWaves& w = mission().waves;
    EXPECT_EQ(w.tag, 0);
    EXPECT_EQ(mission().tags, std::vector<std::string>{"wave"});
    // Unlike keys where the last entry wins, each WaveFrom line adds to the list: Road and Town
    // from the first, then Hill from the second, giving 1, 2, 0.
    EXPECT_EQ(w.fromAreas, (std::vector<int32_t>{1, 2, 0}));
    EXPECT_EQ(w.firstAt, 0.0f);
    EXPECT_EQ(w.rest, 0.0f);
    // The longest wait is held at 1 at least, so 0.5 becomes 1, while the first wait and the rest
    // may be 0.
    EXPECT_EQ(w.longest, 1.0f);
    // A side count of 0 is raised to 1. With a single number on the line, the optional add stays
    // 0, as it does for WaveBonus below.
    EXPECT_EQ(w.sides, 1.0f);
    EXPECT_EQ(w.sidesAdd, 0.0f);
    // Money is whole: 2.9 is cut to 2, not rounded to 3.
    EXPECT_EQ(w.bonus, 2);
    EXPECT_EQ(w.bonusAdd, 0);
    EXPECT_EQ(w.unloadRange, 0.0f);
    // From 2.9 is cut to 2, every 0 is raised to 1, and max 1e10 is clamped to the 32-bit limit.
    // Count stays a float and may be 0, and the keywords may come in any order.
    const WaveUnitRow first{.unit = unit("T72B"), .from = 2, .every = 1,
                            .max = std::numeric_limits<int32_t>::max(), .count = 0.0f, .grow = 1.5f};
    // From 0 is raised to 1 and every 3.7 is cut to 3. Max 0.5 is cut to 0 and stays there, as its
    // least value is 0 and not 1.
    const WaveUnitRow second{.unit = unit("T72B"), .from = 1, .every = 3, .max = 0};
    EXPECT_EQ(w.units, (std::vector<WaveUnitRow>{first, second}));

    // a WaveBonus past the 32-bit range is clamped, not wrapped
    ASSERT_EQ(load("Waves = 1 Hill\nWaveFrom = Road\nWaveUnit = T72B\nWaveBonus = 1e10 3e9\n"), "");
    // Both 1e10 and 3e9 are finite floats above 2147483647, so they pass as numbers and have to be
    // clamped before they become int32_t; converting such a float directly is undefined behaviour.
    EXPECT_EQ(mission().waves.bonus, std::numeric_limits<int32_t>::max());
    EXPECT_EQ(mission().waves.bonusAdd, std::numeric_limits<int32_t>::max());
}

// Each case breaks one rule or several, and the whole message is compared, so the cases pin down
// which problem is reported first as well as its wording and line.
TEST_F(WaveKeys, WaveLinesReportTheirFirstProblem) {
    struct Case {
        std::string lines;
        const char* error;  // whole
    };
    const std::string ok = "Waves = 1 Hill\nWaveFrom = Road\nWaveUnit = T72B\n";  // lines 8..10
    const Case cases[] = {
        // without a Waves line, at the first wave line in the order From, Unit, Times, Sides, Bonus, Unload
        {"WaveUnload = 1\nWaveUnit = T72B\nWaveFrom = Road\nWaveFrom = Town\n",
         "m.ini:10 [Mission M] WaveFrom = Road: Wave lines need a 'Waves = player area' line"},
        {"WaveTimes = 1 2 3\nWaveUnit = T72B\nWaveUnit = Gunship\n",
         "m.ini:9 [Mission M] WaveUnit = T72B: Wave lines need a 'Waves = player area' line"},
        {"WaveUnload = 1\nWaveBonus = 1\nWaveSides = 1\nWaveTimes = 1 2 3\n",
         "m.ini:11 [Mission M] WaveTimes = 1 2 3: Wave lines need a 'Waves = player area' line"},
        {"WaveUnload = 1\nWaveBonus = 1\nWaveSides = 1\n",
         "m.ini:10 [Mission M] WaveSides = 1: Wave lines need a 'Waves = player area' line"},
        {"WaveUnload = 1\nWaveBonus = 1\n",
         "m.ini:9 [Mission M] WaveBonus = 1: Wave lines need a 'Waves = player area' line"},
        {"WaveUnload = nan\n", "m.ini:8 [Mission M] WaveUnload = nan: Wave lines need a 'Waves = player area' line"},

        // the Waves line
        {"Waves = 1\n", "m.ini:8 [Mission M] Waves = 1: expected 'Waves player area [tag T]'"},
        {"Waves = 1 Hill tag\n", "m.ini:8 [Mission M] Waves = 1 Hill tag: expected 'Waves player area [tag T]'"},
        {"Waves = 1 Hill label Raiders\n",
         "m.ini:8 [Mission M] Waves = 1 Hill label Raiders: expected 'Waves player area [tag T]'"},
        {"Waves = 1 Hill tag Raiders Back\n",
         "m.ini:8 [Mission M] Waves = 1 Hill tag Raiders Back: expected 'Waves player area [tag T]'"},
        {"Waves = 2 Hill\n", "m.ini:8 [Mission M] Waves = 2 Hill: '2' is not a player (0..1)"},
        {"Waves = 1 Gate extra\n",
         "m.ini:8 [Mission M] Waves = 1 Gate extra: no Area Gate in this mission (areas are listed in [Mission] "
         "before its triggers)"},
        {"Waves = 0 Hill\nWaveFrom = Road\nWaveUnit = T72B\n",
         "m.ini:8 [Mission M] Waves = 0 Hill: the waves can't be yours (player 0)"},

        // where they come in
        {"Waves = 1 Hill\nWaveUnit = T72B\n",
         "m.ini:8 [Mission M] Waves = 1 Hill: needs a 'WaveFrom = area ...' line: where they come in"},
        {"Waves = 1 Hill\nWaveFrom = Road Gate\nWaveUnit = T72B\n",
         "m.ini:9 [Mission M] WaveFrom = Road Gate: no Area Gate in this mission (areas are listed in [Mission] "
         "before its triggers)"},

        // what comes
        {"Waves = 1 Hill\nWaveFrom = Road\n",
         "m.ini:8 [Mission M] Waves = 1 Hill: needs 'WaveUnit = UnitId ...' lines: what comes"},
        {"Waves = 1 Hill\nWaveFrom = Road\nWaveUnit = Tank\n", "m.ini:10 [Mission M] WaveUnit = Tank: no [Unit Tank]"},
        {"Waves = 1 Hill\nWaveFrom = Road\nWaveUnit = T72B count\n",
         "m.ini:10 [Mission M] WaveUnit = T72B count: expected 'WaveUnit UnitId [from n] [count n] [add n] [grow x] "
         "[every n] [max n] [aboard UnitId]'"},
        {"Waves = 1 Hill\nWaveFrom = Road\nWaveUnit = T72B colour 2\n",
         "m.ini:10 [Mission M] WaveUnit = T72B colour 2: expected 'WaveUnit UnitId [from n] [count n] [add n] "
         "[grow x] [every n] [max n] [aboard UnitId]'"},
        {"Waves = 1 Hill\nWaveFrom = Road\nWaveUnit = T72B count -1\n",
         "m.ini:10 [Mission M] WaveUnit = T72B count -1: expected 'WaveUnit UnitId [from n] [count n] [add n] "
         "[grow x] [every n] [max n] [aboard UnitId]'"},
        {"Waves = 1 Hill\nWaveFrom = Road\nWaveUnit = T72B count 2x\n",
         "m.ini:10 [Mission M] WaveUnit = T72B count 2x: expected 'WaveUnit UnitId [from n] [count n] [add n] "
         "[grow x] [every n] [max n] [aboard UnitId]'"},
        {"Waves = 1 Hill\nWaveFrom = Road\nWaveUnit = RifleInfantry aboard Truck\n",
         "m.ini:10 [Mission M] WaveUnit = RifleInfantry aboard Truck: no [Unit Truck]"},
        {"Waves = 1 Hill\nWaveFrom = Road\nWaveUnit = rifleinfantry aboard t72b\n",
         "m.ini:10 [Mission M] WaveUnit = rifleinfantry aboard t72b: t72b carries no infantry, or rifleinfantry "
         "isn't infantry"},
        {"Waves = 1 Hill\nWaveFrom = Road\nWaveUnit = T72B aboard BMP2\n",
         "m.ini:10 [Mission M] WaveUnit = T72B aboard BMP2: BMP2 carries no infantry, or T72B isn't infantry"},
        // the first WaveUnit error wins over the later lines
        {"Waves = 1 Hill\nWaveFrom = Road\nWaveUnit = T72B max x\nWaveUnit = Tank\n",
         "m.ini:10 [Mission M] WaveUnit = T72B max x: expected 'WaveUnit UnitId [from n] [count n] [add n] "
         "[grow x] [every n] [max n] [aboard UnitId]'"},

        // numbers lists, least and most
        {(ok + "WaveTimes = 120 30\n"),
         "m.ini:11 [Mission M] WaveTimes = 120 30: expected 'WaveTimes first rest longest'"},
        {(ok + "WaveTimes = 120 30 240 5\n"),
         "m.ini:11 [Mission M] WaveTimes = 120 30 240 5: expected 'WaveTimes first rest longest'"},
        {(ok + "WaveTimes = 120 -30 240\n"),
         "m.ini:11 [Mission M] WaveTimes = 120 -30 240: expected 'WaveTimes first rest longest'"},
        {(ok + "WaveTimes = 120 30 240s\n"),
         "m.ini:11 [Mission M] WaveTimes = 120 30 240s: expected 'WaveTimes first rest longest'"},
        {(ok + "WaveSides = 1 1 1\n"), "m.ini:11 [Mission M] WaveSides = 1 1 1: expected 'WaveSides n [add]'"},
        {(ok + "WaveSides =\n"), "m.ini:11 [Mission M] WaveSides = : expected 'WaveSides n [add]'"},
        {(ok + "WaveBonus = 500 100 5\n"),
         "m.ini:11 [Mission M] WaveBonus = 500 100 5: expected 'WaveBonus money [add]'"},
        {(ok + "WaveBonus = -500\n"), "m.ini:11 [Mission M] WaveBonus = -500: expected 'WaveBonus money [add]'"},
        {(ok + "WaveUnload = 150 200\n"),
         "m.ini:11 [Mission M] WaveUnload = 150 200: expected 'WaveUnload metres'"},
        {(ok + "WaveUnload =\n"), "m.ini:11 [Mission M] WaveUnload = : expected 'WaveUnload metres'"},
        // the first of the numbers keys in reading order: Times, Sides, Bonus, Unload
        {(ok + "WaveUnload = x\nWaveBonus = x\nWaveSides = x\n"),
         "m.ini:13 [Mission M] WaveSides = x: expected 'WaveSides n [add]'"},
    };
    // All cases load into the same rules, so a load that failed must leave nothing behind that
    // changes the next one's message.
    for (const Case& c : cases) EXPECT_EQ(load(c.lines), c.error) << c.lines;
}

// nan, inf and numbers past the float range are no numbers of a wave line.
TEST_F(WaveKeys, NumbersOfWaveLinesAreFinite) {
    const std::string ok = "Waves = 1 Hill\nWaveFrom = Road\nWaveUnit = T72B\n";
    struct Case {
        const char* line;   // line 11
        const char* usage;
    };
    // A nan compares false with any bound, so a test for values below zero would let it through;
    // it has to be refused as not finite. 1e39 overflows a float, whose largest value is about
    // 3.4e38, and is refused in the same way rather than clamped like the finite 1e10.
    const Case cases[] = {
        {"WaveTimes = nan 30 240", "WaveTimes first rest longest"},
        {"WaveTimes = 120 inf 240", "WaveTimes first rest longest"},
        {"WaveTimes = 120 30 1e39", "WaveTimes first rest longest"},
        {"WaveSides = inf", "WaveSides n [add]"},
        {"WaveSides = 1 nan", "WaveSides n [add]"},
        {"WaveBonus = 1e39", "WaveBonus money [add]"},
        {"WaveBonus = 500 infinity", "WaveBonus money [add]"},
        {"WaveUnload = NaN", "WaveUnload metres"},
        {"WaveUnload = -inf", "WaveUnload metres"},
        {"WaveUnit = T72B from 1e39",
         "WaveUnit UnitId [from n] [count n] [add n] [grow x] [every n] [max n] [aboard UnitId]"},
        {"WaveUnit = T72B count nan",
         "WaveUnit UnitId [from n] [count n] [add n] [grow x] [every n] [max n] [aboard UnitId]"},
        {"WaveUnit = T72B add inf",
         "WaveUnit UnitId [from n] [count n] [add n] [grow x] [every n] [max n] [aboard UnitId]"},
        {"WaveUnit = T72B grow 1e39",
         "WaveUnit UnitId [from n] [count n] [add n] [grow x] [every n] [max n] [aboard UnitId]"},
        {"WaveUnit = T72B every inf",
         "WaveUnit UnitId [from n] [count n] [add n] [grow x] [every n] [max n] [aboard UnitId]"},
        {"WaveUnit = T72B max nan",
         "WaveUnit UnitId [from n] [count n] [add n] [grow x] [every n] [max n] [aboard UnitId]"},
    };
    // The message repeats the line as written, so the expected text can be put together from the
    // line and its usage; this works because the cases are spelled with one space on each side of
    // the equals sign.
    for (const Case& c : cases)
        EXPECT_EQ(load(ok + c.line + "\n"), std::string("m.ini:11 [Mission M] ") + c.line + ": expected '" + c.usage + "'")
            << c.line;
}

TEST_F(WaveKeys, AFailedWaveUnitLineIsLeftOutAndTheLaterOnesRead) {
    EXPECT_EQ(load("Waves = 1 Hill\nWaveFrom = Road\nWaveUnit = Tank\nWaveUnit = T72B count 3\n"),
              "m.ini:10 [Mission M] WaveUnit = Tank: no [Unit Tank]");
    // Exactly one row, so the failed line left no half-filled row in front of the good one.
    EXPECT_EQ(mission().waves.units, (std::vector<WaveUnitRow>{{.unit = unit("T72B"), .count = 3.0f}}));
}

// readNumberList on its own: the list without an entry, and what stays after a bad word.
TEST(WaveNumberLists, AListKeepsItsValuesOrWhatWasReadBeforeABadWord) {
    struct Case {
        const char*        value;  // null: no entry
        size_t             least, most;
        bool               read;
        std::vector<float> list;
    };
    // Without an entry the list keeps what it held and the read succeeds. With one, the old values
    // go and words are read up to the first bad one: '1 2 x 4' leaves 1 and 2, and the 4 is not
    // reached. A wrong count fails after reading, so '1 2 3' with at most 2 still leaves all
    // three. An empty value passes when the least is 0 and gives an empty list.
    const Case cases[] = {
        {nullptr, 1, 2, true, {7.0f, 8.0f}},
        {"1.5, 2", 1, 2, true, {1.5f, 2.0f}},
        {"3", 1, 2, true, {3.0f}},
        {"1 2 x 4", 1, 4, false, {1.0f, 2.0f}},
        {"1 -2", 1, 2, false, {1.0f}},
        {"1", 2, 3, false, {1.0f}},
        {"1 2 3", 1, 2, false, {1.0f, 2.0f, 3.0f}},
        {"", 0, 1, true, {}},
    };
    for (const Case& c : cases) {
        const std::string text = c.value == nullptr ? "[Mission M]\n" : std::string("[Mission M]\nWaveSides = ") + c.value + "\n";
        const std::vector<IniSection> sections = test::missionSections(text);
        // ASSERT and not EXPECT, since front() below is undefined on an empty vector.
        ASSERT_EQ(sections.size(), 1u);
        std::string        error;
        SectionReader      reader(sections.front(), error);
        // Points into sections, which lives until the end of this pass, so the entry stays valid
        // for the read.
        const IniEntry*    entry = c.value == nullptr ? nullptr : &sections.front().entries.front();
        // Set to 7 and 8 before each read, values that no case's text contains, so leftovers can
        // be told from what was read.
        std::vector<float> list  = {7.0f, 8.0f};
        EXPECT_EQ(readNumberList(reader, entry, list, c.least, c.most, "WaveSides n [add]"), c.read) << text;
        EXPECT_EQ(list, c.list) << text;
        // The conditional picks between the empty text and the whole joined message, as + binds
        // tighter than the conditional. The string is built from value just for the refused cases,
        // which matters because the null case, which succeeds, would otherwise construct a
        // std::string from a null pointer.
        EXPECT_EQ(error, c.read ? "" : "m.ini:2 [Mission M] WaveSides = " + std::string(c.value) +
                                           ": expected 'WaveSides n [add]'")
            << text;
    }
}

}  // namespace
}  // namespace bkn
