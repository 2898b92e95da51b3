/*
 * Checks what MatchWorld answers when asked what a seat may build or train, how much it already
 * has, how far production has come, which builder or structure is nearest and whether the seat is
 * defeated. PermsScene supplies a world, a few definitions and helpers that put entities straight
 * into the registry. The tests then change rule fields, seats or mission lists and query the world
 * at once; they run no simulation step, so queues, progress and construction stay exactly as set.
 * Most tests walk a table of cases and make a new scene for each row, because the rows alter
 * definitions and seats that a shared scene would carry over.
 */
#include "sim/match_world.h"

#include "data/faction_def.h"
#include "sim_fixture.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace bkn {
namespace {

// A works that trains tanks, a carrier that launches jets and two factions,
// with entities made by hand so that each case holds just what it names.
struct PermsScene {
    // Must stay the first member: members are initialised in declaration order, and the references
    // below are bound to things reached through it.
    test::SimWorld s;
    MatchWorld&    w = *s.world;
    Registry&      r = w.registry;
    // These refer to definitions reached through s.rules, and entities and queues keep their
    // addresses. The tests rely on those addresses staying valid when more definitions are added
    // later, as Hover is after tank was bound.
    BuildingDef&   works;
    BuildingDef&   barracks;
    UnitDef&       tank;
    UnitDef&       carrier;
    UnitDef&       jet;
    UnitDef&       truck;  // a builder
    FactionDef&    east;
    FactionDef&    west;

    PermsScene()
        : works(test::addBuilding(s.rules, "Works", 10.0f, 10.0f)),
          barracks(test::addBuilding(s.rules, "Barracks", 8.0f, 8.0f)),
          tank(test::addUnit(s.rules, "Tank")),
          carrier(test::addUnit(s.rules, "Carrier")),
          jet(test::addUnit(s.rules, "Jet")),
          truck(test::addUnit(s.rules, "Truck")),
          east(s.rules.factions.findOrAdd("East")),
          west(s.rules.factions.findOrAdd("West")) {
        // Makes structure() give every works a ProductionQueue. Barracks are left without one.
        works.producesUnits = true;
        tank.BuiltAt        = &works;
        // The jet has no BuiltAt set and is tied to its carrier through the carriers list instead,
        // so tank and jet exercise the two different ways a unit can be made.
        jet.CarrierJet      = true;
        jet.carriers        = {&carrier};
        truck.Builder       = true;
    }

