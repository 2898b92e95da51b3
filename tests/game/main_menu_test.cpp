// The main menu: its entries and their numbers, side texts, clicks, title
// block by window height and live label; the first-run match-data notice; the
// SITREP ticker; and the ways out of the menus into a match.

#include "match_start.h"
#include "menu_frame.h"

#include "data/rules.h"
#include "defs/mission_def.h"
#include "document_load.h"
#include "frontend/widget_kit.h"
#include "sim/match_world.h"

#include <SDL3/SDL_scancode.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace bkn::main_menu_test {
namespace {

using test::DrawnFrame;
using test::MenuGame;

float menuMarginFor(float width) { return std::max(0.07f * width, 90.0f); }

// The entries a frame drew, in order: "NN LABEL", the number found where the
// entry draws it beside its label.
std::vector<std::string> entries(const DrawnFrame& frame) {
    std::vector<std::string> found;
    for (const OverlayText& label : frame.runs()) {
        if (label.size != 2.6f) continue;
        for (const OverlayText& number : frame.calls) {
            if (number.size != 1.5f) continue;
            if (std::fabs(number.position.x - (label.position.x - 34.0f)) < 1e-3f &&
                std::fabs(number.position.y - (label.position.y - 0.15f)) < 1e-3f) {
                found.push_back(number.text + " " + label.text);
                break;
            }
        }
    }
    return found;
}

// The centre line of an entry: its label is drawn 9.1 px above it.
float entryCentre(const DrawnFrame& frame, const std::string& label) {
    const std::optional<OverlayText> at = frame.run(label);
    EXPECT_TRUE(at.has_value()) << label;
    return at ? at->position.y + 9.1f : -1.0f;
}

bool sameColour(const float colour[4], const glm::vec4& want) {
    return std::fabs(colour[0] - want.r) < 1e-5f && std::fabs(colour[1] - want.g) < 1e-5f &&
           std::fabs(colour[2] - want.b) < 1e-5f && std::fabs(colour[3] - want.a) < 1e-5f;
}

// A vertex of the colour at the point.
bool hasVertexAt(const DrawnFrame& frame, glm::vec2 at, const glm::vec4& colour) {
    for (const OverlayVertex& v : frame.vertices)
        if (std::fabs(v.x - at.x) < 1e-3f && std::fabs(v.y - at.y) < 1e-3f && v.r == colour.r && v.g == colour.g &&
            v.b == colour.b && v.a == colour.a)
            return true;
    return false;
}

// The shipped last stand changed for one test and put back after it.
class LastStandChange {
public:
    explicit LastStandChange(const std::function<void(MissionDef&)>& change) {
        mission_ = rules().missions.find("LastStand");
        if (mission_ == nullptr) return;
        saved_ = *mission_;
        change(*mission_);
    }
    ~LastStandChange() {
        if (mission_ != nullptr) *mission_ = saved_;
    }
    LastStandChange(const LastStandChange&) = delete;
    LastStandChange& operator=(const LastStandChange&) = delete;

private:
    MissionDef* mission_ = nullptr;
    MissionDef  saved_;
};

SavedGameEntry savedRow(const std::string& title, int64_t seconds) {
    SavedGameEntry row;
    row.path = "/nowhere/" + title + ".save";
    row.title = title;
    row.seconds = seconds;
    return row;
}

// ---------------------------------------------------------------------------
// Main menu
// ---------------------------------------------------------------------------

TEST(MainMenu, EntriesKeepTheirNumbersWhateverIsLeftOut) {
    ASSERT_TRUE(test::loadShippedRules());
    ASSERT_NE(rules().missions.find("LastStand"), nullptr);
    struct Case {
        const char*                       name;
        bool                              saves;
        std::function<void(MissionDef&)>  lastStand;
        std::vector<std::string>          want;
    };
    const auto keep = [](MissionDef&) {};
    const Case cases[] = {
        {"everything", true, keep,
         {"00 CONTINUE", "01 CAMPAIGN", "02 SKIRMISH", "03 LAST STAND", "04 MULTIPLAYER", "05 LOAD GAME",
          "06 WATCH AI BATTLE", "07 SHOWCASE", "08 OPTIONS", "09 QUIT"}},
        {"no saves", false, keep,
         {"01 CAMPAIGN", "02 SKIRMISH", "03 LAST STAND", "04 MULTIPLAYER", "06 WATCH AI BATTLE", "07 SHOWCASE",
          "08 OPTIONS", "09 QUIT"}},
        {"the wave mission hidden", true, [](MissionDef& m) { m.hidden = true; },
         {"00 CONTINUE", "01 CAMPAIGN", "02 SKIRMISH", "04 MULTIPLAYER", "05 LOAD GAME", "06 WATCH AI BATTLE",
          "07 SHOWCASE", "08 OPTIONS", "09 QUIT"}},
        {"no wave block, no saves", false, [](MissionDef& m) { m.waves.player = -1; },
         {"01 CAMPAIGN", "02 SKIRMISH", "04 MULTIPLAYER", "06 WATCH AI BATTLE", "07 SHOWCASE", "08 OPTIONS",
          "09 QUIT"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LastStandChange change(c.lastStand);
        MenuGame        menu(1280, 720);
        Game&           game = *menu.game;
        game.settings.shareNoticeSeen = true;
        game.frontEnd.savesListed = true;
        if (c.saves) game.savedGames = {savedRow("Hill fight", 61)};
        const DrawnFrame frame = menu.frame();
        EXPECT_EQ(entries(frame), c.want);

        // The entries below a missing one move up: one pitch apart, a gap before 06 and 08.
        const float T = 0.11f * 720.0f, g = 6.0f;
        const float y0 = T + 202.0f;
        const float p = std::clamp((720.0f - 90.0f - y0 - 2.0f * g) / 9.0f, 32.0f, 50.0f);
        float       y = y0;
        for (const std::string& entry : c.want) {
            const std::string label = entry.substr(3);
            if (label == "WATCH AI BATTLE" || label == "OPTIONS") y += g;
            EXPECT_NEAR(entryCentre(frame, label), y, 1e-3f) << label;
            y += p;
        }
    }
}

TEST(MainMenu, SavesAreListedOnceUntilTheFlagIsCleared) {
    ASSERT_TRUE(test::loadShippedRules());
    MenuGame menu(1280, 720);
    Game&    game = *menu.game;
    game.settings.shareNoticeSeen = true;
    // A stale list is read again from the (empty) saves folder.
    game.savedGames = {savedRow("Stale", 5)};
    DrawnFrame frame = menu.frame();
    EXPECT_TRUE(game.frontEnd.savesListed);
    EXPECT_TRUE(game.savedGames.empty());
    EXPECT_FALSE(frame.has("CONTINUE"));
    EXPECT_FALSE(frame.has("LOAD GAME"));
    // Listed: the list stays as it is.
    game.savedGames = {savedRow("Kept", 5)};
    frame = menu.frame();
    EXPECT_TRUE(frame.has("CONTINUE"));
    EXPECT_TRUE(frame.has("LOAD GAME"));
}

TEST(MainMenu, SideTextsOfContinueAndLastStand) {
    ASSERT_TRUE(test::loadShippedRules());
    struct Case {
        const char* name;
        int64_t     seconds;
        bool        bestEntry;
        int32_t     bestWave;
        std::string continueText, bestText;  // empty: not drawn
    };
    const Case cases[] = {
        {"no best", 754, false, 0, "RIDGE ASSAULT  12:34", ""},
        {"best wave 0", 59, true, 0, "RIDGE ASSAULT  00:59", ""},
        {"best wave 7", 6000, true, 7, "RIDGE ASSAULT  100:00", "BEST  WAVE 7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MenuGame menu(1280, 720);
        Game&    game = *menu.game;
        game.settings.shareNoticeSeen = true;
        game.frontEnd.savesListed = true;
        game.savedGames = {savedRow("Ridge assault", c.seconds), savedRow("Older", 1)};
        if (c.bestEntry) game.settings.bestWaves["LastStand"] = {c.bestWave, 300};
        const DrawnFrame frame = menu.frame();
        const float      m = menuMarginFor(1280.0f);
        const std::optional<OverlayText> side = frame.run(c.continueText);
        ASSERT_TRUE(side.has_value());
        EXPECT_FLOAT_EQ(side->position.x, m + 445.0f);
        EXPECT_NEAR(side->position.y, entryCentre(frame, "CONTINUE") - 4.55f, 1e-3f);
        EXPECT_EQ(side->size, 1.3f);
        EXPECT_TRUE(sameColour(side->colour, menu_palette::kMutedText));
        bool anyBest = false;
        for (const OverlayText& run : frame.runs()) anyBest |= run.text.rfind("BEST", 0) == 0;
        EXPECT_EQ(anyBest, !c.bestText.empty());
        if (c.bestText.empty()) continue;
        const std::optional<OverlayText> best = frame.run(c.bestText);
        ASSERT_TRUE(best.has_value());
        EXPECT_FLOAT_EQ(best->position.x, m + 445.0f);
        EXPECT_NEAR(best->position.y, entryCentre(frame, "LAST STAND") - 4.55f, 1e-3f);
    }
}

TEST(MainMenu, CampaignShowsComingSoonAndIgnoresClicks) {
    ASSERT_TRUE(test::loadShippedRules());
    MenuGame menu(1280, 720);
    Game&    game = *menu.game;
    game.settings.shareNoticeSeen = true;
    DrawnFrame frame = menu.frame();
    EXPECT_FALSE(frame.has("COMING SOON"));
    const float y = entryCentre(frame, "CAMPAIGN");
    const float x = menuMarginFor(1280.0f) + 34.0f;
    menu.pointAt({x + 100.0f, y});
    frame = menu.frame();
    const std::optional<OverlayText> note = frame.run("COMING SOON");
    ASSERT_TRUE(note.has_value());
    EXPECT_TRUE(sameColour(note->colour, menu_palette::kAccent));
    // Greyed, and a click does nothing: no screen, no click taken.
    EXPECT_TRUE(sameColour(frame.run("CAMPAIGN")->colour, menu_palette::kDisabledText));
    game.input.mousePressed[1] = 1;
    menu.frame();
    EXPECT_EQ(game.screen, 1);
    EXPECT_FALSE(game.hud.clickTaken);
    EXPECT_FALSE(game.frontEnd.quitRequest);
}

TEST(MainMenu, EntriesLeadWhereTheySay) {
    ASSERT_TRUE(test::loadShippedRules());
    struct Case {
        const char* label;
        int32_t     screen;
        bool        quit;
    };
    const Case cases[] = {
        {"SKIRMISH", 2, false}, {"MULTIPLAYER", 5, false}, {"LOAD GAME", 9, false},
        {"OPTIONS", 3, false},  {"QUIT", 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        MenuGame menu(1920, 1080);
        Game&    game = *menu.game;
        game.settings.shareNoticeSeen = true;
        game.frontEnd.savesListed = true;
        game.savedGames = {savedRow("Kept", 5)};
        game.frontEnd.optionsReturnScreen = 4;
        game.frontEnd.savesReturnScreen = 4;
        game.multiplayer.browseRefresh = {7u, 8u};
        const DrawnFrame frame = menu.frame();
        menu.clickOn(frame, c.label);
        EXPECT_EQ(game.screen, c.screen);
        // The multiplayer menu's first list asks afresh; the second keeps its value.
        EXPECT_EQ(game.multiplayer.browseRefresh[0], c.screen == 5 ? 0u : 7u);
        EXPECT_EQ(game.multiplayer.browseRefresh[1], 8u);
        EXPECT_EQ(game.frontEnd.quitRequest, c.quit);
        EXPECT_EQ(game.frontEnd.optionsReturnScreen, c.screen == 3 ? 1 : 4);
        EXPECT_EQ(game.frontEnd.savesReturnScreen, c.screen == 9 ? 1 : 4);
        EXPECT_TRUE(game.world == nullptr);  // no match started
    }
}

TEST(MainMenu, ReportABugOpensTheReportAndEndsTheMenu) {
    ASSERT_TRUE(test::loadShippedRules());
    MenuGame menu(1280, 720);
    Game&    game = *menu.game;
    game.settings.shareNoticeSeen = true;
    DrawnFrame  frame = menu.frame();
    const float m = menuMarginFor(1280.0f);
    const std::optional<OverlayText> label = frame.run("REPORT A BUG");
    ASSERT_TRUE(label.has_value());
    EXPECT_TRUE(sameColour(label->colour, menu_palette::kText));  // outlined, enabled
    frame = menu.clickAt({1280.0f - m - 100.0f, 88.0f});
    EXPECT_EQ(game.screen, 10);
    EXPECT_FALSE(frame.has("SKIRMISH"));
    EXPECT_FALSE(frame.has("SITREP"));
}

// The header, the title block and the first entry by window height: the tight
// block below 800 px.
TEST(MainMenu, TitleBlockByWindowHeight) {
    ASSERT_TRUE(test::loadShippedRules());
    struct Case {
        int32_t width, height;
        float   top, listStart, gap;
    };
    const Case cases[] = {
        {1280, 720, 0.11f * 720.0f, 202.0f, 6.0f},
        {1280, 799, 0.11f * 799.0f, 202.0f, 6.0f},
        {1280, 800, 0.17f * 800.0f, 226.0f, 16.0f},
        {1920, 1080, 0.17f * 1080.0f, 226.0f, 16.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        MenuGame menu(c.width, c.height);
        menu.game->settings.shareNoticeSeen = true;
        const DrawnFrame frame = menu.frame();
        const float      W = static_cast<float>(c.width), H = static_cast<float>(c.height);
        const float      m = menuMarginFor(W);

        // Over the backdrop's light form: the whole screen dimmed at 0.18.
        EXPECT_TRUE(hasVertexAt(frame, {0.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 0.18f}));
        EXPECT_TRUE(hasVertexAt(frame, {W, H}, {0.0f, 0.0f, 0.0f, 0.18f}));
        EXPECT_FALSE(frame.hasColour({0.0f, 0.0f, 0.0f, 0.52f}));

        const std::optional<OverlayText> header = frame.run("ROROZEV IZUDE  //  OPERATIONS");
        ASSERT_TRUE(header.has_value());
        EXPECT_FLOAT_EQ(header->position.x, m);
        EXPECT_FLOAT_EQ(header->position.y, 40.0f);
        const std::string                version = toUpperUtf8(kVersionLabel);
        const std::optional<OverlayText> shownVersion = frame.run(version);
        ASSERT_TRUE(shownVersion.has_value());
        EXPECT_NEAR(shownVersion->position.x + spacedTextWidth(version, 1.5f, 2.5f), W - m, 1e-3f);
        EXPECT_TRUE(sameColour(shownVersion->colour, menu_palette::kWarning));

        const std::optional<OverlayText> name = frame.run("QUILLMOOR");
        ASSERT_TRUE(name.has_value());
        EXPECT_FLOAT_EQ(name->position.x, m - 4.0f);
        EXPECT_NEAR(name->position.y, c.top + 34.0f, 1e-3f);
        EXPECT_EQ(name->size, 10.0f);
        EXPECT_TRUE(hasVertexAt(frame, {m, c.top + 168.0f}, menu_palette::kAccent));  // the rule
        EXPECT_TRUE(hasVertexAt(frame, {m + 70.0f, c.top + 171.0f}, menu_palette::kAccent));

        const float y0 = c.top + c.listStart;
        const float p = std::clamp((H - 90.0f - y0 - 2.0f * c.gap) / 9.0f, 32.0f, 50.0f);
        EXPECT_NEAR(entryCentre(frame, "CAMPAIGN"), y0, 1e-3f);
        EXPECT_NEAR(entryCentre(frame, "WATCH AI BATTLE") - entryCentre(frame, "MULTIPLAYER"), p + c.gap, 1e-3f);
        EXPECT_NEAR(entryCentre(frame, "QUIT") - entryCentre(frame, "OPTIONS"), p, 1e-3f);
        const std::optional<OverlayText> sitrep = frame.run("SITREP");
        ASSERT_TRUE(sitrep.has_value());
        EXPECT_FLOAT_EQ(sitrep->position.x, m);
        EXPECT_FLOAT_EQ(sitrep->position.y, H - 54.0f);
    }
}

TEST(MainMenu, LiveLabelAndItsBlinkingDot) {
    ASSERT_TRUE(test::loadShippedRules());
    ASSERT_FALSE(rules().mapOrder.empty());
    const MapDef*   map = rules().mapOrder.front();
    const glm::vec4 liveRed(0.95f, 0.22f, 0.18f, 1.0f);
    struct Case {
        double clock;
        bool   dot;
    };
    const Case cases[] = {{0.0, true}, {0.79, true}, {0.8, false}, {1.19, false}, {1.25, true}, {7.5, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clock);
        MenuGame menu(1280, 720);
        Game&    game = *menu.game;
        game.settings.shareNoticeSeen = true;
        game.elapsed = c.clock;
        EXPECT_FALSE(menu.frame().has("AI VS AI"));  // no map, no label
        game.matchMap = map;
        const DrawnFrame  frame = menu.frame();
        const std::string live = toUpperUtf8("LIVE  .  " + map->name + "  .  AI VS AI");
        const std::optional<OverlayText> label = frame.run(live);
        ASSERT_TRUE(label.has_value());
        const float m = menuMarginFor(1280.0f);
        EXPECT_NEAR(label->position.x + spacedTextWidth(live, 1.5f, 2.5f), 1280.0f - m, 1e-3f);
        EXPECT_FLOAT_EQ(label->position.y, 720.0f - 54.0f);
        EXPECT_TRUE(sameColour(label->colour, menu_palette::kMutedText));
        const float left = label->position.x;
        EXPECT_EQ(hasVertexAt(frame, {left - 20.0f, 669.0f}, liveRed), c.dot);
        EXPECT_EQ(hasVertexAt(frame, {left - 10.0f, 679.0f}, liveRed), c.dot);
    }
}

TEST(MainMenu, CtrlShiftUDoesNothingHere) {
    ASSERT_TRUE(test::loadShippedRules());
    MenuGame menu(1280, 720);
    Game&    game = *menu.game;
    game.settings.shareNoticeSeen = true;
    bool held[kKeyCount] = {};
    held[SDL_SCANCODE_LCTRL] = held[SDL_SCANCODE_LSHIFT] = true;
    game.input.keysHeld = held;
    game.input.keysPressed[SDL_SCANCODE_U] = 1;
    const DrawnFrame frame = menu.frame();
    game.input.keysHeld = nullptr;
    EXPECT_TRUE(frame.has("SKIRMISH"));
    EXPECT_FALSE(game.settings.unlockAll);
    EXPECT_FALSE(game.unlockAll);
    EXPECT_TRUE(game.toastText.empty());
    EXPECT_FALSE(std::filesystem::exists(menu.prefPath("settings.ini")));
    EXPECT_FALSE(frame.has("ADMIN  .  ALL MISSIONS OPEN  .  CTRL+SHIFT+U"));
}

// ---------------------------------------------------------------------------
// Match-data notice
// ---------------------------------------------------------------------------

TEST(ShareNotice, ShownWhileUnseenAndInAScriptedRunOnlyWhenAsked) {
    ASSERT_TRUE(test::loadShippedRules());
    struct Case {
        bool        seen;
        const char* screenshotPath;
        const char* startScreen;
        bool        notice;
    };
    const Case cases[] = {
        {false, "", "", true},
        {true, "", "", false},
        {false, "", "notice", true},
        {false, "shot.png", "", false},
        {false, "shot.png", "setup", false},
        {false, "shot.png", "notice", true},
        {false, "shot.png", "Notice", false},  // compared exactly
        {true, "shot.png", "notice", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.screenshotPath) + " / " + c.startScreen + (c.seen ? " seen" : ""));
        MenuGame menu(1280, 720);
        Game&    game = *menu.game;
        game.settings.shareNoticeSeen = c.seen;
        game.options.screenshotPath = c.screenshotPath;
        game.options.startScreen = c.startScreen;
        const DrawnFrame frame = menu.frame();
        EXPECT_EQ(frame.has("MATCH DATA"), c.notice);
        EXPECT_EQ(frame.has("KEEP SHARING"), c.notice);
        EXPECT_EQ(frame.has("SKIRMISH"), !c.notice);
    }
}

TEST(ShareNotice, EitherButtonSavesTheNoticeSeen) {
    ASSERT_TRUE(test::loadShippedRules());
    struct Case {
        const char* button;
        bool        before, share;
        const char* line;
    };
    const Case cases[] = {
        {"KEEP SHARING", false, true, "ShareMatches = yes\n"},
        {"TURN IT OFF", true, false, "ShareMatches = no\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        MenuGame menu(1280, 720);
        Game&    game = *menu.game;
        game.settings.shareMatches = c.before;
        DrawnFrame frame = menu.frame();
        EXPECT_FALSE(std::filesystem::exists(menu.prefPath("settings.ini")));
        menu.clickOn(frame, c.button);
        EXPECT_EQ(game.settings.shareMatches, c.share);
        EXPECT_TRUE(game.settings.shareNoticeSeen);
        const std::string text = test::fileBytes(menu.prefPath("settings.ini"));
        EXPECT_NE(text.find("ShareNotice = seen\n"), std::string::npos) << text;
        EXPECT_NE(text.find(c.line), std::string::npos) << text;
        // The next frame is the main menu's.
        frame = menu.frame();
        EXPECT_TRUE(frame.has("SKIRMISH"));
        EXPECT_FALSE(frame.has("MATCH DATA"));
    }
}

// The box holds the four wrapped paragraphs; title, box and buttons stand
// where the paragraphs' height puts them.
TEST(ShareNotice, LayoutFollowsTheParagraphs) {
    ASSERT_TRUE(test::loadShippedRules());
    struct Case {
        int32_t width, height;
    };
    const Case cases[] = {{1280, 720}, {1920, 1080}, {1024, 600}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        MenuGame         menu(c.width, c.height);
        const DrawnFrame frame = menu.frame();
        const float      W = static_cast<float>(c.width), H = static_cast<float>(c.height);
        const float      m = menuMarginFor(W), w = std::min(W - 2.0f * m, 860.0f);

        // The paragraph lines: size 2, split into paragraphs where the pitch grows.
        std::vector<OverlayText> lines;
        for (const OverlayText& call : frame.calls)
            if (call.size == 2.0f) lines.push_back(call);
        ASSERT_GE(lines.size(), 4u);
        int32_t paragraphs = 1;
        for (size_t i = 1; i < lines.size(); ++i) {
            const float step = lines[i].position.y - lines[i - 1].position.y;
            EXPECT_TRUE(std::fabs(step - 23.0f) < 1e-3f || std::fabs(step - 37.0f) < 1e-3f) << step;
            if (std::fabs(step - 37.0f) < 1e-3f) ++paragraphs;
            EXPECT_LE(textWidth(lines[i].text.c_str(), 2.0f), w - 48.0f) << lines[i].text;
        }
        EXPECT_EQ(paragraphs, 4);
        EXPECT_EQ(lines.front().text.rfind("Quillmoor is in alpha,", 0), 0u);
        EXPECT_TRUE(sameColour(lines.front().colour, menu_palette::kText));
        EXPECT_TRUE(lines.back().text.ends_with("Options > Share match data.")) << lines.back().text;
        EXPECT_TRUE(sameColour(lines.back().colour, menu_palette::kMutedText));

        const float S = 23.0f * static_cast<float>(lines.size()) + 14.0f * 4.0f;
        const float y0 = std::max(70.0f, std::min(H - S - 330.0f, 0.17f * H));
        const float titleSize = H >= 800.0f ? 6.0f : 4.8f;
        const std::optional<OverlayText> title = frame.run("MATCH DATA");
        ASSERT_TRUE(title.has_value());
        EXPECT_NEAR(title->position.y, y0 + 30.0f, 1e-3f);
        EXPECT_FLOAT_EQ(title->position.x, m - 2.0f);
        ASSERT_TRUE(frame.has("BEFORE YOU PLAY"));
        const float u = y0 + 30.0f + 7.0f * titleSize + 22.0f + 24.0f;
        EXPECT_TRUE(frame.has("SHARED TO HELP TUNE THE GAME"));
        EXPECT_FLOAT_EQ(lines.front().position.x, m + 8.0f);
        EXPECT_NEAR(lines.front().position.y, u + 46.0f + 6.0f, 1e-3f);
        // The box's fill reaches 10 px below the text.
        EXPECT_TRUE(hasVertexAt(frame, {m - 16.0f + w, u + 46.0f + S + 10.0f}, {0.025f, 0.03f, 0.025f, 0.8f}));

        const float top = u + 46.0f + S + 10.0f + 24.0f;
        EXPECT_TRUE(hasVertexAt(frame, {m - 16.0f, top}, menu_palette::kAccent));  // the filled button
        EXPECT_TRUE(hasVertexAt(frame, {m + 284.0f, top + 50.0f}, menu_palette::kAccent));
        const std::optional<OverlayText> off = frame.run("TURN IT OFF");
        ASSERT_TRUE(off.has_value());
        EXPECT_NEAR(off->position.y, top + 25.0f - 6.3f, 1e-3f);
        EXPECT_NEAR(off->position.x + spacedTextWidth("TURN IT OFF", 1.8f, 2.6f) / 2.0f, m + 434.0f, 1e-3f);
        EXPECT_TRUE(frame.has("ROROZEV IZUDE  //  OPERATIONS"));
        EXPECT_TRUE(hasVertexAt(frame, {W, H}, {0.0f, 0.0f, 0.0f, 0.18f}));  // the light backdrop
    }
}

// The second paragraph names the host the summaries go to, as the uploader
// reads the address; none set: it says they stay here.
TEST(ShareNotice, NamesTheMatchDataHost) {
    ASSERT_TRUE(test::loadShippedRules());
    struct Case {
        const char* address;  // null: unset
        std::string want;
    };
    const Case cases[] = {
        {"https://matches.example.org/api/matches", "match-data service at matches.example.org."},
        {"https://user:secret@stats.example.net:8443/matches?key=1", "match-data service at stats.example.net."},
        {"http://[::1]:9000/matches", "match-data service at [::1]."},
        {"https://bare.example.org", "match-data service at bare.example.org."},
        {"none", "this copy names none, so they wait on this computer"},
        {nullptr, "this copy names none, so they wait on this computer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address ? c.address : "(unset)");
        test::ScopedEnv  url("BKN_MATCH_URL", c.address);
        MenuGame         menu(1280, 720);
        const DrawnFrame frame = menu.frame();
        std::string      text;
        for (const OverlayText& call : frame.calls)
            if (call.size == 2.0f) text += call.text + " ";
        EXPECT_NE(text.find(c.want), std::string::npos) << text;
        EXPECT_EQ(text.find("secret"), std::string::npos);
        EXPECT_NE(text.find("what each side built and lost, money and armies over time, the AI's settings and who "
                            "won."),
                  std::string::npos)
            << text;
    }
}

// ---------------------------------------------------------------------------
// SITREP ticker
// ---------------------------------------------------------------------------

TEST(Sitrep, EmptyListDrawsNothing) {
    Rules      empty;
    MenuGame   menu(1280, 720);
    Game&      game = *menu.game;
    game.world = std::make_unique<MatchWorld>(empty);
    game.settings.shareNoticeSeen = true;
    ASSERT_TRUE(game.currentRules().menu.Sitrep.empty());
    const DrawnFrame frame = menu.frame();
    EXPECT_TRUE(frame.has("SKIRMISH"));
    EXPECT_FALSE(frame.has("SITREP"));
    EXPECT_FALSE(frame.has("LAST STAND"));  // nor a wave mission
    for (const OverlayText& call : frame.calls)  // no line where the ticker's would stand
        EXPECT_FALSE(call.size == 1.7f && call.position.y == 720.0f - 56.0f) << call.text;

    game.drawSitrep(100.0f, 600.0f);
    EXPECT_TRUE(game.renderer.overlayLayers[game.renderer.overlayLayer].vertices.empty());
}

TEST(Sitrep, ALineEverySevenSecondsFadingAtItsEnds) {
    ASSERT_TRUE(test::loadShippedRules());
    const std::vector<std::string>& lines = rules().menu.Sitrep;
    ASSERT_EQ(lines.size(), 3u);
    struct Case {
        double clock;
        size_t line;
        float  alpha;
    };
    const Case cases[] = {
        {0.0, 0, 0.0f},  {0.3, 0, 0.5f},  {0.6, 0, 1.0f},   {3.5, 0, 1.0f},  {6.7, 0, 0.5f},
        {7.0, 1, 0.0f},  {7.45, 1, 0.75f}, {13.9, 1, 1.0f / 6.0f}, {14.3, 2, 0.5f}, {21.3, 0, 0.5f},
        {703.5, 1, 1.0f},  // 100 lines on: 100 mod 3
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clock);
        Game game;
        game.input.pixelWidth = 1280;
        game.input.pixelHeight = 720;
        game.elapsed = c.clock;
        std::vector<OverlayText> calls;
        game.renderer.textLog = &calls;
        game.drawSitrep(100.0f, 600.0f);
        game.renderer.textLog = nullptr;
        ASSERT_FALSE(calls.empty());
        std::string label;
        for (const OverlayText& call : calls) {
            if (call.size != 1.5f) continue;
            label += call.text;
            EXPECT_TRUE(sameColour(call.colour, accentAt(call.colour[3])));
            EXPECT_NEAR(call.colour[3], c.alpha, 1e-4f);
        }
        EXPECT_EQ(label, "SITREP");
        const OverlayText& line = calls.back();
        EXPECT_EQ(line.text, lines[c.line]);
        EXPECT_EQ(line.size, 1.7f);
        EXPECT_FLOAT_EQ(line.position.x, 100.0f + spacedTextWidth("SITREP", 1.5f, 2.5f) + 16.0f);
        EXPECT_FLOAT_EQ(line.position.y, 598.0f);
        EXPECT_FLOAT_EQ(line.colour[0], 0.80f);
        EXPECT_FLOAT_EQ(line.colour[1], 0.79f);
        EXPECT_FLOAT_EQ(line.colour[2], 0.72f);
        EXPECT_NEAR(line.colour[3], c.alpha, 1e-4f);
    }
}

// ---------------------------------------------------------------------------
// Leaving the menus: real starts on small maps
// ---------------------------------------------------------------------------

// A wave mission on the small three-start map, taking the shipped last
// stand's place (whose map is large).
constexpr const char* kSmallStand =
    "[Mission TrioStand]\nName = Trio Stand\nMap = Trio\n"
    "Player = AtlanticCompact Human money 8000\nPlayer = RedDirectorate Script base no\n"
    "Area = Gate 128 128 30\nArea = North 128 220 20\n"
    "Objective = Survive Primary Hold the gate\n"
    "Waves = 1 Gate\nWaveFrom = North\nWaveUnit = RifleInfantry count 1\n";

class LeavingMenus : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        namespace fs = std::filesystem;
        folder_ = new test::TempDir;
        const std::string data = test::copyDataWithSmallMaps(*folder_);
        fs::remove(fs::path(data) / "missions" / "laststand.ini");
        std::ofstream(fs::path(data) / "missions" / "smallstand.ini") << kSmallStand;
        test::menuBattleOnDuo(data);
        std::string error;
        loaded_ = Rules::loadAll(rules(), data, error);
        loadError_ = error;
    }
    static void TearDownTestSuite() {
        std::string error;
        Rules::loadAll(rules(), test::shippedDataDir(), error);
        delete folder_;
        folder_ = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(loaded_) << loadError_; }

    // Every seat in play of the started match has a computer player.
    static bool allComputer(const Game& game) {
        if (game.world == nullptr) return false;
        MatchWorld& world = *game.world;
        for (int32_t seat = 0; seat < world.seatsInPlay(); ++seat)
            if (world.findAiState(seat) == nullptr) return false;
        return world.seatsInPlay() >= 2;
    }

    static inline test::TempDir* folder_ = nullptr;
    static inline bool           loaded_ = false;
    static inline std::string    loadError_;
};

TEST_F(LeavingMenus, GoToMainMenuStagesTheBackdropBattle) {
    ASSERT_EQ(rules().menuBattle.Map, "Duo");
    MenuGame menu(1280, 720, 4);
    Game&    game = *menu.game;
    game.options.seed = 5;
    game.settings.skirmishMap = "Trio";
    game.frontEnd.savesListed = true;
    game.options.mission = "TrioStand";
    game.replayPlayback = true;
    game.options.editorHost = true;
    game.options.showcase = true;
    game.options.menuBattle = true;
    game.spectating = true;
    game.gameSpeed = 8;
    game.goToMainMenu();
    EXPECT_EQ(game.screen, 1);
    EXPECT_FALSE(game.frontEnd.savesListed);
    EXPECT_EQ(game.options.stressCount, 0);
    EXPECT_TRUE(game.options.mission.empty());
    EXPECT_FALSE(game.replayPlayback);
    EXPECT_FALSE(game.options.editorHost);
    EXPECT_FALSE(game.options.showcase);
    EXPECT_FALSE(game.options.menuBattle);
    EXPECT_TRUE(game.menuBackdrop);
    EXPECT_FALSE(game.spectating);
    EXPECT_EQ(game.gameSpeed, 1);
    // The backdrop battle on the [MenuBattle] map, not the skirmish map.
    ASSERT_NE(game.world, nullptr);
    ASSERT_NE(game.matchMap, nullptr);
    EXPECT_EQ(game.matchMap->id, "Duo");
    EXPECT_TRUE(game.menuBattleStaged);
    EXPECT_TRUE(allComputer(game));
    EXPECT_TRUE(game.world->recorder == nullptr);  // nothing of it recorded
    // The menu shows it live.
    game.settings.shareNoticeSeen = true;
    EXPECT_TRUE(menu.frame().has(toUpperUtf8("LIVE  .  " + game.matchMap->name + "  .  AI VS AI")));
}

// Leaving a running skirmish for the main menu keeps it as the autosave, which
// the menu then lists.
TEST_F(LeavingMenus, GoToMainMenuAutosavesTheRunningMatch) {
    MenuGame menu(1280, 720, 4);
    Game&    game = *menu.game;
    game.options.seed = 5;
    game.options.mainMenuAtStart = false;
    game.settings.shareNoticeSeen = true;
    game.settings.skirmishMap = "Trio";
    game.startMatch();
    ASSERT_NE(game.world, nullptr);
    for (int32_t i = 0; i < 3; ++i) game.world->tick(kTickSeconds);
    ASSERT_TRUE(game.canSave());
    game.frontEnd.savesListed = true;
    game.goToMainMenu();
    EXPECT_TRUE(std::filesystem::exists(menu.prefPath("saves/autosave.save")));
    EXPECT_EQ(game.screen, 1);
    ASSERT_NE(game.matchMap, nullptr);
    EXPECT_EQ(game.matchMap->id, "Duo");
    const DrawnFrame frame = menu.frame();
    EXPECT_TRUE(frame.has("CONTINUE"));
    EXPECT_TRUE(frame.has("LOAD GAME"));
}

TEST_F(LeavingMenus, WatchAiBattleGivesEverySeatTheComputer) {
    MenuGame menu(1280, 720);
    Game&    game = *menu.game;
    game.options.seed = 5;
    game.settings.shareNoticeSeen = true;
    game.settings.skirmishMap = "Trio";
    game.settings.slots[2] = SettingsSlot{.seatKind = kSlotAI};
    game.replayPlayback = true;
    game.options.showcase = true;
    game.options.stressCount = 2;
    game.options.mission = "TrioStand";
    game.menuBackdrop = true;
    const DrawnFrame frame = menu.frame();
    menu.clickOn(frame, "WATCH AI BATTLE");
    EXPECT_EQ(game.screen, 0);
    EXPECT_FALSE(game.menuBackdrop);
    EXPECT_TRUE(game.spectating);
    EXPECT_TRUE(game.options.mission.empty());
    EXPECT_FALSE(game.options.showcase);
    EXPECT_FALSE(game.replayPlayback);
    EXPECT_EQ(game.options.stressCount, 0);
    ASSERT_NE(game.matchMap, nullptr);
    EXPECT_EQ(game.matchMap->id, "Trio");
    EXPECT_EQ(game.world->seatsInPlay(), 3);
    EXPECT_TRUE(allComputer(game));
    // The settings went to disk before the start.
    EXPECT_NE(test::fileBytes(menu.prefPath("settings.ini")).find("Map = Trio\n"), std::string::npos);
}

TEST_F(LeavingMenus, LastStandStartsTheWaveMissionOnItsMap) {
    MenuGame menu(1280, 720);
    Game&    game = *menu.game;
    game.options.seed = 5;
    game.settings.shareNoticeSeen = true;
    game.settings.bestWaves["TrioStand"] = {4, 200};
    game.spectating = true;
    game.menuBackdrop = true;
    game.options.menuBattle = true;
    game.options.stressCount = 3;
    game.options.showcase = true;
    game.replayPlayback = true;
    const DrawnFrame frame = menu.frame();
    EXPECT_TRUE(frame.has("BEST  WAVE 4"));
    const DrawnFrame after = menu.clickOn(frame, "LAST STAND");
    EXPECT_EQ(game.screen, 0);
    EXPECT_EQ(game.options.mission, "TrioStand");
    EXPECT_FALSE(game.menuBackdrop);
    EXPECT_FALSE(game.spectating);
    EXPECT_FALSE(game.options.menuBattle);
    EXPECT_FALSE(game.options.showcase);
    EXPECT_FALSE(game.replayPlayback);
    EXPECT_EQ(game.options.stressCount, 0);
    ASSERT_NE(game.matchMap, nullptr);
    EXPECT_EQ(game.matchMap->id, "Trio");
    ASSERT_NE(game.world->missionRuntime.mission, nullptr);
    EXPECT_EQ(game.world->missionRuntime.mission->id, "TrioStand");
    EXPECT_EQ(game.world->findAiState(0), nullptr);  // the player's own seat
    // The frame's menu ended at the click.
    EXPECT_FALSE(after.has("SHOWCASE"));
}

TEST_F(LeavingMenus, ShowcaseStartsOnItsOwnGround) {
    MenuGame menu(1280, 720);
    Game&    game = *menu.game;
    game.options.seed = 5;
    game.settings.shareNoticeSeen = true;
    game.menuBackdrop = true;
    game.spectating = true;
    const DrawnFrame frame = menu.frame();
    const DrawnFrame after = menu.clickOn(frame, "SHOWCASE");
    EXPECT_EQ(game.screen, 0);
    EXPECT_TRUE(game.options.showcase);
    EXPECT_FALSE(game.menuBackdrop);
    EXPECT_FALSE(game.spectating);
    ASSERT_NE(game.world, nullptr);
    EXPECT_EQ(game.matchMap, nullptr);  // generated ground
    EXPECT_FALSE(after.has("OPTIONS"));
}

// CONTINUE with a save that cannot be read: back to the main menu over the
// backdrop battle with the status line's word, and the list read again.
TEST_F(LeavingMenus, ContinueWithAnUnreadableSave) {
    MenuGame menu(1280, 720);
    Game&    game = *menu.game;
    game.options.seed = 5;
    game.settings.shareNoticeSeen = true;
    game.frontEnd.savesListed = true;
    game.savedGames = {savedRow("Gone", 90)};
    const DrawnFrame frame = menu.frame();
    ASSERT_TRUE(frame.has("GONE  01:30"));
    const DrawnFrame after = menu.clickOn(frame, "CONTINUE");
    EXPECT_EQ(game.toastText, "Could not read that save");
    EXPECT_FALSE(game.frontEnd.savesListed);
    EXPECT_EQ(game.screen, 1);
    EXPECT_TRUE(game.menuBackdrop);
    ASSERT_NE(game.matchMap, nullptr);
    EXPECT_EQ(game.matchMap->id, "Duo");
    EXPECT_FALSE(after.has("SKIRMISH"));
    EXPECT_FALSE(menu.frame().has("CONTINUE"));  // listed again: the folder has none
}

}  // namespace
}  // namespace bkn::main_menu_test
