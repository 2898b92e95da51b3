// Test play: the map in the game executable beside the editor.

#include "editor/app/editor_app.h"
#include "editor/app/test_play.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include <SDL3/SDL.h>

namespace bkn {

namespace {

// Tried in this order; the game keeps the older name on some installs.
#ifdef _WIN32
constexpr std::array<const char*, 2> kGameExecutableNames = {"Quillmoor.exe", "Brackenfell.exe"};
#else
constexpr std::array<const char*, 2> kGameExecutableNames = {"Quillmoor", "Brackenfell"};
#endif

// The game seats at least two and at most eight players.
constexpr int32_t kFewestPlayers = 2;
constexpr int32_t kMostPlayers = 8;
// Radians to the whole degrees the game reads.
constexpr float kRadiansToDegrees = 57.2958f;

// The error_code overload turns a missing folder or a refused lookup into false, where the other
// overload would throw.
bool isFile(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

}  // namespace

std::string testPlayArgumentText(const TestPlayChoices& choices, int32_t worldPlayers, const Camera& camera) {
    // A choice of 0 falls back to the world's count, and the clamp covers both: with no choice and
    // a world of 0 seats the game gets 2, and a choice of 12 becomes 8.
    const int32_t players = std::clamp(choices.players > 0 ? choices.players : worldPlayers, kFewestPlayers,
                                       kMostPlayers);
    std::string text = " --players " + std::to_string(players);
    if (choices.start > 0) text += " --start " + std::to_string(choices.start);
    if (!choices.faction.empty()) text += " --faction " + choices.faction;
    if (!choices.difficulty.empty()) text += " --difficulty " + choices.difficulty;
    if (choices.fromView) {
        // snprintf cuts text that is too long instead of writing past the buffer. Each value is
        // rounded to a whole number, so a yaw of 1.5708 goes out as 90.
        char look[160];
        std::snprintf(look, sizeof(look), " --look %.0f %.0f %.0f %.0f", static_cast<double>(camera.focus.x),
                      static_cast<double>(camera.focus.y), static_cast<double>(camera.distance),
                      static_cast<double>(camera.yaw * kRadiansToDegrees));
        text += look;
    }
    return text;
}

std::vector<std::string> splitOptionWords(std::string_view text) {
    std::vector<std::string> words;
    size_t at = 0;
    while (at < text.size()) {
        const size_t start = text.find_first_not_of(' ', at);
        if (start == std::string_view::npos) break;
        // With no space after the last word find gives npos, the largest size_t, so the smaller of
        // the two is the text's end.
        const size_t end = std::min(text.find(' ', start), text.size());
        words.emplace_back(text.substr(start, end - start));
        at = end;
    }
    return words;
}

std::vector<std::string> testPlayCommandWords(const std::string& executable, const std::string& mapId,
                                              std::string_view optionText) {
    // The map's id goes in as one word and skips the splitter, so an id with a space in it still
    // reaches the game whole.
    std::vector<std::string> words = {executable, "--map", mapId};
    for (std::string& word : splitOptionWords(optionText)) words.push_back(std::move(word));
    return words;
}

std::string findGameExecutableIn(const std::string& folder) {
    for (const char* name : kGameExecutableNames) {
        // The name is added straight on, so the folder has to end with its separator, as
        // SDL_GetBasePath's result does.
        if (isFile(folder + name)) return folder + name;
    }
    // Nothing was found, but a path still comes back, so the caller learns of it when the process
    // fails to start.
    return folder + kGameExecutableNames[0];
}

std::string findGameExecutable() {
    const char* base = SDL_GetBasePath();
    return findGameExecutableIn(base != nullptr ? base : "");
}

std::string MapEditorApp::testPlayArguments() const {
    const TestPlayChoices choices{.players = testPlayPlayers,
                                  .start = testPlayStart,
                                  .faction = testPlayFaction,
                                  .difficulty = testPlayDifficulty,
                                  .fromView = testPlayFromView};
    const int32_t worldPlayers = game.world != nullptr ? game.world->seatsInPlay() : 0;
    return testPlayArgumentText(choices, worldPlayers, game.camera);
}

void MapEditorApp::testPlay(const std::string& extra) {
    // A failed save has said why on the status line already.
    if (!game.saveEditorMap(false)) return;
    const std::string path = findGameExecutable();
    const std::string mapId = game.editor.doc.id;
    const std::string optionText = testPlayArguments() + " " + extra;

    const std::vector<std::string> words = testPlayCommandWords(path, mapId, optionText);
    // These pointers borrow from words, which must stay alive and unchanged until the process is
    // created. SDL finds the end of the list by the null pointer.
    std::vector<const char*> argv;
    argv.reserve(words.size() + 1);
    for (const std::string& word : words) argv.push_back(word.c_str());
    argv.push_back(nullptr);

    SDL_Process* process = SDL_CreateProcess(argv.data(), false);
    if (process == nullptr) {
        // Copied at once, because a later SDL call may replace the error text.
        const std::string reason = SDL_GetError();
        SDL_Log("Map editor: test play failed: %s", reason.c_str());
        game.showToast("Can't start the game: " + reason);
        return;
    }
    // The game runs on by itself; the editor does not watch it.
    SDL_DestroyProcess(process);
    SDL_Log("Map editor: test play %s %s", mapId.c_str(), optionText.c_str());
}

}  // namespace bkn
