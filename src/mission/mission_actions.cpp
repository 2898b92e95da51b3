// Do and Start lines: a keyword, then its arguments in a fixed order. The
// first failing check of a line decides its message.
//
// [SECTION] Keywords
// [SECTION] Actions
// [SECTION] Options

#include <cstddef>
#include <iterator>
#include <string>

#include "base/ini.h"
#include "base/numbers.h"
#include "data/rules.h"
#include "mission/mission_lines.h"

namespace bkn {

//-----------------------------------------------------------------------------
// [SECTION] Keywords
//-----------------------------------------------------------------------------

namespace {

// Turns one Do or Start line, already split into words, into a filled MissionAction. The first
// word is looked up in a table whose row number is also the ActionKind; the row gives the least
// number of words and the usage text, and a switch then reads the fixed arguments by position.
// Kinds with optional words hand the index of the first one to an option reader, which overwrites
// defaults set earlier. Failures end in a false return, so fields read before the bad word may
// already be set and the action is only complete when true comes back.
struct ActionForm {
    std::string_view keyword;  // its length known: every line looks it up
    size_t           required;  // words after the keyword
    const char*      usage;     // nullptr: the kind has no usage message
};

// In ActionKind order.
constexpr ActionForm kActionForms[] = {
    {"Spawn", 3, "Spawn player UnitId area [count n] [tag T] [facing deg] [aboard T]"},
    {"Build", 3, "Build player BuildingId area [tag T]"},
    {"Move", 2, "Move|AttackMove tag area"},
    {"AttackMove", 2, "Move|AttackMove tag area"},
    {"Message", 0, nullptr},
    {"Show", 1, "Show|Complete|Fail objective"},
    {"Complete", 1, "Show|Complete|Fail objective"},
    {"Fail", 1, "Show|Complete|Fail objective"},
    {"Win", 0, nullptr},
    {"Lose", 0, nullptr},
    {"Money", 2, "Money player amount"},
    {"Ping", 3, "Ping player area attack|defend|onmyway"},
    {"Enable", 1, "Enable|Disable trigger"},
    {"Disable", 1, "Enable|Disable trigger"},
    {"StartAI", 1, "StartAI player [difficulty]"},
    {"Camera", 1, "Camera area"},
    {"Train", 2, "Train player area [from area] [flats n] [stand s] [carrying UnitId n] [tag T]"},
    {"Barrage", 3, "Barrage player WeaponId area [from area] [rounds n] [over s]"},
    {"Timer", 1, "Timer seconds [text]"},
    {"Track", 1, "Track|Untrack tag"},
    {"Untrack", 1, "Track|Untrack tag"},
    {"Convoy", 5, "Convoy player UnitId area BuildingId amount [tag T]"},
    {"Reveal", 2, "Reveal|Conceal player area"},
    {"Conceal", 2, "Reveal|Conceal player area"},
    {"Flare", 1, "Flare area [label] | Unflare area"},
    {"Unflare", 1, "Flare area [label] | Unflare area"},
    {"Mark", 1, "Mark tag [label] | Unmark tag"},
    {"Unmark", 1, "Mark tag [label] | Unmark tag"},
    {"Reinforce", 3, "Reinforce player UnitId area [count n] [tag T] [from area]"},
    {"Produce", 2, "Produce player UnitId [count n] [tag T] [attack area]"},
    {"Construct", 3, "Construct player BuildingId area [tag T]"},
    {"Attack", 2, "Attack player area"},
    {"Patrol", 2, "Patrol tag area [then area]..."},
    {"Guard", 2, "Guard tag area"},
    {"Escort", 2, "Escort tag T"},
    {"Hold", 1, "Hold tag"},
    {"BlowBridge", 1, "BlowBridge area | RebuildBridge area"},
    {"RebuildBridge", 1, "BlowBridge area | RebuildBridge area"},
    {"Allow", 2, "Allow player Id [Id...]"},
    {"Launch", 2, "Launch player area"},
    {"Drain", 1, "Drain area"},
};
// Only the number of rows is checked, and only as long as Drain stays the last enumerator. Two
// swapped rows would still compile and give lines the wrong kind, so a new kind goes into the same
// place in both lists.
static_assert(std::size(kActionForms) == static_cast<size_t>(ActionKind::Drain) + 1, "one form for every kind");

// A barrage without options: this many rounds over this many seconds.
constexpr int32_t kBarrageRounds  = 20;
constexpr float   kBarrageSeconds = 10.0f;

// The kind is used directly as the row number, with no range check.
const ActionForm& actionForm(ActionKind kind) { return kActionForms[static_cast<size_t>(kind)]; }

// Returns what fail returns, so a caller can leave with it in one statement. The kind must have a
// usage text: Message, Win and Lose hold nullptr there, which cannot be joined to a string.
bool actionUsage(MissionLineReader& line, ActionKind kind) {
    return line.fail(std::string("expected '") + actionForm(kind).usage + "'");
}

// A number word not below least.
bool actionNumberAtLeast(const std::string& word, float least, float& value) {
    // Parsed into a local first, so value keeps what it held when the word is refused.
    float read = 0.0f;
    if (!parseNumberWord(word, read) || read < least) return false;
    value = read;
    return true;
}

//-----------------------------------------------------------------------------
// [SECTION] Options
//-----------------------------------------------------------------------------

// Train: from area, flats n, stand s, carrying UnitId n, tag T, from word `first` on.
bool actionTrainOptions(MissionLineReader& line, MissionAction& action, size_t first) {
    const std::vector<std::string>& w = line.words;
    // The loop header has no step because the options differ in width: carrying takes three words,
    // the others two. In "Train P A flats 4 carrying U 2" the index goes 3, 5, 8 and stops at the
    // end. Options may come in any order, and a repeated one replaces the earlier value.
    for (size_t i = first; i < w.size();) {
        const std::string& key  = w[i];
        // Each branch tests this before it touches w[i + 1] or w[i + 2], so a key standing last
        // without its value falls through to the usage message instead of reading past the end.
        const size_t       left = w.size() - i;  // the key and what follows it
        float              n    = 0.0f;
        if (equalsNoCase(key, "from") && left >= 2) {
            if (!line.area(i + 1, action.fromArea)) return false;
            i += 2;
        } else if (equalsNoCase(key, "flats") && left >= 2 && actionNumberAtLeast(w[i + 1], 0.0f, n)) {
            // The fraction is cut off, so 2.9 gives 2; 0 is accepted.
            action.count = truncateToInt(n);
            i += 2;
        } else if (equalsNoCase(key, "stand") && left >= 2 && actionNumberAtLeast(w[i + 1], 0.0f, n)) {
            action.seconds = n;
            i += 2;
        } else if (equalsNoCase(key, "carrying") && left >= 3) {
            // A failed lookup returns plain false, while a bad number after a good unit gives the
            // usage text.
            if (!line.unit(i + 1, action.unit)) return false;
            if (!actionNumberAtLeast(w[i + 2], 1.0f, n)) return actionUsage(line, ActionKind::Train);
            action.amount = truncateToInt(n);
            i += 3;
        } else if (equalsNoCase(key, "tag") && left >= 2) {
            action.tag = line.tag(w[i + 1]);
            i += 2;
        } else {
            // Reached by an unknown key, by a key with too few words after it, and by flats or
            // stand with a number that is refused.
            return actionUsage(line, ActionKind::Train);
        }
    }
    return true;
}

// Barrage: pairs of from area, rounds n and over s, from word `first` on.
bool actionBarrageOptions(MissionLineReader& line, MissionAction& action, size_t first) {
    const std::vector<std::string>& w = line.words;
    // Every option here is a key and one value, hence the fixed step of 2. "Barrage P W A rounds
    // 30 over 5" is read at 4 and 6 and replaces the default 20 rounds and 10 seconds.
    for (size_t i = first; i < w.size(); i += 2) {
        // Must come before the branches, which read w[i + 1] without a test of their own.
        if (i + 1 >= w.size()) return actionUsage(line, ActionKind::Barrage);
        const std::string& key = w[i];
        float              n   = 0.0f;
        if (equalsNoCase(key, "from")) {
            if (!line.area(i + 1, action.fromArea)) return false;
        } else if (equalsNoCase(key, "rounds") && actionNumberAtLeast(w[i + 1], 1.0f, n)) {
            // The limit of 1 is tested before the fraction is cut off, so the count cannot become
            // 0: 1.9 gives 1.
            action.count = truncateToInt(n);
        } else if (equalsNoCase(key, "over") && actionNumberAtLeast(w[i + 1], 0.0f, n)) {
            action.seconds = n;
        } else {
            return actionUsage(line, ActionKind::Barrage);
        }
    }
    return true;
}

}  // namespace

// Shared by Spawn, Build, Construct, Reinforce, Produce and Convoy. The keys count, tag, facing
// and aboard are taken for each of them; from needs Reinforce and attack needs Produce.
bool MissionLineReader::readOptions(MissionAction& action, size_t first) {
    const bool reinforce = action.kind == ActionKind::Reinforce;
    const bool produce   = action.kind == ActionKind::Produce;
    for (size_t i = first; i < words.size(); i += 2) {
        const std::string& key = words[i];
        if (i + 1 >= words.size()) return fail("'" + key + "' needs a value");
        const std::string& value  = words[i + 1];
        float              number = 0.0f;
        // A count is a whole number above 0 here: "all" makes no sense for what an action creates.
        if (equalsNoCase(key, "count") && parseNumberWord(value, number) && roundToInt(number) > 0) {
            // The test above looks at the rounded number, so 0.6 counts as 1 while 0.4 becomes 0
            // and ends in the error branch.
            action.count = roundToInt(number);
        } else if (equalsNoCase(key, "tag")) {
            action.tag = tag(value);
        } else if (equalsNoCase(key, "facing") && parseNumberWord(value, number)) {
            action.facing = number;
        } else if (equalsNoCase(key, "aboard")) {
            action.aboardTag = tag(value);
        } else if (reinforce && equalsNoCase(key, "from")) {
            if (!area(i + 1, action.fromArea)) return false;
        } else if (produce && equalsNoCase(key, "attack")) {
            // Produce has no area among its fixed arguments, so the attack target can use that
            // field.
            if (!area(i + 1, action.area)) return false;
        } else {
            // A known key whose number was refused lands here as well, so "count 0" is reported
            // with both its words.
            return fail("bad '" + key + " " + value + "' (expected count n, tag T, facing degrees or aboard T" +
                        (reinforce ? ", from area)" : ")"));
        }
    }
    return true;
}

//-----------------------------------------------------------------------------
// [SECTION] Actions
//-----------------------------------------------------------------------------

bool MissionLineReader::readAction(MissionAction& action) {
    if (words.empty()) return fail("expected an action");
    const ActionForm* form = nullptr;
    for (const ActionForm& f : kActionForms) {
        if (equalsNoCase(words[0], f.keyword)) {
            form = &f;
            break;
        }
    }
    if (form == nullptr) return fail("unknown action " + words[0]);
    // The distance from the start of the table is the kind: Move is row 2, so it becomes the
    // enumerator with value 2.
    action.kind = static_cast<ActionKind>(form - kActionForms);
    if (action.kind == ActionKind::Barrage) {
        // Set before any option is read, so that rounds and over can replace them.
        action.count   = kBarrageRounds;
        action.seconds = kBarrageSeconds;
    } else if (action.kind == ActionKind::Train) {
        action.count = 0;  // no flat wagons
    }
    // The 1 is the keyword itself: Spawn needs 4 words. The cases below index words up to that
    // count without testing again. Kinds without a usage text skip this check, so their cases must
    // not rely on words[1].
    if (form->usage != nullptr && !needWords(1 + form->required, form->usage)) return false;

    float number = 0.0f;
    switch (action.kind) {
    case ActionKind::Spawn:
    case ActionKind::Reinforce:
        // The chain stops at the first failure, so the leftmost bad argument gives the message.
        // Options start at 4, after the keyword and three arguments.
        return player(1, action.player) && unit(2, action.unit) && area(3, action.area) && readOptions(action, 4);
    case ActionKind::Build:
    case ActionKind::Construct:
        return player(1, action.player) && building(2, action.building) && area(3, action.area) &&
               readOptions(action, 4);
    case ActionKind::Produce:
        return player(1, action.player) && unit(2, action.unit) && readOptions(action, 3);
    case ActionKind::Move:
    case ActionKind::AttackMove:
    case ActionKind::Guard:
        action.tag = tag(words[1]);
        return area(2, action.area);
    case ActionKind::Message:
        // Taken from the entry's whole value rather than the split words; the number says how many
        // leading words to leave out.
        action.text = restOfLine(entry.value, 1);
        return !action.text.empty() || fail("expected 'Message text'");
    case ActionKind::Show:
    case ActionKind::Complete:
    case ActionKind::Fail:
        return objective(1, action.objective);
    case ActionKind::Win:
    case ActionKind::Lose:
        return true;
    case ActionKind::Money:
        if (!player(1, action.player)) return false;
        if (!parseNumberWord(words[2], number)) return fail("expected an amount");
        // Rounded, where Convoy cuts the fraction off: 2.7 is 3 here and 2 there. No lower limit
        // is applied.
        action.amount = roundToInt(number);
        return true;
    case ActionKind::Ping:
        if (!player(1, action.player) || !area(2, action.area)) return false;
        // The ping type travels as a number in amount: 0, 1 or 2.
        if (equalsNoCase(words[3], "attack")) action.amount = 0;
        else if (equalsNoCase(words[3], "defend")) action.amount = 1;
        else if (equalsNoCase(words[3], "onmyway")) action.amount = 2;
        else return fail("expected attack, defend or onmyway");
        return true;
    case ActionKind::Enable:
    case ActionKind::Disable:
        // Kept as a name; whether such a trigger exists is not checked at this point.
        action.triggerName = words[1];
        return true;
    case ActionKind::StartAI:
        if (!player(1, action.player)) return false;
        // The difficulty is optional; without it text is left untouched.
        if (words.size() > 2) {
            if (rules.findDifficulty(words[2]) == nullptr) return fail("no [Difficulty " + words[2] + "]");
            action.text = words[2];
        }
        return true;
    case ActionKind::Camera:
    case ActionKind::BlowBridge:
    case ActionKind::RebuildBridge:
    case ActionKind::Drain:
        return area(1, action.area);
    case ActionKind::Train:
        return player(1, action.player) && area(2, action.area) && actionTrainOptions(*this, action, 3);
    case ActionKind::Barrage:
        // the target area is checked before the weapon
        if (!player(1, action.player) || !area(3, action.area)) return false;
        action.weapon = rules.findWeapon(words[2]);
        if (action.weapon == nullptr) return fail("no [Weapon " + words[2] + "]");
        return actionBarrageOptions(*this, action, 4);
    case ActionKind::Timer:
        // Seconds are written only when the number is accepted, and 0 is allowed. The text after
        // them may be empty.
        if (!actionNumberAtLeast(words[1], 0.0f, action.seconds)) return actionUsage(*this, ActionKind::Timer);
        action.text = restOfLine(entry.value, 2);
        return true;
    case ActionKind::Track:
    case ActionKind::Untrack:
    case ActionKind::Hold:
        action.tag = tag(words[1]);
        return true;
    case ActionKind::Convoy:
        if (!player(1, action.player) || !unit(2, action.unit) || !area(3, action.area) ||
            !building(4, action.building) || !parseNumberWord(words[5], number))
            return actionUsage(*this, ActionKind::Convoy);  // dropped when a lookup has already reported
        action.amount = truncateToInt(number);
        return readOptions(action, 6);
    case ActionKind::Reveal:
    case ActionKind::Conceal:
    case ActionKind::Attack:
    case ActionKind::Launch:
        return player(1, action.player) && area(2, action.area);
    case ActionKind::Flare:
    case ActionKind::Unflare:
        if (!area(1, action.area)) return false;
        action.text = restOfLine(entry.value, 2);
        return true;
    case ActionKind::Mark:
    case ActionKind::Unmark:
        action.tag  = tag(words[1]);
        action.text = restOfLine(entry.value, 2);
        return true;
    case ActionKind::Patrol:
        action.tag = tag(words[1]);
        if (!area(2, action.area)) return false;
        // The first area stays in action.area and only those after "then" become waypoints.
        // "Patrol T A then B then C" stores B and C. A "then" without an area gives the usage
        // message.
        for (size_t i = 3; i < words.size(); i += 2) {
            if (!equalsNoCase(words[i], "then") || i + 1 >= words.size()) return actionUsage(*this, action.kind);
            int32_t point = -1;
            if (!area(i + 1, point)) return false;
            action.waypoints.push_back(point);
        }
        return true;
    case ActionKind::Escort:
        action.tag       = tag(words[1]);
        action.escortTag = tag(words[2]);
        return true;
    case ActionKind::Allow:
        if (!player(1, action.player)) return false;
        for (size_t i = 2; i < words.size(); ++i) {
            const std::string& id = words[i];
            // the definition's own spelling: the match compares ids byte for byte
            const UnitDef*     unitDef     = rules.findUnit(id);
            // Buildings are searched only when no unit matches, so a unit wins if both share an
            // id.
            const BuildingDef* buildingDef = unitDef == nullptr ? rules.findBuilding(id) : nullptr;
            if (unitDef == nullptr && buildingDef == nullptr)
                return fail("no [Unit " + id + "] or [Building " + id + "]");
            // Puts a blank between ids but none in front, which relies on text being empty when
            // the line starts.
            if (!action.text.empty()) action.text += ' ';
            action.text += unitDef != nullptr ? unitDef->id : buildingDef->id;
        }
        return true;
    }
    // Every kind in the table returns from its own case, so this is reached only by a kind added
    // to the table without one.
    return fail("unknown action " + words[0]);
}

}  // namespace bkn
