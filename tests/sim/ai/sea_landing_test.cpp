// Sea landings: when one starts and where it lands, loading, the crossing,
// giving up late, and what the landed units attack.

#include "sim/ai/computer_player.h"

#include "sim/ai/sea_stage.h"
#include "sim/components.h"
#include "sim/match_world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <vector>

#include <glm/geometric.hpp>

namespace bkn::sea_landing_test {

using sea_stage::kEnemy;
using sea_stage::kSeat;
using sea_stage::Stage;
using sea_stage::Water;

// A multiple of 150, so in the full run at the end the first army check falls on the very first
// tick.
constexpr uint64_t kNow = 12000;
// The starts face each other across the channel; the first candidate on the
// enemy's shore, 60 m short of its start, is firm ground 7 m from ship water.
constexpr glm::vec2 kOwnStart     = {128.0f, 40.0f};
constexpr glm::vec2 kEnemyStart   = {128.0f, 216.0f};
constexpr glm::vec2 kFirstLanding = {128.0f, 156.0f};
// 20 m from the own start and 96 m from the first landing point, which is the trip behind most of
// the crossing deadlines below.
constexpr glm::vec2 kCarrierAt    = {128.0f, 60.0f};

// The candidate lies on the line between the starts, up to the nudge that keeps its direction defined.
bool nearPoint(glm::vec2 a, glm::vec2 b) { return glm::length(a - b) < 0.01f; }

// A stage set to the first tick at which a landing may start. Apart from the full run at the end,
// tests drive the landing through step() and change positions, cargo and orders by hand between
// the calls, so a phase can be checked without simulating any movement.
struct LandingStage : Stage {
    explicit LandingStage(Water water = Water::Channel) : Stage(water) {
        world.starts[kSeat]  = kOwnStart;
        world.starts[kEnemy] = kEnemyStart;
        world.tickCount      = kNow;
        perception.thinkTick = kNow;
        // Equal to the current tick, so the wait for the first wave is just over; one tick later
        // and no landing would start.
        army.firstWaveTick   = kNow;
    }
    // Units in a row from the point, 5 m apart, east or west.
    std::vector<Entity> row(const UnitDef& def, int32_t count, glm::vec2 from, float step = 5.0f) {
        return units(def, count, from, {step, 0.0f});
    }
    // Calls the landing logic for a given tick without running the world. Old commands are dropped
    // first, so what is in the queue afterwards comes from this call alone. They are not carried
    // out either, which is why a carrier that was sent across still has no MoveOrder unless a test
    // adds one.
    void step(uint64_t tick) {
        world.tickCount      = tick;
        perception.thinkTick = tick;
        world.pendingCommands.clear();
        army.runSeaLanding(context, perception);
    }
    // The unit goes aboard: it leaves the registry and becomes a record of the carrier.
    void board(Entity unit, Entity carrier) {
        // The reference points into the registry, so the cargo record has to be made before the
        // entity is destroyed.
        const Unit& u = world.registry.get<Unit>(unit);
        world.registry.get<Cargo>(carrier).items.push_back(CargoItem{u.def, 100.0f, -1, false});
        world.registry.destroy(unit);
    }
};

// ---------------------------------------------------------------------------
// Starting
// ---------------------------------------------------------------------------

struct StartCase {
    const char* name;
    Water       water;
    // Runs once the units are made, because two of the set-ups look up the carrier, and before the
    // step. A plain function pointer is enough, as the lambdas capture nothing.
    void (*setUp)(LandingStage&);
    int32_t     tanks;     // in a row from 10 m east of the carrier, going east
    int32_t     riflemen;  // in a row from 45 m west of it, going west
    bool        starts;
    // Counted from the front of the row, that is, from the unit nearest to the carrier.
    int32_t     tanksTaken;
    int32_t     riflemenTaken;
};

TEST(SeaLandingStart, WhenALandingSetsOut) {
    // The deck holds four tanks, and at least half of it must be filled: two tanks start a landing
    // and one does not. Riflemen sit in six seats of their own, so they neither make up a half
    // load nor take a tank's place.
    const StartCase cases[] = {
        {"two tanks fill half the deck: it starts", Water::Channel, [](LandingStage&) {}, 2, 0, true, 2, 0},
        {"four tanks and more: as many as the deck holds", Water::Channel, [](LandingStage&) {}, 6, 0, true, 4, 0},
        {"no landing when the starts share their ground", Water::None, [](LandingStage&) {}, 2, 0, false, 0, 0},
        {"none before the first wave's tick", Water::Channel,
         [](LandingStage& st) { st.army.firstWaveTick = kNow + 1; }, 2, 0, false, 0, 0},
        {"none before the next attempt", Water::Channel,
         [](LandingStage& st) { st.army.landing.nextAttempt = kNow + 1; }, 2, 0, false, 0, 0},
        {"one tank is under half a load", Water::Channel, [](LandingStage&) {}, 1, 0, false, 0, 0},
        {"infantry take seats, not deck: six and a tank stay", Water::Channel, [](LandingStage&) {}, 1, 6, false,
         0, 0},
        {"six riflemen ride with two tanks, the seventh stays", Water::Channel, [](LandingStage&) {}, 2, 7, true,
         2, 6},
        {"a carrier beyond 200 m from home is not used", Water::Channel,
         [](LandingStage& st) {
             // z 241 is 201 m from the own start at z 40, just past the limit. The first entity of
             // the view is the carrier, the one unit with Cargo that this test creates.
             st.world.registry.get<Transform>(st.world.registry.view<Cargo>().entities()[0]).z = 241.0f;
         },
         2, 0, false, 0, 0},
        {"a carrier away on a landing is not used", Water::Channel,
         [](LandingStage& st) { st.army.groupOf[st.world.registry.view<Cargo>().entities()[0]] = -1; }, 2, 0,
         false, 0, 0},
    };
    for (const StartCase& c : cases) {
        LandingStage st(c.water);
        const Entity              carrier  = st.unit(st.hovercraft, kCarrierAt);
        const std::vector<Entity> tanks    = st.row(st.tank, c.tanks, kCarrierAt + glm::vec2(10.0f, 0.0f));
        const std::vector<Entity> riflemen =
            st.row(st.rifleman, c.riflemen, kCarrierAt - glm::vec2(45.0f, 0.0f), -5.0f);
        c.setUp(st);

        st.step(kNow);
        const LandingOp& landing = st.army.landing;
        if (!c.starts) {
            EXPECT_EQ(landing.phase, 0) << c.name;
            EXPECT_TRUE(st.world.pendingCommands.empty()) << c.name;
            EXPECT_TRUE(landing.units.empty()) << c.name;
            // The carrier field stays null as well, so a refused start leaves no half-made landing
            // behind.
            EXPECT_EQ(landing.carrier, kNullEntity) << c.name;
            continue;
        }
        // Nearest first: the tanks 10 to 35 m off, then the riflemen from 45 m.
        std::vector<Entity> taken(tanks.begin(), tanks.begin() + c.tanksTaken);
        taken.insert(taken.end(), riflemen.begin(), riflemen.begin() + c.riflemenTaken);
        EXPECT_EQ(landing.phase, 1) << c.name;
        EXPECT_EQ(landing.carrier, carrier) << c.name;
        EXPECT_EQ(landing.units, taken) << c.name;
        EXPECT_TRUE(nearPoint(landing.landingPoint, kFirstLanding)) << c.name;
        // Loading may take 1800 ticks, one minute at 30 ticks a second.
        EXPECT_EQ(landing.deadline, kNow + 1800) << c.name;
        // Group -1 reserves a unit for the landing without putting it into a task group. Comparing
        // the whole map also shows that those left behind, such as the fifth and sixth tank, stay
        // free.
        std::map<Entity, int32_t> reserved{{carrier, -1}};
        for (const Entity e : taken) reserved[e] = -1;
        EXPECT_EQ(st.army.groupOf, reserved) << c.name;

        ASSERT_EQ(st.world.pendingCommands.size(), 2u) << c.name;
        // The carrier is sent to the spot where it already is, ahead of the boarding order, so it
        // stays put while the others come to it.
        const Command& wait = st.world.pendingCommands[0];
        EXPECT_EQ(wait.kind, CommandKind::Move) << c.name;
        EXPECT_EQ(wait.units, std::vector<Entity>{carrier}) << c.name;
        EXPECT_EQ(wait.point, kCarrierAt) << c.name;
        const Command& board = st.world.pendingCommands[1];
        EXPECT_EQ(board.kind, CommandKind::Board) << c.name;
        EXPECT_EQ(board.seat, kSeat) << c.name;
        // One order carries the whole party, in the order in which it was picked.
        EXPECT_EQ(board.units, taken) << c.name;
        EXPECT_EQ(board.target, carrier) << c.name;
        EXPECT_EQ(board.city, -1) << c.name;
    }
}

TEST(SeaLandingStart, TheLandingPointKeepsOutOfGroundFire) {
    struct Case {
        const char* name;
        float       range;       // of the known structure's weapon at (128, 190)
        bool        shipsOnly;
        bool        found;
        bool        first;       // the first candidate is taken
    };
    // A known weapon that fires at ground units must be farther away than its range plus 15 m. The
    // first candidate is 190 - 156 = 34 m from the structure: with range 18 the limit is 33 and it
    // passes, with 19 the limit is 34 and it fails.
    const Case cases[] = {
        {"nothing near: the first candidate", 0.0f, false, true, true},
        {"a bunker 34 m off reaching 40 m: a point beyond 55 m", 40.0f, false, true, false},
        {"a bunker reaching 18 m: 33 m is out of reach", 18.0f, false, true, true},
        {"a bunker reaching 19 m: 34 m is within its range and 15 m", 19.0f, false, true, false},
        {"a gun that fires only at ships does not count", 40.0f, true, true, true},
        {"a fortress covering the whole shore: try again in 3600 ticks", 300.0f, false, false, false},
    };
    for (const Case& c : cases) {
        LandingStage st;
        st.unit(st.hovercraft, kCarrierAt);
        st.row(st.tank, 2, kCarrierAt + glm::vec2(10.0f, 0.0f));
        // Range 0 stands for no structure at all.
        if (c.range > 0.0f) {
            WeaponDef& gun = st.s.rules.weapons.findOrAdd("ShoreGun");
            gun.Range      = c.range;
            gun.shipsOnly  = c.shipsOnly;
            // The two flags go together here: the ship gun hits ships and nothing else, the other
            // gun does not hit ships. The points ruled out in this test are therefore ruled out by
            // fire on the ground, not by danger to the carrier.
            gun.hitsShips  = c.shipsOnly;
            BuildingDef& post = test::addBuilding(st.s.rules, "ShorePost", 4.0f, 4.0f);
            post.Weapon       = &gun;
            st.know(post, {128.0f, 190.0f});
        }

        st.step(kNow);
        const LandingOp& landing = st.army.landing;
        if (!c.found) {
            EXPECT_EQ(landing.phase, 0) << c.name;
            // No spot was found, so the search is put off for 3600 ticks, two minutes, instead of
            // being repeated at the next check.
            EXPECT_EQ(landing.nextAttempt, kNow + 3600) << c.name;
            EXPECT_TRUE(st.world.pendingCommands.empty()) << c.name;
            continue;
        }
        EXPECT_EQ(landing.phase, 1) << c.name;
        if (c.first) {
            EXPECT_TRUE(nearPoint(landing.landingPoint, kFirstLanding)) << c.name;
            continue;
        }
        // With range 40 the point must be more than 55 m from the structure and yet 60 to 88 m
        // from the enemy start, so the first candidate's place will not do. A point at (72, 190),
        // for one, fits both distances: 56 m from the structure and about 62 m from the start.
        EXPECT_GT(glm::length(landing.landingPoint - glm::vec2(128.0f, 190.0f)), c.range + 15.0f) << c.name;
        EXPECT_GE(glm::length(landing.landingPoint - kEnemyStart), 60.0f) << c.name;
        EXPECT_LT(glm::length(landing.landingPoint - kEnemyStart), 88.0f) << c.name;
        // Distance alone does not make a point usable: its cell must also be open to ground units,
        // or the tanks could not drive off there.
        EXPECT_FALSE(st.world.navGrid.isBlocked(st.world.navGrid.cellOf(landing.landingPoint), MoveGround))
            << c.name;
    }
}

// An enemy start from a mission's word, far off the map: the search ends at the map's size.
TEST(SeaLandingStart, AStartFarOffTheMapEndsTheSearch) {
    LandingStage st;
    // A point 60 m short of this start is still far outside the map, so no candidate near it can
    // be used. The result has to be the same as for a fully covered shore, a new attempt after
    // 3600 ticks, and not a walk over millions of metres.
    st.world.starts[kEnemy] = {128.0f, 4.0e6f};
    st.unit(st.hovercraft, kCarrierAt);
    st.row(st.tank, 2, kCarrierAt + glm::vec2(10.0f, 0.0f));
    st.step(kNow);
    EXPECT_EQ(st.army.landing.phase, 0);
    EXPECT_EQ(st.army.landing.nextAttempt, kNow + 3600);
    EXPECT_TRUE(st.world.pendingCommands.empty());
}

// ---------------------------------------------------------------------------
// Loading and crossing
// ---------------------------------------------------------------------------

// A landing that has sent two tanks aboard at kNow.
struct Loading : LandingStage {
    Entity              carrier;
    std::vector<Entity> tanks;
    // Leaves the landing in phase 1, with its deadline at kNow + 1800 and the tanks 10 and 15 m
    // east of the carrier. The boarding order is not carried out, so a test has to call board() or
    // add a BoardOrder for a tank itself.
    Loading() {
        carrier = unit(hovercraft, kCarrierAt);
        tanks   = row(tank, 2, kCarrierAt + glm::vec2(10.0f, 0.0f));
        step(kNow);
    }
};

TEST(SeaLandingLoading, WaitsForStragglersThenSetsOut) {
    struct Case {
        const char* name;
        uint64_t    tick;
        bool        straggler;  // the second tank is still on its way aboard
        int32_t     phase;
    };
    // The loading deadline is kNow + 1800. At kNow + 1199 there are 601 ticks left and the carrier
    // waits; at kNow + 1200 there are 600 and it leaves without the straggler. With both tanks
    // aboard there is nothing to wait for.
    const Case cases[] = {
        {"still boarding, time to spare: waits", kNow + 1199, true, 1},
        {"still boarding, 600 ticks left: sets out", kNow + 1200, true, 2},
        {"all aboard: sets out", kNow + 30, false, 2},
    };
    for (const Case& c : cases) {
        Loading st;
        st.board(st.tanks[0], st.carrier);
        // The BoardOrder is what tells a straggler from a unit that has given up boarding; without
        // it the carrier would have nobody to wait for.
        if (c.straggler)
            st.world.registry.emplace<BoardOrder>(st.tanks[1], BoardOrder{st.carrier, 0});
        else
            st.board(st.tanks[1], st.carrier);

        st.step(c.tick);
        const LandingOp& landing = st.army.landing;
        EXPECT_EQ(landing.phase, c.phase) << c.name;
        if (c.phase == 1) {
            EXPECT_TRUE(st.world.pendingCommands.empty()) << c.name;
            continue;
        }
        // Setting out ends the loading list. A straggler is thereby released and free for other
        // work, and the carrier alone stays reserved.
        EXPECT_TRUE(landing.units.empty()) << c.name;
        EXPECT_EQ(st.army.groupOf, (std::map<Entity, int32_t>{{st.carrier, -1}})) << c.name;
        // 96 m at 10 m/s: 2 x 9.6 + 60 s is under the 240 s floor.
        EXPECT_EQ(landing.deadline, c.tick + 240 * 30) << c.name;
        ASSERT_EQ(st.world.pendingCommands.size(), 1u) << c.name;
        EXPECT_EQ(st.world.pendingCommands[0].kind, CommandKind::Move) << c.name;
        EXPECT_EQ(st.world.pendingCommands[0].units, std::vector<Entity>{st.carrier}) << c.name;
        EXPECT_EQ(st.world.pendingCommands[0].point, landing.landingPoint) << c.name;
    }
}

TEST(SeaLandingLoading, ACrossingDeadlineGrowsWithTheTrip) {
    Loading st;
    st.board(st.tanks[0], st.carrier);
    st.board(st.tanks[1], st.carrier);
    // The way to the landing point is now 120 m in x and 96 m in z, about 153.7 m in a straight
    // line.
    st.world.registry.get<Transform>(st.carrier).x = 8.0f;   // 120 m west: 156 m from the landing point
    st.world.registry.get<Transform>(st.carrier).z = 60.0f;
    // At 1 m/s the seconds equal the metres, so twice the trip plus 60 s comes to about 367 s,
    // well over the 240 s floor.
    st.hovercraft.MaxSpeed                          = 1.0f;
    const float trip = glm::length(st.army.landing.landingPoint - glm::vec2(8.0f, 60.0f));
    st.step(kNow + 30);
    EXPECT_EQ(st.army.landing.phase, 2);
    // About 11020 ticks after setting out. The sum is done in double and cut to whole ticks at the
    // end, and the comparison is exact, so a change in rounding shows up here.
    EXPECT_EQ(st.army.landing.deadline, kNow + 30 + uint64_t((2.0 * double(trip) + 60.0) * 30.0));
}

TEST(SeaLandingCrossing, UnloadsOnlyAshoreAtThePoint) {
    struct Case {
        const char* name;
        glm::vec2   at;
        bool        afloat;
        bool        moveOrder;
        bool        unloads;
        bool        moveAgain;
    };
    // The radius for unloading ends between 17 and 19 m, and the carrier must also have ground
    // under it: at the very point but afloat it is steered on. A carrier that already has a move
    // order is left to it, so it does not get a new one at each check.
    const Case cases[] = {
        {"ashore 17 m from the point: unloads", kFirstLanding + glm::vec2(0.0f, 17.0f), false, false, true, false},
        {"afloat at the point: steered on", kFirstLanding, true, false, false, true},
        {"19 m off without orders: steered on", kFirstLanding + glm::vec2(0.0f, 19.0f), false, false, false, true},
        {"19 m off and under way: left alone", kFirstLanding + glm::vec2(0.0f, 19.0f), false, true, false, false},
    };
    for (const Case& c : cases) {
        Loading st;
        st.board(st.tanks[0], st.carrier);
        st.board(st.tanks[1], st.carrier);
        st.step(kNow + 30);
        ASSERT_EQ(st.army.landing.phase, 2) << c.name;
        // Puts the carrier in place by hand; the y of a map point is the z of the world.
        Transform& t = st.world.registry.get<Transform>(st.carrier);
        t.x          = c.at.x;
        t.z          = c.at.y;
        st.world.registry.get<Unit>(st.carrier).swimming = c.afloat ? 1 : 0;
        if (c.moveOrder) st.world.registry.emplace<MoveOrder>(st.carrier, MoveOrder{.goal = kFirstLanding});
        // Stands far from the landing and takes no part in it, to show that the list made at
        // unloading covers the whole seat.
        const Entity harvester = st.unit(st.harvester, kOwnStart);

        st.step(kNow + 600);
        const LandingOp& landing = st.army.landing;
        if (!c.unloads) {
            EXPECT_EQ(landing.phase, 2) << c.name;
            ASSERT_EQ(st.world.pendingCommands.size(), c.moveAgain ? 1u : 0u) << c.name;
            if (c.moveAgain) {
                EXPECT_EQ(st.world.pendingCommands[0].kind, CommandKind::Move) << c.name;
                EXPECT_EQ(st.world.pendingCommands[0].point, landing.landingPoint) << c.name;
            }
            continue;
        }
        EXPECT_EQ(landing.phase, 3) << c.name;
        // Unloading gets 450 ticks, 15 s, counted from the tick at which it starts.
        EXPECT_EQ(landing.deadline, kNow + 600 + 450) << c.name;
        // Everything the seat has ashore now; the tanks aboard are not entities.
        std::vector<Entity> listed = landing.units;
        // The order of the list is not part of what is checked, so both sides are sorted first.
        std::sort(listed.begin(), listed.end());
        std::vector<Entity> ashore{harvester, st.carrier};
        std::sort(ashore.begin(), ashore.end());
        EXPECT_EQ(listed, ashore) << c.name;
        ASSERT_EQ(st.world.pendingCommands.size(), 1u) << c.name;
        const Command& unload = st.world.pendingCommands[0];
        EXPECT_EQ(unload.kind, CommandKind::Unload) << c.name;
        EXPECT_EQ(unload.units, std::vector<Entity>{st.carrier}) << c.name;
        EXPECT_EQ(unload.target, kNullEntity) << c.name;
    }
}

// ---------------------------------------------------------------------------
// Giving up
// ---------------------------------------------------------------------------

TEST(SeaLandingEnd, ALateOrLostCarrierEndsTheLanding) {
    struct Case {
        const char* name;
        bool        crossing;  // else still loading
        bool        late;
        bool        lost;
        bool        ends;
    };
    const Case cases[] = {
        {"loading on time", false, false, false, false},
        {"loading late: the carrier turns home, the boarders stop", false, true, false, true},
        {"crossing on time", true, false, false, false},
        {"crossing late: the carrier turns home", true, true, false, true},
        {"the carrier sunk while crossing", true, false, true, true},
    };
    for (const Case& c : cases) {
        Loading st;
        // One tank is aboard and one still under way, so the loading neither ends for want of
        // cargo nor completes.
        st.board(st.tanks[0], st.carrier);
        st.world.registry.emplace<BoardOrder>(st.tanks[1], BoardOrder{st.carrier, 0});
        uint64_t tick = kNow + 30;
        if (c.crossing) {
            // Exactly 600 ticks before the loading deadline, so the carrier leaves with one tank
            // and the other is dropped from the landing.
            st.step(kNow + 1200);  // sets out without the straggler
            ASSERT_EQ(st.army.landing.phase, 2) << c.name;
            // The very tick of the crossing deadline, 7200 ticks after setting out, which still
            // counts as on time; one tick more is late.
            tick = kNow + 1200 + 240 * 30;
            // Marks the carrier as under way, so that the case on time does not get a fresh order
            // to steer on.
            st.world.registry.emplace<MoveOrder>(st.carrier, MoveOrder{.goal = kFirstLanding});
        }
        // Read before the step, because giving up sets it back to 0.
        const uint64_t deadline = st.army.landing.deadline;
        if (c.late) tick = deadline + 1;
        if (c.lost) st.world.registry.destroy(st.carrier);

        st.step(tick);
        const LandingOp& landing = st.army.landing;
        if (!c.ends) {
            EXPECT_EQ(landing.phase, c.crossing ? 2 : 1) << c.name;
            EXPECT_TRUE(st.world.pendingCommands.empty()) << c.name;
            continue;
        }
        EXPECT_EQ(landing.phase, 0) << c.name;
        EXPECT_EQ(landing.carrier, kNullEntity) << c.name;
        EXPECT_TRUE(landing.units.empty()) << c.name;
        EXPECT_EQ(landing.landingPoint, glm::vec2(0.0f)) << c.name;
        EXPECT_EQ(landing.deadline, 0u) << c.name;
        // Giving up sets no pause, unlike a search that finds no shore, so the time of the next
        // attempt does not hold back a new landing.
        EXPECT_EQ(landing.nextAttempt, 0u) << c.name;
        EXPECT_TRUE(st.army.groupOf.empty()) << c.name;
        // The carrier's way home comes first, then the halt for a boarder. A sunk carrier gets no
        // order, so that case expects an empty queue.
        std::vector<Command> expected;
        if (!c.lost) {
            Command home;
            home.seat  = kSeat;
            home.units = {st.carrier};
            // The start itself need not be open to the carrier, so it heads for the nearest place
            // that an amphibious unit can enter.
            home.point = st.world.navGrid.nearestPassable(kOwnStart, MoveAmphibious);
            expected.push_back(home);
        }
        // After setting out, the straggler no longer belongs to the landing, so it gets no order
        // when the crossing fails.
        if (!c.crossing) {
            // The straggler stops where it stands.
            Command stop;
            stop.seat  = kSeat;
            stop.units = {st.tanks[1]};
            // The second tank of the row, 10 + 5 = 15 m east of the carrier's place. It has not
            // moved, as the world was not run.
            stop.point = kCarrierAt + glm::vec2(15.0f, 0.0f);
            expected.push_back(stop);
        }
        ASSERT_EQ(st.world.pendingCommands.size(), expected.size()) << c.name;
        for (size_t i = 0; i < expected.size(); ++i) {
            const Command& got = st.world.pendingCommands[i];
            EXPECT_EQ(got.kind, CommandKind::Move) << c.name;
            EXPECT_EQ(got.seat, expected[i].seat) << c.name;
            EXPECT_EQ(got.units, expected[i].units) << c.name;
            EXPECT_EQ(got.point, expected[i].point) << c.name;
        }
    }
}

// Unloading lists every unit ashore only to tell the landed ones apart: a
// landing that gives up then leaves the seat's other groups and boarders alone.
TEST(SeaLandingEnd, GivingUpWhileUnloadingLeavesOtherUnitsAlone) {
    Loading st;
    st.board(st.tanks[0], st.carrier);
    st.board(st.tanks[1], st.carrier);
    st.step(kNow + 30);
    Transform& t = st.world.registry.get<Transform>(st.carrier);
    t.x          = kFirstLanding.x;
    t.z          = kFirstLanding.y;
    // Created before the unloading step, so both this tank and the rider below are on the list
    // made there.
    const Entity waveTank = st.unit(st.tank, kOwnStart);
    ASSERT_NE(st.army.formGroup(st.context, GroupKind::Wave, {waveTank}, {kEnemyStart}), nullptr);
    const Entity rider = st.unit(st.rifleman, kOwnStart + glm::vec2(5.0f, 0.0f));
    // Bound for the same carrier but not picked by the landing, so it must not be halted. If
    // giving up while unloading stopped the listed units that have a BoardOrder, as it does while
    // loading, this one would be caught.
    st.world.registry.emplace<BoardOrder>(rider, BoardOrder{st.carrier, 0});
    st.step(kNow + 600);
    ASSERT_EQ(st.army.landing.phase, 3);

    // One tick past kNow + 600 + 450. step() does not run the world, so both tanks are still
    // aboard and the landing is given up instead of finished.
    st.step(st.army.landing.deadline + 1);  // the cargo never came off
    EXPECT_EQ(st.army.landing.phase, 0);
    ASSERT_EQ(st.army.groups.size(), 1u);
    EXPECT_EQ(st.army.groups[0].members, std::vector<Entity>{waveTank});
    // The carrier's reservation goes and the wave's entry stays: being on the list made at
    // unloading must not cost a unit its group.
    EXPECT_EQ(st.army.groupOf, (std::map<Entity, int32_t>{{waveTank, st.army.groups[0].id}}));
    ASSERT_EQ(st.world.pendingCommands.size(), 1u) << "only the carrier is sent home";
    EXPECT_EQ(st.world.pendingCommands[0].units, std::vector<Entity>{st.carrier});
}

TEST(SeaLandingEnd, NothingAboardEndsTheLoading) {
    Loading st;
    st.world.registry.destroy(st.tanks[0]);  // lost on the way
    // Nobody is aboard and nobody is on the way, so waiting for the deadline would gain nothing
    // and the carrier goes home after just 30 ticks.
    st.step(kNow + 30);                      // the other gave up boarding: no BoardOrder
    EXPECT_EQ(st.army.landing.phase, 0);
    EXPECT_TRUE(st.army.groupOf.empty());
    ASSERT_EQ(st.world.pendingCommands.size(), 1u);
    // The surviving tank has no BoardOrder to cancel, so it gets no halt.
    EXPECT_EQ(st.world.pendingCommands[0].units, std::vector<Entity>{st.carrier});
}

// ---------------------------------------------------------------------------
// Landed
// ---------------------------------------------------------------------------

TEST(SeaLandingLanded, LandedUnitsAttackTheBestKnownStructure) {
    struct Case {
        const char* name;
        bool        cargoLeft;
        bool        depot;   // a known depot at (100, 230)
        bool        landed;  // armed units came off the carrier
        glm::vec2   target;
    };
    // A known structure is preferred to the enemy start, which serves as the target when nothing
    // is known. The empty targets belong to cases that form no wave and are not looked at.
    const Case cases[] = {
        {"still unloading: waits", true, true, true, {}},
        {"nothing known: the enemy start", false, false, true, kEnemyStart},
        {"a known depot", false, true, true, {100.0f, 230.0f}},
        {"nothing came off: no wave", false, true, false, {}},
    };
    for (const Case& c : cases) {
        Loading st;
        st.board(st.tanks[0], st.carrier);
        st.board(st.tanks[1], st.carrier);
        st.step(kNow + 30);
        Transform& t = st.world.registry.get<Transform>(st.carrier);
        t.x          = kFirstLanding.x;
        t.z          = kFirstLanding.y;
        // On the list made at unloading, so it is not taken for a landed unit later; it also
        // stands 116 m from the landing point.
        const Entity hand = st.unit(st.tank, kOwnStart);  // ashore at home all along
        st.step(kNow + 600);
        ASSERT_EQ(st.army.landing.phase, 3) << c.name;
        if (c.depot) st.know(st.depot, {100.0f, 230.0f});
        Cargo& cargo = st.world.registry.get<Cargo>(st.carrier);
        // Stands in for the unloading that a running world would do. While anything is left
        // aboard, the landing stays in phase 3 and gives no orders.
        if (!c.cargoLeft) cargo.items.clear();
        std::vector<Entity> landed;
        if (c.landed) {
            // Created after the list was made, so they are new to it, and they stand close to the
            // point, at (120, 162) and (125, 162). Both are needed to count as landed.
            landed = st.row(st.tank, 2, kFirstLanding + glm::vec2(-8.0f, 6.0f));
            // Armed and new as well, so its distance alone keeps it out of the wave.
            st.unit(st.tank, kFirstLanding + glm::vec2(41.0f, 0.0f));  // too far off the point
            st.unit(st.harvester, kFirstLanding + glm::vec2(0.0f, 8.0f));  // no fighter
        }

        st.step(kNow + 660);
        const LandingOp& landing = st.army.landing;
        if (c.cargoLeft) {
            EXPECT_EQ(landing.phase, 3) << c.name;
            EXPECT_TRUE(st.world.pendingCommands.empty()) << c.name;
            continue;
        }
        EXPECT_EQ(landing.phase, 0) << c.name;
        // After a finished landing the next try may come in 600 ticks, much sooner than the 3600
        // after a search without a result.
        EXPECT_EQ(landing.nextAttempt, kNow + 660 + 600) << c.name;
        EXPECT_FALSE(st.army.groupOf.count(st.carrier)) << c.name;
        EXPECT_FALSE(st.army.groupOf.count(hand)) << c.name;
        // No new unit stands near the point, so no group is formed, although a target is known;
        // the landing is over all the same.
        if (!c.landed) {
            EXPECT_TRUE(st.army.groups.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(st.army.groups.size(), 1u) << c.name;
        const TaskGroup& wave = st.army.groups[0];
        EXPECT_EQ(wave.kind, GroupKind::Wave) << c.name;
        // The members come in the reverse of their creation order, which here also puts the nearer
        // one first: about 6.7 m from the point, then 10 m.
        EXPECT_EQ(wave.members, std::vector<Entity>(landed.rbegin(), landed.rend())) << c.name;
        EXPECT_EQ(wave.waypoints, std::vector<glm::vec2>{c.target}) << c.name;
        // The wave's attack-move, then the carrier home.
        ASSERT_EQ(st.world.pendingCommands.size(), 2u) << c.name;
        EXPECT_EQ(st.world.pendingCommands[0].kind, CommandKind::AttackMove) << c.name;
        EXPECT_EQ(st.world.pendingCommands[1].units, std::vector<Entity>{st.carrier}) << c.name;
    }
}

// ---------------------------------------------------------------------------
// A whole landing in the running world
// ---------------------------------------------------------------------------

TEST(SeaLandingRun, TwoTanksCrossTheChannelAndAttack) {
    LandingStage st(Water::Beaches);
    const Entity carrier = st.unit(st.hovercraft, kCarrierAt);
    st.row(st.tank, 2, kCarrierAt + glm::vec2(10.0f, 0.0f));
    // Starts with the idle phase, and a phase is added when it differs from the last one noted, so
    // the list shows the course of the landing without repeats.
    std::vector<int32_t> phases{0};
    glm::vec2            landingPoint(0.0f);
    // A step at every army check, as the seat takes them, for at most two minutes.
    for (int32_t i = 0; i < 3600 && st.army.groups.empty(); ++i) {
        // The landing is looked at every 150 ticks, 5 s. step() is not used here, as it clears the
        // queue and the world has to carry the orders out.
        if (st.world.tickCount % 150 == 0) {
            st.perception.thinkTick = st.world.tickCount;
            st.army.runSeaLanding(st.context, st.perception);
            if (st.army.landing.phase != phases.back()) phases.push_back(st.army.landing.phase);
            // Copied while the landing runs, so that the value outlives a reset of the landing at
            // its end.
            if (st.army.landing.phase > 0) landingPoint = st.army.landing.landingPoint;
        }
        // Comes after the check, so orders given in this round are already queued. The check that
        // forms the wave also notes the closing 0; the world then moves on by this one tick and
        // the loop ends.
        st.world.tick(1.0f / 30.0f);
        st.world.events.clear();
    }
    // Loading, crossing and unloading must each be seen at some check, in this order. A landing
    // that was given up would also return to 0, so the wave below is what shows that it succeeded.
    EXPECT_EQ(phases, (std::vector<int32_t>{0, 1, 2, 3, 0}));
    EXPECT_FALSE(st.world.navGrid.isBlocked(st.world.navGrid.cellOf(landingPoint), MoveGround));
    // Map y is world z: the own start is at 40 and the enemy's at 216, so a point past 150 is on
    // the far shore.
    EXPECT_GT(landingPoint.y, 150.0f);
    ASSERT_EQ(st.army.groups.size(), 1u);
    const TaskGroup& wave = st.army.groups[0];
    EXPECT_EQ(wave.kind, GroupKind::Wave);
    EXPECT_EQ(wave.waypoints, std::vector<glm::vec2>{kEnemyStart});
    ASSERT_EQ(wave.members.size(), 2u);
    for (const Entity tank : wave.members) {
        const Transform& t = st.world.registry.get<Transform>(tank);
        // The tanks have had a single tick to drive off since the wave was formed, so they are
        // still near the place where they came ashore.
        EXPECT_LE(glm::length(glm::vec2(t.x, t.z) - landingPoint), 40.0f);
    }
    // The carrier is empty and free again.
    EXPECT_TRUE(st.world.registry.get<Cargo>(carrier).items.empty());
    EXPECT_EQ(st.army.landing.phase, 0);
    // A carrier that kept its entry would count as away on a landing and could not be picked for
    // the next one.
    EXPECT_FALSE(st.army.groupOf.count(carrier));
}

}  // namespace bkn::sea_landing_test
