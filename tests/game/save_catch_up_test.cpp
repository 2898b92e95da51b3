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
#include "shipped_prefs_test.h"
#include "test_support.h"
#include "world/mission_orders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace bkn::save_catch_up_test {
namespace {

namespace fs = std::filesystem;

constexpr uint64_t kSaveTick = 2400;  // past the first fights, long before the mission is decided

class SaveCatchUp : public test::ShippedPrefsTest {};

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
        game.options.seed = test::kMissionSeed;
        game.startMatch();
        ASSERT_NE(game.world, nullptr);
        MatchWorld& world = *game.world;
        ASSERT_EQ(world.recorder, &game.recording);
        const std::vector<test::MissionOrder>& orders = test::riverCrossingOrders();
        size_t                                 next = 0;
        while (world.tickCount < kSaveTick) {
            const uint64_t tick = world.tickCount + 1;
            for (; next < orders.size() && orders[next].tick == tick; ++next) {
                const Command command = test::missionOrderCommand(world, orders[next]);
                EXPECT_TRUE(orders[next].units.empty() || !command.units.empty()) << "tick " << tick;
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
        EXPECT_EQ(played.size(), next);
        stats = game.stats;
        for (const fs::directory_entry& entry : fs::directory_iterator(savesFolder())) path = entry.path().string();
        // Nothing more is kept when this game goes.
        world.recorder = nullptr;
    }
    ASSERT_FALSE(path.empty());
    ASSERT_FALSE(played.empty());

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
    ASSERT_EQ(changed.commands[2].command.kind, CommandKind::AttackMove);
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
