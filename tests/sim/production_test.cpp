// Factories: the production rate, finishing and waiting items, where new units
// appear, where they go and the order they are made in.

#include "sim_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace bkn {
namespace {

// A quarter second per step keeps every progress sum exact.
constexpr float kProductionStep = 0.25f;

// Holds a 64 by 64 cell world with two factory kinds and two units that take one second to build.
// sim has to stay the first member: members are initialised in the order they are declared, and
// the four references bind to definitions the constructor adds to sim.rules. Tests add more
// definitions later and go on using these references, so the rules must keep existing definitions
// where they are in memory.
struct ProductionWorld {
    test::SimWorld sim{64, 64};
    BuildingDef&   works;
    BuildingDef&   barracks;
    UnitDef&       tank;
    UnitDef&       truck;

    ProductionWorld()
        : works(test::addBuilding(sim.rules, "VehicleWorks", 10.0f, 8.0f)),
          barracks(test::addBuilding(sim.rules, "Barracks", 8.0f, 8.0f)),
          tank(test::addUnit(sim.rules, "Tank")),
          truck(test::addUnit(sim.rules, "SupplyTruck")) {
        // Both kinds are marked as producers before any structure exists. The fixture adds no
        // ProductionQueue itself, so queue() relies on the world having given the structure one.
        works.producesUnits    = true;
        barracks.producesUnits = true;
        // One second is four steps of kProductionStep, so step(4) finishes one tank at the base
        // rate and step(3) leaves it at 0.75.
        tank.BuildTime         = 1.0f;
        tank.BuiltAt           = &works;
        truck.BuildTime        = 1.0f;
        truck.BuiltAt          = &works;
        // Apart from its id, the load is the one setting in which the truck differs from the tank.
        // It is what the harvester cases of the release test rest on.
        truck.HarvestLoad      = 50;
    }
    MatchWorld& world() { return *sim.world; }
    Registry&   registry() { return sim.world->registry; }

