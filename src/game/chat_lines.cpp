// The chat line and log, over the HUD or in the lobby's panel, and the
// warning line of a running multiplayer match.
//
// Index of this file:
// [SECTION] Layouts and texts
// [SECTION] Chat over the HUD or in the lobby
// [SECTION] Warning line

#include "game/chat_lines.h"

#include "frontend/widget_kit.h"
#include "game/game.h"
#include "render/font.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace bkn {

//-----------------------------------------------------------------------------
// [SECTION] Layouts and texts
//-----------------------------------------------------------------------------

namespace chat_lines {

using chat_palette::kBackground;
using chat_palette::kHint;
using chat_palette::kInputFrame;
using chat_palette::kOutOfSync;
using chat_palette::kSessionLost;
using chat_palette::kTeamLine;
using chat_palette::kText;
using chat_palette::kWaiting;
using chat_palette::kWarning;

constexpr float kHudPitch = 20.6f;    // HUD lines, top to top
constexpr float kPanelPitch = 21.6f;  // the lobby panel's log lines
constexpr float kLineSize = 1.8f;     // prompt, typed text and log lines
constexpr float kFadeAge = 12.0f;     // seconds an entry stays on the HUD while nobody types

void putText(Renderer& renderer, glm::vec2 at, const std::string& text, float size, const glm::vec4& colour) {
    renderer.drawText(at, text.c_str(), size, &colour.r);
}

float widthOf(const std::string& text, float size) { return textWidth(text.c_str(), size); }

glm::vec4 faded(glm::vec4 colour, float opacity) {
    colour.a *= opacity;
    return colour;
}

bool cursorShown(float blink) { return blink - std::floor(blink) < 0.6f; }

// Who the open line would reach: whether anyone reads it, and the names of
// the recipients who switched chat off, joined by ", ".
struct LineReaders {
    bool        anyone = false;
    std::string notSeenBy;
};

LineReaders lineReaders(const Game& game) {
    LineReaders    result;
    const bool     toTeam = game.multiplayer.chatToTeam;
    result.anyone = !game.session->chatReaders(toTeam).empty();
    for (const int32_t seat : game.session->chatNonReaders(toTeam)) {
        if (!result.notSeenBy.empty()) result.notSeenBy += ", ";
        result.notSeenBy += game.seatChatName(seat);
    }
    return result;
}

// A log entry split into the pieces drawn one after another.
struct LogLine {
    std::string name, tag, rest;
};

LogLine logLine(const ChatEntry& entry) {
    return {entry.name, entry.team ? " (team)" : "", (entry.notice ? " " : ": ") + entry.text};
}

// The typed text from the first code point on that keeps the prompt, the text
// and the cursor within the width; at least the last code point stays.
std::string scrolledTail(const std::string& typed, float promptWidth, float size, float width) {
    std::vector<size_t> starts;
    for (size_t i = 0; i < typed.size(); ++i)
        if ((static_cast<unsigned char>(typed[i]) & 0xC0) != 0x80) starts.push_back(i);
    if (starts.size() < 2) return typed;
    // Measured with the cursor always shown: the line must not jump as it blinks.
    const auto fits = [&](size_t at) {
        return promptWidth + widthOf(typed.substr(starts[at]) + "_", size) <= width;
    };
    // Dropping code points only narrows the line: the first start that fits.
    size_t low = 0, high = starts.size() - 1;
    while (low < high) {
        const size_t middle = (low + high) / 2;
        if (fits(middle))
            high = middle;
        else
            low = middle + 1;
    }
    return typed.substr(starts[low]);
}

// The open line, its hint and the log inside the lobby's rectangle.
void drawPanel(Game& game, glm::vec2 minCorner, glm::vec2 maxCorner) {
    Renderer&         renderer = game.renderer;
    const bool        toTeam = game.multiplayer.chatToTeam;
    const float       x0 = minCorner.x, w = maxCorner.x - minCorner.x, y0 = maxCorner.y - 21.6f;
    float             logY = y0 - 25.6f;
    if (game.multiplayer.chatTyping) {
        const std::string prompt = toTeam ? "To team: " : "To all: ";
        const std::string cursor = cursorShown(game.multiplayer.chatBlink) ? "_" : " ";
        renderer.drawBox({x0 - 6.0f, y0 - 6.0f}, {maxCorner.x, y0 + 17.6f}, &kBackground.r, &kInputFrame.r);
        const float promptWidth = widthOf(prompt, kLineSize);
        putText(renderer, {x0, y0}, prompt, kLineSize, toTeam ? kTeamLine : kText);
        const std::string shown = scrolledTail(game.chatTyped, promptWidth, kLineSize, w - 12.0f);
        putText(renderer, {x0 + promptWidth, y0}, shown + cursor, kLineSize, kText);

        const LineReaders readers = lineReaders(game);
        std::string       hint = game.session->role == NetSession::kRunning
                                     ? "Enter send  .  Esc cancel  .  Tab to all / to team"
                                     : "Enter send  .  Esc cancel";
        // Nobody reading it is the news; who misses it comes second.
        if (!readers.anyone)
            hint = toTeam ? "Nobody on your team will read it" : "Nobody else will read it";
        else if (!readers.notSeenBy.empty())
            hint = "Not seen by: " + readers.notSeenBy;
        const bool clear = readers.anyone && readers.notSeenBy.empty();
        putText(renderer, {x0, y0 - 17.28f}, hint, 1.4f, clear ? kHint : kWarning);
        logY -= 17.28f;
    } else {
        const bool chatOn = game.settings.chat && !game.options.chatOff;
        putText(renderer, {x0, y0}, chatOn ? "Press Enter to talk" : "Chat is off (Options)", 1.5f, kHint);
    }

    float y = logY;
    for (auto entry = game.chatLines.rbegin(); entry != game.chatLines.rend() && y >= minCorner.y;
         ++entry, y -= kPanelPitch) {
        const LogLine line = logLine(*entry);
        const float   nameWidth = widthOf(line.name, kLineSize);
        const float   tagWidth = line.tag.empty() ? 0.0f : widthOf(line.tag, kLineSize);
        putText(renderer, {x0, y}, line.name, kLineSize, entry->colour);
        if (!line.tag.empty()) putText(renderer, {x0 + nameWidth, y}, line.tag, kLineSize, kTeamLine);
        const std::string rest = fitTextWithEllipsis(line.rest, kLineSize, w - nameWidth - tagWidth);
        putText(renderer, {x0 + nameWidth + tagWidth, y}, rest, kLineSize, entry->notice ? kHint : kText);
    }
}

// The open line with its hint and warning, and the recent log, low on the left of the HUD.
void drawHud(Game& game) {
    Renderer&   renderer = game.renderer;
    const bool  typing = game.multiplayer.chatTyping;
    const float y0 = static_cast<float>(game.input.pixelHeight) - 200.0f;
    if (typing) {
        const bool        toTeam = game.multiplayer.chatToTeam;
        const std::string prompt = toTeam ? "To team: " : "To all: ";
        const std::string cursor = cursorShown(game.multiplayer.chatBlink) ? "_" : " ";
        const LineReaders readers = lineReaders(game);
        std::string       warning;
        if (!readers.notSeenBy.empty()) warning = "Not seen by: " + readers.notSeenBy;
        if (!readers.anyone) {
            if (!warning.empty()) warning += "  -  ";
            warning += toTeam ? "nobody on your team will read it" : "nobody else will read it";
        }
        const std::string typed = game.chatTyped + cursor;
        const float       promptWidth = widthOf(prompt, kLineSize);
        const float       lineWidth = promptWidth + widthOf(typed, kLineSize);
        const float       warningWidth = warning.empty() ? 0.0f : widthOf(warning, 1.5f);
        // A long line widens the background rather than scrolling.
        const float right = std::max({560.0f, lineWidth, warningWidth}) + 20.0f;
        const float bottom = y0 + kHudPitch * (warning.empty() ? 1.8f : 2.6f);
        renderer.fillRect({8.0f, y0 - 4.0f}, {right, bottom}, &kBackground.r);
        renderer.fillRect({8.0f, y0 - 4.0f}, {right, y0 + 16.6f}, &kBackground.r);

        putText(renderer, {14.0f, y0}, prompt, kLineSize, toTeam ? kTeamLine : kText);
        putText(renderer, {14.0f + promptWidth, y0}, typed, kLineSize, kText);
        const char* hint = game.session->role == NetSession::kRunning ? "Enter send   Esc cancel   Tab to all / to team"
                                                                      : "Enter send   Esc cancel";
        putText(renderer, {14.0f, y0 + kHudPitch}, hint, 1.5f, kHint);
        if (!warning.empty()) putText(renderer, {14.0f, y0 + 37.08f}, warning, 1.5f, kWarning);
    }

    const size_t most = typing ? 10 : 6;
    float        y = y0 - kHudPitch;
    size_t       listed = 0;
    for (auto entry = game.chatLines.rbegin(); entry != game.chatLines.rend() && listed < most;
         ++entry, ++listed, y -= kHudPitch) {
        // Entries come oldest first: past the first one too old, all are.
        if (!typing && entry->age > kFadeAge) break;
        const float     opacity = typing ? 1.0f : std::clamp(kFadeAge - entry->age, 0.0f, 1.0f);
        const LogLine   line = logLine(*entry);
        const float     nameWidth = widthOf(line.name, kLineSize);
        const float     tagWidth = line.tag.empty() ? 0.0f : widthOf(line.tag, kLineSize);
        const float     width = nameWidth + tagWidth + widthOf(line.rest, kLineSize);
        const glm::vec4 shade = faded(kBackground, opacity);
        renderer.fillRect({8.0f, y - 4.0f}, {width + 20.0f, y + 16.6f}, &shade.r);
        putText(renderer, {14.0f, y}, line.name, kLineSize, faded(entry->colour, opacity));
        if (!line.tag.empty())
            putText(renderer, {14.0f + nameWidth, y}, line.tag, kLineSize, faded(kTeamLine, opacity));
        putText(renderer, {14.0f + nameWidth + tagWidth, y}, line.rest, kLineSize,
                 faded(entry->notice ? kHint : kText, opacity));
    }
}

// The one warning of a running match and its colour; empty for none.
std::string warningLine(const Game& game, glm::vec4& colour) {
    const NetSession&    net = *game.session;
    const LockstepState& turns = *game.lockstep;
    colour = kSessionLost;
    if (net.role == NetSession::kEnded) return net.status;
    if (turns.desyncTurn >= 0) {
        colour = kOutOfSync;
        return "OUT OF SYNC with player " + std::to_string(int64_t(turns.desyncPlayer) + 1) + " since turn " +
               std::to_string(turns.desyncTurn) + ": this game can't be trusted any more (the replay is saved)";
    }
    if (turns.hasLeft(net.localSeat))
        return "The host took you out of the match: it heard nothing from you for too long";
    if (net.localSeat != 0 && net.isSeatGone(0)) {
        const std::string host = net.names.empty() ? std::string("?") : net.names[0];
        return host + " (the host) left or lost the connection: the match can't go on";
    }
    if (game.multiplayer.waits.current > 0.4f) {
        std::string names;
        for (const int32_t seat : turns.missingSeats()) {
            if (seat < 0 || size_t(seat) >= net.names.size()) continue;
            if (!names.empty()) names += ", ";
            names += net.names[size_t(seat)];
        }
        colour = kWaiting;
        return "Waiting for " + (names.empty() ? std::string("the other players") : names) + "...";
    }
    return {};
}

}  // namespace chat_lines

