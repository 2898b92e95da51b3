// Renaming a name the mission defines (an area, a trigger, a tag or an
// objective) everywhere the document uses it.

#include "editor/mission/mission_file.h"

#include "base/ini.h"
#include "editor/mission/trigger_line.h"

namespace bkn {

namespace {

ScriptArgKind renameArgKind(ReferenceKind kind) {
    switch (kind) {
        case ReferenceKind::Area:      return ScriptArgKind::Area;
        case ReferenceKind::Trigger:   return ScriptArgKind::Trigger;
        case ReferenceKind::Tag:       return ScriptArgKind::Tag;
        case ReferenceKind::Objective: return ScriptArgKind::Objective;
    }
    return ScriptArgKind::Area;
}

// A new name must stay one word of one line: a blank or a comma would split it
// into two arguments, ';' or '#' would cut the line, a bracket the header.
bool renameNameIsOneWord(std::string_view name) {
    if (name.empty()) return false;
    for (const char c : name) {
        switch (c) {
            case ' ': case '\t': case '\n': case '\v': case '\f': case '\r':
            case ',': case ';': case '#': case '[': case ']':
                return false;
            default:
                break;
        }
    }
    return true;
}

// The game looks names up in any case, so any case is a use of the name.
bool renameWordMatches(const std::string& word, std::string_view oldName, std::string_view newName) {
    return equalsNoCase(word, oldName) && word != newName;
}

// The first word of an Area, Camera or Objective value: the name it defines or names.
bool renameFirstWord(MissionLine& line, std::string_view oldName, std::string_view newName) {
    const std::vector<WordAt> words = splitWords(line.value);
    if (words.empty() || !renameWordMatches(words[0].word, oldName, newName)) return false;
    line.value.replace(words[0].offset, words[0].word.size(), newName);
    return true;
}

// A When, Do or Start line the forms know, its arguments and option values of the kind.
bool renameInTriggerLine(MissionLine& line, bool isCondition, ScriptArgKind kind, std::string_view oldName,
                         std::string_view newName) {
    TriggerLineForm form;
    if (!parseTriggerLine(form, line.value, isCondition)) return false;
    bool changed = false;
    for (size_t i = 0; i < form.args.size(); ++i) {
        if (form.verb->params[i].kind != kind || !renameWordMatches(form.args[i], oldName, newName)) continue;
        form.args[i] = std::string(newName);
        changed      = true;
    }
    for (OptionValue& value : form.optionValues) {
        if (value.option->kind != kind || value.words.empty() ||
            !renameWordMatches(value.words[0], oldName, newName))
            continue;
        value.words[0] = std::string(newName);
        changed        = true;
    }
    if (changed) line.value = form.text();
    return changed;
}

}  // namespace

int MissionFile::renameReferences(std::string_view oldName, std::string_view newName, ReferenceKind kind) {
    if (oldName.empty() || !renameNameIsOneWord(newName)) return 0;
    const ScriptArgKind argKind = renameArgKind(kind);
    int                 changes = 0;
    for (MissionSection& section : sections) {
        if (kind == ReferenceKind::Trigger && equalsNoCase(section.type, "Trigger") &&
            renameWordMatches(section.id, oldName, newName)) {
            section.id = std::string(newName);
            ++changes;
        }
        for (MissionLine& line : section.lines) {
            const std::string& key = line.key;
            // Lines whose value starts with the name: the area's or objective's own, and Camera.
            const bool namedFirst =
                (kind == ReferenceKind::Area && (equalsNoCase(key, "Area") || equalsNoCase(key, "Camera"))) ||
                (kind == ReferenceKind::Objective && equalsNoCase(key, "Objective"));
            bool changed = false;
            if (equalsNoCase(key, "When"))
                changed = renameInTriggerLine(line, true, argKind, oldName, newName);
            else if (equalsNoCase(key, "Do") || equalsNoCase(key, "Start"))
                changed = renameInTriggerLine(line, false, argKind, oldName, newName);
            else if (namedFirst)
                changed = renameFirstWord(line, oldName, newName);
            if (changed) ++changes;
        }
    }
    return changes;
}

}  // namespace bkn
