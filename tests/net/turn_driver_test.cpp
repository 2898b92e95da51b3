// The test turn driver on its own, over a transport pair in memory: a late
// seat holds the other's step (counted once a tick), orders the link put out
// of order are played in their order, lines a peer may not send change
// nothing, and a ping's echo gives the round trip.

#include "net/scripted_match.h"
#include "net/turn_driver.h"

#include "records/match_staging.h"
#include "sim/match_world.h"
#include "world/world_test_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace bkn {
namespace turn_driver_test {

// One machine's end of an in-memory link to the other: seat 0 is the host.
class QueueTransport : public Transport {
public:
    QueueTransport* other     = nullptr;
    int32_t         ownSeat   = 0;  // how the other machine knows this one
    double          clockMs   = 0.0;
    std::deque<std::pair<int32_t, std::string>> inbox;

    void send(const int32_t seat, const std::string& bytes) override {
        if (seat == other->ownSeat) other->inbox.emplace_back(ownSeat, bytes);
    }
    bool receive(int32_t& seat, std::string& text) override {
        if (inbox.empty()) return false;
        seat = inbox.front().first;
        text = std::move(inbox.front().second);
        inbox.pop_front();
        return true;
    }
    double nowMs() override { return clockMs; }
};

struct Machine {
    std::unique_ptr<MatchWorld>       world;
    QueueTransport                    transport;
    std::unique_ptr<LockstepState>    state;
    std::unique_ptr<test::TurnDriver> driver;
};

// A host and a client joined in memory, without orders. Staged from the
// scripted match's set-up when they are to step; lines alone need no ground.
struct DriverPair {
    Machine machines[2];
    Machine& host   = machines[0];
    Machine& client = machines[1];