    // Places a finished structure with its centre at the given x and z, turned by quarter turns.
    // Tests that need an unfinished one call createStructure themselves and pass false.
    Entity factory(int32_t seat, const BuildingDef& def, glm::vec2 at, int32_t rotation = 0) {
        return world().createStructure(seat, def, at, true, rotation);
    }
    ProductionQueue& queue(Entity e) { return registry().get<ProductionQueue>(e); }
    // Writes straight into the queue, so no price or BuiltAt check comes in between; a carrier can
    // be handed a tank that belongs to the works. The queue keeps the definition's address, not a
    // copy.
    void             enqueue(Entity e, const UnitDef& def, int32_t count = 1) {
        for (int32_t i = 0; i < count; ++i) queue(e).queue.push_back(&def);
    }
    // Runs the production phase and no other. A finished unit therefore still stands where it
    // appeared, with its MoveOrder untouched, when a test looks at it.
    void step(int32_t steps = 1, float dt = kProductionStep) {
        for (int32_t i = 0; i < steps; ++i) updateProduction(world(), dt);
    }
    // The units of the definition, in the registry's order.
    std::vector<Entity> unitsOf(const UnitDef& def) {
        // Units are matched by the address of their definition, so two definitions with equal
        // values still count apart. The list is a copy of the handles and may be kept while the
        // registry changes.
        std::vector<Entity> out;
        registry().view<Unit>().each([&](Entity e, Unit& u) {
            if (u.def == &def) out.push_back(e);
        });
        return out;
    }
};

// ---------------------------------------------------------------------------
// Rate
// ---------------------------------------------------------------------------

TEST(ProductionRate, IdleFactoriesOfTheGroupAndPower) {
    // Each value puts one more structure beside the busy factory. They differ in one property at a
    // time, so a failing case shows which condition for helping was missed.
    enum Extra { None, IdleSame, IdleOtherDef, IdleOtherOwner, IdleSite, BusySame };
    struct Case {
        const char*        name;
        std::vector<Extra> extras;
        bool               shortOfPower;
        bool               selfPowered;
        float              expected;  // seconds of progress in one second
        float              assist   = 0.5f;
        float              lowPower = 0.5f;
    };
    // The expected rate is (1 + assist x idle / busy), times lowPower when the seat is short. Two
    // idle helpers give 1 + 0.5 x 2 = 2; one helper shared by two busy factories gives 1 + 0.5 / 2
    // = 1.25; one helper during a shortage gives (1 + 0.5) x 0.5 = 0.75.
    const Case cases[] = {
        {"alone", {}, false, false, 1.0f},
        {"two idle of the same kind and owner", {IdleSame, IdleSame}, false, false, 2.0f},
        {"an idle one of another kind", {IdleOtherDef}, false, false, 1.0f},
        {"an idle one of another owner", {IdleOtherOwner}, false, false, 1.0f},
        {"an idle one still being built", {IdleSite}, false, false, 1.0f},
        {"one idle shared by two busy", {IdleSame, BusySame}, false, false, 1.25f},
        {"the rules' assist", {IdleSame, IdleSame}, false, false, 3.0f, 1.0f},
        {"short of power", {}, true, false, 0.5f},
        {"short of power at the rules' rate", {}, true, false, 0.25f, 0.5f, 0.25f},
        {"short of power with its own supply", {}, true, true, 1.0f},
        {"short of power with an idle helper", {IdleSame}, true, false, 0.75f},
    };
    for (const Case& c : cases) {
        ProductionWorld w;
        w.sim.rules.game.FactoryAssist = c.assist;
        w.sim.rules.game.LowPowerRate  = c.lowPower;
        // Far longer than the second that is simulated, even at the highest rate of 3, so the item
        // cannot finish and reset the progress being measured.
        w.tank.BuildTime               = 100.0f;
        const Entity busy              = w.factory(0, w.works, {40.0f, 40.0f});
        w.enqueue(busy, w.tank);
        // Extras stand 20 m apart in a row, and the widest building is 10 m wide, so none overlap.
        float x = 70.0f;
        for (const Extra extra : c.extras) {
            const glm::vec2 at(x, 40.0f);
            x += 20.0f;
            if (extra == IdleSame) w.factory(0, w.works, at);
            if (extra == IdleOtherDef) w.factory(0, w.barracks, at);
            if (extra == IdleOtherOwner) w.factory(1, w.works, at);
            if (extra == IdleSite) w.world().createStructure(0, w.works, at, false, 0);
            // This one has work of its own: it gives no help and takes a share of the idle
            // factory's help.
            if (extra == BusySame) w.enqueue(w.factory(0, w.works, at), w.tank);
        }
        if (c.shortOfPower) {
            // One more used than made is the smallest shortage in whole numbers. Only seat 0, the
            // owner of the busy factory, is short.
            w.world().seats[0].powerMade = 100;
            w.world().seats[0].powerUsed = 101;
        }
        if (c.selfPowered) w.registry().emplace<SelfPowered>(busy);
        // Four steps make one second, so the progress in seconds reads directly as the rate.
        w.step(4);
        EXPECT_FLOAT_EQ(w.queue(busy).progress, c.expected) << c.name;
    }
}

TEST(ProductionRate, MobileFactoriesGroupByTheirUnitDefinition) {
    ProductionWorld w;
    UnitDef& carrier      = test::addUnit(w.sim.rules, "Carrier");
    UnitDef& otherCarrier = test::addUnit(w.sim.rules, "Tender");
    carrier.producesUnits = otherCarrier.producesUnits = true;
    w.tank.BuildTime                                   = 100.0f;
    const Entity busy = w.world().createUnit(carrier, 0, {40.0f, 40.0f}, 0.0f);
    // The second carrier is idle and shares the definition, so it adds half: 1 + 0.5 = 1.5. The
    // Tender has the same owner but another definition and must add nothing; counting it would
    // give 2.
    w.world().createUnit(carrier, 0, {60.0f, 40.0f}, 0.0f);
    w.world().createUnit(otherCarrier, 0, {80.0f, 40.0f}, 0.0f);
    w.enqueue(busy, w.tank);
    w.step(4);
    EXPECT_FLOAT_EQ(w.queue(busy).progress, 1.5f);
}

// A site keeps its queue and makes no progress until it is finished.
TEST(ProductionRate, FactoryUnderConstructionWaits) {
    ProductionWorld w;
    const Entity site = w.world().createStructure(0, w.works, {40.0f, 40.0f}, false, 0);
    w.enqueue(site, w.tank, 2);
    // Ten seconds is enough for both tanks if the site were working, so any progress at all would
    // show.
    w.step(40);
    EXPECT_EQ(w.queue(site).progress, 0.0f);
    EXPECT_EQ(w.queue(site).queue.size(), 2u);
    EXPECT_TRUE(w.unitsOf(w.tank).empty());

    // Taking the component away stands in for finishing the building. One tank after one more
    // second shows that the ten seconds of waiting were not credited.
    w.registry().remove<Construction>(site);
    w.step(4);
    EXPECT_EQ(w.queue(site).queue.size(), 1u);
    EXPECT_EQ(w.unitsOf(w.tank).size(), 1u);
}

// ---------------------------------------------------------------------------
// Finishing
// ---------------------------------------------------------------------------

TEST(ProductionFinish, FrontItemLeavesAndTheRestKeepTheirOrder) {
    ProductionWorld w;
    UnitDef& apc   = test::addUnit(w.sim.rules, "APC");
    apc.BuildTime  = 0.5f;
    const Entity f = w.factory(0, w.works, {40.0f, 40.0f});
    w.enqueue(f, w.tank);
    w.enqueue(f, apc);
    w.enqueue(f, w.tank);

    // Progress is 0.75 of 1 second here; the next single step brings it to exactly 1 and completes
    // the tank.
    w.step(3);
    EXPECT_EQ(w.queue(f).queue.size(), 3u);
    EXPECT_TRUE(w.unitsOf(w.tank).empty());
    w.step();
    ASSERT_EQ(w.queue(f).queue.size(), 2u);
    EXPECT_EQ(w.queue(f).queue[0], &apc);
    EXPECT_EQ(w.queue(f).queue[1], &w.tank);
    // Exactly 0, with nothing carried over to the APC. The comparison can be exact because
    // quarters add up without rounding.
    EXPECT_EQ(w.queue(f).progress, 0.0f);
    EXPECT_EQ(w.unitsOf(w.tank).size(), 1u);

    // The next item starts from nothing: half a second for the APC.
    w.step(2);
    EXPECT_EQ(w.unitsOf(apc).size(), 1u);
    EXPECT_EQ(w.queue(f).queue.size(), 1u);
}

// Build times with no length finish the item in its first step; progress stays a number.
TEST(ProductionFinish, BuildTimeAtOrBelowZeroOrNotANumber) {
    struct Case {
        const char* name;
        float       buildTime;
        bool        jet;
        bool        made;
    };
    // Every ordered comparison with NaN is false, so a plain "progress >= BuildTime" would hold
    // the queue up for good.
    const float nan  = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"zero", 0.0f, false, true},
        {"below zero", -1.0f, false, true},
        {"far below zero", -1e30f, false, true},
        {"not a number", nan, false, true},
        {"a jet of no time waits for a slot", nan, true, false},
        {"a jet below zero waits for a slot", -5.0f, true, false},
    };
    for (const Case& c : cases) {
        ProductionWorld w;
        w.tank.BuildTime = c.buildTime;
        w.tank.Jet       = c.jet;
        const Entity f   = w.factory(0, w.works, {40.0f, 40.0f});
        // Two are queued to show that a build time of no length still yields one unit per step and
        // does not empty the queue at once.
        w.enqueue(f, w.tank, 2);
        w.step();
        EXPECT_EQ(w.unitsOf(w.tank).size(), c.made ? 1u : 0u) << c.name;
        EXPECT_EQ(w.queue(f).queue.size(), c.made ? 1u : 2u) << c.name;
        // NaN is equal to nothing, so this also fails if the build time has leaked into the
        // progress. A surplus left over from the build time of -1e30 would show here as well.
        EXPECT_EQ(w.queue(f).progress, 0.0f) << c.name;
    }
}

