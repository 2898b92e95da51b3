// The session's lobby on 127.0.0.1: admission and the five refusals, seats,
// leavers in the lobby and in the match, the match start, PING, goodbyes, and
// a client or host that vanishes.

#include "net/net_session.h"

#include "game/log_lines.h"
#include "net/session_test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace bkn::session_lobby_test {

constexpr const char* kBuild = "0.22a+test";

std::string ownHashText() {
    char text[24];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(rules().dataFingerprint));
    return text;
}

std::string helloOf(const std::string& name) { return "HELLO 3 " + std::string(kBuild) + " " + ownHashText() + " " + name + " 0"; }

// Seats a probe at the host and forgets what it was told.
void seatProbe(NetSession& host, test::Probe& probe, const std::string& name) {
    probe.talkTo(host.udp.localPort);
    probe.say(helloOf(name));
    ASSERT_TRUE(test::pumpUntil([&] { host.poll(); probe.collect(); },
                                [&] { return !probe.withWord("CHATOFF").empty(); }))
        << name;
    probe.got.clear();
}

MatchSpec setupOfPlayers(int32_t players) {
    MatchSpec setup;
    setup.players     = players;
    setup.terrainSeed = 77;
    return setup;
}


TEST(SessionLobby, AClientIsSeatedAndLearnsTheLobby) {
    test::NetClockScope clock;
    test::LogLines     log("Multiplayer: ");
    NetSession         host(kBuild), client(kBuild);
    ASSERT_NO_FATAL_FAILURE(test::hostOnLoopback(host, "Host Name"));
    ASSERT_NO_FATAL_FAILURE(test::joinOnLoopback(host, client, "Guest"));
    EXPECT_EQ(host.names, (std::vector<std::string>{"Host_Name", "Guest"}));
    EXPECT_EQ(client.names, host.names);
    EXPECT_EQ(client.localSeat, 1);
    EXPECT_EQ(host.localSeat, 0);
    EXPECT_EQ(host.role, NetSession::kHosting);
    ASSERT_EQ(host.peers.size(), 2u);
    EXPECT_EQ(host.peers[0], -1);
    EXPECT_EQ(host.seatOfPeer(host.peers[1]), 1);
    EXPECT_EQ(client.chatOffSeats, (std::vector<bool>{false, false}));
    EXPECT_EQ(log.lines, (std::vector<std::string>{"Multiplayer: Guest joined"}));
}

TEST(SessionLobby, TheFiveRefusalsComeInOrder) {
    test::NetClockScope clock;
    const std::string  hash      = ownHashText();
    const std::string  otherHash = hash == "ffffffffffffffff" ? "0000000000000001" : "ffffffffffffffff";
    struct Case {
        std::string hello;
        int32_t     maxSeats;
        bool        started;
        std::string reason;
    };
    const Case cases[] = {
        // The version check comes first, and a protocol other than 3 fails it.
        {"HELLO 2 0.22a+test " + hash + " Pat 0", 2, false, "The host runs version 0.22a; you have 0.22a."},
        {"HELLO 3 0.23a+other " + otherHash + " Pat 0", 2, true, "The host runs version 0.22a; you have 0.23a."},
        {"HELLO", 2, false, "The host runs version 0.22a; you have ."},
        {"HELLO 3 0.22a+other " + otherHash + " Pat 0", 1, true,
         "You and the host have different builds of 0.22a: install the same one."},
        {"HELLO 3 0.22a+test " + otherHash + " Pat 0", 1, true,
         "Your game data differs from the host's (mods or edited data files?)."},
        {"HELLO 3 0.22a+test " + hash + " Pat 0", 1, true, "The game has already started."},
        {"HELLO 3 0.22a+test " + hash + " Pat 0", 1, false, "The game is full."},
    };
    for (const Case& c : cases) {
        test::LogLines log("Multiplayer: ");
        NetSession     host(kBuild);
        ASSERT_NO_FATAL_FAILURE(test::hostOnLoopback(host, "Host"));
        host.setMapAndSeats("Twin Rivers", c.maxSeats);
        std::string error;
        if (c.started) {
            ASSERT_TRUE(host.startMatch(setupOfPlayers(2), error)) << error;
        }
        test::Probe probe;
        probe.talkTo(host.udp.localPort);
        probe.say(c.hello);
        ASSERT_TRUE(test::pumpUntil([&] { host.poll(); probe.collect(); }, [&] { return !probe.got.empty(); }))
            << c.reason;
        test::settle({&host});
        probe.collect();
        EXPECT_EQ(probe.got, (std::vector<std::string>{"REJECT " + c.reason})) << c.hello;
        const std::string name = c.hello == "HELLO" ? "Player" : "Pat";
        EXPECT_EQ(log.lines, (std::vector<std::string>{"Multiplayer: refused " + name + ": " + c.reason}));
        EXPECT_EQ(host.names.size(), 1u) << c.reason;
    }
}

