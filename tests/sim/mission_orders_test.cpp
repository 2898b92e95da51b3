// Mission actions carried out against a hand-made match: group orders, attack
// and production, computer players, trains, barrages, bridges, superweapons and supplies.

#include "mission_actions_fixture.h"

namespace bkn {
namespace {

using namespace test::missions;

// ---------------------------------------------------------------------------
// Group orders
// ---------------------------------------------------------------------------

struct ActGroupWorld : ActionsWorld {
    // The base class is constructed before its derived members, so rules already exists when this
    // reference is bound. The reference stays in use for the whole test, as each unit is created
    // from it.
    UnitDef& tank = test::addUnit(rules, "Tank");
    ActGroupWorld() { tank.MaxHealth = 100.0f; }
};

// A patrol visits the action's own area first and then its waypoints in list order. Three points
// and two seats give six commands, grouped by point and, within a point, by ascending seat. The
// commands for the first point are unqueued; the later ones are queued, so they follow the first
// instead of replacing it.
TEST(MissionGroups, PatrolGivesEachSeatOneOrderThenOneQueuedPerWaypoint) {
    ActGroupWorld g;
    // An index freed and used again: the later unit has the higher id but is
    // met first in the registry's order.
    const Entity gone = g.unit(g.tank, 2, {10.0f, 10.0f}, 0);
    const Entity a    = g.unit(g.tank, 2, {12.0f, 10.0f}, 0);
    g.r.destroy(gone);
    const Entity b = g.unit(g.tank, 2, {14.0f, 10.0f}, 0);
    const Entity c = g.unit(g.tank, 0, {16.0f, 10.0f}, 0);
    // The expected lists below hold {a, b}, which is ascending id order. This check makes sure
    // that b, created in the freed slot, really has the higher id; without it a pass would not
    // show that the units are sorted by id and not by where the registry meets them.
    ASSERT_LT(entityBits(a), entityBits(b));

    MissionAction patrol = actionOfKind(ActionKind::Patrol);
    patrol.tag           = 0;
    patrol.area          = 0;
    patrol.waypoints     = {1, 2};
    g.run(patrol);

    struct Expected {
        int32_t             seat;
        glm::vec2           point;
        bool                queued;
        std::vector<Entity> units;
    };
    // Area 0 is centred at (40, 40), area 1 at (60, 100) and area 2 at (100, 60). Seat 0 comes
    // before seat 2 although its unit was created last, so the seat number decides the order and
    // not creation.
    const Expected expected[] = {
        {0, {40.0f, 40.0f}, false, {c}},   {2, {40.0f, 40.0f}, false, {a, b}},
        {0, {60.0f, 100.0f}, true, {c}},   {2, {60.0f, 100.0f}, true, {a, b}},
        {0, {100.0f, 60.0f}, true, {c}},   {2, {100.0f, 60.0f}, true, {a, b}},
    };
    ASSERT_EQ(g.w.pendingCommands.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const Command&  cmd = g.w.pendingCommands[i];
        const Expected& e   = expected[i];
        EXPECT_EQ(cmd.kind, CommandKind::Patrol) << i;
        EXPECT_EQ(cmd.seat, e.seat) << i;
        EXPECT_EQ(cmd.point, e.point) << i;
        EXPECT_EQ(cmd.queued, e.queued ? 1 : 0) << i;
        EXPECT_EQ(cmd.units, e.units) << i;
        EXPECT_EQ(cmd.target, kNullEntity) << i;
        EXPECT_EQ(cmd.ping, -1) << i;
        actionsExpectPlainCommand(cmd, "patrol");
    }
}

// Four kinds of order share one rule for choosing units: the unit must carry the tag, have hit
// points above zero and belong to a seat from 0 to 7. The eight cases each vary one of these
// points and run under every kind, each in a fresh world so that the command count comes from a
// single action.
TEST(MissionGroups, OnlyLivingUnitsOfTheTagWithASeatAreOrdered) {
    struct Case {
        const char*                            name;
        std::function<Entity(ActGroupWorld&)>     make;
        bool                                   ordered;
    };
    const Case cases[] = {
        {"a living tagged unit", [](ActGroupWorld& g) { return g.unit(g.tank, 1, {20.0f, 20.0f}, 0); }, true},
        {"another tag", [](ActGroupWorld& g) { return g.unit(g.tank, 1, {20.0f, 20.0f}, 1); }, false},
        {"no tag", [](ActGroupWorld& g) { return g.unit(g.tank, 1, {20.0f, 20.0f}); }, false},
        {"a dead unit",
         [](ActGroupWorld& g) {
             const Entity e              = g.unit(g.tank, 1, {20.0f, 20.0f}, 0);
             g.r.get<Health>(e).hp = 0.0f;
             return e;
         },
         false},
        {"a tagged structure",
         [](ActGroupWorld& g) {
             // The hut is given the same tag as the group by hand, so being a structure is the
             // only thing that keeps it out of the order.
             const Entity e = g.w.createStructure(1, actionsHutDef(g.rules), {60.0f, 60.0f}, true, 0);
             g.r.emplace<ScriptTag>(e, ScriptTag{0});
             return e;
         },
         false},
        {"a unit of the hostile seat", [](ActGroupWorld& g) { return g.unit(g.tank, 7, {20.0f, 20.0f}, 0); }, true},
        {"a unit past the seats",
         [](ActGroupWorld& g) {
             // The unit is created for a valid seat and then moved to seat 8, one past the hostile
             // seat 7, which is the last that still takes orders. All else about it matches the
             // case that is ordered.
             const Entity e             = g.unit(g.tank, 1, {20.0f, 20.0f}, 0);
             g.r.get<Owner>(e).seat = 8;
             return e;
         },
         false},
        {"a unit of no owner",
         [](ActGroupWorld& g) {
             const Entity e = g.unit(g.tank, 1, {20.0f, 20.0f}, 0);
             g.r.remove<Owner>(e);
             return e;
         },
         false},
    };
    for (const ActionKind kind : {ActionKind::Move, ActionKind::AttackMove, ActionKind::Guard, ActionKind::Hold}) {
        for (const Case& c : cases) {
            ActGroupWorld    g;
            const Entity  e = c.make(g);
            MissionAction a = actionOfKind(kind);
            a.tag           = 0;
            // Hold needs no place, so it runs with area -1 and its command keeps the point (0, 0).
            // The other three kinds take area 1 and must carry its centre, (60, 100).
            a.area          = kind == ActionKind::Hold ? -1 : 1;
            g.run(a);
            ASSERT_EQ(g.w.pendingCommands.size(), c.ordered ? 1u : 0u) << c.name;
            // Where no order is expected the queue is empty, so there is no command 0 to read.
            if (!c.ordered) continue;
            const Command& cmd = g.w.pendingCommands[0];
            EXPECT_EQ(cmd.units, std::vector<Entity>{e}) << c.name;
            EXPECT_EQ(cmd.seat, g.r.get<Owner>(e).seat) << c.name;
            EXPECT_EQ(cmd.queued, 0) << c.name;
            EXPECT_EQ(cmd.point, kind == ActionKind::Hold ? glm::vec2(0.0f) : glm::vec2(60.0f, 100.0f)) << c.name;
        }
    }
}

// An escort becomes a Guard command whose target is a unit and whose point stays at (0, 0). The
// guard belongs to seat 0 and the escorted units to seat 3, so the escorted tag is looked up
// across seats. When the first escorted unit is dead the next living one takes its place, and with
// none left no command is made.
TEST(MissionGroups, EscortGuardsTheLivingEscortedUnitOfTheLowestId) {
    struct Case {
        const char* name;
        bool        firstDies, secondDies;
        int         target;  // 0 the first escorted unit, 1 the second, -1 no order
    };
    const Case cases[] = {
        {"both alive", false, false, 0},
        {"the first dead", true, false, 1},
        {"both dead", true, true, -1},
    };
    for (const Case& c : cases) {
        ActGroupWorld   g;
        const Entity guard = g.unit(g.tank, 0, {20.0f, 20.0f}, 0);
        const Entity first = g.unit(g.tank, 3, {30.0f, 20.0f}, 2);
        const Entity second = g.unit(g.tank, 3, {40.0f, 20.0f}, 2);
        // Negative hit points must count as dead just as zero does, so the two units are killed in
        // different ways.
        if (c.firstDies) g.r.get<Health>(first).hp = -5.0f;
        if (c.secondDies) g.r.get<Health>(second).hp = 0.0f;
        MissionAction a = actionOfKind(ActionKind::Escort);
        a.tag           = 0;
        a.escortTag     = 2;
        g.run(a);
        ASSERT_EQ(g.w.pendingCommands.size(), c.target < 0 ? 0u : 1u) << c.name;
        if (c.target < 0) continue;
        const Command& cmd = g.w.pendingCommands[0];
        EXPECT_EQ(cmd.kind, CommandKind::Guard) << c.name;
        EXPECT_EQ(cmd.units, std::vector<Entity>{guard}) << c.name;
        EXPECT_EQ(cmd.target, c.target == 0 ? first : second) << c.name;
        EXPECT_EQ(cmd.point, glm::vec2(0.0f)) << c.name;
    }
    // The guard group is present here but the action names no tag to escort, so having units to
    // order is not enough to produce a command.
    ActGroupWorld g;
    g.unit(g.tank, 0, {20.0f, 20.0f}, 0);
    MissionAction a = actionOfKind(ActionKind::Escort);
    a.tag           = 0;
    g.run(a);  // no escorted tag
    EXPECT_TRUE(g.w.pendingCommands.empty());
}

// Attack picks units by seat and ignores tags: none of the units here is given one. It leaves out
// harvesters, builders, units with Immobile, the dead and those of other seats, and sends the rest
// in a single AttackMove to the centre of the area.
TEST(MissionGroups, AttackSendsTheSeatsFightersOnly) {
    ActGroupWorld g;
    UnitDef&   harvester  = test::addUnit(g.rules, "Harvester");
    UnitDef&   worker     = test::addUnit(g.rules, "Worker");
    // A harvester is told apart by a HarvestLoad above zero and a worker by its Builder flag. Both
    // are set on the definitions before any unit is made from them.
    harvester.HarvestLoad = 100;
    worker.Builder        = true;
    const Entity gone     = g.unit(g.tank, 1, {10.0f, 10.0f});
    const Entity fighter  = g.unit(g.tank, 1, {12.0f, 10.0f});
    g.r.destroy(gone);
    const Entity second = g.unit(g.tank, 1, {14.0f, 10.0f});  // the freed index again, a higher id
    g.unit(harvester, 1, {16.0f, 10.0f});
    g.unit(worker, 1, {18.0f, 10.0f});
    const Entity held = g.unit(g.tank, 1, {20.0f, 10.0f});
    g.r.emplace<Immobile>(held);
    const Entity dead = g.unit(g.tank, 1, {22.0f, 10.0f});
    g.r.get<Health>(dead).hp = 0.0f;
    g.unit(g.tank, 2, {24.0f, 10.0f});

    MissionAction a = actionOfKind(ActionKind::Attack);
    a.player        = 1;
    a.area          = 2;
    g.run(a);
    ASSERT_EQ(g.w.pendingCommands.size(), 1u);
    const Command& cmd = g.w.pendingCommands[0];
    EXPECT_EQ(cmd.kind, CommandKind::AttackMove);
    EXPECT_EQ(cmd.seat, 1);
    EXPECT_EQ(cmd.point, glm::vec2(100.0f, 60.0f));
    EXPECT_EQ(cmd.units, (std::vector<Entity>{fighter, second}));
    EXPECT_EQ(cmd.queued, 0);
    actionsExpectPlainCommand(cmd, "attack");

    // Seat 3 is a valid seat with no units and seat 9 is past the last seat. Neither may add a
    // command, not even one with an empty unit list, so the count stays at the one from the first
    // run.
    a.player = 3;  // no units
    g.run(a);
    a.player = 9;
    g.run(a);
    EXPECT_EQ(g.w.pendingCommands.size(), 1u);
}

// ---------------------------------------------------------------------------
// Production
// ---------------------------------------------------------------------------

struct ActFactoryWorld : ActionsWorld {
    // Both buildings produce units, but the tank's BuiltAt names the factory alone. The hangar is
    // therefore a producer that must still be passed over for tanks.
    BuildingDef& factory = test::addBuilding(rules, "Factory", 8.0f, 8.0f);
    BuildingDef& other   = test::addBuilding(rules, "Hangar", 8.0f, 8.0f);
    UnitDef&     tank    = test::addUnit(rules, "Tank");