// A jet waits at its full build time until its factory has a free slot; the
// items behind it wait too.
TEST(ProductionFinish, JetWaitsForAFreeSlot) {
    ProductionWorld w;
    UnitDef& jet   = test::addUnit(w.sim.rules, "Fighter");
    jet.Jet        = true;
    jet.Air        = true;
    jet.BuildTime  = 1.0f;
    const Entity f = w.factory(0, w.works, {40.0f, 40.0f});
    w.enqueue(f, jet);
    w.enqueue(f, w.tank);
    // Nothing here gives the works a slot for a jet, so ten seconds pass with the Fighter done but
    // not released. Its progress must stop at the build time of 1 and not run on to 10.
    w.step(40);
    EXPECT_EQ(w.queue(f).progress, 1.0f);
    EXPECT_EQ(w.queue(f).queue.size(), 2u);
    EXPECT_TRUE(w.unitsOf(jet).empty());
    EXPECT_TRUE(w.unitsOf(w.tank).empty());
    EXPECT_TRUE(w.world().events.empty());
}

// ---------------------------------------------------------------------------
// Release: where units appear, where they go, what is announced
// ---------------------------------------------------------------------------

TEST(ProductionRelease, DoorRallyAndEvent) {
    // The vec2 members hold world x and z, so spawn.y is compared with the Transform's z. The door
    // lies 3 m beyond half the depth: 40 + 8 / 2 + 3 = 47, and a turned building moves that 7 m to
    // +x or -x. The 10 m onward goal runs along +z whichever way the door faces, as in (47, 40) to
    // (47, 50).
    struct Case {
        const char* name;
        bool        harvester;
        int32_t     rotation;  // quarter turns; -1: a mobile factory
        bool        rally;
        glm::vec2   spawn;     // where the unit appears
        bool        moves;
        glm::vec2   goal;
    };
    // The works stands at (40, 40), 10 m wide and 8 m deep.
    const Case cases[] = {
        {"a tank rolls 10 m on", false, 0, false, {40.0f, 47.0f}, true, {40.0f, 57.0f}},
        {"a harvester stays", true, 0, false, {40.0f, 47.0f}, false, {}},
        {"a tank goes to the rally point", false, 0, true, {40.0f, 47.0f}, true, {90.0f, 30.0f}},
        {"a harvester goes to the rally point", true, 0, true, {40.0f, 47.0f}, true, {90.0f, 30.0f}},
        {"a quarter turn opens to +x", false, 1, false, {47.0f, 40.0f}, true, {47.0f, 50.0f}},
        {"three quarter turns open to -x", false, 3, false, {33.0f, 40.0f}, true, {33.0f, 50.0f}},
        {"a mobile factory makes it beside itself", false, -1, false, {40.0f, 40.0f}, true, {40.0f, 50.0f}},
    };
    for (const Case& c : cases) {
        ProductionWorld w;
        const UnitDef& def = c.harvester ? w.truck : w.tank;
        Entity         f   = kNullEntity;
        if (c.rotation >= 0) {
            // Seat 2 is used so that an owner left at zero cannot pass the checks below.
            f = w.factory(2, w.works, {40.0f, 40.0f}, c.rotation);
        } else {
            UnitDef& carrier      = test::addUnit(w.sim.rules, "Carrier");
            carrier.producesUnits = true;
            // The carrier's heading of 0.7 must not reach the new unit, which is expected at yaw 0
            // with its goal straight along +z.
            f                     = w.world().createUnit(carrier, 2, {40.0f, 40.0f}, 0.7f);
        }
        if (c.rally) w.registry().emplace<Rally>(f, Rally{{90.0f, 30.0f}});
        w.enqueue(f, def);
        w.step(4);

        const std::vector<Entity> made = w.unitsOf(def);
        ASSERT_EQ(made.size(), 1u) << c.name;
        const Entity     u = made[0];
        const Transform& t = w.registry().get<Transform>(u);
        EXPECT_FLOAT_EQ(t.x, c.spawn.x) << c.name;
        EXPECT_FLOAT_EQ(t.z, c.spawn.y) << c.name;
        EXPECT_EQ(t.yaw, 0.0f) << c.name;
        EXPECT_EQ(w.registry().get<Owner>(u).seat, 2) << c.name;

        const MoveOrder* order = w.registry().tryGet<MoveOrder>(u);
        // Stops the test when the order is missing or unexpected; the goal is then read only where
        // an order exists.
        ASSERT_EQ(order != nullptr, c.moves) << c.name;
        if (order) {
            EXPECT_FLOAT_EQ(order->goal.x, c.goal.x) << c.name;
            EXPECT_FLOAT_EQ(order->goal.y, c.goal.y) << c.name;
            EXPECT_EQ(order->attackMove, 0) << c.name;
        }

        ASSERT_EQ(w.world().events.size(), 1u) << c.name;
        const MatchEvent& e = w.world().events[0];
        EXPECT_EQ(e.kind, EventUnitReady) << c.name;
        EXPECT_EQ(e.position, glm::vec3(t.x, t.y, t.z)) << c.name;
        EXPECT_EQ(e.owner, 2) << c.name;
        EXPECT_EQ(e.unitDef, &def) << c.name;
        EXPECT_EQ(e.buildingDef, nullptr) << c.name;
        EXPECT_EQ(e.subject, 0) << c.name;
        EXPECT_EQ(e.value, 0) << c.name;
        // Fields that mean nothing for this event keep neutral values; for index that is -1, not
        // 0.
        EXPECT_EQ(e.index, -1) << c.name;
        EXPECT_EQ(e.heading, 0.0f) << c.name;
    }
}