TEST(SessionLobby, ASecondHelloAddsNoSeatAndOnlyTheUnseatedHearTheGameIsFull) {
    test::NetClockScope clock;
    NetSession         host(kBuild);
    ASSERT_NO_FATAL_FAILURE(test::hostOnLoopback(host, "Host"));
    host.poll();  // the first ping, due at once
    test::Probe seated, late;
    seated.talkTo(host.udp.localPort);
    const std::vector<std::string> welcome = {"WELCOME 1", "LOBBY 2 Host Ann", "CHATOFF 00"};
    for (int hello = 0; hello < 2; ++hello) {
        seated.say(helloOf("Ann"));
        ASSERT_TRUE(test::pumpUntil([&] { host.poll(); seated.collect(); }, [&] { return seated.got.size() >= 3; }));
        EXPECT_EQ(seated.got, welcome) << "hello " << hello;
        EXPECT_EQ(host.names, (std::vector<std::string>{"Host", "Ann"}));
        seated.got.clear();
    }
    late.talkTo(host.udp.localPort);
    late.say(helloOf("Bo"));
    ASSERT_TRUE(test::pumpUntil([&] { host.poll(); late.collect(); }, [&] { return !late.got.empty(); }));
    EXPECT_EQ(late.got, (std::vector<std::string>{"REJECT The game is full."}));
    EXPECT_EQ(host.names.size(), 2u);
}

TEST(SessionLobby, AStartBeforeWelcomeIsAppliedRightAfterItAndALaterStartIgnored) {
    test::NetClockScope clock;
    test::Probe        host;
    NetSession         client(kBuild);
    std::string        error;
    ASSERT_TRUE(client.joinLan(host.address(), "Me", error, true)) << error;
    ASSERT_TRUE(test::pumpUntil([&] { client.poll(); host.collect(); }, [&] { return !host.got.empty(); }));
    EXPECT_EQ(host.got, (std::vector<std::string>{helloOf("Me")}));
    host.peer = 0;

    MatchRecord record;
    record.spec             = setupOfPlayers(3);
    record.spec.seats[2].ai = true;
    record.version          = kBuild;
    host.say("START 2 1 0\n" + record.toText());
    ASSERT_TRUE(test::pumpUntil([&] { client.poll(); }, [&] { return !client.pendingStart.empty(); }));
    EXPECT_EQ(client.role, NetSession::kJoining);

    host.say("WELCOME 1");
    host.say("LOBBY 2 Host Me");
    ASSERT_TRUE(test::pumpUntil([&] { client.poll(); }, [&] { return client.names.size() == 2; }));
    EXPECT_EQ(client.role, NetSession::kRunning);
    EXPECT_TRUE(client.pendingStart.empty());
    EXPECT_EQ(client.spec, record.spec);
    EXPECT_EQ(client.lockstep.seatCount, 2);
    EXPECT_EQ(client.lockstep.localSeat, 1);
    EXPECT_EQ(client.lockstep.seatIds[0], 1);
    EXPECT_EQ(client.lockstep.seatIds[1], 0);

    MatchRecord other = record;
    other.spec.terrainSeed = 5;
    host.say("START 2 0 1\n" + other.toText());
    host.say("LOBBY 2 Host Me2");
    ASSERT_TRUE(test::pumpUntil([&] { client.poll(); }, [&] { return client.names[1] == "Me2"; }));
    EXPECT_EQ(client.spec, record.spec);
    EXPECT_EQ(client.lockstep.seatIds[0], 1);
}

TEST(SessionLobby, ARejectEndsTheJoinWithItsReasonMadePrintable) {
    test::NetClockScope clock;
    struct Case {
        std::string reject;
        std::string status;
    };
    const Case cases[] = {
        {"REJECT", "The host refused."},
        {"REJECT ", "The host refused."},
        {"REJECT The game is full.", "The game is full."},
        {"REJECT \x1b]0;owned\x07 by \x1b[2Jescapes", "]0;owned by [2Jescapes"},
        {"REJECT \x01\x02", "The host refused."},
        {"REJECT " + std::string(59000, 'x'), std::string(120, 'x')},
    };
    for (const Case& c : cases) {
        test::LogLines log("Multiplayer: ");
        test::Probe    host;
        NetSession     client(kBuild);
        std::string    error;
        ASSERT_TRUE(client.joinLan(host.address(), "Me", error, true)) << error;
        ASSERT_TRUE(test::pumpUntil([&] { client.poll(); host.collect(); }, [&] { return !host.got.empty(); }));
        host.peer = 0;
        host.say(c.reject);
        ASSERT_TRUE(test::pumpUntil([&] { client.poll(); }, [&] { return client.role == NetSession::kEnded; }));
        EXPECT_EQ(client.status, c.status);
        EXPECT_EQ(log.lines, (std::vector<std::string>{"Multiplayer: " + c.status}));
    }
}

