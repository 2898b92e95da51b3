#pragma once
// Small helpers the editor's panels share.

#include <string>
#include <string_view>

#include "editor/tools/display_name.h"
#include "game/editor_state.h"

namespace bkn {

// needle anywhere in text, folding only A..Z; an empty needle is always found.
bool containsNoCase(std::string_view text, std::string_view needle);

// "(?)" after the previous widget, with help as its tooltip.
void helpMarker(const char* help);

// What the Edit menu may do to a picked thing of a kind.
struct EditMenuCaps {
    bool turn      = false;
    bool raise     = false;  // raise or lower
    bool resize    = false;
    bool duplicate = false;
};
EditMenuCaps editMenuCapsFor(PickKind kind);

}  // namespace bkn
