// What a peer can make a session do by what it sends: seats stay within the
// eight a match has, a bad START ends the session, names and reasons arrive
// printable, and every queue a peer feeds is bounded.

#include "net/net_session.h"

#include "game/log_lines.h"
#include "net/net_text.h"
#include "net/session_test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace bkn::session_hostile_test {

constexpr const char* kBuild = "0.22a+test";

std::string hashText() {
    char text[24];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(rules().dataFingerprint));
    return text;
}

// A client seated at 1 by hand, its host peer 0, no link.
void seatClient(NetSession& client, int32_t role, size_t names = 3) {
    client.role      = role;
    client.peers     = {0};
    client.localSeat = 1;
    client.names.assign(names, "Someone");
}

// A host with Ann at seat 1 on peer 0, by hand.
void seatHost(NetSession& host, int32_t role) {
    host.role         = role;
    host.localSeat    = 0;
    host.names        = {"Host", "Ann"};
    host.peers        = {-1, 0};
    host.chatOffSeats = {false, false};
}

std::string replayOfPlayers(int32_t players) {
    MatchRecord record;
    record.spec.players = players;
    record.version      = kBuild;
    return record.toText();
}


TEST(SessionHostile, AWelcomeOutsideTheSeatsOrDuringTheMatchChangesNothing) {
    struct Case {
        int32_t     role;
        std::string welcome;
        int32_t     seat;
        int32_t     roleAfter;
    };
    const Case cases[] = {
        {NetSession::kJoining, "WELCOME 8", 0, NetSession::kJoining},
        {NetSession::kJoining, "WELCOME 4294967295", 0, NetSession::kJoining},
        {NetSession::kJoining, "WELCOME -1", 0, NetSession::kJoining},
        {NetSession::kJoining, "WELCOME 1x", 0, NetSession::kJoining},
        {NetSession::kJoining, "WELCOME", 0, NetSession::kJoining},
        {NetSession::kJoining, "WELCOME 7", 7, NetSession::kJoined},
        {NetSession::kJoined, "WELCOME 2", 2, NetSession::kJoined},
        {NetSession::kRunning, "WELCOME 2", 0, NetSession::kRunning},
    };
    for (const Case& c : cases) {
        NetSession client(kBuild);
        client.role  = c.role;
        client.peers = {0};
        client.handleMessage(0, c.welcome);
        EXPECT_EQ(client.localSeat, c.seat) << c.welcome;
        EXPECT_EQ(client.role, c.roleAfter) << c.welcome;
    }
}

TEST(SessionHostile, AStartWithABadSeatListEndsTheSession) {
    const std::string three = replayOfPlayers(3);
    const std::string bad   = "Bad match setup from the host: bad seat list";
    struct Case {
        std::string start;
        std::string status;  // empty: the match starts
    };
    const Case cases[] = {
        {"START 0\n" + three, bad},
        {"START 9 0 1 2 3 4 5 6 7 8\n" + replayOfPlayers(8), bad},
        {"START -1\n" + three, bad},
        {"START 4294967295 0 1\n" + three, bad},
        {"START 2 0 0\n" + three, bad},
        {"START 2 0 3\n" + three, bad},
        {"START 2 -1 0\n" + three, bad},
        {"START 2 0\n" + three, bad},
        {"START 2 0 x\n" + three, bad},
        {"START 1 0\n" + three, bad},  // this machine's seat 1 is not in the match
        {"START 2 0 1\nnot a replay", "Bad match setup from the host: replay line 1: not a replay file"},
        {"START 2 0 1", "Bad match setup from the host: replay line 0: empty file"},
        {"START 2 0 1\nQuillmoor-Replay 1\n\x1b[2J\x07 x", "Bad match setup from the host: replay line 2: unknown key [2J"},
        {"START 2 0 1\nQuillmoor-Replay 1\ncmd 5 Move " + std::string(300, 'm'),
         "Bad match setup from the host: replay line 2: short command: Move " + std::string(85, 'm')},
        {"START 2 2 0\n" + three, ""},
        {"START 3 1 0 2 5 6\n" + three, ""},
    };
    for (const Case& c : cases) {
        test::LogLines log("Multiplayer: ");
        NetSession     client(kBuild);
        seatClient(client, NetSession::kJoined);
        client.handleMessage(0, c.start);
        if (c.status.empty()) {
            EXPECT_EQ(client.role, NetSession::kRunning) << c.start << client.status;
            EXPECT_EQ(client.lockstep.localSeat, 1);
            EXPECT_TRUE(log.lines.empty());
        } else {
            EXPECT_EQ(client.role, NetSession::kEnded) << c.start;
            EXPECT_EQ(client.status, c.status) << c.start;
            EXPECT_EQ(log.lines, (std::vector<std::string>{"Multiplayer: " + c.status})) << c.start;
            EXPECT_EQ(client.lockstep.seatCount, LockstepSettings{}.seatCount) << c.start;
        }
    }
}

