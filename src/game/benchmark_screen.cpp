// The graphics benchmark's start, its overlay while measuring and its results.
//
// Index of this file:
// [SECTION] Percent and label
// [SECTION] Start
// [SECTION] Overlay and results

#include "game/benchmark_screen.h"

#include "frontend/graphics_presets.h"
#include "frontend/pref_paths.h"
#include "frontend/widget_kit.h"
#include "game/game.h"

#include <SDL3/SDL_log.h>
#include <SDL3/SDL_video.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace bkn {

//-----------------------------------------------------------------------------
// [SECTION] Percent and label
//-----------------------------------------------------------------------------

namespace {

// Starts an AI battle for measuring the graphics presets, then draws either a progress strip or
// the page of results. runBenchmark resets the shared BenchmarkState, sets the run's options and
// starts the battle. From then on drawBenchmarkScreen picks the overlay or the results by the
// running and finished flags; finished and the result lines are only read here. The results page
// can apply a preset to the settings, and its Done button clears running, which ends the drawing.
// A preset index passes a range check before it is used on graphicsPresets.
constexpr int32_t kBenchmarkPresetCount = static_cast<int32_t>(graphicsPresets.size());

// The lower bound matters as much as the upper one: callers cast the index to size_t, where -1
// would become a huge subscript.
bool isBenchmarkPresetIndex(int32_t index) { return index >= 0 && index < kBenchmarkPresetCount; }

}  // namespace

int32_t benchmarkPercent(float elapsed, float secondsPerPreset) {
    const float perPreset = std::max(1.0f, std::ceil(secondsPerPreset / 2.0f));
    // With 20 seconds per preset, perPreset is 10 and the total is 8 + 10 * 10 = 108 seconds, so
    // 27 elapsed seconds give 25 percent.
    const float total = kBenchmarkWarmUp + 10.0f * (std::isnan(perPreset) ? 1.0f : perPreset);
    const float percent = 100.0f * elapsed / total;
    if (!(percent > 0.0f)) return 0;  // before the start, or no number at all
    // Capping before the cast keeps a huge or infinite percent out of the integer conversion, and
    // an overrunning run stays at 99.
    return static_cast<int32_t>(std::min(percent, 99.0f));
}

std::string benchmarkLabel(float elapsed, int32_t currentPreset) {
    // The driver names a preset once warmed up; anything else is still warming up, not a row past the four.
    if (!(elapsed >= kBenchmarkWarmUp) || !isBenchmarkPresetIndex(currentPreset)) return "WARMING UP";
    return toUpperUtf8(graphicsPresets[size_t(currentPreset)].name);
}

int32_t recommendedPresetIndex(int32_t recommendedPreset) {
    // Folds every out-of-range value into -1, so callers need only test for a negative index.
    return isBenchmarkPresetIndex(recommendedPreset) ? recommendedPreset : -1;
}

//-----------------------------------------------------------------------------
// [SECTION] Start
//-----------------------------------------------------------------------------

void Game::runBenchmark(bool returnToMenu) {
    // A fresh state drops the lines, table and flags of an earlier run, so running and
    // returnToMenu must be set after it.
    benchmark = BenchmarkState{};
    // A copy of the settings as they stand before the battle starts.
    benchmarkSettings = settings;
    benchmark.running = true;
    benchmark.returnToMenu = returnToMenu;

    options.benchmark = true;
    options.menuBattle = true;  // the data's menu-battle map
    options.drawGameCursor = true;
    int32_t width = input.pixelWidth, height = input.pixelHeight;
    // The window's own pixel size replaces the input's record of it; without a window the recorded
    // size stands.
    if (window.sdlWindow != nullptr) window.pixelSize(width, height);
    // Half the size puts the pointer in the middle, at 960, 540 for 1920x1080.
    options.benchmarkPointer = {static_cast<float>(width) / 2.0f, static_cast<float>(height) / 2.0f};
    if (window.glContext != nullptr) SDL_GL_SetSwapInterval(0);  // vertical sync would cap what is measured

    startAiBattle();
    // Set after startAiBattle, so the value holds whatever starting a battle does to it.
    revealAll = true;
    SDL_Log("Benchmark: %.0f s per preset at %dx%d", static_cast<double>(options.benchmarkSeconds), width, height);
}

//-----------------------------------------------------------------------------
// [SECTION] Overlay and results
//-----------------------------------------------------------------------------