    explicit DriverPair(const bool staged) {
        host.transport.other   = &client.transport;
        client.transport.other = &host.transport;
        client.transport.ownSeat = 1;
        for (int32_t seat = 0; seat < 2; ++seat) {
            Machine& m = machines[seat];
            m.world    = std::make_unique<MatchWorld>(test::shippedRules());
            if (staged) {
                EXPECT_TRUE(stageMatchWorld(*m.world, test::scriptedMatchSpec(2)));
            }
            m.state  = std::make_unique<LockstepState>(*m.world, m.transport, LockstepSettings{.localSeat = seat});
            m.driver = std::make_unique<test::TurnDriver>(*m.state, test::TurnOrders{});
        }
    }
};

TEST(TurnDriver, ALateSeatHoldsTheOthersStepOnceATick) {
    DriverPair pair(true);
    // Turns 0 and 1 need no orders: the host runs them alone.
    for (int i = 0; i < 12; ++i) ASSERT_TRUE(pair.host.driver->step()) << i;
    EXPECT_EQ(pair.host.world->tickCount, 12u);
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(pair.host.driver->step());
    EXPECT_EQ(pair.host.state->stalledSteps, 1);
    EXPECT_EQ(pair.host.state->missingSeats(), std::vector<int32_t>{1});
    // The client's first step sends its orders for turn 2, and the host goes on.
    ASSERT_TRUE(pair.client.driver->step());
    EXPECT_TRUE(pair.host.driver->step());
    EXPECT_EQ(pair.host.world->tickCount, 13u);
    EXPECT_EQ(pair.host.state->stalledSteps, 1);
    EXPECT_EQ(pair.host.driver->linesDropped, 0u);
}

TEST(TurnDriver, OrdersOutOfOrderArePlayedInTheirOrder) {
    DriverPair pair(false);
    Command first, second;
    first.seat = second.seat = 1;
    first.point = {10.0f, 20.0f};
    second.kind = CommandKind::Hold;
    const std::string a = commandToText(first), b = commandToText(second);
    std::deque<std::pair<int32_t, std::string>>& inbox = pair.host.transport.inbox;
    inbox.emplace_back(1, "E 2 1 2 0 0000000000000000");
    inbox.emplace_back(1, "O 2 1 1 " + b);
    EXPECT_FALSE(pair.host.state->inputs.contains({2, 1}));
    pair.host.driver->takeLines();
    EXPECT_FALSE(pair.host.state->inputs.contains({2, 1}));
    inbox.emplace_back(1, "O 2 1 0 " + a);
    pair.host.driver->takeLines();
    ASSERT_TRUE(pair.host.state->inputs.contains({2, 1}));
    EXPECT_EQ(pair.host.state->inputs.at({2, 1}), (TurnInputs{a, b}));
    EXPECT_EQ(pair.host.driver->linesDropped, 0u);
}

TEST(TurnDriver, LinesAPeerMayNotSendChangeNothing) {
    struct Case {
        const char* name;
        bool        atHost;
        int32_t     seat;
        std::string line;
    };
    Command holdCommand;
    holdCommand.kind = CommandKind::Hold;
    holdCommand.seat = 1;
    const std::string hold = commandToText(holdCommand);
    const Case        cases[] = {
        {"a client speaking for the host", true, 1, "E 2 0 0 0 0000000000000000"},
        {"a seat outside the match", true, 5, "E 2 5 0 0 0000000000000000"},
        {"the host speaking for the client itself", false, 0, "E 2 1 0 0 0000000000000000"},
        {"a turn already played", true, 1, "E -1 1 0 0 0000000000000000"},
        {"a turn far ahead", true, 1, "E 900 1 0 0 0000000000000000"},
        {"more orders than a turn holds", true, 1, "E 2 1 257 0 0000000000000000"},
        {"a digest that is not one", true, 1, "E 2 1 0 0 00000000000000zz"},
        {"an order index past the bound", true, 1, "O 2 1 256 " + hold},
        {"an order without its command", true, 1, "O 2 1 0"},
        {"a player past the seats", true, 1, "O 2 4294967295 0 " + hold},
        {"an unknown letter", true, 1, "F 2 1"},
        {"a bare letter", true, 1, "O"},
        {"a ping that is no number", true, 1, "T p soon"},
        {"a ping of another kind", true, 1, "T x 1.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DriverPair pair(false);
        Machine&   m = c.atHost ? pair.host : pair.client;
        m.transport.inbox.emplace_back(c.seat, c.line);
        m.driver->takeLines();
        EXPECT_EQ(m.driver->linesDropped, 1u);
        EXPECT_TRUE(m.state->inputs.empty());
        EXPECT_TRUE(pair.machines[c.atHost ? 1 : 0].transport.inbox.empty());  // nothing relayed or answered
    }
    // A second end line for a turn, and an order past the count it named.
    DriverPair pair(false);
    std::deque<std::pair<int32_t, std::string>>& inbox = pair.host.transport.inbox;
    inbox.emplace_back(1, "E 3 1 1 0 0000000000000000");
    inbox.emplace_back(1, "E 3 1 0 0 0000000000000000");
    inbox.emplace_back(1, "O 3 1 1 " + hold);
    pair.host.driver->takeLines();
    EXPECT_EQ(pair.host.driver->linesDropped, 2u);
    EXPECT_FALSE(pair.host.state->inputs.contains({3, 1}));
}

TEST(TurnDriver, APingsEchoGivesTheRoundTrip) {
    DriverPair pair(true);
    pair.host.transport.clockMs = 1000.0;
    ASSERT_TRUE(pair.host.driver->step());  // turn 0: orders and a ping go out
    pair.host.transport.clockMs = 1030.0;
    pair.client.driver->takeLines();        // the client echoes the host's ping
    pair.host.driver->takeLines();
    EXPECT_EQ(pair.host.state->roundTrip[1], std::make_pair(30.0, 15.0));
    EXPECT_EQ(pair.host.state->worstRoundTrip(), 60);
    EXPECT_EQ(pair.client.state->roundTrip[1], std::make_pair(-1.0, 0.0));
}

}  // namespace turn_driver_test
}  // namespace bkn
