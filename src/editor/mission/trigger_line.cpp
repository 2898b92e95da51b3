// When, Do and Start lines split by the catalogue and put back together.
//
// Index:
//   [SECTION] Parsing
//   [SECTION] Formatting
//   [SECTION] Defaults

#include "editor/mission/trigger_line.h"

#include "base/ini.h"
#include "data/rules.h"
#include "editor/mission/mission_file.h"

namespace bkn {

//-----------------------------------------------------------------------------
// [SECTION] Parsing
//-----------------------------------------------------------------------------

namespace {

const ScriptOption* triggerLineOption(const ScriptVerbDef& verb, std::string_view word) {
    for (const ScriptOption& option : verb.options)
        if (equalsNoCase(option.word, word)) return &option;
    return nullptr;
}

}  // namespace

// Goes through the words once, left to right: a leading Not, the keyword, the arguments by place,
// then either free text or options. "Not Inside 1 Base tag Scouts" gives negated, the arguments
// "1", "Base" and "", and one tag option holding Scouts.
bool parseTriggerLine(TriggerLineForm& form, std::string_view line, bool isCondition) {
    form = TriggerLineForm{};
    const std::vector<WordAt> words = splitWords(line);
    size_t                    next  = 0;
    // "Not" negates a condition only; on an action line it is just an unknown keyword.
    if (isCondition && !words.empty() && equalsNoCase(words[0].word, "Not")) {
        form.negated = true;
        ++next;
    }
    if (next == words.size()) return false;
    form.verb = findScriptVerb(words[next].word, isCondition);
    if (form.verb == nullptr) return false;
    ++next;
    const ScriptVerbDef& verb = *form.verb;
    // Sized to the params before any is read, so args[i] belongs to params[i] and a left-off one
    // reads as empty.
    form.args.assign(verb.params.size(), std::string());

    size_t filled = 0;
    while (filled < verb.params.size() && next < words.size()) {
        // An optional word may be left off in favour of an option.
        if (filled >= verb.requiredCount && triggerLineOption(verb, words[next].word) != nullptr) break;
        form.args[filled++] = words[next++].word;
    }
    if (filled < verb.requiredCount) return false;

    if (verb.textLabel) {
        // The free text takes the rest of the line as written, commas included.
        if (next < words.size()) form.freeText = trimSpaces(line.substr(words[next].offset));
        return true;
    }
    while (next < words.size()) {
        const ScriptOption* option = triggerLineOption(verb, words[next].word);
        if (option == nullptr) return false;
        const size_t wordCount = option->takesCount ? 2 : 1;
        // Counts the words after the option word; next is below the size here, so the subtraction
        // can't wrap. "carrying RifleInfantry" at the end of a line leaves one word where two are
        // needed, and fails.
        if (words.size() - next - 1 < wordCount) return false;
        OptionValue value{.option = option};
        for (size_t k = 1; k <= wordCount; ++k) value.words.push_back(words[next + k].word);
        form.optionValues.push_back(std::move(value));
        // Steps over the option word and its values, three words in all for "carrying
        // RifleInfantry 6".
        next += 1 + wordCount;
    }
    return true;
}

//-----------------------------------------------------------------------------
// [SECTION] Formatting
//-----------------------------------------------------------------------------

std::string TriggerLineForm::text() const {
    if (verb == nullptr) return {};
    std::string out;
    // A negated flag left on a form whose verb is an action is not written, since the parser would
    // take "Not" for the keyword.
    if (negated && verb->isCondition) out = "Not ";
    out += verb->keyword;
    // Nothing after a left-off word: the words that follow it would shift into its place.
    for (const std::string& arg : args) {
        if (arg.empty()) break;
        out += ' ';
        out += arg;
    }
    for (const OptionValue& value : optionValues) {
        if (value.option == nullptr) continue;
        out += ' ';
        out += value.option->word;
        for (const std::string& word : value.words) {
            // As with the arguments, a count must not slide into the place of an empty value.
            if (word.empty()) break;
            out += ' ';
            out += word;
        }
    }
    // Comes last because the parser takes everything from the first free word on as text.
    if (verb->textLabel && !freeText.empty()) {
        out += ' ';
        out += iniSafeValue(freeText);
    }
    return out;
}

//-----------------------------------------------------------------------------
// [SECTION] Defaults
//-----------------------------------------------------------------------------

namespace {

// The fallback keeps a required place from being empty, which would cut the line short in text().
std::string firstOr(const std::vector<std::string>& names, const char* fallback) {
    return names.empty() ? std::string(fallback) : names.front();
}

// Entries that aren't loaded are passed over; the id is empty when no weapon is loaded.
std::string firstWeaponId() {
    const Rules& data = rules();
    for (const WeaponDef& weapon : data.weapons)
        if (data.weapons.loaded(weapon)) return weapon.id;
    return {};
}

}  // namespace

std::string defaultArgumentFor(const ArgumentContext& context, ScriptArgKind kind) {
    switch (kind) {
        // New conditions start with player 0 and new actions with player 1.
        case ScriptArgKind::Player:     return context.isCondition ? "0" : "1";
        case ScriptArgKind::Area:       return firstOr(context.areas, "Area");
        case ScriptArgKind::Tag:        return firstOr(context.tags, "Group");
        case ScriptArgKind::Trigger:    return firstOr(context.triggers, "Trigger");
        case ScriptArgKind::Objective:  return firstOr(context.objectives, "Objective");
        case ScriptArgKind::Unit:       return "RifleInfantry";
        case ScriptArgKind::Structure:  return "FieldHQ";
        case ScriptArgKind::Weapon:     return firstWeaponId();
        case ScriptArgKind::Number:     return "1000";
        case ScriptArgKind::Seconds:    return "60";
        case ScriptArgKind::Count:      return "1";
        case ScriptArgKind::PingKind:   return "attack";
        // Left empty because the only Difficulty param, that of StartAI, is optional.
        case ScriptArgKind::Difficulty: return {};
    }
    return {};
}

std::string defaultLineFor(const ArgumentContext& context, const ScriptVerbDef& verb) {
    TriggerLineForm form;
    form.verb = &verb;
    form.args.assign(verb.params.size(), std::string());
    // Only the required places are filled; optional ones stay empty and drop out of the text.
    // Inside with no areas known becomes "Inside 0 Area", without a count.
    for (size_t i = 0; i < verb.requiredCount && i < verb.params.size(); ++i)
        form.args[i] = defaultArgumentFor(context, verb.params[i].kind);
    // Message has no params, so without this sample a new line would be the bare keyword. Other
    // verbs with a text start without one, such as "Timer 60".
    if (verb.textLabel && equalsNoCase(verb.keyword, "Message")) form.freeText = "Control: ...";
    return form.text();
}

}  // namespace bkn
