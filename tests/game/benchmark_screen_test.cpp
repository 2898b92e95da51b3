// The graphics benchmark: its start, the overlay while measuring and the
// results screen with its two buttons, the record set as the driver would.

#include "game/benchmark_screen.h"

#include "frontend/graphics_presets.h"
#include "frontend/pref_paths.h"
#include "frontend/widget_kit.h"
#include "game/game.h"
#include "log_lines.h"
#include "match_start.h"
#include "menu_frame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace bkn::benchmark_screen_test {
namespace {

// Fills the game's benchmark record by hand, draws frames or clicks texts in them, and checks what
// was drawn and what changed in the game. The overlay tests set a few fields of the record; the
// results tests take a whole one from finishedRun, which has to run before the frame under test.
// Expected places are worked out again here from the window size, so a change of the layout needs
// the same change in these numbers. The last two tests start real matches on the small maps and
// check that options, record and world change together.
const glm::vec4 kGreen(0.55f, 0.95f, 0.45f, 1.0f);
// The tests tell a disabled "Use" button from an enabled one by this fill alone, since its label
// is drawn either way.
const glm::vec4 kDisabledFill(0.3f, 0.26f, 0.16f, 0.7f);

// A finished run's record: `lines` lines, the table from line 2 with a header and the four presets.
void finishedRun(Game& game, size_t lines, int32_t recommended, bool returnToMenu = false) {
    BenchmarkState& b = game.benchmark;
    // Running stays set beside finished: the results screen belongs to a run that has not been
    // left yet. With finished alone nothing is drawn, which NothingWhileIdle checks.
    b.running = b.finished = true;
    b.returnToMenu = returnToMenu;
    b.elapsed = 60.0f;
    b.currentPreset = 3;
    b.resultLines.clear();
    b.resultLines.push_back("Recommended: the fastest preset that keeps 60 frames a second");
    for (size_t i = 1; i < lines; ++i) b.resultLines.push_back("line " + std::to_string(i));
    b.tableFirstLine = 2;
    b.resultTable = {{"Preset", "avg ms", "1% low"},
                     {"Lowest", "4.0", "6.0"},
                     {"Low", "5.0", "7.0"},
                     {"medium", "8.0", "9.0"},
                     {"Medium", "8.1", "9.1"},
                     {"High", "14.0", "20.0"}};
    b.recommendedPreset = recommended;
}

bool sameColour(const float (&c)[4], const glm::vec4& colour) {
    // Exact comparison works because the colours are plain constants that reach the draw call
    // without arithmetic. A fade or blend on the way would make these checks fail.
    return c[0] == colour.r && c[1] == colour.g && c[2] == colour.b && c[3] == colour.a;
}

// The texts drawn in the colour, in order.
std::vector<std::string> textsIn(const test::DrawnFrame& frame, const glm::vec4& colour) {
    std::vector<std::string> texts;
    for (const OverlayText& call : frame.calls)
        if (sameColour(call.colour, colour)) texts.push_back(call.text);
    return texts;
}

//-----------------------------------------------------------------------------
// Overlay
//-----------------------------------------------------------------------------

TEST(BenchmarkOverlay, PercentOverTheWholeRun) {
    struct Case {
        float   secondsPerPreset, elapsed;
        int32_t percent;
    };
    // The whole run is 8 s of warm-up plus ten steps of half the seconds per preset, rounded up to
    // a whole second. For 12 s that is 8 + 10 x 6 = 68, so 34 s reads 50. The result stops at 99
    // even long after the end, a negative or NaN time reads 0, and a NaN length counts as the
    // shortest step, 18 s in all.
    const Case cases[] = {
        {4.0f, 0.99f * 28.0f, 99},  // 8 + 10 x 2
        {4.0f, 0.98f * 28.0f, 98}, {4.0f, 28.0f, 99}, {4.0f, 500.0f, 99},
        {0.5f, 9.0f, 50},           // halved and rounded up: 1, so 18
        {0.5f, 0.99f * 18.0f, 99}, {12.0f, 34.0f, 50},  // 68 s in all
        {12.0f, 0.0f, 0},          {3.0f, 14.0f, 50},   // 1.5 rounds up to 2: 28
        {12.0f, -3.0f, 0},         {12.0f, NAN, 0},      {NAN, 9.0f, 50},
    };
    for (const Case& c : cases)
        EXPECT_EQ(benchmarkPercent(c.elapsed, c.secondsPerPreset), c.percent) << c.secondsPerPreset << " " << c.elapsed;
}

// The label names a preset once warmed up, and only one of the four.
TEST(BenchmarkOverlay, LabelAndItsBox) {
    struct Case {
        float       elapsed;
        int32_t     preset;
        std::string label;
    };
    // Both conditions have to hold: 8 s have passed and the preset is 0 to 3. At 7.9 s a valid
    // preset is still hidden, and at 30 s the values -1, 4 and 7 still read as warming up.
    const Case cases[] = {{7.9f, 2, "WARMING UP"}, {8.0f, 2, "MEDIUM"}, {8.0f, -1, "WARMING UP"},
                          {30.0f, -1, "WARMING UP"}, {30.0f, 7, "WARMING UP"}, {30.0f, 0, "LOWEST"},
                          {30.0f, 3, "HIGH"}, {30.0f, 4, "WARMING UP"}};
    for (const Case& c : cases) {
        EXPECT_EQ(benchmarkLabel(c.elapsed, c.preset), c.label) << c.elapsed << " " << c.preset;
        test::MenuGame menu(1280, 720, 0);
        Game&          game = *menu.game;
        game.benchmark.running = true;
        game.benchmark.elapsed = c.elapsed;
        game.benchmark.currentPreset = c.preset;
        game.options.benchmarkSeconds = 12.0f;
        const test::DrawnFrame frame = menu.frame();
        const std::string text = "BENCHMARK  .  " + c.label + "  .  " +
                                 std::to_string(benchmarkPercent(c.elapsed, 12.0f)) + "%  .  ESC STOPS";
        const std::optional<OverlayText> run = frame.run(text);
        ASSERT_TRUE(run.has_value()) << text;
        // Scale 1.6 and letter spacing 3 have to match the overlay's own call, because the centred
        // x is derived from this width.
        const float T = spacedTextWidth(text, 1.6f, 3.0f);
        EXPECT_NEAR(run->position.x, (1280.0f - T) / 2.0f, 1e-3f);
        EXPECT_FLOAT_EQ(run->position.y, 24.0f);
        EXPECT_TRUE(sameColour(run->colour, menu_palette::kAccent));
        bool box = false;
        // Looks for the box's lower right corner: 18 beyond the text's right end and at y 48, 24
        // below the text's top. The alpha of 0.65 keeps vertices of the letters from matching by
        // chance.
        for (const OverlayVertex& v : frame.vertices)
            box |= v.a == 0.65f && std::fabs(v.x - ((1280.0f + T) / 2.0f + 18.0f)) < 1e-3f && v.y == 48.0f;
        EXPECT_TRUE(box) << text;
    }
}

TEST(BenchmarkOverlay, NothingWhileIdle) {
    test::MenuGame menu(1280, 720, 0);
    menu.game->benchmark.finished = true;  // a record left over: not running
    EXPECT_TRUE(menu.frame().calls.empty());
}

//-----------------------------------------------------------------------------
// Results
//-----------------------------------------------------------------------------

// Only the row named exactly as the recommended preset is green; none past the four.
TEST(BenchmarkResults, TheRecommendedRowAndTheUseButton) {
    struct Case {
        int32_t                  recommended;
        std::vector<std::string> green;
        std::string              button;
    };
    // Index 2 turns just the "Medium" row green. An index outside 0 to 3 marks no row, yet the
    // button still offers a preset and falls back to the first, so -1, 7 and -5 give "USE LOWEST".
    const Case cases[] = {
        {2, {"Medium", "8.1", "9.1"}, "USE MEDIUM"},
        {0, {"Lowest", "4.0", "6.0"}, "USE LOWEST"},
        {-1, {}, "USE LOWEST"},
        {7, {}, "USE LOWEST"},
        {-5, {}, "USE LOWEST"},
    };
    for (const Case& c : cases) {
        test::MenuGame menu(1920, 1080, 0);
        finishedRun(*menu.game, 10, c.recommended);
        const test::DrawnFrame frame = menu.frame();
        EXPECT_EQ(textsIn(frame, kGreen), c.green) << c.recommended;
        EXPECT_TRUE(frame.has(c.button)) << c.recommended;
        EXPECT_TRUE(frame.has("medium")) << c.recommended;  // drawn, in the text colour
        // Out of range gives -1 here rather than the button's fallback to 0. That difference is
        // why a bad index leaves the table without a green row while the button still has a name.
        EXPECT_EQ(recommendedPresetIndex(c.recommended), c.recommended >= 0 && c.recommended <= 3 ? c.recommended : -1);
    }
    EXPECT_EQ(recommendedPresetIndex(3), 3);
    EXPECT_EQ(recommendedPresetIndex(4), -1);
}

// The lines in their colours and places, the table in place of its lines, the header muted and smaller.
TEST(BenchmarkResults, LinesAndTable) {
    test::MenuGame menu(1920, 1080, 0);
    finishedRun(*menu.game, 10, 3);
    const test::DrawnFrame frame = menu.frame();
    // At 1920 the panel has its full width of 1500, so it starts at 210 and its text at 234. One
    // line takes 7 x 1.35 + 8 = 17.45.
    const float D = 1500.0f, X0 = (1920.0f - D) / 2.0f, S = 1.35f, R = 7.0f * S + 8.0f;
    const std::optional<OverlayText> first = frame.run(menu.game->benchmark.resultLines[0]);
    ASSERT_TRUE(first.has_value());
    EXPECT_TRUE(sameColour(first->colour, menu_palette::kAccent));
    EXPECT_FLOAT_EQ(first->position.x, X0 + 24.0f);
    EXPECT_EQ(first->size, S);
    const std::optional<OverlayText> line1 = frame.run("line 1");
    ASSERT_TRUE(line1.has_value());
    EXPECT_TRUE(sameColour(line1->colour, menu_palette::kText));
    EXPECT_NEAR(line1->position.y, first->position.y + R, 1e-3f);
    // Lines 2..7 are the table's six rows; line 8 follows them.
    for (int32_t i = 2; i < 8; ++i) EXPECT_FALSE(frame.has("line " + std::to_string(i))) << i;
    const std::optional<OverlayText> line8 = frame.run("line 8");
    ASSERT_TRUE(line8.has_value());
    EXPECT_NEAR(line8->position.y, first->position.y + 8.0f * R, 1e-3f);
    // What is left of the width after 24 of padding on both sides and 110 for the names is shared
    // by 16 columns: 1342 / 16 = 83.875. The third cell of a row therefore starts at 234 + 110 +
    // 83.875 = 427.875.
    const float column = (D - 48.0f - 110.0f) / 16.0f;
    const std::optional<OverlayText> header = frame.run("Preset");
    ASSERT_TRUE(header.has_value());
    EXPECT_TRUE(sameColour(header->colour, menu_palette::kMutedText));
    EXPECT_EQ(header->size, S);
    EXPECT_NEAR(header->position.y, first->position.y + 2.0f * R, 1e-3f);
    const std::optional<OverlayText> lowHeader = frame.run("1% low");
    ASSERT_TRUE(lowHeader.has_value());
    // Only the header cells after the first are smaller; "Preset" above keeps the full size.
    EXPECT_FLOAT_EQ(lowHeader->size, 0.8f * S);
    EXPECT_NEAR(lowHeader->position.x, X0 + 24.0f + 110.0f + column, 1e-3f);
    // Preset 3 is the last of the four, so this also covers the upper end of the valid range.
    EXPECT_EQ(textsIn(frame, kGreen), (std::vector<std::string>{"High", "14.0", "20.0"}));
    EXPECT_TRUE(frame.has(toUpperUtf8(benchmarkPath())) || frame.has(benchmarkPath()));
    EXPECT_TRUE(frame.has("GRAPHICS  //  BENCH"));
}

// More lines than fit: the panel ends at H - 120 and no line is drawn lower than B - R.
TEST(BenchmarkResults, LinesPastThePanelAreNotDrawn) {
    struct Case {
        int32_t width, height;
        size_t  lines;
    };
    // At 1280 the panel is exactly 1200 wide, which is not below 1200, so the text scale stays
    // 1.35 and a line takes 17.45. A hundred lines would need 1745 and are cut at y 600, two
    // hundred at y 960; three lines fit and the panel shrinks to them.
    const Case cases[] = {{1280, 720, 100}, {1920, 1080, 200}, {1280, 720, 3}};
    for (const Case& c : cases) {
        test::MenuGame menu(c.width, c.height, 0);
        finishedRun(*menu.game, c.lines, 1);
        // Without a table no line is replaced, so the drawn lines can be counted one by one
        // against the record.
        menu.game->benchmark.resultTable.clear();
        const test::DrawnFrame frame = menu.frame();
        const float W = float(c.width), H = float(c.height);
        const float D = std::min(1500.0f, W - 80.0f), S = D < 1200.0f ? 1.15f : 1.35f, R = 7.0f * S + 8.0f;
        const std::optional<OverlayText> first = frame.run(menu.game->benchmark.resultLines[0]);
        ASSERT_TRUE(first.has_value());
        const float top = first->position.y;  // the panel's content top
        // The content starts 46 below the panel's top. Taking the top from the first drawn line
        // keeps the test free of where the panel itself is placed.
        const float Y = top - 46.0f;
        const float B = std::min(Y + 46.0f + 20.0f + R * float(c.lines), H - 120.0f);
        // Starts at 1 because the recommendation at index 0 was already found above.
        size_t drawn = 1;
        float  lowest = top;
        for (size_t i = 1; i < c.lines; ++i)
            if (const std::optional<OverlayText> line = frame.run("line " + std::to_string(i))) {
                ++drawn;
                lowest = std::max(lowest, line->position.y);
            }
        EXPECT_LE(lowest, B - R + 1e-3f) << c.lines;
        if (c.lines > 10) {
            // Together with the upper bound this pins the last drawn line to within one line
            // height of the limit, so stopping too early fails as well as running over.
            EXPECT_GT(lowest + R, B - R) << c.lines;  // the next line would not fit
            EXPECT_FLOAT_EQ(B, H - 120.0f);
            EXPECT_LT(drawn, c.lines);
        } else {
            EXPECT_EQ(drawn, c.lines);
        }
        // The buttons stand 24 below the panel.
        const std::optional<OverlayText> done = frame.run("DONE");
        ASSERT_TRUE(done.has_value());
        // The label's top is 42.7 below the panel's end, for a cut panel in a 720 high window at
        // 642.7. The buttons thus move with the panel's height instead of standing at a fixed
        // place.
        EXPECT_NEAR(done->position.y, B + 24.0f + 25.0f - 6.3f, 1e-3f);
    }
}

// "Use" is shown disabled when the settings match the preset; enabled it applies, saves and says so.
TEST(BenchmarkResults, UseAppliesTheRecommendedPreset) {
    struct Case {
        int32_t recommended;
        int32_t settingsPreset;  // -1: custom
        bool    enabled;
        int32_t applied;
    };
    // The second column is what the settings hold before the click, the last what they hold after
    // it, with -1 where nothing is applied. Recommendation -1 falls back to Lowest and so is
    // disabled over Lowest, while 7 over custom settings applies Lowest.
    const Case cases[] = {{2, kPresetMedium, false, -1}, {2, kPresetHigh, true, kPresetMedium},
                          {-1, kPresetLowest, false, -1}, {7, -1, true, kPresetLowest},
                          {3, -1, true, kPresetHigh}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.recommended) + " over " + std::to_string(c.settingsPreset));
        test::MenuGame menu(1280, 720, 0);
        Game&          game = *menu.game;
        if (c.settingsPreset >= 0) applyPreset(game.settings, c.settingsPreset);
        else game.settings.renderScale = 67;
        // Set after the preset, so it has to survive the click. It must not count in the
        // comparison either: Medium with this switch on still matches Medium and leaves the button
        // disabled.
        game.settings.temporalAA = true;  // no preset's business
        finishedRun(game, 5, c.recommended);
        const test::DrawnFrame frame = menu.frame();
        EXPECT_EQ(frame.hasColour(kDisabledFill), !c.enabled);
        const std::string label = std::string("USE ") + toUpperUtf8(graphicsPresets[size_t(std::clamp(
                                                            c.recommended < 0 || c.recommended > 3 ? 0 : c.recommended,
                                                            0, 3))].name);
        const int32_t before = currentPresetIndex(game.settings);
        // The disabled button is clicked too. Its label is still there to aim at, and the checks
        // below show that such a click neither saves nor changes the preset nor raises a message.
        menu.clickOn(frame, label);
        // Applying a preset does not leave the results; the run counts as running until "Done".
        EXPECT_TRUE(game.benchmark.running);
        EXPECT_EQ(std::filesystem::exists(menu.prefPath("settings.ini")), c.enabled);
        if (!c.enabled) {
            EXPECT_EQ(currentPresetIndex(game.settings), before);
            EXPECT_TRUE(game.toastText.empty());
            continue;
        }
        EXPECT_EQ(currentPresetIndex(game.settings), c.applied);
        EXPECT_TRUE(game.settings.temporalAA);
        EXPECT_EQ(game.toastText, std::string("Graphics: ") + graphicsPresets[size_t(c.applied)].name);
        // Pressed again it stays shown, now disabled.
        EXPECT_TRUE(menu.frame().hasColour(kDisabledFill));
    }
}

