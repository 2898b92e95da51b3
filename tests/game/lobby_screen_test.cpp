// The multiplayer lobby drawn on a windowless game of the shipped data: the
// host's set-up with its message and buttons, the room, and a joined player's
// view, over sessions set up by hand.

#include "game/lobby_screen.h"

#include "defs/map_def.h"
#include "frontend/widget_kit.h"
#include "game/game.h"
#include "net/steam_services.h"
#include "skirmish_frame.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace bkn::lobby_screen_test {
namespace {

using namespace skirmish_frame;
using test::DrawnFrame;
using test::MenuGame;
namespace palette = menu_palette;

// The tests read whether a button can be pressed from its label's colour; this one means it can.
constexpr glm::vec4 kEnabledLabel = {0.07f, 0.06f, 0.04f, 1.0f};   // a filled button's label
constexpr glm::vec4 kDisabledLabel = {0.58f, 0.52f, 0.4f, 1.0f};

// The four messages the host can see about seats. The host test expects at most one of them at a
// time, and the number 1 in the waiting texts fits only cases that lack exactly one player.
const std::string kWaitingHere = "Waiting for 1 more to join at 192.168.1.20";
const std::string kTooMany = "More players here than player seats";
const std::string kNoSeat = "Set a seat to a player (click AI) for someone to join";
const std::string kWaitingSteam = "Waiting for 1 more: invite Steam friends, or they find it under Online games";

// The lobby (screen 6) over the shipped data on Proving Ground's four starts.
struct Lobby {
    // Must stay declared before game, which is a reference into what this pointer owns and is
    // initialised from it.
    std::unique_ptr<MenuGame> menu = setUpScreen();
    Game&                     game = *menu->game;

