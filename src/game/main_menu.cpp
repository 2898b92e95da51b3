// The main menu with its match-data notice and SITREP ticker, and the ways
// from the menus into a match.
//
// Index of this file:
// [SECTION] Main menu and notice
// [SECTION] SITREP ticker
// [SECTION] Leaving the menus

#include "game/game.h"

#include "data/rules.h"
#include "frontend/widget_kit.h"
#include "render/font.h"

#include <algorithm>
#include <cmath>

namespace bkn {

//-----------------------------------------------------------------------------
// [SECTION] Main menu and notice
//-----------------------------------------------------------------------------

void Game::drawMainMenu() {}
void Game::drawShareNotice() {}

//-----------------------------------------------------------------------------
// [SECTION] SITREP ticker
//-----------------------------------------------------------------------------

void Game::drawSitrep(float x, float y) {
    const std::vector<std::string>& lines = currentRules().menu.Sitrep;
    if (lines.empty()) return;
    // A line every 7 s, faded in and out over 0.6 s at each end.
    constexpr double kShown = 7.0;
    const double     clock = std::max(elapsed, 0.0);
    const float      t = static_cast<float>(std::fmod(clock, kShown));
    const size_t     index = static_cast<size_t>(std::floor(clock / kShown)) % lines.size();
    const float      alpha = std::clamp(std::min(t, static_cast<float>(kShown) - t) / 0.6f, 0.0f, 1.0f);

    constexpr float kLabelSize = 1.5f, kLabelSpacing = 2.5f;
    drawSpacedText(renderer, {x, y}, "SITREP", kLabelSize, kLabelSpacing, accentAt(alpha));
    const float lineColour[4] = {0.80f, 0.79f, 0.72f, alpha};
    renderer.drawText({x + spacedTextWidth("SITREP", kLabelSize, kLabelSpacing) + 16.0f, y - 2.0f},
                      lines[index].c_str(), 1.7f, lineColour);
}

//-----------------------------------------------------------------------------
// [SECTION] Leaving the menus
//-----------------------------------------------------------------------------

void Game::goToMainMenu() {
    saveGame(true);  // the running match, when it can be saved
    frontEnd.savesListed = false;
    options.stressCount = 0;
    options.mission.clear();
    replayPlayback = false;
    options.editorHost = false;
    options.showcase = false;
    options.menuBattle = false;
    menuBackdrop = true;
    spectating = false;
    gameSpeed = 1;
    screen = 1;
    startMatch();
}

void Game::startAiBattle() {
    replayPlayback = false;
    options.mission.clear();
    options.showcase = false;
    options.stressCount = 0;
    screen = 0;
    menuBackdrop = false;
    spectating = true;  // every seat of the settings' list gets a computer player
    saveSettings();
    startMatch();
}

void Game::startMission(const MissionDef& mission) {
    replayPlayback = false;
    menuBackdrop = false;
    spectating = false;
    options.showcase = false;
    options.stressCount = 0;
    options.menuBattle = false;
    options.mission = mission.id;
    screen = 0;
    startMatch();
}

}  // namespace bkn
