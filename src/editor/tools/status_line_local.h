#pragma once
// The editor's two status-line styles, shared by the document's source files.

#include "game/game.h"

#include <string>

namespace bkn {

// Refusals, warnings and failures: orange-red for 2 s, with the Error sound.
inline void showEditorToast(Game& game, const std::string& text) {
    game.showToast(text);
}

// Successes such as opening and saving: green for 2.5 s, set directly.
inline void showEditorSuccess(Game& game, const std::string& text) {
    game.toastText    = text;
    game.toastColour  = {0.55f, 0.95f, 0.45f};
    game.toastSeconds = 2.5f;
}

}  // namespace bkn