    ActFactoryWorld() {
        factory.producesUnits = other.producesUnits = true;
        tank.BuiltAt                                = &factory;
    }
    // Creates a building for the seat and fills its queue with the given number of tanks, so that
    // a test can set which queue is shortest before the action runs. A null def means the tank's
    // own factory; passing complete as false leaves a building site.
    Entity factoryOf(int32_t seat, glm::vec2 at, size_t queued, bool complete = true, BuildingDef* def = nullptr) {
        const Entity e = w.createStructure(seat, def ? *def : factory, at, complete, 0);
        r.get<ProductionQueue>(e).queue.assign(queued, &tank);
        return e;
    }
    size_t queueOf(Entity e) { return r.get<ProductionQueue>(e).queue.size(); }
};

// Each unit of the batch goes to whichever queue is shortest at that moment, so a batch spreads
// out as it is placed. A ProduceOrder is kept only when at least one unit was asked for and the
// tag or the area is one the mission has; it carries the number still to be matched to finished
// units.
TEST(MissionProduce, QueuesInTheShortestQueueAndRemembersTaggedOrSentUnits) {
    struct Case {
        const char*         name;
        int32_t             count, tag, area;
        std::vector<size_t> queues;  // the two factories of the seat afterwards
        bool                order;
        int32_t             remaining;
    };
    constexpr int32_t kMax    = std::numeric_limits<int32_t>::max();
    // The queues start at 2 and 0. Three units make the idle one 1, then 2, which ties with the
    // busy one; the idle factory is met first and takes the third, giving {2, 3}. The largest
    // request is cut to kMaxMissionBatch, 10000: with the 2 already queued that is 10002 units,
    // shared as 5001 and 5001.
    const Case        cases[] = {
        {"one", 1, 0, -1, {2, 1}, true, 1},
        // The registry meets the later factory first: it keeps equal lengths.
        {"three, the first met of equals", 3, -1, 2, {2, 3}, true, 3},
        {"neither tag nor area", 2, -1, -1, {2, 2}, false, 0},
        {"none", 0, 0, 0, {2, 0}, false, 0},
        {"below none", -4, 0, 0, {2, 0}, false, 0},
        {"a tag and an area the mission lacks", 1, 3, 3, {2, 1}, false, 0},
        {"as many as a file can ask", kMax, 1, -1, {5001, 5001}, true, kMaxMissionBatch},
    };
    for (const Case& c : cases) {
        ActFactoryWorld f;
        const Entity busy    = f.factoryOf(1, {20.0f, 20.0f}, 2);
        const Entity idle    = f.factoryOf(1, {40.0f, 20.0f}, 0);
        // The site, the hangar and the foreign factory all start with empty queues, shorter than
        // the busy one. If the choice looked at length alone they would take units, so their
        // combined length of 0 shows that completion, building type and seat are checked as well.
        const Entity site    = f.factoryOf(1, {60.0f, 20.0f}, 0, false);
        const Entity hangar  = f.factoryOf(1, {80.0f, 20.0f}, 0, true, &f.other);
        const Entity foreign = f.factoryOf(2, {100.0f, 20.0f}, 0);
        MissionAction a      = actionOfKind(ActionKind::Produce);
        a.player             = 1;
        a.unit               = &f.tank;
        a.count              = c.count;
        a.tag                = c.tag;
        a.area               = c.area;
        f.run(a);
        EXPECT_EQ(f.queueOf(busy), c.queues[0]) << c.name;
        EXPECT_EQ(f.queueOf(idle), c.queues[1]) << c.name;
        EXPECT_EQ(f.queueOf(site) + f.queueOf(hangar) + f.queueOf(foreign), 0u) << c.name;
        ASSERT_EQ(f.rt().produceOrders.size(), c.order ? 1u : 0u) << c.name;
        if (!c.order) continue;
        const ProduceOrder& o = f.rt().produceOrders[0];
        EXPECT_EQ(o.player, 1) << c.name;
        EXPECT_EQ(o.unit, &f.tank) << c.name;
        // The mission has three tags and three areas, numbered 0 to 2. An index past those is
        // stored as -1, the same value as for none given.
        EXPECT_EQ(o.tag, c.tag < 3 ? c.tag : -1) << c.name;
        EXPECT_EQ(o.attackArea, c.area < 3 ? c.area : -1) << c.name;
        EXPECT_EQ(o.remaining, c.remaining) << c.name;
    }
    ActFactoryWorld f;
    MissionAction a = actionOfKind(ActionKind::Produce);
    a.player        = 1;
    a.unit          = &f.tank;
    a.tag           = 0;
    f.run(a);  // no factory
    // With the unit cleared and a factory now standing, the missing unit is the one reason left
    // for nothing to be ordered. The run before had a unit and a tag but no factory.
    a.unit = nullptr;
    f.factoryOf(1, {20.0f, 20.0f}, 0);
    f.run(a);
    EXPECT_TRUE(f.rt().produceOrders.empty());
}

// ---------------------------------------------------------------------------
// Computer players
// ---------------------------------------------------------------------------

TEST(MissionStartAI, TakesTheNamedDifficultyElseTheDefaultElseTheFirst) {
    struct Case {
        const char*              name;
        std::vector<std::string> ids;
        int                      marked;  // the one marked Default; -1 none
        std::string              text;
        std::string              expected;
    };
    // The lookup ignores case and a match beats the marked default: hARD finds Hard although
    // Normal is marked. The empty text uses Hard as its default, the last in the list, so that
    // falling back to the first entry would show. With no difficulties at all the player is still
    // added, with an empty id.
    const Case cases[] = {
        {"named in another case", {"Easy", "Normal", "Hard"}, 1, "hARD", "Hard"},
        {"unknown: the default", {"Easy", "Normal", "Hard"}, 1, "Brutal", "Normal"},
        {"empty: the default", {"Easy", "Normal", "Hard"}, 2, "", "Hard"},
        {"unknown, no default: the first", {"Easy", "Normal", "Hard"}, -1, "Brutal", "Easy"},
        {"no difficulties", {}, -1, "Hard", ""},
    };
    for (const Case& c : cases) {
        ActionsWorld s;
        for (size_t i = 0; i < c.ids.size(); ++i) {
            DifficultyDef& d = s.rules.difficulties.findOrAdd(c.ids[i]);
            // A marked value of -1 equals no index, so no difficulty becomes the default in that
            // case.
            d.Default        = static_cast<int>(i) == c.marked;
            // The order list keeps pointers while later turns of the loop add more definitions, so
            // it relies on findOrAdd leaving earlier ones at their addresses. The fallback to the
            // first difficulty needs this list filled.
            s.rules.difficultyOrder.push_back(&d);
        }
        // The computer player's seed comes from the match seed and its seat number together, so
        // this value must be set before the action runs.
        s.rt().seed     = 77;
        MissionAction a = actionOfKind(ActionKind::StartAI);
        a.player        = 4;
        a.text          = c.text;
        s.run(a);
        ASSERT_EQ(s.w.computerPlayers.size(), 1u) << c.name;
        const ComputerPlayer& ai = s.w.computerPlayers[0];
        EXPECT_EQ(ai.seat, 4) << c.name;
        EXPECT_EQ(ai.aiDelay, 0.0f) << c.name;
        EXPECT_EQ(ai.seed, aiSeedForSeat(77, 4)) << c.name;
        EXPECT_EQ(ai.difficultyId, c.expected) << c.name;
        EXPECT_EQ(ai.personaId, "") << c.name;
    }
}

// Seat 2 already has a computer player, and the action must neither add a second nor alter its
// difficulty or delay. Seats -1 and 8 lie just outside the valid range 0 to 7 on either side.
TEST(MissionStartAI, ASeatWithAComputerPlayerOrNoSeatGetsNone) {
    ActionsWorld s;
    s.w.computerPlayers.emplace_back(2, 30.0f, 5u, "Hard", "Rusher");
    for (const int32_t seat : {2, -1, 8}) {
        MissionAction a = actionOfKind(ActionKind::StartAI);
        a.player        = seat;
        s.run(a);
    }
    ASSERT_EQ(s.w.computerPlayers.size(), 1u);
    EXPECT_EQ(s.w.computerPlayers[0].difficultyId, "Hard");
    EXPECT_EQ(s.w.computerPlayers[0].aiDelay, 30.0f);
}

// ---------------------------------------------------------------------------
// Trains
// ---------------------------------------------------------------------------

// A railway north along x = 100 from z = 10 to z = 500 with a station beside
// it at z = 250, on 512 m of flat ground.
struct ActRailWorld : ActionsWorld {
    UnitDef& rifle = test::addUnit(rules, "Rifle");

