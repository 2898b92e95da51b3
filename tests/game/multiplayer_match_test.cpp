// Two games in one process over 127.0.0.1: one hosts from its multiplayer menu
// with a seat for a player who joins, the other joins by the address typed into
// its menu; the room in both lobbies, the start on both machines, and the ways
// out of the running match.

#include "match_start.h"

#include "log_lines.h"
#include "menu_frame.h"
#include "net/net_test_clock.h"
#include "net/session_test_support.h"
#include "sim/state_digest.h"

#include <SDL3/SDL_scancode.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace bkn {
namespace multiplayer_match_test {

class OnGamePortTwoGames : public test::MatchStartData {};

// BKN_NAME set while it lives, and put back as it was.
class NameScope {
public:
    explicit NameScope(const char* name) {
        if (const char* before = std::getenv("BKN_NAME")) saved_ = before, hadName_ = true;
        setenv("BKN_NAME", name, 1);
    }
    ~NameScope() {
        if (hadName_)
            setenv("BKN_NAME", saved_.c_str(), 1);
        else
            unsetenv("BKN_NAME");
    }
    NameScope(const NameScope&) = delete;
    NameScope& operator=(const NameScope&) = delete;

private:
    std::string saved_;
    bool        hadName_ = false;
};

// Polls both games' sessions until done holds, bounded in count and time.
bool pollBoth(Game& a, Game& b, const std::function<bool()>& done) {
    return test::pumpUntil(
        [&] {
            for (Game* game : {&a, &b})
                if (game->session != nullptr) game->session->poll();
        },
        done);
}

// Each key pressed in a frame of its own, as a player types.
void typeKeys(test::MenuGame& menu, const std::vector<SDL_Scancode>& keys) {
    for (SDL_Scancode key : keys) {
        menu.game->input.keysPressed[key] = 1;
        menu.frame();
    }
}

size_t linesStarting(const std::vector<std::string>& lines, const std::string& start) {
    return size_t(std::count_if(lines.begin(), lines.end(),
                                [&](const std::string& line) { return line.rfind(start, 0) == 0; }));
}

TEST_F(OnGamePortTwoGames, HostAndJoinByAddressStartTheMatchAndLeave) {
    test::NetClockScope clock;
    test::MenuGame      hostMenu(1600, 1000, 5), guestMenu(1600, 1000, 5);
    Game&               host = *hostMenu.game;
    Game&               guest = *guestMenu.game;
    for (Game* game : {&host, &guest}) {
        game->options.hostLoopback = true;
        game->settings.skirmishMap = "Duo";
        // No window: the map pictures stand in as made.
        for (const MapDef* map : rules().mapOrder) game->mapPreviews[map] = 11u;
    }

    {
        NameScope name("Ada");
        const test::DrawnFrame menu = hostMenu.frame();
        hostMenu.clickOn(menu, "HOST A GAME");
    }
    ASSERT_NE(host.session, nullptr) << host.multiplayer.status;
    EXPECT_EQ(host.screen, 6);
    EXPECT_EQ(host.session->role, NetSession::kHosting);
    EXPECT_EQ(host.settings.slots[0].seatKind, kSlotHuman);
    EXPECT_EQ(host.settings.slots[1].seatKind, kSlotRemote);
    EXPECT_EQ(host.openSeatCount(), 1);
    // The host's lobby says whom it waits for before anyone comes.
    EXPECT_TRUE(hostMenu.frame().has("Waiting for 1 more to join at 127.0.0.1"));

    {
        NameScope name("Bo");
        guestMenu.frame();
        typeKeys(guestMenu, {SDL_SCANCODE_1, SDL_SCANCODE_2, SDL_SCANCODE_7, SDL_SCANCODE_PERIOD, SDL_SCANCODE_0,
                             SDL_SCANCODE_PERIOD, SDL_SCANCODE_0, SDL_SCANCODE_PERIOD, SDL_SCANCODE_1});
        EXPECT_EQ(guest.multiplayer.joinAddress, "127.0.0.1");
        typeKeys(guestMenu, {SDL_SCANCODE_RETURN});
    }
    ASSERT_NE(guest.session, nullptr) << guest.multiplayer.status;
    EXPECT_EQ(guest.screen, 6);
    EXPECT_TRUE(guest.multiplayer.listedMapName.empty());
    ASSERT_TRUE(pollBoth(host, guest, [&] {
        return guest.session->role == NetSession::kJoined && host.session->names.size() == 2 &&
               guest.session->names.size() == 2;
    }));

    // Both rooms list both players; the host's Start match is open now.
    const test::DrawnFrame hostLobby = hostMenu.frame();
    const test::DrawnFrame guestLobby = guestMenu.frame();
    for (const test::DrawnFrame* lobby : {&hostLobby, &guestLobby}) {
        EXPECT_TRUE(lobby->has("Ada"));
        EXPECT_TRUE(lobby->has("Bo"));
    }
    EXPECT_FALSE(hostLobby.has("Waiting for 1 more to join at 127.0.0.1"));
    EXPECT_TRUE(guestLobby.has("THE HOST PICKS THE MAP"));

    test::LogLines log("Multiplayer: ");
    hostMenu.clickOn(hostLobby, "START MATCH");
    ASSERT_EQ(host.screen, 0) << host.multiplayer.status;
    ASSERT_NE(host.lockstep, nullptr);
    ASSERT_NE(host.world, nullptr);
    // START reaches the guest, whose driver then begins the match there.
    ASSERT_TRUE(pollBoth(host, guest, [&] { return guest.session->role == NetSession::kRunning; }));
    guest.beginNetMatch();
    ASSERT_NE(guest.lockstep, nullptr);
    ASSERT_NE(guest.world, nullptr);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"Multiplayer: match started on Duo as player 1 of 2 (2 peers)",
                                                   "Multiplayer: match started on Duo as player 2 of 2 (2 peers)"}));
    EXPECT_EQ(host.localSeat, 0);
    EXPECT_EQ(guest.localSeat, 1);
    EXPECT_EQ(guest.recording.spec, host.recording.spec);
    EXPECT_EQ(stateDigest(*host.world), stateDigest(*guest.world));

    // The host's match ends: its session lines once, turn state and session
    // gone, and the guest hears its BYE.
    log.lines.clear();
    host.endMatch(false);
    EXPECT_EQ(linesStarting(log.lines, "Multiplayer: left at tick 0 (turn 0), "), 1u);
    EXPECT_EQ(linesStarting(log.lines, "Multiplayer: turn delay at the end "), 1u);
    EXPECT_EQ(linesStarting(log.lines, "Multiplayer: link to Bo: "), 1u);
    EXPECT_EQ(host.lockstep, nullptr);
    EXPECT_EQ(host.session, nullptr);
    EXPECT_TRUE(pollBoth(host, guest, [&] { return guest.session->role == NetSession::kEnded; }));
    EXPECT_EQ(guest.session->status, "The host left.");

    // The guest leaves from its pause menu: its session lines, then the main menu.
    log.lines.clear();
    guest.screen = 4;
    const test::DrawnFrame pause = guestMenu.frame();
    guestMenu.clickOn(pause, "LEAVE GAME");
    EXPECT_EQ(linesStarting(log.lines, "Multiplayer: left at tick 0 (turn 0), "), 1u);
    EXPECT_EQ(linesStarting(log.lines, "Multiplayer: link to Ada: "), 1u);
    EXPECT_EQ(guest.screen, 1);
    EXPECT_EQ(guest.session, nullptr);
    EXPECT_EQ(guest.lockstep, nullptr);
}

}  // namespace multiplayer_match_test
}  // namespace bkn
