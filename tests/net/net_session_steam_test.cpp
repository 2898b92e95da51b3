// Sessions through the loopback Steam: a join through the host's lobby, the
// lobby's settings, one goodbye per peer, the own account's lobby, Steam's
// errors, and no Steam at all.

#include "net/net_session.h"

#include "game/log_lines.h"
#include "net/fake_steam.h"
#include "net/session_test_support.h"
#include "net/steam_services.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bkn::session_steam_test {

// Runs complete sessions against a loopback Steam: each account is an endpoint of one hub, and
// steam.setApi ties a session to its account. One account is active at a time, so the tests
// activate an account before they call a session on its behalf, and pollAs does the same for each
// session in turn. Results of a request come through the hub's callbacks and the sessions' polls,
// so the tests pump until a role, a name list or a lost seat shows that the step is done. The last
// test sets up no hub at all.
constexpr const char* kBuild  = "0.22a+test";
constexpr uint64_t    kHostId = 76561198000000001ull;
constexpr uint64_t    kAnnId  = 76561198000000002ull;
constexpr uint64_t    kBoId   = 76561198000000003ull;

// Polls each session with its own account active, as two machines would.
bool pollAs(test::FakeSteamHub& hub, std::vector<std::pair<test::FakeSteamEndpoint*, NetSession*>> sessions,
            const std::function<bool()>& done) {
    return test::pumpUntil(
        [&] {
            // Callbacks run before the polls, so what they bring is there for every session in the
            // same round.
            hub.runCallbacks();
            for (auto& [account, session] : sessions) {
                // Steam calls such as steamLobbyId name no account and answer for the active one,
                // so without this switch one session could act under another's account.
                hub.activate(*account);
                session->poll();
            }
        },
        done);
}

// Data packets an account sent whose message is exactly text.
int packetsSaying(const test::FakeSteamEndpoint& account, const std::string& text) {
    int count = 0;
    // The length test comes first because substr throws when its start lies past the end. Type 'D'
    // leaves acknowledgements out. A resent copy counts again, so a caller that expects exactly
    // one needs a clock that stands still.
    for (const test::FakeSteamSent& sent : account.sent)
        if (sent.bytes.size() >= kSteamHeaderBytes && sent.bytes[0] == 'D' && sent.bytes.substr(kSteamHeaderBytes) == text)
            ++count;
    return count;
}

TEST(SessionSteam, AClientJoinsThroughTheHostsLobbyAndEachSideSaysGoodbyeOnce) {
    // Time stands still for the whole test, so no resend falls due and the goodbye counts stay
    // exact.
    test::NetClockScope  clock;
    test::FakeSteamHub  hub;
    test::FakeSteamEndpoint& hostAccount = hub.add(kHostId, "Host");
    test::FakeSteamEndpoint& annAccount  = hub.add(kAnnId, "Ann");
    test::FakeSteamEndpoint& boAccount   = hub.add(kBoId, "Bo");
    NetSession          host(kBuild), ann(kBuild), bo(kBuild);
    host.steam.setApi(&hostAccount);
    ann.steam.setApi(&annAccount);
    bo.steam.setApi(&boAccount);

    hub.activate(hostAccount);
    std::string error;
    ASSERT_TRUE(host.hostSteam("Host", error)) << error;
    EXPECT_TRUE(host.useSteam);
    EXPECT_EQ(host.role, NetSession::kHosting);
    hub.runCallbacks();
    // The role is kHosting as soon as hostSteam returns, but the lobby's id is read only after the
    // callbacks have run.
    const uint64_t lobby = steamLobbyId();
    ASSERT_NE(lobby, 0u);
    host.setMapAndSeats("Twin Rivers", 3);
    const test::FakeSteamLobby& made = *hub.lobby(lobby);
    EXPECT_EQ(made.memberLimit, 3);
    // The whole map is compared, so an extra key in the lobby's data fails the test too.
    EXPECT_EQ(made.data, (std::map<std::string, std::string>{{"map", "Twin Rivers"}, {"seats", "3"}, {"version", kBuild}}));

    hub.activate(annAccount);
    ASSERT_TRUE(ann.joinSteam(lobby, "Ann", error)) << error;
    EXPECT_EQ(ann.role, NetSession::kJoining);
    // While joining, the client holds the lobby's id and has no link peer yet; once it is seated,
    // steamLobby is 0 again.
    EXPECT_EQ(ann.steamLobby, lobby);
    EXPECT_TRUE(ann.peers.empty());
    ASSERT_TRUE(pollAs(hub, {{&hostAccount, &host}, {&annAccount, &ann}},
                       [&] { return ann.role == NetSession::kJoined && ann.names.size() == 2; }));
    EXPECT_EQ(ann.steamLobby, 0u);
    EXPECT_EQ(host.names, (std::vector<std::string>{"Host", "Ann"}));
    EXPECT_EQ(ann.localSeat, 1);
    EXPECT_EQ(host.connectionText(1), "direct, 20 ms");
    EXPECT_EQ(ann.connectionText(0), "direct, 20 ms");
    // A session's own seat has no connection to describe, so its text is empty.
    EXPECT_EQ(host.connectionText(0), "");
    ASSERT_EQ(ann.steamGames.size(), 1u);
    EXPECT_EQ(ann.steamGames[0].lobby, lobby);
    EXPECT_EQ(ann.steamGames[0].hostName, "Host");
    EXPECT_EQ(ann.steamGames[0].mapName, "Twin Rivers");
    EXPECT_EQ(ann.steamGames[0].hostBuild, kBuild);
    // Ann is in the lobby herself by now: Host and Ann make two.
    EXPECT_EQ(ann.steamGames[0].playerCount, 2);
    EXPECT_EQ(ann.steamGames[0].seatLimit, 3);
    hub.activate(boAccount);
    ASSERT_TRUE(bo.joinSteam(lobby, "Bo", error)) << error;
    // Ann learns Bo's name over her link to the host, so all three sessions have to be polled.
    ASSERT_TRUE(pollAs(hub, {{&hostAccount, &host}, {&annAccount, &ann}, {&boAccount, &bo}},
                       [&] { return bo.role == NetSession::kJoined && ann.names.size() == 3; }));
    EXPECT_EQ(bo.localSeat, 2);

    // The match makes the lobby unjoinable.
    hub.activate(hostAccount);
    MatchSpec setup;
    setup.players = 3;
    ASSERT_TRUE(host.startMatch(setup, error)) << error;
    EXPECT_FALSE(hub.lobby(lobby)->joinable);
    ASSERT_TRUE(pollAs(hub, {{&hostAccount, &host}, {&annAccount, &ann}, {&boAccount, &bo}},
                       [&] { return ann.role == NetSession::kRunning && bo.role == NetSession::kRunning; }));

    hub.activate(annAccount);
    ann.close();
    // Ann's one peer is the host, so a single BYE leaves her account; Bo hears from the host that
    // seat 1 is gone.
    EXPECT_EQ(packetsSaying(annAccount, "BYE"), 1);
    EXPECT_FALSE(ann.useSteam);
    ASSERT_TRUE(pollAs(hub, {{&hostAccount, &host}, {&boAccount, &bo}},
                       [&] { return host.isSeatGone(1) && bo.isSeatGone(1); }));
    // Ann's session is closed: only Bo hears the host's goodbye.
    hub.activate(hostAccount);
    host.close();
    EXPECT_EQ(packetsSaying(hostAccount, "BYE"), 1);
    ASSERT_TRUE(pollAs(hub, {{&boAccount, &bo}}, [&] { return bo.role == NetSession::kEnded; }));
    EXPECT_EQ(bo.status, "The host left.");
    // pollAs left Bo's account active, and steamLobbyId has to be asked as the host.
    hub.activate(hostAccount);
    EXPECT_EQ(hostAccount.lobbyTrail.back(), "leave " + std::to_string(lobby));
    EXPECT_EQ(steamLobbyId(), 0u);
}

