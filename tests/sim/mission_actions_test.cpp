// Mission actions carried out against a hand-made match: the kinds that act at
// once and structures placed in rings.

#include "mission_actions_fixture.h"

namespace bkn {
namespace {

using namespace test::missions;

// ---------------------------------------------------------------------------
// Kinds that act at once
// ---------------------------------------------------------------------------

TEST(MissionActions, MoneyIsSummedWideAndNeverLeavesASeatBelowZero) {
    struct Case {
        const char* name;
        int32_t     money, amount, expected;
    };
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    // The sum needs more than 32 bits before it is clamped to 0..kMax: kMax + kMax is 4294967294,
    // which would wrap to -2. The clamp comes after the sum, so a debt counts against a gain: -100
    // + 250 leaves 150, not 250.
    const Case        cases[] = {
        {"a loss past nothing", 300, -500, 0},
        {"a loss to exactly nothing", 300, -300, 0},
        {"a gain", 300, 200, 500},
        {"a rich seat gains one", kMax, 1, kMax},
        {"a rich seat gains the most", kMax, kMax, kMax},
        {"a rich seat loses one", kMax, -1, kMax - 1},
        {"a rich seat loses the most", kMax, kMin, 0},
        {"a seat in debt gains the most", kMin, kMax, 0},
        {"a seat in debt loses the most", kMin, kMin, 0},
        {"a seat in debt gains enough", -100, 250, 150},
    };
    for (const Case& c : cases) {
        ActionsWorld s;
        s.w.seats[3].money = c.money;
        MissionAction a    = actionOfKind(ActionKind::Money);
        a.player           = 3;
        a.amount           = c.amount;
        s.run(a);
        EXPECT_EQ(s.w.seats[3].money, c.expected) << c.name;
        // Seat 2 is the neighbour; its money must not move when seat 3 is paid.
        EXPECT_EQ(s.w.seats[2].money, 0) << c.name;
    }
    ActionsWorld s;
    // None of these is a seat. The action must be dropped whole, neither indexing past the array
    // nor falling back on a seat that exists.
    for (const int32_t seat : {-1, 8, kMax}) {
        MissionAction a = actionOfKind(ActionKind::Money);
        a.player        = seat;
        a.amount        = 500;
        s.run(a);
    }
    for (const SeatState& seat : s.w.seats) EXPECT_EQ(seat.money, 0);
}

TEST(MissionActions, ObjectivesNeverReopenAndReportEachChange) {
    struct Case {
        const char*    name;
        ObjectiveState from;
        ActionKind     kind;
        ObjectiveState to;
        bool           event;
    };
    using S             = ObjectiveState;
    // Show works only from Hidden, so it cannot bring back an objective that is done or failed.
    // Complete and Fail may overrule each other. An event goes out only where the state really
    // changes, so repeating an action stays silent.
    const Case cases[] = {
        {"Show on a hidden one", S::Hidden, ActionKind::Show, S::Shown, true},
        {"Show on a shown one", S::Shown, ActionKind::Show, S::Shown, false},
        {"Show on a done one", S::Done, ActionKind::Show, S::Done, false},
        {"Show on a failed one", S::Failed, ActionKind::Show, S::Failed, false},
        {"Complete on a hidden one", S::Hidden, ActionKind::Complete, S::Done, true},
        {"Complete on a failed one", S::Failed, ActionKind::Complete, S::Done, true},
        {"Complete on a done one", S::Done, ActionKind::Complete, S::Done, false},
        {"Fail on a done one", S::Done, ActionKind::Fail, S::Failed, true},
        {"Fail on a shown one", S::Shown, ActionKind::Fail, S::Failed, true},
    };
    for (const Case& c : cases) {
        ActionsWorld s;
        s.rt().objectiveStates[1] = c.from;
        MissionAction a           = actionOfKind(c.kind);
        a.objective               = 1;
        s.run(a);
        EXPECT_EQ(s.rt().objectiveStates[1], c.to) << c.name;
        // The other objective stays hidden, which shows that the index is honoured.
        EXPECT_EQ(s.rt().objectiveStates[0], S::Hidden) << c.name;
        ASSERT_EQ(s.w.events.size(), c.event ? 1u : 0u) << c.name;
        // Without an event there is no events[0] to read.
        if (!c.event) continue;
        EXPECT_EQ(s.w.events[0].kind, EventObjectiveChanged) << c.name;
        EXPECT_EQ(s.w.events[0].index, 1) << c.name;
        // The event carries the new state as its value and the objective as its index, so a
        // listener needs no lookup to tell what changed.
        EXPECT_EQ(s.w.events[0].value, static_cast<int32_t>(c.to)) << c.name;
    }
    ActionsWorld s;
    // The mission has two objectives, so 0 and 1 are the only valid indices. The rest must leave
    // no event behind.
    for (const int32_t objective : {-1, 2, 1 << 30}) {
        MissionAction a = actionOfKind(ActionKind::Complete);
        a.objective     = objective;
        s.run(a);
    }
    EXPECT_TRUE(s.w.events.empty());
}

// Reveal discs, flares and marks: one entry per key, the last label wins, and
// the removals touch nothing else.
TEST(MissionActions, RevealsFlaresAndMarksKeepOneEntryPerKey) {
    ActionsWorld  s;
    MissionAction reveal = actionOfKind(ActionKind::Reveal);
    reveal.player        = 1;
    reveal.area          = 0;
    s.run(reveal);
    // The second run repeats the same seat and area and must not add a second disc.
    s.run(reveal);
    ASSERT_EQ(s.w.fog.reveals.size(), 1u);
    EXPECT_EQ(s.w.fog.reveals[0].seat, 1);
    EXPECT_EQ(s.w.fog.reveals[0].x, 40.0f);
    EXPECT_EQ(s.w.fog.reveals[0].z, 40.0f);
    EXPECT_EQ(s.w.fog.reveals[0].radius, 10.0f);
    // The seat is part of the key: the same area revealed for seat 2 is an entry of its own.
    reveal.player = 2;
    s.run(reveal);
    MissionAction conceal = actionOfKind(ActionKind::Conceal);
    conceal.player        = 1;
    conceal.area          = 1;  // never revealed
    s.run(conceal);
    EXPECT_EQ(s.w.fog.reveals.size(), 2u);
    // Both seats have this disc now. Concealing it for seat 1 must leave the one of seat 2.
    conceal.area = 0;
    s.run(conceal);
    ASSERT_EQ(s.w.fog.reveals.size(), 1u);
    EXPECT_EQ(s.w.fog.reveals[0].seat, 2);

    MissionAction flare = actionOfKind(ActionKind::Flare);
    flare.area          = 0;
    flare.text          = "Landing";
    s.run(flare);
    // A flare is keyed by its area alone, so the same area with new text replaces the label
    // instead of adding a flare.
    flare.text = "Drop zone";
    s.run(flare);
    flare.area = 2;
    flare.text = "Ford";
    s.run(flare);
    // Area 1 has no flare, so removing it must leave both others in place.
    MissionAction unflare = actionOfKind(ActionKind::Unflare);
    unflare.area          = 1;
    s.run(unflare);
    ASSERT_EQ(s.rt().flares.size(), 2u);
    EXPECT_EQ(s.rt().flares[0].area, 0);
    EXPECT_EQ(s.rt().flares[0].label, "Drop zone");
    unflare.area = 0;
    s.run(unflare);
    ASSERT_EQ(s.rt().flares.size(), 1u);
    EXPECT_EQ(s.rt().flares[0].label, "Ford");

    MissionAction mark = actionOfKind(ActionKind::Mark);
    mark.tag           = 1;
    mark.text          = "Convoy";
    s.run(mark);
    // A mark is keyed by its tag, and a second one on the same tag only changes the label.
    mark.text = "Escort";
    s.run(mark);
    ASSERT_EQ(s.rt().marks.size(), 1u);
    EXPECT_EQ(s.rt().marks[0].tag, 1);
    EXPECT_EQ(s.rt().marks[0].label, "Escort");
    MissionAction unmark = actionOfKind(ActionKind::Unmark);
    unmark.tag           = 1;
    s.run(unmark);
    EXPECT_TRUE(s.rt().marks.empty());
}

TEST(MissionActions, AllowOnlyAddsIdsItHasNotSeen) {
    ActionsWorld s;
    // Seeded directly, so the action has to respect an id that was there before it ran.
    s.rt().allowed[1] = {"Tank"};
    MissionAction a   = actionOfKind(ActionKind::Allow);
    a.player          = 1;
    // The text is split at spaces, and the double space yields no empty id. Ids are compared with
    // their case: "tank" is new beside "Tank", while the last "Tank" is a repeat and is dropped.
    a.text            = "Tank tank  Rifle Tank";
    s.run(a);
    // Empty text holds no ids, so the list stays as it is.
    a.text = "";
    s.run(a);
    EXPECT_EQ(s.rt().allowed[1], (std::vector<std::string>{"Tank", "tank", "Rifle"}));
    // Adding ids does not switch the restriction on; the list and the flag are separate state.
    EXPECT_EQ(s.rt().restricted[1], 0);
    EXPECT_TRUE(s.rt().allowed[0].empty());
    a.player = 8;
    a.text   = "Tank";
    s.run(a);  // no seat: nothing to allow
}

TEST(MissionActions, TimerCountsDownOnlyForATimeAhead) {
    struct Case {
        const char* name;
        float       seconds, end;
    };
    // The end is an absolute time on the mission clock: 5 + 30 gives 35. An end of -1 means no
    // countdown is running, and a length of zero, below zero or NaN leaves it there.
    const Case cases[] = {
        {"thirty seconds", 30.0f, 35.0f},
        {"no time", 0.0f, -1.0f},
        {"a time past", -3.0f, -1.0f},
        {"a time of no number", kActNaN, -1.0f},
    };
    for (const Case& c : cases) {
        ActionsWorld s;
        s.rt().clock    = 5.0f;
        MissionAction a = actionOfKind(ActionKind::Timer);
        a.seconds       = c.seconds;
        a.text          = "Evacuate";
        s.run(a);
        EXPECT_EQ(s.rt().timerEnd, c.end) << c.name;
        // The text is stored even when no countdown starts.
        EXPECT_EQ(s.rt().timerText, "Evacuate") << c.name;
    }
}

TEST(MissionActions, SwitchesReachOnlyTheTriggersAndTagsTheMissionHas) {
    struct Case {
        const char*         name;
        ActionKind          kind;
        int32_t             index;
        std::vector<bool>   enabled;
        std::vector<uint8_t> tracked;
    };
    // With two triggers and three tags, index 2 is past the end for Disable but still valid for
    // Track. Out-of-range indices change nothing.
    const Case cases[] = {
        {"Disable the second trigger", ActionKind::Disable, 1, {true, false}, {0, 0, 0}},
        {"Disable no trigger", ActionKind::Disable, 2, {true, true}, {0, 0, 0}},
        {"Enable no trigger", ActionKind::Enable, -1, {true, true}, {0, 0, 0}},
        {"Track the third tag", ActionKind::Track, 2, {true, true}, {0, 0, 1}},
        {"Track no tag", ActionKind::Track, 3, {true, true}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        ActionsWorld  s;
        MissionAction a = actionOfKind(c.kind);
        // Both fields get the index; the kind decides which of them is read.
        a.trigger = a.tag = c.index;
        s.run(a);
        for (size_t i = 0; i < c.enabled.size(); ++i)
            EXPECT_EQ(s.rt().triggerStates[i].enabled, c.enabled[i]) << c.name;
        // The whole vector is compared, so a wrong size or a stray flag on another tag would show
        // too.
        EXPECT_EQ(s.rt().tracked, c.tracked) << c.name;
    }
    ActionsWorld s;
    MissionAction a = actionOfKind(ActionKind::Disable);
    a.trigger       = 0;
    s.run(a);
    // The trigger index is kept from the Disable above, so this undoes exactly that switch.
    a.kind = ActionKind::Enable;
    s.run(a);
    EXPECT_TRUE(s.rt().triggerStates[0].enabled);
    a.kind = ActionKind::Track;
    a.tag  = 1;
    s.run(a);
    a.kind = ActionKind::Untrack;
    s.run(a);
    EXPECT_EQ(s.rt().tracked[1], 0);
}

TEST(MissionActions, TaggingCountsOnlyTheMissionsOwnTags) {
    ActionsWorld s;
    UnitDef&     tank = test::addUnit(s.rules, "TagTank");
    const Entity e    = s.w.createUnit(tank, 0, {30.0f, 30.0f}, 0.0f);
    // The mission has tags 0 to 2. Any other number must leave the unit without a ScriptTag, since
    // a stored tag may later be used as an index.
    for (const int32_t tag : {-1, 3, INT32_MAX}) {
        s.w.tagUnit(e, tag);
        EXPECT_FALSE(s.r.allOf<ScriptTag>(e)) << tag;
    }
    EXPECT_EQ(s.rt().tagCounts, (std::vector<int32_t>{0, 0, 0}));
    // A null entity must not be counted: tag 1 ends at 1 below, where counting this call would
    // make it 2.
    s.w.tagUnit(kNullEntity, 1);
    s.w.tagUnit(e, 2);
    // Tagging again replaces the unit's tag but takes nothing back from the old one. The counts
    // say how often a tag was given, not how many units wear it now, so tag 2 keeps its 1.
    s.w.tagUnit(e, 1);
    EXPECT_EQ(s.r.get<ScriptTag>(e).tag, 1);
    EXPECT_EQ(s.rt().tagCounts, (std::vector<int32_t>{0, 1, 1}));
}

TEST(MissionActions, PingIsACommandAndCameraAnEvent) {
    ActionsWorld  s;
    MissionAction ping = actionOfKind(ActionKind::Ping);
    ping.player        = 2;
    ping.area          = 1;
    // The amount doubles as the kind of ping and comes out as the command's ping field.
    ping.amount        = 2;
    s.run(ping);
    // The ping only waits in pendingCommands at this point; running the action does not carry it
    // out.
    ASSERT_EQ(s.w.pendingCommands.size(), 1u);
    const Command& c = s.w.pendingCommands[0];
    EXPECT_EQ(c.kind, CommandKind::Ping);
    EXPECT_EQ(c.seat, 2);
    EXPECT_TRUE(c.units.empty());
    EXPECT_EQ(c.point, glm::vec2(60.0f, 100.0f));
    EXPECT_EQ(c.ping, 2);
    EXPECT_EQ(c.target, kNullEntity);
    EXPECT_EQ(c.queued, 0);
    actionsExpectPlainCommand(c, "ping");

    MissionAction camera = actionOfKind(ActionKind::Camera);
    camera.area          = 2;
    s.run(camera);
    ASSERT_EQ(s.w.events.size(), 1u);
    EXPECT_EQ(s.w.events[0].kind, EventCamera);
    // The area's centre lies on the ground plane, so its second number becomes z and the height is
    // 0.
    EXPECT_EQ(s.w.events[0].position, glm::vec3(100.0f, 0.0f, 60.0f));
    EXPECT_EQ(s.w.events[0].value, -1);
}

TEST(MissionActions, MessagesAreNumberedAndOnlyTheFirstEndingCounts) {
    ActionsWorld  s;
    MissionAction message = actionOfKind(ActionKind::Message);
    message.text          = "Hold the bridge.";
    s.run(message);
    message.text = "Reinforcements inbound.";
    s.run(message);
    // Win comes first and fixes the outcome at 1. The Lose after it must neither change the
    // outcome nor send a second ending event.
    s.run(actionOfKind(ActionKind::Win));
    s.run(actionOfKind(ActionKind::Lose));
    EXPECT_EQ(s.rt().messages, (std::vector<std::string>{"Hold the bridge.", "Reinforcements inbound."}));
    EXPECT_EQ(s.rt().outcome, 1);
    struct Expected {
        int32_t kind, index, value;
    };
    // A message event carries only an index into the messages list, where the text is kept in
    // order of arrival. The ending has no index and puts the outcome in its value.
    const Expected expected[] = {{EventMissionMessage, 0, -1}, {EventMissionMessage, 1, -1}, {EventMissionOver, -1, 1}};
    ASSERT_EQ(s.w.events.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(s.w.events[i].kind, expected[i].kind) << i;
        EXPECT_EQ(s.w.events[i].index, expected[i].index) << i;
        EXPECT_EQ(s.w.events[i].value, expected[i].value) << i;
    }
}

TEST(MissionActions, AKindPastTheLastDoesNothing) {
    ActionsWorld s;
    s.w.seats[0].money = 100;
    for (const int32_t kind : {41, 1000, -1}) {
        MissionAction a = actionOfKind(static_cast<ActionKind>(kind));
        // Amount and area are filled in so that a stray kind taken for a real action would have
        // something to act on.
        a.amount        = 500;
        a.area          = 0;
        s.run(a);
    }
    EXPECT_TRUE(s.w.pendingCommands.empty());
    EXPECT_TRUE(s.w.events.empty());
    EXPECT_EQ(s.w.seats[0].money, 100);
}

// ---------------------------------------------------------------------------
// Build and Construct
// ---------------------------------------------------------------------------

// A finished structure of no seat standing as an obstacle.
void actionsObstacleAt(ActionsWorld& s, const BuildingDef& def, glm::vec2 at) {
    // Put together from bare components, with no placement test or snapping, so it stands exactly
    // where asked. The Building points at def, which must outlive the entity's use.
    const Entity e = s.r.create();
    // Ground points are glm::vec2 with z in their y, hence at.y in the third place; the 1.0f is
    // the height.
    s.r.emplace<Transform>(e, at.x, 1.0f, at.y, 0.0f);
    s.r.emplace<Owner>(e, 7);
    s.r.emplace<Building>(e, Building{.def = &def});
}

std::vector<Entity> actionsStructuresOf(ActionsWorld& s, int32_t seat) {
    std::vector<Entity> out;
    // The view visits only entities that have both components, so units, which have an Owner but
    // no Building, are left out.
    s.r.view<Building, Owner>().each([&](Entity e, const Building&, const Owner& o) {
        if (o.seat == seat) out.push_back(e);
    });
    return out;
}

glm::vec2 actionsPositionOf(const Registry& r, Entity e) {
    const Transform& t = r.get<Transform>(e);
    // Packed as x and z, the same layout the areas and obstacles use, so results compare directly.
    return {t.x, t.z};
}

TEST(MissionBuild, TriesTheCentreAloneThenRingsFromAngleZero) {
    struct Case {
        const char*            name;
        std::vector<glm::vec2> obstacles;
        glm::vec2              expected;
    };
    // An 8 m hut at x = 60 covers 56 to 64 and the obstacle at 51 covers 47 to 55. The 1 m between
    // them is too little, so the search goes on to the first ring, 2 m out, and its first point at
    // angle zero is due east.
    const Case cases[] = {
        {"the centre is free", {}, {60.0f, 60.0f}},
        // 1 m from the centre's footprint, 3 m from the one 2 m east.
        {"the centre is crowded", {{51.0f, 60.0f}}, {62.0f, 60.0f}},
    };
    for (const Case& c : cases) {
        ActionsWorld s;
        const BuildingDef& hut = actionsHutDef(s.rules);
        // The radius is 0, yet 62 is still reached: the area's radius does not by itself bound the
        // search.
        s.mission.areas[0]     = actionsCircle("Site", 60.0f, 60.0f, 0.0f);
        for (const glm::vec2 at : c.obstacles) actionsObstacleAt(s, hut, at);
        MissionAction a = actionOfKind(ActionKind::Build);
        a.player        = 1;
        a.area          = 0;
        a.building      = &hut;
        s.run(a);
        const std::vector<Entity> built = actionsStructuresOf(s, 1);
        ASSERT_EQ(built.size(), 1u) << c.name;
        EXPECT_EQ(actionsPositionOf(s.r, built[0]), c.expected) << c.name;
    }
}

// Land up to x = 80 m, water 2 m deep beyond it, on a 512 m map.
void actionsShoreline(MatchWorld& w) {
    // Heights belong to vertices, one more than the cells along each side, hence the <= in both
    // loops.
    for (int32_t row = 0; row <= w.terrain.depth; ++row) {
        for (int32_t col = 0; col <= w.terrain.width; ++col) {
            w.terrain.setVertexWaterLevel(col, row, 0.0f);
            // Cells are 2 m wide, so column 40 is x = 80 m. With the water level at 0, a height of
            // 1 is dry land and -2 is 2 m under.
            w.terrain.heights[static_cast<size_t>(w.terrain.vertexIndex(col, row))] = col <= 40 ? 1.0f : -2.0f;
        }
    }
    // This must follow the height loop: a navigation grid built before it would still describe the
    // flat ground.
    w.terrain.surfaceHeights.clear();
    w.navGrid.build(w.terrain, {});
}

// A shoreline structure must stand across the water's edge; anything else on
// land. An area out on the water finds them only as far as its search reaches.
TEST(MissionBuild, ShoreStructuresSearchTwiceAsFarAsOthers) {
    struct Case {
        const char* name;
        bool        shore;
        float       radius;
        float       beyond;  // m from the fitting place farthest out to the area's centre, past its reach
        bool        placed;
    };
    // The reach is the radius plus 120 m for shore structures and plus 60 m for others: 130, 70
    // and, for the wider area, 110 m. Rings are 2 m apart, so moving the centre 2 m further out
    // leaves the last ring just short.
    const Case cases[] = {
        {"shore, at radius + 120", true, 10.0f, 0.0f, true},
        {"shore, one ring further", true, 10.0f, 2.0f, false},
        {"land, at radius + 60", false, 10.0f, 0.0f, true},
        {"land, one ring further", false, 10.0f, 2.0f, false},
        {"land, a wider area", false, 50.0f, 0.0f, true},
    };
    for (const Case& c : cases) {
        // 256 cells of 2 m make a map of 512 m, wide enough for the area's centre to lie on the
        // map. A centre beyond the edge would be pulled back and spoil the distances.
        ActionsWorld s(256);
        actionsShoreline(s.w);
        BuildingDef& def = c.shore ? test::addBuilding(s.rules, "Dock", 10.0f, 10.0f) : actionsHutDef(s.rules);
        // The dock gets both flags and the hut neither, so the two cases differ in the placement
        // rule as well as in reach.
        def.Shore = def.hasDoor = c.shore;
        // The farthest place out on this line that the placement test passes.
        const float z   = c.shore ? 201.0f : 200.0f;
        // -1 stands for no place found yet. The z above suits the snapping: the 10 m dock is an
        // odd five cells and sits on odd metres, the 8 m hut an even four cells and sits on even
        // ones.
        float       fit = -1.0f;
        // The scan brackets the shoreline at 80 m. Several steps may snap to the same place, which
        // does no harm because only the largest x is kept.
        for (float x = 60.0f; x < 120.0f; x += 1.0f)
            if (s.w.canPlaceAt(1, def, s.w.snapStructurePosition(def, {x, z}, 0.0f), true))
                fit = std::max(fit, s.w.snapStructurePosition(def, {x, z}, 0.0f).x);
        // If no place fitted, the area below would be set from -1 and the negative cases would
        // pass for the wrong reason.
        ASSERT_GT(fit, 0.0f) << c.name;
        const float reach  = c.radius + (c.shore ? 120.0f : 60.0f);
        // The centre lies due east of the fitting place, so only the western end of the outermost
        // ring comes near it.
        s.mission.areas[0] = actionsCircle("Bay", fit + reach + c.beyond, z, c.radius);
        MissionAction a    = actionOfKind(ActionKind::Build);
        a.player           = 1;
        a.area             = 0;
        a.building         = &def;
        s.run(a);
        const std::vector<Entity> built = actionsStructuresOf(s, 1);
        ASSERT_EQ(built.size(), c.placed ? 1u : 0u) << c.name;
        if (c.placed) {
            EXPECT_NEAR(actionsPositionOf(s.r, built[0]).x, fit, 0.001f) << c.name;
        }
    }
}

// An area far off the map or wider than any map is searched from the nearest
// map point and no further than a ring round the whole map.
TEST(MissionBuild, AnAreaOffTheMapOrWiderThanItIsSearchedOnTheMap) {
    struct Case {
        const char* name;
        glm::vec2   centre;
        float       radius;
        float       size;    // of the structure, m
        bool        placed;
        glm::vec2   near;    // the map point the structure stands near
        float       within;  // m
    };
    // The map is 64 cells of 2 m, so 128 m a side. The centre is first pulled onto it, with NaN
    // going to the corner at 0, 0. At 1e30 a float no longer changes when 2 is added, so rings
    // counted up to such a radius would never end without a limit from the map. A 200 m structure
    // fits nowhere and forces the whole search. A NaN radius or one of -100 allows no search at
    // all, not even the free centre.
    const Case cases[] = {
        {"a trillion metres east", {1e12f, 64.0f}, 0.0f, 8.0f, true, {128.0f, 64.0f}, 16.0f},
        {"a trillion metres south-west", {-1e12f, -1e12f}, 0.0f, 8.0f, true, {0.0f, 0.0f}, 24.0f},
        {"a centre of no number", {kActNaN, kActNaN}, 0.0f, 8.0f, true, {0.0f, 0.0f}, 24.0f},
        {"a radius of a million metres", {64.0f, 64.0f}, 1e6f, 8.0f, true, {64.0f, 64.0f}, 0.0f},
        {"a radius that stops growing, nothing fits", {64.0f, 64.0f}, 1e30f, 200.0f, false, {}, 0.0f},
        {"an endless radius, nothing fits", {-1e12f, 64.0f}, kActInf, 200.0f, false, {}, 0.0f},
        {"a radius of no number", {64.0f, 64.0f}, kActNaN, 8.0f, false, {}, 0.0f},
        {"a radius below nothing", {64.0f, 64.0f}, -100.0f, 8.0f, false, {}, 0.0f},
    };
    for (const Case& c : cases) {
        ActionsWorld s;
        BuildingDef& def   = test::addBuilding(s.rules, "Hut", c.size, c.size);
        s.mission.areas[0] = actionsCircle("Far", c.centre.x, c.centre.y, c.radius);
        MissionAction a    = actionOfKind(ActionKind::Build);
        a.player           = 1;
        a.area             = 0;
        a.building         = &def;
        s.run(a);
        const std::vector<Entity> built = actionsStructuresOf(s, 1);
        ASSERT_EQ(built.size(), c.placed ? 1u : 0u) << c.name;
        // The near point and distance mean nothing for a case that places nothing.
        if (!c.placed) continue;
        const glm::vec2 at = actionsPositionOf(s.r, built[0]);
        EXPECT_LE(glm::distance(at, c.near), c.within) << c.name;
        // The centre must stay at least 10 m inside each edge of the 128 m map. The place nearest
        // the corner 0, 0 is therefore about 14.1 m away, which is why that case allows 24 m.
        EXPECT_GE(std::min(at.x, at.y), 10.0f) << c.name;
        EXPECT_LE(std::max(at.x, at.y), 118.0f) << c.name;
    }
}

TEST(MissionBuild, BuildFinishesAndPowersConstructLeavesASiteToTheNearestBuilder) {
    struct Case {
        const char* name;
        ActionKind  kind;
        int32_t     tag;
        bool        site;
        int32_t     powerMade;
        int32_t     tagged;  // the tag's count afterwards; -1: no tag given
    };
    // Tag 5 is past the mission's three tags. The structure must still be placed, only untagged,
    // just as with a tag of -1.
    const Case cases[] = {
        {"Build", ActionKind::Build, 1, false, 20, 1},
        {"Construct", ActionKind::Construct, 1, true, 0, 1},
        {"Build with no tag", ActionKind::Build, -1, false, 20, -1},
        {"Construct with a tag the mission lacks", ActionKind::Construct, 5, true, 0, -1},
    };
    for (const Case& c : cases) {
        ActionsWorld       s;
        const BuildingDef& hut    = actionsHutDef(s.rules);
        UnitDef&           worker = test::addUnit(s.rules, "Worker");
        // Set before the workers are created, because the checks below read a Builder component
        // from each of them.
        worker.Builder            = true;
        // The far worker is made first and stands about 85 m from the centre of Base, the near one
        // 10 m, so taking the first builder found would pick the wrong one.
        const Entity far          = s.unit(worker, 1, {100.0f, 100.0f});
        const Entity nearBy       = s.unit(worker, 1, {50.0f, 40.0f});
        s.unit(worker, 2, {42.0f, 52.0f});  // nearer, of another seat
        MissionAction a = actionOfKind(c.kind);
        a.player        = 1;
        a.area          = 0;
        a.building      = &hut;
        a.tag           = c.tag;
        s.run(a);
        const std::vector<Entity> built = actionsStructuresOf(s, 1);
        ASSERT_EQ(built.size(), 1u) << c.name;
        const Entity e = built[0];
        EXPECT_EQ(s.r.allOf<Construction>(e), c.site) << c.name;
        // A site starts at a tenth of the hut's 400 health and makes no power yet; Build gives
        // full health and all 20 at once.
        EXPECT_FLOAT_EQ(s.r.get<Health>(e).hp, c.site ? 40.0f : 400.0f) << c.name;
        EXPECT_EQ(s.w.seats[1].powerMade, c.powerMade) << c.name;
        // Only a site needs a builder, so after Build both workers stay unassigned.
        EXPECT_EQ(s.r.get<Builder>(nearBy).site, c.site ? e : kNullEntity) << c.name;
        EXPECT_EQ(s.r.get<Builder>(far).site, kNullEntity) << c.name;
        // Handled apart because tags -1 and 5 must not index tagCounts, as the other branch does.
        if (c.tagged < 0) {
            EXPECT_FALSE(s.r.allOf<ScriptTag>(e)) << c.name;
            EXPECT_EQ(s.rt().tagCounts, (std::vector<int32_t>{0, 0, 0})) << c.name;
        } else {
            EXPECT_EQ(s.r.get<ScriptTag>(e).tag, c.tag) << c.name;
            EXPECT_EQ(s.rt().tagCounts[static_cast<size_t>(c.tag)], c.tagged) << c.name;
        }
    }
}

TEST(MissionBuild, NothingIsPlacedInAFullRegistryOrWithoutAPlace) {
    ActionsWorld       s;
    const BuildingDef& hut = actionsHutDef(s.rules);
    MissionAction      a   = actionOfKind(ActionKind::Build);
    a.player               = 1;
    a.area                 = 0;
    a.building             = &hut;
    // The hut would fit in this area, so the full registry is the only thing that can stop the two
    // actions.
    s.fillRegistry();
    s.run(a);
    a.kind = ActionKind::Construct;
    s.run(a);
    EXPECT_TRUE(actionsStructuresOf(s, 1).empty());
    // The count must be exactly the limit: a refused action may not leave a half-made entity
    // behind either.
    EXPECT_EQ(s.r.aliveCount(), kMaxLiveEntities);

    // A second world with an empty registry, so that the refusals below come from the bad area or
    // seat and not from a lack of room.
    ActionsWorld other;
    // The copy keeps the Construct kind set last, and takes a hut from the second world's own
    // rules.
    MissionAction bad = a;
    bad.building      = &actionsHutDef(other.rules);
    for (const int32_t area : {-1, 3}) {
        bad.area = area;
        other.run(bad);
    }
    // The area is made valid again so that the seat, one past the last, is the only thing wrong.
    bad.area   = 0;
    bad.player = 8;
    other.run(bad);
    // This world never had an entity, so zero shows that none of the three runs made anything.
    EXPECT_EQ(other.r.aliveCount(), 0u);
}

}  // namespace
}  // namespace bkn
