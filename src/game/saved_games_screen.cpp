// The saved games list: load, delete, back.

#include "game/game.h"

#include "frontend/widget_kit.h"

#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

namespace bkn {

// File-local helpers under a name of their own: sources are compiled in batches.
namespace saved_games_screen_local {
namespace {

// "Autosave  .  12:05 played  .  saved <when>" and the other version's warning.
std::string saveDetails(const SavedGameEntry& save) {
    // Minutes are not folded into hours: 725 seconds gives "12:05" and 7500 gives "125:00". A line
    // too long for the buffer is cut by snprintf.
    char line[512];
    std::snprintf(line, sizeof line, "%s%02" PRId64 ":%02" PRId64 " played  .  saved %s%s",
                  save.autosave ? "Autosave  .  " : "", save.seconds / 60, save.seconds % 60, save.when.c_str(),
                  save.otherVersion ? "  .  from another version: may play out differently" : "");
    return line;
}

}  // namespace
}  // namespace saved_games_screen_local

// Draws the list and acts on its input in the same pass. Rows come before the buttons, so a row
// clicked now is already the one Load and Delete use.
void Game::drawSavedGamesScreen() {
    using namespace saved_games_screen_local;
    namespace palette = menu_palette;
    const float W = static_cast<float>(input.pixelWidth), H = static_cast<float>(input.pixelHeight);
    const float m = menuMargin();
    const float B = H - 92.0f;

    drawMenuBackdrop(true);
    drawScreenHeader("Saved games", 0.0f);
    const float T = drawScreenTitle(m, 78.0f, "OPERATIONS  //  05", "LOAD GAME", 5.6f, 0.0f);
    const float c = drawLabelledRow({m, T}, {W - m, B - 22.0f}, "SAVED GAMES", "");

    if (savedGames.empty())
        renderer.drawText({m + 18.0f, c + 10.0f}, "No saved games yet: Save game is on the pause menu (Esc).", 1.8f,
                          &palette::kMutedText.r);

    // No scrolling: the newest that fit above the buttons are shown.
    float y = c;
    // A row starts no lower than B - 90 and its box ends 44 below its start, leaving at least 46
    // pixels above the buttons. With H = 1080, B is 988 and the last start allowed is 898.
    for (size_t i = 0; i < savedGames.size() && y <= B - 90.0f; ++i, y += 58.0f) {
        const SavedGameEntry& save = savedGames[i];
        const glm::vec2       rowMin(m + 8.0f, y - 6.0f), rowMax(W - m - 8.0f, y + 44.0f);
        const bool            hovered = mouseIn(rowMin, rowMax);
        const bool            chosen = static_cast<int64_t>(i) == selectedSave;
        drawRowHighlight(rowMin, rowMax, hovered, chosen);
        drawSpacedText(renderer, {m + 22.0f, y}, toUpperUtf8(save.title), 2.2f, 2.5f,
                       chosen || hovered ? palette::kAccent : palette::kText);
        renderer.drawText({m + 22.0f, y + 26.0f}, saveDetails(save).c_str(), 1.5f, &palette::kMutedText.r);
        // The click is asked for only under the pointer, so rows elsewhere don't take it.
        if (hovered && takeClick(1)) selectedSave = static_cast<int32_t>(i);
    }

    // Guards both indexings below. An empty list has selectedSave at -1, which must be ruled out
    // before the cast to size_t.
    const bool chosenListed = selectedSave >= 0 && static_cast<size_t>(selectedSave) < savedGames.size();
    if (drawButton({W - m - 300.0f, B}, {W - m, B + 50.0f}, "Load", chosenListed, true)) {
        frontEnd.savesListed = false;
        // A copy, so the path stays valid whatever loading does to savedGames.
        const std::string path = savedGames[static_cast<size_t>(selectedSave)].path;
        loadSave(path);
        // loadSave may have changed the screen, so the buttons below must not run on this pass.
        return;
    }
    if (drawButton({W - m - 520.0f, B}, {W - m - 320.0f, B + 50.0f}, "Delete", chosenListed, false)) {
        // A file that cannot be removed simply stays listed.
        std::error_code ignored;
        std::filesystem::remove(savedGames[static_cast<size_t>(selectedSave)].path, ignored);
        // Rereading the folder also moves the selection to the newest save left, or to -1 when
        // none is.
        listSavedGames();
    }
    if (drawButton({m, B}, {m + 200.0f, B + 50.0f}, "Back", true, false)) {
        frontEnd.savesListed = false;
        screen = frontEnd.savesReturnScreen;
    }
}

}  // namespace bkn
