#pragma once
// Small helpers the editor's panels share.

#include <initializer_list>
#include <string>
#include <string_view>

#include "editor/tools/display_name.h"
#include "game/editor_state.h"

namespace bkn {

// needle anywhere in text, folding only A..Z; an empty needle is always found.
bool containsNoCase(std::string_view text, std::string_view needle);

// A text field with a hint (none for nullptr) over a std::string, which grows as the user types;
// flags are the UI's text input flags, the result the widget's.
bool  inputString(const char* label, const char* hint, std::string& text, int flags = 0);
// The same over several lines, width and height in pixels (0: the defaults).
bool  inputStringMultiline(const char* label, std::string& text, float width, float height, int flags = 0);
// The next item, nextWidth pixels wide, follows on this line when it fits
// before the column's right edge, else it starts the next line.
void  sameLineIfFits(float nextWidth);
// The width of a button with that label.
float textButtonWidth(const char* label);
// The next field sized to show textWidth pixels of text whole (a combo's with its arrow
// beside): beside its label when both fit the column, else under the label on a line
// of its own. The label to draw the field with: label, or "##" and label under its line.
std::string fitFieldToText(const char* label, float textWidth, bool arrow);
// The next field narrowed, when it must be, so that it and its label end at the column's edge.
void  fitNextLabel(const char* label);
// The widest of the texts in pixels.
float widestText(std::initializer_list<const char*> texts);
// A row of a list that ends at the column's edge: a label too long for it ends in an
// ellipsis and shows whole in a tooltip; the row's id is the label's, as Selectable's.
bool  selectableFitting(const char* label, bool selected, int flags = 0);
// A hint in the disabled colour, wrapped at the column's edge.
void  hintWrapped(const char* text);
// A width in pixels given for the UI library's default 13 px font, at the font in use.
float uiPixels(float atDefaultFont);
// The tooltip of the item just drawn, wrapped, also while the item is disabled.
void  itemTooltip(const char* text);

// "(?)" after the previous widget, with help as its tooltip; on the next line
// when it would reach past the column's right edge or the widget takes several lines.
void helpMarker(const char* help);

// A combo of "None" and the game data's street light kinds over a [StreetLight]
// id; true when an entry was chosen (the id is then already changed).
bool streetLightCombo(const char* label, std::string& id);

// What the Edit menu may do to a picked thing of a kind.
struct EditMenuCaps {
    bool turn      = false;
    bool raise     = false;  // raise or lower
    bool resize    = false;
    bool duplicate = false;
};
EditMenuCaps editMenuCapsFor(PickKind kind);

}  // namespace bkn
