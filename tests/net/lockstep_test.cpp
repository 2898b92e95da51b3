// The turn state: its settings' clamps, the current and the awaited turn, the
// seats waited for, leavers and the worst round trip; and the session's
// Transport face over two sessions on loopback: where a line can be sent,
// what receive takes and polls, and its clock.

#include "net/lockstep.h"

#include "net/net_clock.h"
#include "net/net_session.h"
#include "net/net_test_clock.h"
#include "net/session_test_support.h"
#include "sim/match_world.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace bkn {
namespace lockstep_test {

// A transport that only has a clock.
class ClockOnly : public Transport {
public:
    void   send(int32_t, const std::string&) override {}
    bool   receive(int32_t&, std::string&) override { return false; }
    double nowMs() override { return 1234.5; }
};

struct TurnFixture {
    MatchWorld    world{rules()};
    ClockOnly     clock;
    LockstepState state;

    explicit TurnFixture(const LockstepSettings& settings) : state(world, clock, settings) {}
    void at(const uint64_t tick) { world.tickCount = tick; }
};

// ---------------------------------------------------------------------------
// [SECTION] Construction
// ---------------------------------------------------------------------------

TEST(LockstepState, SettingsAreClampedAndTheFiguresStartEmpty) {
    struct Case {
        const char*      name;
        LockstepSettings given;
        int32_t          seats, ticks, delay;
        uint64_t         history;
    };
    const Case cases[] = {
        {"all too small", {.seatCount = 0, .turnTicks = 0, .delayTurns = 0, .history = 10}, 1, 1, 1, 64},
        {"too many and too long", {.seatCount = 12, .turnTicks = 6, .delayTurns = 25, .history = 10}, 8, 6, 10, 64},
        {"negative", {.seatCount = -3, .turnTicks = -6, .delayTurns = -1, .history = 0}, 1, 1, 1, 64},
        {"in range", {.seatCount = 3, .turnTicks = 4, .delayTurns = 3, .history = 1200}, 3, 4, 3, 1200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TurnFixture f(c.given);
        const LockstepState& s = f.state;
        EXPECT_EQ(s.world, &f.world);
        EXPECT_EQ(s.transport, &f.clock);
        EXPECT_EQ(s.settings.seatCount, c.seats);
        EXPECT_EQ(s.settings.turnTicks, c.ticks);
        EXPECT_EQ(s.settings.delayTurns, c.delay);
        EXPECT_EQ(s.settings.history, c.history);
        EXPECT_EQ(s.turnDelay, c.delay);
        for (size_t seat = 0; seat < 8; ++seat) {
            EXPECT_EQ(s.leftAtTurn[seat], -1) << seat;
            EXPECT_EQ(s.roundTrip[seat], std::make_pair(-1.0, 0.0)) << seat;
        }
        EXPECT_EQ(s.desyncTurn, -1);
        EXPECT_EQ(s.desyncPlayer, -1);
        EXPECT_EQ(s.stalledSteps, 0);
        EXPECT_TRUE(s.inputs.empty());
        EXPECT_EQ(s.startMs, 1234.5);
    }
}

// ---------------------------------------------------------------------------
// [SECTION] Turns and waits
// ---------------------------------------------------------------------------

TEST(LockstepState, TheCurrentTurnAndTheTurnWaitedFor) {
    // Seat 0 plays match seat 3, seat 1 match seat 5. Turn 1 holds only seat 0's
    // orders and turn 2 only seat 1's, so the missing seat names the turn looked at.
    TurnFixture f({.seatCount = 2, .seatIds = {3, 5, 0, 0, 0, 0, 0, 0}, .turnTicks = 6, .delayTurns = 1});
    f.state.inputs[{1, 3}] = {"Move"};
    f.state.inputs[{2, 5}] = {};
    struct Case {
        uint64_t             tick;
        int64_t              turn;
        std::vector<int32_t> missing;
    };
    const Case cases[] = {
        {0, 0, {}},  // turn 0 lies within the delay
        {1, 0, {1}}, {2, 0, {1}}, {3, 0, {1}}, {4, 0, {1}}, {5, 0, {1}}, {6, 1, {1}},
        {7, 1, {0}},
    };
    for (const Case& c : cases) {
        f.at(c.tick);
        EXPECT_EQ(f.state.turnOf(), c.turn) << c.tick;
        EXPECT_EQ(f.state.missingSeats(), c.missing) << c.tick;
    }
}

TEST(LockstepState, NothingIsWaitedForWithinTheDelay) {
    TurnFixture f({.seatCount = 3, .turnTicks = 6, .delayTurns = 2});
    for (uint64_t tick = 0; tick <= 6; ++tick) {
        f.at(tick);
        EXPECT_TRUE(f.state.missingSeats().empty()) << tick;
    }
    f.at(7);
    EXPECT_EQ(f.state.missingSeats(), (std::vector<int32_t>{0, 1, 2}));
}

TEST(LockstepState, ASeatThatLeftAtTurnFortyIsWaitedForUntilThen) {
    TurnFixture f({.seatCount = 3, .turnTicks = 6, .delayTurns = 2});
    f.state.leftAtTurn[1] = 40;
    f.state.leftAtTurn[5] = 40;  // beyond the match's seats: not a seat that left
    for (const int64_t turn : {39, 40}) {
        f.state.inputs[{turn, 0}] = {};
        f.state.inputs[{turn, 2}] = {};
    }
    struct Case {
        uint64_t             tick;
        std::vector<int32_t> missing;
    };
    const Case cases[] = {{39 * 6, {1}}, {39 * 6 + 1, {}}, {40 * 6, {}}};
    for (const Case& c : cases) {
        f.at(c.tick);
        EXPECT_EQ(f.state.missingSeats(), c.missing) << c.tick;
    }
    struct Seat {
        int32_t seat;
        bool    left;
    };
    const Seat seats[] = {{-1, false}, {0, false}, {1, true}, {2, false}, {3, false}, {5, false}};
    for (const Seat& s : seats) EXPECT_EQ(f.state.hasLeft(s.seat), s.left) << s.seat;
}

TEST(LockstepState, TheWorstRoundTripIsTheSlowestSeatWithTwiceItsDeviation) {
    using Trip = std::pair<double, double>;
    struct Case {
        const char*       name;
        int32_t           seats;
        std::vector<Trip> trips;  // from seat 0
        int64_t           leftSeat;
        int32_t           worst;
    };
    const Case cases[] = {
        {"two seats, never measured", 2, {}, -1, -1},
        {"two seats", 2, {{10.0, 1.0}, {80.0, 10.0}}, -1, 100},
        {"one seat", 1, {{80.0, 10.0}}, -1, -1},
        {"the host's own figure is not looked at", 2, {{500.0, 0.0}, {-1.0, 0.0}}, -1, -1},
        {"the slowest of three, rounded", 3, {{0.0, 0.0}, {30.0, 2.0}, {40.2, 0.15}}, -1, 41},
        {"a seat that left is not waited for", 3, {{0.0, 0.0}, {30.0, 2.0}, {90.0, 0.0}}, 2, 34},
        {"measured at 0", 2, {{0.0, 0.0}, {0.0, 0.0}}, -1, 0},
        {"past what 32 bits hold", 2, {{0.0, 0.0}, {1e12, 0.0}}, -1, INT32_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TurnFixture f({.seatCount = c.seats});
        for (size_t seat = 0; seat < c.trips.size(); ++seat) f.state.roundTrip[seat] = c.trips[seat];
        if (c.leftSeat >= 0) f.state.leftAtTurn[size_t(c.leftSeat)] = 12;
        EXPECT_EQ(f.state.worstRoundTrip(), c.worst);
    }
}

// ---------------------------------------------------------------------------
// [SECTION] The session's adapter
// ---------------------------------------------------------------------------

// A host and a client on loopback, their match started: game traffic is
// queued only once it runs.
struct JoinedPair {
    NetSession host{"quillmoor-1.0"};
    NetSession client{"quillmoor-1.0"};

    void join() {
        test::hostOnLoopback(host, "Host");
        test::joinOnLoopback(host, client, "Guest");
        std::string error;
        ASSERT_TRUE(host.startMatch(MatchSpec{}, error)) << error;
        ASSERT_TRUE(pollUntil([&] { return client.role == NetSession::kRunning; }));
    }
    bool pollUntil(const std::function<bool()>& done) { return test::pollUntil({&host, &client}, done); }
    // A few rounds, for what nothing is on its way for.
    bool pollRounds(const std::function<bool()>& done) {
        test::settle({&host, &client});
        return done();
    }
};

TEST(SessionAdapter, SendsOnlyToSeatsWithALinkPeer) {
    JoinedPair pair;
    ASSERT_NO_FATAL_FAILURE(pair.join());
    ASSERT_EQ(pair.host.peers.size(), 2u);
    ASSERT_EQ(pair.host.peers[0], -1);
    struct Case {
        const char* name;
        int32_t     seat;
        bool        arrives;
    };
    const Case cases[] = {
        {"the host's own seat", 0, false},
        {"past the list", 2, false},
        {"a negative seat", -1, false},
        {"the client", 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string line = std::string("O ") + c.name;
        const uint32_t    sent = pair.host.udp.peers[size_t(pair.host.peers[1])].nextSend;
        pair.host.adapter.send(c.seat, line);
        EXPECT_EQ(pair.host.udp.peers[size_t(pair.host.peers[1])].nextSend, sent + (c.arrives ? 1u : 0u));
        int32_t     seat = -1;
        std::string text;
        // Nothing sent is nothing to wait for: a few rounds show nothing came.
        const auto arrived = [&] { return !pair.client.traffic.empty(); };
        const bool got     = c.arrives ? pair.pollUntil(arrived) : pair.pollRounds(arrived);
        EXPECT_EQ(got, c.arrives);
        if (!got) continue;
        ASSERT_TRUE(pair.client.adapter.receive(seat, text));
        EXPECT_EQ(seat, 0);
        EXPECT_EQ(text, line);
    }
    // A client reaches only the host, at seat 0; the host knows it by its seat.
    pair.client.adapter.send(1, "O past the client's list");
    pair.client.adapter.send(0, "E 12 1");
    int32_t     seat = -1;
    std::string text;
    ASSERT_TRUE(pair.pollUntil([&] { return !pair.host.traffic.empty(); }));
    ASSERT_TRUE(pair.host.adapter.receive(seat, text));
    EXPECT_EQ(seat, 1);
    EXPECT_EQ(text, "E 12 1");
    EXPECT_FALSE(pair.host.adapter.receive(seat, text));
}

TEST(SessionAdapter, ReceivePollsAnEmptyQueueOnceAndTakesLinesInArrivalOrder) {
    JoinedPair pair;
    ASSERT_NO_FATAL_FAILURE(pair.join());
    int32_t     seat = -1;
    std::string text;
    ASSERT_TRUE(pair.host.traffic.empty());
    EXPECT_FALSE(pair.host.adapter.receive(seat, text));

    // On loopback a sent datagram is waiting at once: the poll inside receive takes it.
    pair.client.adapter.send(0, "T p 1.5");
    pair.client.adapter.send(0, "X second");
    ASSERT_TRUE(pair.host.traffic.empty());
    ASSERT_TRUE(pair.host.adapter.receive(seat, text));
    EXPECT_EQ(seat, 1);
    EXPECT_EQ(text, "T p 1.5");
    EXPECT_EQ(pair.host.trafficBytes, std::string("X second").size());
    // A line queued already is taken without a poll: a newer one waits behind it.
    pair.client.adapter.send(0, "F third");
    ASSERT_TRUE(pair.host.adapter.receive(seat, text));
    EXPECT_EQ(text, "X second");
    EXPECT_TRUE(pair.host.traffic.empty());
    EXPECT_EQ(pair.host.trafficBytes, 0u);
    ASSERT_TRUE(pair.host.adapter.receive(seat, text));
    EXPECT_EQ(text, "F third");
    EXPECT_FALSE(pair.host.adapter.receive(seat, text));
}

TEST(SessionAdapter, TheClockIsTheNetClockInMilliseconds) {
    NetSession session("quillmoor-1.0");
    EXPECT_EQ(session.adapter.session, &session);
    {
        test::NetClockScope clock(2'500'000'123);
        EXPECT_EQ(session.adapter.nowMs(), 2500.000123);
        clock.advanceMs(40);
        EXPECT_EQ(session.adapter.nowMs(), 2540.000123);
    }
    const double steady = session.adapter.nowMs();
    const double now    = double(netNowNs()) / 1e6;
    EXPECT_LE(steady, now);
    EXPECT_GT(steady, now - 1000.0);
}

}  // namespace lockstep_test
}  // namespace bkn
