// The multiplayer menu: hosting, the two lists of open games and joining by address.
//
// Index of this file:
// [SECTION] Lists and keys
// [SECTION] Menu screen
// [SECTION] Typing the address

#include "game/game.h"

#include "frontend/widget_kit.h"
#include "game/game_browser_local.h"
#include "net/steam_services.h"
#include "render/font.h"

#include <SDL3/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace bkn {

//-----------------------------------------------------------------------------
// [SECTION] Lists and keys
//-----------------------------------------------------------------------------

namespace multiplayer_menu {

constexpr float kHintSize = 1.6f;

// The made-up rows of BKN_FAKE_GAMES, made on first use and kept for the process.
const std::vector<GameListing>& fakeRows(bool steamRows) {
    static const std::vector<GameListing> steam = makeFakeGames(fakeGamesCount(), true, cachedBuildId());
    static const std::vector<GameListing> lan =
        makeFakeGames(std::max(1, fakeGamesCount() / 4), false, cachedBuildId());
    return steamRows ? steam : lan;
}

// A list as shown: the made-up rows, else the session's, else none. Asked
// afresh after anything that may join, since a join may replace the session.
const std::vector<GameListing>& listedGames(const Game& game, bool steamRows) {
    static const std::vector<GameListing> none;
    if (fakeGamesCount() > 0) return fakeRows(steamRows);
    if (game.session == nullptr) return none;
    return steamRows ? game.session->steamGames : game.session->lanGames;
}

bool held(const InputState& input, SDL_Scancode code) {
    return input.keysHeld != nullptr && code < kKeyCount && input.keysHeld[code];
}

bool pressed(const InputState& input, SDL_Scancode code) { return code < kKeyCount && input.keysPressed[code] != 0; }

// This frame's keys as address characters, in a fixed order, while the address has room.
void typeKeys(const InputState& input, std::string& address, size_t room) {
    const auto put = [&](char c) {
        if (address.size() < room) address.push_back(c);
    };
    constexpr char kDigits[] = "1234567890";  // the order of SDL's scancodes
    for (int32_t k = 0; k < 10; ++k) {
        if (pressed(input, SDL_Scancode(SDL_SCANCODE_1 + k))) put(kDigits[k]);
        if (pressed(input, SDL_Scancode(SDL_SCANCODE_KP_1 + k))) put(kDigits[k]);
    }
    for (int32_t k = 0; k < 26; ++k)
        if (pressed(input, SDL_Scancode(SDL_SCANCODE_A + k))) put(char('a' + k));
    if (pressed(input, SDL_SCANCODE_PERIOD)) put('.');
    if (pressed(input, SDL_SCANCODE_KP_PERIOD)) put('.');
    const bool shift = held(input, SDL_SCANCODE_LSHIFT) || held(input, SDL_SCANCODE_RSHIFT);
    if (pressed(input, SDL_SCANCODE_SEMICOLON) && shift) put(':');
    if (pressed(input, SDL_SCANCODE_MINUS)) put('-');
}

}  // namespace multiplayer_menu

//-----------------------------------------------------------------------------
// [SECTION] Menu screen
//-----------------------------------------------------------------------------

