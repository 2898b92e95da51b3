// The Steam link against the loopback Steam: which messages it takes, delivery
// once with acknowledgements, resend timing by ping, losing peers, the log of
// connections and breaks, a restarted peer, closing, and what strangers can
// make it keep. Time moves only with the test clock.

#include "net/steam_link.h"

#include "fake_steam.h"
#include "game/log_lines.h"
#include "net/steam_services.h"
#include "net_test_clock.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace bkn::steam_link_test {

using test::FakeSteamEndpoint;
using test::FakeSteamHub;

// Drives one or two SteamLinks against fake endpoints and checks what they deliver, send, keep and
// log. Packets built by steamPacket go into an endpoint's inbox, pump takes them and queues their
// payloads in delivered, and receive hands those out in order; what the link sends is kept in the
// endpoint's sent list. The same pump also resends and watches each peer's session, so a moved
// clock or a newly scripted state shows its effect only after the next pump. Many checks read the
// link's peers directly, where a peer's number is its index.
constexpr uint64_t kOwnId   = 76561198000000001ull;
constexpr uint64_t kOtherId = 76561198000000002ull;
constexpr int64_t  kMsNs    = 1'000'000;

// ---------------------------------------------------------------------------
// Helpers
// ---------------------------------------------------------------------------

std::string steamPacket(char type, uint32_t linkId, uint32_t sequence, const std::string& payload = "") {
    // The header is 9 bytes: the type, then two 32-bit numbers, lowest byte first. For example
    // 'D', 7, 0, "hi" gives 'D', 07 00 00 00, 00 00 00 00, 'h', 'i', which is 11 bytes.
    std::string out{type};
    for (const uint32_t value : {linkId, sequence})
        for (int i = 0; i < 4; ++i) out.push_back(char(uint8_t(value >> (8 * i))));
    return out + payload;
}

// One account with an open link of its own, Steam available.
struct OneLink {
    // The order of these members matters: they are built from top to bottom, own refers into hub,
    // and link takes own's address.
    FakeSteamHub       hub;
    FakeSteamEndpoint& own = hub.add(kOwnId, "Own");
    SteamLink          link{&own};

    OneLink() {
        // An account has to be active before open, which otherwise fails with "Steam isn't
        // running".
        hub.activate(own);
        std::string error;
        EXPECT_TRUE(link.open(error)) << error;
    }
    // Messages from the other account, taken by one pump.
    void receive(const std::vector<std::string>& packets) {
        // Every packet is in the inbox before the one pump, so the link meets them in the given
        // order without a resend or a watch in between.
        for (const std::string& bytes : packets) own.inject(kSteamIdentitySteamId, kOtherId, bytes);
        link.pump();
    }
    std::vector<std::string> sentBytes() const {
        std::vector<std::string> out;
        for (const test::FakeSteamSent& sent : own.sent) {
            // Reading the list also checks how each message was sent. The flags are written as a
            // number here, so a changed constant shows up as a failure.
            EXPECT_EQ(sent.flags, 0x29);
            EXPECT_EQ(sent.channel, 0);
            out.push_back(sent.bytes);
        }
        return out;
    }
    // Empties the link's queue, so a second call returns only what came in since the first.
    std::vector<std::string> takeDelivered() {
        std::vector<std::string> out;
        int32_t                  peer = -1;
        std::string              message;
        while (link.receive(peer, message)) out.push_back(message);
        return out;
    }
};

std::string id(uint64_t steamId) { return std::to_string(steamId); }

// ---------------------------------------------------------------------------
// Receiving
// ---------------------------------------------------------------------------

