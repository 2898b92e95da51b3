/*
 * Fills the editor's start options, rounds a wished game speed down to a power of two and picks
 * what runs first.
 */
#include "game/game_options.h"

namespace bkn {

namespace {

// The fastest game speed; the simulation keeps up with no more.
constexpr int32_t kMaxGameSpeed = 128;

}  // namespace

GameOptions editorGameOptions(int32_t windowWidth, int32_t windowHeight, const std::string& editorMap) {
    GameOptions options;
    // On by default and tested before editorHost in startRunFor: left on, it would give MainMenu,
    // not Nothing.
    options.mainMenuAtStart = false;
    options.editorHost = true;
    options.revealAll = true;
    options.windowWidth = windowWidth;
    options.windowHeight = windowHeight;
    options.editorMap = editorMap;
    return options;
}

int32_t gameSpeedFor(int32_t speed) {
    const int32_t limit = speed < kMaxGameSpeed ? speed : kMaxGameSpeed;
    // Speed 100 ends at 64, 500 at 128, and 0 or less stays 1.
    int32_t gameSpeed = 1;
    while (gameSpeed * 2 <= limit) gameSpeed *= 2;
    return gameSpeed;
}

StartRun startRunFor(const GameOptions& options) {
    // The order is the priority: with both paths set, the replay wins.
    if (!options.replayPath.empty()) return StartRun::Replay;
    if (!options.savePath.empty()) return StartRun::SavedGame;
    if (options.benchmark) return StartRun::Benchmark;
    if (options.watchAiBattle) return StartRun::WatchAiBattle;
    if (options.mainMenuAtStart) return StartRun::MainMenu;
    if (!options.editorHost) return StartRun::Match;
    return StartRun::Nothing;
}

}  // namespace bkn
