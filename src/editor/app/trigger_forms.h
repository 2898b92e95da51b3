#pragma once
// The line forms of When, Do and Start lines: a verb picker and one input per
// word, or the line as raw text; and the searchable combo the tabs share.

#include <cstdint>
#include <string>
#include <vector>

#include "editor/mission/mission_file.h"
#include "editor/mission/script_catalogue.h"

namespace bkn {

class MapEditorApp;

// What the argument inputs offer.
struct ArgumentInputContext {
    int32_t                  playerCount = 2;
    std::vector<std::string> areas;
    std::vector<std::string> objectives;
    std::vector<std::string> triggers;
    std::vector<std::string> tags;
    MapEditorApp*            app = nullptr;  // for hoveredAreaName
};

// One item of a searchable combo: what the row shows and what it stores.
struct FilterComboItem {
    std::string label;
    std::string id;
};

// Draws and edits every line of the section with that key, then the button
// that adds one; notes the edit once when anything changed.
void drawTriggerLineForms(MapEditorApp& app, int32_t sectionIndex, const char* key, bool isCondition);
// One input for one word; true when value changed.
bool drawArgumentInput(ArgumentInputContext& context, ScriptArgKind kind, const std::string& label,
                       std::string& value, float width);
// A combo with a filter over its rows; true when a row was chosen.
bool filterCombo(const char* id, std::string& value, const std::vector<FilterComboItem>& items, float width,
                 const char* noneLabel);
// The catalogue rows of that kind under their group headings; the picked row or null.
const ScriptVerbDef* drawVerbMenu(bool isCondition);
// Keeps the next item of that width on the line when it fits, else starts a
// new line at indent (a cursor x of the window).
void flowNextItem(float indent, float width);
// The nearest line before index with the key; -1 when none.
int32_t previousLineWithKey(const MissionSection& section, int32_t index, const char* key);

}  // namespace bkn
