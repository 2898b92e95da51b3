// Jet flight: circling the move goal, runway conflicts, heights and degenerate data.

#include "jet_flight_fixture.h"

#include <gtest/gtest.h>

namespace bkn {
namespace {

using namespace test::flight;

// ---------------------------------------------------------------------------
// Circling the move goal
// ---------------------------------------------------------------------------

// A Fighter at cruise height flying at a goal 400 m ahead.
struct FlightOrbitCase {
    // Declared before jet, whose initializer calls w.jet; members are built in this order, so
    // moving it below would use an unbuilt world.
    FlightWorld     w;
    const glm::vec2 goal = {1024.0f, 1100.0f};
    // No home and slot -1, so base traffic plays no part. Height 61 is the ground at 1 m plus 60 m
    // of flying height, and yaw 0 faces +z, straight at the goal.
    Entity          jet  = w.jet(FlightWorld::shippedFighter(), kNullEntity, -1, JetAirborne, {1024.0f, 700.0f},
                                 0.0f, 61.0f, 60.0f);
    FlightOrbitCase() { w.order(jet, goal); }
    Jet& state() { return w.state(jet); }
};

// Polar angle in the ground plane, where vec2.y holds world z. It is not a yaw, which is measured
// from +z here; the test uses only differences of it.
float flightTestBearing(glm::vec2 from, glm::vec2 at) { return std::atan2(at.y - from.y, at.x - from.x); }

// Flies the approach until orbitTurned leaves its negative idle value, then sums the change of
// bearing about the goal, tick by tick, until the move order is gone. The jet's own count is
// thereby checked against its track.
TEST(JetFlightOrbit, FourLapsRoundTheGoalEndTheMove) {
    FlightOrbitCase f;
    int32_t         tick = 0;
    // The jet covers 2 m a tick at 60 m/s, so the 375 m to the 25 m ring take about 190 ticks; 600
    // leaves ample room.
    for (; tick < 600 && f.state().orbitTurned < 0.0f; ++tick) f.w.step(f.jet);
    ASSERT_GE(f.state().orbitTurned, 0.0f) << "never reached the goal";
    // The position is read after the tick's move, so the jet may be one tick's travel, 2 m, beyond
    // the 25 m at which circling was decided.
    EXPECT_LE(glm::distance(f.w.at(f.jet), f.goal), 25.0f + 60.0f * kFlightTestDt) << "starts within 25 m";
    EXPECT_EQ(f.state().orbitCentre, f.goal);

    // The turning measured here from the jet's own track, in the tick's order:
    // the bearing is taken before the jet moves.
    float turned = 0.0f, bearing = flightTestBearing(f.goal, f.w.at(f.jet)), farthest = 0.0f;
    // tick runs on from the approach loop, so 6000 ticks (200 s) bound the whole flight. It is not
    // advanced once the order is gone, as the left operand is tested first.
    while (f.w.registry.allOf<MoveOrder>(f.jet) && tick++ < 6000) {
        f.w.step(f.jet);
        const float now = flightTestBearing(f.goal, f.w.at(f.jet));
        // The tick that removes the order finds the laps complete before it moves, so its own
        // movement is left out of the sum.
        if (f.w.registry.allOf<MoveOrder>(f.jet)) {
            // Fails soon after a fifth lap begins instead of waiting for the tick limit. Four laps
            // are about 25.13 rad.
            ASSERT_LT(turned, 4.0f * kTwoPi + 0.1f);
            // The bearing jumps where atan2 passes from pi to -pi: from 3.13 to -3.13 the plain
            // difference is -6.26, which wrapping turns into about 0.02. The absolute value makes
            // the sum independent of the direction of circling.
            turned += std::fabs(wrapAngle(now - bearing));
        }
        bearing  = now;
        farthest = std::max(farthest, glm::distance(f.w.at(f.jet), f.goal));
    }
    EXPECT_FALSE(f.w.registry.allOf<MoveOrder>(f.jet)) << "still circling after " << tick << " ticks";
    EXPECT_FALSE(f.w.registry.allOf<Path>(f.jet));
    EXPECT_NEAR(turned, 4.0f * kTwoPi, 0.1f) << "four laps";
    // Back to the value that means not circling, so that a later move starts with an approach
    // again.
    EXPECT_EQ(f.state().orbitTurned, -1.0f);
    EXPECT_EQ(f.state().mode, JetAirborne) << "the bases pass sends it home";
    // With 60 m/s and 1 rad/s the radius is 1.6 * 60 / 1 = 96 m. Circling begins near the centre,
    // inside that circle, so the jet has to swing outward first; twice the radius bounds that
    // swing.
    EXPECT_LT(farthest, 2.0f * 96.0f) << "round a circle of 1.6 MaxSpeed / TurnRate";
}

// Changes the goal after half a lap and expects the turned angle to be dropped, a direct flight to
// the new goal, and a new circle there with the order still in place.
TEST(JetFlightOrbit, ANewGoalWhileCirclingRestartsTheApproach) {
    FlightOrbitCase f;
    for (int32_t tick = 0; tick < 1200 && f.state().orbitTurned < kPi; ++tick) f.w.step(f.jet);
    ASSERT_GE(f.state().orbitTurned, kPi);

    const glm::vec2 next(1500.0f, 1500.0f);
    // Only the order is edited; the Path still holds the old goal. The jet therefore has to follow
    // the order's goal to pass.
    f.w.registry.get<MoveOrder>(f.jet).goal = next;
    f.w.step(f.jet);
    EXPECT_EQ(f.state().orbitTurned, -1.0f) << "circling stops at once";
    // About 620 m remain to the new goal, some 10 s of flight at 60 m/s, against a limit of 1200
    // ticks or 40 s.
    float closest = glm::distance(f.w.at(f.jet), next);
    for (int32_t tick = 0; tick < 1200 && f.state().orbitTurned < 0.0f; ++tick) {
        f.w.step(f.jet);
        closest = std::min(closest, glm::distance(f.w.at(f.jet), next));
    }
    // No allowance for a tick's travel is needed here, unlike in the test above: closest also
    // includes the position before the tick that starts the circle.
    EXPECT_LE(closest, 25.0f) << "flew to the new goal";
    EXPECT_GE(f.state().orbitTurned, 0.0f);
    EXPECT_EQ(f.state().orbitCentre, next);
    EXPECT_TRUE(f.w.registry.allOf<MoveOrder>(f.jet));
}

// ---------------------------------------------------------------------------
// Runway conflicts
// ---------------------------------------------------------------------------

// A jet holding short at the shipped Airfield (or one without its taxiway) and
// another jet of the base, held in its state for one tick of the first.
TEST(JetFlightRunway, HoldingShortWaitsForTheRunwayAndInboundJets) {
    // mode, step, offset and progress describe the other jet; enters says whether the holding jet
    // may go on to step 2.
    struct Case {
        const char* name;
        bool        taxiway;
        int32_t     mode, step;
        glm::vec2   offset;  // from the Airfield's centre; the runway is x = 8, z from -38 to 38
        float       progress;
        bool        enters;
    };
    // For a take-off roll, progress is where along the runway the roll began, counted from its
    // start at z = -38. At z = 4 the jet is 42 m along, less 8 gives 34 m rolled, which still
    // blocks; z = 5 gives 35 m, which frees it. With progress 68 the roll runs the other way: z =
    // -5 is 33 m along, again 35 m rolled. Without a taxiway even 70 m blocks. The rows at 300 m
    // and 361 m bracket the range for returning jets.
    const Case cases[] = {
        {"alone", true, JetParked, 0, {-12, -5}, 0, true},
        {"another holding short", true, JetTaxiOut, 1, {-6, -30}, 0, true},
        {"another entering the runway", true, JetTaxiOut, 2, {6, -30}, 0, false},
        {"another lining up", true, JetTaxiOut, 3, {8, -30}, 0, false},
        {"another 34 m into its roll", true, JetTakeOffRoll, 0, {8, 4}, 8, false},
        {"another 35 m into its roll", true, JetTakeOffRoll, 0, {8, 5}, 8, true},
        {"rolling 34 m toward the first point", true, JetTakeOffRoll, 0, {8, -4}, 68, false},
        {"rolling 35 m toward the first point", true, JetTakeOffRoll, 0, {8, -5}, 68, true},
        {"without a taxiway, 70 m into its roll", false, JetTakeOffRoll, 0, {8, 34}, 2, false},
        {"without a taxiway, climbing out", false, JetAirborne, 1, {8, 60}, 0, true},
        {"another on final", true, JetFinalApproach, 0, {8, -400}, 0, false},
        {"another landing", true, JetLandingRoll, 0, {8, 0}, 0, false},
        {"taxiing back on the centre line", true, JetTaxiBack, 0, {8, 10}, 0, false},
        {"taxiing back 7 m off it", true, JetTaxiBack, 0, {1, 10}, 0, true},
        {"without a taxiway, 7 m off it", false, JetTaxiBack, 0, {1, 10}, 0, false},
        {"parking", true, JetTaxiBack, 1, {-12, 10}, 0, true},
        {"returning 300 m out", true, JetReturning, 0, {300, 0}, 0, false},
        {"returning 300 m out, on the pattern", true, JetReturning, 1, {300, 0}, 0, false},
        {"without a taxiway, returning on the pattern", false, JetReturning, 1, {300, 0}, 0, true},
        {"returning 361 m out", true, JetReturning, 0, {361, 0}, 0, true},
        {"flying its orders near by", true, JetAirborne, 0, {50, 0}, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FlightWorld  w;
        BuildingDef& def = w.airfieldVariant();
        // An all-zero Taxiway stands for an airfield without one. The def is a copy owned by this
        // world, so the shipped rules stay as they are.
        if (!c.taxiway) def.Taxiway = glm::vec4(0.0f);
        const Entity base  = w.structure(def, kFlightTestBase);
        // Placed straight into its mode and never stepped, so the holding jet sees exactly the
        // state in the row.
        const Entity other = w.jet(FlightWorld::shippedFighter(), base, 1, c.mode, kFlightTestBase + c.offset);
        w.state(other).step     = c.step;
        w.state(other).progress = c.progress;
        // Posed on its slot, with only mode and step set to holding short. The outcome then
        // depends on the runway check and not on how the jet taxied there.
        const Entity holding = w.parked(FlightWorld::shippedFighter(), base, 0);
        w.state(holding).mode = JetTaxiOut;
        w.state(holding).step = 1;
        w.step(holding);
        // Step 1 is holding short and step 2 entering the runway; one tick is enough to decide.
        EXPECT_EQ(w.state(holding).step, c.enters ? 2 : 1);
    }
}

// Two jets holding short at once: one goes, the other waits until the first has
// rolled 35 m (with a taxiway) or left the runway.
TEST(JetFlightRunway, OfTwoJetsHoldingShortOneEntersAtATime) {
    for (const bool taxiway : {true, false}) {
        SCOPED_TRACE(taxiway ? "with a taxiway" : "without a taxiway");
        FlightWorld  w;
        BuildingDef& def = w.airfieldVariant();
        if (!taxiway) def.Taxiway = glm::vec4(0.0f);
        const Entity base = w.structure(def, kFlightTestBase);
        Entity       jets[2];
        for (int32_t i = 0; i < 2; ++i) {
            jets[i] = w.parked(FlightWorld::shippedFighter(), base, i);
            // Both have a move to fly, so the leader has somewhere to go after take-off.
            w.order(jets[i], {1024.0f, 1900.0f});
            w.state(jets[i]).mode = JetTaxiOut;
        }
        // Both taxi to the runway; the first to hold short is not known beforehand.
        Entity first = kNullEntity, second = kNullEntity;
        for (int32_t tick = 0; tick < 3000 && second == kNullEntity; ++tick) {
            // Taken before the tick so that leaving the hold shows as a change. Step alone is
            // read, so a jet already rolling with a low step number can count as holding too.
            const bool wasHolding[2] = {w.state(jets[0]).step <= 1, w.state(jets[1]).step <= 1};
            w.tick();
            for (int32_t i = 0; i < 2; ++i) {
                const Jet& s = w.state(jets[i]);
                // Passes over jets that were already beyond the hold and those still taxiing out
                // at step 1 or less. A rolling leader may get past this line again, which is why
                // second is taken only from a jet other than first.
                if (!wasHolding[i] || (s.mode == JetTaxiOut && s.step <= 1)) continue;
                if (first == kNullEntity) first = jets[i];
                else if (jets[i] != first) second = jets[i];
            }
            ASSERT_FALSE(first != kNullEntity && second == kNullEntity && w.state(jets[0]).step > 1 &&
                         w.state(jets[1]).step > 1 && w.state(jets[0]).mode == JetTaxiOut &&
                         w.state(jets[1]).mode == JetTaxiOut)
                << "both left the hold at tick " << tick;
        }
        // The loop also ends at its tick limit, in which case the second jet never left the hold.
        ASSERT_NE(second, kNullEntity);
        const Jet&           lead = w.state(first);
        const AirfieldLayout l    = w.layout(first);
        if (taxiway) {
            ASSERT_EQ(lead.mode, JetTakeOffRoll);
            // Distance along the runway from its start, less the point where the roll began. It is
            // negative when the jet rolls toward the start, hence the absolute values below.
            const float rolled = glm::dot(w.at(first) - l.runwayStart, l.runwayDir) - lead.progress;
            EXPECT_GE(std::fabs(rolled), 35.0f);
            // The second jet must go as soon as the 35 m are reached: the slack is one tick at 40
            // m/s, about 1.3 m.
            EXPECT_LT(std::fabs(rolled), 35.0f + 40.0f * kFlightTestDt) << "and no later";
        } else {
            EXPECT_EQ(lead.mode, JetAirborne) << "off the runway";
        }
    }
}

// A Fighter on the extended centre line 330 m short of the touchdown point, on
// the pattern's intercept. The gate lies between G + 10 and 0.4 G short of it, G
// the glide length: 300 m for the Fighter, 70 m for a jet flying 14 m up.
TEST(JetFlightRunway, AJetOnFinalTurnsAwayAtTheGateWhenTheRunwayIsTaken) {
    // The three outcomes at the gate: go on to final, turn away and fly round again, or stay on
    // the intercept until the tick limit.
    enum class Then { Lands, GoesAround, Holds };
    struct Case {
        const char* name;
        float       flyHeight;
        int32_t     mode, step;
        float       side;
        glm::vec2   offset;  // from the touchdown point
        Then        then;
    };
    // A glide of 70 m opens the gate 80 m short of touchdown and closes it 28 m short; a glide of
    // 300 m gives 310 m and 120 m. The jet on final stands 45 m short, so it is 35 m ahead of one
    // reaching the gate at 80 m. Side 1 matches the approaching jet's landing direction, -1 the
    // opposite one.
    const Case cases[] = {
        {"a free runway", 60.0f, JetParked, 0, 1.0f, {-20, 3}, Then::Lands},
        {"a free runway, flying low", 14.0f, JetParked, 0, 1.0f, {-20, 3}, Then::Lands},
        {"a jet entering the runway", 14.0f, JetTaxiOut, 2, 1.0f, {-4, -7}, Then::GoesAround},
        {"a jet in its take-off roll", 14.0f, JetTakeOffRoll, 0, 1.0f, {0, 30}, Then::GoesAround},
        {"a jet landing the other way", 14.0f, JetLandingRoll, 0, -1.0f, {0, 45}, Then::GoesAround},
        {"a jet landing the same way, ahead", 14.0f, JetLandingRoll, 0, 1.0f, {0, 60}, Then::Lands},
        {"a jet on final 35 m ahead at the gate", 14.0f, JetFinalApproach, 0, 1.0f, {0, -45}, Then::GoesAround},
        {"a jet taxiing back on the runway", 14.0f, JetTaxiBack, 0, -1.0f, {0, 30}, Then::GoesAround},
        {"a jet taxiing back off the runway", 14.0f, JetTaxiBack, 0, -1.0f, {-20, 30}, Then::Lands},
        // With a long glide the jet circles short of the gate until the runway is free.
        {"a jet entering the runway, a long glide", 60.0f, JetTaxiOut, 2, 1.0f, {-4, -7}, Then::Holds},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FlightWorld    w;
        UnitDef&       def  = w.fighterVariant();
        def.FlyHeight       = c.flyHeight;
        // Both glides are five times the flying height: 5 * 14 = 70 and 5 * 60 = 300. FlyHeight
        // thus decides how early the gate opens.
        const float    glide = c.flyHeight > 14.0f ? 300.0f : 70.0f;
        const Entity   base = w.structure(FlightWorld::shippedAirfield(), kFlightTestBase);
        // The runway lies 8 m to the side of the centre, x = 1032. It is 76 m long, and a fifth of
        // that is 15.2 m, which puts touchdown at z = 1001.2.
        const glm::vec2 touchdown(1032.0f, 1024.0f - 38.0f + 15.2f);  // a fifth of the runway in
        // Not stepped, so it keeps blocking or clearing the runway in the same way until it is
        // destroyed below.
        const Entity    other = w.jet(def, base, 1, c.mode, touchdown + c.offset);
        w.state(other).step   = c.step;
        w.state(other).side   = c.side;
        // Starts 20 m before even the long glide's gate opens, flying along +z at 48 m/s, or 1.6 m
        // a tick.
        const Entity jet = w.jet(def, base, 0, JetReturning, touchdown - glm::vec2(0.0f, 330.0f), 0.0f,
                                 c.flyHeight + 1.0f, 48.0f);
        w.state(jet).progress = 1.0f;

        float   shortBy = 330.0f;
        int32_t tick    = 0;
        for (; tick < 600 && w.state(jet).mode == JetReturning && w.state(jet).step == 0; ++tick) {
            // Read before the step, so on leaving the loop it is the distance at which the jet
            // made its choice, not the one after moving.
            shortBy = touchdown.y - w.at(jet).y;
            w.step(jet);
            ASSERT_TRUE(w.poseSound(jet));
        }
        switch (c.then) {
        case Then::Lands:
            EXPECT_EQ(w.state(jet).mode, JetFinalApproach);
            EXPECT_LT(shortBy, glide + 10.0f);
            // The margin of 2 m is a little more than one tick's travel, so final has to begin on
            // the first tick inside the gate.
            EXPECT_GT(shortBy, glide + 8.0f) << "on reaching the gate";
            // Continues the loop over the cases, not the switch: a jet already on final has no
            // second approach to check.
            continue;
        case Then::Holds:
            // The whole limit was used up, so the jet left neither its mode nor step 0.
            EXPECT_EQ(tick, 600);
            EXPECT_EQ(w.state(jet).mode, JetReturning) << "no final while the runway is taken";
            break;
        case Then::GoesAround:
            ASSERT_EQ(w.state(jet).mode, JetReturning);
            EXPECT_EQ(w.state(jet).step, 1) << "goes round";
            EXPECT_LE(shortBy, 0.4f * glide);
            // For the 70 m glide the turn-away must come between 28 m and 26 m short, so the jet
            // waits for the runway as long as the gate allows.
            EXPECT_GT(shortBy, 0.4f * glide - 2.0f) << "only as the gate closes";
        }

        // The runway free again, it comes round and lands.
        w.registry.destroy(other);
        // A trace of the flight with repeats removed: a letter for the step while returning ('a'
        // is step 0), a digit for the other modes, where 5 is final approach and 6 the landing
        // roll.
        std::string steps;
        for (tick = 0; tick < 4000 && w.state(jet).mode != JetLandingRoll; ++tick) {
            w.step(jet);
            ASSERT_TRUE(w.poseSound(jet));
            const Jet& s   = w.state(jet);
            const char now = s.mode == JetReturning ? char('a' + s.step) : char('0' + s.mode);
            if (steps.empty() || steps.back() != now) steps += now;
        }
        // A jet that turned away enters this loop at step 1, so its whole trace is fixed. A jet
        // that was holding may be anywhere on its circle, so only its last two entries are
        // compared.
        if (c.then == Then::GoesAround)
            EXPECT_EQ(steps, "ba56") << "out to the initial point, the intercept, final and touchdown";
        else
            EXPECT_EQ(steps.substr(steps.size() - 2), "56");
    }
}

// ---------------------------------------------------------------------------
// Heights
// ---------------------------------------------------------------------------

TEST(JetFlightHeights, JetsOfOneBaseFlyStaggeredBy2MUpTo12) {
    FlightWorld          w;
    // Far from the lanes the jets fly, which run from z = 200 to at most about 800 in this test.
    const Entity         base = w.structure(FlightWorld::shippedAirfield(), {1800.0f, 1800.0f});
    std::vector<Entity>  jets;
    // Nine jets for seven heights. The last check wants each height in use, so the entity indices
    // must cover all remainders of 7; the shared slots show that height does not follow the slot.
    for (int32_t i = 0; i < 9; ++i) {
        jets.push_back(w.jet(FlightWorld::shippedFighter(), base, i % 4, JetAirborne,
                             {200.0f + 20.0f * float(i), 200.0f}, 0.0f, 1.15f, 60.0f));
        // The goals are 1400 m off and 300 ticks at 60 m/s cover 600 m, so the jets are still on
        // their way, not circling, when measured.
        w.order(jets.back(), {200.0f + 20.0f * float(i), 1600.0f});
    }
    for (int32_t tick = 0; tick < 300; ++tick) w.tick();
    std::vector<int32_t> seen(7, 0);
    for (const Entity e : jets) {
        const float above = w.pose(e).y - 1.0f - 60.0f;  // the ground and FlyHeight
        // The stagger comes from the entity index: an index of 9 leaves 2, so that jet flies 4 m
        // above the base height.
        EXPECT_NEAR(above, 2.0f * float(entityIndex(e) % 7u), 1e-3f);
        const int32_t k = int32_t(std::lround(above / 2.0f));
        // Also guards the index into seen, which has seven entries.
        ASSERT_TRUE(k >= 0 && k < 7) << above;
        ++seen[size_t(k)];
    }
    for (size_t k = 0; k < 7; ++k) EXPECT_GE(seen[k], 1) << "a jet " << 2 * k << " m up";
}

// ---------------------------------------------------------------------------
// Degenerate data
// ---------------------------------------------------------------------------

// Turn rates of 0 and less count as 0.01 rad/s: a circle, a pattern, a turn-away
// all divide by the rate.
TEST(JetFlightFaults, JetsThatCannotTurnStayFiniteInsideTheMap) {
    struct Case {
        const char* name;
        float       turnRate;
        int32_t     mode;
        bool        spanning;  // a runway from edge line to edge line
    };
    // At the floor of 0.01 rad/s and 60 m/s a turn has a radius of 6000 m, far wider than the 2048
    // m map, so turning alone cannot keep these jets inside.
    const Case cases[] = {
        {"TurnRate 0 on a move", 0.0f, JetAirborne, false},
        {"TurnRate -1 on a move", -1.0f, JetAirborne, false},
        {"TurnRate 0 coming home", 0.0f, JetReturning, false},
        {"TurnRate -1 coming home", -1.0f, JetReturning, false},
        {"TurnRate 0 coming home to a runway across the map", 0.0f, JetReturning, true},
        {"the Fighter coming home to a runway across the map", 1.0f, JetReturning, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FlightWorld  w;
        BuildingDef& def = w.airfieldVariant();
        // From z = 8 to z = 2040 in the world, leaving 8 m to the map's edge at both ends and
        // little room for an approach.
        if (c.spanning) def.Runway = {8.0f, -1016.0f, 8.0f, 1016.0f};
        UnitDef& fighter = w.fighterVariant();
        fighter.TurnRate = c.turnRate;
        const Entity base = w.structure(def, kFlightTestBase);
        const Entity jet  = w.jet(fighter, base, 0, c.mode, {1024.0f, 300.0f}, 0.0f, 61.0f, 60.0f);
        // The goal lies 600 m dead ahead, so even a jet that hardly turns can reach it.
        if (c.mode == JetAirborne) w.order(jet, {1024.0f, 900.0f});
        float closest = 1e9f;
        // 100 s, enough at 60 m/s to cross the map more than twice, so the jet is sure to meet the
        // edge.
        for (int32_t tick = 0; tick < 3000; ++tick) {
            w.tick();
            ASSERT_TRUE(w.poseSound(jet)) << "tick " << tick;
            closest = std::min(closest, glm::distance(w.at(jet), {1024.0f, 900.0f}));
        }
        if (c.mode == JetAirborne) {
            EXPECT_LE(closest, 25.0f) << "reached its goal";
        }
    }
}

// Touchdown 24 m inside the map's edge: no room for a glide, which counts as 1 m.
TEST(JetFlightFaults, AJetLandsOnATouchdownPointAtTheApproachLimit) {
    FlightWorld  w;
    BuildingDef& def = w.airfieldVariant();
    // Touchdown here is 16 m in from the runway's start at z = 8; a fifth of its 2032 m would be
    // about 406 m.
    def.Runway       = {8.0f, -1016.0f, 8.0f, 1016.0f};  // touchdown points at z = 24 and z = 2024
    const Entity base = w.structure(def, kFlightTestBase);
    // 5 m short of touchdown at 36 m/s, 1.2 m a tick, so the wheels should be down after about
    // five ticks.
    const Entity jet  = w.jet(FlightWorld::shippedFighter(), base, 0, JetFinalApproach, {1032.0f, 19.0f}, 0.0f, 2.0f,
                              36.0f);
    int32_t tick = 0;
    for (; tick < 60 && w.state(jet).mode == JetFinalApproach; ++tick) {
        w.step(jet);
        ASSERT_TRUE(w.poseSound(jet)) << "tick " << tick;
    }
    EXPECT_EQ(w.state(jet).mode, JetLandingRoll);
    // The same 0.15 m above the 1 m ground at which the fixture places jets by default.
    EXPECT_FLOAT_EQ(w.pose(jet).y, 1.15f);
    EXPECT_GT(w.at(jet).y, 24.0f) << "past the touchdown point";
    EXPECT_LT(w.at(jet).y, 34.0f) << "and soon after";
}

// Puts a NaN into one input per row and asks that the jet's pose and speed are finite and on the
// map after every tick, the first included. A jet whose own pose is spoilt must therefore recover
// within one tick.
TEST(JetFlightFaults, PosesAndGoalsThatAreNotNumbersStayOutOfTheWorld) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        int32_t     mode;
        bool        jetPose, homePose, goal, target;
    };
    const Case cases[] = {
        {"the jet's own pose, flying", JetAirborne, true, false, false, false},
        {"the jet's own pose, taxiing", JetTaxiBack, true, false, false, false},
        {"the home's pose, coming home", JetReturning, false, true, false, false},
        {"the home's pose, on final", JetFinalApproach, false, true, false, false},
        {"the home's pose, taxiing", JetTaxiOut, false, true, false, false},
        {"the move's goal", JetAirborne, false, false, true, false},
        {"the target's pose", JetAirborne, false, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FlightWorld  w;
        const Entity base   = w.structure(FlightWorld::shippedAirfield(), kFlightTestBase);
        const Entity jet    = w.jet(FlightWorld::shippedFighter(), base, 0, c.mode, {1032.0f, 900.0f}, 0.0f, 40.0f,
                                    40.0f);
        const Entity target = w.jet(FlightWorld::shippedFighter(), kNullEntity, -1, JetAirborne, {500.0f, 500.0f});
        // The fixture writes the goal into both the MoveOrder and the Path, so the NaN reaches the
        // jet by both ways.
        w.order(jet, c.goal ? glm::vec2(nan, 800.0f) : glm::vec2(200.0f, 1800.0f));
        if (c.target) {
            w.registry.emplace<AttackOrder>(jet, AttackOrder{target});
            w.pose(target).z = nan;
        }
        // Set after the orders are given, so the spoilt values are first met by moveJet.
        if (c.jetPose) w.pose(jet).x = nan;
        if (c.homePose) w.pose(base).x = nan;
        for (int32_t tick = 0; tick < 300; ++tick) {
            w.step(jet);
            // Records the failure and leaves only this case's loop; an ASSERT would end the test
            // and hide the remaining rows.
            if (!w.poseSound(jet)) { ADD_FAILURE() << "tick " << tick; break; }
        }
    }
}

// ---------------------------------------------------------------------------
// Carriers
// ---------------------------------------------------------------------------

TEST(JetFlightCarrier, TouchdownGivesTheDeckPose) {
    FlightWorld w;
    // Turns the flat ground into a sea floor at -20 m under water at level 0, for the carrier,
    // which the fixture places at height 0.
    w.terrain.heights.assign(w.terrain.heights.size(), -20.0f);
    w.terrain.waterLevels.assign(size_t(w.terrain.vertexCount()), 0.0f);
    // A heading off the axes, so that mixing up deck and world coordinates shows; at yaw 0 the two
    // would differ by a plain shift.
    const float  yaw     = 0.7f;
    const Entity carrier = w.carrier(FlightWorld::shippedCarrier(), kFlightTestBase, yaw);
    // 39 m behind the carrier's centre and 0.8 m above the deck. At 30 m/s it moves 1 m a tick, so
    // the touchdown point at -37 is about two ticks away.
    const Entity jet     = w.jet(FlightWorld::shippedFighter(), carrier, 1, JetFinalApproach,
                                 flightTestInFrame(kFlightTestBase, yaw, {0.0f, -39.0f}), yaw, 12.8f, 30.0f);
    int32_t tick = 0;
    // Stops on the tick of touchdown, so the deck pose checked below is the one just set and not
    // one changed by the roll.
    for (; tick < 30 && w.state(jet).mode == JetFinalApproach; ++tick) w.step(jet);
    ASSERT_EQ(w.state(jet).mode, JetLandingRoll);
    const Jet& s = w.state(jet);
    EXPECT_NEAR(s.deckPos.x, 0.0f, 1e-3f) << "on the landing lane";
    EXPECT_GE(s.deckPos.y, -37.0f) << "past the touchdown point 3 m along it";
    EXPECT_LT(s.deckPos.y, -37.0f + 30.0f * kFlightTestDt);
    // deckYaw is relative to the ship: landing along its heading gives 0, while the world yaw
    // stays 0.7.
    EXPECT_NEAR(s.deckYaw, 0.0f, 1e-5f);
    // The carrier has not moved, so its starting pose still turns deck coordinates into world
    // ones. Both poses must name the same point, or the jet would jump when it starts to follow
    // the deck.
    const glm::vec2 world = flightTestInFrame(kFlightTestBase, yaw, s.deckPos);
    EXPECT_NEAR(w.at(jet).x, world.x, 1e-3f);
    EXPECT_NEAR(w.at(jet).y, world.y, 1e-3f);
    EXPECT_FLOAT_EQ(w.pose(jet).y, 12.0f) << "on the deck";
    EXPECT_NEAR(w.pose(jet).yaw, yaw, 1e-5f);
}

// Asks the query directly for one other jet per row. A jet on final does not count as inbound
// here, although it does block the runway for a jet holding short.
TEST(JetFlightCarrier, InboundJetsNearTheirBase) {
    struct Case {
        const char* name;
        bool        taxiway;
        int32_t     mode, step;
        float       distance;
        bool        otherBase;
        bool        inbound;
    };
    // 359 m and 361 m bracket the range. Step 1 counts only at a base with a taxiway, step 0 at
    // both kinds, the same split as in the runway test.
    const Case cases[] = {
        {"returning 359 m out", true, JetReturning, 0, 359, false, true},
        {"returning 361 m out", true, JetReturning, 0, 361, false, false},
        {"on the pattern at a base with a taxiway", true, JetReturning, 1, 300, false, true},
        {"on the pattern at a base without one", false, JetReturning, 1, 300, false, false},
        {"intercepting at a base without one", false, JetReturning, 0, 300, false, true},
        {"on final", true, JetFinalApproach, 0, 100, false, false},
        {"flying its orders", true, JetAirborne, 0, 100, false, false},
        {"returning to another base", true, JetReturning, 0, 100, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FlightWorld  w;
        BuildingDef& def = w.airfieldVariant();
        if (!c.taxiway) def.Taxiway = glm::vec4(0.0f);
        const Entity base    = w.structure(def, kFlightTestBase);
        // A second base for the last row: that jet is only 100 m from the first base, so its home
        // alone must rule it out.
        const Entity another = w.structure(def, {300.0f, 300.0f});
        const Entity self    = w.parked(FlightWorld::shippedFighter(), base, 0);
        const Entity other   = w.jet(FlightWorld::shippedFighter(), c.otherBase ? another : base, 1, c.mode,
                                     kFlightTestBase + glm::vec2(c.distance, 0.0f));
        w.state(other).step = c.step;
        EXPECT_EQ(inboundJetNear(w.registry, base, self), c.inbound);
        // Asked by the inbound jet itself, it must be false in each row, since the only other jet
        // of the base is parked.
        EXPECT_FALSE(inboundJetNear(w.registry, base, other)) << "never the jet asking";
    }
    FlightWorld w;
    // No base and no asking jet, in a world without jets, gives a plain false.
    EXPECT_FALSE(inboundJetNear(w.registry, kNullEntity, kNullEntity));
}

}  // namespace
}  // namespace bkn
