#pragma once
// The "Tools" panel's layout and rows, apart from the drawing.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "editor/tools/tools_table.h"

namespace bkn {

// The groups in the order the palette draws them.
extern const std::array<const char*, 4> kPaletteGroups;

// Buttons a line for the content width: 1 to 4, each at least 110 pixels wide.
int32_t paletteColumnCount(float availableWidth, float spacing);
// Width of each button when columns of them and their spacing fill the line.
float   paletteButtonWidth(float availableWidth, float spacing, int32_t columns);
// The rows of a group a search shows, in table order; Road tile has no button.
std::vector<const ToolEntry*> paletteRows(std::string_view group, std::string_view search);
// "<key>  <name>" for the ten tools with a number key, the name alone for the others.
std::string paletteButtonLabel(const ToolEntry& row);
// A button pressed: the tool becomes current and the points of a shape being drawn go.
void        choosePaletteTool(EditorState& state, EditorTool tool);

}  // namespace bkn
