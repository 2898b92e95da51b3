// A hundred thousand hostile datagrams and messages from a bare socket, at a
// host with a seated client and, posing as the host, at a client: no seat
// changes, nothing crashes, and every queue stays within its bound.

#include "net/net_session.h"

#include "game/log_lines.h"
#include "net/session_test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace bkn::session_flood_test {

// The sessions, the handwritten HELLO and the match record below all carry this same build name.
constexpr const char* kBuild     = "0.22a+test";
// Sent in batches of kBatch, which makes 2,000 rounds of sending, polling and checking per test.
constexpr int         kDatagrams = 100'000;
// Datagrams sent between two polls: well inside a socket's receive buffer.
constexpr int         kBatch     = 50;

// A fixed sequence of numbers for the hostile mix.
struct Lcg {
    // The fixed start gives the same choices on every run, so a failing mix can be repeated.
    uint32_t state = 12345;
    uint32_t next() {
        // Unsigned arithmetic wraps at 32 bits by design. The lowest bits of such a generator
        // repeat after very few steps, so they are shifted out, and results stay below 2^24.
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }
    // The bound must not be zero, because it is the divisor of the remainder.
    uint32_t below(uint32_t n) { return next() % n; }
};

// A bare socket that writes the link's datagrams by hand and acknowledges
// what it is sent.
class RawPeer {
public:
    // Has to be declared before port, which is initialised from it; members are initialised in the
    // order of their declaration.
    test::RawUdpSocket socket;
    // A changed id makes the receiver see a restarted link, which the host test uses together with
    // a nextSeq of 0.
    uint32_t           linkId   = 0x5eed0001;
    uint32_t           nextSeq  = 0;
    uint16_t           port     = socket.port;
    // Stays 0 until the test fills in the session's port; that must happen before anything is
    // sent, and drain sends too.
    uint16_t           target   = 0;
    size_t             acksSeen = 0;

    static std::string header(char type, uint32_t id, uint32_t seq) { return test::linkDatagram(type, id, seq); }
    void sendBytes(const std::string& bytes) const { socket.sendTo(target, bytes); }
    // Uses up one sequence number per message. The message is sent once and not kept for
    // resending.
    void data(const std::string& message) { sendBytes(header('D', linkId, nextSeq++) + message); }
    // Acknowledges the data datagrams that came; their payloads.
    std::vector<std::string> drain() {
        // Takes everything that has arrived without waiting. No record is kept of numbers already
        // seen, so a message that the session sends twice is acknowledged and returned twice.
        std::vector<std::string> payloads;
        std::string              bytes;
        while (socket.take(bytes)) {
            // The length check comes first, because the marker, the type and the number are read
            // by index below.
            if (bytes.size() < kUdpHeaderBytes || uint8_t(bytes[0]) != kUdpMarker) continue;
            uint32_t seq = 0;
            // The number lies in bytes 6 to 9, lowest byte first: 01 02 00 00 is 1 + 2 * 256 =
            // 513.
            for (int i = 0; i < 4; ++i) seq |= uint32_t(uint8_t(bytes[size_t(6 + i)])) << (8 * i);
            if (bytes[1] == 'A') ++acksSeen;
            if (bytes[1] != 'D') continue;
            sendBytes(header('A', linkId, seq));
            payloads.push_back(bytes.substr(kUdpHeaderBytes));
        }
        return payloads;
    }
};

// Log lines of plain printable text only: no peer reaches a terminal's escapes.
bool allPrintable(const std::vector<std::string>& lines) {
    // Passes only bytes 32 to 126, so line breaks, tabs and anything beyond ASCII fail as well. An
    // empty list passes, which is why the tests check separately that something was logged.
    for (const std::string& line : lines)
        for (const char c : line)
            if (uint8_t(c) < 32 || uint8_t(c) > 126) return false;
    return true;
}

