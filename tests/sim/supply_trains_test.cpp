// Supply trains on their lines: the speed control, the stops at stations and
// turning points, the deliveries paid to the holders of station towns, and the
// trains that stand still.

#include "sim_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace bkn {
namespace {

// Runs trains along one straight line and checks how fast they go, where they stop and which seats
// are paid. SupplyLine sets up the cars, the road and the station sites and then calls
// buildRailways, which makes the stations, towns and trains that the tests look up by index. Tests
// change those records after the build and before the first tick. runSupplyStops drives
// updateTrains and notes a stop when a train's wait rises from zero, while driveTrain is also
// tested by itself, without a world.
constexpr float kSupplyLineZ = 20.0f;
constexpr float kSupplyHalf  = 15.0f;  // half the 30 m supply train below
constexpr float kSupplyTurn  = 6.0f + kSupplyHalf;  // EndGap + half the train from a line's end

// A world with one straight rail line along +x from x = 0 to `length` at
// z = 20, and stations at x with a sideways offset from the line.
struct SupplyLine {
    test::SimWorld sw;
    // Refers into sw and is initialised from it, so it has to stay declared after it.
    MatchWorld&    w = *sw.world;

    // A site is given as x and the offset from the line, not as x and z: {300, 30} stands at z =
    // 20 + 30 = 50.
    SupplyLine(float length, RoadKind kind, const std::vector<glm::vec2>& stationSites) {
        // The cars measure 17.4 + 12.0 = 29.4 m, and the coupling adds the other 0.6 m.
        // kSupplyHalf and kSupplyTurn rest on this sum, so they must change along with the cars.
        sw.rules.railway.cars = {{"Loco", 17.4f}, {"Wagon", 12.0f}};  // 30 m with the coupling
        RoadPath road;
        road.kind   = kind;
        road.points = {{0.0f, kSupplyLineZ}, {length, kSupplyLineZ}};
        // Replaces the whole road list, so the world has this one road when the railways are built
        // from it.
        w.roads     = {road};
        MapDef map;
        for (size_t i = 0; i < stationSites.size(); ++i)
            map.stations.push_back({.name = "Halt " + std::to_string(i), .x = stationSites[i].x,
                                    .z = kSupplyLineZ + stationSites[i].y});
        w.buildRailways(&map);
    }
};

// One stop of a train: the station (-1 a turning point) and where it stood.
struct SupplyStopSeen {
    int32_t station;
    float   position;
    int32_t direction;  // after the stop
};

// Runs the world's trains tick by tick until train `index` has made `count`
// stops (or the tick limit is reached), recording them.
std::vector<SupplyStopSeen> runSupplyStops(MatchWorld& w, size_t index, size_t count, int32_t tickLimit = 40000) {
    std::vector<SupplyStopSeen> stops;
    for (int32_t tick = 0; tick < tickLimit && stops.size() < count; ++tick) {
        // Taken before the tick, so that a stop is the one tick in which the wait rises from 0. A
        // train standing for many ticks is recorded once, and a wait it already has at the start
        // is not counted.
        const float waitBefore = w.trains[index].wait;
        w.updateTrains(kTickSeconds);
        const Train& t = w.trains[index];
        // Read after the tick that set the wait. At a turning point the direction is therefore
        // already the new one, -1 after the far end.
        if (waitBefore <= 0.0f && t.wait > 0.0f) stops.push_back({t.lastStation, t.position, t.direction});
    }
    return stops;
}

// ---- the speed control

TEST(SupplyTrains, DriveTrainAcceleratesHoldsTopSpeedAndStops) {
    constexpr float dt = kTickSeconds;
    struct Case {
        const char* name;
        float       speed;      // before the tick
        float       remaining;  // to the stop
        int32_t     direction;
        bool        brake;
        float       topSpeed;  // the [Railway] Speed and Accel
        float       accel;
        float       newSpeed;
        float       moved;  // along the line, signed
        bool        arrived;
    };
    // The speed from which the train can still brake to a stand in the distance left, from v x v =
    // 2 x accel x distance: sqrt(42) is about 6.48 m/s.
    const float brakeAt30 = std::sqrt(42.0f);  // 2 x 0.7 x 30
    // The new speed already moves the train in the same tick, so from rest it covers 0.7 x dt x
    // dt. With 1 cm left, creeping at 0.5 m/s would cover about 1.7 cm in a thirtieth of a second,
    // so the move is cut to the 1 cm and the train arrives.
    const Case  cases[]   = {
        {"from rest, far from the stop", 0.0f, 500.0f, 1, true, 14.0f, 0.7f, 0.7f * dt, 0.7f * dt * dt, false},
        {"at top speed it holds it", 14.0f, 500.0f, 1, true, 14.0f, 0.7f, 14.0f, 14.0f * dt, false},
        {"30 m left: down to the braking speed", 14.0f, 30.0f, 1, true, 14.0f, 0.7f, brakeAt30, brakeAt30 * dt, false},
        {"running backwards moves down the line", 14.0f, 30.0f, -1, true, 14.0f, 0.7f, brakeAt30, -brakeAt30 * dt,
         false},
        {"leaving: the full allowance right up to the end", 14.0f, 30.0f, 1, false, 14.0f, 0.7f, 14.0f, 14.0f * dt,
         false},
        {"a last centimetre at the creeping speed arrives", 14.0f, 0.01f, 1, true, 14.0f, 0.7f, 0.0f, 0.01f, true},
        {"less than 5 cm left counts as there", 0.0f, 0.04f, 1, true, 14.0f, 0.7f, 0.0f, 0.7f * dt * dt, true},
        {"a stop behind it: no step back", 5.0f, -3.0f, 1, true, 14.0f, 0.7f, 0.0f, 0.0f, true},
        {"a top speed below 0.5 m/s is 0.5", 0.5f, 500.0f, 1, true, 0.1f, 0.7f, 0.5f, 0.5f * dt, false},
        {"an acceleration below 0.05 m/s^2 is 0.05", 0.0f, 500.0f, 1, true, 14.0f, 0.0f, 0.05f * dt,
         0.05f * dt * dt, false},
    };
    for (const Case& c : cases) {
        RailwaySettings railway;
        railway.Speed = c.topSpeed;
        railway.Accel = c.accel;
        Train train;
        // Starts away from zero, so that the signed move can be read off as a difference in either
        // direction.
        train.position  = 100.0f;
        train.direction = c.direction;
        train.speed     = c.speed;
        EXPECT_EQ(driveTrain(train, c.remaining, railway, dt, c.brake), c.arrived) << c.name;
        EXPECT_NEAR(train.speed, c.newSpeed, 1e-5f) << c.name;
        EXPECT_NEAR(train.position - 100.0f, c.moved, 1e-5f) << c.name;
    }
}

TEST(SupplyTrains, BrakingIntoAStationNeitherOvershootsNorCreeps) {
    // 30 m before a station at 0.7 m/s^2: never faster than sqrt(42) m/s, never
    // slower than 0.5 m/s until it stands at the platform.
    const float maxSpeed = std::sqrt(2.0f * 0.7f * 30.0f);
    // One speed above the braking speed, one exactly at it, one below it and one at the creeping
    // speed.
    for (const float entering : {14.0f, maxSpeed, 2.0f, 0.5f}) {
        SupplyLine line(600.0f, RoadKind::Rail, {{300.0f, 30.0f}});
        MatchWorld& w = line.w;
        ASSERT_EQ(w.trains.size(), 1u);
        ASSERT_EQ(w.stations[0].line, 0);
        Train& t   = w.trains[0];
        // The same 30 m that maxSpeed is worked out from.
        t.position = w.stations[0].along - 30.0f;
        t.speed    = entering;
        bool arrived = false;
        for (int32_t tick = 0; tick < 4000 && !arrived; ++tick) {
            // Taken before the tick, because the speed allowed in a tick follows from the distance
            // left at its start.
            const float left = w.stations[0].along - t.position;
            w.updateTrains(kTickSeconds);
            arrived = t.wait > 0.0f;
            // Arriving sets the speed to 0, so the lower bound below no longer applies.
            if (arrived) break;
            EXPECT_LE(t.speed, maxSpeed + 1e-4f) << "entering at " << entering << ", tick " << tick;
            // With 5 m left the bound is sqrt(7), about 2.65 m/s. In the last 18 cm or so the
            // braking speed falls under 0.5 m/s and the creeping speed becomes the bound.
            EXPECT_LE(t.speed, std::max(0.5f, std::sqrt(2.0f * 0.7f * left)) + 1e-4f)
                << "entering at " << entering << ", tick " << tick;
            EXPECT_GE(t.speed, 0.5f) << "entering at " << entering << ", tick " << tick;
            EXPECT_LT(t.position, w.stations[0].along) << "entering at " << entering;
        }
        ASSERT_TRUE(arrived) << "entering at " << entering;
        EXPECT_EQ(t.speed, 0.0f);
        EXPECT_EQ(t.lastStation, 0);
        // Within 5 cm of a stop counts as arrived, so the train may stand that much short of the
        // platform.
        EXPECT_NEAR(t.position, w.stations[0].along, 0.05f) << "entering at " << entering;
    }
}

// ---- stops

TEST(SupplyTrains, OnlyStationsOnItsLineAndShortOfTheTurningPointsStopIt) {
    // A 600 m line; its train turns at 21 m and 579 m.
    struct Case {
        const char* name;
        glm::vec2   site;  // x, offset from the line
        float       along;  // set by hand when 0 or more
        bool        stops;
    };
    const Case cases[] = {
        {"beside the line", {300.0f, 30.0f}, -1.0f, true},
        {"70 m away: within reach", {300.0f, -70.0f}, -1.0f, true},
        {"90 m away: a town but no line", {300.0f, 90.0f}, -1.0f, false},
        {"past the far turning point", {590.0f, 10.0f}, -1.0f, false},
        {"before the near turning point", {10.0f, 10.0f}, -1.0f, false},
        {"right at the far turning point", {580.0f, 10.0f}, 600.0f - kSupplyTurn, false},
    };
    for (const Case& c : cases) {
        SupplyLine  line(600.0f, RoadKind::Rail, {c.site});
        MatchWorld& w = line.w;
        ASSERT_EQ(w.trains.size(), 1u) << c.name;
        ASSERT_EQ(w.towns.size(), 1u) << c.name;
        // Puts the station exactly on the turning point at 579 m, where the train is expected to
        // turn without serving it.
        if (c.along >= 0.0f) w.stations[0].along = c.along;
        // A held town makes each visit pay 150, so three visits show up as 450 in the seat's money
        // and as three events.
        w.towns[0].owner = 0;
        // Forward to the far end, back to the near one and forward again.
        const std::vector<SupplyStopSeen> stops = runSupplyStops(w, 0, c.stops ? 5 : 3);
        const std::vector<int32_t>        expected =
            c.stops ? std::vector<int32_t>{0, -1, 0, -1, 0} : std::vector<int32_t>{-1, -1, -1};
        ASSERT_EQ(stops.size(), expected.size()) << c.name;
        for (size_t i = 0; i < stops.size(); ++i) EXPECT_EQ(stops[i].station, expected[i]) << c.name << " stop " << i;
        EXPECT_EQ(w.events.size(), c.stops ? 3u : 0u) << c.name;
        EXPECT_EQ(w.seats[0].money, c.stops ? 3 * 150 : 0) << c.name;
    }
}

TEST(SupplyTrains, TwoStationsAreServedInTurnAndTheTrainReversesAtTheEnds) {
    struct Case {
        const char*          name;
        RoadKind             kind;
        size_t               train;
        glm::vec2            sites[2];  // x, offset from the line
        float                along1;    // station 1's distance along, set by hand when 0 or more
        std::vector<int32_t> stops;     // stations in order, -1 a turning point
    };
    const Case cases[] = {
        {"single track, running forward", RoadKind::Rail, 0, {{150.0f, 20.0f}, {420.0f, -20.0f}}, -1.0f,
         {0, 1, -1, 1, 0, -1, 0, 1, -1}},
        {"double track, the train running back", RoadKind::RailDouble, 1, {{150.0f, 20.0f}, {420.0f, -20.0f}}, -1.0f,
         {1, 0, -1, 0, 1, -1, 1, 0, -1}},
        {"facing each other at one spot: the first listed first", RoadKind::Rail, 0,
         {{300.0f, 20.0f}, {300.0f, -20.0f}}, -1.0f, {0, 1, -1, 0, 1, -1}},
        // A train halts up to 5 cm short, so these two stand within its reach of each other.
        {"3 cm apart: each once, then on", RoadKind::Rail, 0, {{300.0f, 20.0f}, {300.0f, -20.0f}}, 300.03f,
         {0, 1, -1, 1, 0, -1}},
    };
    for (const Case& c : cases) {
        SupplyLine  line(600.0f, c.kind, {c.sites[0], c.sites[1]});
        MatchWorld& w = line.w;
        if (c.along1 >= 0.0f) w.stations[1].along = c.along1;
        ASSERT_GT(w.trains.size(), c.train) << c.name;
        if (c.train > 0) w.trains[0].state = 3;  // the other track's train pays nothing here
        // A different holder for each town keeps the two stations' payments apart.
        w.towns[0].owner = 3;
        w.towns[1].owner = 5;
        const std::vector<SupplyStopSeen> stops = runSupplyStops(w, c.train, c.stops.size());
        ASSERT_EQ(stops.size(), c.stops.size()) << c.name;
        // Summed from the stops actually seen, so the money is compared with the visits and not
        // with a fixed total.
        int32_t paidAt0 = 0, paidAt1 = 0;
        for (size_t i = 0; i < stops.size(); ++i) {
            const SupplyStopSeen& s = stops[i];
            EXPECT_EQ(s.station, c.stops[i]) << c.name << " stop " << i;
            // A train must leave the place it just served. With stations 3 cm apart it is still
            // within 5 cm of the last one when it starts again, and stopping there twice would
            // hold it forever.
            if (i > 0) {
                EXPECT_NE(s.station, stops[i - 1].station) << c.name << " stop " << i;
            }
            if (s.station >= 0) {
                EXPECT_NEAR(s.position, w.stations[static_cast<size_t>(s.station)].along, 0.05f) << c.name;
                (s.station == 0 ? paidAt0 : paidAt1) += 150;
            } else {
                // The turning point: EndGap and half the train from the end it ran to.
                const float end = s.direction < 0 ? 600.0f - kSupplyTurn : kSupplyTurn;
                EXPECT_NEAR(s.position, end, 0.05f) << c.name << " stop " << i;
            }
        }
        EXPECT_EQ(w.seats[3].money, paidAt0) << c.name;
        EXPECT_EQ(w.seats[5].money, paidAt1) << c.name;
        EXPECT_EQ(w.seats[3].earned, paidAt0) << c.name;
        EXPECT_EQ(w.seats[5].earned, paidAt1) << c.name;
    }
}

TEST(SupplyTrains, ATrainStandsItsStopTimeThenMovesOn) {
    SupplyLine  line(600.0f, RoadKind::Rail, {{300.0f, 30.0f}});
    MatchWorld& w = line.w;
    Train&      t = w.trains[0];
    const std::vector<SupplyStopSeen> stops = runSupplyStops(w, 0, 1);
    ASSERT_EQ(stops.size(), 1u);
    // The arrival tick sets the full wait, and the countdown begins with the next tick.
    EXPECT_EQ(t.wait, w.rules.railway.Stop);
    const float standing = t.position;
    int32_t     ticks    = 0;
    while (t.wait > 0.0f && ticks < 1000) {
        w.updateTrains(kTickSeconds);
        ++ticks;
        EXPECT_GE(t.wait, 0.0f);
        EXPECT_EQ(t.position, standing);
        // While the train stands, both positions agree, so the tick shows no movement.
        EXPECT_EQ(t.previousPosition, standing);
    }
    // Thirty ticks make a second. One tick of slack allows for rounding while the wait is counted
    // down in steps.
    EXPECT_NEAR(static_cast<float>(ticks), w.rules.railway.Stop * 30.0f, 1.0f);
    EXPECT_EQ(t.wait, 0.0f);
    // The tick that used up the wait did not move the train. This next one does, and
    // previousPosition keeps the place it left.
    w.updateTrains(kTickSeconds);
    EXPECT_GT(t.position, standing);
    EXPECT_EQ(t.previousPosition, standing);
}

// ---- deliveries

TEST(SupplyTrains, DeliveriesPayTheUncontestedHolderOfTheStationTown) {
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    struct Case {
        const char* name;
        int32_t     stationDelivery;  // -1: the [Railway] Delivery
        int32_t     railwayDelivery;
        int32_t     owner;
        bool        contested;
        bool        townErased;  // the station's town index left past the list
        float       incomeScale;
        int32_t     moneyBefore;
        int32_t     paid;    // the owner's money afterwards, less moneyBefore
        int64_t     earned;  // added to the owner's earned
        bool        event;
    };
    const float nan     = std::numeric_limits<float>::quiet_NaN();
    // Payment is delivery x income factor, cut to a whole number: 41 x 1.5 = 61.5 pays 61. Money
    // stops at the int32 maximum but earned, an int64, does not: from kMax - 100 a payment of 225
    // adds 100 to the money and 225 to earned. At 1e30 the payment itself is capped at kMax. A NaN
    // factor pays nothing yet still reports the delivery.
    const Case  cases[] = {
        {"150 at 1.5 pays 225", -1, 150, 2, false, false, 1.5f, 0, 225, 225, true},
        {"the station's own delivery", 40, 150, 2, false, false, 1.5f, 0, 60, 60, true},
        {"a part of a unit is cut off", 41, 150, 2, false, false, 1.5f, 0, 61, 61, true},
        {"a contested town: nothing", -1, 150, 2, true, false, 1.5f, 0, 0, 0, false},
        {"a town without owner: nothing", -1, 150, -1, false, false, 1.5f, 0, 0, 0, false},
        {"an owner past the last seat: nothing", -1, 150, 8, false, false, 1.5f, 0, 0, 0, false},
        {"a delivery of 0: nothing", 0, 150, 2, false, false, 1.5f, 0, 0, 0, false},
        {"a default delivery of 0: nothing", -1, 0, 2, false, false, 1.5f, 0, 0, 0, false},
        {"a station whose town was erased: nothing", -1, 150, 2, false, true, 1.5f, 0, 0, 0, false},
        {"an income factor of 1e30 saturates", -1, 150, 2, false, false, 1e30f, 0, kMax, kMax, true},
        {"money near the top stops there", -1, 150, 2, false, false, 1.5f, kMax - 100, 100, 225, true},
        {"a NaN income factor pays nothing", -1, 150, 2, false, false, nan, 0, 0, 0, true},
    };
    for (const Case& c : cases) {
        SupplyLine  line(600.0f, RoadKind::Rail, {{300.0f, 30.0f}});
        MatchWorld& w                  = line.w;
        line.sw.rules.railway.Delivery = c.railwayDelivery;
        w.stations[0].delivery         = c.stationDelivery;
        // No town list reaches this index, so the delivery has to check it before looking the town
        // up.
        if (c.townErased) w.stations[0].town = std::numeric_limits<uint64_t>::max();
        Town& town     = w.towns[0];
        town.owner     = c.owner;
        town.contested = c.contested;
        // Every seat gets the same money and factor, so a payment to the wrong seat would show in
        // the comparison below.
        for (SeatState& seat : w.seats) {
            seat.incomeScale = c.incomeScale;
            seat.money       = c.moneyBefore;
            // Starts above zero, so that a payment which replaced the sum instead of adding to it
            // would be noticed.
            seat.earned      = 7;
        }
        const std::vector<SupplyStopSeen> stops = runSupplyStops(w, 0, 1);
        ASSERT_EQ(stops.size(), 1u) << c.name;
        // The train stops at the station whether or not the delivery pays.
        EXPECT_EQ(stops[0].station, 0) << c.name;
        // An owner of -1 or 8 matches no seat here, so in those rows all seats must be unchanged.
        for (int32_t s = 0; s < kSeatCount; ++s) {
            const SeatState& seat = w.seats[static_cast<size_t>(s)];
            EXPECT_EQ(seat.money, c.moneyBefore + (s == c.owner ? c.paid : 0)) << c.name << " seat " << s;
            EXPECT_EQ(seat.earned, 7 + (s == c.owner ? c.earned : 0)) << c.name << " seat " << s;
        }
        ASSERT_EQ(w.events.size(), c.event ? 1u : 0u) << c.name;
        if (!c.event) continue;
        const MatchEvent& e = w.events[0];
        EXPECT_EQ(e.kind, EventDeliveryPaid) << c.name;
        EXPECT_EQ(e.position, glm::vec3(town.centre.x, 0.0f, town.centre.y)) << c.name;
        EXPECT_EQ(e.owner, c.owner) << c.name;
        EXPECT_EQ(e.index, 0) << c.name;
        // The event names the seat and the place but not the sum: value is expected to be -1 even
        // when money was paid.
        EXPECT_EQ(e.value, -1) << c.name;
    }
}

// ---- trains that stay put

TEST(SupplyTrains, RetiredGoneAndStrayTrainsDoNotMove) {
    struct Case {
        const char* name;
        int32_t     owner;
        uint8_t     state;
        int32_t     line;
    };
    const Case cases[] = {
        {"a retired supply train", -1, 3, 0},
        {"a gone mission train", 1, 3, 0},
        {"a line past the list", -1, 0, 1},
        {"a negative line", -1, 0, -1},
        {"a mission train on a line past the list", 1, 0, 7},
    };
    for (const Case& c : cases) {
        SupplyLine  line(600.0f, RoadKind::Rail, {{300.0f, 30.0f}});
        MatchWorld& w = line.w;
        w.towns[0].owner = 0;
        Train& t         = w.trains[0];
        t.owner          = c.owner;
        t.state          = c.state;
        t.line           = c.line;
        t.position       = 280.0f;
        // Set apart from position on purpose: a train that stays put must still have its previous
        // position brought up to 280, or it would seem to move in every tick.
        t.previousPosition = 270.0f;
        t.speed          = 5.0f;
        // 900 ticks are 30 seconds. A train that did run would cover the 20 m to the station in
        // that time, stop there and pay seat 0.
        for (int32_t tick = 0; tick < 900; ++tick) w.updateTrains(kTickSeconds);
        EXPECT_EQ(t.position, 280.0f) << c.name;
        EXPECT_EQ(t.previousPosition, 280.0f) << c.name;
        EXPECT_EQ(t.wait, 0.0f) << c.name;
        EXPECT_TRUE(w.events.empty()) << c.name;
        EXPECT_EQ(w.seats[0].money, 0) << c.name;
    }
}

TEST(SupplyTrains, AWaitingTrainCountsDownBeforeItStarts) {
    // The double track's second train waits half the stop time before its first run.
    SupplyLine  line(600.0f, RoadKind::RailDouble, {});
    MatchWorld& w = line.w;
    ASSERT_EQ(w.trains.size(), 2u);
    const Train& back  = w.trains[1];
    const float  start = back.position;
    int32_t      ticks = 0;
    // The tick limit ends the loop should the wait not run out. The checks inside also cover the
    // tick that brings the wait to 0, in which the train still stands.
    while (back.wait > 0.0f && ticks < 1000) {
        w.updateTrains(kTickSeconds);
        ++ticks;
        EXPECT_GE(back.wait, 0.0f);
        EXPECT_EQ(back.position, start);
        EXPECT_EQ(back.speed, 0.0f);
    }
    EXPECT_NEAR(static_cast<float>(ticks), w.rules.railway.Stop / 2.0f * 30.0f, 1.0f);
    w.updateTrains(kTickSeconds);
    EXPECT_LT(back.position, start);  // it runs towards the line's start
    // The first track's train was not held back by this wait and has meanwhile run forward, the
    // opposite way.
    EXPECT_GT(w.trains[0].position, kSupplyTurn);
}

}  // namespace
}  // namespace bkn
