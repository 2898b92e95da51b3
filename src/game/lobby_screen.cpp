// The multiplayer lobby: the host's set-up of the match, a joined player's
// view of it, and the room with its chat.
//
// Index of this file:
// [SECTION] Layout and helpers
// [SECTION] Host
// [SECTION] Joined player
// [SECTION] Screen
// [SECTION] Room panel

#include "game/lobby_screen.h"

#include "data/rules.h"
#include "defs/map_def.h"
#include "frontend/widget_kit.h"
#include "game/game.h"
#include "game/skirmish_screen.h"
#include "net/steam_services.h"
#include "render/font.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace bkn {

//-----------------------------------------------------------------------------
// [SECTION] Layout and helpers
//-----------------------------------------------------------------------------

namespace lobby_screen {

namespace palette = menu_palette;

// Where the lobby's columns, panels and button row stand.
struct Layout {
    float m = 0.0f;            // the menu margin: the left column's and the Leave button's left edge
    float top = 0.0f;          // the panels' top, under the title
    float leftRight = 0.0f;    // the left column's right edge
    float right = 0.0f;        // the right column's left edge
    float R = 0.0f;            // the right edge of everything
    float panelBottom = 0.0f;  // where the panels end, above the buttons
    float B = 0.0f;            // the button row's top; it is 50 high
};

// Must agree with the height stated at Layout::B, because the message beside the buttons is
// centred on it.
constexpr float kButtonHeight = 50.0f;

// The renderer takes a colour as a pointer to four floats, and &colour.r points to the vector's
// four consecutive components.
void putText(Renderer& renderer, glm::vec2 at, const std::string& text, float size, const glm::vec4& colour) {
    renderer.drawText(at, text.c_str(), size, &colour.r);
}

float widthOf(const std::string& text, float size) { return textWidth(text.c_str(), size); }

// Both must allow chat: the chatOff option overrides a setting that has it on.
bool chatOn(const Game& game) { return game.settings.chat && !game.options.chatOff; }

// The text, or as many whole code points of it as fit before "..." in the
// width, drawn letter-spaced.
std::string fitSpaced(const std::string& text, float size, float spacing, float width) {
    // Text that fits is returned whole, so the dots appear only after something was cut.
    if (spacedTextWidth(text, size, spacing) <= width) return text;
    std::string kept = text;
    // Each pass removes one code point from the end: first its UTF-8 continuation bytes
    // (10xxxxxx), then its lead byte. For "é", C3 A9, the inner loop drops A9 and the pop below
    // drops C3; an ASCII letter loses just its one byte.
    while (!kept.empty()) {
        while (!kept.empty() && (static_cast<unsigned char>(kept.back()) & 0xC0) == 0x80) kept.pop_back();
        // The inner loop can empty the string if it held nothing but continuation bytes, and
        // pop_back on an empty string is undefined.
        if (!kept.empty()) kept.pop_back();
        // Measured with the dots included, and after each single removal, so the first fit is the
        // longest one.
        if (spacedTextWidth(kept + "...", size, spacing) <= width) return kept + "...";
    }
    // Reached when not even the dots fit, so in a very narrow column the result may be wider than
    // width.
    return "...";
}

// The maps a match may be played on: the data's own, in file order.
std::vector<const MapDef*> dataMaps(const Rules& data) {
    // The pointers are borrowed from data and are valid only as long as its maps are.
    std::vector<const MapDef*> maps;
    for (const MapDef* map : data.mapOrder)
        if (!map->fromUserFolder) maps.push_back(map);
    return maps;
}

// The message under the host's set-up; empty when the seats and the room agree.
std::string hostMessage(const Game& game) {
    // The result does double duty: drawHost shows it, and enables "Start match" only while it is
    // empty.
    const int32_t open = game.openSeatCount();
    // The host is in names too, hence the minus one. The cast comes before the subtraction so that
    // an empty list gives -1, held to 0, instead of wrapping around as unsigned.
    const int32_t joined = std::max(int32_t(game.session->names.size()) - 1, 0);
    // Tested first because with no open seat and nobody joined the counts would agree, and the
    // match could start without another player.
    if (open == 0) return "Set a seat to a player (click AI) for someone to join";
    if (joined > open) return "More players here than player seats";
    if (joined == open) return {};
    // With 3 open seats and 1 joined player this reads "Waiting for 2 more".
    const std::string more = "Waiting for " + std::to_string(open - joined) + " more";
    if (game.session->useSteam) return more + ": invite Steam friends, or they find it under Online games";
    return more + " to join at " + game.multiplayer.roomAddress;
}

//-----------------------------------------------------------------------------
// [SECTION] Host
//-----------------------------------------------------------------------------

// The host's frame below the title; false when the frame ends early (the
// match began, or the host left).
bool drawHost(Game& game, const Layout& l) {
    // drawLobbyScreen has checked the session for null before calling. The reference must not be
    // used once endSession or beginNetMatch has run, which is why both paths return at once.
    NetSession& session = *game.session;

    // The set-up's map: the data map the settings name, else the first one.
    const std::vector<const MapDef*> maps = dataMaps(game.currentRules());
    const MapDef*                    map = nullptr;
    // The first map is the fallback, and the choice is written back below, so a setting that names
    // a removed map or one from the user folder is replaced by a playable id. With no maps at all
    // the setting is left alone and map stays null.
    if (!maps.empty()) {
        map = maps.front();
        for (const MapDef* candidate : maps)
            if (candidate->id == game.settings.skirmishMap) {
                map = candidate;
                break;
            }
        game.settings.skirmishMap = map->id;
    }
    const int32_t players = skirmishSeatCount(map);

    // The map was resolved above, so a setting changed while the picker is drawn reaches the
    // session on the next frame. The seat count sent below adds one for the host, whom
    // openSeatCount leaves out.
    game.drawMapPicker({l.m, l.top}, {l.leftRight, l.panelBottom}, true);
    // Every frame, so that the session and a Steam lobby's data show the current choice.
    session.setMapAndSeats(map != nullptr ? map->name : std::string(), game.openSeatCount() + 1);

    // Each seat needs 44 pixels, plus 80 for the panel's label and edges: 256 for four players.
    // The cap keeps 320 for the panels beneath. Of that, 132 go to the conditions panel and its
    // gaps, which leaves the room panel 188, above the 110 that drawRoomPanel needs to draw
    // anything.
    const float forcesBottom = std::min(l.top + 44.0f * float(players) + 80.0f, l.panelBottom - 320.0f);
    game.drawLabelledRow({l.right, l.top}, {l.R, forcesBottom}, "FORCES",
                         "Click a seat: you, a player who joins, an AI or closed");
    game.drawSeatTable({l.right, l.top + 46.0f}, {l.R, forcesBottom - 8.0f}, players, true);
    game.drawConditionsPanel({l.right, forcesBottom + 16.0f}, {l.R, forcesBottom + 116.0f});
    game.drawRoomPanel(true, {l.right, forcesBottom + 132.0f}, {l.R, l.panelBottom});

    // Taken after the seat table, which may have changed the rows.
    const std::string message = hostMessage(game);
    const glm::vec2   startMin(l.R - 260.0f, l.B), startMax(l.R, l.B + kButtonHeight);
    // Tracks where the button group begins, so that the message ends to the left of it. With
    // Steam, the 220 wide invite button and a gap of 20 move it: a Start button at 940 puts the
    // invite button at 700 to 920.
    float             leftmostButton = startMin.x;
    if (session.useSteam) leftmostButton = startMin.x - 20.0f - 220.0f;

    // A refusal left in status hides the ordinary message but does not disable the Start button,
    // which depends on message alone, so the host can try again.
    const bool         refused = !game.multiplayer.status.empty();
    const std::string& shown = refused ? game.multiplayer.status : message;
    if (!shown.empty()) {
        constexpr float                kSize = 1.7f, kPitch = 24.0f;
        const float                    e = leftmostButton - 20.0f;
        // The 230 keeps the text clear of the Leave button, which is 200 wide, with 30 to spare.
        const std::vector<std::string> lines = wrapText(shown, kSize, e - l.m - 230.0f);
        // Centres the block of lines on the buttons: three lines stand at -24, 0 and +24 from the
        // middle. The 3.5 * kSize below is half the height of a line of text.
        const float first = l.B + kButtonHeight / 2.0f - kPitch * float(lines.size() - 1) / 2.0f;
        for (size_t i = 0; i < lines.size(); ++i)
            putText(game.renderer, {e - widthOf(lines[i], kSize), first + kPitch * float(i) - 3.5f * kSize}, lines[i],
                    kSize, refused ? lobby_palette::kError : palette::kMutedText);
    }

    // On success the frame ends here, since the match has taken over. On failure the error is
    // stored in status; the message was already drawn above, so it shows from the next frame.
    if (game.drawButton(startMin, startMax, "Start match", message.empty(), true)) {
        std::string error;
        if (session.startMatch(game.lobbyMatchSpec(), error)) {
            game.beginNetMatch();
            return false;
        }
        game.multiplayer.status = error;
    }
    // Without Steam the button is neither drawn nor tested, as the left operand stops the
    // evaluation. With Steam it stays disabled until there is a lobby id.
    if (session.useSteam &&
        game.drawButton({leftmostButton, l.B}, {startMin.x - 20.0f, l.B + kButtonHeight}, "Invite friends",
                        steamLobbyId() != 0, false))
        steamInviteFriends();
    if (game.drawButton({l.m, l.B}, {l.m + 200.0f, l.B + kButtonHeight}, "Leave", true, false)) {
        game.endSession();
        return false;
    }
    return true;
}

//-----------------------------------------------------------------------------
// [SECTION] Joined player
//-----------------------------------------------------------------------------

// A joined player's frame below the title: the map as listed, the state of the
// connection, the room and the way out.
void drawJoined(Game& game, const Layout& l) {
    const NetSession& session = *game.session;
    // An ended session is kept rather than dropped at once, so that its status can still tell the
    // player why it ended.
    const bool        ended = session.role == NetSession::kEnded;

    const float listTop = game.drawLabelledRow({l.m, l.top}, {l.leftRight, l.panelBottom}, "THEATRE",
                                               "As listed by the host");
    // map is null while the host has listed no name, and the code below must cope with a null
    // result of the lookup too: the panel is then drawn without a map and the caption says that
    // the host picks it.
    const MapDef* map =
        game.multiplayer.listedMapName.empty() ? nullptr : findMapByName(game.multiplayer.listedMapName);
    // The largest square that fits, with 60 kept below for the name and 16 on each side. A column
    // 400 wide and 500 high gives min(440, 368) = 368.
    const float side = std::min(l.panelBottom - listTop - 60.0f, l.leftRight - l.m - 32.0f);
    // In a small window the preview and its caption are left out together; the status and the
    // button are still drawn.
    if (side > 60.0f) {
        const glm::vec2 at((l.m + l.leftRight) / 2.0f - side / 2.0f, listTop + 8.0f);
        game.drawMapPreviewPanel(map, at, at + side, {}, map != nullptr);
        constexpr float   kSize = 1.6f, kSpacing = 3.0f;
        const std::string name = map != nullptr ? toUpperUtf8(map->name) : "THE HOST PICKS THE MAP";
        drawSpacedText(game.renderer, {at.x, at.y + side + 16.0f}, fitSpaced(name, kSize, kSpacing, side), kSize,
                       kSpacing, map != nullptr ? palette::kAccent : palette::kMutedText);
    }

    const float statusTop = game.drawLabelledRow({l.right, l.top}, {l.R, l.top + 130.0f}, "STATUS", "");
    constexpr float kStatusSize = 2.4f;
    std::string     status = session.status;
    // The session's own text is shown only once it has ended; while it lives, a fixed sentence
    // chosen by role replaces it. Hosts do not come this way, so a role that is neither ended nor
    // joining means joined.
    if (!ended)
        status = session.role != NetSession::kJoining ? "Joined. Waiting for the host to start."
                 : session.useSteam                   ? "Contacting the host over Steam..."
                                                      : "Contacting the host...";
    const float width = l.R - l.right;
    putText(game.renderer, {l.right + 24.0f, statusTop + 6.0f}, fitTextWithEllipsis(status, kStatusSize, width - 48.0f),
            kStatusSize, ended ? lobby_palette::kError : palette::kText);

    if (!ended) {
        // An indeterminate bar: the marker's centre crosses the track once every 2.5 s.
        const float left = l.right + 24.0f, right = l.R - 24.0f, y = statusTop + 52.0f;
        game.renderer.fillRect({left, y}, {right, y + 1.0f}, &lobby_palette::kTrack.r);
        // Only the fraction of the sweep is used, so the marker jumps back to the left after each
        // crossing: at 3 s the sweep is 1.2 and the marker stands at 20% of the track.
        const double sweep = 0.4 * game.elapsed;
        const float  centre = left + float(sweep - std::floor(sweep)) * (right - left);
        game.renderer.fillRect({centre - 30.0f, y - 1.0f}, {centre + 30.0f, y + 2.0f}, &palette::kAccent.r);
        // Starts 16 below the 130 high status panel, and is left out while no names are known.
        if (!session.names.empty()) game.drawRoomPanel(false, {l.right, l.top + 146.0f}, {l.R, l.panelBottom});
    }

    // The caption differs but the action is the same. The reset must stay the last use of the
    // session, because the reference taken at the top may dangle afterwards.
    if (game.drawButton({l.m, l.B}, {l.m + 200.0f, l.B + kButtonHeight}, ended ? "Back" : "Leave", true, false)) {
        // Leaving before a match: nothing to log.
        game.session.reset();
        game.screen = 5;
    }
}

}  // namespace lobby_screen

