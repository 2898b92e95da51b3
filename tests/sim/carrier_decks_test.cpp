// Carrier deck operations with the shipped Carrier and NavalFighter and
// variants of them: the launch queue and who waits, the choice of lane, the
// launch (catapult, ski jump, a lane of no length), the landing roll and the
// taxi home, jets riding a carrier that moves and turns, and whole sorties from
// an airfield and a carrier.

#include "sim_fixture.h"

#include "sim/footprint.h"
#include "sim/jets.h"
#include "world/world_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace bkn {
namespace {

// Puts jets straight into a deck mode and step, runs the simulation in ticks of a thirtieth of a
// second, and checks mode, pose and speed against numbers worked out by hand. The queue, lane,
// launch and landing cases go through DecksWorld, whose deckTick moves one jet at a time, so jets
// that are not stepped stay frozen as fixed obstacles. The ride and sortie cases run the whole
// world's tick instead, where carrier, jets and orders act on each other. Deck positions are (x,
// z) in the carrier's own frame with z towards the bow, and a yaw of 0 looks along +z.
constexpr float kDecksDt       = 1.0f / 30.0f;
// As a slot yaw this faces the stern, since the deck's forward is (sin yaw, cos yaw), which is (0,
// -1) here.
constexpr float kDecksHalfTurn = 3.14159265f;

// A world of flat ground, or of deep water for a carrier that sails, and
// copies of the shipped Carrier and NavalFighter for each case to change.
struct DecksWorld {
    // Stays declared ahead of the two definitions: members are initialised in declaration order,
    // and both copies are looked up through this reference.
    const Rules&                shipped = test::shippedRules();
    // A case edits these copies before it creates units from them, so the shared shipped rules
    // stay as they are for the next case.
    UnitDef                     carrier;
    UnitDef                     fighter;
    // Declared last and so destroyed first, while the definitions its units were created from
    // still exist.
    std::unique_ptr<MatchWorld> world;

    explicit DecksWorld(bool deepWater = false)
        : carrier(*shipped.findUnit("Carrier")), fighter(*shipped.findUnit("NavalFighter")) {
        world = std::make_unique<MatchWorld>(shipped);
        test::layFlatGround(*world, 256, 256);
        if (deepWater) {
            Terrain& t = world->terrain;
            // A floor at -20 m under water levels of 0 m gives 20 m of depth at each vertex.
            std::fill(t.heights.begin(), t.heights.end(), -20.0f);
            t.surfaceHeights.clear();
            t.waterLevels.assign(static_cast<size_t>(t.vertexCount()), 0.0f);
            // Comes after the edits above because the grid is built from the terrain; one built
            // earlier would still describe the flat ground.
            world->navGrid.build(t, {});
        }
    }

    MatchWorld& w() { return *world; }
    Registry&   r() { return world->registry; }
    Jet&        jet(Entity e) { return r().get<Jet>(e); }