TEST(SessionHostile, LeftLobbyFlagsAndSayStayWithinTheSeats) {
    NetSession client(kBuild);
    seatClient(client, NetSession::kRunning);
    struct Case {
        std::string       message;
        std::vector<bool> leftSeats;
        size_t            names;
        size_t            flags;
        size_t            chat;
    };
    const std::string many = " a b c d e f g h i j k l";
    const Case        cases[] = {
        {"LEFT 4294967295", {}, 3, 0, 0},
        {"LEFT 3", {}, 3, 0, 0},
        {"LEFT -1", {}, 3, 0, 0},
        {"LEFT", {}, 3, 0, 0},
        {"LEFT 2", {false, false, true}, 3, 0, 0},
        {"SAY 8 A hi", {false, false, true}, 3, 0, 0},
        {"SAY 4294967295 A hi", {false, false, true}, 3, 0, 0},
        {"SAY 3 A hi", {false, false, true}, 3, 0, 0},
        {"SAY 2 A hi", {false, false, true}, 3, 0, 1},
        {"PING " + std::string(40, '1'), {false, false, true}, 3, 8, 1},
        {"LOBBY 4294967295" + many, {false, false, true}, 8, 8, 1},
        {"LOBBY 12" + many, {false, false, true}, 8, 8, 1},
        {"LOBBY -3" + many, {false, false, true}, 0, 8, 1},
        {"LOBBY 5 a b", {false, false, true}, 2, 8, 1},
    };
    for (const Case& c : cases) {
        client.handleMessage(0, c.message);
        EXPECT_EQ(client.leftSeats, c.leftSeats) << c.message;
        EXPECT_EQ(client.names.size(), c.names) << c.message;
        EXPECT_EQ(client.chatOffSeats.size(), c.flags) << c.message;
        EXPECT_EQ(client.chat.size(), c.chat) << c.message;
        EXPECT_EQ(client.localSeat, 1) << c.message;
    }
}

TEST(SessionHostile, NamesAndReasonsArriveAsPrintableText) {
    test::LogLines log("Multiplayer: ");
    NetSession     host(kBuild);
    seatHost(host, NetSession::kHosting);
    host.setMapAndSeats("", 4);
    host.handleMessage(1, "HELLO 3 0.22a+test " + hashText() + " \x1b[31mEvil\x07 0");
    host.handleMessage(2, "HELLO 3 0.22a\x1b+test " + hashText() + " Sly 0");
    EXPECT_EQ(host.names, (std::vector<std::string>{"Host", "Ann", "_[31mEvil_"}));
    EXPECT_EQ(log.lines, (std::vector<std::string>{"Multiplayer: _[31mEvil_ joined",
                                                   "Multiplayer: refused Sly: The host runs version 0.22a; you have "
                                                   "0.22a_."}));

    NetSession client(kBuild);
    seatClient(client, NetSession::kJoined);
    client.handleMessage(0, "LOBBY 3 Host \x1b]2;x\x07 " + std::string(40, 'n'));
    EXPECT_EQ(client.names, (std::vector<std::string>{"Host", "_]2;x_", std::string(24, 'n')}));
    client.handleMessage(0, "REJECT \x1b[2J" + std::string(500, 'r'));
    EXPECT_EQ(client.status, "[2J" + std::string(117, 'r'));
}

TEST(SessionHostile, ChatAndGameTrafficQueuesAreBounded) {
    test::LogLines log("Multiplayer: ");
    {
        NetSession client(kBuild);
        seatClient(client, NetSession::kJoined);
        for (int line = 0; line < 300; ++line) client.handleMessage(0, "SAY 2 A line " + std::to_string(line));
        ASSERT_EQ(client.chat.size(), kMaxChatQueued);
        EXPECT_EQ(client.chat.front().text, "line 44");
        EXPECT_EQ(client.chat.back().text, "line 299");
    }
    // Game traffic is queued in a client's lobby and in the match only, and from a seat.
    struct Case {
        bool    host;
        int32_t role;
        int32_t peer;
        size_t  queued;
    };
    const Case cases[] = {
        {true, NetSession::kHosting, 0, 0},  {true, NetSession::kRunning, 0, 1}, {true, NetSession::kRunning, 5, 0},
        {false, NetSession::kJoining, 0, 0}, {false, NetSession::kJoined, 0, 1}, {false, NetSession::kRunning, 0, 1},
        {false, NetSession::kRunning, 3, 0}, {false, NetSession::kEnded, 0, 0},  {false, NetSession::kIdle, 0, 0},
    };
    for (const Case& c : cases) {
        NetSession session(kBuild);
        if (c.host) {
            seatHost(session, c.role);
        } else {
            seatClient(session, c.role);
        }
        for (const char* line : {"O 1 2", "F x", "X", "E ", "T  t"}) session.handleMessage(c.peer, line);
        EXPECT_EQ(session.traffic.size(), c.queued * 4) << c.host << " role " << c.role << " peer " << c.peer;
        if (!session.traffic.empty()) {
            EXPECT_EQ(session.traffic.front().first, c.host ? 1 : 0);
        }
    }

    NetSession        client(kBuild);
    seatClient(client, NetSession::kRunning);
    const std::string line = "T " + std::string(59998, 't');
    size_t            sent = 0;
    while (client.role == NetSession::kRunning && sent < 1000) {
        client.handleMessage(0, line);
        ++sent;
        EXPECT_LE(client.trafficBytes, kMaxTrafficBytes);
    }
    EXPECT_EQ(client.traffic.size(), kMaxTrafficBytes / line.size());
    EXPECT_EQ(client.trafficBytes, client.traffic.size() * line.size());
    EXPECT_EQ(sent, client.traffic.size() + 1);
    EXPECT_EQ(client.status, "Too much game traffic.");
    EXPECT_EQ(log.lines.back(), "Multiplayer: Too much game traffic.");
    client.handleMessage(0, "O more");
    EXPECT_EQ(client.traffic.size(), kMaxTrafficBytes / line.size());
}

}  // namespace bkn::session_hostile_test