    // Makes a structure from its components alone. A Construction component is what marks it as
    // unfinished. The queue is added whether or not it is complete, so a site that trains nothing
    // is refused for being a site and not for lacking a queue. The two coordinates of at become
    // the first and third of the Transform, with height 0.
    Entity structure(int32_t seat, const BuildingDef& def, glm::vec2 at, bool complete = true) {
        const Entity e = r.create();
        r.emplace<Transform>(e, at.x, 0.0f, at.y, 0.0f);
        r.emplace<Owner>(e, seat);
        r.emplace<Building>(e, Building{.def = &def});
        if (!complete) r.emplace<Construction>(e);
        if (def.producesUnits) r.emplace<ProductionQueue>(e);
        return e;
    }
    Entity factory(int32_t seat, bool complete = true) { return structure(seat, works, {50.0f, 50.0f}, complete); }
    // A definition with Builder set also needs the Builder component, whose site field the idle
    // tests fill in. Left untouched, it stands for a builder with no work.
    Entity unit(int32_t seat, const UnitDef& def, glm::vec2 at = {20.0f, 20.0f}) {
        const Entity e = r.create();
        r.emplace<Transform>(e, at.x, 0.0f, at.y, 0.0f);
        r.emplace<Owner>(e, seat);
        r.emplace<Unit>(e, Unit{.def = &def});
        if (def.Builder) r.emplace<Builder>(e);
        return e;
    }
    // Appends to the back, so the first definition queued on an empty queue is its head. The
    // entity must already have a ProductionQueue, and what is stored is the address of the
    // definition, not a copy.
    void queue(Entity factory, const UnitDef& def, int32_t times = 1) {
        for (int32_t i = 0; i < times; ++i) r.get<ProductionQueue>(factory).queue.push_back(&def);
    }
};

// ---------------------------------------------------------------------------
// Limits and counts
// ---------------------------------------------------------------------------

TEST(BuildPermissions, LimitCountsFieldedQueuedAndCarriedUnitsOfTheSeatOnly) {
    // The expected count is fielded + queued + carried of seat 0, and training is allowed while
    // that sum is below the limit or the limit is 0. In the first row 2 + 1 + 0 = 3 reaches the
    // limit of 3, so a further tank is refused; in the second 1 + 1 = 2 leaves room for one.
    struct Case {
        std::string name;
        int32_t     limit;
        int32_t     fielded;
        int32_t     queued;
        int32_t     carried;       // aboard one of the seat's transports
        int32_t     othersFielded; // seat 1's, fielded, queued and carried alike
        int32_t     count;
        bool        allowed;
    };
    const std::vector<Case> cases = {
        {"two fielded and one queued reach a limit of 3", 3, 2, 1, 0, 0, 3, false},
        {"one fielded and one queued stay below 3", 3, 1, 1, 0, 0, 2, true},
        {"two carried reach a limit of 2", 2, 0, 0, 2, 0, 2, false},
        {"one carried and one fielded reach 2", 2, 1, 0, 1, 0, 2, false},
        {"one carried stays below 2", 2, 0, 0, 1, 0, 1, true},
        {"another seat's units count for nothing", 2, 0, 0, 0, 5, 0, true},
        {"limit 0 is no limit", 0, 7, 3, 2, 0, 12, true},
    };
    for (const Case& c : cases) {
        PermsScene sc;
        sc.tank.Limit = c.limit;
        // Serves both as the transport and as foreign cargo, so the tank count has to look at the
        // definition of what is aboard, not just at the number of items.
        UnitDef& hover = test::addUnit(sc.s.rules, "Hover");
        for (int32_t seat : {0, 1}) {
            const Entity f    = sc.factory(seat);
            // Seat 1 gets this number three times over: with othersFielded at 5 it has 5 tanks in
            // the field, 5 queued and 5 aboard, and seat 0 must still count 0.
            const int32_t n   = seat == 0 ? 1 : c.othersFielded;
            const Entity ship = sc.unit(seat, hover);
            // The reference is used until the end of this pass, and no other Cargo is emplaced
            // meanwhile, so it does not matter whether the registry moves components when their
            // storage grows.
            Cargo& cargo      = sc.r.emplace<Cargo>(ship);
            for (int32_t i = 0; i < (seat == 0 ? c.fielded : n); ++i) sc.unit(seat, sc.tank);
            sc.queue(f, sc.tank, seat == 0 ? c.queued : n);
            for (int32_t i = 0; i < (seat == 0 ? c.carried : n); ++i)
                cargo.items.push_back(CargoItem{.def = &sc.tank, .hp = 50.0f});
            cargo.items.push_back(CargoItem{.def = &hover, .hp = 50.0f});  // carried, of another definition
        }
        EXPECT_EQ(sc.w.countOfDef(0, sc.tank), c.count) << c.name;
        // Queued units are also counted on their own, so a wrong total can be told apart from a
        // wrong queue count.
        EXPECT_EQ(sc.w.queuedCount(0, sc.tank), c.queued) << c.name;
        EXPECT_EQ(sc.w.canPlayerBuild(0, sc.tank), c.allowed) << c.name;
    }
}

TEST(BuildPermissions, AUnitAtItsLimitMayBeTrainedAgainOnceOneDies) {
    PermsScene sc;
    sc.tank.Limit  = 3;
    const Entity f = sc.factory(0);
    // One queued and the two fielded below make 3, which is the limit.
    sc.queue(f, sc.tank);
    const Entity a = sc.unit(0, sc.tank);
    sc.unit(0, sc.tank);
    EXPECT_FALSE(sc.w.canPlayerBuild(0, sc.tank));
    // Leaves one fielded and one queued, so the count falls to 2 and there is room for one more.
    sc.r.destroy(a);
    EXPECT_EQ(sc.w.countOfDef(0, sc.tank), 2);
    EXPECT_TRUE(sc.w.canPlayerBuild(0, sc.tank));
    // The queued one finishing takes the room again.
    sc.r.get<ProductionQueue>(f).queue.clear();
    // The queue was just emptied, so this tank stands in for the one that was in training: 2
    // fielded. Queueing another brings the count back to 3, and the limit holds again.
    sc.unit(0, sc.tank);
    sc.queue(f, sc.tank);
    EXPECT_FALSE(sc.w.canPlayerBuild(0, sc.tank));
}

TEST(BuildPermissions, CountsOfBuildersStructuresAndFactories) {
    PermsScene sc;
    const Entity a = sc.factory(0);
    // Counts as a structure of its definition unless complete ones are asked for, and does not
    // count as a factory.
    sc.factory(0, false);                                     // a site
    sc.structure(0, sc.barracks, {10.0f, 80.0f});
    sc.factory(1);                                            // another seat's
    // Without an Owner it must be left out of every seat's figures, though it is a finished works
    // by its components.
    const Entity civ = sc.r.create();                         // a civilian building: no Owner
    sc.r.emplace<Transform>(civ);
    sc.r.emplace<Building>(civ, Building{.def = &sc.works});
    sc.unit(0, sc.truck);
    sc.unit(0, sc.truck);
    sc.unit(1, sc.truck);
    sc.unit(0, sc.tank);
    sc.queue(a, sc.tank, 2);
    // Placed behind two tanks, so the queued count must go through the whole queue and not just
    // its head.
    sc.queue(a, sc.truck);

    // The calls are made while the table is being built, so everything they count has to be in
    // place before it.
    struct Case {
        std::string name;
        int32_t     got;
        int32_t     expected;
    };
    // Seat 0 has a finished works, a works site and a barracks. A null definition matches any
    // structure, which gives 3 with sites and 2 without. Its trucks come to 2 fielded plus 1
    // queued, which is 3, while countBuilders sees the 2 in the field.
    const std::vector<Case> cases = {
        {"builders of seat 0", sc.w.countBuilders(0), 2},
        {"builders of seat 1", sc.w.countBuilders(1), 1},
        {"builders of seat 5", sc.w.countBuilders(5), 0},
        {"works of seat 0, sites too", sc.w.countStructuresOfDef(0, &sc.works, false), 2},
        {"works of seat 0, complete only", sc.w.countStructuresOfDef(0, &sc.works, true), 1},
        {"structures of any definition of seat 0", sc.w.countStructuresOfDef(0, nullptr, false), 3},
        {"complete structures of any definition of seat 0", sc.w.countStructuresOfDef(0, nullptr, true), 2},
        {"barracks of seat 1", sc.w.countStructuresOfDef(1, &sc.barracks, false), 0},
        {"factories for tanks of seat 0: the site trains nothing", sc.w.countFactoriesFor(0, sc.tank), 1},
        {"factories for jets of seat 0", sc.w.countFactoriesFor(0, sc.jet), 0},
        {"tanks queued by seat 0", sc.w.queuedCount(0, sc.tank), 2},
        {"trucks queued by seat 0, behind the tanks", sc.w.queuedCount(0, sc.truck), 1},
        {"trucks of seat 0, queued and fielded", sc.w.countOfDef(0, sc.truck), 3},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.expected) << c.name;
}

// ---------------------------------------------------------------------------
// Factories and permissions
// ---------------------------------------------------------------------------

TEST(BuildPermissions, FactoriesAreFinishedStructuresOfBuiltAtAndCarriersOfAJet) {
    enum Made { WorksDone, WorksSite, BarracksDone, CarrierUnit, OtherUnit, Bare, Destroyed };
    struct Case {
        std::string    name;
        Made           made;
        // A function and not a pointer to a definition, since the definitions belong to a scene
        // that is made only when the row runs. The lambdas below capture nothing, so they convert
        // to this type.
        const UnitDef* (*unit)(PermsScene&);
        bool           canMake;
    };
    auto tank = [](PermsScene& sc) -> const UnitDef* { return &sc.tank; };
    auto jet  = [](PermsScene& sc) -> const UnitDef* { return &sc.jet; };
    const std::vector<Case> cases = {
        {"finished works trains a tank", WorksDone, tank, true},
        {"works under construction trains nothing", WorksSite, tank, false},
        {"a structure of another definition", BarracksDone, tank, false},
        {"a jet is not made at the works", WorksDone, jet, false},
        {"a carrier of the jet's BuiltAt launches it", CarrierUnit, jet, true},
        {"a carrier makes no tank", CarrierUnit, tank, false},
        {"a unit that is not a listed carrier", OtherUnit, jet, false},
        {"neither structure nor unit", Bare, tank, false},
        {"a destroyed works", Destroyed, tank, false},
    };
    for (const Case& c : cases) {
        PermsScene sc;
        // Each row makes a single candidate, so the seat-wide answers further down can depend on
        // nothing else.
        Entity     e = kNullEntity;
        switch (c.made) {
        case WorksDone: e = sc.factory(0); break;
        case WorksSite: e = sc.factory(0, false); break;
        case BarracksDone: e = sc.structure(0, sc.barracks, {30.0f, 30.0f}); break;
        case CarrierUnit: e = sc.unit(0, sc.carrier); break;
        case OtherUnit: e = sc.unit(0, sc.tank); break;
        case Bare:
            e = sc.r.create();
            sc.r.emplace<Owner>(e, 0);
            break;
        // The old handle is kept while a new entity takes over its index. A lookup that ignored
        // the version would find the new works under the dead handle. That works is left
        // unfinished so that the seat-wide checks expect nothing either.
        case Destroyed:
            e = sc.factory(0);
            sc.r.destroy(e);
            sc.factory(0, false);  // the index comes back as an unfinished works
            break;
        }
        // Gives the barracks, the units and the bare entity a queue too, so a refusal comes from
        // what the entity is and not from a missing queue. The destroyed handle must be skipped,
        // as nothing may be attached to it.
        if (sc.r.valid(e) && !sc.r.allOf<ProductionQueue>(e)) sc.r.emplace<ProductionQueue>(e);
        // The same rule is asked in three ways: for this entity, for the seat and as a number of
        // factories. With one candidate per row they must agree, as yes, yes and 1 or as no, no
        // and 0.
        EXPECT_EQ(sc.w.factoryCanMake(e, *c.unit(sc)), c.canMake) << c.name;
        EXPECT_EQ(sc.w.canPlayerBuild(0, *c.unit(sc)), c.canMake) << c.name;
        EXPECT_EQ(sc.w.countFactoriesFor(0, *c.unit(sc)), c.canMake ? 1 : 0) << c.name;
    }
}

// Training needs all of these at once: a faction match, the mission's consent and a finished
// factory of the seat itself. Each refused row breaks one of them and leaves the others in order.
TEST(BuildPermissions, FactionMissionListsAndFactoriesDecideWhatASeatTrains) {
    enum Factions { AnyFaction, EastOnly, WestOnly };
    enum Factory { OwnFactory, OwnSite, EnemyFactory };
    struct Case {
        std::string              name;
        Factions                 unitFactions;
        bool                     seatIsEast;  // else the seat has no faction
        bool                     missionOnly;
        bool                     restricted;
        std::vector<std::string> allowed;
        Factory                  factory;
        bool                     canBuild;
    };
    // The allowed list has effect only with the restricted flag: empty and unrestricted builds,
    // empty and restricted does not. MissionOnly turns the default round, so it needs both the
    // flag and the unit's own id in the list. Ids must match in case and in spaces, so neither
    // "TANK" nor "tank " admits "Tank".
    const std::vector<Case> cases = {
        {"an empty faction list admits any faction", AnyFaction, true, false, false, {}, OwnFactory, true},
        {"a list holding the seat's faction", EastOnly, true, false, false, {}, OwnFactory, true},
        {"a list without the seat's faction", WestOnly, true, false, false, {}, OwnFactory, false},
        {"a seat without faction skips the list", WestOnly, false, false, false, {}, OwnFactory, true},
        {"MissionOnly is refused to an unrestricted seat", AnyFaction, true, true, false, {}, OwnFactory, false},
        {"MissionOnly for a restricted seat that lists it", AnyFaction, true, true, true, {"Tank"}, OwnFactory,
         true},
        {"MissionOnly for a restricted seat that does not list it", AnyFaction, true, true, true, {"Truck"},
         OwnFactory, false},
        {"a restricted seat with an empty list builds nothing", AnyFaction, true, false, true, {}, OwnFactory,
         false},
        {"a restricted seat's list is compared exactly", AnyFaction, true, false, true, {"TANK", "tank "},
         OwnFactory, false},
        {"only a factory under construction", AnyFaction, true, false, false, {}, OwnSite, false},
        {"only another seat's factory", AnyFaction, true, false, false, {}, EnemyFactory, false},
    };
    for (const Case& c : cases) {
        PermsScene sc;
        if (c.unitFactions == EastOnly) sc.tank.Faction = {&sc.east};
        if (c.unitFactions == WestOnly) sc.tank.Faction = {&sc.west};
        // A null faction means the seat has none, and then the unit's faction list is not applied
        // at all, even when it names West alone.
        sc.w.seats[0].faction              = c.seatIsEast ? &sc.east : nullptr;
        sc.w.seats[1].faction              = &sc.west;
        sc.tank.MissionOnly                = c.missionOnly;
        sc.w.missionRuntime.restricted[0]  = c.restricted ? 1 : 0;
        sc.w.missionRuntime.allowed[0]     = c.allowed;
        // The only factory in the scene. EnemyFactory gives it to seat 1, finished; OwnSite leaves
        // it with seat 0 but under construction.
        sc.factory(c.factory == EnemyFactory ? 1 : 0, c.factory != OwnSite);
        EXPECT_EQ(sc.w.canPlayerBuild(0, sc.tank), c.canBuild) << c.name;
    }
}

TEST(BuildPermissions, MissionListsAreExactAndOnlyForSeatsZeroToSeven) {
    struct Case {
        std::string name;
        int32_t     seat;
        // Goes to seat 0 whatever seat the row asks about, so the row for seat 3 shows that one
        // seat's restriction does not spread to another.
        bool        restricted;  // seat 0's flag, with the list {"T72B", "Works"}
        std::string id;
        bool        allows;
    };
    // Seats outside 0 to 7 have no mission list and are answered with true, so the range has to be
    // checked before the seat is used as an index. The rows at -1, 8 and the lowest int32_t cover
    // both ends and a far value.
    const std::vector<Case> cases = {
        {"an unrestricted seat may build anything", 0, false, "Anything", true},
        {"a listed id", 0, true, "T72B", true},
        {"a listed id in lower case", 0, true, "t72b", false},
        {"an id not listed", 0, true, "Works2", false},
        {"the empty id", 0, true, "", false},
        {"another seat is not restricted", 3, true, "t72b", true},
        {"no seat", -1, true, "t72b", true},
        {"a seat past the last", 8, true, "t72b", true},
        {"a seat far out of range", std::numeric_limits<int32_t>::min(), true, "t72b", true},
    };
    for (const Case& c : cases) {
        PermsScene sc;
        sc.w.missionRuntime.restricted[0] = c.restricted ? 1 : 0;
        // Filled in even for the unrestricted row, where "Anything" is not on the list and is
        // still allowed: the flag decides, not the presence of a list. The ids are plain strings
        // and need no definition in the scene.
        sc.w.missionRuntime.allowed[0]    = {"T72B", "Works"};
        EXPECT_EQ(sc.w.missionAllows(c.seat, c.id), c.allows) << c.name;
    }
}

// No builder or factory is made here, so mayBuildStructure must answer from the definition, the
// seat and the mission alone.
TEST(BuildPermissions, AStructureNeedsItsFactionSuperweaponsAndTheMissionList) {
    struct Case {
        std::string name;
        bool        westOnly;      // the structure's Faction list; else empty
        bool        seatIsEast;    // else no faction
        bool        superweapon;
        bool        superweaponsOn;
        bool        restricted;    // with the list {"Works"}
        std::string id;
        bool        may;
    };
    const std::vector<Case> cases = {
        {"an empty faction list", false, true, false, true, false, "Works", true},
        {"another faction's structure", true, true, false, true, false, "Works", false},
        {"a seat without faction", true, false, false, true, false, "Works", true},
        {"a superweapon while they are allowed", false, true, true, true, false, "Works", true},
        {"a superweapon while they are off", false, true, true, false, false, "Works", false},
        {"listed by the mission", false, true, false, true, true, "Works", true},
        {"not listed by the mission", false, true, false, true, true, "Barracks", false},
    };
    for (const Case& c : cases) {
        PermsScene   sc;
        // The id picks the definition, and since the mission list names just "Works", choosing
        // "Barracks" is how a row asks for something unlisted.
        BuildingDef& def = c.id == "Works" ? sc.works : sc.barracks;
        if (c.westOnly) def.Faction = {&sc.west};
        // Pointing the definition at a superweapon is what makes it subject to
        // superweaponsAllowed. With the flag off, only a structure having this pointer is refused.
        if (c.superweapon) def.Superweapon = &sc.s.rules.superweapons.findOrAdd("Nuke");
        sc.w.superweaponsAllowed          = c.superweaponsOn;
        sc.w.seats[0].faction             = c.seatIsEast ? &sc.east : nullptr;
        sc.w.missionRuntime.restricted[0] = c.restricted ? 1 : 0;
        // Set in every row, but it matters only in those where the restricted flag is raised.
        sc.w.missionRuntime.allowed[0]    = {"Works"};
        EXPECT_EQ(sc.w.mayBuildStructure(0, def), c.may) << c.name;
    }
}

// ---------------------------------------------------------------------------
// Progress
// ---------------------------------------------------------------------------

TEST(BuildPermissions, ProgressIsTheFurthestHeadAsAShareOfTheBuildTime) {
    // NaN compares false with any number, so a test for a build time of 0 or less would let it
    // pass and the share would come out as NaN. The row with this value expects 1 instead.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        std::string        name;
        float              buildTime;
        // One finished factory is made per value. With 4 and 7 of a build time of 10, the shares
        // are 0.4 and 0.7, and the larger one is the answer.
        std::vector<float> heads;         // progress of seat 0's queues headed by the tank
        float              otherProgress; // a queue with the tank second, and one of seat 1
        float              expected;
    };
    // Whether a head exists comes before the build time: with a build time of 0, a queue headed by
    // the tank gives 1, but no such queue gives 0. The value 9 would show up as 0.9 if a queue
    // that should be ignored were taken in.
    const std::vector<Case> cases = {
        {"4 s and 7 s of 10 s", 10.0f, {4.0f, 7.0f}, 9.0f, 0.7f},
        {"one queue just begun", 10.0f, {0.0f}, 9.0f, 0.0f},
        {"no queue headed by it", 10.0f, {}, 9.0f, 0.0f},
        {"a build time of 0 is done at once", 0.0f, {0.0f}, 9.0f, 1.0f},
        {"a negative build time is done at once", -3.0f, {2.0f}, 9.0f, 1.0f},
        {"a NaN build time is done at once", nan, {2.0f}, 9.0f, 1.0f},
        {"no queue and a build time of 0", 0.0f, {}, 9.0f, 0.0f},
    };
    for (const Case& c : cases) {
        PermsScene sc;
        sc.tank.BuildTime = c.buildTime;
        for (const float p : c.heads) {
            const Entity f = sc.factory(0);
            sc.queue(f, sc.tank);
            sc.r.get<ProductionQueue>(f).progress = p;
        }
        // The progress of a queue belongs to its head, here the truck, so the tank waiting second
        // has made none.
        const Entity behind = sc.factory(0);
        sc.queue(behind, sc.truck);
        sc.queue(behind, sc.tank);
        sc.r.get<ProductionQueue>(behind).progress = c.otherProgress;
        const Entity enemy = sc.factory(1);
        sc.queue(enemy, sc.tank);
        sc.r.get<ProductionQueue>(enemy).progress = c.otherProgress;
        EXPECT_FLOAT_EQ(sc.w.productionProgressOf(0, sc.tank), c.expected) << c.name;
    }
}

