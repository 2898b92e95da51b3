// Trigger lines split by the catalogue and written back: the words each line
// gives, the lines the forms leave alone, the normalisation of a round trip,
// the defaults of new lines, and every line of the shipped missions.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/ini.h"
#include "data/rules.h"
#include "defs/mission_def.h"
#include "editor/mission/trigger_line.h"
#include "mission/mission_base.h"
#include "test_support.h"

namespace bkn {
namespace {

// An option as written: its word and its value words.
using LineOption = std::pair<std::string, std::vector<std::string>>;

// Turns the options of a form into plain pairs that can be compared with a table, replacing the
// pointer to the catalogue's option by its word. Order and repeats are kept, so "then East then
// South" gives two entries. Each value must point at an option, since the pointer is followed
// unchecked.
std::vector<LineOption> lineOptionsOf(const TriggerLineForm& form) {
    std::vector<LineOption> options;
    for (const OptionValue& value : form.optionValues) options.emplace_back(value.option->word, value.words);
    return options;
}

TEST(TriggerLine, ParsesAndWritesBack) {
    struct Case {
        const char*              line;
        bool                     isCondition;
        bool                     negated;
        const char*              keyword;
        // One entry for each positional word of the verb, given or not: a word left off is an
        // empty string. "Inside 0 Base" gives "0", "Base" and "", and "StartAI 1" gives "1" and
        // "".
        std::vector<std::string> args;
        std::vector<LineOption>  options;
        // The text as the form holds it, before writing replaces anything in it.
        const char*              freeText;
        const char*              written;  // null: the line itself
    };
    const Case cases[] = {
        // an optional word left off in favour of an option
        {"Inside 0 Base tag Alpha", true, false, "Inside", {"0", "Base", ""}, {{"tag", {"Alpha"}}}, "", nullptr},
        {"Inside 0 Base 3 tag Alpha", true, false, "Inside", {"0", "Base", "3"}, {{"tag", {"Alpha"}}}, "", nullptr},
        {"Inside 0 Base", true, false, "Inside", {"0", "Base", ""}, {}, "", nullptr},
        {"Spawn 1 Tank Base count 5 facing 90", false, false, "Spawn", {"1", "Tank", "Base"},
         {{"count", {"5"}}, {"facing", {"90"}}}, "", nullptr},
        {"Train 1 Depot carrying Tank 4 tag Convoy1", false, false, "Train", {"1", "Depot"},
         {{"carrying", {"Tank", "4"}}, {"tag", {"Convoy1"}}}, "", nullptr},
        {"Patrol Alpha North then East then South", false, false, "Patrol", {"Alpha", "North"},
         {{"then", {"East"}}, {"then", {"South"}}}, "", nullptr},
        {"Patrol Alpha North then East then South then North", false, false, "Patrol", {"Alpha", "North"},
         {{"then", {"East"}}, {"then", {"South"}}, {"then", {"North"}}}, "", nullptr},
        {"not defeated 1", true, true, "Defeated", {"1"}, {}, "", "Not Defeated 1"},
        {"Message Control: Move out, now", false, false, "Message", {}, {}, "Control: Move out, now", nullptr},
        {"Message", false, false, "Message", {}, {}, "", nullptr},
        {"Timer 90 Bridge falls", false, false, "Timer", {"90"}, {}, "Bridge falls", nullptr},
        {"Holds 0 Saint Marie", true, false, "Holds", {"0"}, {}, "Saint Marie", nullptr},
        {"Allow 1 Tank Depot", false, false, "Allow", {"1"}, {}, "Tank Depot", nullptr},
        {"Win", false, false, "Win", {}, {}, "", nullptr},
        {"StartAI 1", false, false, "StartAI", {"1", ""}, {}, "", nullptr},
        // the two Money rows
        {"Money 0 500", true, false, "Money", {"0", "500"}, {}, "", nullptr},
        {"Money 1 -500", false, false, "Money", {"1", "-500"}, {}, "", nullptr},
        // a round trip normalises keywords, option words, "Not" and the gaps between words
        {"NOT  inside,0 ,Base\tTAG   Alpha", true, true, "Inside", {"0", "Base", ""}, {{"tag", {"Alpha"}}}, "",
         "Not Inside 0 Base tag Alpha"},
        {"spawn 1 Tank Base COUNT 2", false, false, "Spawn", {"1", "Tank", "Base"}, {{"count", {"2"}}}, "",
         "Spawn 1 Tank Base count 2"},
        // the free text keeps its inner spacing and commas, loses what would break the line
        {"timer,90   Bridge ,  falls  ", false, false, "Timer", {"90"}, {}, "Bridge ,  falls",
         "Timer 90 Bridge ,  falls"},
        {"Message Hold;fast#1", false, false, "Message", {}, {}, "Hold;fast#1", "Message Hold,fast#1"},
        {"Message Go # now", false, false, "Message", {}, {}, "Go # now", "Message Go   now"},
        {"Message a\tb", false, false, "Message", {}, {}, "a\tb", "Message a b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        TriggerLineForm form;
        // A fresh form for each case, and a stop on failure, because the checks below follow
        // form.verb.
        ASSERT_TRUE(parseTriggerLine(form, c.line, c.isCondition));
        ASSERT_NE(form.verb, nullptr);
        EXPECT_EQ(form.verb->keyword, c.keyword);
        // Tells the two Money rows apart, which share a keyword.
        EXPECT_EQ(form.verb->isCondition, c.isCondition);
        EXPECT_EQ(form.negated, c.negated);
        EXPECT_EQ(form.args, c.args);
        EXPECT_EQ(lineOptionsOf(form), c.options);
        // The form keeps the text as typed; only text() changes what would break the line.
        // "Hold;fast#1" stays so in freeText and is written "Hold,fast#1", and the tab in "a\tb"
        // becomes a space only on writing.
        EXPECT_EQ(form.freeText, c.freeText);
        const std::string written = c.written != nullptr ? c.written : c.line;
        EXPECT_EQ(form.text(), written);
        // the written line reads back to the same line
        TriggerLineForm again;
        // Normalising must settle after one pass. "NOT  inside,0 ,Base\tTAG   Alpha" is written
        // "Not Inside 0 Base tag Alpha", and reading that must give exactly the same line again,
        // or a mission would change at each save.
        ASSERT_TRUE(parseTriggerLine(again, written, c.isCondition));
        EXPECT_EQ(again.text(), written);
    }
}

TEST(TriggerLine, LinesTheFormsDoNotKnow) {
    struct Case {
        const char* line;
        bool        isCondition;
        const char* verb;  // the verb still found, or null
    };
    const Case cases[] = {
        {"", true, nullptr},
        {"  , ", false, nullptr},
        {"Not", true, nullptr},
        {"not defeated 1", false, nullptr},  // "Not" only negates conditions
        {"Explode 1 Base", false, nullptr},
        {"Spawn 0 Tank Base", true, nullptr},  // an action on a When line
        {"Spawn 1 Tank", false, "Spawn"},      // three words are required
        {"Inside 0", true, "Inside"},
        {"Convoy 1 Truck Depot FieldHQ", false, "Convoy"},
        {"Train 1 Depot carrying Tank", false, "Train"},  // carrying takes two words
        {"Spawn 1 Tank Base colour red", false, "Spawn"},  // no option of Spawn
        {"Spawn 1 Tank Base count", false, "Spawn"},       // an option without its value
        {"Inside 0 Base 3 4", true, "Inside"},              // a word past the last argument
        {"Win extra words", false, "Win"},
        {"Inside 0 Base tag Alpha then B", true, "Inside"},  // an option of another verb
        {"Patrol Alpha North then", false, "Patrol"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        TriggerLineForm form;
        // The form is filled with leftovers first, so that a refused line which did not reset them
        // would show up below.
        form.negated  = true;
        form.freeText = "left over";
        form.optionValues.push_back({});
        EXPECT_FALSE(parseTriggerLine(form, c.line, c.isCondition));
        // Two kinds of refusal. Without a verb the form must come back empty; with one, the verb
        // is still known though its words do not fit, as in "Spawn 1 Tank".
        if (c.verb == nullptr) {
            // the form is reset all the same
            EXPECT_EQ(form.verb, nullptr);
            EXPECT_TRUE(form.args.empty());
            EXPECT_TRUE(form.optionValues.empty());
            EXPECT_TRUE(form.freeText.empty());
            // The prefix is read before the verb is looked up, so a lone "Not" on a condition line
            // leaves negated set. On an action line "not" is no prefix, and "not defeated 1"
            // leaves it false.
            EXPECT_EQ(form.negated, c.isCondition && std::string_view(c.line) == "Not");
        } else {
            ASSERT_NE(form.verb, nullptr);
            EXPECT_EQ(form.verb->keyword, c.verb);
            // Here args and optionValues are not compared: a refused line promises nothing about
            // them, only that the old free text is gone.
            EXPECT_TRUE(form.freeText.empty());
        }
    }
}

TEST(TriggerLine, WritingEditedForms) {
    // One form serves the whole test; each parseTriggerLine call replaces what the step before
    // left in it.
    TriggerLineForm form;
    EXPECT_EQ(form.text(), "");  // no verb, no line

    // A cleared argument ends the line there: the words after it would take its place.
    ASSERT_TRUE(parseTriggerLine(form, "Inside 0 Base 3", true));
    form.args[1].clear();
    // args[2] still holds "3", yet it is not written: "Inside 0 3" would read 3 as the area. The
    // shortened line is one that parsing refuses, since Inside needs two words.
    EXPECT_EQ(form.text(), "Inside 0");

    ASSERT_TRUE(parseTriggerLine(form, "Spawn 1 Tank Base count 5", false));
    // An option is added as a pointer to the verb's own entry plus its words. options[1] of Spawn
    // is tag. The pointer stays good because the catalogue is built once and its rows are handed
    // out by reference.
    form.optionValues.push_back({&form.verb->options[1], {"Alpha"}});
    EXPECT_EQ(form.text(), "Spawn 1 Tank Base count 5 tag Alpha");

    // Typed free text is made safe for one line; an empty one is left off.
    ASSERT_TRUE(parseTriggerLine(form, "Flare Base", false));
    form.freeText = "North gate; #north\nside #1";
    // The semicolon becomes a comma, the # before north a space, which gives the two spaces, and
    // the line break another space. The # before 1 stays, as it does in "fast#1".
    EXPECT_EQ(form.text(), "Flare Base North gate,  north side #1");
    form.freeText.clear();
    EXPECT_EQ(form.text(), "Flare Base");
    // "Not" is written before a condition only: no action line starts with it.
    form.negated = true;
    EXPECT_EQ(form.text(), "Flare Base");
}

TEST(TriggerLine, DefaultArguments) {
    // No names at all and isCondition left false, so the defaults fall back to fixed words.
    ArgumentContext none;
    // Lists of two names show that the first is the one taken: Base and not Hill, Alpha and not
    // Beta.
    ArgumentContext named{.isCondition = true,
                          .areas       = {"Base", "Hill"},
                          .tags        = {"Alpha", "Beta"},
                          .triggers    = {"Ambush"},
                          .objectives  = {"Main"}};
    struct Case {
        ScriptArgKind kind;
        const char*   fromNone;
        const char*   fromNamed;
    };
    // The player follows isCondition and not the lists: 1 for an action, 0 for a condition. Weapon
    // has no row here because its default comes from the loaded rules;
    // EveryDefaultLineReadsInTheGame checks it.
    const Case cases[] = {
        {ScriptArgKind::Player, "1", "0"},
        {ScriptArgKind::Area, "Area", "Base"},
        {ScriptArgKind::Tag, "Group", "Alpha"},
        {ScriptArgKind::Trigger, "Trigger", "Ambush"},
        {ScriptArgKind::Objective, "Objective", "Main"},
        {ScriptArgKind::Unit, "RifleInfantry", "RifleInfantry"},
        {ScriptArgKind::Structure, "FieldHQ", "FieldHQ"},
        {ScriptArgKind::Number, "1000", "1000"},
        {ScriptArgKind::Seconds, "60", "60"},
        {ScriptArgKind::Count, "1", "1"},
        {ScriptArgKind::PingKind, "attack", "attack"},
        {ScriptArgKind::Difficulty, "", ""},
    };
    for (const Case& c : cases) {
        // The kind shows in a failure as its number, since an enum class cannot be printed
        // directly.
        SCOPED_TRACE(static_cast<int>(c.kind));
        EXPECT_EQ(defaultArgumentFor(none, c.kind), c.fromNone);
        EXPECT_EQ(defaultArgumentFor(named, c.kind), c.fromNamed);
    }

    const ArgumentContext doLine{.areas = {"Base"}};
    EXPECT_EQ(defaultLineFor(doLine, *findScriptVerb("Spawn", false)), "Spawn 1 RifleInfantry Base");
    // Found in lower case, written in the catalogue's spelling. Message is given a sample text,
    // while Timer below gets none and ends after its number.
    EXPECT_EQ(defaultLineFor(doLine, *findScriptVerb("message", false)), "Message Control: ...");
    EXPECT_EQ(defaultLineFor(doLine, *findScriptVerb("Timer", false)), "Timer 60");
    EXPECT_EQ(defaultLineFor(doLine, *findScriptVerb("StartAI", false)), "StartAI 1");
    EXPECT_EQ(defaultLineFor(doLine, *findScriptVerb("Win", false)), "Win");
    EXPECT_EQ(defaultLineFor(none, *findScriptVerb("Ping", false)), "Ping 1 Area attack");
    // Only required words are filled in: the optional third word and the tag option are left off,
    // although the context has tags to offer.
    EXPECT_EQ(defaultLineFor(named, *findScriptVerb("Inside", true)), "Inside 0 Base");
    EXPECT_EQ(defaultLineFor(named, *findScriptVerb("After", true)), "After Ambush 60");
}

// The game's data in the process-wide rules, which the Weapon default reads.
class TriggerLineShipped : public ::testing::Test {
protected:
    // Runs once, before the first test of the suite, so both tests read the same loaded rules.
    static void SetUpTestSuite() {
        std::string error;
        ASSERT_TRUE(Rules::loadAll(rules(), test::shippedDataDir(), error)) << error;
    }
};

TEST_F(TriggerLineShipped, EveryDefaultLineReadsInTheGame) {
    const std::string weapon = defaultArgumentFor({}, ScriptArgKind::Weapon);
    EXPECT_NE(rules().findWeapon(weapon), nullptr) << weapon;

    // The names the defaults use are defined; the free texts the game needs are given.
    const ArgumentContext names{.areas = {"Base"}, .tags = {"Alpha"}, .triggers = {"Ambush"}, .objectives = {"Main"}};
    std::string           whenLines;
    std::string           doLines;
    for (const ScriptVerbDef& verb : scriptVerbCatalogue()) {
        // A copy for each row, because isCondition changes with the verb and decides the default
        // player.
        ArgumentContext context = names;
        context.isCondition     = verb.isCondition;
        std::string line        = defaultLineFor(context, verb);
        TriggerLineForm form;
        EXPECT_TRUE(parseTriggerLine(form, line, verb.isCondition)) << line;
        // Compares addresses, so each default line must lead back to the very row it was made
        // from. For Money that also proves the right side was searched.
        EXPECT_EQ(form.verb, &verb) << line;
        // Added after the parse check above: the forms accept these three lines without a text,
        // but the game's reader needs one.
        if (verb.keyword == "Using") line += " Wedge";
        if (verb.keyword == "Holds") line += " Aldbury";
        if (verb.keyword == "Allow") line += " RifleInfantry FieldHQ";
        (verb.isCondition ? whenLines : doLines) += (verb.isCondition ? "When = " : "Do = ") + line + "\n";
    }
    // Declares what the default lines refer to: two players for the numbers 0 and 1, the area Base
    // and the objective Main. All the lines go into the one trigger Ambush, so a line such as
    // "After Ambush 60" names the trigger it stands in.
    const std::string text = "[Mission Defaults]\n"
                             "Map = Kessel\n"
                             "Player = AtlanticCompact Human\n"
                             "Player = RedDirectorate AI\n"
                             "Area = Base 100 100 50\n"
                             "Objective = Main Primary Hold the base\n"
                             "[Trigger Ambush]\n" +
                             whenLines + doLines;
    MissionDef  mission;
    std::string error;
    ASSERT_TRUE(Rules::readMissionDoc(rules(), test::missionSections(text), mission, error, "Kessel"))
        << error << "\n" << text;
    // Stops here on any other count, since triggers[0] is read next.
    ASSERT_EQ(mission.triggers.size(), 1u);
    EXPECT_EQ(mission.triggers[0].conditions.size(), 19u);
    // 19 and 41 make up the 60 catalogue rows, so the reader has dropped no line.
    EXPECT_EQ(mission.triggers[0].actions.size(), 41u);
}

TEST_F(TriggerLineShipped, ShippedLinesWriteBackAsTheyAre) {
    size_t lines = 0;
    // Looks only at files directly in the missions folder, not in folders below it.
    for (const auto& entry : std::filesystem::directory_iterator(test::shippedDataDir() + "/missions")) {
        if (entry.path().extension() != ".ini") continue;
        std::vector<IniSection> sections;
        std::string             error;
        ASSERT_TRUE(readIniFile(entry.path().string(), sections, error)) << error;
        for (const IniSection& section : sections) {
            for (const IniEntry& e : section.entries) {
                // Keys match in any case. A Start line is read as actions, like Do, because only
                // When sets isCondition.
                const bool isCondition = equalsNoCase(e.key, "When");
                if (!isCondition && !equalsNoCase(e.key, "Do") && !equalsNoCase(e.key, "Start")) continue;
                SCOPED_TRACE(section.where(e.line) + " " + e.key + " = " + e.value);
                TriggerLineForm form;
                EXPECT_TRUE(parseTriggerLine(form, e.value, isCondition));
                // Stricter than the round trip above: a shipped line must already be in its
                // normalised form. "spawn 1 Tank Base" would parse but fail here, being written
                // back with a capital.
                EXPECT_EQ(form.text(), e.value);
                ++lines;
            }
        }
    }
    // Keeps the test from passing on an empty or misread folder, where the loops would check
    // nothing.
    EXPECT_GT(lines, 60u);
}

}  // namespace
}  // namespace bkn