TEST(SessionLobby, ALobbyLeaverMovesTheSeatsBehindItDownWelcomeBeforeLobby) {
    test::NetClockScope clock;
    NetSession         host(kBuild);
    ASSERT_NO_FATAL_FAILURE(test::hostOnLoopback(host, "Host"));
    host.setMapAndSeats("", 4);
    host.poll();  // the first ping, due at once
    test::Probe ann, bea, cy;
    ASSERT_NO_FATAL_FAILURE(seatProbe(host, ann, "Ann"));
    ASSERT_NO_FATAL_FAILURE(seatProbe(host, bea, "Bea"));
    ASSERT_NO_FATAL_FAILURE(seatProbe(host, cy, "Cy"));
    test::settle({&host});
    for (test::Probe* probe : {&ann, &bea, &cy}) {
        probe->collect();
        probe->got.clear();
    }
    ann.say("BYE");
    ASSERT_TRUE(test::pumpUntil([&] { host.poll(); bea.collect(); cy.collect(); },
                                [&] { return bea.got.size() >= 3 && cy.got.size() >= 3; }));
    EXPECT_EQ(host.names, (std::vector<std::string>{"Host", "Bea", "Cy"}));
    EXPECT_EQ(bea.got, (std::vector<std::string>{"WELCOME 1", "LOBBY 3 Host Bea Cy", "CHATOFF 000"}));
    EXPECT_EQ(cy.got, (std::vector<std::string>{"WELCOME 2", "LOBBY 3 Host Bea Cy", "CHATOFF 000"}));

    // A second goodbye from the same machine finds no seat.
    ann.say("BYE");
    test::settle({&host});
    EXPECT_EQ(host.names.size(), 3u);
}

TEST(SessionLobby, AMatchLeaverIsMarkedLeftAndTheSeatsStay) {
    test::ThreeSeats seats;
    ASSERT_NO_FATAL_FAILURE(seats.open());
    NetSession &host = seats.host, &ann = seats.ann, &bea = seats.bea;
    std::string error;
    ASSERT_TRUE(host.startMatch(setupOfPlayers(3), error)) << error;
    ASSERT_TRUE(test::pollUntil({&host, &ann, &bea}, [&] {
        return ann.role == NetSession::kRunning && bea.role == NetSession::kRunning;
    }));
    ann.close();
    ASSERT_TRUE(test::pollUntil({&host, &bea}, [&] { return bea.isSeatGone(1); }));
    EXPECT_EQ(host.names.size(), 3u);
    EXPECT_EQ(host.leftSeats, (std::vector<bool>{false, true, false}));
    EXPECT_TRUE(host.isSeatGone(1));
    EXPECT_FALSE(host.isSeatGone(2));
    EXPECT_EQ(bea.leftSeats, (std::vector<bool>{false, true}));
    EXPECT_EQ(bea.localSeat, 2);
    EXPECT_EQ(bea.role, NetSession::kRunning);
}

TEST(SessionLobby, StartingTheMatchGivesPlayersTheSetupsHumanSeats) {
    test::ThreeSeats seats;
    ASSERT_NO_FATAL_FAILURE(seats.open());
    NetSession &host = seats.host, &ann = seats.ann, &bea = seats.bea;

    std::string error;
    EXPECT_FALSE(ann.startMatch(setupOfPlayers(3), error));
    EXPECT_EQ(error, "not hosting");
    MatchSpec tooFew       = setupOfPlayers(3);
    tooFew.seats[1].ai     = true;
    tooFew.seats[2].ai     = true;
    EXPECT_FALSE(host.startMatch(tooFew, error));
    EXPECT_EQ(error, "the setup has 1 seats for players, but 3 are here");
    EXPECT_EQ(host.role, NetSession::kHosting);

    MatchSpec setup       = setupOfPlayers(4);
    setup.seats[1].ai     = true;
    setup.seats[3].team   = 2;
    ASSERT_TRUE(host.startMatch(setup, error)) << error;
    EXPECT_EQ(host.role, NetSession::kRunning);
    EXPECT_EQ(host.lockstep.seatCount, 3);
    EXPECT_EQ((std::vector<int32_t>(host.lockstep.seatIds.begin(), host.lockstep.seatIds.begin() + 3)),
              (std::vector<int32_t>{0, 2, 3}));
    ASSERT_TRUE(test::pollUntil({&host, &ann, &bea}, [&] {
        return ann.role == NetSession::kRunning && bea.role == NetSession::kRunning;
    }));
    for (const NetSession* client : {&ann, &bea}) {
        EXPECT_EQ(client->spec, setup);
        EXPECT_EQ(client->lockstep.seatCount, 3);
        EXPECT_EQ(client->lockstep.seatIds, host.lockstep.seatIds);
        EXPECT_EQ(client->lockstep.localSeat, client->localSeat);
    }
    EXPECT_EQ(bea.lockstep.localSeat, 2);
}

