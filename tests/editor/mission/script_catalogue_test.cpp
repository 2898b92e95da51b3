// The When/Do catalogue: its rows in order, the lookup by keyword, and the
// rows whose shape the line parser relies on.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/mission/script_catalogue.h"

namespace bkn {
namespace {

// The expected shape of one catalogue row, in counts and flags: RowsInMenuOrder holds it against
// the ScriptVerbDef at the same index. params counts the positional words, required how many of
// them must be given, and options the named words that may follow. Inside has 3, 2 and 1: two
// words it needs, a third that may be left off, and one option.
struct CatalogueRow {
    const char* keyword;
    bool        isCondition;
    size_t      params;
    size_t      required;
    size_t      options;
    // Whether the row has a textLabel, that is, whether its line ends in free text.
    bool        hasText;
    const char* group;
};

TEST(ScriptCatalogue, RowsInMenuOrder) {
    // Compared by index, so the order counts as much as the contents. A row added or moved shifts
    // the ones after it, and MoneyIsOneRowOnEachSide also names rows 13 and 45 by number.
    const std::vector<CatalogueRow> expected = {
        {"Time", true, 1, 1, 0, false, "Time"},
        {"After", true, 2, 2, 0, false, "Time"},
        {"Inside", true, 3, 2, 1, false, "Places"},
        {"Empty", true, 2, 2, 0, false, "Places"},
        {"BridgeDown", true, 1, 1, 0, false, "Places"},
        {"Dead", true, 2, 1, 0, false, "Units"},
        {"Built", true, 3, 2, 0, false, "Units"},
        {"Has", true, 3, 2, 0, false, "Units"},
        {"Using", true, 1, 1, 0, true, "Units"},
        {"Defeated", true, 1, 1, 0, false, "Players"},
        {"Holds", true, 1, 1, 0, true, "Places"},
        {"Done", true, 1, 1, 0, false, "Objectives"},
        {"Failed", true, 1, 1, 0, false, "Objectives"},
        {"Money", true, 2, 2, 0, false, "Players"},
        {"TrainIn", true, 1, 1, 0, false, "Trains"},
        {"Departed", true, 1, 1, 0, false, "Trains"},
        {"Aboard", true, 2, 2, 1, false, "Trains"},
        {"Wave", true, 1, 1, 0, false, "Time"},
        {"Earned", true, 2, 2, 0, false, "Players"},
        {"Message", false, 0, 0, 0, true, "Story"},
        {"Timer", false, 1, 1, 0, true, "Story"},
        {"Ping", false, 3, 3, 0, false, "Story"},
        {"Flare", false, 1, 1, 0, true, "Story"},
        {"Unflare", false, 1, 1, 0, false, "Story"},
        {"BlowBridge", false, 1, 1, 0, false, "Places"},
        {"RebuildBridge", false, 1, 1, 0, false, "Places"},
        {"Mark", false, 1, 1, 0, true, "Story"},
        {"Unmark", false, 1, 1, 0, false, "Story"},
        {"Camera", false, 1, 1, 0, false, "Story"},
        {"Spawn", false, 3, 3, 4, false, "Units"},
        {"Build", false, 3, 3, 1, false, "Units"},
        {"Reinforce", false, 3, 3, 3, false, "Units"},
        {"Produce", false, 2, 2, 3, false, "AI"},
        {"Construct", false, 3, 3, 1, false, "AI"},
        {"Attack", false, 2, 2, 0, false, "AI"},
        {"Move", false, 2, 2, 0, false, "Orders"},
        {"AttackMove", false, 2, 2, 0, false, "Orders"},
        {"Patrol", false, 2, 2, 1, false, "Orders"},
        {"Guard", false, 2, 2, 0, false, "Orders"},
        {"Escort", false, 2, 2, 0, false, "Orders"},
        {"Hold", false, 1, 1, 0, false, "Orders"},
        {"Convoy", false, 5, 5, 1, false, "Orders"},
        {"Barrage", false, 3, 3, 3, false, "Orders"},
        {"Train", false, 2, 2, 5, false, "Orders"},
        {"StartAI", false, 2, 1, 0, false, "Players"},
        {"Money", false, 2, 2, 0, false, "Players"},
        {"Drain", false, 1, 1, 0, false, "Players"},
        {"Launch", false, 2, 2, 0, false, "Orders"},
        {"Allow", false, 1, 1, 0, true, "Players"},
        {"Reveal", false, 2, 2, 0, false, "Players"},
        {"Conceal", false, 2, 2, 0, false, "Players"},
        {"Track", false, 1, 1, 0, false, "Players"},
        {"Untrack", false, 1, 1, 0, false, "Players"},
        {"Show", false, 1, 1, 0, false, "Objectives"},
        {"Complete", false, 1, 1, 0, false, "Objectives"},
        {"Fail", false, 1, 1, 0, false, "Objectives"},
        {"Win", false, 0, 0, 0, false, "Objectives"},
        {"Lose", false, 0, 0, 0, false, "Objectives"},
        {"Enable", false, 1, 1, 0, false, "Triggers"},
        {"Disable", false, 1, 1, 0, false, "Triggers"},
    };
    const std::vector<ScriptVerbDef>& rows = scriptVerbCatalogue();
    // Stops the test on a different count, because the loop uses one index for both lists and
    // would read past the end of a shorter expected.
    ASSERT_EQ(rows.size(), expected.size());
    size_t conditions = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE("row " + std::to_string(i) + " " + expected[i].keyword);
        const ScriptVerbDef& row = rows[i];
        EXPECT_EQ(row.keyword, expected[i].keyword);
        EXPECT_EQ(row.isCondition, expected[i].isCondition);
        EXPECT_EQ(row.params.size(), expected[i].params);
        EXPECT_EQ(row.requiredCount, expected[i].required);
        EXPECT_EQ(row.options.size(), expected[i].options);
        // Only the presence of a label is compared here; HelpTextsAndLabels checks the wording of
        // some.
        EXPECT_EQ(row.textLabel.has_value(), expected[i].hasText);
        EXPECT_EQ(row.group, expected[i].group);
        EXPECT_FALSE(row.help.empty());
        conditions += row.isCondition ? 1 : 0;
    }
    // The 19 conditions come first and 41 actions follow, 60 rows in all.
    // EveryDefaultLineReadsInTheGame expects the same two totals from a mission with one line for
    // each row.
    EXPECT_EQ(conditions, 19u);
    // Built once: every call hands out the same rows.
    EXPECT_EQ(&scriptVerbCatalogue(), &rows);
}

TEST(ScriptCatalogue, HelpTextsAndLabels) {
    struct Case {
        const char* keyword;
        // Needed beside the keyword because Money is on both sides, with a different help text on
        // each.
        bool        isCondition;
        const char* help;
    };
    const Case cases[] = {
        {"Using", true,
         "That many of the player's units (default 1) are in a formation (Block, Line, Column, Wedge, Spread) or on "
         "an order (Guard, Patrol, Hold)"},
        {"Earned", true, "The player has brought in this much since the mission began (harvests, towns, stations)"},
        {"Money", true, "The player has this much"},
        {"Message", false, "A radio message (with the speaker first: 'Control: ...')"},
        {"Reinforce", false,
         "Units come in at the map's edge (nearest 'from', else the area) and fight their way to the area"},
        {"Patrol", false,
         "The tag's units patrol through the areas ('then') and back the same way, or round and round when the last "
         "area is the first, fighting what they meet"},
        {"Money", false, "Money added (or taken, negative)"},
        {"Allow", false, "The player may build these from now, in a mission with a limited build bar (Allow =)"},
        {"Disable", false, "Stops a trigger firing"},
    };
    for (const Case& c : cases) {
        const ScriptVerbDef* verb = findScriptVerb(c.keyword, c.isCondition);
        ASSERT_NE(verb, nullptr) << c.keyword;
        EXPECT_EQ(verb->help, c.help);
    }

    // These lookups are dereferenced without a check: the ASSERT in the loop above has already
    // ended the test if Using, Allow or Reinforce is missing. The trailing underscore is there
    // because using is a C++ keyword.
    const ScriptVerbDef& using_ = *findScriptVerb("Using", true);
    EXPECT_EQ(using_.textLabel, "Formation or order [how many]");
    EXPECT_EQ(findScriptVerb("Allow", false)->textLabel, "Unit and structure ids");
    const ScriptVerbDef& reinforce = *findScriptVerb("Reinforce", false);
    EXPECT_EQ(reinforce.params[2].label, "To area");
    // Options are reached by position, so their order within a row is fixed too: from is the last
    // of Reinforce's three.
    EXPECT_EQ(reinforce.options[2].word, "from");
    EXPECT_EQ(reinforce.options[2].kind, ScriptArgKind::Area);
    EXPECT_EQ(reinforce.options[2].label, "From (edge nearest)");
}

TEST(ScriptCatalogue, MoneyIsOneRowOnEachSide) {
    const std::vector<ScriptVerbDef>& rows = scriptVerbCatalogue();
    // Compares addresses, not contents: the lookup must return a pointer into the catalogue
    // itself, which is what lets a parsed form keep a pointer to its verb.
    EXPECT_EQ(findScriptVerb("Money", true), &rows[13]);
    EXPECT_EQ(findScriptVerb("money", true), &rows[13]);
    EXPECT_EQ(findScriptVerb("MONEY", false), &rows[45]);
    EXPECT_EQ(rows[13].params[1].kind, ScriptArgKind::Count);
    // The two rows differ in the kind of their second word. The action's amount can be negative,
    // as in "Money 1 -500", which takes money away.
    EXPECT_EQ(rows[45].params[1].kind, ScriptArgKind::Number);
    EXPECT_EQ(rows[45].params[1].label, "Amount $");
    // No other keyword stands on both sides.
    for (const ScriptVerbDef& row : rows) {
        if (row.keyword == "Money") continue;
        // Asks for each keyword on the side where its row does not stand. A second keyword shared
        // by both sides would have to be skipped above, as Money is.
        EXPECT_EQ(findScriptVerb(row.keyword, !row.isCondition), nullptr) << row.keyword;
    }
}

TEST(ScriptCatalogue, LookupKeepsToItsSide) {
    EXPECT_EQ(findScriptVerb("Spawn", true), nullptr);
    EXPECT_EQ(findScriptVerb("Time", false), nullptr);
    // "Not" is a prefix that parseTriggerLine reads before the verb, so it has no row of its own.
    EXPECT_EQ(findScriptVerb("Not", true), nullptr);
    EXPECT_EQ(findScriptVerb("", false), nullptr);
    // Case is ignored in the search, but the row found has the catalogue's spelling. Writing a
    // line from the row is how "spawn" comes back as "Spawn".
    EXPECT_EQ(findScriptVerb("bridgedown", true)->keyword, "BridgeDown");
}

TEST(ScriptCatalogue, ShapesTheParserReliesOn) {
    const std::vector<ScriptVerbDef>& rows = scriptVerbCatalogue();
    // Message, Win and Lose take no positional word; Message ends in its text.
    for (const char* keyword : {"Message", "Win", "Lose"}) EXPECT_TRUE(findScriptVerb(keyword, false)->params.empty());
    EXPECT_EQ(findScriptVerb("Message", false)->textLabel, "Text");
    EXPECT_FALSE(findScriptVerb("Win", false)->textLabel.has_value());

    // Convoy alone needs five words; Train's carrying alone takes a count.
    std::vector<std::string> fiveRequired;
    // Collected as verb and option word together, such as "Train carrying", and compared as a
    // whole list after the loop, so a failure names the rows that differ.
    std::vector<std::string> counted;
    for (const ScriptVerbDef& row : rows) {
        if (row.requiredCount == 5) fiveRequired.push_back(row.keyword);
        for (const ScriptOption& option : row.options)
            if (option.takesCount) counted.push_back(row.keyword + " " + option.word);
        // A verb with a free text has no options, and every word before its text is required:
        // otherwise the text's first word could not be told from an argument.
        if (row.textLabel) {
            EXPECT_TRUE(row.options.empty()) << row.keyword;
            // In "Allow 1 Tank Depot" the one required word takes 1 and the rest is text. With an
            // optional second word, Tank could be read either way.
            EXPECT_EQ(row.requiredCount, row.params.size()) << row.keyword;
        }
        // Holds for rows without a text as well: the required words are the first ones of params,
        // so Inside may need 2 of its 3 but never more than 3.
        EXPECT_LE(row.requiredCount, row.params.size()) << row.keyword;
    }
    EXPECT_EQ(fiveRequired, std::vector<std::string>{"Convoy"});
    EXPECT_EQ(counted, std::vector<std::string>{"Train carrying"});
    // Its value is two words, as in "carrying Tank 4": kind describes the first, the unit, and
    // takesCount adds the number after it. LinesTheFormsDoNotKnow shows that "carrying Tank" alone
    // is refused.
    const ScriptOption& carrying = findScriptVerb("Train", false)->options[3];
    EXPECT_EQ(carrying.kind, ScriptArgKind::Unit);
    EXPECT_EQ(carrying.label, "Carrying");
}

}  // namespace
}  // namespace bkn