// ---------------------------------------------------------------------------
// Nearest builders and structures
// ---------------------------------------------------------------------------

TEST(BuildPermissions, NearestBuilderWithIdleOnlyPassesOverBusyBuilders) {
    // SiteGone differs from NoSite in that the builder still holds a handle, one whose entity has
    // been destroyed.
    enum Site { NoSite, SiteUnfinished, SiteFinished, SiteGone };
    struct Case {
        std::string name;
        Site        nearSite;  // the builder 5 m from the point
        bool        farThere;  // an idle builder 30 m away
        bool        idleOnly;
        int         expected;  // 0 near, 1 far, -1 none
    };
    const std::vector<Case> cases = {
        {"a busy builder is passed for a farther idle one", SiteUnfinished, true, true, 1},
        {"without idle only the busy one is nearest", SiteUnfinished, true, false, 0},
        {"no idle builder: none", SiteUnfinished, false, true, -1},
        {"a builder without site is idle", NoSite, true, true, 0},
        {"a builder whose site is finished is idle", SiteFinished, true, true, 0},
        {"a builder whose site is gone is idle", SiteGone, true, true, 0},
    };
    for (const Case& c : cases) {
        PermsScene   sc;
        // Seat 0's builders stand 5, 30 and 40 m from here, and seat 1's just 1 m away, so an
        // answer that ignored the owner would pick the wrong one in every row.
        const glm::vec2 point(100.0f, 100.0f);
        const Entity near = sc.unit(0, sc.truck, {105.0f, 100.0f});
        const Entity far  = c.farThere ? sc.unit(0, sc.truck, {100.0f, 70.0f}) : kNullEntity;
        sc.unit(1, sc.truck, {100.0f, 101.0f});  // another seat's, nearest of all
        // Always busy, so that the row without a far builder still has two builders to reject
        // before it answers with none.
        const Entity busyFar = sc.unit(0, sc.truck, {100.0f, 140.0f});
        const Entity site    = sc.factory(0, false);
        sc.r.get<Builder>(busyFar).site = site;
        if (c.nearSite != NoSite) {
            const Entity own = sc.factory(0, c.nearSite == SiteFinished);
            // The handle is stored before the site is destroyed, which leaves it stale. The works
            // made afterwards is unfinished, so a check by index alone would take the builder for
            // busy, while the row expects it to be idle.
            sc.r.get<Builder>(near).site = own;
            if (c.nearSite == SiteGone) {
                sc.r.destroy(own);
                sc.factory(0, false);  // reuses the index with a new version
            }
        }
        // The entities exist only once the row runs, so the table holds a number that is turned
        // into a handle here.
        const Entity expected = c.expected == 0 ? near : (c.expected == 1 ? far : kNullEntity);
        EXPECT_EQ(sc.w.nearestBuilder(0, point, c.idleOnly), expected) << c.name;
    }
}

