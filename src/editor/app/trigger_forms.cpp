#include "editor/app/trigger_forms.h"

#include "editor/app/editor_app.h"

namespace bkn {

void drawTriggerLineForms(MapEditorApp& app, int32_t sectionIndex, const char* key, bool isCondition) {
    (void)app, (void)sectionIndex, (void)key, (void)isCondition;
}

bool drawArgumentInput(ArgumentInputContext& context, ScriptArgKind kind, const std::string& label,
                       std::string& value, float width) {
    (void)context, (void)kind, (void)label, (void)value, (void)width;
    return false;
}

bool filterCombo(const char* id, std::string& value, const std::vector<FilterComboItem>& items, float width,
                 const char* noneLabel) {
    (void)id, (void)value, (void)items, (void)width, (void)noneLabel;
    return false;
}

const ScriptVerbDef* drawVerbMenu(bool isCondition) {
    (void)isCondition;
    return nullptr;
}

void flowNextItem(float indent, float width) { (void)indent, (void)width; }

int32_t previousLineWithKey(const MissionSection& section, int32_t index, const char* key) {
    (void)section, (void)index, (void)key;
    return -1;
}

}  // namespace bkn
