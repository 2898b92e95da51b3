#pragma once
// The editor's tools table (id, name, group, help), the number keys that
// choose tools, the road kinds the Road and Railway tools offer, and the small
// rules of choosing a tool and stepping the brush with the keys.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "game/editor_state.h"

namespace bkn {

class Rules;

struct ToolEntry {
    EditorTool  id;
    const char* name;
    const char* group;
    const char* help;
};

// In table order, the order in which the palette lists each group.
extern const std::array<ToolEntry, 46> kToolTable;

// The row of a tool; an id not in the table gives the first row.
const ToolEntry& toolEntry(EditorTool id);

struct NumberKeyTool {
    char       key;
    EditorTool tool;
};
extern const std::array<NumberKeyTool, 10> kNumberKeyTools;

// The tool of a number key ('0'..'9'); false for any other key.
bool toolForNumberKey(char key, EditorTool& tool);

// Ground and paint brushes, ids 0..17.
bool isBrushTool(EditorTool tool);
// Tools whose clicked points survive from frame to frame in drawPoints.
bool isDrawingTool(EditorTool tool);

struct RoadKindChoice {
    int32_t     roadKind;
    int32_t     roadVariant;  // 0: the kind's default lane count
    const char* label;
};
// The Road tool offers the first nine, the Railway tool the last three.
extern const std::array<RoadKindChoice, 12> kRoadKindTable;
bool isRailwayKind(int32_t roadKind);

// The words of drawn things' kinds, as the panels show them.
inline constexpr const char* kLotKindNames[] = {"Car park", "Front garden", "Back garden", "Courtyard"};
inline constexpr const char* kLotEdgeNames[] = {"Hedge", "Fence", "Wall", "None"};
inline constexpr const char* kBoundaryKindNames[] = {"Hedge", "Fence", "Wall", "Sea wall", "Chain link"};
inline constexpr const char* kFarmBoundaryNames[] = {"Hedge", "Fence", "Stone wall", "Open (no boundary)"};
// A lot kind taken modulo 4; a boundary or farm kind past its table reads as the last word.
inline const char* lotKindName(int32_t kind) { return kLotKindNames[static_cast<uint32_t>(kind) % 4]; }
inline const char* boundaryKindName(int32_t kind) { return kBoundaryKindNames[std::clamp(kind, 0, 4)]; }
inline const char* farmBoundaryName(int32_t kind) { return kFarmBoundaryNames[std::clamp(kind, 0, 3)]; }

// Makes a tool current; the Road and Railway tools bring roadKind into their own kinds.
void chooseTool(EditorState& state, EditorTool tool);

// The rules the state keeps at the start of every editor frame that need no
// world: drawn points only under a drawing tool, the multi-selection and its
// drags only under Select and while nothing is the current pick, a Unit group
// drag only under Unit group.
void keepToolStateRules(EditorState& state);

// The "[" / "]" and "," / "." steps of the brush, held to 2..120 m and 0.1..5.
void stepBrushRadius(EditorState& state, bool grow);
void stepBrushStrength(EditorState& state, bool grow);

// The entry that chosenItem names in a list of the given length (0 for an empty list).
size_t chosenListIndex(size_t chosen, size_t length);

// The placing tools' lists from the game data, in the game data's order.
void buildToolLists(const Rules& rules, ToolLists& lists);
// The state's placing lists, built from the rules when nothing has built them yet.
const ToolLists& placingToolLists(EditorState& state, const Rules& rules);

}  // namespace bkn
