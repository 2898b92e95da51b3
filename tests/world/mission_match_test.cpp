// Two shipped missions played as matches: RiverCrossing on Proving and
// LastStand on Kessel. Each is staged twice from its match set-up and both
// worlds are fed one list of orders for 9,000 ticks (moves, fights, harvests,
// building, production), while the mission's triggers and waves do their part.
// The two worlds give the same digest after every tick, the digests at ticks 1,
// 3,000 and 9,000 are the recorded ones (scripts/check-digests.sh checks the same
// numbers with other compilers), and what the orders were for really happened.

#include "records/match_staging.h"

#include "data/building_def.h"
#include "data/rules.h"
#include "data/unit_def.h"
#include "defs/mission_def.h"
#include "sim/bridges.h"
#include "sim/match_world.h"
#include "sim/mission_runtime.h"
#include "sim/state_digest.h"
#include "mission_orders.h"
#include "world_test_support.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <iomanip>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace bkn {
namespace {

using test::MissionOrder;
using test::kMissionSeed;
using test::missionIsNamed;
using test::missionOrderCommand;
using test::riverCrossingOrders;
using CK = CommandKind;

constexpr uint64_t kMissionTicks = 9000;  // five minutes of match time

// ---------------------------------------------------------------------------
// Two worlds, one script
// ---------------------------------------------------------------------------

constexpr std::array<uint64_t, 3> kMissionDigestTicks = {1, 3000, kMissionTicks};

// What the run showed: the digests, and the first world's events.
struct MissionRecord {
    bool                     staged          = false;
    uint64_t                 firstDifference = 0;  // the first tick after which the digests differ; 0 none
    std::string              differingSection;     // the first section whose running digests differ there
    std::array<uint64_t, 3>  digests{};            // after the ticks of kMissionDigestTicks
    std::vector<std::string> unresolved;           // orders that found none of their units
    int32_t                  sitesDone   = 0;      // structures of seat 0 finished
    int32_t                  unitsReady  = 0;      // units seat 0's factories made
    int32_t                  deliveries  = 0;      // loads seat 0's trucks delivered
    int32_t                  waves       = 0;      // wave events
    int32_t                  bridgesDown = 0;
    std::array<int32_t, 8>   deaths{};             // per seat
};

class MissionMatch {
public:
    MissionMatch(const Rules& rules, const MatchSpec& spec) {
        record_.staged = true;
        for (std::unique_ptr<MatchWorld>& world : worlds_) {
            world          = std::make_unique<MatchWorld>(rules);
            record_.staged = record_.staged && stageMatchWorld(*world, spec);
        }
    }

    // The first world.
    const MatchWorld& world() const { return *worlds_[0]; }

    // Plays the orders on both worlds, comparing their digests after every tick;
    // stops at the first difference.
    const MissionRecord& play(const std::vector<MissionOrder>& orders) {
        if (!record_.staged) return record_;
        size_t next = 0;
        for (uint64_t tick = 1; tick <= kMissionTicks; ++tick) {
            for (; next < orders.size() && orders[next].tick == tick; ++next) give(orders[next]);
            for (std::unique_ptr<MatchWorld>& world : worlds_) world->tick(kTickSeconds);
            note(worlds_[0]->events);
            for (std::unique_ptr<MatchWorld>& world : worlds_) world->events.clear();

            const uint64_t digest = stateDigest(*worlds_[0]);
            if (stateDigest(*worlds_[1]) != digest) {
                record_.firstDifference  = tick;
                record_.differingSection = firstDifferingSection();
                return record_;
            }
            for (size_t i = 0; i < kMissionDigestTicks.size(); ++i)
                if (tick == kMissionDigestTicks[i]) record_.digests[i] = digest;
        }
        return record_;
    }

private:
    std::array<std::unique_ptr<MatchWorld>, 2> worlds_;
    MissionRecord                              record_;

    // One command, made in the first world, given to both.
    void give(const MissionOrder& order) {
        const Command command = missionOrderCommand(*worlds_[0], order);
        if (!order.units.empty() && command.units.empty()) {
            std::ostringstream line;
            line << "tick " << order.tick << ": no " << order.units << " of seat " << order.seat;
            record_.unresolved.push_back(line.str());
        }
        for (std::unique_ptr<MatchWorld>& world : worlds_) world->pendingCommands.push_back(command);
    }

