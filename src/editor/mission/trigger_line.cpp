#include "editor/mission/trigger_line.h"

namespace bkn {

std::string TriggerLineForm::text() const { return {}; }

bool parseTriggerLine(TriggerLineForm& form, std::string_view line, bool isCondition) {
    (void)line, (void)isCondition;
    form = TriggerLineForm{};
    return false;
}

std::string defaultArgumentFor(const ArgumentContext& context, ScriptArgKind kind) {
    (void)context, (void)kind;
    return {};
}

std::string defaultLineFor(const ArgumentContext& context, const ScriptVerbDef& verb) {
    (void)context, (void)verb;
    return {};
}

}  // namespace bkn