    Lobby() { reset(); }
    // The host's Proving Ground with its default seats, no session and nothing to say.
    void reset() {
        // Lets one Lobby serve a whole table of cases. The status has to go too, as a refusal left
        // in it would be drawn in later cases, and an old listed map name would replace the joined
        // player's placeholder.
        game.session.reset();
        game.screen = 6;
        game.settings.skirmishMap = "Proving";
        game.settings.slots = UserSettings{}.slots;
        game.multiplayer.status.clear();
        game.multiplayer.listedMapName.clear();
        game.multiplayer.roomAddress = "192.168.1.20";
    }
    // Puts a hand-made session in place of any earlier one, with no connection opened. The
    // reference it returns lasts only until the game drops or replaces the session, for instance
    // through reset or a click on Leave.
    NetSession& session(int32_t role, std::vector<std::string> names, int32_t localSeat = 0, bool steam = false) {
        game.session = std::make_unique<NetSession>("test-build");
        NetSession& net = *game.session;
        net.role = role;
        net.names = std::move(names);
        net.localSeat = localSeat;
        net.useSteam = steam;
        // Counted from net.names because the parameter has already been moved from. Each seat gets
        // an entry, with chat on.
        net.chatOffSeats.assign(net.names.size(), false);
        return net;
    }
};

// The message's lines as the host's lobby wraps them on a 1280-pixel screen:
// right of the Leave button, left of Start match (and of Invite friends on Steam).
std::vector<std::string> messageLines(const std::string& message, bool steam) {
    // Must match the lobby's own wrapping, or the lines looked for are not the lines drawn. The
    // right edge R is 1280 - 70.4 = 1209.6. On LAN the message has 949.6 - 20 - 70.4 - 230 = 629.2
    // pixels; on Steam the further button takes 240 of them and leaves 389.2.
    const float m = 70.4f, R = 1280.0f - m;
    const float leftmost = R - 260.0f - (steam ? 240.0f : 0.0f);
    return wrapText(message, 1.7f, leftmost - 20.0f - m - 230.0f);
}

bool messageDrawn(const DrawnFrame& frame, const std::string& message, bool steam, const glm::vec4& colour) {
    const std::vector<std::string> lines = messageLines(message, steam);
    // The test for empty is needed because all_of is true for an empty range, so a message without
    // lines would count as drawn.
    return !lines.empty() && std::all_of(lines.begin(), lines.end(),
                                         [&](const std::string& line) { return drawnIn(frame, line, colour); });
}

std::vector<std::string> dataMapIds() {
    // Keeps the order of the rules, because the first id is the map the lobby is expected to fall
    // back to.
    std::vector<std::string> ids;
    for (const MapDef* map : rules().mapOrder)
        if (!map->fromUserFolder) ids.push_back(map->id);
    return ids;
}

//-----------------------------------------------------------------------------
// Host
//-----------------------------------------------------------------------------

TEST(LobbyHost, MessageAndStartFollowTheSeatsAndTheRoom) {
    struct Case {
        const char*              name;
        SeatSlots                slots;
        std::vector<std::string> names;
        bool                     steam;
        std::string              message;  // empty: none, and Start enabled
    };
    // The message comes from comparing the Remote seats with the players beyond the host. One seat
    // with Ann and Bob is full, so there is no message; with Cid too it is one player too many;
    // two seats with only Bob joined wait for one more. The map has four starts, so a Remote seat
    // in the fifth slot cannot be played and counts as none.
    const Case cases[] = {
        {"one Remote seat, nobody joined", slotsOf({{kSlotHuman, 0}, {kSlotRemote, 0}}), {"Ann"}, false, kWaitingHere},
        {"one Remote seat, one joined", slotsOf({{kSlotHuman, 0}, {kSlotRemote, 0}}), {"Ann", "Bob"}, false, ""},
        {"one Remote seat, two joined", slotsOf({{kSlotHuman, 0}, {kSlotRemote, 0}}), {"Ann", "Bob", "Cid"}, false,
         kTooMany},
        {"two Remote seats, one joined", slotsOf({{kSlotHuman, 0}, {kSlotRemote, 0}, {kSlotRemote, 0}}),
         {"Ann", "Bob"}, false, kWaitingHere},
        {"no Remote seat", slotsOf({{kSlotHuman, 0}, {kSlotAI, 0}}), {"Ann"}, false, kNoSeat},
        {"a Remote seat past the map's starts", slotsOf({{kSlotHuman, 0}, {kSlotAI, 0}, {kSlotClosed, 0},
                                                         {kSlotClosed, 0}, {kSlotRemote, 0}}),
         {"Ann"}, false, kNoSeat},
        {"over Steam, nobody joined", slotsOf({{kSlotHuman, 0}, {kSlotRemote, 0}}), {"Ann"}, true, kWaitingSteam},
    };
    Lobby lobby;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lobby.reset();
        lobby.game.settings.slots = c.slots;
        NetSession&      net = lobby.session(NetSession::kHosting, c.names, 0, c.steam);
        const DrawnFrame f = lobby.menu->frame();

        EXPECT_TRUE(f.has("HOSTING"));
        EXPECT_TRUE(f.has(c.steam ? "LOBBY  //  STEAM" : "LOBBY  //  LAN  192.168.1.20"));
        // Looking for the first wrapped line is enough to show that a message is absent. In the
        // case with an empty message all four must be missing.
        for (const std::string& message : {kWaitingHere, kTooMany, kNoSeat, kWaitingSteam})
            if (message != c.message) {
                EXPECT_FALSE(f.has(messageLines(message, c.steam)[0])) << message;
            }
        // Muted, not the error colour: waiting for players is a normal state and not a failure.
        if (!c.message.empty()) {
            EXPECT_TRUE(messageDrawn(f, c.message, c.steam, palette::kMutedText));
        }
        // The button and the message are two views of one condition: Start can be pressed exactly
        // when there is nothing to say.
        EXPECT_TRUE(drawnIn(f, "START MATCH", c.message.empty() ? kEnabledLabel : kDisabledLabel));
        // Invite friends only on Steam, and only once Steam made the lobby.
        EXPECT_EQ(f.has("INVITE FRIENDS"), c.steam);
        // No lobby id is set in this test, so the button is shown but cannot be pressed yet.
        if (c.steam) {
            EXPECT_TRUE(drawnIn(f, "INVITE FRIENDS", palette::kDisabledText));
        }
        // The session carries the choice for the browsers.
        EXPECT_EQ(net.mapName, "Proving Ground");
        // One place more than the open seats, for the host: a single Remote seat makes a room of
        // 2.
        EXPECT_EQ(net.maxSeats, lobby.game.openSeatCount() + 1);
        EXPECT_EQ(lobby.game.screen, 6);
    }
}