//-----------------------------------------------------------------------------
// [SECTION] Screen
//-----------------------------------------------------------------------------

void Game::drawLobbyScreen() {
    // Without a session there is nothing to show: the screen number is switched to the one
    // drawJoined uses for leaving, and this frame draws nothing more.
    if (session == nullptr) {
        screen = 5;
        return;
    }
    const float W = float(input.pixelWidth), H = float(input.pixelHeight);
    drawMenuBackdrop(true);
    drawScreenHeader("Multiplayer lobby", 0.0f);

    const int32_t role = session->role;
    const bool    hosting = role == NetSession::kHosting;
    std::string   kicker = "LOBBY  //  STEAM";
    // Only a LAN host sees the room's address here, to pass on to others; a joined player gets the
    // plain caption.
    if (!session->useSteam) kicker = hosting ? "LOBBY  //  LAN  " + multiplayer.roomAddress : "LOBBY  //  LAN";
    const char* title = role == NetSession::kHosting   ? "HOSTING"
                        : role == NetSession::kJoining ? "JOINING"
                        : role == NetSession::kEnded   ? "DISCONNECTED"
                                                       : "JOINED";

    lobby_screen::Layout l;
    l.m = menuMargin();
    l.top = drawScreenTitle(l.m, 78.0f, toUpperUtf8(kicker), title, 5.6f, 0.0f);
    // The left column takes 30% of the window within limits: 480 at a width of 1600, held to 330
    // at 1000 and to 520 at 1920.
    l.leftRight = l.m + std::clamp(0.3f * W, 330.0f, 520.0f);
    l.right = l.leftRight + 24.0f;
    l.R = W - l.m;
    // Leaves 42 pixels under the 50 high buttons; the panels end 22 above them.
    l.B = H - 92.0f;
    l.panelBottom = l.B - 22.0f;

    // Nothing is drawn after this choice, so drawHost's result can be ignored. Any code added
    // below must heed it, since the session may be gone by then.
    if (hosting)
        lobby_screen::drawHost(*this, l);
    else
        lobby_screen::drawJoined(*this, l);
}