void Game::drawMultiplayerMenu() {
    namespace look = browser_look;
    using multiplayer_menu::listedGames;
    const float W = float(input.pixelWidth), H = float(input.pixelHeight);
    const float m = menuMargin(), R = W - m;

    drawMenuBackdrop(true);
    drawScreenHeader("Multiplayer", -1.0f);
    const float y = drawScreenTitle(m, 78.0f, "OPERATIONS  //  02", "MULTIPLAYER", 5.6f, -1.0f);
    const std::string callsign =
        "CALLSIGN  " + toUpperUtf8(playerName()) + "   .   BUILD  " + toUpperUtf8(kBuildLabel);
    drawSpacedText(renderer, {R - spacedTextWidth(callsign, 1.4f, 2.5f), 78.0f}, callsign, 1.4f, 2.5f, look::kDim);

    // Hosting; without Steam (or told there is none) only on the local network.
    const int32_t   fake = fakeGamesCount();
    const bool      steamList = fake >= 0 && (steamAvailable() || fake > 0);
    constexpr float kHostWidth = 330.0f, kHostHeight = 48.0f;
    float           hintX = m + 350.0f;
    if (steamList) {
        if (drawButton({m, y}, {m + kHostWidth, y + kHostHeight}, "Host online (Steam)", true, true)) {
            hostGame(true);
            return;
        }
        if (drawButton({m + 350.0f, y}, {m + 350.0f + kHostWidth, y + kHostHeight}, "Host on your network", true,
                       false)) {
            hostGame(false);
            return;
        }
        hintX = m + 700.0f;
    } else if (drawButton({m, y}, {m + kHostWidth, y + kHostHeight}, "Host a game", true, true)) {
        hostGame(false);
        return;
    }
    using multiplayer_menu::kHintSize;
    renderer.drawText({hintX, y + 0.5f * kHostHeight - 3.5f * kHintSize},
                      "Pick a game below and Join, or double-click it", kHintSize, &look::kDim.r);

    // The panels: the local network's as tall as its rows need, the Steam list above it.
    constexpr float kRowPitch = 46.0f, kPanelExtra = 80.0f, kGap = 16.0f;
    const float     lanBottom = H - 92.0f - (multiplayer.status.empty() ? 22.0f : 50.0f);
    const float     steamTop = y + 70.0f;
    float           steamBottom = steamTop + 120.0f, lanTop = steamBottom + kGap;
    if (steamList) {
        const int32_t lanCount = int32_t(std::min<size_t>(listedGames(*this, false).size(), 3));
        const int32_t most = listedGames(*this, true).size() >= 5 ? 2 : 3;
        // The most rows that still leave the Steam panel 218 px.
        const int32_t fit = int32_t(std::floor((lanBottom - kPanelExtra - kGap - 218.0f - steamTop) / kRowPitch));
        const int32_t rows = std::max(1, std::min({lanCount, fit, most}));
        lanTop = lanBottom - (kRowPitch * float(rows) + kPanelExtra);
        steamBottom = lanTop - kGap;
    }

    const char*  steamLabel = "ONLINE GAMES  //  STEAM";
    const float  steamContent = drawLabelledRow({m, steamTop}, {R, steamBottom}, steamLabel, "");
    if (steamList) {
        char open[32];
        std::snprintf(open, sizeof open, "%zu open", listedGames(*this, true).size());
        drawSpacedText(renderer, {m + 16.0f + spacedTextWidth(steamLabel, 1.45f, 3.0f) + 24.0f, steamTop + 13.0f},
                       toUpperUtf8(open), 1.45f, 3.0f, look::kDim);
        if (drawBrowserButtons({m, steamTop}, {R, steamBottom}, listedGames(*this, true), multiplayer.steamBrowse,
                               true))
            return;
        drawGameBrowser({m + 12.0f, steamContent}, {R - 12.0f, steamBottom - 10.0f}, listedGames(*this, true),
                        multiplayer.steamBrowse, true, "No open games yet: host one and invite your friends");
        if (screen != 5) return;
    } else {
        drawSpacedText(renderer, {m + 16.0f, steamContent + 8.0f}, "OFFLINE  .  ONLINE PLAY NEEDS STEAM RUNNING",
                       1.6f, 3.0f, look::kOtherBuild);
        std::string state = steamStatusText();
        if (state.empty()) state = "Start Steam and sign in: this screen picks it up";
        state = fitTextWithEllipsis(state, kHintSize, R - m - 32.0f);
        renderer.drawText({m + 16.0f, steamContent + 36.0f}, state.c_str(), kHintSize, &look::kDim.r);
    }

    const float lanContent = drawLabelledRow({m, lanTop}, {R, lanBottom}, "ON YOUR NETWORK  //  LAN", "");
    if (drawBrowserButtons({m, lanTop}, {R, lanBottom}, listedGames(*this, false), multiplayer.lanBrowse, false))
        return;
    drawGameBrowser({m + 12.0f, lanContent}, {R - 12.0f, lanBottom - 10.0f}, listedGames(*this, false),
                    multiplayer.lanBrowse, false, "Looking...   (the host must be on the same network)");
    if (screen != 5) return;

    if (!multiplayer.status.empty()) {
        const std::string line = fitTextWithEllipsis(multiplayer.status, 1.8f, R - m - 8.0f);
        renderer.drawText({m + 4.0f, lanBottom + 10.0f}, line.c_str(), 1.8f, &look::kOtherBuild.r);
    }

    if (drawButton({m, H - 92.0f}, {m + 200.0f, H - 42.0f}, "Back", true, false)) {
        // Left without the session log; a turn state never outlives its session.
        lockstep.reset();
        session.reset();
        multiplayer.status.clear();
        screen = 1;
        return;
    }

    // JOIN BY ADDRESS, on Back's row.
    typeJoinAddress();
    if (screen != 5) return;
    const glm::vec2   joinMin(R - 152.0f, H - 86.0f), joinMax(R, H - 48.0f);
    const char*       label = "JOIN BY ADDRESS";
    const float       labelWidth = spacedTextWidth(label, 1.4f, 2.6f);
    const float       boxRight = joinMin.x - 12.0f;
    const float       boxLeft = std::max(boxRight - 420.0f, m + 250.0f + labelWidth);
    const float       middle = 0.5f * (joinMin.y + joinMax.y);
    drawSpacedText(renderer, {boxLeft - 20.0f - labelWidth, middle - 3.5f * 1.4f}, label, 1.4f, 2.6f, look::kDim);
    const float     fill[4] = {0.0f, 0.0f, 0.0f, 0.55f};
    const glm::vec4 frame = accentAt(0.45f);
    renderer.drawBox({boxLeft, joinMin.y}, {boxRight, joinMax.y}, fill, &frame.r);
    constexpr float    kAddressSize = 1.9f;
    const glm::vec2    textAt(boxLeft + 12.0f, middle - 3.5f * kAddressSize);
    const std::string& address = multiplayer.joinAddress;
    if (address.empty()) {
        renderer.drawText(textAt, "IP address, e.g. 192.168.1.20", kAddressSize, &look::kHeader.r);
    } else {
        const bool        cursorOn = int64_t(std::floor(elapsed * 2.0)) % 2 == 0;
        const std::string shown = cursorOn ? address + "_" : address;
        renderer.drawText(textAt, shown.c_str(), kAddressSize, &look::kHighlight.r);
    }
    if (drawButton(joinMin, joinMax, "Join", !address.empty(), true)) {
        multiplayer.listedMapName.clear();
        joinGame(std::string(address));
    }
}