TEST(LobbyHost, InviteFriendsWaitsForTheSteamLobby) {
    Lobby lobby;
    lobby.game.settings.slots = slotsOf({{kSlotHuman, 0}, {kSlotRemote, 0}});
    lobby.session(NetSession::kHosting, {"Ann"}, 0, true);
    // This state is shared by the whole program, so the id is set for one frame only and put back
    // to 0 before the checks. The other Steam case depends on finding it 0.
    steamServicesState().lobbyId = 77;
    const DrawnFrame f = lobby.menu->frame();
    steamServicesState().lobbyId = 0;
    EXPECT_TRUE(drawnIn(f, "INVITE FRIENDS", palette::kText));
}

TEST(LobbyHost, UsersOwnMapGivesWayToTheFirstDataMap) {
    Lobby lobby;
    lobby.session(NetSession::kHosting, {"Ann"});
    const std::vector<std::string> before = dataMapIds();
    // One map is turned into a user's map below, and another data map must remain to fall back to.
    ASSERT_GE(before.size(), 2u);
    MapDef& yours = *rules().findMap(before[1]);
    // The rules are shared between tests, so the flag is borrowed for a single frame and restored
    // before anything is checked. The list of ids was taken earlier and still names both maps.
    yours.fromUserFolder = true;
    lobby.game.settings.skirmishMap = yours.id;
    lobby.menu->frame();
    yours.fromUserFolder = false;
    EXPECT_EQ(lobby.game.settings.skirmishMap, before[0]);
    // The session's name must follow the replacement within the same frame, so that the user's own
    // map is not the one listed.
    EXPECT_EQ(lobby.game.session->mapName, rules().findMap(before[0])->name);
}

TEST(LobbyHost, RefusedStartShowsTheSessionsReason) {
    Lobby lobby;
    // Two seats for players who join and none for the host: three here, two seats.
    lobby.game.settings.slots = slotsOf({{kSlotRemote, 0}, {kSlotRemote, 0}});
    lobby.session(NetSession::kHosting, {"Ann", "Bob", "Cid"});
    const DrawnFrame first = lobby.menu->frame();
    // The lobby's own count is satisfied, with two Remote seats for the two players who joined, so
    // the button is enabled. The session also counts the host, which makes three for two seats,
    // and only the click brings that out.
    ASSERT_TRUE(drawnIn(first, "START MATCH", kEnabledLabel));
    lobby.menu->clickOn(first, "START MATCH");
    const std::string reason = "the setup has 2 seats for players, but 3 are here";
    EXPECT_EQ(lobby.game.multiplayer.status, reason);
    EXPECT_EQ(lobby.game.screen, 6);
    ASSERT_NE(lobby.game.session, nullptr);
    // A refused start must leave the host in the lobby with the session still hosting, so that the
    // seats can be corrected and the start tried again.
    EXPECT_EQ(lobby.game.session->role, NetSession::kHosting);
    // The reason is stored by the click and drawn by the next frame, hence the second frame. It
    // takes the message's place in the error colour.
    const DrawnFrame after = lobby.menu->frame();
    EXPECT_TRUE(messageDrawn(after, reason, false, lobby_palette::kError));
}

//-----------------------------------------------------------------------------
// Room
//-----------------------------------------------------------------------------

