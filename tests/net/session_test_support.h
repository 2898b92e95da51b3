#pragma once
// Sessions on 127.0.0.1 for the session tests: polling in bounded loops, and a
// probe that speaks the link and shows every message in arrival order. The
// clock and the bounded loop are the link tests' (NetClockScope, pumpUntil).

#include "net/net_session.h"
#include "net/net_test_clock.h"
#include "net/raw_udp_socket.h"
#include "net/udp_link.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace bkn::test {

constexpr int64_t kMillisecondNs = 1'000'000;
constexpr int64_t kSecondNs      = 1'000'000'000;

// Polls the sessions until done.
inline bool pollUntil(std::initializer_list<NetSession*> sessions, const std::function<bool()>& done) {
    const std::vector<NetSession*> list(sessions);
    return pumpUntil([&] { for (NetSession* s : list) s->poll(); }, done);
}

// Polls the sessions a few rounds, for what is on its way.
inline void settle(std::initializer_list<NetSession*> sessions) {
    for (int round = 0; round < 8; ++round)
        for (NetSession* s : sessions) s->poll();
}

inline UdpAddress loopbackPort(uint16_t port) { return {kLoopbackIp, port}; }

// A session hosting on 127.0.0.1 at a free port.
inline void hostOnLoopback(NetSession& host, const std::string& name) {
    std::string error;
    ASSERT_TRUE(host.hostLan(name, 0, error, true)) << error;
    ASSERT_NE(host.udp.localPort, 0);
}

// Joins the host and pumps both until the client is seated.
inline void joinOnLoopback(NetSession& host, NetSession& client, const std::string& name,
                           std::initializer_list<NetSession*> others = {}) {
    std::string error;
    ASSERT_TRUE(client.joinLan(loopbackPort(host.udp.localPort), name, error, true)) << error;
    std::vector<NetSession*> all{&host, &client};
    all.insert(all.end(), others.begin(), others.end());
    const size_t seated = host.names.size() + 1;
    ASSERT_TRUE(pumpUntil([&] { for (NetSession* s : all) s->poll(); },
                          [&] { return client.role == NetSession::kJoined && client.names.size() == seated; }))
        << name << " role " << client.role << " status " << client.status;
}

// The build identity the session tests run with.
inline constexpr const char* kTestBuild = "0.22a+test";

// A host with Ann at seat 1 and Bea at seat 2.
struct ThreeSeats {
    NetClockScope clock;
    NetSession    host{kTestBuild}, ann{kTestBuild}, bea{kTestBuild};

    void open() {
        ASSERT_NO_FATAL_FAILURE(hostOnLoopback(host, "Host"));
        host.setMapAndSeats("", 3);
        ASSERT_NO_FATAL_FAILURE(joinOnLoopback(host, ann, "Ann"));
        ASSERT_NO_FATAL_FAILURE(joinOnLoopback(host, bea, "Bea", {&ann}));
    }
    void start(const MatchSpec& setup) {
        std::string error;
        ASSERT_TRUE(host.startMatch(setup, error)) << error;
        ASSERT_TRUE(pollUntil({&host, &ann, &bea}, [&] {
            return ann.role == NetSession::kRunning && bea.role == NetSession::kRunning;
        }));
    }
    void settle() { test::settle({&host, &ann, &bea}); }
};

// A bare link at the other end of a session: it sends any text and keeps
// every message that comes, in arrival order.
class Probe {
public:
    UdpLink                  link;
    int32_t                  peer = -1;
    std::vector<std::string> got;

    Probe() {
        std::string error;
        EXPECT_TRUE(link.open(0, error, true)) << error;
    }
    // Talks to the session at that port.
    void talkTo(uint16_t port) { peer = link.peerFor(loopbackPort(port)); }
    UdpAddress address() const { return loopbackPort(link.localPort); }
    void say(const std::string& text) { link.send(peer, text); }
    void collect() {
        link.pump();
        int32_t     from = -1;
        std::string message;
        while (link.receive(from, message)) got.push_back(message);
    }
    // The messages kept that start with the word.
    std::vector<std::string> withWord(const std::string& word) const {
        std::vector<std::string> out;
        for (const std::string& m : got)
            if (m == word || m.rfind(word + " ", 0) == 0 || m.rfind(word + "\n", 0) == 0) out.push_back(m);
        return out;
    }
};

}  // namespace bkn::test
