#pragma once
// What the main menu works out before it draws: enabled rules, labels and clamps.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "editor/app/panel_helpers.h"
#include "game/editor_state.h"

namespace bkn {

class Game;

// The selection and history the Edit menu looks at.
struct EditMenuContext {
    bool     pickValid    = false;  // the current pick still names something
    PickKind pickKind     = PickKind::None;
    size_t   pickListSize = 0;      // the multi-selection
    size_t   undoCount    = 0;
    size_t   redoCount    = 0;
};

// Which Edit items may be chosen.
struct EditMenuEnabled {
    bool         undo             = false;
    bool         redo             = false;
    bool         deleteSelection  = false;
    bool         duplicate        = false;
    bool         duplicateTooltip = false;  // picked, but its kind does not copy
    bool         changeSelection  = false;  // the submenu
    bool         deselect         = false;
    bool         focus            = false;
    EditMenuCaps caps;                      // the submenu's items, for a valid pick
};
EditMenuEnabled editMenuEnabled(const EditMenuContext& context);

// Map > Remove stacked roads: the roads taken off as one undo step, or, when
// none lay stacked, the history as it was; the status line says which.
void removeStackedRoadsFromMenu(Game& game);
// The status line after it: "No stacked roads", or how many were taken off.
std::string stackedRoadsMessage(size_t removed);

// "Name  (maps/folder)" and "  * unsaved"; a map never saved shows the folder its name makes.
std::string mapLabelText(std::string_view name, std::string_view id, bool unsaved);
// A typed grid spacing held to 0.5..1000 m; a value that is not a number keeps previous.
float clampGridSpacing(float typed, float previous);
// Mirror modes 0..3 fit any map; the quarter turn (4) only a square one.
bool mirrorModeEnabled(int32_t mode, int32_t widthCells, int32_t depthCells);

// "Start 1" .. "Start P" of the Your start combo; none below one player.
std::vector<std::string> testPlayStartItems(int32_t worldPlayers);
std::string              testPlayStartPreview(int32_t start);
// The Players slider: 2 .. max(2, P), showing the choice or P.
struct PlayersSlider {
    int32_t low   = 2;
    int32_t high  = 2;
    int32_t value = 2;
};
PlayersSlider testPlayPlayersSlider(int32_t chosen, int32_t worldPlayers);

}  // namespace bkn
