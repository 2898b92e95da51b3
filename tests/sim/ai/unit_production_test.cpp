/*
 * Tests how the computer player spends its money on workers and army units. Cases fill a small
 * hand-made world with definitions, structures, units, sightings and queues, call the planner or
 * one of its free functions, and compare the ids in the world's pending commands and, where it
 * matters, the money left in the budget passed by reference. The world is not advanced, so
 * commands stay pending and accumulate, and the planner remembers the army types it has fielded;
 * table-driven cases therefore build a fresh scene for each row. The counter-building cases add
 * two guns and one armour whose multipliers make the expected ratios easy to work out by hand.
 */
#include "sim/ai/economy_planner.h"

#include "data/building_def.h"
#include "data/unit_def.h"
#include "data/weapon_def.h"
#include "sim/ai/computer_player.h"
#include "sim/components.h"
#include "sim/match_world.h"
#include "sim/sim_fixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace bkn::unit_production_test {

// The seats also index the world's start positions. The seat under test is 0, which is the default
// owner in the helpers below, so enemy-owned things have to name their seat.
constexpr int32_t kSeat  = 0;
constexpr int32_t kEnemy = 1;

// Hand-made rules: a works (builder, harvester, tank, scout), a barracks
// (rifle), a helipad and a yard; entities made by hand so that each case holds
// just what it names. The persona has no Mix, so every role weighs 1.
struct Scene {
    // The world must stay the first member. Members are initialised in declaration order, and the
    // references to the world, registry and rules below, then the definitions made from those
    // rules, are all bound out of it.
    test::SimWorld   s{64, 64};
    MatchWorld&      w = *s.world;
    Registry&        r = w.registry;
    Rules&           rules = s.rules;
    // These definitions live in the rules, not in the scene. Cases go on adding further units and
    // buildings while using these references, so the rules must keep existing entries at a fixed
    // address.
    BuildingDef&     works;
    BuildingDef&     barracks;
    BuildingDef&     helipad;
    BuildingDef&     yard;
    BuildingDef&     depot;
    WeaponDef&       gun;
    UnitDef&         engineer;
    UnitDef&         truck;
    UnitDef&         tank;
    UnitDef&         scout;
    UnitDef&         rifle;
    DifficultyValues difficulty;
    PersonaValues    persona;
    Perception       perception;
    EconomyPlanner   planner;

    // The initialiser list follows the declaration order of the members, which is the order that
    // really applies. A new definition reference has to be declared after the rules it is taken
    // from.
    Scene()
        : works(test::addBuilding(rules, "Works", 10.0f, 10.0f)),
          barracks(test::addBuilding(rules, "Barracks", 8.0f, 8.0f)),
          helipad(test::addBuilding(rules, "Helipad", 8.0f, 8.0f)), yard(test::addBuilding(rules, "Yard", 8.0f, 8.0f)),
          depot(test::addBuilding(rules, "Depot", 8.0f, 8.0f)), gun(rules.weapons.findOrAdd("Gun")),
          engineer(test::addUnit(rules, "Engineer")), truck(test::addUnit(rules, "Truck")),
          tank(test::addUnit(rules, "Tank")), scout(test::addUnit(rules, "Scout")),
          rifle(test::addUnit(rules, "Rifle")) {
        // The depot is left out on purpose: the structure helper gives a production queue only to
        // definitions with this flag, so the queue helper must not be used on a depot.
        for (BuildingDef* def : {&works, &barracks, &helipad, &yard}) def->producesUnits = true;
        depot.SupplyDepot    = true;
        gun.hitsGround       = true;
        engineer.Builder     = true;
        engineer.BuiltAt     = &works;
        // The budgets in the tables are worked out from these costs: 1000, 800, 700, 300 and 100.
        // Changing one shifts expected remainders such as 2000 - 1000 - 800 = 200.
        engineer.Cost        = 1000;
        truck.HarvestLoad    = 10;
        truck.BuiltAt        = &works;
        truck.Cost           = 800;
        tank.primaryWeapon   = &gun;
        tank.BuiltAt         = &works;
        tank.Cost            = 700;
        scout.primaryWeapon  = &gun;
        scout.BuiltAt        = &works;
        scout.Cost           = 300;
        rifle.primaryWeapon  = &gun;
        rifle.BuiltAt        = &barracks;
        rifle.Cost           = 100;
        rules.ai.Builder     = &engineer;
        rules.ai.Harvester   = &truck;
        // The scout is not in the default army list; cases that want a second type competing for
        // the works put it in themselves.
        rules.ai.ArmyUnit    = {{&tank, 1.0f}, {&rifle, 1.0f}};
        w.starts[kSeat]      = {20.0f, 20.0f};
        w.starts[kEnemy]     = {100.0f, 100.0f};
        // Cases about ships, hovercraft, radar aircraft or troop transports raise one of these
        // again. At zero the other cases are decided by the army list alone.
        persona.navy         = 0.0f;
        persona.airmobile    = 0.0f;
    }

    AiContext context() { return AiContext{w, kSeat, kEnemy, difficulty, persona}; }