TEST(LobbyRoom, RowsMarkTheHostAndThisMachine) {
    struct Case {
        const char* name;
        int32_t     role, localSeat;
        std::string here;  // IN THE ROOM's value
        const char* own;
        const char* other;
        bool        you;
    };
    // The same two players seen from both sides: seat 0 is the host, and localSeat says which row
    // is this machine's. An empty here value means the count is not checked for that row.
    const Case cases[] = {
        {"the host", NetSession::kHosting, 0, "2 of 2 here", "Ann", "Bob", false},
        {"a joined player", NetSession::kJoined, 1, "", "Bob", "Ann", true},
    };
    Lobby lobby;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lobby.reset();
        lobby.game.settings.slots = slotsOf({{kSlotHuman, 0}, {kSlotRemote, 0}});
        // Turns chat off for Bob alone. He is the other player in the first case and this machine
        // in the second, and the mark must show in both.
        lobby.session(c.role, {"Ann", "Bob"}, c.localSeat).chatOffSeats = {false, true};
        const DrawnFrame f = lobby.menu->frame();
        EXPECT_TRUE(f.has("IN THE ROOM"));
        if (!c.here.empty()) {
            EXPECT_TRUE(drawnIn(f, c.here, palette::kMutedText));
        }
        // Size 1.9 is that of the names in the room's rows, so a name written elsewhere at another
        // size is not counted.
        const auto own = callsOf(f, c.own, 1.9f), other = callsOf(f, c.other, 1.9f);
        ASSERT_EQ(own.size(), 1u);
        ASSERT_EQ(other.size(), 1u);
        EXPECT_TRUE(sameColour(own[0], palette::kBrightAccent));
        EXPECT_TRUE(sameColour(other[0], palette::kText));
        EXPECT_TRUE(drawnIn(f, "HOST", palette::kAccent));
        // The host's own row is already marked HOST, so YOU appears only for a player who joined.
        EXPECT_EQ(f.has("YOU"), c.you);
        if (c.you) {
            EXPECT_TRUE(drawnIn(f, "YOU", palette::kAccent));
        }
        EXPECT_TRUE(drawnIn(f, "(chat off)", palette::kDisabledText));
        EXPECT_TRUE(f.has("COMMS"));
        EXPECT_TRUE(f.has("Enter: chat   Shift+Enter: team"));
    }
}

TEST(LobbyRoom, PanelDrawsOnlyTheRowsThatFit) {
    struct Case {
        float  height;
        size_t rows;  // 0: no panel at all
    };
    // One pixel below 110 the whole panel is left out, headings included, and at 110 it appears
    // with one row. At 400 there is room for all eight names, so the list is complete.
    const Case cases[] = {{109.0f, 0}, {110.0f, 1}, {160.0f, 3}, {400.0f, 8}};
    Lobby      lobby;
    lobby.session(NetSession::kHosting, {"P0", "P1", "P2", "P3", "P4", "P5", "P6", "P7"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        const DrawnFrame f = drawnBy(lobby.game, [&](Game& g) {
            // The corners lie height pixels apart vertically, so each case sets the space
            // directly, without the rest of the lobby around it.
            g.drawRoomPanel(true, {100.0f, 100.0f}, {900.0f, 100.0f + c.height});
        });
        EXPECT_EQ(f.has("IN THE ROOM"), c.rows > 0);
        EXPECT_EQ(f.has("COMMS"), c.rows > 0);
        size_t rows = 0;
        // Counts the names actually drawn, so a row cut off for lack of space lowers the total.
        for (int32_t i = 0; i < 8; ++i) rows += callsOf(f, "P" + std::to_string(i), 1.9f).size();
        EXPECT_EQ(rows, c.rows);
    }
}

//-----------------------------------------------------------------------------
// Joined player
//-----------------------------------------------------------------------------

TEST(LobbyJoined, ShowsTheListedMapAndTheConnection) {
    struct Case {
        const char*              name;
        int32_t                  role;
        bool                     steam;
        std::vector<std::string> names;
        const char*              title;
        const char*              status;
        bool                     room;
    };
    // The status text depends on the role and on Steam, while the room panel depends on whether
    // names are known. The last row separates the two: still joining, yet with the room shown.
    const Case cases[] = {
        {"joined by typed address", NetSession::kJoined, false, {"Ann", "Bob"}, "JOINED",
         "Joined. Waiting for the host to start.", true},
        {"joining", NetSession::kJoining, false, {}, "JOINING", "Contacting the host...", false},
        {"joining over Steam", NetSession::kJoining, true, {}, "JOINING", "Contacting the host over Steam...", false},
        {"joining, the room known", NetSession::kJoining, false, {"Ann", "Bob"}, "JOINING", "Contacting the host...",
         true},
    };
    Lobby lobby;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lobby.reset();
        lobby.session(c.role, c.names, 1, c.steam);
        const DrawnFrame f = lobby.menu->frame();
        EXPECT_TRUE(f.has(c.title));
        // Unlike the host's heading, a joined player's LAN heading carries no address.
        EXPECT_TRUE(f.has(c.steam ? "LOBBY  //  STEAM" : "LOBBY  //  LAN"));
        EXPECT_TRUE(f.has("As listed by the host"));
        // reset cleared the listed map name, so the placeholder stands where the name would be.
        EXPECT_TRUE(drawnIn(f, "THE HOST PICKS THE MAP", palette::kMutedText));
        EXPECT_TRUE(drawnIn(f, c.status, palette::kText));
        EXPECT_EQ(f.has("IN THE ROOM"), c.room);
        EXPECT_TRUE(f.has("LEAVE"));
        // Starting the match and setting the forces belong to the host, so neither may appear
        // here.
        EXPECT_FALSE(f.has("START MATCH"));
        EXPECT_FALSE(f.has("FORCES"));
    }
}

