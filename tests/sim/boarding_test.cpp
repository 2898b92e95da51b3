/*
 * Checks how units go aboard transports and come out again. The tests place units straight into a
 * registry, attach a BoardOrder or set the unload flag in Cargo by hand, run updateBoarding, and
 * read the outcome back from the registry. A unit that boards stops being a valid entity and lives
 * on as an item in the transport's Cargo; unloading turns items into new entities. The first group
 * only asks the world about room and readiness, without running a pass. No other part of the
 * simulation is stepped, so nobody walks between two passes.
 */
#include "sim/match_world.h"

#include "base/det_math.h"
#include "base/numbers.h"
#include "data/unit_def.h"
#include "sim/footprint.h"
#include "sim_fixture.h"
#include "world/world_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace bkn {
namespace {

using test::SimWorld;

// Hand-made transports and passengers on 128 m of flat ground.
struct BoardScene : SimWorld {
    // These references are kept while further units are added, here and in the tests, so the
    // fixture depends on addUnit leaving earlier definitions where they are.
    UnitDef& rifle  = test::addUnit(rules, "Rifle");
    UnitDef& tank   = test::addUnit(rules, "Tank");
    UnitDef& big    = test::addUnit(rules, "Big");
    UnitDef& truck  = test::addUnit(rules, "Truck");
    UnitDef& heli   = test::addUnit(rules, "Heli");
    UnitDef& amphib = test::addUnit(rules, "Amphib");
    UnitDef& boat   = test::addUnit(rules, "Boat");
    UnitDef& hover  = test::addUnit(rules, "Hover");

    BoardScene() {
        rifle.Infantry        = true;
        rifle.Radius          = 0.5f;
        rifle.MaxHealth       = 50.0f;
        tank.Radius           = 2.0f;
        tank.MaxHealth        = 400.0f;
        // One more than the truck's deck of 2, so Big is refused for its size. Tank keeps the
        // default CargoSize, which counts as 1: a deck of 2 with a Tank aboard has 1 left.
        big.CargoSize         = 3;
        truck.Capacity        = 2;
        truck.VehicleCapacity = 2;
        // Boarding reach uses the larger of radius and half the length, here 3 m from the length.
        // The unloading ring uses the radius of 2 m alone.
        truck.Radius          = 2.0f;
        truck.Length          = 6.0f;
        heli.Air              = true;
        heli.Capacity         = 4;
        amphib.Swims          = true;
        amphib.Capacity       = 2;
        boat.Naval            = true;
        hover.Hover           = true;
        hover.Swims           = true;
    }

