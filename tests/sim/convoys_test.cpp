// Convoys: the vehicle's start, payment once within reach of the nearest
// finished destination, the orders to its driver, the way home and its end.

#include "sim_fixture.h"

#include "data/building_def.h"
#include "data/unit_def.h"
#include "defs/mission_def.h"
#include "sim/mission_runtime.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace bkn {
namespace {

// 512 m of flat ground; a supply truck, a 20 x 30 m depot (reach 45 m) and a
// mission whose area 0 is the convoy's home at (100, 100).
struct ConvoyWorld : test::SimWorld {
    // The SimWorld base is built before these members, so world and rules already exist when the
    // initialisers run. A member that uses them can't move into the base.
    MatchWorld&  w     = *world;
    Registry&    r     = world->registry;
    UnitDef&     truck = test::addUnit(rules, "SupplyTruck");
    UnitDef&     boat  = test::addUnit(rules, "Barge");
    BuildingDef& depot = test::addBuilding(rules, "Depot", 20.0f, 30.0f);
    BuildingDef& hut   = test::addBuilding(rules, "Hut", 8.0f, 8.0f);
    // The constructor hands this member's address to missionRuntime, so a ConvoyWorld has to stay
    // where it was built; a copy would leave the runtime pointing at the old mission.
    MissionDef   mission;

    ConvoyWorld() : SimWorld(256, 256) {
        truck.Radius = 2.0f;
        boat.Naval   = true;
        mission.tags  = {"Supplies"};
        mission.areas = {{.name = "Home", .centreX = 100.0f, .centreZ = 100.0f, .radius = 10.0f, .corners = {}}};
        w.missionRuntime.mission = &mission;
        // One counter, at zero, for the mission's single tag. Tag 0 is therefore the only index in
        // range, which is what makes tag 5 a bad one further down.
        w.missionRuntime.tagCounts.assign(1, 0);
    }

