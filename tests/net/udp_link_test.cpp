// The local-network link over 127.0.0.1: what it does with each kind of
// datagram, acknowledgements, resends and giving up under the test clock, a
// restarted peer, the size limit, addresses, and what strangers can make it keep.

#include "net/udp_link.h"

#include "net_test_clock.h"
#include "raw_udp_socket.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <random>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace bkn::udp_link_test {

using test::linkDatagram;
using test::pumpUntil;
using test::RawUdpSocket;

// ---------------------------------------------------------------------------
// Helpers
// ---------------------------------------------------------------------------

void openLocal(UdpLink& link) {
    // Port 0 leaves the choice of a free port to the system, and localPort then holds the number
    // the tests send to. A failed ASSERT returns only from this helper, so the calling test runs
    // on.
    std::string error;
    ASSERT_TRUE(link.open(0, error, true)) << error;
    ASSERT_NE(link.localPort, 0);
}

// Sends the datagrams to the link, then a raw one behind them, and pumps the
// link until that one is queued: every datagram before it has been read.
void deliverAll(UdpLink& link, const RawUdpSocket& from, const std::vector<std::string>& datagrams) {
    // The wait at the end proves something only because datagrams from one socket are read in the
    // order they were sent. The closing one is raw, so it creates no peer and draws no
    // acknowledgement that would blur what a test counts.
    for (const std::string& bytes : datagrams) from.sendTo(link.localPort, bytes);
    from.sendTo(link.localPort, linkDatagram('R', 0, 0, "behind"));
    // The wait ends only when "behind" is the last raw entry, so the raw queue must still have
    // room for it.
    const bool read = pumpUntil([&] { link.pump(); },
                                [&] { return !link.raw.empty() && link.raw.back().second == "behind"; });
    ASSERT_TRUE(read);
    // Takes the helper's own datagram out again, so a test may check that raw is empty or holds
    // just what it sent.
    link.raw.pop_back();
}

// The datagrams the link has sent to the socket so far: the link sends a raw
// one behind them and the socket reads up to it.
std::vector<std::string> sentSoFar(UdpLink& link, const RawUdpSocket& to) {
    // sendRaw puts the link's own id in the header, so the expected closing datagram is built with
    // linkId and compared whole, header included.
    const std::string behind = linkDatagram('R', link.linkId, 0, "end");
    link.sendRaw(to.address(), "end");
    std::vector<std::string> got;
    bool                     ended = false;
    // The pump step is empty on purpose: pumping here could send resends or read new input, and
    // the result would no longer be what had gone out before the call.
    pumpUntil([] {},
              [&] {
                  std::string bytes;
                  // Testing ended before take leaves anything behind the closing datagram in the
                  // socket for the next call.
                  while (!ended && to.take(bytes)) {
                      if (bytes == behind) ended = true;
                      else got.push_back(bytes);
                  }
                  return ended;
              });
    EXPECT_TRUE(ended);
    return got;
}

// Empties the delivered queue and drops the peer indexes, so a test that cares who sent a message
// has to look at link.delivered first.
std::vector<std::string> takeDelivered(UdpLink& link) {
    std::vector<std::string> out;
    int32_t                  peer = -1;
    std::string              message;
    while (link.receive(peer, message)) out.push_back(message);
    return out;
}

// ---------------------------------------------------------------------------
// Receiving
// ---------------------------------------------------------------------------

TEST(UdpLink, IgnoresMalformedDatagramsAndStrangersAcks) {
    // Every case but the empty one starts from a well-formed datagram and spoils one thing, so a
    // rejection can be put down to that one thing.
    std::string wrongMarker = linkDatagram('D', 5, 0, "hi");
    wrongMarker[0]          = 0x43;
    const struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"9 bytes", linkDatagram('D', 5, 0).substr(0, 9)},
        {"a wrong marker", wrongMarker},
        {"an unknown type", linkDatagram('X', 5, 0, "hi")},
        {"an empty datagram", ""},
        {"an acknowledgement from a stranger", linkDatagram('A', 5, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UdpLink link;
        openLocal(link);
        const RawUdpSocket socket;
        deliverAll(link, socket, {c.bytes});
        EXPECT_TRUE(link.delivered.empty());
        EXPECT_TRUE(link.peers.empty());
        EXPECT_TRUE(link.raw.empty());
        // Silence matters as much as the empty queues: an answer would tell the sender that its
        // datagram had been accepted.
        EXPECT_TRUE(sentSoFar(link, socket).empty());
    }
}

