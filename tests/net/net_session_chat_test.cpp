// Chat through the host on 127.0.0.1: cleaned lines to the readers, chat
// switches and their notices, the flags text and team lines.

#include "net/net_session.h"

#include "net/session_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bkn::session_chat_test {

// Only the flags test hands this build name to a session itself; the other tests take their three
// sessions ready made from ThreeSeats.
constexpr const char* kBuild = "0.22a+test";

// All four fields must agree, so a notice with the right text but the wrong seat or team flag
// still fails.
bool sameChat(const IncomingChat& a, const IncomingChat& b) {
    return a.seat == b.seat && a.teamOnly == b.teamOnly && a.notice == b.notice && a.text == b.text;
}

// One string shows count, order, speaker, audience and notice mark together, so a single
// comparison covers the whole queue. A notice from seat 1 becomes "1 A notice turned chat off\n",
// and an empty queue gives an empty string.
std::string chatText(const std::deque<IncomingChat>& chat) {
    std::string out;
    for (const IncomingChat& line : chat)
        out += std::to_string(line.seat) + (line.teamOnly ? " T " : " A ") + (line.notice ? "notice " : "") + line.text +
               "\n";
    return out;
}

// Only the player count is set; seats and teams keep their defaults unless the test fills them in.
MatchSpec setupOfPlayers(int32_t players) {
    MatchSpec setup;
    setup.players = players;
    return setup;
}

// Writes the CHAT message straight to the client's link, so whatever the client session would
// check before sending is passed by and the host's own handling is tested. The client must have
// joined already, since peers[0] is its link to the host. The line begins with its audience word,
// A or T.
void sendChat(NetSession& client, const std::string& line) { client.udp.send(client.peers[0], "CHAT " + line); }



TEST(SessionChat, LinesReachTheOtherReadersCleanedAndNeverTheSpeaker) {
    test::ThreeSeats seats;
    ASSERT_NO_FATAL_FAILURE(seats.open());
    NetSession &host = seats.host, &ann = seats.ann, &bea = seats.bea;

    // The blanks around the text go, and the two bytes of the accented letter become a single
    // question mark, which leaves "h?llo".
    sendChat(ann, "A   h\xc3\xa9llo  ");
    ASSERT_TRUE(test::pollUntil({&host, &ann, &bea}, [&] { return !host.chat.empty() && !bea.chat.empty(); }));
    // The poll above stops as soon as both readers have a line. Settling first gives an echo to
    // Ann time to turn up, so that her empty queue means something.
    seats.settle();
    EXPECT_EQ(chatText(host.chat), "1 A h?llo\n");
    EXPECT_EQ(chatText(bea.chat), "1 A h?llo\n");
    EXPECT_TRUE(ann.chat.empty());

    // Nothing left after cleaning is nothing said; a long line is cut.
    host.chat.clear();
    // Both queues must be empty before the next lines go out, or the wait below would pass at once
    // on the old ones.
    bea.chat.clear();
    // Three control bytes leave no text. If this line were queued, it would stand before the long
    // one in the expected strings.
    sendChat(ann, "A \x01\x02\x1b");
    // An audience word other than T counts as a line to all, so the result is marked A. Of the 200
    // letters 120 are kept.
    sendChat(ann, "anything " + std::string(200, 'w'));
    ASSERT_TRUE(test::pollUntil({&host, &ann, &bea}, [&] { return !host.chat.empty() && !bea.chat.empty(); }));
    seats.settle();
    EXPECT_EQ(chatText(host.chat), "1 A " + std::string(120, 'w') + "\n");
    EXPECT_EQ(chatText(bea.chat), chatText(host.chat));

    // The host's own line, and who reads what.
    host.chat.clear();
    bea.chat.clear();
    bea.setChatOff(true);
    // The switch goes from Bea to the host and on to Ann, so waiting for Ann's copy covers the
    // host's copy too.
    ASSERT_TRUE(test::pollUntil({&host, &ann, &bea}, [&] { return ann.isChatOff(2); }));
    // Neither list names the asker's own seat: the host sees 1 as reader and 2 as non-reader,
    // while Ann sees 0 and 2.
    EXPECT_EQ(host.chatReaders(false), (std::vector<int32_t>{1}));
    EXPECT_EQ(host.chatNonReaders(false), (std::vector<int32_t>{2}));
    EXPECT_EQ(ann.chatReaders(false), (std::vector<int32_t>{0}));
    EXPECT_EQ(ann.chatNonReaders(false), (std::vector<int32_t>{2}));
    EXPECT_TRUE(ann.chatReaders(true).empty());  // team lines only in a match
    // The host relays under its own seat, 0. Its own queue must not receive the line, which is why
    // only Ann's text is expected there below.
    host.relayChat(0, false, "from the host");
    sendChat(ann, "A from ann");
    ASSERT_TRUE(test::pollUntil({&host, &ann, &bea}, [&] { return !ann.chat.empty() && !host.chat.empty(); }));
    seats.settle();
    EXPECT_EQ(chatText(ann.chat), "0 A from the host\n");
    EXPECT_EQ(chatText(host.chat), "1 A from ann\n");
    EXPECT_TRUE(bea.chat.empty());

    // One who has chat off says nothing.
    host.chat.clear();
    // Sent past Bea's session, so it is the host that has to refuse a line from a seat with chat
    // off. Ann's queue was not cleared, so her size of 1 is still the host's earlier line.
    sendChat(bea, "A muted");
    seats.settle();
    EXPECT_TRUE(host.chat.empty());
    EXPECT_TRUE(ann.chat.size() == 1);
}

