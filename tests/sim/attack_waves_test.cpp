/*
 * Checks the attack waves of a mission: when they come, how many units they bring and where, how
 * they are sent on, and what beating one pays. WaveScene sets up the map and the mission, and the
 * tests either call updateWaves with a clock they set themselves or launch a chosen wave directly.
 * The progress lives in MissionRuntime, where wave, nextWaveAt and waveBeaten carry over from one
 * update to the next. Results are read from the messages, events, seats, pending commands and the
 * registry. Neither the clock nor the tick count moves unless a test moves it.
 */
#include "sim/match_world.h"

#include "data/unit_def.h"
#include "defs/mission_def.h"
#include "sim_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace bkn {
namespace {

// Used for money, bonuses and wave numbers, where one more would overflow 32 bits.
constexpr int32_t kWaveTestMaxInt = std::numeric_limits<int32_t>::max();

// Seat 1's waves on 256 m of flat ground: they attack "Base" in the middle and
// come in from the four gates near the edges; the mission's only tag is "Wave".
struct WaveScene : test::SimWorld {
    // These references can be bound here because the SimWorld base is built before the members of
    // this struct.
    MatchWorld&     w     = *world;
    Registry&       r     = world->registry;
    MissionRuntime& rt    = world->missionRuntime;
    UnitDef&        tank  = test::addUnit(rules, "Tank");
    UnitDef&        rifle = test::addUnit(rules, "Rifle");
    UnitDef&        truck = test::addUnit(rules, "Truck");
    UnitDef&        jet   = test::addUnit(rules, "Jet");
    // The runtime points at this member, so a test can change the mission after construction and
    // the next update sees it. It also means a scene must not be copied or moved.
    MissionDef      mission;

    WaveScene() : SimWorld(128, 128) {
        tank.MaxHealth  = 400.0f;
        rifle.Infantry  = true;
        rifle.Radius    = 0.5f;
        rifle.MaxHealth = 50.0f;
        // Two seats, so the tests can fill a truck with a few riflemen and still have some left
        // over.
        truck.Capacity  = 2;
        truck.MaxHealth = 200.0f;
        jet.Jet         = true;
        jet.Air         = true;
        mission.tags    = {"Wave", "Other"};
        // The order matters, since the waves name areas by index: 0 is the target, 1 to 4 are the
        // gates in the west, north, east and south.
        mission.areas   = {area("Base", 128.0f, 128.0f), area("West Gate", 10.0f, 128.0f),
                           area("North Ridge", 128.0f, 10.0f), area("East Ford", 246.0f, 128.0f),
                           area("South Bank", 128.0f, 246.0f)};
        MissionWaves& waves = mission.waves;
        waves.player        = 1;
        waves.area          = 0;
        waves.tag           = 0;
        waves.fromAreas     = {1};
        waves.units         = {WaveUnitRow{.unit = &tank}};
        rt.mission          = &mission;
        // One counter for each of the two tags, in the same order as mission.tags.
        rt.tagCounts        = {0, 0};
    }