namespace {

constexpr glm::vec4 kBenchmarkRecommendedGreen = {0.55f, 0.95f, 0.45f, 1.0f};

void drawBenchmarkOverlay(Game& game) {
    char text[128];
    std::snprintf(text, sizeof text, "BENCHMARK  .  %s  .  %d%%  .  ESC STOPS",
                  benchmarkLabel(game.benchmark.elapsed, game.benchmark.currentPreset).c_str(),
                  benchmarkPercent(game.benchmark.elapsed, game.options.benchmarkSeconds));
    constexpr float kSize = 1.6f, kSpacing = 3.0f;
    const float     T = spacedTextWidth(text, kSize, kSpacing);
    const float     W = static_cast<float>(game.input.pixelWidth);
    const float     shade[4] = {0.0f, 0.0f, 0.0f, 0.65f};
    // The shade reaches 18 pixels past the centred text on both sides: at W 1920 and T 600 the
    // text starts at 660 and the shade spans 642 to 1278.
    game.renderer.fillRect({(W - T) / 2.0f - 18.0f, 14.0f}, {(W + T) / 2.0f + 18.0f, 48.0f}, shade);
    drawSpacedText(game.renderer, {(W - T) / 2.0f, 24.0f}, text, kSize, kSpacing, menu_palette::kAccent);
}

// One row of the result table at y: the preset's name, then its figures in 16 columns.
void drawBenchmarkTableRow(Game& game, const std::vector<std::string>& cells, bool header,
                           const std::string& recommended, float x0, float y, float S, float column) {
    // The row is matched by name, so its first cell must equal the preset's name exactly. An empty
    // recommended name marks no row.
    const bool       isRecommended = !recommended.empty() && !cells.empty() && cells[0] == recommended;
    const glm::vec4& colour = header          ? menu_palette::kMutedText
                              : isRecommended ? kBenchmarkRecommendedGreen
                                              : menu_palette::kText;
    for (size_t j = 0; j < cells.size(); ++j) {
        const float size = header && j > 0 ? 0.8f * S : S;
        // The name column takes 110 pixels and the figures follow at equal steps. With a column of
        // 83.875, cell 3 starts at x0 + 134 + 167.75.
        const float x = j == 0 ? x0 + 24.0f : x0 + 24.0f + 110.0f + static_cast<float>(j - 1) * column;
        // Text is cut 6 pixels short of the next column, so neighbouring cells never touch.
        const std::string shown = fitTextWithEllipsis(cells[j], size, j == 0 ? 104.0f : column - 6.0f);
        game.renderer.drawText({x, y}, shown.c_str(), size, &colour.r);
    }
}

void drawBenchmarkResults(Game& game) {
    BenchmarkState& bench = game.benchmark;
    const float     W = static_cast<float>(game.input.pixelWidth);
    const float     H = static_cast<float>(game.input.pixelHeight);
    game.drawMenuBackdrop(true);
    const float D = std::min(1500.0f, W - 80.0f);
    const float X0 = (W - D) / 2.0f, X1 = X0 + D;
    const float Y = game.drawScreenTitle(X0, std::max(0.08f * H, 40.0f), "GRAPHICS  //  BENCH", "BENCHMARK", 5.0f, X1);

    const float S = D < 1200.0f ? 1.15f : 1.35f;
    const float R = 7.0f * S + 8.0f;
    const float lineCount = static_cast<float>(bench.resultLines.size());
    // The panel grows with its lines but stops 120 pixels above the window's bottom, which leaves
    // room for the buttons that end at B + 74.
    const float B = std::min(Y + 46.0f + 20.0f + R * lineCount, H - 120.0f);
    const float top = game.drawLabelledRow({X0, Y}, {X1, B}, "RESULTS", benchmarkPath());

    const int32_t     recommended = recommendedPresetIndex(bench.recommendedPreset);
    const std::string recommendedName = recommended >= 0 ? graphicsPresets[size_t(recommended)].name : "";
    // What is left after a 24 pixel margin on both sides and the name column, split in 16: a D of
    // 1500 gives 1342 / 16 = 83.875.
    const float       column = (D - 48.0f - 110.0f) / 16.0f;
    const int64_t     tableFirst = bench.tableFirstLine;
    // The end is exclusive, so an empty table gives an empty range and each line is drawn as plain
    // text.
    const int64_t     tableEnd = tableFirst + static_cast<int64_t>(bench.resultTable.size());
    float             y = top;
    // Lines that would cross the panel's bottom are not drawn; there is no scrolling.
    for (size_t i = 0; i < bench.resultLines.size() && y <= B - R; ++i, y += R) {
        const int64_t line = static_cast<int64_t>(i);
        if (line >= tableFirst && line < tableEnd) {
            const size_t k = static_cast<size_t>(line - tableFirst);
            drawBenchmarkTableRow(game, bench.resultTable[k], k == 0, recommendedName, X0, y, S, column);
            continue;
        }
        const std::string& text = bench.resultLines[i];
        // rfind with position 0 can match only at the start, which makes it a prefix test.
        const glm::vec4&   colour = text.rfind("Recommended", 0) == 0 ? menu_palette::kAccent : menu_palette::kText;
        game.renderer.drawText({X0 + 24.0f, y}, text.c_str(), S, &colour.r);
    }

    // Past the four the driver recommends none; the button then offers the first.
    const int32_t offered = std::max(recommended, 0);
    const bool    differs = offered != currentPresetIndex(game.settings);
    const std::string useLabel = std::string("Use ") + graphicsPresets[size_t(offered)].name;
    if (game.drawButton({X0, B + 24.0f}, {X0 + 260.0f, B + 74.0f}, useLabel, differs, true)) {
        applyPreset(game.settings, offered);
        game.saveSettings();
        game.showToast(std::string("Graphics: ") + graphicsPresets[size_t(offered)].name);
    }
    if (game.drawButton({X0 + 280.0f, B + 24.0f}, {X0 + 480.0f, B + 74.0f}, "Done", true, false)) {
        // Only the flag is cleared; the results stay in the state until the next runBenchmark
        // replaces it.
        bench.running = false;
        game.options.benchmark = false;
        if (bench.returnToMenu) {
            game.saveSettings();
            game.goToMainMenu();
        } else {
            // A run that did not come from the menu ends the program, and the settings are not
            // saved on this path.
            game.frontEnd.quitRequest = true;
        }
    }
}

}  // namespace

void Game::drawBenchmarkScreen() {
    if (!benchmark.running) return;
    if (benchmark.finished) drawBenchmarkResults(*this);
    else drawBenchmarkOverlay(*this);
}

}  // namespace bkn