    // The argument 256 gives the 512 m of ground that a track reaching z = 500 needs.
    ActRailWorld() : ActionsWorld(256) {
        rifle.MaxHealth = 50.0f;
        RoadPath road;
        road.kind   = RoadKind::Rail;
        road.points = {{100.0f, 10.0f}, {100.0f, 500.0f}};
        w.roads.push_back(road);
        MapDef map;
        map.stations.push_back({.name = "Halt", .x = 120.0f, .z = 250.0f});
        // The track must be in w.roads and the station in the map before this call, since the
        // railway is built from both. The station at x = 120 lies 5 m from the centre of the
        // Platform area set below, well inside its 10 m radius.
        w.buildRailways(&map);
        mission.areas = {actionsCircle("Platform", 115.0f, 250.0f, 10.0f),
                         actionsCircle("South", 100.0f, 40.0f, 10.0f)};
    }
};

// For a train, amount is the number of passengers, count the number of flat wagons and seconds the
// stand at the station. Both numbers are held between 0 and kMaxMissionBatch, and a stand that is
// negative or NaN becomes 0. Without a unit the passengers still ride, with a null definition and
// no health, but they lose their tag.
TEST(MissionTrain, CarriesHeldCountsOfPassengersAndCountsTheirTag) {
    struct Case {
        const char* name;
        bool        withUnit;
        int32_t     amount, tag, flats;
        float       seconds;
        size_t      passengers;
        int32_t     passengerTag;
        int32_t     keptFlats;
        float       stand;
    };
    constexpr int32_t kMax    = std::numeric_limits<int32_t>::max();
    const Case        cases[] = {
        {"three tagged riflemen", true, 3, 1, 2, 12.0f, 3, 1, 2, 12.0f},
        {"no unit: no tag", false, 3, 1, 1, 5.0f, 3, -1, 1, 5.0f},
        {"a tag the mission lacks", true, 2, 4, 0, 5.0f, 2, -1, 0, 5.0f},
        {"below none", true, -7, 1, -3, -2.0f, 0, 1, 0, 0.0f},
        {"a stand of no number", true, 1, -1, 1, kActNaN, 1, -1, 1, 0.0f},
        {"as many as a file can ask", true, kMax, 0, kMax, 5.0f, kMaxMissionBatch, 0, kMaxMissionBatch, 5.0f},
    };
    for (const Case& c : cases) {
        ActRailWorld     s;
        MissionAction a = actionOfKind(ActionKind::Train);
        a.player        = 2;
        a.area          = 0;
        a.fromArea      = 1;
        a.unit          = c.withUnit ? &s.rifle : nullptr;
        a.amount        = c.amount;
        a.tag           = c.tag;
        a.count         = c.flats;
        a.seconds       = c.seconds;
        s.run(a);
        ASSERT_EQ(s.w.trains.size(), 1u) << c.name;
        const Train& t = s.w.trains[0];
        EXPECT_EQ(t.owner, 2) << c.name;
        EXPECT_EQ(t.flats, c.keptFlats) << c.name;
        EXPECT_EQ(t.standTime, c.stand) << c.name;
        // Position is measured along the track from its start at z = 10. The South area is centred
        // at z = 40, so the train begins 40 - 10 = 30 m along.
        EXPECT_NEAR(t.position, 30.0f, 2.0f) << c.name;  // from the south area
        ASSERT_EQ(t.cargo.size(), c.passengers) << c.name;
        for (const TrainPassenger& p : t.cargo) {
            EXPECT_EQ(p.def, c.withUnit ? &s.rifle : nullptr) << c.name;
            EXPECT_EQ(p.health, c.withUnit ? 50.0f : 0.0f) << c.name;
            EXPECT_EQ(p.tag, c.passengerTag) << c.name;
        }
        // There is one count for each of the mission's three tags. Passengers are added to their
        // tag's count as soon as the train is made, while still aboard: three riflemen of tag 1
        // give {0, 3, 0}. A passenger tag of -1 leaves all the counts at zero.
        std::vector<int32_t> counts = {0, 0, 0};
        if (c.passengerTag >= 0) counts[static_cast<size_t>(c.passengerTag)] = static_cast<int32_t>(c.passengers);
        EXPECT_EQ(s.rt().tagCounts, counts) << c.name;
    }
    ActRailWorld     s;
    MissionAction a = actionOfKind(ActionKind::Train);
    a.area          = 0;
    a.unit          = &s.rifle;
    a.amount        = 1;
    s.run(a);
    ASSERT_EQ(s.w.trains.size(), 1u);
    // The station lies at z = 250 and the track starts at z = 10, hence 240 m.
    EXPECT_NEAR(s.w.trains[0].position, 240.0f, 2.0f);  // no "from": starts nearest the station's area
}

// ---------------------------------------------------------------------------
// Barrages
// ---------------------------------------------------------------------------

struct ActBarrageWorld : ActionsWorld {
    WeaponDef& shell = rules.weapons.findOrAdd("Shell");