    MissionAction convoy(int32_t player, int32_t amount, int32_t tag = 0) const {
        MissionAction a;
        a.kind     = ActionKind::Convoy;
        a.player   = player;
        a.unit     = &truck;
        a.area     = 0;
        a.building = &depot;
        a.amount   = amount;
        a.tag      = tag;
        return a;
    }
    // The vehicle made by the last Convoy action.
    Entity vehicle() const {
        // Each entity visited overwrites found, so the answer is clear only while the world holds
        // one ConvoyRun. With none it stays kNullEntity, which the start tests read as "nothing
        // made".
        Entity found = kNullEntity;
        r.view<ConvoyRun>().each([&](Entity e) { found = e; });
        return found;
    }
    void place(Entity e, glm::vec2 p) {
        // Ground positions are vec2, so p.y lands in z. Height is left as it was, which is enough
        // on flat ground.
        r.get<Transform>(e).x = p.x;
        r.get<Transform>(e).z = p.y;
    }
    // A convoy vehicle of the seat at p, driving (with a move order) unless told otherwise.
    Entity runAt(glm::vec2 p, int32_t owner, int32_t player, int32_t amount, bool delivered = false,
                 bool moving = true) {
        // Builds the state by hand instead of through startConvoy, so a test can begin midway, for
        // instance already delivered. Home is fixed at (100, 100), and owner (the driver's seat)
        // may differ from player (the seat paid).
        const Entity e = w.createUnit(truck, owner, p, 0.0f);
        r.emplace<ConvoyRun>(e, ConvoyRun{player, &depot, amount, 100.0f, 100.0f, delivered});
        // The mere presence of a MoveOrder is what makes the vehicle count as driving; without one
        // it is idle and gets an order at the next update.
        if (moving) r.emplace<MoveOrder>(e);
        return e;
    }
    // Ticks chosen so that no vehicle's renewal beat falls on them.
    void stepOffBeat(Entity e) {
        // The tick restarts at 1 on every call, so repeated calls update at the same tick. The
        // beat falls where id + tick divides by 150: an id of 149 gives 150 at tick 1, so the tick
        // moves on to 2.
        w.tickCount = 1;
        while ((uint64_t{entityBits(e)} + w.tickCount) % 150 == 0) ++w.tickCount;
        // Only the convoy update runs. Nothing here drives the vehicle or carries out its
        // commands, so it stays where the test put it and pendingCommands keeps growing until
        // cleared.
        w.updateConvoys();
    }
};

// ---------------------------------------------------------------------------
// Start
// ---------------------------------------------------------------------------

TEST(ConvoyStart, TheVehicleStandsAtItsAreaTaggedAndBoundForItsStructureKind) {
    ConvoyWorld s;
    // The home area lies in the sea: the truck starts on the nearest dry cell.
    for (int32_t row = 0; row <= 100; ++row)
        for (int32_t col = 0; col <= 100; ++col) s.w.terrain.setVertexWaterLevel(col, row, 3.0f);
    // The grid has to be rebuilt after the water rises. Otherwise (100, 100) would still count as
    // passable and the truck would start in the flooded area.
    s.w.navGrid.build(s.w.terrain, {});
    s.w.startConvoy(s.convoy(2, 750));
    const Entity e = s.vehicle();
    ASSERT_NE(e, kNullEntity);
    const Transform& t = s.r.get<Transform>(e);
    EXPECT_EQ(glm::vec2(t.x, t.z), s.w.navGrid.nearestPassable({100.0f, 100.0f}, s.truck.moveClass()));
    // The line above compares against the same search the start is expected to use; this one
    // proves that the search really moved the truck off the area's centre.
    EXPECT_NE(glm::vec2(t.x, t.z), glm::vec2(100.0f, 100.0f));
    EXPECT_EQ(t.yaw, 0.0f);
    EXPECT_EQ(s.r.get<Owner>(e).seat, 2);
    EXPECT_EQ(s.r.get<ScriptTag>(e).tag, 0);
    EXPECT_EQ(s.w.missionRuntime.tagCounts[0], 1);
    const ConvoyRun& run = s.r.get<ConvoyRun>(e);
    EXPECT_EQ(run.player, 2);
    EXPECT_EQ(run.destination, &s.depot);
    EXPECT_EQ(run.amount, 750);
    // Home remains the centre of the area, not the dry cell where the truck was set down, so the
    // return is measured from the centre.
    EXPECT_EQ(glm::vec2(run.homeX, run.homeZ), glm::vec2(100.0f, 100.0f));
    EXPECT_FALSE(run.delivered);
}

TEST(ConvoyStart, NothingIsMadeForABadSeatOrAFullRegistry) {
    struct Case {
        const char* name;
        int32_t     player;
        int32_t     tag;
        bool        full;
        bool        made;
    };
    const Case cases[] = {
        {"a seat past the last", 8, 0, false, false},
        {"no seat", -1, 0, false, false},
        {"a full registry", 0, 0, true, false},
        {"a tag past the mission's: made untagged", 0, 5, false, true},
    };
    for (const Case& c : cases) {
        ConvoyWorld s;
        // Filled to the limit before the start, so the vehicle itself would be the one entity too
        // many.
        if (c.full)
            while (s.r.aliveCount() < kMaxLiveEntities) s.r.create();
        s.w.startConvoy(s.convoy(c.player, 100, c.tag));
        EXPECT_EQ(s.vehicle() != kNullEntity, c.made) << c.name;
        // The count stays at zero in all four cases: a refused start adds nothing, and neither
        // does a vehicle made without a tag.
        EXPECT_EQ(s.w.missionRuntime.tagCounts, std::vector<int32_t>{0}) << c.name;
        if (c.made) {
            EXPECT_FALSE(s.r.allOf<ScriptTag>(s.vehicle())) << c.name;
        }
    }
}

// ---------------------------------------------------------------------------
// Payment and orders
// ---------------------------------------------------------------------------

TEST(ConvoyRun, PaidOnceWithinHalfTheLargerSizePlus30Metres) {
    // Reach is half of the depot's larger side plus 30 m: 30 / 2 + 30 = 45. The comparison is
    // strict, so 44.9 m pays and exactly 45 m doesn't.
    struct Case {
        const char* name;
        float       distance;  // from the depot's centre, along x
        bool        paid;
    };
    const Case cases[] = {
        {"44.9 m: paid", 44.9f, true},
        {"45 m: not yet", 45.0f, false},
        {"60 m: not yet", 60.0f, false},
        {"beside it: paid", 0.0f, true},
    };
    for (const Case& c : cases) {
        ConvoyWorld  s;
        s.w.createStructure(1, s.depot, {300.0f, 300.0f}, true, 0);
        // The vehicle is driving and the step is off its beat, so no renewal can add an order. A
        // command in the list can only come from the payment.
        const Entity vehicle = s.runAt({300.0f + c.distance, 300.0f}, 1, 1, 500);
        s.w.seats[1].money   = 1000;
        s.stepOffBeat(vehicle);
        EXPECT_EQ(s.w.seats[1].money, c.paid ? 1500 : 1000) << c.name;
        EXPECT_EQ(s.r.get<ConvoyRun>(vehicle).delivered, c.paid) << c.name;
        if (c.paid) {
            // Sent home, alone, by its driver's seat.
            ASSERT_EQ(s.w.pendingCommands.size(), 1u) << c.name;
            const Command& home = s.w.pendingCommands[0];
            EXPECT_EQ(home.kind, CommandKind::Move) << c.name;
            EXPECT_EQ(home.seat, 1) << c.name;
            EXPECT_EQ(home.units, std::vector<Entity>{vehicle}) << c.name;
            EXPECT_EQ(home.point, glm::vec2(100.0f, 100.0f)) << c.name;
            EXPECT_EQ(home.facing, -1) << c.name;
            EXPECT_EQ(home.queued, 0) << c.name;
        } else {
            EXPECT_TRUE(s.w.pendingCommands.empty()) << c.name;
        }
        // Staying by the depot pays nothing more.
        for (int32_t tick = 0; tick < 5; ++tick) s.stepOffBeat(vehicle);
        EXPECT_EQ(s.w.seats[1].money, c.paid ? 1500 : 1000) << c.name;
    }
}

// The vehicle is driven by seat 5 for player 3. It stands 10 m from player 3's depot and about
// 60.8 m from seat 5's, so the destination is looked up by the player and the order is issued by
// the owner.
TEST(ConvoyRun, ThePlayerIsPaidAndTheDriversSeatOrdered) {
    ConvoyWorld s;
    s.w.createStructure(3, s.depot, {300.0f, 300.0f}, true, 0);
    s.w.createStructure(5, s.depot, {300.0f, 360.0f}, true, 0);  // the driver's: no destination
    const Entity vehicle = s.runAt({310.0f, 300.0f}, 5, 3, 250);
    s.stepOffBeat(vehicle);
    EXPECT_EQ(s.w.seats[3].money, 250);
    EXPECT_EQ(s.w.seats[5].money, 0);
    ASSERT_EQ(s.w.pendingCommands.size(), 1u);
    EXPECT_EQ(s.w.pendingCommands[0].seat, 5);
}

// The sum would overflow 32 bits at either end, so it is clamped to the int32_t range. Zero is no
// floor: 300 - 500 leaves the seat at -200.
TEST(ConvoyRun, PaymentSumsIn64BitsAndSaturates) {
    struct Case {
        const char* name;
        int32_t     money, amount, expected;
    };
    const Case cases[] = {
        {"a rich seat stays at the top", std::numeric_limits<int32_t>::max() - 10, 500,
         std::numeric_limits<int32_t>::max()},
        {"a negative amount takes money", 300, -500, -200},
        {"the bottom holds", std::numeric_limits<int32_t>::min() + 10, -500, std::numeric_limits<int32_t>::min()},
    };
    for (const Case& c : cases) {
        ConvoyWorld s;
        s.w.createStructure(0, s.depot, {300.0f, 300.0f}, true, 0);
        const Entity vehicle = s.runAt({300.0f, 300.0f}, 0, 0, c.amount);
        s.w.seats[0].money   = c.money;
        s.stepOffBeat(vehicle);
        EXPECT_EQ(s.w.seats[0].money, c.expected) << c.name;
    }
}

TEST(ConvoyRun, TheNearestFinishedDestinationTheFirstMetOnTies) {
    ConvoyWorld s;
    // Two depots 111.8 m away either side, a site nearer and a structure of
    // another kind nearer again.
    const Entity west = s.w.createStructure(0, s.depot, {200.0f, 300.0f}, true, 0);
    const Entity east = s.w.createStructure(0, s.depot, {300.0f, 300.0f}, true, 0);
    const Entity site = s.w.createStructure(0, s.depot, {250.0f, 290.0f}, false, 0);
    s.w.createStructure(0, s.hut, {250.0f, 230.0f}, true, 0);
    // Idle, so each step yields an order whose point reveals the destination chosen. From (250,
    // 200) the hut is 30 m away and the site 90 m, yet both are passed over for a depot at 111.8
    // m.
    const Entity vehicle = s.runAt({250.0f, 200.0f}, 0, 0, 100, false, false);
    Entity       first   = kNullEntity;
    // The tie goes to whichever depot the registry visits first, so the test asks for that order
    // instead of assuming it follows creation.
    s.r.view<Transform, Building, Owner>().each([&](Entity e) {
        if ((e == west || e == east) && first == kNullEntity) first = e;
    });
    const Transform& f = s.r.get<Transform>(first);
    s.stepOffBeat(vehicle);
    ASSERT_EQ(s.w.pendingCommands.size(), 1u);
    EXPECT_EQ(s.w.pendingCommands[0].point, glm::vec2(f.x, f.z));

    // The site is finished: at the next order the vehicle turns toward it.
    s.r.remove<Construction>(site);
    // Cleared because a step appends to the list; the earlier order would otherwise still be at
    // index 0.
    s.w.pendingCommands.clear();
    s.stepOffBeat(vehicle);
    ASSERT_EQ(s.w.pendingCommands.size(), 1u);
    EXPECT_EQ(s.w.pendingCommands[0].point, glm::vec2(250.0f, 290.0f));
    // At 90 m even the finished site is beyond the 45 m reach, so turning toward it pays nothing
    // yet.
    EXPECT_EQ(s.w.seats[0].money, 0);
}

TEST(ConvoyRun, ASiteIsNeverADestination) {
    ConvoyWorld s;
    s.w.createStructure(0, s.depot, {300.0f, 300.0f}, false, 0);
    // Idle and right on the site's centre, where a finished depot would pay at once. With no
    // destination there is neither payment nor an order.
    const Entity vehicle = s.runAt({300.0f, 300.0f}, 0, 0, 500, false, false);
    for (int32_t tick = 0; tick < 3; ++tick) s.stepOffBeat(vehicle);
    EXPECT_EQ(s.w.seats[0].money, 0);
    EXPECT_FALSE(s.r.get<ConvoyRun>(vehicle).delivered);
    EXPECT_TRUE(s.w.pendingCommands.empty());
}

TEST(ConvoyRun, OrdersAreRenewedWhenIdleAndOnTheVehiclesOwnBeat) {
    struct Case {
        const char* name;
        bool        moving;
        bool        delivered;
        // The tick is worked out from this. For an id of 7, offset 0 gives (150000 - 7) % 150 =
        // 143, and 143 + 7 = 150 is on the beat; offset 149 gives tick 142, one short of it. The
        // large multiple of 150 keeps the unsigned subtraction from wrapping.
        int32_t     beatOffset;  // the tick's place against the vehicle's beat
        bool        ordered;
        glm::vec2   point;
    };
    const glm::vec2 depotAt(400.0f, 400.0f), home(100.0f, 100.0f);
    const Case      cases[] = {
        {"idle: sent to the depot", false, false, 7, true, depotAt},
        {"driving off the beat: left alone", true, false, 7, false, {}},
        {"driving on the beat: sent again", true, false, 0, true, depotAt},
        {"returning on the beat: sent home", true, true, 0, true, home},
        {"returning idle: sent home", false, true, 3, true, home},
        {"returning off the beat: left alone", true, true, 149, false, {}},
    };
    for (const Case& c : cases) {
        ConvoyWorld s;
        s.w.createStructure(0, s.depot, depotAt, true, 0);
        // Halfway between home and depot, about 212 m from each, so neither payment nor departure
        // can interfere with the orders under test.
        const Entity vehicle = s.runAt({250.0f, 250.0f}, 0, 0, 100, c.delivered, c.moving);
        // tick + id = beatOffset (mod 150)
        s.w.tickCount = (150u * 1000u + static_cast<uint64_t>(c.beatOffset) - entityBits(vehicle) % 150u) % 150u;
        s.w.updateConvoys();
        ASSERT_EQ(s.w.pendingCommands.size(), c.ordered ? 1u : 0u) << c.name;
        if (c.ordered) {
            EXPECT_EQ(s.w.pendingCommands[0].kind, CommandKind::Move) << c.name;
            EXPECT_EQ(s.w.pendingCommands[0].point, c.point) << c.name;
            EXPECT_EQ(s.w.pendingCommands[0].units, std::vector<Entity>{vehicle}) << c.name;
        }
    }
}

// The limit is strict here too: 39 m from home removes the vehicle, 40 m doesn't. Delivery is
// required as well, or a new convoy would vanish at its own starting point.
TEST(ConvoyRun, ADeliveredVehicleWithin40MetresOfHomeLeavesTheMatch) {
    struct Case {
        const char* name;
        glm::vec2   at;
        bool        delivered;
        bool        gone;
    };
    const Case cases[] = {
        {"delivered, 39 m from home: gone", {139.0f, 100.0f}, true, true},
        {"delivered, 40 m from home: stays", {140.0f, 100.0f}, true, false},
        {"not delivered, at home: stays", {100.0f, 100.0f}, false, false},
    };
    for (const Case& c : cases) {
        ConvoyWorld s;
        s.w.createStructure(0, s.depot, {400.0f, 400.0f}, true, 0);
        const Entity vehicle = s.runAt(c.at, 0, 0, 100, c.delivered);
        s.w.tagUnit(vehicle, 0);
        s.stepOffBeat(vehicle);
        // Validity is the only thing asked of the vehicle, since its components can't be read once
        // it has been destroyed.
        EXPECT_EQ(!s.r.valid(vehicle), c.gone) << c.name;
        EXPECT_EQ(s.w.seats[0].money, 0) << c.name;
    }
}

TEST(ConvoyRun, AConvoyPaysOnceOnItsWayThereAndLeavesAtHome) {
    // The whole run, the vehicle moved by hand: out, paid, back, gone.
    ConvoyWorld s;
    s.w.createStructure(0, s.depot, {300.0f, 100.0f}, true, 0);
    s.w.startConvoy(s.convoy(0, 400));
    const Entity vehicle = s.vehicle();
    // Payment falls at x = 260, the first stop under 45 m from the depot (250 is still 50 m off).
    // The stops from 270 to 300 are also in reach and must not pay again.
    for (float x = 100.0f; x <= 300.0f; x += 10.0f) {
        s.place(vehicle, {x, 100.0f});
        s.stepOffBeat(vehicle);
    }
    EXPECT_EQ(s.w.seats[0].money, 400);
    ASSERT_TRUE(s.r.valid(vehicle));
    // On the way back 140 is exactly 40 m from home and keeps the vehicle; 130 removes it. The
    // loop checks validity before each pass because place() reads the Transform of an entity that
    // may be gone.
    for (float x = 300.0f; x >= 100.0f && s.r.valid(vehicle); x -= 10.0f) {
        s.place(vehicle, {x, 100.0f});
        s.stepOffBeat(vehicle);
    }
    EXPECT_FALSE(s.r.valid(vehicle));
    EXPECT_EQ(s.w.seats[0].money, 400);
}

}  // namespace
}  // namespace bkn
