// The options screen's steps, rows and buttons, and the pause menu's entries,
// drawn on a Game without a window.

#include "game/options_screen.h"
#include "records/uploader.h"

#include "data/rules.h"
#include "defs/map_def.h"
#include "frontend/graphics_presets.h"
#include "frontend/widget_kit.h"
#include "game/game.h"
#include "menu_frame.h"
#include "multiplayer_stand_in.h"
#include "records/match_staging.h"
#include "shipped_prefs_test.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace bkn::options_screen_test {
namespace {

// The whole file's text, or "" when there is none.
std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The ">" of the stepper row whose label run is `label`: its value area's right end.
std::optional<OverlayText> rowArrow(const test::DrawnFrame& frame, const std::string& label) {
    const std::optional<OverlayText> at = frame.run(label);
    if (!at) return std::nullopt;
    for (const OverlayText& call : frame.calls)
        if (call.text == ">" && call.size == 2.0f && std::fabs(call.position.y - (at->position.y - 1.4f)) < 0.01f &&
            call.position.x > at->position.x)
            return call;
    return std::nullopt;
}

// One step of the row: +1 a left click on its ">", -1 a right click on its label.
test::DrawnFrame stepRow(test::MenuGame& menu, const std::string& label, int32_t step) {
    const test::DrawnFrame before = menu.frame();
    if (step < 0) return menu.clickOn(before, label, 3);
    const std::optional<OverlayText> arrow = rowArrow(before, label);
    EXPECT_TRUE(arrow.has_value()) << label;
    if (!arrow) return {};
    return menu.clickAt({arrow->position.x + 4.0f, arrow->position.y + 4.0f}, 1);
}

// The value drawn at the row's value size on the row's line.
std::string rowValue(const test::DrawnFrame& frame, const std::string& label) {
    const std::optional<OverlayText> at = frame.run(label);
    if (!at) return "?";
    for (const OverlayText& call : frame.calls) {
        const bool valueSize = call.size == 2.0f || call.size == 1.9f;
        const bool sameRow = std::fabs(call.position.y - at->position.y) < 1.5f;
        if (valueSize && sameRow && call.text != "<" && call.text != ">" && call.position.x > at->position.x)
            return call.text;
    }
    return "?";
}

//-----------------------------------------------------------------------------
// Steps over the settings
//-----------------------------------------------------------------------------

TEST(OptionsSteps, VolumeInTenthsHeldToZeroAndOne) {
    struct Case {
        float   volume;
        int32_t step;
        float   expected;
    };
    const Case cases[] = {{0.73f, 1, 0.8f},  {0.73f, -1, 0.6f}, {1.0f, 1, 1.0f},  {0.0f, -1, 0.0f},
                          {0.5f, 1, 0.6f},   {0.05f, -1, 0.0f}, {0.96f, 1, 1.0f}, {NAN, 1, 0.0f}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(steppedVolume(c.volume, c.step), c.expected) << c.volume << " " << c.step;
}

TEST(OptionsSteps, RenderScaleAlongTheListWithoutWrapping) {
    struct Case {
        int32_t scale, step, expected;
    };
    const Case cases[] = {{60, -1, 50}, {60, 1, 75},  {100, 1, 100}, {100, -1, 85}, {50, -1, 50},
                          {67, 1, 75},  {120, -1, 85}, {20, -1, 50},  {20, 1, 67}};
    for (const Case& c : cases)
        EXPECT_EQ(steppedRenderScale(c.scale, c.step), c.expected) << c.scale << " " << c.step;
}

TEST(OptionsSteps, PresetRoundTheFourAndFromCustom) {
    struct Case {
        int32_t preset, step, expected;
    };
    const Case cases[] = {{-1, 1, kPresetHigh},          {-1, -1, kPresetLowest},
                          {kPresetHigh, 1, kPresetLowest}, {kPresetLowest, -1, kPresetHigh},
                          {kPresetLow, 1, kPresetMedium},  {7, -1, kPresetLowest}};
    for (const Case& c : cases) EXPECT_EQ(steppedPreset(c.preset, c.step), c.expected) << c.preset << " " << c.step;
}

TEST(OptionsSteps, AntialiasingStatesAndShadowLevels) {
    struct AaCase {
        int32_t     samples;
        bool        taa;
        int32_t     step;
        const char* shown;      // before the step
        int32_t     samplesAfter;
        bool        taaAfter;
    };
    const AaCase aaCases[] = {
        {0, false, -1, "Off", 4, true},      {4, true, 1, "4x + TAA", 0, false}, {0, true, 1, "Off", 2, false},
        {2, false, 1, "2x", 4, false},       {4, false, 1, "4x", 4, true},       {3, false, -1, "4x", 2, false},
        {8, true, -1, "4x + TAA", 4, false},
    };
    for (const AaCase& c : aaCases) {
        UserSettings settings;
        settings.antialiasing = c.samples;
        settings.temporalAA = c.taa;
        EXPECT_STREQ(antialiasingLabel(antialiasingStateOf(c.samples, c.taa)), c.shown) << c.samples;
        stepAntialiasing(settings, c.step);
        EXPECT_EQ(settings.antialiasing, c.samplesAfter) << c.samples << " " << c.step;
        EXPECT_EQ(settings.temporalAA, c.taaAfter) << c.samples << " " << c.step;
    }

    struct ShadowCase {
        int32_t     level, step, expected;
        const char* shown;
    };
    const ShadowCase shadowCases[] = {{3, 1, 0, "High"}, {0, -1, 3, "Off"}, {1, 1, 2, "Low"},
                                      {9, -1, 2, "High"}, {-4, 1, 1, "Off"}};
    for (const ShadowCase& c : shadowCases) {
        EXPECT_EQ(steppedShadows(c.level, c.step), c.expected) << c.level;
        EXPECT_STREQ(shadowsLabel(c.level), c.shown) << c.level;
    }
}

TEST(OptionsSteps, TheSharingTooltipNamesTheHostAndTheCopysNumberWhenKnown) {
    struct HostCase {
        std::string address, host;
    };
    const HostCase hosts[] = {{"", ""},
                              {"none", ""},
                              {"https://stats.example.org/matches", "stats.example.org"},
                              {"http://user:pw@10.0.0.2:8080/matches?x=1", "10.0.0.2"},
                              {"https://[::1]:9000/matches", "[::1]"}};
    for (const HostCase& c : hosts) EXPECT_EQ(matchDataHost(c.address), c.host) << c.address;

    const std::string unknown = shareTooltipText("stats.example.org", "");
    EXPECT_NE(unknown.find("stats.example.org"), std::string::npos);
    EXPECT_EQ(unknown.find("This copy's number"), std::string::npos);
    const std::string known = shareTooltipText("stats.example.org", "0123456789abcdef");
    EXPECT_EQ(known, unknown + " This copy's number is 0123456789abcdef: quote it to have its matches deleted.");
    // Without a service nothing leaves the machine, and the text says so rather than naming one.
    EXPECT_NE(shareTooltipText("", "").find("nothing leaves this machine"), std::string::npos);
}

//-----------------------------------------------------------------------------
// Options screen
//-----------------------------------------------------------------------------

// The rows step the settings as the steps above, and show the new value the next frame.
TEST(OptionsScreen, RowsStepTheSettings) {
    struct Case {
        const char*                      label;
        std::function<void(UserSettings&)> set;
        int32_t                          step;
        std::function<bool(const UserSettings&)> check;
        const char*                      shownAfter;
    };
    const Case cases[] = {
        {"SOUND VOLUME", [](UserSettings& s) { s.volume = 0.73f; }, 1,
         [](const UserSettings& s) { return s.volume == 0.8f; }, "80%"},
        {"SOUND VOLUME", [](UserSettings& s) { s.volume = 0.73f; }, -1,
         [](const UserSettings& s) { return s.volume == 0.6f; }, "60%"},
        {"MUSIC VOLUME", [](UserSettings& s) { s.music = 1.0f; }, 1,
         [](const UserSettings& s) { return s.music == 1.0f; }, "100%"},
        {"FULLSCREEN", [](UserSettings&) {}, 1, [](const UserSettings& s) { return s.fullscreen; }, "On"},
        {"MULTIPLAYER CHAT", [](UserSettings&) {}, -1, [](const UserSettings& s) { return !s.chat; }, "Off"},
        {"SHARE MATCH DATA", [](UserSettings&) {}, 1, [](const UserSettings& s) { return !s.shareMatches; }, "Off"},
        {"PRESET", [](UserSettings& s) { s.renderScale = 67; }, 1,
         [](const UserSettings& s) { return currentPresetIndex(s) == kPresetHigh; }, "High"},
        {"PRESET", [](UserSettings& s) { s.renderScale = 67; }, -1,
         [](const UserSettings& s) { return currentPresetIndex(s) == kPresetLowest; }, "Lowest"},
        {"PRESET", [](UserSettings& s) { applyPreset(s, kPresetHigh); }, 1,
         [](const UserSettings& s) { return currentPresetIndex(s) == kPresetLowest; }, "Lowest"},
        {"DETAIL", [](UserSettings&) {}, 1, [](const UserSettings& s) { return !s.highDetail; }, "Low"},
        {"RENDER SCALE", [](UserSettings& s) { s.renderScale = 60; }, -1,
         [](const UserSettings& s) { return s.renderScale == 50; }, "50%"},
        {"RENDER SCALE", [](UserSettings& s) { s.renderScale = 60; }, 1,
         [](const UserSettings& s) { return s.renderScale == 75; }, "75%"},
        {"RENDER SCALE", [](UserSettings& s) { s.renderScale = 100; }, 1,
         [](const UserSettings& s) { return s.renderScale == 100; }, "100%"},
        {"ANTI-ALIASING", [](UserSettings& s) { s.antialiasing = 0; }, -1,
         [](const UserSettings& s) { return s.antialiasing == 4 && s.temporalAA; }, "4x + TAA"},
        {"ANTI-ALIASING",
         [](UserSettings& s) {
             s.antialiasing = 0;
             s.temporalAA = true;
         },
         1, [](const UserSettings& s) { return s.antialiasing == 2 && !s.temporalAA; }, "2x"},
        {"SHADOWS", [](UserSettings& s) { s.shadows = 3; }, 1, [](const UserSettings& s) { return s.shadows == 0; },
         "Off"},
        {"GRASS", [](UserSettings&) {}, -1, [](const UserSettings& s) { return !s.grassOn; }, "Off"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.label) + " " + std::to_string(c.step));
        test::MenuGame menu(1280, 720, 3);
        c.set(menu.game->settings);
        stepRow(menu, c.label, c.step);
        EXPECT_TRUE(c.check(menu.game->settings));
        EXPECT_EQ(rowValue(menu.frame(), c.label), c.shownAfter);
        EXPECT_EQ(menu.game->screen, 3);
        // Changes stay in memory until the screen is left.
        EXPECT_FALSE(std::filesystem::exists(menu.prefPath("settings.ini")));
    }
}

// The values shown for settings as they stand, in the rows' order.
TEST(OptionsScreen, ShowsTheRowsInOrderWithTheirValues) {
    test::MenuGame menu(1920, 1080, 3);
    UserSettings&  s = menu.game->settings;
    s.volume = 0.73f;
    s.music = 0.25f;
    s.antialiasing = 0;
    s.temporalAA = true;
    s.renderScale = 67;
    menu.game->gpuRenderer = "Mesa Intel(R) UHD Graphics 630";
    menu.game->hud.framesPerSecond = 59.6f;
    const test::DrawnFrame frame = menu.frame();
    const std::vector<std::string> labels = {"SOUND VOLUME", "MUSIC VOLUME", "FULLSCREEN", "MULTIPLAYER CHAT",
                                             "SHARE MATCH DATA", "PRESET", "DETAIL", "RENDER SCALE",
                                             "ANTI-ALIASING", "SHADOWS", "GRASS"};
    const std::vector<std::string> values = {"73%", "25%", "Off", "On", "On", "Custom", "High", "67%", "Off",
                                             "High", "On"};
    for (size_t i = 0; i < labels.size(); ++i) EXPECT_EQ(rowValue(frame, labels[i]), values[i]) << labels[i];
    // The left rows one pitch apart, the right panel beside them at the same heights.
    const float pitch = frame.run("MUSIC VOLUME")->position.y - frame.run("SOUND VOLUME")->position.y;
    EXPECT_FLOAT_EQ(pitch, 54.0f);
    EXPECT_FLOAT_EQ(frame.run("PRESET")->position.y, frame.run("SOUND VOLUME")->position.y);
    EXPECT_TRUE(frame.has("ROROZEV IZUDE  //  OPERATIONS"));
    EXPECT_TRUE(frame.has("MESA INTEL(R) UHD GRAPHICS 630"));
    EXPECT_TRUE(frame.has("60 FPS NOW"));
    EXPECT_TRUE(frame.has("F8 MUTE  .  F11 FULLSCREEN  .  ESC PAUSE  .  ENTER CHAT"));
    EXPECT_TRUE(frame.has("RUN BENCHMARK"));
    EXPECT_TRUE(frame.has("BACK"));

    menu.game->gpuRenderer.clear();
    EXPECT_TRUE(menu.frame().has("GRAPHICS CARD UNKNOWN"));
}

// From the pause menu: "Paused", no benchmark, and Back saves and returns there.
TEST(OptionsScreen, BackSavesAndReturnsWhereTheScreenWasOpened) {
    struct Case {
        int32_t     returnScreen;
        const char* breadcrumb;
        bool        benchmark;
    };
    const Case cases[] = {{1, "ROROZEV IZUDE  //  OPERATIONS", true}, {4, "ROROZEV IZUDE  //  PAUSED", false}};
    for (const Case& c : cases) {
        test::MenuGame menu(1280, 720, 3);
        menu.game->frontEnd.optionsReturnScreen = c.returnScreen;
        stepRow(menu, "SOUND VOLUME", -1);  // 0.8 to 0.7
        const test::DrawnFrame frame = menu.frame();
        EXPECT_TRUE(frame.has(c.breadcrumb)) << c.returnScreen;
        EXPECT_EQ(frame.has("RUN BENCHMARK"), c.benchmark) << c.returnScreen;
        EXPECT_FALSE(std::filesystem::exists(menu.prefPath("settings.ini")));
        menu.clickOn(frame, "BACK");
        EXPECT_EQ(menu.game->screen, c.returnScreen);
        const std::string saved = readText(menu.prefPath("settings.ini"));
        EXPECT_NE(saved.find("\nVolume = 0.7\n"), std::string::npos) << saved;
        EXPECT_FALSE(menu.game->benchmark.running);
    }
}

// The copy's number line and the tooltip's last sentence only with a known id.
TEST(OptionsScreen, TheCopysNumberOnlyWhenKnown) {
    const char*       address = std::getenv("BKN_MATCH_URL");
    const std::string host = matchDataHost(address != nullptr ? address : "");
    for (const std::string& id : {std::string(), std::string("0123456789abcdef")}) {
        test::MenuGame   menu(1280, 720, 3);
        menu.game->settings.installationId = id;
        const test::DrawnFrame frame = menu.frame();
        EXPECT_EQ(frame.has("THIS COPY'S NUMBER  " + id), !id.empty()) << id;
        // Hover the info button: 12 px after the row's label, centred on the row.
        const std::optional<OverlayText> label = frame.run("SHARE MATCH DATA");
        ASSERT_TRUE(label.has_value());
        const float labelEnd = label->position.x + spacedTextWidth("SHARE MATCH DATA", 1.6f, 2.6f);
        menu.pointAt({labelEnd + 12.0f + 11.0f, label->position.y + 5.6f});
        const test::DrawnFrame hovered = menu.frame();
        std::string tooltip;
        for (const OverlayText& call : hovered.calls)
            if (call.size == 1.5f && call.text != "i" && call.position.y > label->position.y &&
                call.position.y < 720.0f - 60.0f)  // not the ticker
                tooltip += (tooltip.empty() ? "" : " ") + call.text;
        EXPECT_EQ(tooltip, shareTooltipText(host, id)) << id;
        // Clicking it explains and flips nothing.
        menu.game->input.mousePressed[1] = 1;
        menu.frame();
        EXPECT_TRUE(menu.game->settings.shareMatches);
    }
}

// The ticker only with room below the buttons.
TEST(OptionsScreen, TheTickerOnlyWithRoomBelowTheButtons) {
    ASSERT_TRUE(test::loadShippedRules());
    ASSERT_FALSE(rules().menu.Sitrep.empty());
    struct Case {
        int32_t height;
        bool    ticker;
    };
    // At 720 the panels end at T + 46 + 264 + 62 with T about 164: the buttons end near 610 < 650.
    const Case cases[] = {{720, true}, {1080, true}, {600, false}};
    for (const Case& c : cases) {
        test::MenuGame menu(1280, c.height, 3);
        EXPECT_EQ(menu.frame().has("SITREP"), c.ticker) << c.height;
    }
}

//-----------------------------------------------------------------------------
// Pause menu
//-----------------------------------------------------------------------------

class PauseMenu : public test::ShippedPrefsTest {
protected:
    // A small two-seat match recorded into the game's own record, `ticks` ticks in.
    static void stageMatch(Game& game, uint64_t ticks) {
        MatchSpec setUp;
        setUp.terrainCells = 128;
        setUp.players = 2;
        game.world = std::make_unique<MatchWorld>(rules());
        ASSERT_TRUE(stageMatchWorld(*game.world, setUp));
        game.recording.spec = setUp;
        game.recording.version = kBuildLabel;
        game.recording.dataHash = rules().dataFingerprint;
        game.world->recorder = &game.recording;
        game.world->tickCount = ticks;
        game.localSeat = 0;
    }