TEST(SessionSteam, TheOwnAccountsLobbyAndSteamsErrorsEndTheSession) {
    test::NetClockScope clock;
    // host picks hosting or joining, ownLobby makes the joining account the lobby's owner, failure
    // is the error handed to the fake, and status is the text the session must end with.
    struct Case {
        bool        host;
        bool        ownLobby;
        std::string failure;
        std::string status;
    };
    const Case cases[] = {
        {false, true, "", "That game is hosted by your own Steam account: join from another account."},
        {false, false, "The lobby is full.", "The lobby is full."},
        {true, false, "Steam couldn't make the lobby.", "Steam couldn't make the lobby."},
    };
    for (const Case& c : cases) {
        test::LogLines           log("Multiplayer: ");
        test::FakeSteamHub       hub;
        test::FakeSteamEndpoint& own   = hub.add(kHostId, "Host");
        test::FakeSteamEndpoint& other = hub.add(kAnnId, "Ann");
        NetSession               session(kBuild);
        session.steam.setApi(&own);
        hub.activate(own);
        std::string error;
        if (c.host) {
            // The failure comes late: hostSteam and joinSteam still return true, and the error
            // reaches the session through pollAs, which ends it.
            own.failNextCreate = c.failure;
            ASSERT_TRUE(session.hostSteam("Host", error)) << error;
        } else {
            own.failNextJoin     = c.failure;
            const uint64_t lobby = hub.makeLobby(c.ownLobby ? own : other, 4);
            ASSERT_TRUE(session.joinSteam(lobby, "Me", error)) << error;
        }
        ASSERT_TRUE(pollAs(hub, {{&own, &session}}, [&] { return session.role == NetSession::kEnded; })) << c.status;
        EXPECT_EQ(session.status, c.status);
        // The log must hold the reason exactly once, however many polls follow the error.
        EXPECT_EQ(log.lines, (std::vector<std::string>{"Multiplayer: " + c.status}));
        // A session that ends at the lobby must not have sent its greeting over the link.
        EXPECT_EQ(packetsSaying(own, session.helloText()), 0) << c.status;
    }
}

TEST(SessionSteam, WithoutSteamHostingAndJoiningFailAndTheSessionStaysIdle) {
    NetSession  session(kBuild);
    std::string error;
    // No endpoint is set, so the call fails at once with its own error text instead of ending the
    // session later.
    EXPECT_FALSE(session.hostSteam("Host", error));
    EXPECT_EQ(error, "Steam isn't running");
    EXPECT_EQ(session.role, NetSession::kIdle);
    // Cleared so that the next check can't pass on the text left by hostSteam.
    error.clear();
    EXPECT_FALSE(session.joinSteam(109775240000000001ull, "Me", error));
    EXPECT_EQ(error, "Steam isn't running");
    EXPECT_EQ(session.role, NetSession::kIdle);
    EXPECT_FALSE(session.useSteam);
    // Polling an idle session without Steam must do nothing, not even list a game.
    session.poll();
    EXPECT_TRUE(session.steamGames.empty());
}

}  // namespace bkn::session_steam_test