// A shipyard on the shore: ground to z = 40 m, then shallow water, deep from z = 60 m.
TEST(ProductionRelease, ShipsAppearAtTheNearestWaterOfTheirClass) {
    ProductionWorld w;
    Terrain&        terrain = w.world().terrain;
    // Heights belong to vertices, one more than the cells in each direction, so both loops include
    // the last index. Rows are 2 m apart: row 20 is z = 40 and row 30 is z = 60.
    for (int32_t r = 0; r <= terrain.depth; ++r)
        for (int32_t col = 0; col <= terrain.width; ++col)
            terrain.heights[size_t(terrain.vertexIndex(col, r))] = r <= 20 ? 2.0f : (r < 30 ? -1.0f : -6.0f);
    terrain.surfaceHeights.clear();
    // With the water level at 0, ground at 2 m is dry, -1 m lies under 1 m of water and -6 m under
    // 6 m.
    terrain.waterLevels.assign(size_t(terrain.vertexCount()), 0.0f);
    // The grid was built for the former ground. It has to be rebuilt before the ships look for
    // water in it.
    w.world().navGrid.build(terrain, {});

    BuildingDef& yard   = test::addBuilding(w.sim.rules, "Shipyard", 8.0f, 8.0f);
    yard.producesUnits  = true;
    UnitDef& boat       = test::addUnit(w.sim.rules, "PatrolBoat");
    UnitDef& destroyer  = test::addUnit(w.sim.rules, "Destroyer");
    boat.Naval          = destroyer.Naval = true;
    destroyer.deepWater = true;
    boat.BuildTime = destroyer.BuildTime = 1.0f;

    const Entity f = w.factory(0, yard, {40.0f, 30.0f});
    w.enqueue(f, boat);
    w.enqueue(f, destroyer);
    // Both ships share one queue, so the two seconds are one for the boat and then one for the
    // destroyer.
    w.step(8);

    // The door comes out at 30 + 4 + 3 = 37, on dry land, which forces both ships to look for
    // water.
    const glm::vec2 door(40.0f, 37.0f);
    struct Case {
        const UnitDef* def;
        MoveClass      moveClass;
        uint8_t        waterDepthClass;
    };
    const Case cases[] = {{&boat, MoveShip, 1}, {&destroyer, MoveDeepShip, 2}};
    for (const Case& c : cases) {
        const std::vector<Entity> made = w.unitsOf(*c.def);
        ASSERT_EQ(made.size(), 1u) << c.def->id;
        const Transform& t        = w.registry().get<Transform>(made[0]);
        const glm::vec2  expected = w.world().navGrid.nearestPassable(door, c.moveClass);
        EXPECT_EQ(glm::vec2(t.x, t.z), expected) << c.def->id;
        const NavCell cell = w.world().navGrid.cellOf(expected);
        // The expected point comes from the same kind of search the release should make, so the
        // depth is checked separately: 1 for the boat's cell, 2 for the destroyer's.
        EXPECT_EQ(w.world().navGrid.waterDepthClass[size_t(cell.row * w.world().navGrid.width + cell.col)],
                  c.waterDepthClass)
            << c.def->id;
    }
}