// Messages are handed on as they arrive, not held back for order. With 0, 2, 1 nextReceive goes to
// 1, stays there while 2 waits in receivedAhead, then jumps to 3 and the set empties. A sequence
// is kept while it is less than 65536 past nextReceive: after 0 has come, 65536 is 65535 ahead and
// kept, 65537 is 65536 ahead and dropped.
TEST(UdpLink, DeliversDataOnceAndAcknowledgesEveryCopy) {
    struct Sent {
        uint32_t    sequence;
        std::string payload;
    };
    const struct Case {
        const char*              name;
        std::vector<Sent>        sent;
        std::vector<std::string> delivered;
        // One entry for each acknowledgement, in order of arrival. A repeated datagram is
        // acknowledged again, because the sender repeats it when the first acknowledgement was
        // lost. One too far ahead gets none, so the sender keeps it for a later try.
        std::vector<uint32_t>    acked;
        uint32_t                 nextReceive;
        std::set<uint32_t>       ahead;
        size_t                   peers;
    } cases[] = {
        {"a 10-byte data datagram", {{0, ""}}, {""}, {0}, 1, {}, 1},
        {"the same datagram twice", {{0, "a"}, {0, "a"}}, {"a"}, {0, 0}, 1, {}, 1},
        {"0, 2, 1", {{0, "zero"}, {2, "two"}, {1, "one"}}, {"zero", "two", "one"}, {0, 2, 1}, 3, {}, 1},
        {"far ahead dropped unacknowledged, just inside kept",
         {{0, "a"}, {65537, "far"}, {65536, "edge"}}, {"a", "edge"}, {0, 65536}, 1, {65536}, 1},
        {"far ahead from a new sender makes no peer", {{65536, "far"}}, {}, {}, 0, {}, 0},
        {"just inside from a new sender", {{65535, "x"}}, {"x"}, {65535}, 0, {65535}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UdpLink link;
        openLocal(link);
        const RawUdpSocket socket;
        std::vector<std::string> datagrams;
        for (const Sent& s : c.sent) datagrams.push_back(linkDatagram('D', 77, s.sequence, s.payload));
        deliverAll(link, socket, datagrams);

        // This has to come before takeDelivered, which empties the queue.
        for (const auto& [peer, message] : link.delivered) EXPECT_EQ(peer, 0);
        EXPECT_EQ(takeDelivered(link), c.delivered);
        std::vector<std::string> acks;
        for (const uint32_t sequence : c.acked) acks.push_back(linkDatagram('A', link.linkId, sequence));
        EXPECT_EQ(sentSoFar(link, socket), acks);
        ASSERT_EQ(link.peers.size(), c.peers);
        // A refused first datagram leaves peers empty, so there is no peers[0] to look at.
        if (c.peers == 0) continue;
        EXPECT_EQ(link.peers[0].address, socket.address());
        EXPECT_EQ(link.peers[0].remoteId, 77u);
        EXPECT_EQ(link.peers[0].nextReceive, c.nextReceive);
        EXPECT_EQ(link.peers[0].receivedAhead, c.ahead);
    }
}

TEST(UdpLink, TwoLinksExchangeMessagesAndAcknowledgements) {
    UdpLink host, client;
    openLocal(host);
    openLocal(client);
    // The client has to name the host's address before it can send. The host needs no such call:
    // it gets its entry for the client from the first data datagram.
    const int32_t toHost = client.peerFor({test::kLoopbackIp, host.localPort});
    ASSERT_EQ(toHost, 0);
    client.send(toHost, "HELLO");
    int32_t     peer = -1;
    std::string message;
    ASSERT_TRUE(pumpUntil([&] { host.pump(); }, [&] { return host.receive(peer, message); }));
    EXPECT_EQ(peer, 0);
    EXPECT_EQ(message, "HELLO");
    EXPECT_EQ(host.peers[0].remoteId, client.linkId);

    host.send(peer, "WELCOME 1");
    ASSERT_TRUE(pumpUntil([&] { client.pump(); }, [&] { return client.receive(peer, message); }));
    EXPECT_EQ(peer, toHost);
    EXPECT_EQ(message, "WELCOME 1");
    // The host's acknowledgement came in with the message; the client's goes back.
    EXPECT_TRUE(client.peers[0].unacked.empty());
    // The client sent its acknowledgement while pumping in the welcome, but the host drops the
    // message from unacked only once it pumps and reads it.
    EXPECT_TRUE(pumpUntil([&] { host.pump(); }, [&] { return host.peers[0].unacked.empty(); }));
    EXPECT_EQ(host.resendCount(0), 0u);
    EXPECT_EQ(client.resendCount(0), 0u);
}

TEST(UdpLink, RawDatagramsTravelOutsideThePeers) {
    UdpLink a, b;
    openLocal(a);
    openLocal(b);
    a.sendRaw({test::kLoopbackIp, b.localPort}, "DISCOVER");
    UdpAddress  from;
    std::string payload;
    ASSERT_TRUE(pumpUntil([&] { b.pump(); }, [&] { return b.receiveRaw(from, payload); }));
    EXPECT_EQ(from, (UdpAddress{test::kLoopbackIp, a.localPort}));
    EXPECT_EQ(payload, "DISCOVER");
    EXPECT_TRUE(a.peers.empty());
    EXPECT_TRUE(b.peers.empty());
    // The one raw datagram was taken above, and an empty queue answers false.
    EXPECT_FALSE(b.receiveRaw(from, payload));
}

// ---------------------------------------------------------------------------
// Sending, resending and giving up
// ---------------------------------------------------------------------------

TEST(UdpLink, ResendsEvery120MsAndGivesUpJustAfter12s) {
    // The test sets the time itself, so the twelve seconds pass without waiting and each resend
    // falls on an exact step.
    test::NetClockScope clock;
    UdpLink             link;
    openLocal(link);
    const RawUdpSocket socket;
    const int32_t      peer = link.peerFor(socket.address());
    link.send(peer, "hello");
    const std::string datagram = linkDatagram('D', link.linkId, 0, "hello");
    const int64_t     start    = clock.nowNs();

    std::vector<int64_t> resendMs;
    size_t               received = 0;
    // The 10 ms steps show on which step a resend happens, not just how many there are. 12000 /
    // 120 gives 100 resends, the last of them at 12000 ms, where the peer is still alive because
    // the limit has to be exceeded.
    for (int64_t ms = 10; ms <= 12000; ms += 10) {
        clock.setNs(start + ms * 1'000'000);
        const uint32_t before = link.resendCount(peer);
        link.pump();
        if (link.resendCount(peer) != before) resendMs.push_back(ms);
        // Reading the socket on every step keeps the datagrams from piling up in its buffer, where
        // a full one would lose some and spoil the count.
        for (const std::string& bytes : sentSoFar(link, socket)) {
            EXPECT_EQ(bytes, datagram);
            ++received;
        }
    }
    EXPECT_EQ(received, 101u);  // the first send and 100 resends
    std::vector<int64_t> every120;
    for (int64_t ms = 120; ms <= 12000; ms += 120) every120.push_back(ms);
    EXPECT_EQ(resendMs, every120);
    EXPECT_FALSE(link.isPeerDead(peer));

    // One nanosecond past the limit. The last resend was only that nanosecond ago, so resending
    // does not put off giving up.
    clock.setNs(start + 12'000'000'001);
    link.pump();
    EXPECT_TRUE(link.isPeerDead(peer));
    EXPECT_TRUE(link.peers[0].unacked.empty());
    // The pump that gives up sends no further copy, so the count stays at 100.
    EXPECT_EQ(link.resendCount(peer), 100u);

    // Dead: nothing more goes out, but its data is still taken and acknowledged.
    clock.advanceMs(1000);
    link.send(peer, "late");
    link.pump();
    // "late" was refused before it took a sequence number; the 1 comes from "hello".
    EXPECT_EQ(link.peers[0].nextSend, 1u);
    deliverAll(link, socket, {linkDatagram('D', 5, 0, "still talking")});
    EXPECT_EQ(takeDelivered(link), std::vector<std::string>{"still talking"});
    EXPECT_EQ(sentSoFar(link, socket), std::vector<std::string>{linkDatagram('A', link.linkId, 0)});
}

TEST(UdpLink, AnAcknowledgementEndsTheResends) {
    test::NetClockScope clock;
    UdpLink             link;
    openLocal(link);
    const RawUdpSocket socket;
    const int32_t      peer = link.peerFor(socket.address());
    link.send(peer, "one");
    link.send(peer, "two");
    // Acknowledges sequence 1 alone. Acknowledgements are not cumulative, so 0 stays in unacked
    // and is the only one sent again.
    deliverAll(link, socket, {linkDatagram('A', 9, 1)});
    ASSERT_EQ(link.peers[0].unacked.size(), 1u);
    EXPECT_EQ(link.peers[0].unacked.begin()->first, 0u);
    clock.advanceMs(120);
    link.pump();
    EXPECT_EQ(link.resendCount(peer), 1u);
    // Nothing was read from the socket before, so the list holds both first sends as well as the
    // single resend of "one".
    EXPECT_EQ(sentSoFar(link, socket), (std::vector<std::string>{linkDatagram('D', link.linkId, 0, "one"),
                                                                  linkDatagram('D', link.linkId, 1, "two"),
                                                                  linkDatagram('D', link.linkId, 0, "one")}));
}

TEST(UdpLink, ANewLinkIdFromAKnownAddressResetsThePeer) {
    UdpLink link;
    openLocal(link);
    const RawUdpSocket socket;
    deliverAll(link, socket, {linkDatagram('D', 7, 0, "first life")});
    link.send(0, "one");
    link.send(0, "two");
    ASSERT_EQ(link.peers[0].nextSend, 2u);
    (void)sentSoFar(link, socket);

    // The new id comes with sequence 0, which the first life has already used. Without the reset
    // it would count as a duplicate and never be delivered.
    deliverAll(link, socket, {linkDatagram('D', 9, 0, "second life")});
    // The reset clears the peer's counters but not the delivered queue, so the message from the
    // first life can still be read.
    EXPECT_EQ(takeDelivered(link), (std::vector<std::string>{"first life", "second life"}));
    ASSERT_EQ(link.peers.size(), 1u);
    const UdpPeer& peer = link.peers[0];
    EXPECT_EQ(peer.remoteId, 9u);
    EXPECT_EQ(peer.nextReceive, 1u);
    // Numbering starts over for the restarted peer, which expects sequence 0. "one" and "two"
    // belonged to the first life and are dropped, so "three" goes out as 0.
    EXPECT_EQ(peer.nextSend, 0u);
    EXPECT_TRUE(peer.unacked.empty());
    link.send(0, "three");
    EXPECT_EQ(sentSoFar(link, socket), (std::vector<std::string>{linkDatagram('A', link.linkId, 0),
                                                                  linkDatagram('D', link.linkId, 0, "three")}));
}

TEST(UdpLink, SendsMessagesUpTo60000Bytes) {
    const struct Case {
        size_t bytes;
        bool   sent;
    } cases[] = {{60000, true}, {60001, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        UdpLink link;
        openLocal(link);
        const RawUdpSocket socket;
        const int32_t      peer    = link.peerFor(socket.address());
        const std::string  message(c.bytes, 'x');
        link.send(peer, message);
        // A message over the limit must leave no trace: a sequence number spent on it would be a
        // gap the other side could never fill.
        EXPECT_EQ(link.peers[0].unacked.size(), c.sent ? 1u : 0u);
        EXPECT_EQ(link.peers[0].nextSend, c.sent ? 1u : 0u);
        const std::vector<std::string> got = sentSoFar(link, socket);
        EXPECT_EQ(got, c.sent ? std::vector<std::string>{linkDatagram('D', link.linkId, 0, message)}
                              : std::vector<std::string>{});
    }
}

// ---------------------------------------------------------------------------
// Opening and addresses
// ---------------------------------------------------------------------------

TEST(UdpLink, OpeningAPortInUseFails) {
    UdpLink first, second;
    openLocal(first);
    std::string error;
    EXPECT_FALSE(second.open(first.localPort, error, true));
    EXPECT_EQ(error, "port " + std::to_string(first.localPort) + " is in use (error " + std::to_string(EADDRINUSE) +
                         ")");
    EXPECT_FALSE(second.isOpen());
    second.pump();  // closed: nothing happens
    EXPECT_TRUE(second.delivered.empty());
}

TEST(UdpLink, OpeningAgainForgetsThePeers) {
    UdpLink link;
    openLocal(link);
    const RawUdpSocket socket;
    // deliverAll removes only its own closing datagram, so "raw" stays queued and all three
    // containers hold something before the link is opened again.
    deliverAll(link, socket, {linkDatagram('D', 7, 0, "hi"), linkDatagram('R', 0, 0, "raw")});
    ASSERT_EQ(link.peers.size(), 1u);
    openLocal(link);
    EXPECT_TRUE(link.peers.empty());
    EXPECT_TRUE(link.delivered.empty());
    EXPECT_TRUE(link.raw.empty());
    link.close();
    EXPECT_FALSE(link.isOpen());
}

// 47910 is the default port passed in, used when the text names none. The first number of an
// address is the highest byte: 0xC0A80114 is C0 = 192, A8 = 168, 01 = 1, 14 = 20.
TEST(UdpLink, ResolvesAddressTexts) {
    const struct Case {
        const char* text;
        bool        ok;
        uint32_t    ip;
        uint16_t    port;
    } cases[] = {
        {"192.168.1.20", true, 0xC0A80114, 47910},
        {"192.168.1.20:8080", true, 0xC0A80114, 8080},
        {"192.168.1.20:65535", true, 0xC0A80114, 65535},
        {"192.168.1.20:0", false, 0, 0},
        {"192.168.1.20:70000", false, 0, 0},
        {"192.168.1.20:", false, 0, 0},
        {"192.168.1.20:12x", false, 0, 0},
        {":47910", false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Starts from values no case expects, so a success that failed to write the address would
        // show.
        UdpAddress address{1, 1};
        EXPECT_EQ(resolveAddress(c.text, 47910, address), c.ok);
        if (c.ok) {
            EXPECT_EQ(address, (UdpAddress{c.ip, c.port}));
        }
    }
    EXPECT_EQ(addressText({0xC0A80114, 47910}), "192.168.1.20:47910");
    EXPECT_EQ(addressText({0, 0}), "0.0.0.0:0");
    EXPECT_TRUE(startWinsock());
}

TEST(UdpLink, LocalAddressIsFourNumbersOrNothing) {
    const std::string text = localAddressText();
    if (text.empty()) return;  // a machine without a route out
    std::smatch parts;
    ASSERT_TRUE(std::regex_match(text, parts, std::regex(R"((\d{1,3})\.(\d{1,3})\.(\d{1,3})\.(\d{1,3}))")));
    // The pattern also lets through numbers such as 999, so the range is checked apart. Index 0 is
    // the whole match, and three digits at most cannot overflow stoi.
    for (size_t i = 1; i <= 4; ++i) EXPECT_LE(std::stoi(parts[i].str()), 255);
}

// ---------------------------------------------------------------------------
// What strangers can make the link keep
// ---------------------------------------------------------------------------

TEST(UdpLink, KeepsAtMost64Peers) {
    UdpLink link;
    openLocal(link);
    // The sockets stay open until the end, so the system cannot give one's port to another and
    // make two senders look like a single peer.
    std::vector<std::unique_ptr<RawUdpSocket>> sockets;
    // The <= is meant: it makes one sender more than the limit, and the last one has to be
    // refused.
    for (size_t i = 0; i <= kMaxLinkPeers; ++i) {
        sockets.push_back(std::make_unique<RawUdpSocket>());
        deliverAll(link, *sockets.back(), {linkDatagram('D', uint32_t(i + 1), 0, "hi")});
    }
    EXPECT_EQ(link.peers.size(), kMaxLinkPeers);
    EXPECT_EQ(link.delivered.size(), kMaxLinkPeers);
    EXPECT_EQ(sentSoFar(link, *sockets.front()), std::vector<std::string>{linkDatagram('A', link.linkId, 0)});
    // The refused sender gets no acknowledgement, so it cannot take its message for delivered.
    EXPECT_TRUE(sentSoFar(link, *sockets.back()).empty());
    // The limit also holds for peers the link's own side asks for, while an address already known
    // still gets its index.
    EXPECT_EQ(link.peerFor(sockets.back()->address()), -1);
    EXPECT_EQ(link.peerFor(sockets.front()->address()), 0);
}

TEST(UdpLink, AFloodOfHostileDatagramsLeavesTheLinkBoundedAndWorking) {
    UdpLink link;
    openLocal(link);
    // Three senders against five kinds of datagram: 3 and 5 share no factor, so every socket sends
    // every kind, 400 of each.
    const RawUdpSocket hostile[3];
    // The fixed seed gives the same flood on every run, so a failure can be repeated.
    std::mt19937       random(1234);
    size_t             inRange = 0, raws = 0;
    constexpr int      kDatagrams = 6000;
    for (int i = 0; i < kDatagrams; ++i) {
        const RawUdpSocket& from = hostile[i % 3];
        std::string         bytes;
        switch (i % 5) {
            case 0:  // garbage
                for (uint32_t n = random() % 40; n > 0; --n) bytes.push_back(char(random()));
                break;
            case 1:  // anywhere in the sequence space, mostly far ahead
                bytes = linkDatagram('D', 11, random(), "far");
                break;
            case 2:  // a new link id every time: restarts without end
                bytes = linkDatagram('D', random() | 1u, random() % 100000, "restart");
                break;
            case 3:
                bytes = linkDatagram('R', 0, 0, std::string(1000, 'r'));
                ++raws;
                break;
            default:  // acknowledgements of nothing and data inside the window
                // Here i is 4, 9, 14 and so on, by turns even and odd, so 600 are data and 600
                // acknowledgements. inRange counts the data ones.
                bytes = (i % 2) ? linkDatagram('A', 11, random()) : linkDatagram('D', 12, random() % 65536, "near");
                inRange += (i % 2) ? 0 : 1;
                break;
        }
        from.sendTo(link.localPort, bytes);
        // Pumping every 25 datagrams keeps the socket's buffer from overflowing; lost raw
        // datagrams could upset the exact count checked below.
        if (i % 25 == 24) link.pump();
    }
    // The raw queue is full by now: a data datagram from a fourth address marks the end.
    const RawUdpSocket last;
    last.sendTo(link.localPort, linkDatagram('D', 13, 0, "behind"));
    ASSERT_TRUE(pumpUntil([&] { link.pump(); },
                          [&] { return !link.delivered.empty() && link.delivered.back().second == "behind"; }));

    // Three flooding addresses and the closing one make four. New link ids from a known address
    // reset its entry and add none.
    EXPECT_LE(link.peers.size(), 4u);
    for (const UdpPeer& peer : link.peers) {
        EXPECT_LE(peer.receivedAhead.size(), inRange);
        if (!peer.receivedAhead.empty()) {
            // The largest sequence kept is measured from nextReceive, the same window the receive
            // test checks at its edges.
            EXPECT_LT(*peer.receivedAhead.rbegin() - peer.nextReceive, kMaxReceiveAhead);
        }
        // Acknowledgements are not themselves kept for resending, so a peer the link never sent a
        // message to has nothing waiting.
        EXPECT_TRUE(peer.unacked.empty());
    }
    EXPECT_EQ(link.raw.size(), std::min(raws, kMaxRawQueued));
    EXPECT_LE(link.delivered.size(), size_t(kDatagrams));

    // An honest link still gets through.
    UdpLink friendly;
    openLocal(friendly);
    friendly.send(friendly.peerFor({test::kLoopbackIp, link.localPort}), "HELLO");
    ASSERT_TRUE(pumpUntil([&] { link.pump(); },
                          [&] { return !link.delivered.empty() && link.delivered.back().second == "HELLO"; }));
    EXPECT_LE(link.peers.size(), 5u);
}

}  // namespace bkn::udp_link_test