    // The entries drawn, as "NN LABEL".
    static std::vector<std::string> entries(const test::DrawnFrame& frame) {
        std::vector<std::string> numbers, labels, joined;
        for (const OverlayText& call : frame.calls)
            if (call.size == 1.5f && call.text.size() == 2 && std::isdigit(static_cast<unsigned char>(call.text[0])))
                numbers.push_back(call.text);
        for (const OverlayText& run : frame.runs())
            if (run.size == 2.6f) labels.push_back(run.text);
        for (size_t i = 0; i < std::min(numbers.size(), labels.size()); ++i)
            joined.push_back(numbers[i] + " " + labels[i]);
        if (numbers.size() != labels.size()) joined.push_back("numbers and labels differ");
        return joined;
    }
};

TEST_F(PauseMenu, TheEntriesNumberedInTheirOrder) {
    struct Case {
        const char*                name;
        std::function<void(Game&)> set;
        std::vector<std::string>   expected;
    };
    const Case cases[] = {
        {"a match that cannot be saved", [](Game& g) { stageMatch(g, 0); },
         {"01 RESUME", "02 RESTART", "03 LOAD GAME", "04 REPORT A BUG", "05 OPTIONS", "06 MAIN MENU", "07 QUIT GAME"}},
        {"a match that can be saved", [](Game& g) { stageMatch(g, 90); },
         {"01 RESUME", "02 RESTART", "03 SAVE GAME", "04 LOAD GAME", "05 REPORT A BUG", "06 OPTIONS", "07 MAIN MENU",
          "08 QUIT GAME"}},
        {"multiplayer",
         [](Game& g) {
             stageMatch(g, 90);
             g.session = test::idleSession();
             g.lockstep = test::silentLockstep(*g.world);
         },
         {"01 RESUME", "02 LEAVE GAME", "03 REPORT A BUG", "04 OPTIONS", "05 MAIN MENU", "06 QUIT GAME"}},
        {"the showcase",
         [](Game& g) {
             stageMatch(g, 90);
             g.options.showcase = true;
         },
         {"01 RESUME", "02 RESET SHOWCASE", "03 LOAD GAME", "04 REPORT A BUG", "05 OPTIONS", "06 MAIN MENU",
          "07 QUIT GAME"}},
        {"the map editor", [](Game& g) { g.options.editorHost = true; },
         {"01 RESUME", "02 RESTART", "03 REPORT A BUG", "04 OPTIONS", "05 MAIN MENU", "06 QUIT GAME"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::MenuGame menu(1280, 720, 4);
        c.set(*menu.game);
        const test::DrawnFrame frame = menu.frame();
        EXPECT_EQ(entries(frame), c.expected);
        const bool multiplayer = menu.game->session != nullptr;
        EXPECT_EQ(frame.has("OPERATION IN PROGRESS  .  MULTIPLAYER"), multiplayer);
        EXPECT_EQ(frame.has("OPERATION SUSPENDED"), !multiplayer);
    }
}

// 50 px apart with 16 more before REPORT A BUG and MAIN MENU, from 0.17 H + 190.
TEST_F(PauseMenu, TheEntriesPlaces) {
    test::MenuGame menu(1280, 720, 4);
    const test::DrawnFrame frame = menu.frame();
    const float Y = 0.17f * 720.0f;
    const float X = std::max(0.07f * 1280.0f, 90.0f);
    struct Case {
        const char* label;
        float       centre;
    };
    const Case cases[] = {{"RESUME", Y + 190.0f},      {"RESTART", Y + 240.0f},   {"LOAD GAME", Y + 290.0f},
                          {"REPORT A BUG", Y + 356.0f}, {"OPTIONS", Y + 406.0f},   {"MAIN MENU", Y + 472.0f},
                          {"QUIT GAME", Y + 522.0f}};
    for (const Case& c : cases) {
        const std::optional<OverlayText> run = frame.run(c.label);
        ASSERT_TRUE(run.has_value()) << c.label;
        EXPECT_NEAR(run->position.x, X + 34.0f + 8.0f, 1e-3f) << c.label;
        EXPECT_NEAR(run->position.y, c.centre - 9.1f, 1e-3f) << c.label;
    }
    EXPECT_NEAR(frame.run("PAUSED")->position.y, Y + 34.0f, 1e-3f);
}

// The breadcrumb, the HUD's darkening and the mission time by what runs.
TEST_F(PauseMenu, BreadcrumbDarkeningAndMissionTime) {
    const glm::vec4 shade(0.0f, 0.0f, 0.0f, 0.6f);
    const MapDef*   map = rules().mapOrder.front();
    struct Case {
        const char*                name;
        std::function<void(Game&)> set;
        std::string                breadcrumb;
        bool                       darkened;
        const char*                time;  // null: none drawn
    };
    const Case cases[] = {
        {"a match on a map",
         [map](Game& g) {
             stageMatch(g, 30 * 75 + 29);
             g.matchMap = map;
         },
         toUpperUtf8(map->name), true, "MISSION TIME  01:15"},
        {"no map", [](Game& g) { stageMatch(g, 30 * 3600); }, "EXERCISE", true, "MISSION TIME  60:00"},
        {"the showcase", [](Game& g) { g.options.showcase = true; }, "SHOWCASE", true, "MISSION TIME  00:00"},
        {"the map editor",
         [map](Game& g) {
             stageMatch(g, 90);
             g.matchMap = map;
             g.options.editorHost = true;
         },
         "MAP EDITOR", false, nullptr},
        {"the backdrop battle", [](Game& g) { g.menuBackdrop = true; }, "EXERCISE", false, "MISSION TIME  00:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::MenuGame menu(1280, 720, 4);
        c.set(*menu.game);
        const test::DrawnFrame frame = menu.frame();
        EXPECT_TRUE(frame.has("ROROZEV IZUDE  //  " + c.breadcrumb));
        EXPECT_EQ(frame.hasColour(shade), c.darkened);
        if (c.darkened) {
            // From the bar's top to the screen's bottom right.
            const float top = menu.game->hudBarTop();
            EXPECT_LT(top, 720.0f);
            bool found = false;
            for (const OverlayVertex& v : frame.vertices)
                found |= v.a == 0.6f && v.r == 0.0f && v.x == 1280.0f && v.y == 720.0f;
            EXPECT_TRUE(found);
        }
        bool anyTime = false;
        for (const OverlayText& run : frame.runs()) anyTime |= run.text.rfind("MISSION TIME", 0) == 0;
        EXPECT_EQ(anyTime, c.time != nullptr);
        if (c.time != nullptr) {
            EXPECT_TRUE(frame.has(c.time));
            EXPECT_FLOAT_EQ(frame.run(c.time)->position.y, 720.0f - 54.0f);
        }
    }
}

// What the entries that start no match do.
TEST_F(PauseMenu, EntriesThatStayInTheMatch) {
    struct Case {
        const char*                 label;
        std::function<void(Game&)>  set;
        std::function<void(Game&, const test::MenuGame&)> check;
    };
    const Case cases[] = {
        {"RESUME", [](Game&) {}, [](Game& g, const test::MenuGame&) { EXPECT_EQ(g.screen, 0); }},
        {"OPTIONS", [](Game&) {},
         [](Game& g, const test::MenuGame&) {
             EXPECT_EQ(g.screen, 3);
             EXPECT_EQ(g.frontEnd.optionsReturnScreen, 4);
         }},
        {"LOAD GAME", [](Game& g) { g.selectedSave = 7; },
         [](Game& g, const test::MenuGame&) {
             EXPECT_EQ(g.screen, 9);
             EXPECT_EQ(g.frontEnd.savesReturnScreen, 4);
             EXPECT_EQ(g.selectedSave, -1);  // listed afresh: none here
         }},
        {"QUIT GAME", [](Game&) {},
         [](Game& g, const test::MenuGame&) {
             EXPECT_TRUE(g.frontEnd.quitRequest);
             EXPECT_EQ(g.screen, 4);
         }},
        {"SAVE GAME", [](Game& g) { stageMatch(g, 90); },
         [](Game& g, const test::MenuGame& menu) {
             EXPECT_EQ(g.screen, 0);
             size_t files = 0;
             for (const auto& entry : std::filesystem::directory_iterator(menu.prefPath("saves")))
                 files += entry.path().extension() == ".save";
             EXPECT_EQ(files, 1u);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        test::MenuGame menu(1280, 720, 4);
        c.set(*menu.game);
        menu.clickOn(menu.frame(), c.label);
        c.check(*menu.game, menu);
    }
}

}  // namespace
}  // namespace bkn::options_screen_test