TEST(SteamLink, IgnoresShortForeignAndZeroIdMessages) {
    // A valid 11-byte packet that the rows spoil one thing at a time. Cut to 8 bytes it is one
    // short of a full header.
    const std::string data = steamPacket('D', 7, 0, "hi");
    const struct Case {
        const char* name;
        uint32_t    identityType;
        uint64_t    from;
        std::string bytes;
    } cases[] = {
        {"8 bytes", kSteamIdentitySteamId, kOtherId, data.substr(0, 8)},
        {"a sender that is not a Steam id", 1, kOtherId, data},
        {"Steam id 0", kSteamIdentitySteamId, 0, data},
        {"an unknown type", kSteamIdentitySteamId, kOtherId, steamPacket('R', 7, 0, "hi")},
        {"an acknowledgement from a stranger", kSteamIdentitySteamId, kOtherId, steamPacket('A', 7, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh link for each row, so a peer made by one bad message can't hide behind another
        // row.
        OneLink one;
        one.own.inject(c.identityType, c.from, c.bytes);
        one.link.pump();
        EXPECT_TRUE(one.own.inbox.empty());  // taken and released
        EXPECT_TRUE(one.link.peers.empty());
        EXPECT_TRUE(one.link.delivered.empty());
        // Not even an acknowledgement goes out, so an ignored sender gets no answer.
        EXPECT_EQ(one.own.calls.sendMessage, 0);
    }
}

TEST(SteamLink, DeliversDataOnceAndAcknowledgesEveryCopy) {
    struct Sent {
        uint32_t    sequence;
        std::string payload;
    };
    // acked holds the sequences answered, in order. nextReceive is the lowest sequence still
    // awaited, and ahead holds those already taken beyond it. In the row 0, 2, 1 the 2 is
    // delivered at once and waits in ahead; the 1 then fills the gap, which moves nextReceive to 3
    // and empties ahead. In the far row nextReceive is 1 after the first packet: 65537 lies 65536
    // ahead and is dropped, 65536 lies 65535 ahead and is kept.
    const struct Case {
        const char*              name;
        std::vector<Sent>        sent;
        std::vector<std::string> delivered;
        std::vector<uint32_t>    acked;
        uint32_t                 nextReceive;
        std::set<uint32_t>       ahead;
        size_t                   peers;
    } cases[] = {
        {"a 9-byte data packet", {{0, ""}}, {""}, {0}, 1, {}, 1},
        {"the same packet twice", {{0, "a"}, {0, "a"}}, {"a"}, {0, 0}, 1, {}, 1},
        {"0, 2, 1", {{0, "zero"}, {2, "two"}, {1, "one"}}, {"zero", "two", "one"}, {0, 2, 1}, 3, {}, 1},
        {"far ahead dropped unacknowledged, just inside kept",
         {{0, "a"}, {65537, "far"}, {65536, "edge"}}, {"a", "edge"}, {0, 65536}, 1, {65536}, 1},
        {"far ahead from a new sender makes no peer", {{65536, "far"}}, {}, {}, 0, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OneLink                  one;
        std::vector<std::string> packets;
        for (const Sent& s : c.sent) packets.push_back(steamPacket('D', 77, s.sequence, s.payload));
        one.receive(packets);

        for (const auto& [peer, message] : one.link.delivered) EXPECT_EQ(peer, 0);
        EXPECT_EQ(one.takeDelivered(), c.delivered);
        std::vector<std::string> acks;
        // An acknowledgement carries the link id of the side that sends it, not the 77 of the
        // packet it answers, while the sequence is the one received.
        for (const uint32_t sequence : c.acked) acks.push_back(steamPacket('A', one.link.linkId, sequence));
        EXPECT_EQ(one.sentBytes(), acks);
        for (const test::FakeSteamSent& sent : one.own.sent) EXPECT_EQ(sent.to, kOtherId);
        ASSERT_EQ(one.link.peers.size(), c.peers);
        // Without a peer there is no peers[0] to look at.
        if (c.peers == 0) continue;
        EXPECT_EQ(one.link.peers[0].steamId, kOtherId);
        EXPECT_EQ(one.link.peers[0].remoteId, 77u);
        EXPECT_EQ(one.link.peers[0].nextReceive, c.nextReceive);
        EXPECT_EQ(one.link.peers[0].receivedAhead, c.ahead);
    }
}

TEST(SteamLink, TakesMoreThanOneBatchInOnePump) {
    OneLink                  one;
    std::vector<std::string> packets, expected;
    // 100 messages come in batches of 32, 32, 32 and 4. The short last batch doesn't stop the
    // pump, which asks once more and gets nothing.
    for (uint32_t i = 0; i < 100; ++i) {
        packets.push_back(steamPacket('D', 5, i, "m" + std::to_string(i)));
        expected.push_back("m" + std::to_string(i));
    }
    one.receive(packets);
    EXPECT_EQ(one.takeDelivered(), expected);
    // Four batches of 32 at most, then the empty answer.
    EXPECT_EQ(one.own.calls.receiveMessages, 5);
}

TEST(SteamLink, TwoLinksExchangeMessagesAndAcknowledgements) {
    FakeSteamHub       hub;
    FakeSteamEndpoint& hostSteam   = hub.add(kOwnId, "Host");
    FakeSteamEndpoint& clientSteam = hub.add(kOtherId, "Client");
    // One active account is enough for both links to open; each link then sends and receives
    // through the endpoint it was given.
    hub.activate(hostSteam);
    SteamLink   host(&hostSteam), client(&clientSteam);
    std::string error;
    ASSERT_TRUE(host.open(error));
    ASSERT_TRUE(client.open(error));
    EXPECT_NE(host.linkId, 0u);
    // The ids must differ because a receiver tells one life of a link from another by them.
    EXPECT_NE(host.linkId, client.linkId);

    const int32_t toHost = client.peerFor(kOwnId);
    client.send(toHost, "HELLO");
    ASSERT_EQ(clientSteam.sent.size(), 1u);
    EXPECT_EQ(clientSteam.sent[0].to, kOwnId);
    EXPECT_EQ(clientSteam.sent[0].bytes, steamPacket('D', client.linkId, 0, "HELLO"));
    EXPECT_EQ(clientSteam.sent[0].flags, kSteamSendFlags);

    // The fake puts a sent message straight into the other inbox, so a single pump finds it
    // without running callbacks.
    host.pump();
    int32_t     peer = -1;
    std::string message;
    ASSERT_TRUE(host.receive(peer, message));
    EXPECT_EQ(peer, 0);
    EXPECT_EQ(message, "HELLO");
    host.send(peer, "WELCOME 1");
    client.pump();
    ASSERT_TRUE(client.receive(peer, message));
    EXPECT_EQ(peer, toHost);
    EXPECT_EQ(message, "WELCOME 1");
    // The host acknowledged HELLO in its pump, before it sent WELCOME, so the client's one pump
    // took in both.
    EXPECT_TRUE(client.peers[0].unacked.empty());
    // The client's acknowledgement of WELCOME is waiting now, and the host needs another pump to
    // take it.
    host.pump();
    EXPECT_TRUE(host.peers[0].unacked.empty());
    EXPECT_EQ(host.peers[0].description, "direct, 20 ms");
    EXPECT_TRUE(client.peers[0].connected);
}

// ---------------------------------------------------------------------------
// Resending
// ---------------------------------------------------------------------------

TEST(SteamLink, ResendsAfterIntervalsSetByThePing) {
    // The expected times fit a first wait of twice the ping, held between 150 and 1000 ms, that
    // doubles up to 1000 ms. Ping 40 gives waits of 150, 300, 600, 1000 and 1000, so resends at
    // 150, 450, 1050, 2050 and 3050. Ping 300 starts at 600 and then waits 1000 each time. Without
    // a known ping the wait is 1000 from the start.
    const struct Case {
        const char*          name;
        int32_t              state;
        int32_t              ping;
        std::vector<int64_t> resendMs;  // in the first 3.7 s
    } cases[] = {
        {"ping 40", kSteamStateConnected, 40, {150, 450, 1050, 2050, 3050}},
        {"ping 300", kSteamStateConnected, 300, {600, 1600, 2600, 3600}},
        {"ping 800", kSteamStateConnected, 800, {1000, 2000, 3000}},
        {"ping unknown", kSteamStateConnected, 0, {1000, 2000, 3000}},
        {"not connected yet", 0, -1, {1000, 2000, 3000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::NetClockScope clock;
        OneLink             one;
        one.own.script(kOtherId, c.state, c.ping);
        const int32_t peer = one.link.peerFor(kOtherId);
        one.link.send(peer, "hello");
        const std::string packet = steamPacket('D', one.link.linkId, 0, "hello");
        const int64_t     start  = clock.nowNs();

        std::vector<int64_t> resendMs;
        // Every expected time is a multiple of 10 ms, so the steps land on each one exactly and a
        // resend that comes early or late is recorded at a different time.
        for (int64_t ms = 0; ms <= 3700; ms += 10) {
            clock.setNs(start + ms * kMsNs);
            const uint32_t before = one.link.resendCount(peer);
            one.link.pump();
            if (one.link.resendCount(peer) != before) resendMs.push_back(ms);
        }
        EXPECT_EQ(resendMs, c.resendMs);
        // The first send plus the resends, each byte for byte the same packet, so the receiver can
        // recognise a copy by its sequence.
        EXPECT_EQ(one.sentBytes(), std::vector<std::string>(c.resendMs.size() + 1, packet));
        // tries counts the first send as well, so it is one more than the number of resends.
        EXPECT_EQ(one.link.peers[0].unacked.at(0).tries, uint32_t(c.resendMs.size() + 1));
    }
}

TEST(SteamLink, AnAcknowledgementEndsTheResends) {
    test::NetClockScope clock;
    OneLink             one;
    one.own.script(kOtherId, kSteamStateConnected, 40);
    const int32_t peer = one.link.peerFor(kOtherId);
    one.link.send(peer, "one");
    one.link.send(peer, "two");
    // An acknowledgement covers just its own sequence: 1 is settled while 0, sent earlier, stays
    // open. It also counts although no data has come from that peer yet.
    one.receive({steamPacket('A', 9, 1)});
    ASSERT_EQ(one.link.peers[0].unacked.size(), 1u);
    EXPECT_EQ(one.link.peers[0].unacked.begin()->first, 0u);
    // 150 ms is the first wait at ping 40, so both messages would be due now if the
    // acknowledgement hadn't removed the second.
    clock.advanceMs(150);
    one.link.pump();
    EXPECT_EQ(one.link.resendCount(peer), 1u);
    EXPECT_EQ(one.sentBytes(), (std::vector<std::string>{steamPacket('D', one.link.linkId, 0, "one"),
                                                          steamPacket('D', one.link.linkId, 1, "two"),
                                                          steamPacket('D', one.link.linkId, 0, "one")}));
}

// ---------------------------------------------------------------------------
// Losing peers
// ---------------------------------------------------------------------------

TEST(SteamLink, LosesPeersAfterSilenceOrWhenTheyClose) {
    // A peer gets 40 s of silence before it has ever connected and 15 s afterwards, counted from
    // the last message heard: heard at 10 s, it lasts until 25 s. The limit itself is still alive
    // and one nanosecond more is lost, hence the + 1. A close by the other side ends the peer at
    // once, but only after a connection was seen; before that the 40 s still apply.
    const struct Case {
        const char* name;
        int32_t     firstState;
        int32_t     laterState;  // from laterMs on
        int64_t     laterMs;
        int64_t     heardMs;     // an acknowledgement comes in then; -1 none
        int64_t     aliveMs;     // still alive at this time
        int64_t     deadNs;      // lost at this time after the start
        const char* reason;
    } cases[] = {
        {"never connected", 0, 0, 0, -1, 40000, 40000 * kMsNs + 1, "nothing heard"},
        {"connected", kSteamStateConnected, kSteamStateConnected, 0, -1, 15000, 15000 * kMsNs + 1, "nothing heard"},
        {"connected, heard from at 10 s", kSteamStateConnected, kSteamStateConnected, 0, 10000, 25000,
         25000 * kMsNs + 1, "nothing heard"},
        {"closed by them once connected", kSteamStateConnected, kSteamStateClosedByPeer, 5100, -1, 5000, 5100 * kMsNs,
         "they closed the session"},
        {"closed before it ever connected", kSteamStateClosedByPeer, kSteamStateClosedByPeer, 0, -1, 40000,
         40000 * kMsNs + 1, "nothing heard"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::NetClockScope clock;
        // The prefix keeps the connection lines out, so the log must hold exactly one line, the
        // loss.
        test::LogLines      log("Steam: lost");
        OneLink             one;
        const int32_t       peer  = one.link.peerFor(kOtherId);
        const int64_t       start = clock.nowNs();
        one.link.send(peer, "hello");
        for (int64_t ms = 0; ms <= c.aliveMs; ms += 100) {
            clock.setNs(start + ms * kMsNs);
            // The state is scripted before the pump because the watch that reads it runs inside
            // the pump.
            one.own.script(kOtherId, ms >= c.laterMs ? c.laterState : c.firstState);
            // The acknowledgement does two things here: it settles "hello" and restarts the count
            // of silence.
            if (ms == c.heardMs) one.own.inject(kSteamIdentitySteamId, kOtherId, steamPacket('A', 5, 0));
            one.link.pump();
            ASSERT_FALSE(one.link.isPeerDead(peer)) << ms;
        }
        // Jumps from the last moment checked as alive straight to the moment of loss, so the
        // boundary is tested to the nanosecond.
        clock.setNs(start + c.deadNs);
        one.own.script(kOtherId, c.laterState);
        one.link.pump();
        EXPECT_TRUE(one.link.isPeerDead(peer));
        EXPECT_TRUE(one.link.peers[0].unacked.empty());
        EXPECT_EQ(log.lines, std::vector<std::string>{"Steam: lost " + id(kOtherId) + " (" + c.reason + ")"});

        // Dead: no more questions to Steam, nothing sent, and the id makes a new peer.
        const test::FakeSteamCalls before = one.own.calls;
        // Longer than any resend wait, so a message still held for the dead peer would go out in
        // the next pump.
        clock.advanceMs(5000);
        one.link.send(peer, "late");
        one.link.pump();
        EXPECT_EQ(one.own.calls.sessionInfo, before.sessionInfo);
        EXPECT_EQ(one.own.calls.sendMessage, before.sendMessage);
        // The dead peer keeps index 0, so a session that still holds that number doesn't reach the
        // new peer by mistake; the same Steam id starts over at index 1.
        EXPECT_EQ(one.link.peerFor(kOtherId), 1);
    }
}

TEST(SteamLink, LogsAConnectionOncePerPeerAndEachBreakOnce) {
    OneLink        one;
    test::LogLines log("Steam: ");
    const int32_t  peer = one.link.peerFor(kOtherId);
    // A connection is logged the first time only, so the return at 80 ms adds no line. A break is
    // logged when broken turns true, so the repeated "route lost" is silent, and state 1 leaves
    // broken set because only a connected state clears it. After the reconnection the next break
    // is logged again.
    const struct Step {
        int32_t     state;
        int32_t     ping;
        uint32_t    flags;
        const char* endDebug;
        const char* description;  // afterwards
        bool        broken;
    } steps[] = {
        {0, -1, 0, "", "", false},
        {kSteamStateConnected, 40, 0, "", "direct, 40 ms", false},
        {kSteamStateConnected, 55, 0, "", "direct, 55 ms", false},
        {kSteamStateProblemLocally, -1, 0, "route lost", "direct, 55 ms", true},
        {kSteamStateProblemLocally, -1, 0, "route lost", "direct, 55 ms", true},
        {1, -1, 0, "", "direct, 55 ms", true},
        {kSteamStateConnected, 80, kSteamRelayedFlag, "", "Steam relay, 80 ms", false},
        {kSteamStateProblemLocally, -1, 0, "timed out", "Steam relay, 80 ms", true},
    };
    for (const Step& step : steps) {
        one.own.script(kOtherId, step.state, step.ping, step.flags, step.endDebug);
        one.link.pump();
        // While the session is broken the text of the last good connection stays, so the player
        // list would still have something to show.
        EXPECT_EQ(one.link.peers[0].description, step.description);
        EXPECT_EQ(one.link.peers[0].broken, step.broken);
    }
    // A problem on our own side marks the peer broken but doesn't lose it; silence or a close by
    // the other side does that.
    EXPECT_FALSE(one.link.isPeerDead(peer));
    EXPECT_EQ(log.lines, (std::vector<std::string>{
                             "Steam: connected to " + id(kOtherId) + ": direct, 40 ms",
                             "Steam: session with " + id(kOtherId) + " broke (route lost); reconnecting",
                             "Steam: session with " + id(kOtherId) + " broke (timed out); reconnecting",
                         }));
    // The last step scripted a ping of -1, yet the ping from the last connected state is kept.
    EXPECT_EQ(one.link.peers[0].ping, 80);
}

// ---------------------------------------------------------------------------
// Restarts, closing and opening
// ---------------------------------------------------------------------------

TEST(SteamLink, ANewLinkIdFromAKnownSteamIdResetsThePeer) {
    OneLink one;
    one.own.script(kOtherId, kSteamStateConnected, 40);
    one.receive({steamPacket('D', 7, 0, "first life")});
    ASSERT_TRUE(one.link.peers[0].connected);
    // These two take sequences 0 and 1 and stay unacknowledged, so the restart has something to
    // throw away.
    one.link.send(0, "one");
    one.link.send(0, "two");
    // Clears the sent list as well, so the check at the end sees only what follows the restart.
    one.own.resetCalls();

    // The same Steam id with link id 9 instead of 7 means the other side started anew. Its
    // sequence 0 would look like a repeat if the old receive state were kept.
    one.receive({steamPacket('D', 9, 0, "second life")});
    // The reset keeps messages already queued, so the one from the first life is still handed out.
    EXPECT_EQ(one.takeDelivered(), (std::vector<std::string>{"first life", "second life"}));
    ASSERT_EQ(one.link.peers.size(), 1u);
    const SteamPeer& peer = one.link.peers[0];
    EXPECT_EQ(peer.remoteId, 9u);
    EXPECT_EQ(peer.nextReceive, 1u);
    // The new link at the other end awaits sequence 0 too, so sending has to restart there; going
    // on at 2 would leave a gap that nothing fills.
    EXPECT_EQ(peer.nextSend, 0u);
    // "one" and "two" were meant for the old life and must not be resent to the new one.
    EXPECT_TRUE(peer.unacked.empty());
    // Fresh, then seen connected again by the watch of the same pump.
    EXPECT_TRUE(peer.connected);
    one.link.send(0, "three");
    EXPECT_EQ(one.sentBytes(), (std::vector<std::string>{steamPacket('A', one.link.linkId, 0),
                                                          steamPacket('D', one.link.linkId, 0, "three")}));
}

TEST(SteamLink, ClosingEndsEverySessionAndTheOtherSideLosesUsAtOnce) {
    FakeSteamHub       hub;
    FakeSteamEndpoint& hostSteam   = hub.add(kOwnId, "Host");
    FakeSteamEndpoint& clientSteam = hub.add(kOtherId, "Client");
    // This account has no link and never answers, yet the host's close has to end the session with
    // it as well.
    hub.add(kOtherId + 1, "Third");
    hub.activate(hostSteam);
    SteamLink   host(&hostSteam), client(&clientSteam);
    std::string error;
    ASSERT_TRUE(host.open(error));
    ASSERT_TRUE(client.open(error));
    host.send(host.peerFor(kOtherId), "one");
    host.send(host.peerFor(kOtherId + 1), "two");
    // The client pumps before the close so that it has seen the session connected; a close seen
    // earlier wouldn't count as a loss.
    client.pump();
    host.pump();
    ASSERT_TRUE(client.peers[0].connected);

    test::LogLines log("Steam: lost");
    host.close();
    // Both sessions are closed, in the order the peers were made.
    EXPECT_EQ(hostSteam.closedWith, (std::vector<uint64_t>{kOtherId, kOtherId + 1}));
    EXPECT_FALSE(host.isOpen());
    EXPECT_TRUE(host.peers.empty());
    EXPECT_TRUE(host.delivered.empty());
    // The loss comes from the closed state, so one pump is enough and no silence has to run out.
    client.pump();
    EXPECT_TRUE(client.isPeerDead(0));
    EXPECT_EQ(log.lines, std::vector<std::string>{"Steam: lost " + id(kOwnId) + " (they closed the session)"});

    // Closed: nothing is sent and the pump asks Steam nothing.
    const int before = hostSteam.calls.total();
    // Index 0 was valid before the close, but peers is empty now, so send must cope with a number
    // that no longer exists.
    host.send(0, "after");
    host.pump();
    EXPECT_EQ(hostSteam.calls.total(), before);
}

TEST(SteamLink, WithoutSteamOpenFailsAndNothingCallsSteam) {
    {
        // No endpoint at all: open must fail with an error rather than use a null pointer.
        SteamLink   link;
        std::string error;
        EXPECT_FALSE(link.open(error));
        EXPECT_EQ(error, "Steam isn't running");
        EXPECT_FALSE(link.isOpen());
    }
    // A fake in place but Steam not available: the link calls nothing.
    FakeSteamHub       hub;
    // The account is added but not activated, so Steam counts as unavailable although the link has
    // an endpoint.
    FakeSteamEndpoint& own = hub.add(kOwnId, "Own");
    SteamLink          link(&own);
    std::string        error;
    EXPECT_FALSE(link.open(error));
    EXPECT_EQ(error, "Steam isn't running");
    own.inject(kSteamIdentitySteamId, kOtherId, steamPacket('D', 7, 0, "hi"));
    link.pump();
    // Set by hand because open refuses here. With it set, peerFor, pump and close have to check
    // for themselves that Steam is available.
    link.opened = true;  // as if Steam went away after opening
    link.peerFor(kOtherId);
    link.pump();
    link.close();
    EXPECT_EQ(own.calls.total(), 0);
    // The injected message is still waiting, so the pump didn't read the inbox either.
    EXPECT_EQ(own.inbox.size(), 1u);
}

// ---------------------------------------------------------------------------
// What strangers can make the link keep
// ---------------------------------------------------------------------------

TEST(SteamLink, KeepsAtMost64Peers) {
    OneLink one;
    // The loop includes the limit itself, so one sender more than allowed turns up, each with its
    // own Steam id and link id.
    for (uint64_t i = 0; i <= kMaxLinkPeers; ++i)
        one.own.inject(kSteamIdentitySteamId, kOtherId + i, steamPacket('D', uint32_t(i + 1), 0, "hi"));
    one.link.pump();
    EXPECT_EQ(one.link.peers.size(), kMaxLinkPeers);
    EXPECT_EQ(one.link.delivered.size(), kMaxLinkPeers);
    // One acknowledgement for each peer kept. The sender past the limit gets none, so its message
    // isn't marked as received.
    EXPECT_EQ(one.own.calls.sendMessage, int(kMaxLinkPeers));
    for (const test::FakeSteamSent& sent : one.own.sent) EXPECT_NE(sent.to, kOtherId + kMaxLinkPeers);
    // A full table answers -1 for a new id, while an id already known still finds its index.
    EXPECT_EQ(one.link.peerFor(kOtherId + kMaxLinkPeers), -1);
    EXPECT_EQ(one.link.peerFor(kOtherId), 0);
}

TEST(SteamLink, AFloodOfHostileMessagesLeavesTheLinkBoundedAndWorking) {
    OneLink       one;
    // The fixed seed gives the same messages on every run, so a failure can be repeated.
    std::mt19937  random(99);
    size_t        inRange = 0;
    constexpr int kMessages = 6000;
    for (int i = 0; i < kMessages; ++i) {
        // Four senders and five kinds of message share no common factor, so each sender goes
        // through every kind, and sound data is mixed with nonsense from the same id.
        const uint64_t from = kOtherId + 100 + uint64_t(i % 4);
        std::string    bytes;
        switch (i % 5) {
            case 0:  // garbage
                for (uint32_t n = random() % 30; n > 0; --n) bytes.push_back(char(random()));
                break;
            case 1:  // anywhere in the sequence space, mostly far ahead
                bytes = steamPacket('D', 11, random(), "far");
                break;
            case 2:  // a new link id every time: restarts without end
                // Setting the lowest bit keeps the link id from ever being 0.
                bytes = steamPacket('D', random() | 1u, random() % 100000, "restart");
                break;
            case 3:
                bytes = steamPacket('A', 11, random());
                break;
            default:  // data inside the window
                bytes = steamPacket('D', 12, random() % 65536, std::string(200, 'n'));
                ++inRange;
                break;
        }
        // Every seventh message claims a sender that isn't a Steam id, so it must be dropped
        // whatever it contains.
        one.own.inject(i % 7 == 0 ? 1 : kSteamIdentitySteamId, from, bytes);
        if (i % 500 == 499) {
            one.link.pump();
            // Emptied after each 500 messages because the link holds delivered payloads until
            // someone takes them, and no session does so here.
            one.link.delivered.clear();
        }
    }
    one.link.pump();
    EXPECT_TRUE(one.own.inbox.empty());
    // Four Steam ids sent everything, so endless new link ids must reuse their peers instead of
    // adding more.
    EXPECT_LE(one.link.peers.size(), 4u);
    for (const SteamPeer& peer : one.link.peers) {
        EXPECT_LE(peer.receivedAhead.size(), inRange);
        if (!peer.receivedAhead.empty()) {
            // rbegin is the highest sequence kept. Its distance from nextReceive has to stay
            // inside the window, which is what bounds the memory a sender can claim.
            EXPECT_LT(*peer.receivedAhead.rbegin() - peer.nextReceive, kMaxReceiveAhead);
        }
        // The link only acknowledged here, and acknowledgements are not held for a resend.
        EXPECT_TRUE(peer.unacked.empty());
    }

    // An honest peer still gets through.
    one.link.delivered.clear();
    // This sender is kOtherId, which took no part in the flood, so it needs a new peer and must
    // still get one.
    one.receive({steamPacket('D', 3, 0, "HELLO")});
    EXPECT_EQ(one.takeDelivered(), std::vector<std::string>{"HELLO"});
}

}  // namespace bkn::steam_link_test
