// Finding games on the local network: DISCOVER answered while hosting only,
// GAME answers listed, replaced or ignored, at most 200 listings, and names in
// word form.

#include "net/net_session.h"

#include "net/session_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bkn::session_discovery_test {

// Sent as the third word of a GAME answer and shown in the last brackets of a listing's text.
constexpr const char* kBuild = "0.22a+test";

// Puts every checked field into one string, so one comparison covers a listing. The brackets make
// leading blanks in a name visible.
std::string listingText(const GameListing& g) {
    return std::to_string(g.ip) + ":" + std::to_string(g.port) + " lobby " + std::to_string(g.lobby) + " [" +
           g.hostName + "] [" + g.mapName + "] [" + g.hostBuild + "] " + std::to_string(g.playerCount) + "/" +
           std::to_string(g.seatLimit);
}

// A session that only browses: its link open, no role.
void openBrowser(NetSession& browser) {
    // Port 0 lets the system choose a free port, which the tests read back from localPort. A
    // failed assertion leaves only this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to
    // stop the test as well.
    std::string error;
    ASSERT_TRUE(browser.udp.open(0, error, true)) << error;
}

// Raw datagrams that came to a bare link.
std::vector<std::string> rawTexts(UdpLink& link) {
    // Pumps once and then empties the queue, dropping the sender addresses. The answering sessions
    // must have been settled beforehand, or an answer still on its way would look like silence.
    link.pump();
    std::vector<std::string> texts;
    UdpAddress               from;
    std::string              payload;
    while (link.receiveRaw(from, payload)) texts.push_back(payload);
    return texts;
}


TEST(SessionDiscovery, AHostAnswersDiscoverWhileHostingOnly) {
    test::NetClockScope clock;
    NetSession         host(kBuild), client(kBuild), browser(kBuild);
    ASSERT_NO_FATAL_FAILURE(test::hostOnLoopback(host, "Host Name"));
    // The blank in the map name must survive the trip as one word and come back as a blank in the
    // listing.
    host.setMapAndSeats("Twin Rivers", 3);
    ASSERT_NO_FATAL_FAILURE(openBrowser(browser));
    // Asked from the browser's own link, so the answer returns to that port and the session's poll
    // turns it into a listing.
    browser.udp.sendRaw(test::loopbackPort(host.udp.localPort), "DISCOVER");
    ASSERT_TRUE(test::pollUntil({&host, &browser}, [&] { return !browser.lanGames.empty(); }));
    ASSERT_EQ(browser.lanGames.size(), 1u);
    EXPECT_EQ(listingText(browser.lanGames[0]), std::to_string(test::kLoopbackIp) + ":" +
                                                    std::to_string(host.udp.localPort) +
                                                    " lobby 0 [Host Name] [Twin Rivers] [0.22a+test] 1/3");

    // A client in its lobby, and the host once the match runs, keep quiet.
    ASSERT_NO_FATAL_FAILURE(test::joinOnLoopback(host, client, "Ann"));
    // A bare link has no session to take the answer in, so the exact text of the datagram can be
    // compared.
    UdpLink     asker;
    std::string error;
    ASSERT_TRUE(asker.open(0, error, true)) << error;
    asker.sendRaw(test::loopbackPort(client.udp.localPort), "DISCOVER");
    test::settle({&host, &client});
    EXPECT_TRUE(rawTexts(asker).empty());
    asker.sendRaw(test::loopbackPort(host.udp.localPort), "DISCOVER");
    test::settle({&host, &client});
    const std::vector<std::string> answers = rawTexts(asker);
    // The count has risen from 1 to 2 now that Ann is seated, with 3 as the seat limit. Blanks
    // travel as underscores because a blank separates the words.
    EXPECT_EQ(answers, (std::vector<std::string>{"GAME 3 0.22a+test 2 3 Twin_Rivers Host_Name"}));
    // The same question to the same port must now go unanswered, since only the running match has
    // changed.
    ASSERT_TRUE(host.startMatch(MatchSpec{}, error)) << error;
    asker.sendRaw(test::loopbackPort(host.udp.localPort), "DISCOVER");
    test::settle({&host, &client});
    EXPECT_TRUE(rawTexts(asker).empty());
}