// One hostile datagram: broken framing, stale or far-off numbers, raw
// discovery text, a restarted link, or a message from the list.
void sendHostile(RawPeer& raw, Lcg& random, const std::vector<std::string>& messages) {
    // Eight of the twelve draws each pick a special datagram; the other four, a third of all, send
    // a proper message. Only those advance nextSeq, so the broken ones leave no gap in the
    // numbering and later messages can still be delivered in order.
    switch (random.below(12)) {
        // Keeps 0 to 9 bytes, which always cuts the header off before the last byte of its number.
        case 0: raw.sendBytes(RawPeer::header('D', raw.linkId, raw.nextSeq).substr(0, random.below(10))); return;
        case 1: raw.sendBytes("X" + RawPeer::header('D', raw.linkId, raw.nextSeq).substr(1) + "WELCOME 8"); return;
        case 2: raw.sendBytes(RawPeer::header('A', raw.linkId, random.next())); return;
        // At least 65,536 numbers ahead of the next one due. Were it kept for later, it would pile
        // up in receivedAhead, whose size the tests check at the end.
        case 3: raw.sendBytes(RawPeer::header('D', raw.linkId, raw.nextSeq + 65536 + random.below(1u << 20)) + "LEFT 8"); return;
        case 4:
            // Repeats a number that was already used, with a message that would remove seat 1 if
            // it were acted on a second time. Without the check, below(0) would divide by zero
            // right after a link restart.
            if (raw.nextSeq > 0) raw.sendBytes(RawPeer::header('D', raw.linkId, random.below(raw.nextSeq)) + "LEFT 1");
            return;
        case 5:
            raw.sendBytes(RawPeer::header('R', raw.linkId, 0) +
                          (random.below(2) != 0 ? "DISCOVER" : "GAME 3 b 4294967295 -1 \x1b[2J " + std::string(100, 'h')));
            return;
        case 6: raw.sendBytes(RawPeer::header('Z', raw.linkId, raw.nextSeq) + "SAY 1 A z"); return;
        default: {
            std::string message = messages[random.below(uint32_t(messages.size()))];
            if (message == "<random>") {
                message.clear();
                // Between 0 and 299 bytes of any value, including zero bytes and line breaks.
                for (uint32_t i = random.below(300); i > 0; --i) message.push_back(char(random.below(256)));
            }
            // Sent with the next number in sequence, so the text gets past the link and reaches
            // the session's own message handling.
            raw.data(message);
        }
    }
}

// Messages any machine may send: hostile numbers and texts, seat words out of
// range, game traffic, and random bytes.
std::vector<std::string> hostileMessages() {
    // The numbers sit at the edges: 4294967295 is the largest 32-bit value and turns into -1 if
    // forced into a signed one, while 99999999999 does not fit 32 bits at all. The random entry is
    // listed twice to double its share.
    return {
        "WELCOME 8", "WELCOME 4294967295", "WELCOME -1", "WELCOME 99999999999",
        "LEFT 4294967295", "LEFT 8", "LEFT -1", "LEFT 99999999999",
        "SAY 8 A hi", "SAY 4294967295 T x", "SAY -1 A x", "SAY 2 A \x1b[2J\x07 " + std::string(300, 's'),
        "LOBBY 4294967295 a b c d e f g h i j k", "LOBBY 99 \x1b x", "LOBBY",
        "PING " + std::string(500, '1'), "PING", "CHATOFF 1", "CHATOFF 0", "CHATOFF " + std::string(64, '0'),
        "CHAT A \x1b]0;t\x07 " + std::string(200, 'c'), "CHAT T team", "CHAT",
        "HELLO 2 x y z 1", "HELLO", "HELLO 3 " + std::string(5000, 'b'),
        "O 123", "T " + std::string(1000, 't'), "F", "E  ", "X\nY",
        "DISCOVER", "GAME 3 b 1 2 m h", "<random>", "<random>",
    };
}