    // Puts the components on an entity directly instead of building through the world. Several
    // structures may share the default spot, since the cases that count factories don't depend on
    // where they stand. An unfinished structure is told apart only by its construction component,
    // and it still gets a queue.
    Entity structure(const BuildingDef& def, glm::vec2 at = {40.0f, 40.0f}, bool complete = true,
                     int32_t seat = kSeat) {
        const Entity e = r.create();
        r.emplace<Transform>(e, at.x, 0.0f, at.y, 0.0f);
        r.emplace<Owner>(e, seat);
        r.emplace<Building>(e, Building{.def = &def});
        if (!complete) r.emplace<Construction>(e);
        if (def.producesUnits) r.emplace<ProductionQueue>(e);
        return e;
    }
    // Makes bare units that all stand on one spot and point at the given definition, which must
    // outlive them. Definitions that build also get the builder component. A count of 0 makes
    // nothing, which lets tables state "none owned" without a branch.
    std::vector<Entity> units(const UnitDef& def, int32_t count, int32_t seat = kSeat,
                              glm::vec2 at = {30.0f, 30.0f}) {
        std::vector<Entity> made;
        for (int32_t i = 0; i < count; ++i) {
            const Entity e = r.create();
            r.emplace<Transform>(e, at.x, 0.0f, at.y, 0.0f);
            r.emplace<Owner>(e, seat);
            r.emplace<Unit>(e, Unit{.def = &def});
            if (def.Builder) r.emplace<Builder>(e);
            made.push_back(e);
        }
        return made;
    }
    // Writes straight into the factory's queue, so nothing is charged and no command appears. That
    // keeps units queued beforehand out of the ids that the queued helper reports. With 0 times
    // the factory isn't touched at all.
    void queue(Entity factory, const UnitDef& def, int32_t times = 1) {
        for (int32_t i = 0; i < times; ++i) r.get<ProductionQueue>(factory).queue.push_back(&def);
    }
    // Current and initial amount are equal, so the pile counts as untouched.
    void pile(glm::vec2 at, int32_t amount) {
        const Entity e = r.create();
        r.emplace<Transform>(e, at.x, 0.0f, at.y, 0.0f);
        r.emplace<SupplyPile>(e, SupplyPile{.amount = amount, .initialAmount = amount});
    }
    void sight(const UnitDef& def, int32_t count) {
        for (int32_t i = 0; i < count; ++i) {
            // The handles are made up, without any entity in the registry behind them. The index
            // grows with the map (100, 101, 102 and so on), so a second call adds new sightings
            // instead of overwriting the first ones.
            const Entity e = makeEntity(static_cast<uint32_t>(perception.recent.size() + 100), 0);
            perception.recent[e] = Sighting{.def = &def};
        }
    }
    // The ids of the units queued, in command order; every command must be the seat's QueueUnit.
    std::vector<std::string> queued() const {
        // Expectations here report a wrong kind or seat but don't stop the loop, so the list of
        // ids is still complete for the comparison that follows. A command without a unit shows up
        // as "(none)" rather than being dereferenced.
        std::vector<std::string> ids;
        for (const Command& c : w.pendingCommands) {
            EXPECT_EQ(c.kind, CommandKind::QueueUnit);
            EXPECT_EQ(c.seat, kSeat);
            ids.push_back(c.unit ? c.unit->id : std::string("(none)"));
        }
        return ids;
    }
    // Runs one purchase round and returns the ids of all commands pending, not just those of this
    // round, so calling it twice in one scene would list the first round again. The caller's
    // budget is reduced in place.
    std::vector<std::string> buyArmy(int64_t& budget) {
        AiContext c = context();
        planner.buyArmy(c, perception, budget);
        return queued();
    }
};

using Ids = std::vector<std::string>;

// ---------------------------------------------------------------------------
// Workers
// ---------------------------------------------------------------------------