//-----------------------------------------------------------------------------
// [SECTION] Room panel
//-----------------------------------------------------------------------------

void Game::drawRoomPanel(bool hosting, glm::vec2 minCorner, glm::vec2 maxCorner) {
    namespace palette = menu_palette;
    using lobby_screen::putText;
    using lobby_screen::widthOf;
    // Below 110 pixels of height neither the names nor the chat are drawn.
    if (session == nullptr || maxCorner.y - minCorner.y < 110.0f) return;
    const NetSession& net = *session;

    // The names take 42% of the width and the chat the rest; 8 pixels off each side of the line
    // make a gap of 16.
    const float divide = minCorner.x + 0.42f * (maxCorner.x - minCorner.x);
    const float roomRight = divide - 8.0f;
    // names counts the host while openSeatCount does not, hence the plus one: with three open
    // seats and one joined player this reads "2 of 4 here".
    const std::string here = hosting ? std::to_string(net.names.size()) + " of " +
                                           std::to_string(openSeatCount() + 1) + " here"
                                     : std::string();
    const float rowsTop = drawLabelledRow(minCorner, {roomRight, maxCorner.y}, "IN THE ROOM", here);

    const float bandLeft = minCorner.x + 12.0f, bandRight = roomRight - 20.0f;
    for (size_t seat = 0; seat < net.names.size(); ++seat) {
        const float y = rowsTop + 36.0f * float(seat);
        // Stops at the first row that would come closer than 8 pixels to the bottom, so no row is
        // cut in half. With rowsTop at 100 and the bottom at 288, five rows are drawn. The count
        // in the heading still covers everyone.
        if (y + 34.0f > maxCorner.y - 8.0f) break;
        const float middle = y + 16.0f;
        if (seat % 2 == 0) renderer.fillRect({bandLeft, y}, {bandRight, y + 32.0f}, &lobby_palette::kRowBand.r);
        const glm::vec4& marker = seat == 0 ? palette::kAccent : lobby_palette::kOtherMarker;
        renderer.fillRect({bandLeft + 8.0f, middle - 5.0f}, {bandLeft + 18.0f, middle + 5.0f}, &marker.r);

        const bool        own = int32_t(seat) == net.localSeat;
        // Seat 0 is the host and its tag wins over "YOU"; on the host's own machine the brighter
        // name still marks the player's own row.
        const std::string tag = seat == 0 ? "HOST" : own ? "YOU" : "";
        constexpr float   kNameSize = 1.9f, kTagSize = 1.2f, kTagSpacing = 2.0f, kNoteSize = 1.5f;
        // Includes the gap of 10 before the tag, so the same figure serves both to limit the name
        // and to advance x.
        const float       tagWidth = tag.empty() ? 0.0f : 10.0f + spacedTextWidth(tag, kTagSize, kTagSpacing);
        const std::string note = net.connectionText(int32_t(seat));
        const float       noteWidth = note.empty() ? 0.0f : widthOf(note, kNoteSize);
        const float       nameX = bandLeft + 30.0f;
        // Leaves room for the tag, the note and a fixed 120 for the gaps and "(chat off)",
        // reserved whether or not that is shown. From 500 - 130 with a tag of 60 and a note of 50,
        // the name gets 140. The floor of 0 stops a narrow panel from passing a negative width.
        const std::string name = fitTextWithEllipsis(net.names[seat], kNameSize,
                                                     std::max(bandRight - nameX - tagWidth - noteWidth - 120.0f, 0.0f));
        putText(renderer, {nameX, middle - 3.5f * kNameSize}, name, kNameSize,
                own ? palette::kBrightAccent : palette::kText);

        // From here x follows the end of what was drawn, so "(chat off)" closes up to the name
        // when there is no tag. The note is placed from the right edge instead and does not depend
        // on x.
        float x = nameX + widthOf(name, kNameSize);
        if (!tag.empty()) {
            drawSpacedText(renderer, {x + 10.0f, middle - 3.5f * kTagSize}, tag, kTagSize, kTagSpacing,
                           palette::kAccent);
            x += tagWidth;
        }
        if (net.isChatOff(int32_t(seat)))
            putText(renderer, {x + 10.0f, middle - 3.5f * 1.4f}, "(chat off)", 1.4f, palette::kDisabledText);
        if (!note.empty())
            putText(renderer, {bandRight - 8.0f - noteWidth, middle - 3.5f * kNoteSize}, note, kNoteSize,
                    palette::kMutedText);
    }

    // The hint follows chatOn, so it offers the chat keys only when both the setting and the
    // options allow chat.
    const float commsTop = drawLabelledRow({divide + 8.0f, minCorner.y}, maxCorner, "COMMS",
                                           lobby_screen::chatOn(*this) ? "Enter: chat   Shift+Enter: team"
                                                                       : "Chat is off (Options)");
    drawChat({divide + 20.0f, commsTop}, {maxCorner.x - 14.0f, maxCorner.y - 12.0f});
}

}  // namespace bkn