    // The vec2 holds world x and z, so its y is the world's z. The default heading of 0 makes deck
    // and world axes agree, and cases that test the rotation pass another.
    Entity addCarrier(glm::vec2 at = {256.0f, 256.0f}, float heading = 0.0f) {
        return w().createUnit(carrier, 0, at, heading);
    }
    // A jet parked on the carrier's lowest free slot.
    Entity addJet(Entity home) {
        const Entity e = w().createUnit(fighter, 0, glm::vec2(0.0f), 0.0f);
        // An EXPECT, because gtest's ASSERT macros return without a value and cannot be used in a
        // function that returns an Entity. The jet needs its home before parkAtSlot can place it
        // on that carrier.
        EXPECT_TRUE(w().homeJet(e, home));
        parkAtSlot(r(), e, jet(e));
        return e;
    }
    // A jet of the carrier in a mode, with no slot of its own.
    Entity addJetInMode(Entity home, int32_t mode, int32_t step = 0) {
        // Sets home, mode and step and leaves the other Jet fields at their defaults. Cases rely
        // on that for lane 0, and set deckPos, lane, speed or stores themselves where the outcome
        // depends on them.
        const Entity e = w().createUnit(fighter, 0, glm::vec2(0.0f), 0.0f);
        jet(e).home    = home;
        jet(e).mode    = mode;
        jet(e).step    = step;
        return e;
    }
    // Calls the deck movement directly for a single jet, without the world's tick: the carrier
    // stays put, and whatever updateJetBases does happens only if the case calls it.
    void deckTick(Entity e) {
        moveJetOnDeck(r(), w().terrain, e, r().get<Transform>(e), r().get<Unit>(e), jet(e), kDecksDt);
    }
};

// Catches the NaN or infinity that normalising a vector of zero length would put into a pose.
bool decksPoseFinite(const Transform& t) {
    return std::isfinite(t.x) && std::isfinite(t.y) && std::isfinite(t.z) && std::isfinite(t.yaw);
}

// ---------------------------------------------------------------------------
// The launch queue
// ---------------------------------------------------------------------------

// Three jets ordered out in one tick line up behind the lane start in the order
// of their entities; a jet of the carrier on final holds them all.
TEST(DeckQueue, ThreeJetsOrderedOutAtOnceQueueAt14_27And40Metres) {
    DecksWorld d;
    // Makes room for the third jet. JetSlot and jetSlotYaws are matched by index, so a slot pushed
    // to one needs its yaw pushed to the other.
    d.carrier.JetSlot.push_back({0.0f, 0.0f});
    d.carrier.jetSlotYaws.push_back(kDecksHalfTurn);
    const Entity        carrier = d.addCarrier();
    std::vector<Entity> jets    = {d.addJet(carrier), d.addJet(carrier), d.addJet(carrier)};
    // It is not in the jets vector and so never gets a deckTick. It stays on final for the whole
    // run, and the queue cannot move up and change the spots being measured.
    d.addJetInMode(carrier, JetFinalApproach);
    for (const Entity e : jets) d.r().emplace<MoveOrder>(e, MoveOrder{.goal = {900.0f, 900.0f}});

    // 900 ticks are 30 s, time enough for the three to leave their slots, reach their spots and
    // turn along the lane.
    for (int32_t tick = 0; tick < 900; ++tick) {
        updateJetBases(d.w(), kDecksDt);
        for (const Entity e : jets) d.deckTick(e);
    }
    // Places in the queue follow the entity bits, so the jets are put in that order before index i
    // is compared with place i.
    std::sort(jets.begin(), jets.end(), [](Entity a, Entity b) { return entityBits(a) < entityBits(b); });
    // The first spot lies 14 m behind the lane start and each further one 13 m more: 14 + 2 x 13 =
    // 40. With the lane starting at z -10, the third jet should stand at z -50.
    const float behind[] = {14.0f, 27.0f, 40.0f};
    for (size_t i = 0; i < jets.size(); ++i) {
        const Jet& jet = d.jet(jets[i]);
        EXPECT_EQ(jet.mode, JetTaxiOut) << i;
        EXPECT_EQ(jet.step, 1) << i << ": waiting at its spot";
        EXPECT_EQ(jet.lane, 0) << i;
        EXPECT_NEAR(jet.deckPos.x, 0.0f, 0.6f) << i;
        EXPECT_NEAR(jet.deckPos.y, -10.0f - behind[i], 0.6f) << i;
        EXPECT_LT(std::fabs(wrapAngle(jet.deckYaw)), 0.01f) << i << ": turned along the lane";
    }
}

// The first in the queue at its spot: may it move up to the lane start?
TEST(DeckQueue, TheFirstInLineWaitsWhileTheLanesAreInUse) {
    // What the other jet is doing. The names ending in Here leave it on lane 0, the lane of the
    // waiting jet.
    enum Other { None, OnFinal, RollingOut, LaunchingHere, LinedUpHere, LaunchingOnLane1, OtherCarrierOnFinal };
    struct Case {
        const char* name;
        Other       other;
        bool        goes;
    };
    const Case cases[] = {
        {"nothing else on deck", None, true},
        {"a jet on final", OnFinal, false},
        {"a jet rolling out", RollingOut, false},
        {"a jet launching from its lane", LaunchingHere, false},
        {"a jet lined up on its lane", LinedUpHere, false},
        {"a jet launching from the other lane", LaunchingOnLane1, true},
        {"another carrier's jet on final", OtherCarrierOnFinal, true},
    };
    for (const Case& k : cases) {
        DecksWorld d;
        // Added in each case, not just the one that uses it, so the cases differ only in the other
        // jet.
        d.carrier.DeckLaunch.push_back(DeckRun{{8.0f, -10.0f}, {8.0f, 40.0f}});
        const Entity carrier = d.addCarrier();
        const Entity first   = d.addJetInMode(carrier, JetTaxiOut, 1);
        // 14 m behind the lane start at z -10, the front spot of the queue, so the jet already
        // stands where it should wait.
        d.jet(first).deckPos = {0.0f, -24.0f};
        d.jet(first).slot    = 0;
        switch (k.other) {
        case OnFinal: d.addJetInMode(carrier, JetFinalApproach); break;
        case RollingOut: d.addJetInMode(carrier, JetLandingRoll); break;
        case LaunchingHere: d.addJetInMode(carrier, JetTakeOffRoll); break;
        // A jet in step 3 is still in taxi mode but already turning onto the lane, so it must hold
        // the queue as a launching one does.
        case LinedUpHere: d.addJetInMode(carrier, JetTaxiOut, 3); break;
        case LaunchingOnLane1: d.jet(d.addJetInMode(carrier, JetTakeOffRoll)).lane = 1; break;
        case OtherCarrierOnFinal: d.addJetInMode(d.addCarrier({100.0f, 100.0f}), JetFinalApproach); break;
        default: break;
        }
        // One tick is enough, because the jet is at its spot and the decision falls in that step:
        // step 2 means it moves up, step 1 that it still waits. The other jet is not stepped and
        // cannot clear the lane meanwhile.
        d.deckTick(first);
        EXPECT_EQ(d.jet(first).step, k.goes ? 2 : 1) << k.name;
        EXPECT_EQ(d.jet(first).mode, JetTaxiOut) << k.name;
    }
}

// The wait for a returning jet asks the flight's inboundJetNear.
TEST(DeckQueue, TheFirstInLineWaitsForAJetReturningWithin360Metres) {
    struct Case {
        const char* name;
        float       distance;
        int32_t     step;
        bool        goes;
    };
    // The two distances lie either side of 360 m. The third case repeats the near one in step 1,
    // to show that being close does not count until the jet is on its way in.
    const Case cases[] = {
        {"a jet returning 300 m away", 300.0f, 0, false},
        {"a jet returning 400 m away", 400.0f, 0, true},
        {"a jet 300 m away flying its pattern out", 300.0f, 1, true},
    };
    for (const Case& k : cases) {
        DecksWorld    d;
        const Entity carrier  = d.addCarrier({100.0f, 100.0f});
        const Entity first    = d.addJetInMode(carrier, JetTaxiOut, 1);
        d.jet(first).deckPos  = {0.0f, -24.0f};
        const Entity inbound  = d.addJetInMode(carrier, JetReturning, k.step);
        // Level with the carrier in z, so the ground distance is exactly the case's figure. The 60
        // m of height does not change the outcome: on the slant 300 m becomes about 306 and 400
        // about 404, still on the same sides of 360.
        d.r().get<Transform>(inbound) = Transform{100.0f + k.distance, 60.0f, 100.0f, 0.0f};
        d.deckTick(first);
        EXPECT_EQ(d.jet(first).step, k.goes ? 2 : 1) << k.name;
    }
}

TEST(DeckQueue, AFreeLaneWinsOverABusyOneUnlessAKilometreFarther) {
    struct Case {
        const char* name;
        float       lane1Beyond;  // metres from the jet to lane 1's start, less lane 0's 10 m
        int32_t     busyOnLane0;  // other jets of the carrier on lane 0 taxiing or launching
        bool        strangerOnLane0;
        int32_t     expected;
    };
    // The results fit a cost of distance plus 1000 m for each jet on the lane. With one jet on
    // lane 0 that is 1010 m, against 1009 for lane 1 at 999 m farther and 1011 at 1001 m farther.
    // With two jets it is 2010 against 1510. On a tie the lower index wins.
    const Case cases[] = {
        {"both free, the nearer", -5.0f, 0, false, 1},
        {"both free and as near, the first", 0.0f, 0, false, 0},
        {"lane 0 busy, lane 1 999 m farther", 999.0f, 1, false, 1},
        {"lane 0 busy, lane 1 1001 m farther", 1001.0f, 1, false, 0},
        {"lane 0 with two, lane 1 1500 m farther", 1500.0f, 2, false, 1},
        {"another carrier's jet does not count", 500.0f, 0, true, 0},
    };
    for (const Case& k : cases) {
        DecksWorld d;
        // The jet stands at z 0, so lane 0 starts 10 m behind it and lane 1 starts 10 +
        // lane1Beyond metres ahead; -5 puts lane 1 at 5 m, the nearer.
        d.carrier.DeckLaunch = {DeckRun{{0.0f, -10.0f}, {0.0f, 40.0f}},
                                DeckRun{{0.0f, 10.0f + k.lane1Beyond}, {0.0f, 60.0f + k.lane1Beyond}}};
        const Entity carrier = d.addCarrier();
        const Entity e       = d.addJetInMode(carrier, JetParked);
        d.jet(e).deckPos     = {0.0f, 0.0f};
        // The first taxis and the second launches, so the case with two jets shows that both modes
        // count towards a lane.
        for (int32_t i = 0; i < k.busyOnLane0; ++i)
            d.addJetInMode(carrier, i == 0 ? JetTaxiOut : JetTakeOffRoll);
        d.addJetInMode(carrier, JetParked);  // parked jets hold no lane
        // Were this jet counted, lane 0 would cost 1010 m against lane 1's 510 and the answer
        // would be 1; the expected 0 shows that jets are told apart by their home.
        if (k.strangerOnLane0) d.addJetInMode(d.addCarrier({100.0f, 100.0f}), JetTakeOffRoll);
        EXPECT_EQ(chooseLaunchLane(d.r(), e, d.jet(e)), k.expected) << k.name;
    }
}

// ---------------------------------------------------------------------------
// Launching
// ---------------------------------------------------------------------------

// The last turn onto the lane: a ski jump leaves the jet no more stores than it may lift.
TEST(DeckLaunch, LiningUpOnASkiJumpLimitsTheStores) {
    struct Case {
        const char* name;
        float       skiJump;
        int32_t     stores;
        int32_t     storesAfter;
    };
    // The limit acts as a minimum and not as an assignment: 4 stores drop to 2, but 1 stays 1. A
    // SkiJump of 12 stands for a flat deck.
    const Case cases[] = {
        {"a flat deck keeps a full store", 12.0f, 4, 4},
        {"a ski jump keeps SkiJumpAmmo", 18.0f, 4, 2},
        {"a ski jump keeps a smaller store", 18.0f, 1, 1},
    };
    for (const Case& k : cases) {
        DecksWorld d;
        d.carrier.SkiJump    = k.skiJump;
        const Entity carrier = d.addCarrier();
        const Entity e       = d.addJetInMode(carrier, JetTaxiOut, 3);
        // Already on the lane start and in step 3, so a single tick completes the turn, starts the
        // roll and applies the limit.
        d.jet(e).deckPos     = {0.0f, -10.0f};
        d.jet(e).stores      = k.stores;
        d.deckTick(e);
        EXPECT_EQ(d.jet(e).mode, JetTakeOffRoll) << k.name;
        EXPECT_EQ(d.jet(e).stores, k.storesAfter) << k.name;
    }
}

TEST(DeckLaunch, CatapultAndSkiJumpRuns) {
    struct Case {
        const char* name;
        float       skiJump;
        float       acceleration;  // the jet's
        float       boost;         // expected m/s^2 on the deck
    };
    // On a ramp the expected boost is the larger of 1.5 times the jet's acceleration and 22: an
    // acceleration of 5 gives 7.5 and is raised to 22, while 15 gives 22.5 and passes.
    const Case cases[] = {
        {"the shipped flat deck's catapult", 12.0f, 15.0f, 45.0f},
        {"a ski jump, 1.5 x the jet's 15", 18.0f, 15.0f, 22.5f},
        {"a ski jump never below 22", 18.0f, 5.0f, 22.0f},
        {"a ski jump, 1.5 x the jet's 40", 18.0f, 40.0f, 60.0f},
    };
    for (const Case& k : cases) {
        DecksWorld d;
        d.carrier.SkiJump      = k.skiJump;
        d.fighter.Acceleration = k.acceleration;
        // The carrier is turned by 0.4 rad so that a mistake in rotating deck positions into the
        // world shows up in the checks at the lane's end.
        const Entity carrier   = d.addCarrier({256.0f, 256.0f}, 0.4f);
        const float  deck      = d.r().get<Transform>(carrier).y + d.carrier.DeckHeight;
        const Entity e         = d.addJetInMode(carrier, JetTakeOffRoll);
        d.jet(e).deckPos       = {0.0f, -10.0f};
        Unit&      unit        = d.r().get<Unit>(e);
        Transform& t           = d.r().get<Transform>(e);

        float lastSpeed = 0.0f;
        int32_t ticks   = 0;
        // The limit of 300 ticks keeps a jet that never leaves from hanging the test; the mode
        // check after the loop then fails.
        while (d.jet(e).mode == JetTakeOffRoll && ticks < 300) {
            d.deckTick(e);
            ++ticks;
            // The tick in which the jet leaves is not measured: its speed may then be lifted to
            // launch speed and no longer grow by one tick's boost.
            if (d.jet(e).mode != JetTakeOffRoll) break;
            // At 45 m/s^2 each tick adds 1.5 m/s, and at 22.5 it adds 0.75.
            EXPECT_NEAR(unit.speed - lastSpeed, k.boost * kDecksDt, 1e-3f) << k.name << " tick " << ticks;
            lastSpeed = unit.speed;
            // The ramp rises over the lane's last 25 m (the shipped lane runs 50 m from z -10).
            const float along = d.jet(e).deckPos.y + 10.0f;
            // The rise is quadratic. With SkiJump 18, at 37.5 m along the lane g is 0.5 and the
            // deck is 6 x 0.25 = 1.5 m higher; at 50 m it is the full 6 m. With 12 the factor is 0
            // and the height stays level.
            const float g     = std::clamp((along - 25.0f) / 25.0f, 0.0f, 1.0f);
            EXPECT_NEAR(t.y, deck + (k.skiJump - 12.0f) * g * g, 1e-3f) << k.name << " at " << along << " m";
            EXPECT_NEAR(d.jet(e).deckPos.x, 0.0f, 1e-4f) << k.name << ": on the lane line";
        }
        EXPECT_EQ(d.jet(e).mode, JetAirborne) << k.name;
        EXPECT_EQ(d.jet(e).step, 0) << k.name;
        EXPECT_NEAR(t.y, deck + (k.skiJump - 12.0f), 1e-3f) << k.name << ": leaves at the top of the ramp";
        EXPECT_GE(unit.speed, 0.6f * d.fighter.MaxSpeed) << k.name;
        // The lane's end, turned with the carrier.
        const Transform& ship = d.r().get<Transform>(carrier);
        EXPECT_LT(std::fabs(wrapAngle(t.yaw - ship.yaw)), 1e-4f) << k.name;
        // The lane ends 40 m ahead of the carrier's origin. The 2.5 m tolerance leaves room for
        // the last tick's overrun: 50 m at 45 m/s^2 gives about 67 m/s, or 2.2 m in one tick.
        const float endX = ship.x + 40.0f * std::sin(ship.yaw), endZ = ship.z + 40.0f * std::cos(ship.yaw);
        EXPECT_NEAR(t.x, endX, 2.5f) << k.name;
        EXPECT_NEAR(t.z, endZ, 2.5f) << k.name;
    }
}

// A launch lane whose ends coincide runs along the carrier's forward: the jet
// lines up facing the bow and leaves from the lane's start with a sound pose.
TEST(DeckLaunch, ALaneOfNoLengthLaunchesAtItsStart) {
    DecksWorld d;
    // Subtracting the ends gives a zero vector, which has no direction to normalise, so the
    // heading has to come from the carrier.
    d.carrier.DeckLaunch = {DeckRun{{0.0f, -10.0f}, {0.0f, -10.0f}}};
    const Entity carrier = d.addCarrier({256.0f, 256.0f}, 0.3f);
    // Starts from a slot and not in the roll, so that the taxi, the queue spot and the lining up
    // are also worked out from a lane without direction.
    const Entity e       = d.addJet(carrier);
    d.r().emplace<MoveOrder>(e, MoveOrder{.goal = {900.0f, 900.0f}});
    int32_t ticks = 0;
    while (d.jet(e).mode != JetAirborne && ticks < 900) {
        updateJetBases(d.w(), kDecksDt);
        d.deckTick(e);
        ++ticks;
        // Checked after each tick and fatal, so the message names the tick in which a bad value
        // first appears.
        ASSERT_TRUE(decksPoseFinite(d.r().get<Transform>(e))) << ticks;
        ASSERT_TRUE(std::isfinite(d.jet(e).deckPos.x) && std::isfinite(d.jet(e).deckPos.y)) << ticks;
        ASSERT_TRUE(std::isfinite(d.jet(e).deckYaw)) << ticks;
    }
    ASSERT_EQ(d.jet(e).mode, JetAirborne);
    const Transform& t    = d.r().get<Transform>(e);
    const Transform& ship = d.r().get<Transform>(carrier);
    // Within its first tick's run (45 m/s^2 for a thirtieth of a second, twice over).
    const float run = 45.0f * kDecksDt * kDecksDt;
    EXPECT_NEAR(d.jet(e).deckPos.x, 0.0f, 1e-4f);
    EXPECT_NEAR(d.jet(e).deckPos.y, -10.0f + run, 1e-4f);
    EXPECT_LT(std::fabs(wrapAngle(t.yaw - ship.yaw)), 1e-4f) << "facing the bow";
    // The jet leaves at deck z -9.95, so it is 9.95 m behind the carrier's origin along a heading
    // of 0.3.
    EXPECT_NEAR(t.x, ship.x - (10.0f - run) * std::sin(0.3f), 1e-3f);
    EXPECT_NEAR(t.z, ship.z - (10.0f - run) * std::cos(0.3f), 1e-3f);
    // One tick of roll gave just 1.5 m/s, so this holds only because leaving the deck lifts the
    // speed to what flight needs.
    EXPECT_GE(d.r().get<Unit>(e).speed, 0.6f * d.fighter.MaxSpeed);
}

// ---------------------------------------------------------------------------
// Landing
// ---------------------------------------------------------------------------

TEST(DeckLanding, ALandedJetStopsRollingAndTaxisToItsOwnSlot) {
    struct Case {
        const char* name;
        float       laneEnd;  // z of the landing lane's end; it starts at z -40
        float       speed;    // at touchdown
        bool        atLaneEnd;
    };
    // Braking at 40 m/s^2, a jet at 30 m/s is down to 4 after about 11 m, well inside the 50 m
    // lane. From 40 m/s it still has about 28 after 10 m, so there it is the lane's end that stops
    // the roll.
    const Case cases[] = {
        {"the shipped lane: slowed to 4 m/s before its end", 10.0f, 30.0f, false},
        {"a 10 m lane: stopped by its end", -30.0f, 40.0f, true},
    };
    for (const Case& k : cases) {
        DecksWorld d;
        d.carrier.DeckLand   = DeckRun{{0.0f, -40.0f}, {0.0f, k.laneEnd}};
        const Entity carrier = d.addCarrier({256.0f, 256.0f}, -0.6f);
        // Keeps slot 0 taken, so the landing jet owns slot 1 and a taxi to the first slot in the
        // list would be noticed.
        d.addJet(carrier);  // slot 0
        const Entity e = d.addJet(carrier);
        ASSERT_EQ(d.jet(e).slot, 1);
        Jet& jet              = d.jet(e);
        jet.mode              = JetLandingRoll;
        jet.deckPos           = {0.0f, -40.0f};
        // Touches down 0.3 rad off the lane's direction, though the roll must still follow the
        // lane line.
        jet.deckYaw           = 0.3f;
        // Left running on purpose: parking has to set it back to 0, which is checked at the end.
        jet.rearmTimer        = 3.0f;
        Unit& unit            = d.r().get<Unit>(e);
        unit.speed            = k.speed;

        int32_t ticks = 0;
        while (jet.mode == JetLandingRoll && ticks < 300) {
            d.deckTick(e);
            ++ticks;
        }
        ASSERT_EQ(jet.mode, JetTaxiBack) << k.name;
        EXPECT_EQ(jet.step, 0) << k.name;
        EXPECT_NEAR(jet.deckPos.x, 0.0f, 1e-4f) << k.name << ": on the lane line";
        if (k.atLaneEnd) {
            EXPECT_NEAR(jet.deckPos.y, k.laneEnd, 1e-4f) << k.name;
            EXPECT_GT(unit.speed, 4.0f) << k.name;
        } else {
            EXPECT_LT(jet.deckPos.y, k.laneEnd) << k.name;
            EXPECT_LE(unit.speed, 4.0f) << k.name;
            // The roll ends in the first tick at or below 4 m/s, so the speed can be under that by
            // no more than one tick's braking, 40 / 30 = 1.33 m/s.
            EXPECT_GT(unit.speed, 4.0f - 40.0f * kDecksDt) << k.name;
        }

        // The count carries on from the landing roll, so roll and taxi share a budget of 1200
        // ticks, 40 s.
        while (jet.mode != JetParked && ticks < 1200) {
            d.deckTick(e);
            ++ticks;
        }
        ASSERT_EQ(jet.mode, JetParked) << k.name;
        // Compared exactly, as parking must set the slot's own position and yaw and not stop
        // somewhere near them; otherwise small errors would add up over sorties.
        EXPECT_EQ(jet.deckPos, d.carrier.JetSlot[1]) << k.name;
        EXPECT_EQ(jet.deckYaw, d.carrier.jetSlotYaws[1]) << k.name;
        EXPECT_EQ(jet.rearmTimer, 0.0f) << k.name;
        const Transform& t    = d.r().get<Transform>(e);
        const glm::vec2  slot = d.w().jetSlotPosition(jet);
        EXPECT_NEAR(t.x, slot.x, 1e-3f) << k.name;
        EXPECT_NEAR(t.z, slot.y, 1e-3f) << k.name;
        EXPECT_LT(std::fabs(wrapAngle(t.yaw - d.w().jetSlotYaw(jet))), 1e-5f) << k.name;
    }
}

// ---------------------------------------------------------------------------
// A carrier under way
// ---------------------------------------------------------------------------

TEST(DeckRide, ParkedJetsRideAMovingTurningCarrierOnTheirSlots) {
    // Deep water, because the carrier has to sail here.
    DecksWorld    d(true);
    const Entity carrier = d.addCarrier();
    const Entity jets[]  = {d.addJet(carrier), d.addJet(carrier)};
    // The goal bears about 1.35 rad from the starting heading of 0, so the carrier must turn as
    // well as move.
    d.w().sendUnitTo(carrier, {450.0f, 300.0f});
    for (int32_t tick = 0; tick < 300; ++tick) {
        d.w().tick(kDecksDt);
        const Transform& ship = d.r().get<Transform>(carrier);
        for (const Entity e : jets) {
            const Jet&       jet  = d.jet(e);
            const Transform& t    = d.r().get<Transform>(e);
            const glm::vec2  slot = d.w().jetSlotPosition(jet);
            ASSERT_EQ(jet.mode, JetParked) << tick;
            // Slot and jet are read after the same tick. A jet placed from the carrier's previous
            // pose would trail by a tick's travel, about 7 cm at 2 m/s, far outside this
            // tolerance.
            ASSERT_NEAR(t.x, slot.x, 1e-3f) << tick;
            ASSERT_NEAR(t.z, slot.y, 1e-3f) << tick;
            ASSERT_NEAR(t.y, ship.y + d.carrier.DeckHeight, 1e-3f) << tick;
            ASSERT_LT(std::fabs(wrapAngle(t.yaw - d.w().jetSlotYaw(jet))), 1e-5f) << tick;
        }
    }
    const Transform& ship = d.r().get<Transform>(carrier);
    // Without these two checks a carrier that never moved would pass the test.
    EXPECT_GT(std::hypot(ship.x - 256.0f, ship.z - 256.0f), 20.0f) << "it sailed";
    EXPECT_GT(std::fabs(wrapAngle(ship.yaw)), 0.3f) << "and turned";
}

TEST(DeckRide, TheCarrierKeepsItsHeadingWhileAJetLandsOrLaunches) {
    struct Case {
        const char* name;
        int32_t     mode;
    };
    const Case cases[] = {
        {"a jet rolling out", JetLandingRoll},
        {"a jet launching", JetTakeOffRoll},
    };
    for (const Case& k : cases) {
        DecksWorld    d(true);
        const Entity carrier = d.addCarrier();
        const Entity e       = d.addJet(carrier);
        Jet&         jet     = d.jet(e);
        jet.mode             = k.mode;
        // Each jet begins at the start of the lane its mode uses, z -40 for landing and z -10 for
        // launching, so the roll lasts for several ticks.
        jet.deckPos          = k.mode == JetLandingRoll ? glm::vec2(0.0f, -40.0f) : glm::vec2(0.0f, -10.0f);
        jet.deckYaw          = 0.0f;
        d.r().get<Unit>(e).speed = k.mode == JetLandingRoll ? 30.0f : 0.0f;
        d.w().sendUnitTo(carrier, {450.0f, 256.0f});  // a quarter turn to starboard

        int32_t busyTicks = 0;
        for (int32_t tick = 0; tick < 120; ++tick) {
            // Copied before the tick, so that it can be compared with the heading the tick leaves
            // behind.
            const float yaw = d.r().get<Transform>(carrier).yaw;
            d.w().tick(kDecksDt);
            // The heading is held only while the deck is in use; once the jet has cleared the lane
            // the carrier may turn towards its goal, and those ticks are passed over.
            if (!d.r().get<Carrier>(carrier).deckBusy) continue;
            ++busyTicks;
            // Exact equality: on a busy deck the yaw must not be touched at all, as even a small
            // turn would swing the lane under the rolling jet.
            ASSERT_EQ(d.r().get<Transform>(carrier).yaw, yaw) << k.name << " tick " << tick;
        }
        // Guards against passing with no busy tick at all, in which case the heading would never
        // have been compared.
        EXPECT_GT(busyTicks, 0) << k.name;
    }
}

// ---------------------------------------------------------------------------
// Whole sorties
// ---------------------------------------------------------------------------

// Jets sent on an attack-move 600 m away take off, reach the point, spend
// their rounds, come back, park on their own slots and rearm, tick by tick.
// The shipped NavalFighter flies at 60 m: more than the usual sink loses over a
// carrier's 70 m glide, so its final descends with the glide slope.
TEST(JetSortie, EveryJetFliesOutAndParksOnItsOwnSlotAgain) {
    struct Case {
        const char* name;
        bool        carrier;
        int32_t     jets;
        float       flyHeight;  // 0: the shipped one
    };
    const Case cases[] = {
        {"an Airfield with four Fighters", false, 4, 0.0f},
        {"a Carrier with two NavalFighters", true, 2, 0.0f},
        {"a Carrier with two NavalFighters flying at 20 m", true, 2, 20.0f},
    };
    for (const Case& k : cases) {
        const Rules& rules = test::shippedRules();
        MatchWorld   w(rules);
        test::layFlatGround(w, 512, 512);
        if (k.carrier) {
            // The sea is laid for the carrier alone, since the Airfield needs the ground. As in
            // DecksWorld, the grid is built after the terrain is changed.
            std::fill(w.terrain.heights.begin(), w.terrain.heights.end(), -20.0f);
            w.terrain.surfaceHeights.clear();
            w.terrain.waterLevels.assign(static_cast<size_t>(w.terrain.vertexCount()), 0.0f);
            w.navGrid.build(w.terrain, {});
        }
        const glm::vec2 at(300.0f, 300.0f);
        const Entity    base = k.carrier ? w.createUnit(*rules.findUnit("Carrier"), 0, at, 0.0f)
                                         : w.createStructure(0, *rules.findBuilding("Airfield"), at, true, 0);
        // A copy, so the fly height can be changed for one case without touching the shared rules.
        UnitDef         def  = *rules.findUnit(k.carrier ? "NavalFighter" : "Fighter");
        if (k.flyHeight > 0.0f) def.FlyHeight = k.flyHeight;
        std::vector<Entity> jets;
        for (int32_t i = 0; i < k.jets; ++i) {
            const Entity e = w.createUnit(def, 0, at, 0.0f);
            // Jets are homed one after another, so jet i gets slot i, which the checks after the
            // flight rely on.
            ASSERT_TRUE(w.homeJet(e, base));
            Jet& jet = w.registry.get<Jet>(e);
            jet.mode = JetParked;
            parkAtSlot(w.registry, e, jet);
            jets.push_back(e);
        }
        Command c;
        c.kind  = CommandKind::AttackMove;
        c.seat  = 0;
        c.units = jets;
        c.point = at + glm::vec2(600.0f, 0.0f);
        // Queued like any other command and taken up by the world's own tick, so the sortie
        // includes handling the order as well as flying it.
        w.pendingCommands.push_back(c);

        const float size = 1024.0f;
        // One flag per jet, set when it first circles the point. It separates a jet that has come
        // back from one that has not left yet.
        std::vector<uint8_t> flew(jets.size(), 0);
        int32_t              tick = 0;
        bool                 home = false;
        // Ends at the first tick in which all the jets are home, or after 9000 ticks, 300 s of
        // simulated time.
        for (; tick < 9000 && !home; ++tick) {
            w.tick(kDecksDt);
            home = true;
            for (size_t i = 0; i < jets.size(); ++i) {
                // Comes before the lookups below, because fetching components of an entity that no
                // longer exists is not allowed.
                ASSERT_TRUE(w.registry.valid(jets[i])) << k.name << " jet " << i << " tick " << tick;
                const Transform& t   = w.registry.get<Transform>(jets[i]);
                Jet&             jet = w.registry.get<Jet>(jets[i]);
                ASSERT_TRUE(decksPoseFinite(t)) << k.name << " jet " << i << " tick " << tick;
                ASSERT_TRUE(t.x >= 0.0f && t.x <= size && t.z >= 0.0f && t.z <= size) << k.name << " " << tick;
                // Circling the point, it fires everything it has: home to rearm.
                if (jet.orbitTurned > 0.0f && !flew[i]) {
                    // The flag also makes this happen once per jet; emptying it again on a later
                    // tick could undo the rearming the test waits for.
                    flew[i]    = 1;
                    jet.stores = 0;
                    jet.rounds = {0, 0, 0, 0};
                }
                // Without the flew flag the loop would end on the first tick, when the jets are
                // still parked with full stores.
                home = home && flew[i] && jet.mode == JetParked && jet.stores == def.Ammo;
            }
        }
        EXPECT_TRUE(home) << k.name << " after " << tick << " ticks";
        for (size_t i = 0; i < jets.size(); ++i) {
            const Jet&       jet  = w.registry.get<Jet>(jets[i]);
            const Transform& t    = w.registry.get<Transform>(jets[i]);
            const glm::vec2  slot = w.jetSlotPosition(jet);
            EXPECT_EQ(jet.home, base) << k.name << " jet " << i;
            EXPECT_EQ(jet.slot, static_cast<int32_t>(i)) << k.name << " jet " << i;
            EXPECT_LT(std::hypot(t.x - slot.x, t.z - slot.y), 0.5f) << k.name << " jet " << i;
            // The loop waits for stores alone, so this checks separately that rearming also
            // refilled the primary weapon's rounds, which were set to 0 over the target.
            EXPECT_EQ(jet.rounds[0], def.primaryWeapon->Ammo) << k.name << " jet " << i;
        }
    }
}

}  // namespace
}  // namespace bkn