    static MissionArea area(const char* name, float x, float z) {
        MissionArea a;
        a.name    = name;
        a.centreX = x;
        a.centreZ = z;
        a.radius  = 10.0f;
        return a;
    }
    // Launches wave `wave` as if the ones before it had come.
    const std::string& launch(int32_t wave) {
        // launchWave moves on to the next wave by itself, so the runtime is set to the one before.
        // The result is the last message; it refers into the list, so use it before more messages
        // are added.
        rt.wave = wave - 1;
        w.launchWave();
        return rt.messages.back();
    }
    // Makes a unit of seat 1, the waves' player. Tag 0 makes it part of the wave; tag 1 is the
    // mission's other tag and must not count.
    Entity tagged(const UnitDef& def, float x, float z, int32_t tag = 0) {
        const Entity e = w.createUnit(def, 1, {x, z}, 0.0f);
        w.tagUnit(e, tag);
        return e;
    }
    // The registry at the mission's limit: no wave may make anything.
    void fillRegistry() {
        while (r.aliveCount() < kMaxLiveEntities) r.create();
    }
};

// Puts units into a fixed order, so that two lists can be compared without relying on the order in
// which the registry is walked.
std::vector<Entity> waveSorted(std::vector<Entity> units) {
    std::sort(units.begin(), units.end(),
              [](Entity a, Entity b) { return entityBits(a) < entityBits(b); });
    return units;
}

// ---------------------------------------------------------------------------
// When waves come
// ---------------------------------------------------------------------------

// WaveTimes 120 30 240, stepped a second at a time. A hand-tagged unit keeps the
// first wave alive until every wave unit dies at 200 s, or for good.
TEST(AttackWaveTimes, WipedOutWavesBringTheNextOneForward) {
    struct Case {
        const char* name;
        bool        wipedOut;
        float       secondAt;
    };
    // The first wave comes at 120 s. Left alive, it delays the second to 120 + 240 = 360 s; wiped
    // out at 200 s, it brings the second on at 200 + 30 = 230 s.
    const Case cases[] = {{"wiped out at 200 s", true, 230.0f}, {"never wiped out", false, 360.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WaveScene s;
        s.mission.waves.firstAt = 120.0f;
        s.mission.waves.rest    = 30.0f;
        s.mission.waves.longest = 240.0f;
        float firstAt = -1.0f, secondAt = -1.0f;
        // Ends as soon as the second wave has come. If none comes by 400 s, secondAt stays -1 and
        // the check below fails.
        for (int32_t second = 0; second <= 400 && secondAt < 0.0f; ++second) {
            s.rt.clock = static_cast<float>(second);
            if (second == 200 && c.wipedOut)
                s.r.view<ScriptTag, Health>().each([](Entity, const ScriptTag&, Health& h) { h.hp = 0.0f; });
            // A launch shows as a change of rt.wave during the update, and the value before it
            // tells whether it was the first wave or the second.
            const int32_t before = s.rt.wave;
            s.w.updateWaves();
            if (s.rt.wave != before && before == 0) {
                firstAt = s.rt.clock;
                s.tagged(s.tank, 128.0f, 60.0f);
            }
            if (s.rt.wave != before && before == 1) secondAt = s.rt.clock;
            ++s.w.tickCount;
        }
        EXPECT_EQ(firstAt, 120.0f);
        EXPECT_EQ(secondAt, c.secondAt);
        const std::vector<std::string>& m = s.rt.messages;
        // Counts the message over the whole run, so a wave reported as beaten twice fails as well.
        EXPECT_EQ(std::count(m.begin(), m.end(), "Wave 1 beaten. Rebuild: wave 2 in 30 s."), c.wipedOut ? 1 : 0);
    }
}

// The wave countdown takes over a timer that is already running. The wave times are left at their
// defaults here: the first wave is due at 120 s, and its launch moves the timer to 120 + 240 = 360
// s.
TEST(AttackWaveTimes, TheCountdownNamesTheComingWave) {
    WaveScene s;
    s.rt.timerText = "Hold out";
    s.rt.timerEnd  = 50.0f;
    s.rt.clock     = 10.0f;
    s.w.updateWaves();
    EXPECT_EQ(s.rt.timerText, "WAVE 1");
    EXPECT_EQ(s.rt.timerEnd, 120.0f);
    s.rt.clock = 120.0f;
    s.w.updateWaves();
    EXPECT_EQ(s.rt.wave, 1);
    EXPECT_EQ(s.rt.timerText, "WAVE 2");
    EXPECT_EQ(s.rt.timerEnd, 360.0f);
}

// At 500 s a first wave would be long overdue, so only the missing player, the missing entries or
// the seat out of range can hold it back. The mission's own timer must then be left as it was.
TEST(AttackWaveTimes, NoWavesWithoutTheirPlayerOrEntries) {
    struct Case {
        const char*          name;
        int32_t              player;
        std::vector<int32_t> from;
    };
    const Case cases[] = {{"no Waves line", -1, {1}}, {"no entry areas", 1, {}}, {"a seat past the last", 8, {1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WaveScene s;
        s.mission.waves.player    = c.player;
        s.mission.waves.fromAreas = c.from;
        s.rt.timerText            = "Hold out";
        s.rt.clock                = 500.0f;
        s.w.updateWaves();
        EXPECT_EQ(s.rt.wave, 0);
        // Still -1, so no wave has even been scheduled.
        EXPECT_EQ(s.rt.nextWaveAt, -1.0f);
        EXPECT_EQ(s.rt.timerText, "Hold out");
        EXPECT_TRUE(s.rt.messages.empty());
    }
}

// ---------------------------------------------------------------------------
// A beaten wave
// ---------------------------------------------------------------------------

TEST(AttackWaveBeaten, PaysTheHumanAndPullsTheNextWaveForward) {
    struct Case {
        const char* name;
        int32_t     wave;
        int32_t     bonus, bonusAdd;
        int32_t     money;
        float       nextWaveAt;
        const char* text;
        int32_t     moneyAfter;
        float       nextAfter;
    };
    // The pay is bonus + bonusAdd x (wave - 1): wave 3 gives 100 + 200 x 2 = 500, and wave 2 with
    // -300 comes to -200, which pays nothing. The next wave moves to 400 + 30 = 430 s unless it is
    // already nearer, as 410.5 is; the 10.5 s left are announced as 11. With the largest bonuses
    // the sum is 3 x 2147483647 = 6442450941, which needs 64 bits.
    const Case cases[] = {
        {"wave 3 pays 500", 3, 100, 200, 1000, 600.0f, "Wave 3 beaten: $500 for it. Rebuild: wave 4 in 30 s.", 1500,
         430.0f},
        {"no bonus", 1, 0, 0, 1000, 600.0f, "Wave 1 beaten. Rebuild: wave 2 in 30 s.", 1000, 430.0f},
        {"a bonus below 0 pays nothing", 2, 100, -300, 1000, 600.0f, "Wave 2 beaten. Rebuild: wave 3 in 30 s.", 1000,
         430.0f},
        {"the next wave is already nearer", 1, 50, 0, 0, 410.5f, "Wave 1 beaten: $50 for it. Rebuild: wave 2 in 11 s.",
         50, 410.5f},
        {"the sum passes 32 bits", 3, kWaveTestMaxInt, kWaveTestMaxInt, 5,
         600.0f, "Wave 3 beaten: $6442450941 for it. Rebuild: wave 4 in 30 s.", kWaveTestMaxInt, 430.0f},
        {"a rich human", 1, 500, 0, kWaveTestMaxInt - 100, 600.0f,
         "Wave 1 beaten: $500 for it. Rebuild: wave 2 in 30 s.", kWaveTestMaxInt, 430.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WaveScene s;
        s.mission.waves.bonus    = c.bonus;
        s.mission.waves.bonusAdd = c.bonusAdd;
        // The scene has no wave units at all, so a wave said to be under way counts as beaten at
        // the first update.
        s.rt.wave                = c.wave;
        s.rt.nextWaveAt          = c.nextWaveAt;
        s.rt.clock               = 400.0f;
        s.w.seats[0].money       = c.money;
        s.w.seats[1].money       = 0;
        s.w.updateWaves();
        ASSERT_EQ(s.rt.messages.size(), 1u);
        EXPECT_EQ(s.rt.messages[0], c.text);
        // The money stops at the largest 32-bit value instead of wrapping round, while the message
        // still names the full sum.
        EXPECT_EQ(s.w.seats[0].money, c.moneyAfter);
        EXPECT_EQ(s.w.seats[1].money, 0);  // the waves' own seat never
        EXPECT_EQ(s.rt.nextWaveAt, c.nextAfter);
        EXPECT_TRUE(s.rt.waveBeaten);
        s.w.updateWaves();  // beaten once
        EXPECT_EQ(s.rt.messages.size(), 1u);
        EXPECT_EQ(s.w.seats[0].money, c.moneyAfter);
    }
}

// A wave is beaten only when none of its units is left: riders count, jets and
// the dead do not, nor units of another tag.
TEST(AttackWaveBeaten, CountsTheLivingWaveUnitsAndTheirRiders) {
    struct Case {
        const char* name;
        int32_t     expected;
    };
    WaveScene s;
    const Entity tank    = s.tagged(s.tank, 50.0f, 50.0f);
    const Entity dead    = s.tagged(s.tank, 60.0f, 50.0f);
    const Entity jet     = s.tagged(s.jet, 70.0f, 50.0f);
    const Entity other   = s.tagged(s.tank, 80.0f, 50.0f, 1);
    const Entity truck   = s.w.createUnit(s.truck, 1, {90.0f, 50.0f}, 0.0f);  // untagged
    const Entity wreck   = s.w.createUnit(s.truck, 1, {100.0f, 50.0f}, 0.0f);
    s.r.get<Health>(dead).hp  = 0.0f;
    s.r.get<Health>(wreck).hp = 0.0f;
    // The last value of each rider is its tag. Riders count by their own tag, so two of these
    // three belong to the wave although the truck itself is untagged.
    s.r.get<Cargo>(truck).items = {{&s.rifle, 50.0f, 0}, {&s.rifle, 50.0f, 1}, {&s.rifle, 50.0f, 0}};
    // This rider has the right tag but sits in a dead truck, so it does not count.
    s.r.get<Cargo>(wreck).items = {{&s.rifle, 50.0f, 0}};
    (void)jet;
    (void)other;
    // The tank and two riders of the truck.
    EXPECT_EQ(s.w.countWaveUnits(), 3);

    s.rt.wave       = 1;
    // Keeps the next launch ahead of the clock, so the update only counts units and brings in no
    // new ones.
    s.rt.nextWaveAt = 300.0f;
    s.rt.clock      = 200.0f;
    s.w.updateWaves();
    EXPECT_EQ(s.rt.waveUnitsLeft, 3);
    EXPECT_FALSE(s.rt.waveBeaten);
    // With the tank dead and the truck emptied, the wave is over, though the jet, the other tag's
    // tank and the truck are still alive.
    s.r.get<Health>(tank).hp = 0.0f;
    s.r.get<Cargo>(truck).items.clear();
    s.w.updateWaves();
    EXPECT_EQ(s.rt.waveUnitsLeft, 0);
    EXPECT_TRUE(s.rt.waveBeaten);
}

// ---------------------------------------------------------------------------
// Gathering
// ---------------------------------------------------------------------------

// Every 2 s the wave's idle units far from the target attack it, and its loaded
// transports near it unload.
TEST(AttackWaveGathering, SendsIdleUnitsOnAndUnloadsNearTransports) {
    WaveScene s;
    // Divides the loaded trucks: the one 68 m from the target unloads, while the one 122 m away
    // gets no command in this pass.
    s.mission.waves.unloadRange = 100.0f;
    const Entity far      = s.tagged(s.tank, 128.0f, 20.0f);   // 108 m off
    const Entity near     = s.tagged(s.tank, 128.0f, 150.0f);  // 22 m: arrived
    const Entity moving   = s.tagged(s.tank, 20.0f, 128.0f);
    const Entity fighting = s.tagged(s.tank, 30.0f, 128.0f);
    const Entity dead     = s.tagged(s.tank, 40.0f, 128.0f);
    const Entity jet      = s.tagged(s.jet, 128.0f, 240.0f);
    const Entity other    = s.tagged(s.tank, 240.0f, 240.0f, 1);
    const Entity loaded   = s.tagged(s.truck, 128.0f, 60.0f);   // 68 m: within 100
    const Entity distant  = s.tagged(s.truck, 128.0f, 250.0f);  // 122 m
    const Entity opening  = s.tagged(s.truck, 60.0f, 128.0f);
    const Entity empty    = s.tagged(s.truck, 200.0f, 128.0f);  // 72 m, nothing aboard
    // An empty order is enough to mark a unit as busy, and busy units must not be sent again.
    s.r.emplace<MoveOrder>(moving);
    s.r.emplace<AttackOrder>(fighting);
    s.r.get<Health>(dead).hp = 0.0f;
    for (const Entity t : {loaded, distant, opening}) s.r.get<Cargo>(t).items = {{&s.rifle, 50.0f, 0}};
    // Already unloading, so it needs neither a second unload command nor an attack.
    s.r.get<Cargo>(opening).unload = true;
    (void)near;
    (void)jet;
    (void)other;

    s.rt.wave       = 1;
    // Already beaten, and the next wave is far off, so gathering is the only thing these updates
    // can do.
    s.rt.waveBeaten = true;
    s.rt.nextWaveAt = 900.0f;
    s.rt.clock      = 100.0f;
    s.w.tickCount   = 61;  // not a gathering tick
    s.w.updateWaves();
    EXPECT_TRUE(s.w.pendingCommands.empty());

    // Gathering runs on tick counts that fall on the 2 s step: 120 does, 61 above does not.
    s.w.tickCount = 120;
    s.w.updateWaves();
    ASSERT_EQ(s.w.pendingCommands.size(), 2u);
    const Command& unload = s.w.pendingCommands[0];
    EXPECT_EQ(unload.kind, CommandKind::Unload);
    EXPECT_EQ(unload.seat, 1);
    EXPECT_EQ(unload.point, glm::vec2(0.0f));
    // Only the loaded truck in range. The unload command comes ahead of the attack and carries no
    // point of its own.
    EXPECT_EQ(unload.units, std::vector<Entity>{loaded});
    const Command& attack = s.w.pendingCommands[1];
    EXPECT_EQ(attack.kind, CommandKind::AttackMove);
    EXPECT_EQ(attack.seat, 1);
    EXPECT_EQ(attack.point, glm::vec2(128.0f, 128.0f));
    // The tank 108 m away and the empty truck 72 m away are sent on, while the tank 22 m away
    // counts as arrived. The order within a command is not fixed, hence the sorting.
    EXPECT_EQ(waveSorted(attack.units), waveSorted({far, empty}));
    EXPECT_EQ(attack.facing, -1);
    EXPECT_EQ(attack.formation, -1);
    EXPECT_EQ(attack.queued, 0);
}

// ---------------------------------------------------------------------------
// Launching: sides, counts, the message and the event
// ---------------------------------------------------------------------------

// With the four gates West, North, East, South in that order.
TEST(AttackWaveLaunch, SidesSpreadOverTheEntriesAndTurnEachWave) {
    struct Case {
        const char* name;
        float       sides, sidesAdd;
        int32_t     wave;
        const char* text;
    };
    constexpr float kInf    = std::numeric_limits<float>::infinity();
    // The number of sides is sides + sidesAdd x (wave - 1), at least one and at most the number of
    // entries. The first side moves three entries on with each wave, and the others are spread
    // evenly from there. Wave 2 starts at the fourth gate, South, and its second side lies two
    // further on, at North. An undefined 0 x infinity falls back to one side.
    const Case      cases[] = {
        {"wave 1: one side", 1.0f, 1.0f, 1, "Wave 1: 1 coming in from West Gate."},
        {"wave 2: two sides, three areas on", 1.0f, 1.0f, 2, "Wave 2: 1 coming in from South Bank and North Ridge."},
        {"wave 3: three sides", 1.0f, 1.0f, 3, "Wave 3: 1 coming in from East Ford, South Bank and West Gate."},
        {"wave 4: all four", 1.0f, 1.0f, 4, "Wave 4: 1 coming in from North Ridge, East Ford, South Bank and West Gate."},
        {"wave 5: still four", 1.0f, 1.0f, 5, "Wave 5: 1 coming in from West Gate, North Ridge, East Ford and South Bank."},
        {"add 1e30: all the entries", 1.0f, 1e30f, 2, "Wave 2: 1 coming in from South Bank, West Gate, North Ridge and East Ford."},
        {"0 x infinity sides: one", 1.0f, kInf, 1, "Wave 1: 1 coming in from West Gate."},
        {"2.9999 sides are three", 2.9999f, 0.0f, 1, "Wave 1: 1 coming in from West Gate, North Ridge and East Ford."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WaveScene s;
        s.mission.waves.fromAreas = {1, 2, 3, 4};
        s.mission.waves.sides     = c.sides;
        s.mission.waves.sidesAdd  = c.sidesAdd;
        s.mission.waves.units     = {WaveUnitRow{.unit = &s.tank, .from = 1, .count = 1.0f}};
        s.fillRegistry();  // the sides' names are what is asked here
        EXPECT_EQ(s.launch(c.wave), c.text);
    }
}

// Both rows start with wave 2, so it brings their plain counts, 9 + 5 = 14. The full registry lets
// nothing be built, yet the message still gives the number planned.
TEST(AttackWaveLaunch, TheMessageNamesTheCountAndTheEntries) {
    WaveScene s;
    s.mission.areas[1].name   = "East Ford";
    s.mission.areas[2].name   = "North Ridge";
    s.mission.waves.fromAreas = {1, 2};
    s.mission.waves.sides     = 2.0f;
    s.mission.waves.units     = {WaveUnitRow{.unit = &s.tank, .from = 2, .count = 9.0f},
                                 WaveUnitRow{.unit = &s.rifle, .from = 2, .count = 5.0f}};
    s.fillRegistry();
    EXPECT_EQ(s.launch(2), "Wave 2: 14 coming in from North Ridge and East Ford.");
    ASSERT_FALSE(s.w.events.empty());
    // The wave event is the last one, just behind the event of the message. Its value is the
    // number of the wave, and its owner is seat 0, not the waves' own seat.
    const MatchEvent& e = s.w.events.back();
    EXPECT_EQ(e.kind, EventWave);
    EXPECT_EQ(e.value, 2);
    EXPECT_EQ(e.index, -1);
    EXPECT_EQ(e.owner, 0);
    EXPECT_EQ(s.w.events[s.w.events.size() - 2].kind, EventMissionMessage);
    // Launching clears the flag, so the new wave can be beaten in its turn.
    EXPECT_FALSE(s.rt.waveBeaten);
    EXPECT_EQ(s.rt.wave, 2);
}

// A row's units in a wave, read from the launch message. The registry is full,
// so that the large counts build nothing.
TEST(AttackWaveLaunch, RowCountsGrowByTheirFormulaWithinBounds) {
    struct Case {
        const char* name;
        WaveUnitRow row;
        int32_t     wave;
        int64_t     units;
    };
    // As a float this rounds up to 2^31, one more than int32_t can hold, so the count has to be
    // limited before it is converted.
    constexpr float kMaxCount = 2147483647.0f;
    // Growth goes by the waves since from, not by the times the row has come: 2 + 1 x (5 - 3) = 4
    // in wave 5. With grow it is 2 x 1.5^2 = 4.5, rounded down to 4. By wave 200, 2^199 is beyond
    // the range of a float and becomes infinite, which is held to one batch, while 0 x infinity
    // gives none.
    const Case      cases[] = {
        {"count 2 add 1 every 2 from 3: wave 1", {.from = 3, .every = 2, .count = 2.0f, .add = 1.0f}, 1, 0},
        {"... wave 2", {.from = 3, .every = 2, .count = 2.0f, .add = 1.0f}, 2, 0},
        {"... wave 3", {.from = 3, .every = 2, .count = 2.0f, .add = 1.0f}, 3, 2},
        {"... wave 4", {.from = 3, .every = 2, .count = 2.0f, .add = 1.0f}, 4, 0},
        {"... wave 5", {.from = 3, .every = 2, .count = 2.0f, .add = 1.0f}, 5, 4},
        {"... wave 6", {.from = 3, .every = 2, .count = 2.0f, .add = 1.0f}, 6, 0},
        {"... wave 7", {.from = 3, .every = 2, .count = 2.0f, .add = 1.0f}, 7, 6},
        {"grow 1.5 from 3: wave 5", {.from = 3, .count = 2.0f, .grow = 1.5f}, 5, 4},
        {"grow 0.5 halves", {.from = 1, .count = 8.0f, .grow = 0.5f}, 3, 2},
        {"grow 0 sends none after the first", {.from = 1, .count = 5.0f, .grow = 0.0f}, 2, 0},
        {"held to max", {.max = 5, .count = 9.0f}, 1, 5},
        {"max 0", {.max = 0, .count = 9.0f}, 1, 0},
        {"a count of 2^31 - 1 is one batch", {.count = kMaxCount}, 1, kMaxMissionBatch},
        {"grow 2 is infinite by wave 200", {.count = 1.0f, .grow = 2.0f}, 200, kMaxMissionBatch},
        {"0 x infinity is none", {.count = 0.0f, .grow = 2.0f}, 200, 0},
        {"grow 1 over 2^31 waves", {.count = 3.0f}, kWaveTestMaxInt, 3},
        {"add over 2^31 waves", {.count = 0.0f, .add = 1.0f}, kWaveTestMaxInt, kMaxMissionBatch},
        {"every 2^31 - 1", {.from = 1, .every = kWaveTestMaxInt, .count = 3.0f}, kWaveTestMaxInt, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WaveScene   s;
        // A copy, because the table cannot know the tank: each scene has its own definition.
        WaveUnitRow row       = c.row;
        row.unit              = &s.tank;
        s.mission.waves.units = {row};
        s.fillRegistry();
        const size_t alive = s.r.aliveCount();
        EXPECT_EQ(s.launch(c.wave),
                  "Wave " + std::to_string(c.wave) + ": " + std::to_string(c.units) + " coming in from West Gate.");
        // The number alive is unchanged, so the large counts were only announced and not built.
        EXPECT_EQ(s.r.aliveCount(), alive);
    }
}


// ---------------------------------------------------------------------------
// Launching: the units brought in
// ---------------------------------------------------------------------------

// The map edge a unit stands nearest: 0 west, 1 north, 2 east, 3 south.
int32_t waveEdgeOf(const Registry& r, Entity e) {
    const Transform& t       = r.get<Transform>(e);
    // Distances to the four edges of the 256 m map, in the order west, north, east, south. In a
    // tie the earlier edge wins, since only a smaller distance replaces it.
    const float      d[4]    = {t.x, t.z, 256.0f - t.x, 256.0f - t.z};
    int32_t          nearest = 0;
    for (int32_t i = 1; i < 4; ++i)
        if (d[i] < d[nearest]) nearest = i;
    return nearest;
}

// Per edge, the units of the definition standing nearest it.
std::vector<int32_t> waveUnitsPerEdge(const Registry& r, const UnitDef& def) {
    // Counts units standing on the map. Riders are cargo items and not entities, so they do not
    // appear here.
    std::vector<int32_t> counts(4, 0);
    r.view<Unit, Transform>().each([&](Entity e, const Unit& u, const Transform&) {
        if (u.def == &def) ++counts[static_cast<size_t>(waveEdgeOf(r, e))];
    });
    return counts;
}

TEST(AttackWaveArrivals, RowsShareTheirUnitsOverTheSidesInTurn) {
    WaveScene s;
    s.mission.waves.fromAreas = {1, 2, 3};  // west, north, east
    s.mission.waves.sides     = 3.0f;
    s.mission.waves.units     = {WaveUnitRow{.unit = &s.tank, .count = 7.0f},
                                 WaveUnitRow{.unit = &s.rifle, .count = 7.0f}};
    EXPECT_EQ(s.launch(1), "Wave 1: 14 coming in from West Gate, North Ridge and East Ford.");
    // Seven over three sides is 3 + 2 + 2. The odd tank lands in the west and the odd rifleman in
    // the east, so the two rows do not pile their extra unit on the same side.
    EXPECT_EQ(waveUnitsPerEdge(s.r, s.tank), (std::vector<int32_t>{3, 2, 2, 0}));
    EXPECT_EQ(waveUnitsPerEdge(s.r, s.rifle), (std::vector<int32_t>{2, 2, 3, 0}));
    EXPECT_EQ(s.w.countWaveUnits(), 14);
    EXPECT_EQ(s.rt.tagCounts[0], 14);
}

// One truck comes in on the west side, none on the north: the west's riflemen
// ride in it while it has seats, the rest and the north's come on foot.
TEST(AttackWaveArrivals, RidersFillTheirSidesTransportsFirst) {
    WaveScene s;
    s.mission.waves.fromAreas = {1, 2};
    s.mission.waves.sides     = 2.0f;
    s.mission.waves.units     = {WaveUnitRow{.unit = &s.truck, .count = 1.0f},
                                 WaveUnitRow{.unit = &s.rifle, .count = 6.0f, .aboard = &s.truck}};
    // Riders are part of the announced number: one truck and six riflemen. Each side gets three
    // riflemen; in the west two fill the truck and one walks, in the north all three walk.
    EXPECT_EQ(s.launch(1), "Wave 1: 7 coming in from West Gate and North Ridge.");
    const std::vector<Entity> trucks = s.r.view<Cargo>().entities();
    ASSERT_EQ(trucks.size(), 1u);
    const Cargo& cargo = s.r.get<Cargo>(trucks[0]);
    ASSERT_EQ(cargo.items.size(), 2u);
    for (const CargoItem& item : cargo.items) {
        EXPECT_EQ(item.def, &s.rifle);
        // A rider comes aboard with the full health of its definition and with the wave's tag, so
        // it still counts towards the wave while it is inside.
        EXPECT_EQ(item.hp, 50.0f);
        EXPECT_EQ(item.tag, 0);
    }
    EXPECT_EQ(waveUnitsPerEdge(s.r, s.rifle), (std::vector<int32_t>{1, 3, 0, 0}));
    // The tag counter includes the riders too: 1 truck, 2 aboard and 4 on foot.
    EXPECT_EQ(s.rt.tagCounts[0], 7);
    EXPECT_EQ(s.w.countWaveUnits(), 7);
}

// The registry reaches the mission's limit with the trucks: no rider is made,
// aboard or on foot.
TEST(AttackWaveArrivals, NothingIsMadeOnceTheRegistryIsFull) {
    WaveScene s;
    s.mission.waves.units = {WaveUnitRow{.unit = &s.truck, .count = 2.0f},
                             WaveUnitRow{.unit = &s.rifle, .count = 5.0f, .aboard = &s.truck}};
    while (s.r.aliveCount() < kMaxLiveEntities - 2) s.r.create();
    // Room is left for exactly two entities, and the trucks take it.
    s.launch(1);
    EXPECT_EQ(s.r.aliveCount(), kMaxLiveEntities);
    EXPECT_EQ(waveUnitsPerEdge(s.r, s.truck)[0], 2);
    EXPECT_EQ(waveUnitsPerEdge(s.r, s.rifle)[0], 0);
    // A rider aboard would need no entity, so a full registry has to be checked for the cargo as
    // well.
    s.r.view<Cargo>().each([](Entity, const Cargo& cargo) { EXPECT_TRUE(cargo.items.empty()); });
}

TEST(AttackWaveArrivals, ARowMakesAtMostOneBatch) {
    WaveScene s;
    s.mission.waves.units = {WaveUnitRow{.unit = &s.rifle, .count = 2147483647.0f}};
    // The announced number is already held to one batch of 10000, even though fewer may be built.
    EXPECT_EQ(s.launch(1), "Wave 1: 10000 coming in from West Gate.");
    // One batch, held further by the seat's ceiling on the units a mission makes.
    EXPECT_EQ(s.r.view<Unit>().entities().size(), static_cast<size_t>(std::min(kMaxMissionBatch, kMaxMissionUnitsPerSeat)));
}

// Jets fly in but never count: a wave of jets alone is beaten in the next tick.
TEST(AttackWaveArrivals, AWaveOfJetsIsBeatenAtOnce) {
    WaveScene s;
    s.mission.waves.units = {WaveUnitRow{.unit = &s.jet, .count = 3.0f}};
    // Uses the default time of the first wave, so updateWaves launches it itself.
    s.rt.clock            = 120.0f;
    s.w.updateWaves();
    EXPECT_EQ(s.rt.wave, 1);
    EXPECT_EQ(s.r.view<Jet>().entities().size(), 3u);
    // The tag counter does include jets; it is only the count of units left to beat that passes
    // over them.
    EXPECT_EQ(s.rt.tagCounts[0], 3);
    // The update that launches a wave does not judge it yet, so the wave is found beaten only by
    // the next one.
    EXPECT_FALSE(s.rt.waveBeaten);
    s.rt.clock += kTickSeconds;
    s.w.updateWaves();
    EXPECT_TRUE(s.rt.waveBeaten);
}

}  // namespace
}  // namespace bkn
