/*
 * Checks how the world carries out a seat's economy commands: placing, building and selling
 * structures, queueing units, boarding, unloading, harvesting and repairing. A test builds a small
 * base in an EcoScene, fills in a Command and passes it to run(), which executes it at once
 * without advancing the simulation, so the assertions see just what the command itself changed.
 * Most rows are refusals, and those check that money, assignments and standing orders are left as
 * they were. Definitions have to be filled in before units or structures are made from them, since
 * the components they receive depend on those fields.
 */
#include "sim/match_world.h"

#include "data/building_def.h"
#include "data/faction_def.h"
#include "data/unit_def.h"
#include "sim/footprint.h"
#include "sim_fixture.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace bkn {
namespace {

using test::SimWorld;

// A seat-0 base on flat ground 128 m square: a finished depot at (40, 40), so
// that structures placed near it stand in the seat's territory, and 1000 money
// for every seat.
struct EcoScene {
    // The order of the members matters: w and r are bound through s, and the definitions are added
    // to the rules in s, so s has to come first.
    SimWorld     s;
    MatchWorld&  w        = *s.world;
    Registry&    r        = w.registry;
    BuildingDef& depot    = test::addBuilding(s.rules, "Depot", 8.0f, 8.0f);
    BuildingDef& plant    = test::addBuilding(s.rules, "Plant", 6.0f, 8.0f);
    UnitDef&     engineer = test::addUnit(s.rules, "Engineer");
    UnitDef&     tank     = test::addUnit(s.rules, "Tank");
    UnitDef&     soldier  = test::addUnit(s.rules, "Rifleman");
    Entity       base     = kNullEntity;

    // The flags are set before a test can create units: the tests read a Builder component
    // straight from a new engineer, without adding it themselves. Money comes last, so the seats
    // start at 1000 whatever creating the base did.
    EcoScene() {
        depot.Cost       = 500;
        plant.Cost       = 400;
        engineer.Builder = true;
        tank.Cost        = 300;
        soldier.Infantry = true;
        base             = w.createStructure(0, depot, {40.0f, 40.0f}, true, 0);
        for (SeatState& seat : w.seats) seat.money = 1000;
    }