// Started by the start option, Done asks the game to quit and starts nothing.
TEST(BenchmarkResults, DoneAfterTheStartOptionsRunAsksToQuit) {
    test::MenuGame menu(1280, 720, 0);
    Game&          game = *menu.game;
    game.options.benchmark = true;
    // The false is what decides the way out: the run did not come from the options screen, so
    // "Done" sets the quit request instead of opening the menu.
    // DoneAfterTheOptionsRunGoesToTheMainMenu is the same click with true.
    finishedRun(game, 5, 2, false);
    menu.clickOn(menu.frame(), "DONE");
    EXPECT_FALSE(game.benchmark.running);
    EXPECT_FALSE(game.options.benchmark);
    EXPECT_TRUE(game.frontEnd.quitRequest);
    EXPECT_EQ(game.screen, 0);
    EXPECT_EQ(game.world, nullptr);
    // This way out writes no settings, unlike the return to the menu.
    EXPECT_FALSE(std::filesystem::exists(menu.prefPath("settings.ini")));
    EXPECT_TRUE(menu.frame().calls.empty());
}

// The pass timing follows the run, as it follows the render debug panel.
TEST(BenchmarkResults, PassTimingOnWhileRunning) {
    struct Case {
        bool running, panel, timing;
    };
    // Timing is on when either the run or the panel asks for it. The third case matters most:
    // without a run the panel's own timing must not be switched off.
    const Case cases[] = {{false, false, false}, {true, false, true}, {false, true, true}, {true, true, true}};
    for (const Case& c : cases) {
        Game game;
        game.benchmark.running = c.running;
        game.showRenderPanel = c.panel;
        game.applyGraphicsSettings();
        EXPECT_EQ(game.renderer.timers.enabled, c.timing) << c.running << c.panel;
    }
}

