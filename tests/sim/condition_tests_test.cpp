/*
 * Checks what testCondition answers for the mission conditions, kind by kind and mostly from
 * tables of named cases. A case is a condition made by cond and the answer expected.
 * expectConditions gives it a new CondScene and a function that writes the state, while
 * expectPlaced fills the scene from a list of CondThing. CondScene builds one small mission and
 * starts its runtime, so that tests can write the clock, tag counts and trigger states directly.
 * Conditions that name a unit or building definition are finished inside the loop, because the
 * definitions belong to the scene of the case.
 */
#include "sim/match_world.h"

#include "defs/mission_def.h"
#include "sim_fixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace bkn {
namespace {

// ---------------------------------------------------------------------------
// A mission of three areas on flat ground: 0 a circle of 10 m round (50, 50),
// 1 the square (100..120, 100..120) as a polygon, 2 a circle of 5 m round
// (200, 200). Things are placed from short lists so that each case shows what
// it holds.
// ---------------------------------------------------------------------------

// The fields a case sets; the rest keep MissionCondition's defaults.
struct CondArgs {
    // Designated initialisers must name fields in the order of declaration, so a case gives kind
    // before player, area, tag and count, and a field moved here breaks the cases that use it.
    ConditionKind  kind      = ConditionKind::Time;
    int32_t        player    = 0;
    int32_t        area      = -1;
    int32_t        tag       = -1;
    int32_t        trigger   = -1;
    int32_t        objective = -1;
    int32_t        count     = 1;
    float          seconds   = 0.0f;
    const UnitDef* unit      = nullptr;
    const char*    word      = "";
};

// Copies field by field, so a field added to CondArgs has no effect until it is copied here as
// well. The building of a Built condition is not among them; that test sets it on the finished
// condition.
MissionCondition cond(const CondArgs& a) {
    MissionCondition c;
    c.kind      = a.kind;
    c.player    = a.player;
    c.area      = a.area;
    c.tag       = a.tag;
    c.trigger   = a.trigger;
    c.objective = a.objective;
    c.count     = a.count;
    c.seconds   = a.seconds;
    c.unit      = a.unit;
    c.word      = a.word;
    return c;
}

// Passengers in aboard ride with the train, and those in cargo still have to be unloaded. The
// conditions treat the two differently: both are alive for Dead, but only the first are on board
// for Aboard.
Train condTrain(int32_t owner, uint8_t state, std::vector<TrainPassenger> aboard,
                std::vector<TrainPassenger> cargo = {}) {
    Train t;
    t.owner  = owner;
    t.state  = state;
    t.aboard = std::move(aboard);
    t.cargo  = std::move(cargo);
    return t;
}

// The first three become units through createUnit, the others structures put together by hand.
// Depot and Site share one definition and differ only in the Construction component.
enum class CondKind { Tank, Truck, Rifle, Depot, Site, Barracks };

// Plain data, so that a table can describe entities before there is a world to put them in. The
// defaults give a living, untagged thing of seat 0 at the centre of area 0.
struct CondThing {
    CondKind             kind;
    int32_t              seat   = 0;
    glm::vec2            at     = glm::vec2(50.0f, 50.0f);
    int32_t              tag    = -1;     // given as a mission gives it: counted
    std::vector<int32_t> riders = {};     // tags of its cargo records, counted as given before they boarded
    bool                 dead   = false;  // hit points 0, not yet removed
};

// The condition is complete before the scene exists, so it cannot point to a definition of the
// scene. Built and Has, which need one, have loops of their own.
struct CondCase {
    const char*      name;
    MissionCondition condition;
    bool             expected;
};

// The references depend on s and on each other and are initialised from top to bottom, so s has to
// stay first. rt refers to the runtime inside the world, so it shows the new state after the
// mission is started again.
struct CondScene {
    test::SimWorld s;
    MatchWorld&    w  = *s.world;
    Registry&      r  = w.registry;
    MissionRuntime& rt = w.missionRuntime;
    UnitDef&       tank;
    UnitDef&       truck;
    UnitDef&       rifle;
    BuildingDef&   depot;
    BuildingDef&   barracks;
    // A member, so that a test can change the mission and start the runtime from it a second time.
    MissionDef     mission;

