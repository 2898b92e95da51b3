// The multiplayer menu on a display: a paste into the address through SDL's
// clipboard, and the menu as BKN_FAKE_GAMES makes it. The variable is read
// once a process, so each case runs in the entry that sets it (tests/CMakeLists.txt):
// 7 for MultiplayerMenuGl, "nosteam" for MultiplayerMenuOfflineGl.

#include "menu_frame.h"

#include "data/rules.h"
#include "net/steam_services.h"

#include <SDL3/SDL_clipboard.h>
#include <SDL3/SDL_init.h>
#include <SDL3/SDL_scancode.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace bkn::multiplayer_menu_gl_test {

using test::DrawnFrame;
using test::MenuGame;

// SDL's video, which holds the clipboard, for the test's lifetime.
class Video {
public:
    Video() : started_(SDL_InitSubSystem(SDL_INIT_VIDEO)) {}
    ~Video() {
        if (started_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    Video(const Video&) = delete;
    Video& operator=(const Video&) = delete;
    bool started() const { return started_; }

private:
    bool started_ = false;
};

// Steam said to run for the test's lifetime.
class SteamRunning {
public:
    SteamRunning() : was_(steamServicesState().available) { steamServicesState().available = true; }
    ~SteamRunning() { steamServicesState().available = was_; }
    SteamRunning(const SteamRunning&) = delete;
    SteamRunning& operator=(const SteamRunning&) = delete;

private:
    bool was_;
};

// The menu at 1920 x 1080 with every map's preview already made.
DrawnFrame menuFrame(MenuGame& menu) {
    for (const MapDef* map : rules().mapOrder) menu.game->mapPreviews[map] = 11u;
    return menu.frame();
}

TEST(MultiplayerMenuGl, APasteKeepsTheAddressCharactersInTheirCase) {
    const Video video;
    ASSERT_TRUE(video.started()) << SDL_GetError();
    MenuGame menu(1280, 720, 5);
    Game&    game = *menu.game;
    bool     held[kKeyCount] = {};
    game.input.keysHeld = held;
    std::string seventy;
    while (seventy.size() < 70) seventy += "Ab9-.:";
    seventy.resize(70);
    const std::string nearlyFull(kJoinAddressBytes - 2, 'a');
    struct Case {
        std::string               clipboard;
        SDL_Scancode              ctrl;  // held; SDL_SCANCODE_UNKNOWN: none
        std::vector<SDL_Scancode> alsoPressed;
        std::string               before, after;
    };
    const Case cases[] = {
        {"My Host-1.example.org:47910 !", SDL_SCANCODE_LCTRL, {}, "", "MyHost-1.example.org:47910"},
        {"Big!Box 10.0.0.7", SDL_SCANCODE_RCTRL, {}, "x", "xBigBox10.0.0.7"},
        {seventy, SDL_SCANCODE_LCTRL, {}, "", seventy.substr(0, kJoinAddressBytes)},
        {std::string(size_t(1) << 20, 'z'), SDL_SCANCODE_LCTRL, {}, "", std::string(kJoinAddressBytes, 'z')},
        // As if all of it went in, then Backspace, then the cut.
        {"xyz", SDL_SCANCODE_LCTRL, {SDL_SCANCODE_BACKSPACE}, nearlyFull, nearlyFull + "xy"},
        {"abc", SDL_SCANCODE_LCTRL, {SDL_SCANCODE_1, SDL_SCANCODE_Q}, "", "abc"},  // no keys typed beside it
        {"abc", SDL_SCANCODE_UNKNOWN, {}, "", "v"},                             // without Ctrl, V is a letter
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clipboard.substr(0, 40));
        ASSERT_TRUE(SDL_SetClipboardText(c.clipboard.c_str())) << SDL_GetError();
        std::fill(std::begin(held), std::end(held), false);
        if (c.ctrl != SDL_SCANCODE_UNKNOWN) held[c.ctrl] = true;
        game.multiplayer.joinAddress = c.before;
        game.input.keysPressed[SDL_SCANCODE_V] = 1;
        for (const SDL_Scancode key : c.alsoPressed) game.input.keysPressed[key] = 1;
        game.typeJoinAddress();
        std::memset(game.input.keysPressed, 0, sizeof game.input.keysPressed);
        EXPECT_EQ(game.multiplayer.joinAddress, c.after);
    }
    game.input.keysHeld = nullptr;
}

TEST(MultiplayerMenuGl, SevenMadeUpGamesFillBothListsWithoutSteam) {
    if (fakeGamesCount() != 7) GTEST_SKIP() << "its entry runs it with BKN_FAKE_GAMES=7";
    ASSERT_FALSE(steamAvailable());
    MenuGame         menu(1920, 1080, 5);
    const DrawnFrame drawn = menuFrame(menu);
    for (const char* text : {"HOST ONLINE (STEAM)", "HOST ON YOUR NETWORK", "7 OPEN"})
        EXPECT_TRUE(drawn.has(text)) << text;
    EXPECT_FALSE(drawn.has("HOST A GAME"));

    // The rows top to bottom: seven Steam rows, then the one local-network row.
    std::vector<OverlayText> players, builds;
    for (const OverlayText& text : drawn.calls) {
        if (text.size == 2.0f && text.text.find(" / ") != std::string::npos) players.push_back(text);
        if (text.size == 1.7f) builds.push_back(text);
    }
    const auto byY = [](const OverlayText& a, const OverlayText& b) { return a.position.y < b.position.y; };
    std::stable_sort(players.begin(), players.end(), byY);
    std::stable_sort(builds.begin(), builds.end(), byY);
    std::vector<std::string> playerTexts, buildTexts;
    for (const OverlayText& t : players) playerTexts.push_back(t.text);
    for (const OverlayText& t : builds) buildTexts.push_back(t.text);
    EXPECT_EQ(playerTexts, (std::vector<std::string>{"1 / 2", "2 / 3", "3 / 4", "2 / 2", "2 / 3", "4 / 4", "1 / 2",
                                                     "1 / 2"}));
    EXPECT_EQ(buildTexts, (std::vector<std::string>{"This build", "This build", "This build", "Other build",
                                                    "This build", "Version 0.05", "This build", "This build"}));
    ASSERT_EQ(players.size(), 8u);
    const std::optional<OverlayText> lan = drawn.run("ON YOUR NETWORK  //  LAN");
    ASSERT_TRUE(lan.has_value());
    EXPECT_LT(players[6].position.y, lan->position.y);
    EXPECT_GT(players[7].position.y, lan->position.y);
}

TEST(MultiplayerMenuOfflineGl, NoSteamOffersOnlyTheNetworkEvenWithSteamRunning) {
    if (fakeGamesCount() != -1) GTEST_SKIP() << "its entry runs it with BKN_FAKE_GAMES=nosteam";
    const SteamRunning steam;
    MenuGame           menu(1280, 720, 5);
    const DrawnFrame   drawn = menuFrame(menu);
    for (const char* text : {"HOST A GAME", "OFFLINE  .  ONLINE PLAY NEEDS STEAM RUNNING",
                             "Looking...   (the host must be on the same network)"})
        EXPECT_TRUE(drawn.has(text)) << text;
    for (const char* text : {"HOST ONLINE (STEAM)", "HOST ON YOUR NETWORK", "0 OPEN"})
        EXPECT_FALSE(drawn.has(text)) << text;
}

}  // namespace bkn::multiplayer_menu_gl_test