//-----------------------------------------------------------------------------
// [SECTION] Typing the address
//-----------------------------------------------------------------------------

void Game::typeJoinAddress() {
    using namespace multiplayer_menu;
    std::string& address = multiplayer.joinAddress;
    const bool   erase = pressed(input, SDL_SCANCODE_BACKSPACE);
    // Filled to the field's size and no further, plus the byte Backspace then
    // takes back: the same address as appending all of it and cutting after.
    const size_t room = kJoinAddressBytes + (erase ? 1u : 0u);
    const bool   ctrl = held(input, SDL_SCANCODE_LCTRL) || held(input, SDL_SCANCODE_RCTRL);
    if (ctrl && pressed(input, SDL_SCANCODE_V)) {
        // The paste stands for this frame's typing.
        if (char* clip = SDL_GetClipboardText()) {
            browser_look::appendAddressChars(address, clip, room);
            SDL_free(clip);
        }
    } else {
        typeKeys(input, address, room);
    }
    if (erase && !address.empty()) address.pop_back();
    if (address.size() > kJoinAddressBytes) address.resize(kJoinAddressBytes);
    const bool enter = pressed(input, SDL_SCANCODE_RETURN) || pressed(input, SDL_SCANCODE_KP_ENTER);
    if (enter && !address.empty()) {
        // A typed join names no listed map.
        multiplayer.listedMapName.clear();
        joinGame(std::string(address));
    }
}

}  // namespace bkn
