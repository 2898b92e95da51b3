/*
 * Drives the mission part of MatchWorld through GoogleTest cases, from setting up the runtime to
 * the clock, triggers, endings, beaten seats and tag counts. A case fills in the mission of a
 * RuntimeScene, calls start to derive the runtime state from it, then calls step to run the
 * mission phase alone and compares the runtime, the seats and the world's events with worked
 * values. Settings copied at the start, such as base flags, have to be in the mission before
 * start. A few cases leave out start or step on purpose, to test a runtime filled by hand, no
 * mission at all, or a query that needs no tick.
 */
#include "sim/match_world.h"

#include "defs/mission_def.h"
#include "sim_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace bkn {
namespace {

// ---------------------------------------------------------------------------
// Helpers: a hand-made mission on flat ground. Seat 0 keeps a depot unless a
// case takes it away, so that the mission does not end by seat 0 being beaten.
// ---------------------------------------------------------------------------

MissionAction runtimeAction(ActionKind kind) {
    MissionAction a;
    a.kind = kind;
    return a;
}

MissionAction runtimeMessage(const std::string& text) {
    MissionAction a = runtimeAction(ActionKind::Message);
    a.text          = text;
    return a;
}

// The trigger is named by its index in mission.triggers, so the order in which a case lists its
// triggers decides whom the switch reaches.
MissionAction runtimeTriggerSwitch(ActionKind kind, int32_t trigger) {
    MissionAction a = runtimeAction(kind);
    a.trigger       = trigger;
    return a;
}

MissionAction runtimeObjective(ActionKind kind, int32_t objective) {
    MissionAction a = runtimeAction(kind);
    a.objective     = objective;
    return a;
}

MissionCondition runtimeTimeAt(float seconds) {
    MissionCondition c;
    c.kind    = ConditionKind::Time;
    c.seconds = seconds;
    return c;
}

// With no conditions the trigger passes at the first pass that finds it enabled, and with the
// default repeat of 0 it fires once. Cases use runtimeTrigger({}, ...) as "fires on the first
// tick".
MissionTrigger runtimeTrigger(std::vector<MissionCondition> conditions, std::vector<MissionAction> actions,
                              bool enabled = true, float repeatSeconds = 0.0f) {
    MissionTrigger t;
    t.conditions    = std::move(conditions);
    t.actions       = std::move(actions);
    t.enabled       = enabled;
    t.repeatSeconds = repeatSeconds;
    return t;
}

// The two lists count differently: riders aboard keep a seat without a base from being beaten,
// cargo does not, while countTagAlive counts tagged passengers in both.
Train runtimeTrain(int32_t owner, std::vector<TrainPassenger> aboard, std::vector<TrainPassenger> cargo) {
    Train t;
    t.owner  = owner;
    t.aboard = std::move(aboard);
    t.cargo  = std::move(cargo);
    return t;
}

// Member order matters here. The references bind to parts of the SimWorld, so it has to be
// declared, and therefore built, before them. The mission lives in the scene because the runtime
// keeps a pointer to it after start, so the scene must outlive the steps.
struct RuntimeScene {
    test::SimWorld s;
    MatchWorld&    w = *s.world;
    Registry&      r = w.registry;
    MissionRuntime& rt = w.missionRuntime;
    UnitDef&       rifle;
    UnitDef&       truck;  // a transport that builds
    BuildingDef&   depot;
    MissionDef     mission;
    Entity         seatZeroDepot = kNullEntity;

    // The unit references are bound one after another and used later on, so the rules have to keep
    // earlier definitions at their address while more are added.
    RuntimeScene()
        : rifle(test::addUnit(s.rules, "Rifle")),
          truck(test::addUnit(s.rules, "Truck")),
          depot(test::addBuilding(s.rules, "Depot", 8.0f, 8.0f)) {
        rifle.Infantry = true;
        // Room for four passengers, which the tag count case fills completely. Being a builder as
        // well, a truck keeps its seat from being defeated, which a rifle cannot do.
        truck.Capacity = 4;
        truck.Builder  = true;
        // Two players, seats 0 and 1, each with a base unless a case turns it off.
        mission.players.resize(2);
        seatZeroDepot = structure(0, {30.0f, 30.0f});
    }

