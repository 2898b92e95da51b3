// Jet flight: the layout of a base, standing heights, the whole cycle, vertical flight, runway sides and the take-off roll.

#include "jet_flight_fixture.h"

#include <gtest/gtest.h>

namespace bkn {
namespace {

using namespace test::flight;

// ---------------------------------------------------------------------------
// Layout and standing height
// ---------------------------------------------------------------------------

TEST(JetFlightLayout, SlotsRunwayAndTaxiwayInTheWorld) {
    // The base's centre is (1024, 1024). As drawn, slot 1 lies at (-12, -5) from it and the runway
    // runs from (8, -38) to (8, 38). A quarter turn takes an offset (x, z) to (z, -x): the slot
    // comes to (1024 - 5, 1024 + 12) = (1019, 1036), and the runway's start to (986, 1016).
    struct Case {
        const char* name;
        bool        carrier;
        float       yaw;
        int32_t     slot;
        glm::vec2   slotPos;
        float       slotYaw;
        glm::vec2   runwayStart, runwayDir;
        // slotAlong is measured along the runway from its start: as drawn, 1019 - 986 = 33.
        float       runwayLength, slotAlong;
        // abeam is the slot's foot on the runway's centre line, and exit lies 5 m from the slot on
        // the way there: x goes 1012, 1017, 1032.
        glm::vec2   abeam, exit, taxiwayA, taxiwayB;
    };
    const Case cases[] = {
        {"the Airfield as drawn", false, 0.0f, 1, {1012, 1019}, 1.5707964f, {1032, 986}, {0, 1}, 76, 33,
         {1032, 1019}, {1017, 1019}, {1018, 994}, {1028, 994}},
        {"the Airfield turned a quarter", false, 1.5707964f, 1, {1019, 1036}, -kPi, {986, 1016}, {1, 0}, 76, 33,
         {1019, 1016}, {1019, 1031}, {994, 1030}, {994, 1020}},
        {"the Carrier turned a quarter", true, 1.5707964f, 0, {1004, 1019}, -1.5707964f, {984, 1024}, {1, 0}, 50, 0,
         {0, 0}, {0, 0}, {0, 0}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FlightWorld    w;
        const Entity   base = c.carrier ? w.carrier(FlightWorld::shippedCarrier(), kFlightTestBase, c.yaw, 2.0f)
                                        : w.structure(FlightWorld::shippedAirfield(), kFlightTestBase, c.yaw);
        Jet            jet;
        jet.home = base;
        jet.slot = c.slot;
        AirfieldLayout l;
        ASSERT_TRUE(airfieldLayoutOf(w.registry, jet, l));
        const auto near = [](glm::vec2 a, glm::vec2 b) { return glm::distance(a, b) < 1e-3f; };
        EXPECT_TRUE(near(l.slotPos, c.slotPos)) << l.slotPos.x << " " << l.slotPos.y;
        // Headings come back wrapped. A quarter turn of the slot plus one of the base makes pi,
        // expected as -kPi; this plain difference would take +kPi for an error of a full turn.
        EXPECT_NEAR(l.slotYaw, c.slotYaw, 1e-5f);
        EXPECT_TRUE(l.hasRunway);
        EXPECT_TRUE(near(l.runwayStart, c.runwayStart)) << l.runwayStart.x << " " << l.runwayStart.y;
        EXPECT_TRUE(near(l.runwayDir, c.runwayDir));
        EXPECT_NEAR(l.runwayLength, c.runwayLength, 1e-3f);
        EXPECT_EQ(l.onCarrier, c.carrier);
        EXPECT_EQ(l.hasTaxiway, !c.carrier);
        // The zeros at the end of the carrier's row are fillers, not expectations, so its case has
        // to stop before the checks on slotAlong and the taxiway.
        if (c.carrier) {
            EXPECT_FLOAT_EQ(l.deckLevel, 14.0f) << "the carrier's height and its DeckHeight";
            continue;
        }
        EXPECT_NEAR(l.slotAlong, c.slotAlong, 1e-3f);
        EXPECT_TRUE(near(l.abeamSlot, c.abeam));
        EXPECT_TRUE(near(l.slotExit, c.exit)) << l.slotExit.x << " " << l.slotExit.y;
        EXPECT_TRUE(near(l.taxiwayA, c.taxiwayA));
        EXPECT_TRUE(near(l.taxiwayB, c.taxiwayB));
    }
}

TEST(JetFlightLayout, NoLayoutWithoutABaseAndSlot) {
    FlightWorld  w;
    BuildingDef& stub = w.airfieldVariant();
    stub.Runway       = {8.0f, 5.0f, 8.0f, 5.0f};  // two equal points: no runway, so no taxiway either
    BuildingDef& bare = w.airfieldVariant();
    bare.JetSlot.clear();
    bare.jetSlotYaws.clear();
    const Entity airfield = w.structure(FlightWorld::shippedAirfield(), kFlightTestBase);
    const Entity stubbed  = w.structure(stub, {500.0f, 500.0f});
    const Entity depot    = w.structure(bare, {1500.0f, 500.0f});
    const Entity fighter  = w.jet(FlightWorld::shippedFighter(), kNullEntity, -1, JetAirborne, {300.0f, 300.0f});
    // Destroying a created entity leaves a handle that isn't null but names nothing alive, a
    // different case from having no home.
    const Entity gone     = w.registry.create();
    w.registry.destroy(gone);

    struct Case {
        const char* name;
        Entity      home;
        int32_t     slot;
        bool        layout;
    };
    // Slots run from 0 to 3, so 4 and -1 are the nearest values outside. Only the last row
    // succeeds: a missing runway doesn't refuse the layout, because jets still lift off from such
    // a slot and set down on it.
    const Case cases[] = {
        {"no home", kNullEntity, 0, false},
        {"a home that is gone", gone, 0, false},
        {"a slot past the last", airfield, 4, false},
        {"no slot", airfield, -1, false},
        {"a unit without slots", fighter, 0, false},
        {"a structure without slots", depot, 0, false},
        {"a runway of no length", stubbed, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Jet jet;
        jet.home = c.home;
        jet.slot = c.slot;
        AirfieldLayout l;
        l.runwayLength = -5.0f;  // a refusal leaves the layout as it was
        EXPECT_EQ(airfieldLayoutOf(w.registry, jet, l), c.layout);
        if (!c.layout) {
            EXPECT_EQ(l.runwayLength, -5.0f);
            continue;
        }
        EXPECT_FALSE(l.hasRunway);
        EXPECT_FALSE(l.hasTaxiway);
        // A success must overwrite the -5 set above, so 0 here shows that the length was written
        // and not just left alone.
        EXPECT_EQ(l.runwayLength, 0.0f);
    }
}

TEST(JetFlightStanding, DeckInsideTheCarrierPadInsideTheStructureElseTheGround) {
    FlightWorld w;
    // Deep water east of x = 1024, ground 1 m high west of it.
    for (int32_t r = 0; r <= w.terrain.depth; ++r)
        for (int32_t c = 0; c <= w.terrain.width; ++c)
            w.terrain.heights[size_t(w.terrain.vertexIndex(c, r))] = c > 128 ? -20.0f : 1.0f;
    w.terrain.waterLevels.assign(size_t(w.terrain.vertexCount()), 0.0f);
    const glm::vec2 sea(1500.0f, 1000.0f), land(500.0f, 1000.0f);
    const Entity    carrier  = w.carrier(FlightWorld::shippedCarrier(), sea, 0.5f, -0.5f);  // 22 m wide, 90 long
    const Entity    airfield = w.structure(FlightWorld::shippedAirfield(), land, 0.0f, 5.0f);  // 40 by 80
    const Entity    turned   = w.structure(FlightWorld::shippedAirfield(), {500.0f, 1500.0f}, 0.5f, 5.0f);
    const Entity    sunk     = w.registry.create();
    w.registry.destroy(sunk);

    // Points lie just inside or outside an edge. Half of 22 by 90 m is 11 by 45, so (10.9, -44.9)
    // is on the deck, while 11.2 across or 45.2 along is off it. For the pad turned by 0.5, the
    // world offset (30, 30) turns back to about (11.9, 40.7): past the half length of 40, though
    // inside the box around the turned pad.
    struct Case {
        const char* name;
        Entity      host;
        glm::vec2   point;
        float       height;
    };
    // Ground and pad heights carry 0.15 m on top: 1 + 0.15 and 5 + 0.15. The deck carries none:
    // the carrier's -0.5 plus 12 is 11.5. Over deep water a living carrier as host gives -1.05
    // however far off the point is; without a living host the sea floor counts, -20 + 0.15.
    const Case cases[] = {
        {"the carrier's centre", carrier, sea, 11.5f},
        {"inside the carrier's corner", carrier, flightTestInFrame(sea, 0.5f, {10.9f, -44.9f}), 11.5f},
        {"just off its side", carrier, flightTestInFrame(sea, 0.5f, {11.2f, 0.0f}), -1.05f},
        {"just off its bow", carrier, flightTestInFrame(sea, 0.5f, {0.0f, 45.2f}), -1.05f},
        {"open water far off", carrier, {1900.0f, 1900.0f}, -1.05f},
        {"land near a carrier host", carrier, {300.0f, 300.0f}, 1.15f},
        {"open water without a host", kNullEntity, {1900.0f, 1900.0f}, -19.85f},
        {"open water with a host that is gone", sunk, {1900.0f, 1900.0f}, -19.85f},
        {"the airfield's pad", airfield, land + glm::vec2(19.9f, -39.9f), 5.15f},
        {"just off the pad", airfield, land + glm::vec2(20.1f, 0.0f), 1.15f},
        {"inside a turned pad's corner", turned, flightTestInFrame({500.0f, 1500.0f}, 0.5f, {19.0f, 39.0f}), 5.15f},
        {"in the turned pad's box but off the pad", turned, {500.0f + 30.0f, 1500.0f + 30.0f}, 1.15f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(standingHeight(w.registry, w.terrain, c.host, c.point), c.height, 1e-4f);
    }
    // A pad below the ground stands on the ground.
    w.registry.get<Transform>(airfield).y = -3.0f;
    // The higher of the two surfaces wins: the pad would now give -2.85.
    EXPECT_NEAR(standingHeight(w.registry, w.terrain, airfield, land), 1.15f, 1e-4f);
}

// ---------------------------------------------------------------------------
// The whole cycle
// ---------------------------------------------------------------------------

// A parked jet sent 600 m away taxis out, takes off, circles its goal until the
// move is done, comes home when sent (the bases pass does that), lands, taxis
// back and parks on its own slot facing the slot's heading.
TEST(JetFlightCycle, ASortieEndsParkedOnTheJetsOwnSlot) {
    struct Case {
        const char* name;
        bool        runway;
        bool        taxiway;
        int32_t     slot;
        float       yaw;
        // Each digit is a mode's number, added when the mode changes. "1340" is taxi-out,
        // airborne, returning, parked: without a runway the jet skips the take-off roll and all
        // landing and taxi-back modes.
        const char* modes;  // in the order the jet went through them
    };
    const Case cases[] = {
        {"the shipped Airfield, slot 0", true, true, 0, 0.0f, "12345670"},
        {"the shipped Airfield, slot 3", true, true, 3, 0.0f, "12345670"},
        {"the shipped Airfield turned a quarter", true, true, 1, 1.5707964f, "12345670"},
        {"the shipped Airfield turned freely", true, true, 2, 2.5f, "12345670"},
        {"no taxiway, slot 0", true, false, 0, 0.0f, "12345670"},
        {"no taxiway, slot 3", true, false, 3, 0.0f, "12345670"},
        {"no runway", false, false, 2, 0.0f, "1340"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FlightWorld  w;
        BuildingDef& def = w.airfieldVariant();
        // Four zeros put both ends of the runway on one point, which counts as having none. The
        // taxiway below is removed in the same way.
        if (!c.runway) def.Runway = glm::vec4(0.0f);
        if (!c.taxiway) def.Taxiway = glm::vec4(0.0f);
        const Entity         base = w.structure(def, kFlightTestBase, c.yaw);
        const Entity         jet  = w.parked(FlightWorld::shippedFighter(), base, c.slot);
        const AirfieldLayout home = w.layout(jet);
        w.order(jet, kFlightTestBase + glm::vec2(0.0f, 600.0f));
        w.state(jet).mode = JetTaxiOut;

        std::string modes = "1";
        // The tick limit only keeps a stuck jet from hanging the test; such a jet then fails the
        // comparison of modes after the loop.
        for (int32_t tick = 0; tick < 9000 && w.state(jet).mode != JetParked; ++tick) {
            const glm::vec2 before  = w.at(jet);
            // The mode from before the tick decides whether the distance is checked, so the tick
            // that ends in JetParked is covered too. That is where a snap onto the slot would
            // show.
            const int32_t   wasMode = w.state(jet).mode;
            w.tick();
            ASSERT_TRUE(w.poseSound(jet)) << "tick " << tick;
            Jet& s = w.state(jet);
            // Back on the ground a jet rolls; it never jumps, not even onto its slot.
            if (wasMode == JetLandingRoll || wasMode == JetTaxiBack) {
                EXPECT_LE(glm::distance(before, w.at(jet)), 1.6f) << "tick " << tick << ", mode " << s.mode;
            }
            if (s.mode != modes.back() - '0') modes += char('0' + s.mode);
            // A finished move shows as an airborne jet without a MoveOrder. The test then does the
            // work of the bases pass, resetting step and progress so that the return starts from
            // its first step.
            if (s.mode == JetAirborne && !w.registry.allOf<MoveOrder>(jet)) {  // sent home
                EXPECT_FALSE(w.registry.allOf<Path>(jet));
                s.mode     = JetReturning;
                s.step     = 0;
                s.progress = 0.0f;
            }
        }
        EXPECT_EQ(modes, c.modes);
        EXPECT_NEAR(w.at(jet).x, home.slotPos.x, 1e-3f);
        EXPECT_NEAR(w.at(jet).y, home.slotPos.y, 1e-3f);
        EXPECT_FLOAT_EQ(w.pose(jet).yaw, home.slotYaw);
        EXPECT_FLOAT_EQ(w.pose(jet).y, 1.15f) << "on the pad";
        EXPECT_EQ(w.registry.get<Unit>(jet).speed, 0.0f);
    }
}

// ---------------------------------------------------------------------------
// Vertical take-off and landing
// ---------------------------------------------------------------------------

TEST(JetFlightVertical, WithoutARunwayJetsLiftOffAndSetDownOnTheirSlot) {
    const float yaws[] = {0.0f, 0.5f, 3.0f};
    for (const float yaw : yaws) {
        SCOPED_TRACE(yaw);
        FlightWorld  w;
        BuildingDef& def = w.airfieldVariant();
        def.Runway       = glm::vec4(0.0f);
        const Entity base = w.structure(def, kFlightTestBase, yaw);

        const Entity leaving = w.parked(FlightWorld::shippedFighter(), base, 0);
        w.order(leaving, {200.0f, 200.0f});
        w.state(leaving).mode = JetTaxiOut;
        // One step has to be enough: with no runway there is no ground phase between JetTaxiOut
        // and JetAirborne.
        w.step(leaving);
        EXPECT_EQ(w.state(leaving).mode, JetAirborne) << "straight into the air";
        EXPECT_GT(w.pose(leaving).y, 1.15f);

        const Entity returning = w.jet(FlightWorld::shippedFighter(), base, 1, JetReturning,
                                       kFlightTestBase + glm::vec2(-500.0f, 300.0f), -2.0f, 61.0f, 60.0f);
        const AirfieldLayout slot = w.layout(returning);
        glm::vec2            last = w.at(returning);
        int32_t   tick = 0;
        for (; tick < 3000 && w.state(returning).mode == JetReturning; ++tick) {
            // Taken before each step, so after the loop it holds the position from just before the
            // jet parked. A vertical landing may close the last 3 m in one step, unlike the roll
            // back from a runway.
            last = w.at(returning);
            w.step(returning);
            ASSERT_TRUE(w.poseSound(returning));
        }
        ASSERT_EQ(w.state(returning).mode, JetParked) << "still flying after " << tick << " ticks";
        EXPECT_LE(glm::distance(last, slot.slotPos), 3.0f) << "set down from within 3 m";
        EXPECT_EQ(w.at(returning), slot.slotPos);
        EXPECT_EQ(w.pose(returning).yaw, slot.slotYaw);
        EXPECT_FLOAT_EQ(w.pose(returning).y, 1.15f);
        EXPECT_EQ(w.registry.get<Unit>(returning).speed, 0.0f);
    }
}

// ---------------------------------------------------------------------------
// Runway sides and the take-off roll
// ---------------------------------------------------------------------------

// The Airfield's runway runs 76 m along z from 38 m before its centre; approaches
// stay 24 m inside the map's edges (2048 m).
TEST(JetFlightSides, JetsTakeOffAndLandTowardTheSideWithMoreRoom) {
    // Side 1 moves along the runway from its first point to its second, side -1 the other way. The
    // sign belongs to the runway, not the world: with the base at z = 1748, turning it by kPi
    // changes 1 to -1 for the same direction on the map.
    struct Case {
        const char* name;
        bool        taxiway;
        int32_t     slot;
        float       z;  // of the Airfield's centre
        float       yaw;
        float       takeOff, landing;
    };
    // Near an edge both sides agree. Moving the centre from z = 699 to 697 tips the choice, as the
    // smaller room drops below half the larger. Without a taxiway the slot decides mid-map: slot
    // 0, near the first end, takes off away from it with 1 and lands back toward it with -1. The
    // last row shows room going before the slot, as landing would otherwise be 1.
    const Case cases[] = {
        {"mid-map", true, 0, 1024.0f, 0.0f, 1.0f, 1.0f},
        {"first end 277 m from the edge line", true, 0, 300.0f, 0.0f, -1.0f, -1.0f},
        {"second end near the edge", true, 0, 1748.0f, 0.0f, 1.0f, 1.0f},
        {"turned round, first end near the edge", true, 0, 1748.0f, kPi, -1.0f, -1.0f},
        {"room of one side just over half the other's", true, 0, 699.0f, 0.0f, 1.0f, 1.0f},
        {"just under half", true, 0, 697.0f, 0.0f, -1.0f, -1.0f},
        {"no taxiway, a slot near the first end", false, 0, 1024.0f, 0.0f, 1.0f, -1.0f},
        {"no taxiway, a slot near the second end", false, 3, 1024.0f, 0.0f, -1.0f, 1.0f},
        {"no taxiway, a slot near the second end, first end near the edge", false, 3, 300.0f, 0.0f, -1.0f, -1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FlightWorld  w;
        BuildingDef& def = w.airfieldVariant();
        if (!c.taxiway) def.Taxiway = glm::vec4(0.0f);
        const Entity base = w.structure(def, {1024.0f, c.z}, c.yaw);

        const Entity holding = w.parked(FlightWorld::shippedFighter(), base, c.slot);
        Jet&         out     = w.state(holding);
        out.mode             = JetTaxiOut;
        out.step             = 1;
        // Starting from the opposite side makes the check fail if the step leaves the side unset.
        // The landing half below does the same.
        out.side             = -c.takeOff;
        w.step(holding);
        EXPECT_EQ(out.step, 2);
        EXPECT_EQ(out.side, c.takeOff) << "taking off";

        const Entity returning =
            w.jet(FlightWorld::shippedFighter(), base, c.slot, JetReturning, {200.0f, 1024.0f}, 0.0f, 61.0f, 48.0f);
        Jet& in = w.state(returning);
        in.step = 1;
        in.side = -c.landing;
        w.step(returning);
        EXPECT_EQ(in.side, c.landing) << "landing";
    }
}

TEST(JetFlightTakeOff, AccelerationStaysWithin4And30) {
    struct Case {
        const char* name;
        float       maxSpeed;
        float       runway;  // length
        float       side;
        // Distance from the runway's first point for either side. What is left is therefore runway
        // - rolledFrom for side 1, but rolledFrom itself for side -1.
        float       rolledFrom;  // along the runway
        float       acceleration;
    };
    // u = 0.62 MaxSpeed reached after 60 % of the runway left: u^2 / (1.2 left).
    const Case cases[] = {
        {"the Fighter from the start of the shipped runway", 60.0f, 76.0f, 1.0f, 0.0f, 15.1737f},
        {"from 10 m before its end, capped", 60.0f, 76.0f, 1.0f, 66.0f, 30.0f},
        {"a slow jet 10 m before the end: 20 m counted", 30.0f, 76.0f, 1.0f, 66.0f, 14.415f},
        {"a slow jet at the very end", 30.0f, 76.0f, 1.0f, 76.0f, 14.415f},
        {"side -1, 10 m before its end", 30.0f, 76.0f, -1.0f, 10.0f, 14.415f},
        {"side -1 from the second point", 30.0f, 76.0f, -1.0f, 76.0f, 4.0f},
        {"a very slow jet, floored", 10.0f, 76.0f, 1.0f, 0.0f, 4.0f},
        {"a long runway, floored", 60.0f, 300.0f, 1.0f, 0.0f, 4.0f},
        {"a long runway from its middle", 60.0f, 300.0f, 1.0f, 200.0f, 11.532f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FlightWorld  w;
        BuildingDef& def = w.airfieldVariant();
        def.Runway       = {8.0f, -c.runway / 2.0f, 8.0f, c.runway / 2.0f};
        UnitDef& fighter = w.fighterVariant();
        fighter.MaxSpeed = c.maxSpeed;
        const Entity base = w.structure(def, kFlightTestBase);
        const Entity jet  = w.jet(fighter, base, 0, JetTakeOffRoll,
                                  kFlightTestBase + glm::vec2(8.0f, c.rolledFrom - c.runway / 2.0f));
        Jet& s     = w.state(jet);
        s.side     = c.side;
        // Must agree with the position given to the jet above, which is the same distance counted
        // from the runway's first point.
        s.progress = c.rolledFrom;
        w.step(jet);
        // The jet starts from rest, so its speed after one step divided by the step's length is
        // the acceleration.
        EXPECT_NEAR(w.registry.get<Unit>(jet).speed / kFlightTestDt, c.acceleration, 1e-2f);
        // The difference is wrapped because a heading of -kPi is as good as kPi for side -1.
        EXPECT_NEAR(wrapAngle(w.pose(jet).yaw - (c.side > 0.0f ? 0.0f : kPi)), 0.0f, 1e-6f) << "along the runway";
        EXPECT_EQ(w.at(jet).x, 1032.0f) << "on the centre line";
    }
}

}  // namespace
}  // namespace bkn