//-----------------------------------------------------------------------------
// [SECTION] Chat over the HUD or in the lobby
//-----------------------------------------------------------------------------

void Game::drawChat(glm::vec2 minCorner, glm::vec2 maxCorner) {
    if (session == nullptr || editor.active) return;
    const int32_t role = session->role;
    if (lockstep != nullptr) {
        if (screen != 0 || role != NetSession::kRunning) return;
    } else if (screen != 6 || (role != NetSession::kHosting && role != NetSession::kJoined)) {
        return;
    }
    if (maxCorner.x > minCorner.x)
        chat_lines::drawPanel(*this, minCorner, maxCorner);
    else if (screen != 6)  // the lobby shows its chat in its panel only
        chat_lines::drawHud(*this);
}

//-----------------------------------------------------------------------------
// [SECTION] Warning line
//-----------------------------------------------------------------------------

void Game::drawSessionWarnings(float centreX) {
    if (session == nullptr || lockstep == nullptr) return;
    glm::vec4         colour;
    const std::string text = chat_lines::warningLine(*this, colour);
    if (text.empty()) return;
    constexpr float kSize = 2.2f;
    chat_lines::putText(renderer, {centreX - chat_lines::widthOf(text, kSize) * 0.5f, 104.0f}, text, kSize, colour);
}

}  // namespace bkn