    CondScene()
        : s(160, 160),
          tank(test::addUnit(s.rules, "Tank")),
          truck(test::addUnit(s.rules, "Truck")),
          rifle(test::addUnit(s.rules, "Rifle")),
          depot(test::addBuilding(s.rules, "Depot", 8.0f, 8.0f)),
          barracks(test::addBuilding(s.rules, "Barracks", 8.0f, 8.0f)) {
        // Room for the riders of the cases, which put two in a tank and up to three in a truck.
        // place itself fills the cargo without looking at these numbers.
        tank.Capacity  = 2;
        truck.Capacity = 4;
        rifle.Infantry = true;
        // Covers seats 0 to 3, which are the valid seats the cases use.
        mission.players.resize(4);
        MissionArea square;
        square.corners = {{100.0f, 100.0f}, {120.0f, 100.0f}, {120.0f, 120.0f}, {100.0f, 120.0f}};
        square.centreX = square.centreZ = 110.0f;
        // The corners lie 10 times the root of 2, about 14.14, from the centre, so this circle
        // just covers the square. A point such as (110, 123) is 13 away, inside the circle but
        // outside the polygon, and tells the two tests apart.
        square.radius  = 14.2f;
        // Three areas, numbered 0 to 2, which makes 3 the first index past the list in the cases
        // below. The square has corners; the two circles leave them empty.
        mission.areas = {{"Circle", 50.0f, 50.0f, 10.0f, {}}, square, {"Far", 200.0f, 200.0f, 5.0f, {}}};
        mission.tags  = {"Tanks", "Riders"};
        mission.objectives = {{"a", "A", true, false}, {"b", "B", true, false}, {"c", "C", true, false}};
        MissionTrigger trigger;
        // Two equal triggers without conditions: the clock test marks the first as fired and
        // leaves the second as one that has not.
        mission.triggers = {trigger, trigger};
        // Has to follow the filling of the mission, since place and the tests write into
        // tagCounts, triggerStates and earnedAtStart by index and need the entries to be there.
        startMissionRuntime(w, mission, MatchSpec{});
    }

