// The multiplayer menu and its game browser without a window: the made-up
// rows and their rule, the table's rows, clicks, scrolling and selection, the
// list buttons, the menu's panels with and without Steam, and the address
// typed with keys. Pasting and the menu under BKN_FAKE_GAMES are the window
// tests' (multiplayer_menu_gl_test.cpp).

#include "menu_frame.h"
#include "multiplayer_stand_in.h"

#include "data/rules.h"
#include "document_load.h"
#include "frontend/widget_kit.h"
#include "net/steam_services.h"

#include <SDL3/SDL_scancode.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace bkn::multiplayer_menu_test {

using test::DrawnFrame;
using test::MenuGame;

const glm::vec4 kText = {0.9f, 0.88f, 0.8f, 1.0f};
const glm::vec4 kDim = {0.55f, 0.55f, 0.5f, 1.0f};
const glm::vec4 kAccent = {0.95f, 0.7f, 0.25f, 1.0f};
const glm::vec4 kThisBuild = {0.55f, 0.95f, 0.45f, 1.0f};
const glm::vec4 kOtherBuild = {1.0f, 0.45f, 0.35f, 1.0f};
const glm::vec4 kFreeSeat = {1.0f, 1.0f, 1.0f, 0.15f};

bool sameColour(const float* colour, const glm::vec4& expected) {
    return colour[0] == expected.r && colour[1] == expected.g && colour[2] == expected.b && colour[3] == expected.a;
}

// Previews already made for every map, so that nothing here needs a GL context.
void fakePreviews(Game& game) {
    for (const MapDef* map : rules().mapOrder) game.mapPreviews[map] = 11u;
}

//-----------------------------------------------------------------------------
// The browser's table alone
//-----------------------------------------------------------------------------

// The table at (80, 100), 1120 px wide, as tall as `rows` whole rows.
constexpr glm::vec2 kTableMin = {80.0f, 100.0f};
glm::vec2 tableMax(int32_t rows) { return {1200.0f, 100.0f + 24.0f + 46.0f * float(rows) + 10.0f}; }
// The middle of row i of the table when it is scrolled to the top.
glm::vec2 rowPoint(int32_t i) { return {600.0f, 124.0f + 46.0f * float(i) + 23.0f}; }

// One frame of whatever draw does, read as MenuGame reads a frame; this
// frame's clicks and wheel are cleared after it.
DrawnFrame drawnBy(Game& game, const std::function<void()>& draw) {
    DrawnFrame drawn;
    for (OverlayLayer& layer : game.renderer.overlayLayers) {
        layer.vertices.clear();
        layer.runs.clear();
    }
    game.hud.clickTaken = false;
    game.renderer.textLog = &drawn.calls;
    draw();
    game.renderer.textLog = nullptr;
    for (OverlayLayer& layer : game.renderer.overlayLayers)
        drawn.vertices.insert(drawn.vertices.end(), layer.vertices.begin(), layer.vertices.end());
    game.input.wheel = 0.0f;
    std::memset(game.input.mousePressed, 0, sizeof game.input.mousePressed);
    return drawn;
}

DrawnFrame tableFrame(Game& game, const std::vector<GameListing>& rows, BrowseSelection& selection,
                      int32_t visible = 13) {
    fakePreviews(game);
    return drawnBy(game, [&] {
        game.drawGameBrowser(kTableMin, tableMax(visible), rows, selection, true, "Nothing listed");
    });
}

DrawnFrame clickRow(Game& game, const std::vector<GameListing>& rows, BrowseSelection& selection, int32_t row) {
    game.input.mouseX = rowPoint(row).x;
    game.input.mouseY = rowPoint(row).y;
    game.input.mousePressed[kLeftButton] = 1;
    DrawnFrame drawn = tableFrame(game, rows, selection);
    game.input.mouseX = game.input.mouseY = -100.0f;
    return drawn;
}