TEST(SessionChat, SwitchNoticesComeOnlyInTheMatchAndNeverForTheOwnSeat) {
    test::ThreeSeats seats;
    ASSERT_NO_FATAL_FAILURE(seats.open());
    NetSession &host = seats.host, &ann = seats.ann, &bea = seats.bea;

    // Off and on again in the lobby: the flags reach every session, but no queue gets a notice.
    ann.setChatOff(true);
    ASSERT_TRUE(test::pollUntil({&host, &ann, &bea}, [&] { return bea.isChatOff(1); }));
    EXPECT_EQ(host.chatOffSeats, (std::vector<bool>{false, true, false}));
    EXPECT_EQ(ann.chatOffSeats, host.chatOffSeats);
    ann.setChatOff(false);
    ASSERT_TRUE(test::pollUntil({&host, &ann, &bea}, [&] { return !bea.isChatOff(1); }));
    EXPECT_TRUE(host.chat.empty() && ann.chat.empty() && bea.chat.empty());

    // The same switch from here on produces notices, because the match is running.
    ASSERT_NO_FATAL_FAILURE(seats.start(setupOfPlayers(3)));
    ann.setChatOff(true);
    ASSERT_TRUE(test::pollUntil({&host, &ann, &bea}, [&] { return bea.isChatOff(1) && host.isChatOff(1); }));
    seats.settle();
    // A notice is queued under the seat that switched, as a line to all with the notice mark set.
    const IncomingChat off{1, false, true, "turned chat off"};
    ASSERT_EQ(host.chat.size(), 1u);
    EXPECT_TRUE(sameChat(host.chat[0], off)) << chatText(host.chat);
    ASSERT_EQ(bea.chat.size(), 1u);
    EXPECT_TRUE(sameChat(bea.chat[0], off)) << chatText(bea.chat);
    EXPECT_TRUE(ann.chat.empty());

    ann.setChatOff(false);
    ASSERT_TRUE(test::pollUntil({&host, &ann, &bea}, [&] { return !bea.isChatOff(1) && !host.isChatOff(1); }));
    // The queues were not cleared after the first notice, so the strings below also check that off
    // comes before on.
    seats.settle();
    EXPECT_EQ(chatText(host.chat), "1 A notice turned chat off\n1 A notice turned chat on\n");
    EXPECT_EQ(chatText(bea.chat), chatText(host.chat));
    EXPECT_TRUE(ann.chat.empty());

    // The host's switch reaches the clients; one whose own chat is off hears of none.
    host.chat.clear();
    bea.chat.clear();
    bea.setChatOff(true);
    // Bea's switch has to reach the others before the host turns its own off, because Ann's
    // expected text has seat 2 before seat 0.
    seats.settle();
    host.setChatOff(true);
    ASSERT_TRUE(test::pollUntil({&host, &ann, &bea}, [&] { return ann.isChatOff(0) && bea.isChatOff(0); }));
    seats.settle();
    EXPECT_EQ(chatText(ann.chat), "2 A notice turned chat off\n0 A notice turned chat off\n");
    EXPECT_TRUE(bea.chat.empty());
    // Bea's switch went out while the host still had chat on, yet the host's queue must be empty
    // once its own chat is off.
    EXPECT_TRUE(host.chat.empty());
}