TEST(BuildPermissions, NearestStructurePassesSitesAndThoseFailingTheTest) {
    PermsScene   sc;
    const glm::vec2 point(0.0f, 0.0f);
    sc.structure(0, sc.works, {5.0f, 0.0f}, false);               // nearest: a site
    sc.structure(1, sc.works, {6.0f, 0.0f});                      // another seat's
    const Entity barracks = sc.structure(0, sc.barracks, {8.0f, 0.0f});
    const Entity works    = sc.structure(0, sc.works, {0.0f, 20.0f});
    sc.structure(0, sc.works, {0.0f, -30.0f});                    // farther

    // Compares addresses, so it accepts this very definition and not one that merely has equal
    // fields.
    auto isWorks = [&](const BuildingDef& d) { return &d == &sc.works; };
    // The works at 20 m wins over the one at 30 m. The barracks at 8 m is nearer but fails the
    // test, and the site at 5 m is passed over although its definition matches.
    EXPECT_EQ(sc.w.nearestStructureWhere(0, point, isWorks), works);
    // With a test that accepts everything the answer is still the barracks at 8 m, not the site at
    // 5 m or seat 1's works at 6 m: completeness and owner are checked apart from the given test.
    EXPECT_EQ(sc.w.nearestStructureWhere(0, point, [](const BuildingDef&) { return true; }), barracks);
    EXPECT_EQ(sc.w.nearestStructureWhere(0, point, [](const BuildingDef&) { return false; }), kNullEntity);
    // Seat 2 owns nothing, which must give the null entity just as a test that rejects everything
    // does.
    EXPECT_EQ(sc.w.nearestStructureWhere(2, point, isWorks), kNullEntity);
}

