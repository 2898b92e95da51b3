#pragma once
// When, Do and Start lines split by the catalogue into one word per argument,
// and put back together as line text.

#include <string>
#include <string_view>
#include <vector>

#include "editor/mission/script_catalogue.h"

namespace bkn {

struct OptionValue {
    const ScriptOption*      option = nullptr;
    std::vector<std::string> words{};  // the value, and the count of an option that takes one
};

struct TriggerLineForm {
    bool                     negated = false;  // a condition line starting with "Not"
    const ScriptVerbDef*     verb    = nullptr;
    std::vector<std::string> args;  // one per parameter; empty: left off
    std::vector<OptionValue> optionValues;
    std::string              freeText;  // the free text of a verb with a text label

    // The line text; empty when there is no verb.
    std::string text() const;
};

// What new arguments are drawn from, in the forms' order.
struct ArgumentContext {
    bool                     isCondition = false;
    std::vector<std::string> areas{};
    std::vector<std::string> tags{};
    std::vector<std::string> triggers{};
    std::vector<std::string> objectives{};
};

// Fills form from the line; false when the forms do not know the line (the
// form is still reset, and its verb may be set).
bool        parseTriggerLine(TriggerLineForm& form, std::string_view line, bool isCondition);
std::string defaultArgumentFor(const ArgumentContext& context, ScriptArgKind kind);
std::string defaultLineFor(const ArgumentContext& context, const ScriptVerbDef& verb);

}  // namespace bkn