TEST(SessionDiscovery, AGameAnswerReplacesItsListingAndABadOneIsIgnored) {
    test::NetClockScope clock;
    NetSession         browser(kBuild);
    ASSERT_NO_FATAL_FAILURE(openBrowser(browser));
    // Two links on one address differ only by port, which is enough to make them two games in the
    // list.
    UdpLink     first, second;
    std::string error;
    ASSERT_TRUE(first.open(0, error, true)) << error;
    ASSERT_TRUE(second.open(0, error, true)) << error;
    const std::string firstAt  = std::to_string(test::kLoopbackIp) + ":" + std::to_string(first.localPort);
    const std::string secondAt = std::to_string(test::kLoopbackIp) + ":" + std::to_string(second.localPort);
    struct Case {
        UdpLink*                 from;
        std::string              answer;
        std::vector<std::string> listings;
    };
    // The browser is kept across the cases, so each expected list is the state after all answers
    // so far. Ignored are a 2 where 3 is expected, a missing last word, a count that is no number
    // and a bare GAME. In the last case each control byte is shown as a blank, so two of them give
    // "  Evil". Its literal is split because the E would otherwise be read as one more hex digit
    // of the escape before it.
    const Case cases[] = {
        {&first, "GAME 3 0.22a+x 2 4 Twin_Rivers Anna_Lee",
         {firstAt + " lobby 0 [Anna Lee] [Twin Rivers] [0.22a+x] 2/4"}},
        {&first, "GAME 3 0.22a+x 3 4 Desert Anna_Lee", {firstAt + " lobby 0 [Anna Lee] [Desert] [0.22a+x] 3/4"}},
        {&first, "GAME 2 0.22a+x 1 4 Other Bo", {firstAt + " lobby 0 [Anna Lee] [Desert] [0.22a+x] 3/4"}},
        {&first, "GAME 3 0.22a+x 1 4 Other", {firstAt + " lobby 0 [Anna Lee] [Desert] [0.22a+x] 3/4"}},
        {&first, "GAME 3 0.22a+x one 4 Other Bo", {firstAt + " lobby 0 [Anna Lee] [Desert] [0.22a+x] 3/4"}},
        {&first, "GAME", {firstAt + " lobby 0 [Anna Lee] [Desert] [0.22a+x] 3/4"}},
        {&second, "GAME 3 0.22a+x 1 2 \x1b[2J \x07\x7f" "Evil",
         {firstAt + " lobby 0 [Anna Lee] [Desert] [0.22a+x] 3/4", secondAt + " lobby 0 [  Evil] [ [2J] [0.22a+x] 1/2"}},
    };
    for (const Case& c : cases) {
        c.from->sendRaw(test::loopbackPort(browser.udp.localPort), c.answer);
        test::settle({&browser});
        std::vector<std::string> listings;
        for (const GameListing& g : browser.lanGames) listings.push_back(listingText(g));
        EXPECT_EQ(listings, c.listings) << c.answer;
    }
}

TEST(SessionDiscovery, TheBrowserKeepsAtMostTwoHundredGames) {
    test::NetClockScope clock;
    NetSession         browser(kBuild);
    ASSERT_NO_FATAL_FAILURE(openBrowser(browser));
    // Puts 300 answers from ports 1000 to 1299 directly into the link's raw queue, which spares
    // opening 300 sockets.
    for (uint16_t port = 1000; port < 1300; ++port)
        browser.udp.raw.emplace_back(test::loopbackPort(port), "GAME 3 b 1 2 Map Host" + std::to_string(port));
    browser.poll();
    ASSERT_EQ(browser.lanGames.size(), kMaxLanGames);
    // Listings keep the order of arrival and later ones are turned away, so the 200th is port 1000
    // + 199.
    EXPECT_EQ(browser.lanGames.back().hostName, "Host1199");
    // One already listed is still brought up to date.
    browser.udp.raw.emplace_back(test::loopbackPort(1005), "GAME 3 b 2 2 Map Again");
    // The list is full, so this new port is dropped, while the answer from port 1005 above updates
    // its entry at index 5.
    browser.udp.raw.emplace_back(test::loopbackPort(1400), "GAME 3 b 2 2 Map Late");
    browser.poll();
    ASSERT_EQ(browser.lanGames.size(), kMaxLanGames);
    EXPECT_EQ(browser.lanGames[5].hostName, "Again");
    EXPECT_EQ(browser.lanGames[5].playerCount, 2);
}

TEST(SessionDiscovery, NamesTravelInWordForm) {
    test::NetClockScope clock;
    struct Case {
        std::string name;
        std::string word;
        std::string shown;
    };
    // An empty name gets a stand-by word, a long one is cut at 24 bytes, and the escape byte
    // becomes an underscore. The listing turns underscores into blanks, so the escape byte is
    // finally shown as a blank.
    const Case cases[] = {
        {"", "Player", "Player"},
        {"Anna Lee", "Anna_Lee", "Anna Lee"},
        {"A name far longer than twenty-four bytes", "A_name_far_longer_than_t", "A name far longer than t"},
        {"\x1b[1mBold", "_[1mBold", " [1mBold"},
    };
    for (const Case& c : cases) {
        NetSession host(kBuild), client(kBuild), browser(kBuild);
        ASSERT_NO_FATAL_FAILURE(test::hostOnLoopback(host, c.name));
        ASSERT_NO_FATAL_FAILURE(test::joinOnLoopback(host, client, c.name));
        // Sessions keep the word form of a name; only the listing shows it with blanks. Host and
        // guest share one name here, so equal names must both be seated unchanged.
        EXPECT_EQ(host.names, (std::vector<std::string>{c.word, c.word})) << c.name;
        EXPECT_EQ(client.names, host.names) << c.name;
        ASSERT_NO_FATAL_FAILURE(openBrowser(browser));
        browser.udp.sendRaw(test::loopbackPort(host.udp.localPort), "DISCOVER");
        ASSERT_TRUE(test::pollUntil({&host, &browser}, [&] { return !browser.lanGames.empty(); }));
        EXPECT_EQ(browser.lanGames[0].hostName, c.shown) << c.name;
    }
}

}  // namespace bkn::session_discovery_test