// ---------------------------------------------------------------------------
// Defeat
// ---------------------------------------------------------------------------

TEST(BuildPermissions, ASeatWithoutStructureAndBuilderIsDefeated) {
    struct Case {
        std::string name;
        bool        site;         // a structure under construction
        bool        builder;
        bool        fighter;      // a unit that is no builder
        bool        othersThings; // seat 1's structure and builder, and a civilian building
        bool        defeated;
    };
    // Either a structure or a builder keeps a seat in the game. A site is enough here, although it
    // trains nothing, whereas fighting units alone do not count.
    const std::vector<Case> cases = {
        {"only a site", true, false, false, false, false},
        {"only a builder", false, true, false, false, false},
        {"a site and a builder", true, true, false, false, false},
        {"neither", false, false, false, false, true},
        {"only fighting units", false, false, true, false, true},
        {"only other seats' things", false, false, false, true, true},
    };
    for (const Case& c : cases) {
        PermsScene sc;
        if (c.site) sc.factory(0, false);
        if (c.builder) sc.unit(0, sc.truck);
        if (c.fighter) sc.unit(0, sc.tank);
        if (c.othersThings) {
            sc.factory(1);
            sc.unit(1, sc.truck);
            // Has no Owner, so it must not keep seat 0, or any other seat, from defeat.
            const Entity civ = sc.r.create();
            sc.r.emplace<Transform>(civ);
            sc.r.emplace<Building>(civ, Building{.def = &sc.barracks});
        }
        EXPECT_EQ(sc.w.isPlayerDefeated(0), c.defeated) << c.name;
    }
}

}  // namespace
}  // namespace bkn
