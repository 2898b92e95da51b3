// Every shipped mission played as a match in which the player gives no orders
// at all: the triggers, waves, convoys and computer seats do their part for the
// mission's whole length, and the mission must not be won. Lost, or still
// running when the length is up, is what a player who does nothing earns.
// Then Rail Convoy played as its briefing asks, the road home cleared: it is
// won, and only once the supplies are home.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "data/rules.h"
#include "defs/mission_def.h"
#include "sim/match_world.h"
#include "sim/mission_runtime.h"
#include "test_support.h"
#include "records/match_staging.h"

namespace bkn {
namespace {

constexpr uint32_t kPlaySeed = 20240611u;
// Missions have no time limit of their own: one that waits on nothing later
// is watched for a quarter of an hour.
constexpr float kPlayHorizon = 900.0f;
// Time after the last thing a trigger waits on, for what it sets going to end the mission.
constexpr float kPlayGrace = 120.0f;

// The mission's length in seconds of mission time: the horizon, or longer when
// a trigger waits on a later time or on a wave that comes later, each wave
// coming at the latest its longest wait after the one before.
float missionLength(const MissionDef& mission) {
    float latest = 0.0f;
    for (const MissionTrigger& trigger : mission.triggers) {
        for (const MissionCondition& condition : trigger.conditions) {
            if (condition.kind == ConditionKind::Time) latest = std::max(latest, condition.seconds);
            if (condition.kind == ConditionKind::Wave && mission.waves.player >= 0) {
                const float waves = static_cast<float>(std::max(condition.count, 1) - 1);
                latest = std::max(latest, mission.waves.firstAt + waves * mission.waves.longest);
            }
        }
    }
    return std::max(kPlayHorizon, latest + kPlayGrace);
}

// One order of the player's, given at its tick to every living unit of seat 0
// whose definition is one of the ids.
struct PlayerOrder {
    uint64_t                 tick = 0;
    CommandKind              kind = CommandKind::AttackMove;
    std::vector<std::string> unitIds;
    glm::vec2                point = glm::vec2(0.0f);
};

struct MissionRun {
    bool                        staged  = false;
    int8_t                      outcome = 0;  // as MissionRuntime's
    uint64_t                    ticks   = 0;  // played
    float                       clock   = 0.0f;
    int32_t                     wave    = 0;
    std::vector<std::string>    messages;
    std::vector<float>          messageClocks;  // the mission clock at which each message came
    std::vector<ObjectiveState> objectives;
};

Command playerCommand(const MatchWorld& world, const PlayerOrder& order) {
    Command command = missionCommand(order.kind, 0);
    command.point   = order.point;
    world.registry.view<Unit, Owner>().each([&](Entity e, const Unit& unit, const Owner& owner) {
        if (owner.seat != 0 || unit.def == nullptr || !world.isAlive(e)) return;
        if (std::find(order.unitIds.begin(), order.unitIds.end(), unit.def->id) != order.unitIds.end())
            command.units.push_back(e);
    });
    return command;
}

// Plays the mission from its match set-up until it ends or `seconds` of
// mission time are up, giving the orders (in tick order) at their ticks.
MissionRun playMission(const Rules& rules, const MissionDef& mission, float seconds,
                       const std::vector<PlayerOrder>& orders = {}) {
    MissionRun run;
    auto       world = std::make_unique<MatchWorld>(rules);
    run.staged       = stageMatchWorld(*world, missionMatchSetup(rules, mission, kPlaySeed));
    if (!run.staged) return run;
    const MissionRuntime& runtime = world->missionRuntime;
    const uint64_t        ticks   = static_cast<uint64_t>(std::ceil(seconds / kTickSeconds));
    size_t                next    = 0;
    while (run.ticks < ticks && runtime.outcome == 0) {
        for (; next < orders.size() && orders[next].tick == run.ticks + 1; ++next)
            world->pendingCommands.push_back(playerCommand(*world, orders[next]));
        world->tick(kTickSeconds);
        world->events.clear();
        ++run.ticks;
        run.messageClocks.resize(runtime.messages.size(), runtime.clock);
    }
    run.outcome    = runtime.outcome;
    run.clock      = runtime.clock;
    run.wave       = runtime.wave;
    run.messages   = runtime.messages;
    run.objectives = runtime.objectiveStates;
    return run;
}

// What happened, for a failure's message.
std::string runStory(const MissionRun& run) {
    std::ostringstream story;
    story << "after " << run.ticks << " ticks (" << run.clock << " s), wave " << run.wave << ":";
    for (size_t i = 0; i < run.messages.size(); ++i)
        story << "\n  " << run.messageClocks[i] << " s: " << run.messages[i];
    return story.str();
}

// The state of the mission's objective of that id.
ObjectiveState objectiveOf(const MissionDef& mission, const MissionRun& run, const std::string& id) {
    for (size_t i = 0; i < mission.objectives.size() && i < run.objectives.size(); ++i)
        if (mission.objectives[i].id == id) return run.objectives[i];
    ADD_FAILURE() << "no objective " << id;
    return ObjectiveState::Hidden;
}

TEST(ShippedMissionsPlayed, NoneIsWonWithNoOrders) {
    Rules       rules;
    std::string error;
    ASSERT_TRUE(Rules::loadAll(rules, test::shippedDataDir(), error)) << error;
    ASSERT_FALSE(rules.missionOrder.empty());
    for (const MissionDef* mission : rules.missionOrder) {
        const MissionRun run = playMission(rules, *mission, missionLength(*mission));
        ASSERT_TRUE(run.staged) << mission->id;
        EXPECT_NE(run.outcome, 1) << mission->id << " is won with no orders " << runStory(run);
    }
}

TEST(ShippedMissionsPlayedAsBriefed, RailConvoyIsWonOnceTheSuppliesAreHome) {
    Rules       rules;
    std::string error;
    ASSERT_TRUE(Rules::loadAll(rules, test::shippedDataDir(), error)) << error;
    const MissionDef* mission = rules.missions.find("RailConvoy");
    ASSERT_NE(mission, nullptr);
    // At 30 s the pickets from the bridge and the tank at the gate go for the road at Oberau.
    const std::vector<PlayerOrder> orders = {
        {.tick = 900, .unitIds = {"M2Bradley", "T72B"}, .point = {550.0f, 300.0f}},
    };
    const MissionRun run = playMission(rules, *mission, missionLength(*mission), orders);
    ASSERT_TRUE(run.staged);
    ASSERT_EQ(run.outcome, 1) << runStory(run);
    EXPECT_EQ(objectiveOf(*mission, run, "Deliver"), ObjectiveState::Done) << "Deliver";
    EXPECT_EQ(objectiveOf(*mission, run, "Supplies"), ObjectiveState::Done) << "Supplies";
    // Won on the trucks' arrival home, a drive after the train came in.
    const auto trainIn = std::find(run.messages.begin(), run.messages.end(),
                                   "Control: The train is in. The trucks take the supplies home.");
    ASSERT_NE(trainIn, run.messages.end()) << runStory(run);
    EXPECT_GT(run.clock, run.messageClocks[static_cast<size_t>(trainIn - run.messages.begin())] + 30.0f)
        << runStory(run);
}

}  // namespace
}  // namespace bkn
