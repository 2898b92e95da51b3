/*
 * Steps a MatchWorld tick by tick and checks what each tick leaves in its public state: phase
 * names, fog, pings, commands, events, money, health and superweapon charge. Each test builds its
 * own SimWorld, writes the starting state straight into the registry, seats or mission runtime,
 * calls tick with kTickSeconds and reads the same places back. Expectations often sit right at a
 * limit, so changing a comparison or the order of work within a tick shows up here.
 */
#include "sim/match_world.h"

#include "defs/mission_def.h"
#include "sim_fixture.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace bkn {
namespace {

using test::SimWorld;

// Copies each name into a string, so the log does not depend on how long the caller's pointer
// stays valid.
struct PhaseLog final : PhaseProfiler {
    std::vector<std::string> names;
    void phase(const char* name) override { names.emplace_back(name); }
};

TEST(WorldTick, PhaseHookGetsThePhaseNamesInOrderEachTick) {
    struct Case {
        std::vector<int32_t>     computerSeats;
        std::vector<std::string> expected;
    };
    const std::vector<std::string> tail = {"mission", "commands",    "economy", "movement",
                                           "visibility", "turrets", "projectiles", "deaths"};
    // The head is taken by value, so the shared tail is appended to a copy and stays unchanged for
    // the next case.
    auto with = [&](std::vector<std::string> head) {
        head.insert(head.end(), tail.begin(), tail.end());
        return head;
    };
    // Seats count from 0 but the labels count from 1: seat 3 reports as "ai p4". Computer seats
    // come between "start" and the fixed tail.
    const Case cases[] = {
        {{}, with({"start"})},
        {{0, 3}, with({"start", "ai p1", "ai p4"})},
        {{7}, with({"start", "ai p8"})},
    };
    for (const Case& c : cases) {
        SimWorld s;
        PhaseLog log;
        s.world->profiler = &log;
        for (const int32_t seat : c.computerSeats) s.world->computerPlayers.push_back({seat});
        for (int tick = 1; tick <= 3; ++tick) {
            // Cleared before each tick, so every tick has to report the whole list by itself.
            log.names.clear();
            s.world->tick(kTickSeconds);
            EXPECT_EQ(log.names, c.expected) << "tick " << tick;
        }
    }
}

TEST(WorldTick, FogIsRedrawnOnEveryFifthTickFromTheFirst) {
    SimWorld s;
    UnitDef& scout = test::addUnit(s.rules, "Scout");
    // Sight of 6 is shorter than the 8 the unit moves per tick, so an old redraw cannot already
    // cover the new spot.
    scout.Sight    = 6.0f;
    MatchWorld& w  = *s.world;
    const Entity e = w.createUnit(scout, 0, {20.0f, 20.0f}, 0.0f);
    for (uint64_t tick = 1; tick <= 12; ++tick) {
        // Each tick the unit stands somewhere new; only a redraw shows it there.
        const glm::vec2 spot(20.0f + 8.0f * static_cast<float>(tick), 60.0f);
        Transform&      t = w.registry.get<Transform>(e);
        t.x               = spot.x;
        t.z               = spot.y;
        w.tick(kTickSeconds);
        ASSERT_EQ(w.tickCount, tick);
        // Redraws are expected on ticks 1, 6 and 11 of the 12.
        EXPECT_EQ(w.fog.isVisibleAt(0, spot), tick % 5 == 1) << "tick " << tick;
    }
}

TEST(WorldTick, PingsLiveNineHundredTicks) {
    SimWorld s;
    MatchWorld& w = *s.world;
    // The tick about to run becomes number 1000, which puts the two pings on either side of the
    // age limit.
    w.tickCount   = 999;
    w.pings.push_back({.seat = 0, .point = {1.0f, 2.0f}, .kind = 1, .tick = 100});
    w.pings.push_back({.seat = 1, .point = {3.0f, 4.0f}, .kind = 2, .tick = 101});
    w.tick(kTickSeconds);  // tick 1000: ages 900 and 899
    // An age of exactly 900 is still kept; a ping goes only once it is older.
    ASSERT_EQ(w.pings.size(), 2u);
    w.tick(kTickSeconds);  // tick 1001: the first is 901 old
    // The second ping is now 900 old itself and has to stay.
    ASSERT_EQ(w.pings.size(), 1u);
    EXPECT_EQ(w.pings[0].seat, 1);
}

TEST(WorldTick, CommandsAreEmptiedAndRecordedWithTheirTick) {
    SimWorld    s;
    MatchWorld& w = *s.world;
    MatchRecord record;
    w.recorder = &record;
    w.pendingCommands.resize(2);
    w.tick(kTickSeconds);
    EXPECT_TRUE(w.pendingCommands.empty());
    w.pendingCommands.resize(1);
    w.tick(kTickSeconds);
    // Two commands from the first tick and one from the second: the record grows across ticks
    // while the pending list is emptied.
    ASSERT_EQ(record.commands.size(), 3u);
    EXPECT_EQ(record.commands[0].tick, 1u);
    EXPECT_EQ(record.commands[1].tick, 1u);
    EXPECT_EQ(record.commands[2].tick, 2u);
}

TEST(WorldTick, EventsStayUntilTheirConsumerEmptiesThem) {
    SimWorld    s;
    MatchWorld& w = *s.world;
    w.events.push_back(MatchEvent{.kind = EventPing});
    w.tick(kTickSeconds);
    // Added after a tick has run, so the first event must survive two ticks and keep its place
    // ahead of this one.
    w.events.push_back(MatchEvent{.kind = EventWave});
    w.tick(kTickSeconds);
    ASSERT_EQ(w.events.size(), 2u);
    EXPECT_EQ(w.events[0].kind, EventPing);
    EXPECT_EQ(w.events[1].kind, EventWave);
    // Fields left unset by the pusher keep their defaults, -1 for index and 1 for factor.
    EXPECT_EQ(w.events[1].index, -1);
    EXPECT_EQ(w.events[1].factor, 1.0f);
}

TEST(WorldTick, DeadFactoryRefundsItsQueueAndLeaversDie) {
    SimWorld    s;
    UnitDef&    a = test::addUnit(s.rules, "A");
    UnitDef&    b = test::addUnit(s.rules, "B");
    a.Cost        = 300;
    b.Cost        = 450;
    MatchWorld& w = *s.world;
    w.playerCount = 3;
    const Entity dead = w.registry.create();
    // Health is already 0 before the tick, so the refund has to come from this single tick.
    w.registry.emplace<Health>(dead, 0.0f, 1000.0f);
    w.registry.emplace<Owner>(dead, 1);
    w.registry.emplace<ProductionQueue>(dead, ProductionQueue{{&a, &b, &a}, 2.0f});
    const Entity alive = w.registry.create();
    w.registry.emplace<Health>(alive, 10.0f, 1000.0f);
    w.registry.emplace<Owner>(alive, 1);
    w.registry.emplace<ProductionQueue>(alive, ProductionQueue{{&b}, 0.0f});
    const Entity leaver = w.registry.create();
    w.registry.emplace<Health>(leaver, 80.0f, 100.0f);
    w.registry.emplace<Owner>(leaver, 2);
    w.leavingSeats = {2};
    w.tick(kTickSeconds);
    // The whole queue is paid back, repeats included: 300 + 450 + 300 = 1050. The living factory's
    // 450 belongs to the same seat and must not be added.
    EXPECT_EQ(w.seats[1].money, 1050);
    // The dead entity can still be read after the tick, with its queue emptied so the refund is
    // not left to be paid again.
    EXPECT_TRUE(w.registry.get<ProductionQueue>(dead).queue.empty());
    EXPECT_EQ(w.registry.get<ProductionQueue>(alive).queue.size(), 1u);
    EXPECT_EQ(w.registry.get<Health>(leaver).hp, 0.0f);
    EXPECT_EQ(w.registry.get<Health>(alive).hp, 10.0f);
    EXPECT_TRUE(w.leavingSeats.empty());
}

TEST(WorldTick, RefundsAndCancelsHoldMoneyWithinItsRange) {
    // A refund or a cancel near the top of the range stops there instead of wrapping negative.
    struct Case {
        const char* name;
        bool        cancel;  // else the factory dies
        int32_t     money;
        int32_t     expected;
    };
    constexpr int32_t kTop = std::numeric_limits<int32_t>::max();
    // Adding 900 to a balance 100 below the top would overflow int32_t, so those cases expect the
    // top itself; 1000 + 900 fits and gives 1900.
    const Case cases[] = {
        {"a dead factory's refund", false, kTop - 100, kTop},
        {"a cancel", true, kTop - 100, kTop},
        {"a refund that fits", false, 1000, 1900},
        {"a cancel that fits", true, 1000, 1900},
    };
    for (const Case& c : cases) {
        SimWorld    s;
        UnitDef&    tank = test::addUnit(s.rules, "Tank");
        tank.Cost        = 900;
        MatchWorld& w    = *s.world;
        const Entity factory = w.registry.create();
        // The cancel cases need a living factory, so that the cancel alone pays the money back and
        // no death refund joins in.
        w.registry.emplace<Health>(factory, c.cancel ? 100.0f : 0.0f, 100.0f);
        w.registry.emplace<Owner>(factory, 0);
        w.registry.emplace<ProductionQueue>(factory, ProductionQueue{{&tank}, 0.0f});
        w.seats[0].money = c.money;
        if (c.cancel) {
            Command cmd;
            cmd.kind = CommandKind::CancelUnit;
            cmd.seat = 0;
            cmd.unit = &tank;
            w.pendingCommands.push_back(cmd);
        }
        w.tick(kTickSeconds);
        EXPECT_EQ(w.seats[0].money, c.expected) << c.name;
    }
}

TEST(WorldTick, SuperweaponsChargeOnlyWithPowerOrSelfPoweredAndComplete) {
    struct Case {
        const char* name;
        int32_t     powerMade;
        int32_t     powerUsed;
        bool        selfPowered;
        bool        underConstruction;
        float       startCharge;
        float       expected;
        float       superweaponsFrom = -1.0f;  // below 0: no mission
        float       missionClock     = 0.0f;
    };
    // A silo that charges gains exactly one tick's worth of seconds.
    const float step = kTickSeconds;
    // The last two cases pin the mission's start time: a clock of 59.9 holds the charge at 0, and
    // exactly 60 lets it run.
    const Case  cases[] = {
        {"powered", 10, 5, false, false, 0.0f, step},
        {"short of power", 5, 10, false, false, 0.0f, 0.0f},
        {"short but self-powered", 5, 10, true, false, 0.0f, step},
        {"under construction", 10, 5, false, true, 0.0f, 0.0f},
        {"full stays full", 10, 5, false, false, 300.0f, 300.0f},
        {"held until the mission's time", 10, 5, false, false, 0.0f, 0.0f, 60.0f, 59.9f},
        {"from the mission's time on", 10, 5, false, false, 0.0f, step, 60.0f, 60.0f},
    };
    for (const Case& c : cases) {
        SimWorld        s;
        SuperweaponDef& sw  = s.rules.superweapons.findOrAdd("Nuke");
        BuildingDef&    def = test::addBuilding(s.rules, "Silo", 8.0f, 8.0f);
        def.Superweapon     = &sw;
        MatchWorld& w       = *s.world;
        // The seat's power comes from a plant and a works beside the silo.
        BuildingDef& plant  = test::addBuilding(s.rules, "Plant", 8.0f, 8.0f);
        BuildingDef& works  = test::addBuilding(s.rules, "Works", 8.0f, 8.0f);
        plant.Power         = c.powerMade;
        // Consumers carry negative Power, so a case's powerUsed is negated here.
        works.Power         = -c.powerUsed;
        w.createStructure(0, plant, {60.0f, 40.0f}, true, 0);
        w.createStructure(0, works, {80.0f, 40.0f}, true, 0);
        const Entity e       = w.createStructure(0, def, {40.0f, 40.0f}, !c.underConstruction, 0);
        if (c.selfPowered) w.registry.emplace<SelfPowered>(e);
        // Set after creation, since the structure has to exist before its charge can be
        // overwritten.
        w.registry.get<SuperCharge>(e).charge = c.startCharge;
        MissionDef mission;
        mission.superweaponsFrom = c.superweaponsFrom;
        // The world holds a pointer to this local, which therefore has to outlive the tick below.
        if (c.superweaponsFrom >= 0.0f) w.missionRuntime.mission = &mission;
        w.missionRuntime.clock = c.missionClock;
        w.tick(kTickSeconds);
        EXPECT_FLOAT_EQ(w.registry.get<SuperCharge>(e).charge, c.expected) << c.name;
    }
}

}  // namespace
}  // namespace bkn