TEST(SessionLobby, PingsGoOutEveryTwoSecondsOfTheClock) {
    test::NetClockScope clock;
    NetSession         host(kBuild);
    ASSERT_NO_FATAL_FAILURE(test::hostOnLoopback(host, "Host"));
    host.poll();  // a new host's first ping is due at once, to no one
    test::Probe probe;
    ASSERT_NO_FATAL_FAILURE(seatProbe(host, probe, "Ann"));
    clock.advanceNs(2 * test::kSecondNs - test::kMillisecondNs);
    test::settle({&host});
    probe.collect();
    EXPECT_TRUE(probe.got.empty());
    clock.advanceNs(test::kMillisecondNs);
    ASSERT_TRUE(test::pumpUntil([&] { host.poll(); probe.collect(); }, [&] { return !probe.got.empty(); }));
    EXPECT_EQ(probe.got, (std::vector<std::string>{"PING 00"}));

    // A client's first ping comes 2 s after its HELLO, with its own switch.
    test::Probe hostProbe;
    NetSession  client(kBuild);
    client.setChatOff(true);
    std::string error;
    ASSERT_TRUE(client.joinLan(hostProbe.address(), "Me", error, true)) << error;
    clock.advanceNs(2 * test::kSecondNs - test::kMillisecondNs);
    test::settle({&client});
    hostProbe.collect();
    EXPECT_EQ(hostProbe.got, (std::vector<std::string>{helloOf("Me").substr(0, helloOf("Me").size() - 1) + "1"}));
    clock.advanceNs(test::kMillisecondNs);
    ASSERT_TRUE(test::pumpUntil([&] { client.poll(); hostProbe.collect(); }, [&] { return hostProbe.got.size() == 2; }));
    EXPECT_EQ(hostProbe.got[1], "PING 1");
}

TEST(SessionLobby, ClosingSaysGoodbyeTwiceOnTheLocalNetworkAndTheClientHearsTheHostLeft) {
    test::NetClockScope clock;
    {
        NetSession host(kBuild);
        ASSERT_NO_FATAL_FAILURE(test::hostOnLoopback(host, "Host"));
        test::Probe probe;
        ASSERT_NO_FATAL_FAILURE(seatProbe(host, probe, "Ann"));
        host.close();
        ASSERT_TRUE(test::pumpUntil([&] { probe.collect(); }, [&] { return probe.got.size() >= 2; }));
        EXPECT_EQ(probe.got, (std::vector<std::string>{"BYE", "BYE"}));
        EXPECT_EQ(host.role, NetSession::kIdle);
        EXPECT_FALSE(host.udp.isOpen());
    }
    {
        test::Probe host;
        NetSession  client(kBuild);
        std::string error;
        ASSERT_TRUE(client.joinLan(host.address(), "Me", error, true)) << error;
        client.close();
        ASSERT_TRUE(test::pumpUntil([&] { host.collect(); }, [&] { return host.got.size() >= 3; }));
        EXPECT_EQ(host.got, (std::vector<std::string>{helloOf("Me"), "BYE", "BYE"}));
    }
    {
        test::LogLines log("Multiplayer: ");
        NetSession     host(kBuild), client(kBuild);
        ASSERT_NO_FATAL_FAILURE(test::hostOnLoopback(host, "Host"));
        ASSERT_NO_FATAL_FAILURE(test::joinOnLoopback(host, client, "Ann"));
        host.close();
        ASSERT_TRUE(test::pollUntil({&client}, [&] { return client.role == NetSession::kEnded; }));
        EXPECT_EQ(client.status, "The host left.");
    }
}