TEST(SessionFlood, AHundredThousandHostileDatagramsAtAHostChangeNoSeat) {
    test::NetClockScope clock;
    test::LogLines     log("Multiplayer: ");
    NetSession         host(kBuild), ann(kBuild);
    ASSERT_NO_FATAL_FAILURE(test::hostOnLoopback(host, "Host"));
    host.setMapAndSeats("", 3);
    ASSERT_NO_FATAL_FAILURE(test::joinOnLoopback(host, ann, "Ann"));

    // The hostile machine takes the last seat as anyone may, then turns.
    RawPeer raw;
    raw.target = host.udp.localPort;
    char hash[24];
    // Sixteen hex digits padded with zeros, plus the closing zero byte, take 17 of the 24 bytes.
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(rules().dataFingerprint));
    raw.data("HELLO 3 " + std::string(kBuild) + " " + hash + " Raw 0");
    // Waiting on Ann's list rather than the host's means that the new seat has also been announced
    // to the clients before the lists are saved.
    ASSERT_TRUE(test::pumpUntil([&] { host.poll(); ann.poll(); raw.drain(); }, [&] { return ann.names.size() == 3; }));
    const std::vector<std::string> names = host.names;
    const std::vector<int32_t>     peers = host.peers;

    std::vector<std::string> messages = hostileMessages();
    // The very HELLO that won the seat comes again in the middle of the flood and must not win a
    // second one.
    messages.push_back("HELLO 3 " + std::string(kBuild) + " " + hash + " Raw 0");
    Lcg random;
    for (int sent = 0; sent < kDatagrams;) {
        for (int i = 0; i < kBatch && sent < kDatagrams; ++i, ++sent) {
            // Happens about 20 times in 100,000 datagrams. The seat list must stay the same
            // through each restart.
            if (random.below(5000) == 0) {
                // The machine restarts its link: numbering begins again.
                ++raw.linkId;
                raw.nextSeq = 0;
            }
            sendHostile(raw, random, messages);
        }
        host.poll();
        ann.poll();
        raw.drain();
        // Checked after every batch, so a failure shows up within 50 datagrams of its cause, and a
        // seat lost and regained later would still be noticed.
        ASSERT_EQ(host.names, names);
        ASSERT_LE(host.chat.size(), kMaxChatQueued);
        ASSERT_LE(ann.chat.size(), kMaxChatQueued);
    }
    test::settle({&host, &ann});
    EXPECT_EQ(host.role, NetSession::kHosting);
    EXPECT_EQ(host.names, names);
    EXPECT_EQ(host.peers, peers);
    EXPECT_EQ(ann.role, NetSession::kJoined);
    EXPECT_EQ(ann.localSeat, 1);
    EXPECT_EQ(ann.names, names);
    EXPECT_FALSE(host.chat.empty());  // the hostile lines did arrive
    // About 33,333 datagrams carry a new message and some 8,333 more repeat an old number. The
    // bound proves that the host took the messages in, so the unchanged seats are not just the
    // result of a dead link.
    EXPECT_GT(raw.acksSeen, size_t(kDatagrams) / 3);
    // The mix contains game traffic, but the host is still in its lobby and must queue none of it.
    EXPECT_TRUE(host.traffic.empty());
    EXPECT_EQ(host.trafficBytes, 0u);
    // All the false GAME answers come from one port, so they can fill one listing at most.
    EXPECT_LE(host.lanGames.size(), 1u);
    EXPECT_LE(host.udp.peers.size(), kMaxLinkPeers);
    for (const UdpPeer& peer : host.udp.peers) EXPECT_LT(peer.receivedAhead.size(), size_t(kMaxReceiveAhead));
    EXPECT_LE(host.chatOffSeats.size(), kMaxSessionSeats);
    EXPECT_GT(log.lines.size(), 1u);
    EXPECT_TRUE(allPrintable(log.lines));
}