//-----------------------------------------------------------------------------
// Start and return, with real matches on the small maps
//-----------------------------------------------------------------------------

class BenchmarkMatch : public test::MatchStartData {};

// The options screen's "Run benchmark": saved settings, a fresh record and a watched battle.
TEST_F(BenchmarkMatch, RunBenchmarkResetsTheRecordAndStartsAWatchedBattle) {
    test::MenuGame menu(1280, 720, 3);
    Game& game = *menu.game;
    game.options.mainMenuAtStart = false;
    game.options.seed = 5;
    game.options.benchmarkSeconds = 6.0f;
    game.options.mission = "RiverCrossing";
    game.settings.volume = 0.3f;
    game.settings.skirmishMap = "Trio";
    // The record, the samples, the mission and the backdrop flag are deliberately dirty, so that
    // the checks after the click prove a reset and not just untouched defaults.
    finishedRun(game, 4, 2);
    game.benchmark.presetSamples[1].frameMs = {1.0f};
    game.menuBackdrop = true;

    // Without a ticker text the later check that the ticker is gone would pass for nothing.
    ASSERT_FALSE(rules().menu.Sitrep.empty());
    const test::DrawnFrame options = menu.frame();
    EXPECT_TRUE(options.has("SITREP"));
    game.hud.tooltipText = "left over";

    test::LogLines log("Benchmark:");
    const test::DrawnFrame clicked = menu.clickOn(options, "RUN BENCHMARK");
    // Nothing more of the screen that frame: no ticker, no tooltip.
    EXPECT_FALSE(clicked.has("SITREP"));
    EXPECT_TRUE(game.hud.tooltipText.empty());

    const BenchmarkState& b = game.benchmark;
    EXPECT_TRUE(b.running);
    EXPECT_FALSE(b.finished);
    EXPECT_TRUE(b.returnToMenu);
    EXPECT_EQ(b.elapsed, 0.0f);
    EXPECT_EQ(b.currentPreset, -1);
    EXPECT_TRUE(b.presetSamples[1].frameMs.empty());
    EXPECT_TRUE(b.resultLines.empty());
    EXPECT_TRUE(b.resultTable.empty());
    EXPECT_EQ(b.recommendedPreset, -1);
    // The player's settings are held in benchmarkSettings as they were at the click, here the
    // volume and the map that were set above.
    EXPECT_EQ(game.benchmarkSettings.volume, 0.3f);
    EXPECT_EQ(game.benchmarkSettings.skirmishMap, "Trio");

    EXPECT_TRUE(game.options.benchmark);
    EXPECT_TRUE(game.options.menuBattle);
    EXPECT_TRUE(game.options.drawGameCursor);
    // Half of 1280 x 720, so the pointer rests in the middle of the window.
    EXPECT_EQ(game.options.benchmarkPointer.x, 640.0f);
    EXPECT_EQ(game.options.benchmarkPointer.y, 360.0f);
    // A watched battle on the menu-battle map, every seat a computer's, the map revealed.
    EXPECT_EQ(game.screen, 0);
    EXPECT_TRUE(game.spectating);
    EXPECT_FALSE(game.menuBackdrop);
    EXPECT_TRUE(game.options.mission.empty());
    EXPECT_TRUE(game.revealAll);
    ASSERT_NE(game.world, nullptr);
    ASSERT_NE(game.matchMap, nullptr);
    // The settings name "Trio" for skirmishes, so "Duo" shows that the map does not come from the
    // player's last choice.
    EXPECT_EQ(game.matchMap->id, "Duo");
    const MatchSpec& setUp = game.recording.spec;
    EXPECT_EQ(setUp.players, 2);
    for (int32_t seat = 0; seat < setUp.players; ++seat) EXPECT_TRUE(setUp.seats[size_t(seat)].ai) << seat;
    EXPECT_TRUE(std::filesystem::exists(menu.prefPath("settings.ini")));
    EXPECT_EQ(log.lines, std::vector<std::string>{"Benchmark: 6 s per preset at 1280x720"});

    // The overlay shows from the next frame.
    EXPECT_TRUE(menu.frame().has("BENCHMARK  .  WARMING UP  .  0%  .  ESC STOPS"));
}