    // Area 0 is replaced by a 20 m circle to bound the scatter, and seat 1 gets a known start,
    // because a barrage with no area to come from is fired from its owner's start.
    ActBarrageWorld() {
        mission.areas[0] = actionsCircle("Target", 100.0f, 100.0f, 20.0f);
        w.starts[1]      = {20.0f, 30.0f};
    }
    MissionAction barrage(int32_t rounds, float seconds, int32_t from = -1) {
        MissionAction a = actionOfKind(ActionKind::Barrage);
        a.player        = 1;
        a.area          = 0;
        a.count         = rounds;
        a.seconds       = seconds;
        a.fromArea      = from;
        a.weapon        = &shell;
        return a;
    }
    // Returns copies sorted by entity id, because a view gives no promise to visit entities in
    // that order. Being copies, they stay valid when the registry changes afterwards.
    std::vector<Projectile> projectiles() {
        std::vector<std::pair<uint32_t, Projectile>> made;
        r.view<Projectile>().each([&](Entity e, Projectile& p) { made.emplace_back(entityBits(e), p); });
        std::sort(made.begin(), made.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
        std::vector<Projectile> out;
        for (const auto& [id, p] : made) out.push_back(p);
        return out;
    }
};

// Round i falls at clock + seconds x i / (rounds - 1), so the first is immediate and the last
// falls exactly at the end. Twenty rounds over 10 s leave 19 gaps of about 0.526 s. A single round
// has no gap to divide by and falls at once; a length that is negative, NaN or infinite makes all
// rounds fall at once.
TEST(MissionBarrage, RoundsFallEvenlyOverTheTimeFromTheFirstAtOnce) {
    struct Case {
        const char*        name;
        int32_t            rounds;
        float              seconds;
        size_t             queued;
        std::vector<float> due;  // the first rounds' times after the action
        float              last;
    };
    constexpr int32_t kMax    = std::numeric_limits<int32_t>::max();
    const Case        cases[] = {
        {"twenty over ten seconds", 20, 10.0f, 20, {0.0f, 10.0f / 19.0f, 20.0f / 19.0f}, 10.0f},
        {"one", 1, 10.0f, 1, {0.0f}, 0.0f},
        {"two", 2, 10.0f, 2, {0.0f}, 10.0f},
        {"none", 0, 10.0f, 0, {}, 0.0f},
        {"below none", -20, 10.0f, 0, {}, 0.0f},
        {"as many as a file can ask", kMax, 10.0f, kMaxMissionBatch, {0.0f, 10.0f / 9999.0f}, 10.0f},
        {"over no number of seconds", 3, kActNaN, 3, {0.0f, 0.0f}, 0.0f},
        {"over endless seconds", 3, kActInf, 3, {0.0f, 0.0f}, 0.0f},
        {"over a time past", 3, -4.0f, 3, {0.0f, 0.0f}, 0.0f},
    };
    for (const Case& c : cases) {
        ActBarrageWorld s;
        // A clock other than zero shows that dueAt is a time on the mission clock and not a delay
        // counted from the action.
        s.rt().clock = 50.0f;
        s.run(s.barrage(c.rounds, c.seconds));
        const std::vector<BarrageRound>& rounds = s.rt().barrageRounds;
        // The count goes up even when a barrage has no rounds to queue, as in the cases with none
        // or fewer.
        EXPECT_EQ(s.rt().barrageCount, 1) << c.name;
        ASSERT_EQ(rounds.size(), c.queued) << c.name;
        for (size_t i = 0; i < c.due.size(); ++i) EXPECT_FLOAT_EQ(rounds[i].dueAt, 50.0f + c.due[i]) << c.name << i;
        // Calling back() on an empty vector is undefined, and the cases without rounds reach this
        // point.
        if (!rounds.empty()) {
            EXPECT_FLOAT_EQ(rounds.back().dueAt, 50.0f + c.last) << c.name;
        }
        for (const BarrageRound& round : rounds) {
            EXPECT_EQ(round.weapon, &s.shell) << c.name;
            EXPECT_EQ(round.owner, 1) << c.name;
            EXPECT_EQ(glm::vec2(round.originX, round.originZ), glm::vec2(20.0f, 30.0f)) << c.name;
            // The extra 0.001 m allows for float rounding on aims that lie right at the 20 m rim.
            EXPECT_LE(glm::distance(glm::vec2(round.aimX, round.aimZ), glm::vec2(100.0f, 100.0f)), 20.001f) << c.name;
        }
    }
}

// The two barrages share every setting but their origin, and the clock does not move between them,
// so their due times agree pair by pair. The barrage's running number goes into the scatter hash,
// which is what moves the aims. New rounds are appended, so the second barrage holds indices 20 to
// 39.
TEST(MissionBarrage, EachBarrageScattersByItsOwnCount) {
    ActBarrageWorld s;
    s.run(s.barrage(20, 10.0f));
    s.run(s.barrage(20, 10.0f, 1));
    EXPECT_EQ(s.rt().barrageCount, 2);
    const std::vector<BarrageRound>& rounds = s.rt().barrageRounds;
    ASSERT_EQ(rounds.size(), 40u);
    // Round i of barrage 1 and of barrage 2 fall at the same time, elsewhere.
    for (size_t i = 0; i < 20; ++i) {
        EXPECT_EQ(rounds[i].dueAt, rounds[20 + i].dueAt) << i;
        EXPECT_NE(glm::vec2(rounds[i].aimX, rounds[i].aimZ), glm::vec2(rounds[20 + i].aimX, rounds[20 + i].aimZ)) << i;
    }
    EXPECT_EQ(glm::vec2(rounds[20].originX, rounds[20].originZ), glm::vec2(60.0f, 100.0f));  // from the North area

    // The scatter hash, worked out by hand for barrage 1, rounds 0 and 1, and
    // barrage 2, round 0: 100 m + 20 m x sqrt(h >> 16 / 65535) x (cos, sin) of
    // (h & 0xFFFF) / 65535 x 2 pi, with h 0x5D139822, 0x8FA6B01F and 0xD4FA0C2C.
    struct Case {
        size_t    round;
        glm::vec2 aim;
    };
    // Traced for the first: the high half 0x5D13 is 23827, and sqrt(23827 / 65535) x 20 m is 12.06
    // m. The low half 0x9822 is 38946, an angle of 3.734 rad, which gives offsets of about -10.00
    // and -6.73 and so the aim (90.00, 93.27). The square root spreads the rounds evenly over the
    // circle's surface; without it they would crowd the centre.
    const Case cases[] = {
        {0, {89.995198f, 93.266901f}}, {1, {94.308793f, 86.141274f}}, {20, {117.434260f, 105.369128f}}};
    for (const Case& c : cases) {
        EXPECT_NEAR(rounds[c.round].aimX, c.aim.x, 0.001f) << c.round;
        EXPECT_NEAR(rounds[c.round].aimZ, c.aim.y, 0.001f) << c.round;
    }
}

// These barrages name no area to come from, so the origin has to be a seat's start, and -1 and 8
// have none. The action must drop the whole barrage instead of reading outside the starts.
TEST(MissionBarrage, ASeatOfNoStartFiresNothing) {
    ActBarrageWorld s;
    for (const int32_t seat : {-1, 8}) {
        MissionAction a = s.barrage(5, 1.0f);
        a.player        = seat;
        s.run(a);
    }
    EXPECT_TRUE(s.rt().barrageRounds.empty());
}

TEST(MissionBarrage, DueRoundsBecomeShellsFromFortyMetresUpThatLandOnTheMap) {
    struct Case {
        const char* name;
        glm::vec2   origin, aim;
        float       speed;
        glm::vec2   lands;
        float       flight;
    };
    // From 40 m above the ground; each leg 80 m across: sqrt(80^2 + 40^2) = 89.44 m.
    const float leg     = std::sqrt(80.0f * 80.0f + 40.0f * 40.0f);
    // Flight time is the straight distance divided by speed, held between 2 and 9 s. At 20 m/s the
    // leg takes 89.44 / 20 = 4.47 s; at 1000 m/s it would take 0.09 s and is raised to 2. Aims are
    // held to 2 to 126 m on both axes, with NaN going to 2, while the origin may lie off the map:
    // from x = -400 the distance is 501.6 m, and at 80 m/s that is 6.27 s.
    const Case  cases[] = {
        {"a slow shell", {20.0f, 64.0f}, {100.0f, 64.0f}, 20.0f, {100.0f, 64.0f}, leg / 20.0f},
        {"no shell flies under 2 s", {20.0f, 64.0f}, {100.0f, 64.0f}, 1000.0f, {100.0f, 64.0f}, 2.0f},
        {"nor over 9 s", {20.0f, 64.0f}, {100.0f, 64.0f}, 1.0f, {100.0f, 64.0f}, 9.0f},
        {"a speed of no number flies at 1 m/s", {20.0f, 64.0f}, {100.0f, 64.0f}, kActNaN, {100.0f, 64.0f}, 9.0f},
        {"aimed off the east edge", {20.0f, 64.0f}, {300.0f, 64.0f}, 80.0f, {126.0f, 64.0f}, 2.0f},
        {"aimed off the south-west corner", {60.0f, 60.0f}, {-50.0f, -80.0f}, 80.0f, {2.0f, 2.0f}, 2.0f},
        {"aimed at no number", {60.0f, 60.0f}, {kActNaN, kActNaN}, 80.0f, {2.0f, 2.0f}, 2.0f},
        {"from off the map", {-400.0f, 64.0f}, {100.0f, 64.0f}, 80.0f, {100.0f, 64.0f}, 6.27f},
    };
    for (const Case& c : cases) {
        ActBarrageWorld s;
        s.shell.ProjectileSpeed = c.speed;
        // Placing the round in the queue directly bypasses the scatter, so the origin and aim are
        // exact and can lie where no area would put them.
        s.rt().barrageRounds    = {BarrageRound{.dueAt   = 0.0f,
                                                .originX = c.origin.x,
                                                .originZ = c.origin.y,
                                                .aimX    = c.aim.x,
                                                .aimZ    = c.aim.y,
                                                .weapon  = &s.shell,
                                                .owner   = 3}};
        s.w.fireDueBarrageRounds();
        EXPECT_TRUE(s.rt().barrageRounds.empty()) << c.name;
        const std::vector<Projectile> shells = s.projectiles();
        ASSERT_EQ(shells.size(), 1u) << c.name;
        const Projectile& p      = shells[0];
        const float       ground = s.w.terrain.heightAt(c.lands.x, c.lands.y);
        const glm::vec3   start(c.origin.x, s.w.terrain.heightAt(c.origin.x, c.origin.y) + 40.0f, c.origin.y);
        EXPECT_EQ(p.pos, start) << c.name;
        EXPECT_EQ(p.prevPos, start) << c.name;
        EXPECT_EQ(p.origin, start) << c.name;
        EXPECT_EQ(p.aim, glm::vec3(c.lands.x, ground, c.lands.y)) << c.name;
        EXPECT_NEAR(p.flightTime, c.flight, 0.01f) << c.name;
        // The arc's height is 0.22 of the straight distance from start to the held aim, not to the
        // aim first asked for. For the 89.44 m leg that is about 19.7 m.
        EXPECT_FLOAT_EQ(p.arcHeight, 0.22f * glm::distance(start, p.aim)) << c.name;
        EXPECT_EQ(p.elapsed, 0.0f) << c.name;
        EXPECT_EQ(p.weapon, &s.shell) << c.name;
        EXPECT_EQ(p.owner, 3) << c.name;
        EXPECT_EQ(p.shooter, kNullEntity) << c.name;
        EXPECT_EQ(p.superweapon, nullptr) << c.name;
        EXPECT_EQ(p.homing, 0) << c.name;
        EXPECT_EQ(p.target, kNullEntity) << c.name;
        EXPECT_EQ(p.shotTarget, kNullEntity) << c.name;
        EXPECT_EQ(p.decoyChecked, 0) << c.name;
        // The shell's entity has no Transform, Health or Owner; its position and its seat are held
        // in the Projectile itself.
        const Entity e = s.r.view<Projectile>().entities()[0];
        EXPECT_FALSE(s.r.anyOf<Transform>(e) || s.r.anyOf<Health>(e) || s.r.anyOf<Owner>(e)) << c.name;
    }
}

// A round is fired once the clock has reached its time, the exact moment included: at 6 s the
// rounds due at 5, 5.5 and 6 go. A round that finds the registry full is not lost but stays queued
// until there is room.
TEST(MissionBarrage, RoundsWaitForTheirTimeAndForRoomInTheRegistry) {
    ActBarrageWorld s;
    s.rt().clock = 5.0f;
    s.run(s.barrage(5, 2.0f));  // due at 5, 5.5, 6, 6.5 and 7 s
    s.rt().clock = 6.0f;
    s.w.fireDueBarrageRounds();
    EXPECT_EQ(s.projectiles().size(), 3u);
    ASSERT_EQ(s.rt().barrageRounds.size(), 2u);
    EXPECT_FLOAT_EQ(s.rt().barrageRounds[0].dueAt, 6.5f);
    EXPECT_FLOAT_EQ(s.rt().barrageRounds[1].dueAt, 7.0f);

    s.rt().clock = 10.0f;
    std::vector<Entity> filler = s.fillRegistry();
    s.w.fireDueBarrageRounds();
    EXPECT_EQ(s.projectiles().size(), 3u);
    EXPECT_EQ(s.rt().barrageRounds.size(), 2u);
    s.r.destroy(filler.back());  // room for one
    // Both remaining rounds are overdue but one slot is free. The earlier round takes it and the
    // one due at 7 s stays, so a shortage of room does not change the firing order. The alive
    // count is then back at its limit.
    s.w.fireDueBarrageRounds();
    EXPECT_EQ(s.projectiles().size(), 4u);
    ASSERT_EQ(s.rt().barrageRounds.size(), 1u);
    EXPECT_FLOAT_EQ(s.rt().barrageRounds[0].dueAt, 7.0f);
    EXPECT_EQ(s.r.aliveCount(), kMaxLiveEntities);
}

// ---------------------------------------------------------------------------
// Bridges, superweapons and supplies
// ---------------------------------------------------------------------------

Bridge actionsBridge(glm::vec2 middle, bool down) {
    Bridge b;
    // The deck has three points 10 m apart along x, so the given middle is the second of them, the
    // point by which an area claims a bridge.
    b.deck      = {{middle.x - 10.0f, 5.0f, middle.y}, {middle.x, 5.0f, middle.y}, {middle.x + 10.0f, 5.0f, middle.y}};
    b.hitPoints = b.maxHitPoints = 500.0f;
    b.down                       = down;
    // A fallen bridge has no hit points left but keeps its maximum of 500.
    if (down) b.hitPoints = 0.0f;
    return b;
}

TEST(MissionBridges, OnlyBridgesWhoseMiddleLiesInTheAreaChange) {
    struct Case {
        const char*          name;
        ActionKind           kind;
        std::vector<int32_t> fallen, reopened;
    };
    const Case cases[] = {
        {"blow", ActionKind::BlowBridge, {0, 4}, {}},
        {"rebuild", ActionKind::RebuildBridge, {}, {2}},
    };
    for (const Case& c : cases) {
        ActionsWorld s;
        BridgeState& state = s.r.ctx().emplace<BridgeState>();
        // Area 0 is a 10 m circle around (40, 40). Bridges 0, 2 and 4 have their middles 0, 7.1
        // and 9 m from its centre and so lie inside; 1 and 3 lie far away. Blowing takes the
        // standing ones, 0 and 4, and does not report bridge 2 again as it is already down;
        // rebuilding takes only bridge 2.
        state.bridges      = {actionsBridge({40.0f, 40.0f}, false), actionsBridge({100.0f, 100.0f}, false),
                              actionsBridge({45.0f, 45.0f}, true), actionsBridge({100.0f, 100.0f}, true),
                              actionsBridge({49.0f, 40.0f}, false)};
        state.bridges[4].indestructible = true;  // a railway: the mission still brings it down
        // Its deck reaches into the area, its middle does not.
        state.bridges[1].deck = {{45.0f, 5.0f, 40.0f}, {100.0f, 5.0f, 100.0f}, {110.0f, 5.0f, 110.0f}};
        MissionAction a       = actionOfKind(c.kind);
        a.area                = 0;
        s.run(a);
        EXPECT_EQ(state.fallen, c.fallen) << c.name;
        EXPECT_EQ(state.reopened, c.reopened) << c.name;
        for (size_t i = 0; i < state.bridges.size(); ++i) {
            const bool blown = std::find(c.fallen.begin(), c.fallen.end(), static_cast<int32_t>(i)) != c.fallen.end();
            // Whether a bridge is down is read after the action, so its hit points must agree with
            // its state at that moment. The blown test covers bridges just listed as fallen, whose
            // points must be 0 whether or not they are marked down yet.
            EXPECT_EQ(state.bridges[i].hitPoints, blown || state.bridges[i].down ? 0.0f : 500.0f) << c.name << i;
        }
    }
    ActionsWorld  s;
    MissionAction a = actionOfKind(ActionKind::BlowBridge);
    a.area          = 0;
    s.run(a);  // a world without bridges
    // The action must cope with a context that has no BridgeState, and must not create one as a
    // side effect of looking for it.
    EXPECT_FALSE(s.r.ctx().contains<BridgeState>());
}

struct ActSiloWorld : ActionsWorld {
    SuperweaponDef& strike = rules.superweapons.findOrAdd("Strike");
    BuildingDef&    silo   = test::addBuilding(rules, "Silo", 8.0f, 8.0f);