    // Takes the same route as a queued command, through pendingCommands, but runs no tick
    // afterwards. Movement, construction and production do not advance between the command and the
    // checks.
    void run(const Command& c) {
        w.pendingCommands.push_back(c);
        w.executeCommands();
    }
    // Compares definitions by address, and finds unfinished sites as well as finished structures.
    // The order of the result is that of the view, so callers should not expect the oldest first.
    std::vector<Entity> structuresOf(const BuildingDef& def) {
        std::vector<Entity> found;
        r.view<Building>().each([&](Entity e, const Building& b) {
            if (b.def == &def) found.push_back(e);
        });
        return found;
    }
    // A unit busy with a move, a path and an attack, so that a command that ends them shows.
    Entity busyUnit(const UnitDef& def, int32_t seat, glm::vec2 at) {
        // The goal lies 30 m along x from the unit, which lets a test tell the old move from a new
        // one: a unit at (20, 100) is heading for (50, 100). The attack is aimed at the base even
        // for the base's own seat; it only has to be there.
        const Entity e = w.createUnit(def, seat, at, 0.0f);
        r.emplace<MoveOrder>(e, MoveOrder{.goal = {at.x + 30.0f, at.y}});
        r.emplace<Path>(e, Path{.points = {{at.x + 30.0f, at.y}}, .goal = {at.x + 30.0f, at.y}});
        r.emplace<AttackOrder>(e, base);
        return e;
    }
    // Not the opposite of lostOrders: a unit that has lost its path but still has its move fails
    // both. Tests that check the two together therefore also catch orders that were cleared only
    // in part.
    bool keepsOrders(Entity e) const { return r.allOf<MoveOrder, Path, AttackOrder>(e); }
    bool lostOrders(Entity e) const { return !r.anyOf<MoveOrder, Path, AttackOrder>(e); }
    // Requires a MoveOrder, so tests assert that one exists where the command might have removed
    // it or failed to give it.
    glm::vec2 goalOf(Entity e) const { return r.get<MoveOrder>(e).goal; }
};

// Dry ground at 2 m south of z = 60, 1 m of water up to z = 78, 6 m beyond:
// shallow water for boats, then deep water for big ships.
void ecoFloodNorth(MatchWorld& w) {
    // Vertices are 2 m apart, so row 30 lies at z = 60 and row 40 at z = 80. Row 39, at z = 78, is
    // the last one at -1 m; from there the bottom slopes down to -6 m.
    Terrain& t = w.terrain;
    // Both loops run up to and including the size, because a grid has one more vertex than cells
    // in each direction.
    for (int32_t row = 0; row <= t.depth; ++row) {
        const float ground = row < 30 ? 2.0f : (row < 40 ? -1.0f : -6.0f);
        for (int32_t col = 0; col <= t.width; ++col) t.heights[size_t(t.vertexIndex(col, row))] = ground;
    }
    // The old surface heights belong to the flat ground and would contradict the new ones.
    t.surfaceHeights.clear();
    // The water stands at height 0 everywhere, so the depth is simply the ground's height below
    // it: 1 m over the -1 m rows and 6 m over the -6 m rows. The ground at 2 m stays dry.
    t.waterLevels.assign(size_t(t.vertexCount()), 0.0f);
    // The grid is derived from heights and water, so it has to be rebuilt after both are set;
    // until then it would still describe flat, dry land.
    w.navGrid.build(t, {});
}

// Gives 0 for dry ground, 1 for shallow water and 2 for deep water. The cells are stored row by
// row, and the index is not checked, so the point must lie on the map.
uint8_t ecoWaterClassAt(const MatchWorld& w, glm::vec2 p) {
    const NavCell cell = w.navGrid.cellOf(p);
    return w.navGrid.waterDepthClass[size_t(cell.col) + size_t(cell.row) * size_t(w.navGrid.width)];
}

// ---------------------------------------------------------------------------
// Placing structures
// ---------------------------------------------------------------------------

TEST(EconomyCommands, PlaceBuildingPaysForASiteWhereThePlacementAllows) {
    // Yaw is in radians: a quarter turn is half of pi, and 45 degrees is about 0.785.
    constexpr float kQuarter = 1.5707963f;
    constexpr float kEighth  = 45.0f * 0.017453292f;
    enum class Kind { Plain, Depot, FreeTurn };
    struct Case {
        std::string name;
        Kind        kind;
        int32_t     cost;
        bool        builder;
        bool        foreignOnly;  // only another faction may build it
        // Quarter turns for a plain structure, where 0 to 3 are valid, but degrees for a
        // free-turning one, where 45 is valid and 360 is not. A value out of range does not refuse
        // the command; the placement then picks the turn itself.
        int32_t     facing;
        glm::vec2   point;
        bool        placed;
        float       yaw;
    };
    // The plant is 6 x 8 m: unturned its centre lies on odd x and even z, a
    // quarter turn on even x and odd z; turned off the grid, on even x and z.
    const glm::vec2         unturned = {61.0f, 60.0f};
    // On a 2 m grid, 6 m is three cells and centres on an odd coordinate, while 8 m is four cells
    // and centres on an even one. So (61, 60) fits the unturned plant, but a quarter turn needs
    // (60, 61). A requested turn that does not fit is refused rather than moved: facing 1 at (61,
    // 60) places nothing. The money limit is inclusive: a Cost of 1000 passes, 1001 does not.
    const std::vector<Case> cases    = {
        {"facing 0 off a quarter turn's grid", Kind::Plain, 400, true, false, 0, unturned, true, 0.0f},
        {"facing 1 off its snapped grid", Kind::Plain, 400, true, false, 1, unturned, false, 0.0f},
        {"facing 1 on its snapped grid", Kind::Plain, 400, true, false, 1, {60.0f, 61.0f}, true, kQuarter},
        {"facing 3 on its snapped grid", Kind::Plain, 400, true, false, 3, {60.0f, 61.0f}, true, 3.0f * kQuarter},
        {"facing 4 is no turn: the placement chooses", Kind::Plain, 400, true, false, 4, unturned, true, 0.0f},
        {"a depot leaves its facing to the placement", Kind::Depot, 400, true, false, 1, unturned, true, 0.0f},
        {"45 degrees off its snapped grid", Kind::FreeTurn, 400, true, false, 45, unturned, false, 0.0f},
        {"45 degrees on its snapped grid", Kind::FreeTurn, 400, true, false, 45, {62.0f, 60.0f}, true, kEighth},
        {"360 degrees is no turn: the placement chooses", Kind::FreeTurn, 400, true, false, 360, unturned, true, 0.0f},
        {"Cost 0 is never placed", Kind::Plain, 0, true, false, 0, unturned, false, 0.0f},
        {"a negative Cost is never placed", Kind::Plain, -50, true, false, 0, unturned, false, 0.0f},
        {"Cost above the money", Kind::Plain, 1001, true, false, 0, unturned, false, 0.0f},
        {"Cost equal to the money", Kind::Plain, 1000, true, false, 0, unturned, true, 0.0f},
        {"no builder", Kind::Plain, 400, false, false, 0, unturned, false, 0.0f},
        {"a faction that may not build it", Kind::Plain, 400, true, true, 0, unturned, false, 0.0f},
        {"on top of the depot", Kind::Plain, 400, true, false, 0, {41.0f, 40.0f}, false, 0.0f},
        {"beyond the base's reach", Kind::Plain, 400, true, false, 0, {115.0f, 114.0f}, false, 0.0f},
    };
    for (const Case& c : cases) {
        EcoScene sc;
        sc.plant.Cost        = c.cost;
        sc.plant.SupplyDepot = c.kind == Kind::Depot;
        sc.plant.FreeTurn    = c.kind == Kind::FreeTurn;
        FactionDef& own       = sc.s.rules.factions.findOrAdd("Own");
        FactionDef& other     = sc.s.rules.factions.findOrAdd("Other");
        sc.w.seats[0].faction = &own;
        // The list holds a single faction, so the foreign row differs from the others in nothing
        // but whether the seat's own faction is on it.
        sc.plant.Faction      = {c.foreignOnly ? &other : &own};
        const Entity builder  = c.builder ? sc.w.createUnit(sc.engineer, 0, {70.0f, 72.0f}, 0.0f) : kNullEntity;

        Command cmd;
        cmd.kind     = CommandKind::PlaceBuilding;
        cmd.seat     = 0;
        cmd.point    = c.point;
        cmd.building = &sc.plant;
        cmd.facing   = c.facing;
        sc.run(cmd);

        const std::vector<Entity> sites = sc.structuresOf(sc.plant);
        EXPECT_EQ(sites.size(), c.placed ? 1u : 0u) << c.name;
        // The full Cost is paid when the site is placed, for example 1000 - 400 = 600, and a
        // refused command costs nothing.
        EXPECT_EQ(sc.w.seats[0].money, c.placed ? 1000 - c.cost : 1000) << c.name;
        EXPECT_EQ(sc.w.seats[1].money, 1000) << c.name;
        // Also leaves when a placement was expected but the count is wrong, because sites[0] below
        // needs an entry. For a refusal it checks that the builder was not sent off anyway.
        if (!c.placed || sites.size() != 1) {
            if (c.builder) {
                EXPECT_EQ(sc.r.get<Builder>(builder).site, kNullEntity) << c.name;
            }
            continue;
        }
        const Entity     site = sites[0];
        const Transform& t    = sc.r.get<Transform>(site);
        // Exact equality is meant: the structure stands on the very point asked for, with no quiet
        // shift to a neighbouring cell. The y of a ground point is the world's z.
        EXPECT_EQ(t.x, c.point.x) << c.name;
        EXPECT_EQ(t.z, c.point.y) << c.name;
        EXPECT_FLOAT_EQ(t.yaw, c.yaw) << c.name;
        EXPECT_EQ(sc.r.get<Owner>(site).seat, 0) << c.name;
        // A new site starts with a tenth of its full health, not with zero, which the death sweep
        // would take for a destroyed structure.
        EXPECT_FLOAT_EQ(sc.r.get<Health>(site).hp, sc.plant.MaxHealth * 0.1f) << c.name;
        // The assignment is stored on both sides, in the builder's site and in the site's builder,
        // and the two have to agree.
        EXPECT_EQ(sc.r.get<Builder>(builder).site, site) << c.name;
        const Construction* construction = sc.r.tryGet<Construction>(site);
        ASSERT_NE(construction, nullptr) << c.name;
        EXPECT_EQ(construction->builder, builder) << c.name;
    }
}

// Distance must not outweigh being busy. The busy builder is about 6 m from the new site and the
// idle one about 56 m, yet the idle one is called. With only a busy builder the site is still
// placed, but has nobody assigned; a seat without any builder, by contrast, is refused.
TEST(EconomyCommands, PlaceBuildingCallsOnlyAnIdleBuilderAway) {
    struct Case {
        std::string name;
        bool        idleToo;  // an idle builder farther off than the busy one
    };
    const std::vector<Case> cases = {{"a busy builder near, an idle one far", true}, {"only a busy builder", false}};
    for (const Case& c : cases) {
        EcoScene     sc;
        const Entity oldSite = sc.w.createStructure(0, sc.plant, {41.0f, 70.0f}, false, 0);
        const Entity busy    = sc.w.createUnit(sc.engineer, 0, {62.0f, 66.0f}, 0.0f);
        // Gives the near builder its work through the world's own call, so that both sides of the
        // assignment are set before the command runs.
        sc.w.assignBuilder(busy, oldSite);
        const Entity idle = c.idleToo ? sc.w.createUnit(sc.engineer, 0, {100.0f, 100.0f}, 0.0f) : kNullEntity;

        Command cmd;
        cmd.kind     = CommandKind::PlaceBuilding;
        cmd.seat     = 0;
        cmd.point    = {61.0f, 60.0f};
        cmd.building = &sc.plant;
        sc.run(cmd);

        const std::vector<Entity> sites = sc.structuresOf(sc.plant);
        ASSERT_EQ(sites.size(), 2u) << c.name;
        // The view's order is not something to rely on, so the new site is found by ruling out the
        // old one.
        const Entity site = sites[0] == oldSite ? sites[1] : sites[0];
        EXPECT_EQ(sc.r.get<Builder>(busy).site, oldSite) << c.name;
        EXPECT_EQ(sc.r.get<Construction>(oldSite).builder, busy) << c.name;
        EXPECT_EQ(sc.r.get<Construction>(site).builder, c.idleToo ? idle : kNullEntity) << c.name;
        if (c.idleToo) {
            EXPECT_EQ(sc.r.get<Builder>(idle).site, site) << c.name;
        }
    }
}

TEST(EconomyCommands, BuildPutsTheListedBuildersOnTheSeatsOwnSite) {
    enum class Target { OwnSite, EnemySite, Finished, Gone };
    struct Case {
        std::string name;
        Target      target;
        bool        assigned;
    };
    const std::vector<Case> cases = {
        {"the seat's own site", Target::OwnSite, true},
        {"an enemy's site", Target::EnemySite, false},
        {"a finished structure", Target::Finished, false},
        {"a site that is gone", Target::Gone, false},
    };
    for (const Case& c : cases) {
        EcoScene     sc;
        const int32_t owner = c.target == Target::EnemySite ? 1 : 0;
        // The same plant at the same point serves all rows; only the owner and the finished flag
        // differ, so a refusal can come from nothing else.
        const Entity target = sc.w.createStructure(owner, sc.plant, {61.0f, 60.0f}, c.target == Target::Finished, 0);
        // The command then carries a handle to an entity that no longer exists, as happens when a
        // site falls between the order and its execution.
        if (c.target == Target::Gone) sc.r.destroy(target);
        const Entity first  = sc.busyUnit(sc.engineer, 0, {50.0f, 80.0f});
        const Entity second = sc.busyUnit(sc.engineer, 0, {54.0f, 80.0f});
        const Entity tank   = sc.busyUnit(sc.tank, 0, {58.0f, 80.0f});
        const Entity enemy  = sc.w.createUnit(sc.engineer, 1, {62.0f, 80.0f}, 0.0f);

        Command cmd;
        cmd.kind   = CommandKind::Build;
        cmd.seat   = 0;
        // The list deliberately mixes two builders with a tank and another seat's engineer. Units
        // that cannot obey are passed over one by one and do not spoil the order for the rest.
        cmd.units  = {first, second, tank, enemy};
        cmd.target = target;
        sc.run(cmd);

        for (const Entity b : {first, second}) {
            EXPECT_EQ(sc.r.get<Builder>(b).site, c.assigned ? target : kNullEntity) << c.name;
            EXPECT_EQ(sc.lostOrders(b), c.assigned) << c.name;
        }
        EXPECT_EQ(sc.r.get<Builder>(enemy).site, kNullEntity) << c.name;
        EXPECT_TRUE(sc.keepsOrders(tank)) << c.name;
        if (c.assigned) {
            // Both builders keep the target as their site, but the site remembers one builder, and
            // that is the last in the list.
            EXPECT_EQ(sc.r.get<Construction>(target).builder, second) << c.name;
        }
    }
}

TEST(EconomyCommands, SellHandsTheSeatsStructureToTheSale) {
    struct Case {
        std::string name;
        int32_t     owner;
        bool        sold;
    };
    const std::vector<Case> cases = {{"the seat's finished plant", 0, true}, {"an enemy's plant", 1, false}};
    for (const Case& c : cases) {
        EcoScene sc;
        // Full price 1000 at a refund of 0.5 gives 500, so the seat goes from 1000 to 1500. For
        // the enemy's plant neither seat's money moves.
        sc.plant.Cost              = 1000;
        sc.s.rules.game.SellRefund = 0.5f;
        const Entity plant         = sc.w.createStructure(c.owner, sc.plant, {61.0f, 60.0f}, true, 0);

        Command cmd;
        cmd.kind   = CommandKind::Sell;
        cmd.seat   = 0;
        cmd.target = plant;
        sc.run(cmd);

        // The structure is gone as soon as the command has run; the sale does not wait for a later
        // tick.
        EXPECT_EQ(sc.r.valid(plant), !c.sold) << c.name;
        EXPECT_EQ(sc.w.seats[0].money, c.sold ? 1500 : 1000) << c.name;
        EXPECT_EQ(sc.w.seats[1].money, 1000) << c.name;
    }
}

// ---------------------------------------------------------------------------
// Queueing units
// ---------------------------------------------------------------------------

// Three finished factories of seat 0 for tanks, at x = 30, 50 and 70.
struct EcoFactories : EcoScene {
    // The base class is complete by the time these members initialise, so the rules, the world and
    // the tank already exist.
    BuildingDef&          works = test::addBuilding(s.rules, "Works", 8.0f, 8.0f);
    UnitDef&              jeep  = test::addUnit(s.rules, "Jeep");
    std::array<Entity, 3> factories{};