    // Puts one thing into the world. The tag is counted as given, the riders are added, and hit
    // points are taken away last, so even a dead thing counts among those its tag was given to.
    Entity place(const CondThing& t) {
        Entity e = kNullEntity;
        switch (t.kind) {
        case CondKind::Tank: e = w.createUnit(tank, t.seat, t.at, 0.0f); break;
        case CondKind::Truck: e = w.createUnit(truck, t.seat, t.at, 0.0f); break;
        case CondKind::Rifle: e = w.createUnit(rifle, t.seat, t.at, 0.0f); break;
        case CondKind::Depot:
        case CondKind::Site:
        case CondKind::Barracks: {
            const BuildingDef& def = t.kind == CondKind::Barracks ? barracks : depot;
            e                      = r.create();
            r.emplace<Transform>(e, t.at.x, 0.0f, t.at.y, 0.0f);
            r.emplace<Owner>(e, t.seat);
            r.emplace<Health>(e, def.MaxHealth, def.MaxHealth);
            r.emplace<Building>(e, Building{.def = &def});
            // Uses the depot's definition, so a count that went by definition alone would take the
            // site for a finished depot.
            if (t.kind == CondKind::Site) r.emplace<Construction>(e);
            break;
        }
        }
        w.tagUnit(e, t.tag);
        for (const int32_t rider : t.riders) {
            // Riders are records in the carrier's cargo and not entities, so a count that walks
            // the units alone would miss them.
            r.get<Cargo>(e).items.push_back({&rifle, 50.0f, rider});
            // tagUnit counts for entities only, so riders are added to the count by hand. An
            // untagged rider has -1, which as an index would lie far outside the list.
            if (rider >= 0) rt.tagCounts[static_cast<size_t>(rider)] += 1;
        }
        // The entity stays in the registry with 0 hit points, the state between dying and being
        // removed, in which it must no longer count as living.
        if (t.dead) r.get<Health>(e).hp = 0.0f;
        return e;
    }
    void placeAll(const std::vector<CondThing>& things) {
        for (const CondThing& t : things) place(t);
    }
};

// Each case on a scene of its own, made by `setUp`.
template <class SetUp>
void expectConditions(const std::vector<CondCase>& cases, SetUp&& setUp) {
    // A failed case does not stop the loop, and the trace names it in the message, so one run
    // shows every wrong row of the table.
    for (const CondCase& c : cases) {
        SCOPED_TRACE(c.name);
        CondScene scene;
        setUp(scene);
        EXPECT_EQ(scene.w.testCondition(c.condition), c.expected);
    }
}

// Like CondCase, but the state is a list of things, so a row can be read without looking at a
// set-up function.
struct CondPlacedCase {
    const char*            name;
    std::vector<CondThing> things;
    MissionCondition       condition;
    bool                   expected;
};

void expectPlaced(const std::vector<CondPlacedCase>& cases) {
    for (const CondPlacedCase& c : cases) {
        SCOPED_TRACE(c.name);
        CondScene scene;
        scene.placeAll(c.things);
        EXPECT_EQ(scene.w.testCondition(c.condition), c.expected);
    }
}

// A tag of -1 asks for units and riders of whatever tag, and count is the number that must be
// reached.
MissionCondition condInside(int32_t area, int32_t count, int32_t tag = -1, int32_t player = 0) {
    return cond({.kind = ConditionKind::Inside, .player = player, .area = area, .tag = tag, .count = count});
}

// ---------------------------------------------------------------------------
// Clock and triggers
// ---------------------------------------------------------------------------

TEST(ConditionTests, TimeAndAfterReadTheClockAndTheTriggerStates) {
    // Time compares with the clock of the mission, After with the time since a trigger last fired.
    const auto time  = [](float s) { return cond({.kind = ConditionKind::Time, .seconds = s}); };
    const auto after = [](int32_t t, float s) {
        return cond({.kind = ConditionKind::After, .trigger = t, .seconds = s});
    };
    // The clock stands at 5 and trigger 0 last fired at 2, so 3 seconds have passed: 3.0 is true
    // and 3.5 is not. Both conditions hold at the exact moment. Trigger 1 has not fired, so even 0
    // seconds after it is false, and an index outside the list gives false as well.
    expectConditions(
        {
            {"Time 0", time(0.0f), true},
            {"Time exactly now", time(5.0f), true},
            {"Time later", time(5.01f), false},
            {"After exactly the seconds since the last firing", after(0, 3.0f), true},
            {"After not long enough", after(0, 3.5f), false},
            {"After a trigger that never fired", after(1, 0.0f), false},
            {"After a trigger past the list", after(2, 0.0f), false},
            {"After no trigger", after(-1, 0.0f), false},
        },
        [](CondScene& sc) {
            // Small whole numbers are exact as floats, so the cases at the exact limit do not
            // depend on rounding.
            sc.rt.clock                      = 5.0f;
            sc.rt.triggerStates[0].fired     = 2;
            sc.rt.triggerStates[0].lastFired = 2.0f;
        });
}

// After turns false again each time the trigger fires and true once its seconds have passed.
TEST(ConditionTests, AfterFollowsEveryFiringOfARepeatingTrigger) {
    CondScene sc;
    // Replaces the scene's two triggers by one that repeats. The runtime was started with the old
    // list, so it has to be started again below before the new one counts.
    sc.mission.triggers                  = {MissionTrigger{}};
    sc.mission.triggers[0].repeatSeconds = 2.0f;
    sc.place({CondKind::Depot});  // seat 0 is not beaten
    startMissionRuntime(sc.w, sc.mission, MatchSpec{});
    const MissionCondition after = cond({.kind = ConditionKind::After, .trigger = 0, .seconds = 1.0f});
    std::vector<std::pair<int32_t, bool>> changes;  // (call, value) where the value changes; the first call is 1
    std::vector<int32_t>                  firings;
    // Long enough for three firings, so a value that followed only the first or the second would
    // be found out.
    for (int32_t call = 1; call <= 130; ++call) {
        // Read before the update, because a firing is recognised by the count being different
        // afterwards.
        const int32_t fired = sc.rt.triggerStates[0].fired;
        sc.w.updateMission(kTickSeconds);
        if (sc.rt.triggerStates[0].fired != fired) firings.push_back(call);
        const bool value = sc.w.testCondition(after);
        // Keeps just the turns of the value, so the long run reduces to a few pairs that can be
        // checked by eye.
        if (changes.empty() || changes.back().second != value) changes.emplace_back(call, value);
    }
    // 60 sums of the 32-bit tick length stay below 2 s, 30 reach 1 s.
    EXPECT_EQ(firings, (std::vector<int32_t>{1, 62, 123}));
    // A firing makes the value false in the same call. After the first one it turns true 30 calls
    // later, at 31, but after the second 31 calls later, at 93: the clock is a rounded sum, and
    // its difference over 30 ticks can fall just short of 1 second.
    EXPECT_EQ(changes, (std::vector<std::pair<int32_t, bool>>{{1, false}, {31, true}, {62, false}, {93, true},
                                                               {123, false}}));
}

// ---------------------------------------------------------------------------
// Units in areas
// ---------------------------------------------------------------------------

TEST(ConditionTests, InsideCountsTheLivingUnitsAndTheirRidersInTheArea) {
    // Stands on the centre of area 0 and adds one to tag 0.
    const CondThing taggedTank{CondKind::Tank, 0, {50.0f, 50.0f}, 0};
    // Stands 4 m from the centre and adds three to tag 0: itself and its two riders.
    const CondThing carrier{CondKind::Tank, 0, {54.0f, 50.0f}, 0, {0, 0}};
    // Has no tag itself, so for tag 0 its two riders count but neither the truck nor the rider of
    // tag 1.
    const CondThing untaggedCarrier{CondKind::Truck, 0, {46.0f, 50.0f}, -1, {0, 0, 1}};
    // The tank and the carrier make 1 + 1 + 2 = 4 for tag 0, so 4 passes and 5 does not. Without a
    // tag the truck with three riders and the tank make 1 + 3 + 1 = 5. A unit exactly 10 m from
    // the centre is still inside. A count below 1 is read as 1, so it fails with nobody there and
    // passes with one unit.
    expectPlaced({
        {"two tagged tanks, one carrying two tagged riders, make 4 of 3", {taggedTank, carrier}, condInside(0, 3, 0),
         true},
        {"... and 4 of 4", {taggedTank, carrier}, condInside(0, 4, 0), true},
        {"... but not 5", {taggedTank, carrier}, condInside(0, 5, 0), false},
        {"an untagged carrier counts only its tagged riders", {untaggedCarrier}, condInside(0, 2, 0), true},
        {"... so not 3", {untaggedCarrier}, condInside(0, 3, 0), false},
        {"without a tag every unit and rider counts", {untaggedCarrier, taggedTank}, condInside(0, 5), true},
        {"... and no more", {untaggedCarrier, taggedTank}, condInside(0, 6), false},
        {"a dead unit counts not", {{CondKind::Tank, 0, {50.0f, 50.0f}, 0, {}, true}}, condInside(0, 1, 0), false},
        {"nor the riders of a dead carrier", {{CondKind::Truck, 0, {50.0f, 50.0f}, -1, {0, 0}, true}},
         condInside(0, 1, 0), false},
        {"a structure counts not", {{CondKind::Depot, 0, {50.0f, 50.0f}}}, condInside(0, 1), false},
        {"another seat's unit counts not", {{CondKind::Tank, 1, {50.0f, 50.0f}, 0}}, condInside(0, 1, 0), false},
        {"another tag counts not", {{CondKind::Tank, 0, {50.0f, 50.0f}, 1}}, condInside(0, 1, 0), false},
        {"a unit outside the circle", {{CondKind::Tank, 0, {61.0f, 50.0f}}}, condInside(0, 1), false},
        {"a unit on the circle is inside", {{CondKind::Tank, 0, {60.0f, 50.0f}}}, condInside(0, 1), true},
        {"inside the polygon", {{CondKind::Tank, 0, {110.0f, 110.0f}}}, condInside(1, 1), true},
        {"within its radius but outside the polygon", {{CondKind::Tank, 0, {110.0f, 123.0f}}}, condInside(1, 1),
         false},
        {"count 0 asks for one", {{CondKind::Tank, 0, {80.0f, 80.0f}}}, condInside(0, 0), false},
        {"count -1 asks for one", {taggedTank}, condInside(0, -1), true},
        {"an area past the list", {taggedTank}, condInside(3, 1), false},
        {"no area", {taggedTank}, condInside(-1, 1), false},
        {"seat 8", {taggedTank}, condInside(0, 1, -1, 8), false},
    });
}

TEST(ConditionTests, EmptySeesUnitsAndStructuresButNotTheDead) {
    // Unlike Inside, this one also sees structures and construction sites. An area that does not
    // exist gives false, although nothing stands in it, so a wrong index does not set off a
    // trigger.
    const MissionCondition empty = cond({.kind = ConditionKind::Empty, .player = 0, .area = 0});
    expectPlaced({
        {"nothing at all", {}, empty, true},
        {"a living unit", {{CondKind::Rifle}}, empty, false},
        {"a structure", {{CondKind::Depot}}, empty, false},
        {"a construction site", {{CondKind::Site}}, empty, false},
        {"a dead unit", {{CondKind::Rifle, 0, {50.0f, 50.0f}, -1, {}, true}}, empty, true},
        {"a destroyed structure not yet removed", {{CondKind::Depot, 0, {50.0f, 50.0f}, -1, {}, true}}, empty, true},
        {"another seat's unit", {{CondKind::Rifle, 1}}, empty, true},
        {"a unit outside", {{CondKind::Rifle, 0, {70.0f, 50.0f}}}, empty, true},
        {"an area past the list", {}, cond({.kind = ConditionKind::Empty, .player = 0, .area = 7}), false},
    });
}

// ---------------------------------------------------------------------------
// Tagged losses
// ---------------------------------------------------------------------------

TEST(ConditionTests, DeadComparesTheGivenWithTheLiving) {
    // A count of -1 asks for all of the tag; other counts ask for at least that many lost.
    const auto dead = [](int32_t tag, int32_t count) {
        return cond({.kind = ConditionKind::Dead, .tag = tag, .count = count});
    };
    const CondThing alive{CondKind::Rifle, 0, {50.0f, 50.0f}, 0};
    // Placed like the living one, so it is counted as given and then lost.
    const CondThing fallen{CondKind::Rifle, 0, {50.0f, 50.0f}, 0, {}, true};
    // The lost are those given less those living. Two fallen and one alive are 3 given and 1
    // living, so 2 are lost: enough for 2 but not for all. A tag given to nobody is not dead, or a
    // mission would react before its units had appeared. A truck with two riders of tag 0 has lost
    // none while it lives and both once it is dead.
    expectPlaced({
        {"all of a tag never given", {}, dead(1, -1), false},
        {"all of a tag never given, units of another about", {alive}, dead(1, -1), false},
        {"all, every one fallen", {fallen, fallen, fallen}, dead(0, -1), true},
        {"all, one left", {fallen, fallen, alive}, dead(0, -1), false},
        {"2 with one fallen", {fallen, alive, alive}, dead(0, 2), false},
        {"2 with two fallen", {fallen, fallen, alive}, dead(0, 2), true},
        {"0 is at once true", {alive}, dead(0, 0), true},
        {"riders of a living carrier live", {{CondKind::Truck, 0, {50.0f, 50.0f}, -1, {0, 0}}}, dead(0, 1), false},
        {"... so not all are dead", {{CondKind::Truck, 0, {50.0f, 50.0f}, -1, {0, 0}}}, dead(0, -1), false},
        {"riders of a dead carrier are lost", {{CondKind::Truck, 0, {50.0f, 50.0f}, -1, {0, 0}, true}}, dead(0, -1),
         true},
        {"a tag past the list", {fallen}, dead(2, -1), false},
        {"no tag", {fallen}, dead(-1, -1), false},
    });
}

TEST(ConditionTests, DeadCountsRidersOfTrainsAndRemovedUnits) {
    struct Case {
        const char* name;
        bool        inTrain;  // one rider of the tag aboard a train, one waiting as its cargo
        int32_t     count;
        bool        expected;
    };
    // With the train 4 are given and 2 live, one aboard and one in its cargo, so 2 are lost: 2
    // passes, 3 and all do not. Without it 2 are given and none live.
    const Case cases[] = {
        {"riders in a train live", true, -1, false},
        {"removed units are lost", false, -1, true},
        {"removed units, 2 of 2", false, 2, true},
        {"riders in a train: 2 of 4 lost", true, 2, true},
        {"... not 3", true, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CondScene sc;
        // Placing counts the tag and destroying takes the entity away altogether, so these losses
        // can be known only from the count given and not from a body in the registry.
        for (int32_t i = 0; i < 2; ++i) sc.r.destroy(sc.place({CondKind::Rifle, 0, {50.0f, 50.0f}, 0}));
        if (c.inTrain) {
            const TrainPassenger rider{&sc.rifle, 50.0f, 0};
            sc.w.trains.push_back(condTrain(0, 0, {rider}, {rider}));
            // Set outright, since riders put straight into a train do not pass through place and
            // have not been counted.
            sc.rt.tagCounts[0] = 4;  // two removed, two riding
        }
        EXPECT_EQ(sc.w.testCondition(cond({.kind = ConditionKind::Dead, .tag = 0, .count = c.count})), c.expected);
    }
}

// ---------------------------------------------------------------------------
// What a seat owns
// ---------------------------------------------------------------------------

TEST(ConditionTests, BuiltCountsFinishedStructuresOfTheKind) {
    // Leaves the building unset, because the definition to ask for is made anew with the scene of
    // each case.
    const auto built = [](int32_t count, int32_t player = 0) {
        return cond({.kind = ConditionKind::Built, .player = player, .count = count});
    };
    const CondThing depot{CondKind::Depot, 0, {20.0f, 20.0f}};
    const CondThing site{CondKind::Site, 0, {40.0f, 20.0f}};
    // Finished depots alone count: a depot and a site are 1 of 2. Two depots may stand on the same
    // spot, since place checks no room.
    const CondPlacedCase cases[] = {
        {"one finished", {depot}, built(1), true},
        {"a construction site counts not", {site}, built(1), false},
        {"two finished for 2", {depot, depot}, built(2), true},
        {"one finished and a site for 2", {depot, site}, built(2), false},
        {"another kind", {{CondKind::Barracks, 0, {20.0f, 20.0f}}}, built(1), false},
        {"another seat's", {{CondKind::Depot, 1, {20.0f, 20.0f}}}, built(1), false},
        {"seat -1", {depot}, built(1, -1), false},
    };
    for (const CondPlacedCase& c : cases) {
        SCOPED_TRACE(c.name);
        CondScene sc;
        sc.placeAll(c.things);
        // A copy, since the table is constant and the definition belongs to the scene made just
        // above.
        MissionCondition condition = c.condition;
        condition.building         = &sc.depot;
        EXPECT_EQ(sc.w.testCondition(condition), c.expected);
    }
}

TEST(ConditionTests, HasCountsTheLivingUnitsOfTheKind) {
    // Seat 0 at the default place; where a unit stands does not matter to Has.
    const CondThing tank{CondKind::Tank};
    const CondThing wreck{CondKind::Tank, 0, {50.0f, 50.0f}, -1, {}, true};
    struct Case {
        const char*            name;
        std::vector<CondThing> things;
        int32_t                count;
        int32_t                player;
        bool                   expected;
    };
    // Two tanks and a wreck make 2, one tank and a wreck make 1. As with Inside, a count below 1
    // asks for one: 0 fails for a seat with a rifle only, and -1 passes with one tank.
    const Case cases[] = {
        {"one tank", {tank}, 1, 0, true},
        {"a wreck counts not", {wreck}, 1, 0, false},
        {"two for 2", {tank, wreck, tank}, 2, 0, true},
        {"one and a wreck for 2", {tank, wreck}, 2, 0, false},
        {"a rifle is not a tank", {{CondKind::Rifle}}, 1, 0, false},
        {"count 0 asks for one", {{CondKind::Rifle}}, 0, 0, false},
        {"count -1 asks for one", {tank}, -1, 0, true},
        {"another seat's", {{CondKind::Tank, 2}}, 1, 0, false},
        {"seat 9", {tank}, 1, 9, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CondScene sc;
        sc.placeAll(c.things);
        // Made inside the loop so that unit can point to this scene's tank. The rifle in the table
        // comes from another definition and so does not count.
        const MissionCondition has =
            cond({.kind = ConditionKind::Has, .player = c.player, .count = c.count, .unit = &sc.tank});
        EXPECT_EQ(sc.w.testCondition(has), c.expected);
    }
}

TEST(ConditionTests, DefeatedAsksWhetherTheSeatIsBeaten) {
    // Seat 1 has nothing unless a case places it. One structure is enough to keep it from being
    // beaten, and a seat outside the match is not beaten however empty the world is.
    const auto defeated = [](int32_t p) { return cond({.kind = ConditionKind::Defeated, .player = p}); };
    expectPlaced({
        {"nothing left, with a base", {}, defeated(1), true},
        {"a structure left", {{CondKind::Depot, 1}}, defeated(1), false},
        {"seat -1", {}, defeated(-1), false},
    });
}

TEST(ConditionTests, HoldsComparesTownNamesInAnyCase) {
    const auto holds = [](int32_t p, const char* word) {
        return cond({.kind = ConditionKind::Holds, .player = p, .word = word});
    };
    // The whole name has to match, so North does not find North Ridge, while case makes no
    // difference. Asking for seat -1 must not succeed through a town whose owner happens to hold
    // the same number.
    expectConditions(
        {
            {"the name as written", holds(0, "North Ridge"), true},
            {"in another case", holds(0, "north RIDGE"), true},
            {"another seat's town", holds(1, "North Ridge"), false},
            {"an unowned town is held by nobody", holds(-1, "Ford"), false},
            {"a name no town has", holds(0, "North"), false},
        },
        [](CondScene& sc) {
            // Keeps its default owner and comes first in the list, so finding North Ridge means
            // searching on past a town that does not match.
            sc.w.towns.push_back(Town{.name = "Ford"});
            sc.w.towns.push_back(Town{.name = "North Ridge", .owner = 0});
        });
}

TEST(ConditionTests, DoneAndFailedReadTheObjectiveStates) {
    const auto objective = [](ConditionKind k, int32_t o) { return cond({.kind = k, .objective = o}); };
    // Done and Failed are each asked about an objective in the other state, so neither can pass
    // just because the objective is over. Indexes 3 and -1 lie outside the three states and give
    // false.
    expectConditions(
        {
            {"Done of a done one", objective(ConditionKind::Done, 0), true},
            {"Done of a failed one", objective(ConditionKind::Done, 1), false},
            {"Failed of a failed one", objective(ConditionKind::Failed, 1), true},
            {"Failed of a done one", objective(ConditionKind::Failed, 0), false},
            {"Done of a shown one", objective(ConditionKind::Done, 2), false},
            {"an objective past the list", objective(ConditionKind::Done, 3), false},
            {"no objective", objective(ConditionKind::Failed, -1), false},
        },
        [](CondScene& sc) {
            sc.rt.objectiveStates = {ObjectiveState::Done, ObjectiveState::Failed, ObjectiveState::Shown};
        });
}

TEST(ConditionTests, MoneyAndEarnedPassAtTheExactAmount) {
    const auto money = [](int32_t p, int32_t n) {
        return cond({.kind = ConditionKind::Money, .player = p, .count = n});
    };
    const auto earned = [](int32_t p, int32_t n) {
        return cond({.kind = ConditionKind::Earned, .player = p, .count = n});
    };
    // The ends of the 64-bit range, where taking the earnings at the start from those of now no
    // longer fits the type.
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max(), kMin = std::numeric_limits<int64_t>::min();
    // Money compares what the seat has now, Earned what came in since the start: 1500 - 500 = 1000
    // for seat 0 and 800 - 800 = 0 for seat 1. A seat outside the match gives false even when 0 is
    // asked for.
    expectConditions(
        {
            {"Money exactly", money(0, 500), true},
            {"Money one more", money(0, 501), false},
            {"Money of a seat past the last", money(8, 0), false},
            {"Earned exactly since the start", earned(0, 1000), true},
            {"Earned one more", earned(0, 1001), false},
            {"Earned before the start counts not", earned(1, 1), false},
            {"Earned without overflow up", earned(2, std::numeric_limits<int32_t>::max()), true},
            {"Earned without overflow down", earned(3, std::numeric_limits<int32_t>::min()), false},
            {"Earned of seat -1", earned(-1, 0), false},
        },
        [&](CondScene& sc) {
            sc.w.seats[0].money      = 500;
            sc.w.seats[0].earned     = 1500;
            sc.rt.earnedAtStart[0]   = 500;
            sc.w.seats[1].earned     = 800;
            sc.rt.earnedAtStart[1]   = 800;
            // The largest value less the smallest does not fit 64 bits. A result that wrapped
            // round would be -1 and fail, while the true one is far above the count asked for.
            sc.w.seats[2].earned     = kMax;
            sc.rt.earnedAtStart[2]   = kMin;
            // The other direction: the smallest value less 1 would wrap round to the largest and
            // pass, while the true result is below even the smallest 32-bit count.
            sc.w.seats[3].earned     = kMin;
            sc.rt.earnedAtStart[3]   = 1;
        });
}

// ---------------------------------------------------------------------------
// Trains, bridges and waves
// ---------------------------------------------------------------------------

TEST(ConditionTests, TrainInDepartedAndAboardReadTheSeatsTrains) {
    const auto train = [](ConditionKind k, int32_t p, int32_t count = 1, int32_t tag = -1) {
        return cond({.kind = k, .player = p, .tag = tag, .count = count});
    };
    // Seat 0 has riders of tags 0, 1 and 0 aboard: 3 of any tag, 2 of tag 0 and 1 of tag 1. Seat 1
    // has one rider in each of two trains, and Aboard adds them up to 2.
    expectConditions(
        {
            {"TrainIn of a standing train", train(ConditionKind::TrainIn, 0), true},
            {"TrainIn of a leaving train", train(ConditionKind::TrainIn, 1), false},
            {"TrainIn of a running train", train(ConditionKind::TrainIn, 3), false},
            {"TrainIn of a supply train's seat -1", train(ConditionKind::TrainIn, -1), false},
            {"Departed while leaving", train(ConditionKind::Departed, 1), true},
            {"Departed when gone", train(ConditionKind::Departed, 2), true},
            {"Departed while standing", train(ConditionKind::Departed, 0), false},
            {"Aboard 3 of any tag", train(ConditionKind::Aboard, 0, 3), true},
            {"Aboard 4 of any tag", train(ConditionKind::Aboard, 0, 4), false},
            {"Aboard 2 of tag 0", train(ConditionKind::Aboard, 0, 2, 0), true},
            {"Aboard 3 of tag 0", train(ConditionKind::Aboard, 0, 3, 0), false},
            {"Aboard 1 of tag 1", train(ConditionKind::Aboard, 0, 1, 1), true},
            {"Aboard over two trains", train(ConditionKind::Aboard, 1, 2), true},
            {"cargo still to unload is not aboard", train(ConditionKind::Aboard, 3, 1), false},
        },
        [](CondScene& sc) {
            // In the trains below state 0 is still running, 1 stands, 2 is leaving and 3 is gone.
            // TrainIn asks for 1, Departed for 2 or 3, and Aboard takes riders from a running
            // train as well.
            const TrainPassenger r0{&sc.rifle, 50.0f, 0}, r1{&sc.rifle, 50.0f, 1};
            // Belongs to no seat but stands in the station, so a comparison of owners alone would
            // let seat -1 have a train.
            sc.w.trains.push_back(condTrain(-1, 1, {r0}));
            sc.w.trains.push_back(condTrain(0, 1, {r0, r1, r0}));
            sc.w.trains.push_back(condTrain(1, 2, {r1}));
            sc.w.trains.push_back(condTrain(1, 0, {r1}));
            sc.w.trains.push_back(condTrain(2, 3, {}));
            // Its rider is in the cargo and not aboard, so Aboard must find nobody for seat 3.
            sc.w.trains.push_back(condTrain(3, 0, {}, {r0}));
        });
}

TEST(ConditionTests, BridgeDownLooksAtTheMiddleOfEachFallenDeck) {
    const auto down = [](int32_t area) { return cond({.kind = ConditionKind::BridgeDown, .area = area}); };
    // Three points along x, so the middle one lies at (x, z) and the ends 30 m to either side of
    // it.
    const auto deck = [](float x, float z) {
        return std::vector<glm::vec3>{{x - 30.0f, 0.0f, z}, {x, 0.0f, z}, {x + 30.0f, 0.0f, z}};
    };
    const auto withBridges = [&](CondScene& sc) {
        BridgeState state;
        state.bridges.push_back(Bridge{.deck = deck(50.0f, 50.0f), .down = true});       // middle in area 0
        state.bridges.push_back(Bridge{.deck = deck(110.0f, 110.0f)});                   // standing in area 1
        // One end is at 230 - 30 = 200, the very centre of area 2, but the middle is 30 m away
        // from a circle of 5 m, so only a test of the ends would call it down.
        state.bridges.push_back(Bridge{.deck = deck(230.0f, 200.0f), .down = true});     // ends in area 2, middle not
        sc.r.ctx().insertOrAssign(std::move(state));
    };
    expectConditions(
        {
            {"a fallen bridge whose middle is in the area", down(0), true},
            {"a standing bridge", down(1), false},
            {"a fallen bridge that only ends in the area", down(2), false},
            {"an area past the list", down(3), false},
        },
        withBridges);
    // The set-up adds no bridge state here, so the condition has to answer false without one of
    // the test's own to read.
    expectConditions({{"no bridges at all", down(0), false}}, [](CondScene&) {});
}

TEST(ConditionTests, WaveReadsTheLastWaveLaunched) {
    // Asks whether the wave launched last is at least the given one: after wave 2 both 2 and 0 are
    // true and 3 is not. An earlier wave therefore stays true once passed.
    const auto wave = [](int32_t n) { return cond({.kind = ConditionKind::Wave, .count = n}); };
    expectConditions({{"the wave launched", wave(2), true}, {"the next one", wave(3), false}, {"0", wave(0), true}},
                     [](CondScene& sc) { sc.rt.wave = 2; });
}

// ---------------------------------------------------------------------------
// Formations and standing orders
// ---------------------------------------------------------------------------

TEST(ConditionTests, UsingMatchesItsWordInItsOwnCase) {
    // Seat 0 gets two living rifles and one dead with pick 1, one with pick 0, one with nothing,
    // and one each with a guard, a patrol and a hold. So Line is 2, Block is 1 + 1 + 3 = 5, and
    // each standing order is 1.
    const auto withOrders = [](CondScene& sc) {
        for (int32_t i = 0; i < 2; ++i)
            sc.r.emplace<FormationPick>(sc.place({CondKind::Rifle}), FormationPick{1});  // Line
        const Entity fallen = sc.place({CondKind::Rifle, 0, {50.0f, 50.0f}, -1, {}, true});
        sc.r.emplace<FormationPick>(fallen, FormationPick{1});
        // Three of another seat with the same pick: they must not raise seat 0's two, and asked
        // for by their own seat they make 3.
        for (int32_t i = 0; i < 3; ++i) sc.r.emplace<FormationPick>(sc.place({CondKind::Rifle, 1}), FormationPick{1});
        sc.r.emplace<FormationPick>(sc.place({CondKind::Rifle}), FormationPick{0});  // Block, as a pick
        sc.place({CondKind::Rifle});                                                 // Block, without a pick
        sc.r.emplace<GuardOrder>(sc.place({CondKind::Rifle}));
        sc.r.emplace<PatrolOrder>(sc.place({CondKind::Rifle}));
        sc.r.emplace<HoldOrder>(sc.place({CondKind::Rifle}));
    };
    // The word chooses between formations and standing orders. It is compared as written, so line
    // in small letters is not Line, and a word that fits nothing else is read as Hold.
    const auto usingWord = [](const char* word, int32_t count, int32_t player = 0) {
        return cond({.kind = ConditionKind::Using, .player = player, .count = count, .word = word});
    };
    // Without a pick: the one without, and those with orders; with pick 0: one more.
    expectConditions(
        {
            {"Line: the living two", usingWord("Line", 2), true},
            {"Line: not three", usingWord("Line", 3), false},
            {"Line of seat 1", usingWord("Line", 3, 1), true},
            {"Block: picks of 0 and units without a pick", usingWord("Block", 5), true},
            {"Block: not six", usingWord("Block", 6), false},
            {"Wedge: none", usingWord("Wedge", 1), false},
            {"Guard", usingWord("Guard", 1), true},
            {"Guard: not two", usingWord("Guard", 2), false},
            {"Patrol", usingWord("Patrol", 1), true},
            {"Hold", usingWord("Hold", 1), true},
            {"Hold: not two", usingWord("Hold", 2), false},
            {"line in another case is no formation: read as Hold", usingWord("line", 2), false},
            {"... and so finds the one holding", usingWord("line", 1), true},
            {"seat 8", usingWord("Line", 1, 8), false},
        },
        withOrders);
}

// A number that names no kind must give false and not fall into the test of some other kind. The
// fields keep their defaults and the scene stays bare, so the kind alone decides.
TEST(ConditionTests, AKindOutsideTheListIsFalse) {
    expectConditions(
        {
            {"19", cond({.kind = static_cast<ConditionKind>(19)}), false},
            {"1000", cond({.kind = static_cast<ConditionKind>(1000)}), false},
            {"-1", cond({.kind = static_cast<ConditionKind>(-1)}), false},
        },
        [](CondScene&) {});
}

}  // namespace
}  // namespace bkn