    ActSiloWorld() {
        strike.ChargeTime = 100.0f;
        strike.Missiles   = 2;
        // The building must name its superweapon before a site is created from it, because siteOf
        // reads the SuperCharge that createStructure has given the new structure, and then sets
        // the charge the test wants.
        silo.Superweapon  = &strike;
    }
    Entity siteOf(int32_t seat, glm::vec2 at, float charge) {
        const Entity e                  = w.createStructure(seat, silo, at, true, 0);
        r.get<SuperCharge>(e).charge = charge;
        return e;
    }
};

// A site is ready once its charge reaches ChargeTime: 100 and 150 fire, 99 does not and keeps its
// charge. The full site of seat 2 is left alone. Two sites with two missiles each make four
// projectiles, but each site reports a single launch event, placed at the centre of area 2.
TEST(MissionLaunch, FiresEveryChargedSiteOfTheSeatAtTheArea) {
    ActSiloWorld    s;
    const Entity first   = s.siteOf(1, {20.0f, 20.0f}, 100.0f);
    const Entity partial = s.siteOf(1, {40.0f, 20.0f}, 99.0f);
    const Entity foreign = s.siteOf(2, {60.0f, 20.0f}, 100.0f);
    const Entity second  = s.siteOf(1, {80.0f, 20.0f}, 150.0f);
    MissionAction a      = actionOfKind(ActionKind::Launch);
    a.player             = 1;
    a.area               = 2;
    s.run(a);
    EXPECT_EQ(s.r.get<SuperCharge>(first).launches, 1);
    EXPECT_EQ(s.r.get<SuperCharge>(second).launches, 1);
    EXPECT_EQ(s.r.get<SuperCharge>(first).charge, 0.0f);
    EXPECT_EQ(s.r.get<SuperCharge>(partial).charge, 99.0f);
    EXPECT_EQ(s.r.get<SuperCharge>(foreign).charge, 100.0f);
    EXPECT_EQ(s.r.view<Projectile>().entities().size(), 4u);
    size_t launches = 0;
    for (const MatchEvent& e : s.w.events) {
        if (e.kind != EventSuperweaponLaunched) continue;
        ++launches;
        EXPECT_EQ(e.position.x, 100.0f);
        EXPECT_EQ(e.position.z, 60.0f);
    }
    EXPECT_EQ(launches, 2u);

    // With no room for missiles the launch does not happen at all: the charge is kept, so the site
    // remains ready, and no event is reported.
    ActSiloWorld    full;
    const Entity kept = full.siteOf(1, {20.0f, 20.0f}, 100.0f);
    full.fillRegistry();
    full.run(a);
    EXPECT_EQ(full.r.get<SuperCharge>(kept).charge, 100.0f);
    EXPECT_TRUE(full.w.events.empty());
}

// The area's edge counts as inside: with a centre at (40, 40) and a radius of 10 m, the pile at x
// = 50 is drained and the one at 50.1 is not.
TEST(MissionDrain, EmptiesEverySupplyPileInTheArea) {
    struct Case {
        const char* name;
        glm::vec2   at;
        int32_t     left;
    };
    const Case cases[] = {
        {"at the centre", {40.0f, 40.0f}, 0},
        {"on the rim", {50.0f, 40.0f}, 0},
        {"just outside", {50.1f, 40.0f}, 700},
    };
    ActionsWorld        s;
    std::vector<Entity> piles;
    for (const Case& c : cases) {
        const Entity e = s.r.create();
        // The pile sits 1 m up, and the one on the rim is still drained, so the distance is
        // measured over the ground in x and z without the height.
        s.r.emplace<Transform>(e, c.at.x, 1.0f, c.at.y, 0.0f);
        s.r.emplace<SupplyPile>(e, 700, 700);
        piles.push_back(e);
    }
    MissionAction a = actionOfKind(ActionKind::Drain);
    a.area          = 0;
    s.run(a);
    for (size_t i = 0; i < std::size(cases); ++i) {
        // Draining sets the amount to zero but leaves the entity and its SupplyPile in place. The
        // initial amount stays at 700, so how much the pile once held can still be read.
        EXPECT_EQ(s.r.get<SupplyPile>(piles[i]).amount, cases[i].left) << cases[i].name;
        EXPECT_EQ(s.r.get<SupplyPile>(piles[i]).initialAmount, 700) << cases[i].name;
    }
}

}  // namespace
}  // namespace bkn
