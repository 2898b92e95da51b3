// A scripted RiverCrossing match played on a Game without a window, saved
// undecided, loaded into a fresh Game and caught up to its tick: the same
// state, the same commands recorded again; and the same save with one
// command's point moved, which plays out differently and says so.

#include "game/game.h"

#include "data/rules.h"
#include "defs/mission_def.h"
#include "frontend/pref_paths.h"
#include "log_lines.h"
#include "sim/match_world.h"
#include "sim/mission_runtime.h"
#include "sim/state_digest.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace bkn::save_catch_up_test {
namespace {

namespace fs = std::filesystem;
using CK = CommandKind;

constexpr uint32_t kSeed = 20240611u;
constexpr uint64_t kSaveTick = 2400;  // past the first fights, long before the mission is decided

// One scripted order: units by id or "#Tag", a target by id nearest the point.
struct Order {
    uint64_t         tick = 0;
    CommandKind      kind = CommandKind::Move;
    std::string_view units = {};
    glm::vec2        point = glm::vec2(0.0f);
    std::string_view target = {};  // a unit or structure id, or "cache": the supply pile nearest `point`
    int32_t          targetSeat = -1;
    std::string_view def = {};
    int32_t          count = 0;  // the first so many units; 0 all
    glm::vec2        near = glm::vec2(0.0f);
    float            within = 0.0f;  // only units this close to `near`; 0 anywhere
};

const glm::vec2 kGather(150.0f, 340.0f);
const glm::vec2 kFront(270.0f, 310.0f);

const std::vector<Order>& orders() {
    static const std::vector<Order> list = {
        {.tick = 10, .kind = CK::PlaceBuilding, .point = {70.0f, 447.0f}, .def = "PowerPlant"},
        {.tick = 20, .kind = CK::Harvest, .units = "SupplyTruck", .point = {120.0f, 440.0f}, .target = "cache"},
        {.tick = 30, .kind = CK::AttackMove, .units = "M1A2", .point = kGather},
        {.tick = 31, .kind = CK::Move, .units = "#Vanguard", .point = {100.0f, 146.0f}, .count = 1},
        {.tick = 450, .kind = CK::PlaceBuilding, .point = {66.0f, 488.0f}, .def = "VehicleWorks"},
        {.tick = 1000, .kind = CK::Move, .units = "#Vanguard", .point = kGather},
        {.tick = 1400, .kind = CK::QueueUnit, .def = "M1A2"},
        {.tick = 1401, .kind = CK::QueueUnit, .def = "M1A2"},
        {.tick = 1900, .kind = CK::AttackMove, .units = "M1A2", .point = kFront, .near = kGather, .within = 60.0f},
        {.tick = 1900, .kind = CK::Move, .units = "EngineerTruck", .point = {250.0f, 760.0f}},
        {.tick = 2300, .kind = CK::Attack, .units = "M1A2", .point = {313.0f, 280.0f}, .target = "T72B",
         .targetSeat = 1, .near = kFront, .within = 40.0f},
    };
    return list;
}

bool named(const Registry& registry, Entity e, std::string_view id) {
    const Building* building = registry.tryGet<Building>(e);
    const Unit*     unit = registry.tryGet<Unit>(e);
    return (building && building->def && building->def->id == id) || (unit && unit->def && unit->def->id == id);
}

float distance2(const Transform& t, glm::vec2 point) {
    const float dx = t.x - point.x, dz = t.z - point.y;
    return dx * dx + dz * dz;
}

int32_t tagIndex(const MatchWorld& world, std::string_view name) {
    const MissionDef* mission = world.missionRuntime.mission;
    for (size_t i = 0; mission && i < mission->tags.size(); ++i)
        if (mission->tags[i] == name) return int32_t(i);
    return -1;
}

std::vector<Entity> orderUnits(const MatchWorld& world, const Order& order) {
    std::vector<Entity> units;
    if (order.units.empty()) return units;
    const bool    byTag = order.units.front() == '#';
    const int32_t tag = byTag ? tagIndex(world, order.units.substr(1)) : -1;
    world.registry.view<Unit, Owner>().each([&](Entity e, const Unit& unit, const Owner& owner) {
        if (owner.seat != 0 || !world.isAlive(e) || !unit.def) return;
        if (order.count > 0 && int32_t(units.size()) >= order.count) return;
        if (order.within > 0.0f &&
            distance2(world.registry.get<Transform>(e), order.near) > order.within * order.within)
            return;
        if (byTag) {
            const ScriptTag* mark = world.registry.tryGet<ScriptTag>(e);
            if (!mark || mark->tag != tag) return;
        } else if (unit.def->id != order.units) {
            return;
        }
        units.push_back(e);
    });
    return units;
}

Entity orderTarget(const MatchWorld& world, const Order& order) {
    if (order.target.empty()) return kNullEntity;
    Entity best = kNullEntity;
    float  bestD2 = 0.0f;
    const auto consider = [&](Entity e) {
        const Transform* t = world.registry.tryGet<Transform>(e);
        if (!t) return;
        const float d2 = distance2(*t, order.point);
        if (best == kNullEntity || d2 < bestD2) {
            best = e;
            bestD2 = d2;
        }
    };
    if (order.target == "cache") {
        world.registry.view<SupplyPile>().each([&](Entity e, const SupplyPile& pile) {
            if (pile.amount > 0) consider(e);
        });
        return best;
    }
    world.registry.view<Owner>().each([&](Entity e, const Owner& owner) {
        if (order.targetSeat >= 0 && owner.seat != order.targetSeat) return;
        if (world.isAlive(e) && named(world.registry, e, order.target)) consider(e);
    });
    return best;
}

Command orderCommand(const MatchWorld& world, const Order& order) {
    Command command;
    command.kind = order.kind;
    command.seat = 0;
    command.units = orderUnits(world, order);
    command.point = order.point;
    command.target = orderTarget(world, order);
    if (!order.def.empty()) {
        command.building = world.rules.findBuilding(order.def);
        command.unit = world.rules.findUnit(order.def);
    }
    return command;
}

class SaveCatchUp : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string error;
        loaded_ = Rules::loadAll(rules(), test::shippedDataDir(), error);
        loadError_ = error;
    }
    void SetUp() override {
        ASSERT_TRUE(loaded_) << loadError_;
        fs::create_directories(prefs.path() / "prefs");
        setPrefFolder((prefs.path() / "prefs").string());
    }
    void TearDown() override { setPrefFolder(""); }

    test::TempDir prefs;