// Started from the options, Done saves and goes to the main menu over the backdrop battle.
TEST_F(BenchmarkMatch, DoneAfterTheOptionsRunGoesToTheMainMenu) {
    test::MenuGame menu(1280, 720, 0);
    Game& game = *menu.game;
    game.options.seed = 5;
    game.options.benchmark = true;
    // This is the state a run from the options screen leaves behind, as the test before it checks.
    // "Done" has to clear the benchmark option and the spectating flag, or the menu would open
    // over a watched match instead of a backdrop.
    game.options.menuBattle = true;
    game.spectating = true;
    finishedRun(game, 5, 2, true);
    menu.clickOn(menu.frame(), "DONE");
    EXPECT_FALSE(game.benchmark.running);
    EXPECT_FALSE(game.options.benchmark);
    EXPECT_FALSE(game.frontEnd.quitRequest);
    EXPECT_TRUE(std::filesystem::exists(menu.prefPath("settings.ini")));
    EXPECT_EQ(game.screen, 1);
    EXPECT_TRUE(game.menuBackdrop);
    EXPECT_FALSE(game.spectating);
    ASSERT_NE(game.world, nullptr);
    ASSERT_NE(game.matchMap, nullptr);
    EXPECT_EQ(game.matchMap->id, "Duo");
}

}  // namespace
}  // namespace bkn::benchmark_screen_test