// Units finished in one step are made in the order the factories progressed,
// after every factory has progressed.
TEST(ProductionRelease, SameStepUnitsInVisitOrder) {
    ProductionWorld w;
    std::vector<const UnitDef*> defs;
    // Each factory gets a definition of its own, so the unitDef of an event tells which factory
    // made the unit.
    for (const char* id : {"A", "B", "C", "D"}) {
        UnitDef& def  = test::addUnit(w.sim.rules, id);
        def.BuildTime = 0.5f;
        defs.push_back(&def);
    }
    // Made out of order, one removed: the registry's order is not the order of creation.
    std::vector<Entity> factories;
    for (int32_t i = 0; i < 5; ++i) factories.push_back(w.factory(0, w.works, {30.0f + 20.0f * float(i), 40.0f}));
    w.registry().destroy(factories[1]);
    factories.erase(factories.begin() + 1);
    // Queued after the removal, so "B" goes to the factory that was made third.
    for (size_t i = 0; i < factories.size(); ++i) w.enqueue(factories[i], *defs[i]);

    std::vector<const UnitDef*> visitOrder;
    // Records the order the registry really gives for these components, so the test assumes no
    // particular order.
    w.registry().view<Transform, Owner, ProductionQueue>().each(
        [&](Entity, Transform&, Owner&, ProductionQueue& q) { visitOrder.push_back(q.queue.front()); });

    // At 0.25 of 0.5 seconds nothing is done yet; the second step then finishes all four together.
    w.step();
    EXPECT_TRUE(w.world().events.empty());
    w.step();
    ASSERT_EQ(w.world().events.size(), defs.size());
    for (size_t i = 0; i < defs.size(); ++i) EXPECT_EQ(w.world().events[i].unitDef, visitOrder[i]) << i;
    // Four busy factories, none idle: each made its unit at the base rate.
    for (const Entity f : factories) EXPECT_TRUE(w.queue(f).queue.empty());
}

}  // namespace
}  // namespace bkn
