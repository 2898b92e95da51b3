// When lines: what each form reads into its condition, and the first message of
// each bad form, whole as the load reports it.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "data/rules.h"
#include "mission/mission_base.h"

namespace bkn {
namespace {

// The fixed base, and a mission of two players, the areas Hill, Road and Town,
// the objective Bridge and the triggers Ambush and T; the When lines go to T.
class MissionConditions : public ::testing::Test {
protected:
    // The loader looks up the ids in the mission text here, so definitions such as T72B and
    // FieldHQ have to be in the rules before the first load.
    void SetUp() override { test::addMissionBase(rules); }

    // True when the load read; the When lines start on line 11 of m.ini.
    bool load(const std::vector<std::string>& whens) {
        std::string text = std::string(test::kMissionHead) +
                           "Objective = Bridge Primary Take the bridge\n"
                           "[Trigger Ambush]\n"
                           "[Trigger T]\n";
        for (const std::string& when : whens) text += "When = " + when + "\n";
        // The tests load many texts in a loop through this one string, so the message of one case
        // must not remain when the next is compared.
        error.clear();
        return Rules::readMissionSections(rules, test::missionSections(text), error);
    }
    // Needs a load that listed a mission. The loops look at the front one after each load, so they
    // rely on a load replacing the mission of the load before.
    const MissionDef& mission() const { return *rules.missionOrder.front(); }
    // T is the last header in the text and so the back trigger. Where a load may have listed no
    // trigger, that has to be checked first, as back() on an empty vector is undefined.
    const MissionTrigger& lines() const { return mission().triggers.back(); }