TEST(SessionLobby, AClientThatVanishesFromTheLobbyLosesItsSeatWithinFifteenSeconds) {
    test::ThreeSeats seats;
    ASSERT_NO_FATAL_FAILURE(seats.open());
    NetSession &host = seats.host, &ann = seats.ann, &bea = seats.bea;
    test::NetClockScope& clock = seats.clock;
    ann.udp.close();  // gone without a word
    const int64_t gone = clock.nowNs();
    ASSERT_TRUE(test::pumpUntil(
        [&] {
            clock.advanceNs(100 * test::kMillisecondNs);
            host.poll();
            bea.poll();
        },
        [&] { return host.names.size() == 2 && bea.localSeat == 1 && bea.names.size() == 2; }));
    const int64_t took = clock.nowNs() - gone;
    EXPECT_GT(took, 12 * test::kSecondNs);
    EXPECT_LE(took, 15 * test::kSecondNs);
    EXPECT_EQ(host.names, (std::vector<std::string>{"Host", "Bea"}));
    EXPECT_EQ(bea.names, host.names);
    EXPECT_EQ(bea.role, NetSession::kJoined);
}

TEST(SessionLobby, InTheMatchAVanishedMachineShowsAsGoneAndNoSeatMoves) {
    test::ThreeSeats seats;
    ASSERT_NO_FATAL_FAILURE(seats.open());
    NetSession &host = seats.host, &ann = seats.ann, &bea = seats.bea;
    test::NetClockScope& clock = seats.clock;
    std::string error;
    ASSERT_TRUE(host.startMatch(setupOfPlayers(3), error)) << error;
    ASSERT_TRUE(test::pollUntil({&host, &ann, &bea}, [&] {
        return ann.role == NetSession::kRunning && bea.role == NetSession::kRunning;
    }));
    ann.udp.close();
    ASSERT_TRUE(test::pumpUntil(
        [&] {
            clock.advanceNs(100 * test::kMillisecondNs);
            host.poll();
            bea.poll();
        },
        [&] { return host.isSeatGone(1); }));
    EXPECT_GT(host.linkResends(1), 0u);
    EXPECT_EQ(host.role, NetSession::kRunning);
    EXPECT_EQ(host.names.size(), 3u);
    EXPECT_FALSE(host.isSeatGone(2));
    EXPECT_FALSE(bea.isSeatGone(1));  // the host tells of leavers, not of lost links

    // Then the host goes: the client plays on and shows the host gone.
    host.udp.close();
    ASSERT_TRUE(test::pumpUntil(
        [&] {
            clock.advanceNs(100 * test::kMillisecondNs);
            bea.poll();
        },
        [&] { return bea.isSeatGone(0); }));
    EXPECT_EQ(bea.role, NetSession::kRunning);
    EXPECT_EQ(bea.localSeat, 2);
    EXPECT_GT(bea.linkResends(0), 0u);
    EXPECT_EQ(bea.linkResends(1), 0u);
}

TEST(SessionLobby, AVanishingHostEndsTheClient) {
    test::NetClockScope clock;
    struct Case {
        bool        seated;
        std::string status;
    };
    const Case cases[] = {{true, "Lost the connection to the host."}, {false, "No answer from the host."}};
    for (const Case& c : cases) {
        test::LogLines log("Multiplayer: ");
        NetSession     host(kBuild), client(kBuild);
        ASSERT_NO_FATAL_FAILURE(test::hostOnLoopback(host, "Host"));
        if (c.seated) {
            ASSERT_NO_FATAL_FAILURE(test::joinOnLoopback(host, client, "Ann"));
            host.udp.close();
        } else {
            const uint16_t port = host.udp.localPort;
            host.udp.close();
            std::string error;
            ASSERT_TRUE(client.joinLan(test::loopbackPort(port), "Ann", error, true)) << error;
        }
        const int32_t roleBefore = client.role;
        const int64_t gone       = clock.nowNs();
        ASSERT_TRUE(test::pumpUntil(
            [&] {
                clock.advanceNs(100 * test::kMillisecondNs);
                client.poll();
            },
            [&] { return client.role == NetSession::kEnded; }));
        EXPECT_EQ(roleBefore, c.seated ? NetSession::kJoined : NetSession::kJoining);
        EXPECT_LE(clock.nowNs() - gone, 15 * test::kSecondNs);
        EXPECT_EQ(client.status, c.status);
        EXPECT_EQ(log.lines.back(), "Multiplayer: " + c.status);
        EXPECT_GT(client.linkResends(0), 0u);  // the link stays open in the ended role
    }
}

}  // namespace bkn::session_lobby_test
