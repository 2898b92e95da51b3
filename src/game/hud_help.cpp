// The controls help card at the bottom right, above the bar and any superweapon rows.

#include "game/game.h"

#include <algorithm>
#include <string>

#include <glm/gtc/type_ptr.hpp>

#include "frontend/widget_kit.h"
#include "render/font.h"

namespace bkn {

namespace {

// One row of the card: the key text goes in a fixed left column and the description beside it,
// shortened when the card is narrow. Both members point at string literals, so a row owns nothing
// and needs no cleanup.
struct HelpControl {
    const char* key;
    const char* description;
};

// The runs of spaces are the card's own spacing.
constexpr HelpControl kHelpControls[] = {
    {"RMB", "move, attack, board, repair..."},
    {"CTRL+RMB", "attack-move; on a target: force attack"},
    {"SHIFT", "add to the selection, keep placing / selling"},
    {"DBL-CLICK", "every one of that type on screen"},
    {"CTRL+1-9", "set a group;  1-9 select, twice to jump"},
    {"X  /  U", "sell a structure  /  unload a transport"},
    {"Z  then 1-5", "formations: block, line, column, wedge, spread"},
    {"G  P  H", "guard, patrol (SHIFT: more points), hold"},
    {"ALT+LMB", "ping: attack here (RMB help, +CTRL on my way)"},
    {"Q E  R F", "rotate  /  tilt the camera;  HOME level it"},
    {"+  /  -", "game speed"},
    {"F4  F5  F6", "reveal map, restart, reload data"},
    {"F7  F8  F11", "switch faction, sound, fullscreen"},
    {"ESC", "cancel, then the pause menu"},
};

constexpr float     kHelpRowHeight = 21.0f;  // HUD units
// Rows start 48 units below the card's top, so 10 of these 58 units end up as the margin under the
// last row.
constexpr float     kHelpHeader = 58.0f;
constexpr glm::vec4 kHelpFill{0.02f, 0.025f, 0.02f, 0.92f};

}  // namespace

void Game::drawControlsHelp() {
    const std::vector<SuperweaponRow> rows = superweaponRows();
    // back() may not be called on an empty list, hence the test; without superweapon rows the card
    // stands on the bar itself.
    const float base = rows.empty() ? hudBarTop() : rows.back().top;  // the highest row's top
    const float s = hudScale();
    const float W = static_cast<float>(input.pixelWidth);
    // In a narrow window the card shrinks to the window less 20 pixels. At 1920 pixels and scale 1
    // it is 470 wide and runs from 1442 to 1912.
    const float width = std::min(W - 20.0f, 470.0f * s);
    const float xl = W - width - 8.0f * s, xr = W - 8.0f * s;
    const float yb = base - 12.0f * s;
    // The card grows upward from its fixed bottom edge, so a new table row raises the top by
    // itself. The 14 rows at scale 1 give 58 + 14 x 21 = 352 pixels.
    const float yt = yb - kHelpHeader * s - static_cast<float>(std::size(kHelpControls)) * kHelpRowHeight * s;

    const glm::vec4 border = hudAmber(0.2f);
    renderer.drawBox({xl, yt}, {xr, yb}, glm::value_ptr(kHelpFill), glm::value_ptr(border));
    drawCornerMarks({xl, yt}, {xr, yb}, 10.0f * s, hudAmber(0.8f));

    drawSpacedText(renderer, {xl + 16.0f * s, yt + 14.0f * s}, "CONTROLS", 1.35f * s, 2.8f * s, hudAmber());
    const char* close = "F1 close";
    // Right-aligned by measuring the text at the size it is drawn with; the two 1.2 factors must
    // stay equal.
    renderer.drawText({xr - 16.0f * s - textWidth(close, 1.2f * s), yt + 14.0f * s}, close, 1.2f * s,
                      glm::value_ptr(hud_palette::kGrey));
    const glm::vec4 rule = hudAmber(0.22f);
    renderer.fillRect({xl + 16.0f * s, yt + 38.0f * s}, {xr - 16.0f * s, yt + 39.0f * s}, glm::value_ptr(rule));

    const glm::vec4 keyColour = hudAmber();
    float           y = yt + 48.0f * s;
    for (const HelpControl& control : kHelpControls) {
        renderer.drawText({xl + 16.0f * s, y}, control.key, 1.3f * s, glm::value_ptr(keyColour));
        // What is left for the text once the 128-unit key column and the 16-unit right margin are
        // taken off: 470 - 144 = 326 at scale 1. The string is a local so that c_str() stays valid
        // for the draw call.
        const std::string description = fitTextWithEllipsis(control.description, 1.3f * s, width - 144.0f * s);
        renderer.drawText({xl + 128.0f * s, y}, description.c_str(), 1.3f * s, glm::value_ptr(hud_palette::kTextWhite));
        y += kHelpRowHeight * s;
    }
}

}  // namespace bkn
