// When lines: a keyword, optionally after Not, and its arguments.

#include "mission/mission_lines.h"

#include <algorithm>
#include <array>

#include "base/ini.h"
#include "data/rules.h"

namespace bkn {

namespace {

// One row of the grammar. readCondition checks required before its switch, so the cases index
// their required words without a bounds test of their own. Optional arguments stay out of that
// number and are tested where they are read.
struct ConditionForm {
    std::string_view keyword;  // its length known: every line looks it up
    ConditionKind    kind;
    size_t           required;  // words after the keyword
    const char*      usage;
};

// Done and Failed share one usage text, as do TrainIn and Departed, because their arguments are
// the same. A new row needs the array size raised with it, and a case in readCondition's switch.
constexpr std::array<ConditionForm, 19> kConditionForms = {{
    {"Time", ConditionKind::Time, 1, "Time seconds"},
    {"After", ConditionKind::After, 2, "After trigger seconds"},
    {"Inside", ConditionKind::Inside, 2, "Inside player area [count] [tag T]"},
    {"Empty", ConditionKind::Empty, 2, "Empty player area"},
    {"Dead", ConditionKind::Dead, 1, "Dead tag [count]"},
    {"Built", ConditionKind::Built, 2, "Built player BuildingId [count]"},
    {"Has", ConditionKind::Has, 2, "Has player UnitId [count]"},
    {"Defeated", ConditionKind::Defeated, 1, "Defeated player"},
    {"Holds", ConditionKind::Holds, 2, "Holds player town name"},
    {"Done", ConditionKind::Done, 1, "Done|Failed objective"},
    {"Failed", ConditionKind::Failed, 1, "Done|Failed objective"},
    {"Money", ConditionKind::Money, 2, "Money player amount"},
    {"TrainIn", ConditionKind::TrainIn, 1, "TrainIn|Departed player"},
    {"Departed", ConditionKind::Departed, 1, "TrainIn|Departed player"},
    {"Aboard", ConditionKind::Aboard, 2, "Aboard player count [tag T]"},
    {"Earned", ConditionKind::Earned, 2, "Earned player amount"},
    {"BridgeDown", ConditionKind::BridgeDown, 1, "BridgeDown area"},
    {"Wave", ConditionKind::Wave, 1, "Wave n"},
    {"Using", ConditionKind::Using, 2, "Using player Block|Line|Column|Wedge|Spread|Guard|Patrol|Hold [count]"},
}};

// The formations and orders of Using, spelled as they are stored.
constexpr std::array<const char*, 8> kConditionUsingWords = {
    "Block", "Line", "Column", "Wedge", "Spread", "Guard", "Patrol", "Hold",
};

// Compares in any letter case and gives the first match. The pointer leads into the constant
// table, so it stays valid after the call.
const ConditionForm* findConditionForm(const std::string& keyword) {
    for (const ConditionForm& form : kConditionForms)
        if (equalsNoCase(keyword, form.keyword)) return &form;
    return nullptr;
}

}  // namespace

// Works in three steps: find the keyword's form, check the word count against it, then read the
// arguments by kind. Arguments go straight into condition, so after a failure it may be half
// filled; readTriggerSection drops it then.
bool MissionLineReader::readCondition(MissionCondition& condition) {
    // A lone "Not" moves the keyword's place to 1, past the single word, and is reported as a
    // missing condition. In "Not Not Time 5" the second Not is looked up as a keyword and refused.
    condition.negate = !words.empty() && equalsNoCase(words[0], "Not");
    const size_t at = condition.negate ? 1 : 0;  // the keyword's word
    if (at >= words.size()) return fail("expected a condition");
    const ConditionForm* form = findConditionForm(words[at]);
    if (form == nullptr) return fail("unknown condition " + words[at]);
    condition.kind = form->kind;
    // The count includes Not and the keyword. "Not Dead scouts" has its keyword at 1 and one
    // required word, so it needs 1 + 1 + 1 = 3 words.
    if (!needWords(at + 1 + form->required, form->usage)) return false;

    const size_t first = at + 1;  // the first argument's word
    const auto   seconds = [&](size_t word) {
        return parseNumberWord(words[word], condition.seconds) || fail("expected seconds");
    };
    // The words from `word` on, when there are any, must be "tag T".
    const auto tagOption = [&](size_t word) {
        if (word == words.size()) return true;
        // Exactly two words may remain, so anything after the tag's name is refused as well.
        if (words.size() - word != 2 || !equalsNoCase(words[word], "tag"))
            return fail("expected '" + std::string(form->usage) + "'");
        condition.tag = tag(words[word + 1]);
        return true;
    };
    // Without the word, condition.count keeps the value it had before the call.
    const auto optionalCount = [&](size_t word) { return word >= words.size() || count(word, condition.count); };

    switch (condition.kind) {
        case ConditionKind::Time:
            return seconds(first);
        case ConditionKind::After:
            // Stored as a name for now, since the trigger may be defined further down.
            // MissionDef::resolveTriggerRefs turns it into an index once all triggers are read.
            condition.triggerName = words[first];
            return seconds(first + 1);
        case ConditionKind::Inside: {
            if (!player(first, condition.player) || !area(first + 1, condition.area)) return false;
            size_t next = first + 2;
            // The third argument is either a count or the word tag. In "Inside 0 base 3 tag
            // scouts" next starts at 3, the count 3 is read, and tagOption sees the two words from
            // 4 on.
            if (next < words.size() && !equalsNoCase(words[next], "tag")) {
                if (!count(next, condition.count)) return false;
                ++next;
            }
            return tagOption(next);
        }
        case ConditionKind::Empty:
            return player(first, condition.player) && area(first + 1, condition.area);
        case ConditionKind::Dead:
            // The same value that count gives for "all", so "Dead scouts" and "Dead scouts all"
            // read alike. It must be set before optionalCount, which may replace it.
            condition.count = -1;
            // A tag that no earlier line has used is added to the mission here, so a condition may
            // name it first.
            condition.tag   = tag(words[first]);
            return optionalCount(first + 1);
        case ConditionKind::Built:
            return player(first, condition.player) && building(first + 1, condition.building) &&
                   optionalCount(first + 2);
        case ConditionKind::Has:
            return player(first, condition.player) && unit(first + 1, condition.unit) && optionalCount(first + 2);
        case ConditionKind::Defeated:
        case ConditionKind::TrainIn:
        case ConditionKind::Departed:
            return player(first, condition.player);
        case ConditionKind::Holds:
            // the town's name may hold spaces
            if (!player(first, condition.player)) return false;
            // Taken from the raw value, because the split words have lost the spacing. In "Not
            // Holds 0 New Port" first is 2, so three words are skipped and "New Port" is left.
            condition.word = restOfLine(entry.value, first + 1);
            return true;
        case ConditionKind::Done:
        case ConditionKind::Failed:
            return objective(first, condition.objective);
        case ConditionKind::Money:
        case ConditionKind::Earned:
            return player(first, condition.player) && count(first + 1, condition.count);
        case ConditionKind::Aboard:
            return player(first, condition.player) && count(first + 1, condition.count) && tagOption(first + 2);
        case ConditionKind::BridgeDown:
            return area(first, condition.area);
        case ConditionKind::Wave:
            return count(first, condition.count);
        case ConditionKind::Using: {
            if (!player(first, condition.player)) return false;
            // The table's spelling is what gets stored, so "wedge" and "WEDGE" both become
            // "Wedge".
            const auto known = std::find_if(kConditionUsingWords.begin(), kConditionUsingWords.end(),
                                            [&](const char* w) { return equalsNoCase(words[first + 1], w); });
            // The message spells out the same words as kConditionUsingWords and must change with
            // it.
            if (known == kConditionUsingWords.end())
                return fail("expected Block, Line, Column, Wedge, Spread, Guard, Patrol or Hold");
            condition.word = *known;
            return optionalCount(first + 2);
        }
    }
    // Each kind in the table has a case above that returns, so a line that was read does not come
    // this far.
    return true;
}

}  // namespace bkn