    // Puts the components together by hand, at full health and without going through any building
    // rules. With complete set to false a Construction component marks the structure as a site
    // still being built.
    Entity structure(int32_t seat, glm::vec2 at, bool complete = true) {
        const Entity e = r.create();
        r.emplace<Transform>(e, at.x, 0.0f, at.y, 0.0f);
        r.emplace<Owner>(e, seat);
        r.emplace<Health>(e, depot.MaxHealth, depot.MaxHealth);
        r.emplace<Building>(e, Building{.def = &depot});
        if (!complete) r.emplace<Construction>(e);
        return e;
    }
    Entity unit(const UnitDef& def, int32_t seat, glm::vec2 at = {60.0f, 60.0f}) {
        return w.createUnit(def, seat, at, 0.0f);
    }
    // Call it after the mission is filled in: the lists for objectives, triggers and tags get
    // their size here, and the base and allow settings are copied. Only the seed of the match
    // set-up is given; the rest keeps its defaults.
    void start(uint32_t seed = 1) {
        MatchSpec spec;
        spec.aiSeed = seed;
        startMissionRuntime(w, mission, spec);
    }
    // Runs the mission phase and not the whole tick, so shells do not fly, units do not move and
    // queued commands stay queued between steps. The first call leaves the clock at 0, so after n
    // calls it stands at n - 1 ticks.
    void step(int32_t ticks = 1) {
        for (int32_t i = 0; i < ticks; ++i) w.updateMission(kTickSeconds);
    }
    // Counts over the whole life of the scene, because the mission phase does not empty the event
    // list. That lets a case prove that a second ending adds no second event.
    int32_t overEvents() const {
        int32_t n = 0;
        for (const MatchEvent& e : w.events) n += e.kind == EventMissionOver ? 1 : 0;
        return n;
    }
};

// ---------------------------------------------------------------------------
// The start
// ---------------------------------------------------------------------------

TEST(MissionRuntimeStart, SetsEveryFieldAfreshFromTheMissionAndTheMatchSetUp) {
    RuntimeScene sc;
    sc.mission.light       = "Dusk";
    sc.mission.weather     = "Rain";
    sc.mission.allow       = {"Rifle", "Depot"};
    // The allow list binds seat 0 alone: afterwards only restricted[0] is set, and the other seats
    // keep an empty list.
    sc.mission.allowListed = true;
    sc.mission.players.resize(3);
    sc.mission.players[1].base = false;
    sc.mission.objectives      = {{"a", "A", true, false}, {"b", "B", false, true}};
    sc.mission.triggers        = {runtimeTrigger({}, {}, true), runtimeTrigger({}, {}, false)};
    sc.mission.tags            = {"Convoy", "Guards"};
    // The money earned before the mission is stored per seat as a starting point. The negative
    // value for the last seat shows that it is taken over as it is, without clamping.
    sc.w.seats[0].earned       = 700;
    sc.w.seats[7].earned       = -3;

    // Left over from an earlier mission: all of it goes.
    sc.rt.clock   = 50.0f;
    sc.rt.started = true;
    sc.rt.outcome = 2;
    sc.rt.messages.push_back("old");
    sc.rt.wave          = 4;
    sc.rt.barrageCount  = 9;
    sc.rt.restricted[3] = 1;
    sc.rt.allowed[3]    = {"Old"};
    sc.rt.flares.push_back({0, "old"});
    sc.rt.produceOrders.push_back({});

    sc.start(0xDEADBEEFu);

    EXPECT_EQ(sc.rt.mission, &sc.mission);
    EXPECT_EQ(sc.rt.seed, 0xDEADBEEFu);
    EXPECT_EQ(sc.rt.light, "Dusk");
    EXPECT_EQ(sc.rt.weather, "Rain");
    EXPECT_EQ(sc.rt.clock, 0.0f);
    EXPECT_FALSE(sc.rt.started);
    EXPECT_EQ(sc.rt.outcome, 0);
    EXPECT_TRUE(sc.rt.messages.empty());
    EXPECT_TRUE(sc.rt.flares.empty());
    EXPECT_TRUE(sc.rt.produceOrders.empty());
    EXPECT_EQ(sc.rt.wave, 0);
    EXPECT_EQ(sc.rt.barrageCount, 0);
    // The unset value for times is -1 and not 0, because 0 is a real clock value: a trigger can
    // fire, and a timer can be set, while the clock still stands at 0.
    EXPECT_EQ(sc.rt.timerEnd, -1.0f);
    EXPECT_EQ(sc.rt.waveStartedAt, -1.0f);
    EXPECT_EQ(sc.rt.nextWaveAt, -1.0f);
    // Three players with the second lacking a base give 1, 0, 1; seats without a player get 0.
    EXPECT_EQ(sc.rt.baseFlags, (std::array<uint8_t, 8>{1, 0, 1, 0, 0, 0, 0, 0}));
    EXPECT_EQ(sc.rt.restricted, (std::array<uint8_t, 8>{1, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(sc.rt.allowed[0], (std::vector<std::string>{"Rifle", "Depot"}));
    EXPECT_TRUE(sc.rt.allowed[3].empty());
    // The last flag of an objective hides it at the start, so the first begins Shown and the
    // second Hidden.
    EXPECT_EQ(sc.rt.objectiveStates, (std::vector<ObjectiveState>{ObjectiveState::Shown, ObjectiveState::Hidden}));
    ASSERT_EQ(sc.rt.triggerStates.size(), 2u);
    EXPECT_TRUE(sc.rt.triggerStates[0].enabled);
    EXPECT_FALSE(sc.rt.triggerStates[1].enabled);
    EXPECT_EQ(sc.rt.triggerStates[1].fired, 0);
    EXPECT_EQ(sc.rt.triggerStates[1].lastFired, -1.0f);
    EXPECT_EQ(sc.rt.tagCounts, (std::vector<int32_t>{0, 0}));
    EXPECT_EQ(sc.rt.tracked, (std::vector<uint8_t>{0, 0}));
    EXPECT_EQ(sc.rt.earnedAtStart[0], 700);
    EXPECT_EQ(sc.rt.earnedAtStart[7], -3);
}

TEST(MissionRuntimeStart, AMissionWithoutAllowLinesRestrictsNobodyAndNinePlayersStopAtSeatSeven) {
    RuntimeScene sc;
    // The runtime has room for eight seats, so the set-up has to stop at index 7 whatever the
    // length of the player list. Only the ninth player has a base, so a flag set anywhere would
    // show that it had spilled over.
    sc.mission.players.resize(9);
    for (MissionPlayer& p : sc.mission.players) p.base = false;
    sc.mission.players[8].base = true;  // no ninth seat to take it
    sc.start();
    EXPECT_EQ(sc.rt.restricted, (std::array<uint8_t, 8>{}));
    EXPECT_EQ(sc.rt.baseFlags, (std::array<uint8_t, 8>{}));
}

// Map things whose tag text is a mission tag, spelled the same, join it.
TEST(MissionRuntimeStart, MapThingsJoinTheMissionTagOfTheSameSpelling) {
    enum class Source { FromMapUnit, Civilian, Both };
    // The expected tag is an index into the mission's tags, while mapTag and civilianTag index the
    // world's tagNames. The two lists differ in order: "Convoy" is 3 in tagNames but 0 in the
    // mission.
    struct Case {
        const char*          name;
        Source               source;
        int32_t              mapTag;       // index into tagNames
        int32_t              civilianTag;  // Both only
        int32_t              previous;     // a ScriptTag it had, -1 none
        int32_t              expected;     // its ScriptTag after the start, -1 none
        std::vector<int32_t> counts;       // tagCounts of "Convoy" and "Guards"
    };
    // tagNames: 0 "convoy", 1 "Guards", 2 "Other", 3 "Convoy"
    const Case cases[] = {
        {"a tag differing in case stays untagged", Source::FromMapUnit, 0, -1, -1, -1, {0, 0}},
        {"the same spelling joins", Source::FromMapUnit, 1, -1, -1, 1, {0, 1}},
        {"a text the mission does not name", Source::FromMapUnit, 2, -1, -1, -1, {0, 0}},
        {"the exact spelling after a case twin", Source::FromMapUnit, 3, -1, -1, 0, {1, 0}},
        {"no tag", Source::FromMapUnit, -1, -1, -1, -1, {0, 0}},
        {"an index past tagNames", Source::FromMapUnit, 40, -1, -1, -1, {0, 0}},
        {"a civilian building joins too", Source::Civilian, 1, -1, -1, 1, {0, 1}},
        {"a civilian building in the wrong case", Source::Civilian, 0, -1, -1, -1, {0, 0}},
        {"a tag given before is replaced", Source::FromMapUnit, 1, -1, 0, 1, {0, 1}},
        {"an untagged thing keeps what it had", Source::FromMapUnit, 2, -1, 0, 0, {0, 0}},
        {"a thing both from the map and civilian counts once", Source::Both, 1, 3, -1, 1, {0, 1}},
        {"a civilian tag serves when the map tag names nothing", Source::Both, 2, 3, -1, 0, {1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RuntimeScene sc;
        sc.mission.tags = {"Convoy", "Guards"};
        sc.w.tagNames   = {"convoy", "Guards", "Other", "Convoy"};
        const Entity e  = sc.unit(sc.rifle, 1);
        // In the Civilian cases mapTag goes on the Civilian component. With Both, the FromMap tag
        // is tried first and wins if it names a mission tag: 1 and 3 give "Guards", so the thing
        // joins tag 1 and is counted there alone.
        if (c.source == Source::Civilian) {
            sc.r.emplace<Civilian>(e, Civilian{.tag = c.mapTag});
        } else {
            sc.r.emplace<FromMap>(e, FromMap{.tag = c.mapTag});
            if (c.source == Source::Both) sc.r.emplace<Civilian>(e, Civilian{.tag = c.civilianTag});
        }
        // An earlier tag is overwritten only when the map text matches. Otherwise it stays, yet
        // tagCounts remains 0, because the start counts the things it joins and not the tags it
        // finds.
        if (c.previous >= 0) sc.r.emplace<ScriptTag>(e, ScriptTag{c.previous});
        sc.start();

        const ScriptTag* tag = sc.r.tryGet<ScriptTag>(e);
        EXPECT_EQ(tag != nullptr ? tag->tag : -1, c.expected);
        EXPECT_EQ(sc.rt.tagCounts, c.counts);
    }
}

// ---------------------------------------------------------------------------
// The mission phase
// ---------------------------------------------------------------------------

TEST(MissionPhase, TheFirstTickRunsTheStartActionsAtClockZeroThenATimeZeroTrigger) {
    RuntimeScene sc;
    MissionAction timer = runtimeAction(ActionKind::Timer);
    timer.seconds       = 60.0f;
    sc.mission.startActions = {runtimeMessage("start"), timer};
    // The second trigger needs a clock of one tick, so it can only fire on the second call. It
    // shows that the first call does not move the clock.
    sc.mission.triggers     = {runtimeTrigger({runtimeTimeAt(0.0f)}, {runtimeMessage("time 0")}),
                               runtimeTrigger({runtimeTimeAt(kTickSeconds)}, {runtimeMessage("one tick")})};
    sc.start();

    sc.step();
    EXPECT_TRUE(sc.rt.started);
    EXPECT_EQ(sc.rt.clock, 0.0f);
    EXPECT_EQ(sc.rt.timerEnd, 60.0f);  // set by a Start action with the clock at 0
    EXPECT_EQ(sc.rt.messages, (std::vector<std::string>{"start", "time 0"}));
    EXPECT_EQ(sc.rt.triggerStates[0].fired, 1);
    EXPECT_EQ(sc.rt.triggerStates[0].lastFired, 0.0f);

    sc.step();  // the Start actions run once; the clock moves from the second call on
    EXPECT_EQ(sc.rt.clock, kTickSeconds);
    EXPECT_EQ(sc.rt.messages, (std::vector<std::string>{"start", "time 0", "one tick"}));
}

// Rounds due are fired after the Start actions and before the triggers: a
// Start barrage's first round falls in the first tick, a trigger's in the next.
TEST(MissionPhase, DueBarrageRoundsFallBetweenTheStartActionsAndTheTriggers) {
    RuntimeScene  sc;
    // Two rounds over ten seconds, the first due at once and the second well after the two ticks
    // run here.
    MissionAction barrage = runtimeAction(ActionKind::Barrage);
    barrage.count         = 2;
    barrage.seconds       = 10.0f;
    sc.mission.startActions = {barrage};
    sc.mission.triggers     = {runtimeTrigger({}, {barrage})};
    sc.start();
    const auto shells = [&] { return sc.r.view<Projectile>().sizeHint(); };

    sc.step();
    // The Start barrage queues two rounds and fires one, then the trigger queues two more: one
    // shell, and 1 + 2 = 3 rounds waiting. If the triggers ran before the due rounds, two shells
    // would be out already.
    EXPECT_EQ(shells(), 1u);
    EXPECT_EQ(sc.rt.barrageRounds.size(), 3u);
    sc.step();
    // The trigger's first round falls now, leaving the second round of each barrage. The trigger
    // does not repeat, so nothing new is queued.
    EXPECT_EQ(shells(), 2u);
    EXPECT_EQ(sc.rt.barrageRounds.size(), 2u);
}

// A trigger whose conditions always hold fires on the calls listed (the first call is 1).
TEST(MissionPhase, ARepeatingTriggerFiresAgainOnceItsTimeHasPassed) {
    // Call n runs at a clock of about (n - 1) / 30 s, so an exact clock would repeat a 30 s
    // trigger at call 901. Rounding in the summed clock delays it to 902, and in the 10 s row it
    // stretches the third gap from 300 calls to 301.
    struct Case {
        const char*          name;
        float                repeat;
        std::vector<int32_t> firings;
    };
    const Case cases[] = {
        {"0 fires once", 0.0f, {1}},
        {"below 0 fires once", -5.0f, {1}},
        {"NaN fires once", std::numeric_limits<float>::quiet_NaN(), {1}},
        // 900 sums of the 32-bit tick length stay just below 30 s.
        {"30 fires again at the first call with clock - lastFired >= 30", 30.0f, {1, 902}},
        {"10", 10.0f, {1, 301, 601, 902}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RuntimeScene sc;
        sc.mission.triggers = {runtimeTrigger({}, {}, true, c.repeat)};
        sc.start();
        std::vector<int32_t> firings;
        // A thousand calls cover a little over 33 s, enough for one repeat at 30 s and three at 10
        // s. The depot and the lack of objectives keep the mission running all that time.
        for (int32_t call = 1; call <= 1000; ++call) {
            const int32_t before = sc.rt.triggerStates[0].fired;
            sc.step();
            if (sc.rt.triggerStates[0].fired != before) {
                firings.push_back(call);
                // The next wait is measured from the clock of the actual firing and not from the
                // time it was due, so a late firing shifts those after it.
                EXPECT_EQ(sc.rt.triggerStates[0].lastFired, sc.rt.clock);
            }
        }
        EXPECT_EQ(firings, c.firings);
    }
}

// Triggers are visited in index order and their switch is read when their turn comes. A change
// therefore acts at once on higher indexes, and on lower ones from the next pass.
TEST(MissionPhase, EnableAndDisableReachTheLaterTriggersOfThePassOnly) {
    struct Case {
        const char*                 name;
        std::vector<MissionTrigger> triggers;
        std::vector<int32_t>        firedAfterOneTick;
        std::vector<int32_t>        firedAfterTwoTicks;
    };
    const Case cases[] = {
        {"a later trigger disabled does not fire",
         {runtimeTrigger({}, {runtimeTriggerSwitch(ActionKind::Disable, 1)}), runtimeTrigger({}, {})},
         {1, 0},
         {1, 0}},
        {"an earlier trigger disabled has fired already",
         {runtimeTrigger({}, {}), runtimeTrigger({}, {runtimeTriggerSwitch(ActionKind::Disable, 0)})},
         {1, 1},
         {1, 1}},
        {"a later trigger enabled fires in the same pass",
         {runtimeTrigger({}, {runtimeTriggerSwitch(ActionKind::Enable, 1)}), runtimeTrigger({}, {}, false)},
         {1, 1},
         {1, 1}},
        {"an earlier trigger enabled waits for the next pass",
         {runtimeTrigger({}, {}, false), runtimeTrigger({}, {runtimeTriggerSwitch(ActionKind::Enable, 0)})},
         {0, 1},
         {1, 1}},
        {"a trigger disabling itself still runs its other actions",
         {runtimeTrigger({}, {runtimeTriggerSwitch(ActionKind::Disable, 0), runtimeMessage("x")}, true, 1.0f)},
         {1},
         {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RuntimeScene sc;
        sc.mission.triggers = c.triggers;
        sc.start();
        // Reads the counts afresh on each use, since it is called after each of the two ticks.
        const auto fired = [&] {
            std::vector<int32_t> out;
            for (const TriggerState& s : sc.rt.triggerStates) out.push_back(s.fired);
            return out;
        };
        sc.step();
        EXPECT_EQ(fired(), c.firedAfterOneTick);
        // Only the row that enables an earlier trigger changes here, from 0 to 1. The others have
        // used up their single firing, are disabled, or wait for a repeat time of 1 s, far longer
        // than one tick.
        sc.step();
        EXPECT_EQ(fired(), c.firedAfterTwoTicks);
    }
}

TEST(MissionPhase, TheFirstEndingCountsAndStopsTheMission) {
    struct Case {
        const char*                name;
        std::vector<MissionAction> actions;
        // The runtime stores 1 for won and 2 for lost, while the event carries 1 for won and 0 for
        // lost, so the two columns differ for a loss.
        int8_t                     outcome;
        int32_t                    value;  // of the mission-over event
    };
    const Case cases[] = {
        {"Win then Lose is won",
         {runtimeAction(ActionKind::Win), runtimeAction(ActionKind::Lose), runtimeMessage("after")},
         1,
         1},
        {"Lose then Win is lost",
         {runtimeAction(ActionKind::Lose), runtimeAction(ActionKind::Win), runtimeMessage("after")},
         2,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RuntimeScene sc;
        // The repeat time of 0.01 s is shorter than a tick of 1/30 s, so this trigger fires on
        // each call until the mission ends.
        const MissionTrigger repeating = runtimeTrigger({}, {runtimeMessage("again")}, true, 0.01f);
        // The ending trigger comes first in the list, so in its tick the other two are still to
        // come and must be skipped. It fires at call 16, where the clock has reached 15/30 = 0.5
        // s.
        sc.mission.triggers            = {runtimeTrigger({runtimeTimeAt(0.5f)}, c.actions), repeating,
                                          runtimeTrigger({}, {runtimeMessage("later")})};
        sc.start();
        // Up to the tick at which the ending trigger fires; the repeating one fired in every tick before.
        for (int32_t i = 0; i < 100 && sc.rt.outcome == 0; ++i) {
            // Emptied before each step so that the list ends up holding the messages of the ending
            // tick alone. The limit of 100 calls keeps the test from running forever if no ending
            // comes.
            sc.rt.messages.clear();
            sc.step();
        }
        EXPECT_EQ(sc.rt.outcome, c.outcome);
        EXPECT_EQ(sc.rt.triggerStates[1].fired, 15);  // calls 1 to 15, clock 0 to 14/30 s
        // The ending trigger's actions all ran; no later trigger did.
        EXPECT_EQ(sc.rt.messages, (std::vector<std::string>{"after"}));
        ASSERT_EQ(sc.overEvents(), 1);
        for (const MatchEvent& e : sc.w.events) {
            if (e.kind == EventMissionOver) {
                EXPECT_EQ(e.value, c.value);
            }
        }

        const float   clock   = sc.rt.clock;
        const int32_t repeats = sc.rt.triggerStates[1].fired;
        sc.step(60);  // over: the clock stops and nothing fires again
        EXPECT_EQ(sc.rt.clock, clock);
        EXPECT_EQ(sc.rt.triggerStates[1].fired, repeats);
        EXPECT_EQ(sc.rt.messages.size(), 1u);
        // The argument is the opposite of the result already reached: false after a win, true
        // after a loss. Neither the outcome nor the number of events may move.
        sc.w.endMission(c.outcome != 1);  // a later ending changes nothing
        EXPECT_EQ(sc.rt.outcome, c.outcome);
        EXPECT_EQ(sc.overEvents(), 1);
    }
}

TEST(MissionPhase, OnlyPrimaryObjectivesDecideTheEnd) {
    struct Objective {
        bool       primary;
        ActionKind set;  // Show leaves it as it is
    };
    // A Failed Primary outweighs the Done ones wherever it stands in the list, so the whole list
    // has to be looked at before winning. Winning needs at least one Primary: with none, "all are
    // Done" would hold for an empty set and end the mission at once.
    struct Case {
        const char*            name;
        std::vector<Objective> objectives;
        int8_t                 outcome;
    };
    const Case cases[] = {
        {"a Done and a Failed Primary lose", {{true, ActionKind::Complete}, {true, ActionKind::Fail}}, 2},
        {"a Failed and a Done Primary lose", {{true, ActionKind::Fail}, {true, ActionKind::Complete}}, 2},
        {"an open Primary before a Failed one loses", {{true, ActionKind::Show}, {true, ActionKind::Fail}}, 2},
        {"all Primary Done win", {{true, ActionKind::Complete}, {true, ActionKind::Complete}}, 1},
        {"one Primary open runs on", {{true, ActionKind::Complete}, {true, ActionKind::Show}}, 0},
        {"Secondary ones never decide", {{false, ActionKind::Complete}, {false, ActionKind::Fail}}, 0},
        {"a failed Secondary beside a done Primary wins", {{true, ActionKind::Complete}, {false, ActionKind::Fail}}, 1},
        {"no objectives runs on", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RuntimeScene sc;
        for (size_t k = 0; k < c.objectives.size(); ++k) {
            sc.mission.objectives.push_back({"o", "O", c.objectives[k].primary, false});
            // Start actions run before the objectives are judged in the same tick, so one step is
            // enough to see the outcome.
            sc.mission.startActions.push_back(runtimeObjective(c.objectives[k].set, static_cast<int32_t>(k)));
        }
        sc.start();
        sc.step();
        EXPECT_EQ(sc.rt.outcome, c.outcome);
        EXPECT_EQ(sc.overEvents(), c.outcome != 0 ? 1 : 0);
        if (c.outcome != 0) {
            // Taking the last event is valid because nothing is added after the mission-over event
            // in that tick.
            EXPECT_EQ(sc.w.events.back().value, c.outcome == 1 ? 1 : 0);
        }
    }
}

TEST(MissionPhase, SeatZeroBeatenLosesAMissionWithoutPrimaryObjectives) {
    // The base flag chooses the rule. With a base, losing all structures and builders is enough,
    // even if a rifle lives; without one, any living unit still holds the seat.
    struct Case {
        const char* name;
        bool        keepDepot;
        bool        base;
        bool        rifle;
        int8_t      outcome;
    };
    const Case cases[] = {
        {"a structure keeps it going", true, true, false, 0},
        {"no structure, no builder, with a base: lost", false, true, true, 2},
        {"without a base a living unit keeps it going", false, false, true, 0},
        {"without a base and without units: lost", false, false, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RuntimeScene sc;
        // Set before start, which copies it into the runtime's base flags.
        sc.mission.players[0].base = c.base;
        if (!c.keepDepot) sc.r.destroy(sc.seatZeroDepot);
        if (c.rifle) sc.unit(sc.rifle, 0);
        sc.start();
        sc.step();
        EXPECT_EQ(sc.rt.outcome, c.outcome);
    }
}

// Conditions are joined by "and", each one passing when its truth differs from its negate flag. At
// clock 0 "time 5" is false: plain, false equals false and fails; negated, false differs from true
// and passes.
TEST(MissionPhase, AConditionFailsWhenItsTruthEqualsItsNegation) {
    struct Case {
        const char*                   name;
        std::vector<MissionCondition> conditions;
        bool                          fires;
    };
    MissionCondition later  = runtimeTimeAt(5.0f);
    MissionCondition notNow = later;
    notNow.negate           = true;
    MissionCondition unknown;
    // A kind the runtime does not handle counts as false and not as an error, so its negation
    // holds and lets the trigger fire.
    unknown.kind = static_cast<ConditionKind>(19);
    MissionCondition notUnknown = unknown;
    notUnknown.negate           = true;
    const Case cases[] = {
        {"no conditions pass", {}, true},
        {"a true condition passes", {runtimeTimeAt(0.0f)}, true},
        {"a false condition fails", {later}, false},
        {"a negated false one passes", {notNow}, true},
        {"one false among true ones fails", {runtimeTimeAt(0.0f), later, notNow}, false},
        {"an unknown kind is false", {unknown}, false},
        {"an unknown kind negated is true", {notUnknown}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RuntimeScene sc;
        sc.mission.triggers = {runtimeTrigger(c.conditions, {runtimeMessage("fired")})};
        sc.start();
        sc.step();
        EXPECT_EQ(sc.rt.triggerStates[0].fired, c.fires ? 1 : 0);
        EXPECT_EQ(sc.rt.messages.size(), c.fires ? 1u : 0u);
    }
}

TEST(MissionPhase, ARuntimeNotSetUpForTheMissionGrowsItsListsAndNeverShrinks) {
    RuntimeScene sc;
    // Both objectives are secondary, so the Done state put in below cannot win the mission during
    // the step.
    sc.mission.objectives = {{"a", "A", false, true}, {"b", "B", false, true}};
    sc.mission.tags       = {"T0", "T1", "T2"};
    sc.mission.triggers   = {runtimeTrigger({}, {runtimeMessage("one")}),
                             runtimeTrigger({}, {runtimeMessage("two")}, false)};
    // Sets the pointer directly in place of calling start, so the lists are shorter or longer than
    // the mission asks for and the phase has to fit them itself.
    sc.rt.mission         = &sc.mission;
    sc.rt.objectiveStates = {ObjectiveState::Done};
    sc.rt.tagCounts       = {0, 0, 0, 0, 5};  // longer than the mission's tags

    sc.step();
    // The entry already there is kept and the added one is Shown, although the mission marks the
    // objective as hidden. Only the start applies that flag.
    EXPECT_EQ(sc.rt.objectiveStates, (std::vector<ObjectiveState>{ObjectiveState::Done, ObjectiveState::Shown}));
    EXPECT_EQ(sc.rt.tagCounts, (std::vector<int32_t>{0, 0, 0, 0, 5}));
    EXPECT_EQ(sc.rt.tracked, (std::vector<uint8_t>{0, 0, 0}));
    ASSERT_EQ(sc.rt.triggerStates.size(), 2u);
    // A grown state is enabled whatever the trigger's own switch says.
    EXPECT_EQ(sc.rt.messages, (std::vector<std::string>{"one", "two"}));
}

TEST(MissionPhase, NothingHappensOutsideAMission) {
    RuntimeScene sc;
    // Without the depot seat 0 would count as beaten, so any ending check that ran here would show
    // up as an outcome or an event.
    sc.r.destroy(sc.seatZeroDepot);
    sc.step(3);
    EXPECT_FALSE(sc.rt.started);
    EXPECT_EQ(sc.rt.clock, 0.0f);
    EXPECT_EQ(sc.rt.outcome, 0);
    EXPECT_TRUE(sc.w.events.empty());
}

TEST(MissionPhase, TheTickRunsTheMissionBeforeTheCommands) {
    RuntimeScene sc;
    MissionAction ping = runtimeAction(ActionKind::Ping);
    ping.player        = 0;
    sc.mission.triggers = {runtimeTrigger({}, {ping})};
    sc.start();
    // Runs the full tick in place of step, since the order of the phases is what is tested. The
    // trigger's ping goes through the command queue; if commands were handled first, it would
    // still be pending after this call.
    sc.w.tick(kTickSeconds);
    // The ping the trigger asked for was carried out in the same tick.
    EXPECT_TRUE(sc.w.pendingCommands.empty());
    EXPECT_EQ(sc.w.pings.size(), 1u);
    EXPECT_EQ(sc.rt.triggerStates[0].fired, 1);
}

// ---------------------------------------------------------------------------
// Beaten seats and tagged units
// ---------------------------------------------------------------------------

TEST(MissionSeatBeaten, NeedsDefeatAndThenABaseOrNothingLeftToFightWith) {
    // One bit for each thing, so a row can combine several: Rifle | TrainAboard puts both on the
    // field and shows that neither saves a seat that has a base.
    enum Thing : uint32_t {
        Site = 1, Builder = 2, Rifle = 4, DeadRifle = 8, TrainAboard = 16, TrainCargoOnly = 32, OtherSeatsTrain = 64,
        OtherSeatsRifle = 128,
    };
    struct Case {
        const char* name;
        int32_t     seat;
        bool        base;
        uint32_t    things;
        bool        beaten;
    };
    const Case cases[] = {
        {"a construction site is not defeat", 0, true, Site, false},
        {"a builder is not defeat", 0, true, Builder, false},
        {"with a base, defeat is enough", 0, true, Rifle | TrainAboard, true},
        {"without a base a living unit holds on", 0, false, Rifle, false},
        {"without a base a dead unit does not", 0, false, DeadRifle, true},
        {"without a base a train with units aboard holds on", 0, false, TrainAboard, false},
        {"a train that only brings units does not", 0, false, TrainCargoOnly, true},
        {"another seat's units and trains do not", 0, false, OtherSeatsTrain | OtherSeatsRifle, true},
        {"without a base and with nothing", 0, false, 0, true},
        {"seat 3 without a base", 3, false, 0, true},
        {"seat -1 is never beaten", -1, true, 0, false},
        {"seat 8 is never beaten", 8, true, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RuntimeScene sc;
        sc.r.destroy(sc.seatZeroDepot);
        sc.mission.players.resize(4);
        // The guard keeps seats -1 and 8 from indexing the player list. Those rows pass their seat
        // only to the query itself.
        if (c.seat >= 0 && c.seat < 4) sc.mission.players[static_cast<size_t>(c.seat)].base = c.base;
        sc.start();
        // Things need a real owner, so an out-of-range seat falls back to 0. The other seat is
        // chosen to differ from it.
        const int32_t seat  = c.seat >= 0 && c.seat < 8 ? c.seat : 0;
        const int32_t other = seat == 1 ? 2 : 1;
        if (c.things & Site) sc.structure(seat, {80.0f, 80.0f}, false);
        if (c.things & Builder) sc.unit(sc.truck, seat);
        if (c.things & Rifle) sc.unit(sc.rifle, seat);
        // The entity stays in the registry with 0 health, so the query has to look at health and
        // not only at ownership.
        if (c.things & DeadRifle) sc.r.get<Health>(sc.unit(sc.rifle, seat)).hp = 0.0f;
        if (c.things & OtherSeatsRifle) sc.unit(sc.rifle, other);
        const TrainPassenger rider{&sc.rifle, 50.0f, -1};
        if (c.things & TrainAboard) sc.w.trains.push_back(runtimeTrain(seat, {rider}, {}));
        if (c.things & TrainCargoOnly) sc.w.trains.push_back(runtimeTrain(seat, {}, {rider}));
        if (c.things & OtherSeatsTrain) sc.w.trains.push_back(runtimeTrain(other, {rider}, {}));
        // Asked directly, without a step: the query reads the world as it stands and needs only
        // the base flags from start.
        EXPECT_EQ(sc.w.isSeatBeaten(c.seat), c.beaten);
    }
}

// The count is taken from the world and not from tagCounts, so start is not needed. Tag 0 comes to
// 1 on foot + 2 in the living truck + 2 in the train = 5; the dead, the destroyed and the rider in
// the wreck add nothing.
TEST(MissionTagCount, CountsTaggedUnitsThatStillExistWhereverTheyAre) {
    struct Case {
        const char* name;
        int32_t     tag;
        int32_t     alive;
    };
    // Tag 0: a living rifle, a dead rifle, a destroyed rifle, two riders in a
    // living truck of tag 1, one in a dead truck, one aboard and one waiting as
    // cargo in a train. Tag 1: the living truck and one of its riders.
    const Case cases[] = {
        {"tag 0: on foot, riding and in the train", 0, 5},
        {"tag 1: a carrier and its rider", 1, 2},
        {"a tag nobody carries", 2, 0},
        {"no tag", -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RuntimeScene sc;
        const Entity rifle = sc.unit(sc.rifle, 0);
        sc.r.emplace<ScriptTag>(rifle, ScriptTag{0});
        const Entity dead = sc.unit(sc.rifle, 0);
        sc.r.emplace<ScriptTag>(dead, ScriptTag{0});
        sc.r.get<Health>(dead).hp = 0.0f;
        const Entity gone = sc.unit(sc.rifle, 0);
        sc.r.emplace<ScriptTag>(gone, ScriptTag{0});
        sc.r.destroy(gone);
        const Entity truck = sc.unit(sc.truck, 0);
        sc.r.emplace<ScriptTag>(truck, ScriptTag{1});
        // The last number is the rider's tag. The fourth rider has none, stored as -1, so asking
        // for tag -1 must give 0 and not match it.
        sc.r.get<Cargo>(truck).items = {{&sc.rifle, 50.0f, 0}, {&sc.rifle, 50.0f, 1}, {&sc.rifle, 50.0f, 0},
                                        {&sc.rifle, 50.0f, -1}};
        const Entity wreck = sc.unit(sc.truck, 0);
        // The rider is lost with its truck: passengers count only while their carrier has health
        // left.
        sc.r.get<Cargo>(wreck).items = {{&sc.rifle, 50.0f, 0}};
        sc.r.get<Health>(wreck).hp   = 0.0f;
        sc.w.trains.push_back(runtimeTrain(0, {{&sc.rifle, 50.0f, 0}}, {{&sc.rifle, 50.0f, 0}}));
        EXPECT_EQ(sc.w.countTagAlive(c.tag), c.alive);
    }
}

// A convoy paid and a wave launched in the first phase are seen by the
// triggers of that same phase.
TEST(MissionPhase, ConvoysAndWavesRunBeforeTheTriggersOfTheirTick) {
    RuntimeScene sc;
    sc.mission.tags  = {"Wave"};
    sc.mission.areas = {MissionArea{.name = "Field", .centreX = 90.0f, .centreZ = 90.0f, .radius = 10.0f,
                                    .corners = {}}};
    sc.rifle.MaxHealth = 50.0f;
    MissionWaves& waves = sc.mission.waves;
    waves.player        = 1;
    waves.area          = 0;
    waves.tag           = 0;
    waves.fromAreas     = {0};
    // The first wave is due at clock 0, so it starts on the very first call.
    waves.firstAt       = 0.0f;
    waves.units         = {WaveUnitRow{.unit = &sc.rifle}};
    MissionCondition waveOne;
    waveOne.kind  = ConditionKind::Wave;
    waveOne.count = 1;
    MissionCondition paid;
    paid.kind  = ConditionKind::Money;
    paid.count = 500;
    sc.mission.triggers = {runtimeTrigger({waveOne}, {runtimeMessage("wave seen")}),
                           runtimeTrigger({paid}, {runtimeMessage("paid seen")})};
    // Placed 10 from the centre of the depot, close enough to deliver without moving, as step
    // moves no units.
    const Entity convoy = sc.unit(sc.truck, 0, {40.0f, 30.0f});
    sc.r.emplace<ConvoyRun>(convoy, ConvoyRun{.player = 0, .destination = &sc.depot, .amount = 500, .homeX = 100.0f,
                                              .homeZ = 100.0f, .delivered = false});
    sc.start();
    // Cleared so that the 500 can come only from the convoy. With other money in hand the second
    // trigger could pass without it.
    sc.w.seats[0].money = 0;
    sc.step();
    EXPECT_EQ(sc.rt.wave, 1);
    EXPECT_EQ(sc.w.seats[0].money, 500);
    // The wave announces itself first and then the triggers speak in index order. Were the
    // triggers run before waves and convoys, both conditions would fail on this call and only the
    // announcement would be there.
    EXPECT_EQ(sc.rt.messages, (std::vector<std::string>{"Wave 1: 1 coming in from Field.", "wave seen", "paid seen"}));
}

}  // namespace
}  // namespace bkn