// The texts drawn in the band of row i (scrolled to the top).
std::vector<OverlayText> rowTexts(const DrawnFrame& drawn, int32_t i) {
    const float              top = 124.0f + 46.0f * float(i);
    std::vector<OverlayText> texts;
    for (const OverlayText& text : drawn.calls)
        if (text.position.y >= top && text.position.y < top + 46.0f) texts.push_back(text);
    return texts;
}

// Quads of exactly this colour in the band of row i.
int32_t quadsInRow(const DrawnFrame& drawn, int32_t i, const glm::vec4& colour) {
    const float top = 124.0f + 46.0f * float(i);
    int32_t     vertices = 0;
    for (const OverlayVertex& v : drawn.vertices)
        if (v.y >= top + 2.0f && v.y <= top + 44.0f && sameColour(&v.r, colour)) ++vertices;
    return vertices / 6;
}

//-----------------------------------------------------------------------------
// Made-up rows
//-----------------------------------------------------------------------------

TEST(FakeGames, TheCountIsTheLeadingNumberHeldTo200) {
    struct Case {
        const char* value;  // null: unset
        int32_t     count;
    };
    const Case cases[] = {
        {nullptr, 0},  {"", 0},        {"nosteam", -1}, {"NoSteam", 0},     {"nosteam ", 0},
        {"7", 7},      {"500", 200},   {"-3", 0},       {"  +12 games", 12}, {"abc", 0},
        {"200", 200},  {"0", 0},       {"99999999999999999999999", 200},    {"3.9", 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseFakeGamesCount(c.value), c.count) << (c.value != nullptr ? c.value : "(unset)");
}

TEST(FakeGames, RowsCycleHostsMapsSeatsAndBuilds) {
    ASSERT_TRUE(test::loadShippedRules());
    const std::vector<MapDef*>& maps = rules().mapOrder;
    ASSERT_FALSE(maps.empty());
    const std::string              build = "0.22a+1234abcd";
    const std::vector<GameListing> steam = makeFakeGames(26, true, build);
    ASSERT_EQ(steam.size(), 26u);
    for (int32_t i = 0; i < 26; ++i) {
        const GameListing& row = steam[size_t(i)];
        SCOPED_TRACE(i);
        EXPECT_EQ(row.hostName, steam[size_t(i % 12)].hostName);
        EXPECT_EQ(row.mapName, maps[size_t(i) % maps.size()]->name);
        EXPECT_EQ(row.seatLimit, i % 3 + 2);
        EXPECT_EQ(row.playerCount, (7 * i) % row.seatLimit + 1);
        EXPECT_EQ(row.lobby, uint64_t(i) + 1000u);
        EXPECT_EQ(row.ip, 0u);
    }
    struct Case {
        int32_t     row;
        const char* build;
    };
    const Case builds[] = {{0, "0.22a+1234abcd"}, {3, "0.22a+0badf00d"}, {5, "0.05+12345678"},
                           {8, "0.22a+0badf00d"}, {10, "0.22a+1234abcd"}, {12, "0.05+12345678"}};
    for (const Case& c : builds) EXPECT_EQ(steam[size_t(c.row)].hostBuild, c.build) << c.row;

    // Twelve names of their own, one beyond ASCII, one too long for a column.
    std::vector<std::string> names;
    bool                     wide = false, longName = false;
    for (int32_t i = 0; i < 12; ++i) {
        const std::string& name = steam[size_t(i)].hostName;
        EXPECT_EQ(std::count(names.begin(), names.end(), name), 0) << name;
        names.push_back(name);
        wide = wide || std::any_of(name.begin(), name.end(), [](char c) { return (unsigned char)c >= 0x80; });
        longName = longName || name.size() >= 40;
    }
    EXPECT_TRUE(wide);
    EXPECT_TRUE(longName);

    const std::vector<GameListing> lan = makeFakeGames(3, false, build);
    ASSERT_EQ(lan.size(), 3u);
    for (int32_t i = 0; i < 3; ++i) {
        const GameListing& row = lan[size_t(i)];
        EXPECT_EQ(addressText({row.ip, row.port}), "192.168.1." + std::to_string(i + 20) + ":47910");
        EXPECT_EQ(row.lobby, 0u);
    }
    EXPECT_TRUE(makeFakeGames(0, true, build).empty());
}

TEST(FakeGames, FindMapByNameComparesTheWholeNameExactly) {
    ASSERT_TRUE(test::loadShippedRules());
    const MapDef* first = rules().mapOrder.front();
    std::string   upper = first->name;
    for (char& c : upper) c = char(std::toupper((unsigned char)c));
    ASSERT_NE(upper, first->name);
    struct Case {
        std::string   name;
        const MapDef* found;
    };
    const Case cases[] = {
        {first->name, first}, {upper, nullptr}, {first->name + " ", nullptr}, {"No such map", nullptr}};
    for (const Case& c : cases) EXPECT_EQ(findMapByName(c.name), c.found) << c.name;
}

//-----------------------------------------------------------------------------
// The table
//-----------------------------------------------------------------------------

TEST(GameBrowser, RowsShowPlayersSeatsAndBuild) {
    MenuGame menu;
    Game&    game = *menu.game;
    std::vector<GameListing> rows = makeFakeGames(12, true, cachedBuildId());
    rows.push_back({.hostName = "Full House", .mapName = "Nowhere Known", .hostBuild = "1.0", .playerCount = 3,
                    .seatLimit = 3});
    BrowseSelection  selection;
    const DrawnFrame drawn = tableFrame(game, rows, selection);

    struct Case {
        int32_t     row;
        const char* players;
        bool        dim;  // a full game
        int32_t     taken, free;
        const char* build;
        glm::vec4   buildColour;
    };
    const Case cases[] = {
        {0, "1 / 2", false, 1, 1, "This build", kThisBuild},   {2, "3 / 4", false, 3, 1, "This build", kThisBuild},
        {3, "2 / 2", true, 2, 0, "Other build", kOtherBuild},  {5, "4 / 4", true, 4, 0, "Version 0.05", kOtherBuild},
        {8, "1 / 4", false, 1, 3, "Other build", kOtherBuild}, {12, "3 / 3", true, 3, 0, "Version 1.0", kOtherBuild},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        const std::vector<OverlayText> texts = rowTexts(drawn, c.row);
        const auto players =
            std::find_if(texts.begin(), texts.end(), [&](const OverlayText& t) { return t.text == c.players; });
        ASSERT_NE(players, texts.end());
        EXPECT_TRUE(sameColour(players->colour, c.dim ? kDim : kText));
        EXPECT_EQ(quadsInRow(drawn, c.row, kAccent), c.taken);
        EXPECT_EQ(quadsInRow(drawn, c.row, kFreeSeat), c.free);
        const auto build =
            std::find_if(texts.begin(), texts.end(), [](const OverlayText& t) { return t.size == 1.7f; });
        ASSERT_NE(build, texts.end());
        EXPECT_EQ(build->text, c.build);
        EXPECT_TRUE(sameColour(build->colour, c.buildColour));
    }
    // A name beyond ASCII stands whole; the long one is cut to its column.
    const std::vector<OverlayText> second = rowTexts(drawn, 1);
    EXPECT_TRUE(
        std::any_of(second.begin(), second.end(), [&](const OverlayText& t) { return t.text == rows[1].hostName; }));
    const OverlayText host = rowTexts(drawn, 5).front();
    EXPECT_NE(host.text, rows[5].hostName);
    EXPECT_TRUE(host.text.ends_with("...")) << host.text;
    EXPECT_TRUE(rows[5].hostName.starts_with(host.text.substr(0, host.text.size() - 3)));
    for (const char* header : {"HOST", "MAP", "PLAYERS", "BUILD"}) EXPECT_TRUE(drawn.has(header)) << header;
}

TEST(GameBrowser, ASecondClickWithinTheDoubleClickTimeJoins) {
    MenuGame menu;
    Game&    game = *menu.game;
    const std::vector<GameListing> rows = makeFakeGames(4, true, cachedBuildId());
    struct Case {
        int32_t secondRow;
        double  after;  // seconds after the first click
        bool    joins;
    };
    const Case cases[] = {{1, 0.3, true}, {1, 0.5, false}, {2, 0.2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.secondRow << " after " << c.after);
        BrowseSelection selection;
        game.multiplayer.listedMapName.clear();
        game.elapsed = 10.0;
        clickRow(game, rows, selection, 1);
        EXPECT_EQ(selection.selected, 1);
        EXPECT_EQ(selection.clickTime, 10.0);
        EXPECT_EQ(game.multiplayer.listedMapName, "");
        game.elapsed = 10.0 + c.after;
        clickRow(game, rows, selection, c.secondRow);
        EXPECT_EQ(game.multiplayer.listedMapName, c.joins ? rows[1].mapName : "");
        if (!c.joins) {
            EXPECT_EQ(selection.selected, c.secondRow);
            EXPECT_EQ(selection.clickTime, 10.0 + c.after);
        }
    }
}

TEST(GameBrowser, TheWheelScrollsUpToTheLastFullPage) {
    MenuGame menu;
    Game&    game = *menu.game;
    const std::vector<GameListing> rows = makeFakeGames(20, true, cachedBuildId());
    BrowseSelection                selection;
    struct Step {
        float wheel;
        bool  over;  // the mouse over the table
        float scroll;
    };
    // Five rows show: fifteen are hidden.
    const Step steps[] = {{-100.0f, true, 15.0f}, {3.0f, true, 12.0f}, {-2.0f, false, 12.0f},
                          {0.5f, true, 11.5f},    {100.0f, true, 0.0f}, {-15.0f, true, 15.0f}};
    for (const Step& s : steps) {
        game.input.mouseX = s.over ? 600.0f : 50.0f;
        game.input.mouseY = 200.0f;
        game.input.wheel = s.wheel;
        const DrawnFrame drawn = tableFrame(game, rows, selection, 5);
        EXPECT_EQ(selection.scroll, s.scroll) << s.wheel;
    }
    // The last page: its top row is row 15, and the thumb sits at the track's end.
    game.input.mouseX = game.input.mouseY = -100.0f;
    const DrawnFrame last = tableFrame(game, rows, selection, 5);
    EXPECT_EQ(rowTexts(last, 0).front().text, rows[15].hostName);
    float thumbBottom = 0.0f;
    for (const OverlayVertex& v : last.vertices)
        if (sameColour(&v.r, kAccent) && v.x >= 1194.0f) thumbBottom = std::max(thumbBottom, v.y);
    EXPECT_FLOAT_EQ(thumbBottom, 124.0f + 5.0f * 46.0f);

    // Fewer rows than fit: nothing to scroll.
    BrowseSelection few;
    game.input.mouseX = 600.0f;
    game.input.mouseY = 200.0f;
    game.input.wheel = -4.0f;
    tableFrame(game, makeFakeGames(3, true, cachedBuildId()), few, 5);
    EXPECT_EQ(few.scroll, 0.0f);
}

TEST(GameBrowser, ASelectionPastAShrunkenListIsDropped) {
    MenuGame menu;
    Game&    game = *menu.game;
    const std::vector<GameListing> rows = makeFakeGames(5, true, cachedBuildId());
    struct Case {
        int32_t selected, kept;
        size_t  count;
    };
    const Case cases[] = {{7, -1, 5}, {5, -1, 5}, {4, 4, 5}, {0, -1, 0}, {-1, -1, 5}};
    for (const Case& c : cases) {
        BrowseSelection selection{.selected = c.selected};
        const std::vector<GameListing> shown(rows.begin(), rows.begin() + std::ptrdiff_t(c.count));
        tableFrame(game, shown, selection);
        EXPECT_EQ(selection.selected, c.kept) << c.selected << " of " << c.count;
    }
}

TEST(GameBrowser, AnEmptyListSaysSoOverARunningMarker) {
    MenuGame menu;
    Game&    game = *menu.game;
    struct Case {
        double elapsed;
        float  markerCentre;  // the track runs from 490 to 790
    };
    const Case cases[] = {{0.0, 490.0f}, {0.7, 595.0f}, {2.7, 595.0f}, {3.0, 640.0f}};
    for (const Case& c : cases) {
        game.elapsed = c.elapsed;
        BrowseSelection  selection{.selected = 2};
        const DrawnFrame drawn = tableFrame(game, {}, selection);
        EXPECT_EQ(selection.selected, -1);
        const std::optional<OverlayText> text = drawn.run("Nothing listed");
        ASSERT_TRUE(text.has_value());
        EXPECT_TRUE(sameColour(text->colour, kDim));
        EXPECT_FLOAT_EQ(text->position.x + 0.5f * textWidth("Nothing listed", 1.8f), 640.0f);
        float left = 1e9f, right = -1e9f;
        for (const OverlayVertex& v : drawn.vertices)
            if (sameColour(&v.r, accentAt(0.7f))) {
                left = std::min(left, v.x);
                right = std::max(right, v.x);
            }
        EXPECT_FLOAT_EQ(0.5f * (left + right), c.markerCentre) << c.elapsed;
        EXPECT_FLOAT_EQ(right - left, 40.0f);
    }
}

TEST(GameBrowser, JoinNeedsASelectedRowAndRefreshClearsBothValues) {
    MenuGame menu;
    Game&    game = *menu.game;
    const std::vector<GameListing> rows = makeFakeGames(4, true, cachedBuildId());
    struct Case {
        const char* button;
        int32_t     selected;
        bool        joining;
        std::string listed;
    };
    const Case cases[] = {{"JOIN", -1, false, ""},
                          {"JOIN", 9, false, ""},
                          {"JOIN", 2, true, rows[2].mapName},
                          {"REFRESH", 2, false, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.button << " " << c.selected);
        game.multiplayer.listedMapName.clear();
        game.multiplayer.browseRefresh = {5u, 6u};
        BrowseSelection selection{.selected = c.selected};
        bool            joining = false;
        const auto      buttons = [&] {
            joining = game.drawBrowserButtons({80.0f, 100.0f}, {1200.0f, 400.0f}, rows, selection, true);
        };
        const DrawnFrame shown = drawnBy(game, buttons);
        const std::optional<OverlayText> label = shown.run(c.button);
        ASSERT_TRUE(label.has_value());
        game.input.mouseX = label->position.x + 4.0f;
        game.input.mouseY = label->position.y + 4.0f;
        game.input.mousePressed[kLeftButton] = 1;
        drawnBy(game, buttons);
        EXPECT_EQ(joining, c.joining);
        EXPECT_EQ(game.multiplayer.listedMapName, c.listed);
        const bool refreshed = std::string(c.button) == "REFRESH";
        EXPECT_EQ(game.multiplayer.browseRefresh[0], refreshed ? 0u : 5u);
        EXPECT_EQ(game.multiplayer.browseRefresh[1], refreshed ? 0u : 6u);
    }
}

//-----------------------------------------------------------------------------
// The menu
//-----------------------------------------------------------------------------

// Steam said to run, or not, for the test's lifetime.
class SteamRunning {
public:
    explicit SteamRunning(bool on) : was_(steamServicesState().available) { steamServicesState().available = on; }
    ~SteamRunning() { steamServicesState().available = was_; }
    SteamRunning(const SteamRunning&) = delete;
    SteamRunning& operator=(const SteamRunning&) = delete;

private:
    bool was_;
};

// How many table rows the frame drew: their "n / m" texts.
int32_t drawnRows(const DrawnFrame& drawn) {
    int32_t rows = 0;
    for (const OverlayText& text : drawn.calls) rows += text.size == 2.0f && text.text.find(" / ") != std::string::npos;
    return rows;
}

TEST(MultiplayerMenu, WithoutSteamOneHostButtonAndTheSteamState) {
    if (fakeGamesCount() != 0) GTEST_SKIP() << "BKN_FAKE_GAMES is set";
    const SteamRunning steam(false);
    MenuGame           menu(1280, 720, 5);
    Game&              game = *menu.game;
    fakePreviews(game);
    game.session = test::idleSession();
    game.session->lanGames = makeFakeGames(2, false, cachedBuildId());
    const DrawnFrame drawn = menu.frame();
    for (const char* text : {"HOST A GAME", "Pick a game below and Join, or double-click it", "ONLINE GAMES  //  STEAM",
                             "ON YOUR NETWORK  //  LAN", "IP address, e.g. 192.168.1.20", "BACK", "JOIN BY ADDRESS"})
        EXPECT_TRUE(drawn.has(text)) << text;
    EXPECT_FALSE(drawn.has("HOST ONLINE (STEAM)"));
    const std::optional<OverlayText> note = drawn.run("OFFLINE  .  ONLINE PLAY NEEDS STEAM RUNNING");
    ASSERT_TRUE(note.has_value());
    EXPECT_TRUE(sameColour(note->colour, kOtherBuild));
    EXPECT_TRUE(drawn.has(steamStatusText()));
    EXPECT_EQ(drawnRows(drawn), 2);

    bool callsign = false;
    for (const OverlayText& run : drawn.runs())
        callsign = callsign || (run.text.starts_with("CALLSIGN  ") && run.text.ends_with("   .   BUILD  0.22A"));
    EXPECT_TRUE(callsign);

    // A failed join's line under the panels, in the error colour; Back ends the session and the line.
    game.multiplayer.status = "Can't join: the host did not answer";
    const DrawnFrame failed = menu.frame();
    const std::optional<OverlayText> status = failed.run(game.multiplayer.status);
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(sameColour(status->colour, kOtherBuild));
    EXPECT_EQ(status->position.y, 720.0f - 92.0f - 50.0f + 10.0f);
    menu.clickOn(failed, "BACK");
    EXPECT_EQ(game.screen, 1);
    EXPECT_TRUE(game.session == nullptr);
    EXPECT_EQ(game.multiplayer.status, "");
}

TEST(MultiplayerMenu, WithSteamBothListsShareTheHeight) {
    if (fakeGamesCount() != 0) GTEST_SKIP() << "BKN_FAKE_GAMES is set";
    const SteamRunning steam(true);
    struct Case {
        int32_t steamRows, lanRows;
        int32_t drawn;  // both tables' rows
        bool    steamEmpty;
    };
    // Five Steam rows or more leave the local network two rows; fewer, three.
    const Case cases[] = {{6, 4, 6 + 2, false}, {3, 4, 3 + 3, false}, {3, 0, 3, false}, {0, 1, 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.steamRows << " and " << c.lanRows);
        MenuGame menu(1920, 1080, 5);
        Game&    game = *menu.game;
        fakePreviews(game);
        game.session = test::idleSession();
        game.session->steamGames = makeFakeGames(c.steamRows, true, cachedBuildId());
        game.session->lanGames = makeFakeGames(c.lanRows, false, cachedBuildId());
        const DrawnFrame drawn = menu.frame();
        for (const char* text : {"HOST ONLINE (STEAM)", "HOST ON YOUR NETWORK"}) EXPECT_TRUE(drawn.has(text)) << text;
        EXPECT_FALSE(drawn.has("HOST A GAME"));
        EXPECT_TRUE(drawn.has(std::to_string(c.steamRows) + " OPEN"));
        EXPECT_EQ(drawnRows(drawn), c.drawn);
        EXPECT_EQ(drawn.has("No open games yet: host one and invite your friends"), c.steamEmpty);
        EXPECT_EQ(drawn.has("Looking...   (the host must be on the same network)"), c.lanRows == 0);
    }
}

TEST(MultiplayerMenu, KeysTypeTheAddress) {
    MenuGame menu(1280, 720, 5);
    Game&    game = *menu.game;
    bool     held[kKeyCount] = {};
    game.input.keysHeld = held;
    struct Step {
        std::vector<SDL_Scancode> keys;
        bool                      shift;
        std::string               address;
    };
    const std::string full(kJoinAddressBytes, '7');
    const std::vector<std::vector<Step>> sessions = {
        {{{SDL_SCANCODE_KP_1}, false, "1"},
         {{SDL_SCANCODE_KP_9}, false, "19"},
         {{SDL_SCANCODE_KP_2}, false, "192"},
         {{SDL_SCANCODE_KP_PERIOD}, false, "192."},
         {{SDL_SCANCODE_KP_0, SDL_SCANCODE_1}, false, "192.10"},  // digits 1 to 9, then 0
         {{SDL_SCANCODE_SEMICOLON}, false, "192.10"},
         {{SDL_SCANCODE_SEMICOLON}, true, "192.10:"}},
        {{{SDL_SCANCODE_T, SDL_SCANCODE_MINUS, SDL_SCANCODE_H, SDL_SCANCODE_PERIOD}, false, "ht.-"},
         {{SDL_SCANCODE_BACKSPACE}, false, "ht."},
         {{SDL_SCANCODE_BACKSPACE, SDL_SCANCODE_X}, false, "ht."},  // typed, then taken back
         {{SDL_SCANCODE_SLASH, SDL_SCANCODE_SPACE}, true, "ht."}},
    };
    for (const std::vector<Step>& steps : sessions) {
        game.multiplayer.joinAddress.clear();
        for (const Step& s : steps) {
            held[SDL_SCANCODE_LSHIFT] = s.shift;
            for (const SDL_Scancode key : s.keys) game.input.keysPressed[key] = 1;
            game.typeJoinAddress();
            std::memset(game.input.keysPressed, 0, sizeof game.input.keysPressed);
            EXPECT_EQ(game.multiplayer.joinAddress, s.address);
        }
    }
    // A full field takes no more; Backspace still takes one back.
    game.multiplayer.joinAddress = full;
    game.input.keysPressed[SDL_SCANCODE_8] = 1;
    game.typeJoinAddress();
    EXPECT_EQ(game.multiplayer.joinAddress, full);
    game.input.keysPressed[SDL_SCANCODE_8] = 0;
    game.input.keysPressed[SDL_SCANCODE_BACKSPACE] = 1;
    game.typeJoinAddress();
    EXPECT_EQ(game.multiplayer.joinAddress, full.substr(1));
    game.input.keysHeld = nullptr;
}

TEST(MultiplayerMenu, EnterOrJoinJoinsATypedAddress) {
    MenuGame menu(1280, 720, 5);
    Game&    game = *menu.game;
    const float R = 1280.0f - game.menuMargin();
    struct Case {
        bool        enter;  // else the Join button
        std::string address;
        bool        joins;
    };
    // "nowhere:" names no port, so no join reaches the network.
    const Case cases[] = {{true, "", false}, {true, "nowhere:", true}, {false, "", false}, {false, "nowhere:", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.enter ? "Enter " : "Join ") << c.address);
        game.screen = 5;
        game.multiplayer.joinAddress = c.address;
        game.multiplayer.listedMapName = "Listed";
        if (c.enter) {
            game.input.keysPressed[SDL_SCANCODE_RETURN] = 1;
            menu.frame();
        } else {
            menu.clickAt({R - 76.0f, 720.0f - 67.0f});
        }
        EXPECT_EQ(game.multiplayer.listedMapName, c.joins ? "" : "Listed");
    }
}

TEST(MultiplayerMenu, TheAddressBoxShowsAHintOrTheAddressWithACursor) {
    MenuGame menu(1280, 720, 5);
    Game&    game = *menu.game;
    struct Case {
        std::string address;
        double      elapsed;
        const char* shown;
    };
    const Case cases[] = {{"", 0.2, "IP address, e.g. 192.168.1.20"},
                          {"10.0.0.1", 0.7, "10.0.0.1"},
                          {"10.0.0.1", 1.2, "10.0.0.1_"},
                          {"10.0.0.1", 0.0, "10.0.0.1_"}};
    for (const Case& c : cases) {
        game.multiplayer.joinAddress = c.address;
        game.elapsed = c.elapsed;
        const DrawnFrame drawn = menu.frame();
        EXPECT_TRUE(drawn.has(c.shown)) << c.shown;
    }
}

}  // namespace bkn::multiplayer_menu_test
