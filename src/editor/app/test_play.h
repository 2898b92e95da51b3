#pragma once
// Test play's pieces that need no window: the game executable's place, the
// option text and its words.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "render/camera.h"

namespace bkn {

// The Test play menu's choices; 0 and empty leave a choice to the game.
struct TestPlayChoices {
    int32_t     players    = 0;  // 0: the world's own count
    int32_t     start      = 0;
    std::string faction;
    std::string difficulty;
    bool        fromView   = false;  // the game's camera starts at the editor's
};

// The options, each beginning with a space: --players always (2..8), then
// --start, --faction, --difficulty and --look when chosen.
std::string testPlayArgumentText(const TestPlayChoices& choices, int32_t worldPlayers, const Camera& camera);
// Words between runs of spaces; no quoting, no empty words.
std::vector<std::string> splitOptionWords(std::string_view text);
// The game's command line: the executable, "--map" and the map's id, then the option words.
std::vector<std::string> testPlayCommandWords(const std::string& executable, const std::string& mapId,
                                              std::string_view optionText);
// The first game executable that is a file in folder, else the first name there.
std::string findGameExecutableIn(const std::string& folder);

}  // namespace bkn