TEST(LobbyJoined, RefusalEndsInDisconnectedAndBack) {
    Lobby       lobby;
    NetSession& net = lobby.session(NetSession::kJoining, {}, 0);
    // Gives the session the one peer, number 0, that the message below is said to come from.
    net.peers = {0};
    // Handed straight to the session in place of network traffic. The words after REJECT are
    // expected on the screen as the reason.
    net.handleMessage(0, "REJECT Another build");
    const DrawnFrame f = lobby.menu->frame();
    EXPECT_TRUE(f.has("DISCONNECTED"));
    EXPECT_TRUE(drawnIn(f, "Another build", lobby_palette::kError));
    EXPECT_FALSE(f.has("Contacting the host..."));
    EXPECT_FALSE(f.has("IN THE ROOM"));
    EXPECT_FALSE(f.has("LEAVE"));
    // The click destroys the session, so net must not be used from here on.
    lobby.menu->clickOn(f, "BACK");
    EXPECT_EQ(lobby.game.session, nullptr);
    EXPECT_EQ(lobby.game.screen, 5);
}

TEST(LobbyJoined, LeaveDropsTheSessionForTheMultiplayerMenu) {
    Lobby lobby;
    lobby.session(NetSession::kJoined, {"Ann", "Bob"}, 1);
    // Screen 5 is the multiplayer menu. Leaving has to drop the session as well as change the
    // screen.
    lobby.menu->clickOn(lobby.menu->frame(), "LEAVE");
    EXPECT_EQ(lobby.game.session, nullptr);
    EXPECT_EQ(lobby.game.screen, 5);
    // Without a session the lobby gives way to the multiplayer menu.
    lobby.game.screen = 6;
    lobby.menu->frame();
    EXPECT_EQ(lobby.game.screen, 5);
}

TEST(LobbyListedMap, BrowserRowOfAKnownMapShowsItsName) {
    Lobby lobby;
    lobby.session(NetSession::kJoined, {"Ann", "Bob"}, 1);
    // The name matches a map in the local rules, so it is drawn in capitals and the accent colour
    // instead of the placeholder.
    lobby.game.multiplayer.listedMapName = "Proving Ground";
    const DrawnFrame f = lobby.menu->frame();
    EXPECT_TRUE(drawnIn(f, "PROVING GROUND", palette::kAccent));
    EXPECT_FALSE(f.has("THE HOST PICKS THE MAP"));
}

}  // namespace
}  // namespace bkn::lobby_screen_test