    Rules       rules;
    std::string error;
};

// The wanted side starts as a default MissionCondition and changes just the fields the form should
// set. Comparing whole conditions therefore also catches a form that writes a field it has no word
// for.
TEST_F(MissionConditions, EachFormReadsItsArguments) {
    struct Case {
        const char* value;
        // A plain function pointer takes only lambdas without captures, and those cannot reach the
        // fixture's rules. That is why the unit and the building are given as ids and looked up in
        // the loop.
        void (*want)(MissionCondition&);  // from a default condition; unit and building by id below
        const char* unit     = nullptr;
        const char* building = nullptr;
    };
    using C = MissionCondition&;
    using K = ConditionKind;
    // Areas count from Hill as 0, so Town is 2, and Alpha is tag 0 as the first tag of its load.
    // The word all becomes count -1, which Dead also gets when no count is given, and 2.5 rounds
    // to 3. Holds keeps the rest of the line with its double space and comma, while Using takes
    // the comma after Hold as a separator and stores the listed spelling, so wedge becomes Wedge.
    // After finds trigger 0 for ambush but keeps the name as written.
    const Case cases[] = {
        {"Time 30", [](C c) { c.seconds = 30.0f; }},
        {"Not Time 30", [](C c) { c.negate = true; c.seconds = 30.0f; }},
        {"not TIME 2.5", [](C c) { c.negate = true; c.seconds = 2.5f; }},
        {"Time -5", [](C c) { c.seconds = -5.0f; }},
        {"After Ambush 10", [](C c) { c.kind = K::After; c.trigger = 0; c.seconds = 10.0f; c.triggerName = "Ambush"; }},
        {"after ambush 0", [](C c) { c.kind = K::After; c.trigger = 0; c.triggerName = "ambush"; }},
        {"Inside 1 Town", [](C c) { c.kind = K::Inside; c.player = 1; c.area = 2; }},
        {"Inside 1 Town tag Alpha", [](C c) { c.kind = K::Inside; c.player = 1; c.area = 2; c.tag = 0; }},
        {"Inside 1 Town 3 tag Alpha",
         [](C c) { c.kind = K::Inside; c.player = 1; c.area = 2; c.tag = 0; c.count = 3; }},
        {"Inside 0 hill ALL TAG Alpha", [](C c) { c.kind = K::Inside; c.area = 0; c.tag = 0; c.count = -1; }},
        {"Inside 0 Hill 2.5", [](C c) { c.kind = K::Inside; c.area = 0; c.count = 3; }},
        {"Not Empty 1 Road", [](C c) { c.kind = K::Empty; c.negate = true; c.player = 1; c.area = 1; }},
        {"Dead Alpha", [](C c) { c.kind = K::Dead; c.tag = 0; c.count = -1; }},
        {"Dead Alpha 2", [](C c) { c.kind = K::Dead; c.tag = 0; c.count = 2; }},
        {"Built 1 FieldHQ", [](C c) { c.kind = K::Built; c.player = 1; }, nullptr, "FieldHQ"},
        {"Built 0 fieldhq 2", [](C c) { c.kind = K::Built; c.count = 2; }, nullptr, "FieldHQ"},
        {"Has 1 T72B 2 extra", [](C c) { c.kind = K::Has; c.player = 1; c.count = 2; }, "T72B"},
        {"Has 0 bmp2 all", [](C c) { c.kind = K::Has; c.count = -1; }, "BMP2"},
        {"Defeated 1", [](C c) { c.kind = K::Defeated; c.player = 1; }},
        {"Holds 1 Saint Marie", [](C c) { c.kind = K::Holds; c.player = 1; c.word = "Saint Marie"; }},
        {"Holds 0 Le  Havre, Nord", [](C c) { c.kind = K::Holds; c.word = "Le  Havre, Nord"; }},
        {"Done Bridge", [](C c) { c.kind = K::Done; c.objective = 0; }},
        {"Not Failed bridge", [](C c) { c.kind = K::Failed; c.negate = true; c.objective = 0; }},
        {"Money 1 all", [](C c) { c.kind = K::Money; c.player = 1; c.count = -1; }},
        {"Money 0 2500", [](C c) { c.kind = K::Money; c.count = 2500; }},
        {"TrainIn 1", [](C c) { c.kind = K::TrainIn; c.player = 1; }},
        {"Departed 0", [](C c) { c.kind = K::Departed; }},
        {"Aboard 1 4", [](C c) { c.kind = K::Aboard; c.player = 1; c.count = 4; }},
        {"Aboard 0 4 tag Alpha", [](C c) { c.kind = K::Aboard; c.tag = 0; c.count = 4; }},
        {"Earned 1 2.5", [](C c) { c.kind = K::Earned; c.player = 1; c.count = 3; }},
        {"Not BridgeDown Road", [](C c) { c.kind = K::BridgeDown; c.negate = true; c.area = 1; }},
        {"Wave 3", [](C c) { c.kind = K::Wave; c.count = 3; }},
        {"Using 1 wedge", [](C c) { c.kind = K::Using; c.player = 1; c.word = "Wedge"; }},
        {"Using 0 PATROL 2", [](C c) { c.kind = K::Using; c.count = 2; c.word = "Patrol"; }},
        {"Using 0 Hold, all", [](C c) { c.kind = K::Using; c.count = -1; c.word = "Hold"; }},
    };
    for (const Case& c : cases) {
        // ASSERT rather than EXPECT, because the lines below look into a mission and a condition
        // that must exist.
        ASSERT_TRUE(load({c.value})) << c.value << ": " << error;
        ASSERT_EQ(lines().conditions.size(), 1u) << c.value;
        MissionCondition want;
        c.want(want);
        // Looked up in the same rules the load used and under the data's spelling, so for bmp2 the
        // condition has to hold the unit BMP2.
        if (c.unit != nullptr) want.unit = rules.findUnit(c.unit);
        if (c.building != nullptr) want.building = rules.findBuilding(c.building);
        EXPECT_EQ(lines().conditions.front(), want) << c.value;
    }
}

// Number words are finite, and a count too large for 32 bits is held at the bound.
TEST_F(MissionConditions, NumbersAreFiniteAndCountsClamped) {
    struct Case {
        const char* value;
        const char* message;  // empty: it reads
        // Compared only when the line reads; the refused cases leave it at 1.
        int32_t     count = 1;
    };
    // 1e39 is past the largest float, about 3.4e38, and is refused like nan and inf. 1e30 fits a
    // float but not 32 bits, so it is held at 2147483647. The case 2147483647.0 tests the edge:
    // the nearest float is 2147483648, one past the bound, so it too has to be clamped before it
    // becomes an integer.
    const Case cases[] = {
        {"Time nan", "expected seconds"},
        {"Time inf", "expected seconds"},
        {"Time -INF", "expected seconds"},
        {"Time 1e39", "expected seconds"},
        {"After Ambush nan", "expected seconds"},
        {"Inside 1 Hill nan", "'nan' is not a count"},
        {"Money 1 1e39", "'1e39' is not a count"},
        {"Wave inf", "'inf' is not a count"},
        {"Money 1 1e30", "", std::numeric_limits<int32_t>::max()},
        {"Earned 0 2147483647.0", "", std::numeric_limits<int32_t>::max()},
    };
    for (const Case& c : cases) {
        const bool read = load({c.value});
        EXPECT_EQ(read, *c.message == '\0') << c.value;
        // The condition may be looked at only after a load that read, since a refused line adds
        // none and front() would then have nothing to return.
        if (read) EXPECT_EQ(lines().conditions.front().count, c.count) << c.value;
        else EXPECT_EQ(error, std::string("m.ini:11 [Trigger T] When = ") + c.value + ": " + c.message);
    }
}

TEST_F(MissionConditions, BadFormsReportTheirFirstProblem) {
    struct Case {
        const char* value;
        const char* message;
    };
    // Inside checks its player before its area, so Inside 2 Lake names the player. A single word
    // after the area is taken for a count, hence the message for Alpha alone, while 3 Alpha lacks
    // the word tag and gets the usage. One Not is taken off the front; a second one is an unknown
    // condition. Dead Alpha -1 is refused although all is stored as -1.
    const Case cases[] = {
        {"", "expected a condition"},
        {"Not", "expected a condition"},
        {"Sometimes", "unknown condition Sometimes"},
        {"Not Not Time 30", "unknown condition Not"},
        {"Time", "expected 'Time seconds'"},
        {"Not Time", "expected 'Time seconds'"},
        {"Time 30s", "expected seconds"},
        {"After Ambush", "expected 'After trigger seconds'"},
        {"After Ambush soon", "expected seconds"},
        {"Inside 1", "expected 'Inside player area [count] [tag T]'"},
        {"Inside 1 Town 3 tag Alpha Beta", "expected 'Inside player area [count] [tag T]'"},
        {"Inside 1 Town 3 Alpha", "expected 'Inside player area [count] [tag T]'"},
        {"Inside 1 Town tag", "expected 'Inside player area [count] [tag T]'"},
        {"Inside 1 Town Alpha", "'Alpha' is not a count"},
        {"Inside 2 Lake", "'2' is not a player (0..1)"},
        {"Inside 1 Lake", "no Area Lake in this mission (areas are listed in [Mission] before its triggers)"},
        {"Empty 1", "expected 'Empty player area'"},
        {"Dead", "expected 'Dead tag [count]'"},
        {"Dead Alpha -1", "'-1' is not a count"},
        {"Built 1", "expected 'Built player BuildingId [count]'"},
        {"Built 1 T72B", "no [Building T72B]"},
        {"Has 1", "expected 'Has player UnitId [count]'"},
        {"Has 1 Tank 2", "no [Unit Tank]"},
        {"Defeated", "expected 'Defeated player'"},
        {"Defeated 0.5", "'0.5' is not a player (0..1)"},
        {"Holds 1", "expected 'Holds player town name'"},
        {"Done", "expected 'Done|Failed objective'"},
        {"Failed", "expected 'Done|Failed objective'"},
        {"Done Ford", "no Objective Ford in this mission"},
        {"Money 1", "expected 'Money player amount'"},
        {"TrainIn", "expected 'TrainIn|Departed player'"},
        {"Not Departed", "expected 'TrainIn|Departed player'"},
        {"Aboard 1", "expected 'Aboard player count [tag T]'"},
        {"Aboard 1 4 Alpha", "expected 'Aboard player count [tag T]'"},
        {"Aboard 1 4 tag", "expected 'Aboard player count [tag T]'"},
        {"Aboard 1 4 tag Alpha Beta", "expected 'Aboard player count [tag T]'"},
        {"Aboard 1 many", "'many' is not a count"},
        {"Earned 1", "expected 'Earned player amount'"},
        {"BridgeDown", "expected 'BridgeDown area'"},
        {"Wave", "expected 'Wave n'"},
        {"Using 1", "expected 'Using player Block|Line|Column|Wedge|Spread|Guard|Patrol|Hold [count]'"},
        {"Using 1 Circle", "expected Block, Line, Column, Wedge, Spread, Guard, Patrol or Hold"},
        {"Using 1 Line two", "'two' is not a count"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(load({c.value})) << c.value;
        // The value is echoed as it was written, so the empty one gives "When = : expected a
        // condition".
        EXPECT_EQ(error, std::string("m.ini:11 [Trigger T] When = ") + c.value + ": " + c.message);
        // A refused line leaves no half-read condition behind. The empty trigger list is tested
        // first because lines() takes the back of it.
        EXPECT_TRUE(mission().triggers.empty() || lines().conditions.empty()) << c.value;
    }
}

TEST_F(MissionConditions, LinesShareTagsAndKeepTheirOrder) {
    ASSERT_TRUE(load({"Dead Alpha", "Inside 1 Town tag ALPHA", "Aboard 0 2 tag Bravo", "Time 5"})) << error;
    ASSERT_EQ(lines().conditions.size(), 4u);
    EXPECT_EQ(lines().conditions[0].tag, 0);
    EXPECT_EQ(lines().conditions[1].tag, 0);
    EXPECT_EQ(lines().conditions[2].tag, 1);
    EXPECT_EQ(lines().conditions[3].kind, ConditionKind::Time);
    // ALPHA is found as tag 0 and adds no entry, so three tag words leave two tags, in order of
    // first use and in the spelling first seen.
    EXPECT_EQ(mission().tags, (std::vector<std::string>{"Alpha", "Bravo"}));
}

// A trigger name is only checked once every trigger of the mission is known.
TEST_F(MissionConditions, AfterAMissingTriggerFailsOnlyWhenNamesAreResolved) {
    // Both lines are well formed, so they are read and kept; the load fails in the later pass that
    // turns trigger names into indexes.
    EXPECT_FALSE(load({"After Nobody 10", "Time 20"}));
    // That pass works on the finished mission and not on its lines, so the message names the
    // mission but has no file or line number.
    EXPECT_EQ(error, "[Mission M]: no [Trigger Nobody] in it");
    ASSERT_EQ(lines().conditions.size(), 2u);
    EXPECT_EQ(lines().conditions[0].triggerName, "Nobody");
    // An unmatched name keeps -1, which is no index into the triggers.
    EXPECT_EQ(lines().conditions[0].trigger, -1);
}

// Only the first bad line counts; a later bad line says nothing.
TEST_F(MissionConditions, TheFirstBadLineIsTheError) {
    EXPECT_FALSE(load({"Time 5", "Wave x", "Sometimes"}));
    EXPECT_EQ(error, "m.ini:12 [Trigger T] When = Wave x: 'x' is not a count");
}

}  // namespace
}  // namespace bkn
