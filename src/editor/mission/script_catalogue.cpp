#include "editor/mission/script_catalogue.h"

namespace bkn {

const std::vector<ScriptVerbDef>& scriptVerbCatalogue() {
    static const std::vector<ScriptVerbDef> rows;
    return rows;
}

const ScriptVerbDef* findScriptVerb(std::string_view keyword, bool isCondition) {
    (void)keyword, (void)isCondition;
    return nullptr;
}

}  // namespace bkn