private:
    static inline bool        loaded_ = false;
    static inline std::string loadError_;
};

TEST_F(SaveCatchUp, RiverCrossingSavedUndecidedIsCaughtUpToTheSameState) {
    ASSERT_NE(rules().missions.find("RiverCrossing"), nullptr);

    // The match, played as the player would: through the Game, recorded.
    std::string path;
    uint64_t    digest = 0;
    std::vector<RecordedCommand> played;
    MatchStats                   stats;
    {
        Game game;
        game.options.mainMenuAtStart = false;
        game.options.mission = "RiverCrossing";
        game.options.seed = kSeed;
        game.startMatch();
        ASSERT_NE(game.world, nullptr);
        MatchWorld& world = *game.world;
        ASSERT_EQ(world.recorder, &game.recording);
        size_t next = 0;
        while (world.tickCount < kSaveTick) {
            const uint64_t tick = world.tickCount + 1;
            for (; next < orders().size() && orders()[next].tick == tick; ++next) {
                const Command command = orderCommand(world, orders()[next]);
                EXPECT_TRUE(orders()[next].units.empty() || !command.units.empty()) << "tick " << tick;
                world.pendingCommands.push_back(command);
            }
            world.tick(kTickSeconds);
            game.stats.sample(world);
            world.events.clear();
        }
        EXPECT_EQ(world.missionRuntime.outcome, 0);
        ASSERT_TRUE(game.saveGame(false));
        digest = stateDigest(world);
        played = game.recording.commands;
        stats = game.stats;
        for (const fs::directory_entry& entry : fs::directory_iterator(savesFolder())) path = entry.path().string();
        // Nothing more is kept when this game goes.
        world.recorder = nullptr;
    }
    ASSERT_FALSE(path.empty());
    ASSERT_EQ(played.size(), orders().size());

    // Loaded into a fresh Game and caught up.
    {
        Game loaded;
        test::LogLines log("Loaded a save");
        ASSERT_TRUE(loaded.loadSave(path));
        ASSERT_NE(loaded.world, nullptr);
        EXPECT_EQ(loaded.world->tickCount, kSaveTick);
        EXPECT_EQ(stateDigest(*loaded.world), digest);
        EXPECT_EQ(log.lines, std::vector<std::string>{"Loaded a save at 1.3 min: same state as saved"});
        EXPECT_TRUE(loaded.toastText.empty()) << loaded.toastText;
        // Catch-up ticks leave no events behind for the frame to show, but the statistics saw them.
        EXPECT_TRUE(loaded.world->events.empty());
        ASSERT_TRUE(stats.active);
        EXPECT_TRUE(loaded.stats.active);
        EXPECT_FALSE(stats.builds[0].empty());
        EXPECT_EQ(loaded.stats.builds[0].size(), stats.builds[0].size());
        EXPECT_EQ(loaded.stats.losses[1].size(), stats.losses[1].size());
        EXPECT_EQ(loaded.stats.samples.size(), stats.samples.size());
        // The catch-up's commands are recorded again: a later save holds the whole match.
        ASSERT_EQ(loaded.recording.commands.size(), played.size());
        for (size_t i = 0; i < played.size(); ++i) {
            EXPECT_EQ(loaded.recording.commands[i].tick, played[i].tick) << i;
            EXPECT_EQ(commandToText(loaded.recording.commands[i].command), commandToText(played[i].command)) << i;
        }
        EXPECT_EQ(loaded.world->missionRuntime.mission, rules().missions.find("RiverCrossing"));
        loaded.world->recorder = nullptr;
    }

    // The tanks' first gathering point moved 40 m east in the file.
    MatchRecord changed;
    std::string error;
    ASSERT_TRUE(changed.load(rules(), path, error)) << error;
    ASSERT_EQ(changed.commands[2].command.kind, CK::AttackMove);
    changed.commands[2].command.point.x += 40.0f;
    ASSERT_TRUE(changed.save(path, error)) << error;
    {
        Game loaded;
        test::LogLines log("Loaded a save");
        ASSERT_TRUE(loaded.loadSave(path));
        ASSERT_NE(loaded.world, nullptr);
        EXPECT_EQ(loaded.world->tickCount, kSaveTick);
        EXPECT_NE(stateDigest(*loaded.world), digest);
        EXPECT_EQ(log.lines,
                  std::vector<std::string>{"Loaded a save at 1.3 min: DIFFERENT state from the save (another build)"});
        EXPECT_EQ(loaded.toastText, "This save is from another version: the game may have played out differently");
        EXPECT_EQ(loaded.toastColour, glm::vec3(0.95f, 0.8f, 0.4f));
        loaded.world->recorder = nullptr;
    }
}

}  // namespace
}  // namespace bkn::save_catch_up_test