    Registry& r() { return world->registry; }
    // With the default seat, passenger and transport share an owner, which boarding requires;
    // tests pass another seat where that matters.
    Entity    unit(const UnitDef& def, glm::vec2 at, int32_t seat = 0, float heading = 0.0f) {
        return world->createUnit(def, seat, at, heading);
    }
    // The order is attached without asking canCarry first, so updateBoarding itself has to turn
    // down an impossible one. The count of 0 is where its ticks start.
    void order(Entity passenger, Entity transport) { r().emplaceOrReplace<BoardOrder>(passenger, transport, 0); }
    // The view's order, which decides who comes first.
    std::vector<Entity> boardingOrder() { return r().view<Transform, BoardOrder, Owner, Unit>().entities(); }
};

// ---------------------------------------------------------------------------
// Room aboard
// ---------------------------------------------------------------------------

TEST(BoardRoom, SeatsAndDeckSpaceFollowWhatIsAboard) {
    // Seats and deck space are separate budgets: infantry uses up the first, vehicles the second
    // by their CargoSize. What is left never reads below 0. In the overfull row 1 - 2 gives -1
    // seats and 1 - 3 gives -2 deck, and both must come back as 0.
    struct Case {
        const char*                   name;
        int32_t                       capacity, vehicleCapacity;
        std::vector<std::string>      aboard;  // unit ids
        int32_t                       seats, space;
        std::vector<std::string>      fits, refused;
    };
    // Heli, Boat and Hover are refused in the first row although the deck is free and their
    // CargoSize is the default that lets Tank on. Their kind rules them out, not their size.
    const std::vector<Case> cases = {
        {"empty", 2, 2, {}, 2, 2, {"Rifle", "Tank"}, {"Big", "Heli", "Boat", "Hover"}},
        {"one soldier aboard", 2, 2, {"Rifle"}, 1, 2, {"Rifle", "Tank"}, {"Big"}},
        {"seats full, deck free", 2, 2, {"Rifle", "Rifle"}, 0, 2, {"Tank"}, {"Rifle"}},
        {"CargoSize 3 never fits 2, seats free", 4, 2, {}, 4, 2, {"Rifle", "Tank"}, {"Big"}},
        {"a vehicle takes deck, not seats", 2, 2, {"Tank"}, 2, 1, {"Rifle", "Tank"}, {"Big"}},
        {"CargoSize 3 fits 3", 0, 3, {}, 0, 3, {"Big", "Tank"}, {"Rifle"}},
        {"overfull reads as no room", 1, 1, {"Rifle", "Rifle", "Big"}, 0, 0, {}, {"Rifle", "Tank"}},
        {"CargoSize below 1 takes 1", 0, 1, {"Small"}, 0, 0, {}, {"Tank"}},
        {"negative capacities hold nothing", -3, -3, {}, 0, 0, {}, {"Rifle", "Tank"}},
    };
    for (const Case& c : cases) {
        BoardScene s;
        // Each row builds its own rules, so Small is added each time. A CargoSize of 0 must still
        // use up 1, or a deck could take any number of such units.
        test::addUnit(s.rules, "Small").CargoSize = 0;
        s.truck.Capacity        = c.capacity;
        s.truck.VehicleCapacity = c.vehicleCapacity;
        const Entity t = s.unit(s.truck, {64.0f, 64.0f});
        // Gives the truck a Cargo whatever createUnit made of its capacities, so the rows with 0
        // or negative values test the arithmetic and not a missing component.
        Cargo&       cargo = s.r().emplaceOrReplace<Cargo>(t);
        // Pushed without a check for room, which is how the overfull row gets two soldiers onto
        // one seat.
        for (const std::string& id : c.aboard) cargo.items.push_back({s.rules.findUnit(id), 10.0f, -1});
        EXPECT_EQ(s.world->freeSeats(t), c.seats) << c.name;
        EXPECT_EQ(s.world->freeDeckSpace(t), c.space) << c.name;
        for (const std::string& id : c.fits) EXPECT_TRUE(s.world->canCarry(t, *s.rules.findUnit(id))) << c.name << " " << id;
        for (const std::string& id : c.refused)
            EXPECT_FALSE(s.world->canCarry(t, *s.rules.findUnit(id))) << c.name << " " << id;
    }
}

// A unit without Cargo, a destroyed entity and the null entity all answer 0 or false, so a caller
// can ask about a transport that has just died.
TEST(BoardRoom, NoCargoMeansNoRoom) {
    BoardScene   s;
    const Entity tank = s.unit(s.tank, {64.0f, 64.0f});
    const Entity dead = s.unit(s.truck, {70.0f, 64.0f});
    s.r().destroy(dead);
    for (const Entity e : {tank, dead, kNullEntity}) {
        EXPECT_EQ(s.world->freeSeats(e), 0);
        EXPECT_EQ(s.world->freeDeckSpace(e), 0);
        EXPECT_FALSE(s.world->canCarry(e, s.rifle));
    }
    EXPECT_FALSE(s.world->canTransferCargo(dead));
    EXPECT_FALSE(s.world->canTransferCargo(kNullEntity));
}

TEST(BoardRoom, CargoChangesHandsOnlyOnTheGroundAndOutOfTheWater) {
    struct Case {
        const char* name;
        const char* transport;
        float       lift;  // metres above the ground
        bool        swimming;
        bool        expected;
    };
    const Case cases[] = {
        {"truck", "Truck", 0.0f, false, true},
        {"landed helicopter", "Heli", 0.0f, false, true},
        {"helicopter just under 1 m", "Heli", 0.99f, false, true},
        {"helicopter at 1 m", "Heli", 1.0f, false, false},
        {"hovering helicopter", "Heli", 14.0f, false, false},
        {"amphibian ashore", "Amphib", 0.0f, false, true},
        {"amphibian swimming", "Amphib", 0.0f, true, false},
    };
    for (const Case& c : cases) {
        BoardScene   s;
        const Entity t = s.unit(*s.rules.findUnit(c.transport), {64.0f, 64.0f});
        // Added to the height createUnit gave, so the lift counts from the ground. The limit is
        // exclusive: 0.99 m still passes as landed, 1.0 m does not.
        s.r().get<Transform>(t).y += c.lift;
        // Height alone does not tell a swimmer from a unit ashore: both amphibian rows have no
        // lift, and this flag makes the difference.
        s.r().get<Unit>(t).swimming = c.swimming ? 1 : 0;
        EXPECT_EQ(s.world->canTransferCargo(t), c.expected) << c.name;
    }
}

// ---------------------------------------------------------------------------
// Boarding
// ---------------------------------------------------------------------------

TEST(Boarding, ATransportTakesWhatFitsInViewOrderAndDropsTheRest) {
    // Three soldiers compete for two seats. They stand at most about 4.5 m from the truck, inside
    // its reach of 7 m, so a lack of seats is the one thing that can turn a soldier away.
    BoardScene   s;
    const Entity truck = s.unit(s.truck, {64.0f, 64.0f});
    std::vector<Entity> soldiers;
    for (int32_t i = 0; i < 3; ++i) {
        soldiers.push_back(s.unit(s.rifle, {66.0f + static_cast<float>(i), 66.0f}));
        // Health of 10, 11 and 12 marks the soldiers, because the entities of those aboard are
        // gone by the time the cargo is examined.
        s.r().get<Health>(soldiers.back()).hp = 10.0f + static_cast<float>(i);
        s.order(soldiers.back(), truck);
    }
    // Has to be taken before the pass, which destroys the boarded units and removes the orders
    // this view is built on.
    const std::vector<Entity> order = s.boardingOrder();
    ASSERT_EQ(order.size(), 3u);
    updateBoarding(*s.world);

    const Cargo& cargo = s.r().get<Cargo>(truck);
    ASSERT_EQ(cargo.items.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_FALSE(s.r().valid(order[i])) << i;
        EXPECT_EQ(cargo.items[i].def, &s.rifle);
        // Turns an entity in view order back into its creation index. If the view met the last
        // soldier first, made would be 2 for slot 0 and that item would need health 12.
        const size_t made = static_cast<size_t>(std::find(soldiers.begin(), soldiers.end(), order[i]) - soldiers.begin());
        EXPECT_EQ(cargo.items[i].hp, 10.0f + static_cast<float>(made)) << "boarding order is kept";
        EXPECT_EQ(cargo.items[i].tag, -1);
    }
    ASSERT_TRUE(s.r().valid(order[2]));
    EXPECT_FALSE(s.r().allOf<BoardOrder>(order[2])) << "the third finds no seat and stops";
    EXPECT_FALSE(s.r().allOf<MoveOrder>(order[2]));
}

TEST(Boarding, AnOrderIsDroppedWhenTheTransportCannotTakeTheUnit) {
    struct Case {
        const char* name;
        const char* passenger;
        int32_t     transportSeat;
        bool        transportDies, transportLacksCargo, selfBoard;
    };
    const Case cases[] = {
        {"CargoSize 3 on a deck of 2", "Big", 0, false, false, false},
        {"transport of another seat", "Rifle", 1, false, false, false},
        {"dead transport", "Rifle", 0, true, false, false},
        {"transport without Cargo", "Rifle", 0, false, true, false},
        {"a transport told to board itself", "Truck", 0, false, false, true},
        {"a helicopter never boards", "Heli", 0, false, false, false},
        {"a hovercraft never boards", "Hover", 0, false, false, false},
    };
    for (const Case& c : cases) {
        BoardScene s;
        const Entity truck = s.unit(s.truck, {64.0f, 64.0f}, c.transportSeat);
        // Leaves a living transport of the right seat that has nothing to carry units in, as
        // opposed to a full one.
        if (c.transportLacksCargo) s.r().remove<Cargo>(truck);
        // 3 m from the truck and so within reach: the order cannot simply be waiting for the unit
        // to walk there. In the selfBoard row one entity is both passenger and transport.
        const Entity passenger = c.selfBoard ? truck : s.unit(*s.rules.findUnit(c.passenger), {67.0f, 64.0f});
        s.order(passenger, truck);
        // Destroyed after the order was given, so the BoardOrder names an entity that is no longer
        // valid when the pass meets it.
        if (c.transportDies) s.r().destroy(truck);
        updateBoarding(*s.world);
        ASSERT_TRUE(s.r().valid(passenger)) << c.name;
        EXPECT_FALSE(s.r().allOf<BoardOrder>(passenger)) << c.name;
        if (s.r().valid(truck)) {
            // One row has removed the Cargo, so it is looked up with tryGet; a missing one counts
            // as having taken nobody.
            const Cargo* cargo = s.r().tryGet<Cargo>(truck);
            EXPECT_TRUE(cargo == nullptr || cargo->items.empty()) << c.name;
        }
    }
}

TEST(Boarding, AUnitBesideATransportThatCannotTakeCargoWaits) {
    struct Case {
        const char* name;
        const char* transport;
        float       lift;
        bool        swimming;
    };
    const Case cases[] = {
        {"hovering helicopter", "Heli", 5.0f, false},
        {"swimming amphibian", "Amphib", 0.0f, true},
    };
    for (const Case& c : cases) {
        BoardScene   s;
        const Entity t = s.unit(*s.rules.findUnit(c.transport), {64.0f, 64.0f});
        s.r().get<Transform>(t).y += c.lift;
        s.r().get<Unit>(t).swimming = c.swimming ? 1 : 0;
        // 2 m away, inside the 4 m that reach adds to the transport's size. Here the obstacle can
        // pass, so the order has to survive, unlike one that is refused for seat, size or kind.
        const Entity soldier = s.unit(s.rifle, {66.0f, 64.0f});
        s.order(soldier, t);
        updateBoarding(*s.world);
        ASSERT_TRUE(s.r().valid(soldier)) << c.name;
        EXPECT_TRUE(s.r().allOf<BoardOrder>(soldier)) << c.name;
        EXPECT_FALSE(s.r().allOf<MoveOrder>(soldier)) << c.name << ": within reach it is not sent";
        EXPECT_TRUE(s.r().get<Cargo>(t).items.empty()) << c.name;

        // Undoes the lift and the swimming without giving a new order: the one kept by the first
        // pass must be enough for the second.
        s.r().get<Transform>(t).y -= c.lift;
        s.r().get<Unit>(t).swimming = 0;
        updateBoarding(*s.world);
        EXPECT_FALSE(s.r().valid(soldier)) << c.name << ": boards once the transport is down";
        EXPECT_EQ(s.r().get<Cargo>(t).items.size(), 1u) << c.name;
    }
}

TEST(Boarding, ReachIsTheTransportsSizePlusFourMetres) {
    struct Case {
        float distance;
        bool  boards;
    };
    // The truck's reach: max(6 / 2, 2) + 4 = 7 m between the positions.
    const Case cases[] = {{6.9f, true}, {7.0f, true}, {7.1f, false}};
    for (const Case& c : cases) {
        BoardScene   s;
        // The truck is turned by 1 radian to show that reach is a circle about its position and
        // does not follow the hull. The soldier's own radius of 0.5 m is not added, or 7.1 m would
        // board as well. Exactly 7 m is within reach.
        const Entity truck   = s.unit(s.truck, {64.0f, 64.0f}, 0, 1.0f);
        const Entity soldier = s.unit(s.rifle, {64.0f, 64.0f + c.distance});
        s.order(soldier, truck);
        updateBoarding(*s.world);
        EXPECT_EQ(!s.r().valid(soldier), c.boards) << c.distance;
    }
}

TEST(Boarding, ATaggedSelectedPassengerLeavesWithItsTagAndSelection) {
    BoardScene   s;
    const Entity truck   = s.unit(s.truck, {64.0f, 64.0f});
    const Entity soldier = s.unit(s.rifle, {66.0f, 64.0f});
    s.r().emplace<ScriptTag>(soldier, 5);
    s.r().emplace<Selected>(soldier);
    // 17 of a maximum of 50, so an item filled from the definition instead of the soldier would be
    // noticed.
    s.r().get<Health>(soldier).hp = 17.0f;
    s.order(soldier, truck);
    updateBoarding(*s.world);
    EXPECT_FALSE(s.r().valid(soldier));
    // Selected sits on the soldier's entity and must go with it; a leftover entry would keep a
    // unit selected that no longer exists.
    EXPECT_EQ(s.r().storage<Selected>().size(), 0u);
    ASSERT_EQ(s.r().get<Cargo>(truck).items.size(), 1u);
    const CargoItem& item = s.r().get<Cargo>(truck).items[0];
    EXPECT_EQ(item.def, &s.rifle);
    EXPECT_EQ(item.hp, 17.0f);
    EXPECT_EQ(item.tag, 5);
}

TEST(Boarding, AUnitFollowingADepartedTransportIsSentAgainEvery30Ticks) {
    BoardScene   s;
    const Entity truck   = s.unit(s.truck, {30.0f, 30.0f});
    // About 85 m from the truck, far beyond the reach of 7 m. Movement is not stepped, so the
    // soldier stays there and each pass finds it out of reach.
    const Entity soldier = s.unit(s.rifle, {90.0f, 90.0f});
    s.order(soldier, truck);
    updateBoarding(*s.world);
    ASSERT_TRUE(s.r().allOf<MoveOrder>(soldier)) << "a unit out of reach is sent toward the transport";
    EXPECT_EQ(s.r().get<MoveOrder>(soldier).goal, glm::vec2(30.0f, 30.0f));
    EXPECT_EQ(s.r().get<BoardOrder>(soldier).ticks, 0);

    Transform& tt = s.r().get<Transform>(truck);
    // The truck is moved by hand along x, so an old goal of (30, 30) can be told from a new one of
    // (40, 30).
    tt.x          = 40.0f;
    // Passes 1 to 29 just count: ticks follows the pass number and the goal stays at the old
    // place. A transport on the move therefore does not cause a new MoveOrder on each tick.
    for (int32_t tick = 1; tick < 30; ++tick) {
        updateBoarding(*s.world);
        ASSERT_TRUE(s.r().allOf<MoveOrder>(soldier));
        EXPECT_EQ(s.r().get<BoardOrder>(soldier).ticks, tick);
        EXPECT_EQ(s.r().get<MoveOrder>(soldier).goal, glm::vec2(30.0f, 30.0f)) << tick;
    }
    // The thirtieth pass after the first sending: the count would reach 30, so the unit is sent
    // again and ticks starts over at 0.
    updateBoarding(*s.world);
    EXPECT_EQ(s.r().get<BoardOrder>(soldier).ticks, 0);
    ASSERT_TRUE(s.r().allOf<MoveOrder>(soldier));
    EXPECT_EQ(s.r().get<MoveOrder>(soldier).goal, glm::vec2(40.0f, 30.0f)) << "sent to where the transport is now";
}

// The shipped carriers: a BMP2 that carries riflemen and swims, and a Hovercraft that
// takes vehicles. Boarding must never lose a unit, whoever goes first.
TEST(Boarding, ALoadedCarrierOrATransportGoneAboardLosesNoOne) {
    const Rules&   rules = test::shippedRules();
    const UnitDef* bmp   = rules.findUnit("BMP2");
    const UnitDef* craft = rules.findUnit("Hovercraft");
    const UnitDef* rifle = rules.findUnit("RifleInfantry");
    ASSERT_TRUE(bmp && craft && rifle);
    // These two check the data and not the code. With no seats in the BMP2, or too little deck on
    // the Hovercraft, the rows below would fail for reasons that have nothing to do with boarding.
    ASSERT_GT(bmp->Capacity, 0);
    ASSERT_GE(craft->VehicleCapacity, bmp->CargoSize);

    // Says whether the pass comes to the rifleman's order before or after the BMP2's own. If he is
    // first, the BMP2 is no longer empty when its turn comes; if he is second, the transport he
    // was sent to is already gone.
    enum class Man { None, MetFirst, MetAfter };  // a rifleman told onto the BMP2
    struct Case {
        const char* name;
        int32_t     loadedRiflemen;  // aboard the BMP2 before the pass
        Man         man;
        bool        bmpBoards;
        size_t      bmpItems;  // when it stays out
    };
    // A carrier that boards is destroyed as an entity and its own Cargo goes with it, so one with
    // riflemen inside has to stay out or they would vanish.
    const Case cases[] = {
        {"a BMP2 with six riflemen stays out, with them", 6, Man::None, false, 6},
        {"an empty BMP2 boards", 0, Man::None, true, 0},
        {"a rifleman met first boards the BMP2, which then stays out", 0, Man::MetFirst, false, 1},
        {"a rifleman met after the BMP2 went aboard stays out", 0, Man::MetAfter, true, 0},
    };
    for (const Case& c : cases) {
        MatchWorld world(rules);
        test::layFlatGround(world, 64, 64);
        Registry&    r  = world.registry;
        const Entity hc = world.createUnit(*craft, 0, {64.0f, 64.0f}, 0.0f);
        const Entity bm = world.createUnit(*bmp, 0, {64.0f, 70.0f}, 0.0f);
        for (int32_t i = 0; i < c.loadedRiflemen; ++i) r.get<Cargo>(bm).items.push_back({rifle, 80.0f, -1});
        // About 2.8 m from the BMP2, which is itself 6 m from the Hovercraft: near enough for both
        // boardings to be decided in a single pass.
        const Entity man = c.man != Man::None ? world.createUnit(*rifle, 0, {66.0f, 72.0f}, 0.0f) : kNullEntity;
        // The view meets the orders last given first.
        if (c.man == Man::MetAfter) r.emplace<BoardOrder>(man, bm, 0);
        r.emplace<BoardOrder>(bm, hc, 0);
        if (c.man == Man::MetFirst) r.emplace<BoardOrder>(man, bm, 0);
        if (c.man != Man::None) {
            // Confirms the meeting order that the two rifleman rows rest on. If the view ever
            // handed out orders the other way round, the test would stop here and not quietly
            // check the wrong case.
            const Entity first = r.view<Transform, BoardOrder, Owner, Unit>().entities().front();
            ASSERT_EQ(first, c.man == Man::MetFirst ? man : bm) << c.name;
        }

        updateBoarding(world);
        const Cargo& hcCargo = r.get<Cargo>(hc);
        EXPECT_EQ(!r.valid(bm), c.bmpBoards) << c.name;
        if (c.bmpBoards) {
            ASSERT_EQ(hcCargo.items.size(), 1u) << c.name;
            EXPECT_EQ(hcCargo.items[0].def, bmp) << c.name;
        } else {
            EXPECT_TRUE(hcCargo.items.empty()) << c.name;
            EXPECT_FALSE(r.allOf<BoardOrder>(bm)) << c.name;
            EXPECT_EQ(r.get<Cargo>(bm).items.size(), c.bmpItems) << c.name;
        }
        if (c.man == Man::MetFirst) {
            EXPECT_FALSE(r.valid(man)) << c.name;
        }
        // His transport vanished earlier in the same pass, so he is treated like any unit whose
        // transport has died: he lives and his order is dropped.
        if (c.man == Man::MetAfter) {
            ASSERT_TRUE(r.valid(man)) << c.name;
            EXPECT_FALSE(r.allOf<BoardOrder>(man)) << c.name;
        }
    }
}

TEST(Boarding, CargoDiesWithItsTransport) {
    BoardScene   s;
    const Entity truck   = s.unit(s.truck, {64.0f, 64.0f});
    s.r().get<Cargo>(truck).items.push_back({&s.rifle, 50.0f, -1});
    // A pending unload order must not bring the passenger out once the truck is gone.
    s.r().get<Cargo>(truck).unload = true;
    const Entity soldier = s.unit(s.rifle, {80.0f, 64.0f});
    s.order(soldier, truck);
    // Counted before the truck is destroyed, so alive - 1 afterwards means that the truck went and
    // no rifleman was created.
    const size_t alive = s.r().aliveCount();
    s.r().destroy(truck);
    updateBoarding(*s.world);
    EXPECT_EQ(s.r().aliveCount(), alive - 1) << "nothing comes out of a dead transport";
    EXPECT_FALSE(s.r().allOf<BoardOrder>(soldier));
}

// ---------------------------------------------------------------------------
// Unloading
// ---------------------------------------------------------------------------

TEST(Unloading, FourComeOutAtQuarterTurnsFirstBehindFacingAway) {
    BoardScene s;
    // A yaw other than 0 shows that the slots turn with the truck and are not fixed to the map's
    // axes.
    const float yaw   = 0.5f;
    const Entity truck = s.unit(s.truck, {64.0f, 64.0f}, 3, yaw);
    Cargo&       cargo = s.r().get<Cargo>(truck);
    // Health differs from item to item, so a mix-up of slots shows. The tag of 0 is a real tag and
    // must come back as a ScriptTag; -1 is the value for none.
    cargo.items        = {{&s.rifle, 20.0f, 4}, {&s.tank, 150.0f, -1}, {&s.rifle, 50.0f, 0}, {&s.tank, 399.0f, -1}};
    cargo.unload       = true;
    const size_t before = s.r().aliveCount();
    updateBoarding(*s.world);
    EXPECT_TRUE(s.r().get<Cargo>(truck).items.empty());
    EXPECT_FALSE(s.r().get<Cargo>(truck).unload);
    ASSERT_EQ(s.r().aliveCount(), before + 4);

    // The ring: max(2 + 2.5, 2 + the tank's 2 + 1.5) = 5.5 m.
    struct Out {
        const UnitDef* def;
        float          hp;
        int32_t        tag;  // -1: no ScriptTag
    };
    const Out expected[] = {{&s.rifle, 20.0f, 4}, {&s.tank, 150.0f, -1}, {&s.rifle, 50.0f, 0}, {&s.tank, 399.0f, -1}};
    std::vector<Entity> made;
    // Nothing ties the order of this view to the slots, so the new units are collected first and
    // matched by position below.
    s.r().view<Unit>().each([&](Entity e, Unit&) {
        if (e != truck) made.push_back(e);
    });
    ASSERT_EQ(made.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        // Heading 0 points along +z, so x takes the sine and z the cosine. Slot 0 lies at 0.5 +
        // pi, straight behind the truck, at about (61.36, 59.17); each further slot adds a quarter
        // turn.
        const float a = yaw + kPi + static_cast<float>(i) * kPi * 0.5f;
        // Find the unit standing at slot i.
        const glm::vec2 slot(64.0f + 5.5f * detSin(a), 64.0f + 5.5f * detCos(a));
        Entity          at = kNullEntity;
        for (const Entity e : made) {
            const Transform& t = s.r().get<Transform>(e);
            // Neighbouring slots are about 7.8 m apart, so a tolerance of a millimetre cannot
            // confuse two of them.
            if (std::abs(t.x - slot.x) < 1e-3f && std::abs(t.z - slot.y) < 1e-3f) at = e;
        }
        ASSERT_NE(at, kNullEntity) << "slot " << i;
        const Transform& t = s.r().get<Transform>(at);
        // The angle a runs past a full turn, to about 8.35 at slot 3, so the difference is wrapped
        // before it is compared with 0.
        EXPECT_NEAR(wrapAngle(t.yaw - a), 0.0f, 1e-5f) << "faces away, slot " << i;
        EXPECT_EQ(s.r().get<Unit>(at).def, expected[i].def) << i;
        EXPECT_EQ(s.r().get<Owner>(at).seat, 3) << i;
        EXPECT_EQ(s.r().get<Health>(at).hp, expected[i].hp) << i;
        // Current health comes from the cargo item and the maximum from the definition: the first
        // tank comes out with 150 of 400.
        EXPECT_EQ(s.r().get<Health>(at).maxHp, expected[i].def->MaxHealth) << i;
        const ScriptTag* tag = s.r().tryGet<ScriptTag>(at);
        EXPECT_EQ(tag ? tag->tag : -1, expected[i].tag) << i;
    }
}

TEST(Unloading, WaitsForTheGroundAndTheShore) {
    struct Case {
        const char* name;
        const char* transport;
        float       lift;
        bool        swimming;
        bool        unloadsAtOnce;
    };
    const Case cases[] = {
        {"helicopter within 1 m of the ground", "Heli", 0.9f, false, true},
        {"hovering helicopter", "Heli", 6.0f, false, false},
        {"swimming amphibian", "Amphib", 0.0f, true, false},
        {"amphibian ashore", "Amphib", 0.0f, false, true},
    };
    for (const Case& c : cases) {
        BoardScene   s;
        const Entity t = s.unit(*s.rules.findUnit(c.transport), {64.0f, 64.0f});
        s.r().get<Transform>(t).y += c.lift;
        s.r().get<Unit>(t).swimming = c.swimming ? 1 : 0;
        s.r().get<Cargo>(t).items   = {{&s.rifle, 30.0f, -1}};
        s.r().get<Cargo>(t).unload  = true;
        updateBoarding(*s.world);
        const Cargo& cargo = s.r().get<Cargo>(t);
        EXPECT_EQ(cargo.items.empty(), c.unloadsAtOnce) << c.name;
        EXPECT_EQ(cargo.unload, !c.unloadsAtOnce) << c.name << ": the order is kept until it can be done";
        if (c.unloadsAtOnce) continue;
        // Down on the ground, or out of the water: the first tick it can.
        s.r().get<Transform>(t).y -= c.lift;
        // Both obstacles are gone now and unload has not been touched, so the second pass acts on
        // the order left over from the first.
        s.r().get<Unit>(t).swimming = 0;
        updateBoarding(*s.world);
        EXPECT_TRUE(s.r().get<Cargo>(t).items.empty()) << c.name;
        EXPECT_FALSE(s.r().get<Cargo>(t).unload) << c.name;
    }
}

TEST(Unloading, AnEmptyTransportClearsItsOrder) {
    BoardScene   s;
    const Entity t = s.unit(s.heli, {64.0f, 64.0f});
    // At 20 m the helicopter may not transfer cargo, yet with nothing aboard the order is cleared
    // in the air. If it stayed set, soldiers who boarded later would be put out again by a
    // following pass.
    s.r().get<Transform>(t).y += 20.0f;
    s.r().get<Cargo>(t).unload = true;
    const size_t before = s.r().aliveCount();
    updateBoarding(*s.world);
    EXPECT_FALSE(s.r().get<Cargo>(t).unload);
    EXPECT_EQ(s.r().aliveCount(), before);
}

}  // namespace
}  // namespace bkn