TEST(SessionChat, AClientTakesTheHostsFlagsWithItsOwnBitFromItsOwnSwitch) {
    test::NetClockScope clock;
    test::Probe        host;
    NetSession         client(kBuild);
    // Switched off before joining, so the client's own bit is already set when the first flags
    // text arrives.
    client.setChatOff(true);
    std::string error;
    ASSERT_TRUE(client.joinLan(host.address(), "Me", error, true)) << error;
    ASSERT_TRUE(test::pumpUntil([&] { client.poll(); host.collect(); }, [&] { return !host.got.empty(); }));
    // The probe can answer only once the client's first message has come in, hence the wait above.
    // Peer 0 is that client.
    host.peer = 0;
    host.say("WELCOME 1");
    host.say("LOBBY 3 Host Me You");
    ASSERT_TRUE(test::pollUntil({&client}, [&] { return client.names.size() == 3; }));
    struct Case {
        std::string       flags;
        std::vector<bool> bits;
    };
    // The client sits in seat 1, so the second bit stays true whatever the host sends: "000" gives
    // false, true, false. Characters other than 0 and 1 are skipped, so "1x0?1" reads as 101 and,
    // with the own bit, gives three trues. A lone dash empties the list. Thirteen flags are cut to
    // eight, which loses the final 1. The cases build on each other, as the bare PING must leave
    // the empty list as it was.
    const Case cases[] = {
        {"CHATOFF 000", {false, true, false}},
        {"PING 10", {true, true}},
        {"CHATOFF -", {}},
        {"PING", {}},  // no word: nothing changes
        {"PING 1x0?1", {true, true, true}},
        {"CHATOFF 0000000000001", {false, true, false, false, false, false, false, false}},
    };
    for (const Case& c : cases) {
        host.say(c.flags);
        // The bits are checked after this message too, so a repeated seat list must not disturb
        // the flags.
        host.say("LOBBY 3 Host Me You");
        test::settle({&client});
        EXPECT_EQ(client.chatOffSeats, c.bits) << c.flags;
    }
    EXPECT_TRUE(client.chat.empty());
    host.collect();
    // The client announced its switch just once, although several flag texts above had a 0 in its
    // place.
    EXPECT_EQ(host.withWord("CHATOFF"), (std::vector<std::string>{"CHATOFF 1"}));
}

TEST(SessionChat, TeamLinesReachTheSpeakersTeamInTheMatchOnly) {
    test::ThreeSeats seats;
    ASSERT_NO_FATAL_FAILURE(seats.open());
    NetSession &host = seats.host, &ann = seats.ann, &bea = seats.bea;
    // Four set-up seats for three machines: seat 1 is a computer player, so Ann, session seat 1,
    // plays set-up seat 2 and Bea, session seat 2, plays set-up seat 3. Mixing up the two
    // numberings would put chat on the wrong teams.
    MatchSpec   setup = setupOfPlayers(4);
    setup.seats[0].team = 1;
    setup.seats[1].ai   = true;
    setup.seats[1].team = 1;
    setup.seats[2].team = 1;  // Ann's
    setup.seats[3].team = 2;  // Bea's
    sendChat(ann, "T in the lobby");
    seats.settle();
    EXPECT_TRUE(host.chat.empty() && bea.chat.empty());

    ASSERT_NO_FATAL_FAILURE(seats.start(setup));
    struct Case {
        int32_t              speaker;
        bool                 teamOnly;
        std::vector<int32_t> recipients;
    };
    // Speakers and recipients are session seats. The computer player on the host's team is no
    // recipient, so the host's team line goes to Ann alone. A speaker out of range has no team,
    // yet a line to all from -1 goes to everyone.
    const Case cases[] = {{0, true, {1}}, {1, true, {0}}, {2, true, {}}, {1, false, {0, 2}}, {7, true, {}},
                          {-1, true, {}}, {-1, false, {0, 1, 2}}};
    for (const Case& c : cases)
        EXPECT_EQ(host.chatRecipients(c.speaker, c.teamOnly), c.recipients) << c.speaker << " " << c.teamOnly;
    EXPECT_EQ(ann.chatReaders(true), (std::vector<int32_t>{0}));

    sendChat(ann, "T plan");
    // Bea has no teammate, so this line must show up in nobody's queue.
    sendChat(bea, "T alone");
    sendChat(ann, "A everyone");
    ASSERT_TRUE(test::pollUntil({&host, &ann, &bea}, [&] { return host.chat.size() == 2 && bea.chat.size() == 1; }));
    seats.settle();
    EXPECT_EQ(chatText(host.chat), "1 T plan\n1 A everyone\n");
    EXPECT_EQ(chatText(bea.chat), "1 A everyone\n");

    // A seat that left hears nothing more.
    bea.close();
    // Bea is no longer polled after closing; the wait lasts until Ann has also heard of the
    // departure through the host.
    ASSERT_TRUE(test::pollUntil({&host, &ann}, [&] { return host.isSeatGone(2) && ann.isSeatGone(2); }));
    EXPECT_EQ(host.chatRecipients(1, false), (std::vector<int32_t>{0}));
    EXPECT_EQ(ann.chatReaders(false), (std::vector<int32_t>{0}));
}

}  // namespace bkn::session_chat_test