TEST(SessionFlood, AHundredThousandHostileMessagesFromAFalseHostChangeNoSeatOfTheClient) {
    test::NetClockScope clock;
    test::LogLines     log("Multiplayer: ");
    RawPeer            raw;
    NetSession         client(kBuild);
    std::string        error;
    ASSERT_TRUE(client.joinLan(test::loopbackPort(raw.port), "Me", error, true)) << error;
    // The client's port is known only once joinLan has opened its link, and it must be set before
    // the first drain, which sends acknowledgements there.
    raw.target = client.udp.localPort;
    std::vector<std::string> hello;
    // The false host has to wait for the client's first message before it plays its part with
    // WELCOME and LOBBY.
    ASSERT_TRUE(test::pumpUntil([&] { client.poll(); for (std::string& m : raw.drain()) hello.push_back(m); },
                                [&] { return !hello.empty(); }));
    raw.data("WELCOME 1");
    raw.data("LOBBY 3 Evil Me Other");
    ASSERT_TRUE(test::pollUntil({&client}, [&] { return client.names.size() == 3; }));
    ASSERT_EQ(client.localSeat, 1);

    // A well-formed record with the right build name, so that in most of the set-ups below only
    // the seat list in front of it is wrong.
    const std::string two = [] {
        MatchRecord record;
        record.version = kBuild;
        return record.toText();
    }();
    std::vector<std::string> messages = hostileMessages();
    // Set-ups whose seat lists no match has; they come in the second half.
    const std::vector<std::string> starts = {
        "START 9 0 1 2 3 4 5 6 7 8\n" + two, "START 2 0 0\n" + two,       "START 2 0 5\n" + two,
        "START 4294967295 0 1\n" + two,      "START 1 0\n" + two,         "START\n",
        "START 2 0 1\n\x1b[2J" + std::string(2000, 'g'),
    };
    Lcg random;
    for (int sent = 0; sent < kDatagrams;) {
        for (int i = 0; i < kBatch && sent < kDatagrams; ++i, ++sent) {
            // Held back until the second half because a bad set-up ends the session. The first
            // half can thus queue game traffic in a joined client, which the end of the test
            // relies on. At one in 50, about 1,000 of them are sent.
            if (sent > kDatagrams / 2 && random.below(50) == 0) {
                raw.data(starts[random.below(uint32_t(starts.size()))]);
                continue;
            }
            sendHostile(raw, random, messages);
        }
        client.poll();
        raw.drain();
        ASSERT_EQ(client.localSeat, 1);
        ASSERT_LE(client.names.size(), kMaxSessionSeats);
        ASSERT_LE(client.leftSeats.size(), kMaxSessionSeats);
        ASSERT_LE(client.chatOffSeats.size(), kMaxSessionSeats);
        ASSERT_LE(client.chat.size(), kMaxChatQueued);
        // Nobody takes the queued game traffic out here, so this bound is put under real pressure.
        ASSERT_LE(client.trafficBytes, kMaxTrafficBytes);
    }
    test::settle({&client});
    size_t queued = 0;
    for (const auto& [seat, line] : client.traffic) {
        // Whatever the messages claim, queued lines belong to seat 0, the seat of the machine they
        // came from.
        EXPECT_EQ(seat, 0);
        queued += line.size();
    }
    // The running byte count must equal the sum of the lines still queued, even after a flood and
    // an ended session.
    EXPECT_EQ(client.trafficBytes, queued);
    EXPECT_FALSE(client.traffic.empty());  // the first half's game traffic was queued
    EXPECT_EQ(client.localSeat, 1);
    EXPECT_EQ(client.role, NetSession::kEnded);
    // Searching backwards from position 0 can match only at the start, so this tests the prefix
    // and leaves the reason after it open.
    EXPECT_EQ(client.status.rfind("Bad match setup from the host: ", 0), 0u) << client.status;
    // A refused set-up must leave no trace: the lockstep seat count is still the default and no
    // start is left pending.
    EXPECT_EQ(client.lockstep.seatCount, LockstepSettings{}.seatCount);
    EXPECT_TRUE(client.pendingStart.empty());
    EXPECT_LE(client.lanGames.size(), 1u);
    EXPECT_LE(client.udp.peers.size(), kMaxLinkPeers);
    for (const UdpPeer& peer : client.udp.peers) EXPECT_LT(peer.receivedAhead.size(), size_t(kMaxReceiveAhead));
    EXPECT_FALSE(log.lines.empty());
    EXPECT_TRUE(allPrintable(log.lines));
}

}  // namespace bkn::session_flood_test