    void note(const std::vector<MatchEvent>& events) {
        for (const MatchEvent& event : events) {
            const bool mine = event.owner == 0;
            if (event.kind == EventStructureComplete && mine) ++record_.sitesDone;
            if (event.kind == EventUnitReady && mine) ++record_.unitsReady;
            if (event.kind == EventDeliveryPaid && mine) ++record_.deliveries;
            if (event.kind == EventWave) ++record_.waves;
            if (event.kind == EventBridgeDown) ++record_.bridgesDown;
            if (event.kind == EventDeath && event.owner >= 0 && event.owner < kSeatCount)
                ++record_.deaths[static_cast<size_t>(event.owner)];
        }
    }

    std::string firstDifferingSection() const {
        std::vector<DigestTraceEntry> a;
        std::vector<DigestTraceEntry> b;
        stateDigest(*worlds_[0], &a);
        stateDigest(*worlds_[1], &b);
        for (size_t i = 0; i < a.size() && i < b.size(); ++i)
            if (a[i].section != b[i].section || a[i].digest != b[i].digest) return a[i].section;
        return "(one trace is longer)";
    }
};

// The digests as "tick:hex" words, for the record of the run.
std::string missionDigestWords(const std::array<uint64_t, 3>& digests) {
    std::ostringstream words;
    for (size_t i = 0; i < digests.size(); ++i)
        words << (i ? " " : "") << kMissionDigestTicks[i] << ":" << std::hex << std::setw(16) << std::setfill('0')
              << digests[i] << std::dec;
    return words.str();
}

// Both runs agreed on every tick, every order found its units, and the
// digests are the recorded ones (scripts/check-digests.sh reads the property).
void missionExpectSameRuns(const MissionRecord& record, const std::array<uint64_t, 3>& recorded) {
    ASSERT_TRUE(record.staged);
    ASSERT_EQ(record.firstDifference, 0u) << "the runs part after tick " << record.firstDifference
                                          << ", first in section " << record.differingSection;
    for (const std::string& line : record.unresolved) ADD_FAILURE() << line;
    ::testing::Test::RecordProperty("digests", missionDigestWords(record.digests));
    for (size_t i = 0; i < recorded.size(); ++i)
        EXPECT_EQ(record.digests[i], recorded[i]) << "after tick " << kMissionDigestTicks[i] << ": 0x" << std::hex
                                                  << record.digests[i];
}

struct MissionTriggerCase {
    const char* trigger;
    int32_t     fired;
};

struct MissionObjectiveCase {
    const char*    objective;
    ObjectiveState state;
};

void missionExpectTriggers(const MatchWorld& world, const std::vector<MissionTriggerCase>& cases) {
    const MissionRuntime& runtime = world.missionRuntime;
    ASSERT_NE(runtime.mission, nullptr);
    for (const MissionTriggerCase& c : cases) {
        const std::vector<MissionTrigger>& triggers = runtime.mission->triggers;
        size_t i = 0;
        while (i < triggers.size() && triggers[i].id != c.trigger) ++i;
        ASSERT_LT(i, runtime.triggerStates.size()) << c.trigger;
        EXPECT_EQ(runtime.triggerStates[i].fired, c.fired) << c.trigger;
    }
}

void missionExpectObjectives(const MatchWorld& world, const std::vector<MissionObjectiveCase>& cases) {
    const MissionRuntime& runtime = world.missionRuntime;
    ASSERT_NE(runtime.mission, nullptr);
    for (const MissionObjectiveCase& c : cases) {
        const std::vector<MissionObjective>& objectives = runtime.mission->objectives;
        size_t i = 0;
        while (i < objectives.size() && objectives[i].id != c.objective) ++i;
        ASSERT_LT(i, runtime.objectiveStates.size()) << c.objective;
        EXPECT_EQ(runtime.objectiveStates[i], c.state) << c.objective;
    }
}

// Living units and structures of the seat with that id.
int32_t missionCountAlive(const MatchWorld& world, int32_t seat, std::string_view id) {
    int32_t count = 0;
    world.registry.view<Owner>().each([&](Entity e, const Owner& owner) {
        if (owner.seat == seat && missionIsNamed(world.registry, e, id) && world.isAlive(e)) ++count;
    });
    return count;
}

// The same, of the things the map placed.
int32_t missionCountAliveFromMap(const MatchWorld& world, int32_t seat, std::string_view id) {
    int32_t count = 0;
    world.registry.view<Owner, FromMap>().each([&](Entity e, const Owner& owner, const FromMap&) {
        if (owner.seat == seat && missionIsNamed(world.registry, e, id) && world.isAlive(e)) ++count;
    });
    return count;
}

// ---------------------------------------------------------------------------
// RiverCrossing (its script: mission_orders.h)
// ---------------------------------------------------------------------------

// The digests after ticks 1, 3,000 and 9,000.
constexpr std::array<uint64_t, 3> kRiverCrossingDigests = {0x339b5a5b8d8f4271ull, 0xc98ea3eab138c896ull,
                                                           0xb06499ce50236c85ull};

TEST(MissionMatch, RiverCrossing) {
    const Rules&      rules   = test::shippedRules();
    const MissionDef* mission = rules.missions.find("RiverCrossing");
    ASSERT_NE(mission, nullptr);
    MissionMatch         match(rules, missionMatchSetup(rules, *mission, kMissionSeed));
    const MissionRecord& record = match.play(riverCrossingOrders());
    missionExpectSameRuns(record, kRiverCrossingDigests);
    const MatchWorld& world = match.world();

    // A scout on the timber bridge, Aldbury taken, both bunkers and the steel
    // bridge down; the outpost stands, damaged, so the mission goes on.
    missionExpectTriggers(world, {{"Victory", 0}, {"Armour", 0}, {"BridgeBlown", 1}, {"TownHeld", 1}, {"Scouts", 1},
                           {"BunkerGone", 1}, {"Raids", 0}});
    missionExpectObjectives(world, {{"Main", ObjectiveState::Shown}, {"Gold", ObjectiveState::Done},
                             {"Silver", ObjectiveState::Done}, {"Bronze", ObjectiveState::Done}});
    EXPECT_EQ(world.missionRuntime.messages,
              (std::vector<std::string>{
                  "Control: The outpost is by Northgate station. Their armour crosses in five minutes.",
                  "Scout: A Directorate bunker covers the rail crossing.",
                  "Control: The steel bridge is down. Helicopters are yours."}));
    EXPECT_EQ(world.missionRuntime.outcome, 0);
    EXPECT_EQ(record.bridgesDown, 1);

    // The economy: two structures built, tanks made, loads hauled home.
    EXPECT_EQ(record.sitesDone, 2);
    EXPECT_GE(record.unitsReady, 4);
    EXPECT_GT(record.deliveries, 0);
    EXPECT_GT(world.seats[0].earned, 0);

    // The fights: the Directorate's tanks and engineer of the map and its bunker
    // are gone, the outpost is hit; tanks of seat 0 were lost too. (Its computer
    // player builds more of its own.)
    EXPECT_EQ(missionCountAliveFromMap(world, 1, "T72B"), 0);
    EXPECT_EQ(missionCountAliveFromMap(world, 1, "EngineerTruck"), 0);
    EXPECT_EQ(missionCountAlive(world, 1, "Pillbox"), 0);
    EXPECT_EQ(missionCountAlive(world, 7, "Pillbox"), 0);
    EXPECT_GT(record.deaths[0], 0);
    world.registry.view<Owner, Health>().each([&](Entity e, const Owner& owner, const Health& health) {
        if (owner.seat == 1 && missionIsNamed(world.registry, e, "FieldHQ")) {
            EXPECT_LT(health.hp, health.maxHp);
        }
    });
    bool aldburyHeld = false;
    for (const Town& town : world.towns) aldburyHeld = aldburyHeld || (town.name == "Aldbury" && town.owner == 0);
    EXPECT_TRUE(aldburyHeld);
}

// ---------------------------------------------------------------------------
// LastStand
// ---------------------------------------------------------------------------

// Home at (384, 100) below the gate (384, 220), its caches at (330, 130) and
// (440, 140); the road runs north over the river bridge at (384, 500) to the
// Directorate's tank at (384, 870) and the North area; East lies at (720, 600).
const glm::vec2 kLsHome(384.0f, 130.0f);
const glm::vec2 kLsNorth(384.0f, 820.0f);     // short of the Directorate's tank
const glm::vec2 kLsRiver(384.0f, 420.0f);     // this side of the river bridge
const glm::vec2 kLsWorks(378.0f, 71.0f);
const glm::vec2 kLsGateEast(420.0f, 260.0f);  // beside the gate, where the east wave comes

const std::vector<MissionOrder>& lastStandOrders() {
    static const std::vector<MissionOrder> orders = {
        {.tick = 10, .kind = CK::PlaceBuilding, .point = {410.0f, 114.0f}, .def = "SupplyDepot"},
        {.tick = 20, .kind = CK::Harvest, .units = "SupplyTruck", .point = {330.0f, 130.0f}, .target = "cache"},
        {.tick = 60, .kind = CK::AttackMove, .units = "M1A2 T72B", .point = kLsNorth, .near = kLsHome, .within = 40.0f},
        {.tick = 600, .kind = CK::PlaceBuilding, .point = {356.0f, 89.0f}, .def = "PowerPlant"},
        {.tick = 1100, .kind = CK::PlaceBuilding, .point = kLsWorks, .def = "VehicleWorks"},
        {.tick = 2100, .kind = CK::QueueUnit, .def = "M1A2"},
        {.tick = 2101, .kind = CK::QueueUnit, .def = "M1A2"},
        {.tick = 2102, .kind = CK::QueueUnit, .def = "M1A2"},
        {.tick = 2103, .kind = CK::QueueUnit, .def = "M1A2"},
        // Back over the river before the first wave comes down the road.
        {.tick = 2700, .kind = CK::AttackMove, .units = "M1A2 T72B", .point = kLsRiver, .near = kLsNorth,
         .within = 150.0f},
        {.tick = 4500, .kind = CK::AttackMove, .units = "M1A2", .point = kLsGateEast, .near = kLsWorks,
         .within = 50.0f},
        {.tick = 7000, .kind = CK::AttackMove, .units = "M1A2", .point = {470.0f, 300.0f}, .near = kLsGateEast,
         .within = 30.0f},
    };
    return orders;
}

// The digests after ticks 1, 3,000 and 9,000.
constexpr std::array<uint64_t, 3> kLastStandDigests = {0xeea28de1e721ff21ull, 0x3ebea792f596a542ull,
                                                       0x0856399e0f1b4ae4ull};

TEST(MissionMatch, LastStand) {
    const Rules&      rules   = test::shippedRules();
    const MissionDef* mission = rules.missions.find("LastStand");
    ASSERT_NE(mission, nullptr);
    MissionMatch         match(rules, missionMatchSetup(rules, *mission, kMissionSeed));
    const MissionRecord& record = match.play(lastStandOrders());
    missionExpectSameRuns(record, kLastStandDigests);
    const MatchWorld&     world   = match.world();
    const MissionRuntime& runtime = world.missionRuntime;

    // Wave 1 came from the north and was beaten for its bonus; wave 2 came
    // from the east and is still fighting at the gate, which holds.
    EXPECT_EQ(runtime.wave, 2);
    EXPECT_EQ(record.waves, 2);
    EXPECT_FALSE(runtime.waveBeaten);
    EXPECT_EQ(runtime.messages, (std::vector<std::string>{
                                    "Control: They come from the north and the east. Hold the gate.",
                                    "Wave 1: 5 coming in from North.",
                                    "Wave 1 beaten: $500 for it. Rebuild: wave 2 in 30 s.",
                                    "Wave 2: 7 coming in from East."}));
    missionExpectTriggers(world, {{"OnToBase", 0}, {"Lost", 0}, {"Held", 0}});
    missionExpectObjectives(world, {{"Survive", ObjectiveState::Shown}, {"HQ", ObjectiveState::Shown}});
    EXPECT_EQ(runtime.outcome, 0);
    EXPECT_GT(record.deaths[1], 0);
    EXPECT_EQ(missionCountAlive(world, 1, "M1A2"), 0);  // the tank north of the river

    // The economy: depot, power and works built, four tanks made, both home
    // caches hauled empty.
    EXPECT_EQ(record.sitesDone, 3);
    EXPECT_EQ(record.unitsReady, 4);
    EXPECT_GE(world.seats[0].earned, 6000);
}

}  // namespace
}  // namespace bkn