    EcoFactories() {
        // Has to be set before the factories are created: queueOf() reads a ProductionQueue that
        // nothing in this scene adds by hand.
        works.producesUnits = true;
        tank.BuiltAt        = &works;
        jeep.BuiltAt        = &works;
        for (size_t i = 0; i < factories.size(); ++i)
            factories[i] = w.createStructure(0, works, {30.0f + 20.0f * float(i), 90.0f}, true, 0);
    }
    ProductionQueue& queueOf(size_t i) { return r.get<ProductionQueue>(factories[i]); }
    // Names the unit but no factory; choosing one is left to the execution of the command, and
    // that choice is what the tests look at.
    Command queueTank() const {
        Command cmd;
        cmd.kind = CommandKind::QueueUnit;
        cmd.seat = 0;
        cmd.unit = &tank;
        return cmd;
    }
};

TEST(EconomyCommands, QueueUnitTakesTheShortestQueueOfTheSeatsCapableFactories) {
    enum class Odd { None, Enemy, Unfinished };  // what is odd about the middle factory
    struct Case {
        std::string            name;
        std::array<size_t, 3>  lengths;  // jeeps queued already
        Odd                    odd;
        // Among equals the factory made last wins: {1, 1, 1} gives 2, and {0, 0, 5} gives 1
        // because the third queue is longer. Nine entries make a queue full, so an eight still
        // takes one more, while nines everywhere leave the order unfilled and unpaid.
        int32_t                chosen;   // -1: nothing queued, nothing paid
    };
    // Views walk the storage from its newest entry: among equal queues the
    // factory made last is met first.
    const std::vector<Case> cases = {
        {"the shortest", {2, 1, 3}, Odd::None, 1},
        {"an empty one", {3, 2, 0}, Odd::None, 2},
        {"equal: the first met", {1, 1, 1}, Odd::None, 2},
        {"two equal short ones: the first met", {0, 0, 5}, Odd::None, 1},
        {"eight beside nines", {9, 8, 9}, Odd::None, 1},
        {"nine everywhere", {9, 9, 9}, Odd::None, -1},
        {"another seat's factory is passed over", {3, 0, 2}, Odd::Enemy, 2},
        {"an unfinished factory trains nothing", {3, 0, 2}, Odd::Unfinished, 2},
    };
    for (const Case& c : cases) {
        EcoFactories sc;
        // The queues are filled with jeeps and the order is for a tank, so the new entry can be
        // recognised at the end of its queue.
        for (size_t i = 0; i < 3; ++i) sc.queueOf(i).queue.assign(c.lengths[i], &sc.jeep);
        // The middle factory has the shortest queue in both odd rows, so it would be chosen if its
        // owner or its unfinished state were ignored.
        if (c.odd == Odd::Enemy) sc.r.get<Owner>(sc.factories[1]).seat = 1;
        if (c.odd == Odd::Unfinished) sc.r.emplace<Construction>(sc.factories[1]);
        sc.run(sc.queueTank());

        for (size_t i = 0; i < 3; ++i) {
            const ProductionQueue& q       = sc.queueOf(i);
            const bool             chosen  = static_cast<int32_t>(i) == c.chosen;
            EXPECT_EQ(q.queue.size(), c.lengths[i] + (chosen ? 1u : 0u)) << c.name << ", factory " << i;
            if (chosen && !q.queue.empty()) {
                EXPECT_EQ(q.queue.back(), &sc.tank) << c.name;
            }
        }
        // The tank's Cost of 300 is paid on queueing: 1000 - 300 = 700.
        EXPECT_EQ(sc.w.seats[0].money, c.chosen >= 0 ? 700 : 1000) << c.name;
        EXPECT_EQ(sc.w.seats[1].money, 1000) << c.name;
    }
}

TEST(EconomyCommands, QueueUnitNeedsMoneyFactionLimitAndTheMissionsLists) {
    struct Case {
        std::string                         name;
        // Changes the scene after the factories are built and before the order is given, so a row
        // can touch rules, seats, queues and units alike.
        std::function<void(EcoFactories&)> setUp;
        bool                                queued;
    };
    // A tank aboard a truck of the seat.
    const auto carryTank = [](EcoFactories& sc) {
        // The carried tank exists only as an entry in the truck's cargo, not as an entity of its
        // own, so a count that looks at units alone would miss it. The capacities are set before
        // the truck is created, because its Cargo component is read right afterwards.
        UnitDef& truck  = test::addUnit(sc.s.rules, "Truck");
        truck.Capacity  = 4;
        truck.VehicleCapacity = 4;
        const Entity t  = sc.w.createUnit(truck, 0, {100.0f, 40.0f}, 0.0f);
        sc.r.get<Cargo>(t).items.push_back({.def = &sc.tank, .hp = 100.0f, .tag = -1});
    };
    const std::vector<Case> cases = {
        {"every faction may build it", [](EcoFactories&) {}, true},
        {"Cost equal to the money", [](EcoFactories& sc) { sc.tank.Cost = 1000; }, true},
        {"Cost above the money", [](EcoFactories& sc) { sc.tank.Cost = 1001; }, false},
        {"the seat's faction is listed",
         [](EcoFactories& sc) {
             FactionDef& own       = sc.s.rules.factions.findOrAdd("Own");
             sc.w.seats[0].faction = &own;
             // One match in the list is enough, and it does not have to be the first.
             sc.tank.Faction       = {&sc.s.rules.factions.findOrAdd("Other"), &own};
         },
         true},
        {"only another faction is listed",
         [](EcoFactories& sc) {
             sc.w.seats[0].faction = &sc.s.rules.factions.findOrAdd("Own");
             sc.tank.Faction       = {&sc.s.rules.factions.findOrAdd("Other")};
         },
         false},
        {"a seat without a faction is not asked",
         [](EcoFactories& sc) { sc.tank.Faction = {&sc.s.rules.factions.findOrAdd("Other")}; }, true},
        {"Limit 3 with two fielded",
         [](EcoFactories& sc) {
             // Two in the field and the new one make 3, which a Limit of 3 still allows.
             sc.tank.Limit = 3;
             for (int32_t i = 0; i < 2; ++i) sc.w.createUnit(sc.tank, 0, {20.0f + 6.0f * float(i), 110.0f}, 0.0f);
         },
         true},
        {"Limit 3 with two fielded and one queued",
         [](EcoFactories& sc) {
             sc.tank.Limit = 3;
             for (int32_t i = 0; i < 2; ++i) sc.w.createUnit(sc.tank, 0, {20.0f + 6.0f * float(i), 110.0f}, 0.0f);
             // A queued tank counts like one in the field: 2 + 1 already reaches the Limit of 3,
             // so another is refused although only two exist.
             sc.queueOf(2).queue.push_back(&sc.tank);
         },
         false},
        {"Limit 3 with two fielded and one queued, when one has died",
         [](EcoFactories& sc) {
             sc.tank.Limit = 3;
             sc.w.createUnit(sc.tank, 0, {20.0f, 110.0f}, 0.0f);
             // A destroyed tank frees its place: one alive and one queued make 2, leaving room for
             // a third. The count therefore follows the tanks that exist now, not the number ever
             // built.
             sc.r.destroy(sc.w.createUnit(sc.tank, 0, {26.0f, 110.0f}, 0.0f));
             sc.queueOf(2).queue.push_back(&sc.tank);
         },
         true},
        {"Limit 2 with one fielded and one carried",
         [&](EcoFactories& sc) {
             sc.tank.Limit = 2;
             sc.w.createUnit(sc.tank, 0, {20.0f, 110.0f}, 0.0f);
             // One in the field and one aboard the truck make 2, so a Limit of 2 is reached;
             // loading units does not make room for more.
             carryTank(sc);
         },
         false},
        {"Limit 2 with another seat's two",
         [](EcoFactories& sc) {
             // The limit is counted seat by seat, so two tanks of seat 1 take nothing from seat 0.
             sc.tank.Limit = 2;
             for (int32_t i = 0; i < 2; ++i) sc.w.createUnit(sc.tank, 1, {20.0f + 6.0f * float(i), 110.0f}, 0.0f);
         },
         true},
        {"MissionOnly for a seat without a build list", [](EcoFactories& sc) { sc.tank.MissionOnly = true; }, false},
        {"MissionOnly for a restricted seat that lists it",
         [](EcoFactories& sc) {
             sc.tank.MissionOnly                 = true;
             sc.w.missionRuntime.restricted[0] = 1;
             // The mission's list works by name and holds structures and units together. Being on
             // it also lifts the bar that MissionOnly sets for a seat without a list.
             sc.w.missionRuntime.allowed[0]    = {"Works", "Tank"};
         },
         true},
        {"a restricted seat that does not list it",
         [](EcoFactories& sc) {
             sc.w.missionRuntime.restricted[0] = 1;
             sc.w.missionRuntime.allowed[0]    = {"Works", "Jeep"};
         },
         false},
        {"another seat's list does not matter",
         [](EcoFactories& sc) {
             // Seat 1 is restricted to an empty list, which would forbid it everything, but the
             // order comes from seat 0.
             sc.w.missionRuntime.restricted[1] = 1;
             sc.w.missionRuntime.allowed[1]    = {};
         },
         true},
        {"a jet while no factory has a free jet slot", [](EcoFactories& sc) { sc.tank.Jet = sc.tank.Air = true; },
         false},
        {"no factory for it", [](EcoFactories& sc) { sc.tank.BuiltAt = nullptr; }, false},
    };
    for (const Case& c : cases) {
        EcoFactories sc;
        c.setUp(sc);
        std::array<size_t, 3> before{};
        // Some rows put a tank in a queue themselves, so the test measures growth and not the
        // absolute length.
        for (size_t i = 0; i < 3; ++i) before[i] = sc.queueOf(i).queue.size();
        sc.run(sc.queueTank());

        size_t added = 0;
        for (size_t i = 0; i < 3; ++i) added += sc.queueOf(i).queue.size() - before[i];
        EXPECT_EQ(added, c.queued ? 1u : 0u) << c.name;
        // The Cost is read after the set-up has changed it: at 1000 the seat ends with exactly 0
        // and the tank is still queued.
        EXPECT_EQ(sc.w.seats[0].money, c.queued ? 1000 - sc.tank.Cost : 1000) << c.name;
    }
}

// ---------------------------------------------------------------------------
// Transports and harvesters
// ---------------------------------------------------------------------------

TEST(EconomyCommands, BoardOrdersSoldiersAndGroundVehiclesIntoTheSeatsTransport) {
    enum class Kind { Soldier, Vehicle, Helicopter, Boat, Hovercraft };
    enum class Target { Own, Enemy, NoCargo, Gone };
    struct Case {
        std::string name;
        Kind        kind;
        int32_t     vehicleCapacity;
        Target      target;
        bool        boards;
    };
    // A soldier needs only general capacity and boards with a vehicle capacity of 0; a ground
    // vehicle needs vehicle room as well. Aircraft, boats and hovercraft are turned away even when
    // there is vehicle room.
    const std::vector<Case> cases = {
        {"a soldier", Kind::Soldier, 0, Target::Own, true},
        {"a vehicle without vehicle room", Kind::Vehicle, 0, Target::Own, false},
        {"a vehicle with vehicle room", Kind::Vehicle, 2, Target::Own, true},
        {"a helicopter", Kind::Helicopter, 2, Target::Own, false},
        {"a boat", Kind::Boat, 2, Target::Own, false},
        {"a hovercraft", Kind::Hovercraft, 2, Target::Own, false},
        {"a soldier to an enemy's transport", Kind::Soldier, 2, Target::Enemy, false},
        {"a soldier to a unit without cargo", Kind::Soldier, 2, Target::NoCargo, false},
        {"a soldier to a transport that is gone", Kind::Soldier, 2, Target::Gone, false},
    };
    for (const Case& c : cases) {
        EcoScene sc;
        UnitDef& truck       = test::addUnit(sc.s.rules, "Truck");
        // With no capacity at all the truck is an ordinary unit, which gives the row where the
        // target exists but cannot carry anyone.
        truck.Capacity        = c.target == Target::NoCargo ? 0 : 4;
        truck.VehicleCapacity = c.target == Target::NoCargo ? 0 : c.vehicleCapacity;
        UnitDef& rider        = test::addUnit(sc.s.rules, "Rider");
        rider.Infantry        = c.kind == Kind::Soldier;
        rider.Air             = c.kind == Kind::Helicopter;
        rider.Naval           = c.kind == Kind::Boat;
        // An ordinary vehicle is the case in which none of these flags is set.
        rider.Hover = rider.Swims = c.kind == Kind::Hovercraft;

        const Entity transport = sc.busyUnit(truck, c.target == Target::Enemy ? 1 : 0, {60.0f, 60.0f});
        const Entity unit      = sc.busyUnit(rider, 0, {50.0f, 50.0f});
        const Entity old       = sc.w.createUnit(truck, 0, {90.0f, 90.0f}, 0.0f);
        // An earlier order to another truck, already 7 ticks old. A successful command replaces it
        // and starts again at 0 ticks; a refused one must leave both the truck and the 7
        // untouched.
        sc.r.emplace<BoardOrder>(unit, old, 7);
        if (c.target == Target::Gone) sc.r.destroy(transport);

        Command cmd;
        cmd.kind   = CommandKind::Board;
        cmd.seat   = 0;
        // The transport is in the list too, as when a player selects a group and clicks on one of
        // its members. It must not be told to board itself, and it keeps its own orders.
        cmd.units  = {unit, transport};
        cmd.target = transport;
        sc.run(cmd);

        ASSERT_TRUE(sc.r.allOf<BoardOrder>(unit)) << c.name;
        const BoardOrder& order = sc.r.get<BoardOrder>(unit);
        EXPECT_EQ(order.transport, c.boards ? transport : old) << c.name;
        EXPECT_EQ(order.ticks, c.boards ? 0 : 7) << c.name;
        EXPECT_EQ(sc.lostOrders(unit), c.boards) << c.name;
        EXPECT_EQ(sc.keepsOrders(unit), !c.boards) << c.name;
        if (sc.r.valid(transport)) {
            EXPECT_FALSE(sc.r.allOf<BoardOrder>(transport)) << c.name;
            EXPECT_TRUE(sc.keepsOrders(transport)) << c.name;
        }
    }
}

TEST(EconomyCommands, UnloadStopsATransportOrSendsOneAfloatAshore) {
    struct Case {
        std::string name;
        glm::vec2   at;
        bool        swimming;
        bool        moving;
        size_t      items;
        bool        unload;
        bool        stops;       // loses its move and path
        bool        goesAshore;  // a fresh move to the nearest dry ground
    };
    // On land the transport stops at once to unload. Afloat it cannot, so an idle one is sent to
    // the shore, while one already under way keeps its course. An empty transport ignores the
    // command in both places and is not even stopped.
    const std::vector<Case> cases = {
        {"on land: it stops where it is", {60.0f, 40.0f}, false, true, 2, true, true, false},
        {"empty: nothing", {60.0f, 40.0f}, false, true, 0, false, false, false},
        {"afloat: it makes for the shore", {64.0f, 91.0f}, true, false, 1, true, false, true},
        {"afloat and moving: it keeps its move", {64.0f, 91.0f}, true, true, 1, true, false, false},
        {"afloat and empty: nothing", {64.0f, 91.0f}, true, false, 0, false, false, false},
    };
    for (const Case& c : cases) {
        EcoScene sc;
        ecoFloodNorth(sc.w);
        UnitDef& amphibian = test::addUnit(sc.s.rules, "Amphibian");
        amphibian.Swims    = true;
        amphibian.Capacity = 4;
        const Entity t     = sc.w.createUnit(amphibian, 0, c.at, 0.0f);
        // Set by hand, since no tick runs that could notice the water below the unit.
        sc.r.get<Unit>(t).swimming = c.swimming ? 1 : 0;
        sc.r.get<Cargo>(t).items.assign(c.items, CargoItem{.def = &sc.soldier, .hp = 100.0f, .tag = -1});
        // Lies 20 m from the unit along z, clearly apart from the shore, so a kept move and a
        // fresh one cannot be confused.
        const glm::vec2 oldGoal = c.at + glm::vec2(0.0f, 20.0f);
        if (c.moving) {
            sc.r.emplace<MoveOrder>(t, MoveOrder{.goal = oldGoal});
            sc.r.emplace<Path>(t, Path{.points = {oldGoal}, .goal = oldGoal});
        }

        Command cmd;
        cmd.kind  = CommandKind::Unload;
        cmd.seat  = 0;
        cmd.units = {t};
        sc.run(cmd);

        EXPECT_EQ(sc.r.get<Cargo>(t).unload, c.unload) << c.name;
        // The command only marks the cargo for unloading; the passengers are still aboard right
        // after it.
        EXPECT_EQ(sc.r.get<Cargo>(t).items.size(), c.items) << c.name;
        // A move remains when one was just given or when the old one was not cancelled. On land
        // and moving: false or (true and not true) gives none. Afloat and moving: false or (true
        // and not false) gives one.
        const bool hasMove = c.goesAshore || (c.moving && !c.stops);
        ASSERT_EQ(sc.r.allOf<MoveOrder>(t), hasMove) << c.name;
        if (c.stops) {
            EXPECT_FALSE(sc.r.allOf<Path>(t)) << c.name;
        }
        if (!hasMove) continue;
        if (c.goesAshore) {
            // The expected goal comes from the same kind of query on the grid, so the two checks
            // after it confirm independently that the point is dry and south of the waterline.
            const glm::vec2 shore = sc.w.navGrid.nearestPassable(c.at, MoveGround);
            EXPECT_EQ(sc.goalOf(t), shore) << c.name;
            EXPECT_LT(shore.y, 60.0f) << c.name;  // dry land
            EXPECT_EQ(ecoWaterClassAt(sc.w, shore), 0) << c.name;
        } else {
            EXPECT_EQ(sc.goalOf(t), oldGoal) << c.name;
        }
    }
}

TEST(EconomyCommands, UnloadLeavesOtherSeatsTransportsAlone) {
    EcoScene sc;
    UnitDef& truck    = test::addUnit(sc.s.rules, "Truck");
    truck.Capacity    = 4;
    const Entity mine = sc.w.createUnit(truck, 0, {60.0f, 40.0f}, 0.0f);
    const Entity them = sc.busyUnit(truck, 1, {70.0f, 40.0f});
    for (const Entity t : {mine, them})
        sc.r.get<Cargo>(t).items.push_back({.def = &sc.soldier, .hp = 100.0f, .tag = -1});

    Command cmd;
    cmd.kind  = CommandKind::Unload;
    cmd.seat  = 0;
    // The other seat's truck comes first, so the test also shows that passing it over does not end
    // the work on the rest of the list.
    cmd.units = {them, mine};
    sc.run(cmd);

    EXPECT_TRUE(sc.r.get<Cargo>(mine).unload);
    EXPECT_FALSE(sc.r.get<Cargo>(them).unload);
    EXPECT_TRUE(sc.keepsOrders(them));
}

TEST(EconomyCommands, HarvestSendsTheSeatsHarvestersToALiveCache) {
    enum class Target { Cache, GoneCache, Structure };
    struct Case {
        std::string name;
        Target      target;
        bool        sent;
    };
    const std::vector<Case> cases = {
        {"a cache", Target::Cache, true},
        {"a cache that is gone", Target::GoneCache, false},
        {"a structure without supplies", Target::Structure, false},
    };
    for (const Case& c : cases) {
        EcoScene sc;
        UnitDef& truck     = test::addUnit(sc.s.rules, "SupplyTruck");
        // Set before the trucks are created, as the tests read their Harvester component without
        // adding one.
        truck.HarvestLoad  = 50;
        // The base is a live entity without a SupplyPile: a valid target in every respect except
        // the one that matters here.
        Entity target      = sc.base;
        if (c.target != Target::Structure) {
            target = sc.r.create();
            sc.r.emplace<Transform>(target, 90.0f, 0.0f, 90.0f, 0.0f);
            sc.r.emplace<SupplyPile>(target, 500, 500);
            if (c.target == Target::GoneCache) sc.r.destroy(target);
        }
        const Entity oldPile   = sc.r.create();
        const Entity harvester = sc.busyUnit(truck, 0, {50.0f, 70.0f});
        // Uses values that differ from a fresh harvester's, so that what the command resets and
        // what it keeps can both be seen.
        sc.r.get<Harvester>(harvester) = Harvester{.pile = oldPile, .load = 20, .timer = 1.5f, .attempts = 2};
        const Entity enemy = sc.busyUnit(truck, 1, {60.0f, 70.0f});
        const Entity tank  = sc.busyUnit(sc.tank, 0, {70.0f, 70.0f});

        Command cmd;
        cmd.kind   = CommandKind::Harvest;
        cmd.seat   = 0;
        cmd.units  = {harvester, enemy, tank};
        cmd.target = target;
        sc.run(cmd);

        const Harvester& h = sc.r.get<Harvester>(harvester);
        EXPECT_EQ(h.pile, c.sent ? target : oldPile) << c.name;
        EXPECT_EQ(h.timer, c.sent ? 0.0f : 1.5f) << c.name;
        // Supplies already loaded stay aboard in either case; being sent to another cache must not
        // cost the seat what was gathered.
        EXPECT_EQ(h.load, 20) << c.name;
        EXPECT_EQ(sc.lostOrders(harvester), c.sent) << c.name;
        EXPECT_EQ(sc.keepsOrders(harvester), !c.sent) << c.name;
        // The enemy's harvester was given no pile, so it must still have none, and the tank, which
        // cannot harvest at all, keeps its orders.
        EXPECT_EQ(sc.r.get<Harvester>(enemy).pile, kNullEntity) << c.name;
        EXPECT_TRUE(sc.keepsOrders(enemy)) << c.name;
        EXPECT_TRUE(sc.keepsOrders(tank)) << c.name;
    }
}

// ---------------------------------------------------------------------------
// Repairs
// ---------------------------------------------------------------------------

TEST(EconomyCommands, RepairSendsPatientsToTheServicePointOfTheirKind) {
    struct Case {
        std::string name;
        int32_t     repairs;
        int32_t     rotation;
        bool        blocked;  // a wall stands on the service point
        // Worked out from the 10 x 6 footprint: for vehicles half the width plus 5 is 10 m, giving
        // (70, 60), and a quarter turn carries that to (60, 50). For infantry half the depth plus
        // 4 is 7 m, giving (60, 67), and a half turn puts it on the opposite side at (60, 53).
        glm::vec2   expected;
    };
    // A 10 x 6 m structure at (60, 60); the helicopter pad lies 2 m to the
    // structure's right and 1 m behind its centre.
    const std::vector<Case> cases = {
        {"vehicles: 5 m beyond its first side, along its x", RepairsVehicles, 0, false, {70.0f, 60.0f}},
        {"vehicles, a quarter turn", RepairsVehicles, 1, false, {60.0f, 50.0f}},
        {"vehicles, a blocked point: the nearest open ground", RepairsVehicles, 0, true, {}},
        {"infantry: 4 m beyond its second side, along its z", RepairsInfantry, 0, false, {60.0f, 67.0f}},
        {"infantry, a half turn", RepairsInfantry, 2, false, {60.0f, 53.0f}},
        {"helicopters: the pad itself, on the footprint", RepairsHelicopters, 1, false, {59.0f, 58.0f}},
    };
    for (const Case& c : cases) {
        EcoScene     sc;
        BuildingDef& service = test::addBuilding(sc.s.rules, "Service", 10.0f, 6.0f);
        service.Repairs      = c.repairs;
        // The pad turns with the structure. A quarter turn takes local x to -z and local z to x,
        // so the offset (2, -1) becomes (-1, -2), and the pad of a structure at (60, 60) lies at
        // (59, 58).
        service.RepairSpot   = {2.0f, 0.5f, -1.0f};
        const Entity s       = sc.w.createStructure(0, service, {60.0f, 60.0f}, true, c.rotation);
        glm::vec2 expected   = c.expected;
        if (c.blocked) {
            // The wall has to stand before the query below, which then finds the nearest cell that
            // is still open. The check after it makes sure that the wall really displaced the
            // point.
            sc.w.navGrid.addOccupancyRect({70.0f, 60.0f}, {6.0f, 6.0f}, 1);
            expected = sc.w.navGrid.nearestPassable({70.0f, 60.0f}, MoveGround);
            ASSERT_NE(expected, glm::vec2(70.0f, 60.0f)) << c.name;
        }

        UnitDef& patientDef = test::addUnit(sc.s.rules, "Patient");
        patientDef.Infantry = c.repairs == RepairsInfantry;
        patientDef.Air      = c.repairs == RepairsHelicopters;
        const Entity patient = sc.busyUnit(patientDef, 0, {20.0f, 100.0f});
        // An order to board must be dropped as well, or the patient would have two destinations at
        // once.
        sc.r.emplace<BoardOrder>(patient, sc.base, 3);

        Command cmd;
        cmd.kind   = CommandKind::Repair;
        cmd.seat   = 0;
        cmd.units  = {patient};
        cmd.target = s;
        sc.run(cmd);

        ASSERT_TRUE(sc.r.allOf<MoveOrder>(patient)) << c.name;
        // A small tolerance, since turning the offset by sine and cosine does not give exact whole
        // numbers.
        EXPECT_NEAR(sc.goalOf(patient).x, expected.x, 1e-4f) << c.name;
        EXPECT_NEAR(sc.goalOf(patient).y, expected.y, 1e-4f) << c.name;
        // Patients go by a plain move, so they are not told to fight on their way to the repair.
        EXPECT_EQ(sc.r.get<MoveOrder>(patient).attackMove, 0) << c.name;
        EXPECT_FALSE(sc.r.allOf<BoardOrder>(patient)) << c.name;
        EXPECT_FALSE(sc.r.allOf<AttackOrder>(patient)) << c.name;
    }
}

TEST(EconomyCommands, RepairSendsBoatsToShallowWaterAndShipsToDeepWater) {
    struct Case {
        std::string name;
        bool        withShip;  // a deep-draught ship goes too
    };
    const std::vector<Case> cases = {{"a boat alone", false}, {"a boat with a deep ship", true}};
    for (const Case& c : cases) {
        EcoScene sc;
        ecoFloodNorth(sc.w);
        BuildingDef& dock = test::addBuilding(sc.s.rules, "Dock", 8.0f, 8.0f);
        dock.Repairs      = RepairsShips;
        // Its service point, 6 m beyond its second side, lies on the shore at z = 60.
        const Entity s    = sc.w.createStructure(0, dock, {64.0f, 50.0f}, true, 0);
        // Both vessels are naval; only deepWater separates them, and it decides which water counts
        // as passable.
        UnitDef& boat     = test::addUnit(sc.s.rules, "Boat");
        boat.Naval        = true;
        UnitDef& ship     = test::addUnit(sc.s.rules, "Cruiser");
        ship.Naval        = true;
        ship.deepWater    = true;

        Command cmd;
        cmd.kind   = CommandKind::Repair;
        cmd.seat   = 0;
        cmd.target = s;
        // The boat is put first, so that units[0] is the boat in both rows and the ship, if there
        // is one, is units[1].
        cmd.units  = {sc.w.createUnit(boat, 0, {30.0f, 70.0f}, 0.0f)};
        if (c.withShip) cmd.units.push_back(sc.w.createUnit(ship, 0, {30.0f, 100.0f}, 0.0f));
        sc.run(cmd);

        for (const Entity e : cmd.units) ASSERT_TRUE(sc.r.allOf<MoveOrder>(e)) << c.name;
        const glm::vec2 shore    = {64.0f, 60.0f};
        const glm::vec2 boatGoal = sc.goalOf(cmd.units[0]);
        if (!c.withShip) {
            // Boats float in the shallows: the point itself.
            EXPECT_EQ(boatGoal, sc.w.navGrid.nearestPassable(shore, MoveShip)) << c.name;
            EXPECT_EQ(ecoWaterClassAt(sc.w, boatGoal), 1) << c.name;
            continue;
        }
        // The group goes to the deep water nearest the point, 19 m out; the
        // boat takes its slot beside the ship.
        const glm::vec2 deep = sc.w.navGrid.nearestPassable(shore, MoveDeepShip);
        EXPECT_GT(deep.y, 78.0f) << c.name;
        // Together these two bounds show that the boat left the shallows near the shore and stands
        // within 6 m of the group's point, not on a destination of its own.
        EXPECT_GT(glm::distance(boatGoal, shore), 12.0f) << c.name;
        EXPECT_LT(glm::distance(boatGoal, deep), 6.0f) << c.name;
        EXPECT_EQ(ecoWaterClassAt(sc.w, sc.goalOf(cmd.units[1])), 2) << c.name;
    }
}

TEST(EconomyCommands, RepairSendsOnlyUnitsTheFinishedStructureServes) {
    enum class Patient { Tank, Soldier, Jet };
    struct Case {
        std::string name;
        int32_t     repairs;
        Patient     patient;
        int32_t     owner;
        bool        finished;
        bool        sent;
    };
    // Beside the first row, each row changes what stands in the way: the kind of patient, the
    // unfinished depot, the owner, or the lack of a service. A jet is not sent by this command
    // even to a structure that repairs jets.
    const std::vector<Case> cases = {
        {"a tank at a vehicle depot", RepairsVehicles, Patient::Tank, 0, true, true},
        {"a soldier at a vehicle depot", RepairsVehicles, Patient::Soldier, 0, true, false},
        {"a tank at an unfinished depot", RepairsVehicles, Patient::Tank, 0, false, false},
        {"a tank at an enemy's depot", RepairsVehicles, Patient::Tank, 1, true, false},
        {"a jet at an airfield", RepairsJets, Patient::Jet, 0, true, false},
        {"a tank at a structure without service", RepairsNothing, Patient::Tank, 0, true, false},
    };
    for (const Case& c : cases) {
        EcoScene     sc;
        BuildingDef& service = test::addBuilding(sc.s.rules, "Service", 10.0f, 6.0f);
        service.Repairs      = c.repairs;
        const Entity s       = sc.w.createStructure(c.owner, service, {60.0f, 60.0f}, c.finished, 0);
        // The tank reuses the scene's definition and the others get a new one. The two lines below
        // then set the flags for all three, which for the tank means clearing them.
        UnitDef& def         = c.patient == Patient::Tank ? sc.tank : test::addUnit(sc.s.rules, "Patient");
        def.Infantry         = c.patient == Patient::Soldier;
        def.Jet = def.Air    = c.patient == Patient::Jet;
        const Entity patient = sc.busyUnit(def, 0, {20.0f, 100.0f});
        sc.r.emplace<BoardOrder>(patient, sc.base, 3);

        Command cmd;
        cmd.kind   = CommandKind::Repair;
        cmd.seat   = 0;
        cmd.units  = {patient};
        cmd.target = s;
        sc.run(cmd);

        // An unturned vehicle depot has its service point at 60 + 5 + 5 = 70 along x. A patient
        // that is not sent still has its old goal of (50, 100), so the comparison can be made in
        // both cases.
        EXPECT_EQ(sc.goalOf(patient) == glm::vec2(70.0f, 60.0f), c.sent) << c.name;
        EXPECT_EQ(sc.r.allOf<BoardOrder>(patient), !c.sent) << c.name;
        EXPECT_EQ(sc.keepsOrders(patient), !c.sent) << c.name;
    }
}

TEST(EconomyCommands, RepairPutsBuildersToBuildingOrMending) {
    enum class Target { Site, Damaged, Healthy, EnemyDamaged };
    enum class Job { KeepsOldSite, BuildsTarget, RepairsTarget, RebuildsBridge };
    struct Case {
        std::string name;
        Target      target;
        // An index when the click was on a bridge, and -1 otherwise. It takes precedence over the
        // target: the bridge row also names a damaged depot of the seat, yet the builder must not
        // start mending that.
        int32_t     bridge;
        Job         job;
    };
    const std::vector<Case> cases = {
        {"an unfinished structure: it builds it", Target::Site, -1, Job::BuildsTarget},
        {"a damaged structure: it mends it", Target::Damaged, -1, Job::RepairsTarget},
        {"a structure at full health: nothing", Target::Healthy, -1, Job::KeepsOldSite},
        {"an enemy's damaged structure: nothing", Target::EnemyDamaged, -1, Job::KeepsOldSite},
        {"a bridge: it takes the rebuilding job", Target::Damaged, 0, Job::RebuildsBridge},
    };
    for (const Case& c : cases) {
        EcoScene     sc;
        // The builder begins with a job on this unfinished plant, so the test can see whether the
        // command releases it.
        const Entity oldSite = sc.w.createStructure(0, sc.plant, {41.0f, 70.0f}, false, 0);
        const int32_t owner  = c.target == Target::EnemyDamaged ? 1 : 0;
        const Entity target  = sc.w.createStructure(owner, sc.depot, {80.0f, 60.0f}, c.target != Target::Site, 0);
        if (c.target == Target::Damaged || c.target == Target::EnemyDamaged)
            sc.r.get<Health>(target).hp = sc.depot.MaxHealth * 0.5f;
        const Entity builder = sc.busyUnit(sc.engineer, 0, {60.0f, 90.0f});
        Builder&     b       = sc.r.get<Builder>(builder);
        // The assignment is written by hand on both sides here, to leave the unit's move, path and
        // attack in place for the checks below.
        b.site               = oldSite;
        // Starts switched on, because a direct order has to clear it; a command that changes
        // nothing must leave it at 1.
        b.autoRepair         = 1;
        sc.r.get<Construction>(oldSite).builder = builder;

        Command cmd;
        cmd.kind   = CommandKind::Repair;
        cmd.seat   = 0;
        cmd.units  = {builder};
        cmd.target = target;
        cmd.bridge = c.bridge;
        sc.run(cmd);

        const Builder& after   = sc.r.get<Builder>(builder);
        // Only building makes the target the new site. Mending uses repairTarget and a bridge uses
        // its own index, so in those two cases the site has to be empty.
        const Entity   siteNow = c.job == Job::BuildsTarget ? target : kNullEntity;
        // Taking a new job has to clear the old site's side of the assignment too; otherwise the
        // plant would go on waiting for a builder who has left.
        EXPECT_EQ(sc.r.get<Construction>(oldSite).builder, c.job == Job::KeepsOldSite ? builder : kNullEntity)
            << c.name;
        EXPECT_EQ(after.site, c.job == Job::KeepsOldSite ? oldSite : siteNow) << c.name;
        EXPECT_EQ(after.repairTarget, c.job == Job::RepairsTarget ? target : kNullEntity) << c.name;
        EXPECT_EQ(after.autoRepair, c.job == Job::KeepsOldSite ? 1 : 0) << c.name;
        EXPECT_EQ(sc.lostOrders(builder), c.job != Job::KeepsOldSite) << c.name;
        EXPECT_EQ(sc.keepsOrders(builder), c.job == Job::KeepsOldSite) << c.name;
        if (c.job == Job::BuildsTarget) {
            EXPECT_EQ(sc.r.get<Construction>(target).builder, builder) << c.name;
        }
        // The row's bridge has index 0, a valid value, which is why "no bridge" is -1 and not 0.
        EXPECT_EQ(after.bridge, c.job == Job::RebuildsBridge ? 0 : -1) << c.name;
        EXPECT_EQ(after.wireBridge, 0) << c.name;
    }
}

}  // namespace
}  // namespace bkn