TEST(UnitProductionWorkers, BuildersThenHarvestersFromTheBudget) {
    struct Case {
        std::string name;
        bool        works;            // a complete works of the seat
        int32_t     buildersOwned;
        int32_t     buildersQueued;
        int32_t     trucksOwned;
        // The income limit for a second builder lies at 1500: the rows at 1499 and 1500 stand on
        // either side of it. The money limit is three builder costs, so 3000 passes and 2999
        // fails.
        float       income;
        // Zero leaves the number of builders to the rules, which is two here. With three, two
        // owned builders are one short, and the rich row pays for an engineer and a truck: 10000 -
        // 1000 - 800 = 8200.
        int32_t     difficultyBuilders;
        int64_t     budget;
        Ids         expected;
        // An empty order list with 0 left means the money was held back for a worker: taking it
        // out of the shared budget keeps later purchases from spending it. An empty list with the
        // budget unchanged means there was nothing to save for.
        int64_t     budgetAfter;
    };
    const std::vector<Case> cases = {
        {"no builder, too little money: nothing queued, all saved", true, 0, 0, 0, 0.0f, 0, 500, {}, 0},
        {"no builder, money enough: a builder, then a harvester", true, 0, 0, 0, 0.0f, 0, 2000,
         {"Engineer", "Truck"}, 200},
        {"no builder and no works: nothing, the budget kept", false, 0, 0, 0, 0.0f, 0, 500, {}, 500},
        {"one builder, low income: a harvester only", true, 1, 0, 0, 1499.0f, 0, 5000, {"Truck"}, 4200},
        {"one builder, income and thrice the cost: a second", true, 1, 0, 0, 1500.0f, 0, 3000,
         {"Engineer", "Truck"}, 1200},
        {"one builder, just under thrice the cost: none", true, 1, 0, 0, 2000.0f, 0, 2999, {"Truck"}, 2199},
        {"two builders reach [AI] Builders", true, 2, 0, 0, 2000.0f, 0, 10000, {"Truck"}, 9200},
        {"a difficulty wanting three adds a third", true, 2, 0, 0, 2000.0f, 3, 10000, {"Engineer", "Truck"}, 8200},
        {"a queued builder counts: nothing saved for one", true, 0, 1, 0, 0.0f, 0, 900, {"Truck"}, 100},
        {"harvesters short and money short: the rest saved", true, 1, 0, 0, 0.0f, 0, 799, {}, 0},
        {"four harvesters are enough without depots", true, 1, 0, 4, 0.0f, 0, 5000, {}, 5000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene;
        if (c.works) {
            // A row without a works can't have a queued builder, so its queued count has no effect
            // there.
            const Entity works = scene.structure(scene.works);
            scene.queue(works, scene.engineer, c.buildersQueued);
        }
        scene.units(scene.engineer, c.buildersOwned);
        scene.units(scene.truck, c.trucksOwned);
        scene.perception.incomeRate  = c.income;
        scene.difficulty.builders    = c.difficultyBuilders;
        int64_t   budget             = c.budget;
        AiContext context            = scene.context();
        // At most one builder and one harvester come out of a call in these rows, even where four
        // harvesters are wanted and the money would pay for several.
        scene.planner.buyWorkers(context, scene.perception, budget);
        EXPECT_EQ(scene.queued(), c.expected);
        EXPECT_EQ(budget, c.budgetAfter);
    }
}

// The expected numbers follow from the larger of two values, held to 12: a floor of min(2 x
// trucks, 4), and trucks times supplied depots. A difficulty value of 0 stands for 3. So 0 with
// two depots gives max(4, 6) = 6, 1 with three gives max(2, 3) = 3, and 5 with three gives 15, cut
// to 12. The largest int32 has to survive both products without overflow.
TEST(UnitProductionWorkers, WantedHarvestersFollowTrucksAndSuppliedDepots) {
    struct Case {
        std::string name;
        int32_t     trucks;  // the difficulty's value
        int32_t     depots;  // each with 1000 in a pile beside it
        int32_t     expected;
    };
    const std::vector<Case> cases = {
        {"Trucks 0, no depot: the smaller of 2 x 3 and 4", 0, 0, 4},
        {"Trucks 0, one depot", 0, 1, 4},
        {"Trucks 0, two depots", 0, 2, 6},
        {"Trucks 0, three depots", 0, 3, 9},
        {"Trucks 1, no depot", 1, 0, 2},
        {"Trucks 1, one depot", 1, 1, 2},
        {"Trucks 1, two depots", 1, 2, 2},
        {"Trucks 1, three depots", 1, 3, 3},
        {"Trucks 5, three depots: held to MaxHarvesters", 5, 3, 12},
        {"the largest Trucks does not wrap", std::numeric_limits<int32_t>::max(), 3, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene;
        for (int32_t i = 0; i < c.depots; ++i) {
            const glm::vec2 at{20.0f + 30.0f * static_cast<float>(i), 60.0f};
            scene.structure(scene.depot, at);
            // Two piles 40 m away and inside the 50 m: together enough.
            scene.pile(at + glm::vec2(0.0f, 40.0f), 600);
            // The two amounts add up to exactly 1000, the least that makes a depot count, so
            // neither pile would do on its own.
            scene.pile(at - glm::vec2(0.0f, 40.0f), 400);
        }
        scene.difficulty.trucks = c.trucks;
        EXPECT_EQ(wantedHarvesters(scene.context()), c.expected);
    }
}

// Probes both limits of a depot's supplies from each side: 1000 is enough and 999 is not, 50 m is
// near enough and 50.5 m is not. The first expectation gives 4 whether or not the depot counts;
// only the second, with 5 trucks, tells the two apart.
TEST(UnitProductionWorkers, OnlyTheSeatsDepotsWithEnoughSuppliesNearCount) {
    struct Case {
        std::string name;
        int32_t     owner;
        int32_t     amount;
        float       distance;
        bool        counted;
    };
    const std::vector<Case> cases = {
        {"1000 at 50 m", kSeat, 1000, 50.0f, true},
        {"999 beside it", kSeat, 999, 5.0f, false},
        {"1000 just beyond 50 m", kSeat, 1000, 50.5f, false},
        {"another seat's depot", kEnemy, 5000, 5.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene;
        scene.structure(scene.depot, {60.0f, 60.0f}, true, c.owner);
        scene.pile({60.0f + c.distance, 60.0f}, c.amount);
        scene.difficulty.trucks = 4;  // 4 a depot against a floor of min(8, 4)
        EXPECT_EQ(wantedHarvesters(scene.context()), 4);
        scene.difficulty.trucks = 5;  // 5 a depot against a floor of 4
        EXPECT_EQ(wantedHarvesters(scene.context()), c.counted ? 5 : 4);
    }
}

// ---------------------------------------------------------------------------
// Army types
// ---------------------------------------------------------------------------

TEST(UnitProductionArmyTypes, UnfieldedWhileACompleteFactoryHasMadeNone) {
    struct Case {
        std::string name;
        bool        barracks;
        bool        complete;
        int32_t     riflesOwned;
        int32_t     riflesQueued;
        float       rifleShare;
        float       mix;  // every role's factor; negative: no Mix
        // Being unfielded is not the opposite of being in the fielded list. Without a complete
        // barracks, or with a share or role factor of 0, the rifle is neither: it can't be made or
        // isn't wanted, so nothing waits for it. A queued rifle already counts as fielded.
        bool        unfielded;
        size_t      fielded;  // entries in the fielded list afterwards
    };
    const std::vector<Case> cases = {
        {"no barracks", false, true, 0, 0, 1.0f, -1.0f, false, 0},
        {"a barracks still building", true, false, 0, 0, 1.0f, -1.0f, false, 0},
        {"a complete barracks, no rifle", true, true, 0, 0, 1.0f, -1.0f, true, 0},
        {"a rifle fielded", true, true, 1, 0, 1.0f, -1.0f, false, 1},
        {"a rifle queued", true, true, 0, 1, 1.0f, -1.0f, false, 1},
        {"share 0 leaves the entry out", true, true, 0, 0, 0.0f, -1.0f, false, 0},
        {"mix 0 for every role leaves it out", true, true, 0, 0, 1.0f, 0.0f, false, 0},
        {"mix 1 for every role keeps it", true, true, 0, 0, 1.0f, 1.0f, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene;
        // Replaces the default list, because its tank entry would otherwise take part in the
        // answer as well.
        scene.rules.ai.ArmyUnit = {{&scene.rifle, c.rifleShare}};
        if (c.barracks) {
            const Entity barracks = scene.structure(scene.barracks, {40.0f, 40.0f}, c.complete);
            scene.queue(barracks, scene.rifle, c.riflesQueued);
        }
        scene.units(scene.rifle, c.riflesOwned);
        // The mix holds one factor for each role. A negative value in the table leaves it empty,
        // which is a different state from a mix full of zeros.
        if (c.mix >= 0.0f) scene.persona.mix.assign(kRoleCount, c.mix);
        AiContext context = scene.context();
        EXPECT_EQ(scene.planner.armyTypeUnfielded(context), c.unfielded);
        EXPECT_EQ(scene.planner.fieldedArmyTypes.size(), c.fielded);
        // The question must not buy anything: it may extend the fielded list but leaves the
        // command list empty.
        EXPECT_TRUE(scene.w.pendingCommands.empty());
    }
}

// The first call must record the tank although its answer is already true because of the rifle, so
// the scan can't stop before it has noted the types in the field. Types are appended in the order
// they were first found: tank, then rifle.
TEST(UnitProductionArmyTypes, TheFieldedListOnlyGrows) {
    Scene scene;
    scene.structure(scene.works);
    scene.structure(scene.barracks);
    std::vector<Entity> army = scene.units(scene.tank, 1);
    // One context serves all three calls while units are added and destroyed between them, so it
    // has to look at the live world and not at a snapshot.
    AiContext context = scene.context();
    EXPECT_TRUE(scene.planner.armyTypeUnfielded(context));  // no rifle yet
    ASSERT_EQ(scene.planner.fieldedArmyTypes.size(), 1u);
    EXPECT_EQ(scene.planner.fieldedArmyTypes[0].unit, &scene.tank);

    army.push_back(scene.units(scene.rifle, 1).front());
    EXPECT_FALSE(scene.planner.armyTypeUnfielded(context));
    ASSERT_EQ(scene.planner.fieldedArmyTypes.size(), 2u);
    EXPECT_EQ(scene.planner.fieldedArmyTypes[1].unit, &scene.rifle);

    // Losing every unit does not make a fielded type unfielded again.
    for (const Entity e : army) scene.r.destroy(e);
    EXPECT_FALSE(scene.planner.armyTypeUnfielded(context));
    EXPECT_EQ(scene.planner.fieldedArmyTypes.size(), 2u);
}

// ---------------------------------------------------------------------------
// Army
// ---------------------------------------------------------------------------

TEST(UnitProductionArmy, OneUnitPerFactoryKindWhileFactoriesAreFree) {
    struct Case {
        std::string name;
        int32_t     factories;
        int32_t     incomplete;  // further works still building
        // All of these sit in the first works' queue, even when a second works stands idle. With
        // two works and two queued nothing is bought, so the rule compares the total queued with
        // the number of complete factories and doesn't look for an empty building.
        int32_t     queued;      // tanks already queued at the first works
        Ids         expected;
    };
    const std::vector<Case> cases = {
        {"one free works: one tank", 1, 0, 0, {"Tank"}},
        {"two works, none queued: still one a think", 2, 0, 0, {"Tank"}},
        {"two works, one queued: one more", 2, 0, 1, {"Tank"}},
        {"two works, two queued: none", 2, 0, 2, {}},
        {"one works, one queued: none", 1, 0, 1, {}},
        {"a works still building is no factory", 1, 1, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene;
        scene.rules.ai.ArmyUnit = {{&scene.tank, 1.0f}};
        std::vector<Entity> works;
        for (int32_t i = 0; i < c.factories; ++i) works.push_back(scene.structure(scene.works));
        // If an unfinished works counted, one queued tank against two works would leave room for
        // another and the last row would buy one.
        for (int32_t i = 0; i < c.incomplete; ++i) scene.structure(scene.works, {40.0f, 40.0f}, false);
        scene.queue(works.front(), scene.tank, c.queued);
        int64_t budget = 100000;
        EXPECT_EQ(scene.buyArmy(budget), c.expected);
        // The budget is far above any price, so a missing order can only come from the factory
        // rule. Each tank ordered must take exactly 700 from it.
        EXPECT_EQ(budget, 100000 - 700 * static_cast<int64_t>(c.expected.size()));
    }
}

TEST(UnitProductionArmy, QueuedUnitsOfEveryEntryAtTheFactoryCount) {
    // A scout queued at the works fills it for the tank as well.
    Scene scene;
    scene.rules.ai.ArmyUnit = {{&scene.tank, 1.0f}, {&scene.scout, 1.0f}};
    const Entity works = scene.structure(scene.works);
    scene.queue(works, scene.scout);
    int64_t budget = 100000;
    // There is money for either unit, so the empty result comes from one queued unit against one
    // works.
    EXPECT_EQ(scene.buyArmy(budget), Ids{});
}

// The lowest value of units owned divided by share is bought first. With 3 tanks and 2 scouts at
// share 1, 3 loses to 2 and the scout comes; with one of each and shares 3 and 1, the tank's 1/3
// beats the scout's 1.
TEST(UnitProductionArmy, PriorityIsHaveOverShareAndTheFirstWinsTies) {
    struct Case {
        std::string name;
        int32_t     tanks;  // owned
        int32_t     scouts;
        // In the rows with a share of 0, NaN or infinity no tank is owned, so a tank that slipped
        // through could win with a priority near 0. The scout, at 5 owned, is bought only because
        // the tank is thrown out before priorities are compared.
        float       tankShare;
        float       scoutShare;
        Ids         expected;  // one works: the most wanted only
    };
    const std::vector<Case> cases = {
        {"an unowned type has priority 0 and comes first", 2, 0, 1.0f, 1.0f, {"Scout"}},
        {"none of either: the list's first", 0, 0, 1.0f, 1.0f, {"Tank"}},
        {"equal priorities keep the list's order", 2, 2, 1.0f, 1.0f, {"Tank"}},
        {"1 / 3 beats 1 / 1", 1, 1, 3.0f, 1.0f, {"Tank"}},
        {"3 / 1 loses to 2 / 1", 3, 2, 1.0f, 1.0f, {"Scout"}},
        {"share 0: no candidate", 0, 5, 0.0f, 1.0f, {"Scout"}},
        {"a NaN share: no candidate", 0, 5, std::numeric_limits<float>::quiet_NaN(), 1.0f, {"Scout"}},
        {"an infinite share: no candidate", 0, 5, std::numeric_limits<float>::infinity(), 1.0f, {"Scout"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene;
        scene.rules.ai.ArmyUnit = {{&scene.tank, c.tankShare}, {&scene.scout, c.scoutShare}};
        scene.structure(scene.works);
        scene.units(scene.tank, c.tanks);
        scene.units(scene.scout, c.scouts);
        // Three enemy tanks would change results if they counted: in the row with none of either,
        // the tank would stand at 3 against 0 and the scout would be bought instead.
        scene.units(scene.tank, 3, kEnemy);  // another seat's units count for nothing
        int64_t budget = 100000;
        EXPECT_EQ(scene.buyArmy(budget), c.expected);
    }
}

// The works and the barracks each take one unit, so both types show up in a single round. A factor
// of 2 applies to both alike and leaves their order as it was; only a factor that removes the
// weight altogether changes the outcome.
TEST(UnitProductionArmy, MixFactorsWeighRoles) {
    // The test units are all of one role with the real roles too, so one
    // factor for every role says what the role's factor does.
    struct Case {
        std::string name;
        float       mix;
        Ids         expected;
    };
    const std::vector<Case> cases = {
        {"no Mix: factor 1", -1.0f, {"Tank", "Rifle"}},
        {"factor 2", 2.0f, {"Tank", "Rifle"}},
        {"factor 0: no candidates", 0.0f, {}},
        {"a tiny factor that leaves no finite weight", 1e-30f, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene;
        scene.structure(scene.works);
        scene.structure(scene.barracks);
        if (c.mix >= 0.0f) scene.persona.mix.assign(kRoleCount, c.mix);
        // Share times factor is 1e-30 x 1e-30 = 1e-60 here, below the smallest positive float
        // (about 1.4e-45), so in float arithmetic the product becomes 0. Dividing by it must not
        // produce a candidate.
        if (c.mix > 0.0f && c.mix < 1e-20f) scene.rules.ai.ArmyUnit = {{&scene.tank, 1e-30f}, {&scene.rifle, 1e-30f}};
        int64_t budget = 100000;
        EXPECT_EQ(scene.buyArmy(budget), c.expected);
    }
}

// A limit of 0 means none. Otherwise owned and queued units are added up before the comparison: 2
// owned and 1 queued reach a limit of 3 and drop the tank, so the scout takes the slot.
TEST(UnitProductionArmy, ALimitReachedDropsTheType) {
    struct Case {
        std::string name;
        int32_t     limit;
        int32_t     owned;
        int32_t     queued;
        Ids         expected;
    };
    const std::vector<Case> cases = {
        {"limit 3, two owned: the tank is still wanted", 3, 2, 0, {"Tank"}},
        {"limit 3, three owned: dropped", 3, 3, 0, {"Scout"}},
        {"limit 3, two owned and one queued: dropped", 3, 2, 1, {"Scout"}},
        {"no limit, three owned", 0, 3, 0, {"Tank"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene;
        scene.rules.ai.ArmyUnit = {{&scene.tank, 1.0f}, {&scene.scout, 1.0f}};
        scene.tank.Limit        = c.limit;
        scene.structure(scene.works);
        // With a single works the queued tank would fill it and the third row would buy nothing,
        // hiding whether the limit worked. Two works against one queued unit leave a slot for the
        // scout.
        const Entity second = scene.structure(scene.works);  // two works: one may take a unit
        scene.queue(second, scene.tank, c.queued);
        scene.units(scene.tank, c.owned);
        // Ten scouts give the scout a priority of 10 against the tank's 2 or 3, so it is bought
        // only when the tank has been dropped.
        scene.units(scene.scout, 10);
        int64_t budget = 100000;
        EXPECT_EQ(scene.buyArmy(budget), c.expected);
    }
}

// Candidates are walked from most to least wanted. One whose factory has room but which costs too
// much ends the walk, so the money builds up for it: 500 doesn't buy a rifle at 100 while the tank
// at 700 waits. One whose factory is full is merely skipped, and the rifle then leaves 500 - 100 =
// 400.
TEST(UnitProductionArmy, ShortOfTheFirstQueueableCandidateNothingCheaperIsQueued) {
    struct Case {
        std::string name;
        int64_t     budget;
        int32_t     tanksQueued;  // at the one works: a full works is passed over
        Ids         expected;
        // Unlike the purchase of workers, falling short here leaves the budget as it was instead
        // of setting it to 0.
        int64_t     budgetAfter;
    };
    const std::vector<Case> cases = {
        {"short of the tank: the rifle waits too", 500, 0, {}, 500},
        {"the tank alone", 700, 0, {"Tank"}, 0},
        {"the tank, then the rifle", 800, 0, {"Tank", "Rifle"}, 0},
        {"a full works does not stop the walk", 500, 1, {"Rifle"}, 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene;
        const Entity works = scene.structure(scene.works);
        scene.structure(scene.barracks);
        scene.queue(works, scene.tank, c.tanksQueued);
        scene.units(scene.rifle, 1);  // the tank (none) is more wanted than the rifle
        int64_t budget = c.budget;
        EXPECT_EQ(scene.buyArmy(budget), c.expected);
        EXPECT_EQ(budget, c.budgetAfter);
    }
}

// Without a hunt the tank wins the works, at 1 / 1 against the hunter's 2 / 1. During a hunt the
// hunter's priority has to drop below the tank's 1, so it must be favoured by more than a factor
// of two. The helicopter is bought although it isn't in the army list.
TEST(UnitProductionArmy, SubmarineHuntOnlyWithinMemoryOfAHiddenHit) {
    // A sonar hunter (2 owned) against a tank (1 owned) at one works; a sonar
    // helicopter waits at the helipad for a hunt.
    struct Case {
        std::string name;
        // A value of -1 means that no hidden hit has been seen. A hit at tick 1000 is remembered
        // while the difference is below 5400: tick 6399 is still inside, tick 6400 is not.
        int64_t     hiddenHit;
        uint64_t    thinkTick;
        Ids         expected;
    };
    const std::vector<Case> cases = {
        {"no hidden hit", -1, 20000, {"Tank"}},
        {"a hit this think", 1000, 1000, {"SonarHeli", "Hunter"}},
        {"the last tick of SubHuntMemory", 1000, 1000 + 5399, {"SonarHeli", "Hunter"}},
        {"SubHuntMemory over", 1000, 1000 + 5400, {"Tank"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene;
        WeaponDef& torpedo  = scene.rules.weapons.findOrAdd("Torpedo");
        torpedo.hitsGround  = false;
        torpedo.hitsShips   = true;
        UnitDef& hunter     = test::addUnit(scene.rules, "Hunter");
        // A hunter needs both halves: sonar to find the target and a weapon that hits ships. Its
        // primary gun isn't set to hit ships, so the torpedo among the extra weapons is what
        // qualifies it.
        hunter.Sonar        = 40.0f;
        hunter.primaryWeapon = &scene.gun;
        hunter.extraWeapons = {&torpedo};  // a further weapon that hits ships is enough
        hunter.BuiltAt      = &scene.works;
        hunter.Cost         = 400;
        UnitDef& blind      = test::addUnit(scene.rules, "BlindHunter");  // a torpedo, no sonar
        blind.primaryWeapon = &torpedo;
        blind.BuiltAt       = &scene.works;
        UnitDef& heli       = test::addUnit(scene.rules, "SonarHeli");
        heli.Air            = true;
        heli.Sonar          = 60.0f;
        heli.primaryWeapon  = &torpedo;
        heli.BuiltAt        = &scene.helipad;
        heli.Cost           = 900;
        scene.rules.ai.ArmyUnit = {{&scene.tank, 1.0f}, {&hunter, 1.0f}, {&blind, 0.1f}};
        scene.structure(scene.works);
        scene.structure(scene.helipad);
        scene.units(scene.tank, 1);
        scene.units(hunter, 2);
        scene.units(blind, 1);  // priority 10, boosted or not, below the tank's 1
        scene.perception.hiddenHitTick = c.hiddenHit;
        scene.perception.thinkTick     = c.thinkTick;
        int64_t budget = 100000;
        EXPECT_EQ(scene.buyArmy(budget), c.expected);
    }
}

// The army list is empty, so all that is bought comes from the persona's navy. Boat, carrier and
// launcher have a factory each, which lets one round order all three; with none owned they tie,
// and the expected order is that in which the planner adds them.
TEST(UnitProductionArmy, NavalEntriesOfAPersonaWithANavy) {
    struct Case {
        std::string name;
        float       navy;
        // The carrier has to be earned by other deep-water ships, and a larger navy value lowers
        // the bar: two ships at navy 1, a single one at navy 2.
        int32_t     deepShips;  // armed deep-water ships owned
        int32_t     dockyardFlag;
        Ids         expected;  // the army list itself is empty
    };
    const std::vector<Case> cases = {
        {"no navy: nothing", 0.0f, 2, 1, {}},
        {"navy 1, one deep ship: boat and launcher, no carrier", 1.0f, 1, 1, {"Boat", "Launcher"}},
        {"navy 1, two deep ships: the carrier too", 1.0f, 2, 1, {"Boat", "Carrier", "Launcher"}},
        {"navy 2, one deep ship: the carrier", 2.0f, 1, 1, {"Boat", "Carrier", "Launcher"}},
        {"no dockyard reach: no launcher", 1.0f, 0, 0, {"Boat"}},
        {"dockyard undecided: no launcher", 1.0f, 0, -1, {"Boat"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene;
        BuildingDef& shipyard = test::addBuilding(scene.rules, "Shipyard", 12.0f, 12.0f);
        shipyard.producesUnits = true;
        WeaponDef& missile     = scene.rules.weapons.findOrAdd("Missile");
        missile.Interceptable  = true;
        missile.Range          = 100.0f;
        UnitDef& boat          = test::addUnit(scene.rules, "Boat");
        boat.Naval             = true;
        boat.primaryWeapon     = &scene.gun;
        boat.BuiltAt           = &scene.yard;
        // Without a building that makes it, the cruiser can be owned and counted as a deep-water
        // ship but can't turn up among the orders.
        UnitDef& cruiser       = test::addUnit(scene.rules, "Cruiser");  // made by the map only
        cruiser.Naval          = true;
        cruiser.deepWater      = true;
        cruiser.primaryWeapon  = &scene.gun;
        UnitDef& carrier       = test::addUnit(scene.rules, "Carrier");
        carrier.Naval          = true;
        carrier.deepWater      = true;
        carrier.primaryWeapon  = &scene.gun;
        carrier.JetSlot        = {{0.0f, 0.0f}};
        carrier.BuiltAt        = &shipyard;
        UnitDef& launcher      = test::addUnit(scene.rules, "Launcher");
        launcher.primaryWeapon = &missile;
        launcher.BuiltAt       = &scene.works;
        scene.rules.ai.ArmyUnit.clear();
        scene.persona.navy     = c.navy;
        // The flag is planner state, set by hand so that no route has to be worked out: 1 for
        // reach, 0 for none, -1 for undecided. Undecided must hold the launcher back just as none
        // does.
        scene.planner.dockyardReachesEnemy = c.dockyardFlag;
        scene.structure(scene.works);
        scene.structure(scene.yard);
        scene.structure(shipyard);
        scene.units(cruiser, c.deepShips);
        // A count of 0 creates nothing and only states that no carrier is owned. One that existed
        // would itself be an armed deep-water ship and blur the count above.
        scene.units(carrier, 0);
        int64_t budget = 100000;
        EXPECT_EQ(scene.buyArmy(budget), c.expected);
    }
}

// The hovercraft needs two things at once: the ground route to the enemy must be cut, and the
// dockyard must reach the enemy by water. Each of the other two rows takes one of them away.
TEST(UnitProductionArmy, HovercraftOnlyWhereNoGroundRouteReachesTheEnemy) {
    struct Case {
        std::string name;
        bool        wall;  // a wall across the map between the starts
        int32_t     dockyardFlag;
        bool        bought;
    };
    const std::vector<Case> cases = {
        {"the ground reaches the enemy", false, 1, false},
        {"a wall between the starts", true, 1, true},
        {"a wall, but no dockyard reach", true, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene;
        UnitDef& hover        = test::addUnit(scene.rules, "Hovercraft");
        hover.Hover           = true;
        hover.Swims           = true;
        hover.VehicleCapacity = 2;
        hover.BuiltAt         = &scene.yard;
        scene.rules.ai.ArmyUnit.clear();
        scene.persona.navy    = 1.0f;
        scene.planner.dockyardReachesEnemy = c.dockyardFlag;
        // The blocked strip is centred at x = 64, between the starts at x = 20 and x = 100, and
        // its 400 m length runs past both edges of the map, so no way around is left. It must be
        // in the grid before the planner looks for a route.
        if (c.wall) scene.w.navGrid.addOccupancyRect({64.0f, 64.0f}, {8.0f, 400.0f}, 1);
        scene.structure(scene.yard);
        int64_t budget = 100000;
        EXPECT_EQ(scene.buyArmy(budget), c.bought ? Ids{"Hovercraft"} : Ids{});
    }
}

TEST(UnitProductionArmy, RadarAircraftOverAFleet) {
    struct Case {
        std::string name;
        int32_t     ships;   // armed naval units owned
        // The owned aircraft has another definition than the one on offer and no building that
        // makes it. It still blocks the purchase, so the check goes by what an aircraft does and
        // not by its definition.
        int32_t     planes;  // radar aircraft of another definition owned
        // At least twice the price of 1000 must be there, but only the price itself is taken: 2000
        // leaves 1000, while 1999 buys nothing and stays whole.
        int64_t     budget;
        bool        bought;
    };
    const std::vector<Case> cases = {
        {"two armed ships and twice the cost", 2, 0, 2000, true},
        {"one armed ship", 1, 0, 2000, false},
        {"just under twice the cost", 2, 0, 1999, false},
        {"a radar aircraft of another kind already", 2, 1, 2000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene;
        BuildingDef& airfield  = test::addBuilding(scene.rules, "Airfield", 20.0f, 20.0f);
        airfield.producesUnits = true;
        UnitDef& awacs         = test::addUnit(scene.rules, "Awacs");
        awacs.Jet = awacs.Air  = true;
        awacs.RadarSight       = 300.0f;
        awacs.BuiltAt          = &airfield;
        awacs.Cost             = 1000;
        UnitDef& oldAwacs      = test::addUnit(scene.rules, "OldAwacs");  // not made any more
        oldAwacs.Jet = oldAwacs.Air = true;
        oldAwacs.RadarSight    = 200.0f;
        // The boat has no factory, so with navy at 1 it serves as fleet to be counted and can't
        // compete for the budget.
        UnitDef& boat          = test::addUnit(scene.rules, "Boat");
        boat.Naval             = true;
        boat.primaryWeapon     = &scene.gun;
        scene.rules.ai.ArmyUnit.clear();
        scene.persona.navy     = 1.0f;
        scene.structure(airfield);
        scene.units(boat, c.ships);
        scene.units(oldAwacs, c.planes);
        int64_t budget = c.budget;
        EXPECT_EQ(scene.buyArmy(budget), c.bought ? Ids{"Awacs"} : Ids{});
        EXPECT_EQ(budget, c.budget - (c.bought ? 1000 : 0));
    }
}

TEST(UnitProductionArmy, TransportHelicopterForTownsAfterSixMinutes) {
    struct Case {
        std::string name;
        // The tick must be greater than 10800. Six minutes in that many ticks makes 30 a second,
        // and the rows at 10800 and 10801 pin the strict comparison.
        uint64_t    tick;
        bool        towns;
        int32_t     owned;
        int64_t     budget;
        bool        bought;
    };
    const std::vector<Case> cases = {
        {"towns, tick 10801, twice the cost", 10801, true, 0, 1200, true},
        {"tick 10800", 10800, true, 0, 1200, false},
        {"no towns", 20000, false, 0, 1200, false},
        {"one already", 20000, true, 1, 1200, false},
        {"just under twice the cost", 20000, true, 0, 1199, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene;
        UnitDef& lifter = test::addUnit(scene.rules, "Lifter");
        lifter.Air      = true;
        lifter.Capacity = 8;
        lifter.BuiltAt  = &scene.helipad;
        lifter.Cost     = 600;
        // Decided by the unit roles: an unarmed helicopter with seats carries troops.
        ASSERT_EQ(unitRoleFor(lifter), UnitRole::Transport);
        // With the list empty, an order for the lifter can only come from the transport rule,
        // which the airmobile value below switches on.
        scene.rules.ai.ArmyUnit.clear();
        scene.persona.airmobile = 1.0f;
        scene.w.tickCount       = c.tick;
        // A default town is enough, since only the presence of towns decides here.
        if (c.towns) scene.w.towns.emplace_back();
        scene.structure(scene.helipad);
        scene.units(lifter, c.owned);
        int64_t budget = c.budget;
        EXPECT_EQ(scene.buyArmy(budget), c.bought ? Ids{"Lifter"} : Ids{});
    }
}

// ---------------------------------------------------------------------------
// Counter-building
// ---------------------------------------------------------------------------

// AP and HE shells against heavy armour (AP x2, HE x0.25).
struct CounterScene : Scene {
    // The base scene is complete before these are bound, so they can be taken from its rules. Like
    // the base's references they point into the rules and rely on entries staying where they are.
    WeaponDef& ap;
    WeaponDef& he;
    ArmorDef&  heavy;
    UnitDef&   enemyTank;
    UnitDef&   apGun;
    UnitDef&   heGun;

    CounterScene()
        : ap(rules.weapons.findOrAdd("AP")), he(rules.weapons.findOrAdd("HE")), heavy(rules.armors.findOrAdd("Heavy")),
          enemyTank(test::addUnit(rules, "EnemyTank")), apGun(test::addUnit(rules, "APGun")),
          heGun(test::addUnit(rules, "HEGun")) {
        // The damage type is the index into the armour's multipliers: 0 picks 2.0 for AP and 1
        // picks 0.25 for HE. Reordering the multipliers would swap the two guns.
        ap.DamageType         = 0;
        he.DamageType         = 1;
        heavy.multipliers     = {2.0f, 0.25f};
        enemyTank.Armor       = &heavy;
        apGun.primaryWeapon   = &ap;
        heGun.primaryWeapon   = &he;
        // This pair fixes the mean that the factors are measured against: (2 + 0.25) / 2 = 1.125
        // once heavy tanks have been sighted.
        rules.ai.ArmyUnit     = {{&apGun, 1.0f}, {&heGun, 1.0f}};
        rules.ai.MinSightings = 4;
    }
};

// A unit's factor is its own effectiveness divided by the mean over the army lists, with 0.3 as
// the lowest value. AP gets 2 / 1.125, about 1.78; HE gets 0.25 / 1.125, about 0.22, and is raised
// to 0.3. With too few sightings, or no entry to average, the factor stays at a neutral 1.
TEST(UnitProductionCounter, FactorsOverTheMeanArmyUnit) {
    struct Case {
        std::string name;
        int32_t     sightings;
        bool        emptyLists;  // no army list anywhere
        float       apFactor;
        float       heFactor;
    };
    const std::vector<Case> cases = {
        {"no sightings", 0, false, 1.0f, 1.0f},
        {"three below MinSightings 4", 3, false, 1.0f, 1.0f},
        {"four: 2 / 1.125 and 0.25 / 1.125 held to 0.3", 4, false, 2.0f / 1.125f, 0.3f},
        {"no army entries: 1, never 0 / 0", 4, true, 1.0f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CounterScene scene;
        if (c.emptyLists) scene.rules.ai.ArmyUnit.clear();
        scene.sight(scene.enemyTank, c.sightings);
        EXPECT_FLOAT_EQ(counterBuildFactor(scene.rules, scene.perception, scene.apGun), c.apFactor);
        EXPECT_FLOAT_EQ(counterBuildFactor(scene.rules, scene.perception, scene.heGun), c.heFactor);
    }
}

// The mean is the divisor, so 0 or infinity must lead to the neutral factor 1. Bad multipliers of
// single weapons count 0 before averaging: with NaN for AP and 0.5 for HE the mean is 0.25, AP
// scores 0 / 0.25 = 0, and the lower bound makes that 0.3.
TEST(UnitProductionCounter, AMeanThatIsNotAPositiveNumberGivesOne) {
    struct Case {
        std::string name;
        float       apMultiplier;
        float       heMultiplier;
        bool        unarmedList;  // the army list has only unarmed units
        float       expected;     // the AP gun's factor
    };
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<Case> cases = {
        {"every entry scores 0", 2.0f, 0.25f, true, 1.0f},
        {"an infinite multiplier makes the mean infinite", inf, 0.25f, false, 1.0f},
        {"a NaN multiplier counts 0", nan, 0.5f, false, 0.3f},
        {"negative multipliers count 0", -1.0f, 0.5f, false, 0.3f},
        {"every multiplier 0", 0.0f, 0.0f, false, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CounterScene scene;
        scene.heavy.multipliers = {c.apMultiplier, c.heMultiplier};
        // Neither unit has a weapon, so each scores 0 and the mean is 0. The AP gun asked about
        // still scores 2, which would be a division by zero without the rule.
        if (c.unarmedList) scene.rules.ai.ArmyUnit = {{&scene.engineer, 1.0f}, {&scene.truck, 1.0f}};
        scene.sight(scene.enemyTank, 4);
        const float factor = counterBuildFactor(scene.rules, scene.perception, scene.apGun);
        EXPECT_TRUE(std::isfinite(factor));
        EXPECT_FLOAT_EQ(factor, c.expected);
    }
}

TEST(UnitProductionCounter, FactionListsCountEachEntryOnce) {
    CounterScene scene;
    FactionDef& east = scene.rules.factions.findOrAdd("East");
    east.ArmyUnit    = {{&scene.apGun, 1.0f}, {&scene.apGun, 2.0f}};
    // Creating the faction is not enough for this case: it is also put into the faction order, the
    // list through which the rules' factions are walked.
    scene.rules.factionOrder.push_back(&east);
    scene.sight(scene.enemyTank, 4);
    // Four entries: 2, 0.25, 2, 2 (a share is no weight): mean 1.5625.
    EXPECT_FLOAT_EQ(counterBuildFactor(scene.rules, scene.perception, scene.apGun), 2.0f / 1.5625f);
}

// The priority is divided by the factor raised to the difficulty's exponent. With exponent 1, HE
// stands at 1 / 0.3, about 3.33, and AP at 1 / 1.78, about 0.56, so AP is bought. Exponent 0 turns
// every factor into 1 and the tie goes to the first in the list.
TEST(UnitProductionCounter, ThePriorityFollowsTheFactorToTheDifficultysExponent) {
    // Both guns at one works, one of each owned: the factor decides.
    struct Case {
        std::string name;
        float       counterBuild;
        int32_t     sightings;
        Ids         expected;
    };
    const std::vector<Case> cases = {
        {"no factors below MinSightings: the list's first", 1.0f, 3, {"HEGun"}},
        {"the HE gun is weak against heavy armour, the AP strong", 1.0f, 4, {"APGun"}},
        {"counter-building off: the list's first", 0.0f, 4, {"HEGun"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CounterScene scene;
        // The shared works makes the two guns compete for one slot; the base counter scene gives
        // neither of them a factory.
        scene.apGun.BuiltAt = scene.heGun.BuiltAt = &scene.works;
        // HE is put first so that a tie and a working counter give different answers. With AP
        // first, all three rows would buy the AP gun.
        scene.rules.ai.ArmyUnit = {{&scene.heGun, 1.0f}, {&scene.apGun, 1.0f}};
        scene.structure(scene.works);
        scene.units(scene.apGun, 1);
        scene.units(scene.heGun, 1);
        scene.difficulty.counterBuild = c.counterBuild;
        scene.sight(scene.enemyTank, c.sightings);
        int64_t budget = 100000;
        EXPECT_EQ(scene.buyArmy(budget), c.expected);
    }
}

// First the weapon has to be able to hit the target's class, otherwise the value is 0; then the
// armour multiplier applies. Damage type 0 gives 2 here. A type outside the two multipliers, such
// as 5 or -1, must read as 1 and not index past the array.
TEST(UnitProductionCounter, WeaponEffectivenessByTargetClassAndArmour) {
    struct Case {
        std::string name;
        bool        ground, helicopters, jets, ships;  // the primary weapon's flags
        int32_t     damageType;
        bool        targetAir, targetJet, targetSub, targetArmour;
        float       expected;
    };
    const std::vector<Case> cases = {
        {"ground gun on a tank", true, false, false, false, 0, false, false, false, true, 2.0f},
        {"ground gun on a helicopter", true, false, false, false, 0, true, false, false, true, 0.0f},
        {"helicopter flag hits a helicopter", false, true, false, false, 0, true, false, false, true, 2.0f},
        {"a jet needs helicopters and jets", false, true, false, false, 0, true, true, false, true, 0.0f},
        {"both flags hit a jet", false, true, true, false, 0, true, true, false, true, 2.0f},
        {"ground gun on a submarine", true, false, false, false, 0, false, false, true, true, 0.0f},
        {"ships flag hits a submarine", false, false, false, true, 0, false, false, true, true, 2.0f},
        {"no armour: 1", true, false, false, false, 0, false, false, false, false, 1.0f},
        {"damage type out of range: 1", true, false, false, false, 5, false, false, false, true, 1.0f},
        {"a negative damage type: 1", true, false, false, false, -1, false, false, false, true, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CounterScene scene;
        WeaponDef& w      = scene.rules.weapons.findOrAdd("Probe");
        w.hitsGround      = c.ground;
        w.hitsHelicopters = c.helicopters;
        w.hitsJets        = c.jets;
        w.hitsShips       = c.ships;
        w.DamageType      = c.damageType;
        UnitDef& shooter  = test::addUnit(scene.rules, "Shooter");
        shooter.primaryWeapon = &w;
        UnitDef& target   = test::addUnit(scene.rules, "Target");
        // A jet is an aircraft too, so both flags are set for it. That is why a weapon that hits
        // only helicopters has to be turned away by the jet flag.
        target.Air        = c.targetAir || c.targetJet;
        target.Jet        = c.targetJet;
        target.Submarine  = c.targetSub;
        target.Armor      = c.targetArmour ? &scene.heavy : nullptr;
        // With a single sighting the average equals the value for that one target, so each row
        // reads the multiplier directly.
        scene.sight(target, 1);
        EXPECT_FLOAT_EQ(weaponEffectiveness(scene.perception.recent, shooter), c.expected);
    }
}

// For each sighting the best weapon counts, then the sightings are averaged. Against the heavy
// tank the two-weapon unit takes max(0.25, 2) = 2; a second, unarmoured target adds 1 and gives (2
// + 1) / 2 = 1.5. HE alone goes from 0.25 to (0.25 + 1) / 2 = 0.625.
TEST(UnitProductionCounter, FurtherWeaponsRaiseTheValueAndSightingsAverage) {
    CounterScene scene;
    UnitDef& plain    = test::addUnit(scene.rules, "Plain");  // no armour: 1 for any weapon that hits
    UnitDef& both     = test::addUnit(scene.rules, "Both");   // HE primary, AP further
    both.primaryWeapon = &scene.he;
    both.extraWeapons  = {&scene.ap};
    UnitDef& unarmed  = test::addUnit(scene.rules, "Unarmed");
    unarmed.extraWeapons = {&scene.ap};  // a further weapon without a Weapon line counts nothing

    EXPECT_FLOAT_EQ(weaponEffectiveness(scene.perception.recent, both), 0.0f);  // no sightings
    // A single sighting is enough here: the minimum number of sightings belongs to the
    // counter-build factor, not to this function.
    scene.sight(scene.enemyTank, 1);
    EXPECT_FLOAT_EQ(weaponEffectiveness(scene.perception.recent, both), 2.0f);
    EXPECT_FLOAT_EQ(weaponEffectiveness(scene.perception.recent, scene.heGun), 0.25f);
    EXPECT_FLOAT_EQ(weaponEffectiveness(scene.perception.recent, unarmed), 0.0f);
    scene.sight(plain, 1);
    EXPECT_FLOAT_EQ(weaponEffectiveness(scene.perception.recent, both), 1.5f);
    EXPECT_FLOAT_EQ(weaponEffectiveness(scene.perception.recent, scene.heGun), 0.625f);
}

}  // namespace bkn::unit_production_test
